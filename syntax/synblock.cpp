// The syntax definitions of a block: group-id lists and their membership
// test, clusters, keywords, and adding and removing pattern items.
#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/option.h"
#include "display/window.h"
#include "syntax/synintern.h"
#include "syntax/synengine.h"
#include "syntax/highlight.h"

static int16_t syn_list_depth;

static int id_list_len(const int16_t *list)
{
    int n = 0;
    while (list[n] != 0)
        ++n;
    return n;
}

void syn_id_list_free(int16_t *list)
{
    if (list != SYN_ID_ALL)
        mem_free(list);
}

// A new copy of an id list, NULL for NULL.
int16_t *syn_id_list_copy(const int16_t *list)
{
    if (list == nullptr)
        return nullptr;
    size_t n = (size_t)id_list_len(list) + 1;
    auto *copy = static_cast<int16_t *>(mem_alloc((uint32_t)(n * sizeof(int16_t))));
    if (copy != nullptr)
        memcpy(copy, list, n * sizeof(int16_t));
    return copy;
}

// Does `list` admit the item of `ref` (contained when `contained`)? `outer`
// is the open item whose contains list `list` is, or NULL.
int syn_list_admits(int contained, const syn_group_ref_rec *ref, const int16_t *list,
                    const syn_state_item_rec *outer)
{
    if (outer != nullptr && ref->contained_in != nullptr && !(outer->flags & HL_MATCH)) {
        const syn_state_item_rec *bottom = syn_stack_item(0);
        while ((outer->flags & HL_TRANS_CONT) && outer > bottom)
            --outer;
        if (outer->pattern_index >= 0) {
            syn_pattern_rec *sp = syn_pattern_at(syntax_state.syn_cur_block, outer->pattern_index);
            if (syn_list_admits(sp->flags & HL_CONTAINED, &sp->ref, ref->contained_in, nullptr))
                return 1;
        }
    }
    if (list == nullptr)
        return 0;
    if (list == SYN_ID_ALL)
        return !contained;

    int listed = 1, at_end = 0;
    int first = list[0];
    if (first >= SYNID_ALLBUT && first < SYNID_CLUSTER) {
        if (first < SYNID_TOP) {
            if (first != SYNID_ALLBUT + ref->include_tag)
                return 0;
        } else if (first < SYNID_CONTAINED) {
            if (first != SYNID_TOP + ref->include_tag || contained)
                return 0;
        } else if (first != SYNID_CONTAINED + ref->include_tag || !contained) {
            return 0;
        }
        listed = 0;
        at_end = 1;
        ++list;
    }
    for (; *list != 0; ++list) {
        int id = *list;
        if (id == ref->group)
            return listed;
        if (id >= SYNID_CLUSTER) {
            syn_block_rec *b = syntax_state.syn_cur_block;
            int ci = id - SYNID_CLUSTER;
            if (ci >= b->clusters.count)
                continue;
            const int16_t *cl = syn_cluster_at(b, ci)->list;
            if (cl != nullptr && syn_list_depth < SYN_CLUSTER_DEPTH) {
                ++syn_list_depth;
                int r = syn_list_admits(contained, ref, cl, nullptr);
                --syn_list_depth;
                if (r)
                    return listed;
            }
        }
    }
    return at_end;
}

static int compare_ids(const void *a, const void *b)
{
    return *static_cast<const int16_t *>(a) - *static_cast<const int16_t *>(b);
}

// Merges new_list into *target: op 1 replace, 2 add, 3 subtract. Takes
// ownership of new_list.
void syn_id_list_merge(int op, int16_t *new_list, int16_t **target)
{
    if (new_list == nullptr || new_list[0] == 0) {
        mem_free(new_list);
        return;
    }
    if (*target == nullptr || op == 1) {
        if (op == 3) {
            mem_free(new_list);
            return;
        }
        mem_free(*target);
        *target = new_list;
        return;
    }
    int16_t *old = *target;
    int on = id_list_len(old), nn = id_list_len(new_list);
    qsort(old, (size_t)on, sizeof(int16_t), compare_ids);
    qsort(new_list, (size_t)nn, sizeof(int16_t), compare_ids);
    auto *out = static_cast<int16_t *>(mem_alloc((uint32_t)((on + nn + 1) * sizeof(int16_t))));
    int count = 0;
    if (out != nullptr) {
        int i = 0, j = 0;
        while (i < on && j < nn) {
            if (old[i] < new_list[j]) {
                out[count++] = old[i++];
            } else if (old[i] > new_list[j]) {
                if (op == 2)
                    out[count++] = new_list[j];
                ++j;
            } else {
                if (op == 2)
                    out[count++] = old[i];
                ++i;
                ++j;
            }
        }
        while (i < on)
            out[count++] = old[i++];
        if (op == 2)
            while (j < nn)
                out[count++] = new_list[j++];
        out[count] = 0;
    }
    mem_free(old);
    mem_free(new_list);
    if (out != nullptr && count == 0) {
        mem_free(out);
        out = nullptr;
    }
    *target = out;
}

