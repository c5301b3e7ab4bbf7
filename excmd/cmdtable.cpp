// The Ex command table: every built-in command with its handler and
// argument flags, the first-letter index, the lookup of a typed name with
// its special spellings, and the test behind exists(":name").
#include "excmd/cmdtable.h"
#include "excmd/usercmd.h"

#include <cstring>

#include "core/charclass.h"
#include "core/message.h"
#include "core/version.h"
#include "display/diff.h"
#include "display/sign.h"
#include "excmd/arglist.h"
#include "platform/gui_menu.h"
#include "platform/gui_mouse.h"
#include "excmd/bufcmds.h"
#include "editing/register.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/quickfix.h"
#include "excmd/session.h"
#include "excmd/tags.h"
#include "platform/gui.h"
#include "platform/print.h"
#include "script/condloop.h"
#include "script/debugger.h"
#include "script/echo.h"
#include "script/except.h"
#include "script/forcall.h"
#include "script/funcs.h"
#include "script/let.h"
#include "storage/autocmd.h"
#include "storage/crypt.h"
#include "storage/filecmds.h"
#include "storage/infofile.h"
#include "storage/mark.h"
#include "storage/undo.h"
#include "syntax/highlight.h"
#include "syntax/mkspell.h"
#include "syntax/syncmd.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"

