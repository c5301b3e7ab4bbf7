// Typeahead and key input: every key a mode reads comes through here. A
// pushed-back key first, then the stuff buffer, then the typeahead, which
// is filled from a script-input file or the user interface and on which
// mappings, 'pastetoggle' and terminal key codes are applied. Typed bytes
// are recorded (recording, script-output file, swap-file sync counter).
#include <cassert>
#include <cstring>

#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/filename.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/insert.h"
#include "editing/keys.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "platform/gui_loop.h"
#include "platform/gui_menu.h"
#include "platform/os_services.h"
#include "script/debugger.h"
#include "editing/visual.h"
#include "excmd/cmdline.h"
#include "platform/gui_draw.h"
#include "platform/gui.h"
#include "script/eval.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/undo.h"

typeahead_state_rec typeahead_state;

static constexpr int TYPEAHEAD_INIT_SIZE = 265;
static constexpr int TYPEAHEAD_ROOM_FRONT = 54;      // room in front after a reallocation
static constexpr int TYPEAHEAD_SPARE = 216;          // spare room behind after a reallocation
static constexpr int TYPEAHEAD_FLUSH_START = 50;     // start after a flush or a move
static constexpr int TYPEAHEAD_KEEP_BEHIND = 153;    // bytes behind for a delete by advancing
static constexpr int64_t TYPEAHEAD_MAX_SIZE = INT32_MAX; // the counts are 32-bit: beyond, "too complex"
static constexpr int MAP_LHS_MAX = 50;               // no left-hand side is longer
static constexpr int PASTE_REST_WAIT = 100;          // ms a drop waits for the rest of a paste
static constexpr int64_t TYPEAHEAD_COPY_POLL = 1 << 20; // bytes copied by reallocations between polls

static char_u typeahead_static_text[TYPEAHEAD_INIT_SIZE];
static char_u typeahead_static_flags[TYPEAHEAD_INIT_SIZE];

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// ---------------------------------------------------------------- storage

static void bump_change_count(void)
{
    if (++typeahead_state.typeahead.change_count == 0)
        typeahead_state.typeahead.change_count = 1;
}

// Gives the typeahead two empty arrays of the initial size.
static void typeahead_use_arrays(char_u *text, char_u *flags)
{
    typeahead_state.typeahead.text = text;
    typeahead_state.typeahead.remap_flags = flags;
    typeahead_state.typeahead.size = TYPEAHEAD_INIT_SIZE;
    typeahead_state.typeahead.start = 0;
    typeahead_state.typeahead.length = 0;
    text[0] = 0;
}

void typeahead_init(void)
{
    if (typeahead_state.typeahead.text != nullptr)
        return;
    typeahead_use_arrays(typeahead_static_text, typeahead_static_flags);
    typeahead_state.typeahead.change_count = 1;
}

static int is_static_text(char_u *p) { return p == typeahead_static_text || p == typeahead_static_flags; }

// Bytes the reallocations of typeahead_insert copied since its last poll.
static int64_t typeahead_copied;

// An insert that does not fit in front copies the whole typeahead. Keys
// that feed themselves (a mapping whose right-hand side holds its own
// left-hand side, a register run with a large count) make the typeahead
// grow without end and every copy longer, so that a poll every so many
// keys comes later and later: the copied bytes lead to a poll of their
// own, and the loop that inserts sees the interrupt (or the deadly signal
// ends the editor) however long the typeahead has grown.
static void typeahead_poll_after_copies(void)
{
    if (typeahead_copied < TYPEAHEAD_COPY_POLL)
        return;
    typeahead_copied = 0;
    ui_poll_interrupt();
}

int typeahead_insert(const char_u *str, int noremap, int offset, int not_typed, int silent)
{
    typeahead_init();
    bump_change_count();
    int addlen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(str)));
    if (offset == 0 && addlen <= typeahead_state.typeahead.start) {
        typeahead_state.typeahead.start = static_cast<int32_t>(typeahead_state.typeahead.start - addlen);
        std::memmove(typeahead_state.typeahead.text + typeahead_state.typeahead.start, str, static_cast<size_t>(addlen));
    } else {
        int64_t newlen = static_cast<int64_t>(typeahead_state.typeahead.length) + addlen + TYPEAHEAD_ROOM_FRONT + TYPEAHEAD_SPARE;
        if (newlen > TYPEAHEAD_MAX_SIZE) {
            emsg_show("E74: Command too complex");
            screen_cursor_to_curwin();
            return 0;
        }
        auto *s1 = static_cast<char_u *>(lalloc(static_cast<size_t>(newlen), 1));
        auto *s2 = s1 == nullptr ? nullptr : static_cast<char_u *>(lalloc(static_cast<size_t>(newlen), 1));
        if (s2 == nullptr) {
            mem_free(s1);
            return 0;
        }
        char_u *old_text = typeahead_state.typeahead.text + typeahead_state.typeahead.start;
        char_u *old_flags = typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start;
        int newoff = TYPEAHEAD_ROOM_FRONT;
        std::memmove(s1 + newoff, old_text, static_cast<size_t>(offset));
        std::memmove(s1 + newoff + offset, str, static_cast<size_t>(addlen));
        std::memmove(s1 + newoff + offset + addlen, old_text + offset, static_cast<size_t>(typeahead_state.typeahead.length - offset + 1));
        std::memmove(s2 + newoff, old_flags, static_cast<size_t>(offset));
        std::memmove(s2 + newoff + offset + addlen, old_flags + offset, static_cast<size_t>(typeahead_state.typeahead.length - offset));
        if (!is_static_text(typeahead_state.typeahead.text))
            mem_free(typeahead_state.typeahead.text);
        if (!is_static_text(typeahead_state.typeahead.remap_flags))
            mem_free(typeahead_state.typeahead.remap_flags);
        typeahead_state.typeahead.text = s1;
        typeahead_state.typeahead.remap_flags = s2;
        typeahead_state.typeahead.size = static_cast<int32_t>(newlen);
        typeahead_state.typeahead.start = static_cast<int32_t>(newoff);
        typeahead_copied += typeahead_state.typeahead.length;
    }
    typeahead_state.typeahead.length = static_cast<int32_t>(typeahead_state.typeahead.length + addlen);

    char_u *flags = typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start + offset;
    int val;
    if (noremap == -2)
        val = 2;
    else if (noremap < 0)
        val = 1;
    else
        val = 0;
    for (int i = 0; i < addlen; ++i)
        flags[i] = static_cast<char_u>((noremap == -3 ? 0 : noremap > 0 ? (i < noremap ? 1 : 0) : val));
    if (noremap == -3 && addlen > 0)
        flags[0] = 4;

    if (not_typed || offset < typeahead_state.typeahead.mapped_length)
        typeahead_state.typeahead.mapped_length = static_cast<int32_t>(typeahead_state.typeahead.mapped_length + addlen);
    if (silent || offset < typeahead_state.typeahead.silent_length) {
        typeahead_state.typeahead.silent_length = static_cast<int32_t>(typeahead_state.typeahead.silent_length + addlen);
        typeahead_state.key_silent = 1;
    }
    if (typeahead_state.typeahead.no_abbrev_length != 0 && offset == 0)
        typeahead_state.typeahead.no_abbrev_length = static_cast<int32_t>(typeahead_state.typeahead.no_abbrev_length + addlen);
    typeahead_poll_after_copies();
    return 1;
}

