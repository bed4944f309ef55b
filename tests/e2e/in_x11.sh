#!/usr/bin/env bash
# Runs COMMAND [ARGS...] as a client of a private Xvfb under the window manager XS_WM, on Qt's
# xcb platform; its exit status is the command's. The window tests that read the screen back
# then read what the X server shows. XS_XFT_DPI, when set, is the desktop's font resolution
# (Xft.dpi), from which Qt takes its pixel ratio (144: 1.5 device pixels per pixel).
set -uo pipefail
source "$(dirname "$0")/xsession.sh"
[ $# -gt 0 ] || xs_fail "usage: $0 COMMAND [ARGS...]"
xs_begin
if [ -n "${XS_XFT_DPI:-}" ]; then
    echo "Xft.dpi: $XS_XFT_DPI" | xrdb -merge || xs_fail "xrdb cannot set Xft.dpi"
fi
QT_QPA_PLATFORM=xcb "$@"
