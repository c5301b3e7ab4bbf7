#!/usr/bin/env python3
"""Seeded generator of short editing sessions for the editor in batch Ex mode.

    gen.py SEED OUTDIR              one session: OUTDIR/{a,b,c}.txt, OUTDIR/s.jub and
                                    the empty home and temporary directories .home and .tmp
    gen.py FIRST COUNT OUTROOT [COPY...]
                                    sessions FIRST..FIRST+COUNT-1 in OUTROOT/SEED/, or
                                    in OUTROOT/SEED/COPY/ for each COPY named

A session is a script sourced with -S: Normal-mode keys through :normal (operators,
counts, registers, marks, folds, undo and redo, Visual mode, Insert-mode keys), Ex
commands (:s, :g, ranges, :sort, :put, ...), expressions, options of every scope,
windows, tab pages, buffers and the argument list, blocks and exceptions left early
through every kind of command text, autocommands, user commands, mappings and
abbreviations, listings taken with :redir, menus, and sessions and views written
and sourced again. The same seed always gives the same session, on any machine:
nothing in it depends on the time, the process or the place it runs in.
"""
import os
import random
import sys

WORDS = ("alpha beta gamma delta foo bar baz qux one two three x y z 0x1f 017 42 -7 "
         "(a) [b] {c} if end <p> </p> 'q' \"d\"").split()


def text_file(r):
    """The lines of a small file: words, indents, blank lines, fold markers."""
    out = []
    for _ in range(r.randint(1, 24)):
        k = r.random()
        if k < 0.1:
            out.append("")
        elif k < 0.14:
            out.append(r.choice(["{{{", "}}}", "a {{{1", "b }}}1", "\"{{{"]))
        else:
            ind = r.choice(["", "", "  ", "\t", "    ", "\t\t"])
            out.append(ind + " ".join(r.choice(WORDS) for _ in range(r.randint(1, 8))))
    return out


def count(r, hi=5):
    return "" if r.random() < 0.5 else str(r.randint(1, hi))


def register(r):
    return r.choice(['', '', '', '"a', '"b', '"A', '"B', '"_', '"0', '"1', '"2', '"-', '"c', '"z', '"Z'])


MOTIONS = ["w", "b", "e", "ge", "W", "B", "E", "gE", "j", "k", "h", "l", "0", "$", "^", "g_", "gg", "G", "}",
           "{", ")", "(", "fa", "ta", "Fo", "To", ";", ",", "%", "H", "L", "M", "n", "N", "*", "#", "g*",
           "gj", "gk", "_", "+", "-", "]]", "[[", "][", "[]", "zj", "zk", "]z", "[z", "|", "5|", "go",
           "'a", "`a", "'b", "`[", "`]", "''", "/o\r", "?e\r", "/\\<t\r", "[(", "])", "[{", "]}", "gm",
           "\x08", " ", "\r"]
TEXT_OBJECTS = ["iw", "aw", "iW", "aW", "ip", "ap", "is", "as", "i(", "a(", "i[", "a[", "i{", "a{", "i<",
                "a<", 'i"', 'a"', "i'", "a'", "it", "at", "ib", "aB"]
OPERATORS = ["d", "c", "y", ">", "<", "gu", "gU", "g~", "g?", "=", "gq", "gw", "zf", "!"]
INSERT_TEXTS = ["hi", "x y", "\tz", "(q)", "12", "abc def", "\x12\"", "\x12a", "\x12-", "w\x17v", "foo\x08",
                "ab\x15cd", "\x14t", "\x04", "\x0f0", "\x0fdd", "\x05\x19", "\x16065", "\x16u00e9", "one\rtwo",
                "{\r}", "if x\rend", "\x01", "<p>x</p>", "x\x0b<", "a\x0by", "aa\x0e", "o\x10"]
INSERT_STARTS = ["i", "a", "o", "O", "I", "A", "gI", "gi", "R", "gR", "s", "S", "C", "cc", "cw", "c$"]
SIMPLE = ["rx", "r-", "r\r", "grz", "x", "X", "~", "g~~", "J", "gJ", "\x01", "\x18", "D", "Y", "yy", "dd",
          "cc\x1b", ".", "u", "\x12", "U", "g-", "g+", "&", "g&", "guu", "gUU", "g??", ">>", "<<", "==",
          "gqq", "gww", "dw", "de", "d0", "d$", "yw", "yiw", "p", "P", "xp", "ddp", "ga",
          "g8", "gv", "\x07", "zz", "zt", "zb", "z\r", "z.", "z-", "\x05", "\x19", "\x04", "\x15", "\x06",
          "\x02", "gi\x1b", "m'"]
FOLD_KEYS = ["zfj", "zf2j", "zfap", "zfip", "zF", "zo", "zc", "zO", "zC", "za", "zA", "zv", "zx", "zX", "zM",
             "zR", "zd", "zD", "zE", "zn", "zN", "zi", "zm", "zr", "zj", "zk", "[z", "]z", "zfG", "zfgg"]
VISUAL_OPS = ["d", "y", "c", ">", "<", "~", "u", "U", "J", "gJ", "r*", "Iab\x1b", "Acd\x1b", "o\x1b", "p",
              "P", "zf", "gq", "=", "$Aend\x1b", "s--\x1b", "x", "X", "D", "Y", "C\x1b", "R\x1b", "S\x1b",
              "gv\x1b", ":s/a/X/g\r", ":d\r", ":normal! Az\r", ":sort\r", "!sort\r", ":>\r", "\"ay", "\"Ad",
              "\"bp", "aw\x1b", "ip\x1b", "iwy", "oy", "Od", "g?", "g~", "gU", "gu"]


