// Signs: the list of defined sign types, the signs placed in each buffer,
// the ":sign" command, and what the line renderer and the line adjustment
// ask about them.
#include "display/sign.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/cells.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "syntax/highlight.h"

// Type numbers handed out to names that do not start with a digit count
// down from here; 0 is never used.
constexpr uint16_t SIGN_TYPE_NUMBER_TOP = 65535;

// The defined types in order of definition: define_type adds at the end and undefine_type unlinks.
// Placed signs refer to a type by its number, not by pointer, so a type can be freed while signs
// of it are still placed. Code that starts from a placed sign must therefore cope with
// type_by_number finding nothing.
static sign_type_rec *sign_types;
// The number tried next for a type whose name gives no usable number. It counts down from 65535,
// and step_down takes it from 1 back to 65535, so it never becomes 0, which sign_type_at_line
// returns for "no sign".
static uint16_t sign_next_type_number = SIGN_TYPE_NUMBER_TOP;

// The buffer record keeps the list head under another pointer type. Returning a reference lets
// callers both assign the head and take its address, as sign_remove_by_id does to unlink the first
// sign like any other.
static sign_rec *&first_sign_of(buffer_rec *buf) { return reinterpret_cast<sign_rec *&>(buf->first_sign); }

static sign_type_rec *type_by_number(int type)
{
    for (sign_type_rec *t = sign_types; t != nullptr; t = t->next)
        if (t->type_number == type)
            return t;
    return nullptr;
}

// The sign column appears or goes: the text of the buffer's windows in
// every tab page is narrower or wider, so that the lines' heights, the
// cursor's place and the bottom line are measured again and the windows
// drawn again.
static void sign_column_changed(buffer_rec *buf)
{
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next) {
        wp->valid_flags = 0;
        wp->rows_valid = 0;
        screen_request_redraw_win(wp, 40);
    }
    view_mark_cursor_stale();
}

// Links a new sign after prev, or at the head when prev is null. Nothing is added when memory runs
// out. The line itself is not redrawn here; sign_place_command does that after the call.
void sign_insert(int32_t id, int type, linenr_t line, sign_rec *prev, buffer_rec *buf)
{
    sign_rec *s = (sign_rec *)lalloc(sizeof(sign_rec), 1);
    if (s == nullptr)
        return;
    s->id = id;
    s->line = line;
    s->type_number = (uint16_t)type;
    // Must be read before linking. Only the step from no signs to the first one makes the sign
    // column appear, and only then do the windows have to be measured again.
    int had_signs = first_sign_of(buf) != nullptr;
    if (prev == nullptr) {
        s->next = first_sign_of(buf);
        first_sign_of(buf) = s;
    } else {
        s->next = prev->next;
        prev->next = s;
    }
    if (!had_signs)
        sign_column_changed(buf);
}

// A sign is the same one when both id and line match; then just its type changes. The same id on
// another line makes a second sign. New signs go to the end, so the list is in order of placement,
// not of line numbers, and searches by line have to walk all of it.
void sign_add_to_buffer(int32_t id, int type, linenr_t line, buffer_rec *buf)
{
    sign_rec *last = nullptr;
    for (sign_rec *s = first_sign_of(buf); s != nullptr; s = s->next) {
        if (s->id == id && s->line == line) {
            s->type_number = (uint16_t)type;
            return;
        }
        last = s;
    }
    sign_insert(id, type, line, last, buf);
}

// Changes the first sign with this id and returns its line so that the caller can redraw it. The
// result 0 means no such sign, which redraw_sign_line ignores.
linenr_t sign_change_type(int32_t id, int type, buffer_rec *buf)
{
    for (sign_rec *s = first_sign_of(buf); s != nullptr; s = s->next)
        if (s->id == id) {
            s->type_number = (uint16_t)type;
            return s->line;
        }
    return 0;
}

