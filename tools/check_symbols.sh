#!/usr/bin/env bash
# Checks the object files of a build: fails when a symbol is defined in two
# objects, or when a weak definition is left.
# Usage: tools/check_symbols.sh [BUILD_DIR]   (default: build-test)
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-test}
objdir=$build/CMakeFiles/jubobj.dir
[ -d "$objdir" ] || { echo "check_symbols: no objects in $objdir" >&2; exit 2; }
status=0
# Only objects of sources that still exist: a removed file leaves its object.
objs=()
while IFS= read -r o; do
    src=${o#"$objdir"/}
    src=${src%.o}
    [ -f "$here/$src" ] && objs+=("$o")
done < <(find "$objdir" -name '*.o' | sort)

# Defined external symbols, one "symbol object" a line.
defs=$(for o in "${objs[@]}"; do
    nm --defined-only -g "$o" | awk -v o="${o#"$objdir"/}" '$2 ~ /^[TDBRVW]$/ {print $3, $2, o}'
done)

# Inline functions and variables of headers are merged by the linker (u/V/W
# in every object that uses them); only strong definitions count.
strong_dups=$(echo "$defs" | awk '$2 ~ /^[TDBR]$/ {print $1}' | sort | uniq -d)
for s in $strong_dups; do
    echo "defined twice: $(echo "$s" | c++filt) in $(echo "$defs" | awk -v s="$s" '$1 == s {printf "%s ", $3}')"
    status=1
done

# Weak definitions outside headers' inline code would let one definition
# silently replace another.
if grep -rn --include='*.cpp' --include='*.h' '__attribute__((weak))' \
    "$here"/{core,storage,display,editing,pattern,excmd,script,syntax,platform,host,include} 2>/dev/null; then
    echo "weak definitions are not allowed"
    status=1
fi

[ $status -eq 0 ] && echo "check_symbols: ok"
exit $status
