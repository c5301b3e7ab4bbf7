"""Random steps in a diff window that folds by any method (see check).

Each line of the files has a text of its own, so that the dump's row at
the cursor tells which line is drawn there. After each step the current
window's cursor row in the dump must show the cursor line: its text, or
the row of a closed fold (the screen, not foldclosed(), tells whether the
cursor's fold is shown closed).
"""
import os
import random
import sys

case_dir, jub = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
SEEDS, RUNS = editor_run.seeds_and_runs('21 62', 1)
STEPS = 50

RC = r'''set nocp hidden shortmess+=sI laststatus=2 fdo=all
let g:out = []
function! Note()
  call add(g:out, string([getline('.'), foldclosed('.'), &fdc, winnr(), winwidth(1)]))
endfunction
'''

MOVES = ['j', 'k', '3j', '4k', 'gg', 'G', '<C-E>', '<C-Y>', '<C-F>', '<C-B>', '<C-D>', '<C-U>', 'zt', 'zz',
         'zb', ']c', '[c', 'H', 'L']
OTHERS = ['AX<Esc>', 'AY<Esc>:diffupdate<CR>', 'onew<Esc>', 'onew<Esc>:diffupdate<CR>', 'dd', 'dd:diffupdate<CR>',
          'u', ':diffupdate<CR>', ':setl fdm=manual<CR>', ':setl fdm=indent<CR>', ':setl fdm=marker<CR>',
          ':setl fdm=diff<CR>', 'zR', 'zM', 'zo', 'zc', 'zfj', '<C-L>', '<C-W>w<C-W>w',
          ':diffoff!<CR>:windo diffthis<CR>:1wincmd w<CR>', '<C-W>w:diffupdate<CR><C-W>w',
          '<C-W>wAZ<Esc><C-W>w', '<C-W>wdd<C-W>w:diffupdate<CR>', '<C-W>w', '<C-W>w',
          ']cAY<Esc>:diffupdate<CR>', '[cAY<Esc>:diffupdate<CR>', ']cAY<Esc>:diffupdate<CR>']


def make_files(rnd, tmp):
    a, b = [], []
    for i in range(rnd.randint(10, 40)):
        ind = ' ' * (2 * rnd.choice([0, 0, 1, 2]))
        t = '%sc%d' % (ind, i)
        if rnd.random() < 0.05:
            t += ' {{{'
        elif rnd.random() < 0.05:
            t += ' }}}'
        k = rnd.random()
        if k < 0.1:
            a.append(t)
        elif k < 0.2:
            b.append('%sq%d' % (ind, i))
        elif k < 0.3:
            a.append('%sp%d' % (ind, i))
            b.extend('%sq%d.%d' % (ind, i, j) for j in range(rnd.randint(1, 3)))
        else:
            a.append(t)
            b.append(t)
    for name, lines in (('a', a), ('b', b)):
        with open(os.path.join(tmp, name), 'w') as f:
            f.write(''.join(l + '\n' for l in lines))


def run_seed(seed, tmp):
    rnd = random.Random(seed)
    make_files(rnd, tmp)
    with open(os.path.join(tmp, 'rc'), 'w') as f:
        f.write(RC)
    height = rnd.randint(6, 20)
    lines = ['resize 80 %d' % (height + 3), 'keys <C-W>t']
    steps = []
    for i in range(STEPS):
        key = rnd.choice(MOVES) if rnd.random() < 0.55 else rnd.choice(OTHERS)
        steps.append(key)
        lines.append('keys %s:call Note()<CR>' % key)
        lines.append('dump a%d' % i)
        lines.append('keys <C-L>')
        lines.append('dump b%d' % i)
    err, out = editor_run.run_editor(jub, tmp, lines, ['-n', '-d', 'a', 'b'])
    if err:
        return err
    notes = [eval(l) for l in out]
    if len(notes) != len(steps):
        return '%d notes for %d steps' % (len(notes), len(steps))
    for i, (key, (text, closed, fdc, win, width)) in enumerate(zip(steps, notes)):
        where = 'seed %d step %d %s (%s)' % (seed, i + 1, key, ' ~ '.join(steps[max(0, i - 8):i]))
        dumps = []
        for d in ('a', 'b'):
            with open(os.path.join(tmp, '%s%d' % (d, i)), encoding='latin-1') as f:
                dumps.append(f.read().split('\n'))
        for d, dump in zip('ab', dumps):
            cur = [l for l in dump if l.startswith('cursor ')][0].split()
            row = int(cur[1])
            rows = dump[dump.index('text:') + 1:]
            shown = rows[row][(0 if win == 1 else width + 1) + fdc:]
            left = shown.split('|')[0].rstrip()
            # (a closed fold's row, or the line's text as far as it shows)
            ok = left.startswith('+-') or (left != '' and text.startswith(left)) or (text == '' and left == '')
            if not ok:
                return '%s: the cursor line %r is drawn on row %d%s:\n%s' % (
                    where, text, row, ' after CTRL-L' if d == 'b' else '', '\n'.join(rows[:height + 2]))
    return None


editor_run.run_seeds(SEEDS, RUNS, run_seed)