// Removes the first sign with this id and returns the line it was on, 0 when there is none. If the
// id was placed on several lines, the later ones stay.
linenr_t sign_remove_by_id(int32_t id, buffer_rec *buf)
{
    // pp points at the link that leads to s, be it the list head or the next field of the sign
    // before, so unlinking needs no special case for the first sign.
    sign_rec **pp = &first_sign_of(buf);
    for (sign_rec *s = *pp; s != nullptr; pp = &s->next, s = s->next) {
        if (s->id != id)
            continue;
        *pp = s->next;
        // The line is copied out before the sign is freed, because it is the return value.
        linenr_t line = s->line;
        mem_free(s);
        // The last sign is gone, so the column disappears. This is the counterpart of the test in
        // sign_insert.
        if (first_sign_of(buf) == nullptr)
            sign_column_changed(buf);
        return line;
    }
    return 0;
}

linenr_t sign_line_of_id(int32_t id, buffer_rec *buf)
{
    for (sign_rec *s = first_sign_of(buf); s != nullptr; s = s->next)
        if (s->id == id)
            return s->line;
    return 0;
}

// With several signs on the line the one nearest the head wins, which for signs added by
// sign_add_to_buffer is the one placed first.
int32_t sign_id_at_line(linenr_t line, buffer_rec *buf)
{
    for (sign_rec *s = first_sign_of(buf); s != nullptr; s = s->next)
        if (s->line == line)
            return s->id;
    return 0;
}

// Returns the type number of the first sign on the line that can supply what kind asks for, or 0.
// With SIGN_LINEHL or SIGN_TEXT, a sign whose type lacks that item or was undefined is passed
// over. Thus one sign can give the text while another on the same line gives the line highlight.
int sign_type_at_line(linenr_t line, int kind, buffer_rec *buf)
{
    for (sign_rec *s = first_sign_of(buf); s != nullptr; s = s->next) {
        if (s->line != line)
            continue;
        // No look at the type here: a sign whose type was undefined still counts as a sign.
        if (kind == SIGN_ANY)
            return s->type_number;
        sign_type_rec *t = type_by_number(s->type_number);
        if (t == nullptr)
            continue;
        if ((kind == SIGN_LINEHL && t->line_highlight != 0) || (kind == SIGN_TEXT && t->text != nullptr))
            return s->type_number;
    }
    return 0;
}

// A nonzero line asks for the attributes of the whole line, 0 for those of the sign text. An
// undefined type and a type without that highlight both give 0.
int sign_type_attr(int type, int line)
{
    sign_type_rec *t = type_by_number(type);
    if (t == nullptr)
        return 0;
    int id = line ? t->line_highlight : t->text_highlight;
    return id != 0 ? hl_group_attr(id) : 0;
}

const char_u *sign_type_text(int type)
{
    sign_type_rec *t = type_by_number(type);
    return t != nullptr ? t->text : nullptr;
}

// The fixed text covers signs that outlive their type, so a listing can still print them.
const char_u *sign_type_name(int type)
{
    sign_type_rec *t = type_by_number(type);
    return t != nullptr ? t->name : (const char_u *)"[Deleted]";
}

// Frees the signs without asking for a redraw or new measurements. A caller whose buffer is still
// shown has to do that itself, as sign_remove_all does.
void sign_remove_all_from_buffer(buffer_rec *buf)
{
    sign_rec *s = first_sign_of(buf);
    while (s != nullptr) {
        sign_rec *next = s->next;
        mem_free(s);
        s = next;
    }
    first_sign_of(buf) = nullptr;
}

void sign_remove_all(void)
{
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        // Buffers without signs have no sign column to lose, so their windows are not measured and
        // drawn again.
        if (first_sign_of(buf) == nullptr)
            continue;
        sign_column_changed(buf);
        sign_remove_all_from_buffer(buf);
    }
}

void sign_shift_lines(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after)
{
    int gathered = 0;
    for (sign_rec *s = first_sign_of(current_buffer); s != nullptr; s = s->next) {
        if (s->line >= line1 && s->line <= line2) {
            s->line = amount == MAXLNUM ? line1 : s->line + amount;
            gathered |= amount == MAXLNUM;
        } else if (s->line > line2) {
            s->line += amount_after;
        }
    }
    // a sign of the deleted lines now marks the line after them, whose
    // rows only moved on the screen
    if (gathered)
        screen_request_redraw_buf_line(line1, current_buffer);
}

