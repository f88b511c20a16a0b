#!/usr/bin/env python3
"""The page's icons: two cells of the PC screen, a "Q" in the IBM VGA 8x16
font and the cursor beside it, light grey on black, as PNG files of 16 by
16 pixels scaled up whole. Drawn from the font's own outlines (each pixel
of the font is a square of 100 units), written with the same bytes by
every build.
"""
import struct
import zlib

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

UNIT = 100  # font units per pixel
CELL_WIDTH = 8
CELL_HEIGHT = 16
CURSOR_ROWS = (13, 14)  # the PC's underline cursor
BLACK = (0, 0, 0)
GREY = (0xAA, 0xAA, 0xAA)


def glyph_polygons(font, character):
    pen = RecordingPen()
    font.getGlyphSet()[font.getBestCmap()[ord(character)]].draw(pen)
    polygons, points = [], []
    for operator, arguments in pen.value:
        if operator in ("moveTo", "lineTo"):
            points.append(arguments[0])
        elif operator in ("closePath", "endPath"):
            polygons.append(points)
            points = []
        else:
            raise ValueError(f"{character}: a curve in a pixel font ({operator})")
    return polygons


def inside(polygons, x, y):
    crossings = 0
    for polygon in polygons:
        for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                crossings += 1
    return crossings % 2 == 1


def cells(font):
    """16 rows of 16 pixels: the glyph, then the cursor."""
    polygons = glyph_polygons(font, "Q")
    top = font["hhea"].ascent  # the cell's top edge in font units
    rows = []
    for row in range(CELL_HEIGHT):
        y = top - row * UNIT - UNIT / 2
        glyph = [inside(polygons, column * UNIT + UNIT / 2, y) for column in range(CELL_WIDTH)]
        rows.append(glyph + [row in CURSOR_ROWS] * CELL_WIDTH)
    return rows


def png(pixels, scale):
    """A PNG of one bit a pixel, black and grey, each pixel scale by scale."""
    raw = b""
    for row in pixels:
        bits = "".join("1" * scale if p else "0" * scale for p in row)
        line = b"\0" + int(bits, 2).to_bytes(len(bits) // 8, "big")
        raw += line * scale
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(pixels) * scale
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 1, 3, 0, 0, 0))
            + chunk(b"PLTE", bytes(BLACK + GREY)) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

