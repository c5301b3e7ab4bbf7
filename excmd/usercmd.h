// User-defined commands.
#pragma once

#include "core.h"
#include "excmd.h"

// The lookup of a typed user command name: sets the command index, the
// flags and the user command index in eap. The end of the matched name, or
// NULL when it is ambiguous.
char_u *usercmd_find(excmd_arg_rec *eap, char_u *name_end, int16_t *full);
// Runs the user command found for eap with its special words replaced.
void usercmd_execute(excmd_arg_rec *eap);
// Frees every command of a list.
void usercmd_free_all(grow_array_rec *gap);

// Completion: the idx-th user command name (the buffer's first), attribute
// name of ":command", "-nargs" value and "-complete" name; NULL after the last.
char_u *usercmd_name_source(expand_rec *xp, int idx);
char_u *usercmd_attr_name_source(expand_rec *xp, int idx);
char_u *usercmd_nargs_source(expand_rec *xp, int idx);
char_u *usercmd_complete_name_source(expand_rec *xp, int idx);
// A "-complete" value (vallen bytes): the kind and the custom function
// name (*karg, the old one freed); 0 after E180, E467 or E468.
int usercmd_parse_complete(const char_u *val, size_t vallen, int16_t *kind, char_u **karg);
// The completion kind (0 none), its argument and the defining script of
// the user command that eap found.
void usercmd_completion_of(const excmd_arg_rec *eap, int *kind, char_u **arg, int *script_id);
