// Checking one word of text against the word trees of a window's languages:
// case types, prefixes, compounds, regions, banned and rare words, and runs
// of words written without blanks (NOBREAK).
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "display/window.h"
#include "pattern/regexp.h"
#include "syntax/highlight.h"
#include "syntax/spell.h"

// The ways of walking a tree.
enum { FIND_FOLDWORD, FIND_KEEPWORD, FIND_PREFIX, FIND_COMPOUND, FIND_KEEPCOMPOUND };

// The state of one check. Case folding is byte for byte, so an offset in
// fold_word is the same offset in the text.
struct spell_match_rec {
    spell_langp_rec *lang_entry;
    const char_u *word;        // start of the text checked
    const char_u *match_end;   // end of the longest good part found
    const char_u *fold_end;    // end of the text folded so far
    char_u fold_word[SPELL_WORD_MAX];
    int fold_len;
    int prefix_index;          // first prefix end entry in the prefix tree
    int prefix_count;
    int prefix_len;
    int compound_offset;       // start of the current compound part
    char_u compound_flags[SPELL_WORD_MAX];
    int compound_count;
    int compound_extra;
    int result;
    int result2;
    const char_u *end2;
    window_rec *win;
};

static void spell_find_word(spell_match_rec *mip, int mode);

// The case type for suggestions and word lists: a mixed type gains
// all-capitals or one-capital from the letter counts, and 0x20 marks at
// least two capitals and two lower-case letters.
int spell_badword_captype(const char_u *word, const char_u *end)
{
    int flags = spell_captype(word, end);
    if (!(flags & SPELL_WF_MIXCAP))
        return flags;
    int upper = 0, lower = 0;
    int first = -1;
    for (const char_u *p = word; end == nullptr ? *p != '\0' : p < end; ++p)
        if (spell_is_word_char_nmw(p)) {
            if (first < 0)
                first = spell_state.spell_isupper[*p];
            if (spell_state.spell_isupper[*p])
                ++upper;
            else
                ++lower;
        }
    if (upper > 2 && upper > lower)
        flags |= SPELL_WF_ALLCAP;
    else if (first == 1)
        flags |= SPELL_WF_ONECAP;
    if (upper >= 2 && lower >= 2)
        flags |= 0x20;
    return flags;
}

// TRUE when text of the case type may match a tree word with these flags.
int spell_valid_case(int captype, uint32_t flags)
{
    if (captype == SPELL_WF_ALLCAP && !(flags & SPELL_WF_FIXCAP))
        return 1;
    if (flags & (SPELL_WF_KEEPCAP | SPELL_WF_ALLCAP))
        return 0;
    return !(flags & SPELL_WF_ONECAP) || captype == SPELL_WF_ONECAP;
}

// TRUE when c is in the NUL-terminated string s (never for c NUL).
static int spell_byte_in_str(const char_u *s, int c)
{
    return s != nullptr && c != 0 && std::strchr(reinterpret_cast<const char *>(s), c) != nullptr;
}

// The number of syllables of a word by the language's SYLLABLE items and
// vowels; 0 without SYLLABLE.
static int spell_count_syllables(spell_lang_rec *lp, const char_u *word)
{
    if (lp->syllable_text == nullptr)
        return 0;
    int cnt = 0;
    int prev_vowel = 0;
    spell_syl_rec *items = static_cast<spell_syl_rec *>(lp->syllable_items.data);
    for (const char_u *p = word; *p != '\0';) {
        if (*p == ' ') {
            cnt = 0;
            prev_vowel = 0;
            ++p;
            continue;
        }
        int len = 0;
        for (int i = 0; i < lp->syllable_items.count; ++i)
            if (items[i].len > len
                && std::strncmp(reinterpret_cast<const char *>(p), reinterpret_cast<const char *>(items[i].text),
                                static_cast<size_t>(items[i].len)) == 0)
                len = items[i].len;
        if (len > 0) {
            ++cnt;
            p += len;
            prev_vowel = 0;
            continue;
        }
        int vowel = spell_byte_in_str(lp->syllable_text, *p);
        if (vowel && !prev_vowel)
            ++cnt;
        prev_vowel = vowel;
        ++p;
    }
    return cnt;
}

