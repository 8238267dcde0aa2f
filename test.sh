#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test, then runs the
# fuzz targets briefly (build-fuzz/).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
"$ROOT/scripts/setup.sh"
cd "$ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j "$(nproc 2>/dev/null || echo 2)"
"$ROOT/scripts/fuzz.sh"
