// The case type of a word: all lower case, one leading capital, all
// capitals or mixed, judged by the spelling character tables.
#include "syntax/spell.h"

int spell_captype(const char_u *word, const char_u *end)
{
    const char_u *p = word;
    auto more = [&end](const char_u *q) { return end == nullptr ? *q != '\0' : q < end; };
    while (more(p) && !spell_is_word_char_nmw(p))
        ++p;
    if (!more(p))
        return 0;
    int first_cap = spell_state.spell_isupper[*p];
    int all_cap = first_cap;
    int past_second = 0;
    for (++p; more(p); ++p) {
        if (!spell_is_word_char_nmw(p))
            continue;
        if (spell_state.spell_isupper[*p]) {
            if (!all_cap)
                return SPELL_WF_MIXCAP;
        } else {
            if (past_second && all_cap)
                return SPELL_WF_MIXCAP;
            all_cap = 0;
        }
        past_second = 1;
    }
    if (all_cap)
        return SPELL_WF_ALLCAP;
    if (first_cap)
        return SPELL_WF_ONECAP;
    return 0;
}
