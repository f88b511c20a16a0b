"""The page's HTML as Python's own parser reads it, for both builders:
the scripts it names for the site's, and each tag where it stands for the
single file's, which puts things in its place or leaves it out. Also the
url()s of a style sheet, found as CSS's tokens have them (not inside its
strings or comments).
"""
from html.parser import HTMLParser


class Tag:
    """A start tag: its name, its attributes (a dict, in order), where it
    stands in the text ([start, end)) and, for an element that has an end
    tag, where that ends (element_end)."""

    def __init__(self, name, attributes, start, end):
        self.name, self.attributes, self.start, self.end = name, attributes, start, end
        self.element_end = None

    def get(self, name):
        return self.attributes.get(name)

    def text(self, **changed):
        """The tag written anew, with the attributes `changed` given other
        values (written in double quotes, as the page writes them)."""
        attributes = {**self.attributes, **changed}
        written = "".join(f" {name}" if value is None else f' {name}="{quote(value)}"'
                          for name, value in attributes.items())
        return f"<{self.name}{written}>"


def quote(value):
    return value.replace("&", "&amp;").replace('"', "&quot;")


class _Reader(HTMLParser):
    def __init__(self, text):
        super().__init__(convert_charrefs=False)
        # Where each line starts, lines as getpos() counts them (by "\n" alone).
        self.lines = [0]
        for line in text.split("\n"):
            self.lines.append(self.lines[-1] + len(line) + 1)
        self.text, self.tags, self.open = text, [], []
        self.end_tags = {}

    def at(self):
        line, column = self.getpos()
        return self.lines[line - 1] + column

    def handle_starttag(self, name, attributes):
        start = self.at()
        tag = Tag(name, dict(attributes), start, start + len(self.get_starttag_text()))
        self.tags.append(tag)
        self.open.append(tag)

    def handle_startendtag(self, name, attributes):
        start = self.at()
        self.tags.append(Tag(name, dict(attributes), start, start + len(self.get_starttag_text())))

    def handle_endtag(self, name):
        start = self.at()
        end = self.text.index(">", start) + 1
        self.end_tags.setdefault(name, start)
        for i in range(len(self.open) - 1, -1, -1):
            if self.open[i].name == name:
                self.open[i].element_end = end
                del self.open[i:]
                break


def read(text):
    """The start tags of HTML `text` in order, and where the first end tag
    of each name begins ({name: offset})."""
    reader = _Reader(text)
    reader.feed(text)
    reader.close()
    return reader.tags, reader.end_tags


def scripts(text):
    """The scripts the page names (src), each with whether it is a module."""
    return [(tag.get("src"), tag.get("type") == "module")
            for tag in read(text)[0] if tag.name == "script" and tag.get("src") is not None]


def replaced(text, changes):
    """Text with each (start, end, new) of `changes` put in; none overlap."""
    for start, end, new in sorted(changes, reverse=True):
        text = text[:start] + new + text[end:]
    return text


def css_urls(css):
    """Each url() of style sheet `css`: (start, end, address), the span
    being the whole url(...) token."""
    found, i, n = [], 0, len(css)
    while i < n:
        c = css[i]
        if css.startswith("/*", i):
            i = css.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c in "\"'":
            i = _string_end(css, i)
        elif css[i:i + 4].lower() == "url(" and (i == 0 or not (css[i - 1].isalnum() or css[i - 1] in "-_")):
            j = i + 4
            while j < n and css[j] in " \t\n":
                j += 1
            if j < n and css[j] in "\"'":
                end = _string_end(css, j)
                address = css[j + 1:end - 1]
                j = end
            else:
                end = css.find(")", j)
                end = n if end < 0 else end
                address = css[j:end].strip()
                j = end
            while j < n and css[j] in " \t\n":
                j += 1
            if j < n and css[j] == ")":
                found.append((i, j + 1, address))
            i = j + 1
        else:
            i += 1
    return found


def _string_end(css, i):
    """Where the CSS string opening at i ends (after its closing quote)."""
    quote_mark, j = css[i], i + 1
    while j < len(css) and css[j] != quote_mark:
        j += 2 if css[j] == "\\" else 1
    return min(j + 1, len(css))
