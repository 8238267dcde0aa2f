#!/usr/bin/env bash
# Linux: a fresh installation only reads the devices ("Nur Gerät auslesen" on, which
# the window does not let the user switch). The shipped Abgleich-einschalten.reg,
# the file Windows imports, read into the store with morvek-einstellungen (the
# store's own lock and atomic write), switches the merge on and keeps every other
# setting; the next start merges. A file that cannot be imported changes nothing.
# Usage: switch_merge_on.sh BIN_DIR DATA_DIR REG_FILE
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1" "$2"
REG="$3"
TOOL="$BIN/morvek-einstellungen"
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"

stop() {
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
}

# Device-only, as a fresh installation has it.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]\r\n"Nur_Geraet"=dword:00000001\r\n\r\n' \
    >"$WORK/nur-geraet.reg"
"$TOOL" --einlesen "$WORK/nur-geraet.reg" >/dev/null 2>"$WORK/stderr.tool" || fail "import failed"
store_has '^"Nur_Geraet"=dword:00000001$' || fail "device-only not set: $(store_text)"
QT_QPA_PLATFORM=offscreen "$BIN/morvek-csv" 2>"$WORK/stderr" &
pid=$!
wait_for 30 test -f "$WORK/ausgabe/~Inventur.txt" || fail "the device's record file not fetched"
# The merge would follow the transfer in the same cycle.
sleep 2
[ ! -e "$WORK/export.csv" ] || fail "merged although device-only is on"
stop

# Files that cannot be imported: a status of 1, the reason, the store unchanged.
before="$(store_text)"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Varnholt]\r\n' >"$WORK/loeschen.reg"
# Neither read nor waited for: a FIFO, a device, a folder (the kind is checked first).
mkfifo "$WORK/fifo.reg"
mkdir "$WORK/ordner.reg"
for bad in "$WORK/fifo.reg" /dev/zero "$WORK/ordner.reg"; do
    status=0
    timeout 10 "$TOOL" --einlesen "$bad" >/dev/null 2>"$WORK/stderr.tool" || status=$?
    [ "$status" -eq 1 ] || fail "status $status importing $bad"
    grep -q "keine gewöhnliche Datei" "$WORK/stderr.tool" || fail "no reason: $(cat "$WORK/stderr.tool")"
done
for bad in "$WORK/fehlt.reg" "$WORK/loeschen.reg"; do
    status=0
    "$TOOL" --einlesen "$bad" >/dev/null 2>"$WORK/stderr.tool" || status=$?
    [ "$status" -eq 1 ] || fail "status $status importing $bad"
    grep -q "$bad" "$WORK/stderr.tool" || fail "the file is not named: $(cat "$WORK/stderr.tool")"
done
grep -q 'Zeile 3: Löschanweisungen' "$WORK/stderr.tool" || fail "no reason: $(cat "$WORK/stderr.tool")"
[ "$(store_text)" = "$before" ] || fail "a refused import changed the store"

"$TOOL" --einlesen "$REG" >"$WORK/stdout.tool" 2>"$WORK/stderr.tool" || fail "Abgleich-einschalten.reg not imported"
grep -q "übernommen" "$WORK/stdout.tool" || fail "no word of the import"
store_has '^"Nur_Geraet"=dword:00000000$' || fail "the merge is not switched on: $(store_text)"
store_has "^\"CSV_Datei\"=\"$WORK/master.csv\"$" || fail "the import lost a setting: $(store_text)"
[ "$(head -c 2 "$STORE" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "the store is not in the registry editor's form"
[ "$(stat -c %a "$STORE")" = 600 ] || fail "the store is not the owner's only"

QT_QPA_PLATFORM=offscreen "$BIN/morvek-csv" 2>"$WORK/stderr" &
pid=$!
wait_for 30 test -f "$WORK/export.csv" || fail "no export file after the merge was switched on"
wait_for 10 test -f "$WORK/sicherung/Inventur.txt" || fail "record file not moved into the backup folder"
check_first_cycle
stop
echo "switch merge on: 1 passed, 0 failed"
