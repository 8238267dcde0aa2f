#!/usr/bin/env bash
# Installs what is missing, builds into build/ and, with AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-asan/, runs every test in both, then runs
# the Windows builds and their tests under Wine (build-win32/, build-win64/), then
# the fuzz targets briefly (build-fuzz/).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"
"$ROOT/scripts/setup.sh"

# Unoptimised: it builds in half the time, and the sanitizers find the same faults.
cmake -S "$ROOT" -B "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMORVEK_WERROR=ON \
    -DMORVEK_SANITIZE=ON >/dev/null
cmake --build "$ROOT/build-asan" -j "$JOBS"

for dir in build build-asan; do
    echo "== Tests in $dir/"
    (cd "$ROOT/$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j "$JOBS")
done

echo "== Windows builds (build-win32/, build-win64/) and their tests under Wine"
"$ROOT/scripts/build-windows.sh"
"$ROOT/scripts/test-windows.sh"
(
    export WINEPREFIX="$ROOT/build-win64/wineprefix"
    wineserver -p 2>/dev/null || true
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    "$ROOT/build-win64/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
    "$ROOT/scripts/check-windows.sh"
)

echo "== Fuzz targets"
"$ROOT/scripts/fuzz.sh"
