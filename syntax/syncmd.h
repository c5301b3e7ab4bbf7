// The ":syntax" command and its sub-commands, and ":ownsyntax".
#pragma once

#include "excmd.h"

// The command line of the ":syntax" command running (for "include").
// A hand-over from ":syntax" to the include code it calls.
extern char_u **syn_command_line;

void ex_syntax(excmd_arg_rec *eap);
// The completion context of the text after ":syntax ": a sub-command name,
// after "case" its words, after "keyword", "region", "match" and "list"
// highlight group names, nothing elsewhere.
void syn_set_completion_context(expand_rec *xp, char_u *arg);
// The index-th name to complete for ":syntax", or NULL past the end.
char_u *syn_completion_name(int idx);
void ex_ownsyntax(excmd_arg_rec *eap);

// Sub-command handlers; syncing is 1 when called from "sync".
void ex_syntax_keyword(excmd_arg_rec *eap, int syncing);
void ex_syntax_match(excmd_arg_rec *eap, int syncing);
void ex_syntax_region(excmd_arg_rec *eap, int syncing);
void ex_syntax_cluster(excmd_arg_rec *eap, int syncing);
void ex_syntax_include(excmd_arg_rec *eap, int syncing);

