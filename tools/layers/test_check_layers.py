"""Tests of the layer check on small trees written for each case."""

import io
import os
import tempfile
import unittest

import check_layers

README = """# Demo

## Run

    src/shell/   not part of the order: outside the Layout section

## Layout

    platform/   the platform layer
    src/        one folder per subsystem

The order:

    src/foundations/   bottom
    src/runtime/       middle
    src/shell/         top
"""

# The tree every case starts from: includes downward, across the platform
# layer and inside a subsystem, none upward.
BASE = {
    "platform/memory/Memory.h": "",
    "platform/memory/Memory.cpp": '#include "platform/memory/Memory.h"\n',
    "src/foundations/Log.h": '#include "platform/memory/Memory.h"\n',
    "src/foundations/Log.cpp": '#include "foundations/Log.h"\n',
    "src/runtime/Run.h": '#include "foundations/Log.h"\n',
    "src/runtime/Run.cpp": '#include "runtime/Run.h"\n#include "Run.h"\n',
    "src/shell/Globals.h": '#include "runtime/Run.h"\n',
    "app/main.cpp": '#include "shell/Globals.h"\n',
}


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class CheckTest(unittest.TestCase):
    def run_check(self, changes, known=""):
        with tempfile.TemporaryDirectory() as root:
            files = dict(BASE, **{"README.md": README})
            files.update(changes)
            write_tree(root, {p: t for p, t in files.items() if t is not None})
            known_path = os.path.join(root, "known.txt")
            with open(known_path, "w", encoding="utf-8") as f:
                f.write(known)
            out, err = io.StringIO(), io.StringIO()
            status = check_layers.check(root, known_path, out=out, err=err)
            return status, err.getvalue()

    def test_cases(self):
        up = "src/runtime/Run.cpp -> src/shell/Globals.h"
        cases = [
            # (what, changed files, known list, status, text in the errors)
            ("downward and platform includes pass", {}, "", 0, ""),
            ("a planted upward include fails",
             {"src/runtime/Run.cpp": '#include "shell/Globals.h"\n'}, "", 1, up),
            ("a listed upward include passes",
             {"src/runtime/Run.cpp": '#include "shell/Globals.h"\n'}, up + "\n", 0, ""),
            ("a listed include that is gone fails", {}, up + "\n", 1,
             "no longer included"),
            ("a relative path is no way round",
             {"src/runtime/Run.cpp": '#include "../shell/Globals.h"\n'}, "", 1, up),
            ("the platform layer includes no subsystem",
             {"platform/memory/Memory.cpp": '#include "foundations/Log.h"\n'}, "", 1,
             "platform/memory/Memory.cpp -> src/foundations/Log.h"),
            ("an include two floors up fails",
             {"src/foundations/Log.cpp": '#include "shell/Globals.h"\n'}, "", 1,
             "src/foundations/Log.cpp -> src/shell/Globals.h"),
            ("the program includes no test's header",
             {"src/shell/Globals.h": '#include "tests/Fake.h"\n', "tests/Fake.h": ""}, "", 1,
             "src/shell/Globals.h -> tests/Fake.h"),
            ("a commented-out include is no include",
             {"src/runtime/Run.cpp": '// #include "shell/Globals.h"\n'}, "", 0, ""),
            ("a folder outside the order fails",
             {"src/editor/Edit.cpp": '#include "shell/Globals.h"\n'}, "", 2, "src/editor/"),
            ("an unsorted list fails",
             {"src/runtime/Run.cpp": '#include "shell/Globals.h"\n',
              "src/runtime/Two.cpp": '#include "shell/Globals.h"\n'},
             up + "\nsrc/runtime/Run.cpp -> src/shell/A.h\n", 2, "not sorted"),
            ("a list line of another form fails", {}, "src/runtime/Run.cpp src/shell/Globals.h\n",
             2, "not a 'from -> to' line"),
        ]
        for what, changes, known, status, text in cases:
            with self.subTest(what):
                got, err = self.run_check(changes, known)
                self.assertEqual(got, status, err)
                self.assertIn(text, err)

    def test_order_is_read_from_the_layout_section_only(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"README.md": README})
            self.assertEqual(check_layers.read_order(os.path.join(root, "README.md")),
                             ["platform", "foundations", "runtime", "shell", "app"])


class CycleTest(unittest.TestCase):
    def test_largest_cycle_counts_rooms(self):
        edges = [
            # a.cpp -> b.h -> c.h -> a.h: one cycle of three rooms, a
            # source and its header counting as one room
            ("src/x/a.cpp", "src/x/b.h"), ("src/x/b.h", "src/x/c.h"),
            ("src/x/c.h", "src/x/a.h"), ("src/x/a.cpp", "src/x/a.h"),
            # a smaller cycle and a tail
            ("src/y/d.h", "src/y/e.h"), ("src/y/e.cpp", "src/y/d.h"),
            ("src/x/c.h", "src/y/d.h"),
        ]
        self.assertEqual(check_layers.largest_cycle(edges), ["src/x/a", "src/x/b", "src/x/c"])
        self.assertEqual(check_layers.largest_cycle([("src/x/a.cpp", "src/x/a.h")]), [])


if __name__ == "__main__":
    unittest.main()
