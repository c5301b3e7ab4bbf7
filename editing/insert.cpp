// Insert, Replace and Virtual Replace mode: typed keys become text at the
// cursor until Esc. One loop reads the keys and hands each to its handler;
// the typed keys go to the redo buffer so that "." repeats the change.
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "core/cells.h"
#include "core/charclass.h"
#include "display/redraw.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "display/keycodes.h"
#include "display/mouse.h"
#include "editing/click.h"
#include "editing/complete.h"
#include "editing/cursorcol.h"
#include "editing/digraph.h"
#include "editing/farsi.h"
#include "editing/insert.h"
#include "pattern/search.h"
#include "editing/keys.h"
#include "editing/keynames.h"
#include "editing/lineedit.h"
#include "editing/reindent.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "core/dialog.h"
#include "core/main.h"
#include "excmd/cmdline.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/autocmd.h"
#include "storage/undo.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "editing/operator.h"
#include "platform/gui.h"
#include "platform/gui_scrollbar.h"
#include "platform/os_services.h"
#include "core/msgscroll.h"
#include "display/scroll.h"
#include "script/vvars.h"
#include "syntax/highlight.h"

insert_state_rec insert_state;

// Frees what the state owns, then gives every member its start-up value.
void insert_state_reset(void)
{
    mem_free(insert_state.last_inserted_text);
    insert_state = insert_state_rec{};
}

// Draws again the line whose bad word at the cursor was held back.
void insert_redraw_spell_line(void)
{
    if (insert_state.spell_deferred_line != 0) {
        screen_request_redraw_lines(insert_state.spell_deferred_line, 0);
        insert_state.spell_deferred_line = 0;
    }
}
int16_t insert_need_undo_save;   // the cursor line is still to be saved for undo
static int16_t insert_inserted_space;
static int16_t insert_restart_at_eol;
static linenr_t insert_restart_eol_line;
static int32_t insert_redo_prefix_len;
static int16_t insert_text_started;   // a change started an insert of its own

// The screen cell covered by a pending character: its byte and colour.
static int16_t pending_char_state;   // 0 nothing shown, 3 shown
static char_u pending_char_bytes[2];
static int pending_char_attr, pending_char_row, pending_char_col;

void insert_show_pending_char(int c, int highlight)
{
    if (!screen_valid() || !screen_may_redraw_now())
        return;
    window_rec *wp = current_window;
    view_scroll_to_cursor();
    view_ensure_cursor_pos();
    int col = wp->options.p_rightleft ? wp->width - wp->cursor_col - 1 : wp->cursor_col;
    pending_char_row = wp->row + wp->cursor_row;
    pending_char_col = wp->col + col;
    pending_char_bytes[0] = ' ';
    pending_char_bytes[1] = 0;
    pending_char_attr = 0;
    screen_char_at(pending_char_row, pending_char_col, &pending_char_attr, pending_char_bytes);
    pending_char_state = 3;
    screen_write_char(c, pending_char_row, pending_char_col, highlight ? hl_attr_special_key : 0);
    screen_cursor_to_curwin();
    term_flush_output();
}

void change_end_show_dollar(colnr_t col)
{
    if (!screen_valid() || !screen_may_redraw_now())
        return;
    window_rec *wp = current_window;
    view_scroll_to_cursor();
    view_ensure_cursor_pos();
    // the "$" goes on the cursor's screen row, as far right of the cursor
    // as the changed text reaches
    int vcol = vcol_of_cursor_line_col(col, 0);
    int cell = wp->cursor_col + vcol - (int)cursor_vcol();
    if (vcol <= 0 || cell < 0 || cell >= wp->width || wp->cursor_row >= wp->height)
        return;
    if (wp->options.p_rightleft)
        cell = wp->width - cell - 1;
    screen_write_char('$', wp->row + wp->cursor_row, wp->col + cell, 0);
    normal_state.dollar_col = vcol;
}

void change_end_hide_dollar(void)
{
    if (normal_state.dollar_col == 0)
        return;
    normal_state.dollar_col = 0;
    // the lines below were not drawn meanwhile either
    screen_request_redraw_win(current_window, REDRAW_WINDOW);
}

void insert_hide_pending_char(void)
{
    if (pending_char_state == 0)
        return;
    pending_char_state = 0;
    int row = pending_char_row - msgscroll_state.msg_lines_scrolled;
    if (row >= 0 && row < (int)opt_global.p_lines)
        screen_write_text(row, pending_char_col, pending_char_attr, pending_char_bytes);
}


char_u *insert_last_text_copy(void)
{
    if (insert_state.last_inserted_text == nullptr)
        return nullptr;
    const char_u *t = insert_state.last_inserted_text + insert_state.last_inserted_prefix_len;
    size_t len = std::strlen(reinterpret_cast<const char *>(t));
    if (len > 0 && (t[len - 1] == KEY_ESC || (t[len - 1] == 12 && opt_global.p_im)))
        --len;
    return str_dup_len((uint32_t)len, t);
}


static int is_blank(int c) { return c == ' ' || c == '\t'; }

// Empties the show-command area after a key that waited for more keys
// (CTRL-V, CTRL-K, CTRL-R) showed itself there.
static void showcmd_clear_insert(void) { showcmd_visual_size(); }

// TRUE when the line holds only blanks.
static int line_is_blank(const char_u *p)
{
    while (is_blank(*p))
        ++p;
    return *p == 0;
}

static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }
static int cpo_flag(int c) { return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), c) != nullptr; }

// TRUE when 'backspace' allows going over what (indent, eol, start);
// the old numeric values stand for the lists.
static int backspace_allows(const char *what)
{
    if (opt_global.p_bs == nullptr)
        return 0;
    if (opt_global.p_bs[0] >= '0' && opt_global.p_bs[0] <= '9') {
        int n = opt_global.p_bs[0] - '0';
        if (std::strcmp(what, "start") == 0)
            return n >= 2;
        return n >= 1;
    }
    return std::strstr(reinterpret_cast<char *>(opt_global.p_bs), what) != nullptr;
}

// The length of the redo text so far.
static int32_t redo_text_len(void)
{
    char_u *r = redobuf_contents();
    int32_t n = r != nullptr ? (int32_t)std::strlen(reinterpret_cast<char *>(r)) : 0;
    mem_free(r);
    return n;
}

// Ends the current insert: automatic indent left alone on its line goes
// again, and the '[ and '] marks are set.
static void insert_finish(int by_esc, pos_rec *end_pos)
{
    window_rec *wp = current_window;
    if (!insert_state.insert_moved_by_key && end_pos != nullptr && lineedit_state.ai_indent_pending &&
        (by_esc || (!cpo_flag('I') && wp->cursor.lnum != end_pos->lnum)) &&
        end_pos->lnum <= current_buffer->line_store.line_count) {
        pos_rec saved = wp->cursor;
        wp->cursor = *end_pos;
        const char_u *line = ml_get_cursor_line();
        if (wp->cursor.col > 0 && line[wp->cursor.col] == 0)
            --wp->cursor.col;
        while (is_blank(char_under_cursor())) {
            if (!line_delete_char_at_cursor(1))
                break;
        }
        if (saved.lnum != wp->cursor.lnum)
            wp->cursor = saved;
        else if (char_under_cursor() != 0)
            ++wp->cursor.col;
    }
    lineedit_state.ai_indent_pending = 0;
    lineedit_state.si_indent_done = lineedit_state.si_may_indent = lineedit_state.si_may_indent_back = 0;
    if (end_pos != nullptr) {
        current_buffer->changed_start_mark = insert_state.insert_start;
        current_buffer->changed_end_mark = *end_pos;
    }
}

// For 'formatoptions' "l" and "b": the screen cells of the line where the
// insert started, and the screen column of the first blank typed on it
// (MAXCOL none).
static int insert_start_line_cells;
static int insert_first_blank_vcol;

// Called before a handler changes text; FALSE when the cursor line could
// not be saved for undo (the key does nothing).
int insert_prepare_change(void)
{
    window_rec *wp = current_window;
    if (insert_state.insert_moved_by_key) {
        if (u_save_cursor_line()) {
            insert_state.insert_moved_by_key = 0;
            insert_need_undo_save = 0;
        }
        insert_state.insert_start = wp->cursor;
        insert_start_line_cells = line_cells(ml_get_cursor_line());
        lineedit_state.ai_indent_col = 0;
        if (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) {
            lineedit_state.vr_orig_line_count = current_buffer->line_store.line_count;
            lineedit_state.vr_changed_line_count = 1;
        }
        redobuf_reset();
        redobuf_add_string(reinterpret_cast<const char_u *>("1i"));
        insert_redo_prefix_len = 2;
        insert_text_started = 1;
    } else if (insert_need_undo_save || current_buffer->undo_synced) {
        // also when the undo step was closed while typing (a prompt read a
        // key): the change starts the next step, saved before it is made
        if (u_save_cursor_line())
            insert_need_undo_save = 0;
        else
            insert_need_undo_save = 1;
    }
    fold_reveal_cursor_line();
    return !insert_state.insert_moved_by_key && !insert_need_undo_save;
}

int insert_pad_to_cursor(void)
{
    if (!virtedit_in_effect() || current_window->cursor.coladd == 0)
        return 1;
    if (!u_save_cursor_line())
        return 0;
    cursor_to_vcol_padded((int)cursor_vcol());
    // (CTRL-C stopped the padding: the line is as it was, no insert)
    return !interrupt_flag;
}

void insert_cursor_moved(pos_rec *end_pos)
{
    if (!insert_state.insert_moved_by_key) {
        redobuf_add_key(KEY_ESC);
        insert_finish(0, end_pos);
        insert_state.insert_moved_by_key = 1;
    }
    insert_redraw_spell_line();
}


// 'smartindent' before a typed character: a "}" first on a line takes the
// indent of the line with its "{" (or of the line with the "(" of a ")"
// just before that "{"); without one, and for a "{" on a line that was
// indented after "{" or a 'cinwords' word, the line goes back one
// 'shiftwidth'. A "#" first goes to column 0, its indent kept for the next
// line.
static void insert_smartindent_char(int c)
{
    window_rec *wp = current_window;
    if ((c == '{' && (lineedit_state.si_indent_done || lineedit_state.si_may_indent_back)) || (c == '}' && lineedit_state.si_may_indent)) {
        pos_rec *pos = c == '}' ? find_matching_pair(nullptr, '{', 0, 0) : nullptr;
        if (pos != nullptr) {
            pos_rec save = wp->cursor;
            wp->cursor = *pos;
            const char_u *line = ml_get_cursor_line();
            while (wp->cursor.col > 0 && is_blank(line[--wp->cursor.col]))
                ;
            if (line[wp->cursor.col] == ')' && (pos = find_matching_pair(nullptr, '(', 0, 0)) != nullptr)
                wp->cursor = *pos;
            int indent = indent_of_cursor_line();
            wp->cursor = save;
            insert_adjust_indent(1, indent);
        } else if (wp->cursor.col > 0) {
            int back = 1;
            if (c == '{' && lineedit_state.si_may_indent_back && wp->cursor.lnum > 1) {
                // not when the code line above is indented as far already
                int here = indent_of_cursor_line();
                for (linenr_t l = wp->cursor.lnum - 1; l >= 1; --l) {
                    const char_u *p = ml_get_in_curbuf(l);
                    while (is_blank(*p))
                        ++p;
                    if (*p != 0 && *p != '#') {
                        back = indent_of_line(l) < here;
                        break;
                    }
                }
            }
            if (back) {
                int indent = indent_of_cursor_line() - indent_shift_width();
                insert_adjust_indent(1, indent > 0 ? indent : 0);
            }
        }
    }
    if (c == '#' && lineedit_state.si_may_indent && wp->cursor.col > 0) {
        insert_state.insert_saved_indent = indent_of_cursor_line();
        insert_adjust_indent(1, 0);
    }
    if (lineedit_state.ai_indent_col > wp->cursor.col)
        lineedit_state.ai_indent_col = wp->cursor.col;
}

