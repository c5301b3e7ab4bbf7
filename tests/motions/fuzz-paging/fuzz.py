"""A model of paging and scrolling by lines (see check), written from the
steps of the scrolling rules with 'scrolloff' 0 and no diff filler rows.

A line takes as many rows as its text needs at the window's width (at
least one); a closed fold takes one row. Positions step up and down by a
line, a closed fold being one step (its first line going up, its last
going down).
- CTRL-F: at the end (the top line is the last line, or the closed fold
  that ends the buffer, and the bottom of the buffer shows) it fails. When
  the last line shows, the last line (its closed fold) becomes the top
  line. Otherwise the line below the window, moved back by the
  overlap (two steps when they fit in the height less two rows, else one
  or none), is the new top line; a top that would not move down moves one
  line. The cursor goes to the top line.
- CTRL-B: at line 1 it fails. The line above the window, moved down by the
  overlap, is the new bottom line and takes the cursor; lines are counted
  up from it (it included, once) while their rows fit: the last one that
  fits is the new top line, or line 1 when all fit. A top that would not
  move up moves one line up, and the cursor goes to the line above the
  bottom line.
- CTRL-E: the top line moves past its fold (not past the last line); a
  cursor above it goes to it.
- CTRL-Y: the top line moves up one line (to the start of a fold); when
  the cursor line does not fit below it the cursor moves up until it does.
The cursor ends at the start of a closed fold.
"""
import os
import random
import sys

case_dir, jub = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
SEEDS, RUNS = editor_run.seeds_and_runs('2 7 19 44 5171', 1)
STEPS = 60
WIDTH = 40
OUTSIDE = 32767

RC = r'''set nocp shortmess+=sI scrolloff=0 laststatus=2 fdm=manual nostartofline
let g:out = []
function! State()
  call add(g:out, string([winheight(0), line('w0'), line('.'), winline(), foldclosed(line('w0'))]))
endfunction
'''


