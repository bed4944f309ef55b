#!/usr/bin/env bash
# Compares what the running game costs with xref, the plain-Xlib floor for the same scene
# (../shared/bench/xref.c), taking turns on one private Xvfb display with openbox:
# CPU of the program and of the X server, ticks per second and their jitter seen from outside
# through XDamage, peak memory, launch to first paint, and Ctrl+Q to exit; then the same at
# speed 0 for the idle cost, and at speed 10 with the main window minimised, as a player does.
# Wake-ups: voluntary and involuntary context switches of all the program's threads per second
# of the window, which starts 1.5 s after the last input (at rest: the focus where it is at
# start). Start-up is also compared with a bare Qt Widgets window showing one label
# (bench/bare_label.cpp), built here. Then, screen after screen (a new Xvfb each), the game and
# xref at speed 10 at the same scale (xref's third argument), in turns: scaled by Qt
# (QT_SCALE_FACTOR 2 and 1.5), at 144 dpi (Xft.dpi), and at depths 16 and 30. Last, natively
# under a headless weston at scale 1 and 2, the game's main window alone (bench/speed_window.cpp:
# a headless compositor has no seat for the speed key), as it chooses to draw and with Qt painting
# everything (ZIRUDED_QT_PAINT=1), against wlref, the plain-libwayland floor for the same scene
# (../shared/bench/wlref.c), in turns: CPU of each and of weston; and the same under a headless
# mutter (GNOME's compositor, which draws every frame) at scale 1. The
# arithmetic is tests/e2e/figures.py's and bench/screens.py's, the display and the processes
# tests/e2e/xsession.sh's; it stops with the reason when a step fails.
#
#   bash bench/perf.sh [--seconds N] [--rounds N] [--screens LIST] [--game PATH] [--self-test]
#
#   --seconds N     length of each measured window (default 20)
#   --rounds N      runs of each program at each speed, taken in turns (default 3)
#   --screens LIST  the screens to run, comma-separated (default all):
#                   96dpi (with the speed 0, minimised and start-up figures), scale2, scale1.5,
#                   dpi144, depth16, depth30, wayland1, wayland2, mutter1
#   --game PATH     the program to compare (default BUILD/app/ziruded, built here)
#   --self-test     run xref (wlref on Wayland) in both columns, to check the harness itself
#
# BUILD is $BUILD_DIR or build/. Prints the table of medians at 96 dpi and one row per screen;
# every run's raw figures go to BUILD/bench-tools/perf.log. Not a test: nothing runs it but a
# person. The display is the first free one from XS_DISPLAY_FROM (default 77) on.
set -euo pipefail

# A desktop session has a D-Bus session bus, which Qt asks for at start-up (accessibility).
# Without one, libdbus would start a bus of its own at every launch and skew the start-up time.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- bash "$0" "$@"
fi

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
xref_src=${XREF_SRC:-$repo/../shared/bench/xref.c}
wlref_src=${WLREF_SRC:-$repo/../shared/bench/wlref.c}
seconds=20
rounds=3
game=""
self_test=0
all_screens=96dpi,scale2,scale1.5,dpi144,depth16,depth30,wayland1,wayland2,mutter1
screens=$all_screens
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --screens) screens=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    --self-test) self_test=1; shift ;;
    *) echo "usage: $0 [--seconds N] [--rounds N] [--screens LIST] [--game PATH] [--self-test]" >&2; exit 2 ;;
  esac
done

readonly settle_s=1       # after the first paint, before the speed key
readonly speed_settle_s=1.5 # after the last input (speed key, activation), before the window opens
readonly quit_timeout_s=15
readonly probe_at=(659 300) # a pixel inside the aqua side panel, in both programs, unscaled
tools=$build/bench-tools
log=$tools/perf.log

XS_DISPLAY_FROM=${XS_DISPLAY_FROM:-77}
XS_WM=openbox
# shellcheck source=../tests/e2e/xsession.sh
source "$repo/tests/e2e/xsession.sh"
figures() { /usr/bin/python3 "$repo/tests/e2e/figures.py" "$@"; }

