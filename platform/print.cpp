// ":hardcopy": parses 'printoptions' and lays the lines of a range out on
// pages (margins, header, line numbers, syntax colours, tabs, wrapping, form
// feeds, copies and both sides of the paper); the back end draws them.
#include "platform/print.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "platform/gui.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"

print_option_rec print_options[POPT_COUNT] = {
    {"top", 1, 0, nullptr, 0, 0},      {"bottom", 1, 0, nullptr, 0, 0},
    {"left", 1, 0, nullptr, 0, 0},     {"right", 1, 0, nullptr, 0, 0},
    {"header", 1, 0, nullptr, 0, 0},   {"syntax", 0, 0, nullptr, 0, 0},
    {"number", 0, 0, nullptr, 0, 0},   {"wrap", 0, 0, nullptr, 0, 0},
    {"duplex", 0, 0, nullptr, 0, 0},   {"portrait", 0, 0, nullptr, 0, 0},
    {"paper", 0, 0, nullptr, 0, 0},    {"collate", 0, 0, nullptr, 0, 0},
    {"jobsplit", 0, 0, nullptr, 0, 0}, {"formfeed", 0, 0, nullptr, 0, 0},
};

// Header lines when "header" is not given.
static const int PRINT_HEADER_DEFAULT = 2;
// Bytes printed before the percentage is computed the other way round
// (so that the product cannot overflow).
static const uint32_t PRINT_PERCENT_SWITCH = 1000000;
// Longest job name in the "Printed:" message.
static const int PRINT_JOB_NAME_MAX = 1025;
// Lines below the header's file line the window pretends to show.
static const linenr_t PRINT_HEADER_BOTTOM_SPAN = 63;
// Nothing handed to the printer yet.
static const int32_t PRINT_COLOR_UNKNOWN = static_cast<int32_t>(0xFFFFFFFF);

// Where printing stands in the buffer.
struct print_pos_rec {
    int16_t pending_blanks;   // blanks of a tab still to print
    int16_t print_col;        // characters printed of the current file line
    colnr_t column;           // byte column to go on from; 0: the next line
    linenr_t file_line;
    uint32_t bytes_printed;   // bytes of finished lines, leading blanks not counted
    int16_t form_feed;        // a form feed ended the last page line
};

// What was last handed to the printer.
static int32_t print_cur_fg, print_cur_bg;
static int16_t print_cur_bold, print_cur_italic, print_cur_underline;
static int16_t print_cur_syn_id;
static int16_t print_page_count;

// ASCII lower case.
static int lower_ascii(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// 0 when the first n bytes of a and b are equal ignoring case.
static int str_ncmp_ic(const char_u *a, const char_u *b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int d = lower_ascii(a[i]) - lower_ascii(b[i]);
        if (d != 0 || a[i] == '\0')
            return d;
    }
    return 0;
}

// Parses one comma-separated list of "name:value" parts into a copy of
// print_options, which may be left half filled on an error.
static const char *parse_option_list(const char_u *text, print_option_rec *table)
{
    for (int i = 0; i < POPT_COUNT; ++i)
        table[i].present = 0;
    const char_u *p = text;
    while (p != nullptr && *p != '\0') {
        const char_u *colon = str_find_byte(':', p);
        const char_u *comma = str_find_byte(',', p);
        if (colon == nullptr || (comma != nullptr && comma < colon))
            return "E550: Missing colon";
        size_t len = static_cast<size_t>(colon - p);
        int idx = -1;
        for (int i = 0; i < POPT_COUNT; ++i)
            if (str_ncmp_ic(reinterpret_cast<const char_u *>(table[i].name), p, len) == 0
                && std::strlen(table[i].name) >= len) {
                idx = i;
                break;
            }
        if (idx < 0)
            return "E551: Illegal component";
        print_option_rec *e = &table[idx];
        e->present = 1;
        p = colon + 1;
        if (e->has_number) {
            if (!char_is_decimal_digit(*p))
                return "E552: digit expected";
            // numbers are 16-bit: a larger one is held at the limit
            int32_t n;
            p = parse_decimal_clamped(p, INT16_MAX, &n);
            e->number = n;
        }
        e->value = p;
        const char_u *end = str_find_byte(',', p);
        if (end == nullptr)
            end = p + std::strlen(reinterpret_cast<const char *>(p));
        e->value_length = static_cast<int16_t>(end - p > 0x7FFF ? 0x7FFF : end - p);
        p = *end == ',' ? end + 1 : end;
    }
    return nullptr;
}

