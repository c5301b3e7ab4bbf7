// The command-line editor: reads one line on the bottom rows (an Ex
// command, a search pattern, an expression, input() and the like), gives
// every key its meaning (cursor moves, deletion, literal and digraph entry,
// registers, history recall, completion, the command-line window) and
// hands the finished line back as a new string.
#include "excmd/cmdline.h"

#include <cassert>
#include <cctype>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/keycodes.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/digraph.h"
#include "editing/farsi.h"
#include "editing/insert.h"
#include "editing/keynames.h"
#include "editing/keys.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "display/redraw.h"
#include "storage/buffer.h"
#include "excmd/docmd.h"
#include "excmd/linecmds.h"
#include "script/eval.h"
#include "script/funcs.h"

cmdline_state_rec cmdline_state;
static int16_t saved_state_initialised;
cmdline_global_state_rec cmdline_global_state;

void cmdline_global_state_reset(void)
{
    cmdline_global_state_rec *g = &cmdline_global_state;
    for (int t = 0; t < HIST_TYPE_COUNT; ++t) {
        hist_clear_all_of(t);
        mem_free(g->hist_lists[t]);
    }
    mem_free(g->expand_orig_text);
    mem_free(g->cmdline_last_executed);
    mem_free(g->cmdline_last_pending);
    mem_free(g->cmdline_repeat_copy);
    *g = cmdline_global_state_rec{};
    saved_state_initialised = 0;
}

// A command line below this size gets a buffer of this size.
constexpr int CMDLINE_MIN_BUFFER = 100;
// The buffer of a line typed in Ex mode starts this large.
constexpr int CMDLINE_EX_MODE_START = 250;
// The longest command line: lengths and offsets are 32-bit (the buffer
// holds 20 bytes more than the text).
constexpr int CMDLINE_MAX_LENGTH = INT32_MAX - 21;
// A tail after the cursor at least this long gets a gap in front of it
// while keys are typed at the cursor, instead of being moved every key.
constexpr int CMDLINE_GAP_MIN_TAIL = 1024;

static const char_u *text_of(const char *s) { return reinterpret_cast<const char_u *>(s); }

// ---- The buffer ----

// A new buffer for a text of n bytes (the old one is not freed).
static int alloc_buffer(int64_t n)
{
    if (n < 0 || n > CMDLINE_MAX_LENGTH)
        return 0;
    int size = n < 80 ? CMDLINE_MIN_BUFFER : static_cast<int>(n) + 20;
    char_u *p = static_cast<char_u *>(lalloc(static_cast<size_t>(size), 1));
    if (p == nullptr)
        return 0;
    cmdline_state.text = p;
    cmdline_state.buffer_size = size;
    cmdline_state.gap = 0;
    return 1;
}

// Grows the buffer for a text of n bytes, keeping the text; 0 when that
// fails (the old buffer stays). It grows by half its size at least, so
// that a long text put in a byte at a time is copied a few times only,
// not once every 20 bytes.
static int grow_buffer(int64_t n)
{
    cmdline_close_gap(&cmdline_state);
    char_u *old = cmdline_state.text;
    int32_t old_size = cmdline_state.buffer_size;
    if (n >= 0 && n <= CMDLINE_MAX_LENGTH) {
        int64_t wider = static_cast<int64_t>(old_size) + old_size / 2;
        if (n < wider)
            n = wider < CMDLINE_MAX_LENGTH ? wider : CMDLINE_MAX_LENGTH;
    }
    if (!alloc_buffer(n)) {
        cmdline_state.text = old;
        cmdline_state.buffer_size = old_size;
        return 0;
    }
    std::memcpy(cmdline_state.text, old, static_cast<size_t>(cmdline_state.length) + 1);
    mem_free(old);
    return 1;
}

int cmdline_grow_buffer(int64_t n) { return grow_buffer(n); }

// Makes the text a copy of s with the cursor at its end; 0 out of memory.
static int set_text(const char_u *s)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(s));
    if (len >= static_cast<size_t>(CMDLINE_MAX_LENGTH))
        return 0;
    cmdline_close_gap(&cmdline_state);
    char_u *old = cmdline_state.text;
    if (!alloc_buffer(static_cast<int64_t>(len)))
        return 0;
    std::memcpy(cmdline_state.text, s, len + 1);
    mem_free(old);
    cmdline_state.length = cmdline_state.cursor = static_cast<int32_t>(len);
    return 1;
}

// ---- The gap ----

void cmdline_close_gap(cmdline_state_rec *st)
{
    if (st->gap <= 0) {
        st->gap = 0;
        return;
    }
    assert(st->text != nullptr && st->gap_at == st->cursor);
    assert(static_cast<int64_t>(st->length) + st->gap < st->buffer_size);
    std::memmove(st->text + st->gap_at, st->text + st->gap_at + st->gap,
                 static_cast<size_t>(st->length - st->gap_at) + 1);
    st->gap = 0;
}

// Room for len more bytes at the cursor in a gap in front of the tail,
// opened or widened (by half the line at least, so that a long run of
// keys widens it a few times only); 0 out of memory.
static int gap_make_room(int len)
{
    cmdline_state_rec *st = &cmdline_state;
    if (st->gap >= len)
        return 1;
    int64_t want = static_cast<int64_t>(st->length) / 2;
    if (want < len)
        want = len;
    if (want < CMDLINE_MIN_BUFFER)
        want = CMDLINE_MIN_BUFFER;
    int64_t room = static_cast<int64_t>(st->length) + want;
    if (room > CMDLINE_MAX_LENGTH)
        room = CMDLINE_MAX_LENGTH;
    if (room - st->length < len)
        return 0;
    if (room + 1 >= st->buffer_size && !grow_buffer(room))   // grow_buffer closes the gap
        return 0;
    cmdline_close_gap(st);
    int32_t gap = st->buffer_size - st->length - 1;
    std::memmove(st->text + st->cursor + gap, st->text + st->cursor,
                 static_cast<size_t>(st->length - st->cursor) + 1);
    st->gap = gap;
    st->gap_at = st->cursor;
    return gap >= len;
}

// ---- Nesting ----

void cmdline_state_save(cmdline_state_rec *record)
{
    if (!saved_state_initialised) {
        std::memset(&cmdline_global_state.cmdline_saved_state, 0,
                    sizeof cmdline_global_state.cmdline_saved_state);
        saved_state_initialised = 1;
    }
    *record = cmdline_global_state.cmdline_saved_state;
    cmdline_global_state.cmdline_saved_state = cmdline_state;
    cmdline_state.text = nullptr;
    cmdline_state.gap = 0;
    cmdline_state.prompt = nullptr;
}

void cmdline_state_restore(cmdline_state_rec *record)
{
    cmdline_state = cmdline_global_state.cmdline_saved_state;
    cmdline_global_state.cmdline_saved_state = *record;
}

cmdline_state_rec *cmdline_state_push(void)
{
    cmdline_state_rec *r = static_cast<cmdline_state_rec *>(lalloc(sizeof(cmdline_state_rec), 1));
    if (r != nullptr)
        cmdline_state_save(r);
    return r;
}

