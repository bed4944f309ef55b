#!/usr/bin/env bash
# Soak test: the game under Xvfb and a window manager (XS_WM, default openbox) takes N seconds
# of random player input from a seeded sequence (clicks, double clicks, paddle drags with any
# button, the speed bar by mouse and keys, typing into the memos, the help window, minimise and
# restore), stays alive and answering all along, then ends the chosen way with the matching
# exit status and without any AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer
# report.
#
#   soak.sh [--seconds N] [--seed N] [--program PATH] [--end ctrl-q|quitter|wm-close] [--log FILE]
#
# Every action goes to the log (default /tmp/ziruded-soak-<seed>.log) with its time and where it
# was sent; the same seed gives the same sequence of actions.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

seconds=60
seed=1
program="$repo/build-sanitize/app/ziruded"
end_mode=ctrl-q
input_log=
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --end) end_mode=$2; shift 2 ;;
    --log) input_log=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--seed N] [--program PATH] [--end ctrl-q|quitter|wm-close] [--log FILE]" >&2
       exit 2 ;;
    esac
done
case "$end_mode" in
ctrl-q | quitter) expected_status=1 ;;
wm-close) expected_status=0 ;;
*) echo "unknown --end '$end_mode'" >&2; exit 2 ;;
esac
input_log=${input_log:-${TMPDIR:-/tmp}/ziruded-soak-$seed.log}
program=$(realpath "$program")

# shellcheck source=../e2e/xsession.sh
source "$repo/tests/e2e/xsession.sh"
# shellcheck source=../e2e/speed_bar.sh
source "$repo/tests/e2e/speed_bar.sh"
source "$here/soak_actions.sh"

xs_begin
san_dir="$XS_DIR/sanitizers"
mkdir -p "$san_dir"
export ASAN_OPTIONS="log_path=$san_dir/asan:detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="log_path=$san_dir/ubsan:print_stacktrace=1:halt_on_error=1"

: >"$input_log"
t0=$EPOCHREALTIME
soak_note "seed $seed, $seconds s, end by $end_mode, program $program, display $DISPLAY"

soak_launch "$program" xs_fail

RANDOM=$seed

# Every speed once, each checked on the bar, while the game runs.
for k in 0 1 2 3 4 5 6 7 8 9 10; do soak_set_speed "$k"; soak_pause_ms 300; done

soak_random_phase "$seconds" soak_random_action soak_set_speed

soak_end "$end_mode"
xs_wait_exit "$pid" 60 || xs_fail "the program did not end within 60 s after $end_mode (input log $input_log)"
status=$XS_STATUS
soak_note "exit status $status"
# Only a program built with a sanitizer can write a report: its code calls the runtime's hooks.
# No grep -q: readelf, its pipe closed early, would fail the pipeline.
if readelf --dyn-syms -W "$program" | grep -E '__(asan|ubsan)_' >/dev/null; then
    if [ -n "$(find "$san_dir" -type f)" ]; then
        soak_report_sanitizers
        xs_fail "sanitizer reports (input log $input_log)"
    fi
    sanitizers="no sanitizer report"
else
    sanitizers="SKIP sanitizer reports: $program is built without sanitizers"
fi
[ "$status" -eq "$expected_status" ] ||
    xs_fail "exit status $status after $end_mode, expected $expected_status (input log $input_log)"
xs_log "PASS: $SOAK_ACTIONS random actions in ${seconds}s, ended by $end_mode with status $status; $sanitizers"
