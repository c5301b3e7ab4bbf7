// The command-line histories: one ring of 'history' entries per kind of
// command line, where a line entered again moves to the newest place; the
// ":history" listing and the back ends of the history script functions.
#include "excmd/cmdline.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/termout.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "excmd/cmdtable.h"
#include "pattern/regexp.h"
#include "storage/buffer.h"
#include "storage/infofile.h"

// Keeps entered lines in rings of equal length that live in cmdline_global_state. Order is held by
// slot position: hist_newest marks the latest entry, older ones lie at falling indexes with
// wrap-around, and an empty slot ends a backward walk. Entry numbers come from hist_counter and
// travel with the entry. hist_resize must have allocated the rings first, so adding, listing and
// the info file code call it, while the lookup and delete functions return early when hist_length
// is 0. Info file lines pass through hist_infofile_begin_read, hist_infofile_read_line and
// hist_infofile_merge in that order, parked in static arrays until the merge.
const char *const hist_names[HIST_TYPE_COUNT] = {"cmd", "search", "expr", "input", "debug"};

static const char_u *text_of(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Every character maps to a valid type, since anything unlisted, including '/' and '?', counts as
// a search. Callers can therefore index the per-type arrays with the result unchecked.
int hist_type_of_char(int c)
{
    switch (c) {
    case ':': return HIST_CMD;
    case '=': return HIST_EXPR;
    case '@': return HIST_INPUT;
    case '>': return HIST_DEBUG;
    default: return HIST_SEARCH;
    }
}

// 1 when the first n bytes of a and b are equal, case ignored.
static int same_ignoring_case(size_t n, const char *a, const char_u *b)
{
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
    // undefined.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(b[i]))
            return 0;
    return 1;
}

static int is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Accepts any prefix of a name, so "s" gives the search history, and also the single character
// that starts that kind of command line. The result is -1 when nothing fits, so callers must check
// it before indexing.
int hist_type_by_name(const char_u *name)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(name));
    // An empty name means the kind of command line now being edited, or the last one used when
    // none is active.
    if (len == 0) {
        cmdline_state_rec *st = cmdline_current_state();
        return hist_type_of_char(st == nullptr ? cmdline_global_state.cmdline_last_first_char
                                               : st->first_char);
    }
    // The length test comes first, so the comparison never reads past the end of the shorter table
    // name.
    for (int i = 0; i < HIST_TYPE_COUNT; ++i)
        if (len <= std::strlen(hist_names[i]) && same_ignoring_case(len, hist_names[i], name))
            return i;
    if (len == 1 && std::strchr(":=@>?/", name[0]) != nullptr)
        return hist_type_of_char(name[0]);
    return -1;
}

// Leaves the slot in the same state as a freshly zeroed one. Number 0 is never handed out, because
// next_number increments before it returns, so a cleared slot cannot match a lookup by number.
static void slot_clear(hist_entry_rec *e)
{
    mem_free(e->text);
    e->text = nullptr;
    e->number = 0;
    e->secret = 0;
}

