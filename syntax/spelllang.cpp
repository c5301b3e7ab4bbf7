// Spell languages: the loaded languages, a window's language list built
// from 'spelllang' and 'spellfile', loading languages along 'runtimepath',
// reloading rewritten files, the word-character tables and the common-word
// counts.
#include <cstring>
#include <cstdio>

#include "core/filename.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/redraw.h"
#include "excmd/source.h"
#include "display/window.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "syntax/spell.h"

spell_state_rec spell_state;

// The encoding part of spell file names.
static const char spell_enc_name[] = "latin1";

// Four character tables being prepared.
struct spell_tables_rec {
    char_u isword[256];
    char_u isupper[256];
    char_u fold[256];
    char_u upper[256];
};

// Fills t with the default tables: ASCII letters and digits are word
// characters, A-Z upper case folding to a-z.
static void spell_tables_default(spell_tables_rec *t)
{
    for (int i = 0; i < 256; ++i) {
        t->isword[i] = 0;
        t->isupper[i] = 0;
        t->fold[i] = static_cast<char_u>(i);
        t->upper[i] = static_cast<char_u>(i);
    }
    for (int i = '0'; i <= '9'; ++i)
        t->isword[i] = 1;
    for (int i = 'A'; i <= 'Z'; ++i) {
        t->isword[i] = 1;
        t->isupper[i] = 1;
        t->fold[i] = static_cast<char_u>(i + 0x20);
    }
    for (int i = 'a'; i <= 'z'; ++i) {
        t->isword[i] = 1;
        t->upper[i] = static_cast<char_u>(i - 0x20);
    }
}

// Installs tables when none are installed yet; otherwise they must equal
// the installed ones: E763 and FALSE when they differ.
static int spell_tables_install(const spell_tables_rec *t)
{
    if (!spell_state.spell_tables_set) {
        std::memcpy(spell_state.spell_isword, t->isword, 256);
        std::memcpy(spell_state.spell_isupper, t->isupper, 256);
        std::memcpy(spell_state.spell_fold, t->fold, 256);
        std::memcpy(spell_state.spell_upper, t->upper, 256);
        spell_state.spell_tables_set = 1;
        return 1;
    }
    if (std::memcmp(spell_state.spell_isword, t->isword, 256) != 0 || std::memcmp(spell_state.spell_isupper, t->isupper, 256) != 0
        || std::memcmp(spell_state.spell_fold, t->fold, 256) != 0 || std::memcmp(spell_state.spell_upper, t->upper, 256) != 0) {
        emsg_show("E763: Word characters differ between spell files");
        return 0;
    }
    return 1;
}

// Installs the default tables and forgets that a file installed any.
void spell_init_char_tables(void)
{
    spell_tables_rec t;
    spell_tables_default(&t);
    spell_state.spell_tables_set = 0;
    spell_tables_install(&t);
    spell_state.spell_tables_set = 0;
}

// Tables from the FOL, LOW and UPP texts of an affix file.
int spell_tables_from_affix(const char_u *fol, const char_u *low, const char_u *upp)
{
    spell_tables_rec t;
    spell_tables_default(&t);
    const char_u *f = fol, *l = low, *u = upp;
    while (*f != '\0' || *l != '\0' || *u != '\0') {
        if (*f == '\0' || *l == '\0' || *u == '\0') {
            emsg_show("E761: Format error in affix file FOL, LOW or UPP");
            return 0;
        }
        int fc = *f++, lc = *l++, uc = *u++;
        t.isword[fc] = t.isword[lc] = t.isword[uc] = 1;
        if (lc != fc)
            t.fold[lc] = static_cast<char_u>(fc);
        if (uc != fc) {
            t.fold[uc] = static_cast<char_u>(fc);
            t.isupper[uc] = 1;
            t.upper[fc] = static_cast<char_u>(uc);
        }
    }
    return spell_tables_install(&t);
}

