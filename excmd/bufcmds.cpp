// The buffer commands: going to a buffer by number, name pattern or
// position (":buffer", ":bnext", ":blast", ...), unloading, deleting and
// wiping out buffers (":bunload", ":bdelete", ":bwipeout") and listing them
// (":ls").
#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd/bufcmds.h"
#include "excmd/cmdtable.h"
#include "editing/typeahead.h"
#include "pattern/regexp.h"
#include "script/funcs.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/bufedit.h"
#include "storage/mark.h"
#include "storage/swapname.h"

// Longest name shown in one ":ls" entry, and the room of one entry.
constexpr int LS_NAME_MAX = 256;
constexpr int LS_ENTRY_SIZE = 1005;
constexpr int LS_NAME_COLUMN = 40;
// ":ball" without a count: windows for every buffer there is.
constexpr int BALL_COUNT_MAX = 9999;

static int buf_is_loaded(const buffer_rec *buf)
{
    return buf->line_store.block_file != nullptr;
}

static buffer_rec *buf_step(buffer_rec *buf, int dir)
{
    if (dir > 0)
        return buf->next != nullptr ? buf->next : buffer_state.buffer_list_head;
    return buf->prev != nullptr ? buf->prev : buffer_state.buffer_list_tail;
}

// Closes `buf` with the action when it is not current and shows nowhere.
static void buf_close_if_unshown(int action, buffer_rec *buf)
{
    if (buf_exists(buf) && buf != current_buffer && buf->window_count == 0)
        buf_close_in_window(action, buf, nullptr);
}

// The buffer to show in the only window instead of the current one, which
// is going away.
static buffer_rec *buf_pick_replacement(buffer_rec *buf)
{
    if (au_entering_buffer != nullptr && buf_exists(au_entering_buffer)
        && au_entering_buffer != buf)
        return au_entering_buffer;
    buffer_rec *unloaded = nullptr;
    window_rec *wp = current_window;
    if (wp->jump_count > 0) {
        int i = wp->jump_index < wp->jump_count ? wp->jump_index : wp->jump_count - 1;
        for (int n = 0; n < wp->jump_count; n++, i = i == 0 ? wp->jump_count - 1 : i - 1) {
            buffer_rec *bp = buf_find_by_number(wp->jumps[i].fnum);
            if (bp == nullptr || bp == buf || !bp->p_buflisted || wp->jumps[i].fnum == 0)
                continue;
            if (buf_is_loaded(bp))
                return bp;
            if (unloaded == nullptr)
                unloaded = bp;
        }
    }
    for (int dir = 1; dir >= -1; dir -= 2) {
        for (buffer_rec *bp = dir > 0 ? buf->next : buf->prev; bp != nullptr;
             bp = dir > 0 ? bp->next : bp->prev) {
            if (!bp->p_buflisted)
                continue;
            if (buf_is_loaded(bp))
                return bp;
            if (unloaded == nullptr)
                unloaded = bp;
        }
    }
    if (unloaded != nullptr)
        return unloaded;
    for (buffer_rec *bp = buffer_state.buffer_list_head; bp != nullptr; bp = bp->next)
        if (bp->p_buflisted && bp != buf)
            return bp;
    return buf->next != nullptr ? buf->next : buf->prev;
}

