#!/usr/bin/env python3
"""Lists the include loops among the units of a source tree (default: src/).

A unit is a file pair, foo.h with foo.cpp. A .cpp without a header of its own that
includes a header whose name begins its own (a part of a larger class:
data_handler_motec.cpp with data_handler.h) belongs to that header's unit. A unit depends on another when any of its files includes the other's header with
quotes. Prints every strongly connected group of more than one unit and exits 1 if any.
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "src"
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

files = {}
for folder, _, names in os.walk(root):
    for name in names:
        if name.endswith((".h", ".cpp")):
            path = os.path.relpath(os.path.join(folder, name), root)
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                files[path] = include.findall(f.read())


def resolve(including, target):
    """The path of an included file relative to root, or None outside the tree."""
    for candidate in (os.path.normpath(os.path.join(os.path.dirname(including), target)),
                      os.path.normpath(target)):
        if candidate in files:
            return candidate
    return None


def unit_of(path):
    stem = os.path.splitext(path)[0]
    if path.endswith(".cpp") and stem + ".h" not in files:
        for target in files[path]:
            header = resolve(path, target)
            if header and header.endswith(".h"):
                other = os.path.splitext(header)[0]
                if stem.startswith(other + "_"):
                    return other
    return stem


edges = {}
for path, targets in files.items():
    unit = unit_of(path)
    edges.setdefault(unit, set())
    for target in targets:
        header = resolve(path, target)
        if header and unit_of(header) != unit:
            edges[unit].add(unit_of(header))

# Tarjan's strongly connected components.
index, low, stack, on_stack, groups = {}, {}, [], set(), []
sys.setrecursionlimit(10000)


def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in edges.get(v, ()):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        group = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            group.append(w)
            if w == v:
                break
        if len(group) > 1:
            groups.append(sorted(group))


for v in sorted(edges):
    if v not in index:
        visit(v)

for group in groups:
    print("loop: " + " <-> ".join(group))
    for v in group:
        print("  %s -> %s" % (v, ", ".join(sorted(w for w in edges[v] if w in group))))
print("%d units, %d loops" % (len(edges), len(groups)))
sys.exit(1 if groups else 0)