// Tables from the character-flags section of a spell file: flags for the
// bytes 128 and up, and their folded forms.
int spell_tables_from_flags(const char_u *flags, int cnt, const char_u *fol)
{
    spell_tables_rec t;
    spell_tables_default(&t);
    const char_u *p = fol;
    for (int c = 128; c < 256; ++c) {
        int i = c - 128;
        if (i < cnt) {
            t.isword[c] = (flags[i] & 0x01) != 0;
            t.isupper[c] = (flags[i] & 0x02) != 0;
        }
        if (*p != '\0') {
            int f = *p++;
            t.fold[c] = static_cast<char_u>(f);
            if (f != c && t.isupper[c])
                t.upper[f] = static_cast<char_u>(c);
        }
    }
    return spell_tables_install(&t);
}

// The syntax block whose spell settings the window uses.
syn_block_rec *spell_block_of(window_rec *wp)
{
    return wp->syntax_block != nullptr ? wp->syntax_block : &wp->buffer->syntax_block;
}

// 1 when the byte at p is a word character for the window: a MIDWORD byte
// counts when the byte after it is one.
int spell_is_word_char(const char_u *p, window_rec *wp)
{
    syn_block_rec *b = wp != nullptr ? spell_block_of(wp) : nullptr;
    if (b != nullptr && b->spell_midword[*p] && p[1] != '\0')
        return spell_state.spell_isword[p[1]];
    if (b != nullptr && b->spell_midword[*p])
        return 0;
    return spell_state.spell_isword[*p];
}

// 1 when the byte at p is a word character, MIDWORD not considered.
int spell_is_word_char_nmw(const char_u *p)
{
    return spell_state.spell_isword[*p];
}

// Folds len bytes of str into buf (size bytes) with a NUL; FALSE and an
// empty buf when they do not fit.
int spell_casefold(int len, int size, char_u *buf, const char_u *str)
{
    if (len >= size) {
        buf[0] = '\0';
        return 0;
    }
    for (int i = 0; i < len; ++i)
        buf[i] = spell_state.spell_fold[str[i]];
    buf[len] = '\0';
    return 1;
}

// A new empty language named name (may be NULL); NULL without memory.
spell_lang_rec *spell_lang_new(const char_u *name)
{
    spell_lang_rec *lp = static_cast<spell_lang_rec *>(mem_alloc_zeroed(sizeof(spell_lang_rec)));
    if (lp == nullptr)
        return nullptr;
    if (name != nullptr) {
        lp->lang_name = str_dup(name);
        if (lp->lang_name == nullptr) {
            mem_free(lp);
            return nullptr;
        }
    }
    lp->compound_max = 250;
    lp->compound_syl_max = 250;
    grow_array_init_sized(sizeof(spell_rep_rec), 10, &lp->rep_items);
    grow_array_init_sized(sizeof(spell_rep_rec), 10, &lp->repsal_items);
    grow_array_init_sized(sizeof(spell_sal_rec), 10, &lp->sal_items);
    grow_array_init_sized(sizeof(char_u *), 10, &lp->compound_patterns);
    grow_array_init_sized(sizeof(spell_syl_rec), 4, &lp->syllable_items);
    hash_setup(&lp->common_words);
    hash_setup(&lp->sound_done);
    return lp;
}

// Releases the from/to texts of REP items and the array.
static void spell_rep_clear(grow_array_rec *gap)
{
    spell_rep_rec *items = static_cast<spell_rep_rec *>(gap->data);
    for (int i = 0; i < gap->count; ++i) {
        mem_free(items[i].from);
        mem_free(items[i].to);
    }
    grow_array_clear(gap);
}

