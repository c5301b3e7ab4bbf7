// Joining lines: J and gJ, ":join", and the joins of formatting with "gq".
// All of them go through one join, which builds the joined line once,
// however many lines it takes in.
#include <cstring>

#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/operator.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// The end of the line being built: its length and its last two bytes (0
// where there are none).
struct join_tail_rec {
    size_t len;
    int last;
    int before_last;
};

static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

static void join_tail_append(join_tail_rec *tail, const char_u *text, size_t n)
{
    if (n == 0)
        return;
    tail->before_last = n >= 2 ? text[n - 2] : tail->last;
    tail->last = text[n - 1];
    tail->len += n;
}

static int cpo_has(int flag)
{
    return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<const char *>(opt_global.p_cpo), flag) != nullptr;
}

// The spaces put between a line ending as tail and the text of the next
// line (its leading blanks already passed over). None without add_spaces,
// before an empty text or ')', after an empty line or a Tab; else one,
// unless the line already ends in a space; with 'joinspaces' one more after
// a '.' (and a '?' or '!' without "j" in 'cpoptions'), looking past a
// final space.
static size_t join_space_count(const join_tail_rec *tail, const char_u *next, int add_spaces)
{
    if (!add_spaces || *next == 0 || *next == ')' || tail->len == 0 || tail->last == '\t')
        return 0;
    size_t spaces = tail->last == ' ' ? 0 : 1;
    int endc = tail->last == ' ' ? tail->before_last : tail->last;
    if (opt_global.p_js && (endc == '.' || ((endc == '?' || endc == '!') && !cpo_has('j'))))
        ++spaces;
    return spaces;
}

// The text of line lnum that a join takes: with add_spaces its leading
// blanks are dropped.
static const char_u *join_text_of(linenr_t lnum, int add_spaces)
{
    const char_u *text = ml_get_in_curbuf(lnum);
    if (add_spaces)
        while (*text == ' ' || *text == '\t')
            ++text;
    return text;
}

// How many lines from first on can be joined: stops before the line that
// would make the result too long (E340) or at an interrupt, with the bell;
// sets *total to the length of the result.
static linenr_t join_measure(linenr_t first, linenr_t last, int add_spaces, size_t *total)
{
    join_tail_rec tail = {0, 0, 0};
    const char_u *text = ml_get_in_curbuf(first);
    join_tail_append(&tail, text, ulen(text));
    for (linenr_t l = first + 1; l <= last; ++l) {
        break_check_every200();
        if (interrupt_flag) {
            bell_ring();
            return l - 1;
        }
        const char_u *next = join_text_of(l, add_spaces);
        size_t spaces = join_space_count(&tail, next, add_spaces);
        size_t n = ulen(next);
        if (tail.len + spaces + n + 1 >= MEM_MAX_LINE) {
            emsg_show("E340: Line is becoming too long");
            bell_ring();
            return l - 1;
        }
        join_tail_append(&tail, reinterpret_cast<const char_u *>("  "), spaces);
        join_tail_append(&tail, next, n);
    }
    *total = tail.len;
    return last;
}

// Joins the count lines from the cursor line into one (count of at least
// 2; fewer when the buffer ends first): the joins of J (add_spaces) and gJ.
// Each line's text is put after the one before, as join_space_count says;
// marks on the joined lines move with their text. With save_undo the lines
// are saved first (FAIL when that fails), all joins being one change. The
// cursor ends where the last join put the next line's text (the first join
// with "q" in 'cpoptions'), inside the line; '[ is the start of the joined
// line and '] that place. An interrupt or a line growing too long stops the
// join with the bell after the lines done so far; FAIL when none was.
int op_join_lines(int32_t count, int add_spaces, int save_undo)
{
    window_rec *wp = current_window;
    linenr_t first = wp->cursor.lnum;
    linenr_t last = first + (count < 2 ? 2 : count) - 1;
    if (last > current_buffer->line_store.line_count)
        last = current_buffer->line_store.line_count;
    if (last <= first)
        return FAIL;
    size_t total = 0;
    last = join_measure(first, last, add_spaces, &total);
    if (last == first)
        return FAIL;
    if (save_undo && !u_save_range(first - 1, last + 1))
        return FAIL;
    char_u *joined = static_cast<char_u *>(lalloc(total + 1, 1));
    if (joined == nullptr)
        return FAIL;

    join_tail_rec tail = {0, 0, 0};
    const char_u *text = ml_get_in_curbuf(first);
    std::memcpy(joined, text, ulen(text) + 1);
    join_tail_append(&tail, joined, ulen(joined));
    colnr_t join_col = 0, first_join_col = 0;
    for (linenr_t l = first + 1; l <= last; ++l) {
        const char_u *start = ml_get_in_curbuf(l);
        const char_u *next = join_text_of(l, add_spaces);
        size_t spaces = join_space_count(&tail, next, add_spaces);
        join_col = static_cast<colnr_t>(tail.len);
        if (l == first + 1)
            first_join_col = join_col;
        std::memset(joined + tail.len, ' ', spaces);
        join_tail_append(&tail, joined + tail.len, spaces);
        // the marks of the line move with its text onto the joined line
        mark_shift_columns(l, 0, first - l, static_cast<int>(tail.len) - static_cast<int>(next - start));
        size_t n = ulen(next);
        std::memcpy(joined + tail.len, next, n + 1);
        join_tail_append(&tail, joined + tail.len, n);
    }
    JUB_ASSERT(tail.len == total);
    colnr_t old_len = static_cast<colnr_t>(ulen(ml_get_in_curbuf(first)));
    ml_set_line(first, joined, 0);
    for (linenr_t l = first + 1; l <= last; ++l)
        ml_remove_line(first + 1, 0);
    mark_shift_lines(first + 1, last, MAXLNUM, -(last - first));
    chg_lines_range(first, old_len, last + 1, -(last - first));

    if (cpo_has('q'))
        join_col = first_join_col;
    if (total > 0 && static_cast<size_t>(join_col) >= total)
        join_col = static_cast<colnr_t>(total - 1);
    wp->cursor.lnum = first;
    wp->cursor.col = join_col;
    wp->cursor.coladd = 0;
    wp->wanted_col_stale = 1;
    current_buffer->changed_start_mark = {first, 0, 0};
    current_buffer->changed_end_mark = {first, join_col, 0};
    return OK;
}

int join_with_next(int add_spaces)
{
    return op_join_lines(2, add_spaces, 0);
}