// Turns the typed name of an Ex command into a row number, which leads to that row's handler and
// flags. excmd_find takes the special spellings first, then asks name_lookup, which answers from
// name_memo or falls back on name_scan; an upper-case name without a row goes on to usercmd_find.
// excmd_exists tries the modifier words and then runs the same lookup on a scratch record. Row
// order carries meaning: an abbreviation picks the first row it fits, so "e" gives "edit" and not
// "earlier", and both the CMD_ constants and excmd_letter_index count on the rows staying where
// they are.
constexpr excmd_entry_rec excmd_table[EXCMD_COUNT] = {
    {"append", ex_append_insert, 0x301103},
    {"abbreviate", ex_abbrev_variants, 0x102904},
    {"abclear", ex_abbrev_clear, 0x100104},
    {"aboveleft", ex_modifier_word, 0x000884},
    {"all", ex_all, 0x004501},
    {"amenu", ex_menu, 0x107905},
    {"anoremenu", ex_menu, 0x107905},
    {"args", ex_args_variants, 0x04810E},
    {"argadd", ex_argadd, 0x00518F},
    {"argdelete", ex_argdelete, 0x00410F},
    {"argdo", ex_do_for_each, 0x000886},
    {"argedit", ex_argedit, 0x00C19F},
    {"argglobal", ex_args_variants, 0x04810E},
    {"arglocal", ex_args_variants, 0x04810E},
    {"argument", ex_argument_goto, 0x04C507},
    {"ascii", ex_ascii, 0x180100},
    {"autocmd", ex_autocmd_augroup, 0x102806},
    {"augroup", ex_autocmd_augroup, 0x100116},
    {"aunmenu", ex_menu, 0x102904},
    {"buffer", ex_buffer_goto, 0x034507},
    {"bNext", ex_buffer_step, 0x004503},
    {"ball", ex_buffer_all_windows, 0x004501},
    {"badd", ex_edit, 0x10819C},
    {"bdelete", ex_buffer_delete, 0x014507},
    {"behave", ex_behave, 0x100194},
    {"belowright", ex_modifier_word, 0x000884},
    {"bfirst", ex_buffer_step, 0x004103},
    {"blast", ex_buffer_step, 0x004103},
    {"bmodified", ex_buffer_step, 0x004503},
    {"bnext", ex_buffer_step, 0x004503},
    {"botright", ex_modifier_word, 0x000884},
    {"bprevious", ex_buffer_step, 0x004503},
    {"brewind", ex_buffer_step, 0x004103},
    {"break", ex_break, 0x180100},
    {"breakadd", ex_breakadd, 0x100104},
    {"breakdel", ex_breakpoint_delete, 0x100104},
    {"breaklist", ex_breaklist, 0x100104},
    {"browse", ex_modifier_word, 0x100884},
    {"buffers", ex_buffer_list, 0x100102},
    {"bufdo", ex_do_for_each, 0x000886},
    {"bunload", ex_buffer_delete, 0x014507},
    {"bwipeout", ex_buffer_delete, 0x034507},
    {"change", ex_change, 0x300543},
    {"cNext", ex_qf_next_prev, 0x004503},
    {"cNfile", ex_qf_next_prev, 0x004503},
    {"cabbrev", ex_abbrev_variants, 0x102904},
    {"cabclear", ex_abbrev_clear, 0x100104},
    {"caddbuffer", ex_qf_from_buffer, 0x004115},
    {"caddexpr", ex_qf_from_expr, 0x000996},
    {"caddfile", ex_qf_from_file, 0x00011C},
    {"call", ex_call, 0x180885},
    {"catch", ex_catch, 0x180004},
    {"cbuffer", ex_qf_from_buffer, 0x004115},
    {"cc", ex_qf_goto, 0x004503},
    {"cclose", ex_qf_close_window, 0x004501},
    {"cd", ex_change_dir, 0x10011E},
    {"center", ex_align_lines, 0x300145},
    {"cexpr", ex_qf_from_expr, 0x000996},
    {"cfile", ex_qf_from_file, 0x00011E},
    {"cfirst", ex_qf_goto, 0x004503},
    {"cgetfile", ex_qf_from_file, 0x00011E},
    {"cgetbuffer", ex_qf_from_buffer, 0x004115},
    {"cgetexpr", ex_qf_from_expr, 0x000996},
    {"chdir", ex_change_dir, 0x10011E},
    {"changes", ex_changes, 0x100100},
    {"checkpath", ex_checkpath, 0x100102},
    {"checktime", ex_checktime, 0x014505},
    {"clist", ex_qf_list, 0x100106},
    {"clast", ex_qf_goto, 0x004503},
    {"close", ex_close, 0x100102},
    {"cmap", ex_map_cmd, 0x102904},
    {"cmapclear", ex_mapclear_cmd, 0x100104},
    {"cmenu", ex_menu, 0x107905},
    {"cnext", ex_qf_next_prev, 0x004503},
    {"cnewer", ex_qf_age, 0x004501},
    {"cnfile", ex_qf_next_prev, 0x004503},
    {"cnoremap", ex_map_cmd, 0x102904},
    {"cnoreabbrev", ex_abbrev_variants, 0x102904},
    {"cnoremenu", ex_menu, 0x107905},
    {"copy", ex_copy_move, 0x300145},
    {"colder", ex_qf_age, 0x004501},
    {"colorscheme", ex_colorscheme, 0x100194},
    {"command", ex_command, 0x102806},
    {"comclear", ex_comclear, 0x100100},
    {"compiler", ex_compiler, 0x100116},
    {"continue", ex_continue, 0x180100},
    {"confirm", ex_modifier_word, 0x100884},
    {"copen", ex_qf_open_window, 0x004501},
    {"cprevious", ex_qf_next_prev, 0x004503},
    {"cpfile", ex_qf_next_prev, 0x004503},
    {"cquit", ex_cquit, 0x000102},
    {"crewind", ex_qf_goto, 0x004503},
    {"cscope", ex_ni, 0x08080C},
    {"cstag", ex_ni, 0x000116},
    {"cunmap", ex_map_cmd, 0x102904},
    {"cunabbrev", ex_abbrev_variants, 0x102904},
    {"cunmenu", ex_menu, 0x102904},
    {"cwindow", ex_qf_window_toggle, 0x004501},
    {"delete", ex_operator_cmd, 0x300741},
    {"delmarks", ex_delmarks, 0x100106},
    {"debug", ex_debug, 0x180884},
    {"debuggreedy", ex_debuggreedy, 0x105101},
    {"delcommand", ex_delcommand, 0x100194},
    {"delfunction", ex_delfunction, 0x100094},
    {"display", ex_show_registers, 0x180904},
    {"diffupdate", ex_diffupdate, 0x000100},
    {"diffget", ex_diff_get_put, 0x200105},
    {"diffoff", ex_diffoff, 0x000102},
    {"diffpatch", ex_diffpatch, 0x20011C},
    {"diffput", ex_diff_get_put, 0x000105},
    {"diffsplit", ex_diffsplit, 0x00011C},
    {"diffthis", ex_diffthis, 0x000100},
    {"digraphs", ex_digraphs, 0x100104},
    {"djump", ex_find_in_includes, 0x000067},
    {"dlist", ex_find_in_includes, 0x100067},
    {"doautocmd", ex_doautocmd, 0x100104},
    {"doautoall", ex_doautoall, 0x100104},
    {"drop", ex_drop, 0x04818C},
    {"dsearch", ex_find_in_includes, 0x100067},
    {"dsplit", ex_find_in_includes, 0x000067},
    {"edit", ex_edit, 0x04811E},
    {"earlier", ex_undo_time_travel, 0x100114},
    {"echo", ex_echo_variants, 0x180804},
    {"echoerr", ex_echo_exec_variants, 0x180804},
    {"echohl", ex_echohl, 0x180104},
    {"echomsg", ex_echo_exec_variants, 0x180804},
    {"echon", ex_echo_variants, 0x180804},
    {"else", ex_else_variants, 0x180100},
    {"elseif", ex_else_variants, 0x180804},
    {"emenu", ex_emenu, 0x104985},
    {"endif", ex_endif, 0x180100},
    {"endfunction", ex_endfunction, 0x100100},
    {"endfor", ex_end_loop, 0x180100},
    {"endtry", ex_endtry, 0x180100},
    {"endwhile", ex_end_loop, 0x180100},
    {"enew", ex_edit, 0x000102},
    {"ex", ex_edit, 0x04811E},
    {"execute", ex_echo_exec_variants, 0x180804},
    {"exit", ex_write_quit, 0x14017F},
    {"exusage", ex_exusage, 0x000100},
    {"file", ex_file, 0x00511F},
    {"files", ex_buffer_list, 0x100102},
    {"filetype", ex_filetype, 0x100104},
    {"find", ex_find, 0x04C11F},
    {"finally", ex_finally, 0x180100},
    {"finish", ex_finish, 0x180100},
    {"first", ex_arg_first, 0x048106},
    {"fixdel", ex_fixdel, 0x100100},
    {"fold", ex_fold, 0x180141},
    {"foldclose", ex_fold_open_close, 0x180143},
    {"folddoopen", ex_fold_do, 0x0008A5},
    {"folddoclosed", ex_fold_do, 0x0008A5},
    {"foldopen", ex_fold_open_close, 0x180143},
    {"for", ex_loop_start, 0x180804},
    {"function", ex_function, 0x100006},
    {"global", ex_global_variants, 0x180067},
    {"goto", ex_goto, 0x184501},
    {"grep", ex_qf_make_grep, 0x00498F},
    {"grepadd", ex_qf_make_grep, 0x00498F},
    {"gui", ex_gui_start, 0x14810E},
    {"gjub", ex_gui_start, 0x14810E},
    {"help", ex_help, 0x000806},
    {"helpfind", ex_ni, 0x000804},
    {"helpgrep", ex_qf_helpgrep, 0x000884},
    {"helptags", ex_helptags, 0x10019C},
    {"hardcopy", ex_hardcopy, 0x000527},
    {"highlight", ex_highlight, 0x180106},
    {"hide", ex_hide, 0x000806},
    {"history", ex_history, 0x100104},
    {"insert", ex_append_insert, 0x300103},
    {"iabbrev", ex_abbrev_variants, 0x102904},
    {"iabclear", ex_abbrev_clear, 0x100104},
    {"if", ex_if, 0x180804},
    {"ijump", ex_find_in_includes, 0x000067},
    {"ilist", ex_find_in_includes, 0x100067},
    {"imap", ex_map_cmd, 0x102904},
    {"imapclear", ex_mapclear_cmd, 0x100104},
    {"imenu", ex_menu, 0x107905},
    {"inoremap", ex_map_cmd, 0x102904},
    {"inoreabbrev", ex_abbrev_variants, 0x102904},
    {"inoremenu", ex_menu, 0x107905},
    {"intro", ex_intro, 0x100100},
    {"isearch", ex_find_in_includes, 0x100067},
    {"isplit", ex_find_in_includes, 0x000067},
    {"iunmap", ex_map_cmd, 0x102904},
    {"iunabbrev", ex_abbrev_variants, 0x102904},
    {"iunmenu", ex_menu, 0x102904},
    {"join", ex_join, 0x700543},
    {"jumps", ex_jumps, 0x100100},
    {"k", ex_mark, 0x180115},
    {"keepmarks", ex_modifier_word, 0x000884},
    {"keepjumps", ex_modifier_word, 0x000884},
    {"keepalt", ex_modifier_word, 0x000884},
    {"list", ex_print, 0x500541},
    {"lNext", ex_qf_next_prev, 0x004503},
    {"lNfile", ex_qf_next_prev, 0x004503},
    {"last", ex_arg_last, 0x048106},
    {"language", ex_ni, 0x100104},
    {"laddexpr", ex_qf_from_expr, 0x000996},
    {"laddbuffer", ex_qf_from_buffer, 0x004115},
    {"laddfile", ex_qf_from_file, 0x00011C},
    {"later", ex_undo_time_travel, 0x100114},
    {"lbuffer", ex_qf_from_buffer, 0x004115},
    {"lcd", ex_change_dir, 0x10011E},
    {"lchdir", ex_change_dir, 0x10011E},
    {"lclose", ex_qf_close_window, 0x004501},
    {"lcscope", ex_ni, 0x08080C},
    {"left", ex_align_lines, 0x300145},
    {"leftabove", ex_modifier_word, 0x000884},
    {"let", ex_let, 0x180804},
    {"lexpr", ex_qf_from_expr, 0x000996},
    {"lfile", ex_qf_from_file, 0x00011E},
    {"lfirst", ex_qf_goto, 0x004503},
    {"lgetfile", ex_qf_from_file, 0x00011E},
    {"lgetbuffer", ex_qf_from_buffer, 0x004115},
    {"lgetexpr", ex_qf_from_expr, 0x000996},
    {"lgrep", ex_qf_make_grep, 0x00498F},
    {"lgrepadd", ex_qf_make_grep, 0x00498F},
    {"lhelpgrep", ex_qf_helpgrep, 0x000884},
    {"ll", ex_qf_goto, 0x004503},
    {"llast", ex_qf_goto, 0x004503},
    {"llist", ex_qf_list, 0x100106},
    {"lmap", ex_map_cmd, 0x102904},
    {"lmapclear", ex_mapclear_cmd, 0x100104},
    {"lmake", ex_qf_make_grep, 0x00090E},
    {"lnoremap", ex_map_cmd, 0x102904},
    {"lnext", ex_qf_next_prev, 0x004503},
    {"lnewer", ex_qf_age, 0x004501},
    {"lnfile", ex_qf_next_prev, 0x004503},
    {"loadview", ex_loadview, 0x00011C},
    {"loadkeymap", ex_loadkeymap, 0x100000},
    {"lockmarks", ex_modifier_word, 0x000884},
    {"lockvar", ex_lockvar_variants, 0x180086},
    {"lolder", ex_qf_age, 0x004501},
    {"lopen", ex_qf_open_window, 0x004501},
    {"lprevious", ex_qf_next_prev, 0x004503},
    {"lpfile", ex_qf_next_prev, 0x004503},
    {"lrewind", ex_qf_goto, 0x004503},
    {"ltag", ex_tag_variants, 0x004116},
    {"lunmap", ex_map_cmd, 0x102904},
    {"ljubgrep", ex_qf_jubgrep, 0x00498F},
    {"ljubgrepadd", ex_qf_jubgrep, 0x00498F},
    {"lwindow", ex_qf_window_toggle, 0x004501},
    {"ls", ex_buffer_list, 0x100102},
    {"move", ex_copy_move, 0x300145},
    {"mark", ex_mark, 0x180115},
    {"make", ex_qf_make_grep, 0x00090E},
    {"map", ex_map_cmd, 0x102906},
    {"mapclear", ex_mapclear_cmd, 0x100106},
    {"marks", ex_marks, 0x100104},
    {"match", ex_match, 0x104005},
    {"menu", ex_menu, 0x107907},
    {"menutranslate", ex_menutranslate, 0x102904},
    {"messages", ex_messages_cmd, 0x100100},
    {"mkexrc", ex_make_session_file, 0x10011E},
    {"mksession", ex_make_session_file, 0x00011E},
    {"mkspell", ex_mkspell, 0x00098E},
    {"mkjubrc", ex_make_session_file, 0x10011E},
    {"mkview", ex_make_session_file, 0x00011E},
    {"mode", ex_mode, 0x100114},
    {"mzscheme", ex_script_ni, 0x1800A5},
    {"mzfile", ex_ni, 0x10009D},
    {"next", ex_arg_next, 0x04C10F},
    {"nbkey", ex_ni, 0x004084},
    {"new", ex_split_variants, 0x04D11F},
    {"nmap", ex_map_cmd, 0x102904},
    {"nmapclear", ex_mapclear_cmd, 0x100104},
    {"nmenu", ex_menu, 0x107905},
    {"nnoremap", ex_map_cmd, 0x102904},
    {"nnoremenu", ex_menu, 0x107905},
    {"noremap", ex_map_cmd, 0x102906},
    {"nohlsearch", ex_nohlsearch, 0x180100},
    {"noreabbrev", ex_abbrev_variants, 0x102904},
    {"noremenu", ex_menu, 0x107907},
    {"normal", ex_normal, 0x182887},
    {"number", ex_print, 0x500541},
    {"nunmap", ex_map_cmd, 0x102904},
    {"nunmenu", ex_menu, 0x102904},
    {"open", ex_open, 0x000005},
    {"omap", ex_map_cmd, 0x102904},
    {"omapclear", ex_mapclear_cmd, 0x100104},
    {"omenu", ex_menu, 0x107905},
    {"only", ex_only, 0x000102},
    {"onoremap", ex_map_cmd, 0x102904},
    {"onoremenu", ex_menu, 0x107905},
    {"options", ex_options, 0x000100},
    {"ounmap", ex_map_cmd, 0x102904},
    {"ounmenu", ex_menu, 0x102904},
    {"ownsyntax", ex_ownsyntax, 0x180804},
    {"print", ex_print, 0x580541},
    {"pclose", ex_pclose, 0x000102},
    {"perl", ex_script_ni, 0x1800A5},
    {"perldo", ex_ni, 0x1000A5},
    {"pedit", ex_pedit, 0x04811E},
    {"pop", ex_tag_variants, 0x005503},
    {"popup", ex_popup, 0x100986},
    {"ppop", ex_preview_tag_variants, 0x005503},
    {"preserve", ex_preserve, 0x000100},
    {"previous", ex_arg_previous, 0x04C507},
    {"promptfind", ex_promptfind, 0x100804},
    {"promptrepl", ex_promptrepl, 0x100804},
    {"profile", ex_ni, 0x100106},
    {"profdel", ex_breakpoint_delete, 0x100104},
    {"psearch", ex_psearch, 0x000067},
    {"ptag", ex_preview_tag_variants, 0x005117},
    {"ptNext", ex_preview_tag_variants, 0x005103},
    {"ptfirst", ex_preview_tag_variants, 0x005103},
    {"ptjump", ex_preview_tag_variants, 0x000116},
    {"ptlast", ex_preview_tag_variants, 0x000102},
    {"ptnext", ex_preview_tag_variants, 0x005103},
    {"ptprevious", ex_preview_tag_variants, 0x005103},
    {"ptrewind", ex_preview_tag_variants, 0x005103},
    {"ptselect", ex_preview_tag_variants, 0x000116},
    {"put", ex_put, 0x301343},
    {"pwd", ex_pwd, 0x100100},
    {"python", ex_script_ni, 0x100085},
    {"pyfile", ex_ni, 0x10009D},
    {"quit", ex_quit, 0x100102},
    {"quitall", ex_quit_every_window, 0x000102},
    {"qall", ex_quit_every_window, 0x100102},
    {"read", ex_read, 0x34115F},
    {"recover", ex_recover, 0x00011E},
    {"redo", ex_redo, 0x100100},
    {"redir", ex_redir, 0x10010E},
    {"redraw", ex_redraw, 0x100102},
    {"redrawstatus", ex_redrawstatus, 0x100102},
    {"registers", ex_show_registers, 0x100904},
    {"resize", ex_resize, 0x004115},
    {"retab", ex_retab, 0x300177},
    {"return", ex_return, 0x180804},
    {"rewind", ex_arg_first, 0x048106},
    {"right", ex_align_lines, 0x300145},
    {"rightbelow", ex_modifier_word, 0x000884},
    {"runtime", ex_runtime, 0x18018E},
    {"ruby", ex_script_ni, 0x100085},
    {"rubydo", ex_ni, 0x1000A5},
    {"rubyfile", ex_ni, 0x10009D},
    {"rjubinfo", ex_info_file_rw, 0x10011E},
    {"substitute", ex_substitute_variants, 0x100045},
    {"sNext", ex_arg_previous, 0x04C507},
    {"sargument", ex_argument_goto, 0x04C507},
    {"sall", ex_all, 0x004501},
    {"sandbox", ex_modifier_word, 0x000884},
    {"saveas", ex_write_variants, 0x14013E},
    {"sbuffer", ex_buffer_goto, 0x034507},
    {"sbNext", ex_buffer_step, 0x004501},
    {"sball", ex_buffer_all_windows, 0x004501},
    {"sbfirst", ex_buffer_step, 0x000100},
    {"sblast", ex_buffer_step, 0x000100},
    {"sbmodified", ex_buffer_step, 0x004501},
    {"sbnext", ex_buffer_step, 0x004501},
    {"sbprevious", ex_buffer_step, 0x004501},
    {"sbrewind", ex_buffer_step, 0x000100},
    {"scriptnames", ex_scriptnames, 0x100100},
    {"scriptencoding", ex_scriptencoding, 0x100114},
    {"scscope", ex_ni, 0x080804},
    {"set", ex_set_variants, 0x180104},
    {"setfiletype", ex_setfiletype, 0x100184},
    {"setglobal", ex_set_variants, 0x100104},
    {"setlocal", ex_set_variants, 0x100104},
    {"sfind", ex_split_variants, 0x04D11F},
    {"sfirst", ex_arg_first, 0x048106},
    {"shell", ex_shell, 0x100100},
    {"simalt", ex_simalt, 0x100194},
    {"sign", ex_sign, 0x104085},
    {"silent", ex_modifier_word, 0x180886},
    {"sleep", ex_sleep, 0x104505},
    {"slast", ex_arg_last, 0x048106},
    {"smagic", ex_substitute_magic, 0x100045},
    {"smap", ex_map_cmd, 0x102904},
    {"smapclear", ex_mapclear_cmd, 0x100104},
    {"smenu", ex_menu, 0x107905},
    {"snext", ex_arg_next, 0x04C10F},
    {"sniff", ex_ni, 0x000104},
    {"snomagic", ex_substitute_magic, 0x100045},
    {"snoremap", ex_map_cmd, 0x102904},
    {"snoremenu", ex_menu, 0x107905},
    {"source", ex_source, 0x18011E},
    {"sort", ex_sort, 0x200867},
    {"split", ex_split_variants, 0x04D11F},
    {"spellgood", ex_spell_add_word, 0x004187},
    {"spelldump", ex_spelldump, 0x000102},
    {"spellinfo", ex_spellinfo, 0x000100},
    {"spellrepall", ex_spellrepall, 0x000100},
    {"spellundo", ex_spell_add_word, 0x004187},
    {"spellwrong", ex_spell_add_word, 0x004187},
    {"sprevious", ex_arg_previous, 0x04C507},
    {"srewind", ex_arg_first, 0x048106},
    {"stop", ex_suspend, 0x100102},
    {"stag", ex_split_tag, 0x005117},
    {"startinsert", ex_start_insert_variants, 0x100102},
    {"startgreplace", ex_start_insert_variants, 0x100102},
    {"startreplace", ex_start_insert_variants, 0x100102},
    {"stopinsert", ex_stopinsert, 0x100102},
    {"stjump", ex_split_tag, 0x000116},
    {"stselect", ex_split_tag, 0x000116},
    {"sunhide", ex_buffer_all_windows, 0x004501},
    {"sunmap", ex_map_cmd, 0x102904},
    {"sunmenu", ex_menu, 0x102904},
    {"suspend", ex_suspend, 0x100102},
    {"sview", ex_split_variants, 0x04D19F},
    {"swapname", ex_swapname, 0x100100},
    {"syntax", ex_syntax, 0x100804},
    {"syncbind", ex_syncbind, 0x000100},
    {"t", ex_copy_move, 0x300145},
    {"tNext", ex_tag_variants, 0x005103},
    {"tag", ex_tag_variants, 0x005117},
    {"tags", ex_tags, 0x100100},
    {"tab", ex_modifier_word, 0x000884},
    {"tabclose", ex_tabclose, 0x104503},
    {"tabdo", ex_do_for_each, 0x000884},
    {"tabedit", ex_split_variants, 0x04D11F},
    {"tabfind", ex_split_variants, 0x04D19F},
    {"tabfirst", ex_tab_goto, 0x000100},
    {"tabmove", ex_tabmove, 0x005501},
    {"tablast", ex_tab_goto, 0x000100},
    {"tabnext", ex_tab_goto, 0x004501},
    {"tabnew", ex_split_variants, 0x04D11F},
    {"tabonly", ex_tabonly, 0x100102},
    {"tabprevious", ex_tab_goto, 0x004501},
    {"tabNext", ex_tab_goto, 0x004501},
    {"tabrewind", ex_tab_goto, 0x000100},
    {"tabs", ex_tabs, 0x100100},
    {"tcl", ex_script_ni, 0x100085},
    {"tcldo", ex_ni, 0x1000A5},
    {"tclfile", ex_ni, 0x10009D},
    {"tearoff", ex_ni, 0x100984},
    {"tfirst", ex_tag_variants, 0x005103},
    {"throw", ex_throw, 0x180084},
    {"tjump", ex_tag_variants, 0x000116},
    {"tlast", ex_tag_variants, 0x000102},
    {"tmenu", ex_menu, 0x107905},
    {"tnext", ex_tag_variants, 0x005103},
    {"topleft", ex_modifier_word, 0x000884},
    {"tprevious", ex_tag_variants, 0x005103},
    {"trewind", ex_tag_variants, 0x005103},
    {"try", ex_try, 0x180100},
    {"tselect", ex_tag_variants, 0x000116},
    {"tunmenu", ex_menu, 0x102904},
    {"undo", ex_undo, 0x105501},
    {"undojoin", ex_undojoin, 0x100100},
    {"undolist", ex_undolist, 0x100100},
    {"unabbreviate", ex_abbrev_variants, 0x102904},
    {"unhide", ex_buffer_all_windows, 0x004501},
    {"unlet", ex_unlet, 0x180086},
    {"unlockvar", ex_lockvar_variants, 0x180086},
    {"unmap", ex_map_cmd, 0x102906},
    {"unmenu", ex_menu, 0x102906},
    {"update", ex_update, 0x04017F},
    {"vglobal", ex_global_variants, 0x100065},
    {"version", ex_version, 0x100104},
    {"verbose", ex_modifier_word, 0x184885},
    {"vertical", ex_modifier_word, 0x000884},
    {"visual", ex_edit, 0x04811E},
    {"view", ex_edit, 0x04811E},
    {"jubgrep", ex_qf_jubgrep, 0x00498F},
    {"jubgrepadd", ex_qf_jubgrep, 0x00498F},
    {"qousage", ex_qousage, 0x000100},
    {"vmap", ex_map_cmd, 0x102904},
    {"vmapclear", ex_mapclear_cmd, 0x100104},
    {"vmenu", ex_menu, 0x107905},
    {"vnoremap", ex_map_cmd, 0x102904},
    {"vnew", ex_split_variants, 0x04D11F},
    {"vnoremenu", ex_menu, 0x107905},
    {"vsplit", ex_split_variants, 0x04D11F},
    {"vunmap", ex_map_cmd, 0x102904},
    {"vunmenu", ex_menu, 0x102904},
    {"write", ex_write_variants, 0x14017F},
    {"wNext", ex_write_and_next, 0x04415F},
    {"wall", ex_write_all, 0x100102},
    {"while", ex_loop_start, 0x180804},
    {"winsize", ex_winsize, 0x000184},
    {"wincmd", ex_wincmd, 0x004095},
    {"windo", ex_do_for_each, 0x000886},
    {"winpos", ex_winpos, 0x100104},
    {"wnext", ex_write_and_next, 0x04411F},
    {"wprevious", ex_write_and_next, 0x04411F},
    {"wq", ex_write_quit, 0x04017F},
    {"wqall", ex_write_all, 0x04013E},
    {"wsverb", ex_ni, 0x004084},
    {"wjubinfo", ex_info_file_rw, 0x10011E},
    {"xit", ex_write_quit, 0x14017F},
    {"xall", ex_write_all, 0x000102},
    {"xmap", ex_map_cmd, 0x102904},
    {"xmapclear", ex_mapclear_cmd, 0x100104},
    {"xmenu", ex_menu, 0x107905},
    {"xnoremap", ex_map_cmd, 0x102904},
    {"xnoremenu", ex_menu, 0x107905},
    {"xunmap", ex_map_cmd, 0x102904},
    {"xunmenu", ex_menu, 0x102904},
    {"yank", ex_operator_cmd, 0x100741},
    {"z", ex_z, 0x500145},
    {"!", ex_bang, 0x10004F},
    {"#", ex_print, 0x500541},
    {"&", ex_substitute_variants, 0x300045},
    {"*", ex_exec_register, 0x100145},
    {"<", ex_shift_lines, 0x700541},
    {"=", ex_print_line_number, 0x500121},
    {">", ex_shift_lines, 0x700541},
    {"@", ex_exec_register, 0x100145},
    {"Next", ex_arg_previous, 0x04C507},
    {"Print", ex_print, 0x500541},
    {"X", ex_X, 0x000100},
    {"~", ex_substitute_variants, 0x300045},
};

