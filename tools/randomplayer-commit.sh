#!/usr/bin/env bash
# Plays the random player on seeds that come from the commit being tested, so
# that every change explores games the fixed seeds never reach:
#
#   tools/randomplayer-commit.sh PLAYER SOURCE_DIR SEEDS FRAMES SECONDS
#
# The first seed is the commit's first seven hex digits as a number; the
# player prints each seed and, should one fail, the command that replays it.
# Outside a git checkout the seeds come from the day instead, and say so.
set -euo pipefail
player=$1
source=$2
seeds=$3
frames=$4
seconds=$5
if commit=$(git -C "$source" rev-parse --short=7 HEAD 2>/dev/null); then
    first=$((16#$commit))
    echo "randomplayer-commit: commit $commit: seeds $first to $((first + seeds - 1))"
else
    first=$(date +%Y%m%d)
    echo "randomplayer-commit: not a git checkout: seeds $first to $((first + seeds - 1)) from the date"
fi
exec "$player" --seed "$first" --seeds "$seeds" --frames "$frames" --seconds "$seconds"