void typeahead_delete(int count, int offset)
{
    if (count == 0)
        return;
    typeahead_state.typeahead.length = static_cast<int32_t>(typeahead_state.typeahead.length - count);
    if (offset == 0 && typeahead_state.typeahead.size - typeahead_state.typeahead.start - count >= TYPEAHEAD_KEEP_BEHIND) {
        typeahead_state.typeahead.start = static_cast<int32_t>(typeahead_state.typeahead.start + count);
    } else {
        int i = typeahead_state.typeahead.start + offset;
        if (typeahead_state.typeahead.start > TYPEAHEAD_FLUSH_START) {
            std::memmove(typeahead_state.typeahead.text + TYPEAHEAD_FLUSH_START, typeahead_state.typeahead.text + typeahead_state.typeahead.start, static_cast<size_t>(offset));
            std::memmove(typeahead_state.typeahead.remap_flags + TYPEAHEAD_FLUSH_START, typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start,
                         static_cast<size_t>(offset));
            typeahead_state.typeahead.start = TYPEAHEAD_FLUSH_START;
        }
        int to = typeahead_state.typeahead.start + offset;
        std::memmove(typeahead_state.typeahead.text + to, typeahead_state.typeahead.text + i + count, static_cast<size_t>(typeahead_state.typeahead.length - offset + 1));
        std::memmove(typeahead_state.typeahead.remap_flags + to, typeahead_state.typeahead.remap_flags + i + count,
                     static_cast<size_t>(typeahead_state.typeahead.length - offset));
    }
    auto shrink = [&](int32_t &len) {
        if (len > offset) {
            len = static_cast<int32_t>(len - count);
            if (len < offset)
                len = static_cast<int32_t>(offset);
        }
    };
    shrink(typeahead_state.typeahead.mapped_length);
    shrink(typeahead_state.typeahead.silent_length);
    shrink(typeahead_state.typeahead.no_abbrev_length);
    typeahead_state.typeahead_was_filled = 0;
    bump_change_count();
}

void typeahead_push_key(int key)
{
    char_u s[4];
    if (key < 0) {
        s[0] = K_SPECIAL;
        s[1] = static_cast<char_u>(KEY2TERMCAP0(key));
        s[2] = static_cast<char_u>(KEY2TERMCAP1(key));
        s[3] = 0;
    } else {
        s[0] = static_cast<char_u>(key);
        s[1] = 0;
    }
    typeahead_insert(s, 0, 0, !typeahead_state.key_typed, 0);
}

int typeahead_changed_since(int change_count)
{
    return change_count != 0 && (change_count != typeahead_state.typeahead.change_count || typeahead_state.typeahead_was_filled);
}

int typeahead_all_typed(void) { return typeahead_state.typeahead.mapped_length == 0; }
int typeahead_mapped_len(void) { return typeahead_state.typeahead.mapped_length; }

void typeahead_note_typed(int count, const char_u *bytes)
{
    int hidden = typeahead_state.key_input_hidden > 0;
    ++typeahead_state.map_tick;
    debugger_state.debug_intro_shown = 0;
    if (register_state.recording_active && !hidden)
        typeahead_state.recorded_key_len += count;
    for (int i = 0; i < count; ++i) {
        int c = bytes[i];
        if (hidden)
            script_out_write_key(0x100);   // counted for the sync, never written
        else
            script_out_write_key(c);
        if (register_state.recording_active && !hidden) {
            char_u b[2] = {static_cast<char_u>(c), 0};
            chainbuf_append(1, b, &typeahead_state.record_buffer);
        }
    }
    // typed keys close the undo step (Insert mode and the command line
    // keep theirs, unless a cursor key moved the cursor in Insert mode)
    if ((!(typeahead_state.editor_mode & (MODE_INSERT | MODE_CMDLINE)) || insert_state.insert_moved_by_key) && !script_input_active())
        u_sync_point(0);
}

int typeahead_alloc_fresh(void)
{
    auto *t = static_cast<char_u *>(lalloc(TYPEAHEAD_INIT_SIZE, 1));
    auto *f = t == nullptr ? nullptr : static_cast<char_u *>(lalloc(TYPEAHEAD_INIT_SIZE, 1));
    if (f == nullptr) {
        mem_free(t);
        return 0;
    }
    typeahead_use_arrays(t, f);
    typeahead_state.typeahead.mapped_length = 0;
    typeahead_state.typeahead.silent_length = 0;
    typeahead_state.typeahead.no_abbrev_length = 0;
    bump_change_count();
    return 1;
}

void typeahead_free_arrays(void)
{
    if (!is_static_text(typeahead_state.typeahead.text))
        mem_free(typeahead_state.typeahead.text);
    if (!is_static_text(typeahead_state.typeahead.remap_flags))
        mem_free(typeahead_state.typeahead.remap_flags);
}

static void paste_keys_drop(void);

// Frees what the state owns (the typeahead's arrays, the chained key
// buffers, a paste's keys), then gives every member its start-up value.
void typeahead_state_reset(void)
{
    paste_keys_drop();
    if (typeahead_state.typeahead.text != nullptr)
        typeahead_free_arrays();
    chainbuf_free(&typeahead_state.stuff_buffer);
    chainbuf_free(&typeahead_state.redo_buffer);
    chainbuf_free(&typeahead_state.old_redo_buffer);
    chainbuf_free(&typeahead_state.saved_redo_buffer);
    chainbuf_free(&typeahead_state.saved_old_redo_buffer);
    chainbuf_free(&typeahead_state.record_buffer);
    typeahead_state = typeahead_state_rec{};
}

void typeahead_save_and_clear(typeahead_save_rec *save)
{
    typeahead_init();
    save->saved = typeahead_state.typeahead;
    save->fresh_allocated = static_cast<int16_t>(typeahead_alloc_fresh());
    if (!save->fresh_allocated)
        typeahead_state.typeahead = save->saved;
    save->stuff = typeahead_state.stuff_buffer;
    typeahead_state.stuff_buffer = chainbuf_rec{};
    save->input = ui_input_save();
}

void typeahead_restore_saved(typeahead_save_rec *save)
{
    if (save->fresh_allocated) {
        typeahead_free_arrays();
        typeahead_state.typeahead = save->saved;
    }
    chainbuf_free(&typeahead_state.stuff_buffer);
    typeahead_state.stuff_buffer = save->stuff;
    ui_input_restore(save->input);
}

// A copy of the typed keys of the typeahead (those after its mapped part),
// or null when there are none.
static char_u *typeahead_typed_copy(void)
{
    const typeahead_rec &t = typeahead_state.typeahead;
    if (t.text == nullptr || t.length <= t.mapped_length)
        return nullptr;
    return str_dup_len(static_cast<size_t>(t.length - t.mapped_length), t.text + t.start + t.mapped_length);
}

// Moves the first n bytes of the input waiting in the user interface to
// the end of the typeahead, escaped as typed input is.
static void typeahead_take_input(int32_t n)
{
    char_u buf[UI_INPUT_SIZE * 3 + 1];
    while (n > 0) {
        int got = ui_input_take(n < UI_INPUT_SIZE ? static_cast<int>(n) : UI_INPUT_SIZE, buf);
        if (got <= 0)
            return;
        n -= got;
        got = typeahead_escape_input(got, 0, buf);
        buf[got] = 0;
        if (!typeahead_insert(buf, 0, typeahead_state.typeahead.length, 0, 0))
            return;
    }
}

// After a mapping's error (or any message an expression gave): the
// command line being edited is drawn again below the message, so that
// what is typed next goes there and not into the message; elsewhere the
// cursor goes back into the window.
static void fetch_show_after_message(void)
{
    if (typeahead_state.editor_mode & MODE_CMDLINE)
        cmdline_redraw();
    else
        screen_cursor_to_curwin();
}