// TRUE when the affix bytes of the parts (flags) make an allowed compound
// of the folded word.
int spell_can_compound(const char_u *flags, const char_u *fword, spell_lang_rec *lp)
{
    if (lp->sl_compprog == nullptr)
        return 0;
    regmatch_rec rm{};
    rm.prog = lp->sl_compprog;
    if (!regex_match_in_string(&rm, flags, 0))
        return 0;
    if (lp->compound_syl_max < 250 && spell_count_syllables(lp, fword) > lp->compound_syl_max)
        return static_cast<int>(std::strlen(reinterpret_cast<const char *>(flags))) < lp->compound_max;
    return 1;
}

// The data of the last prefix entry (of count entries from index in the
// prefix tree) that fits a word with the given data and the text after the
// prefix; 0 when none fits.
int spell_valid_word_prefix(int count, int index, uint32_t flags, const char_u *word, spell_lang_rec *lp,
                            int cond_req)
{
    uint32_t prefid = flags >> 24;
    for (int i = count - 1; i >= 0; --i) {
        uint32_t pidx = lp->prefix_tree.indexes[index + i];
        if (prefid != (pidx & 0xff))
            continue;
        if ((flags & SPELL_WF_HAS_AFF) && ((pidx >> 24) & SPELL_WFP_NC))
            continue;
        uint32_t cond = (pidx >> 8) & 0xffff;
        regprog_rec *prog = static_cast<int>(cond) < lp->prefix_cond_count ? lp->prefix_conds[cond] : nullptr;
        if (prog != nullptr) {
            regmatch_rec rm{};
            rm.prog = prog;
            if (!regex_match_in_string(&rm, word, 0))
                continue;
        } else if (cond_req) {
            continue;
        }
        return pidx;
    }
    return 0;
}

// Folds the next word of the text (and one byte after it) onto fold_word;
// returns the bytes added (0 when they would not fit).
static int spell_fold_more(spell_match_rec *mip)
{
    const char_u *p = mip->fold_end;
    if (*p == '\0')
        return 0;
    const char_u *e = p + 1;
    while (*e != '\0' && spell_is_word_char(e, mip->win))
        ++e;
    if (*e != '\0')
        ++e;
    int n = static_cast<int>(e - p);
    if (mip->fold_len + n >= SPELL_WORD_MAX)
        return 0;
    spell_casefold(n, SPELL_WORD_MAX - mip->fold_len, mip->fold_word + mip->fold_len, p);
    mip->fold_len += n;
    mip->fold_end = e;
    return n;
}

// Binary search for byte c among the len byte entries from idx; the entry
// index or -1.
int64_t spell_tree_search(const spell_tree_rec *t, uint32_t idx, int len, int c)
{
    int64_t lo = idx, hi = static_cast<int64_t>(idx) + len - 1;
    while (lo <= hi) {
        int64_t m = (lo + hi) / 2;
        if (t->bytes[m] > c)
            hi = m - 1;
        else if (t->bytes[m] < c)
            lo = m + 1;
        else
            return m;
    }
    return -1;
}

// Lets a result compete for the stored one: smaller wins, equal with a
// longer end wins.
static void spell_compete(int res, const char_u *end, int *stored, const char_u **stored_end)
{
    if (res < *stored || (res == *stored && end > *stored_end)) {
        *stored = res;
        *stored_end = end;
    }
}