// Releases everything loaded into a language; the record stays usable.
void spell_lang_clear(spell_lang_rec *lp)
{
    spell_tree_free(&lp->fold_tree);
    spell_tree_free(&lp->keep_tree);
    spell_tree_free(&lp->prefix_tree);
    mem_free(lp->info_text);
    lp->info_text = nullptr;
    spell_rep_clear(&lp->rep_items);
    spell_rep_clear(&lp->repsal_items);
    spell_sal_rec *rules = static_cast<spell_sal_rec *>(lp->sal_items.data);
    for (int i = 0; i < lp->sal_items.count; ++i) {
        mem_free(rules[i].from_text);
        mem_free(rules[i].to);
    }
    grow_array_clear(&lp->sal_items);
    lp->sofo_mode = 0;
    lp->has_sound = 0;
    for (int i = 0; i < lp->prefix_cond_count; ++i)
        mem_free(lp->prefix_conds[i]);
    mem_free(lp->prefix_conds);
    lp->prefix_conds = nullptr;
    lp->prefix_cond_count = 0;
    mem_free(lp->midword_chars);
    lp->midword_chars = nullptr;
    mem_free(lp->sl_compprog);
    lp->sl_compprog = nullptr;
    mem_free(lp->compound_start_flags);
    lp->compound_start_flags = nullptr;
    mem_free(lp->compound_all_flags);
    lp->compound_all_flags = nullptr;
    mem_free(lp->syllable_text);
    lp->syllable_text = nullptr;
    grow_array_clear(&lp->syllable_items);
    grow_array_clear_strings(&lp->compound_patterns);
    hash_free_array_keys(2, &lp->common_words);
    hash_setup(&lp->common_words);
    mem_free(lp->map_text);
    lp->map_text = nullptr;
    lp->has_map = 0;
    spell_lang_clear_sug(lp);
    lp->compound_max = 250;
    lp->compound_min = 0;
    lp->compound_syl_max = 250;
    lp->compound_options = 0;
    lp->no_break = 0;
    lp->no_split_sugs = 0;
    lp->regions[0] = '\0';
}

// Releases a language record and everything in it.
void spell_lang_free(spell_lang_rec *lp)
{
    if (lp == nullptr)
        return;
    spell_lang_clear(lp);
    mem_free(lp->lang_name);
    mem_free(lp->file_name);
    mem_free(lp);
}

// Releases every loaded language (at exit).
void spell_free_all(void)
{
    while (spell_state.spell_languages != nullptr) {
        spell_lang_rec *lp = spell_state.spell_languages;
        spell_state.spell_languages = lp->next;
        spell_lang_free(lp);
    }
    mem_free(spell_state.spell_internal_wordlist);
    spell_state.spell_internal_wordlist = nullptr;
}

// Frees the languages, then every member back to its start-up value.
void spell_state_reset(void)
{
    spell_free_all();
    spell_state = spell_state_rec{};
}

// The index (0-7) of the two-letter name in regions, or 255.
int spell_find_region(const char_u *regions, const char_u *name)
{
    for (int i = 0; i < SPELL_REGION_MAX * 2 && regions[i] != '\0' && regions[i + 1] != '\0'; i += 2)
        if (regions[i] == name[0] && regions[i + 1] == name[1])
            return i / 2;
    return 255;
}

// Clears the window's MIDWORD table.
void spell_midword_clear(window_rec *wp)
{
    std::memset(spell_block_of(wp)->spell_midword, 0, 256);
}

// Marks the MIDWORD bytes of a language in the window's table.
void spell_midword_use(spell_lang_rec *lp, window_rec *wp)
{
    if (lp->midword_chars == nullptr)
        return;
    for (const char_u *p = lp->midword_chars; *p != '\0'; ++p)
        spell_block_of(wp)->spell_midword[*p] = 1;
}

// The count stored in front of a common word's key.
static uint16_t *common_count_of(char_u *key)
{
    return reinterpret_cast<uint16_t *>(key - 2);
}

