#!/usr/bin/env bash
# Builds the Debian package of the game from a build tree:
#
#   tools/make-deb.sh BUILD_DIR
#
# configures BUILD_DIR/deb with the games layout (/usr/games,
# /usr/lib/games/dusklick, /usr/share/games/dusklick), builds the game and its
# data there with the distribution's hardening flags, makes
# BUILD_DIR/dusklick_<version>_<arch>.deb with CPack and runs lintian on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
tree=$build/deb
arch=$(dpkg --print-architecture)

# The flags every Debian package is built with (fortify, stack protector, relro).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DDUSKLICK_GAMES_LAYOUT=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DDUSKLICK_BENCHMARKS=OFF -DDUSKLICK_DEB_ARCHITECTURE="$arch" \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$tree" -j "$(nproc)" --target dusklick assets icons package_docs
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
