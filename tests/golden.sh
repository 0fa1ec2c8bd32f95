#!/bin/sh
# Golden runs: the automated player's whole stdout and a hash of every frame
# for the first level of each world, and the same for a random player's seed,
# compared byte for byte with the records in tests/golden/. A change that is
# meant to move no pixel and no line of output (a reorganisation) must leave
# them identical.
#
# usage: tests/golden.sh BUILD_DIR [--record]
#   --record writes the records anew instead of comparing.
set -eu
build=$(cd "$1" && pwd)
record=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# Headless, and nowhere near the real home.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work/home"
export XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_STATE_HOME="$work/home/state" XDG_CACHE_HOME="$work/home/cache"

# The automated player ends with the time it took: the only line that may differ.
untimed() {
    sed 's/ [0-9.]* s$/ (time)/' "$1"
}

# Hundreds of kilobytes of commentary are kept as their line count and hash;
# a run that differs keeps its whole output in BUILD_DIR/golden-failed/ to
# set beside the same run of an older build.
summary() {
    printf '%s lines, sha256 %s\n' "$(wc -l < "$1")" "$(sha256sum < "$1" | cut -d' ' -f1)"
}

failed=0
compare() {
    name=$1
    if [ "$record" = --record ]; then
        cp "$work/$name" "$golden/$name"
        return
    fi
    if ! cmp -s "$work/$name" "$golden/$name"; then
        echo "golden: $name differs from the record:" >&2
        diff "$golden/$name" "$work/$name" | head -n 6 >&2 || true
        failed=1
    fi
}

for level in 0 5 10 15; do
    # A folder named assets that starts Play at the level.
    mkdir -p "$work/level$level/assets"
    for sub in "$build"/assets/*/; do
        ln -s "$sub" "$work/level$level/assets/$(basename "$sub")"
    done
    echo "$level" > "$work/level$level/assets/start_level.txt"
    status=0
    "$build/dusklick_autoplayer" --seed 1 --levels 1 --chatter \
        --assets-dir "$work/level$level/assets" \
        --frame-hashes "$work/level$level.frames" > "$work/level$level.out" 2>/dev/null || status=$?
    if [ "$status" -ne 0 ]; then
        echo "golden: level $level: the automated player ended with status $status" >&2
        failed=1
    fi
    untimed "$work/level$level.out" > "$work/level$level.text"
    summary "$work/level$level.text" > "$work/level$level.stdout"
    compare "level$level.stdout"
    compare "level$level.frames"
done

# Random hands: restarts, popups, the pause menu and the intro's level sign.
"$build/dusklick_randomplayer" --seed 3 --frames 2500 --chatter \
    --assets-dir "$build/assets" --frame-hashes "$work/random3.frames" \
    > "$work/random3.text" 2>/dev/null || {
    echo "golden: the random player failed" >&2
    failed=1
}
summary "$work/random3.text" > "$work/random3.stdout"
compare random3.stdout
compare random3.frames

if [ "$record" = --record ]; then
    echo "golden: recorded in $golden"
    exit 0
fi
if [ "$failed" -ne 0 ]; then
    rm -rf "$build/golden-failed"
    mkdir -p "$build/golden-failed"
    cp "$work"/*.text "$work"/*.frames "$build/golden-failed/"
    echo "golden: this run's output and frames are in $build/golden-failed/" >&2
    exit 1
fi
echo "golden: identical to the records"
