// Word trees of the spell-file generator: block memory, adding words,
// copy-on-write sharing, the compression policy ('mkspellmem') and the
// compression that lets equal sub-trees share one sibling list.
#include <cstdio>
#include <cstring>

#include "core/hashtab.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/input.h"
#include "display/termout.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

spelltree_state_rec spelltree_state;

void spelltree_state_reset(void) { spelltree_state = spelltree_state_rec{}; }

// Words stored after a compression before the free list is watched.
constexpr int32_t COMPRESS_FREE_LOW = 250;
// Alignment of aligned block requests: nodes hold pointers.
constexpr uint16_t SPELL_BLOCK_ALIGN = 8;

void *spell_block_alloc(mkspell_state_rec *state, size_t size, int align)
{
    // a request above the block size (only the joined compound rules of very
    // many affix lines could make one) fails as out of memory does
    spell_block_rec *bl = state->blocks;
    if (align && bl != nullptr)
        bl->used = static_cast<uint16_t>((bl->used + SPELL_BLOCK_ALIGN - 1) & ~(SPELL_BLOCK_ALIGN - 1));
    if (bl == nullptr || bl->used + size > SPELL_BLOCK_SIZE) {
        if (size > SPELL_BLOCK_SIZE)
            return nullptr;
        bl = static_cast<spell_block_rec *>(lalloc_zeroed(sizeof(spell_block_rec), 1));
        if (bl == nullptr)
            return nullptr;
        bl->next = state->blocks;
        state->blocks = bl;
        bl->used = 0;
        ++state->block_count;
    }
    void *p = bl->data + bl->used;
    bl->used = static_cast<uint16_t>(bl->used + size);
    return p;
}

char_u *spell_block_strdup_len(mkspell_state_rec *state, const char_u *text, size_t len)
{
    auto *p = static_cast<char_u *>(spell_block_alloc(state, len + 1, 0));
    if (p != nullptr) {
        std::memcpy(p, text, len);
        p[len] = '\0';
    }
    return p;
}

char_u *spell_block_strdup(mkspell_state_rec *state, const char_u *text)
{
    return spell_block_strdup_len(state, text, std::strlen(reinterpret_cast<const char *>(text)));
}

void spell_blocks_free(spell_block_rec *blocks)
{
    while (blocks != nullptr) {
        spell_block_rec *next = blocks->next;
        mem_free(blocks);
        blocks = next;
    }
}

tree_node_rec *tree_root_new(mkspell_state_rec *state)
{
    return static_cast<tree_node_rec *>(spell_block_alloc(state, sizeof(tree_node_rec), 1));
}

tree_node_rec *tree_node_alloc(mkspell_state_rec *state)
{
    tree_node_rec *n = state->free_nodes;
    if (n == nullptr)
        return static_cast<tree_node_rec *>(spell_block_alloc(state, sizeof(tree_node_rec), 1));
    state->free_nodes = n->child;
    std::memset(static_cast<void *>(n), 0, sizeof(*n));
    --state->free_count;
    return n;
}

void tree_node_free(mkspell_state_rec *state, tree_node_rec *node)
{
    node->child = state->free_nodes;
    state->free_nodes = node;
    ++state->free_count;
}

int tree_list_release(mkspell_state_rec *state, tree_node_rec *list)
{
    if (--list->refs > 0)
        return 0;
    int count = 0;
    for (tree_node_rec *np = list; np != nullptr;) {
        tree_node_rec *next = np->sibling;
        if (np->child != nullptr)
            count += tree_list_release(state, np->child);
        tree_node_free(state, np);
        ++count;
        np = next;
    }
    return count + 1;
}

// Whether an existing end entry sorts before the new end entry.
static int end_sorts_before(const mkspell_state_rec *state, const tree_node_rec *node, int flags, int region,
                            int affix_id)
{
    if (flags & 0x8000)
        return node->affix_id < affix_id;
    if (node->flags != (flags & 0xFFFF))
        return node->flags < (flags & 0xFFFF);
    if (state->sound_tree)
        return node->region < region;
    return node->affix_id < affix_id;
}

// Replaces the shared list *prev leads to by a private copy of it; the
// copy, or NULL when out of memory.
static tree_node_rec *copy_shared_list(mkspell_state_rec *state, tree_node_rec **prev)
{
    tree_node_rec *old = *prev;
    --old->refs;
    tree_node_rec **copy_prev = prev;
    for (tree_node_rec *src = old; src != nullptr; src = src->sibling) {
        tree_node_rec *np = tree_node_alloc(state);
        if (np == nullptr)
            return nullptr;
        np->child = src->child;
        if (np->child != nullptr)
            ++np->child->refs;
        np->byte = src->byte;
        if (src->byte == 0) {
            np->flags = src->flags;
            np->region = src->region;
            np->affix_id = src->affix_id;
        }
        np->refs = 1;
        *copy_prev = np;
        copy_prev = &np->sibling;
    }
    *copy_prev = nullptr;
    return *prev;
}

