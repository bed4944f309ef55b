#!/usr/bin/env bash
# Runs COMMAND [ARGS...], a test that starts weston (weston.sh), and once more, under a new weston,
# should it fail where weston itself crashed; the exit status is the last run's. weston 14
# (Debian 13) now and then dies of SIGSEGV as a window is hidden, in an idle callback of its own
# that posts an event to a freed resource (seen in about one run of aide1_test in twenty).
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
WS_CRASH_NOTE=$(mktemp)
export WS_CRASH_NOTE
trap 'rm -f "$WS_CRASH_NOTE"' EXIT
"$@"
status=$?
if [ "$status" -ne 0 ] && [ -s "$WS_CRASH_NOTE" ]; then
    printf '[%s] weston died of %s under the test (its log is above): once more, under a new weston\n' \
        "$(date +%T.%3N)" "$(cat "$WS_CRASH_NOTE")" >&2
    : >"$WS_CRASH_NOTE"
    "$@"
    status=$?
fi
exit "$status"