// Brings the rings to the length 'history' asks for and returns the length now in force. All new
// rings are allocated before any entry moves, so a failure cannot leave some kinds resized and
// others not.
int hist_resize(void)
{
    // A ring holds at most HIST_LENGTH_MAX slots, whatever larger
    // 'history' asks for: a ring is allocated whole.
    int newlen = opt_global.p_hi < 0 ? 0 : opt_global.p_hi > HIST_LENGTH_MAX ? HIST_LENGTH_MAX : opt_global.p_hi;
    if (newlen == cmdline_global_state.hist_length)
        return cmdline_global_state.hist_length;
    hist_entry_rec *rings[HIST_TYPE_COUNT] = {};
    for (int t = 0; t < HIST_TYPE_COUNT; ++t) {
        if (newlen == 0)
            continue;
        rings[t] = static_cast<hist_entry_rec *>(
            lalloc_zeroed(mem_size_mul(static_cast<size_t>(newlen), sizeof(hist_entry_rec)), 0));
        // If the very first allocation fails, nothing has changed and the old rings stay in use.
        // If a later one fails, the result is a length of 0 with no rings at all, which the other
        // functions treat as history being off.
        if (rings[t] == nullptr) {
            for (int k = 0; k < t; ++k)
                mem_free(rings[k]);
            // With t at 0 no ring was obtained, so the loop above freed nothing and the old length
            // is still true.
            if (t == 0)
                return cmdline_global_state.hist_length;
            // A later ring could not be had: every history is dropped.
            for (int k = 0; k < HIST_TYPE_COUNT; ++k)
                hist_clear_all_of(k);
            for (int k = 0; k < HIST_TYPE_COUNT; ++k) {
                mem_free(cmdline_global_state.hist_lists[k]);
                cmdline_global_state.hist_lists[k] = nullptr;
            }
            cmdline_global_state.hist_length = 0;
            return 0;
        }
    }
    for (int t = 0; t < HIST_TYPE_COUNT; ++t) {
        hist_entry_rec *old = cmdline_global_state.hist_lists[t];
        hist_entry_rec *ring = rings[t];
        int newest = cmdline_global_state.hist_newest[t];
        // Without entries, or without an old ring as on first use, there is nothing to carry over
        // and the new ring starts out empty.
        if (newest < 0 || old == nullptr) {
            cmdline_global_state.hist_newest[t] = -1;
        } else if (newlen > cmdline_global_state.hist_length) {
            // Growing: the slots up to the newest stay, then empty ones,
            // then the older entries.
            for (int i = 0; i <= newest; ++i)
                ring[i] = old[i];
            // Growing from 5 to 8 with the newest in slot 1 keeps slots 0 and 1 and moves slots 2
            // to 4 to 5 to 7. Walking back from slot 1 then still wraps from 0 to the next older
            // entry, and hist_newest need not change.
            for (int i = newest + 1; i < cmdline_global_state.hist_length; ++i)
                ring[i + newlen - cmdline_global_state.hist_length] = old[i];
        } else {
            // Shrinking: the newest entries fill the ring from its end.
            int j = newest;
            // Shrinking from 5 to 3 with the newest in slot 1 puts old slots 1, 0 and 4 into new
            // slots 2, 1 and 0. Old slots 3 and 2 are the oldest and do not fit.
            for (int i = newlen - 1; i >= 0; --i) {
                ring[i] = old[j];
                // Ownership of the text has passed to the new ring. Clearing the old pointer lets
                // the loop below free exactly the texts that were left behind.
                old[j].text = nullptr;
                if (--j < 0)
                    j = cmdline_global_state.hist_length - 1;
                if (j == newest)
                    break;
            }
            for (int i = 0; i < cmdline_global_state.hist_length; ++i)
                mem_free(old[i].text);
            cmdline_global_state.hist_newest[t] = newlen - 1;
        }
        // At length 0 the shrinking branch has just set the index to -1 as well, but stating it
        // here keeps "no ring" and "no newest entry" together for each path.
        if (newlen == 0)
            cmdline_global_state.hist_newest[t] = -1;
        // Only the array is freed here, since the surviving texts now belong to the new ring.
        mem_free(old);
        cmdline_global_state.hist_lists[t] = ring;
    }
    cmdline_global_state.hist_length = newlen;
    return cmdline_global_state.hist_length;
}

// Also resets the counter, so numbering starts again from 1. The type is not checked here;
// hist_clear_type does that for outside callers.
void hist_clear_all_of(int type)
{
    if (cmdline_global_state.hist_lists[type] != nullptr)
        for (int i = 0; i < cmdline_global_state.hist_length; ++i)
            slot_clear(&cmdline_global_state.hist_lists[type][i]);
    cmdline_global_state.hist_newest[type] = -1;
    cmdline_global_state.hist_counter[type] = 0;
}

// The entry numbers of a ring are handed out again when it moves an entry.
static int32_t next_number(int type) { return ++cmdline_global_state.hist_counter[type]; }

