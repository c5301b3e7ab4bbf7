// Routines the Normal commands share: cancelling an operator, preparing the
// redo buffer, ending Visual mode, the word under the cursor, un-shifting a
// key, the show-command area and scroll binding between windows.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/memory.h"
#include "core/dialog.h"
#include "core/message.h"
#include "core/main.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/diff.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/scroll.h"
#include "display/fold.h"
#include "display/input.h"
#include "editing/cursorcol.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/keynames.h"
#include "editing/keys.h"
#include "display/selection.h"
#include "editing/operator.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"

// Keeps the operator, Visual mode, show-command and scroll-binding state consistent between Normal
// commands. A failing command resets the pending operator and beeps, and the guards built on that
// tell their caller to stop. Ending Visual mode stores the area in the buffer, then refreshes the
// show-command text, which finds the mode already off. That text is edited in one static buffer
// and drawn separately, so drawing can wait while keys are pending. Scroll binding compares the
// current window with a snapshot from the previous check and passes the difference to the other
// bound windows.
static int16_t visual_highlight_tested;

// ---- The operator ----

void oparg_cancel(oparg_rec *oap)
{
    // Other fields such as motion_kind and inclusive keep their values, so a motion has to set
    // them itself.
    oap->op_kind = OPKIND_NONE;
    oap->reg_name = 0;
    oap->forced_motion_kind = 0;
    oap->delete_into_reg1 = 0;
}

void oparg_cancel_beep(oparg_rec *oap)
{
    oparg_cancel(oap);
    bell_flush_typeahead();
}

int normal_count_interrupted(void)
{
    break_check_every200();
    return interrupt_flag;
}

// Returns 1 after cancelling an operator; the caller must then return without doing its own work.
int oparg_cancel_if_pending(oparg_rec *oap)
{
    if (oap->op_kind == OPKIND_NONE)
        return 0;
    oparg_cancel_beep(oap);
    return 1;
}

// Refuses in Visual mode too, but does not end it: visual_active stays set and only the operator
// is reset.
int oparg_cancel_if_pending_or_visual(oparg_rec *oap)
{
    if (oap->op_kind == OPKIND_NONE && !normal_state.visual_active)
        return 0;
    oparg_cancel_beep(oap);
    return 1;
}

// Records the command in the order it would be typed: register, count, keys. Zero means absent for
// each argument, so register a, count 3 and the keys d and w are recorded as "a3dw.
void normal_redo_prepare(int regname, int32_t count, int c1, int c2, int c3, int c4, int c5)
{
    redobuf_reset();
    if (regname != 0) {
        redobuf_add_key('"');
        redobuf_add_key(regname);
    }
    if (count != 0)
        redobuf_add_number(count);
    for (int c : {c1, c2, c3, c4, c5})
        if (c != 0)
            redobuf_add_key(c);
}

void normal_redo_prepare_cmd(cmdarg_rec *cap)
{
    normal_redo_prepare(cap->oparg->reg_name, cap->count, 0, cap->cmd_key, 0, 0, cap->second_key);
}

// ---- Visual mode ----

void visual_mode_end(void)
{
    // Must come first, while visual_active and the other Visual state still describe the
    // selection.
    if (clip_state.available)
        clip_autoselect_visual();
    normal_state.visual_active = 0;
    term_update_mouse();
    operator_state.visual_mouse_drag = 0;
    buffer_rec *buf = current_buffer;
    // Saved before the cursor is corrected below: coladd may be zeroed and cursor_back_from_eol
    // may move the cursor, and the stored end must stay where the selection ended.
    buf->last_visual.mode = normal_state.visual_mode_char;
    buf->visual_mode_eval = normal_state.visual_mode_char;
    buf->last_visual.start = normal_state.visual_start;
    buf->last_visual.end = current_window->cursor;
    buf->last_visual.curswant = current_window->wanted_col;
    if (!virtedit_in_effect())
        current_window->cursor.coladd = 0;
    // Since visual_active is already 0, showcmd_visual_size takes its clearing branch here.
    if (statusline_state.mode_msg_shown)
        statusline_state.cmdline_clear_pending = 1;
    else
        showcmd_visual_size();
    cursor_back_from_eol();
}

