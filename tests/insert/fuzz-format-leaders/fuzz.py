"""Model check of auto-format with indents, comment leaders and lists."""
import os
import random
import re
import subprocess
import sys

case_dir, jub = sys.argv[1], os.path.abspath(sys.argv[2])
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
rng = random.Random(int(os.environ.get("JUB_FUZZ_SEED", "0")) + 105)
runs = int(os.environ.get("JUB_FUZZ_ITERATIONS", "10"))

# (options, first-line prefix, prefix of the lines after it, pattern every
# line after the first must match, leader tokens that are not words)
KINDS = [
    ("fo=ta ai", "    ", "    ", r"^    \s*\S", ()),
    ("fo=tqa ai", "\t", "\t", r"^\t\s*\S", ()),
    ("fo=ta si", "  ", "  ", r"^  \s*\S", ()),
    ("fo=tcqa ai", "  // ", "  // ", r"^  // \s*\S", ("//",)),
    ("fo=ca ai", "// ", "// ", r"^// \s*\S", ("//",)),
    ("fo=ca", "  // ", "  // ", r"^  // \s*\S", ("//",)),
    ("fo=tcqa ai com=b:#", "  # ", "  # ", r"^  # \s*\S", ("#",)),
    ("fo=croqla cindent", "/* ", " * ", r"^ \* \s*\S", ("/*", "*")),
    ("fo=croqla ai", "  /* ", "   * ", r"^   \* \s*\S", ("/*", "*")),
    ("fo=tan ai", "  1. ", "     ", r"^     \s*\S", ()),
    ("fo=tan2 ai", "2) ", "   ", r"^   \s*\S", ()),
]

def cells(s):
    n = 0
    for ch in s:
        n = n + 8 - n % 8 if ch == "\t" else n + 1
    return n

def words_of(lines, leaders):
    out = []
    for line in lines:
        toks = line.split()
        while toks and toks[0] in leaders:
            toks = toks[1:]
        out.extend(toks)
    return out

def word(r):
    return "".join(r.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(r.randint(1, 7)))

for run in range(1, runs + 1):
    opts, first, rest, pattern, leaders = KINDS[rng.randrange(len(KINDS))]
    tw = rng.randint(12, 26)
    # the paragraph, each line within the width
    lines, cur = [], first
    for _ in range(rng.randint(1, 12)):
        w = word(rng)
        if cur not in (first, rest) and cells(cur + " " + w) > tw:
            lines.append(cur)
            cur = rest + w
        else:
            cur = cur + ("" if cur in (first, rest) else " ") + w
    lines.append(cur)
    prefix_len = [len(first)] + [len(rest)] * (len(lines) - 1)
    # where the typing goes: a line and a byte after its prefix
    li = rng.randrange(len(lines))
    col = rng.randint(prefix_len[li], len(lines[li]))
    typed = ""
    for _ in range(rng.randint(1, 10)):
        typed += (" " if rng.randrange(4) else "  ") if typed else rng.choice(["", " "])
        typed += word(rng)
    expect_lines = list(lines)
    expect_lines[li] = lines[li][:col] + typed + lines[li][col:]
    expected = words_of(expect_lines, leaders)
    d = os.path.join(os.getcwd(), "run%d" % run)
    os.makedirs(os.path.join(d, "home"), exist_ok=True)
    os.makedirs(os.path.join(d, "tmp"), exist_ok=True)
    with open(os.path.join(d, "in"), "w") as f:
        f.write("\n".join(lines) + "\n")
    start = "A" if col == len(lines[li]) else "i"
    keys = typed.replace("<", "<lt>")
    with open(os.path.join(d, "script"), "w") as f:
        f.write("keys :set nocp sw=4 ts=8 tw=%d %s<CR>:call cursor(%d, %d)<CR>%s\n"
                % (tw, opts, li + 1, col + 1, start))
        f.write("keys %s\n" % keys)
        f.write("keys <Esc>:w! typed<CR>:qa!<CR>\n")
    env = editor_run.headless_env(os.path.join(d, "home"), os.path.join(d, "tmp"), os.path.join(d, "script"), d)
    p = subprocess.run(["timeout", "120", jub, "-u", "NONE", "-i", "NONE", "--cmd", "set go+=M", "in"],
                       cwd=d, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    problems = []
    got = []
    try:
        with open(os.path.join(d, "typed")) as f:
            got = f.read().split("\n")[:-1]
    except OSError:
        problems.append("no file written")
    if p.returncode != 0:
        problems.append("exit status %d" % p.returncode)
    if not problems:
        if words_of(got, leaders) != expected:
            problems.append("the words differ from the model's: %r" % expected)
        for n, line in enumerate(got):
            if n > 0 and not re.match(pattern, line):
                problems.append("line %d lacks its indent or leader" % (n + 1))
            text = line.rstrip()
            body = text[prefix_len[0] if n == 0 else len(rest):]
            if cells(text) > tw and len(body.split()) > 1:
                problems.append("line %d passes 'textwidth' %d" % (n + 1, tw))
    if problems:
        print("run %d: %s" % (run, "; ".join(problems)))
        print(open(os.path.join(d, "script")).read())
        print("--- before:\n" + "\n".join(lines))
        print("--- typed:\n" + "\n".join(got))
        print(p.stdout.decode(errors="replace")[:400])
        sys.exit(1)
