# Sourced by the end-to-end tests after xsession.sh: the game's windows and the places on
# them that the tests look at. Positions are in client coordinates (the area below the menu
# bar) unless a name says "root".

E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=xsession.sh
source "$E2E_HERE/xsession.sh"

readonly CLIENT_W=1019 CLIENT_H=506
readonly HELP_W=621 HELP_H=282
readonly PLAY_W=656 PLAY_H=472            # the white play area, left of the side panel
readonly PICTURE_W=73 PICTURE_H=93 PICTURE_LEFT0=256 PICTURE_TOP0=268
readonly PADDLE_W=89 PADDLE_H=33 PADDLE_LEFT0=184 PADDLE_TOP=472
readonly NAVY=0,0,128 WHITE=255,255,255
readonly SPEED_READOUT=(712 104 60 20)   # x y w h of the speed label's place in the side panel
readonly POINTS_READOUT=(712 168 60 20)
readonly HELP_BUTTON=(232 240 113 33)

# Launches the game and waits until both windows are managed and the main one is active.
# Sets MAIN, HELP, the main window's client origin on the root window (CX, CY) and the
# menu bar's height (MENU_H).
game_start() {
    xs_launch "$XS_PROGRAM"
    MAIN=$(xs_wait_managed_window "$XS_PID" '^ziruded$') || xs_fail "the main window does not show"
    HELP=$(xs_wait_managed_window "$XS_PID" '^Aide$') || xs_fail "the help window does not show"
    xs_poll "$XS_TIMEOUT" xs_is_active "$MAIN" || xs_fail "the main window is not active at start"
    # The game centres its frame once the window manager has told the frame's size: look at
    # the window's place only then.
    xs_poll "$XS_TIMEOUT" main_frame_centred ||
        xs_fail "main window frame not centred: $(xs_geometry "$MAIN"), $(xprop -id "$MAIN" _NET_FRAME_EXTENTS)"
    local w h
    read -r CX CY w h <<<"$(xs_geometry "$MAIN")"
    MENU_H=$((h - CLIENT_H))
    CY=$((CY + MENU_H))
    # Mapped and active is not yet painted: wait for the picture and the paddle.
    xs_poll "$XS_TIMEOUT" game_drawn || xs_fail "the main window is not drawn: $(game_drawn_report)"
    # The size of the angel's drawing, to tell a whole picture from a torn one (picture_at).
    local x0 y0 x1 y1
    read -r x0 y0 x1 y1 <<<"$(xs_pixels bbox "$(shot)" 0 "$MENU_H" "$PLAY_W" $((MENU_H + PLAY_H)) --not-colour "$WHITE")"
    ANGEL_W=$((x1 - x0 + 1)) ANGEL_H=$((y1 - y0 + 1))
}

# The main window's frame, title bar included, is centred on the 1280x1024 screen (half a
# pixel either way when the difference is odd).
main_frame_centred() {
    local x y w h l r t b
    read -r x y w h <<<"$(xs_geometry "$MAIN")"
    IFS=', ' read -r l r t b <<<"$(xprop -id "$MAIN" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')"
    local dx=$((2 * (x - ${l:-0}) + w + ${l:-0} + ${r:-0} - 1280)) dy=$((2 * (y - ${t:-0}) + h + ${t:-0} + ${b:-0} - 1024))
    [ "$dx" -ge -1 ] && [ "$dx" -le 1 ] && [ "$dy" -ge -1 ] && [ "$dy" -le 1 ]
}

game_drawn_report() {
    local file
    file=$(shot)
    echo "picture at $(picture_at "$file"), paddle at $(paddle_at "$file")"
}
game_drawn() {
    [ "$(game_drawn_report)" = "picture at $PICTURE_LEFT0 $PICTURE_TOP0, paddle at $PADDLE_LEFT0 $PADDLE_TOP" ]
}

# Ends the game with Ctrl+Q and checks its status (1), so that a test leaves nothing behind.
game_quit() {
    xdotool key ctrl+q
    xs_wait_exit "$XS_PID" || xs_fail "the game does not end on Ctrl+Q"
    [ "$XS_STATUS" = 1 ] || xs_fail "Ctrl+Q: exit status $XS_STATUS, expected 1"
}

# Takes a screenshot of the main window; prints its file name.
shot() {
    local file
    file=$(mktemp "$XS_DIR/shot-XXXXXX.ppm")
    xs_screenshot "$MAIN" "$file" || xs_fail "no screenshot of the main window"
    echo "$file"
}

# Digest of a client rectangle (x y w h) in screenshot FILE.
region_digest() { xs_pixels digest "$1" "$2" $(($3 + MENU_H)) "$4" "$5"; }

readout() {  # speed|points [FILE]: digest of that readout now
    local file=${2:-$(shot)}
    case $1 in
    speed) region_digest "$file" "${SPEED_READOUT[@]}" ;;
    points) region_digest "$file" "${POINTS_READOUT[@]}" ;;
    esac
}

readout_is() { [ "$(readout "$1")" = "$2" ]; }
readout_is_not() { [ "$(readout "$1")" != "$2" ]; }

