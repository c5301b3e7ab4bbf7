// Setting string options: the checks of each option, the side effects of
// an accepted value, the direct setter without checks, and the parsers of
// values that have a structure of their own.
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/filename.h"
#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_complete.h"
#include "core/option_intern.h"
#include "core/redir.h"
#include "display/termout.h"
#include "excmd/source.h"
#include "pattern/regexp.h"
#include "platform/gui.h"
#include "syntax/highlight.h"
#include "display/diff.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/window.h"
#include "excmd/cmdline.h"
#include "script/debugger.h"
#include "storage/buffer.h"
#include "display/term.h"
#include "script/scriptid.h"
#include "syntax/spell.h"

// constinit: its start values are in place before any start-up code runs.
constinit opt_derived_rec opt_derived;

void opt_derived_reset(void)
{
    mem_free(opt_derived.clip_exclude_prog);
    opt_derived = opt_derived_rec{};
}

static const char e_invarg[] = "E474: Invalid argument";

// Value lists.
static const char *const bkc_words[] = {"yes", "auto", "no", "breaksymlink", "breakhardlink",
                                        nullptr};
static const char *const dy_words[] = {"lastline", "uhex", nullptr};
static const char *const fdo_words[] = {"all", "block", "hor", "mark", "percent", "quickfix",
                                        "search", "tag", "insert", "undo", "jump", nullptr};
static const char *const ssop_words[] = {"buffers", "winpos", "resize", "winsize",
                                         "localoptions", "options", "help", "blank",
                                         "globals", "slash", "unix", "sesdir", "curdir",
                                         "folds", "cursor", "tabpages", nullptr};
static const char *const tb_words[] = {"text", "icons", "tooltips", "horiz", nullptr};
static const char *const ve_words[] = {"block", "insert", "all", "onemore", nullptr};
static const char *const bg_words[] = {"light", "dark", nullptr};
static const char *const nf_words[] = {"octal", "hex", "alpha", nullptr};
static const char *const ff_words[] = {"unix", "dos", "mac", nullptr};
static const char *const wop_words[] = {"tagfile", nullptr};
static const char *const wak_words[] = {"yes", "menu", "no", nullptr};
static const char *const mousem_words[] = {"extend", "popup", "popup_setpos", "mac", nullptr};
static const char *const sel_words[] = {"inclusive", "exclusive", "old", nullptr};
static const char *const slm_words[] = {"mouse", "key", "cmd", nullptr};
static const char *const km_words[] = {"startsel", "stopsel", nullptr};
static const char *const bsdir_words[] = {"current", "last", "buffer", nullptr};
static const char *const sbo_words[] = {"ver", "hor", "jump", nullptr};
static const char *const swb_words[] = {"useopen", "usetab", "split", nullptr};
static const char *const debug_words[] = {"msg", "throw", "beep", nullptr};
static const char *const ead_words[] = {"both", "ver", "hor", nullptr};
static const char *const bt_words[] = {"nofile", "nowrite", "quickfix", "help", "acwrite",
                                       nullptr};
static const char *const bh_words[] = {"hide", "unload", "delete", "wipe", nullptr};
static const char *const bs_words[] = {"indent", "eol", "start", nullptr};
static const char *const fdm_words[] = {"manual", "expr", "marker", "indent", "syntax", "diff",
                                        nullptr};
static const char *const fcl_words[] = {"all", nullptr};
static const char *const cot_words[] = {"menu", "menuone", "longest", "preview", nullptr};

static const char *const *const list_words[] = {bkc_words, dy_words, fdo_words, ssop_words,
                                                tb_words, ve_words};

// True when the name is an existing directory.
static int opt_dir_exists(const char_u *name)
{
    struct stat st;
    return stat(reinterpret_cast<const char *>(name), &st) == 0 && S_ISDIR(st.st_mode);
}

static int str_eq(const char_u *a, const char *b)
{
    return std::strcmp(reinterpret_cast<const char *>(a), b) == 0;
}

static int has_char(const char_u *s, int c)
{
    return std::strchr(reinterpret_cast<const char *>(s), c) != nullptr;
}

// Matches the value item by item against the words; with list set items
// are separated by ",". Stores the bit set at flags when given. 1 or 0.
int opt_value_list_flags(int list, uint16_t *flags, const char *const *words,
                         const char_u *value)
{
    uint16_t bits = 0;
    const char *s = reinterpret_cast<const char *>(value);
    while (*s) {
        int i;
        for (i = 0; words[i] != nullptr; ++i) {
            size_t n = std::strlen(words[i]);
            if (std::strncmp(words[i], s, n) == 0 && ((list && s[n] == ',') || s[n] == 0)) {
                bits |= static_cast<uint16_t>(1u << i);
                s += n;
                if (*s == ',')
                    ++s;
                break;
            }
        }
        if (words[i] == nullptr)
            return 0;
    }
    if (flags != nullptr)
        *flags = bits;
    return 1;
}

// 1 when every item of the value is one of the words.
int opt_check_value_list(int list, const char *const *words, const char_u *value)
{
    return opt_value_list_flags(list, nullptr, words, value);
}

// "E539: Illegal character <%s>" with the printable form of c, in errbuf;
// an empty text without a buffer.
const char *opt_illegal_char_error(int c, char_u *errbuf)
{
    if (errbuf == nullptr)
        return "";
    std::snprintf(reinterpret_cast<char *>(errbuf), OPT_ERRBUF_SIZE,
                  "E539: Illegal character <%s>",
                  reinterpret_cast<char *>(char_to_printable(c)));
    return reinterpret_cast<const char *>(errbuf);
}

