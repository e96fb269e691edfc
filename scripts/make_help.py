#!/usr/bin/env python3
"""Writes the help page from the user guide.

    make_help.py GUIDE.md OUT_FOLDER [--depfile FILE]

The guide's Markdown (headings, paragraphs, nested lists, tables, fenced
code, code spans, emphasis, links and pictures) becomes OUT_FOLDER/index.html.
Every local file the guide links to or shows is copied beside the page under
the same relative name, so the page works from the program folder. A local
file that is missing stops the build. With --depfile, the guide and the
copied files are listed there for the build's dependency scan.
"""
import html
import pathlib
import re
import shutil
import sys

STYLE = """body { font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.4; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.2em 0.6em; text-align: left; }
code { background: #eee; padding: 0 0.2em; }"""

INLINE = re.compile(
    r"(?P<code>`+)(?P<codetext>.+?)(?P=code)"
    r"|!\[(?P<alt>[^\]]*)\]\((?P<src>[^)\s]+)\)"
    r"|\[(?P<text>[^\]]+)\]\((?P<href>[^)\s]+)\)"
    r"|\*\*(?P<strong>.+?)\*\*"
    r"|(?<![\w*])\*(?P<em>[^*\s](?:[^*]*[^*\s])?)\*(?![\w*])"
)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


class Page:
    def __init__(self, source):
        self.source = source
        self.files = []  # local files the page refers to, relative to the guide
        self.ids = set()

    def local(self, target):
        """Notes a local file the page refers to; returns the address to write."""
        if SCHEME.match(target) or target.startswith("#") or target.startswith("/"):
            return target
        path = target.split("#", 1)[0]
        if path and ".." not in pathlib.PurePosixPath(path).parts:
            self.files.append(path)
        return target

    def inline(self, text):
        out = []
        pos = 0
        for m in INLINE.finditer(text):
            out.append(html.escape(text[pos:m.start()], quote=False))
            if m.group("code"):
                out.append("<code>" + html.escape(m.group("codetext").strip(), quote=False) + "</code>")
            elif m.group("src"):
                out.append('<img src="%s" alt="%s">' % (html.escape(self.local(m.group("src"))),
                                                      html.escape(m.group("alt"))))
            elif m.group("href"):
                out.append('<a href="%s">%s</a>' % (html.escape(self.local(m.group("href"))),
                                                   self.inline(m.group("text"))))
            elif m.group("strong"):
                out.append("<strong>" + self.inline(m.group("strong")) + "</strong>")
            else:
                out.append("<em>" + self.inline(m.group("em")) + "</em>")
            pos = m.end()
        out.append(html.escape(text[pos:], quote=False))
        return "".join(out)

    def anchor(self, text):
        base = re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-") or "section"
        name, n = base, 2
        while name in self.ids:
            name, n = "%s-%d" % (base, n), n + 1
        self.ids.add(name)
        return name

    # ---- blocks ----

    def blocks(self, lines):
        """Turns lines (their common indent removed) into HTML lines."""
        out = []
        i = 0
        while i < len(lines):
            line = lines[i]
            stripped = line.strip()
            if not stripped:
                i += 1
            elif stripped.startswith("```"):
                j = i + 1
                while j < len(lines) and not lines[j].strip().startswith("```"):
                    j += 1
                out.append("<pre><code>" + html.escape("\n".join(lines[i + 1:j]), quote=False) + "</code></pre>")
                i = j + 1
            elif re.match(r"#{1,6} ", line):
                level = len(line) - len(line.lstrip("#"))
                text = line[level:].strip()
                out.append('<h%d id="%s">%s</h%d>' % (level, self.anchor(text), self.inline(text), level))
                i += 1
            elif stripped.startswith("|") and i + 1 < len(lines) and re.match(r"^\s*\|[\s|:-]+\|\s*$", lines[i + 1]):
                j = i + 2
                while j < len(lines) and lines[j].strip().startswith("|"):
                    j += 1
                out.extend(self.table(lines[i], lines[i + 2:j]))
                i = j
            elif re.match(r"[-*] ", line):
                i = self.bullets(lines, i, out)
            else:
                j = i
                while j < len(lines) and lines[j].strip() and not self.starts_block(lines[j]):
                    j += 1
                out.append("<p>" + self.inline(" ".join(l.strip() for l in lines[i:j])) + "</p>")
                i = j
        return out

    @staticmethod
    def starts_block(line):
        return bool(re.match(r"\s*(#{1,6} |[-*] |```|\|)", line))

    @staticmethod
    def cells(row):
        row = row.strip()
        if row.startswith("|"):
            row = row[1:]
        if row.endswith("|"):
            row = row[:-1]
        return [c.strip() for c in row.split("|")]

    def table(self, head, rows):
        out = ["<table>", "<thead>", "<tr>" + "".join("<th>%s</th>" % self.inline(c) for c in self.cells(head)) + "</tr>",
               "</thead>", "<tbody>"]
        for row in rows:
            out.append("<tr>" + "".join("<td>%s</td>" % self.inline(c) for c in self.cells(row)) + "</tr>")
        out += ["</tbody>", "</table>"]
        return out

    def bullets(self, lines, i, out):
        """A list from line i on; returns the first line after it."""
        out.append("<ul>")
        while i < len(lines) and re.match(r"[-*] ", lines[i]):
            item = [lines[i][2:]]
            i += 1
            # The item goes on while its lines are indented, blank lines
            # included when an indented line follows them.
            while i < len(lines):
                if lines[i].startswith("  "):
                    item.append(lines[i][2:])
                    i += 1
                elif not lines[i].strip():
                    j = i
                    while j < len(lines) and not lines[j].strip():
                        j += 1
                    if j < len(lines) and lines[j].startswith("  "):
                        item += [""] * (j - i)
                        i = j
                    else:
                        break
                elif self.starts_block(lines[i]):
                    break
                else:  # a lazy continuation line
                    item.append(lines[i])
                    i += 1
            inner = self.blocks(item)
            # A short item keeps its text out of a paragraph.
            if inner and inner[0].startswith("<p>") and not any(b.startswith("<p>") for b in inner[1:]):
                inner[0] = inner[0][3:-4]
            out.append("<li>" + "\n".join(inner) + "</li>")
            while i < len(lines) and not lines[i].strip():
                j = i
                while j < len(lines) and not lines[j].strip():
                    j += 1
                if j < len(lines) and re.match(r"[-*] ", lines[j]):
                    i = j
                else:
                    break
        out.append("</ul>")
        return i


