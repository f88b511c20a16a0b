#!/usr/bin/env python3
"""Puts the page together as static files, ready to be served, into an
emptied OUTPUT_DIR: the page, the style and the scripts minified by
esbuild (a visit loads the code, not its explanation), each module script
of the page bundled with what it imports into one file of its name, the
two WebAssembly modules, the PC font as WOFF2 with its licence beside it,
the icons, and the service worker's list of every file of the site.

PAGE_DIR holds the page's files as CMake filled them in (the version).

Usage: web_site.py ESBUILD PAGE_DIR FONT.ttf LICENCE OUTPUT_DIR MODULE.wasm...
"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys

import web_font
import web_icons
import web_page

ICON_SIZES = (32, 192, 512)  # the tab's, and the two the manifest gives
WORKER = "sw.js"
# Only what every browser the page supports runs, as written: esbuild
# minifies and bundles, it does not translate.
ESBUILD_FLAGS = ["--minify", "--charset=utf8", "--legal-comments=none", "--log-level=warning"]


def scripts_of(page):
    """The scripts the page names, each with whether it is a module."""
    with open(page, encoding="utf-8") as f:
        return web_page.scripts(f.read())


def integrity(out, names):
    """Each file's digest as Fetch's `integrity` takes it (sha256-, then
    base64): the worker keeps a build only where every file it is handed
    is the one built here, and a half-finished upload is refused."""
    digests = []
    for name in names:
        with open(os.path.join(out, name), "rb") as f:
            digests.append("sha256-" + base64.b64encode(hashlib.sha256(f.read()).digest()).decode())
    return digests


def esbuild(tool, source, output, *flags):
    run = subprocess.run([tool, source, f"--outfile={output}", *ESBUILD_FLAGS, *flags],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.exit(f"web_site.py: esbuild refused {os.path.basename(source)}:\n{run.stdout}")


def main(tool, page_dir, font, licence, out, modules):
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "fonts"))
    os.makedirs(os.path.join(out, "icons"))
    for name in sorted(os.listdir(page_dir)):
        if name.endswith((".html", ".webmanifest")):
            shutil.copyfile(os.path.join(page_dir, name), os.path.join(out, name))
        elif name.endswith(".css"):
            esbuild(tool, os.path.join(page_dir, name), os.path.join(out, name))
    # The other scripts of PAGE_DIR are parts of a bundle, not files of the site.
    for name, module in scripts_of(os.path.join(page_dir, "index.html")) + [(WORKER, False)]:
        bundle = ["--bundle", "--format=esm"] if module else []
        esbuild(tool, os.path.join(page_dir, name), os.path.join(out, name), *bundle)
    for module in modules:
        shutil.copyfile(module, os.path.join(out, os.path.basename(module)))
    web_font.woff2(font, os.path.join(out, "fonts", "Px_IBM_VGA8.woff2"))
    shutil.copyfile(licence, os.path.join(out, "fonts", "LICENSE.txt"))
    icon = web_icons.icon(font)
    for size in ICON_SIZES:
        web_icons.save(icon, size, os.path.join(out, "icons", f"icon-{size}.png"))

    # The service worker keeps every file but itself (the browser fetches
    # the worker on its own), and the page's address itself, each with its
    # digest. It carries the site's digest: a build that changes any file,
    # even under the same version, installs it anew and so refreshes its cache.
    files = sorted(os.path.relpath(os.path.join(d, n), out).replace(os.sep, "/")
                   for d, _, names in os.walk(out) for n in names)
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    worker = os.path.join(out, WORKER)
    with open(worker, encoding="utf-8") as f:
        text = f.read()
    for mark in ("@SITE_FILES@", "@SITE_DIGEST@", "@SITE_INTEGRITY@"):
        if mark not in text:
            sys.exit(f"{WORKER}: no {mark} to fill in")
    kept = [name for name in files if name != WORKER]
    with open(worker, "w", encoding="utf-8", newline="\n") as f:
        text = text.replace("@SITE_DIGEST@", digest.hexdigest())  # the name of its cache
        text = text.replace("@SITE_INTEGRITY@", " ".join(integrity(out, ["index.html"] + kept)))
        f.write(f"// site {digest.hexdigest()}\n" + text.replace("@SITE_FILES@", " ".join(["./"] + kept)))


if __name__ == "__main__":
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:])
