#!/usr/bin/env bash
# "Aide" (a click on the menu item, or Alt+A) brings the help window to the front and
# activates it, where it was first shown; its "Quitter" button hides it, and the game goes
# on with the main window active and the speed bar focused again.
#   help.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

first_place=$(xs_geometry "$HELP")
help_in_front() { xs_is_active "$HELP" && xs_is_top "$HELP" && xs_is_viewable "$HELP"; }
where() { echo "help $HELP $(xs_map_state "$HELP"), active $(xs_active_window), top $(xs_stacking | tail -n 1)"; }

hide_help() {  # WHEN
    click_help_button
    xs_poll 10 main_back || xs_fail "$1: after 'Quitter' on the help window: help $(xs_map_state "$HELP"), active $(xs_active_window)"
    xs_gone "$XS_PID" && xs_fail "$1: the game ended on the help window's 'Quitter'"
    [ "$(xs_geometry "$HELP")" = "$first_place" ] || xs_fail "$1: the help window moved to $(xs_geometry "$HELP")"
}

# The speed bar has the keyboard focus again: End changes the speed readout.
speed_bar_focused() {
    local before
    before=$(readout speed)
    xdotool key "$1"
    xs_poll 10 readout_is_not speed "$before" || xs_fail "$1 does not reach the speed bar after the help window hid"
}

click_menu_item 2
xs_poll 10 help_in_front || xs_fail "a click on 'Aide' does not bring the help window to the front: $(where)"
hide_help "shown by a click"
speed_bar_focused End

xdotool key alt+a
xs_poll 10 help_in_front || xs_fail "Alt+A does not bring the help window to the front: $(where)"
# Shown anew after it hid, it is still out of the taskbar.
one_taskbar_entry || xs_fail "not one taskbar entry once the help window is shown again: $(taskbar_report)"
# Hiding it with the keyboard: its button has the focus.
xdotool key space
xs_poll 10 main_back || xs_fail "Space on the help window's button does not hide it"
speed_bar_focused Home

# Shown twice in a row: still one help window, in front.
xdotool key alt+a
xs_poll 10 help_in_front || xs_fail "Alt+A (again) does not bring the help window to the front: $(where)"
xdotool windowactivate "$MAIN"
xs_poll 10 xs_is_active "$MAIN" || xs_fail "the main window cannot be activated again"
click_menu_item 2
xs_poll 10 help_in_front || xs_fail "'Aide' with the help window already shown does not bring it to the front: $(where)"
hide_help "shown again"

game_quit
xs_log PASS
