// The buffer list: every buffer record, its number and names, and the
// steps that find, create, enter, load, unload and wipe out buffers.
#include "storage/buffer.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/filename.h"
#include "core/memory.h"
#include "core/main.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/sign.h"
#include "display/statusline.h"
#include "display/window.h"
#include "excmd.h"
#include "editing/digraph.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "excmd/arglist.h"
#include "excmd/usercmd.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/modeline.h"
#include "storage/fileread.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "script/vars.h"
#include "syntax/synengine.h"
#include "core/garray.h"
#include "core/ptrmap.h"
#include "syntax/spell.h"

buffer_state_rec buffer_state;
buffer_rec *current_buffer = nullptr;

// The counter of buffer numbers wrapped: a new number may be taken.
static int buffer_numbers_wrapped;
// Every number was held when a buffer was last to be made, and no buffer
// has been freed since (buffer_free_count was numbers_full_free_count).
static int numbers_full;
static uint32_t numbers_full_free_count;
// How many buffers could not be made for want of a number.
static uint32_t number_failures;

uint32_t buf_number_failures(void) { return number_failures; }

// Beside the buffer list: its records by address and by number, so that
// neither a validity check nor a lookup by number walks the list. A map
// short of memory (incomplete) leaves its question to a walk.
static ptr_map_rec buffers_by_address;
static ptr_map_rec buffers_by_number;

void buffer_state_reset(void)
{
    buffer_state = buffer_state_rec{};
    ptr_map_clear(&buffers_by_address);
    ptr_map_clear(&buffers_by_number);
    buffer_numbers_wrapped = 0;
    numbers_full = 0;
}

static int buf_number_order(const void *a, const void *b)
{
    int32_t x = *static_cast<const int32_t *>(a), y = *static_cast<const int32_t *>(b);
    return x < y ? -1 : x > y;
}

// The first number from `from` up to `max`, then from 1 up to `from` - 1,
// that no buffer holds; 0 when every one is held (or no memory).
static int32_t buf_free_number_from(int32_t from, int32_t max)
{
    size_t held = 0;
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        ++held;
    auto *nums = static_cast<int32_t *>(mem_alloc((held + 1) * sizeof(int32_t)));
    if (nums == nullptr)
        return 0;
    size_t k = 0;
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        nums[k++] = b->number;
    std::qsort(nums, k, sizeof *nums, buf_number_order);
    int32_t result = 0;
    for (int pass = 0; pass < 2 && result == 0; pass++) {
        int64_t n = pass == 0 ? from : 1;
        int64_t last = pass == 0 ? max : (int64_t)from - 1;
        size_t i = 0;
        while (i < k && nums[i] < n)
            ++i;
        // (the numbers are distinct: a run of held ones ends at a free one)
        for (; i < k && nums[i] == n; ++i)
            ++n;
        if (n >= 1 && n <= last)
            result = (int32_t)n;
    }
    mem_free(nums);
    return result;
}

// The number for a new buffer: the counter's, and once it passed the
// highest number the next number that no buffer holds. 0 after an error
// when every number is held.
static int32_t buf_take_number(void)
{
    int32_t max = buffer_state.buffer_number_max;
    if (!buffer_numbers_wrapped) {
        int32_t n = buffer_state.next_buffer_number;
        if (n < max) {
            buffer_state.next_buffer_number = n + 1;
            return n;
        }
        emsg_show((const char_u *)"W14: Warning: List of file names overflow");
        buffer_state.next_buffer_number = 1;
        buffer_numbers_wrapped = 1;
        return n;
    }
    if (!numbers_full || numbers_full_free_count != buffer_state.buffer_free_count) {
        numbers_full = 0;
        int32_t n = buf_free_number_from(buffer_state.next_buffer_number, max);
        if (n > 0) {
            buffer_state.next_buffer_number = n >= max ? 1 : n + 1;
            return n;
        }
        numbers_full = 1;
        numbers_full_free_count = buffer_state.buffer_free_count;
    }
    ++number_failures;
    emsg_show((const char_u *)"W14: Warning: List of file names overflow");
    return 0;
}
static int16_t modified_set_by_option = 0;

static const pos_rec default_pos = {1, 0, 0};

static size_t ustrlen(const char_u *s) { return strlen((const char *)s); }

// TRUE while `buf` is still in the buffer list.
int buf_exists(const buffer_rec *buf)
{
    if (buf == nullptr)
        return 0;
    if (!buffers_by_address.incomplete)
        return ptr_map_get(&buffers_by_address, ptr_map_key(buf)) != nullptr;
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        if (b == buf)
            return 1;
    return 0;
}

// Makes the window memory entry wi name win (NULL: none), keeping the
// list of entries each window has.
static void wininfo_set_window(buf_wininfo_rec *wi, window_rec *win)
{
    window_rec *old = wi->window;
    if (old != nullptr) {
        if (wi->window_prev != nullptr)
            wi->window_prev->window_next = wi->window_next;
        else
            old->first_wininfo = wi->window_next;
        if (wi->window_next != nullptr)
            wi->window_next->window_prev = wi->window_prev;
    }
    wi->window = win;
    wi->window_prev = nullptr;
    wi->window_next = nullptr;
    if (win != nullptr) {
        wi->window_next = win->first_wininfo;
        if (win->first_wininfo != nullptr)
            win->first_wininfo->window_prev = wi;
        win->first_wininfo = wi;
    }
}

