// The suggestion file (".sug"): the sound-folded tree of a language and,
// per sound-folded word, a line of the numbers of the good words that fold
// to it, kept in a scratch buffer. Making it after ":mkspell", loading it,
// the number form of the lines, word counts in the trees and the look-ups
// by number.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/filename.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "display/window.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/mkspell.h"
#include "syntax/spellsug.h"

// The file header.
constexpr const char *SUG_MAGIC = "JUBsug";
constexpr int SUG_MAGIC_LEN = 6;
constexpr int SUG_VERSION = 1;
// Calls of the word-count walk between two interrupt polls.
constexpr int COUNT_POLL_INTERVAL = 2000;

// Writes value in the number form into out (at least 5 bytes, NUL added);
// returns the bytes written.
int sug_number_encode(uint32_t value, char_u *out)
{
    int n;
    if (value < 127) {
        out[0] = static_cast<char_u>(value + 1);
        n = 1;
    } else if (value / 255 + 1 <= 0x3F) {
        out[0] = static_cast<char_u>(0x80 + value / 255 + 1);
        out[1] = static_cast<char_u>(value % 255 + 1);
        n = 2;
    } else if (value / 255 / 255 + 1 <= 0x1F) {
        out[0] = static_cast<char_u>(0xC0 + value / 255 / 255 + 1);
        out[1] = static_cast<char_u>((value / 255) % 255 + 1);
        out[2] = static_cast<char_u>(value % 255 + 1);
        n = 3;
    } else {
        out[0] = static_cast<char_u>(0xE0 + value / 255 / 255 / 255 + 1);
        out[1] = static_cast<char_u>((value / 255 / 255) % 255 + 1);
        out[2] = static_cast<char_u>((value / 255) % 255 + 1);
        out[3] = static_cast<char_u>(value % 255 + 1);
        n = 4;
    }
    out[n] = '\0';
    return n;
}

// Reads one number at *pp and moves *pp past it. A form cut short by the
// end of the text reads as far as it goes.
uint32_t sug_number_decode(const char_u **pp)
{
    const char_u *p = *pp;
    int c = *p++;
    uint32_t v;
    int more;
    if (c < 0x80) {
        v = static_cast<uint32_t>(c - 1);
        more = 0;
    } else if (c < 0xC0) {
        v = static_cast<uint32_t>((c & 0x3F) - 1);
        more = 1;
    } else if (c < 0xE0) {
        v = static_cast<uint32_t>((c & 0x1F) - 1);
        more = 2;
    } else {
        v = static_cast<uint32_t>((c & 0x0F) - 1);
        more = 3;
    }
    for (; more > 0 && *p != '\0'; --more)
        v = v * 255 + static_cast<uint32_t>(*p++ - 1);
    *pp = p;
    return v;
}

// Sums the words of the sub-tree at node into its count position.
static uint32_t count_node_words(spell_tree_rec *t, uint32_t node, int *poll)
{
    if (--*poll == 0) {
        ui_poll_interrupt();
        *poll = COUNT_POLL_INTERVAL;
    }
    int len = t->bytes[node];
    uint32_t idx = node + 1;
    uint32_t words = 0;
    if (len > 0 && t->bytes[idx] == 0) {
        words = 1;
        while (len > 0 && t->bytes[idx] == 0) {
            ++idx;
            --len;
        }
    }
    // An end entry after the children (a damaged file) holds word data,
    // not a node: only the children are walked.
    for (; len > 0 && !interrupt_flag; --len, ++idx)
        if (t->bytes[idx] != 0 && t->indexes[idx] < t->count)
            words += count_node_words(t, t->indexes[idx], poll);
    t->indexes[node] = words;
    return words;
}

// Stores in every node's count position the words ending in its sub-tree.
void tree_store_word_counts(spell_tree_rec *t)
{
    if (t->count == 0)
        return;
    int poll = COUNT_POLL_INTERVAL;
    count_node_words(t, 0, &poll);
}

