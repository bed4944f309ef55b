# Sourced by the end-to-end tests, the Wayland tests, the install checks and the benchmark: a
# scratch folder, the processes a script starts (ended at its exit, the last started first), a
# private X server (Xvfb) with a window manager, the game started in it, and helpers to find its
# windows, read their properties and pixels and wait for its exit.
#
#   source xsession.sh
#   xs_begin                       # xs_open, a private session, Xvfb and the window manager XS_WM
#   xs_launch /path/to/ziruded     # or XS_PROGRAM=...; sets XS_PID
#   main=$(xs_wait_managed_window "$XS_PID" '^ziruded$') || xs_fail "no main window"
#
# Every wait polls with a timeout in seconds (XS_TIMEOUT, default 30): never a fixed sleep
# where the state can be observed. Logs go under XS_DIR, a temporary folder removed at exit
# (kept, and the tail of every log printed, when the script fails).

XS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
XS_TIMEOUT=${XS_TIMEOUT:-30}
XS_SCREEN=${XS_SCREEN:-1280x1024x24}  # Xvfb's screen: WIDTHxHEIGHTxDEPTH
XS_WM=${XS_WM:-openbox}  # openbox, xfwm4 (Xfce), mutter (GNOME on X11) or kwin (KDE Plasma on X11)
XS_DISPLAY_FROM=${XS_DISPLAY_FROM:-90}
XS_PROGRAM=${XS_PROGRAM:-}
XS_PID=
XS_STATUS=
XS_LOG=
XS_ERR=
XS_XVFB_PID=
XS_WM_PID=
XS_KEYS_PID=  # kglobalacceld, KWin 6's shortcut daemon, where the harness started it
XS_DIR=
XS_OWNER=
XS_PIDS=()  # every process started and not yet waited for, in the order started
XS_LAUNCHES=0
XS_AT_END=  # a function of the script's, run at its end with its status, before its processes end

xs_log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >&2; }

xs_fail() {
    xs_log "FAIL: $*"
    exit 1
}

# Runs CMD... every 0.05 s until it succeeds or SECONDS_LIMIT pass; status 1 on timeout.
xs_poll() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

xs_gone() { ! kill -0 "$1" 2>/dev/null; }

# Makes XS_DIR (ziruded-NAME.XXXXXX) and installs the traps that end the session at exit.
xs_open() {
    XS_OWNER=$BASHPID
    XS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ziruded-$1.XXXXXX")
    trap xs_cleanup EXIT
    trap 'exit 130' INT TERM
}

# PID, a child of this shell, is ended at exit unless it was waited for first.
xs_track() { XS_PIDS+=("$1"); }

# PID was waited for: a process started later may get the same number.
xs_forget() {
    local -a kept=()
    local pid
    for pid in "${XS_PIDS[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    XS_PIDS=("${kept[@]}")
}

# Ends PID, a tracked child of this shell: SIGTERM, then SIGKILL after 5 s; waits for it.
xs_end() {
    kill "$1" 2>/dev/null || true  # it may have ended already
    xs_poll 5 xs_gone "$1" || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true  # an ended process's status says nothing here
    xs_forget "$1"
}

# Ends every process still tracked, the last started first (the programs before the window
# manager, the X server last).
xs_cleanup() {
    local status=$?
    [ "$BASHPID" = "$XS_OWNER" ] || return 0  # a subshell ending: not the session's end
    set +e
    [ -z "$XS_AT_END" ] || "$XS_AT_END" "$status"
    local i pids=("${XS_PIDS[@]}")
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        if [ "${pids[i]}" = "$XS_WM_PID" ]; then xs_end_wm; else xs_end "${pids[i]}"; fi
    done
    xs_keep_logs_on_failure "$status" "$XS_DIR"
}

