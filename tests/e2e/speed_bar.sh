# Sourced after xsession.sh: the speed the running game's bar shows, and the game put at speed
# 10. The bar's middle pixel row in the main window (menu bar included), arrows 14 px wide; the
# handle travels from 13 px in to 13 px short of the right end, over the arrows' edges.
readonly SPEED_BAR_X=656 SPEED_BAR_Y=90 SPEED_BAR_W=145 SPEED_BAR_INSET=13

speed_bar_speed() {  # MAIN: 0..10, or "none" when the bar is not drawn
    local file=$XS_DIR/speed-bar.ppm
    xs_screenshot "$1" "$file" 2>/dev/null || { echo none; return; }
    xs_pixels handle "$file" $((SPEED_BAR_X + SPEED_BAR_INSET)) $((SPEED_BAR_X + SPEED_BAR_W - SPEED_BAR_INSET)) \
        "$SPEED_BAR_Y" --steps 10
}
speed_bar_shows() { [ "$(speed_bar_speed "$1")" = "$2" ]; }  # MAIN SPEED
speed_bar_seen() { ! speed_bar_shows "$1" none; }

# Clicks an arrow of the bar (the focus) and waits for its step, then presses End; fails unless
# the bar shows 10.
speed_bar_to_end() {  # MAIN
    local main=$1 mx my before arrow=$((SPEED_BAR_W - 7)) after
    read -r mx my _ _ <<<"$(xs_geometry "$main")"
    xs_poll "$XS_TIMEOUT" speed_bar_seen "$main" || xs_fail "the main window does not show its speed bar"
    before=$(speed_bar_speed "$main")
    after=$((before + 1))
    [ "$before" -lt 10 ] || { arrow=6; after=9; }  # at 10 the right arrow makes no step to see
    xdotool windowactivate "$main"
    xs_poll "$XS_TIMEOUT" xs_is_active "$main" || xs_fail "the main window cannot be activated"
    xdotool mousemove $((mx + SPEED_BAR_X + arrow)) $((my + SPEED_BAR_Y)) click 1
    xs_poll 5 speed_bar_shows "$main" "$after" ||
        xs_fail "the speed bar shows $(speed_bar_speed "$main") after a click on an arrow at $before"
    xdotool key End
    xs_poll 5 speed_bar_shows "$main" 10 || xs_fail "the speed bar shows $(speed_bar_speed "$main") after End, not 10"
}
