// The spell-file generator: the state of one ":mkspell" run, the word trees
// it builds, the affix-file records and the readers and writers around them.
#pragma once

#include <cstdio>

#include "core.h"
#include "pattern.h"
#include "syntax/spell.h"

struct excmd_arg_rec;

// Bytes of a block's data area, and the largest block request.
constexpr int SPELL_BLOCK_SIZE = 16000;
// Affix and compound-flag names are at most this long.
constexpr int AFFIX_NAME_MAX = 6;

// Prefix flags of an end entry of the prefix tree.
constexpr int WFP_BASE = 0xFF00;
constexpr int WFP_UP = 0x04;
constexpr int WFP_COMPPERMIT = 0x08;
constexpr int WFP_COMPFORBID = 0x10;

// One allocation block of the generator; blocks are freed all at once.
struct spell_block_rec {
    spell_block_rec *next;
    uint16_t used;
    alignas(8) char_u data[SPELL_BLOCK_SIZE];
};

// One entry of a word tree; the first node of a sibling list stands for the
// whole list. hash_key must stay the first field: the compression table's
// keys point at it.
struct tree_node_rec {
    union {
        char_u hash_key[8];  // while compressing: key of the list this node heads
        int32_t index;       // while writing: the node's number in the file
    } u1;
    union {
        tree_node_rec *hash_next;       // while compressing: next list with the same key
        tree_node_rec *first_referrer;  // while writing: the byte entry that writes this list
    } u2;
    tree_node_rec *child;    // next level; on the free list: the next free node
    tree_node_rec *sibling;  // next entry of the same list
    uint32_t refs;           // pointers to this list (first node only)
    char_u byte;             // 0: end entry
    char_u affix_id;
    uint16_t flags;
    uint16_t region;
};

// A from/to pair of REP, REPSAL and SAL lines.
struct spell_fromto_rec {
    char_u *from;
    char_u *to;
};

// The state of one ":mkspell" run (zero-filled at the start).
struct mkspell_state_rec {
    tree_node_rec *fold_root;
    int32_t fold_word_count;
    tree_node_rec *keep_root;
    int32_t keep_word_count;
    tree_node_rec *prefix_root;
    int16_t sound_tree;
    spell_block_rec *blocks;
    int32_t block_count;
    int32_t compress_countdown;
    tree_node_rec *free_nodes;
    int32_t free_count;
    char_u *spell_buffer;
    int16_t ascii_only;
    int16_t is_addition;
    int16_t clear_char_tables;
    uint16_t region_mask;
    int64_t memory_estimate;
    int16_t verbose;
    uint16_t progress_count;
    grow_array_rec info;  // bytes
    int16_t region_count;
    char_u region_names[17];
    grow_array_rec rep_items;  // spell_fromto_rec
    grow_array_rec repsal_items;
    grow_array_rec sal_items;
    char_u *sofo_from;
    char_u *sofo_to;
    int16_t no_sug_file;
    int16_t no_split_sugs;
    int16_t sal_followup;
    int16_t sal_collapse;
    hash_table_rec common_words;
    uint32_t sug_time;
    int16_t sal_remove_accents;
    grow_array_rec map_chars;  // bytes
    char_u *midword;
    int16_t compound_max;
    int16_t compound_min_len;
    int16_t compound_syl_max;
    int16_t compound_options;
    grow_array_rec compound_patterns;  // char_u *
    char_u *compound_flags;
    char_u no_break;
    char_u *syllable;
    grow_array_rec prefix_conditions;  // char_u *
    int16_t next_prefix_id;
    int16_t next_compound_id;
};

// One PFX or SFX entry line.
struct affix_entry_rec {
    affix_entry_rec *next;
    char_u *chop;
    char_u *add;
    char_u *flags;
    char_u *condition;
    regprog_rec *condition_prog;
    char_u compound_forbid;
    char_u compound_permit;
};

// One affix block (name and kind). name must stay the first field: it is
// the key of the prefix and suffix tables.
struct affix_header_rec {
    char_u name[AFFIX_NAME_MAX + 1];
    uint16_t flag;
    int16_t new_id;
    char_u combine;
    char_u continued;
    affix_entry_rec *entries;
};

