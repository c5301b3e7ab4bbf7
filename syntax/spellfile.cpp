// The ".spl" reader: the header, every section and the three word trees of
// a spell file into a spell_lang_rec. A spell file is outside input (a
// modeline can name one), so every length, count and node reference is
// checked and a damaged file is refused with its error.
#include <cstring>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/filename.h"
#include "core/option_vars.h"
#include "pattern/regexp.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"

// Section reading results.
enum { SP_OK = 0, SP_TRUNC = -1, SP_FORMAT = -2, SP_OTHER = -3 };

// Deepest node of a tree: one level per byte of a word.
constexpr int SPELL_TREE_DEPTH_MAX = SPELL_WORD_MAX + 5;

static const char e_format[] = "E759: Format error in spell file";
static const char e_truncated[] = "E758: Truncated spell file";

// Shows the internal text of a damaged-file check.
static void spell_internal_error(const char *what)
{
    emsg_show_str("E685: Internal error: %s", what);
}

// Reads n bytes as a big-endian number into *v; FALSE when the file ends
// first.
static int spell_get_n(FILE *fd, int n, uint64_t *v)
{
    *v = 0;
    for (int i = 0; i < n; ++i) {
        int c = std::getc(fd);
        if (c == EOF)
            return 0;
        *v = (*v << 8) | static_cast<uint64_t>(c);
    }
    return 1;
}

// Returns the next two bytes as a big-endian number, or -1 at the end.
int spell_get_2(FILE *fd)
{
    uint64_t v;
    return spell_get_n(fd, 2, &v) ? static_cast<int>(v) : -1;
}

// Returns the next three bytes as a big-endian number, or -1 at the end.
int spell_get_3(FILE *fd)
{
    uint64_t v;
    return spell_get_n(fd, 3, &v) ? static_cast<int>(v) : -1;
}

// Returns the next four bytes as a big-endian number; negative at the end
// (and for a value of 2^31 or more, which no count of a valid file reaches).
int32_t spell_get_4(FILE *fd)
{
    uint64_t v;
    return spell_get_n(fd, 4, &v) && v <= 0x7fffffffu ? static_cast<int32_t>(v) : -1;
}

// Reads an 8-byte time stamp and returns its low 32 bits, or -1 at the end.
int64_t spell_get_time(FILE *fd)
{
    uint64_t v;
    return spell_get_n(fd, 8, &v) ? static_cast<int64_t>(v & 0xffffffffu) : -1;
}

// Reads len bytes into a new NUL-terminated string; NULL when the file ends
// first or memory runs out.
char_u *spell_read_string(FILE *fd, int len)
{
    JUB_ASSERT(len >= 0);
    char_u *s = static_cast<char_u *>(mem_alloc(static_cast<size_t>(len) + 1));
    if (s == nullptr)
        return nullptr;
    if (len > 0 && std::fread(s, 1, static_cast<size_t>(len), fd) != static_cast<size_t>(len)) {
        mem_free(s);
        return nullptr;
    }
    s[len] = '\0';
    return s;
}

// Reads a string preceded by its length in cnt_bytes (1 or 2) bytes.
// *lenp gets the length; 0 gives no string, SP_TRUNC a truncated file,
// SP_OTHER no memory.
char_u *spell_read_counted_string(FILE *fd, int cnt_bytes, int *lenp)
{
    int len = cnt_bytes == 1 ? std::getc(fd) : spell_get_2(fd);
    if (len < 0) {
        *lenp = SP_TRUNC;
        return nullptr;
    }
    *lenp = len;
    if (len == 0)
        return nullptr;
    char_u *s = spell_read_string(fd, len);
    if (s == nullptr)
        *lenp = std::feof(fd) ? SP_TRUNC : SP_OTHER;
    return s;
}

// The bytes of a section read into memory; reading past its end is an
// error of the file, never a read outside the block.
struct spell_sect_rec {
    const char_u *p;
    const char_u *end;
};

// The next byte of the section, or -1 when it is used up.
static int sect_byte(spell_sect_rec *s)
{
    return s->p < s->end ? *s->p++ : -1;
}

// The next n (1 to 4) bytes as a big-endian number, or -1.
static int64_t sect_num(spell_sect_rec *s, int n)
{
    if (s->end - s->p < n)
        return -1;
    int64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | *s->p++;
    return v;
}