// 1 when the text is one of the file-format words.
int opt_fileformat_value_index(const char_u *text)
{
    return opt_check_value_list(0, ff_words, text);
}

// Marks the bytes of 'breakat' in breakat_table.
void opt_breakat_table_fill(void)
{
    std::memset(opt_derived.breakat_table, 0, sizeof opt_derived.breakat_table);
    if (opt_global.p_brk != nullptr)
        for (const char_u *p = opt_global.p_brk; *p; ++p)
            opt_derived.breakat_table[*p] = 1;
}

// Sources every "spell/<language>.jub" of 'runtimepath' for a new
// 'spelllang', the language being its first item up to "_" or "." (of a
// path to a spell file, its last part).
static void source_spell_files(const char_u *value)
{
    const char *first = reinterpret_cast<const char *>(value);
    size_t item_len = std::strcspn(first, ",");
    for (size_t i = 0; i < item_len; ++i)
        if (first[i] == '/')
            value = reinterpret_cast<const char_u *>(first + i + 1);
    size_t n = std::strcspn(reinterpret_cast<const char *>(value), "_.,");
    char_u name[200];
    std::snprintf(reinterpret_cast<char *>(name), sizeof name, "spell/%.*s.jub",
                  static_cast<int>(n), reinterpret_cast<const char *>(value));
    runtime_find_and_source(1, name);
}

// Checks and stores 'listchars' or 'fillchars'.
const char *opt_parse_chars_option(char_u **varp)
{
    struct entry {
        const char *name;
        int16_t *dest;
    };
    static const entry lcs[] = {{"eol", &opt_derived.listchar_eol},       {"extends", &opt_derived.listchar_extends},
                                {"nbsp", &opt_derived.listchar_nbsp},     {"precedes", &opt_derived.listchar_precedes},
                                {"tab", &opt_derived.listchar_tab1},      {"trail", &opt_derived.listchar_trail},
                                {"conceal", &opt_derived.listchar_conceal}};
    static const entry fcs[] = {{"stl", &opt_derived.fillchars_status},
                                {"stlnc", &opt_derived.fillchars_status_nc},
                                {"vert", &opt_derived.fillchars_vert},
                                {"fold", &opt_derived.fillchars_fold},
                                {"diff", &opt_derived.fillchars_diff}};
    int is_lcs = varp == &opt_global.p_lcs;
    const entry *tab = is_lcs ? lcs : fcs;
    int count = is_lcs ? 7 : 5;
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            for (int i = 0; i < count; ++i)
                *tab[i].dest = is_lcs ? 0 : ' ';
            if (is_lcs)
                opt_derived.listchar_tab2 = 0;
            else
                opt_derived.fillchars_diff = '-';
        }
        const char_u *p = *varp;
        while (*p) {
            int i;
            for (i = 0; i < count; ++i) {
                size_t n = std::strlen(tab[i].name);
                if (std::strncmp(reinterpret_cast<const char *>(p), tab[i].name, n) != 0
                    || p[n] != ':')
                    continue;
                const char_u *s = p + n + 1;
                int c1 = *s;
                if (c1 == 0)
                    continue;
                ++s;
                int c2 = 0;
                if (tab[i].dest == &opt_derived.listchar_tab1) {
                    if (*s == 0)
                        continue;
                    c2 = *s++;
                }
                if (*s != ',' && *s != 0)
                    continue;
                if (round == 1) {
                    *tab[i].dest = static_cast<int16_t>(c1);
                    if (tab[i].dest == &opt_derived.listchar_tab1)
                        opt_derived.listchar_tab2 = static_cast<int16_t>(c2);
                }
                p = s;
                break;
            }
            if (i == count)
                return e_invarg;
            if (*p == ',')
                ++p;
        }
    }
    return nullptr;
}

// Checks a status-line format.
const char *opt_check_status_format(const char_u *s, char_u *errbuf)
{
    int items = 0;
    int groups = 0;
    while (*s) {
        if (*s++ != '%')
            continue;
        if (*s != ')' && ++items > 79)
            return "E541: too many items";
        if (*s == '%' || *s == '<' || *s == '=') {
            ++s;
            continue;
        }
        if (*s == ')') {
            ++s;
            if (--groups < 0)
                return "E542: unbalanced groups";
            continue;
        }
        if (*s == '-')
            ++s;
        while (char_is_decimal_digit(*s))
            ++s;
        if (*s == '*') {
            ++s;
            continue;
        }
        if (*s == '.') {
            ++s;
            while (char_is_decimal_digit(*s))
                ++s;
        }
        if (*s == '(') {
            ++groups;
            ++s;
            continue;
        }
        if (*s == 0 || !has_char(reinterpret_cast<const char_u *>("fFtcvVlLknoObBrRhHmYyWwMpPaN{#"),
                                 *s))
            return opt_illegal_char_error(*s, errbuf);
        if (*s == '{') {
            while (*s != '}' && *s)
                ++s;
            if (*s != '}')
                return "E540: Unclosed expression sequence";
        }
        ++s;
    }
    if (groups > 0)
        return "E542: unbalanced groups";
    return nullptr;
}

