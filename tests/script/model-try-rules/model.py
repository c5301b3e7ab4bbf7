"""The :try rules as a model, against the editor (see check).

A program is a list of statements:
  ('mark', n, form)      records "m<n>" (form: plain, or through a call
                         and a subscript, which a skipped command must
                         parse to its end)
  ('throw', value)       throws the value
  ('error',)             an error: the exception
                         "Jub(echo):E121: Undefined variable: novar"
  ('vexc',)              records "V" and v:exception
  ('if', cond, body)     a block that runs when cond is 1
  ('try', body, catches, fin)   catches: [(pattern or None, body)];
                         fin: None or the finally body
  ('return', n)          in a function: returns n
  ('reterr',)            in a function: a :return whose value fails; inside
                         :try (always: the programs run in one) its error
                         is the exception, no return
  ('call', k)            records "R" and the value of function k (0 when
                         its body ends without :return)
The rules: an exception in a try block is tested by its :catch commands in
order and the first that matches runs its clause; one thrown in a catch
clause goes outward, untested by the later :catch commands; a finally
clause always runs, and when it ends by a throw or a return that replaces
what was pending; a return ends the function at once (after the finally
clauses it passes); v:exception is the exception of the innermost catch
clause running, or empty.
"""
import os
import random
import re
import sys

jub = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
seed = int(os.environ.get("JUB_FUZZ_SEED", "0"))
runs = int(os.environ.get("JUB_FUZZ_ITERATIONS", "3"))
PROGRAMS = 25
ERROR = "Jub(echo):E121: Undefined variable: novar"
RETURN_ERROR = "Jub(return):E121: Undefined variable: novar"
PATTERNS = [None, "^v1$", "v", "E121", "^Jub", "x", "v2"]


class Gen:
    def __init__(self, rnd, nfuncs):
        self.rnd = rnd
        self.mark = 0
        self.nfuncs = nfuncs

    def stmts(self, depth, in_func, callable_below, size=None):
        r = self.rnd
        n = size if size is not None else r.randint(0, 2)
        out = []
        for _ in range(n):
            out.append(self.stmt(depth, in_func, callable_below))
        return out

    def stmt(self, depth, in_func, callable_below):
        r = self.rnd
        kinds = ["mark", "mark", "throw", "error", "vexc"]
        if depth < 3:
            kinds += ["try", "try", "try", "if"]
        if in_func:
            kinds += ["return", "reterr"]
        if callable_below > 0:
            kinds.append("call")
        k = r.choice(kinds)
        if k == "mark":
            self.mark += 1
            return ("mark", self.mark, r.randint(0, 1))
        if k == "throw":
            return ("throw", r.choice(["v1", "v2", "x3", "vx"]))
        if k == "error":
            return ("error",)
        if k == "vexc":
            return ("vexc",)
        if k == "return":
            return ("return", r.randint(1, 99))
        if k == "reterr":
            return ("reterr",)
        if k == "call":
            return ("call", r.randrange(callable_below))
        if k == "if":
            return ("if", r.randint(0, 1), self.stmts(depth + 1, in_func, callable_below))
        body = self.stmts(depth + 1, in_func, callable_below, r.randint(1, 2))
        catches = [(r.choice(PATTERNS), self.stmts(depth + 1, in_func, callable_below))
                   for _ in range(r.randint(0 if r.random() < 0.3 else 1, 2))]
        fin = self.stmts(depth + 1, in_func, callable_below) if (not catches or r.random() < 0.5) else None
        return ("try", body, catches, fin)


class Throw(Exception):
    def __init__(self, value):
        self.value = value


class Return(Exception):
    def __init__(self, value):
        self.value = value


class Model:
    def __init__(self, funcs):
        self.funcs = funcs
        self.out = []
        self.caught = []

    def run(self, stmts):
        for s in stmts:
            self.one(s)

    def one(self, s):
        k = s[0]
        if k == "mark":
            self.out.append("m%d" % s[1])
        elif k == "throw":
            raise Throw(s[1])
        elif k == "error":
            raise Throw(ERROR)
        elif k == "vexc":
            self.out.append("V" + (self.caught[-1] if self.caught else ""))
        elif k == "return":
            raise Return(s[1])
        elif k == "reterr":
            raise Throw(RETURN_ERROR)
        elif k == "call":
            try:
                self.run(self.funcs[s[1]])
                value = 0
            except Return as ret:
                value = ret.value
            self.out.append("R%d" % value)
        elif k == "if":
            if s[1]:
                self.run(s[2])
        elif k == "try":
            self.do_try(s)

    def do_try(self, s):
        _, body, catches, fin = s
        pending = None
        try:
            self.run(body)
        except (Throw, Return) as e:
            pending = e
        if isinstance(pending, Throw):
            for pat, cbody in catches:
                if pat is None or re.search(pat, pending.value):
                    self.caught.append(pending.value)
                    try:
                        pending = None
                        self.run(cbody)
                    except (Throw, Return) as e:
                        pending = e
                    finally:
                        self.caught.pop()
                    break
        if fin is not None:
            self.run(fin)   # a throw or return here replaces what was pending
        if pending is not None:
            raise pending


