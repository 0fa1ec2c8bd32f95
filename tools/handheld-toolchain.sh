#!/usr/bin/env bash
# Makes the compiler the handheld port is built with: Debian 11's (bullseye's)
# GCC 10 cross compiler for arm64, whose C library is glibc 2.31, the oldest
# that the systems the port manager serves still run:
#
#   tools/handheld-toolchain.sh BUILD_DIR
#
# The compiler's packages come from Debian's archive through a private apt
# state (BUILD_DIR/handheld-apt, bullseye's lists beside this machine's own)
# and are extracted into BUILD_DIR/handheld-toolchain, never installed. They
# run on this newer system as they are, given their own binutils libraries
# and their own folder as the sysroot, which the wrappers in
# BUILD_DIR/handheld-toolchain/bin pass on every call:
# aarch64-linux-gnu-gcc, -g++, -ar, -ranlib, -strip, -readelf, -objdump, -nm.
# A newer compiler cannot stand in: its static C++ runtime needs symbols that
# only newer C libraries have.
#
# The same apt state serves bullseye's arm64 binary packages too (SDL2's
# headers for the SDL 1.2 layer, and the port test's root).
#
# Done once; later calls return at once. Two callers at the same time wait for
# each other rather than extract over each other.
set -euo pipefail
build=$(cd "$1" && pwd)
apt=$build/handheld-apt
root=$build/handheld-toolchain
target=aarch64-linux-gnu

# The compiler and the arm64 runtimes its driver links in, named one by one:
# the compiler's full dependency closure would be a second bullseye system.
packages=(gcc-10-aarch64-linux-gnu g++-10-aarch64-linux-gnu cpp-10-aarch64-linux-gnu
    gcc-10-aarch64-linux-gnu-base gcc-10-cross-base binutils-aarch64-linux-gnu
    libgcc-10-dev-arm64-cross libstdc++-10-dev-arm64-cross libgcc-s1-arm64-cross
    libstdc++6-arm64-cross libc6-arm64-cross libc6-dev-arm64-cross linux-libc-dev-arm64-cross
    libgomp1-arm64-cross libitm1-arm64-cross libatomic1-arm64-cross libasan6-arm64-cross
    liblsan0-arm64-cross libtsan0-arm64-cross libubsan1-arm64-cross)

exec 9>"$build/handheld-toolchain.lock"
flock 9
[ -f "$root/.complete" ] && exit 0

rm -rf "$root"
mkdir -p "$root/bin"
# shellcheck source=tools/private-apt.sh
source "$(dirname "$0")/private-apt.sh"
private_apt "$apt" amd64,arm64 bullseye
mkdir -p "$apt/debs"
(cd "$apt/debs" && apt-get download -qq -o APT::Sandbox::User=root "${packages[@]}")
for deb in "$apt"/debs/*.deb; do
    dpkg-deb -x "$deb" "$root"
done

# Each wrapper runs its tool from the extracted tree with the tree's own
# binutils libraries; the compiler drivers also get the tree as their
# sysroot, or the cross C library's linker scripts would lead to this
# machine's newer one.
wrap() {
    local name=$1 tool=$2 sysroot=$3
    cat >"$root/bin/$target-$name" <<WRAP
#!/bin/sh
LD_LIBRARY_PATH="$root/usr/lib/x86_64-linux-gnu\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
export LD_LIBRARY_PATH
exec "$root/usr/bin/$target-$tool" $sysroot"\$@"
WRAP
    chmod 755 "$root/bin/$target-$name"
}
wrap gcc gcc-10 "--sysroot=$root "
wrap g++ g++-10 "--sysroot=$root "
wrap cpp cpp-10 "--sysroot=$root "
wrap ar gcc-ar-10 ""
wrap ranlib gcc-ranlib-10 ""
wrap nm gcc-nm-10 ""
for tool in strip readelf objdump objcopy; do
    wrap "$tool" "$tool" ""
done

# The compiler must run here and make arm64 programs for glibc 2.31.
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
printf '#include <string>\nint main(int c, char**) { return std::to_string(c).size(); }\n' \
    >"$check/check.cpp"
"$root/bin/$target-g++" -std=c++17 -O2 "$check/check.cpp" -o "$check/check"
"$root/bin/$target-readelf" -h "$check/check" | grep -q 'AArch64' || {
    echo "handheld-toolchain: the compiler made no arm64 program" >&2
    exit 1
}
# The glibc the port is built for, which it then says it needs.
glibc=$(dpkg-deb -f "$apt"/debs/libc6-arm64-cross_*.deb Version)
glibc=${glibc%%-*}
echo "$glibc" >"$root/glibc-version"
echo "handheld-toolchain: GCC $("$root/bin/$target-gcc" -dumpfullversion), glibc $glibc:" \
    "$(du -sm "$root" | cut -f1) MiB"
touch "$root/.complete"