// Drops visual_reselect even when Visual mode was off, whereas visual_abort leaves it alone in
// that case.
void visual_abort_clear_reselect(void)
{
    if (normal_state.visual_active) {
        visual_mode_end();
        screen_request_redraw_curbuf(REDRAW_VISUAL);
    }
    normal_state.visual_reselect = 0;
}

void visual_abort(void)
{
    if (normal_state.visual_active)
        visual_abort_clear_reselect();
}

void visual_warn_no_highlight(void)
{
    if (!termout_state.full_screen_active)
        return;
    // The flag is set on the first full-screen call whatever the outcome, so the warning appears
    // at most once. Calls before full screen return earlier and do not use it up.
    if (!visual_highlight_tested && highlight_state.hl_occasion_attrs[HLO_VISUAL] == 0)
        msg_show(reinterpret_cast<const char_u *>("Warning: terminal cannot highlight"));
    visual_highlight_tested = 1;
}

// ---- Words ----

int word_at_position(linenr_t lnum, colnr_t col, int find_flags, char_u **text, window_rec *wp)
{
    char_u *line = ml_get(wp->buffer, lnum, 0);
    int i = col;
    int this_class = 0;
    // Bit 1 of find_flags asks for an identifier and bit 2 for a run of non-blank text. With both,
    // the identifier is tried first and the loop's second pass is the fallback.
    int ident_pass = (find_flags & 1) != 0;
    for (;;) {
        i = col;
        // Looks forward for a keyword character, then back to the start of its word. In "foo(bar)"
        // column 3 moves on to 4 and gives "bar", while column 1 goes back to 0 and gives "foo".
        if (ident_pass) {
            while (line[i] != 0 && !char_is_keyword(line[i]))
                ++i;
            while (i > 0 && char_is_keyword(line[i - 1]))
                --i;
        } else {
            while (line[i] == ' ' || line[i] == '\t')
                ++i;
            // When bit 1 is also set, the walk back stops at a keyword character: in "a++" at
            // column 1 no identifier follows, and the fallback gives "++" instead of "a++".
            while (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t'
                   && (!(find_flags & 1) || !char_is_keyword(line[i - 1])))
                --i;
        }
        this_class = line[i] != 0 && (!ident_pass || char_is_keyword(line[i]));
        if (!ident_pass || !(find_flags & 2) || this_class)
            break;
        ident_pass = 0;
    }
    // On failure *text is not set, so callers must test for length 0 before using it.
    if (!this_class) {
        if (find_flags & 2)
            emsg_show("E348: No string under cursor");
        else
            emsg_show("E349: No identifier under cursor");
        return 0;
    }
    *text = line + i;
    // *text points into the buffer line and is not terminated after the word; the returned byte
    // count is what marks its end.
    int n = 0;
    if (ident_pass)
        while (char_is_keyword(line[i + n]))
            ++n;
    else
        while (line[i + n] != 0 && line[i + n] != ' ' && line[i + n] != '\t')
            ++n;
    return n;
}

int word_under_cursor(int find_flags, char_u **text)
{
    return word_at_position(current_window->cursor.lnum, current_window->cursor.col, find_flags, text,
                            current_window);
}

void normal_unshift_key(cmdarg_rec *cap)
{
    switch (cap->cmd_key) {
    case K_S_RIGHT: cap->cmd_key = K_RIGHT; break;
    case K_S_LEFT: cap->cmd_key = K_LEFT; break;
    case K_S_UP: cap->cmd_key = K_UP; break;
    case K_S_DOWN: cap->cmd_key = K_DOWN; break;
    case K_S_HOME: cap->cmd_key = K_HOME; break;
    case K_S_END: cap->cmd_key = K_END; break;
    default: break;
    }
    // A local copy, so that key_apply_modifiers cannot change key_mod_mask itself.
    int mods = typeahead_state.key_mod_mask;
    cap->cmd_key = (int16_t)key_apply_modifiers(cap->cmd_key, &mods);
}

// ---- The show-command area ----

static constexpr int SHOWCMD_COLUMNS = 10;
// Larger than the visible width because a key is appended before the text is trimmed: 10 old
// bytes, up to 7 new ones and the terminator need 18.
static constexpr int SHOWCMD_BUFLEN = 41;
static char_u showcmd_buffer[SHOWCMD_BUFLEN];
static char_u showcmd_saved[SHOWCMD_BUFLEN];
static int16_t showcmd_is_clear = 1;
// Set while the buffer holds a Visual size instead of typed keys; the next key then starts from an
// empty buffer.
static int16_t showcmd_is_visual;

