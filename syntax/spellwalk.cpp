// The suggestion tree walk: follows the bad word through a word tree byte
// by byte and tries edits at every node (substitute, delete, insert, swaps
// and rotations, REP items, splitting and compounding), abandoning a branch
// once its cost reaches the limit. Found words go to the suggestion list;
// in a sound-folded tree they go to the sound-alike adder.
#include <cassert>
#include <cstring>

#include "core/hashtab.h"
#include "core/memory.h"
#include "display/input.h"
#include "display/window.h"
#include "syntax/highlight.h"
#include "syntax/spellsug.h"
#include "syntax/spellwalk.h"

static int is_blank_byte(int c) { return c == ' ' || c == '\t'; }

// Case type of the bad word from byte from to byte to.
static int bad_case_between(suggestion_state_rec *su, int from, int to)
{
    if (from >= su->bad_length)
        return su->bad_case;
    if (to > su->bad_length)
        to = su->bad_length;
    return spell_badword_captype(su->bad_word + from, su->bad_word + to);
}

// Copies word into out (SPELL_WORD_MAX bytes) with all letters capitals
// (flags 0x04) or the first one (0x02).
void word_case_apply(const char_u *word, char_u *out, uint32_t flags)
{
    int i = 0;
    for (; word[i] != '\0' && i < SPELL_WORD_MAX - 1; ++i) {
        int c = word[i];
        if ((flags & SPELL_WF_ALLCAP) || ((flags & SPELL_WF_ONECAP) && i == 0))
            c = spell_state.spell_upper[c];
        out[i] = static_cast<char_u>(c);
    }
    out[i] = '\0';
}

// The keep-case form of the folded word fword into kword, trying at every
// byte the folded one and then its capital; empty when not found.
void keep_case_lookup(spell_lang_rec *lp, const char_u *fword, char_u *kword)
{
    const spell_tree_rec *t = &lp->keep_tree;
    kword[0] = '\0';
    if (t->count == 0)
        return;
    uint32_t node = 0;
    int i = 0;
    for (; fword[i] != '\0'; ++i) {
        if (i >= SPELL_WORD_MAX - 1)
            return;
        int len = t->bytes[node];
        int64_t e = spell_tree_search(t, node + 1, len, fword[i]);
        if (e < 0)
            e = spell_tree_search(t, node + 1, len, spell_state.spell_upper[fword[i]]);
        if (e < 0)
            return;
        kword[i] = t->bytes[e];
        node = t->indexes[e];
    }
    if (t->bytes[node] == 0 || t->bytes[node + 1] != 0) {
        kword[0] = '\0';
        return;
    }
    kword[i] = '\0';
}

// Copies the entry of depth d to depth d + 1 with the added cost.
static walk_entry_rec *walk_descend(walk_ctx_rec *w, int cost)
{
    assert(w->depth + 1 < SPELL_WORD_MAX);
    walk_entry_rec *sp = &w->stack[w->depth + 1];
    *sp = w->stack[w->depth];
    sp->state = walk_start;
    sp->score = static_cast<int16_t>(sp->score + cost);
    sp->checked = sp->score;
    sp->next_byte = 1;
    sp->walk_flags = 0;
    ++w->depth;
    if (w->memo.recording)
        split_memo_descended(w);
    return sp;
}

// Whether a step of cost may go deeper from sp: below the score limit and
// within the buffers (a step refused for them is counted).
static int try_deeper(walk_ctx_rec *w, const walk_entry_rec *sp, int cost)
{
    if (sp->score + cost >= w->su->max_score)
        return 0;
    if (w->depth + 1 < SPELL_WORD_MAX - 1 && sp->good_length < SPELL_WORD_MAX - 2 && sp->bad_index < SPELL_WORD_MAX - 2)
        return 1;
    ++w->memo.limit_hits;
    return 0;
}

static int is_word_char(walk_ctx_rec *w, int idx) { return spell_is_word_char(w->fword + idx, current_window); }

// 1 when the bad word ends at idx.
static int bad_word_ends(walk_ctx_rec *w, int idx)
{
    int c = w->fword[idx];
    if (c == '\0')
        return 1;
    if (w->soundfold)
        return is_blank_byte(c);
    return !is_word_char(w, idx);
}

static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// Restarts the walk at the root for the next word of a split or compound.
static void walk_restart_at_root(walk_ctx_rec *w, walk_entry_rec *sp)
{
    sp->node = 0;
    sp->prefix_depth = PFD_NOPREFIX;
    if (!w->soundfold && w->lp->prefix_tree.count != 0) {
        sp->state = walk_no_prefix;
        sp->prefix_depth = PFD_PREFIXTREE;
        w->tree = &w->lp->prefix_tree;
    } else {
        w->tree = w->soundfold ? w->tree : &w->lp->fold_tree;
    }
}

