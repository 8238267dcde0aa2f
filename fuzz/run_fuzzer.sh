#!/usr/bin/env bash
# Runs one fuzz target for MORVEK_FUZZ_SECONDS (default 5) on a scratch copy of its
# seed corpus, so the committed corpus stays as it is. Prints the number of runs;
# on a finding (crash, failed check, leak, or an input running past 10 s) prints the
# end of the log, keeps the input in the findings folder and fails.
#   run_fuzzer.sh BINARY CORPUS FINDINGS [libFuzzer options...]
set -euo pipefail
binary=$1 corpus=$2 findings=$3
shift 3
seconds=${MORVEK_FUZZ_SECONDS:-5}
name=$(basename "$binary")
mkdir -p "$findings"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/$name-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus"
cp "$corpus"/* "$scratch/corpus/"
log="$findings/$name.log"
# In runs of a minute or more the inputs may reach their full length at once: left to
# itself libFuzzer lets them grow slowly, and the merge target then stayed at inputs
# of about 45 bytes for five minutes, too short for a master list and a record file.
length=()
[ "$seconds" -ge 60 ] && length=(-len_control=0)
status=0
"$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${length[@]}" \
    -artifact_prefix="$findings/$name-" "$@" "$scratch/corpus" >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$name: FINDING after ${runs:-?} runs (exit status $status); input in $findings/" >&2
    exit 1
fi
echo "$name: ${runs:-?} runs in $seconds s without a finding ($(ls "$scratch/corpus" | wc -l) inputs in the corpus)"