// A copy of the next len bytes with a NUL; *err gets SP_FORMAT when the
// section holds fewer, SP_OTHER without memory.
static char_u *sect_str(spell_sect_rec *s, int64_t len, int *err)
{
    if (len < 0 || s->end - s->p < len) {
        *err = SP_FORMAT;
        return nullptr;
    }
    // The bytes may hold NULs (the character flags do): copied as they are.
    char_u *r = static_cast<char_u *>(mem_alloc(static_cast<size_t>(len) + 1));
    if (r == nullptr) {
        *err = SP_OTHER;
        return nullptr;
    }
    std::memcpy(r, s->p, static_cast<size_t>(len));
    r[len] = '\0';
    s->p += len;
    return r;
}

// A string preceded by its length in cnt_bytes bytes; NULL with *err still
// SP_OK for length 0.
static char_u *sect_counted(spell_sect_rec *s, int cnt_bytes, int *err)
{
    int64_t len = sect_num(s, cnt_bytes);
    if (len < 0) {
        *err = SP_FORMAT;
        return nullptr;
    }
    if (len == 0)
        return nullptr;
    return sect_str(s, len, err);
}

// Regions: at most 8 two-letter names.
static int read_region_section(spell_sect_rec *s, spell_lang_rec *lp)
{
    int64_t len = s->end - s->p;
    if (len > SPELL_REGION_MAX * 2) {
        spell_internal_error("read_region_section");
        return SP_FORMAT;
    }
    std::memcpy(lp->regions, s->p, static_cast<size_t>(len));
    lp->regions[len] = '\0';
    s->p = s->end;
    return SP_OK;
}

// Character flags and fold bytes for the bytes 128 to 255.
static int read_charflags_section(spell_sect_rec *s)
{
    int err = SP_OK;
    int64_t flagslen = s->end > s->p ? *s->p : -1;
    char_u *flags = sect_counted(s, 1, &err);
    if (err != SP_OK)
        return err;
    char_u *fol = sect_counted(s, 2, &err);
    if (err != SP_OK) {
        mem_free(flags);
        return err;
    }
    if (flags != nullptr && fol != nullptr) {
        spell_tables_from_flags(flags, static_cast<int>(flagslen), fol);  // E763 is given there
    } else if (flags != nullptr || fol != nullptr) {
        err = SP_FORMAT;
        spell_internal_error("read_charflags_section");
    }
    mem_free(flags);
    mem_free(fol);
    return err;
}

// Prefix conditions, each compiled as "^" and the condition.
static int read_prefcond_section(spell_sect_rec *s, spell_lang_rec *lp)
{
    int64_t cnt = sect_num(s, 2);
    if (cnt < 0)
        return SP_FORMAT;
    if (cnt == 0) {
        spell_internal_error("read_prefcond_section");
        return SP_FORMAT;
    }
    lp->prefix_conds = static_cast<regprog_rec **>(
        mem_alloc_zeroed(static_cast<size_t>(cnt) * sizeof(regprog_rec *)));
    if (lp->prefix_conds == nullptr)
        return SP_OTHER;
    lp->prefix_cond_count = static_cast<int>(cnt);
    char_u pat[SPELL_PREFCOND_MAX + 2];
    for (int i = 0; i < cnt; ++i) {
        int n = sect_byte(s);
        if (n < 0)
            return SP_FORMAT;
        if (n >= SPELL_PREFCOND_MAX) {
            spell_internal_error("read_prefcond_section 2");
            return SP_FORMAT;
        }
        if (n == 0)
            continue;
        if (s->end - s->p < n)
            return SP_FORMAT;
        pat[0] = '^';
        std::memcpy(pat + 1, s->p, static_cast<size_t>(n));
        pat[n + 1] = '\0';
        s->p += n;
        lp->prefix_conds[i] = regex_compile(pat, RE_MAGIC | RE_STRING);
        if (lp->prefix_conds[i] == nullptr)
            return SP_FORMAT;
    }
    return SP_OK;
}

// Sets the first-index table of REP or REPSAL items: for each byte the
// first item whose "from" starts with it.
static void spell_set_rep_first(grow_array_rec *gap, int16_t *first)
{
    for (int i = 0; i < 256; ++i)
        first[i] = -1;
    spell_rep_rec *items = static_cast<spell_rep_rec *>(gap->data);
    for (int i = 0; i < gap->count; ++i) {
        int c = items[i].from[0];
        if (first[c] == -1)
            first[c] = static_cast<int16_t>(i);
    }
}

