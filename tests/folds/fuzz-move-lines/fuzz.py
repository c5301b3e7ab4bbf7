"""The model of folds, marks and diff pairing under line moves (see check).

The model keeps the lines of the edited buffer, its manual folds (as line
ranges; they nest) and its marks a to e. Each step maps every old line to
its new line (or to none when it is deleted):
- ":L1,L2m D" moves the lines below D: a fold wholly in them goes along;
  any other fold keeps the lines that are not moved and spans from the
  new place of its first such line to that of its last; a mark follows
  its line; a move in place changes nothing;
- ":L1,L2d": a fold wholly in the lines goes, any other keeps the rest;
  a lower-case mark in them is cleared;
- ":L1,L2t D" and ":D r FILE" insert lines below D: a fold that holds D
  and the line after it grows, the rest move;
- ":L1,L2!head -K": the output goes in below L2 and the old lines go, as
  for ":read" and ":delete"; but a mark on an old line stays on its line
  when the output reaches that far;
- "LGkJ" joins k lines from L: the folds and marks as for deleting the
  lines below L, but a mark on a joined line goes to L;
- lines deleted while a.txt is only in another tab page: as ":d" (the
  folds a.txt keeps for the first window follow);
- "zR" and "zM" change no line;
- undo gives back the text before; after "J" and ":move" also the folds
  before; the model then takes the folds and marks the editor shows.
The other buffer is a changed copy of the first; both windows have 'diff'.
"""
import ast
import os
import random
import sys

case_dir, jub = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
SEEDS, RUNS = editor_run.seeds_and_runs('1 5 58', 1)
STEPS = 45
MARKS = 'abcde'

RC = r'''set nocp hidden shortmess+=sI report=9999 undolevels=1000
let g:out = []
function! Rows()
  let r = []
  for l in range(1, line('$') + 1)
    call add(r, [l > line('$') ? 0 : diff_hlID(l, 1) != 0, diff_filler(l)])
  endfor
  return r
endfunction
function! State()
  let s = [getline(1, '$')]
  call add(s, map(split('MARKS', '\zs'), 'line("''" . v:val)'))
  exe 'mkview! ' . g:view
  call add(s, filter(readfile(g:view), 'v:val =~ "^[0-9]\\+,[0-9]\\+fold$"'))
  call add(s, Rows())
  wincmd w
  call add(s, getline(1, '$'))
  call add(s, Rows())
  wincmd w
  call add(s, &l:fen ? map(range(1, line('$')), '[foldclosed(v:val), ScreenRows(v:val)]') : [])
  call add(g:out, string(s))
endfunction
" The screen rows line l would take in the current window, folds left
" aside, as the test for a small fold counts them: wrapped, even with
" 'nowrap' (which diff mode sets). The lines hold words: a byte is a cell.
function! ScreenRows(l)
  let width = winwidth(0) - &l:fdc - (&l:nu ? max([&l:nuw, strlen(line('$')) + 1]) : 0)
  let cells = strlen(getline(a:l)) + (&l:list ? 1 : 0)
  return cells <= width || width <= 0 ? 1 : (cells + width - 1) / width
endfunction
'''.replace('MARKS', MARKS)


def fold_ranges(lines):
    out = []
    for l in lines:
        a, b = l[:-4].split(',')
        out.append((int(a), int(b)))
    return sorted(out)