// The start of a node in the prefix tree: a prefix that ends here (or none
// at all at the top) continues in the case-folded tree.
static void walk_prefix_node(walk_ctx_rec *w, walk_entry_rec *sp)
{
    suggestion_state_rec *su = w->su;
    const spell_tree_rec *t = w->tree;
    int len = t->bytes[sp->node];
    int ends = 0;
    while (sp->next_byte <= len && t->bytes[sp->node + sp->next_byte] == 0) {
        ++sp->next_byte;
        ++ends;
    }
    int was_no_prefix = sp->state == walk_no_prefix;
    sp->state = walk_end_nul;
    sp->saved_case = su->bad_case;
    if (ends == 0 && !was_no_prefix)
        return;
    int prefix_case = bad_case_between(su, sp->split_bad_index, sp->bad_index);
    su->bad_case = static_cast<int16_t>(bad_case_between(su, sp->bad_index, su->bad_length));
    int prefix_depth = w->depth;
    walk_entry_rec *np = walk_descend(w, 0);
    np->prefix_depth = static_cast<uint8_t>(prefix_depth);
    np->node = 0;
    w->tree = &w->lp->fold_tree;
    char_u pfx[SPELL_WORD_MAX];
    int n = np->good_length - np->split_offset;
    std::memcpy(pfx, w->tword + np->split_offset, static_cast<size_t>(n));
    pfx[n] = '\0';
    if (np->preword_length + n < PREWORD_MAX - 1) {
        word_case_apply(pfx, w->preword + np->preword_length, static_cast<uint32_t>(prefix_case));
        np->preword_length = static_cast<int16_t>(np->preword_length + n);
    }
    np->split_offset = np->good_length;
}

// Offers the proposed text text as a replacement of replaced bytes of the
// bad text with score; when the bad word is in mixed case (mixed) and the
// text is all lower case or all capitals, the other of the two as well at
// a higher score.
void walk_offer(walk_ctx_rec *w, const char_u *text, int replaced, int score, int mixed)
{
    suggestion_state_rec *su = w->su;
    candidate_add(su, &su->suggestions, text, replaced, score, 0, 0, w->lp, 0);
    if (!mixed)
        return;
    int captype = spell_captype(text, nullptr);
    if (captype != 0 && captype != SPELL_WF_ALLCAP)
        return;
    char_u other[PREWORD_MAX];
    size_t i = 0;
    for (; text[i] != '\0' && i < PREWORD_MAX - 1; ++i)
        other[i] = captype == 0 ? spell_state.spell_upper[text[i]] : spell_state.spell_fold[text[i]];
    other[i] = '\0';
    candidate_add(su, &su->suggestions, other, replaced, score + SUG_COST_CASE, 0, 0, w->lp, 0);
}

// What the steps of one end-of-word entry share.
struct word_end_rec {
    uint32_t flags;      // the entry's word data
    int badword_ends;    // the bad word ends at bad_index
    int goodword_ends;   // the good word may end here
    int compound_ok;     // the compound so far is allowed
    int wordlen;         // length of the current word
    char_u *cur;         // where it goes in the proposed text
    int extra;           // costs for region, rarity and case
    int try_compound;    // go on with a compound part, else a split
};

// With a prefix before the word not found valid yet: whether the prefix
// fits the word (a rare prefix makes the word rare).
static int word_end_prefix_fits(walk_ctx_rec *w, walk_entry_rec *sp, word_end_rec *we)
{
    if (sp->prefix_depth >= PFD_PREFIXTREE || (sp->walk_flags & TSF_PREFIXOK))
        return 1;
    spell_lang_rec *lp = w->lp;
    const walk_entry_rec *pp = &w->stack[sp->prefix_depth];
    uint32_t pnode = pp->node;
    int plen = lp->prefix_tree.bytes[pnode];
    int pcount = 0;
    while (pcount < plen && lp->prefix_tree.bytes[pnode + 1 + pcount] == 0)
        ++pcount;
    if (pcount > 0) {
        int pd = spell_valid_word_prefix(pcount, static_cast<int>(pnode + 1), we->flags, w->fword + pp->bad_index, lp, 0);
        if (pd == 0)
            return 0;
        if ((static_cast<uint32_t>(pd) >> 24) & SPELL_WFP_RARE)
            we->flags |= SPELL_WF_RARE;
    }
    sp->walk_flags |= TSF_PREFIXOK;
    return 1;
}

