// What option changes mean for the screen and terminal: setting 'term'
// selects a builtin terminal. Other rows of the screen's options need
// nothing here yet.
#include "core/option.h"
#include "core/option_intern.h"
#include "display/term.h"
#include "display/termout.h"
#include "platform/gui.h"

// Returns an error text when the value cannot be applied, else NULL.
const char *opt_hook_display(int row, int opt_flags)
{
    (void)opt_flags;
    if (row != OPT_IDX_TERM && row != OPT_IDX_TTYTYPE)
        return nullptr;
    const char_u *name = term_codes[TC_NAME];
    if (gui_state.in_use)
        return "E530: Cannot change term in GUI";
    if (term_is_gui_name(name))
        return "E531: Use \":gui\" to start the GUI";
    if (!term_set_by_name(name))
        return "E522: Not found in termcap";
    return nullptr;
}
