// Diff mode for the user: 'diffopt', putting windows into and out of diff
// mode, what the screen asks about each line (changed, added, filler lines
// above it, the changed columns, folded away), keeping scroll-bound windows
// at corresponding lines, and moving to the next change.
#include "display/diff.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/scroll.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "excmd/cmdrange.h"
#include "excmd/docmd.h"
#include "excmd/cmdtable.h"
#include "platform/os_services.h"
#include "script/evalsvc.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// ---- 'diffopt' ----

// The flag words of 'diffopt'.
struct diffopt_word_rec {
    // One word item of 'diffopt' and the diff_flags bit it turns on; items that carry a number go
    // through diffopt_number instead.
    const char *word;
    int flag;
};
// The words are matched as prefixes of the remaining text. No word here begins another one, so the
// order is free; a new word that extends an existing one would have to stand before it.
static constexpr diffopt_word_rec diffopt_words[] = {
    {"filler", DIFF_FILLER}, {"icase", DIFF_ICASE}, {"iwhite", DIFF_IWHITE},
    {"horizontal", DIFF_HORIZONTAL}, {"vertical", DIFF_VERTICAL},
};

// Reads the number after "name:" at *p into *value; FALSE when p does not
// start with it.
static int diffopt_number(const char **p, const char *name, int *value)
{
    size_t n = std::strlen(name);
    // Asking for a digit right after the name keeps out the blanks and signs strtol would accept,
    // so "context:-3" and "context:" are both refused and the value can't be negative. On failure
    // neither *p nor *value is touched.
    if (std::strncmp(*p, name, n) != 0 || (*p)[n] < '0' || (*p)[n] > '9')
        return 0;
    char *end;
    long v = std::strtol(*p + n, &end, 10);
    // a context longer than any buffer is held at the largest line number
    *value = v > INT32_MAX ? INT32_MAX : (int)v;
    *p = end;
    return 1;
}

// Parses the whole value into locals first and stores it only when every item is good, so a FALSE
// return leaves diff_state as it was. Items left out fall back to context 6 and fold column 2, but
// a flag left out is off: "context:3" gives flags 0, context 3 and fold column 2, without filler
// rows.
int diff_parse_options(const char_u *value)
{
    int flags = 0, context = 6, fdc = 2;
    const char *p = (const char *)value;
    while (*p != 0) {
        // The second call is tried only when the first found nothing, and each one moves p past
        // its item on success. An item given twice keeps its last number.
        int known = diffopt_number(&p, "context:", &context) || diffopt_number(&p, "foldcolumn:", &fdc);
        for (const diffopt_word_rec &w : diffopt_words) {
            size_t n = std::strlen(w.word);
            // Testing known stops a second word from being taken in the same round, so
            // "fillericase" reaches the check below with p at "icase" and is refused.
            if (!known && std::strncmp(p, w.word, n) == 0) {
                flags |= w.flag;
                p += n;
                known = 1;
            }
        }
        // An item must end at a comma or at the end of the value, which refuses trailing
        // characters as in "fillerx" or "context:3x".
        if (!known || (*p != ',' && *p != 0))
            return 0;
        if (*p == ',')
            ++p;
    }
    if ((flags & DIFF_HORIZONTAL) && (flags & DIFF_VERTICAL))
        return 0;
    // Only a change of the flags makes the differences themselves outdated. Context and fold
    // column just change how the existing blocks are shown, so the redraws below are enough for
    // them.
    if (flags != diff_state.diff_flags)
        for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
            tp->diff_invalid = 1;
    diff_state.diff_flags = (int16_t)flags;
    diff_state.diff_context = context;
    // The fold column is held at 12 before it is narrowed to 16 bits: "foldcolumn:40" is accepted
    // and gives 12.
    diff_state.diff_foldcolumn = (int16_t)(fdc > 12 ? 12 : fdc);
    // (the context of the folds holds in every tab page)
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
        if (tp != window_state.current_tabpage)
            diff_redraw_other_tab(tp);
    diff_redraw_windows(1);
    main_state.diff_scrollbind_pending = 1;
    return 1;
}

int diff_prefers_horizontal(void) { return (diff_state.diff_flags & DIFF_HORIZONTAL) != 0; }

// ---- Entering and leaving diff mode ----