// Searches from the newest entry back for an identical, case-sensitive text. Returns 1 when it
// exists; with move set, that entry also becomes the newest under a fresh number. With move 0 the
// ring is left untouched.
int hist_find_and_move(int type, const char_u *text, int move)
{
    if (cmdline_global_state.hist_length == 0 || cmdline_global_state.hist_newest[type] < 0)
        return 0;
    hist_entry_rec *ring = cmdline_global_state.hist_lists[type];
    int i = cmdline_global_state.hist_newest[type];
    int found = -1;
    do {
        // Entries lie without gaps behind the newest, so the first empty slot means the oldest
        // entry has been passed.
        if (ring[i].text == nullptr)
            break;
        if (std::strcmp(reinterpret_cast<char *>(ring[i].text), reinterpret_cast<const char *>(text)) == 0) {
            found = i;
            break;
        }
        if (--i < 0)
            i = cmdline_global_state.hist_length - 1;
    } while (i != cmdline_global_state.hist_newest[type]);
    if (found < 0)
        return 0;
    if (!move)
        return 1;
    // The whole record is saved, so the text pointer, the separator byte stored behind the text
    // and the secret flag all go along. Only the number changes.
    hist_entry_rec moved = ring[found];
    int newest = cmdline_global_state.hist_newest[type];
    // Each newer entry slides one slot towards the older end to close the gap. With the newest in
    // slot 2 and the match in slot 0, slot 1 goes to 0, slot 2 to 1, and the saved entry lands in
    // slot 2, so hist_newest stays the same.
    while (i != newest) {
        int next = i + 1 >= cmdline_global_state.hist_length ? 0 : i + 1;
        ring[i] = ring[next];
        i = next;
    }
    moved.number = next_number(type);
    ring[newest] = moved;
    return 1;
}

// Stores a copy of the text, or moves an equal entry to the newest place. The rings are allocated
// on first use here, and a full ring loses its oldest entry.
void hist_add_entry(int type, int from_mapping, int separator, const char_u *text)
{
    if (cmdline_global_state.hist_length == 0 && hist_resize() == 0)
        return;
    if (type < 0 || type >= HIST_TYPE_COUNT)
        return;
    hist_entry_rec *ring = cmdline_global_state.hist_lists[type];
    if (type == HIST_SEARCH && from_mapping) {
        // Two searches of one mapping: only the last is kept.
        if (cmdline_global_state.hist_search_map_tick == typeahead_state.map_tick
            && cmdline_global_state.hist_newest[type] >= 0) {
            // The earlier search of this mapping is removed and the counter stepped back, so its
            // number can be given to the search that replaces it.
            slot_clear(&ring[cmdline_global_state.hist_newest[type]]);
            --cmdline_global_state.hist_counter[type];
            if (--cmdline_global_state.hist_newest[type] < 0)
                cmdline_global_state.hist_newest[type] =
                    cmdline_global_state.hist_length - 1;
            // If the slot before is empty, the removed search was the only entry and the ring has
            // to be marked empty.
            if (ring[cmdline_global_state.hist_newest[type]].text == nullptr)
                cmdline_global_state.hist_newest[type] = -1;
        }
        // Cleared while the entry is being added; the end of the function records the current tick
        // once the new search is in place.
        cmdline_global_state.hist_search_map_tick = -1;
    }
    // The newest index moves on only for a new text. In a full ring the next slot holds the oldest
    // entry, whose text is freed before being replaced.
    if (!hist_find_and_move(type, text, 1)) {
        if (++cmdline_global_state.hist_newest[type] >= cmdline_global_state.hist_length)
            cmdline_global_state.hist_newest[type] = 0;
        hist_entry_rec *e = &ring[cmdline_global_state.hist_newest[type]];
        mem_free(e->text);
        size_t len = std::strlen(reinterpret_cast<const char *>(text));
        // Two extra bytes hold the terminating NUL and the separator behind it. A search "foo"
        // typed after '/' is stored as f, o, o, NUL, '/', and hist_infofile_write reads the
        // separator back from there.
        e->text = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len + 2), 0));
        if (e->text != nullptr) {
            std::memcpy(e->text, text, len);
            e->text[len] = '\0';
            e->text[len + 1] = static_cast<char_u>(separator);
        }
        e->number = next_number(type);
        // Marks the entry so that hist_infofile_write leaves it out of the info file.
        e->secret = static_cast<int8_t>(buf_any_encrypted_loaded());
    }
    if (type == HIST_SEARCH && from_mapping)
        cmdline_global_state.hist_search_map_tick = typeahead_state.map_tick;
}

int hist_newest_number(int type)
{
    if (cmdline_global_state.hist_length == 0 || type < 0 || type >= HIST_TYPE_COUNT
        || cmdline_global_state.hist_newest[type] < 0)
        return -1;
    return cmdline_global_state.hist_lists[type][cmdline_global_state.hist_newest[type]].number;
}