// ---- clusters ----

int syn_cluster_find_len(const char_u *text, int len)
{
    char_u *upper = str_dup_len_upper((uint32_t)len, text);
    if (upper == nullptr)
        return 0;
    syn_block_rec *b = syntax_state.syn_def_block;
    int id = 0;
    for (int i = b->clusters.count - 1; i >= 0; --i) {
        const char_u *u = syn_cluster_at(b, i)->name_upper;
        if (u != nullptr && strcmp((const char *)u, (const char *)upper) == 0) {
            id = i + SYNID_CLUSTER;
            break;
        }
    }
    mem_free(upper);
    return id;
}

int syn_cluster_find(const char_u *name)
{
    return syn_cluster_find_len(name, (int)strlen((const char *)name));
}

// Adds a cluster with an empty list; takes ownership of name. Its id, or 0.
int syn_cluster_add(char_u *name)
{
    syn_block_rec *b = syntax_state.syn_def_block;
    if (b->clusters.data == nullptr)
        grow_array_init_sized(sizeof(syn_cluster_rec), 10, &b->clusters);
    int len = b->clusters.count;
    // Cluster ids must stay inside the 16-bit id range of the lists.
    if (SYNID_CLUSTER + len >= 32767 || !grow_array_reserve(1, &b->clusters)) {
        mem_free(name);
        return 0;
    }
    syn_cluster_rec *c = syn_cluster_at(b, len);
    c->name = name;
    c->name_upper = str_dup_upper(name);
    c->list = nullptr;
    if (c->name_upper == nullptr) {
        mem_free(name);
        return 0;
    }
    ++b->clusters.count;
    int id = len + SYNID_CLUSTER;
    if (strcmp((const char *)c->name_upper, "SPELL") == 0)
        b->spell_cluster = (int16_t)id;
    if (strcmp((const char *)c->name_upper, "NOSPELL") == 0)
        b->nospell_cluster = (int16_t)id;
    return id;
}

int syn_cluster_find_or_add(const char_u *text, int len)
{
    int id = syn_cluster_find_len(text, len);
    if (id != 0)
        return id;
    char_u *name = str_dup_len((uint32_t)len, text);
    return name == nullptr ? 0 : syn_cluster_add(name);
}

void syn_cluster_release(int index, syn_block_rec *block)
{
    syn_cluster_rec *c = syn_cluster_at(block, index);
    mem_free(c->name);
    mem_free(c->name_upper);
    mem_free(c->list);
    c->name = c->name_upper = nullptr;
    c->list = nullptr;
}

// ---- keywords ----

void syn_keyword_tables_ready(syn_block_rec *block)
{
    if (block->keywords.array == nullptr)
        hash_setup(&block->keywords);
    if (block->keywords_nocase.array == nullptr)
        hash_setup(&block->keywords_nocase);
}

int syn_block_has_keywords(const syn_block_rec *block)
{
    return (block->keywords.array != nullptr && block->keywords.used > 0)
           || (block->keywords_nocase.array != nullptr && block->keywords_nocase.used > 0);
}

// Adds a keyword entry for text; the lists are copied.
void syn_keyword_add(int group, uint32_t flags, int cchar, const int16_t *contained_in,
                     const int16_t *next_group, const char_u *text)
{
    syn_block_rec *b = syntax_state.syn_def_block;
    syn_keyword_tables_ready(b);
    const char_u *name = text;
    hash_table_rec *ht = &b->keywords;
    char_u *folded = nullptr;
    if (b->ignore_case) {
        // Folded whole: a keyword longer than a keyword run can be is kept
        // but never matches, where a cut copy would match its beginning.
        int tlen = (int)strlen((const char *)text);
        folded = static_cast<char_u *>(mem_alloc((uint32_t)tlen + 1));
        if (folded == nullptr)
            return;
        str_fold_case_copy(tlen, tlen + 1, folded, text);
        name = folded;
        ht = &b->keywords_nocase;
    }
    size_t len = strlen((const char *)name);
    auto *kw = static_cast<syn_keyword_rec *>(mem_alloc((uint32_t)(sizeof(syn_keyword_rec) + len)));
    if (kw != nullptr)
        memcpy(kw->text, name, len + 1);
    mem_free(folded);
    if (kw == nullptr)
        return;
    kw->ref.group = (int16_t)group;
    kw->ref.include_tag = syntax_state.syn_include_tag;
    kw->flags = flags;
    kw->cchar = (char_u)cchar;
    kw->ref.contained_in = syn_id_list_copy(contained_in);
    if (contained_in != nullptr)
        b->containedin_used = 1;
    kw->next_group = syn_id_list_copy(next_group);

    uint32_t hash = hash_string_value(kw->text);
    hash_item_rec *hi = hash_probe(ht, kw->text, hash);
    if (hash_item_is_empty(hi)) {
        kw->next = nullptr;
        if (!hash_store_item(ht, hi, kw->text, hash)) {
            syn_id_list_free(kw->ref.contained_in);
            syn_id_list_free(kw->next_group);
            mem_free(kw);
        }
    } else {
        kw->next = syn_keyword_of_key(hi->key);
        hi->key = kw->text;
    }
}

