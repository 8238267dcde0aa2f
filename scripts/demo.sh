#!/usr/bin/env bash
# Fills build/demo/ with the stand-in device libraries, two simulated devices, a
# master list, output and backup folders and a settings store of its own (the
# user's own settings are never touched). Keeps an existing demo unless --reset.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEMO="$ROOT/build/demo"
BIN="$ROOT/build/bin"

if [ "${1:-}" = "--reset" ]; then
    rm -rf "$DEMO"
fi

mkdir -p "$DEMO"
# The libraries always come fresh from the build.
cp -f "$BIN/Gelmar.dll" "$BIN/Communication.dll" "$DEMO/"

if [ ! -e "$DEMO/.seeded" ]; then
    cp -r "$ROOT/demo/Geraete" "$DEMO/"
    cp "$ROOT/demo/stammliste.csv" "$DEMO/"
    mkdir -p "$DEMO/ausgabe" "$DEMO/sicherung"
    # The settings go into the demo's store through the store's own code (its lock,
    # its atomic replace, its folder and file modes), as an import on Windows would.
    reg_escape() { printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g'; }
    SEED="$(mktemp --suffix=.reg)"
    trap 'rm -f "$SEED"' EXIT
    {
        printf 'Windows Registry Editor Version 5.00\n\n'
        printf '[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]\n'
        printf '"Morvek_Datei"="%s"\n' "$(reg_escape '\Daten\~Inventur.txt')"
        printf '"CSV_Datei"="%s"\n' "$(reg_escape "$DEMO/stammliste.csv")"
        printf '"Pfad"="%s"\n' "$(reg_escape "$DEMO/ausgabe/")"
        printf '"Sicherungspfad"="%s"\n' "$(reg_escape "$DEMO/sicherung/")"
        printf '"Export_Datei"="%s"\n' "$(reg_escape "$DEMO/export.csv")"
        printf '"Trennzeichen"=";"\n'
        printf '"Anfuehrzeichen"=dword:00000000\n'
        printf '"Nur_Geraet"=dword:00000000\n'
        printf '"Lockup"=dword:00000000\n'
        printf '"Modus"=dword:00000001\n'
        printf '"LockupDatei"=""\n'
        printf '"Lockup_Geraet"=""\n'
        printf '\n'
    } > "$SEED"
    XDG_CONFIG_HOME="$DEMO/config" "$BIN/morvek-einstellungen" --einlesen "$SEED" >/dev/null
    touch "$DEMO/.seeded"
fi