// A word after compound parts: with NOBREAK an unchanged word offers the
// text before it (and the entry is done); else the word's compound id is
// added, or the entry is done when it cannot be a part. 0 when done.
static int word_end_compound_part(walk_ctx_rec *w, walk_entry_rec *sp, word_end_rec *we)
{
    if (sp->compound_count <= sp->compound_split)
        return 1;
    suggestion_state_rec *su = w->su;
    spell_lang_rec *lp = w->lp;
    if (lp->no_break) {
        if (sp->bad_index - sp->split_bad_index == we->wordlen
            && std::memcmp(w->fword + sp->split_bad_index, w->tword + sp->split_offset, static_cast<size_t>(we->wordlen))
                   == 0) {
            *we->cur = '\0';
            int score =
                spell_score_common_word(lp, sp->score, w->preword + sp->preword_length, sp->preword_length > 0);
            if (score <= su->max_score)
                candidate_add(su, &su->suggestions, w->preword, sp->split_bad_index - w->repextra, score, 0, 0, lp, 0);
            return 0;
        }
        return 1;
    }
    int id = static_cast<int>(we->flags >> 24);
    if (id == 0 || we->wordlen < lp->compound_min)
        return 0;
    w->compflags[sp->compound_count] = static_cast<char_u>(id);
    w->compflags[sp->compound_count + 1] = '\0';
    return 1;
}

// Puts the current word in its final case into the proposed text and
// decides whether the compound it ends is allowed; 0 when it does not fit.
static int word_end_proposed(walk_ctx_rec *w, walk_entry_rec *sp, word_end_rec *we)
{
    suggestion_state_rec *su = w->su;
    spell_lang_rec *lp = w->lp;
    char_u *cur = we->cur;
    if (sp->preword_length + we->wordlen >= PREWORD_MAX - 1)
        return 0;
    if (w->soundfold) {
        std::memcpy(cur, w->tword + sp->split_offset, static_cast<size_t>(we->wordlen) + 1);
    } else if (we->flags & SPELL_WF_KEEPCAP) {
        keep_case_lookup(lp, w->tword + sp->split_offset, cur);
    } else {
        uint32_t c = static_cast<uint32_t>(su->bad_case);
        if (c == SPELL_WF_ALLCAP && su->bad_length == 1)
            c = SPELL_WF_ONECAP;
        c |= we->flags;
        if (sp->split_offset > 0 && sp->compound_count > sp->compound_split && sp->preword_length > 0
            && spell_is_word_char_nmw(cur - 1))
            c &= ~static_cast<uint32_t>(SPELL_WF_ONECAP);
        word_case_apply(w->tword + sp->split_offset, cur, c);
    }
    if (!w->soundfold && !lp->no_break && sp->compound_count > sp->compound_split && we->badword_ends) {
        const char_u *part = w->preword;
        for (const char_u *p = w->preword; *p != '\0'; ++p)
            if (*p == ' ')
                part = p + 1;
        char_u fpart[SPELL_WORD_MAX];
        if (!spell_casefold(static_cast<int>(ulen(part)), SPELL_WORD_MAX, fpart, part)
            || !spell_can_compound(w->compflags + sp->compound_split, fpart, lp))
            we->compound_ok = 0;
    }
    return 1;
}

// Bans a banned word (the entry is done: 0), passes over a word banned
// before, and adds the costs for region, rarity and case.
static int word_end_extra(walk_ctx_rec *w, word_end_rec *we)
{
    if (w->soundfold)
        return 1;
    suggestion_state_rec *su = w->su;
    uint32_t flags = we->flags;
    if (flags & SPELL_WF_BANNED) {
        candidate_ban(su, we->cur);
        split_memo_spoil(w);
        return 0;
    }
    if (!hash_item_is_empty(hash_find_key(&su->banned, we->cur))
        || !hash_item_is_empty(hash_find_key(&su->banned, w->preword))) {
        if (w->lp->sl_compprog == nullptr)
            return 0;
        we->goodword_ends = 0;
    }
    if ((flags & SPELL_WF_REGION) && (((flags >> 16) & 0xff) & static_cast<uint32_t>(w->lpe->region_mask)) == 0)
        we->extra += SUG_COST_REGION;
    if (flags & SPELL_WF_RARE)
        we->extra += SUG_COST_RARE;
    if (!spell_valid_case(su->bad_case & ~0x20, flags))
        we->extra += SUG_COST_CASE;
    return 1;
}

