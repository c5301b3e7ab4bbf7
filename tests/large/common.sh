# Shared by the large-file cases: the generated file and the round trip of
# a change, its undo and its redo.

# N lines of scrambled numbers written in letters (a for 0 ... j for 9);
# every hundredth line also holds a "1".
make_lines() {
  seq "$1" | awk '{ print ($1 * 7919) % 200003 }' | tr 0-9 a-j | awk 'NR % 100 == 0 { $0 = $0 " 1" } { print }'
}

# The script wrote "done" after the change, "undone" after "u" and
# "redone" after CTRL-R; "orig" is the file before the change and the
# expected result of the change comes on standard input.
check_round_trip() {
  cat > expected
  cmp expected done || { echo "the change gave a different text"; return 1; }
  cmp orig undone || { echo "undo did not give back the file"; return 1; }
  cmp done redone || { echo "redo did not make the change again"; return 1; }
}
