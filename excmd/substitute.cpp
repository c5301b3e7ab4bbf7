// ":substitute" (with ":&" and ":~"): replaces the matches of a pattern in
// a range of lines by an expanded substitute string, asking for each one,
// counting only or printing the last changed line; ":global" and
// ":vglobal": run an Ex command on every line that does (or does not)
// match. Both keep their state between commands.
#include "excmd/substitute.h"

#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_complete.h"
#include "editing/farsi.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/lineprint.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "script/funcs.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/infofile.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"
#include "syntax/highlight.h"

subst_state_rec subst_state;
// The last replacement was typed while an encrypted buffer was loaded.
static int16_t subst_last_secret;

void subst_state_reset(void)
{
    mem_free(subst_state.subst_last_text);
    subst_state = subst_state_rec{};
    subst_last_secret = 0;
}

// The command index of ":~".
static_assert(CMD_tilde == 503);

// Spare bytes allocated beyond what the new text of a line needs.
constexpr uint32_t SUBST_SPARE = 50;
// A previous match column that no match can have.
constexpr colnr_t NO_PREV_MATCH = MAXCOL;
// The character typed for CTRL-E and CTRL-Y, CTRL-C and Esc.
constexpr int CTRL_E_KEY = 5, CTRL_Y_KEY = 25, CTRL_C_KEY = 3, ESC_KEY = 27;

// ---- The new text of a line ----

// The text that replaces one buffer line: bytes, and the offsets where a
// "\r" of the substitute string splits it into lines.
struct subst_text_rec {
    char_u *data;
    uint32_t len;
    uint32_t alloc;
    int32_t *splits;
    int32_t split_count;
    int32_t split_alloc;
};

static void text_clear(subst_text_rec *t)
{
    mem_free(t->data);
    mem_free(t->splits);
    *t = subst_text_rec{};
}

// Room for more bytes; FALSE after E340 or when out of memory.
static int text_reserve(subst_text_rec *t, uint32_t more)
{
    uint32_t need = t->len + more + 1;
    if (need <= t->alloc)
        return 1;
    uint32_t want = need + SUBST_SPARE + t->len / 2;
    if (want > static_cast<uint32_t>(ML_MAX_LINE_LEN) + 1)
        want = need;
    if (need > static_cast<uint32_t>(ML_MAX_LINE_LEN) + 1) {
        emsg_show("E340: Line is becoming too long");
        return 0;
    }
    char_u *p = static_cast<char_u *>(lalloc(want, 1));
    if (p == nullptr)
        return 0;
    if (t->len > 0)
        std::memcpy(p, t->data, t->len);
    mem_free(t->data);
    t->data = p;
    t->alloc = want;
    return 1;
}

static int text_add(subst_text_rec *t, const char_u *s, uint32_t n)
{
    if (!text_reserve(t, n))
        return 0;
    if (n > 0)
        std::memcpy(t->data + t->len, s, n);
    t->len += n;
    t->data[t->len] = '\0';
    return 1;
}

static int text_add_split(subst_text_rec *t)
{
    if (t->split_count == t->split_alloc) {
        int32_t n = t->split_alloc == 0 ? 8 : t->split_alloc * 2;
        int32_t *p = static_cast<int32_t *>(lalloc_items(static_cast<size_t>(n), sizeof(int32_t), 1));
        if (p == nullptr)
            return 0;
        if (t->split_count > 0)
            std::memcpy(p, t->splits, static_cast<size_t>(t->split_count) * sizeof(int32_t));
        mem_free(t->splits);
        t->splits = p;
        t->split_alloc = n;
    }
    t->splits[t->split_count++] = static_cast<int32_t>(t->len);
    return 1;
}

// Adds an expanded substitute piece: a backslash followed by a byte is that
// byte; a carriage return splits the line.
static int text_add_piece(subst_text_rec *t, const char_u *piece)
{
    for (const char_u *p = piece; *p != '\0'; ++p) {
        if (*p == '\\' && p[1] != '\0') {
            ++p;
            if (!text_add(t, p, 1))
                return 0;
        } else if (*p == '\r') {
            if (!text_add_split(t))
                return 0;
        } else if (!text_add(t, p, 1)) {
            return 0;
        }
    }
    return 1;
}

// ---- One run of ":s" ----

