#!/usr/bin/env python3
"""Tallies, for each extracted PPD, what the parser must report, by a check
written apart from the parser: the line where the first malformed statement
begins (0 when none), the number of *OpenUI lines and of distinct keys they
open, and the number of *UIConstraints lines.

A statement is malformed when its quoted value closes and is followed by
anything but blanks or a "/" translation. Lines end at CR, LF, CR LF or LF CR;
text after a NUL byte is not part of its line.

Usage: ppd_corpus_expect.py CORPUS_DIR   (reads list.txt, writes expect.tsv)
Skips the work when expect.tsv was written by this same script.
"""
import hashlib
import os
import re
import sys

LINE_END = re.compile(rb"\r\n|\n\r|\r|\n")
# keyword, then either its colon or an option (with translation) and a colon,
# then blanks and the opening quote of a value.
QUOTED_START = re.compile(rb'\*[^\x00\t :]*(?::|[ \t][ \t]*[^\t :/]*(?:/[^:]*)?:)[ \t]*"')
CLEAN_TAIL = re.compile(rb"[ \t]*(?:/.*)?", re.DOTALL)
PREFIXES = (b"*%PS_", b"*%DM_", b"*%KORUI_", b"*%KORNONUI_", b"*%Range", b"*%UnitRange",
            b"*%FloatRange", b"*%JobNote", b"*%MixedMedia")
MAX_LINE = 255


def statement_text(line):
    """The text a line stands for as a statement, or None."""
    if len(line) < 2 or line[:1] != b"*":
        return None
    if line[1:2] != b"%":
        return line
    if line.startswith(PREFIXES) or (len(line) >= 3 and line[2:3] not in b" \t"):
        return b"*" + line[2:]  # prefixes only rename the keyword
    return None


def check(data):
    """(first malformed line or 0, *OpenUI lines, distinct keys they open,
    *UIConstraints lines)."""
    lines = LINE_END.split(data)
    if lines and lines[-1] == b"":
        lines.pop()
    open_ui = constraints = 0
    keys = set()
    quote_line = 0  # line of the statement whose quoted value is open
    for number, raw in enumerate(lines, 1):
        if len(raw) > MAX_LINE:
            return (quote_line if quote_line else 0), open_ui, len(keys), constraints
        line = raw.split(b"\x00", 1)[0]
        if quote_line:
            rest = line
        else:
            text = statement_text(line)
            if text is None:
                continue
            key = re.match(rb"\*OpenUI[ \t]([ \t]*[^\t :/]*)", text)
            if key:
                open_ui += 1
                keys.add(key.group(1))
            if re.match(rb"\*UIConstraints[\x00\t :]|\*UIConstraints$", text):
                constraints += 1
            start = QUOTED_START.match(text)
            if not start:
                continue
            rest = text[start.end():]
            quote_line = number
        close = rest.find(b'"')
        if close < 0:
            continue
        if not CLEAN_TAIL.fullmatch(rest[close + 1:]):
            return quote_line, open_ui, len(keys), constraints
        quote_line = 0
    return 0, open_ui, len(keys), constraints


def main():
    corpus = sys.argv[1]
    target = os.path.join(corpus, "expect.tsv")
    with open(__file__, "rb") as script:
        stamp = "# " + hashlib.sha256(script.read()).hexdigest() + "\n"
    if os.path.exists(target):
        with open(target) as old:
            if old.readline() == stamp:
                return
    with open(os.path.join(corpus, "list.txt")) as names, open(target + ".tmp", "w") as out:
        out.write(stamp)
        for name in names.read().splitlines():
            with open(os.path.join(corpus, name), "rb") as f:
                fields = check(f.read())
            out.write(name + "".join(f"\t{n}" for n in fields) + "\n")
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()
