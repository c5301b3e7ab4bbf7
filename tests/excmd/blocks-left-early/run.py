"""Runs the rows of rows.py in one editor on the headless back end, each
typed on its own command line, and compares what each did with the file
"expected" (a line per row).

    run.py JUB CASE_DIR WORK_DIR [--write FILE]

The editor is interrupted (SIGINT) each time a row leaves "ready" behind.
With --write the results are written to FILE instead of compared.
"""
import os, shutil, signal, subprocess, sys, time

jub, case_dir, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
write = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[4] == '--write' else None
sys.dont_write_bytecode = True
sys.path.insert(0, case_dir)
import rows

os.makedirs(work, exist_ok=True)
os.chdir(work)
for d in ('rows', 'res', 'home', 'tmp'):
    shutil.rmtree(d, ignore_errors=True)
os.makedirs('res')
os.makedirs('home')
os.makedirs('tmp')
names = rows.write_rows('.')
shutil.copy(os.path.join(case_dir, 'lib.jub'), 'lib.jub')
for f in ('in', 'in2'):
    with open(f, 'w') as fd:
        fd.write('text of %s\n' % f)
env = dict(PATH=os.environ['PATH'], HOME=os.path.abspath('home'), TMPDIR=os.path.abspath('tmp'), LANG='C',
           LC_ALL='C', TERM='dumb', SHELL='/bin/sh')
for k in ('ASAN_OPTIONS', 'UBSAN_OPTIONS'):
    if k in os.environ:
        env[k] = os.environ[k]
env.update(JUB_BACKEND='headless', JUB_SCRIPT=os.path.abspath('steps'), JUB_DUMP_DIR=os.path.abspath('tmp'))
with open('stdout', 'w') as out:
    proc = subprocess.Popen([jub, '-u', 'NONE', '-N', '-i', 'NONE', '-n', '--cmd', 'set go+=M', 'in', 'in2'],
                            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=env)
    deadline = time.monotonic() + 900
    while proc.poll() is None:
        if os.path.exists('ready'):
            os.remove('ready')
            proc.send_signal(signal.SIGINT)
        if time.monotonic() > deadline:
            proc.kill()
            proc.wait()
            print('the editor did not end')
            break
        time.sleep(0.002)

got = []
for n, name in enumerate(names):
    try:
        with open('res/%d' % n) as f:
            got.append(f.read().rstrip('\n'))
    except OSError:
        got.append('%s: no result' % name)
if write:
    with open(write, 'w') as f:
        f.write('\n'.join(got) + '\n')
    sys.exit(0)
with open(os.path.join(case_dir, 'expected')) as f:
    want = f.read().splitlines()
bad = [(w, g) for w, g in zip(want, got) if w != g]
if len(want) != len(got):
    print('%d rows expected, %d run' % (len(want), len(got)))
for w, g in bad[:40]:
    print('expected %s\n     got %s' % (w, g))
if bad:
    print('%d of %d rows differ' % (len(bad), len(got)))
with open('stdout') as f:
    sanitizer = [l for l in f if 'Sanitizer' in l or 'runtime error' in l]
if sanitizer:
    print(''.join(sanitizer[:20]))
sys.exit(1 if bad or len(want) != len(got) or sanitizer else 0)