static int scrollopt_has_hor(void) { return opt_global.p_sbo != nullptr && std::strstr((const char *)opt_global.p_sbo, "hor") != nullptr; }

// Sets 'foldmethod' of wp (made current for the moment) as a local value.
static void set_window_foldmethod(window_rec *wp, const char *method)
{
    // Window and buffer are swapped as a pair, so the option code never sees a current window
    // whose buffer is not the current buffer. Both must be put back before returning.
    window_rec *saved_win = current_window;
    buffer_rec *saved_buf = current_buffer;
    current_window = wp;
    current_buffer = wp->buffer;
    set_string_option_direct(OPT_IDX_FOLDMETHOD, OPT_LOCAL, 0, (const char_u *)method, nullptr);
    current_window = saved_win;
    current_buffer = saved_buf;
}

// Sets the options diff mode needs in wp. With add 0 the list of compared buffers is left alone;
// with add nonzero the window's buffer is enlisted, and then p_diff is already set.
void diff_prepare_window(window_rec *wp, int add)
{
    wp->options.p_diff = 1;
    wp->options.p_cursorbind = 1;
    wp->options.p_scrollbind = 1;
    wp->options.p_wrap = 0;
    set_window_foldmethod(wp, "diff");
    wp->options.p_foldcolumn = diff_state.diff_foldcolumn;
    wp->options.p_foldenable = 1;
    wp->options.p_foldlevel = 0;
    // Comes after the fold options above, so that the folds are worked out again from the new
    // method and level.
    fold_mark_win_stale(wp);
    // 'scrollopt' is shared by all windows, so "hor" is added only when it isn't there yet.
    // ex_diffoff takes it out again after the last diff window.
    if (!scrollopt_has_hor())
        excmd_run_lines(0, (const char_u *)"set sbo+=hor", nullptr, nullptr);
    if (add)
        diff_enlist_buffer(wp->buffer);
    // Set only for a window at the very top of its buffer that shows no filler rows there; a
    // window scrolled elsewhere clears it.
    wp->diff_top_filler_pending = wp->topline == 1 && wp->topfill == 0;
    view_layout_changed_win(wp);
}

void ex_diffthis(excmd_arg_rec *) { diff_prepare_window(current_window, 1); }

// Splits the current window for a diff and edits eap's file in the new one;
// TRUE when a new window resulted.
static int split_for_diff(excmd_arg_rec *eap)
{
    window_rec *old = current_window;
    // Only DIFF_VERTICAL changes the split made here; without it the flags are 0, whether or not
    // "horizontal" is in 'diffopt'.
    if (!win_new_by_split(0, (diff_state.diff_flags & DIFF_VERTICAL) ? SPLIT_VERTICAL : 0))
        return 0;
    // Set before the file is edited, so that whatever runs during the edit already finds the new
    // window in diff mode. The full set of options follows once the edit has worked.
    current_window->options.p_diff = 1;
    excmd_edit_in_window(eap, old);
    // The edit may end with the old window current again, or with the old window gone. Both
    // windows are used below, so the pointer has to be checked before it is passed on.
    if (current_window == old || !win_pointer_valid(old))
        return 0;
    diff_prepare_window(old, 1);
    diff_prepare_window(current_window, 1);
    return 1;
}

void ex_diffsplit(excmd_arg_rec *eap) { split_for_diff(eap); }

// Without the bang only the current window leaves diff mode, and the loop just notes whether
// another window is still in it. With the bang each diff window in the list is switched off, so
// any_left stays 0.
void ex_diffoff(excmd_arg_rec *eap)
{
    int any_left = 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (wp != current_window && !eap->bang) {
            any_left |= wp->options.p_diff;
            continue;
        }
        // A window that isn't in diff mode keeps its own wrap and fold settings, even with the
        // bang.
        if (!wp->options.p_diff)
            continue;
        wp->options.p_diff = 0;
        wp->options.p_scrollbind = 0;
        wp->options.p_wrap = 1;
        set_window_foldmethod(wp, "manual");
        wp->options.p_foldcolumn = 0;
        wp->options.p_foldenable = 0;
        wp->options.p_foldlevel = 0;
        fold_mark_win_stale(wp);
        view_layout_changed_win(wp);
        // Called last, when p_diff is already 0 and the window's other options have been set.
        diff_window_option_changed(wp);
    }
    // "hor" stays in 'scrollopt' as long as another window in the list is in diff mode, since the
    // option is shared.
    if (!any_left && scrollopt_has_hor())
        excmd_run_lines(0, (const char_u *)"set sbo-=hor", nullptr, nullptr);
}

