// Reading compiler and grep output into a quickfix list: an error format
// ('errorformat', 'grepformat') is compiled into one pattern per item, and
// each line of an error file, a script value or a buffer becomes an entry,
// the continuation of the previous one, a change of directory or nothing.
// File names are resolved against the directories make reports entering.
#include "excmd/quickfix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "pattern/regexp.h"
#include "platform/os_services.h"
#include "script/value.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// Bytes taken from one line of a file, and from a value or a buffer line.
constexpr int QF_FILE_READ_SIZE = QF_LINE_SIZE - 3;   // 1,021 bytes and the NUL
constexpr int QF_OTHER_READ_SIZE = QF_LINE_SIZE - 3;  // 1,022 bytes with the NUL
// Bytes of the text of a %s search pattern.
constexpr int QF_SEARCH_TEXT_SIZE = QF_LINE_SIZE - 6;

// One conversion: "%" and its character stand for a group of the pattern.
struct efm_conv_rec {
    char conv;
    const char *pattern;
};

constexpr int EFM_CONV_COUNT = 10;
enum { CONV_F, CONV_N, CONV_L, CONV_C, CONV_T, CONV_M, CONV_R, CONV_P, CONV_V, CONV_S };

static constexpr efm_conv_rec efm_conversions[EFM_CONV_COUNT] = {
    {'f', ".\\+"}, {'n', "\\d\\+"}, {'l', "\\d\\+"}, {'c', "\\d\\+"},     {'t', "."},
    {'m', ".\\+"}, {'r', ".*"},     {'p', "[- .]*"}, {'v', "\\d\\+"}, {'s', ".\\+"},
};

// One compiled item of an error format.
struct efm_item_rec {
    regprog_rec *program;
    efm_item_rec *next;
    char_u groups[EFM_CONV_COUNT];   // group number of each conversion, 0 unused
    char_u kind;                     // one of "DXAEWICZGOPQ", or 0
    char_u line_mode;                // '+', '-' or 0
    int16_t continue_here;           // "%>": the next line starts at this item
};

// An element of a stack of names.
struct qf_dir_entry_rec {
    qf_dir_entry_rec *next;
    char_u *name;
};

// The directories entered ("make -w"), emptied after every read.
static qf_dir_entry_rec *qf_dir_stack;

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }
static const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }

static int is_absolute(const char_u *name) { return name[0] == '/' || std::strstr(C(name), "://") != nullptr; }

// ---- Compiling the format ----

static void free_items(efm_item_rec *item)
{
    while (item != nullptr) {
        efm_item_rec *next = item->next;
        mem_free(item->program);
        mem_free(item);
        item = next;
    }
}

// Reports an error about the conversion character c: fmt holds "%c".
static void format_error(const char *fmt, int c)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, fmt, c);
    emsg_show(buf);
}

