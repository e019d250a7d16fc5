#!/usr/bin/env python3
"""Lists the longest function bodies of the tree's C++ sources, longest first.

A function's length is its lines from the line that names it to its closing brace. Functions defined inside a class
or namespace body count under their class's name; lambdas count as part of the function that holds them. The reading
is textual (comments and literals are blanked, braces are matched), which is enough for this tree's style.

Usage: longest_functions.py [--top N] [PATH...]   (folders are searched for .cpp and .h; default: the tree's src/)"""
import os
import re
import sys

EXTENSIONS = ('.cpp', '.h')
CONTAINER = re.compile(r'^\s*(template\s*<.*>\s*)?(class|struct|union|namespace|enum)\b|^\s*extern\s+"C"', re.S)
NAME = re.compile(r'((?:[A-Za-z_]\w*\s*(?:<[^<>()]*>)?\s*::\s*)*~?(?:operator\s*[^\s(]+|[A-Za-z_]\w*))\s*\($')
TAG = re.compile(r'^\s*(?:template\s*<.*>\s*)?(?:class|struct|union|namespace)\s+(?:\[\[.*?\]\]\s*)?([A-Za-z_][\w:]*)',
                 re.S)


def blank(text):
    """Comments and the insides of string and character literals become spaces; line breaks stay."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(')' + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
        elif c in '"\'' and not (c == '\'' and i > 0 and text[i - 1].isdigit()):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + re.sub(r'[^\n]', ' ', text[i + 1:j - 1]) + c if j - i >= 2 else text[i:j])
            i = j
            continue
        else:
            out.append(c)
            i += 1
            continue
        out.append(re.sub(r'[^\n]', ' ', text[i:j]))
        i = j
    return ''.join(out)


def closing(text, i):
    """The index of the brace that closes the one at i."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == '{':
            depth += 1
        elif text[j] == '}':
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def function_name(header):
    """The function's name from the text before its body, or None when the text is no function's head."""
    depth, cut = 0, None
    for k, c in enumerate(header):
        if c == '(':
            if depth == 0 and cut is None:
                cut = k
            depth += 1
        elif c == ')':
            depth -= 1
    if cut is None:
        return None
    m = NAME.search(header[:cut + 1])
    return re.sub(r'\s+', '', m.group(1)) if m else None


def init_list_brace(header):
    """Whether a brace after this head opens a member's initialiser (after `) :`), not the body."""
    m = re.search(r'\)\s*(?:noexcept\s*)?:(?!:)', header)
    return bool(m) and re.search(r'[A-Za-z_]\w*\s*$', header) is not None and \
        not re.search(r'\b(const|noexcept|override|final|mutable)\s*$', header)


def functions(text, lines_of, scope, start, end, found):
    """Finds the functions between start and end of the blanked text, under the given class scope."""
    i, head = start, start
    while i < end:
        c = text[i]
        if c in ';}':
            head = i + 1
        elif c == '{':
            header = text[head:i]
            close = closing(text, i)
            if CONTAINER.match(header):
                tag = TAG.match(header)
                inner = scope
                if tag and not header.lstrip().startswith('namespace'):
                    inner = scope + [tag.group(1)]
                if not re.match(r'^\s*enum\b', header):
                    functions(text, lines_of, inner, i + 1, close, found)
                head = close + 1
            elif init_list_brace(header):
                pass  # a member's braced initialiser: the body comes after it
            else:
                name = function_name(header)
                if name:
                    offset = head + len(header) - len(header.lstrip())
                    first, last = lines_of(offset), lines_of(close)
                    qualified = '::'.join(scope + [name]) if scope and '::' not in name else name
                    found.append((last - first + 1, first, qualified))
                head = close + 1
            i = close
        i += 1


def scan(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = blank(f.read())
    # Preprocessor lines are no heads of functions.
    text = re.sub(r'^[ \t]*#.*$', lambda m: ' ' * len(m.group(0)), text, flags=re.M)
    starts = [0] + [m.end() for m in re.finditer('\n', text)]

    def lines_of(offset):
        lo, hi = 0, len(starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if starts[mid] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    found = []
    functions(text, lines_of, [], 0, len(text), found)
    return found


def main(argv):
    top = 10
    if '--top' in argv:
        i = argv.index('--top')
        top = int(argv[i + 1])
        del argv[i:i + 2]
    here = os.path.dirname(os.path.abspath(__file__))
    paths = argv or [os.path.normpath(os.path.join(here, '..', '..', 'src'))]
    rows = []
    for base in paths:
        files = [base] if os.path.isfile(base) else [os.path.join(d, n) for d, _, ns in os.walk(base) for n in ns
                                                       if n.endswith(EXTENSIONS)]
        for path in sorted(files):
            rows += [(length, path, line, name) for length, line, name in scan(path)]
    rows.sort(key=lambda r: (-r[0], r[1], r[2]))
    for length, path, line, name in rows[:top]:
        print(f'{length:5d}  {name}  {os.path.relpath(path)}:{line}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
