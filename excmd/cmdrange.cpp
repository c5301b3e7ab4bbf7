// The pieces of an Ex command line: one address of a range, the range
// check, print flags, where an argument ends at "|", a newline or a
// comment, "+command" and "++opt" arguments, and the special file-name
// words ("%", "#", "<cword>" ...) with their replacement in the line.
#include "excmd/cmdrange.h"
#include "excmd/cmdline.h"

#include <cassert>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "display/fname_cursor.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/window.h"
#include "editing/normal.h"
#include "excmd/arglist.h"
#include "excmd/cmdtable.h"
#include "excmd/quickfix.h"
#include "excmd/source.h"
#include "pattern/search.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/mark.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

static char_u *skip_blanks(char_u *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

int32_t excmd_read_number(char_u **pp)
{
    int32_t n = 0;
    while (char_is_decimal_digit(**pp)) {
        int digit = **pp - '0';
        n = n <= (0x7FFFFFFF - digit) / 10 ? n * 10 + digit : 0x7FFFFFFF;
        ++*pp;
    }
    return n;
}

// How far a sum of offsets may go either way: far beyond any line, and so
// far within a 64-bit number that no offset can make it wrap round.
static const int64_t ADDRESS_SUM_LIMIT = int64_t{1} << 50;

// Reads a line number of an address; a number beyond the largest Number
// sets *too_large.
static int32_t read_line_number(char_u **pp, int *too_large)
{
    char_u *start = *pp;
    int32_t n = excmd_read_number(pp);
    if (n == 0x7FFFFFFF) {
        while (*start == '0')
            ++start;
        if (*pp - start > 10 || std::strncmp(reinterpret_cast<char *>(start), "2147483647", 10) != 0)
            *too_large = 1;
    }
    return n;
}

// Passes a /pattern/ from just after its delimiter; returns the position of
// the closing delimiter or of the NUL.
static char_u *skip_pattern_body(char_u *p, int delim)
{
    while (*p != '\0' && *p != delim) {
        if (*p == '\\' && p[1] != '\0')
            ++p;
        ++p;
    }
    return p;
}

linenr_t excmd_get_address(int skip, int first_address, char_u **text_ref)
{
    char_u *cmd = skip_blanks(*text_ref);
    linenr_t lnum = EX_NO_ADDRESS;
    linenr_t line_count = current_buffer->line_store.line_count;
    // A number typed as the largest Number is a line like any other while
    // offsets follow ("2147483647-2147483640" is line 7): whether a line
    // was read is kept apart from the value that means "no address".
    int given = 0;
    // A number too large for a Number names no line, whatever follows up
    // to a pattern, which searches from beyond the last line.
    int too_large = 0;
    do {
        switch (*cmd) {
        case '.':
            ++cmd;
            lnum = current_window->cursor.lnum;
            given = 1;
            break;
        case '$':
            ++cmd;
            lnum = line_count;
            given = 1;
            break;
        case '\'':
            if (*++cmd == '\0') {
                *text_ref = nullptr;
                return EX_NO_ADDRESS;
            }
            if (skip) {
                ++cmd;
            } else {
                int may_switch = first_address && cmd[1] == '\0';
                pos_rec *fp = mark_lookup(*cmd, may_switch);
                ++cmd;
                if (fp == mark_jumped) {
                    lnum = current_window->cursor.lnum;
                } else if (mark_validate(fp) == FAIL) {
                    *text_ref = nullptr;
                    return EX_NO_ADDRESS;
                } else {
                    lnum = fp->lnum;
                }
                given = 1;
            }
            break;
        case '/':
        case '?': {
            int c = *cmd++;
            if (skip) {
                cmd = skip_pattern_body(cmd, c);
                if (*cmd == c)
                    ++cmd;
                break;
            }
            pos_rec saved = current_window->cursor;
            if (given)
                current_window->cursor.lnum = lnum;
            current_window->cursor.col = c == '/' ? MAXCOL : 0;
            search_state.search_cmd_length = 0;
            if (!search_slash_command(c, 0x4 | 0x8 | 0x20 | 0x100, 1, cmd, nullptr)) {
                current_window->cursor = saved;
                *text_ref = nullptr;
                return EX_NO_ADDRESS;
            }
            lnum = current_window->cursor.lnum;
            given = 1;
            too_large = 0;
            current_window->cursor = saved;
            cmd += search_state.search_cmd_length;
            break;
        }
        case '\\': {
            ++cmd;
            int c = *cmd;
            if (c != '/' && c != '?' && c != '&') {
                emsg_show("E10: \\ should be followed by /, ? or &");
                *text_ref = nullptr;
                return EX_NO_ADDRESS;
            }
            ++cmd;
            if (skip)
                break;
            pos_rec pos{};
            pos.lnum = given ? lnum : current_window->cursor.lnum;
            pos.col = c == '?' ? 0 : MAXCOL;
            if (search_in_buffer(c == '?' ? -1 : 1, 0x4 | 0x8 | 0x100, c == '&' ? 1 : 0,
                                 0, 1, U(""), &pos, current_buffer, current_window) == 0) {
                *text_ref = nullptr;
                return EX_NO_ADDRESS;
            }
            lnum = pos.lnum;
            given = 1;
            too_large = 0;
            break;
        }
        default:
            if (char_is_decimal_digit(*cmd)) {
                lnum = read_line_number(&cmd, &too_large);
                given = 1;
            }
            break;
        }

        // An address keeps its value below zero or beyond the last line
        // until the range check (E16): "0-6+1" is still below line 1. The
        // offsets add up exactly; the sum is held short of wrapping round.
        int64_t sum = lnum;
        for (;;) {
            cmd = skip_blanks(cmd);
            if (*cmd != '-' && *cmd != '+' && !char_is_decimal_digit(*cmd))
                break;
            if (!given)
                sum = current_window->cursor.lnum;
            given = 1;
            int sign = '+';
            if (!char_is_decimal_digit(*cmd))
                sign = *cmd++;
            int64_t n = char_is_decimal_digit(*cmd) ? read_line_number(&cmd, &too_large) : 1;
            sum = sign == '-' ? sum - n : sum + n;
            if (sum > ADDRESS_SUM_LIMIT)
                sum = ADDRESS_SUM_LIMIT;
            else if (sum < -ADDRESS_SUM_LIMIT)
                sum = -ADDRESS_SUM_LIMIT;
        }
        // A line at or beyond the largest Number is beyond the last line
        // (E16 at the range check), never "no address".
        if (given)
            lnum = static_cast<linenr_t>(too_large || sum > EX_NO_ADDRESS - 1 ? EX_NO_ADDRESS - 1
                                         : sum < -(EX_NO_ADDRESS - 1)         ? -(EX_NO_ADDRESS - 1)
                                                                              : sum);
    } while (*cmd == '/' || *cmd == '?');
    *text_ref = cmd;
    return lnum;
}

const char *excmd_check_range(excmd_arg_rec *eap)
{
    linenr_t limit = current_buffer->line_store.line_count;
    if (eap->command_index == CMD_diffget)
        ++limit;
    if (eap->first_line < 0 || eap->last_line < 0 || eap->first_line > eap->last_line
        || ((eap->arg_flags & EX_RANGE_OK) && !(eap->arg_flags & EX_COUNT_NOT_LINE)
            && eap->last_line > limit))
        return "E16: Invalid range";
    return nullptr;
}

void excmd_fix_zero_lines(excmd_arg_rec *eap)
{
    if (eap->arg_flags & EX_ZERO_OK)
        return;
    if (eap->first_line == 0)
        eap->first_line = 1;
    if (eap->last_line == 0)
        eap->last_line = 1;
}

void excmd_parse_print_flags(excmd_arg_rec *eap)
{
    for (;;) {
        char_u c = *eap->arg;
        if (c == 'l')
            eap->print_flags |= PFLAG_LIST;
        else if (c == 'p')
            eap->print_flags |= PFLAG_PRINT;
        else if (c == '#')
            eap->print_flags |= PFLAG_NUMBER;
        else
            break;
        eap->arg = skip_blanks(eap->arg + 1);
    }
}

char_u *excmd_skip_range(char_u *text)
{
    while (*text != '\0' && std::strchr(" \t0123456789.$%'/?-+,;", *text) != nullptr) {
        if (*text == '\'') {
            if (*++text == '\0')
                break;
        } else if (*text == '/' || *text == '?') {
            int delim = *text++;
            text = skip_pattern_body(text, delim);
            if (*text == '\0')
                break;
        }
        ++text;
    }
    while (*text == ':')
        text = skip_blanks(text + 1);
    return text;
}

int excmd_char_ends_cmd(int c) { return c == '\0' || c == '|' || c == '"' || c == '\n'; }

char_u *excmd_skip_to_next(char_u *text)
{
    while (*text != '\0' && *text != '|' && *text != '\n')
        ++text;
    return *text == '\0' ? nullptr : text + 1;
}

char_u *excmd_next_after_bar(char_u *text)
{
    text = skip_blanks(text);
    return *text == '|' || *text == '\n' ? text + 1 : nullptr;
}

// TRUE for the grep commands whose argument begins with a /pattern/.
static int uses_internal_grep(excmd_arg_rec *eap)
{
    switch (eap->command_index) {
    case CMD_jubgrep:
    case CMD_jubgrepadd:
    case CMD_ljubgrep:
    case CMD_ljubgrepadd:
        return 1;
    case CMD_grep:
    case CMD_grepadd:
    case CMD_lgrep:
    case CMD_lgrepadd:
        return qf_grepprg_is_internal(eap->command_index);
    default:
        return 0;
    }
}

// Where the words of the argument start: after the /pattern/ of a grep.
static char_u *argument_words_start(excmd_arg_rec *eap)
{
    char_u *p = eap->arg;
    if (uses_internal_grep(eap) && *p != '\0') {
        int delim = *p;
        if (char_is_ident(delim)) {
            while (*p != '\0' && !char_is_whitespace(*p))
                ++p;
        } else {
            p = skip_pattern_body(p + 1, delim);
            if (*p == delim)
                ++p;
        }
    }
    return p;
}

// TRUE when "`=" at p opens an expression: a backslash before the
// backquote makes both characters plain, as it does before "%" or "#".
static int starts_backquote_expr(const excmd_arg_rec *eap, const char_u *p)
{
    return p[0] == '`' && p[1] == '=' && !(p > eap->arg && p[-1] == '\\');
}

void excmd_split_at_bar(excmd_arg_rec *eap)
{
    if (*eap->arg == '\0')
        return;   // nothing to split ("endwhile", "endif" and the like)
    char_u *p = argument_words_start(eap);
    for (; *p != '\0'; ++p) {
        if (*p == 22) {   // CTRL-V
            if (eap->arg_flags & (EX_CTRLV_KEPT | EX_FILE_EXPAND))
                ++p;
            else
                std::memmove(p, p + 1, std::strlen(reinterpret_cast<char *>(p + 1)) + 1);
            if (*p == '\0')
                break;
        } else if (starts_backquote_expr(eap, p) && (eap->arg_flags & EX_FILE_EXPAND)) {
            p += 2;
            while (*p != '\0' && *p != '`')
                ++p;
            if (*p == '\0')
                break;
        } else if ((*p == '"' && !(eap->arg_flags & EX_QUOTE_LITERAL)
                    && !((eap->command_index == CMD_at || eap->command_index == CMD_star)
                         && p == eap->arg)
                    && !(eap->command_index == CMD_redir && p == eap->arg + 1 && p[-1] == '@'))
                   || *p == '|' || *p == '\n') {
            int backslash_escape = !(opt_global.p_cpo != nullptr && str_find_char('b', opt_global.p_cpo) != nullptr
                                     && (eap->arg_flags & EX_CTRLV_KEPT));
            if (p > eap->arg && p[-1] == '\\' && backslash_escape) {
                std::memmove(p - 1, p, std::strlen(reinterpret_cast<char *>(p)) + 1);
                --p;
            } else {
                eap->next_command = *p == '"' ? nullptr : p + 1;
                *p = '\0';
                break;
            }
        }
    }
    if (!(eap->arg_flags & EX_QUOTE_LITERAL)) {
        char_u *end = eap->arg + std::strlen(reinterpret_cast<char *>(eap->arg));
        while (end > eap->arg && (end[-1] == ' ' || end[-1] == '\t')
               && !(end - 1 > eap->arg && end[-2] == '\\'))
            *--end = '\0';
    }
}

char_u *excmd_skip_to_blank(int remove_backslashes, char_u *text)
{
    while (*text != '\0' && !char_is_whitespace(*text)) {
        if (*text == '\\' && text[1] != '\0') {
            if (remove_backslashes)
                std::memmove(text, text + 1, std::strlen(reinterpret_cast<char *>(text + 1)) + 1);
            else
                ++text;
        }
        ++text;
    }
    return text;
}

static char_u plus_command_last_line[] = "$";

char_u *excmd_parse_plus_cmd(excmd_arg_rec *eap)
{
    if (*eap->arg != '+')
        return nullptr;
    char_u *cmd;
    ++eap->arg;
    if (*eap->arg == '\0' || char_is_whitespace(*eap->arg)) {
        cmd = plus_command_last_line;
    } else {
        cmd = eap->arg;
        eap->arg = excmd_skip_to_blank(1, eap->arg);
        if (*eap->arg != '\0')
            *eap->arg++ = '\0';
    }
    eap->arg = skip_blanks(eap->arg);
    return cmd;
}

int excmd_parse_plusplus_opt(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg + 2;
    auto word_is = [&](const char *w, int min) {
        int n = 0;
        while (w[n] != '\0' && arg[n] == static_cast<char_u>(w[n]))
            ++n;
        return n >= min && !char_is_ident(arg[n]) ? n : 0;
    };
    int n;
    if ((n = word_is("binary", 3)) != 0) {
        eap->force_binary = 1;
        arg += n;
    } else if ((n = word_is("nobinary", 5)) != 0) {
        eap->force_binary = 2;
        arg += n;
    } else if ((n = word_is("edit", 4)) != 0) {
        eap->read_edit = 1;
        arg += n;
    } else {
        if (std::strncmp(reinterpret_cast<char *>(arg), "ff=", 3) == 0)
            arg += 3;
        else if (std::strncmp(reinterpret_cast<char *>(arg), "fileformat=", 11) == 0)
            arg += 11;
        else
            return 0;
        char_u *value = arg;
        while (*arg != '\0' && !char_is_whitespace(*arg))
            ++arg;
        if (*arg != '\0')
            *arg++ = '\0';
        if (std::strcmp(reinterpret_cast<char *>(value), "unix") != 0
            && std::strcmp(reinterpret_cast<char *>(value), "dos") != 0
            && std::strcmp(reinterpret_cast<char *>(value), "mac") != 0)
            return 0;
        eap->force_fileformat = static_cast<int32_t>(value - eap->command_text);
    }
    eap->arg = skip_blanks(arg);
    return 1;
}

// The words looked up in order; "#" also covers "##" and "#n".
static const char *const excmd_special_words[] = {
    "%", "#", "<cword>", "<cWORD>", "<cfile>", "<sfile>", "<afile>", "<abuf>", "<amatch>",
};
enum { SW_PERCENT, SW_HASH, SW_CWORD, SW_CCWORD, SW_CFILE, SW_SFILE, SW_AFILE, SW_ABUF, SW_AMATCH };

// The argument list of the current window as one text, blanks and
// backslashes in names escaped.
static char_u *arglist_as_text(void)
{
    arglist_rec *al = current_window->arg_list != nullptr ? current_window->arg_list : &arglist_global;
    auto *entries = static_cast<arglist_entry_rec *>(al->entries.data);
    uint32_t len = 1;
    for (int i = 0; i < al->entries.count; ++i)
        len += 2 * static_cast<uint32_t>(std::strlen(reinterpret_cast<char *>(arglist_entry_name(&entries[i])))) + 1;
    char_u *text = static_cast<char_u *>(mem_alloc(len));
    if (text == nullptr)
        return nullptr;
    char_u *d = text;
    for (int i = 0; i < al->entries.count; ++i) {
        if (i > 0)
            *d++ = ' ';
        for (const char_u *s = arglist_entry_name(&entries[i]); *s != '\0'; ++s) {
            if (*s == ' ' || *s == '\\')
                *d++ = '\\';
            *d++ = *s;
        }
    }
    *d = '\0';
    return text;
}

// The value a special word stands for, before it is copied.
struct special_word_value {
    const char_u *result;       // the text, resultlen bytes
    int resultlen;
    char_u *owned;              // allocated text result points into
    int valid;                  // FNAME_VALID_ bits: the name is usable
    int skip_modifiers;         // a word that takes no file-name modifiers
};

// The special word at text: its index in excmd_special_words and its
// length in *wlen, or -1.
static int special_word_find(const char_u *text, int *wlen)
{
    for (int i = 0; i < static_cast<int>(sizeof excmd_special_words / sizeof *excmd_special_words); ++i) {
        *wlen = static_cast<int>(std::strlen(excmd_special_words[i]));
        if (std::strncmp(reinterpret_cast<const char *>(text), excmd_special_words[i], *wlen) == 0)
            return i;
    }
    return -1;
}

int excmd_special_word_at(const char_u *text)
{
    int wlen = 0;
    return special_word_find(text, &wlen) >= 0;
}

// "%", "#", "#N" and "##": the current, alternate or numbered buffer's
// name, or the argument list. Returns 0 after an error.
static int special_word_buffer_name(int word, char_u *text, int *used_length, linenr_t *edit_line_ref,
                                    const char **error_ref, special_word_value *v)
{
    buffer_rec *buf = current_buffer;
    if (word == SW_HASH) {
        if (text[1] == '#') {
            v->owned = arglist_as_text();
            if (v->owned == nullptr) {
                *error_ref = "";
                return 0;
            }
            *used_length = 2;
            v->result = v->owned;
            v->resultlen = static_cast<int>(std::strlen(reinterpret_cast<char *>(v->owned)));
            v->skip_modifiers = 1;
            return 1;
        }
        char_u *s = text + 1;
        int n = excmd_read_number(&s);
        *used_length = static_cast<int>(s - text);
        buf = buf_find_by_number(n);
        if (buf == nullptr) {
            *error_ref = "E194: No alternate file name to substitute for '#'";
            return 0;
        }
        if (edit_line_ref != nullptr)
            *edit_line_ref = -1;
    }
    v->result = buf->short_name != nullptr ? buf->short_name : buf->full_name;
    if (v->result == nullptr) {
        v->result = U("");
        v->valid = 0;
    }
    v->resultlen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(v->result)));
    return 1;
}

