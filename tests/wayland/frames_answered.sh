#!/usr/bin/env bash
# Runs COMMAND [ARGS...] as in_weston.sh does, with its protocol logged, and fails unless it
# succeeds and, with a Qt older than 6.5 (WS_QT_VERSION, from the build), no window of it was
# hidden while the compositor's answer to its last frame was still to come (toplevels.py
# answered). Qt 6.5 and later take that answer and the window's surface under one lock, and the
# game no longer waits: there the windows must have been hidden mid-frame, and the command
# survived it.
set -uo pipefail
here=$(dirname "$0")
source "$here/weston.sh"
[ $# -gt 0 ] || xs_fail "usage: WS_QT_VERSION=X.Y.Z $0 COMMAND [ARGS...]"
ws_qt_older_than 6 5 && waits=1 || waits=
ws_begin --seat
log="$XS_DIR/protocol.log"
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 QT_LOGGING_RULES="ziruded.screen.info=true" "$@" >"$log" 2>&1
status=$?
xs_python "$here/toplevels.py" others "$log"
[ "$status" -eq 0 ] || xs_fail "$1 ended with status $status"
if [ -n "$waits" ]; then
    xs_python "$here/toplevels.py" answered "$log" || xs_fail "a window was hidden before the compositor answered its last frame"
else
    early=$(xs_python "$here/toplevels.py" answered "$log" | wc -l)
    [ "$early" -gt 0 ] || xs_fail "no window was hidden with its last frame unanswered: the case Qt 6.4 crashed on was not reached"
    xs_log "Qt $WS_QT_VERSION: $early windows hidden with their last frame unanswered, and $1 went on"
fi
