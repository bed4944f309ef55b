#!/usr/bin/env bash
# The game as a native Wayland client (no DISPLAY, Wayland session) of a weston with a seat,
# driven by real pointer and keyboard input through weston: the moving picture clicked where the
# screen shows it (the play area is a surface of its own there), drags of the paddle (one cancelled
# by Escape, wherever the keyboard focus is), Ctrl+Q (status 1), and in a second run a click on
# the close button of the main window's title bar, which Qt draws itself there (status 0). It
# prints nothing but the protocol log.
# Usage: native_input.sh PATH/TO/ziruded
set -euo pipefail
here=$(dirname "$0")
source "$here/weston.sh"
program=${1:?usage: $0 PATH/TO/ziruded}
[ -x "$program" ] || xs_fail "no program at '$program'"
ws_begin --seat
seat() { DISPLAY=$WS_SEAT_DISPLAY "$@"; }

# The paddle's navy face lies 1 pixel inside its 89 x 33 rectangle at client (184, 472).
readonly navy=0,0,128 paddle_face_x=185 paddle_face_y=473
# Qt's title bar on Wayland: the close button's centre from the client area's top-left corner
# (3 px frame, 30 px title bar, 18 px menu bar; 18 px buttons, 8 px from the right edge).
readonly close_dx=1004 close_dy=-34

shot="$XS_DIR/screen.ppm"
paddle_box=

# Sets paddle_box to "x0 y0 x1 y1" of the paddle's face on the screen, or fails.
find_paddle() {
    seat xs_screenshot root "$shot" || return 1
    paddle_box=$(xs_pixels bbox "$shot" 0 0 "${WS_SCREEN[0]}" "${WS_SCREEN[1]}" --colour "$navy")
    [ "$paddle_box" != none ]
}

# How many pointer enters and moves the game has been told of (its protocol log).
pointer_events() { grep -c "wl_pointer$WS_ID\.\(enter\|motion\)" "$log" || true; }
pointer_events_past() { [ "$(pointer_events)" -gt "$1" ]; }

paddle_left_at() { find_paddle && [ "${paddle_box%% *}" -eq "$1" ]; }
paddle_at() { find_paddle && [ "$paddle_box" = "$1" ]; }

# Starts the game natively and waits until both windows are shown and the main one is active.
start_game() {
    ws_launch "$program" -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1
    log=$XS_LOG pid=$XS_PID
    xs_poll "$XS_TIMEOUT" xs_python "$here/toplevels.py" shown "$log" ziruded Aide || xs_fail "the windows were not shown"
    xs_poll "$XS_TIMEOUT" xs_python "$here/toplevels.py" active "$log" ziruded || xs_fail "the main window is not active"
    xs_poll "$XS_TIMEOUT" find_paddle || xs_fail "no paddle on the screen"
    xs_log "game $1: both windows shown, main window active, paddle at $paddle_box"
}

expect_end() { ws_expect_end "$pid" "$log" "$1" "$2"; }

