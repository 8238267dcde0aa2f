#!/usr/bin/env bash
# The emulated x86 machine in which the i686 build runs. This machine's kernel cannot
# execute 32-bit code; an emulated x86-64 machine (qemu-system-x86_64, TCG) booting
# Debian's amd64 kernel, whose IA-32 emulation is on, with 32-bit and 64-bit Wine,
# can.
#   scripts/i686-machine.sh image              # makes the machine unless it is cached
#   scripts/i686-machine.sh run SHARE SECONDS  # boots it: the guest runs SHARE/stage.sh
#   scripts/i686-machine.sh dir                # makes it unless cached, prints its folder
#
# The machine: a root file system from Debian's own packages (debootstrap with this
# machine's package sources), an ext4 image of it (mkfs.ext4 -d) with a Wine prefix
# made in a first boot, and the kernel and initrd beside it, booted with
# -kernel/-initrd. It is cached in ${XDG_CACHE_HOME:-$HOME/.cache}/morvek-csv/, under
# a key made of what goes into it, so later runs only boot; the downloaded packages
# are kept there too, for a making with another key. A run leaves the image
# as it is (-snapshot). The guest's init mounts SHARE (9p), runs SHARE/stage.sh under
# a watchdog of SECONDS, writes its output to SHARE/results/stage.log and its exit
# status to SHARE/results/status, and powers off; a time limit on qemu ends a guest
# that does not. Needs root (debootstrap, chroot) the first time.
set -euo pipefail

CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/morvek-csv"

# What the guest holds beyond debootstrap's minimal base. Never on this machine:
# with wine32 here every Wine call fails.
GUEST_PACKAGES=(
    wine wine32:i386 wine64 xvfb x11-xkb-utils xkb-data
    linux-image-amd64 initramfs-tools kmod
    # The Linux build's Qt runtime, for the power-cut stage (scripts/power-cut.sh).
    libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6test6
)
# What the initrd loads to find the root file system; 9p for the share.
INITRD_MODULES=(virtio_pci virtio_blk virtio_rng ext4 9pnet_virtio 9p)

# PID 1 of the guest. The boot goes straight to it: a service manager would cost a
# minute under emulation.
guest_init() {
    cat <<'INIT'
#!/bin/sh
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root USER=root LANG=C.UTF-8
# The initrd's init hands over /proc, /sys and /dev mounted; the rest is this one's.
mount -t proc proc /proc 2>/dev/null
mount -t sysfs sys /sys 2>/dev/null
mount -t devtmpfs dev /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
modprobe 9pnet_virtio
modprobe 9p
mkdir -p /mnt/share
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 share /mnt/share; then
    limit=$(cat /mnt/share/limit 2>/dev/null || echo 600)
    mkdir -p /mnt/share/results
    echo "guest: $(nproc) CPUs, $(uname -r), stage limit ${limit}s" >/mnt/share/results/stage.log
    timeout -k 10 "$limit" bash /mnt/share/stage.sh >>/mnt/share/results/stage.log 2>&1
    echo $? >/mnt/share/results/status
    sync
    umount /mnt/share
else
    echo "guest: the share did not mount" >/dev/console
fi
mount -o remount,ro / 2>/dev/null
sync
echo o >/proc/sysrq-trigger
sleep 60
INIT
}

# The first boot's stage: the Wine prefix, 64-bit with the 32-bit side, and a first
# 32-bit program, so that the cached image holds a prefix ready to use.
prefix_stage() {
    cat <<'STAGE'
set -eu
export WINEPREFIX=/root/.wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
/usr/lib/wine/wine64 wineboot.exe -i
wineserver -w
/usr/lib/wine/wine cmd.exe /c echo 32-bit Wine ready </dev/null
wineserver -w
test -d /root/.wine/drive_c/windows/syswow64
sync
STAGE
}

# The key of the cache: everything that decides the image's content.
image_key() {
    {
        printf '%s\n' "${GUEST_PACKAGES[@]}" "${INITRD_MODULES[@]}"
        guest_init
        prefix_stage
        . /etc/os-release && echo "$VERSION_CODENAME"
    } | sha256sum | cut -c1-16
}
IMAGE_DIR="$CACHE/i686-machine-$(image_key)"
# The downloaded packages, kept for the next making.
DEBS="$CACHE/debs"