// The number of the sound-folded word in lp's sound tree, or -1.
int32_t sound_word_number(spell_lang_rec *lp, const char_u *word)
{
    const spell_tree_rec *t = &lp->sound_tree;
    if (t->count == 0)
        return -1;
    uint32_t node = 0;
    int32_t nr = 0;
    for (int wlen = 0;;) {
        int len = t->bytes[node];
        uint32_t idx = node + 1;
        if (word[wlen] == '\0')
            return len > 0 && t->bytes[idx] == 0 ? nr : -1;
        if (len > 0 && t->bytes[idx] == 0) {
            ++nr;
            while (len > 0 && t->bytes[idx] == 0) {
                ++idx;
                --len;
            }
        }
        int c = word[wlen] == '\t' ? ' ' : word[wlen];
        while (len > 0 && t->bytes[idx] < c) {
            nr += static_cast<int32_t>(t->indexes[t->indexes[idx]]);
            ++idx;
            --len;
        }
        if (len == 0 || t->bytes[idx] != c)
            return -1;
        node = t->indexes[idx];
        ++wlen;
        if (c == ' ')
            while (word[wlen] == ' ' || word[wlen] == '\t')
                ++wlen;
    }
}

// The good word with number nr in lp's case-folded tree into word; returns
// the node where it ends (its end entries follow), or -1 with "BAD" in word
// when the counts run out.
int64_t spell_word_by_number(spell_lang_rec *lp, uint32_t nr, char_u *word)
{
    const spell_tree_rec *t = &lp->fold_tree;
    uint32_t node = 0;
    uint32_t count = 0;
    int wlen = 0;
    while (wlen < SPELL_WORD_MAX - 1 && t->count != 0) {
        int len = t->bytes[node];
        uint32_t idx = node + 1;
        if (len > 0 && t->bytes[idx] == 0) {
            if (count == nr) {
                word[wlen] = '\0';
                return node;
            }
            ++count;
            while (len > 0 && t->bytes[idx] == 0) {
                ++idx;
                --len;
            }
        }
        while (len > 0 && count + t->indexes[t->indexes[idx]] <= nr) {
            count += t->indexes[t->indexes[idx]];
            ++idx;
            --len;
        }
        if (len == 0)
            break;
        word[wlen++] = t->bytes[idx];
        node = t->indexes[idx];
    }
    std::strcpy(reinterpret_cast<char *>(word), "BAD");
    return -1;
}

// A new spelling scratch buffer with a line store and a temporary swap
// file; NULL without memory.
buffer_rec *spell_scratch_buffer_new(void)
{
    buffer_rec *buf = static_cast<buffer_rec *>(mem_alloc_zeroed(sizeof(buffer_rec)));
    if (buf == nullptr)
        return nullptr;
    buf->spell_scratch = 1;
    buf->p_swapfile = 1;
    if (!ml_create(buf)) {
        mem_free(buf);
        return nullptr;
    }
    ml_start_swap_file(buf);
    return buf;
}

// Closes the buffer's line store, deleting its swap file, and frees it.
void spell_scratch_buffer_free(buffer_rec *buf)
{
    if (buf == nullptr)
        return;
    ml_close_buffer(buf, 1);
    mem_free(buf);
}

// Forgets the words done by a sound-alike search.
void spell_sound_done_clear(spell_lang_rec *lp)
{
    hash_free_array_keys(static_cast<int>(sizeof(int32_t)), &lp->sound_done);
    hash_setup(&lp->sound_done);
}

// Drops the suggestion data of a language; its file is tried again only
// after the spell file announces one again.
void spell_lang_clear_sug(spell_lang_rec *lp)
{
    spell_tree_free(&lp->sound_tree);
    spell_scratch_buffer_free(lp->sug_buffer);
    lp->sug_buffer = nullptr;
    spell_sound_done_clear(lp);
    lp->sug_tried = 0;
    lp->sug_time = 0;
}

