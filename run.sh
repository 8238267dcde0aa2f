#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program in build/demo/.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
"$ROOT/scripts/setup.sh"
DEMO="$ROOT/build/demo"
mkdir -p "$DEMO"
cd "$DEMO"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running the program on an X virtual frame buffer (xvfb-run)."
    exec xvfb-run -a "$ROOT/build/bin/morvek-csv"
fi
exec "$ROOT/build/bin/morvek-csv"