# The first Debian archive of this machine's package sources (deb822 or one-line).
host_mirror() {
    local codename=$1 uri
    uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v suite="$codename" '
        /^$/ { if (ok && uris != "") { print uris; exit } ok = 0; uris = "" }
        /^URIs:/ { uris = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) ok = 1 }
        END { if (ok && uris != "") print uris }' | head -n1)
    [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk -v suite="$codename" '$1 == "deb" {
            for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
            if ($(i + 1) == suite) { print $i; exit } }')
    [ -n "$uri" ] || { echo "i686-machine.sh: no Debian source for $codename in /etc/apt" >&2; exit 1; }
    echo "$uri"
}

# run_machine IMAGE_DIR SHARE SECONDS [writable]: boots the machine and waits for it.
run_machine() {
    local dir=$1 share=$2 seconds=$3 snapshot=-snapshot
    [ "${4:-}" = writable ] && snapshot=
    echo "$seconds" >"$share/limit"
    rm -rf "$share/results"
    # Outside: boot and power-off on top of the guest's own watchdog.
    # -cpu max without SMAP: with it the guest kernel oopses on iretq under TCG.
    # Two CPUs: with one, the first Wine start takes minutes.
    timeout -k 30 $((seconds + 180)) qemu-system-x86_64 -nodefaults -machine pc -accel tcg \
        -cpu max,-smap -smp 2 -m 3072 -display none -no-reboot \
        -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img" \
        -append "console=ttyS0 root=/dev/vda rw init=/usr/local/sbin/morvek-init panic=-1 quiet" \
        -drive "file=$dir/rootfs.ext4,format=raw,if=virtio,cache=unsafe" $snapshot \
        -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
        -device virtio-rng-pci -serial "file:$share/console.log" </dev/null ||
        echo "i686-machine.sh: qemu ended with status $?" >&2
    [ -f "$share/results/status" ] || {
        echo "i686-machine.sh: the guest reported no result; its console:" >&2
        tail -n 40 "$share/console.log" >&2 || true
        return 1
    }
}

