#!/usr/bin/env python3
"""Random session round trips through directories.

    gen.py make SEED ROOT     writes ROOT/cmds1, the Ex commands of the
                              first editor (run in ROOT/d), and ROOT/meta
    gen.py expect ROOT        writes ROOT/expected from what the first
                              editor saw (ROOT/info1), for the second
                              editor started in ROOT/x with the session
    gen.py compare ROOT       compares ROOT/info2 with ROOT/expected

The first editor opens one to three tab pages of one to three windows,
each on one of three files in three directories at a line of its own or
on an empty buffer, gives some windows a directory of their own (":lcd";
the current directory may change first with ":cd"), picks a tab page and
a window, sets 'sessionoptions' to a random choice of "sesdir" or
"curdir", "blank", "tabpages" and "buffers", and writes the session under a name
that is absolute or relative to the current window's directory.

The second editor, started elsewhere, sources it. Each tab page the
session keeps ("tabpages": all of them, else the current one) must come
back with the windows it keeps ("blank": also those on empty buffers), in
their order, each on the same file at the same line, with the same
directory: its own where it had one, else the session's ("sesdir"), the
global one ("curdir") or the second editor's.
"""
import os
import random
import sys

FILES = ['a.txt', 'sub/b.txt', 'other/c.txt']
DIRS = ['sub', 'other', 'ses']
FLAGS = ['sesdir', 'curdir', 'blank', 'tabpages', 'buffers']


def make(seed, root):
    rng = random.Random(seed)
    d = os.path.join(root, 'd')
    cmds = ['source %s/collect.jub' % root]
    global_dir = d
    if rng.random() < 0.2:
        cmds.append('cd other')
        global_dir = os.path.join(d, 'other')
    # some runs give a directory of its own only to windows on empty
    # buffers, which a session without "blank" leaves out
    lcd_files = rng.random() < 0.3
    tabs = rng.choice([1, 2, 2, 3, 3])
    blanks = []
    for t in range(tabs):
        wins = rng.choice([1, 1, 2, 3])
        blanks.append([])
        for w in range(wins):
            # the first tab page starts on a file; a later one may be
            # empty, which a session without "blank" keeps as an empty
            # tab page
            blank = rng.random() < (0.4 if w > 0 else 0.3 if t > 0 else 0)
            blanks[t].append(blank)
            f = os.path.join(d, rng.choice(FILES))
            if w == 0:
                cmds.append(('tabnew' if blank else 'tabnew ' + f) if t > 0 else 'edit ' + f)
            elif blank:
                cmds.append(rng.choice(['new', 'vnew']))
            else:
                cmds.append('%s %s' % (rng.choice(['split', 'vsplit']), f))
            if not blank:
                cmds.append(str(rng.randint(1, 30)))
    # the directories of their own come when all windows are there (a new
    # window would take over the one of the window it came from); a window
    # on an empty buffer, which a session without "blank" leaves out, more
    # often has one
    lcds = []
    current = []
    for t in range(tabs):
        cmds.append('tabnext %d' % (t + 1))
        lcds.append([])
        for w in range(1, len(blanks[t]) + 1):
            if rng.random() < (0.8 if blanks[t][w - 1] else 0.3 if lcd_files else 0):
                lcds[t].append(w)
                # never the global directory: a window's own is told by
                # its differing from that
                lcd = rng.choice([x for x in DIRS if os.path.join(d, x) != global_dir])
                cmds.append('%dwincmd w' % w)
                cmds.append('lcd %s' % os.path.join(d, lcd))
        # the tab page's current window, more often one on an empty buffer
        empty = [w + 1 for w, b in enumerate(blanks[t]) if b]
        if empty and rng.random() < 0.6:
            current.append(rng.choice(empty))
        else:
            current.append(rng.randint(1, len(blanks[t])))
        cmds.append('%dwincmd w' % current[t])
    # "sesdir" and "curdir" exclude each other
    flags = [f for f in FLAGS[2:] if rng.random() < 0.5]
    where = rng.choice(['sesdir', 'sesdir', 'sesdir', 'curdir', 'curdir', None])
    if where is not None:
        flags.insert(0, where)
    # A session that starts with a window on an empty buffer edits a new
    # one in the window of the empty buffer it is sourced in, which it then
    # wipes out as the buffer it found there: a session of the current tab
    # page alone starts on a file.
    # The session is written more often from a window with a directory of
    # its own: the names must then be taken from the session's directory,
    # not from the one the writing went through last.
    cur = [t + 1 for t in range(tabs) if 'tabpages' in flags or not all(blanks[t])]
    own = [t for t in cur if current[t - 1] in lcds[t - 1]]
    cmds.append('tabnext %d' % rng.choice(own if own and rng.random() < 0.7 else cur))
    cmds.append('set ssop=%s' % ','.join(flags + ['winsize']))
    if rng.random() < 0.5:
        name = os.path.join(d, rng.choice(['ses/S.jub', 'ses/S.jub', 'other/ses/S.jub', 'S.jub']))
    else:
        name = rng.choice(['ses/S.jub', 'ses/S.jub', 'S.jub', 'ses/../T.jub'])
    cmds.append('mksession! ' + name)
    cmds.append("call Collect('%s/info1')" % root)
    cmds.append("call writefile([v:this_session], '%s/sesname')" % root)
    cmds.append('qa!')
    with open(os.path.join(root, 'cmds1'), 'w') as f:
        f.write('\n'.join(cmds) + '\n')
    with open(os.path.join(root, 'meta'), 'w') as f:
        f.write('%s\n%s\n' % (','.join(flags), global_dir))


