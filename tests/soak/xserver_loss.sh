#!/usr/bin/env bash
# The X server goes away mid-game (speed 10 running): the game must end by itself within a
# few seconds with a non-zero status, neither hanging nor reporting success.
#
#   xserver_loss.sh [--program PATH]     (default build-sanitize/app/ziruded)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
program="$repo/build-sanitize/app/ziruded"
while [ $# -gt 0 ]; do
    case "$1" in
    --program) program=$2; shift 2 ;;
    *) echo "usage: $0 [--program PATH]" >&2; exit 2 ;;
    esac
done
readonly end_limit=10  # s allowed between the server's death and the game's

# shellcheck source=../e2e/xsession.sh
source "$repo/tests/e2e/xsession.sh"
# shellcheck source=../e2e/speed_bar.sh
source "$repo/tests/e2e/speed_bar.sh"
xs_begin
# The server dies on purpose: a leak report at such an exit is not the point here, but any
# other sanitizer report is.
san_dir="$XS_DIR/sanitizers"
mkdir -p "$san_dir"
export ASAN_OPTIONS="log_path=$san_dir/asan:detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="log_path=$san_dir/ubsan:print_stacktrace=1:halt_on_error=1"
xs_launch "$program"
pid=$XS_PID
main=$(xs_wait_managed_window "$pid" '^ziruded$')
[ -n "$main" ] || xs_fail "no main window"
speed_bar_to_end "$main"
sleep 2
xs_gone "$pid" && xs_fail "the game ended before the server was killed"

xs_log "killing Xvfb (pid $XS_XVFB_PID) under the running game"
kill -KILL "$XS_XVFB_PID"
killed_at=$EPOCHREALTIME
if ! xs_poll "$end_limit" xs_gone "$pid"; then
    xs_fail "the game still runs ${end_limit}s after the X server died"
fi
ended_at=$EPOCHREALTIME
status=0
wait "$pid" || status=$?
xs_log "the game ended $(awk -v a="$killed_at" -v b="$ended_at" 'BEGIN {printf "%.2f", b - a}') s after the server, status $status; its last words:"
tail -n 5 "$XS_LOG" >&2
for report in "$san_dir"/*; do
    [ -f "$report" ] || continue
    cat "$report" >&2
    xs_fail "sanitizer report $report"
done
[ "$status" -ne 0 ] || xs_fail "the game reported success (status 0) after losing its display"
xs_log "PASS: status $status"
