#!/usr/bin/env bash
# Installs what is missing, builds into build/ and, with AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-asan/, runs every test in both, then runs
# the Windows builds, their tests under Wine and their checks (build-win32/,
# build-win64/), the i686 build in an emulated x86 machine, power cuts of that
# machine while the Linux build works in it, then the fuzz targets
# briefly (build-fuzz/).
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

echo "== Windows builds (build-win32/, build-win64/), their tests under Wine and checks"
"$ROOT/scripts/build-windows.sh"
"$ROOT/scripts/test-windows.sh" # and the checks of both builds

echo "== The i686 build (build-win32/) in an emulated x86 machine"
"$ROOT/scripts/test-i686.sh"

echo "== Power cuts of the emulated machine while the Linux build (build/) works in it"
"$ROOT/scripts/power-cut.sh"

echo "== Fuzz targets"
"$ROOT/scripts/fuzz.sh"