struct subst_run_rec {
    regmmatch_rec rm;
    const char_u *sub;       // the substitute string ("~" expanded)
    linenr_t line2;          // moves as lines come and go
    linenr_t first_changed;  // 0 until a line changed without asking
    linenr_t last_changed;
    linenr_t lines_added;    // by splits and joins, for the change record
    int16_t quit;            // "q" or an error ended the command
    int16_t matched;         // some match was found (declined or not)
    int16_t context_set;     // the previous-context mark was set
    int16_t failed;          // undo or memory failed
};

// Replaces line lnum (and the del lines below it) by the new text, split
// at its split points. The number of lines the text became, or -1.
static linenr_t store_line(subst_run_rec *run, linenr_t lnum, subst_text_rec *t, linenr_t del)
{
    if (!u_save_range(lnum - 1, lnum + del + 1)) {
        run->failed = 1;
        return -1;
    }
    int32_t from = 0;
    linenr_t at = lnum;
    for (int32_t i = 0; i < t->split_count; ++i) {
        int32_t to = t->splits[i];
        char_u *piece = str_dup_len(static_cast<uint32_t>(to - from), t->data + from);
        if (piece == nullptr || !ml_insert_line(at - 1, piece, 0, 0)) {
            mem_free(piece);
            run->failed = 1;
            return -1;
        }
        mem_free(piece);
        mark_shift_lines(at, MAXLNUM, 1, 0);
        ++at;
        from = to;
    }
    char_u *last = str_dup_len(t->len - static_cast<uint32_t>(from), t->data + from);
    if (last == nullptr) {
        run->failed = 1;
        return -1;
    }
    ml_set_line(at, last, 0);
    for (linenr_t i = 0; i < del; ++i)
        ml_remove_line(at + 1, 0);
    if (del > 0)
        mark_shift_lines(at + 1, at + del, MAXLNUM, -del);
    linenr_t added = t->split_count - del;
    run->line2 += added;
    if (subst_state.subst_do_ask) {
        chg_lines_range(lnum, 0, lnum + del + 1, added);
    } else {
        if (run->first_changed == 0 || run->first_changed > lnum)
            run->first_changed = lnum;
        run->last_changed = at;
        run->lines_added += added;
    }
    return t->split_count + 1;
}