// Parses 'clipboard' into the clipboard settings.
const char *opt_parse_clipboard(void)
{
    int unnamed = 0, autosel = 0, autoselml = 0;
    regprog_rec *exclude = nullptr;
    const char_u *p = opt_global.p_cb;
    while (p != nullptr && *p) {
        const char *s = reinterpret_cast<const char *>(p);
        if (std::strncmp(s, "unnamed", 7) == 0 && (s[7] == ',' || s[7] == 0)) {
            unnamed = 1;
            p += 7;
        } else if (std::strncmp(s, "autoselectml", 12) == 0 && (s[12] == ',' || s[12] == 0)) {
            autoselml = 1;
            p += 12;
        } else if (std::strncmp(s, "autoselect", 10) == 0 && (s[10] == ',' || s[10] == 0)) {
            autosel = 1;
            p += 10;
        } else if (std::strncmp(s, "exclude:", 8) == 0 && exclude == nullptr) {
            // the pattern runs to the end of the value
            exclude = regex_compile(p + 8, RE_MAGIC);
            if (exclude == nullptr)
                return e_invarg;
            p += std::strlen(s);
            break;
        } else {
            mem_free(exclude);
            return e_invarg;
        }
        if (*p == ',')
            ++p;
    }
    mem_free(opt_derived.clip_exclude_prog);
    opt_derived.clip_exclude_prog = exclude;
    opt_derived.clip_use_unnamed = static_cast<int16_t>(unnamed);
    opt_derived.clip_autoselect = static_cast<int16_t>(autosel);
    opt_derived.clip_autoselect_modeless = static_cast<int16_t>(autoselml);
    return nullptr;
}

// Compiles the 'spellcapcheck' of a syntax block as "^" and the value: an
// empty value gives no program; on failure the old program stays and E474
// is returned.
const char *opt_compile_spellcapcheck(syn_block_rec *block)
{
    if (block == nullptr)
        return nullptr;
    if (block->p_spc == nullptr || *block->p_spc == 0) {
        mem_free(block->spell_cap_prog);
        block->spell_cap_prog = nullptr;
        return nullptr;
    }
    char_u *pat = str_concat_new(reinterpret_cast<const char_u *>("^"), block->p_spc);
    if (pat == nullptr)
        return e_invarg;
    // the pattern's own error would hide the option's: it is not shown
    ++msg_state.emsg_suppress_count;
    regprog_rec *prog = regex_compile(pat, RE_MAGIC);
    --msg_state.emsg_suppress_count;
    mem_free(pat);
    if (prog == nullptr)
        return e_invarg;
    mem_free(block->spell_cap_prog);
    block->spell_cap_prog = prog;
    return nullptr;
}

// Parses 'wildmode' into wildmode_flags. 1 when valid, else 0.
int opt_parse_wildmode(void)
{
    int16_t entries[4] = {0, 0, 0, 0};
    int n = 0;
    const char_u *p = opt_global.p_wim;
    while (p != nullptr && *p) {
        if (n == 4)
            return 0;
        int16_t f = 0;
        for (;;) {
            const char *s = reinterpret_cast<const char *>(p);
            size_t len = 0;
            while (std::isalpha(static_cast<unsigned char>(s[len])))
                ++len;
            if (len == 4 && std::strncmp(s, "full", 4) == 0)
                f |= 1;
            else if (len == 7 && std::strncmp(s, "longest", 7) == 0)
                f |= 2;
            else if (len == 4 && std::strncmp(s, "list", 4) == 0)
                f |= 4;
            else
                return 0;
            p += len;
            if (*p == ':') {
                ++p;
                continue;
            }
            if (*p != ',' && *p != 0)
                return 0;
            break;
        }
        entries[n++] = f;
        if (*p == ',')
            ++p;
    }
    for (int i = n; i < 4 && n > 0; ++i)
        entries[i] = entries[n - 1];
    std::memcpy(opt_derived.wildmode_flags, entries, sizeof entries);
    return 1;
}

// Applies 'cedit': empty gives -1; the key must not be printable.
const char *opt_cedit_changed(void)
{
    if (opt_global.p_cedit == nullptr || *opt_global.p_cedit == 0) {
        opt_derived.cedit_key = -1;
        return nullptr;
    }
    int key = opt_key_from_text(opt_global.p_cedit);
    if (key > 0 && key < 256 && char_is_printable(key))
        return e_invarg;
    opt_derived.cedit_key = static_cast<int16_t>(key);
    return nullptr;
}

// After 'title' or 'icon' changed: the title is rebuilt.
void opt_title_changed(int icon)
{
    opt_hook_display(icon ? OPT_IDX_ICON : OPT_IDX_TITLE, 0);
}

// Checks 'comments'.
static const char *check_comments(const char_u *s, char_u *errbuf)
{
    while (*s) {
        while (*s && *s != ':') {
            if (!has_char(reinterpret_cast<const char_u *>("nbsmexflrO"), *s)
                && !char_is_decimal_digit(*s) && *s != '-')
                return opt_illegal_char_error(*s, errbuf);
            ++s;
        }
        if (*s++ == 0)
            return "E524: Missing colon";
        if (*s == ',' || *s == 0)
            return "E525: Zero length string";
        while (*s && *s != ',') {
            if (*s == '\\' && s[1] != 0)
                ++s;
            ++s;
        }
        while (*s == ',' || *s == ' ')
            ++s;
    }
    return nullptr;
}

// Checks 'jubinfo'.
static const char *check_jubinfo(const char_u *s, char_u *errbuf)
{
    int has_quote_number = 0;
    while (*s) {
        int c = *s;
        if (c != '!' && c != '"' && !has_char(reinterpret_cast<const char_u *>("%'/:<@cfhnrs"), c))
            return opt_illegal_char_error(c, errbuf);
        if (c == 'n')
            break;
        if (c == 'r') {
            while (*s && *s != ',')
                ++s;
        } else if (c == '%') {
            ++s;
            s = skip_decimal_digits(s);
        } else if (c == '!' || c == 'h' || c == 'c') {
            ++s;
        } else {
            ++s;
            if (!char_is_decimal_digit(*s)) {
                if (errbuf == nullptr)
                    return "";
                std::snprintf(reinterpret_cast<char *>(errbuf), OPT_ERRBUF_SIZE,
                              "E526: Missing number after <%s>",
                              reinterpret_cast<char *>(char_to_printable(c)));
                return reinterpret_cast<const char *>(errbuf);
            }
            if (c == '\'')
                has_quote_number = 1;
            s = skip_decimal_digits(s);
        }
        if (*s == ',')
            ++s;
        else if (*s) {
            if (errbuf == nullptr)
                return "";
            return "E527: Missing comma";
        }
    }
    if (!has_quote_number)
        return "E528: Must specify a ' value";
    return nullptr;
}

