#!/usr/bin/env python3
"""Writes digit-context.ttf beside this script: a small TrueType face (family "Tallivero Digit
Context") whose digits are shaped in context. Its one GSUB lookup, a chained contextual
substitution under 'calt' (on by default), draws "1" as "7" before a "2"; its GPOS kerns "7"
before "4". Every digit has an advance of its own, so a glyph or a place that is not the shaped
one shows. Run it again (python3-fonttools) to make the same file."""

import os

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def box(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, height))
    pen.lineTo((width - 50, height))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def main():
    order = [".notdef", "space"] + DIGITS
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    cmap = {0x20: "space"}
    for i, name in enumerate(DIGITS):
        cmap[0x30 + i] = name
    fb.setupCharacterMap(cmap)
    glyphs = {".notdef": box(500, 700), "space": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (500, 50), "space": (300, 0)}
    for i, name in enumerate(DIGITS):
        width = 430 + 37 * i
        glyphs[name] = box(width, 500 + 20 * i)
        metrics[name] = (width, 50)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Tallivero Digit Context", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.setupHead(unitsPerEm=1000, created=0, modified=0)
    addOpenTypeFeaturesFromString(
        fb.font,
        """
        languagesystem DFLT dflt;
        languagesystem latn dflt;
        feature calt { sub one' two by seven; } calt;
        feature kern { pos seven four -120; } kern;
        """,
    )
    fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "digit-context.ttf"))


if __name__ == "__main__":
    main()