// Keys that end an abbreviation without being inserted are passed as their
// code plus this.
constexpr int ABBR_END_KEY = 256;

// TRUE when an abbreviation before the cursor was expanded by the key c.
static int insert_check_abbreviation(int c)
{
    if (opt_global.p_paste || insert_state.insert_moved_by_key)
        return 0;
    window_rec *wp = current_window;
    int mincol = wp->cursor.lnum == insert_state.insert_start.lnum ? insert_state.insert_start.col : 0;
    return abbr_expand_before_cursor(c, wp->cursor.col, mincol, ml_get_cursor_line());
}

// Characters typed in the current run of reverse insertion.
static int insert_revins_count;
// The mode in which Insert mode reads its keys (Normal when it does not
// run). A key's handler may switch the mode word for a moment (to insert
// blanks as text in Replace mode, or to put back what Replace overwrote):
// that does not make it plain Insert mode.
static int insert_key_mode = MODE_NORMAL;
int insert_revins_active(void)
{
    return opt_global.p_ri && (insert_key_mode & ~MODE_LANGMAP) == MODE_INSERT;
}
// Set while a character is inserted without breaking the line.
static int insert_no_wrap;

// Breaks the cursor line before c is typed when it has grown past the text
// width ('formatexpr' decides first when it is set).
static void insert_wrap_before_char(int c)
{
    window_rec *wp = current_window;
    int tw = format_text_width(0);
    if (tw <= 0 || is_blank(c) || insert_no_wrap)
        return;
    if ((typeahead_state.editor_mode & MODE_REPLACE_FLAG) && !(typeahead_state.editor_mode & MODE_VREPLACE_FLAG) && char_under_cursor() != 0)
        return;
    if (wp->cursor.lnum == insert_state.insert_start.lnum
        && ((opt_formatoptions_has('l') && insert_start_line_cells > tw)
            || (opt_formatoptions_has('b') && insert_first_blank_vcol > tw)))
        return;
    const char_u *fex = current_buffer->p_formatexpr;
    if (fex != nullptr && *fex != 0 && formatexpr_call(wp->cursor.lnum, 1, c) == 0)
        return;
    format_line_while_typing(tw, -1, 0, 0, c);
}

