#!/usr/bin/env bash
# The game as a screen reader sees it: a private D-Bus session with the AT-SPI bus and
# registry, the game on Xvfb with Qt's AT-SPI bridge on, keys and clicks from xdotool, and
# the tree read back through AT-SPI (a11y_tree.py).
#
#   a11y.sh PROGRAM [DUMP]    # DUMP: where the tree at start is written
set -uo pipefail

if [ -z "${A11Y_PRIVATE_BUS:-}" ]; then
    A11Y_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
session_bus=${DBUS_SESSION_BUS_ADDRESS:?no session bus}
# shellcheck source=xsession.sh
source "$here/xsession.sh"
program=${1:?usage: a11y.sh PROGRAM [DUMP]}
start_dump=${2:-}
python=/usr/bin/python3  # Debian's, where python3-pyatspi lives
tree() { "$python" "$here/a11y_tree.py" "$@"; }

xs_begin
export DBUS_SESSION_BUS_ADDRESS=$session_bus  # the one dbus-run-session made for this test only
[ -n "$start_dump" ] || start_dump=$XS_DIR/tree-at-start.txt

# Asks without activating: the session bus would start a launcher of its own.
bus_launcher_up() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
a11y_bus_address() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        tr -d ' '
}
# The accessibility bus itself answers: the launcher owns its name on the session bus a moment
# before, and a registry started in that moment gives up at once.
a11y_bus_answers() {
    local address
    address=$(a11y_bus_address) && [ -n "$address" ] &&
        dbus-send --bus="$address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetId >/dev/null 2>&1
}
registry_owned() {
    dbus-send --bus="$(a11y_bus_address)" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry 2>/dev/null | grep -q true
}

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$XS_DIR/at-spi-bus.log" 2>&1 &
xs_track "$!"
xs_poll "$XS_TIMEOUT" bus_launcher_up || xs_fail "the AT-SPI bus launcher does not come up"
xs_poll "$XS_TIMEOUT" a11y_bus_answers || xs_fail "the AT-SPI bus does not answer"
start_registry() {
    /usr/libexec/at-spi2-registryd >>"$XS_DIR/at-spi-registry.log" 2>&1 &
    registry_pid=$!
    xs_track "$registry_pid"
}
registry_owned_or_gone() { registry_owned || xs_gone "$registry_pid"; }
start_registry
xs_poll "$XS_TIMEOUT" registry_owned_or_gone
if ! registry_owned && xs_gone "$registry_pid"; then  # it gave up registering: once more
    xs_log "the AT-SPI registry exited before registering; starting it again"
    start_registry
fi
xs_poll "$XS_TIMEOUT" registry_owned || xs_fail "the AT-SPI registry does not come up"
xs_log "AT-SPI bus at $(a11y_bus_address)"

# A screen reader listening before the game starts: every name, text and value event.
events=$XS_DIR/events.tsv
"$python" "$here/a11y_tree.py" --listen "$events" 2>"$XS_DIR/listener.log" &  # not through tree(): $! must be python
xs_track "$!"
listening() { [ -f "$events" ] && grep -qx ready "$events"; }
xs_poll "$XS_TIMEOUT" listening || xs_fail "the event listener does not start"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
xs_launch "$program"

xs_log "tree at start"
tree --timeout "$XS_TIMEOUT" --dump "$start_dump" --check-static --expect-speed '***' --expect-points 00 \
    --expect-value 0 --expect-focus-on-speed-bar || xs_fail "tree at start (dump in $start_dump)"

# The help window where the X server shows it: a screen reader's pointer goes there, and Qt puts
# the window's menus and tool tips from it.
MAIN=$(xs_wait_managed_window "$XS_PID" '^ziruded$') || xs_fail "the main window does not show"
HELP=$(xs_wait_managed_window "$XS_PID" '^Aide$') || xs_fail "the help window does not show"
help_where_shown() {  # WHEN
    tree --expect-help-at-window "$HELP" || xs_fail "$1: the help window is not told where it is shown"
}
help_where_shown "at start"

