"""Ex addresses and ranges as a model, against the editor (see check).

An address starts from nothing ("no address"), ".", "$", a mark, a
number or a pattern; offsets ("+", "-", "+n", "-n", a bare number) add to
it (from the cursor line when nothing came before), and a pattern after
an address searches from that line. A number and its offsets add up
exactly; a line at or beyond the largest Number, or a number beyond it,
names a line past the end: never "no address". Sums are held short of
wrapping. An offset right after a pattern is the search's
own line offset, held inside the buffer. A forward pattern searches from the end of its
line: the lines after it, then (with 'wrapscan') from line 1 up to and
including it; a start beyond the last line has no lines after it and
covers line 1 when it wraps. Backward from the start of the line: the
lines above, then from the last line down to it; a start beyond the last
line starts at the last line. Without 'wrapscan' a failed backward search
is E384, a forward one E385; with it E486. ";" makes the cursor the line
of the address before it. The range check: E493 for a first line after the
last, then E16 for a line below 0 or past the end. A search that starts
above line 1 starts at line 1, which counts.
"""
import os
import random
import re
import sys

jub = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
seed = int(os.environ.get("JUB_FUZZ_SEED", "0"))
runs = int(os.environ.get("JUB_FUZZ_ITERATIONS", "3"))
CASES = 150
NOADDR = 0x7FFFFFFF
WORDS = ["alpha", "beta", "gamma", "delta"]
NUMBERS = ["0", "1", "2", "3", "7", "2147483646", "2147483647", "2147483648", "99999999999"]


class Fail(Exception):
    def __init__(self, code):
        self.code = code


def settle(v, big):
    """An address after its offsets: exact, but a line at or beyond the
    largest Number, or one where a number beyond it was read, is past the
    end; held short of wrapping below zero."""
    if big:
        return NOADDR - 1
    return max(-(NOADDR - 1), min(NOADDR - 1, v))


def read_number(s):
    n = int(s)
    return min(n, NOADDR)


class Model:
    def __init__(self, lines, cursor, mark, wrapscan):
        self.lines = lines
        self.n = len(lines)
        self.cursor = cursor
        self.mark = mark
        self.ws = wrapscan

    def search(self, word, start, forward):
        n = self.n
        if forward:
            if start <= 0:      # from line 1, column 0: line 1 counts
                first, second = list(range(1, n + 1)), []
            elif start > n:     # nothing after it; the wrap covers line 1
                first, second = [], list(range(1, n + 1))
            else:
                first, second = list(range(start + 1, n + 1)), list(range(1, start + 1))
        else:
            if start <= 1:
                first, second = [], list(range(n, 0, -1))
            elif start > n:     # from the last line
                first, second = list(range(n, 0, -1)), []
            else:
                first, second = list(range(start - 1, 0, -1)), list(range(n, start - 1, -1))
        for lnum in first:
            if word in self.lines[lnum - 1]:
                return lnum
        if self.ws:
            for lnum in second:
                if word in self.lines[lnum - 1]:
                    return lnum
            raise Fail("E486")
        raise Fail("E385" if forward else "E384")

    def address(self, items):
        lnum = 0
        given = False      # a line was read: the value is no longer "no address"
        big = False        # a number beyond the largest Number was read
        after_pattern = False
        for kind, val in items:
            if kind == "off" and after_pattern:
                # the search's own line offset, held inside the buffer
                lnum = max(1, min(self.n, lnum + val))
                after_pattern = False
                continue
            after_pattern = kind == "pat"
            if kind == ".":
                lnum = self.cursor
            elif kind == "$":
                lnum = self.n
            elif kind == "mark":
                if val != "a":   # mark b is not set
                    raise Fail("E20")
                lnum = self.mark
            elif kind == "num":
                big = int(val) > NOADDR
                lnum = read_number(val)
            elif kind == "pat":
                word, forward = val
                start = settle(lnum, big) if given else self.cursor
                lnum = self.search(word, start, forward)
                big = False
            elif kind == "off":
                if not given:
                    lnum = self.cursor
                big = big or abs(val) > NOADDR
                lnum += max(-NOADDR, min(NOADDR, val))
            given = True
        return settle(lnum, big) if given else NOADDR

    def range_of(self, rng):
        """rng: list of (address items, separator after) or '%'."""
        if rng == "%":
            return 1, self.n
        first = last = self.cursor
        count = 0
        for items, sep in rng:
            first = last
            a = self.address(items)
            last = a if a != NOADDR else self.cursor
            count += 1
            if sep == ";":
                self.cursor = last
        if count == 1:
            first = last
        if first > last:
            raise Fail("E493")
        if first < 0 or last < 0 or last > self.n:
            raise Fail("E16")
        return max(first, 1), max(last, 1)


