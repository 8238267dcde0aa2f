#!/usr/bin/env bash
# Runs the tests of the Windows build build-win64/ under 64-bit Wine (CTest, through
# build-win64/wine-run.sh), with one persistent wineserver for the whole run, ended
# afterwards. Extra arguments go to ctest (for instance -R merge).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-win64"
JOBS="$(nproc 2>/dev/null || echo 2)"
export WINEPREFIX="$BUILD/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# The window tests need an X display: a virtual one of this run's own (Xvfb picks a
# free number), used by every Wine process of the run through MORVEK_WINE_DISPLAY.
XVFB_OUT="$(mktemp)"
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$XVFB_OUT" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$XVFB_OUT" ] && break; sleep 0.1; done
export MORVEK_WINE_DISPLAY=":$(head -n1 "$XVFB_OUT")"
rm -f "$XVFB_OUT"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

# A server left from an earlier run of this prefix would keep this run's settings
# from applying; the prefix is this build's own.
wineserver -k >/dev/null 2>&1 || true
# Makes the prefix once (the first program run does it) and waits for its server.
"$BUILD/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
# Tahoma, the form font: Wine ships it but does not load it from its own folder, and
# another face would silently take its place. Without a window manager, a managed
# window costs about two seconds at every hide: the X11 driver manages none.
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
"$BUILD/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    </dev/null >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
# One server for every test process: without it each start costs about three seconds.
wineserver -p
# The first program of a server starts Wine's services, which keep the standard
# output they inherit open while the server lives: started here on /dev/null, not
# on the pipe that CTest reads a test program's output from.
"$BUILD/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j "$JOBS" "$@"
