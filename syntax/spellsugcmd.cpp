// What the user sees of spelling suggestions: 'spellsuggest', z= with its
// list and count, ":spellrepall", the core of spellsuggest(), the test
// whether a word needs a capital, and spelling completion in Insert mode.
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/substitute.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"
#include "syntax/highlight.h"
#include "syntax/spellsug.h"

// The number in 'spellsuggest' when there is none.
constexpr int SPS_NO_LIMIT = 9999;
// Longest part of 'spellsuggest'.
constexpr int SPS_PART_MAX = 255;
// Most suggestions spelling completion offers.
constexpr int SPELL_COMPLETE_MAX = 100;

// Both values are written together by spell_parse_spellsuggest, and the initial pair is the one it
// falls back to on a wrong value.
int16_t spellsuggest_flags = SPS_BEST;
int16_t spellsuggest_limit = SPS_NO_LIMIT;
// The text the last z= choice replaced and its replacement.
static char_u *spell_repl_from = nullptr;
// The pair is owned here and used together: ex_spellrepall refuses to run when either pointer is
// null, so a failed allocation of one also disables the repeat.
static char_u *spell_repl_to = nullptr;
// The word being completed in Insert mode must start with a capital.
static int16_t completion_needs_capital = 0;

static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

static int starts_with(const char_u *p, const char *s)
{
    return std::strncmp(reinterpret_cast<const char *>(p), s, std::strlen(s)) == 0;
}

// Parses 'spellsuggest' into the method flags and the number; 0 (with
// "best" and no number) when the value is wrong.
int spell_parse_spellsuggest(void)
{
    // Results gather in locals and reach the globals only after the whole value was read, so a
    // wrong part late in the list leaves no half-applied setting. For example "fast,20" gives
    // SPS_FAST and the number 20.
    int flags = 0;
    int limit = SPS_NO_LIMIT;
    int ok = 1;
    for (const char_u *p = opt_global.p_sps != nullptr ? opt_global.p_sps : reinterpret_cast<const char_u *>(""); *p != '\0' && ok;) {
        const char_u *e = p;
        while (*e != '\0' && *e != ',')
            ++e;
        size_t n = static_cast<size_t>(e - p);
        char_u part[SPS_PART_MAX + 1];
        // A part longer than the buffer is cut. That does no harm to a long "expr:" or "file:"
        // part, which is known by its first five bytes, and the step to the next part uses e, not
        // the cut length.
        if (n > SPS_PART_MAX)
            n = SPS_PART_MAX;
        std::memcpy(part, p, n);
        part[n] = '\0';
        int method = 0;
        if (char_is_decimal_digit(part[0])) {
            long v = 0;
            size_t i = 0;
            for (; char_is_decimal_digit(part[i]); ++i)
                if (v < SPS_NO_LIMIT)
                    v = v * 10 + (part[i] - '0');
            if (part[i] != '\0')
                ok = 0;
            limit = static_cast<int>(v);
        } else if (std::strcmp(reinterpret_cast<char *>(part), "best") == 0) {
            method = SPS_BEST;
        } else if (std::strcmp(reinterpret_cast<char *>(part), "fast") == 0) {
            method = SPS_FAST;
        } else if (std::strcmp(reinterpret_cast<char *>(part), "double") == 0) {
            method = SPS_DOUBLE;
        } else if (!starts_with(part, "expr:") && !starts_with(part, "file:")) {
            // Parts starting with "expr:" or "file:" are accepted but set neither a method nor a
            // number here; other unknown names make the whole value wrong.
            ok = 0;
        }
        if (method != 0) {
            // At most one method may be given: in "best,fast" the second finds flags already set
            // and the value is rejected, as is the same method twice.
            if (flags != 0)
                ok = 0;
            flags = method;
        }
        p = *e == ',' ? e + 1 : e;
    }
    if (!ok) {
        spellsuggest_flags = SPS_BEST;
        spellsuggest_limit = SPS_NO_LIMIT;
        return 0;
    }
    spellsuggest_flags = static_cast<int16_t>(flags != 0 ? flags : SPS_BEST);
    spellsuggest_limit = static_cast<int16_t>(limit);
    return 1;
}