// Checks 'complete'.
static const char *check_complete(const char_u *s, char_u *errbuf)
{
    while (*s) {
        while (*s == ',' || *s == ' ')
            ++s;
        if (*s == 0)
            break;
        if (!has_char(reinterpret_cast<const char_u *>(".wbuksid]tU"), *s))
            return opt_illegal_char_error(*s, errbuf);
        int c = *s++;
        if (*s != 0 && *s != ',' && *s != ' ') {
            if (c == 'k' || c == 's') {
                while (*s && *s != ',' && *s != ' ') {
                    if (*s == '\\' && s[1] != 0)
                        ++s;
                    ++s;
                }
            } else {
                if (errbuf == nullptr)
                    return "";
                std::snprintf(reinterpret_cast<char *>(errbuf), OPT_ERRBUF_SIZE,
                              "E535: Illegal character after <%c>", c);
                return reinterpret_cast<const char *>(errbuf);
            }
        }
    }
    return nullptr;
}

// The flag letters of the flag-list options.
static const char *flag_letters(int row)
{
    switch (row) {
    case OPT_IDX_WHICHWRAP: return "bshl<>[],~";
    case OPT_IDX_SHORTMESS: return "rmfixlnwaWtToOsAI";
    case OPT_IDX_CPOPTIONS: return "aAbBcCdDeEfFgHiIjJkKlLmMnoOpPqrRsStuvwWxXyZ$!%*-+<>#{|&/\\.";
    case OPT_IDX_FORMATOPTIONS: return "tcroq2vlb1mMBn,aw";
    case OPT_IDX_MOUSE: return "anvichr";
    }
    return nullptr;
}

// TRUE when every item of a 'spelllang' value is allowed. A language name
// is part of a runtime file name: it holds no path separator and no parent
// directory, so that it cannot reach a file outside the spell directories.
// An item ending in ".spl" names a spell file and may be a path, except
// when a modeline sets it.
static int spelllang_items_valid(const char_u *v, int from_modeline)
{
    const char *p = reinterpret_cast<const char *>(v);
    while (*p != '\0') {
        size_t len = std::strcspn(p, ",");
        if (!spell_item_is_file(reinterpret_cast<const char_u *>(p), len) || from_modeline) {
            if (std::memchr(p, '/', len) != nullptr)
                return 0;
            for (size_t i = 0; i + 1 < len; ++i)
                if (p[i] == '.' && p[i + 1] == '.')
                    return 0;
        }
        p += len;
        if (*p == ',')
            ++p;
    }
    return 1;
}

// Options whose value is one word, or a list of words, of a fixed set.
struct word_list_check_rec {
    int16_t row;
    int16_t list;               // items separated by ","
    int16_t nonempty;           // an empty value is refused
    const char *const *words;
};
static constexpr word_list_check_rec word_list_checks[] = {
    {OPT_IDX_NRFORMATS, 1, 0, nf_words},     {OPT_IDX_SCROLLOPT, 1, 0, sbo_words},
    {OPT_IDX_BACKGROUND, 0, 0, bg_words},    {OPT_IDX_WILDOPTIONS, 1, 0, wop_words},
    {OPT_IDX_WINALTKEYS, 0, 1, wak_words},   {OPT_IDX_FILEFORMATS, 1, 0, ff_words},
    {OPT_IDX_SELECTION, 0, 1, sel_words},    {OPT_IDX_SELECTMODE, 1, 0, slm_words},
    {OPT_IDX_SWITCHBUF, 1, 0, swb_words},    {OPT_IDX_DEBUG, 1, 0, debug_words},
    {OPT_IDX_KEYMODEL, 1, 0, km_words},      {OPT_IDX_MOUSEMODEL, 0, 0, mousem_words},
    {OPT_IDX_EADIRECTION, 0, 0, ead_words},  {OPT_IDX_BUFHIDDEN, 0, 0, bh_words},
    {OPT_IDX_BUFTYPE, 0, 0, bt_words},       {OPT_IDX_COMPLETEOPT, 1, 0, cot_words},
    {OPT_IDX_FOLDCLOSE, 1, 0, fcl_words},    {OPT_IDX_FOLDMETHOD, 0, 1, fdm_words},
};

// The word-list check of row: 1 when row has one, with *err its result.
static int word_list_check(int row, const char_u *v, const char **err)
{
    for (const word_list_check_rec &c : word_list_checks) {
        if (c.row == row) {
            *err = (c.nonempty && *v == 0) || !opt_check_value_list(c.list, c.words, v) ? e_invarg : nullptr;
            return 1;
        }
    }
    return 0;
}

// 'term' and 'ttytype': a terminal known by name, not the GUI.
static const char *check_term(const char_u *v)
{
    if (*v == 0)
        return "E529: Cannot set 'term' to empty string";
    if (gui_state.in_use)
        return "E530: Cannot change term in GUI";
    if (term_is_gui_name(v))
        return "E531: Use \":gui\" to start the GUI";
    if (!term_set_by_name(v))
        return "E522: Not found in termcap";
    return nullptr;
}

