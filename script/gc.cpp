// Garbage collection of Lists and Dictionaries: marks everything that the
// variables of every scope reach, then frees the containers not reached
// (cycles that reference counting cannot free).
#include <cassert>

#include "core/memory.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "display/input.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "script/funcs.h"
#include "script/value.h"
#include "script/vars.h"
#include "storage/buffer.h"

// Containers marked whose items are still to be marked: marking walks
// them from this list, not by recursion, so that Lists and Dictionaries
// nested to any depth never run the machine stack out.
struct gc_pending_rec {
    list_rec *list;
    dict_rec *dict;
};
static grow_array_rec gc_pending = {0, 0, sizeof(gc_pending_rec), 256, nullptr};
static int gc_draining;     // the list is being worked off
static int gc_incomplete;   // a container could not be put on the list
static int gc_running;      // a collection is under way
static int gc_had_interrupt; // interrupt_flag was set when the collection began

// 1 when an interrupt came since the collection began (polled): marking
// ends with nothing freed, freeing ends with the rest left for the next
// collection. A flag set before is not taken, or no collection would
// free anything until it is reset.
static int gc_interrupted(void)
{
    return value_walk_interrupted() && !gc_had_interrupt;
}

// Marks a List or Dictionary value and puts it on the list of those whose
// items are to be marked, the first time only.
static void mark_one(copy_id_t copy_id, tv_rec *tv)
{
    if (gc_incomplete)
        return;
    if (gc_interrupted()) {
        gc_incomplete = 1;
        return;
    }
    gc_pending_rec rec = {nullptr, nullptr};
    if (tv->type == TV_LIST && tv->vval.list != nullptr && tv->vval.list->copy_id != copy_id) {
        tv->vval.list->copy_id = copy_id;
        rec.list = tv->vval.list;
    } else if (tv->type == TV_DICT && tv->vval.dict != nullptr && tv->vval.dict->copy_id != copy_id) {
        tv->vval.dict->copy_id = copy_id;
        rec.dict = tv->vval.dict;
    } else {
        return;
    }
    if (!grow_array_reserve(1, &gc_pending)) {
        gc_incomplete = 1;   // what it holds stays unmarked: nothing is freed
        return;
    }
    static_cast<gc_pending_rec *>(gc_pending.data)[gc_pending.count++] = rec;
}

static void mark_table_items(copy_id_t copy_id, hash_table_rec *ht)
{
    uint32_t todo = ht->used;
    for (hash_item_rec *hi = ht->array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        mark_one(copy_id, &dict_item_of_key(hi->key)->value);
    }
}

static void mark_list_items(copy_id_t copy_id, list_rec *l)
{
    for (list_item_rec *item = l->first; item != nullptr; item = item->next)
        mark_one(copy_id, &item->value);
}

// Marks the items of every container on the list, and of those they add,
// until it is empty. A call made while it is being worked off leaves the
// work to that outer call.
static void mark_pending(copy_id_t copy_id)
{
    if (gc_draining)
        return;
    gc_draining = 1;
    while (gc_pending.count > 0) {
        gc_pending_rec rec = static_cast<gc_pending_rec *>(gc_pending.data)[--gc_pending.count];
        if (rec.list != nullptr)
            mark_list_items(copy_id, rec.list);
        else
            mark_table_items(copy_id, &rec.dict->table);
    }
    gc_draining = 0;
}

// Marks the value of every used slot of a table of entries.
void gc_mark_table(copy_id_t copy_id, hash_table_rec *ht)
{
    mark_table_items(copy_id, ht);
    mark_pending(copy_id);
}

// Marks the value of every item.
void gc_mark_list(copy_id_t copy_id, list_rec *l)
{
    mark_list_items(copy_id, l);
    mark_pending(copy_id);
}

// Marks a List or Dictionary value and, the first time, what it holds.
void gc_mark_value(copy_id_t copy_id, tv_rec *tv)
{
    mark_one(copy_id, tv);
    mark_pending(copy_id);
}

static void mark_scope(copy_id_t copy_id, dict_rec *d)
{
    if (d == nullptr)
        return;
    d->copy_id = copy_id;
    gc_mark_table(copy_id, &d->table);
}

// Marks what the running call fc and its callers hold, the value each
// one returns included.
static void mark_calls(copy_id_t copy_id, func_call_rec *fc)
{
    for (; fc != nullptr; fc = fc->caller) {
        mark_scope(copy_id, fc->local_vars);
        mark_scope(copy_id, fc->arg_vars);
        for (int i = 0; i < fc->arg_item_count; ++i)
            gc_mark_value(copy_id, &fc->arg_items[i]->value);
        if (fc->return_value != nullptr)
            gc_mark_value(copy_id, fc->return_value);
    }
}

void gc_root_hold(gc_root_rec *root, tv_rec *values, int count)
{
    assert(count >= 0 && (values != nullptr || count == 0));
    root->values = values;
    root->count = count;
    root->mark = nullptr;
    root->holder = nullptr;
    root->next = value_state.gc_roots;
    value_state.gc_roots = root;
}