// Counts a word (its first len bytes, or all with len -1) count times in
// the language's common-word table; a count stays at 65535.
void spell_count_common_word(spell_lang_rec *lp, const char_u *word, int len, int count)
{
    char_u buf[SPELL_WORD_MAX];
    const char_u *w = word;
    if (len >= 0) {
        if (len >= SPELL_WORD_MAX)
            return;
        std::memcpy(buf, word, static_cast<size_t>(len));
        buf[len] = '\0';
        w = buf;
    }
    uint32_t hash = hash_string_value(w);
    hash_item_rec *hi = hash_probe(&lp->common_words, w, hash);
    if (hash_item_is_empty(hi)) {
        size_t n = std::strlen(reinterpret_cast<const char *>(w));
        char_u *block = static_cast<char_u *>(mem_alloc(n + 3));
        if (block == nullptr)
            return;
        std::memcpy(block + 2, w, n + 1);
        *common_count_of(block + 2) = static_cast<uint16_t>(count > 65535 ? 65535 : count);
        if (!hash_store_item(&lp->common_words, hi, block + 2, hash))
            mem_free(block);
        return;
    }
    uint16_t *cnt = common_count_of(hi->key);
    uint32_t sum = static_cast<uint32_t>(*cnt) + static_cast<uint32_t>(count);
    *cnt = static_cast<uint16_t>(sum > 65535 ? 65535 : sum);
}

// The count of a common word, 0 when it is not in the table.
int spell_common_count(spell_lang_rec *lp, const char_u *word)
{
    hash_item_rec *hi = hash_find_key(&lp->common_words, word);
    return hash_item_is_empty(hi) ? 0 : *common_count_of(hi->key);
}

// The score lowered by the bonus of a common word (half of it for a split
// suggestion), never below 0.
int spell_score_common_word(spell_lang_rec *lp, int score, const char_u *word, int split)
{
    hash_item_rec *hi = hash_find_key(&lp->common_words, word);
    if (hash_item_is_empty(hi))
        return score;
    int cnt = *common_count_of(hi->key);
    int bonus = cnt < 10 ? 30 : cnt < 100 ? 40 : 50;
    if (split)
        bonus /= 2;
    return score > bonus ? score - bonus : 0;
}

// --- loading along 'runtimepath' ---

// What the loader callbacks share.
struct spell_load_ctx_rec {
    char_u lang[SPELL_WORD_MAX + 16];
    spell_lang_rec *found;   // the language read
    int nobreak;             // an addition gets NOBREAK
};

// Loads a found file unless it is loaded already.
static void spell_load_cb(const char_u *fname, void *cookie)
{
    spell_load_ctx_rec *ctx = static_cast<spell_load_ctx_rec *>(cookie);
    char_u *full = path_full_copy(1, fname);
    for (spell_lang_rec *lp = spell_state.spell_languages; lp != nullptr; lp = lp->next)
        if (full != nullptr && lp->file_name != nullptr && path_name_compare(full, lp->file_name) == 0) {
            mem_free(full);
            ctx->found = lp;
            return;
        }
    mem_free(full);
    char_u lang[sizeof ctx->lang];
    std::memcpy(lang, ctx->lang, sizeof lang);
    spell_lang_rec *lp = spell_load_file(fname, lang, nullptr, 0);
    if (lp != nullptr) {
        ctx->found = lp;
        if (ctx->nobreak && lp->is_addition)
            lp->no_break = 1;
    }
}

