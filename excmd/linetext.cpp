// Ex commands that rework the text of whole lines: ":ascii", ":left",
// ":right" and ":center", ":sort", ":retab", ":append", ":insert" and
// ":change", and ":z".
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/lineedit.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/lineprint.h"
#include "pattern/regexp.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// ---- :ascii ----

void ex_ascii(excmd_arg_rec *)
{
    const char_u *p = ml_get_at_cursor();
    int c = *p;
    if (c == '\0') {
        msg_show("NUL");
        return;
    }
    if (c == '\n')
        c = 0;   // a NUL in the text
    char buf[120];
    char_u printable[8];
    str_copy_max(sizeof printable - 1, char_to_printable(c), printable);
    int len = std::snprintf(buf, sizeof buf, "<%s>", reinterpret_cast<char *>(printable));
    if (char_prints_as_itself(c) && (c < ' ' || c > '~')) {
        char_u nonprint[8];
        char_nonprint_form(c, nonprint);
        len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "  <%s>",
                             reinterpret_cast<char *>(nonprint));
    }
    if (c >= 0x80) {
        str_copy_max(sizeof printable - 1, char_to_printable(c - 0x80), printable);
        len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "  <M-%s>",
                             reinterpret_cast<char *>(printable));
    }
    std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "  %d,  Hex %02x,  Octal %03o", c, c, c);
    msg_show(buf);
}

// ---- :left, :right, :center ----

// Screen width of the text of a line without its leading and trailing
// blanks; -1 for a line too wide to count (its columns reach MAXCOL).
static int line_text_width(linenr_t lnum)
{
    const char_u *line = ml_get_in_curbuf(lnum);
    int ts = static_cast<int>(current_buffer->p_tabstop);
    int64_t col = 0, last = 0;
    for (const char_u *p = line; *p != '\0' && col < MAXCOL; ++p) {
        col += *p == '\t' ? ts - col % ts : char_cells(*p);
        if (*p != ' ' && *p != '\t')
            last = col;
    }
    if (col >= MAXCOL)
        return -1;
    return static_cast<int>(last) - indent_of_line(lnum);
}

void ex_align_lines(excmd_arg_rec *eap)
{
    int kind = eap->command_index;
    if (current_window->options.p_rightleft && kind != CMD_center)
        kind = kind == CMD_left ? CMD_right : CMD_left;
    char_u *p = eap->arg;
    // a width is held at the Number's range, never wrapped
    int32_t n = 0;
    parse_decimal_clamped(p, INT32_MAX, &n);
    int32_t width = 0, new_indent = 0;
    if (kind == CMD_left) {
        if (n >= 0)
            new_indent = n;
    } else {
        width = n;
        if (width <= 0)
            width = current_buffer->p_textwidth;
        if (width == 0 && current_buffer->p_wrapmargin > 0)
            width = current_window->width - current_buffer->p_wrapmargin;
        if (width <= 0)
            width = 80;
    }
    if (!u_save_range(eap->first_line - 1, eap->last_line + 1))
        return;
    pos_rec saved = current_window->cursor;
    // (a wide width makes gigabytes of blanks: CTRL-C stops at a line,
    // which stays as it was, and the lines before it stay aligned)
    for (linenr_t l = eap->first_line; l <= eap->last_line && !interrupt_flag; ++l) {
        break_check_every200();
        current_window->cursor.lnum = l;
        // A blank line keeps what it has, for ":left" too.
        if (str_is_blank_line(ml_get_in_curbuf(l)))
            continue;
        if (kind != CMD_left) {
            int len = line_text_width(l);
            if (len < 0) {
                // where its text lies is not known: the line stays
                emsg_show("E340: Line is becoming too long");
                continue;
            }
            if (kind == CMD_center) {
                new_indent = (width - len) / 2;
            } else {
                new_indent = width - len;
                if (indent_too_wide(new_indent))
                    continue;
                // With a Tab after the indent, the width changes with it.
                const char_u *text = skip_blanks(ml_get_in_curbuf(l));
                if (std::strchr(reinterpret_cast<const char *>(text), '\t') != nullptr) {
                    int32_t save_indent = indent_of_line(l);
                    while (new_indent > 0 && !interrupt_flag) {
                        indent_set_cursor_line(new_indent, 0);
                        if (line_text_width(l) + new_indent <= width)
                            break;
                        --new_indent;
                    }
                    while (new_indent >= 0 && !interrupt_flag) {
                        indent_set_cursor_line(new_indent + 1, 0);
                        if (line_text_width(l) + new_indent + 1 > width)
                            break;
                        ++new_indent;
                    }
                    if (interrupt_flag) {
                        // the line gets its own indent back, with the
                        // interrupt put aside meanwhile so that the
                        // setter does not refuse it
                        int16_t got = interrupt_flag;
                        interrupt_flag = 0;
                        indent_set_cursor_line(save_indent, 0);
                        interrupt_flag = got;
                        break;
                    }
                    indent_set_cursor_line(save_indent, 0);
                }
            }
        }
        if (new_indent < 0)
            new_indent = 0;
        indent_set_cursor_line(new_indent, 0);
    }
    chg_lines_range(eap->first_line, 0, eap->last_line + 1, 0);
    current_window->cursor = saved;
    cursor_line_begin(1);
}