# "left top" of the picture in FILE, from the bounding box of what is not white in the play
# area (the angel's drawing touches the left edge and sits one row below the top of its
# rectangle); "none" when it is not in the play area; "torn" when the box is not the
# drawing's size away from the play area's edges: a screenshot taken while the game was
# halfway through putting a move on screen.
picture_at() {
    local box x0 y0 x1 y1
    box=$(xs_pixels bbox "$1" 0 "$MENU_H" "$PLAY_W" $((MENU_H + PLAY_H)) --not-colour "$WHITE")
    [ "$box" = none ] && { echo none; return; }
    read -r x0 y0 x1 y1 <<<"$box"
    if [ -n "${ANGEL_W:-}" ]; then
        [ $((x1 - x0 + 1)) -eq "$ANGEL_W" ] || [ "$x0" -eq 0 ] || [ "$x1" -eq $((PLAY_W - 1)) ] || { echo torn; return; }
        [ $((y1 - y0 + 1)) -eq "$ANGEL_H" ] || [ "$y0" -eq "$MENU_H" ] || [ "$y1" -eq $((MENU_H + PLAY_H - 1)) ] ||
            { echo torn; return; }
    fi
    echo "$x0 $((y0 - MENU_H - 1))"
}

# "left top" of the picture on screen now, from the first of a few screenshots not torn.
picture_now() {
    local at try
    for try in 1 2 3 4 5 6 7 8 9 10; do
        at=$(picture_at "$(shot)")
        [ "$at" = torn ] || { echo "$at"; return 0; }
    done
    xs_log "10 screenshots in a row with the picture torn"
    echo torn
}

# "left top" of the paddle in FILE, from its navy face (1 px inside its bevel); the left
# edge is taken from the right side of the face when the paddle sticks out on the left.
paddle_at() {
    local box
    box=$(xs_pixels bbox "$1" 0 "$MENU_H" "$CLIENT_W" $((MENU_H + CLIENT_H)) --colour "$NAVY")
    [ "$box" = none ] && { echo none; return; }
    read -r x0 y0 x1 _ <<<"$box"
    local left=$((x0 - 1))
    [ "$x0" -eq 0 ] && left=$((x1 + 2 - PADDLE_W))
    echo "$left $((y0 - MENU_H - 1))"
}

# Iconic for the window manager, and off the screen: unmapped, or under mutter, which keeps a
# minimised window mapped and leaves it out of the picture it composes, not on the root's
# pixels where it stands (its notes, which do not change, stand for it).
game_iconic() {
    xs_is_iconic "$MAIN" || return 1
    xprop -id "$MAIN" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || return 1
    case $XS_WM in
    mutter) ! game_on_root ;;
    *) ! xs_is_viewable "$MAIN" ;;
    esac
}
game_on_root() {
    local x y w h root
    read -r x y w h <<<"$(xs_geometry "$MAIN")"
    root=$(mktemp "$XS_DIR/root-XXXXXX.ppm")
    import -silent -window root -crop "${w}x$h+$x+$y" +repage -depth 8 "ppm:$root" || return 1
    [ "$(region_digest "$root" 808 8 201 449)" = "$(region_digest "$(shot)" 808 8 201 449)" ]
}

# The game's managed windows that a taskbar lists: those without _NET_WM_STATE_SKIP_TASKBAR.
taskbar_entries() {
    local id
    for id in $(xs_managed_windows_of "$XS_PID" '.'); do
        xs_has_state "$id" _NET_WM_STATE_SKIP_TASKBAR || echo "$id"
    done
}

# One taskbar entry, the main window's, which a pager lists too; a shown help window skips both.
one_taskbar_entry() {
    [ "$(taskbar_entries)" = "$MAIN" ] && ! xs_has_state "$MAIN" _NET_WM_STATE_SKIP_PAGER || return 1
    ! xs_is_viewable "$HELP" || xs_has_state "$HELP" _NET_WM_STATE_SKIP_PAGER
}
taskbar_report() {
    echo "taskbar entries $(taskbar_entries | tr '\n' ' ')(main $MAIN); help: $(xprop -id "$HELP" _NET_WM_STATE)"
}

# Where the help window is against the main window in the stacking order, above or below; fails
# when either is missing from it.
help_order() { xs_order "$HELP" "$MAIN"; }
help_order_is() { [ "$(help_order)" = "$1" ]; }

# The help window hidden and the main window active again.
main_back() { xs_is_unmapped "$HELP" && xs_is_active "$MAIN"; }

# Moves the pointer to client point X Y of the main window.
pointer_to() { xdotool mousemove "$((CX + $1))" "$((CY + $2))"; }

# Clicks the help window's "Quitter" button.
click_help_button() {
    local hx hy
    read -r hx hy _ _ <<<"$(xs_geometry "$HELP")"
    xdotool mousemove "$((hx + HELP_BUTTON[0] + HELP_BUTTON[2] / 2))" "$((hy + HELP_BUTTON[1] + HELP_BUTTON[3] / 2))" click 1
}

# Clicks the menu bar item number N (1: "Quitter", 2: "Aide"), found from its caption's pixels.
click_menu_item() {
    local centres x
    centres=$(xs_pixels words "$(shot)" 2 $((MENU_H - 2)))
    x=$(cut -d' ' -f"$1" <<<"$centres")
    [ -n "$x" ] || xs_fail "no menu item $1 among captions at x = $centres"
    xdotool mousemove "$((CX + x))" "$((CY - MENU_H / 2))" click 1
}

# Runs the test body: a fresh X session, program path from the first argument.
game_session() {
    XS_PROGRAM=${1:?usage: $0 PROGRAM}
    XS_PROGRAM=$(realpath "$XS_PROGRAM")
    xs_begin
}