// REP and REPSAL: from/to pairs, neither empty.
static int read_rep_section(spell_sect_rec *s, grow_array_rec *gap, int16_t *first)
{
    int64_t cnt = sect_num(s, 2);
    if (cnt < 0)
        return SP_FORMAT;
    if (cnt > 0x7fff)
        return SP_FORMAT;  // the first-index table holds 16-bit indexes
    if (!grow_array_reserve(static_cast<int>(cnt), gap))
        return SP_OTHER;
    for (; cnt > 0; --cnt) {
        int err = SP_OK;
        char_u *from = sect_counted(s, 1, &err);
        if (from == nullptr) {
            if (err == SP_OK) {
                spell_internal_error("read_rep_section");
                err = SP_FORMAT;
            }
            return err;
        }
        char_u *to = sect_counted(s, 1, &err);
        if (to == nullptr) {
            mem_free(from);
            if (err == SP_OK) {
                spell_internal_error("read_rep_section 2");
                err = SP_FORMAT;
            }
            return err;
        }
        spell_rep_rec *item = static_cast<spell_rep_rec *>(gap->data) + gap->count++;
        item->from = from;
        item->to = to;
    }
    spell_set_rep_first(gap, first);
    return SP_OK;
}

// Splits a SAL "from" text into its lead, its "(...)" group and its flags;
// FALSE when a group has no closing parenthesis.
static int sal_split_from(spell_sal_rec *rule)
{
    char_u *p = rule->from_text;
    while (*p != '\0' && !(*p >= '0' && *p <= '9') && std::strchr("(-<^$", *p) == nullptr)
        ++p;
    rule->lead = rule->from_text;
    rule->lead_len = static_cast<int>(p - rule->from_text);
    rule->one_of = nullptr;
    if (*p == '(') {
        char_u *close = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(p), ')'));
        if (close == nullptr)
            return 0;
        rule->one_of = p + 1;
        *close = '\0';
        p = close + 1;
    }
    rule->rule_flags = p;
    return 1;
}

// Sets the first-index table of the SAL rules.
static void spell_set_sal_first(spell_lang_rec *lp)
{
    for (int i = 0; i < 256; ++i)
        lp->sal_first[i] = -1;
    spell_sal_rec *rules = static_cast<spell_sal_rec *>(lp->sal_items.data);
    for (int i = 0; i < lp->sal_items.count; ++i) {
        int c = rules[i].lead_len > 0 ? rules[i].lead[0] : 0;
        if (lp->sal_first[c] == -1)
            lp->sal_first[c] = static_cast<int16_t>(i);
    }
}

// SAL: the flags byte and the rules; an empty rule ends the list.
static int read_sal_section(spell_sect_rec *s, spell_lang_rec *lp)
{
    lp->sofo_mode = 0;
    int flags = sect_byte(s);
    if (flags < 0)
        return SP_FORMAT;
    lp->sal_followup = (flags & 0x01) != 0;
    lp->sal_collapse = (flags & 0x02) != 0;
    lp->sal_remove_accents = (flags & 0x04) != 0;
    int64_t cnt = sect_num(s, 2);
    if (cnt < 0 || cnt > 0x7ffe)
        return SP_FORMAT;
    if (!grow_array_reserve(static_cast<int>(cnt) + 1, &lp->sal_items))
        return SP_OTHER;
    for (; cnt > 0; --cnt) {
        int err = SP_OK;
        int64_t len = sect_num(s, 1);
        char_u *from = len < 0 ? nullptr : sect_str(s, len, &err);
        if (len < 0 || from == nullptr)
            return len < 0 ? SP_FORMAT : err;
        spell_sal_rec *rule = static_cast<spell_sal_rec *>(lp->sal_items.data) + lp->sal_items.count;
        std::memset(rule, 0, sizeof *rule);
        rule->from_text = from;
        len = sect_num(s, 1);
        rule->to = len < 0 ? nullptr : sect_str(s, len, &err);
        if (rule->to == nullptr) {
            mem_free(from);
            return len < 0 ? SP_FORMAT : err;
        }
        ++lp->sal_items.count;
        if (!sal_split_from(rule))
            return SP_FORMAT;
    }
    if (lp->sal_items.count > 0) {
        spell_sal_rec *rule = static_cast<spell_sal_rec *>(lp->sal_items.data) + lp->sal_items.count;
        std::memset(rule, 0, sizeof *rule);
        rule->from_text = str_dup(reinterpret_cast<const char_u *>(""));
        rule->to = str_dup(reinterpret_cast<const char_u *>(""));
        if (rule->from_text == nullptr || rule->to == nullptr) {
            mem_free(rule->from_text);
            mem_free(rule->to);
            return SP_OTHER;
        }
        ++lp->sal_items.count;
        sal_split_from(rule);
        lp->has_sound = 1;
    }
    spell_set_sal_first(lp);
    return SP_OK;
}