static void keyword_free(syn_keyword_rec *kw)
{
    syn_id_list_free(kw->ref.contained_in);
    syn_id_list_free(kw->next_group);
    mem_free(kw);
}

void syn_keywords_remove_group(int group, hash_table_rec *table)
{
    if (table->array == nullptr)
        return;
    hash_freeze(table);
    uint32_t todo = table->used;
    for (uint32_t i = 0; todo > 0 && i <= table->mask; ++i) {
        hash_item_rec *hi = &table->array[i];
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        syn_keyword_rec *head = syn_keyword_of_key(hi->key);
        syn_keyword_rec **pp = &head;
        while (*pp != nullptr) {
            syn_keyword_rec *kw = *pp;
            if (kw->ref.group == group) {
                *pp = kw->next;
                keyword_free(kw);
            } else {
                pp = &kw->next;
            }
        }
        if (head == nullptr)
            hash_delete_item(table, hi);
        else
            hi->key = head->text;
    }
    hash_unfreeze(table);
}

void syn_keyword_table_clear(hash_table_rec *table)
{
    if (table->array == nullptr)
        return;
    uint32_t todo = table->used;
    for (uint32_t i = 0; todo > 0 && i <= table->mask; ++i) {
        hash_item_rec *hi = &table->array[i];
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        syn_keyword_rec *kw = syn_keyword_of_key(hi->key);
        while (kw != nullptr) {
            syn_keyword_rec *next = kw->next;
            keyword_free(kw);
            kw = next;
        }
    }
    hash_free_array(table);
    memset(table, 0, sizeof *table);
}

// ---- pattern items ----

void syn_pattern_array_setup()
{
    syn_block_rec *b = syntax_state.syn_def_block;
    b->patterns.item_size = sizeof(syn_pattern_rec);
    b->patterns.grow_step = 10;
}

void syn_pattern_release(int index, syn_block_rec *block)
{
    syn_pattern_rec *sp = syn_pattern_at(block, index);
    mem_free(sp->pattern);
    mem_free(sp->prog);
    sp->pattern = nullptr;
    sp->prog = nullptr;
    // Later start patterns of a region share the lists of the first.
    if (index == 0 || sp->kind == SPTYPE_MATCH || syn_pattern_at(block, index - 1)->kind != SPTYPE_START) {
        syn_id_list_free(sp->contains);
        syn_id_list_free(sp->next_group);
        syn_id_list_free(sp->ref.contained_in);
    }
    sp->contains = sp->next_group = sp->ref.contained_in = nullptr;
}

void syn_pattern_remove(int index, syn_block_rec *block)
{
    syn_pattern_rec *sp = syn_pattern_at(block, index);
    if (sp->flags & HL_FOLD)
        --block->fold_item_count;
    syn_pattern_release(index, block);
    --block->patterns.count;
    memmove(sp, sp + 1, (size_t)(block->patterns.count - index) * sizeof(syn_pattern_rec));
}

// Removes the keywords (unless sync) and the pattern items of a group.
void syn_group_remove(int group, int sync)
{
    syn_block_rec *b = syntax_state.syn_def_block;
    if (!sync) {
        syn_keywords_remove_group(group, &b->keywords);
        syn_keywords_remove_group(group, &b->keywords_nocase);
    }
    for (int i = b->patterns.count - 1; i >= 0; --i) {
        syn_pattern_rec *sp = syn_pattern_at(b, i);
        if (sp->ref.group == group && sp->sync == sync)
            syn_pattern_remove(i, b);
    }
}

