// Writing a spell file (.spl): the header, the settings sections in their
// fixed order and the three word trees, numbers big-endian.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

// Node numbers are written in 3 bytes.
constexpr int32_t SPELL_MAX_NODE_NR = 0xFFFFFF;


// Writes the low len bytes of number, highest first, so 0x1234 with len 2 goes out as 0x12, 0x34.
// Bits above those bytes are dropped without an error, so the caller has to pick a len that holds
// the value.
int spell_put_bytes(FILE *fd, uint64_t number, int len)
{
    JUB_ASSERT(len >= 1 && len <= 8);
    for (int i = len - 1; i >= 0; --i)
        if (std::putc(static_cast<int>((number >> (i * 8)) & 0xFF), fd) == EOF)
            return FAIL;
    return OK;
}

void spell_put_time(FILE *fd, uint32_t tt) { spell_put_bytes(fd, tt, 8); }

// Writes a section header: id, flags and the length of the contents.
static void put_section(FILE *fd, int id, int flags, size_t len)
{
    std::putc(id, fd);
    std::putc(flags, fd);
    spell_put_bytes(fd, len, 4);
}

// A null text counts as empty, so optional texts can be measured without a check at each call.
static size_t slen(const char_u *s) { return s == nullptr ? 0 : std::strlen(reinterpret_cast<const char *>(s)); }

// A text with a one-byte length before it (texts are below 250 bytes).
static void put_counted1(FILE *fd, const char_u *s)
{
    size_t n = slen(s);
    // The count is a single byte: a length of 256 would be put as 0 and its text then read as
    // whatever comes next.
    JUB_ASSERT(n < 256);
    std::putc(static_cast<int>(n), fd);
    if (n > 0)
        std::fwrite(s, 1, n, fd);
}

// Plain byte order on the from texts. Both must be set, because strcmp takes no null.
static int compare_fromto(const void *a, const void *b)
{
    const auto *x = static_cast<const spell_fromto_rec *>(a);
    const auto *y = static_cast<const spell_fromto_rec *>(b);
    return std::strcmp(reinterpret_cast<const char *>(x->from), reinterpret_cast<const char *>(y->from));
}

// The REP, REPSAL or SAL section of the pairs in ga.
static void put_fromto_section(FILE *fd, int id, grow_array_rec *ga, mkspell_state_rec *state)
{
    auto *items = static_cast<spell_fromto_rec *>(ga->data);
    // REP and REPSAL pairs are sorted in place, so the caller's array is reordered too. SAL pairs
    // go out in the order they were added.
    if (id != SPELL_SN_SAL)
        std::qsort(items, static_cast<size_t>(ga->count), sizeof(spell_fromto_rec), compare_fromto);
    // Two bytes for the pair count, then two length bytes and both texts for each pair. One pair
    // "f" and "ph" gives 2 + 2 + 1 + 2 = 7, or 8 for SAL with its flags byte.
    size_t len = 2;
    for (int i = 0; i < ga->count; ++i)
        len += 2 + slen(items[i].from) + slen(items[i].to);
    if (id == SPELL_SN_SAL)
        ++len;
    put_section(fd, id, 0, len);
    if (id == SPELL_SN_SAL) {
        int flags = (state->sal_followup ? 0x01 : 0) | (state->sal_collapse ? 0x02 : 0)
                    | (state->sal_remove_accents ? 0x04 : 0);
        std::putc(flags, fd);
    }
    spell_put_bytes(fd, static_cast<uint64_t>(ga->count), 2);
    for (int i = 0; i < ga->count; ++i) {
        put_counted1(fd, items[i].from);
        put_counted1(fd, items[i].to);
    }
}

// The prefix-conditions section: the length it needs, and with a file,
// the contents.
static size_t spell_write_prefcond(FILE *fd, grow_array_rec *ga)
{
    auto **conds = static_cast<char_u **>(ga->data);
    if (fd != nullptr)
        spell_put_bytes(fd, static_cast<uint64_t>(ga->count), 2);
    size_t total = 2;
    for (int i = 0; i < ga->count; ++i) {
        // A null condition is put as a lone 0 length byte, so the conditions after it keep their
        // position. Null and "[ab]" give a total of 2 + 1 + 5 = 8.
        size_t n = slen(conds[i]);
        total += n + 1;
        if (fd != nullptr) {
            std::putc(static_cast<int>(n), fd);
            if (n > 0)
                std::fwrite(conds[i], 1, n, fd);
        }
    }
    return total;
}

