# Sourced by the Wayland tests: a private headless weston (optionally with XWayland) in a session
# of xsession.sh (its scratch folder XS_DIR, its processes, polling and logs), and a launcher
# for its clients.
#
#   source weston.sh
#   ws_begin --xwayland            # headless weston on its own socket, cleanup trap installed
#   echo "$WAYLAND_DISPLAY $WS_X_DISPLAY"
#
# Headless weston has no seat: no keyboard, no pointer, so no window is ever activated.
# `ws_begin --seat` runs weston instead as a window of a private Xvfb (its X11 backend), whose
# keyboard and pointer are weston's seat: xdotool on WS_SEAT_DISPLAY is then real input for
# weston's clients.
#
# With WS_CRASH_NOTE naming a file, a session whose weston died of a crash writes the signal
# there at its end (rerun_if_weston_crashed.sh reads it).

WS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../e2e/xsession.sh
source "$WS_HERE/../e2e/xsession.sh"
WS_WESTON_PID=
WS_X_DISPLAY=
WS_SEAT_DISPLAY=
WS_SCREEN=(1280 1024)
WS_SCALE=${WS_SCALE:-1}  # the output's scale: device pixels per pixel
# An object's id in a protocol log (WAYLAND_DEBUG), for grep: wl_surface@17 in libwayland 1.21,
# wl_surface#17 in 1.23 (toplevels.py tells more of both).
readonly WS_ID='[@#][0-9]*'

# Succeeds when the Qt the program was built with (WS_QT_VERSION, X.Y.Z, from the build) is older
# than MAJOR.MINOR.
ws_qt_older_than() {
    local major minor
    IFS=. read -r major minor _ <<<"${WS_QT_VERSION:?the Qt version the program was built with}"
    [ "$major" -lt "$1" ] || { [ "$major" -eq "$1" ] && [ "$minor" -lt "$2" ]; }
}

# For a sanitizer build: Qt's Wayland plugin leaves memory of its own at exit, whichever the
# compositor. The full stacks (slow unwinding: Qt is built without frame pointers) are what the
# list matches.
ws_leak_list() {
    export LSAN_OPTIONS="suppressions=$WS_HERE/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
}

# At the session's end with STATUS: a failure where weston died of a crash, not of the end the
# script gave it, writes the signal to WS_CRASH_NOTE. A weston that crashed under the test is
# dying by then: given a moment to be gone.
ws_note_crash() {
    [ "$1" -ne 0 ] && [ -n "${WS_CRASH_NOTE:-}" ] && [ -n "$WS_WESTON_PID" ] || return 0
    xs_poll 5 xs_gone "$WS_WESTON_PID" || return 0
    local status
    wait "$WS_WESTON_PID"
    status=$?
    case $status in
    132 | 134 | 135 | 136 | 139) echo "signal $((status - 128))" >"$WS_CRASH_NOTE" ;;  # ILL ABRT BUS FPE SEGV
    esac
}

ws_socket_ready() { xs_gone "$WS_WESTON_PID" || [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; }

ws_xwayland_announced() {
    xs_gone "$WS_WESTON_PID" || grep -q 'xserver listening on display :' "$XS_DIR/weston.log"
}

# Starts weston on a socket of its own, in a private session with no X display, and exports
# WAYLAND_DISPLAY. --xwayland: headless, with XWayland; WS_X_DISPLAY is the display weston
# listens on (XWayland starts on the first X client). --seat: on the X11 backend in a private
# Xvfb (WS_SEAT_DISPLAY), the size of its screen. Neither: headless.
ws_begin() {
    xs_open wayland
    XS_AT_END=ws_note_crash
    xs_private_session "$XS_DIR"
    unset DISPLAY XAUTHORITY QT_QPA_PLATFORM WAYLAND_DEBUG
    ws_leak_list
    export WAYLAND_DISPLAY="wayland-ziruded-$$"
    local backend=(--backend=headless-backend.so)
    case "${1:-}" in
        --xwayland) backend+=(--xwayland) ;;
        --seat)
            # 64 px larger both ways than weston's output, so that the pointer can leave and enter it.
            XS_SCREEN="$((WS_SCREEN[0] + 64))x$((WS_SCREEN[1] + 64))x24"
            xs_start_display
            WS_SEAT_DISPLAY=$DISPLAY
            unset DISPLAY
            backend=(--backend=x11-backend.so --use-pixman)
            ;;
    esac
    DISPLAY=$WS_SEAT_DISPLAY weston "${backend[@]}" --width="${WS_SCREEN[0]}" --height="${WS_SCREEN[1]}" \
        --scale="$WS_SCALE" --no-config --idle-time=0 --socket="$WAYLAND_DISPLAY" --log="$XS_DIR/weston.log" \
        >"$XS_DIR/weston-out.log" 2>&1 &
    WS_WESTON_PID=$!
    xs_track "$WS_WESTON_PID"
    xs_poll "$XS_TIMEOUT" ws_socket_ready && ! xs_gone "$WS_WESTON_PID" || xs_fail "weston did not start"
    xs_log "weston on $WAYLAND_DISPLAY (pid $WS_WESTON_PID)"
    if [ "${1:-}" = --xwayland ]; then
        xs_poll "$XS_TIMEOUT" ws_xwayland_announced && ! xs_gone "$WS_WESTON_PID" || xs_fail "weston has no XWayland"
        WS_X_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$XS_DIR/weston.log" | head -n 1)
        xs_log "XWayland on $WS_X_DISPLAY"
    fi
}

# Launches PROGRAM with the environment assignments ENV... (env syntax, -u NAME allowed), as
# xs_launch does: sets XS_PID and XS_LOG.
ws_launch() {
    local program=$1
    shift
    xs_launch /usr/bin/env "$@" "$program"
}

# Waits for the game PID to end; fails unless WHAT ended it with STATUS and the game printed
# nothing but its protocol into LOG.
ws_expect_end() {
    local pid=$1 log=$2 what=$3 status=$4 others
    xs_wait_exit "$pid" || xs_fail "$what did not end the game"
    [ "$XS_STATUS" -eq "$status" ] || xs_fail "$what: exit status $XS_STATUS, not $status"
    others=$(xs_python "$WS_HERE/toplevels.py" others "$log")
    [ -z "$others" ] || { printf '%s\n' "$others" >&2; xs_fail "the game printed something"; }
    xs_log "$what ended the game with status $status, nothing printed"
}
