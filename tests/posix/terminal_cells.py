"""What a terminal emulator's window shows, cell by cell, from a screenshot.

  grab DISPLAY OUT             the whole screen of X display DISPLAY, as PNG
  crop SHOT OUT X Y W H        a part of it, for the docs
  grid SHOT LINES COLUMNS      where the cells are, from the test's marks (the
                               first and last lines filled with colour 201 of
                               the 256 colours): "x y width height lines
                               columns", the first cell's place and size
  check SHOT GRID SCREEN STATE the window against SCREEN, a file of the text
                               as it must stand, line by line, and last the
                               cursor's "line column", from 1

check looks at every cell: ink where SCREEN has a character, none where it
has a blank (a typed key shows as ink where none should be); the cursor's
cell may show anything. The cells of one character look alike, and the
u-umlaut is the u beside it with two dots above. STATE "running": the
counter on the cursor's line may stand at any step, one to three digits.
Prints what it saw and each difference; status 1 if there is one.
"""
import collections
import sys

import numpy
from PIL import Image

MARK = (255, 0, 255)  # colour 201


def grab(display, out):
    from PIL import ImageGrab
    ImageGrab.grab(xdisplay=display).save(out, "PNG")


def crop(shot, out, left, top, width, height):
    Image.open(shot).crop((left, top, left + width, top + height)).save(out, optimize=True)


def load(path):
    return numpy.asarray(Image.open(path).convert("RGB")).astype(numpy.int16)


def bands(mask):
    """Runs of true values: (start, end) pairs, end exclusive."""
    edges = numpy.flatnonzero(numpy.diff(numpy.concatenate(([0], mask.astype(numpy.int8), [0]))))
    return list(zip(edges[::2], edges[1::2]))


def grid(shot, rows, columns):
    image = load(shot)
    marked = numpy.all(numpy.abs(image - MARK) <= 24, axis=2)
    lines = bands(marked.sum(axis=1) >= columns * 3)
    if len(lines) != 2:
        raise SystemExit(f"no marks: {len(lines)} marked bands")
    (top, bottom), (last_top, last_bottom) = lines
    height = bottom - top
    across = bands(marked[top:bottom].any(axis=0))
    left, right = max(across, key=lambda b: b[1] - b[0])
    width = (right - left) / columns
    if last_bottom - last_top != height or (last_top - top) % height or (last_top - top) // height != rows - 1:
        raise SystemExit(f"marks of {rows} lines do not fit: {top}-{bottom} and {last_top}-{last_bottom}")
    if width != int(width):
        raise SystemExit(f"{right - left} px for {columns} columns: no whole cell width")
    print(left, top, int(width), height, rows, columns)


def read_screen(path):
    lines = open(path, encoding="utf-8").read().rstrip("\n").split("\n")
    row, column = (int(n) for n in lines[-1].split())
    return lines[:-1], (row - 1, column - 1)


def spans(columns):
    """Column numbers as "columns 3-5, 9"."""
    runs = []
    for c in columns:
        if runs and runs[-1][1] == c - 1:
            runs[-1][1] = c
        else:
            runs.append([c, c])
    return "column" + "s" * (len(columns) > 1) + " " + ", ".join(f"{a}-{b}" if a < b else f"{a}" for a, b in runs)


def components(mask):
    """The number of 8-connected groups of set pixels."""
    seen = numpy.zeros_like(mask)
    count = 0
    for y, x in zip(*numpy.nonzero(mask)):
        if seen[y, x]:
            continue
        count += 1
        stack = [(y, x)]
        seen[y, x] = True
        while stack:
            cy, cx = stack.pop()
            for ny in range(cy - 1, cy + 2):
                for nx in range(cx - 1, cx + 2):
                    if 0 <= ny < mask.shape[0] and 0 <= nx < mask.shape[1] and mask[ny, nx] and not seen[ny, nx]:
                        seen[ny, nx] = True
                        stack.append((ny, nx))
    return count