void gc_root_hold_marked(gc_root_rec *root, void (*mark)(copy_id_t copy_id, void *holder), void *holder)
{
    assert(mark != nullptr);
    gc_root_hold(root, nullptr, 0);
    root->mark = mark;
    root->holder = holder;
}

void gc_root_release(gc_root_rec *root)
{
    assert(value_state.gc_roots == root);
    // Out of order (a fault) the chain still loses only this record.
    gc_root_rec **pp = &value_state.gc_roots;
    while (*pp != nullptr && *pp != root)
        pp = &(*pp)->next;
    if (*pp != nullptr)
        *pp = root->next;
}

// Marks the values that C code holds now.
static void mark_held(copy_id_t copy_id)
{
    for (gc_root_rec *root = value_state.gc_roots; root != nullptr; root = root->next) {
        for (int i = 0; i < root->count; ++i)
            gc_mark_value(copy_id, &root->values[i]);
        if (root->mark != nullptr)
            root->mark(copy_id, root->holder);
    }
}

// Drops, without releasing it, a reference to a container not reached.
static void forget_garbage(copy_id_t copy_id, tv_rec *tv)
{
    if (tv->type == TV_LIST && tv->vval.list != nullptr && tv->vval.list->copy_id != copy_id)
        tv->vval.list = nullptr;
    else if (tv->type == TV_DICT && tv->vval.dict != nullptr && tv->vval.dict->copy_id != copy_id)
        tv->vval.dict = nullptr;
}

// The allocator's release. A collection must see every value in use among
// its roots, but a command that runs holds values that no variable reaches
// (the arguments a built-in function works on, a value being built): while
// one runs, memory comes back at the next wait for keys, where a
// collection runs anyway.
static int gc_release_for_allocator(void)
{
    if (excmd_state.excmd_exec_depth > 0 || excmd_state.excmd_loop_depth > 0)
        return 0;
    return script_gc_collect();
}

void script_gc_register_release(void) { mem_register_cache_release(gc_release_for_allocator); }

// One collection: 1 when a container was freed. None runs while an
// expression is being evaluated: its temporaries are not among the roots.
// Outside expressions, what C code holds while user code runs is held
// with gc_root_hold and marked.
int script_gc_collect(void)
{
    if (value_state.eval_busy_depth > 0 || gc_running)
        return 0;
    gc_running = 1;
    gc_incomplete = 0;
    gc_had_interrupt = interrupt_flag != 0;
    copy_id_t mark = ++value_state.gc_copy_id;

    auto **svars = static_cast<script_vars_rec **>(vars_state.script_vars_table.data);
    for (int i = 0; i < vars_state.script_vars_table.count; ++i)
        mark_scope(mark, &svars[i]->vars);
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        mark_scope(mark, buf->scope_vars);
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
        for (window_rec *wp = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window; wp != nullptr;
             wp = wp->next)
            mark_scope(mark, wp->scope_vars);
    if (window_state.first_tabpage == nullptr)
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
            mark_scope(mark, wp->scope_vars);
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
        mark_scope(mark, tp->scope_vars);
    mark_scope(mark, &vars_state.global_vars_dict);
    mark_calls(mark, current_func_call);
    for (func_call_rec *fc = funccall_set_aside(); fc != nullptr; fc = fc->set_aside_next)
        mark_calls(mark, fc);
    mark_held(mark);
    // A List a :for walks is held by the loop alone: it and what it holds.
    for (list_rec *l = value_state.all_lists_head; l != nullptr; l = l->chain_next)
        if (l->watchers != nullptr && l->copy_id != mark) {
            l->copy_id = mark;
            gc_mark_list(mark, l);
        }
    grow_array_clear(&gc_pending);
    gc_running = 0;
    // Without memory to note what was still to be marked, a container in
    // use may look unreached: nothing is freed this time.
    if (gc_incomplete)
        return 0;

    // Garbage may hold garbage freed before it: those references are
    // dropped first, so that freeing releases only what was reached.
    for (list_rec *l = value_state.all_lists_head; l != nullptr; l = l->chain_next)
        if (l->copy_id != mark)
            for (list_item_rec *item = l->first; item != nullptr; item = item->next)
                forget_garbage(mark, &item->value);
    for (dict_rec *d = value_state.all_dicts_head; d != nullptr; d = d->chain_next)
        if (d->copy_id != mark) {
            uint32_t todo = d->table.used;
            for (hash_item_rec *hi = d->table.array; todo > 0; ++hi)
                if (!hash_item_is_empty(hi)) {
                    --todo;
                    forget_garbage(mark, &dict_item_of_key(hi->key)->value);
                }
        }

    int freed = 0;
    for (dict_rec *d = value_state.all_dicts_head; d != nullptr && !gc_interrupted();) {
        if (d->copy_id != mark) {
            dict_destroy(d);
            freed = 1;
            d = value_state.all_dicts_head;
        } else {
            d = d->chain_next;
        }
    }
    for (list_rec *l = value_state.all_lists_head; l != nullptr && !gc_interrupted();) {
        if (l->copy_id != mark) {
            list_destroy(l);
            freed = 1;
            l = value_state.all_lists_head;
        } else {
            l = l->chain_next;
        }
    }
    return freed;
}
