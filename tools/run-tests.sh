#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice:
# once in the normal build and once with AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

"$root/tools/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$root/build" && ctest --output-on-failure -j 2)

"$root/tools/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDUSKLICK_SANITIZE=ON
(cd "$root/build-asan" && ctest --output-on-failure -j 2)
