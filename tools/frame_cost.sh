#!/usr/bin/env bash
# Instructions per frame of each benchmark screen, counted by callgrind.
#
#     tools/frame_cost.sh BUILD_DIR [FRAMES] [SCENE[,SCENE...] | present] [--max-busiest N]
#         [--max-present-ratio R] [--max-fill-ratio R] [--max-scene-ratio R]
#
# Runs BUILD_DIR/dusklick_frame_cost under valgrind in BUILD_DIR (where
# assets/ is) and prints, for every scene, the instructions of a whole frame,
# of its drawing calls alone (the floor) and their ratio, and the unit: one
# full-screen colour-keyed blit. The present_<f>x rows are the enlarging of a
# finished frame at f x f, with the kernel this CPU runs, against copying as
# many pixels once; present_<f>x_<kernel>, the same with the narrower kernels.
# The present_fill_<w>x<h> rows are the fill of a fullscreen of that size
# against copying the whole screen once, present_fill_<w>x<h>_picture
# against copying the filled picture alone.
# With --max-busiest it fails when a frame of the busiest level costs more
# than N instructions; with --max-present-ratio, when a present_<f>x row
# costs more than R times its copy; with --max-fill-ratio, when a
# present_fill_<w>x<h> row does; with --max-scene-ratio, when a scene's
# whole frame costs more than R times its drawing alone.
set -euo pipefail

usage() {
    echo "usage: $0 BUILD_DIR [FRAMES] [SCENE[,SCENE...] | present] [--max-busiest N]" \
        "[--max-present-ratio R] [--max-fill-ratio R] [--max-scene-ratio R]" >&2
    exit 2
}

build=""
frames=20
scene=""
max=""
maxPresent=""
maxFill=""
maxScene=""
positional=0
while (($#)); do
    case "$1" in
        --max-busiest)
            [ $# -ge 2 ] || usage
            max="$2"
            shift 2
            continue
            ;;
        --max-present-ratio)
            [ $# -ge 2 ] || usage
            maxPresent="$2"
            shift 2
            continue
            ;;
        --max-fill-ratio)
            [ $# -ge 2 ] || usage
            maxFill="$2"
            shift 2
            continue
            ;;
        --max-scene-ratio)
            [ $# -ge 2 ] || usage
            maxScene="$2"
            shift 2
            continue
            ;;
        -*) usage ;;
    esac
    case $positional in
        0) build="$1" ;;
        1) frames="$1" ;;
        2) scene="$1" ;;
        *) usage ;;
    esac
    positional=$((positional + 1))
    shift
done
[ -n "$build" ] || usage

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cd "$build"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
    --callgrind-out-file="$out/callgrind.out" \
    ./dusklick_frame_cost "$frames" $scene >"$out/log" 2>&1 || {
    cat "$out/log" >&2
    echo "frame_cost: the driver failed" >&2
    exit 1
}

# Each dump names itself "<scene>:<what>:<frames>" and carries its total.
for dump in "$out"/callgrind.out.*; do
    awk '/^desc: Trigger: Client Request: / { name = $5 }
         /^(totals|summary): / { total = $2 }
         END { if (name != "") print name, total }' "$dump"
done | sort | awk -v max="$max" -v maxPresent="$maxPresent" -v maxFill="$maxFill" -v maxScene="$maxScene" '
    {
        split($1, part, ":")
        perFrame[part[1] ":" part[2]] = $2 / part[3]
        if (!(part[1] in seen) && part[1] != "unit") { seen[part[1]] = 1; order[n++] = part[1] }
    }
    END {
        unit = perFrame["unit:fullscreen_keyed_blit"]
        printf "%-38s %14s %14s %12s %12s\n", "scene", "Ir/frame", "floor Ir", "frame/floor", "frame/unit"
        for (i = 0; i < n; ++i) {
            s = order[i]
            frame = perFrame[s ":frame"]; floor = perFrame[s ":floor"]
            ratio = floor > 0 ? frame / floor : 0
            printf "%-38s %14.0f %14.0f %12.3f", s, frame, floor, ratio
            if (unit > 0) printf " %12.2f", frame / unit
            printf "\n"
        }
        if (unit > 0) printf "unit: %.0f Ir per full-screen colour-keyed blit\n", unit
        if (max != "") {
            busiest = perFrame["busiest_level:frame"]
            if (busiest == "") { print "frame_cost: the busiest level was not measured"; exit 1 }
            if (busiest + 0 > max + 0) {
                printf "frame_cost: a busiest level frame costs %.0f instructions, over %d\n", busiest, max
                exit 1
            }
            printf "busiest level: %.0f instructions a frame, within %d\n", busiest, max
        }
        if (maxScene != "") {
            checked = 0; over = 0
            for (i = 0; i < n; ++i) {
                s = order[i]
                if (s ~ /^present_/) continue
                checked++
                frame = perFrame[s ":frame"]; floor = perFrame[s ":floor"]
                ratio = floor > 0 ? frame / floor : 0
                if (floor <= 0 || ratio > maxScene + 0) {
                    printf "frame_cost: a frame of %s costs %.3f times its drawing, over %s\n", s, ratio, maxScene
                    over = 1
                }
            }
            if (checked == 0) { print "frame_cost: no scene was measured"; exit 1 }
            if (over) exit 1
            printf "scenes: every frame within %s times its drawing\n", maxScene
        }
        if (maxPresent != "") {
            checked = 0; over = 0
            for (i = 0; i < n; ++i) {
                s = order[i]
                if (s !~ /^present_[0-9]+x$/) continue
                checked++
                frame = perFrame[s ":frame"]; floor = perFrame[s ":floor"]
                ratio = floor > 0 ? frame / floor : 0
                if (floor <= 0 || ratio > maxPresent + 0) {
                    printf "frame_cost: %s costs %.3f times its copy, over %s\n", s, ratio, maxPresent
                    over = 1
                }
            }
            if (checked == 0) { print "frame_cost: the enlarging was not measured"; exit 1 }
            if (over) exit 1
            printf "enlarging: every factor within %s times its copy\n", maxPresent
        }
        if (maxFill != "") {
            checked = 0; over = 0
            for (i = 0; i < n; ++i) {
                s = order[i]
                if (s !~ /^present_fill_[0-9]+x[0-9]+$/) continue
                checked++
                frame = perFrame[s ":frame"]; floor = perFrame[s ":floor"]
                ratio = floor > 0 ? frame / floor : 0
                if (floor <= 0 || ratio > maxFill + 0) {
                    printf "frame_cost: %s costs %.3f times its copy, over %s\n", s, ratio, maxFill
                    over = 1
                }
            }
            if (checked == 0) { print "frame_cost: the fill was not measured"; exit 1 }
            if (over) exit 1
            printf "filling: every screen within %s times its copy\n", maxFill
        }
    }'