// Clears the numbers of every list below node, whatever they hold (after
// a compression the fields hold its chains).
void spell_tree_clear_numbers(tree_node_rec *node)
{
    // A list shared by several parents is visited once for each of them, which is harmless as the
    // fields are only set to zero. A node with byte 0 ends a word and has no children to visit.
    for (tree_node_rec *np = node; np != nullptr; np = np->sibling) {
        np->u1.index = 0;
        np->u2.first_referrer = nullptr;
        if (np->byte != 0)
            spell_tree_clear_numbers(np->child);
    }
}

// Writes (fd not NULL) or only numbers the sibling list node at number idx
// and its children; returns the next free number, -1 after a write error.
// A child list written before is referred to by its number; one that is
// not written yet follows after the siblings, so every reference points
// back to a node earlier in the file.
int32_t spell_put_node(FILE *fd, tree_node_rec *node, int32_t idx, int region_mask, int prefix_tree)
{
    // An empty tree uses up no numbers and writes nothing here, not even a sibling count.
    if (node == nullptr)
        return idx;
    // Only the first node of a list carries the number and the mark, since a parent's child
    // pointer leads there. Any value but null means written.
    node->u1.index = idx;
    node->u2.first_referrer = node;  // written
    int count = 0;
    for (tree_node_rec *np = node; np != nullptr; np = np->sibling)
        ++count;
    // The limit also keeps k inside follows below. As the numbering pass comes first, a list that
    // is too long is found before any part of its tree is in the file.
    if (count > 255) {
        // a sibling count is one byte: such a list cannot be written
        emsg_show("E80: Error while writing");
        return -1;
    }
    if (fd != nullptr)
        std::putc(count, fd);
    uint8_t follows[256] = {};
    int k = 0;
    // k advances in the loop header so that the continue for word ends still counts them. The
    // second loop steps in the same way, which keeps follows[k] on the same sibling.
    for (tree_node_rec *np = node; np != nullptr; np = np->sibling, ++k) {
        if (np->byte == 0) {
            // A word end takes one number however many bytes it needs in the file, so node numbers
            // count entries and are not file offsets.
            if (fd == nullptr)
                continue;
            if (prefix_tree) {
                if (np->flags == WFP_BASE) {
                    std::putc(SPELL_BY_NOFLAGS, fd);
                } else {
                    std::putc(SPELL_BY_FLAGS, fd);
                    std::putc(np->flags & 0xFF, fd);
                }
                std::putc(np->affix_id, fd);
                spell_put_bytes(fd, np->region, 2);
            } else {
                // The region and affix bits are added to a copy, so the node keeps its own flags.
                int flags = np->flags;
                // A region byte is spent only on a word that is not in every region. With three
                // regions the mask is 7: a word with region 5 gets the byte, one with 7 does not.
                // A mask of 0 turns this off.
                if (region_mask != 0 && np->region != region_mask)
                    flags |= SPELL_WF_REGION;
                if (np->affix_id != 0)
                    flags |= SPELL_WF_AFX;
                if (flags == 0) {
                    std::putc(SPELL_BY_NOFLAGS, fd);
                } else {
                    // The second flags byte follows only when the node's own flags need it. The
                    // low byte goes first here, unlike the other numbers: 0x102 is put as 0x02,
                    // 0x01.
                    if (np->flags >= 0x100) {
                        std::putc(SPELL_BY_FLAGS2, fd);
                        std::putc(flags & 0xFF, fd);
                        std::putc((flags >> 8) & 0xFF, fd);
                    } else {
                        std::putc(SPELL_BY_FLAGS, fd);
                        std::putc(flags & 0xFF, fd);
                    }
                    if (flags & SPELL_WF_REGION)
                        std::putc(np->region & 0xFF, fd);
                    if (flags & SPELL_WF_AFX)
                        std::putc(np->affix_id, fd);
                }
            }
            continue;
        }
        tree_node_rec *child = np->child;
        // Both passes must take the same branch here for the numbers to agree, which is why
        // put_tree clears the marks before each of them.
        if (child->u2.first_referrer != nullptr) {
            if (fd != nullptr) {
                std::putc(SPELL_BY_INDEX, fd);
                spell_put_bytes(fd, static_cast<uint64_t>(child->u1.index), 3);
            }
        } else {
            follows[k] = 1;
        }
        // The byte comes after the reference, if there is one. Failures of the other writes in
        // this function are left to the ferror check at the end of spell_write_file.
        if (fd != nullptr && std::putc(np->byte, fd) == EOF) {
            emsg_show("E80: Error while writing");
            return -1;
        }
    }
    // The sibling count takes one number and each sibling another: a list of 3 at number 0 fills 0
    // to 3, and its first new child list starts at 4.
    int32_t next = idx + count + 1;
    k = 0;
    for (tree_node_rec *np = node; np != nullptr && next >= 0; np = np->sibling, ++k)
        if (follows[k])
            next = spell_put_node(fd, np->child, next, region_mask, prefix_tree);
    return next;
}

