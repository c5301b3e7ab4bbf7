"""The model of the argument list and the jump list of one window, checked
against the editor step by step (see check).

The model keeps, with files known by their full paths: the buffers in the
order they were made (every one stays loaded: 'hidden' is on), the line
the cursor had when each buffer was left, the current file and line, the
argument list and position, the global and the window's local directory,
and the jump list with its index. The rules:
- a line jump (NG) puts the cursor in the jump list first;
- ":e", ":b N", ":bnext", ":bprevious", ":bfirst", ":blast" and CTRL-^
  (to the file left last) put the cursor in the jump list, then go to the
  file at its remembered line;
- editing an argument (":next", ":previous", ":first", ":last",
  ":argument N", ":args NAMES", ":argedit") puts the cursor in the jump
  list, goes to the entry's file at its remembered line and puts the new
  place in the jump list too; an index outside the list changes nothing;
- CTRL-O and CTRL-I: duplicates (same file and line) are dropped, keeping
  the newest; at the end of the list the cursor is appended first; the
  entry reached gives file and line;
- names are taken relative to the window's directory, "~" and "$HOME"
  expanded; an entry keeps its file whatever the directory is later;
- whether the window shows its current argument is found again whenever
  the window gets another buffer, its list changes or it takes another
  list (":arglocal", ":argglobal"); the file message says it.
"""
import os
import random
import sys
import tempfile

case_dir, jub = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(case_dir))
import arglist_driver as drv

JUMPS_MAX = 100
STATE = ("join([expand('%:p'), line('.'), argidx(), string(map(argv(), 'fnamemodify(v:val, \":p\")')),"
         " getcwd(), FileMsg()], ' # ')")


class Model:
    def __init__(self, root, files):
        self.root = root
        self.lines = files            # full path -> line count
        first = ['f1.txt', 'f2.txt', 'f3.txt']
        self.gcwd = root + '/rs'
        self.lcwd = None
        self.buffers = [self.gcwd + '/' + f for f in first]
        self.left_at = {}
        self.glist = list(self.buffers)
        self.local = None             # the window's local list, if any
        self.argidx = 0
        self.invalid = False
        self.cur = self.buffers[0]
        self.line = 1
        # (start-up puts the first place in the jump list)
        self.jumps = [(self.cur, 1)]
        self.jidx = 1
        self.alt = None

    @property
    def args(self):
        return self.local if self.local is not None else self.glist

    @args.setter
    def args(self, paths):
        if self.local is not None:
            self.local = paths
        else:
            self.glist = paths

    def shows_other(self):
        n = len(self.args)
        return n >= 2 and (self.argidx >= n or self.args[self.argidx] != self.cur)

    def recheck(self):
        """Whether the window shows its current argument, computed again."""
        self.invalid = self.shows_other()

    def cwd(self):
        return self.lcwd or self.gcwd

    def buffer(self, path):
        if path not in self.buffers:
            self.buffers.append(path)

    def save_context(self):
        self.jumps.append((self.cur, self.line))
        if len(self.jumps) > JUMPS_MAX:
            del self.jumps[0]
        self.jidx = len(self.jumps)

    def go(self, path, line=None):
        """Leaves the current file for path (its remembered line)."""
        self.left_at[self.cur] = self.line
        self.alt = self.cur
        self.buffer(path)
        self.cur = path
        self.line = line if line is not None else self.left_at.get(path, 1)
        self.recheck()

    def edit_arg(self, idx):
        if idx < 0 or idx >= len(self.args):
            return
        self.save_context()
        self.argidx = idx
        self.go(self.args[idx])
        self.save_context()

    def cleanup(self):
        kept = []
        old = len(self.jumps)
        for i, e in enumerate(self.jumps):
            if i == self.jidx:
                self.jidx = len(kept)
            if e in self.jumps[i + 1:]:
                continue
            kept.append(e)
        if self.jidx == old:
            self.jidx = len(kept)
        self.jumps = kept

    def jump(self, count):
        self.cleanup()
        if not self.jumps:
            return
        if self.jidx + count < 0 or self.jidx + count >= len(self.jumps):
            return
        if self.jidx == len(self.jumps):
            self.save_context()
            self.jidx -= 1
            if self.jidx + count < 0:
                return
        self.jidx += count
        path, line = self.jumps[self.jidx]
        if path == self.cur:
            self.line = line
        else:
            self.go(path, line)

    def arg_text(self, fresh=False):
        n = len(self.args)
        if n <= 1:
            return ''
        if self.shows_other() if fresh else self.invalid:
            return '((%d) of %d)' % (self.argidx + 1, n)
        return '(%d of %d)' % (self.argidx + 1, n)

    def state(self, fresh=False):
        args = "[%s]" % ', '.join("'%s'" % a for a in self.args)
        return ' # '.join([self.cur, str(self.line), str(self.argidx), args, self.cwd(), self.arg_text(fresh)])


