#!/usr/bin/env python3
"""The page as one file that works opened from a disk (file://), where
browsers refuse module scripts and fetch: every script, the style, the
modules and the font are put inside, so the page asks for nothing.

The page's module script is the site's bundle (web_site.py has esbuild
make it), put in as it is: it may import nothing, for an inline module
has nothing beside it to import from. Classic scripts and the style sheet
are put in as they are, the style's url()s and the icon as data: URLs,
and each WebAssembly module as a base64 block <script type="application/
octet-stream" id="asset:NAME"> that assets.js reads instead of fetching.
No script may hold text that would end an inline script. What the page
links to but cannot carry (the manifest, for installing) is left out; a
reference to any other file of the site stops the build.

Usage: web_single_file.py SITE_DIR OUTPUT.html
"""
import base64
import os
import re
import sys

TYPES = {".woff2": "font/woff2", ".png": "image/png", ".wasm": "application/wasm"}
# What is left of an import in esbuild's output: a static, dynamic or bare one.
IMPORTS = re.compile(r"""\bimport\s*(?:[{*("']|[\w$]+\s*(?:,|\bfrom\b))|\bfrom\s*["']""")


class Refused(Exception):
    pass


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def base64_of(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode()


def data_url(path):
    kind = TYPES.get(os.path.splitext(path)[1])
    if not kind:
        raise Refused(f"{path}: no type known to carry it")
    return f"data:{kind};base64,{base64_of(path)}"


def module(site, name):
    """The page's module, which must be one bundle."""
    text = read(os.path.join(site, name))
    if IMPORTS.search(text):
        raise Refused(f"{name}: still imports; the site's module must be one bundle")
    return text


def inline_script(text, where):
    if re.search(r"</script|<!--", text, re.I):
        raise Refused(f"{where}: holds text that would end an inline script")
    return text


def single_file(site):
    html = read(os.path.join(site, "index.html"))

    def style(m):
        css = read(os.path.join(site, m.group(1)))
        css = re.sub(r'url\("?([^":)]+)"?\)', lambda u: f'url("{data_url(os.path.join(site, u.group(1)))}")', css)
        return f"<style>\n{css}</style>"

    def script(m):
        attributes, name = m.group(1), m.group(2)
        if 'type="module"' in attributes:
            return f'<script type="module">\n{inline_script(module(site, name), name)}</script>'
        return f"<script>\n{inline_script(read(os.path.join(site, name)), name)}</script>"

    html = re.sub(r'<link rel="stylesheet" href="([^"]+)">', style, html)
    html = re.sub(r'<link rel="manifest" href="[^"]+">\n?', "", html)
    html = re.sub(r'(<link rel="icon"[^>]* href=")([^"]+)"',
                  lambda m: f'{m.group(1)}{data_url(os.path.join(site, m.group(2)))}"', html)
    html = re.sub(r'<script((?: [\w-]+(?:="[^"]*")?)*?) src="([^"]+)"[^>]*></script>', script, html)
    blocks = "".join(f'<script type="application/octet-stream" id="asset:{name}">'
                     f'{base64_of(os.path.join(site, name))}</script>\n'
                     for name in sorted(os.listdir(site)) if name.endswith(".wasm"))
    html = html.replace("</head>", blocks + "</head>", 1)
    # What is left may name nothing of the site: a page from a disk has nothing beside it.
    left = re.findall(r'\b(?:src|href)="(?!data:|https:|#)([^"]*)"', html)
    if left:
        raise Refused(f"index.html still refers to {', '.join(left)}")
    return html


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        page = single_file(sys.argv[1])
    except Refused as refused:
        sys.exit(f"web_single_file.py: {refused}")
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(page)
