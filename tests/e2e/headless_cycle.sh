#!/usr/bin/env bash
# The tray program on the offscreen platform: it refuses to start with a runtime
# folder open to others; its first cycle fetches the device's record file and merges
# it; SIGTERM ends it like a log-off, saving the placement.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1" "$2"
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$WORK"' EXIT

cd "$WORK"
# A runtime folder that other users can enter: the program says so and does not start.
mkdir -m 777 "$XDG_RUNTIME_DIR/morvek-csv"
chmod 777 "$XDG_RUNTIME_DIR/morvek-csv"
status=0
QT_QPA_PLATFORM=offscreen timeout 30 "$BIN/morvek-csv" 2>"$WORK/stderr.refused" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with a runtime folder open to others"
grep -q "Laufzeitordner .*zugänglich.*nicht gestartet" "$WORK/stderr.refused" ||
    fail "no word of the runtime folder on standard error"
[ ! -e "$WORK/export.csv" ] || fail "a cycle ran"
chmod 700 "$XDG_RUNTIME_DIR/morvek-csv"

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