// Special keys that never show: scroll bars, mouse keys, the ignore key
// and CursorHold.
static const int showcmd_ignored_keys[] = {
    K_VSCROLLBAR, K_HSCROLLBAR, KX(KE_LEFTMOUSE_NM), KX(KE_LEFTRELEASE_NM), K_IGNORE,
    KX(KE_LEFTMOUSE), KX(KE_LEFTDRAG), KX(KE_LEFTRELEASE), KX(KE_MIDDLEMOUSE), KX(KE_MIDDLEDRAG),
    KX(KE_MIDDLERELEASE), KX(KE_RIGHTMOUSE), KX(KE_RIGHTDRAG), KX(KE_RIGHTRELEASE), K_MOUSEDOWN,
    K_MOUSEUP, KX(KE_X1MOUSE), KX(KE_X1DRAG), KX(KE_X1RELEASE), KX(KE_X2MOUSE), KX(KE_X2DRAG),
    KX(KE_X2RELEASE), K_CURSORHOLD, 0,
};

static int showcmd_wanted(void) { return opt_global.p_sc && msg_state.msg_quiet_level == 0; }

void showcmd_draw(void)
{
    if (!termout_state.full_screen_active)
        return;
    screen_write_text((int)opt_global.p_lines - 1, opt_derived.showcmd_column, 0, showcmd_buffer);
    int len = (int)std::strlen(reinterpret_cast<char *>(showcmd_buffer));
    // Lets showcmd_visual_size skip drawing when the area is already empty.
    showcmd_is_clear = len == 0;
    char_u blanks[SHOWCMD_COLUMNS + 1];
    std::memset(blanks, ' ', SHOWCMD_COLUMNS);
    // Pads the rest of the area to erase older, longer text: with 4 bytes shown the terminator
    // goes to index 6, leaving 6 blanks.
    blanks[SHOWCMD_COLUMNS - (len > SHOWCMD_COLUMNS ? SHOWCMD_COLUMNS : len)] = 0;
    screen_write_text((int)opt_global.p_lines - 1, opt_derived.showcmd_column + len, 0, blanks);
    screen_cursor_to_curwin();
}

int showcmd_add_char(int key)
{
    if (!showcmd_wanted())
        return 0;
    if (showcmd_is_visual) {
        showcmd_buffer[0] = 0;
        showcmd_is_visual = 0;
    }
    // The zero entry ends the table, so new keys must be added before it.
    for (int i = 0; showcmd_ignored_keys[i] != 0; ++i)
        if (key == showcmd_ignored_keys[i])
            return 0;
    // Keys outside 0 to 255 add no text but still reach the drawing step below.
    if (key >= 0 && key < 256) {
        char_u *p = char_to_printable(key);
        char_u form[8];
        // A lone space would not be visible, so its hex code is shown.
        if (p[0] == ' ' && p[1] == 0)
            std::strcpy(reinterpret_cast<char *>(form), "<20>");
        else
            std::snprintf(reinterpret_cast<char *>(form), sizeof form, "%s", reinterpret_cast<char *>(p));
        size_t old = std::strlen(reinterpret_cast<char *>(showcmd_buffer));
        size_t add = std::strlen(reinterpret_cast<char *>(form));
        if (old + add < SHOWCMD_BUFLEN)
            std::memcpy(showcmd_buffer + old, form, add + 1);
        size_t len = std::strlen(reinterpret_cast<char *>(showcmd_buffer));
        // Keeps the last 10 bytes and the terminator: "1234567890" plus "<20>" is 14 long, so the
        // text from index 4 moves down and leaves "567890<20>". The ranges overlap, hence memmove.
        if (len > SHOWCMD_COLUMNS)
            std::memmove(showcmd_buffer, showcmd_buffer + len - SHOWCMD_COLUMNS, SHOWCMD_COLUMNS + 1);
    }
    // The buffer is already updated, so a later draw shows this key too. The 0 makes
    // showcmd_add_char_place position the cursor itself.
    if (typeahead_key_available())
        return 0;
    showcmd_draw();
    return 1;
}

