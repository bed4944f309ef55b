#!/usr/bin/env bash
# The ways the game ends and their exit status: "Quitter" (Ctrl+Q anywhere, Alt+Q, a click)
# gives 1; closing the main window through the window manager gives 0, help window shown
# or not.
#   quit.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"

show_help() {  # by the menu: the help window comes up, active
    click_menu_item 2
    xs_poll 10 xs_is_active "$HELP" || xs_fail "the help window is not active after a click on 'Aide'"
}
close_by_wm() { wmctrl -i -c "$MAIN"; }

# name | steps | exit status
cases=(
    "ctrl+q|xdotool key ctrl+q|1"
    "alt+q|xdotool key alt+q|1"
    "click on Quitter|click_menu_item 1|1"
    "ctrl+q, help window active|show_help; xdotool key ctrl+q|1"
    "window manager close (_NET_CLOSE_WINDOW)|close_by_wm|0"
    "alt+F4 (window manager)|xdotool key alt+F4|0"
    "window manager close, help window shown|show_help; close_by_wm|0"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name steps expected <<<"$case"
    xs_log "case: $name"
    game_start
    eval "$steps"
    xs_wait_exit "$XS_PID" || xs_fail "$name: the game is still running"
    [ "$XS_STATUS" = "$expected" ] || xs_fail "$name: exit status $XS_STATUS, expected $expected"
done
xs_log PASS