void ex_diffpatch(excmd_arg_rec *eap)
{
    // the patch is applied by a program on a copy of the text in a file
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return;
    // patch points either into eap->arg or at the dialog's result. Only the latter is owned here,
    // so browsed is what gets freed, never patch.
    const char_u *patch = eap->arg;
    char_u *browsed = nullptr;
    if (cmdmod.browse) {
        // the file dialog picks the patch; cancelling it ends the command
        browsed = dialog_browse_file(0, current_buffer, reinterpret_cast<const char_u *>("All Files (*.*)\t*.*\n"),
                                     nullptr, nullptr, eap->arg, reinterpret_cast<const char_u *>("Patch file"));
        if (browsed == nullptr)
            return;
        patch = browsed;
    }
    // the patched text is edited without another dialog
    cmdmod.browse = 0;
    // The current text goes to tmp_orig and the patched text is expected in tmp_new, so the buffer
    // itself is not changed by the patch. The names are allocated and freed here.
    char_u *tmp_orig = os_temp_file_name(), *tmp_new = os_temp_file_name();
    if (tmp_orig == nullptr || tmp_new == nullptr || !diff_write_buffer_unix(current_buffer, tmp_orig)) {
        mem_free(tmp_orig);
        mem_free(tmp_new);
        mem_free(browsed);
        return;
    }
    // 'patchexpr', or the patch program with every name one quoted word
    if (opt_global.p_pex != nullptr && *opt_global.p_pex != 0) {
        // (the function must leave the text and the windows alone)
        ++excmd_state.text_lock_depth;
        run_patchexpr(tmp_orig, patch, tmp_new);
        --excmd_state.text_lock_depth;
    }
    // Quoting makes each name a single shell word, so blanks in a path don't split it. The three
    // results are separate allocations, freed below whether or not the command was run.
    char_u *qnew = shell_quote_word(tmp_new), *qorig = shell_quote_word(tmp_orig),
           *qpatch = shell_quote_word(patch);
    if ((opt_global.p_pex == nullptr || *opt_global.p_pex == 0) && qnew != nullptr && qorig != nullptr && qpatch != nullptr) {
        // The fixed text "patch -o ", " " and " < " takes 13 characters, and the closing NUL makes
        // 14, so the 20 extra bytes are enough for any three names.
        size_t len = std::strlen((const char *)qnew) + std::strlen((const char *)qorig)
                     + std::strlen((const char *)qpatch) + 20;
        char_u *cmd = (char_u *)mem_alloc((uint32_t)len);
        if (cmd != nullptr) {
            std::snprintf((char *)cmd, len, "patch -o %s %s < %s", (const char *)qnew, (const char *)qorig,
                          (const char *)qpatch);
            // A counter rather than a flag: if autocommands were already blocked by a caller, they
            // stay blocked after the decrement.
            ++autocmd_state.au_blocked_count;
            os_run_shell(0x01 | 0x10, cmd);
            --autocmd_state.au_blocked_count;
            mem_free(cmd);
        }
    }
    mem_free(qnew);
    mem_free(qorig);
    mem_free(qpatch);
    screen_request_redraw_all(50);
    // The patch program can leave these files next to its output, so they are looked for under the
    // name of tmp_new.
    static const char *const leftovers[] = {".orig", ".rej"};
    for (const char *ext : leftovers) {
        // Six extra bytes hold the longer suffix, ".orig", and the NUL.
        size_t n = std::strlen((const char *)tmp_new) + 6;
        char_u *name = (char_u *)mem_alloc((uint32_t)n);
        if (name != nullptr) {
            std::snprintf((char *)name, n, "%s%s", (const char *)tmp_new, ext);
            os_delete_file(name);
            mem_free(name);
        }
    }
    // A shallow copy, so the caller's eap keeps its own argument while split_for_diff edits
    // tmp_new.
    excmd_arg_rec split_eap = *eap;
    split_eap.arg = tmp_new;
    split_eap.command_index = CMD_diffpatch;
    // Taken before the split, because afterwards current_buffer is the patched one. A buffer
    // without a file name gives null here, and the patched buffer then isn't renamed.
    char_u *old_name = current_buffer->full_name != nullptr ? str_dup(current_buffer->display_name) : nullptr;
    // Gives the patched buffer a name based on the original instead of the temporary file: "foo.c"
    // becomes "foo.c.new". Five extra bytes hold ".new" and the NUL.
    if (split_for_diff(&split_eap) && old_name != nullptr) {
        size_t n = std::strlen((const char *)old_name) + 5;
        char_u *nn = (char_u *)mem_alloc((uint32_t)n);
        if (nn != nullptr) {
            std::snprintf((char *)nn, n, "%s.new", (const char *)old_name);
            char_u *full = buf_full_path_of(nn);
            // named as ":file" does: the file of that name was never read
            if (full != nullptr && buf_set_file_name(1, full, nn, current_buffer) == OK)
                current_buffer->flags |= BF_NOTEDITED;
            mem_free(full);
            mem_free(nn);
        }
    }
    mem_free(old_name);
    // The files can go only now, since the split above had to read tmp_new.
    os_delete_file(tmp_orig);
    os_delete_file(tmp_new);
    mem_free(tmp_orig);
    mem_free(tmp_new);
    mem_free(browsed);
}