// Builds the pattern of the item at *pp into pat; *pp moves to the end of
// the item (its comma or the end). FALSE after an error message.
static int build_item_pattern(efm_item_rec *item, const char_u **pp, char_u *pat)
{
    const char_u *p = *pp;
    char_u *d = pat;
    *d++ = '^';
    int group = 0;
    const char_u *start = p;
    for (; *p != '\0' && *p != ','; ++p) {
        if (*p == '%') {
            ++p;
            int idx = -1;
            for (int i = 0; i < EFM_CONV_COUNT; ++i)
                if (efm_conversions[i].conv == *p) {
                    idx = i;
                    break;
                }
            if (idx >= 0 && *p != '\0') {
                if (item->groups[idx] != 0) {
                    format_error("E372: Too many %%%c in format string", *p);
                    return 0;
                }
                int dir_kind = item->kind != 0 && std::strchr("DXOPQ", item->kind) != nullptr;
                int rest_kind = item->kind != 0 && std::strchr("OPQ", item->kind) != nullptr;
                if ((std::strchr("nlctm", *p) != nullptr && dir_kind) || (*p == 'r' && !rest_kind)) {
                    format_error("E373: Unexpected %%%c in format string", *p);
                    return 0;
                }
                item->groups[idx] = static_cast<char_u>(++group);
                *d++ = '\\';
                *d++ = '(';
                const char *conv = efm_conversions[idx].pattern;
                if (*p == 'f') {
                    // The name ends where the rest of the item can match.
                    if (p[1] == '\\' || p[1] == '%')
                        conv = "\\f\\+";
                    else if (p[1] != '\0')
                        conv = ".\\{-1,}";
                }
                size_t n = std::strlen(conv);
                std::memcpy(d, conv, n);
                d += n;
                *d++ = '\\';
                *d++ = ')';
            } else if (*p == '*') {
                ++p;
                if (*p == '[') {
                    *d++ = *p++;
                    if (*p == '^')
                        *d++ = *p++;
                    if (*p != '\0' && *p != ',')
                        *d++ = *p++;
                    while (*p != '\0' && *p != ',' && *p != ']')
                        *d++ = *p++;
                    if (*p != ']') {
                        emsg_show("E374: Missing ] in format string");
                        return 0;
                    }
                    *d++ = *p;
                } else if (*p == '\\' && p[1] != '\0') {
                    *d++ = *p++;
                    *d++ = *p;
                } else {
                    format_error("E375: Unsupported %%%c in format string", *p);
                    return 0;
                }
                *d++ = '\\';
                *d++ = '+';
            } else if (*p != '\0' && std::strchr("%\\.^$~[", *p) != nullptr) {
                *d++ = *p;
            } else if (*p == '#') {
                *d++ = '*';
            } else if (*p == '>') {
                item->continue_here = 1;
            } else if (p == start + 1) {
                if (*p == '+' || *p == '-')
                    item->line_mode = *p++;
                if (*p != '\0' && std::strchr("DXAEWICZGOPQ", *p) != nullptr) {
                    item->kind = *p;
                } else {
                    format_error("E376: Invalid %%%c in format string prefix", *p);
                    return 0;
                }
            } else {
                format_error("E377: Invalid %%%c in format string", *p);
                return 0;
            }
            if (*p == '\0')
                break;
        } else if (*p == '\\' && p[1] != '\0') {
            ++p;
            *d++ = *p;
        } else if (std::strchr(".*^$~[", *p) != nullptr) {
            *d++ = '\\';
            *d++ = *p;
        } else {
            *d++ = *p;
        }
    }
    *d++ = '$';
    *d = '\0';
    *pp = p;
    return 1;
}