// Entries 0 to 25 give the first row for 'a' to 'z', entry 26 the first row for everything else
// ("!" at 492). Nothing checks these numbers at compile time: a row added among the "a" commands
// means adding 1 to every later entry. An entry that is too low only costs time, as the rows of
// other letters do not match, but one that is too high hides rows: with 339 for 's', "s" would
// find "sNext" instead of "substitute".
constexpr int32_t excmd_letter_index[27] = {
    0, 19, 42, 98, 120, 140, 155, 161, 169, 187, 189, 193, 244,
    262, 278, 289, 317, 320, 338, 404, 439, 449, 467, 481, 490, 491, 492,
};

// The number is the least count of letters that makes a word this modifier; anything shorter is
// left to the command table. Thus "conf" is "confirm" while "con" is the command "continue", and
// "left" stays the aligning command because "leftabove" needs five letters. Where words share a
// beginning, the minimum decides as well: "kee" is too short for "keepalt" and "keepjumps" but
// enough for "keepmarks".
constexpr excmd_modifier_rec excmd_modifier_table[EXCMD_MODIFIER_COUNT] = {
    {"aboveleft", 3}, {"belowright", 3}, {"botright", 2}, {"browse", 3},
    {"confirm", 4},   {"hide", 3},       {"keepalt", 5},  {"keepjumps", 5},
    {"keepmarks", 3}, {"leftabove", 5},  {"lockmarks", 3}, {"rightbelow", 6},
    {"sandbox", 3},   {"silent", 3},     {"tab", 3},      {"topleft", 2},
    {"verbose", 4},   {"vertical", 4},
};

