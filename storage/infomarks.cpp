// Marks in the info file: the file marks, the jump list and the history of
// the marks of recently edited files, written, read back and merged with
// the history the old file holds.
#include "storage/infofile.h"

#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "storage/buffer.h"
#include "storage/mark.h"

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static const char_u *us(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Size of the buffers names are compared in.
constexpr int INFOMARK_NAME_SIZE = 512;
// Longest "r" item of 'jubinfo' taken.
constexpr int REMOVABLE_PART_MAX = 51;

// Compares the name in its "~" form with the "r" items of 'jubinfo', ignoring case and only as far
// as the item goes: "r/media" matches "/media/a" and "/Mediator" alike, and an item under the home
// directory has to be given with "~".
int infofile_name_is_removable(const char_u *name)
{
    char_u *home = path_home_to_tilde_copy(nullptr, name);
    if (home == nullptr)
        return 0;
    int found = 0;
    char_u part[REMOVABLE_PART_MAX + 1];
    for (char_u *p = p_jubinfo; p != nullptr && *p != 0 && !found;) {
        // This call moves p past the item it copies, which is what brings the loop to its end.
        opt_copy_part(REMOVABLE_PART_MAX, ", ", part, &p);
        if (part[0] == 'r') {
            size_t n = std::strlen(cs(part + 1));
            // A bare "r" has n == 0, and a comparison of zero bytes would match every name.
            found = n > 0 && strncasecmp(cs(part + 1), cs(home), n) == 0;
        }
    }
    mem_free(home);
    return found;
}

// Reads a line number and a column after leading blanks.
static void read_position(const char_u *p, pos_rec *pos)
{
    char *end = nullptr;
    pos->lnum = static_cast<linenr_t>(std::strtol(cs(p), &end, 10));
    pos->col = static_cast<colnr_t>(std::strtoul(end, nullptr, 10));
    pos->coladd = 0;
}

// Handles two kinds of line: "'A" to "'Z" and "'0" to "'9" go to file_marks (A is slot 0, Z 25, 0
// is 26, 9 is 35), and "-'" goes to the current window's jump list. Any other line is skipped. The
// result is that of infofile_next_line, so it is TRUE at end of file.
int infofile_read_filemark(int force, infofile_reader_rec *reader)
{
    const char_u *line = reader->line;
    filemark_rec *fm = nullptr;
    if (line[1] <= 127) {
        if (line[0] == '\'' && (char_is_decimal_digit(line[1]) || (line[1] >= 'A' && line[1] <= 'Z'))) {
            fm = &file_marks[char_is_decimal_digit(line[1]) ? line[1] - '0' + 26 : line[1] - 'A'];
        } else if (line[0] == '-' && line[1] == '\'') {
            window_rec *wp = current_window;
            // Once the list is full further entries are ignored; as the newest come first, the
            // oldest are lost.
            if (wp->jump_count < JUMP_LIST_SIZE) {
                // The file lists the newest first: each entry read goes in
                // front of those read before it.
                std::memmove(wp->jumps + 1, wp->jumps, sizeof(filemark_rec) * static_cast<size_t>(wp->jump_count));
                ++wp->jump_count;
                // The index moves up with the entries, so that it still refers to the same place
                // in the list.
                ++wp->jump_index;
                fm = &wp->jumps[0];
                fm->position.lnum = 0;
                fm->fname = nullptr;
            }
        }
    }
    // A mark already set in this session wins over the file's unless force is given.
    if (fm != nullptr && (fm->position.lnum == 0 || force)) {
        char *end = nullptr;
        fm->position.lnum = static_cast<linenr_t>(std::strtol(cs(line + 2), &end, 10));
        fm->position.col = static_cast<colnr_t>(std::strtol(end, &end, 10));
        fm->position.coladd = 0;
        // With no buffer number the mark is known by its own name, which mark_file_name and
        // rotate_digit_marks then use.
        fm->fnum = 0;
        const char_u *p = skip_blanks(us(end));
        mem_free(fm->fname);
        fm->fname = infofile_unescape_value(static_cast<int>(p - line), reader);
    }
    return infofile_next_line(reader);
}

// The name a mark is written with: its buffer's full name with "~", or its
// own name; NULL when there is none.
static char_u *mark_file_name(const filemark_rec *fm)
{
    // Both branches return memory that the caller frees.
    if (fm->fnum != 0)
        return buf_name_by_number(fm->fnum, 1, 0);
    return fm->fname == nullptr ? nullptr : str_dup(fm->fname);
}

// One file-mark or jump-list line (nothing for an unset mark or one whose
// file has no name).
static void write_one_filemark(FILE *fd, int c1, int c2, const filemark_rec *fm)
{
    if (fm->position.lnum == 0)
        return;
    char_u *name = mark_file_name(fm);
    if (name != nullptr && *name != 0) {
        std::fprintf(fd, "%c%c  %ld  %ld  ", c1, c2, static_cast<long>(fm->position.lnum),
                     static_cast<long>(fm->position.col));
        infofile_write_escaped(fd, name);
    }
    mem_free(name);
}

// Mark 0 becomes the cursor; the digit marks move up, the one for this
// line and file (or mark 9) being dropped.
static void rotate_digit_marks(void)
{
    buffer_rec *buf = current_buffer;
    char_u *name = path_home_to_tilde_copy(nullptr, buf->full_name);
    if (name == nullptr)
        return;
    int i;
    // Without a match i ends at 9, the slot of mark 9. With a match at 3, marks 0 to 2 move to 1
    // to 3 and marks 4 to 9 stay.
    for (i = 0; i < 9; ++i) {
        filemark_rec *fm = &file_marks[26 + i];
        if (fm->position.lnum != current_window->cursor.lnum)
            continue;
        if (fm->fname != nullptr ? std::strcmp(cs(fm->fname), cs(name)) == 0 : fm->fnum == buf->number)
            break;
    }
    mem_free(name);
    // The dropped mark's name is freed before the shift overwrites its only pointer.
    mem_free(file_marks[26 + i].fname);
    // Going downwards copies each slot before it is overwritten; the names move along with their
    // marks.
    for (; i > 0; --i)
        file_marks[26 + i] = file_marks[26 + i - 1];
    file_marks[26].position = current_window->cursor;
    file_marks[26].fnum = buf->number;
    // After a shift this pointer also belongs to mark 1, so it is cleared and not freed.
    file_marks[26].fname = nullptr;
}

void infofile_write_filemarks(FILE *fd)
{
    // A number of 0 leaves out the jump list as well as the file marks.
    if (infofile_param_number('f') == 0)
        return;
    std::fputs("\n# File marks:\n", fd);
    // This changes the marks in memory too. Writing again from the same line finds mark 0 itself,
    // so nothing shifts and only its position is renewed.
    if (current_buffer->full_name != nullptr && !infofile_name_is_removable(current_buffer->full_name))
        rotate_digit_marks();
    for (int i = 0; i < FILE_MARK_COUNT; ++i)
        write_one_filemark(fd, '\'', i < 26 ? 'A' + i : '0' + i - 26, &file_marks[i]);
    std::fputs("\n# Jumplist (newest first):\n", fd);
    mark_save_context();
    jumplist_cleanup();
    window_rec *wp = current_window;
    // Written from the end: entries a, b, c go out as c, b, a, and infofile_read_filemark, putting
    // each in front, restores a, b, c.
    for (int i = wp->jump_count - 1; i >= 0; --i) {
        const filemark_rec *fm = &wp->jumps[i];
        if (fm->fnum != 0) {
            buffer_rec *buf = buf_find_by_number(fm->fnum);
            if (buf == nullptr || buf->full_name == nullptr || infofile_name_is_removable(buf->full_name))
                continue;
        }
        write_one_filemark(fd, '-', '\'', fm);
    }
}

// One line of a file's marks in the history (nothing for an unset mark).
static void write_mark_line(FILE *fd, int c, const pos_rec *pos)
{
    if (pos->lnum != 0)
        std::fprintf(fd, "\t%c\t%ld\t%d\n", c, static_cast<long>(pos->lnum), static_cast<int>(pos->col));
}

void infofile_store_last_cursors(void)
{
    // The current tab page's windows are taken from window_state, those of other pages from the
    // page itself.
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
        for (window_rec *wp = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window; wp != nullptr;
             wp = wp->next)
            mark_store_last_cursor(wp);
}

int infofile_write_mark_history(FILE *fd)
{
    infofile_store_last_cursors();
    std::fputs("\n# History of marks within files (newest to oldest):\n", fd);
    int count = 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        // A buffer whose marks were not read yet is left to infofile_merge_mark_history, which
        // copies its old entry instead.
        if (!buf->marks_read || buf->full_name == nullptr || *buf->full_name == 0)
            continue;
        // Only the last cursor or a named mark earns an entry; insert and change positions alone
        // do not. The merge does not copy the old entry of a buffer skipped here either, since its
        // marks were read.
        int any = buf->last_cursor.lnum != 0;
        for (int i = 0; i < 26 && !any; ++i)
            any = buf->named_marks[i].lnum != 0;
        if (!any || infofile_name_is_removable(buf->full_name))
            continue;
        char_u name[INFOMARK_NAME_SIZE * 2 + 1];
        path_home_to_tilde(static_cast<int>(sizeof name), 1, name, buf->full_name, nullptr);
        std::fputs("\n> ", fd);
        infofile_write_escaped(fd, name);
        write_mark_line(fd, '"', &buf->last_cursor);
        write_mark_line(fd, '^', &buf->last_insert);
        write_mark_line(fd, '.', &buf->last_change);
        // List order is kept, because load_mark_line appends each "+" line as it comes.
        for (int i = 0; i < buf->change_list_len; ++i)
            write_mark_line(fd, '+', &buf->change_list[i]);
        for (int i = 0; i < 26; ++i)
            write_mark_line(fd, 'a' + i, &buf->named_marks[i]);
        ++count;
    }
    return count;
}

