// Word lists the user keeps: ":spellgood", ":spellwrong", ":spellundo" and
// "zg" and friends add, forbid and remove words in a 'spellfile' entry or
// the internal word list, which is compiled and reloaded at once; the
// default 'spellfile'; ":spelldump" lists every word of the languages.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/complete.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "platform/os_entry.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

// A 'spellfile' item is at most this long.
constexpr int SPELLFILE_ITEM_MAX = 256;
// Path buffers of this module.
constexpr int SPELL_PATH_MAX = 1024;

// Flags of a word listing.
constexpr int DUMP_KEEPCASE = 0x01;
// Adds a tab and the word's count to lines whose word has a common-word count above zero;
// ex_spelldump sets it for "!".
constexpr int DUMP_COUNT = 0x02;
// Compares the typed start with words through the fold table; without it the bytes must be equal.
constexpr int DUMP_ICASE = 0x04;
// Set when the typed start has one leading capital: words of the case-folded tree then get a first
// capital before the comparison, so "Fo" finds "Foobar".
constexpr int DUMP_ONECAP = 0x08;
constexpr int DUMP_ALLCAP = 0x10;

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static size_t slen(const char_u *s) { return std::strlen(cs(s)); }

// The n-th (from 1) comma-separated item of list into buf; FALSE when the
// list has fewer items.
static int list_item(const char_u *list, int n, char_u *buf, size_t size)
{
    const char_u *p = list;
    for (int i = 1; *p != '\0'; ++i) {
        const char_u *e = p;
        while (*e != '\0' && *e != ',')
            ++e;
        if (i == n) {
            size_t len = static_cast<size_t>(e - p);
            // A longer item is cut to size - 1 bytes, which leaves room for the NUL.
            if (len >= size)
                len = size - 1;
            std::memcpy(buf, p, len);
            buf[len] = '\0';
            // An empty item gives FALSE too: for "a,,b" item 2 fails although item 3 exists.
            return len > 0;
        }
        p = *e == ',' ? e + 1 : e;
    }
    return 0;
}

// Shows "Word added to %s" or "Word removed from %s" with the home
// directory as "~".
static void show_word_message(const char *fmt, const char_u *fname)
{
    char_u *shown = path_home_to_tilde_copy(nullptr, fname);
    msg_show_fmt(fmt, cs(shown != nullptr ? shown : fname));
    mem_free(shown);
}

// Comments out every line of the file that holds the word (followed by "/"
// or the line end); says so when undo. FALSE when the file cannot be read.
static int comment_out_word(const char_u *fname, const char_u *word, int len, int undo)
{
    FILE *fd = std::fopen(cs(fname), "r");
    if (fd == nullptr)
        return 0;
    char_u line[SPELL_LIST_LINE_MAX + 1];
    // start is the offset of the line about to be read, so that the line can be found again for
    // overwriting.
    long start = std::ftell(fd);
    while (!interrupt_flag && std::fgets(reinterpret_cast<char *>(line), sizeof line, fd) != nullptr) {
        long next = std::ftell(fd);
        // The byte after the word must end it: "foo" matches "foo/!" and "foo" at the line end,
        // but not "food". The test below ' ' covers the newline as well as the NUL of a last line
        // without one.
        if (std::strncmp(cs(line), cs(word), static_cast<size_t>(len)) == 0
            && (line[len] == '/' || line[len] < ' ')) {
            // A second stream leaves the read position of fd alone. Overwriting one byte keeps the
            // file length and all later offsets: "foo/!" becomes "#oo/!". The loop then goes on,
            // so duplicates are commented out as well.
            FILE *upd = std::fopen(cs(fname), "r+");
            if (upd == nullptr)
                break;
            if (std::fseek(upd, start, SEEK_SET) == 0)
                std::putc('#', upd);
            std::fclose(upd);
            if (undo)
                show_word_message("Word removed from %s", fname);
        }
        start = next;
    }
    std::fclose(fd);
    // The result only says that the file could be read. It is also 1 when no line matched, and the
    // caller then still compiles the list.
    return 1;
}