// Compiles the format into a list of items; NULL after an error message.
static efm_item_rec *compile_format(const char_u *efm)
{
    size_t len = std::strlen(C(efm));
    size_t conv_len = 0;
    for (const auto &conv : efm_conversions)
        conv_len += std::strlen(conv.pattern);
    char_u *pat = static_cast<char_u *>(mem_alloc(4 * len + 30 + conv_len + 2 + 16));
    if (pat == nullptr)
        return nullptr;
    efm_item_rec *first = nullptr, **tail = &first;
    const char_u *p = efm;
    int ok = 1;
    while (*p != '\0') {
        auto *item = static_cast<efm_item_rec *>(mem_alloc_zeroed(sizeof(efm_item_rec)));
        if (item == nullptr) {
            ok = 0;
            break;
        }
        *tail = item;
        tail = &item->next;
        if (!build_item_pattern(item, &p, pat)) {
            ok = 0;
            break;
        }
        item->program = regex_compile(pat, RE_MAGIC | RE_STRING);
        if (item->program == nullptr) {
            ok = 0;
            break;
        }
        if (*p == ',')
            ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    mem_free(pat);
    if (ok && first == nullptr)
        emsg_show("E378: 'errorformat' contains no pattern");
    if (!ok || first == nullptr) {
        free_items(first);
        return nullptr;
    }
    return first;
}

// ---- Stacks of names ----

static void dir_stack_drop_below(qf_dir_entry_rec *top, qf_dir_entry_rec *until)
{
    while (top->next != until) {
        qf_dir_entry_rec *e = top->next;
        top->next = e->next;
        mem_free(e->name);
        mem_free(e);
    }
}

// Pushes a name; for the directory stack a relative name is joined with a
// stacked directory where that gives an existing one. The new top name,
// or NULL when out of memory.
static char_u *qf_dir_push(const char_u *name, qf_dir_entry_rec **stack, int is_dir_stack)
{
    auto *e = static_cast<qf_dir_entry_rec *>(mem_alloc_zeroed(sizeof(qf_dir_entry_rec)));
    if (e == nullptr)
        return nullptr;
    e->next = *stack;
    *stack = e;
    if (is_absolute(name) || e->next == nullptr || !is_dir_stack) {
        e->name = str_dup(name);
    } else {
        qf_dir_entry_rec *below = e->next;
        for (; below != nullptr; below = below->next) {
            char_u *joined = path_join(1, name, below->name);
            if (joined != nullptr && path_dir_exists(joined)) {
                e->name = joined;
                break;
            }
            mem_free(joined);
        }
        dir_stack_drop_below(e, below);
        if (below == nullptr)
            e->name = str_dup(name);
    }
    if (e->name == nullptr) {
        *stack = e->next;
        mem_free(e);
        return nullptr;
    }
    return e->name;
}

// Pops the top name; the new top name, or NULL.
static char_u *qf_dir_pop(qf_dir_entry_rec **stack)
{
    qf_dir_entry_rec *e = *stack;
    if (e != nullptr) {
        *stack = e->next;
        mem_free(e->name);
        mem_free(e);
    }
    return *stack != nullptr ? (*stack)->name : nullptr;
}

static void qf_dir_stack_free(qf_dir_entry_rec **stack)
{
    while (*stack != nullptr)
        qf_dir_pop(stack);
}

// A stacked directory below the top that holds the file, or NULL; the
// directories between the top and it are dropped.
static char_u *qf_dir_guess_for_file(const char_u *fname)
{
    if (qf_dir_stack == nullptr)
        return nullptr;
    qf_dir_entry_rec *below = qf_dir_stack->next;
    for (; below != nullptr; below = below->next) {
        char_u *joined = path_join(1, fname, below->name);
        int found = joined != nullptr && path_exists(joined);
        mem_free(joined);
        if (found)
            break;
    }
    dir_stack_drop_below(qf_dir_stack, below);
    return below != nullptr ? below->name : nullptr;
}

// The last file entered and its buffer: grep and compiler output name the
// same file in many lines in a row, and each lookup walks the buffer list.
// It holds only while one read runs: a relative name means another file
// after a change of directory, and a file may appear between two reads.
struct qf_last_file_rec {
    int active;          // a read is running
    char_u *dir;         // the directory and file name as given
    char_u *fname;
    char_u *full_name;   // the buffer's name then
    buffer_rec *buf;
    int number;
    uint32_t free_count;
};
static qf_last_file_rec qf_last_file;

static int same_text(const char_u *a, const char_u *b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b)) == 0;
}

// The buffer number remembered for the names, or 0 when the buffer was
// freed or renamed since.
static int qf_last_file_number(const char_u *dir, const char_u *fname)
{
    qf_last_file_rec *c = &qf_last_file;
    if (!c->active || c->buf == nullptr || c->free_count != buffer_state.buffer_free_count || !same_text(c->dir, dir)
        || !same_text(c->fname, fname))
        return 0;
    if (c->buf->number != c->number || !same_text(c->buf->full_name, c->full_name))
        return 0;
    return c->number;
}

// Forgets the last file; `active` says whether a read begins or ended.
static void qf_last_file_reset(int active)
{
    qf_last_file_rec *c = &qf_last_file;
    mem_free(c->dir);
    mem_free(c->fname);
    mem_free(c->full_name);
    *c = qf_last_file_rec{};
    c->active = active;
}

static void qf_last_file_remember(const char_u *dir, const char_u *fname, buffer_rec *buf)
{
    qf_last_file_rec *c = &qf_last_file;
    if (!c->active)
        return;
    mem_free(c->dir);
    mem_free(c->fname);
    mem_free(c->full_name);
    c->dir = dir != nullptr ? str_dup(dir) : nullptr;
    c->fname = str_dup(fname);
    c->full_name = buf->full_name != nullptr ? str_dup(buf->full_name) : nullptr;
    c->buf = buf;
    c->number = buf->number;
    c->free_count = buffer_state.buffer_free_count;
    if (c->fname == nullptr || (dir != nullptr && c->dir == nullptr)
        || (buf->full_name != nullptr && c->full_name == nullptr))
        c->buf = nullptr;   // short of memory: nothing is remembered
}

