"""Builds the rows of the skip-context table (see check), runs them in one
editor and checks that every row's mark is followed by "OK"."""
import os
import sys

jub = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
commands = [
    "echo string(1)[0]", "echo string(1) . 'x'", "echon string(1)[0]", "echomsg string(1)[0]",
    "echoerr string(1)[0]", "execute string(1) . 'x'", "let x = [string(1), 2]", "let x = string(1)[0]",
    "let x[string(1)] = 1", "let x += string(1)[0]", "let [a, b] = [P(1), P(2)]", "call string(1)",
    "call call('string', [1])", "if string(1)[0] | endif", "while string(1)[0] | endwhile",
    "for x in range(1)[0:] | endfor", "for x in P(1) + P(2) | endfor", "throw string(1)[0]",
    "unlet x[string(1)]", "if 0 | elseif string(1)[0] | endif", "cexpr string(1)[0]",
    "caddexpr string(1)[0]", "echo {'a': string(1)}['a']", "echo P(1) + P(2)",
    "echo len(string(1)) ? 1 : 2", "echo [P(1)][0]", "echo function('P')(1)", "echo P(1)[0] == 1",
    "let x = 1 | echo string(1)[0]", "return P(1)[0]",
]
contexts = [
    "try | throw 'e' | {C} | catch | call add(g:r, 'OK') | endtry",
    "try | echo novar | {C} | catch | call add(g:r, 'OK') | endtry",
    "try | call P(0) | {C} | catch | call add(g:r, 'OK') | endtry",
    "if 0 | {C} | else | call add(g:r, 'OK') | endif",
    "while 0 | {C} | endwhile | call add(g:r, 'OK')",
    "try | throw 'e' | catch /x/ | {C} | catch | call add(g:r, 'OK') | endtry",
    "try | echo '' | catch | {C} | endtry | call add(g:r, 'OK')",
    "if 1 | call add(g:r, 'OK') | else | {C} | endif",
    "try | throw 'e' | catch | echo '' | endtry | if 1 | call add(g:r, 'OK') | else | {C} | endif",
]
# The same commands run, stopped inside by an exception from a call (P(0)
# throws) or by an error (an undefined variable): the line goes on to the
# :catch, or to the :finally, and nothing after the command runs.
stopped = [c.replace("string(1)", "P(0)") for c in commands if "string(1)" in c]
stopped += [c.replace("string(1)", "novar") for c in commands if "string(1)" in c and c != "call string(1)"]
stopped += ["for x in [P(0)] | endfor", "let [a, b] = [P(0), P(2)]", "lockvar x[P(0)]",
            "call call('P', [0])", "echo function('P')(0)", "let x = 1 ? P(0) : 2", "echo 1 P(0) 2",
            "echomsg 1 P(0) 2", "execute 1 P(0) 2", "return P(0)[0]", "return novar . 'x'"]
stopped_contexts = [
    "try | {C} | call add(g:r, 'BAD') | catch | call add(g:r, 'OK') | endtry",
    "try | try | {C} | call add(g:r, 'BAD') | finally | call add(g:r, 'OK') | endtry | catch | endtry",
]
lines = ["let g:r = []", "func P(a)", "  if a:a == 0", "    throw 'z'", "  endif", "  return [a:a]", "endfunc"]
marks = []
body, top = [], []
rows = [(c, t) for c in commands for t in contexts] + [(c, t) for c in stopped for t in stopped_contexts]
for c, t in rows:
    if True:
        row = t.replace("{C}", c)
        marks.append("T%d" % len(marks))
        body += ["  call add(g:r, '%s')" % marks[-1], "  " + row]
        if not c.startswith("return"):
            marks.append("S%d" % len(marks))
            top += ["call add(g:r, '%s')" % marks[-1], row]
lines += ["func G()"] + body + ["endfunc", "call G()"] + top
err, got = editor_run.run_ex_script(jub, "rows.jub", lines)
if err:
    print(err)
    sys.exit(1)
failed = 0
src = {}
bi = ti = 0
for m in marks:
    if m[0] == "T":
        src[m] = body[2 * bi + 1].strip(); bi += 1
    else:
        src[m] = top[2 * ti + 1].strip(); ti += 1
pos = {m: i for i, m in enumerate(got)}
for m in marks:
    i = pos.get(m)
    if i is None or i + 1 >= len(got) or got[i + 1] != "OK" or (i + 2 < len(got) and got[i + 2] == "BAD"):
        failed += 1
        if failed <= 20:
            print("row %s not followed: %s" % (m, src[m]))
if failed:
    print("%d of %d rows failed" % (failed, len(marks)))
    sys.exit(1)
