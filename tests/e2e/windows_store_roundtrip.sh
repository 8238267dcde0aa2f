#!/usr/bin/env bash
# The Linux settings store and the Windows registry meet through the registry
# editor's files. A store that the Linux side wrote through its own code
# (morvek-einstellungen: the registry editor's export of the settings, an older
# REGEDIT4 file in Windows-1252 and Wine's export of a text with a line break read
# into it) is imported with Wine's `reg import`, as a double-click does, and exported
# again with `regedit /E`; that export, placed as the Linux store, holds every value
# as it was: umlauts, "€", the line break, the expandable text and the numbers.
# Usage: windows_store_roundtrip.sh BUILD_DIR LINUX_BIN_DIR FIXTURE_DIR
# Needs MORVEK_WINE_DISPLAY (scripts/test-windows.sh sets it) and the Linux build's
# morvek-einstellungen (the test is skipped without it).
set -euo pipefail
BUILD="$1"
LINUX="$2"
DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"
source "$HERE/wine.sh" "$BUILD"
TOOL="$LINUX/morvek-einstellungen"
if [ ! -x "$TOOL" ]; then
    echo "SKIP: no Linux build of morvek-einstellungen in $LINUX"
    exit 77
fi
WORK="$(mktemp -d /tmp/morvek-regtrip-XXXXXX)"
trap 'delete_settings; rm -rf "$WORK"' EXIT
delete_settings
KEYPATH='Software\Varnholt\Morvek_CSV'

# The Linux store, written by the store's own code.
export XDG_CONFIG_HOME="$WORK/linux"
for f in regedit_export.reg regedit4.reg wine_line_break.reg; do
    "$TOOL" --einlesen "$DATA/$f" >/dev/null 2>"$WORK/stderr.tool" || fail "$f not read into the store"
done
STORE="$XDG_CONFIG_HOME/morvek-csv/HKEY_CURRENT_USER.reg"
want="$("$TOOL" --zeigen "$KEYPATH")"
grep -q '"CSV_Datei"="C:\\\\Daten\\\\Stammdaten März.csv"' <<<"$want" || fail "the store lacks the umlaut: $want"

"$WINE" reg import "$(winpath "$STORE")" </dev/null >"$WORK/stderr.import" 2>&1 ||
    fail "reg import refused the store"
"$WINE" regedit /E "$(winpath "$WORK/export.reg")" "HKEY_CURRENT_USER\\$KEYPATH" </dev/null \
    >"$WORK/stderr.export" 2>&1 || fail "regedit /E failed"
[ -s "$WORK/export.reg" ] || fail "regedit /E wrote nothing"

# The registry editor's export as the Linux store, read as it stands.
mkdir -p "$WORK/back/morvek-csv"
cp "$WORK/export.reg" "$WORK/back/morvek-csv/HKEY_CURRENT_USER.reg"
got="$(XDG_CONFIG_HOME="$WORK/back" "$TOOL" --zeigen "$KEYPATH" 2>"$WORK/stderr.back")" ||
    fail "the export is no usable store"
# Wine keeps a key's values in name order: compared per key, in any order.
by_key() { awk '/^\[/ { key = $0; print key; next } NF { print key "\t" $0 }' | LC_ALL=C sort; }
if [ "$(by_key <<<"$want")" != "$(by_key <<<"$got")" ]; then
    diff <(by_key <<<"$want") <(by_key <<<"$got") >&2 || true
    fail "values changed on their way through the registry"
fi
echo "windows store round trip: 1 passed, 0 failed"