// Inserts one character. A typed key goes to the redo buffer as that key
// (a repeat types it again, through its handler); a character that was no
// key of its own (copied, a digraph) goes in literally: a control
// character after CTRL-V, and with literal 2 any but a letter or digit.
static void insert_plain_char(int c, int literal)
{
    if (!insert_prepare_change())
        return;
    if (insert_revins_active())
        ++insert_revins_count;
    if (c == ' ' && insert_first_blank_vcol == MAXCOL && current_window->cursor.lnum == insert_state.insert_start.lnum)
        insert_first_blank_vcol = static_cast<int>(cursor_vcol());
    insert_wrap_before_char(c);
    if (lineedit_state.ai_indent_pending && c == lineedit_state.comment_end_pending)
        comment_end_complete(c);
    if (lineedit_state.si_indent_done || lineedit_state.si_may_indent || lineedit_state.si_may_indent_back)
        insert_smartindent_char(c);
    lineedit_state.comment_end_pending = 0;
    line_insert_char_at_cursor(c);
    if (opt_global.p_sm && typeahead_state.key_typed)
        showmatch_flash_match(c);
    if ((literal != 0 && (c < ' ' || c == 127)) || (literal == 2 && !char_is_decimal_digit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z')))
        redobuf_add_key(KEY_CTRL_V);
    redobuf_add_key(c);
    lineedit_state.ai_indent_pending = 0;
    lineedit_state.si_indent_done = lineedit_state.si_may_indent = lineedit_state.si_may_indent_back = 0;
}

// Enter: a new line below, the text after the cursor moving to it.
// TRUE when the line could not be opened.
int insert_key_enter(int key)
{
    window_rec *wp = current_window;
    if (insert_check_abbreviation(key + ABBR_END_KEY))
        return 0;
    if (!insert_prepare_change())
        return 1;
    change_end_hide_dollar();
    if ((typeahead_state.editor_mode & MODE_REPLACE_FLAG) && !(typeahead_state.editor_mode & MODE_VREPLACE_FLAG))
        replace_stack_push(0);
    if (virtedit_in_effect() && wp->cursor.coladd > 0)
        cursor_to_vcol_padded((int)cursor_vcol());
    // typing backwards, the new line comes after all of this one
    if (insert_revins_active()) {
        wp->cursor.col = (colnr_t)ulen(ml_get_cursor_line());
        wp->cursor.coladd = 0;
    }
    redobuf_add_key(KEY_CR);
    linenr_t lnum = wp->cursor.lnum;
    if (!u_save_range(lnum - 1, lnum + 1))
        return 1;
    int ok = line_open_new(1, opt_formatoptions_has('r') ? OPEN_DO_COMMENTS : 0, insert_state.insert_saved_indent);
    insert_state.insert_saved_indent = 0;
    insert_state.insert_reindent_allowed = 1;
    return !ok;
}

// Backspace is refused (with a bell) in an empty buffer, at the start of
// the buffer, and where 'backspace' does not allow it: over the start of
// the insert, the auto-indent or a line break.
static int backspace_refused(int revins)
{
    window_rec *wp = current_window;
    if (ml_is_one_empty_line(current_buffer)) {
        bell_ring();
        return 1;
    }
    if (!revins &&
        ((wp->cursor.lnum == 1 && wp->cursor.col == 0) ||
         (!backspace_allows("start") &&
         (insert_state.insert_moved_by_key || (wp->cursor.lnum == insert_state.insert_start.lnum && wp->cursor.col <= insert_state.insert_start.col))) ||
         (!backspace_allows("indent") && !insert_state.insert_moved_by_key && lineedit_state.ai_indent_col > 0 && wp->cursor.col <= lineedit_state.ai_indent_col) ||
         (!backspace_allows("eol") && wp->cursor.col == 0))) {
        bell_ring();
        return 1;
    }
    return 0;
}

// At column 0 the line joins the one above; in Replace mode what the
// line break overwrote comes back. FALSE when the undo save failed.
static int backspace_join_lines(int replace, int revins)
{
    window_rec *wp = current_window;
    linenr_t old_start = insert_state.insert_start.lnum;
    if (wp->cursor.lnum == insert_state.insert_start.lnum || revins) {
        if (!u_save_range(wp->cursor.lnum - 2, wp->cursor.lnum + 1))
            return 0;
        --insert_state.insert_start.lnum;
        insert_state.insert_start.col = MAXCOL;
    }
    int cc = -1;
    if (replace)
        cc = replace_stack_pop();
    if (replace && wp->cursor.lnum <= old_start) {
        // before where replacing began: only the cursor moves
        --wp->cursor.lnum;
        wp->cursor.col = (colnr_t)ulen(ml_get_cursor_line());
    } else {
        if (!(typeahead_state.editor_mode & MODE_VREPLACE_FLAG) || wp->cursor.lnum > lineedit_state.vr_orig_line_count) {
            if (!u_save_range(wp->cursor.lnum - 2, wp->cursor.lnum + 1))
                return 0;
            --wp->cursor.lnum;
            // with auto-format and 'w' a trailing blank says the paragraph
            // goes on: joining ends that, so the single trailing space goes
            const char_u *above = ml_get_cursor_line();
            size_t len = ulen(above);
            if (len > 0 && above[len - 1] == ' ' && opt_formatoptions_has('a') && opt_formatoptions_has('w')) {
                wp->cursor.col = (colnr_t)(len - 1);
                line_delete_char_at_cursor(0);
            }
            line_join_next_raw();
        } else {
            // the line below was typed over: the break was there before
            --wp->cursor.lnum;
            wp->cursor.col = (colnr_t)ulen(ml_get_cursor_line());
        }
        if (replace) {
            // put back the blanks deleted after the break, then what
            // the break overwrote
            int save_mode = typeahead_state.editor_mode;
            typeahead_state.editor_mode = MODE_NORMAL;
            while (cc > 0) {
                colnr_t col = wp->cursor.col;
                line_insert_char_at_cursor(cc);
                wp->cursor.col = col;
                cc = replace_stack_pop();
            }
            replace_stack_pop_insert();
            typeahead_state.editor_mode = save_mode;
        }
    }
    lineedit_state.ai_indent_pending = 0;
    return 1;
}

// Backspace over blanks with 'softtabstop' (or 'smarttab' in the indent):
// back to the previous multiple of the tab size, spaces put in where a
// Tab went too far. FALSE (after E340) where the blanks are too wide for
// their stops to be known: the line stays as it is.
static int backspace_soft_tab(int replace, int in_indent)
{
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    if (indent_too_wide(cursor_vcol()))
        return 0;
    insert_inserted_space = 0;
    int ts = (opt_global.p_sta && in_indent) ? (int)buf->p_shiftwidth : (int)buf->p_softtabstop;
    if (ts <= 0)
        ts = (int)buf->p_tabstop;
    int want = (int)cursor_vcol() - 1;
    want -= want % ts;
    while ((int)cursor_vcol() > want && wp->cursor.col > 0 && is_blank(ml_get_cursor_line()[wp->cursor.col - 1])) {
        --wp->cursor.col;
        if (replace) {
            if (wp->cursor.lnum != insert_state.insert_start.lnum || wp->cursor.col >= insert_state.insert_start.col)
                replace_stack_backspace();
        } else {
            line_delete_char_at_cursor(0);
        }
    }
    // the spaces put back below are typed text: the insert starts before
    // them (in Replace mode too, where each is an added character that the
    // next Backspace takes away again)
    if (wp->cursor.lnum == insert_state.insert_start.lnum && wp->cursor.col < insert_state.insert_start.col)
        insert_state.insert_start.col = wp->cursor.col;
    // Virtual Replace types each space over the text, and the inserter
    // keeps what it covered on the Replace stack; in Replace mode a space
    // is added text, marked by a NUL of its own
    int vreplace = (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) != 0;
    while ((int)cursor_vcol() < want) {
        if (replace && !vreplace && !replace_stack_push(0))
            break;
        int save_mode = typeahead_state.editor_mode;
        if (!vreplace)
            typeahead_state.editor_mode = MODE_INSERT;
        colnr_t col = wp->cursor.col;
        line_insert_char_at_cursor(' ');
        typeahead_state.editor_mode = save_mode;
        if (wp->cursor.col == col)
            break;   // refused: no room to keep what it would cover
    }
    return 1;
}

// Deletes one character (mode 1), a word (2) or back to mincol or the
// start of the insert (4).
static void backspace_chars(int mode, int replace, int revins, colnr_t mincol)
{
    window_rec *wp = current_window;
    int word_mode = mode;
    int was_keyword = 0;
    for (;;) {
        if (!revins)
            --wp->cursor.col;
        int c = ml_get_cursor_line()[wp->cursor.col];
        if (c == 0)
            break;   // reverse insertion reached the end of the line
        if (word_mode == 2 && !is_blank(c)) {
            word_mode = 3;
            was_keyword = char_is_keyword(c);
        } else if (word_mode == 3 && (is_blank(c) || char_is_keyword(c) != was_keyword)) {
            if (!revins)
                ++wp->cursor.col;
            break;
        }
        if (replace)
            replace_stack_backspace();
        else
            line_delete_char_at_cursor(0);
        if (revins && insert_revins_count > 0)
            --insert_revins_count;
        if (mode == 1)
            break;
        if (revins)
            continue;
        if (wp->cursor.col <= mincol ||
            (wp->cursor.lnum == insert_state.insert_start.lnum && wp->cursor.col == insert_state.insert_start.col))
            break;
    }
}

// Deleting within the line: CTRL-U with 'autoindent' stops at the indent;
// a Backspace over blanks may go by soft tab stops. FALSE when nothing
// could be deleted.
static int backspace_in_line(int mode, int replace, int revins)
{
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    if (revins)
        --wp->cursor.col;
    colnr_t mincol = 0;
    if (mode == 4 && buf->p_autoindent && !revins) {
        const char_u *line = ml_get_cursor_line();
        colnr_t first = 0;
        while (is_blank(line[first]))
            ++first;
        if (first < wp->cursor.col)
            mincol = first;
    }
    const char_u *line = ml_get_cursor_line();
    int prev = wp->cursor.col > 0 ? line[wp->cursor.col - 1] : 0;
    int in_indent = cursor_in_indent(0);
    if (mode == 1 && !revins && ((opt_global.p_sta && in_indent) ||
                      (buf->p_softtabstop != 0 &&
                       (prev == '\t' || (prev == ' ' && (!insert_inserted_space || insert_state.insert_moved_by_key))))))
        return backspace_soft_tab(replace, in_indent);
    backspace_chars(mode, replace, revins, mincol);
    return 1;
}

// Backspace (mode 1), CTRL-W (2) and CTRL-U (4); TRUE when something was
// deleted. In reverse insertion the text typed last is under the cursor:
// the keys delete from there towards the end of the line.
static int insert_key_backspace(int key, int mode)
{
    window_rec *wp = current_window;
    int replace = (typeahead_state.editor_mode & MODE_REPLACE_FLAG) != 0;
    int revins = insert_revins_active();
    if (cursor_in_indent(0))
        insert_state.insert_reindent_allowed = 0;
    if (backspace_refused(revins))
        return 0;
    if (!insert_prepare_change())
        return 0;
    lineedit_state.comment_end_pending = 0;
    if (revins && char_under_cursor() != 0)
        ++wp->cursor.col;
    if (revins && wp->cursor.lnum == 1 && wp->cursor.col == 0) {
        bell_ring();
        return 0;
    }
    if (wp->cursor.coladd > 0) {
        if (mode == 1) {
            --wp->cursor.coladd;
            return 1;
        }
        wp->cursor.coladd = 0;
        if (mode == 2)
            return 1;
    }
    if (wp->cursor.col == 0) {
        if (!backspace_join_lines(replace, revins))
            return 0;
    } else if (!backspace_in_line(mode, replace, revins)) {
        return 0;
    }
    lineedit_state.si_indent_done = lineedit_state.si_may_indent = lineedit_state.si_may_indent_back = 0;
    if (wp->cursor.col <= 1)
        lineedit_state.ai_indent_pending = 0;
    redobuf_add_key(key);
    // with 'cpoptions' "v" the deleted text stays on the screen
    if (cpo_flag('v') && normal_state.dollar_col == 0)
        normal_state.dollar_col = cursor_vcol();
    if (wp->cursor.lnum == insert_state.insert_start.lnum && wp->cursor.col < insert_state.insert_start.col)
        insert_state.insert_start.col = wp->cursor.col;
    if (lineedit_state.ai_indent_col > wp->cursor.col && wp->cursor.lnum == insert_state.insert_start.lnum)
        lineedit_state.ai_indent_col = wp->cursor.col;
    return 1;
}

// Backspaces to column col: in Replace mode what was overwritten comes
// back, otherwise the characters go.
void insert_backspace_to_col(colnr_t col)
{
    window_rec *wp = current_window;
    while (wp->cursor.col > col) {
        --wp->cursor.col;
        if (typeahead_state.editor_mode & MODE_REPLACE_FLAG)
            replace_stack_backspace();
        else
            line_delete_char_at_cursor(0);
    }
}

// Tab: a real Tab, or spaces for 'expandtab', 'smarttab' and
// 'softtabstop'. TRUE when a real Tab is to be inserted as typed.
static int insert_key_tab(void)
{
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    int in_indent = cursor_in_indent(0);
    // a Tab typed in the indent is the user's own indent: typing no longer
    // re-indents the line
    if (in_indent)
        insert_state.insert_reindent_allowed = 0;
    if (!buf->p_expandtab && buf->p_softtabstop == 0 && !(opt_global.p_sta && in_indent && buf->p_tabstop != buf->p_shiftwidth))
        return 1;
    if (!insert_prepare_change())
        return 1;
    lineedit_state.ai_indent_pending = 0;
    lineedit_state.si_indent_done = lineedit_state.si_may_indent = lineedit_state.si_may_indent_back = 0;
    redobuf_add_key(KEY_TAB);
    int width = (opt_global.p_sta && in_indent) ? (int)buf->p_shiftwidth
                : buf->p_softtabstop > 0 ? (int)buf->p_softtabstop : (int)buf->p_tabstop;
    if (width <= 0)
        width = (int)buf->p_tabstop;
    int spaces = width - (int)cursor_vcol() % width;
    // the first space takes the place of one character as a Tab would; in
    // Replace mode the others are added (Backspace deletes them again)
    line_insert_char_at_cursor(' ');
    for (int i = 1; i < spaces; ++i) {
        if (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) {
            line_insert_char_at_cursor(' ');
        } else {
            if ((typeahead_state.editor_mode & MODE_REPLACE_FLAG) && !replace_stack_push(0))
                break;
            line_insert_str_at_cursor(reinterpret_cast<const char_u *>(" "));
        }
    }
    if (buf->p_expandtab || (buf->p_softtabstop == 0 && !(opt_global.p_sta && in_indent)))
        return 0;
    // turn the blanks before the cursor into Tabs where they fit
    const char_u *line = ml_get_cursor_line();
    colnr_t end = wp->cursor.col;
    colnr_t start = end;
    colnr_t limit = (typeahead_state.editor_mode & MODE_REPLACE_FLAG) && wp->cursor.lnum == insert_state.insert_start.lnum ? insert_state.insert_start.col : 0;
    while (start > limit && is_blank(line[start - 1]))
        --start;
    int end_vcol = (int)cursor_vcol();
    int ts = (int)buf->p_tabstop;
    int v = vcol_of_cursor_line_col(start, 0);
    char_u *n = str_dup(line);
    if (n == nullptr)
        return 0;
    size_t out = start;
    int changed = 0;
    colnr_t first_changed = end;   // where the first blank became a Tab
    colnr_t k = start;
    while (k < end) {
        int tab_end = v + ts - v % ts;
        if (tab_end <= end_vcol) {
            // the blanks up to the next stop become one Tab, also a single
            // space one cell before it
            colnr_t j = k;
            int vv = v;
            while (j < end && vv < tab_end) {
                vv += line[j] == '\t' ? ts - vv % ts : 1;
                ++j;
            }
            if (vv != tab_end)
                break;
            if ((j - k != 1 || line[k] != '\t') && !changed) {
                changed = 1;
                first_changed = (colnr_t)out;
            }
            n[out++] = '\t';
            k = j;
            v = tab_end;
        } else {
            break;
        }
    }
    while (k < end)
        n[out++] = line[k++];
    if (!changed) {
        mem_free(n);
        return 0;
    }
    std::strcpy(reinterpret_cast<char *>(n + out), reinterpret_cast<const char *>(line + end));
    if (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) {
        // typed again over what was there, so that Backspace restores it
        colnr_t first = start;
        while (first < (colnr_t)out && n[first] == line[first])
            ++first;
        n[out] = 0;
        insert_backspace_to_col(first);
        for (colnr_t i = first; i < (colnr_t)out; ++i)
            line_insert_char_at_cursor(n[i]);
        mem_free(n);
        if (wp->cursor.lnum == insert_state.insert_start.lnum && insert_state.insert_start.col > first)
            insert_state.insert_start.col = first;
        return 0;
    }
    if ((typeahead_state.editor_mode & MODE_REPLACE_FLAG))
        for (colnr_t d = 0; d < end - (colnr_t)out; ++d)
            replace_stack_join(0);
    ml_set_line(wp->cursor.lnum, n, 0);
    chg_line_bytes(wp->cursor.lnum, first_changed);
    wp->cursor.col = (colnr_t)out;
    // the insert starts at the first blank rewritten, not before: Tabs
    // left as they were stay out of reach of Backspace without "start"
    if (wp->cursor.lnum == insert_state.insert_start.lnum && insert_state.insert_start.col > first_changed)
        insert_state.insert_start.col = first_changed;
    return 0;
}

// Sets (kind 1), increases (2) or decreases (3) the indent of the cursor
// line; the cursor keeps its place in the text.
void insert_adjust_indent(int kind, int amount)
{
    window_rec *wp = current_window;
    const char_u *line = ml_get_cursor_line();
    int vreplace = (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) != 0;
    char_u *saved_line = vreplace ? str_dup(line) : nullptr;
    colnr_t old_col = wp->cursor.col;
    colnr_t first = 0;
    while (is_blank(line[first]))
        ++first;
    int from_text = (int)wp->cursor.col - (int)first;
    int indent = indent_of_cursor_line();
    int sw = indent_shift_width();
    int64_t size = amount;
    if (kind == 2)
        size = (static_cast<int64_t>(indent) / sw + 1) * sw;
    else if (kind == 3)
        size = indent % sw != 0 ? indent - indent % sw : indent - sw;
    if (size < 0)
        size = 0;
    // An indent too wide to count is not shifted, and a cursor in it has
    // no known place in the new one; nor is an indent made too wide.
    if (((kind != 1 || from_text < 0) && indent_too_wide(indent)) || indent_too_wide(size)) {
        mem_free(saved_line);
        return;
    }
    // a cursor in the indent keeps its distance from the end of the indent
    int16_t saved_list = wp->options.p_list;
    wp->options.p_list = 0;
    int from_end = from_text < 0 ? indent - (int)cursor_vcol() : 0;
    int replace = (typeahead_state.editor_mode & MODE_REPLACE_FLAG) != 0;
    int save_mode = typeahead_state.editor_mode;
    if (replace)
        typeahead_state.editor_mode = MODE_INSERT;
    indent_set_cursor_line(size, INDENT_CHANGED);
    typeahead_state.editor_mode = save_mode;
    line = ml_get_cursor_line();
    colnr_t nfirst = 0;
    while (is_blank(line[nfirst]))
        ++nfirst;
    int col = from_text >= 0 ? (int)nfirst + from_text : (int)nfirst;
    if (from_text < 0 && (typeahead_state.editor_mode & MODE_INSERT)) {
        // the byte that starts at or before the wanted screen column; where
        // a Tab covers it, spaces are put in front of the Tab to reach it
        int want = indent_of_cursor_line() - from_end;
        if (want < 0)
            want = 0;
        int vcol = 0, c = 0;
        for (;;) {
            int w = win_char_tab_cells(vcol, line + c, wp);
            if (line[c] == 0 || vcol + w > want)
                break;
            vcol += w;
            ++c;
        }
        col = c;
        if (vcol < want && line[c] != 0) {
            wp->cursor.col = (colnr_t)c;
            for (; vcol < want; ++vcol, ++col)
                line_insert_str_at_cursor(reinterpret_cast<const char_u *>(" "));
            line = ml_get_cursor_line();
        }
    }
    wp->options.p_list = saved_list;
    int less = (int)first - (int)nfirst;
    // a cursor on the first non-blank, or in the indent while typing, had
    // the whole indent changed under it: the insert start and the
    // autoindent column on this line no longer hold
    if (from_text == 0 || (from_text < 0 && (typeahead_state.editor_mode & MODE_INSERT)))
        less = MAXCOL;
    wp->cursor.col = (colnr_t)(col < 0 ? 0 : col);
    wp->wanted_col_stale = 1;
    if (wp->cursor.lnum == insert_state.insert_start.lnum && insert_state.insert_start.col > 0) {
        int c = (int)insert_state.insert_start.col - less;
        insert_state.insert_start.col = (colnr_t)(c < 0 ? 0 : c);
    }
    if (lineedit_state.ai_indent_col > 0) {
        int c = (int)lineedit_state.ai_indent_col - less;
        lineedit_state.ai_indent_col = (colnr_t)(c < 0 ? 0 : c);
    }
    if (replace && !vreplace && from_text < 0) {
        // the Replace stack keeps one entry per column the cursor passed
        // in the indent
        int moved = (int)wp->cursor.col - (int)old_col;
        for (int i = 0; i < moved; ++i)
            replace_stack_push(0);
        for (int i = 0; i < -moved; ++i)
            replace_stack_join(0);
    }
    if (vreplace && saved_line != nullptr) {
        // the new text up to the cursor is typed again over the old line,
        // so that Backspace and undo see ordinary typing
        char_u *typed = str_dup_len((uint32_t)wp->cursor.col, ml_get_cursor_line());
        ml_set_line(wp->cursor.lnum, saved_line, 0);
        chg_line_bytes(wp->cursor.lnum, 0);
        wp->cursor.col = old_col;
        if (typed != nullptr) {
            insert_backspace_to_col(0);
            for (char_u *p = typed; *p != 0; ++p)
                line_insert_char_at_cursor(*p);
            mem_free(typed);
        }
    }
}

// CTRL-T and CTRL-D; after "0" or "^" CTRL-D removes all indent.
static void insert_key_shift_indent(int key, int prev_key)
{
    window_rec *wp = current_window;
    if (!insert_prepare_change())
        return;
    insert_state.insert_reindent_allowed = 0;
    redobuf_add_key(key);
    if (key == 4 && (prev_key == '0' || prev_key == '^') && wp->cursor.col > 0 &&
        ml_get_cursor_line()[wp->cursor.col - 1] == prev_key) {
        --wp->cursor.col;
        if (typeahead_state.editor_mode & MODE_REPLACE_FLAG)
            replace_stack_backspace();
        else
            line_delete_char_at_cursor(0);
        if (prev_key == '^')
            insert_state.insert_saved_indent = indent_of_cursor_line();
        insert_adjust_indent(1, 0);
    } else {
        insert_adjust_indent(key == 4 ? 3 : 2, 0);
    }
    if (lineedit_state.ai_indent_pending && !line_is_blank(ml_get_cursor_line()))
        lineedit_state.ai_indent_pending = 0;
    lineedit_state.si_indent_done = lineedit_state.si_may_indent = lineedit_state.si_may_indent_back = 0;
}

// Del: the character under the cursor, or the line break at the end.
static void insert_key_delete(void)
{
    window_rec *wp = current_window;
    if (!insert_prepare_change())
        return;
    if (char_under_cursor() == 0) {
        if (backspace_allows("eol") && wp->cursor.lnum < current_buffer->line_store.line_count &&
            u_save_range(wp->cursor.lnum - 1, wp->cursor.lnum + 2)) {
            colnr_t col = wp->cursor.col;
            line_join_next_raw();
            wp->cursor.col = col;
        } else {
            bell_ring();
        }
    } else if (!line_delete_char_at_cursor(0)) {
        bell_ring();
    }
    lineedit_state.ai_indent_pending = 0;
    lineedit_state.si_indent_done = lineedit_state.si_may_indent = lineedit_state.si_may_indent_back = 0;
    redobuf_add_key(K_DEL);
}

// The code typed after CTRL-V: up to three digits, decimal until "o"
// switches to octal or "x" to hex (two digits then), or the key itself
// (a NUL as 10, the form it has in line text).
int insert_read_char_code(void)
{
    if (interrupt_flag)
        return KEY_CTRL_C;
    ++typeahead_state.no_mapping_count;
    int value = 0, digits = 0, base = 10, max_digits = 3;
    int c;
    for (;;) {
        c = typeahead_get_key();
        if (c == K_IGNORE)
            continue;
        // "x" and "o" switch the base, also between digits: the digits
        // so far keep their value
        if (c == 'x' || c == 'X' || c == 'o' || c == 'O') {
            base = (c == 'x' || c == 'X') ? 16 : 8;
            max_digits = base == 16 ? 2 : 3;
            if (digits >= max_digits)
                break;
            continue;
        }
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0 || d >= base) {
            if (digits > 0)
                typeahead_push_back_key(c);
            break;
        }
        value = value * base + d;
        if (value > 255)
            value = 255;
        if (++digits == max_digits)
            break;
    }
    --typeahead_state.no_mapping_count;
    interrupt_flag = 0;
    // no digit: the key itself; a NUL (its special form when typed) is
    // stored as a line break in line text, as a code of 0 is
    if (digits == 0)
        value = c == KEY_NUL ? 0 : c;
    if (value == 0)
        value = 10;
    return value;
}

// A special key typed where a character was awaited goes in by its name
// ("<Down>"); without `all` the name's last character is left out and
// returned for the caller to type. 0 when nothing went in. (The name is in
// a buffer of the key-name code, not ours.)
static int insert_key_name(int c, int all)
{
    const char_u *name = key_name_string(c, typeahead_state.key_mod_mask);
    if (name == nullptr || *name == 0 || !insert_prepare_change())
        return 0;
    const char_u *p = name;
    for (; *p != 0 && (all || p[1] != 0); ++p) {
        line_insert_char_at_cursor(*p);
        redobuf_add_key(*p);
    }
    return *p;
}

// Keys that are events, not typed keys: with no handler in Insert mode
// they do nothing (a typed special key goes in by its name).
static int insert_key_is_event(int c)
{
    int group = KEY2TERMCAP0(c);
    if (group != KS_EXTRA)
        return group >= 0xF0;
    switch (KEY2TERMCAP1(c)) {
    case KE_IGNORE: case KE_NOP: case KE_CURSORHOLD: case KE_CMDWIN:
    case KE_PASTE_START: case KE_PASTE_END: case KE_DROP: case KE_SNR:
    case KE_PLUG: case KE_CSI: case KE_NAME:
        return 1;
    default:
        return 0;
    }
}

// CTRL-V: the next character (or code) inserted as it is.
static void insert_key_literal(void)
{
    if (typeahead_key_available() == 0)
        insert_show_pending_char('^', 1);
    showcmd_add_char(KEY_CTRL_V);
    int c = insert_read_char_code();
    insert_hide_pending_char();
    showcmd_clear_insert();
    if (c < 0) {
        insert_key_name(c, 1);
        return;
    }
    if (!insert_prepare_change())
        return;
    line_insert_char_at_cursor(c);
    redobuf_add_key(KEY_CTRL_V);
    if (c >= '0' && c <= '9') {
        // three digits, so that a following digit is not taken along
        char_u num[4];
        std::snprintf(reinterpret_cast<char *>(num), sizeof num, "%03d", c);
        redobuf_add_string(num);
    } else {
        redobuf_add_key(c);
    }
    lineedit_state.ai_indent_pending = 0;
}

// CTRL-K: the character two typed characters stand for, 0 when cancelled
// with Esc or when a special key went in by its name. While the keys are
// awaited '?' shows at the cursor, then the first character.
static int insert_key_digraph(void)
{
    int shown = typeahead_key_available() == 0;
    if (shown)
        insert_show_pending_char('?', 1);
    showcmd_add_char(11);
    int c = typeahead_get_key_unmapped();
    insert_hide_pending_char();
    if (c < 0 || typeahead_state.key_mod_mask != 0) {
        showcmd_clear_insert();
        insert_key_name(c, 1);
        return 0;
    }
    if (c == KEY_ESC) {
        showcmd_clear_insert();
        return 0;
    }
    if (shown && char_cells(c) == 1 && typeahead_key_available() == 0)
        insert_show_pending_char(c, 1);
    showcmd_add_char(c);
    int c2 = typeahead_get_key_unmapped();
    insert_hide_pending_char();
    showcmd_clear_insert();
    if (c2 == KEY_ESC)
        return 0;
    if (c2 < 0) {
        // no digraph ends in a special key: it goes in by its name, as on
        // the command line
        insert_key_name(c2, 1);
        return 0;
    }
    return digraph_lookup(c, c2, 1);
}

// CTRL-E and CTRL-Y: the character below or above the cursor, 0 none.
static int insert_key_copy_char(int key)
{
    window_rec *wp = current_window;
    linenr_t l = wp->cursor.lnum + (key == 5 ? 1 : -1);
    if (l < 1 || l > current_buffer->line_store.line_count) {
        bell_ring();
        return 0;
    }
    pos_rec pos = {l, 0, 0};
    int vcol = (int)cursor_vcol();
    pos_to_vcol(vcol, &pos);
    const char_u *line = ml_get_in_curbuf(l);
    if ((size_t)pos.col >= ulen(line) || pos.coladd != 0) {
        bell_ring();
        return 0;
    }
    return line[pos.col];
}

// CTRL-A and CTRL-@: the last inserted text typed again, leaving Insert
// mode after it unless no_esc. FALSE when there is none.
static int insert_stuff_last_text(int no_esc)
{
    if (insert_state.last_inserted_text == nullptr) {
        emsg_show("E29: No inserted text yet");
        return 0;
    }
    char_u *t = str_dup(insert_state.last_inserted_text + insert_state.last_inserted_prefix_len);
    if (t == nullptr)
        return 0;
    size_t n = ulen(t);
    // the key that ended the insert is not typed again
    char_u *esc = reinterpret_cast<char_u *>(std::strrchr(reinterpret_cast<char *>(t), KEY_ESC));
    if (esc != nullptr)
        *esc = 0;
    else if (n > 0 && t[n - 1] == 12 && opt_global.p_im)
        t[n - 1] = 0;
    n = ulen(t);
    // a final "0" or "^" goes in literally, so that a CTRL-D typed next
    // shifts the line instead of taking its indent away
    int last = n > 0 && no_esc && (t[n - 1] == '0' || t[n - 1] == '^') ? t[n - 1] : 0;
    if (last != 0)
        t[--n] = 0;
    stuffbuf_add_string(t);
    if (last != 0)
        stuffbuf_add_string(reinterpret_cast<const char_u *>(last == '0' ? "\026048" : "\026^"));
    if (!no_esc)
        stuffbuf_add_key(KEY_ESC);
    mem_free(t);
    return 1;
}

// In a 'rightleft' window the left and right keys swap.
static int rightleft_swap_key(int c)
{
    static const int pairs[][2] = {{K_LEFT, K_RIGHT}, {K_S_LEFT, K_S_RIGHT}, {K_C_LEFT, K_C_RIGHT}};
    for (const auto &p : pairs) {
        if (c == p[0])
            return p[1];
        if (c == p[1])
            return p[0];
    }
    return c;
}

// Moves the cursor for a cursor key; the insert so far is finished.
static void insert_key_move(int key)
{
    window_rec *wp = current_window;
    insert_state.insert_reindent_allowed = 1;
    change_end_hide_dollar();
    pos_rec before = wp->cursor;
    int ok = 1;
    const char_u *line = ml_get_cursor_line();
    if ((key == K_LEFT || key == K_RIGHT) && (typeahead_state.key_mod_mask & (MOD_MASK_SHIFT | MOD_MASK_CTRL)))
        key = key == K_LEFT ? K_S_LEFT : K_S_RIGHT;
    if (key == K_S_LEFT || key == K_C_LEFT) {
        ok = (wp->cursor.lnum > 1 || wp->cursor.col > 0) && motion_word_backward(1, 0, 0);
    } else if (key == K_S_RIGHT || key == K_C_RIGHT) {
        ok = (wp->cursor.lnum < current_buffer->line_store.line_count || line[wp->cursor.col] != 0) &&
             motion_word_forward(1, 0, 0);
    } else if (key == K_LEFT) {
        ok = cursor_one_left();
        if (!ok && opt_global.p_ww != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_ww), '[') && wp->cursor.lnum > 1) {
            --wp->cursor.lnum;
            wp->cursor.col = (colnr_t)ulen(ml_get_cursor_line());
            ok = 1;
        }
    } else if (key == K_RIGHT) {
        if (line[wp->cursor.col] != 0 || virtedit_in_effect()) {
            if (virtedit_in_effect())
                ok = cursor_one_right();
            else
                ++wp->cursor.col;
        } else if (opt_global.p_ww != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_ww), ']') &&
                   wp->cursor.lnum < current_buffer->line_store.line_count) {
            ++wp->cursor.lnum;
            wp->cursor.col = 0;
        } else {
            ok = 0;
        }
    } else if (key == K_HOME || key == K_KHOME || key == K_S_HOME || key == K_C_HOME) {
        if (key == K_C_HOME)
            wp->cursor.lnum = 1;
        wp->cursor.col = 0;
        wp->cursor.coladd = 0;
        wp->wanted_col = 0;
        wp->wanted_col_stale = 0;
    } else if (key == K_END || key == K_KEND || key == K_S_END || key == K_C_END) {
        if (key == K_C_END)
            wp->cursor.lnum = current_buffer->line_store.line_count;
        wp->cursor.col = (colnr_t)ulen(ml_get_cursor_line());
        wp->cursor.coladd = 0;
        wp->wanted_col = MAXCOL;
        wp->wanted_col_stale = 0;
    } else if (key == K_UP || key == K_DOWN) {
        view_sync_wanted_col();
    }
    if (key == K_UP) {
        ok = cursor_lines_up(1, 1);
    } else if (key == K_DOWN) {
        ok = cursor_lines_down(1, 1);
    } else if ((key == K_PAGEUP || key == K_PAGEDOWN) && (typeahead_state.key_mod_mask & MOD_MASK_CTRL)) {
        // to the tab page before or after, the insert going on there
        insert_cursor_moved(&before);
        tabpage_go_to_number(key == K_PAGEUP ? -1 : 0);
        return;
    } else if (key == K_PAGEUP || key == K_KPAGEUP || key == K_S_UP) {
        int rows = wp->height > 2 ? wp->height - 2 : 1;
        ok = cursor_lines_up(rows, 1);
    } else if (key == K_PAGEDOWN || key == K_KPAGEDOWN || key == K_S_DOWN) {
        int rows = wp->height > 2 ? wp->height - 2 : 1;
        ok = cursor_lines_down(rows, 1);
    }
    if (!ok) {
        bell_ring();
        return;
    }
    int home_end = key == K_HOME || key == K_KHOME || key == K_S_HOME || key == K_C_HOME ||
                   key == K_END || key == K_KEND || key == K_S_END || key == K_C_END;
    if (key != K_UP && key != K_DOWN && !home_end)
        wp->wanted_col_stale = 1;
    // also when the cursor stayed: <End> at the end still sets the wanted
    // column, which the next key must not recompute
    insert_cursor_moved(&before);
}