// Unloads, deletes or wipes out `buf` (action 2, 3 or 4): OK or FAIL.
static int buf_unload_one(int action, buffer_rec *buf, int force)
{
    if (buf_is_held(buf, 1))
        return FAIL;
    if (action != DOBUF_WIPE && !buf_is_loaded(buf) && !buf->p_buflisted)
        return FAIL;
    if (!force && buf_is_modified(buf)) {
        if ((p_confirm || cmdmod.confirm) && opt_global.p_write) {
            buf_ask_save_changes(0, buf);
            if (!buf_exists(buf) || buf_is_modified(buf))
                return FAIL;
        } else {
            emsg_show_long("E89: No write since last change for buffer %ld (add ! to override)",
                           buf->number);
            return FAIL;
        }
    }
    buffer_rec *other = buffer_state.buffer_list_head;
    while (other != nullptr && (other == buf || !other->p_buflisted))
        other = other->next;
    if (other == nullptr && buf == current_buffer) {
        if (action == DOBUF_UNLOAD) {
            emsg_show("E90: Cannot unload last buffer");
            return FAIL;
        }
        win_close_buffer_windows(1, buf);
        mark_save_context();
        int result = edit_file_in_window(0, nullptr, nullptr, nullptr, 1,
                                         force ? ECMD_FORCEIT : 0);
        buf_close_if_unshown(action, buf);
        return result;
    }
    // Each window the closes enter may show the buffer again by its
    // autocommands: after a round of closes, a buffer still shown is not
    // unloaded.
    int closes_left = win_count_all_tabs();
    for (;;) {
        if (buf != current_buffer) {
            win_close_buffer_windows(0, buf);
            if (buf_exists(buf) && buf->window_count > 0)
                return FAIL;
            buf_close_if_unshown(action, buf);
            return OK;
        }
        if (win_is_only_one() || current_window->hold_count > 0)
            break;
        if (closes_left-- <= 0)
            return FAIL;
        win_close_window(current_window, 0);
    }
    buffer_rec *target = buf_pick_replacement(buf);
    if (target == nullptr)
        return FAIL;
    buf_set_current(target, action);
    return script_must_abort() ? FAIL : OK;
}

int buf_do_command(int action, int start, int dir, int count, int force)
{
    int unload = action == DOBUF_UNLOAD || action == DOBUF_DEL || action == DOBUF_WIPE;
    buffer_rec *buf = start == BUF_START_FIRST  ? buffer_state.buffer_list_head
                      : start == BUF_START_LAST ? buffer_state.buffer_list_tail
                                                : current_buffer;
    if (start == BUF_START_MODIFIED) {
        // The stops (the changed buffers and the current one) make a
        // circle: a count of whole circles ends where it began.
        int stops = 0;
        for (buffer_rec *bp = buffer_state.buffer_list_head; bp != nullptr; bp = bp->next)
            if (bp == current_buffer || buf_is_modified(bp))
                ++stops;
        if (stops > 0)
            count %= stops;
        while (count-- > 0) {
            do
                buf = buf_step(buf, 1);
            while (buf != current_buffer && !buf_is_modified(buf));
        }
        if (!buf_is_modified(buf)) {
            emsg_show("E84: No modified buffer found");
            return FAIL;
        }
    } else if (start == BUF_START_FIRST && count > 0) {
        buf = buf_find_by_number(count);
    } else {
        // Counts only listed buffers (all when unloading); a start that is
        // not listed moves on to a listed one. The buffers counted come
        // round in a circle: whole circles beyond the first are left out.
        // (counting stops once the count is reached: nothing is left out)
        int counted = 0;
        for (buffer_rec *bp = buffer_state.buffer_list_head; bp != nullptr && counted < count; bp = bp->next)
            if (unload || bp->p_buflisted)
                ++counted;
        if (counted > 0 && count > counted)
            count = (count - 1) % counted + 1;
        buffer_rec *circle = nullptr;
        while (buf != nullptr && (count > 0 || (!unload && !buf->p_buflisted && circle != buf))) {
            if (circle == nullptr)
                circle = buf;
            buf = buf_step(buf, dir);
            if (unload || buf->p_buflisted) {
                --count;
                circle = nullptr;
            }
            if (circle == buf) {
                emsg_show("E85: There is no listed buffer");
                return FAIL;
            }
        }
    }
    if (buf == nullptr) {
        if (start == BUF_START_FIRST) {
            if (!unload)
                emsg_show_long("E86: Buffer %ld does not exist", count);
        } else if (dir > 0) {
            emsg_show("E87: Cannot go beyond last buffer");
        } else {
            emsg_show("E88: Cannot go before first buffer");
        }
        return FAIL;
    }
    if (unload)
        return buf_unload_one(action, buf, force);
    if (action == DOBUF_SPLIT) {
        if (opt_global.p_swb != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_swb), 'o') != nullptr
            && win_enter_first_showing(buf) != nullptr)
            return OK;
        if (opt_global.p_swb != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_swb), 'a') != nullptr
            && win_enter_any_tab_showing(buf) != nullptr)
            return OK;
        if (!win_new_by_split(0, 0))
            return FAIL;
    }
    if (buf == current_buffer)
        return OK;
    if (action == DOBUF_GOTO && !buf_may_abandon(force, current_buffer)) {
        if ((p_confirm || cmdmod.confirm) && opt_global.p_write) {
            buf_ask_save_changes(0, current_buffer);
            if (!buf_exists(buf))
                return FAIL;
        }
        if (buf_is_modified(current_buffer)) {
            emsg_show("E37: No write since last change (add ! to override)");
            return FAIL;
        }
    }
    buf_set_current(buf, action);
    if (action == DOBUF_SPLIT)
        current_window->options.p_scrollbind = 0;
    return script_must_abort() ? FAIL : OK;
}

