"""C indenting of programs with odd quotes and brackets in comments."""
import os
import random
import subprocess
import sys
import tempfile

jub = os.path.abspath(sys.argv[1])
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402

ODD = '"\'(){}[]'


def junk(rng):
    """Comment text: letters, blanks, quotes and brackets, no "*/"."""
    s = ''.join(rng.choice('ab / ' + ODD + ODD) for _ in range(rng.randint(1, 6)))
    return s.replace('*', '').rstrip('/')


def literal(rng):
    """A string or character literal holding brackets or quotes."""
    k = rng.randint(0, 3)
    if k == 0:
        return '"%s"' % ''.join(rng.choice('ab({[)}]\'') for _ in range(rng.randint(0, 4)))
    if k == 1:
        return '"\\""'
    return "'%s'" % rng.choice(['{', '}', '(', ')', '"', '\\\'', '['])


def comment(rng):
    k = rng.randint(0, 3)
    if k == 0:
        return ''
    if k == 1:
        return ' // ' + junk(rng)
    return ' /* ' + junk(rng) + ' */'


def statement(rng):
    """One line of a simple statement, with literals and comments."""
    k = rng.randint(0, 4)
    if k == 0:
        s = 'a;'
    elif k == 1:
        s = 'f(%s);' % literal(rng)
    elif k == 2:
        s = 'x = %s;' % literal(rng)
    elif k == 3:
        s = 'f(0);%s g(%s);' % (' /* ' + junk(rng) + ' */', literal(rng))
    else:
        s = 'x = %s /* %s */;' % (literal(rng), junk(rng))
    return s + comment(rng)


def block(rng, level, depth, out):
    """Appends (expected level or None, text) lines of a block's body."""
    for _ in range(rng.randint(1, 4)):
        r = rng.random()
        if r < 0.25 and depth < 3:
            out.append((level, rng.choice(['if (x) {', 'while (y) {', 'for (;;) {']) + comment(rng)))
            block(rng, level + 1, depth + 1, out)
            out.append((level, '}' + comment(rng)))
        elif r < 0.35:
            # a comment on lines of its own: its inner lines are the
            # comment's business, the code after it is checked
            out.append((level, '/* ' + junk(rng)))
            for _ in range(rng.randint(0, 2)):
                out.append((None, '* ' + junk(rng)))
            # code after the comment's end on its last line
            out.append((None, rng.choice(['*/', junk(rng) + ' */ ' + statement(rng)])))
        else:
            out.append((level, statement(rng)))


def program(rng):
    out = []
    for n in range(rng.randint(1, 2)):
        out.append((0, 'int f%d(void)' % n))
        out.append((0, '{'))
        block(rng, 1, 0, out)
        out.append((0, '}'))
    return out


def run_seed(seed, tmp):
    rng = random.Random(seed)
    programs = [program(rng) for _ in range(25)]
    names = []
    for i, prog in enumerate(programs):
        names.append('p%d.c' % i)
        with open(os.path.join(tmp, names[-1]), 'w') as f:
            f.write(''.join(text + '\n' for _, text in prog))
    env = editor_run.editor_env(tmp, tmp)
    p = subprocess.run(['timeout', '120', jub, '-u', 'NONE', '-i', 'NONE', '-N', '-n', '-es',
                        '-c', 'set cin hidden', '-c', 'argdo normal gg=G', '-c', 'wall', '-c', 'qa!'] + names,
                       cwd=tmp, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    if p.returncode != 0:
        return 'seed %d: exit status %d\n%s' % (seed, p.returncode, p.stdout.decode('latin-1')[-2000:])
    for name, prog in zip(names, programs):
        with open(os.path.join(tmp, name), encoding='latin-1') as f:
            got = f.read().split('\n')[:-1]
        for k, ((level, text), line) in enumerate(zip(prog, got)):
            if level is not None and line != '\t' * level + text:
                return 'seed %d %s line %d: want %r, got %r\n%s' % (
                    seed, name, k + 1, '\t' * level + text, line,
                    '\n'.join('%s%s' % ('' if lv is None else '\t' * lv, t) for lv, t in prog))
        if len(got) != len(prog):
            return 'seed %d %s: %d lines, %d written' % (seed, name, len(got), len(prog))
    return None


seeds, runs = editor_run.seeds_and_runs('31 32', 2)
editor_run.run_seeds(seeds, runs, run_seed)
