// The attribute tables behind attribute numbers of 64 and up (plain
// terminal, colour terminal, GUI), combining two attributes, and the
// 'highlight' option's occasions and User1-9 status-line attributes.
#include <cstring>

#include "core/garray.h"
#include "core/message.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "display/redraw.h"
#include "display/termout.h"
#include "platform/gui.h"
#include "syntax/highlight.h"


// Maps each distinct combination of attribute bits with colours, font or terminal codes to an
// integer: below ATTR_OFF the number is the bits themselves, from there up it is an index into one
// of three tables in highlight_state. Combining two numbers builds a merged entry and looks it up
// in the same way. When a table runs out of numbers all three are emptied, so numbers handed out
// earlier lose their meaning. The option parser fills hl_occasion_attrs from the default string,
// then from the current value; only after both succeed are the User attributes worked out, in
// spare records past the highlight groups.
static constexpr int ATTR_MAX = 65535;

static grow_array_rec *table_of(int table)
{
    if (table == ATTR_TABLE_GUI)
        return &highlight_state.attr_table_gui;
    return table == ATTR_TABLE_TERM ? &highlight_state.attr_table_term : &highlight_state.attr_table_cterm;
}

// Two null strings are equal, but null and an empty string are not.
static int str_equal_or_null(const char_u *a, const char_u *b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp((const char *)a, (const char *)b) == 0;
}

// Compares only the bits and the fields that belong to the given table; the remaining fields have
// no influence on whether an entry is reused.
static int entries_match(int table, const attr_entry_rec *a, const attr_entry_rec *b)
{
    if (a->bits != b->bits)
        return 0;
    if (table == ATTR_TABLE_GUI)
        return a->fg_color == b->fg_color && a->bg_color == b->bg_color
               && a->sp_color == b->sp_color && a->font == b->font;
    if (table == ATTR_TABLE_TERM)
        return str_equal_or_null(a->start, b->start) && str_equal_or_null(a->stop, b->stop);
    return a->cterm_fg == b->cterm_fg && a->cterm_bg == b->cterm_bg;
}

// The attribute number of an equal entry, added when there is none; 0 when
// no room can be made.
int attr_entry_find_or_add(int table, const attr_entry_rec *entry)
{
    grow_array_rec *ga = table_of(table);
    // Set on each call, so the table needs no separate setup before its first entry.
    ga->item_size = sizeof(attr_entry_rec);
    ga->grow_step = 7;
    attr_entry_rec *e = (attr_entry_rec *)ga->data;
    for (int i = 0; i < ga->count; ++i)
        if (entries_match(table, &e[i], entry))
            return i + ATTR_OFF;

    // The next entry would get the number count + ATTR_OFF, so this is the point where that number
    // would pass ATTR_MAX.
    if (ga->count + ATTR_OFF > ATTR_MAX) {
        // The flag is set while the groups are being recomputed below. Running out again during
        // that time means the groups alone need too many entries, and another reset would only
        // repeat itself.
        if (highlight_state.attr_reset_active) {
            emsg_show((const char_u *)"E424: Too many different highlighting attributes in use");
            return 0;
        }
        highlight_state.attr_reset_active = 1;
        attr_tables_clear();
        // What is on the screen was drawn with the old numbers, so it has to be redrawn.
        screen_request_clear();
        for (int i = 0; i < highlight_state.hl_groups.count; ++i)
            hl_group_compute_attrs(i);
        highlight_state.attr_reset_active = 0;
    }

    if (!grow_array_reserve(1, ga))
        return 0;
    // Worked out again from data and count, because the reset refills the table and reserving room
    // may move it.
    e = (attr_entry_rec *)ga->data + ga->count;
    memset(e, 0, sizeof *e);
    e->bits = entry->bits;
    if (table == ATTR_TABLE_GUI) {
        e->fg_color = entry->fg_color;
        e->bg_color = entry->bg_color;
        e->sp_color = entry->sp_color;
        e->font = entry->font;
    } else if (table == ATTR_TABLE_TERM) {
        // The table keeps its own copies of the strings, which attr_tables_clear frees.
        e->start = entry->start != nullptr ? str_dup(entry->start) : nullptr;
        e->stop = entry->stop != nullptr ? str_dup(entry->stop) : nullptr;
    } else {
        e->cterm_fg = entry->cterm_fg;
        e->cterm_bg = entry->cterm_bg;
    }
    ga->count++;
    // The count has already gone up, hence the minus one: the first entry in an empty table gets
    // exactly ATTR_OFF.
    return ga->count + ATTR_OFF - 1;
}

