// Insert-mode completion: CTRL-N, CTRL-P and the CTRL-X sub-modes. The
// matches form a ring around the start text (what was typed before the
// first key); completion keys walk the ring, the popup menu shows it, and
// typing while it shows narrows it. The matches come from the sources of
// 'complete' (buffers, dictionaries, thesauri, tags) or from the single
// source of a sub-mode (whole lines, file names, command-line words, script
// functions).
#include "editing/complete.h"
#include "editing/cursorcol.h"

#include <cassert>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/cursor.h"
#include "display/popupmenu.h"
#include "display/redraw.h"
#include "display/scroll.h"
#include "display/screen.h"
#include "display/window.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/insert.h"
#include "editing/keys.h"
#include "editing/lineedit.h"
#include "editing/reindent.h"
#include "editing/typeahead.h"
#include "excmd/cmdcontext.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/tags.h"
#include "pattern/includesearch.h"
#include "pattern/regexp.h"
#include "script/evalsvc.h"
#include "script/value.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"

// ---- State ----

constexpr int CM_START_TEXT = 1;
constexpr int CM_OWNS_FNAME = 2;
constexpr int CM_OTHER_LINE = 8;   // the match goes on with the next line's first word

struct compl_match_rec {
    compl_match_rec *next, *prev;
    compl_match_rec *same_hash;   // next match in its bucket of the word table
    char_u *word;
    int16_t icase;
    char_u *abbr, *menu, *kind, *info;
    char_u *fname;
    int16_t flags;
    int32_t number;
};

// Continuation flags.
constexpr int CONT_ADDING = 1;
constexpr int CONT_INTERRUPTED = 2;
constexpr int CONT_MAY_ADD = 4;
constexpr int CONT_OTHER_LINE = 8;   // the match shown ran into the next line
constexpr int CONT_SOL = 0x10;
constexpr int CONT_LOCAL = 0x20;

// The longest typed text searched for, and the longest line read from a
// dictionary.
constexpr int COMPL_MAX_TYPED = 950;
constexpr int COMPL_DICT_LINE = 512;
constexpr int COMPL_MAX_TAGS = 200;

int16_t compl_submode;
static compl_match_rec *compl_ring_head, *compl_last_added, *compl_selected;
static int compl_search_begun;
static int compl_match_total;
static colnr_t compl_start_col;
static int compl_typed_len;
static char_u *compl_start_text;
static char_u *compl_search_text;   // what the sources look for
static int compl_search_len;
static char_u *compl_typed_leader;
static int compl_search_dir = 1, compl_display_dir = 1;
static int compl_continue_flags;
static int compl_continue_submode;
static pos_rec compl_begin_pos;
static int compl_want_longest;
static int compl_match_inserted;
static int compl_enter_accepts;
static int compl_in_restart;   // searching again after Backspace
static popup_item_rec *compl_popup_items;
static int compl_popup_item_count;
static char_u compl_match_ref[31];
static char_u *compl_file_pattern;   // CTRL-X CTRL-F: the file pattern
static int compl_key_interrupted;   // a typed key stopped the search
// What the redo buffer holds of the completed word so far: the start text,
// then each text Backspace or a typed character left while the menu showed.
static char_u *compl_redo_word;
// Lines a source reads between two looks for a typed key.
constexpr int GATHER_KEY_POLL_LINES = 200;
static int gather_key_poll_count;

static const char *const compl_mode_texts[] = {
    " Keyword completion (^N^P)",
    " ^X mode (^]^D^E^F^I^K^L^N^O^Ps^U^V^Y)",
    nullptr,
    " Whole line completion (^L^N^P)",
    " File name completion (^F^N^P)",
    " Tag completion (^]^N^P)",
    " Path pattern completion (^N^P)",
    " Definition completion (^D^N^P)",
    nullptr,
    " Dictionary completion (^K^N^P)",
    " Thesaurus completion (^T^N^P)",
    " Command-line completion (^V^N^P)",
    " User defined completion (^U^N^P)",
    " Omni completion (^O^N^P)",
    " Spelling suggestion (s^N^P)",
    " Keyword Local completion (^N^P)",
};

// Occasions of the result message.
constexpr int MSG_ATTR_ERROR = HLO_ERROR_MSG, MSG_ATTR_QUESTION = HLO_QUESTION,
              MSG_ATTR_WARNING = HLO_WARNING_MSG, MSG_ATTR_NONE = 40;

static size_t slen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }
static int gather_stopped(void);

static void set_mode_msg(int index)
{
    statusline_state.compl_mode_msg = index < 0 ? nullptr
                               : reinterpret_cast<char_u *>(const_cast<char *>(compl_mode_texts[index]));
    statusline_state.mode_msg_dirty = 1;
}

static void scan_includes(int definitions);

static void set_extra_msg(const char *text, int attr)
{
    statusline_state.compl_mode_msg_extra = reinterpret_cast<char_u *>(const_cast<char *>(text));
    statusline_state.compl_mode_msg_extra_hl = static_cast<int16_t>(attr);
}

int compl_is_active(void) { return compl_search_begun || compl_ring_head != nullptr; }

static int cot_has(const char *word)
{
    const char *p = reinterpret_cast<const char *>(opt_global.p_cot);
    size_t n = std::strlen(word);
    while (p != nullptr && *p != '\0') {
        const char *e = std::strchr(p, ',');
        size_t l = e != nullptr ? static_cast<size_t>(e - p) : std::strlen(p);
        if (l == n && std::strncmp(p, word, n) == 0)
            return 1;
        if (e == nullptr)
            break;
        p = e + 1;
    }
    return 0;
}

static int popup_wanted(void) { return cot_has("menu") || cot_has("menuone"); }

// Matches besides the start text, counted up to two.
static int popup_enough(void)
{
    if (compl_ring_head == nullptr)
        return 0;
    int n = 0;
    compl_match_rec *m = compl_ring_head;
    do {
        if (!(m->flags & CM_START_TEXT) && ++n >= 2)
            break;
        m = m->next;
    } while (m != nullptr && m != compl_ring_head);
    return cot_has("menuone") ? n >= 1 : n >= 2;
}

// ---- Comparing ----

static int bytes_equal(const char_u *a, const char_u *b, size_t n, int icase)
{
    for (size_t i = 0; i < n; ++i) {
        int x = a[i], y = b[i];
        if (icase) {
            x = std::tolower(x);
            y = std::tolower(y);
        }
        if (x != y)
            return 0;
    }
    return 1;
}

static int starts_with_leader(compl_match_rec *m)
{
    if (compl_typed_leader == nullptr || (m->flags & CM_START_TEXT))
        return 1;
    size_t n = slen(compl_typed_leader);
    return slen(m->word) >= n && bytes_equal(m->word, compl_typed_leader, n, m->icase);
}

// ---- The ring ----

// The words of the ring (not the start text) by a hash of their letters
// folded to lower case, so that a new match is checked against the words
// already found in about one step: a dictionary of many thousand words is
// gathered in linear time. Equal words, with or without regard to case,
// share a bucket.
static compl_match_rec **word_buckets;
static size_t word_bucket_count;   // a power of two, or 0
static size_t word_count;
static int word_table_failed;   // out of memory: the ring is walked instead

static size_t word_hash(const char_u *word, int len)
{
    size_t h = 0;
    for (int i = 0; i < len; ++i)
        h = h * 101 + static_cast<size_t>(std::tolower(word[i]));
    return h;
}

static void word_table_clear(void)
{
    mem_free(word_buckets);
    word_buckets = nullptr;
    word_bucket_count = word_count = 0;
    word_table_failed = 0;
}

// Drops the table for the rest of this completion.
static void word_table_fail(void)
{
    word_table_clear();
    word_table_failed = 1;
}

// Enters m in the table, growing it to twice the words.
static void word_table_add(compl_match_rec *m)
{
    if (word_table_failed)
        return;
    if (word_count + 1 > word_bucket_count / 2) {
        size_t n = word_bucket_count == 0 ? 64 : word_bucket_count * 2;
        compl_match_rec **b = n > SIZE_MAX / sizeof(compl_match_rec *) ? nullptr
            : static_cast<compl_match_rec **>(lalloc_zeroed(n * sizeof(compl_match_rec *), 0));
        if (b == nullptr) {
            word_table_fail();
            return;
        }
        for (size_t i = 0; i < word_bucket_count; ++i)
            for (compl_match_rec *e = word_buckets[i], *next; e != nullptr; e = next) {
                next = e->same_hash;
                size_t k = word_hash(e->word, static_cast<int>(slen(e->word))) & (n - 1);
                e->same_hash = b[k];
                b[k] = e;
            }
        mem_free(word_buckets);
        word_buckets = b;
        word_bucket_count = n;
    }
    size_t k = word_hash(m->word, static_cast<int>(slen(m->word))) & (word_bucket_count - 1);
    m->same_hash = word_buckets[k];
    word_buckets[k] = m;
    ++word_count;
}

static void free_match(compl_match_rec *m)
{
    mem_free(m->word);
    if (m->flags & CM_OWNS_FNAME)
        mem_free(m->fname);
    mem_free(m->abbr);
    mem_free(m->menu);
    mem_free(m->kind);
    mem_free(m->info);
    mem_free(m);
}

static void popup_remove(void)
{
    if (compl_popup_items != nullptr) {
        popup_hide();
        mem_free(compl_popup_items);
        compl_popup_items = nullptr;
        compl_popup_item_count = 0;
    }
}

void compl_free_matches(void)
{
    mem_free(compl_typed_leader);
    compl_typed_leader = nullptr;
    mem_free(compl_file_pattern);
    compl_file_pattern = nullptr;
    if (compl_ring_head == nullptr)
        return;
    popup_remove();
    compl_match_rec *m = compl_ring_head;
    do {
        compl_match_rec *next = m->next;
        free_match(m);
        m = next;
    } while (m != nullptr && m != compl_ring_head);
    compl_ring_head = compl_last_added = compl_selected = nullptr;
    word_table_clear();
}

