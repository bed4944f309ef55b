#!/usr/bin/env bash
# The game as a native Wayland client under COMPOSITOR (mutter, kwin or weston, compositor.sh) at
# CS_SCALE, driven by keys on the compositor's seat, as a player starting it does: with no
# click first, the speed key reaches the scroll bar (the picture starts moving: the game draws
# nothing while it stands still), Ctrl+Q ends the game with status 1, and in a second run the
# compositor's own close key (Alt+F4 under mutter and KWin) ends it with status 0. Under mutter
# and KWin that second run has the seat's pointer first (native_input.sh has weston's): a click
# on the angel at speed 0 and one on the moving angel, each repainting the points; a drag of the
# paddle, repainted where it is dropped; "Aide", which shows the help window, and its
# "Quitter", which hides it and gives the main window back. It prints nothing but the protocol
# log, from which the windows' places on the screen (the pointer's enters and moves) and their
# repaints are read: headless mutter gives no picture of its screen without PipeWire.
# Usage: native_keys.sh PATH/TO/ziruded COMPOSITOR
set -euo pipefail
here=$(dirname "$0")
source "$here/compositor.sh"
program=${1:?usage: $0 PATH/TO/ziruded COMPOSITOR}
compositor=${2:?usage: $0 PATH/TO/ziruded COMPOSITOR}
[ -x "$program" ] || xs_fail "no program at '$program'"
cs_begin "$compositor"

# Starts the game and waits until the compositor has mapped both windows, the main one active.
start_game() {
    ws_launch "$program" -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1
    log=$XS_LOG pid=$XS_PID
    xs_poll "$XS_TIMEOUT" xs_python "$here/toplevels.py" settled "$log" ziruded Aide ||
        xs_fail "the compositor did not map both windows"
    xs_python "$here/toplevels.py" active "$log" ziruded || xs_fail "the main window is not the active one"
    xs_log "game $1: both windows mapped, the main one active"
}

expect_end() { ws_expect_end "$pid" "$log" "$1" "$2"; }

# Pictures the game has sent since line FROM of its log.
commits_since() { tail -n "+$1" "$log" | grep -c "wl_surface$WS_ID\.commit()" || true; }
# The picture moves: many more pictures than the scroll bar's own repaint for the key.
moving_since() { [ "$(commits_since "$1")" -gt 20 ]; }

start_game keys
from=$(($(wc -l <"$log") + 1))
cs_key Right
xs_poll "$XS_TIMEOUT" moving_since "$from" || xs_fail "the speed key did not set the picture moving: $(commits_since "$from") pictures"
xs_log "the speed key reached the scroll bar: $(commits_since "$from") pictures since"
cs_key ctrl+q
expect_end "Ctrl+Q" 1

surfaces() { local command=$1; shift; xs_python "$here/surfaces.py" "$command" "$log" "$@"; }
# The game's windows: the main one's client area 1019 x 506 under a menu bar 18 high; the help
# window 621 x 282. Where Qt draws the frame (mutter), the surface's window geometry holds it: a
# frame as wide on the left, right and bottom, the title bar above.
readonly main_w=1019 main_h=524 menu_h=18 help_w=621 help_h=282
readonly picture_at=(256 268) picture_w=73 picture_h=93 paddle_at=(184 472) paddle_w=89 paddle_h=33
readonly points_readout=(712 168 60 20) help_button=(232 240 113 33)
readonly aide_x=66  # the "Aide" caption's middle on the menu bar, as the X client shows it

# Prints "DX DY", where the content of the window TITLE (W x H, menu bar included) starts on its
# surface.
client_offset() {  # TITLE W H
    local gx gy gw gh side
    read -r gx gy gw gh <<<"$(surfaces geometry "$1")"
    side=$(((gw - $2) / 2))
    echo "$((gx + side)) $((gy + gh - $3 - side))"
}

