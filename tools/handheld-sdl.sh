#!/usr/bin/env bash
# Builds the SDL 1.2 layer of the handheld port from Debian's source packages:
#
#   tools/handheld-sdl.sh BUILD_DIR
#
# makes BUILD_DIR/handheld-sdl/prefix, which the port's game is built
# against: the SDL 1.2 compatibility library on SDL2 (sdl12-compat, a shared
# library, for it loads the system's SDL2 when the game starts) with its
# headers, and static SDL_image, SDL_ttf and SDL_mixer with the decoders the
# game reads (tools/handheld-sdl/CMakeLists.txt), each with a pkg-config file.
# Everything is compiled by the handheld compiler (tools/handheld-toolchain.sh)
# with Debian's arm64 hardening flags.
#
# The sources come from this machine's Debian release through a private apt
# state with source lines (BUILD_DIR/handheld-src-apt); SDL2's headers from
# bullseye's libsdl2-dev. A build is kept until a source package's version or
# the build's own description changes; later calls return at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
toolchain=$build/handheld-toolchain
work=$build/handheld-sdl
prefix=$work/prefix
sources=(sdl12-compat sdl-image1.2 sdl-ttf2.0 sdl-mixer1.2 freetype libpng1.6 zlib libmad)

"$root/tools/handheld-toolchain.sh" "$build"

exec 9>"$build/handheld-sdl.lock"
flock 9
mkdir -p "$work"
# shellcheck source=tools/private-apt.sh
source "$root/tools/private-apt.sh"
(private_apt "$build/handheld-src-apt" amd64 "$(. /etc/os-release && echo "$VERSION_CODENAME")")
export APT_CONFIG=$build/handheld-src-apt/apt.conf
# What this build is made of: every source package's version, this script
# and the libraries' build description.
wanted=$(
    for name in "${sources[@]}"; do
        echo "$name $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
    done
    sha256sum "$0" "$root/tools/handheld-sdl/CMakeLists.txt" \
        "$root/cmake/handheld-toolchain.cmake" | cut -d ' ' -f 1
)
if [ -f "$prefix/.complete" ] && [ "$(cat "$prefix/.complete")" = "$wanted" ]; then
    exit 0
fi

rm -rf "$work/src" "$work/sdl2" "$work/build" "$prefix"
mkdir -p "$work/src" "$work/sdl2" "$work/build"
(cd "$work/src" && apt-get source -qq -o APT::Sandbox::User=root "${sources[@]}" >/dev/null)
# libmad's Debian changes (its bounds checks among them) come as a patch
# series that its own build would apply.
mad=$(echo "$work"/src/libmad-*/)
while read -r patch; do
    [ -n "$patch" ] && patch -d "$mad" -p1 -s <"$mad/debian/patches/$patch"
done <"$mad/debian/patches/series"

# SDL2's headers, of the version the port's test system runs: sdl12-compat
# compiles against them and loads the library itself when the game starts.
(cd "$work/sdl2" && APT_CONFIG=$build/handheld-apt/apt.conf \
    apt-get download -qq -o APT::Sandbox::User=root libsdl2-dev:arm64)
dpkg-deb -x "$work"/sdl2/libsdl2-dev_*.deb "$work/sdl2"
# A handheld draws through KMS/DRM and has no X server: without this, the
# window-manager part of the headers would want X11's, and the layer would
# offer X11 window details that the game never asks for.
cat >>"$work/sdl2/usr/include/SDL2/SDL_config.h" <<'H'
#undef SDL_VIDEO_DRIVER_X11
H

export DEB_HOST_ARCH=arm64 DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/handheld-toolchain.cmake"
    -DDUSKLICK_HANDHELD_TOOLCHAIN="$toolchain" -DDUSKLICK_HANDHELD_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib)

compat=$(echo "$work"/src/sdl12-compat-*/)
cmake -S "$compat" -B "$work/build/sdl12-compat" "${cross[@]}" -DSDL12TESTS=OFF \
    -DSDL2_INCLUDE_DIR="$work/sdl2/usr/include/SDL2" \
    -DCMAKE_C_FLAGS="$cflags -I$work/sdl2/usr/include/aarch64-linux-gnu" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$work/build/sdl12-compat" -j "$(nproc)" >/dev/null
cmake --install "$work/build/sdl12-compat" >/dev/null

cmake -S "$root/tools/handheld-sdl" -B "$work/build/libraries" "${cross[@]}" \
    -DSOURCES="$work/src" -DSDL_INCLUDE="$prefix/include/SDL" -DCMAKE_C_FLAGS="$cflags" >/dev/null
cmake --build "$work/build/libraries" -j "$(nproc)" >/dev/null
cmake --install "$work/build/libraries" >/dev/null

# The game's build asks pkg-config for "sdl", the classic library's name.
cat >"$prefix/lib/pkgconfig/sdl.pc" <<PC
prefix=$prefix
Name: sdl
Description: SDL 1.2 on SDL2 (sdl12-compat) for the handheld port
Version: 1.2.15
Libs: -L\${prefix}/lib -lSDL
Cflags: -I\${prefix}/include/SDL -D_GNU_SOURCE=1 -D_REENTRANT
PC
[ -f "$prefix/lib/libSDL-1.2.so.0" ] || {
    echo "handheld-sdl: sdl12-compat installed no libSDL-1.2.so.0" >&2
    exit 1
}
echo "handheld-sdl: built $(echo "$wanted" | head -n "${#sources[@]}" | tr '\n' ',' | sed 's/,$//;s/,/, /g')"
echo "$wanted" >"$prefix/.complete"
