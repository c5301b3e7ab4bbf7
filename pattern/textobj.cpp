// Text objects: a word, sentence, paragraph, bracket block, markup element
// or quoted string around the cursor, for an operator or to set or extend
// the Visual area ("aw", "i(", "at", "i\"" and the like).
#include <cstring>

#include "core/option_vars.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/window.h"
#include "editing.h"
#include "editing/cursorcol.h"
#include "editing/normal.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// Finds the two ends of a piece of text around the cursor and reports them in one of two ways.
// With no Visual area the start goes into oap and the cursor stays at the end; with one,
// visual_start and the cursor become the two ends and oap is left alone. An area that already
// spans text is usually extended, or gives way to a larger object. The cursor is also the working
// position of the searches, so the old ends are saved before it moves. The object functions return
// 0 on failure; the block and tag searches then put the cursor back, while the word search leaves
// it where it stopped.
static pos_rec &cur(void) { return current_window->cursor; }
static linenr_t last_line_nr(void) { return current_buffer->line_store.line_count; }
static int byte_at(const pos_rec &p) { return ml_get_in_curbuf(p.lnum)[p.col]; }
static int is_blank(int c) { return c == ' ' || c == '\t'; }
// With an exclusive selection the cursor stands one past the last selected character, so the
// objects step back before they examine the area and step on again when they set it.
static int sel_exclusive(void) { return opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'e'; }
// coladd is left out, so two positions on the same byte are equal whatever their virtual offset.
static int pos_eq(const pos_rec &a, const pos_rec &b) { return a.lnum == b.lnum && a.col == b.col; }

// A Visual area of one character counts as none: a new object is chosen.
static int visual_is_extended(void) { return normal_state.visual_active && !pos_eq(normal_state.visual_start, cur()); }

// Sets one end of the area; the caller places the cursor, which is the other end. Mode 0 keeps the
// current Visual mode.
static void visual_set_start(const pos_rec &start, int mode)
{
    normal_state.visual_start = start;
    normal_state.visual_start.coladd = 0;
    if (mode != 0)
        normal_state.visual_mode_char = (int16_t)mode;
    screen_request_redraw_curbuf(REDRAW_VISUAL);
}

int line_is_blank(linenr_t lnum)
{
    const char_u *p = ml_get_in_curbuf(lnum);
    while (is_blank(*p))
        ++p;
    return *p == 0;
}

// Steps left until the class changes, then one back to the right; column 0 also ends the search,
// so the line is never left. In "foo bar" from column 6 it reaches the blank at 3 and settles on
// 4. The class depends on search_state.word_motion_bigword, which the caller must have set.
void move_to_word_start_in_line(void)
{
    int cls = char_class_at_cursor();
    while (cur().col > 0) {
        --cur().col;
        if (char_class_at_cursor() != cls) {
            ++cur().col;
            break;
        }
    }
}

// ---- Words ----

