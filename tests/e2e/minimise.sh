#!/usr/bin/env bash
# Minimised as a taskbar does it (WM_CHANGE_STATE to iconic) while the picture moves, then
# restored as a taskbar click does it (a _NET_ACTIVE_WINDOW message from a pager: xdotool
# windowactivate sends source 2 and CurrentTime): the main window comes back where it was and
# active, the game went on meanwhile, and the help window is as it was, shown or hidden.
#   minimise.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

main_restored() { xs_is_viewable "$MAIN" && xs_is_active "$MAIN"; }
main_at() { [ "$(xs_geometry "$MAIN")" = "$1" ]; }
help_state() { echo "$(xs_map_state "$HELP") $(xs_geometry "$HELP")"; }

# Minimises, stays iconic for a moment as a player away from the game would, restores.
minimise_and_restore() {  # WHEN
    local when=$1 main_place help_before at
    main_place=$(xs_geometry "$MAIN")
    help_before=$(help_state)
    xs_poll 10 game_on_root || xs_fail "$when: the screen does not show the main window before it is minimised"
    at=$(picture_now)
    xdotool windowminimize "$MAIN"
    xs_poll 10 game_iconic ||
        xs_fail "$when: not iconic after windowminimize: $(xprop -id "$MAIN" WM_STATE | tr '\n' ' ')$(xs_map_state "$MAIN")"
    sleep 1  # the player is away: the time the game must go on unseen
    xdotool windowactivate "$MAIN"
    xs_poll 10 main_restored ||
        xs_fail "$when: after windowactivate the main window is $(xs_map_state "$MAIN"), active $(xs_active_window)"
    xs_poll 5 main_at "$main_place" ||
        xs_fail "$when: the main window came back at $(xs_geometry "$MAIN"), it was at $main_place"
    xs_poll 10 game_on_root || xs_fail "$when: the screen does not show the main window after the restore"
    xs_poll 10 game_moved_from "$at" || xs_fail "$when: the picture is still at $at after the restore"
    [ "$(help_state)" = "$help_before" ] || xs_fail "$when: the help window was '$help_before', now '$(help_state)'"
    xs_log "$when: back at $main_place, picture from $at to $(picture_now), help window '$help_before'"
}
game_moved_from() { local now; now=$(picture_now); [ "$now" != torn ] && [ "$now" != "$1" ]; }

# Moved away from the centre first, as a player may: it must come back there, not centred.
centred=$(xs_geometry "$MAIN")
xdotool windowmove "$MAIN" 40 60
main_moved() { [ "$(xs_geometry "$MAIN")" != "$centred" ]; }
xs_poll 10 main_moved || xs_fail "the main window does not move away from $centred"

xdotool key Right
xs_poll 10 game_moved_from "$PICTURE_LEFT0 $PICTURE_TOP0" || xs_fail "the picture does not move at speed 1"

# The help window shown, under the main window as at start.
minimise_and_restore "help window shown"
xs_is_above "$MAIN" "$HELP" || xs_fail "the help window came back above the main window"

xdotool key alt+a
help_in_front() { xs_is_active "$HELP" && xs_is_top "$HELP"; }
xs_poll 10 help_in_front || xs_fail "Alt+A does not bring the help window to the front"
click_help_button
xs_poll 10 main_back || xs_fail "the help window's 'Quitter' does not hide it"
minimise_and_restore "help window hidden"

game_quit
xs_log PASS