// Both words end here: the proposed text is offered (in sound mode the
// sound-folded word goes to the sound-alike adder).
static void word_end_offer(walk_ctx_rec *w, walk_entry_rec *sp, const word_end_rec *we)
{
    suggestion_state_rec *su = w->su;
    if (w->soundfold) {
        add_sound_suggest(su, w->preword, sp->score, w->lpe);
        return;
    }
    int score = sp->score + we->extra;
    size_t plen = ulen(w->preword);
    if (sp->bad_index > 0 && !is_word_char(w, sp->bad_index - 1) && plen > 0
        && spell_is_word_char_nmw(w->preword + plen - 1))
        score += SUG_COST_NONWORD;
    score = spell_score_common_word(w->lp, score, w->tword + sp->split_offset, sp->preword_length > 0);
    if (score <= su->max_score) {
        int replaced = sp->bad_index - w->repextra;
        int mixed = (su->bad_case & 0x20) != 0;
        walk_offer(w, w->preword, replaced, score, mixed);
        split_memo_offer(w, w->preword, replaced, score, mixed);
    }
}

// Whether the word may go on with a compound part (its id is added);
// inside the bad word a split is tried first and the same end entry is
// taken again for the compound.
static int word_end_try_compound(walk_ctx_rec *w, walk_entry_rec *sp, const word_end_rec *we)
{
    spell_lang_rec *lp = w->lp;
    int id = static_cast<int>(we->flags >> 24);
    const char_u *allowed = sp->compound_count == 0 ? lp->compound_start_flags : lp->compound_all_flags;
    int try_compound = lp->sl_compprog != nullptr && id != 0 && we->wordlen >= lp->compound_min
                       && (lp->compound_syl_max < 250 || sp->compound_count + 1 - sp->compound_split < lp->compound_max)
                       && allowed != nullptr && std::strchr(reinterpret_cast<const char *>(allowed), id) != nullptr;
    if (try_compound) {
        w->compflags[sp->compound_count] = static_cast<char_u>(id);
        w->compflags[sp->compound_count + 1] = '\0';
    }
    if (lp->no_break)
        return 1;
    if (!we->badword_ends && try_compound && !(sp->walk_flags & TSF_DIDSPLIT)) {
        sp->walk_flags |= TSF_DIDSPLIT;
        --sp->next_byte;   // the same end entry again, then compounding
        return 0;
    }
    sp->walk_flags &= static_cast<uint8_t>(~TSF_DIDSPLIT);
    return try_compound;
}

// The cost of going on after the word: its extra costs, and for a split
// the split cost; -1 when a split is not allowed here.
static int word_end_split_cost(walk_ctx_rec *w, const walk_entry_rec *sp, const word_end_rec *we)
{
    spell_lang_rec *lp = w->lp;
    if (we->try_compound || (we->badword_ends && we->goodword_ends))
        return we->extra;
    if (sp->compound_count == sp->compound_split && (we->flags & SPELL_WF_NEEDCOMP))
        return -1;
    if (sp->compound_count > sp->compound_split) {
        char_u fpart[SPELL_WORD_MAX];
        if (!spell_casefold(static_cast<int>(ulen(we->cur)), SPELL_WORD_MAX, fpart, we->cur)
            || !spell_can_compound(w->compflags + sp->compound_split, fpart, lp))
            return -1;
    }
    int split_cost = lp->no_split_sugs ? SUG_COST_SPLIT_NOSPLIT : SUG_COST_SPLIT;
    return spell_score_common_word(lp, sp->score + we->extra + split_cost, w->tword + sp->split_offset, 1) - sp->score;
}

// Goes deeper with cost for the next word of a split or compound: this
// depth comes back in walk_split_undo; the next word starts at the root,
// after a blank or the bad word's non-word byte in the proposed text.
static void word_end_descend(walk_ctx_rec *w, walk_entry_rec *sp, const word_end_rec *we, int cost)
{
    suggestion_state_rec *su = w->su;
    int bad_index = sp->bad_index;
    sp->state = walk_split_undo;
    sp->saved_case = su->bad_case;
    walk_entry_rec *np = walk_descend(w, cost);
    np->preword_length = static_cast<int16_t>(ulen(w->preword));
    if (!we->try_compound && !we->badword_ends && np->preword_length < PREWORD_MAX - 2) {
        w->preword[np->preword_length++] = ' ';
        w->preword[np->preword_length] = '\0';
    }
    np->split_offset = np->good_length;
    np->split_bad_index = static_cast<uint8_t>(bad_index);
    int c = w->fword[bad_index];
    if (((!we->try_compound && !is_word_char(w, bad_index)) || we->badword_ends) && c != '\0' && we->goodword_ends) {
        if (we->badword_ends) {
            if (np->preword_length < PREWORD_MAX - 2) {
                w->preword[np->preword_length++] = static_cast<char_u>(c);
                w->preword[np->preword_length] = '\0';
            }
        } else {
            np->score = static_cast<int16_t>(np->score - (SUG_COST_SPLIT - SUG_COST_SUBSTITUTE));
        }
        ++np->bad_index;
    }
    if (we->try_compound)
        ++np->compound_count;
    else
        np->compound_split = np->compound_count;
    su->bad_case = static_cast<int16_t>(bad_case_between(su, np->bad_index - w->repextra, su->bad_length));
    np->split_offset = np->good_length;
    np->split_bad_index = np->bad_index;
    walk_restart_at_root(w, np);
    if (split_memo_enter(w, np))
        --w->depth;   // offered from the memo: back to walk_split_undo
}