int textobj_word(int32_t count, int include, int bigword, oparg_rec *oap)
{
    pos_rec start_pos = cur();
    int inclusive = 1;
    int include_white = 0;
    // Set here because the class tests below run before the first word motion, which would
    // otherwise be the one to set it.
    search_state.word_motion_bigword = (int16_t)bigword;
    cur().coladd = 0;
    // Taking the cursor back first lets an exclusive area of one character, such as start 3 and
    // cursor 4, count as no area below.
    if (normal_state.visual_active && sel_exclusive() && pos_lt(normal_state.visual_start, cur()))
        pos_prev_char_skip_eol(&cur());
    if (!visual_is_extended()) {
        move_to_word_start_in_line();
        start_pos = cur();
        // True for an a-word begun on white space (the white and the word after it) and for an
        // i-word begun on a word; both stop at a word end. The motion may stay put, so a
        // one-letter word is its own end.
        if ((char_class_at_cursor() == 0) == (include != 0)) {
            if (!motion_word_end_forward(1, bigword, 1, 1))
                return 0;
        } else {
            // The other two cases end just before the next word: an a-word takes its trailing
            // white, an i-word on white takes the white run. In "foo bar" from column 1 the motion
            // goes to 4 and the end becomes 3. Column 0 means the motion crossed into another
            // line, so the end goes back over the line break.
            motion_word_forward(1, bigword, 1);
            if (cur().col == 0)
                pos_prev_char_skip_eol(&cur());
            else
                --cur().col;
            if (include)
                include_white = 1;
        }
        if (normal_state.visual_active) {
            visual_set_start(start_pos, 0);
        } else {
            oap->start = start_pos;
            oap->motion_kind = 0;
        }
        // The object chosen above is the first of the count; the loop adds the others.
        --count;
    }
    for (; count > 0; --count) {
        inclusive = 1;
        // The cursor is the front end of the area, so the area grows backward.
        if (normal_state.visual_active && pos_lt(cur(), normal_state.visual_start)) {
            if (pos_prev_char_skip_eol(&cur()) == -1)
                return 0;
            // After one step back, this branch goes to a word start: an a-word from white takes
            // the white and the word before it, an i-word takes the word. The other branch finds
            // the previous word's end and steps one on, which takes a white run, for an a-word
            // together with the word after it.
            if ((include != 0) != (char_class_at_cursor() != 0)) {
                if (!motion_word_backward(1, bigword, 1))
                    return 0;
            } else {
                if (!motion_word_end_backward(1, bigword, 1))
                    return 0;
                pos_next_char_skip_eol(&cur());
            }
        } else {
            if (pos_next_char_skip_eol(&cur()) == -1)
                return 0;
            if ((include != 0) != (char_class_at_cursor() == 0)) {
                // A failed motion matters only while more objects are to come; for the last one
                // the text up to where the motion stopped is accepted.
                if (!motion_word_forward(1, bigword, 1) && count > 1)
                    return 0;
                // At column 0 there is no character to step back to in this line, so the end stays
                // here and is marked as not belonging to the object.
                if (cur().col == 0)
                    inclusive = 0;
                else
                    --cur().col;
            } else if (!motion_word_end_forward(1, bigword, 1, 1)) {
                return 0;
            }
        }
    }
    // An a-word with no white space after it takes the white space before
    // it, but never the indent.
    if (include_white && (char_class_at_cursor() != 0 || (cur().col == 0 && !inclusive))) {
        // The class test works on the cursor, so the end is parked here while the start is
        // examined. In "x foo" with the word at 2 to 4, the start moves back to 1.
        pos_rec end = cur();
        cur() = start_pos;
        if (cur().col > 0) {
            --cur().col;
            move_to_word_start_in_line();
            if (char_class_at_cursor() == 0 && cur().col > 0) {
                if (normal_state.visual_active)
                    normal_state.visual_start = cur();
                else
                    oap->start = cur();
            }
        }
        cur() = end;
    }
    if (normal_state.visual_active) {
        // When inclusive is 0 the cursor is already one past the end, and when the area grew
        // backward the cursor is its front, so neither case steps on.
        if (sel_exclusive() && inclusive && !pos_lt(cur(), normal_state.visual_start))
            ++cur().col;
        if (normal_state.visual_mode_char == 'V') {
            normal_state.visual_mode_char = 'v';
            statusline_state.mode_msg_dirty = 1;
        }
    } else {
        oap->inclusive = (int16_t)inclusive;
    }
    return 1;
}

// ---- Sentences ----

// Extends a Visual area by count sentences (twice as many steps for an
// a-sentence) from its cursor end; start is where the cursor was and pos a
// position the caller derived from it.
static void sentence_extend(pos_rec start, pos_rec pos, int64_t count, int include)
{
    int at_start;
    // On entry the cursor has already gone to the next sentence start, while start still holds
    // where it was.
    if (pos_lt(start, normal_state.visual_start)) {
        // the cursor is at the start of the area: in the white before a
        // sentence, inside one, or at its start?
        at_start = 1;
        // If nothing but blanks lies between the character before the old position and the next
        // sentence, the old end was in the white before a sentence and at_start stays 1.
        pos_prev_char_skip_eol(&pos);
        while (pos_lt(pos, cur())) {
            if (!is_blank(byte_at(pos))) {
                at_start = 0;
                break;
            }
            if (pos_next_char_skip_eol(&pos) == -1)
                break;
        }
        // One sentence back and landing on the old position means it was a sentence start.
        // Otherwise the cursor goes forward again, so that the loop's first step back lands on the
        // start of the sentence it was in.
        if (!at_start) {
            motion_by_sentence(-1, 1);
            if (pos_eq(cur(), start))
                at_start = 1;
            else
                motion_by_sentence(1, 1);
        }
        // A sentence and the white next to it are two steps; the loop alternates between them
        // through at_start.
        if (include)
            count *= 2;
        // at the buffer's first sentence the steps only alternate
        pos_rec back1 = {0, 0, 0}, back2 = {0, 0, 0};
        while (count-- > 0 && !interrupt_flag) {
            if (at_start)
                skip_back_to_first_blank(&cur());
            if (!at_start || (!include && !is_blank(byte_at(cur()))))
                motion_by_sentence(-1, 1);
            at_start = !at_start;
            count = sentence_count_left(count, &back1, &back2);
        }
        return;
    }
    // the cursor is at the end: just before a sentence, in or before the
    // white before one, or inside one
    pos_next_char_skip_eol(&pos);
    // If the next sentence begins right after the old end, counting starts from there. If text
    // lies between, the cursor returns to the start of that sentence; if only blanks do, it
    // returns to the old position and counting starts with the white.
    at_start = 1;
    if (!pos_eq(pos, cur())) {
        at_start = 0;
        while (pos_lt(pos, cur())) {
            if (!is_blank(byte_at(pos))) {
                at_start = 1;
                break;
            }
            if (pos_next_char_skip_eol(&pos) == -1)
                break;
        }
        if (at_start)
            motion_by_sentence(-1, 1);
        else
            cur() = start;
    }
    if (include)
        count *= 2;
    sentence_forward_to_white(count, at_start);
    if (sel_exclusive())
        ++cur().col;
}