// Turns an entry number into a slot index. A positive n is the number shown in listings, a
// negative n counts back from the newest with -1 as the newest itself, and 0 is never valid.
// Returns -1 when no entry fits.
int hist_slot_of(int type, int n)
{
    if (cmdline_global_state.hist_length == 0 || type < 0 || type >= HIST_TYPE_COUNT || n == 0)
        return -1;
    int newest = cmdline_global_state.hist_newest[type];
    if (newest < 0)
        return -1;
    hist_entry_rec *ring = cmdline_global_state.hist_lists[type];
    int i;
    if (n < 0) {
        // (compared without negating n: -n overflows at the Number's end)
        if (n < -cmdline_global_state.hist_length)
            return -1;
        // With a ring of 10, the newest in slot 2 and n at -5, this gives -2, and adding the
        // length gives slot 8. The range check above ensures that one addition is enough.
        i = newest + n + 1;
        if (i < 0)
            i += cmdline_global_state.hist_length;
    } else {
        i = newest;
        // Numbers may have gaps, since moving or deleting an entry leaves its number unused, so
        // the slot cannot be computed and has to be searched for.
        while (ring[i].number != n) {
            if (--i < 0)
                i = cmdline_global_state.hist_length - 1;
            if (i == newest)
                return -1;
        }
    }
    // A negative n can land on a slot that was never filled, which must count as not found.
    return ring[i].text != nullptr ? i : -1;
}

// Returns the ring's own text, not a copy. The caller must not free it and must not hold on to it
// across calls that change the history.
const char_u *hist_get_entry(int type, int n)
{
    int i = hist_slot_of(type, n);
    return i < 0 ? text_of("") : cmdline_global_state.hist_lists[type][i].text;
}

int hist_clear_type(int type)
{
    if (cmdline_global_state.hist_length == 0 || type < 0 || type >= HIST_TYPE_COUNT)
        return 0;
    hist_clear_all_of(type);
    return 1;
}

// Removes every entry the pattern matches and closes the gaps in one backward pass. The kept
// entries are packed towards the newest slot, so hist_newest keeps its index unless nothing is
// left. The counter is not reset.
int hist_delete_matching(int type, const char_u *pattern)
{
    if (*pattern == '\0' || type < 0 || type >= HIST_TYPE_COUNT
        || cmdline_global_state.hist_length == 0 || cmdline_global_state.hist_newest[type] < 0)
        return 0;
    regmatch_rec rm{};
    rm.prog = regex_compile(pattern, RE_MAGIC | RE_STRING);
    if (rm.prog == nullptr)
        return 0;
    rm.ignore_case = 0;
    hist_entry_rec *ring = cmdline_global_state.hist_lists[type];
    int newest = cmdline_global_state.hist_newest[type];
    int keep = newest;   // where the next kept entry goes
    int i = newest;
    int found = 0;
    do {
        if (ring[i].text == nullptr)
            break;
        if (regex_match_in_string(&rm, ring[i].text, 0)) {
            found = 1;
            slot_clear(&ring[i]);
        } else {
            // With entries in slots 3, 2 and 1 and only slot 2 matching, slot 3 stays, keep
            // remains at 2 through the match, and slot 1 is then moved into slot 2.
            if (i != keep) {
                ring[keep] = ring[i];
                // The text now belongs to the slot at keep, so the pointer is dropped here without
                // freeing it.
                ring[i].text = nullptr;
                ring[i].number = 0;
            }
            if (--keep < 0)
                keep = cmdline_global_state.hist_length - 1;
        }
        if (--i < 0)
            i = cmdline_global_state.hist_length - 1;
    } while (i != newest);
    mem_free(rm.prog);
    // Any survivor would have been packed into the newest slot first, so an empty one there means
    // that all entries are gone.
    if (ring[newest].text == nullptr)
        cmdline_global_state.hist_newest[type] = -1;
    return found;
}

// Removes one entry, named as in hist_slot_of, and returns 1 if it existed.
int hist_delete_index(int type, int n)
{
    int i = hist_slot_of(type, n);
    if (i < 0)
        return 0;
    hist_entry_rec *ring = cmdline_global_state.hist_lists[type];
    int newest = cmdline_global_state.hist_newest[type];
    slot_clear(&ring[i]);
    // The search that the recorded tick refers to is gone. Without this reset, another search from
    // the same mapping would make hist_add_entry throw away an older entry in its place.
    if (type == HIST_SEARCH && i == newest && typeahead_state.map_tick == cmdline_global_state.hist_search_map_tick)
        cmdline_global_state.hist_search_map_tick = -1;
    // Deleting slot 1 with the newest in slot 3 moves slot 2 to 1 and slot 3 to 2, then empties
    // slot 3 and makes slot 2 the newest.
    while (i != newest) {
        int next = i + 1 >= cmdline_global_state.hist_length ? 0 : i + 1;
        ring[i] = ring[next];
        i = next;
    }
    // After the shift the neighbouring slot owns this text, so the pointer is only cleared;
    // freeing it would leave that entry dangling.
    ring[newest].text = nullptr;
    ring[newest].number = 0;
    if (--newest < 0)
        newest = cmdline_global_state.hist_length - 1;
    cmdline_global_state.hist_newest[type] =
        ring[newest].text == nullptr ? -1 : newest;
    return 1;
}

