#!/usr/bin/env python3
"""Writes display_width_table.h, the column classes of common_display_width(),
from the Unicode Character Database as Debian's unicode-data ships it.

    python3 tools/display_width_table.py [UCD directory [PIN directory]] > platform/common/display_width_table.h

Given a PIN directory too, it writes there the lines of each file it used
(the first line, which names the version, and the data lines it reads,
without their comments): the copy the width test checks the table against.

Classes, the first that fits wins:
  unsafe (-1): controls (Cc), line and paragraph separators (Zl, Zp), the
               bidirectional controls (Bidi_Control), noncharacters, and
               the interlinear annotation marks U+FFF9..U+FFFB;
  zero (0):    nonspacing and enclosing marks (Mn, Me), format characters
               (Cf) but the soft hyphen and the prepended concatenation
               marks, which show a glyph, and the Hangul medial vowels and
               final consonants (Hangul_Syllable_Type V and T);
  wide (2):    East_Asian_Width W and F, with the file's own defaults for
               unlisted code points, Emoji_Presentation characters, and the
               two blocks that glibc and the terminals built on it show
               wide although Unicode does not (U+3248..U+324F,
               U+4DC0..U+4DFF): a name counted too narrow would run into
               the counter, one counted too wide is only shortened more;
  one (1):     everything else.
"""
import os
import re
import sys

ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
pin = sys.argv[2] if len(sys.argv) > 2 else None
used = {}  # file: the lines read from it, for the pinned copy


def data_lines(name, keep=lambda fields: True):
    """The fields of each data line of UCD file `name` that `keep` takes."""
    kept = []
    with open(f"{ucd}/{name}", encoding="utf-8") as f:
        lines = used.setdefault(name, {})
        for at, line in enumerate(f):
            if at == 0 and line.startswith("#"):
                lines[0] = line.rstrip("\n")
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            if keep(fields):
                lines[at] = line
                kept.append(fields)
    return kept


NOTICE = "# Modified: only the lines tools/display_width_table.py reads, without comments."


def write_pin():
    for name, lines in used.items():
        os.makedirs(os.path.dirname(f"{pin}/{name}"), exist_ok=True)
        with open(f"{pin}/{name}", "w", encoding="utf-8") as f:
            ordered = [lines[at] for at in sorted(lines) if lines[at] != NOTICE]
            header = ordered[:1] if ordered[0].startswith("#") else []
            f.write("\n".join(header + [NOTICE] + ordered[len(header):]) + "\n")


def ranges_of(name, wanted):
    """(first, last) for every line of UCD file `name` whose value is in `wanted`."""
    found = []
    for fields in data_lines(name, lambda fields: fields[1] in wanted):
        first, _, last = fields[0].partition("..")
        found.append((int(first, 16), int(last or first, 16)))
    return found


def categories(wanted):
    """General category of every assigned code point of a category in `wanted`."""
    cat = {}
    rows = data_lines("UnicodeData.txt", lambda fields: fields[2] in wanted)
    for i, row in enumerate(rows):
        code, name, gc = int(row[0], 16), row[1], row[2]
        if name.endswith(", First>"):
            for c in range(code, int(rows[i + 1][0], 16) + 1):
                cat[c] = gc
        elif not name.endswith(", Last>"):
            cat[code] = gc
    return cat


def version():
    return re.search(r"EastAsianWidth-([\d.]+)\.txt", used["EastAsianWidth.txt"][0]).group(1)


def expand(ranges):
    return {c for first, last in ranges for c in range(first, last + 1)}


def main():
    cat = categories({"Cc", "Zl", "Zp", "Mn", "Me", "Cf"})
    unsafe = {c for c, gc in cat.items() if gc in ("Cc", "Zl", "Zp")}
    unsafe |= expand(ranges_of("PropList.txt", {"Bidi_Control", "Noncharacter_Code_Point"}))
    unsafe |= set(range(0xFFF9, 0xFFFC))

    zero = {c for c, gc in cat.items() if gc in ("Mn", "Me", "Cf")}
    zero -= expand(ranges_of("PropList.txt", {"Prepended_Concatenation_Mark"}))
    zero.discard(0x00AD)
    zero |= expand(ranges_of("HangulSyllableType.txt", {"V", "T"}))

    # Unlisted code points default to W in these blocks and planes.
    wide = set()
    for first, last in [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                        (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]:
        wide |= set(range(first, last + 1))
    listed = ranges_of("EastAsianWidth.txt", {"A", "F", "H", "N", "Na", "W"})
    wide -= expand(listed)
    wide |= expand(ranges_of("EastAsianWidth.txt", {"W", "F"}))
    wide |= expand(ranges_of("emoji/emoji-data.txt", {"Emoji_Presentation"}))
    wide |= set(range(0x3248, 0x3250)) | set(range(0x4DC0, 0x4E00))

    zero -= unsafe
    wide -= unsafe | zero

    def table(name, points):
        out, start, prev = [], None, None
        for c in sorted(points):
            if start is None:
                start = prev = c
            elif c == prev + 1:
                prev = c
            else:
                out.append((start, prev))
                start = prev = c
        if start is not None:
            out.append((start, prev))
        # One 32-bit word a range: its first code point (21 bits) and its
        # length less one (11 bits); longer ranges are split.
        words = []
        for a, b in out:
            while a <= b:
                end = min(b, a + 2047)
                words.append((a << 11) | (end - a))
                a = end + 1
        cells = [f"0x{w:08X}," for w in words]
        lines, line = [], "   "
        for cell in cells:
            if len(line) + 1 + len(cell) > 100:
                lines.append(line)
                line = "   "
            line += " " + cell
        lines.append(line)
        return f"const uint32_t {name}[] = {{\n" + "\n".join(lines) + "\n};\n"

    print("// Generated by tools/display_width_table.py from the Unicode Character")
    print(f"// Database {version()}; do not edit. Sorted ranges, searched by halving:")
    print("// a range's first code point << 11 | its length less one.")
    print("#pragma once")
    print("#include <stdint.h>")
    print()
    print(table("WIDTH_UNSAFE", unsafe))
    print(table("WIDTH_ZERO", zero))
    print(table("WIDTH_WIDE", wide), end="")
    if pin:
        write_pin()


main()
