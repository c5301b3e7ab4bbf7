// What option changes mean for the GUI: 'guifont' sets the text font while
// the GUI runs; 'guicursor' and 'mouseshape' give the shapes; 'printoptions'
// is parsed for printing.
#include <cstring>

#include "core/memory.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "core/option_intern.h"
#include "platform/gui.h"
#include "platform/gui_cursor.h"
#include "platform/gui_draw.h"
#include "platform/gui_font.h"
#include "platform/gui_menu.h"
#include "platform/gui_scrollbar.h"
#include "platform/print.h"
#include "syntax/highlight.h"

// The last 'guifont' value that was applied, put back when the font dialog
// is cancelled.
static char_u *gfn_applied = nullptr;

static void remember_applied(const char_u *value)
{
    mem_free(gfn_applied);
    gfn_applied = str_dup(value);
}

// 'guifont' while the GUI runs: "*" asks the font dialog (its choice becomes
// the value; cancelled, the old value comes back without an error); any
// other list must give a font (E596).
static const char *guifont_changed()
{
    if (!gui_state.in_use)
        return nullptr;
    if (opt_global.p_gfn != nullptr && std::strcmp(reinterpret_cast<const char *>(opt_global.p_gfn), "*") == 0) {
        char_u *chosen = gui_font_dialog();
        char_u *value = chosen;
        if (chosen != nullptr && !gui_set_font_list(chosen)) {
            mem_free(chosen);
            value = nullptr;
        }
        if (value == nullptr)
            value = str_dup(gfn_applied != nullptr ? gfn_applied : (const char_u *)"");
        if (value == nullptr)
            return nullptr;
        opt_free_str(opt_global.p_gfn);
        opt_global.p_gfn = value;
        remember_applied(opt_global.p_gfn);
        return nullptr;
    }
    if (!gui_set_font_list(opt_global.p_gfn))
        return "E596: Invalid font(s)";
    remember_applied(opt_global.p_gfn);
    return nullptr;
}

// Returns an error text when the value cannot be applied, else NULL.
const char *opt_hook_platform(int row, int opt_flags)
{
    (void)opt_flags;
    if (row == OPT_IDX_GUIFONT)
        return guifont_changed();
    if (row == OPT_IDX_GUICURSOR || row == OPT_IDX_MOUSESHAPE) {
        const char *err = shape_parse_setting(row == OPT_IDX_MOUSESHAPE ? 1 : 2);
        if (err == nullptr && row == OPT_IDX_GUICURSOR && gui_state.in_use)
            gui_draw_cursor(1, 0);
        return err;
    }
    if (row == OPT_IDX_GUIOPTIONS) {
        gui_apply_guioptions(nullptr);
        if (gui_state.in_use)
            gui_refresh_scrollbars(1);
        return nullptr;
    }
    if (row == OPT_IDX_TOOLBAR) {
        menu_toolbar_rebuild();   // labels and tooltips as the value asks
        return nullptr;
    }
    if (row == OPT_IDX_PRINTOPTIONS)
        return print_parse_printoptions();
    return nullptr;
}