class Model:
    def __init__(self, text):
        self.text = list(text)
        self.folds = []
        self.marks = dict((m, 0) for m in MARKS)

    def remap(self, fmap, moved=None):
        """fmap: old line -> new line or None. moved: the set of old lines
        that moved (a fold wholly in them goes along)."""
        folds = []
        for (s, e) in self.folds:
            lines = range(s, e + 1)
            if moved is not None and all(x in moved for x in lines):
                keep = list(lines)
            else:
                keep = [x for x in lines if (moved is None or x not in moved) and fmap(x) is not None]
            if keep:
                folds.append((fmap(keep[0]), fmap(keep[-1])))
        self.folds = sorted(folds)
        for m in MARKS:
            if self.marks[m]:
                n = fmap(self.marks[m])
                self.marks[m] = n if n is not None else 0

    def move(self, l1, l2, d):
        c = l2 - l1 + 1
        if d == l2 or d == l1 - 1:
            return
        def f(x):
            if l1 <= x <= l2:
                return x + (d - l2) if d > l2 else x - (l1 - d - 1)
            if d > l2 and l2 < x <= d:
                return x - c
            if d < l1 and d < x < l1:
                return x + c
            return x
        block = self.text[l1 - 1:l2]
        rest = self.text[:l1 - 1] + self.text[l2:]
        at = d - c if d > l2 else d
        self.text = rest[:at] + block + rest[at:]
        self.remap(f, set(range(l1, l2 + 1)))

    def delete(self, l1, l2):
        c = l2 - l1 + 1
        self.text = self.text[:l1 - 1] + self.text[l2:]
        self.remap(lambda x: None if l1 <= x <= l2 else (x - c if x > l2 else x))

    def insert(self, d, new):
        c = len(new)
        self.text = self.text[:d] + new + self.text[d:]
        # a fold that holds d and d + 1 grows: the map of its ends does it
        self.remap(lambda x: x + c if x > d else x)

    def filter(self, l1, l2, k):
        c = l2 - l1 + 1
        rc = min(k, c)
        marks = dict(self.marks)
        self.insert(l2, self.text[l1 - 1:l1 - 1 + rc])
        self.delete(l1, l2)
        for m in MARKS:
            x = marks[m]
            self.marks[m] = 0 if l1 + rc <= x <= l2 else x - (c - rc) if x > l2 else x

    def join(self, l, k):
        last = l + k - 1
        self.text = self.text[:l - 1] + [' '.join(self.text[l - 1:last])] + self.text[last:]
        marks = dict(self.marks)
        self.remap(lambda x: None if l < x <= last else (x - (k - 1) if x > last else x))
        # (a mark on a joined line goes to the line they make)
        for m in MARKS:
            if l < marks[m] <= last:
                self.marks[m] = l

    def nests(self, a, b):
        return all(b < s or e < a or (s <= a and b <= e) or (a <= s and e <= b)
                   for (s, e) in self.folds) and (a, b) not in self.folds


def check_pairing(text_a, rows_a, text_b, rows_b):
    """Every line outside a difference has its equal at the same row of the
    other window: the rows of the two windows line up."""
    def rowmap(text, rows):
        out, r = [], 0
        for i, (hl, fill) in enumerate(rows):
            r += fill
            if i < len(text):
                out.append((r, hl, text[i]))
                r += 1
        return out, r
    ma, ra = rowmap(text_a, rows_a)
    mb, rb = rowmap(text_b, rows_b)
    if ra != rb:
        return 'the windows have %d and %d rows' % (ra, rb)
    plain_a = [(r, t) for (r, hl, t) in ma if not hl]
    plain_b = [(r, t) for (r, hl, t) in mb if not hl]
    if plain_a != plain_b:
        for x, y in zip(plain_a + [None], plain_b + [None]):
            if x != y:
                return 'lines outside differences do not pair: %r and %r' % (x, y)
    return None


