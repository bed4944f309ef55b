#!/usr/bin/env bash
# Runs COMMAND [ARGS...] as in_weston.sh does, with its protocol logged, and fails unless it
# succeeds and no window of it was hidden while the compositor's answer to its last frame was
# still to come (toplevels.py answered).
set -uo pipefail
here=$(dirname "$0")
source "$here/weston.sh"
[ $# -gt 0 ] || xs_fail "usage: $0 COMMAND [ARGS...]"
ws_begin --seat
log="$XS_DIR/protocol.log"
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 QT_LOGGING_RULES="ziruded.screen.info=true" "$@" >"$log" 2>&1
status=$?
python3 "$here/toplevels.py" others "$log"
[ "$status" -eq 0 ] || xs_fail "$1 ended with status $status"
python3 "$here/toplevels.py" answered "$log" || xs_fail "a window was hidden before the compositor answered its last frame"