// Asks about the match at lnum; 'y', 'n', 'a', 'l' or 'q'.
static int ask_about_match(subst_run_rec *run, linenr_t lnum, colnr_t start, colnr_t end_col, linenr_t end_l)
{
    window_rec *wp = current_window;
    wp->cursor.lnum = lnum;
    wp->cursor.col = start;
    for (;;) {
        int c;
        if (main_state.ex_mode_flag) {
            // The line, a row of "^" under the match and the answer line.
            print_line_msg(lnum, subst_state.subst_do_number, subst_state.subst_do_list);
            msg_begin();
            const char_u *line = ml_get_in_curbuf(lnum);
            int32_t sc = 0, ec = 0;
            for (colnr_t i = 0; line[i] != '\0' && i < start; ++i)
                sc += char_cells(line[i]);
            colnr_t last = end_l > 0 ? static_cast<colnr_t>(std::strlen(reinterpret_cast<const char *>(line))) : end_col;
            ec = sc;
            for (colnr_t i = start; line[i] != '\0' && i < last; ++i)
                ec += char_cells(line[i]);
            for (int32_t i = 0; i < sc; ++i)
                msg_put_char(' ');
            for (int32_t i = sc; i < (ec > sc ? ec : sc + 1); ++i)
                msg_put_char('^');
            char_u *answer = ex_mode_read_line('?', nullptr, 0);
            c = answer == nullptr ? 'q' : answer[0];
            mem_free(answer);
            if (c == '\0')
                c = 'n';
        } else {
            int16_t old_mode = typeahead_state.editor_mode;
            search_state.search_match_lines = end_l;
            search_state.search_match_end_col = end_col;
            cmdline_global_state.incsearch_match_lines = end_l;
            cmdline_global_state.incsearch_match_endcol = end_col;
            cmdline_global_state.incsearch_shown = 1;
            // The screen is drawn for the question even though the command
            // line holds redrawing back.
            int16_t saved_block = redraw_block_count;
            redraw_block_count = 0;
            view_ensure_cursor_pos();
            screen_request_redraw(REDRAW_SCROLL);
            screen_draw_pending(REDRAW_SCROLL);
            redraw_block_count = saved_block;
            typeahead_state.editor_mode = MODE_CONFIRM;
            ++msg_state.msg_no_enter_count;
            ++typeahead_state.no_mapping_count;
            // The question takes the last row without scrolling the screen:
            // one too long for it loses its middle to "..." (as 'shortmess'
            // "T" shortens messages, here always), so that the match stays
            // in sight.
            int16_t saved_keep_scroll = msg_state.msg_keep_scroll;
            msg_state.msg_keep_scroll = 0;
            msg_begin();
            int q_attr = highlight_state.hl_occasion_attrs[hl_occasion_index('r')];
            static const char q_head[] = "replace with ";
            static const char q_tail[] = " (y/n/a/q/l/^E/^Y)?";
            size_t sub_len = std::strlen(reinterpret_cast<const char *>(run->sub));
            auto *question = static_cast<char_u *>(lalloc(sizeof q_head + sub_len + sizeof q_tail, 1));
            if (question != nullptr) {
                std::memcpy(question, q_head, sizeof q_head - 1);
                std::memcpy(question + sizeof q_head - 1, run->sub, sub_len);
                std::memcpy(question + sizeof q_head - 1 + sub_len, q_tail, sizeof q_tail);
                char_u *shortened = msg_truncate_copy(1, question);
                msg_put_printable_attr(shortened != nullptr ? shortened : question, q_attr);
                mem_free(shortened);
                mem_free(question);
            }
            msg_state.msg_keep_scroll = saved_keep_scroll;
            msg_clear_to_end();
            // the cursor waits on the match, not after the question
            saved_block = redraw_block_count;
            redraw_block_count = 0;
            screen_cursor_to_curwin();
            redraw_block_count = saved_block;
            term_flush_output();
            // Each answer is an undo step of its own, unless 'cpoptions'
            // has "u".
            int no_sync = opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'u') != nullptr;
            if (no_sync)
                ++undo_state.u_sync_suppressed;
            c = typeahead_get_key();
            if (no_sync)
                --undo_state.u_sync_suppressed;
            --typeahead_state.no_mapping_count;
            --msg_state.msg_no_enter_count;
            typeahead_state.editor_mode = old_mode;
            search_state.search_match_lines = 0;
            cmdline_global_state.incsearch_shown = 0;
            screen_request_redraw(REDRAW_SCROLL);
            msg_clear_cmdline();
            msg_state.msg_line_has_text = 0;
            msg_state.msg_cursor_col = 0;
            if (c == CTRL_E_KEY || c == CTRL_Y_KEY) {
                scroll_keep_cursor(c == CTRL_E_KEY, 1);
                continue;
            }
        }
        if (c == ESC_KEY || c == CTRL_C_KEY)
            c = 'q';
        if (c == 'q' || c == 'y' || c == 'n' || c == 'a' || c == 'l') {
            interrupt_flag = 0;
            return c;
        }
    }
}

// The substitutions of the new text just stored count, and so does its
// line.
static void subst_count_stored(int32_t *pending, int *did_line)
{
    if (*pending == 0)
        return;
    subst_state.subst_count += *pending;
    *pending = 0;
    *did_line = 1;
}