// ---- :sort ----

struct sort_item_rec {
    linenr_t lnum;
    int32_t start;   // column where the compared text starts
    int32_t end;     // column where it ends
    char_u *text;    // the line's copy in the sort's own store
    uint64_t prefix; // the key's first 8 bytes (lowered when ignoring case),
                     // most significant first and zero-padded; 0 for a numeric sort
    uint64_t number;  // the key of a numeric sort (64 bits, never negative)
};

static int16_t sort_ignore_case;
static int16_t sort_use_match;
static int16_t sort_numeric;
static int16_t sort_aborted;

// Compares the keys of two lines; equal keys keep the line order.
static int sort_compare_keys(const sort_item_rec &a, const sort_item_rec &b)
{
    if (sort_aborted)
        return 0;
    if (interrupt_flag) {
        sort_aborted = 1;
        return 0;
    }
    if (sort_numeric)
        return a.number == b.number ? 0 : a.number < b.number ? -1 : 1;
    const char_u *ka = a.text + a.start, *kb = b.text + b.start;
    size_t la = static_cast<size_t>(a.end - a.start);
    size_t lb = static_cast<size_t>(b.end - b.start);
    size_t n = la < lb ? la : lb;
    if (!sort_ignore_case) {
        int r = n > 0 ? std::memcmp(ka, kb, n) : 0;
        if (r != 0)
            return r < 0 ? -1 : 1;
    } else {
        for (size_t i = 0; i < n; ++i) {
            int ca = case_lower_table[ka[i]], cb = case_lower_table[kb[i]];
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
    }
    return la == lb ? 0 : la < lb ? -1 : 1;
}

// Copies the lines first..last into one block, each with its NUL, and
// points the items at them. The block, or NULL when memory ran out.
static char_u *sort_copy_lines(linenr_t first, linenr_t last, sort_item_rec *items)
{
    size_t total = 0;
    for (linenr_t l = first; l <= last; ++l)
        total = mem_size_add(total, std::strlen(reinterpret_cast<const char *>(ml_get_in_curbuf(l))) + 1);
    auto *store = static_cast<char_u *>(lalloc(total, 1));
    if (store == nullptr)
        return nullptr;
    char_u *d = store;
    for (linenr_t l = first; l <= last; ++l) {
        const char_u *line = ml_get_in_curbuf(l);
        size_t n = std::strlen(reinterpret_cast<const char *>(line)) + 1;
        std::memcpy(d, line, n);
        items[l - first].text = d;
        d += n;
    }
    return store;
}

// The options of one :sort besides those in the sort_ globals.
struct sort_options {
    int unique;                 // "u": equal lines once
    int kinds;                  // how many of "n", "o" and "x" were given
    int hex;                    // "x"
    int octal;                  // "o"
    regmatch_rec rm;            // "/pattern/": what to skip, or with "r" the key
};

// Reads the flags and the pattern of :sort. Returns 0 after an error
// (the pattern freed).
static int sort_parse_args(excmd_arg_rec *eap, sort_options *opts)
{
    regmatch_rec *rm = &opts->rm;
    for (char_u *p = eap->arg; *p != '\0'; ++p) {
        if (*p == ' ' || *p == '\t')
            continue;
        if (*p == 'i') {
            sort_ignore_case = 1;
        } else if (*p == 'r') {
            sort_use_match = 1;
        } else if (*p == 'n') {
            sort_numeric = 1;
            ++opts->kinds;
        } else if (*p == 'o') {
            sort_numeric = opts->octal = 1;
            ++opts->kinds;
        } else if (*p == 'x') {
            sort_numeric = opts->hex = 1;
            ++opts->kinds;
        } else if (*p == 'u') {
            opts->unique = 1;
        } else if (*p == '"') {
            break;
        } else if (excmd_char_ends_cmd(*p)) {
            eap->next_command = p + 1;
            *p = '\0';
            break;
        } else if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) && rm->prog == nullptr) {
            int delim = *p;
            char_u *s = regex_skip_pattern(p + 1, delim, 1, nullptr);
            if (*s != delim) {
                emsg_show("E682: Invalid search pattern or delimiter");
                return 0;
            }
            *s = '\0';
            rm->prog = regex_compile(p + 1, RE_MAGIC);
            if (rm->prog == nullptr)
                return 0;
            rm->ignore_case = opt_global.p_ic;
            p = s;
        } else {
            emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(p));
            mem_free(rm->prog);
            return 0;
        }
    }
    if (opts->kinds > 1) {
        emsg_show("E474: Invalid argument");
        mem_free(rm->prog);
        return 0;
    }
    return 1;
}

