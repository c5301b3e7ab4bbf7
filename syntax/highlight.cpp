// Highlight groups: the group table, lookup and creation by name, links,
// the attribute numbers of a group for each kind of display, and the
// built-in default groups.
#include "syntax/highlight.h"

#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/termout.h"
#include "platform/gui.h"
#include "platform/gui_font.h"
#include "script/eval.h"
#include "excmd/source.h"

highlight_state_rec highlight_state;

// Frees the attribute tables, then every member back to its start-up value.
void highlight_state_reset(void)
{
    attr_tables_clear();
    highlight_state = highlight_state_rec{};
}

static constexpr int HL_NAME_BUF = 200;
static constexpr int HL_LINK_STEPS = 100;
static constexpr int SYNCOLOR_MAX_DEPTH = 5;

hl_group_rec *hl_group_at(int idx)
{
    return (hl_group_rec *)highlight_state.hl_groups.data + idx;
}

static void upper_ascii(char_u *s)
{
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z')
            *s = (char_u)(*s - 'a' + 'A');
}

// The id of the group named by the first len bytes, 0 when none; never
// creates a group. Later groups win over earlier ones of the same name.
int hl_group_id_by_name_len(const char_u *name, int len)
{
    char_u buf[HL_NAME_BUF];
    if (len > HL_NAME_BUF - 1)
        len = HL_NAME_BUF - 1;
    memcpy(buf, name, (size_t)len);
    buf[len] = 0;
    upper_ascii(buf);
    for (int i = highlight_state.hl_groups.count - 1; i >= 0; --i) {
        const char_u *u = hl_group_at(i)->name_upper;
        if (u != nullptr && strcmp((const char *)u, (const char *)buf) == 0)
            return i + 1;
    }
    return 0;
}

int hl_group_id_by_name(const char_u *name)
{
    return hl_group_id_by_name_len(name, (int)strlen((const char *)name));
}

int hl_group_exists(const char_u *name)
{
    return hl_group_id_by_name(name) != 0;
}

const char_u *hl_group_name_by_id(int id)
{
    if (id < 1 || id > highlight_state.hl_groups.count)
        return (const char_u *)"";
    return hl_group_at(id - 1)->name;
}

// Creates a group and takes over the name. Returns its id, or 0 for an
// unprintable name, when the id limit is reached or when memory runs out.
static int hl_group_add(char_u *name)
{
    for (const char_u *p = name; *p; ++p) {
        if (!char_is_printable(*p)) {
            emsg_show((const char_u *)"E669: Unprintable character in group name");
            mem_free(name);
            return 0;
        }
        int c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
              || c == '_')) {
            msg_show_source_context(highlight_state.hl_occasion_attrs[HLO_WARNING_MSG]);
            msg_show_warning((const char_u *)"W18: Invalid character in group name", 1);
            break;
        }
    }
    // Syntax id lists use the ids from the limit up: never hand one out.
    if (highlight_state.hl_groups.count + 1 >= HL_GROUP_ID_LIMIT) {
        emsg_show((const char_u *)"Too many highlight groups");
        mem_free(name);
        return 0;
    }
    if (highlight_state.hl_groups.data == nullptr)
        grow_array_init_sized(sizeof(hl_group_rec), 10, &highlight_state.hl_groups);
    if (!grow_array_reserve(1, &highlight_state.hl_groups)) {
        mem_free(name);
        return 0;
    }
    hl_group_rec *g = hl_group_at(highlight_state.hl_groups.count);
    memset(g, 0, sizeof *g);
    g->name = name;
    g->name_upper = str_dup(name);
    if (g->name_upper != nullptr)
        upper_ascii(g->name_upper);
    g->gui_fg = g->gui_bg = g->gui_sp = INVALID_COLOR;
    highlight_state.hl_groups.count++;
    return highlight_state.hl_groups.count;
}

// The id of the group named by the first len bytes, created when missing;
// 0 for an invalid name or when memory runs out.
int hl_group_find_or_add(const char_u *name, int len)
{
    // Lookup uses the first 199 bytes: a longer name would never be found
    // and make a new group at every use.
    if (len > HL_NAME_BUF - 1) {
        emsg_show("Highlight group name too long");
        return 0;
    }
    int id = hl_group_id_by_name_len(name, len);
    if (id != 0)
        return id;
    char_u *copy = (char_u *)mem_alloc((uint32_t)len + 1);
    if (copy == nullptr)
        return 0;
    memcpy(copy, name, (size_t)len);
    copy[len] = 0;
    return hl_group_add(copy);
}