void buf_list_append(buffer_rec *buf)
{
    assert(buf->number > 0 && !buf_exists(buf));
    buf->next = nullptr;
    buf->prev = buffer_state.buffer_list_tail;
    if (buffer_state.buffer_list_tail == nullptr)
        buffer_state.buffer_list_head = buf;
    else
        buffer_state.buffer_list_tail->next = buf;
    buffer_state.buffer_list_tail = buf;
    ptr_map_put(&buffers_by_address, ptr_map_key(buf), buf);
    ptr_map_put(&buffers_by_number, static_cast<uintptr_t>(buf->number), buf);
    // a number used before may still be named in a jump list
    if (buffer_numbers_wrapped)
        buf->jumps_name_it = 1;
}

void buf_list_unlink(buffer_rec *buf)
{
    if (buf->prev == nullptr)
        buffer_state.buffer_list_head = buf->next;
    else
        buf->prev->next = buf->next;
    if (buf->next == nullptr)
        buffer_state.buffer_list_tail = buf->prev;
    else
        buf->next->prev = buf->prev;
    buf->prev = buf->next = nullptr;
    ptr_map_remove(&buffers_by_address, ptr_map_key(buf));
    if (ptr_map_get(&buffers_by_number, static_cast<uintptr_t>(buf->number)) == buf)
        ptr_map_remove(&buffers_by_number, static_cast<uintptr_t>(buf->number));
}

// TRUE while a loaded buffer has a 'key': what is made meanwhile (yanks,
// patterns, typed lines) may hold its text and is kept out of the info file.
int buf_any_encrypted_loaded(void)
{
    if (!buffer_state.key_ever_set)
        return 0;
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        if (b->line_store.block_file != nullptr && b->p_key != nullptr && *b->p_key != 0)
            return 1;
    return 0;
}

// The buffer numbered n (0: the current window's alternate), or NULL.
buffer_rec *buf_find_by_number(int n)
{
    if (n == 0 && current_window != nullptr)
        n = current_window->alternate_buffer;
    if (n <= 0)
        return nullptr;
    if (!buffers_by_number.incomplete)
        return static_cast<buffer_rec *>(ptr_map_get(&buffers_by_number, static_cast<uintptr_t>(n)));
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        if (b->number == n)
            return b;
    return nullptr;
}

// The first non-dummy buffer whose full name equals `full`, or NULL.
buffer_rec *buf_find_by_full_name(const char_u *full)
{
    return buf_index_find(full);
}

// The buffer of `name` after expanding it to a full path, or NULL.
buffer_rec *buf_find_by_raw_name(const char_u *name)
{
    char_u *full = buf_full_path_of(name);
    if (full == nullptr)
        return nullptr;
    buffer_rec *b = buf_find_by_full_name(full);
    mem_free(full);
    return b;
}

// FALSE only when `full` is non-empty and equals the buffer's full name.
int buf_name_differs(const buffer_rec *buf, const char_u *full)
{
    return full == nullptr || *full == 0 || buf->full_name == nullptr
           || path_name_compare(full, buf->full_name) != 0;
}

int buf_name_differs_current(const char_u *full)
{
    return buf_name_differs(current_buffer, full);
}

// A copy when the name is absolute without ".." or "~", else its expanded
// full path; NULL when out of memory. The caller frees it.
char_u *buf_full_path_of(const char_u *name)
{
    if (name == nullptr)
        return nullptr;
    if (name[0] == '/' && strstr((const char *)name, "..") == nullptr
        && strchr((const char *)name, '~') == nullptr)
        return str_dup(name);
    return path_full_copy(0, name);
}

// *full becomes a new full path (or NULL); *short_name defaults to the name.
void buf_expand_names(char_u **full, const char_u **short_name)
{
    if (*full == nullptr)
        return;
    if (*short_name == nullptr)
        *short_name = *full;
    *full = buf_full_path_of(*full);
}

// Gives `buf` copies of the names (display name = short name). OK or FAIL.
int buf_set_names(buffer_rec *buf, const char_u *full, const char_u *short_name)
{
    char_u *f = nullptr;
    char_u *s = nullptr;
    if (full != nullptr) {
        f = buf_full_path_of(full);
        s = str_dup(short_name != nullptr ? short_name : full);
        if (f == nullptr || s == nullptr) {
            mem_free(f);
            mem_free(s);
            return FAIL;
        }
    }
    mem_free(buf->full_name);
    mem_free(buf->short_name);
    buf->full_name = f;
    buf->short_name = s;
    buf->display_name = s;
    buf_index_refile(buf);
    statusline_state.title_needs_update = 1;
    return OK;
}

int buf_set_file_name(int report, const char_u *full, const char_u *short_name, buffer_rec *buf)
{
    if (full != nullptr && *full != 0) {
        char_u *f = buf_full_path_of(full);
        if (f == nullptr)
            return FAIL;
        buffer_rec *other = buf_find_by_full_name(f);
        mem_free(f);
        if (other != nullptr && other != buf) {
            // two loaded buffers never share a file; an unloaded one goes
            if (other->line_store.block_file != nullptr) {
                if (report)
                    emsg_show("E95: Buffer with this name already exists");
                return FAIL;
            }
            buf_close_in_window(4, other, nullptr);
            // its autocommands may have wiped out this one too
            if (!buf_exists(buf))
                return FAIL;
        }
    } else {
        full = nullptr;
    }
    if (buf_set_names(buf, full, short_name) == FAIL)
        return FAIL;
    buf_name_changed(buf);
    return OK;
}

void buf_name_changed(buffer_rec *buf)
{
    if (buf->line_store.block_file != nullptr) {
        ml_rename_swap_file(buf);
        // Block 0 names the new file with its time, size and mode (which
        // the buffer takes as read), and reaches the disk at once: another
        // editor opening the file reads it there.
        ml_upd_block0_time(buf);
        ml_update_block0_flags(buf);
    }
    if (current_window != nullptr && current_window->buffer == buf)
        arglist_check_win_current(current_window);
    statusline_state.title_needs_update = 1;
    screen_request_status_all();
    filemarks_connect_buffer(buf);
}

