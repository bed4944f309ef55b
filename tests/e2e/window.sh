#!/usr/bin/env bash
# The main window as the window manager sees it: its size below the menu bar, fixed (hints and
# a real resize attempt), no minimize or maximize button, class and title.
#   window.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

read -r _ _ w h <<<"$(xs_geometry "$MAIN")"
xs_log "main window ${w}x$h, menu bar $MENU_H px"
[ "$w" -eq "$CLIENT_W" ] || xs_fail "client width $w, expected $CLIENT_W"
[ "$MENU_H" -ge 10 ] && [ "$MENU_H" -le 40 ] || xs_fail "client height $h leaves $MENU_H px for the menu bar"

# The white play area starts right below the menu bar, and the side panel at x = 656.
file=$(shot)
[ "$(xs_pixels pixel "$file" 10 "$((MENU_H - 1))")" != "255 255 255" ] || xs_fail "the row above the client area is white"
[ "$(xs_pixels pixel "$file" 10 "$MENU_H")" = "255 255 255" ] || xs_fail "the client area's first row is not white"
[ "$(xs_pixels pixel "$file" 655 "$((MENU_H + 40))")" = "255 255 255" ] || xs_fail "x = 655 is not in the play area"
[ "$(xs_pixels pixel "$file" 660 "$((MENU_H + 40))")" = "0 255 255" ] || xs_fail "x = 660 is not in the aqua side panel"

hints=$(xprop -id "$MAIN" WM_NORMAL_HINTS)
grep -q "program specified minimum size: $w by $h" <<<"$hints" || xs_fail "minimum size is not ${w}x$h: $hints"
grep -q "program specified maximum size: $w by $h" <<<"$hints" || xs_fail "maximum size is not ${w}x$h: $hints"

# Requests to resize or maximize change nothing. The window manager handles a window's requests
# in order: once it has answered a later one (keep the window above others, then not), it has
# dealt with the request before.
unchanged() {  # REQUEST...: sends it and checks that the window kept its size
    "$@"
    wmctrl -i -r "$MAIN" -b add,above
    xs_poll 10 xs_has_state "$MAIN" _NET_WM_STATE_ABOVE || xs_fail "the window manager does not keep the window above"
    wmctrl -i -r "$MAIN" -b remove,above
    xs_poll 10 not_above || xs_fail "the window manager keeps the window above after it was asked not to"
    local now
    now=$(xs_geometry "$MAIN" | cut -d' ' -f3-4)
    [ "$now" = "$w $h" ] || xs_fail "$* resized the window to $now"
}
not_above() { ! xs_has_state "$MAIN" _NET_WM_STATE_ABOVE; }
unchanged xdotool windowsize "$MAIN" 800 400
unchanged xdotool windowsize "$MAIN" 1200 700
unchanged wmctrl -i -r "$MAIN" -b add,maximized_vert,maximized_horz

# _MOTIF_WM_HINTS: flags, functions, decorations, ... (bit 1 of flags: functions given,
# bit 2: decorations given). Functions: 8 minimize, 16 maximize; decorations: 32 minimize
# button, 64 maximize button; bit 1 of either means "all but those listed".
motif=$(xprop -id "$MAIN" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
IFS=, read -r flags functions decorations _ <<<"$motif"
xs_log "_MOTIF_WM_HINTS $motif"
[ -n "$decorations" ] || xs_fail "no _MOTIF_WM_HINTS"
((flags & 2)) || xs_fail "_MOTIF_WM_HINTS gives no decorations: all buttons shown"
((decorations & 1)) && xs_fail "decorations $decorations: 'all' bit set"
((decorations & (32 | 64))) && xs_fail "decorations $decorations: minimize or maximize button"
# Without the functions given, a window manager takes every function as allowed, maximise too.
((flags & 1)) || xs_fail "_MOTIF_WM_HINTS gives no functions: maximize allowed"
((functions & 1)) && xs_fail "functions $functions: 'all' bit set"
((functions & 16)) && xs_fail "functions $functions: maximize allowed"
((functions & 8)) || xs_fail "functions $functions: minimize not allowed, a taskbar cannot minimise it"

[ "$(xprop -id "$MAIN" WM_CLASS)" = 'WM_CLASS(STRING) = "ziruded", "ziruded"' ] ||
    xs_fail "WM_CLASS: $(xprop -id "$MAIN" WM_CLASS)"
[ "$(xprop -id "$MAIN" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "ziruded"' ] ||
    xs_fail "title: $(xprop -id "$MAIN" _NET_WM_NAME)"
[ "$(xprop -id "$MAIN" WM_NAME)" = 'WM_NAME(STRING) = "ziruded"' ] || xs_fail "WM_NAME: $(xprop -id "$MAIN" WM_NAME)"

game_quit
xs_log PASS
