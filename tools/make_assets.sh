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
# FontForge makes a folder for its preferences in the user's configuration on
# start-up: building writes nothing into the home, so it gets a scratch home,
# removed again however the step ends.
fonthome=$(mktemp -d "${TMPDIR:-/tmp}/dusklick-fontforge.XXXXXX")
trap 'rm -rf "$fonthome"' EXIT
HOME=$fonthome XDG_CONFIG_HOME=$fonthome/config XDG_CACHE_HOME=$fonthome/cache \
    XDG_DATA_HOME=$fonthome/data XDG_STATE_HOME=$fonthome/state SOURCE_DATE_EPOCH=0 \
    /usr/bin/python3 "$root/tools/make_font.py" build \
    "$root/assets-src/font/shlop.sfd" "$work/font/shlop.ttf" 2>/dev/null
rm -rf "$fonthome"
cp "$root/assets-src/font/LICENSE.txt" "$work/font/LICENSE.txt"

rm -rf "$out"
mv "$work" "$out"