// Creates the directory part of a file name when it does not exist.
static void make_parent_dir(const char_u *fname)
{
    char dir[SPELL_PATH_MAX];
    // The length of the directory part with its last slash: 5 for "/a/b/en.add".
    size_t tail = static_cast<size_t>(path_tail(fname) - fname);
    if (tail == 0 || tail >= sizeof dir)
        return;
    std::memcpy(dir, fname, tail);
    dir[tail] = '\0';
    // Starting after the first byte keeps a leading "/" from being cut to an empty name. For
    // "/a/b/" the directories made are "/a" and then "/a/b", parents first.
    for (char *p = dir + 1; *p != '\0'; ++p)
        if (*p == '/') {
            *p = '\0';
            // The result is ignored because mkdir also fails for a directory that exists; a real
            // failure shows when the caller opens the file again.
            mkdir(dir, 0755);
            *p = '/';
        }
}

// Picks the word list by idx (0 is the internal list, from 1 an item of 'spellfile'), edits it as
// text, then compiles it and refreshes what shows it. The word is used by its length and needs no
// NUL after it. With neither bad nor undo set it is added as a good word.
void spell_word_add_remove(const char_u *word, int len, int bad, int idx, int undo)
{
    // the word list is a file, and so is the spell file made from it
    if (excmd_refuse_insecure())
        return;
    syn_block_rec *b = spell_block_of(current_window);
    char_u fnamebuf[SPELL_PATH_MAX];
    const char_u *fname;
    int new_spf = 0;
    if (idx == 0) {
        // The temporary name is made on first use and kept in spell_state, so later calls add to
        // the same list.
        if (spell_state.spell_internal_wordlist == nullptr) {
            spell_state.spell_internal_wordlist = os_temp_file_name();
            if (spell_state.spell_internal_wordlist == nullptr)
                return;
        }
        fname = spell_state.spell_internal_wordlist;
    } else {
        if (b->p_spf == nullptr || *b->p_spf == '\0') {
            spell_init_spellfile();
            // Remembers that the path is a default just chosen, whose directory may not exist yet.
            new_spf = 1;
        }
        // Tested again because spell_init_spellfile can return without setting the option, for
        // example when no directory is writable.
        if (b->p_spf == nullptr || *b->p_spf == '\0') {
            emsg_show_str("E764: Option '%s' is not set", "spellfile");
            return;
        }
        char_u item[SPELLFILE_ITEM_MAX + 1];
        if (!list_item(b->p_spf, idx, item, sizeof item)) {
            emsg_show_long("E765: 'spellfile' does not have %ld entries", idx);
            return;
        }
        std::snprintf(reinterpret_cast<char *>(fnamebuf), sizeof fnamebuf, "%s", cs(item));
        buffer_rec *buf = buf_find_by_raw_name(fnamebuf);
        // The list is about to change on disk and its buffer is reloaded at the end, which would
        // clash with unsaved edits there.
        if (buf != nullptr && buf->line_store.block_file != nullptr && buf_is_modified(buf)) {
            emsg_show("E139: File is loaded in another buffer");
            return;
        }
        fname = fnamebuf;
    }

    // Becomes 1 once the list was read or written; otherwise there is nothing to compile.
    int opened = 0;
    // Must come before the word is appended: the new line "foo/!" would itself match "foo" and be
    // commented out at once.
    if (bad || undo)
        opened = comment_out_word(fname, word, len, undo);
    if (!undo) {
        FILE *fd = std::fopen(cs(fname), "a");
        // Directories are created only for the default path chosen above; for a 'spellfile' that
        // was already set, a missing directory gives the error below.
        if (fd == nullptr && new_spf) {
            make_parent_dir(fname);
            fd = std::fopen(cs(fname), "a");
        }
        if (fd == nullptr) {
            emsg_show_str("E484: Can't open file %s", cs(fname));
        } else {
            // A forbidden word is written as "foo/!", a good one as plain "foo".
            std::fprintf(fd, bad ? "%.*s/!\n" : "%.*s\n", len, cs(word));
            std::fclose(fd);
            opened = 1;
            show_word_message("Word added to %s", fname);
        }
    }
    if (!opened)
        return;
    char_u *names[1] = {const_cast<char_u *>(fname)};
    // The list must be closed by now, so that the buffered text of the new line is in the file
    // when it is compiled.
    mkspell_run(1, names, 0, 1, 1);
    buffer_rec *shown = buf_find_by_raw_name(fname);
    if (shown != nullptr && shown->line_store.block_file != nullptr)
        buf_reload_from_file(0, shown);
    screen_request_redraw_all(35);
}