// Whether the text of line up to endcol ends where the sentence pattern
// matches: walking back to a word character, some start matches up to
// exactly endcol.
static int sentence_ends_at(regprog_rec *prog, const char_u *line, size_t endcol)
{
    // Tries every start from the last byte before endcol backwards. In "End. Next" with endcol 5
    // and a pattern for a full stop plus blanks, the start at the blank fails, then the start at
    // the stop matches up to 5. The "d" before it would end the search, so a stop further back,
    // with a word in between, does not count.
    for (const char_u *p = line + endcol; p > line;) {
        --p;
        if (spell_is_word_char_nmw(p))
            break;
        regmatch_rec rm{};
        rm.prog = prog;
        if (regex_match_in_string(&rm, p, 0) && rm.end_ptr[0] == line + endcol)
            return 1;
    }
    return 0;
}

// Whether the word at lnum, col of the current buffer must start with a
// capital by 'spellcapcheck'.
int capital_needed_at(linenr_t lnum, colnr_t col)
{
    // The pattern belongs to the syntax block of the current window; without a compiled pattern no
    // word needs a capital.
    syn_block_rec *b = spell_block_of(current_window);
    if (b->spell_cap_prog == nullptr)
        return 0;
    const char_u *line = ml_get_in_curbuf(lnum);
    const char_u *p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (static_cast<colnr_t>(p - line) >= col) {
        if (lnum == 1)
            return 1;
        const char_u *prev = ml_get_in_curbuf(lnum - 1);
        if (str_is_blank_line(prev))
            return 1;
        size_t n = ulen(prev);
        char_u *copy = static_cast<char_u *>(mem_alloc(n + 2));
        if (copy == nullptr)
            return 0;
        std::memcpy(copy, prev, n);
        // The line break counts as a blank: a pattern that wants white space after the full stop
        // can then match at the end of the previous line. The end to reach is n + 1, just behind
        // the added blank, and the allocation has one more byte for the NUL.
        copy[n] = ' ';
        copy[n + 1] = '\0';
        int need = sentence_ends_at(b->spell_cap_prog, copy, n + 1);
        mem_free(copy);
        return need;
    }
    char_u *copy = str_dup(line);
    if (copy == nullptr)
        return 0;
    // Further along in the line the text before the word decides; the match must end exactly at
    // col, where the word starts.
    int need = sentence_ends_at(b->spell_cap_prog, copy, static_cast<size_t>(col));
    mem_free(copy);
    return need;
}

static suggestion_rec *sug_at(suggestion_state_rec *su, int i)
{
    return static_cast<suggestion_rec *>(su->suggestions.data) + i;
}

