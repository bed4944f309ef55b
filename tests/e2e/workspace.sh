#!/usr/bin/env bash
# Moved to another workspace, the main window takes a shown help window with it: on the
# workspace left behind no help window stays, and on the one it went to the help window is
# at its place, below or above the main window as it was. A help window hidden by its
# "Quitter" stays hidden, and "Aide" shows it on the main window's workspace. A window manager
# with a single workspace is asked for a second one.
#   workspace.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

two_workspaces() { [ "${1:-$(xs_desktop_count)}" -ge 2 ] 2>/dev/null; }
if ! two_workspaces; then
    wmctrl -n 2
    xs_poll 10 two_workspaces || xs_fail "$XS_WM keeps $(xs_desktop_count) workspace(s) when asked for 2"
fi

help_state() { echo "$(xs_map_state "$HELP") $(xs_geometry "$HELP")"; }
help_is() { [ "$(help_state)" = "$1" ]; }
on_desktop() { [ "$(xs_desktop_of "$1")" = "$2" ]; }
current_is() { [ "$(xs_current_desktop)" = "$1" ]; }
# Not on workspace N in sight: on another one, or withdrawn (mutter hides the main window
# there as minimised, and the help window goes out of sight with it).
help_not_on() { ! on_desktop "$HELP" "$1" || ! xs_is_viewable "$HELP"; }
where() {
    echo "main on $(xs_desktop_of "$MAIN"), help $(help_state) on $(xs_desktop_of "$HELP"), current $(xs_current_desktop)," \
        "active $(xs_active_window), stacking $(xs_stacking | tr "\n" " ")(main $MAIN, help $HELP)"
}

# Moves the main window from the current workspace to the next one, then goes there.
move_main_and_follow() {  # WHEN
    local when=$1 from to help_before order
    from=$(xs_current_desktop)
    to=$(((from + 1) % 2))
    help_before=$(help_state)
    order=hidden
    if xs_is_viewable "$HELP"; then
        order=$(help_order) || xs_fail "$when: the help window is shown but not stacked: $(xs_stacking | tr '\n' ' ')"
    fi
    xdotool set_desktop_for_window "$MAIN" "$to"
    xs_poll 10 on_desktop "$MAIN" "$to" || xs_fail "$when: the main window does not go to workspace $to: $(where)"
    xs_poll 10 help_not_on "$from" || xs_fail "$when: the help window stays on workspace $from: $(where)"
    xdotool set_desktop "$to"
    xs_poll 10 current_is "$to" || xs_fail "$when: workspace $to does not come: $(where)"
    xs_poll 10 xs_is_viewable "$MAIN" || xs_fail "$when: the main window is not on workspace $to: $(where)"
    xs_poll 10 help_is "$help_before" || xs_fail "$when: the help window was '$help_before' on workspace $from: $(where)"
    if xs_is_viewable "$HELP"; then
        on_desktop "$HELP" "$to" || xs_fail "$when: the help window shows on workspace $to but says $(xs_desktop_of "$HELP")"
        xs_poll 10 help_order_is "$order" ||
            xs_fail "$when: the help window was $order the main window, now $(help_order || echo missing): $(xs_stacking | tr '\n' ' ')"
    fi
    one_taskbar_entry || xs_fail "$when: not one taskbar entry: $(taskbar_report)"
    xs_log "$when: main window and help window '$help_before' ($order) from workspace $from to $to"
}

# On the workspace it goes to, the window manager activates either window (KWin the top one).
# An activation request for the active window is left out: mutter would stamp it later than
# the key that follows.
activate() {  # ID
    xs_is_active "$1" || xdotool windowactivate "$1"
    xs_poll 10 xs_is_active "$1" || xs_fail "window $1 cannot be activated: $(where)"
}

move_main_and_follow "help window shown below"

activate "$MAIN"
xdotool key alt+a
help_in_front() { xs_is_active "$HELP" && xs_is_top "$HELP"; }
xs_poll 10 help_in_front || xs_fail "Alt+A does not bring the help window to the front: $(where)"
move_main_and_follow "help window shown above"

activate "$HELP"
click_help_button
xs_poll 10 main_back || xs_fail "the help window's 'Quitter' does not hide it"
move_main_and_follow "help window hidden"

activate "$MAIN"
xdotool key alt+a
xs_poll 10 help_in_front || xs_fail "Alt+A does not bring the help window back: $(where)"
on_desktop "$HELP" "$(xs_current_desktop)" || xs_fail "'Aide' shows the help window on another workspace: $(where)"

game_quit
xs_log PASS
