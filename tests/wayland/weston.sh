# Sourced by the Wayland tests: a private headless weston (optionally with XWayland) and
# helpers to wait on what it and its clients log.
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
# Every wait polls with a timeout in seconds (XS_TIMEOUT, default 30), never a fixed sleep.
# Logs go under WS_DIR, removed at exit (kept, and their tails printed, when the script fails).

WS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Logging, polling, waiting for an exit and the private session: the X sessions' own helpers.
# shellcheck source=../e2e/xsession.sh
source "$WS_HERE/../e2e/xsession.sh"
WS_DIR=
WS_OWNER=
WS_WESTON_PID=
WS_X_DISPLAY=
WS_XVFB_PID=
WS_SEAT_DISPLAY=
WS_SCREEN=(1280 1024)
WS_PIDS=()  # programs started by the test, ended at cleanup if still running

ws_cleanup() {
    local status=$?
    [ "$BASHPID" = "$WS_OWNER" ] || return 0
    set +e  # what has ended already cannot be ended again
    local pid
    for pid in "${WS_PIDS[@]}" $WS_WESTON_PID; do kill "$pid" 2>/dev/null; done
    for pid in "${WS_PIDS[@]}" $WS_WESTON_PID; do
        xs_poll 5 xs_gone "$pid" || kill -KILL "$pid" 2>/dev/null
    done
    [ -n "$WS_XVFB_PID" ] && kill "$WS_XVFB_PID" 2>/dev/null
    for pid in $WS_XVFB_PID; do
        xs_poll 5 xs_gone "$pid" || kill -KILL "$pid" 2>/dev/null
    done
    xs_keep_logs_on_failure "$status" "$WS_DIR"
}

ws_socket_ready() { xs_gone "$WS_WESTON_PID" || [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; }

ws_xwayland_announced() {
    xs_gone "$WS_WESTON_PID" || grep -q 'xserver listening on display :' "$WS_DIR/weston.log"
}

ws_seat_display_ready() { xs_gone "$WS_XVFB_PID" || [ -s "$WS_DIR/seat-display" ]; }

# Starts Xvfb on a display it picks itself (-displayfd) and sets WS_SEAT_DISPLAY. Its screen
# is 64 px larger both ways than weston's output, so that the pointer can leave and enter it.
ws_start_seat_display() {
    Xvfb -displayfd 3 -screen 0 "$((WS_SCREEN[0] + 64))x$((WS_SCREEN[1] + 64))x24" -nolisten tcp \
        3>"$WS_DIR/seat-display" >"$WS_DIR/xvfb.log" 2>&1 &
    WS_XVFB_PID=$!
    xs_poll "$XS_TIMEOUT" ws_seat_display_ready && ! xs_gone "$WS_XVFB_PID" || xs_fail "Xvfb did not start"
    WS_SEAT_DISPLAY=":$(tr -d ' \n' <"$WS_DIR/seat-display")"
    xs_log "Xvfb on $WS_SEAT_DISPLAY (pid $WS_XVFB_PID)"
}

# Starts weston on a socket of its own, in a private session with no X display, and exports
# WAYLAND_DISPLAY. --xwayland: headless, with XWayland; WS_X_DISPLAY is the display weston
# listens on (XWayland starts on the first X client). --seat: on the X11 backend in a private
# Xvfb (WS_SEAT_DISPLAY), the size of its screen. Neither: headless.
ws_begin() {
    WS_OWNER=$BASHPID
    WS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ziruded-wayland.XXXXXX")
    trap ws_cleanup EXIT
    trap 'exit 130' INT TERM
    xs_private_session "$WS_DIR"
    unset DISPLAY XAUTHORITY QT_QPA_PLATFORM WAYLAND_DEBUG
    # For a sanitizer build: Qt's Wayland plugin leaves memory of its own at exit. The full
    # stacks (slow unwinding: Qt is built without frame pointers) are what the list matches.
    export LSAN_OPTIONS="suppressions=$WS_HERE/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
    export WAYLAND_DISPLAY="wayland-ziruded-$$"
    local backend=(--backend=headless-backend.so)
    case "${1:-}" in
        --xwayland) backend+=(--xwayland) ;;
        --seat)
            ws_start_seat_display
            backend=(--backend=x11-backend.so --use-pixman)
            ;;
    esac
    DISPLAY=$WS_SEAT_DISPLAY weston "${backend[@]}" --width="${WS_SCREEN[0]}" --height="${WS_SCREEN[1]}" \
        --no-config --idle-time=0 --socket="$WAYLAND_DISPLAY" --log="$WS_DIR/weston.log" \
        >"$WS_DIR/weston-out.log" 2>&1 &
    WS_WESTON_PID=$!
    xs_poll "$XS_TIMEOUT" ws_socket_ready && ! xs_gone "$WS_WESTON_PID" || xs_fail "weston did not start"
    xs_log "weston on $WAYLAND_DISPLAY (pid $WS_WESTON_PID)"
    if [ "${1:-}" = --xwayland ]; then
        xs_poll "$XS_TIMEOUT" ws_xwayland_announced && ! xs_gone "$WS_WESTON_PID" || xs_fail "weston has no XWayland"
        WS_X_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WS_DIR/weston.log" | head -n 1)
        xs_log "XWayland on $WS_X_DISPLAY"
    fi
}

# Launches PROGRAM with the environment assignments ENV... (env syntax, -u NAME allowed);
# stdout and stderr go to LOG. Sets WS_PID.
ws_launch() {
    local log=$1 program=$2
    shift 2
    env "$@" "$program" >"$log" 2>&1 &
    WS_PID=$!
    WS_PIDS+=("$WS_PID")
    xs_log "launched $program (pid $WS_PID)"
}