// Shows the list of suggestions and asks for a number; 0 when cancelled.
static int list_and_ask(suggestion_state_rec *su)
{
    msg_begin();
    // The line count starts at the full screen height before anything is printed; the same counter
    // is used below to turn a mouse choice into a list number.
    msgscroll_state.msg_lines_left = static_cast<int16_t>(opt_global.p_lines);
    msg_state.msg_keep_scroll = 1;
    msg_clear_to_end();
    char_u *head = static_cast<char_u *>(mem_alloc(static_cast<size_t>(su->bad_length) + 32));
    if (head != nullptr) {
        std::snprintf(reinterpret_cast<char *>(head), static_cast<size_t>(su->bad_length) + 32, "Change \"%.*s\" to:",
                      su->bad_length, reinterpret_cast<const char *>(su->bad_text));
        msg_put_str(head);
        mem_free(head);
    }
    for (int i = 0; i < su->suggestions.count; ++i) {
        suggestion_rec *stp = sug_at(su, i);
        msg_put_char('\n');
        char_u num[16];
        std::snprintf(reinterpret_cast<char *>(num), sizeof num, "%2d", i + 1);
        msg_put_str(num);
        msg_put_str(" \"");
        msg_put_printable_len(stp->word_length, stp->word);
        // A candidate is stored without the tail it shares with the bad text, so that tail is
        // added for display. For "recieve" and "receive" the stored parts are "recie" and "recei",
        // five bytes each, and the last two bytes "ve" come from bad_text.
        if (stp->replaced_length < su->bad_length)
            msg_put_printable_len(su->bad_length - stp->replaced_length, su->bad_text + stp->replaced_length);
        msg_put_char('"');
        // The candidate replaces more than the bad word, for example the following word too, so
        // the whole text that would go is shown behind it.
        if (stp->replaced_length > su->bad_length) {
            msg_put_str(" < \"");
            msg_put_printable_len(stp->replaced_length, su->bad_text);
            msg_put_char('"');
        }
        if (opt_global.p_vbs > 0) {
            char_u sc[64];
            if (spellsuggest_flags & (SPS_BEST | SPS_DOUBLE))
                std::snprintf(reinterpret_cast<char *>(sc), sizeof sc, " (%s%d - %d)",
                              stp->sound_list_scored ? "s " : "", static_cast<int>(stp->score),
                              static_cast<int>(stp->sound_score));
            else
                std::snprintf(reinterpret_cast<char *>(sc), sizeof sc, " (%d)", static_cast<int>(stp->score));
            msg_advance_to_col(30);
            msg_put_str(sc);
        }
    }
    msg_put_char('\n');
    int mouse_used = 0;
    int selected = ask_number(&mouse_used);
    // After a mouse click the result is not yet a list number and is shifted by the line counter.
    // The outcome may lie outside the list, so the caller must check the range before using it as
    // an index.
    if (mouse_used)
        selected -= msgscroll_state.msg_lines_left;
    return selected;
}

// Replaces the bad text at col of the cursor line (a copy in line) with
// suggestion stp and remembers the change for ":spellrepall" and ".".
static void replace_with(suggestion_state_rec *su, suggestion_rec *stp, const char_u *line, colnr_t col)
{
    window_rec *wp = current_window;
    mem_free(spell_repl_from);
    mem_free(spell_repl_to);
    spell_repl_from = nullptr;
    spell_repl_to = nullptr;
    // Both remembered texts are made whole again, because ex_spellrepall matches whole words only.
    // With seven bad bytes of which five are replaced, fromlen is 7 and restlen 2: the from-text
    // is "recieve" and the to-text "recei" plus "ve". When more than the bad word is replaced,
    // fromlen is the replaced length and restlen 0.
    int fromlen = stp->replaced_length < su->bad_length ? su->bad_length : stp->replaced_length;
    size_t restlen = stp->replaced_length < su->bad_length ? static_cast<size_t>(su->bad_length - stp->replaced_length)
                                                           : 0;
    spell_repl_from = str_dup_len(static_cast<size_t>(fromlen), su->bad_text);
    spell_repl_to = static_cast<char_u *>(mem_alloc(static_cast<size_t>(stp->word_length) + restlen + 1));
    if (spell_repl_to != nullptr) {
        std::memcpy(spell_repl_to, stp->word, static_cast<size_t>(stp->word_length));
        std::memcpy(spell_repl_to + stp->word_length, su->bad_text + stp->replaced_length, restlen);
        spell_repl_to[stp->word_length + restlen] = '\0';
    }
    size_t linelen = ulen(line);
    size_t tail = linelen - static_cast<size_t>(col) - static_cast<size_t>(stp->replaced_length);
    char_u *newline = static_cast<char_u *>(mem_alloc(linelen + static_cast<size_t>(stp->word_length) + 1));
    if (newline == nullptr)
        return;
    std::memcpy(newline, line, static_cast<size_t>(col));
    std::memcpy(newline + col, stp->word, static_cast<size_t>(stp->word_length));
    std::memcpy(newline + col + stp->word_length, line + col + stp->replaced_length, tail + 1);
    // The new line is freed here only when storing it failed; after success it must not be freed
    // or used here any more.
    if (!ml_set_line(wp->cursor.lnum, newline, 0)) {
        mem_free(newline);
        return;
    }
    wp->cursor.col = col;
    // The redo buffer gets a change of the inner word, the whole replacement typed literally, and
    // Escape, so "." makes the same change on another word.
    redobuf_reset();
    redobuf_add_string(reinterpret_cast<const char_u *>("ciw"));
    if (spell_repl_to != nullptr)
        redobuf_add_literal(static_cast<int>(ulen(spell_repl_to)), spell_repl_to);
    redobuf_add_key(KEY_ESC);
    chg_line_bytes(wp->cursor.lnum, col);
}

