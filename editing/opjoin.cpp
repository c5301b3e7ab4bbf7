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

// The texts a piece of a join gathers before they go onto the joined line:
// each next line's text with the spaces put before it, and the column
// shift of each line's marks.
struct join_piece_rec {
    char_u *text;
    size_t len, cap;
    int *shift;
    linenr_t lines, lines_cap;
};

// Appends n bytes of s to the piece's text; 0 when out of memory.
static int piece_add_text(join_piece_rec *pc, const char_u *s, size_t n)
{
    if (pc->cap - pc->len <= n) {
        size_t cap = pc->cap < 256 ? 256 : pc->cap;
        while (cap - pc->len <= n)
            cap *= 2;
        auto *p = static_cast<char_u *>(lalloc(cap, 1));
        if (p == nullptr)
            return 0;
        if (pc->len > 0)
            std::memcpy(p, pc->text, pc->len);
        mem_free(pc->text);
        pc->text = p;
        pc->cap = cap;
    }
    std::memcpy(pc->text + pc->len, s, n);
    pc->len += n;
    return 1;
}

// Notes the column shift of the marks of the piece's next line; 0 when out
// of memory.
static int piece_add_line(join_piece_rec *pc, int shift)
{
    if (pc->lines == pc->lines_cap) {
        linenr_t cap = pc->lines_cap < 64 ? 64 : pc->lines_cap * 2;
        auto *p = static_cast<int *>(lalloc_items(static_cast<size_t>(cap), sizeof(int), 1));
        if (p == nullptr)
            return 0;
        if (pc->lines > 0)
            std::memcpy(p, pc->shift, sizeof(int) * static_cast<size_t>(pc->lines));
        mem_free(pc->shift);
        pc->shift = p;
        pc->lines_cap = cap;
    }
    pc->shift[pc->lines++] = shift;
    return 1;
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
//
// The lines go onto the joined line in pieces: the texts of the next lines
// are gathered until it is time to look for CTRL-C, then appended to the
// line where it lies (in its room, which grows by half again as it fills),
// and the lines they came from are deleted. Between two pieces the text
// holds every line once, so that CTRL-C or a deadly signal stops it there.
// Deleting a piece's lines cannot stop half-way and may take many times
// as long as gathering them: a piece is also held to a number of lines
// that follows the time their deletion takes (break_check_next_piece).
int op_join_lines(int32_t count, int add_spaces, int save_undo)
{
    window_rec *wp = current_window;
    linenr_t first = wp->cursor.lnum;
    linenr_t last = first + (count < 2 ? 2 : count) - 1;
    if (last > current_buffer->line_store.line_count)
        last = current_buffer->line_store.line_count;
    if (last <= first)
        return FAIL;
    if (save_undo && !u_save_range(first - 1, last + 1))
        return FAIL;

    join_tail_rec tail = {0, 0, 0};
    const char_u *text = ml_get_in_curbuf(first);
    colnr_t old_len = static_cast<colnr_t>(ulen(text));
    join_tail_append(&tail, text, static_cast<size_t>(old_len));
    colnr_t join_col = 0, first_join_col = 0;
    join_piece_rec pc = {nullptr, 0, 0, nullptr, 0, 0};
    linenr_t done = first;   // lines first + 1 .. done are joined
    int stop = 0;
    int32_t piece_max = 1024;    // the most lines a piece may take
    uint64_t gathering = 0;      // when the piece's gathering began
    // (a look before the first piece: a join shorter than the time between
    // two looks is one piece)
    break_check_every200();
    while (done < last && !stop) {
        pc.len = 0;
        pc.lines = 0;
        join_tail_rec piece_tail = tail;
        colnr_t piece_join_col = join_col, piece_first_col = first_join_col;
        // Gather: line done + 1 + i of the first numbering is line
        // first + 1 + i of the text.
        while (done + pc.lines < last && pc.lines < piece_max) {
            linenr_t l = done + pc.lines + 1;
            const char_u *start = ml_get_in_curbuf(first + 1 + pc.lines);
            const char_u *next = join_text_of(first + 1 + pc.lines, add_spaces);
            size_t spaces = join_space_count(&piece_tail, next, add_spaces);
            size_t n = ulen(next);
            if (piece_tail.len + spaces + n + 1 >= MEM_MAX_LINE) {
                emsg_show("E340: Line is becoming too long");
                stop = 1;
                break;
            }
            colnr_t col = static_cast<colnr_t>(piece_tail.len);
            if (!piece_add_text(&pc, reinterpret_cast<const char_u *>("  "), spaces)
                || !piece_add_line(&pc, static_cast<int>(piece_tail.len + spaces) - static_cast<int>(next - start))
                || !piece_add_text(&pc, next, n)) {
                // the line stays as it is; so do the ones after it
                --pc.lines;
                stop = 1;
                break;
            }
            piece_join_col = col;
            if (l == first + 1)
                piece_first_col = col;
            join_tail_append(&piece_tail, reinterpret_cast<const char_u *>("  "), spaces);
            join_tail_append(&piece_tail, next, n);
            // the first line read may have put the joined line back into
            // its block: the time for the piece is counted after it
            if (pc.lines == 1) {
                break_check_every200();
                gathering = break_check_clock();
            } else if (break_check_clock() - gathering >= BREAK_CHECK_MS / 5) {
                break;   // deleting the lines takes about four times as long
            }
        }
        if (pc.lines <= 0)
            break;
        size_t len = 0;
        char_u *room = ml_room_line(first, pc.len, &len);
        if (room == nullptr) {
            stop = 1;
            break;
        }
        std::memcpy(room + len, pc.text, pc.len);
        room[len + pc.len] = '\0';
        ml_room_line_done(len + pc.len);
        uint64_t deleting = break_check_clock();
        for (linenr_t i = 0; i < pc.lines; ++i) {
            // the marks of the line move with its text onto the joined line
            mark_shift_columns(done + 1 + i, 0, first - (done + 1 + i), pc.shift[i]);
            ml_remove_line(first + 1, 0);
        }
        piece_max = break_check_next_piece(piece_max, pc.lines, break_check_clock() - deleting);
        done += pc.lines;
        tail = piece_tail;
        join_col = piece_join_col;
        first_join_col = piece_first_col;
        break_check_every200();
        if (interrupt_flag)
            stop = 1;
    }
    mem_free(pc.text);
    mem_free(pc.shift);
    if (stop)
        bell_ring();
    if (done == first)
        return FAIL;
    last = done;
    size_t total = tail.len;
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
