#!/usr/bin/env bash
# Unpacks Debian's SDL 1.2 compatibility library (SDL 1.2 on SDL2, the one
# most systems ship today) into a build tree, without installing it:
#
#   tools/sdl12-compat.sh BUILD_DIR
#
# prints the folder that holds its libSDL-1.2.so.0. Put first in
# LD_LIBRARY_PATH, it takes the classic library's place for the game and for
# SDL_image, SDL_mixer and SDL_ttf, which load it by the same name. SDL2
# itself comes installed (tools/setup.sh). Done once; later calls only print.
set -euo pipefail
build=$(cd "$1" && pwd)
apt=$build/sdl12-compat-apt
unpacked=$build/sdl12-compat
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=$unpacked/usr/lib/$multiarch/sdl12-compat

exec 9>"$build/sdl12-compat.lock"
flock 9
if [ ! -f "$unpacked/.complete" ]; then
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    # shellcheck source=tools/private-apt.sh
    source "$(dirname "$0")/private-apt.sh"
    private_apt "$apt" "$arch" >&2
    (cd "$apt" && apt-get download -qq -o APT::Sandbox::User=root libsdl1.2-compat) >&2
    dpkg-deb -x "$apt"/libsdl1.2-compat_*.deb "$unpacked"
    [ -e "$libdir/libSDL-1.2.so.0" ] || {
        echo "sdl12-compat: no libSDL-1.2.so.0 in $libdir" >&2
        exit 1
    }
    touch "$unpacked/.complete"
fi
echo "$libdir"
