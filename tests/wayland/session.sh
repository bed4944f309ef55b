#!/usr/bin/env bash
# The game in a Wayland session: headless weston with XWayland.
#  1. With the session's environment (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY, and DISPLAY
#     of the XWayland), its two windows are X clients of the XWayland display; it never speaks
#     Wayland, prints nothing, and closing its main window ends it with status 0. With a
#     DISPLAY whose server does not answer, it runs natively instead.
#  2. Without DISPLAY it is a native Wayland client: both windows reach the compositor, it
#     prints nothing but the protocol log and stays up. Headless weston has no seat to send it a
#     key or a click, so the session's end is what ends it: weston stops, and Qt ends the
#     program at once after its line on the broken connection, with Qt's status for that: 1 in
#     Qt 6.4 (the game's own for Ctrl+Q too, which nothing presses here), 255 from Qt 6.5 on.
#     (native_input.sh ends it by Ctrl+Q and by its close button, in a weston with a seat.)
# Usage: WS_QT_VERSION=X.Y.Z session.sh PATH/TO/ziruded   (the Qt the game was built with)
set -euo pipefail
here=$(dirname "$0")
source "$here/weston.sh"
program=${1:?usage: $0 PATH/TO/ziruded}
[ -x "$program" ] || xs_fail "no program at '$program'"
qt=${WS_QT_VERSION:?the Qt version the game was built with}
# Qt's Wayland plugin's exit when the connection breaks: _exit(1) in Qt 6.4, _exit(-1) from 6.5 on.
if ws_qt_older_than 6 5; then broken=1; else broken=255; fi
ws_begin --xwayland

# The viewable X windows of process PID on the XWayland display named exactly NAME.
viewable_windows() { DISPLAY=$WS_X_DISPLAY xs_viewable_windows_of "$1" "^$2\$"; }

both_x_windows_viewable() {
    [ -n "$(viewable_windows "$1" ziruded)" ] && [ -n "$(viewable_windows "$1" Aide)" ]
}

no_output_but_protocol() {
    local others
    others=$(xs_python "$here/toplevels.py" others "$1")
    [ -z "$others" ] || { xs_log "the program printed:"; printf '%s\n' "$others" >&2; return 1; }
}

# 1. An X client of XWayland.
ws_launch "$program" XDG_SESSION_TYPE=wayland DISPLAY="$WS_X_DISPLAY" WAYLAND_DEBUG=1
log=$XS_LOG x_pid=$XS_PID
xs_poll "$XS_TIMEOUT" both_x_windows_viewable "$x_pid" || xs_fail "the two windows are not on $WS_X_DISPLAY"
main=$(viewable_windows "$x_pid" ziruded)
xs_log "X windows on $WS_X_DISPLAY: ziruded $main, Aide $(viewable_windows "$x_pid" Aide)"
DISPLAY=$WS_X_DISPLAY xprop -id "$main" WM_CLASS | grep -q ziruded || xs_fail "the main window has no WM_CLASS of the game"
# Headless weston gives no X window the focus, so no key reaches it: close it as a window
# manager does.
DISPLAY=$WS_X_DISPLAY xs_python "$here/x_close.py" "$main"
xs_wait_exit "$x_pid" || xs_fail "closing the main window did not end the X client"
[ "$XS_STATUS" -eq 0 ] || xs_fail "closed: exit status $XS_STATUS, not 0"
[ ! -s "$log" ] || { cat "$log" >&2; xs_fail "the X client spoke Wayland or printed something"; }
xs_log "X client: both windows on XWayland, silent, closing gave 0"

# 1b. DISPLAY names an X server that does not answer: Qt says so and goes on to Wayland.
dead=200
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done
ws_launch "$program" XDG_SESSION_TYPE=wayland DISPLAY=":$dead" WAYLAND_DEBUG=1
log=$XS_LOG
xs_poll "$XS_TIMEOUT" xs_python "$here/toplevels.py" shown "$log" ziruded Aide ||
    xs_fail "with DISPLAY=:$dead the windows did not reach the compositor"
said=$(xs_python "$here/toplevels.py" others "$log")
grep -q "could not connect to display :$dead" <<<"$said" || xs_fail "Qt did not say why it left X"
kill "$XS_PID"
xs_wait_exit "$XS_PID" || xs_fail "the game did not end on SIGTERM"
xs_log "X display :$dead not answering: native Wayland client instead"

# 2. A native Wayland client.
ws_launch "$program" -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1
log=$XS_LOG w_pid=$XS_PID
xs_poll "$XS_TIMEOUT" xs_python "$here/toplevels.py" shown "$log" ziruded Aide ||
    xs_fail "the two windows did not reach the compositor"
xs_log "native: both toplevels configured by weston and drawn"
# The compositor has taken both windows' first pictures: it released their buffers.
both_buffers_released() { [ "$(grep -c "wl_buffer$WS_ID\.release()" "$log" || true)" -ge 2 ]; }
xs_poll "$XS_TIMEOUT" both_buffers_released || xs_fail "the compositor did not take the windows' pictures"
xs_gone "$w_pid" && xs_fail "the native client ended by itself"
no_output_but_protocol "$log" || xs_fail "the native client printed something"
xs_log "native: up and silent once weston has shown both windows"

# Only a running event loop notices that the compositor went away.
kill "$WS_WESTON_PID"
xs_wait_exit "$w_pid" || xs_fail "the native client outlived the compositor"
[ "$XS_STATUS" -eq "$broken" ] ||
    xs_fail "after the compositor: exit status $XS_STATUS, not Qt $qt's $broken for a broken connection"
# Qt may say it from its reading thread and from the main one: once or twice, nothing else.
[ "$(xs_python "$here/toplevels.py" others "$log" | sort -u)" = "The Wayland connection broke. Did the Wayland compositor die?" ] ||
    xs_fail "after the compositor: more than Qt's line on the broken connection"
xs_log "native: ended with Qt $qt's status $broken for a broken connection when weston stopped"
xs_log "PASS"
