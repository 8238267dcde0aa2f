#!/usr/bin/env bash
# The tray program on the offscreen platform: its first cycle fetches the device's
# record file and merges it; SIGTERM ends it like a log-off, saving the placement.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1" "$2"
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$WORK"' EXIT

cd "$WORK"
QT_QPA_PLATFORM=offscreen "$BIN/morvek-csv" 2>"$WORK/stderr" &
pid=$!

wait_for 30 test -f "$WORK/export.csv" || fail "no export file after the first cycle"
wait_for 10 test -f "$WORK/sicherung/Inventur.txt" || fail "record file not moved into the backup folder"
check_first_cycle

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
placement_saved || fail "window placement not saved"
echo "headless cycle: 1 passed, 0 failed"
