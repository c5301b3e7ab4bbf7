// The suggestion engine: collects replacement candidates for a misspelled
// word from the methods of 'spellsuggest' (the edit and sound-alike walks
// through the word trees, an expression, suggestion files), scores them
// again by how they sound, tests them with the checker, sorts and cuts.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "script/evalsvc.h"
#include "script/value.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/spellsug.h"

// Longest line of a "file:" suggestion list.
constexpr int SUG_FILE_LINE_MAX = 500;
// Score of the single word offered for a word typed twice.
constexpr int SUG_SCORE_REPEAT = SUG_COST_REPLACE * 3 / 4;
// Limit of the sound-alike total: three times the initial word limit.
constexpr int SUG_LIMIT_SOUND_TOTAL = 3 * SUG_LIMIT_INITIAL;

// A set "expr:" evaluation is running (an expression may ask again).
static int expr_running = 0;

static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// The pointer holds only until the list grows or is sorted, since both can move the entries.
static suggestion_rec *sug_at(grow_array_rec *list, int i) { return static_cast<suggestion_rec *>(list->data) + i; }

// How many candidates a run keeps when it cleans the list (it cleans it
// when it holds 50 more).
int candidates_clean_count(const suggestion_state_rec *su)
{
    // With max_count 25 this gives 150, so candidate_add cleans at the 201st entry; with 200 it
    // gives 220 and cleans at the 271st. The slack of 50 spares a sort for each added word.
    return su->max_count < 130 ? 150 : su->max_count + 20;
}

// The sound-folded bad word as lp hears it, into buf when it is not the
// stored one.
static const char_u *bad_sound_of(suggestion_state_rec *su, spell_lang_rec *lp, char_u *buf)
{
    // The result points either into su or at buf, so the caller's buf has to live as long as the
    // result is used.
    if (lp == su->sound_language)
        return su->sound_bad_word;
    sound_fold(lp, su->folded_bad_word, 1, buf);
    return buf;
}

// How the candidate sounds compared with the bad word (sound-folded as
// badsound by lp): sound_distance of the two, or SUG_SCORE_TOO_FAR.
static int candidate_sound_score(suggestion_state_rec *su, const suggestion_rec *stp, spell_lang_rec *lp,
                                 const char_u *badsound)
{
    char_u badsound2[SPELL_WORD_MAX];
    // The candidate replaces more than the bad word, so the bad side has to be folded again with
    // the extra text in it; the badsound passed in covers the bad word alone.
    if (stp->replaced_length > su->bad_length) {
        char_u fword[SPELL_WORD_MAX];
        if (!spell_casefold(stp->replaced_length, SPELL_WORD_MAX, fword, su->bad_text))
            return SUG_SCORE_TOO_FAR;
        int blank_after = su->bad_text[su->bad_length] == ' ' || su->bad_text[su->bad_length] == '\t';
        // A candidate without a blank that reaches over one joins two words, and the blank must
        // not count as a difference in sound. For "some one" with bad word "some", the candidate
        // "someone" is stored as "some" for the five bytes "some "; with the blank dropped both
        // sides fold from "some".
        if (blank_after && std::strchr(reinterpret_cast<const char *>(stp->word), ' ') == nullptr) {
            char_u *d = fword;
            for (const char_u *s = fword; *s != '\0'; ++s)
                if (*s != ' ' && *s != '\t')
                    *d++ = *s;
            *d = '\0';
        }
        sound_fold(lp, fword, 1, badsound2);
        badsound = badsound2;
    }
    char_u good[SPELL_WORD_MAX];
    int n = stp->word_length;
    if (n >= SPELL_WORD_MAX)
        return SUG_SCORE_TOO_FAR;
    std::memcpy(good, stp->word, static_cast<size_t>(n));
    // candidate_add cuts off the tail the word shares with the bad text, so it is put back before
    // folding. "hello" for "helo" is stored as "hel" replacing 2 bytes; adding the remaining "lo"
    // gives "hello" again.
    if (stp->replaced_length < su->bad_length) {
        int rest = su->bad_length - stp->replaced_length;
        if (n + rest >= SPELL_WORD_MAX)
            return SUG_SCORE_TOO_FAR;
        std::memcpy(good + n, su->bad_text + stp->replaced_length, static_cast<size_t>(rest));
        n += rest;
    }
    good[n] = '\0';
    char_u goodsound[SPELL_WORD_MAX];
    sound_fold(lp, good, 0, goodsound);
    return sound_distance(goodsound, badsound);
}

