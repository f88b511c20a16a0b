#!/usr/bin/env python3
"""The page's icons: two cells of the PC screen, a "Q" in the IBM VGA 8x16
font and the cursor beside it, light grey on black, as PNG files of 16 by
16 pixels scaled up whole. Drawn by FreeType without smoothing (a pixel
font at its own size: each of its pixels is one), written by Pillow with
the same bytes by every build: no time stamp, a fixed compression.
"""
from PIL import Image, ImageDraw, ImageFont

CELL_WIDTH = 8
CELL_HEIGHT = 16
CURSOR_ROWS = (13, 14)  # the PC's underline cursor
BLACK = (0, 0, 0)
GREY = (0xAA, 0xAA, 0xAA)


def icon(font):
    """16 by 16 pixels of two colours: the glyph, then the cursor."""
    image = Image.new("P", (2 * CELL_WIDTH, CELL_HEIGHT), 0)
    image.putpalette(BLACK + GREY)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    # The cell's top is the font's ascender, where Pillow puts the text.
    draw.text((0, 0), "Q", fill=1, font=ImageFont.truetype(font, CELL_HEIGHT))
    draw.rectangle((CELL_WIDTH, CURSOR_ROWS[0], 2 * CELL_WIDTH - 1, CURSOR_ROWS[-1]), fill=1)
    return image


def save(image, size, path):
    """`image` scaled up whole to `size` pixels, as a PNG of one bit a pixel."""
    scaled = image.resize((size, size), Image.Resampling.NEAREST)
    scaled.save(path, "PNG", bits=1, optimize=False, compress_level=9)
