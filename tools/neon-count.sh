#!/usr/bin/env bash
# Instructions per frame of the arm64 enlarging, counted under qemu-aarch64.
#
#     tools/neon-count.sh ARM64_TREE SYSROOT [FRAMES] [--max-ratio R]
#
# Runs ARM64_TREE/dusklick_scaler_count (tools/scaler_count.cpp) under
# qemu-aarch64 with the guest's libraries from SYSROOT and prints, for 2x, 3x
# and 4x, the instructions a frame costs with the kernel the game runs on
# arm64 and with the portable one, against the floor of copying as many
# pixels once, and their ratios; then the same for the fill of a fullscreen
# 480 x 320 and 1920 x 1152 (rows fill_<w>x<h>, against a copy of the screen,
# and fill_<w>x<h>_picture, against a copy of the filled picture). With
# --max-ratio it fails when the game's kernel costs more than R times its
# floor at any of the three whole factors; --max-fill-ratio R, the same for
# the fill rows.
#
# callgrind does not run arm64 programs here and this qemu has no counting
# plugin, so the count is qemu's execution log with one guest instruction per
# translated block (-singlestep) and no chaining between blocks (nochain):
# every executed instruction then writes one "Trace" line. The lines between
# two calls of dusklick_count_mark() are one measurement; a stretch with
# nothing in it is subtracted from each, and a loop of known length checks
# the method on every run.
set -euo pipefail

usage() {
    echo "usage: $0 ARM64_TREE SYSROOT [FRAMES] [--max-ratio R] [--max-fill-ratio R]" >&2
    exit 2
}

tree=""
sysroot=""
frames=1
maxRatio=""
maxFillRatio=""
positional=0
while (($#)); do
    case "$1" in
        --max-ratio)
            [ $# -ge 2 ] || usage
            maxRatio="$2"
            shift 2
            continue
            ;;
        --max-fill-ratio)
            [ $# -ge 2 ] || usage
            maxFillRatio="$2"
            shift 2
            continue
            ;;
        -*) usage ;;
    esac
    case $positional in
        0) tree="$1" ;;
        1) sysroot="$1" ;;
        2) frames="$1" ;;
        *) usage ;;
    esac
    positional=$((positional + 1))
    shift
done
[ -n "$tree" ] && [ -n "$sysroot" ] || usage
program=$tree/dusklick_scaler_count
[ -x "$program" ] || {
    echo "neon-count: no $program: build the dusklick_scaler_count target" >&2
    exit 1
}

# Newer qemu spells the option one-insn-per-tb.
if qemu-aarch64 -h | grep -q -- '-one-insn-per-tb'; then
    oneInstruction=-one-insn-per-tb
else
    oneInstruction=-singlestep
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The log goes to the pipe on descriptor 3 and is counted as it comes, so the
# hundreds of megabytes it amounts to never reach the disk; the program's own
# output, the names of the measurements, goes to a file.
export QEMU_LD_PREFIX=$sysroot
export LD_LIBRARY_PATH=/lib/aarch64-linux-gnu:/usr/lib/aarch64-linux-gnu
{
    qemu-aarch64 "$oneInstruction" -d nochain,exec -D /dev/fd/3 "$program" "$frames" \
        3>&1 >"$out/names" 2>"$out/errors" || {
        cat "$out/errors" >&2
        echo "neon-count: $program failed under qemu-aarch64" >&2
        exit 1
    }
} | awk -v mark=dusklick_count_mark '
    # Only "Trace" lines are executed blocks; each is one instruction here.
    !/^Trace / { next }
    {
        symbol = $NF
        if (symbol == mark) {
            if (previous != mark) {
                if (inside) { print count; inside = 0 } else { inside = 1; count = 0 }
            }
        } else if (inside) {
            count++
        }
        previous = symbol
    }' >"$out/counts"

[ -s "$out/names" ] || {
    echo "neon-count: the program named no measurement" >&2
    exit 1
}
paste -d ' ' "$out/names" "$out/counts" | awk -v maxRatio="$maxRatio" -v maxFillRatio="$maxFillRatio" '
    # name frames [expected] count
    NF == 4 { name = $1; frames = $2; expected = $3; count = $4 }
    NF == 3 { name = $1; frames = $2; expected = ""; count = $3 }
    NF != 3 && NF != 4 {
        print "neon-count: the log and the program disagree on the measurements"
        failed = 1; exit 1
    }
    name == "empty" { empty = count; next }
    name == "calibration" {
        got = count - empty
        if (got != expected) {
            printf "neon-count: a loop of %d instructions was counted as %d\n", expected, got
            failed = 1; exit 1
        }
        printf "method: a loop of %d instructions counted as %d\n", expected, got
        next
    }
    {
        split(name, part, ":")
        factor = part[1]; kernel = part[2]
        perFrame[factor, kernel] = (count - empty) / frames
        if (kernel == "floor") { order[n++] = factor; next }
        if (!((factor, kernel) in listed)) { listed[factor, kernel] = 1; kernels[factor] = kernels[factor] " " kernel }
    }
    END {
        if (failed) exit 1
        if (n == 0) { print "neon-count: nothing was counted"; exit 1 }
        printf "%-22s %-9s %14s %14s %8s\n", "factor", "kernel", "instr/frame", "floor", "ratio"
        over = 0; checked = 0; fillChecked = 0
        for (i = 0; i < n; ++i) {
            factor = order[i]
            floor = perFrame[factor, "floor"]
            k = split(kernels[factor], names, " ")
            for (j = 1; j <= k; ++j) {
                kernel = names[j]
                frame = perFrame[factor, kernel]
                ratio = floor > 0 ? frame / floor : 0
                printf "%-22s %-9s %14.0f %14.0f %8.3f\n", factor, kernel, frame, floor, ratio
                if (kernel == "neon" && factor ~ /^[0-9]+x$/) {
                    checked++
                    if (maxRatio != "" && (floor <= 0 || ratio > maxRatio + 0)) {
                        complaints = complaints sprintf("neon-count: NEON at %s costs %.3f times its copy, over %s\n", factor, ratio, maxRatio)
                        over = 1
                    }
                }
                if (kernel == "neon" && factor ~ /^fill_/) {
                    fillChecked++
                    if (maxFillRatio != "" && (floor <= 0 || ratio > maxFillRatio + 0)) {
                        complaints = complaints sprintf("neon-count: the NEON fill at %s costs %.3f times its copy, over %s\n", factor, ratio, maxFillRatio)
                        over = 1
                    }
                }
            }
        }
        if (maxRatio != "" && checked != 3) { printf "neon-count: NEON was counted at %d factors, not 3\n", checked; exit 1 }
        if (maxFillRatio != "" && fillChecked == 0) { print "neon-count: the fill was not counted"; exit 1 }
        if (over) { printf "%s", complaints; exit 1 }
        if (maxRatio != "") printf "enlarging on arm64: NEON within %s times its copy at every factor\n", maxRatio
        if (maxFillRatio != "") printf "filling on arm64: NEON within %s times its copy\n", maxFillRatio
    }'