// Reads the suggestion file fname for lp; 1 when it loaded.
static int sug_file_read(spell_lang_rec *lp, const char_u *fname)
{
    FILE *fd = std::fopen(reinterpret_cast<const char *>(fname), "rb");
    if (fd == nullptr)
        return 0;
    char magic[SUG_MAGIC_LEN];
    const char *err = nullptr;
    if (std::fread(magic, 1, SUG_MAGIC_LEN, fd) != SUG_MAGIC_LEN || std::memcmp(magic, SUG_MAGIC, SUG_MAGIC_LEN) != 0)
        err = "E778: This does not look like a .sug file: %s";
    int version = err == nullptr ? std::fgetc(fd) : 0;
    if (err == nullptr && (version == EOF || version < SUG_VERSION))
        err = "E779: Old .sug file, needs to be updated: %s";
    else if (err == nullptr && version > SUG_VERSION)
        err = "E780: .sug file is for newer version of Jub: %s";
    if (err == nullptr && spell_get_time(fd) != static_cast<int64_t>(lp->sug_time))
        err = "E781: .sug file doesn't match .spl file: %s";
    if (err != nullptr) {
        emsg_show_str(reinterpret_cast<const char_u *>(err), fname);
        std::fclose(fd);
        return 0;
    }
    int ok = spell_read_tree(fd, &lp->sound_tree, 0, 0) == SPELL_TREE_OK;
    if (ok)
        ok = (lp->sug_buffer = spell_scratch_buffer_new()) != nullptr;
    int32_t lines = ok ? spell_get_4(fd) : -1;
    ok = ok && lines >= 0;
    grow_array_rec ga;
    grow_array_init_sized(1, 100, &ga);
    for (int32_t n = 0; ok && n < lines; ++n) {
        ga.count = 0;
        int c;
        while ((c = std::fgetc(fd)) > 0)
            if (!grow_array_append_byte(c, &ga))
                c = EOF;
        if (c < 0 || !grow_array_append_byte('\0', &ga)
            || !ml_insert_line_in(lp->sug_buffer, n, static_cast<char_u *>(ga.data), ga.count, 0))
            ok = 0;
    }
    grow_array_clear(&ga);
    std::fclose(fd);
    if (!ok) {
        emsg_show_str(reinterpret_cast<const char_u *>("E782: error while reading .sug file: %s"), fname);
        spell_lang_clear_sug(lp);
        return 0;
    }
    tree_store_word_counts(&lp->fold_tree);
    tree_store_word_counts(&lp->sound_tree);
    return 1;
}

// Loads the suggestion files of the current buffer's languages that
// announce one and were not tried yet.
void sug_files_load(void)
{
    syn_block_rec *b = spell_block_of(current_window);
    spell_langp_rec *entries = static_cast<spell_langp_rec *>(b->spell_langs.data);
    for (int i = 0; i < b->spell_langs.count; ++i) {
        spell_lang_rec *lp = entries[i].lang;
        if (lp->sug_time == 0 || lp->sug_tried || lp->file_name == nullptr)
            continue;
        lp->sug_tried = 1;
        size_t n = std::strlen(reinterpret_cast<char *>(lp->file_name));
        if (!spell_item_is_file(lp->file_name, n))
            continue;
        char_u *name = str_dup(lp->file_name);
        if (name == nullptr)
            continue;
        std::memcpy(name + n - 4, ".sug", 4);
        sug_file_read(lp, name);
        mem_free(name);
    }
}

// --- making the file ---

// What filling the sound-folded tree shares.
struct sug_fill_rec {
    mkspell_state_rec *state;
    spell_lang_rec *lp;
    tree_node_rec *root;
    char_u word[SPELL_WORD_MAX];
    uint32_t words;
    int ok;
};

