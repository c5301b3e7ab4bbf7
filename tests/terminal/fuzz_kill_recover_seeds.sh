#!/usr/bin/env bash
# The random check of fuzz_kill_recover.sh with another seed: with 60075
# the keys of the third session delete every line. The swap file of an
# empty buffer holds one empty line, and every swap file holds that: the
# check took the old text for the new, and wanted the recovered text empty.
exec env JUB_FUZZ_SEED=60075 bash "$(dirname "$0")/fuzz_kill_recover.sh" "$@"