// The value of special word `word` at text. Returns 0 after an error.
static int special_word_value_of(int word, char_u *text, int *used_length, linenr_t *edit_line_ref,
                                 const char **error_ref, special_word_value *v)
{
    switch (word) {
    case SW_CWORD:
    case SW_CCWORD: {
        char_u *p = nullptr;
        int n = word_under_cursor(word == SW_CWORD ? 3 : 2, &p);
        if (n == 0) {
            *error_ref = "";
            return 0;
        }
        v->result = p;
        v->resultlen = n;
        v->skip_modifiers = 1;
        break;
    }
    case SW_PERCENT:
    case SW_HASH:
        return special_word_buffer_name(word, text, used_length, edit_line_ref, error_ref, v);
    case SW_CFILE:
        // the name under the cursor as it is written (no search along 'path')
        v->owned = path_name_under_cursor(FNAME_REPORT | FNAME_URL, nullptr, 1);
        if (v->owned == nullptr) {
            *error_ref = "";   // the lookup gave its own message
            return 0;
        }
        v->result = v->owned;
        v->resultlen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(v->result)));
        break;
    case SW_SFILE:
        v->result = msg_state.source_context_name;
        if (v->result == nullptr) {
            *error_ref = "E498: no :source file name to substitute for \"<sfile>\"";
            return 0;
        }
        break;
    case SW_AFILE:
        v->result = autocmd_state.au_afile_name;
        if (v->result == nullptr) {
            *error_ref = "E495: no autocommand file name to substitute for \"<afile>\"";
            return 0;
        }
        break;
    case SW_ABUF:
        if (autocmd_state.au_abuf_number <= 0) {
            *error_ref = "E496: no autocommand buffer number to substitute for \"<abuf>\"";
            return 0;
        }
        v->owned = static_cast<char_u *>(mem_alloc(12));
        if (v->owned == nullptr) {
            *error_ref = "";
            return 0;
        }
        std::snprintf(reinterpret_cast<char *>(v->owned), 12, "%d", autocmd_state.au_abuf_number);
        v->result = v->owned;
        break;
    case SW_AMATCH:
        v->result = autocmd_state.au_amatch_name;
        if (v->result == nullptr) {
            *error_ref = "E497: no autocommand match name to substitute for \"<amatch>\"";
            return 0;
        }
        break;
    }
    return 1;
}