def name_for(model, path, rng):
    """A name of the file as a user types it in the window's directory."""
    home = model.root + '/home'
    if path.startswith(home + '/') and rng.random() < 0.7:
        return rng.choice(['~', '$HOME']) + path[len(home):]
    if rng.random() < 0.15:
        return 'ROOT' + path[len(model.root):]
    return os.path.relpath(path, model.cwd())


def step(model, rng, files):
    """One random step: the keys, and the model changed as they should."""
    others = [p for p in files if p != model.cur]
    r = rng.random()
    if r < 0.14:
        n = rng.randint(1, 45)
        model.save_context()
        model.line = min(n, model.lines[model.cur])
        return '%dG' % n
    if r < 0.26:
        count = rng.choice([-1, -1, -2, 1])
        model.jump(count)
        return {-1: '<C-O>', -2: '2<C-O>', 1: '<C-I>'}[count]
    if r < 0.30:
        if model.alt is None or model.alt == model.cur:
            return ''
        model.save_context()
        model.go(model.alt)
        return '<C-^>'
    if r < 0.36:
        path = rng.choice(others)
        model.save_context()
        model.go(path)
        return ':e %s<CR>' % name_for(model, path, rng)
    if r < 0.46:
        cmds = []
        n = len(model.buffers)
        i = model.buffers.index(model.cur)
        for cmd, j in ((':b %d' % rng.randint(1, n), None), (':bnext', (i + 1) % n),
                       (':bprevious', (i - 1) % n), (':bfirst', 0), (':blast', n - 1)):
            if j is None:
                j = int(cmd.split()[1]) - 1
            if j != i:
                cmds.append((cmd, j))
        if not cmds:
            return ''
        cmd, j = rng.choice(cmds)
        model.save_context()
        model.go(model.buffers[j])
        return cmd + '<CR>'
    if r < 0.62:
        n = len(model.args)
        choices = [(':next', model.argidx + 1), (':previous', model.argidx - 1), (':first', 0),
                   (':last', n - 1)]
        k = rng.randint(1, n + 1)
        choices.append((':%dargument' % k, k - 1))
        cmd, idx = rng.choice(choices)
        # (an entry of the file already shown is read again: not modelled)
        if 0 <= idx < n and model.args[idx] == model.cur:
            return ''
        model.edit_arg(idx)
        return cmd + '<CR>'
    if r < 0.70:
        # (":arglocal" gives the window a new list first, ":argglobal" takes
        # the global one)
        cmd = rng.choice([':args', ':args', ':arglocal', ':argglobal'])
        if cmd == ':arglocal':
            model.local = []
        elif cmd == ':argglobal':
            model.local = None
        paths = rng.sample(others, rng.randint(1, 3))
        names = [name_for(model, p, rng) for p in paths]
        for p in paths:
            model.buffer(p)
        model.args = paths
        model.argidx = 0
        model.recheck()
        model.edit_arg(0)
        return '%s %s<CR>' % (cmd, ' '.join(names))
    if r < 0.73:
        # the window's own copy of the global list, or the global list
        # again: the position stays, now one in the other list
        if model.local is None:
            model.local = list(model.glist)
            model.recheck()
            return ':arglocal<CR>'
        if model.argidx >= len(model.glist):
            return ''
        model.local = None
        model.recheck()
        return ':argglobal<CR>'
    if r < 0.78:
        path = rng.choice(files)
        model.buffer(path)
        model.args.insert(model.argidx + 1, path)
        model.recheck()
        return ':argadd %s<CR>' % name_for(model, path, rng)
    if r < 0.82:
        path = rng.choice(others)
        name = name_for(model, path, rng)
        model.buffer(path)
        if path in model.args:
            idx = model.args.index(path)
        else:
            idx = model.argidx + 1
            model.args.insert(idx, path)
            model.recheck()
        model.edit_arg(idx)
        return ':argedit %s<CR>' % name
    if r < 0.94:
        cmd = rng.choice(['cd', 'lcd'])
        target = 'd1' if model.cwd().endswith('/rs') else '..'
        new = os.path.normpath(os.path.join(model.cwd(), target))
        if cmd == 'cd':
            model.gcwd, model.lcwd = new, None
        else:
            model.lcwd = new
        return ':%s %s<CR>' % (cmd, target)
    return None   # a session


