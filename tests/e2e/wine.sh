# shellcheck shell=bash
# Helpers of the end-to-end tests of the Windows build under Wine: the build's
# wine-run.sh, Windows names of this machine's paths and the program's settings in
# the prefix's registry.
# Usage: source wine.sh BUILD_DIR
# Needs MORVEK_WINE_DISPLAY (scripts/test-windows.sh sets it).
WINE="$1/wine-run.sh"
KEY='HKCU\Software\Varnholt\Morvek_CSV'
: "${MORVEK_WINE_DISPLAY:?run it through scripts/test-windows.sh}"

# The Windows name of a path of this machine (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# The values of a key below KEY as `reg query` lists them.
query() { "$WINE" reg query "$KEY\\$1" </dev/null 2>/dev/null | tr -d '\r'; }
# Removes the program's settings, before a test and in its clean-up.
delete_settings() { "$WINE" reg delete "$KEY" /f </dev/null >/dev/null 2>&1 || true; }
