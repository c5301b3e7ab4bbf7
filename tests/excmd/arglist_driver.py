"""Runs the editor on the headless back end over a small tree of files for
the argument-list and jump-list cases (arglist-rows, fuzz-arglist-jumps).

The tree under ROOT:
  rs/f1.txt ... rs/f6.txt   40 lines "fN L"
  rs/d1/f2.txt, rs/d1/f4.txt 40 lines "d1-fN L" (the wrong files a name
                            taken relative to rs/d1 would reach)
  rs/tags                   the tag "five" on line 5 of f1.txt
  c/three.txt               one line "three"
  home/t/keep.txt, home/t/top.txt   one line each; home is $HOME
An editor run types its keys, then writes what the "Out" command collected
(one value a line; a List as its string form) to ROOT/result. "ROOT" in the
keys and arguments stands for the tree's directory, and in the results the
directory is written "ROOT" again.
"""
import os
import subprocess

RC = r'''set nocp hidden shortmess+=sI report=9999
let g:out = []
function! Out(v)
  call add(g:out, type(a:v) == type('') ? a:v : string(a:v))
endfunction
command! -nargs=1 Out call Out(<args>)
" the argument position in the file message: "(2 of 3)", or "((2) of 3)"
" when the window does not show that argument
function! FileMsg()
  redir => g:m
  silent file
  redir END
  return matchstr(g:m, '(\(file \)\=(\=\d\+)\= of \d\+)')
endfunction
'''


def make_tree(root):
    def write(path, lines):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(''.join(line + '\n' for line in lines))
    for n in range(1, 7):
        write('rs/f%d.txt' % n, ['f%d %d' % (n, i) for i in range(1, 41)])
    for n in (2, 4):
        write('rs/d1/f%d.txt' % n, ['d1-f%d %d' % (n, i) for i in range(1, 41)])
    write('rs/tags', ['five\tf1.txt\t/^f1 5$/'])
    write('c/three.txt', ['three'])
    write('home/t/keep.txt', ['keep'])
    write('home/t/top.txt', ['top'])
    write('rc', RC.splitlines())
    os.makedirs(os.path.join(root, 'tmp'), exist_ok=True)


def run(jub, root, args, keys, cwd='rs', timeout=120):
    """Types keys in an editor started in ROOT/cwd with args; returns the
    collected values, or raises RuntimeError when the editor failed."""
    def put_root(s):
        return s.replace('ROOT', root)
    result = os.path.join(root, 'result')
    if os.path.exists(result):
        os.remove(result)
    script = os.path.join(root, 'script')
    with open(script, 'w') as f:
        f.write('keys %s:call writefile(g:out, "%s")<CR>:qa!<CR>\n' % (put_root(keys), result))
    env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'HOME': os.path.join(root, 'home'),
           'TMPDIR': os.path.join(root, 'tmp'), 'LANG': 'C', 'LC_ALL': 'C', 'TZ': 'UTC', 'TERM': 'dumb',
           'ASAN_OPTIONS': os.environ.get('ASAN_OPTIONS', 'detect_leaks=1'),
           'UBSAN_OPTIONS': os.environ.get('UBSAN_OPTIONS', ''),
           'JUB_BACKEND': 'headless', 'JUB_SCRIPT': script, 'JUB_DUMP_DIR': root}
    argv = [jub, '-u', os.path.join(root, 'rc'), '-i', 'NONE', '--cmd', 'set go+=M go-=r go-=L']
    argv += [put_root(a) for a in args]
    p = subprocess.run(argv, cwd=os.path.join(root, cwd), env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    if p.returncode != 0 or not os.path.exists(result):
        raise RuntimeError('editor exit status %d, %s\n%s' % (
            p.returncode, 'no result' if not os.path.exists(result) else 'result written',
            p.stdout.decode('latin-1')[-1500:]))
    with open(result, encoding='latin-1') as f:
        return [line.rstrip('\n').replace(root, 'ROOT') for line in f]
