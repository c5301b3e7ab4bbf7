// Insert-mode completion.
#pragma once

#include "core.h"
#include "display/popupmenu.h"

struct tv_rec;
struct list_rec;

// The CTRL-X sub-mode: 0 keywords, 1 after CTRL-X, 2 scrolling, 3 whole
// lines, 4 file names, 8 finished, 11 command line, 12 'completefunc',
// 13 'omnifunc', 14 spelling; 0x100 set: tags (261), path patterns (262),
// definitions (263), dictionary (265), thesaurus (266).
// Shared by Insert mode and the completion code (separate files) and read
// on every key while completing.
extern int16_t compl_submode;

// Adds a word of len bytes (-1: up to the NUL) found by a source outside
// this module, its case adapted to the typed text ('infercase'); dir is the
// search direction. OK, or FAIL to stop adding.
int compl_add_match_infercase(int len, int icase, int dir, const char_u *word);

// A completion is under way (matches exist or are being found).
int compl_is_active(void);
// Clears the state (Insert mode starts with this).
void compl_clear(void);
void compl_free_matches(void);
// CTRL-X.
void compl_enter_ctrl_x(void);
// Every Insert-mode key first: typing, Backspace, CTRL-L, CTRL-Y and Enter
// while the menu shows; 1 when the key was used up.
int compl_pre_handle_key(int c);
// Then: ends or switches the sub-mode for the key; 1 when used up.
int compl_prepare_key(int c);
// Whether the key is valid in the current sub-mode.
int compl_key_valid(int c);
// Whether the key starts or moves a completion in the current sub-mode.
int compl_key_completes(int c);
// CTRL-E and CTRL-Y scroll (after CTRL-X).
int compl_scrolling(void);
// Starts or continues a completion for the key; 0 on failure.
int ins_complete(int c);
// Backspaces over the text a completion inserted.
void compl_delete_inserted(void);
// complete(): starts a completion at the byte column startcol of the
// cursor line with the List's items as matches (the typed text stays the
// first entry), inserts the first match and shows the menu.
void compl_start_with_list(colnr_t startcol, list_rec *l);
// complete_add(): adds a String or a Dictionary ("word", "abbr", "menu",
// "kind", "info", "icase", "dup") as a match; 0 nothing added, 1 added,
// 2 an equal match was there.
int compl_add_script_item(tv_rec *tv);
// complete_check(): 1 when a typed key (other than one that goes on
// completing) or an interrupt should stop the search for matches.
int compl_poll_keys(void);
// Places the menu again (after the screen changed size).
void compl_popup_redisplay(void);

// ---- For the search through included files ----
// Completion continues a word found before.
int compl_include_adding(void);
// The length of the typed text searched for.
int compl_include_typed_len(void);
// Completion wants lines starting with the typed text.
int compl_include_sol(void);
// Adds a word found in fname (NULL: the current buffer); 0 ends the search.
int compl_add_include_match(int len, const char_u *fname, int dir, int continued, const char_u *word);
// The bytes a match joined with the next line's first word may have (its
// NUL included).
constexpr int COMPL_JOIN_SIZE = 1025;
// Joins the first word of the line next to word (n bytes, in a buffer of
// size bytes), as joining lines would: a blank between them (none before a
// ")" or after a Tab, two after a sentence end with 'joinspaces'), the
// word cut to fit. The new length, or n when the next line has no word.
int compl_join_next_word(char_u *word, int n, int size, const char_u *next);
// A note on the last row while a source is searched ("Scanning ...").
void compl_scan_note(const char *text);
// 1 when the search is to end (keys typed, an interrupt).
int compl_include_poll(void);
