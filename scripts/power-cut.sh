#!/usr/bin/env bash
# Power cuts while the program works: the Linux build's cycle (morvek-crash-cycle,
# the device transfer and the merge run as the main window runs them) loops in the
# emulated x86 machine (scripts/i686-machine.sh), and qemu is killed at random
# moments, many of them within the first seconds after a device removed its record
# file. The same disk is booted again (journal replay, e2fsck -p), cut again, and at
# the end of a round run until nothing waits; then every delivery is accounted.
#   scripts/power-cut.sh [ROUNDS]     (default 2, one of each mode: four to seven minutes)
# Rounds take turns: the merge on, then "Nur Gerät auslesen". A round is a fresh
# overlay over the cached image (the PC's folders on the guest's own ext4 disk, the
# virtual disk with cache=writeback, so that what the guest did not flush is what a
# cut loses) and two devices on a share from this machine, fed with a new record file
# "D<n>;1" as soon as a device's file has been taken. The master list is the export
# file, the running stock, holding every key at 0 from the start. After a round each
# key must stand where the mode puts it: merged, at exactly 1 in the stock unless its
# record file is still on its device or waits (and its record file in the backup
# folder); device-only, the stock untouched, at most one working copy in the output
# folder, and a backup copy or a working copy, since the next cycle's first copy
# replaces "~Inventur.txt". Every stamped backup copy must hold its delivery's bytes.
# A record file merged twice while the stock holds its key once is a stock that a cut
# rolled back and its record file merged again: counted, and no loss.
# MORVEK_POWERCUT_CUTS: cuts per round (default 3);
# MORVEK_POWERCUT_SEED: the random cut plan; MORVEK_POWERCUT_BIN: the programs'
# folder (default build/bin, the Linux build), for another build's figures.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ROUNDS="${1:-2}"
CUTS="${MORVEK_POWERCUT_CUTS:-3}"
SEED="${MORVEK_POWERCUT_SEED:-$$}"
RANDOM=$SEED
BIN="${MORVEK_POWERCUT_BIN:-$ROOT/build/bin}"
PROGRAMS=(morvek-crash-cycle Gelmar.dll Communication.dll)
# The keys the stock holds from the start; the feeder hands out no more.
KEYS=5000

for f in "${PROGRAMS[@]}"; do
    [ -f "$BIN/$f" ] || { echo "power-cut.sh: $BIN/$f fehlt" >&2; exit 1; }
done
IMAGE_DIR=$("$ROOT/scripts/i686-machine.sh" dir)
scratch=$(mktemp -d /tmp/morvek-powercut-XXXXXX)
feeder=
qemu=
cleanup() {
    [ -n "$feeder" ] && kill "$feeder" 2>/dev/null
    [ -n "$qemu" ] && kill -9 "$qemu" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# boot SHARE DISK: starts the machine on DISK; qemu's process id in $qemu.
boot() {
    rm -rf "$1/results"
    mkdir -p "$1/results"
    qemu-system-x86_64 -nodefaults -machine pc -accel tcg -cpu max,-smap -smp 2 -m 2048 \
        -display none -no-reboot -kernel "$IMAGE_DIR/vmlinuz" -initrd "$IMAGE_DIR/initrd.img" \
        -append "console=ttyS0 root=/dev/vda ro init=/usr/local/sbin/morvek-init panic=-1 quiet" \
        -drive "file=$2,format=qcow2,if=virtio,cache=writeback" \
        -virtfs "local,path=$1,mount_tag=share,security_model=none,id=share" \
        -device virtio-rng-pci -serial "file:$1/console.log" </dev/null >/dev/null 2>&1 &
    qemu=$!
}

# Waits up to SECONDS for FILE; false when qemu ended or the time ran out.
await() {
    local file=$1 until=$((SECONDS + $2))
    while [ ! -e "$file" ]; do
        kill -0 "$qemu" 2>/dev/null || return 1
        [ $SECONDS -lt "$until" ] || return 1
        sleep 0.2
    done
}

# The devices' record files as a string of 0/1, one per device.
present() {
    local d out=
    for d in "$1"/Geraete/*/; do
        if [ -e "$d/Daten/~Inventur.txt" ]; then out+=1; else out+=0; fi
    done
    echo "$out"
}

# Whether a device's record file went between two looks of present(): a 1 turned 0.
removed() {
    local i
    for ((i = 0; i < ${#1}; i++)); do
        [ "${1:i:1}" = 1 ] && [ "${2:i:1}" = 0 ] && return 0
    done
    return 1
}

# Feeds each device a new record file with a key of its own as soon as its file was
# taken; written beside and renamed, so that a fetch never sees half of it.
feed() {
    local share=$1 n=0 d
    while :; do
        for d in "$share"/Geraete/*/; do
            if [ ! -e "$d/Daten/~Inventur.txt" ] && [ $n -lt $KEYS ]; then
                n=$((n + 1))
                printf 'D%d;1\r\n' "$n" >"$d/Daten/.neu"
                mv "$d/Daten/.neu" "$d/Daten/~Inventur.txt"
                echo "D$n $(basename "$d")" >>"$share/fed"
            fi
        done
        sleep 0.05
    done
}

# A moment to cut after a removal, in milliseconds: a third within 50 ms, a third
# within the first second, the rest up to 6 s.
cut_delay() {
    case $((RANDOM % 3)) in
    0) echo $((RANDOM % 50)) ;;
    1) echo $((50 + RANDOM % 950)) ;;
    *) echo $((1000 + RANDOM % 5000)) ;;
    esac
}

