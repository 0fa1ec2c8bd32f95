#!/usr/bin/env bash
# Builds the handheld port of the game, as the port manager (PortMaster)
# installs it:
#
#   tools/make-port.sh BUILD_DIR
#
# makes BUILD_DIR/ports/dusklick/ (port.json, README.md, screenshot.png, the
# launcher Dusklick.sh and the game folder dusklick/) and
# BUILD_DIR/ports/dusklick.zip, which holds Dusklick.sh and dusklick/.
#
# BUILD_DIR is a native build tree: its sndgen makes the assets. The game is
# cross-built for arm64 in BUILD_DIR/port-arm64 (release, no tests) against
# the sysroot of tools/arm64-sysroot.sh.
#
# Handheld systems are rarely Debian and ship SDL2, not SDL 1.2. What they do
# have is taken to be tools/port-root.sh's root: glibc, the C++ runtime and
# SDL2 with SDL2's own dependencies. Every other library the game needs comes
# with the port, in dusklick/libs.aarch64/: the list is worked out from the
# ELF NEEDED entries, starting at the game and resolved in the sysroot, and
# stops at each library the root has. SDL 1.2 itself is Debian's sdl12-compat
# (libsdl1.2-compat), which runs on the system's SDL2; the classic SDL 1.2
# library of the sysroot is never shipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
sysroot=$build/arm64-sysroot
portroot=$build/port-root
tree=$build/port-arm64
compat=$build/port-sdl12-compat
out=$build/ports/dusklick
multiarch=aarch64-linux-gnu

if command -v aarch64-linux-gnu-readelf >/dev/null; then
    readelf=aarch64-linux-gnu-readelf
    strip=aarch64-linux-gnu-strip
else
    readelf=readelf
    strip=
fi

"$root/tools/arm64-sysroot.sh" "$build"
"$root/tools/port-root.sh" "$build"

# ---- sdl12-compat -----------------------------------------------------------
# One package, downloaded with the sysroot's apt state (under its lock, so a
# sysroot being made is not read half-way) and extracted beside it: the
# sysroot keeps the classic library the cross build links against, and the
# NEEDED name libSDL-1.2.so.0 is the same for both.
if [ ! -f "$compat/.complete" ]; then
    rm -rf "$compat"
    mkdir -p "$compat/debs" "$compat/root"
    (cd "$compat/debs" && APT_CONFIG=$build/arm64-apt/apt.conf \
        flock "$build/arm64-sysroot.lock" apt-get download -qq -o APT::Sandbox::User=root \
        libsdl1.2-compat:arm64)
    dpkg-deb -x "$compat"/debs/libsdl1.2-compat_*.deb "$compat/root"
    touch "$compat/.complete"
fi
compat_lib=$compat/root/usr/lib/$multiarch/sdl12-compat/libSDL-1.2.so.0
[ -e "$compat_lib" ] || {
    echo "make-port: libsdl1.2-compat has no $compat_lib" >&2
    exit 1
}