void buf_go_by_command(int start, int dir, int count, excmd_arg_rec *eap)
{
    buffer_rec *previous = current_buffer;
    swap_exists_choice = 1;
    int split = excmd_table[eap->command_index].name[0] == 's';
    buf_do_command(split ? DOBUF_SPLIT : DOBUF_GOTO, start, dir, count, eap->bang);
    if (swap_exists_choice == 2 && split) {
        buf_close_window_after_swap_quit(current_window);
    } else {
        buf_apply_swap_choice(previous);
    }
}

// ---- names and patterns ----

// The name when the compiled pattern matches it as it is or with the home
// directory as "~" (case ignored), else NULL.
static const char_u *fname_match_ic(regprog_rec *prog, const char_u *name)
{
    if (name == nullptr)
        return nullptr;
    regmatch_rec rm{};
    rm.prog = prog;
    rm.ignore_case = 1;
    if (regex_match_in_string(&rm, name, 0))
        return name;
    char_u *home = path_home_to_tilde_copy(nullptr, name);
    int found = home != nullptr && regex_match_in_string(&rm, home, 0);
    mem_free(home);
    return found ? name : nullptr;
}

static const char_u *buf_name_match(regprog_rec *prog, buffer_rec *buf)
{
    const char_u *match = fname_match_ic(prog, buf->short_name);
    return match != nullptr ? match : fname_match_ic(prog, buf->full_name);
}

// One attempt of a name pattern over the buffers of a class (listed or
// not): the number of the one buffer whose short or full name the compiled
// pattern matches, -1 for none, -2 for more than one.
static int attempt_by_regex(regprog_rec *prog, int listed)
{
    int found = -1;
    for (buffer_rec *bp = buffer_state.buffer_list_head; bp != nullptr; bp = bp->next) {
        if ((bp->p_buflisted != 0) != (listed != 0) || buf_name_match(prog, bp) == nullptr)
            continue;
        if (found != -1)
            return -2;
        found = bp->number;
    }
    return found;
}

// A file pattern that stands for itself: printable ASCII without the
// wildcards, braces, escapes and "~" of a file pattern and without what
// is special in the expression made of it. Its expression matches a name
// when the text, case folded with "/" for either separator, is in the
// name (at its start with "^", at its end with "$"); the name as it reads
// with the home directory as "~" adds nothing, since the text holds no "~".
static int pattern_is_plain(const char_u *p, const char_u *end)
{
    for (; p < end; ++p) {
        int c = *p;
        if (c < 0x20 || c > 0x7e || std::strchr("*?[]{}\\~^$", c) != nullptr)
            return 0;
        // without 'magic' the "\." made of a "." matches any character
        if (c == '.' && !opt_global.p_magic)
            return 0;
    }
    return 1;
}

// What attempt_by_plain() looks for, and what it found so far.
struct plain_attempt_rec {
    const char_u *text;
    size_t len;
    int at_start, at_end;
    int listed;
    int found;   // as attempt_by_regex() returns
};

// Whether the first n bytes at a and b are the same, case folded.
static int folded_equal(const char_u *a, const char_u *b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (buf_names_fold(a[i]) != buf_names_fold(b[i]))
            return 0;
    return 1;
}