// Substitutes in line lnum; the number of lines it became (1 when nothing
// changed), or 0 when the command must end.
static linenr_t substitute_line(subst_run_rec *run, linenr_t lnum)
{
    buffer_rec *buf = current_buffer;
    int32_t nmatch = regex_match_in_buffer(lnum, 0, buf, current_window, &run->rm);
    if (nmatch == 0)
        return 1;
    if (!run->context_set && !subst_state.subst_do_count) {
        mark_save_context();
        run->context_set = 1;
    }
    run->matched = 1;
    char_u *sub_line = str_dup(ml_get_in_curbuf(lnum));
    if (sub_line == nullptr)
        return 0;
    subst_text_rec text{};
    // substitutions in the new text that is not stored yet: they count
    // once it is (an interrupted line stays whole and uncounted)
    int32_t pending = 0;
    // the length of sub_line, measured once for each copy (-1: not yet)
    colnr_t line_len = -1;
    colnr_t copycol = 0, matchcol = 0, prev_match = NO_PREV_MATCH;
    linenr_t first_lnum = lnum;
    int did_line = 0, first = 1, end_line = 0;
    int multiline_pat = regex_prog_may_match_newline(run->rm.prog);
    while (nmatch > 0 && !end_line) {
        colnr_t start = run->rm.start_pos[0].col;
        linenr_t start_l = run->rm.start_pos[0].lnum;
        linenr_t end_l = run->rm.end_pos[0].lnum - start_l;
        colnr_t end_c = run->rm.end_pos[0].col;
        linenr_t match_base = lnum;   // the line the match's positions count from
        if (start_l > 0) {
            // The match starts on a later line (after "\zs"): this line
            // keeps the rest of its text and the substitution goes on in
            // the match's first line.
            if (lnum + start_l > buf->line_store.line_count)
                break;
            if (!subst_state.subst_do_count
                && (text.len > 0 || text.split_count > 0 || copycol > 0)) {
                linenr_t n = -1;
                if (text_add(&text, sub_line + copycol,
                             static_cast<uint32_t>(std::strlen(reinterpret_cast<char *>(sub_line + copycol)))))
                    n = store_line(run, lnum, &text, 0);
                text_clear(&text);
                if (n < 0) {
                    run->failed = 1;
                    break;
                }
                subst_count_stored(&pending, &did_line);
                lnum += n - 1;
                match_base = lnum;
            }
            lnum += start_l;
            mem_free(sub_line);
            sub_line = str_dup(ml_get_in_curbuf(lnum));
            line_len = -1;
            if (sub_line == nullptr) {
                run->failed = 1;
                break;
            }
            copycol = matchcol = 0;
            prev_match = NO_PREV_MATCH;
            first = 1;
        }
        if (line_len < 0)
            line_len = static_cast<colnr_t>(std::strlen(reinterpret_cast<char *>(sub_line)));
        // An empty match right after the previous match does not count.
        if (!first && end_l == 0 && start == end_c && start == prev_match) {
            if (sub_line[matchcol] == '\0')
                break;
            ++matchcol;
            nmatch = regex_match_in_buffer_len(lnum, matchcol, line_len, buf, current_window, &run->rm);
            continue;
        }
        first = 0;
        int again = 0;   // the match took the line break: the joined line goes on
        if (lnum + end_l > buf->line_store.line_count) {
            end_l = buf->line_store.line_count - lnum;
            end_c = static_cast<colnr_t>(std::strlen(reinterpret_cast<char *>(ml_get_in_curbuf(lnum + end_l))));
            end_line = 1;
        }
        matchcol = end_l == 0 ? end_c : line_len;
        prev_match = matchcol;
        // The cursor is on the line of the match: the line breaks put into
        // the new text so far have moved it down.
        current_window->cursor.lnum = lnum + text.split_count;
        if (subst_state.subst_do_count) {
            ++subst_state.subst_count;
            did_line = 1;
            if (end_l > 0)
                end_line = 1;
            goto next_match;
        }
        if (subst_state.subst_do_ask) {
            int c = ask_about_match(run, lnum, start, end_c, end_l);
            if (c == 'q') {
                run->quit = 1;
                break;
            }
            if (c == 'n') {
                if (end_l > 0)
                    matchcol = line_len;
                goto next_match;
            }
            if (c == 'a')
                subst_state.subst_do_ask = 0;
            if (c == 'l') {
                subst_state.subst_do_all = 0;
                run->line2 = lnum;
            }
        }
        current_window->cursor.col = start;
        {
            // A "\=" expression runs here: the text is locked meanwhile, so
            // that the line, the match in it and the buffer stay as they are.
            ++excmd_state.text_lock_depth;
            int n = regsub_for_multiline_match(&run->rm, match_base, run->sub, nullptr, 0, opt_global.p_magic, 1);
            --excmd_state.text_lock_depth;
            char_u *piece = static_cast<char_u *>(lalloc(static_cast<uint32_t>(n), 1));
            if (piece == nullptr) {
                run->failed = 1;
                break;
            }
            regsub_for_multiline_match(&run->rm, match_base, run->sub, piece, 1, opt_global.p_magic, 1);
            int ok = text_add(&text, sub_line + copycol, static_cast<uint32_t>(start - copycol))
                     && text_add_piece(&text, piece);
            mem_free(piece);
            if (!ok) {
                run->failed = 1;
                break;
            }
            // each line break of the piece moves the cursor down one line
            current_window->cursor.lnum = lnum + text.split_count;
        }
        ++pending;
        current_window->cursor.col = 0;
        if (end_l > 0 || (subst_state.subst_do_ask && !regex_prog_has_lookbehind(run->rm.prog))) {
            // The line is stored now: the rest comes from the match's last
            // line (those lines go), and while asking the user sees each
            // substitution before the next question.
            const char_u *tail = end_l > 0 ? ml_get_in_curbuf(lnum + end_l) + end_c : sub_line + end_c;
            if (!text_add(&text, tail, static_cast<uint32_t>(std::strlen(reinterpret_cast<const char *>(tail))))) {
                run->failed = 1;
                break;
            }
            colnr_t after = static_cast<colnr_t>(text.len - static_cast<uint32_t>(
                                text.split_count > 0 ? text.splits[text.split_count - 1] : 0))
                            - static_cast<colnr_t>(std::strlen(reinterpret_cast<const char *>(tail)));
            again = end_l > 0 && end_c == 0;
            linenr_t lines = store_line(run, lnum, &text, end_l);
            text_clear(&text);
            if (lines < 0)
                break;
            subst_count_stored(&pending, &did_line);
            lnum += lines - 1;
            mem_free(sub_line);
            sub_line = str_dup(ml_get_in_curbuf(lnum));
            line_len = -1;
            if (sub_line == nullptr) {
                run->failed = 1;
                break;
            }
            copycol = 0;
            matchcol = prev_match = after;
            first = end_l > 0;
            if (end_line || lnum > run->line2)
                break;
        } else {
            copycol = end_c;
        }
    next_match:
        if (interrupt_flag || run->quit || end_line)
            break;
        if (!subst_state.subst_do_all && !again)
            break;
        if (sub_line[matchcol] == '\0' && end_l == 0 && !multiline_pat)
            break;
        // The line is measured once, not for each match in it: the matches
        // of a long line cost what they make.
        if (line_len < 0)
            line_len = static_cast<colnr_t>(std::strlen(reinterpret_cast<char *>(sub_line)));
        nmatch = regex_match_in_buffer_len(lnum, matchcol, line_len, buf, current_window, &run->rm);
        break_check_every200();
    }
    linenr_t lines = lnum - first_lnum + 1;
    // After CTRL-C the line being worked on keeps its text: only part of
    // its matches were substituted (those stored before, in lines above it
    // or while asking, stay and count).
    if (!run->failed && !interrupt_flag && !subst_state.subst_do_count) {
        if (text.len > 0 || text.split_count > 0 || copycol > 0) {
            linenr_t n = -1;
            if (text_add(&text, sub_line + copycol,
                         static_cast<uint32_t>(std::strlen(reinterpret_cast<char *>(sub_line + copycol)))))
                n = store_line(run, lnum, &text, 0);
            if (n > 0) {
                lines += n - 1;
                subst_count_stored(&pending, &did_line);
            } else {
                run->failed = 1;   // E340, or out of memory: the line stays
            }
        } else {
            // substitutions that left the text as it was
            subst_count_stored(&pending, &did_line);
        }
    }
    text_clear(&text);
    mem_free(sub_line);
    if (did_line)
        ++subst_state.subst_line_count;
    return run->failed ? 0 : lines;
}

