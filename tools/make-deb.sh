#!/usr/bin/env bash
# Builds the Debian package of the game from a build tree:
#
#   tools/make-deb.sh BUILD_DIR [arm64]
#
# configures a tree of its own below BUILD_DIR with the games layout
# (/usr/games, /usr/lib/games/dusklick, /usr/share/games/dusklick), builds the
# game and its data there with the distribution's hardening flags, makes
# BUILD_DIR/dusklick_<version>_<arch>.deb with CPack and runs lintian on it.
#
# Without an architecture the package is for this machine (BUILD_DIR/deb).
# With arm64 the game is cross-built (BUILD_DIR/deb-arm64) against the sysroot
# of Debian's arm64 packages that tools/arm64-sysroot.sh makes, with the assets
# from BUILD_DIR's native sndgen; dpkg-shlibdeps reads the arm64 libraries'
# symbols files through that sysroot's own dpkg database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [arm64]" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
native=$(dpkg --print-architecture)
arch=${2:-$native}

cross=()
if [ "$arch" = "$native" ]; then
    tree=$build/deb
elif [ "$arch" = arm64 ]; then
    tree=$build/deb-arm64
    "$root/tools/arm64-sysroot.sh" "$build"
    sysroot=$build/arm64-sysroot
    # The assets come from this machine's sndgen, built in BUILD_DIR (which a
    # fresh clone has yet to configure).
    if [ ! -x "$build/sndgen" ]; then
        [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
        cmake --build "$build" --target sndgen >/dev/null
    fi
    export PKG_CONFIG_SYSROOT_DIR=$sysroot
    export PKG_CONFIG_LIBDIR=$sysroot/usr/lib/aarch64-linux-gnu/pkgconfig:$sysroot/usr/share/pkgconfig
    # Read by dpkg-buildflags and dpkg-shlibdeps (through CPack).
    export DEB_HOST_ARCH=arm64
    export DPKG_ADMINDIR=$build/arm64-apt/dpkg
    cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-toolchain.cmake"
        -DDUSKLICK_SYSROOT="$sysroot" -DDUSKLICK_HOST_SNDGEN="$build/sndgen")
else
    echo "make-deb: cannot build for '$arch' here (only $native and arm64)" >&2
    exit 2
fi

# The flags every Debian package is built with (fortify, stack protector, relro).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

# The package holds the game alone, so its tree leaves out the tests and their
# frameworks.
cmake -S "$root" -B "$tree" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release -DDUSKLICK_GAMES_LAYOUT=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DDUSKLICK_DEB_ARCHITECTURE="$arch" \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$tree" -j "$(nproc)" --target dusklick assets icons package_docs
rm -f "$tree"/packages/dusklick_*.deb
(cd "$tree" && cpack -G DEB -B "$tree/packages" >/dev/null)
deb=$(ls "$tree"/packages/dusklick_*_"$arch".deb)
cp "$deb" "$build/"
deb=$build/$(basename "$deb")
echo "make-deb: $deb ($(du -k "$deb" | cut -f1) KiB)"

if command -v lintian >/dev/null; then
    # The reasons for each override are in data/debian/lintian-overrides.
    lintian --info --fail-on error,warning --suppress-tags-from-file "$root/data/debian/lintian-overrides" "$deb" || {
        echo "make-deb: lintian found problems" >&2
        exit 1
    }
    echo "make-deb: lintian clean"
fi
