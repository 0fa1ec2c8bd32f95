#!/usr/bin/env bash
# The art review: everything the asset step drew, as the eye sees it.
#
#   tools/review.sh BUILD_DIR OUT_DIR
#
# Writes into OUT_DIR
#   contact_sheet.png    every generated picture at 2x, labelled with its path
#                        and size, the transparent colour shown as a checker
#   scenes/<name>.png    typical frames of the game built by dusklick_review
#                        with the real engine, at 2x
#   colour_vision.png    the ingredients as icons, stacked and in the selector,
#                        under normal vision and as deuteranopia, protanopia
#                        and tritanopia see them (dusklick_colourcheck)
# Builds what it runs (the assets, dusklick_review and dusklick_colourcheck)
# in BUILD_DIR first, configuring it if it is not a build tree yet.
set -euo pipefail

die() { echo "review: $*" >&2; exit 1; }

[[ $# -eq 2 ]] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
mkdir -p "$1" "$2"
BUILD=$(cd "$1" && pwd)
OUT=$(cd "$2" && pwd)
ASSETS=$BUILD/assets
[[ -f $BUILD/CMakeCache.txt ]] || cmake -S "$(dirname "$0")/.." -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target assets dusklick_review dusklick_colourcheck >/dev/null ||
    die "building the assets, dusklick_review and dusklick_colourcheck in $BUILD failed"

# Ask for ImageMagick by name, as tools/make_pictures.sh does.
CONVERT= MONTAGE=
for c in /usr/bin/convert-im6.q16 /usr/bin/convert; do
    if [[ -x $c ]] && "$c" -version 2>/dev/null | grep -q ImageMagick; then
        CONVERT=$c
        break
    fi
done
for m in /usr/bin/montage-im6.q16 /usr/bin/montage; do
    if [[ -x $m ]] && "$m" -version 2>/dev/null | grep -q ImageMagick; then
        MONTAGE=$m
        break
    fi
done
[[ -n $CONVERT && -n $MONTAGE ]] || die "ImageMagick not found (apt-get install imagemagick)"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# ---- contact sheet ----------------------------------------------------------
# Each picture over a grey checker, so that holes (exact magenta) show as
# checker and everything else as drawn; then doubled with hard pixels and
# labelled with its path and size.
# Three rows by size keep the small icons from drowning in full-screen tiles.
declare -A group=()
n=0
while IFS= read -r -d '' f; do
    rel=${f#"$ASSETS"/}
    wh=$("$CONVERT" "$f" -format '%w %h' info:)
    w=${wh% *} h=${wh#* }
    big=$((w > h ? w : h))
    if ((big <= 32)); then g=1; elif ((big <= 120)); then g=2; else g=3; fi
    n=$((n + 1))
    tile=$TMP/tile_$(printf %03d $n).png
    # Tiles at least 230 wide, so that the labels do not run into each other.
    tw=$((2 * w > 230 ? 2 * w : 230))
    "$CONVERT" -size "${w}x${h}" pattern:checkerboard -fill '#505050' -opaque '#999999' \
        -fill '#3a3a3a' -opaque '#666666' -crop "${w}x${h}+0+0" +repage \
        \( "$f" -alpha off -transparent '#FF00FF' \) -compose over -composite \
        -scale 200% -background '#20202a' -gravity center -extent "${tw}x$((2 * h))" \
        \( -size "${tw}x18" xc:'#20202a' -fill '#e8e6f5' -font DejaVu-Sans -pointsize 11 \
        -annotate +0+2 "$rel ${w}x${h}" \) -append +repage "$tile"
    group[$g]+="$tile"$'\n'
done < <(find "$ASSETS/bg" "$ASSETS/osd" -type f \( -name '*.bmp' -o -name '*.png' \) -print0 |
    sort -z)
((n > 0)) || die "no pictures under $ASSETS"

sheets=()
for g in 1 2 3; do
    [[ -n ${group[$g]:-} ]] || continue
    mapfile -t args < <(printf '%s' "${group[$g]}")
    across=$((g == 3 ? 4 : 10))
    "$MONTAGE" "${args[@]}" -tile "${across}x" -geometry +6+6 -background '#20202a' \
        "$TMP/sheet_$g.png"
    sheets+=("$TMP/sheet_$g.png")
done
"$CONVERT" "${sheets[@]}" -background '#20202a' -gravity west -append +repage -depth 8 "$OUT/contact_sheet.png"
echo "review: $OUT/contact_sheet.png ($n pictures)"

# ---- scenes -----------------------------------------------------------------
rm -rf "$OUT/scenes"
mkdir -p "$OUT/scenes" "$TMP/scenes"
status=0
"$BUILD/dusklick_review" "$BUILD" "$TMP/scenes" || status=$?
shopt -s nullglob
frames=("$TMP/scenes"/*.bmp)
for bmp in "${frames[@]}"; do
    name=$(basename "$bmp" .bmp)
    "$CONVERT" "$bmp" -scale 200% -depth 8 "$OUT/scenes/$name.png"
done
echo "review: ${#frames[@]} scene(s) in $OUT/scenes"
((status == 0)) || die "dusklick_review reported problems (see above)"

# ---- colour vision ------------------------------------------------------------
# Each ingredient frame beside the same frame as the three common deficiencies
# see it, one row per frame, each at 2x under a label.
rows=()
for name in ingredients_icons_and_stacks ingredients_selector_scoops ingredients_selector_sauces; do
    bmp=$TMP/scenes/$name.bmp
    [[ -f $bmp ]] || die "dusklick_review made no $name"
    "$BUILD/dusklick_colourcheck" --simulate "$bmp" "$TMP/cv_$name"
    tiles=()
    for vision in normal deuteranopia protanopia tritanopia; do
        src=$bmp
        [[ $vision == normal ]] || src=$TMP/cv_${name}_$vision.bmp
        tile=$TMP/cv_${name}_$vision.png
        "$CONVERT" "$src" -scale 200% -background '#20202a' \
            \( -size 640x20 xc:'#20202a' -fill '#e8e6f5' -font DejaVu-Sans -pointsize 13 \
            -annotate +4+15 "$name: $vision" \) +swap -append +repage "$tile"
        tiles+=("$tile")
    done
    "$CONVERT" "${tiles[@]}" -background '#20202a' +append "$TMP/cv_row_$name.png"
    rows+=("$TMP/cv_row_$name.png")
done
"$CONVERT" "${rows[@]}" -background '#20202a' -append +repage -depth 8 "$OUT/colour_vision.png"
echo "review: $OUT/colour_vision.png (${#rows[@]} frames, four ways each)"