def read_info(path):
    # "tab window name line cwd", and "*" for the current window
    rows = []
    for line in open(path).read().splitlines():
        parts = line.split(' ')
        rows.append({'tab': int(parts[0]), 'win': int(parts[1]), 'name': parts[2],
                     'line': int(parts[3]), 'cwd': parts[4], 'current': len(parts) > 5})
    return rows


def expect(root):
    flags, global_dir = open(os.path.join(root, 'meta')).read().splitlines()[:2]
    flags = flags.split(',') if flags else []
    info = read_info(os.path.join(root, 'info1'))
    session = open(os.path.join(root, 'sesname')).read().strip()
    cur_tab = [r['tab'] for r in info if r['current']][0]
    if 'sesdir' in flags:
        where = os.path.dirname(session)
    elif 'curdir' in flags:
        where = global_dir
    else:
        where = os.path.join(root, 'x')
    out = []
    n = 0
    for t in sorted(set(r['tab'] for r in info)):
        if 'tabpages' not in flags and t != cur_tab:
            continue
        n += 1
        w = 0
        rows = [r for r in info if r['tab'] == t]
        if 'blank' not in flags and all(r['name'] == '(blank)' for r in rows):
            # an empty tab page, in whatever directory
            out.append('%d 1 (blank) 1 ?' % n)
            continue
        for r in rows:
            if r['name'] == '(blank)' and 'blank' not in flags:
                continue
            w += 1
            line = 1 if r['name'] == '(blank)' else r['line']
            local = os.path.realpath(r['cwd']) != os.path.realpath(global_dir)
            cwd = r['cwd'] if local else where
            out.append('%d %d %s %d %s' % (n, w, r['name'], line, os.path.realpath(cwd)))
    with open(os.path.join(root, 'expected'), 'w') as f:
        f.write('\n'.join(out) + '\n')


def compare(root):
    exp = open(os.path.join(root, 'expected')).read().splitlines()
    got = [' '.join(l.split(' ')[:5]) for l in open(os.path.join(root, 'info2')).read().splitlines()]
    got = [g if i >= len(exp) or not exp[i].endswith(' ?') else g.rsplit(' ', 1)[0] + ' ?'
           for i, g in enumerate(got)]
    if exp != got:
        print('expected (tab window file line directory):')
        print('\n'.join('  ' + l for l in exp))
        print('after sourcing the session:')
        print('\n'.join('  ' + l for l in got))
        return 1
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == 'expect':
        expect(sys.argv[2])
    else:
        sys.exit(compare(sys.argv[2]))