void ex_spell_add_word(excmd_arg_rec *eap)
{
    // "!" selects the internal list and wins over a count; ":2spellgood word" uses the second
    // 'spellfile' item, and no count means the first.
    int idx = eap->bang ? 0 : (eap->address_count > 0 ? static_cast<int>(eap->last_line) : 1);
    spell_word_add_remove(eap->arg, static_cast<int>(slen(eap->arg)), eap->command_index == CMD_spellwrong, idx,
                          eap->command_index == CMD_spellundo);
}

// Whether dir is a directory this process may write in.
static int writable_dir(const char *dir) { return os_is_directory(reinterpret_cast<const char_u *>(dir)) && access(dir, W_OK) == 0; }

// Sets a local 'spellfile' unless one is set. It needs a 'spelllang' and at least one loaded
// language, whose file name decides the encoding part. With "en_us" and a writable runtime
// directory "/rt" the value becomes "/rt/spell/en.latin1.add".
void spell_init_spellfile(void)
{
    syn_block_rec *b = spell_block_of(current_window);
    if (b->p_spf != nullptr && *b->p_spf != '\0')
        return;
    if (b->p_spl == nullptr || *b->p_spl == '\0' || b->spell_langs.count == 0)
        return;
    // the language name: the first 'spelllang' item up to ",", "." or "_"
    char_u lang[SPELL_WORD_MAX];
    size_t n = 0;
    for (const char_u *p = b->p_spl; *p != '\0' && *p != ',' && n + 1 < sizeof lang; ++p)
        lang[n++] = *p;
    lang[n] = '\0';
    char_u *name = lang;
    char_u *lang_dir = nullptr;
    // A language given as a path is split at its last slash: "/x/en.y" gives the directory "/x"
    // and the name "en.y". Splitting first keeps dots in the directory from ending the name.
    char_u *sep = reinterpret_cast<char_u *>(std::strrchr(reinterpret_cast<char *>(lang), '/'));
    if (sep != nullptr) {
        *sep = '\0';
        lang_dir = lang;
        name = sep + 1;
    }
    size_t name_len = std::strcspn(cs(name), "._");
    auto *lp = static_cast<spell_langp_rec *>(b->spell_langs.data)[0].lang;
    const char *enc = std::strstr(cs(path_tail(lp->file_name)), ".ascii.") != nullptr ? "ascii" : "latin1";

    // Stays empty until a usable directory is found, which is the test for giving up below.
    char value[SPELL_PATH_MAX];
    value[0] = '\0';
    if (lang_dir != nullptr && writable_dir(cs(lang_dir))) {
        std::snprintf(value, sizeof value, "%s/%.*s", cs(lang_dir), static_cast<int>(name_len), cs(name));
    } else {
        const char_u *rtp = opt_global.p_rtp != nullptr ? opt_global.p_rtp : reinterpret_cast<const char_u *>("");
        char dir[SPELL_PATH_MAX];
        for (int i = 1; list_item(rtp, i, reinterpret_cast<char_u *>(dir), sizeof dir - 8); ++i) {
            char_u *expanded = env_expand_vars_copy(reinterpret_cast<char_u *>(dir));
            const char *d = expanded != nullptr ? cs(expanded) : dir;
            // The first writable 'runtimepath' directory settles the search, even if the name
            // built from it turns out too long.
            if (writable_dir(d)) {
                char spell_dir[SPELL_PATH_MAX];
                int n = std::snprintf(spell_dir, sizeof spell_dir, "%s/spell", d);
                if (n > 0 && static_cast<size_t>(n) < sizeof spell_dir) {
                    if (!os_is_directory(reinterpret_cast<const char_u *>(spell_dir)))
                        mkdir(spell_dir, 0755);
                    n = std::snprintf(value, sizeof value, "%s/%.*s", spell_dir, static_cast<int>(name_len), cs(name));
                    // A name that was cut short would point to another file, so it is dropped.
                    if (n < 0 || static_cast<size_t>(n) >= sizeof value)
                        value[0] = '\0';
                }
                mem_free(expanded);
                break;
            }
            mem_free(expanded);
        }
    }
    if (value[0] == '\0')
        return;
    size_t vl = std::strlen(value);
    std::snprintf(value + vl, sizeof value - vl, ".%s.add", enc);
    opt_set_value_by_name(0, OPT_LOCAL, reinterpret_cast<const char_u *>(value),
                          reinterpret_cast<const char_u *>("spellfile"));
}