// Loads the spell file of a language found along 'runtimepath', firing
// SpellFileMissing once when there is none, and every addition file.
void spell_load_lang(const char_u *lang)
{
    spell_load_ctx_rec ctx{};
    str_copy_max(sizeof ctx.lang - 1, lang, ctx.lang);
    char_u pat[SPELL_WORD_MAX + 40];
    const char *enc = spell_enc_name;
    for (int pass = 0; pass < 2; ++pass) {
        enc = spell_enc_name;
        std::snprintf(reinterpret_cast<char *>(pat), sizeof pat, "spell/%s.%s.spl",
                      reinterpret_cast<const char *>(lang), enc);
        int found = runtime_search(0, &ctx, spell_load_cb, pat);
        if (!found) {
            enc = "ascii";
            std::snprintf(reinterpret_cast<char *>(pat), sizeof pat, "spell/%s.ascii.spl",
                          reinterpret_cast<const char *>(lang));
            found = runtime_search(0, &ctx, spell_load_cb, pat);
        }
        if (found || pass == 1)
            break;
        const char_u *bufname = current_buffer != nullptr ? current_buffer->full_name : nullptr;
        if (!au_fire_event(EVENT_SPELLFILEMISSING, 0, lang, bufname, current_buffer))
            break;
    }
    if (ctx.found == nullptr) {
        char msg[3 * SPELL_WORD_MAX + 80];
        std::snprintf(msg, sizeof msg, "Warning: Cannot find word list \"%s.%s.spl\" or \"%s.ascii.spl\"",
                      reinterpret_cast<const char *>(lang), spell_enc_name,
                      reinterpret_cast<const char *>(lang));
        msg_show_attr(hl_attr_warning, reinterpret_cast<const char_u *>(msg));
        return;
    }
    // Every addition file: the found name with "spl" replaced by "add.spl".
    ctx.nobreak = ctx.found->no_break;
    std::snprintf(reinterpret_cast<char *>(pat), sizeof pat, "spell/%s.%s.add.spl",
                  reinterpret_cast<const char *>(lang), enc);
    runtime_search(1, &ctx, spell_load_cb, pat);
}

// Releases a window's language list (the entries only point to languages).
void spell_free_langp_list(grow_array_rec *ga)
{
    grow_array_clear(ga);
}

// The languages of a list, as an array.
static spell_langp_rec *langp_at(grow_array_rec *ga, int i)
{
    return static_cast<spell_langp_rec *>(ga->data) + i;
}

// Appends an entry; FALSE without memory.
static int langp_add(grow_array_rec *ga, spell_lang_rec *lp, int region_mask)
{
    if (!grow_array_reserve(1, ga))
        return 0;
    spell_langp_rec *e = langp_at(ga, ga->count++);
    e->lang = lp;
    e->sound_lang = nullptr;
    e->rep_lang = nullptr;
    e->region_mask = region_mask;
    return 1;
}

// TRUE when the language was read from the file (full names compared).
static int lang_has_file(spell_lang_rec *lp, const char_u *full)
{
    return lp->file_name != nullptr && full != nullptr && path_name_compare(full, lp->file_name) == 0;
}

// The ASCII lower-case form of a byte.
static int ascii_lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
}

// Case-ignoring comparison of two names.
static int lang_name_equal(const char_u *a, const char_u *b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (ascii_lower(*a) != ascii_lower(*b))
            return 0;
    return *a == *b;
}

// 1 when c is an ASCII letter.
static int ascii_alpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int spell_item_is_file(const char_u *item, size_t len)
{
    return len > 4 && path_name_compare_len(4, item + len - 4, reinterpret_cast<const char_u *>(".spl")) == 0;
}