// ---- Types ----

static void free_type(sign_type_rec *t)
{
    mem_free(t->name);
    mem_free(t->icon);
    mem_free(t->text);
    mem_free(t);
}

// Frees the types and starts the numbering afresh. Placed signs are not touched and keep their old
// numbers, which types defined later may receive.
void sign_free_types(void)
{
    while (sign_types != nullptr) {
        sign_type_rec *next = sign_types->next;
        free_type(sign_types);
        sign_types = next;
    }
    sign_next_type_number = SIGN_TYPE_NUMBER_TOP;
}

static uint16_t step_down(uint16_t n) { return n <= 1 ? SIGN_TYPE_NUMBER_TOP : (uint16_t)(n - 1); }

// A new type named name at the end of the list; NULL after E612 or when
// memory runs out (nothing is added then).
static sign_type_rec *define_type(const char_u *name)
{
    uint16_t number;
    // A name that starts with a digit asks for its own number: "12" gets type number 12 if that is
    // free. Any other name takes the counter's value.
    int from_counter = !char_is_decimal_digit(name[0]);
    if (from_counter) {
        number = sign_next_type_number;
    } else {
        long n = std::strtol((const char *)name, nullptr, 10);
        // Values outside 1 to 65535 become 0 and fall back to the counter, so "0" or "70000" does
        // not wrap onto another type's number.
        number = (uint16_t)(n > 0 && n <= SIGN_TYPE_NUMBER_TOP ? n : 0);
        if (number == 0)
            number = sign_next_type_number;
    }
    // Remembered to notice a full circle: when the counter comes back to this value every number
    // has been tried, and E612 is given. The loop also serves a digit name whose number is taken,
    // as with "07" after "7"; it then gets a number from the counter.
    uint16_t started = sign_next_type_number;
    while (type_by_number(number) != nullptr) {
        sign_next_type_number = step_down(sign_next_type_number);
        if (sign_next_type_number == started) {
            emsg_show("E612: Too many signs defined");
            return nullptr;
        }
        number = sign_next_type_number;
        from_counter = 1;
    }
    sign_type_rec *t = (sign_type_rec *)lalloc_zeroed(sizeof(sign_type_rec), 1);
    if (t == nullptr)
        return nullptr;
    t->name = str_dup(name);
    if (t->name == nullptr) {
        mem_free(t);
        return nullptr;
    }
    t->type_number = number;
    // Moves on past a number that came from the counter. A number taken from the name leaves the
    // counter alone; should the counter later reach it, the loop above steps over it.
    if (from_counter)
        sign_next_type_number = step_down(sign_next_type_number);
    sign_type_rec **pp = &sign_types;
    while (*pp != nullptr)
        pp = &(*pp)->next;
    *pp = t;
    return t;
}

// t must be in the list, since the search has no test for the end. Signs placed with this type
// stay in their buffers and are listed as "[Deleted]".
static void undefine_type(sign_type_rec *t)
{
    sign_type_rec **pp = &sign_types;
    while (*pp != t)
        pp = &(*pp)->next;
    *pp = t->next;
    free_type(t);
}

static sign_type_rec *type_by_name(const char_u *name)
{
    for (sign_type_rec *t = sign_types; t != nullptr; t = t->next)
        if (std::strcmp((const char *)t->name, (const char *)name) == 0)
            return t;
    return nullptr;
}

static void list_type(sign_type_rec *t)
{
    // The name is cut to fit: after "sign " and the closing zero there is room for 294 bytes.
    char buf[300];
    snprintf(buf, sizeof buf, "sign %s", (const char *)t->name);
    msg_put_str(buf);
    if (t->icon != nullptr) {
        msg_put_str(" icon=");
        msg_put_printable(t->icon);
        msg_put_str(" (not supported)");
    }
    if (t->text != nullptr) {
        msg_put_str(" text=");
        msg_put_printable(t->text);
    }
    const int ids[2] = {t->line_highlight, t->text_highlight};
    const char *labels[2] = {" linehl=", " texthl="};
    for (int i = 0; i < 2; i++) {
        if (ids[i] == 0)
            continue;
        msg_put_str(labels[i]);
        const char_u *n = hl_group_name_by_id(ids[i]);
        msg_put_str(*n != 0 ? n : (const char_u *)"NONE");
    }
}