int qf_buffer_number_for_file(const char_u *dir, const char_u *fname)
{
    if (fname == nullptr || *fname == '\0')
        return 0;
    int known = qf_last_file_number(dir, fname);
    if (known != 0)
        return known;
    char_u *chosen = nullptr;
    if (dir != nullptr && !is_absolute(fname)) {
        chosen = path_join(1, fname, dir);
        if (chosen != nullptr && !path_exists(chosen)) {
            mem_free(chosen);
            chosen = nullptr;
            const char_u *guess = qf_dir_guess_for_file(fname);
            if (guess != nullptr)
                chosen = path_join(1, fname, guess);
        }
    }
    buffer_rec *buf = buf_find_or_create(chosen != nullptr ? chosen : fname, nullptr, 0, 0);
    mem_free(chosen);
    if (buf == nullptr)
        return 0;
    qf_last_file_remember(dir, fname, buf);
    return buf->number;
}

// ---- Reading lines ----

// Where the lines come from and how far the reading got.
struct line_source_rec {
    FILE *fd;
    const char_u *text;       // the rest of a String value
    list_item_rec *item;      // the next item of a List value
    buffer_rec *buf;
    linenr_t lnum, last;
};

// Copies at most QF_OTHER_READ_SIZE - 1 bytes of the line up to len.
static void copy_bounded(char_u *line, const char_u *src, size_t len)
{
    if (len > static_cast<size_t>(QF_OTHER_READ_SIZE - 1))
        len = QF_OTHER_READ_SIZE - 1;
    std::memcpy(line, src, len);
    line[len] = '\0';
}

// Reads the next line into line; FALSE at the end of the source.
static int read_next_line(line_source_rec *src, char_u *line)
{
    if (src->fd != nullptr)
        return std::fgets(reinterpret_cast<char *>(line), QF_FILE_READ_SIZE, src->fd) != nullptr;
    if (src->text != nullptr) {
        if (*src->text == '\0')
            return 0;
        const char_u *nl = reinterpret_cast<const char_u *>(std::strchr(C(src->text), '\n'));
        const char_u *end = nl != nullptr ? nl + 1 : src->text + std::strlen(C(src->text));
        copy_bounded(line, src->text, static_cast<size_t>(end - src->text));
        src->text = end;
        return 1;
    }
    if (src->item != nullptr || src->buf == nullptr) {
        while (src->item != nullptr && src->item->value.type != TV_STRING)
            src->item = src->item->next;
        if (src->item == nullptr)
            return 0;
        const char_u *s = src->item->value.vval.string != nullptr ? src->item->value.vval.string : U("");
        copy_bounded(line, s, std::strlen(C(s)));
        src->item = src->item->next;
        return 1;
    }
    if (src->lnum > src->last)
        return 0;
    const char_u *s = ml_get(src->buf, src->lnum++, 0);
    copy_bounded(line, s, std::strlen(C(s)));
    return 1;
}

// What one line gave.
struct parsed_line_rec {
    char_u *fname;     // QF_LINE_SIZE bytes each
    char_u *message;
    char_u *pattern;
    linenr_t lnum;
    int32_t col;
    int vcol;
    int32_t nr;
    int type;
    int valid;
    const char_u *rest;
};

// The state of one read.
struct read_state_rec {
    qf_stack_rec *qs;
    qf_entry_rec *last;          // the last entry of the list being filled
    char_u *dir_stack_top;
    char_u *file_stack_top;
    qf_dir_entry_rec *file_stack;
    int multi_open;
    int multi_dropped;
    int rest_rescan;
    efm_item_rec *start_item;
};

// Copies the text of group g of the match into dst (size bytes).
static void group_text(char_u *dst, int size, const regmatch_rec *rm, int g)
{
    size_t len = static_cast<size_t>(rm->end_ptr[g] - rm->start_ptr[g]);
    if (len > static_cast<size_t>(size - 1))
        len = static_cast<size_t>(size - 1);
    std::memcpy(dst, rm->start_ptr[g], len);
    dst[len] = '\0';
}