int textobj_sentence(int32_t count, int include, oparg_rec *oap)
{
    pos_rec start_pos = cur();
    pos_rec pos = start_pos;
    int extend = visual_is_extended();
    motion_by_sentence(1, 1);
    if (extend) {
        sentence_extend(start_pos, pos, count, include);
        return 1;
    }
    int start_blank = 0;
    // From the blanks before a sentence the object starts on those blanks.
    while (is_blank(byte_at(pos)))
        if (pos_next_char_skip_eol(&pos) == -1)
            break;
    // The cursor is at the next sentence start and pos has been moved past blanks. If they meet,
    // the old position was in the white before that sentence.
    if (pos_eq(pos, cur())) {
        start_blank = 1;
        skip_back_to_first_blank(&start_pos);
    } else {
        motion_by_sentence(-1, 1);
        start_pos = cur();
    }
    // An a-sentence needs a step for the text and one for the white; doubling in 64 bits keeps a
    // large count from overflowing. For an i-sentence a white run is an object by itself, so from
    // blanks with count 1 the steps are 0 and the end is just before the next sentence.
    int64_t steps = include ? 2 * static_cast<int64_t>(count) : count - (start_blank ? 1 : 0);
    if (steps > 0) {
        sentence_forward_to_white(steps, 1);
        if (interrupt_flag)
            return 0;
    } else {
        pos_prev_char_skip_eol(&cur());
    }
    if (include) {
        // An object that began with white gives up the white behind its last sentence. One that
        // began with text and found no white behind it takes the white in front instead.
        if (start_blank) {
            skip_back_to_first_blank(&cur());
            if (is_blank(byte_at(cur())))
                pos_prev_char_skip_eol(&cur());
        } else if (!is_blank(byte_at(cur()))) {
            skip_back_to_first_blank(&start_pos);
        }
    }
    if (normal_state.visual_active) {
        // a lone blank before a sentence must not keep the area stuck
        if (pos_eq(start_pos, cur())) {
            sentence_extend(start_pos, pos, count, include);
            return 1;
        }
        if (sel_exclusive())
            ++cur().col;
        visual_set_start(start_pos, 'v');
    } else {
        // The end is given as the position after the last character. At the end of the buffer
        // there is none, so the last character itself is the end and is included.
        if (pos_next_char_skip_eol(&cur()) == -1)
            oap->inclusive = 1;
        else
            oap->inclusive = 0;
        oap->start = start_pos;
        oap->motion_kind = 0;
    }
    return 1;
}

// ---- Paragraphs ----

// Extends a Visual area of several lines by count paragraphs from line lnum.
static int paragraph_extend(linenr_t lnum, int32_t count, int include)
{
    int dir = lnum < normal_state.visual_start.lnum ? -1 : 1;
    // The last line the area can grow to in this direction. When it is reached with count left,
    // the result is 0, but the cursor still moves to the furthest line found.
    linenr_t edge = dir < 0 ? 1 : last_line_nr();
    int ok = 1;
    while (--count >= 0) {
        if (lnum == edge) {
            ok = 0;
            break;
        }
        int prev_white = -1;
        // An a-paragraph takes a text run and a white run in whichever order they come; an
        // i-paragraph leaves after the first.
        for (int run = 0; run < 2; ++run) {
            lnum += dir;
            int white = line_is_blank(lnum);
            // Two text runs can meet without white between them where a new paragraph or section
            // starts. The second is not part of this object, so the step into it is undone.
            if (prev_white == white) {
                lnum -= dir;
                break;
            }
            while (lnum != edge) {
                // A line that starts a paragraph belongs to the text below it. Going down, the run
                // stops before such a line; going up, it stops on it.
                if (white != line_is_blank(lnum + dir)
                    || (!white && line_starts_para_or_section(lnum + (dir > 0 ? 1 : 0), 0, 0)))
                    break;
                lnum += dir;
            }
            if (!include || lnum == edge)
                break;
            prev_white = white;
        }
    }
    cur().lnum = lnum;
    cur().col = 0;
    return ok;
}