// Parses 'printoptions'; the option code reports the message and keeps the
// old value.
const char *print_parse_printoptions(void)
{
    // The table changes only when the whole list is good: a rejected value
    // is freed while the one kept stays, and the table must point into that
    // one.
    print_option_rec parsed[POPT_COUNT];
    std::memcpy(parsed, print_options, sizeof parsed);
    const char *error = parse_option_list(opt_global.p_popt != nullptr ? opt_global.p_popt : reinterpret_cast<const char_u *>(""), parsed);
    if (error == nullptr)
        std::memcpy(print_options, parsed, sizeof parsed);
    return error;
}

int print_option_is(int idx, int c)
{
    const print_option_rec *e = &print_options[idx];
    return e->present && e->value != nullptr && e->value_length > 0
           && lower_ascii(*e->value) == lower_ascii(c);
}

// The unit of a margin entry: PRT_UNIT_PERC, _INCH, _MM, _POINT, or
// PRT_UNIT_NONE when it is absent or has no known unit.
int print_get_unit(int idx)
{
    static const char *const units[] = {"pc", "in", "mm", "pt"};
    const print_option_rec *e = &print_options[idx];
    if (!e->present || e->value_length < 2)
        return PRT_UNIT_NONE;
    for (int u = 0; u < 4; ++u)
        if (str_ncmp_ic(reinterpret_cast<const char_u *>(units[u]), e->value, 2) == 0)
            return u;
    return PRT_UNIT_NONE;
}

int print_header_height(void)
{
    return print_options[POPT_HEADER].present ? print_options[POPT_HEADER].number : PRINT_HEADER_DEFAULT;
}

int print_use_number(void) { return print_option_is(POPT_NUMBER, 'y'); }

// Writes the progress or end text on the last screen row at once.
static void print_message(const char_u *text)
{
    if (!screen_valid())
        return;
    int row = static_cast<int>(opt_global.p_lines) - 1;
    screen_paint_rect(row, row + 1, 0, static_cast<int>(opt_global.p_co), ' ', ' ', 0);
    screen_write_text(row, 0, highlight_state.hl_occasion_attrs[hl_occasion_index('r')], text);
    term_flush_output();
}

static void print_set_fg(int32_t fg)
{
    if (fg != print_cur_fg) {
        print_cur_fg = fg;
        printer_set_fg(fg);
    }
}

static void print_set_bg(int32_t bg)
{
    if (bg != print_cur_bg) {
        print_cur_bg = bg;
        printer_set_bg(bg);
    }
}

static void print_set_font(int bold, int italic, int underline)
{
    if (bold != print_cur_bold || italic != print_cur_italic || underline != print_cur_underline) {
        print_cur_bold = static_cast<int16_t>(bold);
        print_cur_italic = static_cast<int16_t>(italic);
        print_cur_underline = static_cast<int16_t>(underline);
        printer_select_font(bold, italic, underline);
    }
}

// Black on white in the plain font.
static void print_plain(void)
{
    print_set_font(0, 0, 0);
    print_set_fg(0x000000);
    print_set_bg(0xFFFFFF);
}