// SOFO: SOFOFROM and SOFOTO of one length; the map goes into sal_first.
static int read_sofo_section(spell_sect_rec *s, spell_lang_rec *lp)
{
    int err = SP_OK;
    lp->sofo_mode = 1;
    char_u *from = sect_counted(s, 2, &err);
    if (err != SP_OK)
        return err;
    char_u *to = sect_counted(s, 2, &err);
    if (err != SP_OK) {
        mem_free(from);
        return err;
    }
    if (from != nullptr && to != nullptr) {
        size_t n = std::strlen(reinterpret_cast<char *>(from));
        if (n != std::strlen(reinterpret_cast<char *>(to))) {
            spell_internal_error("STRLEN");
            err = SP_FORMAT;
        } else {
            std::memset(lp->sal_first, 0, sizeof lp->sal_first);
            for (size_t i = 0; i < n; ++i)
                lp->sal_first[from[i]] = to[i];
            lp->has_sound = 1;
        }
    } else if (from != nullptr || to != nullptr) {
        spell_internal_error("read_sofo_section");
        err = SP_FORMAT;
    }
    mem_free(from);
    mem_free(to);
    return err;
}

// Adds c to the flags string at *pp (room for every byte) unless it is there.
static void add_flag_once(char_u *flags, int c)
{
    if (std::strchr(reinterpret_cast<char *>(flags), c) == nullptr) {
        size_t n = std::strlen(reinterpret_cast<char *>(flags));
        flags[n] = static_cast<char_u>(c);
        flags[n + 1] = '\0';
    }
}

// Compounding: limits, options, CHECKCOMPOUNDPATTERN texts and the rule,
// compiled into a pattern over the affix bytes of the parts.
static int read_compound_section(spell_sect_rec *s, spell_lang_rec *lp)
{
    int64_t len = s->end - s->p;
    if (len < 2) {
        spell_internal_error("read_compound");
        return SP_FORMAT;
    }
    int c = sect_byte(s);
    lp->compound_max = c < 2 ? 250 : c;
    c = sect_byte(s);
    lp->compound_min = c < 1 ? 0 : c;
    c = sect_byte(s);
    if (c < 0)
        goto too_short;
    lp->compound_syl_max = c < 1 ? 250 : c;
    c = sect_byte(s);
    if (c < 0)
        goto too_short;
    if (c == 0) {
        lp->compound_options = sect_byte(s);
        int64_t cnt = sect_num(s, 2);
        if (lp->compound_options < 0 || cnt < 0)
            goto too_short;
        for (; cnt > 0; --cnt) {
            int err = SP_OK;
            int64_t n = sect_num(s, 1);
            if (n < 0)
                goto too_short;
            char_u *pat = sect_str(s, n, &err);
            if (pat == nullptr) {
                if (err == SP_FORMAT)
                    goto too_short;
                return err;
            }
            if (!grow_array_reserve(1, &lp->compound_patterns)) {
                mem_free(pat);
                return SP_OTHER;
            }
            static_cast<char_u **>(lp->compound_patterns.data)[lp->compound_patterns.count++] = pat;
        }
    } else {
        --s->p;  // the first byte of the rule
    }
    {
        size_t todo = static_cast<size_t>(s->end - s->p);
        // Each byte may become two, plus "^\(" and "\)$".
        char_u *pat = static_cast<char_u *>(mem_alloc(todo * 2 + 7));
        lp->compound_start_flags = static_cast<char_u *>(mem_alloc_zeroed(todo + 1));
        lp->compound_all_flags = static_cast<char_u *>(mem_alloc_zeroed(todo + 1));
        if (pat == nullptr || lp->compound_start_flags == nullptr || lp->compound_all_flags == nullptr) {
            mem_free(pat);
            return SP_OTHER;
        }
        char_u *d = pat;
        *d++ = '^';
        *d++ = '\\';
        *d++ = '(';
        int at_start = 1;   // the next byte starts a rule
        int in_start_class = 0;
        while (s->p < s->end) {
            c = *s->p++;
            if (c == '\0')
                break;
            if (std::strchr("+*[]/", c) == nullptr)
                add_flag_once(lp->compound_all_flags, c);
            if (at_start) {
                if (c == '[')
                    in_start_class = 1;
                else if (c != '/')
                    add_flag_once(lp->compound_start_flags, c);
                at_start = 0;
            } else if (in_start_class) {
                if (c == ']')
                    in_start_class = 0;
                else
                    add_flag_once(lp->compound_start_flags, c);
            }
            if (c == '/') {
                *d++ = '\\';
                *d++ = '|';
                at_start = 1;
                in_start_class = 0;
            } else {
                if (c == '+' || c == '~')
                    *d++ = '\\';
                *d++ = static_cast<char_u>(c);
            }
        }
        s->p = s->end;
        *d++ = '\\';
        *d++ = ')';
        *d++ = '$';
        *d = '\0';
        lp->sl_compprog = regex_compile(pat, RE_MAGIC | RE_STRING | RE_STRICT);
        mem_free(pat);
        if (lp->sl_compprog == nullptr) {
            spell_internal_error("sl_compprog");
            return SP_FORMAT;
        }
    }
    return SP_OK;

too_short:
    spell_internal_error("read_compound 2");
    return SP_FORMAT;
}