int textobj_paragraph(int32_t count, int include, int type, oparg_rec *oap)
{
    if (type == 'S')
        return 0;
    linenr_t start = cur().lnum;
    linenr_t last = last_line_nr();
    // Only the lines are compared: an area within one line is replaced by a new object, whatever
    // its columns.
    if (normal_state.visual_active && start != normal_state.visual_start.lnum)
        return paragraph_extend(start, count, include);
    int white_in_front = line_is_blank(start);
    while (start > 1) {
        if (white_in_front) {
            if (!line_is_blank(start - 1))
                break;
        } else if (line_is_blank(start - 1) || line_starts_para_or_section(start, 0, 0)) {
            break;
        }
        --start;
    }
    linenr_t end = start;
    while (end <= last && line_is_blank(end))
        ++end;
    --end;
    int32_t i = count;
    // For an i-paragraph the white run around the cursor is itself the first object.
    if (!include && white_in_front)
        --i;
    while (--i >= 0) {
        if (end == last)
            return 0;
        int do_white = !include && line_is_blank(end + 1);
        if (include || !do_white) {
            ++end;
            while (end < last && !line_is_blank(end + 1) && !line_starts_para_or_section(end + 1, 0, 0))
                ++end;
        }
        // White in front already belongs to this a-paragraph, so the white after its last text is
        // left out.
        if (i == 0 && white_in_front && include)
            break;
        if (include || do_white)
            while (end < last && line_is_blank(end + 1))
                ++end;
    }
    // Without white behind the text, the a-paragraph takes the blank lines in front.
    if (!white_in_front && !line_is_blank(end) && include)
        while (start > 1 && line_is_blank(start - 1))
            --start;
    if (normal_state.visual_active) {
        // A linewise area of one line that already starts the object would gain nothing from a
        // one-line paragraph, so repeating the command extends it.
        if (normal_state.visual_mode_char == 'V' && start == cur().lnum)
            return paragraph_extend(start, count, include);
        pos_rec s = {start, 0, 0};
        visual_set_start(s, 'V');
        screen_draw_mode_msg();
    } else {
        oap->start.lnum = start;
        oap->start.col = 0;
        oap->start.coladd = 0;
        oap->motion_kind = 1;
    }
    cur().lnum = end;
    cur().col = 0;
    return 1;
}

// ---- Bracket blocks ----

// The unmatched bracket c around the cursor with quotes and comments
// ignored (plain matching), or with the usual rules when plain is off.
static pos_rec *find_block_end(int c, int plain)
{
    static char_u plain_cpo[] = "%";
    char_u *saved = opt_global.p_cpo;
    // The option is switched for this one search. It is put back before returning, found or not,
    // so the static text does not stay behind as the option's value.
    if (plain)
        opt_global.p_cpo = plain_cpo;
    pos_rec *pos = find_matching_pair_simple(c, nullptr);
    opt_global.p_cpo = saved;
    return pos;
}