// TRUE while `buf` is in the list, when it was there as `freed` was the
// count of freed records: without a record freed since, no walk is needed.
static int buf_still_exists(const buffer_rec *buf, uint32_t freed)
{
    return freed == buffer_state.buffer_free_count || buf_exists(buf);
}

// Finds or creates the buffer for `full` (see BLN_ flags). NULL when out of
// memory or autocommands aborted; the list is then unchanged.
buffer_rec *buf_find_or_create(const char_u *full_arg, const char_u *short_name,
                               linenr_t lnum, int flags)
{
    char_u *full = (char_u *)full_arg;
    buf_expand_names(&full, &short_name);

    if (full != nullptr && (flags & BLN_DUMMY) == 0) {
        buffer_rec *found = buf_find_by_full_name(full);
        if (found != nullptr) {
            uint32_t freed = buffer_state.buffer_free_count;
            mem_free(full);
            if (lnum != 0)
                buf_wininfo_store(found, current_window, lnum, 0, 0);
            opt_copy_buf_values(found, 0);
            if ((flags & BLN_LISTED) && !found->p_buflisted) {
                found->p_buflisted = 1;
                au_fire_event(EVENT_BUFADD, 0, nullptr, nullptr, found);
            }
            return buf_still_exists(found, freed) ? found : nullptr;
        }
    }

    buffer_rec *buf = nullptr;
    int reused = 0;
    if ((flags & BLN_CURBUF) && current_buffer != nullptr
        && current_buffer->full_name == nullptr && current_buffer->window_count <= 1
        && current_buffer->hold_count == 0
        && (current_buffer->line_store.block_file == nullptr
            || (current_buffer->line_store.flags & ML_EMPTY))) {
        buf = current_buffer;
        if (buf->p_buflisted)
            au_fire_event(EVENT_BUFDELETE, 0, nullptr, nullptr, buf);
        if (buf == current_buffer)
            au_fire_event(EVENT_BUFWIPEOUT, 0, nullptr, nullptr, buf);
        if (script_must_abort()) {
            mem_free(full);
            return nullptr;
        }
        if (buf == current_buffer) {
            opt_free_str(buf->p_bufhidden);
            buf->p_bufhidden = opt_empty_value;
            opt_free_str(buf->p_buftype);
            buf->p_buftype = opt_empty_value;
        }
        reused = buf == current_buffer;
        if (!reused)
            buf = nullptr;
    }
    if (buf == nullptr) {
        buf = (buffer_rec *)mem_alloc_zeroed(sizeof(buffer_rec));
        if (buf == nullptr) {
            mem_free(full);
            return nullptr;
        }
    }

    char_u *short_copy = nullptr;
    if (full != nullptr)
        short_copy = str_dup(short_name);
    if (!reused || full != nullptr) {
        mem_free(buf->full_name);
        mem_free(buf->short_name);
        buf->full_name = full;
        buf->short_name = short_copy;
    }
    buf_index_refile(buf);
    buf_clear_wininfo(buf);
    buf->window_memory = (buf_wininfo_rec *)mem_alloc_zeroed(sizeof(buf_wininfo_rec));
    if ((full != nullptr && short_copy == nullptr) || buf->window_memory == nullptr) {
        mem_free(buf->full_name);
        mem_free(buf->short_name);
        buf->full_name = nullptr;
        buf->short_name = nullptr;
        buf->display_name = nullptr;
        buf_index_remove(buf);
        if (!reused) {
            mem_free(buf->window_memory);
            mem_free(buf);
        }
        return nullptr;
    }

    int32_t number = reused ? buf->number : buf_take_number();
    if (number == 0) {
        // no number is free: no buffer is made
        mem_free(buf->full_name);
        mem_free(buf->short_name);
        buf_index_remove(buf);
        buf_clear_wininfo(buf);
        mem_free(buf);
        return nullptr;
    }
    if (reused) {
        buf_free_contents(buf, 0, 0);
        if (buf != current_buffer || script_must_abort())
            return nullptr;
        buf_free_locals(buf, 0);
        buf->keymap_state |= 1;
    } else {
        buf->scope_vars = scope_dict_new();
        // A number names one buffer: after the counter wrapped, numbers that
        // older buffers still hold are skipped.
        buf->number = number;
        buf_list_append(buf);
        opt_copy_buf_values(buf, 2);
    }

    wininfo_set_window(buf->window_memory, current_window);
    buf->window_memory->position.lnum = lnum;
    buf->display_name = buf->short_name;
    buf->undo_synced = 1;
    buf->flags = BF_CHECK_RO | BF_NEVERLOADED;
    if (flags & BLN_DUMMY)
        buf->flags |= BF_DUMMY;
    buf_clear_text(buf);
    marks_clear_buffer(buf);
    filemarks_connect_buffer(buf);
    buf->p_buflisted = (flags & BLN_LISTED) != 0;

    if (flags & BLN_DUMMY)
        return buf;
    // The events may wipe the new buffer out again.
    uint32_t freed = buffer_state.buffer_free_count;
    au_fire_event(EVENT_BUFNEW, 0, nullptr, nullptr, buf);
    if (buf_still_exists(buf, freed) && buf->p_buflisted)
        au_fire_event(EVENT_BUFADD, 0, nullptr, nullptr, buf);
    if (script_must_abort() || !buf_still_exists(buf, freed))
        return nullptr;
    return buf;
}