// SYLLABLE: the vowels, then "/"-separated items of fewer than 30 bytes.
static int init_syl_tab(spell_lang_rec *lp)
{
    char_u *p = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(lp->syllable_text), '/'));
    if (p == nullptr)
        return SP_OK;
    *p++ = '\0';
    while (*p != '\0') {
        char_u *sep = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(p), '/'));
        size_t n = sep == nullptr ? std::strlen(reinterpret_cast<char *>(p)) : static_cast<size_t>(sep - p);
        if (n > static_cast<size_t>(SPELL_SYL_ITEM_MAX)) {
            spell_internal_error("init_syl_tab");
            return SP_FORMAT;
        }
        if (!grow_array_reserve(1, &lp->syllable_items))
            return SP_OTHER;
        spell_syl_rec *item = static_cast<spell_syl_rec *>(lp->syllable_items.data) + lp->syllable_items.count++;
        std::memcpy(item->text, p, n);
        item->text[n] = '\0';
        item->len = static_cast<int>(n);
        p += n;
        if (*p == '/')
            ++p;
    }
    return SP_OK;
}

// Common words: NUL-terminated words, each counted 10 times.
static int read_words_section(spell_sect_rec *s, spell_lang_rec *lp)
{
    while (s->p < s->end) {
        const char_u *nul = static_cast<const char_u *>(std::memchr(s->p, '\0', static_cast<size_t>(s->end - s->p)));
        if (nul == nullptr)
            return SP_FORMAT;
        if (nul - s->p >= SPELL_WORD_MAX) {
            spell_internal_error("read_words_section");
            return SP_FORMAT;
        }
        spell_count_common_word(lp, s->p, -1, 10);
        s->p = nul + 1;
    }
    return SP_OK;
}

// Reads the text of a section into *dst (replacing what was there).
static int read_text_section(spell_sect_rec *s, char_u **dst)
{
    int err = SP_OK;
    char_u *t = sect_str(s, s->end - s->p, &err);
    if (t == nullptr)
        return err;
    mem_free(*dst);
    *dst = t;
    return SP_OK;
}

// Reads one known section from its bytes; SP_FORMAT also when the contents
// do not fill the section's length exactly.
static int read_section(int id, spell_sect_rec *s, spell_lang_rec *lp)
{
    int res = SP_OK;
    switch (id) {
    case SPELL_SN_INFO: res = read_text_section(s, &lp->info_text); break;
    case SPELL_SN_REGION: res = read_region_section(s, lp); break;
    case SPELL_SN_CHARFLAGS: res = read_charflags_section(s); break;
    case SPELL_SN_MIDWORD: res = read_text_section(s, &lp->midword_chars); break;
    case SPELL_SN_PREFCOND: res = read_prefcond_section(s, lp); break;
    case SPELL_SN_REP: res = read_rep_section(s, &lp->rep_items, lp->rep_first); break;
    case SPELL_SN_REPSAL: res = read_rep_section(s, &lp->repsal_items, lp->repsal_first); break;
    case SPELL_SN_SAL: res = read_sal_section(s, lp); break;
    case SPELL_SN_SOFO: res = read_sofo_section(s, lp); break;
    case SPELL_SN_MAP:
        res = read_text_section(s, &lp->map_text);
        if (res == SP_OK)
            spell_set_map(lp, lp->map_text);
        break;
    case SPELL_SN_WORDS: res = read_words_section(s, lp); break;
    case SPELL_SN_SUGFILE: {
        int64_t hi = sect_num(s, 4), lo = sect_num(s, 4);
        if (hi < 0 || lo < 0)
            res = SP_FORMAT;
        lp->sug_time = static_cast<uint32_t>(lo);
        break;
    }
    case SPELL_SN_NOSPLITSUGS: lp->no_split_sugs = 1; break;
    case SPELL_SN_COMPOUND: res = read_compound_section(s, lp); break;
    case SPELL_SN_NOBREAK: lp->no_break = 1; break;
    case SPELL_SN_SYLLABLE:
        res = read_text_section(s, &lp->syllable_text);
        if (res == SP_OK)
            res = init_syl_tab(lp);
        break;
    default: JUB_ASSERT(0); break;
    }
    if (res == SP_OK && s->p != s->end)
        res = SP_FORMAT;
    return res;
}