void cmdline_state_restore_free(cmdline_state_rec *record)
{
    if (record == nullptr)
        return;
    cmdline_state_restore(record);
    mem_free(record);
}

cmdline_state_rec *cmdline_current_state(void)
{
    if (!(typeahead_state.editor_mode & MODE_CMDLINE))
        return nullptr;
    cmdline_state_rec *st = nullptr;
    if (cmdline_state.text != nullptr)
        st = &cmdline_state;
    else if (saved_state_initialised && cmdline_global_state.cmdline_saved_state.text != nullptr)
        st = &cmdline_global_state.cmdline_saved_state;
    if (st != nullptr)
        cmdline_close_gap(st);   // the caller reads the text
    return st;
}

char_u *cmdline_get_text_copy(void)
{
    cmdline_state_rec *st = cmdline_current_state();
    return st == nullptr ? nullptr : str_dup_len(static_cast<uint32_t>(st->length), st->text);
}

int cmdline_get_cursor_pos(void)
{
    cmdline_state_rec *st = cmdline_current_state();
    return st == nullptr ? -1 : st->cursor;
}

int cmdline_set_new_pos(int pos)
{
    if (cmdline_current_state() == nullptr)
        return 1;
    cmdline_global_state.cmdline_new_cursor = pos < 0 ? 0 : pos;
    return 0;
}

int cmdline_get_type_char(void)
{
    cmdline_state_rec *st = cmdline_current_state();
    if (st == nullptr)
        return 0;
    if (st->first_char == 0)
        return st->input_mode ? '@' : '-';
    return st->first_char;
}

int cmdline_in_replace_mode(void) { return cmdline_state.overstrike; }

int cmdline_cursor_at_end(void) { return cmdline_state.cursor >= cmdline_state.length; }

// ---- Editing the text ----

// The cells of the byte at p on the command line.
static int cells_of(const char_u *p)
{
    return cmdline_global_state.cmdline_masked > 0 ? 1 : byte_cells(*p);
}

// The bytes of text (len of them) that the cursor moves over when they
// are put in: all of them, also past the screen's end, so that keys typed
// there go in in their order (the screen cursor then waits in the last
// cell); their cells are added to *col, which stays below INT32_MAX.
static int cursor_advance(const char_u *text, int len, int32_t *col)
{
    int i = 0;
    for (; i < len; ++i) {
        int c = cells_of(text + i);
        if (static_cast<long>(*col) + c >= INT32_MAX)
            break;   // a column past any screen: the count stays in range
        *col += c;
    }
    return i;
}

int cmdline_put_text(const char_u *text, int len, int redraw)
{
    size_t n = len < 0 ? std::strlen(reinterpret_cast<const char *>(text)) : static_cast<size_t>(len);
    cmdline_state_rec *st = &cmdline_state;
    // Growth past the 32-bit lengths is refused like any lack of memory.
    if (n > static_cast<size_t>(CMDLINE_MAX_LENGTH))
        return 0;
    len = static_cast<int>(n);
    int64_t new_length = static_cast<int64_t>(st->length) + len;
    // Before a long tail the text goes into a gap: a key costs the same
    // however long the line is. The cursor's move is known beforehand, so
    // what it passes lands before the gap and the rest after it.
    int use_gap = !st->overstrike && !cmdline_global_state.cmdline_fkmap
                  && (st->gap > 0 || st->length - st->cursor >= CMDLINE_GAP_MIN_TAIL);
    if (use_gap && !gap_make_room(len))
        return 0;
    if (!use_gap) {
        cmdline_close_gap(st);
        if (new_length + 1 >= st->buffer_size && !grow_buffer(new_length))
            return 0;
    }
    int32_t col = st->cursor_col;
    int moved = len;
    if (use_gap) {
        moved = cursor_advance(text, len, &col);
        std::memcpy(st->text + st->cursor, text, static_cast<size_t>(moved));
        std::memcpy(st->text + st->cursor + st->gap - (len - moved), text + moved, n - static_cast<size_t>(moved));
        st->gap -= len;
        st->gap_at = st->cursor + moved;
        st->length += len;
    } else if (st->overstrike) {
        std::memcpy(st->text + st->cursor, text, n);
        if (st->cursor + len > st->length)
            st->length = st->cursor + len;
        st->text[st->length] = '\0';
    } else {
        std::memmove(st->text + st->cursor + len, st->text + st->cursor,
                     static_cast<size_t>(st->length - st->cursor));
        std::memcpy(st->text + st->cursor, text, n);
        st->length += len;
        st->text[st->length] = '\0';
    }
    if (redraw && !msg_state.cmdline_silent && !cmdline_cursor_off_screen() && !cmdline_draw_deferred()) {
        // Only the text from the cursor on changed: draw that, and clear
        // the rest of the screen when writing over or when it scrolled.
        // Past the screen's last cell nothing shown changes.
        int32_t first_row = msg_state.cmdline_first_row;
        cmdline_place_cursor();
        ++msgscroll_state.msg_more_disabled;
        cmdline_draw_text(st->cursor, st->length - st->cursor);
        --msgscroll_state.msg_more_disabled;
        if (st->overstrike || msg_state.cmdline_first_row != first_row)
            msg_clear_to_end();
    }
    if (cmdline_global_state.cmdline_fkmap)
        return 1;
    if (use_gap) {
        st->cursor += moved;
        st->cursor_col = col;
    } else {
        col = st->cursor_col;
        st->cursor += cursor_advance(st->text + st->cursor, len, &col);
        st->cursor_col = col;
    }
    if (redraw && !msg_state.cmdline_silent)
        cmdline_place_cursor();
    return 1;
}

void cmdline_delete_to(int offset)
{
    cmdline_state_rec *st = &cmdline_state;
    cmdline_close_gap(st);
    if (offset < 0)
        offset = 0;
    if (offset >= st->cursor)
        return;
    std::memmove(st->text + offset, st->text + st->cursor, static_cast<size_t>(st->length - st->cursor) + 1);
    st->length -= st->cursor - offset;
    st->cursor = offset;
    cmdline_set_cursor_col();
}

void cmdline_insert_text(int literally, const char_u *text)
{
    if (literally) {
        cmdline_put_text(text, -1, 1);
        return;
    }
    // Every byte is read again as if typed.
    for (const char_u *p = text; *p != '\0'; ++p) {
        int c = *p;
        if (c == KEY_CTRL_V && p[1] != '\0') {
            stuffbuf_add_key(c);
            c = *++p;
        } else if (c == KEY_CTRL_C || c == KEY_NL || c == KEY_CR || c == KEY_ESC
                   || (c == KEY_CTRL_BSL && p[1] == 14)) {
            stuffbuf_add_key(KEY_CTRL_V);
        }
        stuffbuf_add_key(c);
    }
}

