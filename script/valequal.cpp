// The equality of values: Numbers, Strings and Funcrefs compared at once,
// Lists and Dictionaries item by item with a stack of their own (no
// recursion), so that containers nested to any depth compare right and
// never run the machine stack out, and the walk stops at an interrupt.
#include <cassert>
#include <cstring>

#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "script/value.h"

namespace {

// One pair of containers being compared and where their walk stands: for
// Lists the next pair of items, for Dictionaries the next slot of the
// second one and the number of its used slots not seen yet.
struct compare_frame_rec {
    const void *c1, *c2;          // the containers
    list_rec *l1;                 // Lists: the first one, or NULL
    dict_rec *d1;                 // Dictionaries: the first one, or NULL
    list_item_rec *i1, *i2;
    hash_item_rec *slot;
    uint32_t todo;
    int32_t next_same_bucket;     // the frame below with the same bucket, -1
};

// Frames kept in the record itself: comparisons nested no deeper need no
// allocation.
constexpr int COMPARE_INLINE_FRAMES = 32;

// The frames, and an index of them by pair: bucket[h] is the topmost frame
// whose pair hashes to h (-1 for none); the frames of one bucket are
// chained downwards. The topmost frame is always first in its bucket, so
// a pop unlinks it there.
struct compare_stack_rec {
    compare_frame_rec inline_frames[COMPARE_INLINE_FRAMES];
    int32_t inline_buckets[2 * COMPARE_INLINE_FRAMES];
    compare_frame_rec *frames;    // inline_frames or an allocation
    int32_t *buckets;             // inline_buckets or an allocation
    int count;
    int capacity;                 // frames; there are twice as many buckets
    int ic;                       // ignore case
};

// What one pair of values gives: unequal, equal, a pair of containers
// whose items are to be compared (a frame was pushed), or no memory.
enum compare_result { CMP_UNEQUAL = 0, CMP_EQUAL = 1, CMP_ENTERED = 2, CMP_FAILED = 3 };

} // namespace

// The bucket of a pair of containers.
static uint32_t pair_bucket(const compare_stack_rec *st, const void *a, const void *b)
{
    uint64_t h = reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(b);
    h *= 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>(h >> 32) & static_cast<uint32_t>(2 * st->capacity - 1);
}

// 1 when the pair of containers is being compared already, further out:
// a structure that holds itself meets it again.
static int pair_in_progress(const compare_stack_rec *st, const void *a, const void *b)
{
    for (int32_t i = st->buckets[pair_bucket(st, a, b)]; i >= 0; i = st->frames[i].next_same_bucket)
        if (st->frames[i].c1 == a && st->frames[i].c2 == b)
            return 1;
    return 0;
}

// Puts frame i at the head of its bucket.
static void link_frame(compare_stack_rec *st, int32_t i)
{
    compare_frame_rec *f = &st->frames[i];
    uint32_t h = pair_bucket(st, f->c1, f->c2);
    f->next_same_bucket = st->buckets[h];
    st->buckets[h] = i;
}

// A frame on top of the stack for the pair a, b, indexed; NULL when
// memory ran out.
static compare_frame_rec *push_frame(compare_stack_rec *st, const void *a, const void *b)
{
    if (st->count == st->capacity) {
        if (st->capacity > INT32_MAX / 4)
            return nullptr;
        int capacity = st->capacity * 2;
        auto *frames = static_cast<compare_frame_rec *>(
            lalloc(mem_size_mul(static_cast<size_t>(capacity), sizeof(compare_frame_rec)), 1));
        auto *buckets = static_cast<int32_t *>(
            frames == nullptr ? nullptr : lalloc(mem_size_mul(static_cast<size_t>(capacity), 2 * sizeof(int32_t)), 1));
        if (buckets == nullptr) {
            mem_free(frames);
            return nullptr;
        }
        std::memcpy(frames, st->frames, static_cast<size_t>(st->count) * sizeof(compare_frame_rec));
        if (st->frames != st->inline_frames) {
            mem_free(st->frames);
            mem_free(st->buckets);
        }
        st->frames = frames;
        st->buckets = buckets;
        st->capacity = capacity;
        std::memset(buckets, 0xff, static_cast<size_t>(capacity) * 2 * sizeof(int32_t));
        for (int32_t i = 0; i < st->count; ++i)
            link_frame(st, i);
    }
    int32_t i = st->count++;
    compare_frame_rec *f = &st->frames[i];
    std::memset(f, 0, sizeof *f);
    f->c1 = a;
    f->c2 = b;
    link_frame(st, i);
    return f;
}

