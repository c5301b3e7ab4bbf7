// Sound folding (SOFO map and SAL rules), the MAP table of similar
// characters, and the scores that rank suggestions: how two sound-folded
// words differ, and the weighted edit distance of two words.
#include <cassert>
#include <cstring>

#include "core/memory.h"
#include "display/window.h"
#include "syntax/highlight.h"
#include "syntax/spellsug.h"

static int is_blank_byte(int c) { return c == ' ' || c == '\t'; }

// Folds word with the SOFO map into out (SPELL_WORD_MAX bytes): blanks stay
// one blank, bytes mapping to 0 are dropped, a repeated sound byte is kept once.
static void sofo_fold(spell_lang_rec *lp, const char_u *word, char_u *out)
{
    // ri counts the bytes written to out, and the loop stops at SPELL_WORD_MAX - 1 so that the
    // closing NUL still fits.
    int ri = 0;
    for (const char_u *s = word; *s != '\0' && ri < SPELL_WORD_MAX - 1; ++s) {
        // In SOFO mode sal_first holds the sound byte itself; the SAL code below uses the same
        // array for rule indexes, so the two modes must not be mixed.
        int c = is_blank_byte(*s) ? ' ' : lp->sal_first[*s];
        // The comparison is with the last byte written, not the last one read. Two equal sounds
        // with only dropped bytes between them therefore also merge, and so does a run of blanks.
        if (c != 0 && (ri == 0 || out[ri - 1] != c))
            out[ri++] = static_cast<char_u>(c);
    }
    out[ri] = '\0';
}

// Word characters are judged by the settings of the current window, so the same text can fold
// differently when another window is current.
static int sal_word_char(const char_u *p) { return spell_is_word_char(p, current_window); }

// Searches the follow-up rules of the byte at i + k - 1 for one that also
// matches from i + k on with at least priority pri; 1 when there is one, so
// the rule of length k at i must not be used. *p0 gets each priority read.
static int sal_followup_wins(spell_lang_rec *lp, const char_u *word, int i, int k, int pri, int *p0)
{
    const spell_sal_rec *rules = static_cast<const spell_sal_rec *>(lp->sal_items.data);
    // The follow-up search starts at the last byte the candidate rule would consume, because a
    // rule beginning there would overlap it.
    int c0 = word[i + k - 1];
    // Rules sharing a first byte lie next to each other from sal_first[c0] on. A negative index
    // means there are none, and the run ends at another first byte or at a rule with lead_len 0.
    for (int n = lp->sal_first[c0]; n >= 0 && n < lp->sal_items.count && rules[n].lead_len > 0
                                    && rules[n].lead[0] == c0;
         ++n) {
        const spell_sal_rec *r = &rules[n];
        int ll = r->lead_len;
        if (ll > 1 && std::strncmp(reinterpret_cast<const char *>(word + i + k),
                                   reinterpret_cast<const char *>(r->lead + 1), ll - 1) != 0)
            continue;
        // k0 is the length, counted from i, that both rules cover together, the shared byte
        // counted once. With k 2 and a follow-up lead of 2 bytes it is 3, so word + i + k0 is the
        // first byte after both.
        int k0 = ll + k - 1;
        if (r->one_of != nullptr) {
            if (word[i + k0] == '\0' || std::strchr(reinterpret_cast<const char *>(r->one_of), word[i + k0]) == nullptr)
                continue;
            ++k0;
        }
        const char_u *s = r->rule_flags;
        // Dashes and '<' are only stepped over to reach the priority digit; they change neither k0
        // nor the outcome here.
        while (*s == '-')
            ++s;
        if (*s == '<')
            ++s;
        *p0 = 5;
        // A rule without a digit has priority 5.
        if (*s >= '0' && *s <= '9')
            *p0 = *s++ - '0';
        // Only a rule with no condition left, or with '$' at the end of the word, can win. One
        // with '^' is refused, since the overlap starts inside or at the end of another match.
        if (!(*s == '\0' || (*s == '$' && !sal_word_char(word + i + k0))))
            continue;
        // k0 equals k when the follow-up lead is a single byte without a one_of set: it matches
        // nothing beyond the candidate and so is no reason to reject it. An equal priority is
        // enough to win.
        if (k0 == k || *p0 < pri)
            continue;
        return 1;
    }
    return 0;
}

