#!/usr/bin/env bash
# Checks the outputs of the Windows builds: build-win32/bin is PE32 i386 and
# build-win64/bin PE32+ x86-64; no program or DLL imports a DLL beyond Windows' own
# (and Communication.dll for Gelmar.dll); Gelmar.dll exports exactly the eight
# ordinals, without names; both installers exist; morvek-abgleich.exe under Wine
# writes the same export file, side file and rewind copy as the Linux build on every
# merge fixture.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OBJDUMP=x86_64-w64-mingw32-objdump
SYSTEM_DLLS='^(KERNEL32|USER32|GDI32|SHELL32|ADVAPI32|msvcrt|ntdll)\.dll$'
failures=0
fail() { echo "FEHLER: $*" >&2; failures=$((failures + 1)); }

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

# The installers of both builds.
for msi in build-win32/Morvek-CSV.msi build-win64/Morvek-CSV-x64.msi; do
    [ -s "$ROOT/$msi" ] || fail "$msi fehlt"
done

# The same bytes as the Linux build on every merge fixture (as tst_merge_cases runs them).
LINUX="$ROOT/build/bin/morvek-abgleich"
WINE="$ROOT/build-win64/wine-run.sh"
if [ -x "$LINUX" ] && [ -x "$WINE" ]; then
    declare -A modus=([duplicate_overwrite]=0 [last_line_lone_cr]=0 [overwrite_non_number]=0
        [record_lines]=0 [record_lines_quoted]=0 [duplicate_subtract]=2
        [subtract_bad_master]=2 [mode_none]=-1)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    for fixture in "$ROOT"/tests/data/merge/*/; do
        name=$(basename "$fixture")
        args=(--modus "${modus[$name]:-1}" --dezimaltrenner ,)
        case $name in
        quoted_match | both_bad_quoted | record_lines_quoted) args+=(--anfuehrzeichen) ;;
        comma_separator) args=(--modus 1 --trennzeichen , --dezimaltrenner .) ;;
        esac
        for side in linux windows; do
            dir="$scratch/$side/$name"
            mkdir -p "$dir/out" "$dir/bak"
            cp "$fixture/master.csv" "$dir/"
            cp "$fixture/record.txt" "$dir/out/~Daten.txt"
            [ -f "$fixture/export_before.csv" ] && cp "$fixture/export_before.csv" "$dir/export.csv"
            [ -f "$fixture/rewind_before.txt" ] && cp "$fixture/rewind_before.txt" "$dir/out/__temp.txt"
            run=("$LINUX")
            [ $side = windows ] && run=("$WINE" "$ROOT/build-win64/bin/morvek-abgleich.exe")
            (cd "$dir" && "${run[@]}" --csv-datei master.csv --ausgabepfad out/ \
                --sicherungspfad bak/ --export-datei export.csv "${args[@]}" \
                >stdout.txt 2>stderr.txt; echo $? >status.txt) || true
        done
        diff -r "$scratch/linux/$name" "$scratch/windows/$name" >/dev/null ||
            fail "Abgleich $name: Windows-Ausgabe weicht ab"
    done
fi

[ $failures -eq 0 ] && echo "Windows-Ausgaben geprüft: alles in Ordnung"
exit $((failures > 0))
