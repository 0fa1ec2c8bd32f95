#!/usr/bin/env bash
# Builds Dusklick as a web page with Debian's emscripten:
#   tools/web-build.sh [BUILD_DIR]
# BUILD_DIR (default build) is a native build tree; its assets/ (made by the
# native asset pipeline, built here if missing) go into the page's data. The
# page lands in BUILD_DIR/web: index.html, dusklick.js, dusklick.wasm,
# dusklick.data and the font; any static web server can serve that folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
# Debian keeps the JavaScript modules emscripten needs (acorn) here, where a
# node that is not Debian's own does not look by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
command -v em++ >/dev/null || { echo "web-build: em++ not found; run tools/setup.sh" >&2; exit 1; }
if [ ! -f "$build/assets/bg/intro.bmp" ]; then
    cmake --build "$build" --target assets
fi
out="$build/web"
objects="$build/web-obj"  # kept out of the folder that is served
mkdir -p "$out" "$objects"

flags=(-std=c++17 -O2 -Wall -Wextra -I"$root/src/platform" -I"$root/src/shop" -I"$root/src/app" -I"$root/web")
mapfile -t sources < <(cd "$root" && ls src/platform/*.cpp src/shop/*.cpp src/app/*.cpp web/*.cpp)
printf '%s\n' "${sources[@]}" |
    xargs -P 2 -I{} sh -c 'em++ "$@" -c "'"$root"'/{}" -o "'"$objects"'/$(basename {} .cpp).o"' _ "${flags[@]}"

em++ -O2 "$objects"/*.o -o "$out/dusklick.js" \
    -s INVOKE_RUN=0 -s ALLOW_MEMORY_GROWTH=1 -s ENVIRONMENT=web \
    -s EXPORTED_RUNTIME_METHODS='["callMain","UTF8ToString","FS"]' \
    -lidbfs.js --js-library "$root/web/sdlfixes.js" \
    --use-preload-plugins --preload-file "$build/assets@/assets" \
    -s EXPORTED_FUNCTIONS='["_main"]' \
    --pre-js "$root/web/prejs.js"
cp "$root/web/index.html" "$out/index.html"
cp "$build/assets/font/shlop.ttf" "$out/shlop.ttf"
echo "web-build: $out"
