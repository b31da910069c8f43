#!/usr/bin/python3
"""Builds 2002.ttf: a Debian-packaged Korean TrueType face with its family renamed "2002L".

Usage: make-2002.py SOURCE.ttf OUTPUT.ttf

Every record of name IDs 1 (family), 3 (unique ID), 4 (full name), 6 (PostScript name) and, where
the face has them, 16 (typographic family) is rewritten, on every platform and in every language,
so no localized name of the source family survives. The copyright and licence records stay. The
head table's timestamps are kept, so the same source gives the same bytes. The output is written
to a temporary file beside it and renamed, so an interrupted build leaves no half-written font.
Runs with Debian's /usr/bin/python3, which has fontTools (python3-fonttools).
"""
import os
import sys

from fontTools.ttLib import TTFont

FAMILY = "2002L"
RENAMED_IDS = {1: FAMILY, 3: FAMILY, 4: FAMILY, 6: FAMILY, 16: FAMILY}


def main(argv):
    if len(argv) != 3:
        print("usage: make-2002.py SOURCE.ttf OUTPUT.ttf", file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    try:
        font = TTFont(source, recalcTimestamp=False)
    except Exception as error:  # fontTools raises several kinds for unreadable files
        print(f"make-2002.py: cannot read {source}: {error}", file=sys.stderr)
        return 1
    if "glyf" not in font or "name" not in font:
        print(f"make-2002.py: {source} is not a TrueType face", file=sys.stderr)
        return 1
    names = font["name"]
    renamed = 0
    for record in names.names:
        if record.nameID in RENAMED_IDS:
            record.string = RENAMED_IDS[record.nameID]
            renamed += 1
    if not any(record.nameID == 1 for record in names.names):
        print(f"make-2002.py: {source} has no family name", file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    partial = output + ".partial"
    font.save(partial)
    os.replace(partial, output)
    print(f"make-2002.py: {output}: family {FAMILY} ({renamed} name records) from {source}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
