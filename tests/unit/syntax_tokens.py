"""Prints the byte ranges of the literals and comments of a file as the
language's own tools see them, one "KIND line col endline endcol" a line
(lines from 1, byte columns from 0, the end exclusive); KIND is C for a
comment, S for a string or character literal, N for a number.  Prints
"SKIP" for a file the tool rejects.

    syntax_tokens.py python FILE   Python's tokenize module
    syntax_tokens.py c FILE        clang's raw lexer (no preprocessing)
    syntax_tokens.py json FILE     Python's json module's own scanners
    syntax_tokens.py yaml FILE     PyYAML's scanner: S for a quoted or block
                                   scalar (a block scalar's lines after its
                                   header), K for a key (plain or quoted)
"""
import json
import json.decoder
import json.scanner
import re
import subprocess
import sys
import tokenize


def byte_col(lines, line, col):
    return len(lines[line - 1][:col].encode('utf-8'))


def python_tokens(path):
    raw = open(path, 'rb').read()
    try:
        lines = raw.decode('utf-8').splitlines(keepends=True)
        toks = list(tokenize.generate_tokens(iter(lines).__next__))
    except Exception:
        return None
    out = []
    for t in toks:
        if t.type == tokenize.STRING:
            kind = 'S'
        elif t.type == tokenize.COMMENT:
            kind = 'C'
        elif t.type == tokenize.NUMBER:
            kind = 'N'
        else:
            continue
        (sl, sc), (el, ec) = t.start, t.end
        out.append((kind, sl, byte_col(lines, sl, sc), el, byte_col(lines, el, ec)))
    return out


CLANG_LINE = re.compile(r"^(\w+) '.*?'\t.*Loc=<[^>]*:(\d+):(\d+)>$", re.S)


def c_tokens(path):
    """clang -dump-raw-tokens prints every token, blanks included, with its
    start; a token ends where the next one starts."""
    try:
        res = subprocess.run(['clang', '-fsyntax-only', '-x', 'c', '-Xclang', '-dump-raw-tokens', path],
                             capture_output=True, check=False)
    except OSError:
        return None
    text = res.stderr.decode('utf-8', 'replace')
    # A token's text may hold line breaks: split where a new token starts.
    starts = [m for m in re.finditer(r"^(\w+) '", text, re.M)]
    toks = []
    for i, m in enumerate(starts):
        chunk = text[m.start():starts[i + 1].start() if i + 1 < len(starts) else len(text)].rstrip('\n')
        loc = re.search(r"Loc=<[^>]*:(\d+):(\d+)>$", chunk)
        if loc is None:
            continue
        toks.append((m.group(1), int(loc.group(1)), int(loc.group(2)) - 1))
    raw = open(path, 'rb').read().split(b'\n')
    out = []
    for i, (kind, line, col) in enumerate(toks):
        if i + 1 < len(toks):
            eline, ecol = toks[i + 1][1], toks[i + 1][2]
        else:
            eline, ecol = len(raw), len(raw[-1])
        if kind == 'comment':
            k = 'C'
        elif kind.endswith('string_literal') or kind.endswith('char_constant'):
            k = 'S'
        elif kind == 'numeric_constant':
            k = 'N'
        else:
            continue
        # A "//" comment or a literal ends before the line break after it.
        if eline > line and ecol == 0 and k != 'C':
            eline, ecol = eline - 1, len(raw[eline - 2])
        elif eline > line and ecol == 0:
            eline, ecol = eline - 1, len(raw[eline - 2])
        out.append((k, line, col, eline, ecol))
    return out


def json_tokens(path):
    """Walks the document with the json module's scanners: scanstring for
    strings, NUMBER_RE for numbers."""
    raw = open(path, 'rb').read()
    try:
        s = raw.decode('utf-8')
        json.loads(s)
    except Exception:
        return None
    # Offsets in characters to (line, byte column).
    line_starts = [0]
    for i, ch in enumerate(s):
        if ch == '\n':
            line_starts.append(i + 1)
    lines = s.split('\n')

    def pos(i):
        lo, hi = 0, len(line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if line_starts[mid] <= i:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1, len(lines[lo][:i - line_starts[lo]].encode('utf-8'))

    out = []
    ws = json.decoder.WHITESPACE

    def value(i):
        i = ws.match(s, i).end()
        ch = s[i]
        if ch == '"':
            _, end = json.decoder.scanstring(s, i + 1)
            out.append(('S',) + pos(i) + pos(end))
            return end
        if ch == '{':
            i = ws.match(s, i + 1).end()
            if s[i] == '}':
                return i + 1
            while True:
                i = value(i)
                i = ws.match(s, i).end() + 1   # the ":"
                i = value(i)
                i = ws.match(s, i).end()
                if s[i] == '}':
                    return i + 1
                i += 1                          # the ","
        if ch == '[':
            i = ws.match(s, i + 1).end()
            if s[i] == ']':
                return i + 1
            while True:
                i = value(i)
                i = ws.match(s, i).end()
                if s[i] == ']':
                    return i + 1
                i += 1
        m = json.scanner.NUMBER_RE.match(s, i)
        if m is not None:
            out.append(('N',) + pos(i) + pos(m.end()))
            return m.end()
        for word in ('true', 'false', 'null'):
            if s.startswith(word, i):
                return i + len(word)
        raise ValueError(i)

    sys.setrecursionlimit(100000)
    try:
        value(0)
    except Exception:
        return None
    return out


def yaml_tokens(path):
    """Walks PyYAML's token stream (comments are not tokens there, so they
    are not compared)."""
    try:
        import yaml
        raw = open(path, 'rb').read()
        s = raw.decode('utf-8')
        toks = list(yaml.scan(s, Loader=yaml.SafeLoader))
    except Exception:
        return None
    lines = s.split('\n')

    def pos(mark):
        return mark.line + 1, len(lines[mark.line][:mark.column].encode('utf-8'))

    out = []
    after_key = False
    for t in toks:
        if isinstance(t, yaml.ScalarToken):
            sl, sc = pos(t.start_mark)
            el, ec = pos(t.end_mark)
            if after_key and t.style in (None, "'", '"'):
                out.append(('K', sl, sc, el, ec))
            elif t.style in ("'", '"'):
                out.append(('S', sl, sc, el, ec))
            elif t.style in ('|', '>'):
                # The lines after the header, up to the last one that holds
                # more than blanks.
                last = el if ec > 0 else el - 1
                while last > sl and not lines[last - 1].strip():
                    last -= 1
                if last > sl:
                    out.append(('S', sl + 1, 0, last, len(lines[last - 1].encode('utf-8'))))
        after_key = isinstance(t, yaml.KeyToken)
    return out


def main(kind, path):
    toks = {'python': python_tokens, 'c': c_tokens, 'json': json_tokens, 'yaml': yaml_tokens}[kind](path)
    if toks is None:
        print("SKIP")
        return
    print("\n".join("%s %d %d %d %d" % t for t in toks))


main(sys.argv[1], sys.argv[2])