// A constexpr comparison, since std::strcmp cannot be relied on in a constant expression and the
// assertions below need one.
static constexpr bool names_equal(const char *a, const char *b)
{
    // Testing only a for its end is enough: if b ends first, its NUL differs from the letter in a
    // and the loop stops there.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Equal only when both strings ended together; for "write" and "writes" this compares NUL with
    // 's' and gives false.
    return *a == *b;
}
// These three samples tie the CMD_ constants to the row order. A row added or dropped without its
// constant shifts the later rows, and the build stops here. Two neighbouring rows swapped
// elsewhere would pass unnoticed, so the table and the constants have to be edited together.
static_assert(names_equal(excmd_table[CMD_write].name, "write"));
static_assert(names_equal(excmd_table[CMD_substitute].name, "substitute"));
// "~" is the last row, at 503, so a row missing anywhere before it is caught by this one.
static_assert(names_equal(excmd_table[CMD_tilde].name, "~"));

// Plain ASCII ranges, independent of the locale, so that a byte above 0x7F ends a command name.
static int is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// TRUE when "s" followed by these letters is ":substitute" with flags.
static int substitute_spelling(const char_u *p)
{
    // The caller has already seen 's' at p[0], so p[1] can be read; at worst it is the terminator.
    int c1 = p[1];
    // Each letter is read only when the one before it was not the terminator, so a short word is
    // never read past its end. The letters that are not there count as NUL, which differs from all
    // the excluded ones: "sc" alone therefore is a substitute.
    int c2 = c1 != '\0' ? p[2] : '\0';
    int c3 = c2 != '\0' ? p[3] : '\0';
    int c4 = c3 != '\0' ? p[4] : '\0';
    // The excluded letters make room for real commands: "scs" for "scscope", "scr" for
    // "scriptnames", "sim" for "simalt", "sil" for "silent", "sig" for "sign" and "sre" for
    // "srewind". After "sg" and "sI" no command needs room, so whatever follows them is accepted.
    // A new command beginning with one of these pairs cannot be reached until its next letter is
    // excluded here.
    return (c1 == 'c' && c2 != 's' && c2 != 'r' && c3 != 'i' && c4 != 'p') || c1 == 'g'
           || (c1 == 'i' && c2 != 'm' && c2 != 'l' && c2 != 'g') || c1 == 'I'
           || (c1 == 'r' && c2 != 'e');
}

