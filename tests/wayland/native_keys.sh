#!/usr/bin/env bash
# The game as a native Wayland client under COMPOSITOR (mutter, kwin or weston, compositor.sh) at
# CS_SCALE, driven by keys on the compositor's seat, as a player starting it does: with no
# click first, the speed key reaches the scroll bar (the picture starts moving: the game draws
# nothing while it stands still), Ctrl+Q ends the game with status 1, and in a second run the
# compositor's own close key (Alt+F4 under mutter and KWin) ends it with status 0. It prints nothing but the
# protocol log.
# Usage: native_keys.sh PATH/TO/ziruded COMPOSITOR
set -euo pipefail
here=$(dirname "$0")
source "$here/compositor.sh"
program=${1:?usage: $0 PATH/TO/ziruded COMPOSITOR}
compositor=${2:?usage: $0 PATH/TO/ziruded COMPOSITOR}
[ -x "$program" ] || xs_fail "no program at '$program'"
cs_begin "$compositor"

# Starts the game and waits until the compositor has mapped both windows, the main one active.
start_game() {
    ws_launch "$program" -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1
    log=$XS_LOG pid=$XS_PID
    xs_poll "$XS_TIMEOUT" python3 "$here/toplevels.py" settled "$log" ziruded Aide ||
        xs_fail "the compositor did not map both windows"
    python3 "$here/toplevels.py" active "$log" ziruded || xs_fail "the main window is not the active one"
    xs_log "game $1: both windows mapped, the main one active"
}

expect_end() { ws_expect_end "$pid" "$log" "$1" "$2"; }

# Pictures the game has sent since line FROM of its log.
commits_since() { tail -n "+$1" "$log" | grep -c "wl_surface$WS_ID\.commit()" || true; }
# The picture moves: many more pictures than the scroll bar's own repaint for the key.
moving_since() { [ "$(commits_since "$1")" -gt 20 ]; }

start_game keys
from=$(($(wc -l <"$log") + 1))
cs_key Right
xs_poll "$XS_TIMEOUT" moving_since "$from" || xs_fail "the speed key did not set the picture moving: $(commits_since "$from") pictures"
xs_log "the speed key reached the scroll bar: $(commits_since "$from") pictures since"
cs_key ctrl+q
expect_end "Ctrl+Q" 1

if [ "$compositor" != weston ]; then  # weston has no close key
    start_game close
    cs_key alt+F4
    expect_end "$compositor's Alt+F4" 0
fi
xs_log "PASS"
