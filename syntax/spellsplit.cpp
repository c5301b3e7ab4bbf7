// The memo of the suggestion walks below a split. After a split the walk
// starts again at the root of the tree with the rest of the bad word; many
// first parts end at the same byte of the bad word, and the walk below
// each of them finds the same second parts. The first such walk is
// recorded: every text it offers after the first part, with its score and
// the highest score tested on its way, both less the score at the split.
// A later split that starts alike, with a score not lower, offers the same
// texts behind its own first part where the scores still fit the limit,
// in the same order, without walking again.
#include <cassert>
#include <cstring>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "syntax/spellwalk.h"

// The largest common-word bonus: a split score at least this high is
// lowered by the bonus alike wherever it starts.
constexpr int COMMON_BONUS_MOST = 50;

static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// Sets up an empty memo.
void split_memo_init(split_memo_rec *m)
{
    std::memset(m, 0, sizeof *m);
    grow_array_init_sized(sizeof(split_record_rec), 32, &m->records);
    grow_array_init_sized(sizeof(split_offer_rec), 256, &m->offers);
    grow_array_init_sized(1, 4096, &m->bytes);
    for (split_recording_rec &n : m->nest)
        grow_array_init_sized(sizeof(split_offer_rec), 64, &n.offers);
}

// Frees what the memo holds; recordings not finished are dropped.
void split_memo_free(split_memo_rec *m)
{
    grow_array_clear(&m->records);
    grow_array_clear(&m->offers);
    grow_array_clear(&m->bytes);
    for (split_recording_rec &n : m->nest)
        grow_array_clear(&n.offers);
    mem_free(m->slots);
    m->slots = nullptr;
    m->slot_mask = 0;
    m->recording = 0;
}

static split_record_rec *record_at(split_memo_rec *m, int i)
{
    return static_cast<split_record_rec *>(m->records.data) + i;
}

static const char_u *bytes_at(const split_memo_rec *m, uint32_t off)
{
    return static_cast<const char_u *>(m->bytes.data) + off;
}

// Appends n bytes and a NUL to the memo's bytes; their offset, or -1 when
// out of memory.
static int64_t bytes_add(split_memo_rec *m, const char_u *s, size_t n)
{
    if (n >= static_cast<size_t>(INT32_MAX) - static_cast<size_t>(m->bytes.count)
        || !grow_array_reserve(static_cast<int>(n) + 1, &m->bytes))
        return -1;
    int64_t off = m->bytes.count;
    char_u *d = static_cast<char_u *>(m->bytes.data) + off;
    std::memcpy(d, s, n);
    d[n] = '\0';
    m->bytes.count += static_cast<int32_t>(n) + 1;
    return off;
}

// 1 when no banned text starts with the first n bytes of the proposed
// text: then no proposed text the walk below the split makes is banned,
// whatever follows them.
static int banned_none_starting(walk_ctx_rec *w, int n)
{
    const hash_table_rec *ht = &w->su->banned;
    if (ht->used == 0)
        return 1;
    for (uint32_t i = 0; i <= ht->mask; ++i) {
        const hash_item_rec *hi = &ht->array[i];
        if (!hash_item_is_empty(hi)
            && std::strncmp(reinterpret_cast<const char *>(hi->key), reinterpret_cast<const char *>(w->preword),
                            static_cast<size_t>(n)) == 0)
            return 0;
    }
    return 1;
}

// Whether the walk below the split entry np may be recorded or replayed:
// in a language without NOBREAK, a split or a compound part whose checks
// do not count syllables, with a score the common-word bonus lowers alike,
// and no banned text that could start with the first part.
static int memo_applies(walk_ctx_rec *w, const walk_entry_rec *np)
{
    return !w->soundfold && !w->lp->no_break
           && (np->compound_count == np->compound_split || w->lp->compound_syl_max >= 250)
           && np->preword_length > 0 && np->score >= COMMON_BONUS_MOST
           && banned_none_starting(w, np->preword_length);
}

// Room for the text of a key: the compound ids, then the bad word.
constexpr int KEY_TEXT_MAX = SPELL_WORD_MAX * 2;

// Fills the key of the split entry np into r and text: the compound ids of
// the parts since the last split, then the bad word from the byte before
// the split.
static void memo_key(walk_ctx_rec *w, const walk_entry_rec *np, split_record_rec *r, char_u *text)
{
    std::memset(r, 0, sizeof *r);
    r->bad_index = np->bad_index;
    r->try_ahead = np->try_index > np->bad_index ? static_cast<uint8_t>(np->try_index - np->bad_index) : 0;
    r->compound_count = np->compound_count;
    r->compound_split = np->compound_split;
    r->last_good = np->good_length > 0 ? w->tword[np->good_length - 1] : 0;
    r->last_proposed = w->preword[np->preword_length - 1];
    r->repextra = static_cast<int16_t>(w->repextra);
    int n = 0;
    for (int i = np->compound_split; i < np->compound_count; ++i)
        text[n++] = w->compflags[i];
    const char_u *rest = w->fword + (np->bad_index > 0 ? np->bad_index - 1 : 0);
    size_t rl = ulen(rest);
    assert(n + rl < static_cast<size_t>(KEY_TEXT_MAX));
    std::memcpy(text + n, rest, rl + 1);
    uint32_t h = 2166136261u;
    const uint32_t fields[] = {r->bad_index,      r->try_ahead,     r->compound_count,
                               r->compound_split, r->last_good,     r->last_proposed,
                               static_cast<uint16_t>(r->repextra)};
    for (uint32_t f : fields)
        h = (h ^ f) * 16777619u;
    for (const char_u *p = text; *p != '\0'; ++p)
        h = (h ^ *p) * 16777619u;
    r->hash = h;
}