// One compound flag. key must stay the first field.
struct compound_item_rec {
    char_u key[AFFIX_NAME_MAX + 1];
    uint16_t flag;
    int16_t new_id;
};

// Flag types of an affix file.
constexpr int AFT_CHAR = 0;
constexpr int AFT_LONG = 1;
constexpr int AFT_CAPLONG = 2;
constexpr int AFT_NUM = 3;

// One affix file.
struct affix_file_rec {
    char_u *encoding_name;
    int16_t flag_type;
    uint16_t rare_flag;
    uint16_t keepcase_flag;
    uint16_t bad_flag;
    uint16_t needaffix_flag;
    uint16_t circumfix_flag;
    uint16_t needcompound_flag;
    uint16_t compoundroot_flag;
    uint16_t compoundforbid_flag;
    uint16_t compoundpermit_flag;
    uint16_t nosuggest_flag;
    int16_t postpone_prefixes;
    hash_table_rec prefixes;
    hash_table_rec suffixes;
    hash_table_rec compound_ids;
};

// Limits of the word trees' compression policy, set from 'mkspellmem'.
struct spelltree_state_rec {
    int32_t compression_start_blocks = 30000;
    int32_t compression_step_blocks = 100;
    int32_t compression_word_interval = 500000;
};
extern spelltree_state_rec spelltree_state;

// Puts every member of spelltree_state back to its start-up value.
void spelltree_state_reset(void);

// Block memory (spelltree.cpp).
// size zero bytes in the newest block (a new block when it is full; aligned
// for nodes when align is set); NULL when out of memory.
void *spell_block_alloc(mkspell_state_rec *state, size_t size, int align);
// A copy of a string (of len bytes) in block memory; NULL when out of memory.
char_u *spell_block_strdup(mkspell_state_rec *state, const char_u *text);
char_u *spell_block_strdup_len(mkspell_state_rec *state, const char_u *text, size_t len);
// Releases every block of a list.
void spell_blocks_free(spell_block_rec *blocks);

// Word trees (spelltree.cpp).
// A root node (never an entry; its sibling is the first list); NULL when
// out of memory.
tree_node_rec *tree_root_new(mkspell_state_rec *state);
// A zeroed node from the free list or a block; NULL when out of memory.
tree_node_rec *tree_node_alloc(mkspell_state_rec *state);
// Puts a node on the free list.
void tree_node_free(mkspell_state_rec *state, tree_node_rec *node);
// Drops a reference to a sibling list; frees it and its children when it
// was the last: the nodes freed plus one per list.
int tree_list_release(mkspell_state_rec *state, tree_node_rec *list);
// Adds a word with its end-entry data, copying shared lists on the way and
// running the compression policy; 1, or 0 when out of memory.
int word_tree_insert(mkspell_state_rec *state, tree_node_rec *root, const char_u *word, int flags, int region,
                     int affix_id);
// Stores a word folded in the case-folded tree (once per affix id of the
// NUL-terminated list, and with none unless need_affix) and, for keep-case
// words, as written in the keep-case tree; 1, or 0 when out of memory.
int store_in_trees(mkspell_state_rec *state, const char_u *word, int flags, int region, const char_u *affix_list,
                   int need_affix);
// Lets equal sub-trees share one list and reports how many nodes that freed.
void tree_compress_shared(mkspell_state_rec *state, tree_node_rec *root);
// Sets the compression limits from 'mkspellmem'; 0 (nothing set) when the
// value is malformed.
int spell_parse_mkspellmem(void);
// Shows a progress text of a verbose run (or, with 'verbose' above 2, as a
// verbose message).
void mkspell_message(mkspell_state_rec *state, const char_u *text);
// A progress text on a fresh message line that the next message overwrites.
void mkspell_message_overwritten(const char_u *text);

