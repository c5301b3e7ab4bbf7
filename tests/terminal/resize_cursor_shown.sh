#!/usr/bin/env bash
# After a resize the text cursor shows again while the editor waits for a
# key: the redraw at the new size may scroll rows, which takes the cursor
# off, and no key comes to put it back. A file of wrapped lines, the
# cursor on the last one, the status line on, resized between 12 and 22
# rows.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$1
command -v python3 >/dev/null || { echo "skip: no python3"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubresizecursor.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
python3 - "$jub" "$scratch" "$(dirname "$0")" <<'EOF'
import os, sys
jub, scratch, here = sys.argv[1:4]
sys.dont_write_bytecode = True   # nothing is written into the source tree
sys.path.insert(0, here)
from pty_editor import Editor

for sub in ("home", "tmp"):
    os.makedirs(os.path.join(scratch, sub))
with open(os.path.join(scratch, "w.txt"), "w") as f:
    for i in range(60):
        f.write("line %d %s\n" % (i, "word " * 40))
ed = Editor(jub, scratch, ["-n", "-N", "-u", "NONE", "-i", "NONE", "--cmd", "set ls=2", "w.txt"])
try:
    ed.until(lambda: ed.saw(b"line 1"), "the file is shown")
    ed.write(b"G")
    ed.wait_read()
    for rows in (18, 13, 21, 12, 16, 22, 14, 19):
        mark = ed.mark()
        ed.resize(rows)
        # shown at once, or after a blink of it
        ed.until(lambda: ed.saw(b"\x1b[?25h", mark), "the cursor shows after the resize to %d rows" % rows, 20)
        ed.wait_read()
    ed.write(b":qa!\r")
    ed.wait_exit()
except AssertionError as e:
    sys.exit("FAIL: %s" % e)
finally:
    ed.close()
print("ok")
EOF