// Gives null for a number below ATTR_OFF or past the last entry. The pointer leads into the table
// itself, so it must not be kept across adding an entry or clearing the tables.
static attr_entry_rec *entry_of(grow_array_rec *ga, int attr)
{
    int i = attr - ATTR_OFF;
    if (i < 0 || i >= ga->count)
        return nullptr;
    return (attr_entry_rec *)ga->data + i;
}

attr_entry_rec *attr_entry_gui(int attr) { return entry_of(&highlight_state.attr_table_gui, attr); }
attr_entry_rec *attr_entry_term(int attr) { return entry_of(&highlight_state.attr_table_term, attr); }
attr_entry_rec *attr_entry_cterm(int attr) { return entry_of(&highlight_state.attr_table_cterm, attr); }

// The table of the display in use.
static int display_table()
{
    if (gui_state.in_use)
        return ATTR_TABLE_GUI;
    return termout_state.term_color_count <= 1 ? ATTR_TABLE_TERM : ATTR_TABLE_CTERM;
}

// Returns the attribute bits of the entry, not its number; plain bit attributes below ATTR_OFF
// have no entry and give 0.
int attr_entry_for_attr(int attr)
{
    attr_entry_rec *e = entry_of(table_of(display_table()), attr);
    return e != nullptr ? e->bits : 0;
}

// Lays prim_attr over char_attr.
int hl_attr_combine(int char_attr, int prim_attr)
{
    if (char_attr == 0)
        return prim_attr;
    // Two plain bit sets need no table entry; their union is itself a valid attribute below
    // ATTR_OFF.
    if (char_attr < ATTR_OFF && prim_attr < ATTR_OFF)
        return char_attr | prim_attr;

    int table = display_table();
    grow_array_rec *ga = table_of(table);
    attr_entry_rec n;
    memset(&n, 0, sizeof n);
    attr_entry_rec *ce = char_attr >= ATTR_OFF ? entry_of(ga, char_attr) : nullptr;
    if (ce != nullptr) {
        n = *ce;
    } else {
        // For the GUI an unset colour is INVALID_COLOR, so the zeroes from memset would count as a
        // real colour. The other tables use 0 or null for unset and need nothing here.
        if (table == ATTR_TABLE_GUI)
            n.fg_color = n.bg_color = n.sp_color = INVALID_COLOR;
        if (char_attr < ATTR_OFF)
            n.bits = (int16_t)char_attr;
    }

    // With prim_attr 0 nothing changes, so a char_attr that has an entry is found again by the
    // final lookup and comes back as the same number.
    if (prim_attr < ATTR_OFF) {
        n.bits = (int16_t)(n.bits | prim_attr);
    } else {
        attr_entry_rec *pe = entry_of(ga, prim_attr);
        if (pe != nullptr) {
            n.bits = (int16_t)(n.bits | pe->bits);
            if (table == ATTR_TABLE_GUI) {
                if (pe->fg_color != INVALID_COLOR)
                    n.fg_color = pe->fg_color;
                if (pe->bg_color != INVALID_COLOR)
                    n.bg_color = pe->bg_color;
                if (pe->sp_color != INVALID_COLOR)
                    n.sp_color = pe->sp_color;
                if (pe->font != 0)
                    n.font = pe->font;
            } else if (table == ATTR_TABLE_TERM) {
                // Start and stop codes are replaced as a pair, even when the new stop is null, so
                // that a stop code is never joined to the start code of another entry.
                if (pe->start != nullptr) {
                    n.start = pe->start;
                    n.stop = pe->stop;
                }
            } else {
                if (pe->cterm_fg != 0)
                    n.cterm_fg = pe->cterm_fg;
                if (pe->cterm_bg != 0)
                    n.cterm_bg = pe->cterm_bg;
            }
        }
    }
    return attr_entry_find_or_add(table, &n);
}

// Attribute numbers held elsewhere are void after this, and the groups must be recomputed to get
// new ones. Only the terminal table owns strings, and they go before the array that points to
// them.
void attr_tables_clear()
{
    grow_array_clear(&highlight_state.attr_table_gui);
    attr_entry_rec *e = (attr_entry_rec *)highlight_state.attr_table_term.data;
    for (int i = 0; i < highlight_state.attr_table_term.count; ++i) {
        mem_free(e[i].start);
        mem_free(e[i].stop);
    }
    grow_array_clear(&highlight_state.attr_table_term);
    grow_array_clear(&highlight_state.attr_table_cterm);
}

// ---- the 'highlight' option ------------------------------------------------