// One listing of spell_dump_words.
struct dump_rec {
    window_rec *win;
    spell_lang_rec *lang;
    // The regions wanted for the current language, tested against bits 16 to 23 of a word's flags
    // when show_regions is 0.
    int region_mask;
    // When set, words of all regions are listed with region digits; when 0, words outside
    // region_mask are left out and no digits are written.
    int show_regions;
    int flags;
    linenr_t lnum;       // the last line written
    const char_u *pat;   // completion: the typed start of the word, else NULL
    int pat_len;
    // The caller's completion direction; set to 1 after the first match is added, so it carries
    // over to the following words and languages.
    int *dir;
    int steps;           // tree steps, for polling typed keys
};

// Appends a line after the last one written.
static void dump_line(dump_rec *d, const char_u *text)
{
    // lnum moves on only after a successful insert, so the next line still goes below the last one
    // written.
    if (ml_insert_line(d->lnum, const_cast<char_u *>(text), 0, 0) == OK)
        ++d->lnum;
}

// Writes one word with its marks.
static void dump_word(dump_rec *d, const char_u *word, uint32_t flags, int keep)
{
    // Capitals are made in a copy: word is the buffer of the tree walk, which goes on using its
    // bytes after this call.
    char_u cword[SPELL_WORD_MAX];
    const char_u *p = word;
    int keepcap = 0;
    if (!keep) {
        if (d->flags & DUMP_ONECAP)
            flags |= SPELL_WF_ONECAP;
        if (d->flags & DUMP_ALLCAP)
            flags |= SPELL_WF_ALLCAP;
        if (flags & (SPELL_WF_ONECAP | SPELL_WF_ALLCAP)) {
            size_t n = slen(word);
            std::memcpy(cword, word, n + 1);
            // All capitals win over a first capital when both flags are set.
            if (flags & SPELL_WF_ALLCAP) {
                for (size_t i = 0; i < n; ++i)
                    cword[i] = spell_state.spell_upper[cword[i]];
            } else if (n > 0) {
                cword[0] = spell_state.spell_upper[cword[0]];
            }
            p = cword;
        }
    } else {
        // Words of the keep-case tree get the "=" mark unless they are in mixed case and lack
        // SPELL_WF_FIXCAP.
        keepcap = spell_captype(word, nullptr) != SPELL_WF_MIXCAP || (flags & SPELL_WF_FIXCAP);
    }
    if (d->pat != nullptr) {
        int n = static_cast<int>(slen(p));
        // A word shorter than the typed start cannot match, and this also keeps the loop within
        // the word.
        int starts = n >= d->pat_len;
        for (int i = 0; i < d->pat_len && starts; ++i)
            starts = (d->flags & DUMP_ICASE) ? spell_state.spell_fold[p[i]] == spell_state.spell_fold[d->pat[i]] : p[i] == d->pat[i];
        if (starts && compl_add_match_infercase(n, (d->flags & DUMP_ICASE) != 0, *d->dir, p) == OK)
            *d->dir = 1;
        return;
    }
    char_u line[SPELL_WORD_MAX + 40];
    // Bits 16 to 23 hold one bit per region: a value of 5 has bits 0 and 2 set and is written as
    // "foo/13".
    int region = (flags & SPELL_WF_REGION) ? static_cast<int>((flags >> 16) & 0xFF) : 0;
    if ((flags & (SPELL_WF_BANNED | SPELL_WF_RARE | SPELL_WF_REGION)) || keepcap) {
        size_t n = static_cast<size_t>(std::snprintf(reinterpret_cast<char *>(line), sizeof line, "%s/", cs(p)));
        if (keepcap)
            line[n++] = '=';
        if (flags & SPELL_WF_BANNED)
            line[n++] = '!';
        else if (flags & SPELL_WF_RARE)
            line[n++] = '?';
        for (int i = 0; i < 7; ++i)
            if (region & (1 << i))
                line[n++] = static_cast<char_u>('1' + i);
        line[n] = '\0';
        p = line;
    }
    if (d->flags & DUMP_COUNT) {
        // Looked up with the word as stored in the tree, not with the capitals or marks added
        // above.
        int count = spell_common_count(d->lang, word);
        if (count > 0) {
            char_u counted[SPELL_WORD_MAX + 60];
            std::snprintf(reinterpret_cast<char *>(counted), sizeof counted, "%s\t%d", cs(p), count);
            dump_line(d, counted);
            return;
        }
    }
    dump_line(d, p);
}

