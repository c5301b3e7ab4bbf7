#!/usr/bin/env bash
# Every kind of terminal sequence (CSI keys with modifiers, SS3 keys, SGR
# and X10 mouse reports, focus reports, the start and the end of a paste, a
# two-byte character) split at every byte, with a signal between the two
# writes (a resize, SIGINT, SIGTSTP and SIGCONT, SIGCONT alone), gives
# what the same bytes in one write give: the editor (in Normal mode, the
# keys mapped to log themselves, each paste on a line of its own) ends with
# the same log and the same text. A SIGINT in a paste may drop the paste,
# never run it. The split right after a lone Esc is left out: an Esc that
# comes alone is the Escape key. A paste also comes at each prompt (Enter,
# more, the swap-file question, ":s///c", a confirm dialog) with a resize
# before it or between the bytes of its start.
#
# The order of the trials comes from the seed; for other runs by hand:
#   JUB_FUZZ_SEED=7 tests/terminal/fuzz_signal_splits.sh build/jub
# JUB_FUZZ_TRIALS=N takes N of them at random (all by default).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$1
command -v python3 >/dev/null || { echo "skip: no python3"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubsigsplit.XXXXXX")
trap '[ -n "${JUB_KEEP:-}" ] || scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp"
python3 - "$jub" "$scratch" "${JUB_FUZZ_SEED:-4242}" "${JUB_FUZZ_TRIALS:-0}" "$(dirname "$0")" <<'EOF'
import os, random, sys
jub, scratch, seed, trials, here = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
sys.dont_write_bytecode = True   # nothing is written into the source tree
sys.path.insert(0, here)
from pty_editor import Editor, SIGNALS

SETUP = r"""
set ttimeout ttimeoutlen=20000 mouse=a mousetime=0
let g:log = []
function! Log(what)
  call add(g:log, a:what)
endfunction
nnoremap <silent> <C-Up> :call Log('C-Up')<CR>
nnoremap <silent> <S-F5> :call Log('S-F5')<CR>
nnoremap <silent> <M-x> :call Log('M-x')<CR>
nnoremap <silent> <F2> :call Log('F2')<CR>
nnoremap <silent> <Up> :call Log('Up')<CR>
nnoremap <silent> <LeftMouse> :call Log('press')<CR>
nnoremap <silent> <LeftRelease> :call Log('release')<CR>
exe "nnoremap <silent> \xe9 :call Log('e-acute')<CR>"
nnoremap <silent> - :call Log('--') \| call append(line('$'), '') \| $<CR>
autocmd FocusGained * call Log('focus in')
autocmd FocusLost * call Log('focus out')
"""
START, END = b"\x1b[200~", b"\x1b[201~"

# name, the bytes split, what follows them in the second write
kinds = [
    ("CTRL-Up", b"\x1b[1;5A", b""),
    ("Shift-F5", b"\x1b[15;2~", b""),
    ("Alt-x (CSI u)", b"\x1b[120;3u", b""),
    ("F2 (SS3)", b"\x1bOQ", b""),
    ("Up (SS3)", b"\x1bOA", b""),
    ("SGR press", b"\x1b[<0;5;3M", b"\x1b[<0;5;3m"),
    ("SGR release", b"\x1b[<0;5;3m", b""),
    ("X10 press", b"\x1b[M &$", b"\x1b[M#&$"),
    ("X10 release", b"\x1b[M#&$", b""),
    ("focus in", b"\x1b[I", b""),
    ("focus out", b"\x1b[O", b""),
    ("paste start", START, None),
    ("paste end", END, None),
    ("e-acute", b"\xc3\xa9", b""),
]
# The prompts a paste may meet (the keys that bring each up): a resize
# while one waits, or between the bytes of a paste's start, changes
# nothing of what the paste does there.
PROMPTS = [
    ("Enter prompt", b':echo "a\\nb"\r'),
    ("Enter prompt of :ls", b":ls\r"),
    ("more prompt", b":for i in range(40) | echo i | endfor\r"),
    ("swap-file question", b":sp o.txt\r"),
    (":s///c", b":%s/text/TEXT/c\r"),
    ("confirm dialog", b":call Log('c' . confirm('go?', \"&Yes\\n&No\"))\r"),
]
cases = []
for name, seq, tail in kinds:
    first = 1 if seq[0] != 0x1b or seq == END else 2
    for at in range(first, len(seq)):
        for sig in SIGNALS:
            cases.append((name, seq, tail, at, sig, None))
# at each prompt: the resize before the paste (split at 0) or between the
# bytes of its start
for prompt in PROMPTS:
    for at in range(0, len(START)):
        if at != 1:   # (an Esc alone is the Escape key)
            cases.append(("paste start", START, None, at, "WINCH", prompt))
rng = random.Random(seed)
rng.shuffle(cases)
if trials > 0:
    cases = cases[:trials]

def pieces(n, case):
    """The two writes of trial n, and whether its paste may be dropped."""
    name, seq, tail, at, sig, prompt = case
    text = b"P%d \x1b:call writefile([%d], 'PW')\x03x" % (n, n)
    if name == "paste start":
        whole = seq + text + END
    elif name == "paste end":
        whole = START + text + seq
        at += len(START) + len(text)
    else:
        whole = seq + tail
    return whole[:at], whole[at:], name == "paste end" and sig == "INT"

def run(split):
    d = os.path.join(scratch, "split" if split else "whole")
    for sub in ("", "home", "tmp"):
        os.makedirs(os.path.join(d, sub), exist_ok=True)
    open(os.path.join(d, "setup.jub"), "w").write(SETUP)
    open(os.path.join(d, "t.txt"), "w").write("text\n")
    open(os.path.join(d, "o.txt"), "w").write("other\n")
    # a swap file of o.txt left by an editor that is gone
    open(os.path.join(d, ".o.txt.swp"), "wb").write(open(os.path.join(here, "planted.swp"), "rb").read())
    ed = Editor(jub, d, ["-N", "-u", "NONE", "-i", "NONE", "-S", "setup.jub", "t.txt"])
    try:
        # (keys sent before it takes the terminal would meet a cooked one)
        ed.until(lambda: ed.saw(b"text"), "the file is shown")
        ed.wait_read()
        ed.write(b"-")
        ed.wait_read()
        for n, case in enumerate(cases):
            one, two, _ = pieces(n, case)
            if case[5] is not None:
                ed.write(case[5][1])
                ed.wait_read()
            if split:
                ed.write(one)
                ed.wait_read()
                ed.signal(case[4])
                ed.write(two)
            else:
                ed.write(one + two)
            # (what comes with the end of a dropped paste goes with it)
            ed.wait_read()
            if case[5] is not None:
                # whatever prompt is left ends, a window opened closes
                ed.write(b"\x1b")
                ed.wait_read()
                ed.write(b"\x1b:only!\r")
                ed.wait_read()
            ed.write(b"-")
            ed.wait_read()
        ed.write(b":call writefile(g:log, 'log.out') | w! buf.out | qa!\r")
        ed.wait_exit()
        log = open(os.path.join(d, "log.out"), "rb").read().split(b"\n")
        buf = open(os.path.join(d, "buf.out"), "rb").read().split(b"\n")
        return log, buf, os.path.exists(os.path.join(d, "PW"))
    except AssertionError as e:
        sys.exit("FAIL (seed %d): %s\n%r" % (seed, e, ed.screen_tail()))
    finally:
        ed.close()

def describe(n):
    name, seq, tail, at, sig, prompt = cases[n]
    where = " at the %s" % prompt[0] if prompt else ""
    return "trial %d: %s %r split after byte %d, %s between%s" % (n, name, seq, at, sig, where)

def trial_of(log, i):
    """The trial whose keys made log entry i (trial n ends with its n+1-th '--')."""
    return sum(1 for e in log[:i + 1] if e == b"--") - 1

want_log, want_buf, _ = run(False)
got_log, got_buf, ran = run(True)
fails = []
if ran:
    fails.append("a pasted command ran (PW was written)")
for i in range(max(len(want_log), len(got_log))):
    w = want_log[i] if i < len(want_log) else None
    g = got_log[i] if i < len(got_log) else None
    if w != g:
        fails.append("the log differs at entry %d: %r, not %r (near %s)" % (i, g, w, describe(max(trial_of(want_log, i), 0))))
        break
# a paste that a SIGINT may drop leaves its line empty
droppable = [b"P%d " % n for n, case in enumerate(cases) if pieces(n, case)[2]]
for i in range(max(len(want_buf), len(got_buf))):
    w = want_buf[i] if i < len(want_buf) else None
    g = got_buf[i] if i < len(got_buf) else None
    if w != g and not (g == b"" and w is not None and any(w.startswith(p) for p in droppable)):
        fails.append("line %d holds %r, not %r" % (i + 1, g, w))
        break
if fails:
    sys.exit("FAIL (seed %d, %d trials): %s" % (seed, len(cases), "; ".join(fails)))
print("ok (seed %d, %d trials)" % (seed, len(cases)))
EOF
