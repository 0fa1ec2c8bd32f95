#!/usr/bin/env bash
# Installs what is missing, builds the game and its assets, and plays.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
# Only what playing needs: the game and its assets, not the test suites.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)" --target dusklick assets
# The game reads every file relative to its working directory, where assets/ is.
cd "$root/build"
exec ./dusklick
