"""Shared by the checks written in Python: the environment the editor runs
in, running it on the headless back end with a script of steps, and the
loop over the seeds of a random check.

A headless script's last step writes the list g:out, one item a line, to
the file "result" in the scratch directory, and leaves the editor.
"""
import os
import subprocess
import sys


def editor_env(home, tmp, **extra):
    """The environment of an editor run: only PATH, HOME and TMPDIR, the C
    locale, no terminal, and the sanitizers' options of the test run; EXTRA
    adds variables (the headless back end's)."""
    env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'HOME': home, 'TMPDIR': tmp,
           'LANG': 'C', 'LC_ALL': 'C', 'TZ': 'UTC', 'TERM': 'dumb',
           'ASAN_OPTIONS': os.environ.get('ASAN_OPTIONS', 'detect_leaks=1'),
           'UBSAN_OPTIONS': os.environ.get('UBSAN_OPTIONS', '')}
    env.update(extra)
    return env


def headless_env(home, tmp, script, dumps):
    """The environment of a run on the headless back end with SCRIPT, its
    dumps going to DUMPS."""
    return editor_env(home, tmp, JUB_BACKEND='headless', JUB_SCRIPT=script, JUB_DUMP_DIR=dumps)


def run_editor(jub, tmp, lines, args):
    """Runs JUB headless in TMP (its home and temporary directory too) on the
    script LINES (without the last step, which is added) with the arguments
    ARGS after the usual ones. Returns (error, result lines): the error is
    None when the editor ended well and wrote its result."""
    result = os.path.join(tmp, 'result')
    script = os.path.join(tmp, 'script')
    with open(script, 'w') as f:
        f.write('\n'.join(lines + ['keys :call writefile(g:out, "%s")<CR>:qa!<CR>' % result]) + '\n')
    env = headless_env(tmp, tmp, script, tmp)
    argv = [jub, '-u', os.path.join(tmp, 'rc'), '-i', 'NONE', '--cmd', 'set go+=M go-=r go-=L'] + args
    p = subprocess.run(argv, cwd=tmp, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=300)
    if p.returncode != 0 or not os.path.exists(result):
        return 'editor exit status %d\n%s' % (p.returncode, p.stdout.decode('latin-1')[-2000:]), None
    with open(result, encoding='latin-1') as f:
        return None, f.read().splitlines()


def run_ex_script(jub, name, lines):
    """Writes LINES to the Ex script NAME in the current directory, with a
    last step that writes the list g:r to "result" and leaves, and sources
    it in silent Ex mode. Returns (error, result lines): the error is None
    when the editor ended well (errors of the script's own are status 1)
    and wrote its result."""
    with open(name, 'w') as f:
        f.write('\n'.join(lines + ["call writefile(g:r, 'result')", 'qa!']) + '\n')
    if os.path.exists('result'):
        os.remove('result')
    env = editor_env(os.getcwd(), os.getcwd())
    proc = subprocess.run([jub, '-N', '-u', 'NONE', '-i', 'NONE', '-e', '-s', '-S', name], env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    text = proc.stdout.decode('latin-1')
    if 'Sanitizer' in text or 'runtime error' in text or proc.returncode > 1:
        return 'editor failed (status %d):\n%s' % (proc.returncode, text[:3000]), None
    if not os.path.exists('result'):
        return 'no result written; output:\n%s' % text[:3000], None
    with open('result', encoding='latin-1') as f:
        return None, f.read().splitlines()


def seeds_and_runs(seeds, runs):
    """The seeds of a random check (JUB_FUZZ_SEED, else the default SEEDS, a
    string of numbers) and the runs of each (JUB_FUZZ_ITERATIONS, else RUNS)."""
    return ([int(x) for x in os.environ.get('JUB_FUZZ_SEED', seeds).split()],
            int(os.environ.get('JUB_FUZZ_ITERATIONS', str(runs))))


def run_seeds(seeds, runs, run_seed):
    """Calls RUN_SEED(seed, tmp) RUNS times for each seed, each in a fresh
    scratch directory; exits 1 after the runs when any returned an error."""
    import tempfile
    failures = []
    for seed in seeds:
        for run in range(runs):
            with tempfile.TemporaryDirectory() as tmp:
                err = run_seed(seed * 1000 + run, tmp)
            if err:
                failures.append(err)
                print('FAIL', err)
    if failures:
        sys.exit(1)
    print('%d runs passed' % (len(seeds) * runs))
