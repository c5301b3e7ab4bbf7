// Spelling: loaded languages, their word trees, the ".spl" reader and the
// word checker. The ".spl" writer and the word-list commands build on the
// records here.
#pragma once

#include <cstdio>

#include "core.h"
#include "syntax.h"

struct window_rec;
struct buffer_rec;
struct regprog_rec;

// A word or its folded form has at most SPELL_WORD_MAX - 1 bytes and a NUL.
constexpr int SPELL_WORD_MAX = 250;
// Longest region list: 8 two-letter names.
constexpr int SPELL_REGION_MAX = 8;
// Longest prefix condition text in a file.
constexpr int SPELL_PREFCOND_MAX = 250;
// Longest SYLLABLE item (bytes, excluding the NUL).
constexpr int SPELL_SYL_ITEM_MAX = 29;
// Longest word-list line the word-list commands read.
constexpr int SPELL_LIST_LINE_MAX = 500;

// The file header.
constexpr const char *SPELL_MAGIC = "JUBspell";
constexpr int SPELL_MAGIC_LEN = 8;
constexpr int SPELL_VERSION = '2';

// Section ids of a ".spl" file, and the "required" section flag.
enum {
    SPELL_SN_REGION = 0, SPELL_SN_CHARFLAGS = 1, SPELL_SN_MIDWORD = 2, SPELL_SN_PREFCOND = 3,
    SPELL_SN_REP = 4, SPELL_SN_SAL = 5, SPELL_SN_SOFO = 6, SPELL_SN_MAP = 7,
    SPELL_SN_COMPOUND = 8, SPELL_SN_SYLLABLE = 9, SPELL_SN_NOBREAK = 10, SPELL_SN_SUGFILE = 11,
    SPELL_SN_REPSAL = 12, SPELL_SN_WORDS = 13, SPELL_SN_NOSPLITSUGS = 14, SPELL_SN_INFO = 15,
    SPELL_SN_END = 255
};
constexpr int SPELL_SNF_REQUIRED = 0x01;

// Sibling bytes of the tree encoding.
enum { SPELL_BY_NOFLAGS = 0, SPELL_BY_INDEX = 1, SPELL_BY_FLAGS = 2, SPELL_BY_FLAGS2 = 3,
       SPELL_BY_SPECIAL = 3 };
// A shared reference while a tree is read.
constexpr uint32_t SPELL_SHARED_REF = 0x08000000;

// Word flags: bits 0-15 of an end entry of a word tree.
enum : uint32_t {
    SPELL_WF_REGION = 0x0001, SPELL_WF_ONECAP = 0x0002, SPELL_WF_ALLCAP = 0x0004,
    SPELL_WF_RARE = 0x0008, SPELL_WF_BANNED = 0x0010, SPELL_WF_AFX = 0x0020,
    SPELL_WF_FIXCAP = 0x0040, SPELL_WF_KEEPCAP = 0x0080, SPELL_WF_HAS_AFF = 0x0100,
    SPELL_WF_NEEDCOMP = 0x0200, SPELL_WF_NOSUGGEST = 0x0400, SPELL_WF_COMPROOT = 0x0800,
    SPELL_WF_NOCOMPBEF = 0x1000, SPELL_WF_NOCOMPAFT = 0x2000
};
// Case types (same bit values as the word flags).
constexpr int SPELL_WF_MIXCAP = 0x80;
// Prefix-flags byte: the prefix may not be combined with a suffix; the
// prefix makes its words rare.
constexpr int SPELL_WFP_NC = 0x02;
constexpr int SPELL_WFP_RARE = 0x01;

// Check results, smaller is better.
enum { SPELL_BANNED = -1, SPELL_OK = 0, SPELL_RARE = 1, SPELL_LOCAL = 2, SPELL_BAD = 3 };

// Results of spell_read_tree.
enum { SPELL_TREE_OK = 0, SPELL_TREE_TRUNCATED = -1, SPELL_TREE_FORMAT = -2, SPELL_TREE_NOMEM = -3 };

// A word tree: one byte and one 32-bit value per entry. A node is a count
// entry followed by that many siblings: end entries (byte 0, word data in
// indexes) first, then byte entries (the byte, the child's node number).
struct spell_tree_rec {
    char_u *bytes;      // NULL for an empty tree
    uint32_t *indexes;
    uint32_t count;     // entries
    int16_t has_banned; // a word end of a word tree is SPELL_WF_BANNED
};

// A REP or REPSAL item.
struct spell_rep_rec {
    char_u *from;
    char_u *to;
};

// A SAL rule: "from" split into the lead, the "(...)" group and the flags.
struct spell_sal_rec {
    char_u *lead;
    int lead_len;
    char_u *one_of;     // NULL when there is no group
    char_u *rule_flags; // the rest of "from"
    char_u *to;         // may be empty
    char_u *from_text;  // the whole "from" text; owns lead, one_of and rule_flags
};

// One SYLLABLE item.
struct spell_syl_rec {
    char_u text[SPELL_SYL_ITEM_MAX + 1];
    int len;
};

