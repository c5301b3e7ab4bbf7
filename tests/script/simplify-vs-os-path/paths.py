"""Random trees of directories and files, random relative names in them,
and what simplify() and resolve() make of them, checked with os.path:

- the result is the same name to os.path.normpath (a pair "x/.." is taken
  out only where x is a directory or is missing, and nothing else changes
  but "." components and doubled separators);
- it has no doubled separator and no "." component after the first;
- when the name exists, the result is os.path.normpath's, but for a
  leading "./" that is kept, and it names the same file;
- the tree has no links, so resolve() gives what simplify() gives.
"""
import os
import random
import sys

jub = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402

NAMES = 120


def make_tree(rnd, root):
    """Directories d0.. and files f0.. up to three levels deep; returns the
    names used (to draw components from)."""
    names = ['d0', 'd1', 'd2', 'f0', 'f1', 'nx']
    dirs = ['']
    for _ in range(rnd.randint(3, 8)):
        parent = rnd.choice(dirs)
        if parent.count('/') >= 3:
            continue
        d = os.path.join(parent, rnd.choice(['d0', 'd1', 'd2']))
        os.makedirs(os.path.join(root, d), exist_ok=True)
        if d not in dirs:
            dirs.append(d)
    for d in dirs:
        for f in ['f0', 'f1']:
            if rnd.random() < 0.6 and not os.path.isdir(os.path.join(root, d, f)):
                open(os.path.join(root, d, f), 'w').close()
    return names


def random_name(rnd, names):
    parts = [rnd.choice(names + ['.', '..', '..', '.']) for _ in range(rnd.randint(1, 6))]
    out = parts[0]
    for p in parts[1:]:
        out += rnd.choice(['/', '/', '//', '///']) + p
    return out


def run_seed(seed, tmp):
    rnd = random.Random(seed)
    root = os.path.join(tmp, 'tree')
    os.makedirs(root)
    names = make_tree(rnd, root)
    paths = [random_name(rnd, names) for _ in range(NAMES)]
    # the reported names
    paths += ['d0//../f0', 'd0//..', 'd0//.//../f0', 'f0//../f1', 'nx//../f0', './/d0', './/..//d0']
    os.makedirs(os.path.join(root, 'd0'), exist_ok=True)
    for f in ['f0', 'f1']:
        if not os.path.exists(os.path.join(root, f)):
            open(os.path.join(root, f), 'w').close()
    lines = ['let g:r = []']
    for p in paths:
        lines.append("call add(g:r, simplify('%s') . \"\\t\" . resolve('%s'))" % (p, p))
    # the editor runs in the tree (its script and result lie beside d0)
    here = os.getcwd()
    os.chdir(root)
    try:
        err, got = editor_run.run_ex_script(jub, 's.jub', lines)
    finally:
        os.chdir(here)
    if err:
        return 'seed %d: %s' % (seed, err)
    if len(got) != len(paths):
        return 'seed %d: %d results for %d names' % (seed, len(got), len(paths))
    bad = []
    for p, line in zip(paths, got):
        s, r = line.split('\t')
        why = None
        full = os.path.join(root, p)
        if os.path.normpath(s) != os.path.normpath(p):
            why = 'not the same name'
        elif '//' in s or '/./' in s or s.endswith('/.'):
            why = 'a doubled separator or "." left'
        elif os.path.exists(full):
            want = os.path.normpath(p)
            if s != want and s != './' + want:
                why = 'not %r' % want
            elif not os.path.samefile(full, os.path.join(root, s)):
                why = 'another file'
        if why is None and r != s:
            why = 'resolve() gave %r' % r
        if why:
            bad.append('  simplify(%r) = %r: %s' % (p, s, why))
    if bad:
        return 'seed %d:\n%s' % (seed, '\n'.join(bad[:20]))
    return None


seeds, runs = editor_run.seeds_and_runs('7 19', 3)
editor_run.run_seeds(seeds, runs, run_seed)
