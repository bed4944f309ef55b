# Sourced by soak.sh after xsession.sh and speed_bar.sh: the random player actions and the
# checks between them. Every draw from $RANDOM happens in this shell (never in a $(...)
# subshell, which reseeds it), so a seed always gives the same sequence of actions. Uses from
# soak.sh: pid, main, help, input_log, t0, san_dir.

# Window-relative places of the main window's controls (its client area, under the menu bar).
readonly MENU_H=18
readonly MEMO1_X=672 MEMO1_Y=218 MEMO1_W=121 MEMO1_H=65
readonly MEMO2_X=808 MEMO2_Y=26 MEMO2_W=201 MEMO2_H=449
readonly PADDLE_ROW=505                           # a row through the paddle, 490..522
readonly QUITTER_X=22 AIDE_X=62 MENU_ITEM_Y=9     # the two menu bar items
readonly MENU_FREE_X=110                          # right of this the menu bar is empty
readonly HELP_BUTTON_X=232 HELP_BUTTON_Y=240 HELP_BUTTON_W=113 HELP_BUTTON_H=33
readonly SCREEN_W=1280 SCREEN_H=1024

WORDS=("été" "à bientôt" "fenêtre" "crème brûlée" "ça va" "où est l'ange" "Noël" "zéro" "vitesse"
       "élève" "déjà" "quatre" "ÉCOLE À PARIS" "abc123" "  " "naïve" "c'est la fête")
SCROLL_KEYS=(Left Right Up Down Page_Up Page_Down Home End Tab shift+Tab Escape)

soak_now_ms() { local us=${EPOCHREALTIME/./}; echo $((us / 1000)); }

soak_note() {
    local us=${EPOCHREALTIME/./} start=${t0/./}
    local ms=$(((us - start) / 1000))
    printf '%4d.%03d %s\n' $((ms / 1000)) $((ms % 1000)) "$*" >>"$input_log"
}

soak_rnd() { R=$((RANDOM % $1)); }                 # R in [0, N), N <= 32768
soak_between() { R=$(($1 + RANDOM % ($2 - $1 + 1))); }

soak_pause_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# Sets MX MY MW MH (main client area on the root window), TITLE_Y and HX HY (help window).
soak_locate() {
    read -r MX MY MW MH <<<"$(xs_geometry "$main")"
    read -r HX HY _ _ <<<"$(xs_geometry "$help")"
    local top
    top=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p')
    TITLE_Y=$((MY - ${top:-20} / 2))
}

soak_move() { xdotool mousemove "$1" "$2"; }

# Click BUTTON at root X Y, COUNT times (2: a double click).
soak_click() {
    local x=$1 y=$2 button=$3 count=${4:-1}
    soak_note "click button $button x$count at $x,$y (main +$((x - MX)),$((y - MY)))"
    xdotool mousemove "$x" "$y" sleep 0.03 click --repeat "$count" --delay 90 "$button"
}

soak_key() {
    soak_note "key $*"
    xdotool key --delay 40 "$@"
}

# xdotool types a letter missing from the keymap through a spare key that it maps to the letter
# and back: the next key waits until the keymap is back as it was.
soak_type() {
    soak_note "type '$1'"
    xdotool type --delay 25 -- "$1"
    xs_poll 5 soak_keymap_back || xs_fail "the keymap is not back as it was after xdotool typed '$1' (input log $input_log)"
}
soak_keymap_back() { [ "$(xmodmap -pke)" = "$SOAK_KEYMAP" ]; }

# Prints the window x of the paddle's left edge, or nothing when it is not seen.
soak_paddle_x() {
    local file=$XS_DIR/paddle-row.ppm box
    xs_screenshot "$main" "$file" 2>/dev/null || return 0
    box=$(xs_pixels bbox "$file" 0 "$PADDLE_ROW" "$MW" $((PADDLE_ROW + 1)) --colour 0,0,128)
    [ "$box" = none ] || echo "${box%% *}"
}

