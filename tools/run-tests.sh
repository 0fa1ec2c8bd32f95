#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice:
# once in the normal build and once with AddressSanitizer and UBSan. The
# quick suite and the real-window tests of the normal build run a second
# time on the SDL 1.2 that most systems ship today, the compatibility library
# on SDL2, unpacked into the build tree and put first in the library path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

"$root/tools/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$root/build" && DUSKLICK_EXPECT_SDL=classic ctest --output-on-failure -j 2)

compat=$("$root/tools/sdl12-compat.sh" "$root/build")
echo "run-tests: the quick suite and the window tests again on $compat"
(cd "$root/build" && export LD_LIBRARY_PATH=$compat DUSKLICK_EXPECT_SDL=compat &&
    ctest --output-on-failure -j 2 -LE slow && ctest --output-on-failure -R '^e2e\.')

"$root/tools/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDUSKLICK_SANITIZE=ON
(cd "$root/build-asan" && ctest --output-on-failure -j 2)
