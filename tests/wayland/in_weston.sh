#!/usr/bin/env bash
# Runs COMMAND [ARGS...] as a native Wayland client of a private weston with a seat, no X display;
# its exit status is the command's.
set -uo pipefail
source "$(dirname "$0")/weston.sh"
[ $# -gt 0 ] || xs_fail "usage: $0 COMMAND [ARGS...]"
ws_begin --seat
QT_QPA_PLATFORM=wayland "$@"