// z=: suggestions for the bad word under or after the cursor (or the
// Visual text); with a count that one is taken without a list.
void spell_suggest_interactive(int count)
{
    window_rec *wp = current_window;
    if (spell_not_enabled(wp))
        return;
    pos_rec prev_cursor = wp->cursor;
    int badlen = 0;
    if (normal_state.visual_active) {
        // The selection must lie within one line, since the bad text is handed on as a column and
        // a byte length.
        if (normal_state.visual_start.lnum != wp->cursor.lnum) {
            bell_ring();
            return;
        }
        // The selection may have been made in either direction; the cursor goes to its lower
        // column because the text to replace starts there.
        colnr_t from = normal_state.visual_start.col < wp->cursor.col ? normal_state.visual_start.col : wp->cursor.col;
        colnr_t to = normal_state.visual_start.col < wp->cursor.col ? wp->cursor.col : normal_state.visual_start.col;
        badlen = static_cast<int>(to - from + 1);
        wp->cursor.col = from;
        visual_mode_end();
    } else {
        int len = spell_find_next_bad(1, 1, 1, nullptr, wp);
        // A bad word that starts right of the old cursor column is not taken. The cursor goes back
        // and the word there is used, even if it is spelled well; badlen stays 0 in this branch.
        if (len == 0 || wp->cursor.col > prev_cursor.col) {
            wp->cursor = prev_cursor;
            const char_u *line = ml_get_cursor_line();
            const char_u *p = line + wp->cursor.col;
            // First back to the start of a word that touches the cursor, then forward over other
            // characters. In "foo, bar" a cursor on the blank at column 4 does not move back, as a
            // comma precedes it, and goes on to "bar" at column 5. Reaching the end of the line
            // means there is no word.
            while (p > line && spell_is_word_char_nmw(p - 1))
                --p;
            while (*p != '\0' && !spell_is_word_char_nmw(p))
                ++p;
            if (*p == '\0') {
                bell_flush_typeahead();
                bell_ring();
                return;
            }
            wp->cursor.col = static_cast<colnr_t>(p - line);
        }
    }
    // A private copy, as the search for suggestions reads from it and replace_with still needs the
    // old text after undo was saved. It is freed last, after the suggestions.
    char_u *line = str_dup(ml_get_cursor_line());
    if (line == nullptr)
        return;
    colnr_t col = wp->cursor.col;
    int need_cap = capital_needed_at(wp->cursor.lnum, col);
    // Two screen lines are kept for the heading and the prompt: with 24 lines at most 22
    // suggestions are asked for, or fewer when 'spellsuggest' has a lower number.
    int limit = static_cast<int>(opt_global.p_lines) - 2;
    if (spellsuggest_limit < limit)
        limit = spellsuggest_limit;
    suggestion_state_rec *su = static_cast<suggestion_state_rec *>(mem_alloc(sizeof(suggestion_state_rec)));
    if (su == nullptr) {
        mem_free(line);
        return;
    }
    suggestions_find(line + col, badlen, su, limit, 1, need_cap, 1);
    int selected = 0;
    if (su->suggestions.count == 0) {
        msg_show("Sorry, no suggestions");
    } else if (count > 0) {
        if (count > su->suggestions.count)
            msg_show_fmt("Sorry, only %ld suggestions", static_cast<long>(su->suggestions.count));
        else
            selected = count;
    } else {
        // Forgotten before the list is shown, so a cancelled choice leaves ":spellrepall" nothing
        // to repeat. With no suggestions, or a count too high, the earlier replacement stays.
        mem_free(spell_repl_from);
        mem_free(spell_repl_to);
        spell_repl_from = nullptr;
        spell_repl_to = nullptr;
        selected = list_and_ask(su);
    }
    // The range test comes first so that undo is saved only for a real choice, and the undo save
    // must come before the line changes. If either fails the cursor returns to where it was.
    if (selected > 0 && selected <= su->suggestions.count && u_save_cursor_line())
        replace_with(su, sug_at(su, selected - 1), line, col);
    else
        wp->cursor = prev_cursor;
    suggestions_free(su);
    mem_free(su);
    mem_free(line);
}