// Adds the sound-folded form of every word below node of the case-folded
// tree (depth first, the word ending at a node before its children).
static void sug_fill_node(sug_fill_rec *f, uint32_t node, int depth)
{
    const spell_tree_rec *t = &f->lp->fold_tree;
    int len = t->bytes[node];
    uint32_t idx = node + 1;
    if (len > 0 && t->bytes[idx] == 0) {
        f->word[depth] = '\0';
        char_u sound[SPELL_WORD_MAX];
        sound_fold(f->lp, f->word, 1, sound);
        uint32_t nr = f->words++;
        f->state->block_count = 0;   // no compression while filling
        if (!word_tree_insert(f->state, f->root, sound, static_cast<int>(nr >> 16), static_cast<int>(nr & 0xFFFF), 0))
            f->ok = 0;
        while (len > 0 && t->bytes[idx] == 0) {
            ++idx;
            --len;
        }
    }
    for (; len > 0 && f->ok && !interrupt_flag && depth < SPELL_WORD_MAX - 1; --len, ++idx) {
        f->word[depth] = t->bytes[idx];
        sug_fill_node(f, t->indexes[idx], depth + 1);
    }
}

// Appends the number lines of the lists below list to buf (depth first, as
// the words are numbered) and keeps only the first end entry of each, with
// its number cleared, so that equal sub-trees can be shared.
static int sug_number_lines(mkspell_state_rec *state, tree_node_rec *list, buffer_rec *buf, linenr_t *lines)
{
    if (list != nullptr && list->byte == 0) {
        grow_array_rec ga;
        grow_array_init_sized(1, 100, &ga);
        uint32_t prev = 0;
        int ok = 1;
        for (tree_node_rec *np = list; np != nullptr && np->byte == 0 && ok; np = np->sibling) {
            uint32_t nr = static_cast<uint32_t>(np->flags) << 16 | np->region;
            char_u num[8];
            int n = sug_number_encode(nr - prev, num);
            prev = nr;
            for (int i = 0; i < n && ok; ++i)
                ok = grow_array_append_byte(num[i], &ga);
        }
        ok = ok && grow_array_append_byte('\0', &ga)
             && ml_insert_line_in(buf, *lines, static_cast<char_u *>(ga.data), ga.count, 0);
        grow_array_clear(&ga);
        if (!ok)
            return 0;
        ++*lines;
        tree_node_rec *rest = list->sibling;
        while (rest != nullptr && rest->byte == 0) {
            tree_node_rec *next = rest->sibling;
            tree_node_free(state, rest);
            rest = next;
        }
        list->sibling = rest;
        list->flags = 0;
        list->region = 0;
    }
    for (tree_node_rec *np = list; np != nullptr; np = np->sibling)
        if (np->byte != 0 && !sug_number_lines(state, np->child, buf, lines))
            return 0;
    return 1;
}

// Writes the suggestion file fname: header, time stamp, the sound-folded
// tree and the number lines of buf.
static void sug_file_write(mkspell_state_rec *state, const char_u *fname, tree_node_rec *root, buffer_rec *buf,
                           linenr_t lines)
{
    FILE *fd = std::fopen(reinterpret_cast<const char *>(fname), "wb");
    if (fd == nullptr) {
        emsg_show_str(reinterpret_cast<const char_u *>("E484: Can't open file %s"), fname);
        return;
    }
    char msg[SPELL_WORD_MAX + 40];
    std::snprintf(msg, sizeof msg, "Writing suggestion file %.200s ...", reinterpret_cast<const char *>(fname));
    mkspell_message(state, reinterpret_cast<const char_u *>(msg));
    int ok = std::fwrite(SUG_MAGIC, 1, SUG_MAGIC_LEN, fd) == SUG_MAGIC_LEN && std::putc(SUG_VERSION, fd) != EOF;
    if (!ok) {
        emsg_show("E80: Error while writing");
        std::fclose(fd);
        return;
    }
    spell_put_time(fd, state->sug_time);
    state->memory_estimate = 0;
    tree_node_rec *list = root->sibling;
    spell_tree_clear_numbers(list);
    int32_t count = spell_put_node(nullptr, list, 0, 0, 0);
    spell_put_bytes(fd, static_cast<uint64_t>(count), 4);
    state->memory_estimate += static_cast<int64_t>(count) * 3;
    spell_tree_clear_numbers(list);
    ok = spell_put_node(fd, list, 0, 0, 0) >= 0;
    if (ok)
        ok = spell_put_bytes(fd, static_cast<uint64_t>(lines), 4) == OK;
    for (linenr_t n = 1; ok && n <= lines; ++n) {
        const char_u *line = ml_get(buf, n, 0);
        size_t len = std::strlen(reinterpret_cast<const char *>(line)) + 1;
        state->memory_estimate += static_cast<int64_t>(len);
        ok = std::fwrite(line, 1, len, fd) == len;
    }
    if (ok)
        ok = std::putc(0, fd) != EOF;
    if (!ok)
        emsg_show("E80: Error while writing");
    std::snprintf(msg, sizeof msg, "Estimated runtime memory use: %d bytes", static_cast<int>(state->memory_estimate));
    mkspell_message(state, reinterpret_cast<const char_u *>(msg));
    if (std::fclose(fd) != 0 && ok)
        emsg_show("E80: Error while writing");
}

