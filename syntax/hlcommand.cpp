// The ":highlight" settings of a group (key=value: terminal, colour-terminal
// and GUI attributes and colours) and the Normal group's GUI font and
// colours.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "display/termout.h"
#include "platform/gui.h"
#include "platform/gui_font.h"
#include "core/memory.h"
#include "syntax/highlight.h"

static int attr_words(const char_u *v)
{
    static const struct { const char *w; int bits; } words[] = {
        {"bold", HL_BOLD}, {"standout", HL_STANDOUT}, {"underline", HL_UNDERLINE},
        {"undercurl", HL_UNDERCURL}, {"italic", HL_ITALIC}, {"reverse", HL_INVERSE},
        {"inverse", HL_INVERSE}, {"NONE", 0},
    };
    int bits = 0;
    while (*v) {
        int found = 0;
        for (int i = 7; i >= 0; --i) {
            size_t n = strlen(words[i].w);
            if (strncasecmp((const char *)v, words[i].w, n) == 0) {
                bits |= words[i].bits;
                v += n;
                found = 1;
                break;
            }
        }
        if (!found)
            return -1;
        if (*v == ',')
            ++v;
    }
    return bits;
}

// The colour number of a colour-terminal colour name (-1 NONE, -2 unknown),
// with *bold set for a light colour on an 8-colour terminal.
static int cterm_color(const char_u *v, int *bold)
{
    static const char *const names[] = {
        "Black", "DarkBlue", "DarkGreen", "DarkCyan", "DarkRed", "DarkMagenta", "Brown",
        "DarkYellow", "Gray", "Grey", "LightGray", "LightGrey", "DarkGray", "DarkGrey",
        "Blue", "LightBlue", "Green", "LightGreen", "Cyan", "LightCyan", "Red", "LightRed",
        "Magenta", "LightMagenta", "Yellow", "LightYellow", "White", "NONE"};
    static const int numbers_default[] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 7, 7, 8, 8,
                                          9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, -1};
    static const int numbers_ansi[] = {0, 4, 2, 6, 1, 5, 3, 3, 7, 7, 7, 7, 8, 8,
                                       12, 12, 10, 10, 14, 14, 9, 9, 13, 13, 11, 11, 15, -1};
    static const int numbers_256[] = {0, 4, 2, 6, 1, 5, 130, 130, 248, 248, 7, 7, 242, 242,
                                      12, 81, 10, 121, 14, 159, 9, 224, 13, 225, 11, 229, 15, -1};
    *bold = -1;
    if (*v >= '0' && *v <= '9')
        return atoi((const char *)v);
    for (int i = 0; i < 28; ++i) {
        if (strcasecmp((const char *)v, names[i]) != 0)
            continue;
        if (i == 27)
            return -1;
        if (term_color_count == 8) {
            int n = numbers_ansi[i];
            *bold = n >= 8;
            return n & 7;
        }
        if (term_color_count >= 256)
            return numbers_256[i];
        if (term_color_count == 16)
            return numbers_ansi[i];
        return numbers_default[i];
    }
    return -2;
}

// The GUI colour of a value; "fg" and "bg" follow the normal colours, which
// are known once the GUI runs (the names are looked up again then).
static int32_t gui_color(const char_u *v)
{
    if (strcmp((const char *)v, "NONE") == 0)
        return INVALID_COLOR;
    int fg = strcasecmp((const char *)v, "fg") == 0 || strcasecmp((const char *)v, "foreground") == 0;
    int bg = strcasecmp((const char *)v, "bg") == 0 || strcasecmp((const char *)v, "background") == 0;
    if (fg || bg) {
        if (!gui_state.in_use)
            return INVALID_COLOR;
        return fg ? gui_state.norm_pixel : gui_state.back_pixel;
    }
    return gui_color_by_name(v);
}

static hl_group_rec *normal_group();

