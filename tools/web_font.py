#!/usr/bin/env python3
"""The PC font as the page serves it: Debian's TrueType IBM VGA 8x16 made a
WOFF2, with the same bytes from every build.

Every character of the font is kept: a file's name can hold any character,
and one the font has must be drawn by it, not by a fallback font; the whole
font is small enough as WOFF2 (about 12 KB). What is dropped is what draws
nothing: the glyph names and FontForge's time stamp table. The time stamps
in the head table stay those of the source, not the build's clock.
"""

from fontTools import subset
from fontTools.ttLib import TTFont


def woff2(source, output):
    options = subset.Options()
    options.flavor = "woff2"
    options.unicodes = "*"
    options.glyph_names = False
    options.name_IDs = ["*"]  # the copyright and licence stay in the font
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]
    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=font.getBestCmap().keys())
    subsetter.subset(font)
    font.recalcTimestamp = False
    font.flavor = "woff2"
    font.save(output, reorderTables=True)

