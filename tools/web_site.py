#!/usr/bin/env python3
"""Puts the page together as static files, ready to be served, into an
emptied OUTPUT_DIR: the page's own files with the version filled in and
their comments left out (a visit loads the code, not its explanation), the
two modules, the PC font as WOFF2 with its licence beside it, the icons,
and the service worker's list of every file of the site.

Usage: web_site.py VERSION WEB_DIR FONT.ttf LICENCE OUTPUT_DIR MODULE.wasm...
"""
import hashlib
import os
import re
import shutil
import sys

import web_font
import web_icons
from fontTools.ttLib import TTFont

ICON_SIZES = (32, 192, 512)  # the tab's, and the two the manifest gives
TEXT = (".html", ".css", ".js", ".webmanifest")


def without_comments(name, text):
    """Drops the lines that are only a // comment (in scripts, outside a
    template string) and every /* */ comment (in the style)."""
    if name.endswith(".css"):
        if re.search(r"[\"'][^\"'\n]*/\*", text):
            raise SystemExit(f"{name}: a comment's start in a quoted string")
        return re.sub(r"[ \t]*/\*.*?\*/[ \t]*\n?", "", text, flags=re.S)
    if not name.endswith(".js"):
        return text
    kept, in_template = [], False
    for line in text.splitlines(keepends=True):
        if not in_template and line.lstrip().startswith("//"):
            continue
        if len(re.findall(r"(?<!\\)`", line)) % 2:
            in_template = not in_template
        kept.append(line)
    return "".join(kept)


def main(version, web_dir, font, licence, out, modules):
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "fonts"))
    os.makedirs(os.path.join(out, "icons"))
    for name in sorted(os.listdir(web_dir)):
        if not name.endswith(TEXT):
            continue
        with open(os.path.join(web_dir, name), encoding="utf-8") as f:
            text = without_comments(name, f.read().replace("@PROJECT_VERSION@", version))
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    for module in modules:
        shutil.copyfile(module, os.path.join(out, os.path.basename(module)))
    web_font.woff2(font, os.path.join(out, "fonts", "Px_IBM_VGA8.woff2"))
    shutil.copyfile(licence, os.path.join(out, "fonts", "LICENSE.txt"))
    pixels = web_icons.cells(TTFont(font))
    for size in ICON_SIZES:
        with open(os.path.join(out, "icons", f"icon-{size}.png"), "wb") as f:
            f.write(web_icons.png(pixels, size // web_icons.CELL_HEIGHT))

    # The service worker keeps every file, and the page's address itself.
    # It carries the site's digest: a build that changes any file, even
    # under the same version, installs it anew and so refreshes its cache.
    files = sorted(os.path.relpath(os.path.join(d, n), out).replace(os.sep, "/")
                   for d, _, names in os.walk(out) for n in names)
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    worker = os.path.join(out, "sw.js")
    with open(worker, encoding="utf-8") as f:
        text = f.read()
    if "@SITE_FILES@" not in text:
        sys.exit("sw.js: no @SITE_FILES@ to fill in")
    with open(worker, "w", encoding="utf-8", newline="\n") as f:
        text = text.replace("@SITE_DIGEST@", digest.hexdigest())  # the name of its cache
        f.write(f"// site {digest.hexdigest()}\n" + text.replace("@SITE_FILES@", " ".join(["./"] + files)))


if __name__ == "__main__":
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:])
