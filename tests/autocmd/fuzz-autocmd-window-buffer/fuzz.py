"""Seeded random sessions with autocommands; see check."""
import os
import random
import subprocess
import sys

EVENTS = ['BufNew', 'BufAdd', 'BufEnter', 'BufLeave', 'WinEnter', 'WinLeave', 'TabEnter',
          'TabLeave', 'BufWinEnter', 'BufWinLeave', 'BufWipeout', 'BufUnload', 'BufDelete',
          'BufHidden']
ACTIONS = ['close', 'only', 'bwipe 2', 'bd 1', 'tabmove 0', 'diffthis', 'diffoff', 'split',
           'wincmd w', 'tabnext', 'nosuchcmd', 'normal! ma', 'silent jumps', 'diffupdate',
           'tabclose', 'hide', 'sbuffer 1']
COMMANDS = ['split b.txt', 'vsplit c.txt', 'diffsplit b.txt', 'diffthis', 'windo diffthis',
            'diffoff!', 'diffupdate', 'e a.txt', 'e! b.txt', 'bwipe', 'bwipe 2', 'bunload',
            'bdelete', 'tab split', 'tabclose', 'tabmove 0', 'only', 'close', 'hide', 'tabnext',
            'bufdo normal! Gox', 'windo normal! G', 'sbuffer 1', 'normal! ]c', 'normal! dd',
            'undo', 'au!']
SEEDS = [23, 37, 174, 226, 235, 492]


def session(seed):
    r = random.Random(seed)
    out = ["call writefile(['a', 'b', 'c'], 'a.txt')", "call writefile(['a', 'B', 'c'], 'b.txt')",
           "call writefile(['a', 'b', 'C'], 'c.txt')", 'set hidden', 'e a.txt']
    for _ in range(r.randint(20, 50)):
        if r.random() < 0.3:
            line = 'au %s * %s%s' % (r.choice(EVENTS), r.choice(['', 'silent! ']), r.choice(ACTIONS))
        else:
            line = r.choice(COMMANDS)
        out += ['try', '  ' + line, 'catch', 'endtry']
    out += ['au!', "call writefile(['done'], 'state')", 'qa!']
    return '\n'.join(out) + '\n'


def main():
    case_dir, jub = sys.argv[1], sys.argv[2]
    seeds = [int(os.environ['JUB_FUZZ_SEED'])] if os.environ.get('JUB_FUZZ_SEED') else SEEDS
    bad = 0
    for seed in seeds:
        d = os.path.join(os.getcwd(), 'fz%d' % seed)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, 't.jub'), 'w') as fp:
            fp.write(session(seed))
        p = subprocess.run(['timeout', '120', jub, '-N', '-u', 'NONE', '-i', 'NONE', '-e', '-s', '-S', 't.jub'],
                           cwd=d, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = p.stderr.decode('latin1')
        done = os.path.exists(os.path.join(d, 'state'))
        if p.returncode not in (0, 1) or err.strip() or not done:
            bad += 1
            print('seed %d: status %d, ran to the end: %s' % (seed, p.returncode, done))
            print('\n'.join(err.splitlines()[:12]))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
