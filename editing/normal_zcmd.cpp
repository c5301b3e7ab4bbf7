// The "z" commands that place the cursor line in the window (z<CR> zt z.
// zz z- zb z+ z^), scroll sideways (zh zl zH zL zs ze) or create, delete,
// open, close and move over folds, add words to spelling word lists, and
// "ZZ" "ZQ".
#include <cstring>

#include "core/cells.h"
#include "core/message.h"
#include "core/dialog.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/scroll.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "display/keycodes.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "syntax/mkspell.h"
#include "syntax/spellsug.h"

static void first_non_blank(void) { cursor_line_begin(1 | 4); }

// The cursor line to the top or the bottom of the window ('scrolloff'
// respected), whichever way the window has to scroll.
static void line_to_top(void)
{
    current_window->topline = current_window->cursor.lnum;
    view_cursor_line_to_top(0, 1);
}

static void line_to_bottom(void)
{
    view_cursor_line_to_bottom(0, 1);
}

// Sets the left column of a window without 'wrap'; redraws when it changed.
// The column stays within MAXCOL, so that it plus the window's width (and
// 'sidescrolloff') is still a column.
static void set_left_col(window_rec *wp, int64_t col)
{
    // Callers pass the plain sum or difference, which may be out of range: with leftcol 5 and a
    // step left of 40 col is -35, and the window goes to column 0.
    if (col < 0)
        col = 0;
    // Clamped while still 64 bits wide; the cast to colnr_t below must not see a larger value.
    if (col > MAXCOL)
        col = MAXCOL;
    if ((colnr_t)col != wp->leftcol) {
        wp->leftcol = (colnr_t)col;
        cursor_into_visible_columns();
        screen_request_redraw_curbuf(REDRAW_WINDOW);
    }
}

static void scroll_sideways(cmdarg_rec *cap, int right, int64_t amount)
{
    window_rec *wp = current_window;
    // A window with 'wrap' has no sideways scroll, so the command is accepted without a beep and
    // leaves the left column alone.
    if (wp->options.p_wrap)
        return;
    (void)cap;
    set_left_col(wp, right ? (int64_t)wp->leftcol + amount : (int64_t)wp->leftcol - amount);
}