// The spell-file writer (spellwrite.cpp).
// Writes the spell file of a run: header, sections, the three trees; 1, or
// 0 after E484 or E80.
int spell_write_file(mkspell_state_rec *state, const char_u *fname);
// A number in len bytes, most significant first; FAIL when it cannot be written.
int spell_put_bytes(FILE *fd, uint64_t number, int len);
// A time stamp in 8 bytes.
void spell_put_time(FILE *fd, uint32_t tt);
// Clears the write numbers of every list below node.
void spell_tree_clear_numbers(tree_node_rec *node);
// Numbers (fd NULL) or writes a sibling list from number idx and its
// children; the next free number, -1 after an error.
int32_t spell_put_node(FILE *fd, tree_node_rec *node, int32_t idx, int region_mask, int prefix_tree);

// The affix reader (spellaffix.cpp).
// Reads an affix file into a record (block memory), its whole-file settings
// into the state; NULL after E484 or when out of memory.
affix_file_rec *spell_read_affix_file(mkspell_state_rec *state, const char_u *fname);
// Reads one flag at *pp and moves past it; 0 when there is none.
int affix_get_flag(int flag_type, const char_u **pp);
// Whether a flag list holds the flag.
int affix_flag_in_list(int flag_type, int flag, const char_u *list);
// Frees what a record holds outside the blocks.
void affix_file_free(affix_file_rec *afile);
// Whether a string (or NULL) holds a byte of 128 or more.
int text_has_high_bytes(const char_u *text);
// Shows a formatted message of the readers.
void spell_msg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Opens an input file for reading and shows "Reading <what> <name> ...";
// NULL after E484.
FILE *spell_open_input(mkspell_state_rec *state, const char_u *fname, const char *what);
// Removes trailing bytes of 32 and below; the length left.
size_t spell_trim_line(char_u *line);
// Reads a line of at most size - 1 bytes (the rest of a longer line is
// dropped); FALSE at the end of the file.
int spell_read_line(FILE *fd, char_u *buf, int size);

// The dictionary and word-list readers (spelldic.cpp).
// Stores the words of a dictionary with every word its affixes form; 1, or
// 0 after E484 or when out of memory.
int dictionary_read(mkspell_state_rec *state, const char_u *fname, affix_file_rec *afile);
// Stores the words of a word list with their marks; 1 or 0 as above.
int word_list_read(mkspell_state_rec *state, const char_u *fname);

// Word lists and listings (spellwords.cpp). An entry number idx of 1 and up
// selects that item of the window's 'spellfile', 0 the internal word list.
// Adds the word (bad: marked bad) to a word list or, with undo, comments it
// out, then compiles and reloads the list. Refused (E12, E48) where no file
// may be written.
void spell_word_add_remove(const char_u *word, int len, int bad, int idx, int undo);
// ":spellgood", ":spellwrong" and ":spellundo".
void ex_spell_add_word(excmd_arg_rec *eap);
// Sets a default 'spellfile' for the current buffer when it has none.
void spell_init_spellfile(void);
// Appends every word of the languages of a syntax block's language list
// to the current buffer (dump flags: 0x02 counts of common words).
void spell_dump_words(syn_block_rec *block, int flags);
// ":spelldump": the listing in a new window.
void ex_spelldump(excmd_arg_rec *eap);
// Offers every word of the language list that starts with the len bytes of
// pat (case ignored with icase) as an Insert-mode completion match; *dir
// becomes forward once a match was added.
void spell_dump_matching(syn_block_rec *block, const char_u *pat, int len, int icase, int *dir);

// The driver (mkspell.cpp).
// ":mkspell[!] [-ascii] outname inname ..."; refused (E12, E48) where no
// file may be written.
void ex_mkspell(excmd_arg_rec *eap);
// Makes a spell file: names[0] is the output name (or the only input), the
// others the inputs; added_word for a word list the word-list commands
// rebuild (no progress messages).
void mkspell_run(int count, char_u **names, int ascii, int overwrite, int added_word);
// Frees what a state holds outside its blocks, then the blocks.
void mkspell_state_free(mkspell_state_rec *state);
// A zeroed state with its arrays and tables ready.
void mkspell_state_init(mkspell_state_rec *state, int added_word);

