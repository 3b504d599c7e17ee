#!/usr/bin/env python3
"""Lists the file and folder names a subsystem map names that do not exist.

Each src/*/README.md (and any .md beside it) names files as `Name.cpp`,
`Name.h`, `Name.*`, `folder/Name.h` or `folder/`; a name is found when it
stands under the map's folder (as a path from there, or by its last part
anywhere below), or as a path from src/ or the top folder.
"""

import glob
import os
import re
import sys

NAME = re.compile(r"(?<![\w/.-])((?:[\w-]+/)*[\w-]+(?:\.(?:cpp|h|md|txt|r|py|sh|\*)|/))(?![\w/])")


def exists(root, base, name):
    pattern = name.rstrip("/")
    for start in (base, os.path.join(root, "src"), root):
        if glob.glob(os.path.join(start, pattern)):
            return True
    # a path found anywhere below the map's folder
    return bool(glob.glob(os.path.join(base, "**", pattern), recursive=True))


def main(argv):
    root = argv[0] if argv else os.path.normpath(os.path.join(os.path.dirname(__file__), "../.."))
    missing = 0
    for doc in sorted(glob.glob(os.path.join(root, "src", "*", "*.md"))):
        base = os.path.dirname(doc)
        with open(doc, encoding="utf-8") as f:
            text = f.read()
        for name in sorted(set(NAME.findall(text))):
            if not exists(root, base, name):
                print(f"{os.path.relpath(doc, root)}: {name}")
                missing += 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