void compl_clear(void)
{
    compl_continue_flags = 0;
    compl_search_begun = 0;
    compl_match_total = 0;
    compl_free_matches();
    set_extra_msg(nullptr, MSG_ATTR_NONE);
    mem_free(compl_start_text);
    compl_start_text = nullptr;
    mem_free(compl_redo_word);
    compl_redo_word = nullptr;
    mem_free(compl_search_text);
    compl_search_text = nullptr;
    compl_search_len = 0;
    compl_enter_accepts = 0;
    compl_key_interrupted = 0;
}

// Adds a match. 1 done, 0 failed, 2 a duplicate.
static int add_match(int len, int icase, int dir, int dup, int flags, char_u *const *texts, const char_u *fname,
                     const char_u *word)
{
    if (dir == 0)
        dir = compl_search_dir;
    if (len < 0)
        len = static_cast<int>(slen(word));
    if (!dup && word_buckets != nullptr && !word_table_failed) {
        for (compl_match_rec *m = word_buckets[word_hash(word, len) & (word_bucket_count - 1)]; m != nullptr;
             m = m->same_hash)
            if (slen(m->word) == static_cast<size_t>(len)
                && bytes_equal(m->word, word, static_cast<size_t>(len), m->icase))
                return 2;
    } else if (!dup && compl_ring_head != nullptr) {
        compl_match_rec *m = compl_ring_head;
        do {
            if (!(m->flags & CM_START_TEXT) && slen(m->word) == static_cast<size_t>(len)
                && bytes_equal(m->word, word, static_cast<size_t>(len), m->icase))
                return 2;
            m = m->next;
        } while (m != nullptr && m != compl_ring_head);
    }
    popup_remove();
    compl_match_rec *m = static_cast<compl_match_rec *>(lalloc_zeroed(sizeof(compl_match_rec), 1));
    if (m == nullptr)
        return 0;
    m->number = (flags & CM_START_TEXT) ? 0 : -1;
    m->word = str_dup_len(static_cast<size_t>(len), word);
    if (m->word == nullptr) {
        mem_free(m);
        return 0;
    }
    m->icase = static_cast<int16_t>(icase);
    m->flags = static_cast<int16_t>(flags);
    if (fname != nullptr) {
        if (compl_last_added != nullptr && compl_last_added->fname != nullptr
            && std::strcmp(reinterpret_cast<const char *>(compl_last_added->fname),
                           reinterpret_cast<const char *>(fname)) == 0) {
            m->fname = compl_last_added->fname;
        } else {
            m->fname = str_dup(fname);
            m->flags = static_cast<int16_t>(m->flags | CM_OWNS_FNAME);
        }
    }
    if (texts != nullptr) {
        char_u **dst[4] = {&m->abbr, &m->menu, &m->kind, &m->info};
        for (int i = 0; i < 4; ++i)
            if (texts[i] != nullptr && *texts[i] != '\0')
                *dst[i] = str_dup(texts[i]);
    }
    if (compl_ring_head == nullptr) {
        m->next = m->prev = nullptr;
        compl_ring_head = m;
    } else if (dir > 0) {
        m->prev = compl_last_added;
        m->next = compl_last_added->next;
        if (m->next != nullptr)
            m->next->prev = m;
        compl_last_added->next = m;
    } else {
        m->next = compl_last_added;
        m->prev = compl_last_added->prev;
        if (m->prev != nullptr)
            m->prev->next = m;
        compl_last_added->prev = m;
    }
    if (m->prev == nullptr)
        compl_ring_head = m;
    compl_last_added = m;
    if (!(flags & CM_START_TEXT))
        word_table_add(m);
    if (compl_want_longest && !(flags & CM_START_TEXT)) {
        // the leader is the part common to every match
        if (compl_typed_leader == nullptr) {
            compl_typed_leader = str_dup(m->word);
        } else {
            size_t i = 0;
            while (compl_typed_leader[i] != '\0' && m->word[i] != '\0'
                   && bytes_equal(&compl_typed_leader[i], &m->word[i], 1, m->icase))
                ++i;
            compl_typed_leader[i] = '\0';
        }
        compl_match_inserted = 0;
    }
    return 1;
}

static int add_match_infercase(int len, int icase, int dir, int flags, const char_u *fname, const char_u *word);

int compl_add_match_infercase(int len, int icase, int dir, const char_u *word)
{
    return add_match_infercase(len, icase, dir, 0, nullptr, word);
}

// Adds a word, its case adapted to the typed text with 'ignorecase' and
// 'infercase'.
static int add_match_infercase(int len, int icase, int dir, int flags, const char_u *fname, const char_u *word)
{
    if (len < 0)
        len = static_cast<int>(slen(word));
    if (!(opt_global.p_ic && current_buffer->p_infercase) || len > 1024 || compl_start_text == nullptr)
        return add_match(len, icase, dir, 0, flags, nullptr, fname, word);
    char_u buf[1025];
    std::memcpy(buf, word, static_cast<size_t>(len));
    buf[len] = '\0';
    int typed = compl_typed_len < len ? compl_typed_len : len;
    const char_u *t = compl_start_text;
    int has_lower = 0;
    for (int i = 0; i < typed; ++i)
        if (std::islower(t[i]))
            has_lower = 1;
    if (has_lower) {
        for (int i = 0; i < typed; ++i)
            if (std::islower(t[i]) && std::isupper(buf[i])) {
                for (int j = typed; j < len; ++j)
                    buf[j] = static_cast<char_u>(std::tolower(buf[j]));
                break;
            }
    } else {
        for (int i = 1; i < typed; ++i)
            if (std::isupper(t[i]) && std::isalpha(t[i - 1]) && std::islower(buf[i])) {
                for (int j = typed; j < len; ++j)
                    buf[j] = static_cast<char_u>(std::toupper(buf[j]));
                break;
            }
    }
    std::memcpy(buf, t, static_cast<size_t>(typed));
    return add_match(len, icase, dir, 0, flags, nullptr, fname, buf);
}

// Links the last entry to the first; the number of matches besides the
// start text.
static int make_ring(void)
{
    if (compl_ring_head == nullptr)
        return 0;
    compl_match_rec *m = compl_ring_head;
    int n = 0;
    while (m->next != nullptr && m->next != compl_ring_head) {
        m = m->next;
        ++n;
    }
    m->next = compl_ring_head;
    compl_ring_head->prev = m;
    return n;
}

// ---- Sources ----

static int typed_has_upper(void)
{
    for (int i = 0; i < compl_search_len; ++i)
        if (std::isupper(compl_search_text[i]))
            return 1;
    return 0;
}

// Whether case is ignored when searching buf for the typed text.
static int search_icase(buffer_rec *buf)
{
    if (!opt_global.p_ic)
        return 0;
    if (opt_global.p_scs && !buf->p_infercase && typed_has_upper())
        return 0;
    return 1;
}

// Whether the keyword starting at text (length len) is wanted.
static int keyword_wanted(const char_u *text, int len, int icase)
{
    if (compl_search_len <= 1 && len < 2)
        return 0;
    if (len < compl_search_len)
        return 0;
    return bytes_equal(text, compl_search_text, static_cast<size_t>(compl_search_len), icase);
}

static int keyword_len(buffer_rec *buf, const char_u *p)
{
    (void)buf;
    int n = 0;
    while (p[n] != '\0' && char_is_keyword(p[n]))
        ++n;
    return n;
}

// Adds the wanted keywords of one line, in the direction, between the
// columns lo (included) and hi (excluded); the last one added wins the
// search position. Definitions only keep lines the 'define' pattern
// matches. Searching from line starts only the line's first non-blank
// counts; when adding, a match that ends the line takes the next line's
// first word with it.
static void scan_line_keywords(buffer_rec *buf, linenr_t lnum, colnr_t lo, colnr_t hi, int dir, int icase,
                               const char_u *fname)
{
    const char_u *line = ml_get(buf, lnum, 0);
    colnr_t n = static_cast<colnr_t>(slen(line));
    if (hi > n)
        hi = n;
    // keyword starts, collected so that backward goes from the right
    colnr_t starts[512];
    int count = 0;
    colnr_t c = lo;
    if (compl_continue_flags & CONT_SOL) {
        // only where the line's text starts
        colnr_t first = 0;
        while (line[first] == ' ' || line[first] == '\t')
            ++first;
        if (first >= lo && first < hi)
            starts[count++] = first;
        c = hi;
    }
    while (c < hi) {
        if (char_is_keyword(line[c]) && (c == 0 || !char_is_keyword(line[c - 1]))) {
            if (count < 512)
                starts[count++] = c;
            while (c < n && char_is_keyword(line[c]))
                ++c;
        } else {
            ++c;
        }
    }
    for (int k = 0; k < count; ++k) {
        colnr_t s = starts[dir > 0 ? k : count - 1 - k];
        if (compl_continue_flags & CONT_ADDING) {
            // the text found, up to the end of the word after it
            if (slen(line + s) < static_cast<size_t>(compl_search_len)
                || !bytes_equal(line + s, compl_search_text, static_cast<size_t>(compl_search_len), icase))
                continue;
            colnr_t e = s + static_cast<colnr_t>(compl_search_len);
            if (char_is_keyword(line[e]) && char_is_keyword(line[e - 1]))
                continue;   // inside a word
            while (line[e] != '\0' && !char_is_keyword(line[e]) && line[e] != ' ' && line[e] != '\t'
                   && !char_is_keyword(line[e]))
                ++e;
            while (line[e] == ' ' || line[e] == '\t')
                ++e;
            while (line[e] != '\0' && char_is_keyword(line[e]))
                ++e;
            if (e - s > static_cast<colnr_t>(compl_search_len)) {
                add_match_infercase(e - s, 0, dir, 0, fname, line + s);
                continue;
            }
            // the typed text ends the line: the next line's first word
            // joins it
            if (lnum >= buf->line_store.line_count)
                continue;
            char_u joined[COMPL_JOIN_SIZE];
            int n = static_cast<int>(e - s);
            std::memcpy(joined, line + s, static_cast<size_t>(n));
            joined[n] = '\0';
            int len = compl_join_next_word(joined, n, static_cast<int>(sizeof(joined)), ml_get(buf, lnum + 1, 0));
            line = ml_get(buf, lnum, 0);   // fetching the next line let go of this one
            if (len > n)
                add_match_infercase(len, 0, dir, CM_OTHER_LINE, fname, joined);
            continue;
        }
        int len = keyword_len(buf, line + s);
        if (keyword_wanted(line + s, len, icase))
            add_match_infercase(len, 0, dir, 0, fname, line + s);
    }
}