const char hl_occasion_letters[] = "8@dehilmMnrsSctvVwWfFACDT->BPRL+=xX*#_!.";
// Parsed before the user's value, which therefore needs to name only the occasions it changes.
// Occasion "h" has no entry here and stays 0 unless the user sets it.
const char hl_option_default[] =
    "8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,"
    "M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,c:VertSplit,t:Title,"
    "v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu,f:Folded,F:FoldColumn,A:DiffAdd,"
    "C:DiffChange,D:DiffDelete,T:DiffText,>:SignColumn,-:Conceal,B:SpellBad,P:SpellCap,"
    "R:SpellRare,L:SpellLocal,+:Pmenu,=:PmenuSel,x:PmenuSbar,X:PmenuThumb,*:TabLine,"
    "#:TabLineSel,_:TabLineFill,!:CursorColumn,.:CursorLine";

int hl_occasion_index(int letter)
{
    // strchr also matches the terminating NUL and would give an index one past the last letter.
    if (letter == 0)
        return -1;
    const char *p = strchr(hl_occasion_letters, letter);
    return p != nullptr ? (int)(p - hl_occasion_letters) : -1;
}

// Parses one value of 'highlight'; FALSE at the first error.
static int parse_highlight_value(const char_u *p, int *status_id, int *status_nc_id)
{
    while (*p) {
        int idx = hl_occasion_index(*p);
        if (idx < 0)
            return 0;
        int letter = *p++;
        // A letter at the very end of the value is an error, whereas "s," passes and sets the
        // attribute of "s" to 0.
        if (*p == 0)
            return 0;
        int attr = 0, first = 1, had_group = 0;
        while (*p && *p != ',') {
            if (*p == ' ' || *p == '\t') {
                ++p;
                continue;
            }
            // After a group name only blanks may follow before the comma.
            if (had_group)
                return 0;
            switch (*p) {
            case 'r': attr |= HL_INVERSE; break;
            case 'b': attr |= HL_BOLD; break;
            case 'i': attr |= HL_ITALIC; break;
            case 'u': attr |= HL_UNDERLINE; break;
            case 'c': attr |= HL_UNDERCURL; break;
            case 's': attr |= HL_STANDOUT; break;
            case 'n':
            case '-':
                break;
            case ':': {
                // A group cannot be mixed with attribute letters: "sr:Title" fails at the colon
                // because "r" has cleared first.
                if (!first)
                    return 0;
                ++p;
                const char_u *end = p;
                while (*end && *end != ',')
                    ++end;
                if (end == p)
                    return 0;
                int id = hl_group_find_or_add(p, (int)(end - p));
                if (id == 0)
                    return 0;
                attr = hl_group_attr(id);
                // The ids go back with links resolved, so that the User groups are compared with
                // the record that holds the settings.
                if (letter == 'S')
                    *status_nc_id = hl_resolve_link(id);
                else if (letter == 's')
                    *status_id = hl_resolve_link(id);
                p = end;
                had_group = 1;
                continue;
            }
            default:
                return 0;
            }
            first = 0;
            ++p;
        }
        highlight_state.hl_occasion_attrs[idx] = (int16_t)attr;
        if (*p == ',')
            ++p;
        while (*p == ' ')
            ++p;
    }
    return 1;
}

// Builds the non-current status-line record for a User group in g, from the
// StatusLineNC record (or the bits of occasion "S") with the differences of
// the User group from StatusLine laid over it.
static void build_user_nc(hl_group_rec *g, const hl_group_rec *user, const hl_group_rec *sl,
                          int status_nc_id)
{
    if (status_nc_id > 0) {
        *g = *hl_group_at(status_nc_id - 1);
    } else {
        memset(g, 0, sizeof *g);
        g->term_bits = g->cterm_bits = g->gui_bits = highlight_state.hl_occasion_attrs[HLO_STATUS_LINE_NC];
        g->gui_fg = g->gui_bg = g->gui_sp = INVALID_COLOR;
    }
    g->link = 0;
    g->name_upper = nullptr;
    // The exclusive or carries over just the bits in which the User group differs from StatusLine.
    // If StatusLine is bold and inverse and the User group only bold, the difference is inverse,
    // and an inverse StatusLineNC loses it. Strings, colours and fonts cannot be toggled, so a
    // differing one simply replaces the value in g.
    g->term_bits = (int16_t)(g->term_bits ^ (user->term_bits ^ sl->term_bits));
    g->cterm_bits = (int16_t)(g->cterm_bits ^ (user->cterm_bits ^ sl->cterm_bits));
    g->gui_bits = (int16_t)(g->gui_bits ^ (user->gui_bits ^ sl->gui_bits));
    if (!str_equal_or_null(user->term_start, sl->term_start))
        g->term_start = user->term_start;
    if (!str_equal_or_null(user->term_stop, sl->term_stop))
        g->term_stop = user->term_stop;
    if (user->cterm_fg != sl->cterm_fg)
        g->cterm_fg = user->cterm_fg;
    if (user->cterm_bg != sl->cterm_bg)
        g->cterm_bg = user->cterm_bg;
    if (user->gui_fg != sl->gui_fg)
        g->gui_fg = user->gui_fg;
    if (user->gui_bg != sl->gui_bg)
        g->gui_bg = user->gui_bg;
    if (user->gui_sp != sl->gui_sp)
        g->gui_sp = user->gui_sp;
    if (user->gui_font != sl->gui_font)
        g->gui_font = user->gui_font;
}