pointer_told() { [ "$(surfaces pointer)" = "$1" ]; }
pointer_moved_from() { [ "$(surfaces pointer)" != "$1" ]; }
# The seat's helper counts its commands in this shell: what moves the pointer sets variables,
# never runs in a subshell.
# Moves the pointer to X Y of the screen, from a place on one of the game's surfaces, and waits
# until the game is told of it: a move on its surfaces or a leave. Sets TOLD to what it was told.
TOLD=
move_told() {  # X Y
    TOLD=$(surfaces pointer)
    [ "$CS_POINTER" != "$1 $2" ] || return 0
    cs_move "$1" "$2"
    xs_poll "$XS_TIMEOUT" pointer_moved_from "$TOLD" || xs_fail "the game was told nothing of the pointer's move to $1 $2"
    TOLD=$(surfaces pointer)
}
# Sets FOUND to "OX OY", the top-left corner on the screen of surface TITLE, where screen point
# X Y lies (from a move on it: not from the enter, whose place mutter may tell before it has
# placed the pointer); fails when that point is not on it. Only two moves 7 5 apart told 7 5
# apart place it: mutter scales a window up as it maps it, and a place read meanwhile is wrong.
FOUND=
locate() {  # TITLE X Y
    local x0 y0 x y deadline=$((SECONDS + XS_TIMEOUT))
    FOUND=
    while :; do
        move_told "$2" "$3"
        [ "${TOLD%% *}" = "$1" ] || return 1
        read -r _ x0 y0 <<<"$TOLD"
        move_told "$(($2 + 7))" "$(($3 + 5))"
        [ "${TOLD%% *}" = "$1" ] || return 1
        read -r _ x y <<<"$TOLD"
        awk -v x0="$x0" -v y0="$y0" -v x="$x" -v y="$y" 'BEGIN { exit !(x - x0 == 7 && y - y0 == 5) }' && break
        [ "$SECONDS" -lt "$deadline" ] || xs_fail "$1 did not stand still under the pointer: $x0 $y0, then $x $y"
    done
    FOUND=$(awk -v x="$x" -v y="$y" -v sx="$(($2 + 7))" -v sy="$(($3 + 5))" 'BEGIN { printf "%g %g", sx - x, sy - y }')
}
# Moves the pointer to client point X Y of window TITLE (offset DX DY on its surface, whose corner
# is at OX OY) and waits until the game is told so: a move it has not seen lands a click elsewhere.
to_client() {  # TITLE OX OY DX DY X Y
    local sx sy want
    sx=$(awk -v o="$2" -v d="$4" -v c="$6" 'BEGIN { printf "%d", o + d + c + 0.5 }')
    sy=$(awk -v o="$3" -v d="$5" -v c="$7" 'BEGIN { printf "%d", o + d + c + 0.5 }')
    want=$(awk -v t="$1" -v x="$sx" -v y="$sy" -v ox="$2" -v oy="$3" 'BEGIN { printf "%s %g %g", t, x - ox, y - oy }')
    cs_move "$sx" "$sy"
    xs_poll "$XS_TIMEOUT" pointer_told "$want" || xs_fail "the game was not told the pointer is at $want: $(surfaces pointer)"
}