// Evaluates the "<expr>" mapping mp outside the command line: its messages
// (an error and the errors it causes) wait for Enter once, all of them
// together, and the key that ends the prompt clears it: the screen is
// drawn again now, not only after the next key. A prompt that was pending
// before is not the evaluation's.
static char_u *eval_with_one_prompt(mapping_rec *mp)
{
    int16_t saved_pending = msgscroll_state.msg_enter_pending;
    msgscroll_state.msg_enter_pending = 0;
    ++msg_state.msg_no_enter_count;
    char_u *evaluated = map_eval_expr_rhs(mp);
    --msg_state.msg_no_enter_count;
    if (!msgscroll_state.msg_enter_pending || msg_state.msg_no_enter_count > 0) {
        if (saved_pending)
            msgscroll_state.msg_enter_pending = saved_pending;
        return evaluated;
    }
    msg_wait_enter(0);
    if (pending_redraw_level != 0)
        screen_draw_pending(0);
    if (opt_global.p_smd) {
        statusline_state.mode_msg_dirty = 1;   // "-- INSERT --" was scrolled away
        screen_draw_mode_msg();
    }
    return evaluated;
}

char_u *typeahead_eval_expr_rhs(mapping_rec *mp)
{
    char_u *evaluated = nullptr;
    char_u *typed = nullptr;
    int msg_row = msg_state.msg_cursor_row;
    int msg_col = msg_state.msg_cursor_col;
    int scrolled = msgscroll_state.msg_lines_scrolled;
    typeahead_save_rec save;
    typeahead_save_and_clear(&save);
    int32_t waiting_input = save.input != nullptr ? save.input->len : 0;
    if (save.fresh_allocated) {
        int busy = typeahead_state.key_fetch_busy;
        typeahead_state.key_fetch_busy = 0;
        if (typeahead_state.editor_mode & MODE_CMDLINE)
            evaluated = map_eval_expr_rhs(mp);   // the line is drawn again below the errors
        else
            evaluated = eval_with_one_prompt(mp);
        typeahead_state.key_fetch_busy = static_cast<int16_t>(busy);
        // Keys typed meanwhile and not used up (the key typed at the
        // wait-for-Enter prompt of an error, which it pushes back to be
        // run, and what came with it) are the user's next keys.
        typed = typeahead_typed_copy();
    }
    typeahead_restore_saved(&save);
    if (typed != nullptr) {
        // they came after the input that waited when the mapping began
        typeahead_take_input(waiting_input);
        typeahead_insert(typed, 0, typeahead_state.typeahead.length, 0, 0);
        mem_free(typed);
    }
    if (msg_state.msg_cursor_row != msg_row || msg_state.msg_cursor_col != msg_col
        || msgscroll_state.msg_lines_scrolled != scrolled)
        fetch_show_after_message();
    return evaluated;
}

void typeahead_flush_all(int also_input)
{
    typeahead_init();
    stuffbuf_close_for_append();
    while (stuffbuf_read_byte(1) != 0) {
    }
    if (also_input) {
        // (a paste begun in what is dropped goes whole)
        char_u buf[256];
        while (typeahead_read_input(buf, static_cast<int>(sizeof buf) - 1, 10, 0) != 0 || wingui_paste_open()) {
        }
        typeahead_state.typeahead.start = TYPEAHEAD_FLUSH_START;
        typeahead_state.typeahead.length = 0;
        typeahead_state.typeahead.text[typeahead_state.typeahead.start] = 0;
    } else {
        typeahead_state.typeahead.start = static_cast<int32_t>(typeahead_state.typeahead.start + typeahead_state.typeahead.mapped_length);
        typeahead_state.typeahead.length = static_cast<int32_t>(typeahead_state.typeahead.length - typeahead_state.typeahead.mapped_length);
    }
    typeahead_state.typeahead.mapped_length = 0;
    typeahead_state.typeahead.silent_length = 0;
    typeahead_state.typeahead.no_abbrev_length = 0;
    typeahead_state.key_silent = 0;
}

int typeahead_ui_input_pending(void) { return !ui_input_is_empty() || typeahead_state.typeahead_was_filled; }

// ---------------------------------------------------------------- fetching

// The mapping candidates at a first byte: buffer-local, then global.
static mapping_rec *map_list(int local, int idx)
{
    if (local)
        return current_buffer == nullptr || current_buffer->local_mappings == nullptr
                   ? nullptr
                   : static_cast<mapping_rec *>(current_buffer->local_mappings[idx]);
    return map_global_heads[idx];
}

static int lmap_byte(int c, int translate)
{
    return translate ? opt_derived.langmap_chars[c & 0xFF] : c;
}

// Shows the bytes waiting for a mapping in the show-command area.
static void show_waiting_bytes(int *pushed)
{
    *pushed = 0;
    if (!(typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT)) && typeahead_state.editor_mode != MODE_LANGMAP)
        return;
    if (msg_at_enter_prompt())
        return;
    showcmd_push();
    int n = typeahead_state.typeahead.length > 10 ? 10 : typeahead_state.typeahead.length;
    for (int i = typeahead_state.typeahead.length - n; i < typeahead_state.typeahead.length; ++i)
        showcmd_add_char(typeahead_state.typeahead.text[typeahead_state.typeahead.start + i]);
    *pushed = 1;
}

// The state of one fetch of a key shared by its steps.
struct fetch_rec {
    int advance;              // the key is taken, not only looked at
    int state;                // the mode for mappings
    int timed_out;            // waiting for more of a mapping ended
    int map_depth;            // mappings applied in a row
    int c;                    // the key found
    int match_len;            // length matched; -2 more may follow, -1 none
    mapping_rec *best;        // the longest complete mapping
    int best_len;
    int max_partial;          // the longest partial match of a mapping
};

// What a step tells the matching loop: look at the typeahead again, the
// key is found (or the fetch gives up), or wait for more input.
enum { FETCH_AGAIN, FETCH_DONE, FETCH_WAIT };

// An interrupt: the typeahead is flushed and the key is CTRL-C, or Esc in
// Insert and Command-line mode when keys were pending. Each read while the
// interrupt is pending gives the key, which is noted as typed (recorded,
// written for "-w") only the first time: one interrupt is one key.
static void fetch_interrupted(fetch_rec *st)
{
    char_u buf[4];
    int got = 0;
    if ((typeahead_state.editor_mode & (MODE_INSERT | MODE_CMDLINE)) && typeahead_state.typeahead.mapped_length == 0)
        got = typeahead_read_input(typeahead_state.typeahead.text + typeahead_state.typeahead.start, typeahead_state.typeahead.size - typeahead_state.typeahead.start - 1 > 3 ? 3 : 1, 0, 0) > 0;
    st->c = ((typeahead_state.editor_mode & (MODE_INSERT | MODE_CMDLINE)) && (got || typeahead_state.typeahead.mapped_length > 0)) ? 27 : 3;
    typeahead_flush_all(1);
    buf[0] = static_cast<char_u>(st->c);
    if (!typeahead_state.interrupt_key_noted)
        typeahead_note_typed(1, buf);
    typeahead_state.interrupt_key_noted = 1;
    typeahead_state.key_silent = 0;
}

