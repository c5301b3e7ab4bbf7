// The Ex command table, its lookup, and the handlers the table reaches.
#pragma once

#include "excmd.h"

// Command indexes: the rows of excmd_table in order.
enum excmd_index : int32_t {
    // No enumerator has an explicit value, so CMD_append is 0 and each name equals its row number
    // in excmd_table. A name added or moved here needs the same change in the table, or the
    // commands behind it land on the wrong rows.
    CMD_append, CMD_abbreviate, CMD_abclear, CMD_aboveleft, CMD_all, CMD_amenu, CMD_anoremenu,
    CMD_args, CMD_argadd, CMD_argdelete, CMD_argdo, CMD_argedit, CMD_argglobal, CMD_arglocal,
    // The "a" commands take rows 0 to 18, so CMD_buffer is 19, and so is excmd_letter_index[1],
    // the entry for "b". A row added ahead of it shifts this entry and those of the later letters.
    CMD_argument, CMD_ascii, CMD_autocmd, CMD_augroup, CMD_aunmenu, CMD_buffer, CMD_bNext, CMD_ball,
    CMD_badd, CMD_bdelete, CMD_behave, CMD_belowright, CMD_bfirst, CMD_blast, CMD_bmodified,
    CMD_bnext, CMD_botright, CMD_bprevious, CMD_brewind, CMD_break, CMD_breakadd, CMD_breakdel,
    // CMD_change is row 42 and opens the "c" group. Rows are not in alphabetical order: standing
    // ahead of CMD_cNext and CMD_cabbrev is what lets a lone "c" mean change.
    CMD_breaklist, CMD_browse, CMD_buffers, CMD_bufdo, CMD_bunload, CMD_bwipeout, CMD_change,
    CMD_cNext, CMD_cNfile, CMD_cabbrev, CMD_cabclear, CMD_caddbuffer, CMD_caddexpr, CMD_caddfile,
    CMD_call, CMD_catch, CMD_cbuffer, CMD_cc, CMD_cclose, CMD_cd, CMD_center, CMD_cexpr, CMD_cfile,
    CMD_cfirst, CMD_cgetfile, CMD_cgetbuffer, CMD_cgetexpr, CMD_chdir, CMD_changes, CMD_checkpath,
    CMD_checktime, CMD_clist, CMD_clast, CMD_close, CMD_cmap, CMD_cmapclear, CMD_cmenu, CMD_cnext,
    CMD_cnewer, CMD_cnfile, CMD_cnoremap, CMD_cnoreabbrev, CMD_cnoremenu, CMD_copy, CMD_colder,
    // "com" fits three names here and resolves to CMD_command, the first of them; CMD_comclear
    // needs at least "comc" and CMD_compiler "comp".
    CMD_colorscheme, CMD_command, CMD_comclear, CMD_compiler, CMD_continue, CMD_confirm, CMD_copen,
    CMD_cprevious, CMD_cpfile, CMD_cquit, CMD_crewind, CMD_cscope, CMD_cstag, CMD_cunmap,
    // CMD_delete stands ahead of CMD_delmarks, CMD_delcommand and CMD_delfunction, so "d", "de"
    // and "del" all mean delete, and "delm" is the first spelling that reaches CMD_delmarks.
    CMD_cunabbrev, CMD_cunmenu, CMD_cwindow, CMD_delete, CMD_delmarks, CMD_debug, CMD_debuggreedy,
    CMD_delcommand, CMD_delfunction, CMD_display, CMD_diffupdate, CMD_diffget, CMD_diffoff,
    CMD_diffpatch, CMD_diffput, CMD_diffsplit, CMD_diffthis, CMD_digraphs, CMD_djump, CMD_dlist,
    CMD_doautocmd, CMD_doautoall, CMD_drop, CMD_dsearch, CMD_dsplit, CMD_edit, CMD_earlier,
    CMD_echo, CMD_echoerr, CMD_echohl, CMD_echomsg, CMD_echon, CMD_else, CMD_elseif, CMD_emenu,
    CMD_endif, CMD_endfunction, CMD_endfor, CMD_endtry, CMD_endwhile, CMD_enew, CMD_ex, CMD_execute,
    CMD_exit, CMD_exusage, CMD_file, CMD_files, CMD_filetype, CMD_find, CMD_finally, CMD_finish,
    CMD_first, CMD_fixdel, CMD_fold, CMD_foldclose, CMD_folddoopen, CMD_folddoclosed, CMD_foldopen,
    CMD_for, CMD_function, CMD_global, CMD_goto, CMD_grep, CMD_grepadd, CMD_gui, CMD_gjub, CMD_help,
    CMD_helpfind, CMD_helpgrep, CMD_helptags, CMD_hardcopy, CMD_highlight, CMD_hide, CMD_history,
    CMD_insert, CMD_iabbrev, CMD_iabclear, CMD_if, CMD_ijump, CMD_ilist, CMD_imap, CMD_imapclear,
    CMD_imenu, CMD_inoremap, CMD_inoreabbrev, CMD_inoremenu, CMD_intro, CMD_isearch, CMD_isplit,
    CMD_iunmap, CMD_iunabbrev, CMD_iunmenu, CMD_join, CMD_jumps, CMD_k, CMD_keepmarks,
    CMD_keepjumps, CMD_keepalt, CMD_list, CMD_lNext, CMD_lNfile, CMD_last, CMD_language,
    // ex_change_dir compares command_index with CMD_lcd and CMD_lchdir to make the change local to
    // the window; any other index that reaches it, such as CMD_cd, changes the directory for all
    // windows.
    CMD_laddexpr, CMD_laddbuffer, CMD_laddfile, CMD_later, CMD_lbuffer, CMD_lcd, CMD_lchdir,
    CMD_lclose, CMD_lcscope, CMD_left, CMD_leftabove, CMD_let, CMD_lexpr, CMD_lfile, CMD_lfirst,
    CMD_lgetfile, CMD_lgetbuffer, CMD_lgetexpr, CMD_lgrep, CMD_lgrepadd, CMD_lhelpgrep, CMD_ll,
    CMD_llast, CMD_llist, CMD_lmap, CMD_lmapclear, CMD_lmake, CMD_lnoremap, CMD_lnext, CMD_lnewer,
    CMD_lnfile, CMD_loadview, CMD_loadkeymap, CMD_lockmarks, CMD_lockvar, CMD_lolder, CMD_lopen,
    CMD_lprevious, CMD_lpfile, CMD_lrewind, CMD_ltag, CMD_lunmap, CMD_ljubgrep, CMD_ljubgrepadd,
    // CMD_move heads the "m" group, so "m" is move; "ma" is CMD_mark, the first name it fits, and
    // CMD_make and CMD_map need three letters.
    CMD_lwindow, CMD_ls, CMD_move, CMD_mark, CMD_make, CMD_map, CMD_mapclear, CMD_marks, CMD_match,
    CMD_menu, CMD_menutranslate, CMD_messages, CMD_mkexrc, CMD_mksession, CMD_mkspell, CMD_mkjubrc,
    // "ne" begins both CMD_next and CMD_new and goes to CMD_next, the earlier row, so ":new" has
    // to be typed in full.
    CMD_mkview, CMD_mode, CMD_mzscheme, CMD_mzfile, CMD_next, CMD_nbkey, CMD_new, CMD_nmap,
    CMD_nmapclear, CMD_nmenu, CMD_nnoremap, CMD_nnoremenu, CMD_noremap, CMD_nohlsearch,
    CMD_noreabbrev, CMD_noremenu, CMD_normal, CMD_number, CMD_nunmap, CMD_nunmenu, CMD_open,
    CMD_omap, CMD_omapclear, CMD_omenu, CMD_only, CMD_onoremap, CMD_onoremenu, CMD_options,
    CMD_ounmap, CMD_ounmenu, CMD_ownsyntax, CMD_print, CMD_pclose, CMD_perl, CMD_perldo, CMD_pedit,
    CMD_pop, CMD_popup, CMD_ppop, CMD_preserve, CMD_previous, CMD_promptfind, CMD_promptrepl,
    CMD_profile, CMD_profdel, CMD_psearch, CMD_ptag, CMD_ptNext, CMD_ptfirst, CMD_ptjump,
    CMD_ptlast, CMD_ptnext, CMD_ptprevious, CMD_ptrewind, CMD_ptselect, CMD_put, CMD_pwd,
    // "q" fits CMD_quit first, but "qa" fits neither CMD_quit nor CMD_quitall and so reaches
    // CMD_qall. The command-line window relies on this: take_result puts "qa" or "qa!" into the
    // line when it is left by a quit key.
    CMD_python, CMD_pyfile, CMD_quit, CMD_quitall, CMD_qall, CMD_read, CMD_recover, CMD_redo,
    // CMD_redraw comes before CMD_redrawstatus, whose name begins with it. "redr" up to "redraw"
    // therefore mean redraw, and "redraws" is the shortest spelling of the other.
    CMD_redir, CMD_redraw, CMD_redrawstatus, CMD_registers, CMD_resize, CMD_retab, CMD_return,
    CMD_rewind, CMD_right, CMD_rightbelow, CMD_runtime, CMD_ruby, CMD_rubydo, CMD_rubyfile,
    CMD_rjubinfo, CMD_substitute, CMD_sNext, CMD_sargument, CMD_sall, CMD_sandbox, CMD_saveas,
    CMD_sbuffer, CMD_sbNext, CMD_sball, CMD_sbfirst, CMD_sblast, CMD_sbmodified, CMD_sbnext,
    CMD_sbprevious, CMD_sbrewind, CMD_scriptnames, CMD_scriptencoding, CMD_scscope, CMD_set,
    CMD_setfiletype, CMD_setglobal, CMD_setlocal, CMD_sfind, CMD_sfirst, CMD_shell, CMD_simalt,
    CMD_sign, CMD_silent, CMD_sleep, CMD_slast, CMD_smagic, CMD_smap, CMD_smapclear, CMD_smenu,
    CMD_snext, CMD_sniff, CMD_snomagic, CMD_snoremap, CMD_snoremenu, CMD_source, CMD_sort,
    CMD_split, CMD_spellgood, CMD_spelldump, CMD_spellinfo, CMD_spellrepall, CMD_spellundo,
    CMD_spellwrong, CMD_sprevious, CMD_srewind, CMD_stop, CMD_stag, CMD_startinsert,
    CMD_startgreplace, CMD_startreplace, CMD_stopinsert, CMD_stjump, CMD_stselect, CMD_sunhide,
    CMD_sunmap, CMD_sunmenu, CMD_suspend, CMD_sview, CMD_swapname, CMD_syntax, CMD_syncbind, CMD_t,
    CMD_tNext, CMD_tag, CMD_tags, CMD_tab, CMD_tabclose, CMD_tabdo, CMD_tabedit, CMD_tabfind,
    // CMD_tabnext has to stay ahead of CMD_tabnew: "tabn" and "tabne" go to the next tab page, and
    // a new one takes the whole word.
    CMD_tabfirst, CMD_tabmove, CMD_tablast, CMD_tabnext, CMD_tabnew, CMD_tabonly, CMD_tabprevious,
    CMD_tabNext, CMD_tabrewind, CMD_tabs, CMD_tcl, CMD_tcldo, CMD_tclfile, CMD_tearoff, CMD_tfirst,
    CMD_throw, CMD_tjump, CMD_tlast, CMD_tmenu, CMD_tnext, CMD_topleft, CMD_tprevious, CMD_trewind,
    CMD_try, CMD_tselect, CMD_tunmenu, CMD_undo, CMD_undojoin, CMD_undolist, CMD_unabbreviate,
    // CMD_vglobal is the first "v" row, so ":v" is the inverted global command and not CMD_visual,
    // which starts at "vi".
    CMD_unhide, CMD_unlet, CMD_unlockvar, CMD_unmap, CMD_unmenu, CMD_update, CMD_vglobal,
    CMD_version, CMD_verbose, CMD_vertical, CMD_visual, CMD_view, CMD_jubgrep, CMD_jubgrepadd,
    CMD_qousage, CMD_vmap, CMD_vmapclear, CMD_vmenu, CMD_vnoremap, CMD_vnew, CMD_vnoremenu,
    CMD_vsplit, CMD_vunmap, CMD_vunmenu, CMD_write, CMD_wNext, CMD_wall, CMD_while, CMD_winsize,
    CMD_wincmd, CMD_windo, CMD_winpos, CMD_wnext, CMD_wprevious, CMD_wq, CMD_wqall, CMD_wsverb,
    CMD_wjubinfo, CMD_xit, CMD_xall, CMD_xmap, CMD_xmapclear, CMD_xmenu, CMD_xnoremap,
    // From CMD_bang on, the rows are no longer grouped by lower-case letter; entry 26 of
    // excmd_letter_index points at CMD_bang, and the names after it are found from there.
    CMD_xnoremenu, CMD_xunmap, CMD_xunmenu, CMD_yank, CMD_z, CMD_bang, CMD_pound, CMD_and, CMD_star,
    // Upper-case names belong to that last group too, which keeps CMD_Next and CMD_Print apart
    // from CMD_next and CMD_print. CMD_tilde is the final row, EXCMD_COUNT - 1, so a new command
    // also raises that count.
    CMD_lshift, CMD_equal, CMD_rshift, CMD_at, CMD_Next, CMD_Print, CMD_X, CMD_tilde,
};

