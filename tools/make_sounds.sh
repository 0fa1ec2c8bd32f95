#!/usr/bin/env bash
# Regenerates every sound of the game from assets-src/.
#
#   tools/make_sounds.sh SNDGEN_BINARY SRC_DIR OUT_DIR
#
# SRC_DIR is the repository's assets-src (holding sfx/ and music/), OUT_DIR an
# assets directory: the effects land in OUT_DIR/sfx/*.wav and the music in
# OUT_DIR/sfx/music_world0.mp3. Needs `lame` for the music.
set -euo pipefail

if [ "$#" -ne 3 ]; then
    echo "usage: $0 SNDGEN_BINARY SRC_DIR OUT_DIR" >&2
    exit 2
fi
sndgen=$1
src=$2
out=$3

if ! command -v lame >/dev/null 2>&1 || ! lame --version 2>/dev/null | grep -q LAME; then
    echo "$0: the 'lame' MP3 encoder is required (Debian package: lame)" >&2
    exit 1
fi

mkdir -p "$out/sfx"
"$sndgen" sfx "$src/sfx/effects.sfx" "$out/sfx"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --lame-loop trims the tail by exactly what LAME adds back (priming +
# padding), so the decoded MP3 is as long as one lap of the song and the
# game's looping stays in time. -t leaves out the Xing/LAME info frame, which
# a plain decoder would otherwise play as an extra frame of silence on every
# lap. CBR, no tags, no replaygain scan: the output depends on the samples only.
"$sndgen" song "$src/music/world0.song" "$tmp/music_world0.wav" --lame-loop
lame --quiet -t --noreplaygain -m m -b 64 --cbr --resample 22.05 \
    "$tmp/music_world0.wav" "$tmp/music_world0.mp3"
mv -f "$tmp/music_world0.mp3" "$out/sfx/music_world0.mp3"
echo "$out/sfx/music_world0.mp3 written"
