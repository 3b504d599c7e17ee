#!/usr/bin/env python3
"""Holds the source tree to its layers.

The subsystems stand in one order, written down once in the top README's
Layout section; a file may include only its own subsystem's headers and
those of subsystems below it. The includes that break the order today are
listed in known-upward.txt beside this file: an upward include not in the
list fails the check, and so does a listed one that is gone, so the list
can only shrink. Nothing is built; only #include "..." lines are read.

A room is a source with its header (Foo.cpp and Foo.h); --report prints the
upward includes by subsystem pair and the rooms of the largest include
cycle.
"""

import argparse
import collections
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".hpp", ".inc")
# Scanned besides src/; the platform layer stands below every subsystem and
# the program's entry point above them all.
BOTTOM = "platform"
TOP = "app"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ORDER_LINE = re.compile(r"^\s+src/([A-Za-z0-9_]+)/(\s|$)")
KNOWN_LINE = re.compile(r"^(\S+) -> (\S+)$")


class LayerError(Exception):
    pass


def read_order(readme):
    """The subsystems from bottom to top: the src/NAME/ lines of the
    README's Layout section, between the platform layer and app/."""
    try:
        with open(readme, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise LayerError(f"cannot read the order: {e}")
    order, in_layout = [], False
    for line in lines:
        if line.startswith("#"):
            in_layout = line.strip() == "## Layout"
            continue
        m = in_layout and ORDER_LINE.match(line)
        if m:
            if m.group(1) in order:
                raise LayerError(f"{readme}: src/{m.group(1)}/ stands twice in the order")
            order.append(m.group(1))
    if not order:
        raise LayerError(f"{readme}: no src/NAME/ lines in its Layout section")
    return [BOTTOM] + order + [TOP]


def source_files(root):
    for top in ("src", BOTTOM, TOP):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def subsystem(path):
    """The layer a file stands in: its src/ folder, the platform layer or
    app/; None for a file outside them (tests/, tools/, ...)."""
    parts = path.split("/")
    if parts[0] == "src":
        return parts[1] if len(parts) > 2 else None
    return parts[0] if parts[0] in (BOTTOM, TOP) else None


def room(path):
    return os.path.splitext(path)[0]


def resolve(root, path, target):
    """The file an include names, as the build's include path finds it:
    beside the includer, then under src/, then under the top folder."""
    for base in (os.path.dirname(path), "src", ""):
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def include_graph(root):
    """Every resolved include as (from file, to file), sorted."""
    edges = set()
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if m:
                    target = resolve(root, path, m.group(1))
                    if target and target != path:
                        edges.add((path, target))
    return sorted(edges)


def upward(edges, order):
    rank = {name: i for i, name in enumerate(order)}
    unplaced = sorted({s for e in edges for s in map(subsystem, e)
                       if s is not None and s not in rank})
    if unplaced:
        raise LayerError("folders not in the README's order: " +
                         ", ".join(f"src/{s}/" for s in unplaced))
    # The program's code never includes a test's or a tool's header: such
    # an include counts as one to the very top.
    above = len(order)
    return [(a, b) for a, b in edges
            if subsystem(a) is not None
            and rank.get(subsystem(b), above) > rank[subsystem(a)]]


def read_known(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f]
    known = []
    for n, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        m = KNOWN_LINE.match(line)
        if not m:
            raise LayerError(f"{path}:{n}: not a 'from -> to' line: {line}")
        known.append((m.group(1), m.group(2)))
    if known != sorted(set(known)):
        raise LayerError(f"{path}: lines are not sorted and unique "
                         "(LC_ALL=C sort -u)")
    return known


def largest_cycle(edges):
    """The largest strongly connected set of rooms (Tarjan, iterative)."""
    graph = collections.defaultdict(set)
    for a, b in edges:
        if room(a) != room(b):
            graph[room(a)].add(room(b))
    nodes = sorted(set(graph) | {r for v in graph.values() for r in v})
    index, low, on_stack, stack, best = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is None:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[node])
                if low[node] == index[node]:
                    component = []
                    while True:
                        r = stack.pop()
                        on_stack.discard(r)
                        component.append(r)
                        if r == node:
                            break
                    if len(component) > len(best):
                        best = component
            elif child not in index:
                index[child] = low[child] = counter
                counter += 1
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(graph[child]))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])
    return sorted(best) if len(best) > 1 else []


def report(edges, ups, order, out):
    rooms = {(room(a), room(b)) for a, b in ups}
    pairs = collections.Counter((subsystem(a), subsystem(b)) for a, b in rooms)
    cycle = largest_cycle(edges)
    spanned = sorted({subsystem(r + ".h") for r in cycle}, key=order.index)
    print(f"upward includes: {len(ups)} between files, {len(rooms)} between rooms",
          file=out)
    for (a, b), n in sorted(pairs.items(), key=lambda p: (-p[1], p[0])):
        print(f"  {a} -> {b}: {n}", file=out)
    print(f"largest include cycle: {len(cycle)} rooms across "
          f"{len(spanned)} subsystems ({', '.join(spanned)})", file=out)


def check(root, known_path, readme=None, out=sys.stdout, err=sys.stderr,
          show_report=False):
    """0 when every upward include is listed and every listed one exists."""
    try:
        order = read_order(readme or os.path.join(root, "README.md"))
        edges = include_graph(root)
        ups = upward(edges, order)
        known = read_known(known_path)
    except LayerError as e:
        print(f"check-layers: {e}", file=err)
        return 2
    if show_report:
        report(edges, ups, order, out)
    new = sorted(set(ups) - set(known))
    gone = sorted(set(known) - set(ups))
    for a, b in new:
        where = (f"{subsystem(a)} stands below {subsystem(b)}" if subsystem(b)
                 else "outside the program's layers")
        print(f"check-layers: upward include: {a} -> {b} ({where})", file=err)
    for a, b in gone:
        print(f"check-layers: no longer included, remove it from "
              f"{known_path}: {a} -> {b}", file=err)
    if new or gone:
        return 1
    print(f"check-layers: {len(ups)} known upward includes, no new one", file=out)
    return 0


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "../..")))
    parser.add_argument("--known", help="the list of known upward includes "
                        "(default: tools/layers/known-upward.txt under the root)")
    parser.add_argument("--report", action="store_true",
                        help="print the upward includes by subsystem pair and the largest cycle")
    args = parser.parse_args(argv)
    known = args.known or os.path.join(args.root, "tools/layers/known-upward.txt")
    return check(args.root, known, show_report=args.report)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