// The fold commands of "z"; FALSE for a key that is not one of them.
// force_levels is set when 'foldlevel' must be applied again.
static int z_fold_command(cmdarg_rec *cap, int key, int *force_levels)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    linenr_t lnum = wp->cursor.lnum;
    long count = cap->count_or_one;
    switch (key) {
    // zF runs the operator twice. The first call starts fold creation as zf does; the second, made
    // only when oap shows that this operator was set, acts as the doubled operator and so needs no
    // motion.
    case 'f': case 'F':
        if (!fold_edit_allowed_check(1)) {
            oparg_cancel_beep(oap);
            break;
        }
        // Both keys go to normal_operator() as 'f', so zF finds the same operator as zf; the local
        // key still tells them apart below.
        cap->second_key = 'f';
        normal_operator(cap);
        wp->options.p_foldenable = 1;
        if (key == 'F' && oap->op_kind == OPKIND_FOLD_CREATE) {
            normal_operator(cap);
            normal_state.op_pending = 1;
        }
        break;
    case 'd': case 'D':
        if (!fold_edit_allowed_check(0))
            break;
        // In Visual mode the operator covers the selected lines; otherwise only the cursor line is
        // passed as the range.
        if (normal_state.visual_active)
            normal_operator(cap);
        else
            fold_remove_range(lnum, lnum, key == 'D', 0);
        break;
    case 'E':
        if (fold_uses_manual(wp) || fold_uses_marker(wp))
            fold_erase_all();
        else
            emsg_show("E352: Cannot erase folds with current 'foldmethod'");
        break;
    case 'n':
        wp->options.p_foldenable = 0;
        break;
    case 'N':
        wp->options.p_foldenable = 1;
        break;
    case 'i':
        wp->options.p_foldenable = !wp->options.p_foldenable;
        break;
    case 'a':
        // A toggle: a closed fold at the cursor line is opened, anything else is closed. Closing
        // also sets 'foldenable', without which a closed fold would not show.
        if (fold_closed_at(lnum, nullptr, nullptr)) {
            fold_open_levels_at(lnum, count);
        } else {
            fold_close_levels_at(lnum, count);
            wp->options.p_foldenable = 1;
        }
        break;
    case 'A':
        if (fold_closed_at(lnum, nullptr, nullptr)) {
            fold_open_all_at(lnum);
        } else {
            fold_close_all_at(lnum);
            wp->options.p_foldenable = 1;
        }
        break;
    case 'o': case 'O': case 'c': case 'C':
        if (normal_state.visual_active) {
            normal_operator(cap);
        } else if (key == 'o') {
            fold_open_levels_at(lnum, count);
        } else if (key == 'O') {
            fold_open_all_at(lnum);
        } else if (key == 'c') {
            fold_close_levels_at(lnum, count);
        } else {
            fold_close_all_at(lnum);
        }
        // Applies to the Visual form too; zo and zO leave 'foldenable' as it was.
        if (key == 'c' || key == 'C')
            wp->options.p_foldenable = 1;
        break;
    case 'v':
        fold_reveal_cursor_line();
        break;
    case 'x': case 'X':
        // only X leaves 'foldlevel' to be applied again afterwards: zx
        // keeps the cursor line open
        wp->options.p_foldenable = 1;
        *force_levels = key == 'X';
        // Must come before the reveal below: applying the level can close the fold that holds the
        // cursor line again.
        fold_level_apply_win(wp);
        if (key == 'x')
            fold_reveal_cursor_line();
        break;
    case 'm':
        // The level stops at 0, but the forced update still happens, so zm at level 0 closes folds
        // that were opened by hand.
        if (wp->options.p_foldlevel > 0)
            --wp->options.p_foldlevel;
        wp->options.p_foldenable = 1;
        *force_levels = 1;
        break;
    case 'M':
        wp->options.p_foldlevel = 0;
        wp->options.p_foldenable = 1;
        *force_levels = 1;
        break;
    case 'r':
        // No forced update is needed: z_fold_after() sees that the level differs from the old one.
        // At INT32_MAX the level stays put, so nothing is applied.
        if (wp->options.p_foldlevel < INT32_MAX)
            ++wp->options.p_foldlevel;
        break;
    case 'R':
        wp->options.p_foldlevel = fold_max_depth(wp);
        *force_levels = 1;
        break;
    case 'j': case 'k':
        // These are motions, so a pending operator is still waiting here. A successful move makes
        // it line-wise (motion_kind 1); a failed one cancels it.
        if (!fold_move_to_fold(1, key == 'j' ? 1 : -1, count))
            oparg_cancel_beep(oap);
        else
            oap->motion_kind = 1;
        break;
    default:
        return 0;
    }
    return 1;
}

// After a fold command: scroll-bound diff windows follow 'foldenable', and
// a changed 'foldlevel' is applied.
static void z_fold_after(window_rec *wp, int old_enable, int32_t old_level, int force_levels)
{
    // Another window is changed only if it is in diff mode, has 'scrollbind' and holds a different
    // 'foldenable'. The current window's layout is refreshed in any case, diff or not.
    if (wp->options.p_foldenable != old_enable) {
        if (fold_uses_diff(wp) && wp->options.p_scrollbind)
            for (window_rec *w = window_state.first_window; w != nullptr; w = w->next)
                if (w != wp && fold_uses_diff(w) && w->options.p_scrollbind
                    && w->options.p_foldenable != wp->options.p_foldenable) {
                    w->options.p_foldenable = wp->options.p_foldenable;
                    view_layout_changed_win(w);
                }
        view_layout_changed_cur();
    }
    // Comparing levels is not enough: zX, zM or zm can leave the number as it was while folds
    // opened or closed by hand still have to be reset.
    if (force_levels || wp->options.p_foldlevel != old_level)
        fold_level_changed();
}