// The first row whose name starts with the len letters at p, by a scan
// from the first row of its letter; EXCMD_NONE when none does. *is_full
// is set when the letters are the row's whole name.
static int name_scan(const char_u *p, int len, int *is_full)
{
    // Upper-case letters and punctuation share entry 26: "N" is looked for from row 492 on and
    // finds "Next" at row 500.
    int start = p[0] >= 'a' && p[0] <= 'z' ? excmd_letter_index[p[0] - 'a'] : excmd_letter_index[26];
    // The scan runs to the end of the table and does not stop at the next letter. That is how
    // "jubgrep" and "qousage", which stand among the "v" rows, are found from the starts for 'j'
    // and 'q'. A name that fits no row is compared with all the rows that follow its start.
    for (int i = start; i < EXCMD_COUNT; ++i) {
        const char *name = excmd_table[i].name;
        // Only the typed letters are compared, so any abbreviation fits. A row name shorter than
        // len differs at its NUL, so after a match name[len] is still inside the string. With len
        // 0 the first row tried would match, which is why excmd_find does not ask for an empty
        // name.
        if (std::strncmp(name, reinterpret_cast<const char *>(p), static_cast<size_t>(len)) == 0) {
            *is_full = name[len] == '\0';
            return i;
        }
    }
    *is_full = 0;
    return EXCMD_NONE;
}