// Dumps prefix + word for every prefix of the prefix tree that fits the
// word's affix id and condition; also prefix + word with a first capital.
static void dump_prefixes(dump_rec *d, const char_u *word, uint32_t flags, spell_tree_rec *pt, uint32_t node,
                          char_u *prefix, int depth, const char_u *word_up)
{
    // A node is a count followed by that many sibling bytes. The zero bytes come first, and each
    // marks the end of a prefix; together they are the candidates checked against the word.
    uint32_t count = pt->bytes[node];
    uint32_t ends = 0;
    while (ends < count && pt->bytes[node + 1 + ends] == 0)
        ++ends;
    if (ends > 0) {
        char_u full[SPELL_WORD_MAX];
        prefix[depth] = '\0';
        int c = spell_valid_word_prefix(static_cast<int>(ends), static_cast<int>(node + 1), flags, word, d->lang, 0);
        if (c != 0 && depth + slen(word) < SPELL_WORD_MAX) {
            std::snprintf(reinterpret_cast<char *>(full), sizeof full, "%s%s", cs(prefix), cs(word));
            // A rare prefix makes the whole combination rare, even when the word itself is not.
            dump_word(d, full, ((c >> 24) & SPELL_WFP_RARE) ? flags | SPELL_WF_RARE : flags, 0);
        }
        if (word_up != nullptr) {
            c = spell_valid_word_prefix(static_cast<int>(ends), static_cast<int>(node + 1), flags, word_up, d->lang, 1);
            if (c != 0 && depth + slen(word_up) < SPELL_WORD_MAX) {
                std::snprintf(reinterpret_cast<char *>(full), sizeof full, "%s%s", cs(prefix), cs(word_up));
                dump_word(d, full, ((c >> 24) & SPELL_WFP_RARE) ? flags | SPELL_WF_RARE : flags, 0);
            }
        }
    }
    // Goes on after the end entries. Each level writes only its own byte of the shared prefix
    // buffer, and the depth limit leaves room for the NUL.
    for (uint32_t i = ends + 1; i <= count && depth + 1 < SPELL_WORD_MAX - 1 && !interrupt_flag; ++i) {
        prefix[depth] = pt->bytes[node + i];
        dump_prefixes(d, word, flags, pt, pt->indexes[node + i], prefix, depth + 1, word_up);
    }
}

