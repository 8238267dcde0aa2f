#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program on its demo
# in build/demo/ (see demo/README.md). "./run.sh --reset" starts the demo afresh.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/demo.sh" "$@"

DEMO="$ROOT/build/demo"
cd "$DEMO"
# The demo keeps its settings store and its devices inside build/demo/.
export XDG_CONFIG_HOME="$DEMO/config"
export GELMAR_GERAETE="$DEMO/Geraete"

echo "Demo folder:        $DEMO"
echo "Export file:        $DEMO/export.csv"
echo "Unknown keys, bad quantities: $DEMO/ausgabe/Nicht_angelegt.CSV"
echo "Backup copies:      $DEMO/sicherung/"
echo "The program lives in the notification area; end it with \"Beenden\" in its menu."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running the program on an X virtual frame buffer (xvfb-run)."
    echo "Stop it with Ctrl+C."
    exec xvfb-run -a "$ROOT/build/bin/morvek-csv"
fi
exec "$ROOT/build/bin/morvek-csv"