// One end-of-word entry at the node of sp (the word in tword ends here):
// the proposed text is offered when the bad word ends too, and the walk
// goes on with a split or a compound part.
static void walk_word_end(walk_ctx_rec *w, walk_entry_rec *sp, uint32_t arridx)
{
    word_end_rec we{};
    we.flags = w->tree->indexes[arridx];
    if (we.flags & SPELL_WF_NOSUGGEST)
        return;
    w->tword[sp->good_length] = '\0';
    we.badword_ends = bad_word_ends(w, sp->bad_index);
    if (!word_end_prefix_fits(w, sp, &we))
        return;
    we.goodword_ends =
        !(sp->compound_count == sp->compound_split && we.badword_ends && (we.flags & SPELL_WF_NEEDCOMP));
    we.compound_ok = 1;
    we.wordlen = sp->good_length - sp->split_offset;
    we.cur = w->preword + sp->preword_length;
    if (!word_end_compound_part(w, sp, &we) || !word_end_proposed(w, sp, &we) || !word_end_extra(w, &we))
        return;
    if (we.badword_ends && we.goodword_ends && sp->bad_index >= sp->try_index && we.compound_ok)
        word_end_offer(w, sp, &we);
    if (w->soundfold || !(sp->bad_index >= sp->try_index || we.badword_ends))
        return;
    int try_split = sp->bad_index - w->repextra < w->su->bad_length;
    we.try_compound = word_end_try_compound(w, sp, &we);
    if (!try_split && !we.try_compound)
        return;
    int cost = word_end_split_cost(w, sp, &we);
    if (cost >= 0 && try_deeper(w, sp, cost))
        word_end_descend(w, sp, &we, cost);
}

// Whether walk_plain may substitute a sibling for the bad byte bc at sp:
// when it may not, only the sibling equal to bc can be followed.
static int substitute_possible(walk_ctx_rec *w, const walk_entry_rec *sp, int bc)
{
    return bc != '\0' && sp->bad_index >= sp->try_index && try_deeper(w, sp, SUG_COST_SUBSTITUTE);
}

// Goes deeper through the tree entry arridx of t, taking its byte for the
// next bad byte.
static walk_entry_rec *walk_follow(walk_ctx_rec *w, const spell_tree_rec *t, uint32_t arridx, int cost)
{
    walk_entry_rec *np = walk_descend(w, cost);
    ++np->bad_index;
    w->tword[np->good_length++] = t->bytes[arridx];
    np->node = t->indexes[arridx];
    return np;
}

// Follows or substitutes the next sibling byte.
static void walk_plain_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    const spell_tree_rec *t = w->tree;
    int len = t->bytes[sp->node];
    if (sp->next_byte > len) {
        sp->state = sp->bad_index >= sp->try_index ? walk_delete : walk_final;
        return;
    }
    int bc = w->fword[sp->bad_index];
    if (!substitute_possible(w, sp, bc) && !(w->soundfold && bc == '\t')) {
        // only the sibling equal to the bad byte can be followed: find it
        // instead of trying every sibling
        int64_t e = spell_tree_search(t, sp->node + static_cast<uint32_t>(sp->next_byte),
                                      len - sp->next_byte + 1, bc);
        sp->next_byte = static_cast<int16_t>(len + 1);
        if (e < 0 || !try_deeper(w, sp, 0))
            return;
        walk_follow(w, t, static_cast<uint32_t>(e), 0);
        return;
    }
    uint32_t arridx = sp->node + static_cast<uint32_t>(sp->next_byte++);
    int c = t->bytes[arridx];
    if (w->soundfold && c == ' ' && bc == '\t')
        bc = ' ';
    int cost = c == bc ? 0 : SUG_COST_SUBSTITUTE;
    if (cost != 0
        && (sp->bad_index < sp->try_index || ((sp->walk_flags & TSF_DIDDEL) && c == w->fword[sp->deleted_index])))
        return;
    if (cost != 0 && bc == '\0')
        return;
    if (!try_deeper(w, sp, cost))
        return;
    walk_entry_rec *np = walk_follow(w, t, arridx, cost);
    if (cost != 0 && !w->soundfold && map_chars_similar(w->lp, c, bc))
        np->score = static_cast<int16_t>(np->score - (SUG_COST_SUBSTITUTE - SUG_COST_SIMILAR));
}