# --- build what is needed ---------------------------------------------------------------
bash "$repo/scripts/setup.sh" test
mkdir -p "$tools"
[ -f "$xref_src" ] || xs_fail "xref source not found at $xref_src (set XREF_SRC)"
cc -O2 "$xref_src" -o "$tools/xref" -lX11 -lm
[ -f "$wlref_src" ] || xs_fail "wlref source not found at $wlref_src (set WLREF_SRC)"
xdg_shell=$(pkg-config --variable=pkgdatadir wayland-protocols)/stable/xdg-shell/xdg-shell.xml
wayland-scanner client-header "$xdg_shell" "$tools/xdg-shell-client-protocol.h"
wayland-scanner private-code "$xdg_shell" "$tools/xdg-shell-protocol.c"
cc -O2 -I"$tools" "$wlref_src" "$tools/xdg-shell-protocol.c" -o "$tools/wlref" -lwayland-client -lm
cc -O2 -Wall -Wextra "$repo/bench/damage_watch.c" -o "$tools/damage_watch" -lX11 -lXdamage
cc -O2 -Wall -Wextra "$repo/bench/monotime.c" -o "$tools/monotime"
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -fPIC $(pkg-config --cflags Qt6Widgets) "$repo/bench/bare_label.cpp" -o "$tools/bare_label" \
  $(pkg-config --libs Qt6Widgets)
if [ $self_test -eq 1 ]; then
  names=(xref-A xref-B)
  kinds=(xref xref)
  wl_names=(wlref-A wlref-B)
  wl_kinds=(wlref wlref)
elif [ -z "$game" ]; then
  game=$build/app/ziruded
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -G Ninja
  cmake --build "$build" --target ziruded speed_window
fi
if [ $self_test -eq 0 ]; then
  [ -x "$game" ] || xs_fail "no program at $game"
  names=(ziruded xref)
  kinds=(game xref)
  wl_names=(speed_window wlref qt_paint)
  wl_kinds=(game wlref qt)  # qt: the game's main window with Qt painting everything
fi
: >"$log"

now() { "$tools/monotime"; }
listed() { [[ ",$screens," == *",$1,"* ]]; }  # SCREEN
has_line() { grep -q "^$2 " "$1" 2>/dev/null; }  # FILE WORD

# --- the display ------------------------------------------------------------------------
xs_open perf
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
xs_log "$rounds rounds of $seconds s"
game_env=()   # the game's environment on this screen
scale=1       # device pixels per pixel on this screen: xref's third argument

# A new Xvfb with a screen of XS_SCREEN (WIDTHxHEIGHTxDEPTH) and openbox, the previous ones ended;
# DPI, when given, is the desktop's font resolution (Xft.dpi).
open_screen() {  # [DPI]
  [ -z "$XS_WM_PID" ] || xs_end "$XS_WM_PID"
  [ -z "$XS_XVFB_PID" ] || xs_end "$XS_XVFB_PID"
  XS_WM_PID="" XS_XVFB_PID=""
  xs_start_display
  [ -z "${1:-}" ] || echo "Xft.dpi: $1" | xrdb -merge || xs_fail "xrdb cannot set Xft.dpi"
  xs_start_wm
}

# Starts damage_watch for the window titled TITLE; sets WATCH (what it prints) and WATCH_PID.
start_watch() {  # TAG TITLE
  local probe
  probe=$(awk -v x="${probe_at[0]}" -v y="${probe_at[1]}" -v s="$scale" 'BEGIN { printf "%d,%d,00ffff", x * s, y * s }')
  xs_launch "$tools/damage_watch" --name "$2" --probe "$probe" --timeout 30
  WATCH=$XS_LOG WATCH_PID=$XS_PID
  xs_poll 10 has_line "$WATCH" ready || xs_fail "$1: damage_watch did not start (see $WATCH)"
}
stop_watch() {
  xs_poll 3 has_line "$WATCH" gone || true  # it stops by itself when the window goes
  xs_end "$WATCH_PID"
}

# Activates window WID and waits until the window manager has made it the active one: a key
# sent before would land wherever the focus is.
activate() {  # TAG WID WHAT
  xdotool windowactivate "$2" 2>/dev/null || true
  xs_poll 5 xs_is_active "$2" || xs_fail "$1: could not $3 window $2: the active window is '$(xs_active_window)'"
}
minimised() { xs_is_iconic "$1" && xs_is_unmapped "$1"; }

ended_early() {  # TAG PID
  xs_wait_exit "$2" 1 || true
  xs_fail "$1: the program ended early with status $XS_STATUS"
}

