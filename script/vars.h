// Variables and scopes: where the variables of every scope live and how a
// name finds its variable.
#pragma once

#include "core.h"
#include "script.h"

// One script's s: scope: its scope item, then its Dictionary. Each lives in
// a block of its own, so that growing the table never moves a scope.
struct script_vars_rec {
    dict_item_rec scope_item;
    dict_rec vars;
};

// The variables' scopes and the look-up table of the short v: names.
struct vars_state_rec {
    // The g: scope and its scope item.
    dict_rec global_vars_dict{};
    dict_item_rec global_scope_item{};
    // The s: scopes: pointers to script_vars_rec, entry 0 for script id 1.
    grow_array_rec script_vars_table{};
    // The hash table of v: names usable without "v:" (count, errmsg, ...),
    // filled when the v: variables are set up.
    hash_table_rec vvar_compat_names{};
    // Bit c - 'a' set for each lower-case first letter of those names: a name
    // starting otherwise needs no look-up there.
    uint32_t vvar_compat_letters = 0;
};
extern vars_state_rec vars_state;
// Puts every member of vars_state back to its start-up value: for a clean
// start before the scopes are set up again (it frees nothing).
void vars_state_reset(void);

// Prepares a scope: its table, a pinned reference count, and the scope
// item that is the value of the bare prefix.
void scope_dict_init(dict_rec *d, dict_item_rec *scope_item);
// Makes scope_item the fixed, read-only, nameless entry that holds d.
void scope_item_attach(dict_rec *d, dict_item_rec *scope_item);
// A new scope Dictionary of a buffer, window or tab page (pinned), or NULL
// when out of memory.
dict_rec *scope_dict_new(void);
// Deletes every variable of a buffer's, window's or tab page's scope *dp;
// the scope stays usable. While a map() or filter() walks it, the walk
// keeps the old Dictionary with its variables (they go with its last
// reference) and *dp becomes a new empty one.
void scope_dict_clear(dict_rec **dp);
// The owner of the scope goes: its variables die and the pin is dropped, so
// that a value still referring to the Dictionary keeps an empty one (while
// a map() or filter() walks it, the variables go with its last reference
// instead). NULL does nothing.
void scope_dict_free(dict_rec *d);

// The scope table of a name (with or without a prefix) and in *varname the
// name after the prefix; NULL when the name has no scope.
hash_table_rec *var_scope_table(const char_u *name, const char_u **varname);
// The variable varname in ht: an empty name gives the scope item of the
// table's prefix. Reading a missing autoload name may source its script.
dict_item_rec *var_lookup_in_table(hash_table_rec *ht, const char_u *varname, int writing);
// The variable of a name with or without a scope prefix, or NULL; with
// htp the scope's table is stored there and the lookup is for writing.
dict_item_rec *var_lookup(const char_u *name, hash_table_rec **htp);
// var_lookup(name, NULL) for a change in place, with *in_vvars set when the
// name's scope is v: (whose variables convert to their own type).
dict_item_rec *var_lookup_to_change(const char_u *name, int *in_vvars);
// var_hint_rec (include/script.h) keeps what a look-up of one name found.
// var_lookup of a name to read, answered from hint when what it kept is
// still what a look-up would find; else looked up and kept in hint.
dict_item_rec *var_lookup_hinted(const char_u *name, var_hint_rec *hint);
// The variable hint says name finds, when what it kept still holds and
// was a variable; NULL otherwise (then var_lookup_hinted answers).
dict_item_rec *var_hint_found(const char_u *name, const var_hint_rec *hint);
// As set_var of the Number n to the variable name found through hint,
// when the hint holds and finds a Number variable that may be set: TRUE
// when done, else nothing is done (set_var answers).
int var_set_number_hinted(const char_u *name, const var_hint_rec *hint, int32_t n);
// Assigns tv to the variable name, creating it: with copy the caller keeps
// tv, else the variable takes it over (tv is then emptied). Errors are
// reported and leave both the variable and tv as they were.
void set_var(const char_u *name, tv_rec *tv, int copy);
// 1 after E46 when a variable with these entry flags may not be set.
int check_var_readonly(int flags, const char_u *name);
// 1 after E46, E741 or E742 when the value of a variable or Dictionary
// entry may not be replaced: it is read-only or its value locked.
int check_item_settable(const dict_item_rec *di, const char_u *name);
// 1 after E46, E741 or E742 when a variable or Dictionary entry may not be
// removed: it is read-only, lives in a record of its own (fixed), or it or
// its value is locked.
int check_item_removable(const dict_item_rec *di, const char_u *name);
// The Dictionary of a scope's table (every scope table is one's).
dict_rec *scope_dict_of_table(hash_table_rec *ht);
// Removes the variable of slot hi from ht and frees it.
void var_delete_item(hash_table_rec *ht, hash_item_rec *hi);
// Frees every variable of a table with its value; hash_setup before reuse.
void var_table_clear(hash_table_rec *ht);
// Frees every variable that is not fixed (values released with release).
void var_table_release(hash_table_rec *ht, int release);
// Makes the s: table hold scopes up to script id id.
void script_vars_grow(int id);
// One ":let" listing line of variable v with its prefix ("b:", "" ...).
void var_list_one(dict_item_rec *v, const char *prefix);
// Writes a listing line: type is a TV_ type, value the value's text (a
// copy is written: a ":redir" into the variable may change it meanwhile).
void var_list_line(int type, const char_u *value, const char_u *name, const char *prefix);
// TRUE when a variable name proper holds only letters, digits (not first),
// "_" and "#".
int var_name_is_valid(const char_u *varname);
// Scope letter of the table ht: 'g', 'v', 's', 'b', 'w', 't', 'l', 'a', or 0.
int var_table_scope_letter(hash_table_rec *ht);

// The v: scope's table and scope item (owned by the v: variables).
hash_table_rec *vvar_table_hash(void);
dict_item_rec *vvar_scope_item(void);