// CTRL-G: j, k (and CTRL-J, CTRL-K, the cursor keys) go a line down or up
// to the column where the insert began; u starts a new undo step.
static void insert_key_ctrl_g(void)
{
    window_rec *wp = current_window;
    screen_cursor_to_curwin();
    int c = typeahead_get_key_unmapped();
    if (c == KEY_NL || c == 'j' || c == K_DOWN || c == 11 || c == 'k' || c == K_UP) {
        int down = c == KEY_NL || c == 'j' || c == K_DOWN;
        pos_rec before = wp->cursor;
        if (insert_state.insert_start.lnum >= 1 && insert_state.insert_start.lnum <= current_buffer->line_store.line_count) {
            int start;
            pos_virtual_cols(wp, &insert_state.insert_start, &start, nullptr, nullptr);
            wp->wanted_col = (colnr_t)start;
            wp->wanted_col_stale = 0;
        }
        if (!(down ? cursor_lines_down(1, 1) : cursor_lines_up(1, 1))) {
            bell_ring();
            return;
        }
        if (wp->cursor.lnum != before.lnum || wp->cursor.col != before.col)
            insert_cursor_moved(&before);
    } else if (c == 'u') {
        u_sync_point(0);
        insert_need_undo_save = 1;
        insert_state.insert_start = wp->cursor;
    } else {
        bell_ring();
    }
}

