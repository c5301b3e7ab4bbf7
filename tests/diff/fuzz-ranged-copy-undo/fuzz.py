"""The model of ranged copies between diff buffers (see check).

With two buffers the diff blocks are the hunks GNU diff gives for the two
texts, in the order of the buffers. A copy over the range L1,L2 of the
current buffer walks the blocks: a block wholly above or below the range
is left alone (a block without lines in the current buffer just above L1
or just below L2 belongs to the range); of the others only the part the
range covers is copied: start_skip lines of the block lie above L1 and
end_skip below L2. The target loses the lines of its part (for ":diffput"
no more than the source gives, and never more than the block has) and
gets the source's lines of the part.
"""
import ast
import os
import random
import subprocess
import sys

case_dir, jub = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
SEEDS, RUNS = editor_run.seeds_and_runs('2 7 11 19 23 31', 1)
COPIES = 14
NAMES = 'abc'

RC = r'''set nocp hidden shortmess+=sI report=9999 undolevels=1000
let g:out = []
function! State()
  let s = []
  for n in range(1, NBUF)
    call add(s, [getbufline(n, 1, '$'), getbufvar(n, '&modified')])
  endfor
  call add(g:out, string(s))
endfunction
'''


def make_texts(rnd, nbuf):
    """Common lines c1, c2, ... with blocks between them that some files
    have and others not; now and then a file changes a common line."""
    texts = [[] for _ in range(nbuf)]
    for i in range(1, rnd.randint(6, 22) + 1):
        if rnd.random() < 0.4:
            for f in range(nbuf):
                if rnd.random() < 0.7:
                    texts[f] += ['%s%d.%d' % ('pqr'[f], i, k) for k in range(1, rnd.randint(1, 5) + 1)]
        for f in range(nbuf):
            texts[f].append('%sc%d' % ('pqr'[f], i) if rnd.random() < 0.08 else 'c%d' % i)
    if rnd.random() < 0.25:
        texts[rnd.randrange(nbuf)] = []
    return texts


def gnu_blocks(a, b, tmp):
    """The hunks of GNU diff from a to b as blocks (line in a, count in a,
    line in b, count in b); a side without lines starts below the line
    the hunk names."""
    for name, lines in (('ma', a), ('mb', b)):
        with open(os.path.join(tmp, name), 'w') as f:
            f.write(''.join(l + '\n' for l in lines))
    out = subprocess.run(['diff', os.path.join(tmp, 'ma'), os.path.join(tmp, 'mb')],
                         stdout=subprocess.PIPE).stdout.decode()
    blocks = []
    for l in out.splitlines():
        if not l[:1].isdigit():
            continue
        kind = [c for c in 'acd' if c in l][0]
        left, right = l.split(kind)
        def span(s):
            p = [int(x) for x in s.split(',')]
            return p[0], (p[1] if len(p) > 1 else p[0]) - p[0] + 1
        la, ca = span(left)
        lb, cb = span(right)
        if kind == 'a':
            la, ca = la + 1, 0
        if kind == 'd':
            lb, cb = lb + 1, 0
        blocks.append(((la, ca), (lb, cb)))
    return blocks


def model_copy(texts, blocks, cur, frm, to, l1, l2, get):
    """The texts after ":L1,L2diffget" (get) or ":L1,L2diffput" in buffer
    cur, copying from buffer frm into buffer to (two buffers)."""
    src, tgt = texts[frm], list(texts[to])
    moved = 0   # how far earlier copies moved the target's lines
    for blk in blocks:
        cl, cc = blk[cur]
        edge = cc == 0 and (cl == l1 or cl == l2 + 1)
        if cl > l2 and not edge:
            break
        if cl + cc <= l1 and not edge:
            continue
        lnum, count = blk[to]
        lnum += moved
        sl, sc = blk[frm]
        ss = l1 - cl
        if ss > 0:
            if ss > count:
                lnum, count = lnum + count, 0
            else:
                lnum, count = lnum + ss, count - ss
        else:
            ss = 0
        es = cl + cc - 1 - l2
        if es > 0:
            if not get:
                count = min(count, max(cc - ss - es, 0))
            else:
                count = max(count - es, 0)
                es = max(sc - ss - count, 0)
        else:
            es = 0
        new = src[sl - 1 + ss:sl - 1 + ss + max(sc - ss - es, 0)]
        tgt[lnum - 1:lnum - 1 + count] = new
        moved += len(new) - count
    out = list(texts)
    out[to] = tgt
    return out