// The table: EXCMD_COUNT rows in the order abbreviations resolve.
extern const excmd_entry_rec excmd_table[EXCMD_COUNT];
// First row of each lower-case letter; entry 26: the first other row.
extern const int32_t excmd_letter_index[27];

// One command-modifier word and the shortest abbreviation that counts.
struct excmd_modifier_rec {
    const char *name;
    // Counted in characters: with a min_len of 3, the first three letters of the name are enough
    // and two are not.
    int16_t min_len;
};
// This is the array's declared bound. Too many rows in the definition do not compile, but too few
// leave rows filled with zeros, with a null name, so the number and the rows change together.
constexpr int EXCMD_MODIFIER_COUNT = 18;
extern const excmd_modifier_rec excmd_modifier_table[EXCMD_MODIFIER_COUNT];

// Looks up the command name at eap->command_text: sets command_index (and
// print flags for "dl"-like spellings) and returns the text after the name;
// the command text itself with EXCMD_NONE when no name was read; NULL for an
// ambiguous user command. *full becomes 1 when the whole name was typed.
char_u *excmd_find(excmd_arg_rec *eap, int16_t *full);
// exists(":name"): 0 none, 1 an abbreviation, 2 a full name, 3 ambiguous.
int excmd_exists(const char_u *name);
// TRUE when the row's handler is the one for commands not in this version.
int excmd_is_not_available(int idx);

