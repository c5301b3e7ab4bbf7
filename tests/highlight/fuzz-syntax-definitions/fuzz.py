"""Random syntax definitions and edits: the screen after each edit against
the screen drawn from a fresh parse (see check)."""
import os
import random
import subprocess
import sys

jub = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
SEEDS, RUNS = editor_run.seeds_and_runs('9 25 1 2 3 4 391 7009', 2)
STEPS = 30
GROUPS = ['G%d' % i for i in range(1, 7)]
PATTERNS = ['a', 'xa', '(', ']', 'a(', 'a(', ']', 'b\\+', 'x.', 'q', '[(\\]]', 'ab*', '$', '^x']
WORDS = ['xa', 'xa', 'ab', 'b', 'q', 'xq']
COLOURS = ['#ff0000', '#00a000', '#0000ff', '#a000a0', '#00a0a0', '#a0a000']
TEXT = ['xa', '(', ']', ' ', 'a', 'q', 'b', 'x', '[']


def group_list(rng, all_too=True):
    picks = rng.sample(GROUPS + (['ALL', 'TOP'] if all_too else []), rng.randint(1, 2))
    # ALL or TOP stands first and alone of its kind (else E408)
    special = [p for p in picks if p in ('ALL', 'TOP')][:1]
    return ','.join(special + [p for p in picks if p not in ('ALL', 'TOP')])


def options(rng, region):
    opts = []
    for name, p in (('contained', 0.2), ('transparent', 0.1), ('skipwhite', 0.2), ('skipnl', 0.15),
                    ('keepend', 0.2 if region else 0), ('extend', 0.2), ('oneline', 0.15 if region else 0)):
        if rng.random() < p:
            opts.append(name)
    if rng.random() < 0.35:
        opts.append('contains=' + group_list(rng))
    if rng.random() < 0.5:
        opts.append('containedin=' + group_list(rng, False))
    if rng.random() < 0.25:
        opts.append('nextgroup=' + group_list(rng, False))
    return ' '.join(opts)


def definitions(rng):
    lines = ['syntax clear', 'syntax sync fromstart']
    # (an item that starts inside a word of a keyword and goes on below
    # the line is where saved states went wrong)
    if rng.random() < 0.6:
        lines.append('syntax keyword %s xa' % rng.choice(GROUPS))
        lines.append('syntax region %s start=/%s/ end=/%s/ containedin=%s'
                     % (rng.choice(GROUPS), rng.choice(['a', 'a(']), rng.choice([']', '(', 'q']), rng.choice(GROUPS)))
    for _ in range(rng.randint(2, 6)):
        g = rng.choice(GROUPS)
        kind = rng.random()
        if kind < 0.3:
            o = options(rng, False).replace('contains=', 'containedin=', 0)
            o = ' '.join(w for w in o.split() if not w.startswith(('contains=', 'keepend', 'extend')))
            lines.append('syntax keyword %s %s %s' % (g, rng.choice(WORDS), o))
        elif kind < 0.6:
            lines.append('syntax match %s /%s/ %s' % (g, rng.choice(PATTERNS), options(rng, False)))
        else:
            lines.append('syntax region %s start=/%s/ end=/%s/ %s'
                         % (g, rng.choice(PATTERNS), rng.choice(PATTERNS), options(rng, True)))
    for g, c in zip(GROUPS, COLOURS):
        lines.append('highlight %s guifg=%s' % (g, c))
    return lines


def random_text(rng, n):
    return ''.join(rng.choice(TEXT) for _ in range(n))


def edit(rng, nlines):
    line = rng.randint(1, nlines)
    k = rng.random()
    t = random_text(rng, rng.randint(1, 4)).replace('<', '')
    if k < 0.25:
        return '%dGA%s<Esc>' % (line, t)
    if k < 0.4:
        return '%dGI%s<Esc>' % (line, t)
    if k < 0.55:
        return '%dGo%s<Esc>' % (line, t)
    if k < 0.65:
        return '%dGx' % line
    if k < 0.72:
        return '%dGJ' % line
    if k < 0.8:
        return '%dGdd' % line
    if k < 0.9:
        return 'u'
    return '%dG0%dlr%s' % (line, rng.randint(0, 5), rng.choice('xab()[] q'))


def attributes(path):
    """The text rows of a dump and the attribute number of each of their
    cells (not the colours of blank cells), the command line left out (it
    shows the command that parsed afresh)."""
    with open(path, encoding='latin-1') as f:
        dump = f.read().split('\ntitle ')[0]
    head, _, attrs = dump.partition('\nattributes:\n')
    text = head.split('text:\n', 1)[1].split('\n')[:-1]
    last = len(text) - 1
    cells = {}
    for a in attrs.split('\n'):
        w = a.split()
        if len(w) < 3 or int(w[0]) >= last:
            continue
        lo, hi = (int(x) for x in w[1].split('-'))
        n = next((x[1:] for x in w[3:] if x[:1] == 'a' and x[1:].isdigit()), '0')
        cells.setdefault(int(w[0]), []).extend([n] * (hi - lo + 1))
    return text[:last], cells


def run_seed(seed, tmp):
    rng = random.Random(seed)
    defs = definitions(rng)
    with open(os.path.join(tmp, 'defs.jub'), 'w') as f:
        f.write('\n'.join(defs) + '\n')
    with open(os.path.join(tmp, 'rc'), 'w') as f:
        f.write('set nocompatible shortmess+=sI\nsyntax on\nsource defs.jub\n')
    nlines = rng.randint(3, 10)
    with open(os.path.join(tmp, 'in'), 'w') as f:
        f.write('\n'.join(random_text(rng, rng.randint(0, 12)) for _ in range(nlines)) + '\n')
    steps = ['resize %d %d' % (rng.randint(20, 50), 16), 'keys :redraw!<CR>']
    keys = []
    for s in range(STEPS):
        k = edit(rng, nlines)
        keys.append(k)
        steps += ['keys %s' % k, 'dump s%d' % s,
                  'keys :source defs.jub<CR>:redraw!<CR>', 'dump f%d' % s]
        nlines += 1 if 'o' in k.split('G')[-1][:1] else 0
    steps.append('keys :qa!<CR>')
    script = os.path.join(tmp, 'script')
    with open(script, 'w') as f:
        f.write('\n'.join(steps) + '\n')
    p = subprocess.run([jub, '-u', 'rc', '-N', '-i', 'NONE', '--cmd', 'set go+=M go-=r go-=L', 'in'],
                       cwd=tmp, env=editor_run.headless_env(tmp, tmp, script, tmp),
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if p.returncode != 0:
        return 'seed %d: exit status %d\n%s' % (seed, p.returncode, p.stdout.decode('latin-1')[-2000:])
    for s in range(STEPS):
        a, b = (os.path.join(tmp, '%s%d' % (c, s)) for c in 'sf')
        if not os.path.exists(a) or not os.path.exists(b):
            return 'seed %d: step %d: no dump' % (seed, s)
        if attributes(a) != attributes(b):
            return ('seed %d: step %d: the screen differs from a fresh parse\ndefinitions:\n  %s\nkeys: %s'
                    % (seed, s, '\n  '.join(defs), ' ~ '.join(keys[:s + 1])))
    return None


editor_run.run_seeds(SEEDS, RUNS, run_seed)
