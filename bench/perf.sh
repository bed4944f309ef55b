#!/usr/bin/env bash
# Compares what the running game costs with xref, the plain-Xlib floor for the same scene
# (../shared/bench/xref.c), taking turns on one private Xvfb display with openbox:
# CPU of the program and of the X server, ticks per second and their jitter seen from outside
# through XDamage, peak memory, launch to first paint, and Ctrl+Q to exit; then the same at
# speed 0 for the idle cost, and at speed 10 minimised. Wake-ups: voluntary and involuntary
# context switches of all the program's threads per second of the window, which starts 1.5 s
# after the last input (at rest: the focus where it is at start). Start-up is also compared
# with a bare Qt Widgets window showing one label (bench/bare_label.cpp), built here.
#
#   bash bench/perf.sh [--seconds N] [--rounds N] [--game PATH] [--self-test]
#
#   --seconds N   length of each measured window (default 20)
#   --rounds N    runs of each program at each speed, taken in turns (default 3)
#   --game PATH   the program to compare (default BUILD/app/ziruded, built here)
#   --self-test   run xref in both columns, to check the harness itself
#
# BUILD is $BUILD_DIR or build/. Prints one table of medians; every run's raw figures go to
# BUILD/bench-tools/perf.log. Not a test: nothing runs it but a person.
set -euo pipefail

# A desktop session has a D-Bus session bus, which Qt asks for at start-up (accessibility).
# Without one, libdbus would start a bus of its own at every launch and skew the start-up time.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- bash "$0" "$@"
fi

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
xref_src=${XREF_SRC:-$repo/../shared/bench/xref.c}
seconds=20
rounds=3
game=""
self_test=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    --self-test) self_test=1; shift ;;
    *) echo "usage: $0 [--seconds N] [--rounds N] [--game PATH] [--self-test]" >&2; exit 2 ;;
  esac
done

readonly settle_s=1       # after the first paint, before the speed key
readonly speed_settle_s=1.5 # after the last input (speed key, activation), before the window opens
readonly quit_timeout_s=15
readonly probe=659,300,00ffff # a pixel inside the aqua side panel, in both programs
tools=$build/bench-tools
runs=$tools/runs
log=$tools/perf.log

pids=() # everything started here, killed on the way out
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
# drops PID from the list once it has been waited for, so a reused PID is never killed
forget() {
  local -a kept=()
  local p
  for p in "${pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
  pids=("${kept[@]}")
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say() { echo "perf: $*" >&2; }
die() { say "$*"; exit 1; }

# --- build what is needed ---------------------------------------------------------------
bash "$repo/scripts/setup.sh" test
mkdir -p "$tools"
[ -f "$xref_src" ] || die "xref source not found at $xref_src (set XREF_SRC)"
cc -O2 "$xref_src" -o "$tools/xref" -lX11 -lm
cc -O2 -Wall -Wextra "$repo/bench/damage_watch.c" -o "$tools/damage_watch" -lX11 -lXdamage
cc -O2 -Wall -Wextra "$repo/bench/monotime.c" -o "$tools/monotime"
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -fPIC $(pkg-config --cflags Qt6Widgets) "$repo/bench/bare_label.cpp" -o "$tools/bare_label" \
  $(pkg-config --libs Qt6Widgets)
if [ $self_test -eq 1 ]; then
  names=(xref-A xref-B)
  kinds=(xref xref)
elif [ -z "$game" ]; then
  game=$build/app/ziruded
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -G Ninja
  cmake --build "$build" --target ziruded
fi
if [ $self_test -eq 0 ]; then
  [ -x "$game" ] || die "no program at $game"
  names=(ziruded xref)
  kinds=(game xref)
fi
rm -rf "$runs"
mkdir -p "$runs"
: >"$log"

now() { "$tools/monotime"; }

# "tid ns" for every thread of a process: the scheduler's own count of CPU time, in ns (utime and
# stime come in whole clock ticks, 10 ms against some 0.15 s for xref's window)
thread_cpu_ns() {
  [ -d "/proc/$1/task" ] || return 1
  local f ns rest
  for f in /proc/"$1"/task/*/schedstat; do
    read -r ns rest <"$f" 2>/dev/null || continue # the thread has just ended
    f=${f%/schedstat}
    echo "${f##*/} $ns"
  done
}

