#!/usr/bin/env bash
# Runs COMMAND [ARGS...], a test that starts weston (weston.sh), and once more, under a new weston,
# should it fail where weston itself crashed; the exit status is the last run's. weston 14
# (Debian 13) now and then dies of SIGSEGV as a window is hidden, in an idle callback of its own
# that posts an event to a freed resource (seen in about one run of aide1_test in twenty).
set -uo pipefail
# shellcheck source=../e2e/xsession.sh
source "$(dirname "$0")/../e2e/xsession.sh"  # its log line; no session of its own here
[ $# -gt 0 ] || { xs_log "usage: $0 COMMAND [ARGS...]"; exit 2; }
WS_CRASH_NOTE=$(mktemp)
export WS_CRASH_NOTE
trap 'rm -f "$WS_CRASH_NOTE"' EXIT
"$@"
status=$?
if [ "$status" -ne 0 ] && [ -s "$WS_CRASH_NOTE" ]; then
    xs_log "weston died of $(cat "$WS_CRASH_NOTE") under the test (its log is above): once more, under a new weston"
    : >"$WS_CRASH_NOTE"
    "$@"
    status=$?
fi
exit "$status"