// Folds a case-folded word with the SAL rules into out.
static void sal_fold(spell_lang_rec *lp, const char_u *inword, char_u *out)
{
    // The rules work on a private copy because '<' and "^^" rules rewrite the text while it is
    // being folded.
    char_u word[SPELL_WORD_MAX];
    int wi = 0;
    // With sal_remove_accents, bytes that are not word characters are left out and each run of
    // blanks shrinks to one space. Otherwise the text is copied unchanged, cut off at the buffer
    // size.
    if (lp->sal_remove_accents) {
        for (const char_u *s = inword; *s != '\0' && wi < SPELL_WORD_MAX - 1;) {
            if (is_blank_byte(*s)) {
                word[wi++] = ' ';
                while (is_blank_byte(*s))
                    ++s;
            } else {
                if (spell_is_word_char_nmw(s))
                    word[wi++] = *s;
                ++s;
            }
        }
    } else {
        for (; inword[wi] != '\0' && wi < SPELL_WORD_MAX - 1; ++wi)
            word[wi] = inword[wi];
    }
    word[wi] = '\0';

    const spell_sal_rec *rules = static_cast<const spell_sal_rec *>(lp->sal_items.data);
    // These live across loop turns. p0 tells whether the current byte may be written (only at 0),
    // k is the length of the match tried last, and z is set while the text at i comes from a '<'
    // replacement.
    int ri = 0, i = 0, k = 0, p0 = -333, z = 0;
    int c;
    while ((c = word[i]) != '\0') {
        int done = 0;
        int n = lp->sal_first[c];
        if (n >= 0) {
            // Rules are tried in stored order and the first one that passes every test is used, so
            // their order in sal_items matters.
            for (; n < lp->sal_items.count && rules[n].lead_len > 0 && rules[n].lead[0] == c; ++n) {
                const spell_sal_rec *r = &rules[n];
                k = r->lead_len;
                if (k > 1 && std::strncmp(reinterpret_cast<const char *>(word + i + 1),
                                          reinterpret_cast<const char *>(r->lead + 1), k - 1) != 0)
                    continue;
                if (r->one_of != nullptr) {
                    if (word[i + k] == '\0'
                        || std::strchr(reinterpret_cast<const char *>(r->one_of), word[i + k]) == nullptr)
                        continue;
                    // The byte matched by one_of belongs to the match and is consumed along with
                    // the lead.
                    ++k;
                }
                const char_u *s = r->rule_flags;
                p0 = *s;
                // k0 keeps the full match length for the end-of-word tests, while each '-' takes
                // one byte off k, the part that is consumed. A two-byte lead with one '-' has k0 2
                // and k 1, so its second byte is folded again on its own. k does not drop below 1.
                int k0 = k;
                while (*s == '-' && k > 1) {
                    --k;
                    ++s;
                }
                if (*s == '<')
                    ++s;
                int pri = 5;
                if (*s >= '0' && *s <= '9')
                    pri = *s++ - '0';
                // Skipping one '^' lets "^^" pass the same start test as "^"; its extra effect is
                // found later by searching the flags again.
                if (*s == '^' && s[1] == '^')
                    ++s;
                // A rule applies without a condition, at the start of a word ('^'), at the start
                // and end together ("^$"), or at the end only ('$'). The last also needs a word
                // character before the match, so a plain '$' rule does not apply at i 0.
                int applies = *s == '\0'
                              || (*s == '^' && (i == 0 || !(word[i - 1] == ' ' || sal_word_char(word + i - 1)))
                                  && (s[1] != '$' || !sal_word_char(word + i + k0)))
                              || (*s == '$' && i > 0 && sal_word_char(word + i - 1) && !sal_word_char(word + i + k0));
                if (!applies)
                    continue;
                // A longer match gives way when a rule starting at its last byte reads further
                // with at least equal priority. p0 still holds the first flag byte here, so rules
                // whose flags begin with '-' are exempt.
                if (lp->sal_followup && k > 1 && p0 != '-' && word[i + k] != '\0'
                    && sal_followup_wins(lp, word, i, k, pri, &p0))
                    continue;

                // Use the rule.
                const char_u *to = r->to != nullptr ? r->to : reinterpret_cast<const char_u *>("");
                // From here p0 is 1 for a '<' rule and 0 for others, which is what the write step
                // at the end of the loop tests.
                p0 = std::strchr(reinterpret_cast<const char *>(r->rule_flags), '<') != nullptr;
                // z permits one replacement in a row at the same place. Without it, two '<' rules
                // that rewrite into each other would loop forever.
                if (p0 == 1 && z == 0) {
                    // Replace the match in the word and look at it again.
                    if (ri > 0 && *to != '\0' && (out[ri - 1] == c || out[ri - 1] == *to))
                        --ri;
                    // The replacement is written over the word in place and stops at its NUL. If
                    // it is shorter than the match the tail moves up: with k 3 and one byte
                    // written, the text at i + 3 moves to i + 1.
                    int j = 0;
                    for (; to[j] != '\0' && word[i + j] != '\0'; ++j)
                        word[i + j] = to[j];
                    if (k > j)
                        std::memmove(word + i + j, word + i + k, std::strlen(reinterpret_cast<char *>(word + i + k)) + 1);
                    // done skips the write and the step forward, so the next turn folds the
                    // rewritten text at the same i.
                    done = z = 1;
                    c = word[i];
                } else {
                    // i now stands on the last consumed byte; the ++i at the end of the loop, or
                    // the + 1 in the "^^" case, moves past it.
                    i += k - 1;
                    z = 0;
                    int tl = static_cast<int>(std::strlen(reinterpret_cast<const char *>(to)));
                    // All but the last byte of the replacement go out here, and repeats are
                    // dropped whatever sal_collapse says. The last byte is left in c for the write
                    // step below; for "ks", 'k' is written here and 's' there. An empty
                    // replacement makes c NUL, so nothing is written.
                    for (int j = 0; j + 1 < tl && ri < SPELL_WORD_MAX - 1; ++j)
                        if (ri == 0 || out[ri - 1] != to[j])
                            out[ri++] = to[j];
                    c = tl > 0 ? to[tl - 1] : '\0';
                    if (std::strstr(reinterpret_cast<const char *>(r->rule_flags), "^^") != nullptr) {
                        if (c != '\0' && ri < SPELL_WORD_MAX - 1)
                            out[ri++] = static_cast<char_u>(c);
                        // Everything up to the end of the match is cut off and i restarts at 0, so
                        // the rest is folded as if a new word began there and '^' rules can match
                        // again. out keeps what was already folded.
                        std::memmove(word, word + i + 1, std::strlen(reinterpret_cast<char *>(word + i + 1)) + 1);
                        i = 0;
                        done = 1;
                    }
                }
                break;
            }
        } else if (is_blank_byte(c)) {
            c = ' ';
            k = 1;
        }
        // k is cleared after each ordinary step, so a byte without rules then arrives with k 0 and
        // is dropped, while a blank sets k to 1 to be kept. sal_collapse governs repeats only for
        // this write.
        if (!done) {
            if (k != 0 && p0 == 0 && c != '\0' && ri < SPELL_WORD_MAX - 1
                && !(lp->sal_collapse && ri > 0 && out[ri - 1] == c))
                out[ri++] = static_cast<char_u>(c);
            ++i;
            z = 0;
            k = 0;
        }
    }
    out[ri] = '\0';
}