// The number a numeric sort key starts with: the first number in
// line[start..end), without a sign (a "-" before it is not part of it), in
// 64 bits unsigned (a larger one stops at the largest).
static uint64_t sort_number_key(const sort_options *opts, const char_u *line, int32_t start, int32_t end)
{
    const char_u *s = line + start;
    const char_u *e = line + end;
    while (s < e && !(opts->hex ? char_is_hex_digit(*s) : char_is_decimal_digit(*s)))
        ++s;
    uint64_t value = 0;
    if (s < e) {
        char_u *num = str_dup_len(static_cast<size_t>(e - s), s);
        if (num != nullptr) {
            // "x" reads hexadecimal digits with or without "0x"
            parse_number_any_base64(opts->octal, opts->hex ? 2 : 0, &value, nullptr, nullptr, nullptr, num);
            mem_free(num);
        }
    }
    return value;
}

// Finds the key of each line: after the pattern's match (with "r" the
// match itself), the whole line without a pattern; a number for a numeric
// sort. Stops when interrupted.
static void sort_find_keys(excmd_arg_rec *eap, sort_item_rec *items, sort_options *opts)
{
    regmatch_rec *rm = &opts->rm;
    for (linenr_t l = eap->first_line; l <= eap->last_line; ++l) {
        const char_u *line = items[l - eap->first_line].text;
        int32_t start = 0, end = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(line)));
        if (rm->prog != nullptr) {
            if (regex_match_in_string(rm, line, 0)) {
                if (sort_use_match) {
                    start = static_cast<int32_t>(rm->start_ptr[0] - line);
                    end = static_cast<int32_t>(rm->end_ptr[0] - line);
                } else {
                    start = static_cast<int32_t>(rm->end_ptr[0] - line);
                }
            } else {
                start = end;
            }
            break_check_every200();
            if (interrupt_flag)
                break;
        }
        sort_item_rec *it = &items[l - eap->first_line];
        it->lnum = l;
        it->start = start;
        it->end = end;
        it->prefix = 0;
        it->number = 0;
        if (sort_numeric) {
            it->number = sort_number_key(opts, line, start, end);
            continue;
        }
        // No byte of a line is 0 (a NUL is held as a NL), so the padded
        // prefixes order as the keys do whenever they differ.
        for (int32_t i = 0; i < 8; ++i) {
            int c = start + i < end ? line[start + i] : 0;
            if (sort_ignore_case)
                c = case_lower_table[c];
            it->prefix = (it->prefix << 8) | static_cast<uint64_t>(c);
        }
    }
}