// "zg", "zw", "zG", "zW" and, after "zu", their undo forms: the word under
// the cursor (or the Visual text in one line) is added to, marked bad in
// or removed from a word list.
static void z_spell_word(cmdarg_rec *cap, int key)
{
    int undo = 0;
    if (key == 'u') {
        // Mappings are off while the key after "zu" is read, so that it is taken as typed. Both
        // counters must be lowered again before any return.
        ++typeahead_state.no_mapping_count;
        ++typeahead_state.allow_keys_count;
        key = typeahead_get_key();
        --typeahead_state.no_mapping_count;
        --typeahead_state.allow_keys_count;
        if (key != 'g' && key != 'w' && key != 'G' && key != 'W') {
            oparg_cancel_beep(cap->oparg);
            return;
        }
        undo = 1;
    }
    char_u *ptr = nullptr;
    int len = 0;
    if (normal_state.visual_active) {
        window_rec *wp = current_window;
        // A word list entry cannot span lines, so a selection over several lines is refused with a
        // beep.
        if (normal_state.visual_start.lnum != wp->cursor.lnum) {
            oparg_cancel_beep(cap->oparg);
            return;
        }
        // The selection may have been made in either direction. With the start at column 7 and the
        // cursor at 3, from is 3, to is 7 and len is 5, both ends included.
        colnr_t from = normal_state.visual_start.col < wp->cursor.col ? normal_state.visual_start.col : wp->cursor.col;
        colnr_t to = normal_state.visual_start.col < wp->cursor.col ? wp->cursor.col : normal_state.visual_start.col;
        ptr = ml_get_cursor_line() + from;
        len = to - from + 1;
        visual_mode_end();
    } else {
        len = word_under_cursor(0x01 | 0x02, &ptr);
        if (len == 0)
            return;
    }
    // For zg and zw the count picks the word list, so 2zg passes 2; zG and zW pass 0 and ignore
    // the count.
    int idx = (key == 'g' || key == 'w') ? static_cast<int>(cap->count_or_one) : 0;
    spell_word_add_remove(ptr, len, key == 'w' || key == 'W', idx, undo);
}

