#!/usr/bin/env python3
"""Lists the units of the tree that include each other, and the folders that do.

A unit is a header and its source (Foo.h and Foo.cpp in one folder). Two units include each other when a file of
each includes the other's header; two folders do when a file of each includes a header of the other (a folder and
its own subfolders are not compared). Includes are read as written ("folder/Name.h" from the source root, or a name
beside the including file); system and library headers are left out.

Usage: include_circles.py [--folders] [--root SRC] [PREFIX...]
       (SRC defaults to the tree's src/; with prefixes, only pairs with a side under one of them; exit 1 when any
       pair is listed)"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
EXTENSIONS = ('.cpp', '.h')


def sources(root):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(EXTENSIONS):
                yield os.path.relpath(os.path.join(folder, name), root)


def includes(root, path):
    """The tree's headers that a file includes, as paths from the root."""
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
        text = f.read()
    for name in INCLUDE.findall(text):
        for candidate in (name, os.path.normpath(os.path.join(os.path.dirname(path), name))):
            if os.path.isfile(os.path.join(root, candidate)):
                yield candidate
                break


def unit(path):
    return os.path.splitext(path)[0]


def mutual(edges):
    """Pairs (a, b), a < b, with edges both ways; edges maps a node to {node: [evidence]}."""
    pairs = []
    for a, targets in edges.items():
        for b in targets:
            if a < b and a in edges.get(b, {}):
                pairs.append((a, b))
    return sorted(pairs)


def main(argv):
    folders = '--folders' in argv
    args = [a for a in argv if a != '--folders']
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src')
    if '--root' in args:
        i = args.index('--root')
        root = args[i + 1]
        del args[i:i + 2]
    prefixes = [a.rstrip('/') for a in args]
    edges = {}
    for path in sources(root):
        for header in includes(root, path):
            if folders:
                a, b = os.path.dirname(path), os.path.dirname(header)
                if a == b or a.startswith(b + '/') or b.startswith(a + '/'):
                    continue
            else:
                a, b = unit(path), unit(header)
                if a == b:
                    continue
            edges.setdefault(a, {}).setdefault(b, []).append(f'{path} -> {header}')
    pairs = [(a, b) for a, b in mutual(edges)
             if not prefixes or any(side == p or side.startswith(p + '/') for side in (a, b) for p in prefixes)]
    for a, b in pairs:
        print(f'{a} <-> {b}')
        for line in edges[a][b] + edges[b][a]:
            print(f'    {line}')
    return 1 if pairs else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