// Tries one item on the line (steps of matching); TRUE when it matched.
static int match_item(efm_item_rec *item, const char_u *line, read_state_rec *st, parsed_line_rec *pl)
{
    pl->fname[0] = '\0';
    pl->pattern[0] = '\0';
    if (!st->rest_rescan)
        pl->message[0] = '\0';
    pl->lnum = 0;
    pl->col = 0;
    pl->vcol = 0;
    pl->nr = -1;
    pl->type = 0;
    pl->rest = nullptr;
    regmatch_rec rm{};
    rm.prog = item->program;
    rm.ignore_case = 1;
    if (!regex_match_in_string(&rm, line, 0))
        return 0;
    if ((item->kind == 'C' || item->kind == 'Z') && !st->multi_open)
        return 0;
    if (item->kind == 'E' || item->kind == 'W' || item->kind == 'I')
        pl->type = item->kind;
    char_u num[32];
    for (int i = 0; i < EFM_CONV_COUNT; ++i) {
        int g = item->groups[i];
        if (g == 0)
            continue;
        if (rm.start_ptr[g] == nullptr || rm.end_ptr[g] == nullptr)
            return 0;
        switch (i) {
        case CONV_F: {
            char_u *raw = static_cast<char_u *>(mem_alloc(QF_LINE_SIZE));
            if (raw == nullptr)
                return 0;
            group_text(raw, QF_LINE_SIZE, &rm, g);
            path_expand_stored_name(QF_LINE_SIZE - 1, pl->fname, raw);
            mem_free(raw);
            if (std::strchr("OPQ", item->kind) != nullptr && item->kind != 0 && !path_exists(pl->fname))
                return 0;
            break;
        }
        case CONV_N:
        case CONV_L:
        case CONV_C:
        case CONV_V: {
            group_text(num, sizeof num, &rm, g);
            long n = std::strtol(C(num), nullptr, 10);
            if (i == CONV_N)
                pl->nr = static_cast<int32_t>(n);
            else if (i == CONV_L)
                pl->lnum = static_cast<linenr_t>(n);
            else
                pl->col = static_cast<int32_t>(n);
            if (i == CONV_V)
                pl->vcol = 1;
            break;
        }
        case CONV_T:
            pl->type = *rm.start_ptr[g];
            break;
        case CONV_M:
            if (item->line_mode != '+' || st->rest_rescan)
                group_text(pl->message, QF_LINE_SIZE, &rm, g);
            break;
        case CONV_R:
            pl->rest = rm.start_ptr[g];
            break;
        case CONV_P:
            pl->col = static_cast<int32_t>(rm.end_ptr[g] - rm.start_ptr[g]) + 1;
            pl->vcol = *rm.start_ptr[g] != '\t';
            break;
        case CONV_S: {
            std::strcpy(reinterpret_cast<char *>(pl->pattern), "^\\V");
            size_t len = static_cast<size_t>(rm.end_ptr[g] - rm.start_ptr[g]);
            if (len > static_cast<size_t>(QF_SEARCH_TEXT_SIZE))
                len = QF_SEARCH_TEXT_SIZE;
            std::memcpy(pl->pattern + 3, rm.start_ptr[g], len);
            std::strcpy(reinterpret_cast<char *>(pl->pattern + 3 + len), "\\$");
            break;
        }
        default:
            break;
        }
    }
    if (item->line_mode == '+' && !st->rest_rescan)
        str_copy_max(QF_LINE_SIZE - 1, line, pl->message);
    return 1;
}

// Adds the entry for the line; FALSE when out of memory.
static int add_entry(read_state_rec *st, parsed_line_rec *pl)
{
    const char_u *fname = nullptr;
    if (pl->fname[0] != '\0' || st->dir_stack_top != nullptr)
        fname = pl->fname;
    else if (st->file_stack_top != nullptr && pl->valid)
        fname = st->file_stack_top;
    return qf_entry_append(st->qs, &st->last, st->dir_stack_top, fname, pl->message, pl->vcol, pl->pattern,
                           pl->nr, pl->type, pl->valid, pl->lnum, pl->col);
}

// Adds the message of a continuation line to the previous entry; FALSE
// when out of memory.
static int extend_previous(read_state_rec *st, parsed_line_rec *pl)
{
    qf_entry_rec *e = st->last;
    if (pl->message[0] != '\0' && !st->multi_dropped) {
        size_t old_len = std::strlen(C(e->text));
        size_t add_len = std::strlen(C(pl->message));
        auto *text = static_cast<char_u *>(mem_alloc(old_len + add_len + 2));
        if (text == nullptr)
            return 0;
        std::memcpy(text, e->text, old_len);
        text[old_len] = '\n';
        std::memcpy(text + old_len + 1, pl->message, add_len + 1);
        mem_free(e->text);
        e->text = text;
    }
    if (e->nr == -1)
        e->nr = pl->nr;
    if (e->type == 0 && pl->type > 0 && pl->type < 256 && char_is_printable(pl->type))
        e->type = static_cast<char_u>(pl->type);
    if (e->lnum == 0)
        e->lnum = pl->lnum;
    if (e->col == 0)
        e->col = pl->col;
    e->vcol = static_cast<uint8_t>(pl->vcol);
    if (e->bufnr == 0) {
        const char_u *fname = pl->fname[0] != '\0' || st->dir_stack_top != nullptr ? pl->fname
                              : st->file_stack_top != nullptr                       ? st->file_stack_top
                                                                                    : nullptr;
        e->bufnr = static_cast<int32_t>(qf_buffer_number_for_file(st->dir_stack_top, fname));
    }
    return 1;
}

