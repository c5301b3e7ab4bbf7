// Listing marks, the jump list and the change list (":marks", ":jumps",
// ":changes") and deleting marks (":delmarks").
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "syntax/highlight.h"

// The listing header has been written for the listing in progress.
static int16_t marks_title_shown;

// Lead widths of the three listings.
static constexpr int MARKS_LEAD = 15;
// The width of the prefix that ex_jumps prints before the text: "%c %2d %5ld %4d " gives
// 1+1+2+1+5+1+4+1 = 16 cells. It must change together with that format, or long lines are cut at
// the wrong column.
static constexpr int JUMPS_LEAD = 16;
static constexpr int CHANGES_LEAD = 17;

char_u *mark_line_text(int lead_len, const pos_rec *pos)
{
    if (pos->lnum == 0 || pos->lnum > current_buffer->line_store.line_count)
        return str_dup(reinterpret_cast<const char_u *>("-invalid-"));
    const char_u *line = ml_get(current_buffer, pos->lnum, 0);
    while (*line == ' ' || *line == '\t')
        line++;
    char_u *s = str_dup_len(static_cast<uint32_t>(opt_global.p_co), line);
    if (s == nullptr)
        return nullptr;
    int cells = 0;
    char_u *p = s;
    for (; *p != 0; p++) {
        cells += char_cells(*p);
        // Cuts at the character that would fill the space left by the lead. With 80 columns and a
        // lead of 15, the text stops before the character that brings the sum to 65, so at most 64
        // cells remain and the row takes at most 79.
        if (cells >= opt_global.p_co - lead_len)
            break;
    }
    *p = 0;
    return s;
}

// The position is only looked up in the current buffer; a mark in another buffer shows that
// buffer's name. The callers free the result and skip the entry when it is nullptr.
char_u *mark_text_for_listing(int lead_len, filemark_rec *fm)
{
    if (fm->fnum == current_buffer->number)
        return mark_line_text(lead_len, &fm->position);
    return buf_name_by_number(fm->fnum, 0, 1);
}

static int directory_attr(void)
{
    return highlight_state.hl_occasion_attrs[HLO_DIRECTORY];
}

// Lists one mark when it is set and the argument (when given) names it.
// `text` is shown plainly; without it a mark of the current buffer shows
// its line.
static void show_one_mark(int c, const char_u *arg, const pos_rec *pos, const char_u *text,
                          int current)
{
    // Unset marks and those not asked for leave before the title is written, so the title appears
    // only once there is a row to go under it.
    if (interrupt_flag || pos->lnum == 0
        || (arg != nullptr && strchr(reinterpret_cast<const char *>(arg), c) == nullptr))
        return;
    if (!marks_title_shown) {
        msg_put_title(reinterpret_cast<const char_u *>("\nmark line  col file/text"));
        marks_title_shown = 1;
    }
    msg_put_char('\n');
    // Checked again because output of the newline may itself end with an interrupt; the row is
    // then left out.
    if (!interrupt_flag) {
        char lead[40];
        snprintf(lead, sizeof lead, " %c %6ld %4d ", c, static_cast<long>(pos->lnum), pos->col);
        msg_put_printable(reinterpret_cast<const char_u *>(lead));
        char_u *own = nullptr;
        // `own` holds only text made here, so the free below never touches text that belongs to
        // the caller.
        if (text == nullptr && current)
            text = own = mark_line_text(MARKS_LEAD, pos);
        if (text != nullptr)
            msg_put_printable_attr(text, current ? directory_attr() : 0);
        mem_free(own);
    }
    term_flush_output();
}

