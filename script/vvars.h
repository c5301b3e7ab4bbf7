// Predefined v: variables: the editor's information for scripts, set by
// the subsystems that own it.
#pragma once

#include "core.h"
#include "script.h"

struct excmd_arg_rec;

// Row numbers of the v: variables.
enum {
    VV_COUNT, VV_COUNT1, VV_PREVCOUNT, VV_ERRMSG, VV_WARNINGMSG, VV_STATUSMSG, VV_SHELL_ERROR,
    VV_THIS_SESSION, VV_VERSION, VV_LNUM, VV_TERMRESPONSE, VV_FNAME, VV_LANG, VV_LC_TIME, VV_CTYPE,
    VV_CC_FROM, VV_CC_TO, VV_FNAME_IN, VV_FNAME_OUT, VV_FNAME_NEW, VV_FNAME_DIFF, VV_CMDARG,
    VV_FOLDSTART, VV_FOLDEND, VV_FOLDDASHES, VV_FOLDLEVEL, VV_PROGNAME, VV_SERVERNAME, VV_DYING,
    VV_EXCEPTION, VV_THROWPOINT, VV_REG, VV_CMDBANG, VV_INSERTMODE, VV_VAL, VV_KEY, VV_PROFILING,
    VV_FCS_REASON, VV_FCS_CHOICE, VV_BEVAL_BUFNR, VV_BEVAL_WINNR, VV_BEVAL_LNUM, VV_BEVAL_COL,
    VV_BEVAL_TEXT, VV_SCROLLSTART, VV_SWAPNAME, VV_SWAPCHOICE, VV_SWAPCOMMAND, VV_CHAR,
    VV_LEN
};

// The version number scripts see in v:version.
constexpr int32_t VVAR_VERSION_NUMBER = 700;

// Sets up the g: and v: scopes, the compatibility names and the table of
// user functions; once, before any option is set.
void script_startup_init(void);
// The name of a v: variable (without "v:").
const char_u *vvar_name(int idx);
// Stores a Number in a v: variable / reads it.
void vvar_set_number(int idx, int32_t n);
int32_t vvar_get_number(int idx);
// The text of a v: variable ("" when empty; a Number as decimal text).
char_u *vvar_get_string(int idx);
// Replaces the String of a v: variable by a copy of len bytes of text
// (-1: all); NULL stores NULL.
void vvar_set_string(int idx, const char_u *text, int len);
// v:prevcount takes the old v:count, then v:count and v:count1 the counts.
void vvar_set_counts(int32_t count, int32_t count1);
// v:register becomes the register name ('"' for NUL or a blank).
void vvar_set_register(int name);
// With NULL the text of v:exception (v:throwpoint); otherwise stores the
// pointer itself (the caller owns both texts) and returns NULL.
char_u *vvar_exception(char_u *text);
char_u *vvar_throwpoint(char_u *text);
// Builds v:cmdarg from the "++" arguments of eap and returns the previous
// text; with a NULL eap frees the current text, stores old and returns NULL.
char_u *vvar_set_cmdarg(excmd_arg_rec *eap, char_u *old);
// The row's value itself: map(), filter() and 'spellsuggest' store their
// value there (without a reference) between vvar_save and restore_jubvar.
tv_rec *vvar_value_of(int idx);
// Moves the row's value into *save, its reference with it (the row keeps
// the type and an empty payload); v:val and v:key join the v: scope while
// exposed.
void vvar_save(int idx, tv_rec *save);
// Releases the row's value and puts the saved one back.
void restore_jubvar(int idx, tv_rec *save);
