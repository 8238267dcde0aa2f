#!/usr/bin/env bash
# Takes the guide's pictures of the settings window "Morvek Dateien" from the program
# itself: build-win64/'s morvek-csv.exe under Wine at 96 dpi on a virtual display of its
# own, once as a fresh installation shows it and once with the merge on and the guide's
# example settings, each brought up by a second start as a user does, and captured as
# the X display shows it:
#   dist/anleitung/Anleitung-Fenster-neu.png   a fresh installation
#   dist/anleitung/Anleitung-Fenster.png       the guide's example settings
# Needs scripts/build-windows.sh win64 first. Uses the build's Wine prefix: its dpi is
# set to 96 for the run and put back, the program's settings are removed afterwards; not
# while scripts/test-windows.sh runs.
#   scripts/guide-screenshots.sh [OUTPUT_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-win64"
OUT="$(realpath -m "${1:-$ROOT/dist/anleitung}")"
[ -x "$BUILD/bin/morvek-csv.exe" ] || { echo "no $BUILD/bin/morvek-csv.exe: scripts/build-windows.sh win64" >&2; exit 1; }
export WINEPREFIX="$BUILD/wineprefix"

XVFB_OUT="$(mktemp)"
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$XVFB_OUT" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$XVFB_OUT" ] && break; sleep 0.1; done
export MORVEK_WINE_DISPLAY=":$(head -n1 "$XVFB_OUT")"
export DISPLAY="$MORVEK_WINE_DISPLAY"
rm -f "$XVFB_OUT"
source "$ROOT/tests/e2e/lib.sh"
source "$ROOT/tests/e2e/wine.sh" "$BUILD"
WORK="$(mktemp -d /tmp/morvek-guide-XXXXXX)"
DESKTOP='HKCU\Control Panel\Desktop'
pid=
dpi_before=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    delete_settings
    if [ -n "$dpi_before" ]; then
        "$WINE" reg add "$DESKTOP" /v LogPixels /t REG_DWORD /d "$((dpi_before))" /f </dev/null >/dev/null 2>&1 || true
    else
        "$WINE" reg delete "$DESKTOP" /v LogPixels /f </dev/null >/dev/null 2>&1 || true
    fi
    wineserver -k >/dev/null 2>&1 || true
    kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$BUILD/wine-run.sh" # the prefix, made once
wineserver -p
dpi_before="$("$WINE" reg query "$DESKTOP" /v LogPixels </dev/null 2>/dev/null | tr -d '\r' |
    awk '$1 == "LogPixels" {print $3}')" || true
"$WINE" reg add "$DESKTOP" /v LogPixels /t REG_DWORD /d 96 /f </dev/null >/dev/null 2>&1

# The stand-in libraries in the working folder, no device attached: the cycles find
# nothing to fetch and the window is all there is to see.
cp "$BUILD/bin/Gelmar.dll" "$BUILD/bin/Communication.dll" "$WORK/"
mkdir -p "$WORK/Geraete"
export GELMAR_GERAETE="$(winpath "$WORK/Geraete")"
program="$(winpath "$BUILD/bin/morvek-csv.exe")"

# shot NAME [REG_FILE]: the window with the settings of REG_FILE (none: a fresh store).
shot() {
    delete_settings
    if [ -n "${2:-}" ]; then
        "$WINE" reg import "$(winpath "$2")" </dev/null >/dev/null 2>&1 || fail "settings not imported"
    fi
    (cd "$WORK" && exec "$WINE" "$program" </dev/null >"$WORK/stderr" 2>&1) &
    pid=$!
    # The first second's window comes and goes; then a second start shows it again.
    wait_for 60 settings_window >/dev/null || fail "the window did not show"
    wait_for 30 no_settings_window || fail "the window did not hide after the first second"
    "$WINE" "$program" </dev/null >/dev/null 2>&1 || fail "second start failed"
    wait_for 15 settings_window >/dev/null || fail "the second start did not show the window"
    # The focus on "OK" (the tab order's third), so that no caret covers a character.
    local window
    window="$(settings_window)"
    xdotool windowfocus --sync "$window" key Tab Tab 2>/dev/null || true
    sleep 1 # the first paint
    import -window "$window" "$OUT/$1" || fail "no picture $1"
    "$WINE" wineboot --end-session </dev/null >/dev/null 2>&1 || true
    wait "$pid" || true
    pid=
    echo "$OUT/$1"
}

shot Anleitung-Fenster-neu.png
cat >"$WORK/beispiel.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Varnholt\Morvek_CSV\Startwerte]
"Morvek_Datei"="\\Daten\\~Inventur.txt"
"Pfad"="C:\\Daten\\Ausgabe\\"
"Sicherungspfad"="C:\\Daten\\Sicherung\\"
"CSV_Datei"="C:\\Daten\\Stammliste.csv"
"Export_Datei"="C:\\Daten\\Export.csv"
"Trennzeichen"=";"
"Anfuehrzeichen"=dword:00000000
"Nur_Geraet"=dword:00000000
"Modus"=dword:00000001
"Lockup"=dword:00000000

REG
shot Anleitung-Fenster.png "$WORK/beispiel.reg"