// Writes one tree: its entry count, then its nodes. FAIL after an error.
static int put_tree(FILE *fd, mkspell_state_rec *state, tree_node_rec *root, int region_mask, int prefix_tree)
{
    // The root node only heads the tree and is not written; the first list is its chain of
    // siblings.
    tree_node_rec *list = root != nullptr ? root->sibling : nullptr;
    spell_tree_clear_numbers(list);
    // The count stands before the nodes in the file, so a pass without a file has to find it
    // first.
    int32_t count = spell_put_node(nullptr, list, 0, region_mask, prefix_tree);
    if (count < 0)
        return FAIL;
    if (count > SPELL_MAX_NODE_NR) {
        emsg_show("E80: Error while writing");
        return FAIL;
    }
    spell_put_bytes(fd, static_cast<uint64_t>(count), 4);
    state->memory_estimate += static_cast<int64_t>(count) * 3;
    // Without this second clearing the marks of the numbering pass would make each child list look
    // written, and the file would hold references to lists that never follow.
    spell_tree_clear_numbers(list);
    return spell_put_node(fd, list, 0, region_mask, prefix_tree) < 0 ? FAIL : OK;
}

// Returns 1 or 0, not OK or FAIL, and has shown a message when it returns 0. An existing file is
// emptied at the open, and after a later error the partly written file stays on disk.
int spell_write_file(mkspell_state_rec *state, const char_u *fname)
{
    FILE *fd = std::fopen(reinterpret_cast<const char *>(fname), "wb");
    if (fd == nullptr) {
        emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(fname));
        return 0;
    }
    int ok = 1;
    if (std::fwrite(SPELL_MAGIC, 1, SPELL_MAGIC_LEN, fd) != SPELL_MAGIC_LEN) {
        emsg_show("E80: Error while writing");
        std::fclose(fd);
        return 0;
    }
    std::putc(SPELL_VERSION, fd);

    if (state->info.count > 0) {
        put_section(fd, SPELL_SN_INFO, 0, static_cast<size_t>(state->info.count));
        std::fwrite(state->info.data, 1, static_cast<size_t>(state->info.count), fd);
    }
    // Stays 0 with a single region, so that no word gets a region byte. Three regions give (1 <<
    // 3) - 1 = 7, one bit for each.
    int region_mask = 0;
    if (state->region_count > 1) {
        size_t n = static_cast<size_t>(state->region_count) * 2;
        put_section(fd, SPELL_SN_REGION, SPELL_SNF_REQUIRED, n);
        std::fwrite(state->region_names, 1, n, fd);
        region_mask = (1 << state->region_count) - 1;
    }
    // Only the upper half of the character tables is stored, taken from the global spell_state: 1
    // + 128 + 2 + 128 = 259 bytes.
    if (!state->ascii_only && !state->is_addition) {
        put_section(fd, SPELL_SN_CHARFLAGS, SPELL_SNF_REQUIRED, 1 + 128 + 2 + 128);
        std::putc(128, fd);
        for (int c = 128; c < 256; ++c)
            std::putc((spell_state.spell_isword[c] ? 0x01 : 0) | (spell_state.spell_isupper[c] ? 0x02 : 0), fd);
        spell_put_bytes(fd, 128, 2);
        for (int c = 128; c < 256; ++c)
            std::putc(spell_state.spell_fold[c], fd);
    }
    if (state->midword != nullptr) {
        put_section(fd, SPELL_SN_MIDWORD, SPELL_SNF_REQUIRED, slen(state->midword));
        std::fwrite(state->midword, 1, slen(state->midword), fd);
    }
    if (state->prefix_conditions.count > 0) {
        // The header needs the length before the contents, so the first call only measures and the
        // second one writes.
        put_section(fd, SPELL_SN_PREFCOND, SPELL_SNF_REQUIRED, spell_write_prefcond(nullptr, &state->prefix_conditions));
        spell_write_prefcond(fd, &state->prefix_conditions);
    }
    // Both texts are needed for SOFO, which then takes the place of the SAL section.
    int use_sofo = state->sofo_from != nullptr && state->sofo_to != nullptr;
    if (state->rep_items.count > 0)
        put_fromto_section(fd, SPELL_SN_REP, &state->rep_items, state);
    if (state->sal_items.count > 0 && !use_sofo)
        put_fromto_section(fd, SPELL_SN_SAL, &state->sal_items, state);
    if (state->repsal_items.count > 0)
        put_fromto_section(fd, SPELL_SN_REPSAL, &state->repsal_items, state);
    if (use_sofo) {
        size_t nf = slen(state->sofo_from), nt = slen(state->sofo_to);
        put_section(fd, SPELL_SN_SOFO, 0, 4 + nf + nt);
        spell_put_bytes(fd, nf, 2);
        std::fwrite(state->sofo_from, 1, nf, fd);
        spell_put_bytes(fd, nt, 2);
        std::fwrite(state->sofo_to, 1, nt, fd);
    }
    if (state->common_words.used > 0) {
        size_t len = 0;
        uint32_t todo = state->common_words.used;
        // Counting down the used items ends the walk at the last filled slot, so the array size is
        // not needed. The table must not change between the two walks, or the length would not fit
        // the words.
        for (hash_item_rec *hi = state->common_words.array; todo > 0; ++hi)
            if (!hash_item_is_empty(hi)) {
                len += slen(hi->key) + 1;
                --todo;
            }
        put_section(fd, SPELL_SN_WORDS, 0, len);
        todo = state->common_words.used;
        for (hash_item_rec *hi = state->common_words.array; todo > 0; ++hi)
            if (!hash_item_is_empty(hi)) {
                std::fwrite(hi->key, 1, slen(hi->key) + 1, fd);
                --todo;
            }
    }
    if (state->map_chars.count > 0) {
        put_section(fd, SPELL_SN_MAP, 0, static_cast<size_t>(state->map_chars.count));
        std::fwrite(state->map_chars.data, 1, static_cast<size_t>(state->map_chars.count), fd);
    }
    if (!state->no_sug_file && (state->sal_items.count > 0 || use_sofo)) {
        put_section(fd, SPELL_SN_SUGFILE, 0, 8);
        // The time is also kept in the state, so the value in the file stays available after the
        // writing.
        state->sug_time = static_cast<uint32_t>(std::time(nullptr));
        spell_put_time(fd, state->sug_time);
    }
    if (state->no_split_sugs)
        put_section(fd, SPELL_SN_NOSPLITSUGS, 0, 0);
    if (state->compound_flags != nullptr) {
        auto **pats = static_cast<char_u **>(state->compound_patterns.data);
        // Five single bytes, the two-byte pattern count and the flags, which have no length of
        // their own and fill the rest of the section. Flags "ab" and one pattern "xy" give 7 + 2 +
        // 3 = 12.
        size_t len = 5 + 2 + slen(state->compound_flags);
        for (int i = 0; i < state->compound_patterns.count; ++i)
            len += 1 + slen(pats[i]);
        put_section(fd, SPELL_SN_COMPOUND, 0, len);
        std::putc(state->compound_max & 0xFF, fd);
        std::putc(state->compound_min_len & 0xFF, fd);
        std::putc(state->compound_syl_max & 0xFF, fd);
        std::putc(0, fd);
        std::putc(state->compound_options & 0xFF, fd);
        spell_put_bytes(fd, static_cast<uint64_t>(state->compound_patterns.count), 2);
        for (int i = 0; i < state->compound_patterns.count; ++i)
            put_counted1(fd, pats[i]);
        std::fwrite(state->compound_flags, 1, slen(state->compound_flags), fd);
    }
    if (state->no_break)
        put_section(fd, SPELL_SN_NOBREAK, 0, 0);
    if (state->syllable != nullptr) {
        put_section(fd, SPELL_SN_SYLLABLE, 0, slen(state->syllable));
        std::fwrite(state->syllable, 1, slen(state->syllable), fd);
    }
    std::putc(SPELL_SN_END, fd);

    // The first failure skips the remaining trees. put_tree has not always seen a failed write,
    // but where it returns FAIL the message is already shown.
    if (put_tree(fd, state, state->fold_root, region_mask, 0) == FAIL
        || put_tree(fd, state, state->keep_root, region_mask, 0) == FAIL
        || put_tree(fd, state, state->prefix_root, region_mask, 1) == FAIL) {
        std::fclose(fd);
        return 0;
    }
    std::putc(0, fd);
    // The stream remembers an earlier failed write, which covers the unchecked ones above. This
    // has to be asked before fclose, which can itself fail when the last buffered bytes are
    // flushed.
    if (std::ferror(fd))
        ok = 0;
    if (std::fclose(fd) == EOF)
        ok = 0;
    if (!ok)
        emsg_show("E80: Error while writing");
    return ok;
}