static int plain_in_name(const char_u *name, const plain_attempt_rec *pa)
{
    if (name == nullptr)
        return 0;
    size_t n = std::strlen(reinterpret_cast<const char *>(name));
    if (n < pa->len || (pa->at_start && pa->at_end && n != pa->len))
        return 0;
    if (pa->at_start)
        return folded_equal(name, pa->text, pa->len);
    if (pa->at_end)
        return folded_equal(name + n - pa->len, pa->text, pa->len);
    // (the first byte is looked at before the rest)
    assert(pa->len > 0);
    int first = buf_names_fold(pa->text[0]);
    for (size_t i = 0; i + pa->len <= n; ++i)
        if (buf_names_fold(name[i]) == first && folded_equal(name + i + 1, pa->text + 1, pa->len - 1))
            return 1;
    return 0;
}

static int plain_visit(buffer_rec *bp, void *arg)
{
    auto *pa = static_cast<plain_attempt_rec *>(arg);
    if ((bp->p_buflisted != 0) != (pa->listed != 0)
        || (!plain_in_name(bp->short_name, pa) && !plain_in_name(bp->full_name, pa)))
        return 0;
    pa->found = pa->found == -1 ? bp->number : -2;
    return pa->found == -2;
}

// attempt_by_regex() for a plain pattern, from the buffers whose names
// hold its pieces; 0 when they cannot tell.
static int attempt_by_plain(const char_u *text, size_t len, int attempt, int listed, int *found)
{
    plain_attempt_rec pa{text, len, attempt & 1, (attempt & 2) != 0, listed, -1};
    if (!buf_names_walk(text, len, plain_visit, &pa))
        return 0;
    *found = pa.found;
    return 1;
}


