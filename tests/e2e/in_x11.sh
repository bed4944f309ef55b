#!/usr/bin/env bash
# Runs COMMAND [ARGS...] as a client of a private Xvfb under the window manager XS_WM, on Qt's
# xcb platform; its exit status is the command's. The window tests that read the screen back
# then read what the X server shows.
set -uo pipefail
source "$(dirname "$0")/xsession.sh"
[ $# -gt 0 ] || xs_fail "usage: $0 COMMAND [ARGS...]"
xs_begin
QT_QPA_PLATFORM=xcb "$@"
