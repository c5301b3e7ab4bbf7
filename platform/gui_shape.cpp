// Cursor and mouse-pointer shapes: 'guicursor' and 'mouseshape' parsed into
// one table with a row per mode, the row for the current state, and the
// pointer shape set when it changes.
#include "platform/gui_cursor.h"

#include <cstring>

#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "editing/typeahead.h"
#include "core/option_vars.h"
#include "display/mouse.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "platform/gui.h"
#include "platform/gui_mouse.h"
#include "platform/gui_window.h"
#include "syntax/highlight.h"

// An option value is parsed twice by shape_parse_setting, first to check it and then to write it
// into shape_table, so a value with an error leaves the table as it was. Each comma-separated part
// names modes before a colon and settings after it, and mode_row maps the names to rows. Later,
// shape_index_for_mode picks the row for the editor's present state, for the cursor or the
// pointer. shape_refresh_pointer uses it and calls the platform only when the shape differs from
// the last one set.
constexpr int SHAPE_FOR_POINTER = 1, SHAPE_FOR_CURSOR = 2;
// These are indexes into shape_table, so the order of its rows must stay the same as here.
constexpr int SHAPE_IDX_N = 0, SHAPE_IDX_V = 1, SHAPE_IDX_I = 2, SHAPE_IDX_R = 3, SHAPE_IDX_C = 4,
              SHAPE_IDX_CI = 5, SHAPE_IDX_CR = 6, SHAPE_IDX_O = 7, SHAPE_IDX_VE = 8,
              SHAPE_IDX_CLINE = 9, SHAPE_IDX_STATUS = 10, SHAPE_IDX_SDRAG = 11,
              SHAPE_IDX_VSEP = 12, SHAPE_IDX_VDRAG = 13, SHAPE_IDX_MORE = 14,
              SHAPE_IDX_MOREL = 15, SHAPE_IDX_SM = 16;
// Added to a shape given by number, which keeps it apart from the indexes of named shapes: number
// 5 is stored as 1005.
constexpr int SHAPE_NUMBERED = 1000;
constexpr int MODE_SHOWMATCH = 0x710;   // a matching bracket is shown   // pointer shapes given by number

// The last number of a row is a bit set of the options that may name it: 1 for 'mouseshape', 2 for
// 'guicursor', 3 for both. A mode used with the wrong option is reported as illegal.
shape_entry_rec shape_table[SHAPE_COUNT] = {
    {0, 0, 0, 700, 400, 250, 0, 0, "n", 3},  {0, 0, 0, 700, 400, 250, 0, 0, "v", 3},
    {0, 0, 0, 700, 400, 250, 0, 0, "i", 3},  {0, 0, 0, 700, 400, 250, 0, 0, "r", 3},
    {0, 0, 0, 700, 400, 250, 0, 0, "c", 3},  {0, 0, 0, 700, 400, 250, 0, 0, "ci", 3},
    {0, 0, 0, 700, 400, 250, 0, 0, "cr", 3}, {0, 0, 0, 700, 400, 250, 0, 0, "o", 3},
    {0, 0, 0, 700, 400, 250, 0, 0, "ve", 3}, {0, 0, 0, 0, 0, 0, 0, 0, "e", 1},
    {0, 0, 0, 0, 0, 0, 0, 0, "s", 1},        {0, 0, 0, 0, 0, 0, 0, 0, "sd", 1},
    {0, 0, 0, 0, 0, 0, 0, 0, "vs", 1},       {0, 0, 0, 0, 0, 0, 0, 0, "vd", 1},
    {0, 0, 0, 0, 0, 0, 0, 0, "m", 1},        {0, 0, 0, 0, 0, 0, 0, 0, "ml", 1},
    {0, 0, 0, 100, 100, 100, 0, 0, "sm", 2},
};

// The index in this list is the value stored in pointer_shape, so the order matters, and index 0
// is the default. The null ends the search. No name is the start of another, so the first match is
// the right one.
static constexpr const char *shape_mouse_names[] = {
    "arrow", "blank", "beam", "updown", "udsizing", "leftright", "lrsizing", "busy",
    "no", "crosshair", "hand1", "hand2", "pencil", "question", "rightup-arrow", "up-arrow",
    nullptr,
};


