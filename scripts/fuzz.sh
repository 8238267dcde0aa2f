#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang into build-fuzz/ and runs each of them,
# one after the other, for the given number of seconds (default 5) on a copy of its
# seed corpus. Fails on any finding; the input that found it lands in
# build-fuzz/findings/. The packages come from scripts/setup.sh.
#   scripts/fuzz.sh [seconds]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
SECONDS_EACH="${1:-5}"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing: run scripts/setup.sh (or ./test.sh) first" >&2
    exit 1
fi
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_WERROR=ON \
    -DMORVEK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)"
# One target at a time: each takes a core, the machine may be shared. Only the
# summary lines are shown, the whole output when something was found.
log="$BUILD/fuzz-ctest.log"
status=0
MORVEK_FUZZ_SECONDS="$SECONDS_EACH" ctest --test-dir "$BUILD" -V -j 1 \
    --timeout "$((SECONDS_EACH * 2 + 120))" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$log"
    exit "$status"
fi
grep -E '^[0-9]+: fuzz_|tests passed' "$log" | sed 's/^[0-9]*: //'