// TRUE when buf's full name with "~" is name.
static int buffer_is_named(const buffer_rec *buf, const char_u *name)
{
    if (buf->full_name == nullptr)
        return 0;
    char_u home[INFOMARK_NAME_SIZE];
    path_home_to_tilde(INFOMARK_NAME_SIZE, 1, home, buf->full_name, nullptr);
    return path_name_compare(home, name) == 0;
}

// Stores the mark of one history line in buf.
static void load_mark_line(buffer_rec *buf, const char_u *line)
{
    pos_rec pos{};
    read_position(skip_blanks(line + 2), &pos);
    switch (line[1]) {
    case '"': buf->last_cursor = pos; break;
    case '^': buf->last_insert = pos; break;
    case '.': buf->last_change = pos; break;
    case '+':
        if (buf->change_list == nullptr)
            buf->change_list = static_cast<pos_rec *>(mem_alloc(BUF_CHANGE_LIST_SIZE * sizeof(pos_rec)));
        if (buf->change_list == nullptr)
            break;
        // A full list drops its first entry to make room at the end.
        if (buf->change_list_len == BUF_CHANGE_LIST_SIZE) {
            std::memmove(buf->change_list, buf->change_list + 1,
                         sizeof(pos_rec) * (BUF_CHANGE_LIST_SIZE - 1));
            --buf->change_list_len;
        }
        buf->change_list[buf->change_list_len++] = pos;
        break;
    default:
        if (line[1] >= 'a' && line[1] <= 'z')
            buf->named_marks[line[1] - 'a'] = pos;
        break;
    }
}

