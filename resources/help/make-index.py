#!/usr/bin/env python3
# Writes help-index.r, the help index 'indx' 128, from phrases.txt and the
# pages: each phrase points at its first place in its chapter's page. The
# index is a stored list of 66-byte records: the phrase (60 bytes, NUL
# ended), then chapter, start and end as big-endian 16-bit numbers.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CHAPTERS = ["Getting Started", "Scripts", "Running Experiments"]
PAGES = {"Getting Started": "getting-started.txt", "Scripts": "scripts.txt", "Running Experiments": "running.txt"}
RECORD = 66


def page(name):
    with open(os.path.join(HERE, "pages", PAGES[name]), encoding="utf-8") as f:
        return f.read().replace("\n", "\r").encode("mac_roman")


def records():
    out = []
    with open(os.path.join(HERE, "phrases.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            phrase, chapter = (part.strip() for part in line.split("|"))
            text = phrase.encode("mac_roman")
            if len(text) > 59:
                raise SystemExit("phrase too long: " + phrase)
            start = page(chapter).lower().find(text.lower())
            if start < 0:
                raise SystemExit("'%s' is not in %s" % (phrase, chapter))
            out.append(text.ljust(60, b"\0") + struct.pack(">hhh", CHAPTERS.index(chapter) + 1, start, start + len(text)))
    return out


def archive(items):
    # The stored list header: count, flags, size, growth step, free slots, item bytes.
    body = b"".join(items)
    header = struct.pack(">hhihiiihh", len(items), 0, 0, RECORD, 0, 0, 0, 64, 0)
    return struct.pack(">i", len(header)) + header + struct.pack(">i", len(body)) + body


def main():
    data = archive(records())
    lines = ["# Made by make-index.py from phrases.txt; edit those, not this.",
             "resource 'indx' 128 \"Help Index\""]
    for i in range(0, len(data), 32):
        lines.append("  hex " + data[i:i + 32].hex().upper())
    lines.append("end")
    with open(os.path.join(HERE, "help-index.r"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


main()
