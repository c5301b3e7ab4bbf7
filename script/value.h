// Typed values, Lists, Dictionaries and their garbage collection: the
// operations every part of the script language uses on values.
#pragma once

#include <cstring>

#include "core.h"
#include "script.h"

struct grow_array_rec;
struct buffer_rec;
struct gc_root_rec;

// Room for a Number's decimal text.
constexpr int NUMBUFLEN = 30;
// Nesting limit of copying and of displaying values.
constexpr int VALUE_MAX_NEST = 100;
// Reference count of a container being freed: releasing it does nothing.
constexpr int32_t REFCOUNT_FREEING = INT32_MIN / 2;
// Reference count of a container no release may free (a scope).
constexpr int32_t REFCOUNT_PINNED = INT32_MAX / 2;

// The state of the script values: the collector's copy id, nesting depths
// and the chains of every List and Dictionary.
struct value_state_rec {
    // Copy ids: raised before every display, deep copy and collection.
    copy_id_t gc_copy_id = 0;
    int16_t copy_nest_depth = 0;
    int16_t echo_nest_depth = 0;
    list_rec *all_lists_head = nullptr;
    dict_rec *all_dicts_head = nullptr;
    // Expressions being evaluated, or values held outside every scope: while
    // above 0 a collection could free them, so none runs.
    int16_t eval_busy_depth = 0;
    // Sub-expressions being evaluated, one inside the other (at most
    // EXPR_MAX_NEST).
    int16_t expr_nest_depth = 0;
    // The innermost hold of values by C code (gc_root_hold), NULL when none.
    gc_root_rec *gc_roots = nullptr;
};
extern value_state_rec value_state;
// Puts every member of value_state back to its start-up value: for a clean
// start when no List or Dictionary is left (it frees nothing).
void value_state_reset(void);

// 1 when a walk over values is to stop: an interrupt came (CTRL-C or
// SIGINT; a SIGTERM or SIGHUP ends the editor). Polls on every 2000th call.
int value_walk_interrupted(void);

// ---- Typed values ----
tv_rec *value_new(void);
tv_rec *value_new_string(char_u *s);
// A value of no type, nothing held.
inline void value_init(tv_rec *tv) { std::memset(tv, 0, sizeof *tv); }
void free_tv(tv_rec *tv);
// clear_tv for a value that holds something to release.
void clear_tv_payload(tv_rec *tv);
// Releases what the value holds and zeroes the payload and the lock; the
// type stays. NULL does nothing. A Number holds nothing: it is done here.
inline void clear_tv(tv_rec *tv)
{
    if (tv != nullptr && (tv->type == TV_NUMBER || tv->type == TV_UNKNOWN)) {
        tv->vval.string = nullptr;
        tv->vval.number = 0;
        tv->lock = 0;
    } else {
        clear_tv_payload(tv);
    }
}
void copy_tv(const tv_rec *from, tv_rec *to);
// copy_tv, a Number copied here.
inline void copy_tv_quick(const tv_rec *from, tv_rec *to)
{
    if (from->type == TV_NUMBER) {
        to->type = TV_NUMBER;
        to->lock = 0;
        to->vval.number = from->vval.number;
    } else {
        copy_tv(from, to);
    }
}
int item_copy(tv_rec *from, tv_rec *to, int deep, copy_id_t copy_id);
int32_t get_tv_number(tv_rec *tv, int *error);
// get_tv_number, a Number read here.
inline int32_t get_tv_number_quick(tv_rec *tv, int *error)
{
    return tv->type == TV_NUMBER ? tv->vval.number : get_tv_number(tv, error);
}
int32_t get_tv_number_or_zero(tv_rec *tv);
int32_t get_tv_line_number(tv_rec *tv);
int32_t get_tv_line_number_in_buffer(tv_rec *tv, buffer_rec *buf);
char_u *get_tv_string_buf(tv_rec *tv, char_u *buf);
char_u *get_tv_string_buf_or_empty(tv_rec *tv, char_u *buf);
char_u *get_tv_string_or_empty(tv_rec *tv);
char_u *get_tv_string_or_null(tv_rec *tv);
// check_value_lock for a lock that is set.
int check_value_lock_set(int lock, const char_u *name);
// 1 after E741 or E742 when a value with this lock may not be changed.
inline int check_value_lock(int lock, const char_u *name)
{
    return (lock & (VAR_LOCKED | VAR_FIXED)) != 0 && check_value_lock_set(lock, name);
}
char_u *echo_string(tv_rec *tv, copy_id_t copy_id, char_u *numbuf, char_u **tofree);
char_u *tv2string(tv_rec *tv, copy_id_t copy_id, char_u *numbuf, char_u **tofree);
char_u *quote_string_literal(const char_u *s, int function);