int buf_number_by_pattern(const char_u *pattern, const char_u *pattern_end, int unlisted)
{
    int result = -1;
    if (pattern_end == pattern + 1 && (*pattern == '%' || *pattern == '#')) {
        result = *pattern == '%' ? current_buffer->number : current_window->alternate_buffer;
        if (result <= 0)
            result = -1;
    } else {
        char_u *re = pat_file_glob_to_regex(1, pattern, pattern_end, nullptr);
        if (re == nullptr)
            return -1;
        size_t len = std::strlen(reinterpret_cast<char *>(re));
        int has_caret = re[0] == '^';
        int has_dollar = len > 0 && re[len - 1] == '$';
        int plain = pattern_is_plain(pattern, pattern_end);
        for (int listed = 1; listed >= 0 && result == -1; listed--) {
            if (!listed && !unlisted)
                break;
            for (int attempt = 0; attempt <= 3; attempt++) {
                int keep_caret = (attempt & 1) && has_caret;
                int keep_dollar = (attempt & 2) && has_dollar;
                if ((attempt & 1) && !has_caret)
                    continue;
                if ((attempt & 2) && !has_dollar)
                    continue;
                int found = -1;
                int by_pieces = plain
                                && attempt_by_plain(pattern, static_cast<size_t>(pattern_end - pattern),
                                                    attempt, listed, &found);
#ifdef NDEBUG
                if (!by_pieces) {
#else
                if (!by_pieces || buf_names_checked()) {
#endif
                    char_u *p = re + (has_caret && !keep_caret ? 1 : 0);
                    size_t plen = len - (p - re) - (has_dollar && !keep_dollar ? 1 : 0);
                    auto *copy = static_cast<char_u *>(lalloc(static_cast<uint32_t>(plen + 1), 1));
                    if (copy == nullptr) {
                        mem_free(re);
                        return -1;
                    }
                    std::memcpy(copy, p, plen);
                    copy[plen] = '\0';
                    regprog_rec *prog = regex_compile(copy, opt_global.p_magic ? RE_MAGIC : 0);
                    mem_free(copy);
                    if (prog == nullptr) {
                        mem_free(re);
                        return -1;
                    }
                    int by_regex = attempt_by_regex(prog, listed);
                    mem_free(prog);
                    // the pieces give what the expression gives
                    assert(!by_pieces || by_regex == found);
                    found = by_regex;
                }
                if (found != -1)
                    result = found;
                if (found >= 0)
                    break;
            }
        }
        mem_free(re);
    }
    if (result < 0) {
        char_u *typed = str_dup_len(static_cast<size_t>(pattern_end - pattern), pattern);
        if (typed != nullptr)
            emsg_show_str(reinterpret_cast<const char_u *>(result == -2 ? "E93: More than one match for %s"
                                                                        : "E94: No matching buffer for %s"),
                          typed);
        mem_free(typed);
    }
    return result;
}

// ---- the commands ----

void ex_buffer_goto(excmd_arg_rec *eap)
{
    if (*eap->arg != '\0' && eap->address_count > 0) {
        // A number and a name: the name is not used ("2 c.txt").
        eap->error_message = "E488: Trailing characters";
    } else if (*eap->arg != '\0') {
        char_u *end = eap->arg + std::strlen(reinterpret_cast<char *>(eap->arg));
        while (end > eap->arg && (end[-1] == ' ' || end[-1] == '\t'))
            --end;
        int n = buf_number_by_pattern(eap->arg, end, (eap->arg_flags & EX_UNLISTED_OK) != 0);
        if (n >= 0)
            buf_go_by_command(BUF_START_FIRST, 1, n, eap);
    } else if (eap->address_count > 0) {
        buf_go_by_command(BUF_START_FIRST, 1, static_cast<int>(eap->last_line), eap);
    } else {
        buf_go_by_command(BUF_START_CURRENT, 1, 0, eap);
    }
}

void ex_buffer_step(excmd_arg_rec *eap)
{
    int count = static_cast<int>(eap->last_line);
    switch (eap->command_index) {
    case CMD_bnext:
    case CMD_sbnext:
        buf_go_by_command(BUF_START_CURRENT, 1, count, eap);
        break;
    case CMD_bNext:
    case CMD_bprevious:
    case CMD_sbNext:
    case CMD_sbprevious:
        buf_go_by_command(BUF_START_CURRENT, -1, count, eap);
        break;
    case CMD_blast:
    case CMD_sblast:
        buf_go_by_command(BUF_START_LAST, -1, 0, eap);
        break;
    case CMD_bmodified:
    case CMD_sbmodified:
        buf_go_by_command(BUF_START_MODIFIED, 1, count, eap);
        break;
    default:  // ":bfirst", ":brewind"
        buf_go_by_command(BUF_START_FIRST, 1, 0, eap);
        break;
    }
}

// The highest number a buffer has now (0 for none).
static int buf_highest_number(void)
{
    int highest = 0;
    for (buffer_rec *bp = buffer_state.buffer_list_head; bp != nullptr; bp = bp->next)
        if (bp->number > highest)
            highest = bp->number;
    return highest;
}

const char *buf_delete_many(int action, int address_count, int first, int last, char_u *arg,
                            int force)
{
    static char message[80];
    const char *none = action == DOBUF_UNLOAD ? "E515: No buffers were unloaded"
                       : action == DOBUF_DEL  ? "E516: No buffers were deleted"
                                              : "E517: No buffers were wiped out";
    if (address_count == 0 && *arg == '\0') {
        // a delete that gave up without a message of its own (autocommands
        // showed the buffer again in every window it closed) says so
        int16_t saved_emsg = msg_state.emsg_was_called;
        msg_state.emsg_was_called = 0;
        int r = buf_do_command(action, BUF_START_CURRENT, 1, 0, force);
        int quiet = !msg_state.emsg_was_called;
        msg_state.emsg_was_called = static_cast<int16_t>(msg_state.emsg_was_called | saved_emsg);
        if (r == FAIL && quiet) {
            std::snprintf(message, sizeof message, "%s", none);
            return message;
        }
        return nullptr;
    }
    if (address_count == 2 && *arg != '\0')
        return "E488: Trailing characters";
    int done = 0;
    int do_current = 0;
    int bnr = address_count == 2 ? first : last;
    int have = address_count > 0;
    // the highest number seen: looked for again only when the range gets
    // past it (autocommands may have made buffers meanwhile)
    int highest = address_count == 2 ? buf_highest_number() : 0;
    while (!interrupt_flag) {
        if (!have) {
            arg = skip_blanks(arg);
            if (*arg == '\0')
                break;
            if (*arg >= '0' && *arg <= '9') {
                // a number past the largest buffer number names no buffer
                arg = parse_decimal_within(arg, INT32_MAX, &bnr);
                if (bnr < 0)
                    continue;
            } else {
                char_u *p = arg;
                while (*p != '\0' && *p != ' ' && *p != '\t') {
                    if (*p == '\\' && p[1] != '\0')
                        ++p;
                    ++p;
                }
                bnr = buf_number_by_pattern(arg, p, action == DOBUF_WIPE);
                if (bnr < 0)
                    break;
                arg = p;
            }
        }
        have = 0;
        if (bnr == current_buffer->number)
            do_current = bnr;
        else if (buf_do_command(action, BUF_START_FIRST, 1, bnr, force) == OK)
            ++done;
        if (address_count == 2) {
            // beyond the highest number no buffer is left to find
            if (++bnr > last)
                break;
            if (bnr > highest)
                highest = buf_highest_number();
            if (bnr > highest)
                break;
            have = 1;
        }
        ui_poll_interrupt();
    }
    if (!interrupt_flag && do_current != 0
        && buf_do_command(action, BUF_START_FIRST, 1, do_current, force) == OK)
        ++done;
    const char *what = action == DOBUF_UNLOAD ? "unloaded" : action == DOBUF_DEL ? "deleted" : "wiped out";
    if (done == 0) {
        std::snprintf(message, sizeof message, "%s", none);
        return message;
    }
    if (done >= opt_global.p_report) {
        if (done == 1)
            msg_show_fmt("1 buffer %s", what);
        else
            msg_show_fmt("%d buffers %s", done, what);
    }
    return nullptr;
}

void ex_buffer_delete(excmd_arg_rec *eap)
{
    int action = eap->command_index == CMD_bunload  ? DOBUF_UNLOAD
                 : eap->command_index == CMD_bdelete ? DOBUF_DEL
                                                     : DOBUF_WIPE;
    const char *err = buf_delete_many(action, eap->address_count, static_cast<int>(eap->first_line),
                                      static_cast<int>(eap->last_line), eap->arg, eap->bang);
    if (err != nullptr && !eap->skip)
        emsg_show(err);
}

void ex_buffer_list(excmd_arg_rec *eap)
{
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr && !interrupt_flag; buf = buf->next) {
        if (!buf->p_buflisted && !eap->bang)
            continue;
        char_u *name = buf_special_name(buf);
        char_u *shown = nullptr;
        if (name == nullptr) {
            shown = path_home_to_tilde_copy(buf, buf->display_name != nullptr ? buf->display_name
                                                                              : buf->full_name);
            name = shown;
        }
        char entry[LS_ENTRY_SIZE + 3];
        int len = std::snprintf(
            entry, LS_ENTRY_SIZE, "%3d%c%c%c%c%c \"%.*s\"", buf->number, buf->p_buflisted ? ' ' : 'u',
            buf == current_buffer                            ? '%'
            : current_window->alternate_buffer == buf->number ? '#'
                                                               : ' ',
            !buf_is_loaded(buf) ? ' ' : buf->window_count > 0 ? 'a' : 'h',
            !buf->p_modifiable ? '-' : buf->p_readonly ? '=' : ' ',
            (buf->flags & BF_READERR) ? 'x' : buf_is_modified(buf) ? '+' : ' ', LS_NAME_MAX,
            name != nullptr ? reinterpret_cast<const char *>(name) : "");
        mem_free(shown);
        if (len < 0)
            continue;
        if (len >= LS_ENTRY_SIZE)
            len = LS_ENTRY_SIZE - 1;
        int cells = str_cells(reinterpret_cast<const char_u *>(entry));
        do {
            entry[len++] = ' ';
        } while (++cells < LS_NAME_COLUMN && len < LS_ENTRY_SIZE + 2);
        entry[len] = '\0';
        linenr_t lnum = buf == current_buffer ? current_window->cursor.lnum : buf_remembered_line(buf);
        msg_put_char('\n');
        msg_put_printable(reinterpret_cast<const char_u *>(entry));
        char line[32];
        std::snprintf(line, sizeof line, "line %ld", static_cast<long>(lnum));
        msg_put_str(reinterpret_cast<const char_u *>(line));
        term_flush_output();
        ui_poll_interrupt();
    }
}

