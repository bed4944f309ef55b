#!/usr/bin/env bash
# Both windows under a desktop's colour scheme, from screenshots: every text readable (a
# contrast of at least 4.5:1 between its darkest or lightest glyph pixel and its own
# background, as WCAG 2 measures it), the paddle at least 3:1 against its bar, and the layout's
# fixed colours exact (white play area, aqua panels, lime note, navy paddle, blue texts).
# Under a dark scheme both windows must also show the very pixels they show under the light
# one, menu bar included: the game keeps the light colours it was drawn with.
#   colours.sh PROGRAM SCHEME
# SCHEME: light (no desktop scheme), adwaita-dark (GNOME: Qt's GTK 3 platform theme with
# Adwaita's dark variant) or breeze-dark (KDE Plasma: Breeze Dark in kdeglobals, which Qt
# reads itself). ZIRUDED_SHOTS_DIR, when set, receives the screenshots as PNG.
set -uo pipefail
source "$(dirname "$0")/game.sh"
scheme=${2:?usage: $0 PROGRAM light|adwaita-dark|breeze-dark}
game_session "$1"

readonly AQUA=0,255,255 LIME=0,255,0 BLUE=0,0,255
readonly LSAN_OPTIONS_GIVEN=${LSAN_OPTIONS:-} ASAN_OPTIONS_GIVEN=${ASAN_OPTIONS:-}

# The desktop's colour scheme, as Qt finds it in the environment.
use_scheme() {
    unset QT_QPA_PLATFORMTHEME GTK_THEME XDG_CURRENT_DESKTOP KDE_SESSION_VERSION
    export LSAN_OPTIONS=$LSAN_OPTIONS_GIVEN ASAN_OPTIONS=$ASAN_OPTIONS_GIVEN
    rm -f "$XDG_CONFIG_HOME/kdeglobals"
    case $1 in
    light) ;;
    adwaita-dark)
        export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
        # Under LeakSanitizer: what GTK keeps from its start is not the game's. Its stacks
        # run through libraries without frame pointers: the slow unwinder finds their names.
        export LSAN_OPTIONS="suppressions=$E2E_HERE/gtk3-lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" ;;
    breeze-dark)
        export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
        cp "$E2E_HERE/breeze-dark.kdeglobals" "$XDG_CONFIG_HOME/kdeglobals" ;;
    *) xs_fail "unknown colour scheme '$1'" ;;
    esac
}

help_in_front() { xs_is_active "$HELP" && xs_is_top "$HELP" && xs_is_viewable "$HELP"; }

# Starts the game under SCHEME and takes both windows' screenshots: the main window as it
# starts, then the help window brought to the front by Alt+A. Sets MAIN_SHOT and HELP_SHOT.
shoot_under() {
    use_scheme "$1"
    game_start
    MAIN_SHOT=$(shot)
    xdotool key alt+a
    xs_poll 10 help_in_front || xs_fail "$1: Alt+A does not bring the help window to the front"
    HELP_SHOT=$(mktemp "$XS_DIR/help-XXXXXX.ppm")
    xs_screenshot "$HELP" "$HELP_SHOT" || xs_fail "no screenshot of the help window"
    if [ -n "${ZIRUDED_SHOTS_DIR:-}" ]; then
        mkdir -p "$ZIRUDED_SHOTS_DIR"
        convert "$MAIN_SHOT" "$ZIRUDED_SHOTS_DIR/$1-main.png"
        convert "$HELP_SHOT" "$ZIRUDED_SHOTS_DIR/$1-help.png"
    fi
    game_quit
}

# What is read from each screenshot. Rectangles in the window's own coordinates, the main
# window's below its menu bar (the menu bar's row has y < 0): the text's own control, inside
# any frame. LEAST is the least contrast allowed; BACKGROUND and INK, when not "-", the exact
# colours the layout gives them.
#   WINDOW NAME X Y W H LEAST BACKGROUND INK
readonly TEXTS="
main menu-bar         0 -MENU_H 150 MENU_H  4.5 -     -
main Label6         660   4 140 24          4.5 $AQUA -
main Label7         660  36 140 20          4.5 $AQUA -
main Label14        660  86 140 16          4.5 $AQUA -
main Label3         660 103 140 30          4.5 $AQUA -
main Label8         660 134 140 32          4.5 $AQUA $BLUE
main Label9         660 166 140 30          4.5 $AQUA $BLUE
main Memo1          675 203 115 59          4.5 $LIME -
main Memo2          811  11 195 443         4.5 -     $BLUE
help Memo1           27  11 563 179         4.5 -     -
help Button1        238 246 101 21          4.5 -     -
"
# Graphical objects, 3:1: the speed bar's arrows and frame against its face, and the paddle
# against its bar (Panel2, inside its bevel; the paddle's face measured).
readonly SCROLL_BAR=(656 64 145 17)
readonly PADDLE_BAR=(2 474 797 29)

