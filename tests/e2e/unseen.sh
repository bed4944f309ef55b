#!/usr/bin/env bash
# Minimised at speed 10, the game goes on: restored a while later, the picture is where the
# rules put it after the time it was away, not where it was left. The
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

readonly TICK_MS=10 STEP=10

now_ns() { date +%s%N; }

start=$(readout speed)
xdotool key End
xs_poll 10 readout_is_not speed "$start" || xs_fail "End does not set a speed"

# Appends "LEFT TOP T0 T1" of the picture now to FILE, T0 and T1 the times around the look;
# fails when no whole picture is seen.
look() {
    local t0 at t1
    t0=$(now_ns)
    at=$(picture_now)
    t1=$(now_ns)
    case $at in torn | none) return 1 ;; esac
    echo "$at $t0 $t1" >>"$1"
}
rules() { echo --rules "$board_after" --paddle "$PADDLE_LEFT0"; }

# Looks at the moving picture until the looks allow one board, or 20 of them: the looks go to
# FILE, the boards they allow at the last one to FILE.boards.
follow() {
    local looks=$1 n=0 try
    : >"$looks"
    for try in $(seq 40); do
        look "$looks" || continue
        n=$((n + 1))
        [ "$n" -ge 2 ] || continue
        xs_pixels boards $(rules) --step "$STEP" --tick-ms "$TICK_MS" <"$looks" >"$looks.boards" ||
            xs_fail "the picture's moves cannot be the rules' at speed 10: $(cut -d' ' -f1-2 "$looks" | paste -sd,)"
        [ "$(wc -l <"$looks.boards")" -gt 1 ] && [ "$n" -lt 20 ] || break
    done
    [ "$n" -ge 2 ] || xs_fail "fewer than 2 whole pictures in $try screenshots"
    xs_log "after $n looks the picture is at $(tail -n 1 "$looks" | cut -d' ' -f1-2), as on the boards" \
        "$(paste -sd, "$looks.boards")"
}

# One time away: follows the moving picture, minimises the main window for AWAY seconds,
# restores it and follows the picture again. The boards seen after must be those the rules make
# of the boards seen before, with no more ticks than fit in the time between the looks. Returns
# 2 when that many ticks could also have run while the window was shown: a game that stopped
# while unseen would show the same.
away() {
    local away_s=$1 before=$XS_DIR/before-$round.txt after=$XS_DIR/after-$round.txt
    follow "$before"
    local a0
    read -r _ _ a0 _ <<<"$(tail -n 1 "$before")"

    xdotool windowminimize "$MAIN"
    xs_poll "$XS_TIMEOUT" game_iconic || xs_fail "the main window does not minimise"
    local hidden restore
    hidden=$(now_ns)
    sleep "$away_s"  # the time away is the test's input, not a wait for something to happen
    restore=$(now_ns)
    xdotool windowactivate "$MAIN"
    xs_poll "$XS_TIMEOUT" xs_is_viewable "$MAIN" || xs_fail "the main window does not come back"
    xs_poll "$XS_TIMEOUT" painted || xs_fail "the main window is not drawn again after the restore"
    follow "$after"
    local b1
    read -r _ _ _ b1 <<<"$(tail -n 1 "$after")"

    local most shown reached
    most=$(xs_pixels ticks --tick-ms "$TICK_MS" "$a0" "$b1")
    shown=$(xs_pixels ticks --tick-ms "$TICK_MS" "$a0" "$hidden" "$restore" "$b1")
    reached=$(xs_pixels reached "$after.boards" --within "$most" $(rules) <"$before.boards") ||
        xs_fail "after $away_s s away the picture is not where the rules put it within $most ticks"
    xs_log "restored after $away_s s: the rules make those boards after $reached ticks;" \
        "at most $shown could run while the window was shown"
    AWAY_SHOWN=$shown
    [ "${reached%% *}" -gt "$shown" ] || return 2
}
painted() {  # the paddle in its place: the window is drawn again, not black
    local file=$XS_DIR/restored.ppm
    xs_screenshot "$MAIN" "$file" 2>/dev/null &&
        [ "$(paddle_at "$file")" = "$PADDLE_LEFT0 $PADDLE_TOP" ]
}

# Away again when the machine was too slow for the time away to tell, for twice as long as the
# window was shown around it and 3 s more.
away_s=3
for round in 1 2 3 4; do
    away "$away_s" && break
    [ "$round" -lt 4 ] ||
        xs_fail "after $away_s s away the picture shows where it could be had the game stood still while unseen"
    away_s=$((AWAY_SHOWN * TICK_MS / 500 + 3))
done

game_quit
xs_log PASS