// Makes the suggestion file for the spell file fname that ":mkspell" just
// wrote; the generation memory of state is used again.
void sug_file_make(mkspell_state_rec *state, const char_u *fname)
{
    spell_lang_rec *lp = nullptr;
    for (spell_lang_rec *l = spell_state.spell_languages; l != nullptr; l = l->next)
        if (l->file_name != nullptr && path_compare_full(0, fname, l->file_name) == FPC_SAME) {
            lp = l;
            break;
        }
    spell_lang_rec *read_back = nullptr;
    if (lp == nullptr) {
        mkspell_message(state, reinterpret_cast<const char_u *>("Reading back spell file..."));
        lp = read_back = spell_load_file(fname, nullptr, nullptr, 0);
        if (lp == nullptr)
            return;
    }
    spell_blocks_free(state->blocks);
    state->blocks = nullptr;
    state->block_count = 0;
    state->compress_countdown = 0;
    state->free_nodes = nullptr;
    state->free_count = 0;
    state->fold_word_count = 0;
    state->fold_root = state->keep_root = state->prefix_root = nullptr;
    mkspell_message(state, reinterpret_cast<const char_u *>("Performing soundfolding..."));

    sug_fill_rec *f = static_cast<sug_fill_rec *>(mem_alloc_zeroed(sizeof(sug_fill_rec)));
    buffer_rec *buf = nullptr;
    if (f != nullptr && lp->fold_tree.count != 0 && lp->has_sound) {
        f->state = state;
        f->lp = lp;
        f->ok = 1;
        f->root = tree_root_new(state);
        state->sound_tree = 1;
        tree_store_word_counts(&lp->fold_tree);
        if (f->root != nullptr)
            sug_fill_node(f, 0, 0);
        char msg[80];
        std::snprintf(msg, sizeof msg, "Total number of words: %d", static_cast<int>(f->words));
        mkspell_message(state, reinterpret_cast<const char_u *>(msg));
        linenr_t lines = 0;
        if (f->root != nullptr && f->ok && !interrupt_flag && (buf = spell_scratch_buffer_new()) != nullptr
            && sug_number_lines(state, f->root->sibling, buf, &lines) && !interrupt_flag) {
            std::snprintf(msg, sizeof msg, "Number of words after soundfolding: %ld", static_cast<long>(lines));
            mkspell_message(state, reinterpret_cast<const char_u *>(msg));
            mkspell_message(state, reinterpret_cast<const char_u *>("Compressing word tree..."));
            tree_compress_shared(state, f->root);
            char_u *name = str_dup(fname);
            size_t n = name != nullptr ? std::strlen(reinterpret_cast<char *>(name)) : 0;
            if (n >= 2) {
                name[n - 2] = 'u';
                name[n - 1] = 'g';
                sug_file_write(state, name, f->root, buf, lines);
            }
            mem_free(name);
        }
        state->sound_tree = 0;
    }
    mem_free(f);
    spell_scratch_buffer_free(buf);
    spell_blocks_free(state->blocks);
    state->blocks = nullptr;
    spell_lang_free(read_back);
}