// The signed decimal number at p (its end into *end when not null), held
// at the Number's range: a line or buffer number never wraps onto another.
static int32_t sign_number_arg(char_u *p, char_u **end)
{
    int32_t n = 0;
    char_u *e = parse_signed_clamped(p, &n);
    if (end != nullptr)
        *end = e;
    return n;
}

static char_u *skip_white(char_u *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

static char_u *skip_to_white(char_u *p)
{
    while (*p != 0 && *p != ' ' && *p != '\t')
        ++p;
    return p;
}

// The end of an item: the first blank not escaped by a backslash or CTRL-V.
static char_u *item_end(char_u *p)
{
    while (*p != 0 && *p != ' ' && *p != '\t') {
        if ((*p == '\\' || *p == 0x16) && p[1] != 0)
            ++p;
        ++p;
    }
    return p;
}

// Sets the items of "define" on t; 0 after an error (earlier items stay).
static int define_items(sign_type_rec *t, char_u *arg)
{
    for (arg = skip_white(arg); *arg != 0; arg = skip_white(arg)) {
        char_u *end = item_end(arg);
        int len = (int)(end - arg);
        if (std::strncmp((const char *)arg, "icon=", 5) == 0) {
            char_u *icon = str_dup_len((uint32_t)(len - 5), arg + 5);
            if (icon == nullptr)
                return 0;
            char_u *w = icon;
            for (char_u *r = icon; *r != 0; r++) {
                if (*r == '\\' && r[1] != 0)
                    ++r;
                *w++ = *r;
            }
            *w = 0;
            // The old icon is freed only once the new one is complete, so running out of memory
            // leaves the type as it was.
            mem_free(t->icon);
            t->icon = icon;
        } else if (std::strncmp((const char *)arg, "text=", 5) == 0) {
            char_u *s = arg + 5;
            // The text must be one or two characters, each printable and one cell wide, so that
            // with the padding below it fills two cells: "*" becomes "* ". An empty "text=" fails
            // here too, with E239.
            int n = (int)(end - s), ok = n == 1 || n == 2;
            for (int i = 0; i < n && ok; i++)
                ok = char_is_printable(s[i]) && byte_cells(s[i]) == 1;
            if (!ok) {
                // The item is ended with a zero for the message only. The character is put back,
                // as the command line belongs to the caller.
                char_u c = *end;
                *end = 0;
                emsg_show_str("E239: Invalid sign text: %s", (const char *)s);
                *end = c;
                return 0;
            }
            char_u *text = (char_u *)lalloc(3, 1);
            if (text == nullptr)
                return 0;
            text[0] = s[0];
            text[1] = n == 2 ? s[1] : ' ';
            text[2] = 0;
            mem_free(t->text);
            t->text = text;
        } else if (std::strncmp((const char *)arg, "linehl=", 7) == 0) {
            t->line_highlight = (int16_t)hl_group_find_or_add(arg + 7, len - 7);
        } else if (std::strncmp((const char *)arg, "texthl=", 7) == 0) {
            t->text_highlight = (int16_t)hl_group_find_or_add(arg + 7, len - 7);
        } else {
            char_u c = *end;
            *end = 0;
            emsg_show_str("E475: Invalid argument: %s", (const char *)arg);
            *end = c;
            return 0;
        }
        arg = end;
    }
    return 1;
}

// "define", "undefine" and "list".
static void sign_type_command(int cmd, char_u *arg)
{
    if (*arg == 0) {
        if (cmd == 2) {
            for (sign_type_rec *t = sign_types; t != nullptr && !interrupt_flag; t = t->next) {
                msg_put_char('\n');
                list_type(t);
            }
        } else {
            emsg_show("E156: Missing sign name");
        }
        return;
    }
    char_u *end = skip_to_white(arg);
    char_u *name = str_dup_len((uint32_t)(end - arg), arg);
    if (name == nullptr)
        return;
    sign_type_rec *t = type_by_name(name);
    if (cmd == 0) {
        // Defining an existing name again changes just the items given. The type keeps its number,
        // so signs already placed take on the new look when they are next drawn.
        if (t == nullptr)
            t = define_type(name);
        if (t != nullptr)
            define_items(t, end);
    } else if (t == nullptr) {
        emsg_show_str("E155: Unknown sign: %s", (const char *)name);
    } else if (cmd == 1) {
        undefine_type(t);
    } else {
        msg_put_char('\n');
        list_type(t);
    }
    mem_free(name);
}

// ---- Placed signs ----

void sign_list_placed(buffer_rec *buf)
{
    char out[600];
    msg_put_title((const char_u *)"\n--- Signs ---");
    msg_put_char('\n');
    // With a buffer given the loop runs once; without one it goes through the whole buffer list.
    // An interrupt ends both loops.
    for (buffer_rec *b = buf != nullptr ? buf : buffer_state.buffer_list_head; b != nullptr && !interrupt_flag;
         b = buf != nullptr ? nullptr : b->next) {
        if (first_sign_of(b) == nullptr)
            continue;
        const char_u *n = b->display_name != nullptr ? b->display_name : (const char_u *)"[No Name]";
        snprintf(out, 512, "Signs for %s:", (const char *)n);
        msg_put_str_attr((const char_u *)out, highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
        msg_put_char('\n');
        for (sign_rec *s = first_sign_of(b); s != nullptr && !interrupt_flag; s = s->next) {
            snprintf(out, sizeof out, "    line=%ld  id=%ld  name=%s", (long)s->line, (long)s->id,
                     (const char *)sign_type_name(s->type_number));
            msg_put_str(out);
            msg_put_char('\n');
        }
    }
}

static void redraw_sign_line(linenr_t line, buffer_rec *buf)
{
    if (line > 0)
        screen_redraw_buf_line_now(line, buf);
}

// The cursor to line of buf: in a window of this tab page that shows it,
// else by editing it in the current window.
static void jump_to_sign(linenr_t line, buffer_rec *buf)
{
    if (win_enter_first_showing(buf) != nullptr) {
        linenr_t last = buf->line_store.line_count;
        // A sign may lie past the end of the buffer, for example when its line was given too
        // large, since placing does not check it. The cursor then goes to the last line.
        current_window->cursor.lnum = line > last ? last : line;
        cursor_line_begin(1);
    } else if (edit_file_if_abandonable(buf->number, nullptr, nullptr, 1, line, 0) > 0) {
        return;
    }
    fold_reveal_cursor_line();
}

// "place", "unplace" and "jump".
static void sign_place_command(int cmd, char_u *arg)
{
    if (*arg == 0) {
        if (cmd == 3) {
            sign_list_placed(nullptr);
        } else if (cmd == 4) {
            // "unplace" alone removes the sign on the cursor line, one per call when several are
            // there.
            linenr_t lnum = current_window->cursor.lnum;
            int32_t id = sign_id_at_line(lnum, current_buffer);
            if (id == 0) {
                emsg_show("E159: Missing sign number");
            } else {
                sign_remove_by_id(id, current_buffer);
                redraw_sign_line(lnum, current_buffer);
            }
        } else {
            emsg_show("E471: Argument required");
        }
        return;
    }
    if (cmd == 4 && arg[0] == '*' && *skip_white(arg + 1) == 0) {
        sign_remove_all();
        return;
    }
    int32_t id = 0;
    if (char_is_decimal_digit(*arg)) {
        char_u *p = arg;
        long n = 0;
        // The limit keeps n within 32 bits: the largest result is 2147483639. If digits are left
        // over, the test below fails, id stays 0 and the argument loop rejects the word with E474.
        while (char_is_decimal_digit(*p) && n < 0x7FFFFFFF / 10)
            n = n * 10 + (*p++ - '0');
        if (*p == 0 || *p == ' ' || *p == '\t') {
            id = (int32_t)n;
            arg = skip_white(p);
            if (cmd == 4 && *arg == 0) {
                for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
                    redraw_sign_line(sign_remove_by_id(id, b), b);
                return;
            }
        }
    }
    linenr_t line = 0;
    char_u *name = nullptr;
    buffer_rec *buf = nullptr;
    int has_line = 0, has_name = 0;
    while (*arg != 0) {
        if (std::strncmp((const char *)arg, "line=", 5) == 0) {
            line = sign_number_arg(arg + 5, nullptr);
            has_line = 1;
            arg = skip_white(skip_to_white(arg + 5));
        } else if (std::strncmp((const char *)arg, "name=", 5) == 0) {
            char_u *end = skip_to_white(arg + 5);
            mem_free(name);
            name = str_dup_len((uint32_t)(end - arg - 5), arg + 5);
            has_name = 1;
            arg = skip_white(end);
        } else if (std::strncmp((const char *)arg, "file=", 5) == 0) {
            // The file name runs to the end of the command, so it may contain blanks; this is why
            // "file=" has to come last.
            char_u *full = buf_full_path_of(arg + 5);
            if (full != nullptr)
                buf = buf_find_by_full_name(full);
            mem_free(full);
            if (buf == nullptr)
                emsg_show_str("E158: Invalid buffer name: %s", (const char *)arg + 5);
            break;
        } else if (std::strncmp((const char *)arg, "buffer=", 7) == 0) {
            char_u *p = arg + 7;
            buf = buf_find_by_number(sign_number_arg(p, &p));
            if (*skip_white(p) != 0)
                emsg_show("E488: Trailing characters");
            if (buf == nullptr)
                emsg_show_str("E158: Invalid buffer name: %s", (const char *)arg + 7);
            break;
        } else {
            emsg_show("E474: Invalid argument");
            mem_free(name);
            return;
        }
    }
    // The "file=" and "buffer=" branches leave the loop with arg still at their word. Reaching the
    // end of the text thus means that no buffer was named.
    if (*arg == 0) {
        emsg_show("E474: Invalid argument");
        mem_free(name);
        return;
    }
    // The message was already given where the buffer was looked up.
    if (buf == nullptr) {
        mem_free(name);
        return;
    }
    if (id > 0 && cmd == 5 && !has_line && !has_name) {
        linenr_t l = sign_line_of_id(id, buf);
        if (l == 0)
            emsg_show_long("E157: Invalid sign ID: %ld", (long)id);
        else
            jump_to_sign(l, buf);
    } else if (id > 0 && cmd == 4 && !has_line && !has_name) {
        redraw_sign_line(sign_remove_by_id(id, buf), buf);
    } else if (id > 0 && cmd == 3 && has_name) {
        sign_type_rec *t = type_by_name(name);
        if (t == nullptr) {
            emsg_show_str("E155: Unknown sign: %s", (const char *)name);
        } else if (line <= 0) {
            redraw_sign_line(sign_change_type(id, t->type_number, buf), buf);
        } else {
            sign_add_to_buffer(id, t->type_number, line, buf);
            redraw_sign_line(line, buf);
        }
    } else if (id == 0 && !has_line && !has_name) {
        sign_list_placed(buf);
    } else {
        emsg_show("E474: Invalid argument");
    }
    mem_free(name);
}

void ex_sign(excmd_arg_rec *eap)
{
    // The order matters: the index is passed on as cmd, and the first three words go to
    // sign_type_command, the others to sign_place_command.
    static const char *const words[] = {"define", "undefine", "list", "place", "unplace", "jump"};
    char_u *arg = eap->arg;
    char_u *end = skip_to_white(arg);
    int cmd = -1;
    // The lengths must agree as well, so shortened words such as "def" are not accepted, and an
    // empty argument ends in E160.
    for (int i = 0; i < 6; i++)
        if ((size_t)(end - arg) == std::strlen(words[i]) && std::strncmp((const char *)arg, words[i], (size_t)(end - arg)) == 0)
            cmd = i;
    if (cmd < 0) {
        emsg_show_str("E160: Unknown sign command: %s", (const char *)arg);
        return;
    }
    arg = skip_white(end);
    if (cmd <= 2)
        sign_type_command(cmd, arg);
    else
        sign_place_command(cmd, arg);
}