// CTRL-R: a register's text typed in (CTRL-R CTRL-R: literally), or put
// before the cursor (CTRL-R CTRL-O; CTRL-R CTRL-P also fixes the indent).
static void insert_key_register(void)
{
    if (typeahead_key_available() == 0)
        insert_show_pending_char('"', 1);
    showcmd_add_char(KEY_CTRL_R);
    ++typeahead_state.no_mapping_count;
    int name = typeahead_get_key();
    int literal = 0;
    if (name == KEY_CTRL_R || name == KEY_CTRL_O || name == 16) {
        literal = name;
        showcmd_add_char(literal);
        name = typeahead_get_key();
    }
    --typeahead_state.no_mapping_count;
    showcmd_clear_insert();
    ++undo_state.u_sync_suppressed;
    int ok = name > 0 && name < 256;
    if (ok && name == '=')
        ok = reg_expr_input() != 0;
    if (ok && !reg_name_is_valid(name, 0))
        ok = 0;
    if (ok && (literal == KEY_CTRL_O || literal == 16)) {
        // (after a cursor key this starts a new insert for the redo text)
        ok = insert_prepare_change();
        if (ok) {
            redobuf_add_key(KEY_CTRL_R);
            redobuf_add_key(literal);
            redobuf_add_key(name);
            op_put_register(name, -1, PUT_CURSEND | (literal == 16 ? PUT_FIXINDENT : 0), 1);
        }
    } else if (ok) {
        ok = reg_insert_in_insert_mode(name, literal == KEY_CTRL_R);
    }
    --undo_state.u_sync_suppressed;
    if (!ok)
        bell_ring();
    insert_hide_pending_char();
}

// ---- The rest of the line set aside while an insert is repeated ----
//
// An insert repeated for a count types its text again at the cursor, in
// front of the rest of the line: each character typed would move all of
// a long rest once more. While the insert is repeated that rest waits on a
// line of its own below the cursor line and is joined back when the repeats
// end, when every key of the insert acts on the text before the cursor only
// (insert_park_allowed). Marks stay where they are, as typing leaves them.

// The rest is set aside only when the repeats would move it this many
// bytes or more.
static constexpr uint64_t INSERT_PARK_WORK = static_cast<uint64_t>(1) << 20;

// The buffer whose cursor line has its rest below it; NULL when none.
static buffer_rec *insert_parked_buf;

// TRUE when no key of the insert about to be repeated looks past the
// cursor: no line breaks at the text width, no formatting, no re-indenting
// by the whole line, and Enter only when the new line's indent and leader
// do not depend on the text that moves. Pasted keys ('paste' on) are such.
static int insert_park_allowed(int pasted)
{
    buffer_rec *buf = current_buffer;
    if ((typeahead_state.editor_mode & (MODE_REPLACE_FLAG | MODE_VREPLACE_FLAG)) || insert_revins_active())
        return 0;
    if (pasted)
        return opt_global.p_paste;
    if (opt_formatoptions_has('a') || reindent_keys_active())
        return 0;
    // A line broken at the text width, or opened with the indent of the
    // cursor line, is the same with the rest below or after the cursor,
    // unless the rest starts with a blank (dropped at the break, or looked
    // at when the break is searched) or a comment leader or an expression
    // does the breaking.
    const char_u *rest = ml_get_cursor_line() + current_window->cursor.col;
    if (format_text_width(0) > 0
        && (is_blank(*rest) || (buf->p_formatexpr != nullptr && *buf->p_formatexpr != 0)
            || (opt_formatoptions_has('c') && comment_leader_length(ml_get_cursor_line(), nullptr, 0) > 0)))
        return 0;
    int plain_enter = (!buf->p_autoindent || !is_blank(*rest)) && !buf->p_smartindent && !buf->p_cindent
                      && !buf->p_lisp && (buf->p_indentexpr == nullptr || *buf->p_indentexpr == 0)
                      && !opt_formatoptions_has('r');
    return redo_insert_only_types(plain_enter);
}

// Sets the rest of the cursor line aside for keys to come that would move
// it times times: the repeats of the insert, or the bytes of a paste.
static void insert_park_rest(uint64_t times, int pasted)
{
    window_rec *wp = current_window;
    if (insert_parked_buf != nullptr || wp->cursor.coladd > 0)
        return;
    linenr_t lnum = wp->cursor.lnum;
    size_t col = static_cast<size_t>(wp->cursor.col);
    size_t len = ulen(ml_get_cursor_line());
    // (no change allowed: the keys to come say so themselves)
    if (col >= len || static_cast<uint64_t>(len - col) * times < INSERT_PARK_WORK || !insert_park_allowed(pasted)
        || !current_buffer->p_modifiable || sandbox_depth != 0 || excmd_state.text_lock_depth > 0
        || !u_save_cursor_line())
        return;
    const char_u *line = ml_get_cursor_line();
    char_u *rest = str_dup(line + col);
    char_u *head = str_dup_len(col, line);
    if (rest == nullptr || head == nullptr || !ml_insert_line(lnum, rest, 0, 0)) {
        mem_free(rest);
        mem_free(head);
        return;
    }
    mem_free(rest);
    ml_set_line(lnum, head, 0);
    mark_shift_lines(lnum + 1, MAXLNUM, 1, 0);
    // no change the user made: the change list and '. stay
    int16_t keep = cmdmod.keepjumps;
    cmdmod.keepjumps = 1;
    chg_lines_range(lnum, static_cast<colnr_t>(col), lnum + 1, 1);
    cmdmod.keepjumps = keep;
    insert_parked_buf = current_buffer;
    // the swap file is not written with the line in two
    os_hold_deadly_exit(1);
}

void insert_park_for_paste(size_t len)
{
    if (typeahead_state.editor_mode & MODE_INSERT)
        insert_park_rest(len, 1);
}

int insert_rest_parked(void) { return insert_parked_buf != nullptr; }

int insert_rest_parked_below(void) { return insert_parked_buf != nullptr && insert_parked_buf == current_buffer; }

void insert_unpark_rest(void)
{
    buffer_rec *buf = insert_parked_buf;
    if (buf == nullptr)
        return;
    insert_parked_buf = nullptr;
    window_rec *wp = current_window;
    if (buf == current_buffer && wp->cursor.lnum < buf->line_store.line_count) {
        pos_rec cursor = wp->cursor;
        int16_t keep = cmdmod.keepjumps;
        cmdmod.keepjumps = 1;
        line_join_next_raw();
        cmdmod.keepjumps = keep;
        wp->cursor = cursor;
    }
    os_hold_deadly_exit(0);
}

