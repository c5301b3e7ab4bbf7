// Stand-ins for the services of syntax highlighting and spelling that are not
// built yet. Each does the least its callers need and is declared in its
// owner's header; building the real function makes the link fail on the
// stand-in, which is deleted in the same change.
#include "syntax/highlight.h"
#include "syntax/synengine.h"

int buffer_syntax_failed(buffer_rec *) { return 0; }

// Highlighting, syntax, search patterns.
int syn_sync_linebreaks(window_rec *) { return 0; }

void hl_free_gui_fonts(void) {}

int colorscheme_load(const char_u *) { return 0; }

int syn_attr_at_col(colnr_t, int *can_spell, int *conceal)
{
    if (can_spell != nullptr)
        *can_spell = 1;
    if (conceal != nullptr)
        *conceal = 0;
    return 0;
}

void syn_cache_invalidate_changes(buffer_rec *) {}
void syn_parse_end_at(linenr_t) {}
void syn_start_at_line(linenr_t, window_rec *) {}
int syn_window_has_items(window_rec *) { return 0; }
int16_t term_normal_fg;
int16_t term_normal_bg;
int16_t term_normal_bold;
