#!/usr/bin/env bash
# The speed scroll bar has the keyboard focus at start; its keys, seen on the speed readout;
# the picture moving up and to the left diagonally once a speed is chosen, and still at 0.
#   play.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

start=$(shot)
[ "$(picture_at "$start")" = "$PICTURE_LEFT0 $PICTURE_TOP0" ] ||
    xs_fail "picture at $(picture_at "$start") at start, expected $PICTURE_LEFT0 $PICTURE_TOP0"
stars=$(readout speed "$start")

# Presses KEY and waits until the speed readout shows something else than BEFORE; prints it.
speed_after() {
    local key=$1 before=$2 now
    xdotool key "$key"
    xs_poll 10 readout_is_not speed "$before" || { xs_log "$key left the speed readout as it was"; return 1; }
    readout speed
}
# Presses KEY and waits until the speed readout shows EXPECTED (a digest seen before).
expect_speed() {
    xdotool key "$1"
    xs_poll 10 readout_is speed "$2" || xs_fail "after $1 the speed readout is not the one of $3"
}

# Speed 1 from the start sends the picture up and to the left, one pixel per tick on both
# axes; it meets no edge for some 250 ticks.
at1=$(speed_after Right "$stars") || xs_fail "Right: the scroll bar does not have the focus"
at="$PICTURE_LEFT0 $PICTURE_TOP0"
moved() { [ "$(picture_now)" != "$at" ]; }
xs_poll 10 moved || xs_fail "the picture does not move at speed 1"
read -r x1 y1 <<<"$(picture_now)"
xs_log "speed 1: picture from $at to $x1,$y1"
[ "$x1" -lt "$PICTURE_LEFT0" ] && [ $((PICTURE_LEFT0 - x1)) -eq $((PICTURE_TOP0 - y1)) ] ||
    xs_fail "speed 1: from $at to $x1,$y1 is not up and left along the diagonal"

# Speed 0 stops it. Watched for a while, then clicked where it stopped: the click sets the
# points to "0", and the game runs the ticks due before it handles an input, so once the points
# show it the picture is where those ticks left it.
at0=$(speed_after Home "$at1") || xs_fail "Home at 1"
at=$(picture_now)
points=$(readout points)
sleep 0.5  # how long the picture is watched: many ticks
read -r x0 y0 <<<"$at"
pointer_to $((x0 + PICTURE_W / 2)) $((y0 + PICTURE_H / 2))
xdotool click 1
xs_poll 10 readout_is_not points "$points" || xs_fail "a click on the picture stopped at $at did not set the points"
[ "$(picture_now)" = "$at" ] || xs_fail "the picture moves at speed 0 (was at $at)"

# Top speed: it keeps moving, bouncing off the edges.
at10=$(speed_after End "$at0") || xs_fail "End at 0"
for round in 1 2 3 4 5; do
    at=$(picture_now)
    xs_poll 10 moved || xs_fail "the picture stands still at speed 10 (at $at)"
done

# Each key from the end of the range where a wrong direction would change nothing, checked
# against the readouts already seen for 0, 1 and 10.
for distinct in "$stars" "$at0" "$at1"; do
    [ "$at10" != "$distinct" ] || xs_fail "speed 10 shows a readout seen for another speed"
done
[ "$at0" != "$at1" ] && [ "$at0" != "$stars" ] && [ "$at1" != "$stars" ] ||
    xs_fail "the readouts of ***, 0 and 1 are not all different"
for key in Right Down Next; do  # Next: Page Down
    expect_speed Home "$at0" 0
    expect_speed "$key" "$at1" 1
done
expect_speed End "$at10" 10
at9=$(speed_after Left "$at10") || xs_fail "Left at 10"
for distinct in "$stars" "$at0" "$at1" "$at10"; do
    [ "$at9" != "$distinct" ] || xs_fail "Left at 10 shows a readout seen for another speed"
done
for key in Left Up Prior; do  # Prior: Page Up
    expect_speed End "$at10" 10
    expect_speed "$key" "$at9" 9
done

game_quit
xs_log PASS