void showcmd_add_char_place(int key)
{
    if (!showcmd_add_char(key))
        screen_cursor_to_curwin();
}

void showcmd_remove(int count)
{
    if (!opt_global.p_sc)
        return;
    int len = (int)std::strlen(reinterpret_cast<char *>(showcmd_buffer));
    // Length 5 and count 2 end the text at index 3; a count of the whole length or more empties
    // it.
    showcmd_buffer[count < len ? len - count : 0] = 0;
    if (!typeahead_key_available())
        showcmd_draw();
}

void showcmd_visual_size(void)
{
    if (!opt_global.p_sc)
        return;
    if (normal_state.visual_active && !typeahead_key_available()) {
        window_rec *wp = current_window;
        linenr_t top = normal_state.visual_start.lnum, bot = wp->cursor.lnum;
        // The cursor may be above the start of the selection, and the line count needs top <= bot.
        if (top > bot) {
            linenr_t t = top;
            top = bot;
            bot = t;
        }
        // A closed fold at either end counts with all its lines.
        fold_closed_at(top, &top, nullptr);
        fold_closed_at(bot, nullptr, &bot);
        long lines = (long)(bot - top + 1);
        char buf[SHOWCMD_BUFLEN];
        if (normal_state.visual_mode_char == 22) {
            int left, right;
            // Lines by screen columns, both ends included: 3 lines over columns 5 to 8 give "3x4".
            pos_range_virtual_cols(wp, &normal_state.visual_start, &wp->cursor, &left, &right);
            std::snprintf(buf, sizeof buf, "%ldx%ld", lines, (long)(right - left + 1));
        } else if (normal_state.visual_mode_char == 'V' || normal_state.visual_start.lnum != wp->cursor.lnum) {
            std::snprintf(buf, sizeof buf, "%ld", lines);
        } else {
            int a = normal_state.visual_start.col, b = wp->cursor.col;
            // Counts bytes in either direction: columns 3 and 7 give 5, or 4 when 'selection'
            // starts with "e" and the end is left out.
            long n = (a < b ? b - a : a - b) + (opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'e' ? 0 : 1);
            std::snprintf(buf, sizeof buf, "%ld", n);
        }
        // Cuts to the area width, which also keeps the length bound that showcmd_add_char builds
        // on.
        buf[SHOWCMD_COLUMNS] = 0;
        std::strcpy(reinterpret_cast<char *>(showcmd_buffer), buf);
        showcmd_is_visual = 1;
        showcmd_draw();
        return;
    }
    showcmd_buffer[0] = 0;
    showcmd_is_visual = 0;
    if (!showcmd_is_clear)
        showcmd_draw();
}

void showcmd_push(void)
{
    // There is a single save slot, so a second push before the pop overwrites the first.
    if (opt_global.p_sc)
        std::memcpy(showcmd_saved, showcmd_buffer, SHOWCMD_BUFLEN);
}

void showcmd_pop(void)
{
    if (!opt_global.p_sc)
        return;
    std::memcpy(showcmd_buffer, showcmd_saved, SHOWCMD_BUFLEN);
    showcmd_draw();
}

// ---- Scroll binding ----

static window_rec *scrollbind_prev_win;
// Together with the window, buffer, topfill and leftcol, the view at the last scrollbind_check,
// against which the next call measures movement.
static linenr_t scrollbind_prev_topline;
static int16_t scrollbind_prev_topfill;
static buffer_rec *scrollbind_prev_buf;
static colnr_t scrollbind_prev_leftcol;

static int scrollopt_has(const char *item)
{
    int32_t n = 0;
    char_u *s = nullptr;
    if (opt_get_value_by_name(reinterpret_cast<const char_u *>("scrollopt"), &n, &s, 0) != 0 || s == nullptr)
        return 0;
    // A plain substring test on the option value; the string is freed here once searched.
    int found = std::strstr(reinterpret_cast<char *>(s), item) != nullptr;
    mem_free(s);
    return found;
}