// 'backupcopy': exactly one of "yes", "auto" and "no"; a bad value keeps
// the old flags.
static const char *check_backupcopy(const char_u *v, const char_u *oldval)
{
    uint16_t bits = 0;
    if (!opt_value_list_flags(1, &bits, bkc_words, v)
        || (((bits & BKC_YES) != 0) + ((bits & BKC_AUTO) != 0) + ((bits & BKC_NO) != 0)) != 1) {
        opt_value_list_flags(1, &opt_derived.backupcopy_flags, bkc_words, oldval);
        return e_invarg;
    }
    opt_derived.backupcopy_flags = bits;
    return nullptr;
}

// 'backupext' and 'patchmode' must differ (a leading "." aside).
static const char *check_backupext(void)
{
    const char_u *a = opt_global.p_bex, *b = opt_global.p_pm;
    if (*a == '.')
        ++a;
    if (*b == '.')
        ++b;
    if (str_eq(a, reinterpret_cast<const char *>(b)))
        return "E589: 'backupext' and 'patchmode' are equal";
    return nullptr;
}

// 'helplang': two-letter codes separated by ",".
static const char *check_helplang(const char_u *v)
{
    for (const char_u *s = v; *s;) {
        if (s[0] == 0 || s[1] == 0 || s[0] == ',' || s[1] == ',' || (s[2] != ',' && s[2] != 0))
            return e_invarg;
        s += 2;
        if (*s == ',')
            ++s;
        else if (*s)
            return e_invarg;
    }
    return nullptr;
}

// 'sessionoptions': its words, not "sesdir" with "curdir"; a bad value
// keeps the old flags.
static const char *check_sessionoptions(const char_u *v, const char_u *oldval)
{
    uint16_t bits;
    if (!opt_value_list_flags(1, &bits, ssop_words, v))
        return e_invarg;
    if ((bits & (1 << 11)) && (bits & (1 << 12))) {
        opt_value_list_flags(1, &opt_derived.sessionoptions_flags, ssop_words, oldval);
        return e_invarg;
    }
    opt_derived.sessionoptions_flags = bits;
    return nullptr;
}

// 'matchpairs': "x:y" pairs separated by ",".
static const char *check_matchpairs(const char_u *v)
{
    for (const char_u *s = v; *s;) {
        if (s[1] != ':' || s[0] == 0 || s[2] == 0 || (s[3] != ',' && s[3] != 0))
            return e_invarg;
        s += 3;
        if (*s == ',')
            ++s;
    }
    return nullptr;
}

// 'showbreak': printable characters one cell wide.
static const char *check_showbreak(const char_u *v)
{
    for (const char_u *s = v; *s; ++s)
        if (byte_cells(*s) != 1)
            return "E595: contains unprintable or wide character";
    return nullptr;
}

// 'guioptions': its flag letters only.
static const char *check_guioptions(const char_u *v, char_u *errbuf)
{
    for (const char_u *s = v; *s; ++s)
        if (!has_char(reinterpret_cast<const char_u *>("aAbcefFghilLmMprRtTv"), *s))
            return opt_illegal_char_error(*s, errbuf);
    return nullptr;
}

// 'display': its words; the printable characters follow "uhex".
static const char *check_display(const char_u *v, int *classes_rebuilt)
{
    if (!opt_value_list_flags(1, &opt_derived.display_flags, dy_words, v))
        return e_invarg;
    *classes_rebuilt = 1;
    char_classes_rebuild();
    return nullptr;
}

// 'spellfile': empty or a name ending in ".add".
static const char *check_spellfile(const char_u *v)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(v));
    if (n != 0 && (n < 4 || std::strcmp(reinterpret_cast<const char *>(v) + n - 4, ".add") != 0))
        return e_invarg;
    return nullptr;
}

// 'spellcapcheck': a pattern that compiles. The value of the window's
// syntax block is compiled for it; another place (the global value that
// new buffers copy) is only compiled to check it.
static const char *check_spellcapcheck(char_u **varp)
{
    syn_block_rec *blk = current_window->syntax_block != nullptr ? current_window->syntax_block
                                                                 : &current_buffer->syntax_block;
    if (varp == &blk->p_spc)
        return opt_compile_spellcapcheck(blk) != nullptr ? e_invarg : nullptr;
    syn_block_rec probe{};
    probe.p_spc = *varp;
    const char *err = opt_compile_spellcapcheck(&probe);
    mem_free(probe.spell_cap_prog);
    return err;
}

// 'statusline' and 'rulerformat': a valid format; a ruler format starting
// with "%N(" gives the ruler's width.
static const char *check_status_format(int row, const char_u *v, char_u *errbuf)
{
    if (row == OPT_IDX_RULERFORMAT)
        opt_derived.ruler_width = 0;
    int32_t width = 0;
    if (row == OPT_IDX_RULERFORMAT && v[0] == '%') {
        const char_u *q = v + 1;
        if (*q == '-')
            ++q;
        if (char_is_decimal_digit(*q)) {
            // a width is held at the widest a ruler can be, never wrapped
            const char_u *qq = parse_decimal_clamped(q, INT16_MAX, &width);
            if (*qq != '(')
                width = 0;
        }
    }
    const char *err = opt_check_status_format(v, errbuf);
    if (err == nullptr && width > 0)
        opt_derived.ruler_width = static_cast<int16_t>(width);
    if (err == nullptr && row == OPT_IDX_RULERFORMAT)
        opt_compute_status_cols();
    return err;
}

// 'backspace': a number up to 2 or its words.
static const char *check_backspace(const char_u *v)
{
    if (char_is_decimal_digit(*v))
        return *v > '2' || v[1] != 0 ? e_invarg : nullptr;
    return opt_check_value_list(1, bs_words, v) ? nullptr : e_invarg;
}

