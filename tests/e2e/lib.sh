# shellcheck shell=bash
# Helpers of every end-to-end test: failing with the programs' standard error, polling,
# the settings window and the tray menu on an X display.
# Usage: source lib.sh

# fail MESSAGE: ends the test, with what the programs wrote to "$WORK"/stderr*.
fail() {
    echo "FAIL: $*" >&2
    local f
    for f in "${WORK:-/nonexistent}"/stderr*; do
        [ -f "$f" ] && sed 's/^/  program: /' "$f" >&2
    done
    exit 1
}

# wait_for SECONDS COMMAND...: polls until the command succeeds. MORVEK_WAIT_SCALE
# stretches every limit where the programs run under emulation, many times slower.
wait_for() {
    local limit=$(($1 * 10 * ${MORVEK_WAIT_SCALE:-1}))
    shift
    local i
    for ((i = 0; i < limit; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

settings_window() { xdotool search --onlyvisible --name '^Morvek Dateien$' 2>/dev/null | head -n 1; }
no_settings_window() { [ -z "$(settings_window)" ]; }

# choose N: a right click on the tray icon, then a click on the Nth of the menu's two
# items once the menu is shown; the test defines tray_icon and tray_menu, which print
# the window of each. A click that comes while a cycle keeps the program busy opens
# the menu late, so the menu is awaited rather than a fixed pause.
choose() {
    local try icon mx my mh
    for try in 1 2 3; do
        icon=$(tray_icon) || fail "no tray icon to click"
        xdotool mousemove --window "$icon" 4 4 click 3
        wait_for 5 tray_menu >/dev/null && break
        [ "$try" -lt 3 ] || fail "a right click on the tray icon opened no menu"
    done
    read -r mx my mh < <(xdotool getwindowgeometry "$(tray_menu)" |
        awk '/Position/ {split($2, p, ","); x = p[1]; y = p[2]} /Geometry/ {split($2, g, "x"); h = g[2]}
             END {print x, y, h}')
    xdotool mousemove $((mx + 30)) $((my + mh * (2 * $1 - 1) / 4))
    sleep 0.3
    xdotool click 1
}
