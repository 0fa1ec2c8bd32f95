#!/usr/bin/env bash
# Turns the hand-drawn SVG pictures into the BMP/PNG files the game loads.
#
#   tools/make_pictures.sh SRC_DIR OUT_DIR
#
# SRC_DIR/pictures.txt lists one picture per line:  source.svg  out/path.bmp  WxH
# Every picture is rasterised at its exact on-screen size (no scaling at run
# time on a 320x240 handheld), then its soft edges are cut hard: the game only
# knows colour-key transparency, so each pixel is either fully drawn or exact
# magenta (255,0,255).  Anything that would turn into the key once the game
# squeezes it to 5-6-5 is refused, otherwise holes would appear in the art.
set -euo pipefail

die() { echo "make_pictures: $*" >&2; exit 1; }

[[ $# -eq 2 ]] || { echo "usage: $0 SRC_DIR OUT_DIR" >&2; exit 2; }
SRC_DIR=${1%/}
OUT_DIR=${2%/}
# Every *.txt in SRC_DIR is a table of pictures (pictures.txt for the shell,
# one more per group of in-game art), read in name order.
shopt -s nullglob
MANIFESTS=("$SRC_DIR"/*.txt)
shopt -u nullglob
[[ ${#MANIFESTS[@]} -gt 0 ]] || die "no picture tables (*.txt) in $SRC_DIR"

# /usr/local/bin/convert on some build boxes is not ImageMagick at all, so ask
# for the Debian binary by name and make sure it really is ImageMagick.
CONVERT=
for c in /usr/bin/convert-im6.q16 /usr/bin/convert; do
    if [[ -x $c ]] && "$c" -version 2>/dev/null | grep -q ImageMagick; then
        CONVERT=$c
        break
    fi
done
[[ -n $CONVERT ]] || die "ImageMagick not found (apt-get install imagemagick)"
command -v rsvg-convert >/dev/null || die "rsvg-convert not found (apt-get install librsvg2-bin)"
command -v fc-match >/dev/null || die "fc-match not found (apt-get install fontconfig)"

# ---- read the manifest ------------------------------------------------------
rows=()
declare -A seen_out=()
for MANIFEST in "${MANIFESTS[@]}"; do
lineno=0
while IFS= read -r line || [[ -n $line ]]; do
    lineno=$((lineno + 1))
    line=${line%%#*}
    svg= out= size= extra=
    read -r svg out size extra <<<"$line" || true
    [[ -n $svg ]] || continue
    where="$MANIFEST:$lineno"
    [[ -n $size && -z $extra ]] || die "$where: expected 'source.svg output WxH'"
    [[ $size =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]] || die "$where: bad size '$size'"
    [[ $out == *.bmp || $out == *.png ]] || die "$where: output must be .bmp or .png: $out"
    [[ $out != /* && $out != *..* ]] || die "$where: output must stay inside OUT_DIR: $out"
    [[ -f $SRC_DIR/$svg ]] || die "$where: missing source $SRC_DIR/$svg"
    [[ -z ${seen_out[$out]:-} ]] || die "$where: $out already made at ${seen_out[$out]}"
    seen_out[$out]=$where
    rows+=("$svg $out ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}")
done <"$MANIFEST"
done
[[ ${#rows[@]} -gt 0 ]] || die "the picture tables list no pictures"

# ---- shared parts -----------------------------------------------------------
# Pictures may place other SVGs with <image href="parts/x.svg">.  rsvg quietly
# draws nothing when such a file is missing or lies outside the picture's own
# folder (no "../"), so catch both here.
while IFS= read -r hit; do
    f=${hit%%:*}
    ref=${hit#*:}
    ref=${ref#href=?}
    ref=${ref%?}
    [[ $ref != data:* ]] || continue
    [[ $ref != /* && $ref != *..* && $ref != *:* ]] ||
        die "$f: '$ref' must be a path below the picture's own folder"
    [[ -f ${f%/*}/${ref%%#*} ]] || die "$f: '$ref' not found"
done < <(find "$SRC_DIR" -name '*.svg' -exec grep -oHE "href=[\"'][^\"'#][^\"']*[\"']" {} + || true)

# ---- fonts ------------------------------------------------------------------
# A missing font does not make rsvg fail, it silently substitutes another one
# and the menu text moves.  Every family named anywhere in the sources has to
# resolve to itself.
mapfile -t families < <(
    find "$SRC_DIR" -name '*.svg' -exec grep -ohE "font-family[=:] *[\"']?[^\"';>]+" {} + |
        sed -E "s/^font-family[=:] *[\"']?//; s/ *$//" | tr ',' '\n' |
        sed -E "s/^ *[\"']?//; s/[\"']? *$//" | grep -v '^$' | sort -u
)
for fam in "${families[@]}"; do
    got=$(fc-match -f '%{family}' "$fam")
    [[ ",$got," == *",$fam,"* ]] || die "font '$fam' is not installed (fontconfig offers '$got')"
done

# ---- render -----------------------------------------------------------------
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export SRC_DIR OUT_DIR CONVERT TMP

# Which pixels other than the key itself land on 0xF81F in 5-6-5, i.e.
# R >= 248, G <= 3, B >= 248?  White in this mask means trouble.
near_key_mask() {  # IMAGE [more ImageMagick args and output]
    "$CONVERT" "$1" -alpha off -fill black -opaque '#FF00FF' \
        -channel R -threshold 97.06% -channel B -threshold 97.06% \
        -channel G -negate -threshold 98.63% +channel \
        -separate -evaluate-sequence min "${@:2}"
}

render_one() {
    local svg=$1 out=$2 w=$3 h=$4
    local key=${out//\//_}
    local raw=$TMP/$key.raw.png fin=$TMP/$key
    local fmt=BMP3
    [[ $out == *.png ]] && fmt=PNG24

    rsvg-convert --width "$w" --height "$h" --format png -o "$raw" "$SRC_DIR/$svg" ||
        { echo "make_pictures: rsvg-convert failed on $svg" >&2; return 1; }

    # Hard alpha: >= 50% covered is drawn, the rest becomes the colour key.
    # The drawn pixels keep their own (un-premultiplied) colour, so edges get
    # no pink halo from the key.
    "$CONVERT" "$raw" -alpha set -channel A -threshold 50% +channel \
        -background '#FF00FF' -alpha remove -alpha off \
        -type TrueColor -strip \
        -define png:exclude-chunks=date,time +set date:create +set date:modify \
        "$fmt:$fin" ||
        { echo "make_pictures: ImageMagick failed on $svg" >&2; return 1; }

    local report
    report=$(near_key_mask "$fin" -format '%wx%h %[fx:round(mean*w*h)]' info:)
    if [[ $report != "${w}x${h} 0" ]]; then
        if [[ ${report%% *} != "${w}x${h}" ]]; then
            echo "make_pictures: $OUT_DIR/$out came out ${report%% *}, wanted ${w}x${h}" >&2
        else
            echo "make_pictures: $OUT_DIR/$out ($svg) has ${report#* } near-magenta pixel(s)" \
                "that would turn transparent in 5-6-5; first ones:" >&2
            near_key_mask "$fin" txt:- | grep -iE 'white|#FFFFFF' | head -5 |
                cut -d: -f1 | sed 's/^/    at /' >&2
        fi
        return 1
    fi

    mkdir -p "$(dirname "$OUT_DIR/$out")"
    mv -f "$fin" "$OUT_DIR/$out"
}
export -f near_key_mask render_one

jobs=$(nproc 2>/dev/null || echo 2)
if ! printf '%s\n' "${rows[@]}" | xargs -P "$jobs" -L 1 bash -c 'render_one "$@"' _; then
    die "some pictures failed, see above"
fi
echo "make_pictures: ${#rows[@]} picture(s) written to $OUT_DIR"