// Parses the flags and count of ":s"; FALSE after an error.
static int parse_flags(excmd_arg_rec *eap, char_u **pp, int *which_pat)
{
    char_u *cmd = *pp;
    if (*cmd == '&') {
        ++cmd;
    } else {
        if (!opt_global.p_ed) {
            subst_state.subst_do_all = opt_global.p_gd;
            subst_state.subst_do_ask = 0;
        }
        subst_state.subst_do_error = 1;
        subst_state.subst_do_print = subst_state.subst_do_list = subst_state.subst_do_number =
            subst_state.subst_do_count = 0;
        subst_state.subst_do_ic = 0;
    }
    for (; *cmd != '\0'; ++cmd) {
        if (*cmd == 'g')
            subst_state.subst_do_all = !subst_state.subst_do_all;
        else if (*cmd == 'c')
            subst_state.subst_do_ask = !subst_state.subst_do_ask;
        else if (*cmd == 'n')
            subst_state.subst_do_count = 1;
        else if (*cmd == 'e')
            subst_state.subst_do_error = !subst_state.subst_do_error;
        else if (*cmd == 'r')
            *which_pat = RE_LAST;
        else if (*cmd == 'p')
            subst_state.subst_do_print = 1;
        else if (*cmd == '#')
            subst_state.subst_do_print = subst_state.subst_do_number = 1;
        else if (*cmd == 'l')
            subst_state.subst_do_print = subst_state.subst_do_list = 1;
        else if (*cmd == 'i' || *cmd == 'I')
            subst_state.subst_do_ic = *cmd;
        else
            break;
    }
    if (subst_state.subst_do_count)
        subst_state.subst_do_ask = 0;
    cmd = skip_blanks(cmd);
    if (char_is_decimal_digit(*cmd)) {
        int32_t n;   // a count too large for 32 bits stays the largest
        cmd = parse_decimal_clamped(cmd, INT32_MAX, &n);
        if (n <= 0 && subst_state.subst_do_error) {
            emsg_show("Zero count");
            return 0;
        }
        linenr_t last = current_buffer->line_store.line_count;
        eap->first_line = eap->last_line;
        eap->last_line = n - 1 >= last - eap->last_line ? last : eap->last_line + n - 1;
    }
    cmd = skip_blanks(cmd);
    if (*cmd != '\0' && *cmd != '"') {
        if (*cmd != '|' && *cmd != '\n') {
            emsg_show("E488: Trailing characters");
            return 0;
        }
        eap->next_command = cmd + 1;
        *cmd = '\0';
    }
    *pp = cmd;
    return 1;
}