// ---- one window per buffer ----

// Whether the window may stay while ":ball" lays out the buffers: its
// buffer shows nowhere else and it spans the screen across (with
// ":vertical": from the top to the command line); with ":tab" only the
// first window of a tab page stays.
static int window_may_stay(window_rec *wp, int vertical, int had_tab)
{
    if (wp->buffer->window_count > 1 || (had_tab != 0 && wp != window_state.first_window))
        return 0;
    if (vertical)
        return wp->height + wp->status_height >= opt_global.p_lines - opt_global.p_ch - tabline_rows_needed();
    return wp->width == opt_global.p_co;
}

void ex_buffer_all_windows(excmd_arg_rec *eap)
{
    int count = eap->address_count > 0 ? static_cast<int>(eap->last_line) : BALL_COUNT_MAX;
    int unhide = eap->command_index == CMD_unhide || eap->command_index == CMD_sunhide;
    int vertical = (cmdmod.split & SPLIT_VERTICAL) != 0;
    int had_tab = cmdmod.tab;
    mark_save_context();
    window_state.mouse_follow_pending = 1;

    // Close the windows that do not stay (their buffers stay loaded),
    // looking again from the first window (and tab page) after each. The
    // autocommands of a close may open windows again (a nested ":sball"
    // does): no more closes than there were windows, and the command ends
    // on an interrupt, or when it runs from an autocommand and a close
    // gave an error (E218 of the nesting limit), which the autocommands
    // that started it see in turn.
    int open_wins = 0;
    int closes_left = win_count_all_tabs();
    int16_t saved_emsg = msg_state.emsg_was_called;
    msg_state.emsg_was_called = 0;
    int given_up = 0;
    if (had_tab != 0)
        tabpage_go_to(window_state.first_tabpage);
    for (; !given_up;) {
        tabpage_rec *next_tab = window_state.current_tabpage->next;
        for (window_rec *wp = window_state.first_window; wp != nullptr;) {
            window_rec *next = wp->next;
            if (!window_may_stay(wp, vertical, had_tab) && window_state.first_window != window_state.last_window
                && wp->hold_count == 0) {
                if (closes_left-- <= 0)
                    break;
                win_close_window(wp, 0);
                ui_poll_interrupt();
                if (interrupt_flag || script_must_abort()
                    || (msg_state.emsg_was_called && autocmd_state.au_nesting_depth > 0)) {
                    given_up = 1;
                    break;
                }
                next = window_state.first_window;
                next_tab = window_state.first_tabpage;
                open_wins = 0;
            } else {
                ++open_wins;
            }
            wp = next;
        }
        if (given_up || !tabpage_walk_next(had_tab, next_tab))
            break;
    }
    msg_state.emsg_was_called = static_cast<int16_t>(msg_state.emsg_was_called | saved_emsg);
    if (given_up)
        return;

    // A window for each listed buffer, below the last one.
    ++autocmd_state.au_no_enter_count;
    ++autocmd_state.au_no_leave_count;
    win_switch_to(window_state.last_window);
    int split_ok = 1;
    // Buffers that autocommands create meanwhile are not walked: a command
    // that makes one for each buffer entered would make the walk endless.
    int last_number = buffer_state.buffer_list_tail != nullptr ? buffer_state.buffer_list_tail->number : 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr && open_wins < count; buf = buf->next) {
        if (buf->number > last_number)
            continue;
        if (!buf->p_buflisted || (unhide && !buf_is_loaded(buf)))
            continue;
        if (had_tab != 0) {
            if (buf->window_count > 0)
                continue;
        } else {
            window_rec *shown = window_state.first_window;
            while (shown != nullptr && shown->buffer != buf)
                shown = shown->next;
            if (shown != nullptr) {
                win_relink_after(shown, current_window);
                continue;
            }
        }
        if (!split_ok)
            continue;
        int16_t save_ea = opt_global.p_ea;
        opt_global.p_ea = 1;
        split_ok = win_new_by_split(0, SPLIT_BELOW);
        opt_global.p_ea = save_ea;
        if (!split_ok)
            continue;
        ++open_wins;
        buffer_rec *previous = current_buffer;
        swap_exists_choice = 1;
        buf_set_current(buf, DOBUF_GOTO);
        if (!buf_exists(buf))
            break;
        if (swap_exists_choice == 2) {
            buf_close_window_after_swap_quit(current_window);
            --open_wins;
        } else {
            buf_apply_swap_choice(previous);
        }
        ui_poll_interrupt();
        if (interrupt_flag) {
            typeahead_get_key();
            break;
        }
        // the autocommands of the swap answer may have wiped it: the walk
        // cannot go on from a freed buffer
        if (script_must_abort() || !buf_exists(buf))
            break;
        // with ":tab" each buffer gets a tab page, placed last
        if (had_tab != 0 && tabpage_number_of(nullptr) <= opt_global.p_tpm)
            cmdmod.tab = TABPAGE_LAST;
    }
    cmdmod.tab = 0;
    --autocmd_state.au_no_enter_count;
    --autocmd_state.au_no_leave_count;
    win_switch_to(window_state.first_window);

    // Too many windows: close from the last, keeping changed buffers that
    // cannot be hidden or written.
    closes_left = win_count_all_tabs();
    for (window_rec *wp = window_state.last_window; open_wins > count && wp != nullptr && closes_left > 0;) {
        buffer_rec *b = wp->buffer;
        int may_close = wp->hold_count == 0
                        && (buf_should_hide(b) || !buf_is_modified(b) || buf_write_if_autowrite(0, b));
        if (!win_pointer_valid(wp)) {
            wp = window_state.last_window;
            continue;
        }
        if (may_close && window_state.first_window != window_state.last_window) {
            win_close_window(wp, !buf_should_hide(wp->buffer));
            --open_wins;
            --closes_left;
            ui_poll_interrupt();
            if (interrupt_flag)
                break;
            wp = window_state.last_window;
        } else {
            wp = wp->prev;
        }
    }
}