# At a script's end: after a failure (STATUS not 0) prints the tail of every log in DIR and
# keeps it; else removes DIR.
xs_keep_logs_on_failure() {
    local status=$1 dir=$2
    [ -n "$dir" ] || return 0
    if [ "$status" -eq 0 ]; then
        rm -rf "$dir"
        return 0
    fi
    local log
    for log in "$dir"/*.log; do
        [ -s "$log" ] || continue
        xs_log "--- tail of $log"
        tail -n 40 "$log" >&2
    done
    xs_log "logs kept in $dir"
}

# A private session in DIR: no desktop settings, and no session bus of the caller (a dead
# address, else libdbus autolaunches one).
xs_private_session() {
    export XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" XDG_RUNTIME_DIR="$1/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/no-session-bus"
    # Mesa's software rasteriser (the compositors', and the EGL that Qt's Wayland plugin loads)
    # starts a thread per processor: as many as on the two-processor machines CI runs on.
    export LP_NUM_THREADS=2
}

xs_display_answers() { xdpyinfo >/dev/null 2>&1; }

# Display N is held: its lock file names a process that runs. A server killed without its goodbye
# leaves its lock file and socket behind, which the next X server on N removes itself.
xs_display_held() {
    local pid
    pid=$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null) && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

# Starts Xvfb with a screen of XS_SCREEN on the first free display from XS_DISPLAY_FROM on;
# exports DISPLAY and XAUTHORITY. Another script may take the same number at the same moment:
# Xvfb's lock file settles it, and the loser tries the next number.
xs_start_display() {
    local n cookie
    for ((n = XS_DISPLAY_FROM; n < XS_DISPLAY_FROM + 100; n++)); do
        xs_display_held "$n" && continue
        export DISPLAY=":$n" XAUTHORITY="$XS_DIR/Xauthority"
        cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
        : >>"$XAUTHORITY"
        xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
        Xvfb "$DISPLAY" -screen 0 "$XS_SCREEN" -nolisten tcp -auth "$XAUTHORITY" -noreset \
            >"$XS_DIR/xvfb.log" 2>&1 &
        XS_XVFB_PID=$!
        xs_track "$XS_XVFB_PID"
        if xs_poll "$XS_TIMEOUT" xs_display_or_dead && xs_display_is_ours "$n"; then
            xs_log "Xvfb on $DISPLAY (pid $XS_XVFB_PID)"
            return 0
        fi
        xs_end "$XS_XVFB_PID"
        XS_XVFB_PID=
    done
    xs_fail "no free X display from :$XS_DISPLAY_FROM on"
}

xs_display_or_dead() { xs_gone "$XS_XVFB_PID" || xs_display_answers; }

# The server answering on display N is the one started here: its lock file holds our PID
# (a server of another script may answer while ours gives up on the same number).
xs_display_is_ours() {
    kill -0 "$XS_XVFB_PID" 2>/dev/null && [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$XS_XVFB_PID" ]
}

# The name the running window manager gives itself on its check window ("Openbox", "Xfwm4",
# "Mutter", "KWin"); nothing while none manages the screen.
xs_wm_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p'
}

xs_wm_manages() { [ -n "$(xs_wm_name)" ]; }
xs_wm_manages_or_dead() { xs_gone "$XS_WM_PID" || xs_wm_manages; }

# A private D-Bus session bus for the window manager alone (mutter, KWin and xfwm4 use one);
# the game keeps XS_DIR's dead address.
xs_start_wm_bus() {
    local socket=$XS_DIR/wm-bus
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$socket" >"$XS_DIR/wm-bus.log" 2>&1 &
    xs_track "$!"
    xs_poll "$XS_TIMEOUT" test -S "$socket" || xs_fail "the window manager's D-Bus session bus does not start"
    XS_WM_BUS="unix:path=$socket"
}

# The window manager's helper processes, its children: mutter 48 draws the window frames in one
# (mutter-x11-frames), which outlives a killed mutter and keeps the frames, clients inside, for
# the next window manager to manage as windows. Found while the window manager runs.
xs_wm_helpers() { [ -n "$XS_WM_PID" ] && ps -o pid= --ppid "$XS_WM_PID" | tr -d ' '; }

# Ends the window manager as xs_end does, and its helpers with it.
xs_end_wm() {
    local helpers helper
    helpers=$(xs_wm_helpers)
    xs_end "$XS_WM_PID"
    for helper in $helpers; do  # not children of this shell: nothing to wait for
        kill "$helper" 2>/dev/null || true
        xs_poll 5 xs_gone "$helper" || kill -KILL "$helper" 2>/dev/null || true
    done
    XS_WM_PID=
}

# Kills the window manager and its helpers at once (SIGKILL: no goodbye to its windows), as a
# crash of the whole window manager, and waits until all are gone.
xs_kill_wm() {
    local helpers helper
    helpers=$(xs_wm_helpers)
    kill -KILL "$XS_WM_PID" $helpers 2>/dev/null
    wait "$XS_WM_PID" 2>/dev/null
    xs_forget "$XS_WM_PID"
    for helper in $helpers; do
        xs_poll 5 xs_gone "$helper" || xs_fail "helper $helper of the killed $XS_WM does not end"
    done
    XS_WM_PID=
}

xs_keys_daemon_up() {
    dbus-send --bus="$XS_WM_BUS" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.kglobalaccel 2>/dev/null | grep -q true
}
xs_keys_daemon_up_or_dead() { xs_gone "$XS_KEYS_PID" || xs_keys_daemon_up; }

# KWin 6 hands its shortcuts (Alt+F4 among them) to kglobalacceld, which a Plasma session starts
# and no D-Bus activation does: started here on the window manager's bus, before KWin, where it
# is installed (KWin 5's kglobalaccel5 comes by D-Bus activation). A restarted KWin finds it running.
xs_start_keys_daemon() {
    local daemon
    daemon=$(ls /usr/lib/*/libexec/kglobalacceld /usr/libexec/kglobalacceld 2>/dev/null | head -n 1)
    [ -n "$daemon" ] || return 0
    [ -n "$XS_KEYS_PID" ] && ! xs_gone "$XS_KEYS_PID" && return 0
    DBUS_SESSION_BUS_ADDRESS=$XS_WM_BUS QT_QPA_PLATFORM=xcb "$daemon" >>"$XS_DIR/kglobalacceld.log" 2>&1 &
    XS_KEYS_PID=$!
    xs_track "$XS_KEYS_PID"
    xs_poll "$XS_TIMEOUT" xs_keys_daemon_up_or_dead && ! xs_gone "$XS_KEYS_PID" ||
        xs_fail "kglobalacceld does not come up on the window manager's bus"
}