int textobj_block(int32_t count, int include, int open, int close, oparg_rec *oap)
{
    pos_rec old_pos = cur(), old_start = cur(), old_end = cur();
    cur().coladd = 0;
    if (!visual_is_extended()) {
        mark_save_context();
        // From the indent in front of a "{" the cursor moves on to the text, so that block is the
        // one found.
        if (open == '{')
            while (cursor_in_indent(1))
                if (pos_next_char(&cur()) != 0)
                    break;
        // The search looks for a bracket around the cursor, so a cursor on the opening bracket
        // steps inside to pick that block.
        if (byte_at(cur()) == open)
            ++cur().col;
    } else if (pos_lt(normal_state.visual_start, cur())) {
        old_start = normal_state.visual_start;
        cur() = normal_state.visual_start;
    } else {
        old_end = normal_state.visual_start;
    }
    pos_rec start_pos = cur();
    pos_rec *pos = nullptr;
    // Each round starts on the bracket found before and goes one level out, so a count of 2 gives
    // the second enclosing block. Too few levels make the whole object fail.
    while (--count >= 0) {
        pos = find_block_end(open, 1);
        if (pos == nullptr)
            break;
        cur() = start_pos = *pos;
    }
    pos_rec *end_pos = pos != nullptr ? find_block_end(close, 0) : nullptr;
    if (end_pos == nullptr) {
        cur() = old_pos;
        return 0;
    }
    cur() = *end_pos;
    int sol = 0;
    while (!include) {
        pos_next_char_skip_eol(&start_pos);
        // A closing bracket in column 0, or for "{" one with just indent before it, means the
        // inner text ends with a line break. sol records this, as the step back goes past that
        // break.
        sol = cur().col == 0;
        pos_prev_char_skip_eol(&cur());
        if (open == '{') {
            while (cursor_in_indent(1)) {
                sol = 1;
                if (pos_prev_char_skip_eol(&cur()) != 0)
                    break;
            }
        }
        // In Visual mode an object no larger than the area gives way to the
        // next larger block.
        if (normal_state.visual_active && !pos_lt(start_pos, old_start) && !pos_lt(old_end, cur())) {
            // In "((abc))" with 2 to 4 selected, the search restarts at column 1, finds the outer
            // pair at 0 and 6, and the next round shrinks that to 1 to 5. The loop repeats until
            // the block is larger than the area.
            cur() = old_start;
            pos_prev_char_skip_eol(&cur());
            pos = find_block_end(open, 1);
            if (pos == nullptr) {
                cur() = old_pos;
                return 0;
            }
            cur() = start_pos = *pos;
            end_pos = find_block_end(close, 0);
            if (end_pos == nullptr) {
                cur() = old_pos;
                return 0;
            }
            cur() = *end_pos;
        } else {
            break;
        }
    }
    // For "()" at columns 3 and 4 the start has moved to 4 and the end to 3. An operator gets an
    // empty range at 4; a Visual area cannot be empty, so that case fails.
    if (!include && pos_lt(cur(), start_pos)) {
        // an empty block: nothing inside the brackets
        if (normal_state.visual_active) {
            cur() = old_pos;
            return 0;
        }
        cur() = start_pos;
        oap->start = start_pos;
        oap->motion_kind = 0;
        oap->inclusive = 0;
        return 1;
    }
    if (normal_state.visual_active) {
        if (sel_exclusive())
            ++cur().col;
        if (sol && byte_at(cur()) != 0)
            pos_next_char(&cur());
        visual_set_start(start_pos, 'v');
        screen_draw_mode_msg();
    } else {
        oap->start = start_pos;
        oap->motion_kind = 0;
        if (sol) {
            // Moving to the next line and leaving that position out makes the range take in the
            // last line break of the block.
            pos_next_char_skip_eol(&cur());
            oap->inclusive = 0;
        } else {
            oap->inclusive = 1;
        }
    }
    return 1;
}

// ---- Markup tags ----

// A tag read at a "<": its kind, its name and the position of its ">".
struct markup_tag {
    int is_end;            // "</name>"
    const char_u *name;    // in the line of the "<"
    // The name is not terminated but runs on into the rest of the line, so comparisons go by this
    // length.
    int name_len;
    pos_rec close;         // the ">"
};

// Reads the tag whose "<" is at pos; FALSE when it is no start or end tag
// (an empty-element tag "<x/>", a comment "<!", an unclosed tag).
static int markup_tag_at(const pos_rec &pos, markup_tag *tag)
{
    const char_u *line = ml_get_in_curbuf(pos.lnum);
    const char_u *p = line + pos.col;
    if (*p != '<')
        return 0;
    tag->is_end = p[1] == '/';
    const char_u *n = p + 1 + tag->is_end;
    tag->name = n;
    // In a start tag "/" also ends the name, so "<br/>" gives "br". The attributes are passed over
    // by the search for ">" below.
    while (*n != 0 && *n != '>' && !is_blank(*n) && !(tag->is_end == 0 && *n == '/'))
        ++n;
    tag->name_len = (int)(n - tag->name);
    if (tag->name_len == 0 || tag->name[0] == '!')
        return 0;
    pos_rec q = pos;
    // Keeps the last character before the ">", ignoring line ends, so an empty-element tag is
    // recognised even when its "/" and ">" are on different lines.
    int prev = 0;
    for (;;) {
        int c = byte_at(q);
        if (c == '>')
            break;
        if (c != 0)
            prev = c;
        if (pos_next_char(&q) == -1)
            return 0;
    }
    if (!tag->is_end && prev == '/')
        return 0;
    tag->close = q;
    return 1;
}