// Takes the top frame off; its pair is no longer being compared.
static void pop_frame(compare_stack_rec *st)
{
    assert(st->count > 0);
    int32_t i = --st->count;
    compare_frame_rec *f = &st->frames[i];
    uint32_t h = pair_bucket(st, f->c1, f->c2);
    assert(st->buckets[h] == i);
    st->buckets[h] = f->next_same_bucket;
}

// Equality of two Strings (or Numbers read as text) with the ignore-case
// flag: ASCII letters folded to upper case.
static int strings_equal(tv_rec *tv1, tv_rec *tv2, int ic)
{
    char_u buf1[NUMBUFLEN], buf2[NUMBUFLEN];
    const char_u *s1 = get_tv_string_buf_or_empty(tv1, buf1);
    const char_u *s2 = get_tv_string_buf_or_empty(tv2, buf2);
    if (!ic)
        return std::strcmp(reinterpret_cast<const char *>(s1), reinterpret_cast<const char *>(s2)) == 0;
    for (;; ++s1, ++s2) {
        int c1 = *s1 >= 'a' && *s1 <= 'z' ? *s1 - 32 : *s1;
        int c2 = *s2 >= 'a' && *s2 <= 'z' ? *s2 - 32 : *s2;
        if (c1 != c2)
            return 0;
        if (c1 == 0)
            return 1;
    }
}

// Compares a pair of values that are not both Lists or both Dictionaries.
static compare_result compare_scalars(tv_rec *tv1, tv_rec *tv2, int ic)
{
    if (tv1->type != tv2->type)
        return CMP_UNEQUAL;
    switch (tv1->type) {
    case TV_NUMBER:
        return tv1->vval.number == tv2->vval.number ? CMP_EQUAL : CMP_UNEQUAL;
    case TV_STRING:
        return strings_equal(tv1, tv2, ic) ? CMP_EQUAL : CMP_UNEQUAL;
    case TV_FUNC:
        return tv1->vval.string != nullptr && tv2->vval.string != nullptr
                       && std::strcmp(reinterpret_cast<const char *>(tv1->vval.string),
                                      reinterpret_cast<const char *>(tv2->vval.string)) == 0
                   ? CMP_EQUAL
                   : CMP_UNEQUAL;
    default:
        emsg_show_str("E685: Internal error: %s", "tv_equal()");
        return CMP_EQUAL;
    }
}

// 1 when both values are Lists or both Dictionaries.
static int both_containers(const tv_rec *tv1, const tv_rec *tv2)
{
    return tv1->type == tv2->type && (tv1->type == TV_LIST || tv1->type == TV_DICT);
}

// Compares one pair of values: scalars at once; a pair of containers that
// needs a walk gets a frame. Containers met again inside themselves count
// as equal (the rest of the walk decides), which ends the walk of a
// structure that holds itself.
static compare_result compare_pair(compare_stack_rec *st, tv_rec *tv1, tv_rec *tv2)
{
    if (!both_containers(tv1, tv2))
        return compare_scalars(tv1, tv2, st->ic);
    switch (tv1->type) {
    case TV_LIST: {
        list_rec *l1 = tv1->vval.list, *l2 = tv2->vval.list;
        if (l1 == l2)
            return CMP_EQUAL;
        if (list_length(l1) != list_length(l2))
            return CMP_UNEQUAL;
        if (l1 == nullptr || l2 == nullptr || l1->length == 0)
            return CMP_EQUAL;
        if (pair_in_progress(st, l1, l2))
            return CMP_EQUAL;
        compare_frame_rec *f = push_frame(st, l1, l2);
        if (f == nullptr)
            return CMP_FAILED;
        f->l1 = l1;
        f->i1 = l1->first;
        f->i2 = l2->first;
        return CMP_ENTERED;
    }
    default: {   // two Dictionaries
        dict_rec *d1 = tv1->vval.dict, *d2 = tv2->vval.dict;
        if (d1 == d2)
            return CMP_EQUAL;
        if (dict_length(d1) != dict_length(d2))
            return CMP_UNEQUAL;
        if (d1 == nullptr || d2 == nullptr || d2->table.used == 0)
            return CMP_EQUAL;
        if (pair_in_progress(st, d1, d2))
            return CMP_EQUAL;
        compare_frame_rec *f = push_frame(st, d1, d2);
        if (f == nullptr)
            return CMP_FAILED;
        f->d1 = d1;
        f->slot = d2->table.array;
        f->todo = d2->table.used;
        return CMP_ENTERED;
    }
    }
}

