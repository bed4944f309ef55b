#!/usr/bin/env bash
# A memo under a real X server: a press inside its selection and a move select from the press
# to the pointer, Escape or not before the release; no drag-and-drop starts (the text stays where
# it was, nothing is printed).
#   memo_drag.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/game.sh"
game_session "$@"

readonly MEMO2=(808 8 201 449)  # client x y w h
readonly HIGHLIGHT=48,140,198
readonly WORD=(40 12)           # a word on the memo's first line, client offset in the memo

# "x0 y0 x1 y1" of the selection's highlight in Memo2 (window coordinates), or "none"; in the
# window rows from Y0 to Y1 (excluded) when given.
highlight() {
    local y0=${1:-$((MENU_H + MEMO2[1]))} y1=${2:-$((MENU_H + MEMO2[1] + MEMO2[3]))}
    xs_pixels bbox "$(shot)" "${MEMO2[0]}" "$y0" $((MEMO2[0] + MEMO2[2])) "$y1" --colour "$HIGHLIGHT"
}
highlight_shown() { [ "$(highlight)" != none ]; }
# On the word's line the highlight starts inside the word, and it reaches the pointer's line.
spans_to_pointer() {
    local x0 y1
    read -r x0 _ _ _ <<<"$(highlight "${word_box[1]}" $((word_box[3] + 1)))"
    read -r _ _ _ y1 <<<"$(highlight)"
    [ "$x0" != none ] && [ "$x0" -gt "${word_box[0]}" ] && [ "$x0" -lt "${word_box[2]}" ] &&
        [ "$y1" -ge $((MENU_H + MEMO2[1] + WORD[1] + 40)) ]
}

# name | key before the release
cases=("drag from the selection|" "drag from the selection, Escape before the release|Escape")
for case in "${cases[@]}"; do
    IFS='|' read -r name key <<<"$case"
    xs_log "case: $name"
    game_start
    x=$((CX + MEMO2[0] + WORD[0])) y=$((CY + MEMO2[1] + WORD[1]))
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 90 1
    xs_poll 10 highlight_shown || xs_fail "$name: a double click selects no word"
    read -r -a word_box <<<"$(highlight)"
    xs_log "word selected at ${word_box[*]}"
    # Pressed in the word, farther from the double click than Qt's drag distance (nearer, and
    # soon, it is a triple click, which selects whole lines), moved past that distance in steps.
    xdotool mousemove $((x - 12)) "$y" sleep 0.05 mousedown 1 sleep 0.05 \
        mousemove $((x + 20)) $((y + 15)) sleep 0.05 mousemove $((x + 60)) $((y + 45)) sleep 0.05
    [ -n "$key" ] && xdotool key "$key"
    xdotool mouseup 1
    xs_poll 10 spans_to_pointer ||
        xs_fail "$name: the selection is at '$(highlight)', not from the press in ${word_box[*]} to the pointer"
    game_quit
    [ ! -s "$XS_LOG" ] || { cat "$XS_LOG" >&2; xs_fail "$name: the program wrote the lines above"; }
done
xs_log PASS