def render(stmts, prefix):
    """The statements as a list of command texts (one command each)."""
    out = []
    for s in stmts:
        k = s[0]
        if k == "mark":
            out.append("call add(g:r, 'm%d')" % s[1] if not s[2]
                       else "call add(g:r, %sI(['m%d'])[0])" % (prefix, s[1]))
        elif k == "throw":
            out.append("throw '%s'" % s[1])
        elif k == "error":
            out.append("echo novar")
        elif k == "vexc":
            out.append("call add(g:r, 'V' . v:exception)")
        elif k == "return":
            out.append("return %d" % s[1])
        elif k == "reterr":
            out.append("return novar")
        elif k == "call":
            out.append("call add(g:r, 'R' . %sF%d())" % (prefix, s[1]))
        elif k == "if":
            out += ["if %d" % s[1]] + render(s[2], prefix) + ["endif"]
        elif k == "try":
            out.append("try")
            out += render(s[1], prefix)
            for pat, cbody in s[2]:
                out.append("catch" if pat is None else "catch /%s/" % pat)
                out += render(cbody, prefix)
            if s[3] is not None:
                out.append("finally")
                out += render(s[3], prefix)
            out.append("endtry")
    return out


def lines_of(stmts, prefix, rnd, indent):
    """Lines for the statements: each :try on many lines or on one."""
    lines = []
    for s in stmts:
        cmds = render([s], prefix)
        if len(cmds) > 1 and rnd.random() < 0.5:
            lines.append(indent + " | ".join(cmds))
        else:
            lines += [indent + c for c in cmds]
    return lines


def build(rnd, k):
    """Program k: its functions, its body run in the script and in a
    function; the lines and the expected records."""
    prefix = "P%d" % k
    nfuncs = rnd.randint(0, 3)
    g = Gen(rnd, nfuncs)
    funcs = [g.stmts(1, True, j, rnd.randint(1, 3)) for j in range(nfuncs)]
    body = g.stmts(0, False, nfuncs, rnd.randint(2, 4))
    lines = ["func! %sI(a)" % prefix, "  return a:a", "endfunc"]
    for j, fb in enumerate(funcs):
        lines += ["func! %sF%d()" % (prefix, j)] + lines_of(fb, prefix, rnd, "  ") + ["endfunc"]
    lines += ["func! %sMain()" % prefix] + lines_of(body, prefix, rnd, "  ") + ["endfunc"]
    expect = []
    for where in ("script", "function"):
        expect.append("%s %s" % (prefix, where))
        lines.append("call add(g:r, '%s %s')" % (prefix, where))
        m = Model(funcs)
        try:
            m.run(body)
        except Throw as t:
            m.out.append("U" + t.value)
        expect += m.out
        lines.append("try")
        if where == "script":
            lines += lines_of(body, prefix, rnd, "  ")
        else:
            lines.append("  call %sMain()" % prefix)
        lines += ["catch", "  call add(g:r, 'U' . v:exception)", "endtry"]
    return lines, expect


for run in range(runs):
    rnd = random.Random(seed * 1000 + run)
    lines = ["let g:r = []"]
    expect = []
    progs = []
    for k in range(PROGRAMS):
        pl, pe = build(rnd, k)
        lines += pl
        expect += pe
        progs.append(pl)
    err, got = editor_run.run_ex_script(jub, "prog.jub", lines)
    if err:
        print("run %d: %s" % (run, err))
        sys.exit(1)
    if got != expect:
        i = 0
        while i < min(len(got), len(expect)) and got[i] == expect[i]:
            i += 1
        head = [j for j in range(i + 1) if j < len(expect) and re.match(r"P\d+ ", expect[j])]
        k = int(re.match(r"P(\d+)", expect[head[-1]]).group(1)) if head else 0
        print("run %d (seed %d): program P%d differs at record %d" % (run, seed, k, i))
        print("expected: %s" % expect[i:i + 8])
        print("got:      %s" % got[i:i + 8])
        print("program:\n" + "\n".join(progs[k]))
        sys.exit(1)