// Applies "<" (no extension) or the file-name modifiers after the word.
// Returns 0 after an error (the value freed).
static int special_word_modifiers(char_u *text, int *used_length, const char **error_ref, special_word_value *v)
{
    if (text[*used_length] == '<') {
        ++*used_length;
        const char_u *tail = path_tail(v->result);
        for (int i = v->resultlen - 1; i >= 0 && v->result + i >= tail; --i)
            if (v->result[i] == '.') {
                v->resultlen = i;
                break;
            }
        return 1;
    }
    char_u *modbuf = nullptr;
    int r = fname_apply_modifiers(text, used_length, &v->result, &modbuf, &v->resultlen);
    if (r < 0) {
        mem_free(v->owned);
        *error_ref = "";
        return 0;
    }
    v->valid |= r;
    if (modbuf != nullptr) {
        char_u *copy = str_dup_len(static_cast<uint32_t>(v->resultlen), v->result);
        mem_free(modbuf);
        mem_free(v->owned);
        v->owned = copy;
        v->result = copy;
        if (copy == nullptr) {
            *error_ref = "";
            return 0;
        }
    }
    return 1;
}

char_u *excmd_eval_special_word(char_u *text, int *used_length, linenr_t *edit_line_ref,
                                const char **error_ref, char_u *text_start)
{
    *error_ref = nullptr;
    int wlen = 0;
    int word = special_word_find(text, &wlen);
    if (word < 0) {
        *used_length = 1;
        return nullptr;
    }
    if (text > text_start && text[-1] == '\\') {
        std::memmove(text - 1, text, std::strlen(reinterpret_cast<char *>(text)) + 1);
        *used_length = 0;
        return nullptr;
    }

    special_word_value v = {nullptr, 0, nullptr, FNAME_VALID_FULL | FNAME_VALID_HEAD, 0};
    *used_length = wlen;
    if (!special_word_value_of(word, text, used_length, edit_line_ref, error_ref, &v))
        return nullptr;
    if (v.resultlen == 0 && v.result != nullptr)
        v.resultlen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(v.result)));
    if (!v.skip_modifiers && !special_word_modifiers(text, used_length, error_ref, &v))
        return nullptr;
    if (v.resultlen == 0 || v.valid != (FNAME_VALID_FULL | FNAME_VALID_HEAD)) {
        if (v.valid != (FNAME_VALID_FULL | FNAME_VALID_HEAD) && word != SW_CWORD && word != SW_CCWORD)
            *error_ref = "E499: Empty file name for '%' or '#', only works with \":p:h\"";
        else
            *error_ref = "E500: Evaluates to an empty string";
        mem_free(v.owned);
        return nullptr;
    }
    char_u *copy = str_dup_len(static_cast<uint32_t>(v.resultlen), v.result);
    mem_free(v.owned);
    if (copy == nullptr)
        *error_ref = "";
    return copy;
}

