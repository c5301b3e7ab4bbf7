// The tag stack of a window and the engine behind every tag command: new
// tags, popping, stepping through the matches of a tag, the selection list
// and the ":tags" listing.
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/termout.h"
#include "display/window.h"
#include "display/cursor.h"
#include "editing/typeahead.h"
#include "excmd/quickfix.h"
#include "excmd/tags.h"
#include "script/value.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/mark.h"
#include "syntax/highlight.h"

// Match numbers are kept below this; it also means "the last match", and as
// the count asked for, "every match" (a tags file may hold more than 32,767).
static constexpr int TAG_MATCH_LIMIT = TAG_MANY;
// A name column too wide for the screen: the file goes on the next line.
static constexpr int TAG_NAME_WIDTH_UNLIMITED = -1;

static char_u **tag_matches;
static int tag_match_count;
static int tag_match_max;
static char_u *tag_last_name;
// The one-entry stack of the preview window.
static tag_stack_entry_rec tag_preview_entry;

tags_state_rec tags_state;

void tags_state_reset(void) { tags_state = tags_state_rec{}; }

static int occasion_attr(int letter) { return highlight_state.hl_occasion_attrs[hl_occasion_index(letter)]; }

static void tag_matches_free(void)
{
    tag_free_matches(tag_match_count, tag_matches);
    tag_matches = nullptr;
    tag_match_count = 0;
}

void tag_free_last_name(void)
{
    mem_free(tag_last_name);
    tag_last_name = nullptr;
    tag_matches_free();
    mem_free(tag_preview_entry.name);
    tag_preview_entry.name = nullptr;
}

static int shown_class_letters(int cls, char *out)
{
    static const char *const names[8] = {"FSC", "F C", "F  ", "FS ", " SC", "  C", "   ", " S "};
    std::memcpy(out, names[cls & 7], 4);
    return 3;
}

// Writes a character of the selection list in printable form (a tab as a
// blank), going on in column 15 of a new line when it would not fit.
static void put_wrapped_char(int c, int attr)
{
    char_u *shown = char_to_printable(c == '\t' ? ' ' : c);
    int w = static_cast<int>(std::strlen(reinterpret_cast<char *>(shown)));
    if (msg_state.msg_cursor_col + w >= opt_global.p_co) {
        msg_put_char('\n');
        msg_advance_to_col(15);
    }
    msg_put_str_attr(shown, attr);
}