// ---- Lists ----
list_rec *list_create(void);
int list_create_in_value(tv_rec *tv);
void list_release(list_rec *l);
// Frees the List and its items whatever its count (unlinked at once; when
// a List or Dictionary is being freed already, after it).
void list_destroy(list_rec *l);
// Queues a Dictionary taken out of the chain for dict_free_entries, and
// works the queues off unless that is under way.
void dict_queue_free(dict_rec *d);
list_item_rec *list_item_new(void);
void list_item_free(list_item_rec *item);
void list_item_delete(list_rec *l, list_item_rec *item);
int32_t list_length(const list_rec *l);
list_item_rec *list_item_at(list_rec *l, int32_t n);
int32_t list_number_at(list_rec *l, int32_t idx, int *error);
int32_t list_index_of_item(const list_rec *l, const list_item_rec *item);
void list_append_item(list_rec *l, list_item_rec *item);
int list_append_value(list_rec *l, const tv_rec *tv);
int list_add_dict(list_rec *l, dict_rec *d);
int list_add_string(list_rec *l, const char_u *s, int len);
int list_add_number(list_rec *l, int32_t n);
int list_insert_value(list_rec *l, const tv_rec *tv, list_item_rec *before);
int list_extend_from(list_rec *l1, list_rec *l2, list_item_rec *before);
int list_concat_new(list_rec *l1, list_rec *l2, tv_rec *tv);
list_rec *list_duplicate(list_rec *orig, int deep, copy_id_t copy_id);
void list_unlink_range(list_rec *l, list_item_rec *first, list_item_rec *last);
char_u *list_to_string(tv_rec *tv, copy_id_t copy_id);
int list_join_into(grow_array_rec *ga, list_rec *l, const char_u *sep, int echo, copy_id_t copy_id);
// Appends the bytes of s to a text being built; 0 when memory ran out (the
// allocator said so).
int value_text_append(grow_array_rec *ga, const char_u *s);
int lists_equal(list_rec *l1, list_rec *l2, int ic);
// 1 when the values are equal: of one type, Strings compared with the
// ignore-case flag, Lists and Dictionaries item by item to any depth (a
// pair of containers met again inside itself counts as equal). 0 when an
// interrupt or a failure to allocate ended the walk.
int tv_equal(tv_rec *tv1, tv_rec *tv2, int ic);
// The watchers that keep a :for loop's next item valid.
void list_watch_add(list_rec *l, list_watch_rec *lw);
void list_watch_remove(list_rec *l, list_watch_rec *lw);
void list_watch_fix(list_rec *l, list_item_rec *item);

// ---- Dictionaries ----
dict_rec *dict_create(void);
void dict_release(dict_rec *d);
// Frees the Dictionary and its entries whatever its count (unlinked at
// once; when a List or Dictionary is being freed already, after it).
void dict_destroy(dict_rec *d);
// Frees the entries and the record of a Dictionary out of the chain.
void dict_free_entries(dict_rec *d);
dict_item_rec *dict_item_new(const char_u *key);
dict_item_rec *dict_item_clone(dict_item_rec *org);
void dict_item_free(dict_item_rec *item);
int dict_add_item(dict_rec *d, dict_item_rec *item);
void dictitem_remove(dict_rec *d, dict_item_rec *item);
int dict_put_number_or_string(dict_rec *d, const char *key, int32_t nr, const char_u *str);
int32_t dict_length(const dict_rec *d);
dict_item_rec *dict_lookup(dict_rec *d, const char_u *key, int len);
char_u *dict_member_string(dict_rec *d, const char_u *key, int save);
int32_t dict_member_number(dict_rec *d, const char_u *key);
dict_rec *dict_duplicate(dict_rec *orig, int deep, copy_id_t copy_id);
int dicts_equal(dict_rec *d1, dict_rec *d2, int ic);
char_u *dict_to_string(tv_rec *tv, copy_id_t copy_id);
// The entry whose key a hash-table slot points at.
dict_item_rec *dict_item_of_key(char_u *key);

// ---- Garbage collection ----
int script_gc_collect(void);
// Registers the collector with the allocator as a cache release (start-up).
void script_gc_register_release(void);
void gc_mark_table(copy_id_t copy_id, hash_table_rec *ht);
void gc_mark_list(copy_id_t copy_id, list_rec *l);
void gc_mark_value(copy_id_t copy_id, tv_rec *tv);

// Values that C code holds while user code may run outside every
// expression (the arguments and result of a call, the values of ":return"
// held pending by ":finally"): while the hold lasts, a collection marks
// them as it marks the variables. The record lives on the holder's stack
// and holds end in the reverse order of their start.
struct gc_root_rec {
    tv_rec *values;                                  // count values, or NULL
    int count;
    void (*mark)(copy_id_t copy_id, void *holder);   // marks what holder holds, or NULL
    void *holder;
    gc_root_rec *next;                               // the hold started before this one
};
// Starts a hold of count values at values.
void gc_root_hold(gc_root_rec *root, tv_rec *values, int count);
// Starts a hold of what mark(copy_id, holder) marks.
void gc_root_hold_marked(gc_root_rec *root, void (*mark)(copy_id_t copy_id, void *holder), void *holder);
// Ends the hold of root, the innermost one.
void gc_root_release(gc_root_rec *root);
