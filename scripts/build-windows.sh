#!/usr/bin/env bash
# Cross-builds the Windows side with Debian's mingw-w64 into build-win32/ (i686: the
# product, for the 32-bit vendor library) and build-win64/ (x86_64: the same
# sources, whose tests run under 64-bit Wine). Outputs in build-win*/bin/. The
# packages come from scripts/setup.sh.
#   scripts/build-windows.sh [win32|win64]...   (default: both)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(win32 win64)

for build in "${builds[@]}"; do
    case "$build" in
    win32) arch=i686 tests=ON ;;    # its test programs run in the emulated machine (test-i686.sh)
    win64) arch=x86_64 tests=ON ;;
    *) echo "build-windows.sh: unknown build $build" >&2; exit 2 ;;
    esac
    echo "== Windows build $build ($arch) in build-$build/"
    cmake -S "$ROOT" -B "$ROOT/build-$build" \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_WERROR=ON -DMORVEK_BUILD_TESTS=$tests >/dev/null
    cmake --build "$ROOT/build-$build" -j "$JOBS"
done
