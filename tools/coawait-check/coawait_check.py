#!/usr/bin/env python3
"""Finds co_await expressions whose operand builds a temporary besides the awaited task: a text or other value made
by a call, a literal, a braced list, a conditional, an operator or a lambda. Such a value is named in a statement
of its own before the wait, so that its lifetime is plain to read and no compiler has to keep a temporary across
the suspension (GCC 12 destroyed those made in a conditional or a lambda twice).

Arguments that pass as they are: names (with members, scopes and subscripts), std::move of a name, numbers,
true/false/nullptr/this, a name dereferenced or addressed, a name plus or minus a number, a scalar read of a name
(.get(), .toInt(), .size() ...), and durations of those. Defaulted parameters are not seen.

Usage: coawait_check.py [PATH...]   (folders are searched for C++ sources; exit 1 on findings)
       coawait_check.py --self-test"""
import os
import re
import sys

EXTENSIONS = ('.cpp', '.h', '.hpp', '.cc')
IDENT = re.compile(r'[A-Za-z_]\w*')
NUMBER = re.compile(r'[0-9][0-9a-zA-Z_.\']*')
PLAIN_WORDS = {'true', 'false', 'nullptr', 'this'}
NAME = r'[A-Za-z_]\w*(\s*(::|\.|->)\s*[A-Za-z_]\w*|\s*\[\s*\w+\s*\])*'
# Reads whose results are numbers, truth values or pointers: nothing to destroy.
SCALAR_READ = r'(\s*(\.|->)\s*(get|toInt|toBool|toDouble|size|count|length|isNull|isEmpty)\(\))?'
PLAIN = re.compile(r'(\(\s*\*\s*)?' + NAME + r'(\s*\))?(\s*\[\s*\w+\s*\])*' + SCALAR_READ)
DURATION = re.compile(r'(std::chrono::)?(milliseconds|microseconds|seconds|minutes)\s*[({]\s*(.*?)\s*[)}]')