void ex_marks(excmd_arg_rec *eap)
{
    buffer_rec *buf = current_buffer;
    const char_u *arg = eap != nullptr ? eap->arg : nullptr;
    // An empty argument has to become nullptr: strchr would find no mark name in "", and nothing
    // would be listed.
    if (arg != nullptr && *arg == 0)
        arg = nullptr;
    show_one_mark('\'', arg, &current_window->context_mark, nullptr, 1);
    for (int i = 0; i < 26; i++)
        show_one_mark('a' + i, arg, &buf->named_marks[i], nullptr, 1);
    for (int i = 0; i < FILE_MARK_COUNT; i++) {
        filemark_rec *fm = &file_marks[i];
        // A mark with a buffer number gets freshly allocated text, while one without borrows its
        // own fname. Only the first kind is freed below; freeing the other would leave the mark
        // with a dangling name.
        char_u *text = fm->fnum != 0 ? mark_text_for_listing(MARKS_LEAD, fm) : fm->fname;
        if (text == nullptr)
            continue;
        // Index 0-25 maps to A-Z and 26-35 to 0-9, so i = 28 is mark '2'.
        show_one_mark(i < 26 ? 'A' + i : '0' + i - 26, arg, &fm->position, text,
                      fm->fnum == buf->number);
        if (fm->fnum != 0)
            mem_free(text);
    }
    show_one_mark('"', arg, &buf->last_cursor, nullptr, 1);
    show_one_mark('[', arg, &buf->changed_start_mark, nullptr, 1);
    show_one_mark(']', arg, &buf->changed_end_mark, nullptr, 1);
    show_one_mark('^', arg, &buf->last_insert, nullptr, 1);
    show_one_mark('.', arg, &buf->last_change, nullptr, 1);
    show_one_mark('<', arg, &buf->last_visual.start, nullptr, 1);
    show_one_mark('>', arg, &buf->last_visual.end, nullptr, 1);
    // The title flag also tells whether any row was listed. It is static, so it must be cleared
    // here for the next listing to get its title.
    if (marks_title_shown)
        marks_title_shown = 0;
    else if (arg == nullptr)
        msg_show("No marks set");
    else
        emsg_show_str("E283: No marks matching \"%s\"", reinterpret_cast<const char *>(arg));
}

// The class test a range end must pass: the class of its start.
static int same_class(int start, int c)
{
    if (start >= 'a' && start <= 'z')
        return c >= 'a' && c <= 'z';
    if (start >= 'A' && start <= 'Z')
        return c >= 'A' && c <= 'Z';
    return c >= '0' && c <= '9';
}

// The caller passes only ASCII letters and digits; anything else would index outside the arrays.
static void delete_named(int c)
{
    if (c >= 'a' && c <= 'z') {
        current_buffer->named_marks[c - 'a'].lnum = 0;
        return;
    }
    // Digits follow the 26 letters: '3' becomes 3 + 26 = 29.
    filemark_rec *fm = &file_marks[c >= 'A' && c <= 'Z' ? c - 'A' : c - '0' + 26];
    fm->position.lnum = 0;
    mem_free(fm->fname);
    // Cleared so that the freed name is neither listed by ex_marks nor freed a second time.
    fm->fname = nullptr;
}

void ex_delmarks(excmd_arg_rec *eap)
{
    buffer_rec *buf = current_buffer;
    const char_u *arg = eap->arg != nullptr ? eap->arg : reinterpret_cast<const char_u *>("");
    // A bare "!" clears the buffer's marks as a whole; "!" together with names is refused below.
    if (*arg == 0 && eap->bang) {
        marks_clear_buffer(buf);
        return;
    }
    if (eap->bang) {
        emsg_show("E474: Invalid argument");
        return;
    }
    if (*arg == 0) {
        emsg_show("E471: Argument required");
        return;
    }
    // Marks are deleted while the argument is scanned, so those named before an invalid character
    // stay deleted when the error is given.
    for (const char_u *p = arg; *p != 0; p++) {
        int c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            int to = c;
            if (p[1] == '-') {
                to = p[2];
                // For "a-" the end is the terminating NUL, which fails the class test before p is
                // advanced past the string. "c-a" and "a-Z" are refused too, which keeps the loop
                // below within one run of names.
                if (!same_class(c, to) || to < c) {
                    emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(p));
                    return;
                }
                // Leaves p on the range end; the loop's own step then passes it.
                p += 2;
            }
            for (int m = c; m <= to; m++)
                delete_named(m);
            continue;
        }
        switch (c) {
        case '"': buf->last_cursor.lnum = 0; break;
        case '^': buf->last_insert.lnum = 0; break;
        case '.': buf->last_change.lnum = 0; break;
        case '[': buf->changed_start_mark.lnum = 0; break;
        case ']': buf->changed_end_mark.lnum = 0; break;
        case '<': buf->last_visual.start.lnum = 0; break;
        case '>': buf->last_visual.end.lnum = 0; break;
        case ' ': break;
        default:
            emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(p));
            return;
        }
    }
}

