#!/usr/bin/env bash
# The x64 installer under Wine: a silent per-user installation puts the programs in
# a folder of their own and both shortcuts with that folder as working folder; the
# installed program starts from there once the (stand-in) vendor libraries are put
# beside it; the shipped .reg file switches the merge on; a silent uninstallation
# removes the programs and shortcuts and leaves the settings in the registry.
# Usage: windows_install.sh BUILD_DIR
# Needs MORVEK_WINE_DISPLAY (scripts/test-windows.sh sets it).
set -euo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"
source "$HERE/wine.sh" "$BUILD"
MSI="$BUILD/Morvek-CSV-x64.msi"
WORK="$(mktemp -d /tmp/morvek-install-XXXXXX)"
pid=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    "$WINE" msiexec /x "$(winpath "$MSI")" /qn </dev/null >/dev/null 2>&1 || true
    delete_settings
    rm -rf "$WORK"
}
trap cleanup EXIT
# A folder of Wine's user as this machine names it.
unixpath() { "$WINE" winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r'; }
userfolder() { "$WINE" cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r'; }

[ -f "$MSI" ] || fail "no installer $MSI"
delete_settings
"$WINE" msiexec /i "$(winpath "$MSI")" /qn </dev/null >/dev/null 2>&1 || fail "installation failed"

folder_win="$(userfolder LOCALAPPDATA)\\Programs\\Morvek CSV"
folder="$(unixpath "$folder_win")"
for f in morvek-csv.exe morvek-abgleich.exe Abgleich-einschalten.reg; do
    [ -f "$folder/$f" ] || fail "$f not installed in $folder_win"
done
for f in Gelmar.dll Communication.dll; do
    [ ! -e "$folder/$f" ] || fail "the installer ships the stand-in $f"
done
programs="$(unixpath "$(userfolder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")"
for link in "$programs/Morvek CSV.lnk" "$programs/StartUp/Morvek CSV.lnk"; do
    [ -f "$link" ] || fail "no shortcut $link"
    { read -r target; read -r working; } < <(python3 "$HERE/lnk_info.py" "$link")
    [ "$target" = "$folder_win\\morvek-csv.exe" ] || fail "shortcut $link points to $target"
    [ "${working%\\}" = "$folder_win" ] || fail "shortcut $link works in $working"
done

# Started as the shortcut starts it: in the installation folder, where the program
# looks for the vendor libraries.
cp "$BUILD/bin/Gelmar.dll" "$BUILD/bin/Communication.dll" "$folder/"
mkdir -p "$WORK/Geraete"
export GELMAR_GERAETE="$(winpath "$WORK/Geraete")"
(cd "$folder" && exec "$WINE" "$folder_win\\morvek-csv.exe" </dev/null >"$WORK/stderr" 2>&1) &
pid=$!
# Past the library check, the program writes the defaults of a fresh store.
started() { query Startwerte | grep -Eq '^ +Nur_Geraet +REG_DWORD +0x1$'; }
wait_for 30 started || fail "the installed program did not start"
"$WINE" wineboot --end-session </dev/null >/dev/null 2>&1 || true
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after the end of the session"
rm -f "$folder/Gelmar.dll" "$folder/Communication.dll"

"$WINE" reg import "$folder_win\\Abgleich-einschalten.reg" </dev/null >/dev/null 2>&1 ||
    fail "Abgleich-einschalten.reg not imported"
# Polled, as the start above is, and shown when it fails: Wine starts the session's
# services again for the first programs after the end of a session.
merge_on() { query Startwerte | grep -Eq '^ +Nur_Geraet +REG_DWORD +0x0$'; }
wait_for 10 merge_on || fail "the merge is not switched on: $(query Startwerte)"

"$WINE" msiexec /x "$(winpath "$MSI")" /qn </dev/null >/dev/null 2>&1 || fail "uninstallation failed"
[ ! -e "$folder" ] || fail "installation folder left behind"
for link in "$programs/Morvek CSV.lnk" "$programs/StartUp/Morvek CSV.lnk"; do
    [ ! -e "$link" ] || fail "shortcut $link left behind"
done
settings_kept() { query Startwerte | grep -q 'Nur_Geraet'; }
wait_for 10 settings_kept || fail "the settings went with the program"
echo "windows install: 1 passed, 0 failed"