// Leaves Insert mode or repeats the insert for a count; FALSE while the
// insert goes on being repeated. Unless nomove (or in reverse insertion)
// the cursor steps back onto the last character typed.
static int insert_escape(int cmd, int nomove, int32_t *count)
{
    window_rec *wp = current_window;
    if (!insert_state.insert_moved_by_key) {
        if (cmd != 'r' && cmd != 'v')
            redobuf_add_key(opt_global.p_im ? 12 : KEY_ESC);
        if (*count > 0) {
            os_poll_interrupt();
            // (a deadly signal, while the rest of the line is aside, stops
            // the repeats: it is joined back before the editor ends)
            if (interrupt_flag || (insert_parked_buf != nullptr && os_deadly_signal()))
                *count = 0;
        }
        // a count repeats the insert, unless it typed nothing: then no
        // repeat changes anything
        if (--*count > 0 && !redo_insert_types_nothing()) {
            if (cpo_flag('X'))
                typeahead_state.editor_mode &= ~(MODE_REPLACE_FLAG | MODE_VREPLACE_FLAG);
            if (redo_start_insert()) {
                if (cmd == 'r' || cmd == 'v')
                    stuffbuf_add_key(KEY_ESC);
                insert_park_rest(static_cast<uint64_t>(*count), 0);
                return 0;
            }
        }
        insert_unpark_rest();
        format_remove_added_space(1);
        pos_rec end = wp->cursor;
        insert_finish(1, &end);
    }
    insert_redraw_spell_line();
    redo_unblock();
    if (!cmdmod.keepjumps)
        current_buffer->last_insert = wp->cursor;
    // in reverse insertion the cursor already stands on the character
    // typed last (unless nothing was typed at the end of the line)
    if (!nomove && (wp->cursor.col > 0 || wp->cursor.coladd > 0)
        && (normal_state.insert_restart_cmd == 0 || (char_under_cursor() == 0 && !normal_state.visual_active))
        && (!insert_revins_active() || char_under_cursor() == 0)) {
        if (wp->cursor.coladd > 0 || opt_derived.virtualedit_flags == VE_ALL) {
            cursor_one_left();
            if (normal_state.insert_restart_cmd != 0)
                ++wp->cursor.coladd;
        } else {
            --wp->cursor.col;
        }
    }
    return 1;
}

// Esc and CTRL-C with 'insertmode': Insert mode stays, an interrupt only
// takes away the key that caused it. FALSE when Insert mode is left.
static int insert_escape_stays(void)
{
    if (!insertmode_may_restart())
        return 0;
    if (interrupt_flag) {
        if (typeahead_key_available())
            typeahead_get_key();
        interrupt_flag = 0;
    } else {
        bell_ring();
    }
    return 1;
}

// A mouse key in Insert mode: the mouse handling of the Normal commands
// moves the cursor; the insert so far ends in the window it was made in.
static void insert_key_mouse(int c)
{
    if (!gui_state.in_use && !term_mouse_enabled_for('i'))
        return;
    window_rec *old = current_window;
    pos_rec before = old->cursor;
    if (!click_handle_event(c, -1, 1, 1, nullptr))
        return;
    window_rec *now = current_window;
    if (win_pointer_valid(old)) {
        current_window = old;
        current_buffer = old->buffer;
        insert_cursor_moved(old == now ? &before : nullptr);
        current_window = now;
        current_buffer = now->buffer;
    }
    screen_request_status_all();
}

// A scroll bar moved in Insert mode: its position is applied; a cursor
// that had to move ends the insert so far.
void insert_vscrollbar_moved(void)
{
    pos_rec before = current_window->cursor;
    if (gui_scroll_to_scrollbar())
        insert_cursor_moved(&before);
}

void insert_hscrollbar_moved(void)
{
    pos_rec before = current_window->cursor;
    if (gui_hscroll_to_scrollbar())
        insert_cursor_moved(&before);
}

// The mouse wheel scrolls the text of the window under the pointer up or
// down three lines (a page with Shift or Ctrl), the cursor staying in that
// window; Insert mode goes on in the Insert window.
static void insert_key_wheel(int up)
{
    window_rec *ins = current_window;
    pos_rec before = ins->cursor;
    click_wheel_window_enter();
    window_rec *wp = current_window;
    if (wp == ins)
        change_end_hide_dollar();
    int32_t n = 3;
    if (typeahead_state.key_mod_mask & (MOD_MASK_SHIFT | MOD_MASK_CTRL)) {
        n = wp->bottom_line - wp->topline;
        if (n < 1)
            n = 1;
    }
    scroll_keep_cursor(up, n);
    click_wheel_window_leave(ins);
    if (ins->cursor.lnum != before.lnum || ins->cursor.col != before.col) {
        insert_cursor_moved(&before);
        insert_state.insert_reindent_allowed = 1;
    }
}

// CTRL-^: the language mappings switch on or off (when there are any);
// the buffer's 'iminsert' gives the global value in any case.
static void insert_key_toggle_language(void)
{
    buffer_rec *buf = current_buffer;
    if (map_has_lang_mappings()) {
        if (typeahead_state.editor_mode & MODE_LANGMAP) {
            buf->p_iminsert = 0;
            typeahead_state.editor_mode &= ~MODE_LANGMAP;
        } else {
            buf->p_iminsert = 1;
            typeahead_state.editor_mode |= MODE_LANGMAP;
        }
    }
    opt_global.p_imi = buf->p_iminsert;
    statusline_state.mode_msg_dirty = 1;
    screen_request_status_curbuf();
}

// CTRL-_ with 'allowrevins': reverse insertion on or off; after a reverse
// run the cursor first moves past the characters it typed. The keyboard
// follows: 'fkmap' with 'altkeymap', else 'hkmap'.
static void insert_key_toggle_revins(void)
{
    window_rec *wp = current_window;
    if (insert_revins_active() && insert_revins_count > 0) {
        size_t len = std::strlen(reinterpret_cast<const char *>(ml_get_cursor_line()));
        for (int n = insert_revins_count; n > 0 && static_cast<size_t>(wp->cursor.col) < len; --n)
            ++wp->cursor.col;
    }
    opt_global.p_ri = !opt_global.p_ri;
    insert_revins_count = 0;
    if (insert_revins_active())
        change_end_hide_dollar();
    if (opt_global.p_akm) {
        insert_state.insert_moved_by_key = 1;
        insert_prepare_change();
        opt_global.p_fk = static_cast<int16_t>((wp->options.p_rightleft != 0) != (opt_global.p_ri != 0));
        if (opt_global.p_fk && opt_global.p_ri)
            typeahead_state.editor_mode = static_cast<int16_t>(MODE_INSERT | (typeahead_state.editor_mode & MODE_LANGMAP));
    } else {
        opt_global.p_hk = static_cast<int16_t>((wp->options.p_rightleft != 0) != (opt_global.p_ri != 0));
    }
    statusline_state.mode_msg_dirty = 1;
}

// CTRL-O: one Normal command, then Insert mode again.
static void insert_key_ctrl_o(void)
{
    normal_state.insert_restart_cmd = (int16_t)((typeahead_state.editor_mode & MODE_VREPLACE_FLAG)   ? 'V'
                                   : (typeahead_state.editor_mode & MODE_REPLACE_FLAG) ? 'R'
                                                                        : 'I');
    insert_restart_at_eol = !virtedit_in_effect() && char_under_cursor() == 0;
}

// With "startsel" in 'keymodel' a shifted cursor key starts a selection
// and moves as one Normal command (through CTRL-O). TRUE when it did.
static int insert_start_select_by_key(int c)
{
    if (!opt_derived.keymodel_startsel)
        return 0;
    int shifted_always = c == K_S_RIGHT || c == K_S_END || c == K_S_LEFT || c == K_S_HOME ||
                         c == K_S_DOWN || c == K_S_UP;
    int shifted_if_held = c == K_PAGEUP || c == K_PAGEDOWN || c == K_KPAGEUP || c == K_KPAGEDOWN ||
                          c == K_KHOME || c == K_KEND;
    if (!shifted_always && !(shifted_if_held && (typeahead_state.key_mod_mask & MOD_MASK_SHIFT)))
        return 0;
    visual_start_by_keyboard();
    stuffbuf_add_key(KEY_CTRL_O);
    if (typeahead_state.key_mod_mask != 0) {
        char_u mods[4] = {K_SPECIAL, KS_MODIFIER, (char_u)typeahead_state.key_mod_mask, 0};
        stuffbuf_add_string(mods);
    }
    stuffbuf_add_key(c);
    return 1;
}

// The state one run of Insert mode shares between its steps.
struct insert_run_rec {
    int cmd;               // the command character, 0 for a restart or c
    int restart;           // entered again after a CTRL-O command
    int32_t count;         // times the insert is repeated
    int replace_state;     // the mode <Insert> toggles to
    window_rec *wp;        // the current window, taken again after each key
    int c, prev;           // the key just read and the one before it
    int left_by_ctrl_o;    // the loop was left for one Normal command
    int nomove;            // the cursor does not step back when leaving
    // with 'formatoptions' "a" a key that changed the text has the paragraph
    // formatted again before the next key is read: 1, or 2 when a blank may
    // end the line
    int format_again;
    int leave;             // the key leaves Insert mode
    int reindent_on;       // keys of 'cinkeys' or 'indentkeys' re-indent
    int reindent_blank;    // the cursor was in the line's indent
    int did_backspace;     // the last key deleted backwards
    // the view and the cursor's screen cell when the last key was read, and
    // the buffer's change count then
    linenr_t old_topline;
    int32_t old_topfill;
    int old_cursor_col;
    int64_t old_changedtick;
    // the cursor's line then and the row of its line the cursor was on
    linenr_t old_cursor_lnum;
    int old_row_in_line;
};

// Insert mode is refused in the sandbox, while text is locked and while the
// popup menu is shown; TRUE (with the message given) when it is.
static int insert_enter_refused(void)
{
    if (sandbox_depth != 0) {
        emsg_show("E48: Not allowed in sandbox");
        return 1;
    }
    if (excmd_state.text_lock_depth > 0 || popup_menu_shown()) {
        emsg_show("E523: Not allowed here");
        return 1;
    }
    return 0;
}

// The row of its (wrapped) line that the cursor of wp is drawn on: 0 for
// the line's first row.
static int cursor_row_in_line(window_rec *wp)
{
    if (!wp->options.p_wrap || wp->width <= 0)
        return 0;
    view_ensure_virtcol_win(wp);
    int extra = view_text_offset(wp);
    int width2 = wp->width - extra + view_wrap_number_offset(wp);
    int col = (int)wp->virtcol + extra;
    if (width2 <= 0 || col < wp->width)
        return 0;
    return (col - wp->width) / width2 + 1;
}

// What the next key is compared with: the view, the cursor's screen column
// and row in its line, and the buffer's change count.
static void insert_remember_view(insert_run_rec *st)
{
    window_rec *wp = current_window;
    st->old_topline = wp->topline;
    st->old_topfill = wp->topfill;
    st->old_cursor_col = wp->cursor_col;
    st->old_changedtick = wp->buffer->changedtick;
    st->old_cursor_lnum = wp->cursor.lnum;
    st->old_row_in_line = cursor_row_in_line(wp);
}

