#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into OUT_DIR (default build-fuzz/)
# and runs each one for SECONDS, starting from the seeds in
# tests/fuzz/corpus/<target>/.
#   tools/fuzz.sh SECONDS [OUT_DIR]
# Fails when a target crashes, trips an assert or a sanitizer, or finds a
# wrong result; the input that did it is left in OUT_DIR/artifacts/.
# Inputs found along the way go to OUT_DIR/corpus/<target>/, never to the
# committed seeds (FUZZ_FRESH=1 starts that scratch corpus over).
set -euo pipefail
seconds=${1:?usage: tools/fuzz.sh SECONDS [OUT_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/build-fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)
targets=(start_level input)

mkdir -p "$out"
# Two runs into one folder take turns.
exec 9>"$out/.lock"
flock 9

cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}
if [ -z "$cxx" ]; then
    echo "fuzz: clang++ not found (tools/setup.sh installs it)" >&2
    exit 1
fi
cmake -S "$root/tests/fuzz" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The start-level target writes its input to a file: keep that inside the tree.
export TMPDIR=$out/tmp
mkdir -p "$TMPDIR" "$out/artifacts"

status=0
summary=()
for target in "${targets[@]}"; do
    scratch=$out/corpus/$target
    if [ "${FUZZ_FRESH:-0}" = 1 ]; then
        rm -rf "$scratch"
    fi
    mkdir -p "$scratch"
    log=$out/$target.log
    echo "fuzz: $target for ${seconds}s"
    # New finds go to the first directory; the seeds are only read.
    if "$out/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/$target-" \
        "$scratch" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
        tail -n 60 "$log" >&2
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
    summary+=("$target: $result, ${runs:-?} runs, ${rate:-?} execs/s, ${cov:-cov: ?}, corpus $(find "$scratch" -type f | wc -l) files")
done
printf 'fuzz: %s\n' "${summary[@]}"
exit "$status"