// Bytes left in the file from the current position, or -1 when that cannot
// be told.
static int64_t spell_file_left(FILE *fd)
{
    long here = std::ftell(fd);
    if (here < 0 || std::fseek(fd, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(fd);
    if (std::fseek(fd, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

// The state of one tree being read.
struct spell_tree_read_rec {
    FILE *fd;
    spell_tree_rec *tree;
    char_u *complete;   // 1 at the start of every node read to its end
    int prefixtree;
    int prefixcnt;
};

// Reads the node at startidx and, depth first, its children; returns the
// next free entry or a negative SPELL_TREE_ result.
static int64_t read_tree_node(spell_tree_read_rec *st, uint32_t startidx, int depth)
{
    char_u *byts = st->tree->bytes;
    uint32_t *idxs = st->tree->indexes;
    uint32_t maxidx = st->tree->count;
    int len = std::getc(st->fd);
    if (len <= 0)
        return SPELL_TREE_TRUNCATED;
    if (static_cast<uint64_t>(startidx) + static_cast<uint64_t>(len) >= maxidx) {
        spell_internal_error("read_tree_node");
        return SPELL_TREE_FORMAT;
    }
    if (depth > SPELL_TREE_DEPTH_MAX) {
        spell_internal_error("read_tree_node");
        return SPELL_TREE_FORMAT;
    }
    uint32_t idx = startidx;
    byts[idx++] = static_cast<char_u>(len);
    for (int i = 0; i < len; ++i, ++idx) {
        int c = std::getc(st->fd);
        if (c == EOF)
            return SPELL_TREE_TRUNCATED;
        if (c > SPELL_BY_SPECIAL) {
            byts[idx] = static_cast<char_u>(c);
            idxs[idx] = 0;
            continue;
        }
        if (c == SPELL_BY_INDEX) {
            int n = spell_get_3(st->fd);
            if (n < 0)
                return SPELL_TREE_TRUNCATED;
            if (static_cast<uint32_t>(n) >= maxidx) {
                spell_internal_error("n >= maxidx");
                return SPELL_TREE_FORMAT;
            }
            // Only a node read to its end may be shared: anything else is
            // no node at all, or an ancestor, which would make a loop.
            if (!st->complete[n]) {
                spell_internal_error("n >= maxidx");
                return SPELL_TREE_FORMAT;
            }
            c = std::getc(st->fd);
            if (c == EOF)
                return SPELL_TREE_TRUNCATED;
            if (c == '\0')
                return SPELL_TREE_FORMAT;   // a byte entry with byte 0 would read as an end
            byts[idx] = static_cast<char_u>(c);
            idxs[idx] = static_cast<uint32_t>(n) | SPELL_SHARED_REF;
            continue;
        }
        uint32_t data;
        if (st->prefixtree) {
            int flags = c == SPELL_BY_FLAGS ? std::getc(st->fd) : 0;
            int id = std::getc(st->fd);
            int cond = spell_get_2(st->fd);
            if (flags == EOF || id == EOF || cond < 0)
                return SPELL_TREE_TRUNCATED;
            if (cond >= st->prefixcnt) {
                spell_internal_error("maxprefcondnr");
                return SPELL_TREE_FORMAT;
            }
            data = static_cast<uint32_t>(id) | static_cast<uint32_t>(cond) << 8
                   | static_cast<uint32_t>(flags) << 24;
        } else if (c == SPELL_BY_NOFLAGS) {
            data = 0;
        } else {
            int lo = std::getc(st->fd);
            int hi = c == SPELL_BY_FLAGS2 ? std::getc(st->fd) : 0;
            if (lo == EOF || hi == EOF)
                return SPELL_TREE_TRUNCATED;
            data = static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 8;
            if (data & SPELL_WF_REGION) {
                int r = std::getc(st->fd);
                if (r == EOF)
                    return SPELL_TREE_TRUNCATED;
                data |= static_cast<uint32_t>(r) << 16;
            }
            if (data & SPELL_WF_AFX) {
                int a = std::getc(st->fd);
                if (a == EOF)
                    return SPELL_TREE_TRUNCATED;
                data |= static_cast<uint32_t>(a) << 24;
            }
        }
        if (!st->prefixtree && (data & SPELL_WF_BANNED))
            st->tree->has_banned = 1;
        byts[idx] = '\0';
        idxs[idx] = data;
    }

    // The children, in the order of their bytes.
    for (uint32_t i = startidx + 1; i < startidx + 1 + static_cast<uint32_t>(len); ++i) {
        if (byts[i] == '\0')
            continue;
        if (idxs[i] & SPELL_SHARED_REF) {
            idxs[i] &= ~SPELL_SHARED_REF;
            continue;
        }
        idxs[i] = idx;
        int64_t next = read_tree_node(st, idx, depth + 1);
        if (next < 0)
            return next;
        idx = static_cast<uint32_t>(next);
    }
    st->complete[startidx] = 1;
    return idx;
}

// Releases a tree's arrays and makes it empty.
void spell_tree_free(spell_tree_rec *tree)
{
    mem_free(tree->bytes);
    mem_free(tree->indexes);
    tree->bytes = nullptr;
    tree->indexes = nullptr;
    tree->count = 0;
    tree->has_banned = 0;
}

// Reads a tree: its entry count, then its nodes. The tree must be empty.
// Returns SPELL_TREE_OK, _TRUNCATED, _FORMAT (the error text was shown when
// it has one) or _NOMEM; on failure the tree stays empty.
int spell_read_tree(FILE *fd, spell_tree_rec *tree, int prefixtree, int prefixcnt)
{
    JUB_ASSERT(tree->bytes == nullptr);
    int32_t len = spell_get_4(fd);
    if (len < 0)
        return SPELL_TREE_TRUNCATED;
    if (len == 0)
        return SPELL_TREE_OK;
    // Every entry takes at least one byte of the file: a larger count is a
    // damaged file, not an allocation to attempt.
    int64_t left = spell_file_left(fd);
    if (left >= 0 && len > left)
        return SPELL_TREE_TRUNCATED;
    tree->count = static_cast<uint32_t>(len);
    tree->bytes = static_cast<char_u *>(lalloc_zeroed(static_cast<size_t>(len), 1));
    tree->indexes = static_cast<uint32_t *>(lalloc_zeroed(mem_size_mul(static_cast<size_t>(len), sizeof(uint32_t)), 1));
    spell_tree_read_rec st{fd, tree, static_cast<char_u *>(lalloc_zeroed(static_cast<size_t>(len), 1)),
                           prefixtree, prefixcnt};
    int res = SPELL_TREE_NOMEM;
    if (tree->bytes != nullptr && tree->indexes != nullptr && st.complete != nullptr) {
        int64_t end = read_tree_node(&st, 0, 0);
        if (end < 0)
            res = static_cast<int>(end);
        else if (end != len)
            res = SPELL_TREE_FORMAT;   // the count does not match the nodes
        else
            res = SPELL_TREE_OK;
    }
    mem_free(st.complete);
    if (res != SPELL_TREE_OK)
        spell_tree_free(tree);
    return res;
}

// Reads the sections up to the end byte; SP_ result, errors shown.
static int spell_read_sections(FILE *fd, spell_lang_rec *lp)
{
    uint32_t seen = 0;   // a section comes at most once
    for (;;) {
        int id = std::getc(fd);
        if (id == SPELL_SN_END)
            return SP_OK;
        int flags = std::getc(fd);
        int32_t len = id == EOF || flags == EOF ? -1 : spell_get_4(fd);
        if (len < 0)
            return SP_TRUNC;
        if (id > SPELL_SN_INFO) {
            if (flags & SPELL_SNF_REQUIRED) {
                emsg_show("E770: Unsupported section in spell file");
                return SP_OTHER;
            }
            if (std::fseek(fd, len, SEEK_CUR) != 0)
                return SP_TRUNC;
            int64_t left = spell_file_left(fd);
            if (left < 0)
                return SP_TRUNC;  // sought past the end
            continue;
        }
        if (seen & (1u << id))
            return SP_FORMAT;
        seen |= 1u << id;
        int64_t left = spell_file_left(fd);
        if (left >= 0 && len > left)
            return SP_TRUNC;
        char_u *buf = static_cast<char_u *>(mem_alloc(static_cast<size_t>(len) + 1));
        if (buf == nullptr)
            return SP_OTHER;
        if (std::fread(buf, 1, static_cast<size_t>(len), fd) != static_cast<size_t>(len)) {
            mem_free(buf);
            return SP_TRUNC;
        }
        spell_sect_rec s{buf, buf + len};
        int res = read_section(id, &s, lp);
        mem_free(buf);
        if (res != SP_OK)
            return res;
    }
}

// Loads a spell file. With old given it is read into that record (cleared
// by the caller first); otherwise a new record named lang is made and, when
// lang is given, put at the head of spell_languages. Returns the record, or
// NULL after an error (lang then becomes empty, a new record is freed).
// With silent a file that cannot be opened gives no message.
spell_lang_rec *spell_load_file(const char_u *fname, char_u *lang, spell_lang_rec *old, int silent)
{
    FILE *fd = std::fopen(reinterpret_cast<const char *>(fname), "r");
    if (fd == nullptr) {
        if (!silent)
            emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(fname));
        else if (p_verbose > 2)
            msg_show_fmt("E484: Can't open file %s", reinterpret_cast<const char *>(fname));
        if (lang != nullptr)
            *lang = '\0';
        return nullptr;
    }
    if (p_verbose > 2)
        msg_show_fmt("Reading spell file \"%s\"", reinterpret_cast<const char *>(fname));

    spell_lang_rec *lp = old;
    const char_u *saved_context = msg_state.source_context_name;
    int32_t saved_line = msg_state.source_context_line;
    msg_state.source_context_name = fname;
    msg_state.source_context_line = 0;
    int ok = 0;
    if (lp == nullptr) {
        lp = spell_lang_new(lang);
        if (lp != nullptr) {
            lp->file_name = path_full_copy(1, fname);
            const char_u *tail = path_tail(fname);
            lp->is_addition = std::strstr(reinterpret_cast<const char *>(tail), ".add.") != nullptr;
        }
    }
    if (lp != nullptr) {
        char_u magic[SPELL_MAGIC_LEN];
        int res = SP_OK;
        if (std::fread(magic, 1, SPELL_MAGIC_LEN, fd) != SPELL_MAGIC_LEN
            || std::memcmp(magic, SPELL_MAGIC, SPELL_MAGIC_LEN) != 0) {
            emsg_show("E757: This does not look like a spell file");
            res = SP_OTHER;
        } else {
            int v = std::getc(fd);
            if (v == EOF) {
                res = SP_TRUNC;
            } else if (v < SPELL_VERSION) {
                emsg_show("E771: Old spell file, needs to be updated");
                res = SP_OTHER;
            } else if (v > SPELL_VERSION) {
                emsg_show("E772: Spell file is for newer version of Jub");
                res = SP_OTHER;
            }
        }
        if (res == SP_OK)
            res = spell_read_sections(fd, lp);
        if (res == SP_OK) {
            spell_tree_rec *trees[3] = {&lp->fold_tree, &lp->keep_tree, &lp->prefix_tree};
            for (int i = 0; i < 3 && res == SP_OK; ++i) {
                int t = spell_read_tree(fd, trees[i], i == 2, lp->prefix_cond_count);
                res = t == SPELL_TREE_OK ? SP_OK
                      : t == SPELL_TREE_TRUNCATED ? SP_TRUNC
                      : t == SPELL_TREE_FORMAT ? SP_FORMAT
                                               : SP_OTHER;
            }
        }
        if (res == SP_FORMAT)
            emsg_show(e_format);
        else if (res == SP_TRUNC)
            emsg_show(e_truncated);
        ok = res == SP_OK;
    }
    std::fclose(fd);
    msg_state.source_context_name = saved_context;
    msg_state.source_context_line = saved_line;

    if (!ok) {
        if (lang != nullptr)
            *lang = '\0';
        if (old == nullptr)
            spell_lang_free(lp);
        return nullptr;
    }
    if (old == nullptr && lang != nullptr) {
        lp->next = spell_state.spell_languages;
        spell_state.spell_languages = lp;
    }
    return lp;
}