// The buffer becomes one empty unchanged line without a line store.
void buf_clear_text(buffer_rec *buf)
{
    buf->line_store.line_count = 1;
    buf->modified = 0;
    buf->line_store.flags = ML_EMPTY;
}

// Frees the window memory entries of `buf`.
void buf_clear_wininfo(buffer_rec *buf)
{
    while (buf->window_memory != nullptr) {
        buf_wininfo_rec *wi = buf->window_memory;
        buf->window_memory = wi->next;
        wininfo_set_window(wi, nullptr);
        fold_free_copy(wi->folds);
        if (wi->win_options != nullptr) {
            opt_clear_win_strings(wi->win_options);
            mem_free(wi->win_options);
        }
        mem_free(wi);
    }
}

// Frees the string option values of `buf`; `all` adds 'fileformat',
// 'bufhidden' and 'buftype'.
void buf_free_option_values(buffer_rec *buf, int all)
{
    char_u **strs[] = {
        &buf->p_cinoptions, &buf->p_cinkeys, &buf->p_cinwords, &buf->p_comments,
        &buf->p_commentstring, &buf->p_complete, &buf->p_completefunc, &buf->p_omnifunc,
        &buf->p_filetype, &buf->p_formatoptions, &buf->p_formatlistpat, &buf->p_iskeyword,
        &buf->p_define, &buf->p_include, &buf->p_includeexpr, &buf->p_indentexpr,
        &buf->p_indentkeys, &buf->p_formatexpr, &buf->p_key, &buf->p_keywordprg,
        &buf->p_matchpairs, &buf->p_nrformats, &buf->p_quoteescape, &buf->p_suffixesadd,
        &buf->p_syntax, &buf->p_keymap, &buf->p_grepprg, &buf->p_makeprg,
        &buf->p_errorformat, &buf->p_equalprg, &buf->p_path, &buf->p_tags,
        &buf->p_dictionary, &buf->p_thesaurus, &buf->syntax_block.p_spc,
        &buf->syntax_block.p_spf, &buf->syntax_block.p_spl,
    };
    for (char_u **p : strs) {
        opt_free_str(*p);
        *p = opt_empty_value;
    }
    grow_array_clear(&buf->syntax_block.spell_langs);
    mem_free(buf->syntax_block.spell_cap_prog);
    buf->syntax_block.spell_cap_prog = nullptr;
    if (all) {
        char_u **more[] = {&buf->p_fileformat, &buf->p_bufhidden, &buf->p_buftype};
        for (char_u **p : more) {
            opt_free_str(*p);
            *p = opt_empty_value;
        }
    }
    keymap_free_entries(buf);
    buf->p_autoread = -1;
}

// Frees what belongs to the buffer but not to its text: with options the
// window memory and option values.
void buf_free_locals(buffer_rec *buf, int with_options)
{
    if (with_options) {
        buf_clear_wininfo(buf);
        buf_free_option_values(buf, 1);
    }
    usercmd_free_all(&buf->local_user_cmds);
    memset(&buf->local_user_cmds, 0, sizeof buf->local_user_cmds);
    map_clear_mode(MAP_ALL_MODES, 1, 0, buf);
    map_clear_mode(MAP_ALL_MODES, 1, 1, buf);
    mem_free(buf->local_mappings);
    buf->local_mappings = nullptr;
    sign_remove_all_from_buffer(buf);
    scope_dict_clear(&buf->scope_vars);
}

// Frees the record itself with what it still owns.
void buf_free_record(buffer_rec *buf)
{
    // A window still pointing at the record (its caller gives it another
    // buffer next) leaves the record's list of windows now: that list
    // goes with the record.
    for (window_rec *w = buf->first_showing, *next; w != nullptr; w = next) {
        next = w->showing_next;
        w->showing_prev = w->showing_next = nullptr;
        w->showing_linked = 0;
    }
    buf->first_showing = nullptr;
    // The compared buffers of every tab page let go of it too: an
    // autocommand of its unloading may have put it back there.
    diff_buffer_removed(buf);
    buf_index_remove(buf);
    au_remove_buffer_local(buf);
    buf_free_locals(buf, 1);
    scope_dict_free(buf->scope_vars);
    syn_block_clear(&buf->syntax_block);
    mem_free(buf->uline_text);
    mem_free(buf->change_list);
    mem_free(buf->jump_windows);
    mem_free(buf);
    ++buffer_state.buffer_free_count;
}

// Fires the unload events and frees the text, undo and line store.
void buf_free_contents(buffer_rec *buf, int del, int wipe)
{
    buffer_rec *was_current = current_buffer;
    au_fire_event(EVENT_BUFUNLOAD, 0, buf->display_name, buf->display_name, buf);
    if (!buf_exists(buf))
        return;
    if (del && buf->p_buflisted) {
        au_fire_event(EVENT_BUFDELETE, 0, buf->display_name, buf->display_name, buf);
        if (!buf_exists(buf))
            return;
    }
    if (wipe) {
        au_fire_event(EVENT_BUFWIPEOUT, 0, buf->display_name, buf->display_name, buf);
        if (!buf_exists(buf))
            return;
    }
    if (script_must_abort() || (buf == current_buffer && was_current != buf))
        return;
    u_free_all(buf);
    ml_close_buffer(buf, 1);
    syn_buffer_text_freed(buf);
    buf->line_store.line_count = 0;
    buf->flags &= (uint16_t)~(BF_READERR | BF_READ_INTERRUPTED);
}

void buf_hold(buffer_rec *buf)
{
    assert(buf != nullptr && buf->hold_count >= 0);
    ++buf->hold_count;
}