// The sorted lines replace the range in place (the items point at copies:
// those saved for undo or the sort's store); with "u" the lines left over at its end
// are deleted. Once begun this is not interrupted, so that the range never
// holds half of each.
//
// When lines moved and none of the range carries a ":g" flag (which stays
// with its line number), the sorted lines go in below the range and the
// range is then removed from its end: replacing a line of another length
// in place moves the text of the rest of its block, once per line. A
// failed insertion takes the new lines out again.
static void sort_write_back(excmd_arg_rec *eap, sort_item_rec *items, linenr_t count, int unique)
{
    linenr_t added = 0;
    int16_t saved_numeric = sort_numeric;
    sort_numeric = 0;
    int below = 0;
    if (!ml_flags_may_lie_up_to(eap->last_line))
        for (linenr_t i = 0; i < count && !below; ++i)
            below = items[eap->bang ? count - 1 - i : i].lnum != eap->first_line + i;
    const char_u *prev = nullptr;
    int failed = 0;
    for (linenr_t i = 0; i < count; ++i) {
        const char_u *text = items[eap->bang ? count - 1 - i : i].text;
        if (unique && prev != nullptr) {
            sort_item_rec a{0, 0, static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(text))), const_cast<char_u *>(text), 0, 0};
            sort_item_rec b{0, 0, static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(prev))), const_cast<char_u *>(prev), 0, 0};
            if (sort_compare_keys(a, b) == 0)
                continue;
        }
        if (below) {
            if (!ml_insert_line(eap->last_line + added, const_cast<char_u *>(text), 0, 0)) {
                failed = 1;
                break;
            }
        } else {
            linenr_t lnum = eap->first_line + added;
            if (std::strcmp(reinterpret_cast<const char *>(ml_get_in_curbuf(lnum)), reinterpret_cast<const char *>(text)) != 0
                && !ml_set_line(lnum, const_cast<char_u *>(text), 1)) {
                failed = 1;
                break;
            }
        }
        prev = text;
        ++added;
    }
    sort_numeric = saved_numeric;
    if (below) {
        if (failed) {
            for (; added > 0; --added)
                ml_remove_line(eap->last_line + added, 0);
        } else {
            for (linenr_t l = eap->last_line; l >= eap->first_line; --l)
                ml_remove_line(l, 0);
        }
    }
    linenr_t deleted = failed ? 0 : count - added;
    for (linenr_t i = 0; !below && i < deleted; ++i)
        ml_remove_line(eap->first_line + added, 0);
    if (deleted > 0)
        mark_shift_lines(eap->last_line - deleted + 1, eap->last_line, MAXLNUM, -deleted);
    chg_lines_range(eap->first_line, 0, eap->last_line + 1, -deleted);
    current_window->cursor.lnum = eap->first_line;
    cursor_line_begin(1);
}

void ex_sort(excmd_arg_rec *eap)
{
    linenr_t count = eap->last_line - eap->first_line + 1;
    if (count <= 1)
        return;
    if (!u_save_range(eap->first_line - 1, eap->last_line + 1))
        return;
    sort_ignore_case = sort_use_match = sort_numeric = sort_aborted = 0;
    sort_options opts{};
    if (!sort_parse_args(eap, &opts))
        return;
    auto *items = static_cast<sort_item_rec *>(lalloc_items(static_cast<size_t>(count), sizeof(sort_item_rec), 1));
    // The copies just saved for undo serve as the sort's own; without undo
    // the lines are copied into one block.
    char_u *const *saved = items == nullptr ? nullptr : u_just_saved_lines(eap->first_line - 1, count);
    char_u *store = nullptr;
    if (saved != nullptr) {
        for (linenr_t i = 0; i < count; ++i)
            items[i].text = saved[i];
    } else if (items == nullptr || (store = sort_copy_lines(eap->first_line, eap->last_line, items)) == nullptr) {
        mem_free(items);
        mem_free(opts.rm.prog);
        return;
    }
    sort_find_keys(eap, items, &opts);
    if (!interrupt_flag) {
        // Every 65536th comparison looks for CTRL-C; once interrupted, all
        // compare equal, which ends the sort quickly.
        static uint32_t compares;
        std::sort(items, items + count, [](const sort_item_rec &a, const sort_item_rec &b) {
            if ((++compares & 0xffff) == 0) {
                break_check_every200();
                if (interrupt_flag)
                    sort_aborted = 1;
            }
            if (sort_aborted)
                return false;
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            int r = sort_compare_keys(a, b);
            return r != 0 ? r < 0 : a.lnum < b.lnum;
        });
    }
    if (!interrupt_flag && !sort_aborted)
        sort_write_back(eap, items, count, opts.unique);
    if (interrupt_flag || sort_aborted)
        emsg_show("Interrupted");
    mem_free(store);
    mem_free(items);
    mem_free(opts.rm.prog);
}

