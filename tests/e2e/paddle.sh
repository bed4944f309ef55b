#!/usr/bin/env bash
# Dragging the paddle with any mouse button: it follows the pointer sideways, its top goes
# back to its row on the next tick, and a drag far outside the window keeps the grabbed
# point inside the client area, so the paddle can still be seen and dragged back.
#   paddle.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

paddle_is() { [ "$(paddle_at "$(shot)")" = "$1" ]; }

left=$(paddle_at "$(shot)" | cut -d' ' -f1)
[ "$(paddle_at "$(shot)")" = "$PADDLE_LEFT0 $PADDLE_TOP" ] ||
    xs_fail "paddle at $(paddle_at "$(shot)") at start, expected $PADDLE_LEFT0 $PADDLE_TOP"

# Drags with BUTTON from GRAB (pixels right of the paddle's left edge, 16 px down) by DX, DY
# in root coordinates through two moves, and waits until the paddle rests at EXPECTED_LEFT.
drag() {
    local button=$1 grab=$2 dx=$3 dy=$4 expected_left=$5
    pointer_to $((left + grab)) $((PADDLE_TOP + 16))
    xdotool mousedown "$button"
    xdotool mousemove_relative -- $((dx / 2)) $((dy / 2))
    xdotool mousemove_relative -- $((dx - dx / 2)) $((dy - dy / 2))
    xdotool mouseup "$button"
    xs_poll 10 paddle_is "$expected_left $PADDLE_TOP" ||
        xs_fail "button $button drag by $dx,$dy from $left: paddle at $(paddle_at "$(shot)"), expected $expected_left $PADDLE_TOP"
    xs_log "button $button drag by $dx,$dy: paddle from $left to $expected_left"
    left=$expected_left
    # The drag leaves the window active: a window manager may stop taking it for active when
    # the game grabs the keyboard (KWin then no longer activates it on a taskbar click).
    xs_poll 5 xs_is_active "$MAIN" || xs_fail "after the drag the active window is $(xs_active_window), not the main window"
}

# button grab dx dy (the paddle's top is pulled up or down, and comes back)
drag 1 44 200 -60 $((PADDLE_LEFT0 + 200))
drag 3 44 -150 -100 $((PADDLE_LEFT0 + 50))
drag 2 10 30 20 $((PADDLE_LEFT0 + 80))
drag 1 80 -5 -300 $((PADDLE_LEFT0 + 75))

# Escape during a drag puts the paddle back where the drag took it, and the release is the
# drag's: no click.
pointer_to $((left + 30)) $((PADDLE_TOP + 16))
xdotool mousedown 1 mousemove_relative -- 100 -40
xs_poll 10 paddle_is "$((left + 100)) $PADDLE_TOP" || xs_fail "the paddle does not follow the drag: at $(paddle_at "$(shot)")"
xdotool key Escape
xs_poll 10 paddle_is "$left $PADDLE_TOP" || xs_fail "Escape leaves the paddle at $(paddle_at "$(shot)"), not at $left"
xdotool mouseup 1
xs_poll 5 xs_is_active "$MAIN" || xs_fail "after Escape in a drag the active window is $(xs_active_window)"

# Far to the right and below the window: the grabbed point stops on the client area's last
# column, the paddle sticking out past the right edge.
grab=20
far_right=$((1280 - CX - left - grab))  # to the screen's right edge
drag 1 "$grab" "$far_right" 400 $((CLIENT_W - 1 - grab))
# Far to the left, with button 3, grabbing the part still inside: the grabbed point stops
# on column 0.
grab=10
drag 3 "$grab" $((-CX - left - grab)) 300 $((-grab))
# And back inside.
grab=50
drag 1 "$grab" 300 0 $((300 - 10))

game_quit
xs_log PASS