// Handles one line: 1 done, 0 the read fails.
static int handle_line(char_u *line, efm_item_rec *items, read_state_rec *st, parsed_line_rec *pl)
{
    efm_item_rec *item = st->start_item != nullptr ? st->start_item : items;
    st->start_item = nullptr;
    for (;;) {
        efm_item_rec *found = nullptr;
        for (; item != nullptr; item = item->next) {
            if (st->rest_rescan && (item->kind == 0 || std::strchr("OPQ", item->kind) == nullptr))
                continue;
            if (match_item(item, line, st, pl)) {
                found = item;
                break;
            }
        }
        st->rest_rescan = 0;
        pl->valid = 1;
        int add = 1;
        if (found == nullptr || found->kind == 'D' || found->kind == 'X') {
            if (found != nullptr && found->kind == 'D') {
                if (pl->fname[0] == '\0') {
                    emsg_show("E379: Missing or empty directory name");
                    return 0;
                }
                st->dir_stack_top = qf_dir_push(pl->fname, &qf_dir_stack, 1);
                if (st->dir_stack_top == nullptr)
                    return 0;
            } else if (found != nullptr) {
                st->dir_stack_top = qf_dir_pop(&qf_dir_stack);
            }
            pl->fname[0] = '\0';
            pl->lnum = 0;
            pl->valid = 0;
            str_copy_max(QF_LINE_SIZE - 1, line, pl->message);
            if (found == nullptr)
                st->multi_open = st->multi_dropped = 0;
        } else {
            if (found->continue_here)
                st->start_item = found;
            char_u kind = found->kind;
            if (kind != 0 && std::strchr("AEWI", kind) != nullptr) {
                st->multi_open = 1;
            } else if (kind == 'C' || kind == 'Z') {
                if (st->last == nullptr || st->qs->lists[st->qs->current].count == 0)
                    return 0;
                if (!extend_previous(st, pl))
                    return 0;
                if (kind == 'Z')
                    st->multi_open = st->multi_dropped = 0;
                break_check_every200();
                return 1;
            } else if (kind != 0 && std::strchr("OPQ", kind) != nullptr) {
                pl->valid = 0;
                if (pl->fname[0] == '\0' || path_exists(pl->fname)) {
                    if (kind == 'P' && pl->fname[0] != '\0') {
                        st->file_stack_top = qf_dir_push(pl->fname, &st->file_stack, 0);
                        if (st->file_stack_top == nullptr)
                            return 0;
                    } else if (kind == 'Q') {
                        st->file_stack_top = qf_dir_pop(&st->file_stack);
                    }
                    pl->fname[0] = '\0';
                    // the rest is scanned again only when it got shorter:
                    // a rest that is the whole line would be found for ever
                    if (pl->rest != nullptr && *pl->rest != '\0'
                        && std::strlen(C(skip_blanks(pl->rest))) < std::strlen(C(line))) {
                        const char_u *rest = skip_blanks(pl->rest);
                        std::memmove(line, rest, std::strlen(C(rest)) + 1);
                        st->rest_rescan = 1;
                        item = found;
                        continue;
                    }
                }
            }
            add = found->line_mode != '-';
        }
        if (!add) {
            if (st->multi_open)
                st->multi_dropped = 1;
            return 1;
        }
        if (!add_entry(st, pl))
            return 0;
        break_check_every200();
        return 1;
    }
}