// One loaded spell file.
struct spell_lang_rec {
    spell_lang_rec *next;
    char_u *lang_name;
    char_u *file_name;
    int16_t is_addition;
    spell_tree_rec fold_tree;
    spell_tree_rec keep_tree;
    spell_tree_rec prefix_tree;
    char_u *info_text;
    char_u regions[SPELL_REGION_MAX * 2 + 1];
    char_u *midword_chars;
    hash_table_rec common_words;     // keys are the words; see spell_common_count
    int compound_max;
    int compound_min;
    int compound_syl_max;
    int compound_options;
    grow_array_rec compound_patterns; // char_u *, CHECKCOMPOUNDPATTERN texts
    regprog_rec *sl_compprog;
    char_u *compound_start_flags;
    char_u *compound_all_flags;
    int16_t no_break;
    char_u *syllable_text;            // the vowels
    grow_array_rec syllable_items;    // spell_syl_rec
    int prefix_cond_count;
    regprog_rec **prefix_conds;
    grow_array_rec rep_items;         // spell_rep_rec
    int16_t rep_first[256];
    grow_array_rec sal_items;         // spell_sal_rec
    int16_t sal_first[256];           // in SOFO mode the SOFO map
    int16_t sal_followup;
    int16_t sal_collapse;
    int16_t sal_remove_accents;
    int16_t sofo_mode;
    int16_t has_sound;                // SAL rules or a SOFO map
    grow_array_rec repsal_items;      // spell_rep_rec
    int16_t repsal_first[256];
    int16_t no_split_sugs;
    uint32_t sug_time;
    char_u *map_text;                 // the MAP groups, for the suggestion code
    char_u map_table[256];            // a MAP group member: the group's first byte
    int16_t has_map;
    // Suggestion data: the sound-folded tree and the word-number lines of
    // the ".sug" file, the words done by a sound-alike search.
    int16_t sug_tried;
    spell_tree_rec sound_tree;
    buffer_rec *sug_buffer;
    hash_table_rec sound_done;
};

// One entry of a window's language list.
struct spell_langp_rec {
    spell_lang_rec *lang;
    spell_lang_rec *sound_lang;
    spell_lang_rec *rep_lang;
    int region_mask;                  // 255: all regions
};

// The spell state: the loaded languages and the character tables.
struct spell_state_rec {
    // The loaded languages, newest first.
    spell_lang_rec *spell_languages = nullptr;
    // The file-name prefix of the internal word list, NULL while there is none.
    char_u *spell_internal_wordlist = nullptr;

    // The character tables.
    char_u spell_isword[256] = {};
    char_u spell_isupper[256] = {};
    char_u spell_fold[256] = {};
    char_u spell_upper[256] = {};
    int16_t spell_tables_set = 0;
};
extern spell_state_rec spell_state;
// Releases every loaded language and puts the spell state back to its
// start-up value.
void spell_state_reset(void);

// --- the ".spl" reader ---
spell_lang_rec *spell_load_file(const char_u *fname, char_u *lang, spell_lang_rec *old, int silent);
int spell_read_tree(FILE *fd, spell_tree_rec *tree, int prefixtree, int prefixcnt);
void spell_tree_free(spell_tree_rec *tree);
int spell_get_2(FILE *fd);
int spell_get_3(FILE *fd);
int32_t spell_get_4(FILE *fd);
int64_t spell_get_time(FILE *fd);
char_u *spell_read_counted_string(FILE *fd, int cnt_bytes, int *lenp);
char_u *spell_read_string(FILE *fd, int len);

// --- languages and the window's language list ---
spell_lang_rec *spell_lang_new(const char_u *name);
void spell_lang_free(spell_lang_rec *lp);
void spell_lang_clear(spell_lang_rec *lp);
int spell_find_region(const char_u *regions, const char_u *name);
const char *spell_load_for_buffer(window_rec *wp);
// TRUE when the 'spelllang' item of len bytes names a spell file (it ends
// in ".spl") rather than a language.
int spell_item_is_file(const char_u *item, size_t len);
void spell_window_changed(window_rec *wp);
syn_block_rec *spell_block_of(window_rec *wp);
void spell_load_lang(const char_u *lang);
void spell_reload_file(const char_u *fname, int added_word);
void spell_free_langp_list(grow_array_rec *ga);
void spell_midword_clear(window_rec *wp);
void spell_midword_use(spell_lang_rec *lp, window_rec *wp);
int spell_is_word_char(const char_u *p, window_rec *wp);
int spell_is_word_char_nmw(const char_u *p);
int spell_casefold(int len, int size, char_u *buf, const char_u *str);
void spell_init_char_tables(void);
int spell_tables_from_affix(const char_u *fol, const char_u *low, const char_u *upp);
int spell_tables_from_flags(const char_u *flags, int cnt, const char_u *fol);
void spell_count_common_word(spell_lang_rec *lp, const char_u *word, int len, int count);
int spell_common_count(spell_lang_rec *lp, const char_u *word);
int spell_score_common_word(spell_lang_rec *lp, int score, const char_u *word, int split);
void spell_free_all(void);
void spell_lang_clear_sug(spell_lang_rec *lp);

// --- checking words ---
int spell_check_word_at(int docount, int *capcol, int *attrp, const char_u *ptr, window_rec *wp);
int spell_find_next_bad(int dir, int allwords, int curline, int *attrp, window_rec *wp);
int spell_not_enabled(window_rec *wp);
int spell_captype(const char_u *word, const char_u *end);
int spell_badword_captype(const char_u *word, const char_u *end);
int spell_valid_case(int captype, uint32_t flags);
int64_t spell_tree_search(const spell_tree_rec *t, uint32_t idx, int len, int c);
int spell_can_compound(const char_u *flags, const char_u *fword, spell_lang_rec *lp);
void spell_cat_line(char_u *buf, const char_u *line, int maxlen);
const char_u *spell_skip_word_chars(window_rec *wp, const char_u *p);
struct excmd_arg_rec;
void ex_spellinfo(excmd_arg_rec *eap);
int spell_valid_word_prefix(int totprefcnt, int arridx, uint32_t flags, const char_u *word,
                            spell_lang_rec *slang, int cond_req);
