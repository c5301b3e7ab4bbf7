// Copying the text of differences between diff buffers: ":diffget" takes
// the other buffer's lines into the current one, ":diffput" puts the current
// buffer's lines into the other, "do" and "dp" do it for the cursor line.
#include "display/diff.h"

#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "excmd/bufcmds.h"
#include "excmd/cmdtable.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// The diff slot named by arg (a buffer number or a name among the diff
// buffers); DIFF_MAX_BUFFERS after an error.
static int slot_by_argument(const char_u *arg, int len)
{
    buffer_rec *found = nullptr;
    int digits = 1;
    for (int i = 0; i < len; i++)
        digits &= arg[i] >= '0' && arg[i] <= '9';
    char_u *name = str_dup_len((uint32_t)len, arg);
    if (name == nullptr)
        return DIFF_MAX_BUFFERS;
    if (digits) {
        int32_t number = 0;
        parse_decimal_clamped(name, INT32_MAX, &number);
        found = buf_find_by_number(number);
    } else {
        // a buffer-name pattern; its own errors (E93, E94) end the command
        int nr = buf_number_by_pattern(name, name + len, 1);
        if (nr < 0) {
            mem_free(name);
            return DIFF_MAX_BUFFERS;
        }
        found = buf_find_by_number(nr);
    }
    int slot = DIFF_MAX_BUFFERS;
    if (found == nullptr)
        emsg_show_str("E102: Can't find buffer \"%s\"", (const char *)name);
    else if ((slot = diff_buffer_slot(found)) == DIFF_MAX_BUFFERS)
        emsg_show_str("E103: Buffer \"%s\" is not in diff mode", (const char *)name);
    mem_free(name);
    return slot;
}

// The one other diff slot (for a put, only a 'modifiable' buffer).
static int other_slot(int cur, int put)
{
    tabpage_rec *tp = window_state.current_tabpage;
    int other = DIFF_MAX_BUFFERS, found = 0;
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++) {
        buffer_rec *b = tp->diff_buffers[i];
        if (i == cur || b == nullptr || (put && !b->p_modifiable))
            continue;
        other = i;
        ++found;
    }
    if (found == 0)
        emsg_show("E100: No other buffer in diff mode");
    else if (found > 1)
        emsg_show("E101: More than two buffers in diff mode, don't know which one to use");
    return found == 1 ? other : DIFF_MAX_BUFFERS;
}

// Copies the blocks of the range from slot from into slot to, to being the
// current buffer now; off follows how the current buffer's lines moved.
static void copy_blocks(int from, int to, int cur, linenr_t line1, linenr_t line2, int has_range, int get)
{
    tabpage_rec *tp = window_state.current_tabpage;
    buffer_rec *src = tp->diff_buffers[from];
    linenr_t off = 0;
    diff_block_rec *prev = nullptr, *dp = tp->diff_blocks;
    while (dp != nullptr) {
        // with a range, lines missing just above its first line or just
        // below its last one belong to it too
        int missing_at_edge = has_range && dp->count[cur] == 0
                              && (dp->line[cur] == line1 + off || dp->line[cur] == line2 + off + 1);
        if (dp->line[cur] > line2 + off && !missing_at_edge)
            break;
        if (dp->line[cur] + dp->count[cur] <= line1 + off && !missing_at_edge) {
            prev = dp;
            dp = dp->next;
            continue;
        }
        linenr_t lnum = dp->line[to], count = dp->count[to];
        // Every line the copy can change is saved: the block's lines, and
        // the one line of an empty buffer, which goes when lines come in.
        linenr_t save_top = lnum - 1, save_bot = lnum + count;
        if (current_buffer->line_store.flags & ML_EMPTY) {
            save_top = 0;
            save_bot = 2;
        }
        if (!u_save_range(save_top, save_bot)) {
            prev = dp;
            dp = dp->next;
            continue;
        }
        linenr_t start_skip = 0, end_skip = 0;
        if (has_range) {
            start_skip = line1 + off - dp->line[cur];
            if (start_skip > 0) {
                if (start_skip > count) {
                    lnum += count;
                    count = 0;
                } else {
                    lnum += start_skip;
                    count -= start_skip;
                }
            } else {
                start_skip = 0;
            }
            end_skip = dp->line[cur] + dp->count[cur] - 1 - (line2 + off);
            if (end_skip > 0) {
                if (!get) {
                    // (limited: never more than the block's own lines)
                    linenr_t c = dp->count[cur] - start_skip - end_skip;
                    if (c < count)
                        count = c < 0 ? 0 : c;
                } else {
                    count -= end_skip;
                    if (count < 0)
                        count = 0;
                    end_skip = dp->count[from] - start_skip - count;
                    if (end_skip < 0)
                        end_skip = 0;
                }
            } else {
                end_skip = 0;
            }
        }
        // the lines of the target go, the source's come in; an empty
        // buffer's one line goes as a line emptied by the deletions does
        int was_empty = count == 0 && (current_buffer->line_store.flags & ML_EMPTY) != 0;
        int emptied = was_empty, dummy_gone = 0;
        for (linenr_t i = 0; i < count; i++) {
            emptied = current_buffer->line_store.line_count == 1;
            ml_remove_line(lnum, 0);
        }
        linenr_t inserted = 0;
        for (linenr_t i = 0; i < dp->count[from] - start_skip - end_skip; i++) {
            linenr_t nr = dp->line[from] + start_skip + i;
            if (nr > src->line_store.line_count)
                break;
            char_u *line = str_dup(ml_get(src, nr, 0));
            if (line == nullptr)
                continue;
            ml_insert_line(lnum + i - 1, line, 0, 0);
            mem_free(line);
            ++inserted;
            if (emptied && current_buffer->line_store.line_count == 2) {
                ml_remove_line(current_buffer->line_store.line_count, 0);
                dummy_gone = was_empty;
                emptied = 0;
            }
        }
        // added counts the block's lines; shift is how far the lines below
        // move (the line of an empty buffer was none of the block's)
        linenr_t added = inserted - count;
        linenr_t shift = added - dummy_gone;
        linenr_t new_count = dp->count[to] + added;
        dp->count[to] = new_count;
        int unlink = 0;
        if (start_skip == 0 && end_skip == 0) {
            unlink = 1;
            for (int i = 0; i < DIFF_MAX_BUFFERS && unlink; i++)
                if (i != from && i != to && tp->diff_buffers[i] != nullptr && !diff_entries_equal(dp, from, i))
                    unlink = 0;
        }
        if (shift != 0) {
            mark_shift_lines(lnum, lnum + count - 1, MAXLNUM, shift);
            pos_rec *c = &current_window->cursor;
            if (c->lnum >= lnum + count)
                c->lnum += shift;
            else if (c->lnum >= lnum && shift < 0)
                c->lnum = lnum;
        }
        chg_lines_range(lnum, 0, lnum + count + dummy_gone, shift);
        diff_block_rec *next = dp->next;
        if (unlink) {
            if (prev == nullptr)
                tp->diff_blocks = next;
            else
                prev->next = next;
            for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
                int s = diff_buffer_slot(wp->buffer);
                if (s != DIFF_MAX_BUFFERS && s != to && wp->options.p_diff)
                    fold_recompute_lines(dp->line[s], dp->line[s] + dp->count[s], wp);
            }
            mem_free(dp);
        } else {
            dp->count[to] = new_count;
            prev = dp;
        }
        dp = next;
        if (get)
            off += shift;
    }
}