// Combines the score of a candidate not scored by sound yet with its
// sound-alike score.
static void candidate_rescore(suggestion_state_rec *su, suggestion_rec *stp)
{
    spell_lang_rec *lp = stp->language;
    // Entries without a language or without sound data keep their plain score and stay unmarked.
    // The sound_scored test keeps the sound from being mixed in twice, which lets
    // candidates_rescore run again over a list that has grown in the meantime.
    if (lp == nullptr || !lp->has_sound || stp->sound_scored)
        return;
    char_u buf[SPELL_WORD_MAX];
    int s = candidate_sound_score(su, stp, lp, bad_sound_of(su, lp, buf));
    // A word that sounds too different stays in the list with a large but finite sound cost, so
    // that the mix below remains usable.
    if (s == SUG_SCORE_TOO_FAR)
        s = SUG_COST_BIG;
    stp->sound_score = s;
    // Spelling weighs three times as much as sound: a score of 93 with a sound score of 60 becomes
    // (279 + 60) / 4 = 84, rounded down.
    stp->score = (stp->score * 3 + s) / 4;
    stp->sound_scored = 1;
}

static void candidates_rescore(suggestion_state_rec *su)
{
    if (su->sound_language == nullptr)
        return;
    for (int i = 0; i < su->suggestions.count; ++i)
        candidate_rescore(su, sug_at(&su->suggestions, i));
}

// Adds word as a replacement of badlen bytes of the bad text to list, or
// gives an entry for the same change the lower score. Returns 1 when the
// word was taken or merged.
int candidate_add(suggestion_state_rec *su, grow_array_rec *list, const char_u *word, int badlen, int score,
                  int sound_score, int sound_scored, spell_lang_rec *lp, int against_sound)
{
    int goodlen = static_cast<int>(ulen(word));
    // Drops the tail shared with the bad text, so that the same change reached with different
    // replaced lengths ends up as one entry. "hello" for "helo" loses "o" and one "l" on both
    // sides and becomes "hel" for the first 2 bytes. Code that needs the whole word has to add the
    // text after replaced_length again.
    while (goodlen > 0 && badlen > 0 && word[goodlen - 1] == su->bad_text[badlen - 1]) {
        --goodlen;
        --badlen;
    }
    // Nothing is left on either side, so the word equals the text it would replace and is no
    // suggestion. One side alone may be empty: an empty word with a length deletes text.
    if (goodlen == 0 && badlen == 0)
        return 0;
    for (int i = 0; i < list->count; ++i) {
        suggestion_rec *stp = sug_at(list, i);
        if (stp->word_length != goodlen || stp->replaced_length != badlen
            || std::memcmp(stp->word, word, static_cast<size_t>(goodlen)) != 0)
            continue;
        if (stp->language == nullptr)
            stp->language = lp;
        // A score with sound mixed in can't be compared with a plain one, so the plain side is
        // rescored first. For the new word this happens on a stack copy that borrows the stored
        // word, which is the same text. If the language has no sound data, the scores are compared
        // as they are.
        if (stp->sound_scored && !sound_scored) {
            suggestion_rec tmp = *stp;
            tmp.score = score;
            tmp.language = lp;
            tmp.sound_scored = 0;
            candidate_rescore(su, &tmp);
            if (tmp.sound_scored) {
                score = tmp.score;
                sound_score = tmp.sound_score;
                sound_scored = 1;
            }
        } else if (!stp->sound_scored && sound_scored) {
            candidate_rescore(su, stp);
        }
        if (score < stp->score) {
            stp->score = score;
            stp->sound_score = sound_score;
            stp->sound_scored = static_cast<int16_t>(sound_scored);
        }
        return 1;
    }
    if (!grow_array_reserve(1, list))
        return 0;
    // The list owns this copy, and free_list, candidates_test and candidates_cleanup free it when
    // the entry goes. The count is raised after both allocations have succeeded, so a failure
    // leaves the list as it was.
    char_u *copy = str_dup_len(static_cast<size_t>(goodlen), word);
    if (copy == nullptr)
        return 0;
    suggestion_rec *stp = sug_at(list, list->count++);
    std::memset(stp, 0, sizeof *stp);
    stp->word = copy;
    stp->word_length = static_cast<int16_t>(goodlen);
    stp->replaced_length = static_cast<int16_t>(badlen);
    stp->score = score;
    stp->sound_score = sound_score;
    stp->sound_scored = static_cast<int16_t>(sound_scored);
    stp->language = lp;
    // Cleaning also lowers the limit to the score of the worst entry kept, so later finds have to
    // do better. against_sound tells which limit the scores of this list were held to:
    // max_sound_score for the mixed scores of add_sound_suggest, else max_score. Entries have
    // moved or gone afterwards, and stp must not be used again.
    if (list->count > candidates_clean_count(su) + 50) {
        if (against_sound)
            su->max_sound_score =
                static_cast<int16_t>(candidates_cleanup(list, su->max_sound_score, candidates_clean_count(su)));
        else
            su->max_score = static_cast<int16_t>(candidates_cleanup(list, su->max_score, candidates_clean_count(su)));
    }
    return 1;
}