// The sound-folded form of word into out (SPELL_WORD_MAX bytes). folded
// says word is case-folded already (SOFO folds the word as it is).
void sound_fold(spell_lang_rec *lp, const char_u *word, int folded, char_u *out)
{
    assert(lp != nullptr && word != nullptr && out != nullptr);
    if (lp->sofo_mode) {
        sofo_fold(lp, word, out);
        return;
    }
    char_u fword[SPELL_WORD_MAX];
    // The SAL rules are matched byte for byte, so the word must be case-folded first. A word too
    // long for fword is cut to SPELL_WORD_MAX - 1 bytes.
    if (!folded) {
        int len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(word)));
        if (len >= SPELL_WORD_MAX)
            len = SPELL_WORD_MAX - 1;
        spell_casefold(len, SPELL_WORD_MAX, fword, word);
        word = fword;
    }
    sal_fold(lp, word, out);
}

// soundfold(): word sound-folded by the first language of the current
// buffer that folds sounds, or a copy of word; a new string (NULL without
// memory).
char_u *spell_sound_fold_word(const char_u *word)
{
    window_rec *wp = current_window;
    syn_block_rec *b = wp != nullptr ? spell_block_of(wp) : nullptr;
    // All these conditions must hold before the language list is looked at; without spell checking
    // the word comes back unfolded.
    if (wp != nullptr && wp->options.p_spell && b != nullptr && b->p_spl != nullptr && *b->p_spl != '\0') {
        const spell_langp_rec *e = static_cast<const spell_langp_rec *>(b->spell_langs.data);
        for (int i = 0; i < b->spell_langs.count; ++i) {
            if (e[i].lang->has_sound) {
                char_u out[SPELL_WORD_MAX];
                sound_fold(e[i].lang, word, 0, out);
                return str_dup(out);
            }
        }
    }
    return str_dup(word);
}

