// The handlers of the built-in script functions, one group per family.
// Each takes the evaluated arguments (ended by a value of type Unknown)
// and the result, preset to the Number 0; see evalfunc.h.
#pragma once

#include "script.h"

// The stubs of features this build leaves out.
void f_cscope_connection(tv_rec *argvars, tv_rec *rettv);
void f_iconv(tv_rec *argvars, tv_rec *rettv);
void f_reltime(tv_rec *argvars, tv_rec *rettv);
void f_reltimestr(tv_rec *argvars, tv_rec *rettv);
void f_remote_expr(tv_rec *argvars, tv_rec *rettv);
void f_remote_foreground(tv_rec *argvars, tv_rec *rettv);
void f_remote_peek(tv_rec *argvars, tv_rec *rettv);
void f_remote_read(tv_rec *argvars, tv_rec *rettv);
void f_remote_send(tv_rec *argvars, tv_rec *rettv);
void f_server2client(tv_rec *argvars, tv_rec *rettv);
void f_serverlist(tv_rec *argvars, tv_rec *rettv);
void f_test(tv_rec *argvars, tv_rec *rettv);

// Lists and Dictionaries.
void f_add(tv_rec *argvars, tv_rec *rettv);
void f_copy(tv_rec *argvars, tv_rec *rettv);
void f_count(tv_rec *argvars, tv_rec *rettv);
void f_deepcopy(tv_rec *argvars, tv_rec *rettv);
void f_empty(tv_rec *argvars, tv_rec *rettv);
void f_extend(tv_rec *argvars, tv_rec *rettv);
void f_get(tv_rec *argvars, tv_rec *rettv);
void f_has_key(tv_rec *argvars, tv_rec *rettv);
void f_index(tv_rec *argvars, tv_rec *rettv);
void f_insert(tv_rec *argvars, tv_rec *rettv);
void f_items(tv_rec *argvars, tv_rec *rettv);
void f_join(tv_rec *argvars, tv_rec *rettv);
void f_keys(tv_rec *argvars, tv_rec *rettv);
void f_len(tv_rec *argvars, tv_rec *rettv);
void f_max(tv_rec *argvars, tv_rec *rettv);
void f_min(tv_rec *argvars, tv_rec *rettv);
void f_range(tv_rec *argvars, tv_rec *rettv);
// The first and last Number of range() with these arguments and its step;
// 0 (with the error given) when range() fails.
int range_bounds(tv_rec *argvars, int64_t *first, int64_t *last, int64_t *step);
void f_remove(tv_rec *argvars, tv_rec *rettv);
void f_reverse(tv_rec *argvars, tv_rec *rettv);
void f_values(tv_rec *argvars, tv_rec *rettv);

// map(), filter(), sort() and function values.
void f_call(tv_rec *argvars, tv_rec *rettv);
// Works on a private copy of the text with leading blanks skipped, freed before returning, so the
// parse does not depend on the argument keeping its string. A missing text or a failed parse
// forces the result back to the Number 0, since the parser may have written to it already. Text
// left over after a complete expression gives E488, but the value parsed so far stays in the
// result: "1 2" reports the error and still yields 1.
void f_eval(tv_rec *argvars, tv_rec *rettv);
// Shares its walk with f_map, but an item goes when the expression gives 0: [1, 2, 3] with "v:val
// > 1" becomes [2, 3]. The next List item is fetched before the current one is deleted, and a
// Dictionary's table is frozen so that removals cannot disturb the slot walk. Only the fixed bit
// on the container refuses the call; a locked item ends the walk there. Removals made before an
// error or interrupt are not undone, and the result is the same container, not a copy.
void f_filter(tv_rec *argvars, tv_rec *rettv);
// Checks the name without calling anything. An empty name or one starting with a digit gives E475,
// and a name that matches no function gives E700; in both cases the result keeps its preset Number
// 0. On success the result owns its own copy of the name, so it does not depend on the argument's
// string.
void f_function(tv_rec *argvars, tv_rec *rettv);
// Neither reads its arguments nor sets a result, so the script sees the preset 0. The work is all
// in script_gc_collect.
void f_garbagecollect(tv_rec *argvars, tv_rec *rettv);
// Sets the result to -1 before anything else, because the preset 0 would mean "not locked"; a
// parse failure, trailing text, a range or a missing key therefore all leave -1. A plain variable
// counts as locked when either its own flag or its value is locked, while a List or Dictionary
// item is judged by its value alone. A name accepted by var_check_changedtick reports 1 without a
// lookup. The parsed lvalue is cleared before the text it was parsed from is freed.
void f_islocked(tv_rec *argvars, tv_rec *rettv);
// Replaces each value as it goes, so an error halfway leaves a mixed container: if "v:val * 2"
// were interrupted after the first item of [1, 2, 3], the List would be [2, 2, 3]. A new value
// starts with its lock cleared. The flag for shown errors is zeroed for the walk, so that only
// errors from this expression stop it, and the earlier state is merged back afterwards. v:val and
// v:key are saved and restored, which lets calls nest.
void f_map(tv_rec *argvars, tv_rec *rettv);
// Sorts an array of positions and relinks the List only at the end, so an interrupt or a failed
// result leaves the order untouched. Equal items keep their order because the merge takes the left
// one on a tie. A comparison function is first tried on the first two items, and E702 is given if
// that fails. Ignoring case folds letters to upper case, which also moves them against other
// characters: "_" (95) sorts before "a" (97), but after it once "a" counts as 65. Lists shorter
// than two return before the second argument is examined.
void f_sort(tv_rec *argvars, tv_rec *rettv);
// Takes over the buffer when tv2string allocated one, and otherwise duplicates the text, which may
// lie in a local number buffer that ends with the call. Without any text the result is still a
// String, holding a null pointer.
void f_string(tv_rec *argvars, tv_rec *rettv);
// Writes only the number and relies on the result being preset to type Number. The codes are fixed
// by the switch, not taken from the TV_ constants, so reordering those does not change what
// scripts see: a List gives 3 and a Dictionary 4. Any other type gives E685 and leaves the preset
// 0, the same value as for a Number.
void f_type(tv_rec *argvars, tv_rec *rettv);