// ---- :retab ----

void ex_retab(excmd_arg_rec *eap)
{
    char_u *p = eap->arg;
    int32_t new_ts = 0;
    if (*p == '-') {
        emsg_show("E487: Argument must be positive");
        return;
    }
    const char_u *digits = p;
    if (char_is_decimal_digit(*p))
        new_ts = parse_decimal_advance(&p);
    if (new_ts < 0) {
        emsg_show("E487: Argument must be positive");
        return;
    }
    if (new_ts > OPT_TABSTOP_MAX || p - digits > 9) {
        emsg_show("E474: Invalid argument");
        return;
    }
    int32_t old_ts = current_buffer->p_tabstop;
    if (new_ts == 0)
        new_ts = old_ts;
    int16_t saved_list = current_window->options.p_list;
    current_window->options.p_list = 0;
    linenr_t first_changed = 0, last_changed = 0;
    int failed = 0;   // a line could not take its new form: stop there
    for (linenr_t l = eap->first_line; l <= eap->last_line && !interrupt_flag && !failed; ++l) {
        char_u *line = ml_get_in_curbuf(l);
        int changed = 0;
        char_u *orig = nullptr;   // the line as it was, put back when it cannot be converted whole
        // (screen columns counted wide: a line may be wider than 2^31 cells)
        int64_t vcol = 0, start_vcol = 0;
        int32_t start_col = -1;
        int got_tab = 0, num_spaces = 0;
        for (int32_t col = 0;; ++col) {
            int c = line[col];
            if (c == ' ' || c == '\t') {
                if (start_col < 0) {
                    start_col = col;
                    start_vcol = vcol;
                    got_tab = 0;
                    num_spaces = 0;
                }
                if (c == '\t')
                    got_tab = 1;
                else
                    ++num_spaces;
            } else if (start_col >= 0) {
                if (got_tab || (eap->bang && num_spaces > 1)) {
                    int64_t len = vcol - start_vcol;   // screen width of the run
                    int64_t tabs = 0, spaces = len;
                    if (!current_buffer->p_expandtab) {
                        int64_t first = new_ts - start_vcol % new_ts;
                        if (first <= len) {
                            tabs = 1 + (len - first) / new_ts;
                            spaces = (len - first) % new_ts;
                        }
                    }
                    int64_t new_len = tabs + spaces;
                    int32_t old_len = col - start_col;
                    if (current_buffer->p_expandtab || got_tab || new_len < old_len) {
                        if (!changed && (!u_save_range(l - 1, l + 1) || (orig = str_dup(line)) == nullptr)) {
                            failed = 1;
                            break;
                        }
                        size_t rest = std::strlen(reinterpret_cast<char *>(line + col));
                        // the line allocator refuses a line grown too long (E340)
                        char_u *nl = static_cast<char_u *>(mem_alloc_line(
                            static_cast<size_t>(start_col) + static_cast<size_t>(new_len) + rest + 1));
                        if (nl == nullptr) {
                            failed = 1;
                            break;
                        }
                        std::memcpy(nl, line, static_cast<size_t>(start_col));
                        std::memset(nl + start_col, '\t', static_cast<size_t>(tabs));
                        std::memset(nl + start_col + tabs, ' ', static_cast<size_t>(spaces));
                        std::memcpy(nl + start_col + new_len, line + col, rest + 1);
                        if (!changed) {
                            if (first_changed == 0)
                                first_changed = l;
                            last_changed = l;
                        }
                        changed = 1;
                        if (!ml_set_line(l, nl, 0)) {
                            failed = 1;
                            break;
                        }
                        line = ml_get_in_curbuf(l);
                        col = static_cast<int32_t>(start_col + new_len);
                    }
                }
                start_col = -1;
            }
            if (line[col] == '\0')
                break;
            vcol += line[col] == '\t' ? old_ts - vcol % old_ts : char_cells(line[col]);
        }
        if (failed && changed)
            ml_set_line(l, orig, 0);
        else
            mem_free(orig);
        break_check_every200();
    }
    if (interrupt_flag)
        emsg_show("Interrupted");
    if (old_ts != new_ts)
        screen_request_redraw_buf(REDRAW_WINDOW, current_buffer);
    if (first_changed > 0)
        chg_lines_range(first_changed, 0, last_changed + 1, 0);
    current_buffer->p_tabstop = new_ts;
    current_window->options.p_list = saved_list;
    cursor_to_vcol(current_window->wanted_col);
    u_forget_line_copy();
}

