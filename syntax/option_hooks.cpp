// What option changes mean for highlighting: 'highlight' is applied and
// 'background' re-initialises the default groups. Other rows of this
// subsystem's options need nothing here yet.
#include "core/option_rows.h"
#include "core/option_intern.h"
#include "syntax/highlight.h"

// Returns an error text when the value cannot be applied, else NULL.
const char *opt_hook_syntax(int row, int opt_flags)
{
    (void)opt_flags;
    if (row == OPT_IDX_HIGHLIGHT || row == -1)
        return hl_apply_highlight_option() ? nullptr : "E474: Invalid argument";
    if (row == OPT_IDX_BACKGROUND) {
        hl_init_defaults(0, 0);
        hl_apply_highlight_option();
    }
    return nullptr;
}