// Inserts the next sibling byte.
static void walk_insert_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    const spell_tree_rec *t = w->tree;
    int len = t->bytes[sp->node];
    int least = w->soundfold && sp->good_length == 0 ? 2 * SUG_COST_INSERT / 3 : SUG_COST_INSERT;
    if (sp->next_byte > len || !try_deeper(w, sp, least)) {
        sp->state = walk_swap;
        return;
    }
    uint32_t arridx = sp->node + static_cast<uint32_t>(sp->next_byte++);
    int c = t->bytes[arridx];
    if (c == w->fword[sp->bad_index])
        return;
    int cost = w->soundfold && sp->good_length == 0 && c == '*' ? 2 * SUG_COST_INSERT / 3 : SUG_COST_INSERT;
    if (!try_deeper(w, sp, cost))
        return;
    walk_entry_rec *np = walk_descend(w, cost);
    w->tword[np->good_length++] = static_cast<char_u>(c);
    np->node = t->indexes[arridx];
    if (np->good_length >= 2 && w->tword[np->good_length - 2] == c)
        np->score = static_cast<int16_t>(np->score - (SUG_COST_INSERT - SUG_COST_INSERT_DOUBLE));
}

static void swap_bytes(char_u *p, int a, int b)
{
    char_u c = p[a];
    p[a] = p[b];
    p[b] = c;
}

static void rotate_left(char_u *p)
{
    char_u c = p[0];
    p[0] = p[1];
    p[1] = p[2];
    p[2] = c;
}

static void rotate_right(char_u *p)
{
    char_u c = p[2];
    p[2] = p[1];
    p[1] = p[0];
    p[0] = c;
}

// Goes one depth deeper after an in-place change of the bad word; edits
// are not tried again over the changed bytes.
static void descend_changed(walk_ctx_rec *w, walk_entry_rec *sp, uint8_t next_state, int cost, int changed)
{
    sp->state = next_state;
    walk_entry_rec *np = walk_descend(w, cost);
    np->try_index = static_cast<uint8_t>(np->bad_index + changed);
}

// The first REP (REPSAL in sound mode) item for the bad byte, or -1.
static int rep_first_item(walk_ctx_rec *w, int c, const grow_array_rec **items)
{
    if (w->soundfold) {
        *items = &w->lp->repsal_items;
        return w->lp->repsal_items.count > 0 ? w->lp->repsal_first[c] : -1;
    }
    spell_lang_rec *rl = w->lpe->rep_lang;
    if (rl == nullptr)
        return -1;
    *items = &rl->rep_items;
    return rl->rep_items.count > 0 ? rl->rep_first[c] : -1;
}

// Applies the next REP item that fits at the bad byte.
static void walk_rep_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    const grow_array_rec *items = nullptr;
    char_u *f = w->fword + sp->bad_index;
    if (rep_first_item(w, f[0], &items) < 0) {
        sp->state = walk_final;
        return;
    }
    const spell_rep_rec *rep = static_cast<const spell_rep_rec *>(items->data);
    while (sp->next_byte < items->count && rep[sp->next_byte].from[0] == f[0]) {
        const spell_rep_rec *r = &rep[sp->next_byte++];
        size_t fl = ulen(r->from), tl = ulen(r->to);
        if (std::strncmp(reinterpret_cast<const char *>(r->from), reinterpret_cast<const char *>(f), fl) != 0
            || !try_deeper(w, sp, SUG_COST_REPLACE))
            continue;
        size_t rest = ulen(f + fl);
        if (sp->bad_index + tl + rest >= SPELL_WORD_MAX - 1)
            continue;
        if (fl != tl) {
            std::memmove(f + tl, f + fl, rest + 1);
            w->repextra += static_cast<int>(tl) - static_cast<int>(fl);
        }
        std::memcpy(f, r->to, tl);
        descend_changed(w, sp, walk_rep_undo, SUG_COST_REPLACE, static_cast<int>(tl));
        return;
    }
    sp->state = walk_final;
}

// Puts back the text of the REP item applied last at sp.
static void walk_rep_undo_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    const grow_array_rec *items = nullptr;
    char_u *f = w->fword + sp->bad_index;
    rep_first_item(w, f[0], &items);
    const spell_rep_rec *rep = static_cast<const spell_rep_rec *>(items->data);
    const spell_rep_rec *r = &rep[sp->next_byte - 1];
    size_t fl = ulen(r->from), tl = ulen(r->to);
    if (fl != tl) {
        std::memmove(f + fl, f + tl, ulen(f + tl) + 1);
        w->repextra -= static_cast<int>(tl) - static_cast<int>(fl);
    }
    std::memcpy(f, r->from, fl);
    sp->state = walk_rep;
}

