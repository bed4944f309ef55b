#!/usr/bin/env bash
# The game's start as a native Wayland client (no DISPLAY) under COMPOSITOR (mutter, kwin or
# weston, compositor.sh) at CS_SCALE: both windows come up, and once the compositor has done
# with mapping them the main window is the activated one (on top: these compositors raise the
# window they activate), not the help window. Started STARTS times (default 1) under one
# compositor, the game ended each time by SIGTERM; fails at the first wrong start, or with
# --count runs them all and prints how many were right.
# Usage: start_order.sh PATH/TO/ziruded COMPOSITOR [STARTS] [--count]
set -euo pipefail
here=$(dirname "$0")
source "$here/compositor.sh"
program=${1:?usage: $0 PATH/TO/ziruded COMPOSITOR [STARTS] [--count]}
compositor=${2:?usage: $0 PATH/TO/ziruded COMPOSITOR [STARTS] [--count]}
starts=${3:-1}
count=${4:-}
[ -x "$program" ] || xs_fail "no program at '$program'"
cs_begin "$compositor"

# The scale the game was given: each output's wl_output.scale, 1 when none is sent.
scales_told() {
    local told
    told=$(sed -n "s/.*wl_output$WS_ID\.scale(\([0-9]*\)).*/\1/p" "$1" | sort -u)
    echo "${told:-1}"
}

right=0
for ((start = 1; start <= starts; start++)); do
    ws_launch "$program" -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1
    log=$XS_LOG pid=$XS_PID
    xs_poll "$XS_TIMEOUT" xs_python "$here/toplevels.py" settled "$log" ziruded Aide ||
        xs_fail "start $start: the compositor did not map both windows"
    [ "$(scales_told "$log")" = "$CS_SCALE" ] || xs_fail "start $start: the game was told scale $(scales_told "$log"), not $CS_SCALE"
    if xs_python "$here/toplevels.py" active "$log" ziruded; then
        right=$((right + 1))
    elif [ -z "$count" ]; then
        xs_fail "start $start of $starts under $compositor at scale $CS_SCALE: the main window is not the active one"
    else
        xs_log "start $start: the main window is not the active one"
    fi
    others=$(xs_python "$here/toplevels.py" others "$log")
    [ -z "$others" ] || { printf '%s\n' "$others" >&2; xs_fail "start $start: the game printed something"; }
    xs_end "$pid"
done
xs_log "$compositor at scale $CS_SCALE: the main window active in $right of $starts starts"
[ "$right" -eq "$starts" ] || exit 1
xs_log "PASS"