// Looks for mappings whose left-hand side matches the typeahead, local
// ones first: the longest complete match, or -2 in match_len when a
// longer one may still come.
static void fetch_find_mapping(fetch_rec *st)
{
    char_u *tp = typeahead_state.typeahead.text + typeahead_state.typeahead.start;
    char_u *fl = typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start;
    int c1 = tp[0];
    if (!(typeahead_state.no_mapping_count == 0 && typeahead_state.mappings_ready && !(typeahead_state.count_typing_flag && c1 == '0')
          && (typeahead_state.typeahead.mapped_length == 0 || (opt_global.p_remap && (fl[0] & 0x05) == 0))
          && !(opt_global.p_paste && (typeahead_state.editor_mode & (MODE_INSERT | MODE_CMDLINE)))
          && !(msg_at_enter_prompt() && (c1 == 13 || c1 == ' '))
          && typeahead_state.editor_mode != 0x300 && typeahead_state.editor_mode != 0x800))
        return;
    // 'langmap' gives typed keys their Normal-mode meaning before the list
    // of candidates is picked; keys typed as text (Insert, Command-line,
    // language mappings) and the bytes of special keys stay as they are
    int translate = opt_global.p_lmap != nullptr && *opt_global.p_lmap != 0 && !typeahead_state.key_stuffed
                    && (st->state & 0x1007) != 0;
    int first = c1 == K_SPECIAL ? c1 : lmap_byte(c1, translate);
    int idx = (st->state & 0x1007) ? first : (first ^ 0x80);
    for (int local = 1; local >= 0 && st->match_len != -2; --local) {
        for (mapping_rec *mp = map_list(local, idx); mp != nullptr; mp = mp->next) {
            if (mp->lhs[0] != first || !(mp->modes & st->state))
                continue;
            if ((mp->modes & 0x20) && typeahead_state.typeahead.mapped_length != 0)
                continue;
            int j = 1;
            int special_left = c1 == K_SPECIAL ? 2 : 0;   // key bytes after a 0x80
            for (; j < mp->lhs_len && j < typeahead_state.typeahead.length; ++j) {
                int b = tp[j];
                if (special_left > 0)
                    --special_left;
                else if (b == K_SPECIAL)
                    special_left = 2;
                else
                    b = lmap_byte(b, translate);
                if (mp->lhs[j] != b)
                    break;
            }
            if (j == mp->lhs_len || (j == typeahead_state.typeahead.length && j < mp->lhs_len)) {
                int refused = fl[0] == 2 && !(mp->lhs_len >= 3 && mp->lhs[0] == K_SPECIAL
                                              && mp->lhs[1] == KS_EXTRA && mp->lhs[2] == KE_SNR);
                for (int k = 0; k < j && !refused; ++k)
                    if (fl[k] & 0x05)
                        refused = 1;
                if (refused)
                    continue;
                if (j < mp->lhs_len) {
                    if (!st->timed_out) {
                        st->match_len = -2;
                        break;
                    }
                } else if (mp->lhs_len > st->best_len) {
                    st->best = mp;
                    st->best_len = mp->lhs_len;
                }
            } else if (j > st->max_partial) {
                st->max_partial = j;
            }
        }
    }
    if (st->match_len != -2)
        st->match_len = st->best_len;
}

// 'pastetoggle' typed: 'paste' flips. FETCH_AGAIN when it did.
static int fetch_paste_toggle(fetch_rec *st)
{
    char_u *tp = typeahead_state.typeahead.text + typeahead_state.typeahead.start;
    int n = 0;
    while (opt_global.p_pt[n] != 0 && n < typeahead_state.typeahead.length && opt_global.p_pt[n] == tp[n])
        ++n;
    if (opt_global.p_pt[n] == 0) {
        if (typeahead_state.typeahead.mapped_length < n)
            typeahead_note_typed(n - typeahead_state.typeahead.mapped_length, tp + typeahead_state.typeahead.mapped_length);
        typeahead_delete(n, 0);
        opt_set_value_by_name(!opt_global.p_paste, 0, nullptr, U("paste"));
        if (!(typeahead_state.editor_mode & MODE_INSERT)) {
            msg_state.msg_cursor_col = 0;
            msg_state.msg_cursor_row = (opt_global.p_lines - 1);
            msg_clear_to_end();
        }
        screen_draw_mode_msg();
        screen_cursor_to_curwin();
        return FETCH_AGAIN;
    }
    // A partly typed toggle waits for more keys, unless waiting already
    // ended (the end of a :normal's keys, or the time-out): then the keys
    // are taken as they are.
    if (n == typeahead_state.typeahead.length && !st->timed_out)
        st->match_len = -2;
    else if (n + 1 > st->max_partial)
        st->max_partial = n + 1;
    return FETCH_WAIT;
}

// No mapping wins: terminal key codes are recognised, else the first byte
// is the key. FETCH_WAIT when a mapping is to be applied or more input
// may complete a key code.
static int fetch_key_code_or_byte(fetch_rec *st)
{
    char_u *fl = typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start;
    if ((typeahead_state.no_mapping_count == 0 || typeahead_state.allow_keys_count > 0)
        && (typeahead_state.typeahead.mapped_length == 0 || (opt_global.p_remap && fl[0] == 0)) && !st->timed_out) {
        st->match_len = term_match_key_codes(st->max_partial + 1, 0, nullptr, 0);
        if (st->match_len < 0 && typeahead_state.typeahead.length == typeahead_state.typeahead.mapped_length)
            st->match_len = 0;
    } else {
        st->match_len = 0;
    }
    char_u *tp = typeahead_state.typeahead.text + typeahead_state.typeahead.start;
    if (st->match_len == 0 && st->best == nullptr) {
        st->c = tp[0];
        if (st->advance) {
            typeahead_state.key_silent = typeahead_state.typeahead.silent_length > 0;
            typeahead_state.key_typed = typeahead_state.typeahead.mapped_length == 0;
            if (typeahead_state.key_typed)
                typeahead_note_typed(1, tp);
            typeahead_state.key_noremap = static_cast<int16_t>(typeahead_state.typeahead.remap_flags[typeahead_state.typeahead.start] & 3);
            typeahead_delete(1, 0);
        }
        return FETCH_DONE;
    }
    if (st->match_len > 0)
        return FETCH_AGAIN;
    st->match_len = (st->best == nullptr || st->match_len < 0) ? -1 : st->best_len;
    return FETCH_WAIT;
}

// Replaces the matched keys by the mapping's right-hand side (evaluated
// for an <expr> mapping); too deep a recursion flushes everything. The
// expression may remove or redefine the mapping: what is used of it after
// the evaluation is taken before.
static int fetch_apply_mapping(fetch_rec *st)
{
    mapping_rec *best = st->best;
    st->best = nullptr;
    int match_len = st->match_len;
    // A match that takes typed keys is no recursion: only mappings applied
    // to what mappings put in count towards 'maxmapdepth'.
    if (typeahead_state.typeahead.mapped_length < match_len) {
        st->map_depth = 0;
        typeahead_note_typed(match_len - typeahead_state.typeahead.mapped_length,
                             typeahead_state.typeahead.text + typeahead_state.typeahead.start + typeahead_state.typeahead.mapped_length);
    }
    typeahead_state.key_silent = typeahead_state.typeahead.silent_length > 0;
    typeahead_delete(match_len, 0);
    if (++st->map_depth >= opt_global.p_mmd) {
        emsg_show("E223: recursive mapping");
        fetch_show_after_message();
        typeahead_flush_all(0);
        st->map_depth = 0;
        st->c = -1;
        return FETCH_DONE;
    }
    if (normal_state.visual_active && normal_state.visual_select && (best->modes & MODE_VISUAL)) {
        normal_state.visual_select = 0;
        char_u sel[4] = {K_SPECIAL, 0xF5, KE_FILLER, 0};
        typeahead_insert(sel, -1, 0, 1, 0);
    }
    char_u *rhs = best->rhs;
    char_u *evaluated = nullptr;
    int remap = best->remap;
    int silent = best->silent;
    int lhs_len = best->lhs_len;
    const char_u *lhs = best->lhs;
    char_u *lhs_copy = nullptr;
    if (best->is_expr) {
        lhs_copy = str_dup_len(static_cast<size_t>(lhs_len), best->lhs);
        if (lhs_copy == nullptr) {
            st->c = -1;
            return FETCH_DONE;
        }
        lhs = lhs_copy;
        evaluated = typeahead_eval_expr_rhs(best);
        rhs = evaluated;
        best = nullptr;   // the expression may have freed it
    }
    int noremap;
    if (remap != 0)
        noremap = remap;
    else {
        int n = match_len < lhs_len + 1 ? match_len : lhs_len + 1;
        noremap = rhs != nullptr && std::strncmp(reinterpret_cast<const char *>(rhs),
                                                 reinterpret_cast<const char *>(lhs), static_cast<size_t>(n)) == 0
            ? -3 : 0;
    }
    int ok = rhs != nullptr && *rhs != 0
        && typeahead_insert(rhs, noremap, 0, 1, typeahead_state.key_silent || silent);
    mem_free(evaluated);
    mem_free(lhs_copy);
    if (!ok) {
        st->c = -1;
        return FETCH_DONE;
    }
    return FETCH_AGAIN;
}