def normal_key(r):
    """One Normal-mode command (possibly with its Insert-mode text)."""
    k = r.random()
    if k < 0.22:
        op = r.choice(OPERATORS)
        if op == "!":
            return count(r, 3) + "!" + r.choice(["j", "k", "ip", "2j"]) + r.choice(["sort\r", "sort -r\r", "tr a-z A-Z\r", "cat\r"])
        s = count(r) + register(r) + op + count(r, 3)
        s += r.choice([r.choice(MOTIONS), r.choice(TEXT_OBJECTS), op[-1], "v" + r.choice(MOTIONS[:12]),
                       "V" + r.choice(MOTIONS[:12])])
        if op == "c":
            s += r.choice(INSERT_TEXTS) + "\x1b"
        return s
    if k < 0.32:
        return count(r, 9) + r.choice(MOTIONS)
    if k < 0.46:
        c = r.choice(INSERT_STARTS)
        txt = "".join(r.choice(INSERT_TEXTS) for _ in range(r.randint(1, 2)))
        return (str(r.randint(1, 30)) if r.random() < 0.25 else "") + c + txt + "\x1b"
    if k < 0.54:
        return count(r, 30) + register(r) + r.choice(["p", "P", "gp", "gP", "]p", "[p", "\"-p", "\".p", "\":p", "\"/p"])
    if k < 0.62:
        return count(r, 40) + r.choice(SIMPLE)
    if k < 0.74:
        v = r.choice(["v", "V", "\x16", "gv", "vip", "v3l", "\x16j$", "V" "j", "viw", "v" "i(", "va\"", "vat"])
        mv = count(r, 3) + r.choice(["j", "l", "w", "$", "k", "e", "ip", "o", "O", "h", "G", "gg", "iw"])
        return v + mv + r.choice(VISUAL_OPS)
    if k < 0.82:
        return count(r, 4) + r.choice(FOLD_KEYS)
    if k < 0.88:
        m = r.choice("abcxABC")
        return r.choice(["m" + m, "'" + m, "`" + m, "``", "''", "\x0f", "\t", "g;", "g,", "'[", "`]", "'<",
                         "`>", "'.", "`^", "y'" + m, "d`" + m, "3\x0f", "2\t"])
    if k < 0.94:
        return r.choice(["qaddq", "qbxjq", "@a", "2@b", "@@", "qcA!\x1bq", "3@c", "qA0q", "q/", "qzq", "@:",
                         "qd/o\rx q", "2@d", "qeyyp\x01q", "5@e", "\"ayy@a", "@-"])
    return r.choice(["\x17s", "\x17v", "\x17w", "\x17p", "\x17x", "\x17r", "\x17R", "\x17K", "\x17J", "\x17H",
                     "\x17L", "\x17=", "\x17_", "\x17|", "\x17c", "\x17o", "\x17n", "\x17T", "3\x17+", "2\x17-",
                     "\x17t", "\x17b", "\x17^", "gt", "gT", "2gt", "\x17q"])


ESCAPES = {"\x1b": "\\<Esc>", "\r": "\\<CR>", "\x17": "\\<C-W>", "\x12": "\\<C-R>", "\x08": "\\<BS>",
           "\x16": "\\<C-V>", "\x01": "\\<C-A>", "\x18": "\\<C-X>", "\x0f": "\\<C-O>", "\t": "\\<Tab>",
           "\x15": "\\<C-U>", "\x14": "\\<C-T>", "\x04": "\\<C-D>", "\x05": "\\<C-E>", "\x19": "\\<C-Y>",
           "\x0b": "\\<C-K>", "\x0e": "\\<C-N>", "\x10": "\\<C-P>", "\x06": "\\<C-F>", "\x02": "\\<C-B>",
           "\x07": "\\<C-G>", '"': '\\"', "\\": "\\\\"}


def dq(s):
    """S as the inside of a double-quoted string, keys written as <Key> escapes."""
    return "".join(ESCAPES.get(ch, ch) for ch in s)


def sq(s):
    """S as a single-quoted string."""
    return "'" + s.replace("'", "''") + "'"


def normal_step(r):
    keys = "".join(normal_key(r) for _ in range(r.randint(1, 4)))
    cmd = r.choice(["normal!", "normal!", "normal"])
    rng = r.choice([""] * 6 + ["%", "1,2", "2,$", "'a,'b"])
    if rng:
        # (run on every line, a completion takes the words the line before
        # got from its own: with a count the lines grow by that factor a line)
        keys = keys.replace("\r", "").replace("\x0e", "").replace("\x10", "")[:12]
    # (under :silent! an error leaves no message to be read, so Insert mode
    # starts without the second's pause the message would get)
    return '%sexe "%s%s %s"' % ("silent! " if r.random() < 0.3 else "", rng, cmd, dq(keys))


RANGES = ["", "", "%", "1,3", "2,$", ".", ".,+2", "$", "'a,'b", "1", "3", "'<,'>", ".-1,.+1", "/o/", "?a?,.",
          "\\/", "1;/e/", "$-2,$", "0;+1"]