// Runs the compression policy after a word was added.
static void compression_policy(mkspell_state_rec *state)
{
    if (state->compress_countdown > 1) {
        if (--state->compress_countdown == 1)
            state->block_count += spelltree_state.compression_step_blocks;
    }
    int now = state->compress_countdown == 1 ? state->free_count < COMPRESS_FREE_LOW
                                               : state->block_count >= spelltree_state.compression_start_blocks;
    if (!now)
        return;
    state->block_count -= spelltree_state.compression_step_blocks;
    state->compress_countdown = spelltree_state.compression_word_interval;
    if (state->verbose)
        mkspell_message_overwritten(reinterpret_cast<const char_u *>("Compressing word tree..."));
    tree_compress_shared(state, state->fold_root);
    tree_compress_shared(state, state->keep_root);
}

int word_tree_insert(mkspell_state_rec *state, tree_node_rec *root, const char_u *word, int flags, int region,
                     int affix_id)
{
    tree_node_rec **prev = &root->sibling;
    tree_node_rec *node = *prev;
    for (int i = 0;; ++i) {
        if (node != nullptr && node->refs > 1) {
            node = copy_shared_list(state, prev);
            if (node == nullptr)
                return 0;
        }
        int c = word[i];
        while (node != nullptr
               && (node->byte < c || (node->byte == 0 && c == 0 && end_sorts_before(state, node, flags, region, affix_id)))) {
            prev = &node->sibling;
            node = *prev;
        }
        if (node == nullptr || node->byte != c
            || (c == 0
                && ((flags & 0x8000) || state->sound_tree || node->flags != (flags & 0xFFFF)
                    || node->affix_id != affix_id))) {
            tree_node_rec *np = tree_node_alloc(state);
            if (np == nullptr)
                return 0;
            np->byte = static_cast<char_u>(c);
            if (node == nullptr) {
                np->refs = 1;
            } else {
                np->refs = node->refs;
                node->refs = 1;
            }
            *prev = np;
            np->sibling = node;
            node = np;
        }
        if (c == 0) {
            node->flags = static_cast<uint16_t>(flags);
            node->region = static_cast<uint16_t>(node->region | region);
            node->affix_id = static_cast<char_u>(affix_id);
            break;
        }
        prev = &node->child;
        node = *prev;
    }
    ++state->progress_count;
    compression_policy(state);
    return 1;
}

int store_in_trees(mkspell_state_rec *state, const char_u *word, int flags, int region, const char_u *affix_list,
                   int need_affix)
{
    char_u folded[SPELL_WORD_MAX];
    int len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(word)));
    int ct = spell_captype(word, nullptr);
    if (!spell_casefold(len, SPELL_WORD_MAX, folded, word))
        return 1;  // longer than a word can be: nothing to store
    for (const char_u *p = word; *p != '\0'; ++p)
        if (*p < SPELL_BY_SPECIAL + 1)
            return 1;  // the bytes 1 to 3 mark entries of the file's trees: not a word
    int ok = 1;
    for (const char_u *p = affix_list; p != nullptr && *p != '\0' && ok; ++p)
        ok = word_tree_insert(state, state->fold_root, folded, flags | ct, region, *p);
    if (ok && !need_affix)
        ok = word_tree_insert(state, state->fold_root, folded, flags | ct, region, 0);
    ++state->fold_word_count;
    if (ok && (ct == SPELL_WF_MIXCAP || (flags & SPELL_WF_KEEPCAP))) {
        for (const char_u *p = affix_list; p != nullptr && *p != '\0' && ok; ++p)
            ok = word_tree_insert(state, state->keep_root, word, flags, region, *p);
        if (ok && !need_affix)
            ok = word_tree_insert(state, state->keep_root, word, flags, region, 0);
        ++state->keep_word_count;
    }
    return ok;
}

// The compression of one sibling list and, first, of its children.
struct compress_walk_rec {
    mkspell_state_rec *state;
    hash_table_rec table;
    uint32_t total;
};

// Whether two sibling lists are equal (children compared by identity).
static int lists_equal(const tree_node_rec *a, const tree_node_rec *b)
{
    for (; a != nullptr && b != nullptr; a = a->sibling, b = b->sibling) {
        if (a->byte != b->byte)
            return 0;
        if (a->byte == 0) {
            if (a->flags != b->flags || a->region != b->region || a->affix_id != b->affix_id)
                return 0;
        } else if (a->child != b->child) {
            return 0;
        }
    }
    return a == nullptr && b == nullptr;
}

// Makes the key of a sibling list of count entries: the count's low byte,
// then six bytes of a 64-bit hash over the entries (each byte entry's byte
// and child list, each end entry's flags and region), no byte 0. The key
// only picks the lists compared entry by entry; a full-width hash keeps
// the chains of lists sharing a key short however large the tree.
static void list_make_key(tree_node_rec *list, int count)
{
    uint64_t h = 0;
    for (const tree_node_rec *np = list; np != nullptr; np = np->sibling) {
        uint64_t v = np->byte == 0 ? np->flags + (uint64_t{np->region} << 16)
                                   : np->byte + (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(np->child)) << 8);
        h = (h ^ v) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    }
    char_u *key = list->u1.hash_key;
    key[0] = static_cast<char_u>((count & 0xFF) == 0 ? 1 : count & 0xFF);
    for (int i = 1; i <= 6; ++i, h >>= 8)
        key[i] = static_cast<char_u>((h & 0xFF) == 0 ? 1 : h & 0xFF);
    key[7] = 0;
}