// Walks the rest of a word as further compound parts (step for a word that
// does not end where a tree word does).
static void spell_try_rest(spell_match_rec *mip, int wlen, uint32_t flags)
{
    spell_lang_rec *slang = mip->lang_entry->lang;
    int save_offset = mip->compound_offset;
    int save_extra = mip->compound_extra;
    spell_langp_rec *save_lp = mip->lang_entry;
    ++mip->compound_count;
    if (flags & SPELL_WF_COMPROOT)
        ++mip->compound_extra;
    if (!slang->no_break) {
        mip->compound_offset = wlen;
        spell_find_word(mip, FIND_COMPOUND);
        if (mip->result != SPELL_OK) {
            mip->compound_offset = wlen;
            spell_find_word(mip, FIND_KEEPCOMPOUND);
        }
    } else {
        grow_array_rec *ga = &spell_block_of(mip->win)->spell_langs;
        for (int i = 0; i < ga->count && mip->result == SPELL_BAD; ++i) {
            spell_langp_rec *lp = static_cast<spell_langp_rec *>(ga->data) + i;
            if (lp->lang->fold_tree.count == 0 || !lp->lang->no_break)
                continue;
            mip->lang_entry = lp;
            mip->compound_offset = wlen;
            spell_find_word(mip, FIND_COMPOUND);
            if (mip->result == SPELL_BAD) {
                mip->compound_offset = wlen;
                spell_find_word(mip, FIND_KEEPCOMPOUND);
            }
        }
    }
    --mip->compound_count;
    mip->compound_extra = save_extra;
    mip->compound_offset = save_offset;
    mip->lang_entry = save_lp;
}

