#!/usr/bin/env bash
# Checks the outputs of the Windows builds: build-win32/bin is PE32 i386 and
# build-win64/bin PE32+ x86-64; no program or DLL imports a DLL beyond Windows' own
# (and Communication.dll for Gelmar.dll); Gelmar.dll exports exactly the eight
# ordinals, without names; both installers are one product line that upgrades;
# morvek-abgleich.exe under Wine
# writes the same export file, side file and rewind copy as the Linux build on every
# merge fixture.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OBJDUMP=x86_64-w64-mingw32-objdump
SYSTEM_DLLS='^(KERNEL32|USER32|GDI32|SHELL32|ADVAPI32|msvcrt|ntdll)\.dll$'
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FEHLER: $*" >&2; failures=$((failures + 1)); }
source "$ROOT/scripts/windows-cases.sh"

for build in win32 win64; do
    case $build in
    win32) want='PE32 executable.*Intel 80386' ;;
    win64) want='PE32\+ executable.*x86-64' ;;
    esac
    for f in morvek-abgleich.exe morvek-csv.exe Gelmar.dll Communication.dll; do
        file="$ROOT/build-$build/bin/$f"
        [ -f "$file" ] || { fail "$file fehlt"; continue; }
        file -b "$file" | grep -Eq "$want" || fail "$file: $(file -b "$file")"
        while read -r dll; do
            [[ "$dll" =~ $SYSTEM_DLLS ]] && continue
            [ "$f" = Gelmar.dll ] && [ "$dll" = Communication.dll ] && continue
            fail "$file importiert $dll"
        done < <($OBJDUMP -p "$file" | sed -n 's/^\s*DLL Name: //p')
    done
    dump=$($OBJDUMP -p "$ROOT/build-$build/bin/Gelmar.dll")
    ordinals=$(sed -n '/Export Address Table -- Ordinal Base/,/^$/p' <<<"$dump" |
        sed -n 's/.*+base\[ *\([0-9]*\)\].*/\1/p' | tr '\n' ' ')
    [ "$ordinals" = "1 2 3 4 101 201 202 204 " ] || fail "$build Gelmar.dll Ordinale: $ordinals"
    names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | tail -n +2 | grep -c '\[' || true)
    [ "$names" = 0 ] || fail "$build Gelmar.dll exportiert $names Namen"
done

