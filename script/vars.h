// Variables and scopes: where the variables of every scope live and how a
// name finds its variable.
#pragma once

#include "core.h"
#include "script.h"

// One script's s: scope: its scope item, then its Dictionary.
struct script_vars_rec {
    dict_item_rec scope_item;
    dict_rec vars;
};

// The g: scope.
extern dict_rec global_vars_dict;
// The s: scopes, entry 1 for script id 1 (script_vars_rec items).
extern grow_array_rec script_vars_table;

// The variable of a name with or without a scope prefix, or NULL; with
// htp the scope's table is stored there and the lookup is for writing.
dict_item_rec *var_lookup(const char_u *name, hash_table_rec **htp);