static void sync_settings_clear(syn_block_rec *b)
{
    b->sync_method = 0;
    b->sync_min_lines = 0;
    b->sync_max_lines = 0;
    b->sync_line_breaks = 0;
    mem_free(b->linecont_text);
    mem_free(b->linecont_program);
    b->linecont_text = nullptr;
    b->linecont_program = nullptr;
}

// Everything of a block back to the empty state (but the include cluster
// and the conceal setting).
void syn_block_clear(syn_block_rec *block)
{
    block->error_disabled = 0;
    block->ignore_case = 0;
    block->spell_mode = 0;
    block->containedin_used = 0;
    syn_keyword_table_clear(&block->keywords);
    syn_keyword_table_clear(&block->keywords_nocase);
    for (int i = block->patterns.count - 1; i >= 0; --i)
        syn_pattern_release(i, block);
    grow_array_clear(&block->patterns);
    for (int i = block->clusters.count - 1; i >= 0; --i)
        syn_cluster_release(i, block);
    grow_array_clear(&block->clusters);
    block->spell_cluster = 0;
    block->nospell_cluster = 0;
    sync_settings_clear(block);
    block->sync_comment_group = 0;
    block->fold_item_count = 0;
    syn_cache_clear_for_block(block);
    syn_state_forget();
    // The block may be freed next (with its buffer or window): the engine
    // lets go of it.
    if (block == syntax_state.syn_cur_block) {
        syntax_state.syn_cur_block = nullptr;
        syntax_state.syn_cur_buffer = nullptr;
    }
}

// Only the sync part of the definition block.
void syn_block_sync_clear()
{
    syn_block_rec *b = syntax_state.syn_def_block;
    for (int i = b->patterns.count - 1; i >= 0; --i)
        if (syn_pattern_at(b, i)->sync)
            syn_pattern_remove(i, b);
    sync_settings_clear(b);
    syn_cache_clear_for_block(b);
}

// The block a window draws with: its own after ":ownsyntax", else its buffer's.
syn_block_rec *syn_window_block(window_rec *wp)
{
    if (wp->syntax_block != nullptr)
        return wp->syntax_block;
    return &wp->buffer->syntax_block;
}

int syn_window_has_items(window_rec *wp)
{
    if (wp->buffer == nullptr)
        return 0;
    syn_block_rec *b = syn_window_block(wp);
    return b->patterns.count > 0 || b->clusters.count > 0 || syn_block_has_keywords(b);
}

// Clears and frees a window's own block.
static void own_block_free(syn_block_rec *b)
{
    syn_block_clear(b);
    opt_free_str(b->p_spc);
    mem_free(b->spell_cap_prog);
    opt_free_str(b->p_spf);
    opt_free_str(b->p_spl);
    grow_array_clear(&b->spell_langs);
    mem_free(b);
}

// A window leaves its own block (another buffer is entered, or the window
// goes away): the block is cleared and freed.
void syn_window_drop_own_block(window_rec *wp)
{
    syn_block_rec *b = wp->syntax_block;
    if (b != nullptr && (wp->buffer == nullptr || b != &wp->buffer->syntax_block))
        own_block_free(b);
    wp->syntax_block = nullptr;
}

// The buffer's text is freed: its block is cleared, and the windows that
// show it with a block of their own, in any tab page, keep their
// definitions but lose the states saved for that text.
void syn_buffer_text_freed(buffer_rec *buf)
{
    syn_block_clear(&buf->syntax_block);
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
        if (wp->syntax_block != nullptr && wp->syntax_block != &buf->syntax_block)
            syn_cache_clear_for_block(wp->syntax_block);
}

// The text of the window's buffer is about to be read again: until
// syn_window_take_back_own_block, the window uses its buffer's block, so
// that the syntax the reading's autocommands load is the buffer's, as in
// any other window on it. The window's own block, or NULL.
syn_block_rec *syn_window_lend_own_block(window_rec *wp)
{
    syn_block_rec *b = wp->syntax_block;
    if (b == nullptr || b == &wp->buffer->syntax_block)
        return nullptr;
    wp->syntax_block = nullptr;
    return b;
}

// The reading of buf's text is over: a window that still shows buf without
// a block of its own uses own again, its saved states dropped (they were
// those of the old text). Otherwise the window went away, shows another
// buffer or was given another own block: own is freed.
void syn_window_take_back_own_block(window_rec *wp, buffer_rec *buf, syn_block_rec *own)
{
    if (own == nullptr)
        return;
    if (win_pointer_valid_anywhere(wp) && wp->buffer == buf && wp->syntax_block == nullptr) {
        wp->syntax_block = own;
        syn_cache_clear_for_block(own);
        return;
    }
    own_block_free(own);
}