total_cuts=0 total_fed=0 total_lost=0 total_doubled=0 total_empty=0 total_again=0 failures=0
start=$SECONDS
for round in $(seq 1 "$ROUNDS"); do
    program=merge
    [ $((round % 2)) -eq 0 ] && program=device
    share="$scratch/share-$round"
    mkdir -p "$share/bin" "$share/Geraete/G1/Daten" "$share/Geraete/G2/Daten"
    for f in "${PROGRAMS[@]}"; do cp "$BIN/$f" "$share/bin/"; done
    cp "$ROOT/tests/powercut/stage.sh" "$share/stage.sh"
    echo "$program" >"$share/program"
    echo "$KEYS" >"$share/keys"
    : >"$share/fed"
    disk="$scratch/disk-$round.qcow2"
    qemu-img create -q -f qcow2 -F raw -b "$IMAGE_DIR/rootfs.ext4" "$disk"
    feed "$share" &
    feeder=$!
    cuts=0 fsck=
    for cut in $(seq 1 "$CUTS"); do
        echo run >"$share/phase"
        echo 3600 >"$share/limit"
        boot "$share" "$disk"
        await "$share/results/started" 300 || { echo "power-cut.sh: Runde $round: die Maschine startete nicht" >&2; tail -n 20 "$share/console.log" >&2; failures=$((failures + 1)); break; }
        fsck+="$(cat "$share/results/fsck") "
        # What the previous cut left, as this boot found it.
        [ "$cut" -gt 1 ] && cp "$share/results/after-cut" "$share/after-cut-$((cut - 1))"
        # Some cycles first, then the next removal, then the cut.
        sleep $((3 + RANDOM % 12))
        before=$(present "$share") until=$((SECONDS + 120))
        while now=$(present "$share"); ! removed "$before" "$now" && [ $SECONDS -lt $until ]; do
            before=$now
            sleep 0.01
        done
        delay=$(cut_delay)
        sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
        kill -9 "$qemu"
        wait "$qemu" 2>/dev/null || true
        qemu=
        cuts=$((cuts + 1))
        echo "  Runde $round ($program), Schnitt $cut: ${delay} ms nach einer Entnahme"
    done
    kill "$feeder" 2>/dev/null
    wait "$feeder" 2>/dev/null || true
    feeder=
    echo drain >"$share/phase"
    echo 900 >"$share/limit"
    boot "$share" "$disk"
    # The guest powers off when it is done; a hung one is ended after its limit.
    until=$((SECONDS + 1200))
    while kill -0 "$qemu" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 1; done
    kill -9 "$qemu" 2>/dev/null || true
    wait "$qemu" 2>/dev/null || true
    qemu=
    fsck+="$(cat "$share/results/fsck" 2>/dev/null)"
    cp "$share/results/after-cut" "$share/after-cut-$cuts" 2>/dev/null || true
    if [ ! -s "$share/results/inventory" ]; then
        echo "power-cut.sh: Runde $round: kein Bestand nach dem Abarbeiten" >&2
        tail -n 20 "$share/console.log" >&2
        failures=$((failures + 1))
        rm -f "$disk"
        continue
    fi
    # The account: where each fed key stands now.
    read -r fed lost doubled empty again < <(python3 - "$share" "$program" "$KEYS" <<'PY'
import os, re, sys
share, program, key_count = sys.argv[1], sys.argv[2], int(sys.argv[3])
fed = [line.split()[0] for line in open(os.path.join(share, "fed"))]
on_device = set()
for d in os.listdir(os.path.join(share, "Geraete")):
    p = os.path.join(share, "Geraete", d, "Daten", "~Inventur.txt")
    if os.path.exists(p):
        on_device.update(re.findall(r"D\d+", open(p).read()))
stamped = re.compile(r"^Sicherung/~\d{10,}(_\d+)?\.txt$")
count, backed, empty, bad, waiting, stock = {}, set(), 0, 0, set(), None
for line in open(os.path.join(share, "results", "inventory")):
    name, size, text = (line.rstrip("\n").split("\t") + ["", ""])[:3]
    if name == "master.csv":
        stock = text
        continue
    keys = re.findall(r"D\d+", text)
    if re.match(r"^Ausgabe/~Inventur(_\d+)?\.txt$", name):
        waiting.update(keys)
    if stamped.match(name):
        # A stamped backup copy holds its delivery's bytes.
        if size == "0":
            empty += 1
        elif not re.fullmatch(r"D\d+;1\|", text):
            bad += 1
        else:
            backed.update(keys)
        continue
    if program == "merge":
        where = name.startswith("Sicherung/")
    else:
        where = re.match(r"^Ausgabe/~Inventur(_\d+)?\.txt$", name) is not None
    if where:
        for k in keys:
            count[k] = count.get(k, 0) + 1
# Device-only mode replaces the working copy "~Inventur.txt" by the next cycle's
# first one: there the backup copy is the delivery's lasting trace.
kept = set(count) | (backed if program == "device" else set())
lost = [k for k in fed if k not in kept and k not in on_device]
doubled = [k for k in fed if count.get(k, 0) > 1]
again = []
if program == "merge":
    # The running stock: a whole list of A and every key, each key at 1 once its
    # delivery is merged, at 0 while its record file is on its device or waits.
    lines = (stock or "").rstrip("|").split("|")
    value = dict(l.split(";", 1) for l in lines if ";" in l)
    if [l.split(";")[0] for l in lines] != ["A"] + ["D%d" % n for n in range(1, key_count + 1)]:
        print("der Bestand ist keine ganze Liste", file=sys.stderr)
        bad += 1
    pending = on_device | waiting
    lost = [k for k in fed if k not in pending and value.get(k) != "1"]
    doubled = [k for k in fed if value.get(k, "0") not in ("0", "1")]
    doubled += [k for k in fed if k in pending and value.get(k) == "1"]
    again = [k for k in fed if count.get(k, 0) > 1 and value.get(k) == "1"]
    unbacked = [k for k in fed if value.get(k) == "1" and k not in count]
    if unbacked:
        print("im Bestand, ohne Datei im Sicherungsordner:", " ".join(unbacked), file=sys.stderr)
        bad += len(unbacked)
elif stock is not None and re.search(r"D\d+;[^0]", stock):
    print("Nur Gerät: der Bestand wurde verändert", file=sys.stderr)
    bad += 1
if lost: print("verloren:", " ".join(lost), file=sys.stderr)
if doubled: print("doppelt:", " ".join(doubled), file=sys.stderr)
if again: print("Bestand zurückgesetzt, Datei erneut abgeglichen:", " ".join(again), file=sys.stderr)
if bad: print("Sicherungskopien mit fremden Bytes oder kaputter Bestand:", bad, file=sys.stderr)
print(len(fed) - len(on_device), len(lost), len(doubled) + bad, empty, len(again))
PY
    )
    echo "Runde $round ($program): Schnitte $cuts, Lieferungen $fed, verloren $lost, doppelt $doubled, Sicherungskopien mit 0 Bytes $empty, Bestand zurückgesetzt und erneut abgeglichen $again (e2fsck: $fsck)"
    if [ "$lost" != 0 ] || [ "$doubled" != 0 ] || [ "$empty" != 0 ]; then
        failures=$((failures + 1))
        for f in "$share"/after-cut-*; do echo "  $(basename "$f"):"; sed 's/^/    /' "$f"; done
    fi
    total_cuts=$((total_cuts + cuts)) total_fed=$((total_fed + fed))
    total_lost=$((total_lost + lost)) total_doubled=$((total_doubled + doubled))
    total_empty=$((total_empty + empty)) total_again=$((total_again + again))
    rm -f "$disk"
done
echo "Stromausfälle: $total_cuts Schnitte, $total_fed Lieferungen, verloren $total_lost, doppelt $total_doubled, Sicherungskopien mit 0 Bytes $total_empty, Bestand zurückgesetzt und erneut abgeglichen $total_again ($((SECONDS - start)) s, Saat $SEED)"
[ $failures -eq 0 ] && echo "Stromausfälle: keine Lieferung verloren oder doppelt"
exit $((failures > 0))