// The start of a node: its end-of-word entries one by one (in the prefix
// tree: the prefixes ending here), then walk_end_nul.
static void walk_start_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    if (sp->prefix_depth == PFD_PREFIXTREE) {
        walk_prefix_node(w, sp);
        return;
    }
    const spell_tree_rec *t = w->tree;
    int len = t->bytes[sp->node];
    uint32_t arridx = sp->node + static_cast<uint32_t>(sp->next_byte);
    if (sp->next_byte > len || t->bytes[arridx] != 0) {
        sp->state = walk_end_nul;
        sp->saved_case = w->su->bad_case;
        return;
    }
    ++sp->next_byte;
    walk_word_end(w, sp, arridx);
}

// Deletes the bad byte (a doubled letter costs less).
static void walk_delete_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    int bi = sp->bad_index;
    const char_u *f = w->fword;
    sp->state = walk_insert_prep;
    sp->next_byte = 1;
    int cost = w->soundfold && bi == 0 && f[0] == '*' ? 2 * SUG_COST_DELETE / 3 : SUG_COST_DELETE;
    if (f[bi] != '\0' && try_deeper(w, sp, cost)) {
        walk_entry_rec *np = walk_descend(w, cost);
        np->walk_flags = TSF_DIDDEL;
        np->deleted_index = static_cast<uint8_t>(bi);
        ++np->bad_index;
        if (f[bi + 1] == f[bi])
            np->score = static_cast<int16_t>(np->score - (SUG_COST_DELETE - SUG_COST_DELETE_DOUBLE));
    }
}

// Finds the first byte that may be inserted (none right after a delete).
static void walk_insert_prep_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    if (sp->walk_flags & TSF_DIDDEL) {
        sp->state = walk_swap;
        return;
    }
    const spell_tree_rec *t = w->tree;
    int len = t->bytes[sp->node];
    sp->next_byte = 1;
    while (sp->next_byte <= len && t->bytes[sp->node + sp->next_byte] == 0)
        ++sp->next_byte;
    sp->state = sp->next_byte <= len ? walk_insert : walk_swap;
}

// Swaps the bad byte with the next one.
static void walk_swap_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    int bi = sp->bad_index;
    char_u *f = w->fword;
    int c = f[bi];
    if (c == '\0') {
        sp->state = walk_final;
        return;
    }
    if (!w->soundfold && !is_word_char(w, bi)) {
        sp->state = walk_rep_init;
        return;
    }
    int c2 = (!w->soundfold && f[bi + 1] != '\0' && !is_word_char(w, bi + 1)) ? c : f[bi + 1];
    if (c2 == '\0')
        sp->state = walk_rep_init;
    else if (c2 == c)
        sp->state = walk_swap3;
    else if (try_deeper(w, sp, SUG_COST_SWAP)) {
        swap_bytes(f, bi, bi + 1);
        descend_changed(w, sp, walk_unswap, SUG_COST_SWAP, 2);
    } else
        sp->state = walk_rep_init;
}

// Swaps the bad byte with the one after next.
static void walk_swap3_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    int bi = sp->bad_index;
    char_u *f = w->fword;
    int c = f[bi];
    int c3 = f[bi + 1] == '\0' ? '\0' : f[bi + 2];
    if (c3 != '\0' && !w->soundfold && !is_word_char(w, bi + 2))
        c3 = c;
    if (c3 == '\0' || c3 == c)
        sp->state = walk_rep_init;
    else if (try_deeper(w, sp, SUG_COST_SWAP3)) {
        swap_bytes(f, bi, bi + 2);
        descend_changed(w, sp, walk_unswap3, SUG_COST_SWAP3, 3);
    } else
        sp->state = walk_rep_init;
}

// Undoes the three-byte swap, then rotates the three bytes left.
static void walk_unswap3_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    int bi = sp->bad_index;
    char_u *f = w->fword;
    swap_bytes(f, bi, bi + 2);
    if (!w->soundfold && !is_word_char(w, bi + 1))
        sp->state = walk_rep_init;
    else if (try_deeper(w, sp, SUG_COST_SWAP3)) {
        rotate_left(f + bi);
        descend_changed(w, sp, walk_unrotate_left, SUG_COST_SWAP3, 3);
    } else
        sp->state = walk_rep_init;
}