# --- one run ----------------------------------------------------------------------------
# run_one COLUMN KIND SPEED ROUND: launches the program, waits for its first paint, sets the
# speed (SPEED 10 or 0; min: 10, then the main window minimised), measures one window, quits
# it; appends its line of figures to the log.
run_one() {
  local column=$1 kind=$2 speed=$3 round=$4
  local level=$speed
  [ "$speed" != min ] || level=10
  local tag=$column-s$speed-r$round
  local launch=$XS_DIR/$tag.launch before=$XS_DIR/$tag.before after=$XS_DIR/$tag.after
  local title=ziruded
  [ "$kind" = game ] || title=xref

  start_watch "$tag" "$title"
  if [ "$kind" = game ]; then
    xs_launch /usr/bin/env "${game_env[@]}" "$tools/monotime" -o "$launch" "$game"
  else
    xs_launch "$tools/monotime" -o "$launch" "$tools/xref" $((seconds + settle_s + 4)) "$level" "$scale"
  fi
  local pid=$XS_PID out=$XS_LOG
  xs_poll 30 has_line "$WATCH" paint || xs_fail "$tag: no first paint seen (see $WATCH, $out)"
  local wid
  wid=$(($(sed -n 's/^target \(0x[0-9a-f]*\) .*/\1/p' "$WATCH")))

  sleep "$settle_s"
  activate "$tag" "$wid" activate
  if [ "$kind" = game ] && [ "$level" -gt 0 ]; then
    xdotool key --delay 0 End # the scroll bar has the focus: End sets the top speed, 10
  fi
  if [ "$speed" = min ]; then
    xdotool windowminimize "$wid"
    xs_poll 5 minimised "$wid" || xs_fail "$tag: window $wid does not minimise"
  fi
  sleep "$speed_settle_s"

  figures snapshot "$pid" "$XS_XVFB_PID" >"$before" || ended_early "$tag" "$pid"
  sleep "$seconds"
  figures snapshot "$pid" "$XS_XVFB_PID" >"$after" || ended_early "$tag" "$pid"
  [ "$speed" != min ] || activate "$tag" "$wid" restore

  # quit: the game by Ctrl+Q; xref ends by itself a little after the window
  local q0 qx q1 status=0
  q0=$(now)
  if [ "$kind" = game ]; then
    xdotool key --delay 0 ctrl+q
  fi
  qx=$(now)
  sleep "$quit_timeout_s" &
  local timer=$!
  xs_track "$timer"
  local ended=""
  wait -n -p ended "$pid" "$timer" || status=$?
  q1=$(now)
  [ "$ended" = "$pid" ] || xs_fail "$tag: still running $quit_timeout_s s after quitting"
  xs_forget "$pid"
  xs_end "$timer"
  stop_watch

  local line
  line=$(figures run "$tag" --kind "$kind" --before "$before" --after "$after" --watch "$WATCH" \
    --launch "$launch" --out "$out" --quit "$q0" "$qx" "$q1" --exit "$status") || xs_fail "$tag: no figures"
  echo "$line" >>"$log"
  xs_log "$line"
}

# run_bare ROUND: launch to first paint of the bare Qt window, then it is ended.
run_bare() {
  local tag=bare-r$1
  local launch=$XS_DIR/$tag.launch
  start_watch "$tag" bare
  xs_launch "$tools/monotime" -o "$launch" "$tools/bare_label"
  local pid=$XS_PID
  xs_poll 30 has_line "$WATCH" paint || xs_fail "$tag: no first paint seen (see $WATCH)"
  xs_end "$pid"
  stop_watch
  local line
  line=$(figures first-paint "$tag" "$WATCH" "$launch")
  echo "$line" >>"$log"
  xs_log "$line"
}

# --- the runs, in turns -----------------------------------------------------------------
# At 96 dpi and 24 bits: every speed, start-up and wake-ups.
if listed 96dpi; then
  XS_SCREEN=1280x1024x24 open_screen
  for ((round = 1; round <= rounds; round++)); do
    run_bare "$round"
    for speed in 10 0 min; do
      order=(0 1)
      [ $((round % 2)) -eq 1 ] || order=(1 0)
      for i in "${order[@]}"; do run_one "${names[i]}" "${kinds[i]}" "$speed" "$round"; done
    done
  done
fi

# Each other X11 screen: NAME|XS_SCREEN|the game's environment|Xft.dpi|xref's scale.
x11_screens=(
  "scale2|2560x1600x24|QT_SCALE_FACTOR=2||2"
  "scale1.5|1920x1200x24|QT_SCALE_FACTOR=1.5||1.5"
  "dpi144|1920x1200x24||144|1.5"
  "depth16|1280x1024x16|||1"
  "depth30|1280x1024x30|||1"
)
for row in "${x11_screens[@]}"; do
  # shellcheck disable=SC2034 # XS_SCREEN is xs_start_display's
  IFS='|' read -r name XS_SCREEN env dpi scale <<<"$row"
  listed "$name" || continue
  game_env=()
  [ -z "$env" ] || game_env=("$env")
  open_screen "$dpi"
  for ((round = 1; round <= rounds; round++)); do
    order=(0 1)
    [ $((round % 2)) -eq 1 ] || order=(1 0)
    for i in "${order[@]}"; do run_one "$name:${names[i]}" "${kinds[i]}" 10 "$round"; done
  done
