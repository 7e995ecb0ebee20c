#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a manual page (man(7) markup) from a program's --help text.

The page is made at build time from what the program itself prints, so the
two cannot disagree. Two layouts of --help are understood:

  * sections: headings in capitals at the start of a line (NAME, SYNOPSIS,
    OPTIONS, ...), their text indented by four spaces, as gridtint-render
    prints it;
  * usage: a "Usage: PROGRAM ARGS" line, a description, then option lines
    ("  -h, --help     text") and closing paragraphs, as the window
    program prints it.

An extra file in the sections layout may add sections (FILES, ENVIRONMENT,
SEE ALSO ...) or a section the help lacks (NAME); text under a heading the
help has follows the help's text.

Usage: manpage.py --program NAME --version V (--run PROGRAM | --help-file FILE)
                  [--extra FILE] --output FILE
--run runs PROGRAM --help; --help-file reads a help already printed.
"""

import argparse
import os
import re
import subprocess
import sys

# The order of the sections in the page; others follow in their own order.
ORDER = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES",
         "SEE ALSO"]
# Sections whose lines keep their breaks (commands to type).
VERBATIM = {"SYNOPSIS", "EXAMPLES"}
HEADING = re.compile(r"^[A-Z][A-Z ]*[A-Z]$")


def split_sections(text):
    """[(heading, [lines])] of a help in the sections layout."""
    sections = []
    for line in text.splitlines():
        if HEADING.match(line):
            sections.append((line, []))
        elif sections:
            sections[-1][1].append(line.rstrip())
        elif line.strip():
            raise ValueError("text before the first heading: %r" % line)
    return sections


def usage_sections(text):
    """The usage layout turned into the sections layout."""
    lines = [l.rstrip() for l in text.splitlines()]
    if not lines or not lines[0].startswith("Usage: "):
        raise ValueError("the help starts neither with a heading nor with 'Usage: '")
    synopsis = ["    " + lines[0][len("Usage: "):]]
    description, options, after = [], [], []
    i = 1
    while i < len(lines) and lines[i]:
        description.append("    " + lines[i].strip())
        i += 1
    for line in lines[i:]:
        if re.match(r"^\s+-", line) and not after:
            options.append(line)
        elif line or after:
            after.append(line)
    # Each option is one line ("  -h, --help     text", "      --version
    # text"): indented as the sections layout indents its tags.
    options = ["    " + l.strip() for l in options]
    if after:
        options.append("")
        options += ["    " + l.strip() if l else "" for l in after]
    return [("SYNOPSIS", synopsis), ("DESCRIPTION", description), ("OPTIONS", options)]


def escape(text):
    """Text as roff prints it: backslashes, minus signs and a leading dot
    or quote made literal."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def tag(text):
    """An option's tag: the options bold, their arguments italic."""
    words = []
    for part in re.split(r"(, | )", text):
        if part in (", ", " ") or not part:
            words.append(part)
        elif part.startswith("-"):
            words.append("\\fB" + escape(part) + "\\fR")
        else:
            words.append("\\fI" + escape(part) + "\\fR")
    return "".join(words)


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def body(heading, lines, out):
    """The roff of one section's lines (indented by four in the help)."""
    if heading == "NAME":
        text = " ".join(l.strip() for l in lines if l.strip())
        name, _, what = text.partition(" - ")
        out.append(escape(name) + " \\- " + escape(what))
        return
    if heading in VERBATIM:
        out.append(".nf")
        for line in lines:
            if line.strip():
                out.append(escape(line[4:] if line.startswith("    ") else line.strip()))
            else:
                out.append("")
        out.append(".fi")
        return
    i = 0
    paragraph_open = False
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            paragraph_open = False
            i += 1
            continue
        ind = indent_of(line)
        text = line.strip()
        # A tagged item: "TAG  text" (two spaces or more between them), or a
        # tag alone on its line, with its text on the deeper lines after.
        nxt = lines[i + 1] if i + 1 < len(lines) else ""
        m = re.match(r"^(\S+(?: \S+)*?)\s{2,}(\S.*)$", text)
        tag_alone = ind == 4 and bool(nxt.strip()) and indent_of(nxt) >= ind + 4
        if ind == 4 and (m or tag_alone):
            head, rest = (m.group(1), [m.group(2)]) if m else (text, [])
            i += 1
            while i < len(lines) and lines[i].strip() and indent_of(lines[i]) > ind:
                rest.append(lines[i].strip())
                i += 1
            out.append(".TP")
            out.append(tag(head) if head.startswith("-") else escape(head))
            out.append(escape(" ".join(rest)))
            paragraph_open = False
            continue
        # A numbered list indented deeper than the text around it.
        n = re.match(r"^(\d+\.)\s+(.*)$", text)
        if ind > 4 and n:
            item = [n.group(2)]
            i += 1
            while i < len(lines) and lines[i].strip() and indent_of(lines[i]) > ind:
                item.append(lines[i].strip())
                i += 1
            out.append(".RS")
            out.append('.IP "%s" 4' % n.group(1))
            out.append(escape(" ".join(item)))
            out.append(".RE")
            paragraph_open = False
            continue
        # Plain text: the lines of one paragraph filled together.
        para = [text]
        i += 1
        while (i < len(lines) and lines[i].strip() and indent_of(lines[i]) == ind
               and not re.match(r"^\S+(?: \S+)*?\s{2,}\S", lines[i].strip())):
            para.append(lines[i].strip())
            i += 1
        if not paragraph_open:
            out.append(".PP")
        out.append(escape(" ".join(para)))
        paragraph_open = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--help-file")
    ap.add_argument("--run")
    ap.add_argument("--extra")
    ap.add_argument("--output", required=True)
    a = ap.parse_args()

    if a.run:
        done = subprocess.run([a.run, "--help"], stdout=subprocess.PIPE, check=True)
        help_text = done.stdout.decode("utf-8")
    elif a.help_file:
        with open(a.help_file, encoding="utf-8") as f:
            help_text = f.read()
    else:
        sys.exit("manpage.py: --run or --help-file is needed")
    if not help_text.strip():
        sys.exit("manpage.py: %s printed no help" % a.program)
    first = help_text.splitlines()[0]
    sections = split_sections(help_text) if HEADING.match(first) else usage_sections(help_text)
    have = {h for h, _ in sections}
    if a.extra:
        with open(a.extra, encoding="utf-8") as f:
            for heading, lines in split_sections(f.read()):
                if heading in have:
                    for h, mine in sections:
                        if h == heading:
                            mine += [""] + lines
                else:
                    sections.append((heading, lines))
                    have.add(heading)
    for needed in ("NAME", "SYNOPSIS"):
        if needed not in have:
            sys.exit("manpage.py: the page of %s has no %s section" % (a.program, needed))
    rank = {h: k for k, h in enumerate(ORDER)}
    sections.sort(key=lambda s: rank.get(s[0], len(ORDER)))

    out = ['.\\" Made from the output of "%s --help"; edit the program, not this file.' % a.program,
           '.TH %s 1 "" "gridtint %s" "User Commands"' % (a.program.upper().replace("-", "\\-"), a.version),
           # Option and field names are not broken across lines.
           ".nh"]
    for heading, lines in sections:
        while lines and not lines[-1].strip():
            lines = lines[:-1]
        out.append('.SH "%s"' % heading)
        body(heading, lines, out)
    with open(a.output + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    os.replace(a.output + ".tmp", a.output)


if __name__ == "__main__":
    main()
