#!/usr/bin/env bash
# Launch to first paint of the game against a bare Qt window with one label
# (bench/bare_label.cpp), taken in turns on one private Xvfb display with openbox: the start-up
# figures of bench/perf.sh alone, quick enough to run after each change. Prints each run and the
# medians; ENV... (NAME=VALUE) is set for the games only. Several --game take turns too, to
# compare two builds on one display.
#
#   bash bench/startup.sh [--rounds N] [--game PATH]... [ENV...]
#
# BUILD is $BUILD_DIR or build/. Not a test: nothing runs it but a person.
set -euo pipefail

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- bash "$0" "$@"
fi

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
rounds=9
games=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --game) games+=("$2"); shift 2 ;;
    *=*) break ;;
    *) echo "usage: $0 [--rounds N] [--game PATH] [ENV...]" >&2; exit 2 ;;
  esac
done
game_env=("$@")
[ ${#games[@]} -gt 0 ] || games=("$build/app/ziruded")

readonly probe=659,300,00ffff # a pixel inside the aqua side panel, in both programs
tools=$build/bench-tools
XS_DISPLAY_FROM=${XS_DISPLAY_FROM:-77}
XS_WM=openbox
# shellcheck source=../tests/e2e/xsession.sh
source "$repo/tests/e2e/xsession.sh"
figures() { /usr/bin/python3 "$repo/tests/e2e/figures.py" "$@"; }

mkdir -p "$tools"
cc -O2 -Wall -Wextra "$repo/bench/damage_watch.c" -o "$tools/damage_watch" -lX11 -lXdamage
cc -O2 -Wall -Wextra "$repo/bench/monotime.c" -o "$tools/monotime"
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -fPIC $(pkg-config --cflags Qt6Widgets) "$repo/bench/bare_label.cpp" -o "$tools/bare_label" \
  $(pkg-config --libs Qt6Widgets)
for game in "${games[@]}"; do [ -x "$game" ] || xs_fail "no program at $game"; done

xs_open startup
xs_start_display
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
xs_start_wm
has_line() { grep -q "^$2 " "$1" 2>/dev/null; }

# first_paint TAG TITLE PROGRAM [ENV...]: sets PAINT_MS, launch to first paint; the program is
# then ended.
first_paint() {
  local tag=$1 title=$2 program=$3
  shift 3
  local launch=$XS_DIR/$tag.launch
  xs_launch "$tools/damage_watch" --name "$title" --probe "$probe" --timeout 30
  local watch=$XS_LOG watch_pid=$XS_PID
  xs_poll 10 has_line "$watch" ready || xs_fail "$tag: damage_watch did not start (see $watch)"
  xs_launch /usr/bin/env "$@" "$tools/monotime" -o "$launch" "$program"
  local pid=$XS_PID
  xs_poll 30 has_line "$watch" paint || xs_fail "$tag: no first paint seen (see $watch)"
  xs_end "$pid"
  xs_end "$watch_pid"
  PAINT_MS=$(figures first-paint "$tag" "$watch" "$launch")
  PAINT_MS=${PAINT_MS##*=}
}

bare_ms=()
declare -A game_ms
for ((round = 1; round <= rounds; round++)); do
  first_paint "bare-r$round" bare "$tools/bare_label"
  bare_ms+=("$PAINT_MS")
  line="round $round: bare $PAINT_MS ms"
  for i in "${!games[@]}"; do
    first_paint "game$i-r$round" ziruded "${games[i]}" "${game_env[@]}"
    game_ms[$i]+=" $PAINT_MS"
    line+=", game $i $PAINT_MS ms"
  done
  echo "$line"
done
for i in "${!games[@]}"; do
  /usr/bin/python3 - "${games[i]}" "${bare_ms[*]}" "${game_ms[$i]}" <<'PY'
import statistics, sys
bare = [float(v) for v in sys.argv[2].split()]
game = [float(v) for v in sys.argv[3].split()]
b, g = statistics.median(bare), statistics.median(game)
print(f"medians of {len(bare)}: bare {b:.1f} ms, {sys.argv[1]} {g:.1f} ms, ratio {g / b:.2f}")
PY
done
