// The built-in function table: every built-in script function with the
// least and greatest number of arguments it takes and its handler, sorted
// by name for the binary search of the call machinery; the stubs of the
// features this build leaves out; the refusal that guards the functions
// which change files, run programs or queue input.
#include "core/message.h"
#include "excmd/docmd.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"

// The rows, in ascending byte order of their names (upper case sorts
// before "_", "_" before lower case).
constexpr evalfunc_entry_rec evalfunc_table[] = {
    {"add", 2, 2, f_add},
    {"append", 2, 2, f_append},
    {"argc", 0, 0, f_argc},
    {"argidx", 0, 0, f_argidx},
    {"argv", 0, 1, f_argv},
    {"browse", 4, 4, f_browse},
    {"browsedir", 2, 2, f_browsedir},
    {"bufexists", 1, 1, f_bufexists},
    {"buffer_exists", 1, 1, f_bufexists},
    {"buffer_name", 1, 1, f_buffer_name},
    {"buffer_number", 1, 1, f_buffer_number},
    {"buflisted", 1, 1, f_buflisted},
    {"bufloaded", 1, 1, f_bufloaded},
    {"bufname", 1, 1, f_buffer_name},
    {"bufnr", 1, 2, f_buffer_number},
    {"bufwinnr", 1, 1, f_bufwinnr},
    {"byte2line", 1, 1, f_byte2line},
    {"byteidx", 2, 2, f_byteidx},
    {"call", 2, 3, f_call},
    {"changenr", 0, 0, f_changenr},
    {"char2nr", 1, 1, f_char2nr},
    {"cindent", 1, 1, f_cindent},
    {"col", 1, 1, f_col},
    {"complete", 2, 2, f_complete},
    {"complete_add", 1, 1, f_complete_add},
    {"complete_check", 0, 0, f_complete_check},
    {"confirm", 1, 4, f_confirm},
    {"copy", 1, 1, f_copy},
    {"count", 2, 4, f_count},
    {"cscope_connection", 0, 3, f_cscope_connection},
    {"cursor", 1, 3, f_cursor},
    {"deepcopy", 1, 2, f_deepcopy},
    {"delete", 1, 1, f_delete},
    {"did_filetype", 0, 0, f_did_filetype},
    {"diff_filler", 1, 1, f_diff_filler},
    {"diff_hlID", 2, 2, f_diff_hlID},
    {"empty", 1, 1, f_empty},
    {"escape", 2, 2, f_escape},
    {"eval", 1, 1, f_eval},
    {"eventhandler", 0, 0, f_eventhandler},
    {"executable", 1, 1, f_executable},
    {"exists", 1, 1, f_exists},
    {"expand", 1, 2, f_expand},
    {"extend", 2, 3, f_extend},
    {"feedkeys", 1, 2, f_feedkeys},
    {"file_readable", 1, 1, f_file_readable},
    {"filereadable", 1, 1, f_file_readable},
    {"filewritable", 1, 1, f_filewritable},
    {"filter", 2, 2, f_filter},
    {"finddir", 1, 3, f_finddir},
    {"findfile", 1, 3, f_findfile},
    {"fnamemodify", 2, 2, f_fnamemodify},
    {"foldclosed", 1, 1, f_foldclosed},
    {"foldclosedend", 1, 1, f_foldclosedend},
    {"foldlevel", 1, 1, f_foldlevel},
    {"foldtext", 0, 0, f_foldtext},
    {"foldtextresult", 1, 1, f_foldtextresult},
    {"foreground", 0, 0, f_foreground},
    {"function", 1, 1, f_function},
    {"garbagecollect", 0, 0, f_garbagecollect},
    {"get", 2, 3, f_get},
    {"getbufline", 2, 3, f_getbufline},
    {"getbufvar", 2, 2, f_getbufvar},
    {"getchar", 0, 1, f_getchar},
    {"getcharmod", 0, 0, f_getcharmod},
    {"getcmdline", 0, 0, f_getcmdline},
    {"getcmdpos", 0, 0, f_getcmdpos},
    {"getcmdtype", 0, 0, f_getcmdtype},
    {"getcwd", 0, 0, f_getcwd},
    {"getfontname", 0, 1, f_getfontname},
    {"getfperm", 1, 1, f_getfperm},
    {"getfsize", 1, 1, f_getfsize},
    {"getftime", 1, 1, f_getftime},
    {"getftype", 1, 1, f_getftype},
    {"getline", 1, 2, f_getline},
    {"getloclist", 1, 1, f_getloclist},
    {"getpos", 1, 1, f_getpos},
    {"getqflist", 0, 0, f_getloclist},
    {"getreg", 0, 2, f_getreg},
    {"getregtype", 0, 1, f_getregtype},
    {"gettabwinvar", 3, 3, f_gettabwinvar},
    {"getwinposx", 0, 0, f_getwinposx},
    {"getwinposy", 0, 0, f_getwinposy},
    {"getwinvar", 2, 2, f_getwinvar},
    {"glob", 1, 1, f_glob},
    {"globpath", 2, 2, f_globpath},
    {"has", 1, 1, f_has},
    {"has_key", 2, 2, f_has_key},
    {"hasmapto", 1, 3, f_hasmapto},
    {"highlightID", 1, 1, f_highlightID},
    {"highlight_exists", 1, 1, f_highlight_exists},
    {"histadd", 2, 2, f_histadd},
    {"histdel", 1, 2, f_histdel},
    {"histget", 1, 2, f_histget},
    {"histnr", 1, 1, f_histnr},
    {"hlID", 1, 1, f_highlightID},
    {"hlexists", 1, 1, f_highlight_exists},
    {"hostname", 0, 0, f_hostname},
    {"iconv", 3, 3, f_iconv},
    {"indent", 1, 1, f_indent},
    {"index", 2, 4, f_index},
    {"input", 1, 3, f_input},
    {"inputdialog", 1, 3, f_inputdialog},
    {"inputlist", 1, 1, f_inputlist},
    {"inputrestore", 0, 0, f_inputrestore},
    {"inputsave", 0, 0, f_inputsave},
    {"inputsecret", 1, 2, f_inputsecret},
    {"insert", 2, 3, f_insert},
    {"isdirectory", 1, 1, f_isdirectory},
    {"islocked", 1, 1, f_islocked},
    {"items", 1, 1, f_items},
    {"join", 1, 2, f_join},
    {"keys", 1, 1, f_keys},
    {"last_buffer_nr", 0, 0, f_last_buffer_nr},
    {"len", 1, 1, f_len},
    {"libcall", 3, 3, f_libcall},
    {"libcallnr", 3, 3, f_libcallnr},
    {"line", 1, 1, f_line},
    {"line2byte", 1, 1, f_line2byte},
    {"lispindent", 1, 1, f_lispindent},
    {"localtime", 0, 0, f_localtime},
    {"map", 2, 2, f_map},
    {"maparg", 1, 3, f_maparg},
    {"mapcheck", 1, 3, f_mapcheck},
    {"match", 2, 4, f_match},
    {"matcharg", 1, 1, f_matcharg},
    {"matchend", 2, 4, f_matchend},
    {"matchlist", 2, 4, f_matchlist},
    {"matchstr", 2, 4, f_matchstr},
    {"max", 1, 1, f_max},
    {"min", 1, 1, f_min},
    {"mkdir", 1, 3, f_mkdir},
    {"mode", 0, 0, f_mode},
    {"nextnonblank", 1, 1, f_nextnonblank},
    {"nr2char", 1, 1, f_nr2char},
    {"pathshorten", 1, 1, f_pathshorten},
    {"prevnonblank", 1, 1, f_prevnonblank},
    {"printf", 2, 19, f_printf},
    {"pumvisible", 0, 0, f_pumvisible},
    {"range", 1, 3, f_range},
    {"readfile", 1, 3, f_readfile},
    {"reltime", 0, 2, f_reltime},
    {"reltimestr", 1, 1, f_reltimestr},
    {"remote_expr", 2, 3, f_remote_expr},
    {"remote_foreground", 1, 1, f_remote_foreground},
    {"remote_peek", 1, 2, f_remote_peek},
    {"remote_read", 1, 1, f_remote_read},
    {"remote_send", 2, 3, f_remote_send},
    {"remove", 2, 3, f_remove},
    {"rename", 2, 2, f_rename},
    {"repeat", 2, 2, f_repeat},
    {"resolve", 1, 1, f_resolve},
    {"reverse", 1, 1, f_reverse},
    {"search", 1, 3, f_search},
    {"searchdecl", 1, 3, f_searchdecl},
    {"searchpair", 3, 6, f_searchpair},
    {"searchpairpos", 3, 6, f_searchpairpos},
    {"searchpos", 1, 3, f_searchpos},
    {"server2client", 2, 2, f_server2client},
    {"serverlist", 0, 0, f_serverlist},
    {"setbufvar", 3, 3, f_setbufvar},
    {"setcmdpos", 1, 1, f_setcmdpos},
    {"setline", 2, 2, f_setline},
    {"setloclist", 2, 3, f_setloclist},
    {"setpos", 2, 2, f_setpos},
    {"setqflist", 1, 2, f_setqflist},
    {"setreg", 2, 3, f_setreg},
    {"settabwinvar", 4, 4, f_settabwinvar},
    {"setwinvar", 3, 3, f_setwinvar},
    {"simplify", 1, 1, f_simplify},
    {"sort", 1, 2, f_sort},
    {"soundfold", 1, 1, f_soundfold},
    {"spellbadword", 0, 1, f_spellbadword},
    {"spellsuggest", 1, 3, f_spellsuggest},
    {"split", 1, 3, f_split},
    {"str2nr", 1, 2, f_str2nr},
    {"strftime", 1, 2, f_strftime},
    {"stridx", 2, 3, f_stridx},
    {"string", 1, 1, f_string},
    {"strlen", 1, 1, f_strlen},
    {"strpart", 2, 3, f_strpart},
    {"strridx", 2, 3, f_strridx},
    {"strtrans", 1, 1, f_strtrans},
    {"submatch", 1, 1, f_submatch},
    {"substitute", 4, 4, f_substitute},
    {"synID", 3, 3, f_synID},
    {"synIDattr", 2, 3, f_synIDattr},
    {"synIDtrans", 1, 1, f_synIDtrans},
    {"system", 1, 2, f_system},
    {"tabpagebuflist", 0, 1, f_tabpagebuflist},
    {"tabpagenr", 0, 1, f_tabpagenr},
    {"tabpagewinnr", 1, 2, f_tabpagewinnr},
    {"tagfiles", 0, 0, f_tagfiles},
    {"taglist", 1, 1, f_taglist},
    {"tempname", 0, 0, f_tempname},
    {"test", 1, 1, f_test},
    {"tolower", 1, 1, f_tolower},
    {"toupper", 1, 1, f_toupper},
    {"tr", 3, 3, f_tr},
    {"type", 1, 1, f_type},
    {"values", 1, 1, f_values},
    {"virtcol", 1, 1, f_virtcol},
    {"visualmode", 0, 1, f_visualmode},
    {"winbufnr", 1, 1, f_winbufnr},
    {"wincol", 0, 0, f_wincol},
    {"winheight", 1, 1, f_winheight},
    {"winline", 0, 0, f_winline},
    {"winnr", 0, 1, f_winnr},
    {"winrestcmd", 0, 0, f_winrestcmd},
    {"winrestview", 1, 1, f_winrestview},
    {"winsaveview", 0, 0, f_winsaveview},
    {"winwidth", 1, 1, f_winwidth},
    {"writefile", 2, 3, f_writefile},
};
// The size is taken here because only this unit sees the initialised rows: the header declares the
// array without a bound, so sizeof cannot be applied to it elsewhere. A row added to the table is
// counted without further edits. The cast gives the int that evalfunc_table_search takes as its
// size. The extern declarations in the header also matter to the linker: a const object at
// namespace scope is otherwise private to its unit in C++.
const int evalfunc_table_size = static_cast<int>(sizeof evalfunc_table / sizeof evalfunc_table[0]);