// Reads a decimal number at *pp; -1 when there is no digit.
static long read_number(const char_u **pp)
{
    const char_u *p = *pp;
    if (*p < '0' || *p > '9')
        return -1;
    long n = 0;
    while (*p >= '0' && *p <= '9') {
        // Stops adding digits before the number can overflow a 32-bit long but still steps over
        // them, so the text after a long number is parsed from the right place.
        if (n < 100000000)
            n = n * 10 + (*p - '0');
        ++p;
    }
    *pp = p;
    return n;
}

// Whether the text at p starts with word, ignoring case.
static int starts_with_ic(const char_u *p, const char *word)
{
    return strncasecmp(reinterpret_cast<const char *>(p), word, strlen(word)) == 0;
}

// Applies one 'mouseshape' setting at *pp to the rows (pass 2 only).
static const char *parse_pointer_setting(const char_u **pp, int first, int last, int apply)
{
    const char_u *p = *pp;
    int shape = -1;
    // Names are matched whole before "-" is looked at as a separator, because names such as
    // "up-arrow" contain one.
    for (int i = 0; shape_mouse_names[i] != nullptr; ++i)
        if (starts_with_ic(p, shape_mouse_names[i])) {
            shape = i;
            p += strlen(shape_mouse_names[i]);
            break;
        }
    if (shape < 0) {
        long n = read_number(&p);
        if (n < 0)
            return "E547: Illegal mouseshape";
        // The limit of 30000 keeps the sum at 31000 or less, which fits the 16-bit field.
        shape = SHAPE_NUMBERED + (int)(n > 30000 ? 30000 : n);
    }
    if (*p != 0 && *p != ',' && *p != '-')
        return "E547: Illegal mouseshape";
    if (apply)
        for (int i = first; i <= last; ++i)
            shape_table[i].pointer_shape = (int16_t)shape;
    *pp = p;
    return nullptr;
}

// Applies one 'guicursor' setting at *pp to the rows first..last.
static const char *parse_cursor_setting(const char_u **pp, int first, int last, int apply)
{
    const char_u *p = *pp;
    int shape = -1;
    // The -1 means not given: the loop at the end writes only the fields this setting named, so
    // "ver25" leaves the blink times alone.
    long len = -1, wait = -1, on = -1, off = -1;
    if (starts_with_ic(p, "ver") || starts_with_ic(p, "hor")) {
        shape = (*p == 'v' || *p == 'V') ? SHAPE_VER : SHAPE_HOR;
        p += 3;
        len = read_number(&p);
        if (len < 0)
            return "E548: digit expected";
        if (len == 0)
            return "E549: Illegal percentage";
        if (len > 100)
            len = 100;
    } else if (starts_with_ic(p, "blinkwait") || starts_with_ic(p, "blinkon")
               || starts_with_ic(p, "blinkoff")) {
        long *which = starts_with_ic(p, "blinkwait") ? &wait : starts_with_ic(p, "blinkon") ? &on : &off;
        // Steps over the keyword: 7 characters for "blinkon", 8 for "blinkoff" and, with the extra
        // step below, 9 for "blinkwait".
        p += which == &on ? 7 : 8;
        if (which == &wait)
            ++p;
        *which = read_number(&p);
        if (*which < 0)
            return "E548: digit expected";
    } else if (starts_with_ic(p, "block")) {
        shape = SHAPE_BLOCK;
        p += 5;
    } else {
        // a highlight group, with the language-mapping one after "/"
        const char_u *end = p;
        while (*end != 0 && *end != '-' && *end != ',')
            ++end;
        // The search ends at this setting's end, so a slash in a later setting is not taken for
        // this one. Without a slash both fields get the same group.
        const char_u *slash = static_cast<const char_u *>(memchr(p, '/', (size_t)(end - p)));
        if (apply) {
            int id = hl_group_find_or_add(p, (int)((slash != nullptr ? slash : end) - p));
            int lid = slash != nullptr ? hl_group_find_or_add(slash + 1, (int)(end - slash - 1)) : id;
            for (int i = first; i <= last; ++i) {
                shape_table[i].hl_id = (int16_t)id;
                shape_table[i].hl_id_langmap = (int16_t)lid;
            }
        }
        *pp = end;
        return nullptr;
    }
    if (apply)
        for (int i = first; i <= last; ++i) {
            shape_entry_rec *e = &shape_table[i];
            if (shape >= 0)
                e->shape = (int16_t)shape;
            if (len > 0)
                e->percentage = (int16_t)len;
            if (wait >= 0)
                e->blink_wait = (int32_t)wait;
            if (on >= 0)
                e->blink_on = (int32_t)on;
            if (off >= 0)
                e->blink_off = (int32_t)off;
        }
    *pp = p;
    return nullptr;
}

