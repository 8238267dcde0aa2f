#!/usr/bin/env bash
# The i686 stage inside the emulated machine (scripts/test-i686.sh puts it on the
# share as stage.sh; the guest's init runs it under its watchdog). The programs are
# copied from the share into the guest's own file system first: run from the 9p
# share, their code pages read as zeros. Every program runs under one Wine server
# with the 32-bit loader; each step's status goes to results/steps, its outputs to
# results/, which the host compares.
set -uo pipefail
SHARE=/mnt/share
RESULTS="$SHARE/results"
ROOT=$(cat "$SHARE/root") # the clone's path on the host, which the test programs name
WORK=/root/work
export WINEPREFIX=/root/.wine WINEDEBUG=-all
WINE=/usr/lib/wine/wine

elapsed() { echo $((SECONDS - $1)); }
# step NAME SECONDS COMMAND...: runs a step (a program or a function of this script)
# under its own time limit and records its status.
step() {
    local name=$1 limit=$2 start=$SECONDS status=0
    shift 2
    echo "== $name"
    timeout -k 5 "$limit" bash -c '"$@"' step "$@" || status=$?
    echo "$name $status" >>"$RESULTS/steps"
    echo "== $name: status $status, $(elapsed "$start") s"
}

start=$SECONDS
mkdir -p "$ROOT" "$WORK"
cp -r "$SHARE/tree/." "$ROOT/"
cp -r "$SHARE/merge" "$SHARE/merge.bat" "$SHARE/cli" "$WORK/"
: >"$RESULTS/steps"
echo "== copied in $(elapsed "$start") s"

# What the end-to-end helpers start as the build's Wine (tests/e2e/wine.sh).
cat >"$ROOT/build-win32/wine-run.sh" <<'RUN'
#!/bin/sh
export WINEPREFIX=/root/.wine WINEDEBUG=-all
[ -n "${MORVEK_WINE_DISPLAY:-}" ] && export DISPLAY="$MORVEK_WINE_DISPLAY"
exec /usr/lib/wine/wine "$@"
RUN
chmod +x "$ROOT/build-win32/wine-run.sh"

Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export MORVEK_WINE_DISPLAY=:7
# One server for the whole stage; its first program starts Wine's services (about
# ten seconds here), on /dev/null so that they hold no output of a step open.
wineserver -p
quiet() { "$@" </dev/null >/dev/null 2>&1; }
export -f quiet
step "Wine's services" 300 quiet "$WINE" cmd.exe /c exit 0

# The merge fixtures: one batch of cmd.exe runs them all (a program start each
# costs seconds more than inside one batch).
step merges 600 quiet "$WINE" cmd.exe /c "Z:${WORK//\//\\}\\merge.bat"
for f in "$WORK"/merge/*/status.txt; do
    status=$(tr -d '\r ' <"$f")
    echo "$status" >"$f"
done
rm -f "$WORK/merge.bat"

# The command line: arguments with characters beyond ASCII, through Wine's own
# conversion of the command line; the exit codes.
cli() {
    local entry name
    while IFS= read -r entry; do
        name=${entry%%|*}
        (cd "$WORK/cli/$name" &&
            eval "${WINE@Q} ${ROOT@Q}/build-win32/bin/morvek-abgleich.exe ${entry#*|}" \
                </dev/null >"../$name.stdout" 2>"../$name.stderr"
            echo $? >"../$name.status")
    done <"$WORK/cli/cases"
}
export -f cli
export WINE ROOT WORK
step "command line" 300 cli
rm -f "$WORK/cli/cases"
cp -r "$WORK/merge" "$WORK/cli" "$RESULTS/"

# The device transfer with the 32-bit stand-in libraries, by ordinal and stdcall,
# the guard around a fault inside the library included.
step "device transfer" 300 "$WINE" "$ROOT/build-win32/bin/morvek_device_tests.exe"

# One cycle of morvek-csv.exe on the virtual display.
MORVEK_FIRST_CYCLE_ONLY=1 MORVEK_WAIT_SCALE=4 step "morvek-csv.exe cycle" 420 \
    bash "$ROOT/tests/e2e/windows_cycle.sh" "$ROOT/build-win32" "$ROOT/tests/data/e2e" "$RESULTS/artifacts"

wineserver -k
echo "== stage done in $(elapsed "$start") s"
