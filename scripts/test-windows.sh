#!/usr/bin/env bash
# Runs the tests of the Windows build build-win64/ under 64-bit Wine (CTest, through
# build-win64/wine-run.sh), then the checks of both Windows builds
# (scripts/check-windows.sh), with one persistent wineserver for the whole run, ended
# afterwards. Arguments go to ctest and make it a partial run, without the checks:
#   scripts/test-windows.sh             # every test, then the checks
#   scripts/test-windows.sh -R merge    # the tests that match, nothing else
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-win64"
JOBS="$(nproc 2>/dev/null || echo 2)"
# For wineserver here; the programs get the rest of their surroundings from wine-run.sh.
export WINEPREFIX="$BUILD/wineprefix"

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

# A server left from an earlier run of this prefix (a persistent one, should that run
# have been killed) would go on with that run's display and hold up the prefix's
# set-up; the prefix is this build's own.
wineserver -k >/dev/null 2>&1 || true
# The prefix, made once (it waits for the servers it starts, so before the one below).
"$BUILD/wine-run.sh"
# One server for every test process: without it each start costs about three seconds.
wineserver -p
# The first program of a server starts Wine's services, which keep the standard
# output they inherit open while the server lives: started here on /dev/null, not
# on the pipe that CTest reads a test program's output from.
"$BUILD/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
# The same for Wine's desktop process, which the first program with a window starts
# and which lives as long as a program uses the desktop: were that a test, CTest would
# wait for the test's output until its time limit. morvek-test-desktop.exe holds the
# desktop for the whole run (ended with the server).
DESKTOP_READY="$(mktemp -u)"
"$BUILD/wine-run.sh" "$BUILD/bin/morvek-test-desktop.exe" "Z:$DESKTOP_READY" \
    </dev/null >/dev/null 2>&1 &
for _ in $(seq 600); do [ -e "$DESKTOP_READY" ] && break; sleep 0.1; done
rm -f "$DESKTOP_READY"
status=0
ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -j "$JOBS" "$@" || status=$?
if [ $# -eq 0 ]; then
    "$ROOT/scripts/check-windows.sh" || status=1
fi
exit "$status"
