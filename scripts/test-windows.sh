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

# A server left from an earlier run of this prefix would keep this run's settings
# from applying; the prefix is this build's own.
wineserver -k >/dev/null 2>&1 || true
# Makes the prefix once (the first program run does it) and waits for its server.
"$BUILD/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
# One server for every test process: without it each start costs about three seconds.
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# The first program of a server starts Wine's services, which keep the standard
# output they inherit open while the server lives: started here on /dev/null, not
# on the pipe that CTest reads a test program's output from.
"$BUILD/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j "$JOBS" "$@"