// Handlers reached through the table.
void ex_pending(excmd_arg_rec *eap);
// The handlers share one signature so that a table row can hold any of them. What a command was
// given comes in through eap, and a handler answers through it too: ex_match, for one, reports
// errors in error_message and leaves the rest of the line in next_command.
void ex_map_cmd(excmd_arg_rec *eap);
void ex_mapclear_cmd(excmd_arg_rec *eap);
void ex_abbrev_variants(excmd_arg_rec *eap);
void ex_abbrev_clear(excmd_arg_rec *eap);
void ex_digraphs(excmd_arg_rec *eap);
void ex_loadkeymap(excmd_arg_rec *eap);
void ex_ni(excmd_arg_rec *eap);
void ex_script_ni(excmd_arg_rec *eap);
void ex_modifier_word(excmd_arg_rec *eap);
void ex_messages_cmd(excmd_arg_rec *eap);
void ex_edit(excmd_arg_rec *eap);
void ex_bang(excmd_arg_rec *eap);
void ex_mark(excmd_arg_rec *eap);
void ex_source(excmd_arg_rec *eap);
void ex_runtime(excmd_arg_rec *eap);
void ex_scriptnames(excmd_arg_rec *eap);
void ex_scriptencoding(excmd_arg_rec *eap);
void ex_finish(excmd_arg_rec *eap);
void ex_undo(excmd_arg_rec *eap);
void ex_substitute_variants(excmd_arg_rec *eap);
void ex_global_variants(excmd_arg_rec *eap);
void ex_print(excmd_arg_rec *eap);
void ex_operator_cmd(excmd_arg_rec *eap);
void ex_put(excmd_arg_rec *eap);
void ex_copy_move(excmd_arg_rec *eap);
void ex_print_line_number(excmd_arg_rec *eap);
void ex_goto(excmd_arg_rec *eap);
void ex_fold(excmd_arg_rec *eap);
void ex_fold_open_close(excmd_arg_rec *eap);
void ex_fold_do(excmd_arg_rec *eap);
void ex_nohlsearch(excmd_arg_rec *eap);
// Keeps up to three patterns for each window, chosen by the count. When eap->skip is set it
// changes no window state and just finds where the next command starts.
void ex_match(excmd_arg_rec *eap);
void ex_command(excmd_arg_rec *eap);
void ex_delcommand(excmd_arg_rec *eap);
void ex_comclear(excmd_arg_rec *eap);
// Starting a redirection to a file, register or variable first ends the one under way through
// redir_stop, so a new target replaces the old one.
void ex_redir(excmd_arg_rec *eap);
// Draws even inside a section that holds off redrawing, and puts that hold back before it returns.
void ex_redraw(excmd_arg_rec *eap);
void ex_redrawstatus(excmd_arg_rec *eap);
// Returns early when the user interrupts the wait.
void ex_sleep(excmd_arg_rec *eap);
void ex_checktime(excmd_arg_rec *eap);
void ex_substitute_magic(excmd_arg_rec *eap);
void ex_exec_register(excmd_arg_rec *eap);
void ex_all(excmd_arg_rec *eap);
void ex_normal(excmd_arg_rec *eap);
void ex_start_insert_variants(excmd_arg_rec *eap);
void ex_stopinsert(excmd_arg_rec *eap);
void ex_read(excmd_arg_rec *eap);
void ex_ascii(excmd_arg_rec *eap);
void ex_align_lines(excmd_arg_rec *eap);
void ex_sort(excmd_arg_rec *eap);
void ex_retab(excmd_arg_rec *eap);
void ex_append_insert(excmd_arg_rec *eap);
void ex_change(excmd_arg_rec *eap);
void ex_z(excmd_arg_rec *eap);
// One handler for four commands, told apart by command_index. The change is refused with a message
// when 'cpoptions' has a "." and the buffer is modified, unless "!" was given.
void ex_change_dir(excmd_arg_rec *eap);
// Reads nothing from its argument, so ex_change_dir can pass its own record on to show the result.
void ex_pwd(excmd_arg_rec *eap);
void ex_preserve(excmd_arg_rec *eap);
void ex_recover(excmd_arg_rec *eap);
void ex_swapname(excmd_arg_rec *eap);
void ex_shift_lines(excmd_arg_rec *eap);
void ex_join(excmd_arg_rec *eap);
void ex_redo(excmd_arg_rec *eap);
void ex_undo_time_travel(excmd_arg_rec *eap);
// Quitting, closing and tab pages.
void ex_quit(excmd_arg_rec *eap);
void ex_quit_every_window(excmd_arg_rec *eap);
void ex_write_quit(excmd_arg_rec *eap);
void ex_cquit(excmd_arg_rec *eap);
void ex_close(excmd_arg_rec *eap);
void ex_split_variants(excmd_arg_rec *eap);
void ex_find(excmd_arg_rec *eap);
void ex_resize(excmd_arg_rec *eap);
void ex_wincmd(excmd_arg_rec *eap);
void ex_pedit(excmd_arg_rec *eap);
void ex_winsize(excmd_arg_rec *eap);
void ex_winpos(excmd_arg_rec *eap);
void ex_mode(excmd_arg_rec *eap);
void ex_open(excmd_arg_rec *eap);
void ex_syncbind(excmd_arg_rec *eap);
void ex_filetype(excmd_arg_rec *eap);
void ex_setfiletype(excmd_arg_rec *eap);
void ex_behave(excmd_arg_rec *eap);
void ex_fixdel(excmd_arg_rec *eap);
void ex_compiler(excmd_arg_rec *eap);
void ex_options(excmd_arg_rec *eap);
void ex_pclose(excmd_arg_rec *eap);
void ex_only(excmd_arg_rec *eap);
void ex_hide(excmd_arg_rec *eap);
void ex_tabclose(excmd_arg_rec *eap);
void ex_tabonly(excmd_arg_rec *eap);
void ex_tab_goto(excmd_arg_rec *eap);
void ex_tabmove(excmd_arg_rec *eap);
void ex_tabs(excmd_arg_rec *eap);
void ex_suspend(excmd_arg_rec *eap);
void ex_shell(excmd_arg_rec *eap);
// The argument list.
void ex_args_variants(excmd_arg_rec *eap);
void ex_arg_previous(excmd_arg_rec *eap);
void ex_arg_last(excmd_arg_rec *eap);
void ex_argument_goto(excmd_arg_rec *eap);
void ex_argedit(excmd_arg_rec *eap);
void ex_argadd(excmd_arg_rec *eap);
void ex_argdelete(excmd_arg_rec *eap);
void ex_do_for_each(excmd_arg_rec *eap);