class Buf:
    def __init__(self, lens, folds, height):
        self.lens = lens
        self.n = len(lens)
        self.folds = folds            # closed, not nested
        self.h = height

    def fold(self, l):
        for (s, e) in self.folds:
            if s <= l <= e:
                return (s, e)
        return None

    def start(self, l):
        f = self.fold(l)
        return f[0] if f else l

    def end(self, l):
        f = self.fold(l)
        return f[1] if f else l

    def rows(self, l):
        if self.fold(l):
            return 1
        return max(1, -(-self.lens[l - 1] // WIDTH))

    def up(self, l):
        l -= 1
        if l < 1:
            return l, OUTSIDE
        return self.start(l), self.rows(l)

    def down(self, l):
        l += 1
        if l > self.n:
            return l, OUTSIDE
        return self.end(l), self.rows(l)

    def overlap(self, dirn, l):
        step = self.down if dirn > 0 else self.up
        mn = self.h - 2
        h1 = self.rows(l)
        if h1 > mn:
            return l
        a1, h2 = step(l)
        if h2 == OUTSIDE or h1 + h2 > mn:
            return l
        a2, h3 = step(a1)
        if h3 == OUTSIDE or h2 + h3 > mn:
            return l
        _, h4 = step(a2)
        if h4 == OUTSIDE or h2 + h3 + h4 > mn or h1 + h2 + h3 > mn:
            return a1
        return a2

    def botline(self, top):
        """The first line below the window (n + 1 when the end shows)."""
        used, l = 0, top
        while l <= self.n:
            used += self.rows(l)
            if used > self.h:
                return l
            l = self.end(l) + 1
        return l

    def ctrl_f(self, top, cur):
        bot = self.botline(top)
        if self.end(top) >= self.n and bot > self.n:
            return None
        if bot > self.n:
            top = self.start(self.n)
        else:
            new = self.start(self.overlap(-1, bot))
            top = new if new > top else self.start(min(top + 1, self.n))
        return top, self.start(top)

    def ctrl_b(self, top, cur):
        if top == 1:
            return None
        b = self.overlap(1, top - 1)
        n = self.rows(b)
        pos = self.start(b)
        fits = pos
        while True:
            pos, h = self.up(pos)
            if h == OUTSIDE:
                return 1, self.start(b)
            n += h
            if n > self.h:
                break
            fits = pos
        if fits >= top:
            top = self.start(top - 1)
            return top, self.start(self.botline(top) - 1)
        return fits, self.start(b)

    def ctrl_e(self, top, cur):
        if self.end(top) < self.n:
            top = self.end(top) + 1
        return top, self.start(max(cur, top))

    def ctrl_y(self, top, cur):
        top = self.start(top)
        if top > 1:
            top = self.start(top - 1)
        while cur > top:
            used, l = 0, top
            while l <= cur:
                used += self.rows(l)
                l = self.end(l) + 1
            if used <= self.h:
                break
            cur = self.start(cur - 1)
        return top, self.start(cur)


def run_seed(seed, tmp):
    rnd = random.Random(seed)
    n = rnd.randint(20, 140)
    lens = []
    for _ in range(n):
        k = rnd.random()
        lens.append(rnd.randint(1, 30) if k < 0.8 else rnd.randint(WIDTH + 1, 3 * WIDTH - 1))
    folds, l = [], 1
    while l < n:
        l += rnd.randint(1, 12)
        if l < n and rnd.random() < 0.5:
            e = min(n, l + rnd.randint(0, 8))
            folds.append((l, e))
            l = e + 1
    with open(os.path.join(tmp, 'a.txt'), 'w') as f:
        for i, k in enumerate(lens):
            f.write(('%d ' % (i + 1) + 'x' * k)[:k] + '\n')
    with open(os.path.join(tmp, 'rc'), 'w') as f:
        f.write(RC)
    keys = [':set lines=32 columns=%d<CR>' % WIDTH, ':split<CR>']
    keys += [':%d,%dfold<CR>' % fo for fo in folds]
    keys.append('gg')
    steps = []
    height = None
    for i in range(STEPS):
        if height is None or rnd.random() < 0.1:
            height = rnd.randint(1, 27)
            keys.append(':resize %d<CR>' % height)
            steps.append(('resize', height))
            keys.append(':call State()<CR>')
        k = rnd.choice(['<C-F>'] * 4 + ['<C-B>'] * 5 + ['<C-E>'] * 2 + ['<C-Y>'] * 2
                       + ['<C-D>', '<C-U>', 'zt', 'zz', 'zb', 'H', 'M', 'L', '%dG' % rnd.randint(1, n)])
        steps.append(('key', k))
        keys.append(k)
        keys.append(':call State()<CR>')
    err, out = editor_run.run_editor(jub, tmp, ['keys ' + ''.join(keys)], ['a.txt'])
    if err:
        return err
    states = [eval(l.replace("'", '"')) for l in out]
    if len(states) != len(steps):
        return '%d states for %d steps' % (len(states), len(steps))
    top = cur = None
    trail = []
    for (kind, arg), (h, w0, lnum, wline, fc) in zip(steps, states):
        trail.append('%s -> h %d top %d cursor %d' % (arg, h, w0, lnum))
        where = 'seed %d: %s' % (seed, ', '.join(trail[-6:]))
        buf = Buf(lens, folds, h)
        if kind == 'key' and top is not None:
            model = {'<C-F>': buf.ctrl_f, '<C-B>': buf.ctrl_b, '<C-E>': buf.ctrl_e,
                     '<C-Y>': buf.ctrl_y}.get(arg)
            if model is not None:
                # (the lines of a closed fold are one position: G, L and
                # a page that fails may leave the cursor on any of them)
                want = model(top, cur) or (top, cur)
                if (want[0], buf.start(want[1])) != (w0, buf.start(lnum)):
                    return '%s: the model gives top %d cursor %d' % (where, want[0], want[1])
        if fc not in (-1, w0):
            return '%s: the top line is inside a closed fold' % where
        rows = buf.rows(lnum)
        if rows <= h and not (1 <= wline and wline + rows - 1 <= h):
            return '%s: the cursor line is drawn at row %d' % (where, wline)
        top, cur = w0, lnum
    return None


editor_run.run_seeds(SEEDS, RUNS, run_seed)