done
game_env=() scale=1
[ -z "$XS_WM_PID" ] || xs_end "$XS_WM_PID"
[ -z "$XS_XVFB_PID" ] || xs_end "$XS_XVFB_PID"

# Natively on Wayland, under a headless weston (no rendering) at scale 1 and 2, or a headless
# mutter at scale 1 (mutter1: it composes every frame, in software here, with no XWayland), a new
# one for each run: the CPU of the game's main window alone at speed 10, or of wlref at the same
# scale, and of the compositor, over the same window of time.
run_wayland() {  # NAME SCALE COLUMN KIND ROUND
  local name=$1 scale=$2 kind=$4 tag=$1:$3-s10-r$5 socket=wayland-perf-$$
  mkdir -p "$XS_DIR/runtime" && chmod 700 "$XS_DIR/runtime"
  if [[ $name == mutter* ]]; then
    command -v mutter >/dev/null || xs_fail "$tag: mutter is not installed"
    XDG_RUNTIME_DIR=$XS_DIR/runtime GSETTINGS_BACKEND=memory mutter --wayland --headless --no-x11 \
      --virtual-monitor 1280x1024 --wayland-display "$socket" >"$XS_DIR/mutter-$tag.log" 2>&1 &
  else
    XDG_RUNTIME_DIR=$XS_DIR/runtime weston --backend=headless-backend.so --scale="$scale" --width=2600 \
      --height=1700 --no-config --idle-time=0 --socket="$socket" --log="$XS_DIR/weston-$tag.log" >/dev/null 2>&1 &
  fi
  local weston=$!
  xs_track "$weston"
  xs_poll 30 test -S "$XS_DIR/runtime/$socket" || xs_fail "$tag: the compositor did not start (see $XS_DIR/*-$tag.log)"
  if [ "$kind" = game ] || [ "$kind" = qt ]; then
    local qt_paint=0
    [ "$kind" = game ] || qt_paint=1
    XDG_RUNTIME_DIR=$XS_DIR/runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland ZIRUDED_QT_PAINT=$qt_paint \
      xs_launch "$build/bench/speed_window" 10
  else
    XDG_RUNTIME_DIR=$XS_DIR/runtime WAYLAND_DISPLAY=$socket \
      xs_launch "$tools/wlref" $((seconds + settle_s + 4)) 10 "$scale"
  fi
  local pid=$XS_PID out=$XS_LOG
  sleep $((settle_s + 1))
  figures snapshot "$pid" "$weston" >"$XS_DIR/$tag.before" || ended_early "$tag" "$pid"
  sleep "$seconds"
  figures snapshot "$pid" "$weston" >"$XS_DIR/$tag.after" || ended_early "$tag" "$pid"
  xs_end "$pid"
  xs_end "$weston"
  local line
  line="$tag $(/usr/bin/python3 "$repo/bench/screens.py" cpu "$XS_DIR/$tag.before" "$XS_DIR/$tag.after")" ||
    xs_fail "$tag: no figures"
  # wlref's own count, from its last line: frames committed per second, over its whole run
  [ "$kind" != wlref ] || line+=" $(grep -o 'fps=[0-9.]*' "$out" || echo fps=-)"
  echo "$line" >>"$log"
  xs_log "$line"
}
for name in wayland1 wayland2 mutter1; do
  listed "$name" || continue
  for ((round = 1; round <= rounds; round++)); do
    order=()  # each column first in turn
    for ((k = 0; k < ${#wl_names[@]}; k++)); do order+=($(((round - 1 + k) % ${#wl_names[@]}))); done
    for i in "${order[@]}"; do run_wayland "$name" "${name##*[a-z]}" "${wl_names[i]}" "${wl_kinds[i]}" "$round"; done
  done
done

# --- the tables -------------------------------------------------------------------------
table=""
if listed 96dpi; then
  table=$(figures table "$log" --columns "${names[@]}" \
    --title "Medians of $rounds runs each, ${seconds} s windows, Xvfb 1280x1024x24 + openbox")
fi
table+=$'\n'$(/usr/bin/python3 "$repo/bench/screens.py" table "$log" --columns "${names[@]}" \
  --wayland-columns "${wl_names[@]}" --screens ${screens//,/ } --title "Speed 10 on every screen, medians of $rounds runs of ${seconds} s")
printf '%s\nRaw figures per run: %s\n' "$table" "$log" | tee -a "$log"
