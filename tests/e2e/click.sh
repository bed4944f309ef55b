#!/usr/bin/env bash
# Clicks on the picture: at speed 0 the points readout goes from "00" to "0"; at speed 1, the
# picture moving, it shows a point won; a click at speed 0 brings back the "0" seen before.
#   click.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

start=$(shot)
start_points=$(readout points "$start")
start_speed=$(readout speed "$start")

# Speed 0, the picture still at its start place: a click on its middle.
pointer_to $((PICTURE_LEFT0 + PICTURE_W / 2)) $((PICTURE_TOP0 + PICTURE_H / 2))
xdotool click 1
xs_poll 10 readout_is_not points "$start_points" || xs_fail "a click on the picture at speed 0 leaves '00'"
zero=$(readout points)

# A click on the white play area, the picture moving, wins nothing. Home sent after it shows on
# the speed readout once the game has handled both, the click first.
xdotool key Right
xs_poll 10 readout_is_not speed "$start_speed" || xs_fail "Right does not set a speed"
speed1=$(readout speed)
readout_is points "$zero" || xs_fail "setting a speed changed the points readout"
sleep 0.5  # past the double-click interval
pointer_to 500 100
xdotool click 1 key Home
xs_poll 10 readout_is_not speed "$speed1" || xs_fail "Home does not change the speed"
speed0=$(readout speed)
readout_is points "$zero" || xs_fail "a click on the play area at speed 1 changed the points readout"

# Speed 1: the picture moves up and to the left about 1 px per tick. A click aimed from a
# screenshot misses it on a loaded machine, so stop it first, then send the key for speed 1
# and the click in one go: the game sees the click a tick or two after the picture starts.
speed_past() { local now; now=$(readout speed) && [ "$now" != "$1" ] && [ "$now" != "$2" ]; }
won=
for attempt in 1 2 3; do
    if ! readout_is speed "$speed0"; then
        xdotool key Home
        xs_poll 10 readout_is speed "$speed0" || xs_fail "Home does not stop the picture"
    fi
    sleep 0.5  # past the double-click interval: this press must not pair with the last one
    read -r left top <<<"$(picture_now)"
    [ "$left" != none ] || xs_fail "no picture in the play area"
    pointer_to $((left + PICTURE_W / 2)) $((top + PICTURE_H / 2))
    # Right once more after the click: speed 2 on the readout shows that the click was handled.
    xdotool key Right click 1 key Right
    xs_poll 10 speed_past "$speed0" "$speed1" || xs_fail "Right, a click and Right do not set speed 2"
    won=$(readout points)
    [ "$won" = "$zero" ] || break
    won=
    xs_log "click $attempt at speed 1 near $left,$top missed the picture"
done
[ -n "$won" ] || xs_fail "no click on the picture at speed 1 changed the points readout"
[ "$won" != "$start_points" ] || xs_fail "a point won shows '00'"

# Back to speed 0 (the picture stops): a click on it sets the points to 0 again.
xdotool key Home
xs_poll 10 readout_is speed "$speed0" || xs_fail "Home does not stop the picture"
sleep 0.5
read -r left top <<<"$(picture_now)"
pointer_to $((left + PICTURE_W / 2)) $((top + PICTURE_H / 2))
xdotool click 1
xs_poll 10 readout_is points "$zero" || xs_fail "a click at speed 0 after a point won does not show '0' again"

game_quit
xs_log PASS