def ex_text(r):
    """An Ex command that changes or reads the text."""
    rg = r.choice(RANGES)
    return r.choice([
        rg + "s/a/A/g", rg + "s/\\w\\+/[&]/", rg + "s/o/0/gie", rg + "s/^/> /", rg + "s/$/!/", "s/x/\\r/g",
        rg + "s/\\d\\+/\\=submatch(0)*2/g", rg + "&&", rg + "s//X/ge", rg + "s/b\\(.\\)/\\1\\1/", rg + "~",
        rg + "s/\\(\\w\\+\\) \\(\\w\\+\\)/\\2 \\1/", rg + "s/e/\\U&/g", rg + "s/\\s\\+$//e", rg + "s/\\t/    /g",
        rg + "s/^\\s*/\\=repeat('-', indent('.'))/", rg + "s/a\\|o/\\=line('.')/g", rg + "s/./\\u&/", rg + "&",
        rg + "s#/#|#g", rg + "sm/o/O/", rg + "sno/./!/g", rg + "s/y/\\n/", "s/z/\\=submatch(0) . \"\\n\"/g",
        "g/a/d", "g/^$/d", "v/o/s/$/./", "g/b/m0", "g/x/t.", "g/o/normal! Aq", "g/a/j", "g!/e/normal! >>",
        "g/e/s/e/E/g", "g/^/m0", "g/t/.,+1j", "g/o/exe \"normal! \\<C-A>\"", "g/a/y A", "g/foo/-1d",
        "g/\\<\\(x\\|y\\)\\>/normal! dd", "g/b/k a", "g/q/put ='g'", "v/./,/./-j", "g/^/ call setline('.', line('.') . getline('.'))",
        rg + "sort", rg + "sort!", rg + "sort n", rg + "sort u", rg + "sort i", "sort /\\w\\+/", "sort r /\\d\\+/",
        "sort x", rg + "sort o",
        rg + "d", rg + "d a", rg + "d A", rg + "y", rg + "y a", rg + "y B", "2m0", "1t$", "1,2co3", rg + "j",
        rg + "j!", rg + ">", rg + "<", rg + ">>", "m+1", "m-2", "t0", rg + "m$", rg + "co0",
        rg + "center 40", rg + "center", rg + "right 30", rg + "right", rg + "left 3", rg + "left",
        "center %d" % r.randint(1, 200), "right %d" % r.randint(1, 300), rg + "retab! 4", rg + "retab 2",
        rg + "fold", rg + "foldopen", rg + "foldclose", rg + "foldopen!", rg + "foldclose!",
        "ka", "2mark b", "$mark c", "delm a", "delm!", "delm a-c", rg + "put", rg + "put a", "put! =range(3)",
        "0put ='top'", "$put =repeat('-', %d)" % r.randint(1, 80), "put =getline(1, 2)", "put! a", "2put _",
        rg + "normal! A;", rg + "normal! 0x", rg + "normal ix", "undo", "redo", "undo 0", "undo %d" % r.randint(1, 9),
        "earlier %d" % r.randint(1, 4), "later %d" % r.randint(1, 3), "undojoin | s/^/u/",
        "lockmarks %s/e/E/ge", "keepjumps normal! G", "keepmarks %s/o/0/ge", rg + "!sort", rg + "!tr a-z A-Z",
        "r b.txt", "1r c.txt", "0r !printf 'ext\\nern\\n'", "$r !echo done", "w! o.txt", rg + "w! o2.txt",
        "1,2w >> o.txt", rg + "update", "silent! %s/zz/q/g", rg + "w !wc -l", "wall", "silent! wall",
        "call setline(1, 'set by setline')", "call append(2, ['app1', 'app2'])", "call append(0, 'zero')",
        "call setreg('a', 'setreg', 'l')", "call setreg('b', 'b1', 'b')", "call setreg('c', ['c1', 'c2'], 'b5')",
        "call setreg('A', 'more', 'c')", "call setpos('.', [0, 2, 3, 0])", "call cursor(3, 1)",
        "call setpos(\"'a\", [0, 1, 2, 0])", "call setpos(\"'A\", [bufnr('%'), 2, 1, 0])",
        "1d _", "call setline('$', 'last')", "call setline(2, ['r1', 'r2', 'r3'])",
        "let @a = 'let reg'", "let @/ = 'o'", "let @b = \"x\\ny\"", "let @A = 'app'", "let @\" = 'unnamed'",
        "let @c = @a . @b", "let @0 = 'zero'",
        "silent! /o/", "?e?", "/\\%3l/", "nohlsearch", "noh",
    ])


# The options set, by scope: global, local to a buffer, local to a window,
# and global-local (a global value and a local one).
OPTS_GLOBAL = ["ic", "noic", "scs", "nows", "ws", "nomagic", "magic", "ve=all", "ve=block", "ve=", "ve=onemore",
               "ww=h,l", "ww=b,s,<,>", "sol", "nosol", "js", "nojs", "gd", "nogd", "so=2", "so=0", "hidden",
               "nohidden", "cpo+=$", "cpo-=a", "cpo+=J", "sel=exclusive", "sel=inclusive", "bs=", "bs=2",
               "bs=indent,eol", "report=0", "report=9999", "shm+=s", "shm=", "ul=3", "ul=-1", "ul=1000",
               "lines=%d", "columns=%d", "cmdheight=%d", "wmh=0", "wmh=1", "wh=%d", "wiw=%d", "wmw=0",
               "ls=0", "ls=2", "stal=2", "stal=0", "ea", "noea", "sb", "spr", "nosb", "nospr", "ruler",
               "sidescroll=1", "tabpagemax=%d", "ssop-=options", "ssop+=options", "ssop+=localoptions",
               "ssop-=tabpages", "ssop-=folds", "ssop+=resize", "ssop-=blank", "vop-=folds", "vop+=options",
               "fdo=all", "fdo&", "fcl=all", "fcl=", "smd", "nosmd", "sc", "nosc", "is", "nois", "hls",
               "nohls", "sr", "nosr", "sta", "nosta", "top", "notop", "ead=ver", "ead=hor", "sj=3",
               "mps+=<:>", "km=startsel", "slm=key", "lz", "cb=", "swb=useopen", "swb=usetab", "ei=WinEnter",
               "ei=", "hi=5", "remap", "noremap", "mmd=5", "mfd=20", "wrapscan", "terse"]
OPTS_BUFFER = ["sw=2", "sw=8", "sw=0", "ts=4", "ts=3", "ts=8", "et", "noet", "ai", "noai", "si", "cin", "nocin",
               "tw=20", "tw=0", "tw=7", "wm=5", "nf=hex", "nf=alpha", "nf=octal,hex", "nf=", "sts=3", "sts=0",
               "fo+=t", "fo-=t", "fo=tcq", "fo+=r", "fo+=n", "fo+=2", "isk+=-", "isk-=_", "isk=@,48-57",
               "ci", "pi", "com=b:#", "com&", "mps=(:)", "inf", "ma", "noma", "ff=dos", "ff=unix", "eol",
               "noeol", "bin", "nobin", "bl", "nobl", "bh=wipe", "bh=hide", "bh=", "bt=nofile", "bt=",
               "cino=>2", "lisp", "nolisp", "spl=en", "ro", "noro", "ft=c", "ft=", "qe=\\\\", "sua=.txt"]
OPTS_WINDOW = ["list", "nolist", "nu", "nonu", "nuw=6", "nowrap", "wrap", "lbr", "nolbr",
               "fdm=manual", "fdm=indent", "fdm=marker", "fdm=expr fde=getline(v:lnum)=~'a'", "fdm=syntax",
               "fdl=1", "fdl=0", "fdl=3", "nofen", "fen", "fml=0", "fml=2", "fml=1", "fdn=1", "fdn=20",
               "fdt=v:folddashes.getline(v:foldstart)", "fdt=", "fdi=", "fdi=#", "fmr=<,>", "fmr&", "fdc=2",
               "scb", "noscb", "cul", "cuc", "diff", "nodiff", "wfh", "wfw", "pvw", "nopvw", "scr=3", "nocul"]
OPTS_GLOBAL_LOCAL = ["ar", "noar", "kp=man", "kp=grep", "kp=", "ep=sort", "ep=", "gp=grep\\ -n", "mp=true",
                     "efm=%f:%l:%m", "tags=./tags", "path=.,,", "dict=words", "stl=%f", "stl=%l,%c", "stl=",
                     "tsr=t", "def=^def", "inc=^use", "aw", "sbr=>", "lw+=x"]
SIZES = {"lines": [2, 3, 5, 8, 24, 40, 100], "columns": [12, 20, 40, 80, 200], "cmdheight": [1, 2, 3, 4],
         "tabpagemax": [1, 3, 10, 50]}


