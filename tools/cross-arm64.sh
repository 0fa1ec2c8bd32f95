#!/usr/bin/env bash
# Builds the game for arm64 (the handhelds) on this machine and runs its unit
# and scenario suite and the automated player under qemu-user, then counts
# what enlarging a frame costs there (tools/neon-count.sh):
#
#   tools/cross-arm64.sh BUILD_DIR
#
# BUILD_DIR is a native build tree: its sndgen makes the assets, which do not
# depend on the machine. The arm64 libraries come from Debian's own arm64
# packages, extracted into BUILD_DIR/arm64-sysroot by tools/arm64-sysroot.sh
# (nothing is installed). The cross build goes to BUILD_DIR/arm64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ]; then
    echo "usage: tools/cross-arm64.sh BUILD_DIR" >&2
    exit 2
fi
mkdir -p "$1"
build=$(cd "$1" && pwd)
sysroot=$build/arm64-sysroot
tree=$build/arm64

"$root/tools/arm64-sysroot.sh" "$build"
# BUILD_DIR's sndgen (a fresh clone has yet to configure and build it).
if [ ! -x "$build/sndgen" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
    cmake --build "$build" --target sndgen >/dev/null
fi

export PKG_CONFIG_SYSROOT_DIR=$sysroot
export PKG_CONFIG_LIBDIR=$sysroot/usr/lib/aarch64-linux-gnu/pkgconfig:$sysroot/usr/share/pkgconfig
cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-toolchain.cmake" \
    -DDUSKLICK_SYSROOT="$sysroot" -DDUSKLICK_HOST_SNDGEN="$build/sndgen" \
    -DBUILD_TESTING=ON -DDUSKLICK_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tree" -j "$(nproc)" --target dusklick dusklick_tests dusklick_autoplayer \
    dusklick_autoplayer_tests dusklick_drawlog_tests dusklick_scaler_count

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
# Enlarging a frame with NEON stays close to what writing its pixels once
# costs, as the x86 kernels do under callgrind (perf.present_instructions).
"$root/tools/neon-count.sh" "$tree" "$sysroot" --max-ratio 1.5
echo "cross-arm64: the arm64 suite, the automated player and the enlarging's count" \
    "passed under qemu-user"