// Finishes ":s": the change record, marks, cursor and messages.
static void finish_substitute(excmd_arg_rec *eap, subst_run_rec *run, pos_rec old_cursor, int end_col_wanted)
{
    if (run->first_changed > 0)
        chg_lines_range(run->first_changed, 0, run->last_changed - run->lines_added + 1, run->lines_added);
    if (subst_state.subst_do_count)
        current_window->cursor = old_cursor;
    if (subst_state.subst_count > 0
        || (subst_state.subst_do_count && subst_state.subst_line_count > 0)) {
        current_buffer->changed_start_mark = pos_rec{};
        current_buffer->changed_start_mark.lnum = eap->first_line;
        current_buffer->changed_end_mark = pos_rec{};
        current_buffer->changed_end_mark.lnum = run->line2 < 1 ? 1 : run->line2;
        if (!msg_state.global_cmd_busy) {
            if (!subst_state.subst_do_count) {
                if (end_col_wanted) {
                    current_window->cursor.col = MAXCOL;
                    cursor_clamp_col();
                } else {
                    cursor_line_begin(1);
                }
            }
            if (!subst_report_counts(subst_state.subst_do_count) && subst_state.subst_do_ask)
                msg_clear_cmdline();
        } else {
            subst_state.global_need_line_begin = 1;
        }
        if (subst_state.subst_do_print)
            print_line_msg(current_window->cursor.lnum, subst_state.subst_do_number,
                           subst_state.subst_do_list);
    } else if (!msg_state.global_cmd_busy) {
        if (interrupt_flag)
            emsg_show("Interrupted");
        else if (run->matched)
            msg_show("");
        else if (subst_state.subst_do_error)
            emsg_show_str("E486: Pattern not found: %s",
                          reinterpret_cast<const char *>(search_last_pattern_text() != nullptr
                                                             ? search_last_pattern_text()
                                                             : reinterpret_cast<const char_u *>("")));
    }
}

