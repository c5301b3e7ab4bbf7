#!/usr/bin/env bash
# A character outside the 8-bit code page, typed or pasted in a UTF-8
# terminal (a check mark, an emoji, a CJK letter), is never dropped: its
# UTF-8 bytes go into the text, while a Latin-1 or Windows-1252 character
# becomes its one byte. Typed in Insert mode, pasted in Insert mode and from
# Normal mode, and on the command line (":call setline").
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$1
command -v python3 >/dev/null || { echo "skip: no python3"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubbeyond.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp"
python3 - "$jub" "$scratch" "$(dirname "$0")" <<'EOF'
import os, sys
jub, scratch, here = sys.argv[1:4]
sys.dont_write_bytecode = True
sys.path.insert(0, here)
from pty_editor import Editor

START, END = b"\x1b[200~", b"\x1b[201~"
text = "a\u2713b\u20acc\U0001F600d\u4e2de\u00e9f"
typed = text.encode("utf-8")
# the bytes the file gets: the euro sign and e-acute as their one byte
want = typed.replace("\u20ac".encode(), b"\x80").replace("\u00e9".encode(), b"\xe9")
ed = Editor(jub, scratch, ["-N", "-u", "NONE", "-i", "NONE", "t.txt"])
try:
    ed.until(lambda: ed.saw(b"t.txt"), "the file is shown")
    ed.wait_read()
    ed.write(b"i" + typed + b"\r")          # typed
    ed.wait_read()
    ed.write(START + typed + END + b"\r")   # pasted in Insert mode
    ed.wait_read()
    ed.write(b"\x1b")
    ed.wait_read()
    ed.write(START + typed + END)           # pasted from Normal mode
    ed.wait_read()
    ed.write(b"\x1b:call append('$', '" + typed + b"')\r")   # on the command line
    ed.wait_read()
    ed.write(b":w! out\r:qa!\r")
    ed.wait_exit()
except AssertionError as e:
    sys.exit("FAIL: %s\n%r" % (e, ed.screen_tail()))
finally:
    ed.close()
got = open(os.path.join(scratch, "out"), "rb").read().split(b"\n")
expect = [want, want, want, want, b""]
if got != expect:
    sys.exit("FAIL: the file holds %r, not %r" % (got, expect))
print("ok")
EOF
