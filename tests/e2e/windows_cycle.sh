#!/usr/bin/env bash
# morvek-csv.exe of the Windows build under Wine, on the run's virtual display, with
# the stand-in devices: the first cycle leaves the same files as the Linux program;
# the settings are in the prefix's HKEY_CURRENT_USER (read back with `reg query`); a
# second start brings up the settings window of the running one (screenshot kept in
# ARTIFACTS); a close request ends only that modal show; the tray icon docks in an X
# notification area (trayer), and its menu opens on a right click and brings up the
# settings window again; the session's end saves the placement and ends the program
# with 0.
# With MORVEK_FIRST_CYCLE_ONLY=1, the first cycle, its settings and the session's end
# only: the i686 build in the emulated machine, which has no notification area
# (tests/i686/stage.sh); the windows and the tray are the same code in both builds.
# Usage: windows_cycle.sh BUILD_DIR DATA_DIR ARTIFACTS_DIR
# Needs MORVEK_WINE_DISPLAY (scripts/test-windows.sh sets it).
set -euo pipefail
BUILD="$1"
source "$(dirname "$0")/common.sh" "$BUILD/bin" "$2"
source "$(dirname "$0")/wine.sh" "$BUILD"
ARTIFACTS="$3"
FIRST_CYCLE_ONLY="${MORVEK_FIRST_CYCLE_ONLY:-0}"
export DISPLAY="$MORVEK_WINE_DISPLAY"
pid=
panel=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$panel" ] && kill "$panel" 2>/dev/null
    delete_settings
    rm -rf "$WORK"
}
trap cleanup EXIT

# As a text of a .reg file: every backslash doubled.
regtext() {
    local p
    p=$(winpath "$1")
    printf '%s' "${p//\\/\\\\}"
}
export GELMAR_GERAETE="$(winpath "$WORK/Geraete")"

# The settings of an existing installation, less the Lockup switch, which the
# program writes itself as its default.
delete_settings
cat >"$WORK/settings.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]
"Morvek_Datei"="\\\\Daten\\\\~Inventur.txt"
"CSV_Datei"="$(regtext "$WORK/master.csv")"
"Pfad"="$(regtext "$WORK/ausgabe")\\\\"
"Sicherungspfad"="$(regtext "$WORK/sicherung")\\\\"
"Export_Datei"="$(regtext "$WORK/export.csv")"
"Trennzeichen"=";"
"Anfuehrzeichen"=dword:00000000
"Nur_Geraet"=dword:00000000
"Modus"=dword:00000001

REG
"$WINE" reg import "$(winpath "$WORK/settings.reg")" </dev/null >/dev/null 2>&1 ||
    fail "settings not imported"

# A notification area on the display; Wine docks its tray icons there.
if [ "$FIRST_CYCLE_ONLY" != 1 ]; then
    trayer --edge top --align right --widthtype pixel --width 120 --height 40 --SetDockType true \
        >/dev/null 2>&1 &
    panel=$!
fi

cd "$WORK"
"$WINE" "$(winpath "$BUILD/bin/morvek-csv.exe")" </dev/null >"$WORK/stderr" 2>&1 &
pid=$!

wait_for 60 test -f "$WORK/export.csv" || fail "no export file after the first cycle"
wait_for 10 test -f "$WORK/sicherung/Inventur.txt" || fail "record file not moved into the backup folder"
check_first_cycle

settings=$(query Startwerte)
grep -Eq '^ +Modus +REG_DWORD +0x1$' <<<"$settings" || fail "Modus not in the registry: $settings"
grep -Eq '^ +Pfad +REG_SZ +Z:.*\\ausgabe\\$' <<<"$settings" || fail "Pfad not in the registry"
grep -Eq '^ +Lockup +REG_DWORD +0x0$' <<<"$settings" || fail "the default of Lockup not written"

end_session() {
    "$WINE" wineboot --end-session </dev/null >/dev/null 2>&1 || true
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit status $status after the end of the session"
}
if [ "$FIRST_CYCLE_ONLY" = 1 ]; then
    end_session
    echo "windows cycle (first cycle only): 1 passed, 0 failed"
    exit 0
fi

# The docked icon: a small window of Wine's explorer on the screen.
tray_icon() {
    local w geo pos
    for w in $(xdotool search --onlyvisible --class 'explorer.exe' 2>/dev/null); do
        geo=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ {print $2}')
        pos=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Position/ {print $2}')
        [ -n "$geo" ] && [ "${geo%x*}" -le 64 ] && [ "${geo#*x}" -le 64 ] && [ "${pos%%,*}" -lt 1280 ] &&
            { echo "$w"; return 0; }
    done
    return 1
}
# The menu: the program's window without a title.
tray_menu() {
    local w
    for w in $(xdotool search --onlyvisible --class 'morvek-csv.exe' 2>/dev/null); do
        [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ] && { echo "$w"; return 0; }
    done
    return 1
}
# A second start hands over to the running program, which shows its settings window.
"$WINE" "$(winpath "$BUILD/bin/morvek-csv.exe")" </dev/null >"$WORK/stderr-second" 2>&1 ||
    fail "second start ended with an error"
wait_for 15 settings_window >/dev/null || fail "second start did not bring up the settings window"
kill -0 "$pid" 2>/dev/null || fail "first instance ended after the second start"
sleep 0.5 # the first paint
mkdir -p "$ARTIFACTS"
import -window "$(settings_window)" "$ARTIFACTS/settings-window.png" ||
    fail "no screenshot of the settings window"

# A close request (taskkill without /f sends WM_CLOSE) ends only the modal show.
"$WINE" taskkill /im morvek-csv.exe </dev/null >/dev/null 2>&1 || true
wait_for 15 no_settings_window || fail "the close request left the settings window open"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the close request of the settings window ended the program"

# The tray menu brings it up again.
wait_for 15 tray_icon >/dev/null || fail "the tray icon is not docked in the notification area"
choose 1 # "Einstellungen"
wait_for 15 settings_window >/dev/null || fail "\"Einstellungen\" did not bring up the settings window"

# The session ends while the settings window is open.
end_session
placement=$(query 'Forms\Form15')
for name in Left Top Width Height Maximized; do
    grep -Eq "^ +$name +REG_DWORD" <<<"$placement" || fail "placement value $name not saved"
done
echo "windows cycle: 1 passed, 0 failed"