void ex_substitute_variants(excmd_arg_rec *eap)
{
    if (!msg_state.global_cmd_busy) {
        subst_state.subst_count = 0;
        subst_state.subst_line_count = 0;
    }
    int which_pat = eap->command_index == CMD_tilde ? RE_LAST : RE_SUBST;
    char_u *pat = nullptr;
    char_u *sub = nullptr;
    char_u *cmd = eap->arg;
    int end_col_wanted = 0;
    // Farsi typed in a right-to-left window: pattern and replacement in
    // stored order
    if (eap->command_index == CMD_substitute && farsi_reversal_wanted())
        farsi_reverse_subst_pattern(cmd);
    if (eap->command_index == CMD_substitute && *cmd != '\0' && !char_is_whitespace(*cmd)
        && !char_is_decimal_digit(*cmd) && std::strchr("cegriIp|\"", *cmd) == nullptr) {
        if (((*cmd >= 'a' && *cmd <= 'z') || (*cmd >= 'A' && *cmd <= 'Z'))) {
            emsg_show("E146: Regular expressions can't be delimited by letters");
            return;
        }
        int delim;
        if (*cmd == '\\') {
            ++cmd;
            if (*cmd == '\0' || std::strchr("/?&", *cmd) == nullptr) {
                emsg_show("E10: \\ should be followed by /, ? or &");
                return;
            }
            if (*cmd != '&')
                which_pat = RE_SEARCH;
            pat = reinterpret_cast<char_u *>(const_cast<char *>(""));
            delim = *cmd++;
        } else {
            which_pat = RE_LAST;
            delim = *cmd++;
            pat = cmd;
            cmd = regex_skip_pattern(cmd, delim, opt_global.p_magic, nullptr);
            if (cmd[0] == delim)
                *cmd++ = '\0';
        }
        sub = cmd;
        while (cmd[0] != '\0') {
            if (cmd[0] == delim) {
                *cmd++ = '\0';
                break;
            }
            if (cmd[0] == '\\' && cmd[1] != '\0')
                ++cmd;
            ++cmd;
        }
        if (!eap->skip) {
            if (std::strcmp(reinterpret_cast<char *>(sub), "%") == 0 && opt_global.p_cpo != nullptr
                && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), '/') != nullptr) {
                if (subst_state.subst_last_text == nullptr) {
                    emsg_show("E33: No previous substitute regular expression");
                    return;
                }
                sub = subst_state.subst_last_text;
            } else {
                char_u *copy = str_dup(sub);
                if (copy == nullptr)
                    return;
                mem_free(subst_state.subst_last_text);
                subst_state.subst_last_text = copy;
                subst_last_secret = static_cast<int16_t>(buf_any_encrypted_loaded());
                sub = copy;
            }
        }
    } else if (!eap->skip) {
        if (subst_state.subst_last_text == nullptr) {
            emsg_show("E33: No previous substitute regular expression");
            return;
        }
        sub = subst_state.subst_last_text;
        end_col_wanted = current_window->wanted_col == MAXCOL;
    }
    if (!parse_flags(eap, &cmd, &which_pat) || eap->skip)
        return;
    if (!subst_state.subst_do_count && !current_buffer->p_modifiable) {
        emsg_show("E21: Cannot make changes, 'modifiable' is off");
        return;
    }
    subst_run_rec run{};
    if (!search_compile_pattern(RE_SUBST, which_pat, SRCH_HIST, &run.rm, pat)) {
        if (subst_state.subst_do_error && !regex_state.regex_error_reported)
            emsg_show("E476: Invalid command");
        return;
    }
    if (subst_state.subst_do_ic == 'i')
        run.rm.ignore_case = 1;
    else if (subst_state.subst_do_ic == 'I')
        run.rm.ignore_case = 0;
    // "~" is expanded once, unless the string is an expression.
    char_u *expanded = sub;
    if (!(sub[0] == '\\' && sub[1] == '=')) {
        expanded = regsub_expand_tilde(sub, opt_global.p_magic);
        if (expanded == nullptr) {
            mem_free(run.rm.prog);
            return;
        }
    }
    char_u *sub_copy = str_dup(expanded);
    if (expanded != sub)
        mem_free(expanded);
    if (sub_copy == nullptr) {
        mem_free(run.rm.prog);
        return;
    }
    run.sub = sub_copy;
    run.line2 = eap->last_line;
    pos_rec old_cursor = current_window->cursor;
    int16_t saved_ask = subst_state.subst_do_ask;
    for (linenr_t lnum = eap->first_line;
         lnum <= run.line2 && lnum <= current_buffer->line_store.line_count && !run.quit && !run.failed
         && !interrupt_flag && !script_must_abort();) {
        linenr_t lines = substitute_line(&run, lnum);
        if (lines == 0)
            break;
        lnum += lines;
    }
    // "a" turned asking off for the rest of this command only.
    if (!subst_state.subst_do_ask && saved_ask)
        subst_state.subst_do_ask = saved_ask;
    finish_substitute(eap, &run, old_cursor, end_col_wanted);
    mem_free(sub_copy);
    mem_free(run.rm.prog);
}

int subst_report_counts(int count_only)
{
    // Under ":silent" the report is still made: it goes to redirections.
    if ((subst_state.subst_count > opt_global.p_report
         && (typeahead_state.key_typed || subst_state.subst_line_count > 1 || opt_global.p_report < 1))
        || count_only) {
        char buf[80];
        int len = 0;
        if (interrupt_flag)
            len = std::snprintf(buf, sizeof buf, "(Interrupted) ");
        if (subst_state.subst_count == 1)
            len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "%s",
                                 count_only ? "1 match" : "1 substitution");
        else
            len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len),
                                 count_only ? "%ld matches" : "%ld substitutions",
                                 static_cast<long>(subst_state.subst_count));
        if (subst_state.subst_line_count == 1)
            std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), " on 1 line");
        else
            std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), " on %ld lines",
                          static_cast<long>(subst_state.subst_line_count));
        if (msg_show(buf))
            msg_keep_set(0, reinterpret_cast<const char_u *>(buf));
        return 1;
    }
    if (interrupt_flag) {
        emsg_show("Interrupted");
        return 1;
    }
    return 0;
}

// ---- :global ----

