# Sourced by storm.sh after soak_actions.sh: the storm's own actions beside the soak's (drags
# from a memo's selection, window moves), the window manager's restart and the final checks.
# Draws from $RANDOM in this shell only, as soak_actions.sh does. Uses from storm.sh: pid, main,
# help, ALLOWED, storm_fail.

readonly HELP_MEMO_X=24 HELP_MEMO_Y=8 HELP_MEMO_W=569 HELP_MEMO_H=185 HELP_W=621 HELP_H=282

# A point in one of the memos shown (the help window's only while it is shown); sets PX PY.
storm_memo_point() {
    soak_rnd 3
    if [ "$R" = 2 ] && soak_help_shown; then
        soak_rnd $HELP_MEMO_W; PX=$((HX + HELP_MEMO_X + R)); soak_rnd $HELP_MEMO_H; PY=$((HY + HELP_MEMO_Y + R))
    elif [ "$R" = 0 ]; then
        soak_rnd $MEMO1_W; PX=$((MX + MEMO1_X + R)); soak_rnd $MEMO1_H; PY=$((MY + MEMO1_Y + R))
    else
        soak_rnd $MEMO2_W; PX=$((MX + MEMO2_X + R)); soak_rnd $MEMO2_H; PY=$((MY + MEMO2_Y + R))
    fi
}

# Selects a word (double click) or all (Ctrl+A) in a memo, presses in it and moves away, within
# the memo or far out of the window, maybe Escape, then releases.
storm_memo_drag() {
    storm_memo_point
    local x=$PX y=$PY steps i
    soak_rnd 3
    if [ "$R" = 0 ]; then
        soak_click "$x" "$y" 1; soak_key ctrl+a
    else
        soak_click "$x" "$y" 1 2
    fi
    soak_rnd 2
    if [ "$R" = 0 ]; then storm_memo_point; else soak_far_point; fi
    soak_between 2 6; steps=$R
    soak_rnd 4
    local escape=$((R == 0))
    soak_note "memo drag from $x,$y to $PX,$PY in $steps steps$([ $escape = 1 ] && echo ', Escape before release')"
    xdotool mousemove "$x" "$y" sleep 0.05 mousedown 1
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove $((x + (PX - x) * i / steps)) $((y + (PY - y) * i / steps))
        soak_between 10 80; soak_pause_ms "$R"
    done
    [ "$escape" = 1 ] && xdotool key Escape && soak_pause_ms 50
    xdotool mouseup 1
}

# Moves the main window to a random place on the screen: by its title bar as the player does, or
# now and then as a program does (xdotool windowmove). Never to a screen edge, where some window
# managers tile or maximise.
storm_move_window() {
    soak_locate
    local room_x=$((SCREEN_W - MW - 40)) room_y=$((SCREEN_H - MH - 80)) to_x to_y
    [ "$room_x" -gt 0 ] || room_x=1
    [ "$room_y" -gt 0 ] || room_y=1
    soak_rnd "$room_x"; to_x=$((20 + R))
    soak_rnd "$room_y"; to_y=$((60 + R))
    soak_rnd 4
    if [ "$R" = 0 ]; then
        soak_note "windowmove main to $to_x,$to_y"
        xdotool windowmove "$main" "$to_x" "$to_y" 2>/dev/null
    else
        soak_between 60 $((MW > 200 ? MW - 100 : 100)); local x=$((MX + R)) y=$TITLE_Y i
        local dx=$((to_x - MX)) dy=$((to_y - MY))
        soak_note "move main by its title from $x,$y by $dx,$dy"
        xdotool mousemove "$x" "$y" sleep 0.05 mousedown 1
        for i in 1 2 3 4; do
            xdotool mousemove $((x + dx * i / 4)) $((y + dy * i / 4)) sleep 0.04
        done
        xdotool mouseup 1
    fi
    soak_pause_ms 150
    soak_locate
}

storm_on_screen() {
    soak_locate
    [ "$MX" -ge 0 ] && [ "$MY" -ge 20 ] && [ $((MX + MW)) -le $SCREEN_W ] && [ $((MY + MH)) -le $SCREEN_H ]
}

# The player brings the main window back when a drag took it partly off the screen (a button
# held on its frame moves it under some window managers); the actions aim inside it.
storm_keep_on_screen() {
    storm_on_screen && return
    soak_note "main window partly off the screen at $MX,$MY: windowmove back"
    xdotool windowmove "$main" $(((SCREEN_W - MW) / 2)) $(((SCREEN_H - MH) / 2)) 2>/dev/null
    xs_poll 5 storm_on_screen || storm_fail "the main window does not come back on the screen: at $MX,$MY"
}

