#!/usr/bin/env bash
# Minimised while the picture moves, then restored as a taskbar click does it (a
# _NET_ACTIVE_WINDOW message from a pager: xdotool windowactivate sends source 2 and
# CurrentTime): the main window comes back where it was and active, and the game went on
# meanwhile. A shown help window goes out of sight with it and comes back at its place, below
# or above the main window as it was; one hidden by its "Quitter" stays hidden. The game keeps
# one taskbar entry throughout.
#   minimise.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

main_restored() { xs_is_viewable "$MAIN" && xs_is_active "$MAIN"; }
main_at() { [ "$(xs_geometry "$MAIN")" = "$1" ]; }
help_state() { echo "$(xs_map_state "$HELP") $(xs_geometry "$HELP")"; }
help_is() { [ "$(help_state)" = "$1" ]; }
help_out_of_sight() { ! xs_is_viewable "$HELP"; }
# mutter and KWin ask for attention for a window mapped without the activation.
help_calm() { ! xs_has_state "$HELP" _NET_WM_STATE_DEMANDS_ATTENTION; }

# Minimised as a taskbar does it (WM_CHANGE_STATE to iconic), or where the window manager
# takes it from others, with _NET_WM_STATE_HIDDEN (openbox and xfwm4; mutter and KWin leave
# that state to themselves).
minimise() {  # HOW
    case $1 in
    change-state) xdotool windowminimize "$MAIN" ;;
    hidden) wmctrl -i -r "$MAIN" -b add,hidden ;;
    esac
}
case $XS_WM in
openbox | xfwm4) by_state=hidden ;;
*) by_state=change-state ;;
esac

# Minimises with HOW, stays iconic for a moment as a player away from the game would, restores.
minimise_and_restore() {  # WHEN HOW
    local when="$1, minimised by $2" main_place help_before order at
    main_place=$(xs_geometry "$MAIN")
    help_before=$(help_state)
    order=hidden
    if xs_is_viewable "$HELP"; then
        order=$(help_order) || xs_fail "$when: the help window is shown but not stacked: $(xs_stacking | tr '\n' ' ')"
    fi
    xs_poll 10 game_on_root || xs_fail "$when: the screen does not show the main window before it is minimised"
    at=$(picture_now)
    minimise "$2"
    xs_poll 10 game_iconic ||
        xs_fail "$when: not iconic: $(xprop -id "$MAIN" WM_STATE | tr '\n' ' ')$(xs_map_state "$MAIN")"
    xs_poll 10 help_out_of_sight || xs_fail "$when: the help window stays $(help_state) alone on the desktop"
    sleep 1  # the player is away: the time the game must go on unseen
    help_out_of_sight || xs_fail "$when: the help window came back while the main window is minimised"
    xdotool windowactivate "$MAIN"
    xs_poll 10 main_restored ||
        xs_fail "$when: after windowactivate the main window is $(xs_map_state "$MAIN"), active $(xs_active_window)"
    xs_poll 5 main_at "$main_place" ||
        xs_fail "$when: the main window came back at $(xs_geometry "$MAIN"), it was at $main_place"
    xs_poll 10 game_on_root || xs_fail "$when: the screen does not show the main window after the restore"
    xs_poll 10 game_moved_from "$at" || xs_fail "$when: the picture is still at $at after the restore"
    xs_poll 10 help_is "$help_before" || xs_fail "$when: the help window was '$help_before', now '$(help_state)'"
    if xs_is_viewable "$HELP"; then
        xs_poll 10 help_order_is "$order" ||
            xs_fail "$when: the help window was $order the main window, now $(help_order || echo missing): $(xs_stacking | tr '\n' ' ')"
        xs_poll 10 help_calm || xs_fail "$when: the help window asks for attention: $(xprop -id "$HELP" _NET_WM_STATE)"
    fi
    xs_is_active "$MAIN" || xs_fail "$when: the main window is not active after the restore, $(xs_active_window) is"
    one_taskbar_entry || xs_fail "$when: not one taskbar entry after the restore: $(taskbar_report)"
    xs_log "$when: back at $main_place, picture from $at to $(picture_now), help window '$help_before' $order"
}
game_moved_from() { local now; now=$(picture_now); [ "$now" != torn ] && [ "$now" != "$1" ]; }

# Moved away from the centre first, as a player may: it must come back there, not centred.
# To the right, where the help window above it (after "Aide") leaves uncovered the notes that
# game_on_root compares with the screen.
centred=$(xs_geometry "$MAIN")
xdotool windowmove "$MAIN" 230 60
main_moved() { [ "$(xs_geometry "$MAIN")" != "$centred" ]; }
xs_poll 10 main_moved || xs_fail "the main window does not move away from $centred"

xdotool key Right
xs_poll 10 game_moved_from "$PICTURE_LEFT0 $PICTURE_TOP0" || xs_fail "the picture does not move at speed 1"

# The help window shown, under the main window as at start.
xs_poll 10 help_order_is below ||
    xs_fail "the help window is not under the main window at start: $(help_order || echo missing): $(xs_stacking | tr '\n' ' ')"
minimise_and_restore "help window shown below" change-state

xdotool key alt+a
help_in_front() { xs_is_active "$HELP" && xs_is_top "$HELP"; }
xs_poll 10 help_in_front || xs_fail "Alt+A does not bring the help window to the front"
minimise_and_restore "help window shown above" "$by_state"

click_help_button
xs_poll 10 main_back || xs_fail "the help window's 'Quitter' does not hide it"
minimise_and_restore "help window hidden" change-state

game_quit
xs_log PASS