void hl_do_command(const char_u *line, int forceit, int init)
{
    char_u buf[256];
    strncpy((char *)buf, (const char *)line, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    char_u *p = buf;
    while (*p == ' ')
        ++p;
    char_u *name = p;
    while (*p && *p != ' ')
        ++p;
    int id = hl_group_find_or_add(name, (int)(p - name));
    if (id == 0)
        return;
    hl_group_rec *g = hl_group_at(id - 1);
    if (forceit && init) {
        hl_group_clear(id - 1);
        g->set_flags = 0;
    }
    int is_normal = strcmp((const char *)g->name_upper, "NORMAL") == 0;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (*p == 0)
            break;
        char_u *key = p;
        while (*p && *p != '=' && *p != ' ')
            ++p;
        int klen = (int)(p - key);
        if (*p != '=')
            break;
        char_u *val = ++p;
        while (*p && *p != ' ')
            ++p;
        if (*p)
            *p++ = 0;
        char_u k[16];
        if (klen >= (int)sizeof k)
            break;
        for (int i = 0; i < klen; ++i)
            k[i] = (char_u)((key[i] >= 'a' && key[i] <= 'z') ? key[i] - 32 : key[i]);
        k[klen] = 0;
        const char *ks = (const char *)k;
        int flag = (!strcmp(ks, "TERM")) ? 1
                   : (!strcmp(ks, "CTERM") || !strcmp(ks, "CTERMFG") || !strcmp(ks, "CTERMBG")) ? 2
                   : 4;
        if (init && (g->set_flags & flag))
            continue;
        if (!init)
            g->set_flags = (int16_t)(g->set_flags | flag);
        if (!strcmp(ks, "TERM") || !strcmp(ks, "CTERM") || !strcmp(ks, "GUI")) {
            int bits = attr_words(val);
            if (bits < 0)
                break;
            if (ks[0] == 'T')
                g->term_bits = (int16_t)bits;
            else if (ks[0] == 'C') {
                g->cterm_bits = (int16_t)bits;
                g->cterm_bold = 0;
            } else
                g->gui_bits = (int16_t)bits;
        } else if (!strcmp(ks, "CTERMFG") || !strcmp(ks, "CTERMBG")) {
            int fg = ks[5] == 'F';
            if (fg && g->cterm_bold) {
                g->cterm_bits = (int16_t)(g->cterm_bits & ~HL_BOLD);
                g->cterm_bold = 0;
            }
            int bold;
            int n = cterm_color(val, &bold);
            if (n == -2)
                break;
            if (fg && bold == 1) {
                g->cterm_bits = (int16_t)(g->cterm_bits | HL_BOLD);
                g->cterm_bold = 1;
            } else if (fg && bold == 0) {
                g->cterm_bits = (int16_t)(g->cterm_bits & ~HL_BOLD);
            }
            if (fg)
                g->cterm_fg = (int16_t)(n + 1);
            else
                g->cterm_bg = (int16_t)(n + 1);
        } else if (!strcmp(ks, "GUIFG") || !strcmp(ks, "GUIBG") || !strcmp(ks, "GUISP")) {
            int32_t c = gui_color(val);
            if (c == INVALID_COLOR && strcmp((const char *)val, "NONE") != 0 && gui_state.in_use)
                continue;
            char_u *copy = strcmp((const char *)val, "NONE") == 0 ? nullptr : str_dup(val);
            int32_t *slot = ks[3] == 'F' ? &g->gui_fg : ks[3] == 'B' ? &g->gui_bg : &g->gui_sp;
            char_u **nslot = ks[3] == 'F' ? &g->gui_fg_name
                             : ks[3] == 'B' ? &g->gui_bg_name : &g->gui_sp_name;
            *slot = c;
            mem_free(*nslot);
            *nslot = copy;
        } else {
            break;
        }
        if (!(init && (g->set_flags & 8)))
            g->link = 0;
    }
    if (is_normal)
        g->term_attr = g->cterm_attr = g->gui_attr = 0;
    else
        hl_group_compute_attrs(id - 1);
    hl_need_update = 1;
}

// The Normal group's font and colour names.
static hl_group_rec *normal_group()
{
    int id = hl_group_id_by_name((const char_u *)"Normal");
    return id == 0 ? nullptr : hl_group_at(id - 1);
}
const char_u *hl_normal_font_name()
{
    hl_group_rec *g = normal_group();
    return g != nullptr && g->font_name != nullptr ? g->font_name : (const char_u *)"";
}
void hl_set_normal_font_name(const char_u *name)
{
    hl_group_rec *g = normal_group();
    if (g == nullptr)
        return;
    mem_free(g->font_name);
    g->font_name = str_dup(name);
}
void hl_set_normal_fg_name(char_u *name)
{
    hl_group_rec *g = normal_group();
    if (g == nullptr || name == nullptr) {
        mem_free(name);
        return;
    }
    mem_free(g->gui_fg_name);
    g->gui_fg_name = name;
}
void hl_set_normal_bg_name(char_u *name)
{
    hl_group_rec *g = normal_group();
    if (g == nullptr || name == nullptr) {
        mem_free(name);
        return;
    }
    mem_free(g->gui_bg_name);
    g->gui_bg_name = name;
}

// Looks a group's GUI colour names up again; recomputes its attributes when
// any was set.
void hl_group_refresh_gui(int idx)
{
    hl_group_rec *g = hl_group_at(idx);
    int redone = 0;
    if (g->gui_fg_name != nullptr) {
        g->gui_fg = gui_color(g->gui_fg_name);
        redone = 1;
    }
    if (g->gui_bg_name != nullptr) {
        g->gui_bg = gui_color(g->gui_bg_name);
        redone = 1;
    }
    if (g->gui_sp_name != nullptr) {
        g->gui_sp = gui_color(g->gui_sp_name);
        redone = 1;
    }
    if (redone)
        hl_group_compute_attrs(idx);
}

// The GUI's normal colours from the Normal group (or the system's).
void hl_set_normal_gui_colors()
{
    hl_group_rec *g = normal_group();
    if (g == nullptr)
        return;
    hl_group_refresh_gui((int)(g - hl_group_at(0)));
    gui_state.norm_pixel = g->gui_fg != INVALID_COLOR ? g->gui_fg : gui_state.def_norm_pixel;
    gui_state.back_pixel = g->gui_bg != INVALID_COLOR ? g->gui_bg : gui_state.def_back_pixel;
    wingui_normal_colors_changed();
}

void hl_update_all_attrs()
{
    hl_set_normal_gui_colors();
    for (int i = 0; i < hl_groups.count; ++i)
        hl_group_refresh_gui(i);
    hl_apply_highlight_option();
}