def option_value(r, o):
    if "%d" in o:
        name = o.split("=")[0]
        o = o % (r.choice(SIZES[name]) if name in SIZES else r.randint(1, 20))
    return o


def option_step(r):
    k = r.random()
    o = option_value(r, r.choice(r.choice([OPTS_GLOBAL, OPTS_BUFFER, OPTS_WINDOW, OPTS_GLOBAL_LOCAL])))
    name = o.split("=")[0].split("+")[0].split("-")[0].split("^")[0].split(" ")[0]
    if name.startswith("no") and "=" not in o and name not in ("nowrap",):
        name = name[2:]
    if name == "nowrap":
        name = "wrap"
    if k < 0.25 and " " not in o:
        return "setlocal " + o
    if k < 0.40 and " " not in o:
        return "setglobal " + o
    if k < 0.48:
        return r.choice(["set %s<", "setlocal %s<", "set %s&", "setlocal %s&", "setglobal %s&", "set inv%s",
                         "set %s!", "set %s?"]) % name
    if k < 0.58 and "=" in o and " " not in o:
        n, v = o.split("=", 1)
        if n[-1] in "+-^":
            return "set " + o
        v = v.replace("\\\\", "\\").replace("\\ ", " ")
        return "let &%s%s = %s" % (r.choice(["", "l:", "g:"]), n, v if v.lstrip("-").isdigit() else sq(v))
    if k < 0.62:
        return "call setwinvar(%d, '&%s', %s)" % (r.randint(0, 3), name, sq(o.split("=", 1)[1]) if "=" in o else 1)
    if k < 0.65:
        return "call setbufvar(%d, '&%s', %s)" % (r.randint(1, 4), name, sq(o.split("=", 1)[1]) if "=" in o else 0)
    if k < 0.67:
        return "call settabwinvar(1, 1, '&%s', %s)" % (name, sq(o.split("=", 1)[1]) if "=" in o else 1)
    return "set " + o


def window_step(r):
    """Windows, tab pages, buffers and the argument list."""
    return r.choice([
        "split", "vsplit", "new", "vnew", "wincmd w", "wincmd p", "wincmd x", "wincmd r", "wincmd K",
        "wincmd L", "wincmd =", "wincmd _", "wincmd |", "wincmd T", "wincmd R", "wincmd H", "wincmd J",
        "close", "only", "quit" if r.random() < 0.2 else "hide", "resize %d" % r.randint(1, 9), "resize -1",
        "resize +2", "vertical resize %d" % r.randint(1, 30), "sbuffer 2", "sview c.txt", "sfind b.txt",
        "tabnew", "tabnew b.txt", "tabnext", "tabprev", "tabclose", "tabonly", "tabmove 0", "tabmove",
        "tab split", "%dtabnext" % r.randint(1, 5), "tabclose %d" % r.randint(1, 4), "$tabclose", "tabfirst",
        "tablast", "tabmove +1", "-tabmove", "tabclose!", "tab sball", "%dtab split" % r.randint(0, 3),
        "tabedit c.txt", "tab ball", "tabnew | tabnew | tabnew", "tabfind a.txt", "tab new", "tab sview a.txt",
        "for i in range(%d) | tabnew | endfor" % r.randint(5, 40),
        "for i in range(%d) | enew | call setline(1, 'n'.i) | endfor" % r.randint(3, 20),
        "tabdo if tabpagenr() > 2 | tabclose | endif",
        "silent! %d,%dbwipeout" % (r.randint(3, 10), r.randint(10, 40)), "silent! %dbwipeout!" % r.randint(1, 30),
        "bnext", "bprev", "bfirst", "blast", "buffer 1", "buffer #", "b c.txt", "badd d.txt", "bdelete",
        "bdelete 2", "bwipeout", "bwipeout! 3", "bunload", "bunload!", "edit a.txt", "edit! b.txt", "edit #",
        "file renamed.txt", "file", "saveas! saved.txt", "enew", "enew!", "ball", "sall",
        "unhide", "hide", "hide edit c.txt", "view a.txt", "argadd c.txt", "argadd a.txt b.txt", "argdelete *",
        "argdelete %", "next", "prev", "first", "last", "2argument", "args a.txt c.txt",
        "argument 1", "sargument 2", "snext", "sbnext", "sbprev", "sbfirst",
        "%dsplit" % r.randint(1, 5), "tab sbuffer %d" % r.randint(1, 4), "aboveleft split", "belowright vsplit",
        "topleft new", "botright vnew", "vertical new", "vertical sbuffer 1", "leftabove vertical split",
        "windo normal! G", "bufdo normal! gg", "tabdo normal! $", "argdo normal! j", "1,2windo set list",
        "folddoopen s/^/>/", "folddoclosed d", "silent windo s/a/@/ge", "silent! bufdo update",
        "diffthis", "diffoff!", "windo diffthis", "diffupdate", "diffsplit b.txt", "diffget", "diffput", "diffoff",
        "1wincmd w", "3wincmd w", "exe tabpagenr('$') . 'tabnext'", "tabnew | wincmd v | wincmd s | tabprev | tabclose",
        "call settabwinvar(1, 1, '&list', 1)", "exe 'normal! ' . (tabpagenr('$') + 1) . 'gt'",
        "exe winnr('$') . 'wincmd c'", "sball", "keepalt edit c.txt",
    ])