// Builds the window's language list from 'spelllang' and 'spellfile'.
// Returns NULL or "E41: Out of memory!" (the window keeps its old list).
const char *spell_load_for_buffer(window_rec *wp)
{
    syn_block_rec *b = spell_block_of(wp);
    grow_array_rec ga;
    grow_array_init_sized(sizeof(spell_langp_rec), 2, &ga);
    spell_midword_clear(wp);
    char_u item[SPELL_WORD_MAX + 8];
    char_u region_cp[3] = {0, 0, 0};
    int use_region = 1;
    int nobreak = 0;
    // A copy: SpellFileMissing autocommands may set the option again or
    // wipe the buffer out.
    char_u *spl = str_dup(b->p_spl != nullptr ? b->p_spl : reinterpret_cast<const char_u *>(""));
    if (spl == nullptr)
        return "E41: Out of memory!";
    char_u *cursor = spl;
    while (*cursor != '\0') {
        opt_copy_part(SPELL_WORD_MAX, ",", item, &cursor);
        int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(item)));
        if (len == 0)
            continue;
        char_u region[3] = {0, 0, 0};
        int is_file = spell_item_is_file(item, static_cast<size_t>(len));
        char_u *full = nullptr;
        if (is_file) {
            char_u *u = str_find_char('_', path_tail(item));
            if (u != nullptr && ascii_alpha(u[1]) && ascii_alpha(u[2]) && !ascii_alpha(u[3])) {
                region[0] = u[1];
                region[1] = u[2];
                std::memmove(u, u + 3, std::strlen(reinterpret_cast<char *>(u + 3)) + 1);
            } else {
                use_region = 0;
            }
            full = path_full_copy(1, item);
        } else if (len > 3 && item[len - 3] == '_') {
            region[0] = item[len - 2];
            region[1] = item[len - 1];
            item[len - 3] = '\0';
        } else {
            use_region = 0;
        }
        if (region[0] != '\0') {
            if (region_cp[0] != '\0' && std::strcmp(reinterpret_cast<char *>(region), reinterpret_cast<char *>(region_cp)) != 0)
                use_region = 0;
            std::memcpy(region_cp, region, 3);
        }
        int found = 0;
        for (spell_lang_rec *lp = spell_state.spell_languages; lp != nullptr; lp = lp->next)
            if (is_file ? lang_has_file(lp, full) : lang_name_equal(lp->lang_name, item))
                found = 1;
        if (!found) {
            if (is_file) {
                char_u lang[SPELL_WORD_MAX + 8];
                std::memcpy(lang, item, sizeof lang);
                spell_load_file(item, lang, nullptr, 0);
            } else {
                spell_load_lang(item);
                // the window or its buffer may be gone now
                if (!win_pointer_valid_anywhere(wp) || spell_block_of(wp) != b) {
                    mem_free(full);
                    mem_free(spl);
                    grow_array_clear(&ga);
                    return nullptr;
                }
            }
        }
        for (spell_lang_rec *lp = spell_state.spell_languages; lp != nullptr; lp = lp->next) {
            if (!(is_file ? lang_has_file(lp, full) : lang_name_equal(lp->lang_name, item)))
                continue;
            int mask = 255;
            if (region[0] != '\0') {
                int c = spell_find_region(lp->regions, region);
                if (c == 255) {
                    if (lp->is_addition) {
                        if (lp->regions[0] != '\0')
                            continue;
                    } else {
                        msg_show_fmt_attr(hl_attr_warning, "Warning: region %s not supported",
                                          reinterpret_cast<const char *>(region));
                    }
                } else {
                    mask = 1 << c;
                }
            }
            if (!langp_add(&ga, lp, mask)) {
                mem_free(full);
                mem_free(spl);
                grow_array_clear(&ga);
                return "E41: Out of memory!";
            }
            spell_midword_use(lp, wp);
            if (lp->no_break)
                nobreak = 1;
        }
        mem_free(full);
    }
    mem_free(spl);

    // The word lists: the internal one, then 'spellfile'.
    char_u *spf = b->p_spf != nullptr ? b->p_spf : const_cast<char_u *>(reinterpret_cast<const char_u *>(""));
    for (int round = spell_state.spell_internal_wordlist != nullptr ? 0 : 1;; ++round) {
        char_u fname[SPELL_WORD_MAX * 2 + 16];
        if (round == 0) {
            std::snprintf(reinterpret_cast<char *>(fname), sizeof fname, "%s.%s.spl",
                          reinterpret_cast<const char *>(spell_state.spell_internal_wordlist), spell_enc_name);
        } else {
            if (*spf == '\0')
                break;
            int n = opt_copy_part(SPELL_WORD_MAX * 2, ",", fname, &spf);
            if (n == 0)
                continue;
            std::strcat(reinterpret_cast<char *>(fname), ".spl");
        }
        char_u *full = path_full_copy(1, fname);
        int in_list = 0;
        for (int i = 0; i < ga.count; ++i)
            if (lang_has_file(langp_at(&ga, i)->lang, full))
                in_list = 1;
        spell_lang_rec *lp = nullptr;
        if (!in_list) {
            for (lp = spell_state.spell_languages; lp != nullptr; lp = lp->next)
                if (lang_has_file(lp, full))
                    break;
            if (lp == nullptr) {
                char_u lang[SPELL_WORD_MAX + 8];
                if (round == 0) {
                    str_copy_max(sizeof lang - 1, reinterpret_cast<const char_u *>("internal wordlist"), lang);
                } else {
                    const char_u *tail = path_tail(fname);
                    size_t n = std::strcspn(reinterpret_cast<const char *>(tail), ".");
                    if (n >= sizeof lang)
                        n = sizeof lang - 1;
                    std::memcpy(lang, tail, n);
                    lang[n] = '\0';
                }
                lp = spell_load_file(fname, lang, nullptr, 1);
                if (lp != nullptr && nobreak)
                    lp->no_break = 1;
            }
        }
        mem_free(full);
        if (lp != nullptr) {
            int mask = 255;
            int add = 1;
            if (region_cp[0] != '\0' && use_region) {
                int c = spell_find_region(lp->regions, region_cp);
                if (c != 255)
                    mask = 1 << c;
                else if (lp->regions[0] != '\0')
                    add = 0;
            }
            if (add) {
                if (!langp_add(&ga, lp, mask)) {
                    grow_array_clear(&ga);
                    return "E41: Out of memory!";
                }
                spell_midword_use(lp, wp);
            }
        }
        if (round == 0 && spell_state.spell_internal_wordlist == nullptr)
            break;
    }

    grow_array_clear(&b->spell_langs);
    b->spell_langs = ga;

    // The languages whose sound folding and REP items each entry uses.
    for (int i = 0; i < ga.count; ++i) {
        spell_langp_rec *e = langp_at(&ga, i);
        e->sound_lang = e->lang->has_sound ? e->lang : nullptr;
        e->rep_lang = e->lang->rep_items.count > 0 ? e->lang : nullptr;
        for (int j = 0; j < ga.count && (e->sound_lang == nullptr || e->rep_lang == nullptr); ++j) {
            spell_lang_rec *other = langp_at(&ga, j)->lang;
            if (!lang_name_equal(other->lang_name, e->lang->lang_name))
                continue;
            if (e->sound_lang == nullptr && other->has_sound)
                e->sound_lang = other;
            if (e->rep_lang == nullptr && other->rep_items.count > 0)
                e->rep_lang = other;
        }
    }
    return nullptr;
}

// Reads again every language loaded from fname; with added_word and no
// such language, rebuilds the current window's list so a new word list
// becomes active.
void spell_reload_file(const char_u *fname, int added_word)
{
    char_u *full = path_full_copy(1, fname);
    int found = 0;
    for (spell_lang_rec *lp = spell_state.spell_languages; lp != nullptr; lp = lp->next) {
        if (!lang_has_file(lp, full))
            continue;
        spell_lang_clear(lp);
        if (spell_load_file(fname, nullptr, lp, 0) == nullptr)
            spell_lang_clear(lp);
        screen_request_redraw_all(35);
        found = 1;
    }
    mem_free(full);
    if (!found && added_word && current_window != nullptr) {
        const char *err = spell_load_for_buffer(current_window);
        if (err != nullptr)
            emsg_show(err);
    }
}

// Builds the language list of a window that shows a buffer with 'spell' on
// (entering a buffer, setting 'spell', 'spelllang' or 'spellfile').
void spell_window_changed(window_rec *wp)
{
    if (wp == nullptr || wp->buffer == nullptr || !wp->options.p_spell)
        return;
    const char *err = spell_load_for_buffer(wp);
    if (err != nullptr)
        emsg_show(err);
}
