#!/usr/bin/env bash
# Installs what is missing, builds the game and its assets, and plays.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The game reads every file relative to its working directory, where assets/ is.
cd "$root/build"
exec ./dusklick