// Walks one tree of the current language over the text and lets every
// word end found compete for the result (see spell_check_word_at).
static void spell_find_word(spell_match_rec *mip, int mode)
{
    spell_lang_rec *slang = mip->lang_entry->lang;
    int keep = mode == FIND_KEEPWORD || mode == FIND_KEEPCOMPOUND;
    const spell_tree_rec *t = keep ? &slang->keep_tree : &slang->fold_tree;
    if (t->count == 0)
        return;
    const char_u *ptr = keep ? mip->word : mip->fold_word;
    int wlen = mode == FIND_PREFIX ? mip->prefix_len
               : (mode == FIND_COMPOUND || mode == FIND_KEEPCOMPOUND) ? mip->compound_offset
                                                                      : 0;
    int flen = keep ? 0 : mip->fold_len - wlen;
    int endlen[SPELL_WORD_MAX];
    uint32_t endidx[SPELL_WORD_MAX];
    int endcnt = 0;

    // Remember every word end along the text.
    uint32_t arridx = 0;
    for (;;) {
        if (!keep && flen <= 0 && *mip->fold_end != '\0')
            flen += spell_fold_more(mip);
        int len = t->bytes[arridx++];
        if (t->bytes[arridx] == 0) {
            if (endcnt == SPELL_WORD_MAX) {
                emsg_show("E759: Format error in spell file");
                return;
            }
            endlen[endcnt] = wlen;
            endidx[endcnt++] = arridx;
            while (len > 0 && t->bytes[arridx] == 0) {
                ++arridx;
                --len;
            }
            if (len == 0)
                break;
        }
        if (keep ? ptr[wlen] == '\0' : wlen >= mip->fold_len)
            break;
        int c = ptr[wlen];
        if (c == '\t')
            c = ' ';
        int64_t lo = spell_tree_search(t, arridx, len, c);
        if (lo < 0)
            break;
        arridx = t->indexes[lo];
        ++wlen;
        --flen;
        if (c == ' ') {
            // A blank in the tree matches a run of blanks and tabs: the
            // folded text is folded further while the run goes on
            for (;;) {
                if (!keep && wlen >= mip->fold_len && *mip->fold_end != '\0')
                    flen += spell_fold_more(mip);
                if (keep ? (ptr[wlen] != ' ' && ptr[wlen] != '\t')
                         : (wlen >= mip->fold_len || (ptr[wlen] != ' ' && ptr[wlen] != '\t')))
                    break;
                ++wlen;
                --flen;
            }
        }
    }

    // Try the ends from the longest.
    while (endcnt > 0) {
        --endcnt;
        wlen = endlen[endcnt];
        arridx = endidx[endcnt];
        const char_u *text_end = mip->word + wlen;
        int word_ends = *text_end == '\0' || !spell_is_word_char(text_end, mip->win);
        if (!word_ends && slang->sl_compprog == nullptr && !slang->no_break)
            continue;
        int prefix_found = 0;
        int captype = -1;
        uint32_t node_end = arridx - 1 + t->bytes[arridx - 1];
        for (uint32_t i = arridx; i <= node_end && t->bytes[i] == 0; ++i) {
            uint32_t flags = t->indexes[i];
            if (mode == FIND_FOLDWORD) {
                if (captype < 0)
                    captype = spell_captype(mip->word, text_end);
                if (captype == SPELL_WF_MIXCAP || !spell_valid_case(captype, flags))
                    continue;
            } else if (mode == FIND_PREFIX && !prefix_found) {
                uint32_t pd = static_cast<uint32_t>(spell_valid_word_prefix(
                    mip->prefix_count, mip->prefix_index, flags, mip->word + mip->prefix_len, slang, 0));
                if (pd == 0)
                    continue;
                if ((pd >> 24) & SPELL_WFP_RARE)
                    flags |= SPELL_WF_RARE;
                prefix_found = 1;
            }

            int compound_mode = mode == FIND_COMPOUND || mode == FIND_KEEPCOMPOUND;
            if (slang->no_break) {
                if (compound_mode && !(flags & SPELL_WF_BANNED)) {
                    mip->result = SPELL_OK;
                    return;
                }
            } else if (compound_mode || !word_ends) {
                int affix = static_cast<int>(flags >> 24);
                if (affix == 0 || wlen - mip->compound_offset < slang->compound_min)
                    continue;
                if (!word_ends && mip->compound_count + mip->compound_extra + 2 > slang->compound_max
                    && slang->compound_syl_max == 250)
                    continue;
                if (mip->compound_count > 0 && (flags & SPELL_WF_NOCOMPBEF))
                    continue;
                if (!word_ends && (flags & SPELL_WF_NOCOMPAFT))
                    continue;
                if (!spell_byte_in_str(mip->compound_count == 0 ? slang->compound_start_flags
                                                                : slang->compound_all_flags,
                                       affix))
                    continue;
                if (compound_mode) {
                    const char_u *part = mip->word + mip->compound_offset;
                    int ct = spell_captype(part, text_end);
                    if (ct == SPELL_WF_MIXCAP || (ct == SPELL_WF_ALLCAP && (flags & SPELL_WF_FIXCAP)))
                        continue;
                    if (ct != SPELL_WF_ALLCAP) {
                        if (mip->compound_offset > 0 && spell_is_word_char_nmw(part - 1)) {
                            if (ct == SPELL_WF_ONECAP)
                                continue;
                        } else if ((flags & SPELL_WF_ONECAP) && ct != SPELL_WF_ONECAP) {
                            continue;
                        }
                    }
                }
                if (mip->compound_count >= SPELL_WORD_MAX - 1)
                    continue;
                mip->compound_flags[mip->compound_count] = static_cast<char_u>(affix);
                mip->compound_flags[mip->compound_count + 1] = '\0';
                if (word_ends) {
                    char_u fword[SPELL_WORD_MAX];
                    if (mode == FIND_KEEPCOMPOUND) {
                        if (!spell_casefold(wlen, SPELL_WORD_MAX, fword, mip->word))
                            continue;
                    } else {
                        std::memcpy(fword, mip->fold_word, static_cast<size_t>(wlen));
                        fword[wlen] = '\0';
                    }
                    if (!spell_can_compound(mip->compound_flags, fword, slang))
                        continue;
                }
            } else if (flags & SPELL_WF_NEEDCOMP) {
                continue;
            }

            int rest_bad = 0;
            if (!word_ends) {
                int save_result = mip->result;
                const char_u *save_end = mip->match_end;
                if (slang->no_break)
                    mip->result = SPELL_BAD;
                spell_try_rest(mip, wlen, flags);
                if (!slang->no_break) {
                    if (mip->result == SPELL_OK)
                        return;
                    continue;
                }
                rest_bad = mip->result == SPELL_BAD;
                mip->result = save_result;
                mip->match_end = save_end;
            }

            int res;
            if (flags & SPELL_WF_BANNED)
                res = SPELL_BANNED;
            else if (flags & SPELL_WF_REGION)
                res = ((flags >> 16) & 0xff & static_cast<uint32_t>(mip->lang_entry->region_mask)) != 0
                          ? SPELL_OK
                          : SPELL_LOCAL;
            else if (flags & SPELL_WF_RARE)
                res = SPELL_RARE;
            else
                res = SPELL_OK;
            if (rest_bad) {
                spell_compete(res, text_end, &mip->result2, &mip->end2);
            } else {
                spell_compete(res, text_end, &mip->result, &mip->match_end);
                if (mip->result == SPELL_OK)
                    return;
            }
        }
    }
}