// Takes the value out of every setting of 'key' in a line: after "key=",
// "key:", "key+=", "key^=" and "key-=" the bytes up to a blank or "|" (a
// backslash takes the byte after it along); after "&key =" (and "&l:key",
// "&g:key", with ".=" too) the rest of the line, being an expression.
static void drop_key_values(char_u *text)
{
    for (char_u *p = text; (p = reinterpret_cast<char_u *>(std::strstr(reinterpret_cast<char *>(p), "key")))
                           != nullptr;) {
        int expression = (p - text >= 1 && p[-1] == '&')
                         || (p - text >= 3 && p[-3] == '&' && (p[-2] == 'l' || p[-2] == 'g') && p[-1] == ':');
        // The name must not be the tail of a longer word, and the letter test after it rules out
        // longer names, so neither "monkey=" nor "keymap=" is touched.
        int word_start = p == text || !(is_ascii_alpha(p[-1]) || p[-1] == '_' || (p[-1] >= '0' && p[-1] <= '9'));
        p += 3;
        if (is_ascii_alpha(*p) || !(word_start || expression))
            continue;
        char_u *eq = p;
        while (*eq == ' ' || *eq == '\t')
            ++eq;
        // A colon sets the option only in the plain form; after "&key" it belongs to the
        // expression syntax.
        int sets = *eq == '=' || (*eq == ':' && !expression);
        if (!sets && (*eq == '+' || *eq == '^' || *eq == '-' || (*eq == '.' && expression)) && eq[1] == '=') {
            ++eq;
            sets = 1;
        }
        if (!sets)
            continue;
        char_u *end = eq + 1;
        if (expression) {
            end += std::strlen(reinterpret_cast<char *>(end));
        } else {
            while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '|') {
                if (*end == '\\' && end[1] != '\0')
                    ++end;
                ++end;
            }
        }
        // Moves the remainder, NUL included, up to the sign: "set key=abc ts=4" becomes "set key=
        // ts=4". The text only gets shorter, so it can be edited in its own buffer.
        std::memmove(eq + 1, end, std::strlen(reinterpret_cast<char *>(end)) + 1);
        // The search goes on behind the sign, so several settings in one line are all handled.
        p = eq + 1;
    }
}

// Edits the newest command line entry in place; its slot and number stay as they are.
void hist_drop_key_setting(void)
{
    if (cmdline_global_state.hist_length == 0 || cmdline_global_state.hist_newest[HIST_CMD] < 0)
        return;
    char_u *text =
        cmdline_global_state.hist_lists[HIST_CMD][cmdline_global_state.hist_newest[HIST_CMD]].text;
    if (text != nullptr)
        drop_key_values(text);
    // The line is also remembered as the last command line and in the ":"
    // register: those copies lose the value too.
    if (cmdline_global_state.cmdline_last_pending != nullptr)
        drop_key_values(cmdline_global_state.cmdline_last_pending);
    if (cmdline_global_state.cmdline_last_executed != nullptr)
        drop_key_values(cmdline_global_state.cmdline_last_executed);
    if (cmdline_global_state.cmdline_repeat_copy != nullptr)
        drop_key_values(cmdline_global_state.cmdline_repeat_copy);
}

// A decimal number of a list range; one beyond 32 bits is held at the
// limit instead of wrapping.
static int32_t range_number(char_u **p)
{
    int32_t n;
    *p = parse_decimal_clamped(*p, INT32_MAX, &n);
    return n;
}