// Adds the lines starting (after blanks) with the typed text.
static void scan_line_whole(buffer_rec *buf, linenr_t lnum, int dir, int icase, const char_u *fname)
{
    const char_u *line = ml_get(buf, lnum, 0);
    const char_u *p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\0' || slen(p) < static_cast<size_t>(compl_search_len))
        return;
    if (!bytes_equal(p, compl_search_text, static_cast<size_t>(compl_search_len), icase))
        return;
    if (compl_continue_flags & CONT_ADDING) {
        // the line after the one found
        if (lnum >= buf->line_store.line_count)
            return;
        p = ml_get(buf, lnum + 1, 0);
        if (!opt_global.p_paste)
            while (*p == ' ' || *p == '\t')
                ++p;
        if (*p == '\0')
            return;
    }
    add_match_infercase(-1, 0, dir, 0, fname, p);
}

// Searches one buffer: the current one from the start position round to
// it, others from their start (forward) or end (backward).
static void scan_buffer(buffer_rec *buf, int whole_line)
{
    const char_u *fname = buf == current_buffer ? nullptr : buf->short_name;
    int icase = search_icase(buf);
    linenr_t last = buf->line_store.line_count;
    int dir = compl_search_dir;
    if (buf != current_buffer) {
        for (linenr_t l = dir > 0 ? 1 : last; l >= 1 && l <= last && !gather_stopped(); l += dir) {
            if (whole_line)
                scan_line_whole(buf, l, dir, icase, fname);
            else
                scan_line_keywords(buf, l, 0, MAXCOL, dir, icase, fname);
        }
        return;
    }
    linenr_t sl = compl_begin_pos.lnum;
    colnr_t sc = compl_begin_pos.col;
    int adding = compl_continue_flags & CONT_ADDING;
    // the typed word itself is not a match; a word right after the
    // cursor is, when nothing was typed
    colnr_t after = compl_typed_len > 0 || adding ? sc + 1 : sc;
    if (whole_line) {
        for (linenr_t i = 0; i < last && !gather_stopped(); ++i) {
            linenr_t l = dir > 0 ? (sl - 1 + 1 + i) % last + 1 : (sl - 1 + last - 1 - i) % last + 1;
            if (l == sl)
                continue;
            scan_line_whole(buf, l, dir, icase, fname);
        }
        return;
    }
    if (dir > 0) {
        scan_line_keywords(buf, sl, after, MAXCOL, dir, icase, fname);
        for (linenr_t i = 1; i < last && !gather_stopped(); ++i)
            scan_line_keywords(buf, (sl - 1 + i) % last + 1, 0, MAXCOL, dir, icase, fname);
        scan_line_keywords(buf, sl, 0, sc, dir, icase, fname);
    } else {
        scan_line_keywords(buf, sl, 0, sc, dir, icase, fname);
        for (linenr_t i = 1; i < last && !gather_stopped(); ++i)
            scan_line_keywords(buf, (sl - 1 + last - i) % last + 1, 0, MAXCOL, dir, icase, fname);
        scan_line_keywords(buf, sl, after, MAXCOL, dir, icase, fname);
    }
}

// A note on the last row while a source is searched ("Scanning ..."):
// written straight into the screen, cut to the width, so that it never
// asks for Enter; the mode message replaces it.
static void scan_note(const char *text)
{
    if (msg_state.msg_quiet_level > 0)
        return;
    char_u buf[300];
    std::snprintf(reinterpret_cast<char *>(buf), sizeof(buf), "%s", text);
    size_t n = slen(buf);
    if (static_cast<int32_t>(n) >= opt_global.p_co)
        buf[opt_global.p_co > 1 ? opt_global.p_co - 1 : 0] = '\0';
    int row = static_cast<int>(opt_global.p_lines) - 1;
    screen_paint_rect(row, row + 1, 0, static_cast<int>(opt_global.p_co), ' ', ' ', 0);
    screen_write_text(row, 0, highlight_state.hl_occasion_attrs[HLO_QUESTION], buf);
    statusline_state.mode_msg_dirty = 1;
}

// Adds the wanted words of the dictionary or thesaurus files in the
// comma-separated list (a single file with single).
static void scan_dictionary(const char_u *files, int single, int thesaurus)
{
    int whole_line = compl_submode == 3;
    int icase = opt_global.p_ic && !(opt_global.p_scs && !current_buffer->p_infercase && typed_has_upper());
    // the first word goes in the search's direction, the rest after it
    int dir = compl_search_dir;
    const char_u *p = files;
    while (p != nullptr && *p != '\0' && !gather_stopped()) {
        char_u name[4096];
        size_t n = 0;
        if (single) {
            n = slen(p);
            if (n >= sizeof(name))
                break;
            std::memcpy(name, p, n);
            p += n;
        } else {
            while (*p != '\0' && *p != ',') {
                if (*p == '\\' && p[1] == ',')
                    ++p;
                if (n + 1 < sizeof(name))
                    name[n++] = *p;
                ++p;
            }
            while (*p == ',' || *p == ' ')
                ++p;
        }
        name[n] = '\0';
        if (!thesaurus && std::strcmp(reinterpret_cast<char *>(name), "spell") == 0) {
            if (compl_search_len > 0 && !whole_line)
                spell_dump_matching(spell_block_of(current_window), compl_search_text, compl_search_len, icase, &dir);
            if (single)
                break;
            continue;
        }
        if (n == 0 || std::strchr(reinterpret_cast<char *>(name), '`') != nullptr)
            continue;
        char_u *pat = name;
        char_u **found = nullptr;
        int nfound = 0;
        if (!wild_expand_names(1, WILD_FILES | WILD_SILENT, &found, &nfound, &pat))
            continue;
        for (int f = 0; f < nfound && !gather_stopped(); ++f) {
            FILE *fd = std::fopen(reinterpret_cast<const char *>(found[f]), "r");
            if (fd == nullptr)
                continue;
            if (!single) {
                char msg[300];
                std::snprintf(msg, sizeof(msg), "Scanning dictionary: %.250s", reinterpret_cast<char *>(found[f]));
                scan_note(msg);
            }
            char_u line[COMPL_DICT_LINE + 1];
            while (!gather_stopped() && std::fgets(reinterpret_cast<char *>(line), sizeof(line), fd) != nullptr) {
                size_t l = slen(line);
                while (l > 0 && (line[l - 1] == '\n' || line[l - 1] == '\r'))
                    line[--l] = '\0';
                if (whole_line) {
                    const char_u *s = line;
                    while (*s == ' ' || *s == '\t')
                        ++s;
                    if (*s != '\0' && slen(s) >= static_cast<size_t>(compl_search_len)
                        && bytes_equal(s, compl_search_text, static_cast<size_t>(compl_search_len), icase)
                        && add_match_infercase(-1, 0, dir, 0, found[f], s) == 1)
                        dir = 1;
                    continue;
                }
                int line_matches = 0;
                for (size_t c = 0; c < l;) {
                    if (char_is_keyword(line[c]) && (c == 0 || !char_is_keyword(line[c - 1]))) {
                        int len = keyword_len(current_buffer, line + c);
                        if (keyword_wanted(line + c, len, icase)) {
                            if (add_match_infercase(len, 0, dir, 0, found[f], line + c) == 1)
                                dir = 1;
                            line_matches = 1;
                        }
                        c += static_cast<size_t>(len);
                    } else {
                        ++c;
                    }
                }
                if (thesaurus && line_matches) {
                    // every other word of the line is a synonym
                    for (size_t c = 0; c < l;) {
                        if (char_is_keyword(line[c])) {
                            int len = keyword_len(current_buffer, line + c);
                            if (add_match_infercase(len, 0, dir, 0, found[f], line + c) == 1)
                                dir = 1;
                            c += static_cast<size_t>(len);
                        } else {
                            ++c;
                        }
                    }
                }
            }
            std::fclose(fd);
        }
        wild_free_names(nfound, found);
        if (single)
            break;
    }
}

// Adds the names in their order: the first one that goes in is linked in
// the search's direction, the others after it. Stops at a failure (an
// interrupt, no memory); a duplicate is passed over.
static void add_names(int count, char_u **names, int icase)
{
    int dir = compl_search_dir;
    for (int i = 0; i < count; ++i) {
        if (names[i] == nullptr || *names[i] == '\0')
            continue;
        int r = add_match(-1, icase, dir, 0, 0, nullptr, nullptr, names[i]);
        if (r == 0)
            break;
        if (r == 1)
            dir = 1;
    }
}

// The spelling suggestions for the typed word.
static void scan_spell_suggestions(void)
{
    grow_array_rec ga;
    int n = spell_completion_matches(compl_search_text, &ga);
    add_names(n, static_cast<char_u **>(ga.data), 0);
    grow_array_clear_strings(&ga);
}

