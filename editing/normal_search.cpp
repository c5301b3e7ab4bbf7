// The Normal commands that search: "/" and "?" with a typed pattern, "n"
// and "N", "*" and "#" (also after "g") on the word under the cursor, "gd"
// and "gD" for a declaration, and "f", "F", "t", "T", ";" and ",".
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/window.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/tags.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// Runs a search command as a motion: character-wise exclusive unless a
// line offset made it line-wise.
static void normal_search_motion(cmdarg_rec *cap, int dirc, char_u *pattern, int options)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    oap->motion_kind = 0;
    oap->inclusive = 0;
    oap->delete_into_reg1 = 1;
    wp->wanted_col_stale = 1;
    int r = search_slash_command(dirc, options | SRCH_OPT | SRCH_ECHO | SRCH_MSG, cap->count_or_one, pattern, oap);
    if (r == 0) {
        oparg_clear(oap);
    } else {
        if (r == 2)
            oap->motion_kind = 1;
        wp->cursor.coladd = 0;
        normal_open_folds_for(cap, FDO_SEARCH);
    }
    cursor_clamp();
}

void normal_search_cmd(cmdarg_rec *cap)
{
    if (cap->cmd_key == '?' && cap->oparg->op_kind == OPKIND_ROT13) {
        // g?? is g?g?, the rot13 of lines
        cap->cmd_key = 'g';
        cap->second_key = '?';
        normal_operator(cap);
        return;
    }
    char_u *text = cmdline_typed_line_getter(cap->cmd_key, nullptr, 0);
    if (text == nullptr) {
        oparg_clear(cap->oparg);
        return;
    }
    cap->search_text = text;
    normal_search_motion(cap, cap->cmd_key, text, cap->table_arg ? 0 : SRCH_MARK);
}

void normal_search_next(cmdarg_rec *cap)
{
    normal_search_motion(cap, 0, nullptr, SRCH_MARK | (cap->table_arg ? SRCH_REVERSE : 0));
}

// The tag commands on the identifier under the cursor (or the Visual
// text): CTRL-] jumps (":ta", or ":he!" in a help buffer), g] lists the
// matches (":ts") and g CTRL-] jumps or lists (":tj").
static void normal_tag_keyword(cmdarg_rec *cap, int g, int cmdchar)
{
    char_u *ptr = nullptr;
    int len;
    if (!normal_keyword_text(cap->oparg, &ptr, &len))
        return;
    auto *buf = static_cast<char_u *>(lalloc(2 * static_cast<size_t>(len) + 30, 1));
    if (buf == nullptr)
        return;
    char *b = reinterpret_cast<char *>(buf);
    if (cmdchar == ']')
        std::strcpy(b, "ts ");
    else if (current_buffer->is_help)
        std::strcpy(b, "he! ");
    else if (g)
        std::strcpy(b, "tj ");
    else
        std::snprintf(b, 30, "%ldta ", static_cast<long>(cap->count));
    size_t n = std::strlen(b);
    for (int i = 0; i < len; ++i) {
        if (ptr[i] == '\\' || ptr[i] == '|' || ptr[i] == '"')
            b[n++] = '\\';
        b[n++] = static_cast<char>(ptr[i]);
    }
    b[n] = '\0';
    excmd_run_string(buf);
    mem_free(buf);
}