char_u *excmd_replace_in_line(int length, char_u **command_line, const char_u *replacement,
                              char_u *position, excmd_arg_rec *eap)
{
    uint32_t before = static_cast<uint32_t>(position - *command_line);
    uint32_t repl = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char *>(replacement)));
    char_u *rest = position + length;
    uint32_t restlen = static_cast<uint32_t>(std::strlen(reinterpret_cast<char *>(rest)));
    uint32_t nextlen = eap->next_command != nullptr
                           ? static_cast<uint32_t>(std::strlen(reinterpret_cast<char *>(eap->next_command)))
                           : 0;
    char_u *line = static_cast<char_u *>(mem_alloc(before + repl + restlen + 3 + nextlen + 1));
    if (line == nullptr)
        return nullptr;
    std::memcpy(line, *command_line, before);
    std::memcpy(line + before, replacement, repl);
    std::memcpy(line + before + repl, rest, restlen + 1);
    if (eap->next_command != nullptr) {
        char_u *next = line + before + repl + restlen + 1;
        std::memcpy(next, eap->next_command, nextlen + 1);
        eap->next_command = next;
    }
    char_u *old = *command_line;
    auto move = [&](char_u *p) { return p == nullptr ? nullptr : line + (p - old); };
    eap->command_text = move(eap->command_text);
    eap->arg = move(eap->arg);
    if (eap->plus_command != nullptr && eap->plus_command != plus_command_last_line
        && eap->plus_command >= old && eap->plus_command < old + before + length + restlen + 1)
        eap->plus_command = move(eap->plus_command);
    mem_free(old);
    *command_line = line;
    return line + before + repl;
}