// 'foldmarker': two markers separated by ",".
static const char *check_foldmarker(const char_u *v)
{
    const char_u *c = reinterpret_cast<const char_u *>(std::strchr(reinterpret_cast<const char *>(v), ','));
    if (c == nullptr)
        return "E536: comma required";
    if (c == v || c[1] == 0)
        return e_invarg;
    return nullptr;
}

// An option without a check of its own: only its flag letters, and a
// terminal code takes effect on the screen.
static const char *check_flag_letters(int row, int opt_flags, const char_u *v, char_u *errbuf)
{
    const char *letters = flag_letters(row);
    if (letters != nullptr) {
        for (const char_u *s = v; *s; ++s)
            if (std::strchr(letters, *s) == nullptr)
                return opt_illegal_char_error(*s, errbuf);
    }
    if (row >= opt_first_term_row() && termout_state.full_screen_active)
        return opt_hook_display(row, opt_flags);
    return nullptr;
}

// The checks of one option; err is the first error, NULL when accepted.
// *classes_rebuilt is set when the character classes were rebuilt. One
// call per option.
static const char *string_option_check(int row, int opt_flags, char_u *errbuf,
                                       char_u *oldval, char_u **varp, int *classes_rebuilt)
{
    const char_u *v = *varp;
    const char *err = nullptr;
    if (word_list_check(row, v, &err))
        return err;
    switch (row) {
    case OPT_IDX_TERM:
    case OPT_IDX_TTYTYPE:
        return check_term(v);
    case OPT_IDX_BACKUPCOPY:
        return check_backupcopy(v, oldval);
    case OPT_IDX_BACKUPEXT:
    case OPT_IDX_PATCHMODE:
        return check_backupext();
    case OPT_IDX_ISIDENT:
    case OPT_IDX_ISKEYWORD:
    case OPT_IDX_ISPRINT:
    case OPT_IDX_ISFNAME:
        // the value itself first: a global value no buffer uses yet is
        // checked as well, before any buffer copies it
        if (!char_class_value_valid(v))
            return e_invarg;
        *classes_rebuilt = 1;
        return char_classes_rebuild() ? nullptr : e_invarg;
    case OPT_IDX_HELPFILE:
        env_forget_derived();
        return nullptr;
    case OPT_IDX_VERBOSEFILE:
        // the new file is opened at once: one that cannot be opened is
        // refused here, not reported by some later message
        return verbosefile_open_now() ? nullptr : e_invarg;
    case OPT_IDX_HELPLANG:
        return check_helplang(v);
    case OPT_IDX_HIGHLIGHT:
        return hl_apply_highlight_option() ? nullptr : e_invarg;
    case OPT_IDX_SESSIONOPTIONS:
        return check_sessionoptions(v, oldval);
    case OPT_IDX_VIEWOPTIONS:
        return opt_value_list_flags(1, &opt_derived.viewoptions_flags, ssop_words, v) ? nullptr : e_invarg;
    case OPT_IDX_WILDMODE:
        return opt_parse_wildmode() ? nullptr : e_invarg;
    case OPT_IDX_EVENTIGNORE:
        return opt_hook_storage(row, opt_flags) != nullptr ? e_invarg : nullptr;
    case OPT_IDX_KEYMAP:
        return opt_hook_editing(row, opt_flags);
    case OPT_IDX_FILEFORMAT:
        if (!current_buffer->p_modifiable && !(opt_flags & OPT_GLOBAL))
            return "E21: Cannot make changes, 'modifiable' is off";
        return opt_check_value_list(0, ff_words, v) ? nullptr : e_invarg;
    case OPT_IDX_MATCHPAIRS:
        return check_matchpairs(v);
    case OPT_IDX_COMMENTS:
        return check_comments(v, errbuf);
    case OPT_IDX_LISTCHARS:
    case OPT_IDX_FILLCHARS:
        return opt_parse_chars_option(varp);
    case OPT_IDX_CEDIT:
        return opt_cedit_changed();
    case OPT_IDX_JUBINFO:
        return *v == 0 ? nullptr : check_jubinfo(v, errbuf);
    case OPT_IDX_SHOWBREAK:
        return check_showbreak(v);
    case OPT_IDX_GUIFONT:
    case OPT_IDX_GUICURSOR:
    case OPT_IDX_MOUSESHAPE:
    case OPT_IDX_PRINTOPTIONS:
        return opt_hook_platform(row, opt_flags);
    case OPT_IDX_GUIOPTIONS:
        return check_guioptions(v, errbuf);
    case OPT_IDX_BROWSEDIR:
        return opt_check_value_list(0, bsdir_words, v) || opt_dir_exists(v) ? nullptr : e_invarg;
    case OPT_IDX_DISPLAY:
        return check_display(v, classes_rebuilt);
    case OPT_IDX_CLIPBOARD:
        return opt_parse_clipboard();
    case OPT_IDX_SPELLFILE:
        return check_spellfile(v);
    case OPT_IDX_SPELLLANG:
        return spelllang_items_valid(v, (opt_flags & OPT_MODELINE) != 0) ? nullptr : e_invarg;
    case OPT_IDX_SPELLCAPCHECK:
        return check_spellcapcheck(varp);
    case OPT_IDX_SPELLSUGGEST:
    case OPT_IDX_MKSPELLMEM:
        return opt_hook_syntax(row, opt_flags) != nullptr ? e_invarg : nullptr;
    case OPT_IDX_STATUSLINE:
    case OPT_IDX_RULERFORMAT:
        return check_status_format(row, v, errbuf);
    case OPT_IDX_COMPLETE:
        return check_complete(v, errbuf);
    case OPT_IDX_TOOLBAR:
        return opt_value_list_flags(1, &opt_derived.toolbar_flags, tb_words, v) ? nullptr : e_invarg;
    case OPT_IDX_BACKSPACE:
        return check_backspace(v);
    case OPT_IDX_DIFFOPT:
        return diff_parse_options(v) ? nullptr : e_invarg;
    case OPT_IDX_FOLDMARKER:
        return check_foldmarker(v);
    case OPT_IDX_COMMENTSTRING:
        if (*v != 0 && std::strstr(reinterpret_cast<const char *>(v), "%s") == nullptr)
            return "E537: 'commentstring' must be empty or contain %s";
        return nullptr;
    case OPT_IDX_FOLDOPEN:
        return opt_value_list_flags(1, &opt_derived.foldopen_flags, fdo_words, v) ? nullptr : e_invarg;
    case OPT_IDX_VIRTUALEDIT:
        return opt_value_list_flags(1, &opt_derived.virtualedit_flags, ve_words, v) ? nullptr : e_invarg;
    }
    return check_flag_letters(row, opt_flags, v, errbuf);
}