int cmdline_paste_register(int name, int literally)
{
    int extra = name == 6 || name == 16 || name == KEY_CTRL_W || name == 1;   // ^F ^P ^W ^A
    if (!extra && !reg_name_is_valid(name, 0))
        return 0;
    break_check_every200();
    if (interrupt_flag)
        return 0;
    name = reg_clipboard_refresh(name);
    cmdline_state_rec saved;
    cmdline_state_save(&saved);
    ++excmd_state.text_lock_depth;
    char_u *text = nullptr;
    int allocated = 0;
    int special = reg_special_contents(name, 1, &allocated, &text);
    if (special && text != nullptr && !allocated)
        text = str_dup(text);
    --excmd_state.text_lock_depth;
    cmdline_state_restore(&saved);
    if (special) {
        if (text == nullptr)
            return 0;
        char_u *p = text;
        if (name == KEY_CTRL_W && opt_global.p_is) {
            // The start of the word already typed is not put in twice.
            cmdline_state_rec *st = &cmdline_state;
            int w = st->cursor;
            while (w > 0 && char_is_keyword(st->text[w - 1]))
                --w;
            int n = st->cursor - w;
            while (n > 0) {
                int same = 1;
                for (int i = 0; i < n && same; ++i) {
                    int a = st->text[w + i], b = p[i];
                    if (opt_global.p_ic) {
                        a = std::tolower(a);
                        b = std::tolower(b);
                    }
                    same = b != '\0' && a == b;
                }
                if (same)
                    break;
                --n;
                ++w;
            }
            p += n;
        }
        cmdline_insert_text(literally, p);
        mem_free(text);
        return 1;
    }
    text = reg_contents_string(name, 0, 0);
    if (text == nullptr)
        return 0;
    for (char_u *p = text; *p != '\0'; ++p)
        if (*p == '\n')
            *p = '\r';
    cmdline_insert_text(literally, text);
    mem_free(text);
    return 1;
}

int cmdline_check_abbr(int key)
{
    if (opt_global.p_paste)
        return 0;
    return abbr_expand_before_cursor(key, cmdline_state.cursor, 0, cmdline_state.text);
}

// ---- The key loop ----

// The state of one call of the editor.
struct edit_call_rec {
    int any_key_typed;
    int line_abandoned;
    int abbr_check_wanted;
    int wild_list_shown;
    int wildmode_index;
    expand_rec expand;
    int history_type;
    int history_index;
    char_u *hist_prefix_text;
    int ignore_drag_release;
    int break_ctrl_c;
    int indent_arg;
    incsearch_rec incsearch;
};

static int is_history_key(int c)
{
    return c == K_S_DOWN || c == K_S_UP || c == K_DOWN || c == K_UP || c == K_PAGEDOWN
           || c == K_PAGEUP || c == K_KPAGEDOWN || c == K_KPAGEUP;
}

static int is_older_key(int c)
{
    return c == K_UP || c == K_S_UP || c == K_PAGEUP || c == K_KPAGEUP || c == 16;
}

// Copies a search entry stored with separator old_sep for a line of type
// new_sep: an unescaped old separator becomes the new one, an unescaped
// new one gets a backslash. A new string, NULL out of memory.
static char_u *convert_separator(const char_u *s, int old_sep, int new_sep)
{
    size_t len = 0;
    for (int pass = 0; pass < 2; ++pass) {
        char_u *out = nullptr;
        if (pass == 1) {
            out = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len + 1), 1));
            if (out == nullptr)
                return nullptr;
        }
        size_t n = 0;
        for (const char_u *p = s; *p != '\0'; ++p) {
            int escaped = p > s && p[-1] == '\\';
            if (*p == old_sep && !escaped) {
                if (out)
                    out[n] = static_cast<char_u>(new_sep);
                ++n;
            } else if (*p == new_sep && !escaped) {
                if (out) {
                    out[n] = '\\';
                    out[n + 1] = *p;
                }
                n += 2;
            } else {
                if (out)
                    out[n] = *p;
                ++n;
            }
        }
        if (pass == 0)
            len = n;
        else {
            out[n] = '\0';
            return out;
        }
    }
    return nullptr;
}

// Steps through the history; 1 when the line changed, 0 after the bell,
// -1 when the line must be abandoned (out of memory).
static int history_step(int c, edit_call_rec *ec)
{
    cmdline_state_rec *st = &cmdline_state;
    // A line without a first character has no history, but for input()
    // ("@", stored as 0): that one steps through the input history.
    if (cmdline_global_state.hist_length == 0 || (st->first_char == 0 && !st->input_mode))
        return 0;
    if (ec->hist_prefix_text == nullptr) {
        ec->hist_prefix_text = str_dup_len(static_cast<uint32_t>(st->cursor), st->text);
        if (ec->hist_prefix_text == nullptr)
            return 0;
    }
    int type = ec->history_type;
    hist_entry_rec *ring = cmdline_global_state.hist_lists[type];
    int newest = cmdline_global_state.hist_newest[type];
    int prefix_only = c == K_UP || c == K_DOWN;
    size_t plen = std::strlen(reinterpret_cast<char *>(ec->hist_prefix_text));
    int j = ec->history_index;
    int older = is_older_key(c);
    for (;;) {
        if (older) {
            if (j == cmdline_global_state.hist_length)
                j = newest;
            else if (j == 0 && newest != cmdline_global_state.hist_length - 1)
                j = cmdline_global_state.hist_length - 1;
            else if (j != newest + 1)
                --j;
            else
                break;
        } else {
            if (j == cmdline_global_state.hist_length)
                break;
            if (j == newest)
                j = cmdline_global_state.hist_length;
            else
                j = j + 1 >= cmdline_global_state.hist_length ? 0 : j + 1;
        }
        if (j < 0 || (j != cmdline_global_state.hist_length && ring[j].text == nullptr))
            break;
        if (j == cmdline_global_state.hist_length || !prefix_only
            || std::strncmp(reinterpret_cast<char *>(ring[j].text),
                            reinterpret_cast<char *>(ec->hist_prefix_text), plen)
                   == 0) {
            if (j == ec->history_index)
                break;
            ec->history_index = j;
            const char_u *entry =
                j == cmdline_global_state.hist_length ? ec->hist_prefix_text : ring[j].text;
            char_u *converted = nullptr;
            if (j != cmdline_global_state.hist_length && type == HIST_SEARCH) {
                int sep = ring[j].text[std::strlen(reinterpret_cast<char *>(ring[j].text)) + 1];
                if (sep != '\0' && sep != st->first_char) {
                    converted = convert_separator(entry, sep, st->first_char);
                    if (converted == nullptr)
                        return -1;
                    entry = converted;
                }
            }
            int ok = set_text(entry);
            mem_free(converted);
            if (!ok)
                return -1;
            cmdline_draw_put_text();
            return 1;
        }
    }
    bell_flush_typeahead();
    return 0;
}

// Moves the cursor one byte right; 0 at the end.
static int move_right(void)
{
    cmdline_state_rec *st = &cmdline_state;
    if (st->cursor >= st->length)
        return 0;
    int c = cells_of(st->text + st->cursor);
    if (static_cast<long>(st->cursor_col) + c >= cmdline_cursor_col_limit())
        return 0;
    st->cursor_col += c;
    ++st->cursor;
    return 1;
}

