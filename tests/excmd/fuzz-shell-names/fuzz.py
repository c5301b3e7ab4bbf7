"""Random file names through the special words of a shell command.

Each run makes two files DIR1/NAME1 and DIR2/NAME2 with random bytes,
starts the editor in batch mode on both (the second is current, the first
the alternate file) and sources a script of random shell commands, each
with random special words in random places: bare, in double quotes, in
single quotes and inside a longer word. The probe appends to a result file
the count and the arguments it got; the model says what they must be.
"""
import os
import random
import subprocess
import sys
import tempfile

jub = sys.argv[1]
seed = int(os.environ.get('JUB_FUZZ_SEED', '20261215'))
runs = int(os.environ.get('JUB_FUZZ_ITERATIONS', '16'))
rng = random.Random(seed)

# the byte classes of a name ("/" and NUL can not be in one; the names
# are given as arguments of the program, which expands "~", environment
# variables and wildcards ("`" among them) in them: those come through the
# words under the cursor below)
CLASSES = [
    b'abcxyz', b'ABC019', b' ', b'\t', b'!', b'!!', b'\\!', b'\\', b'\\\\', b"'", b'"',
    b'$', b'$(x)', b'&', b';', b'(', b')', b'<', b'>', b'|', b'#', b'%', b'<cword>', b'=', b'\n',
    b'\r', b'\x01', b'\x1b', b'\x7f', b'\x80', b'\xe9', b'\xff', b'-', b'.', b',', b':', b'@', b'^',
]
# a word that 'iskeyword' below takes whole (no blank, no control byte)
WORD_CLASSES = [b'abc', b'Q9', b'!', b'\\', b"'", b'"', b'`', b'$', b'$HOME', b'${HOME}', b'~', b'&',
                b';', b'(', b')', b'<', b'>', b'|', b'*', b'?', b'[a]', b'%', b'#', b'\xe9', b'-', b'.']
# a name the file-name lookup under the cursor takes whole ('isfname')
CFILE_CLASSES = [b'abc', b'D7', b'_', b'+', b'-', b'.', b'=', b'#', b'%', b',', b'$HOME', b'~']


def random_text(classes, lo, hi):
    return b''.join(rng.choice(classes) for _ in range(rng.randint(lo, hi)))


def random_dir():
    while True:
        d = random_text(CLASSES, 1, 3)
        if d not in (b'.', b'..') and not d[:1].isspace():
            return d


def random_base():
    while True:
        base = random_text(CLASSES, 1, 4)
        if not base.startswith(b'.') and not base.endswith(b'.') and not base[:1].isspace():
            return base


def random_name():
    """A tail with one extension: its ":r" is the base. (A name given to
    the program loses the blanks it starts with.)"""
    return random_base() + b'.' + rng.choice([b'txt', b'c', b'e!', b'x y'])