// Walks the prefix tree over the folded text; at each prefix end the rest
// is looked up as a word that takes that prefix.
static void spell_find_prefix(spell_match_rec *mip, int mode)
{
    spell_lang_rec *slang = mip->lang_entry->lang;
    const spell_tree_rec *t = &slang->prefix_tree;
    if (t->count == 0)
        return;
    int wlen = mode == FIND_COMPOUND ? mip->compound_offset : 0;
    int flen = mip->fold_len - wlen;
    uint32_t arridx = 0;
    for (;;) {
        if (flen <= 0 && *mip->fold_end != '\0')
            flen += spell_fold_more(mip);
        int len = t->bytes[arridx++];
        if (t->bytes[arridx] == 0) {
            int n = 0;
            while (n < len && t->bytes[arridx + n] == 0)
                ++n;
            mip->prefix_count = n;
            mip->prefix_index = static_cast<int>(arridx);
            mip->prefix_len = wlen;
            spell_find_word(mip, FIND_PREFIX);
            if (mip->result == SPELL_OK)
                return;
            arridx += n;
            len -= n;
            if (len == 0)
                break;
        }
        if (wlen >= mip->fold_len)
            break;
        int64_t lo = spell_tree_search(t, arridx, len, mip->fold_word[wlen]);
        if (lo < 0)
            break;
        arridx = t->indexes[lo];
        ++wlen;
        --flen;
    }
}

// FALSE when the window can check spelling; otherwise E756 and TRUE.
int spell_not_enabled(window_rec *wp)
{
    syn_block_rec *b = spell_block_of(wp);
    if (!wp->options.p_spell || b->p_spl == nullptr || *b->p_spl == '\0' || b->spell_langs.count == 0) {
        emsg_show("E756: Spell checking is not enabled");
        return 1;
    }
    return 0;
}

// The position after the spelling word characters at the start of p.
const char_u *spell_skip_word_chars(window_rec *wp, const char_u *p)
{
    while (*p != '\0' && spell_is_word_char(p, wp))
        ++p;
    return p;
}