static int move_left(void)
{
    cmdline_state_rec *st = &cmdline_state;
    if (st->cursor == 0)
        return 0;
    --st->cursor;
    st->cursor_col -= cells_of(st->text + st->cursor);
    return 1;
}

static int is_white(int c) { return c == ' ' || c == '\t' || (c >= 10 && c <= 13); }

// What a delete key does; 1 changed, 0 nothing, -1 abandon the line.
static int delete_key(int c, edit_call_rec *ec)
{
    cmdline_state_rec *st = &cmdline_state;
    if (cmdline_global_state.cmdline_fkmap && c == K_BS)
        c = K_DEL;
    if (c == K_KDEL)
        c = K_DEL;
    if (c == K_DEL && st->cursor < st->length)
        move_right();
    if (st->cursor > 0) {
        int j = st->cursor;
        if (c == KEY_CTRL_W) {
            while (j > 0 && is_white(st->text[j - 1]))
                --j;
            if (j > 0) {
                int kw = char_is_keyword(st->text[j - 1]);
                while (j > 0 && !is_white(st->text[j - 1]) && char_is_keyword(st->text[j - 1]) == kw)
                    --j;
            }
        } else {
            --j;
        }
        cmdline_delete_to(j);
        cmdline_draw();
        return 1;
    }
    if (st->length == 0 && c != KEY_CTRL_W && st->prompt == nullptr && ec->indent_arg == 0) {
        if (main_state.ex_mode_flag || st->first_char == '>')
            return 0;
        mem_free(st->text);
        st->text = nullptr;
        if (!msg_state.cmdline_silent) {
            msg_state.msg_cursor_row = msg_state.cmdline_first_row;
            msg_state.msg_cursor_col =
                static_cast<int16_t>(msg_state.msg_right_to_left ? opt_global.p_co - 1 : 0);
            msg_put_char(' ');
        }
        statusline_state.cmdline_clear_pending = 1;
        return -1;
    }
    return 0;
}

// The cursor for a click at the mouse position.
static void mouse_click(void)
{
    cmdline_state_rec *st = &cmdline_state;
    cmdline_prompt_start_col();
    int col = st->cursor_col;
    int i = 0;
    // Rows of the line before the one shown first are not on the screen.
    int first_row = msg_state.cmdline_first_row - cmdline_first_row_shown();
    for (; i < st->length; ++i) {
        int c = cells_of(st->text + i);
        int last = col + c - 1;
        if (first_row + last / opt_global.p_co >= keycodes_state.mouse_row && last % opt_global.p_co >= keycodes_state.mouse_col)
            break;
        if (first_row + last / opt_global.p_co > keycodes_state.mouse_row)
            break;
        col += c;
    }
    st->cursor = static_cast<int32_t>(i);
    cmdline_set_cursor_col();
}

// Evaluates an expression typed on a nested "=" line; a new string or NULL.
static char_u *read_and_eval_expression(void)
{
    cmdline_state_rec saved;
    cmdline_state_save(&saved);
    char_u *expr = cmdline_edit_loop('=', 0, 1);
    char_u *value = nullptr;
    if (expr != nullptr) {
        ++excmd_state.text_lock_depth;
        value = expr_eval_string(1, nullptr, expr);
        --excmd_state.text_lock_depth;
        mem_free(expr);
    }
    cmdline_state_restore(&saved);
    return value;
}

// The cursor after an expression was inserted: where setcmdpos() put it.
static void apply_new_cursor(void)
{
    if (cmdline_global_state.cmdline_new_cursor >= 0) {
        cmdline_state.cursor = cmdline_global_state.cmdline_new_cursor < cmdline_state.length
                                   ? cmdline_global_state.cmdline_new_cursor
                                   : cmdline_state.length;
        cmdline_set_cursor_col();
    }
}

// CTRL-\: 1 handled (line changed), 0 insert CTRL-\ itself, KEY_ESC to
// abandon the line.
static int ctrl_backslash(edit_call_rec *ec)
{
    int c = typeahead_get_key_unmapped();
    if (c == 14 || c == 7) {   // CTRL-N, CTRL-G
        if (c == 7 && opt_global.p_im && normal_state.insert_restart_cmd == 0)
            stuffbuf_add_string(text_of("a"));
        return KEY_ESC;
    }
    if (c == 'e' && cmdline_state.first_char != '=') {
        cmdline_state_rec *st = &cmdline_state;
        cmdline_global_state.cmdline_new_cursor = st->cursor >= st->length ? INT32_MAX : st->cursor;
        char_u *value = read_and_eval_expression();
        if (value != nullptr && set_text(value)) {
            mem_free(value);
            if (cmdline_global_state.cmdline_new_cursor < st->length)
                st->cursor = cmdline_global_state.cmdline_new_cursor;
            typeahead_state.key_typed = 0;
            cmdline_draw();
            (void)ec;
            return 1;
        }
        mem_free(value);
        bell_flush_typeahead();
        return KEY_ESC;
    }
    typeahead_push_back_key(c);
    return 0;
}

// CTRL-R and its register name; 1 changed, -1 abandon.
static int ctrl_r(void)
{
    cmdline_show_pending('"', 1);
    cmdline_global_state.scrollbar_input_blocked = 1;
    ++typeahead_state.no_mapping_count;
    int name = typeahead_get_key();
    int literally = 0;
    if (name == KEY_CTRL_O || name == 18) {
        literally = 1;
        name = typeahead_get_key();
    }
    --typeahead_state.no_mapping_count;
    cmdline_global_state.cmdline_new_cursor = -1;
    if (name == '=') {
        if (cmdline_state.first_char == '=') {
            bell_flush_typeahead();
            cmdline_draw();
            return 1;
        }
        char_u *value = read_and_eval_expression();
        if (value != nullptr) {
            typeahead_state.key_typed = 0;
            cmdline_insert_text(literally, value);
            mem_free(value);
        }
        name = KEY_ESC;
    }
    if (name != KEY_ESC) {
        // The register's text is not typed: the cursor follows it past
        // the screen's end.
        typeahead_state.key_typed = 0;
        cmdline_paste_register(name, literally);
        if (script_must_abort())
            return -1;
    }
    typeahead_state.key_typed = 0;
    apply_new_cursor();
    cmdline_draw();
    return 1;
}