def run(root, n):
    d1, d2 = random_dir(), random_dir()
    while d2 == d1:
        d2 = random_dir()
    t1, t2 = random_name(), random_name()
    f1, f2 = d1 + b'/' + t1, d2 + b'/' + t2
    cword = random_text(WORD_CLASSES, 1, 5)
    # (the lookup leaves out a "." or "," at the end)
    cfile = random_text(CFILE_CLASSES, 1, 4) + b'z'

    work = os.path.join(root, 'w%d' % n).encode()
    os.makedirs(os.path.join(work, d1))
    os.makedirs(os.path.join(work, d2))
    with open(os.path.join(work, f1), 'wb') as f:
        f.write(b'one\n')
    with open(os.path.join(work, f2), 'wb') as f:
        f.write(cword + b'\n' + cfile + b'\nline3\nline4\n')
    res = os.path.join(work, b'res')
    probe = os.path.join(work, b'probe')
    with open(probe, 'wb') as f:
        # (its output is its input: a filter leaves the lines as they are)
        f.write(b'#!/bin/sh\nprintf \'%s\\0\' "$#" "$@" >> ' + res + b'\ncat\n')
    os.chmod(probe, 0o755)

    # the special words, each with what it stands for (a list of arguments)
    words = [
        (b'%', [f2]), (b'%:t', [t2]), (b'%:h', [d2]), (b'%:r', [f2[:f2.rindex(b'.')]]),
        (b'%:t:r', [t2[:t2.rindex(b'.')]]), (b'%<', [f2[:f2.rindex(b'.')]]),
        (b'#', [f1]), (b'#1', [f1]), (b'#:t', [t1]), (b'#:h', [d1]), (b'##', [f1, f2]),
        (b'<cword>', [cword]), (b'<cfile>', [cfile]), (b'%:s/x/!/', None),
    ]
    kinds = [b'silent !{}', b'silent 2!{}', b'silent r !{}', b'silent w !{}', b'silent 1,3!{}',
             b'exe "normal {L}G!!{}\\r"']

    lines = [b'set hidden isk=@,48-57,33-47,58-64,91-96,123-126,128-255', b'next',
             b'silent !true \'x;touch PWNED;\' "y;touch PWNED2;"']
    expect = []
    for _ in range(rng.randint(3, 7)):
        args = []
        parts = []
        line = rng.randint(3, 4)   # where the cursor is: <cword> on 1, <cfile> on 2
        for _ in range(rng.randint(1, 3)):
            word, value = rng.choice(words)
            if word in (b'<cword>', b'<cfile>'):
                if line < 3:
                    continue
                line = 1 if word == b'<cword>' else 2
            if value is None:   # ":s" of the modifiers: a "!" put in by a substitution
                tail = f2.replace(b'x', b'!', 1)
                value = [tail]
            form = rng.randrange(4)
            if form == 0 or word == b'##':
                parts.append(word)
                args.extend(value)
            elif form == 1:
                parts.append(b'"' + word + b'"')
                args.append(b' '.join(value))
            elif form == 2:
                parts.append(b"'" + word + b"'")
                args.append(b' '.join(value))
            else:
                parts.append(b'a' + word + b'b')
                args.append(b'a' + b' '.join(value) + b'b')
        if not parts:
            continue
        if rng.randrange(4) == 0:   # a typed "\!" is a plain "!"
            parts.append(b'\\!')
            args.append(b'!')
        kind = rng.choice(kinds)
        typed = b'./probe ' + b' '.join(parts)
        if b'normal' in kind:
            typed = typed.replace(b'\\', b'\\\\').replace(b'"', b'\\"')
        lines.append(b'call cursor(%d, 1)' % line)
        lines.append(kind.replace(b'{L}', b'%d' % line).replace(b'{}', typed))
        expect.append(args)
        if rng.randrange(3) == 0:
            lines.append(b'silent !!')   # the same command again
            expect.append(args)
    lines.append(b'qa!')
    script = os.path.join(work, b'script.jub')
    with open(script, 'wb') as f:
        f.write(b'\n'.join(lines) + b'\n')
    env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'HOME': os.path.join(root, 'home'),
           'TMPDIR': os.path.join(root, 'tmp'), 'LANG': 'C', 'LC_ALL': 'C', 'SHELL': '/bin/sh',
           'TERM': 'dumb', 'ASAN_OPTIONS': os.environ.get('ASAN_OPTIONS', 'detect_leaks=1'),
           'UBSAN_OPTIONS': os.environ.get('UBSAN_OPTIONS', '')}
    p = subprocess.run([jub, '-N', '-n', '-u', 'NONE', '-i', 'NONE', '-e', '-s', '-S', script, '--', f1, f2],
                       cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=120)
    got = []
    if os.path.exists(res):
        fields = open(res, 'rb').read().split(b'\0')[:-1]
        while fields:
            count = int(fields[0])
            got.append(fields[1:1 + count])
            fields = fields[1 + count:]
    bad = []
    if p.returncode != 0:
        bad.append('exit status %d: %r' % (p.returncode, p.stdout[-800:]))
    for pw in (b'PWNED', b'PWNED2'):
        if os.path.exists(os.path.join(work, pw)):
            bad.append('a command in a name ran')
    if got != expect:
        bad.append('the probe got\n  %r\nexpected\n  %r' % (got, expect))
    if bad:
        print('run %d (seed %d): names %r and %r' % (n, seed, f1, f2))
        print(open(script, 'rb').read().decode('latin-1'))
        for b in bad:
            print(b)
        return False
    return True


root = tempfile.mkdtemp(prefix='jubshell.')
os.makedirs(os.path.join(root, 'home'))
os.makedirs(os.path.join(root, 'tmp'))
ok = all([run(root, n) for n in range(runs)])
subprocess.run(['rm', '-rf', root])
sys.exit(0 if ok else 1)
