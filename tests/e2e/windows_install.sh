#!/usr/bin/env bash
# The x64 installer under Wine, along the README's way for a new user: a silent
# per-user installation puts the programs in a folder of their own and both shortcuts
# with that folder as working folder; started from there without the vendor
# libraries, or with one of them, the program says in a message box which one is
# missing and where both belong, and ends with 1; with both it starts; the shipped
# .reg file switches the merge on with the separator ";", so that once the master
# list and the export file are set the next cycle merges. Upgrades: the same version
# built anew, a newer version and the other architecture's build (both ways) each
# replace the installed one in one step (one product listed, its files in place, the
# settings and the vendor libraries untouched); an older version is refused. An
# upgrade while the program runs is refused before anything changes (status 1603,
# the message in the log), the program still running; once it is ended the upgrades
# go through. A silent uninstallation removes every program file and the shortcuts,
# leaves the vendor libraries the user put there, and leaves the settings in the
# registry. The feature choice stays on every upgrade: the start at logon, installed
# by default, stays, and so does its absence after ADDLOCAL=Programm, in a quiet
# upgrade and in one with the user interface, until an upgrade names the feature.
# Usage: windows_install.sh BUILD_DIR
# Needs MORVEK_WINE_DISPLAY (scripts/test-windows.sh sets it), wixl and msiinfo.
set -Eeuo pipefail
# A command that fails outside a check of its own ends the test with its line named.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"
source "$HERE/wine.sh" "$BUILD"
MSI="$BUILD/Morvek-CSV-x64.msi"
WXS="$HERE/../../dist/windows/morvek-csv.wxs"
STAGE="$BUILD/dist/windows/stage"
ANSWER="$(winpath "$BUILD/bin/morvek-test-answer.exe")"
WORK="$(mktemp -d /tmp/morvek-install-XXXXXX)"
pid=
folder=
# The installed products of the line, one "{ProductCode}|||Name" per line.
products() { "$WINE" uninstaller --list </dev/null 2>/dev/null | tr -d '\r' | grep '|||Morvek CSV' || true; }
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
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
# Wine right after an installer's end can fail such a call once: each is tried again.
unixpath() {
    local out try
    for try in 1 2 3 4 5; do
        out="$("$WINE" winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r')" && [ -n "$out" ] &&
            { printf '%s\n' "$out"; return 0; }
        sleep 1
    done
    fail "Wine does not name the folder of $1"
}
userfolder() {
    local out try
    for try in 1 2 3 4 5; do
        out="$("$WINE" cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')" &&
            [ -n "$out" ] && [ "$out" != "%$1%" ] && { printf '%s\n' "$out"; return 0; }
        sleep 1
    done
    fail "Wine does not name the folder %$1%"
}
install() { "$WINE" msiexec /i "$(winpath "$1")" /qn "${@:2}" </dev/null >/dev/null 2>&1; }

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
end_session
settings_before="$(query Startwerte)"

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
    (cd "$stage" && wixl -a "$2" -D Arch="$2" -D Version="$3" -o "$WORK/$1.msi" "$WXS") \
        >/dev/null 2>&1 || fail "$1.msi not built"
}
# installed_is NAME STARTUP: one product of the line, NAME's programs in the folder
# beside the vendor libraries, the Start menu's shortcuts, the one in the Startup
# folder if STARTUP is "with" and none if "without", the settings as they were.
installed_is() {
    [ "$(products | wc -l)" -eq 1 ] || fail "after $1: installed are $(products)"
    local f
    for f in morvek-csv.exe morvek-abgleich.exe; do
        cmp -s "$folder/$f" "$WORK/stage-$1/$f" || fail "after $1: $f is not $1's"
    done
    for f in Gelmar.dll Communication.dll; do
        cmp -s "$folder/$f" "$BUILD/bin/$f" || fail "after $1: the vendor's $f is not kept"
    done
    for link in "${links[0]}" "$guide_link"; do
        [ -f "$link" ] || fail "after $1: no shortcut $link"
    done
    case $2 in
    with) [ -f "$startup_link" ] || fail "after $1: the start at logon is gone" ;;
    without) [ ! -e "$startup_link" ] || fail "after $1: the start at logon is back" ;;
    esac
    [ "$(query Startwerte)" = "$settings_before" ] || fail "after $1: the settings changed"
}
make_msi rebuilt x64 "$version"
make_msi newer x64 "$newer"
make_msi older x64 "$version"
make_msi other x86 "$newest"
make_msi back x64 "$newest"