// Terminal colour numbers to colours, for 8 and for 16 colours.
static const int32_t print_colors_8[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
static const int32_t print_colors_16[16] = {0x000000, 0x0000C0, 0x008000, 0x004080, 0xC00000, 0xC000C0,
                                            0x808000, 0xC0C0C0, 0x808080, 0x6060FF, 0x00FF00, 0x00FFFF,
                                            0xFF8080, 0xFF40FF, 0xFFFF00, 0xFFFFFF};

// The colours and font of a highlight group for the display mode.
static print_attr_rec print_get_attr(int id, int mode_char)
{
    print_attr_rec a = {};
    char_u mode[2] = {static_cast<char_u>(mode_char), 0};
    a.bold = hl_group_attr_flag(id, ATTR_BOLD, mode) != nullptr;
    a.italic = hl_group_attr_flag(id, ATTR_ITALIC, mode) != nullptr;
    a.underline = hl_group_attr_flag(id, ATTR_UNDERLINE, mode) != nullptr;
    a.undercurl = hl_group_attr_flag(id, ATTR_UNDERCURL, mode) != nullptr;
    if (gui_state.in_use) {
        a.bg = hl_group_gui_color(id, 0);
        if (a.bg == 0)
            a.bg = 0xFFFFFF;
        a.fg = hl_group_gui_color(id, 1);
    } else {
        a.bg = 0xFFFFFF;
        const char_u *t = hl_group_color_text(id, reinterpret_cast<const char_u *>("c"),
                                              reinterpret_cast<const char_u *>("fg"));
        int n = 0;
        if (t != nullptr) {
            int neg = *t == '-';
            if (neg)
                ++t;
            while (char_is_decimal_digit(*t))
                n = n * 10 + (*t++ - '0');
            if (neg)
                n = -n;
        }
        if (n >= 0 && n < termout_state.term_color_count)
            a.fg = termout_state.term_color_count < 9 ? print_colors_8[n % 8] : print_colors_16[n % 16];
        else
            a.fg = 0x000000;
    }
    if (a.fg == 0xFFFFFF)
        a.fg = 0x000000;
    else if (opt_global.p_bg != nullptr && *opt_global.p_bg == 'd')
        a.fg = ((a.fg >> 1) & 0x7F0000) | ((a.fg >> 1) & 0x7F00) | ((a.fg >> 1) & 0x7F);
    return a;
}

// After a header or a line number: the syntax colours are handed again, or
// the plain state comes back.
static void print_after_margin(const print_settings_rec *s)
{
    if (s->do_syntax)
        print_cur_syn_id = -1;
    else
        print_plain();
}

// The page header above the first text line.
static void print_header(int page_num, linenr_t lnum, const print_settings_rec *s)
{
    int width = s->chars_per_line + (print_use_number() ? 8 : 0);
    size_t size = static_cast<size_t>(width) + IO_BUFFER_SIZE;
    char_u *buf = static_cast<char_u *>(mem_alloc(size));
    if (buf == nullptr)
        return;
    if (opt_global.p_pheader != nullptr && *opt_global.p_pheader != '\0') {
        window_rec *wp = current_window;
        linenr_t cursor = wp->cursor.lnum, top = wp->topline, bottom = wp->bottom_line;
        wp->cursor.lnum = lnum;
        wp->topline = lnum;
        wp->bottom_line = lnum + PRINT_HEADER_BOTTOM_SPAN;
        statusline_state.print_page_number = page_num;
        int sandbox = was_set_insecurely(reinterpret_cast<const char_u *>("printheader"), 0);
        stl_render_format(wp, buf, static_cast<int>(size), opt_global.p_pheader, sandbox, ' ', width, nullptr, nullptr);
        wp->cursor.lnum = cursor;
        wp->topline = top;
        wp->bottom_line = bottom;
    } else {
        std::snprintf(reinterpret_cast<char *>(buf), size, "Page %d", page_num);
    }
    print_set_font(1, 0, 0);
    print_set_fg(0x000000);
    print_set_bg(0xFFFFFF);
    int page_line = -print_header_height();
    printer_start_line(1, page_line);
    for (const char_u *p = buf; *p != '\0'; ++p) {
        if (printer_text_out(p, 1)) {
            ++page_line;
            if (page_line >= 0)
                break;
            printer_start_line(1, page_line);
        }
    }
    mem_free(buf);
    print_after_margin(s);
}

static void print_line_number(int page_line, linenr_t lnum, const print_settings_rec *s)
{
    print_set_font(s->number_attr.bold, s->number_attr.italic, s->number_attr.underline);
    print_set_fg(s->number_attr.fg);
    print_set_bg(s->number_attr.bg);
    printer_start_line(1, page_line);
    char text[24];
    std::snprintf(text, sizeof text, "%6ld", static_cast<long>(lnum));
    for (const char *p = text; *p != '\0'; ++p)
        printer_text_out(reinterpret_cast<const char_u *>(p), 1);
    print_after_margin(s);
}

// Prints one page line of the file line at the position: the byte column
// where the file line goes on, or 0 when it is finished.
static colnr_t print_file_line(int page_line, print_pos_rec *pp, const print_settings_rec *s)
{
    int pending = 0, print_col = 0;
    if (pp->column == 0 || pp->form_feed) {
        if (!pp->form_feed && print_use_number())
            print_line_number(page_line, pp->file_line, s);
        pp->form_feed = 0;
    } else {
        pending = pp->pending_blanks;
        print_col = pp->print_col;
    }
    printer_start_line(0, page_line);
    const char_u *line = ml_get_in_curbuf(pp->file_line);
    int tabstop = current_buffer->p_tabstop > 0 ? static_cast<int>(current_buffer->p_tabstop) : 8;
    int formfeed = print_option_is(POPT_FORMFEED, 'y');
    int col = pp->column;
    int stop = 0;
    while (line[col] != '\0' && !stop) {
        if (s->do_syntax) {
            int id = syn_id_at_column(current_window, pp->file_line, col, 1, nullptr);
            if (id > 0)
                id = hl_resolve_link(id);
            line = ml_get_in_curbuf(pp->file_line);
            if (id != print_cur_syn_id) {
                print_cur_syn_id = static_cast<int16_t>(id);
                print_attr_rec a = print_get_attr(id, s->mode_char);
                print_set_font(a.bold, a.italic, a.underline);
                print_set_fg(a.fg);
                print_set_bg(a.bg);
            }
        }
        if (line[col] == '\t' || pending > 0) {
            if (pending == 0)
                pending = tabstop - print_col % tabstop;
            while (pending > 0) {
                --pending;
                ++print_col;
                if (printer_text_out(reinterpret_cast<const char_u *>(" "), 1)) {
                    stop = 1;
                    break;
                }
            }
            if (pending > 0)
                break;   // the rest of the tab goes on the next page line
        } else if (line[col] == 12 && formfeed) {
            pp->form_feed = 1;
            stop = 1;
        } else {
            ++print_col;
            if (printer_text_out(line + col, 1))
                stop = 1;
        }
        ++col;
    }
    pp->pending_blanks = static_cast<int16_t>(pending);
    pp->print_col = static_cast<int16_t>(print_col);
    if (pp->form_feed)
        return static_cast<colnr_t>(col);
    if (line[col] == '\0' && pending == 0)
        return 0;
    if (print_option_is(POPT_WRAP, 'n'))
        return 0;
    // A tab not finished stays at its own byte, with its blanks pending.
    return static_cast<colnr_t>(col);
}

// Bytes of the line without its leading blanks.
static uint32_t print_line_bytes(linenr_t lnum)
{
    const char_u *line = ml_get_in_curbuf(lnum);
    const char_u *p = skip_blanks(line);
    return static_cast<uint32_t>(std::strlen(reinterpret_cast<const char *>(p)));
}

// The percentage of the bytes printed, computed so that nothing overflows.
static int print_percent(uint32_t done, uint32_t total)
{
    if (total == 0)
        return 100;
    if (done <= PRINT_PERCENT_SWITCH)
        return static_cast<int>(done * 100 / total);
    uint32_t hundredth = total / 100;
    return static_cast<int>(hundredth == 0 ? 100 : done / hundredth);
}

void ex_hardcopy(excmd_arg_rec *eap)
{
    print_settings_rec settings = {};
    settings.has_color = 1;
    buffer_rec *buf = current_buffer;
    const char_u *job = buf->short_name != nullptr ? buf->short_name
                        : buf->full_name != nullptr ? buf->full_name : buf_special_name(buf);
    if (!printer_setup(eap->bang, job, &settings))
        return;
    settings.mode_char = gui_state.in_use ? 'g' : termout_state.term_color_count > 1 ? 'c' : 't';
    if (!syn_window_has_items(current_window))
        settings.do_syntax = 0;
    else if (print_options[POPT_SYNTAX].present && !print_option_is(POPT_SYNTAX, 'a'))
        settings.do_syntax = print_option_is(POPT_SYNTAX, 'y');
    else
        settings.do_syntax = settings.has_color;
    settings.number_attr = {0x000000, 0xFFFFFF, 0, 1, 0, 0};
    if (print_use_number() && settings.do_syntax) {
        int id = hl_group_id_by_name(reinterpret_cast<const char_u *>("LineNr"));
        if (id > 0)
            settings.number_attr = print_get_attr(hl_resolve_link(id), settings.mode_char);
    }

    uint32_t total = 0;
    for (linenr_t l = eap->first_line; l <= eap->last_line; ++l)
        total += print_line_bytes(l);
    if (total == 0) {
        msg_show("No text to be printed");
        printer_cleanup();
        return;
    }

    print_cur_fg = print_cur_bg = PRINT_COLOR_UNKNOWN;
    print_cur_bold = print_cur_italic = print_cur_underline = 2;
    print_plain();
    print_cur_syn_id = -1;
    int jobsplit = print_option_is(POPT_JOBSPLIT, 'y');
    char_u *text = io_buffer;
    int aborted = 0;

    if (!printer_begin_job(&settings)) {
        printer_cleanup();
        return;
    }
    for (int copy = 0; copy < settings.collated_copies && !aborted; ++copy) {
        print_pos_rec page_start = {};
        page_start.file_line = eap->first_line;
        if (jobsplit && copy > 0) {
            printer_end_job(&settings);
            if (!printer_begin_job(&settings)) {
                printer_cleanup();
                return;
            }
        }
        print_page_count = 0;
        print_pos_rec pos = page_start;
        while (page_start.file_line <= eap->last_line && !aborted) {
            for (int uncopy = 0; uncopy < settings.uncollated_copies && !aborted; ++uncopy) {
                pos = page_start;
                int side;
                for (side = 0; side <= settings.duplex; ++side) {
                    ui_poll_interrupt();
                    if (interrupt_flag || settings.user_abort) {
                        aborted = 1;
                        break;
                    }
                    std::snprintf(reinterpret_cast<char *>(text), IO_BUFFER_SIZE, "Printing page %d (%d%%)",
                                  print_page_count + side + 1, print_percent(pos.bytes_printed, total));
                    if (!printer_begin_page(text)) {
                        aborted = 1;
                        break;
                    }
                    if (settings.collated_copies > 1) {
                        size_t len = std::strlen(reinterpret_cast<char *>(text));
                        std::snprintf(reinterpret_cast<char *>(text) + len, IO_BUFFER_SIZE - len, " Copy %d of %d",
                                      copy + 1, settings.collated_copies);
                    }
                    print_message(text);
                    if (print_header_height() > 0)
                        print_header(print_page_count + side + 1, pos.file_line, &settings);
                    for (int page_line = 0; page_line < settings.lines_per_page; ++page_line) {
                        pos.column = print_file_line(page_line, &pos, &settings);
                        if (pos.column == 0) {
                            pos.bytes_printed += print_line_bytes(pos.file_line);
                            if (++pos.file_line > eap->last_line)
                                break;
                        } else if (pos.form_feed) {
                            break;
                        }
                    }
                    if (!printer_end_page()) {
                        aborted = 1;
                        break;
                    }
                    if (pos.file_line > eap->last_line) {
                        ++side;
                        break;
                    }
                }
                if (aborted)
                    break;
                if (pos.file_line > eap->last_line && settings.duplex && side == 1
                    && uncopy + 1 < settings.uncollated_copies && !printer_blank_page()) {
                    aborted = 1;
                    break;
                }
            }
            if (aborted)
                break;
            if (settings.duplex && pos.file_line <= eap->last_line)
                ++print_page_count;
            page_start = pos;
            ++print_page_count;
        }
        if (!aborted) {
            const char *name = settings.job_name != nullptr ? reinterpret_cast<const char *>(settings.job_name) : "";
            size_t room = IO_BUFFER_SIZE - 9;
            std::memcpy(text, "Printed: ", 9);
            size_t len = std::strlen(name);
            len = len < room - 1 ? len : room - 1;
            len = len < static_cast<size_t>(PRINT_JOB_NAME_MAX) ? len : static_cast<size_t>(PRINT_JOB_NAME_MAX);
            std::memcpy(text + 9, name, len);
            text[9 + len] = '\0';
            print_message(text);
        }
    }
    if (aborted) {
        // The back end sends nothing of a stopped job.
        settings.user_abort = 1;
        print_message(reinterpret_cast<const char_u *>("Printing aborted"));
    }
    printer_end_job(&settings);
    printer_cleanup();
}