void scrollbind_check(int check)
{
    window_rec *wp = current_window;
    if (check && wp->options.p_scrollbind) {
        // Skips passing on one scroll. The bound line and the snapshot below are still updated, so
        // the skipped movement is not sent at the next check either.
        if (normal_state.scrollbind_synced) {
            normal_state.scrollbind_synced = 0;
        } else if (wp == scrollbind_prev_win) {
            // Line differences mean little after switching to another buffer, so that case is
            // skipped except in diff mode. A top line going from 40 to 43 sends 3 to the others.
            if ((wp->buffer == scrollbind_prev_buf || wp->options.p_diff)
                && (wp->topline != scrollbind_prev_topline || wp->topfill != scrollbind_prev_topfill
                    || wp->leftcol != scrollbind_prev_leftcol))
                scrollbind_sync_others(wp->topline - scrollbind_prev_topline, wp->leftcol - scrollbind_prev_leftcol);
        } else if (scrollopt_has("jump")) {
            // On entering another window, the others are moved by as much as this one is away from
            // its own bound line.
            scrollbind_sync_others(wp->topline - wp->scrollbind_line, 0);
        }
        wp->scrollbind_line = wp->topline;
    }
    // Recorded even when check is 0 or the window is not bound, so that earlier movement is not
    // taken for a scroll later.
    scrollbind_prev_win = wp;
    scrollbind_prev_topline = wp->topline;
    scrollbind_prev_topfill = wp->topfill;
    scrollbind_prev_buf = wp->buffer;
    scrollbind_prev_leftcol = wp->leftcol;
}

void scrollbind_sync_others(int32_t topline_diff, int32_t leftcol_diff)
{
    window_rec *cur = current_window;
    buffer_rec *curbuf = current_buffer;
    // Diff mode counts as vertical work even with a zero difference; scrollbind_align_diff_windows
    // depends on this.
    int want_ver = (scrollopt_has("ver") && topline_diff != 0) || cur->options.p_diff;
    int want_hor = scrollopt_has("hor") && (topline_diff != 0 || leftcol_diff != 0);
    colnr_t target_left = cur->leftcol;
    int16_t old_visual = normal_state.visual_active, old_select = normal_state.visual_select;
    // Visual mode belongs to the window being left, so it is off while others are current and is
    // restored after the loop.
    normal_state.visual_active = 0;
    normal_state.visual_select = 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (wp == cur || !wp->options.p_scrollbind)
            continue;
        // The scroll and cursor helpers below take no window argument and act on the current one,
        // so window and buffer are switched together.
        current_window = wp;
        current_buffer = wp->buffer;
        if (want_ver && cur->options.p_diff && wp->options.p_diff) {
            diff_align_topline(cur, wp);
            // filler rows above the top line may have come or gone
            screen_request_redraw(REDRAW_WINDOW);
            view_move_cursor_into_margin();
            wp->status_dirty = 1;
        } else if (want_ver) {
            // The bound line is kept unclamped so that the offset between windows survives the end
            // of a shorter buffer: with 50 lines, 48 plus 5 is stored as 53 and shown as 50, and
            // scrolling back by 5 returns to 48.
            wp->scrollbind_line += topline_diff;
            linenr_t want = wp->scrollbind_line;
            if (want > wp->buffer->line_store.line_count)
                want = wp->buffer->line_store.line_count;
            if (want < 1)
                want = 1;
            // A positive difference moves the text up to reach a later top line; the downward call
            // needs a positive count, hence the negation.
            int32_t diff = want - wp->topline;
            if (diff > 0)
                view_scroll_text_up(diff, 0);
            else if (diff < 0)
                view_scroll_text_down(-diff, 0);
            screen_request_redraw(REDRAW_LINES);
            view_move_cursor_into_margin();
            wp->status_dirty = 1;
        }
        if (want_hor && wp->leftcol != target_left) {
            wp->leftcol = target_left;
            cursor_into_visible_columns();
        }
    }
    normal_state.visual_active = old_visual;
    normal_state.visual_select = old_select;
    // Both must be put back before returning, since callers such as scrollbind_check go on with
    // the original window.
    current_window = cur;
    current_buffer = curbuf;
}

int scrollbind_align_diff_windows(void)
{
    window_rec *cur = current_window;
    if (!cur->options.p_scrollbind || !cur->options.p_diff)
        return 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp != cur && wp->options.p_scrollbind && wp->options.p_diff && !diff_is_aligned(cur, wp)) {
            // One misaligned window is enough to stop the search, because this call visits all the
            // bound windows.
            scrollbind_sync_others(0, 0);
            return 1;
        }
    return 0;
}