// Builds the MAP table from "/"-separated groups: every byte of a group maps
// to the group's first byte. An empty or absent text clears it.
void spell_set_map(spell_lang_rec *lp, const char_u *map)
{
    // Zero marks a byte that is in no group, so entries from an earlier map must be cleared even
    // when the new text is empty.
    std::memset(lp->map_table, 0, sizeof lp->map_table);
    lp->has_map = map != nullptr && *map != '\0';
    int head = 0;
    for (const char_u *p = map; p != nullptr && *p != '\0'; ++p) {
        if (*p == '/') {
            head = 0;
            continue;
        }
        if (head == 0)
            head = *p;
        // The first byte maps to itself, so it compares like the others in its group. "ab/cd"
        // gives a and b the value 'a', c and d the value 'c'. A byte listed in two groups keeps
        // the later one.
        lp->map_table[*p] = static_cast<char_u>(head);
    }
}

// 1 when c1 belongs to a MAP group and c2 to the same group.
int map_chars_similar(spell_lang_rec *lp, int c1, int c2)
{
    if (lp == nullptr || !lp->has_map || c1 < 0 || c1 > 255 || c2 < 0 || c2 > 255)
        return 0;
    // The test for nonzero keeps two bytes that are both outside any group from counting as
    // similar.
    return lp->map_table[c1] != 0 && lp->map_table[c1] == lp->map_table[c2];
}

static int streq(const char_u *a, const char_u *b)
{
    return std::strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b)) == 0;
}

static void skip_equal(const char_u **a, const char_u **b)
{
    // Moves the caller's pointers to the first difference, or to both NULs when the rest is equal;
    // the NUL test keeps them from running past the end.
    while (**a == **b && **a != '\0') {
        ++*a;
        ++*b;
    }
}

// 1 when a and b start with the same two bytes in swapped order.
static int swapped_pair(const char_u *a, const char_u *b)
{
    return a[0] != '\0' && b[0] != '\0' && a[0] == b[1] && a[1] == b[0];
}

