// Public records of syntax highlighting and spelling.
#pragma once

#include "core.h"

// Attribute bits; a set of them is always below 64.
constexpr int HL_INVERSE = 0x01;
constexpr int HL_BOLD = 0x02;
constexpr int HL_ITALIC = 0x04;
constexpr int HL_UNDERLINE = 0x08;
constexpr int HL_UNDERCURL = 0x10;
constexpr int HL_STANDOUT = 0x20;
constexpr int HL_ALL = 0x3f;

// Attribute numbers of 64 and up index the attribute table of the display.
constexpr int ATTR_OFF = 64;

// Group ids stay below this: syntax id lists use it and up.
constexpr int HL_GROUP_ID_LIMIT = 10000;

// One highlight group; its id is its index + 1.
struct hl_group_rec {
    char_u *name;
    char_u *name_upper;
    int16_t term_bits;
    char_u *term_start;
    char_u *term_stop;
    int16_t term_attr;
    int16_t cterm_bits;
    int16_t cterm_bold;
    int16_t cterm_fg;       // colour number + 1, 0 none
    int16_t cterm_bg;
    int16_t cterm_attr;
    int16_t gui_bits;
    int32_t gui_fg;         // INVALID_COLOR: none
    char_u *gui_fg_name;
    int32_t gui_bg;
    char_u *gui_bg_name;
    int32_t gui_sp;
    char_u *gui_sp_name;
    int32_t gui_font;
    char_u *font_name;
    int16_t gui_attr;
    int16_t link;
    int16_t set_flags;      // 1 term, 2 cterm, 4 gui, 8 link
    int32_t script_id;
};

// One combined attribute of an attribute table. The plain-terminal table
// uses start/stop, the colour-terminal table the 16-bit colours, the GUI
// table the 32-bit colours and the font; unused fields are zero.
struct attr_entry_rec {
    int16_t bits;
    char_u *start;
    char_u *stop;
    int16_t cterm_fg;
    int16_t cterm_bg;
    int32_t fg_color;
    int32_t bg_color;
    int32_t sp_color;
    int32_t font;
};

constexpr int HL_OCCASION_COUNT = 40;
struct regprog_rec;

struct syn_state_cache_rec;

// The syntax definitions of a buffer (or of a window after ":ownsyntax"):
// keywords, pattern items, clusters, the synchronisation settings, the
// state cache of the engine and the spell settings. All zero is empty.
struct syn_block_rec {
    hash_table_rec keywords;        // defined while case is matched
    hash_table_rec keywords_nocase; // defined while case is ignored, folded
    int16_t error_disabled;         // drawing gave an error: syntax is not used
    int16_t ignore_case;            // ":syntax case": 1 ignore
    int16_t spell_mode;             // 0 default, 1 toplevel, 2 notoplevel
    grow_array_rec patterns;        // syn_pattern_rec, in definition order
    grow_array_rec clusters;        // syn_cluster_rec
    int16_t spell_cluster;          // id of the cluster "Spell", 0 none
    int16_t nospell_cluster;        // id of the cluster "NoSpell", 0 none
    int16_t containedin_used;       // some item has containedin=
    int16_t sync_method;            // bit 0: C comments; bit 1: sync patterns
    int16_t sync_comment_group;
    int32_t sync_min_lines;
    int32_t sync_max_lines;         // 0: no limit
    int32_t sync_line_breaks;
    char_u *linecont_text;
    regprog_rec *linecont_program;
    int16_t linecont_nocase;
    int16_t include_cluster;        // while ":syntax include" runs
    int16_t conceal_on;
    int32_t fold_item_count;
    syn_state_cache_rec *cache;     // array of cache_size entries, or NULL
    int32_t cache_size;
    syn_state_cache_rec *cache_first;
    syn_state_cache_rec *cache_free;
    int32_t cache_free_count;
    uint32_t cache_tick;
    // the lines whose saved state a parse replaced by another one during
    // the screen update of replaced_tick (the windows on the buffer drawn
    // after that parse draw them again)
    linenr_t replaced_first;
    linenr_t replaced_last;
    uint32_t replaced_tick;

    char_u *p_spc;               // 'spellcapcheck'
    regprog_rec *spell_cap_prog; // compiled 'spellcapcheck', NULL when empty
    char_u *p_spf;               // 'spellfile'
    char_u *p_spl;               // 'spelllang'
    grow_array_rec spell_langs;  // spell_langp_rec, the window's language list
    char_u spell_midword[256];   // 1 for a MIDWORD byte of a listed language
};
