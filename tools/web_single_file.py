#!/usr/bin/env python3
"""The page as one file that works opened from a disk (file://), where
browsers refuse module scripts and fetch: every script, the style, the
modules and the font are put inside, so the page asks for nothing.

The page's modules are joined into one inline module with no imports,
in the order the imports need, starting from the page's module script.
They may use only what joining keeps meaningful, and anything else stops
the build: static named imports (`import { a, b } from "./x.js";`) and
exported declarations (`export function`, `export const`, ...), no name
declared at the top of two modules. Classic scripts and the style sheet
are put in as they are, the style's url()s and the icon as data: URLs,
and each WebAssembly module as a base64 block <script type="application/
octet-stream" id="asset:NAME"> that assets.js reads instead of fetching.
What the page links to but cannot carry (the manifest, for installing) is
left out; a reference to any other file of the site stops the build.

Usage: web_single_file.py SITE_DIR OUTPUT.html
"""
import base64
import os
import re
import sys

TYPES = {".woff2": "font/woff2", ".png": "image/png", ".wasm": "application/wasm"}
IMPORT = re.compile(r'^import\s*\{([^}]*)\}\s*from\s*"(\./[\w./-]+\.js)";[ \t]*\n', re.M)
EXPORT = re.compile(r"^export\s+(?=(?:async\s+)?function\b|const\b|let\b|class\b)", re.M)
TOP_NAME = re.compile(r"^(?:export\s+)?(?:async\s+)?(?:function\*?|const|let|var|class)\s+([\w$]+)", re.M)
EXPORTED = re.compile(r"^export\s+(?:async\s+)?(?:function\*?|const|let|class)\s+([\w$]+)", re.M)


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


def bundle(site, entry):
    """The modules reachable from `entry`, joined, each after those it imports."""
    order, state, declared, exported = [], {}, {}, {}

    def visit(name, via):
        if state.get(name) == "done":
            return
        if state.get(name) == "open":
            raise Refused(f"{name}: an import cycle through {via}")
        state[name] = "open"
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            raise Refused(f"{via} imports {name}, which is not in the site")
        text = read(path)
        imports = IMPORT.findall(text)
        rest = IMPORT.sub("", text)
        if re.search(r"^\s*import\b|\bimport\s*\(|^\s*export\s+(default|\{|\*)", rest, re.M):
            raise Refused(f"{name}: an import or export other than the plain named ones")
        for names, target in imports:
            target = os.path.normpath(os.path.join(os.path.dirname(name), target))
            visit(target, name)
            wanted = [n.strip() for n in names.split(",") if n.strip()]
            for n in wanted:
                if " as " in n or n not in exported[target]:
                    raise Refused(f"{name}: imports {n} which {target} does not export as such")
        for n in TOP_NAME.findall(rest):
            if n in declared and declared[n] != name:
                raise Refused(f"{n} is declared in both {declared[n]} and {name}")
            declared[n] = name
        exported[name] = set(EXPORTED.findall(rest))
        order.append((name, EXPORT.sub("", rest)))
        state[name] = "done"

    visit(entry, "the page")
    return "".join(f"// {name}\n{text}" for name, text in order)


def inline_script(text, where):
    if re.search(r"</script|<!--", text, re.I):
        raise Refused(f"{where}: holds text that would end an inline script")
    return text


def single_file(site):
    html = read(os.path.join(site, "index.html"))

    def style(m):
        css = read(os.path.join(site, m.group(1)))
        css = re.sub(r'url\("([^":]+)"\)', lambda u: f'url("{data_url(os.path.join(site, u.group(1)))}")', css)
        return f"<style>\n{css}</style>"

    def script(m):
        attributes, name = m.group(1), m.group(2)
        if 'type="module"' in attributes:
            return f'<script type="module">\n{inline_script(bundle(site, name), name)}</script>'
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
