#!/usr/bin/env bash
# The i686 build, the product, in the emulated x86 machine (scripts/i686-machine.sh),
# for what sets it apart from the x86_64 twin that the Wine tests run: pointer width,
# the vendor library's stdcall and its imports by ordinal. In the machine:
# morvek-abgleich.exe on every merge fixture and on the command line's cases
# (scripts/windows-cases.sh), compared here byte for byte with the Linux build; the
# device transfer test program with the 32-bit stand-in libraries, the guard around a
# fault inside them included; one cycle of morvek-csv.exe on a virtual display.
# Needs build/ and build-win32/ with its test programs (scripts/build-windows.sh).
# MORVEK_I686_LIMIT: the guest stage's limit in seconds, against a hang (default 1200).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LINUX="$ROOT/build/bin/morvek-abgleich"
BIN="$ROOT/build-win32/bin"
LIMIT="${MORVEK_I686_LIMIT:-1200}"
PROGRAMS=(morvek-abgleich.exe morvek-csv.exe Gelmar.dll Communication.dll morvek_device_tests.exe)
STEPS=("Wine's services" merges "command line" "device transfer" "morvek-csv.exe cycle")
source "$ROOT/scripts/windows-cases.sh"
failures=0
fail() { echo "FEHLER: $*" >&2; failures=$((failures + 1)); }

[ -x "$LINUX" ] || { echo "test-i686.sh: $LINUX fehlt" >&2; exit 1; }
for f in "${PROGRAMS[@]}"; do
    [ -f "$BIN/$f" ] || { echo "test-i686.sh: $BIN/$f fehlt" >&2; exit 1; }
done
start=$SECONDS
"$ROOT/scripts/i686-machine.sh" image
made=$((SECONDS - start))

scratch=$(mktemp -d /tmp/morvek-i686-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
share="$scratch/share"
mkdir -p "$share/tree/build-win32/bin" "$share/tree/tests" "$share/merge" "$share/cli"
# Without their debugging information, as the installer has them: a third of the
# size to copy through the share.
for f in "${PROGRAMS[@]}"; do
    i686-w64-mingw32-strip -g -o "$share/tree/build-win32/bin/$f" "$BIN/$f"
done
mkdir -p "$share/tree/tests/data"
cp -r "$ROOT/tests/data/e2e" "$ROOT/tests/data/device" "$share/tree/tests/data/"
cp -r "$ROOT/tests/e2e" "$share/tree/tests/"
cp "$ROOT/tests/i686/stage.sh" "$share/stage.sh"
echo "$ROOT" >"$share/root"

# The Windows name of a path in the guest (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
program=$(winpath "$ROOT/build-win32/bin/morvek-abgleich.exe")

# The merge fixtures: the Linux build here, the guest's batch of the same commands.
batch="$share/merge.bat"
printf '@echo off\r\n' >"$batch"
for fixture in "$ROOT"/tests/data/merge/*/; do
    name=$(basename "$fixture")
    merge_case_args "$fixture"
    dir="$scratch/linux/$name"
    prepare_merge_case "$fixture" "$dir"
    (cd "$dir" && "$LINUX" "${MERGE_PLACES[@]}" "${case_args[@]}" \
        >stdout.txt 2>stderr.txt; echo $? >status.txt) || true
    prepare_merge_case "$fixture" "$share/merge/$name"
    {
        # The case's folder beside the batch, wherever the guest puts them.
        printf 'cd /d "%%~dp0merge\\%s"\r\n' "$name"
        printf '"%s"' "$program"
        printf ' "%s"' "${MERGE_PLACES[@]}" "${case_args[@]}"
        printf ' >stdout.txt 2>stderr.txt\r\n'
        printf '>status.txt echo %%ERRORLEVEL%%\r\n'
    } >>"$batch"
done

# The command line's cases.
for entry in "${CLI_CASES[@]}"; do
    name=${entry%%|*}
    dir="$scratch/cli/$name"
    prepare_cli_case "$dir"
    (cd "$dir" && eval "${LINUX@Q} ${entry#*|}" >"../$name.stdout" 2>"../$name.stderr"
        echo $? >"../$name.status") || true
    prepare_cli_case "$share/cli/$name"
    echo "$entry" >>"$share/cli/cases"
done

echo "== The i686 build in the emulated machine"
booted=$SECONDS
machine=0
"$ROOT/scripts/i686-machine.sh" run "$share" "$LIMIT" || machine=$?
sed 's/^/  guest: /' "$share/results/stage.log" 2>/dev/null || true
[ $machine -eq 0 ] || fail "die Maschine lieferte kein Ergebnis"
status=$(cat "$share/results/status" 2>/dev/null || echo none)
[ "$status" = 0 ] || fail "der Testlauf in der Maschine endete mit Status $status (124: Zeitgrenze)"
for name in "${STEPS[@]}"; do
    grep -qx "$name 0" "$share/results/steps" 2>/dev/null || fail "Schritt \"$name\" fehlgeschlagen oder nicht gelaufen"
done

# The merges: the same export file, side file, rewind copy, output and status.
for fixture in "$ROOT"/tests/data/merge/*/; do
    name=$(basename "$fixture")
    # Redirected messages end their lines with CR LF on Windows.
    [ -f "$share/results/merge/$name/stderr.txt" ] && sed -i 's/\r$//' "$share/results/merge/$name/stderr.txt"
    diff -r "$scratch/linux/$name" "$share/results/merge/$name" >"$scratch/diff" 2>&1 ||
        { fail "Abgleich $name: i686-Ausgabe weicht ab"; head -n 20 "$scratch/diff" >&2; }
done
# The command line.
if [ -d "$share/results/cli" ]; then
    windows_text_as_linux "$share/results/cli"/*.stdout "$share/results/cli"/*.stderr || true
    for entry in "${CLI_CASES[@]}"; do
        name=${entry%%|*}
        for f in "$name" "$name.stdout" "$name.stderr" "$name.status"; do
            diff -r "$scratch/cli/$f" "$share/results/cli/$f" >"$scratch/diff" 2>&1 ||
                { fail "Befehlszeile $name: i686 weicht ab ($f)"; head -n 20 "$scratch/diff" >&2; }
        done
    done
    [ "$(cat "$share/results/cli/umlauts.status")" = 0 ] &&
        [ -f "$share/results/cli/umlauts/Export ä.csv" ] || fail "Befehlszeile: Pfade mit ä nicht verarbeitet"
    for name in "${CLI_UNUSABLE[@]}"; do
        [ "$(cat "$share/results/cli/$name.status")" = 3 ] || fail "Befehlszeile $name: nicht Status 3"
    done
else
    fail "keine Ergebnisse der Befehlszeile"
fi

echo "i686 stage: machine ready in ${made} s, boot and tests in $((SECONDS - booted)) s"
[ $failures -eq 0 ] && echo "i686-Build in der emulierten Maschine geprüft: alles in Ordnung"
exit $((failures > 0))