// Walks one word tree depth first in sibling order, dumping every word.
static void dump_tree(dump_rec *d, spell_tree_rec *tree, uint32_t node, char_u *word, int depth, int keep)
{
    uint32_t count = tree->bytes[node];
    for (uint32_t i = 1; i <= count && !interrupt_flag; ++i) {
        uint32_t e = node + i;
        if (tree->bytes[e] != 0) {
            if (d->pat != nullptr) {
                // Cutting branches early works only without prefixes: for the typed "unfo" the
                // word "fold" starts with another letter, yet "unfold" matches. Folded bytes are
                // compared here because capitals are applied later, in dump_word, which does the
                // exact test.
                if (d->lang->prefix_tree.bytes == nullptr && depth < d->pat_len
                    && spell_state.spell_fold[tree->bytes[e]] != spell_state.spell_fold[d->pat[depth]])
                    continue;  // this branch cannot give a word that starts with the pattern
                // Completion polls once in 50 steps; the counter lies in the shared record, so it
                // runs on across trees and languages.
                if (++d->steps % 50 == 0)
                    ui_poll_interrupt();
            }
            if (depth + 1 < SPELL_WORD_MAX) {
                word[depth] = tree->bytes[e];
                dump_tree(d, tree, tree->indexes[e], word, depth + 1, keep);
            }
            continue;
        }
        // For a zero byte the index slot holds the word's flags instead of a child node.
        uint32_t flags = tree->indexes[e];
        word[depth] = '\0';
        // Such a word is listed from the keep-case tree, with its proper capitals.
        if (!keep && (flags & SPELL_WF_KEEPCAP))
            continue;
        // The word is valid only as part of a compound, so it is not listed alone.
        if (flags & SPELL_WF_NEEDCOMP)
            continue;
        if ((flags & SPELL_WF_REGION) && !d->show_regions && (((flags >> 16) & 0xFF) & d->region_mask) == 0)
            continue;
        if (!d->show_regions)
            flags &= ~static_cast<uint32_t>(SPELL_WF_REGION);
        // Several end entries of one node spell the same word with different affix ids (the top
        // byte). An entry with an id writes the bare word only when it comes first, which avoids
        // repeating it for each id.
        if ((flags >> 24) == 0 || i == 1)
            dump_word(d, word, flags, keep);
        if ((flags >> 24) != 0 && d->lang->prefix_tree.bytes != nullptr) {
            char_u prefix[SPELL_WORD_MAX];
            char_u up[SPELL_WORD_MAX];
            const char_u *word_up = nullptr;
            // Prefixes are also tried on the capitalised form, unless the first letter has no
            // other upper case.
            if (spell_state.spell_upper[word[0]] != word[0]) {
                std::memcpy(up, word, static_cast<size_t>(depth) + 1);
                up[0] = spell_state.spell_upper[up[0]];
                word_up = up;
            }
            dump_prefixes(d, word, flags, &d->lang->prefix_tree, 0, prefix, 0, word_up);
        }
    }
}

