#!/usr/bin/env python3
"""Writes assets/Lang/cn.leg from its source table assets/Lang/cn.tsv.

The table has one row a line of the language file: line number, English
text, Chinese text, separated by tabs. The language file holds the Chinese
column, 274 lines, each ended by CR LF, UTF-8 without a byte-order mark.
"""
import pathlib
import sys

LINES = 274
root = pathlib.Path(__file__).resolve().parent.parent
table = root / "assets/Lang/cn.tsv"
out = root / "assets/Lang/cn.leg"

texts = [""] * LINES
for row in table.read_text(encoding="utf-8").split("\n"):
    if not row or row.startswith("#"):
        continue
    number, _english, chinese = row.split("\t")
    texts[int(number)] = chinese
data = "".join(t + "\r\n" for t in texts).encode("utf-8")
if "--check" in sys.argv:
    sys.exit(0 if out.read_bytes() == data else 1)
out.write_bytes(data)