// The typeahead holds keys: a mapping, 'pastetoggle', a key code or a
// plain byte.
static int fetch_match_typeahead(fetch_rec *st)
{
    fetch_find_mapping(st);
    if (st->best == nullptr && opt_global.p_pt != nullptr && *opt_global.p_pt != 0 && (typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT))) {
        if (fetch_paste_toggle(st) == FETCH_AGAIN)
            return FETCH_AGAIN;
    }
    if (!((st->best != nullptr && st->max_partial < st->best_len) || st->match_len == -2)) {
        int r = fetch_key_code_or_byte(st);
        if (r != FETCH_WAIT)
            return r;
    }
    if (st->match_len >= 0 && st->match_len <= typeahead_state.typeahead.length)
        return fetch_apply_mapping(st);
    return FETCH_WAIT;
}

// Waits for more input, up to 'timeout' or 'ttimeout' while a mapping or
// key code is incomplete; an executing Normal command gets an end key
// instead.
static int fetch_wait_for_input(fetch_rec *st)
{
    int advance = st->advance;
    if (typeahead_state.typeahead.length >= typeahead_state.typeahead.mapped_length + MAP_LHS_MAX) {
        st->timed_out = 1;
        return FETCH_AGAIN;
    }
    if (typeahead_state.normal_cmd_busy > 0) {
        if (typeahead_state.typeahead.length > 0) {
            st->timed_out = 1;
            return FETCH_AGAIN;
        }
        if (opt_global.p_im && (typeahead_state.editor_mode & MODE_INSERT))
            st->c = 12;
        else if ((typeahead_state.editor_mode & MODE_CMDLINE)
                 || (cmdline_global_state.cmdwin_type != 0 && typeahead_state.normal_end_char == 27))
            st->c = 3;
        else
            st->c = 27;
        typeahead_state.normal_end_char = static_cast<int16_t>(st->c);
        return FETCH_DONE;
    }
    int pushed = 0;
    if (typeahead_state.typeahead.length > 0 && advance && !main_state.ex_mode_flag)
        show_waiting_bytes(&pushed);
    int32_t wait;
    if (!advance)
        wait = 0;
    else if (typeahead_state.typeahead.length == 0 || (!opt_global.p_to && !(opt_global.p_ttimeout && st->match_len == -1)))
        wait = -1;
    else if (st->match_len == -1 && opt_global.p_ttm >= 0)
        wait = opt_global.p_ttm;
    else
        wait = opt_global.p_tm;
    int room = typeahead_state.typeahead.size - typeahead_state.typeahead.start - typeahead_state.typeahead.length - 1;
    int n = typeahead_read_input(typeahead_state.typeahead.text + typeahead_state.typeahead.start + typeahead_state.typeahead.length, room, wait,
                                 typeahead_state.typeahead.change_count);
    if (pushed)
        showcmd_pop();
    if (n < 0)
        return FETCH_AGAIN;
    if (n == 0) {
        if (!advance)
            return FETCH_DONE;
        if (typeahead_state.typeahead.length > 0)
            st->timed_out = 1;
        return FETCH_AGAIN;
    }
    std::memset(typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start + typeahead_state.typeahead.length, 0, static_cast<size_t>(n));
    typeahead_state.typeahead.length = static_cast<int32_t>(typeahead_state.typeahead.length + n);
    typeahead_state.typeahead.text[typeahead_state.typeahead.start + typeahead_state.typeahead.length] = 0;
    return FETCH_AGAIN;
}

// The next key from the typeahead and the user, mappings applied: loops
// until a key is found, the input is interrupted or (not advancing) there
// is nothing.
static void fetch_from_typeahead(fetch_rec *st)
{
    st->c = 0;
    for (;;) {
        if (typeahead_state.typeahead.mapped_length > 0)
            break_check_every200();
        else
            ui_poll_interrupt();
        if (interrupt_flag) {
            fetch_interrupted(st);
            return;
        }
        typeahead_state.interrupt_key_noted = 0;
        ui_input_break_over();
        st->match_len = 0;
        st->best = nullptr;
        st->best_len = 0;
        st->max_partial = 0;
        int r = FETCH_WAIT;
        if (typeahead_state.typeahead.length > 0)
            r = fetch_match_typeahead(st);
        if (r == FETCH_WAIT)
            r = fetch_wait_for_input(st);
        if (r == FETCH_DONE)
            return;
    }
}

int typeahead_fetch(int advance)
{
    if (typeahead_state.key_fetch_busy > 0 && typeahead_state.normal_cmd_busy == 0)
        return 0;
    fetch_rec st = {};
    st.advance = advance;
    st.state = mode_for_mapping();
    ++typeahead_state.key_fetch_busy;
    if (advance)
        typeahead_state.key_stuffed = 0;
    typeahead_init();
    stuffbuf_close_for_append();
    if (advance && typeahead_state.typeahead.mapped_length == 0)
        register_state.register_exec_busy = 0;

    for (;;) {
        // stuffed keys come first
        int c = typeahead_state.typeahead_pending_char;
        if (c != 0) {
            if (advance)
                typeahead_state.typeahead_pending_char = 0;
        } else {
            c = stuffbuf_read_byte(advance);
        }
        if (c != 0 && !interrupt_flag) {
            if (advance) {
                typeahead_state.key_stuffed = 1;
                if (typeahead_state.typeahead.no_abbrev_length == 0)
                    typeahead_state.typeahead.no_abbrev_length = 1;
            }
        } else {
            fetch_from_typeahead(&st);
            c = st.c;
        }
        if (c < 0 || (advance && c == 0))
            continue;
        // the command line follows its keys: not drawn while they come
        // from a silent mapping
        if (advance && !typeahead_state.key_stuffed)
            msg_state.cmdline_silent = typeahead_state.key_silent;
        --typeahead_state.key_fetch_busy;
        return c;
    }
}

// ---------------------------------------------------------------- getters