# The installers of both builds: one product line (one UpgradeCode), the project's
# version, the platform of the build, and the upgrade rows: an older version or the
# same one (another build, the other architecture's) is replaced, a newer one is
# detected and refuses the installation with a message.
version=$(sed -n 's/^project(MorvekCSV VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt").0
codes=
for entry in "build-win32/Morvek-CSV.msi Intel" "build-win64/Morvek-CSV-x64.msi x64"; do
    msi=${entry% *}
    [ -s "$ROOT/$msi" ] || { fail "$msi fehlt"; continue; }
    command -v msiinfo >/dev/null || { fail "msiinfo fehlt (scripts/setup.sh installiert msitools)"; break; }
    property() { msiinfo export "$ROOT/$msi" Property | tr -d '\r' | awk -F'\t' -v n="$1" '$1 == n {print $2}'; }
    code=$(property UpgradeCode)
    codes="$codes $code"
    [ "$(property ProductVersion)" = "$version" ] || fail "$msi: Version $(property ProductVersion) statt $version"
    msiinfo suminfo "$ROOT/$msi" | grep -q "^Template: ${entry#* };" ||
        fail "$msi: Plattform $(msiinfo suminfo "$ROOT/$msi" | grep Template)"
    rows=$(msiinfo export "$ROOT/$msi" Upgrade | tr -d '\r' | tail -n +4 | cut -f2- | LC_ALL=C sort | tr '\t\n' '| ')
    want="|$version||1||WIX_UPGRADE_DETECTED $version|||2||WIX_DOWNGRADE_DETECTED $version|||256||SAMEVERSIONFOUND "
    [ "$rows" = "$want" ] || fail "$msi: Upgrade-Tabelle $rows"
    msiinfo export "$ROOT/$msi" LaunchCondition | grep -q '^NOT WIX_DOWNGRADE_DETECTED' ||
        fail "$msi: ältere Version wird nicht abgewiesen"
    # The refusal while the program runs: its action, by the DLL's plain entry name,
    # before anything changes.
    msiinfo export "$ROOT/$msi" CustomAction | tr -d '\r' |
        grep -q $'^RefuseWhileRunning\t1\tInstallActions\tRefuseWhileRunning' ||
        fail "$msi: keine Abweisung bei laufendem Programm"
    msiinfo export "$ROOT/$msi" InstallExecuteSequence | tr -d '\r' | grep -q '^RefuseWhileRunning' ||
        fail "$msi: Abweisung bei laufendem Programm nicht im Ablauf"
    # The actions in their order, as the .wxs numbers them: the replaced installation's
    # feature choice read before the feature states are set, the refusal before
    # anything changes, the replaced product removed before the new one is installed.
    in_order() {
        local table=$1 prev=-1 action n
        shift
        for action; do
            n=$(msiinfo export "$ROOT/$msi" "$table" | tr -d '\r' | awk -F'\t' -v a="$action" '$1 == a {print $3}')
            [ -n "$n" ] && [ "$n" -gt "$prev" ] || return 1
            prev=$n
        done
    }
    in_order InstallExecuteSequence AppSearch KeepWithoutAutostart CostFinalize RefuseWhileRunning \
        InstallValidate RemoveExistingProducts InstallInitialize ||
        fail "$msi: Reihenfolge im Ablauf der Installation"
    in_order InstallUISequence AppSearch KeepWithoutAutostart CostFinalize ||
        fail "$msi: Reihenfolge im Ablauf der Benutzeroberfläche"
done
[ "$(tr ' ' '\n' <<<"$codes" | sort -u | grep -c .)" = 1 ] || fail "UpgradeCodes der Installer:$codes"

# The same bytes as the Linux build on every merge fixture, with the fixture's own
# arguments (its file "options", one option a line: "--name value" or "--name"), as
# tst_merge_cases runs them.
LINUX="$ROOT/build/bin/morvek-abgleich"
WINE="$ROOT/build-win64/wine-run.sh"
if [ -x "$LINUX" ] && [ -x "$WINE" ]; then
    for fixture in "$ROOT"/tests/data/merge/*/; do
        name=$(basename "$fixture")
        merge_case_args "$fixture"
        for side in linux windows; do
            dir="$scratch/$side/$name"
            prepare_merge_case "$fixture" "$dir"
            run=("$LINUX")
            [ $side = windows ] && run=("$WINE" "$ROOT/build-win64/bin/morvek-abgleich.exe")
            (cd "$dir" && "${run[@]}" "${MERGE_PLACES[@]}" "${case_args[@]}" \
                >stdout.txt 2>stderr.txt; echo $? >status.txt) || true
            # Redirected messages end their lines with CR LF on Windows.
            sed -i 's/\r$//' "$dir/stderr.txt"
        done
        diff -r "$scratch/linux/$name" "$scratch/windows/$name" >/dev/null ||
            fail "Abgleich $name: Windows-Ausgabe weicht ab"
    done
fi

# The command line's cases (windows-cases.sh), byte for byte.
if [ -x "$LINUX" ] && [ -x "$WINE" ]; then
    for entry in "${CLI_CASES[@]}"; do
        name=${entry%%|*}
        for side in linux windows; do
            dir="$scratch/cli/$side/$name"
            prepare_cli_case "$dir"
            run=("$LINUX")
            [ $side = windows ] && run=("$WINE" "$ROOT/build-win64/bin/morvek-abgleich.exe")
            (cd "$dir" && eval "${run[*]@Q} ${entry#*|}" >"../$name.stdout" 2>"../$name.stderr"
                echo $? >"../$name.status") || true
        done
        windows_text_as_linux "$scratch/cli/windows/$name.stdout" "$scratch/cli/windows/$name.stderr"
        diff -r "$scratch/cli/linux" "$scratch/cli/windows" >/dev/null ||
            fail "Befehlszeile $name: Windows weicht ab"
    done
    [ "$(cat "$scratch/cli/windows/umlauts.status")" = 0 ] &&
        [ -f "$scratch/cli/windows/umlauts/Export ä.csv" ] ||
        fail "Befehlszeile: Pfade mit ä nicht verarbeitet"
    # The export file that is the master list: the running stock, B 2 + 5.
    [ "$(cat "$scratch/cli/windows/running stock.status")" = 0 ] &&
        grep -q '^B;7' "$scratch/cli/windows/running stock/Stamm ä.csv" ||
        fail "Befehlszeile: der laufende Bestand wurde nicht fortgeschrieben"
    for name in "${CLI_UNUSABLE[@]}"; do
        [ "$(cat "$scratch/cli/windows/$name.status")" = 3 ] || fail "Befehlszeile $name: nicht Status 3"
    done
    # A folder text ends with "\" on Windows: so says the help, twice.
    help="$("$WINE" "$ROOT/build-win64/bin/morvek-abgleich.exe" --help </dev/null 2>&1 | tr -d '\r')"
    [ "$(grep -c 'Ordner endet mit "\\"$' <<<"$help")" = 2 ] && ! grep -q 'endet mit "/"' <<<"$help" ||
        fail "Befehlszeile --help: Ordner enden nicht mit \\: $help"
fi

# The benchmark's figure for the Windows build: one merge of a generated list by
# morvek-abgleich.exe against a synced copy of the same files under Wine (its start
# is in both figures, so the ratio shows the merge, not Wine's start-up).
if [ -x "$WINE" ] && [ "${MORVEK_WINDOWS_BENCH:-1}" = 1 ]; then
    bench="$scratch/bench"
    mkdir -p "$bench/out" "$bench/bak"
    awk 'BEGIN { for (i = 0; i < 200000; i++) printf "K%07d;%d\r\n", i, i % 97 }' >"$bench/master.csv"
    awk 'BEGIN { for (i = 0; i < 200000; i += 2) printf "K%07d;%d\r\n", i, 3 }' >"$bench/record.txt"
    cp "$bench/record.txt" "$bench/out/~Daten.txt"
    start=$(date +%s%N)
    (cd "$bench" && "$WINE" "$ROOT/build-win64/bin/morvek-abgleich.exe" --csv-datei master.csv \
        --ausgabepfad out/ --sicherungspfad bak/ --export-datei export.csv --modus 1 >/dev/null 2>&1) ||
        fail "Benchmark: der Abgleich schlug fehl"
    merged=$(($(date +%s%N) - start))
    start=$(date +%s%N)
    (cd "$bench" && "$WINE" cmd /c copy /y master.csv copy.csv >/dev/null 2>&1 && sync copy.csv) ||
        fail "Benchmark: die Kopie schlug fehl"
    copied=$(($(date +%s%N) - start))
    echo "Benchmark unter Wine: Abgleich $((merged / 1000000)) ms, Kopie $((copied / 1000000)) ms," \
        "Verhältnis $(awk -v a=$merged -v b=$copied 'BEGIN { printf "%.2f", a / b }')" \
        "(200000 Zeilen, $(stat -c %s "$bench/master.csv") Bytes)"
fi

[ $failures -eq 0 ] && echo "Windows-Ausgaben geprüft: alles in Ordnung"
exit $((failures > 0))