// A completion key ('wildchar', 'wildcharm'); 1 when it did something.
static int completion_key(int c, edit_call_rec *ec)
{
    expand_rec *xp = &ec->expand;
    int ok;
    if (xp->match_count == -1) {
        ec->wildmode_index = 0;
        int32_t old_cursor = cmdline_state.cursor;
        ok = cmdline_complete_step((opt_derived.wildmode_flags[0] & 2) ? XMODE_LONGEST : XMODE_EXPAND_KEEP,
                                   XOPT_NO_BEEP, xp);
        if (interrupt_flag) {
            interrupt_flag = 0;
            typeahead_peek_key();
            cmdline_complete_step(XMODE_FREE, 0, xp);
            xp->kind = XKIND_NOTHING;
            return 1;
        }
        if (ok && xp->match_count > 1) {
            if (opt_derived.wildmode_flags[0] == 2 && cmdline_state.cursor == old_cursor)
                ec->wildmode_index = 1;
            int f = opt_derived.wildmode_flags[ec->wildmode_index];
            if ((f & 4) || (opt_global.p_wmnu && (f & 1))) {
                if (!(opt_derived.wildmode_flags[0] & 2)) {
                    int16_t wm = opt_global.p_wmnu;
                    opt_global.p_wmnu = 0;
                    cmdline_complete_step(XMODE_PREV, 0, xp);
                    opt_global.p_wmnu = wm;
                }
                cmdline_show_matches(opt_global.p_wmnu && !(f & 4), xp);
                cmdline_draw();
                ec->wild_list_shown = 1;
                // "list" alone only lists; ":longest" and ":full" go on
                if (f & 2)
                    cmdline_complete_step(XMODE_LONGEST, XOPT_NO_BEEP, xp);
                else if (f & 1)
                    cmdline_complete_step(XMODE_NEXT, XOPT_NO_BEEP, xp);
            } else {
                bell_flush_typeahead();
            }
        }
        if (xp->match_count == -1)
            xp->kind = XKIND_NOTHING;
    } else {
        int f = opt_derived.wildmode_flags[ec->wildmode_index];
        if (xp->match_count > 1 && !ec->wild_list_shown && (f & 4)) {
            cmdline_show_matches(0, xp);
            cmdline_draw();
            ec->wild_list_shown = 1;
        }
        if (f & 2)
            ok = cmdline_complete_step(XMODE_LONGEST, XOPT_NO_BEEP, xp);
        else if (f & 1)
            ok = cmdline_complete_step(XMODE_NEXT, XOPT_NO_BEEP, xp);
        else
            ok = 1;
    }
    if (ec->wildmode_index < 3)
        ++ec->wildmode_index;
    if (c == KEY_ESC)
        ec->line_abandoned = 1;
    return ok;
}

// Inserts a key as typed text: a special key or one with modifiers as its
// name in angle brackets.
static void insert_key(int c, edit_call_rec *ec)
{
    if (ec->abbr_check_wanted && (c < 0 || !char_is_keyword(c)) && cmdline_check_abbr(c))
        return;
    if (c < 0 || typeahead_state.key_mod_mask != 0) {
        char_u *name = key_name_string(c, typeahead_state.key_mod_mask);
        if (name != nullptr)
            cmdline_put_text(name, -1, 1);
        return;
    }
    if (c > 0xFF)
        return;
    char_u b = static_cast<char_u>(c);
    cmdline_put_text(&b, 1, 1);
}

// Whether the key c, just read, only goes into the text as typed (nothing
// else reads the line on its way): then a gap at the cursor may stay.
static int key_keeps_gap(int c, const edit_call_rec *ec)
{
    return c >= 0x20 && c <= 0xFF && c != 0x7F && !cmdline_global_state.cmdline_fkmap
           && !cmdline_global_state.cmdline_hkmap && ec->expand.match_count == -1
           && !ec->wild_list_shown && c != opt_global.p_wc && c != opt_global.p_wcm
           && c != opt_derived.cedit_key;
}

// The start of a command line: state, buffer and prompt.
// Search lines and input() lines take their language mappings from
// 'imsearch'.
static int cmdline_uses_imsearch(int first_char)
{
    return first_char == '/' || first_char == '?' || first_char == '@';
}

// The buffer option that holds whether language mappings are on for a
// search line: 'imsearch', or 'iminsert' when it is -1.
static int32_t *cmdline_lang_option(void)
{
    buffer_rec *buf = current_buffer;
    return buf->p_imsearch == -1 ? &buf->p_iminsert : &buf->p_imsearch;
}

// Set while the typed-line getter reads a further line of a typed command
// (a function body, a block) with the output scrolling. Not the first line:
// that one starts on the command-line row even when an error given while
// drawing the screen left the output scrolling.
static int16_t typed_line_scrolls;

static int begin_line(int first_char, int indent, edit_call_rec *ec)
{
    cmdline_state_rec *st = &cmdline_state;
    if (first_char == -1) {
        first_char = 0;
        ec->break_ctrl_c = 1;
    }
    if (first_char == ':' || first_char == '=' || first_char == '>')
        cmdline_global_state.cmdline_hkmap = 0;
    st->overstrike = 0;
    st->first_char = static_cast<int16_t>(first_char == '@' ? 0 : first_char);
    st->indent = first_char > 0 ? indent : 0;
    ec->indent_arg = indent;
    if (!alloc_buffer(main_state.ex_mode_flag ? CMDLINE_EX_MODE_START : indent + 1))
        return 0;
    st->length = st->cursor = 0;
    st->text[0] = '\0';
    if (first_char <= 0 && indent > 0) {
        if (st->buffer_size <= indent && !grow_buffer(indent))
            return 0;
        std::memset(st->text, ' ', static_cast<size_t>(indent));
        st->text[indent] = '\0';
        st->cursor = st->length = st->cursor_col = indent;
    }
    expand_rec_init(&ec->expand);
    if (current_window->options.p_rightleft && current_window->options.p_rightleftcmd != nullptr
        && current_window->options.p_rightleftcmd[0] == 's'
        && (first_char == '/' || first_char == '?'))
        msg_state.msg_right_to_left = 1;
    ++msgscroll_state.redir_paused;
    // The line starts on the command-line row; a further line of a typed
    // command (a function body, a block) goes below the one before.
    if (!main_state.ex_mode_flag && !typed_line_scrolls)
        msg_state.msg_keep_scroll = 0;
    if (!msgscroll_state.msg_lines_scrolled)
        cmdline_screen_row();   // the windows may have changed since
    if (!msg_state.cmdline_silent) {
        int16_t saved_scrolled = msgscroll_state.msg_lines_scrolled;
        msgscroll_state.msg_lines_scrolled = 0;
        cmdline_goto_start(1);
        msgscroll_state.msg_lines_scrolled = saved_scrolled;
        cmdline_draw_prompt();
        cmdline_prompt_start_col();
        if (first_char <= 0 && indent > 0) {
            cmdline_draw_text(0, indent);
            st->cursor_col += indent;
        }
    }
    if (st->input_mode) {
        ec->expand.kind = st->input_complete_kind;
        ec->expand.pattern = st->text;
        ec->expand.custom_func = st->input_complete_arg;
    } else {
        ec->expand.kind = XKIND_NOTHING;
    }
    hist_resize();
    ec->history_index = cmdline_global_state.hist_length;
    ec->history_type = hist_type_of_char(first_char == 0 && st->input_mode ? '@' : first_char);
    return 1;
}

// State shared by the steps of one run of the edit loop.
struct edit_loop_rec {
    edit_call_rec ec;
    cmdline_state_rec *st;
    int16_t saved_mode;
    int16_t saved_keep_scroll;
    int given_first_char;
    int32_t count;
    int done;
    int16_t was_silent;   // the last key came from a silent mapping: the line is not on the screen
};