// The slot of the record with key r and text, or the empty slot where it
// would go.
static int32_t *memo_slot(split_memo_rec *m, const split_record_rec *r, const char_u *text)
{
    for (uint32_t i = r->hash & m->slot_mask;; i = (i + 1) & m->slot_mask) {
        int32_t *slot = &m->slots[i];
        if (*slot == 0)
            return slot;
        const split_record_rec *o = record_at(m, *slot - 1);
        if (o->hash == r->hash && o->bad_index == r->bad_index && o->try_ahead == r->try_ahead
            && o->compound_count == r->compound_count && o->compound_split == r->compound_split
            && o->last_good == r->last_good && o->last_proposed == r->last_proposed && o->repextra == r->repextra
            && std::strcmp(reinterpret_cast<const char *>(bytes_at(m, o->key_text)),
                           reinterpret_cast<const char *>(text))
                   == 0)
            return slot;
    }
}

// Makes room in the slots for one more record; 0 when out of memory.
static int memo_grow_slots(split_memo_rec *m)
{
    uint32_t want = static_cast<uint32_t>(m->records.count + 1) * 2;
    if (m->slots != nullptr && want <= m->slot_mask + 1)
        return 1;
    uint32_t size = m->slots == nullptr ? 64 : (m->slot_mask + 1) * 2;
    int32_t *slots = static_cast<int32_t *>(mem_alloc_zeroed(size * sizeof(int32_t)));
    if (slots == nullptr)
        return 0;
    mem_free(m->slots);
    m->slots = slots;
    m->slot_mask = size - 1;
    for (int i = 0; i < m->records.count; ++i) {
        const split_record_rec *r = record_at(m, i);
        uint32_t j = r->hash & m->slot_mask;
        while (m->slots[j] != 0)
            j = (j + 1) & m->slot_mask;
        m->slots[j] = i + 1;
    }
    return 1;
}

// The highest score tested on the way from the depth from down to the
// top of the stack; INT16_MIN when there was no step.
static int path_needed(const walk_ctx_rec *w, int from)
{
    int needed = INT16_MIN;
    for (int d = from + 1; d <= w->depth; ++d)
        if (w->stack[d].checked > needed)
            needed = w->stack[d].checked;
    return needed;
}

// Adds an offer of text (the whole proposed text) to recording n: needed is
// the highest score tested on its way below the top of the stack.
static void recording_add(split_memo_rec *m, split_recording_rec *n, const char_u *text, int replaced, int score,
                          int mixed, int needed)
{
    if (n->spoilt)
        return;
    size_t len = ulen(text);
    assert(len >= static_cast<size_t>(n->prefix_length));
    int64_t off = bytes_add(m, text + n->prefix_length, len - static_cast<size_t>(n->prefix_length));
    if (off < 0 || !grow_array_reserve(1, &n->offers)) {
        n->spoilt = 1;
        return;
    }
    int start = n->record.start_score;
    split_offer_rec *o = static_cast<split_offer_rec *>(n->offers.data) + n->offers.count++;
    o->text = static_cast<uint32_t>(off);
    o->replaced = static_cast<int16_t>(replaced);
    o->score = static_cast<int16_t>(score - start);
    o->needed = static_cast<int16_t>(needed == INT16_MIN ? INT16_MIN : needed - start);
    o->mixed = static_cast<uint8_t>(mixed);
}

// Offers the recorded texts of r behind the first part of the split entry
// np (the top of the stack) whose scores fit the limit now; the walks being
// recorded get them as if found below np.
static void memo_replay(walk_ctx_rec *w, const walk_entry_rec *np, const split_record_rec *r)
{
    suggestion_state_rec *su = w->su;
    split_memo_rec *m = &w->memo;
    for (int k = 0; k < m->recording; ++k) {
        split_recording_rec *n = &m->nest[k];
        int depth = w->depth - n->depth + r->depth_used;
        int good = np->good_length - n->good_length + r->good_used;
        if (depth > n->record.depth_used)
            n->record.depth_used = static_cast<uint8_t>(depth);
        if (good > n->record.good_used)
            n->record.good_used = static_cast<uint8_t>(good);
    }
    char_u text[PREWORD_MAX];
    int prefix = np->preword_length;
    std::memcpy(text, w->preword, static_cast<size_t>(prefix));
    for (int i = 0; i < r->offer_count; ++i) {
        const split_offer_rec *o = static_cast<const split_offer_rec *>(m->offers.data) + r->first_offer + i;
        if (np->score + o->needed >= su->max_score || np->score + o->score > su->max_score)
            continue;
        const char_u *s = bytes_at(m, o->text);
        size_t n = ulen(s);
        if (prefix + n >= PREWORD_MAX)
            continue;
        std::memcpy(text + prefix, s, n + 1);
        int score = np->score + o->score;
        walk_offer(w, text, o->replaced, score, o->mixed);
        int below = o->needed == INT16_MIN ? INT16_MIN : np->score + o->needed;
        for (int k = 0; k < m->recording; ++k) {
            int needed = path_needed(w, m->nest[k].depth);
            recording_add(m, &m->nest[k], text, o->replaced, score, o->mixed, needed > below ? needed : below);
        }
    }
}