// Entering: InsertEnter, the redo buffer's command, the mode word and the
// restart after a CTRL-O command.
static void insert_enter(insert_run_rec *st, int startln)
{
    int cmd = st->cmd;
    screen_pause_after_error(0);
    if (st->count < 1)
        st->count = 1;
    if (cmd != 'r' && cmd != 'v') {
        vvar_set_string(VV_INSERTMODE, reinterpret_cast<const char_u *>(cmd == 'R' ? "r" : cmd == 'V' ? "v" : "i"), 1);
        au_fire_event(EVENT_INSERTENTER, 0, nullptr, nullptr, current_buffer);
        st->wp = current_window;   // the autocommands may have closed the window
    }
    if (cmd != 0 && !st->restart) {
        redobuf_reset();
        redobuf_add_number(st->count);
        if (cmd == 'V' || cmd == 'v') {
            redobuf_add_string(reinterpret_cast<const char_u *>(cmd == 'V' ? "gR" : "gr"));
        } else {
            redobuf_add_key(cmd);
            if (cmd == 'g')
                redobuf_add_key('I');
        }
    }
    // "3r<CR>" is repeated with its count, but one line break replaces the
    // characters; gr keeps its count: that many characters are replaced
    if (cmd == 'r')
        st->count = 1;
    window_rec *wp = st->wp;
    if (startln)
        wp->cursor.col = 0;
    insert_state.insert_start = wp->cursor;
    if (!lineedit_state.ai_indent_pending)
        lineedit_state.ai_indent_col = 0;
    insert_start_line_cells = line_cells(ml_get_cursor_line());
    insert_revins_count = 0;
    insert_first_blank_vcol = MAXCOL;
    st->replace_state = MODE_REPLACE;
    if (cmd == 'R' && opt_global.p_fk && opt_global.p_ri) {
        farsi_refuse_replace();
        typeahead_state.editor_mode = MODE_INSERT;
    } else if (cmd == 'R') {
        typeahead_state.editor_mode = MODE_REPLACE;
    } else if (cmd == 'V' || cmd == 'v') {
        typeahead_state.editor_mode = MODE_VREPLACE;
        st->replace_state = MODE_VREPLACE;
        lineedit_state.vr_orig_line_count = current_buffer->line_store.line_count;
        lineedit_state.vr_changed_line_count = 1;
    } else {
        typeahead_state.editor_mode = MODE_INSERT;
    }
    // the cursor's screen column for the new mode: on a Tab it is the
    // Tab's first cell now
    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_VIRTCOL | VALID_COL));
    view_ensure_cursor_pos();
    if (current_buffer->p_iminsert == 1)
        typeahead_state.editor_mode |= MODE_LANGMAP;
    insert_state.stop_insert_requested = 0;
    compl_clear();
    compl_submode = 0;
    if (st->restart && stuffbuf_is_empty()) {
        insert_state.insert_moved_by_key = 1;
        normal_state.insert_restart_cmd = 0;
        view_sync_wanted_col();
        const char_u *line = ml_get_cursor_line();
        if (((insert_restart_at_eol && wp->cursor.lnum == insert_restart_eol_line) ||
             wp->wanted_col > (colnr_t)cursor_vcol()) &&
            line[wp->cursor.col] != 0 && line[wp->cursor.col + 1] == 0)
            ++wp->cursor.col;
    } else {
        insert_state.insert_moved_by_key = 0;
        if (!st->restart)
            replace_stack_clear();
    }
    insert_restart_at_eol = 0;
    // the text typed is never hidden in a closed fold
    if (!opt_global.p_im && !st->restart)
        fold_reveal_cursor_line();
    insert_text_started = 0;
    main_state.insertmode_start_pending = 0;
    insert_need_undo_save = 1;
    insert_state.insert_saved_indent = 0;
    insert_inserted_space = 0;
    insert_state.insert_reindent_allowed = 1;
    insert_redo_prefix_len = redo_text_len();
    digraph_backspace_combine(-1);
    statusline_state.mode_msg_dirty = 1;
    insert_remember_view(st);
}

// Before each key: the paragraph formatted again when the last key asked
// for it; no count repeat once the cursor moved.
static void insert_before_key(insert_run_rec *st)
{
    if (st->format_again != 0) {
        format_auto_paragraph(st->format_again == 2, 1);
        st->format_again = 0;
    }
    if (insert_state.insert_moved_by_key) {
        st->count = 0;   // no repeat after the cursor moved
        insert_inserted_space = 0;
    }
}

// A character typed on the last row the cursor may use ('scrolloff') that
// wrapped the line onto a row below the window scrolls the window a line
// up, so that the new row shows.
static void insert_wrap_scroll(insert_run_rec *st)
{
    window_rec *wp = st->wp;
    if (wp->buffer->changedtick == st->old_changedtick || !wp->options.p_wrap || st->did_backspace
        || wp->topline != st->old_topline || wp->topfill != st->old_topfill)
        return;
    int so = opt_scrolloff();
    // (the row is still the one of the cursor before the key)
    int row = wp->cursor_row;
    view_ensure_cursor_col();
    if (wp->cursor_col >= st->old_cursor_col - (int)wp->buffer->p_tabstop || row != wp->height - 1 - so
        || (wp->cursor.lnum == wp->topline && wp->topfill == 0))
        return;
    // a shorter text put in place (a completion going back to a shorter
    // match or to the typed text, a mapping) moves the cursor left on the
    // row it was on: nothing wrapped onto a row below it
    if (wp->cursor.lnum == st->old_cursor_lnum && cursor_row_in_line(wp) <= st->old_row_in_line)
        return;
    if (wp->topfill > 0) {
        --wp->topfill;
    } else {
        linenr_t last = wp->topline;
        fold_closed_at_win(wp->topline, nullptr, &last, wp);
        if (last >= wp->buffer->line_store.line_count)
            return;
        wp->topline = last + 1;
        wp->topfill = diff_filler_above(wp, wp->topline);
    }
    view_redraw_after_topline();
}

// Before a key is read: the folds at the cursor open ('foldopen' "insert")
// or close ('foldclose'), the window follows the cursor and the screen is
// brought up to date.
static void insert_view_follows_cursor(insert_run_rec *st)
{
    window_rec *wp = st->wp;
    if (fold_active_in_win(wp)) {
        if (opt_derived.foldopen_flags & (FDO_INSERT | FDO_ALL))
            fold_reveal_cursor_line();
        if (!typeahead_key_available())
            fold_apply_foldclose();
    }
    insert_wrap_scroll(st);
    view_scroll_to_cursor();
    st->did_backspace = 0;
    view_ensure_cursor_pos();
}

// CursorMovedI, the screen brought up to date and the next key read and
// translated (Hebrew, Farsi, right-left, CTRL-\ and the digraph combiner).
// TRUE when the key is used up already.
static int insert_update_and_read_key(insert_run_rec *st)
{
    window_rec *wp = st->wp;
    if (!insert_state.insert_moved_by_key)
        wp->wanted_col_stale = 1;
    linenr_t topline = wp->topline;
    int32_t topfill = wp->topfill;
    colnr_t skipcol = wp->skipcol;
    insert_view_follows_cursor(st);
    if (au_has_cursormoved_insert() && !typeahead_key_available() && !popup_menu_shown() &&
        (wp->cursor.lnum != main_state.cursormoved_last_pos.lnum || wp->cursor.col != main_state.cursormoved_last_pos.col ||
         wp->cursor.coladd != main_state.cursormoved_last_pos.coladd)) {
        au_fire_event(EVENT_CURSORMOVEDI, 0, nullptr, nullptr, current_buffer);
        wp = st->wp = current_window;
        main_state.cursormoved_last_pos = wp->cursor;
        // (the autocommands may have moved the cursor)
        view_scroll_to_cursor();
        view_ensure_cursor_pos();
    }
    if (pending_redraw_level != 0)
        screen_draw_pending(0);
    else if (statusline_state.mode_msg_dirty)
        screen_draw_mode_msg();
    // the completion menu was placed at the cursor line before the window
    // followed the cursor (or the drawing found that the grown cursor line
    // does not fit): it goes above or below that line again
    if (popup_menu_shown() && wp == current_window
        && (wp->topline != topline || wp->topfill != topfill || wp->skipcol != skipcol))
        compl_popup_redisplay();
    screen_draw_ruler(0);
    screen_cursor_to_curwin();
    if (wp->options.p_scrollbind)
        scrollbind_check(1);
    if (wp->options.p_cursorbind)
        view_sync_cursorbind();
    view_sync_wanted_col();
    insert_remember_view(st);
    st->prev = st->c;
    int c = typeahead_get_key();
    if (opt_global.p_hk && typeahead_state.key_typed)
        c = hebrew_map_key(c);
    if (opt_global.p_fk && typeahead_state.key_typed)
        c = farsi_map_key(c);
    if (c == K_KENTER)
        c = KEY_CR;
    if (wp->options.p_rightleft)
        c = rightleft_swap_key(c);
    if (c == KEY_NUL)
        c = 0;
    st->c = c;
    if (c == KEY_CTRL_BSL) {
        // CTRL-\ CTRL-N and CTRL-\ CTRL-G leave, CTRL-\ CTRL-O runs
        // one Normal command; before any other key CTRL-\ is text
        screen_cursor_to_curwin();
        int c2 = typeahead_get_key_unmapped();
        if (c2 == 14 || c2 == 7) {
            if (c2 == 7 && opt_global.p_im)
                return 1;
            st->c = KEY_ESC;
            st->leave = 1;
        } else if (c2 == KEY_CTRL_O) {
            insert_key_ctrl_o();
            insert_restart_at_eol = 0;
            st->nomove = 1;
            st->left_by_ctrl_o = 1;
            st->count = 0;
            st->leave = 1;
        } else {
            typeahead_push_back_key(c2);
        }
    }
    st->c = digraph_backspace_combine(st->c);
    return 0;
}

// CTRL-E (up) and CTRL-Y after CTRL-X: the window scrolls a line when the
// cursor stays in it; the cursor never moves, so the insert goes on where
// it was.
static void insert_scroll_line(int up)
{
    window_rec *wp = current_window;
    pos_rec cursor = wp->cursor;
    linenr_t topline = wp->topline;
    int32_t topfill = wp->topfill;
    if (up)
        view_scroll_text_up(1, 1);
    else
        view_scroll_text_down(1, 1);
    if (wp->cursor.lnum != cursor.lnum) {
        wp->cursor = cursor;
        wp->topline = topline;
        wp->topfill = topfill;
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP));
    }
    screen_request_redraw(REDRAW_LINES);
}

// Completion sees every key first; TRUE when it took the key.
static int insert_completion_takes_key(int c)
{
    if (compl_pre_handle_key(c) || compl_prepare_key(c))
        return 1;
    if (c == 24) {   // CTRL-X
        compl_enter_ctrl_x();
        return 1;
    }
    if (compl_scrolling() && (c == 5 || c == 25)) {
        insert_scroll_line(c == 5);
        return 1;
    }
    if (compl_key_completes(c)) {
        ins_complete(c);
        return 1;
    }
    return 0;
}

// Keys of 'cinkeys' or 'indentkeys' re-indent before, instead of or after
// being inserted; TRUE when the key re-indents instead.
static int insert_reindent_before_key(insert_run_rec *st)
{
    int c = st->c;
    st->reindent_on = !st->leave && compl_submode == 0 && reindent_keys_active();
    st->reindent_blank = st->reindent_on && cursor_in_indent(0);
    if (!st->reindent_on)
        return 0;
    if (reindent_key_matches(c, '!', st->reindent_blank)) {
        if (reindent_key_matches(c, ' ', st->reindent_blank) && insert_prepare_change())
            reindent_by_expr_or_c();
        return 1;
    }
    if (insert_state.insert_reindent_allowed && reindent_key_matches(c, '*', st->reindent_blank) && insert_prepare_change())
        reindent_by_expr_or_c();
    return 0;
}

// After key c, typed as text or taken as a command (Tab, Backspace,
// CTRL-W, <Del>, CTRL-T, <Left>, a function key...): a key of 'cinkeys' or
// 'indentkeys' without '*' or '!' re-indents the line.
static void insert_reindent_after_key(insert_run_rec *st, int c)
{
    if (st->reindent_on && insert_state.insert_reindent_allowed && reindent_key_matches(c, ' ', st->reindent_blank)
        && insert_prepare_change())
        reindent_by_expr_or_c();
}

