#!/usr/bin/env python3
"""Fails, naming each place, when a comment cites a project file that does not exist.

    check_cited_files.py <source folder>

Reads the comments of the project's sources, headers, CMake files and scripts. A citation is a
path with a folder (`tools/gallery/page.css`), a Markdown file (`docs/design.md`, `README.md`) or a
source named with a capital letter (`ShadeRows.h`: the files' old names); each must name a
file of the tree, by its path from the root or from a folder of the tree (a path with a folder),
or by its name (one without). Folders named build* and hidden ones are not read.
"""

import os
import re
import sys

EXTENSIONS = r"(?:h|cpp|md|def|py|cmake|txt|js|css|sh|supp)"
CITATION = re.compile(r"(?<![\w/.$<{-])([\w.-]+(?:/[\w.-]+)*\." + EXTENSIONS + r")(?![\w/])")
CAMEL = re.compile(r"^[A-Z]\w*\.(?:h|cpp)$")
COMMENT = re.compile(r"(?://|#|/\*|^\s*\*)(.*)")
READ = re.compile(r"(\.(h|cpp|c|def|cmake|py|sh|js|css)|CMakeLists\.txt|Makefile)$")


def tree(root):
    paths = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        for f in files:
            paths.append(os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/"))
    return paths


def main(argv):
    if len(argv) != 2:
        print("usage: check_cited_files.py <source folder>", file=sys.stderr)
        return 2
    root = argv[1]
    paths = tree(root)
    names = {os.path.basename(p) for p in paths}
    suffixes = set()
    for p in paths:
        parts = p.split("/")
        for i in range(len(parts)):
            suffixes.add("/".join(parts[i:]))
    missing = []
    for path in sorted(p for p in paths if READ.search(p)):
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                lines = f.read().splitlines()
        except (OSError, UnicodeDecodeError):
            continue
        for number, line in enumerate(lines, 1):
            stripped = line.lstrip()
            if stripped.startswith(("#include", "#pragma", "#define", "#if", "#endif", "#else", "#error")):
                continue
            comment = COMMENT.search(line)
            if not comment:
                continue
            for cite in CITATION.findall(comment.group(1)):
                if "/" in cite:
                    cited = "/" in cite and (cite in suffixes or os.path.exists(os.path.join(root, cite)))
                elif cite.endswith(".md") or CAMEL.match(cite):
                    cited = cite in names
                else:
                    continue
                if not cited:
                    missing.append(f"{path}:{number}: cites {cite}, which is not in the tree")
    for m in missing:
        print(m)
    if missing:
        return 1
    print(f"every file a comment cites exists ({len(paths)} files in the tree)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
