// Spelling character tables and the case type of a word.
#include "syntax/spellchars.h"

#include <cstring>

#include "core/message.h"

// Holds four byte-indexed tables and answers questions about word characters, folding and case
// type from them. Each builder starts a local candidate from the defaults, adds its own data and
// hands it to tables_install. The first set installed is copied into the globals; while
// spell_tables_set stays nonzero, later sets are only compared with it. The defaults go in during
// static initialisation.
char_u spell_isword[256];
char_u spell_isupper[256];
char_u spell_fold[256];
char_u spell_upper[256];
int16_t spell_tables_set;

// A candidate set of the four tables before it is installed.
struct spell_tables_rec {
    char_u isword[256];
    char_u isupper[256];
    char_u fold[256];
    char_u upper[256];
};

const char *spell_encoding_name(void) { return "latin1"; }

// Fills t with the defaults: digits and ASCII letters are word characters,
// A-Z are upper case and fold to a-z; every other byte maps to itself.
static void tables_default(spell_tables_rec *t)
{
    for (int c = 0; c < 256; ++c) {
        t->isword[c] = 0;
        t->isupper[c] = 0;
        t->fold[c] = static_cast<char_u>(c);
        t->upper[c] = static_cast<char_u>(c);
    }
    for (int c = '0'; c <= '9'; ++c)
        t->isword[c] = 1;
    for (int c = 'A'; c <= 'Z'; ++c) {
        t->isword[c] = 1;
        t->isupper[c] = 1;
        t->fold[c] = static_cast<char_u>(c + 0x20);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        t->isword[c] = 1;
        t->upper[c] = static_cast<char_u>(c - 0x20);
    }
}

// Installs t when no tables are set yet; otherwise t must equal the
// installed tables (E763 and 0 when it does not).
static int tables_install(const spell_tables_rec *t)
{
    if (!spell_tables_set) {
        std::memcpy(spell_isword, t->isword, 256);
        std::memcpy(spell_isupper, t->isupper, 256);
        std::memcpy(spell_fold, t->fold, 256);
        std::memcpy(spell_upper, t->upper, 256);
        spell_tables_set = 1;
        return 1;
    }
    if (std::memcmp(spell_isword, t->isword, 256) != 0 || std::memcmp(spell_isupper, t->isupper, 256) != 0
        || std::memcmp(spell_fold, t->fold, 256) != 0 || std::memcmp(spell_upper, t->upper, 256) != 0) {
        emsg_show("E763: Word characters differ between spell files");
        return 0;
    }
    return 1;
}

void spell_init_char_tables(void)
{
    spell_tables_rec t;
    tables_default(&t);
    // Clearing the flag first makes tables_install copy instead of compare, so this also works as
    // a reset.
    spell_tables_set = 0;
    tables_install(&t);
    // The defaults must not count as installed, or the first affix or spell file with other
    // characters would fail with E763.
    spell_tables_set = 0;
}

int spell_tables_from_affix(const char_u *fol, const char_u *low, const char_u *upp)
{
    spell_tables_rec t;
    tables_default(&t);
    const char_u *pf = fol, *pl = low, *pu = upp;
    while (*pf != '\0' && *pl != '\0' && *pu != '\0') {
        int f = *pf++, l = *pl++, u = *pu++;
        t.isword[f] = 1;
        t.isword[l] = 1;
        t.isword[u] = 1;
        if (l != f)
            t.fold[l] = static_cast<char_u>(f);
        // With f 0xE4 and u 0xC4, fold[0xC4] becomes 0xE4, upper[0xE4] becomes 0xC4 and 0xC4
        // counts as upper case. When u equals f the character has no case pair and is only a word
        // character.
        if (u != f) {
            t.fold[u] = static_cast<char_u>(f);
            t.isupper[u] = 1;
            t.upper[f] = static_cast<char_u>(u);
        }
    }
    // The loop stops at the first NUL, so a byte left in any text means the lengths differ. The
    // installed tables are still untouched here.
    if (*pf != '\0' || *pl != '\0' || *pu != '\0') {
        emsg_show("E761: Format error in affix file FOL, LOW or UPP");
        return 0;
    }
    return tables_install(&t);
}

int spell_tables_from_flags(const char_u *flags, int count, const char_u *fold)
{
    spell_tables_rec t;
    tables_default(&t);
    const char_u *pf = fold;
    for (int c = 128; c < 256; ++c) {
        int i = c - 128;
        if (i < count) {
            if (flags[i] & 0x01)
                t.isword[c] = 1;
            if (flags[i] & 0x02)
                t.isupper[c] = 1;
        }
        // The fold text is read in step with c, one byte per character from 128 on; once it ends,
        // or when it is null, the remaining bytes keep folding to themselves.
        if (pf != nullptr && *pf != '\0') {
            int f = *pf++;
            t.fold[c] = static_cast<char_u>(f);
            if (f != c && t.isupper[c])
                t.upper[f] = static_cast<char_u>(c);
        }
    }
    return tables_install(&t);
}

int spell_is_word_char_nmw(const char_u *p) { return spell_isword[*p]; }

int spell_casefold(int len, int size, char_u *buf, const char_u *text)
{
    JUB_ASSERT(size > 0);
    // A len equal to size is refused too, since the NUL needs a byte of its own.
    if (len >= size) {
        buf[0] = '\0';
        return 0;
    }
    for (int i = 0; i < len; ++i)
        buf[i] = spell_fold[text[i]];
    buf[len] = '\0';
    return 1;
}

int spell_captype(const char_u *word, const char_u *end)
{
    const char_u *p = word;
    while (end == nullptr ? *p != '\0' : p < end) {
        if (spell_is_word_char_nmw(p))
            break;
        ++p;
    }
    if (end == nullptr ? *p == '\0' : p >= end)
        return 0;
    int first_cap = spell_isupper[*p];
    int all_cap = first_cap;
    int past_second = 0;
    for (++p; end == nullptr ? *p != '\0' : p < end; ++p) {
        if (!spell_is_word_char_nmw(p))
            continue;
        if (spell_isupper[*p]) {
            if (!all_cap)
                return WF_KEEPCAP;
        } else {
            // A lower-case letter right after the first capital only clears all_cap, so "Word"
            // gives WF_ONECAP. In "WOrd" the O has set past_second, so the r makes it WF_KEEPCAP.
            if (past_second && all_cap)
                return WF_KEEPCAP;
            all_cap = 0;
        }
        past_second = 1;
    }
    if (all_cap)
        return WF_ALLCAP;
    if (first_cap)
        return WF_ONECAP;
    return 0;
}

// The default tables are in place before start-up runs.
[[maybe_unused]] static const int spell_tables_at_load = (spell_init_char_tables(), 1);