def run_seed(seed, tmp):
    rnd = random.Random(seed)
    nbuf = 2 if seed % 3 else 3
    texts = make_texts(rnd, nbuf)
    for f in range(nbuf):
        with open(os.path.join(tmp, NAMES[f]), 'w') as fh:
            fh.write(''.join(l + '\n' for l in texts[f]))
    with open(os.path.join(tmp, 'rc'), 'w') as f:
        f.write(RC.replace('NBUF', str(nbuf)))
    keys = [':call State()<CR>']
    steps = []
    model = [list(t) for t in texts]
    for _ in range(COPIES):
        cur = rnd.randrange(nbuf)
        other = rnd.choice([f for f in range(nbuf) if f != cur])
        get = rnd.random() < 0.5
        n = max(len(model[cur]), 1)
        l1 = rnd.randint(1, n)
        l2 = min(n, l1 + rnd.choice([0, 0, 1, 2, 4]))
        arg = ' %d' % (other + 1) if nbuf == 3 or rnd.random() < 0.3 else ''
        undo = rnd.random() < 0.5
        cmd = ':%d,%d%s%s' % (l1, l2, 'diffget' if get else 'diffput', arg)
        frm, to = (other, cur) if get else (cur, other)
        keys.append(':%dwincmd w<CR>:let g:tick = b:changedtick<CR>:%dwincmd w<CR>:diffupdate<CR>%s<CR>'
                    ':call State()<CR>' % (to + 1, cur + 1, cmd))
        if undo:
            # (a copy that changed nothing made no undo step)
            keys.append(':%dwincmd w<CR>:if b:changedtick != g:tick | undo | endif<CR>:call State()<CR>' % (to + 1))
        steps.append((cur, frm, to, l1, l2, get, undo, cmd))
        # (the texts the next steps choose their ranges in; checked below)
        if nbuf == 2 and not undo:
            blocks = gnu_blocks(model[0], model[1], tmp)
            model = model_copy(model, blocks, cur, frm, to, l1, l2, get)
    for w in range(nbuf):
        keys.append(':%dwincmd w<CR>:undo 0<CR>' % (w + 1))
    keys.append(':call State()<CR>')
    err, out = editor_run.run_editor(jub, tmp, ['keys ' + ''.join(keys)], ['-d'] + list(NAMES[:nbuf]))
    if err:
        return 'seed %d: %s' % (seed, err)
    states = [ast.literal_eval(l) for l in out]
    def text_of(st, f):
        lines = st[f][0]
        return [] if lines == [''] else lines
    expected = sum(2 if s[6] else 1 for s in steps) + 2
    if len(states) != expected:
        return 'seed %d: %d states, %d expected' % (seed, len(states), expected)
    now = [text_of(states[0], f) for f in range(nbuf)]
    if now != texts:
        return 'seed %d: the files read as %r, not %r' % (seed, now, texts)
    k = 1
    for i, (cur, frm, to, l1, l2, get, undo, cmd) in enumerate(steps):
        where = 'seed %d (%d files) step %d %s in %s' % (seed, nbuf, i + 1, cmd, NAMES[cur])
        after = [text_of(states[k], f) for f in range(nbuf)]
        k += 1
        if nbuf == 2:
            want = model_copy(now, gnu_blocks(now[0], now[1], tmp), cur, frm, to, l1, l2, get)
            if after != want:
                return '%s: texts %r, the model %r (before %r)' % (where, after, want, now)
        for f in range(nbuf):
            if f != to and after[f] != now[f]:
                return '%s: %s changed: %r (was %r)' % (where, NAMES[f], after[f], now[f])
        if undo:
            back = [text_of(states[k], f) for f in range(nbuf)]
            k += 1
            if back != now:
                return '%s: undo in %s gives %r, not %r' % (where, NAMES[to], back, now)
        else:
            now = after
    last = states[k]
    for f in range(nbuf):
        if text_of(last, f) != texts[f] or last[f][1]:
            return 'seed %d: after ":undo 0" %s is %r (modified %d), not %r' % (
                seed, NAMES[f], text_of(last, f), last[f][1], texts[f])
    return None


editor_run.run_seeds(SEEDS, RUNS, run_seed)
