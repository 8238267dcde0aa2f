#!/usr/bin/env bash
# One boot of the power-cut stage inside the emulated machine (scripts/power-cut.sh
# puts it on the share as stage.sh; the guest's init runs it). The root file system
# comes up read-only, as a real boot has it: it is checked (e2fsck -p, after the
# kernel has replayed its journal) and then mounted for writing. The PC's folders
# lie on the guest's own disk (/root/pc); the devices' folders on the share, which a
# power cut of the guest leaves alone, as a device's memory. The share's "phase"
# says what this boot does:
#   run    cycles of the program until the power is cut (the host kills qemu)
#   drain  cycles until nothing waits, then the inventory of the PC's folders
# The share's "program" says how: "merge" (transfer and merge run) or "device"
# ("Nur Gerät auslesen": numbered working copies, no merge). The master list is the
# export file, the running stock: every key D<n> the feeder hands out stands in it
# at 0 from the start, and each merged delivery adds its 1.
set -u
SHARE=/mnt/share
RESULTS="$SHARE/results"
PC=/root/pc
BIN=/tmp/bin

status=0
e2fsck -p /dev/vda >"$RESULTS/fsck.log" 2>&1 || status=$?
echo "$status" >"$RESULTS/fsck"
mount -o remount,rw / || { echo "the root file system does not mount for writing"; exit 1; }

# The programs on the guest's memory: run from the 9p share, their code pages read as
# zeros; on the guest's disk they would take part in the power cuts.
mkdir -p "$BIN"
cp "$SHARE"/bin/* "$BIN/"
export GELMAR_GERAETE="$SHARE/Geraete" QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH="$BIN"
pause=2
if [ "$(cat "$SHARE/program")" = device ]; then
    export MORVEK_NUR_GERAET=1
    pause=5
fi

# The PC's folders, made once per disk, and on the disk before the first cycle.
if [ ! -d "$PC" ]; then
    mkdir -p "$PC.new/Sicherung" "$PC.new/Ausgabe"
    { printf 'A;0\r\n'; seq -f 'D%.0f;0' 1 "$(cat "$SHARE/keys")" | sed 's/$/\r/'; } >"$PC.new/master.csv"
    sync
    mv "$PC.new" "$PC"
    sync
fi
# What the cut left, before the first cycle touches it.
(cd "$PC" && find . -type f -printf '%P\t%s\n' | sort) >"$RESULTS/after-cut"

cycle() { "$BIN/morvek-crash-cycle" "$PC" bestand >>"$RESULTS/cycles.log" 2>&1; }
# Whether any record file is still on a device or, with the merge, waits for it.
waiting() {
    ls "$SHARE"/Geraete/*/Daten/~Inventur.txt >/dev/null 2>&1 && return 0
    [ -z "${MORVEK_NUR_GERAET:-}" ] && ls "$PC"/Ausgabe/~*.txt >/dev/null 2>&1
}

touch "$RESULTS/started"
if [ "$(cat "$SHARE/phase")" = run ]; then
    while :; do
        cycle
        sleep "$pause"
    done
fi
idle=0
rounds=0
while [ $idle -lt 2 ] && [ $rounds -lt 200 ]; do
    cycle
    rounds=$((rounds + 1))
    if waiting; then idle=0; else idle=$((idle + 1)); fi
done
# Every file of the PC's folders: name, size, its lines joined by "|".
(cd "$PC" && find . -type f -printf '%P\n' | sort | while IFS= read -r f; do
    printf '%s\t%s\t%s\n' "$f" "$(stat -c %s "$f")" "$(tr -d '\r' <"$f" | tr '\n' '|')"
done) >"$RESULTS/inventory"
echo "drained in $rounds cycles"