def check(shot, grid_file, screen_file, state):
    left, top, width, height, rows, columns = (int(n) for n in open(grid_file).read().split())
    text, cursor = read_screen(screen_file)
    text += [""] * (rows - len(text))
    image = load(shot)
    area = image[top:top + rows * height, left:left + columns * width]
    colours, counts = numpy.unique(area.reshape(-1, 3), axis=0, return_counts=True)
    background = colours[counts.argmax()]
    distance = numpy.abs(area - background).max(axis=2)
    # Ink is what stands out by a good part of the strongest contrast: not
    # the faint edge of a smoothed glyph that reaches into its neighbour.
    ink = distance > max(40, distance.max() * 0.4)
    cells = ink.reshape(rows, height, columns, width).transpose(0, 2, 1, 3)
    inked = cells.any(axis=(2, 3))

    expected = [[(line[c] if c < len(line) else " ") for c in range(columns)] for line in text]
    free = {cursor}
    problems = []
    if state == "running":
        # The counter: one to three digits, a blank and "%", then the
        # cursor three blanks further.
        row = cursor[0]
        digits = 0
        while digits < 3 and inked[row, 19 + digits]:
            digits += 1
        if not digits or inked[row, 19 + digits]:
            problems.append(f"line {row + 1}: no counter of one to three digits at column 20")
            digits = 1
        expected[row][19:] = ["#"] * digits + [" ", "%"] + [" "] * (columns - 21 - digits)
        free = {(row, 19 + digits + 5)}

    # Every cell: ink where a character stands, none on a blank.
    wrong = {}
    for r in range(rows):
        for c in range(columns):
            if (r, c) not in free and inked[r, c] != (expected[r][c] != " "):
                wrong.setdefault(r, []).append(c)
    for r, cs in wrong.items():
        extra = [c + 1 for c in cs if inked[r, c]]
        missing = [c + 1 for c in cs if not inked[r, c]]
        seen = "".join("#" if inked[r, c] else "." for c in range(columns)).rstrip(".")
        problems.append(f"line {r + 1}: " + "; ".join(
            [f"ink where it is blank at {spans(extra)}"] * bool(extra) +
            [f"no ink where a character stands at {spans(missing)}"] * bool(missing)) +
            f"\n    should be '{''.join(expected[r]).rstrip()}'\n    ink       '{seen}'")

    # Cells of one character alike.
    looks = {}
    for r in range(rows):
        for c in range(columns):
            ch = expected[r][c]
            if ch not in " #" and (r, c) not in free and not (r in wrong and c in wrong[r]):
                looks.setdefault(ch, []).append((r, c))
    typical = {}
    for ch, where in looks.items():
        masks = [cells[r, c] for r, c in where]
        common = collections.Counter(m.tobytes() for m in masks).most_common(1)[0][0]
        typical[ch] = numpy.frombuffer(common, dtype=bool).reshape(height, width)
        odd = [(r, c) for (r, c), m in zip(where, masks) if (m != typical[ch]).sum() > 1]
        if odd:
            problems.append(f"'{ch}' drawn otherwise at {', '.join(f'line {r + 1} column {c + 1}' for r, c in odd[:5])}")

    # The u-umlaut: the u's pixels, and more above them in two dots.
    if "ü" in typical and "u" in typical:
        u, umlaut = typical["u"], typical["ü"]
        extra = umlaut & ~u
        u_top = numpy.flatnonzero(u.any(axis=1))[0]
        if (u & ~umlaut).sum() > 1 or not extra.any() or extra[u_top:].any() or components(extra) != 2:
            problems.append("the u-umlaut is not drawn as a u with two dots")
            for row_u, row_umlaut in zip(u, umlaut):
                problems.append("  " + "".join(".#"[int(v)] for v in row_u) + "   " + "".join(".#"[int(v)] for v in row_umlaut))
    elif "ü" in "".join(text):
        problems.append("no u-umlaut or u to compare")
    umlaut = "; the u-umlaut a u with two dots" if "ü" in typical and not any("u-umlaut" in p for p in problems) else ""

    counter = f"; the counter's {digits} digit(s) at column 20 of line {cursor[0] + 1}" if state == "running" else ""
    print(f"{columns}x{rows} cells of {width}x{height} px at {left},{top}, background {tuple(int(v) for v in background)}{counter}{umlaut}")
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    command, *args = sys.argv[1:]
    if command == "grab":
        grab(*args)
    elif command == "crop":
        crop(args[0], args[1], *(int(n) for n in args[2:]))
    elif command == "grid":
        grid(args[0], int(args[1]), int(args[2]))
    else:
        sys.exit(check(*args))
