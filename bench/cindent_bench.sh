#!/usr/bin/env bash
# C indenting on code nobody here wrote: the C examples under
# /usr/share/doc and a few headers under /usr/include are normalised with
# GNU indent's kernel style ("indent -linux"), stripped of all leading
# white space and indented again by the editor with "gg=G" ('cindent',
# 'shiftwidth' 8, 'tabstop' 8, 'noexpandtab', the default 'cinoptions').
# Reports the share of non-blank lines whose indent (in screen columns)
# agrees with the normalised file, and the differing lines by construct.
# Two more runs are shown beside it: with 'cinoptions' ":0" (case labels
# at the switch's level, as the kernel style puts them), and with the
# closest the options come to the kernel style (":0,t0,p0,+4,(0": also
# return types and old-style parameter declarations in column 0,
# continuation lines 4 columns in, lines in parentheses after the "(").
#
#   bench/cindent_bench.sh [JUB] [-v]   (default: build/jub, built if missing)
#   -v lists every differing line (file:line, expected and given indent);
#   KEEP=1 in the environment keeps the work directory (its name is shown).
set -eu
verbose=0
if [ "${2:-}" = -v ] || [ "${1:-}" = -v ]; then verbose=1; fi
[ "${1:-}" = -v ] && set -- "${2:-}"
. "$(dirname "$0")/bench_common.sh" "${1:-}"
command -v indent > /dev/null || { echo "needs GNU indent (apt package indent)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/jubcindent.XXXXXX")
[ -n "${KEEP:-}" ] && echo "work: $work" || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/norm" "$work/in" "$work/out0" "$work/outc" "$work/outk" "$work/home" "$work/tmp"

n=0
{
  find /usr/share/doc -name '*.c' -type f 2>/dev/null | sort
  for h in zlib.h zconf.h stdio.h stdlib.h string.h regex.h search.h; do
    [ -f "/usr/include/$h" ] && echo "/usr/include/$h"
  done
} > "$work/list"
while IFS= read -r src; do
  n=$((n + 1))
  name=$(printf '%03d_%s' "$n" "$(basename "$src")")
  if ! indent -linux -st < "$src" > "$work/norm/$name" 2> /dev/null; then
    rm -f "$work/norm/$name"
    continue
  fi
  sed 's/^[ \t]*//' "$work/norm/$name" > "$work/in/$name"
done < "$work/list"

