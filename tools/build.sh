#!/usr/bin/env bash
# Configures and builds one build tree: tools/build.sh DIR [extra cmake options...]
set -euo pipefail
dir=$1
shift
cmake -S "$(dirname "$0")/.." -B "$dir" "$@"
cmake --build "$dir" -j "$(nproc)"