# ---- the game, cross-built --------------------------------------------------
# This machine's sndgen makes the assets, built in BUILD_DIR (which a fresh
# clone has yet to configure).
if [ ! -x "$build/sndgen" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
    cmake --build "$build" --target sndgen >/dev/null
fi
export PKG_CONFIG_SYSROOT_DIR=$sysroot
export PKG_CONFIG_LIBDIR=$sysroot/usr/lib/$multiarch/pkgconfig:$sysroot/usr/share/pkgconfig
# The flags Debian builds its arm64 packages with (fortify, stack protector,
# relro): the same program as the arm64 package's.
export DEB_HOST_ARCH=arm64 DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-toolchain.cmake" \
    -DDUSKLICK_SYSROOT="$sysroot" -DDUSKLICK_HOST_SNDGEN="$build/sndgen" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDUSKLICK_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$tree" -j "$(nproc)" --target dusklick assets

rm -rf "$build/ports"
mkdir -p "$out/dusklick/libs.aarch64"
game=$out/dusklick/dusklick
cp "$tree/dusklick" "$game"
if [ -n "$strip" ]; then
    "$strip" --strip-unneeded "$game"
fi
cp -r "$tree/assets" "$out/dusklick/assets"

# ---- the libraries ------------------------------------------------------------
needed() {
    "$readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
}
soname() {
    "$readelf" -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p'
}
# The file the loader would take for a NEEDED name under a root, or nothing.
find_in() {
    local dir
    for dir in lib/$multiarch usr/lib/$multiarch lib usr/lib; do
        if [ -e "$1/$dir/$2" ]; then
            echo "$1/$dir/$2"
            return
        fi
    done
}
# The package that put path there (a file under the sysroot, as its
# database lists it).
sysroot_package() {
    local list
    list=$(grep -lxF -- "$1" "$build"/arm64-apt/dpkg/info/*.list | head -n 1)
    [ -n "$list" ] || return 1
    list=$(basename "$list" .list)
    echo "${list%:arm64}"
}
root_package() {
    awk -F '\t' -v path="$1" '$2 == path { print $1; exit }' "$portroot.packages"
}

report=$build/ports/libraries.txt
: >"$report"
declare -A chain=()
queue=("$game")
chain[dusklick]=dusklick
while [ "${#queue[@]}" -gt 0 ]; do
    object=${queue[0]}
    queue=("${queue[@]:1}")
    for name in $(needed "$object"); do
        [ -z "${chain[$name]:-}" ] || continue
        chain[$name]="${chain[$(basename "$object")]} > $name"
        provided=$(find_in "$portroot" "$name")
        if [ -n "$provided" ]; then
            printf 'system  %-26s %-20s %s\n' "$name" "$(root_package "${provided#"$portroot"}")" \
                "${chain[$name]}" >>"$report"
            continue
        fi
        if [ "$name" = libSDL-1.2.so.0 ]; then
            source=$compat_lib
            package=libsdl1.2-compat
        else
            source=$(find_in "$sysroot" "$name")
            [ -n "$source" ] || {
                echo "make-port: $name (${chain[$name]}) is in neither the sysroot nor the root" >&2
                exit 1
            }
            package=$(sysroot_package "$source") || {
                echo "make-port: no sysroot package owns $source" >&2
                exit 1
            }
        fi
        # Stored as a plain file under the name the loader looks for (the
        # NEEDED entry, which is the SONAME): the port manager unpacks the
        # zip with Python's zipfile, which makes no symlinks. Debian's
        # openal asks for libsndio.so.7.0, a name its package keeps as a
        # link to the library whose SONAME is libsndio.so.7; the loader goes
        # by the file name.
        if [ "$(soname "$source")" != "$name" ]; then
            echo "make-port: note: $name is $(basename "$(readlink -f "$source")")," \
                "SONAME $(soname "$source")" >&2
        fi
        cp -L "$source" "$out/dusklick/libs.aarch64/$name"
        chmod 644 "$out/dusklick/libs.aarch64/$name"
        printf 'bundled %-26s %-20s %s\n' "$name" "$package" "${chain[$name]}" >>"$report"
        # Each package's copyright file goes along: the libraries' licences
        # (the LGPL of the SDL ones among them) ask for it.
        mkdir -p "$out/dusklick/licences"
        for doc in "$sysroot" "$compat/root"; do
            if [ -f "$doc/usr/share/doc/$package/copyright" ]; then
                cp "$doc/usr/share/doc/$package/copyright" \
                    "$out/dusklick/licences/$package.copyright"
                break
            fi
        done
        queue+=("$out/dusklick/libs.aarch64/$name")
    done
done
# sdl12-compat opens SDL2 at run time, without a NEEDED entry.
if [ -z "$(find_in "$portroot" libSDL2-2.0.so.0)" ]; then
    echo "make-port: the root has no libSDL2-2.0.so.0 for sdl12-compat" >&2
    exit 1
fi
if cmp -s "$out/dusklick/libs.aarch64/libSDL-1.2.so.0" "$(find_in "$sysroot" libSDL-1.2.so.0)"; then
    echo "make-port: the classic SDL 1.2 library was bundled" >&2
    exit 1
fi

# The newest glibc symbol version the game or a bundled library asks for:
# older systems cannot run the port.
min_glibc=$(for elf in "$game" "$out"/dusklick/libs.aarch64/*; do
    "$readelf" -V "$elf" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//'
done | sort -V | tail -n 1)

# ---- the port folder ----------------------------------------------------------
cp "$root/data/port/Dusklick.sh" "$out/Dusklick.sh"
chmod 755 "$out/Dusklick.sh" "$game"
cp "$root/data/port/README.md" "$out/README.md"
python3 - "$root/data/port/port.json" "$out/port.json" "$min_glibc" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    port = json.load(f)
port["attr"]["min_glibc"] = sys.argv[3]
with open(sys.argv[2], "w") as f:
    json.dump(port, f, indent=4)
    f.write("\n")
PY
# Handheld screens show 640 x 480; a 320 x 240 picture is doubled pixel for
# pixel. ImageMagick from Debian by its full path: the first convert on PATH
# need not be it.
shot=$root/docs/screenshot.png
size=$(python3 - "$shot" <<'PY'
import struct, sys
with open(sys.argv[1], "rb") as f:
    print("%dx%d" % struct.unpack(">II", f.read(24)[16:24]))
PY
)
case $size in
    640x480) cp "$shot" "$out/screenshot.png" ;;
    320x240) /usr/bin/convert "$shot" -scale 200% "$out/screenshot.png" ;;
    *)
        echo "make-port: docs/screenshot.png is $size, neither 640x480 nor 320x240" >&2
        exit 1
        ;;
esac

# ---- the zip --------------------------------------------------------------------
# Python's zipfile, which is also what the port manager unpacks with; the
# modes go in so that the launcher and the game stay executable.
python3 - "$out" "$build/ports/dusklick.zip" <<'PY'
import os, sys, zipfile
top, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    paths = ["Dusklick.sh"]
    for folder, dirs, files in os.walk(os.path.join(top, "dusklick")):
        dirs.sort()
        rel = os.path.relpath(folder, top)
        paths.append(rel + "/")
        paths.extend(os.path.join(rel, f) for f in sorted(files))
    for path in paths:
        full = os.path.join(top, path)
        info = zipfile.ZipInfo(path, date_time=(2026, 1, 1, 0, 0, 0))
        mode = os.stat(full).st_mode & 0o777
        info.external_attr = (mode | (0o40000 if path.endswith("/") else 0o100000)) << 16
        if path.endswith("/"):
            info.external_attr |= 0x10
            z.writestr(info, b"")
        else:
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(full, "rb") as f:
                z.writestr(info, f.read())
PY

echo "make-port: $out"
(cd "$build/ports" && du -ah dusklick | sort -k2 | grep -v '/assets/.')
echo "make-port: libraries (bundled ones in libs.aarch64; system ones from the root, not shipped):"
sort "$report"
echo "make-port: needs glibc $min_glibc or newer"
echo "make-port: $build/ports/dusklick.zip ($(du -k "$build/ports/dusklick.zip" | cut -f1) KiB)"