// What a step tells the loop to do next.
enum { STEP_GO = 0, STEP_NEXT_KEY, STEP_END_LINE };

// Reads the next key, closes the gap and applies the keyboard maps and the
// right-to-left swap of arrow keys.  STEP_NEXT_KEY when the key was eaten.
static int loop_read_key(edit_loop_rec *L, int *key)
{
    cmdline_state_rec *st = L->st;
    cmdline_global_state.scrollbar_input_blocked = 0;
    msgscroll_state.msg_more_quit = 0;
    incsearch_after_key(&L->ec.incsearch, L->count);
    if (!msg_state.cmdline_silent)
        cmdline_place_cursor();
    int c = typeahead_get_key_or_raw();
    if (st->gap > 0 && !key_keeps_gap(c, &L->ec))
        cmdline_close_gap(st);
    // keys of a silent mapping drew nothing: the first key after them
    // shows the line as it is now
    if (L->was_silent && !msg_state.cmdline_silent)
        cmdline_redraw();
    L->was_silent = msg_state.cmdline_silent;
    if (typeahead_state.key_typed) {
        L->ec.any_key_typed = 1;
        if (cmdline_global_state.cmdline_hkmap)
            c = hebrew_map_key(c);
        if (cmdline_global_state.cmdline_fkmap) {
            c = farsi_cmdline_key(c, st->cursor < st->length ? st->text + st->cursor : nullptr);
            if (c == K_IGNORE) {
                cmdline_draw();
                *key = c;
                return STEP_NEXT_KEY;
            }
        }
        if (msg_state.msg_right_to_left && !typeahead_state.key_stuffed) {
            if (c == K_RIGHT) c = K_LEFT;
            else if (c == K_LEFT) c = K_RIGHT;
            else if (c == K_S_RIGHT) c = K_S_LEFT;
            else if (c == K_S_LEFT) c = K_S_RIGHT;
            else if (c == K_C_RIGHT) c = K_C_LEFT;
            else if (c == K_C_LEFT) c = K_C_RIGHT;
        }
    }
    *key = c;
    return STEP_GO;
}

// Maps the key for the match list and the wildmenu, ends a completion the
// key does not continue and forgets the history prefix; returns the key.
static int loop_map_key(edit_loop_rec *L, int c)
{
    edit_call_rec *ec = &L->ec;
    if (c == KEY_CTRL_C && L->st->first_char != '@' && !ec->break_ctrl_c
        && !msg_state.global_cmd_busy)
        interrupt_flag = 0;
    int no_matches = ec->expand.match_count <= 0;
    if (!(is_history_key(c) || c == K_LEFT || c == K_RIGHT || ((c == 14 || c == 16) && no_matches))) {
        mem_free(ec->hist_prefix_text);
        ec->hist_prefix_text = nullptr;
    }
    if (c == K_S_TAB && ec->expand.match_count != -1 && opt_global.p_wc != c)
        c = 16;   // <S-Tab> goes back through the matches
    if (ec->wild_list_shown && opt_global.p_wmnu) {
        if (c == K_LEFT) c = 16;
        else if (c == K_RIGHT) c = 14;
    }
    c = cmdline_wildmenu_menu_enter(c, &ec->expand);
    int is_wild = (c == opt_global.p_wc && typeahead_state.key_typed) || c == opt_global.p_wcm;
    if (ec->expand.match_count != -1 && !is_wild && c != 14 && c != 16 && c != 1 && c != 12) {
        cmdline_complete_step(XMODE_FREE, 0, &ec->expand);
        ec->wild_list_shown = 0;
        if (!(opt_global.p_wmnu && (c == K_UP || c == K_DOWN)))
            ec->expand.kind = XKIND_NOTHING;
        ec->wildmode_index = 0;
        if (statusline_state.wildmenu_state != 0)
            cmdline_wildmenu_remove();
    }
    c = cmdline_wildmenu_dir_key(c, &ec->expand);
    c = cmdline_wildmenu_menu_key(c, &ec->expand);
    return c;
}

// CTRL-\, the command-line window key and digraph backspacing.
static int loop_prefix_key(edit_loop_rec *L, int *key)
{
    edit_call_rec *ec = &L->ec;
    int c = *key;
    if (c == KEY_CTRL_BSL) {
        int r = ctrl_backslash(ec);
        if (r == 1)
            return STEP_NEXT_KEY;
        if (r == KEY_ESC) {
            ec->line_abandoned = 1;
            return STEP_END_LINE;
        }
        // else CTRL-\ is inserted below
    } else if ((c == opt_derived.cedit_key && opt_derived.cedit_key >= 0) || c == K_CMDWIN) {
        c = cmdwin_open();
        ec->any_key_typed = 1;
        if (L->st->text == nullptr) {   // the window's line was abandoned
            ec->line_abandoned = 1;
            *key = c;
            return STEP_END_LINE;
        }
    } else {
        c = digraph_backspace_combine(c);
    }
    *key = c;
    return STEP_GO;
}

// <CR>, <NL> and an ending <Esc>: checks abbreviations and ends the line.
static int loop_end_key(edit_loop_rec *L, int *key)
{
    cmdline_state_rec *st = L->st;
    int c = *key;
    int esc_ends = c == KEY_ESC && (!typeahead_state.key_typed || str_find_byte('x', opt_global.p_cpo) != nullptr);
    if (!(c == KEY_NL || c == KEY_CR || c == K_KENTER || esc_ends))
        return STEP_GO;
    if (main_state.ex_mode_flag && c != KEY_ESC && st->cursor == st->length && st->cursor > 0
        && st->text[st->cursor - 1] == '\\') {
        if (c == K_KENTER)
            c = KEY_NL;
        *key = c;
        insert_key(c, &L->ec);
        return STEP_NEXT_KEY;
    }
    L->ec.line_abandoned = 0;
    if (cmdline_check_abbr(c + 0x100))
        return STEP_NEXT_KEY;
    if (!msg_state.cmdline_silent) {
        // Messages of the command start below the typed line.
        st->cursor = st->length;
        cmdline_set_cursor_col();
        cmdline_place_cursor_now();
        msg_state.msg_cursor_col = 0;
        screen_place_cursor(msg_state.msg_cursor_row, 0);
        term_flush_output();
    }
    return STEP_END_LINE;
}

// 'wildchar', 'wildcharm' and a typed <S-Tab>.
static int loop_completion_key(edit_loop_rec *L, int c)
{
    edit_call_rec *ec = &L->ec;
    if (c == opt_global.p_wcm || (c == opt_global.p_wc && typeahead_state.key_typed && !ec->line_abandoned)) {
        if (completion_key(c, ec))
            return STEP_NEXT_KEY;
    }
    ec->line_abandoned = 0;
    if (c == K_S_TAB && typeahead_state.key_typed) {
        if (cmdline_complete_step(XMODE_EXPAND_KEEP, 0, &ec->expand)
            && cmdline_complete_step(XMODE_PREV, 0, &ec->expand)
            && cmdline_complete_step(XMODE_PREV, 0, &ec->expand))
            return STEP_NEXT_KEY;
    }
    return STEP_GO;
}

