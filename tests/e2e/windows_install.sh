#!/usr/bin/env bash
# The x64 installer under Wine, along the README's way for a new user: a silent
# per-user installation puts the programs in a folder of their own and both shortcuts
# with that folder as working folder; started from there without the vendor
# libraries, or with one of them, the program says in a message box which one is
# missing and where both belong, and ends with 1; with both it starts; the shipped
# .reg file switches the merge on with the separator ";", so that once the master
# list and the export file are set the next cycle merges. Upgrades: the same version
# built anew, a newer version and the other architecture's build each replace the
# installed one in one step (one product listed, its files in place, the settings
# untouched); an older version is refused. The newer version comes while the program
# runs: the installer ends it as the end of a session does (the placement saved),
# replaces it and starts the new one, which goes on merging. A silent uninstallation
# removes every program file and the shortcuts, leaves the vendor libraries the user
# put there, and leaves the settings in the registry. Installed without the start at
# logon (ADDLOCAL=Programm), the choice holds through a newer version and the x86
# build of the same version.
# Usage: windows_install.sh BUILD_DIR
# Needs MORVEK_WINE_DISPLAY (scripts/test-windows.sh sets it), wixl and msiinfo.
set -euo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"
source "$HERE/wine.sh" "$BUILD"
MSI="$BUILD/Morvek-CSV-x64.msi"
WXS="$HERE/../../dist/windows/morvek-csv.wxs"
MAKE_MSI="$HERE/../../dist/windows/make-msi.sh"
STAGE="$BUILD/dist/windows/stage"
ANSWER="$(winpath "$BUILD/bin/morvek-test-answer.exe")"
WORK="$(mktemp -d /tmp/morvek-install-XXXXXX)"
WINEPREFIX_DIR="$BUILD/wineprefix"
pid=
folder=
# The installed products of the line, one "{ProductCode}|||Name" per line.
products() { "$WINE" uninstaller --list </dev/null 2>/dev/null | tr -d '\r' | grep '|||Morvek CSV' || true; }
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    local p
    for p in $(running_programs); do kill -9 "$p" 2>/dev/null; done
    local code
    for code in $(products | cut -d'|' -f1); do
        "$WINE" msiexec /x "$code" /qn </dev/null >/dev/null 2>&1 || true
    done
    # The vendor libraries the test put there, which an uninstallation leaves.
    if [ -n "$folder" ] && [ -d "$folder" ]; then
        rm -f "$folder/Gelmar.dll" "$folder/Communication.dll"
        rmdir "$folder" 2>/dev/null || true
    fi
    delete_settings
    rm -rf "$WORK"
}
trap cleanup EXIT
# A folder of Wine's user as this machine names it.
unixpath() { "$WINE" winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r'; }
userfolder() { "$WINE" cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r'; }
# install MSI [PROPERTY=VALUE...]: msiexec's status (0 done, 3010 done but a restart
# needed, 1603 failed).
install() {
    local msi="$1"
    shift
    "$WINE" msiexec /i "$(winpath "$msi")" /qn "$@" </dev/null >/dev/null 2>&1
}
# The programs morvek-csv.exe of this prefix that run, by process id: Wine's processes
# on this machine, those of other prefixes left out.
running_programs() {
    local p
    for p in $(pgrep -f 'morvek-csv\.exe$' || true); do
        tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX_DIR" || continue
        echo "$p"
    done
}
[ -f "$MSI" ] || fail "no installer $MSI"
[ -d "$STAGE" ] || fail "no staged installer files in $STAGE"
delete_settings
[ -z "$(products)" ] || fail "a Morvek CSV is installed already: $(products)"
install "$MSI" || fail "installation failed"

folder_win="$(userfolder LOCALAPPDATA)\\Programs\\Morvek CSV"
folder="$(unixpath "$folder_win")"
program_files=(morvek-csv.exe morvek-abgleich.exe Abgleich-einschalten.reg Anleitung.html
    Anleitung-Fenster.png Anleitung-Fenster-neu.png)
for f in "${program_files[@]}"; do
    [ -f "$folder/$f" ] || fail "$f not installed in $folder_win"
done
for f in Gelmar.dll Communication.dll; do
    [ ! -e "$folder/$f" ] || fail "the installer ships the stand-in $f"
done
programs="$(unixpath "$(userfolder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")"
links=("$programs/Morvek CSV.lnk" "$programs/StartUp/Morvek CSV.lnk")
for link in "${links[@]}"; do
    [ -f "$link" ] || fail "no shortcut $link"
    { read -r target; read -r working; } < <(python3 "$HERE/lnk_info.py" "$link")
    [ "$target" = "$folder_win\\morvek-csv.exe" ] || fail "shortcut $link points to $target"
    [ "${working%\\}" = "$folder_win" ] || fail "shortcut $link works in $working"
done
# The guide's entry in the Start menu.
guide_link="$programs/Anleitung.lnk"
[ -f "$guide_link" ] || fail "no shortcut $guide_link"
{ read -r target; read -r working; } < <(python3 "$HERE/lnk_info.py" "$guide_link")
[ "$target" = "$folder_win\\Anleitung.html" ] || fail "shortcut $guide_link points to $target"

# Wine starts what the Startup folder holds whenever its session starts again, after
# each end of a session below: the shortcut waits outside while the test starts the
# program itself, so that no second instance holds the instance lock.
startup_link="${links[1]}"
mv "$startup_link" "$WORK/startup.lnk"

mkdir -p "$WORK/Geraete"
export GELMAR_GERAETE="$(winpath "$WORK/Geraete")"
# Starts the installed program as the shortcuts do: in the installation folder, where
# it looks for the vendor libraries.
start_installed() {
    (cd "$folder" && exec "$WINE" "$folder_win\\morvek-csv.exe" </dev/null >"$WORK/stderr" 2>&1) &
    pid=$!
}
# Ends the running program as the end of the session does; it ends with 0.
end_session() {
    "$WINE" wineboot --end-session </dev/null >/dev/null 2>&1 || true
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit status $status after the end of the session"
}

# The README's next step not taken yet, or only half: the box names the missing
# library and the folder; once it is answered the program ends with 1.
for present in "" Gelmar.dll Communication.dll; do
    rm -f "$folder/Gelmar.dll" "$folder/Communication.dll"
    [ -n "$present" ] && cp "$BUILD/bin/$present" "$folder/"
    missing=Gelmar.dll
    [ "$present" = Gelmar.dll ] && missing=Communication.dll
    start_installed
    box="$("$WINE" "$ANSWER" morvek-csv 30 </dev/null 2>/dev/null)" ||
        fail "no message box without $missing"
    expected="$missing fehlt!
Gelmar.dll und Communication.dll des Geräteherstellers gehören in den Ordner $folder_win!
Programm wird beendet!"
    [ "$box" = "$expected" ] || fail "the box without $missing says: $box"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 1 ] || fail "exit status $status after the box without $missing"
    grep -q "$missing fehlt!" "$WORK/stderr" || fail "standard error does not name $missing"
done

cp "$BUILD/bin/Gelmar.dll" "$BUILD/bin/Communication.dll" "$folder/"
start_installed
# Past the library check, the program writes the defaults of a fresh store: device
# only. The separator's box shows the empty value it read, so "OK" would store none.
started() { query Startwerte | grep -Eq '^ +Nur_Geraet +REG_DWORD +0x1$'; }
wait_for 30 started || fail "the installed program did not start"
end_session
! query Startwerte | grep -Eq '^ +Trennzeichen +REG_SZ +[^ ]' ||
    fail "a first start stores a separator: $(query Startwerte)"

"$WINE" reg import "$folder_win\\Abgleich-einschalten.reg" </dev/null >/dev/null 2>&1 ||
    fail "Abgleich-einschalten.reg not imported"
merge_on() {
    query Startwerte | grep -Eq '^ +Nur_Geraet +REG_DWORD +0x0$' &&
        query Startwerte | grep -Eq '^ +Trennzeichen +REG_SZ +;$'
}
wait_for 10 merge_on || fail "the merge is not switched on: $(query Startwerte)"

# What the user sets in "Einstellungen" next, as "OK" stores it: the device's file,
# the folders, the master list and the export file. The next start merges.
mkdir -p "$WORK/Geraete/1/Daten" "$WORK/ausgabe" "$WORK/sicherung"
printf 'A;3\r\n' >"$WORK/Geraete/1/Daten/~Inventur.txt"
printf 'A;10;Schrauben\r\nB;4\r\n' >"$WORK/stamm.csv"
for value in "Morvek_Datei=\\Daten\\~Inventur.txt" "Pfad=$(winpath "$WORK/ausgabe")\\" \
    "Sicherungspfad=$(winpath "$WORK/sicherung")\\" "CSV_Datei=$(winpath "$WORK/stamm.csv")" \
    "Export_Datei=$(winpath "$WORK/export.csv")"; do
    "$WINE" reg add "$KEY\\Startwerte" /v "${value%%=*}" /t REG_SZ /d "${value#*=}" /f \
        </dev/null >/dev/null 2>&1 || fail "setting ${value%%=*} not stored"
done
start_installed
wait_for 60 test -f "$WORK/export.csv" || fail "no merge after the README's steps"
[ "$(cat "$WORK/export.csv")" = $'A;3;Schrauben\r\nB;4\r' ] ||
    fail "export file: $(od -c "$WORK/export.csv" | head)"
# It goes on running: the newer version comes while it runs, as it does when the
# program starts at logon. The Startup shortcut is the installation's again.
settings_before="$(query Startwerte)"
rm -f "$WORK/startup.lnk"

# Upgrades. The other builds are made here from the build's staged files, each
# program file marked, so that the installed files tell which build put them there.
version="$(msiinfo export "$MSI" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" {print $2}')"
[[ "$version" =~ ^([0-9]+\.[0-9]+)\.([0-9]+)$ ]] || fail "installer version $version"
newer="${BASH_REMATCH[1]}.$((BASH_REMATCH[2] + 1))"
newest="${BASH_REMATCH[1]}.$((BASH_REMATCH[2] + 2))"
# make_msi NAME ARCH VERSION: $WORK/NAME.msi, its programs ending with the mark NAME.
make_msi() {
    local stage="$WORK/stage-$1" f
    cp -r "$STAGE" "$stage"
    for f in morvek-csv.exe morvek-abgleich.exe; do printf '%s' "$1" >>"$stage/$f"; done
    "$MAKE_MSI" "$WXS" "$stage" "$2" "$3" "$WORK/$1.msi" >/dev/null 2>&1 || fail "$1.msi not built"
}
# installed_is NAME: one product of the line, NAME's programs in the folder.
installed_is() {
    [ "$(products | wc -l)" -eq 1 ] || fail "after $1: installed are $(products)"
    local f
    for f in morvek-csv.exe morvek-abgleich.exe; do
        cmp -s "$folder/$f" "$WORK/stage-$1/$f" || fail "after $1: $f is not $1's"
    done
    for link in "${links[@]}" "$guide_link"; do
        [ -f "$link" ] || fail "after $1: no shortcut $link"
    done
    [ "$(query Startwerte)" = "$settings_before" ] || fail "after $1: the settings changed"
}
# one_program_runs: the installer's start of the installed program.
one_program_runs() { [ "$(running_programs | wc -l)" -eq 1 ]; }
no_program_runs() { [ -z "$(running_programs)" ]; }
make_msi newer x64 "$newer"
make_msi rebuilt x64 "$newer"
make_msi older x64 "$version"
make_msi other x86 "$newest"
make_msi other-same x86 "$newer"

# The newer version over the running program: the installer ends it as the end of
# the session does (it saves the placement and ends with 0), installs without a
# restart pending (status 0, not 3010) and starts the new program in the
# installation folder, which merges the next delivery.
"$WINE" reg delete "$KEY\\Forms" /f </dev/null >/dev/null 2>&1 || true
status=0
install "$WORK/newer.msi" /l*v "$(winpath "$WORK/newer.log")" || status=$?
[ "$status" -eq 0 ] || fail "the newer version over the running program: status $status"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the running program ended with $status during the upgrade"
placement="$(query 'Forms\Form15')"
for name in Left Top Width Height Maximized; do
    grep -Eq "^ +$name +REG_DWORD" <<<"$placement" || fail "the upgrade's end saved no $name"
done
installed_is newer
products | grep -q "|||Morvek CSV (64 Bit)$" || fail "the product's name: $(products)"
wait_for 30 one_program_runs ||
    fail "the new program was not started: $(grep -a -E 'StartProgram|MORVEK_NEU' "$WORK/newer.log")"
printf 'A;4\r\n' >"$WORK/Geraete/1/Daten/~Inventur.txt"
merged_again() { [ "$(cat "$WORK/export.csv")" = $'A;4;Schrauben\r\nB;4\r' ]; }
wait_for 60 merged_again || fail "the new program did not merge: $(od -c "$WORK/export.csv" | head)"

# The same version built anew, the same way; an older one is refused before anything
# changes, the program left running.
install "$WORK/rebuilt.msi" || fail "the same version built anew not installed"
installed_is rebuilt
wait_for 30 one_program_runs || fail "after rebuilt: $(running_programs | wc -l) programs run"
before_refusal="$(running_programs)"
! install "$WORK/older.msi" || fail "an older version installed over a newer one"
installed_is rebuilt
[ "$(running_programs)" = "$before_refusal" ] || fail "the refused installation ended the program"
install "$WORK/other.msi" || fail "the x86 build not installed over the x64 one"
installed_is other
products | grep -q "|||Morvek CSV$" || fail "the x86 product's name: $(products)"
wait_for 30 one_program_runs || fail "after other: $(running_programs | wc -l) programs run"

# The vendor libraries are the user's: they stay, every program file goes. The
# running program is ended first and not started again.
"$WINE" msiexec /x "$(winpath "$WORK/other.msi")" /qn </dev/null >/dev/null 2>&1 ||
    fail "uninstallation failed"
[ -z "$(products)" ] || fail "still installed: $(products)"
wait_for 10 no_program_runs || fail "the program runs after the uninstallation"
left="$(cd "$folder" && ls -A | sort | tr '\n' ' ')"
[ "$left" = "Communication.dll Gelmar.dll " ] || fail "left in the installation folder: $left"
for link in "${links[@]}" "$guide_link"; do
    [ ! -e "$link" ] || fail "shortcut $link left behind"
done
settings_kept() { [ "$(query Startwerte)" = "$settings_before" ]; }
wait_for 10 settings_kept || fail "the settings went with the program: $(query Startwerte)"

# Without the start at logon: the choice holds through a newer version and through
# the x86 build of the same version.
install "$MSI" ADDLOCAL=Programm || fail "installation with ADDLOCAL=Programm failed"
[ -f "${links[0]}" ] || fail "ADDLOCAL=Programm: no Start-menu shortcut"
[ ! -e "$startup_link" ] || fail "ADDLOCAL=Programm installed the Startup shortcut"
for upgrade in newer other-same; do
    install "$WORK/$upgrade.msi" || fail "$upgrade.msi not installed"
    [ "$(products | wc -l)" -eq 1 ] || fail "after $upgrade: installed are $(products)"
    cmp -s "$folder/morvek-csv.exe" "$WORK/stage-$upgrade/morvek-csv.exe" ||
        fail "after $upgrade: morvek-csv.exe is not $upgrade's"
    [ -f "${links[0]}" ] || fail "after $upgrade: no Start-menu shortcut"
    [ ! -e "$startup_link" ] || fail "after $upgrade: the Startup shortcut is back"
done
"$WINE" msiexec /x "$(winpath "$WORK/other-same.msi")" /qn </dev/null >/dev/null 2>&1 ||
    fail "uninstallation failed"
rm -f "$folder/Gelmar.dll" "$folder/Communication.dll"
rmdir "$folder"
echo "windows install: 1 passed, 0 failed"
