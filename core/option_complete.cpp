// Completion of ":set" arguments (the context, the option names and the
// old value), the 'langmap' table, and the small option queries that the
// editing, file and info-file code ask.
#include "core/option_complete.h"

#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "display/keycodes.h"
#include "editing/keynames.h"
#include "pattern/regexp.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// What the context step found for the expansion step: the row whose value
// is completed (-1: a terminal key code), the scope flags of the ":set"
// variant, and the two bytes naming the key code.
static int16_t opt_expand_row = -1;
// Set on each call of opt_set_completion_context, while the row is set just when the text ends
// right after the "=" or ":". opt_expand_value reads these statics, so it has to follow a context
// call that ended in XKIND_OPTION_VALUE.
static int opt_expand_flags;
static char_u opt_expand_key_name[2];

static int is_alnum(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Leaves out "=", ":", "+", "-" and "^", so a scan over name bytes stops at the operator.
static int is_name_byte(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '*';
}

// Backslashes just before p (not before start).
static int backslashes_before(const char_u *start, const char_u *p)
{
    int n = 0;
    while (p > start && p[-1] == '\\') {
        --p;
        ++n;
    }
    return n;
}

// Narrows xp->kind and xp->pattern step by step: it starts with option names, so an early return
// while the name is still being typed leaves name completion in force. The text must be writable,
// because a NUL is put into it for the table lookup.
void opt_set_completion_context(int opt_flags, char_u *text, expand_rec *xp)
{
    opt_expand_flags = opt_flags;
    xp->kind = XKIND_OPTION;
    xp->pattern = text;
    if (*text == '\0')
        return;
    // The start of the last argument: after a blank that an even number of
    // backslashes precedes.
    char_u *p = text + std::strlen(reinterpret_cast<char *>(text)) - 1;
    if (*p == ' ' && backslashes_before(text, p) % 2 == 0) {
        xp->pattern = p + 1;
        return;
    }
    while (p > text) {
        if (*p == ' ' && backslashes_before(text, p) % 2 == 0) {
            ++p;
            break;
        }
        --p;
    }
    // The kind set here makes opt_expand_names offer boolean options only, and makes a following
    // "=" unsuccessful.
    if (std::strncmp(reinterpret_cast<char *>(p), "no", 2) == 0) {
        xp->kind = XKIND_BOOL_OPTION;
        p += 2;
    }
    if (std::strncmp(reinterpret_cast<char *>(p), "inv", 3) == 0) {
        xp->kind = XKIND_BOOL_OPTION;
        p += 3;
    }
    xp->pattern = p;
    char_u *arg = p;
    int is_key_code = 0;
    int row = -1;
    int nextchar;
    if (*arg == '<') {
        while (*p != '>')
            if (*p++ == '\0')
                return;   // still typing the name
        // p now stands on the ">"; key 0 means the name is unknown, and then nothing is offered.
        int key = opt_key_code_from_name(arg + 1);
        if (key == 0) {
            xp->kind = XKIND_NOTHING;
            return;
        }
        nextchar = *++p;
        is_key_code = 1;
        opt_expand_key_name[0] = static_cast<char_u>(KEY2TERMCAP0(key));
        opt_expand_key_name[1] = static_cast<char_u>(KEY2TERMCAP1(key));
    } else if (p[0] == 't' && p[1] == '_') {
        // With "t_ku=" p goes from "k" to "u" to "=", so p[-2] and p[-1] are the two name bytes
        // "k" and "u". With fewer than two bytes typed the function returns and the name itself
        // stays the pattern.
        p += 2;
        if (*p != '\0')
            ++p;
        if (*p == '\0')
            return;
        nextchar = *++p;
        opt_expand_key_name[0] = p[-2];
        opt_expand_key_name[1] = p[-1];
        is_key_code = 1;
    } else {
        while (is_name_byte(*p))
            ++p;
        if (*p == '\0')
            return;
        // The name is cut off with a NUL just for the lookup, and the byte is put back at once, so
        // the text is unchanged on all paths below.
        nextchar = *p;
        *p = '\0';
        row = opt_find_index(arg);
        *p = static_cast<char_u>(nextchar);
        // A boolean has no value to complete after its name.
        if (row < 0 || opt_table[row].value == nullptr || (opt_table[row].flags & OPT_BOOL)) {
            xp->kind = XKIND_NOTHING;
            return;
        }
    }
    // Steps over the first byte of "+=", "-=" or "^=", so that p stands on the "=" as in the plain
    // form and p[1] is the first byte of the value.
    if ((nextchar == '-' || nextchar == '+' || nextchar == '^') && p[1] == '=') {
        ++p;
        nextchar = '=';
    }
    if ((nextchar != '=' && nextchar != ':') || xp->kind == XKIND_BOOL_OPTION) {
        xp->kind = XKIND_UNSUCCESSFUL;
        return;
    }
    // Nothing typed after the operator yet: the old value is offered. Row -1 tells
    // opt_expand_value to use the two key name bytes instead.
    if (p[1] == '\0') {
        xp->kind = XKIND_OPTION_VALUE;
        opt_expand_row = static_cast<int16_t>(is_key_code ? -1 : row);
        xp->pattern = p + 1;
        return;
    }
    // Once a value has been started, only string options flagged OPT_EXPAND get a kind again; key
    // codes, numbers and other strings offer nothing.
    xp->kind = XKIND_NOTHING;
    if (is_key_code || (opt_table[row].flags & OPT_NUM))
        return;
    xp->pattern = p + 1;
    uint32_t flags = opt_table[row].flags;
    // Mode 2 is for the options whose lists may also be split at a blank; the scan below tests for
    // it.
    if (flags & OPT_EXPAND) {
        if (row == OPT_IDX_BACKUPDIR || row == OPT_IDX_DIRECTORY || row == OPT_IDX_PATH
            || row == OPT_IDX_RUNTIMEPATH || row == OPT_IDX_CDPATH || row == OPT_IDX_VIEWDIR) {
            xp->kind = XKIND_DIR;
            xp->backslash_mode = static_cast<int16_t>(row == OPT_IDX_PATH || row == OPT_IDX_CDPATH ? 2 : 1);
        } else {
            xp->kind = XKIND_FILE;
            xp->backslash_mode = static_cast<int16_t>(row == OPT_IDX_TAGS ? 2 : 1);
        }
    }
    // In a list of names, the last name.
    char_u *start = xp->pattern;
    // Scans back from the end and stops at the first separator found. In a comma list "a,b\,c" the
    // second comma has one backslash and is skipped, the first has none, so the pattern becomes
    // "b\,c". In mode 2 a blank separates unless three or more backslashes precede it.
    for (char_u *q = arg + std::strlen(reinterpret_cast<char *>(arg)) - 1; q > start; --q) {
        if (*q == ' ' || *q == ',') {
            int n = backslashes_before(start, q);
            if ((*q == ' ' && xp->backslash_mode == 2 && n < 3)
                || (*q == ',' && (flags & OPT_COMMA) && n % 2 == 0)) {
                xp->pattern = q + 1;
                break;
            }
        }
        // For "best,file:sug" the backward scan meets "file:" before the comma, so the pattern
        // becomes "sug" rather than "file:sug".
        if (row == OPT_IDX_SPELLSUGGEST && std::strncmp(reinterpret_cast<char *>(q), "file:", 5) == 0) {
            xp->pattern = q + 5;
            break;
        }
    }
}

// Adds a copy of name to the list (counting only while names is NULL).
static int add_name(char_u **names, int *n, const char_u *name)
{
    if (names != nullptr) {
        names[*n] = str_dup(name);
        if (names[*n] == nullptr)
            return 0;
    }
    // Counted only after a successful copy, so after a failure *n is still the number of filled
    // slots, which opt_expand_names relies on when it frees them.
    ++*n;
    return 1;
}

static int name_matches(regmatch_rec *rm, const char_u *name, int ignore_case)
{
    // rm is shared by all the match calls, so a forced ignore_case must not leak into the next
    // one.
    int16_t saved = rm->ignore_case;
    if (ignore_case)
        rm->ignore_case = 1;
    int r = regex_match_in_string(rm, name, 0);
    rm->ignore_case = saved;
    return r;
}

// The term-code names in the order they are offered: the options named
// "t_xx" in brackets, the key codes, the key names.
static int collect_term_names(regmatch_rec *rm, char_u **names, int *n)
{
    char_u buf[NAME_BUFFER_SIZE];
    for (int row = 0; row < OPT_ROWS; ++row) {
        if (opt_table[row].value == nullptr || !opt_is_term_option(row))
            continue;
        const char *name = opt_table[row].name;
        // A row is offered in the form that matched, bare name first, and never in both.
        if (name_matches(rm, reinterpret_cast<const char_u *>(name), 0)) {
            if (!add_name(names, n, reinterpret_cast<const char_u *>(name)))
                return 0;
            continue;
        }
        std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "<%s>", name);
        if (name_matches(rm, buf, 0) && !add_name(names, n, buf))
            return 0;
    }
    for (int i = 0; i < keycodes_state.term_key_code_count; ++i) {
        key_code_rec *kc = term_key_code_at(i);
        if (kc == nullptr)
            continue;
        // Two letters or digits can be written as "t_xx"; other codes need the key's own name. A
        // key without a name gives an empty buffer and is skipped.
        if (is_alnum(kc->name[0]) && is_alnum(kc->name[1])) {
            std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "t_%c%c", kc->name[0], kc->name[1]);
        } else {
            char_u *s = key_name_string(TERMCAP2KEY(kc->name[0], kc->name[1]), 0);
            std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%s", s != nullptr ? reinterpret_cast<char *>(s) : "");
        }
        if (buf[0] != '\0' && name_matches(rm, buf, 0) && !add_name(names, n, buf))
            return 0;
    }
    // The table ends at the first NULL name. Only here is case ignored, so key names match however
    // they are typed.
    for (int i = 0;; ++i) {
        const char_u *kn = key_name_by_index(i);
        if (kn == nullptr)
            break;
        std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "<%s>", reinterpret_cast<const char *>(kn));
        if (name_matches(rm, buf, 1) && !add_name(names, n, buf))
            return 0;
    }
    return 1;
}