// A copy of text as one single-quoted shell word: ' becomes '\''.
char_u *shell_quote_word(const char_u *text)
{
    uint32_t len = 3;
    for (const char_u *s = text; *s != '\0'; ++s)
        len += *s == '\'' ? 4 : 1;
    char_u *word = static_cast<char_u *>(mem_alloc(len));
    if (word == nullptr)
        return nullptr;
    char_u *d = word;
    *d++ = '\'';
    for (const char_u *s = text; *s != '\0'; ++s) {
        if (*s == '\'') {
            std::memcpy(d, "'\\''", 4);
            d += 4;
        } else {
            *d++ = *s;
        }
    }
    *d++ = '\'';
    *d = '\0';
    return word;
}

// Where the shell is in a command while it is scanned with the shell's
// quoting rules: a stack of what it is inside: '\'' single quotes, '"'
// double quotes, '(' a "$(...)" command, '`' a backquoted command (both
// commands read their text as at the outer level); empty: the outer level.
constexpr int SHELL_SCAN_MAX_DEPTH = 32;
struct shell_scan_rec {
    char inside[SHELL_SCAN_MAX_DEPTH];
    int depth;
    int lost;   // nested deeper than the stack holds: no safe quoting
};

static int shell_scan_top(const shell_scan_rec *scan) { return scan->depth > 0 ? scan->inside[scan->depth - 1] : 0; }