def main(argv):
    args = argv[1:]
    depfile = None
    if "--depfile" in args:
        k = args.index("--depfile")
        depfile = pathlib.Path(args[k + 1])
        del args[k:k + 2]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    guide = pathlib.Path(args[0]).resolve()
    folder = pathlib.Path(args[1])
    lines = guide.read_text(encoding="utf-8").replace("\r\n", "\n").split("\n")

    page = Page(guide)
    body = page.blocks(lines)
    title = next((re.sub(r"<[^>]+>", "", b) for b in body if b.startswith("<h1")), "Help")
    text = "\n".join([
        "<!DOCTYPE html>",
        '<html lang="en">',
        "<head>",
        '<meta charset="utf-8">',
        "<title>%s</title>" % title,
        "<style>",
        STYLE,
        "</style>",
        "</head>",
        "<body>",
        *body,
        "</body>",
        "</html>",
        "",
    ])

    missing = [f for f in page.files if not (guide.parent / f).is_file()]
    if missing:
        for f in missing:
            sys.stderr.write("%s: refers to %s, which does not exist\n" % (guide, f))
        return 1
    folder.mkdir(parents=True, exist_ok=True)
    copied = []
    for f in dict.fromkeys(page.files):
        target = folder / f
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(guide.parent / f, target)
        copied.append(guide.parent / f)
    index = folder / "index.html"
    tmp = index.with_suffix(".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(index)
    if depfile:
        def esc(p):
            return str(p).replace(" ", "\\ ")
        depfile.write_text("%s: %s\n" % (esc(index.resolve()), " ".join(esc(p) for p in [guide, *copied])),
                           encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