build_image() {
    local work=$1 codename mirror root="$1/root" status=0
    [ "$(id -u)" -eq 0 ] || { echo "i686-machine.sh: making the machine needs root" >&2; exit 1; }
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=$(host_mirror "$codename")
    echo "== i686 machine: root file system ($codename from $mirror)"
    # The root file system is made in memory: dpkg syncs every file it writes.
    mkdir -p "$root" "$DEBS"
    mount -t tmpfs -o size=8G,mode=755 morvek-root "$root"
    debootstrap --variant=minbase --arch=amd64 --cache-dir="$DEBS" "$codename" "$root" "$mirror" \
        >"$work/debootstrap.log" || { tail -n 20 "$work/debootstrap.log" >&2; return 1; }
    # This machine's package sources, and their keys where the base lacks them.
    rm -f "$root/etc/apt/sources.list"
    cp /etc/apt/sources.list "$root/etc/apt/" 2>/dev/null || true
    cp /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list "$root/etc/apt/sources.list.d/" 2>/dev/null || true
    local key
    for key in $(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^Signed-By: *//p'); do
        [ -f "$key" ] && [ ! -e "$root$key" ] && install -D -m 644 "$key" "$root$key"
    done
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # The initrd: only what finds the root file system (MODULES=most would take all).
    mkdir -p "$root/etc/initramfs-tools/conf.d" "$root/usr/share/initramfs-tools/modules.d"
    echo MODULES=list >"$root/etc/initramfs-tools/conf.d/morvek"
    printf '%s\n' "${INITRD_MODULES[@]}" >"$root/usr/share/initramfs-tools/modules.d/morvek"
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    mount -t proc proc "$root/proc"
    echo "== i686 machine: Wine, Xvfb and the kernel"
    # Packages an earlier making downloaded (apt checks them against the index).
    cp "$DEBS"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
    # i386 maintainer scripts that would run i386 code fail here (this kernel cannot
    # run it) and leave their package unconfigured; nothing the guest needs depends
    # on what they would have done, and it is checked below that only i386
    # packages are left so.
    (
        export DEBIAN_FRONTEND=noninteractive
        chroot "$root" dpkg --add-architecture i386
        chroot "$root" apt-get update -qq
        # shellcheck disable=SC2068
        chroot "$root" apt-get install -y -qq --no-install-recommends ${GUEST_PACKAGES[@]}
    ) >"$work/apt.log" 2>&1 || status=$?
    umount "$root/proc"
    if [ $status -ne 0 ]; then
        local left
        left=$(chroot "$root" dpkg --audit 2>/dev/null | sed -n 's/^ \([^ ]*\) .*/\1/p' | grep -v ':i386$' || true)
        if [ -n "$left" ] || ! ls "$root"/boot/vmlinuz-* >/dev/null 2>&1 || [ ! -x "$root/usr/lib/wine/wine" ]; then
            tail -n 40 "$work/apt.log" >&2
            echo "i686-machine.sh: the guest's packages did not install" >&2
            return 1
        fi
        echo "(i386 maintainer scripts failed in the chroot, as expected: $(chroot "$root" dpkg --audit | grep -c ':i386 ' || true) packages)"
    fi
    rm -f "$root/usr/sbin/policy-rc.d" "$root/etc/resolv.conf"
    cp -n "$root"/var/cache/apt/archives/*.deb "$DEBS/"
    chroot "$root" apt-get clean
    rm -rf "$root"/var/lib/apt/lists/*
    guest_init >"$root/usr/local/sbin/morvek-init"
    chmod 755 "$root/usr/local/sbin/morvek-init"
    cp "$(ls "$root"/boot/vmlinuz-* | sort -V | tail -n1)" "$work/vmlinuz"
    cp "$(ls "$root"/boot/initrd.img-* | sort -V | tail -n1)" "$work/initrd.img"
    echo "== i686 machine: ext4 image"
    local size
    size=$(($(du -sm "$root" | cut -f1) * 13 / 10 + 1536))
    mkfs.ext4 -q -F -L morvek -d "$root" "$work/rootfs.ext4" "${size}M"
    umount "$root"
    rmdir "$root"
    echo "== i686 machine: first boot, the Wine prefix"
    mkdir "$work/share"
    prefix_stage >"$work/share/stage.sh"
    run_machine "$work" "$work/share" 1200 writable
    cat "$work/share/results/stage.log"
    [ "$(cat "$work/share/results/status")" = 0 ] || { echo "i686-machine.sh: no Wine prefix" >&2; return 1; }
    rm -rf "$work/share"
}

# The cached machine, made unless it is there; one maker at a time.
ensure_image() {
    mkdir -p "$CACHE"
    exec 8>"$CACHE/i686-machine.lock"
    flock 8
    if [ ! -f "$IMAGE_DIR/ready" ]; then
        local work="$CACHE/i686-machine.partial" start=$SECONDS
        # What an interrupted making left.
        umount "$work/root/proc" 2>/dev/null || true
        umount "$work/root" 2>/dev/null || true
        rm -rf --one-file-system "$work"
        mkdir -p "$work"
        # A failed making leaves nothing mounted.
        trap 'umount "$CACHE/i686-machine.partial/root/proc" "$CACHE/i686-machine.partial/root" 2>/dev/null || true' EXIT
        build_image "$work"
        trap - EXIT
        touch "$work/ready"
        # Machines of other keys are outdated.
        rm -rf "$CACHE"/i686-machine-*/
        mv "$work" "$IMAGE_DIR"
        echo "== i686 machine made in $((SECONDS - start)) s: $IMAGE_DIR"
    fi
    flock -u 8
}

case "${1:-}" in
image) ensure_image ;;
run)
    [ $# -eq 3 ] || { echo "usage: i686-machine.sh run SHARE SECONDS" >&2; exit 2; }
    ensure_image
    run_machine "$IMAGE_DIR" "$(cd "$2" && pwd)" "$3"
    ;;
dir)
    ensure_image >&2
    echo "$IMAGE_DIR"
    ;;
*)
    echo "usage: i686-machine.sh image | run SHARE SECONDS | dir" >&2
    exit 2
    ;;
esac