void ex_diff_get_put(excmd_arg_rec *eap)
{
    int put = eap->command_index == CMD_diffput;
    int cur = diff_buffer_slot(current_buffer);
    if (cur == DIFF_MAX_BUFFERS) {
        emsg_show("E99: Current buffer is not in diff mode");
        return;
    }
    int other;
    const char_u *arg = eap->arg != nullptr ? eap->arg : (const char_u *)"";
    int len = (int)std::strlen((const char *)arg);
    while (len > 0 && (arg[len - 1] == ' ' || arg[len - 1] == '\t'))
        --len;
    other = len > 0 ? slot_by_argument(arg, len) : other_slot(cur, put);
    if (other == cur) {
        // (copying a buffer into itself would lose lines)
        emsg_show("E100: No other buffer in diff mode");
        return;
    }
    if (other == DIFF_MAX_BUFFERS)
        return;
    diff_update_if_invalid();
    tabpage_rec *tp = window_state.current_tabpage;
    linenr_t line1 = eap->first_line, line2 = eap->last_line;
    int has_range = eap->address_count > 0;
    diff_state.diff_busy = 1;
    if (!has_range) {
        if (!put && line2 == current_buffer->line_store.line_count && diff_line_kind(line2, current_window) == 0
            && (line2 == 1 || diff_line_kind(line2 - 1, current_window) == 0))
            ++line2;
        else if (line1 > 0)
            --line1;
    }
    window_rec *saved_win = current_window;
    buffer_rec *saved_buf = current_buffer;
    int from = put ? cur : other, to = put ? other : cur;
    if (put) {
        window_rec *target = nullptr;
        for (window_rec *wp = window_state.first_window; wp != nullptr && target == nullptr; wp = wp->next)
            if (wp->buffer == tp->diff_buffers[other])
                target = wp;
        if (target == nullptr) {
            diff_state.diff_busy = 0;
            emsg_show_str("E103: Buffer \"%s\" is not in diff mode",
                          (const char *)tp->diff_buffers[other]->display_name);
            return;
        }
        current_window = target;
        current_buffer = target->buffer;
    }
    if (!current_buffer->modified)
        warn_changing_readonly(0);
    if (diff_buffer_slot(current_buffer) != to) {
        emsg_show("E787: Buffer changed unexpectedly");
    } else {
        int64_t tick = current_buffer->changedtick;
        copy_blocks(from, to, cur, line1, line2, has_range, !put);
        // (other tab pages comparing the buffer see what came in, be it
        // lines changed in place or lines added or deleted)
        if (current_buffer->changedtick != tick)
            diff_outdated_in_other_tabs(current_buffer);
    }
    if (put) {
        u_sync_point(0);
        current_window = saved_win;
        current_buffer = saved_buf;
    }
    diff_state.diff_busy = 0;
    cursor_clamp();
    view_mark_cursor_rows_stale();
    diff_redraw_windows(0);
}

void diff_normal_get_put(int put)
{
    excmd_arg_rec ea;
    std::memset(&ea, 0, sizeof ea);
    ea.arg = (char_u *)"";
    ea.command_index = put ? CMD_diffput : CMD_diffget;
    ea.first_line = ea.last_line = current_window->cursor.lnum;
    ex_diff_get_put(&ea);
}