static void shell_scan_push(shell_scan_rec *scan, char what)
{
    if (scan->depth < SHELL_SCAN_MAX_DEPTH)
        scan->inside[scan->depth++] = what;
    else
        scan->lost = 1;
}

// A copy of text quoted for the place in a shell command where it lands:
// inside double quotes a backslash goes before $ ` " and backslash; inside
// single quotes the quote is closed, the word added as one single-quoted
// word and the quote opened again; in a backquoted command it is one
// single-quoted word with $ ` and backslash escaped; anywhere else one
// single-quoted word. NULL when the place is not known.
static char_u *shell_quote_in_context(const char_u *text, const shell_scan_rec *scan)
{
    if (scan->lost)
        return nullptr;
    int top = shell_scan_top(scan);
    if (top == '"')
        return str_dup_escaped(text, U("$`\"\\"));
    char_u *word = shell_quote_word(text);
    if (word != nullptr && top == '`') {
        // A backquoted command's text loses a backslash before $ ` and
        // backslash before it is read: the word keeps its own.
        char_u *escaped = str_dup_escaped(word, U("$`\\"));
        mem_free(word);
        return escaped;
    }
    if (word == nullptr || top != '\'')
        return word;
    size_t n = std::strlen(reinterpret_cast<char *>(word));
    char_u *r = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(n + 3)));
    if (r != nullptr) {
        r[0] = '\'';
        std::memcpy(r + 1, word, n);
        r[n + 1] = '\'';
        r[n + 2] = '\0';
    }
    mem_free(word);
    return r;
}

// Moves the scan over the byte at p; a backslash outside single quotes
// takes the next byte along, unless that starts a special word. The number
// of bytes taken.
static int shell_scan_step(const char_u *p, shell_scan_rec *scan)
{
    int top = shell_scan_top(scan);
    if (top == '\'') {
        if (*p == '\'')
            --scan->depth;
        return 1;
    }
    if (*p == '\\' && p[1] != '\0' && p[1] != '%' && p[1] != '#' && p[1] != '<')
        return 2;
    if (*p == '$' && p[1] == '(') {
        shell_scan_push(scan, '(');
        return 2;
    }
    if (*p == '`') {
        if (top == '`')
            --scan->depth;
        else
            shell_scan_push(scan, '`');
    } else if (*p == '"') {
        if (top == '"')
            --scan->depth;
        else
            shell_scan_push(scan, '"');
    } else if (top != '"') {
        if (*p == '\'')
            shell_scan_push(scan, '\'');
        else if (*p == ')' && top == '(')
            --scan->depth;
    }
    return 1;
}

// The argument list of the current window as words joined by a blank: for
// a shell command (scan given) each name quoted as one word for the place
// in the command (shell_quote_in_context), else each name with a backslash
// before the bytes a file argument would take as its own (EX_NAME_ESCAPED).
// NULL when out of memory or the place is not known.
static char_u *arglist_as_words(const shell_scan_rec *scan)
{
    arglist_rec *al = current_window->arg_list != nullptr ? current_window->arg_list : &arglist_global;
    auto *entries = static_cast<arglist_entry_rec *>(al->entries.data);
    grow_array_rec out;
    grow_array_init_sized(1, 80, &out);
    for (int i = 0; i < al->entries.count; ++i) {
        const char_u *name = arglist_entry_name(&entries[i]);
        char_u *word = scan != nullptr ? shell_quote_in_context(name, scan) : str_dup_escaped(name, U(EX_NAME_ESCAPED));
        size_t wlen = word != nullptr ? std::strlen(reinterpret_cast<char *>(word)) : 0;
        int32_t want = out.count + (i > 0) + static_cast<int32_t>(wlen);
        if (word != nullptr && i > 0)
            grow_array_append_byte(' ', &out);
        if (word != nullptr)
            grow_array_append_str(&out, word);
        mem_free(word);
        if (word == nullptr || out.count != want) {
            grow_array_clear(&out);
            return nullptr;
        }
    }
    if (!grow_array_append_byte('\0', &out)) {
        grow_array_clear(&out);
        return nullptr;
    }
    return static_cast<char_u *>(out.data);
}

