// The jump to one tag match: edit its file (in the current window, a new
// window or the preview window) and run its command with safe settings.
// A tags file is outside input, so its command runs in the sandbox and in
// secure mode: it can move the cursor but not run a shell or write a file.
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "excmd/tags.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/mark.h"

// The copy of a tag's command.
static constexpr int TAG_CMD_MAX = 512;


// Raised by one while a tag's command runs and lowered by one after it, so a sandbox already in
// force outside the jump stays in force.
extern int16_t sandbox_depth;

static int file_exists(const char_u *name)
{
    struct stat sb;
    return stat(reinterpret_cast<const char *>(name), &sb) == 0;
}

// Searches the tag's pattern from the start of the file, then ignoring
// case, then the two guesses; 1 found exactly, 2 found only by folding
// case or guessing, 0 not found.
static int tag_search_pattern(char_u *pbuf, int search_options, const char_u *name, int name_len)
{
    // The search depends on these three options, so they are saved, forced and put back before the
    // single return; an early return added in between would leave the user's settings changed.
    int save_ws = opt_global.p_ws, save_ic = opt_global.p_ic, save_scs = opt_global.p_scs;
    opt_global.p_ws = 1;
    opt_global.p_ic = 0;
    opt_global.p_scs = 0;
    linenr_t save_lnum = current_window->cursor.lnum;
    current_window->cursor.lnum = 0;
    current_window->cursor.col = 0;
    int found = 0;
    // The search gets a copy, made afresh for the second try, so pbuf keeps its text whatever the
    // search does with its argument.
    char_u *copy = str_dup(pbuf + 1);
    if (copy != nullptr && search_slash_command(pbuf[0], search_options, 1, copy, nullptr)) {
        found = 1;
    } else {
        opt_global.p_ic = 1;
        mem_free(copy);
        copy = str_dup(pbuf + 1);
        if (copy != nullptr && search_slash_command(pbuf[0], search_options, 1, copy, nullptr)) {
            // A user who has 'ignorecase' set asked for folding, so this match counts as exact and
            // gives no guessing warning.
            found = save_ic ? 1 : 2;
        } else {
            // Written for 'nomagic', which tag_jump_to_match sets. For the name "main" the first
            // finds "main (" at the start of a line, the second finds "int main(".
            static const char *const guesses[2] = {"^%.*s\\s\\*(", "^\\[#a-zA-Z_]\\.\\*\\<%.*s\\s\\*("};
            opt_global.p_ic = save_ic;
            for (auto guess : guesses) {
                char pat[TAG_CMD_MAX + 64];
                // The name points into the match record and has no NUL of its own, so name_len
                // limits what is copied.
                std::snprintf(pat, sizeof pat, guess, name_len, reinterpret_cast<const char *>(name));
                current_window->cursor.lnum = 0;
                current_window->cursor.col = 0;
                if (search_slash_command('/', search_options, 1, reinterpret_cast<char_u *>(pat), nullptr)) {
                    found = 2;
                    break;
                }
            }
            if (!found) {
                emsg_show("E434: Can't find tag pattern");
                current_window->cursor.lnum = save_lnum;
            }
        }
    }
    mem_free(copy);
    if (found == 2) {
        msg_show("E435: Couldn't find tag, just guessing!");
        // The one-second pause lets the warning be read before the screen is redrawn.
        if (msgscroll_state.msg_lines_scrolled == 0 && msg_state.msg_quiet_level == 0) {
            term_flush_output();
            ui_sleep_ms(1000, 1);
        }
    }
    opt_global.p_ws = static_cast<int16_t>(save_ws);
    opt_global.p_ic = static_cast<int16_t>(save_ic);
    opt_global.p_scs = static_cast<int16_t>(save_scs);
    cursor_clamp();
    return found;
}