def gen_address(rnd):
    items = []
    r = rnd.random()
    if r < 0.15:
        items.append((".", None))
    elif r < 0.3:
        items.append(("$", None))
    elif r < 0.4:
        items.append(("mark", rnd.choice(["a", "b"])))
    elif r < 0.65:
        items.append(("num", rnd.choice(NUMBERS)))
    elif r < 0.85:
        items.append(("pat", (rnd.choice(WORDS), rnd.random() < 0.6)))
    for _ in range(rnd.choice([0, 0, 1, 1, 2])):
        if rnd.random() < 0.3 and items:
            items.append(("pat", (rnd.choice(WORDS), rnd.random() < 0.6)))
        else:
            items.append(("off", rnd.choice([1, -1, 2, -3, 2147483646, -2147483646, 8])))
    if not items:
        items.append(("num", rnd.choice(NUMBERS)))
    return items


def render_address(items, marks):
    out = ""
    for kind, val in items:
        if kind in (".", "$"):
            out += kind
        elif kind == "mark":
            out += "'" + val
        elif kind == "num":
            out += val if not out else "+" + val   # a bare number after an address is an offset
        elif kind == "pat":
            d = "/" if val[1] else "?"
            out += d + val[0] + d
        elif kind == "off":
            out += ("+%d" % val) if val > 0 else ("-%d" % -val)
    return out


def fix_items(items):
    """A number written after another item is an offset: keep the model
    the same as what is written."""
    fixed = []
    for kind, val in items:
        if kind == "num" and fixed:
            fixed.append(("off", int(val)))
        else:
            fixed.append((kind, val))
    return fixed


def build_case(rnd):
    n = rnd.randint(3, 12)
    lines = [rnd.choice(WORDS) + " " + rnd.choice(WORDS) + " %d" % i for i in range(1, n + 1)]
    cursor = rnd.randint(1, n)
    mark = rnd.randint(1, n)
    ws = rnd.random() < 0.75
    if rnd.random() < 0.08:
        rng, text = "%", "%"
    else:
        rng, text = [], ""
        for k in range(rnd.choice([1, 1, 2, 2, 3])):
            items = fix_items(gen_address(rnd))
            sep = rnd.choice([",", ";"]) if k < 2 else None
            rng.append((items, sep))
        # the separators between addresses only
        for k, (items, sep) in enumerate(rng):
            if k == len(rng) - 1:
                rng[k] = (items, None)
        text = "".join(render_address(items, None) + (sep or "") for items, sep in rng)
    m = Model(lines, cursor, mark, ws)
    try:
        expect = "%d,%d" % m.range_of(rng)
    except Fail as f:
        expect = f.code
    return lines, cursor, mark, ws, text, expect


def main():
    for run in range(runs):
        rnd = random.Random(seed * 1000 + run)
        cases = [build_case(rnd) for _ in range(CASES)]
        script = ["let g:r = []", "func! Rng() range", "  let g:got = a:firstline . ',' . a:lastline",
                  "endfunc", "func! One(lines, cursor, mark, ws, text)", "  let g:got = 'none'", "  silent %d _",
                  "  call setline(1, a:lines)", "  call setpos(\"'a\", [0, a:mark, 1, 0])", "  delmarks b",
                  "  let &wrapscan = a:ws", "  call cursor(a:cursor, 1)", "  try",
                  "    exe a:text . 'call Rng()'", "  catch",
                  "    let g:got = matchstr(v:exception, 'E\\d\\+')", "  endtry", "  call add(g:r, g:got)", "endfunc"]
        for lines, cursor, mark, ws, text, _ in cases:
            script.append("call One(%s, %d, %d, %d, '%s')" % (
                "[" + ", ".join("'%s'" % l for l in lines) + "]", cursor, mark, ws, text.replace("'", "''")))
        err, got = editor_run.run_ex_script(jub, "addr.jub", script)
        if err:
            print("run %d: %s" % (run, err))
            sys.exit(1)
        bad = 0
        for i, case in enumerate(cases):
            g = got[i] if i < len(got) else None
            if g != case[5]:
                bad += 1
                if bad <= 10:
                    lines, cursor, mark, ws, t, e = case
                    print("run %d (seed %d): ':%s' on %s, cursor %d, mark a %d, %s: expected %s, got %s" % (
                        run, seed, t, lines, cursor, mark, "ws" if ws else "nows", e, g))
        if bad:
            print("%d of %d ranges differ" % (bad, len(cases)))
            sys.exit(1)


main()
