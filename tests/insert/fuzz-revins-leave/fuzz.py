"""Model check of reverse insertion and the cursor it leaves."""
import os
import random
import subprocess
import sys

case_dir, jub = sys.argv[1], os.path.abspath(sys.argv[2])
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
import editor_run  # noqa: E402
rng = random.Random(int(os.environ.get("JUB_FUZZ_SEED", "0")) + 107)
runs = int(os.environ.get("JUB_FUZZ_ITERATIONS", "10"))

for run in range(1, runs + 1):
    text = "".join(rng.choice("abcdef") for _ in range(rng.randint(1, 8)))
    line, col = text, 0
    keys = ""
    for _ in range(rng.randint(5, 40)):
        k = rng.choice("iiaIAhl0$x")
        if k in "hl0$x":
            if k == "h":
                col = max(col - 1, 0)
            elif k == "l":
                col = min(col + 1, max(len(line) - 1, 0))
            elif k == "0":
                col = 0
            elif k == "$":
                col = max(len(line) - 1, 0)
            elif line:
                line = line[:col] + line[col + 1:]
                col = min(col, max(len(line) - 1, 0))
            keys += k
            continue
        # an insert: where it starts, then the typed characters, then Esc
        if k == "i":
            at = col
        elif k == "a":
            at = col + 1 if line else 0
        elif k == "I":
            at = 0
        else:
            at = len(line)
        typed = "".join(rng.choice("uvwxyz") for _ in range(rng.randint(0, 4)))
        for c in typed:
            line = line[:at] + c + line[at:]
        # in reverse insertion Esc does not step left
        col = min(at, max(len(line) - 1, 0))
        keys += k + typed + "<Esc>"
    d = os.path.join(os.getcwd(), "run%d" % run)
    os.makedirs(os.path.join(d, "home"), exist_ok=True)
    os.makedirs(os.path.join(d, "tmp"), exist_ok=True)
    with open(os.path.join(d, "in"), "w") as f:
        f.write(text + "\n")
    with open(os.path.join(d, "script"), "w") as f:
        f.write("keys :set nocp ri<CR>\n")
        f.write("keys %s\n" % keys)
        f.write("keys :call writefile([getline(1), col('.')], 'typed')<CR>:qa!<CR>\n")
    env = editor_run.headless_env(os.path.join(d, "home"), os.path.join(d, "tmp"), os.path.join(d, "script"), d)
    p = subprocess.run(["timeout", "120", jub, "-u", "NONE", "-i", "NONE", "--cmd", "set go+=M", "in"],
                       cwd=d, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    try:
        with open(os.path.join(d, "typed")) as f:
            got = f.read().split("\n")[:2]
    except OSError:
        got = []
    want = [line, str(col + 1)]
    if p.returncode != 0 or got != want:
        print("run %d (exit status %d): got %r, the model %r" % (run, p.returncode, got, want))
        print("text %r, keys %s" % (text, keys))
        print(p.stdout.decode(errors="replace")[:400])
        sys.exit(1)
