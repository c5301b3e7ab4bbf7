// Least stand-ins for the argument list used by the command-line walk.
#include "excmd/arglist.h"

#include <cstdio>

#include "excmd/cmdline.h"
#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "display/window.h"
#include "excmd/tag.h"
#include "excmd/shell.h"

#include "core/garray.h"
#include "core/memory.h"
#include "storage/buffer.h"



#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "excmd/quickfix.h"
#include "excmd/source.h"


JUB_STANDIN int16_t secure_level;
// Returns 0 for every call without looking at the names, so a caller can't tell a missing script
// from a failed one.
JUB_STANDIN int runtime_find_and_source(int, const char_u *) { return 0; }
JUB_STANDIN void locale_set_lang_vars(void) {}

JUB_STANDIN int qf_load_error_file(int, window_rec *, const char_u *, const char_u *) { return 0; }
JUB_STANDIN void qf_jump_to_entry(qf_stack_rec *, int, int, int) {}


// The command record stays as the caller filled it and no message is given.
JUB_STANDIN void ex_all_windows(excmd_arg_rec *) {}
JUB_STANDIN void ex_autocmd_augroup(excmd_arg_rec *) {}
JUB_STANDIN void ex_doautocmd(excmd_arg_rec *) {}
JUB_STANDIN void fname_simplify(char_u *) {}
// buf must have room for IO_BUFFER_SIZE bytes, and fmt must take no argument but one string. A
// longer result is cut and still terminated.
JUB_STANDIN void dialog_format_file_msg(char_u *buf, const char *fmt, const char_u *name)
{
    std::snprintf(reinterpret_cast<char *>(buf), IO_BUFFER_SIZE, fmt,
                  name != nullptr ? reinterpret_cast<const char *>(name) : "Untitled");
}
JUB_STANDIN int win_prepare_preview(int) { return 0; }

JUB_STANDIN int16_t cmdwin_type;
JUB_STANDIN void hist_add_entry(int, int, int, const char_u *) {}
JUB_STANDIN int16_t incsearch_shown;
JUB_STANDIN linenr_t incsearch_match_lines;
JUB_STANDIN colnr_t incsearch_match_endcol;
JUB_STANDIN void cmdline_redraw(void) {}
JUB_STANDIN void hist_infofile_begin_read(int) {}
// The result is match itself, not a copy, so it must not be freed separately.
JUB_STANDIN char_u *compl_match_display_tail(char_u *match) { return match; }

JUB_STANDIN void script_names_fix_slashes(void) {}
// Failure is -1, which counts as true in a plain condition, so callers have to compare with 0.
JUB_STANDIN int session_write_eol(FILE *fd) { return std::fputc('\n', fd) == EOF ? -1 : 1; }
JUB_STANDIN int session_write_line(FILE *fd, const char_u *text)
{
    // A failed text write skips the line break. Failure gives 0 here, not the -1 of
    // session_write_eol.
    return std::fputs(reinterpret_cast<const char *>(text), fd) >= 0 && session_write_eol(fd) > 0;
}

JUB_STANDIN void qf_adjust_for_lines(linenr_t, linenr_t, int32_t, int32_t, window_rec *) {}
JUB_STANDIN linenr_t qf_current_index_for_window(window_rec *) { return 0; }
JUB_STANDIN void qf_free_window_lists(window_rec *) {}


// Static storage makes this and the next variable start at 0.
JUB_STANDIN int16_t split_postponed_size;
JUB_STANDIN int16_t tag_preview_height;
JUB_STANDIN void tag_forget_last_name(void) {}
JUB_STANDIN void help_buffer_prepare(void) {}