// Reads "first,last" with either side optional and moves *text past what was used. A bound that is
// not given keeps the caller's value, so defaults must be set beforehand. "3" sets both to 3, "3,"
// sets only the first, ",5" only the last, and a lone "," returns 0.
int list_range_parse(char_u **text, int32_t *first, int32_t *last)
{
    char_u *p = skip_blanks(*text);
    int have_first = 0;
    if (char_is_decimal_digit(*p) || (*p == '-' && char_is_decimal_digit(p[1]))) {
        int neg = *p == '-';
        if (neg)
            ++p;
        *first = range_number(&p);
        // The number is at most INT32_MAX, so negating it cannot overflow.
        if (neg)
            *first = -*first;
        have_first = 1;
        p = skip_blanks(p);
    }
    if (*p == ',') {
        char_u *q = skip_blanks(p + 1);
        if (char_is_decimal_digit(*q) || (*q == '-' && char_is_decimal_digit(q[1]))) {
            int neg = *q == '-';
            if (neg)
                ++q;
            *last = range_number(&q);
            if (neg)
                *last = -*last;
            p = skip_blanks(q);
        } else {
            *text = q;
            return have_first;
        }
    } else if (have_first) {
        *last = *first;
    }
    *text = p;
    return 1;
}

// The number of the n-th newest entry (n counts from 1), 0 past the oldest.
static int32_t number_from_newest(int type, int32_t n)
{
    // Besides rejecting counts past the ring, this keeps the index below from needing more than
    // one wrap.
    if (n > cmdline_global_state.hist_length)
        return 0;
    int i = cmdline_global_state.hist_newest[type] - n + 1;
    if (i < 0)
        i += cmdline_global_state.hist_length;
    return cmdline_global_state.hist_lists[type][i].text != nullptr
               ? cmdline_global_state.hist_lists[type][i].number
               : 0;
}

// Takes an optional history name, or "all", followed by an optional range, and lists the entries
// from oldest to newest.
void ex_history(excmd_arg_rec *eap)
{
    if (cmdline_global_state.hist_length == 0 && hist_resize() == 0) {
        msg_show("'history' option is zero");
        return;
    }
    char_u *arg = eap->arg;
    int type = HIST_CMD, last_type = HIST_CMD;
    if (!(char_is_decimal_digit(*arg) || *arg == '-' || *arg == ',')) {
        char_u *end = arg;
        // The test for NUL is needed because strchr also finds the terminator of its string, which
        // would carry the scan past the end of the argument.
        while (is_ascii_alpha(*end) || (*end != '\0' && std::strchr(":=@>/?", *end) != nullptr))
            ++end;
        // The name is cut off in place for the lookup, and the byte is put back before the error
        // message prints the whole argument.
        char_u saved = *end;
        *end = '\0';
        if (end - arg == 3 && same_ignoring_case(3, "all", arg)) {
            type = 0;
            last_type = HIST_TYPE_COUNT - 1;
        } else {
            type = last_type = hist_type_by_name(arg);
        }
        *end = saved;
        if (type < 0) {
            emsg_show_str("E488: Trailing characters: %s", reinterpret_cast<const char *>(eap->arg));
            return;
        }
        arg = end;
    }
    // The defaults cover everything: entry numbers start at 1, and -1 stands for the newest entry.
    int32_t first = 1, last = -1;
    if (!list_range_parse(&arg, &first, &last) || *arg != '\0') {
        emsg_show_str("E488: Trailing characters: %s", reinterpret_cast<const char *>(eap->arg));
        return;
    }
    for (; !interrupt_flag && type <= last_type; ++type) {
        char_u title[40];
        std::snprintf(reinterpret_cast<char *>(title), sizeof title, "\n      #  %s history",
                      hist_names[type]);
        msg_put_title(title);
        // Negative bounds are resolved separately for each ring. "-5," starts at the fifth newest
        // entry; when there are fewer than five, lo becomes 0 and all entries are shown. A last
        // bound past the oldest gives hi 0 and shows none.
        int32_t lo = first < 0 ? number_from_newest(type, -first) : first;
        int32_t hi = last < 0 ? number_from_newest(type, -last) : last;
        int newest = cmdline_global_state.hist_newest[type];
        if (newest < 0 || lo > hi)
            continue;
        hist_entry_rec *ring = cmdline_global_state.hist_lists[type];
        int i = newest;
        do {
            // Starting just after the newest slot meets the oldest entries first. In a ring that
            // is not full, the empty slots on the way are skipped.
            if (++i >= cmdline_global_state.hist_length)
                i = 0;
            // In a do-while loop, continue goes to the condition, so the walk still ends at the
            // newest slot.
            if (ring[i].text == nullptr || ring[i].number < lo || ring[i].number > hi)
                continue;
            msg_put_char('\n');
            char_u head[16];
            std::snprintf(reinterpret_cast<char *>(head), sizeof head, "%c%6d  ",
                          i == newest ? '>' : ' ', ring[i].number);
            msg_put_str(head);
            // The marker, the number and two blanks take nine cells for numbers of up to six
            // digits, and one more is left free. With p_co at 80, texts wider than 70 cells are
            // shortened in the middle.
            int width = opt_global.p_co - 10;
            if (width > 0 && str_cells(ring[i].text) > width) {
                char_u *buf = static_cast<char_u *>(lalloc(static_cast<uint32_t>(width + 1), 1));
                if (buf != nullptr) {
                    str_truncate_middle(width, buf, ring[i].text);
                    msg_put_printable(buf);
                    mem_free(buf);
                }
            } else {
                msg_put_printable(ring[i].text);
            }
            term_flush_output();
        } while (i != newest);
    }
}

