#!/usr/bin/env bash
# The game as an X client of the XWayland of COMPOSITOR (mutter or kwin, compositor.sh) at
# CS_SCALE, with the environment the desktop hands its programs (XDG_SESSION_TYPE=wayland,
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY of its XWayland), played through the compositor's own
# seat as a player does: both windows managed, the main one above the help window and active;
# the speed keys; a click on the angel that scores; a drag of the paddle; the help window's
# "Quitter", then "Aide" in the menu; Ctrl+Q (status 1), and in a second run the compositor's
# close key, Alt+F4 (status 0). What the player sees is read from the X windows' pixels; the
# game prints nothing.
# Usage: x_client.sh PATH/TO/ziruded COMPOSITOR
set -euo pipefail
here=$(dirname "$0")
source "$here/../e2e/game.sh"
source "$here/compositor.sh"
program=${1:?usage: $0 PATH/TO/ziruded COMPOSITOR}
compositor=${2:?usage: $0 PATH/TO/ziruded COMPOSITOR}
[ -x "$program" ] || xs_fail "no program at '$program'"
XS_PROGRAM=$(realpath "$program")
cs_begin "$compositor" --xwayland
export DISPLAY=$CS_X_DISPLAY XDG_SESSION_TYPE=wayland
if [ -n "$CS_X_AUTHORITY" ]; then export XAUTHORITY=$CS_X_AUTHORITY; else unset XAUTHORITY; fi

# X pixels to one pixel of the compositor's space: the XWayland screen's width over the space's
# (2 at scale 2 under mutter and KWin 6, whose XWayland screens are in device pixels; 1 under
# KWin 5, which scales X windows itself). The game is told no scale of its own there (no Xft.dpi):
# its places are X pixels.
x_width=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x.*/\1/p')
[ $((x_width % CS_SPACE[0])) -eq 0 ] || xs_fail "an X screen $x_width pixels wide for a space of ${CS_SPACE[0]}"
per=$((x_width / CS_SPACE[0]))
xs_log "X screen $x_width pixels wide: $per X pixels a pixel of $compositor's space"

# The pointer to point X Y of the X screen, where XWayland tells the X clients it is.
pointer_is_at() { [ "$(xdotool getmouselocation | sed 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/')" = "$1 $2" ]; }
x_move() {
    cs_move "$(($1 / per))" "$(($2 / per))"
    xs_poll "$XS_TIMEOUT" pointer_is_at "$(($1 / per * per))" "$(($2 / per * per))" ||
        xs_fail "the pointer did not come to $1 $2 of the X screen: $(xdotool getmouselocation)"
}
# Client point X Y of the main window.
to_client() { x_move "$((CX + $1))" "$((CY + $2))"; }

# Launches the game and waits until both windows are managed and drawn, the main one active and
# above the help window. Sets MAIN, HELP, CX, CY and MENU_H as game.sh's game_start does.
start_game() {
    xs_launch "$XS_PROGRAM"
    MAIN=$(xs_wait_managed_window "$XS_PID" '^ziruded$') || xs_fail "the main window is not managed"
    HELP=$(xs_wait_managed_window "$XS_PID" '^Aide$') || xs_fail "the help window is not managed"
    xs_poll "$XS_TIMEOUT" xs_is_viewable "$HELP" || xs_fail "the help window is not viewable"
    xs_poll "$XS_TIMEOUT" xs_is_active "$MAIN" || xs_fail "the main window is not active at start: $(xs_active_window)"
    xs_is_above "$MAIN" "$HELP" || xs_fail "the main window is not above the help window: $(xs_stacking | tr '\n' ' ')"
    local w h x0 y0 x1 y1
    read -r CX CY w h <<<"$(xs_geometry "$MAIN")"
    MENU_H=$((h - CLIENT_H))
    CY=$((CY + MENU_H))
    xs_poll "$XS_TIMEOUT" game_drawn || xs_fail "the main window is not drawn: $(game_drawn_report)"
    read -r x0 y0 x1 y1 <<<"$(xs_pixels bbox "$(shot)" 0 "$MENU_H" "$PLAY_W" $((MENU_H + PLAY_H)) --not-colour "$WHITE")"
    ANGEL_W=$((x1 - x0 + 1)) ANGEL_H=$((y1 - y0 + 1))
    xs_log "game $1: both windows managed, main $MAIN active and above, its client area at $CX $CY"
}

# Ends with STATUS once WHAT was done, having printed nothing.
expect_end() {
    xs_wait_exit "$XS_PID" || xs_fail "$1 did not end the game"
    [ "$XS_STATUS" -eq "$2" ] || xs_fail "$1: exit status $XS_STATUS, not $2"
    [ ! -s "$XS_LOG" ] || { cat "$XS_LOG" >&2; xs_fail "the game printed something"; }
    xs_log "$1 ended the game with status $2"
}