// ---- :append, :insert, :change ----

void ex_append_insert(excmd_arg_rec *eap)
{
    linenr_t lnum = eap->last_line;
    int was_empty = (current_buffer->line_store.flags & ML_EMPTY) != 0;
    if (eap->bang)
        current_buffer->p_autoindent = !current_buffer->p_autoindent;
    int indent = 0;
    if (eap->command_index != CMD_change && current_buffer->p_autoindent && lnum > 0)
        indent = indent_of_line(lnum);
    if (eap->command_index != CMD_append)
        --lnum;
    if (was_empty && lnum == 1)
        lnum = 0;   // above the dummy empty line
    int16_t saved_mode = typeahead_state.editor_mode;
    typeahead_state.editor_mode = MODE_INSERT;
    if (current_buffer->p_iminsert == 1)
        typeahead_state.editor_mode = MODE_INSERT | MODE_LANGMAP;
    char_u *text_rest = eap->next_command;   // lines given with the command
    eap->next_command = nullptr;
    int first = 1;
    for (;;) {
        if (current_buffer->p_autoindent && excmd_state.append_pending_indent >= 0) {
            indent = excmd_state.append_pending_indent;
            excmd_state.append_pending_indent = -1;
        }
        // an indent too wide for a line is not put before the next one
        if (current_buffer->p_autoindent && indent_too_wide(indent))
            indent = 0;
        char_u *line;
        if (eap->line_getter != nullptr) {
            auto getter = reinterpret_cast<excmd_line_getter>(eap->line_getter);
            line = getter(eap->getter_cookie == nullptr ? 0 : -1, eap->getter_cookie,
                          current_buffer->p_autoindent ? indent : 0);
        } else if (text_rest != nullptr && *text_rest != '\0') {
            char_u *nl = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(text_rest), '\n'));
            size_t n = nl != nullptr ? static_cast<size_t>(nl - text_rest) : std::strlen(reinterpret_cast<char *>(text_rest));
            line = str_dup_len(static_cast<uint32_t>(n), text_rest);
            text_rest = nl != nullptr ? nl + 1 : nullptr;
        } else {
            line = nullptr;
        }
        if (line == nullptr)
            break;
        if (cmdline_global_state.ex_indent_kept) {
            // "^ CTRL-D" took the indent away for this line only.
            cmdline_global_state.ex_indent_kept = 0;
            excmd_state.append_pending_indent = static_cast<int32_t>(indent);
        }
        // Skip the automatic indent; a lone "." ends the input.
        const char_u *p = line;
        int vcol = 0;
        while (vcol < indent && (*p == ' ' || *p == '\t')) {
            vcol = *p == '\t' ? (vcol / 8 + 1) * 8 : vcol + 1;
            ++p;
        }
        if (p[0] == '.' && p[1] == '\0') {
            mem_free(line);
            break;
        }
        // (in an empty buffer its one empty line goes too: it is saved)
        if (first && !u_save_range(lnum, lnum + (was_empty ? 2 : 1))) {
            mem_free(line);
            break;
        }
        first = 0;
        if (*p == '\0')
            line[0] = '\0';
        ml_insert_line(lnum, line, 0, 0);
        mem_free(line);
        chg_lines_appended_marks(lnum, 1);
        ++lnum;
        if (was_empty) {
            // The empty line the buffer had goes after the first new one.
            ml_remove_line(lnum + 1, 0);
            chg_lines_deleted_marks(lnum + 1, 1);
            was_empty = 0;
        }
        if (current_buffer->p_autoindent)
            indent = indent_of_line(lnum);
        if (interrupt_flag)
            break;
    }
    typeahead_state.editor_mode = saved_mode;
    if (eap->bang)
        current_buffer->p_autoindent = !current_buffer->p_autoindent;
    linenr_t start = eap->last_line + 1;
    if (start > current_buffer->line_store.line_count)
        start = current_buffer->line_store.line_count;
    if (eap->command_index != CMD_append)
        --start;
    if (start < 1)
        start = 1;
    current_buffer->changed_start_mark = pos_rec{};
    current_buffer->changed_start_mark.lnum = start;
    current_buffer->changed_end_mark = pos_rec{};
    current_buffer->changed_end_mark.lnum = lnum >= start ? lnum : start;
    current_window->cursor.lnum = lnum < 1 ? 1 : lnum;
    if (current_window->cursor.lnum > current_buffer->line_store.line_count)
        current_window->cursor.lnum = current_buffer->line_store.line_count;
    current_window->cursor.col = 0;
    excmd_state.ex_line_shown = 1;
}

