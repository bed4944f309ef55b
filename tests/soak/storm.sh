#!/usr/bin/env bash
# Storm test: the game under Xvfb and a window manager (XS_WM) takes random input for the whole
# time: the soak's actions (clicks and double clicks, paddle drags some cancelled by Escape,
# keys, typing, minimise and restore, the help window shown and hidden), drags from a memo's
# selected text and window moves by the title bar. Half-way the window manager is killed and
# started again. Passes when the game is alive, both windows are managed with one taskbar entry
# between them, Ctrl+Q ends it with status 1, and its output holds no sanitizer report and no
# line outside the allow-list below.
#
#   storm.sh [--seconds N | --minutes N] [--seed N] [--program PATH] [--log FILE] [--events]
#
# The seed is random unless given, and printed first: `--seed N` with the same window manager
# replays the same sequence of actions. --events adds Qt's platform event log to the program's
# output (QT_LOGGING_RULES=qt.qpa.events=true), kept in the log folder.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

seconds=60
seed=$((SRANDOM % 1000000))
program="$repo/build-sanitize/app/ziruded"
input_log=
events=0
usage="usage: $0 [--seconds N | --minutes N] [--seed N] [--program PATH] [--log FILE] [--events]"
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --minutes) seconds=$(($2 * 60)); shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --log) input_log=$2; shift 2 ;;
    --events) events=1; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
input_log=${input_log:-${TMPDIR:-/tmp}/ziruded-storm-$seed.log}
program=$(realpath "$program")
replay="replay: XS_WM=${XS_WM:-openbox} $0 --seed $seed --seconds $seconds --program $program"

# What the program may write, one extended regex a line, each with why it is allowed. Empty:
# no storm under any of the four window managers, restarts included, has had Qt print a note.
ALLOWED=(
)
[ "$events" = 1 ] && ALLOWED+=('^qt\.qpa\.events')  # the event log asked for

# shellcheck source=../e2e/xsession.sh
source "$repo/tests/e2e/xsession.sh"
# shellcheck source=../e2e/speed_bar.sh
source "$repo/tests/e2e/speed_bar.sh"
source "$here/soak_actions.sh"
source "$here/storm_actions.sh"

xs_log "storm seed $seed under ${XS_WM:-openbox} for $seconds s ($replay)"
xs_begin
san_dir="$XS_DIR/sanitizers"
mkdir -p "$san_dir"
export ASAN_OPTIONS="log_path=$san_dir/asan:detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="log_path=$san_dir/ubsan:print_stacktrace=1:halt_on_error=1"
[ "$events" = 1 ] && export QT_LOGGING_RULES=qt.qpa.events=true

: >"$input_log"
t0=$EPOCHREALTIME
soak_note "storm seed $seed, $seconds s, $XS_WM, program $program, display $DISPLAY"
storm_fail() { xs_fail "$* (seed $seed, input log $input_log; $replay)"; }

soak_launch "$program" storm_fail

RANDOM=$seed
soak_random_phase "$seconds" storm_random_action storm_set_speed storm_restart_wm
xs_log "random phase over: $SOAK_ACTIONS actions"

storm_check_managed
soak_end ctrl-q
xs_wait_exit "$pid" 60 || storm_fail "the program did not end within 60 s after Ctrl+Q"
status=$XS_STATUS
soak_note "exit status $status"
if [ -n "$(find "$san_dir" -type f)" ]; then
    soak_report_sanitizers
    storm_fail "sanitizer reports"
fi
[ "$status" -eq 1 ] || storm_fail "exit status $status after Ctrl+Q, expected 1"
storm_check_output "$XS_LOG" || storm_fail "the program wrote lines outside the allow-list"
[ "$events" = 1 ] && cp "$XS_LOG" "${input_log%.log}-program.log"
xs_log "PASS: seed $seed, $SOAK_ACTIONS random actions in ${seconds}s under $XS_WM, restarted once, ended by Ctrl+Q with status 1"
