#!/usr/bin/env python3
"""A model of the undo tree, and random runs of it for the editor.

    model.py SEED STEPS SCRIPT EXPECTED

writes the headless steps of a random run to SCRIPT and what the editor
must log after each step to EXPECTED. A run makes changes with Ex commands
(one undo step each), lets the virtual clock run on ("wait", and ":sleep",
which passes on the editor's clock too), changes 'undolevels' (also to 0
and -1 now and then), and moves in the tree with
"u", CTRL-R, "g-", "g+" (with counts), ":undo N", ":earlier" and ":later"
with counts, seconds, minutes and hours. After every step the editor logs
changenr(), the text and the leaves of ":undolist" (number and changes);
at the end it visits every number from 0 to one past the last with
":undo N" (a number that was freed is not found and changes nothing).

The tree is the one the editor keeps: headers with an older and a newer
neighbour and a chain of alternatives, each a step that holds one entry:
the line above the lines it replaces, the line below them (0: the end of
the text) and the lines it puts there. Applied, an entry swaps its lines
with those it replaces; one whose line numbers no longer fit the text
(E438) changes nothing, as after 'undolevels' 0 or -1 let "u" apply the
same step twice. The walks and their order are
those of the editor, so that ties between equally near steps go the same
way.
"""
import random
import sys


class Header:
    def __init__(self, seq, time):
        self.seq = seq
        self.time = time
        self.next = None       # older
        self.prev = None       # newer
        self.alt_next = None
        self.alt_prev = None
        self.walk = 0
        self.top = 0           # the step's entry
        self.bot = 0
        self.lines = []


