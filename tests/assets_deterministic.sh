#!/usr/bin/env bash
# Makes the assets a second time and compares them byte for byte with the
# build's: the same sources must always give the same files. The second run
# has a home and a temporary folder of its own, both empty, which must stay
# empty: building writes nothing into a player's home (FontForge, for one,
# makes its preferences folder there unless it is given another) and leaves
# no scratch files behind.
#   assets_deterministic.sh REPO_ROOT BUILT_ASSETS_DIR SNDGEN_BINARY
set -euo pipefail
root=$1
built=$2
sndgen=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
scratch=$work/tmp
mkdir "$home" "$scratch"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state TMPDIR=$scratch \
    "$root/tools/make_assets.sh" "$root" "$work/assets" "$sndgen" >/dev/null
status=0
for place in "home:$home" "temporary folder:$scratch"; do
    dir=${place#*:}
    if [ -n "$(find "$dir" -mindepth 1 -print -quit)" ]; then
        echo "the asset step left files in the ${place%%:*}:" >&2
        (cd "$dir" && find . -mindepth 1) >&2
        status=1
    fi
done
if ! diff -r "$built" "$work/assets"; then
    echo "assets differ between two runs of the asset step" >&2
    status=1
fi
[ "$status" -eq 0 ] || exit 1
echo "assets: $(find "$built" -type f | wc -l) files, identical on a second run, which left" \
    "the home and the temporary folder empty"