// When the file-name modifiers of the special word at
// word (used bytes) contain ":~" and *repl starts with the "~" they put
// there, that "~" becomes the home directory. FALSE when out of memory
// (*repl freed).
static int expand_modifier_home(const char_u *word, int used, char_u **repl)
{
    int tilde_mod = 0;
    for (int i = 0; i + 1 < used; ++i)
        if (word[i] == ':' && word[i + 1] == '~')
            tilde_mod = 1;
    char_u *r = *repl;
    if (!tilde_mod || r[0] != '~' || (r[1] != '\0' && r[1] != '/'))
        return 1;
    char_u *home = env_expand_copy(U("~"));
    if (home == nullptr || (home[0] == '~' && home[1] == '\0')) {
        mem_free(home);
        return 1;
    }
    char_u *joined = str_concat_new(home, r + 1);
    mem_free(home);
    mem_free(r);
    *repl = joined;
    return joined != nullptr;
}

// Notes in eap->expanded_spans (when the caller keeps them) that the bytes
// before end, as long as repl, came from an expansion: the "!" of a shell
// command is never looked for there. FALSE when out of memory.
static int note_expanded_span(excmd_arg_rec *eap, const char_u *end, const char_u *repl)
{
    if (eap->expanded_spans == nullptr)
        return 1;
    assert(eap->expanded_spans->item_size == sizeof(excmd_span_rec));
    if (!grow_array_reserve(1, eap->expanded_spans))
        return 0;
    int32_t len = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(repl)));
    auto *spans = static_cast<excmd_span_rec *>(eap->expanded_spans->data);
    excmd_span_rec &span = spans[eap->expanded_spans->count++];
    span.end = static_cast<int32_t>(end - eap->arg);
    span.start = span.end - len;
    assert(span.start >= 0);
    return 1;
}

int excmd_expand_filenames(excmd_arg_rec *eap, char_u **command_line, const char **error_ref)
{
    int runs_program = eap->command_index == CMD_make || eap->command_index == CMD_lmake
                       || ((eap->command_index == CMD_grep || eap->command_index == CMD_lgrep
                            || eap->command_index == CMD_grepadd || eap->command_index == CMD_lgrepadd)
                           && !uses_internal_grep(eap));
    // Everything that reaches a shell gets each name as one quoted word.
    int for_shell = eap->filter || eap->command_index == CMD_bang || runs_program;
    *error_ref = nullptr;
    shell_scan_rec scan{};   // the shell's quoting where p is
    for (char_u *p = argument_words_start(eap); *p != '\0';) {
        if (starts_backquote_expr(eap, p)) {
            p += 2;
            while (*p != '\0' && *p != '`')
                ++p;
            if (*p != '\0')
                ++p;
            continue;
        }
        if (*p != '%' && *p != '#' && *p != '<') {
            p += for_shell ? shell_scan_step(p, &scan) : 1;
            continue;
        }
        int used = 0;
        char_u *repl = excmd_eval_special_word(p, &used, &eap->edit_line, error_ref, eap->arg);
        if (*error_ref != nullptr)
            return 0;
        if (repl == nullptr) {
            for (int i = 0; for_shell && i < used;)
                i += shell_scan_step(p + i, &scan);
            p += used;
            continue;
        }
        // A name is used byte for byte: only the "~" that ":~" put first is
        // taken back to the home directory ("$HOME" or "~" in a file's own
        // name stays).
        if (!expand_modifier_home(p, used, &repl)) {
            *error_ref = "";
            return 0;
        }
        // A name reaches the argument as it is: every byte that the
        // argument's own reading would take as a blank, a wildcard, a
        // backquoted command or a variable is escaped, and the reading
        // takes the escapes off again (one name or several alike).
        char_u *escaped;
        if (p[0] == '#' && p[1] == '#')
            escaped = arglist_as_words(for_shell ? &scan : nullptr);   // each name a word of its own
        else if (for_shell)
            escaped = shell_quote_in_context(repl, &scan);   // nothing in the name reaches the shell
        else
            escaped = str_dup_escaped(repl, U(EX_NAME_ESCAPED));
        mem_free(repl);
        repl = escaped;
        if (repl == nullptr) {
            *error_ref = "";
            return 0;
        }
        p = excmd_replace_in_line(used, command_line, repl, p, eap);
        if (p != nullptr && for_shell && !note_expanded_span(eap, p, repl)) {
            mem_free(repl);
            *error_ref = "";
            return 0;
        }
        mem_free(repl);
        if (p == nullptr) {
            *error_ref = "";
            return 0;
        }
    }
    if ((eap->arg_flags & EX_ONE_NAME) && !eap->filter) {
        // Environment variables and "~" go through name_buffer, whose size
        // bounds the expansion.
        if (str_find_any_of(eap->arg, U("$~")) != nullptr) {
            env_expand_into(NAME_BUFFER_SIZE, 1, nullptr, name_buffer, eap->arg);
            int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(eap->arg)));
            if (excmd_replace_in_line(len, command_line, name_buffer, eap->arg, eap) == nullptr) {
                *error_ref = "";
                return 0;
            }
        }
        // A name with wildcards becomes the one name it matches (a name
        // ending in a 'suffixes' entry gives way to one that does not).
        if (wild_has_wildcard(eap->arg)) {
            expand_rec xp;
            expand_rec_init(&xp);
            xp.kind = XKIND_FILE;
            char_u *name = expand_one_result(&xp, eap->arg, nullptr, XOPT_LIST_NOTFOUND | XOPT_ADD_SLASH,
                                             XMODE_EXPAND_FREE);
            if (name == nullptr) {
                *error_ref = "";   // E77 or E480 was given
                return 0;
            }
            int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(eap->arg)));
            char_u *done = excmd_replace_in_line(len, command_line, name, eap->arg, eap);
            mem_free(name);
            if (done == nullptr) {
                *error_ref = "";
                return 0;
            }
            return 1;
        }
        excmd_halve_name_escapes(eap->arg);
    }
    return 1;
}

