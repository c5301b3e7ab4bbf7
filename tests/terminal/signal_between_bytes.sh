#!/usr/bin/env bash
# A signal (a resize, SIGINT, SIGTSTP and SIGCONT, SIGCONT alone) that
# comes while a key code, a mouse or focus report, a paste marker or a
# two-byte character is half read changes nothing: the rest, written after
# it, makes the whole key, and the file ends as the same bytes in one write
# leave it. A SIGINT is the interrupt key when it comes: it ends Insert
# mode and a long loop, may drop a paste it comes in, never runs it, and
# takes none of the keys typed after it. Each row runs with each signal.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$1
command -v python3 >/dev/null || { echo "skip: no python3"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubsigbytes.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
python3 - "$jub" "$scratch" "$(dirname "$0")" <<'EOF'
import os, sys
jub, scratch, here = sys.argv[1:4]
sys.dont_write_bytecode = True   # nothing is written into the source tree
sys.path.insert(0, here)
from pty_editor import Editor, SIGNALS

E, START, END = b"\x1b", b"\x1b[200~", b"\x1b[201~"
FILE = b"one\ntwo\nthree\n"
PASTE = b'XY\x1b:call writefile([1], "PW")\rdd'
# name | keys before | first write | second write | the file after Esc,
# CTRL-C and ":wq" | what it may hold after a SIGINT (None: the same)
rows = [
    ("paste start split after ESC [", b"", E + b"[", b"200~" + PASTE + END,
     PASTE.replace(b"\r", b"\n") + FILE, None),
    ("paste start split after ESC [ 2 0", b"", E + b"[20", b"0~" + PASTE + END,
     PASTE.replace(b"\r", b"\n") + FILE, None),
    # Esc, CTRL-C and :wq after it are keys again
    ("paste end split after ESC [ 2", b"", START + b"PASTED" + E + b"[2", b"01~",
     b"PASTED" + FILE, (b"PASTED" + FILE, FILE)),
    ("CTRL-Up in Insert mode split after ESC [ 1", b"i", E + b"[1", b";5AZ\x1b",
     b"Z" + FILE, (FILE,)),
    ("F5 split after ESC [ 1", b"", E + b"[1", b"5~", FILE, None),
    ("F2 in Insert mode split after ESC O", b"i", E + b"O", b"Q\x1b", b"<F2>" + FILE, (FILE,)),
    # (the second row of the terminal is the first of the text)
    ("SGR click split after ESC [ < 0 ; 3 ; 3", b"", E + b"[<0;3;3", b"M" + E + b"[<0;3;3mx",
     FILE.replace(b"two", b"tw"), None),
    ("X10 click split after ESC [ M space #", b"", E + b"[M #", b"#" + E + b"[M###x",
     FILE.replace(b"two", b"tw"), None),
    ("focus report split after ESC [", b"", E + b"[", b"Ix", FILE[1:], None),
    ("typed e-acute split between its bytes in Insert mode", b"i", b"\xc3", b"\xa9\x1b",
     b"\xe9" + FILE, (FILE,)),
    ("pasted e-acute split between its bytes", b"", START + b"\xc3", b"\xa9" + END,
     b"\xe9" + FILE, (b"\xe9" + FILE, FILE)),
    ("a signal while the editor waits idle", b"", b"", b"ihello\x1b", b"hello" + FILE, None),
]
# the same splits while a loop runs and only the interrupt poll reads
loop_rows = [
    ("F5 split after ESC [ 1 while a loop runs", E + b"[1", b"5~", FILE),
    ("CTRL-Up split after ESC [ 1 while a loop runs", E + b"[1", b";5A", FILE),
]

def start(d):
    for sub in ("", "home", "tmp"):
        os.makedirs(os.path.join(d, sub), exist_ok=True)
    open(os.path.join(d, "t.txt"), "wb").write(FILE)
    ed = Editor(jub, d, ["-N", "-u", "NONE", "-i", "NONE", "--cmd", "set ttimeout ttm=20000 mouse=a", "t.txt"])
    ed.until(lambda: ed.saw(b"three"), "the file is shown")
    ed.wait_read()
    return ed

def finish(ed, d, what, sig, want):
    ed.write(b":wq\r")
    ed.wait_exit()
    got = open(os.path.join(d, "t.txt"), "rb").read()
    if got not in want:
        sys.exit("FAIL: %s, %s between: the file holds %r, not %r" % (what, sig, got, want[0]))
    if os.path.exists(os.path.join(d, "PW")):
        sys.exit("FAIL: %s, %s between: a pasted command ran" % (what, sig))

n = 0
for name, before, one, two, want, after_int in rows:
    for sig in SIGNALS:
        n += 1
        d = os.path.join(scratch, str(n))
        ed = start(d)
        try:
            if before:
                ed.write(before)
                ed.wait_read()
            ed.write(one)
            ed.wait_read()
            ed.signal(sig)
            ed.write(two)
            ed.wait_read()
            for key in (b"\x1b", b"\x03"):
                ed.write(key)
                ed.wait_read()
            finish(ed, d, name, sig, after_int if sig == "INT" and after_int else (want,))
        except AssertionError as e:
            sys.exit("FAIL: %s, %s between: %s\n%r" % (name, sig, e, ed.screen_tail()))
        finally:
            ed.close()

for name, one, two, want in loop_rows:
    for sig in SIGNALS:
        n += 1
        d = os.path.join(scratch, str(n))
        ed = start(d)
        try:
            ed.write(b':while !filereadable("stop") | endwhile\r')
            ed.until(lambda: ed.unread() == 0 and ed.state() == "R", "the loop runs")
            ed.write(one)
            ed.until(lambda: ed.unread() == 0, "the interrupt poll read the first part")
            ed.signal(sig, then_idle=False)
            ed.write(two)
            open(os.path.join(d, "stop"), "w").close()
            ed.wait_read()
            finish(ed, d, name, sig, (want,))
        except AssertionError as e:
            sys.exit("FAIL: %s, %s between: %s\n%r" % (name, sig, e, ed.screen_tail()))
        finally:
            ed.close()
print("ok")
EOF