// ---- What the screen asks ----

static int is_white_char(int c) { return c == ' ' || c == '\t'; }

static diff_block_rec *first_block_reaching(tabpage_rec *tp, int idx, linenr_t lnum)
{
    diff_block_rec *dp = tp->diff_blocks;
    while (dp != nullptr && lnum > dp->line[idx] + dp->count[idx])
        dp = dp->next;
    return dp;
}

// Returns -1 for a changed line, -2 for a line some other buffer lacks, a positive number of
// filler rows to show above the line, or 0 for nothing special. Asking for line_count + 1 is
// allowed, which gives the filler rows below the last line.
int diff_line_kind(linenr_t lnum, window_rec *wp)
{
    tabpage_rec *tp = window_state.current_tabpage;
    diff_update_if_invalid();
    if (tp->diff_blocks == nullptr || !wp->options.p_diff || lnum < 1
        || lnum > wp->buffer->line_store.line_count + 1)
        return 0;
    int idx = diff_buffer_slot(wp->buffer);
    if (idx == DIFF_MAX_BUFFERS)
        return 0;
    // A line in a closed fold counts as plain, so it gets no filler rows either.
    if (fold_closed_at_win(lnum, nullptr, nullptr, wp))
        return 0;
    diff_block_rec *dp = first_block_reaching(tp, idx, lnum);
    if (dp == nullptr || lnum < dp->line[idx])
        return 0;
    // Inside the block, a differing nonzero count means changed at once. With counts 2, 2 and 0 a
    // line of the first buffer is -2 when the two present parts are equal and -1 when they differ.
    if (lnum < dp->line[idx] + dp->count[idx]) {
        int missing = 0, same_count = 0;
        for (int i = 0; i < DIFF_MAX_BUFFERS; i++) {
            if (i == idx || tp->diff_buffers[i] == nullptr)
                continue;
            if (dp->count[i] == 0)
                missing = 1;
            else if (dp->count[i] != dp->count[idx])
                return -1;
            else
                same_count = 1;
        }
        if (same_count)
            for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
                if (i != idx && tp->diff_buffers[i] != nullptr && dp->count[i] != 0
                    && !diff_entries_equal(dp, idx, i))
                    return -1;
        return missing ? -2 : 0;
    }
    if (!(diff_state.diff_flags & DIFF_FILLER))
        return 0;
    // Right below the block: filler rows bring a short part up to the longest one. With counts 3
    // and 1 the second buffer gets 2 rows and the first gets 0.
    linenr_t most = 0;
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
        if (tp->diff_buffers[i] != nullptr && dp->count[i] > most)
            most = dp->count[i];
    // filler rows are counted in 16 bits (a window's top filler): a longer
    // run is held at the largest
    linenr_t n = most - dp->count[idx];
    return n > 0x7FFF ? 0x7FFF : (int)n;
}

int diff_filler_above(window_rec *wp, linenr_t lnum)
{
    if (!(diff_state.diff_flags & DIFF_FILLER) || !wp->options.p_diff)
        return 0;
    // A window on an empty buffer shows its only line at the top, without
    // the filler rows above it: no scrolling or binding may count them.
    if (lnum == 1 && ml_is_one_empty_line(wp->buffer))
        return 0;
    int n = diff_line_kind(lnum, wp);
    return n > 0 ? n : 0;
}