// ---- completion of buffer names ----

int buf_complete_names(const char_u *pattern, int *count, char_u ***names, int options)
{
    *count = 0;
    *names = nullptr;
    // "^" matches at the start of the name or of any of its components;
    // a second attempt takes the rest anywhere.
    char_u *anchored = nullptr;
    const char_u *attempts[2] = {pattern, nullptr};
    if (pattern[0] == '^') {
        anchored = str_concat_new(reinterpret_cast<const char_u *>("\\(^\\|[\\/]\\)"), pattern + 1);
        if (anchored == nullptr)
            return 0;
        attempts[0] = anchored;
        attempts[1] = pattern + 1;
    }
    int found = 0;
    for (int a = 0; a < 2 && attempts[a] != nullptr && found == 0; ++a) {
        regprog_rec *prog = regex_compile(attempts[a], RE_MAGIC);
        if (prog == nullptr)
            break;
        for (buffer_rec *bp = buffer_state.buffer_list_head; bp != nullptr; bp = bp->next)
            if (bp->p_buflisted && buf_name_match(prog, bp) != nullptr)
                ++found;
        if (found > 0) {
            char_u **list = static_cast<char_u **>(lalloc(sizeof(char_u *) * static_cast<size_t>(found), 1));
            int n = 0;
            for (buffer_rec *bp = buffer_state.buffer_list_head; list != nullptr && bp != nullptr && n < found; bp = bp->next) {
                const char_u *name = bp->p_buflisted ? buf_name_match(prog, bp) : nullptr;
                if (name == nullptr)
                    continue;
                char_u *copy = (options & 2) ? path_home_to_tilde_copy(nullptr, name) : str_dup(name);
                if (copy != nullptr)
                    list[n++] = copy;
            }
            if (list != nullptr && n > 0) {
                *names = list;
                *count = n;
            } else {
                mem_free(list);
            }
        }
        mem_free(prog);
    }
    mem_free(anchored);
    return *count > 0;
}