// Puts word among the words never offered.
void candidate_ban(suggestion_state_rec *su, const char_u *word)
{
    // The table takes over the copy when hash_add succeeds; suggestions_free releases it together
    // with the table.
    hash_item_rec *hi = hash_find_key(&su->banned, word);
    if (!hash_item_is_empty(hi))
        return;
    char_u *copy = str_dup(word);
    if (copy != nullptr && !hash_add(&su->banned, copy))
        mem_free(copy);
}

static void free_list(grow_array_rec *list)
{
    for (int i = 0; i < list->count; ++i)
        mem_free(sug_at(list, i)->word);
    grow_array_clear(list);
}

// Removes the candidates the checker marks in any way.
void candidates_test(suggestion_state_rec *su, grow_array_rec *list)
{
    const char_u *rest_base = su->bad_text;
    // Going backwards lets an entry be removed without skipping the one that moves into its place.
    for (int i = list->count - 1; i >= 0; --i) {
        suggestion_rec *stp = sug_at(list, i);
        char_u longword[SPELL_WORD_MAX + 1];
        size_t n = static_cast<size_t>(stp->word_length);
        if (n > SPELL_WORD_MAX)
            n = SPELL_WORD_MAX;
        // The checker gets the candidate followed by the text after the replaced part, which
        // restores the cut-off tail and shows the word in its surroundings. The extra byte of
        // longword leaves room for the NUL when the buffer is filled.
        std::memcpy(longword, stp->word, n);
        str_copy_max(SPELL_WORD_MAX - n, rest_base + stp->replaced_length, longword + n);
        // HLO_COUNT serves as "no mark": if attr still holds it after the call, the checker had no
        // complaint and the candidate stays.
        int attr = HLO_COUNT;
        spell_check_word_at(0, nullptr, &attr, longword, current_window);
        if (attr != HLO_COUNT) {
            mem_free(stp->word);
            --list->count;
            std::memmove(stp, stp + 1, static_cast<size_t>(list->count - i) * sizeof *stp);
        }
    }
}