// "*", "#", "g*", "g#" (and the pound sign as "#"), "K" and the tag keys.
void normal_keyword_command(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    int g = cap->cmd_key == 'g';
    int cmdchar = g ? cap->second_key : cap->cmd_key;
    if (cmdchar == 163)
        cmdchar = '#';
    if (cmdchar == 'K') {
        normal_keyword_program(cap);
        return;
    }
    if (cmdchar == ']' || cmdchar == 29) {
        normal_tag_keyword(cap, g, cmdchar);
        return;
    }
    if (cmdchar != '*' && cmdchar != '#') {
        oparg_cancel_beep(oap);
        return;
    }
    char_u *ptr;
    int len = word_under_cursor(0x01 | 0x02, &ptr);
    if (len == 0) {
        oparg_clear(oap);
        return;
    }
    mark_save_context();
    current_window->cursor.col = static_cast<colnr_t>(ptr - ml_get_cursor_line());
    const char *escape = opt_global.p_magic ? (cmdchar == '*' ? "/.*~[^$\\" : "/?.*~[^$\\") : (cmdchar == '*' ? "/^$\\" : "/?^$\\");
    auto *buf = static_cast<char_u *>(lalloc(2 * static_cast<size_t>(len) + 30, 1));
    if (buf == nullptr) {
        oparg_clear(oap);
        return;
    }
    int n = 0;
    if (!g && char_is_keyword(ptr[0])) {
        buf[n++] = '\\';
        buf[n++] = '<';
    }
    for (int i = 0; i < len; ++i) {
        if (std::strchr(escape, ptr[i]) != nullptr)
            buf[n++] = '\\';
        buf[n++] = ptr[i];
    }
    if (!g && char_is_keyword(ptr[len - 1])) {
        buf[n++] = '\\';
        buf[n++] = '>';
    }
    buf[n] = '\0';
    mem_free(cap->search_text);
    cap->search_text = buf;
    search_state.search_no_smartcase = 1;
    hist_add_entry(1, 1, 0, buf);
    normal_search_motion(cap, cmdchar == '*' ? '/' : '?', buf, 0);
}

// F1 and the Help key: ":help".
void normal_help_key(cmdarg_rec *cap)
{
    if (!oparg_cancel_if_pending_or_visual(cap->oparg))
        ex_help(nullptr);
}

// CTRL-T: back count entries in the tag stack.
void normal_tag_pop(cmdarg_rec *cap)
{
    if (!oparg_cancel_if_pending_or_visual(cap->oparg))
        tag_jump_with_stack(TAGCMD_POP, cap->count_or_one, 0, 1, nullptr);
}

void normal_run_keyword_cmd_for_window(int key, int second)
{
    oparg_rec oa{};
    cmdarg_rec ca{};
    ca.oparg = &oa;
    ca.cmd_key = static_cast<int16_t>(key);
    ca.second_key = static_cast<int16_t>(second);
    normal_keyword_command(&ca);
}

void normal_char_search(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    int key = cap->cmd_key;
    int ok;
    oap->motion_kind = 0;
    if (key == ';' || key == ',') {
        ok = search_char_in_line(0, 0, key == ';' ? 1 : -1, cap->count_or_one, oap, typeahead_state.key_stuffed);
    } else {
        if (cap->second_key <= 0 || cap->second_key > 255) {
            oparg_cancel_beep(oap);
            return;
        }
        ok = search_char_in_line(key == 't' || key == 'T', cap->second_key, cap->table_arg, cap->count_or_one, oap,
                                 typeahead_state.key_stuffed);
    }
    if (!ok) {
        oparg_cancel_beep(oap);
        return;
    }
    current_window->wanted_col_stale = 1;
    current_window->cursor.coladd = 0;
    normal_open_folds_for(cap, FDO_HOR);
}