// The keys that may leave Insert mode: Esc, CTRL-C, CTRL-L, CTRL-@, Enter in
// the command-line window or with 'insertmode', help, CTRL-Z and CTRL-O.
// Sets st->leave when the key leaves; TRUE when the key is used up.
static int insert_leaving_key(insert_run_rec *st)
{
    switch (st->c) {
    case KEY_ESC:
    case KEY_CTRL_C:
        if (st->c == KEY_ESC && insert_check_abbreviation(KEY_ESC + ABBR_END_KEY))
            return 1;
        if (st->c == KEY_CTRL_C && cmdline_global_state.cmdwin_type != 0) {
            // back to editing the command line
            main_state.cmdwin_result = K_IGNORE;
            interrupt_flag = 0;
            st->count = 0;
        } else if (insert_escape_stays()) {
            return 1;
        }
        st->leave = 1;
        break;
    case 12:   // CTRL-L: leaves with 'insertmode', else text
        if (opt_global.p_im) {
            if (insert_check_abbreviation(12 + ABBR_END_KEY))
                return 1;
            st->leave = 1;
        }
        break;
    case 0:    // CTRL-@: the last inserted text, then leave
        if (insert_stuff_last_text(0) || opt_global.p_im)
            return 1;
        st->leave = 1;
        break;
    case KEY_CR:
    case KEY_NL:
        if (cmdline_global_state.cmdwin_type != 0) {
            // the command-line window executes the cursor line
            main_state.cmdwin_result = KEY_CR;
            st->count = 0;
            st->leave = 1;
            break;
        }
        insert_inserted_space = 0;
        if (!insert_key_enter(st->c)) {
            st->format_again = 2;
            return 1;
        }
        if (opt_global.p_im)
            return 1;
        st->leave = 1;
        break;
    case K_F1:
    case K_XF1:
    case K_HELP:
        // help leaves Insert mode; with 'insertmode' it comes back
        stuffbuf_add_key(K_HELP);
        if (opt_global.p_im)
            main_state.insertmode_start_pending = 1;
        st->leave = 1;
        break;
    case 26:   // CTRL-Z: with 'insertmode' suspends as CTRL-O :stop
        if (opt_global.p_im) {
            stuffbuf_add_string(reinterpret_cast<const char_u *>(":st\r"));
            st->c = KEY_CTRL_O;
        }
        break;
    default:
        break;
    }
    if (!st->leave && st->c == KEY_CTRL_O) {
        if (insert_check_abbreviation(KEY_CTRL_O + ABBR_END_KEY))
            return 1;
        insert_key_ctrl_o();
        if (opt_derived.virtualedit_flags & VE_ONEMORE) {
            insert_restart_at_eol = 0;
            st->nomove = 1;
        }
        st->left_by_ctrl_o = 1;
        st->count = 0;
        st->leave = 1;
    }
    return 0;
}

// <Insert>: Insert and Replace (or Virtual Replace) mode swap.
static void insert_key_toggle_replace(insert_run_rec *st)
{
    if (opt_global.p_fk && opt_global.p_ri) {
        farsi_refuse_replace();
        return;
    }
    vvar_set_string(VV_INSERTMODE,
                    reinterpret_cast<const char_u *>(typeahead_state.editor_mode & MODE_REPLACE_FLAG ? "i"
                                                     : st->replace_state == MODE_VREPLACE ? "v"
                                                                                          : "r"),
                    1);
    au_fire_event(EVENT_INSERTCHANGE, 0, nullptr, nullptr, current_buffer);
    typeahead_state.editor_mode = (typeahead_state.editor_mode & MODE_REPLACE_FLAG ? MODE_INSERT : st->replace_state) | (typeahead_state.editor_mode & MODE_LANGMAP);
    // after a cursor key the redo text is a finished insert: an
    // <Insert> after its Esc would leave "." in Insert mode
    if (!insert_state.insert_moved_by_key)
        redobuf_add_key(K_INS);
    statusline_state.mode_msg_dirty = 1;
}

// Hands a key that stays in Insert mode to its handler; FALSE when it is
// no special key (it is then typed as text).
static int insert_dispatch_key(insert_run_rec *st)
{
    int c = st->c;
    if (insert_start_select_by_key(c))
        return 1;
    if (c == KEY_CTRL_V || c == 17) {
        insert_key_literal();
        return 1;
    }
    switch (c) {
    case K_BS:
    case KEY_BS_CHAR:
        st->did_backspace = insert_key_backspace(c, 1);
        st->format_again = 1;
        return 1;
    case KEY_CTRL_W:
        st->did_backspace = insert_key_backspace(c, 2);
        st->format_again = 1;
        return 1;
    case 21:   // CTRL-U
        st->did_backspace = insert_key_backspace(c, 4);
        st->format_again = 1;
        insert_inserted_space = 0;
        return 1;
    case K_DEL:
    case K_KDEL:
        insert_key_delete();
        st->format_again = 1;
        return 1;
    case KEY_TAB:
    case KX(KE_TAB):
    case K_S_TAB:   // a Tab
        if (insert_check_abbreviation(KEY_TAB + ABBR_END_KEY))
            return 1;
        insert_inserted_space = 0;
        // a real Tab is typed as text; either way the paragraph is
        // formatted again
        if (insert_key_tab())
            insert_plain_char(KEY_TAB, 0);
        st->format_again = 1;
        return 1;
    case 20:   // CTRL-T
    case 4:    // CTRL-D
        insert_key_shift_indent(c, st->prev);
        if (c == 20)
            st->format_again = 1;
        insert_inserted_space = 0;
        return 1;
    case 5:    // CTRL-E
    case 25: { // CTRL-Y
        int cc = insert_key_copy_char(c);
        if (cc != 0) {
            // a copied character never breaks the line
            insert_no_wrap = 1;
            insert_plain_char(cc, 2);
            insert_no_wrap = 0;
            st->format_again = 1;
        }
        return 1;
    }
    case 11: { // CTRL-K
        int cc = insert_key_digraph();
        if (cc > 0 && cc < 256) {
            insert_plain_char(cc, 1);
            st->format_again = 1;
        }
        return 1;
    }
    case 31:   // CTRL-_
        if (!opt_global.p_ari)
            return 0;
        insert_key_toggle_revins();
        return 1;
    case 7:    // CTRL-G
        insert_key_ctrl_g();
        return 1;
    case 1:    // CTRL-A
        insert_stuff_last_text(1);
        return 1;
    case K_INS:
    case K_KINS:
        insert_key_toggle_replace(st);
        return 1;
    case K_LEFT: case K_RIGHT: case K_UP: case K_DOWN:
    case K_HOME: case K_KHOME: case K_S_HOME: case K_C_HOME:
    case K_END: case K_KEND: case K_S_END: case K_C_END:
    case K_PAGEUP: case K_KPAGEUP: case K_S_UP:
    case K_PAGEDOWN: case K_KPAGEDOWN: case K_S_DOWN:
    case K_S_LEFT: case K_C_LEFT: case K_S_RIGHT: case K_C_RIGHT:
        insert_key_move(c);
        return 1;
    case 30:   // CTRL-^
        insert_key_toggle_language();
        return 1;
    case K_MOUSEDOWN:
    case K_MOUSEUP:
        insert_key_wheel(c == K_MOUSEUP);
        return 1;
    case KX(KE_LEFTMOUSE): case KX(KE_LEFTMOUSE_NM): case KX(KE_LEFTDRAG):
    case KX(KE_LEFTRELEASE): case KX(KE_LEFTRELEASE_NM): case KX(KE_MIDDLEMOUSE):
    case KX(KE_MIDDLEDRAG): case KX(KE_MIDDLERELEASE): case KX(KE_RIGHTMOUSE):
    case KX(KE_RIGHTDRAG): case KX(KE_RIGHTRELEASE): case KX(KE_X1MOUSE):
    case KX(KE_X1DRAG): case KX(KE_X1RELEASE): case KX(KE_X2MOUSE): case KX(KE_X2DRAG):
    case KX(KE_X2RELEASE):
        insert_key_mouse(c);
        return 1;
    case K_CURSORHOLD:
        au_fire_event(EVENT_CURSORHOLDI, 0, nullptr, nullptr, current_buffer);
        normal_state.cursorhold_done = 1;
        return 1;
    case KEY_CTRL_R:
        insert_key_register();
        st->format_again = 1;
        insert_inserted_space = 0;
        insert_reindent_after_key(st, KEY_CTRL_R);
        return 1;
    default:
        return 0;
    }
}

// A key that is no command is typed as text: abbreviations, auto-format
// and a re-indent after a key of 'cinkeys'.
static void insert_typed_char(insert_run_rec *st)
{
    int c = st->c;
    if (c == 0 || c > 255 || (c < 0 && insert_key_is_event(c)))
        return;
    if (!char_is_keyword(c) && insert_check_abbreviation(c))
        return;
    // a special key without a command is typed as its name
    if (c < 0 && (c = insert_key_name(c, 0)) == 0)
        return;
    if (c == ' ' && cursor_in_indent(0))
        insert_state.insert_reindent_allowed = 0;
    insert_plain_char(c, 0);
    // only keys that are no text (Tab, Enter, CTRL-U...) forget that a
    // blank was typed: a Backspace after "    x" and the x takes one blank
    if (c == ' ')
        insert_inserted_space = 1;
    // formatted before a key of 'cinkeys' re-indents it
    format_auto_paragraph(0, 1);
    fold_reveal_cursor_line();
    // (a special key typed as its name is still that key)
    insert_reindent_after_key(st, st->c);
}

// After the loop: InsertLeave, the record of the last inserted text and
// Normal mode again.
static void insert_mode_finish(insert_run_rec *st)
{
    insert_unpark_rest();
    compl_clear();
    compl_submode = 0;
    statusline_state.compl_mode_msg = nullptr;
    statusline_state.compl_mode_msg_pre = nullptr;
    if (st->cmd != 'r' && st->cmd != 'v')
        au_fire_event(EVENT_INSERTLEAVE, 0, nullptr, nullptr, current_buffer);
    // a restart that typed nothing keeps the text of the insert before it
    if (!st->restart || insert_text_started) {
        mem_free(insert_state.last_inserted_text);
        insert_state.last_inserted_text = redobuf_contents();
        insert_state.last_inserted_prefix_len = insert_state.last_inserted_text != nullptr ? insert_redo_prefix_len : 0;
    }
    lineedit_state.ai_indent_pending = 0;
    change_end_hide_dollar();
    typeahead_state.editor_mode = MODE_NORMAL;
    // the mode message goes, unless it still has something to say
    statusline_state.mode_msg_dirty = 1;
    if (register_state.reg_recording == 0 && normal_state.insert_restart_cmd == 0 && opt_global.p_smd)
        statusline_state.cmdline_clear_pending = 1;
    // On a Tab the Normal-mode cursor stands on its last cell, not on the
    // first as in Insert mode: the screen column is found again before the
    // wanted column is taken from it (a CTRL-O command keeps Insert's).
    // A CTRL-O command moves from the wanted column of Insert mode: at the
    // end of a line that is the column after the last character, where the
    // cursor no longer stands during the command.
    if (normal_state.insert_restart_cmd == 0) {
        current_window->valid_flags = (int16_t)(current_window->valid_flags & ~(VALID_VIRTCOL | VALID_COL));
        current_window->wanted_col_stale = 1;
    }
}

int insert_mode_run(int cmd, int startln, int32_t count)
{
    insert_run_rec st = {};
    st.cmd = cmd;
    st.restart = normal_state.insert_restart_cmd != 0;
    st.count = count;
    st.wp = current_window;
    if (insert_enter_refused())
        return 0;
    insert_enter(&st, startln);
    for (;;) {
        st.wp = current_window;   // a key may have gone to another tab page
        insert_key_mode = typeahead_state.editor_mode;
        insert_before_key(&st);
        st.leave = 0;
        if (insert_state.stop_insert_requested) {
            st.count = 0;
            st.leave = 1;
        } else if (insert_update_and_read_key(&st)) {
            continue;
        }
        if (!st.leave && insert_completion_takes_key(st.c))
            continue;
        if (insert_reindent_before_key(&st))
            continue;
        if (!st.leave && insert_leaving_key(&st))
            continue;
        if (st.leave) {
            // Esc ends the insert, unless a count repeats it
            if (insert_restart_at_eol && char_under_cursor() == 0)
                insert_restart_eol_line = st.wp->cursor.lnum;
            if (insert_escape(st.cmd, st.nomove, &st.count))
                break;
            st.nomove = 0;
            st.left_by_ctrl_o = 0;
            continue;
        }
        if (insert_dispatch_key(&st)) {
            insert_reindent_after_key(&st, st.c);
            continue;
        }
        insert_typed_char(&st);
    }
    insert_mode_finish(&st);
    insert_key_mode = MODE_NORMAL;
    return st.left_by_ctrl_o;
}
