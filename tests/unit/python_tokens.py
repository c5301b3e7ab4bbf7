"""Prints the byte ranges of the STRING and COMMENT tokens of a Python file,
one "S|C line col endline endcol" a line (lines from 1, byte columns from 0),
or "SKIP" for a file that has f-strings or does not tokenize."""
import sys
import tokenize

def main(path):
    with open(path, 'rb') as f:
        raw = f.read()
    try:
        lines = raw.decode('utf-8').splitlines(keepends=True)
        toks = list(tokenize.generate_tokens(iter(lines).__next__))
    except Exception:
        print("SKIP")
        return
    out = []
    for t in toks:
        if t.type == tokenize.STRING:
            prefix = t.string[:t.string.find(t.string[-1])]
            if 'f' in prefix.lower():
                print("SKIP")
                return
            kind = 'S'
        elif t.type == tokenize.COMMENT:
            kind = 'C'
        else:
            continue
        (sl, sc), (el, ec) = t.start, t.end
        sc = len(lines[sl - 1][:sc].encode('utf-8'))
        ec = len(lines[el - 1][:ec].encode('utf-8'))
        out.append("%s %d %d %d %d" % (kind, sl, sc, el, ec))
    print("\n".join(out))

main(sys.argv[1])
