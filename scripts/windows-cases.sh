# shellcheck shell=bash
# The cases that the Windows builds run against the Linux build, compared byte for
# byte: every merge fixture of tests/data/merge/ with its options, and the command
# line's cases. Read by scripts/check-windows.sh (x86_64 under Wine) and
# scripts/test-i686.sh (i686 in the emulated machine).
# Usage: source windows-cases.sh

# The arguments every merge case is run with, from inside its folder.
MERGE_PLACES=(--csv-datei master.csv --ausgabepfad out/ --sicherungspfad bak/ --export-datei export.csv)

# merge_case_args FIXTURE_DIR: sets the array case_args to that case's options (as
# the fixture test runs it), from the fixture's file `options`: one a line, "--name
# value" or "--name" alone.
merge_case_args() {
    local option value
    case_args=()
    while IFS=' ' read -r option value || [ -n "$option" ]; do
        if [ -n "$option" ]; then case_args+=("$option"); fi
        if [ -n "$value" ]; then case_args+=("$value"); fi
    done <"$1/options"
}

# prepare_merge_case FIXTURE_DIR DIR: the case's files in DIR as the merge finds them.
prepare_merge_case() {
    local fixture=$1 dir=$2
    mkdir -p "$dir/out" "$dir/bak"
    cp "$fixture/master.csv" "$dir/"
    cp "$fixture/record.txt" "$dir/out/~Daten.txt"
    [ -f "$fixture/export_before.csv" ] && cp "$fixture/export_before.csv" "$dir/export.csv"
    [ -f "$fixture/rewind_before.txt" ] && cp "$fixture/rewind_before.txt" "$dir/out/__temp.txt"
    [ -f "$fixture/side_before.csv" ] && cp "$fixture/side_before.csv" "$dir/out/Nicht_angelegt.CSV"
    return 0
}

# The command line as the Linux build takes it: arguments from the wide command line
# (folders and files with "ä"), the exit codes (0 done, 2 usage, 3 unusable
# settings, nothing touched) and the messages on standard error. Each entry is
# "name|arguments", the arguments as shell words, run in a folder that
# prepare_cli_case made.
CLI_PLACES="--ausgabepfad 'Ausgabe ä/' --sicherungspfad 'Sicherung ä/'"
CLI_CASES=(
    "umlauts|--csv-datei 'Stamm ä.csv' $CLI_PLACES --export-datei 'Export ä.csv' --modus 1"
    "usage|--csv-datei 'Stamm ä.csv' --unbekannt"
    "master missing|--csv-datei 'fehlt ä.csv' $CLI_PLACES --export-datei 'Export ä.csv'"
    "no ANSI byte|--csv-datei 'Stamm Ω.csv' $CLI_PLACES --export-datei 'Export ä.csv'"
    "running stock|--csv-datei 'Stamm ä.csv' $CLI_PLACES --export-datei './Stamm ä.csv' --modus 1"
    "export found as a record file|--csv-datei 'Stamm ä.csv' $CLI_PLACES --export-datei 'Ausgabe ä/~Export ä.txt'"
)
# The cases whose settings are unusable: status 3.
CLI_UNUSABLE=("master missing" "no ANSI byte" "export found as a record file")

prepare_cli_case() {
    local dir=$1
    mkdir -p "$dir/Ausgabe ä" "$dir/Sicherung ä"
    printf 'A;1\r\nB;2\r\n' >"$dir/Stamm ä.csv"
    printf 'B;5\r\n' >"$dir/Ausgabe ä/~Daten ä.txt"
}

# windows_text_as_linux FILE...: what a Windows build writes differently, made as on
# Linux: text written to a file ends its lines with CR LF on Windows, and the usage
# gives each system's folder end.
windows_text_as_linux() {
    sed -i -e 's/\r$//' -e 's|endet mit "\\"$|endet mit "/"|' "$@"
}
