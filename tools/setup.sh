#!/usr/bin/env bash
# Installs every Debian package that building, running, making the assets and
# testing Dusklick need. Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
    # build
    build-essential cmake pkg-config
    # SDL 1.2 to build against; the game runs on the classic library and on
    # the compatibility library on SDL2, which the tests unpack and run on too
    # (tools/sdl12-compat.sh)
    libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev libsdl2-2.0-0
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    # frame costs: instructions per frame counted by callgrind (tools/frame_cost.sh)
    valgrind
    # fuzzing (tools/fuzz.sh): clang with the libFuzzer and sanitizer runtimes
    clang-14 libclang-rt-14-dev
    # end-to-end tests: a virtual display, real mouse events, screenshots, window-close requests
    xvfb xauth xdotool x11-utils imagemagick python3 python3-xlib
    # asset pipeline: pictures, font, music encoder
    librsvg2-bin fontconfig fontforge python3-fontforge lame fonts-liberation fonts-dejavu-core
    # install test: validating the desktop entry and the AppStream metadata
    desktop-file-utils appstream
    # the Debian package (tools/make-deb.sh): shlibdeps, build flags, lintian
    dpkg-dev lintian
    # arm64 (tools/cross-arm64.sh): the cross compiler and the emulator
    g++-aarch64-linux-gnu qemu-user file
    # the web page (tools/web-build.sh; brotli for its compressed copies) and
    # its tests in a real browser, driven over the DevTools protocol
    emscripten brotli chromium python3-websocket
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "setup: installing ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