def run_seed(seed, tmp):
    rnd = random.Random(seed)
    n = rnd.randint(18, 40)
    text = ['a%d' % i for i in range(1, n + 1)]
    other = []
    for i, t in enumerate(text):
        k = rnd.random()
        if k < 0.08:
            continue
        if k < 0.16:
            other.append('b%d' % i)
            continue
        other.append(t)
        if k > 0.94:
            other.extend('c%d.%d' % (i, j) for j in range(rnd.randint(1, 3)))
    for name, lines in (('a.txt', text), ('b.txt', other), ('c.txt', ['c.1', 'c.2'])):
        with open(os.path.join(tmp, name), 'w') as f:
            f.write(''.join(l + '\n' for l in lines))
    reads = {}
    for k in range(1, 4):
        reads['r%d' % k] = ['r%d.%d' % (k, j) for j in range(1, k + 1)]
        with open(os.path.join(tmp, 'r%d' % k), 'w') as f:
            f.write(''.join(l + '\n' for l in reads['r%d' % k]))
    with open(os.path.join(tmp, 'rc'), 'w') as f:
        f.write(RC)
        f.write("let g:view = '%s/view'\n" % tmp)
    model = Model(text)
    steps = []
    keys = [':vert diffsplit b.txt<CR>', ':wincmd w<CR>', ':setl fdm=manual<CR>', 'zE', ':call State()<CR>']
    history = []
    kinds = ['m'] * 8 + ['d', 't', 'r', 'f', 'fold', 'fold', 'fold', 'mark', 'u', 'J', 'J', 'mu', 'zR', 'zM', 'away']
    for _ in range(STEPS):
        cnt = len(model.text)
        kind = rnd.choice(kinds)
        if kind in ('t', 'r') and cnt > 60:
            kind = 'm'
        if kind in ('d', 'f', 'away', 'J') and cnt < 6:
            kind = 'm'
        if kind in ('m', 'mu'):
            l1 = rnd.randint(1, cnt)
            l2 = min(cnt, l1 + rnd.choice([0, 0, 1, 2, 4, 7]))
            d = rnd.choice([x for x in range(0, cnt + 1) if not (l1 <= x < l2)])
            cmd = ':%d,%dm %d' % (l1, l2, d)
        elif kind in ('d', 'away'):
            l1 = rnd.randint(1, cnt - 2)
            l2 = min(cnt - 2, l1 + rnd.choice([0, 1, 3]))
            cmd = ':%d,%dd' % (l1, l2)
        elif kind == 'f':
            l1 = rnd.randint(1, cnt - 2)
            l2 = min(cnt - 2, l1 + rnd.choice([0, 1, 3, 5]))
            k = rnd.randint(0, 4)
            cmd = ':%d,%d!head -%d' % (l1, l2, k)
        elif kind == 't':
            l1 = rnd.randint(1, cnt)
            l2 = min(cnt, l1 + rnd.choice([0, 1, 2]))
            d = rnd.randint(0, cnt)
            cmd = ':%d,%dt %d' % (l1, l2, d)
        elif kind == 'r':
            d = rnd.randint(0, cnt)
            name = rnd.choice(sorted(reads))
            cmd = ':%dr %s' % (d, name)
        elif kind == 'fold':
            for _ in range(20):
                a = rnd.randint(1, cnt)
                b = min(cnt, a + rnd.randint(0, 6))
                if model.nests(a, b):
                    break
            else:
                continue
            cmd = ':%d,%dfold' % (a, b)
        elif kind == 'J':
            l = rnd.randint(1, cnt - 1)
            k = min(cnt - l + 1, rnd.randint(2, 5))
            ur = rnd.random() < 0.7
            cmd = '%dG%dJ' % (l, k)
        elif kind in ('zR', 'zM'):
            cmd = kind
        elif kind == 'mark':
            m = rnd.choice(MARKS)
            l = rnd.randint(1, cnt)
            cmd = ':%dmark %s' % (l, m)
        else:
            cmd = 'u'
        params = {'m': lambda: (l1, l2, d), 'd': lambda: (l1, l2), 'f': lambda: (l1, l2, k), 't': lambda: (l1, l2, d),
                  'r': lambda: (d, name), 'fold': lambda: (a, b), 'mark': lambda: (m, l),
                  'u': lambda: None, 'J': lambda: (l, k, ur), 'mu': lambda: (l1, l2, d),
                  'zR': lambda: None, 'zM': lambda: None, 'away': lambda: (l1, l2)}[kind]()
        steps.append((kind, cmd, params))
        # the model chooses the next steps; undo is taken as giving back
        # the text, folds and marks before the last change
        if kind == 'u':
            if history:
                model.text, model.folds, model.marks = history.pop()
        else:
            if kind in ('m', 'd', 't', 'r', 'f', 'J', 'mu', 'away'):
                history.append((list(model.text), list(model.folds), dict(model.marks)))
            apply_step(model, kind, params, reads)
        if kind == 'away':
            # the lines go while a.txt is in another window only: the
            # folds it keeps for this window come back with it
            keys.append(':e c.txt<CR>:tabnew<CR>:b a.txt<CR>%s<CR>:tabclose<CR>:b a.txt<CR>' % cmd)
        elif kind in ('zR', 'zM'):
            keys.append(':setl fen<CR>' + cmd)
        elif kind == 'J':
            # (a joined line changes the text of lines: the differences
            # are computed again)
            keys.append(cmd + ':diffupdate<CR>')
        else:
            keys.append(cmd + ('<CR>' if cmd.startswith(':') else ''))
        if kind == 'fold':
            keys.append(':setl nofen<CR>')
        keys.append(':call State()<CR>')
        if kind == 'mu' or (kind == 'J' and params[2]):
            keys.append('u:diffupdate<CR>:call State()<CR><C-R>:diffupdate<CR>:call State()<CR>')
        if kind in ('zR', 'zM'):
            keys.append(':setl nofen<CR>')
    err, out = editor_run.run_editor(jub, tmp, ['keys ' + ''.join(keys)], ['a.txt'])
    if err:
        return err
    states = [ast.literal_eval(l) for l in out]
    want = 1 + sum(3 if kind == 'mu' or (kind == 'J' and params[2]) else 1 for (kind, cmd, params) in steps)
    if len(states) != want:
        return '%d states for %d' % (len(states), want)
    # replay the model from what the editor shows after an undo
    model = Model(text)
    prev = states[0]
    n = 1
    for i, (kind, cmd, params) in enumerate(steps):
        st = states[n]
        n += 1
        ta, marks, folds, rows_a, tb, rows_b, closed = st
        where = 'seed %d step %d %s' % (seed, i + 1, cmd)
        if kind == 'mu' or (kind == 'J' and params[2]):
            # undo gives back the text before; redo the text after (and
            # for a join its folds too); the model goes on from what the
            # redo shows
            back, again = states[n], states[n + 1]
            n += 2
            if back[0] != prev[0]:
                return '%s: undo gives %r, not %r' % (where, back[0], prev[0])
            if again[0] != ta:
                return '%s: redo gives %r, not %r' % (where, again[0], ta)
            for (s, e) in fold_ranges(back[2]):
                if not (1 <= s <= e <= len(back[0])):
                    return '%s: after undo fold %d,%d outside the buffer' % (where, s, e)
            if fold_ranges(back[2]) != fold_ranges(prev[2]):
                return '%s: folds %r after undo, %r before' % (where, fold_ranges(back[2]), fold_ranges(prev[2]))
            if kind == 'J' and fold_ranges(again[2]) != fold_ranges(folds):
                return '%s: folds %r after undo and redo, %r before' % (where, fold_ranges(again[2]), fold_ranges(folds))
            if kind == 'mu':
                apply_step(model, kind, params, reads)
                if ta != model.text:
                    return '%s: text %r, the model %r' % (where, ta, model.text)
                kind = 'u'
                ta, marks, folds, rows_a, tb, rows_b, closed = st = again
        if kind in ('zR', 'zM'):
            ranges = fold_ranges(folds)
            for l, (c, _) in enumerate(closed, 1):
                # (a fold is small, so shown open, when its lines take one
                # screen row, 'foldminlines' being 1: a fold of one line
                # longer than the window is wide is closed)
                inside = any(s <= l <= e and (s < e or closed[s - 1][1] > 1) for (s, e) in ranges)
                if (c != -1) != (kind == 'zM' and inside):
                    return '%s: line %d is %s' % (where, l, 'closed' if c != -1 else 'open')
        folds = fold_ranges(folds)
        marks = dict(zip(MARKS, marks))
        if kind == 'fold' and not model.nests(*params):
            kind = 'u'   # (chosen for folds the model did not know)
        if kind == 'u':
            model = Model(ta)
            model.folds = folds
            model.marks = marks
        else:
            old_folds = list(model.folds)
            apply_step(model, kind, params, reads)
            if ta != model.text:
                return '%s: text %r, the model %r' % (where, ta, model.text)
            if folds != model.folds:
                return '%s: folds %r, the model %r (before %r)' % (where, folds, model.folds, old_folds)
            if marks != model.marks:
                return '%s: marks %r, the model %r' % (where, marks, model.marks)
        for (s, e) in folds:
            if not (1 <= s <= e <= len(ta)):
                return '%s: fold %d,%d outside the buffer' % (where, s, e)
        # (closed folds hide filler rows)
        err = check_pairing(ta, rows_a, tb, rows_b) if kind not in ('zR', 'zM') else None
        if err:
            return '%s: %s' % (where, err)
        if kind == 'm':
            l1, l2, d = params
            lo, hi = min(l1, d + 1), max(l2, d)
            old_rows = prev[3]
            for l in range(1, len(ta) + 2):
                if lo - 1 <= l <= hi + 1:
                    continue
                # (the filler rows above a line belong to the difference
                # above it, which may have met the moved lines)
                if l > 1 and old_rows[l - 2][0]:
                    continue
                if not old_rows[l - 1][0] and old_rows[l - 1] != rows_a[l - 1]:
                    return '%s: line %d outside the moved lines was %r and is %r' % (
                        where, l, old_rows[l - 1], rows_a[l - 1])
        if kind not in ('zR', 'zM'):   # (closed folds hid filler rows there)
            prev = states[n - 1]
    return None


def apply_step(model, kind, params, reads):
    if kind in ('m', 'mu'):
        model.move(*params)
    elif kind in ('d', 'away'):
        model.delete(*params)
    elif kind == 'J':
        model.join(*params[:2])
    elif kind == 'f':
        model.filter(*params)
    elif kind == 't':
        l1, l2, d = params
        model.insert(d, model.text[l1 - 1:l2])
    elif kind == 'r':
        d, name = params
        model.insert(d, reads[name])
    elif kind == 'fold':
        model.folds = sorted(model.folds + [params])
    elif kind == 'mark':
        m, l = params
        model.marks[m] = l


editor_run.run_seeds(SEEDS, RUNS, run_seed)
