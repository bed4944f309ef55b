# Sourced by the Wayland tests that run the game under the desktops' own compositors: a private
# compositor on a socket of its own, GNOME's (mutter), Plasma's (kwin_wayland) or weston, in a
# session of xsession.sh (its scratch folder XS_DIR, its processes, polling and logs).
#
#   source compositor.sh
#   cs_begin mutter                # or kwin, weston; CS_SCALE=2 for two device pixels per pixel,
#                                  # CS_REFRESH=10 for a mutter monitor of 10 frames a second
#   ws_launch PROGRAM -u DISPLAY WAYLAND_DEBUG=1
#
# mutter and KWin run headless (a virtual monitor of 1280 x 1024 pixels, at the scale's device
# pixels); weston runs on the X11 backend of a private Xvfb (weston.sh's --seat), since headless
# it has no seat and activates no window. mutter starts its XWayland, as in a GNOME session, but
# the game is given no X display: it is a native client. `cs_begin mutter|kwin --xwayland` sets
# CS_X_DISPLAY and CS_X_AUTHORITY to the compositor's XWayland, as the desktop hands them to the
# programs it starts. cs_key presses keys on the seat; cs_move, cs_press, cs_release and cs_click
# drive its pointer (mutter and KWin), in the compositor's logical space of CS_SPACE pixels.

CS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=weston.sh
source "$CS_HERE/weston.sh"
CS_SCALE=${CS_SCALE:-1}
CS_REFRESH=${CS_REFRESH:-}  # mutter's monitor's frames a second, when not its own 60
CS_NAME=
CS_PID=
CS_KEYS_FD=
CS_KEYS_SENT=0
CS_X_DISPLAY=
CS_X_AUTHORITY=
CS_SPACE=(1280 1024)  # the compositor's space for the pointer, in logical pixels
CS_POINTER=  # where cs_move put the pointer last

cs_socket_ready() { xs_gone "$CS_PID" || [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; }

# The program the compositor starts writes the session's environment it is handed (its XWayland's
# display and authority) to FILE, and lives as long as this script: mutter ends with it.
cs_session_program() { echo "/bin/sh -c 'env >\"\$0.part\" && mv \"\$0.part\" \"\$0\" && exec tail --pid=\"\$1\" -f /dev/null' $1 $$"; }
cs_env_ready() { xs_gone "$CS_PID" || grep -q '^DISPLAY=' "$XS_DIR/$CS_NAME.env" 2>/dev/null; }
# XWayland has made its X devices for the seat's pointer and keyboard, which it makes once the
# seat has them: an X client starting meanwhile may miss them (the game then takes no click).
cs_x_devices_ready() {
    local names
    xs_gone "$CS_PID" && return 0
    names=$(env DISPLAY="$CS_X_DISPLAY" ${CS_X_AUTHORITY:+XAUTHORITY="$CS_X_AUTHORITY"} xinput list --name-only 2>/dev/null) &&
        grep -q '^xwayland-pointer' <<<"$names" && grep -q '^xwayland-keyboard' <<<"$names"
}

# Starts COMPOSITOR (mutter, kwin or weston) at CS_SCALE and waits for its socket; exports
# WAYLAND_DISPLAY. --xwayland (mutter, kwin): with the XWayland of CS_X_DISPLAY.
cs_begin() {
    CS_NAME=${1:?cs_begin: mutter, kwin or weston}
    local xwayland=${2:-}
    case $CS_SCALE in 1 | 2) ;; *) xs_fail "CS_SCALE=$CS_SCALE: 1 or 2" ;; esac
    if [ "$CS_NAME" = weston ]; then
        WS_SCALE=$CS_SCALE ws_begin --seat
        CS_PID=$WS_WESTON_PID
        return 0
    fi
    xs_open "$CS_NAME"
    xs_private_session "$XS_DIR"
    unset DISPLAY XAUTHORITY QT_QPA_PLATFORM WAYLAND_DEBUG
    ws_leak_list
    export WAYLAND_DISPLAY="wayland-ziruded-$$"
    # Both want a session bus: one of their own, as in xs_start_wm; the game keeps the dead one.
    xs_start_wm_bus
    local log="$XS_DIR/$CS_NAME.log" width=$((1280 * CS_SCALE)) height=$((1024 * CS_SCALE)) run=()
    case $CS_NAME in
    mutter)
        command -v mutter >/dev/null || xs_fail "mutter is not installed"
        # The scale of every monitor, from GNOME's own setting, in a settings file of its own.
        mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
        printf '[org/gnome/desktop/interface]\nscaling-factor=uint32 %s\n' "$CS_SCALE" \
            >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
        [ "$xwayland" != --xwayland ] || eval "run=(-- $(cs_session_program "$XS_DIR/mutter.env"))"
        DBUS_SESSION_BUS_ADDRESS=$XS_WM_BUS GSETTINGS_BACKEND=keyfile \
            mutter --wayland --headless --virtual-monitor "${width}x$height${CS_REFRESH:+@$CS_REFRESH}" \
            --wayland-display "$WAYLAND_DISPLAY" "${run[@]}" >"$log" 2>&1 &
        ;;
    kwin)
        command -v kwin_wayland >/dev/null || xs_fail "kwin_wayland is not installed"
        # Debian's binary carries a file capability that a container cannot grant: a plain
        # copy has none.
        cp /usr/bin/kwin_wayland "$XS_DIR/kwin_wayland"
        # KWin 6 starts its XWayland only once an X client connects: the display it names to the
        # program it starts (one argument, split by KWin) is the one to ask.
        [ "$xwayland" != --xwayland ] || run=(--xwayland "$(cs_session_program "$XS_DIR/kwin.env")")
        # KWin 6 takes an output's scale from its output settings, no longer from --scale (as
        # 5.27 does): the virtual output's, at CS_SCALE.
        printf '[{"name":"outputs","data":[{"connectorName":"Virtual-0","scale":%s}]},{"name":"setups","data":[]}]\n' \
            "$CS_SCALE" >"$XDG_CONFIG_HOME/kwinoutputconfig.json"
        DBUS_SESSION_BUS_ADDRESS=$XS_WM_BUS KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
            KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
            "$XS_DIR/kwin_wayland" --virtual --width 1280 --height 1024 --scale "$CS_SCALE" \
            --socket "$WAYLAND_DISPLAY" --no-lockscreen "${run[@]}" >"$log" 2>&1 &
        ;;
    *) xs_fail "unknown compositor '$CS_NAME' (mutter, kwin or weston)" ;;
    esac
    CS_PID=$!
    xs_track "$CS_PID"
    xs_poll "$XS_TIMEOUT" cs_socket_ready && ! xs_gone "$CS_PID" || xs_fail "$CS_NAME did not start (see $log)"
    xs_log "$CS_NAME on $WAYLAND_DISPLAY at scale $CS_SCALE (pid $CS_PID)"
    if [ "$xwayland" = --xwayland ]; then
        xs_poll "$XS_TIMEOUT" cs_env_ready && ! xs_gone "$CS_PID" ||
            xs_fail "$CS_NAME started no program with an X display (see $log)"
        CS_X_DISPLAY=$(sed -n 's/^DISPLAY=//p' "$XS_DIR/$CS_NAME.env")
        CS_X_AUTHORITY=$(sed -n 's/^XAUTHORITY=//p' "$XS_DIR/$CS_NAME.env")
        [ -n "$CS_X_DISPLAY" ] || xs_fail "$CS_NAME named no X display"
        xs_log "$CS_NAME's XWayland on $CS_X_DISPLAY${CS_X_AUTHORITY:+ (authority $CS_X_AUTHORITY)}"
    fi
    cs_start_keys
    if [ "$xwayland" = --xwayland ]; then
        xs_poll "$XS_TIMEOUT" cs_x_devices_ready && ! xs_gone "$CS_PID" ||
            xs_fail "$CS_NAME's XWayland made no X devices for the seat's pointer and keyboard"
    fi
}

