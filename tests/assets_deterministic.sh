#!/usr/bin/env bash
# Makes the assets a second time and compares them byte for byte with the
# build's: the same sources must always give the same files.
#   assets_deterministic.sh REPO_ROOT BUILT_ASSETS_DIR SNDGEN_BINARY
set -euo pipefail
root=$1
built=$2
sndgen=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tools/make_assets.sh" "$root" "$work/assets" "$sndgen" >/dev/null
if ! diff -r "$built" "$work/assets"; then
    echo "assets differ between two runs of the asset step" >&2
    exit 1
fi
echo "assets: $(find "$built" -type f | wc -l) files, identical on a second run"
