# Sourced after xsession.sh: puts the running game at speed 10 and sees it on the speed bar.
# The bar's pixel row in the main window (arrows 14 px wide); its handle starts 15 px in at
# speed 0 and 106 px in at 10.
readonly SPEED_BAR_X=656 SPEED_BAR_Y=90 SPEED_BAR_W=145

speed_bar_handle_x() {  # MAIN: the handle's first column, empty when the bar is not drawn
    import -silent -window "$1" -crop "${SPEED_BAR_W}x1+$SPEED_BAR_X+$SPEED_BAR_Y" txt:- 2>/dev/null |
        awk -F'[,:]' 'x == "" && $1 >= 15 && /#F8F8F8F8F8F8/ {x = $1} END {print x}'
}
speed_bar_seen() { [ -n "$(speed_bar_handle_x "$1")" ]; }
speed_bar_at_end() { [ "$(speed_bar_handle_x "$1")" -ge 100 ] 2>/dev/null; }

# Clicks the bar's left arrow (the focus, speed 0 again), then End; fails unless it shows 10.
speed_bar_to_end() {  # MAIN
    local main=$1 mx my
    read -r mx my _ _ <<<"$(xs_geometry "$main")"
    xs_poll "$XS_TIMEOUT" speed_bar_seen "$main" || xs_fail "the main window does not show its speed bar"
    xdotool windowactivate --sync "$main"
    xdotool mousemove $((mx + SPEED_BAR_X + 6)) $((my + SPEED_BAR_Y)) click 1 sleep 0.2 key End
    xs_poll 5 speed_bar_at_end "$main" || xs_fail "the speed bar does not show 10 after End"
}
