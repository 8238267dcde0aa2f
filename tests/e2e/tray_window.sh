#!/usr/bin/env bash
# The tray program in a real window: a virtual X display with a window manager
# and a notification-area host that starts after the program, as a late panel
# does. The tray icon appears; a second start shows the running program's settings
# window and ends; a right click opens the tray menu; "Einstellungen" shows the
# settings window modally with the loaded settings; "OK" saves them; "Beenden" from
# the tray ends the program with the window placement saved. A screenshot of the settings window is kept in
# ARTIFACTS (under build/, never committed).
# Usage: tray_window.sh BIN_DIR DATA_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1" "$2"
ARTIFACTS="$3"
mkdir -p "$ARTIFACTS"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

# A free display number.
display=
for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
wait_for 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

cd "$WORK"
unset QT_QPA_PLATFORM
"$BIN/morvek-csv" 2>"$WORK/stderr" &
app=$!
pids+=($app)

# The window shows for a second, then hides; the first cycle merges.
wait_for 30 test -f "$WORK/export.csv" || fail "no export file after the first cycle"
wait_for 10 test -f "$WORK/sicherung/Inventur.txt" || fail "record file not moved into the backup folder"
check_first_cycle

# The notification area appears only now.
trayer --edge top --align right --widthtype pixel --width 120 --height 40 --SetDockType true >/dev/null 2>&1 &
pids+=($!)

# The tray icon is a small window of the program inside trayer.
tray_icon() {
    local w geo
    for w in $(xdotool search --pid "$app" 2>/dev/null); do
        geo=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ {print $2}')
        [ -n "$geo" ] || continue
        local wdt=${geo%x*} hgt=${geo#*x}
        if [ "$wdt" -le 64 ] && [ "$hgt" -le 64 ] && [ "$wdt" -ge 8 ] &&
            xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
wait_for 15 tray_icon >/dev/null || fail "no tray icon in the notification area"

# The menu: a visible window of the program, wider than the icon, not the settings window.
tray_menu() {
    local w geo
    for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" != 'Morvek Dateien' ] || continue
        geo=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ {print $2}')
        [ -n "$geo" ] && [ "${geo%x*}" -gt 64 ] && { echo "$w"; return 0; }
    done
    return 1
}

# A second start hands over: the running program shows its settings window.
"$BIN/morvek-csv" 2>"$WORK/stderr-second" || fail "second start ended with an error"
wait_for 10 settings_window >/dev/null || fail "second start did not bring up the settings window"
kill -0 "$app" 2>/dev/null || fail "first instance ended after the second start"
# "Beenden" in the window (384, 55, 75 x 25) only ends the settings dialogue.
xdotool mousemove --window "$(settings_window)" 420 67 click 1
wait_for 10 no_settings_window || fail "settings window still shown after its \"Beenden\""
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "program ended after \"Beenden\" in the settings window"

# Right click, "Einstellungen" (first item).
choose 1
wait_for 10 settings_window >/dev/null || fail "settings window did not appear after \"Einstellungen\""
win=$(settings_window)
sleep 0.5
import -window root "$ARTIFACTS/settings-window.png" 2>/dev/null || xwd -root -silent > "$ARTIFACTS/settings-window.xwd"

# Change the device path, then "OK" (384, 24, 75 x 25): the settings are saved.
xdotool mousemove --window "$win" 100 36 click --repeat 3 1
xdotool key ctrl+a
xdotool type --delay 20 'NEU~Test.txt'
xdotool mousemove --window "$win" 420 36 click 1
wait_for 10 store_has '^"Morvek_Datei"="NEU~Test.txt"' || fail "\"OK\" did not save the edited setting"
store_has "^\"CSV_Datei\"=\"$WORK/master.csv\"" || fail "\"OK\" did not save the loaded settings"
wait_for 10 no_settings_window || fail "settings window still shown after \"OK\""
kill -0 "$app" 2>/dev/null || fail "program ended after \"OK\" in the settings window"

# Right click, "Beenden" (second item): the program ends, the placement is saved.
choose 2
wait_for 15 sh -c "! kill -0 $app 2>/dev/null" || fail "program still running after \"Beenden\""
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after \"Beenden\""
placement_saved || fail "window placement not saved"
echo "tray window: 1 passed, 0 failed"