EXPRS = ["line('$')", "col('.')", "string(getpos('.'))", "getline(1)", "string(getline(1, 3))", "tabpagenr('$')",
         "winnr('$')", "tabpagenr()", "string(tabpagebuflist())", "bufnr('$')",
         "string(filter(range(1, bufnr('$')), 'buflisted(v:val)'))",
         "string(map(range(1, tabpagenr('$')), 'tabpagewinnr(v:val, \"$\")'))",
         "foldlevel('.')", "foldclosed('.')", "foldclosedend('.')", "foldtextresult('.')", "foldtextresult(1)",
         "string(map(range(1, line('$')), 'foldtextresult(v:val)'))", "&lines", "&columns", "&cmdheight",
         "winheight(0)", "winwidth(0)", "winrestcmd()", "getreg('a')", "getregtype('b')", "string(getreg('\"', 1))",
         "@/", "changenr()", "&modified", "string(winsaveview())", "string(argv())", "argc()", "argidx()",
         "bufname('%')", "bufwinnr(1)", "string(searchpos('o', 'nw'))", "search('a', 'w')", "strlen(getline('.'))",
         "indent(2)", "virtcol('$')", "&ar", "&l:ar", "&g:ar", "&kp", "&l:kp", "mode()", "gettabwinvar(1, 1, '&list')",
         "F1()", "F2()", "F3(3)", "Cnt('win')", "Cnt('buf')", "Cnt('tab')", "g:fin", "g:caught", "Rec(4)",
         "string(Va(1, 2, 3))", "visualmode()", "string(getpos(\"'<\"))", "string(getpos(\"'>\"))",
         "line(\"'[\")", "line(\"']\")", "col(\"'^\")", "line(\"'.\")", "string(getpos(\"'A\"))",
         "searchpair('(', '', ')', 'nW')", "string(searchpairpos('{', '', '}', 'nbW'))", "cindent('.')",
         "lispindent(2)", "nextnonblank(1)", "prevnonblank('$')", "byte2line(10)", "line2byte(line('$'))",
         "string(matchlist(getline(1), '\\(\\w\\+\\) \\(\\w\\+\\)'))", "substitute(getline('.'), 'o', '0', 'g')",
         "join(sort(split(getline(1))), ',')", "string(reverse(getline(1, '$')))", "count(getline(1, '$'), '')",
         "printf('%5s|%-3d|%x', 'ab', 7, 255)", "tr(getline(1), 'abc', 'ABC')", "toupper(getline('$'))",
         "string(map(getline(1, '$'), 'len(v:val)'))", "max(map(getline(1, '$'), 'strlen(v:val)'))",
         "histget(':', -1)", "histnr('/')", "maparg('<F3>')", "mapcheck('g', 'n')", "hasmapto('dd')",
         "string(maparg('gX', 'x'))", "exists(':Cm')", "exists('#User')", "exists('#BufEnter#*')",
         "string(sort(keys(g:D)))", "string(items(g:D))", "winline()", "wincol()", "getwinvar(1, '&list')",
         "getbufvar(1, '&sw')", "string(getbufline(2, 1, '$'))", "diff_filler(1)", "&fdm",
         "len(getqflist())", "eval('1+2*3')", "string(deepcopy(g:D))",
         "string(matchstr(getline(2), '\\d\\+'))", "strpart(getline(1), 2, 5)", "stridx(getline(1), 'a')",
         "escape(getline(1), ' \\')", "string(split(getline(1), '\\zs'))[:80]", "char2nr(getline(1))",
         "string(range(5, 1, -2))", "string(index(getline(1, '$'), ''))"]


def expr_step(r):
    e = r.choice(EXPRS)
    return r.choice(["echo %s" % e, "$put =%s" % e, "call add(g:E, %s)" % e, "let g:v = %s | echo g:v" % e,
                     "echomsg string(%s)" % e, "let g:D[%s] = %s" % (sq(str(r.randint(1, 9))), e)])


# Defined at the start of every session.
PRELUDE = r'''let g:E = []
let g:R = []
let g:A = []
let g:D = {}
let g:fin = 0
let g:caught = ''
function! Log(what)
  if len(g:A) < 400
    call add(g:A, a:what)
  endif
endfunction
function! F1()
  try
    windo if winnr() == 2 | return 'r'.winnr() | endif
  finally
    let g:fin += 1
  endtry
  return 'end'
endfunction
function! F2()
  try
    tabdo if tabpagenr() == 2 | throw 'T'.tabpagenr() | endif
  catch /T/
    let g:caught = v:exception . ' at ' . tabpagenr()
  finally
    let g:fin += 10
  endtry
  return g:caught
endfunction
function! F3(n)
  try
    bufdo if bufnr('%') == a:n | throw 'B'.bufnr('%') | endif | call setline(1, 'bufdo '.bufnr('%'))
  catch
    let g:caught = v:exception . ' buf ' . bufnr('%')
  endtry
  return g:caught
endfunction
function! Cnt(k)
  let c = 0
  if a:k == 'win'
    windo let c += 1
  elseif a:k == 'buf'
    silent bufdo let c += 1
  else
    tabdo let c += 1
  endif
  return c
endfunction
function! Rec(n)
  return a:n <= 1 ? 1 : a:n * Rec(a:n - 1)
endfunction
function! Va(...)
  return a:000 + [a:0]
endfunction
function! F4()
  try
    execute "windo if winnr() == 1\n return 'w1'\n endif"
  finally
    let g:fin += 1000
  endtry
  return 'none'
endfunction
command! -nargs=* Thr throw 'U'.<q-args>
command! -nargs=0 Ret return
'''


def classic_block_step(r):
    """The blocks and exceptions of fixed shape: for-each commands, :execute,
    user commands and :source! inside :try, :finally and loops."""
    k = r.randint(0, 17)
    if k == 0:
        return "try | windo if winnr() == %d | throw 'W' | endif | catch | let g:caught = v:exception . winnr() | endtry" % r.randint(1, 3)
    if k == 1:
        return "try | argdo if argidx() == 1 | throw 'A' | endif | catch | let g:caught = v:exception . argidx() | finally | let g:fin += 1 | endtry"
    if k == 2:
        return "try | execute 'throw \"E\"' | catch /E/ | let g:caught = 'exec' | endtry"
    if k == 3:
        return "try | Thr x | catch /U/ | let g:caught = v:exception | endtry"
    if k == 4:
        return ("call writefile(['try', 'windo if winnr() == 1 | finish | endif', 'finally', 'let g:fin += 100', "
                "'endtry', 'let g:fin += 1000'], 'fin.jub') | source fin.jub")
    if k == 5:
        return ("call writefile(['tabdo if tabpagenr() == 1 | finish | endif', 'let g:fin += 7'], 'fin2.jub') | "
                "try | source fin2.jub | finally | let g:fin += 3 | endtry")
    if k == 6:
        keys = r.choice(["ix\\e", "dd", "Gop\\e", "yyp", ">>", "3x"])
        return ("call writefile([\"%s\"], 'k.txt') | if 1 | source! k.txt | call add(g:E, getline('.')) | endif"
                % keys)
    if k == 7:
        keys = r.choice(["ddu", "Ax\\e", "jj"])
        return ("call writefile([\"%s\"], 'k2.txt') | for i in range(2) | source! k2.txt | "
                "call add(g:E, line('.')) | endfor" % keys)
    if k == 8:
        return "try | bufdo if bufnr('%') > 1 | throw 'BB' | endif | catch | let g:caught = v:exception . bufnr('%') | endtry"
    if k == 9:
        return ("for i in range(3) | try | if i == 1 | throw 'L' | endif | call add(g:E, i) | catch | "
                "call add(g:E, 'c'.i) | finally | let g:fin += 1 | endtry | endfor")
    if k == 10:
        return "let i = 0 | while i < 3 | let i += 1 | if i == 2 | continue | endif | call add(g:E, 'w'.i) | endwhile"
    if k == 11:
        return ("try | tabdo windo if winnr() == 1 && tabpagenr() == 2 | throw 'TW' | endif | catch | "
                "let g:caught = v:exception . tabpagenr() . winnr() | endtry")
    if k == 12:
        return "call add(g:E, F1())"
    if k == 13:
        return "call add(g:E, F2())"
    if k == 14:
        return "call add(g:E, F3(%d))" % r.randint(1, 3)
    if k == 15:
        return "try | exe 'windo throw \"X\"' | catch | let g:caught = v:exception . winnr() | endtry"
    if k == 16:
        return "silent! call F1() | call add(g:E, g:fin)"
    return "try | call add(g:E, F4()) | catch | let g:caught = v:exception | endtry"