storm_random_action() {
    xs_gone "$pid" && soak_check_alive
    soak_main_shown
    storm_keep_on_screen
    soak_rnd 100
    if [ "$R" -lt 8 ]; then
        soak_main_shown
        storm_memo_drag
        soak_between 10 120; soak_pause_ms "$R"
    elif [ "$R" -lt 13 ]; then
        soak_main_shown
        storm_move_window
    else
        soak_random_action
    fi
}

# The speed probe (soak_set_speed), first hiding the help window by its button when it lies
# above the main window over the bar, where the probe looks and clicks: moves bring them together.
storm_set_speed() {
    soak_key Escape  # closes any menu, which would take the click
    soak_main_shown
    storm_keep_on_screen  # the last random action may have dragged it partly off the screen
    soak_locate
    local x=$((MX + SPEED_BAR_X)) y=$((MY + SPEED_BAR_Y))
    if soak_help_shown && [ $((x + SPEED_BAR_W)) -gt "$HX" ] && [ "$x" -lt $((HX + HELP_W)) ] &&
        [ "$y" -ge "$HY" ] && [ "$y" -lt $((HY + HELP_H)) ] && xs_is_above "$help" "$main"; then
        soak_note "the help window covers the speed bar: its button hides it"
        soak_click $((HX + HELP_BUTTON_X + HELP_BUTTON_W / 2)) $((HY + HELP_BUTTON_Y + HELP_BUTTON_H / 2)) 1
        if ! xs_poll 5 storm_help_hidden; then
            # A window manager may raise the main window over it late (mutter started anew, after a
            # click on the main window): the click then went to the main window, whose bar shows.
            xs_is_above "$main" "$help" || {
                import -silent -window root "$XS_DIR/screen.png"
                storm_fail "the help window's button does not hide it: stacking $(xs_stacking | tr '\n' ' '), active $(xs_active_window), main $main, help $help at $HX,$HY (screen in $XS_DIR/screen.png)"
            }
            soak_note "the main window came above the help window first, and took the click"
        fi
    fi
    soak_set_speed "$1"
}
storm_help_hidden() { ! soak_help_shown; }

storm_no_wm() { ! xs_wm_manages; }
storm_is_managed() { xs_client_list | grep -qx "$1"; }

# Kills the window manager with its helpers (SIGKILL: no goodbye to its windows), lets the player
# click on for a moment without one, starts it again and waits until it manages the main window anew.
storm_restart_wm() {
    soak_note "kill $XS_WM (pid $XS_WM_PID, helpers $(xs_wm_helpers | tr '\n' ' '))"
    xs_log "killing $XS_WM (pid $XS_WM_PID) half-way"
    xs_kill_wm
    xs_poll 10 storm_no_wm || storm_fail "$XS_WM still manages the screen after SIGKILL"
    soak_check_alive
    local i
    for i in 1 2 3; do
        soak_main_point; soak_click "$PX" "$PY" 1
        soak_pause_ms 100
    done
    soak_check_alive
    soak_note "start $XS_WM again"
    xs_start_wm
    xs_poll "$XS_TIMEOUT" storm_is_managed "$main" || storm_fail "$XS_WM restarted does not manage the main window"
    soak_main_shown
    soak_locate
    soak_note "$XS_WM manages the main window again, at $MX,$MY"
}

# Both windows managed (the help window shown first), one taskbar entry between them: the main
# window's. The help window skips the taskbar.
storm_check_managed() {
    soak_key Escape
    soak_main_shown
    if ! soak_help_shown; then
        soak_note "show the help window for the final check"
        soak_click $((MX + AIDE_X)) $((MY + MENU_ITEM_Y)) 1
        xs_poll 5 soak_help_shown || storm_fail "the help window does not show from the menu"
    fi
    xs_poll 5 storm_is_managed "$main" || storm_fail "the main window is not managed: $(xprop -root _NET_CLIENT_LIST)"
    xs_poll 5 storm_is_managed "$help" || storm_fail "the help window is not managed: $(xprop -root _NET_CLIENT_LIST)"
    local id entries=()
    for id in $(xs_managed_windows_of "$pid" '.*'); do
        xs_has_state "$id" _NET_WM_STATE_SKIP_TASKBAR || entries+=("$id")
    done
    [ "${entries[*]}" = "$main" ] ||
        storm_fail "taskbar entries of the game: '${entries[*]}', expected the main window's alone ($main; help $help)"
    soak_note "both windows managed, one taskbar entry"
}

# Fails, printing them, when the program's output FILE has lines that no ALLOWED pattern matches.
storm_check_output() {
    local unexplained pattern
    unexplained=$(cat "$1")
    for pattern in "${ALLOWED[@]}"; do
        unexplained=$(grep -Ev -- "$pattern" <<<"$unexplained")
    done
    [ -z "$unexplained" ] && return 0
    xs_log "lines outside the allow-list ($(wc -l <<<"$unexplained")), the first ones:"
    head -n 40 <<<"$unexplained" >&2
    return 1
}
