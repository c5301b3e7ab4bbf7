"""Random three- and four-file comparisons (see check)."""
import ast
import os
import random
import sys

case_dir, jub = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
SEEDS, RUNS = editor_run.seeds_and_runs('3 5', 1)
TRIALS = 50
NAMES = 'abcd'

RC = r'''set nocp hidden shortmess+=sI report=9999
let g:out = []
" The rows of every window: per line its filler rows above, its text and
" its highlighting, then the filler rows below the last line.
function! Rows()
  let s = []
  for w in range(1, winnr('$'))
    exe w . 'wincmd w'
    let r = []
    for l in range(1, line('$') + 1)
      call add(r, [diff_filler(l), l <= line('$') ? getline(l) : '', l <= line('$') ? diff_hlID(l, 1) : 0])
    endfor
    call add(s, r)
  endfor
  return s
endfunction
function! Trial(t)
  let [texts, into, from, edited, edit] = a:t
  for w in range(1, len(texts))
    exe w . 'wincmd w'
    silent %d _
    call setline(1, texts[w - 1])
  endfor
  diffupdate
  let before = Rows()
  exe into . 'wincmd w'
  exe '%diffget ' . winbufnr(from)
  let got = getline(1, '$')
  let after = Rows()
  exe edited . 'wincmd w'
  setlocal nofoldenable
  silent! exe edit
  call add(g:out, string([before, got, after, Rows()]))
endfunction
'''


def make_texts(rnd, nbuf):
    """Either lines drawn from a few short words (so that files agree by
    chance in many ways), or common lines with blocks between them that
    some files have and others not. No file is empty."""
    if rnd.random() < 0.5:
        words = ['a', 'b', 'c', 'd'][:rnd.randint(2, 4)]
        texts = [[rnd.choice(words) for _ in range(rnd.randint(1, 7))] for _ in range(nbuf)]
    else:
        texts = [[] for _ in range(nbuf)]
        for i in range(1, rnd.randint(3, 12) + 1):
            if rnd.random() < 0.5:
                for f in range(nbuf):
                    if rnd.random() < 0.6:
                        texts[f] += ['%s%d.%d' % (NAMES[f], i, k) for k in range(1, rnd.randint(1, 3) + 1)]
            for f in range(nbuf):
                texts[f].append('%sc%d' % (NAMES[f], i) if rnd.random() < 0.1 else 'c%d' % i)
    return texts


def misaligned(rows):
    """Why the windows' rows do not line up, or None."""
    shown = []
    for r in rows:
        out = []
        for filler, text, hl in r[:-1]:
            out += [None] * filler + [(text, hl != 0)]
        out += [None] * r[-1][0]
        shown.append(out)
    if len(set(len(s) for s in shown)) != 1:
        return 'the windows have %r rows' % [len(s) for s in shown]
    for i in range(len(shown[0])):
        at = [s[i] for s in shown]
        plain = [a for a in at if a is not None and not a[1]]
        if plain and any(a is None or a[1] or a[0] != plain[0][0] for a in at):
            return 'row %d: %r' % (i + 1, at)
    return None


def run_seed(seed, tmp):
    rnd = random.Random(seed)
    for nbuf in (3, 4):
        trials = [[['a', 'b'], ['a'], ['b']] + [['c']] * (nbuf - 3)]
        while len(trials) < TRIALS:
            trials.append(make_texts(rnd, nbuf))
        steps = []
        for t in trials:
            into = rnd.randrange(nbuf)
            frm = rnd.choice([f for f in range(nbuf) if f != into])
            # then lines deleted or inserted in one of the files (the texts
            # after the copy)
            ed = rnd.randrange(nbuf)
            n = len(t[frm] if ed == into else t[ed])
            l1 = rnd.randint(1, n)
            edit = rnd.choice(['silent %d,%dd _' % (l1, rnd.randint(l1, min(n, l1 + 2))),
                               'call append(%d, %r)' % (rnd.randint(0, n), ['n'] * rnd.randint(1, 3))])
            steps.append([t, into + 1, frm + 1, ed + 1, edit])
        with open(os.path.join(tmp, 'rc'), 'w') as f:
            f.write(RC)
        with open(os.path.join(tmp, 'trials'), 'w') as f:
            f.write(''.join(repr(s) + '\n' for s in steps))
        for name in NAMES[:nbuf]:
            open(os.path.join(tmp, name), 'w').write('x\n')
        keys = ':for t in readfile("trials") | call Trial(eval(t)) | endfor<CR>'
        err, out = editor_run.run_editor(jub, tmp, ['keys ' + keys], ['-d'] + list(NAMES[:nbuf]))
        if err:
            return 'seed %d (%d files): %s' % (seed, nbuf, err)
        if len(out) != len(steps):
            return 'seed %d (%d files): %d results for %d trials' % (seed, nbuf, len(out), len(steps))
        for (texts, into, frm, ed, edit), line in zip(steps, out):
            before, got, after, edited = ast.literal_eval(line)
            where = 'seed %d, texts %r' % (seed, texts)
            why = misaligned(before)
            if why:
                return '%s: after :diffupdate %s' % (where, why)
            if got != texts[frm - 1]:
                return '%s: ":%%diffget %s" in %s gives %r' % (where, NAMES[frm - 1], NAMES[into - 1], got)
            why = misaligned(after)
            if why:
                return '%s: after ":%%diffget %s" in %s %s' % (where, NAMES[frm - 1], NAMES[into - 1], why)
            # (a window on a file that lost all its lines shows its one
            # empty line at the top, above the filler rows)
            if not any(len(w) == 2 and w[0][1] == '' for w in edited):
                why = misaligned(edited)
                if why:
                    return '%s: after ":%%diffget %s" in %s and "%s" in %s %s' % (
                        where, NAMES[frm - 1], NAMES[into - 1], edit, NAMES[ed - 1], why)
    return None


editor_run.run_seeds(SEEDS, RUNS, run_seed)
