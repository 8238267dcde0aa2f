#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: Debian packages, configure, build into build/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox trayer xdotool x11-utils imagemagick fonts-wine
    clang libclang-rt-14-dev
    # The Windows builds (scripts/build-windows.sh) and their tests under Wine.
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 ccache file
    # The Windows installers (wixl; msiinfo reads their tables) and the test of their
    # shortcuts.
    wixl msitools python3
    # The emulated x86 machine of the i686 build (scripts/i686-machine.sh); its Wine
    # is inside it.
    qemu-system-x86 debootstrap e2fsprogs
    # Its power-cut stage: an overlay disk per round (qemu-img).
    qemu-utils
)

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$p"
        fi
    done
}

install_packages() {
    local missing
    missing=$(missing_packages | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing Debian packages: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        # shellcheck disable=SC2086
        apt-get install -y -qq --no-install-recommends $missing
    else
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        exit 1
    fi
}

build() {
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_WERROR=ON >/dev/null
    cmake --build "$BUILD" -j "$jobs"
}

install_packages
build