static int compress_list(compress_walk_rec *cw, tree_node_rec *list)
{
    int freed = 0;
    int count = 0;
    for (tree_node_rec *np = list; np != nullptr && !interrupt_flag; np = np->sibling) {
        ++count;
        tree_node_rec *child = np->child;
        if (child == nullptr)
            continue;
        freed += compress_list(cw, child);
        hash_item_rec *hi = hash_find_key(&cw->table, child->u1.hash_key);
        if (hash_item_is_empty(hi)) {
            // the first list of a new chain; a list met again through
            // another parent keeps its place in its chain
            child->u2.hash_next = nullptr;
            hash_add(&cw->table, child->u1.hash_key);
            continue;
        }
        auto *first = reinterpret_cast<tree_node_rec *>(hi->key);
        tree_node_rec *tp = first;
        for (; tp != nullptr; tp = tp->u2.hash_next)
            if (lists_equal(child, tp))
                break;
        if (tp != nullptr) {
            np->child = tp;
            ++tp->refs;
            freed += tree_list_release(cw->state, child);
        } else {
            child->u2.hash_next = first->u2.hash_next;
            first->u2.hash_next = child;
        }
    }
    cw->total += static_cast<uint32_t>(count + 1);
    list_make_key(list, count);
    break_check_every2000();
    return freed;
}

void tree_compress_shared(mkspell_state_rec *state, tree_node_rec *root)
{
    if (root == nullptr || root->sibling == nullptr)
        return;
    compress_walk_rec cw;
    cw.state = state;
    cw.total = 0;
    hash_setup(&cw.table);
    // the root list is never shared, but its entries' children are
    for (tree_node_rec *np = root->sibling; np != nullptr; np = np->sibling)
        np->u2.hash_next = nullptr;
    int freed = compress_list(&cw, root->sibling);
    if (state->verbose || p_verbose > 2) {
        uint32_t total = cw.total;
        uint32_t remaining = total - static_cast<uint32_t>(freed);
        uint32_t pct = total == 0 ? 0 : total > 1000000 ? remaining / (total / 100) : remaining * 100 / total;
        char buf[120];
        std::snprintf(buf, sizeof buf, "Compressed %d of %d nodes; %d (%d%%) remaining", freed,
                      static_cast<int>(total), static_cast<int>(remaining), static_cast<int>(pct));
        mkspell_message(state, reinterpret_cast<const char_u *>(buf));
    }
    hash_free_array(&cw.table);
}

// Reads a decimal number at *pp; -1 when it does not start with a digit.
static int32_t parse_number(const char_u **pp)
{
    const char_u *p = *pp;
    if (*p < '0' || *p > '9')
        return -1;
    int64_t n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n < 0x7FFFFFFF)
            n = n * 10 + (*p - '0');
        ++p;
    }
    *pp = p;
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

int spell_parse_mkspellmem(void)
{
    const char_u *p = opt_global.p_msm;
    if (p == nullptr)
        return 0;
    int32_t start = parse_number(&p);
    if (start < 0 || *p++ != ',')
        return 0;
    int32_t inc = parse_number(&p);
    if (inc < 0 || *p++ != ',')
        return 0;
    int32_t added = parse_number(&p);
    if (added < 0 || *p != '\0')
        return 0;
    // 32-bit arithmetic, truncating
    int32_t start_blocks = static_cast<int32_t>(static_cast<uint32_t>(start) * 10u / 156u);
    int32_t step_blocks = static_cast<int32_t>(static_cast<uint32_t>(inc) * 102u / 1600u);
    int32_t interval = static_cast<int32_t>(static_cast<uint32_t>(added) * 1024u);
    if (start_blocks == 0 || step_blocks == 0 || interval == 0 || step_blocks > start_blocks)
        return 0;
    spelltree_state.compression_start_blocks = start_blocks;
    spelltree_state.compression_step_blocks = step_blocks;
    spelltree_state.compression_word_interval = interval;
    return 1;
}

void mkspell_message(mkspell_state_rec *state, const char_u *text)
{
    if (!state->verbose && p_verbose <= 2)
        return;
    if (!state->verbose)
        verbose_begin();
    msg_show(text);
    if (!state->verbose)
        verbose_end();
    term_flush_output();
}

void mkspell_message_overwritten(const char_u *text)
{
    msg_begin();
    msg_put_str(text);
    msg_clear_to_end();
    term_flush_output();
    msg_state.msg_cursor_row = msg_state.cmdline_first_row;
    msg_state.msg_cursor_col = 0;
    msg_state.msg_line_has_text = 0;
}
