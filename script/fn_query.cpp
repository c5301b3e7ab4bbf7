// Built-in functions that query highlight groups, syntax items, mappings
// and the window's :match patterns: hlID(), hlexists(), synID(),
// synIDattr(), synIDtrans(), spellbadword(), spellsuggest(), soundfold(), maparg(),
// mapcheck(), hasmapto() and matcharg().
#include <cstring>

#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/keycodes.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/mapping.h"
#include "editing/typeahead.h"
#include "platform/gui.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"
#include "syntax/synengine.h"

// The highlight occasions of the spell marks (none: no mark).
constexpr int SPELL_OCCASION_BAD = 27, SPELL_OCCASION_CAPS = 28, SPELL_OCCASION_RARE = 29,
              SPELL_OCCASION_LOCAL = 30, SPELL_OCCASION_NONE = 40;

// Keeps the pointer itself and makes no copy, so the value takes over the text. Pass a fresh
// allocation or null, and duplicate a borrowed text first, as f_synIDattr does with a group name.
static void set_string_result(tv_rec *rettv, char_u *s)
{
    rettv->type = TV_STRING;
    rettv->vval.string = s;
}

void f_highlightID(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = hl_group_id_by_name(get_tv_string_or_empty(&argvars[0]));
}

void f_highlight_exists(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = hl_group_exists(get_tv_string_or_empty(&argvars[0]));
}

// synID(lnum, col, trans): the syntax group at a position, 0 for none.
void f_synID(tv_rec *argvars, tv_rec *rettv)
{
    // Scripts count columns from 1: column 1 becomes 0 here, while 0 and negative numbers become
    // -1, which the test below turns into the result 0.
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    int32_t col = get_tv_number_or_zero(&argvars[1]);
    col = col > 0 ? col - 1 : -1;
    int error = 0;
    int trans = get_tv_number(&argvars[2], &error);
    int id = 0;
    // The order of the tests matters: the line number is checked before ml_get fetches that line,
    // and only then is the column held against its length in bytes. On a line of 5 bytes script
    // columns 1 to 5 pass; column 6 becomes 5 and gives 0, as does every column of an empty line.
    if (!error && lnum >= 1 && lnum <= current_buffer->line_store.line_count && col >= 0
        && static_cast<size_t>(col) < std::strlen(reinterpret_cast<const char *>(ml_get(current_buffer, lnum, 0))))
        id = syn_id_at_column(current_window, lnum, col, trans, nullptr);
    rettv->vval.number = id;
}

// synIDattr(id, what [, mode]): an attribute of the group as text.
void f_synIDattr(tv_rec *argvars, tv_rec *rettv)
{
    int id = get_tv_number_or_zero(&argvars[0]);
    const char_u *what = get_tv_string_or_empty(&argvars[1]);
    // The second byte stays NUL, so the helpers get a string of one letter. A letter other than g,
    // c or t leaves the string empty.
    char_u mode[2] = {0, 0};
    if (argvars[2].type != TV_UNKNOWN) {
        int c = *get_tv_string_or_empty(&argvars[2]);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        mode[0] = static_cast<char_u>(c == 'g' || c == 'c' || c == 't' ? c : 0);
    } else {
        // Without a mode argument the running display decides: the GUI first, then a terminal with
        // fewer than 2 colours counts as "t" and one with more as "c".
        mode[0] = gui_state.in_use ? 'g' : termout_state.term_color_count < 2 ? 't' : 'c';
    }
    auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c + 'a' - 'A' : c; };
    int c0 = lower(what[0]);
    // The second character is read only when there is a first one, so an empty name is not read
    // past its end.
    int c1 = what[0] != '\0' ? lower(what[1]) : 0;
    const char_u *p = nullptr;
    // The first letter picks the attribute and a later one is looked at only where names collide:
    // "bg" is a colour but "bold" a flag, and "inverse" shares the bit of "reverse" while "italic"
    // has its own. Case does not matter for these letters.
    switch (c0) {
    case 'b':
        p = c1 == 'g' ? hl_group_color_text(id, mode, what) : hl_group_attr_flag(id, 0x02, mode);
        break;
    case 'f':
        p = hl_group_color_text(id, mode, what);
        break;
    case 'i':
        p = hl_group_attr_flag(id, c1 == 'n' ? 0x01 : 0x04, mode);
        break;
    case 'n':
        p = hl_group_name_by_id(id);
        break;
    case 'r':
        p = hl_group_attr_flag(id, 0x01, mode);
        break;
    case 's':
        p = hl_group_attr_flag(id, 0x20, mode);
        break;
    case 'u':
        // The names starting with "under" first differ at index 5: "undercurl" has a "c" there and
        // tests 0x10, "underline" has an "l" and tests 0x08. The length test keeps a short name
        // such as "u" from being read beyond its end.
        p = hl_group_attr_flag(id, std::strlen(reinterpret_cast<const char *>(what)) > 5 && lower(what[5]) == 'c'
                                       ? 0x10 : 0x08, mode);
        break;
    default:
        break;
    }
    // The text found belongs to the highlight tables or is a constant, so the script gets a copy;
    // an unknown attribute gives the null String.
    set_string_result(rettv, p != nullptr ? str_dup(p) : nullptr);
}

