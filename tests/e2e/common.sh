# Shared set-up of the end-to-end tests: a working folder with the device
# libraries, one simulated device holding a record file, a master list, output
# and backup folders, and a settings store of its own.
# Usage: source common.sh BIN_DIR DATA_DIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
BIN="$1"
DATA="$2"
WORK="$(mktemp -d /tmp/morvek-e2e-XXXXXX)"
export XDG_CONFIG_HOME="$WORK/config"
export GELMAR_GERAETE="$WORK/Geraete"
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C
STORE="$XDG_CONFIG_HOME/morvek-csv/HKEY_CURRENT_USER.reg"

cp "$BIN/Gelmar.dll" "$BIN/Communication.dll" "$WORK/"
mkdir -p "$WORK/Geraete/G1/Daten" "$WORK/ausgabe" "$WORK/sicherung" "$XDG_CONFIG_HOME/morvek-csv"
cp "$DATA/record.txt" "$WORK/Geraete/G1/Daten/~Inventur.txt"
cp "$DATA/master.csv" "$WORK/master.csv"
cat > "$STORE" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]
"Morvek_Datei"="\\\\Daten\\\\~Inventur.txt"
"CSV_Datei"="$WORK/master.csv"
"Pfad"="$WORK/ausgabe/"
"Sicherungspfad"="$WORK/sicherung/"
"Export_Datei"="$WORK/export.csv"
"Trennzeichen"=";"
"Anfuehrzeichen"=dword:00000000
"Nur_Geraet"=dword:00000000
"Lockup"=dword:00000000
"Modus"=dword:00000001
"LockupDatei"=""
"Lockup_Geraet"=""

REG
chmod 600 "$STORE"

# The merged files a first cycle must leave.
check_first_cycle() {
    cmp -s "$WORK/export.csv" "$DATA/export.expected" || fail "export file differs"
    cmp -s "$WORK/ausgabe/Nicht_angelegt.CSV" "$DATA/side.expected" || fail "side file differs"
    local backups=( "$WORK"/sicherung/~????????????????.txt )
    [ -f "${backups[0]}" ] || fail "no stamped backup copy"
    cmp -s "${backups[0]}" "$DATA/record.txt" || fail "backup copy differs"
    cmp -s "$WORK/sicherung/Inventur.txt" "$DATA/record.txt" || fail "processed record file not in the backup folder"
    [ ! -e "$WORK/Geraete/G1/Daten/~Inventur.txt" ] || fail "record file still on the device"
}

# The store as text, read through the store's own code (the program writes it as the
# registry editor writes its exports: UTF-16LE); store_has greps that text.
store_text() { "$BIN/morvek-einstellungen" --zeigen; }
store_has() { store_text | grep -q "$@"; }

placement_saved() {
    local text
    text="$(store_text)"
    grep -qi '^\[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Forms\\Form15\]' <<<"$text" &&
        grep -qi '^"Maximized"=dword:' <<<"$text" && grep -qi '^"Height"=dword:' <<<"$text"
}
