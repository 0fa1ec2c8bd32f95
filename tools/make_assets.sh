#!/usr/bin/env bash
# Generates the whole assets/ folder from assets-src/:
#   make_assets.sh REPO_ROOT OUT_DIR SNDGEN_BINARY
# The folder is built beside OUT_DIR and moved into place at the end, so an
# interrupted run never leaves a half-made assets/ behind.
set -euo pipefail
root=$1
out=$2
sndgen=$3

work="$out.new"
rm -rf "$work"
mkdir -p "$work/bg" "$work/osd" "$work/sfx" "$work/font"

"$root/tools/make_pictures.sh" "$root/assets-src/pictures" "$work"
"$root/tools/make_sounds.sh" "$sndgen" "$root/assets-src" "$work"

# SOURCE_DATE_EPOCH pins the font's timestamps so the file is the same every run.
SOURCE_DATE_EPOCH=0 /usr/bin/python3 "$root/tools/make_font.py" build \
    "$root/assets-src/font/shlop.sfd" "$work/font/shlop.ttf" 2>/dev/null
cp "$root/assets-src/font/LICENSE.txt" "$work/font/LICENSE.txt"

rm -rf "$out"
mv "$work" "$out"