int search_declaration(int len, int local, int this_block, int flags, const char_u *name)
{
    window_rec *wp = current_window;
    auto *pat = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len + 10), 1));
    if (pat == nullptr)
        return 0;
    std::snprintf(reinterpret_cast<char *>(pat), static_cast<size_t>(len) + 10,
                  char_is_keyword(name[0]) ? "\\V\\<%.*s\\>" : "\\V%.*s", len, reinterpret_cast<const char *>(name));
    int16_t save_ws = opt_global.p_ws, save_scs = opt_global.p_scs;
    opt_global.p_ws = 0;
    opt_global.p_scs = 0;
    pos_rec old_pos = wp->cursor;
    linenr_t par_line = 0;
    if (local)
        for (linenr_t l = wp->cursor.lnum; l >= 1; --l)
            if (ml_get_in_curbuf(l)[0] == '{') {
                par_line = l;
                break;
            }
    if (par_line == 0) {
        mark_save_context();
        wp->cursor = {1, 0, 0};
    } else {
        wp->cursor = {par_line, 0, 0};
        while (wp->cursor.lnum > 1 && !line_is_blank(wp->cursor.lnum - 1))
            --wp->cursor.lnum;
    }
    pos_rec found = {0, 0, 0};
    int ok = 0;
    for (;;) {
        int t = search_in_buffer(1, flags, RE_LAST, 0, 1, pat, &wp->cursor, current_buffer, wp);
        if (t != 0 && this_block && wp->cursor.lnum < old_pos.lnum) {
            // a block that ends before the cursor line holds no useful match
            pos_rec *end = find_matching_pair(nullptr, '}', MATCH_FORWARD, (int)(old_pos.lnum - wp->cursor.lnum + 1));
            if (end != nullptr && end->lnum < old_pos.lnum) {
                wp->cursor = *end;
                flags &= ~SRCH_START;
                continue;
            }
        }
        if (t == 0 || wp->cursor.lnum >= old_pos.lnum)
            break;
        if (comment_leader_length(ml_get_cursor_line(), nullptr, 0) > 0) {
            // a match in a comment: go on from the next line
            ++wp->cursor.lnum;
            wp->cursor.col = 0;
            flags |= SRCH_START;
            continue;
        }
        if (par_line == 0 || wp->cursor.lnum >= par_line) {
            if (found.lnum == 0)
                found = wp->cursor;
            ok = 1;
            break;
        }
        found = wp->cursor;   // before the function: remembered, go on
        flags &= ~SRCH_START;
    }
    if (found.lnum != 0) {
        wp->cursor = found;
        ok = 1;
    }
    if (!ok)
        wp->cursor = old_pos;
    else {
        wp->wanted_col_stale = 1;
        search_dir_reset();
    }
    opt_global.p_ws = save_ws;
    opt_global.p_scs = save_scs;
    mem_free(pat);
    return ok;
}

// "gd" (local) and "gD" (global), opening folds by 'foldopen' "search";
// with a count only matches in a block that reaches the cursor count.
static void normal_goto_declaration(cmdarg_rec *cap, int key, int this_block)
{
    char_u *ptr;
    int len = word_under_cursor(0x01, &ptr);
    if (len == 0 || !search_declaration(len, key == 'd', this_block, SRCH_START, ptr))
        oparg_cancel_beep(cap->oparg);
    else
        normal_open_folds_for(cap, FDO_SEARCH);
}

// The g commands by their second key.
void normal_g_command(cmdarg_rec *cap)
{
    if (normal_g_operator_command(cap) || normal_g_insert_command(cap) || normal_g_motion(cap)
        || normal_g_screen_command(cap))
        return;
    switch (cap->second_key) {
    case '*':
    case '#':
    case ']':
    case 29:
        normal_keyword_command(cap);
        return;
    case 'J':
        normal_join(cap);
        return;
    case 'd':
    case 'D':
        normal_goto_declaration(cap, cap->second_key, cap->count != 0);
        return;
    case '&':
        // The last substitution again on every line, with its flags.
        if (!oparg_cancel_if_pending_or_visual(cap->oparg))
            excmd_run_lines(EXRUN_NO_WAIT, reinterpret_cast<const char_u *>("%s//~/&"), nullptr, nullptr);
        return;
    case 'Q':
        // Ex mode with full command-line editing.
        if (text_edit_is_locked()) {
            oparg_cancel_beep(cap->oparg);
            text_edit_lock_report();
            return;
        }
        if (!oparg_cancel_if_pending_or_visual(cap->oparg))
            ex_mode_loop(1);
        return;
    default:
        oparg_cancel_beep(cap->oparg);
    }
}