// Works in two ways. With fd it copies old entries until count reaches the "'" number: from 98
// with a limit of 100, at most two more. With fd NULL it ignores the limit, loads the entry of the
// current buffer and stops there.
void infofile_merge_mark_history(int count, int at_eof, FILE *fd, infofile_reader_rec *reader)
{
    int limit = infofile_param_number('\'');
    int eof = at_eof;
    while (!eof && (fd == nullptr || count < limit)) {
        char_u *line = reader->line;
        if (line[0] != '>') {
            if (line[0] != '\n' && line[0] != '\r' && line[0] != '#'
                && infofile_report_error("E576: ", "Missing '>'", line))
                break;
            eof = infofile_next_line(reader);
            continue;
        }
        const char_u *p = skip_blanks(line + 1);
        char_u *name = infofile_unescape_value(static_cast<int>(p - line), reader);
        if (name == nullptr)
            break;
        str_trim_trailing_blanks(name);
        int copy = 0, load = 0;
        if (fd != nullptr) {
            buffer_rec *buf = buffer_state.buffer_list_head;
            while (buf != nullptr && !buffer_is_named(buf, name))
                buf = buf->next;
            // An entry is copied when no buffer has that name or the buffer's marks were never
            // read; otherwise memory holds the newer state and the old entry is dropped.
            if (buf == nullptr || !buf->marks_read) {
                copy = 1;
                std::fputs("\n> ", fd);
                infofile_write_escaped(fd, name);
                ++count;
            }
        } else {
            load = buffer_is_named(current_buffer, name);
        }
        mem_free(name);
        // Mark lines are consumed even when neither loaded nor copied. The first line without a
        // tab stays in the reader for the outer loop to examine.
        while (!(eof = infofile_next_line(reader)) && reader->line[0] == '\t') {
            // load_mark_line reads from the third byte on, so a line ending right after the tab
            // must not reach it.
            if (load && reader->line[1] != 0 && reader->line[1] != '\n')
                load_mark_line(current_buffer, reader->line);
            else if (copy)
                infofile_copy_line(fd, reader);
        }
        if (load) {
            // The index is set just past the newest change in each window of the current tab page
            // showing the buffer.
            for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
                if (wp->buffer == current_buffer)
                    wp->changelist_index = current_buffer->change_list_len;
            break;
        }
    }
}
