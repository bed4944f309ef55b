#!/usr/bin/env bash
# Memory over a long game: runs the game at speed 10 (End on the speed bar) under Xvfb and
# openbox for N seconds, samples its resident memory (VmRSS) every 10 s, and prints the
# samples, then the growth from the one-minute sample to the last.
#
#   bash bench/memory_soak.sh [--seconds N] [--program PATH]
#
# Defaults: 600 s, BUILD/app/ziruded where BUILD is $BUILD_DIR or build/. A measurement, not
# a test: it fails only when the game cannot be run or dies.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=600
program="${BUILD_DIR:-$repo/build}/app/ziruded"
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--program PATH]" >&2; exit 2 ;;
    esac
done
readonly sample_every=10  # s

# shellcheck source=../tests/e2e/xsession.sh
source "$repo/tests/e2e/xsession.sh"
# shellcheck source=../tests/e2e/speed_bar.sh
source "$repo/tests/e2e/speed_bar.sh"
xs_begin
xs_launch "$program"
pid=$XS_PID
main=$(xs_wait_managed_window "$pid" '^ziruded$')
[ -n "$main" ] || xs_fail "no main window"
speed_bar_to_end "$main"

figures() { /usr/bin/python3 "$repo/tests/e2e/figures.py" "$@"; }

samples="$XS_DIR/rss.txt"
echo "time_s rss_kb" | tee "$samples"
for ((t = 0; t <= seconds; t += sample_every)); do
    [ "$t" -eq 0 ] || sleep "$sample_every"
    xs_gone "$pid" && xs_fail "the game ended after ${t}s"
    echo "$t $(figures rss "$pid")" | tee -a "$samples"
done
figures growth "$samples" --from 60
xdotool key ctrl+q
xs_poll 10 xs_gone "$pid" || xs_fail "the game did not quit on Ctrl+Q"
