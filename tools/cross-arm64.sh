#!/usr/bin/env bash
# Builds the game for arm64 (the handhelds) on this machine and runs its unit
# and scenario suite and the automated player under qemu-user:
#
#   tools/cross-arm64.sh BUILD_DIR
#
# BUILD_DIR is a native build tree: its sndgen makes the assets, which do not
# depend on the machine. The arm64 libraries come from Debian's own arm64
# packages, downloaded through this machine's package sources with a private
# apt state under BUILD_DIR/arm64-apt and extracted into BUILD_DIR/arm64-sysroot
# (nothing is installed, and the machine's dpkg is not told about arm64). The
# cross build goes to BUILD_DIR/arm64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
apt=$build/arm64-apt
sysroot=$build/arm64-sysroot
tree=$build/arm64

packages=(libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev
    libgtest-dev libgmock-dev libstdc++-12-dev)

if [ ! -f "$sysroot/.complete" ]; then
    rm -rf "$apt" "$sysroot"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$sysroot"
    : >"$apt/status"
    cat >"$apt/apt.conf" <<CONF
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
Dir::State::Lists "$apt/lists";
Dir::State::status "$apt/status";
Dir::Cache "$apt/cache";
CONF
    export APT_CONFIG=$apt/apt.conf
    apt-get update -qq
    apt-get install -qq --download-only -y "${packages[@]}" >/dev/null
    for deb in "$apt"/cache/archives/*.deb; do
        dpkg-deb -x "$deb" "$sysroot"
    done
    # Links that point to /usr/lib/... must point into the sysroot.
    while IFS= read -r link; do
        ln -sfn "$sysroot$(readlink "$link")" "$link"
    done < <(find "$sysroot" -type l -lname '/*')
    echo "cross-arm64: sysroot of $(ls "$apt"/cache/archives/*.deb | wc -l) packages," \
        "$(du -sm "$sysroot" | cut -f1) MiB"
    touch "$sysroot/.complete"
fi

export PKG_CONFIG_SYSROOT_DIR=$sysroot
export PKG_CONFIG_LIBDIR=$sysroot/usr/lib/aarch64-linux-gnu/pkgconfig:$sysroot/usr/share/pkgconfig
cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-toolchain.cmake" \
    -DDUSKLICK_SYSROOT="$sysroot" -DDUSKLICK_HOST_SNDGEN="$build/sndgen" \
    -DDUSKLICK_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tree" -j "$(nproc)" --target dusklick dusklick_tests dusklick_autoplayer \
    dusklick_autoplayer_tests dusklick_drawlog_tests

# The guest's libraries are found in its multiarch folders, under the sysroot.
export QEMU_LD_PREFIX=$sysroot
export LD_LIBRARY_PATH=/lib/aarch64-linux-gnu:/usr/lib/aarch64-linux-gnu
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
file "$tree/dusklick" | grep -q 'ARM aarch64' || {
    echo "cross-arm64: $tree/dusklick is not an arm64 program" >&2
    exit 1
}
# The in-process suites: every test in a process of its own, as natively.
(cd "$tree" && ctest -j "$(nproc)" -R '^[A-Z]' --output-on-failure)
# The whole game, intro to credits, by the automated player.
(cd "$tree" && qemu-aarch64 "$tree/dusklick_autoplayer" --seed 1 --input mixed)
echo "cross-arm64: the arm64 suite and the automated player passed under qemu-user"