soak_report_sanitizers() {
    local f
    for f in "$san_dir"/*; do
        [ -f "$f" ] || continue
        xs_log "--- $f"
        cat "$f" >&2
    done
}

soak_check_alive() {
    if xs_gone "$pid"; then
        local status=0
        wait "$pid" || status=$?
        soak_note "program gone, status $status"
        soak_report_sanitizers
        xs_fail "the program ended during the random phase with status $status (input log $input_log)"
    fi
    xwininfo -id "$main" >/dev/null 2>&1 || xs_fail "the main window is gone (input log $input_log)"
    soak_locate
}

soak_main_shown() {
    if ! xs_is_viewable "$main"; then
        soak_note "restore main window (windowactivate)"
        soak_restore
    fi
}

# Restores the minimised main window as a taskbar click does (_NET_ACTIVE_WINDOW from a pager)
# and waits until it is back where it was (MX MY from before it was minimised): openbox slides
# the frame in from the bottom of the screen for a moment, the window's place changing all along.
soak_restore() {
    local x0=$MX y0=$MY
    xdotool windowactivate "$main" 2>/dev/null
    xs_poll 5 xs_is_viewable "$main" || { soak_check_alive; xs_fail "the main window cannot be restored (input log $input_log)"; }
    soak_back_at() { soak_locate; [ "$MX $MY" = "$x0 $y0" ]; }
    xs_poll 5 soak_back_at ||
        xs_fail "the main window came back at $MX,$MY, it was at $x0,$y0 (input log $input_log)"
}

# The player sets speed K: Escape (closes any menu), the main window activated, a click on an
# arrow of the bar (focus), Home, then Right K times. The bar must show K within 5 s.
# The keys wait until the bar shows the arrow's step: a window manager that takes clicks on a
# window with a synchronous grab holds the click back until it lets it go, but not the keys sent
# after it. Busy with the keymap changes of a word just typed (xdotool maps a spare key to each
# accented letter and back), it let the keys overtake the click: they went to the memo that
# still had the focus.
soak_set_speed() {
    local k=$1 keys=() i before arrow step
    soak_note "set speed $k"
    for ((i = 0; i < k; i++)); do keys+=(Right); done
    soak_key Escape
    soak_main_shown
    soak_activate_main
    before=$(speed_bar_speed "$main")
    case $before in
    none) xs_fail "the speed bar is not drawn (input log $input_log)" ;;
    0) arrow=$((SPEED_BAR_W - 7)) step=1 ;;
    *) arrow=6 step=$((before - 1)) ;;
    esac
    soak_click $((MX + SPEED_BAR_X + arrow)) $((MY + SPEED_BAR_Y)) 1
    xs_poll 5 speed_bar_shows "$main" "$step" || {
        soak_check_alive
        xs_fail "a click on the speed bar's arrow at $before leaves it at $(speed_bar_speed "$main") (input log $input_log)"
    }
    soak_key Home "${keys[@]}"
    xs_poll 5 speed_bar_shows "$main" "$k" && return 0
    soak_check_alive
    xs_fail "speed $k asked, the bar shows $(speed_bar_speed "$main") after 5 s: not answering? (active window $(xs_active_window), input focus $(xdotool getwindowfocus 2>/dev/null), main $main, help $help; input log $input_log)"
}

# The keys go to the active window: the main window made it first, as a player would look before
# typing (the random input may have left another window active, the help window among them).
soak_activate_main() {
    local try
    for try in 1 2 3; do
        xdotool windowactivate "$main" 2>/dev/null
        xs_poll 2 xs_is_active "$main" && return 0
    done
    soak_check_alive
    xs_fail "the main window does not take the activation: active window $(xs_active_window), main $main, help $help (input log $input_log)"
}

# A random point on the screen, mostly outside the main window; sets PX PY.
soak_far_point() {
    local tries
    for ((tries = 0; tries < 20; tries++)); do
        soak_rnd $SCREEN_W; PX=$R
        soak_rnd $SCREEN_H; PY=$R
        soak_rnd 10
        [ "$R" -lt 3 ] && return
        if [ "$PX" -lt $((MX - 5)) ] || [ "$PX" -gt $((MX + MW + 5)) ] ||
           [ "$PY" -lt $((MY - 30)) ] || [ "$PY" -gt $((MY + MH + 5)) ]; then
            return
        fi
    done
}

# Press BUTTON at X Y, move in a few steps to a far point, maybe Escape, release.
soak_drag_from() {
    local x=$1 y=$2 button=$3 steps i
    soak_far_point
    soak_between 2 8; steps=$R
    soak_rnd 4
    local escape=$((R == 0))
    soak_note "drag button $button from $x,$y (main +$((x - MX)),$((y - MY))) to $PX,$PY in $steps steps$([ $escape = 1 ] && echo ', Escape before release')"
    xdotool mousemove "$x" "$y" sleep 0.03 mousedown "$button"
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove $((x + (PX - x) * i / steps)) $((y + (PY - y) * i / steps))
        soak_between 10 80; soak_pause_ms "$R"
    done
    [ "$escape" = 1 ] && xdotool key Escape && soak_pause_ms 50
    xdotool mouseup "$button"
}

soak_button_for_click() {  # 1 mostly, sometimes 2, 3 or the wheel
    soak_rnd 20
    case $R in
    0 | 1) BUTTON=2 ;; 2 | 3 | 4) BUTTON=3 ;; 5) BUTTON=4 ;; 6) BUTTON=5 ;; *) BUTTON=1 ;;
    esac
}

# A point in the main window's client area, menu bar included but off its two items.
soak_main_point() {
    while :; do
        soak_rnd "$MW"; PX=$R
        soak_rnd "$MH"; PY=$R
        [ "$PY" -ge "$MENU_H" ] || [ "$PX" -ge "$MENU_FREE_X" ] && break
    done
    PX=$((MX + PX)); PY=$((MY + PY))
}

soak_help_shown() { xs_is_viewable "$help"; }

soak_random_action() {
    xs_gone "$pid" && soak_check_alive
    soak_main_shown
    soak_rnd 100
    local a=$R count=1
    if [ "$a" -lt 20 ]; then                      # click in the main window
        soak_main_point; soak_button_for_click
        soak_click "$PX" "$PY" "$BUTTON"
    elif [ "$a" -lt 26 ]; then                    # double click in the main window
        soak_main_point
        soak_click "$PX" "$PY" 1 2
    elif [ "$a" -lt 34 ]; then                    # click or double click in the help window
        if soak_help_shown; then
            soak_rnd 621; PX=$((HX + R)); soak_rnd 282; PY=$((HY + R))
            soak_button_for_click
            soak_rnd 4; [ "$R" = 0 ] && BUTTON=1 && count=2
            soak_click "$PX" "$PY" "$BUTTON" "$count"
        else
            soak_note "help window hidden: Alt+A"
            soak_key alt+a
        fi
    elif [ "$a" -lt 37 ]; then                    # the title bar, left button only (the right one opens the WM menu)
        soak_between 60 $((MW - 100)); PX=$((MX + R))
        soak_rnd 3; [ "$R" = 0 ] && count=2
        soak_click "$PX" "$TITLE_Y" 1 "$count"
    elif [ "$a" -lt 49 ]; then                    # drag the paddle with any button, far away
        local px
        px=$(soak_paddle_x)
        if [ -n "$px" ]; then
            soak_rnd 89; local x=$((MX + px + R))
            soak_rnd 30; local y=$((MY + 491 + R))
            soak_between 1 3
            soak_drag_from "$x" "$y" "$R"
        else
            soak_note "paddle not seen"
        fi
    elif [ "$a" -lt 52 ]; then                    # hover over the paddle row
        soak_rnd 800; local x=$((MX + R))
        soak_note "hover along the paddle row from $x"
        xdotool mousemove "$x" $((MY + PADDLE_ROW)) sleep 0.05 mousemove_relative 40 0 sleep 0.05 mousemove_relative -- -80 0
    elif [ "$a" -lt 60 ]; then                    # the bar's arrows and track
        soak_rnd 3
        case $R in
        0) PX=$((MX + SPEED_BAR_X + 6)) ;;
        1) PX=$((MX + SPEED_BAR_X + SPEED_BAR_W - 7)) ;;
        *) soak_between 15 $((SPEED_BAR_W - 16)); PX=$((MX + SPEED_BAR_X + R)) ;;
        esac
        soak_button_for_click; soak_rnd 4; [ "$R" = 0 ] && count=2
        soak_click "$PX" $((MY + SPEED_BAR_Y)) "$BUTTON" "$count"
    elif [ "$a" -lt 66 ]; then                    # drag along the bar, from its track or handle
        soak_between 15 $((SPEED_BAR_W - 16))
        local x=$((MX + SPEED_BAR_X + R))
        soak_rnd 5; local b=1; [ "$R" = 0 ] && b=2
        soak_drag_from "$x" $((MY + SPEED_BAR_Y)) "$b"
    elif [ "$a" -lt 76 ]; then                    # keys to whatever has the focus
        soak_between 1 6; local n=$R keys=() i
        for ((i = 0; i < n; i++)); do soak_rnd ${#SCROLL_KEYS[@]}; keys+=("${SCROLL_KEYS[$R]}"); done
        soak_rnd 2
        [ "$R" = 0 ] && soak_click $((MX + SPEED_BAR_X + 6)) $((MY + SPEED_BAR_Y)) 1
        soak_key "${keys[@]}"
    elif [ "$a" -lt 84 ]; then                    # type into a memo
        soak_rnd 2
        if [ "$R" = 0 ]; then
            soak_rnd $MEMO1_W; PX=$((MX + MEMO1_X + R)); soak_rnd $MEMO1_H; PY=$((MY + MEMO1_Y + R))
        else
            soak_rnd $MEMO2_W; PX=$((MX + MEMO2_X + R)); soak_rnd $MEMO2_H; PY=$((MY + MEMO2_Y + R))
        fi
        soak_click "$PX" "$PY" 1
        soak_rnd 5
        case $R in
        0) soak_note "paste the selection"; soak_click "$PX" "$PY" 2 ;;  # X11's middle-button paste
        1) soak_key ctrl+v ;;
        *) soak_rnd ${#WORDS[@]}; soak_type "${WORDS[$R]}" ;;
        esac
        soak_rnd 6
        case $R in
        0) soak_key Return ;; 1) soak_key BackSpace BackSpace BackSpace ;; 2) soak_key ctrl+a Delete ;;
        3) soak_key ctrl+z ;; 4) soak_key ctrl+a ;; *) ;;
        esac
    elif [ "$a" -lt 87 ]; then
        soak_key alt+a
    elif [ "$a" -lt 90 ]; then                    # the menu item "Aide"
        soak_click $((MX + AIDE_X)) $((MY + MENU_ITEM_Y)) 1
    elif [ "$a" -lt 93 ]; then                    # the help window's "Quitter"
        if soak_help_shown; then
            soak_rnd $HELP_BUTTON_W; PX=$((HX + HELP_BUTTON_X + R))
            soak_rnd $HELP_BUTTON_H; PY=$((HY + HELP_BUTTON_Y + R))
            soak_click "$PX" "$PY" 1
        else
            soak_note "help window hidden: menu Aide first"
            soak_click $((MX + AIDE_X)) $((MY + MENU_ITEM_Y)) 1
        fi
    elif [ "$a" -lt 96 ]; then                    # minimise, wait, restore
        soak_note "minimise main window"
        soak_locate
        xdotool windowminimize "$main"
        soak_between 200 1500; soak_pause_ms "$R"
        soak_note "restore by windowactivate"
        soak_restore
    else                                          # let the game run
        soak_between 100 2000
        soak_note "pause ${R} ms"
        soak_pause_ms "$R"
    fi
    soak_between 10 120; soak_pause_ms "$R"
}

# Ends the game the chosen way: ctrl-q, quitter (the menu item) or wm-close (Alt+F4 to the window manager).
soak_end() {
    soak_note "end by $1"
    soak_key Escape
    soak_main_shown
    xdotool windowactivate --sync "$main" 2>/dev/null
    xs_poll 5 xs_is_active "$main" ||
        xs_fail "the main window does not take the activation before the end: active window $(xs_active_window), main $main, help $help ($(xs_map_state "$help")), input focus $(xdotool getwindowfocus 2>/dev/null) (input log $input_log)"
    case $1 in
    ctrl-q) soak_key ctrl+q ;;
    quitter) soak_click $((MX + QUITTER_X)) $((MY + MENU_ITEM_Y)) 1 ;;
    wm-close) soak_key alt+F4 ;;
    esac
}

# The random phase: ACTION again and again for SECONDS, the game checked alive every 3 s and the
# speed bar set by PROBE SPEED every 10 s; HALF_WAY, if given, runs once half-way. Sets
# SOAK_ACTIONS to the number of actions run.
soak_random_phase() {  # SECONDS ACTION PROBE [HALF_WAY]
    local seconds=$1 action=$2 probe=$3 half_way=${4:-}
    local now start deadline half next_health=0 next_probe
    start=$(soak_now_ms)
    deadline=$((start + seconds * 1000)) half=$((start + seconds * 500)) next_probe=$((start + 10000))
    SOAK_ACTIONS=0
    while :; do
        now=$(soak_now_ms)
        [ "$now" -lt "$deadline" ] || break
        if [ -n "$half_way" ] && [ "$now" -ge "$half" ]; then
            "$half_way"
            half_way=
        fi
        "$action"
        SOAK_ACTIONS=$((SOAK_ACTIONS + 1))
        now=$(soak_now_ms)
        if [ "$now" -ge "$next_health" ]; then
            soak_check_alive
            next_health=$((now + 3000))
        fi
        if [ "$now" -ge "$next_probe" ]; then
            soak_rnd 11
            "$probe" "$R"
            next_probe=$((now + 10000))
        fi
    done
    soak_check_alive
    soak_note "random phase over: $SOAK_ACTIONS actions"
}

# Starts PROGRAM and waits for both its windows, managed and the main one viewable; sets pid,
# main and help, and the windows' places (soak_locate). FAIL reports a failure.
soak_launch() {  # PROGRAM FAIL
    local program=$1 fail=$2
    xs_launch "$program"
    pid=$XS_PID
    main=$(xs_wait_managed_window "$pid" '^ziruded$')
    help=$(xs_wait_managed_window "$pid" '^Aide$')
    [ -n "$main" ] && [ -n "$help" ] || "$fail" "the main window or the help window did not show"
    xs_poll "$XS_TIMEOUT" xs_is_viewable "$main" || "$fail" "main window never viewable"
    soak_locate
    SOAK_KEYMAP=$(xmodmap -pke)
    soak_note "main window $main at $MX,$MY; help window $help at $HX,$HY"
}