void buf_let_go(buffer_rec *buf)
{
    assert(buf != nullptr && buf->hold_count > 0);
    --buf->hold_count;
}

int buf_is_held(const buffer_rec *buf, int report)
{
    if (buf->hold_count == 0)
        return 0;
    if (report)
        emsg_show("E937: Attempt to delete a buffer that is in use");
    return 1;
}

void buf_hold_borrowed(buffer_rec *buf, buffer_rec *kept, window_rec *win)
{
    if (buf != nullptr)
        buf_hold(buf);
    if (kept != nullptr)
        buf_hold(kept);
    if (win != nullptr)
        win_hold(win);
    ++buffer_state.buffer_switch_lock;
}

void buf_let_go_borrowed(buffer_rec *buf, buffer_rec *kept, window_rec *win)
{
    --buffer_state.buffer_switch_lock;
    if (win != nullptr)
        win_let_go(win);
    if (kept != nullptr)
        buf_let_go(kept);
    if (buf != nullptr)
        buf_let_go(buf);
}

// TRUE when a window other than `win` (whose caller puts another buffer
// in it) shows `buf`.
static int buf_shown_elsewhere(const buffer_rec *buf, window_rec *win)
{
    for (window_rec *w = buf->first_showing; w != nullptr; w = w->showing_next)
        if (w != win)
            return 1;
    return 0;
}

// A window stops showing `buf`: hide (0), unload (2), delete (3) or wipe
// out (4) it; 'bufhidden' may ask for more.
void buf_close_in_window(int action, buffer_rec *buf, window_rec *win)
{
    if (buf == nullptr)
        return;
    int unload = action != 0;
    int del = action == DOBUF_DEL || action == DOBUF_WIPE;
    int wipe = action == DOBUF_WIPE;
    const char *bh = (const char *)buf->p_bufhidden;
    if (bh != nullptr && strcmp(bh, "delete") == 0)
        del = unload = 1;
    else if (bh != nullptr && strcmp(bh, "wipe") == 0)
        del = unload = wipe = 1;
    else if (bh != nullptr && strcmp(bh, "unload") == 0)
        unload = 1;
    // A held buffer is only hidden: the command holding it reads it on.
    if (buf->hold_count > 0)
        unload = del = wipe = 0;

    if (win != nullptr) {
        if (buf->window_count == 1)
            buf->last_cursor = win->cursor;
        buf_wininfo_store(buf, win, win->cursor.lnum == 1 ? 0 : win->cursor.lnum,
                          win->cursor.col, 1);
    }
    if (buf->window_count == 1) {
        au_fire_event(EVENT_BUFWINLEAVE, 0, buf->display_name, buf->display_name, buf);
        if (!buf_exists(buf) || script_must_abort())
            return;
        if (!unload) {
            au_fire_event(EVENT_BUFHIDDEN, 0, buf->display_name, buf->display_name, buf);
            if (!buf_exists(buf) || script_must_abort())
                return;
        }
    }
    if (buf->window_count > 0)
        buf->window_count--;
    if (buf->window_count > 0 || !unload)
        return;
    if (buf->full_name == nullptr)
        del = 1;

    buffer_rec *was_current = current_buffer;
    buf->window_count++;
    diff_buffer_removed(buf);
    buf_free_contents(buf, del, wipe);
    if (!buf_exists(buf) || script_must_abort())
        return;
    // Its autocommands may have compared it again ("diffthis"): an unloaded
    // buffer takes no part.
    diff_buffer_removed(buf);
    buf->window_count--;
    if (buf == current_buffer && was_current != buf)
        return;
    buf_autochdir();

    // A window that autocommands made show the buffer keeps it as a deleted
    // buffer: the record is freed only when no window can point to it.
    if (wipe && buf_shown_elsewhere(buf, win))
        wipe = 0;
    if (wipe) {
        mem_free(buf->full_name);
        mem_free(buf->short_name);
        buf->full_name = buf->short_name = buf->display_name = nullptr;
        buf_index_remove(buf);
        buf_list_unlink(buf);
        if (current_buffer == buf)
            current_buffer = nullptr;
        buf_free_record(buf);
        return;
    }
    if (del) {
        buf_free_locals(buf, 1);
        buf->flags = BF_CHECK_RO | BF_NEVERLOADED;
        buf->options_initialised = 0;
    }
    buf_clear_text(buf);
    if (del)
        buf->p_buflisted = 0;
}

void buf_keep_window_showing(window_rec *win, buffer_rec *closed)
{
    if (win == nullptr || win->buffer != closed)
        return;
    if (buf_exists(closed) && closed->line_store.block_file != nullptr) {
        closed->window_count++;
        return;
    }
    buffer_rec *other = buffer_state.buffer_list_head;
    while (other != nullptr && other->line_store.block_file == nullptr)
        other = other->next;
    if (win == current_window) {
        if (other == nullptr)
            other = buf_exists(closed) ? closed : buffer_state.buffer_list_head;
        if (other == nullptr)
            other = buf_find_or_create(nullptr, nullptr, 1, BLN_LISTED);
        if (other != nullptr)
            buf_enter(other);
        return;
    }
    if (other == nullptr)
        other = buf_exists(closed) ? closed : buffer_state.buffer_list_head;
    if (other != nullptr) {
        win_set_buffer(win, other);
        other->window_count++;
    }
}

// Wipes `buf` out; the last number handed out is handed out again.
void buf_wipe_out(buffer_rec *buf, int keep_autocmds)
{
    if (buf->number == buffer_state.next_buffer_number - 1)
        buffer_state.next_buffer_number--;
    if (!keep_autocmds)
        autocmd_state.au_blocked_count++;
    buf_close_in_window(DOBUF_WIPE, buf, nullptr);
    if (!keep_autocmds)
        autocmd_state.au_blocked_count--;
}