// The cost of turning sound-folded bad into good with at most two edits, or
// SUG_SCORE_TOO_FAR.
int sound_distance(const char_u *good, const char_u *bad)
{
    int score = 0;
    // When just one word starts with '*', that star is dropped at a reduced cost, unless the
    // second bytes, or the third ones, already line up. The cost stays in score and is added to
    // whatever the rest of the comparison finds.
    if ((*bad == '*') != (*good == '*')
        && !(bad[1] == good[1] || (bad[1] != '\0' && good[1] != '\0' && bad[2] == good[2]))) {
        score = 2 * SUG_COST_DELETE / 3;
        if (*bad == '*')
            ++bad;
        else
            ++good;
    }
    // The lengths are taken after a star has been dropped. Each insert or delete changes the
    // length by one, so a difference over two cannot be bridged with two edits.
    long n = static_cast<long>(std::strlen(reinterpret_cast<const char *>(good)))
             - static_cast<long>(std::strlen(reinterpret_cast<const char *>(bad)));
    if (n < -2 || n > 2)
        return SUG_SCORE_TOO_FAR;
    // pl is the longer word and ps the shorter, so one set of tests covers both directions.
    const char_u *pl = n > 0 ? good : bad;
    const char_u *ps = n > 0 ? bad : good;
    skip_equal(&pl, &ps);
    if (n == 2 || n == -2) {
        // Both edits must be deletions from pl: drop one byte, skip what matches, drop another,
        // and the rest must be equal. For "abcd" and "bd" this drops 'a', passes 'b', drops 'c'
        // and ends on "d".
        ++pl;
        skip_equal(&pl, &ps);
        return streq(pl + 1, ps) ? score + 2 * SUG_COST_DELETE : SUG_SCORE_TOO_FAR;
    }
    if (n != 0) {
        if (streq(pl + 1, ps))
            return score + SUG_COST_DELETE;
        // One length step needs one deletion, so a second edit can only be a swap or a
        // substitution. First the deletion is taken at the first difference with the other edit
        // after it; the blocks below try the opposite order.
        const char_u *p = pl + 1, *q = ps;
        skip_equal(&p, &q);
        if (swapped_pair(p, q) && streq(p + 2, q + 2))
            return score + SUG_COST_DELETE + SUG_COST_SWAP;
        if (*q != '\0' && streq(p + 1, q + 1))
            return score + SUG_COST_DELETE + SUG_COST_SUBSTITUTE;
        // For "badxe" and "abde" the swap of "ba" comes first, then "d" matches and 'x' is
        // deleted.
        if (swapped_pair(pl, ps)) {
            p = pl + 2;
            q = ps + 2;
            skip_equal(&p, &q);
            if (*p != '\0' && streq(p + 1, q))
                return score + SUG_COST_DELETE + SUG_COST_SWAP;
        }
        if (*ps != '\0') {
            p = pl + 1;
            q = ps + 1;
            skip_equal(&p, &q);
            if (*p != '\0' && streq(p + 1, q))
                return score + SUG_COST_DELETE + SUG_COST_SUBSTITUTE;
        }
        return SUG_SCORE_TOO_FAR;
    }
    // The lengths are equal here, so reaching the end of one word means both ended without a
    // difference.
    if (*pl == '\0')
        return score;
    if (swapped_pair(pl, ps)) {
        const char_u *p = pl + 2, *q = ps + 2;
        if (streq(p, q))
            return score + SUG_COST_SWAP;
        skip_equal(&p, &q);
        if (swapped_pair(p, q) && streq(p + 2, q + 2))
            return score + 2 * SUG_COST_SWAP;
        // No NUL test is needed: the words have equal length and were found unequal above, so p
        // and q stand on a real difference.
        if (streq(p + 1, q + 1))
            return score + SUG_COST_SWAP + SUG_COST_SUBSTITUTE;
    }
    const char_u *p = pl + 1, *q = ps + 1;
    if (streq(p, q))
        return score + SUG_COST_SUBSTITUTE;
    skip_equal(&p, &q);
    if (swapped_pair(p, q) && streq(p + 2, q + 2))
        return score + SUG_COST_SUBSTITUTE + SUG_COST_SWAP;
    if (*p != '\0' && streq(p + 1, q + 1))
        return score + 2 * SUG_COST_SUBSTITUTE;
    // An insert and a delete, in either order.
    p = pl + 1;
    // Leaves a byte out of pl first and one out of ps later; the second attempt does it the other
    // way round. For "abcd" and "bcxd", 'a' is skipped, "bc" matches, 'x' is skipped and "d"
    // remains on both sides.
    q = ps;
    skip_equal(&p, &q);
    if (*q != '\0' && streq(p, q + 1))
        return score + SUG_COST_INSERT + SUG_COST_DELETE;
    p = pl;
    q = ps + 1;
    skip_equal(&p, &q);
    if (*p != '\0' && streq(p + 1, q))
        return score + SUG_COST_INSERT + SUG_COST_DELETE;
    return SUG_SCORE_TOO_FAR;
}