// Splits the record, copies its command, finds and edits the file, then runs the command. The
// record is altered on the way and restored at done. A return of 99 lets tag_find_and_jump try
// another match.
int tag_jump_to_match(char_u *record, int forceit, int keep_help)
{
    // Read first, because editing the file and running the command may change it; it decides below
    // whether folds open.
    int typed = typeahead_state.key_typed;
    int retval = 0;
    window_rec *remembered = current_window;
    window_rec *split_window = nullptr;
    tag_parts_rec tp;
    char_u *fname = nullptr;
    char_u saved_end = 0;
    auto *pbuf = static_cast<char_u *>(lalloc(TAG_CMD_MAX, 1));
    // This path returns directly: the code at done writes through tp.file_end, which a failed
    // split may leave unset.
    if (pbuf == nullptr || tag_match_split(record, &tp) == FAIL) {
        mem_free(pbuf);
        tags_state.split_postponed_size = 0;
        return 0;
    }
    // The file name must end in a NUL for tag_file_full_name; the byte overwritten goes back at
    // done, so the caller can split the record again.
    saved_end = *tp.file_end;
    *tp.file_end = '\0';

    // The command, up to the end of the line (or the extension fields).
    {
        char_u *cmd_end = tp.cmd_start;
        while (*cmd_end != '\0' && *cmd_end != '\r' && *cmd_end != '\n' && !(tp.from_emacs && *cmd_end == ','))
            ++cmd_end;
        // Cuts off the extension fields: /^main/;" f is kept as /^main/.
        if (!tp.from_emacs) {
            int has_extra;
            char_u *e = tag_skip_command(tp.cmd_start, &has_extra);
            if (has_extra && e < cmd_end)
                cmd_end = e;
        }
        size_t len = static_cast<size_t>(cmd_end - tp.cmd_start);
        // A cut pattern loses its closing delimiter, but the test further down also accepts a
        // pattern that runs to the end of the text.
        if (len > TAG_CMD_MAX - 1)
            len = TAG_CMD_MAX - 1;
        std::memcpy(pbuf, tp.cmd_start, len);
        pbuf[len] = '\0';
    }

    fname = tag_file_full_name(tp.file_start, tp.tags_file, 1);
    if (fname == nullptr)
        goto done;
    // A missing file is still fine when a BufReadCmd autocommand matches, as that supplies the
    // text. Checking before any window opens leaves the layout alone on failure.
    if (!file_exists(fname) && !fname_matches_pattern(EVENT_BUFREADCMD, fname, nullptr)) {
        retval = 99;
        mem_free(tags_state.tag_nofile_name);
        tags_state.tag_nofile_name = str_dup(fname);
        if (tags_state.tag_nofile_name == nullptr)
            tags_state.tag_nofile_name = const_cast<char_u *>(reinterpret_cast<const char_u *>(""));
        goto done;
    }

    // From here every way out must lower this count exactly once, the two failing jumps to done
    // included.
    ++redraw_block_count;
    window_state.mouse_follow_pending = 1;
    if (tags_state.split_postponed_size != 0) {
        tags_state.split_postponed = 0;
        remembered = current_window;
        if (!current_window->options.p_previewwindow) {
            char_u *full = path_full_copy(0, fname);
            if (full != nullptr) {
                mem_free(fname);
                fname = full;
            }
            win_prepare_preview(1);
        }
    }
    if (tags_state.split_postponed != 0 || cmdmod.tab != 0) {
        // Only a positive value is a size; -1, or 0 with a tab modifier, passes 0.
        if (win_new_by_split(tags_state.split_postponed > 0 ? tags_state.split_postponed : 0, tags_state.split_postponed_flags) == FAIL) {
            --redraw_block_count;
            goto done;
        }
        split_window = current_window;
        current_window->options.p_scrollbind = 0;
    }
    // In the preview form the current buffer is already the preview window's, so the help state
    // comes from the window the command started in.
    if (keep_help)
        keep_help_flag = tags_state.split_postponed_size != 0 && win_pointer_valid(remembered)
                             ? remembered->buffer->is_help
                             : current_buffer->is_help;
    {
        int edited = edit_file_if_abandonable(0, fname, nullptr, 1, 0, forceit);
        keep_help_flag = 0;
        if (edited > 0) {
            --redraw_block_count;
            // Closes only a window this call split off, and only if it still exists and is
            // current, since autocommands may have changed the windows.
            if (split_window != nullptr && win_pointer_valid(split_window) && split_window == current_window)
                win_close_window(split_window, 0);
            tags_state.split_postponed = 0;
            goto done;
        }
        current_window->wanted_col_stale = 1;
        tags_state.split_postponed = 0;

        int save_secure = secure_level;
        int save_magic = opt_global.p_magic;
        secure_level = 1;
        ++sandbox_depth;
        // Makes characters such as "*" and "[" literal, so /^char *name/ finds a real star.
        opt_global.p_magic = 0;
        int search_options = SRCH_KEEP;
        if (opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 't') != nullptr)
            search_options = 0;
        int save_no_hls = search_state.search_no_hlsearch;

        char_u *after = nullptr;
        if (pbuf[0] == '/' || pbuf[0] == '?')
            after = regex_skip_pattern(pbuf + 1, pbuf[0], 0, nullptr);
        // Only a lone pattern is searched directly; "42" or "/^main/;+2" runs as an Ex command.
        if (after != nullptr && (*after == '\0' || (after[0] == pbuf[0] && after[1] == '\0'))) {
            int name_len = static_cast<int>(tp.name_end - tp.name_start);
            if (tag_search_pattern(pbuf, search_options, tp.name_start, name_len))
                retval = 1;
        } else {
            current_window->cursor.lnum = 1;
            excmd_run_string(pbuf);
            retval = 1;
        }
        if (search_options & SRCH_KEEP)
            search_state.search_no_hlsearch = static_cast<int16_t>(save_no_hls);
        // The level was set to 1 above, so 2 was set during the command; the wait keeps its
        // message readable.
        if (secure_level == 2)
            msg_wait_enter(1);
        secure_level = static_cast<int16_t>(save_secure);
        opt_global.p_magic = static_cast<int16_t>(save_magic);
        --sandbox_depth;
        // With -1 the jump counts as done even when the pattern was not found.
        if (edited == -1)
            retval = 1;
    }
    if (retval == 1) {
        if (current_buffer->is_help)
            view_place_line_at_top(current_window->cursor.lnum, current_window);
        if ((opt_derived.foldopen_flags & (FDO_TAG | FDO_ALL)) && typed)
            fold_reveal_cursor_line();
    }
    // A preview jump ends in the window it began in, after the preview's own cursor position is
    // settled.
    if (tags_state.split_postponed_size != 0 && current_window != remembered && win_pointer_valid(remembered)) {
        view_ensure_cursor_pos();
        screen_request_redraw(REDRAW_LINES);
        win_make_current(1, remembered);
    }
    --redraw_block_count;

done:
    tags_state.split_postponed_size = 0;
    *tp.file_end = saved_end;
    mem_free(pbuf);
    mem_free(fname);
    return retval;
}