// Strings.
void f_byteidx(tv_rec *argvars, tv_rec *rettv);
void f_char2nr(tv_rec *argvars, tv_rec *rettv);
void f_escape(tv_rec *argvars, tv_rec *rettv);
void f_match(tv_rec *argvars, tv_rec *rettv);
void f_matchend(tv_rec *argvars, tv_rec *rettv);
void f_matchlist(tv_rec *argvars, tv_rec *rettv);
void f_matchstr(tv_rec *argvars, tv_rec *rettv);
void f_nr2char(tv_rec *argvars, tv_rec *rettv);
void f_printf(tv_rec *argvars, tv_rec *rettv);
void f_repeat(tv_rec *argvars, tv_rec *rettv);
void f_split(tv_rec *argvars, tv_rec *rettv);
void f_str2nr(tv_rec *argvars, tv_rec *rettv);
void f_stridx(tv_rec *argvars, tv_rec *rettv);
void f_strlen(tv_rec *argvars, tv_rec *rettv);
void f_strpart(tv_rec *argvars, tv_rec *rettv);
void f_strridx(tv_rec *argvars, tv_rec *rettv);
void f_strtrans(tv_rec *argvars, tv_rec *rettv);
void f_submatch(tv_rec *argvars, tv_rec *rettv);
void f_substitute(tv_rec *argvars, tv_rec *rettv);
void f_tolower(tv_rec *argvars, tv_rec *rettv);
void f_toupper(tv_rec *argvars, tv_rec *rettv);
void f_tr(tv_rec *argvars, tv_rec *rettv);

// Buffers, windows and tab pages.
void f_argc(tv_rec *argvars, tv_rec *rettv);
void f_argidx(tv_rec *argvars, tv_rec *rettv);
void f_argv(tv_rec *argvars, tv_rec *rettv);
void f_bufexists(tv_rec *argvars, tv_rec *rettv);
void f_buffer_name(tv_rec *argvars, tv_rec *rettv);
void f_buffer_number(tv_rec *argvars, tv_rec *rettv);
void f_buflisted(tv_rec *argvars, tv_rec *rettv);
void f_bufloaded(tv_rec *argvars, tv_rec *rettv);
void f_bufwinnr(tv_rec *argvars, tv_rec *rettv);
void f_getbufvar(tv_rec *argvars, tv_rec *rettv);
void f_gettabwinvar(tv_rec *argvars, tv_rec *rettv);
void f_getwinvar(tv_rec *argvars, tv_rec *rettv);
void f_last_buffer_nr(tv_rec *argvars, tv_rec *rettv);
void f_setbufvar(tv_rec *argvars, tv_rec *rettv);
void f_settabwinvar(tv_rec *argvars, tv_rec *rettv);
void f_setwinvar(tv_rec *argvars, tv_rec *rettv);
void f_tabpagebuflist(tv_rec *argvars, tv_rec *rettv);
void f_tabpagenr(tv_rec *argvars, tv_rec *rettv);
void f_tabpagewinnr(tv_rec *argvars, tv_rec *rettv);
void f_winbufnr(tv_rec *argvars, tv_rec *rettv);
void f_wincol(tv_rec *argvars, tv_rec *rettv);
void f_winheight(tv_rec *argvars, tv_rec *rettv);
void f_winline(tv_rec *argvars, tv_rec *rettv);
void f_winnr(tv_rec *argvars, tv_rec *rettv);
void f_winrestcmd(tv_rec *argvars, tv_rec *rettv);
void f_winrestview(tv_rec *argvars, tv_rec *rettv);
void f_winsaveview(tv_rec *argvars, tv_rec *rettv);
void f_winwidth(tv_rec *argvars, tv_rec *rettv);

