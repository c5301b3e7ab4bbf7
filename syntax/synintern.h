// The records shared by the syntax engine, its state cache and the
// ":syntax" commands: pattern items, keywords, clusters, group-id lists,
// the open-item stack and the engine's globals.
#pragma once

#include "syntax.h"
#include "pattern.h"
#include "display.h"

// Item flags.
constexpr uint32_t HL_CONTAINED = 0x1;
constexpr uint32_t HL_TRANSP = 0x2;
constexpr uint32_t HL_ONELINE = 0x4;
constexpr uint32_t HL_HAS_EOL = 0x8;
constexpr uint32_t HL_SYNC_HERE = 0x10;
constexpr uint32_t HL_SYNC_THERE = 0x20;
constexpr uint32_t HL_MATCH = 0x40;
constexpr uint32_t HL_SKIPNL = 0x80;
constexpr uint32_t HL_SKIPWHITE = 0x100;
constexpr uint32_t HL_SKIPEMPTY = 0x200;
constexpr uint32_t HL_KEEPEND = 0x400;
constexpr uint32_t HL_EXCLUDENL = 0x800;
constexpr uint32_t HL_DISPLAY = 0x1000;
constexpr uint32_t HL_FOLD = 0x2000;
constexpr uint32_t HL_EXTEND = 0x4000;
constexpr uint32_t HL_MATCHCONT = 0x8000;
constexpr uint32_t HL_TRANS_CONT = 0x10000;
constexpr uint32_t HL_CONCEAL = 0x20000;
constexpr uint32_t HL_CONCEALENDS = 0x40000;

// Kinds of pattern items.
constexpr int SPTYPE_MATCH = 1;
constexpr int SPTYPE_START = 2;
constexpr int SPTYPE_END = 3;
constexpr int SPTYPE_SKIP = 4;

// Ids in group-id lists.
constexpr int SYNID_ALLBUT = 10000;
constexpr int SYNID_TOP = 15000;
constexpr int SYNID_CONTAINED = 20000;
constexpr int SYNID_CLUSTER = 25000;

// Offsets of a pattern item, by index.
enum { SPO_MS, SPO_ME, SPO_HS, SPO_HE, SPO_RS, SPO_RE, SPO_LC, SPO_COUNT };

// Limits of the engine.
constexpr int SYN_KEYWORD_MAX = 80;       // longer keyword runs never match
constexpr int SYN_CLUSTER_DEPTH = 30;     // nesting of clusters followed
constexpr int SYN_NO_COL = MAXCOL;        // "no match in this line"
constexpr int SYN_CACHE_MIN = 150;
constexpr int32_t SYN_CACHE_MAX = INT32_MAX; // entries; the cache follows the buffer, memory allowing
constexpr int SYN_INLINE_ITEMS = 7;       // saved items kept inside a cache entry
constexpr int32_t SYN_FROMSTART = 2147483647;

// The "all" contains list of a transparent item at the outer level: the
// address of a member of syntax_state, compared, never read.
#define SYN_ID_ALL (syntax_state.syn_id_list_all_marker)

struct syn_group_ref_rec {
    int16_t include_tag;
    int16_t group;
    int16_t *contained_in;
};

struct syn_pattern_rec {
    char kind;
    char sync;
    uint32_t flags;
    char_u cchar;
    syn_group_ref_rec ref;
    int16_t match_group;
    char_u *pattern;
    regprog_rec *prog;
    int16_t ignore_case;
    int16_t offset_kinds;
    int16_t offsets[SPO_COUNT];
    int16_t *contains;
    int16_t *next_group;
    int16_t sync_region;
    uint64_t line_tried;
    int next_start;
};

struct syn_keyword_rec {
    syn_keyword_rec *next;
    syn_group_ref_rec ref;
    int16_t *next_group;
    uint32_t flags;
    char_u cchar;
    char_u text[1];   // the keyword, stored inside the entry
};

struct syn_cluster_rec {
    char_u *name;
    char_u *name_upper;
    int16_t *list;
};

// A position in the buffer: line (0: unknown) and column.
struct syn_lpos_rec {
    linenr_t lnum;
    int col;
};

// One open item on the engine's stack.
struct syn_state_item_rec {
    int16_t pattern_index;   // -1 for a keyword
    int16_t group;
    int16_t resolved_group;
    linenr_t match_line;
    int match_col;
    syn_lpos_rec match_end;
    syn_lpos_rec hl_start;
    syn_lpos_rec hl_end;
    syn_lpos_rec end_match_end;
    int16_t end_index;
    int16_t has_end;
    int16_t attr;
    uint32_t flags;
    char_u cchar;
    int16_t *contains;
    int16_t *next_group;
    extmatch_rec *ext_match;
};

struct syn_saved_item_rec {
    int16_t pattern_index;
    uint32_t flags;
    extmatch_rec *ext_match;
    // A keyword (pattern_index -1) has no pattern to take these from.
    int16_t kw_group;
    char_u kw_cchar;
    int16_t *kw_next_group;
    // SYN_ENDED_* bits: the item's end lies above the line, yet an item it
    // holds (an "extend" one) keeps it open.
    uint8_t ended;
};
constexpr uint8_t SYN_ENDED_MATCH = 0x1;   // its match end
constexpr uint8_t SYN_ENDED_HL = 0x2;      // its highlight end