// Walks the case-folded and keep-case trees of every language of the list;
// a listing (no pattern) names each file first.
static void dump_languages(dump_rec *d, syn_block_rec *b)
{
    auto *langs = static_cast<spell_langp_rec *>(b->spell_langs.data);
    int flags = d->flags;
    for (int i = 0; i < b->spell_langs.count && !interrupt_flag; ++i) {
        spell_lang_rec *lp = langs[i].lang;
        if (lp->fold_tree.bytes == nullptr)
            continue;
        d->lang = lp;
        d->region_mask = langs[i].region_mask;
        if (d->pat == nullptr) {
            char_u line[SPELL_PATH_MAX + 10];
            std::snprintf(reinterpret_cast<char *>(line), sizeof line, "# file: %s", cs(lp->file_name));
            dump_line(d, line);
        }
        char_u word[SPELL_WORD_MAX];
        dump_tree(d, &lp->fold_tree, 0, word, 0, 0);
        if (lp->keep_tree.bytes != nullptr) {
            d->flags = flags | DUMP_KEEPCASE;
            dump_tree(d, &lp->keep_tree, 0, word, 0, 1);
            d->flags = flags;
        }
    }
}

// Region digits make sense only under a single "/regions=" line. They are therefore shown only if
// all languages that have regions name the same ones; languages without regions do not count.
void spell_dump_words(syn_block_rec *b, int flags)
{
    auto *langs = static_cast<spell_langp_rec *>(b->spell_langs.data);
    const char_u *region_names = nullptr;
    int show_regions = 1;
    for (int i = 0; i < b->spell_langs.count; ++i) {
        const char_u *r = langs[i].lang->regions;
        if (*r == '\0')
            continue;
        if (region_names == nullptr)
            region_names = r;
        else if (std::strcmp(cs(region_names), cs(r)) != 0)
            show_regions = 0;
    }
    if (region_names == nullptr)
        show_regions = 0;
    dump_rec d{};
    d.win = current_window;
    d.flags = flags;
    d.show_regions = show_regions;
    d.lnum = 0;
    if (show_regions) {
        char_u line[40];
        std::snprintf(reinterpret_cast<char *>(line), sizeof line, "/regions=%s", cs(region_names));
        dump_line(&d, line);
    }
    dump_languages(&d, b);
}

// Offers the words that start with the first len bytes of pat to completion instead of writing
// lines. show_regions stays 0, so words of other regions are left out.
void spell_dump_matching(syn_block_rec *b, const char_u *pat, int len, int icase, int *dir)
{
    dump_rec d{};
    d.win = current_window;
    d.pat = pat;
    d.pat_len = len;
    d.dir = dir;
    if (icase) {
        d.flags = DUMP_ICASE;
    } else {
        // The capitals of the typed text are imposed on words of the case-folded tree. A single
        // letter does not ask for all capitals, so "F" does not turn "foo" into "FOO".
        int ct = spell_captype(pat, pat + len);
        if (ct == SPELL_WF_ONECAP)
            d.flags = DUMP_ONECAP;
        else if (ct == SPELL_WF_ALLCAP && len > 1)
            d.flags = DUMP_ALLCAP;
    }
    dump_languages(&d, b);
}

void ex_spelldump(excmd_arg_rec *eap)
{
    if (spell_not_enabled(current_window))
        return;
    // the listing is of the languages of the window the command was given in
    syn_block_rec *blk = spell_block_of(current_window);
    buffer_rec *prev = current_buffer;
    excmd_run_lines(EXRUN_NO_WAIT, reinterpret_cast<const char_u *>("new"), nullptr, nullptr);
    buffer_rec *buf = current_buffer;
    // If no new buffer became current, the listing would land in the user's own text; it is also
    // given up when the former buffer is gone.
    if (buf == prev || !buf_exists(prev))
        return;
    // Only a buffer with one empty line is filled, as something may have put text in it while it
    // was opened.
    if (buf->line_store.line_count > 1 || *ml_get(buf, 1, 0) != '\0')
        return;
    spell_dump_words(blk, eap->bang ? DUMP_COUNT : 0);
    // the listing is not a change: the window can be closed without saving
    if (buf->line_store.line_count > 1)
        ml_remove_line(buf->line_store.line_count, 0);
    screen_request_redraw_curbuf(40);
}