# Pixels of the layout's fixed colours: WINDOW NAME X Y COLOUR.
readonly FIXED="
main play-area        5   5 $WHITE
main play-area      640 460 $WHITE
main Panel1         700 400 $AQUA
main paddle         $((PADDLE_LEFT0 + PADDLE_W / 2)) $((PADDLE_TOP + PADDLE_H / 2)) $NAVY
help window           4   4 $AQUA
help window           4 270 $AQUA
"

failures=()
fail_later() {
    xs_log "FAILED: $*"
    failures+=("$*")
}

shot_of() { [ "$1" = main ] && echo "$MAIN_SHOT" || echo "$HELP_SHOT"; }
top_of() { [ "$1" = main ] && echo "$MENU_H" || echo 0; }

# Checks the contrast of RECTANGLE (x y w h, in WINDOW's coordinates): at least LEAST, with
# the BACKGROUND and INK expected ("-": any); INK_GIVEN, when set, is the ink to measure.
check_contrast() {
    local window=$1 name=$2 x=$3 y=$4 w=$5 h=$6 least=$7 background=$8 ink=$9 ink_given=${10:-}
    local ratio seen_bg seen_ink
    read -r ratio seen_bg seen_ink <<<"$(xs_pixels contrast "$(shot_of "$window")" "$x" $((y + $(top_of "$window"))) "$w" "$h" \
        ${ink_given:+--ink "$ink_given"})"
    xs_log "$scheme $window $name: $ratio:1, $seen_ink on $seen_bg"
    awk -v r="$ratio" -v l="$least" 'BEGIN { exit !(r >= l) }' ||
        fail_later "$scheme $window $name: contrast $ratio:1 ($seen_ink on $seen_bg), less than $least:1"
    [ "$background" = - ] || [ "$seen_bg" = "$background" ] ||
        fail_later "$scheme $window $name: background $seen_bg, not $background"
    [ "$ink" = - ] || [ "$seen_ink" = "$ink" ] || fail_later "$scheme $window $name: text $seen_ink, not $ink"
}

check_shots() {
    local window name x y w h least background ink colour seen
    while read -r window name x y w h least background ink; do
        [ -n "$window" ] || continue
        y=${y//-MENU_H/-$MENU_H} h=${h//MENU_H/$MENU_H}
        check_contrast "$window" "$name" "$x" "$y" "$w" "$h" "$least" "$background" "$ink"
    done <<<"$TEXTS"
    check_contrast main ScrollBar1 "${SCROLL_BAR[@]}" 3 - -
    check_contrast main paddle-on-Panel2 "${PADDLE_BAR[@]}" 3 - "$NAVY" "$NAVY"
    while read -r window name x y colour; do
        [ -n "$window" ] || continue
        seen=$(xs_pixels pixel "$(shot_of "$window")" "$x" $((y + $(top_of "$window"))) | tr ' ' ,)
        [ "$seen" = "$colour" ] || fail_later "$scheme $window $name: ($x, $y) is $seen, not $colour"
    done <<<"$FIXED"
}

if [ "$scheme" != light ]; then
    # The light scheme's pixels first, for the comparison.
    shoot_under light
    light_main=$MAIN_SHOT light_help=$HELP_SHOT
fi
shoot_under "$scheme"
check_shots
if [ "$scheme" != light ]; then
    for window in main help; do
        if [ "$window" = main ]; then changed=$(xs_pixels diff "$light_main" "$MAIN_SHOT"); else changed=$(xs_pixels diff "$light_help" "$HELP_SHOT"); fi
        [ "$changed" = 0 ] ||
            fail_later "$scheme $window: not as under the light scheme (pixels that differ, and their box: $changed)"
    done
fi

[ ${#failures[@]} -eq 0 ] || xs_fail "${#failures[@]} checks failed under $scheme: $(printf '%s; ' "${failures[@]}")"
xs_log PASS