// Widens *startp and *endp to cover the bytes of the line that differ from any other buffer, so
// the caller must preset them, the start high and the end low. Returns 1 when no other buffer has
// a line at this place in the block, and 0 when one was compared or the question can't be
// answered.
int diff_changed_columns(linenr_t lnum, window_rec *wp, int *startp, int *endp)
{
    tabpage_rec *tp = window_state.current_tabpage;
    int idx = diff_buffer_slot(wp->buffer);
    if (idx == DIFF_MAX_BUFFERS)
        return 0;
    // The copy stays valid whatever the later ml_get calls on other buffers do; each return below
    // has to free it.
    char_u *line = str_dup(ml_get(wp->buffer, lnum, 0));
    if (line == nullptr)
        return 0;
    diff_block_rec *dp = tp->diff_blocks;
    while (dp != nullptr && lnum >= dp->line[idx] + dp->count[idx])
        dp = dp->next;
    if (dp == nullptr || !diff_block_valid_lines(tp, dp)) {
        mem_free(line);
        return 0;
    }
    int iwhite = diff_state.diff_flags & DIFF_IWHITE;
    linenr_t off = lnum - dp->line[idx];
    int result = 1;
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++) {
        // Lines are paired by their offset in the block. A buffer whose part is too short has no
        // partner for this line and is passed over.
        if (i == idx || tp->diff_buffers[i] == nullptr || off >= dp->count[i])
            continue;
        result = 0;
        const char_u *other = ml_get(tp->diff_buffers[i], dp->line[i] + off, 0);
        int si = 0, so = 0;
        // Finds the common start. With "iwhite" a run of blanks matches a run of any length, which
        // is why the two indexes can drift apart.
        while (line[si] != 0) {
            if (iwhite && is_white_char(line[si]) && is_white_char(other[so])) {
                while (is_white_char(line[si]))
                    ++si;
                while (is_white_char(other[so]))
                    ++so;
                continue;
            }
            if (line[si] != other[so])
                break;
            ++si, ++so;
        }
        if (si < *startp)
            *startp = si;
        // Scans back from both ends without crossing the common start. For "abcXef" against
        // "abcYYef" the start is 3 and the end is 3, just the X. For "abef" against "abcdef" they
        // are 2 and 1, an empty range, since this line only lacks text.
        if (line[si] != 0 || other[so] != 0) {
            int ei = (int)std::strlen((const char *)line) - 1, eo = (int)std::strlen((const char *)other) - 1;
            while (ei >= si && eo >= so) {
                if (iwhite && is_white_char(line[ei]) && is_white_char(other[eo])) {
                    while (ei >= si && is_white_char(line[ei]))
                        --ei;
                    while (eo >= so && is_white_char(other[eo]))
                        --eo;
                    continue;
                }
                if (line[ei] != other[eo])
                    break;
                --ei, --eo;
            }
            if (ei > *endp)
                *endp = ei;
        }
    }
    mem_free(line);
    return result;
}

int diff_line_folded_run(linenr_t lnum, window_rec *wp, linenr_t *last)
{
    tabpage_rec *tp = window_state.current_tabpage;
    *last = INT32_MAX;
    if (!wp->options.p_diff)
        return 0;
    int idx = diff_buffer_slot(wp->buffer), others = 0;
    if (idx == DIFF_MAX_BUFFERS)
        return 0;
    // With no second buffer to compare there is nothing to fold.
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
        others += i != idx && tp->diff_buffers[i] != nullptr;
    if (others == 0)
        return 0;
    diff_update_if_invalid();
    for (diff_block_rec *dp = tp->diff_blocks; dp != nullptr; dp = dp->next) {
        // (in 64 bits: a context as long as the largest line number)
        int64_t open_first = (int64_t)dp->line[idx] - diff_state.diff_context;
        int64_t open_end = (int64_t)dp->line[idx] + dp->count[idx] + diff_state.diff_context;
        if (lnum < open_first) {
            *last = (linenr_t)(open_first - 1);
            return 1;
        }
        if (lnum < open_end) {
            *last = (linenr_t)(open_end - 1 > INT32_MAX ? INT32_MAX : open_end - 1);
            return 0;
        }
    }
    return 1;
}

