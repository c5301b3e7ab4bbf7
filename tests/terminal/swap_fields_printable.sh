#!/usr/bin/env bash
# A swap file planted by someone else (planted.swp: escapes in its user,
# host and file names, a name with an escape of its own) reaches neither the
# screen nor the terminal raw: the E325 message and the "-r" listing show
# every such field in its printable form, also through a pipe.
set -u
jub=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubplant.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/dumps"
fail() { echo "FAIL: $*"; exit 1; }

. "$(dirname "$0")/headless.bash"

printf 'hello\n' > "$scratch/in"
cp "$here/planted.swp" "$scratch/in.swp"
# The question closed without an answer leaves the message on the screen.
run_headless e325 $'dialog 0\nwait 100\ndump e325\nkeys <CR>' in
d="$scratch/dumps/e325.text"
[ -f "$d" ] || fail "no dump"
grep -qF 'file name: ^[[31mred^[]0;t^G/in' "$d" || fail "file name: $(grep 'file name' "$d")"
grep -qF 'user name: ^[[2J^[]0;owned^G   host name: host^[|x~[31m' "$d" \
  || fail "user and host: $(grep 'user name' "$d")"

# The listing goes to the terminal before the screen is taken.
cp "$here/planted.swp" "$scratch/$(printf 'x\033[2Jy.swp')"
run_headless list '' -r
out="$scratch/out.list"
grep -qF 'user name: ^[[2J^[]0;owned^G   host name: host^[|x~[31m' "$out" \
  || fail "listing: $(grep 'user name' "$out" | head -1)"
grep -qF 'x^[[2Jy.swp' "$out" || fail "the swap file's own name is not shown printable"
! LC_ALL=C grep -q $'[\033\007\233]' "$out" || fail "raw control bytes in the listing"

# The same swap file with other bytes in its three names (C1 controls, also
# after a UTF-8 lead byte, CR, LF, DEL, BS, Tab), listed into a pipe and into
# a file: every line ends in CR LF and holds no other control byte; the
# bytes 161 to 255 are printable characters of the editor and stay.
rm -f "$scratch"/*.swp
field() { printf "$3" | dd of="$scratch/in.swp" bs=1 seek="$1" count="$2" conv=notrunc 2>/dev/null; }
cp "$here/planted.swp" "$scratch/in.swp"
field 28 40 'u\033[2J\302\23331m\177\205\r\nx\0'
field 68 40 'h\007\233\010\tz\0'
field 108 16 '\033]0;t\007\302\205/in\0'
listing() {
  (cd "$scratch" && env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" LANG=C LC_ALL=C \
    TERM=dumb ASAN_OPTIONS=detect_leaks=0 timeout 30 "$jub" -r 2>&1 < /dev/null)
}
listing | cat > "$scratch/out.pipe"
listing > "$scratch/out.file"
for out in "$scratch/out.pipe" "$scratch/out.file"; do
  grep -qF $'user name: u^[[2J\302~[31m^?~E^M^@x   host name: h^G~[^H^Iz' "$out" \
    || fail "$(basename "$out"): $(grep -a 'user name' "$out")"
  grep -qF $'file name: ^[]0;t^G\302~E/in' "$out" || fail "$(basename "$out"): $(grep -a 'file name' "$out")"
  [ "$(LC_ALL=C sed 's/\r$//' "$out" | LC_ALL=C tr -d '\n\040-\176\241-\377' | wc -c)" = 0 ] \
    || fail "$(basename "$out"): raw control bytes: $(LC_ALL=C sed 's/\r$//' "$out" | od -c | head)"
done
run_headless e325b $'dialog 0\nwait 100\ndump e325b\nkeys <CR>' in
d="$scratch/dumps/e325b.text"
grep -qF 'user name: u^[[2JÂ~[31m^?~E^M^@x   host name: h^G~[^H^Iz' "$d" || fail "E325: $(grep 'user name' "$d")"
echo ok