reindent() {   # reindent OUTDIR CINOPTIONS
  local out=$1 cino=$2 f
  for f in "$work/in"/*; do
    cp "$f" "$out/"
    env HOME="$work/home" TMPDIR="$work/tmp" timeout 120 "$jub" -u NONE -N -n -es \
      -c "set cindent shiftwidth=8 tabstop=8 noexpandtab cinoptions=$cino" \
      -c 'normal gg=G' -c 'wq' "$out/$(basename "$f")" > /dev/null 2>&1 || echo "failed: $f"
  done
}
t0=$(now)
reindent "$work/out0" ""
t1=$(now)
reindent "$work/outc" ":0"
reindent "$work/outk" ":0,t0,p0,+4,(0"

python3 - "$work" "$verbose" "$(echo "$t1 - $t0" | bc -l)" <<'EOF'
import os, re, sys
work, verbose, secs = sys.argv[1], sys.argv[2] == "1", float(sys.argv[3])

def width(line):
    col = 0
    for ch in line:
        if ch == ' ': col += 1
        elif ch == '\t': col += 8 - col % 8
        else: break
    return col

def classify(lines):
    """The construct of each line of the normalised file."""
    kinds, stack = [], []          # stack: kind of each open brace
    in_comment = False; paren = 0; prev_code = ""; prev_backslash = False
    for raw in lines:
        s = raw.strip()
        kind = None
        if in_comment or s.startswith("/*") or s.startswith("//") or s.startswith("*"):
            kind = "comments"
        elif prev_backslash or s.startswith("#"):
            kind = "#if and macros"
        elif paren > 0:
            kind = "multi-line conditions and calls"
        elif re.match(r"(case\b|default\s*:)", s) or (stack and stack[-1] == "switch"):
            kind = "switch/case"
        elif re.match(r"(do\b|\}\s*while\b)", s):
            kind = "do/while"
        elif re.match(r"(else\b|\}\s*else\b|if\b)", s) or re.match(r"(if|else|for|while)\b", prev_code):
            kind = "if/else and loops"
        elif stack and stack[-1] == "init":
            kind = "struct initialisers"
        elif prev_code and not re.search(r"[;{}:]\s*$", prev_code) and not prev_code.startswith("#"):
            kind = "continued statements"
        elif not stack:
            kind = "top-level declarations"
        else:
            kind = "plain statements and braces"
        kinds.append(kind)
        # advance the scan state over the code of the line
        code = re.sub(r'"(\\.|[^"\\])*"', '""', raw)
        code = re.sub(r"'(\\.|[^'\\])*'", "''", code)
        i = 0; text = ""
        while i < len(code):
            if in_comment:
                j = code.find("*/", i)
                if j < 0: i = len(code); break
                in_comment = False; i = j + 2; continue
            if code.startswith("/*", i): in_comment = True; i += 2; continue
            if code.startswith("//", i): break
            text += code[i]; i += 1
        if not s.startswith("#") and not prev_backslash:
            for m in re.finditer(r"[(){}]", text):
                c = m.group(0)
                if c == "(": paren += 1
                elif c == ")": paren = max(0, paren - 1)
                elif c == "{":
                    before = text[:m.start()]
                    if re.search(r"\bswitch\b", before) or (not before.strip() and re.search(r"\bswitch\b", prev_code)):
                        stack.append("switch")
                    elif re.search(r"=\s*$", before) or (stack and stack[-1] == "init") or (not before.strip() and prev_code.endswith("=")):
                        stack.append("init")
                    else:
                        stack.append("block")
                elif c == "}" and stack: stack.pop()
        prev_backslash = raw.rstrip().endswith("\\")
        if text.strip():
            prev_code = text.strip()
    return kinds

def compare(outdir):
    total = agree = 0; by_kind = {}; diffs = []
    for name in sorted(os.listdir(os.path.join(work, "norm"))):
        want = open(os.path.join(work, "norm", name), errors="replace").read().split("\n")
        p = os.path.join(work, outdir, name)
        got = open(p, errors="replace").read().split("\n") if os.path.exists(p) else []
        kinds = classify(want)
        for i, line in enumerate(want):
            if not line.strip(): continue
            total += 1
            k = kinds[i]
            tot, bad = by_kind.get(k, (0, 0))
            g = got[i] if i < len(got) else ""
            if i < len(got) and width(g) == width(line):
                agree += 1; by_kind[k] = (tot + 1, bad)
            else:
                by_kind[k] = (tot + 1, bad + 1)
                diffs.append("[%s] %s:%d: want %d got %d: %s" % (k, name, i + 1, width(line), width(g), line.strip()[:60]))
    return total, agree, by_kind, diffs

files = len(os.listdir(os.path.join(work, "norm")))
for outdir, title in (("out0", "default 'cinoptions'"), ("outc", "'cinoptions' :0"),
                      ("outk", "'cinoptions' :0,t0,p0,+4,(0")):
    total, agree, by_kind, diffs = compare(outdir)
    print("%s: %d files, %d non-blank lines, %d agree (%.1f%%)" % (title, files, total, agree, 100.0 * agree / max(total, 1)))
    ctot, cbad = by_kind.get("comments", (0, 0))
    print("  without comment lines: %d lines, %d agree (%.1f%%)" % (total - ctot, agree - (ctot - cbad),
          100.0 * (agree - (ctot - cbad)) / max(total - ctot, 1)))
    for k, (tot, bad) in sorted(by_kind.items(), key=lambda kv: -kv[1][1]):
        print("  %-34s %6d lines %6d differ (%.1f%%)" % (k, tot, bad, 100.0 * bad / max(tot, 1)))
    if verbose:
        for d in diffs: print("    " + d)
print("time for the first pass (start, gg=G, write): %.2f s" % secs)
EOF
