// The ":highlight" settings of a group (key=value: terminal, colour-terminal
// and GUI attributes and colours) and the Normal group's GUI font and
// colours.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/termout.h"
#include "editing/keynames.h"
#include "excmd/cmdrange.h"
#include "excmd/source.h"
#include "script/infovars.h"
#include "script/let.h"
#include "script/scriptid.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "platform/gui.h"
#include "platform/gui_font.h"
#include "core/memory.h"
#include "syntax/highlight.h"

static constexpr struct {
    const char *word;
    int bits;
} hl_attr_words[] = {
    {"bold", HL_BOLD},       {"standout", HL_STANDOUT}, {"underline", HL_UNDERLINE},
    {"undercurl", HL_UNDERCURL}, {"italic", HL_ITALIC}, {"reverse", HL_INVERSE},
    {"inverse", HL_INVERSE}, {"NONE", 0},
};
static constexpr int HL_ATTR_WORD_COUNT = 8;

// The bits of a list of attribute words joined by ","; -1 when a word is
// not known.
static int attr_words(const char_u *v)
{
    int bits = 0;
    while (*v) {
        int found = 0;
        for (int i = HL_ATTR_WORD_COUNT - 1; i >= 0; --i) {
            size_t n = strlen(hl_attr_words[i].word);
            if (strncasecmp((const char *)v, hl_attr_words[i].word, n) == 0) {
                bits |= hl_attr_words[i].bits;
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

static const char *const color_names[] = {
    "Black", "DarkBlue", "DarkGreen", "DarkCyan", "DarkRed", "DarkMagenta", "Brown",
    "DarkYellow", "Gray", "Grey", "LightGray", "LightGrey", "DarkGray", "DarkGrey",
    "Blue", "LightBlue", "Green", "LightGreen", "Cyan", "LightCyan", "Red", "LightRed",
    "Magenta", "LightMagenta", "Yellow", "LightYellow", "White", "NONE"};
static constexpr int color_numbers_default[] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 7, 7, 8, 8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, -1};
static constexpr int color_numbers_ansi[] = {0, 4, 2, 6, 1, 5, 3, 3, 7, 7, 7, 7, 8, 8,
                                             12, 12, 10, 10, 14, 14, 9, 9, 13, 13, 11, 11, 15, -1};
static constexpr int color_numbers_88[] = {0, 4, 2, 6, 1, 5, 32, 72, 84, 84, 7, 7, 82, 82,
                                           12, 43, 10, 61, 14, 63, 9, 74, 13, 75, 11, 78, 15, -1};
static constexpr int color_numbers_256[] = {0, 4, 2, 6, 1, 5, 130, 130, 248, 248, 7, 7, 242, 242,
                                            12, 81, 10, 121, 14, 159, 9, 224, 13, 225, 11, 229, 15, -1};
static constexpr int COLOR_NAME_COUNT = 28;

// The terminal's set-foreground code is an ECMA-48 one (ends in "m").
static int term_color_code_is_ecma()
{
    const char_u *code = *term_code(TC_CAF) != 0 ? term_code(TC_CAF) : term_code(TC_CSF);
    size_t n = strlen((const char *)code);
    return n > 0 && code[n - 1] == 'm';
}

// The colour number of a colour-terminal colour name (-1 NONE, -2 unknown),
// with *bold 1 or 0 for a name on an 8-colour terminal (-1 otherwise).
int hl_cterm_color_number(const char_u *v, int *bold)
{
    *bold = -1;
    for (int i = 0; i < COLOR_NAME_COUNT; ++i) {
        if (strcasecmp((const char *)v, color_names[i]) != 0)
            continue;
        if (i == COLOR_NAME_COUNT - 1)
            return -1;
        if (termout_state.term_color_count == 8) {
            int n = color_numbers_ansi[i];
            *bold = n >= 8;
            return n & 7;
        }
        if ((termout_state.term_color_count == 16 || termout_state.term_color_count == 88 || termout_state.term_color_count == 256)
            && term_color_code_is_ecma())
            return termout_state.term_color_count == 16 ? color_numbers_ansi[i]
                   : termout_state.term_color_count == 88 ? color_numbers_88[i] : color_numbers_256[i];
        return color_numbers_default[i];
    }
    return -2;
}

// The GUI colour of a value; "fg" and "bg" follow the normal colours.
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

void hl_clear_cterm_normal_colors()
{
    highlight_state.term_normal_fg = 0;
    highlight_state.term_normal_bg = 0;
    highlight_state.term_normal_bold = 0;
}

static int keyword_matches(const char_u *word, int len, const char *kw)
{
    return len <= (int)strlen(kw) && strncmp((const char *)word, kw, (size_t)len) == 0;
}

static int is_blank(int c) { return c == ' ' || c == '\t'; }

// The value of a START or STOP key: terminal codes by name, or text with
// key names translated. NULL for "NONE"; *error set when too long.
static char_u *term_string_value(const char_u *v, int *error)
{
    char_u buf[100];
    int len = 0;
    *error = 0;
    if (strncmp((const char *)v, "t_", 2) == 0) {
        const char_u *p = v;
        while (*p) {
            const char_u *e = p;
            while (*e && *e != ',')
                ++e;
            char_u name[32];
            int n = (int)(e - p) < 31 ? (int)(e - p) : 31;
            memcpy(name, p, (size_t)n);
            name[n] = 0;
            int idx = opt_find_index(name);
            const char_u *code = nullptr;
            if (idx >= 0 && opt_table[idx].value != nullptr)
                code = *static_cast<char_u **>(opt_table[idx].value);
            if (code != nullptr) {
                int cl = (int)strlen((const char *)code);
                if (len + cl >= 99) {
                    *error = 1;
                    return nullptr;
                }
                memcpy(buf + len, code, (size_t)cl);
                len += cl;
            }
            p = *e == ',' ? e + 1 : e;
        }
    } else {
        const char_u *p = v;
        while (*p && len < 99) {
            char_u tmp[16];
            const char_u *q = p;
            int n = *p == '<' ? key_translate_name(1, tmp, &q) : 0;
            if (n > 0) {
                if (len + n > 99)
                    break;
                memcpy(buf + len, tmp, (size_t)n);
                len += n;
                p = q;
            } else {
                buf[len++] = *p++;
            }
        }
    }
    buf[len] = 0;
    if (strcmp((const char *)buf, "NONE") == 0)
        return nullptr;
    return str_dup(buf);
}

// ":highlight link {from} {to}": links group from to group to ("NONE"
// removes the link). A group with settings keeps them unless forced.
static void hl_link_command(char_u *args, int forceit, int init, int dodefault)
{
    char_u *from_start = skip_blanks(args);
    char_u *from_end = skip_to_blank(from_start);
    char_u *to_start = skip_blanks(from_end);
    char_u *to_end = skip_to_blank(to_start);
    if (excmd_char_ends_cmd(*from_start) || excmd_char_ends_cmd(*to_start)) {
        emsg_show_str("E412: Not enough arguments: \":highlight link %s\"", (const char *)from_start);
        return;
    }
    if (!excmd_char_ends_cmd(*skip_blanks(to_end))) {
        emsg_show_str("E413: Too many arguments: \":highlight link %s\"", (const char *)from_start);
        return;
    }
    int from_id = hl_group_find_or_add(from_start, (int)(from_end - from_start));
    int to_id = strncmp((const char *)to_start, "NONE", 4) == 0
                    ? 0 : hl_group_find_or_add(to_start, (int)(to_end - to_start));
    if (from_id > 0 && (!init || hl_group_at(from_id - 1)->set_flags == 0)) {
        hl_group_rec *g = hl_group_at(from_id - 1);
        if (to_id > 0 && !forceit && !init && hl_group_has_settings(from_id - 1, dodefault)) {
            if (msg_state.source_context_name == nullptr && !dodefault)
                emsg_show("E414: group has settings, highlight link ignored");
        } else {
            if (!init)
                g->set_flags = (int16_t)(g->set_flags | 8);
            g->link = (int16_t)to_id;
            g->script_id = current_script_id;
            screen_request_redraw_all(35);
        }
    }
    highlight_state.hl_need_update = 1;
}

// ":highlight clear" alone: every group back to its default, the colour
// scheme's name forgotten.
static void hl_clear_all_groups(void)
{
    if (gui_state.in_use) {
        gui_state.norm_pixel = gui_state.def_norm_pixel;
        gui_state.back_pixel = gui_state.def_back_pixel;
    }
    var_delete_by_name((const char_u *)"colors_name", 1);
    hl_clear_cterm_normal_colors();
    for (int i = 0; i < highlight_state.hl_groups.count; ++i)
        hl_group_clear(i);
    hl_init_defaults(1, 1);
    if (gui_state.in_use)
        hl_update_all_attrs();
    hl_apply_highlight_option();
    screen_request_clear();
}

// One "key=value" setting of a group.
struct hl_setting {
    char_u *key_start;          // the key as written, for messages
    char_u *key;                // the key in upper case
    char_u *val;                // the value without quotes
    int flag;                   // the set_flags bit of the key's kind: 1 term, 2 cterm, 4 gui
    int skipped;                // a default that the user's own setting overrides
};

// What reading a setting found.
enum hl_setting_read { HL_SETTING_ERROR, HL_SETTING_NONE, HL_SETTING_VALUE };

// Reads the setting at *pp into s (key and val to free), moving *pp past
// it: "NONE" alone, or "key=value" with the value maybe in quotes.
static hl_setting_read hl_read_setting(char_u **pp, hl_setting *s)
{
    char_u *p = *pp;
    if (*p == '=') {
        emsg_show_str("E415: unexpected equal sign: %s", (const char *)p);
        return HL_SETTING_ERROR;
    }
    s->key_start = p;
    while (*p && !is_blank(*p) && *p != '=')
        ++p;
    s->key = str_dup_len_upper((uint32_t)(p - s->key_start), s->key_start);
    if (s->key == nullptr)
        return HL_SETTING_ERROR;
    *pp = p;
    if (strcmp((const char *)s->key, "NONE") == 0)
        return HL_SETTING_NONE;
    p = skip_blanks(p);
    if (*p != '=') {
        emsg_show_str("E416: missing equal sign: %s", (const char *)s->key_start);
        mem_free(s->key);
        return HL_SETTING_ERROR;
    }
    p = skip_blanks(p + 1);
    char_u *val_start;
    char_u *val_end;
    if (*p == '\'') {
        val_start = p + 1;
        val_end = (char_u *)strchr((const char *)val_start, '\'');
        if (val_end == nullptr) {
            emsg_show_str("E475: Invalid argument: %s", (const char *)s->key_start);
            mem_free(s->key);
            return HL_SETTING_ERROR;
        }
        p = val_end + 1;
    } else {
        val_start = p;
        val_end = skip_to_blank(p);
        p = val_end;
    }
    *pp = p;
    if (val_end == val_start) {
        emsg_show_str("E417: missing argument: %s", (const char *)s->key_start);
        mem_free(s->key);
        return HL_SETTING_ERROR;
    }
    s->val = str_dup_len((uint32_t)(val_end - val_start), val_start);
    if (s->val == nullptr) {
        mem_free(s->key);
        return HL_SETTING_ERROR;
    }
    return HL_SETTING_VALUE;
}

// "term=", "cterm=" and "gui=": the attribute words. Returns 1 on error.
static int hl_set_attr_words(hl_group_rec *g, const hl_setting *s, int init)
{
    int bits = attr_words(s->val);
    if (bits < 0) {
        emsg_show_str("E418: Illegal value: %s", (const char *)s->val);
        return 1;
    }
    if (s->skipped)
        return 0;
    if (!init)
        g->set_flags = (int16_t)(g->set_flags | s->flag);
    if (s->key[0] == 'T') {
        g->term_bits = (int16_t)bits;
    } else if (s->key[0] == 'C') {
        g->cterm_bits = (int16_t)bits;
        g->cterm_bold = 0;
    } else {
        g->gui_bits = (int16_t)bits;
    }
    return 0;
}

// "font=": the font is loaded when the GUI runs; its name is kept.
static void hl_set_font(hl_group_rec *g, const char_u *val)
{
    if (gui_state.in_use) {
        int32_t old = g->gui_font;
        int32_t font = strcmp((const char *)val, "NONE") == 0 ? 0 : wingui_font_by_name(1, val);
        if (font != 0) {
            wingui_free_font(old);
            g->gui_font = font;
            mem_free(g->font_name);
            g->font_name = str_dup(val);
        }
    } else {
        mem_free(g->font_name);
        g->font_name = str_dup(val);
    }
}

// The colour number of a "ctermfg=" or "ctermbg=" value into *n: a number,
// "fg", "bg" or a colour name (which may ask for bold in *bold). Returns 1
// on error.
static int hl_cterm_color_value(const hl_setting *s, int *n, int *bold)
{
    const char_u *val = s->val;
    if (*val >= '0' && *val <= '9') {
        // the number is kept plus one in 16 bits
        *n = 0;
        for (const char_u *d = val; *d >= '0' && *d <= '9' && *n < INT16_MAX; ++d)
            *n = *n * 10 + (*d - '0');
        if (*n >= INT16_MAX) {
            emsg_show_str("E421: Color name or number not recognized: %s", (const char *)s->key_start);
            return 1;
        }
    } else if (strcasecmp((const char *)val, "fg") == 0) {
        *n = highlight_state.term_normal_fg - 1;
        if (highlight_state.term_normal_fg == 0) {
            emsg_show("E419: FG color unknown");
            return 1;
        }
    } else if (strcasecmp((const char *)val, "bg") == 0) {
        *n = highlight_state.term_normal_bg - 1;
        if (highlight_state.term_normal_bg == 0) {
            emsg_show("E420: BG color unknown");
            return 1;
        }
    } else {
        *n = hl_cterm_color_number(val, bold);
        if (*n == -2) {
            emsg_show_str("E421: Color name or number not recognized: %s", (const char *)s->key_start);
            return 1;
        }
    }
    return 0;
}

// The Normal group got terminal colour n (fg: the foreground): the
// terminal's normal colours follow, and a new background colour sets
// 'background' to match its darkness.
static void hl_normal_cterm_color_set(hl_group_rec *g, int fg, int n)
{
    if (fg) {
        highlight_state.term_normal_fg = (int16_t)(n + 1);
        highlight_state.term_normal_bold = (int16_t)(g->cterm_bits & HL_BOLD);
    } else {
        highlight_state.term_normal_bg = (int16_t)(n + 1);
    }
    if (gui_state.in_use || gui_state.starting)
        return;
    screen_request_clear();
    if (termout_state.term_full_screen_started) {
        if (fg)
            term_set_fg_color(n);
        else
            term_set_bg_color(n);
    }
    if (!fg && n >= 0) {
        int dark = termout_state.term_color_count < 16 ? (n == 0 || n == 4) : (n < 7 || n == 8);
        if (dark != (opt_global.p_bg != nullptr && opt_global.p_bg[0] == 'd'))
            opt_set_string_value(OPT_IDX_BACKGROUND, (const char_u *)(dark ? "dark" : "light"), 0);
    }
}

// "ctermfg=" and "ctermbg=". Returns 1 on error.
static int hl_set_cterm_color(hl_group_rec *g, const hl_setting *s, int init, int is_normal)
{
    if (s->skipped)
        return 0;
    int fg = s->key[5] == 'F';
    if (!init)
        g->set_flags = (int16_t)(g->set_flags | s->flag);
    if (fg && g->cterm_bold) {
        g->cterm_bits = (int16_t)(g->cterm_bits & ~HL_BOLD);
        g->cterm_bold = 0;
    }
    int n = 0, bold = -1;
    if (hl_cterm_color_value(s, &n, &bold))
        return 1;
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
    if (is_normal)
        hl_normal_cterm_color_set(g, fg, n);
    return 0;
}

// "guifg=", "guibg=" and "guisp=": the colour and its name; a name the
// running GUI does not know changes nothing.
static void hl_set_gui_color(hl_group_rec *g, const hl_setting *s, int init)
{
    if (s->skipped)
        return;
    if (!init)
        g->set_flags = (int16_t)(g->set_flags | s->flag);
    int32_t c = gui_color(s->val);
    int none = strcmp((const char *)s->val, "NONE") == 0;
    if (c == INVALID_COLOR && !none && gui_state.in_use)
        return;
    int which = s->key[3];
    int32_t *slot = which == 'F' ? &g->gui_fg : which == 'B' ? &g->gui_bg : &g->gui_sp;
    char_u **nslot = which == 'F' ? &g->gui_fg_name : which == 'B' ? &g->gui_bg_name : &g->gui_sp_name;
    *slot = c;
    mem_free(*nslot);
    *nslot = none ? nullptr : str_dup(s->val);
}

// "start=" and "stop=": the terminal codes around the text. Returns 1 on
// error.
static int hl_set_term_code(hl_group_rec *g, const hl_setting *s, int init)
{
    if (!init)
        g->set_flags = (int16_t)(g->set_flags | 1);
    int error = 0;
    char_u *code = term_string_value(s->val, &error);
    if (error) {
        emsg_show_str("E422: terminal code too long: %s", (const char *)s->key_start);
        return 1;
    }
    char_u **slot = s->key[2] == 'A' ? &g->term_start : &g->term_stop;
    mem_free(*slot);
    *slot = code;
    return 0;
}

// Applies one setting to group g. Returns 1 on error.
static int hl_apply_setting(hl_group_rec *g, hl_setting *s, int init, int is_normal)
{
    const char *ks = (const char *)s->key;
    s->flag = !strcmp(ks, "TERM") || !strcmp(ks, "START") || !strcmp(ks, "STOP") ? 1
              : !strcmp(ks, "CTERM") || !strcmp(ks, "CTERMFG") || !strcmp(ks, "CTERMBG") ? 2
              : !strcmp(ks, "GUI") || !strcmp(ks, "GUIFG") || !strcmp(ks, "GUIBG") || !strcmp(ks, "GUISP") ? 4
              : 0;
    s->skipped = init && s->flag != 0 && (g->set_flags & s->flag);
    if (!strcmp(ks, "TERM") || !strcmp(ks, "CTERM") || !strcmp(ks, "GUI"))
        return hl_set_attr_words(g, s, init);
    if (!strcmp(ks, "FONT")) {
        hl_set_font(g, s->val);
        return 0;
    }
    if (!strcmp(ks, "CTERMFG") || !strcmp(ks, "CTERMBG"))
        return hl_set_cterm_color(g, s, init, is_normal);
    if (!strcmp(ks, "GUIFG") || !strcmp(ks, "GUIBG") || !strcmp(ks, "GUISP")) {
        hl_set_gui_color(g, s, init);
        return 0;
    }
    if (!strcmp(ks, "START") || !strcmp(ks, "STOP"))
        return hl_set_term_code(g, s, init);
    emsg_show_str("E423: Illegal argument: %s", (const char *)s->key_start);
    return 1;
}

// Applies the settings from p on to group idx, up to the end of the
// command or the first error. A setting made by the user removes a link.
static void hl_apply_settings(int idx, char_u *p, int init, int is_normal)
{
    p = skip_blanks(p);
    while (!excmd_char_ends_cmd(*p)) {
        hl_group_rec *g = hl_group_at(idx);
        hl_setting s{};
        hl_setting_read r = hl_read_setting(&p, &s);
        if (r == HL_SETTING_ERROR)
            break;
        if (r == HL_SETTING_NONE) {
            if (!init || g->set_flags == 0) {
                if (!init)
                    g->set_flags = (int16_t)(g->set_flags | 7);
                hl_group_clear(idx);
            }
            mem_free(s.key);
            p = skip_blanks(p);
            continue;
        }
        int error = hl_apply_setting(g, &s, init, is_normal);
        mem_free(s.key);
        mem_free(s.val);
        if (error)
            break;
        // A colour of Normal may set 'background', whose colour scheme can
        // add groups and move the table.
        g = hl_group_at(idx);
        if (!(init && (g->set_flags & 8)))
            g->link = 0;
        p = skip_blanks(p);
    }
}

// ":highlight {group} {key}={value} ...", ":highlight clear {group}" and
// ":highlight default ...": sets up one group and computes its attributes.
static void hl_define_group(char_u *p, char_u *name_end, int forceit, int init, int dodefault, int doclear)
{
    int id = hl_group_find_or_add(p, (int)(name_end - p));
    if (id == 0)
        return;
    int idx = id - 1;
    if (dodefault && hl_group_has_settings(idx, 1))
        return;
    hl_group_rec *g = hl_group_at(idx);
    int is_normal = strcmp((const char *)g->name_upper, "NORMAL") == 0;
    if (doclear || (forceit && init)) {
        hl_group_clear(idx);
        if (!doclear)
            g->set_flags = 0;
    }
    if (!doclear)
        hl_apply_settings(idx, name_end, init, is_normal);
    g = hl_group_at(idx);
    if (is_normal) {
        g->term_attr = g->cterm_attr = g->gui_attr = 0;
        if (gui_state.in_use)
            hl_update_all_attrs();
    } else {
        hl_group_compute_attrs(idx);
    }
    g = hl_group_at(idx);   // the table may have moved
    g->script_id = current_script_id;
    screen_request_redraw_all(40);
    highlight_state.hl_need_update = 1;
}

// Runs ":highlight" on a copy of its argument, as dispatched by
// hl_do_command.
static void hl_command_on(char_u *line, int forceit, int init)
{
    char_u *p = skip_blanks(line);
    if (*p == 0 || excmd_char_ends_cmd(*p)) {
        for (int id = 1; id <= highlight_state.hl_groups.count && !interrupt_flag; ++id)
            hl_list_group(id);
        return;
    }
    int dodefault = 0;
    char_u *name_end = skip_to_blank(p);
    if (keyword_matches(p, (int)(name_end - p), "default")) {
        dodefault = 1;
        p = skip_blanks(name_end);
        name_end = skip_to_blank(p);
    }
    int wlen = (int)(name_end - p);
    int doclear = keyword_matches(p, wlen, "clear");
    int dolink = keyword_matches(p, wlen, "link");

    if (!doclear && !dolink && excmd_char_ends_cmd(*skip_blanks(name_end))) {
        int id = hl_group_id_by_name_len(p, wlen);
        if (id == 0)
            emsg_show_str("E411: highlight group not found: %s", (const char *)p);
        else
            hl_list_group(id);
        return;
    }
    if (dolink) {
        hl_link_command(name_end, forceit, init, dodefault);
        return;
    }
    if (doclear) {
        char_u *after = skip_blanks(name_end);
        if (excmd_char_ends_cmd(*after)) {
            hl_clear_all_groups();
            return;
        }
        p = after;
        name_end = skip_to_blank(p);
    }
    hl_define_group(p, name_end, forceit, init, dodefault, doclear);
}

void hl_do_command(const char_u *line_arg, int forceit, int init)
{
    char_u *line = str_dup(line_arg);
    if (line == nullptr)
        return;
    hl_command_on(line, forceit, init);
    mem_free(line);
}

// ---- listing ----

// A new line with the group's name and sample for its first item (did_header
// 0), else a line break when len more cells would not fit; 1 when a new line
// was started.
int hl_list_header(int did_header, int len, int id)
{
    int endcol = 19;
    int newline = 1;
    if (!did_header) {
        msg_put_char('\n');
        if (interrupt_flag)
            return 1;
        msg_put_printable(hl_group_name_by_id(id));
        endcol = 15;
    } else if (msg_state.msg_cursor_col + len + 1 >= opt_global.p_co) {
        msg_put_char('\n');
        if (interrupt_flag)
            return 1;
    } else if (msg_state.msg_cursor_col >= endcol) {
        newline = 0;
    }
    if (msg_state.msg_cursor_col >= endcol)
        endcol = msg_state.msg_cursor_col + 1;
    if (opt_global.p_co <= endcol)
        endcol = (int)opt_global.p_co - 1;
    msg_advance_to_col(endcol);
    if (!did_header) {
        msg_put_str_attr((const char_u *)"xxx", hl_group_attr(id));
        msg_put_char(' ');
    }
    return newline;
}

static int list_item(int id, int did_header, const char *name, const char_u *value)
{
    if (value == nullptr || *value == 0)
        return did_header;
    char_u printable[512];
    snprintf((char *)printable, sizeof printable, "%s", (const char *)value);
    str_make_printable_inplace((int)sizeof printable, printable);
    hl_list_header(did_header, (int)(strlen((char *)printable) + strlen(name) + 1), id);
    msg_put_str_attr((const char_u *)name, highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
    msg_put_str_attr((const char_u *)"=", highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
    msg_put_str(printable);
    return 1;
}

static void bits_text(int bits, char_u *buf, size_t size)
{
    buf[0] = 0;
    for (int i = 0; i < HL_ATTR_WORD_COUNT - 1; ++i) {
        if (bits & hl_attr_words[i].bits) {
            if (buf[0] != 0)
                strncat((char *)buf, ",", size - strlen((char *)buf) - 1);
            strncat((char *)buf, hl_attr_words[i].word, size - strlen((char *)buf) - 1);
            bits &= ~hl_attr_words[i].bits;
        }
    }
}

void hl_list_group(int id)
{
    if (id < 1 || id > highlight_state.hl_groups.count)
        return;
    hl_group_rec *g = hl_group_at(id - 1);
    char_u buf[100];
    int did = 0;
    bits_text(g->term_bits, buf, sizeof buf);
    did = list_item(id, did, "term", buf);
    did = list_item(id, did, "start", g->term_start);
    did = list_item(id, did, "stop", g->term_stop);
    bits_text(g->cterm_bits, buf, sizeof buf);
    did = list_item(id, did, "cterm", buf);
    snprintf((char *)buf, sizeof buf, "%d", g->cterm_fg - 1);
    did = list_item(id, did, "ctermfg", g->cterm_fg != 0 ? buf : nullptr);
    snprintf((char *)buf, sizeof buf, "%d", g->cterm_bg - 1);
    did = list_item(id, did, "ctermbg", g->cterm_bg != 0 ? buf : nullptr);
    bits_text(g->gui_bits, buf, sizeof buf);
    did = list_item(id, did, "gui", buf);
    did = list_item(id, did, "guifg", g->gui_fg_name);
    did = list_item(id, did, "guibg", g->gui_bg_name);
    did = list_item(id, did, "guisp", g->gui_sp_name);
    did = list_item(id, did, "font", g->font_name);
    if (g->link != 0 && !interrupt_flag) {
        hl_list_header(did, 9999, id);
        did = 1;
        msg_put_str_attr((const char_u *)"links to", highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
        msg_put_char(' ');
        msg_put_printable(hl_group_name_by_id(g->link));
    }
    if (!did && !interrupt_flag) {
        hl_list_header(0, 0, id);
        msg_put_str("cleared");
    }
    if (p_verbose > 0 && !interrupt_flag)
        msg_last_set_from(g->script_id);
}

// ":highlight".
// Blanks the message row from the message column to its end.
static void clear_to_row_end(void)
{
    if (msg_use_plain_output() || msg_state.msg_quiet_level > 0)
        return;
    screen_paint_rect(msg_state.msg_cursor_row, msg_state.msg_cursor_row + 1, msg_state.msg_cursor_col,
                      opt_global.p_co, ' ', ' ', 0);
}

void hl_completion_animation(void)
{
    static const char_u frame[] = {'N', ' ', '\b', 'I', ' ', '\b', '!', ' ', ' ', '\b', 0};
    int attr = highlight_state.hl_occasion_attrs[HLO_DIRECTORY];
    for (int n = 9; n >= 0 && !interrupt_flag; --n) {
        msg_put_str_attr(frame, attr);
        clear_to_row_end();
        term_flush_output();
        sleep_interruptible(n * 50);
    }
    static const char_u back[] = {'\b', 0};
    for (int i = 0; i < 40 && !interrupt_flag; ++i) {
        msg_put_str_attr(back, 0);
        term_flush_output();
        sleep_interruptible(40);
    }
}

void ex_highlight(excmd_arg_rec *eap)
{
    // ":hi!" typed just so greets before the listing
    if (*eap->arg == '\0' && eap->command_text != nullptr && eap->command_text[0] != '\0'
        && eap->command_text[1] != '\0' && eap->command_text[2] == '!')
        msg_show_attr(0, reinterpret_cast<const char_u *>("Greetings, Jub user!"));
    hl_do_command(eap->arg, eap->bang, 0);
}

// Sources "colors/NAME.jub" from the first directory of 'runtimepath' that
// has it; TRUE when one was sourced.
static int16_t colorscheme_loading;
static constexpr int EVENT_COLORSCHEME_SET = 21;
int colorscheme_load(const char_u *name)
{
    if (colorscheme_loading)
        return 1;
    size_t n = strlen((const char *)name) + 12;
    char_u *path = static_cast<char_u *>(mem_alloc((uint32_t)n));
    if (path == nullptr)
        return 0;
    snprintf((char *)path, n, "colors/%s.jub", (const char *)name);
    colorscheme_loading = 1;
    int ok = runtime_find_and_source(0, path);
    au_fire_event(EVENT_COLORSCHEME_SET, 0, nullptr, nullptr, current_buffer);
    colorscheme_loading = 0;
    mem_free(path);
    return ok;
}

// ":colorscheme name".
void ex_colorscheme(excmd_arg_rec *eap)
{
    if (!colorscheme_load(eap->arg))
        emsg_show_str("E185: Cannot find color scheme %s", (const char *)eap->arg);
}

// synIDattr(): "1" when the bit is set for the mode, else NULL.
const char_u *hl_group_attr_flag(int id, int bit, const char_u *mode)
{
    if (id < 1 || id > highlight_state.hl_groups.count)
        return nullptr;
    hl_group_rec *g = hl_group_at(id - 1);
    int bits = mode[0] == 'g' ? g->gui_bits : mode[0] == 'c' ? g->cterm_bits : g->term_bits;
    return (bits & bit) ? (const char_u *)"1" : nullptr;
}

// synIDattr(): the colour of a group as text for the mode ("g" or "c").
const char_u *hl_group_color_text(int id, const char_u *mode, const char_u *what)
{
    static char_u name[20];
    if (id < 1 || id > highlight_state.hl_groups.count)
        return nullptr;
    hl_group_rec *g = hl_group_at(id - 1);
    int fg = what[0] == 'f' || what[0] == 'F';
    int sp = what[0] == 's' || what[0] == 'S';
    if (mode[0] == 'g') {
        int hash = strlen((const char *)what) > 2 && what[2] == '#';
        if (!(gui_state.in_use && hash))
            return fg ? g->gui_fg_name : sp ? g->gui_sp_name : g->gui_bg_name;
        int32_t c = fg ? g->gui_fg : sp ? g->gui_sp : g->gui_bg;
        if (c == INVALID_COLOR)
            return nullptr;
        int32_t rgb = wingui_color_to_rgb(c);
        snprintf((char *)name, sizeof name, "#%02x%02x%02x", (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
        return name;
    }
    if (mode[0] == 'c') {
        snprintf((char *)name, sizeof name, "%d", (fg ? g->cterm_fg : g->cterm_bg) - 1);
        return name;
    }
    return nullptr;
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
    // Every cell drawn in the old colours, text and blanks alike, goes.
    screen_request_clear();
}

void hl_update_all_attrs()
{
    hl_set_normal_gui_colors();
    for (int i = 0; i < highlight_state.hl_groups.count; ++i)
        hl_group_refresh_gui(i);
    hl_apply_highlight_option();
}
