#!/usr/bin/python3
"""Builds the game's font from its editable FontForge source.

    make_font.py build SOURCE.sfd OUT.ttf
    make_font.py derive BASE.ttf SOURCE.sfd WIDTH_SCALE

`build` is the asset step. `derive` is how the committed source was made: a
Latin-1 subset of a condensed sans, narrowed further so that the longest
popup line still fits the 320-pixel screen at 20 points, and renamed so the
result never passes itself off as the original family.
"""
import os
import sys

import fontforge
import psMat

FAMILY = "Shlop"


def derive(base, sfd, scale):
    font = fontforge.open(base)
    font.selection.none()
    for code in range(0x20, 0x100):
        if code in font:
            font.selection.select(("more", "unicode"), code)
    font.selection.invert()
    font.clear()
    font.selection.all()
    # Scale only horizontally; vertical metrics stay so line height is unchanged.
    font.transform(psMat.scale(scale, 1.0))
    font.familyname = FAMILY
    font.fontname = FAMILY + "-Regular"
    font.fullname = FAMILY + " Regular"
    font.copyright = (font.copyright or "") + \
        "\nModified for Dusklick: Latin-1 subset, narrowed, renamed."
    font.sfnt_names = ()
    font.version = "1.0"
    font.save(sfd)


def build(sfd, out):
    # Fixed timestamps keep the generated file byte-identical run to run.
    os.environ.setdefault("SOURCE_DATE_EPOCH", "0")
    font = fontforge.open(sfd)
    font.generate(out, flags=("omit-instructions",))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "build":
        build(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "derive":
        derive(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        sys.exit(__doc__)