// The normal option names; all of them.
static int collect_option_names(int boolean_only, regmatch_rec *rm, char_u **names, int *n)
{
    if (!boolean_only) {
        // Words that are not switches, so they are left out after "no" or "inv".
        static const char *const words[] = {"all", "termcap"};
        for (const char *w : words)
            if (name_matches(rm, reinterpret_cast<const char_u *>(w), 0)
                && !add_name(names, n, reinterpret_cast<const char_u *>(w)))
                return 0;
    }
    for (int row = 0; row < OPT_ROWS; ++row) {
        const opt_entry_rec *e = &opt_table[row];
        if (e->name == nullptr || e->value == nullptr || opt_is_term_option(row))
            continue;
        if (boolean_only && !(e->flags & OPT_BOOL))
            continue;
        // A match on the short name still offers the long name, and a row is added at most once
        // even when both match.
        if (name_matches(rm, reinterpret_cast<const char_u *>(e->name), 0)
            || (e->short_name != nullptr && name_matches(rm, reinterpret_cast<const char_u *>(e->short_name), 0)))
            if (!add_name(names, n, reinterpret_cast<const char_u *>(e->name)))
                return 0;
    }
    return 1;
}

// Runs the collectors twice: first with a NULL list to count, then to fill an array of exactly
// that size. Terminal names are tried only when no normal name matched and booleans were not asked
// for. No match at all returns 1 with a zero count and a NULL list; 0 means failure.
int opt_expand_names(expand_rec *xp, regmatch_rec *rm, int *count, char_u ***names)
{
    int boolean_only = xp->kind == XKIND_BOOL_OPTION;
    *count = 0;
    *names = nullptr;
    int normal = 0;
    if (!collect_option_names(boolean_only, rm, nullptr, &normal))
        return 0;
    int term = 0;
    if (normal == 0 && !boolean_only && !collect_term_names(rm, nullptr, &term))
        return 0;
    int total = normal > 0 ? normal : term;
    if (total == 0)
        return 1;
    char_u **list = static_cast<char_u **>(lalloc(static_cast<uint32_t>(sizeof(char_u *) * static_cast<size_t>(total)), 1));
    if (list == nullptr)
        return 0;
    int n = 0;
    int ok = normal > 0 ? collect_option_names(boolean_only, rm, list, &n) : collect_term_names(rm, list, &n);
    // Both passes must agree on the number; otherwise the copies made so far and the array are
    // released.
    if (!ok || n != total) {
        for (int i = 0; i < n; ++i)
            mem_free(list[i]);
        mem_free(list);
        return 0;
    }
    *names = list;
    *count = n;
    return 1;
}