int diff_buffer_taking_part(buffer_rec *buf)
{
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
        if (diff_buffer_slot_in(buf, tp) != DIFF_MAX_BUFFERS)
            return 1;
    return 0;
}

// ---- Corresponding lines ----

// Where to stands when it is aligned with the top of from: its top line,
// the filler rows above it and whether it shows filler rows below its last
// line. 1 with those; 0 when from's buffer takes no part in the diff; -1
// when a block decides and to's buffer takes no part (to only loses its
// filler rows then).
static int aligned_top(window_rec *from, window_rec *to, linenr_t *topp, int *fillp, int *botfillp)
{
    tabpage_rec *tp = window_state.current_tabpage;
    int fi = diff_buffer_slot(from->buffer);
    if (fi == DIFF_MAX_BUFFERS)
        return 0;
    diff_update_if_invalid();
    int fill = 0;
    linenr_t top = from->topline, to_top;
    diff_block_rec *dp = first_block_reaching(tp, fi, top);
    if (dp == nullptr) {
        // Below the last block the texts run in step, so the distance to the end of the buffer is
        // kept: top 80 of 100 lines becomes 83 in a buffer of 103.
        to_top = top + to->buffer->line_store.line_count - from->buffer->line_store.line_count;
    } else {
        int ti = diff_buffer_slot(to->buffer);
        if (ti == DIFF_MAX_BUFFERS)
            return -1;
        // Above the block the distance to its start is kept: with starts 10 and 12, top 7 becomes
        // 9.
        to_top = dp->line[ti] + (top - dp->line[fi]);
        if (top >= dp->line[fi]) {
            // Inside the block or right after it. Every window gives the
            // block as many rows as its longest part has lines (its own
            // lines, then filler rows); k is the row of the block at the
            // from window's top: a line of its part, or after its part the
            // first of the filler rows it shows above the line below.
            linenr_t most = 0;
            for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
                if (tp->diff_buffers[i] != nullptr && dp->count[i] > most)
                    most = dp->count[i];
            linenr_t from_end = dp->line[fi] + dp->count[fi];
            // With 2 lines in from, 5 in to and topfill 2, the top row is 5 - 2 = 3, so to starts
            // at the fourth line of its part.
            linenr_t k = top < from_end ? top - dp->line[fi] : most - from->topfill;
            // A topfill larger than the block's filler rows would otherwise point back into from's
            // own lines.
            if (top >= from_end && k < dp->count[fi])
                k = dp->count[fi];
            if (k < dp->count[ti]) {
                to_top = dp->line[ti] + k;
            } else {
                to_top = dp->line[ti] + dp->count[ti];
                // The rest of the block shows as filler above the next line: with 5 lines in from,
                // 2 in to and k 3, to gets 2 filler rows.
                if (diff_state.diff_flags & DIFF_FILLER)
                    fill = (int)(most - k);
            }
        }
    }
    *botfillp = 0;
    // The place below the last line can't be a top line, so the last line is used and the flag
    // tells that filler rows follow it.
    if (to_top > to->buffer->line_store.line_count) {
        to_top = to->buffer->line_store.line_count;
        *botfillp = 1;
    }
    if (to_top < 1) {
        to_top = 1;
        fill = 0;
    }
    // The wish is cut to the filler rows the window really shows above that line, and then to its
    // height less one, so a row is left for the text.
    int filler = diff_filler_above(to, to_top);
    if (fill > filler)
        fill = filler;
    if (fill >= to->height)
        fill = to->height > 0 ? to->height - 1 : 0;
    // A top line inside a closed fold moves up to the first line of that fold.
    fold_closed_at_win(to_top, &to_top, nullptr, to);
    *topp = to_top;
    *fillp = fill;
    return 1;
}

void diff_align_topline(window_rec *from, window_rec *to)
{
    linenr_t top;
    int fill, botfill;
    int r = aligned_top(from, to, &top, &fill, &botfill);
    if (r == 0)
        return;
    to->topfill = 0;
    if (r < 0)
        return;
    to->topline = top;
    to->topfill = fill;
    to->bottom_filler = botfill;
    // These cached positions were worked out from the old top line and must be computed again.
    to->valid_flags &= (int16_t)~(VALID_BOTLINE | VALID_BOTLINE_AP | VALID_CROW | VALID_CHEIGHT);
}