// One saved state at the start of a line.
struct syn_state_cache_rec {
    syn_state_cache_rec *next;
    linenr_t line;
    union {
        syn_saved_item_rec inline_items[SYN_INLINE_ITEMS];
        syn_saved_item_rec *items;   // when item_count is above SYN_INLINE_ITEMS
    } u;
    uint32_t nextgroup_flags;
    int16_t *nextgroup_list;
    int16_t item_count;
    uint32_t tick;
    linenr_t recheck_from;
    // The saved states from this line down to the entry's agree with the
    // parse that gave the entry: only an equal state found at one of those
    // lines (after a change above) confirms the entry again.
    linenr_t follows_from;
};

inline syn_pattern_rec *syn_pattern_at(syn_block_rec *block, int i)
{
    return static_cast<syn_pattern_rec *>(block->patterns.data) + i;
}
inline syn_cluster_rec *syn_cluster_at(syn_block_rec *block, int i)
{
    return static_cast<syn_cluster_rec *>(block->clusters.data) + i;
}
inline syn_keyword_rec *syn_keyword_of_key(char_u *key)
{
    return reinterpret_cast<syn_keyword_rec *>(key - offsetof(syn_keyword_rec, text));
}

// ---- the syntax block (definitions) ----
int syn_list_admits(int contained, const syn_group_ref_rec *ref, const int16_t *list,
                    const syn_state_item_rec *outer);
int16_t *syn_id_list_copy(const int16_t *list);
void syn_id_list_free(int16_t *list);
void syn_id_list_merge(int op, int16_t *new_list, int16_t **target);
int syn_cluster_find(const char_u *name);
int syn_cluster_find_len(const char_u *text, int len);
int syn_cluster_find_or_add(const char_u *text, int len);
int syn_cluster_add(char_u *name);
void syn_keyword_add(int group, uint32_t flags, int cchar, const int16_t *contained_in,
                     const int16_t *next_group, const char_u *text);
void syn_keywords_remove_group(int group, hash_table_rec *table);
void syn_keyword_table_clear(hash_table_rec *table);
void syn_keyword_tables_ready(syn_block_rec *block);
void syn_pattern_remove(int index, syn_block_rec *block);
void syn_pattern_release(int index, syn_block_rec *block);
void syn_cluster_release(int index, syn_block_rec *block);
void syn_group_remove(int group, int sync);
void syn_block_sync_clear();
void syn_pattern_array_setup();
int syn_block_has_keywords(const syn_block_rec *block);

// ---- the engine ----
// The syntax state: what the definition commands define into and where the
// engine stands in the window it highlights (see syntax_state_reset).
struct syntax_state_rec {
    int16_t syn_id_list_all_marker[1] = {}; // its address is SYN_ID_ALL

    // The definitions.
    int16_t syn_include_tag = 0;          // tag of the ":syntax include" being read, 0 none
    int16_t syn_include_count = 0;        // ":syntax include" tags handed out
    syn_block_rec *syn_def_block = nullptr; // the block the commands define into

    // The engine: the line and column it stands at and the items open there.
    syn_block_rec *syn_cur_block = nullptr;
    buffer_rec *syn_cur_buffer = nullptr;
    window_rec *syn_cur_window = nullptr;
    linenr_t syn_cur_line = 0;
    int syn_cur_col = 0;
    grow_array_rec syn_state_stack = {};  // the open items, outermost first
    int16_t syn_line_start_saved = 0;     // the state at the line's start is in the cache
    linenr_t syn_chain_from = 0;          // the saved states from this line down to syn_cur_line
                                          // agree with the parse that gave the state (0 none)
    int16_t syn_keepend_index = -1;       // the outermost open item with "keepend", -1 none
    int16_t *syn_pending_nextgroup = nullptr; // "nextgroup" list still to be tried
    uint32_t syn_pending_skip_flags = 0;  // its skipwhite/skipnl/skipempty flags
    int syn_cur_id = 0;                   // the group at the current column
    int syn_cur_resolved_id = 0;          // that group with "transparent" resolved
    uint32_t syn_cur_flags = 0;           // the flags of the item giving it
};
extern syntax_state_rec syntax_state;
// Puts the syntax state back to its start-up value, releasing the open
// items; the definition blocks are the buffers' and are not touched.
void syntax_state_reset(void);

inline syn_state_item_rec *syn_stack_item(int i)
{
    return static_cast<syn_state_item_rec *>(syntax_state.syn_state_stack.data) + i;
}
inline int syn_state_valid() { return syntax_state.syn_state_stack.item_size != 0; }

void syn_line_reset();
// Forgets the kept length of the line being parsed; done whenever a parse
// starts, so that the length serves one parse only.
void syn_forget_line_len();
int syn_parse_rest_of_line(int syncing);
int syn_column_attr(int syncing, int drawing, int *can_spell);
void syn_pop_ended_items();
void syn_line_start_ends(int start_of_line);
void syn_item_set_attr(int idx);
// Sets the attribute, resolved group and contains list of the keyword at
// stack index idx from its group and flags.
void syn_keyword_set_attr(int idx);
void syn_apply_keepend();
void syn_item_find_end(int idx, int col, int force);
int syn_state_push(int pattern_index);
void syn_state_clear();
void syn_state_invalidate();
void syn_state_validate();
void syn_state_forget();

// ---- the state cache ----
void syn_cache_clear_for_block(syn_block_rec *block);
void syn_cache_free(syn_block_rec *block);
int syn_find_start_state(window_rec *wp, linenr_t line, syn_state_cache_rec *last_valid);
int syn_line_continues(linenr_t line);

// ---- the commands ----
// Redraw at level 35 for the windows of the current buffer and drop the
// cache of the block being defined.
void syn_definitions_changed();