// Returns a list of one entry, the old value, escaped so that it can stand as a ":set" argument.
// An unknown key code gives an empty string, not a failure.
int opt_expand_value(int *count, char_u ***names)
{
    *count = 0;
    *names = nullptr;
    const char_u *value;
    if (opt_expand_row < 0) {
        char_u name[3] = {opt_expand_key_name[0], opt_expand_key_name[1], '\0'};
        value = term_find_code_by_name(name);
        if (value == nullptr)
            value = reinterpret_cast<const char_u *>("");
    } else {
        // The text is left in the shared name_buffer, so it is copied into an own allocation
        // below.
        opt_value_to_text(opt_expand_flags, opt_expand_row);
        value = name_buffer;
    }
    size_t len = std::strlen(reinterpret_cast<const char *>(value));
    // Worst case: every byte gets a backslash, plus the NUL. Three bytes need 7.
    char_u *esc = static_cast<char_u *>(lalloc(static_cast<uint32_t>(2 * len + 1), 1));
    if (esc == nullptr)
        return 0;
    size_t o = 0;
    for (const char_u *s = value; *s != '\0'; ++s) {
        if (std::strchr(" \t\\\"|", *s) != nullptr)
            esc[o++] = '\\';
        esc[o++] = *s;
    }
    esc[o] = '\0';
    if (opt_expand_row >= 0 && (opt_table[opt_expand_row].flags & OPT_EXPAND)) {
        // ":set" keeps one backslash of a pair before a file-name character.
        size_t d = 0;
        // Works in place, as d never passes i. The value "C:\dir" was escaped to "C:\\dir" and
        // gets its single backslash back if "d" is a file-name character.
        for (size_t i = 0; esc[i] != '\0'; ++i) {
            if (esc[i] == '\\' && esc[i + 1] == '\\') {
                // Four leading backslashes, from a value that starts with two, shrink by one here;
                // the second pair is then judged by the character after it.
                int lead_pair = i == 0 && esc[2] == '\\' && esc[3] == '\\';
                int before_fname = esc[i + 2] != '\0' && esc[i + 2] != '\\' && char_is_fname(esc[i + 2]);
                if (lead_pair || before_fname) {
                    esc[d++] = '\\';
                    ++i;
                    continue;
                }
            }
            esc[d++] = esc[i];
        }
        esc[d] = '\0';
    }
    char_u **list = static_cast<char_u **>(lalloc(sizeof(char_u *), 1));
    if (list == nullptr) {
        mem_free(esc);
        return 0;
    }
    list[0] = esc;
    *names = list;
    *count = 1;
    return 1;
}

