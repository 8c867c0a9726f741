#!/usr/bin/env python3
"""Every message box text of the plug-in is in the shipped guide.

    check_messages.py SRC_FOLDER GUIDE.md

Reads the texts the code hands to show_message (a literal, a named constant,
or the format a buffer was filled from with snprintf), as they stand in the
source, and finds each in the guide as an entry line of its own (`"TEXT"`)
followed by its cause and what to do. A message box raised any other way
than through show_message, or an argument this script cannot trace, fails:
no new message can slip past the guide. Entries of the guide's message-box
section that the code no longer shows fail too.
"""
import pathlib
import re
import sys

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
LITERALS = rf'{LITERAL}(?:\s*{LITERAL})*'


def strip_comments(text):
    out, i = [], 0
    while i < len(text):
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = len(text) if i < 0 else i
        elif text.startswith('/*', i):
            i = text.index('*/', i) + 2
        elif text[i] in '"\'':
            quote, j = text[i], i + 1
            while text[j] != quote:
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def joined(literals):
    return ''.join(part[1:-1] for part in re.findall(LITERAL, literals))


def call_arguments(text, name):
    """(offset, first argument) of every call of NAME."""
    for match in re.finditer(rf'\b{name}\s*\(', text):
        depth, i = 1, match.end()
        start = i
        while depth and i < len(text):
            c = text[i]
            if c == '"':
                i = re.match(LITERAL, text[i:]).end() + i
                continue
            depth += c == '('
            depth -= c == ')'
            if depth == 1 and c == ',':
                break
            i += 1
        yield match.start(), text[start:i - (text[i - 1] == ')' and depth == 0)].strip()


def main(src, guide):
    files = {p: strip_comments(p.read_text(encoding='utf-8'))
             for p in sorted(pathlib.Path(src).rglob('*')) if p.suffix in ('.cpp', '.h')}
    constants = {}
    for text in files.values():
        for m in re.finditer(rf'(?:\*\s*const\s+|\*\s*|\b)(\w+)\s*(?:\[\s*\])?\s*=\s*({LITERALS})\s*;', text):
            constants[m.group(1)] = joined(m.group(2))

    problems, messages = [], {}
    for path, text in files.items():
        def where(offset):
            return f'{path}:{text.count(chr(10), 0, offset) + 1}'

        for offset, arg in call_arguments(text, 'uc1601'):
            body = text[:offset]
            if re.search(r'\bint\s*$', body):
                continue  # the declaration
            if not re.search(r'void\s+show_message\s*\(\s*const\s+char\s*\*\s*text\s*\)\s*\{[^{}]*$', body):
                problems.append(f'{where(offset)}: uc1601 called outside show_message: its text escapes this check')
        for offset, arg in call_arguments(text, 'show_message'):
            if re.search(r'void\s*$', text[:offset]):
                continue  # the definition or declaration
            found = []
            if re.fullmatch(LITERALS, arg):
                found = [joined(arg)]
            elif arg in constants:
                found = [constants[arg]]
            elif re.fullmatch(r'\w+', arg):
                for m in re.finditer(rf'\bsnprintf\s*\(\s*{arg}\s*,\s*sizeof\s*\(?\s*{arg}\s*\)?\s*,\s*({LITERALS}|\w+)',
                                     text):
                    fmt = m.group(1)
                    found.append(joined(fmt) if fmt.startswith('"') else constants.get(fmt))
            if not found or None in found:
                problems.append(f'{where(offset)}: show_message({arg}): cannot tell its text; hand it a literal, a '
                                'named constant, or a buffer filled by snprintf(BUF, sizeof BUF, FORMAT, ...)')
            for message in found:
                if message is not None:
                    messages.setdefault(message, where(offset))

    lines = pathlib.Path(guide).read_text(encoding='utf-8').split('\n')
    entries, section = {}, ''
    for n, line in enumerate(lines):
        if line.startswith('## '):
            section = line
        m = re.fullmatch(r'`"(.*)"`', line)
        if m:
            block = []
            for following in lines[n + 1:]:
                if following.startswith('#') or re.fullmatch(r'`".*"`', following):
                    break
                block.append(following)
            entries[m.group(1)] = (n + 1, section, '\n'.join(block))

    for message, place in sorted(messages.items(), key=lambda item: item[1]):
        if message not in entries:
            problems.append(f'{place}: the message "{message}" is not in {guide} (expected a line `"{message}"`)')
            continue
        line, _, block = entries[message]
        for part in ('- Cause:', '- What to do:'):
            if part not in block:
                problems.append(f'{guide}:{line}: the entry of "{message}" lacks its "{part}" line')
    for text, (line, section, _) in entries.items():
        if section == '## Message boxes' and text not in messages:
            problems.append(f'{guide}:{line}: "{text}" is no message the code shows')

    for problem in problems:
        print(problem)
    print(f'{len(messages)} message texts in the code; {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:]))