void ex_jumps(excmd_arg_rec *)
{
    window_rec *wp = current_window;
    jumplist_cleanup();
    msg_put_title(reinterpret_cast<const char_u *>("\n jump line  col file/text"));
    for (int i = 0; i < wp->jump_count && !interrupt_flag; i++) {
        filemark_rec *fm = &wp->jumps[i];
        if (fm->position.lnum == 0)
            continue;
        // An entry that knows its file only by name needs a buffer number first, since both the
        // text and the highlighting below are chosen by that number.
        if (fm->fnum == 0)
            filemark_resolve_buffer(fm, wp);
        char_u *text = mark_text_for_listing(JUMPS_LEAD, fm);
        if (text == nullptr)
            continue;
        msg_put_char('\n');
        if (interrupt_flag) {
            mem_free(text);
            break;
        }
        char lead[48];
        // The number is the distance from the current index, the count needed to jump there. With
        // jump_index 3, entries 1 and 5 both show 2, and entry 3 shows 0 after ">".
        snprintf(lead, sizeof lead, "%c %2d %5ld %4d ", i == wp->jump_index ? '>' : ' ',
                 i > wp->jump_index ? i - wp->jump_index : wp->jump_index - i,
                 static_cast<long>(fm->position.lnum), fm->position.col);
        msg_put_printable(reinterpret_cast<const char_u *>(lead));
        msg_put_printable_attr(text, fm->fnum == current_buffer->number ? directory_attr() : 0);
        mem_free(text);
        ui_poll_interrupt();
        term_flush_output();
    }
    // With the index just past the last entry no row got the ">", so it goes on a line of its own.
    if (wp->jump_index == wp->jump_count)
        msg_put_str("\n>");
}

void ex_changes(excmd_arg_rec *)
{
    // The list belongs to the buffer but the index to the window, so two windows on one buffer can
    // show ">" at different changes.
    buffer_rec *buf = current_buffer;
    window_rec *wp = current_window;
    msg_put_title(reinterpret_cast<const char_u *>("\nchange line  col text"));
    for (int i = 0; i < buf->change_list_len && !interrupt_flag; i++) {
        pos_rec *pos = &buf->change_list[i];
        if (pos->lnum == 0)
            continue;
        msg_put_char('\n');
        if (interrupt_flag)
            break;
        char lead[48];
        snprintf(lead, sizeof lead, "%c %3d %5ld %4d ", i == wp->changelist_index ? '>' : ' ',
                 i > wp->changelist_index ? i - wp->changelist_index : wp->changelist_index - i,
                 static_cast<long>(pos->lnum), pos->col);
        msg_put_printable(reinterpret_cast<const char_u *>(lead));
        char_u *text = mark_line_text(CHANGES_LEAD, pos);
        if (text == nullptr)
            break;
        // Every entry lies in the current buffer, so the highlighting needs no test as in
        // ex_jumps.
        msg_put_printable_attr(text, directory_attr());
        mem_free(text);
        ui_poll_interrupt();
        term_flush_output();
    }
    if (wp->changelist_index == buf->change_list_len)
        msg_put_str("\n>");
}