# An upgrade while the program runs is refused before anything changes, with the
# message that says to end the program first (in a quiet installation: in the log,
# status 1603); the old program goes on running. Once it is ended, the same upgrade
# goes through. The program runs for certain once it has merged the device's next
# record file.
printf 'A;5\r\n' >"$WORK/Geraete/1/Daten/~Inventur.txt"
start_installed
merged_again() { grep -q '^A;5;Schrauben' "$WORK/export.csv"; }
wait_for 60 merged_again || fail "the installed program did not start again"
installed_before="$(cd "$folder" && sha256sum -- * | sort)"
status=0
"$WINE" msiexec /i "$(winpath "$WORK/newer.msi")" /qn /l*v "$(winpath "$WORK/running.log")" \
    </dev/null >/dev/null 2>&1 || status=$?
# 1603 (the installation failed), of which a Linux process status keeps the low byte.
[ "$status" -eq $((1603 % 256)) ] || fail "an upgrade over the running program ends with $status"
# The log's umlauts depend on its encoding: the message is found by its plain words.
tr -d '\000\r' <"$WORK/running.log" | grep -q "Bitte beenden Sie das Programm" ||
    fail "the refusal's message is not in the log"
[ "$(query Startwerte)" = "$settings_before" ] || fail "the refused upgrade changed the settings"
[ "$(cd "$folder" && sha256sum -- * | sort)" = "$installed_before" ] ||
    fail "the refused upgrade changed the installation folder"
[ "$(products | wc -l)" -eq 1 ] || fail "after the refused upgrade: installed are $(products)"
kill -0 "$pid" 2>/dev/null || fail "the running program ended during the refused upgrade"
end_session
# The next program starts Wine's session again (the Startup folder still empty).
mv "$WORK/startup.lnk" "$startup_link"
install "$WORK/rebuilt.msi" || fail "the same version built anew not installed"
installed_is rebuilt with
install "$WORK/newer.msi" || fail "the newer version not installed"
installed_is newer with
products | grep -q "|||Morvek CSV (64 Bit)$" || fail "the product's name: $(products)"
! install "$WORK/older.msi" || fail "an older version installed over a newer one"
installed_is newer with
install "$WORK/other.msi" || fail "the x86 build not installed over the x64 one"
installed_is other with
products | grep -q "|||Morvek CSV$" || fail "the x86 product's name: $(products)"
install "$WORK/back.msi" || fail "the x64 build not installed over the x86 one"
installed_is back with

# The vendor libraries are the user's: they stay, every program file goes.
"$WINE" msiexec /x "$(winpath "$WORK/back.msi")" /qn </dev/null >/dev/null 2>&1 ||
    fail "uninstallation failed"
[ -z "$(products)" ] || fail "still installed: $(products)"
left="$(cd "$folder" && ls -A | sort | tr '\n' ' ')"
[ "$left" = "Communication.dll Gelmar.dll " ] || fail "left in the installation folder: $left"
for link in "${links[@]}" "$guide_link"; do
    [ ! -e "$link" ] || fail "shortcut $link left behind"
done
settings_kept() { [ "$(query Startwerte)" = "$settings_before" ]; }
wait_for 10 settings_kept || fail "the settings went with the program: $(query Startwerte)"

# Installed without the start at logon, it stays without it through the same version
# built anew, a newer one (with the user interface, as a double-click installs it:
# no /qn), the x86 build and the x64 one again; an upgrade that names the feature
# brings it back, and the next one keeps it.
install "$MSI" ADDLOCAL=Programm || fail "installation with ADDLOCAL=Programm failed"
[ "$(products | wc -l)" -eq 1 ] || fail "after ADDLOCAL=Programm: installed are $(products)"
[ ! -e "$startup_link" ] || fail "ADDLOCAL=Programm installs the start at logon"
while read -r name startup arguments; do
    # shellcheck disable=SC2086 # the arguments are words of msiexec's command line
    "$WINE" msiexec /i "$(winpath "$WORK/$name.msi")" $arguments </dev/null >/dev/null 2>&1 ||
        fail "$name.msi $arguments not installed over the one without the start at logon"
    installed_is "$name" "$startup"
done <<'STEPS'
rebuilt without /qn
newer without
other without /qn
back without /qn
other with /qn ADDLOCAL=Programm,Autostart
back with /qn
STEPS
"$WINE" msiexec /x "$(winpath "$WORK/back.msi")" /qn </dev/null >/dev/null 2>&1 ||
    fail "uninstallation failed"
[ -z "$(products)" ] || fail "still installed: $(products)"
rm -f "$folder/Gelmar.dll" "$folder/Communication.dll"
rmdir "$folder"
echo "windows install: 1 passed, 0 failed"