// The next pair of values of the top frame, or 0 when its walk is done.
// A Dictionary entry of the second without one of the same key in the
// first makes *missing 1.
static int next_pair(compare_frame_rec *f, tv_rec **v1, tv_rec **v2, int *missing)
{
    if (f->l1 != nullptr) {
        if (f->i1 == nullptr || f->i2 == nullptr)
            return 0;
        *v1 = &f->i1->value;
        *v2 = &f->i2->value;
        f->i1 = f->i1->next;
        f->i2 = f->i2->next;
        return 1;
    }
    if (f->todo == 0)
        return 0;
    while (hash_item_is_empty(f->slot))
        ++f->slot;
    dict_item_rec *item2 = dict_item_of_key(f->slot->key);
    ++f->slot;
    --f->todo;
    dict_item_rec *item1 = dict_lookup(f->d1, item2->key, -1);
    if (item1 == nullptr) {
        *missing = 1;
        return 1;
    }
    *v1 = &item1->value;
    *v2 = &item2->value;
    return 1;
}

int tv_equal(tv_rec *tv1, tv_rec *tv2, int ic)
{
    if (!both_containers(tv1, tv2))
        return compare_scalars(tv1, tv2, ic) == CMP_EQUAL;
    compare_stack_rec st;
    st.frames = st.inline_frames;
    st.buckets = st.inline_buckets;
    std::memset(st.inline_buckets, 0xff, sizeof st.inline_buckets);
    st.count = 0;
    st.capacity = COMPARE_INLINE_FRAMES;
    st.ic = ic;
    compare_result r = compare_pair(&st, tv1, tv2);
    while (r != CMP_UNEQUAL && r != CMP_FAILED && st.count > 0) {
        // Lists that share their parts can take for ever: the walk polls.
        if (value_walk_interrupted()) {
            r = CMP_UNEQUAL;
            break;
        }
        tv_rec *v1 = nullptr, *v2 = nullptr;
        int missing = 0;
        if (!next_pair(&st.frames[st.count - 1], &v1, &v2, &missing)) {
            pop_frame(&st);
            r = CMP_EQUAL;
            continue;
        }
        r = missing ? CMP_UNEQUAL : compare_pair(&st, v1, v2);
    }
    while (st.count > 0)
        pop_frame(&st);
    if (st.frames != st.inline_frames) {
        mem_free(st.frames);
        mem_free(st.buckets);
    }
    return r == CMP_EQUAL || r == CMP_ENTERED;
}

// Equal lengths and pairwise equal items; NULL counts as empty.
int lists_equal(list_rec *l1, list_rec *l2, int ic)
{
    tv_rec a = {}, b = {};
    a.type = b.type = TV_LIST;
    a.vval.list = l1;
    b.vval.list = l2;
    return tv_equal(&a, &b, ic);
}

// Equal counts and every entry of d2 equal to d1's entry of that key
// (keys compared exactly); NULL counts as empty.
int dicts_equal(dict_rec *d1, dict_rec *d2, int ic)
{
    tv_rec a = {}, b = {};
    a.type = b.type = TV_DICT;
    a.vval.dict = d1;
    b.vval.dict = d2;
    return tv_equal(&a, &b, ic);
}