// Checks the word (or number, or other byte) at ptr for the window.
// Returns the bytes to skip, at least 1; *attrp gets the occasion index of
// a mark (bad, capital needed, rare, other region) and is left alone
// otherwise. capcol (optional) is where a capital is needed: 0 here, -1
// unknown; it returns the offset where a next sentence starts.
int spell_check_word_at(int docount, int *capcol, int *attrp, const char_u *ptr, window_rec *wp)
{
    syn_block_rec *b = spell_block_of(wp);
    if (*ptr <= ' ' || b->spell_langs.count == 0)
        return 1;

    spell_match_rec mi{};
    mi.word = ptr;
    mi.win = wp;
    int nrlen = 0;
    int wrongcaplen = 0;
    if (*ptr >= '0' && *ptr <= '9') {
        const char_u *p = ptr;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            p += 2;
            while ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F'))
                ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        nrlen = static_cast<int>(p - ptr);
    }

    mi.match_end = ptr;
    if (spell_is_word_char(ptr, wp)) {
        do
            ++mi.match_end;
        while (*mi.match_end != '\0' && spell_is_word_char(mi.match_end, wp));
        if (capcol != nullptr && *capcol == 0 && b->spell_cap_prog != nullptr && !spell_state.spell_isupper[*ptr])
            wrongcaplen = static_cast<int>(mi.match_end - ptr);
        if (capcol != nullptr)
            *capcol = -1;
    }

    static const char_u empty[] = "";
    mi.fold_end = mi.match_end;
    if (*mi.fold_end != '\0')
        ++mi.fold_end;
    if (spell_casefold(static_cast<int>(mi.fold_end - ptr), SPELL_WORD_MAX, mi.fold_word, ptr)) {
        mi.fold_len = static_cast<int>(mi.fold_end - ptr);
    } else {
        mi.fold_len = 0;
        mi.fold_end = empty;   // a word this long is never good
    }
    mi.result = SPELL_BAD;
    mi.result2 = SPELL_BAD;
    mi.end2 = ptr;

    grow_array_rec *ga = &b->spell_langs;
    for (int i = 0; i < ga->count; ++i) {
        mi.lang_entry = static_cast<spell_langp_rec *>(ga->data) + i;
        spell_lang_rec *lp = mi.lang_entry->lang;
        if (lp->fold_tree.count == 0)
            continue;
        if (mi.result == SPELL_OK) {
            // A good word may still be banned by a later language (a word
            // list): only one with banned words can, and only as the word
            // itself.
            if (lp->fold_tree.has_banned || lp->keep_tree.has_banned) {
                spell_find_word(&mi, FIND_FOLDWORD);
                spell_find_word(&mi, FIND_KEEPWORD);
            }
        } else {
            spell_find_word(&mi, FIND_FOLDWORD);
            spell_find_word(&mi, FIND_KEEPWORD);
            spell_find_prefix(&mi, FIND_FOLDWORD);
            if (lp->no_break && mi.result == SPELL_BAD && mi.result2 != SPELL_BAD) {
                mi.result = mi.result2;
                mi.match_end = mi.end2;
            }
            if (docount && mi.result == SPELL_OK) {
                spell_count_common_word(lp, ptr, static_cast<int>(mi.match_end - ptr), 1);
                docount = 0;
            }
        }
        if (mi.result == SPELL_BANNED)
            break;   // nothing beats a banned word
    }

    if (mi.result != SPELL_OK) {
        if (nrlen > 0 && (mi.result == SPELL_BAD || mi.result == SPELL_BANNED))
            return nrlen;
        if (!spell_is_word_char(ptr, wp)) {
            if (capcol != nullptr && b->spell_cap_prog != nullptr) {
                regmatch_rec rm{};
                rm.prog = b->spell_cap_prog;
                if (regex_match_in_string(&rm, ptr, 0))
                    *capcol = static_cast<int>(rm.end_ptr[0] - ptr);
            }
            return 1;
        }
        if (mi.match_end == ptr) {
            ++mi.match_end;
        } else if (mi.result == SPELL_BAD) {
            spell_langp_rec *first = static_cast<spell_langp_rec *>(ga->data);
            if (first->lang->no_break && first->lang->fold_tree.count != 0) {
                mi.lang_entry = first;
                for (const char_u *p = ptr + 1; p < mi.match_end; ++p) {
                    mi.compound_offset = static_cast<int>(p - ptr);
                    if (mi.compound_offset >= mi.fold_len)
                        break;
                    spell_find_word(&mi, FIND_COMPOUND);
                    if (mi.result != SPELL_BAD) {
                        mi.match_end = p;
                        break;
                    }
                }
                mi.result = SPELL_BAD;
            }
        }
        if (mi.result == SPELL_BAD || mi.result == SPELL_BANNED)
            *attrp = HLO_SPELL_BAD;
        else if (mi.result == SPELL_RARE)
            *attrp = HLO_SPELL_RARE;
        else
            *attrp = HLO_SPELL_LOCAL;
    }

    if (wrongcaplen > 0 && (mi.result == SPELL_OK || mi.result == SPELL_RARE)) {
        *attrp = HLO_SPELL_CAP;
        return wrongcaplen;
    }
    return static_cast<int>(mi.match_end - ptr);
}

// Appends to buf (holding a line) a blank and the start of the next line,
// its leading blanks and comment leaders made blanks, so that a word at the
// end of a line is checked with what follows; nothing when the next line
// holds only those. buf has room for maxlen more bytes.
void spell_cat_line(char_u *buf, const char_u *line, int maxlen)
{
    const char_u *p = line;
    while (*p == ' ' || *p == '\t' || (*p != '\0' && std::strchr("*#/\"", *p) != nullptr))
        ++p;
    if (*p == '\0')
        return;
    size_t n = std::strlen(reinterpret_cast<char *>(buf));
    buf[n] = ' ';
    int i = 0;
    for (; i < maxlen - 2 && line[i] != '\0'; ++i)
        buf[n + 1 + i] = &line[i] < p ? ' ' : line[i];
    buf[n + 1 + i] = '\0';
}