// ---- 'langmap' ----

void langmap_init(void)
{
    // Each byte maps to itself until 'langmap' says otherwise.
    for (int i = 0; i < 256; ++i)
        opt_derived.langmap_chars[static_cast<size_t>(i)] = static_cast<char_u>(i);
}

// Accepts parts separated by commas, either as pairs ("aAbB") or as two lists ("ab;AB"); both
// examples map a to A and b to B. The table is reset first, so an empty value restores the
// identity map. After an error the mappings made before it stay.
void langmap_parse(void)
{
    langmap_init();
    const char_u *value = opt_global.p_lmap != nullptr ? opt_global.p_lmap : reinterpret_cast<const char_u *>("");
    for (const char_u *p = value; *p != '\0'; ++p) {
        // A part with ";" has two lists; the second starts after the ";".
        const char_u *p2 = nullptr;
        // Looks ahead to the next unescaped comma to tell which form this part has; an escaped ";"
        // does not count.
        for (const char_u *q = p; *q != '\0' && *q != ','; ++q) {
            if (*q == '\\' && q[1] != '\0')
                ++q;
            else if (*q == ';') {
                p2 = q + 1;
                break;
            }
        }
        while (*p != '\0') {
            if (p2 == nullptr && *p == ',')
                break;
            if (p2 != nullptr && *p == ';')
                break;
            // A backslash makes the next byte literal, so "," and ";" can be mapped too.
            if (*p == '\\' && p[1] != '\0')
                ++p;
            int from = *p;
            int to;
            if (p2 == nullptr) {
                ++p;
                if (*p == '\\' && p[1] != '\0')
                    ++p;
                to = *p;
            } else {
                if (*p2 == '\\' && p2[1] != '\0')
                    ++p2;
                // The second list ran out before the first, as in "ab;A", where b has no partner.
                if (*p2 == ',' || *p2 == '\0')
                    to = '\0';
                else
                    to = *p2;
            }
            if (to == '\0') {
                emsg_show_str("E357: 'langmap': Matching character missing for %s",
                              reinterpret_cast<const char *>(char_to_printable(from)));
                return;
            }
            opt_derived.langmap_chars[static_cast<size_t>(from)] = static_cast<char_u>(to);
            ++p;
            if (p2 != nullptr)
                ++p2;
        }
        // Parsing goes on from the end of the second list. For "ab;ABC" p lands on "C", which has
        // no partner in the first list, and that is an error.
        if (p2 != nullptr) {
            p = p2;
            if (*p != '\0' && *p != ',') {
                emsg_show_str("E358: 'langmap': Extra characters after semicolon: %s",
                              reinterpret_cast<const char *>(p));
                return;
            }
        }
        // On a comma the outer loop's ++p steps to the next part; on the NUL it would step past
        // the end of the string.
        if (*p == '\0')
            break;
    }
}