// The id at the end of the link chain (at most 100 steps); 0 for an id
// outside the table.
int hl_resolve_link(int id)
{
    if (id < 1 || id > highlight_state.hl_groups.count)
        return 0;
    for (int i = 0; i < HL_LINK_STEPS; ++i) {
        int link = hl_group_at(id - 1)->link;
        if (link == 0 || link > highlight_state.hl_groups.count)
            break;
        id = link;
    }
    return id;
}

// The attribute number of a group for the display in use.
int hl_group_attr(int id)
{
    id = hl_resolve_link(id);
    if (id == 0)
        return 0;
    hl_group_rec *g = hl_group_at(id - 1);
    if (gui_state.in_use)
        return g->gui_attr;
    return termout_state.term_color_count <= 1 ? g->term_attr : g->cterm_attr;
}

int hl_group_gui_cursor_colors(int id, int32_t *fg, int32_t *bg)
{
    id = hl_resolve_link(id);
    if (id == 0)
        return 0;
    hl_group_rec *g = hl_group_at(id - 1);
    *fg = g->gui_fg;
    *bg = g->gui_bg;
    return g->gui_bits;
}

int32_t hl_group_gui_color(int id, int want_fg)
{
    if (id < 1 || id > highlight_state.hl_groups.count)
        return 0;
    hl_group_rec *g = hl_group_at(id - 1);
    int32_t c = want_fg ? g->gui_fg : g->gui_bg;
    if (c == INVALID_COLOR)
        return 0;
    return wingui_color_to_rgb(c);
}

int hl_group_has_settings(int idx, int check_link)
{
    hl_group_rec *g = hl_group_at(idx);
    return g->term_attr != 0 || g->cterm_attr != 0 || g->gui_attr != 0
           || (check_link && (g->set_flags & 8));
}

void hl_group_clear(int idx)
{
    hl_group_rec *g = hl_group_at(idx);
    g->term_bits = g->cterm_bits = g->gui_bits = 0;
    g->cterm_bold = g->cterm_fg = g->cterm_bg = 0;
    g->term_attr = g->cterm_attr = g->gui_attr = 0;
    char_u **strs[] = {&g->term_start, &g->term_stop, &g->gui_fg_name, &g->gui_bg_name,
                       &g->gui_sp_name, &g->font_name};
    for (char_u **s : strs) {
        mem_free(*s);
        *s = nullptr;
    }
    g->gui_fg = g->gui_bg = g->gui_sp = INVALID_COLOR;
    wingui_free_font(g->gui_font);
    g->gui_font = 0;
    if (g->link == 0)
        g->script_id = 0;
}

// Releases every group's GUI font and the text font; the GUI is going
// away and draws nothing after this.
void hl_free_gui_fonts(void)
{
    for (int i = 0; i < highlight_state.hl_groups.count; ++i) {
        hl_group_rec *g = hl_group_at(i);
        wingui_free_font(g->gui_font);
        g->gui_font = 0;
    }
    wingui_free_font(gui_state.norm_font);
    gui_state.norm_font = 0;
}

// Computes the three attribute numbers of a group (never for Normal, whose
// colours are the screen's defaults).
void hl_group_compute_attrs(int idx)
{
    hl_group_rec *g = hl_group_at(idx);
    if (g->name_upper != nullptr && strcmp((const char *)g->name_upper, "NORMAL") == 0)
        return;
    attr_entry_rec e;
    if (g->gui_fg != INVALID_COLOR || g->gui_bg != INVALID_COLOR || g->gui_sp != INVALID_COLOR
        || g->gui_font != 0) {
        memset(&e, 0, sizeof e);
        e.bits = g->gui_bits;
        e.fg_color = g->gui_fg;
        e.bg_color = g->gui_bg;
        e.sp_color = g->gui_sp;
        e.font = g->gui_font;
        g->gui_attr = (int16_t)attr_entry_find_or_add(ATTR_TABLE_GUI, &e);
    } else {
        g->gui_attr = g->gui_bits;
    }
    if (g->term_start != nullptr || g->term_stop != nullptr) {
        memset(&e, 0, sizeof e);
        e.bits = g->term_bits;
        e.start = g->term_start;
        e.stop = g->term_stop;
        g->term_attr = (int16_t)attr_entry_find_or_add(ATTR_TABLE_TERM, &e);
    } else {
        g->term_attr = g->term_bits;
    }
    if (g->cterm_fg != 0 || g->cterm_bg != 0) {
        memset(&e, 0, sizeof e);
        e.bits = g->cterm_bits;
        e.cterm_fg = g->cterm_fg;
        e.cterm_bg = g->cterm_bg;
        g->cterm_attr = (int16_t)attr_entry_find_or_add(ATTR_TABLE_CTERM, &e);
    } else {
        g->cterm_attr = g->cterm_bits;
    }
}