# Points, paddle and help window under the seat's pointer, then the compositor's close key.
play_pointer() {
    local ox oy dx dy from zero hx hy hdx hdy
    # A client is told of the pointer from the first move after it binds it.
    pointer_bound() { grep -q "wl_seat$WS_ID\.get_pointer(" "$log"; }
    xs_poll "$XS_TIMEOUT" pointer_bound || xs_fail "the game has no pointer of the seat"
    # The middle of the screen lies on the main window wherever the compositor put it whole.
    locate ziruded $((CS_SPACE[0] / 2)) $((CS_SPACE[1] / 2)) ||
        xs_fail "the pointer in the middle of the screen did not reach the main window: $(surfaces pointer)"
    read -r ox oy <<<"$FOUND"
    read -r dx dy <<<"$(client_offset ziruded "$main_w" "$main_h")"
    dy=$((dy + menu_h))
    xs_log "main window's surface at $ox $oy, its client area $dx $dy into it"
    main_to() { to_client ziruded "$ox" "$oy" "$dx" "$dy" "$1" "$2"; }
    repainted() {  # FROM X Y W H of the client area
        xs_python "$here/surfaces.py" damaged "$log" "$1" ziruded "$(($2 + dx))" "$(($3 + dy))" "$4" "$5"
    }
    # At speed 0 the angel stands at its start place: a click on it sets the points to 0.
    from=$(wc -l <"$log")
    main_to "$((picture_at[0] + picture_w / 2))" "$((picture_at[1] + picture_h / 2))"
    cs_click
    xs_poll "$XS_TIMEOUT" repainted "$from" "${points_readout[@]}" || xs_fail "a click on the angel at speed 0 repainted no points"
    # Pressed near its top-left corner, farther than a double click's distance from the first
    # click, the key for speed 1, the release: a click on the moving angel, which scores.
    from=$(wc -l <"$log")
    main_to "$((picture_at[0] + 6))" "$((picture_at[1] + 6))"
    cs_press
    cs_key Right
    cs_release
    xs_poll "$XS_TIMEOUT" repainted "$from" "${points_readout[@]}" || xs_fail "a click on the moving angel repainted no points"
    cs_key Left
    xs_log "clicks on the angel: the points repainted twice"
    # The paddle dragged 200 px right: repainted at the right end of its new place, which no
    # place short of it covers.
    from=$(wc -l <"$log")
    local grab_x=$((paddle_at[0] + paddle_w / 2)) grab_y=$((paddle_at[1] + paddle_h / 2)) step
    main_to "$grab_x" "$grab_y"
    cs_press
    for step in 50 100 150 200; do main_to "$((grab_x + step))" "$((grab_y - step / 4))"; done
    cs_release
    xs_poll "$XS_TIMEOUT" repainted "$from" "$((paddle_at[0] + 200 + paddle_w - 10))" "${paddle_at[1]}" 10 "$paddle_h" ||
        xs_fail "the paddle was not repainted 200 px right of its start"
    xs_log "drag: the paddle repainted 200 px right"
    # "Aide" shows the help window anew, active; its "Quitter" hides it, the main window active.
    from=$(wc -l <"$log")
    main_to "$aide_x" "$((-menu_h / 2))"
    cs_click
    help_shown_anew() {
        tail -n "+$from" "$log" | grep -q "xdg_toplevel$WS_ID\.set_title(\"Aide\")" &&
            surfaces alive Aide && xs_python "$here/toplevels.py" active "$log" Aide
    }
    xs_poll "$XS_TIMEOUT" help_shown_anew || xs_fail "Aide did not show the help window anew, active"
    read -r hdx hdy <<<"$(client_offset Aide "$help_w" "$help_h")"
    # The help window is on top, somewhere: at the middle of the screen (KWin centres it), else
    # at points half its size apart, each reached from the middle of the screen, which lies on
    # one of the game's windows (so that every move is told).
    local x y middle_x=$((CS_SPACE[0] / 2)) middle_y=$((CS_SPACE[1] / 2))
    locate Aide "$middle_x" "$middle_y" || true
    for ((y = help_h / 4; y < CS_SPACE[1] && ${#FOUND} == 0; y += help_h / 2)); do
        for ((x = help_w / 4; x < CS_SPACE[0]; x += help_w / 2)); do
            move_told "$middle_x" "$middle_y"
            locate Aide "$x" "$y" && break
        done
    done
    [ -n "$FOUND" ] || xs_fail "the pointer found the help window nowhere"
    read -r hx hy <<<"$FOUND"
    xs_log "help window's surface at $hx $hy"
    to_client Aide "$hx" "$hy" "$hdx" "$hdy" "$((help_button[0] + help_button[2] / 2))" "$((help_button[1] + help_button[3] / 2))"
    cs_click
    help_gone() { ! surfaces alive Aide && xs_python "$here/toplevels.py" active "$log" ziruded; }
    xs_poll "$XS_TIMEOUT" help_gone || xs_fail "the help window's Quitter did not hide it and give the main window back"
    xs_log "help: Aide showed it anew, its Quitter hid it"
}

if [ "$compositor" != weston ]; then  # weston has no close key
    start_game close
    play_pointer
    cs_key alt+F4
    expect_end "$compositor's Alt+F4" 0
fi
xs_log "PASS"