// At the split entry np (the top of the stack): 1 when the walk below it
// was replayed from the memo (the caller drops np); else 0, and the walk
// below np is recorded when it can be.
int split_memo_enter(walk_ctx_rec *w, const walk_entry_rec *np)
{
    split_memo_rec *m = &w->memo;
    assert(np == &w->stack[w->depth]);
    if (!memo_applies(w, np))
        return 0;
    split_record_rec key;
    char_u text[KEY_TEXT_MAX];
    memo_key(w, np, &key, text);
    if (m->slots != nullptr) {
        int32_t *slot = memo_slot(m, &key, text);
        if (*slot != 0) {
            const split_record_rec *r = record_at(m, *slot - 1);
            if (r->start_score <= np->score && r->banned_count == w->su->banned.used
                && w->depth + r->depth_used + 1 < SPELL_WORD_MAX - 1
                && np->good_length + r->good_used < SPELL_WORD_MAX - 2
                && w->su->suggestions.count + r->offer_count <= candidates_clean_count(w->su) + 50) {
                memo_replay(w, np, r);
                return 1;
            }
        }
    }
    if (m->recording == SPLIT_NEST_MAX)
        return 0;
    int64_t off = bytes_add(m, text, ulen(text));
    if (off < 0)
        return 0;
    split_recording_rec *n = &m->nest[m->recording++];
    key.key_text = static_cast<uint32_t>(off);
    key.start_score = np->score;
    key.banned_count = w->su->banned.used;
    n->record = key;
    n->offers.count = 0;
    n->depth = w->depth;
    n->good_length = np->good_length;
    n->prefix_length = np->preword_length;
    n->limit_hits = m->limit_hits;
    n->spoilt = 0;
    return 0;
}

// A step deeper while recording: the depth and good-word length used.
void split_memo_descended(walk_ctx_rec *w)
{
    split_memo_rec *m = &w->memo;
    const walk_entry_rec *sp = &w->stack[w->depth];
    for (int k = 0; k < m->recording; ++k) {
        split_recording_rec *n = &m->nest[k];
        int depth = w->depth - n->depth;
        int good = sp->good_length + 1 - n->good_length;
        if (depth > n->record.depth_used)
            n->record.depth_used = static_cast<uint8_t>(depth);
        if (good > n->record.good_used)
            n->record.good_used = static_cast<uint8_t>(good);
    }
}

// Records an offer of the walk in the walks below splits being recorded.
void split_memo_offer(walk_ctx_rec *w, const char_u *text, int replaced, int score, int mixed)
{
    split_memo_rec *m = &w->memo;
    for (int k = 0; k < m->recording; ++k)
        recording_add(m, &m->nest[k], text, replaced, score, mixed, path_needed(w, m->nest[k].depth));
}

// Something the memo cannot repeat happened (a ban): no recording now
// running is kept.
void split_memo_spoil(walk_ctx_rec *w)
{
    for (int k = 0; k < w->memo.recording; ++k)
        w->memo.nest[k].spoilt = 1;
}

// After the walk went back up: a recording whose split was left is kept
// (replacing one of the same key) unless something spoilt it.
void split_memo_left(walk_ctx_rec *w)
{
    split_memo_rec *m = &w->memo;
    if (m->recording == 0 || w->depth >= m->nest[m->recording - 1].depth)
        return;
    split_recording_rec *n = &m->nest[--m->recording];
    if (n->spoilt || m->limit_hits != n->limit_hits || !memo_grow_slots(m) || !grow_array_reserve(1, &m->records)
        || !grow_array_reserve(n->offers.count, &m->offers))
        return;
    n->record.first_offer = m->offers.count;
    n->record.offer_count = n->offers.count;
    if (n->offers.count > 0)
        std::memcpy(static_cast<split_offer_rec *>(m->offers.data) + m->offers.count, n->offers.data,
                    static_cast<size_t>(n->offers.count) * sizeof(split_offer_rec));
    m->offers.count += n->offers.count;
    int32_t *slot = memo_slot(m, &n->record, bytes_at(m, n->record.key_text));
    *record_at(m, m->records.count) = n->record;
    *slot = ++m->records.count;
}