// The restricted check runs first, and || stops there when it refuses, so the insecure check is
// not even called and cannot add a second message. In restricted mode inside the sandbox, for
// example, the user gets E145 and not E48 as well. The || also turns whatever nonzero value a
// check returns into exactly 1. The function only reports and answers: a handler that has
// something to protect must test the result before it acts.
int evalfunc_refuse_unsafe(void) { return excmd_refuse_restricted() || excmd_refuse_insecure(); }

// Checks in a fixed order: the type, then a null List, then the lock. The result is the pointer
// held in tv itself, with no reference added, so a caller that keeps the List beyond the life of
// the argument has to take its own reference. For a Number argument with fname "sort()" the
// message reads "E686: Argument of sort() must be a List"; with fname NULL it is the general E714.
// In both cases the result is NULL.
list_rec *evalfunc_list_arg(tv_rec *tv, const char *fname, const char *lock_name)
{
    // The type says which member of vval holds the value, so it has to be tested before vval.list
    // is read below.
    if (tv->type != TV_LIST) {
        // A NULL fname selects the message without a name, which also keeps a null pointer away
        // from the %s of the other one.
        if (fname == nullptr)
            emsg_show("E714: List required");
        else
            emsg_show_str("E686: Argument of %s must be a List", fname);
        return nullptr;
    }
    // A value can have the List type and still hold no list, so this pointer may be null here.
    list_rec *l = tv->vval.list;
    // The order of the tests matters: the null test protects the read of l->lock, and the
    // lock_name test lets a caller that only reads the List pass NULL and accept a locked one. A
    // null List returns without a message from this function, so a caller must not take NULL as
    // proof that an error was shown.
    if (l == nullptr || (lock_name != nullptr && check_value_lock(l->lock, reinterpret_cast<const char_u *>(lock_name))))
        return nullptr;
    return l;
}

