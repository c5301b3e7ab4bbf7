"""The debugger with loops: random files of blocks, random breakpoints, and
the stops the editor makes with "cont" typed at each, against a model of
the executor's condition stack (see check)."""
import os
import random
import re
import sys

jub = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402


class Gen:
    """Makes a random file: each block's lines, its loops numbered."""

    def __init__(self, rnd):
        self.rnd = rnd
        self.loops = 0

    def cond(self, fors):
        choices = ['0', '1']
        for k, n in fors:
            choices += ['g:v%d == %d' % (k, self.rnd.randrange(max(n, 1)))]
        return self.rnd.choice(choices)

    def block(self, depth, fors, in_loop):
        out = []
        for _ in range(self.rnd.randint(1, 3)):
            r = self.rnd.random()
            if depth >= 3 or r < 0.25:
                out.append('let g:n += 1')
            elif r < 0.45:
                out.append('if ' + self.cond(fors))
                out += self.block(depth + 1, fors, in_loop)
                if self.rnd.random() < 0.5:
                    out.append('else')
                    out += self.block(depth + 1, fors, in_loop)
                out.append('endif')
            elif r < 0.65:
                self.loops += 1
                k, n = self.loops, self.rnd.randint(0, 2)
                out.append('for g:v%d in range(%d)' % (k, n))
                out += self.block(depth + 1, fors + [(k, n)], True)
                out.append('endfor')
            elif r < 0.8:
                self.loops += 1
                k = self.loops
                out += ['let g:w%d = 0' % k, 'while g:w%d < %d' % (k, self.rnd.randint(0, 2)),
                        'let g:w%d += 1' % k]
                out += self.block(depth + 1, fors, True)
                out.append('endwhile')
            elif in_loop:
                out += ['if ' + self.cond(fors), self.rnd.choice(['break', 'continue']), 'endif']
            else:
                out.append('let g:n += 1')
        return out


def model(lines, bps, shown):
    """The lines that stop, in order: a breakpoint's line stops when its
    command runs, or, skipped, when it is an :else that starts its branch,
    an :endif of an :if whose branch never ran, or the end of a loop that
    ended (its condition false or left by :break). The commands of the
    stops on skipped lines are added to SHOWN."""
    stops = []
    stack = []
    var = {}
    pc = 0
    reenter = False
    while pc < len(lines):
        text = lines[pc]
        word = text.split()[0]
        skipping = bool(stack) and not stack[-1]['active']
        bp = pc + 1 in bps
        if bp and not skipping:
            stops.append(pc + 1)
        deferred = bp and skipping

        def show():
            if deferred:
                stops.append(pc + 1)
                shown.append(word)
        if word == 'if':
            c = not skipping and evaluate(text[3:], var)
            stack.append({'kind': 'if', 'active': c, 'true': skipping or c})
        elif word == 'else':
            top = stack[-1]
            if (len(stack) > 1 and not stack[-2]['active']) or top['true']:
                top['active'] = False
            else:
                top['active'] = top['true'] = True
                show()
        elif word == 'endif':
            if not stack[-1]['true']:
                show()
            stack.pop()
        elif word in ('while', 'for'):
            if reenter:
                level = stack[-1]
                skip = len(stack) > 1 and not stack[-2]['active']
            else:
                level = {'kind': 'loop', 'start': pc, 'items': None}
                skip = skipping
                stack.append(level)
            reenter = False
            result = False
            if not skip:
                if word == 'while':
                    result = evaluate(text[6:], var)
                else:
                    m = re.match(r'for (g:v\d+) in range\((\d+)\)', text)
                    if level['items'] is None:
                        level['items'] = list(range(int(m.group(2))))
                    if level['items']:
                        var[m.group(1)] = level['items'].pop(0)
                        result = True
            level['active'] = result
            level['true'] = not skip
            if not result:
                level['items'] = None
        elif word == 'let':
            if not skipping:
                name, op, value = text[4:].split(' ', 2)
                var[name] = var.get(name, 0) + int(value) if op == '+=' else int(value)
        elif word == 'break':
            if not skipping:
                break_levels(stack)
        elif word == 'continue':
            if not skipping:
                while stack[-1]['kind'] != 'loop':
                    stack.pop()
                pc = stack[-1]['start']
                reenter = True
                continue
        elif word in ('endwhile', 'endfor'):
            top = stack[-1]
            if top['active']:
                pc = top['start']
                reenter = True
                continue
            if top['true']:
                show()
            stack.pop()
        pc += 1
    return stops


def break_levels(stack):
    """":break": every level down to the innermost loop, that one too, is
    made inactive."""
    for level in reversed(stack):
        level['active'] = False
        if level['kind'] == 'loop':
            return


def evaluate(expr, var):
    m = re.match(r'(g:[vw]\d+) (==|<) (\d+)$', expr.strip())
    if m:
        value = var.get(m.group(1), 0)
        return value == int(m.group(3)) if m.group(2) == '==' else value < int(m.group(3))
    return expr.strip() == '1'


def run_seed(seed, tmp):
    rnd = random.Random(seed)
    gen = Gen(rnd)
    lines = ['let g:n = 0'] + gen.block(0, [], False)
    bps = sorted(rnd.sample(range(1, len(lines) + 1), min(len(lines), rnd.randint(1, 6))))
    shown = []
    want = model(lines, set(bps), shown)
    deferred_at_loop_ends[0] += shown.count('endwhile') + shown.count('endfor')
    with open(os.path.join(tmp, 'p.jub'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    with open(os.path.join(tmp, 'rc'), 'w') as f:
        f.write('set nocp nomore\n')
    steps = ['resize 60 20', 'wait 100']
    steps += ['keys :breakadd file %d *p.jub<CR>' % b for b in bps]
    steps += ['keys :redir! > stops.log<CR>:source p.jub<CR>']
    # one "cont" more than the model's stops: a stop too many keeps the
    # last one waiting; the rest run as Normal-mode keys that do nothing
    steps += ['keys cont<CR>'] * (len(want) + 1)
    steps += ['keys <Esc>:redir END<CR>:let g:out = readfile("stops.log")<CR>']
    err, got = editor_run.run_editor(jub, tmp, steps, [])
    if err:
        return 'seed %d: %s' % (seed, err)
    stops = [int(m.group(1)) for m in (re.match(r'Breakpoint in ".*" line (\d+)$', x) for x in got) if m]
    if stops != want:
        listing = '\n'.join('%3d%s %s' % (i + 1, '*' if i + 1 in bps else ' ', t) for i, t in enumerate(lines))
        return 'seed %d: stops %s, the model says %s\n%s' % (seed, stops, want, listing)
    return None


deferred_at_loop_ends = [0]
seeds, runs = editor_run.seeds_and_runs('3 11', 4)
editor_run.run_seeds(seeds, runs, run_seed)
print('%d stops on the end of a loop that ended' % deferred_at_loop_ends[0])