// Lines, cursor and positions.
void f_append(tv_rec *argvars, tv_rec *rettv);
void f_byte2line(tv_rec *argvars, tv_rec *rettv);
void f_changenr(tv_rec *argvars, tv_rec *rettv);
void f_cindent(tv_rec *argvars, tv_rec *rettv);
void f_col(tv_rec *argvars, tv_rec *rettv);
void f_cursor(tv_rec *argvars, tv_rec *rettv);
void f_diff_filler(tv_rec *argvars, tv_rec *rettv);
void f_diff_hlID(tv_rec *argvars, tv_rec *rettv);
void f_foldclosed(tv_rec *argvars, tv_rec *rettv);
void f_foldclosedend(tv_rec *argvars, tv_rec *rettv);
void f_foldlevel(tv_rec *argvars, tv_rec *rettv);
void f_foldtext(tv_rec *argvars, tv_rec *rettv);
void f_foldtextresult(tv_rec *argvars, tv_rec *rettv);
void f_getbufline(tv_rec *argvars, tv_rec *rettv);
void f_getline(tv_rec *argvars, tv_rec *rettv);
void f_getpos(tv_rec *argvars, tv_rec *rettv);
void f_indent(tv_rec *argvars, tv_rec *rettv);
void f_line(tv_rec *argvars, tv_rec *rettv);
void f_line2byte(tv_rec *argvars, tv_rec *rettv);
void f_lispindent(tv_rec *argvars, tv_rec *rettv);
void f_nextnonblank(tv_rec *argvars, tv_rec *rettv);
void f_prevnonblank(tv_rec *argvars, tv_rec *rettv);
void f_setline(tv_rec *argvars, tv_rec *rettv);
void f_setpos(tv_rec *argvars, tv_rec *rettv);
void f_virtcol(tv_rec *argvars, tv_rec *rettv);

// Searching.
void f_search(tv_rec *argvars, tv_rec *rettv);
void f_searchdecl(tv_rec *argvars, tv_rec *rettv);
void f_searchpair(tv_rec *argvars, tv_rec *rettv);
void f_searchpairpos(tv_rec *argvars, tv_rec *rettv);
void f_searchpos(tv_rec *argvars, tv_rec *rettv);

// Files and directories.
void f_delete(tv_rec *argvars, tv_rec *rettv);
void f_executable(tv_rec *argvars, tv_rec *rettv);
void f_expand(tv_rec *argvars, tv_rec *rettv);
void f_file_readable(tv_rec *argvars, tv_rec *rettv);
void f_filewritable(tv_rec *argvars, tv_rec *rettv);
void f_finddir(tv_rec *argvars, tv_rec *rettv);
void f_findfile(tv_rec *argvars, tv_rec *rettv);
void f_fnamemodify(tv_rec *argvars, tv_rec *rettv);
void f_getcwd(tv_rec *argvars, tv_rec *rettv);
void f_getfperm(tv_rec *argvars, tv_rec *rettv);
void f_getfsize(tv_rec *argvars, tv_rec *rettv);
void f_getftime(tv_rec *argvars, tv_rec *rettv);
void f_getftype(tv_rec *argvars, tv_rec *rettv);
void f_glob(tv_rec *argvars, tv_rec *rettv);
void f_globpath(tv_rec *argvars, tv_rec *rettv);
void f_isdirectory(tv_rec *argvars, tv_rec *rettv);
void f_mkdir(tv_rec *argvars, tv_rec *rettv);
void f_pathshorten(tv_rec *argvars, tv_rec *rettv);
void f_readfile(tv_rec *argvars, tv_rec *rettv);
void f_rename(tv_rec *argvars, tv_rec *rettv);
void f_resolve(tv_rec *argvars, tv_rec *rettv);
void f_simplify(tv_rec *argvars, tv_rec *rettv);
void f_tempname(tv_rec *argvars, tv_rec *rettv);
void f_writefile(tv_rec *argvars, tv_rec *rettv);