// The cost of substituting good byte gc for bad byte bc (they differ).
static int substitute_cost(spell_lang_rec *lp, int bc, int gc)
{
    // Case is tested before the MAP table, so two bytes that differ only in case get the case cost
    // even when they share a group.
    if (spell_state.spell_fold[bc] == spell_state.spell_fold[gc])
        return SUG_COST_CASE;
    if (map_chars_similar(lp, gc, bc))
        return SUG_COST_SIMILAR;
    return SUG_COST_SUBSTITUTE;
}

// The weighted edit distance from bad to good (lp may be NULL: no MAP).
// SUG_SCORE_TOO_FAR when the table cannot be allocated: a failure must not
// look like a perfect match.
int edit_distance(spell_lang_rec *lp, const char_u *bad, const char_u *good)
{
    // Both lengths count the NUL, and the table has one more row and column for the empty prefix.
    size_t badlen = std::strlen(reinterpret_cast<const char *>(bad)) + 1;
    size_t goodlen = std::strlen(reinterpret_cast<const char *>(good)) + 1;
    size_t cells = mem_size_mul(badlen + 1, goodlen + 1);
    uint16_t *cnt = cells == 0 ? nullptr : static_cast<uint16_t *>(lalloc_items(cells, sizeof(uint16_t), 1));
    if (cnt == nullptr)
        return SUG_SCORE_TOO_FAR;
    size_t w = goodlen + 1;
    // Cell (i, j) is the cost of turning the first i bytes of bad into the first j bytes of good.
    // Each cell needs the rows above it and the cell to its left, which fixes the loop order.
    auto at = [&](size_t i, size_t j) -> uint16_t & { return cnt[i * w + j]; };
    at(0, 0) = 0;
    for (size_t j = 1; j <= goodlen; ++j)
        at(0, j) = static_cast<uint16_t>(at(0, j - 1) + SUG_COST_INSERT);
    for (size_t i = 1; i <= badlen; ++i) {
        at(i, 0) = static_cast<uint16_t>(at(i - 1, 0) + SUG_COST_DELETE);
        for (size_t j = 1; j <= goodlen; ++j) {
            int bc = bad[i - 1], gc = good[j - 1];
            int v;
            // Equal bytes take the diagonal cost directly, and no other edit is considered for
            // that cell.
            if (bc == gc) {
                v = at(i - 1, j - 1);
            } else {
                v = at(i - 1, j - 1) + substitute_cost(lp, bc, gc);
                // A swap covers two bytes of each word, so it builds on the cell two rows and two
                // columns back.
                if (i > 1 && j > 1 && bc == good[j - 2] && bad[i - 2] == gc) {
                    int t = at(i - 2, j - 2) + SUG_COST_SWAP;
                    if (t < v)
                        v = t;
                }
                int t = at(i - 1, j) + SUG_COST_DELETE;
                if (t < v)
                    v = t;
                t = at(i, j - 1) + SUG_COST_INSERT;
                if (t < v)
                    v = t;
            }
            // Cells are 16 bits wide; a larger sum is held at 0xFFFF so that it does not wrap
            // round to a cheap-looking cost.
            at(i, j) = static_cast<uint16_t>(v < 0xFFFF ? v : 0xFFFF);
        }
    }
    // badlen and goodlen include the NUL, so the cell for the complete words is one less in each
    // direction.
    int result = at(badlen - 1, goodlen - 1);
    mem_free(cnt);
    return result;
}