# Command text that opens a block and leaves it early: the block's opener,
# the way out, and whether the text closes the block itself.
# (the loop of :while is counted: a body that neither breaks nor leaves
# would go round for good)
BLOCK_OPENERS = ["if 1", "for x in [1, 2]", "while g:wn < 2 | let g:wn += 1", "try", "if 0 | else", "for x in []"]
BLOCK_CLOSERS = {"if 1": "endif", "for x in [1, 2]": "endfor", "while g:wn < 2 | let g:wn += 1": "endwhile",
                 "try": "endtry", "if 0 | else": "endif", "for x in []": "endfor"}
BLOCK_EXITS = ["return", "return 6", "break", "continue", "finish", "throw 'y'", "call Nope()", "echoerr 'bad'",
               "while 0 | endif", "let g:fin += 1", "Thr z", "Ret", "endif", "catch", "undefinedcmd"]


def block_text(r):
    """Lines of command text: a block opened, left, perhaps closed."""
    opener = r.choice(BLOCK_OPENERS)
    lines = opener.split(" | ")
    if r.random() < 0.3:
        inner = r.choice(BLOCK_OPENERS)
        lines += inner.split(" | ")
        lines.append(r.choice(BLOCK_EXITS))
        if r.random() < 0.5:
            lines.append(BLOCK_CLOSERS[inner])
    else:
        lines.append(r.choice(BLOCK_EXITS))
    if r.random() < 0.45:
        lines.append(BLOCK_CLOSERS[opener])
    return lines


def block_opener(r, n, lines):
    """(setup lines, the command that runs LINES as command text)."""
    bar = " | ".join(lines)
    kind = r.randint(0, 11)
    if kind == 0:
        return [], 'execute "%s"' % "\\n".join(dq(l) for l in lines)
    if kind == 1:
        return [], 'execute "%s"' % dq(bar)
    if kind == 2:
        return ["command! -nargs=0 Blk%d %s" % (n, bar)], "Blk%d" % n
    if kind in (3, 4, 5, 6):
        walk = ["windo", "tabdo", "silent bufdo", "argdo"][kind - 3]
        return [], "%s %s" % (walk, bar)
    if kind == 7:
        return [], 'exe "normal! :%s\\<CR>"' % dq(bar)
    if kind == 8:
        return ["nnoremap <F%d> :%s<CR>" % (2 + n % 10, bar.replace("|", "<Bar>"))], 'exe "normal \\<F%d>"' % (2 + n % 10)
    if kind == 9:
        return ["augroup Blk", "au! User Blk%d %s" % (n, bar), "augroup END"], "doautocmd User Blk%d" % n
    if kind == 10:
        return ["call writefile([%s], 'blk%d.jub')" % (", ".join(sq(l) for l in lines), n)], "source blk%d.jub" % n
    return [], "folddoopen %s" % bar if r.random() < 0.5 else "g/./%s" % bar


def block_step(r, n):
    """A block left early by command text, in one of the contexts: the script
    level, a function, inside :try/:catch/:finally, inside a loop."""
    setup, cmd = block_opener(r, n, block_text(r))
    setup = ["let g:wn = 0"] + setup
    ctx = r.randint(0, 6)
    tag = "b%d" % n
    log = "call add(g:E, '%s' . %s)" % (tag, "'%s'")
    body = []
    if ctx == 0:
        body = [cmd, log % ":next"]
    elif ctx == 1:
        body = ["try", "  " + cmd, "  " + (log % ":in"), "catch",
                "  call add(g:E, '%s:caught ' . v:exception)" % tag, "finally", "  " + (log % ":fin"), "endtry",
                log % ":next"]
    elif ctx == 2:
        body = ["try", "  throw 'pre'", "catch", "  " + cmd, "  " + (log % ":c"), "endtry", log % ":next"]
    elif ctx == 3:
        body = ["try", "  call add(g:E, '%s')" % tag, "finally", "  " + cmd, "  " + (log % ":f"), "endtry",
                log % ":next"]
    elif ctx == 4:
        body = ["for i in [1, 2]", "  " + cmd, "  call add(g:E, '%s:i' . i)" % tag, "endfor", log % ":next"]
    else:
        fn = "B%d" % n
        inner = ["  " + cmd, "  " + (log % ":f")]
        if ctx == 6:
            inner = ["  try", "  " + inner[0], "  " + inner[1], "  catch", "    call add(g:E, '%s:fc ' . v:exception)" % tag,
                     "  finally", "    let g:fin += 1", "  endtry"]
        body = ["function! %s()" % fn] + inner + ["  return 'end'", "endfunction",
                                                  "try", "  call add(g:E, '%s:r ' . string(%s()))" % (tag, fn),
                                                  "catch", "  call add(g:E, '%s:x ' . v:exception)" % tag, "endtry",
                                                  log % ":next"]
    return "\n".join(setup + body)


