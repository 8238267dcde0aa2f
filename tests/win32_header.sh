#!/usr/bin/env bash
# The one header that includes <windows.h> and <shellapi.h> is
# platform/core/win/win32.h: it sets what every Win32 source needs before them.
# Fails naming every other source that includes either.
#   tests/win32_header.sh SOURCE_DIR
set -euo pipefail
cd "$1"
found=$(grep -rliE --include='*.h' --include='*.cpp' --include='*.c' --include='*.in' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](windows|shellapi)\.h[>"]' \
    bench demo device dist fuzz merge platform registry shell standin tests tools 2>/dev/null |
    grep -vx 'platform/core/win/win32.h' || true)
if [ -n "$found" ]; then
    echo "<windows.h> or <shellapi.h> outside platform/core/win/win32.h:" >&2
    echo "$found" >&2
    exit 1
fi
