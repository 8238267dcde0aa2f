#!/usr/bin/env bash
# The window's places and captions at 125 % and 150 %: the window suite's dpi tests
# once more with the prefix's dpi set to 120 and to 144 (the LogPixels value that
# Wine reads when a program starts), then the prefix's own dpi again, whatever
# happens. The tests check that they run at that dpi (MORVEK_EXPECT_DPI).
# Usage: windows_dpi.sh BUILD_DIR
# Needs MORVEK_WINE_DISPLAY (scripts/test-windows.sh sets it).
set -euo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"
source "$HERE/wine.sh" "$BUILD"
DESKTOP='HKCU\Control Panel\Desktop'
TESTS='WindowWin.*AtTheSystemsDpi'

before="$("$WINE" reg query "$DESKTOP" /v LogPixels </dev/null 2>/dev/null | tr -d '\r' |
    awk '$1 == "LogPixels" {print $3}')" || true
set_dpi() {
    "$WINE" reg add "$DESKTOP" /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
}
restore() {
    if [ -n "$before" ]; then
        set_dpi "$((before))" || true
    else
        "$WINE" reg delete "$DESKTOP" /v LogPixels /f </dev/null >/dev/null 2>&1 || true
    fi
}
trap restore EXIT

for dpi in 120 144; do
    set_dpi "$dpi" || fail "the dpi $dpi not set"
    MORVEK_EXPECT_DPI=$dpi "$WINE" "$BUILD/bin/morvek_shell_tests.exe" --gtest_filter="$TESTS" \
        </dev/null || fail "at $dpi dpi"
done
echo "windows dpi: 1 passed, 0 failed"