# seconds of CPU between two thread_cpu_ns snapshots: a thread that ended in between is left out,
# one that began counts from its start
cpu_between() {
  awk 'NR == FNR { a[$1] = $2; next } { s += $2 - ($1 in a ? a[$1] : 0) } END { printf "%.3f", s / 1e9 }' \
    <(echo "$1") <(echo "$2")
}

vm_hwm_kb() { awk '$1 == "VmHWM:" { print $2 }' "/proc/$1/status"; }

# the windows the window manager manages, in decimal
managed_windows() { xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | while read -r h; do printf '%d\n' "$h"; done; }

any_viewable() {
  local w
  for w in "$@"; do xwininfo -id "$w" | grep -q 'Map State: IsViewable' && return 0; done
  return 1
}

# voluntary + involuntary context switches of all threads of a process
ctx_switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }'; }

# "name:switches" per thread, for the log
ctx_by_thread() {
  local f
  for f in /proc/"$1"/task/*/status; do
    awk '$1 == "Name:" { n = $2 } /^(non)?voluntary_ctxt_switches:/ { s += $2 } END { printf "%s:%d ", n, s }' "$f" 2>/dev/null
  done
}

# waits until FILE has a line starting with WORD; fails after SECONDS
wait_for_line() {
  local file=$1 word=$2 limit=$3 start=$SECONDS
  until grep -q "^$word " "$file" 2>/dev/null; do
    [ $((SECONDS - start)) -lt "$limit" ] || return 1
    sleep 0.02
  done
}

# --- the display ------------------------------------------------------------------------
display=${PERF_DISPLAY:-77}
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$tools/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || die "Xvfb did not start (see $tools/xvfb.log)"
openbox --sm-disable >"$tools/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
say "Xvfb on $DISPLAY (pid $xvfb_pid) with openbox; $rounds rounds of $seconds s"

ended_early() {
  local status=0
  wait "$2" || status=$?
  forget "$2"
  die "$1: the program ended early with status $status (see $3)"
}

# --- one run ----------------------------------------------------------------------------
declare -A samples # "column speed metric" -> values

record() { samples["$1 $2 $3"]+="$4 "; }

# run_one COLUMN KIND MODE ROUND: launches the program, waits for its first paint, sets the
# speed (MODE 10 or 0; min: 10, then minimised), measures one window, quits it; appends one
# line to the log and the samples.
run_one() {
  local column=$1 kind=$2 speed=$3 round=$4
  local level=$speed
  [ "$speed" != min ] || level=10
  local tag=$column-s$speed-r$round
  local watch=$runs/$tag.watch launch=$runs/$tag.launch out=$runs/$tag.out
  local title=ziruded
  [ "$kind" = xref ] && title=xref

  "$tools/damage_watch" --name "$title" --probe "$probe" --timeout 30 >"$watch" 2>"$runs/$tag.watch.err" &
  local watch_pid=$!
  pids+=("$watch_pid")
  wait_for_line "$watch" ready 10 || die "$tag: damage_watch did not start"
  if [ "$kind" = game ]; then
    "$tools/monotime" -o "$launch" "$game" >"$out" 2>&1 &
  else
    "$tools/monotime" -o "$launch" "$tools/xref" $((seconds + settle_s + 4)) "$level" >"$out" 2>&1 &
  fi
  local pid=$!
  pids+=("$pid")
  wait_for_line "$watch" paint 30 || die "$tag: no first paint seen (see $watch, $runs/$tag.watch.err, $out)"
  local wid
  wid=$(awk '$1 == "target" { print $2 }' "$watch")

  sleep "$settle_s"
  timeout 5 xdotool windowactivate --sync "$wid" || say "$tag: could not activate window $wid"
  if [ "$kind" = game ] && [ "$level" -gt 0 ]; then
    xdotool key --delay 0 End # the scroll bar has the focus: End sets the top speed, 10
  fi
  if [ "$speed" = min ]; then
    # every window of the program, as when the desktop hides them all: the help window counts
    local shown w
    shown=$({ echo "$((wid))"; xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null || true; } | grep -Fxf <(managed_windows) | sort -u)
    for w in $shown; do xdotool windowminimize "$w"; done
    for _ in $(seq 100); do
      any_viewable $shown || break
      sleep 0.05
    done
  fi
  sleep "$speed_settle_s"

  local t0 c0 x0 w0 t1 c1 x1 w1 hwm
  t0=$(now)
  c0=$(thread_cpu_ns "$pid") || ended_early "$tag" "$pid" "$out"
  x0=$(thread_cpu_ns "$xvfb_pid")
  w0=$(ctx_switches "$pid")
  sleep "$seconds"
  t1=$(now)
  c1=$(thread_cpu_ns "$pid") || ended_early "$tag" "$pid" "$out"
  x1=$(thread_cpu_ns "$xvfb_pid")
  w1=$(ctx_switches "$pid")
  hwm=$(vm_hwm_kb "$pid")
  local threads
  threads=$(ctx_by_thread "$pid")
  [ "$speed" != min ] || timeout 5 xdotool windowactivate --sync "$wid" || say "$tag: could not restore window $wid"

  # quit: the game by Ctrl+Q; xref ends by itself a little after the window
  local q0 q1 qx status=0
  q0=$(now)
  if [ "$kind" = game ]; then
    xdotool key --delay 0 ctrl+q
  fi
  qx=$(now)
  sleep "$quit_timeout_s" &
  local timer=$!
  pids+=("$timer")
  local ended=""
  wait -n -p ended "$pid" "$timer" || status=$?
  q1=$(now)
  if [ "$ended" = "$timer" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    forget "$pid"
    die "$tag: still running $quit_timeout_s s after quitting"
  fi
  forget "$pid"
  kill "$timer" 2>/dev/null || true
  wait "$timer" 2>/dev/null || true
  forget "$timer"
  wait_for_line "$watch" gone 3 || true # it stops by itself when the window goes
  kill "$watch_pid" 2>/dev/null || true
  wait "$watch_pid" 2>/dev/null || true
  forget "$watch_pid"

  local tick quit_ms own=""
  if [ "$kind" = game ]; then
    # from the Ctrl+Q press as the watcher saw it reach the window (state bit 4: Control)
    quit_ms=$(awk -v b="$q1" '$1 == "key" && $4 == "q" && int($3 / 4) % 2 { printf "%.1f", (b - $2) / 1e6; exit }' "$watch")
    [ -n "$quit_ms" ] || die "$tag: the watcher saw no Ctrl+Q (see $watch)"
  else
    own=$(grep '^first=' "$out" || true)
    [ -n "$own" ] || die "$tag: xref printed no figures (see $out)"
    quit_ms=$(sed 's/.*quit=\([0-9]*\).*/\1/' <<<"$own" | awk -v b="$q1" '{ printf "%.1f", (b - $1) / 1e6 }')
  fi
  # frames within the window: rate, standard deviation and longest of the intervals
  tick=$(awk -v t0="$t0" -v t1="$t1" -v launch="$(cat "$launch")" '
    $1 == "paint" { paint = $2 }
    $1 == "frame" && $2 >= t0 && $2 <= t1 {
      if (n) { iv = ($2 - last) / 1e6; s += iv; sq += iv * iv; if (iv > mx) mx = iv }
      if (!n) first = $2
      last = $2; n++
    }
    END {
      k = n > 1 ? n - 1 : 1; mean = s / k; var = sq / k - mean * mean
      rate = n > 1 ? (n - 1) / ((last - first) / 1e9) : 0
      sd = n > 1 && var > 0 ? sqrt(var) : 0
      printf "frames=%d rate=%.2f sd_ms=%.3f max_ms=%.3f paint_ms=%.1f", n, rate, sd, mx, (paint - launch) / 1e6
    }' "$watch")

  local window_s cpu_s xvfb_s wakes
  window_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  wakes=$(awk -v a="$w0" -v b="$w1" -v s="$window_s" 'BEGIN { printf "%.1f", (b - a) / s }')
  cpu_s=$(cpu_between "$c0" "$c1")
  xvfb_s=$(cpu_between "$x0" "$x1")
  local line="$tag window_s=$window_s cpu_s=$cpu_s xvfb_cpu_s=$xvfb_s wakeups_per_s=$wakes $tick hwm_kb=$hwm quit_ms=$quit_ms"
  line+=" xdotool_ms=$(awk -v a="$q0" -v b="$qx" 'BEGIN { printf "%.1f", (b - a) / 1e6 }') exit=$status"
  line+=" threads(total switches): $threads"
  [ -z "$own" ] || line+=" own: $own"
  echo "$line" >>"$log"
  say "$line"

  record "$column" "$speed" cpu "$cpu_s"
  record "$column" "$speed" xvfb "$xvfb_s"
  record "$column" "$speed" wakes "$wakes"
  local key value
  for key in rate sd_ms max_ms paint_ms; do
    value=$(sed -n "s/.*\b$key=\([0-9.]*\).*/\1/p" <<<"$tick")
    record "$column" "$speed" "$key" "$value"
  done
  record "$column" any paint_ms "$(sed -n 's/.*\bpaint_ms=\([0-9.]*\).*/\1/p' <<<"$tick")"  # every launch
  record "$column" "$speed" hwm "$(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }')"
  record "$column" "$speed" quit "$quit_ms"
  if [ -n "$own" ]; then
    for key in rate sd_ms max_ms; do
      record "$column" "$speed" "own_$key" "$(sed -n "s/.*\b$key=\([0-9.]*\).*/\1/p" <<<"$own")"
    done
    record "$column" "$speed" own_paint_ms "$(awk -v l="$(cat "$launch")" '{ sub(/^first=/, "", $1); printf "%.1f", ($1 - l) / 1e6 }' <<<"$own")"
  fi
}

# run_bare ROUND: launch to first paint of the bare Qt window, then it is ended.
run_bare() {
  local tag=bare-r$1
  local watch=$runs/$tag.watch launch=$runs/$tag.launch
  "$tools/damage_watch" --name bare --probe "$probe" --timeout 30 >"$watch" 2>"$runs/$tag.watch.err" &
  local watch_pid=$!
  pids+=("$watch_pid")
  wait_for_line "$watch" ready 10 || die "$tag: damage_watch did not start"
  "$tools/monotime" -o "$launch" "$tools/bare_label" >"$runs/$tag.out" 2>&1 &
  local pid=$!
  pids+=("$pid")
  wait_for_line "$watch" paint 30 || die "$tag: no first paint seen (see $watch)"
  local paint_ms
  paint_ms=$(awk -v launch="$(cat "$launch")" '$1 == "paint" { printf "%.1f", ($2 - launch) / 1e6; exit }' "$watch")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  forget "$pid"
  wait_for_line "$watch" gone 3 || true
  kill "$watch_pid" 2>/dev/null || true
  wait "$watch_pid" 2>/dev/null || true
  forget "$watch_pid"
  echo "$tag paint_ms=$paint_ms" >>"$log"
  say "$tag paint_ms=$paint_ms"
  record bare 0 paint_ms "$paint_ms"
}

# --- the runs, in turns -----------------------------------------------------------------
for ((round = 1; round <= rounds; round++)); do
  run_bare "$round"
  for speed in 10 0 min; do
    order=(0 1)
    [ $((round % 2)) -eq 1 ] || order=(1 0)
    for i in "${order[@]}"; do run_one "${names[i]}" "${kinds[i]}" "$speed" "$round"; done
  done
done

# --- the table --------------------------------------------------------------------------
median() { tr ' ' '\n' | awk NF | sort -g | awk '{ v[NR] = $1 } END {
  if (!NR) { print "-"; exit }
  print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
med() { median <<<"${samples["$1 $2 $3"]:-}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
row() { # LABEL SPEED METRIC [no-ratio]
  local a b r
  a=$(med "${names[0]}" "$2" "$3")
  b=$(med "${names[1]}" "$2" "$3")
  r=$(ratio "$a" "$b")
  [ -z "${4:-}" ] || r="-"
  printf '%-38s %12s %12s %8s\n' "$1" "$a" "$b" "$r"
}
{
  echo
  echo "Medians of $rounds runs each, ${seconds} s windows, Xvfb $DISPLAY 1280x1024x24 + openbox"
  printf '%-38s %12s %12s %8s\n' "" "${names[0]}" "${names[1]}" "ratio"
  row "speed 10: CPU program (s)" 10 cpu
  row "speed 10: CPU Xvfb (s)" 10 xvfb
  row "speed 10: ticks/s (XDamage)" 10 rate
  row "speed 10: tick interval sd (ms)" 10 sd_ms
  row "speed 10: longest gap (ms)" 10 max_ms
  [ -z "${samples["${names[1]} 10 own_rate"]:-}" ] || {
    row "speed 10: xref's own ticks/s" 10 own_rate x
    row "speed 10: xref's own interval sd (ms)" 10 own_sd_ms x
    row "speed 10: xref's own longest (ms)" 10 own_max_ms x
  }
  row "speed 10: peak RSS VmHWM (MiB)" 10 hwm
  row "speed 10: launch to first paint (ms)" 10 paint_ms
  [ -z "${samples["${names[1]} 10 own_rate"]:-}" ] || row "speed 10: xref's own first expose (ms)" 10 own_paint_ms x
  row "speed 10: quit to exit (ms) *" 10 quit x
  row "speed 0: CPU program (s)" 0 cpu
  row "speed 0: CPU Xvfb (s)" 0 xvfb
  row "speed 0: frames/s (XDamage)" 0 rate
  row "speed 0: peak RSS VmHWM (MiB)" 0 hwm
  row "speed 0: launch to first paint (ms)" 0 paint_ms
  row "speed 0: wake-ups/s at rest" 0 wakes
  row "speed 10: wake-ups/s shown" 10 wakes
  row "minimised at 10: wake-ups/s" min wakes
  row "minimised at 10: CPU program (s)" min cpu
  row "minimised at 10: CPU Xvfb (s)" min xvfb
  bare=$(med bare 0 paint_ms)
  printf '%-38s %12s %12s %8s\n' "bare Qt label: launch to first paint" "$bare" "" ""
  printf '%-38s %12s %12s %8s\n' "launch to first paint, every run (ms)" \
    "$(med "${names[0]}" any paint_ms)" "$(med "${names[1]}" any paint_ms)" ""
  printf '%-38s %12s %12s %8s\n' "launch to first paint / bare Qt label" \
    "$(ratio "$(med "${names[0]}" any paint_ms)" "$bare")" "$(ratio "$(med "${names[1]}" any paint_ms)" "$bare")" ""
  echo "* ziruded: from the Ctrl+Q key press reaching its window (a copy seen by damage_watch)"
  echo "  to the process's end; xref has no Ctrl+Q: from its own printed quit time to its end."
  echo "Raw figures per run: $log"
} | tee -a "$log"
