#!/usr/bin/env bash
# Runs COMMAND [ARGS...] as a native Wayland client of a private weston with a seat, no X display;
# its exit status is the command's. Should weston itself die of a signal under it, the command
# runs once more under a new weston: weston 14 (Debian 13) now and then crashes as a window is
# hidden, in an idle callback of its own that posts an event to a freed resource (seen in about
# one run of aide1_test in twenty).
set -uo pipefail
source "$(dirname "$0")/weston.sh"
[ $# -gt 0 ] || xs_fail "usage: $0 COMMAND [ARGS...]"

crashed=$(mktemp)
trap 'rm -f "$crashed"' EXIT
# One run under a weston of its own, its session ended with it; writes weston's end to CRASHED
# when weston died of a signal.
under_weston() (
    ws_begin --seat
    QT_QPA_PLATFORM=wayland "$@"
    status=$?
    if [ "$status" -ne 0 ] && xs_gone "$WS_WESTON_PID"; then
        wait "$WS_WESTON_PID"
        weston_status=$?
        [ "$weston_status" -le 128 ] || echo "signal $((weston_status - 128))" >"$crashed"
    fi
    exit "$status"
)

under_weston "$@"
status=$?
if [ -s "$crashed" ]; then
    xs_log "weston died of $(cat "$crashed") under the command (its log is above): once more, under a new weston"
    : >"$crashed"
    under_weston "$@"
    status=$?
fi
exit "$status"