// Keypad and alternative cursor keys as the keys the commands know.
static int translate_keypad(int c)
{
    static const struct {
        int from, to;
    } table[] = {
        {TERMCAP2KEY('K', '6'), '+'}, {TERMCAP2KEY('K', '7'), '-'}, {TERMCAP2KEY('K', '9'), '*'},
        {TERMCAP2KEY('K', '8'), '/'}, {TERMCAP2KEY('K', 'B'), '.'}, {TERMCAP2KEY('K', 'A'), 13},
        {TERMCAP2KEY(KS_EXTRA, KE_XUP), TERMCAP2KEY('k', 'u')},
        {TERMCAP2KEY(KS_EXTRA, KE_XDOWN), TERMCAP2KEY('k', 'd')},
        {TERMCAP2KEY(KS_EXTRA, KE_XLEFT), TERMCAP2KEY('k', 'l')},
        {TERMCAP2KEY(KS_EXTRA, KE_XRIGHT), TERMCAP2KEY('k', 'r')},
    };
    for (int i = 0; i <= 9; ++i)
        if (c == TERMCAP2KEY('K', 'C' + i))
            return '0' + i;
    for (const auto &t : table)
        if (c == t.from)
            return t.to;
    int home = c == TERMCAP2KEY(KS_EXTRA, KE_XHOME) || c == TERMCAP2KEY(KS_EXTRA, KE_ZHOME);
    int end = c == TERMCAP2KEY(KS_EXTRA, KE_XEND) || c == TERMCAP2KEY(KS_EXTRA, KE_ZEND);
    if (home || end) {
        if (typeahead_state.key_mod_mask == MOD_MASK_SHIFT) {
            typeahead_state.key_mod_mask = 0;
            return home ? TERMCAP2KEY('#', '2') : TERMCAP2KEY('*', '7');
        }
        if (typeahead_state.key_mod_mask == MOD_MASK_CTRL) {
            typeahead_state.key_mod_mask = 0;
            return home ? TERMCAP2KEY(KS_EXTRA, KE_C_HOME) : TERMCAP2KEY(KS_EXTRA, KE_C_END);
        }
        return home ? TERMCAP2KEY('k', 'h') : TERMCAP2KEY('@', '7');
    }
    return c;
}

// Text pasted into the terminal comes between a start and an end key. It
// is text, never commands: the whole of it is read first (no mapping
// applies), then handed to the mode it was pasted into as the keys that
// type it literally, as with 'paste' set for its duration (no
// abbreviations, indenting or wrapping rearrange it). A control byte goes
// in after a CTRL-V, a NUL as CTRL-V 000; a line break (CR, LF or CR LF)
// is Enter in Insert mode and CTRL-V CTRL-J on the command line. Only
// that mode takes the keys: when it is left before they are used up (by
// an error, say) the rest is dropped. Pasted in Normal mode the text is
// inserted before the cursor; a command half typed there (a count, a
// register, an operator, a Visual area or a key waiting for its argument)
// is cancelled first with an Escape, and the start is read again by the
// next command. A buffer that may not be changed refuses the whole paste
// (E21). At the Enter prompt the start ends the prompt and is read again
// by Normal mode; where no text can go (other prompts) the paste is
// dropped with the bell, also at a prompt for a number, which waits in
// Normal or Command-line mode (`paste_refused`).
static int paste_switched_on;    // the start switched 'paste' on
static int paste_from_normal;    // the start began an insert
static int paste_reading;        // the paste's keys are being read
static char_u *paste_keys;       // the keys that type the paste read last
static size_t paste_keys_len, paste_keys_next;
static int paste_keys_mode;      // the mode bit that takes them

static constexpr int PASTE_KEYS_START_SIZE = 256;

// Drops the paste's keys not used yet.
static void paste_keys_drop(void)
{
    mem_free(paste_keys);
    paste_keys = nullptr;
    paste_keys_len = paste_keys_next = 0;
}

// Appends n keys to the paste's keys (grown as needed). FALSE when out of
// memory.
static int paste_keys_add(size_t *size, int n, const char_u *keys)
{
    assert(n <= PASTE_KEYS_START_SIZE);
    if (paste_keys_len + static_cast<size_t>(n) > *size) {
        size_t new_size = mem_size_add(*size, *size);
        auto *p = static_cast<char_u *>(lalloc(new_size, 1));
        if (p == nullptr)
            return 0;
        if (paste_keys_len > 0)
            std::memcpy(p, paste_keys, paste_keys_len);
        mem_free(paste_keys);
        paste_keys = p;
        *size = new_size;
    }
    std::memcpy(paste_keys + paste_keys_len, keys, static_cast<size_t>(n));
    paste_keys_len += static_cast<size_t>(n);
    return 1;
}

// Reads the rest of a paste, up to its end key, and keeps the keys that
// type it in `mode` (MODE_INSERT or MODE_CMDLINE; 0: the text is only read
// and dropped). FALSE when the text could not be kept whole (out of
// memory, or an interrupt): nothing of it is kept then, and after an
// interrupt the rest of it is dropped with the typeahead.
static int paste_read(int mode)
{
    paste_keys_drop();
    size_t size = PASTE_KEYS_START_SIZE;
    paste_keys = mode == 0 ? nullptr : static_cast<char_u *>(lalloc(size, 1));
    int ok = mode == 0 || paste_keys != nullptr;
    ++typeahead_state.no_mapping_count;
    int16_t save_allow = typeahead_state.allow_keys_count;
    typeahead_state.allow_keys_count = 0;
    paste_reading = 1;
    int after_cr = 0;
    for (;;) {
        int c = typeahead_get_key();
        if (interrupt_flag) {
            // the flush reads on to the paste's end: none of it is left
            // to come as typed keys
            typeahead_flush_all(1);
            ok = 0;
            break;
        }
        if (c == K_PASTE_END)
            break;
        int byte = c == KEY_NUL ? 0 : c > 0 && c < 256 ? c : -1;
        if (byte < 0 || !ok || mode == 0)
            continue;   // an event (CursorHold, the mouse) is no text
        char_u k[4];
        int n = 0;
        if (byte == 13 || byte == 10) {
            // CR LF is one line break
            if (!(byte == 10 && after_cr)) {
                if (mode == MODE_CMDLINE)
                    k[n++] = KEY_CTRL_V;
                k[n++] = static_cast<char_u>(mode == MODE_CMDLINE ? 10 : 13);
            }
        } else if (byte == 0) {
            k[0] = KEY_CTRL_V;
            k[1] = k[2] = k[3] = '0';
            n = 4;
        } else if (byte < 32 || byte == 127) {
            k[n++] = KEY_CTRL_V;
            k[n++] = static_cast<char_u>(byte);
        } else {
            k[n++] = static_cast<char_u>(byte);
        }
        after_cr = byte == 13;
        if (n > 0 && !paste_keys_add(&size, n, k))
            ok = 0;
    }
    paste_reading = 0;
    typeahead_state.allow_keys_count = save_allow;
    --typeahead_state.no_mapping_count;
    if (!ok || mode == 0)
        paste_keys_drop();
    paste_keys_mode = mode;
    return ok;
}

// The paste's next key for the mode now, 0 when there is none (the keys
// are used up, or the mode that takes them was left: the rest is dropped).
static int paste_next_key(void)
{
    if (paste_keys == nullptr)
        return 0;
    // typed into a line with a long rest: that waits below meanwhile
    if (paste_keys_next == 0 && paste_keys_mode == MODE_INSERT)
        insert_park_for_paste(paste_keys_len);
    // (with the rest of the line aside a deadly signal ends the paste: the
    // line is put together before the editor ends)
    if (paste_keys_next < paste_keys_len && !interrupt_flag && (typeahead_state.editor_mode & paste_keys_mode)
        && !(insert_rest_parked() && os_deadly_signal()))
        return paste_keys[paste_keys_next++];
    paste_keys_drop();
    return 0;
}