// Limit of pending alternatives of edit_distance_limited.
constexpr int EDIT_STACK_MAX = 10;

// The edit distance from bad to good when it is at most limit, else
// SUG_SCORE_TOO_FAR; every alternative stops once it cannot beat the best.
int edit_distance_limited(spell_lang_rec *lp, const char_u *bad, const char_u *good, int limit)
{
    // A pending alternative: the positions to resume at in bad and good, and the score with its
    // delete or insert already added.
    struct pending_rec {
        int bi, gi, score;
    } stack[EDIT_STACK_MAX];
    int depth = 0;
    int bi = 0, gi = 0, score = 0;
    // minscore is an exclusive bound that drops as better results are found. With limit 200 it
    // starts at 201, so a score of 200 is accepted and 201 is not.
    int minscore = limit + 1;
    for (;;) {
        int bc, gc;
        int ended = 0;
        for (;;) {
            bc = bad[bi];
            gc = good[gi];
            if (bc != gc)
                break;
            if (bc == '\0') {
                if (score < minscore)
                    minscore = score;
                ended = 1;
                break;
            }
            ++bi;
            ++gi;
        }
        if (!ended) {
            if (gc == '\0' || bc == '\0') {
                // One word has ended, so every byte left in the other must be deleted or inserted.
                // The sum is given up as soon as it reaches minscore.
                const char_u *rest = gc == '\0' ? bad + bi : good + gi;
                int cost = gc == '\0' ? SUG_COST_DELETE : SUG_COST_INSERT;
                int reached = 1;
                for (; *rest != '\0'; ++rest) {
                    score += cost;
                    if (score >= minscore) {
                        reached = 0;
                        break;
                    }
                }
                if (reached)
                    minscore = score;
            } else {
                for (int round = 0; round <= 1; ++round) {
                    int s = score + (round == 0 ? SUG_COST_DELETE : SUG_COST_INSERT);
                    if (s >= minscore)
                        continue;
                    // Round 0 skips a byte of bad (a delete), round 1 a byte of good (an insert).
                    int b2 = bi + 1 - round, g2 = gi + round;
                    // When another SUG_COST_SIMILAR would already reach the bound, only an exact
                    // match of the two tails is accepted. That is checked on the spot, without
                    // using a stack slot.
                    if (s + SUG_COST_SIMILAR >= minscore) {
                        while (bad[b2] == good[g2]) {
                            if (bad[b2] == '\0') {
                                minscore = s;
                                break;
                            }
                            ++b2;
                            ++g2;
                        }
                    } else if (depth < EDIT_STACK_MAX) {
                        stack[depth++] = {b2, g2, s};
                    }
                }
                // A swap that fits the bound is followed at once, and substitution is not tried at
                // this position. The delete and insert stacked above stay pending.
                if (score + SUG_COST_SWAP < minscore && good[gi + 1] == bc && bad[bi + 1] == gc) {
                    bi += 2;
                    gi += 2;
                    score += SUG_COST_SWAP;
                    continue;
                }
                score += substitute_cost(lp, bc, gc);
                if (score < minscore) {
                    ++bi;
                    ++gi;
                    continue;
                }
            }
        }
        // This path is finished or too costly. The alternative stacked last is resumed next,
        // measured against the minscore reached so far.
        if (depth == 0)
            break;
        --depth;
        bi = stack[depth].bi;
        gi = stack[depth].gi;
        score = stack[depth].score;
    }
    // minscore is still limit + 1 when no path got within the limit.
    return minscore > limit ? SUG_SCORE_TOO_FAR : minscore;
}