// Stores `win`'s cursor (and with copy_options its options) in the
// buffer's memory, most recent first.
void buf_wininfo_store(buffer_rec *buf, window_rec *win, linenr_t lnum, colnr_t col,
                       int copy_options)
{
    // a window that no buffer remembers (one just split off) is not
    // looked for along the buffer's memory: a buffer shown in one window
    // after another keeps an entry for each of them
    buf_wininfo_rec *wi = win != nullptr && win->first_wininfo == nullptr ? nullptr : buf->window_memory;
    while (wi != nullptr && wi->window != win)
        wi = wi->next;
    if (wi != nullptr) {
        if (wi->prev != nullptr)
            wi->prev->next = wi->next;
        else
            buf->window_memory = wi->next;
        if (wi->next != nullptr)
            wi->next->prev = wi->prev;
    } else {
        wi = (buf_wininfo_rec *)mem_alloc_zeroed(sizeof(buf_wininfo_rec));
        if (wi == nullptr)
            return;
        wininfo_set_window(wi, win);
        if (lnum == 0)
            lnum = 1;
    }
    if (lnum != 0) {
        wi->position.lnum = lnum;
        wi->position.col = col;
    }
    if (copy_options) {
        // the window's local options and folds, given back when the buffer
        // is shown in this window again
        if (wi->win_options == nullptr)
            wi->win_options = static_cast<win_options_rec *>(mem_alloc_zeroed(sizeof(win_options_rec)));
        else
            opt_clear_win_strings(wi->win_options);
        fold_free_copy(wi->folds);
        wi->folds = fold_save_copy(win, &wi->folds_touched);
        wi->options_valid = 0;
        if (wi->win_options != nullptr) {
            opt_copy_win_values(&win->options, wi->win_options);
            wi->options_valid = 1;
        }
    }
    wi->next = buf->window_memory;
    wi->prev = nullptr;
    if (buf->window_memory != nullptr)
        buf->window_memory->prev = wi;
    buf->window_memory = wi;
}

void buf_wininfo_forget_window(window_rec *win)
{
    while (win->first_wininfo != nullptr)
        wininfo_set_window(win->first_wininfo, nullptr);
}

// The entry of the current window, else the most recent one, else NULL.
buf_wininfo_rec *buf_wininfo_find(buffer_rec *buf)
{
    for (buf_wininfo_rec *wi = buf->window_memory; wi != nullptr; wi = wi->next)
        if (wi->window == current_window)
            return wi;
    return buf->window_memory;
}

// The remembered position for the current window; never NULL.
pos_rec *buf_remembered_pos(buffer_rec *buf)
{
    buf_wininfo_rec *wi = buf_wininfo_find(buf);
    if (wi != nullptr)
        return &wi->position;
    return (pos_rec *)&default_pos;
}

linenr_t buf_remembered_line(buffer_rec *buf)
{
    linenr_t l = buf_remembered_pos(buf)->lnum;
    return l > 0 ? l : 1;
}

// Remembers the current window's cursor for the current buffer.
void buf_remember_cursor(void)
{
    if (current_buffer != nullptr && current_window != nullptr)
        buf_wininfo_store(current_buffer, current_window, current_window->cursor.lnum,
                          current_window->cursor.col, 1);
}

// Puts the cursor at the remembered position, clamped to the buffer.
void buf_restore_cursor(void)
{
    if (current_window == nullptr || current_buffer == nullptr)
        return;
    pos_rec *p = buf_remembered_pos(current_buffer);
    linenr_t l = p->lnum < 1 ? 1 : p->lnum;
    if (l > current_buffer->line_store.line_count)
        l = current_buffer->line_store.line_count;
    current_window->cursor.lnum = l < 1 ? 1 : l;
    current_window->cursor.col = 0;
    if (!opt_global.p_sol && current_buffer->line_store.block_file != nullptr) {
        size_t len = ustrlen(ml_get(current_buffer, current_window->cursor.lnum, 0));
        colnr_t c = p->col;
        if ((size_t)c > len)
            c = (colnr_t)len;
        current_window->cursor.col = c;
    }
    current_window->cursor.coladd = 0;
}

void buf_restore_win_options(buffer_rec *buf)
{
    window_rec *wp = current_window;
    if (wp == nullptr)
        return;
    // The options and folds the buffer had in this window (or, when it was
    // never shown here, in the window it was shown in last); else the
    // window's values for new buffers and no folds.
    buf_wininfo_rec *wi = buf_wininfo_find(buf);
    opt_clear_win_strings(&wp->options);
    if (wi != nullptr && wi->options_valid) {
        opt_copy_win_values(wi->win_options, &wp->options);
        fold_restore_copy(wp, wi->folds, wi->folds_touched);
    } else {
        opt_copy_win_values(&wp->options_global, &wp->options);
        fold_restore_copy(wp, nullptr, 0);
    }
    // Every buffer entered for editing starts at 'foldlevelstart' (when it
    // is set), whichever command brought it into the window.
    if (opt_global.p_fdls >= 0)
        wp->options.p_foldlevel = opt_global.p_fdls;
    // What the window knew of its lines (heights, closed folds, where the
    // cursor line sits) was about the buffer it showed before.
    view_layout_changed_cur();
    // a window with 'spell' on gets the language list of the buffer
    if (wp->buffer == buf)
        spell_window_changed(wp);
}