def autocmd_step(r):
    ev = r.choice(["BufEnter", "BufLeave", "WinEnter", "WinLeave", "TabEnter", "TabLeave", "BufWinEnter",
                   "BufWinLeave", "BufAdd", "BufDelete", "BufWipeout", "BufNew", "BufHidden", "BufUnload",
                   "InsertEnter", "InsertLeave", "BufWritePre", "BufWritePost", "FileReadPost", "FilterReadPost",
                   "ShellFilterPost", "SessionLoadPost", "SourcePre", "User", "FileType", "BufFilePost",
                   "BufReadPost", "BufNewFile", "FileWritePost", "FileAppendPre", "Syntax"])
    pat = r.choice(["*", "*", "*.txt", "a.txt", "b*", "<buffer>", "X"]) if ev != "User" else "X"
    act = r.choice(["call Log('%s ' . expand('<afile>:t') . ' ' . bufnr('%%') . ' ' . winnr())" % ev,
                    "call Log('%s')" % ev, "let g:fin += 1", "normal! x", "silent! s/^/%s:/" % ev[:3],
                    "if winnr('$') > 2 | close | endif", "silent! wincmd w", "set list", "setlocal sw=6",
                    "call Log(&ft)", "throw 'au'", "silent! bwipeout", "silent! tabclose", "call Nope()"])
    grp = r.choice(["", "G1", "G2"])
    k = r.random()
    if k < 0.55:
        line = "au %s %s %s" % (ev, pat, act)
        return "augroup %s | %s | augroup END" % (grp, line) if grp else line
    if k < 0.65:
        return r.choice(["au!", "au! G1", "augroup G1 | au! | augroup END", "augroup! G2", "au! %s" % ev,
                         "au! BufEnter *", "silent! au! G2 %s" % ev])
    if k < 0.8:
        return r.choice(["doautocmd User X", "doautocmd BufEnter", "doautoall BufEnter", "doautocmd G1 WinEnter",
                         "silent! doautocmd FileType", "set ft=c", "set ft=txt", "set syntax=c"])
    return r.choice(["set ei=all", "set ei=", "set ei=WinEnter,BufEnter", "set ei+=TabEnter"])


def usercmd_step(r):
    k = r.random()
    if k < 0.5:
        return r.choice([
            "command! -range -nargs=* -bang Cm call add(g:E, [<line1>, <line2>, <q-args>, '<bang>'])",
            "command! -range=% Cr <line1>,<line2>s/o/O/ge",
            "command! -count=3 Cc call add(g:E, <count>)",
            "command! -nargs=1 -complete=file Ce edit <args>",
            "command! -nargs=? Cs call add(g:E, [<f-args>])",
            "command! -register Cy call add(g:E, '<reg>')",
            "command! -nargs=+ Cl call add(g:E, [<f-args>])",
            "command! -bar Cb call add(g:E, 'bar') | call add(g:E, 'after')",
            "command! -range Cd <line1>,<line2>d",
            "command! Cx exe 'normal! ' . 'x'",
            "command! -buffer Cbuf call add(g:E, 'buf ' . bufnr('%'))",
            "command! Cw windo call add(g:E, winnr())",
            "command! Ct try | throw 'ct' | catch | call add(g:E, v:exception) | endtry",
        ])
    if k < 0.9:
        return r.choice(["1,2Cm! x y", "%Cm a", "Cm", "Cr", "2,3Cr", "Cc", "Cc 5", "Ce c.txt", "Cs", "Cs one",
                         "Cy a", "Cl a b c", "Cb | call add(g:E, 'next')", "2Cd", "Cx", "Cbuf", "Cw", "Ct",
                         "silent! Cm", "2,1Cm"])
    return r.choice(["delcommand Cm", "comclear", "delcommand Cr", "silent! delcommand Nope"])


def mapping_step(r):
    k = r.random()
    if k < 0.45:
        return r.choice([
            "nnoremap gX dd", "nmap gY gXp", "nnoremap <expr> gZ line('.') > 2 ? 'k' : 'j'", "xnoremap gX y",
            "vnoremap gX d", "onoremap gX iw", "onoremap <silent> gL $", "inoremap jk <Esc>",
            "imap kk jkx", "inoremap <expr> ;d strpart(getline('.'), 0, 2)", "cnoremap %% <C-R>=line('.')<CR>",
            "nnoremap <buffer> gB x", "map gM :s/^/M/<CR>", "noremap! ;; <C-R>a", "nmap Q gX", "nnoremap j k",
            "nnoremap <silent> gS :call add(g:E, 'gS')<CR>", "iabbrev teh the", "iabbrev <buffer> xyz XYZ",
            "cabbrev Ww w", "nnoremap gR :normal! gX<CR>", "nmap gW gWx",
        ])
    if k < 0.85:
        keys = r.choice(["gX", "gY", "gZ", "vjgX", "dgX", "ygL", "ojk", "Akkz\x1b", "i;d\x1b", "gB", "gM",
                         "A;;\x1b", "Q", "3j", "gS", "oteh x\x1b", "oxyz \x1b", "gR", "gW", "cgXy\x1b"])
        return 'exe "normal %s"' % dq(keys)
    return r.choice(["mapclear", "nunmap gX", "iunmap jk", "silent! unmap gY", "iabclear", "unabbreviate teh",
                     "nmapclear <buffer>", "silent! ounmap gX", "nunmap j", "xunmap gX"])


def redir_step(r, i):
    what = r.choice(["ls", "ls!", "marks", "marks aB", "reg", "display a", "jumps", "changes", "undolist", "tabs",
                     "args", "setlocal", "setglobal", "set", "let g:", "function F1", "function", "hi Normal",
                     "history :", "history /", "g/a/#", "%p", "%l", "1,$#", "=", "echo foldtextresult(1)",
                     "menu", "menu X", "menu X.Y", "amenu", "nmenu X", "windo echo winnr()", "bufdo echo bufnr('%')",
                     "set ar? kp? lines? columns? cmdheight?", "setlocal ar? kp?", "tabdo echo tabpagenr()",
                     "echo getline(1, '$')", "map", "nmap", "imap", "xmap", "map!", "ab", "command", "au",
                     "au BufEnter", "au G1", "augroup", "ls +",
                     "ls u", "set sw? ts? et? fdm? fdl?", "verbose set ts?", "dis", "undolist", "command Cm"])
    return "redir => g:rr | silent! %s | redir END | call add(g:R, '%d:' . g:rr)" % (what, i)