def main():
    seed = int(os.environ.get('JUB_FUZZ_SEED', '0'))
    runs = int(os.environ.get('JUB_FUZZ_ITERATIONS', '8'))
    steps = 40
    failed = 0
    for run in range(runs):
        rng = random.Random(seed * 1000 + run + 7193)
        with tempfile.TemporaryDirectory() as root:
            drv.make_tree(root)
            files = {}
            for rel in ['rs/f1.txt', 'rs/f2.txt', 'rs/f3.txt', 'rs/f4.txt', 'rs/f5.txt', 'rs/d1/f2.txt',
                        'rs/d1/f4.txt', 'home/t/keep.txt', 'home/t/top.txt', 'c/three.txt']:
                with open(os.path.join(root, rel)) as f:
                    files[root + '/' + rel] = len(f.readlines())
            model = Model(root, files)
            keys, wanted, taken, sessions = [], [], [], []
            for s in range(steps):
                k = step(model, rng, list(files))
                if k is None:
                    name = 'ROOT/S%d.jub' % len(sessions)
                    k = ':mksession! %s<CR>' % name
                    sessions.append((name, model.state(fresh=True)))
                keys.append(k + ':Out ' + STATE + '<CR>')
                taken.append(k)
                wanted.append(model.state().replace(root, 'ROOT'))
            why = ''
            try:
                got = drv.run(jub, root, ['f1.txt', 'f2.txt', 'f3.txt'], ''.join(keys))
                for i, (g, w) in enumerate(zip(got, wanted)):
                    if g != w:
                        why = 'step %d:\n  want %s\n  got  %s' % (i + 1, w, g)
                        break
                else:
                    if len(got) != len(wanted):
                        why = '%d states for %d steps' % (len(got), len(wanted))
                for name, st in sessions[:2]:
                    if why:
                        break
                    # the session gives back the file, list, position and
                    # directory (the cursor line aside: it is written too,
                    # but the jump list is not)
                    w = st.replace(root, 'ROOT').split(' # ')
                    g = drv.run(jub, root, ['-S', name], ':Out ' + STATE + '<CR>')[0].split(' # ')
                    del w[1], g[1]
                    if g != w:
                        why = 'session %s:\n  want %s\n  got  %s' % (name, w, g)
            except Exception as e:
                why = str(e)
            if why:
                failed = 1
                print('run %d (seed %d): %s' % (run + 1, seed, why))
                print('steps: ' + ' ;; '.join(taken))
                break
    print("%d runs of %d steps, seed %d: %s" % (runs, steps, seed, "failed" if failed else "all as the model says"))
    sys.exit(failed)


main()