// Enters `buf` in the current window after leaving the current buffer.
void buf_set_current(buffer_rec *buf, int action)
{
    buffer_rec *prev = current_buffer;
    window_rec *win = current_window;
    // The position left is a place to jump back to.
    if (current_window != nullptr && prev != nullptr)
        mark_save_context();
    // Visual mode ends with the buffer its area belongs to.
    visual_abort_clear_reselect();
    if (current_window != nullptr && prev != nullptr)
        current_window->alternate_buffer = prev->number;
    buf_remember_cursor();
    if (prev != nullptr) {
        au_fire_event(EVENT_BUFLEAVE, 0, nullptr, nullptr, prev);
        // Autocommands that went to another window took the change away.
        if (current_window != win)
            return;
        if (buf_exists(prev) && !script_must_abort()) {
            // Hidden, not unloaded: by 'bufhidden' "hide", 'hidden' or
            // the ":hide" modifier of the command that left it.
            int hide = action == DOBUF_SPLIT || opt_global.p_hid || cmdmod.hide
                       || (prev->p_bufhidden && strcmp((char *)prev->p_bufhidden, "hide") == 0);
            int how;
            if (action >= DOBUF_UNLOAD)
                how = action;
            else if (hide)
                how = 0;
            else
                how = prev->modified ? 0 : DOBUF_UNLOAD;
            buf_close_in_window(how, prev, current_window);
            // The window that stopped showing prev gets buf, also when
            // autocommands went to another window meanwhile; a window
            // closed or in another tab page keeps what it has.
            if (!win_pointer_valid(win)) {
                if (win_pointer_valid_anywhere(win))
                    buf_keep_window_showing(win, prev);
                return;
            }
            win_return_quietly(win);
        }
    }
    if (buf_exists(buf) && !script_must_abort())
        buf_enter(buf);
    else if (prev != nullptr && current_window == win)
        buf_keep_window_showing(win, prev);
}

// Makes `buf` the current window's buffer, loading it when needed.
void buf_enter(buffer_rec *buf)
{
    opt_copy_buf_values(buf, 1 | 4);
    buf_restore_win_options(buf);
    if (current_window != nullptr) {
        syn_window_drop_own_block(current_window);
        win_set_buffer(current_window, buf);
    }
    current_buffer = buf;
    buf->window_count++;
    statusline_state.title_needs_update = 1;
    spell_window_changed(current_window);
    if (current_window != nullptr) {
        current_window->cursor = default_pos;
        current_window->cursor.lnum = 1;
    }
    // Autocommands from here on may wipe `buf` out or make another buffer
    // current: each step checks that it is still there.
    if (buf->line_store.block_file != nullptr) {
        buffer_state.fileinfo_pending = 1;
        buf_check_file_changed(0, buf);
        if (current_window != nullptr)
            view_set_topline_win(current_window, 1, 0);
        if (buf_exists(buf))
            au_fire_event(EVENT_BUFENTER, 0, nullptr, nullptr, buf);
        if (buf_exists(buf))
            au_fire_event(EVENT_BUFWINENTER, 0, nullptr, nullptr, buf);
    } else {
        if (buf->p_filetype == nullptr || *buf->p_filetype == 0)
            buffer_state.filetype_already_set = 0;
        buf_load_current(0, nullptr);
    }
    if (current_window != nullptr && current_window->cursor.lnum == 1)
        buf_restore_cursor();
    // the window may now show another file than its current argument
    if (current_window != nullptr && current_window->buffer != nullptr)
        arglist_check_win_current(current_window);
    // Unless autocommands chose a top line, a cursor on a line below the
    // first screenful (the remembered one) is shown on the window's last
    // row, with 'scrolloff' rows below it, not centred.
    if (current_window != nullptr && current_window->buffer == buf && current_buffer == buf
        && current_window->topline == 1 && current_window->height > 0)
        view_cursor_line_to_bottom(0, 1);
    buf_autochdir();
    keymap_load_pending(buf);
    screen_request_redraw(40);
}