// Tries the key in stages: fold commands, spelling commands, then a number typed after "z", and
// last the scrolling and cursor-line commands. The first three return when they have done their
// work, except that a number ending in h, l or a sideways arrow carries on into the last stage as
// that key. There, one switch first moves the cursor to the line given by the count and the second
// places or scrolls the window.
void normal_z_prefix(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    int key = cap->second_key;
    // Both values are taken before any command runs, since z_fold_after() compares them with the
    // new ones.
    int old_enable = wp->options.p_foldenable;
    int32_t old_level = wp->options.p_foldlevel;
    // A pending operator survives for zf and zF, which are operators themselves, for the motions
    // zj and zk, and for the keys that act as operators on a Visual area. The test for 0 is needed
    // because strchr() would find the string's closing NUL.
    int keeps_operator = key == 'f' || key == 'F' || key == 'j' || key == 'k'
                         || (normal_state.visual_active && key != 0 && std::strchr("dcCoO", key) != nullptr);
    if (!keeps_operator && oparg_cancel_if_pending(oap))
        return;
    int force_levels = 0;
    if (key > 0 && z_fold_command(cap, key, &force_levels)) {
        z_fold_after(wp, old_enable, old_level, force_levels);
        return;
    }
    if (key == 'g' || key == 'w' || key == 'G' || key == 'W' || key == 'u') {
        z_spell_word(cap, key);
        return;
    }
    if (key == '=') {
        spell_suggest_interactive(static_cast<int>(cap->count));
        return;
    }
    if (key >= '0' && key <= '9') {
        // "z{height}<CR>": the window height; "z{n}h" / "z{n}l" scroll n times
        long n = key - '0';
        // The loop below is left only by break, so the matching decrements after it are reached
        // whichever key ends the number.
        ++typeahead_state.no_mapping_count;
        ++typeahead_state.allow_keys_count;
        for (;;) {
            int c = typeahead_get_key();
            if (c == K_DEL || c == K_KDEL) {
                // Delete drops the last digit: 123 becomes 12.
                n /= 10;
            } else if (c >= '0' && c <= '9') {
                // Digits are taken only while n is below 100000, so n never exceeds 999999;
                // further ones are ignored.
                if (n < 100000)
                    n = n * 10 + (c - '0');
            } else if (c == '\r' || c == '\n' || c == K_KENTER) {
                win_set_height_cur((int)n);
                screen_request_redraw_all(REDRAW_CLEAR);
                break;
            } else if (c == 'h' || c == 'l' || c == K_LEFT || c == K_RIGHT) {
                // the product is a count like a typed one
                if (n != 0)
                    cap->count_or_one = normal_count_wrapped(static_cast<uint32_t>(cap->count_or_one)
                                                             * static_cast<uint32_t>(n));
                // From here on this is a plain zh or zl with the multiplied count: 2z15l scrolls
                // 30 columns.
                key = c;
                break;
            } else {
                oparg_clear(oap);
                bell_ring();
                key = 0;
                break;
            }
        }
        --typeahead_state.no_mapping_count;
        --typeahead_state.allow_keys_count;
        // After the height was set key is still the first digit, and after a wrong key it is 0;
        // both end here. The arrow keys are named because their codes do not compare like letters.
        if (key < 'a' && key != K_LEFT && key != K_RIGHT) {
            oparg_clear(oap);
            return;
        }
    }
    linenr_t last = current_buffer->line_store.line_count;
    switch (key) {
    case '+': case K_KENTER: case '\r': case '\n': case 't': case '.': case 'z':
    case '^': case '-': case 'b':
        // The count is a line number here, limited to the last line. The context mark is saved
        // before the jump, and not at all when the cursor is already on that line. z^ is left out
        // because it uses its count differently, below.
        if (cap->count > 0 && cap->count != wp->cursor.lnum && key != '^') {
            mark_save_context();
            wp->cursor.lnum = cap->count > last ? last : cap->count;
            cursor_clamp_col();
        }
        break;
    default:
        break;
    }
    switch (key) {
    case '+':
        // Without a count the cursor goes to bottom_line, the first line below the window, or to
        // the last line if there is none.
        if (cap->count == 0) {
            linenr_t below = wp->bottom_line;
            wp->cursor.lnum = below > last ? last : below;
        }
        first_non_blank();
        line_to_top();
        break;
    case K_KENTER: case '\r': case '\n':
        first_non_blank();
        line_to_top();
        break;
    case 't':
        line_to_top();
        break;
    case '.':
        first_non_blank();
        view_cursor_line_to_center(0);
        break;
    case 'z':
        view_cursor_line_to_center(0);
        break;
    case '^':
        if (cap->count > 0) {
            wp->cursor.lnum = cap->count > last ? last : cap->count;
            line_to_bottom();
            wp->cursor.lnum = wp->topline;
        } else {
            // Without a count it is the line just above the window: topline 81 gives 80.
            wp->cursor.lnum = wp->topline > 1 ? wp->topline - 1 : 1;
        }
        first_non_blank();
        line_to_bottom();
        break;
    case '-':
        first_non_blank();
        line_to_bottom();
        break;
    case 'b':
        line_to_bottom();
        break;
    case 'H':
        // Half the window width per count, rounded down: width 81 and count 2 scroll 80 columns.
        // The product is made in 64 bits so that a large count does not overflow.
        scroll_sideways(cap, 0, (int64_t)cap->count_or_one * (wp->width / 2));
        break;
    case 'L':
        scroll_sideways(cap, 1, (int64_t)cap->count_or_one * (wp->width / 2));
        break;
    case 'h': case K_LEFT:
        scroll_sideways(cap, 0, cap->count_or_one);
        break;
    case 'l': case K_RIGHT:
        scroll_sideways(cap, 1, cap->count_or_one);
        break;
    case 's':
        if (!wp->options.p_wrap) {
            int start;
            pos_virtual_cols(wp, &wp->cursor, &start, nullptr, nullptr);
            // The cursor's character lands at the left edge, less the 'sidescrolloff' margin:
            // start 50 with a margin of 5 gives left column 45, and a start within the margin
            // gives 0.
            set_left_col(wp, start > opt_sidescrolloff() ? start - opt_sidescrolloff() : 0);
        }
        break;
    case 'e':
        if (!wp->options.p_wrap) {
            int end;
            pos_virtual_cols(wp, &wp->cursor, nullptr, nullptr, &end);
            // Only the columns left for text count, without those that view_text_offset() reports.
            long width = wp->width - view_text_offset(wp);
            // The cursor's character lands at the right edge. With end 100, no margin and width 80
            // the left column is 21, so columns 21 to 100 show; if the text up to there fits from
            // column 0, that is used.
            set_left_col(wp, end + opt_sidescrolloff() < width ? 0 : end + opt_sidescrolloff() - width + 1);
        }
        break;
    default:
        oparg_cancel_beep(oap);
        return;
    }
    screen_request_redraw_curbuf(REDRAW_WINDOW);
}

// ZZ runs ":x", which writes the buffer only if it was changed, and ZQ runs ":q!", which drops the
// changes. Unlike the "z" commands, neither runs with Visual mode active.
void normal_z_upper_prefix(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    if (cap->second_key == 'Z')
        excmd_run_lines(EXRUN_NO_WAIT, reinterpret_cast<const char_u *>("x"), nullptr, nullptr);
    else if (cap->second_key == 'Q')
        excmd_run_lines(EXRUN_NO_WAIT, reinterpret_cast<const char_u *>("q!"), nullptr, nullptr);
    else
        oparg_cancel_beep(cap->oparg);
}