// Recomputes the occasions' attributes from the default and the current
// value of 'highlight', and the User1-9 attributes. FALSE when the value
// has an error (the occasions parsed so far keep their attributes).
int hl_apply_highlight_option()
{
    highlight_state.hl_need_update = 0;
    memset(highlight_state.hl_occasion_attrs, 0, sizeof highlight_state.hl_occasion_attrs);
    int status_id = -1, status_nc_id = -1;
    if (!parse_highlight_value((const char_u *)hl_option_default, &status_id, &status_nc_id))
        return 0;
    if (opt_global.p_hl != nullptr && !parse_highlight_value(opt_global.p_hl, &status_id, &status_nc_id))
        return 0;

    // Reached only when both values parsed, so after an error these variables keep their previous
    // attributes.
    hl_attr_error = highlight_state.hl_occasion_attrs[HLO_ERROR_MSG];
    hl_attr_line_nr = highlight_state.hl_occasion_attrs[HLO_LINE_NR];
    hl_attr_warning = highlight_state.hl_occasion_attrs[HLO_WARNING_MSG];
    hl_attr_special_key = highlight_state.hl_occasion_attrs[HLO_SPECIAL_KEY];
    hl_attr_non_text = highlight_state.hl_occasion_attrs[HLO_NON_TEXT];
    hl_attr_title = highlight_state.hl_occasion_attrs[HLO_TITLE];
    hl_attr_directory = highlight_state.hl_occasion_attrs[HLO_DIRECTORY];

    // Scratch records just past the groups, never visible as groups.
    if (highlight_state.hl_groups.data == nullptr)
        grow_array_init_sized(sizeof(hl_group_rec), 10, &highlight_state.hl_groups);
    // Nine records serve User1 to User9 and the tenth stands in for StatusLine when it has no
    // group.
    if (!grow_array_reserve(10, &highlight_state.hl_groups))
        return 0;
    int count = highlight_state.hl_groups.count;
    hl_group_rec *scratch = hl_group_at(count);
    memset(scratch, 0, 10 * sizeof(hl_group_rec));
    if (status_id == 0 || status_id < 0) {
        hl_group_rec *g = &scratch[9];
        memset(g, 0, sizeof *g);
        g->gui_fg = g->gui_bg = g->gui_sp = INVALID_COLOR;
        g->term_bits = highlight_state.hl_occasion_attrs[HLO_STATUS_LINE];
        // Ids are one higher than indexes, so this id refers to scratch[9].
        status_id = count + 10;
    }
    hl_group_rec sl = *hl_group_at(status_id - 1);
    if (status_nc_id < 0)
        status_nc_id = 0;
    for (int n = 1; n <= 9; ++n) {
        char_u name[8] = {'U', 's', 'e', 'r', (char_u)('0' + n), 0};
        int id = hl_group_id_by_name(name);
        if (id == 0) {
            highlight_state.hl_user_attrs[n - 1] = 0;
            highlight_state.hl_user_nc_attrs[n - 1] = 0;
            continue;
        }
        highlight_state.hl_user_attrs[n - 1] = (int16_t)hl_group_attr(id);
        hl_group_rec user = *hl_group_at(id - 1);
        hl_group_rec *g = &scratch[n - 1];
        build_user_nc(g, &user, &sl, status_nc_id);
        // The count covers the scratch record only while its attributes are computed and read.
        // With 40 groups, User3 uses index 42 and id 43, and the count is 43 until it drops back
        // to 40.
        highlight_state.hl_groups.count = (int32_t)(count + n);
        hl_group_compute_attrs(count + n - 1);
        highlight_state.hl_user_nc_attrs[n - 1] = (int16_t)hl_group_attr(count + n);
        highlight_state.hl_groups.count = (int32_t)count;
    }
    highlight_state.hl_groups.count = (int32_t)count;
    return 1;
}
