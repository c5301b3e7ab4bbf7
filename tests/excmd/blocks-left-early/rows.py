"""Blocks a command's text opens, left early: the rows of the table.

Every way of opening a block with a command's text (OPENERS), left by every
way of leaving it (EXITS), from every place it can run in (CONTEXTS). Each
row is a script sourced on its own line of a batch editor; what it did (its
trail in g:log, where the windows stand, the buffer's text and the errors
given) is one line of the results. write_rows() writes the scripts and the
lines that run them; run.py runs them and compares.
"""
import os

# What runs inside the block: a mark before the way out and one after it
# on its line, which ends the block's lines.
EXITS = {
    'return': "return 'r'",
    'break': 'break',
    'continue': 'continue',
    'finish': 'finish',
    'error': 'call Nosuch()',
    'throw': "throw 'x'",
    # run.py interrupts the editor once "ready" is there, inside the loop
    'interrupt': "let g:spin = 0 | while 1 | let g:spin += 1 | if g:spin == 100 | call writefile([], 'ready') | endif"
                 " | endwhile",
}


def body(exit_cmd):
    return ["call add(g:log, 'in')", exit_cmd + " | call add(g:log, 'not')"]


def dq(text):
    """text in a double-quoted string"""
    return text.replace('\\', '\\\\').replace('"', '\\"')


def keys(text):
    """text in the keys of a mapping"""
    return text.replace('<', '<lt>').replace('|', '<Bar>')


# Each opener gives the lines that open the block, run it and close it,
# and the lines of any file it sources (name -> lines).
def opener_lines(name, lines):
    bar = ' | '.join(lines)
    if name == 'execute-nl':
        return ['execute "if 1\\n%s\\nendif"' % '\\n'.join(dq(l) for l in lines)], {}
    if name == 'execute-bar':
        return ['execute "if 1 | %s | endif"' % dq(bar)], {}
    if name == 'user-command':
        return ['command! -nargs=* Row <args>', 'Row if 1 | %s | endif' % bar], {}
    if name in ('windo', 'bufdo', 'argdo', 'tabdo'):
        return ['%s if 1 | %s | endif' % (name, bar)], {}
    # Typed lines: an if or a loop whose end is typed after its lines.
    block = ['for x in [1]', 'endfor'] if name.endswith('-for') else ['if 1', 'endif']
    typed = block[:1] + lines + block[1:]
    if name.startswith('normal-'):
        return ['execute "normal :%s\\r"' % '\\r'.join(dq(l) for l in typed)], {}
    if name.startswith('mapping-'):
        return ['nnoremap <F2> :%s<CR>' % '<CR>'.join(keys(l) for l in typed), 'execute "normal \\<F2>"'], {}
    if name == 'autocommand':
        return ['autocmd! User Row', 'autocmd User Row if 1 | %s | endif' % bar, 'doautocmd User Row'], {}
    if name == 'source':
        return ['source block.jub'], {'block.jub': ['if 1'] + lines + ['endif']}
    if name == 'debug':
        # the debugger stops at the block's first line: it takes "cont"
        return ['debuggreedy', 'call feedkeys("cont\\r", "t")', 'debug if 1 | %s | endif' % bar], {}
    # The text leaves its block open, or has a ":try" of its own.
    if name == 'execute-unclosed':
        return ['execute "for x in [1, 2] | %s"' % dq(bar)], {}
    if name == 'windo-unclosed':
        return ['windo if 1 | %s' % bar], {}
    if name == 'windo-try':
        return ['windo if 1 | try | %s | endtry | endif' % bar], {}
    # The block goes on with the lines after the command.
    if name == 'execute-open':
        return ['execute "if 1"'] + lines + ['endif'], {}
    if name == 'windo-open':
        return ['windo if 1'] + lines + ['endif'], {}
    raise ValueError(name)


OPENERS = ['execute-nl', 'execute-bar', 'user-command', 'windo', 'bufdo', 'argdo', 'tabdo', 'normal-if',
           'normal-for', 'mapping-if', 'mapping-for', 'autocommand', 'source', 'debug', 'execute-unclosed',
           'windo-unclosed', 'windo-try', 'execute-open', 'windo-open']


def log(mark):
    return "call add(g:log, '%s')" % mark


# Each context puts the opener's lines (OPEN) somewhere.
PLACES = {
    'top': ['OPEN', log('after')],
    'try': ['try', 'OPEN', log('try-after'), 'catch', log("caught ' . v:exception . '"), 'finally',
            log('finally'), 'endtry', log('after')],
    'catch': ['try', "throw 'c'", 'catch', 'OPEN', log('catch-after'), 'finally', log('finally'), 'endtry',
              log('after')],
    'finally': ['try', log('try'), 'finally', 'OPEN', log('finally-after'), 'endtry', log('after')],
    'loop': ['for i in [1, 2]', log("pass ' . i . '"), 'OPEN', 'endfor', log('after')],
}
# "typed": the lines of "try" typed on the command line, one by one.
CONTEXTS = ['top', 'try', 'catch', 'finally', 'loop', 'f-top', 'f-try', 'f-catch', 'f-finally', 'f-loop', 'typed']


def context_lines(context, open_lines):
    place = PLACES['try' if context == 'typed' else context[2:] if context.startswith('f-') else context]
    lines = []
    for l in place:
        lines += open_lines if l == 'OPEN' else [l]
    if not context.startswith('f-'):
        return lines
    return (['function! F()'] + lines + ["return 'end'", 'endfunction', log('call'),
                                          "call add(g:log, 'ret ' . F())", log('after call')])


def rows():
    for o in OPENERS:
        for e in EXITS:
            for c in CONTEXTS:
                # keys fed for the debugger would be typed lines
                if not (c == 'typed' and o == 'debug'):
                    yield '%s/%s/%s' % (o, e, c), o, e, c


def write_rows(out):
    """Writes the row scripts into out/rows and the steps that type the
    lines that run them to out/steps; returns the row names in order."""
    os.makedirs(os.path.join(out, 'rows'), exist_ok=True)
    names = []
    steps = ['keys :source lib.jub<CR>']
    for n, (name, o, e, c) in enumerate(rows()):
        open_lines, files = opener_lines(o, body(EXITS[e]))
        script = ['let g:log = []'] + context_lines(c, open_lines)
        for fname, flines in files.items():
            fpath = 'rows/%d-%s' % (n, fname)
            with open(os.path.join(out, fpath), 'w') as f:
                f.write('\n'.join(flines) + '\n')
            script = [l.replace(fname, fpath) for l in script]
        if c == 'typed':
            run = [l.replace('<', '<lt>') for l in script]
        else:
            with open(os.path.join(out, 'rows', '%d.jub' % n), 'w') as f:
                f.write('\n'.join(script) + '\n')
            run = ['source rows/%d.jub' % n]
        names.append(name)
        for line in ['call Reset() | redir! > msgs'] + run + ["redir END | call Record(%d, '%s')" % (n, name)]:
            steps.append('keys :%s<CR>' % line)
    steps.append('keys :qa!<CR>')
    with open(os.path.join(out, 'steps'), 'w') as f:
        f.write('\n'.join(steps) + '\n')
    return names