# The events the bridge sent while a listener was registered, one check per step so that a
# late event cannot pass for an earlier one. QLabel::setText reports NameChanged, which Qt's
# bridge sends as object:property-change:accessible-name; a scroll bar's new value comes as
# object:property-change:accessible-value.
name_event() {  # NAME DESCRIPTION: a label of that description renamed NAME
    grep -q "^object:property-change:accessible-name	label	$1	$2	" "$events"
}
value_event() {  # VALUE: the speed bar at VALUE
    grep -q "^object:property-change:accessible-value	scroll bar	Vitesse de la boule		$1	" "$events"
}
expect_events() {  # SPEED [POINTS]
    xs_poll 5 value_event "$1" || xs_fail "no accessible-value event for the speed bar at $1"
    xs_poll 5 name_event "$1" vitesse || xs_fail "no accessible-name event for the speed readout at '$1'"
    [ $# -lt 2 ] || xs_poll 5 name_event "$2" "points gagnés" ||
        xs_fail "no accessible-name event for the points readout at '$2'"
}

xs_log "End: top speed"
xdotool key End
tree --expect-value 10 --expect-speed 10 || xs_fail "after End"
expect_events 10

xs_log "Home: speed 0, the picture stops; a click on it sets the points to 0"
xdotool key Home
tree --expect-value 0 --expect-speed 0 || xs_fail "after Home"
tree --click-picture || xs_fail "click at speed 0"
tree --expect-points 0 || xs_fail "after the click at speed 0"
expect_events 0 0

# At speed 1 the picture moves 1 px every 10 ms, so its extents are read again just before
# each click. A click that misses leaves the points at 0: try again, up to 3 times.
xs_log "Right: speed 1, a click on the picture wins a point"
key=Right
for attempt in 1 2 3; do
    sleep 0.5  # past the double-click interval (400 ms): this click must not pair with the last
    tree --click-picture ${key:+--key "$key"} || xs_fail "click at speed 1"
    key=
    tree --timeout 2 --expect-points 1 2>/dev/null && break
    [ "$attempt" -lt 3 ] || tree --expect-points 1 || xs_fail "no point won in 3 clicks at speed 1"
    xs_log "click $attempt missed the moving picture, again"
done
tree --expect-value 1 --expect-speed 1 || xs_fail "after Right"
expect_events 1 1

xs_log "Alt+A ('Aide'): the help window in front, then hidden by its button and shown anew"
xdotool key alt+a
xs_poll 10 xs_is_active "$HELP" || xs_fail "Alt+A does not activate the help window"
help_where_shown "after 'Aide'"
xdotool key space  # its button has the focus
xs_poll 10 xs_is_unmapped "$HELP" || xs_fail "Space on the help window's button does not hide it"
xs_poll 10 xs_is_active "$MAIN" || xs_fail "the main window is not active once the help window hid"
xdotool key alt+a
xs_poll 10 xs_is_active "$HELP" || xs_fail "Alt+A does not show the help window again"
help_where_shown "after 'Aide' once hidden"

xs_log "the main window moved, minimised and restored: the help window goes and comes back with it"
main_place=$(xs_geometry "$MAIN")
xdotool windowmove "$MAIN" 230 60
main_moved() { [ "$(xs_geometry "$MAIN")" != "$main_place" ]; }
xs_poll 10 main_moved || xs_fail "the main window does not move away from $main_place"
xdotool windowminimize "$MAIN"
help_gone() { xs_is_iconic "$MAIN" && ! xs_is_viewable "$HELP"; }
xs_poll 10 help_gone || xs_fail "minimised, the main window is $(xs_map_state "$MAIN"), the help window $(xs_map_state "$HELP")"
xdotool windowactivate "$MAIN"
both_back() { xs_is_viewable "$MAIN" && xs_is_viewable "$HELP"; }
xs_poll 10 both_back || xs_fail "restored, the main window is $(xs_map_state "$MAIN"), the help window $(xs_map_state "$HELP")"
help_where_shown "after the main window was moved, minimised and restored"

xs_log "events seen by the listener (type, source, data):"
grep -v '^ready$' "$events" | cut -f1-4,6 >&2
xs_log "PASS"