void ex_global_variants(excmd_arg_rec *eap)
{
    if (msg_state.global_cmd_busy) {
        emsg_show("E147: Cannot do :global recursive");
        return;
    }
    int type = (eap->command_index == CMD_vglobal || eap->bang) ? 'v' : 'g';
    subst_state.subst_count = 0;
    subst_state.subst_line_count = 0;
    char_u *cmd = eap->arg;
    char_u *pat;
    int which_pat = RE_LAST;
    if (*cmd == '\\') {
        ++cmd;
        if (*cmd == '\0' || std::strchr("/?&", *cmd) == nullptr) {
            emsg_show("E10: \\ should be followed by /, ? or &");
            return;
        }
        which_pat = *cmd == '&' ? RE_SUBST : RE_SEARCH;
        ++cmd;
        pat = reinterpret_cast<char_u *>(const_cast<char *>(""));
    } else if (*cmd == '\0') {
        emsg_show("E148: Regular expression missing from global");
        return;
    } else {
        int delim = *cmd++;
        pat = cmd;
        cmd = regex_skip_pattern(cmd, delim, opt_global.p_magic, nullptr);
        if (cmd[0] == delim)
            *cmd++ = '\0';
    }
    if (eap->skip)
        return;
    if (farsi_reversal_wanted())
        farsi_reverse_letter_runs(0, pat);
    regmmatch_rec rm{};
    if (!search_compile_pattern(RE_BOTH, which_pat, SRCH_HIST, &rm, pat)) {
        if (!regex_state.regex_error_reported)
            emsg_show("E476: Invalid command");
        return;
    }
    int32_t marked = 0;
    for (linenr_t lnum = eap->first_line; lnum <= eap->last_line && !interrupt_flag; ++lnum) {
        int match = regex_match_in_buffer(lnum, 0, current_buffer, current_window, &rm) != 0;
        if ((type == 'g' && match) || (type == 'v' && !match)) {
            ml_flag_line(lnum);
            ++marked;
        }
        break_check_every200();
    }
    const char_u *shown = search_last_pattern_text();
    if (shown == nullptr)
        shown = reinterpret_cast<const char_u *>("");
    if (interrupt_flag) {
        msg_show("Interrupted");
    } else if (marked == 0) {
        if (type == 'v')
            msg_show_fmt("Pattern found in every line: %s", reinterpret_cast<const char *>(shown));
        else
            msg_show_fmt("E486: Pattern not found: %s", reinterpret_cast<const char *>(shown));
    } else {
        global_execute(cmd);
    }
    ml_unflag_all_lines();
    mem_free(rm.prog);
}

void global_execute(const char_u *cmd)
{
    linenr_t old_count = current_buffer->line_store.line_count;
    mark_save_context();
    subst_state.global_need_line_begin = 0;
    msg_state.global_cmd_busy = 1;
    linenr_t lnum;
    // A ":return" in the command ends the function running ":global": the
    // lines left are not visited.
    while (!interrupt_flag && msg_state.global_cmd_busy == 1 && !func_call_returned()
           && (lnum = ml_next_marked_line()) != 0) {
        current_window->cursor.lnum = lnum;
        current_window->cursor.col = 0;
        if (*cmd == '\0' || *cmd == '\n')
            excmd_run_lines(EXRUN_NO_WAIT, reinterpret_cast<const char_u *>("p"), nullptr, nullptr);
        else
            excmd_run_lines(EXRUN_NO_WAIT, cmd, nullptr, nullptr);
        break_check_every200();
    }
    msg_state.global_cmd_busy = 0;
    if (subst_state.global_need_line_begin)
        cursor_line_begin(1);
    else
        cursor_clamp();
    if (!subst_report_counts(0))
        msg_report_line_count(current_buffer->line_store.line_count - old_count);
}

// ---- The info file ----

// Writes the last substitute string unless 'jubinfo' has "/0".
void subst_info_write(FILE *fd)
{
    if (subst_state.subst_last_text == nullptr || subst_last_secret
        || infofile_param_number('/') == 0)
        return;
    std::fputs("\n# Last Substitute String:\n$", fd);
    infofile_write_escaped(fd, subst_state.subst_last_text);
}

// A "$" line: the string becomes the last one when forced or none is set.
int subst_info_read(int force, infofile_reader_rec *reader)
{
    if (force || subst_state.subst_last_text == nullptr) {
        char_u *val = infofile_unescape_value(1, reader);
        if (val != nullptr) {
            mem_free(subst_state.subst_last_text);
            subst_state.subst_last_text = val;
            subst_last_secret = 0;
        }
    }
    return infofile_next_line(reader);
}