static int tag_names_equal(const markup_tag &a, const markup_tag &b)
{
    // The lengths are compared first, so "a" does not match the beginning of "abbr". Case is
    // ignored.
    return a.name_len == b.name_len && strncasecmp(reinterpret_cast<const char *>(a.name),
                                                   reinterpret_cast<const char *>(b.name), (size_t)a.name_len) == 0;
}

// Walks from pos (back when dir < 0) for the tag that closes the nesting:
// back, an unmatched start tag (end tags nest); forward, the end tag of
// start's name (start tags of that name nest).  The name is compared as
// text, never read as a pattern.  FALSE when there is none.
static int find_pair_tag(pos_rec pos, int dir, const markup_tag *start, pos_rec *found, markup_tag *tag)
{
    int depth = 0;
    // The step comes before the test, so a tag at pos itself is not considered. This lets a caller
    // continue outward from the start tag it has just found.
    while ((dir < 0 ? pos_prev_char(&pos) : pos_next_char(&pos)) != -1) {
        markup_tag t{};
        if (byte_at(pos) != '<' || !markup_tag_at(pos, &t) || (start != nullptr && !tag_names_equal(t, *start)))
            continue;
        // Going back over "<a><b></b>", "</b>" raises depth to 1, "<b>" lowers it to 0 and "<a>"
        // is then the unmatched one.
        if (t.is_end == (dir < 0)) {
            ++depth;
        } else if (depth == 0) {
            *found = pos;
            *tag = t;
            return 1;
        } else {
            --depth;
        }
    }
    return 0;
}

static int find_unmatched_start_tag(pos_rec pos, pos_rec *found, markup_tag *tag)
{
    return find_pair_tag(pos, -1, nullptr, found, tag);
}

static int find_end_tag(const markup_tag &start, pos_rec *found, markup_tag *tag)
{
    return find_pair_tag(start.close, 1, &start, found, tag);
}

// TRUE when the cursor is inside a start tag (end_tag 0) or an end tag.
static int in_markup_tag(int end_tag, pos_rec *lt_pos)
{
    const char_u *line = ml_get_cursor_line();
    int col = cur().col;
    while (col >= 0 && line[col] != '<') {
        // A ">" left of the cursor closes a tag before it, but one under the cursor still belongs
        // to the tag.
        if (line[col] == '>' && col != (int)cur().col)
            return 0;
        --col;
    }
    if (col < 0)
        return 0;
    pos_rec p = {cur().lnum, (colnr_t)col, 0};
    markup_tag t;
    if (!markup_tag_at(p, &t) || t.is_end != end_tag)
        return 0;
    *lt_pos = p;
    return 1;
}

int textobj_tag(int32_t count, int include, oparg_rec *oap)
{
    pos_rec old_pos = cur(), old_start = cur(), old_end = cur();
    cur().coladd = 0;
    if (!visual_is_extended()) {
        mark_save_context();
        while (cursor_in_indent(1))
            if (pos_next_char(&cur()) != 0)
                break;
        pos_rec lt;
        markup_tag t{};
        if (in_markup_tag(0, &lt) && markup_tag_at(lt, &t)) {
            // From the ">" the backward walk meets this tag's own "<" first, so this element is
            // chosen.
            cur() = t.close;
        } else if (in_markup_tag(1, &lt)) {
            // Standing before the "</" keeps the end tag from being counted as nesting, so the
            // walk finds the start tag it belongs to.
            cur() = lt;
            pos_prev_char(&cur());
            old_end = cur();
        }
    } else if (pos_lt(normal_state.visual_start, cur())) {
        old_start = normal_state.visual_start;
        cur() = normal_state.visual_start;
    } else {
        old_end = normal_state.visual_start;
    }
    for (;;) {
        pos_rec start_pos, end_pos;
        markup_tag stag = {}, etag = {};
        int matched = 0;
        for (int32_t n = count; n > 0; --n) {
            if (!find_unmatched_start_tag(cur(), &start_pos, &stag)) {
                cur() = old_pos;
                return 0;
            }
            cur() = start_pos;
        }
        matched = find_end_tag(stag, &end_pos, &etag);
        if (!matched || pos_lt(etag.close, old_end)) {
            // an unclosed start tag or one that ends before the old area:
            // the enclosing element is wanted
            count = 1;
            // The search goes on from the rejected start tag, so each retry moves outward and ends
            // when no start tag is left. The count was used up on the way here.
            cur() = start_pos;
            continue;
        }
        pos_rec obj_start, obj_end;
        int empty = 0;
        if (include) {
            obj_start = start_pos;
            obj_end = etag.close;
        } else {
            // The inner part starts on the first character after the ">".
            // For an operator that is not empty it starts one plain step
            // past the ">": at a line end with that line break, so that
            // deleting content that fills whole lines leaves no empty line
            // between the tags.
            obj_start = stag.close;
            pos_next_char_skip_eol(&obj_start);
            obj_end = end_pos;
            pos_prev_char(&obj_end);
            // In "<a></a>" the start is column 3 and the end, one before the "</", is 2, which
            // marks the element as empty.
            empty = pos_lt(obj_end, obj_start);
            if (!empty && !normal_state.visual_active) {
                obj_start = stag.close;
                pos_next_char(&obj_start);
            }
            // The inner part is already selected, so repeating the command takes the same element
            // with its tags.
            if (normal_state.visual_active && !empty && pos_eq(obj_start, old_start) && pos_eq(obj_end, old_end)) {
                include = 1;
                cur() = old_start;
                count = 1;
                continue;
            }
        }
        if (normal_state.visual_active) {
            if (empty) {
                cur() = old_pos;
                return 0;
            }
            cur() = obj_end;
            if (sel_exclusive())
                ++cur().col;
            visual_set_start(obj_start, 'v');
            screen_draw_mode_msg();
        } else if (empty) {
            cur() = obj_start;
            oap->start = obj_start;
            oap->motion_kind = 0;
            oap->inclusive = 0;
        } else {
            cur() = obj_end;
            oap->start = obj_start;
            oap->motion_kind = 0;
            oap->inclusive = 1;
        }
        return 1;
    }
}