// Uses the same calculation as diff_align_topline, so a window just aligned tests as aligned until
// one of the two moves or the diff changes.
int diff_is_aligned(window_rec *from, window_rec *to)
{
    linenr_t top;
    int fill, botfill;
    if (aligned_top(from, to, &top, &fill, &botfill) <= 0)
        return 1;
    return to->topline == top && to->topfill == fill && to->bottom_filler == botfill;
}

linenr_t diff_matching_line(linenr_t lnum, window_rec *wp)
{
    tabpage_rec *tp = window_state.current_tabpage;
    int ci = diff_buffer_slot(current_buffer);
    if (ci == DIFF_MAX_BUFFERS)
        return 0;
    diff_update_if_invalid();
    diff_block_rec *dp = first_block_reaching(tp, ci, lnum);
    if (dp == nullptr)
        return lnum + wp->buffer->line_store.line_count - current_buffer->line_store.line_count;
    int wi = diff_buffer_slot(wp->buffer);
    if (wi == DIFF_MAX_BUFFERS)
        return 0;
    linenr_t n = dp->line[wi] + (lnum - dp->line[ci]);
    linenr_t limit = dp->line[wi] + dp->count[wi];
    return n > limit ? limit : n;
}

// Maps lnum of buf to a line of other, returning lnum itself when there is no diff to go by.
// Blocks above lnum are passed one by one, and the last of them sets the shift for the equal text
// below it.
linenr_t diff_corresponding_line(linenr_t lnum, buffer_rec *buf, buffer_rec *other, linenr_t other_cur)
{
    tabpage_rec *tp = window_state.current_tabpage;
    int a = diff_buffer_slot(buf), b = diff_buffer_slot(other);
    if (a == DIFF_MAX_BUFFERS || b == DIFF_MAX_BUFFERS)
        return lnum;
    diff_update_if_invalid();
    if (tp->diff_blocks == nullptr)
        return lnum;
    linenr_t shift = 0;
    for (diff_block_rec *dp = tp->diff_blocks; dp != nullptr; dp = dp->next) {
        if (dp->line[a] > lnum)
            break;
        if (lnum < dp->line[a] + dp->count[a]) {
            linenr_t off = lnum - dp->line[a];
            return dp->line[b] + (off > dp->count[b] ? dp->count[b] : off);
        }
        // Where buf lacks the lines, all of other's part matches this one place. A cursor already
        // in that part stays there instead of jumping to its start.
        if (dp->line[a] == lnum && dp->count[a] == 0 && other_cur >= dp->line[b]
            && other_cur < dp->line[b] + dp->count[b])
            return other_cur;
        shift = (dp->line[a] + dp->count[a]) - (dp->line[b] + dp->count[b]);
    }
    linenr_t n = lnum - shift;
    linenr_t last = other->line_store.line_count;
    return n > last ? last : n;
}

int diff_move_to_change(int dir, long count)
{
    tabpage_rec *tp = window_state.current_tabpage;
    int idx = diff_buffer_slot(current_buffer);
    if (idx == DIFF_MAX_BUFFERS)
        return 0;
    diff_update_if_invalid();
    if (tp->diff_blocks == nullptr)
        return 0;
    linenr_t lnum = current_window->cursor.lnum;
    for (long n = 0; n < count; n++) {
        // At or above the first block there is nothing further up; past this test the first block
        // starts before lnum, so the backward walk below begins on a valid target.
        if (dir < 0 && lnum <= tp->diff_blocks->line[idx])
            break;
        diff_block_rec *dp = tp->diff_blocks;
        if (dir > 0) {
            while (dp != nullptr && dp->line[idx] <= lnum)
                dp = dp->next;
        } else {
            while (dp->next != nullptr && dp->next->line[idx] < lnum)
                dp = dp->next;
        }
        if (dp == nullptr)
            break;
        lnum = dp->line[idx];
    }
    // A block for lines missing at the end of this buffer can start below its last line, so the
    // target is brought back into the text.
    linenr_t last = current_buffer->line_store.line_count;
    if (lnum > last)
        lnum = last;
    if (lnum < 1)
        lnum = 1;
    if (lnum == current_window->cursor.lnum)
        return 0;
    // Must come before the cursor changes, so that the position being left is the one saved.
    mark_save_context();
    current_window->cursor.lnum = lnum;
    current_window->cursor.col = 0;
    return 1;
}
