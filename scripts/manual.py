#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the HTML manual from README.md: one page that needs no network,
with the pictures the README shows copied beside it.

Usage: manual.py --readme README.md --version V --output DIR/manual.html
"""

import argparse
import html
import os
import re
import shutil
import sys

try:
    import markdown
except ImportError:
    sys.exit("manual.py: Python's markdown module is missing (Debian package python3-markdown)")

STYLE = """
body { max-width: 52em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.45;
       color: #222; background: #fff; }
pre, code { font-family: monospace; background: #f4f4f4; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.5em; vertical-align: top; }
img { max-width: 100%; height: auto; }
nav.toc { border: 1px solid #ccc; padding: 0.5em 1em; margin: 1em 0; }
footer { margin-top: 3em; color: #666; font-size: smaller; }
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--readme", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--output", required=True)
    a = ap.parse_args()

    source_dir = os.path.dirname(os.path.abspath(a.readme))
    out_dir = os.path.dirname(os.path.abspath(a.output))
    with open(a.readme, encoding="utf-8") as f:
        text = f.read()

    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc", "sane_lists"],
                           extension_configs={"toc": {"toc_depth": "2-3"}})
    body = md.convert(text)

    # Pictures are copied beside the page, under the same relative names; a
    # picture the README names but the tree lacks is an error, so that the
    # manual is never built with a hole.
    pictures = sorted(set(re.findall(r'<img [^>]*src="([^"]+)"', body)))
    for src in pictures:
        if re.match(r"^[a-z]+:", src) or src.startswith("/") or ".." in src.split("/"):
            sys.exit("manual.py: the README's picture %s is not a file of the tree" % src)
        origin = os.path.join(source_dir, src)
        if not os.path.isfile(origin):
            sys.exit("manual.py: the README shows %s, which does not exist" % src)
        target = os.path.join(out_dir, src)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(origin, target)

    # Links to files of the source tree mean nothing once installed: they
    # stay as text. Links to the web and within the page stay links.
    def keep_or_unlink(m):
        href = html.unescape(m.group(1))
        if href.startswith("#") or re.match(r"^[a-z]+://", href) or href.startswith("mailto:"):
            return m.group(0)
        return m.group(2)

    body = re.sub(r'<a href="([^"]*)"[^>]*>(.*?)</a>', keep_or_unlink, body, flags=re.S)

    page = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>gridtint {version} manual</title>
<style>{style}</style>
</head>
<body>
<nav class="toc"><strong>Contents</strong>{toc}</nav>
{body}
<footer>gridtint {version}. This page is made from the README of the source tree.</footer>
</body>
</html>
""".format(version=html.escape(a.version), style=STYLE, toc=md.toc, body=body)

    tmp = a.output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp, a.output)


if __name__ == "__main__":
    main()