// ---- The info file ----

// The line letters and section names of the kinds in the info file, and
// the letters of 'jubinfo' that give how many lines of each are kept.
static const char info_letters[HIST_TYPE_COUNT] = {':', '?', '=', '@', '@'};
static const char *const info_sections[HIST_TYPE_COUNT] = {"Command Line", "Search String", "Expression",
                                                            "Input Line", "Input Line"};
static const char info_count_letters[HIST_TYPE_COUNT] = {':', '/', '=', '@', '@'};

// Lines read from the info file, newest first, with their count and the room for them per kind.
// They are filled between hist_infofile_begin_read and hist_infofile_merge, which hands the texts
// to the rings.
static char_u **info_read_lines[HIST_TYPE_COUNT];
static int info_read_count[HIST_TYPE_COUNT];
static int info_read_room[HIST_TYPE_COUNT];

// Writes each kind from newest to oldest, the order hist_infofile_merge relies on when it places
// the lines.
void hist_infofile_write(FILE *fd)
{
    if (hist_resize() == 0)
        return;
    for (int t = 0; t < HIST_TYPE_COUNT; ++t) {
        int n = infofile_param_number(info_count_letters[t]);
        if (n == 0)
            continue;
        // A negative count or one above the ring length means the whole ring.
        if (n < 0 || n > cmdline_global_state.hist_length)
            n = cmdline_global_state.hist_length;
        std::fprintf(fd, "\n# %s History (newest to oldest):\n", info_sections[t]);
        int i = cmdline_global_state.hist_newest[t];
        // Secret and empty slots use up a turn too, so fewer than n lines may be written. An empty
        // ring has index -1 and ends the loop at once.
        for (int k = 0; k < n && i >= 0; ++k) {
            const char_u *text = cmdline_global_state.hist_lists[t][i].text;
            if (text != nullptr && !cmdline_global_state.hist_lists[t][i].secret) {
                std::fputc(info_letters[t], fd);
                if (t == HIST_SEARCH) {
                    // A search line carries its separator before the text, as in "?/foo", or a
                    // blank when there is none, so the reader can always take off one byte.
                    int sep = text[std::strlen(reinterpret_cast<const char *>(text)) + 1];
                    std::fputc(sep == '\0' ? ' ' : sep, fd);
                }
                infofile_write_escaped(fd, text);
            }
            if (--i < 0)
                i = cmdline_global_state.hist_length - 1;
        }
    }
}

// Prepares the collecting arrays. With wanted at 0 there is room only for as many lines as the
// ring has empty slots, so no present entry is pushed out; otherwise the lines read become the
// newest entries and may replace old ones.
void hist_infofile_begin_read(int wanted)
{
    hist_resize();
    cmdline_global_state.infofile_hist_add_at_front = static_cast<int16_t>(wanted != 0);
    if (wanted > cmdline_global_state.hist_length)
        wanted = cmdline_global_state.hist_length;
    for (int t = 0; t < HIST_TYPE_COUNT; ++t) {
        int empty = 0;
        for (int i = 0; i < cmdline_global_state.hist_length; ++i)
            if (cmdline_global_state.hist_lists[t][i].text == nullptr)
                ++empty;
        int room = wanted > empty ? wanted : empty;
        info_read_lines[t] = nullptr;
        if (room > 0)
            info_read_lines[t] = static_cast<char_u **>(
                lalloc(static_cast<uint32_t>(room * sizeof(char_u *)), 0));
        // When the allocation fails the room is 0, and hist_infofile_read_line then ignores every
        // line of that kind.
        info_read_room[t] = info_read_lines[t] == nullptr ? 0 : room;
        info_read_count[t] = 0;
    }
}