// Loads the current buffer from its file, or from standard input; OK or FAIL.
int buf_load_current(int read_stdin, excmd_arg_rec *eap)
{
    buffer_rec *buf = current_buffer;
    // Loaded meanwhile by autocommands: a second line store would lose the
    // first.
    if (buf->line_store.block_file != nullptr)
        return OK;
    if (main_state.readonly_mode && buf->full_name != nullptr && (buf->flags & BF_NEVERLOADED))
        buf->p_readonly = 1;
    if (!ml_create(buf)) {
        buf_close_in_window(0, buf, nullptr);
        buffer_rec *other = buffer_state.buffer_list_head;
        while (other != nullptr && other->line_store.block_file == nullptr)
            other = other->next;
        if (other == nullptr) {
            emsg_show((const char_u *)"E82: Cannot allocate any buffer, exiting...");
            fflush(nullptr);
            _exit(2);
        }
        emsg_show((const char_u *)"E83: Cannot allocate buffer, using other one...");
        buf_enter(other);
        return FAIL;
    }
    modified_set_by_option = 0;
    // The text is shown from its first line, unless the read's
    // autocommands choose another top line (a jump to the last position, a
    // restored view): that one is kept.
    window_rec *win = current_window;
    if (win != nullptr && win->buffer == buf)
        view_set_topline_win(win, 1, 0);

    int retval = OK;
    if (buf->full_name != nullptr) {
        retval = file_read_into_buffer(0, 0, MAXLNUM, eap, READ_NEW, buf->short_name,
                                       buf->full_name);
    } else if (read_stdin) {
        int16_t save_bin = buf->p_binary;
        buf->p_binary = 1;
        retval = file_read_into_buffer(0, 0, MAXLNUM, nullptr, READ_NEW | READ_STDIN,
                                       nullptr, nullptr);
        // the read's autocommands may have wiped the buffer out or made
        // another one current
        if (buf_exists(buf))
            buf->p_binary = save_bin;
        if (retval == OK && buf_exists(buf) && buf == current_buffer) {
            linenr_t n = buf->line_store.line_count;
            if (file_read_into_buffer(n, 0, MAXLNUM, eap, READ_BUFFER, nullptr, nullptr)
                == OK) {
                for (linenr_t i = 0; i < n; i++)
                    ml_remove_line(1, 0);
            } else {
                while (buf->line_store.line_count > n)
                    ml_remove_line(n + 1, 0);
            }
            if (current_window != nullptr) {
                current_window->cursor.lnum = 1;
                current_window->cursor.col = 0;
            }
            au_fire_event(EVENT_STDINREADPOST, 0, nullptr, nullptr, buf);
        }
    }
    if (!buf_exists(buf))
        return retval;

    // A load that failed or was aborted (at the swap-file question) holds
    // nothing of the file: marking it modified would offer to write the
    // empty text over the file.
    if (read_stdin && !main_state.readonly_mode && !(buf->line_store.flags & ML_EMPTY))
        buf->modified = 1;
    else if (retval == FAIL)
        buf->modified = 0;
    else if (modified_set_by_option || interrupt_flag || script_must_abort())
        buf->modified = 1;
    else if (retval == OK)
        buf->modified = 0;
    // The swap file says so too (E325 shows it to the next editor).
    if (buf->modified)
        ml_update_block0_flags(buf);
    buf->start_eol = buf->p_endofline;
    diff_outdated_for_buffer(buf);
    buf->start_fileformat = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
    if (script_must_abort())
        buf->flags |= BF_READERR;

    if (current_window != nullptr && current_window->buffer == buf) {
        window_rec *wp = current_window;
        if (wp != win || (wp->topline == 1 && wp->topfill == 0))
            view_set_topline_win(wp, 1, 0);
        else
            view_set_topline_win(wp, wp->topline < buf->line_store.line_count ? wp->topline
                                                                                : buf->line_store.line_count,
                                 wp->topfill);
    }
    au_fire_event(EVENT_BUFENTER, 0, nullptr, nullptr, buf);
    if (retval == OK && buf_exists(buf) && buf->line_store.block_file != nullptr) {
        // The autocommands may have made another buffer current.
        au_save_rec save;
        au_switch_to_buffer(&save, buf);
        modeline_check_buffer(0);
        if (buf_exists(buf)) {
            buf->flags &= (uint16_t)~(BF_CHECK_RO | BF_NEVERLOADED);
            au_fire_event(EVENT_BUFWINENTER, 0, nullptr, nullptr, buf);
        }
        au_switch_back(&save);
    }
    return retval;
}

// An allocated copy of buffer n's name with the home directory as "~",
// or NULL when there is no such buffer or name.
char_u *buf_name_by_number(int n, int full, int help_tail)
{
    buffer_rec *buf = buf_find_by_number(n);
    if (buf == nullptr)
        return nullptr;
    const char_u *name = full ? buf->full_name : buf->display_name;
    if (name == nullptr)
        return nullptr;
    char_u tmp[NAME_BUFFER_SIZE + 1];
    path_home_to_tilde(sizeof tmp, 1, tmp, name, help_tail ? buf : nullptr);
    return str_dup(tmp);
}

static char_u *special_name(const char *s)
{
    return const_cast<char_u *>(reinterpret_cast<const char_u *>(s));
}

// The window that shows buf: the current one when it does, else the first
// in any tab page; NULL when none does.
static window_rec *window_showing(const buffer_rec *buf)
{
    if (current_window != nullptr && current_window->buffer == buf)
        return current_window;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
        for (window_rec *wp = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window; wp != nullptr;
             wp = wp->next)
            if (wp->buffer == buf)
                return wp;
    return nullptr;
}

// A quickfix-type buffer is a location list when a window that shows it
// refers to a location list; a "nofile" or "acwrite" buffer is a scratch
// buffer, shown by its short name when it has one.
char_u *buf_special_name(buffer_rec *buf)
{
    assert(buf != nullptr);
    if (buf_type_is_quickfix(buf)) {
        window_rec *wp = window_showing(buf);
        return special_name(wp != nullptr && wp->location_list_ref != nullptr ? "[Location List]"
                                                                               : "[Quickfix List]");
    }
    if (buf_type_is_nofile(buf))
        return buf->short_name != nullptr ? buf->short_name : special_name("[Scratch]");
    if (buf->full_name == nullptr)
        return special_name("[No Name]");
    return nullptr;
}

void buf_set_listed(int listed)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || (buf->p_buflisted != 0) == (listed != 0))
        return;
    buf->p_buflisted = listed ? 1 : 0;
    au_fire_event(listed ? EVENT_BUFADD : EVENT_BUFDELETE, 1, nullptr, nullptr, buf);
}

buffer_rec *buf_set_alternate_file(linenr_t lnum, const char_u *full, const char_u *short_name)
{
    buffer_rec *buf = buf_find_or_create(full, short_name, lnum, 0);
    if (buf != nullptr && !cmdmod.keepalt && current_window != nullptr)
        current_window->alternate_buffer = buf->number;
    return buf;
}

char_u *buf_get_alternate_name(int report)
{
    buffer_rec *buf = current_window != nullptr && current_window->alternate_buffer != 0
                          ? buf_find_by_number(current_window->alternate_buffer)
                          : nullptr;
    if (buf == nullptr || buf->full_name == nullptr) {
        if (report)
            emsg_show((const char_u *)"E23: No alternate file");
        return nullptr;
    }
    return buf->full_name;
}