static void scan_tags(void)
{
    char_u *pat = static_cast<char_u *>(lalloc(static_cast<size_t>(compl_search_len) * 2 + 3, 1));
    if (pat == nullptr)
        return;
    size_t n = 0;
    pat[n++] = '^';
    for (int i = 0; i < compl_search_len; ++i) {
        char_u c = compl_search_text[i];
        if (std::strchr("\\^$.*[~", c) != nullptr)
            pat[n++] = '\\';
        pat[n++] = c;
    }
    pat[n] = '\0';
    int count = 0;
    char_u **names = nullptr;
    int save_ic = opt_global.p_ic;
    opt_global.p_ic = static_cast<int16_t>(search_icase(current_buffer));
    // a missing tags file is no error here
    ++msg_state.emsg_suppress_count;
    ++msg_state.msg_quiet_level;
    int ok = tag_complete_names(1, pat, &count, &names);
    --msg_state.msg_quiet_level;
    --msg_state.emsg_suppress_count;
    if (ok && names != nullptr) {
        if (count > COMPL_MAX_TAGS)
            count = COMPL_MAX_TAGS;
        add_names(count, names, 0);
        tag_free_matches(count, names);
    }
    opt_global.p_ic = static_cast<int16_t>(save_ic);
    mem_free(pat);
}

static void scan_files(void)
{
    if (compl_file_pattern == nullptr)
        return;
    char_u *pat = compl_file_pattern;
    char_u **found = nullptr;
    int nfound = 0;
    if (!wild_expand_names(1, WILD_FILES | WILD_DIRS | WILD_ADD_SLASH | WILD_SILENT, &found, &nfound, &pat))
        return;
    if (compl_search_len >= 2 && compl_search_text[0] == '~' && compl_search_text[1] == '/') {
        for (int i = 0; i < nfound; ++i) {
            char_u *name = path_home_to_tilde_copy(nullptr, found[i]);
            if (name != nullptr) {
                mem_free(found[i]);
                found[i] = name;
            }
        }
    }
    add_names(nfound, found, 1);
    wild_free_names(nfound, found);
}

// The words of the command line typed before the cursor.
static void scan_cmdline(void)
{
    const char_u *line = ml_get_cursor_line();
    colnr_t col = current_window->cursor.col;
    char_u *text = str_dup_len(col, line);
    if (text == nullptr)
        return;
    expand_rec xp;
    expand_rec_init(&xp);
    xp.kind = XKIND_NOTHING;
    char_u *p = text;
    while ((p = excmd_completion_context(&xp, p)) != nullptr) {}
    if (xp.kind != XKIND_NOTHING && xp.kind != XKIND_UNSUCCESSFUL && xp.pattern != nullptr) {
        char_u **matches = nullptr;
        int count = 0;
        if (compl_find_matches(static_cast<int>(col), &matches, &count, text, &xp) == -1 && matches != nullptr) {
            add_names(count, matches, 0);
            for (int i = 0; i < count; ++i)
                mem_free(matches[i]);
            mem_free(matches);
        }
    }
    mem_free(text);
}

// Where the command-line word before the cursor starts; -1 when nothing is
// completed there.
static int cmdline_word_start(void)
{
    const char_u *line = ml_get_cursor_line();
    colnr_t col = current_window->cursor.col;
    char_u *text = str_dup_len(col, line);
    if (text == nullptr)
        return -1;
    expand_rec xp;
    expand_rec_init(&xp);
    xp.kind = XKIND_NOTHING;
    char_u *p = text;
    while ((p = excmd_completion_context(&xp, p)) != nullptr) {}
    int start = -1;
    if (xp.kind != XKIND_NOTHING && xp.kind != XKIND_UNSUCCESSFUL && xp.pattern != nullptr)
        start = static_cast<int>(xp.pattern - text);
    mem_free(text);
    return start;
}

// A String or Dictionary item of a completion function's List.
static int add_script_item(int dir, tv_rec *tv)
{
    char_u *texts[4] = {nullptr, nullptr, nullptr, nullptr};
    char_u *word = nullptr;
    int icase = 0, dup = 0;
    if (tv->type == TV_DICT && tv->vval.dict != nullptr) {
        static const char *const keys[4] = {"abbr", "menu", "kind", "info"};
        word = dict_member_string(tv->vval.dict, reinterpret_cast<const char_u *>("word"), 1);
        for (int i = 0; i < 4; ++i)
            texts[i] = dict_member_string(tv->vval.dict, reinterpret_cast<const char_u *>(keys[i]), 1);
        icase = static_cast<int>(dict_member_number(tv->vval.dict, reinterpret_cast<const char_u *>("icase")));
        dup = static_cast<int>(dict_member_number(tv->vval.dict, reinterpret_cast<const char_u *>("dup")));
    } else {
        // any other value is the word as a String: a Number its digits,
        // a List or Funcref an error (which ends the list)
        char_u numbuf[NUMBUFLEN];
        char_u *s = get_tv_string_buf(tv, numbuf);
        if (s != nullptr)
            word = str_dup(s);
    }
    int r = 0;
    if (word != nullptr && *word != '\0')
        r = add_match(-1, icase, dir, dup, 0, texts, nullptr, word);
    mem_free(word);
    for (int i = 0; i < 4; ++i)
        mem_free(texts[i]);
    return r;
}

int compl_add_script_item(tv_rec *tv)
{
    return add_script_item(0, tv);
}

// Notes a key waiting in the input, mappings off, that does not go on
// with the completion (CTRL-N, CTRL-P, CTRL-X do): the search then stops
// and the key is read after it.
static void note_waiting_key(void)
{
    if (compl_key_interrupted || interrupt_flag)
        return;
    ++typeahead_state.no_mapping_count;
    int c = typeahead_peek_key();
    --typeahead_state.no_mapping_count;
    if (c == KEY_CTRL_C)
        interrupt_flag = 1;
    else if (c != 0 && c != 14 && c != 16 && c != 24)
        compl_key_interrupted = 1;
}

int compl_poll_keys(void)
{
    note_waiting_key();
    return compl_key_interrupted || interrupt_flag;
}

// Called for each line a source reads; TRUE when the search is to stop:
// on an interrupt (polled every 200 lines), or on a key the user typed
// meanwhile (looked for every GATHER_KEY_POLL_LINES lines, and only while
// the completion itself was typed: keys of a mapping, ":normal" or a
// script going on after it do not stop it).
static int gather_stopped(void)
{
    break_check_every200();
    if (++gather_key_poll_count >= GATHER_KEY_POLL_LINES) {
        gather_key_poll_count = 0;
        ui_poll_interrupt();
        if (typeahead_state.key_typed && typeahead_state.normal_cmd_busy == 0 && typeahead_state.script_in_level == 0)
            note_waiting_key();
    }
    return compl_key_interrupted || interrupt_flag;
}

// The redo buffer holds text for the completed word (null: nothing known).
static void redo_word_set(const char_u *text)
{
    mem_free(compl_redo_word);
    compl_redo_word = text != nullptr ? str_dup(text) : nullptr;
}

void compl_start_with_list(colnr_t startcol, list_rec *l)
{
    window_rec *wp = current_window;
    colnr_t curs = wp->cursor.col;
    if (startcol > curs)
        startcol = curs;
    compl_clear();
    compl_submode = 0;
    if (!insert_prepare_change())
        return;
    compl_start_col = startcol;
    compl_typed_len = static_cast<int>(curs - startcol);
    compl_begin_pos = wp->cursor;
    compl_begin_pos.col = startcol;
    compl_search_dir = compl_display_dir = 1;
    compl_start_text = str_dup_len(static_cast<size_t>(compl_typed_len), ml_get_cursor_line() + startcol);
    if (compl_start_text == nullptr
        || add_match(-1, 0, 0, 0, CM_START_TEXT, nullptr, nullptr, compl_start_text) != 1) {
        mem_free(compl_start_text);
        compl_start_text = nullptr;
        return;
    }
    redo_word_set(compl_start_text);
    compl_selected = compl_last_added;
    for (list_item_rec *li = l->first; li != nullptr; li = li->next)
        add_script_item(1, &li->value);
    compl_search_begun = 1;
    compl_match_total = make_ring();
    compl_selected = compl_ring_head;
    while (!(compl_selected->flags & CM_START_TEXT))
        compl_selected = compl_selected->next;
    compl_match_inserted = 1;
    compl_want_longest = 0;
    // the first match goes in and the menu shows, as after CTRL-N
    ins_complete(14);
}

static const char_u *completion_function(void)
{
    return compl_submode == 12 ? current_buffer->p_completefunc : current_buffer->p_omnifunc;
}

static void scan_function(void)
{
    const char_u *func = completion_function();
    if (func == nullptr || *func == '\0')
        return;
    char_u *base = str_dup(compl_search_text);
    if (base == nullptr)
        return;
    char_u zero[] = "0";
    char_u *args[2] = {zero, base};
    pos_rec pos = current_window->cursor;
    // The completion goes on in this window and text when the function
    // returns: it may not change them.
    ++excmd_state.text_lock_depth;
    list_rec *l = script_call_list(func, 2, args, 0);
    --excmd_state.text_lock_depth;
    current_window->cursor = pos;
    mem_free(base);
    if (l == nullptr)
        return;
    int dir = compl_search_dir;
    for (list_item_rec *li = l->first; li != nullptr; li = li->next) {
        int before = msg_state.emsg_was_called;
        if (add_script_item(dir, &li->value) == 1)
            dir = 1;
        if (msg_state.emsg_was_called && !before)
            break;
    }
    list_release(l);
}

// The next buffer for a 'complete' entry letter; the current buffer when
// there is none.
static buffer_rec *next_buffer(buffer_rec *from, int letter)
{
    buffer_rec *b = from;
    for (;;) {
        b = b->next != nullptr ? b->next : buffer_state.buffer_list_head;
        if (b == current_buffer)
            return b;
        if (b->completion_scanned)
            continue;
        int loaded = b->line_store.block_file != nullptr;
        if (letter == 'w') {
            if (b->window_count > 0 && loaded)
                return b;
        } else if (letter == 'U') {
            if (!b->p_buflisted)
                return b;
        } else if (b->p_buflisted && (letter == 'b' ? loaded : !loaded)) {
            return b;
        }
    }
}