// Stubs: none reads its arguments or reports anything.
static void set_null_string(tv_rec *rettv)
{
    // The result arrives preset to the Number 0, so the type has to change together with the
    // member; otherwise the script would see a Number.
    rettv->type = TV_STRING;
    // A null string stands for empty text and needs no allocation. Code that reads a String value
    // has to allow for it, as foldexpr_eval_level does before it looks at the first byte.
    rettv->vval.string = nullptr;
}
// With an empty body the preset result stands, so the script gets the Number 0.
void f_cscope_connection(tv_rec *, tv_rec *) {}
void f_iconv(tv_rec *, tv_rec *rettv) { set_null_string(rettv); }
// The result is the preset Number 0, not a List.
void f_reltime(tv_rec *, tv_rec *) {}
// The argument is ignored, so reltimestr(reltime()) accepts the 0 from the stub above and gives an
// empty string.
void f_reltimestr(tv_rec *, tv_rec *rettv) { set_null_string(rettv); }
void f_remote_expr(tv_rec *, tv_rec *rettv) { set_null_string(rettv); }
void f_remote_foreground(tv_rec *, tv_rec *) {}
// Only the number is written, because the preset type is already Number; -1 differs from the 0
// that the empty stubs leave.
void f_remote_peek(tv_rec *, tv_rec *rettv) { rettv->vval.number = -1; }
void f_remote_read(tv_rec *, tv_rec *rettv) { set_null_string(rettv); }
void f_remote_send(tv_rec *, tv_rec *rettv) { set_null_string(rettv); }
// Relies on the preset Number type in the same way as f_remote_peek.
void f_server2client(tv_rec *, tv_rec *rettv) { rettv->vval.number = -1; }
void f_serverlist(tv_rec *, tv_rec *rettv) { set_null_string(rettv); }
void f_test(tv_rec *, tv_rec *) {}

// libcall() and libcallnr() call no library: they only refuse where a
// library call would not be allowed.
void f_libcall(tv_rec *, tv_rec *rettv)
{
    // Set before the check, so the result is a String whether or not the call is refused.
    set_null_string(rettv);
    // The answer can be dropped because nothing follows that it would have to stop; the call is
    // made for its message.
    evalfunc_refuse_unsafe();
}
// The result is left alone, so it stays the Number 0 both after a refusal and without one.
void f_libcallnr(tv_rec *, tv_rec *) { evalfunc_refuse_unsafe(); }