class Tree:
    def __init__(self, text):
        self.text = list(text)
        self.oldest = self.newest = self.current = None
        self.count = 0
        self.seq_last = 0
        self.seq_cur = 0
        self.time_cur = 0
        self.walk_mark = 0
        self.ul = 1000
        self.now_ms = 0        # the virtual clock
        self.message = ''

    # ---- freeing ----

    def free_memory(self, h, keep):
        if self.current is h:
            self.current = None
        if self.newest is h:
            self.newest = None
        if keep[0] is h:
            keep[0] = None
        self.count -= 1

    def free_branch(self, h, keep):
        if h is self.oldest:
            while self.oldest is not None:
                self.free_header(self.oldest, keep)
            return
        if h.alt_prev is not None:
            h.alt_prev.alt_next = None
        while h is not None:
            if h.alt_next is not None:
                self.free_branch(h.alt_next, keep)
            newer = h.prev
            self.free_memory(h, keep)
            h = newer

    def free_header(self, h, keep):
        if h.alt_next is not None:
            self.free_branch(h.alt_next, keep)
        if h.alt_prev is not None:
            h.alt_prev.alt_next = None
        if h.next is None:
            self.oldest = h.prev
        else:
            h.next.prev = h.prev
        if h.prev is None:
            self.newest = h.next
        else:
            alt = h.prev
            while alt is not None:
                alt.next = h.next
                alt = alt.alt_next
        self.free_memory(h, keep)

    # ---- a change ----

    def change(self, new_text, entry):
        """new_text replaces the text; entry is (top, bot, lines) as the
        editor saves it for the change."""
        keep = [self.current]
        if keep[0] is not None:
            self.newest = keep[0].next
            self.current = None
        while self.count > self.ul and self.oldest is not None:
            victim = self.oldest
            if victim.alt_next is not None:
                while victim.alt_next is not None:
                    victim = victim.alt_next
                self.free_branch(victim, keep)
            elif victim is keep[0]:
                self.free_branch(victim, keep)
            else:
                self.free_header(victim, keep)
        self.text = list(new_text)
        if self.ul < 0:
            if keep[0] is not None:
                self.free_branch(keep[0], [None])
            return
        old_current = keep[0]
        h = Header(self.seq_last + 1, self.now_ms // 1000)
        h.top, h.bot, h.lines = entry[0], entry[1], list(entry[2])
        h.next = self.newest
        h.alt_next = old_current
        if old_current is not None:
            h.alt_prev = old_current.alt_prev
            if h.alt_prev is not None:
                h.alt_prev.alt_next = h
            old_current.alt_prev = h
            if self.oldest is old_current:
                self.oldest = h
        if self.newest is not None:
            self.newest.prev = h
        self.seq_last += 1
        self.seq_cur = h.seq
        self.time_cur = h.time + 1
        self.newest = h
        if self.oldest is None:
            self.oldest = h
        self.count += 1

    # ---- applying a step ----

    def apply(self, h, undo):
        count = len(self.text)
        top = h.top
        bot = count + 1 if h.bot == 0 else h.bot
        if top > count or top >= bot or bot > count + 1:
            return             # E438: line numbers wrong
        old = bot - top - 1
        saved = self.text[top:top + old]
        self.text[top:top + old] = h.lines
        h.bot = top + len(h.lines) + 1
        h.lines = saved
        self.seq_cur = h.seq - 1 if undo else h.seq
        self.time_cur = h.time

    def do_steps(self, count, undoing):
        self.message = ''
        for step in range(count):
            if undoing:
                if self.current is None:
                    self.current = self.newest
                elif self.ul > 0:
                    self.current = self.current.next
                if self.count == 0 or self.current is None:
                    self.current = self.oldest
                    if step == 0:
                        self.message = 'Already at oldest change'
                    return
                self.apply(self.current, 1)
            else:
                if self.current is None or self.ul <= 0:
                    if step == 0:
                        self.message = 'Already at newest change'
                    return
                self.apply(self.current, 0)
                if self.current.prev is None:
                    self.newest = self.current
                self.current = self.current.prev

    # ---- moving in the tree ----

    def unvisited(self, h, mark, done):
        return h is not None and h.walk != mark and h.walk != done

    def walk_next(self, h, mark, done, start, depth):
        if self.unvisited(h.prev, mark, done):
            depth[0] += 1
            return h.prev
        if self.unvisited(h.alt_next, mark, done):
            return h.alt_next
        if h.alt_prev is None and self.unvisited(h.next, mark, done):
            if h is start:
                h.walk = done
            depth[0] -= 1
            return h.next
        h.walk = done
        if h.alt_prev is not None:
            return h.alt_prev
        depth[0] -= 1
        return h.next

    def undo_time(self, step, seconds, absolute):
        self.message = ''
        above = False
        if absolute:
            target = step
            closest = -1
            if target == 0:
                root = self.current if self.current is not None else self.newest
                while root is not None and root.next is not None:
                    root = root.next
                target = root.seq if root is not None else 1
                above = True
        else:
            target = (self.time_cur if seconds else self.seq_cur) + step
            if step < 0:
                target = max(target, 0)
                closest = -1
            else:
                closest = self.now_ms // 1000 + 1 if seconds else self.seq_last + 2
                if target >= closest:
                    target = closest - 1
        closest_start = closest
        closest_seq = self.seq_cur
        use_seconds = seconds
        mark = done = 0
        for rnd in (1, 2):
            self.walk_mark += 1
            mark = self.walk_mark
            self.walk_mark += 1
            done = self.walk_mark
            h = self.current if self.current is not None else self.newest
            while h is not None:
                h.walk = mark
                val = h.time if use_seconds else h.seq
                side = h.seq <= self.seq_cur if step < 0 else h.seq > self.seq_cur
                if rnd == 1 and side:
                    if use_seconds and val == closest:
                        wins = h.seq < closest_seq if step < 0 else h.seq > closest_seq
                    else:
                        wins = closest == closest_start or abs(val - target) <= abs(closest - target)
                    if wins:
                        closest = val
                        closest_seq = h.seq
                if target == val and not use_seconds:
                    break
                h = self.walk_next(h, mark, done, self.current, [0])
            if h is not None:
                break
            if absolute:
                self.message = 'Undo number %d not found' % step
                return
            if closest == closest_start:
                self.message = 'Already at oldest change' if step < 0 else 'Already at newest change'
                return
            target = closest_seq
            use_seconds = False
            if step < 0:
                above = True
        while True:
            h = self.newest if self.current is None else self.current.next
            if h is None or h.walk != mark or (h.seq == target and not above):
                break
            self.current = h
            self.apply(h, 1)
            h.walk = done
        h = self.current
        while h is not None:
            while h.alt_prev is not None and h.alt_prev.walk == mark:
                h = h.alt_prev
            last = h
            while last.alt_next is not None and last.alt_next.walk == mark:
                last = last.alt_next
            if last is not h:
                while h.alt_prev is not None:
                    h = h.alt_prev
                if last.alt_next is not None:
                    last.alt_next.alt_prev = last.alt_prev
                last.alt_prev.alt_next = last.alt_next
                last.alt_prev = None
                last.alt_next = h
                h.alt_prev = last
                if self.oldest is h:
                    self.oldest = last
                h = last
                if h.next is not None:
                    h.next.prev = h
            self.current = h
            if h.walk != mark:
                break
            if h.seq == target and above:
                self.seq_cur = target - 1
                break
            self.apply(h, 0)
            if h.prev is None:
                self.newest = h
            self.current = h.prev
            if h.seq == target:
                break
            h = h.prev
            if h is None or h.walk != mark:
                raise AssertionError('the walk lost its way')

    # ---- what the editor shows ----

    def leaves(self):
        self.walk_mark += 1
        mark = self.walk_mark
        self.walk_mark += 1
        done = self.walk_mark
        depth = [1]
        out = []
        h = self.oldest
        while h is not None:
            if h.prev is None and self.unvisited(h, mark, done):
                out.append('%d:%d' % (h.seq, depth[0]))
            h.walk = mark
            h = self.walk_next(h, mark, done, None, depth)
        out.sort(key=lambda s: int(s.split(':')[0]))
        return ' '.join(out)

    def log_line(self):
        return '%d|%s|%s' % (self.seq_cur, ','.join(self.text), self.leaves())

    def all_seqs(self):
        seqs = []
        self.walk_mark += 1
        mark = self.walk_mark
        self.walk_mark += 1
        done = self.walk_mark
        h = self.oldest
        while h is not None:
            if h.walk != mark:
                seqs.append(h.seq)
            h.walk = mark
            h = self.walk_next(h, mark, done, None, [0])
        return seqs


UNITS = {'s': 1, 'm': 60, 'h': 3600}


def run(seed, steps, script_path, expect_path):
    rng = random.Random(seed)
    tree = Tree(['x'])
    tree.ul = rng.choice([2, 3, 4, 6, 100])
    script = ['keys :set ul=%d<CR>' % tree.ul]
    expect = []
    word = 0
    sleeps = 0

    def logged(keys):
        script.append('keys %s:call Log()<CR>' % keys)
        expect.append(tree.log_line())

    for _ in range(steps):
        r = rng.random()
        n = len(tree.text)
        if r < 0.40:
            word += 1
            w = 'w%d' % word
            kind = rng.randrange(3)
            text = list(tree.text)
            if kind == 0:
                at = rng.randrange(n + 1)
                text.insert(at, w)
                keys = ":call append(%d, '%s')<CR>" % (at, w)
                # the line below is found after the change, 0 at the end
                entry = (at, 0 if at == n else at + 2, [])
            elif kind == 1 and n > 1:
                at = rng.randrange(n)
                entry = (at, at + 1, [text[at]])
                del text[at]
                keys = ':%dd<CR>' % (at + 1)
            else:
                at = rng.randrange(n)
                entry = (at, at + 2, [text[at]])
                text[at] = w
                keys = ":call setline(%d, '%s')<CR>" % (at + 1, w)
            tree.change(text, entry)
            logged(keys)
        elif r < 0.50:
            if sleeps < 2 and rng.random() < 0.2:
                # a sleep passes on the editor's clock too
                ms = rng.choice([300, 700])
                sleeps += 1
                tree.now_ms += ms
                logged(':sleep %dm<CR>' % ms)
                continue
            secs = rng.choice([1, 1, 2, 3, 5, 30, 90])
            script.append('wait %d' % (secs * 1000))
            tree.now_ms += secs * 1000
        elif r < 0.56:
            ul = rng.choice([0, -1, 1, 2, 3, 3, 4, 5, 8, 100])
            tree.ul = ul
            logged(':set ul=%d<CR>' % ul)
        elif r < 0.68:
            count = rng.choice([1, 1, 1, 2, 3])
            if rng.random() < 0.5:
                tree.do_steps(count, 1)
                logged('%su' % (count if count > 1 else ''))
            else:
                tree.do_steps(count, 0)
                logged('%s<C-R>' % (count if count > 1 else ''))
        elif r < 0.76:
            count = rng.choice([1, 1, 2, 4])
            back = rng.random() < 0.5
            tree.undo_time(-count if back else count, 0, 0)
            logged('%s%s' % (count if count > 1 else '', 'g-' if back else 'g+'))
        elif r < 0.84:
            seqs = tree.all_seqs()
            if tree.ul < 0:
                continue
            seq = rng.choice(seqs + [0]) if seqs else 0
            tree.undo_time(seq, 0, 1)
            logged(':undo %d<CR>' % seq)
        else:
            back = rng.random() < 0.5
            unit = rng.choice('sssssmh')
            if unit == 's':
                amount = rng.choice([1, 2, 3, 4, 6, 10, 40, 100])
            else:
                amount = rng.choice([1, 2])
            tree.undo_time((-amount if back else amount) * UNITS[unit], 1, 0)
            logged(':%s %d%s<CR>' % ('earlier' if back else 'later', amount, unit))
    # every number is visited at the end, from 0 to one past the last
    if tree.ul >= 0:
        for seq in range(tree.seq_last + 2):
            tree.undo_time(seq, 0, 1)
            logged(':silent! undo %d<CR>' % seq)
    script.append("keys :call writefile(g:log, 'log')<CR>:qa!<CR>")
    with open(script_path, 'w') as f:
        f.write('\n'.join(script) + '\n')
    with open(expect_path, 'w') as f:
        f.write('\n'.join(expect) + '\n')


if __name__ == '__main__':
    run(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4])
