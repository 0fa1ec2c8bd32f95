#!/usr/bin/env bash
# Fails when a C++ file of the project strays from .clang-format.
set -euo pipefail
cd "$1"
mapfile -t files < <(git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'web/*.cpp' 'web/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 2>/dev/null || find src web tests bench tools -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files follow .clang-format"