// Names looked up before with their rows: scripts use the same few names
// over and over, and the table never changes, so an answer stays right.
struct name_memo_rec {
    char name[16];     // the letters, NUL-terminated; "" for a free slot
    int16_t index;     // the row, EXCMD_NONE for none
    int16_t is_full;
};
// Static storage begins zeroed, so each slot starts out free. A slot holds one name, and a later
// name that falls on it replaces the earlier one. A remembered EXCMD_NONE speaks of the built-in
// table only: excmd_find still asks usercmd_find each time, so defining or deleting a user command
// needs no clearing here.
static name_memo_rec name_memo[128];

// As name_scan, answered from the memo when the name was met before.
static int name_lookup(const char_u *p, int len, int *is_full)
{
    // A name of 15 letters just fits beside its NUL; from 16 on the memo is passed by, which keeps
    // the copy and the name[len] accesses below inside the field.
    if (len >= static_cast<int>(sizeof name_memo[0].name))
        return name_scan(p, len, is_full);
    // An FNV-1a hash of the letters; the unsigned multiplication wraps, as it is meant to.
    uint32_t h = 2166136261u;
    for (int i = 0; i < len; ++i)
        h = (h ^ p[i]) * 16777619u;
    // The modulo by 128 keeps just the low seven bits, so higher bits are mixed in first with the
    // shift.
    name_memo_rec *m = &name_memo[(h ^ (h >> 15)) % (sizeof name_memo / sizeof name_memo[0])];
    // Both tests are needed. With "edit" stored, "ed" agrees in its two letters and is turned down
    // because name[2] is 'i'; with "ed" stored, "edit" already differs at the NUL. A free slot
    // never matches, as its first byte is NUL and len is at least 1 here.
    if (std::memcmp(m->name, p, static_cast<size_t>(len)) == 0 && m->name[len] == '\0') {
        *is_full = m->is_full;
        return m->index;
    }
    int index = name_scan(p, len, is_full);
    std::memcpy(m->name, p, static_cast<size_t>(len));
    // The NUL has to be written each time, because the slot may have held a longer name: "edit"
    // copied over "substitute" would otherwise read "edittitute".
    m->name[len] = '\0';
    // Narrowed to 16 bits: the rows end at 503, and EXCMD_NONE has to fit as well to come back
    // unchanged.
    m->index = static_cast<int16_t>(index);
    // Kept with the row so that a later hit can report a full name without looking at the table
    // again.
    m->is_full = static_cast<int16_t>(*is_full);
    return index;
}

