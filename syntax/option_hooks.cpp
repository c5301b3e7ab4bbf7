// What option changes mean for highlighting and spelling: 'highlight' is
// applied, 'background' re-initialises the default groups, 'spell',
// 'spelllang' and 'spellfile' rebuild the window's language list and
// 'spellsuggest' is parsed; setting 'hlsearch' ends a ":nohlsearch".
#include "core/option_rows.h"
#include "core/option_intern.h"
#include "display/redraw.h"
#include "display/window.h"
#include "pattern/search.h"
#include "syntax/highlight.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"

// Returns an error text when the value cannot be applied, else NULL.
const char *opt_hook_syntax(int row, int opt_flags)
{
    (void)opt_flags;
    if (row == OPT_IDX_HIGHLIGHT || row == -1)
        return hl_apply_highlight_option() ? nullptr : "E474: Invalid argument";
    if (row == OPT_IDX_SPELL || row == OPT_IDX_SPELLLANG || row == OPT_IDX_SPELLFILE) {
        if (current_window != nullptr && current_window->options.p_spell) {
            const char *err = spell_load_for_buffer(current_window);
            if (err != nullptr)
                return err;
        }
        screen_request_redraw_all(40);
        return nullptr;
    }
    if (row == OPT_IDX_HLSEARCH) {
        search_state.search_no_hlsearch = 0;
        return nullptr;
    }
    if (row == OPT_IDX_SPELLSUGGEST)
        return spell_parse_spellsuggest() ? nullptr : "E474: Invalid argument";
    if (row == OPT_IDX_MKSPELLMEM)
        return spell_parse_mkspellmem() ? nullptr : "E474: Invalid argument";
    if (row == OPT_IDX_BACKGROUND) {
        hl_init_defaults(0, 0);
        hl_apply_highlight_option();
    }
    return nullptr;
}
