"""Replace and Virtual Replace: enough Backspaces give back the line."""
import os
import random
import sys

jub = os.path.abspath(sys.argv[1])
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402

TOKENS = ['x', 'y', ' ', '<Tab>', '<Tab>', '<Tab>', '<C-V><Tab>', '<BS>', '<BS>', '<C-W>', '<C-U>']


def run_seed(seed, tmp):
    rng = random.Random(seed)
    ts = rng.choice([8, 8, 4])
    opts = 'ts=%d sts=%d sw=%d %ssta %set bs=eol' % (
        ts, rng.choice([0, 2, 3, 4, 4]), rng.choice([2, 4, 8]),
        rng.choice(['', 'no']), rng.choice(['no', 'no', 'no', '']))
    with open(os.path.join(tmp, 'rc'), 'w') as f:
        f.write('set nocp\nset ' + opts + '\n')
    lines, sessions = [], []
    for k in range(1, 41):
        indent = ''.join(rng.choice([' ', '\t']) for _ in range(rng.choice([0, 0, 1, 2, 4, 5])))
        body = ''.join(rng.choice('abcdefgh  \t') for _ in range(rng.randint(1, 14)))
        line = indent + body
        lines.append(line)
        typed = [rng.choice(TOKENS) for _ in range(rng.randint(1, 7))]
        # every typed key may have put in up to a tab's width of cells
        backs = sum(max(ts, 8) for t in typed if not t.startswith('<BS') and not t.startswith('<C-W')
                    and not t.startswith('<C-U')) + 2
        sessions.append('%dG%d|%s%s%s<Esc>' % (k, rng.randint(1, len(line) + 2), rng.choice(['R', 'gR']),
                                               ''.join(typed), '<BS>' * backs))
    with open(os.path.join(tmp, 'in'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    steps = ['keys ' + s for s in sessions]
    steps.append('keys :let g:out = getline(1, "$")<CR>')
    err, got = editor_run.run_editor(jub, tmp, steps, ['in'])
    if err:
        return 'seed %d (%s): %s' % (seed, opts, err)
    for k, (want, have) in enumerate(zip(lines, got)):
        if want != have:
            return 'seed %d (%s) line %d: keys %s\n  before %r\n  after  %r' % (
                seed, opts, k + 1, sessions[k], want, have)
    if len(got) != len(lines):
        return 'seed %d (%s): %d lines, %d before' % (seed, opts, len(got), len(lines))
    return None


seeds, runs = editor_run.seeds_and_runs('11 12 13 14', 2)
editor_run.run_seeds(seeds, runs, run_seed)