def menu_step(r):
    return r.choice([
        "menu X.Y :echo 'xy'<CR>", "menu X.Z :let g:mz = 1<CR>", "menu 10.20 X.-Sep- :",
        "amenu X.Sub.W :call setline(1, 'menu')<CR>", "unmenu X.Y", "aunmenu X", "nmenu X.N 3x", "menu X",
        "menu X.Sub", "menu Nope", "emenu X.Y", "emenu X.Sub.W", "emenu X.N", "emenu X.Z", "menu disable X.Y",
        "menu enable X.*", "tmenu X.Y tip", "nunmenu X.N", "for i in range(30) | exe 'menu M.I'.i.' :let g:m = '.i.'<CR>' | endfor",
        "emenu M.I5", "aunmenu M", "menu X.Y.Z :echo<CR>", "vmenu X.V y", "imenu X.I <C-R>a", "cmenu X.C x",
        "menu 5 Y.First :let g:m = 'first'<CR>", "menu 1.5 Y.Mid :call Log('mid')<CR>", "emenu Y.First",
        "emenu Y.Mid", "unmenu Y", "aunmenu *", "menu X.&Acc :let g:m = 'acc'<CR>",
        "emenu X.Acc", "menu X.Long\\ name :let g:m = 'long'<CR>", "emenu X.Long\\ name", "anoremenu X.R dd",
        "emenu X.R", "nnoremenu X.Q :call add(g:E, 'q' . line('.'))<CR>", "emenu X.Q", "'<,'>emenu X.V",
        "tunmenu X.Y",
    ])


def session_step(r):
    return r.choice([
        "setlocal ar", "setlocal noar", "set ar", "set noar", "setlocal kp=grep", "setglobal kp=man",
        "setlocal ar<", "set ar<", "setlocal kp<", "setlocal sts=2", "setlocal tw=33",
        "set sessionoptions-=options", "set sessionoptions+=options", "set sessionoptions+=localoptions",
        "set sessionoptions-=tabpages", "set sessionoptions+=folds", "set sessionoptions-=buffers",
        "set sessionoptions+=winsize", "set sessionoptions-=curdir", "set sessionoptions+=sesdir",
        "mksession! sess.jub | call add(g:R, 'sess:' . join(filter(readfile('sess.jub'), 'v:val =~ \"\\\\<\\\\(ar\\\\|autoread\\\\|kp\\\\|keywordprg\\\\|tw\\\\|sts\\\\|tabnew\\\\|tabedit\\\\|edit\\\\|badd\\\\|split\\\\)\\\\>\"'), '|'))",
        "mksession! sess.jub | silent! %bwipeout! | silent! source sess.jub | call add(g:E, tabpagenr('$') . '/' . winnr('$') . '/' . &ar . &l:ar . &kp . '/' . bufname('%'))",
        "mksession! sess.jub | tabonly! | only! | silent! source sess.jub | call add(g:E, 's ' . tabpagenr('$') . ' ' . winnr('$') . ' ' . line('.'))",
        "mksession! sess.jub | silent! source sess.jub | call add(g:E, string(map(range(1, tabpagenr('$')), 'tabpagewinnr(v:val, \"$\")')))",
        "mkview! view.jub | call add(g:R, 'view:' . len(readfile('view.jub')))",
        "mkview! view.jub | normal! zEgg | silent! source view.jub | call add(g:E, 'v ' . line('.') . ' ' . foldlevel('.'))",
        "mkview | silent! loadview", "silent! mkview 3 | normal! zE | silent! loadview 3",
        "mksession sess2.jub", "silent! mksession sess2.jub",
    ])


def big_step(r):
    """Counts and sizes far from the usual ones."""
    return r.choice(["let @a = 'ab' | normal! 999\"ap", "normal! %d\"ap" % r.randint(100, 3000),
                     "set ve=all | normal! $%dlyl" % r.randint(10, 500),
                     "exe \"normal! \\<C-V>jj%dIab\\<Esc>\"" % r.randint(1, 80), "normal! %drx" % r.randint(1, 300),
                     "exe \"normal! 1000ix\\<Esc>\"", "center 500", "right 999",
                     "exe \"normal! \\<C-V>jj$%dAz\\<Esc>\"" % r.randint(1, 40), "normal! 50p",
                     "exe \"normal! \\<C-V>2j%dr-\"" % r.randint(1, 30), "normal! 99999yl",
                     "set ve=all | exe \"normal! 40|\\<C-V>j50lyP\"", "normal! 2147483647x", "normal! 9999J",
                     "exe \"normal! 500\\<C-A>\"", "normal! 300>>", "exe \"normal! 99999\\<C-E>\"",
                     "normal! 99999G", "%s/^/\\=repeat('x', 300)/",
                     "for i in range(200) | call append(0, i) | endfor", "undo 99999"])


# The kinds of step and their shares: a step is of the first kind whose
# edge lies above a number drawn from [0, 1).
STEPS = [(0.26, lambda r, i: normal_step(r)), (0.39, lambda r, i: ex_text(r)),
         (0.46, lambda r, i: option_step(r)), (0.56, lambda r, i: window_step(r)),
         (0.62, lambda r, i: expr_step(r)), (0.67, lambda r, i: classic_block_step(r)),
         (0.74, block_step), (0.78, lambda r, i: autocmd_step(r)), (0.81, lambda r, i: usercmd_step(r)),
         (0.85, lambda r, i: mapping_step(r)), (0.89, redir_step), (0.93, lambda r, i: menu_step(r)),
         (0.97, lambda r, i: session_step(r)), (0.995, lambda r, i: big_step(r)),
         (1.0, lambda r, i: r.choice(["qa!", "cq", "wqa", "xa", "qa"]))]


def step(r, i):
    k = r.random()
    return next(make(r, i) for edge, make in STEPS if k < edge)


def gen(seed, outdir):
    """Writes the files and the session of SEED to OUTDIR."""
    r = random.Random(seed * 7919 + 16)
    for d in (".home", ".tmp"):
        os.makedirs(os.path.join(outdir, d), exist_ok=True)
    for name in "abc":
        with open(os.path.join(outdir, name + ".txt"), "w") as f:
            f.write("\n".join(text_file(r)) + "\n")
    lines = [PRELUDE]
    for i in range(r.randint(10, 40)):
        lines.append(step(r, i))
    with open(os.path.join(outdir, "s.jub"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) == 3:
        gen(int(sys.argv[1]), sys.argv[2])
    elif len(sys.argv) >= 4:
        first, n = int(sys.argv[1]), int(sys.argv[2])
        for seed in range(first, first + n):
            for copy in sys.argv[4:] or [""]:
                gen(seed, os.path.join(sys.argv[3], str(seed), copy))
    else:
        sys.exit("usage: gen.py SEED OUTDIR | gen.py FIRST COUNT OUTROOT [COPY...]")