// Side effects of an accepted value.
static void string_option_side_effects(int row, int opt_flags, char_u *oldval, char_u **varp)
{
    switch (row) {
    case OPT_IDX_TERM:
    case OPT_IDX_TTYTYPE:
        screen_request_clear();
        break;
    case OPT_IDX_BACKGROUND:
        opt_hook_syntax(row, opt_flags);
        break;
    case OPT_IDX_KEYMAP:
        if (**varp != 0) {
            current_buffer->p_iminsert = 1;
            if (current_buffer->p_imsearch != -1)
                current_buffer->p_imsearch = 1;
            opt_iminsert_from_buffer();
            opt_imsearch_from_buffer();
        }
        screen_request_status_curbuf();
        break;
    case OPT_IDX_FILEFORMAT:
        current_buffer->p_textmode = !current_buffer->p_binary
                                     && str_eq(current_buffer->p_fileformat, "dos");
        if (!(opt_flags & OPT_LOCAL))
            opt_global.p_tx = str_eq(opt_global.p_ff, "dos");
        opt_hook_storage(row, opt_flags);
        break;
    case OPT_IDX_FILEFORMATS:
        opt_global.p_ta = *opt_global.p_ffs != 0;
        break;
    case OPT_IDX_KEY:
        hist_drop_key_setting();
        opt_hook_storage(row, opt_flags);
        break;
    case OPT_IDX_BREAKAT:
        opt_breakat_table_fill();
        break;
    case OPT_IDX_TITLESTRING:
    case OPT_IDX_ICONSTRING: {
        int bit = row == OPT_IDX_TITLESTRING ? 2 : 1;
        if (has_char(*varp, '%') && opt_check_status_format(*varp, nullptr) == nullptr)
            opt_derived.title_icon_format_flags |= static_cast<int16_t>(bit);
        else
            opt_derived.title_icon_format_flags &= static_cast<int16_t>(~bit);
        opt_title_changed(row == OPT_IDX_ICONSTRING);
        break;
    }
    case OPT_IDX_KEYMODEL:
        opt_derived.keymodel_stopsel = has_char(*varp, 'o');
        opt_derived.keymodel_startsel = has_char(*varp, 'a');
        break;
    case OPT_IDX_BUFTYPE:
        current_buffer->is_help = (*varp)[0] == 'h';
        screen_request_status_curbuf();
        break;
    case OPT_IDX_VIRTUALEDIT:
        if (!str_eq(oldval, reinterpret_cast<const char *>(*varp)))
            opt_hook_editing(row, opt_flags);
        break;
    case OPT_IDX_HELPFILE:
    case OPT_IDX_VERBOSEFILE:
        break;  // handled by the check
    case OPT_IDX_LANGMAP:
        langmap_parse();
        opt_hook_editing(row, opt_flags);
        break;
    case OPT_IDX_PASTETOGGLE:
        opt_hook_editing(row, opt_flags);
        break;
    case OPT_IDX_GUIOPTIONS:
    case OPT_IDX_TOOLBAR:
        opt_hook_platform(row, opt_flags);
        break;
    case OPT_IDX_SPELLFILE:
    case OPT_IDX_SPELLLANG:
        opt_hook_syntax(row, opt_flags);
        break;
    case OPT_IDX_FOLDMETHOD:
    case OPT_IDX_FOLDEXPR:
    case OPT_IDX_FOLDMARKER:
    case OPT_IDX_FOLDIGNORE:
        opt_hook_display(row, opt_flags);
        break;
    }
}