// Walks the sources of 'complete' for CTRL-N/CTRL-P and CTRL-X CTRL-L.
static void gather_from_complete(void)
{
    int whole_line = compl_submode == 3;
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        b->completion_scanned = 0;
    const char_u *cpt = (compl_continue_flags & CONT_LOCAL) ? reinterpret_cast<const char_u *>(".")
                                                             : current_buffer->p_complete;
    const char_u *p = cpt;
    while (p != nullptr && *p != '\0' && !gather_stopped()) {
        while (*p == ',' || *p == ' ')
            ++p;
        if (*p == '\0')
            break;
        int letter = *p++;
        char_u arg[1025];
        size_t n = 0;
        while (*p != '\0' && *p != ',') {
            if (*p == '\\' && p[1] != '\0')
                ++p;
            if (n + 1 < sizeof(arg))
                arg[n++] = *p;
            ++p;
        }
        arg[n] = '\0';
        if (letter == '.') {
            if (!current_buffer->completion_scanned) {
                scan_buffer(current_buffer, whole_line);
                current_buffer->completion_scanned = 1;
            }
        } else if (letter == 'w' || letter == 'b' || letter == 'u' || letter == 'U') {
            for (buffer_rec *b = next_buffer(current_buffer, letter); b != current_buffer;
                 b = next_buffer(b, letter)) {
                b->completion_scanned = 1;
                if (b->line_store.block_file != nullptr) {
                    scan_buffer(b, whole_line);
                } else if (b->full_name != nullptr) {
                    char msg[300];
                    std::snprintf(msg, sizeof(msg), "Scanning: %.250s",
                                  reinterpret_cast<char *>(b->short_name != nullptr ? b->short_name : b->full_name));
                    scan_note(msg);
                    scan_dictionary(b->full_name, 1, 0);
                }
                if (gather_stopped())
                    break;
            }
        } else if (whole_line) {
            continue;   // other sources hold no lines
        } else if (letter == 'k' || letter == 's') {
            int thes = letter == 's';
            if (n > 0) {
                scan_dictionary(arg, 1, thes);
            } else {
                const char_u *files = thes ? current_buffer->p_thesaurus : current_buffer->p_dictionary;
                if (files == nullptr || *files == '\0')
                    files = thes ? opt_global.p_tsr : opt_global.p_dict;
                scan_dictionary(files, 0, thes);
            }
        } else if (letter == 't' || letter == ']') {
            scan_note("Scanning tags.");
            scan_tags();
        } else if (letter == 'i' || letter == 'd') {
            scan_includes(letter == 'd');
        }
    }
}

// ---- Included files ----

int compl_include_adding(void) { return (compl_continue_flags & CONT_ADDING) != 0; }
int compl_include_typed_len(void) { return compl_search_len; }
int compl_include_sol(void) { return (compl_continue_flags & CONT_SOL) != 0; }
void compl_scan_note(const char *text) { scan_note(text); }
int compl_include_poll(void) { return gather_stopped(); }

int compl_add_include_match(int len, const char_u *fname, int dir, int continued, const char_u *word)
{
    return add_match_infercase(len, 0, dir, continued ? CM_OTHER_LINE : 0, fname, word) != FAIL;
}

int compl_join_next_word(char_u *word, int n, int size, const char_u *next)
{
    assert(n >= 0 && n < size);
    while (*next == ' ' || *next == '\t')
        ++next;
    const char_u *end = next;
    while (char_is_keyword(*end))
        ++end;
    int last = n > 0 ? word[n - 1] : ' ';
    int len = n;
    if (last != '\t' && *next != ')') {
        int spaces = 1;
        const char_u *cpo = opt_global.p_cpo;
        int cpo_j = cpo != nullptr && std::strchr(reinterpret_cast<const char *>(cpo), 'j') != nullptr;
        if (opt_global.p_js && (last == '.' || (!cpo_j && (last == '?' || last == '!'))))
            spaces = 2;
        while (spaces-- > 0 && len < size - 1)
            word[len++] = ' ';
    }
    int add = static_cast<int>(end - next);
    if (len + add > size - 1)
        add = size - 1 - len;
    if (add <= 0) {
        word[n] = '\0';
        return n;
    }
    std::memcpy(word + len, next, static_cast<size_t>(add));
    len += add;
    word[len] = '\0';
    return len;
}

// The current buffer above the cursor and the files it includes: the
// keywords starting with the typed text, or (definitions) the names that
// 'define' lines define.
static void scan_includes(int definitions)
{
    int sol = (compl_continue_flags & CONT_SOL) != 0;
    if (definitions || sol) {
        search_keyword_in_includes(compl_search_dir, compl_search_len, 0, 0,
                                   definitions && !sol ? INCL_FIND_DEFINE : INCL_FIND_ANY, 1, INCL_EXPAND, 1,
                                   MAXLNUM, compl_search_text);
        return;
    }
    // "\<" (when the text starts a word) and the typed text taken
    // literally, "\k" after a single character; any word of two keyword
    // characters when nothing was typed
    size_t size = mem_size_add(mem_size_mul(static_cast<size_t>(compl_search_len), 2), 12);
    auto *pat = static_cast<char_u *>(lalloc(size, 1));
    if (pat == nullptr)
        return;
    size_t n = 0;
    if (compl_search_len == 0) {
        std::memcpy(pat, "\\<\\k\\k", 6);
        n = 6;
    } else {
        if (char_is_keyword(compl_search_text[0])) {
            std::memcpy(pat, "\\<", 2);
            n = 2;
        }
        std::memcpy(pat + n, "\\V", 2);
        n += 2;
        for (int i = 0; i < compl_search_len; ++i) {
            if (compl_search_text[i] == '\\')
                pat[n++] = '\\';
            pat[n++] = compl_search_text[i];
        }
        if (compl_search_len == 1 && !(compl_continue_flags & CONT_ADDING)) {
            std::memcpy(pat + n, "\\k", 2);
            n += 2;
        }
    }
    pat[n] = '\0';
    search_keyword_in_includes(compl_search_dir, static_cast<int>(n), 0, 0, INCL_FIND_ANY, 1, INCL_EXPAND, 1,
                               MAXLNUM, pat);
    mem_free(pat);
}

// Finds every match for the sub-mode; the ring is complete afterwards.
// Returns the number of matches.
static int gather(void)
{
    compl_match_rec *was = compl_last_added;
    switch (compl_submode) {
    case 0:
    case 3:
        gather_from_complete();
        break;
    case 4:
        scan_files();
        break;
    case 11:
        scan_cmdline();
        break;
    case 12:
    case 13:
        scan_function();
        break;
    case 261:
        scan_tags();
        break;
    case 262:
    case 263:
        scan_includes(compl_submode == 263);
        break;
    case 265:
    case 266: {
        int thes = compl_submode == 266;
        const char_u *files = thes ? current_buffer->p_thesaurus : current_buffer->p_dictionary;
        if (files == nullptr || *files == '\0')
            files = thes ? opt_global.p_tsr : opt_global.p_dict;
        if ((files == nullptr || *files == '\0') && !thes && current_window->options.p_spell)
            files = reinterpret_cast<const char_u *>("spell");
        scan_dictionary(files, 0, thes);
        break;
    }
    case 14:
        scan_spell_suggestions();
        break;
    default:
        break;
    }
    compl_search_begun = 1;
    int n = make_ring();
    compl_last_added = was != nullptr ? (compl_search_dir > 0 ? was->next : was->prev) : compl_ring_head;
    if (compl_last_added == nullptr)
        compl_last_added = was;
    return n;
}

// ---- Changing the text ----

void compl_delete_inserted(void)
{
    // a completion that could not start (no 'completefunc', say) has put
    // nothing in and knows no start column
    if (compl_start_text == nullptr)
        return;
    colnr_t col = compl_start_col;
    if (compl_continue_flags & CONT_ADDING)
        col += static_cast<colnr_t>(compl_typed_len);
    insert_backspace_to_col(col);
}

// Inserts what word has past the text typed since the start column; a
// completion that never started has no word.
static void insert_text_after_typed(const char_u *word)
{
    if (word == nullptr)
        return;
    size_t typed = current_window->cursor.col - compl_start_col;
    if (slen(word) > typed)
        line_insert_bytes_at_cursor(word + typed);
}

static void insert_shown(void)
{
    insert_text_after_typed(compl_selected->word);
    compl_match_inserted = !(compl_selected->flags & CM_START_TEXT);
}

static void insert_leader(void)
{
    insert_text_after_typed(compl_typed_leader != nullptr ? compl_typed_leader : compl_start_text);
}

// ---- The popup menu ----

static void compl_popup_selected_index(int sel);

static void show_popup(void)
{
    if (!popup_wanted() || !popup_enough())
        return;
    if (compl_popup_items == nullptr) {
        int count = 0;
        compl_match_rec *m = compl_ring_head;
        do {
            if (!(m->flags & CM_START_TEXT) && starts_with_leader(m))
                ++count;
            m = m->next;
        } while (m != compl_ring_head);
        if (count == 0)
            return;
        compl_popup_items = static_cast<popup_item_rec *>(lalloc_zeroed(sizeof(popup_item_rec) * count, 1));
        if (compl_popup_items == nullptr)
            return;
        compl_popup_item_count = count;
        // The selection: the shown entry when the leader lets it in, else
        // the first entry after it that is in, else the last one before it;
        // none for the start text. The shown entry follows the selection,
        // so that CTRL-Y and Enter take the item that is highlighted.
        int i = 0, sel = -1;
        compl_match_rec *chosen = nullptr, *last = nullptr;
        int shown_passed = 0;
        m = compl_ring_head;
        do {
            if (m == compl_selected)
                shown_passed = 1;
            if (!(m->flags & CM_START_TEXT) && starts_with_leader(m)) {
                if (chosen == nullptr && shown_passed)
                    chosen = m, sel = i;
                last = m;
                popup_item_rec *it = &compl_popup_items[i++];
                it->text = m->abbr != nullptr ? m->abbr : m->word;
                it->kind = m->kind;
                it->info = m->info;
                it->extra = m->menu != nullptr ? m->menu : m->fname;
            }
            m = m->next;
        } while (m != compl_ring_head);
        if (compl_selected->flags & CM_START_TEXT) {
            sel = -1;
        } else {
            if (chosen == nullptr)
                chosen = last, sel = count - 1;
            compl_selected = chosen;
        }
        popup_reset_first();
        compl_popup_selected_index(sel);
    }
}