picture_is_not_at() { local at; at=$(picture_now); [ "$at" != torn ] && [ "$at" != "$1" ]; }
paddle_is_at() { [ "$(paddle_at "$(shot)")" = "$1" ]; }

start_game play
# The speed keys reach the scroll bar, which has the focus: the readout changes ("***" at start)
# and the picture moves; the key back shows another readout, 0's.
stars=$(readout speed)
start_at=$(picture_now)
cs_key Right
xs_poll "$XS_TIMEOUT" readout_is_not speed "$stars" || xs_fail "the speed key did not change the speed"
speed1=$(readout speed)
xs_poll "$XS_TIMEOUT" picture_is_not_at "$start_at" || xs_fail "the picture did not move at speed 1"
cs_key Left
xs_poll "$XS_TIMEOUT" readout_is_not speed "$speed1" || xs_fail "the key back did not change the speed again"
speed0=$(readout speed)
[ "$speed0" != "$stars" ] || xs_fail "the key back brought back the readout of the start"
xs_log "speed keys: the picture moved from $start_at, then speed 0"

# A click on the angel at speed 0 sets the points to 0. Pressed again near its top-left corner,
# farther from the first click than a double click's distance, then the key for speed 1 and
# the release: a click on the moving angel, which scores (the release is still on it: it moves
# up and left, a pixel a tick, away from that corner).
at=$(picture_now)
[ "$at" != torn ] && [ "$at" != none ] || xs_fail "no picture to click: $at"
read -r px py <<<"$at"
to_client "$((px + PICTURE_W / 2))" "$((py + PICTURE_H / 2))"
points0=$(readout points)
cs_click
xs_poll "$XS_TIMEOUT" readout_is_not points "$points0" || xs_fail "a click on the angel at $at at speed 0 did not reach the game"
zero=$(readout points)
to_client "$((px + 6))" "$((py + 6))"
cs_press
cs_key Right
cs_release
xs_poll "$XS_TIMEOUT" readout_is_not points "$zero" || xs_fail "a click on the angel moving at speed 1 did not score"
cs_key Left
xs_poll "$XS_TIMEOUT" readout_is speed "$speed0" || xs_fail "the speed did not come back to 0"
xs_log "click: the angel at $at set the points to 0, then scored"

# The paddle follows a drag and stays where it is dropped.
paddle0=$(paddle_at "$(shot)")
[ "$paddle0" != none ] || xs_fail "no paddle"
read -r bx by <<<"$paddle0"
to_client "$((bx + PADDLE_W / 2))" "$((by + PADDLE_H / 2))"
cs_press
for step in 50 100 150 200; do to_client "$((bx + PADDLE_W / 2 + step))" "$((by + PADDLE_H / 2 - step / 4))"; done
cs_release
xs_poll "$XS_TIMEOUT" paddle_is_at "$((bx + 200)) $by" || xs_fail "the paddle was not dropped 200 px right of $paddle0: $(paddle_at "$(shot)")"
xs_log "drag: the paddle from $paddle0 to $(paddle_at "$(shot)")"

# "Aide" brings the help window to the front, active; its "Quitter" hides it and gives the main
# window back.
help_in_front() { xs_is_active "$HELP" && xs_is_top "$HELP" && xs_is_viewable "$HELP"; }
centres=$(xs_pixels words "$(shot)" 2 $((MENU_H - 2)))
aide_x=$(cut -d' ' -f2 <<<"$centres")
[ -n "$aide_x" ] || xs_fail "no menu item Aide among captions at x = $centres"
to_client "$aide_x" "$((-MENU_H / 2))"
cs_click
xs_poll "$XS_TIMEOUT" help_in_front ||
    xs_fail "Aide did not bring the help window to the front: active $(xs_active_window), top $(xs_stacking | tail -n 1)"
read -r hx hy _ _ <<<"$(xs_geometry "$HELP")"
x_move "$((hx + HELP_BUTTON[0] + HELP_BUTTON[2] / 2))" "$((hy + HELP_BUTTON[1] + HELP_BUTTON[3] / 2))"
cs_click
xs_poll "$XS_TIMEOUT" main_back || xs_fail "the help window's Quitter did not hide it and give the main window back"
xs_log "help: Aide brought it to the front, its Quitter hid it"

cs_key ctrl+q
expect_end "Ctrl+Q" 1

start_game close
cs_key alt+F4
expect_end "$compositor's Alt+F4" 0
xs_log "PASS"
