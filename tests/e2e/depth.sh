#!/usr/bin/env bash
# The game on a screen of each colour depth. Below 15 bits Qt cannot draw (every paint fails,
# the window stays black): there the game ends at once, before showing any window, with one
# line on stderr and its own status. From 15 bits on it starts and draws both windows, without
# a word on its output.
#   depth.sh PROGRAM DEPTH
set -uo pipefail
source "$(dirname "$0")/game.sh"
depth=${2:?usage: $0 PROGRAM DEPTH}
readonly SCREEN_TOO_FEW_COLOURS=3  # the status the manual pages give
readonly AQUA=0,255,255 LIME=0,255,0

case $depth in
8 | 4 | 1) expected=refused ;;
15 | 16 | 24 | 30) expected=starts ;;
*) xs_fail "no case for depth $depth" ;;
esac

export XS_SCREEN=1280x1024x$depth
game_session "$1"
root_depth=$(xdpyinfo | sed -n 's/^ *depth of root window: *\([0-9]*\) planes/\1/p')
[ "$root_depth" = "$depth" ] || xs_fail "Xvfb made a screen of depth '$root_depth', not $depth"

if [ "$expected" = refused ]; then
    xs_launch_apart "$XS_PROGRAM"
    out=$XS_LOG err=$XS_ERR
    xs_wait_exit "$XS_PID" 10 || xs_fail "depth $depth: still running after 10 s"
    xs_log "depth $depth: status $XS_STATUS, stderr: $(cat "$err")"
    [ "$XS_STATUS" = "$SCREEN_TOO_FEW_COLOURS" ] ||
        xs_fail "depth $depth: exit status $XS_STATUS, expected $SCREEN_TOO_FEW_COLOURS"
    [ "$(wc -l <"$err")" -eq 1 ] || xs_fail "depth $depth: $(wc -l <"$err") lines on stderr, expected 1"
    grep -q "^ziruded: .*\b$depth-bit\b" "$err" || xs_fail "depth $depth: the line does not name the program and the depth"
    [ ! -s "$out" ] || xs_fail "depth $depth: something on stdout: $(head -c 300 "$out")"
    xs_log PASS
    exit 0
fi

# Starts: both windows managed, the main one active, and drawn. Colours whose channels are 0
# or 255 read back exactly at every depth.
xs_launch "$XS_PROGRAM"
MAIN=$(xs_wait_managed_window "$XS_PID" '^ziruded$') || xs_fail "depth $depth: the main window does not show"
xs_wait_managed_window "$XS_PID" '^Aide$' >/dev/null || xs_fail "depth $depth: the help window does not show"
xs_poll "$XS_TIMEOUT" xs_is_active "$MAIN" || xs_fail "depth $depth: the main window is not active at start"
read -r _ _ _ h <<<"$(xs_geometry "$MAIN")"
MENU_H=$((h - CLIENT_H))
drawn_report() {
    local file
    file=$(shot)
    echo "play area $(xs_pixels pixel "$file" 5 $((MENU_H + 5)) | tr ' ' ,)," \
        "Panel1 $(xs_pixels pixel "$file" 700 $((MENU_H + 400)) | tr ' ' ,)," \
        "Memo1 $(xs_pixels pixel "$file" 789 $((MENU_H + 261)) | tr ' ' ,)"
}
drawn() { [ "$(drawn_report)" = "play area $WHITE, Panel1 $AQUA, Memo1 $LIME" ]; }
xs_poll "$XS_TIMEOUT" drawn || xs_fail "depth $depth: the main window is not drawn: $(drawn_report)"
if [ -n "${ZIRUDED_SHOTS_DIR:-}" ]; then
    mkdir -p "$ZIRUDED_SHOTS_DIR"
    import -silent -window root "$ZIRUDED_SHOTS_DIR/depth-$depth.png"
fi
game_quit
[ ! -s "$XS_LOG" ] || xs_fail "depth $depth: the game wrote $(wc -l <"$XS_LOG") lines: $(head -n 3 "$XS_LOG")"
xs_log PASS