CS_KEYS_PID=

# The keyboard's helper has answered more than N commands, or has ended.
cs_keys_answered() { xs_gone "$CS_KEYS_PID" || [ "$(wc -l <"$XS_DIR/keys.out")" -gt "$1" ]; }
cs_keys_took() { xs_poll "$XS_TIMEOUT" cs_keys_answered "$1" && ! xs_gone "$CS_KEYS_PID"; }

# The keyboard of a headless mutter or KWin (seat_keys.py), one for the whole test: mutter's seat
# has none without it, and KWin's fake input wants one connection kept open.
cs_start_keys() {
    mkfifo "$XS_DIR/keys.in"
    DBUS_SESSION_BUS_ADDRESS=$XS_WM_BUS /usr/bin/python3 "$CS_HERE/seat_keys.py" "$CS_NAME" <"$XS_DIR/keys.in" \
        >"$XS_DIR/keys.out" 2>"$XS_DIR/keys.log" &
    CS_KEYS_PID=$!
    xs_track "$CS_KEYS_PID"
    exec {CS_KEYS_FD}>"$XS_DIR/keys.in"
    cs_keys_took 0 || xs_fail "$CS_NAME's keyboard for the test did not start (see keys.log)"
}

# Hands the seat's helper one command and returns once the compositor has taken it.
cs_seat() {
    printf '%s\n' "$*" >&"$CS_KEYS_FD"
    CS_KEYS_SENT=$((CS_KEYS_SENT + 1))
    cs_keys_took "$CS_KEYS_SENT" || xs_fail "$CS_NAME did not take '$*'"
}

# Presses the keys of COMBO (xdotool's names: ctrl+q, Right, alt+F4) on the compositor's seat,
# and returns once the compositor has them.
cs_key() {
    case $CS_NAME in
    weston) DISPLAY=$WS_SEAT_DISPLAY xdotool key "$1" ;;
    *) cs_seat key "$1" ;;
    esac
}

# The pointer of a headless mutter or KWin: to X Y of the compositor's space (whole pixels), and
# its BUTTON (1 left) pressed, released or clicked there.
cs_move() { cs_seat move "$1" "$2" && CS_POINTER="$1 $2"; }
cs_press() { cs_seat press "${1:-1}"; }
cs_release() { cs_seat release "${1:-1}"; }
cs_click() { cs_press "${1:-1}" && cs_release "${1:-1}"; }