void excmd_halve_name_escapes(char_u *name)
{
    char_u *d = name;
    for (char_u *s = name; *s != '\0'; ++s) {
        if (*s == '\\' && s[1] != '\0' && (std::strchr(EX_NAME_ESCAPED, s[1]) != nullptr || backslash_is_escape(s)))
            ++s;
        *d++ = *s;
    }
    *d = '\0';
}

char_u *excmd_apply_program_option(excmd_arg_rec *eap, char_u *after_name, char_u **command_line)
{
    if (uses_internal_grep(eap))
        return after_name;
    int make = eap->command_index == CMD_make || eap->command_index == CMD_lmake;
    // The buffer-local value when it is set, else the global one.
    const char_u *local = make ? current_buffer->p_makeprg : current_buffer->p_grepprg;
    const char *program = reinterpret_cast<const char *>(local != nullptr && *local != '\0' ? local
                                                         : make                             ? opt_global.p_mp
                                                                                            : opt_global.p_gp);
    if (program == nullptr)
        program = "";
    char_u *args = skip_blanks(after_name);
    size_t arglen = std::strlen(reinterpret_cast<char *>(args));
    size_t proglen = std::strlen(program);
    int occurrences = 0;
    for (const char *s = std::strstr(program, "$*"); s != nullptr; s = std::strstr(s + 2, "$*"))
        ++occurrences;
    size_t len = occurrences > 0 ? proglen + occurrences * arglen - 2 * occurrences + 1 : proglen + 1 + arglen + 1;
    auto *line = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (line == nullptr)
        return nullptr;
    char_u *d = line;
    if (occurrences > 0) {
        for (const char *s = program; *s != '\0';) {
            if (s[0] == '$' && s[1] == '*') {
                std::memcpy(d, args, arglen);
                d += arglen;
                s += 2;
            } else {
                *d++ = static_cast<char_u>(*s++);
            }
        }
        *d = '\0';
    } else {
        std::snprintf(reinterpret_cast<char *>(line), len, "%s %s", program, reinterpret_cast<char *>(args));
    }
    mem_free(*command_line);
    *command_line = line;
    return line;
}

char_u *sfile_expand_in_text(const char_u *text)
{
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return nullptr;
    for (char_u *p = copy; (p = reinterpret_cast<char_u *>(std::strstr(reinterpret_cast<char *>(p), "<sfile>"))) != nullptr;) {
        int used = 0;
        const char *error = nullptr;
        char_u *repl = excmd_eval_special_word(p, &used, nullptr, &error, copy);
        if (error != nullptr) {
            if (*error != '\0')
                emsg_show(error);
            mem_free(copy);
            return nullptr;
        }
        if (repl == nullptr) {   // "\<sfile>" stays as typed, without the backslash
            p += 6;
            continue;
        }
        size_t before = static_cast<size_t>(p - copy);
        size_t repl_len = std::strlen(reinterpret_cast<char *>(repl));
        size_t rest_len = std::strlen(reinterpret_cast<char *>(p + used));
        auto *next = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(before + repl_len + rest_len + 1)));
        if (next == nullptr) {
            mem_free(repl);
            mem_free(copy);
            return nullptr;
        }
        std::memcpy(next, copy, before);
        std::memcpy(next + before, repl, repl_len);
        std::memcpy(next + before + repl_len, p + used, rest_len + 1);
        mem_free(repl);
        mem_free(copy);
        copy = next;
        p = copy + before + repl_len;
    }
    return copy;
}