// CTRL-A, CTRL-D, CTRL-L and CTRL-N/CTRL-P while matches are listed.
// Returns 1 when the key was one of them.
static int loop_match_keys(edit_loop_rec *L, int c)
{
    edit_call_rec *ec = &L->ec;
    switch (c) {
    case 1:   // CTRL-A
        if (!cmdline_complete_step(XMODE_ALL, 0, &ec->expand))
            insert_key(c, ec);
        return 1;
    case 4:   // CTRL-D
        if (cmdline_show_matches(0, &ec->expand) == 0)
            insert_key(c, ec);
        else
            cmdline_draw();
        return 1;
    case 12: {   // CTRL-L
        int next = incsearch_ctrl_l(&ec->incsearch);
        if (next > 0)
            insert_key(next, ec);
        else if (next < 0 && !cmdline_complete_step(XMODE_LONGEST, 0, &ec->expand))
            insert_key(c, ec);
        return 1;
    }
    case 14: case 16:   // CTRL-N, CTRL-P
        if (ec->expand.match_count != -1) {
            if (!cmdline_complete_step(c == 14 ? XMODE_NEXT : XMODE_PREV, 0, &ec->expand))
                insert_key(c, ec);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// CTRL-N/CTRL-P without matches and the arrow and page keys walk the history.
// Returns 1 when the key was one of them.
static int loop_history_keys(edit_loop_rec *L, int c)
{
    switch (c) {
    case 14: case 16:
    case K_UP: case K_DOWN: case K_S_UP: case K_S_DOWN:
    case K_PAGEUP: case K_PAGEDOWN: case K_KPAGEUP: case K_KPAGEDOWN:
        if (history_step(c, &L->ec) < 0) {
            L->ec.line_abandoned = 1;
            L->done = 1;
        }
        return 1;
    default:
        return 0;
    }
}

// Cursor keys and <Insert>.  Returns 1 when the key was one of them.
static int loop_motion_keys(edit_loop_rec *L, int c)
{
    cmdline_state_rec *st = L->st;
    switch (c) {
    case 2: case K_HOME: case K_C_HOME: case K_S_HOME: case K_KHOME:   // CTRL-B
        st->cursor = 0;
        cmdline_set_cursor_col();
        return 1;
    case 5: case K_END: case K_C_END: case K_S_END: case K_KEND:   // CTRL-E
        while (move_right()) {}
        return 1;
    case K_RIGHT: case K_S_RIGHT: case K_C_RIGHT:
        if (c == K_RIGHT && !(typeahead_state.key_mod_mask & (MOD_MASK_SHIFT | MOD_MASK_CTRL))) {
            move_right();
        } else {
            while (move_right() && st->text[st->cursor] != ' ') {}
        }
        return 1;
    case K_LEFT: case K_S_LEFT: case K_C_LEFT:
        if (c == K_LEFT && !(typeahead_state.key_mod_mask & (MOD_MASK_SHIFT | MOD_MASK_CTRL))) {
            move_left();
        } else {
            while (move_left() && (st->cursor == 0 || st->text[st->cursor - 1] != ' ')) {}
        }
        return 1;
    case K_INS: case K_KINS:
        if (cmdline_global_state.cmdline_fkmap)
            bell_flush_typeahead();
        else
            st->overstrike = static_cast<int16_t>(!st->overstrike);
        return 1;
    default:
        return 0;
    }
}

// CTRL-C/<Esc>, the deleting keys, the keys that insert something read
// next (CTRL-K, CTRL-Q/CTRL-V, CTRL-R), CTRL-U and the map toggles.
// -1 when the key is not one.
static int loop_text_keys(edit_loop_rec *L, int c)
{
    edit_call_rec *ec = &L->ec;
    cmdline_state_rec *st = L->st;
    switch (c) {
    case KEY_CTRL_C: case KEY_ESC:
        if (main_state.ex_mode_flag && !(typeahead_state.normal_cmd_busy && typeahead_state.typeahead.length == 0))
            return STEP_GO;
        ec->line_abandoned = 1;
        L->done = 1;
        return STEP_GO;
    case KEY_BS_CHAR: case K_BS: case K_DEL: case K_KDEL: case KEY_CTRL_W:
        // <BS> on an empty line abandons it (the text is gone already:
        // no history entry), ending as <Esc> does
        if (delete_key(c, ec) < 0) {
            ec->line_abandoned = 1;
            L->done = 1;
        }
        return STEP_GO;
    case 11: {   // CTRL-K
        ec->ignore_drag_release = 1;
        cmdline_global_state.scrollbar_input_blocked = 1;
        cmdline_show_pending('?', 1);
        // only a typed Esc gives 0: a digraph whose result is 27 is text
        int d = digraph_read_pair(1);
        if (d != 0)
            insert_key(d, ec);
        else
            cmdline_draw();
        return STEP_GO;
    }
    case 17: case KEY_CTRL_V: {   // CTRL-Q
        ec->ignore_drag_release = 1;
        cmdline_show_pending('^', 1);
        int lit = insert_read_char_code();
        ec->abbr_check_wanted = 0;
        insert_key(lit, ec);
        return STEP_GO;
    }
    case 18:   // CTRL-R
        if (ctrl_r() < 0) {
            ec->line_abandoned = 1;
            L->done = 1;
        }
        return STEP_GO;
    case 21:   // CTRL-U
        cmdline_delete_to(0);
        cmdline_draw();
        return STEP_GO;
    case 25:   // CTRL-Y: copies a modeless selection, inserted without one
        if (clip_modeless_copy_key() == 0)
            insert_key(c, ec);
        return STEP_GO;
    case 30:   // CTRL-^: language mappings on or off
        if (map_has_lang_mappings()) {
            typeahead_state.editor_mode ^= MODE_LANGMAP;
            if (cmdline_uses_imsearch(st->first_char == 0 ? '@' : st->first_char)) {
                *cmdline_lang_option() = (typeahead_state.editor_mode & MODE_LANGMAP) ? 1 : 0;
                if (cmdline_lang_option() == &current_buffer->p_imsearch)
                    opt_global.p_ims = current_buffer->p_imsearch;
                else
                    opt_global.p_imi = current_buffer->p_iminsert;
            }
            screen_request_status_curbuf();
        }
        return STEP_GO;
    case 31:   // CTRL-_
        if (!opt_global.p_ari) {
            insert_key(c, ec);
        } else if (opt_global.p_akm) {
            cmdline_global_state.cmdline_fkmap =
                static_cast<int16_t>(!cmdline_global_state.cmdline_fkmap);
            if (cmdline_global_state.cmdline_fkmap)
                st->overstrike = 0;
        } else {
            cmdline_global_state.cmdline_hkmap =
                static_cast<int16_t>(!cmdline_global_state.cmdline_hkmap);
        }
        return STEP_GO;
    default:
        return -1;
    }
}

// Mouse keys, ignored keys, and inserting any other key.
static void loop_other_key(edit_loop_rec *L, int c)
{
    edit_call_rec *ec = &L->ec;
    if (c == KX(KE_LEFTRELEASE) || c == KX(KE_RIGHTRELEASE)) {
        ec->ignore_drag_release = 1;
    } else if (c == KX(KE_LEFTMOUSE) || c == KX(KE_RIGHTMOUSE)) {
        ec->ignore_drag_release = 0;
        if (keycodes_state.mouse_row >= msg_state.cmdline_first_row)
            mouse_click();
    } else if (c == KX(KE_LEFTDRAG) || c == KX(KE_RIGHTDRAG)) {
        if (!ec->ignore_drag_release && keycodes_state.mouse_row >= msg_state.cmdline_first_row)
            mouse_click();
    } else if (c == KX(KE_MIDDLEMOUSE)) {
        if (cmdline_paste_register('*', 1) == 0)
            cmdline_paste_register(0, 1);
    } else if (c == K_VSCROLLBAR || c == K_HSCROLLBAR || c == K_IGNORE || c == K_SELECT
               || c == K_MOUSEDOWN || c == K_MOUSEUP || c == KX(KE_X1MOUSE) || c == KX(KE_X1DRAG)
               || c == KX(KE_X1RELEASE) || c == KX(KE_X2MOUSE) || c == KX(KE_X2DRAG)
               || c == KX(KE_X2RELEASE) || c == KX(KE_LEFTMOUSE_NM) || c == KX(KE_LEFTRELEASE_NM)
               || c == KX(KE_MIDDLEDRAG) || c == KX(KE_MIDDLERELEASE) || c == K_CURSORHOLD) {
        // ignored
    } else {
        if (c > 0)
            typeahead_state.key_mod_mask = 0;
        insert_key(c, ec);
    }
}

// Does what one editing key asks.
static void loop_edit_key(edit_loop_rec *L, int c)
{
    if (loop_match_keys(L, c) || loop_history_keys(L, c) || loop_motion_keys(L, c))
        return;
    if (loop_text_keys(L, c) < 0)
        loop_other_key(L, c);
}

// Ends the line: adds it to the history, frees what an abandoned line
// held and restores the state the loop changed.  Returns the line.
static char_u *loop_end_line(edit_loop_rec *L)
{
    edit_call_rec *ec = &L->ec;
    cmdline_state_rec *st = L->st;
    int given_first_char = L->given_first_char;
    if (st->text != nullptr)
        cmdline_close_gap(st);
    msg_state.msg_right_to_left = 0;
    cmdline_global_state.cmdline_fkmap = 0;
    expand_cleanup(&ec->expand);
    incsearch_end(&ec->incsearch);
    mem_free(ec->hist_prefix_text);
    if (st->text != nullptr && st->length > 0 && given_first_char != 0
        && (ec->any_key_typed || ec->history_type == HIST_SEARCH)) {
        hist_add_entry(ec->history_type, 1, ec->history_type == HIST_SEARCH ? given_first_char : '\0', st->text);
        if (given_first_char == ':') {
            mem_free(cmdline_global_state.cmdline_last_pending);
            cmdline_global_state.cmdline_last_pending = str_dup(st->text);
        }
    }
    if (ec->line_abandoned) {
        mem_free(st->text);
        st->text = nullptr;
        if (msgscroll_state.msg_lines_scrolled == 0)
            cmdline_screen_row();
        msg_show("");
        statusline_state.cmdline_clear_pending = 1;
    }
    msg_check_last_line();
    msg_state.msg_keep_scroll = L->saved_keep_scroll;
    --msgscroll_state.redir_paused;
    if (ec->any_key_typed)
        msgscroll_state.msg_enter_pending = 0;
    typeahead_state.editor_mode = L->saved_mode;
    char_u *result = st->text;
    st->text = nullptr;
    return result;
}

char_u *cmdline_edit_loop(int first_char, int indent, int32_t count)
{
    edit_loop_rec loop{};
    edit_loop_rec *L = &loop;
    L->saved_mode = typeahead_state.editor_mode;
    L->st = &cmdline_state;
    L->count = count;
    L->given_first_char = first_char;
    if (L->given_first_char > 0)
        cmdline_global_state.cmdline_last_first_char = static_cast<int16_t>(L->given_first_char);
    if (!begin_line(first_char, indent, &L->ec)) {
        L->st->text = nullptr;
        return nullptr;
    }
    L->saved_keep_scroll = msg_state.msg_keep_scroll;
    msg_state.msg_keep_scroll = 0;
    L->was_silent = msg_state.cmdline_silent;
    typeahead_state.editor_mode = MODE_CMDLINE;
    if (cmdline_uses_imsearch(first_char) && *cmdline_lang_option() == 1)
        typeahead_state.editor_mode |= MODE_LANGMAP;
    digraph_backspace_combine(-1);
    incsearch_begin(&L->ec.incsearch);

    while (!L->done) {
        int c = 0;
        if (loop_read_key(L, &c) == STEP_NEXT_KEY)
            continue;
        c = loop_map_key(L, c);
        int r = loop_prefix_key(L, &c);
        if (r == STEP_GO)
            r = loop_end_key(L, &c);
        if (r == STEP_NEXT_KEY)
            continue;
        if (r == STEP_END_LINE)
            break;
        if (loop_completion_key(L, c) == STEP_NEXT_KEY)
            continue;
        if (c == 0 || c == KEY_NUL)
            c = KEY_NL;
        L->ec.abbr_check_wanted = 1;
        loop_edit_key(L, c);
    }
    return loop_end_line(L);
}

char_u *cmdline_get_input(int first_char, int prompt_attr, int complete_kind, const char_u *complete_arg,
                          const char_u *prompt)
{
    cmdline_state_rec saved;
    cmdline_state_save(&saved);
    cmdline_state.prompt = prompt != nullptr ? str_dup(prompt) : nullptr;
    cmdline_state.prompt_attr = static_cast<int16_t>(prompt_attr);
    cmdline_state.input_complete_kind = static_cast<int16_t>(complete_kind);
    cmdline_state.input_complete_arg = const_cast<char_u *>(complete_arg);
    cmdline_state.input_mode = static_cast<int16_t>(first_char == '@');
    int32_t saved_col = msg_state.msg_cursor_col;
    char_u *line = cmdline_edit_loop(first_char, 0, 1);
    mem_free(cmdline_state.prompt);
    cmdline_state_restore(&saved);
    msg_state.msg_cursor_col = saved_col;
    return line;
}

char_u *cmdline_typed_line_getter(int prompt, void *, int indent)
{
    if (exec_from_register && typeahead_peek_key() == ':')
        (void)typeahead_get_key();
    typed_line_scrolls = excmd_state.typed_line_further && msg_state.msg_keep_scroll != 0;
    // An error shown while the line was typed (no room for the
    // command-line window, a failing CTRL-R = expression) belongs to the
    // editing, which went on: it does not keep the line from running.
    int16_t error_before = msg_state.emsg_was_shown;
    char_u *line = cmdline_edit_loop(prompt, indent, 1);
    msg_state.emsg_was_shown = error_before;
    typed_line_scrolls = 0;
    return line;
}