// The paste is over: 'paste' as it was, an insert begun for it ended. The
// key that ends it, or 0.
static int paste_finish(void)
{
    paste_keys_drop();
    insert_unpark_rest();
    if (paste_switched_on) {
        paste_switched_on = 0;
        opt_set_value_by_name(0, 0, nullptr, reinterpret_cast<const char_u *>("paste"));
        if ((typeahead_state.editor_mode & MODE_INSERT) && !paste_from_normal) {
            // Insert mode goes on: its mode message without "(paste)"
            screen_draw_mode_msg();
            screen_cursor_to_curwin();
        }
    }
    if (paste_from_normal) {
        paste_from_normal = 0;
        if (typeahead_state.editor_mode & MODE_INSERT)
            return KEY_ESC;
    }
    return 0;
}

// The start key of a paste: reads the paste. The key to hand on instead,
// or 0 for none.
static int paste_start(void)
{
    int mode = typeahead_state.editor_mode;
    if (msg_at_enter_prompt())
        return K_PASTE_START;   // the prompt hands it on to Normal mode
    if (typeahead_state.paste_refused > 0) {
        // a prompt for a number: whatever mode it is in, no text goes
        paste_read(0);
        bell_ring();
        return 0;
    }
    if (mode == MODE_NORMAL || mode == MODE_NORMAL_BUSY) {
        if (!normal_state.normal_awaiting_command) {
            typeahead_push_key(K_PASTE_START);
            return KEY_ESC;
        }
        if (!current_buffer->p_modifiable) {
            paste_read(0);
            emsg_show("E21: Cannot make changes, 'modifiable' is off");
            return 0;
        }
    }
    int target = (mode & MODE_CMDLINE) ? MODE_CMDLINE
                 : (mode & MODE_INSERT) || mode == MODE_NORMAL || mode == MODE_NORMAL_BUSY ? MODE_INSERT
                                                                                           : 0;
    if (!paste_read(target) || target == 0) {
        bell_ring();
        return 0;
    }
    if (paste_keys_len == 0) {
        // nothing came between the start and the end (a drawn dialog
        // took the text): nothing to put in
        paste_keys_drop();
        return 0;
    }
    if (!opt_global.p_paste) {
        opt_set_value_by_name(1, 0, nullptr, reinterpret_cast<const char_u *>("paste"));
        paste_switched_on = 1;
    }
    if (mode == MODE_NORMAL || mode == MODE_NORMAL_BUSY) {
        paste_from_normal = 1;
        return 'i';
    }
    return 0;
}

int typeahead_get_key(void)
{
    if (typeahead_state.key_pushed_back != -1) {
        int c = typeahead_state.key_pushed_back;
        typeahead_state.key_mod_mask = typeahead_state.key_pushed_back_mods;
        typeahead_state.key_pushed_back = -1;
        return c;
    }
    typeahead_state.key_mod_mask = 0;
    typeahead_state.recorded_key_len = 0;
    for (;;) {
        if (paste_keys != nullptr && !paste_reading) {
            int c = paste_next_key();
            if (c == 0)
                c = paste_finish();
            if (c != 0) {
                typeahead_state.key_mod_mask = 0;
                return c;
            }
        }
        int mods = typeahead_state.key_mod_mask != 0;
        if (mods) {
            ++typeahead_state.no_mapping_count;
            ++typeahead_state.allow_keys_count;
        }
        int c = typeahead_fetch(1);
        if (mods) {
            --typeahead_state.no_mapping_count;
            --typeahead_state.allow_keys_count;
        }
        if (c == K_SPECIAL || c == CSI) {
            int save_allow = typeahead_state.allow_keys_count;
            ++typeahead_state.no_mapping_count;
            typeahead_state.allow_keys_count = 0;
            int c2 = typeahead_fetch(1);
            int c3 = typeahead_fetch(1);
            --typeahead_state.no_mapping_count;
            typeahead_state.allow_keys_count = static_cast<int16_t>(save_allow);
            if (c2 == KS_MODIFIER) {
                typeahead_state.key_mod_mask = static_cast<int16_t>(c3);
                continue;
            }
            if (c2 == KS_SPECIAL)
                c = K_SPECIAL;
            else if (c2 == KS_ZERO)
                c = KEY_NUL;
            else if (c2 == KS_EXTRA && c3 == KE_CSI)
                c = CSI;
            else
                c = TERMCAP2KEY(c2, c3);
            if (c == TERMCAP2KEY(KS_MENU, KE_FILLER)) {
                // a chosen menu item: its command is read instead
                menu_run_event(keycodes_state.menu_event_item);
                continue;
            }
            if ((c == K_PASTE_START || c == K_PASTE_END) && !paste_reading) {
                int k = c == K_PASTE_START ? paste_start() : paste_finish();
                if (k == 0)
                    continue;
                return k;
            }
        }
        return translate_keypad(c);
    }
}

// typeahead_get_key with mappings off and special keys allowed for one key.
int typeahead_get_key_unmapped(void)
{
    ++typeahead_state.no_mapping_count;
    ++typeahead_state.allow_keys_count;
    int c = typeahead_get_key();
    --typeahead_state.no_mapping_count;
    --typeahead_state.allow_keys_count;
    return c;
}

int typeahead_get_key_or_raw(void)
{
    int c = typeahead_get_key();
    if (c == 0)
        c = ui_get_one_key();
    return c;
}

int typeahead_peek_key(void)
{
    if (typeahead_state.key_pushed_back != -1)
        return typeahead_state.key_pushed_back;
    if (paste_keys != nullptr && !paste_reading && paste_keys_next < paste_keys_len)
        return paste_keys[paste_keys_next];
    return typeahead_fetch(0);
}

int typeahead_peek_any(void)
{
    int c = typeahead_peek_key();
    if (c == 0 && typeahead_state.typeahead.length > 0)
        c = 27;
    return c;
}

int typeahead_key_available(void)
{
    ++typeahead_state.no_mapping_count;
    int c = typeahead_peek_key();
    --typeahead_state.no_mapping_count;
    return c != 0;
}

void typeahead_push_back_key(int key)
{
    typeahead_state.key_pushed_back = static_cast<int16_t>(key);
    typeahead_state.key_pushed_back_mods = typeahead_state.key_mod_mask;
}

// ---------------------------------------------------------------- input

int typeahead_escape_input(int n, int from_script, char_u *p)
{
    int len = n;
    for (int i = 0; i < len; ++i) {
        int c = p[i];
        if (c == CSI && !from_script && gui_state.in_use && len - i >= 3) {
            i += 2;
            continue;
        }
        if (c == K_SPECIAL && !from_script && len - i >= 3 && p[i + 1] == KS_EXTRA && p[i + 2] == KE_CURSORHOLD) {
            i += 2;
            continue;
        }
        if (c == CSI && (from_script || !gui_state.in_use)) {
            std::memmove(p + i + 3, p + i + 1, static_cast<size_t>(len - i - 1));
            p[i] = K_SPECIAL;
            p[i + 1] = KS_EXTRA;
            p[i + 2] = KE_CSI;
            len += 2;
            i += 2;
        } else if (c == 0 || c == K_SPECIAL) {
            std::memmove(p + i + 3, p + i + 1, static_cast<size_t>(len - i - 1));
            p[i + 1] = c == 0 ? KS_ZERO : KS_SPECIAL;
            p[i + 2] = KE_FILLER;
            p[i] = K_SPECIAL;
            len += 2;
            i += 2;
        }
    }
    return len;
}