// The row a mode name at p names (its length in *lenp), -1 for "a" (all
// rows), -2 when there is none.
static int mode_row(const char_u *p, int *lenp)
{
    // One letter is assumed when a separator or the end follows, otherwise two: "n-v:" gives 1 and
    // "ve:" gives 2. The length is stored even when no row matches.
    int len = (p[1] == '-' || p[1] == ':' || p[1] == 0) ? 1 : 2;
    *lenp = len;
    if (len == 1 && (*p == 'a' || *p == 'A'))
        return -1;
    for (int i = 0; i < SHAPE_COUNT; ++i) {
        const char *name = shape_table[i].mode_name;
        if ((int)strlen(name) == len && strncasecmp(name, reinterpret_cast<const char *>(p), (size_t)len) == 0)
            return i;
    }
    return -2;
}

// Returns null on success or the error text. which is 1 for 'mouseshape'; other values select
// 'guicursor'. A null option counts as success and changes nothing.
const char *shape_parse_setting(int which)
{
    const char_u *value = which == 1 ? opt_global.p_mouses : opt_global.p_gcr;
    if (value == nullptr)
        return nullptr;
    int purpose = which == 1 ? SHAPE_FOR_POINTER : SHAPE_FOR_CURSOR;
    int found_ve = 0;
    for (int pass = 1; pass <= 2; ++pass) {
        int apply = pass == 2;
        for (const char_u *part = value; *part != 0;) {
            const char_u *colon = part;
            while (*colon != 0 && *colon != ':' && *colon != ',')
                ++colon;
            // Reaching a comma or the end first means the part has no colon of its own.
            if (*colon != ':')
                return "E545: Missing colon";
            if (colon == part)
                return "E546: Illegal mode";
            // the rows the part names, as a bit set
            uint32_t rows = 0;
            for (const char_u *m = part; m < colon;) {
                int len;
                int idx = mode_row(m, &len);
                if (idx == -1) {
                    // The rows are chosen but not reset to their defaults as named modes are, and
                    // found_ve stays unset, so "ve" is still copied from "v" at the end.
                    rows = (1u << SHAPE_COUNT) - 1;
                } else {
                    if (idx < 0 || !(shape_table[idx].used_for & purpose))
                        return "E546: Illegal mode";
                    if (len == 2 && m[0] == 'v' && m[1] == 'e')
                        found_ve = 1;
                    // A mode named outright starts from default values, so what an earlier setting
                    // gave it does not linger: after "n:ver25", a later "n:blinkon0" is a block
                    // again.
                    if (apply) {
                        if (which == 1) {
                            shape_table[idx].pointer_shape = 0;
                        } else {
                            shape_table[idx].shape = SHAPE_BLOCK;
                            shape_table[idx].blink_wait = 700;
                            shape_table[idx].blink_on = 400;
                            shape_table[idx].blink_off = 250;
                        }
                    }
                    rows |= 1u << idx;
                }
                m += len;
                if (*m == '-')
                    ++m;
            }
            const char_u *p = colon + 1;
            // The settings text is read again from the colon for each chosen row; p ends at the
            // same place each time, which is where the next part begins.
            for (int i = 0; i < SHAPE_COUNT; ++i) {
                if (!(rows & (1u << i)))
                    continue;
                p = colon + 1;
                while (*p != 0 && *p != ',') {
                    const char *err = which == 1 ? parse_pointer_setting(&p, i, i, apply)
                                                 : parse_cursor_setting(&p, i, i, apply);
                    if (err != nullptr)
                        return err;
                    if (*p == '-')
                        ++p;
                }
            }
            if (rows == 0)
                while (*p != 0 && *p != ',')
                    ++p;
            part = *p == ',' ? p + 1 : p;
        }
    }
    // Visual mode with an exclusive selection has its own row; when the option does not name it,
    // it looks like plain Visual mode.
    if (!found_ve) {
        shape_entry_rec *ve = &shape_table[SHAPE_IDX_VE], *v = &shape_table[SHAPE_IDX_V];
        if (which == 1) {
            ve->pointer_shape = v->pointer_shape;
        } else {
            ve->shape = v->shape;
            ve->percentage = v->percentage;
            ve->blink_wait = v->blink_wait;
            ve->blink_on = v->blink_on;
            ve->blink_off = v->blink_off;
            ve->hl_id = v->hl_id;
            ve->hl_id_langmap = v->hl_id_langmap;
        }
    }
    return nullptr;
}