void f_synIDtrans(tv_rec *argvars, tv_rec *rettv)
{
    int id = get_tv_number_or_zero(&argvars[0]);
    rettv->vval.number = id > 0 ? hl_resolve_link(id) : 0;
}

// maparg() and mapcheck(): the right-hand side of the mapping of the keys
// (exact: the whole left-hand side) in "<>" notation, or the null String.
static void map_lookup_common(tv_rec *argvars, tv_rec *rettv, int exact)
{
    // Set before anything else, so that each early return below leaves a valid null String as the
    // result.
    set_string_result(rettv, nullptr);
    const char_u *keys = get_tv_string_or_empty(&argvars[0]);
    if (*keys == '\0')
        return;
    char_u buf[NUMBUFLEN];
    const char_u *which = reinterpret_cast<const char_u *>("");
    int abbr = 0;
    if (argvars[1].type != TV_UNKNOWN) {
        which = get_tv_string_buf(&argvars[1], buf);
        if (which == nullptr)
            return;
        if (argvars[2].type != TV_UNKNOWN)
            abbr = get_tv_number_or_zero(&argvars[2]);
    }
    int mode = map_mode_from_cmdchar(0, &which);
    char_u *keys_buf = nullptr;
    const char_u *lhs = term_replace_key_notation(1, 0, 1, &keys_buf, keys);
    const char_u *rhs = map_lookup_rhs(lhs, mode, exact, 0, abbr);
    // Freed only after the lookup, because lhs may point into this buffer.
    mem_free(keys_buf);
    if (rhs == nullptr)
        return;
    grow_array_rec ga;
    grow_array_init_sized(1, 40, &ga);
    // key_printable_at gets the address of rhs and moves it past the key it has turned into text;
    // nothing else advances the loop.
    while (*rhs != '\0')
        grow_array_append_str(&ga, key_printable_at(&rhs, 0));
    grow_array_append_byte('\0', &ga);
    // The array's memory becomes the result, so the array must not be cleared here. The type was
    // already set to String at the start.
    rettv->vval.string = static_cast<char_u *>(ga.data);
}

void f_maparg(tv_rec *argvars, tv_rec *rettv) { map_lookup_common(argvars, rettv, 1); }
void f_mapcheck(tv_rec *argvars, tv_rec *rettv) { map_lookup_common(argvars, rettv, 0); }

// hasmapto(what [, mode [, abbr]]): 1 when a mapping in the modes (default
// "nvo") has the text in its right-hand side.
void f_hasmapto(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *what = get_tv_string_or_empty(&argvars[0]);
    // Declared outside the block below because modes may point into it until the lookup is done.
    char_u buf[NUMBUFLEN];
    const char_u *modes = reinterpret_cast<const char_u *>("nvo");
    int abbr = 0;
    if (argvars[1].type != TV_UNKNOWN) {
        modes = get_tv_string_buf_or_empty(&argvars[1], buf);
        if (argvars[2].type != TV_UNKNOWN)
            abbr = get_tv_number_or_zero(&argvars[2]);
    }
    rettv->vval.number = map_exists_for_rhs(what, modes, abbr);
}

// matcharg(nr): [group name, pattern] of the current window's :match slot.
void f_matcharg(tv_rec *argvars, tv_rec *rettv)
{
    if (!list_create_in_value(rettv))
        return;
    // The list already exists at this point, so a number outside 1 to 3 returns an empty list,
    // while a valid slot without a group returns an empty name as its first item.
    int nr = get_tv_number_or_zero(&argvars[0]);
    if (nr < 1 || nr > 3)
        return;
    window_rec *wp = current_window;
    int id = wp->match_highlight[nr - 1];
    const char_u *name = id > 0 ? hl_group_name_by_id(id) : nullptr;
    list_add_string(rettv->vval.list, name != nullptr ? name : reinterpret_cast<const char_u *>(""), -1);
    list_add_string(rettv->vval.list, wp->match_pattern[nr - 1], -1);
}

