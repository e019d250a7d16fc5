#!/usr/bin/env python3
"""Fails when the tree gains an include circle or a function over the length limit that its baseline does not list.

The baseline (baseline.txt beside this file) names what the tree had when the check came in: a line
"circle A <-> B" for each pair of units that include each other, and "long NAME PATH" for each function body longer
than the limit. An entry that went away is reported so the baseline can shrink; a new one fails the check.

Usage: structure_check.py [--write]   (--write records the tree as it stands as the new baseline)"""
import importlib.util
import io
import os
import sys
from contextlib import redirect_stdout

LIMIT = 100
HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
SRC = os.path.normpath(os.path.join(TOOLS, '..', 'src'))
BASELINE = os.path.join(HERE, 'baseline.txt')


def load(folder, name):
    spec = importlib.util.spec_from_file_location(name, os.path.join(TOOLS, folder, name + '.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def circles():
    out = io.StringIO()
    with redirect_stdout(out):
        load('include-circles', 'include_circles').main(['--root', SRC])
    return {'circle ' + line for line in out.getvalue().splitlines() if line and not line.startswith(' ')}


def long_functions():
    lengths = load('function-lengths', 'longest_functions')
    out = io.StringIO()
    with redirect_stdout(out):
        lengths.main(['--top', '1000000', SRC])
    found = set()
    for line in out.getvalue().splitlines():
        parts = line.split()
        if len(parts) == 3 and int(parts[0]) > LIMIT:
            path = os.path.relpath(parts[2].rsplit(':', 1)[0], os.path.dirname(SRC))
            found.add(f'long {parts[1]} {path}')
    return found


def main(argv):
    now = circles() | long_functions()
    if '--write' in argv:
        with open(BASELINE, 'w', encoding='utf-8') as f:
            f.write(''.join(line + '\n' for line in sorted(now)))
        print(f'structure: baseline written, {len(now)} entries')
        return 0
    with open(BASELINE, encoding='utf-8') as f:
        known = {line.strip() for line in f if line.strip() and not line.startswith('#')}
    new, gone = sorted(now - known), sorted(known - now)
    for line in gone:
        print(f'structure: gone (remove it from {os.path.relpath(BASELINE, os.getcwd())}): {line}')
    for line in new:
        print(f'structure: new: {line}')
    if new:
        print(f'structure: {len(new)} new include circle(s) or function(s) over {LIMIT} lines; untie the circle or '
              'split the function (tools/include-circles and tools/function-lengths show the details)')
        return 1
    print(f'structure: no new include circle or function over {LIMIT} lines ({len(known)} in the baseline)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