static const char *const hl_default_groups_common[] = {
    "ErrorMsg term=standout ctermbg=DarkRed ctermfg=White guibg=Red guifg=White",
    "IncSearch term=reverse cterm=reverse gui=reverse",
    "ModeMsg term=bold cterm=bold gui=bold",
    "NonText term=bold ctermfg=Blue gui=bold guifg=Blue",
    "StatusLine term=reverse,bold cterm=reverse,bold gui=reverse,bold",
    "StatusLineNC term=reverse cterm=reverse gui=reverse",
    "VertSplit term=reverse cterm=reverse gui=reverse",
    "VisualNOS term=underline,bold cterm=underline,bold gui=underline,bold",
    "DiffText term=reverse cterm=bold ctermbg=Red gui=bold guibg=Red",
    "PmenuThumb cterm=reverse gui=reverse",
    "PmenuSbar ctermbg=Grey guibg=Grey",
    "TabLineSel term=bold cterm=bold gui=bold",
    "TabLineFill term=reverse cterm=reverse gui=reverse",
    "Cursor guibg=fg guifg=bg",
    "lCursor guibg=fg guifg=bg",
    nullptr,
};

static const char *const hl_default_groups_light[] = {
    "Directory term=bold ctermfg=DarkBlue guifg=Blue",
    "LineNr term=underline ctermfg=Brown guifg=Brown",
    "MoreMsg term=bold ctermfg=DarkGreen gui=bold guifg=SeaGreen",
    "Question term=standout ctermfg=DarkGreen gui=bold guifg=SeaGreen",
    "Search term=reverse ctermbg=Yellow ctermfg=NONE guibg=Yellow guifg=NONE",
    "SpellBad term=reverse ctermbg=LightRed guisp=Red gui=undercurl",
    "SpellCap term=reverse ctermbg=LightBlue guisp=Blue gui=undercurl",
    "SpellRare term=reverse ctermbg=LightMagenta guisp=Magenta gui=undercurl",
    "SpellLocal term=underline ctermbg=Cyan guisp=DarkCyan gui=undercurl",
    "Pmenu ctermbg=LightMagenta guibg=LightMagenta",
    "PmenuSel ctermbg=LightGrey guibg=Grey",
    "SpecialKey term=bold ctermfg=DarkBlue guifg=Blue",
    "Title term=bold ctermfg=DarkMagenta gui=bold guifg=Magenta",
    "WarningMsg term=standout ctermfg=DarkRed guifg=Red",
    "WildMenu term=standout ctermbg=Yellow ctermfg=Black guibg=Yellow guifg=Black",
    "Folded term=standout ctermbg=Grey ctermfg=DarkBlue guibg=LightGrey guifg=DarkBlue",
    "FoldColumn term=standout ctermbg=Grey ctermfg=DarkBlue guibg=Grey guifg=DarkBlue",
    "SignColumn term=standout ctermbg=Grey ctermfg=DarkBlue guibg=Grey guifg=DarkBlue",
    "Visual term=reverse guibg=LightGrey",
    "DiffAdd term=bold ctermbg=LightBlue guibg=LightBlue",
    "DiffChange term=bold ctermbg=LightMagenta guibg=LightMagenta",
    "DiffDelete term=bold ctermfg=Blue ctermbg=LightCyan gui=bold guifg=Blue guibg=LightCyan",
    "TabLine term=underline cterm=underline ctermfg=black ctermbg=LightGrey gui=underline guibg=LightGrey",
    "CursorColumn term=reverse ctermbg=LightGrey guibg=Grey90",
    "CursorLine term=underline cterm=underline guibg=Grey90",
    "Conceal ctermbg=DarkGrey ctermfg=LightGrey guibg=DarkGrey guifg=LightGrey",
    "MatchParen term=reverse ctermbg=Cyan guibg=Cyan",
    "Normal gui=NONE",
    nullptr,
};