void ex_change(excmd_arg_rec *eap)
{
    if (eap->first_line <= eap->last_line && !u_save_range(eap->first_line - 1, eap->last_line + 1))
        return;
    int ai = current_buffer->p_autoindent;
    if (eap->bang)
        ai = !ai;
    if (ai)
        excmd_state.append_pending_indent = static_cast<int32_t>(indent_of_line(eap->first_line));
    linenr_t n;
    for (n = 0; n <= eap->last_line - eap->first_line; ++n) {
        if (current_buffer->line_store.flags & ML_EMPTY)
            break;
        ml_remove_line(eap->first_line, 0);
    }
    if (n > 0)
        chg_lines_deleted_marks(eap->first_line, n);
    eap->last_line = eap->first_line;
    ex_append_insert(eap);
}

// ---- :z ----

void ex_z(excmd_arg_rec *eap)
{
    int32_t amount;
    if (eap->bang)
        amount = current_window->height;
    else if (window_state.first_window == window_state.last_window)
        amount = current_window->options.p_scroll * 2;
    else
        amount = current_window->height - 3;
    if (amount < 1)
        amount = 1;
    char_u *p = eap->arg;
    int kind = 0, signs = 1;
    if (*p == '-' || *p == '+' || *p == '=' || *p == '^' || *p == '.') {
        kind = *p++;
        while ((kind == '-' || kind == '+') && *p == kind) {
            ++signs;
            ++p;
        }
    }
    int given = 0;
    if (*p != '\0') {
        if (!char_is_decimal_digit(*p)) {
            emsg_show("E144: non-numeric argument to :z");
            return;
        }
        p = parse_decimal_clamped(p, INT32_MAX, &amount);
        if (*p != '\0') {
            emsg_show("E144: non-numeric argument to :z");
            return;
        }
        opt_global.p_wi = amount;
        given = 1;
    }
    // Counted wide: a huge amount reaches past either end of the buffer
    // and is held there like any other.
    int64_t n = static_cast<int64_t>(amount) + (given && kind == '=' ? 2 : 0);
    int64_t L = eap->last_line, k = signs;
    int64_t start, end, curs;
    switch (kind) {
    case '-':
        start = L - n * k;
        end = start + n;
        curs = end;
        break;
    case '=':
        start = L - (n + 1) / 2 + 1;
        end = L + (n + 1) / 2 - 1;
        curs = L;
        break;
    case '^':
        start = L - n * 2;
        end = L - n;
        curs = L - n;
        break;
    case '.':
        start = L - (n + 1) / 2 + 1;
        end = L + (n + 1) / 2 - 1;
        curs = end;
        break;
    case '+':
        start = L + n * (k - 1) + 1;
        end = start + n - 1;
        curs = end;
        break;
    default:
        start = eap->address_count > 0 ? L : L + 1;
        end = start + n - 1;
        curs = end;
        break;
    }
    int64_t last = current_buffer->line_store.line_count;
    if (start < 1)
        start = 1;
    if (end > last)
        end = last;
    if (curs > last)
        curs = last;
    if (curs < 1)
        curs = 1;
    int number = (eap->print_flags & PFLAG_NUMBER) != 0, list = (eap->print_flags & PFLAG_LIST) != 0;
    // The line framed by "=" has a row of dashes above and below it.
    auto dash_row = []() {
        msg_put_char('\n');
        for (int i = 0; i < static_cast<int>(opt_global.p_co) - 1; ++i)
            msg_put_char('-');
    };
    for (linenr_t l = static_cast<linenr_t>(start); l <= end && !interrupt_flag; ++l) {
        if (kind == '=' && l == L)
            dash_row();
        print_line_msg(l, number, list);
        if (kind == '=' && l == L)
            dash_row();
    }
    current_window->cursor.lnum = static_cast<linenr_t>(curs);
    excmd_state.ex_line_shown = 1;
}