// spellbadword([sentence]): [bad word, kind] of the first badly spelled
// word after the cursor (the cursor moves there) or in the sentence;
// ['', ''] when there is none.
// spellsuggest({word} [, {max} [, {capital}]]): suggestions for the word,
// best first, at most max (25 without it).
void f_spellsuggest(tv_rec *argvars, tv_rec *rettv)
{
    if (!list_create_in_value(rettv))
        return;
    window_rec *wp = current_window;
    syn_block_rec *b = spell_block_of(wp);
    // With 'spell' off or no spell language set the result is an empty list, not an error.
    if (!wp->options.p_spell || b->p_spl == nullptr || *b->p_spl == '\0')
        return;
    char_u buf[NUMBUFLEN];
    const char_u *word = get_tv_string_buf(&argvars[0], buf);
    int maxcount = 25;
    int need_cap = 0;
    if (argvars[1].type != TV_UNKNOWN) {
        int error = 0;
        maxcount = get_tv_number(&argvars[1], &error);
        // A maximum of zero or less, or one that fails to convert, leaves the list empty.
        if (maxcount <= 0 || error)
            return;
        if (argvars[2].type != TV_UNKNOWN) {
            need_cap = get_tv_number(&argvars[2], &error);
            if (error)
                return;
        }
    }
    if (word == nullptr)
        return;
    // Not initialised here: spell_collect_suggestions has to set up the array before its count and
    // data are read.
    grow_array_rec ga;
    spell_collect_suggestions(&ga, word, maxcount, need_cap, 0);
    char_u **items = static_cast<char_u **>(ga.data);
    for (int i = 0; i < ga.count; ++i)
        if (!list_add_string(rettv->vval.list, items[i], -1))
            break;
    // Reached also when adding an item failed and ended the loop early, so the suggestions are
    // released either way. The list must therefore hold its own copies.
    grow_array_clear_strings(&ga);
}

// soundfold({word}): the word as the first sound-folding language of the
// buffer hears it, or the word itself.
void f_soundfold(tv_rec *argvars, tv_rec *rettv)
{
    char_u buf[NUMBUFLEN];
    const char_u *word = get_tv_string_buf(&argvars[0], buf);
    // The folded word must be allocated, not point into the local buf, since the result keeps the
    // pointer after this function returns.
    set_string_result(rettv, word != nullptr ? spell_sound_fold_word(word) : nullptr);
}

void f_spellbadword(tv_rec *argvars, tv_rec *rettv)
{
    if (!list_create_in_value(rettv))
        return;
    window_rec *wp = current_window;
    const char_u *word = reinterpret_cast<const char_u *>("");
    int len = 0;
    int attr = SPELL_OCCASION_NONE;
    if (argvars[0].type == TV_UNKNOWN) {
        len = spell_find_next_bad(1, 1, 0, &attr, wp);
        // The search has put the cursor on the bad word, so the word starts at the cursor column
        // of that line and len is its size in bytes. With len 0 the empty text stays.
        if (len != 0)
            word = ml_get_cursor_line() + wp->cursor.col;
    } else {
        syn_block_rec *b = spell_block_of(wp);
        char_u buf[NUMBUFLEN];
        const char_u *str = get_tv_string_buf(&argvars[0], buf);
        if (wp->options.p_spell && b->p_spl != nullptr && *b->p_spl != '\0' && str != nullptr) {
            int capcol = -1;
            while (*str != '\0') {
                attr = SPELL_OCCASION_NONE;
                len = spell_check_word_at(0, &capcol, &attr, str, wp);
                if (attr != SPELL_OCCASION_NONE) {
                    word = str;
                    break;
                }
                // A stretch without a mark is stepped over whole. capcol is an offset from str and
                // has to shrink by the same amount: 10 before a step of 4 bytes becomes 6 after
                // it.
                str += len;
                capcol -= len;   // counted from the word looked at
                // When the sentence ends without a bad word, word is still the empty text; a
                // length left from the last step would make the list item read past it.
                len = 0;
            }
        }
    }
    // The length is needed because word points into a longer line or sentence; the kind below is a
    // whole string and passes -1 instead.
    list_add_string(rettv->vval.list, word, len);
    const char *kind = attr == SPELL_OCCASION_BAD     ? "bad"
                       : attr == SPELL_OCCASION_RARE  ? "rare"
                       : attr == SPELL_OCCASION_LOCAL ? "local"
                       : attr == SPELL_OCCASION_CAPS  ? "caps"
                                                      : "";
    list_add_string(rettv->vval.list, reinterpret_cast<const char_u *>(kind), -1);
}
