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
# cross-built for arm64 in BUILD_DIR/port-arm64 (release, no tests) with
# bullseye's compiler and glibc 2.31 (tools/handheld-toolchain.sh), so that it
# loads on every system the port manager serves, against an SDL 1.2 layer
# built from Debian's sources with only what the game reads
# (tools/handheld-sdl.sh).
#
# Handheld systems are rarely Debian and ship SDL2, not SDL 1.2. What the
# port may take from them is glibc, libgcc_s, the C++ runtime and SDL2, and
# nothing else: the SDL 1.2 layer comes with the port in
# dusklick/libs.aarch64/ (the picture, font and sound libraries are linked
# into the game), and tools/port-closure.py fails the build if the ELF NEEDED
# closure of the game and its bundled libraries reaches any other library or
# asks for a newer symbol version than the oldest of those systems has.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
toolchain=$build/handheld-toolchain
prefix=$build/handheld-sdl/prefix
tree=$build/port-arm64
out=$build/ports/dusklick
target=aarch64-linux-gnu
readelf=$toolchain/bin/$target-readelf
strip=$toolchain/bin/$target-strip

"$root/tools/handheld-sdl.sh" "$build"

# ---- the game, cross-built --------------------------------------------------
# This machine's sndgen makes the assets, built in BUILD_DIR (which a fresh
# clone has yet to configure).
if [ ! -x "$build/sndgen" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
    cmake --build "$build" --target sndgen >/dev/null
fi
export PKG_CONFIG_SYSROOT_DIR=
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
# The flags Debian builds its arm64 packages with (fortify, stack protector,
# relro), as for the arm64 package's program.
export DEB_HOST_ARCH=arm64 DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The linked-in libraries keep only what the game calls.
cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/handheld-toolchain.cmake" \
    -DDUSKLICK_HANDHELD_TOOLCHAIN="$toolchain" -DDUSKLICK_HANDHELD_PREFIX="$prefix" \
    -DDUSKLICK_HOST_SNDGEN="$build/sndgen" -DDUSKLICK_HANDHELD_PORT=ON \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDUSKLICK_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags -Wl,--gc-sections -Wl,--as-needed" >/dev/null
cmake --build "$tree" -j "$(nproc)" --target dusklick assets

rm -rf "$build/ports"
mkdir -p "$out/dusklick/libs.aarch64" "$out/dusklick/licences"
game=$out/dusklick/dusklick
cp "$tree/dusklick" "$game"
"$strip" --strip-unneeded "$game"
cp -r "$tree/assets" "$out/dusklick/assets"

# ---- the libraries ------------------------------------------------------------
# The one shared library of the layer, under the name the loader looks for
# (the port manager unpacks the zip with Python's zipfile, which makes no
# symlinks).
cp -L "$prefix/lib/libSDL-1.2.so.0" "$out/dusklick/libs.aarch64/libSDL-1.2.so.0"
"$strip" --strip-unneeded "$out/dusklick/libs.aarch64/libSDL-1.2.so.0"
chmod 644 "$out/dusklick/libs.aarch64/libSDL-1.2.so.0"
# Every library in the port, linked in or bundled, with its licence: each
# source package's copyright file (the licences ask for it to go along).
for package in $(sed -n 's/^\([^ ]*\) .*/\1/p' "$prefix/.complete"); do
    cp "$(echo "$build"/handheld-sdl/src/"$package"-*/debian/copyright)" \
        "$out/dusklick/licences/$package.copyright"
done
# Which Debian source package versions they were built from.
head -n "$(grep -c ' ' "$prefix/.complete")" "$prefix/.complete" >"$out/dusklick/licences/sources.txt"
cp "$out/dusklick/licences/sources.txt" "$build/ports/sources.txt"
report=$build/ports/libraries.txt
python3 "$root/tools/port-closure.py" --readelf "$readelf" --port "$out/dusklick" \
    --report "$report"
# What the port says it needs: the glibc it is built and tested for, which
# the check above holds every ELF file to.
min_glibc=$(cat "$toolchain/glibc-version")

# ---- the port folder ----------------------------------------------------------
cp "$root/data/port/Dusklick.sh" "$out/Dusklick.sh"
chmod 755 "$out/Dusklick.sh" "$game"
cp "$root/data/port/README.md" "$out/README.md"
cp "$root/data/port/gameinfo.xml" "$out/gameinfo.xml"
# The game's own licences travel with it: the code's and the pictures' and
# sounds' at the top of the game folder, the font's beside the font.
cp "$root/LICENSE" "$root/LICENSE-ASSETS" "$out/dusklick/"
cp "$root/assets-src/font/LICENSE.txt" "$out/dusklick/assets/font/LICENSE.txt"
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
# Laid out as the port manager's release tool lays out the zips it publishes,
# so that one installed by hand is the same: the launcher at the top, the
# port folder's other top files inside dusklick/ (the README as
# dusklick.md), where the manager finds port.json and gameinfo.xml; files
# only, in order of their lower-case names. Python's zipfile, which is also
# what the manager unpacks with; the modes go in so that the launcher and the
# game stay executable, a fixed date so that the same port makes the same zip.
python3 - "$out" "$build/ports/dusklick.zip" <<'PY'
import os, sys, zipfile
top, target = sys.argv[1], sys.argv[2]
moved = {"README.md": "dusklick/dusklick.md", "port.json": "dusklick/port.json",
         "gameinfo.xml": "dusklick/gameinfo.xml", "screenshot.png": "dusklick/screenshot.png"}
entries = []
for name in os.listdir(top):
    if name == "Dusklick.sh":
        entries.append((name, name))
    elif name in moved:
        entries.append((moved[name], name))
    elif name != "dusklick":
        sys.exit(f"make-port: the port folder holds {name}, which the zip has no place for")
for folder, dirs, files in os.walk(os.path.join(top, "dusklick")):
    rel = os.path.relpath(folder, top)
    entries.extend((os.path.join(rel, f), os.path.join(rel, f)) for f in files)
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name, path in sorted(entries, key=lambda entry: entry[0].lower()):
        full = os.path.join(top, path)
        info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
        info.external_attr = (os.stat(full).st_mode & 0o777 | 0o100000) << 16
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