// User input and dialogs.
void f_browse(tv_rec *argvars, tv_rec *rettv);
void f_browsedir(tv_rec *argvars, tv_rec *rettv);
void f_confirm(tv_rec *argvars, tv_rec *rettv);
void f_feedkeys(tv_rec *argvars, tv_rec *rettv);
void f_getchar(tv_rec *argvars, tv_rec *rettv);
void f_getcharmod(tv_rec *argvars, tv_rec *rettv);
void f_input(tv_rec *argvars, tv_rec *rettv);
void f_inputdialog(tv_rec *argvars, tv_rec *rettv);
void f_inputlist(tv_rec *argvars, tv_rec *rettv);
void f_inputrestore(tv_rec *argvars, tv_rec *rettv);
void f_inputsave(tv_rec *argvars, tv_rec *rettv);
void f_inputsecret(tv_rec *argvars, tv_rec *rettv);

// System, time and features.
void f_did_filetype(tv_rec *argvars, tv_rec *rettv);
void f_eventhandler(tv_rec *argvars, tv_rec *rettv);
void f_exists(tv_rec *argvars, tv_rec *rettv);
void f_foreground(tv_rec *argvars, tv_rec *rettv);
void f_getfontname(tv_rec *argvars, tv_rec *rettv);
void f_getwinposx(tv_rec *argvars, tv_rec *rettv);
void f_getwinposy(tv_rec *argvars, tv_rec *rettv);
void f_has(tv_rec *argvars, tv_rec *rettv);
void f_hostname(tv_rec *argvars, tv_rec *rettv);
void f_libcall(tv_rec *argvars, tv_rec *rettv);
void f_libcallnr(tv_rec *argvars, tv_rec *rettv);
void f_localtime(tv_rec *argvars, tv_rec *rettv);
void f_strftime(tv_rec *argvars, tv_rec *rettv);
void f_system(tv_rec *argvars, tv_rec *rettv);

// Modes, the command line and completion.
void f_complete(tv_rec *argvars, tv_rec *rettv);
void f_complete_add(tv_rec *argvars, tv_rec *rettv);
void f_complete_check(tv_rec *argvars, tv_rec *rettv);
void f_getcmdline(tv_rec *argvars, tv_rec *rettv);
void f_getcmdpos(tv_rec *argvars, tv_rec *rettv);
void f_getcmdtype(tv_rec *argvars, tv_rec *rettv);
void f_mode(tv_rec *argvars, tv_rec *rettv);
void f_pumvisible(tv_rec *argvars, tv_rec *rettv);
void f_setcmdpos(tv_rec *argvars, tv_rec *rettv);
void f_visualmode(tv_rec *argvars, tv_rec *rettv);

// Highlight, syntax, spelling and mappings.
void f_hasmapto(tv_rec *argvars, tv_rec *rettv);
void f_highlightID(tv_rec *argvars, tv_rec *rettv);
void f_highlight_exists(tv_rec *argvars, tv_rec *rettv);
void f_maparg(tv_rec *argvars, tv_rec *rettv);
void f_mapcheck(tv_rec *argvars, tv_rec *rettv);
void f_matcharg(tv_rec *argvars, tv_rec *rettv);
void f_soundfold(tv_rec *argvars, tv_rec *rettv);
void f_spellbadword(tv_rec *argvars, tv_rec *rettv);
void f_spellsuggest(tv_rec *argvars, tv_rec *rettv);
void f_synID(tv_rec *argvars, tv_rec *rettv);
void f_synIDattr(tv_rec *argvars, tv_rec *rettv);
void f_synIDtrans(tv_rec *argvars, tv_rec *rettv);

// Quickfix, tags, history and registers.
void f_getloclist(tv_rec *argvars, tv_rec *rettv);
void f_getreg(tv_rec *argvars, tv_rec *rettv);
void f_getregtype(tv_rec *argvars, tv_rec *rettv);
void f_histadd(tv_rec *argvars, tv_rec *rettv);
void f_histdel(tv_rec *argvars, tv_rec *rettv);
void f_histget(tv_rec *argvars, tv_rec *rettv);
void f_histnr(tv_rec *argvars, tv_rec *rettv);
void f_setloclist(tv_rec *argvars, tv_rec *rettv);
void f_setqflist(tv_rec *argvars, tv_rec *rettv);
void f_setreg(tv_rec *argvars, tv_rec *rettv);
void f_tagfiles(tv_rec *argvars, tv_rec *rettv);
void f_taglist(tv_rec *argvars, tv_rec *rettv);