// Shows the popup items with selection sel, measured at the start column.
static void compl_popup_selected_index(int sel)
{
    window_rec *wp = current_window;
    colnr_t col = wp->cursor.col;
    wp->cursor.col = compl_start_col;
    wp->valid_flags &= ~(VALID_COL | VALID_VIRTCOL);
    popup_place_menu(compl_popup_item_count, sel, compl_popup_items);
    wp->cursor.col = col;
    wp->valid_flags &= ~(VALID_COL | VALID_VIRTCOL);
}

void compl_popup_redisplay(void)
{
    if (compl_popup_items != nullptr) {
        compl_popup_selected_index(popup_get_selected());
        screen_draw_pending(0);
    }
}

// The selection of an existing menu follows the shown entry.
static void update_popup_selection(void)
{
    if (compl_popup_items == nullptr) {
        show_popup();
        return;
    }
    int sel = -1;
    if (!(compl_selected->flags & CM_START_TEXT))
        for (int i = 0; i < compl_popup_item_count; ++i)
            if (compl_popup_items[i].text == compl_selected->word || compl_popup_items[i].text == compl_selected->abbr)
                sel = i;
    compl_popup_selected_index(sel);
}

// ---- Moving through the matches ----

static int key_count(int c)
{
    if (popup_menu_shown() && (c == K_PAGEUP || c == K_KPAGEUP || c == K_S_UP || c == K_PAGEDOWN
                               || c == K_KPAGEDOWN || c == K_S_DOWN)) {
        int h = popup_get_height();
        return h > 1 ? h - 1 : 1;
    }
    return 1;
}

static int key_inserts_match(int c)
{
    if (popup_menu_shown() || compl_popup_items != nullptr)
        return !(c == K_UP || c == K_DOWN || c == K_PAGEUP || c == K_KPAGEUP || c == K_S_UP || c == K_PAGEDOWN
                 || c == K_KPAGEDOWN || c == K_S_DOWN);
    return 1;
}

static int dir_for_key(int c)
{
    if (c == 16 || c == 12)
        return -1;
    if (compl_popup_items != nullptr && (c == K_UP || c == K_PAGEUP || c == K_KPAGEUP || c == K_S_UP))
        return -1;
    return 1;
}

// Moves the shown match count entries in the display direction, skipping
// entries the leader rules out.
static void advance(int count, int insert)
{
    if (compl_typed_leader != nullptr && !(compl_selected->flags & CM_START_TEXT) && !starts_with_leader(compl_selected)) {
        compl_match_rec *m = compl_selected;
        while (m->next != compl_ring_head && !starts_with_leader(m->next))
            m = m->next;
        if (m->next != compl_ring_head)
            compl_selected = m->next;
    }
    if (insert && (!compl_want_longest || compl_match_inserted))
        compl_delete_inserted();
    int advancing = count != 1 || !compl_want_longest;
    if (compl_in_restart) {
        advancing = 0;
        compl_in_restart = 0;
    }
    if (advancing) {
        compl_match_rec *found = nullptr;
        int todo = count;
        compl_match_rec *m = compl_selected;
        int guard = 0;
        while (todo > 0 && guard++ < 100000) {
            compl_match_rec *next = compl_display_dir > 0 ? m->next : m->prev;
            if (next == nullptr)
                break;
            if (count > 1 && ((compl_display_dir > 0 && next == compl_ring_head)
                              || (compl_display_dir < 0 && m == compl_ring_head)))
                break;   // paging stops at the ends
            m = next;
            if ((m->flags & CM_START_TEXT) || starts_with_leader(m)) {
                found = m;
                --todo;
            }
        }
        if (found != nullptr)
            compl_selected = found;
    }
    if (insert) {
        if (compl_want_longest && !compl_match_inserted && !advancing) {
            insert_leader();
        } else {
            insert_shown();
        }
    } else {
        compl_match_inserted = 0;
    }
    compl_enter_accepts = !insert && compl_popup_items != nullptr;
}

// Numbers the matches from the start text on, in the direction the
// completion searched.
static void number_matches(void)
{
    compl_match_rec *start = compl_ring_head;
    while (!(start->flags & CM_START_TEXT) && start->next != compl_ring_head)
        start = start->next;
    start->number = 0;
    int n = 0;
    for (compl_match_rec *m = compl_display_dir < 0 ? start->prev : start->next; m != nullptr && m != start;
         m = compl_display_dir < 0 ? m->prev : m->next)
        m->number = ++n;
}

static void show_result_message(void)
{
    if (compl_selected->flags & CM_OTHER_LINE)
        compl_continue_flags |= CONT_OTHER_LINE;
    else
        compl_continue_flags &= ~CONT_OTHER_LINE;
    if (statusline_state.compl_mode_msg_extra == nullptr) {
        if (compl_selected->flags & CM_START_TEXT) {
            set_extra_msg("Back at original", MSG_ATTR_WARNING);
        } else if (compl_continue_flags & CONT_OTHER_LINE) {
            set_extra_msg("Word from other line", MSG_ATTR_NONE);
        } else if (compl_selected->next == compl_selected->prev && compl_match_total <= 1) {
            set_extra_msg("The only match", MSG_ATTR_NONE);
        } else {
            if (compl_selected->number < 0)
                number_matches();
            if (compl_match_total > 0)
                std::snprintf(reinterpret_cast<char *>(compl_match_ref), sizeof(compl_match_ref), "match %d of %d",
                              compl_selected->number, compl_match_total);
            else
                std::snprintf(reinterpret_cast<char *>(compl_match_ref), sizeof(compl_match_ref), "match %d",
                              compl_selected->number);
            set_extra_msg(reinterpret_cast<const char *>(compl_match_ref), MSG_ATTR_QUESTION);
        }
    }
    statusline_state.mode_msg_dirty = 1;
    if (statusline_state.compl_mode_msg_extra != nullptr && !opt_global.p_smd)
        msg_show_attr(statusline_state.compl_mode_msg_extra_hl < 40 ? highlight_state.hl_occasion_attrs[statusline_state.compl_mode_msg_extra_hl] : 0,
                      statusline_state.compl_mode_msg_extra);
}

// ---- Starting ----

// Sets the start column and the typed text for the sub-mode; 0 on failure.
static int start_completion(void)
{
    window_rec *wp = current_window;
    const char_u *line = ml_get_cursor_line();
    colnr_t curs = wp->cursor.col;
    int adding = compl_continue_flags & CONT_ADDING;
    switch (compl_submode) {
    case 3: {
        colnr_t c = 0;
        while (line[c] == ' ' || line[c] == '\t')
            ++c;
        compl_start_col = c;
        compl_typed_len = curs > c ? static_cast<int>(curs - c) : 0;
        if (curs < c)
            compl_start_col = curs;
        break;
    }
    case 4: {
        colnr_t c = curs;
        while (c > 0 && char_is_fname(line[c - 1]))
            --c;
        compl_start_col = c;
        compl_typed_len = static_cast<int>(curs - c);
        compl_file_pattern = compl_text_to_pattern(compl_typed_len, XKIND_FILE, line + c);
        if (compl_file_pattern == nullptr)
            return 0;
        break;
    }
    case 11: {
        int s = cmdline_word_start();
        compl_start_col = s < 0 ? curs : static_cast<colnr_t>(s);
        compl_typed_len = static_cast<int>(curs - compl_start_col);
        break;
    }
    case 12:
    case 13: {
        const char_u *func = completion_function();
        if (func == nullptr || *func == '\0') {
            emsg_show_str("E764: Option '%s' is not set", compl_submode == 12 ? "completefunc" : "omnifunc");
            return 0;
        }
        char_u one[] = "1";
        char_u empty[] = "";
        char_u *args[2] = {one, empty};
        pos_rec pos = wp->cursor;
        // wp and its line are used after the call: the text and the windows
        // are locked while it runs.
        ++excmd_state.text_lock_depth;
        int32_t col = script_call_number(func, 2, args, 0);
        --excmd_state.text_lock_depth;
        wp->cursor = pos;
        if (col < 0 || col > static_cast<int32_t>(curs))
            col = static_cast<int32_t>(curs);
        compl_start_col = static_cast<colnr_t>(col);
        line = ml_get_cursor_line();
        compl_typed_len = static_cast<int>(curs - compl_start_col);
        break;
    }
    case 14:
        compl_start_col = spell_completion_start_col(curs);
        compl_typed_len = static_cast<int>(curs - compl_start_col);
        spell_completion_check_capital(compl_start_col);
        // that looked at the line above, which ends this line's loan
        line = ml_get_cursor_line();
        break;
    default: {
        if (compl_submode != 0 && !(compl_submode & 0x100)) {
            emsg_show_str("E685: Internal error: %s", "ins_complete()");
            return 0;
        }
        if (adding) {
            compl_typed_len = static_cast<int>(curs - compl_start_col);
            break;
        }
        colnr_t c = curs;
        if (compl_submode == 263) {
            while (c > 0 && char_is_ident(line[c - 1]))
                --c;
        } else {
            while (c > 0 && char_is_keyword(line[c - 1]))
                --c;
        }
        compl_start_col = c;
        compl_typed_len = static_cast<int>(curs - c);
        break;
    }
    }
    if (compl_typed_len > COMPL_MAX_TYPED) {
        compl_continue_flags &= ~CONT_SOL;
        compl_start_col = curs - COMPL_MAX_TYPED;
        compl_typed_len = COMPL_MAX_TYPED;
    }
    mem_free(compl_search_text);
    compl_search_text = str_dup_len(static_cast<size_t>(compl_typed_len), line + compl_start_col);
    compl_search_len = compl_typed_len;
    return compl_search_text != nullptr;
}

static void line_after_enter(void);