// ---- Queries ----

int opt_formatoptions_has(int letter)
{
    // While p_paste is set, no format option counts as present.
    if (opt_global.p_paste || current_buffer == nullptr || current_buffer->p_formatoptions == nullptr)
        return 0;
    return std::strchr(reinterpret_cast<const char *>(current_buffer->p_formatoptions), letter) != nullptr;
}

int opt_backspace_allows(int letter)
{
    // A leading digit selects a level: 0 allows nothing, 1 everything but "s", 2 everything. Any
    // other value is searched for the letter itself.
    const char *bs = opt_global.p_bs != nullptr ? reinterpret_cast<const char *>(opt_global.p_bs) : "";
    if (bs[0] == '0')
        return 0;
    if (bs[0] == '1')
        return letter != 's';
    if (bs[0] == '2')
        return 1;
    return std::strchr(bs, letter) != nullptr;
}

// Returns the text just after the item's letter, not NUL-terminated at the comma: with "<50,h" the
// letter "<" gives "50,h". The letter is compared before the "n" test, so "n" itself can be found,
// while commas after it are taken as part of the file name.
const char_u *infofile_param_find(int letter)
{
    if (p_jubinfo == nullptr)
        return nullptr;
    for (const char_u *p = p_jubinfo; *p != '\0';) {
        if (*p == letter)
            return p + 1;
        if (*p == 'n')   // the rest is a file name
            break;
        while (*p != '\0' && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
    return nullptr;
}

// Returns -1 both for a missing item and for one without a number, so 0 remains a real value.
int infofile_param_number(int letter)
{
    const char_u *p = infofile_param_find(letter);
    if (p == nullptr || !char_is_decimal_digit(*p))
        return -1;
    int n = 0;
    // Stopping at nine digits keeps n at 999999999 or below, which fits an int of 32 bits.
    while (char_is_decimal_digit(*p) && n < 100000000)
        n = n * 10 + (*p++ - '0');
    return n;
}

// Records the state that opt_ff_state_changed compares with later; the first byte of the format
// stands for the whole name, and 0 for no format.
void opt_save_ff_state(buffer_rec *buf)
{
    buf->start_eol = buf->p_endofline;
    buf->start_fileformat = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
}

int opt_ff_state_changed(buffer_rec *buf)
{
    // A buffer without a name that holds one empty line counts as unchanged, whatever its format.
    if (buf->full_name == nullptr && buf->line_store.line_count == 1) {
        char_u *line = ml_get(buf, 1, 0);
        if (line != nullptr && *line == '\0')
            return 0;
    }
    int now = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
    if (now != buf->start_fileformat)
        return 1;
    // The end-of-line setting matters only for a binary buffer.
    return buf->p_binary && buf->p_endofline != buf->start_eol;
}
