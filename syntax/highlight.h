// Highlight groups, the attribute tables behind attribute numbers of 64 and
// up, and the 'highlight' option's occasions.
#pragma once

#include "syntax.h"
#include "platform.h"

// The occasions of 'highlight', by their index.
constexpr int HLO_COUNT = HL_OCCASION_COUNT;
enum {
    HLO_SPECIAL_KEY = 0, HLO_NON_TEXT, HLO_DIRECTORY, HLO_ERROR_MSG, HLO_H, HLO_INC_SEARCH,
    HLO_SEARCH, HLO_MORE_MSG, HLO_MODE_MSG, HLO_LINE_NR, HLO_QUESTION, HLO_STATUS_LINE,
    HLO_STATUS_LINE_NC, HLO_VERT_SPLIT, HLO_TITLE, HLO_VISUAL, HLO_VISUAL_NOS,
    HLO_WARNING_MSG, HLO_WILD_MENU, HLO_FOLDED, HLO_FOLD_COLUMN, HLO_DIFF_ADD,
    HLO_DIFF_CHANGE, HLO_DIFF_DELETE, HLO_DIFF_TEXT, HLO_CONCEAL, HLO_SIGN_COLUMN,
    HLO_SPELL_BAD, HLO_SPELL_CAP, HLO_SPELL_RARE, HLO_SPELL_LOCAL, HLO_PMENU,
    HLO_PMENU_SEL, HLO_PMENU_SBAR, HLO_PMENU_THUMB, HLO_TAB_LINE, HLO_TAB_LINE_SEL,
    HLO_TAB_LINE_FILL, HLO_CURSOR_COLUMN, HLO_CURSOR_LINE
};

// The highlight state: the groups, the attribute tables, the attributes of
// the 'highlight' occasions and the colour terminal's normal colours.
struct highlight_state_rec {
    grow_array_rec hl_groups = {0, 0, sizeof(hl_group_rec), 10, nullptr}; // the groups, by id - 1
    int16_t hl_defaults_done = 0;         // the default groups were set once
    int16_t syncolor_depth = 0;           // nesting of syncolor.jub being sourced

    // The attribute tables, an attribute number of 64 and up indexing one.
    grow_array_rec attr_table_term = {0, 0, sizeof(attr_entry_rec), 7, nullptr};
    grow_array_rec attr_table_cterm = {0, 0, sizeof(attr_entry_rec), 7, nullptr};
    grow_array_rec attr_table_gui = {0, 0, sizeof(attr_entry_rec), 7, nullptr};
    int16_t attr_reset_active = 0;        // the tables are being cleared and built again

    // The 'highlight' option.
    int16_t hl_occasion_attrs[HL_OCCASION_COUNT] = {}; // the attribute of each occasion
    int16_t hl_user_attrs[9] = {};        // User1..User9
    int16_t hl_user_nc_attrs[9] = {};     // User1..User9 in a status line not current
    int16_t hl_need_update = 0;           // the option is applied again before a redraw

    // Normal colours of a colour terminal that the attribute output restores.
    int16_t term_normal_fg = 0;
    int16_t term_normal_bg = 0;
    int16_t term_normal_bold = 0;
};
extern highlight_state_rec highlight_state;
// Puts the highlight state back to its start-up value, freeing the attribute
// tables; the groups' own texts are not freed (for a clean start).
void highlight_state_reset(void);

// Groups.
int hl_group_id_by_name(const char_u *name);
int hl_group_id_by_name_len(const char_u *name, int len);
int hl_group_find_or_add(const char_u *name, int len);
int hl_group_exists(const char_u *name);
const char_u *hl_group_name_by_id(int id);
int hl_resolve_link(int id);
int hl_group_attr(int id);
int hl_group_gui_cursor_colors(int id, int32_t *fg, int32_t *bg);
int32_t hl_group_gui_color(int id, int want_fg);
int hl_group_has_settings(int idx, int check_link);
void hl_group_clear(int idx);
void hl_group_compute_attrs(int idx);
void hl_init_defaults(int both, int reset);
hl_group_rec *hl_group_at(int idx);

// The ":highlight" engine: one argument line, as a default setting when init
// is set. Used here for the default groups.
void hl_do_command(const char_u *line, int forceit, int init);

// Attribute tables.
enum attr_table_kind { ATTR_TABLE_TERM, ATTR_TABLE_CTERM, ATTR_TABLE_GUI };

int attr_entry_find_or_add(int table, const attr_entry_rec *entry);
attr_entry_rec *attr_entry_gui(int attr);
attr_entry_rec *attr_entry_term(int attr);
attr_entry_rec *attr_entry_cterm(int attr);
int attr_entry_for_attr(int attr);
int hl_attr_combine(int char_attr, int prim_attr);
void attr_tables_clear();

// The 'highlight' option.
extern const char hl_occasion_letters[];
extern const char hl_option_default[];
int hl_apply_highlight_option();
int hl_occasion_index(int letter);

// Keeps the GUI's normal colours and every group's GUI colours in step
// with their names (when the GUI opens and after Normal changed).
void hl_update_all_attrs();
void hl_set_normal_gui_colors();
void hl_group_refresh_gui(int idx);

struct excmd_arg_rec;
// ":highlight" and ":colorscheme".
void ex_highlight(excmd_arg_rec *eap);
void ex_colorscheme(excmd_arg_rec *eap);
// Lists one group.
void hl_list_group(int id);
// The little show that the completion of a group name beginning with "Ni"
// plays at the message position: ten frames of "NI!" marching right, then
// forty steps back. It waits between frames; CTRL-C ends it.
void hl_completion_animation(void);
// A new line with the group's name and sample for its first item, else a
// line break when len more cells would not fit; 1 when a new line began.
int hl_list_header(int did_header, int len, int id);
void hl_clear_cterm_normal_colors();
// The colour number of a colour-terminal colour name for the terminal in
// use: -1 for NONE, -2 when unknown; *bold is 1 or 0 on 8 colours.
int hl_cterm_color_number(const char_u *name, int *bold);
// The queries of synIDattr().
const char_u *hl_group_attr_flag(int id, int bit, const char_u *mode);
const char_u *hl_group_color_text(int id, const char_u *mode, const char_u *what);

// Loads the colour scheme of that name; TRUE when it was found.
int colorscheme_load(const char_u *name);

// The Normal group's GUI font and colour names.
const char_u *hl_normal_font_name();
void hl_set_normal_font_name(const char_u *name);
void hl_set_normal_fg_name(char_u *name);
void hl_set_normal_bg_name(char_u *name);

// Frees the GUI fonts of all highlight groups.
void hl_free_gui_fonts(void);