int ins_complete(int c)
{
    window_rec *wp = current_window;
    compl_search_dir = dir_for_key(c);
    if (!compl_search_begun) {
        lineedit_state.ai_indent_pending = 0;
        compl_key_interrupted = 0;
        if (!insert_prepare_change())
            return 0;
        int continuing = (compl_continue_flags & CONT_INTERRUPTED) && (compl_continue_flags & CONT_MAY_ADD)
                         && compl_continue_submode == compl_submode;
        if (continuing && compl_submode == 3) {
            compl_continue_flags = CONT_ADDING | CONT_MAY_ADD;
        } else if (continuing && (compl_submode == 0 || compl_submode == 262 || compl_submode == 263)) {
            // go on from the end of the word completed before
            const char_u *line = ml_get_cursor_line();
            if (wp->cursor.lnum != compl_begin_pos.lnum) {
                colnr_t c0 = 0;
                while (line[c0] == ' ' || line[c0] == '\t')
                    ++c0;
                compl_start_col = c0;
                compl_begin_pos.lnum = wp->cursor.lnum;
                compl_begin_pos.col = c0;
                compl_continue_flags &= ~CONT_SOL;
            } else if (compl_continue_flags & CONT_OTHER_LINE) {
                // the match ran into the next line: what follows is found
                // at the start of a line, from the word that came from there
                colnr_t c = compl_begin_pos.col + static_cast<colnr_t>(compl_typed_len);
                colnr_t len = static_cast<colnr_t>(slen(line));
                if (c > len)
                    c = len;
                while (line[c] == ' ' || line[c] == '\t')
                    ++c;
                compl_begin_pos.col = c;
                compl_start_col = c;
                compl_continue_flags |= CONT_SOL;
            }
            compl_continue_flags = (compl_continue_flags & (CONT_LOCAL | CONT_SOL)) | CONT_ADDING | CONT_MAY_ADD;
            if (static_cast<int>(wp->cursor.col - compl_start_col) < 1)
                compl_continue_flags &= CONT_LOCAL;
        } else {
            compl_continue_flags &= CONT_LOCAL;
        }
        if (!(compl_continue_flags & CONT_ADDING)) {
            compl_continue_submode = compl_submode;
            if (compl_submode != 0)
                compl_continue_flags = 0;
            compl_continue_flags |= CONT_MAY_ADD;
            compl_begin_pos = wp->cursor;
            compl_start_col = 0;
        }
        if (!start_completion()) {
            // the error stays in sight: the mode message is not redrawn over it
            compl_continue_flags = 0;
            statusline_state.mode_msg_dirty = 0;
            return 0;
        }
        if (compl_continue_flags & CONT_ADDING) {
            statusline_state.compl_mode_msg_pre = reinterpret_cast<char_u *>(const_cast<char *>(" Adding"));
            if (compl_submode == 3) {
                // the next line goes below the one completed
                compl_begin_pos.lnum = wp->cursor.lnum;
                compl_begin_pos.col = compl_start_col;
                char_u *saved_com = current_buffer->p_comments;
                char_u empty[] = "";
                current_buffer->p_comments = empty;
                insert_key_enter(KEY_CR);
                current_buffer->p_comments = saved_com;
                line_after_enter();
            }
        } else {
            statusline_state.compl_mode_msg_pre = nullptr;
            compl_begin_pos.col = compl_start_col;
        }
        set_mode_msg((compl_continue_flags & CONT_LOCAL) ? 15 : (compl_submode & 0x3EFF));
        mem_free(compl_start_text);
        const char_u *line = ml_get_cursor_line();
        compl_start_text = str_dup_len(static_cast<size_t>(compl_typed_len), line + compl_start_col);
        if (compl_start_text == nullptr
            || add_match(-1, 0, 0, 0, CM_START_TEXT, nullptr, nullptr, compl_start_text) != 1) {
            mem_free(compl_start_text);
            compl_start_text = nullptr;
            return 0;
        }
        redo_word_set(compl_start_text);
        // in sight while the sources are searched (CTRL-C stops them)
        set_extra_msg("-- Searching...", MSG_ATTR_NONE);
        int16_t saved_block = redraw_block_count;
        redraw_block_count = 0;
        screen_draw_mode_msg();
        redraw_block_count = saved_block;
        set_extra_msg(nullptr, MSG_ATTR_NONE);
        term_flush_output();
        compl_selected = compl_last_added;
        compl_display_dir = compl_search_dir;
        compl_match_total = gather();
        compl_selected = compl_ring_head;
        if (compl_search_dir < 0)
            compl_selected = compl_ring_head;   // the start text: moving backward reaches the last
        // the start text is where the walk begins
        while (!(compl_selected->flags & CM_START_TEXT))
            compl_selected = compl_selected->next;
    }
    compl_display_dir = compl_search_dir;
    advance(key_count(c), key_inserts_match(c));
    // only the first key stops at the longest common text
    compl_want_longest = 0;
    if (interrupt_flag && !msg_state.global_cmd_busy) {
        // the CTRL-C that stopped the search is eaten: Insert mode goes on
        // with the matches found so far
        if (typeahead_key_available())
            typeahead_get_key();
        interrupt_flag = 0;
    }
    if (compl_match_total == 0 || compl_ring_head->next == compl_ring_head) {
        if ((compl_continue_flags & CONT_ADDING) && compl_typed_len > 1)
            set_extra_msg("Hit end of paragraph", MSG_ATTR_ERROR);
        else
            set_extra_msg("Pattern not found", MSG_ATTR_ERROR);
        if (compl_typed_len > 1 || (compl_continue_flags & CONT_ADDING)
            || !(compl_submode == 0 || compl_submode == 262 || compl_submode == 263))
            compl_continue_flags &= ~CONT_MAY_ADD;
    }
    show_result_message();
    if (compl_popup_items != nullptr && !popup_enough())
        popup_remove();
    if (compl_popup_items == nullptr) {
        screen_draw_pending(0);
        show_popup();
    } else {
        update_popup_selection();
    }
    return 1;
}

// After a line was opened for adding whole lines.
static void line_after_enter(void)
{
    compl_typed_len = 0;
    compl_start_col = current_window->cursor.col;
}

// ---- Keys ----

void compl_enter_ctrl_x(void)
{
    if (compl_submode == 11)
        return;
    if (compl_continue_flags & CONT_MAY_ADD)
        compl_continue_flags |= CONT_INTERRUPTED;
    else
        compl_continue_flags = 0;
    compl_submode = 1;
    statusline_state.compl_mode_msg_pre = nullptr;
    set_mode_msg(1);
}

static int is_popup_key(int c)
{
    return compl_popup_items != nullptr
           && (c == K_UP || c == K_DOWN || c == K_PAGEUP || c == K_KPAGEUP || c == K_S_UP || c == K_PAGEDOWN
               || c == K_KPAGEDOWN || c == K_S_DOWN);
}

int compl_key_valid(int c)
{
    if (c == KEY_CTRL_R || is_popup_key(c))
        return 1;
    switch (compl_submode) {
    case 0: return c == 14 || c == 16 || c == 24;
    case 1:
        return c == 4 || c == 5 || c == 6 || c == 9 || c == 12 || c == 14 || c == 15 || c == 16 || c == 17
               || c == 19 || c == 20 || c == 21 || c == 22 || c == 24 || c == 25 || c == 29 || c == 's'
               || c == KX(KE_TAB) || c == K_S_TAB;
    case 2: return c == 5 || c == 25;
    case 3: return c == 12 || c == 14 || c == 16;
    case 4: return c == 6 || c == 14 || c == 16;
    case 11: return c == 14 || c == 16 || c == 17 || c == 22 || c == 24;
    case 12: return c == 14 || c == 16 || c == 21;
    case 13: return c == 14 || c == 15 || c == 16;
    case 14: return c == 14 || c == 16 || c == 19 || c == 's';
    case 261: return c == 14 || c == 16 || c == 29;
    case 262: return c == 9 || c == 14 || c == 16;   // CTRL-I again continues
    case 263: return c == 4 || c == 14 || c == 16;
    case 265: return c == 11 || c == 14 || c == 16;
    case 266: return c == 14 || c == 16 || c == 20;
    case 8: return 0;
    default:
        emsg_show(reinterpret_cast<const char_u *>("E473: Internal error"));
        return 0;
    }
}

// Makes the redo buffer go from the word it holds to text to: a <BS> for
// each character after their common start, then the rest of to. The redo
// buffer follows the text, not the keys: Backspace may take a character of
// a match that was inserted, which no key typed, and "longest" inserts
// text no key typed either.
static void redo_word_change(const char_u *to)
{
    const char_u *from = compl_redo_word;
    if (from == nullptr || to == nullptr)
        return;
    size_t common = 0;
    while (from[common] != '\0' && from[common] == to[common])
        ++common;
    for (size_t i = common; from[i] != '\0'; ++i)
        redobuf_add_key(K_BS);
    redobuf_add_literal(-1, to + common);
    redo_word_set(to);
}