// Undoes the left rotation, then rotates the three bytes right.
static void walk_unrotate_left_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    char_u *f = w->fword + sp->bad_index;
    rotate_right(f);
    if (try_deeper(w, sp, SUG_COST_SWAP3)) {
        rotate_right(f);
        descend_changed(w, sp, walk_unrotate_right, SUG_COST_SWAP3, 3);
    } else
        sp->state = walk_rep_init;
}

// Finds the first REP item for the bad byte, when one may be tried.
static void walk_rep_init_step(walk_ctx_rec *w, walk_entry_rec *sp)
{
    const grow_array_rec *items = nullptr;
    int first = -1;
    int bi = sp->bad_index;
    if (sp->score + SUG_COST_REPLACE < w->su->max_score && bi >= sp->try_index)
        first = rep_first_item(w, w->fword[bi], &items);
    if (first < 0) {
        sp->state = walk_final;
    } else {
        sp->next_byte = static_cast<int16_t>(first);
        sp->state = walk_rep;
    }
}

// All done at this depth: back up one, polling for an interrupt now and
// then.
static void walk_up(walk_ctx_rec *w, int *poll)
{
    --w->depth;
    split_memo_left(w);
    if (w->depth >= 0 && w->stack[w->depth].prefix_depth == PFD_PREFIXTREE)
        w->tree = &w->lp->prefix_tree;
    if (--*poll == 0) {
        ui_poll_interrupt();
        *poll = WALK_POLL_INTERVAL;
    }
}

// One step at the top of the stack.
static void walk_step(walk_ctx_rec *w, walk_entry_rec *sp, int *poll)
{
    switch (sp->state) {
    case walk_start:
    case walk_no_prefix: walk_start_step(w, sp); break;
    case walk_split_undo:
        w->su->bad_case = sp->saved_case;
        sp->state = walk_start;
        w->tree = w->home;
        break;
    case walk_end_nul:
        w->su->bad_case = sp->saved_case;
        sp->state = w->fword[sp->bad_index] == '\0' ? walk_delete : walk_plain;
        break;
    case walk_plain: walk_plain_step(w, sp); break;
    case walk_delete: walk_delete_step(w, sp); break;
    case walk_insert_prep: walk_insert_prep_step(w, sp); break;
    case walk_insert: walk_insert_step(w, sp); break;
    case walk_swap: walk_swap_step(w, sp); break;
    case walk_unswap:
        swap_bytes(w->fword, sp->bad_index, sp->bad_index + 1);
        sp->state = walk_swap3;
        break;
    case walk_swap3: walk_swap3_step(w, sp); break;
    case walk_unswap3: walk_unswap3_step(w, sp); break;
    case walk_unrotate_left: walk_unrotate_left_step(w, sp); break;
    case walk_unrotate_right:
        rotate_left(w->fword + sp->bad_index);
        sp->state = walk_rep_init;
        break;
    case walk_rep_init: walk_rep_init_step(w, sp); break;
    case walk_rep: walk_rep_step(w, sp); break;
    case walk_rep_undo: walk_rep_undo_step(w, sp); break;
    default: walk_up(w, poll); break;
    }
}

// Walks the case-folded tree (or, with soundfold, the sound-folded tree)
// of the language entry with the bad word fword, adding what it finds.
void suggestion_walk(suggestion_state_rec *su, spell_langp_rec *lpe, char_u *fword, int soundfold)
{
    walk_ctx_rec *w = static_cast<walk_ctx_rec *>(mem_alloc_zeroed(sizeof(walk_ctx_rec)));
    if (w == nullptr)
        return;
    w->su = su;
    w->lpe = lpe;
    w->lp = lpe->lang;
    w->fword = fword;
    w->soundfold = soundfold;
    w->tree = soundfold ? &w->lp->sound_tree : &w->lp->fold_tree;
    if (w->tree == nullptr || w->tree->count == 0) {
        mem_free(w);
        return;
    }
    split_memo_init(&w->memo);
    walk_entry_rec *sp = &w->stack[0];
    sp->state = walk_start;
    sp->next_byte = 1;
    sp->prefix_depth = PFD_NOPREFIX;
    if (!soundfold && w->lp->prefix_tree.count != 0) {
        sp->state = walk_no_prefix;
        sp->prefix_depth = PFD_PREFIXTREE;
        w->tree = &w->lp->prefix_tree;
    }
    w->home = w->tree == &w->lp->prefix_tree ? &w->lp->fold_tree : w->tree;
    int poll = WALK_POLL_INTERVAL;
    while (w->depth >= 0 && !interrupt_flag)
        walk_step(w, &w->stack[w->depth], &poll);
    split_memo_free(&w->memo);
    mem_free(w);
}