// Sets eap->command_index and returns the position after the name, which is NULL only if
// usercmd_find returned that. *full is set to 1 for a completely typed name but never cleared, and
// print_flags is only added to, so the caller must start both from known values. full may be null
// for a caller that does not care.
char_u *excmd_find(excmd_arg_rec *eap, int16_t *full)
{
    char_u *p = eap->command_text;
    char_u *end;
    // Any word that begins with 'k' is the command "k", with the rest left as its argument: "ka"
    // returns the position of "a". The rows "keepmarks", "keepjumps" and "keepalt" are thus out of
    // reach from here, and such words have to be recognised before this is called.
    if (p[0] == 'k') {
        eap->command_index = CMD_k;
        return p + 1;
    }
    // This has to come before the table lookup, where "si" would find "simalt" and "sr" would find
    // "srewind". Only the 's' is consumed, so for "sgi" the caller goes on at "gi" and reads the
    // flags there.
    if (p[0] == 's' && substitute_spelling(p)) {
        eap->command_index = CMD_substitute;
        return p + 1;
    }
    end = p;
    // A digit, a blank or "!" ends the name: "b2" gives "b" with "2" left over, and "w!" gives
    // "w".
    while (is_alpha(*end))
        ++end;
    // Without letters a single punctuation character is the name, so "&&" gives "&" and leaves the
    // second one. The test for NUL matters: std::strchr also finds the terminator of its string,
    // and an empty command would be stepped over its end.
    if (end == p && *p != '\0' && std::strchr("@*!=><&~#", *p) != nullptr)
        ++end;
    int len = static_cast<int>(end - p);
    // The "delete" command may have the flag "l" or "p" joined to its name, as in "dl" or
    // "deletep". At least two letters are needed, since the flag cannot be the whole name.
    if (p[0] == 'd' && len > 1 && (end[-1] == 'l' || end[-1] == 'p')) {
        int i = 0;
        // Compares all letters but the last with "delete". A longer word stops at index 6 at the
        // latest, where the NUL of "delete" differs from any letter, so the literal is not read
        // beyond its end.
        while (i < len - 1 && p[i] == static_cast<char_u>("delete"[i]))
            ++i;
        // The last letter is a flag unless it simply continues "delete". For "del", len is 3 and
        // "delete"[2] is 'l', so it is a plain abbreviation. For "dell", "delete"[3] is 'e' and
        // the final 'l' is a flag; so is the 'p' of "dep". "deletel" has seven letters and skips
        // the second test, which would index past the word.
        if (i == len - 1 && !(len <= 6 && end[-1] == static_cast<char_u>("delete"[len - 1]))) {
            // Added with |= so that flags already in the record stay.
            eap->print_flags |= end[-1] == 'l' ? PFLAG_LIST : PFLAG_PRINT;
            --end;
            --len;
        }
    }
    // Clears whatever an earlier use of the record left, so that an empty name ends as EXCMD_NONE.
    eap->command_index = EXCMD_NONE;
    // An empty name must not be looked up: comparing zero letters fits the first row tried.
    if (len > 0) {
        int is_full = 0;
        eap->command_index = static_cast<int32_t>(name_lookup(p, len, &is_full));
        // The built-in rows are asked before the user commands, so "N", "Ne" and "Next" mean the
        // row "Next", and "X" its own row, whatever the user has defined.
        if (full != nullptr && is_full)
            *full = 1;
    }
    // An upper-case name that no row matches may be a user command.
    if (eap->command_index == EXCMD_NONE && *p >= 'A' && *p <= 'Z')
        return usercmd_find(eap, end, full);
    // Unknown words return the position after them, just as known ones do, so a caller has to tell
    // them apart by command_index and not by the position.
    if (end == p || eap->command_index == EXCMD_NONE) {
        eap->command_index = EXCMD_NONE;
        return end == p ? p : end;
    }
    return end;
}