// Ends the completion for key c; 1 when the key is used up.
static int finish_completion(int c)
{
    int want_reindent = insert_state.insert_reindent_allowed && reindent_keys_active();
    const char_u *final_text;
    char_u *shown = nullptr;
    window_rec *wp = current_window;
    if (compl_selected != nullptr && compl_match_inserted && c != 5 && !(compl_selected->flags & CM_START_TEXT)) {
        final_text = compl_selected->word;
    } else if (c != 5 && wp->cursor.lnum == compl_begin_pos.lnum && wp->cursor.col >= compl_start_col
               && (shown = str_dup_len(static_cast<size_t>(wp->cursor.col - compl_start_col),
                                       ml_get_cursor_line() + compl_start_col)) != nullptr) {
        // no match is used: the text is what "longest", the typed leader or
        // the way back to the start text (CTRL-Y on it, or past the last
        // match) left there, and '.' repeats that
        final_text = shown;
    } else if (compl_typed_leader != nullptr) {
        final_text = compl_typed_leader;
    } else {
        final_text = compl_start_text;
    }
    // redo: back over what it holds of the word, then the result
    redo_word_change(final_text);
    mem_free(shown);
    int used = 0;
    if ((c == 25 && popup_menu_shown()) || ((c == KEY_CR || c == KEY_NL) && compl_enter_accepts && popup_menu_shown()))
        used = 1;
    if (c == 5) {
        // CTRL-E: back to what was typed
        compl_delete_inserted();
        insert_leader();
        used = 1;
    }
    compl_free_matches();
    compl_search_begun = 0;
    compl_match_total = 0;
    compl_submode = 0;
    compl_enter_accepts = 0;
    statusline_state.compl_mode_msg_pre = nullptr;
    set_extra_msg(nullptr, MSG_ATTR_NONE);
    set_mode_msg(-1);
    screen_request_redraw(35);
    // a whole line, or a word that "=~word" of 'cinkeys' names, may have
    // changed what the line's indent should be
    if (want_reindent
        && (compl_continue_submode == 3
            || reindent_key_matches(REINDENT_KEY_COMPLETED, ' ', cursor_in_indent(0)))
        && insert_prepare_change())
        reindent_by_expr_or_c();
    return used;
}

// CTRL-X s: the cursor goes to the end of the misspelled word before it on
// its line (errors kept quiet), so that this word is the one completed; a
// move ends the insert typed so far.
static void compl_spell_back_to_bad_word(void)
{
    window_rec *wp = current_window;
    pos_rec before = wp->cursor;
    ++msg_state.emsg_quiet_level;
    // in the cursor line the search leaves the cursor at the word's end
    int len = spell_find_next_bad(-1, 1, 1, nullptr, wp);
    --msg_state.emsg_quiet_level;
    if (len <= 0 || wp->cursor.lnum != before.lnum)
        wp->cursor = before;
    if (wp->cursor.col != before.col)
        insert_cursor_moved(&before);
}

int compl_prepare_key(int c)
{
    if (c != KEY_CTRL_R && compl_key_valid(c))
        set_extra_msg(nullptr, MSG_ATTR_NONE);
    if (compl_submode == 1 || (compl_submode == 0 && !compl_search_begun)) {
        compl_want_longest = cot_has("longest");
        compl_match_inserted = 1;
    }
    if (compl_submode == 1) {
        switch (c) {
        case 4: compl_submode = 263; break;
        case 5:
        case 25:
            compl_submode = 2;
            statusline_state.compl_mode_msg = reinterpret_cast<char_u *>(const_cast<char *>(
                (typeahead_state.editor_mode & MODE_REPLACE_FLAG) ? " (replace) Scroll (^E/^Y)" : " (insert) Scroll (^E/^Y)"));
            statusline_state.compl_mode_msg_pre = nullptr;
            statusline_state.mode_msg_dirty = 1;
            break;
        case 6: compl_submode = 4; break;
        case 9:
        case KX(KE_TAB):
        case K_S_TAB: compl_submode = 262; break;
        case 11: compl_submode = 265; break;
        case 12: compl_submode = 3; break;
        case 20: compl_submode = 266; break;
        case 22:
        case 17: compl_submode = 11; break;
        case 21: compl_submode = 12; break;
        case 15: compl_submode = 13; break;
        case 29: compl_submode = 261; break;
        case 's':
        case 19:
            compl_submode = 14;
            compl_spell_back_to_bad_word();
            break;
        case KEY_CTRL_R: break;
        case 14:
        case 16:
            if (!(compl_continue_flags & (CONT_INTERRUPTED | CONT_MAY_ADD)))
                compl_continue_flags |= CONT_LOCAL;
            else if (compl_continue_submode != 0)
                compl_continue_flags &= ~CONT_LOCAL;
            [[fallthrough]];
        default:
            if (c == 24) {
                if (compl_continue_submode != 0)
                    compl_continue_flags = 0;
                else
                    compl_continue_submode = 1;
            }
            compl_submode = 0;
            set_mode_msg(-1);
            break;
        }
    } else if (compl_submode != 0 && !compl_key_valid(c)) {
        compl_submode = compl_submode == 2 ? 0 : 8;
        set_mode_msg(-1);
    }
    int used = 0;
    if (compl_search_begun || compl_submode == 8) {
        statusline_state.mode_msg_dirty = 1;
        if (compl_submode == 8
            || (compl_submode == 0 && c != 14 && c != 16 && c != KEY_CTRL_R && !is_popup_key(c)))
            used = finish_completion(c);
    }
    if (!compl_key_valid(c)) {
        compl_continue_flags = 0;
        compl_continue_submode = 0;
    }
    return used;
}

// ---- Typing while the menu shows ----

static void leader_changed(void)
{
    popup_remove();
    compl_delete_inserted();
    insert_leader();
    compl_match_inserted = 0;
    if (compl_ring_head != nullptr && compl_search_begun) {
        compl_match_rec *m = compl_ring_head;
        do {
            if (m->flags & CM_START_TEXT) {
                mem_free(m->word);
                m->word = str_dup(compl_typed_leader);
            }
            m = m->next;
        } while (m != compl_ring_head);
        // the shown match stays: the menu selects it when it still fits the
        // leader, and CTRL-Y or Enter take it
    } else if (compl_in_restart) {
        if (!ins_complete(14))
            compl_continue_flags = 0;
        compl_enter_accepts = !compl_match_inserted;
        return;
    }
    screen_draw_pending(0);
    show_popup();
    compl_enter_accepts = !compl_match_inserted;
}

// After the matches were searched again: the one whose word is word
// becomes the shown one (selected, not inserted) when it is there and fits
// the leader.
static void select_word_again(const char_u *word)
{
    if (!compl_search_begun || compl_ring_head == nullptr || compl_match_inserted)
        return;
    compl_match_rec *m = compl_ring_head;
    do {
        if (!(m->flags & CM_START_TEXT) && starts_with_leader(m)
            && std::strcmp(reinterpret_cast<const char *>(m->word), reinterpret_cast<const char *>(word)) == 0) {
            compl_selected = m;
            set_extra_msg(nullptr, MSG_ATTR_NONE);
            show_result_message();
            update_popup_selection();
            return;
        }
        m = m->next;
    } while (m != compl_ring_head);
}

static void set_leader_from_text(void)
{
    const char_u *line = ml_get_cursor_line();
    colnr_t col = current_window->cursor.col;
    mem_free(compl_typed_leader);
    compl_typed_leader = str_dup_len(col - compl_start_col, line + compl_start_col);
}

// BS while the menu shows; 0 when used up, else the key to handle.
// Going back into the text the completion started from throws the matches
// away and searches again for the shorter text.
static int leader_backspace(int c)
{
    colnr_t col = current_window->cursor.col;
    if (col - 1 <= compl_start_col)
        return c;
    insert_backspace_to_col(col - 1);
    // the match shown stays selected among those found again, as it does
    // when Backspace only shortens the leader
    char_u *kept = nullptr;
    if (col - 1 <= compl_start_col + static_cast<colnr_t>(compl_typed_len)) {
        if (compl_selected != nullptr && !(compl_selected->flags & CM_START_TEXT))
            kept = str_dup(compl_selected->word);
        compl_free_matches();
        compl_search_begun = 0;
        compl_match_total = 0;
        compl_continue_flags = 0;
        compl_in_restart = 1;
    }
    set_leader_from_text();
    redo_word_change(compl_typed_leader);
    leader_changed();
    if (kept != nullptr) {
        select_word_again(kept);
        mem_free(kept);
    }
    return 0;
}

static void leader_add_char(int c)
{
    line_insert_char_at_cursor(c);
    set_leader_from_text();
    redo_word_change(compl_typed_leader);
    leader_changed();
}

int compl_pre_handle_key(int c)
{
    if (!compl_search_begun || !popup_wanted() || current_window->cursor.col < compl_start_col
        || compl_selected == nullptr || compl_selected->next == compl_selected)
        return 0;
    if ((c == K_BS || c == KEY_BS_CHAR) && current_window->cursor.col > compl_start_col)
        return leader_backspace(c) == 0;
    if (!compl_match_inserted) {
        if (c == 12) {
            // CTRL-L: one more character of the match shown
            colnr_t len = current_window->cursor.col - compl_start_col;
            const compl_match_rec *m = compl_selected;
            if ((m->flags & CM_START_TEXT) || slen(m->word) <= static_cast<size_t>(len)) {
                if (!(m->flags & CM_START_TEXT))
                    return 1;
                const compl_match_rec *n = m->next;
                while (n != m && (!starts_with_leader(const_cast<compl_match_rec *>(n)) || (n->flags & CM_START_TEXT)))
                    n = n->next;
                if (n == m || slen(n->word) <= static_cast<size_t>(len))
                    return 1;
                m = n;
            }
            leader_add_char(m->word[len]);
            return 1;
        }
        if (c > ' ' && c < 256 && c != 127 && std::isprint(c)) {
            leader_add_char(c);
            return 1;
        }
        if (c == 25 || ((c == KEY_CR || c == KEY_NL) && compl_enter_accepts)) {
            compl_delete_inserted();
            insert_shown();
        }
    }
    return 0;
}

// CTRL-E and CTRL-Y after CTRL-X scroll the window.
int compl_scrolling(void) { return compl_submode == 2; }

int compl_key_completes(int c)
{
    switch (c) {
    case 14:
    case 16: return 1;
    case 12: return compl_submode == 3;
    case 6: return compl_submode == 4;
    case 11: return compl_submode == 265;
    case 20: return compl_submode == 266;
    case 4: return compl_submode == 263;
    case 9: return compl_submode == 262;
    case 21: return compl_submode == 12;
    case 15: return compl_submode == 13;
    case 29: return compl_submode == 261;
    case 's':
    case 19: return compl_submode == 14;
    case 22:
    case 17: return compl_submode == 11;
    default:
        if (c == KX(KE_TAB) || c == K_S_TAB)
            return compl_submode == 262;
        return is_popup_key(c);
    }
}
