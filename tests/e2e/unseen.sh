#!/usr/bin/env bash
# Minimised at speed 10, the game goes on: restored a while later, the picture is where the
# rules put it after the time it was away (within a few ticks), not where it was left. The
# help window stays shown under it, as at start: it goes and comes with the main window.
#   unseen.sh PROGRAM [BOARD_AFTER]
# BOARD_AFTER, the rules' prediction (tests/board_after.cpp), defaults to the one built
# beside the program.
set -uo pipefail
source "$(dirname "$0")/game.sh"
board_after=${2:-$(dirname "$(realpath "$1")")/../tests/board_after}
[ -x "$board_after" ] || { echo "no board_after at $board_after" >&2; exit 1; }
game_session "$1"
game_start

readonly TICK_MS=10
readonly SLACK_TICKS=5  # ticks a loaded machine may drop while the window is shown
readonly AWAY_S=3

now_ns() { date +%s%N; }

start=$(readout speed)
xdotool key End
xs_poll 10 readout_is_not speed "$start" || xs_fail "End does not set a speed"

# Two looks at the moving picture, close enough to tell its direction: a straight diagonal
# step of 10 px per tick on both axes, or held on the bottom line (top 390) moving sideways.
direction() {  # L1 T1 L2 T2 -> "DX DY", or nothing when a turn came in between
    local dl=$(($3 - $1)) dt=$(($4 - $2))
    [ "$dl" -ne 0 ] && [ $((dl % 10)) -eq 0 ] || return 1
    if [ "$dt" -eq 0 ] && [ "$4" -eq 390 ]; then
        echo "$((dl > 0 ? 10 : -10)) 10"
    elif [ "${dl#-}" -eq "${dt#-}" ]; then
        echo "$((dl > 0 ? 10 : -10)) $((dt > 0 ? 10 : -10))"
    else
        return 1
    fi
}
seen_direction=
for try in $(seq 20); do
    read -r l1 t1 <<<"$(picture_now)"
    a0=$(now_ns)
    read -r l2 t2 <<<"$(picture_now)"
    a1=$(now_ns)
    [ "$l1" != torn ] && [ "$l2" != torn ] && [ "$l1" != none ] && [ "$l2" != none ] || continue
    seen_direction=$(direction "$l1" "$t1" "$l2" "$t2") && break
done
[ -n "$seen_direction" ] || xs_fail "could not tell the picture's direction from 20 pairs of screenshots"
read -r dx dy <<<"$seen_direction"
xs_log "picture at $l2,$t2 moving $dx,$dy"

xdotool windowminimize "$MAIN"
xs_poll "$XS_TIMEOUT" game_iconic || xs_fail "the main window does not minimise"
sleep "$AWAY_S"  # the time away is the test's input, not a wait for something to happen
xdotool windowactivate "$MAIN"
xs_poll "$XS_TIMEOUT" xs_is_viewable "$MAIN" || xs_fail "the main window does not come back"
painted() {  # the paddle in its place: the window is drawn again, not black
    local file=$XS_DIR/restored.ppm
    xs_screenshot "$MAIN" "$file" 2>/dev/null &&
        [ "$(paddle_at "$file")" = "$PADDLE_LEFT0 $PADDLE_TOP" ]
}
xs_poll "$XS_TIMEOUT" painted || xs_fail "the main window is not drawn again after the restore"
b0=$(now_ns)
read -r lb tb <<<"$(picture_now)"
b1=$(now_ns)
[ "$lb" != torn ] && [ "$lb" != none ] || xs_fail "no picture to be seen after the restore ($lb)"

# The ticks between the second look and the one after the restore.
read -r lo hi <<<"$(xs_pixels ticks "$a0" "$a1" "$b0" "$b1" --tick-ms "$TICK_MS" --slack "$SLACK_TICKS")"
"$board_after" "$l2" "$t2" "$dx" "$dy" "$PADDLE_LEFT0" "$lo" "$hi" >"$XS_DIR/predicted.txt" ||
    xs_fail "board_after failed"
xs_log "restored: picture at $lb,$tb; the rules put it, $lo to $hi ticks later, at:" \
    "$(cut -d' ' -f1-3 "$XS_DIR/predicted.txt" | sed 's/ /:/; s/ /,/' | paste -sd' ')"
if ! xs_pixels shown-at "$lb" "$tb" <"$XS_DIR/predicted.txt" >/dev/null; then
    stood=$("$board_after" "$l2" "$t2" "$dx" "$dy" "$PADDLE_LEFT0" 0 60 | xs_pixels shown-at "$lb" "$tb")
    xs_fail "the picture is at $lb,$tb after $AWAY_S s away, not where the rules put it${stood:+ (it is where it was $stood ticks after the look before)}"
fi

game_quit
xs_log PASS