// The pixel row of the pointer over the text area, -1 when unknown.
static int pointer_row(void)
{
    host_point pt = host_cursor_pos();
    // Guards the division below while no character height is known.
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    int y = pt.y - wingui_state.wingui_text_area_y;
    // The sign is tested before dividing because integer division rounds toward zero: -5 / 16
    // would give row 0.
    return y < 0 ? -1 : y / ch;
}

// The order of the tests is the priority: prompts and drags come first and count for the pointer
// only, then the editor mode, then a pending operator ahead of Visual mode.
int shape_index_for_mode(int for_mouse)
{
    if (for_mouse && (msg_at_enter_prompt() || typeahead_state.editor_mode == MODE_ASKMORE))
        return pointer_row() == opt_global.p_lines - 1 ? SHAPE_IDX_MOREL : SHAPE_IDX_MORE;
    if (for_mouse && mouse_state.ui_drag_status_rows)
        return SHAPE_IDX_SDRAG;
    if (for_mouse && mouse_state.ui_drag_sep_cols)
        return SHAPE_IDX_VDRAG;
    // Compared as a whole value and before the single-bit tests, which could otherwise claim the
    // state for another mode.
    if (!for_mouse && typeahead_state.editor_mode == MODE_SHOWMATCH)
        return SHAPE_IDX_SM;
    // Tested before Insert so that a mode with both bits set gets the Replace row.
    if (typeahead_state.editor_mode & (MODE_REPLACE_FLAG | MODE_VREPLACE_FLAG))
        return SHAPE_IDX_R;
    if (typeahead_state.editor_mode & MODE_INSERT)
        return SHAPE_IDX_I;
    if (typeahead_state.editor_mode & MODE_CMDLINE) {
        if (cmdline_cursor_at_end())
            return SHAPE_IDX_C;
        return cmdline_in_replace_mode() ? SHAPE_IDX_CR : SHAPE_IDX_CI;
    }
    if (normal_state.op_pending)
        return SHAPE_IDX_O;
    if (normal_state.visual_active)
        return opt_global.p_sel != nullptr && *opt_global.p_sel == 'e' ? SHAPE_IDX_VE : SHAPE_IDX_V;
    return SHAPE_IDX_N;
}

// A row of 0 or more is used directly, and -1 asks for the row of the current mode. A row of -2
// does the same, but only if the pointer last set was that of the command line, a status line or a
// separator; otherwise the pointer stays as it is.
void shape_refresh_pointer(int row)
{
    if (!gui_state.in_use || gui_state.starting)
        return;
    // keys already waiting (without reading more input) postpone the update
    if (row == -1 && typeahead_state.typeahead.length > 0) {
        wingui_state.shape_pointer_postponed = 1;
        return;
    }
    // Without 'mouse' these places cannot be used with the mouse, so they get no shape of their
    // own and are treated as having been left.
    if ((opt_global.p_mouse == nullptr || *opt_global.p_mouse == 0)
        && (row == SHAPE_IDX_CLINE || row == SHAPE_IDX_STATUS || row == SHAPE_IDX_VSEP))
        row = -2;
    if (row == -2 && wingui_state.shape_last_pointer != shape_table[SHAPE_IDX_CLINE].pointer_shape
        && wingui_state.shape_last_pointer != shape_table[SHAPE_IDX_STATUS].pointer_shape
        && wingui_state.shape_last_pointer != shape_table[SHAPE_IDX_VSEP].pointer_shape)
        return;
    int shape = shape_table[row < 0 ? shape_index_for_mode(1) : row].pointer_shape;
    if (shape != wingui_state.shape_last_pointer) {
        wingui_set_pointer_shape(shape);
        wingui_state.shape_last_pointer = (int16_t)shape;
    }
    wingui_state.shape_pointer_postponed = 0;
}