// Writes the command of a match as the selection list shows it.
static void list_show_command(char_u *cmd, char_u *cmd_end)
{
    int delim = *cmd;
    char_u *p = cmd;
    if (*p == '/' || *p == '?') {
        ++p;
        if (*p == '^')
            ++p;
    } else {
        delim = 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // the text ends before a final "$/" or the closing delimiter
    char_u *end = cmd_end;
    while (end > p && (end[-1] == '\r' || end[-1] == '\n'))
        --end;
    if (delim != 0) {
        if (end > p && end[-1] == delim)
            --end;
        if (end > p && end[-1] == '$')
            --end;
    }
    for (; p < end; ++p) {
        if (delim != 0 && *p == '\\' && p + 1 < end && p[1] == delim)
            continue;
        put_wrapped_char(*p, 0);
    }
}

// The selection list of :tselect and :tjump.
static void tag_show_selection(int new_tag, int stack_index, int use_tagstack)
{
    tag_parts_rec tp;
    if (tag_match_split(tag_matches[0], &tp) == FAIL)
        return;
    int width = static_cast<int>(tp.name_end - tp.name_start) + 2;
    if (width < 18)
        width = 18;
    if (width > opt_global.p_co - 25)
        width = TAG_NAME_WIDTH_UNLIMITED;
    if (msg_state.msg_cursor_col == 0)
        msg_state.msg_line_has_text = 0;
    msg_begin();
    msg_put_str_attr("  # pri kind tag", occasion_attr('t'));
    msg_clear_to_end();
    auto to_file_column = [width]() {
        if (width == TAG_NAME_WIDTH_UNLIMITED) {
            msg_put_char('\n');
            msg_advance_to_col(24);
        } else {
            msg_advance_to_col(width + 13);
        }
    };
    to_file_column();
    msg_put_str_attr("file\n", occasion_attr('t'));
    const tag_stack_entry_rec *entry =
        use_tagstack ? &current_window->tag_stack[stack_index] : &tag_preview_entry;
    for (int i = 0; i < tag_match_count && !interrupt_flag; ++i) {
        if (tag_match_split(tag_matches[i], &tp) == FAIL)
            continue;
        msg_put_char(!new_tag && i == entry->match_index ? '>' : ' ');
        char buf[40];
        char cls[4];
        shown_class_letters(tag_match_class(tag_matches[i]), cls);
        std::snprintf(buf, sizeof buf, "%2d %s ", i + 1, cls);
        msg_put_str(buf);
        if (tp.kind_start != nullptr)
            msg_put_str_len_attr(static_cast<int>(tp.kind_end - tp.kind_start), 0, tp.kind_start);
        msg_advance_to_col(13);
        msg_put_str_len_attr(static_cast<int>(tp.name_end - tp.name_start), occasion_attr('t'), tp.name_start);
        msg_put_char(' ');
        to_file_column();
        char_u saved = *tp.file_end;
        *tp.file_end = '\0';
        char_u *full = tag_file_full_name(tp.file_start, tp.tags_file, 0);
        *tp.file_end = saved;
        if (full != nullptr) {
            int room = opt_global.p_co - msg_state.msg_cursor_col - 1;
            int flen = static_cast<int>(std::strlen(reinterpret_cast<char *>(full)));
            if (room > 3 && flen > room) {
                auto *shortened = static_cast<char_u *>(lalloc(static_cast<size_t>(room) + 1, 1));
                if (shortened != nullptr) {
                    str_truncate_middle(room, shortened, full);
                    msg_put_str_attr(shortened, occasion_attr('d'));
                    mem_free(shortened);
                }
            } else {
                msg_put_str_attr(full, occasion_attr('d'));
            }
            mem_free(full);
        }
        if (msg_state.msg_cursor_col > 0)
            msg_put_char('\n');
        msg_advance_to_col(15);
        // the extension fields, but not the kind and "file:"
        int wrote = 0;
        if (tp.extra_marker != nullptr) {
            char_u *f = tp.extra_marker + 2;
            while (*f == '\t') {
                ++f;
                char_u *fe = f;
                while (*fe != '\0' && *fe != '\t' && *fe != '\r' && *fe != '\n')
                    ++fe;
                char_u *colon = f;
                while (colon < fe && *colon != ':')
                    ++colon;
                int is_kind = colon == fe || (colon - f == 4 && std::strncmp(reinterpret_cast<char *>(f), "kind", 4) == 0);
                int is_empty_file = colon - f == 4 && std::strncmp(reinterpret_cast<char *>(f), "file", 4) == 0
                                    && colon + 1 == fe;
                if (!is_kind && !is_empty_file) {
                    int attr = occasion_attr('M');
                    for (char_u *c = f; c < fe; ++c) {
                        if (c == colon)
                            attr = 0;
                        put_wrapped_char(*c, attr);
                    }
                    msg_put_char(' ');
                    wrote = 1;
                }
                f = fe;
            }
        }
        if (wrote) {
            msg_put_char('\n');
            msg_advance_to_col(15);
        }
        int has_extra;
        char_u *cmd_end = tp.from_emacs ? tp.cmd_start + std::strlen(reinterpret_cast<char *>(tp.cmd_start))
                                        : tag_skip_command(tp.cmd_start, &has_extra);
        if (!tp.from_emacs && !has_extra)
            cmd_end = tp.cmd_start + std::strlen(reinterpret_cast<char *>(tp.cmd_start));
        list_show_command(tp.cmd_start, cmd_end);
        if (msg_state.msg_cursor_col > 0)
            msg_put_char('\n');
        ui_poll_interrupt();
    }
    if (interrupt_flag)
        interrupt_flag = 0;
}

// The tag line of a match record: from the tag name to the end.
static const char_u *match_tag_line(char_u *record)
{
    tag_parts_rec tp;
    if (tag_match_split(record, &tp) == FAIL)
        return record;
    return tp.line_start;
}

// The longest tag name and pattern text a ":ltag" entry keeps.
constexpr int LTAG_NAME_MAX = 128;
constexpr int LTAG_PATTERN_MAX = 1019;

// The search pattern of a tag command for a location list entry: without
// its delimiters, a leading "^" kept, the rest taken literally ("\V") and a
// final "$" written "\$".  cmd_end is where the command ends.
static void ltag_pattern(const char_u *cmd, const char_u *cmd_end, char_u *out, size_t size)
{
    const char_u *p = cmd;
    const char_u *e = cmd_end;
    if (p < e && (*p == '/' || *p == '?')) {
        int delim = *p++;
        if (e > p && e[-1] == delim)
            --e;
    }
    size_t n = 0;
    if (p < e && *p == '^') {
        out[n++] = '^';
        ++p;
    }
    out[n++] = '\\';
    out[n++] = 'V';
    int dollar = e > p && e[-1] == '$' && !(e - 1 > p && e[-2] == '\\');
    if (dollar)
        --e;
    size_t len = static_cast<size_t>(e - p);
    if (len > LTAG_PATTERN_MAX)
        len = LTAG_PATTERN_MAX;
    if (len > size - n - 3)
        len = size - n - 3;
    std::memcpy(out + n, p, len);
    n += len;
    if (dollar) {
        out[n++] = '\\';
        out[n++] = '$';
    }
    out[n] = '\0';
}

// ":ltag": every match becomes an entry of a new location list of the
// current window, found by line number or by its pattern.
static void tag_fill_loclist(void)
{
    list_rec *list = list_create();
    if (list == nullptr)
        return;
    for (int i = 0; i < tag_match_count; ++i) {
        tag_parts_rec tp;
        if (tag_match_split(tag_matches[i], &tp) == FAIL)
            continue;
        char_u saved = *tp.file_end;
        *tp.file_end = '\0';
        char_u *full = tag_file_full_name(tp.file_start, tp.tags_file, 0);
        *tp.file_end = saved;
        if (full == nullptr)
            continue;
        char_u name[LTAG_NAME_MAX + 1];
        size_t nlen = static_cast<size_t>(tp.name_end - tp.name_start);
        str_copy_max(nlen < LTAG_NAME_MAX ? nlen : LTAG_NAME_MAX, tp.name_start, name);
        int32_t lnum = 0;
        for (const char_u *c = tp.cmd_start; *c >= '0' && *c <= '9'; ++c)
            lnum = lnum < 100000000 ? lnum * 10 + (*c - '0') : lnum;
        char_u pat[LTAG_PATTERN_MAX + 8];
        if (lnum == 0) {
            const char_u *cmd_end = tp.extra_marker != nullptr
                                        ? tp.extra_marker
                                        : tp.cmd_start + std::strlen(reinterpret_cast<const char *>(tp.cmd_start));
            ltag_pattern(tp.cmd_start, cmd_end, pat, sizeof pat);
        }
        dict_rec *d = dict_create();
        if (d != nullptr && !list_add_dict(list, d)) {
            dict_destroy(d);
            d = nullptr;
        }
        if (d != nullptr) {
            dict_put_number_or_string(d, "text", 0, name);
            dict_put_number_or_string(d, "filename", 0, full);
            dict_put_number_or_string(d, "lnum", lnum, nullptr);
            if (lnum == 0)
                dict_put_number_or_string(d, "pattern", 0, pat);
        }
        mem_free(full);
    }
    qf_list_from_script(' ', list, current_window);
    list_destroy(list);
}

// The state shared by the steps of tag_jump_with_stack.
struct tag_jump_state {
    int kind;                   // TAGCMD_ value; a missing file turns it into TAGCMD_NEXT
    int count;
    int forceit;
    int verbose;
    const char_u *tag;          // the name given, "" when none
    window_rec *wp;             // the window whose stack is used
    int tagstackidx;            // the entry worked on
    int tagstacklen;
    int oldtagstackidx;         // the entry before the command
    int prevtagstackidx;        // restored when the selection is cancelled
    int cur_match;              // the match chosen
    int cur_fnum;               // the buffer that was current when it was chosen
    int no_regexp;              // a help tag: a leading "/" is literal
    int new_tag;                // searched anew, not stepping through known matches
    int save_pos;               // the cursor is the entry's origin
    int skip_msg;               // an error was given: no "tag N of M"
    int error_cur_match;        // the match whose file was missing
    int use_tagstack;           // the window's stack, not the preview entry
    int name_given_only;        // 'tagstack' off: only the name given counts
    pos_rec saved_origin;       // the entry's origin before the command
    int saved_origin_buffer;
    int prev_num_matches;       // matches known before the command
};

// Takes the current match of the preview entry.
static void tag_take_preview_match(tag_jump_state *st)
{
    st->cur_match = tag_preview_entry.match_index;
    st->cur_fnum = tag_preview_entry.match_buffer;
}

// Takes the current match of the stack entry worked on.
static void tag_take_stack_match(tag_jump_state *st)
{
    st->cur_match = st->wp->tag_stack[st->tagstackidx].match_index;
    st->cur_fnum = st->wp->tag_stack[st->tagstackidx].match_buffer;
}

// A name given to a command that jumps: the preview entry takes it, or it
// is pushed on the stack above the current entry, dropping the entries
// above it and the oldest when the stack is full. Returns 0 when out of
// memory.
static int tag_push_name(tag_jump_state *st)
{
    window_rec *wp = st->wp;
    if (!st->use_tagstack) {
        if (tag_preview_entry.name != nullptr
            && std::strcmp(reinterpret_cast<char *>(tag_preview_entry.name), reinterpret_cast<const char *>(st->tag)) == 0) {
            tag_take_preview_match(st);
        } else {
            mem_free(tag_preview_entry.name);
            tag_preview_entry.name = str_dup(st->tag);
            if (tag_preview_entry.name == nullptr)
                return 0;
        }
        st->new_tag = 1;
        return 1;
    }
    while (st->tagstackidx < st->tagstacklen) {
        --st->tagstacklen;
        mem_free(wp->tag_stack[st->tagstacklen].name);
        wp->tag_stack[st->tagstacklen].name = nullptr;
    }
    if (++st->tagstacklen > TAG_STACK_SIZE) {
        st->tagstacklen = TAG_STACK_SIZE;
        mem_free(wp->tag_stack[0].name);
        for (int i = 1; i < st->tagstacklen; ++i)
            wp->tag_stack[i - 1] = wp->tag_stack[i];
        wp->tag_stack[st->tagstacklen - 1].name = nullptr;
        --st->tagstackidx;
    }
    wp->tag_stack[st->tagstackidx].name = str_dup(st->tag);
    if (wp->tag_stack[st->tagstackidx].name == nullptr) {
        wp->tag_count = static_cast<int32_t>(st->tagstacklen - 1);
        return 0;
    }
    wp->tag_count = static_cast<int32_t>(st->tagstacklen);
    st->save_pos = 1;
    st->new_tag = 1;
    return 1;
}

// Pops count entries and puts the cursor back where the last one popped
// was made.
static void tag_pop_entries(tag_jump_state *st)
{
    int typed = typeahead_state.key_typed;
    // Any count: the index is worked out wide, then held to the stack.
    int64_t idx = static_cast<int64_t>(st->tagstackidx) - st->count;
    if (idx < 0) {
        emsg_show("E555: at bottom of tag stack");
        int was_bottom = st->tagstackidx == 0;
        st->tagstackidx = 0;
        if (was_bottom)
            return;
    } else if (idx >= st->tagstacklen) {
        // An index beyond the stack is not stored at the end.
        st->tagstackidx = idx > st->tagstacklen ? st->tagstacklen + 1 : st->tagstacklen;
        emsg_show("E556: at top of tag stack");
        return;
    } else {
        st->tagstackidx = static_cast<int>(idx);
    }
    tag_stack_entry_rec entry = st->wp->tag_stack[st->tagstackidx];
    if (entry.origin_buffer != current_buffer->number) {
        if (buf_edit_by_number(entry.origin_buffer, entry.origin.lnum, 1, st->forceit) == FAIL) {
            st->tagstackidx = st->oldtagstackidx;
            return;
        }
    } else {
        mark_save_context();
    }
    current_window->cursor.lnum = entry.origin.lnum;
    current_window->cursor.col = entry.origin.col;
    current_window->cursor.coladd = 0;
    current_window->wanted_col_stale = 1;
    cursor_clamp();
    if ((opt_derived.foldopen_flags & (FDO_TAG | FDO_ALL)) && typed)
        fold_reveal_cursor_line();
    tag_matches_free();
    mem_free(tag_last_name);
    tag_last_name = nullptr;
}

// ":tag" without a name: jumps again to the match of the entry count - 1
// above. Returns 0 when there is none.
static int tag_reuse_entry(tag_jump_state *st)
{
    if (!st->use_tagstack) {
        tag_take_preview_match(st);
    } else {
        st->save_pos = 1;
        int64_t idx = static_cast<int64_t>(st->tagstackidx) + st->count - 1;
        if (idx >= st->tagstacklen) {
            st->tagstackidx = st->tagstacklen - 1;
            emsg_show("E556: at top of tag stack");
            st->save_pos = 0;
        } else if (idx < 0) {
            emsg_show("E555: at bottom of tag stack");
            st->tagstackidx = 0;
            return 0;
        } else {
            st->tagstackidx = static_cast<int>(idx);
        }
        tag_take_stack_match(st);
    }
    st->new_tag = 1;
    return 1;
}

// Moves among the matches of the last tag for ":tnext", ":tprevious",
// ":tfirst", ":tlast" and a ":tselect" or ":tjump" without a name.
static void tag_step_match(tag_jump_state *st)
{
    st->prevtagstackidx = st->tagstackidx;
    if (!st->use_tagstack) {
        tag_take_preview_match(st);
    } else {
        if (--st->tagstackidx < 0)
            st->tagstackidx = 0;
        tag_take_stack_match(st);
    }
    // Worked out wide: any count is held to the matches.
    int64_t match = st->cur_match;
    switch (st->kind) {
    case TAGCMD_FIRST: match = static_cast<int64_t>(st->count) - 1; break;
    case TAGCMD_SELECT:
    case TAGCMD_JUMP:
    case TAGCMD_LAST: match = TAG_MATCH_LIMIT - 1; break;
    case TAGCMD_NEXT: match += st->count; break;
    case TAGCMD_PREV: match -= st->count; break;
    default: break;
    }
    st->cur_match = static_cast<int>(match >= TAG_MATCH_LIMIT ? TAG_MATCH_LIMIT - 1 : match < 0 ? -1 : match);
    if (st->cur_match < 0) {
        emsg_show("E425: Cannot go before first matching tag");
        st->skip_msg = 1;
        st->cur_match = 0;
        st->cur_fnum = current_buffer->number;
    }
}

// Writes the match chosen into the entry worked on, with the cursor as its
// origin for a new entry. A selection still to be made writes no match.
static void tag_record_choice(tag_jump_state *st)
{
    int chooses_later = st->kind == TAGCMD_SELECT || st->kind == TAGCMD_JUMP;
    if (!st->use_tagstack) {
        if (!chooses_later) {
            tag_preview_entry.match_index = static_cast<int32_t>(st->cur_match);
            tag_preview_entry.match_buffer = static_cast<int32_t>(st->cur_fnum);
        }
        return;
    }
    tag_stack_entry_rec *e = &st->wp->tag_stack[st->tagstackidx];
    st->saved_origin = e->origin;
    st->saved_origin_buffer = e->origin_buffer;
    if (st->save_pos) {
        e->origin = current_window->cursor;
        e->origin_buffer = current_buffer->number;
    }
    st->wp->tag_index = static_cast<int32_t>(st->tagstackidx);
    if (!chooses_later) {
        e->match_index = static_cast<int32_t>(st->cur_match);
        e->match_buffer = static_cast<int32_t>(st->cur_fnum);
    }
}

// Chooses the stack entry and the match the command works on. Returns 0
// when the command is done (a pop) or failed.
static int tag_choose_entry(tag_jump_state *st)
{
    int kind = st->kind;
    if (*st->tag != '\0' && (kind == TAGCMD_NEW || kind == TAGCMD_SELECT || kind == TAGCMD_JUMP || kind == TAGCMD_LOCLIST)) {
        if (!tag_push_name(st))
            return 0;
    } else {
        if (st->use_tagstack ? st->tagstacklen == 0 : tag_preview_entry.name == nullptr) {
            emsg_show("E73: tag stack empty");
            return 0;
        }
        if (kind == TAGCMD_POP) {
            tag_pop_entries(st);
            return 0;
        }
        if (kind == TAGCMD_NEW || kind == TAGCMD_LOCLIST) {
            if (!tag_reuse_entry(st))
                return 0;
        } else {
            tag_step_match(st);
        }
    }
    tag_record_choice(st);
    return 1;
}

// The name whose matches the command goes through.
static const char_u *tag_searched_name(const tag_jump_state *st)
{
    if (st->use_tagstack)
        return st->wp->tag_stack[st->tagstackidx].name;
    if (tags_state.split_postponed_size != 0 && !st->name_given_only)
        return tag_preview_entry.name;
    return st->tag;
}

// Searches the tags files for *name (a leading "/" makes it a pattern and
// is skipped in *name) with cur_fname ordering the matches, and makes them
// the known matches. Stepping on through the matches of the same name
// keeps the order of those known already.
static void tag_find_matches(tag_jump_state *st, const char_u **name, int other_name, const char_u *cur_fname)
{
    if (other_name) {
        mem_free(tag_last_name);
        tag_last_name = str_dup(*name);
    }
    if (st->kind == TAGCMD_NEW && *st->tag != '\0' && st->count > 0)
        st->cur_match = st->count - 1;
    if (st->kind == TAGCMD_SELECT || st->kind == TAGCMD_JUMP || st->kind == TAGCMD_LOCLIST)
        st->cur_match = TAG_MATCH_LIMIT - 1;
    tag_match_max = st->cur_match + 1;
    int flags;
    if (!st->no_regexp && **name == '/') {
        flags = TAG_REGEXP;
        ++*name;
    } else {
        flags = TAG_NOIC;
    }
    if (st->verbose)
        flags |= TAG_VERBOSE;
    int new_count = 0;
    char_u **new_matches = nullptr;
    if (tag_search_files(flags, tag_match_max, cur_fname, *name, &new_count, &new_matches)
        && new_count < tag_match_max)
        tag_match_max = TAG_MATCH_LIMIT;
    if (!st->new_tag && !other_name) {
        int idx = 0;
        for (int j = 0; j < tag_match_count; ++j) {
            const char_u *old_line = match_tag_line(tag_matches[j]);
            for (int i = idx; i < new_count; ++i) {
                if (std::strcmp(reinterpret_cast<const char *>(old_line),
                                reinterpret_cast<const char *>(match_tag_line(new_matches[i]))) == 0) {
                    char_u *p = new_matches[i];
                    for (int k = i; k > idx; --k)
                        new_matches[k] = new_matches[k - 1];
                    new_matches[idx++] = p;
                    break;
                }
            }
        }
    }
    tag_matches_free();
    tag_match_count = new_count;
    tag_matches = new_matches;
}

// Shows the selection list and asks for a match. Returns 0 when none was
// chosen: the entry gets its origin back.
static int tag_ask_selection(tag_jump_state *st)
{
    tag_show_selection(st->new_tag, st->tagstackidx, st->use_tagstack);
    int i = ask_number(nullptr);
    if (i <= 0 || i > tag_match_count || interrupt_flag) {
        if (st->use_tagstack) {
            st->wp->tag_stack[st->tagstackidx].origin = st->saved_origin;
            st->wp->tag_stack[st->tagstackidx].origin_buffer = static_cast<int32_t>(st->saved_origin_buffer);
            st->tagstackidx = st->prevtagstackidx;
        }
        return 0;
    }
    st->cur_match = i - 1;
    return 1;
}

// Keeps the match within the known ones (with an error when stepping past
// the last) and writes it into the entry, which then lies below the new top.
static void tag_settle_match(tag_jump_state *st)
{
    if (st->cur_match >= tag_match_count) {
        if ((st->kind == TAGCMD_NEXT || st->kind == TAGCMD_FIRST) && tags_state.tag_nofile_name == nullptr) {
            if (tag_match_count == 1)
                emsg_show("E427: There is only one matching tag");
            else
                emsg_show("E428: Cannot go beyond last matching tag");
            st->skip_msg = 1;
        }
        st->cur_match = tag_match_count - 1;
    }
    if (st->use_tagstack) {
        st->wp->tag_stack[st->tagstackidx].match_index = static_cast<int32_t>(st->cur_match);
        st->wp->tag_stack[st->tagstackidx].match_buffer = static_cast<int32_t>(st->cur_fnum);
        ++st->tagstackidx;
    } else if (tags_state.split_postponed_size != 0) {
        tag_preview_entry.match_index = static_cast<int32_t>(st->cur_match);
        tag_preview_entry.match_buffer = static_cast<int32_t>(st->cur_fnum);
    }
}

// Shows "tag N of M", with a warning and a pause when the match differs in
// case from the name.
static void tag_show_match_number(const tag_jump_state *st)
{
    int ic = tag_match_class(tag_matches[st->cur_match]) & TAG_CLASS_IC;
    if (st->kind == TAGCMD_SELECT || st->kind == TAGCMD_JUMP || (tag_match_count <= 1 && !ic) || st->skip_msg)
        return;
    char buf[120];
    std::snprintf(buf, sizeof buf, "tag %d of %d%s%s", st->cur_match + 1, tag_match_count,
                  tag_match_max != TAG_MATCH_LIMIT ? " or more" : "",
                  ic ? "  Using tag with different case!" : "");
    if ((tag_match_count > st->prev_num_matches || st->new_tag) && tag_match_count > 1) {
        msg_show_attr(ic ? occasion_attr('w') : 0, buf);
        msg_state.msg_keep_scroll = 1;
    } else {
        msg_show_warning(buf, ic);
    }
    if (ic && msgscroll_state.msg_lines_scrolled == 0 && msg_state.msg_quiet_level == 0) {
        term_flush_output();
        ui_sleep_ms(1000, 1);
    }
}

// Jumps to the chosen match of name, with v:swapcommand telling a swap-file
// handler how to get there. Returns what tag_jump_to_match returns.
static int tag_jump_to_chosen(const tag_jump_state *st, const char_u *name)
{
    char swapcmd[300];
    std::snprintf(swapcmd, sizeof swapcmd, ":ta %s\r", reinterpret_cast<const char *>(name));
    vvar_set_string(VV_SWAPCOMMAND, reinterpret_cast<char_u *>(swapcmd), -1);
    int r = tag_jump_to_match(tag_matches[st->cur_match], st->forceit, 1);
    vvar_set_string(VV_SWAPCOMMAND, nullptr, -1);
    return r;
}

// The file of the match is missing: moves on to the next match (the
// previous for ":tprevious") when there is one. Returns 0 when there is none.
static int tag_skip_missing_file(tag_jump_state *st)
{
    int kind = st->kind;
    if (!((kind == TAGCMD_PREV && st->cur_match > 0)
          || ((kind == TAGCMD_NEW || kind == TAGCMD_NEXT || kind == TAGCMD_FIRST)
              && (tag_match_max != TAG_MATCH_LIMIT || st->cur_match < tag_match_count - 1))))
        return 0;
    st->error_cur_match = st->cur_match;
    if (st->use_tagstack)
        --st->tagstackidx;
    if (kind == TAGCMD_PREV) {
        --st->cur_match;
    } else {
        st->kind = TAGCMD_NEXT;
        ++st->cur_match;
    }
    return 1;
}

// Finds the matches of the entry's name and jumps to the chosen one,
// trying the next while a match's file is missing.
static void tag_find_and_jump(tag_jump_state *st)
{
    // The current file orders the matches; a remembered entry keeps the
    // file that was current when its match was chosen.
    const char_u *cur_fname = current_buffer->full_name;
    if (st->cur_fnum != current_buffer->number) {
        buffer_rec *b = buf_find_by_number(st->cur_fnum);
        if (b != nullptr)
            cur_fname = b->full_name;
    }
    for (;;) {
        const char_u *name = tag_searched_name(st);
        int other_name = tag_last_name == nullptr
                         || std::strcmp(reinterpret_cast<char *>(tag_last_name), reinterpret_cast<const char *>(name)) != 0;
        if (st->new_tag || (st->cur_match >= tag_match_count && tag_match_max != TAG_MATCH_LIMIT) || other_name)
            tag_find_matches(st, &name, other_name, cur_fname);
        if (tag_match_count <= 0) {
            if (st->verbose)
                emsg_show_str("E426: tag not found: %s", reinterpret_cast<const char *>(name));
            tags_state.split_postponed_size = 0;
            return;
        }
        if (st->kind == TAGCMD_LOCLIST) {
            tag_fill_loclist();
            st->cur_match = 0;
        }
        if ((st->kind == TAGCMD_SELECT || (st->kind == TAGCMD_JUMP && tag_match_count > 1)) && !tag_ask_selection(st))
            return;
        tag_settle_match(st);
        if (tags_state.tag_nofile_name != nullptr && st->error_cur_match != st->cur_match)
            msg_show_fmt("File \"%s\" does not exist", reinterpret_cast<char *>(tags_state.tag_nofile_name));
        tag_show_match_number(st);

        int r = tag_jump_to_chosen(st, name);
        if (r == 99) {
            if (tag_skip_missing_file(st))
                continue;
            emsg_show_str("E429: File \"%s\" does not exist", reinterpret_cast<const char *>(tags_state.tag_nofile_name));
        } else if (st->use_tagstack && st->tagstackidx > current_window->tag_count) {
            st->tagstackidx = current_window->tag_index;
        }
        return;
    }
}

int tag_jump_with_stack(int kind, int count, int forceit, int verbose, const char_u *tag)
{
    tag_jump_state st{};
    st.wp = current_window;
    st.tagstackidx = st.oldtagstackidx = st.prevtagstackidx = st.wp->tag_index;
    st.tagstacklen = st.wp->tag_count;
    st.cur_fnum = current_buffer->number;
    st.prev_num_matches = tag_match_count;
    st.tag = tag != nullptr ? tag : reinterpret_cast<const char_u *>("");
    st.kind = kind;
    st.count = count;
    st.forceit = forceit;
    st.verbose = verbose;
    if (st.kind == TAGCMD_HELP) {
        st.kind = TAGCMD_NEW;
        st.no_regexp = 1;
    }
    mem_free(tags_state.tag_nofile_name);
    tags_state.tag_nofile_name = nullptr;

    // without 'tagstack' the name given is searched, also for a preview
    if (!opt_global.p_tgst && *st.tag != '\0') {
        st.new_tag = 1;
        st.name_given_only = 1;
        tag_find_and_jump(&st);
    } else {
        st.use_tagstack = tags_state.split_postponed_size == 0;
        if (tag_choose_entry(&st))
            tag_find_and_jump(&st);
    }

    if (st.use_tagstack && st.tagstackidx <= current_window->tag_count)
        current_window->tag_index = static_cast<int32_t>(st.tagstackidx);
    tags_state.split_postponed = 0;
    // a preview form that failed before its jump must not leave the next
    // tag command working for the preview window
    tags_state.split_postponed_size = 0;
    return 0;
}

void ex_tags(excmd_arg_rec *)
{
    window_rec *wp = current_window;
    msg_put_title(reinterpret_cast<const char_u *>("\n  # TO tag         FROM line  in file/text"));
    for (int i = 0; i < wp->tag_count && !interrupt_flag; ++i) {
        tag_stack_entry_rec *e = &wp->tag_stack[i];
        if (e->name == nullptr)
            continue;
        filemark_rec fm{};
        fm.position = e->origin;
        fm.fnum = e->origin_buffer;
        char_u *text = mark_text_for_listing(30, &fm);
        if (text == nullptr)
            continue;
        msg_put_char('\n');
        char buf[80];
        std::snprintf(buf, sizeof buf, "%c%2d %2d %-15s %5ld  ", i == wp->tag_index ? '>' : ' ', i + 1,
                      e->match_index + 1, reinterpret_cast<char *>(e->name), static_cast<long>(e->origin.lnum));
        msg_put_str(buf);
        msg_put_long_attr(e->origin_buffer == current_buffer->number ? occasion_attr('d') : 0, text);
        mem_free(text);
        term_flush_output();
    }
    if (wp->tag_index == wp->tag_count)
        msg_put_str("\n>");
}