# openbox 3.6 takes the screen (sets its check window) early in its start, and its event loop
# then waits on the X connection alone: what it read into its own queue meanwhile, a first
# window's MapRequest among it, waits for the next event, and that window stays unmapped. Its
# loop runs once it answers: its desktop names deleted, it sets them back; until then each look
# changes a root property of ours, which wakes it.
xs_desktop_names_set() { xprop -root _NET_DESKTOP_NAMES 2>/dev/null | grep -q ' = '; }
xs_desktop_names_set_or_dead() { xs_gone "$XS_WM_PID" || xs_desktop_names_set; }
xs_openbox_answers_or_dead() {
    xs_desktop_names_set_or_dead && return 0
    xprop -root -f _ZIRUDED_WAKE 32c -set _ZIRUDED_WAKE 1
    return 1
}

xs_wait_openbox_loop() {
    xs_poll "$XS_TIMEOUT" xs_desktop_names_set_or_dead || xs_fail "openbox names no desktops after $XS_TIMEOUT s"
    xprop -root -remove _NET_DESKTOP_NAMES
    xs_poll "$XS_TIMEOUT" xs_openbox_answers_or_dead ||
        xs_fail "openbox's event loop does not answer after $XS_TIMEOUT s: the desktop names stay deleted"
    xprop -root -remove _ZIRUDED_WAKE 2>/dev/null  # not there when the first look found the names back
}