// Gives 2 for a complete name, 1 for an abbreviation, 3 when the lookup returns NULL, and 0 when
// there is no such command or something follows the name.
int excmd_exists(const char_u *name)
{
    // The modifier words have to be tried first, as excmd_find would take "keepalt" for the
    // command "k" with "eepalt" behind it. The first entry that fits wins.
    for (const excmd_modifier_rec &m : excmd_modifier_table) {
        int i = 0;
        while (name[i] != '\0' && name[i] == static_cast<char_u>(m.name[i]))
            ++i;
        // The typed word must be used up and long enough. An empty name stops at i = 0, below
        // every minimum, and falls through to the lookup, which ends in 0.
        if (name[i] == '\0' && i >= m.min_len)
            return m.name[i] == '\0' ? 2 : 1;
    }
    const char_u *p = name;
    // One leading "2" or "3" is passed over for "2match" and "3match". Another digit stays in
    // place, is no name for excmd_find, and gives 0.
    if (*p == '2' || *p == '3')
        ++p;
    // A zeroed scratch record: excmd_find adds to print_flags and sets command_index, and neither
    // should reach a command that is being carried out.
    excmd_arg_rec ea{};
    ea.command_text = const_cast<char_u *>(p);
    int16_t full = 0;
    char_u *after = excmd_find(&ea, &full);
    // Has to be tested before after is read below. The other returns of excmd_find are positions
    // in the text, so NULL comes from usercmd_find.
    if (after == nullptr)
        return 3;
    // The digit belongs to "match" alone. "2mat" passes and gives 1, while "2ma" finds "mark" and
    // gives 0, as does "2edit".
    if (char_is_decimal_digit(name[0]) && ea.command_index != CMD_match)
        return 0;
    while (*after == ' ' || *after == '\t')
        ++after;
    // Blanks behind the name are allowed, an argument or "!" is not: "edit " gives 2, "edit x" and
    // "w!" give 0. The second test catches words that were read to their end but name no command.
    if (*after != '\0' || ea.command_index == EXCMD_NONE)
        return 0;
    return full ? 2 : 1;
}

int excmd_is_not_available(int idx)
{
    // An index outside the table gives FALSE and is not used to read a row. Only ex_ni counts:
    // "perl" has the handler ex_script_ni and is not reported here, though running it sets the
    // same message, while "perldo" is reported.
    return idx >= 0 && idx < EXCMD_COUNT && excmd_table[idx].handler == ex_ni;
}

// The command exists but its handler comes later in the building of the
// editor; until then it says so like a command left out of this version.
void ex_pending(excmd_arg_rec *eap)
{
    eap->error_message = "E319: Sorry, the command is not available in this version";
}

void ex_ni(excmd_arg_rec *eap)
{
    // No error while skipping, so a script can put such a command in a branch that is not carried
    // out and still run on.
    if (!eap->skip)
        eap->error_message = "E319: Sorry, the command is not available in this version";
}

// The script-language interfaces; while skipping, an inline "<<" script
// would be read over by the line getter, which no caller provides yet.
void ex_script_ni(excmd_arg_rec *eap)
{
    if (!eap->skip)
        eap->error_message = "E319: Sorry, the command is not available in this version";
}

// A modifier word that was not taken as a modifier (":3aboveleft").
void ex_modifier_word(excmd_arg_rec *eap) { eap->error_message = "E476: Invalid command"; }

// Gives ex_messages, which takes no arguments, the signature that the handler column of the table
// requires.
void ex_messages_cmd(excmd_arg_rec *) { ex_messages(); }