// Checks the value just stored at varp and applies its side effects. On an
// error the old value is put back and the error text returned; otherwise
// the old value is released as the row's ownership says and NULL returned.
const char *opt_string_changed(int row, int allocated, int opt_flags, char_u *errbuf,
                               char_u *oldval, char_u **varp)
{
    opt_entry_rec *e = &opt_table[row];
    uint32_t entry_flags = e->flags;
    int classes_rebuilt = 0;
    const char *err = nullptr;

    if ((e->flags & OPT_SECURE) && (secure_level != 0 || sandbox_depth != 0))
        err = "E523: Not allowed here";
    else if ((e->flags & OPT_NOWILD)
             && std::strpbrk(reinterpret_cast<const char *>(*varp), OPT_WILD_CHARS) != nullptr)
        err = e_invarg;
    else
        err = string_option_check(row, opt_flags, errbuf, oldval, varp, &classes_rebuilt);

    if (err != nullptr) {
        if (allocated)
            opt_free_str(*varp);
        *varp = oldval;
        if (classes_rebuilt)
            char_classes_rebuild();
        if (row == OPT_IDX_HIGHLIGHT)
            hl_apply_highlight_option();
        if (row == OPT_IDX_LISTCHARS || row == OPT_IDX_FILLCHARS)
            opt_parse_chars_option(varp);
        if (row == OPT_IDX_WILDMODE)
            opt_parse_wildmode();
        if (row == OPT_IDX_CLIPBOARD)
            opt_parse_clipboard();
    } else {
        opt_set_script_id(row, opt_flags, current_script_id);
        int kind = e->scope & OPT_SCOPE_KIND;
        int is_global_place = varp == e->value;
        if ((opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0
            && (kind == OPT_SCOPE_BUF_GL || kind == OPT_SCOPE_WIN_GL)) {
            char_u **local = static_cast<char_u **>(opt_varp_scoped(row, OPT_LOCAL));
            if (local != nullptr && local != varp)
                opt_clear_str(local);
        } else if (!(opt_flags & OPT_LOCAL) && opt_flags != OPT_GLOBAL) {
            opt_copy_string_to_global(row, varp);
        }
        if (row == OPT_IDX_PASTETOGGLE && **varp != 0) {
            // the key is stored as its key code, not as its name
            char_u *keys = nullptr;
            term_replace_key_notation(1, 1, 0, &keys, *varp);
            if (keys != nullptr) {
                if (allocated)
                    opt_free_str(*varp);
                *varp = keys;
                allocated = 1;
            }
        }
        buffer_rec *owner_buf = current_buffer;
        window_rec *owner_win = current_window;
        string_option_side_effects(row, opt_flags, oldval, varp);
        if (row == OPT_IDX_SYNTAX || row == OPT_IDX_FILETYPE)
            opt_hook_storage(row, opt_flags);
        // Autocommands run by the change (FileType, Syntax,
        // SpellFileMissing) may have wiped out the buffer or closed the
        // window that held a local value, and the value with it.
        int value_gone = !is_global_place && (!buf_exists(owner_buf) || !win_pointer_valid_anywhere(owner_win));
        if (row == OPT_IDX_SPELLLANG && !value_gone)
            source_spell_files(*varp);
        // Local values are always owned; the global one as flag 0x8 said.
        if (!is_global_place || (entry_flags & OPT_ALLOCED))
            opt_free_str(oldval);
        if (is_global_place) {
            if (allocated)
                e->flags |= OPT_ALLOCED;
            else
                e->flags &= ~OPT_ALLOCED;
        }
    }
    if (row == OPT_IDX_MOUSE)
        opt_hook_display(row, opt_flags);
    opt_request_redraw(e->flags);
    return err;
}

// Stores a copy of value without checks. Row -1 looks the option up by
// name. Script id -6 records nothing, 0 the current script.
void set_string_option_direct(int row, int opt_flags, int script_id, const char_u *value,
                              const char_u *name)
{
    if (row < 0) {
        row = opt_find_index(name);
        if (row < 0) {
            emsg_show(reinterpret_cast<const char_u *>(
                "E685: Internal error: set_string_option_direct()"));
            return;
        }
    }
    opt_entry_rec *e = &opt_table[row];
    if (e->value == nullptr)
        return;
    char_u *copy = str_dup(value);
    if (copy == nullptr)
        return;
    int both = (opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0;
    char_u **varp = static_cast<char_u **>(opt_varp_scoped(row, both ? OPT_LOCAL : opt_flags));
    if (varp == nullptr) {
        mem_free(copy);
        return;
    }
    int kind = e->scope & OPT_SCOPE_KIND;
    // A local value is always owned by its field; the global one only when
    // the row says so and the caller asks for it.
    if (varp != e->value || ((opt_flags & OPT_FREE) && (e->flags & OPT_ALLOCED)))
        opt_free_str(*varp);
    *varp = copy;
    if (both) {
        opt_copy_string_to_global(row, varp);
        if (kind == OPT_SCOPE_BUF_GL || kind == OPT_SCOPE_WIN_GL) {
            if (varp != e->value)
                opt_clear_str(varp);
        }
    }
    e->flags |= OPT_ALLOCED;
    if (script_id != -6)
        opt_set_script_id(row, opt_flags, script_id == 0 ? current_script_id : script_id);
}

void opt_clear_string_by_error(const char_u *name)
{
    set_string_option_direct(-1, OPT_FREE, OPT_SCRIPT_ID_ERROR, reinterpret_cast<const char_u *>(""), name);
}

// Sets a string option from scripts and commands: checked, marked as set.
const char *opt_set_string_value(int row, const char_u *value, int opt_flags)
{
    opt_entry_rec *e = &opt_table[row];
    if (e->value == nullptr)
        return nullptr;
    char_u *copy = str_dup(value);
    if (copy == nullptr)
        return nullptr;
    int kind = e->scope & OPT_SCOPE_KIND;
    char_u **varp;
    if ((opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0)
        varp = static_cast<char_u **>(
            opt_varp_scoped(row, (kind == OPT_SCOPE_BUF_GL || kind == OPT_SCOPE_WIN_GL)
                                     ? OPT_GLOBAL
                                     : OPT_LOCAL));
    else
        varp = static_cast<char_u **>(opt_varp_scoped(row, opt_flags));
    if (varp == nullptr) {
        mem_free(copy);
        return nullptr;
    }
    char_u *old = *varp;
    *varp = copy;
    // the same message as the set command gives, formatted ones too
    static char_u errbuf[OPT_ERRBUF_SIZE];
    errbuf[0] = 0;
    const char *err = opt_string_changed(row, 1, opt_flags, errbuf, old, varp);
    if (err == nullptr)
        opt_mark_set(row, opt_flags, 1);
    return err;
}
