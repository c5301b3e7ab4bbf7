// Least stand-ins for the syntax and spelling services that the screen,
// buffer and option code call before their own modules exist.
#include "syntax/highlight.h"
#include "syntax/spell.h"
#include "syntax/synengine.h"

// Answers as if no syntax were defined: attribute 0, spell checking allowed and nothing concealed.
// Either result pointer may be null.
JUB_STANDIN int syn_attr_at_col(colnr_t, int *can_spell, int *conceal)
{
    if (can_spell != nullptr)
        *can_spell = 1;
    if (conceal != nullptr)
        *conceal = 0;
    return 0;
}
JUB_STANDIN void syn_block_clear(syn_block_rec *) {}
JUB_STANDIN void syn_cache_invalidate_changes(buffer_rec *) {}
JUB_STANDIN int syn_fold_level_at_line(linenr_t, window_rec *) { return 0; }
JUB_STANDIN void syn_parse_end_at(linenr_t) {}
JUB_STANDIN void syn_start_at_line(linenr_t, window_rec *) {}
JUB_STANDIN int syn_state_changed_at(linenr_t) { return 0; }
JUB_STANDIN int syn_window_has_items(window_rec *) { return 0; }

// Reports that nothing was found and leaves the int behind the last pointer unset, so a caller can
// use that only after a nonzero result.
JUB_STANDIN int spell_find_next_bad(window_rec *, int, int, int *) { return 0; }
JUB_STANDIN void spell_init_char_tables(void) {}
JUB_STANDIN void spell_load_for_buffer(window_rec *) {}
// This and the next parser return 1 whatever the option holds.
JUB_STANDIN int spell_parse_mkspellmem(void) { return 1; }
JUB_STANDIN int spell_parse_spellsuggest(void) { return 1; }
// Returns text itself, so a caller gets no progress through the line from it.
JUB_STANDIN const char_u *spell_skip_word_chars(const char_u *text, window_rec *) { return text; }

// These three start at zero, as they have static storage.
JUB_STANDIN int16_t term_normal_fg;
JUB_STANDIN int16_t term_normal_bg;
JUB_STANDIN int16_t term_normal_bold;