int typeahead_read_input(char_u *buf, int max_length, int32_t wait_ms, int change_count)
{
    if (wait_ms == -1 || wait_ms > 100) {
        // in Normal and Insert mode the cursor waits in the window
        if (typeahead_state.editor_mode == MODE_NORMAL || typeahead_state.editor_mode == MODE_NORMAL_BUSY || (typeahead_state.editor_mode & MODE_INSERT))
            screen_cursor_to_curwin();
        term_show_cursor();
        term_flush_output();
        if (gui_state.in_use) {
            gui_resume_cursor_drawing();
            gui_draw_cursor(0, 0);
        }
    }
    // the once-only messages may come again after this wait
    if (!msg_at_enter_prompt()) {
        // The room held for running out of memory is taken again only
        // after a wait without the error: right after it, the keys typed
        // next (":unlet" of what filled memory) need that room.
        if (!memory_state.oom_reported)
            mem_reserve_refill();
        memory_state.oom_reported = 0;
    }
    undo_state.undo_disabled = 0;
    int len = 0;
    int from_script = 0;
    int script_closed = 0;
    while (typeahead_state.script_in_files[typeahead_state.script_in_level] != nullptr && len == 0) {
        int c = EOF;
        if (!interrupt_flag)
            c = std::getc(typeahead_state.script_in_files[typeahead_state.script_in_level]);
        if (c == EOF) {
            script_input_close();
            if (!interrupt_flag)
                return -1;
            script_closed = 1;
            continue;
        }
        buf[0] = static_cast<char_u>(c);
        len = 1;
        from_script = 1;
    }
    if (len == 0) {
        if (interrupt_flag) {
            // What was typed before the interrupt is dropped. Without the
            // screen (silent Ex mode) nothing is typed: standard input
            // holds the lines of the script, which the interrupt must not
            // take.
            if (gui_not_active())
                return script_closed;
            ui_input_drop_for_break(PASTE_REST_WAIT);
            return script_closed;
        }
        term_flush_output();
        len = ui_wait_for_input(max_length / 3, buf, wait_ms, change_count);
    }
    if (typeahead_changed_since(change_count))
        return 0;
    len = typeahead_escape_input(len, from_script, buf);
    buf[len] = 0;
    return len;
}

// ---------------------------------------------------------------- script files

int script_input_active(void) { return typeahead_state.script_in_files[typeahead_state.script_in_level] != nullptr; }

int typeahead_keys_waiting(void)
{
    // a file of keys read to its end is closed now, as reading its end
    // would close it: the level below may hold more
    for (;;) {
        FILE *fp = typeahead_state.script_in_files[typeahead_state.script_in_level];
        if (fp == nullptr)
            break;
        int c = std::getc(fp);
        if (c != EOF) {
            std::ungetc(c, fp);
            break;
        }
        script_input_close();
    }
    return typeahead_state.typeahead.length > 0 || script_input_active();
}

int typeahead_push_for_script(void)
{
    typeahead_init();
    typeahead_state.script_in_saved[typeahead_state.script_in_level] = typeahead_state.typeahead;
    if (typeahead_alloc_fresh())
        return 1;
    typeahead_state.typeahead = typeahead_state.script_in_saved[typeahead_state.script_in_level];
    return 0;
}

void script_input_close(void)
{
    if (typeahead_state.script_in_files[typeahead_state.script_in_level] == nullptr)
        return;
    typeahead_free_arrays();
    typeahead_state.typeahead = typeahead_state.script_in_saved[typeahead_state.script_in_level];
    std::fclose(typeahead_state.script_in_files[typeahead_state.script_in_level]);
    typeahead_state.script_in_files[typeahead_state.script_in_level] = nullptr;
    if (typeahead_state.script_in_level > 0)
        --typeahead_state.script_in_level;
}

void script_input_open(const char_u *name, int execute_now)
{
    if (typeahead_state.script_in_level + 1 == SCRIPT_IN_LEVELS) {
        emsg_show("E22: Scripts nested too deep");
        return;
    }
    if (typeahead_state.script_in_files[typeahead_state.script_in_level] != nullptr)
        ++typeahead_state.script_in_level;
    // (the name of ":source!", expanded as its argument already)
    typeahead_state.script_in_files[typeahead_state.script_in_level] = std::fopen(reinterpret_cast<const char *>(name), "rb");
    if (typeahead_state.script_in_files[typeahead_state.script_in_level] == nullptr) {
        emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(name));
        if (typeahead_state.script_in_level > 0)
            --typeahead_state.script_in_level;
        return;
    }
    if (!typeahead_push_for_script()) {
        std::fclose(typeahead_state.script_in_files[typeahead_state.script_in_level]);
        typeahead_state.script_in_files[typeahead_state.script_in_level] = nullptr;
        if (typeahead_state.script_in_level > 0)
            --typeahead_state.script_in_level;
        return;
    }
    if (execute_now) {
        int level = typeahead_state.script_in_level;
        int16_t save_mode = typeahead_state.editor_mode, save_restart = normal_state.insert_restart_cmd, save_im = opt_global.p_im;
        int16_t save_op = normal_state.op_pending, save_scroll = msg_state.msg_keep_scroll;
        typeahead_state.editor_mode = MODE_NORMAL;
        normal_state.insert_restart_cmd = 0;
        opt_global.p_im = 0;
        normal_state.op_pending = 0;
        msg_state.msg_keep_scroll = 0;
        oparg_rec oa;
        oparg_clear(&oa);
        while (typeahead_state.script_in_files[level] != nullptr && typeahead_state.script_in_level >= level) {
            cursor_clamp();
            view_scroll_to_cursor();
            view_ensure_cursor_pos();
            normal_execute_command(0, &oa);
            typeahead_peek_key();
        }
        typeahead_state.editor_mode = save_mode;
        normal_state.insert_restart_cmd = save_restart;
        opt_global.p_im = save_im;
        normal_state.op_pending = save_op;
        msg_state.msg_keep_scroll = save_scroll;
    }
}

// Writes a typed byte of the typeahead to the script-output file as "-s"
// reads it back: a byte that input escapes (NUL, 0x80, 0x9B) as the byte
// itself, so that the file replays what was typed; a special key, which
// no file of keys can give, as its three bytes.
static void script_out_put(int byte)
{
    FILE *fp = typeahead_state.script_out_file;
    uint8_t *held = typeahead_state.script_out_held;
    int16_t &n = typeahead_state.script_out_held_len;
    if (n == 0 && byte != K_SPECIAL && byte != CSI) {
        std::putc(byte, fp);
        return;
    }
    held[n++] = static_cast<uint8_t>(byte);
    if (n < 3)
        return;
    n = 0;
    if (held[1] == KS_SPECIAL && held[2] == KE_FILLER)
        std::putc(K_SPECIAL, fp);
    else if (held[1] == KS_ZERO && held[2] == KE_FILLER)
        std::putc(0, fp);
    else if (held[1] == KS_EXTRA && held[2] == KE_CSI)
        std::putc(CSI, fp);
    else
        std::fwrite(held, 1, 3, fp);
}

// Writes the typed byte to the "-w"/"-W" file and counts it towards the
// swap-file sync after 'updatecount' keys; 0 syncs now, 0x100 only counts.
void script_out_write_key(int byte)
{
    if (byte != 0 && byte != 0x100 && typeahead_state.script_out_file != nullptr)
        script_out_put(byte);
    if (byte != 0) {
        if (opt_global.p_uc > 0 && ++typeahead_state.typed_since_sync >= opt_global.p_uc) {
            ml_flush_all_swap(0, 1);
            typeahead_state.typed_since_sync = 0;
        }
    } else {
        ml_flush_all_swap(1, 1);
        typeahead_state.typed_since_sync = 0;
    }
}

void idle_before_wait(void)
{
    script_out_write_key(0);
    script_gc_collect();
}
