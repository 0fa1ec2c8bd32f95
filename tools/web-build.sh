#!/usr/bin/env bash
# Builds Dusklick as a web page with Debian's emscripten:
#   tools/web-build.sh [BUILD_DIR]
# BUILD_DIR (default build) is a native build tree, configured here if it is
# not one yet; its asset step makes the assets the page packs. The page itself
# is CMake's "web" preset (CMakePresets.json), built in BUILD_DIR/web-tree, and
# lands in BUILD_DIR/web: index.html, dusklick.js, dusklick.wasm,
# dusklick.data, the font and the streamed music, with a brotli and a gzip
# copy of each file that shrinks. Any static web server can serve that
# folder; tools/serve-web.py sends the compressed copies.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
command -v em++ >/dev/null || { echo "web-build: em++ not found; run tools/setup.sh" >&2; exit 1; }
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target assets

tree=$build/web-tree
cmake -S "$root" --preset web -B "$tree" \
    -DDUSKLICK_WEB_ASSETS="$build/assets" -DDUSKLICK_WEB_PAGE="$build/web" >/dev/null
cmake --build "$tree"
echo "web-build: $build/web"
