#!/usr/bin/env python3
"""Checks the relative links of the project's Markdown files.

    scripts/check-links.py ROOT [FILE...]

Without FILE arguments it reads README.md, docs/*.md, tools/README.md and
bench/README.md under ROOT. A relative link must name a file or folder that
exists (relative to the file that holds the link); a link with `#anchor`
into a Markdown file (or into the file itself) must name one of its
headings, by the anchor GitHub gives it. Links with a scheme (https:,
mailto:) are not followed. Code blocks and code spans are not read.
Prints one line per broken link and exits 1 when there is one.
"""
import glob
import os
import re
import sys
import urllib.parse

FENCE = re.compile(r'^ {0,3}(`{3,}|~{3,})')
CODE_SPAN = re.compile(r'(`+)(.+?)\1')
# [text](target) and ![alt](target), the target up to white space or ')'.
INLINE_LINK = re.compile(r'!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')
# [label]: target
REFERENCE = re.compile(r'^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)')
ATX = re.compile(r'^ {0,3}(#{1,6})\s+(.*?)(?:\s+#+)?\s*$')
SETEXT = re.compile(r'^ {0,3}(=+|-+)\s*$')
HTML_ID = re.compile(r'<[^>]*\b(?:id|name)\s*=\s*"([^"]+)"')
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def prose_lines(text):
    """(line number, line) of the lines outside fenced code blocks."""
    fence = None
    for number, line in enumerate(text.split('\n'), 1):
        m = FENCE.match(line)
        if fence is None:
            if m:
                fence = m.group(1)
                continue
            yield number, line
        elif m and m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence) \
                and line.strip() == m.group(1):
            fence = None


def slug(heading):
    """The anchor GitHub gives a heading: its text as shown, in small letters,
    without punctuation other than '-' and '_', spaces made '-'."""
    text = re.sub(r'!?\[((?:[^\]\\]|\\.)*)\]\([^)]*\)', r'\1', heading)
    text = re.sub(r'<[^>]+>', '', text)
    text = text.lower()
    text = ''.join(c for c in text if c.isalnum() or c in ' -_')
    return text.replace(' ', '-')


def anchors(text):
    """Every anchor of a Markdown text: its headings' (the second of two equal
    ones with '-1', and so on) and the ids of its HTML elements."""
    found, seen = set(), {}
    previous = None
    for _, line in prose_lines(text):
        heading = None
        m = ATX.match(line)
        if m:
            heading = m.group(2)
        elif previous and previous.strip() and SETEXT.match(line) and not ATX.match(previous):
            heading = previous.strip()
        if heading is not None:
            base = slug(heading)
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else f'{base}-{n}')
        found.update(HTML_ID.findall(line))
        previous = line
    return found


def links(text):
    """(line number, target) of every link outside code."""
    for number, line in prose_lines(text):
        line = CODE_SPAN.sub('', line)
        for m in INLINE_LINK.finditer(line):
            yield number, m.group(1)
        m = REFERENCE.match(line)
        if m:
            yield number, m.group(1)


def check(root, files):
    """The texts of the broken links of the files, one per link."""
    problems = []
    cache = {}

    def anchors_of(path):
        if path not in cache:
            with open(path, encoding='utf-8') as f:
                cache[path] = anchors(f.read())
        return cache[path]

    for name in files:
        path = os.path.join(root, name)
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for number, target in links(text):
            if not target or SCHEME.match(target) or target.startswith('//'):
                continue
            where, _, anchor = target.partition('#')
            where = urllib.parse.unquote(where)
            dest = os.path.normpath(os.path.join(os.path.dirname(path), where)) if where else path
            shown = os.path.relpath(dest, root)
            if not os.path.exists(dest):
                problems.append(f'{name}:{number}: {target}: there is no {shown}')
                continue
            if anchor and dest.endswith('.md') and os.path.isfile(dest):
                if urllib.parse.unquote(anchor).lower() not in anchors_of(dest):
                    problems.append(f'{name}:{number}: {target}: {shown} has no heading #{anchor}')
    return problems


def default_files(root):
    names = ['README.md'] + sorted(
        os.path.relpath(p, root) for p in glob.glob(os.path.join(root, 'docs', '*.md')))
    return names + ['tools/README.md', 'bench/README.md']


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    files = argv[2:] or default_files(root)
    problems = check(root, files)
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} broken link(s)')
        return 1
    print(f'every relative link of {len(files)} file(s) resolves')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