// ---- Quoted strings ----

static int is_escape(const char_u *escape, int c) { return c != 0 && escape != nullptr && std::strchr(reinterpret_cast<const char *>(escape), c) != nullptr; }

int quote_find_next(const char_u *line, int col, int quote, const char_u *escape)
{
    for (;; ++col) {
        int c = line[col];
        if (c == 0)
            return -1;
        // An escape hides the character after it, except at the line end, where skipping would
        // pass the terminator. With a backslash as escape, the search in a\"b" skips the quote at
        // 2 and returns 4.
        if (is_escape(escape, c) && line[col + 1] != 0)
            ++col;
        else if (c == quote)
            return col;
    }
}

// Looks left of col, not at it. The result 0 can mean a quote in column 0 or no quote, so callers
// must check the character there.
int quote_find_prev(const char_u *line, int col, int quote, const char_u *escape)
{
    while (col > 0) {
        --col;
        // An odd number of escapes in front means this character is escaped, and the search jumps
        // over them; with an even number they escape one another and the quote counts.
        int n = 0;
        while (col - n > 0 && is_escape(escape, line[col - n - 1]))
            ++n;
        if (n & 1) {
            col -= n;
            continue;
        }
        if (line[col] == quote)
            return col;
    }
    return 0;
}

// The quote pair, counted from the line start, that holds column ref:
// FALSE when none does.
static int quote_pair_around(const char_u *line, int ref, int quote, const char_u *escape, int *first, int *second)
{
    int from = 0;
    for (;;) {
        *first = quote_find_next(line, from, quote, nullptr);
        if (*first < 0 || *first > ref)
            return 0;
        *second = quote_find_next(line, *first + 1, quote, escape);
        if (*second < 0)
            return 0;
        if (ref <= *second)
            return 1;
        // Pairs do not overlap: in "a" b "c" the pairs are 0 to 2 and 6 to 8, so column 4, between
        // two strings, is in none.
        from = *second + 1;
    }
}