// ":spellrepall": the last z= replacement for every other whole-word
// occurrence in the buffer.
void ex_spellrepall(excmd_arg_rec *)
{
    if (spell_repl_from == nullptr || spell_repl_to == nullptr) {
        emsg_show("E752: No previous spell replacement");
        return;
    }
    window_rec *wp = current_window;
    // The from-text is taken literally: a backslash in it must not change
    // what the very-nomagic pattern means.
    char_u *escaped = str_dup_escaped(spell_repl_from, reinterpret_cast<const char_u *>("\\"));
    if (escaped == nullptr)
        return;
    // The pattern adds six characters, "\V\<" and "\>", and a NUL, so eight extra bytes are
    // enough.
    size_t plen = ulen(escaped) + 8;
    char_u *pat = static_cast<char_u *>(mem_alloc(plen));
    if (pat == nullptr) {
        mem_free(escaped);
        return;
    }
    std::snprintf(reinterpret_cast<char *>(pat), plen, "\\V\\<%s\\>", reinterpret_cast<char *>(escaped));
    mem_free(escaped);
    size_t fromlen = ulen(spell_repl_from), tolen = ulen(spell_repl_to);
    int16_t save_ws = opt_global.p_ws;
    // Wrapping is switched off so that the search ends at the last match of the buffer instead of
    // starting over at the top. Every way out of the loop leads to the line that restores the
    // option.
    opt_global.p_ws = 0;
    pos_rec save_cursor = wp->cursor;
    subst_state.subst_count = 0;
    subst_state.subst_line_count = 0;
    linenr_t prev_lnum = 0;
    pos_rec pos = {1, 0, 0};
    int options = SRCH_KEEP | SRCH_START;   // a match at the very start counts
    while (!interrupt_flag) {
        if (search_in_buffer(1, options, RE_LAST, 0, 1, pat, &pos, current_buffer, wp) == 0)
            break;
        options = SRCH_KEEP;
        wp->cursor = pos;
        if (!u_save_cursor_line())
            break;
        const char_u *line = ml_get_cursor_line();
        colnr_t col = pos.col;
        // A longer replacement may already stand here: with "foo" to become "foo bar", an existing
        // "foo bar" is left alone, or it would turn into "foo bar bar".
        if (!(tolen > fromlen && std::strncmp(reinterpret_cast<const char *>(line + col),
                                              reinterpret_cast<const char *>(spell_repl_to), tolen) == 0)) {
            size_t linelen = ulen(line);
            char_u *newline = static_cast<char_u *>(mem_alloc(linelen + tolen + 1));
            if (newline == nullptr)
                break;
            std::memcpy(newline, line, static_cast<size_t>(col));
            std::memcpy(newline + col, spell_repl_to, tolen);
            std::memcpy(newline + col + tolen, line + col + fromlen, linelen - static_cast<size_t>(col) - fromlen + 1);
            if (!ml_set_line(pos.lnum, newline, 0)) {
                mem_free(newline);
                break;
            }
            chg_line_bytes(pos.lnum, col);
            // Matches come in rising line order, so comparing with the line changed last is enough
            // to count each line once.
            if (pos.lnum != prev_lnum) {
                ++subst_state.subst_line_count;
                prev_lnum = pos.lnum;
            }
        }
        ++subst_state.subst_count;
        // Continues from the last byte of the replacement: a match at column 4 with 7 bytes put in
        // gives 11, then 10. Text just inserted is thus not matched again, and a word right behind
        // it is still found.
        pos.col = static_cast<colnr_t>(col + tolen);
        if (pos.col > 0)
            --pos.col;   // the next search starts after this position
    }
    mem_free(pat);
    opt_global.p_ws = save_ws;
    wp->cursor = save_cursor;
    if (subst_state.subst_count == 0)
        emsg_show_str(reinterpret_cast<const char_u *>("E753: Not found: %s"), spell_repl_from);
    else
        subst_report_counts(0);
}