// Decodes one line and keeps it unless it is empty or already in the ring. Lines beyond the
// prepared room are dropped, which are the oldest ones because the file runs from newest to
// oldest.
void hist_infofile_read_line(const char_u *line)
{
    int t = hist_type_of_char(line[0]);
    if (info_read_count[t] >= info_read_room[t])
        return;
    // The value: CTRL-V n is a line break, CTRL-V and a byte the byte.
    size_t len = std::strlen(reinterpret_cast<const char *>(line + 1));
    char_u *val = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len + 3), 0));
    if (val == nullptr)
        return;
    size_t n = 0;
    for (const char_u *p = line + 1; *p != '\0' && *p != '\n'; ++p) {
        if (*p == KEY_CTRL_V && p[1] != '\0') {
            ++p;
            val[n++] = *p == 'n' ? '\n' : *p;
        } else {
            val[n++] = *p;
        }
    }
    val[n] = '\0';
    int sep = '\0';
    char_u *text = val;
    if (t == HIST_SEARCH && n > 0) {
        // For "?/foo" the decoded value is "/foo": the separator is '/' and the text "foo". A
        // blank in that place stands for no separator.
        sep = val[0] == ' ' ? '\0' : val[0];
        text = val + 1;
        --n;
    }
    if (*text == '\0'
        || hist_find_and_move(t, text, cmdline_global_state.infofile_hist_add_at_front)) {
        mem_free(val);
        return;
    }
    // The text is shifted to the start of its block, because the stored pointer is later passed to
    // mem_free. The separator then goes behind the NUL, the layout hist_add_entry uses.
    std::memmove(val, text, n + 1);
    val[n + 1] = static_cast<char_u>(sep);
    info_read_lines[t][info_read_count[t]++] = val;
}

void hist_infofile_merge(void)
{
    // Either all rings exist or none do, so testing the first is enough. It also keeps the length,
    // used as a divisor below, from being 0.
    if (cmdline_global_state.hist_lists[0] == nullptr)
        return;
    for (int t = 0; t < HIST_TYPE_COUNT; ++t) {
        hist_entry_rec *ring = cmdline_global_state.hist_lists[t];
        int count = info_read_count[t];
        int newest = cmdline_global_state.hist_newest[t];
        // The slot for the newest line read. With length 10, the newest in slot 8 and 4 lines, it
        // is 12 % 10 = 2, and the lines fill slots 2, 1, 0 and 9, right after the present entries.
        int target = ((newest < 0 ? -1 : newest) + count) % cmdline_global_state.hist_length;
        if (target < 0)
            target = cmdline_global_state.hist_length - 1;
        if (cmdline_global_state.infofile_hist_add_at_front) {
            newest = target;
        } else {
            if (newest < 0)
                newest = cmdline_global_state.hist_length - 1;
            // Looks forward for the oldest present entry and places the lines just behind it. With
            // length 10, entries in slots 0 to 3 and 4 lines, the scan passes 7, 8 and 9, finds
            // slot 0 used and sets the target to 9, so slots 9 to 6 are filled.
            int i = target;
            for (;;) {
                if (ring[i].text != nullptr) {
                    target = i == 0 ? cmdline_global_state.hist_length - 1 : i - 1;
                    break;
                }
                // Reached only when the ring is empty, where the lines simply end at the last
                // slot.
                if (i == newest) {
                    target = newest;
                    break;
                }
                i = i + 1 >= cmdline_global_state.hist_length ? 0 : i + 1;
            }
        }
        // Without lines the old index must stay, or an empty ring would claim to have a newest
        // entry.
        if (count > 0)
            cmdline_global_state.hist_newest[t] = newest;
        int i = target;
        for (int k = 0; k < count; ++k) {
            mem_free(ring[i].text);
            // The ring takes over the text here, so only the array of pointers is freed
            // afterwards.
            ring[i].text = info_read_lines[t][k];
            ring[i].secret = 0;
            if (--i < 0)
                i = cmdline_global_state.hist_length - 1;
        }
        // The replaced slots get numbers from the oldest of them up.
        for (int k = 0; k < count; ++k) {
            // The fill loop stopped one slot before the oldest line placed, so stepping forward
            // first lands on that line.
            if (++i >= cmdline_global_state.hist_length)
                i = 0;
            ring[i].number = next_number(t);
        }
        mem_free(info_read_lines[t]);
        info_read_lines[t] = nullptr;
        info_read_count[t] = info_read_room[t] = 0;
    }
}