int textobj_quote(int32_t count, int include, int quote, oparg_rec *oap)
{
    const char_u *line = ml_get_cursor_line();
    const char_u *escape = current_buffer->p_quoteescape;
    int col = (int)cur().col;
    int empty = 1, before = 0, inside_quotes = 0, selected_quote = 0;
    if (normal_state.visual_active) {
        if (normal_state.visual_start.lnum != cur().lnum)
            return 0;
        before = pos_lt(normal_state.visual_start, cur());
        if (sel_exclusive() && before)
            pos_prev_char_skip_eol(&cur());
        empty = pos_eq(normal_state.visual_start, cur());
    }
    if (!empty) {
        // does the area span exactly the text between two quotes, and does
        // it hold a quote?
        int lo = before ? (int)normal_state.visual_start.col : (int)cur().col;
        int hi = before ? (int)cur().col : (int)normal_state.visual_start.col;
        // For "abc" with 1 to 3 selected, columns 0 and 4 hold the quotes. The test of line[hi]
        // keeps the look at hi + 1 inside the line.
        inside_quotes = lo > 0 && line[lo - 1] == quote && line[hi] != 0 && line[hi + 1] == quote;
        for (int i = lo; i <= hi && line[i] != 0; ++i)
            if (line[i] == quote) {
                selected_quote = 1;
                break;
            }
    }
    int first, second;
    if (!empty && line[col] == quote) {
        // on a quote of a selection: the next or previous string
        if (before) {
            first = quote_find_next(line, col + 1, quote, nullptr);
            if (first < 0)
                return 0;
            second = quote_find_next(line, first + 1, quote, escape);
            // With just one more quote in the line, the quote under the cursor opens the string
            // and that one closes it.
            if (second < 0) {
                second = first;
                first = col;
            }
        } else {
            second = quote_find_prev(line, col, quote, nullptr);
            if (line[second] != quote)
                return 0;
            first = quote_find_prev(line, second, quote, escape);
            if (line[first] != quote) {
                first = second;
                second = col;
            }
        }
    } else if (line[col] == quote || !empty) {
        // A quote alone does not show whether it opens or closes a string, so pairs are counted
        // from the line start. If no quote follows, ref is -1, which no pair holds.
        int ref = col;
        if (!empty)
            ref = before ? quote_find_next(line, col, quote, nullptr) : quote_find_prev(line, col, quote, nullptr);
        if (!quote_pair_around(line, ref, quote, escape, &first, &second))
            return 0;
    } else {
        first = quote_find_prev(line, col, quote, escape);
        // With no quote before the cursor, the first string after it in the line is used.
        if (line[first] != quote) {
            first = quote_find_next(line, col, quote, nullptr);
            if (first < 0)
                return 0;
        }
        second = quote_find_next(line, first + 1, quote, escape);
        if (second < 0)
            return 0;
    }
    int start = first, end = second;
    if (include) {
        // White after the string is preferred; white before it is taken only when there is none
        // after.
        if (is_blank(line[end + 1])) {
            while (is_blank(line[end + 1]))
                ++end;
        } else {
            while (start > 0 && is_blank(line[start - 1]))
                --start;
        }
    }
    // an i-quote repeated on its own area takes the quotes; so does a count
    if (!include && count < 2 && (empty || !inside_quotes))
        ++start;
    pos_rec sp = {cur().lnum, (colnr_t)start, 0};
    // Tells whether the closing quote belongs to the object. If not, the cursor stays on that
    // quote as an exclusive end: in x = "ab" the i-quote runs from 5 up to but not including 7.
    int step_on = include || count > 1 || (!empty && inside_quotes);
    if (!normal_state.visual_active) {
        oap->start = sp;
        oap->motion_kind = 0;
        cur().col = (colnr_t)end;
        oap->inclusive = 0;
        if (step_on) {
            if (line[end + 1] == 0)
                oap->inclusive = 1;   // the string ends the line
            else
                ++cur().col;
        }
        return 1;
    }
    pos_rec old_start = normal_state.visual_start;
    // The start moves for a new object, or when a forward area has not yet taken in a quote. Once
    // it begins on or next to a quote without filling a string, the start stays and only the other
    // end grows.
    if (empty || (before && !selected_quote
                  && (inside_quotes || (line[old_start.col] != quote
                                        && (old_start.col == 0 || line[old_start.col - 1] != quote)))))
        visual_set_start(sp, 0);
    cur().col = (colnr_t)end;
    if (step_on && line[end] != 0)
        ++cur().col;
    // The cursor is one past the last wanted character here, which suits an exclusive selection;
    // otherwise it goes one back.
    if (empty || before) {
        if (!sel_exclusive())
            pos_prev_char_skip_eol(&cur());
    } else {
        // the area grows backward: the cursor goes to the string's start
        if (inside_quotes
            || (!selected_quote && line[old_start.col] != quote
                && (line[old_start.col] == 0 || line[old_start.col + 1] != quote))) {
            pos_prev_char_skip_eol(&cur());
            normal_state.visual_start = cur();
        }
        cur().col = (colnr_t)start;
    }
    if (normal_state.visual_mode_char == 'V') {
        normal_state.visual_mode_char = 'v';
        statusline_state.mode_msg_dirty = 1;
    }
    screen_request_redraw_curbuf(REDRAW_VISUAL);
    return 1;
}