int qf_read_errors(int new_list, qf_stack_rec *qs, const char_u *efile, buffer_rec *buf, tv_rec *tv,
                   const char_u *efm, linenr_t first, linenr_t last)
{
    line_source_rec src{};
    if (efile != nullptr) {
        src.fd = std::fopen(C(efile), "r");
        if (src.fd == nullptr) {
            emsg_show_str("E40: Can't open errorfile %s", C(efile));
            return -1;
        }
    } else if (tv != nullptr) {
        if (tv->type == TV_STRING)
            src.text = tv->vval.string != nullptr ? tv->vval.string : U("");
        else if (tv->type == TV_LIST && tv->vval.list != nullptr)
            src.item = tv->vval.list->first;
    } else {
        src.buf = buf;
        src.lnum = first;
        src.last = last;
    }
    if (efm == opt_global.p_efm && tv == nullptr && buf != nullptr && buf->p_errorformat != nullptr
        && *buf->p_errorformat != '\0')
        efm = buf->p_errorformat;

    // What a failed read puts back when it appended to a list.
    int appending = !new_list && qs->list_count > 0;
    qf_list_rec saved{};
    qf_entry_rec *saved_last = nullptr;
    if (appending) {
        saved = qs->lists[qs->current];
        saved_last = qf_last_entry(qs);
    } else {
        qf_list_begin(qs);
    }

    read_state_rec st{};
    st.qs = qs;
    st.last = saved_last;
    qf_last_file_reset(1);
    parsed_line_rec pl{};
    char_u *work = static_cast<char_u *>(mem_alloc(4 * QF_LINE_SIZE));
    efm_item_rec *items = nullptr;
    int ok = work != nullptr;
    if (ok) {
        pl.fname = work + QF_LINE_SIZE;
        pl.message = work + 2 * QF_LINE_SIZE;
        pl.pattern = work + 3 * QF_LINE_SIZE;
        items = compile_format(efm);
        ok = items != nullptr;
    }
    interrupt_flag = 0;
    // the read ends when a file's buffer could not be made for want of a
    // number: every further file would fail the same way
    uint32_t number_failures = buf_number_failures();
    while (ok && !interrupt_flag && number_failures == buf_number_failures() && read_next_line(&src, work)) {
        char_u *nl = reinterpret_cast<char_u *>(std::strrchr(reinterpret_cast<char *>(work), '\n'));
        if (nl != nullptr)
            *nl = '\0';
        char_u *cr = reinterpret_cast<char_u *>(std::strrchr(reinterpret_cast<char *>(work), '\r'));
        if (cr != nullptr)
            *cr = '\0';
        ok = handle_line(work, items, &st, &pl);
    }
    if (ok && src.fd != nullptr && std::ferror(src.fd)) {
        emsg_show("E47: Error while reading errorfile");
        ok = 0;
    }
    qf_list_rec *ql = &qs->lists[qs->current];
    if (ok) {
        if (ql->index == 0) {
            ql->current = ql->first;
            ql->index = ql->count > 0 ? 1 : 0;
            ql->no_valid = 1;
        } else {
            ql->no_valid = 0;
            if (ql->current == nullptr)
                ql->current = ql->first;
        }
    }
    if (src.fd != nullptr)
        std::fclose(src.fd);
    free_items(items);
    qf_last_file_reset(0);
    qf_dir_stack_free(&qf_dir_stack);
    qf_dir_stack_free(&st.file_stack);
    mem_free(work);
    if (!ok) {
        if (appending) {
            // Only the entries of this read go; the list stays as it was.
            while (ql->count > saved.count) {
                qf_entry_rec *e = saved_last != nullptr ? saved_last->next : ql->first;
                if (saved_last != nullptr)
                    saved_last->next = e->next == e ? saved_last : e->next;
                else
                    ql->first = e->next;
                mem_free(e->text);
                mem_free(e->pattern);
                mem_free(e);
                --ql->count;
            }
            *ql = saved;
        } else {
            qf_list_free(qs, qs->current);
            --qs->list_count;
            if (qs->current > 0)
                --qs->current;
        }
    }
    if (ok && appending)
        qf_window_refresh_appended(qs, saved.count);
    else
        qf_window_refresh(qs);
    return ok ? ql->count : -1;
}

int qf_load_error_file(int new_list, window_rec *wp, const char_u *fname, const char_u *efm)
{
    if (fname == nullptr)
        return 0;
    qf_stack_rec *qs = &qf_global_stack;
    if (wp != nullptr && (qs = qf_stack_of_window(wp)) == nullptr)
        return 0;
    return qf_read_errors(new_list, qs, fname, current_buffer, nullptr, efm, 0, 0);
}