// Fills out (char_u * items) with up to maxcount complete replacements for
// word, best first; returns their number.
int spell_collect_suggestions(grow_array_rec *out, const char_u *word, int maxcount, int need_cap, int interactive)
{
    // Set up before anything can fail, so the caller gets a valid empty list even when 0 is
    // returned.
    grow_array_init_sized(sizeof(char_u *), 10, out);
    suggestion_state_rec *su = static_cast<suggestion_state_rec *>(mem_alloc(sizeof(suggestion_state_rec)));
    if (su == nullptr)
        return 0;
    suggestions_find(word, 0, su, maxcount, 0, need_cap, interactive);
    size_t word_len = std::strlen(reinterpret_cast<const char *>(word));
    // Room for all items is reserved at once, so storing a string in the loop cannot fail; only
    // its own allocation can, and then that one suggestion is left out.
    if (!grow_array_reserve(su->suggestions.count, out)) {
        suggestions_free(su);
        mem_free(su);
        return 0;
    }
    for (int i = 0; i < su->suggestions.count; ++i) {
        suggestion_rec *stp = sug_at(su, i);
        // the text after the replaced part follows: "teh cat" gives "the cat"
        size_t rest = word_len > static_cast<size_t>(stp->replaced_length)
                          ? word_len - static_cast<size_t>(stp->replaced_length)
                          : 0;
        char_u *s = static_cast<char_u *>(mem_alloc(static_cast<size_t>(stp->word_length) + rest + 1));
        if (s == nullptr)
            continue;
        std::memcpy(s, stp->word, static_cast<size_t>(stp->word_length));
        std::memcpy(s + stp->word_length, word + stp->replaced_length, rest);
        s[stp->word_length + rest] = '\0';
        // The strings are separate copies that outlive su; freeing them and the array is up to the
        // caller.
        static_cast<char_u **>(out->data)[out->count++] = s;
    }
    suggestions_free(su);
    mem_free(su);
    return out->count;
}

// Where the word before col starts, for spelling completion; col itself
// when spell checking is off.
colnr_t spell_completion_start_col(colnr_t col)
{
    if (spell_not_enabled(current_window))
        return col;
    const char_u *line = ml_get_cursor_line();
    const char_u *p = line + col;
    // Two steps back: over characters that are not part of a word, then over the word itself. For
    // "helo, " with col 6 the first loop stops at 4 and the second at 0, so the word is found
    // although the cursor is past the punctuation.
    while (p > line && !spell_is_word_char_nmw(p - 1))
        --p;
    while (p > line && spell_is_word_char(p - 1, current_window))
        --p;
    return static_cast<colnr_t>(p - line);
}

// Remembers whether the word completed at col of the cursor line needs a
// capital.
void spell_completion_check_capital(colnr_t col)
{
    // Kept until the next call and read by spell_completion_matches, so this must run for the
    // word's start column before the matches are asked for.
    completion_needs_capital = static_cast<int16_t>(capital_needed_at(current_window->cursor.lnum, col));
}

// The suggestions for the typed word as completion matches (char_u *
// items of out); returns their number.
int spell_completion_matches(const char_u *word, grow_array_rec *out)
{
    return spell_collect_suggestions(out, word, SPELL_COMPLETE_MAX, completion_needs_capital, 1);
}
