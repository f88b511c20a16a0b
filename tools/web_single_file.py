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

import web_page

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


def carried(address):
    """Whether a page from a disk can follow the reference: it is inside
    the page, or on the web."""
    return address.startswith(("data:", "https:", "#"))


def style_sheet(site, name):
    css = read(os.path.join(site, name))
    return web_page.replaced(css, [(start, end, f'url("{data_url(os.path.join(site, address))}")')
                                   for start, end, address in web_page.css_urls(css)
                                   if ":" not in address and not address.startswith("#")])


def single_file(site):
    html = read(os.path.join(site, "index.html"))
    tags, end_tags = web_page.read(html)
    changes = []
    for tag in tags:
        rel, src = tag.get("rel"), tag.get("src")
        if tag.name == "link" and rel == "stylesheet":
            changes.append((tag.start, tag.end, f"<style>\n{style_sheet(site, tag.get('href'))}</style>"))
        elif tag.name == "link" and rel == "manifest":
            # For installing, which a page from a disk cannot be: left out, line and all.
            changes.append((tag.start, tag.end + html.startswith("\n", tag.end), ""))
        elif tag.name == "link" and rel == "icon":
            changes.append((tag.start, tag.end, tag.text(href=data_url(os.path.join(site, tag.get("href"))))))
        elif tag.name == "script" and src is not None:
            if tag.element_end is None or html[tag.end:tag.element_end].lower() != "</script>":
                raise Refused(f"index.html: the script {src} holds text of its own")
            if tag.get("type") == "module":
                inline = f'<script type="module">\n{inline_script(module(site, src), src)}</script>'
            else:
                inline = f"<script>\n{inline_script(read(os.path.join(site, src)), src)}</script>"
            changes.append((tag.start, tag.element_end, inline))
    blocks = "".join(f'<script type="application/octet-stream" id="asset:{name}">'
                     f'{base64_of(os.path.join(site, name))}</script>\n'
                     for name in sorted(os.listdir(site)) if name.endswith(".wasm"))
    if "head" not in end_tags:
        raise Refused("index.html: no </head> to put the modules before")
    changes.append((end_tags["head"], end_tags["head"], blocks))
    html = web_page.replaced(html, changes)
    # What is left may name nothing of the site: a page from a disk has nothing beside it.
    left = [tag.get(attribute) for tag in web_page.read(html)[0] for attribute in ("src", "href")
            if tag.get(attribute) is not None and not carried(tag.get(attribute))]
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