static const char *const hl_default_groups_dark[] = {
    "Directory term=bold ctermfg=LightCyan guifg=Cyan",
    "LineNr term=underline ctermfg=Yellow guifg=Yellow",
    "MoreMsg term=bold ctermfg=LightGreen gui=bold guifg=SeaGreen",
    "Question term=standout ctermfg=LightGreen gui=bold guifg=Green",
    "Search term=reverse ctermbg=Yellow ctermfg=Black guibg=Yellow guifg=Black",
    "SpecialKey term=bold ctermfg=LightBlue guifg=Cyan",
    "SpellBad term=reverse ctermbg=Red guisp=Red gui=undercurl",
    "SpellCap term=reverse ctermbg=Blue guisp=Blue gui=undercurl",
    "SpellRare term=reverse ctermbg=Magenta guisp=Magenta gui=undercurl",
    "SpellLocal term=underline ctermbg=Cyan guisp=Cyan gui=undercurl",
    "Pmenu ctermbg=Magenta guibg=Magenta",
    "PmenuSel ctermbg=DarkGrey guibg=DarkGrey",
    "Title term=bold ctermfg=LightMagenta gui=bold guifg=Magenta",
    "WarningMsg term=standout ctermfg=LightRed guifg=Red",
    "WildMenu term=standout ctermbg=Yellow ctermfg=Black guibg=Yellow guifg=Black",
    "Folded term=standout ctermbg=DarkGrey ctermfg=Cyan guibg=DarkGrey guifg=Cyan",
    "FoldColumn term=standout ctermbg=DarkGrey ctermfg=Cyan guibg=Grey guifg=Cyan",
    "SignColumn term=standout ctermbg=DarkGrey ctermfg=Cyan guibg=Grey guifg=Cyan",
    "Visual term=reverse guibg=DarkGrey",
    "DiffAdd term=bold ctermbg=DarkBlue guibg=DarkBlue",
    "DiffChange term=bold ctermbg=DarkMagenta guibg=DarkMagenta",
    "DiffDelete term=bold ctermfg=Blue ctermbg=DarkCyan gui=bold guifg=Blue guibg=DarkCyan",
    "TabLine term=underline cterm=underline ctermfg=white ctermbg=DarkGrey gui=underline guibg=DarkGrey",
    "CursorColumn term=reverse ctermbg=DarkGrey guibg=Grey40",
    "CursorLine term=underline cterm=underline guibg=Grey40",
    "MatchParen term=reverse ctermbg=DarkCyan guibg=DarkCyan",
    "Conceal ctermbg=DarkGrey ctermfg=LightGrey guibg=DarkGrey guifg=LightGrey",
    "Normal gui=NONE",
    nullptr,
};

static void run_lines(const char *const *lines, int forceit)
{
    for (int i = 0; lines[i] != nullptr; ++i)
        hl_do_command((const char_u *)lines[i], forceit, 1);
}

// Applies the default groups for the current 'background' (or the colour
// scheme named by g:colors_name); both: the common ones too; reset: as
// ":highlight clear" does.
void hl_init_defaults(int both, int reset)
{
    char_u *scheme = eval_global_var_string((const char_u *)"colors_name");
    if (scheme != nullptr) {
        int ok = colorscheme_load(scheme);
        mem_free(scheme);
        if (ok)
            return;
    }
    if (both) {
        highlight_state.hl_defaults_done = 1;
        run_lines(hl_default_groups_common, reset);
    } else if (!highlight_state.hl_defaults_done) {
        return;
    }
    int light = opt_global.p_bg != nullptr && opt_global.p_bg[0] == 'l';
    run_lines(light ? hl_default_groups_light : hl_default_groups_dark, reset);
    if (termout_state.term_color_count <= 8) {
        hl_do_command((const char_u *)"Visual cterm=reverse", 0, 1);
        if (light)
            hl_do_command((const char_u *)"Search ctermfg=black", 0, 1);
    } else {
        hl_do_command(light ? (const char_u *)"Visual ctermbg=LightGrey"
                            : (const char_u *)"Visual ctermbg=DarkGrey",
                      0, 1);
    }
    if (eval_global_var_exists((const char_u *)"syntax_on")) {
        if (highlight_state.syncolor_depth >= SYNCOLOR_MAX_DEPTH) {
            emsg_show((const char_u *)"E679: recursive loop loading syncolor.jub");
        } else {
            ++highlight_state.syncolor_depth;
            source_runtime((const char_u *)"syntax/syncolor.jub", 1);
            --highlight_state.syncolor_depth;
        }
    }
}
