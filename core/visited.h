// What a search through directories has visited: files and names met
// before, and directories searched before for the same rest of a pattern,
// so that each is taken once however many ways lead to it and a loop of
// symbolic links ends. The sets are hash tables of keys owned by the
// table (free them with hash_free_array_keys).
#pragma once

#include "core.h"

// Adds key (copied) to ht; 1 when it was there already.
int visited_add(hash_table_rec *ht, const char *key);

// 1 when dir (known by its device and inode: "" is the current directory)
// was searched before for the same rest of the pattern; else it is noted
// as searched. With star_depths the number after a "**" in rest
// does not count. 0 also when dir cannot be looked up or out of memory.
int visited_dir(hash_table_rec *ht, const char *dir, const char_u *rest, int star_depths);