static int ascii_casecmp(const char_u *a, const char_u *b)
{
    for (;; ++a, ++b) {
        int ca = *a >= 'A' && *a <= 'Z' ? *a + 32 : *a;
        int cb = *b >= 'A' && *b <= 'Z' ? *b + 32 : *b;
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Order for qsort: lower score first, then lower sound score, then the word without regard to
// ASCII case, which gives equal scores a stable looking order.
static int compare_candidates(const void *a, const void *b)
{
    const suggestion_rec *p = static_cast<const suggestion_rec *>(a);
    const suggestion_rec *q = static_cast<const suggestion_rec *>(b);
    if (p->score != q->score)
        return p->score < q->score ? -1 : 1;
    if (p->sound_score != q->sound_score)
        return p->sound_score < q->sound_score ? -1 : 1;
    return ascii_casecmp(p->word, q->word);
}

// Sorts the list and keeps its first keep entries; the new limit is the
// score of the last one kept when some were dropped, else limit.
int candidates_cleanup(grow_array_rec *list, int limit, int keep)
{
    if (list->count > 0)
        std::qsort(list->data, static_cast<size_t>(list->count), sizeof(suggestion_rec), compare_candidates);
    // A keep of 0 cuts nothing. The list is sorted by now, so the entries past keep are the worst
    // ones, and their words are freed before the count drops.
    if (keep > 0 && list->count > keep) {
        for (int i = keep; i < list->count; ++i)
            mem_free(sug_at(list, i)->word);
        list->count = keep;
        return sug_at(list, keep - 1)->score;
    }
    return limit;
}

// Frees what a run collected.
void suggestions_free(suggestion_state_rec *su)
{
    free_list(&su->suggestions);
    free_list(&su->sound_suggestions);
    // The banned keys start at the beginning of their allocation, hence the offset 0. Setting the
    // table up again leaves it empty and usable.
    hash_free_array_keys(0, &su->banned);
    hash_setup(&su->banned);
}

// The window's language entries.
static spell_langp_rec *lang_entries(int *count)
{
    syn_block_rec *b = spell_block_of(current_window);
    *count = b->spell_langs.count;
    return static_cast<spell_langp_rec *>(b->spell_langs.data);
}

// word in the case of the bad word into out.
static void in_bad_case(suggestion_state_rec *su, const char_u *word, char_u *out)
{
    word_case_apply(word, out, static_cast<uint32_t>(su->bad_case));
}

// A word typed twice: the single word for the whole text.
static void suggest_repeated_word(suggestion_state_rec *su)
{
    const char_u *w = su->folded_bad_word;
    const char_u *p = spell_skip_word_chars(current_window, w);
    size_t len = static_cast<size_t>(p - w);
    if (len == 0 || (*p != ' ' && *p != '\t'))
        return;
    const char_u *q = p;
    while (*q == ' ' || *q == '\t')
        ++q;
    // The second word has to match the first and end the text. For "the the" len is 3 and q points
    // at the second "the", so "the" is offered for all 7 bytes; candidate_add then cuts the shared
    // "the" and stores an empty word replacing "the ".
    if (std::strncmp(reinterpret_cast<const char *>(w), reinterpret_cast<const char *>(q), len) != 0 || q[len] != '\0')
        return;
    char_u first[SPELL_WORD_MAX], out[SPELL_WORD_MAX];
    std::memcpy(first, w, len);
    first[len] = '\0';
    in_bad_case(su, first, out);
    candidate_add(su, &su->suggestions, out, su->bad_length, SUG_SCORE_REPEAT, 0, 1, su->sound_language, 0);
}

// The "double" method after the edit walk: the candidates that sound
// alike go to the sound list scored by sound only.
static void double_sound_list(suggestion_state_rec *su)
{
    spell_lang_rec *lp = su->sound_language;
    if (lp == nullptr)
        return;
    for (int i = 0; i < su->suggestions.count; ++i) {
        suggestion_rec *stp = sug_at(&su->suggestions, i);
        int s = candidate_sound_score(su, stp, lp, su->sound_bad_word);
        if (s < SUG_SCORE_TOO_FAR) {
            // The new entry goes to the other list, so stp stays valid during the call. The word
            // has its tail cut off already and is passed on with its own replaced length, so
            // candidate_add finds nothing more to cut.
            char_u w[SPELL_WORD_MAX];
            str_copy_max(stp->word_length < SPELL_WORD_MAX ? static_cast<size_t>(stp->word_length) : SPELL_WORD_MAX - 1,
                         stp->word, w);
            candidate_add(su, &su->sound_suggestions, w, stp->replaced_length, s, 0, 0, lp, 0);
        }
    }
}

// The "double" method at the end: both lists scored, tested, cleaned and
// merged taking one of each in turn.
static void double_combine(suggestion_state_rec *su)
{
    spell_lang_rec *lp = su->sound_language;
    if (lp == nullptr) {
        su->max_score = static_cast<int16_t>(candidates_cleanup(&su->suggestions, su->max_score, su->max_count));
        return;
    }
    // Puts the spelling list on the 3 to 1 mix of spelling and sound, so that its order takes both
    // into account.
    for (int i = 0; i < su->suggestions.count; ++i) {
        suggestion_rec *stp = sug_at(&su->suggestions, i);
        int s = candidate_sound_score(su, stp, lp, su->sound_bad_word);
        if (s == SUG_SCORE_TOO_FAR)
            s = SUG_COST_BIG;
        stp->sound_score = s;
        stp->score = (stp->score * 3 + s) / 4;
    }
    for (int i = 0; i < su->sound_suggestions.count; ++i) {
        suggestion_rec *stp = sug_at(&su->sound_suggestions, i);
        char_u bad[SPELL_WORD_MAX];
        str_copy_max(static_cast<size_t>(su->bad_length), su->bad_text, bad);
        char_u good[SPELL_WORD_MAX];
        str_copy_max(SPELL_WORD_MAX - 1, stp->word, good);
        // Entries of the sound list carry a sound score so far. The edit distance is mixed in with
        // a weight of one eighth: a sound score of 40 and a distance of 96 give (280 + 96) / 8 =
        // 47.
        int d = edit_distance(lp, bad, good);
        stp->sound_score = d;
        stp->score = d == SUG_SCORE_TOO_FAR ? (stp->score * 7 + SUG_COST_BIG * 7) / 8 : (stp->score * 7 + d) / 8;
        stp->sound_list_scored = 1;
    }
    // Testing comes before the cut, so that words the checker rejects don't use up places among
    // the max_count kept.
    candidates_test(su, &su->suggestions);
    candidates_cleanup(&su->suggestions, su->max_score, su->max_count);
    candidates_test(su, &su->sound_suggestions);
    candidates_cleanup(&su->sound_suggestions, su->max_score, su->max_count);

    grow_array_rec merged;
    grow_array_init_sized(sizeof(suggestion_rec), 10, &merged);
    int n = su->suggestions.count > su->sound_suggestions.count ? su->suggestions.count
                                                                : su->sound_suggestions.count;
    // Taking turns lets neither list crowd out the other: A, B from spelling and X from sound come
    // out as A, X, B. Once the shorter list has run out, the rest comes from the longer one.
    for (int i = 0; i < n && merged.count < su->max_count; ++i) {
        for (int l = 0; l < 2 && merged.count < su->max_count; ++l) {
            grow_array_rec *src = l == 0 ? &su->suggestions : &su->sound_suggestions;
            if (i >= src->count)
                continue;
            suggestion_rec *stp = sug_at(src, i);
            int dup = 0;
            for (int j = 0; j < merged.count && !dup; ++j) {
                suggestion_rec *m = sug_at(&merged, j);
                dup = m->word_length == stp->word_length && m->replaced_length == stp->replaced_length
                      && std::memcmp(m->word, stp->word, static_cast<size_t>(stp->word_length)) == 0;
            }
            if (dup || !grow_array_reserve(1, &merged))
                continue;
            *sug_at(&merged, merged.count++) = *stp;
            // The entry was copied with its word pointer, so merged owns the string now. Clearing
            // it here keeps free_list below from freeing it; words skipped as duplicates are still
            // freed there.
            stp->word = nullptr;
        }
    }
    free_list(&su->suggestions);
    free_list(&su->sound_suggestions);
    grow_array_init_sized(sizeof(suggestion_rec), 10, &su->sound_suggestions);
    su->suggestions = merged;
}

// A sound-folded word found by the sound-alike walk with its sound score:
// the good words that fold to it become candidates, scored by how they are
// spelled and how they sound.
void add_sound_suggest(suggestion_state_rec *su, const char_u *sound_word, int sound_score, spell_langp_rec *lpe)
{
    spell_lang_rec *lp = lpe->lang;
    if (lp->sug_buffer == nullptr)
        return;
    // sound_done remembers the sound words already handled, each with its best score stored in the
    // four bytes before the key. A word met again is worked through again only when its new score
    // is lower.
    hash_item_rec *hi = hash_find_key(&lp->sound_done, sound_word);
    if (!hash_item_is_empty(hi)) {
        int32_t *best = reinterpret_cast<int32_t *>(hi->key - sizeof(int32_t));
        if (sound_score >= *best)
            return;
        *best = sound_score;
    } else {
        size_t n = ulen(sound_word);
        char_u *rec = static_cast<char_u *>(mem_alloc(sizeof(int32_t) + n + 1));
        if (rec != nullptr) {
            int32_t v = sound_score;
            std::memcpy(rec, &v, sizeof v);
            std::memcpy(rec + sizeof v, sound_word, n + 1);
            // When the word can't be remembered its record is freed and the work goes on; the cost
            // is that it may be handled again.
            if (!hash_add(&lp->sound_done, rec + sizeof v))
                mem_free(rec);
        }
    }
    int32_t sfwordnr = sound_word_number(lp, sound_word);
    if (sfwordnr < 0) {
        emsg_show_str("E685: Internal error: %s", "add_sound_suggest()");
        return;
    }
    // Sound words are numbered from 0 and buffer lines from 1, so the word with number n has its
    // list of good words in line n + 1.
    if (sfwordnr + 1 > lp->sug_buffer->line_store.line_count)
        return;
    char_u *line = str_dup(ml_get(lp->sug_buffer, sfwordnr + 1, 0));
    if (line == nullptr)
        return;
    uint32_t orgnr = 0;
    for (const char_u *p = line; *p != '\0' && !interrupt_flag;) {
        // The line holds the good word numbers as differences from the one before: decoded values
        // 5 and 3 stand for the words 5 and 8.
        orgnr += sug_number_decode(&p);
        char_u theword[SPELL_WORD_MAX];
        int64_t node = spell_word_by_number(lp, orgnr, theword);
        const spell_tree_rec *t = &lp->fold_tree;
        // bytes[node] is the number of siblings. The end entries, with byte 0, come first, and
        // each carries the flags of one variant of the word, so the loop stops at the first other
        // byte. With a negative node it runs once with flags 0.
        int len = node < 0 ? 1 : t->bytes[node];
        for (int i = 1; i <= len; ++i) {
            uint32_t flags = node < 0 ? 0 : t->indexes[node + static_cast<uint32_t>(i)];
            if (node >= 0 && t->bytes[node + static_cast<uint32_t>(i)] != 0)
                break;
            if (flags & SPELL_WF_NOSUGGEST)
                continue;
            char_u cword[SPELL_WORD_MAX];
            const char_u *word = theword;
            // A word with fixed capitals is looked up in its own spelling. Any other word takes on
            // the case of the bad word, added to what its flags demand.
            if (flags & SPELL_WF_KEEPCAP) {
                keep_case_lookup(lp, theword, cword);
                word = cword;
            } else {
                flags |= static_cast<uint32_t>(su->bad_case);
                if (flags & (SPELL_WF_ONECAP | SPELL_WF_ALLCAP | SPELL_WF_FIXCAP | SPELL_WF_KEEPCAP)) {
                    word_case_apply(theword, cword, flags);
                    word = cword;
                }
            }
            // Here the sound score is all that counts; double_combine adds the spelling at the
            // end.
            if (spellsuggest_flags & SPS_DOUBLE) {
                if (sound_score <= su->max_score)
                    candidate_add(su, &su->sound_suggestions, word, su->bad_length, sound_score, 0, 0, lp, 0);
                continue;
            }
            int total = 0;
            // Bits 16 to 23 of the flags are the regions the word belongs to; a word outside the
            // region in use costs extra but is still offered.
            if ((flags & SPELL_WF_REGION) && (((flags >> 16) & 0xff) & static_cast<uint32_t>(lpe->region_mask)) == 0)
                total += SUG_COST_REGION;
            if (spell_state.spell_isupper[word[0]] && !spell_state.spell_isupper[su->bad_word[0]]
                && spell_state.spell_fold[word[0]] != spell_state.spell_fold[su->bad_word[0]])
                total += SUG_COST_CASE / 2;
            // Turns the final mix around to get the largest edit distance worth computing. With
            // max_sound_score 300, a sound score of 60 and no extra cost it is (1200 - 60) / 3 =
            // 380, and indeed (380 * 3 + 60) / 4 = 300. The mixed score is tested again before the
            // word is added.
            int limit = (4 * su->max_sound_score - total - sound_score) / 3;
            int d = limit > SUG_LIMIT_INITIAL ? edit_distance(lp, su->bad_word, word)
                                              : edit_distance_limited(lp, su->bad_word, word, limit);
            if (d >= SUG_SCORE_TOO_FAR)
                continue;
            total = spell_score_common_word(lp, total + d, theword, 0);
            int score = (total * 3 + sound_score) / 4;
            if (score <= su->max_sound_score)
                candidate_add(su, &su->suggestions, word, su->bad_length, score, sound_score, 1, lp, 1);
        }
    }
    mem_free(line);
}

// The internal method: special cases, the edit walk and the sound-alike
// search.
static void suggest_internal(suggestion_state_rec *su, int interactive)
{
    sug_files_load();
    suggest_repeated_word(su);

    // The walk gets the folded bad word with the folded text after it, cut to fit the buffer, so
    // it can look past the end of the bad word.
    char_u fword[SPELL_WORD_MAX];
    str_copy_max(SPELL_WORD_MAX - 1, su->folded_bad_word, fword);
    size_t n = ulen(fword);
    const char_u *rest = su->bad_text + su->bad_length;
    size_t rl = ulen(rest);
    if (n + rl >= SPELL_WORD_MAX)
        rl = SPELL_WORD_MAX - 1 - n;
    spell_casefold(static_cast<int>(rl), static_cast<int>(SPELL_WORD_MAX - n), fword + n, rest);

    int count = 0;
    spell_langp_rec *entries = lang_entries(&count);
    for (int i = 0; i < count && !interrupt_flag; ++i)
        if (entries[i].lang->fold_tree.count != 0)
            suggestion_walk(su, &entries[i], fword, 0);

    if (spellsuggest_flags & SPS_DOUBLE)
        double_sound_list(su);

    if (!(spellsuggest_flags & SPS_FAST)) {
        // Sound finds are added with mixed scores, so the candidates of the edit walk are brought
        // to the same scale first.
        if (spellsuggest_flags & SPS_BEST)
            candidates_rescore(su);
        // Scores remembered from an earlier run would suppress finds in this one. The table is not
        // cleared between the rounds below, so a later round skips sound words that an earlier one
        // handled at the same or a better score.
        for (int i = 0; i < count; ++i)
            spell_sound_done_clear(entries[i].lang);
        static const int limits[] = {SUG_LIMIT_SOUND_1, SUG_LIMIT_SOUND_2, SUG_LIMIT_SOUND_3};
        su->max_sound_score = SUG_LIMIT_SOUND_TOTAL;
        for (int round = 0; round < 3 && !interrupt_flag; ++round) {
            // A further round is run only while the list holds fewer candidates than a cleaning
            // would keep.
            if (round > 0 && su->suggestions.count >= candidates_clean_count(su))
                break;
            // During the rounds max_score limits the sound score, while max_sound_score limits the
            // mixed one. Afterwards max_score takes over the mixed limit, which the final cleaning
            // starts from.
            su->max_score = static_cast<int16_t>(limits[round]);
            for (int i = 0; i < count && !interrupt_flag; ++i) {
                spell_lang_rec *lp = entries[i].lang;
                if (!lp->has_sound || lp->sound_tree.count == 0)
                    continue;
                char_u sword[SPELL_WORD_MAX];
                sound_fold(lp, su->folded_bad_word, 1, sword);
                suggestion_walk(su, &entries[i], sword, 1);
            }
        }
        su->max_score = su->max_sound_score;
        for (int i = 0; i < count; ++i)
            spell_sound_done_clear(entries[i].lang);
    }

    ui_poll_interrupt();
    // An interrupt in an interactive run ends the search but not the result: the waiting key is
    // dropped and the flag cleared, so what was found so far goes through the steps below.
    if (interactive && interrupt_flag) {
        if (typeahead_peek_any())
            typeahead_get_key();
        interrupt_flag = 0;
    }
    if (!(spellsuggest_flags & SPS_DOUBLE) && su->suggestions.count > 0) {
        if (spellsuggest_flags & SPS_BEST)
            candidates_rescore(su);
        candidates_test(su, &su->suggestions);
        su->max_score = static_cast<int16_t>(candidates_cleanup(&su->suggestions, su->max_score, su->max_count));
    }
}

// The "expr:" method: [word, score] items of the List the expression gives.
static void suggest_expr(suggestion_state_rec *su, const char_u *expr)
{
    list_rec *l = spellsuggest_expr_eval(su->bad_word, expr);
    if (l == nullptr)
        return;
    for (list_item_rec *li = l->first; li != nullptr; li = li->next) {
        if (li->value.type != TV_LIST)
            continue;
        char_u *p = nullptr;
        int score = spellsuggest_list_item(li->value.vval.list, &p);
        // A negative score rejects the item. candidate_add copies the word, so the list can be
        // released after the loop.
        if (score >= 0 && score <= su->max_score && p != nullptr)
            candidate_add(su, &su->suggestions, p, su->bad_length, score, 0, 1, su->sound_language, 0);
    }
    list_release(l);
    candidates_test(su, &su->suggestions);
    su->max_score = static_cast<int16_t>(candidates_cleanup(&su->suggestions, su->max_score, su->max_count));
}

// The "file:" method: lines "bad/good" whose bad part is the bad word in
// any ASCII case.
static void suggest_file(suggestion_state_rec *su, const char_u *fname)
{
    FILE *fd = std::fopen(reinterpret_cast<const char *>(fname), "r");
    if (fd == nullptr) {
        emsg_show_str(reinterpret_cast<const char_u *>("E484: Can't open file %s"), fname);
        return;
    }
    char_u line[SUG_FILE_LINE_MAX + 1];
    while (!interrupt_flag && std::fgets(reinterpret_cast<char *>(line), sizeof line, fd) != nullptr) {
        // The line is split at its first slash, so the good part may contain further slashes but
        // the bad part can't.
        char_u *slash = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(line), '/'));
        if (slash == nullptr)
            continue;
        *slash = '\0';
        if (ascii_casecmp(line, su->bad_word) != 0)
            continue;
        char_u *good = slash + 1;
        char_u *e = good;
        // The good part ends at the first control byte, which takes off the line break and
        // anything behind a tab; blanks stay, so it may be several words.
        while (*e >= ' ' || *e >= 0x80)
            ++e;
        *e = '\0';
        if (*good == '\0' || ulen(good) >= SPELL_WORD_MAX)
            continue;
        char_u cword[SPELL_WORD_MAX];
        // A good word without capitals follows the case of the bad word; one with capitals is
        // offered as written.
        if (spell_captype(good, nullptr) == 0) {
            in_bad_case(su, good, cword);
            good = cword;
        }
        candidate_add(su, &su->suggestions, good, su->bad_length, SUG_COST_FROM_FILE, 0, 1, su->sound_language, 0);
    }
    std::fclose(fd);
    candidates_test(su, &su->suggestions);
    su->max_score = static_cast<int16_t>(candidates_cleanup(&su->suggestions, su->max_score, su->max_count));
}