# Starts the window manager XS_WM with its stock settings and waits until it manages the screen
# (KWin, a Qt program, on Qt's X11 platform).
xs_start_wm() {
    local log="$XS_DIR/$XS_WM.log" command
    case $XS_WM in
    openbox) command=(openbox --sm-disable) ;;
    xfwm4) command=(xfwm4 --replace --sm-client-disable) ;;
    mutter) command=(mutter --x11 --replace --sm-disable) ;;
    kwin) command=(kwin_x11 --replace) ;;
    *) xs_fail "unknown window manager XS_WM=$XS_WM (openbox, xfwm4, mutter or kwin)" ;;
    esac
    command -v "${command[0]}" >/dev/null || xs_fail "$XS_WM is not installed: no ${command[0]} on PATH"
    if [ "$XS_WM" = openbox ]; then
        "${command[@]}" >"$log" 2>&1 &
    else
        [ -n "${XS_WM_BUS:-}" ] || xs_start_wm_bus  # a restarted window manager keeps its bus
        [ "$XS_WM" != kwin ] || xs_start_keys_daemon
        # Off the accessibility bus (GTK 4's switch, and GTK 3's bridge): mutter 48's frames helper,
        # a GTK 4 program, would otherwise start a bus of its own from the window manager's, at the
        # socket and on the root window property where the display's one is (tests/e2e/a11y.sh).
        DBUS_SESSION_BUS_ADDRESS=$XS_WM_BUS QT_QPA_PLATFORM=xcb GTK_A11Y=none NO_AT_BRIDGE=1 \
            "${command[@]}" >"$log" 2>&1 &
    fi
    XS_WM_PID=$!
    xs_track "$XS_WM_PID"
    xs_poll "$XS_TIMEOUT" xs_wm_manages_or_dead || xs_fail "$XS_WM does not manage the screen after $XS_TIMEOUT s"
    [ "$XS_WM" != openbox ] || xs_gone "$XS_WM_PID" || xs_wait_openbox_loop
    xs_gone "$XS_WM_PID" && xs_fail "$XS_WM ended as it started (see $log)"
    xs_log "$XS_WM manages $DISPLAY as '$(xs_wm_name)' (pid $XS_WM_PID)"
}

# xs_open, a private session, the X server and the window manager.
xs_begin() {
    xs_open e2e
    xs_private_session "$XS_DIR"
    xs_start_display
    xs_start_wm
}

# Launches PROGRAM (default XS_PROGRAM) with ARGS; sets XS_PID and XS_LOG (stdout and stderr).
xs_launch() { xs_launch_logged "" "$@"; }

# As xs_launch, with stderr apart: XS_LOG holds stdout alone, XS_ERR stderr.
xs_launch_apart() { xs_launch_logged apart "$@"; }

xs_launch_logged() {  # APART PROGRAM ARGS...
    local apart=$1
    shift
    local program=${1:-$XS_PROGRAM}
    [ $# -gt 0 ] && shift
    [ -x "$program" ] || xs_fail "no program at '$program'"
    XS_LOG="$XS_DIR/program-$XS_LAUNCHES.log"
    XS_ERR=
    if [ -n "$apart" ]; then
        XS_ERR="$XS_DIR/program-$XS_LAUNCHES.err"
        "$program" "$@" >"$XS_LOG" 2>"$XS_ERR" &
    else
        "$program" "$@" >"$XS_LOG" 2>&1 &
    fi
    XS_PID=$!
    XS_LAUNCHES=$((XS_LAUNCHES + 1))
    xs_track "$XS_PID"
    xs_log "launched $program${*:+ $*} (pid $XS_PID)"
}

# The harness's own Python scripts, standard library only: without the site packages, whose
# loading is most of the cost of a call, and the polls make many.
xs_python() { /usr/bin/python3 -S "$@"; }

# Answers one question about a screenshot's pixels (pixels.py).
xs_pixels() { xs_python "$XS_HERE/pixels.py" "$@"; }

# The windows that the window manager manages, in decimal.
xs_client_list() {
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' | while read -r hex; do printf '%d\n' "$hex"; done
}

# Prints the managed windows of process PID whose name matches the regex NAME. Qt also makes
# hidden windows of its own that carry the name: those are never managed.
xs_managed_windows_of() {
    local ids
    ids=$(xs_windows_of "$1" "$2") || return 0
    grep -Fxf <(xs_client_list) <<<"$ids"
}

# The windows of process PID named NAME (regex), each once: xdotool walks the window tree one
# level at a time, and finds a window twice when it is reparented into its frame meanwhile
# (under mutter 48, whose frames come from a helper process, that takes a while).
xs_windows_of() {
    local ids
    ids=$(xdotool search --all --pid "$1" --name "$2" 2>/dev/null) || return 1
    sort -nu <<<"$ids"
}

# Waits for the one managed window of process PID named NAME (regex) and prints its id.
# Prints nothing and fails when it does not come: call it as id=$(...) || xs_fail ...
xs_wait_managed_window() {
    local pid=$1 name=$2 ids deadline=$((SECONDS + XS_TIMEOUT))
    while :; do
        ids=$(xs_managed_windows_of "$pid" "$name")
        if [ -n "$ids" ]; then
            [ "$(wc -l <<<"$ids")" -eq 1 ] || { xs_log "several windows named $name: $ids"; return 1; }
            echo "$ids"
            return 0
        fi
        xs_gone "$pid" && { xs_log "process $pid ended before showing '$name'"; return 1; }
        [ "$SECONDS" -lt "$deadline" ] || { xs_log "no window '$name' of process $pid"; return 1; }
        sleep 0.05
    done
}

# "IsViewable" or "IsUnMapped" (or "IsUnviewable").
xs_map_state() { [ -n "$1" ] && xwininfo -id "$1" | sed -n 's/^ *Map State: //p'; }

xs_is_viewable() { [ "$(xs_map_state "$1")" = IsViewable ]; }
xs_is_unmapped() { [ "$(xs_map_state "$1")" = IsUnMapped ]; }
xs_is_iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }

# Prints the viewable windows of process PID whose name matches the regex NAME, managed or not
# (Qt's own hidden windows carry the name too).
xs_viewable_windows_of() {
    local id
    for id in $(xs_windows_of "$1" "$2"); do
        xs_is_viewable "$id" && echo "$id"
    done
    return 0
}

# Succeeds when window ID's _NET_WM_STATE holds STATE (such as _NET_WM_STATE_SKIP_TASKBAR).
xs_has_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/^[^=]*=//p' | grep -qw -- "$2"; }

# Workspaces: the one window ID is on (_NET_WM_DESKTOP), the current one, how many there are;
# nothing where the window manager does not say.
xs_desktop_of() { xprop -id "$1" _NET_WM_DESKTOP 2>/dev/null | sed -n 's/.*= //p'; }
xs_current_desktop() { xprop -root _NET_CURRENT_DESKTOP 2>/dev/null | sed -n 's/.*= //p'; }
xs_desktop_count() { xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | sed -n 's/.*= //p'; }

# Prints "X Y W H" of window ID's own area (inside any frame), X and Y on the root window.
xs_geometry() {
    [ -n "$1" ] || return 1
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ {x = $NF}
        /Absolute upper-left Y:/ {y = $NF}
        /^ *Width:/ {w = $NF}
        /^ *Height:/ {h = $NF}
        END {print x, y, w, h}'
}

# The window that the window manager calls active (decimal id, as xdotool prints ids).
xs_active_window() {
    local hex
    hex=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$hex" ] && printf '%d\n' "$hex"
}

xs_is_active() { [ "$(xs_active_window)" = "$1" ]; }

# The managed windows, bottom to top, in decimal.
xs_stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r hex; do printf '%d\n' "$hex"; done
}

# Prints "above" or "below": where window ID is against window OTHER in the stacking order.
# Fails, printing nothing, when either is not in it.
xs_order() {
    local order mine other
    order=$(xs_stacking)
    mine=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
    other=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
    [ -n "$mine" ] && [ -n "$other" ] || return 1
    if [ "$mine" -gt "$other" ]; then echo above; else echo below; fi
}

# Succeeds when window ID is above window OTHER in the stacking order.
xs_is_above() { [ "$(xs_order "$1" "$2")" = above ]; }

xs_is_top() { [ "$(xs_stacking | tail -n 1)" = "$1" ]; }

# Waits up to LIMIT seconds for process PID, a child of this shell, to end and sets XS_STATUS
# to its exit status; fails (XS_STATUS empty) when it is still running. Not from a subshell
# such as $(...): only the shell that started the process can collect its status.
xs_wait_exit() {
    local pid=$1 limit=${2:-$XS_TIMEOUT}
    XS_STATUS=
    xs_poll "$limit" xs_gone "$pid" || return 1
    XS_STATUS=0
    wait "$pid" || XS_STATUS=$?
    xs_forget "$pid"
}

# Writes a PPM (P6) screenshot of window ID to FILE, 8 bits a sample.
xs_screenshot() { import -silent -window "$1" -depth 8 "ppm:$2"; }