def strip_comments(text):
    """Comments and the insides of string and character literals become spaces (lines kept); quotes stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join('\n' if ch == '\n' else ' ' for ch in text[i:j]))
            i = j
        elif c in '"\'':
            raw = re.match(r'"([^(\s"]*)\(', text[i:]) if c == '"' and text[i - 1:i] == 'R' else None
            if raw:
                end = text.find(')' + raw.group(1) + '"', i)
                end = n if end < 0 else end + len(raw.group(1)) + 2
            else:
                end = i + 1
                while end < n and text[end] != c and text[end] != '\n':
                    end += 2 if text[end] == '\\' else 1
                end += 1
            out.append(c + ''.join(ch if ch == '\n' else ' ' for ch in text[i + 1:end - 1]) + text[end - 1:end])
            i = end
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def closing(s, i):
    """The index of the bracket that closes the one at i."""
    pairs = {'(': ')', '[': ']', '{': '}'}
    depth = 0
    for j in range(i, len(s)):
        if s[j] in pairs:
            depth += 1
        elif s[j] in ')]}':
            depth -= 1
            if depth == 0:
                return j
        elif s[j] in '"\'':
            k = j + 1
            while k < len(s) and s[k] != s[j]:
                k += 2 if s[k] == '\\' else 1
    return len(s) - 1


def operand_at(text, start):
    """The operand of the co_await whose keyword ends at `start`: up to the end of its expression."""
    i, n = start, len(text)
    while i < n:
        c = text[i]
        if c in '([{':
            i = closing(text, i) + 1
            continue
        if c in ')]};,?' or text.startswith(('&&', '||', '==', '!=', '<<'), i):
            break
        if c == '=' and text[i - 1] not in '=!<>':
            break
        if c == ':' and not text.startswith('::', i) and text[i - 1] != ':':
            break
        if c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            i = j
        i += 1
    return text[start:i].strip()


def split_args(inner):
    args, depth, current = [], 0, []
    for c in inner:
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        if c == ',' and depth == 0:
            args.append(''.join(current).strip())
            current = []
        else:
            current.append(c)
    if ''.join(current).strip():
        args.append(''.join(current).strip())
    return args


def plain_argument(arg):
    a = arg.strip()
    moved = re.fullmatch(r'std::move\((.*)\)', a)
    if moved:
        a = moved.group(1).strip()
    while a[:1] in ('*', '&', '!', '-'):
        a = a[1:].strip()
    if a in PLAIN_WORDS or NUMBER.fullmatch(a):
        return True
    duration = DURATION.fullmatch(a)
    if duration:
        return plain_argument(duration.group(3))
    offset = re.fullmatch(r'(.*?)\s*[-+]\s*(\d+)', a)
    if offset and not offset.group(1).endswith(('+', '-')):
        a = offset.group(1)
    return PLAIN.fullmatch(a) is not None


def problem(operand):
    """What in the operand builds a temporary, or None."""
    s = operand
    i, n = 0, len(s)
    while i < n:
        c = s[i]
        if c.isspace():
            i += 1
        elif IDENT.match(s, i):
            i = IDENT.match(s, i).end()
        elif s.startswith(('::', '->'), i):
            i += 2
        elif c in '.*&':
            i += 1
        elif c == '<':
            # Template arguments of a name: types.
            depth, j = 0, i
            while j < n:
                depth += (s[j] == '<') - (s[j] == '>')
                if depth == 0:
                    break
                j += 1
            i = j + 1
        elif c == '(':
            j = closing(s, i)
            for arg in split_args(s[i + 1:j]):
                if not plain_argument(arg):
                    return 'argument "%s"' % ' '.join(arg.split())
            i = j + 1
        elif c == '[':
            j = closing(s, i)
            before = s[:i].rstrip()[-1:]
            if not (before and (before.isalnum() or before in '_)]') and plain_argument(s[i + 1:j])):
                return 'lambda or subscript "%s"' % ' '.join(s[i:j + 1].split())
            i = j + 1
        elif c in '"\'':
            return 'literal'
        elif c == '{':
            return 'braced list'
        else:
            return 'operator "%s"' % c
    return None


def findings_in(text):
    text = strip_comments(text)
    found = []
    for m in re.finditer(r'\bco_await\b', text):
        if re.search(r'\boperator\s*$', text[max(0, m.start() - 20):m.start()]):
            continue
        operand = operand_at(text, m.end())
        why = problem(operand)
        if why:
            found.append((text.count('\n', 0, m.start()) + 1, ' '.join(operand.split()), why))
    # A conditional or lambda around the awaited call is caught by the statement's own shape too.
    return found


SELF_TEST = [
    # (source, flagged)
    ('co_await task;', False),
    ('co_await std::move(task);', False),
    ('auto x = co_await self->load(list, std::move(args), 3, nullptr);', False),
    ('co_await base::delay(std::chrono::milliseconds(delayMs));', False),
    ('co_await c.list[i]->run(v);', False),
    ('co_await next(c, v, i + 1);', False),
    ('co_return co_await target->invoke(std::move(args), bound ? bound : copy_.lock());', True),
    ('co_await page->run(u"onPageReturn"_s);', True),
    ('co_await fn->invoke(scriptArgs(args), nullptr);', True),
    ('co_await push(Route([link] { return open(link); }));', True),
    ('co_await pick(Request{.kind = files});', True),
    ('co_await send(path + u"/"_s + id);', True),
    ('if (co_await ask(question) == yes) go();', False),
    ('x = co_await (ready ? first() : second());', True),
    ('// co_await f(u"comment"_s);', False),
    ('const char* s = "co_await f(g());";', False),
    ('auto operator co_await() const { return Awaiter{state}; }', False),
]


def self_test():
    failures = 0
    for source, flagged in SELF_TEST:
        got = bool(findings_in(source))
        if got != flagged:
            failures += 1
            print('self-test: %s -> %s, expected %s' % (source, got, flagged))
    print('self-test: %d of %d cases hold' % (len(SELF_TEST) - failures, len(SELF_TEST)))
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    roots = argv[1:] or ['.']
    total = 0
    for root in roots:
        paths = [root] if os.path.isfile(root) else sorted(
            os.path.join(d, f) for d, _, files in os.walk(root) for f in files if f.endswith(EXTENSIONS))
        for path in paths:
            with open(path, encoding='utf-8', errors='replace') as f:
                for line, operand, why in findings_in(f.read()):
                    total += 1
                    print('%s:%d: co_await %s: %s builds a temporary; name it before the wait' %
                          (path, line, operand, why))
    return 1 if total else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
