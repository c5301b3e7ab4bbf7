#!/usr/bin/env bash
# Checks the object files of a build: fails when a symbol is defined in two
# objects (a real function next to its stand-in, or two stand-ins), when a
# weak definition is left, or when a folder's standins.cpp defines a symbol
# that its own folder's headers do not declare.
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

# Weak definitions outside headers' inline code are stand-ins of the old
# kind: every stand-in is an ordinary definition now.
if grep -rn --include='*.cpp' --include='*.h' '__attribute__((weak))' \
    "$here"/{core,storage,display,editing,pattern,excmd,script,syntax,platform,host,include} 2>/dev/null; then
    echo "weak definitions are not allowed"
    status=1
fi

# Stand-in files: only <folder>/standins.cpp, and each defines only what its
# folder's headers (or include/<folder>.h) declare.
for f in $(cd "$here" && git ls-files '*standins*'); do
    case $f in
    */standins.cpp) ;;
    tools/*) continue ;;
    *) echo "stand-in file not named <folder>/standins.cpp: $f"; status=1; continue ;;
    esac
    folder=${f%%/*}
    obj=$objdir/$f.o
    [ -f "$obj" ] || continue
    for sym in $(nm --defined-only -g "$obj" | awk '$2 ~ /^[TDBR]$/ {print $3}'); do
        # AddressSanitizer's one-definition markers shadow the real symbols.
        case $sym in __odr_asan*) continue ;; esac
        name=$(echo "$sym" | c++filt | sed 's/(.*//; s/.*:://')
        # The option hook of a folder is declared with the option code.
        [ "$name" = "opt_hook_$folder" ] && continue
        if ! grep -qw -- "$name" "$here/$folder"/*.h "$here/include/$folder.h" 2>/dev/null; then
            echo "$f defines $name, which $folder/ does not declare"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "check_symbols: ok"
exit $status