// Fills su with up to maxcount suggestions for the bad text at badptr
// (badlen bytes, or 0: the word the checker finds there).
void suggestions_find(const char_u *badptr, int badlen, suggestion_state_rec *su, int maxcount, int banbadword,
                      int need_cap, int interactive)
{
    // The lists and the table are set up before the first return, so suggestions_free can be
    // called on su whatever happens here.
    std::memset(su, 0, sizeof *su);
    grow_array_init_sized(sizeof(suggestion_rec), 10, &su->suggestions);
    grow_array_init_sized(sizeof(suggestion_rec), 10, &su->sound_suggestions);
    hash_setup(&su->banned);
    int count = 0;
    spell_langp_rec *entries = lang_entries(&count);
    // without a language every word passes the checker, so nothing could
    // be offered
    if (*badptr == '\0' || count == 0)
        return;
    // Only the pointer is kept, and the text behind the bad word is read as well, so it has to
    // stay unchanged while su is in use.
    su->bad_text = badptr;
    int attr = HLO_COUNT;
    if (badlen != 0)
        su->bad_length = static_cast<int16_t>(badlen);
    else
        su->bad_length = static_cast<int16_t>(spell_check_word_at(0, nullptr, &attr, badptr, current_window));
    if (su->bad_length > SPELL_WORD_MAX - 1)
        su->bad_length = SPELL_WORD_MAX - 1;
    su->max_count = static_cast<int16_t>(maxcount);
    su->max_score = SUG_LIMIT_INITIAL;
    std::memcpy(su->bad_word, badptr, static_cast<size_t>(su->bad_length));
    su->bad_word[su->bad_length] = '\0';
    spell_casefold(su->bad_length, SPELL_WORD_MAX, su->folded_bad_word, su->bad_word);
    su->bad_case = static_cast<int16_t>(spell_badword_captype(su->bad_word, su->bad_word + su->bad_length));
    if (need_cap)
        su->bad_case |= SPELL_WF_ONECAP;

    // The first language that has a sound language decides how the bad word sounds for the whole
    // run.
    for (int i = 0; i < count; ++i)
        if (entries[i].sound_lang != nullptr) {
            su->sound_language = entries[i].sound_lang;
            break;
        }
    if (su->sound_language != nullptr)
        sound_fold(su->sound_language, su->folded_bad_word, 1, su->sound_bad_word);

    // attr is untouched when the checker found no error or the caller gave the length. A word in
    // lower case may then just lack its capital, so "the" gets "The" as a candidate.
    if (!spell_state.spell_isupper[su->bad_word[0]] && attr == HLO_COUNT) {
        char_u cap[SPELL_WORD_MAX];
        word_case_apply(su->bad_word, cap, SPELL_WF_ONECAP);
        candidate_add(su, &su->suggestions, cap, su->bad_length, SUG_COST_CASE, 0, 1, su->sound_language, 0);
    }
    if (banbadword)
        candidate_ban(su, su->bad_word);

    // Works on a copy because the loop puts a NUL over each comma.
    char_u *sps = str_dup(opt_global.p_sps);
    if (sps == nullptr)
        return;
    int did_internal = 0;
    for (char_u *p = sps; *p != '\0';) {
        char_u *e = p;
        while (*e != '\0' && *e != ',')
            ++e;
        int last = *e == '\0';
        *e = '\0';
        if (std::strncmp(reinterpret_cast<char *>(p), "expr:", 5) == 0) {
            // An expression that asks for suggestions itself comes back here; its "expr:" items
            // are skipped, which stops endless recursion, while other methods still run.
            if (!expr_running) {
                ++expr_running;
                suggest_expr(su, p + 5);
                --expr_running;
            }
        } else if (std::strncmp(reinterpret_cast<char *>(p), "file:", 5) == 0) {
            suggest_file(su, p + 5);
        } else if (!did_internal) {
            // Any item other than "expr:" and "file:" leads here, and the search runs once however
            // many such items there are.
            did_internal = 1;
            suggest_internal(su, interactive);
        }
        p = last ? e : e + 1;
    }
    mem_free(sps);
    // Merging waits until the whole option is worked through, so that candidates from files and
    // expressions take part too.
    if ((spellsuggest_flags & SPS_DOUBLE) && did_internal)
        double_combine(su);
}
