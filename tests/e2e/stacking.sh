#!/usr/bin/env bash
# At start both windows are shown: the help window first, then the main window above it and
# active. The help window is borderless, centred, not transient for the main window, and out
# of the taskbar and the pager, where the main window is the game's one entry; the main
# window's frame is centred.
#   stacking.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"
game_start

xs_is_viewable "$MAIN" || xs_fail "main window not viewable"
xs_is_viewable "$HELP" || xs_fail "help window not viewable"
xs_log "stacking, bottom to top: $(xs_stacking | tr '\n' ' ')(main $MAIN, help $HELP)"
xs_is_above "$MAIN" "$HELP" || xs_fail "the main window is not above the help window"
xs_is_active "$MAIN" || xs_fail "active window $(xs_active_window), not the main window"

read -r hx hy hw hh <<<"$(xs_geometry "$HELP")"
[ "$hw $hh" = "$HELP_W $HELP_H" ] || xs_fail "help window ${hw}x$hh, expected ${HELP_W}x$HELP_H"
# No frame: the window manager's parent window, when it makes one, is the window's own size.
parent=$(xwininfo -tree -id "$HELP" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
xwininfo -tree -id "$HELP" | grep -q 'Parent window id: .*(the root window)' ||
    [ "$(xs_geometry "$parent")" = "$hx $hy $hw $hh" ] ||
    xs_fail "help window $hx,$hy ${hw}x$hh framed by $parent at $(xs_geometry "$parent")"
extents=$(xprop -id "$HELP" _NET_FRAME_EXTENTS)
case $XS_WM in
mutter | kwin) no_extents="_NET_FRAME_EXTENTS:  not found." ;;  # published only on windows they decorate
*) no_extents= ;;
esac
[ "$extents" = "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0" ] || [ "$extents" = "$no_extents" ] ||
    xs_fail "help window has a frame: $extents"
motif=$(xprop -id "$HELP" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
IFS=, read -r flags _ decorations _ <<<"$motif"
((flags & 2)) && [ "$decorations" = 0x0 ] || xs_fail "help window decorations: _MOTIF_WM_HINTS $motif"
xprop -id "$HELP" WM_TRANSIENT_FOR | grep -q 'not found' ||
    xs_fail "help window is transient: $(xprop -id "$HELP" WM_TRANSIENT_FOR)"
one_taskbar_entry || xs_fail "not one taskbar entry: $(taskbar_report)"

# Centred on the 1280x1024 screen (half a pixel either way when the difference is odd).
screen_w=1280 screen_h=1024
[ $((2 * hx + hw - screen_w)) -ge -1 ] && [ $((2 * hx + hw - screen_w)) -le 1 ] &&
    [ $((2 * hy + hh - screen_h)) -ge -1 ] && [ $((2 * hy + hh - screen_h)) -le 1 ] ||
    xs_fail "help window at $hx,$hy is not centred"

# The main window's frame, title bar included, is centred too.
xs_poll 5 main_frame_centred ||
    xs_fail "main window frame not centred: $(xs_geometry "$MAIN"), $(xprop -id "$MAIN" _NET_FRAME_EXTENTS)"

# The main window covers it completely.
read -r mx my mw mh <<<"$(xs_geometry "$MAIN")"
[ "$mx" -le "$hx" ] && [ "$my" -le "$hy" ] && [ $((mx + mw)) -ge $((hx + hw)) ] && [ $((my + mh)) -ge $((hy + hh)) ] ||
    xs_fail "main window $mx,$my ${mw}x$mh does not cover the help window $hx,$hy"

game_quit
xs_log PASS
