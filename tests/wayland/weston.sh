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
# Every wait polls with a timeout in seconds (WS_TIMEOUT, default 30), never a fixed sleep.
# Logs go under WS_DIR, removed at exit (kept, and their tails printed, when the script fails).

WS_TIMEOUT=${WS_TIMEOUT:-30}
WS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WS_DIR=
WS_OWNER=
WS_WESTON_PID=
WS_X_DISPLAY=
WS_XVFB_PID=
WS_SEAT_DISPLAY=
WS_SCREEN=(1280 1024)
WS_PIDS=()  # programs started by the test, ended at cleanup if still running

ws_log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >&2; }

ws_fail() {
    ws_log "FAIL: $*"
    exit 1
}

ws_gone() { ! kill -0 "$1" 2>/dev/null; }

# Runs CMD... every 0.05 s until it succeeds or LIMIT seconds pass; status 1 on timeout.
ws_poll() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

ws_cleanup() {
    local status=$?
    [ "$BASHPID" = "$WS_OWNER" ] || return 0
    set +e  # what has ended already cannot be ended again
    local pid
    for pid in "${WS_PIDS[@]}" $WS_WESTON_PID; do kill "$pid" 2>/dev/null; done
    for pid in "${WS_PIDS[@]}" $WS_WESTON_PID; do
        ws_poll 5 ws_gone "$pid" || kill -KILL "$pid" 2>/dev/null
    done
    [ -n "$WS_XVFB_PID" ] && kill "$WS_XVFB_PID" 2>/dev/null
    for pid in $WS_XVFB_PID; do
        ws_poll 5 ws_gone "$pid" || kill -KILL "$pid" 2>/dev/null
    done
    if [ "$status" -ne 0 ] && [ -n "$WS_DIR" ]; then
        local log
        for log in "$WS_DIR"/*.log; do
            [ -s "$log" ] || continue
            ws_log "--- tail of $log"
            tail -n 40 "$log" >&2
        done
        ws_log "logs kept in $WS_DIR"
    elif [ -n "$WS_DIR" ]; then
        rm -rf "$WS_DIR"
    fi
}

ws_socket_ready() { ws_gone "$WS_WESTON_PID" || [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; }

ws_xwayland_announced() {
    ws_gone "$WS_WESTON_PID" || grep -q 'xserver listening on display :' "$WS_DIR/weston.log"
}

ws_seat_display_ready() { ws_gone "$WS_XVFB_PID" || [ -s "$WS_DIR/seat-display" ]; }

# Starts Xvfb on a display it picks itself (-displayfd) and sets WS_SEAT_DISPLAY. Its screen
# is 64 px larger both ways than weston's output, so that the pointer can leave and enter it.
ws_start_seat_display() {
    Xvfb -displayfd 3 -screen 0 "$((WS_SCREEN[0] + 64))x$((WS_SCREEN[1] + 64))x24" -nolisten tcp \
        3>"$WS_DIR/seat-display" >"$WS_DIR/xvfb.log" 2>&1 &
    WS_XVFB_PID=$!
    ws_poll "$WS_TIMEOUT" ws_seat_display_ready && ! ws_gone "$WS_XVFB_PID" || ws_fail "Xvfb did not start"
    WS_SEAT_DISPLAY=":$(tr -d ' \n' <"$WS_DIR/seat-display")"
    ws_log "Xvfb on $WS_SEAT_DISPLAY (pid $WS_XVFB_PID)"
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
    export XDG_CONFIG_HOME="$WS_DIR/config" XDG_CACHE_HOME="$WS_DIR/cache" XDG_RUNTIME_DIR="$WS_DIR/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$WS_DIR/no-session-bus"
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
    ws_poll "$WS_TIMEOUT" ws_socket_ready && ! ws_gone "$WS_WESTON_PID" || ws_fail "weston did not start"
    ws_log "weston on $WAYLAND_DISPLAY (pid $WS_WESTON_PID)"
    if [ "${1:-}" = --xwayland ]; then
        ws_poll "$WS_TIMEOUT" ws_xwayland_announced && ! ws_gone "$WS_WESTON_PID" || ws_fail "weston has no XWayland"
        WS_X_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WS_DIR/weston.log" | head -n 1)
        ws_log "XWayland on $WS_X_DISPLAY"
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
    ws_log "launched $program (pid $WS_PID)"
}

# Waits up to LIMIT seconds for process PID, a child of this shell, and sets WS_STATUS to its
# exit status; fails (WS_STATUS empty) when it is still running.
ws_wait_exit() {
    local pid=$1 limit=${2:-$WS_TIMEOUT}
    WS_STATUS=
    ws_poll "$limit" ws_gone "$pid" || return 1
    WS_STATUS=0
    wait "$pid" || WS_STATUS=$?
}