# 1. A drag of the paddle by the pointer, then Ctrl+Q.
start_game drag
read -r x0 y0 x1 y1 <<<"$paddle_box"
start_box=$paddle_box
grab_x=$(((x0 + x1) / 2)) grab_y=$(((y0 + y1) / 2))
# weston's X11 backend follows the pointer from its entering the output's window on: bring it
# in from outside (the Xvfb screen is larger than the output).
seat xdotool mousemove "$((WS_SCREEN[0] + 32))" "$((WS_SCREEN[1] + 32))"
# 1a. The picture at speed 1, on the play area's own surface: it shows once, whole, where the
# game has it, and a click on it reaches the game (through that surface) and scores. At 1 px a
# tick it would drift away from a place read on a screenshot before the click comes: it stands
# still at start (speed 0), where a click sets the points to "0"; then the key for speed 1 and
# the click go together, and the game sees the click a few ticks after the picture starts.
play_x=$((x0 - paddle_face_x)) play_y=$((y0 - paddle_face_y))
picture_box() {
    seat xs_screenshot root "$shot" || return 1
    xs_pixels bbox "$shot" "$play_x" "$play_y" "$((play_x + 656))" "$((play_y + 472))" --not-colour 255,255,255
}
points_digest() { seat xs_screenshot root "$shot" && xs_pixels digest "$shot" "$((play_x + 712))" "$((play_y + 168))" 21 20; }
points_changed() { [ "$(points_digest)" != "$1" ]; }
# The angel's drawing at the picture's start place (256, 268), from its left edge and one row
# below its top, and nothing else on the play area.
picture_at_start() {
    first_box=$(picture_box) && [ "$first_box" != none ] || return 1
    local a b c d
    read -r a b c d <<<"$first_box"
    [ "$a $b" = "$((play_x + 256)) $((play_y + 269))" ] && [ $((c - a)) -lt 73 ] && [ $((d - b)) -lt 93 ]
}
# weston's X11 backend takes keys while the pointer is on its output: come in from outside, and
# off the play area, where weston draws it.
seat xdotool mousemove "$((WS_SCREEN[0] + 32))" "$((WS_SCREEN[1] + 32))"
seat xdotool mousemove "$((play_x + 700))" "$((play_y + 490))"  # on the bar under the play area
xs_poll "$XS_TIMEOUT" picture_at_start || xs_fail "the picture is not shown alone at its start place: $first_box"
points_before=$(points_digest)
read -r px0 py0 px1 py1 <<<"$first_box"
pointer_seen=$(pointer_events)
seat xdotool mousemove "$(((px0 + px1) / 2))" "$(((py0 + py1) / 2))"
# Click once the game has seen the pointer on the picture, as a player's hand does.
xs_poll "$XS_TIMEOUT" pointer_events_past "$pointer_seen" || xs_fail "the pointer's move to the picture did not reach the game"
seat xdotool click 1
xs_poll "$XS_TIMEOUT" points_changed "$points_before" || xs_fail "a click on the picture at speed 0 did not reach the game"
zero=$(points_digest)
sleep 0.5  # past the double-click interval: this press must not pair with the last one
seat xdotool key Right click 1
xs_poll "$XS_TIMEOUT" points_changed "$zero" || xs_fail "a click on the picture at $first_box with the key for speed 1 did not score"
seat xdotool mousemove "$((play_x + 700))" "$((play_y + 490))"
# Moved, and alone on the play area once weston has drawn the pointer away from it.
picture_moved() {
    box=$(picture_box) && [ "$box" != none ] && [ "$box" != "$first_box" ] || return 1
    read -r px0 py0 px1 py1 <<<"$box"
    [ $((px1 - px0)) -lt 73 ] && [ $((py1 - py0)) -lt 93 ]
}
xs_poll "$XS_TIMEOUT" picture_moved || xs_fail "the picture did not move at speed 1 from $first_box, or more than it shows: $box"
grep -q "wl_subcompositor$WS_ID\.get_subsurface" "$log" || xs_fail "the play area had no surface of its own"
xs_log "picture: scored when clicked at $first_box, then moved to $box on its own surface"
seat xdotool key Left
seat xdotool mousemove "$((WS_SCREEN[0] + 32))" "$((WS_SCREEN[1] + 32))"

drag_right_200() {
    seat xdotool mousemove "$grab_x" "$grab_y" mousedown 1
    local step
    for step in 50 100 150 200; do seat xdotool mousemove "$((grab_x + step))" "$((grab_y - step * 3 / 10))"; done
    xs_poll "$XS_TIMEOUT" paddle_left_at "$((x0 + 200))" || xs_fail "the paddle did not follow the pointer: $paddle_box"
}
# Escape during the drag puts the paddle back where the drag began.
drag_right_200
seat xdotool key Escape
xs_poll "$XS_TIMEOUT" paddle_at "$start_box" || xs_fail "Escape did not put the paddle back: $paddle_box"
seat xdotool mouseup 1
xs_log "drag: Escape put the paddle back at $paddle_box"
drag_right_200
seat xdotool mouseup 1
# The tick puts the paddle back on its row; it stays where it was dropped.
xs_poll "$XS_TIMEOUT" paddle_at "$((x0 + 200)) $y0 $((x1 + 200)) $y1" || xs_fail "the paddle was not dropped 200 px right: $paddle_box"
xs_log "drag: paddle from $start_box to $paddle_box"
seat xdotool key ctrl+q
expect_end "Ctrl+Q" 1

# 2. The close button of the main window's title bar.
start_game close
read -r x0 y0 _ <<<"$paddle_box"
pointer_seen=$(pointer_events)
seat xdotool mousemove "$((x0 - paddle_face_x + close_dx))" "$((y0 - paddle_face_y + close_dy))"
# Click once the game has seen the pointer on the button, as a player's hand does.
xs_poll "$XS_TIMEOUT" pointer_events_past "$pointer_seen" || xs_fail "the pointer's move did not reach the game"
seat xdotool click 1
expect_end "the close button" 0
xs_log "PASS"
