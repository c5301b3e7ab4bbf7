// The Normal-command table and the dispatcher: one call reads one complete
// command (count, CTRL-W prefix, command key, character argument), calls
// its handler and then the pending-operator executor.
#include <algorithm>
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/scroll.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/cursorcol.h"
#include "editing/digraph.h"
#include "editing/farsi.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/mark.h"

// Turns keys from the typeahead into one call of a handler function. normal_execute_command keeps
// its progress in a normal_cmd_rec on the stack and hands it through the steps in order: first
// key, count, table row, argument, handler. A step that returns 0 skips the later ones, but
// normal_end_command still runs. Rows are found through a sorted index, so normal_cmd_index_build
// has to run before the first lookup. What must outlive one call, such as a pending operator or
// the count typed before it, stays in the caller's oparg_rec and in normal_state.
normal_state_rec normal_state;

// Gives every member its start-up value.
void normal_state_reset(void)
{
    // Assigning a fresh value-initialised object also covers members that are added to the struct
    // later.
    normal_state = normal_state_rec{};
}


// A typed count is a 32-bit number: one that wraps round below 1 becomes
// this; one that wraps to another positive value is taken as it is.
static constexpr int32_t COUNT_WRAPPED = 999999999;

// Keys 0 to 126 in key order with 'V' and 'v' moved up between CTRL-V and
// CTRL-W, then the byte 163 and the special keys.
#define R(k, h, f, a) {(int16_t)(k), h, (uint16_t)(f), (int16_t)(a)}
// Each row holds key, handler, flags and an argument that reaches the handler as table_arg, so one
// handler can serve several keys: normal_page_scroll gets -1 for CTRL-B and 1 for CTRL-F. Row
// order does not matter for the lookup, which goes through normal_cmd_index. NORMAL_CMD_ROWS must
// match the number of rows: with too few, the remaining entries would be zeroed, giving them key 0
// and a null handler.
const normal_cmd_entry_rec normal_cmd_table[NORMAL_CMD_ROWS] = {
    R(0, normal_unsupported_key, 0, 0), R(1, normal_add_to_number, 0, 0),
    R(2, normal_page_scroll, 0x40, -1), R(3, normal_escape, 0, 1),
    R(4, normal_half_page, 0, 0), R(5, normal_scroll_lines, 0, 1),
    R(6, normal_page_scroll, 0x40, 1), R(7, normal_file_info, 0, 0),
    R(8, normal_backspace_key, 0, 0), R(9, normal_jump_newer, 0, 0),
    R(10, normal_move_down, 0, 0), R(11, normal_unsupported_key, 0, 0),
    R(12, normal_redraw_screen, 0, 0), R(13, normal_move_down, 0, 1),
    R(14, normal_move_down, 0x40, 0), R(15, normal_jump_older, 0, 0),
    R(16, normal_move_up, 0x40, 0), R(17, normal_visual_start, 0, 0),
    R(18, normal_redo, 0, 0), R(19, normal_ignore_key, 0, 0),
    R(20, normal_tag_pop, 0x200, 0), R(21, normal_half_page, 0, 0),
    R(22, normal_visual_start, 0, 0), R('V', normal_visual_start, 0, 0),
    R('v', normal_visual_start, 0, 0), R(23, normal_window_cmd, 0, 0),
    R(24, normal_add_to_number, 0, 0), R(25, normal_scroll_lines, 0, 0),
    R(26, normal_suspend, 0, 0), R(27, normal_escape, 0, 0),
    R(28, normal_ctrl_backslash, 0x5, 0), R(29, normal_keyword_command, 0x200, 0),
    R(30, normal_alternate_file, 0x200, 0), R(31, normal_unsupported_key, 0, 0),
    R(' ', normal_move_right, 0, 0), R('!', normal_operator, 0, 0),
    R('"', normal_register_prefix, 0x103, 0), R('#', normal_keyword_command, 0, 0),
    R('$', normal_dollar, 0, 0), R('%', normal_percent, 0, 0),
    R('&', normal_repeat_subst, 0, 0), R('\'', normal_goto_mark, 0x5, 1),
    R('(', normal_sentence, 0, -1), R(')', normal_sentence, 0, 1),
    R('*', normal_keyword_command, 0, 0), R('+', normal_move_down, 0, 1),
    R(',', normal_char_search, 0, 1), R('-', normal_move_up, 0, 1),
    R('.', normal_dot_repeat, 0x100, 0), R('/', normal_search_cmd, 0, 0),
    R('0', normal_line_begin, 0, 0), R('1', normal_ignore_key, 0, 0),
    R('2', normal_ignore_key, 0, 0), R('3', normal_ignore_key, 0, 0),
    R('4', normal_ignore_key, 0, 0), R('5', normal_ignore_key, 0, 0),
    R('6', normal_ignore_key, 0, 0), R('7', normal_ignore_key, 0, 0),
    R('8', normal_ignore_key, 0, 0), R('9', normal_ignore_key, 0, 0),
    R(':', normal_colon, 0, 0), R(';', normal_char_search, 0, 0),
    R('<', normal_operator, 0x80, 0), R('=', normal_operator, 0, 0),
    R('>', normal_operator, 0x80, 0), R('?', normal_search_cmd, 0, 0),
    R('@', normal_execute_register, 0x3, 0), R('A', normal_insert_cmd, 0, 0),
    R('B', normal_word_back, 0, 1), R('C', normal_abbrev_op, 0x100, 0),
    R('D', normal_abbrev_op, 0x100, 0), R('E', normal_word_fwd, 0, 1),
    R('F', normal_char_search, 0xd, -1), R('G', normal_goto_line, 0, 1),
    R('H', normal_screen_line, 0, 0), R('I', normal_insert_cmd, 0, 0),
    R('J', normal_join, 0, 0), R('K', normal_keyword_command, 0, 0),
    R('L', normal_screen_line, 0, 0), R('M', normal_screen_line, 0, 0),
    R('N', normal_search_next, 0, 1), R('O', normal_open_line, 0, 0),
    R('P', normal_put, 0, 0), R('Q', normal_enter_ex_mode, 0x200, 0),
    R('R', normal_replace_mode, 0, 0), R('S', normal_subst, 0x100, 0),
    R('T', normal_char_search, 0xd, -1), R('U', normal_undo_line, 0, 0),
    R('W', normal_word_fwd, 0, 1), R('X', normal_abbrev_op, 0x100, 0),
    R('Y', normal_abbrev_op, 0x100, 0), R('Z', normal_z_upper_prefix, 0x203, 0),
    R('[', normal_bracket, 0x5, -1), R('\\', normal_unsupported_key, 0, 0),
    R(']', normal_bracket, 0x5, 1), R('^', normal_line_begin, 0, 5),
    R('_', normal_line_op_motion, 0, 0), R('`', normal_goto_mark, 0x5, 0),
    R('a', normal_insert_cmd, 0x1, 0), R('b', normal_word_back, 0, 0),
    R('c', normal_operator, 0, 0), R('d', normal_operator, 0, 0),
    R('e', normal_word_fwd, 0, 0), R('f', normal_char_search, 0xd, 1),
    R('g', normal_g_prefix, 0x5, 0), R('h', normal_move_left, 0x80, 0),
    R('i', normal_insert_cmd, 0x1, 0), R('j', normal_move_down, 0, 0),
    R('k', normal_move_up, 0, 0), R('l', normal_move_right, 0x80, 0),
    R('m', normal_set_mark, 0x3, 0), R('n', normal_search_next, 0, 0),
    R('o', normal_open_line, 0, 0), R('p', normal_put, 0, 0),
    R('q', normal_record, 0x1, 0), R('r', normal_replace_char, 0xb, 0),
    R('s', normal_subst, 0x100, 0), R('t', normal_char_search, 0xd, 1),
    R('u', normal_undo, 0, 0), R('w', normal_word_fwd, 0, 0),
    R('x', normal_abbrev_op, 0x100, 0), R('y', normal_operator, 0, 0),
    R('z', normal_z_prefix, 0x5, 0), R('{', normal_paragraph, 0, -1),
    R('|', normal_bar_column, 0, 0), R('}', normal_paragraph, 0, 1),
    R('~', normal_tilde, 0, 0), R(163, normal_keyword_command, 0, 0),
    R(K_S_UP, normal_page_scroll, 0x10, -1), R(K_S_DOWN, normal_page_scroll, 0x10, 1),
    R(K_PAGEUP, normal_page_scroll, 0x60, -1), R(K_KPAGEUP, normal_page_scroll, 0x60, -1),
    R(K_PAGEDOWN, normal_page_scroll, 0x60, 1), R(K_KPAGEDOWN, normal_page_scroll, 0x60, 1),
    R(K_IGNORE, normal_ignore_key, 0x100, 0), R(K_RIGHT, normal_move_right, 0xe0, 0),
    R(K_INS, normal_insert_cmd, 0, 0), R(K_KINS, normal_insert_cmd, 0, 0),
    R(K_S_LEFT, normal_word_back, 0x90, 0), R(K_C_LEFT, normal_word_back, 0xe0, 1),
    R(K_DEL, normal_abbrev_op, 0, 0), R(K_KDEL, normal_abbrev_op, 0, 0),
    R(K_S_RIGHT, normal_word_fwd, 0x90, 0), R(K_C_RIGHT, normal_word_fwd, 0xe0, 1),
    R(K_C_HOME, normal_goto_line, 0x60, 0), R(K_LEFT, normal_move_left, 0xe0, 0),
    R(K_DOWN, normal_move_down, 0x60, 0), R(K_UP, normal_move_up, 0x60, 0),
    R(K_MOUSEUP, normal_mouse_wheel, 0, 1), R(K_MOUSEDOWN, normal_mouse_wheel, 0, 0),
    R(KX(KE_LEFTMOUSE), normal_mouse_button, 0, 0), R(KX(KE_LEFTMOUSE_NM), normal_mouse_button, 0, 0),
    R(KX(KE_LEFTDRAG), normal_mouse_button, 0, 0), R(KX(KE_LEFTRELEASE), normal_mouse_button, 0, 0),
    R(KX(KE_LEFTRELEASE_NM), normal_mouse_button, 0, 0), R(KX(KE_MIDDLEMOUSE), normal_mouse_button, 0, 0),
    R(KX(KE_MIDDLEDRAG), normal_mouse_button, 0, 0), R(KX(KE_MIDDLERELEASE), normal_mouse_button, 0, 0),
    R(KX(KE_RIGHTMOUSE), normal_mouse_button, 0, 0), R(KX(KE_RIGHTDRAG), normal_mouse_button, 0, 0),
    R(KX(KE_RIGHTRELEASE), normal_mouse_button, 0, 0), R(KX(KE_X1MOUSE), normal_mouse_button, 0, 0),
    R(KX(KE_X1DRAG), normal_mouse_button, 0, 0), R(KX(KE_X1RELEASE), normal_mouse_button, 0, 0),
    R(KX(KE_X2MOUSE), normal_mouse_button, 0, 0), R(KX(KE_X2DRAG), normal_mouse_button, 0, 0),
    R(KX(KE_X2RELEASE), normal_mouse_button, 0, 0), R(K_NOP, normal_no_op, 0, 0),
    R(K_END, normal_end_key, 0x60, 0), R(K_KEND, normal_end_key, 0x60, 0),
    R(K_S_END, normal_end_key, 0x10, 0), R(K_C_END, normal_end_key, 0x60, 1),
    R(K_HOME, normal_home_key, 0x60, 0), R(K_KHOME, normal_home_key, 0x60, 0),
    R(K_S_HOME, normal_home_key, 0x10, 0), R(K_UNDO, normal_undo_key, 0, 0),
    R(K_HELP, normal_help_key, 0x200, 0), R(K_F1, normal_help_key, 0x200, 0),
    R(K_XF1, normal_help_key, 0x200, 0), R(K_SELECT, normal_select_key, 0, 0),
    R(K_VSCROLLBAR, normal_vscrollbar_key, 0, 0), R(K_HSCROLLBAR, normal_hscrollbar_key, 0, 0),
    R(K_F8, normal_farsi_fkey, 0, 0), R(K_F9, normal_farsi_fkey, 0, 0),
    R(K_CURSORHOLD, normal_cursor_hold, 0x100, 0), R(K_BS, normal_backspace_key, 0, 0),
};
#undef R

// Row numbers ordered by the magnitude of their key. Filled by normal_cmd_index_build and read by
// normal_cmd_find.
static int16_t normal_cmd_index[NORMAL_CMD_ROWS];
// The highest key that can be used directly as a position in normal_cmd_index, not a number of
// entries.
static int16_t normal_cmd_direct_count;

static int abs_key(int k) { return k < 0 ? -k : k; }

// Sorts row numbers rather than rows, so the table can stay constant and a row number remains a
// valid subscript into it. Run it again if the table changes.
void normal_cmd_index_build(void)
{
    for (int i = 0; i < NORMAL_CMD_ROWS; ++i)
        normal_cmd_index[i] = (int16_t)i;
    std::sort(normal_cmd_index, normal_cmd_index + NORMAL_CMD_ROWS, [](int16_t a, int16_t b) {
        // Compares magnitudes, which places negative key codes after the plain characters instead
        // of before them.
        return abs_key(normal_cmd_table[a].key) < abs_key(normal_cmd_table[b].key);
    });
    // Finds how far position and key agree without a gap. The table has every key from 0 to 126
    // but no 127, so the loop stops at i = 127 and 126 is stored.
    int i = 0;
    while (i < NORMAL_CMD_ROWS && abs_key(normal_cmd_table[normal_cmd_index[i]].key) == i)
        ++i;
    normal_cmd_direct_count = (int16_t)(i - 1);
}

// Gives the table row of a key, or -1 when the key has none. Plain characters take one array
// access: 'V' is 86, and normal_cmd_index[86] holds 23, its place in the table. Larger magnitudes
// are found by binary search.
int normal_cmd_find(int key)
{
    int k = abs_key(key);
    if (k <= normal_cmd_direct_count)
        return normal_cmd_index[k];
    // Positions up to normal_cmd_direct_count were dealt with above, so the search covers only the
    // part behind them.
    int lo = normal_cmd_direct_count + 1, hi = NORMAL_CMD_ROWS - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int mk = abs_key(normal_cmd_table[normal_cmd_index[mid]].key);
        // The order ignores the sign, so the hit must still be compared with the real key: -163
        // lands on the row of byte 163 and gives -1.
        if (mk == k)
            return normal_cmd_table[normal_cmd_index[mid]].key == key ? normal_cmd_index[mid] : -1;
        if (mk < k)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Reads a command key: 'langmap' translates typed bytes.
static int read_cmd_key(void)
{
    int c = typeahead_get_key_or_raw();
    // The translation table is indexed by byte, so special keys outside 0 to 255 pass unchanged.
    // Stuffed keys are left alone as well, because they are not typed on the user's keyboard
    // layout.
    if (opt_global.p_lmap != nullptr && *opt_global.p_lmap != 0 && !typeahead_state.key_stuffed && c >= 0 && c < 256)
        c = opt_derived.langmap_chars[c];
    return c;
}

// Compares with the cursor of the window that is current now, so after a window switch p is
// checked against a different window's cursor.
static int cursor_moved_since(const pos_rec &p)
{
    return p.lnum != current_window->cursor.lnum || p.col != current_window->cursor.col
        || p.coladd != current_window->cursor.coladd;
}

static int text_locked(void)
{
    // The lock is a depth, so nested locks hold until the outermost one is released.
    return cmdline_global_state.cmdwin_type != 0 || excmd_state.text_lock_depth > 0;
}

// The cursor shape follows the mode.
static void cursor_shape_update(void)
{
    if (gui_state.in_use)
        gui_queue_cursor_update();
}

// The character argument of the row: after g a second key (and for some a
// third), after other keys the argument; digraphs and language mappings.
static int read_char_argument(cmdarg_rec *ca, int row)
{
    // Both counters stay raised while the argument is read, so that mappings for commands do not
    // change it. They are nested counts: every return in this function has to come after the
    // matching decrements.
    ++typeahead_state.no_mapping_count;
    ++typeahead_state.allow_keys_count;
    // Points at the local that receives the argument, second or third. It stays null after a g
    // command that needs no third key, and then the whole argument step is skipped.
    int *cp = nullptr;
    int second = 0, third = 0;
    int repl = 0;
    int lang = 0;
    if (ca->cmd_key == 'g') {
        second = read_cmd_key();
        ca->second_key = (int16_t)second;
        showcmd_add_char(second);
        if (second == 'r' || second == '\'' || second == '`' || second == KEY_CTRL_BSL) {
            cp = &third;
            repl = second == 'r';
        }
    } else {
        cp = &second;
        repl = ca->cmd_key == 'r';
    }
    if (cp != nullptr) {
        lang = repl || (normal_cmd_table[row].flags & NFLAG_LANG);
        if (repl) {
            // A different mode is in force only while the key for r or gr is awaited, so the
            // cursor can show it. The mode is set back right after the read.
            typeahead_state.editor_mode = 0x50;
            cursor_shape_update();
        }
        // Language mappings apply only to arguments that are text and only when 'iminsert' is 1.
        // The counters are lowered for this one read and raised again afterwards, which keeps them
        // balanced with the decrements at the end.
        int langmap_on = lang && current_buffer != nullptr && current_buffer->p_iminsert == 1;
        if (langmap_on) {
            --typeahead_state.no_mapping_count;
            --typeahead_state.allow_keys_count;
            typeahead_state.editor_mode = repl ? 0x60 : 0x20;
        }
        *cp = typeahead_get_key_or_raw();
        if (langmap_on) {
            ++typeahead_state.no_mapping_count;
            ++typeahead_state.allow_keys_count;
        }
        typeahead_state.editor_mode = MODE_NORMAL_BUSY;
        showcmd_add_char(*cp);
        // CTRL-K reads a digraph for typed text and for the third key of gr
        // (never for the mark of g' and g`)
        int mark_arg = ca->cmd_key == 'g' && (second == '\'' || second == '`' || second == KEY_CTRL_BSL);
        if (*cp == 11 && (lang || cp == &third) && !mark_arg
            && !(opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'D') != nullptr)) {
            // A result of 0 or less means no digraph was completed, and CTRL-K itself stays the
            // argument. Otherwise the shown CTRL-K is replaced by the resulting character.
            int d = digraph_read_pair(0);
            if (d > 0) {
                *cp = d;
                showcmd_remove(1);
                showcmd_add_char(d);
            }
        }
        // 'langmap' is for keys that act as commands, so it is used only when the argument is not
        // language text. Typed text goes through the Hebrew or the Farsi keyboard instead; Hebrew
        // wins when both options are set.
        if (!lang && !typeahead_state.key_stuffed && *cp >= 0 && *cp < 256 && opt_global.p_lmap != nullptr && *opt_global.p_lmap != 0)
            *cp = opt_derived.langmap_chars[*cp];
        else if (lang && typeahead_state.key_typed && opt_global.p_hk)
            *cp = hebrew_map_key(*cp);
        else if (lang && typeahead_state.key_typed && opt_global.p_fk)
            *cp = farsi_standalone_form(farsi_cmdline_key(*cp, nullptr));   // the letter alone
        if (cp == &second)
            ca->second_key = (int16_t)second;
        else
            ca->third_key = (int16_t)third;
    }
    --typeahead_state.no_mapping_count;
    --typeahead_state.allow_keys_count;

    // g CTRL-\ and CTRL-\ followed by CTRL-N or CTRL-G
    if (ca->cmd_key == 'g' && ca->second_key == KEY_CTRL_BSL && (ca->third_key == 14 || ca->third_key == 7)) {
        ca->cmd_key = KEY_CTRL_BSL;
        ca->second_key = ca->third_key;
        return normal_cmd_find(ca->cmd_key);
    }
    if (cp != nullptr && *cp == KEY_CTRL_BSL) {
        // CTRL-\ as the argument: a CTRL-N or CTRL-G that follows soon
        // makes it the command that goes back to Normal mode
        int32_t towait = opt_global.p_ttm >= 0 ? opt_global.p_ttm : opt_global.p_tm;
        int c = 0;
        // Polls in slices of at most 50 ms so that a key is noticed soon after it arrives. A wait
        // of 120 sleeps 50, 50 and 20 ms; a wait of 0 looks just once.
        while ((c = typeahead_peek_key()) <= 0 && towait > 0) {
            ui_sleep_ms(towait > 50 ? 50 : towait, 0);
            towait -= 50;
        }
        if (c > 0) {
            c = typeahead_get_key();
            if (c != 14 && c != 7) {
                typeahead_push_back_key(c);
            } else {
                ca->cmd_key = KEY_CTRL_BSL;
                ca->second_key = (int16_t)c;
                return normal_cmd_find(ca->cmd_key);
            }
        }
    }
    return row;
}

// The state one Normal command shares between the steps that read and
// run it.
struct normal_cmd_rec {
    cmdarg_rec ca;
    oparg_rec *oap;
    int toplevel;                    // called from the main loop
    // Taken before the handler can change the window's value; op_run_pending receives it.
    int old_wanted_col;              // the window's wanted column before
    int need_flush;                  // the shown command wants output flushed
    int ctrl_w_seen;                 // CTRL-W came before the command key
    // Stays -1 until a row is found. It must be looked up again whenever ca.cmd_key changes, since
    // flags and handler are taken from it.
    int row;                         // the command's row in the table
    int c;                           // the key just read
    // Only compared with current_window and not dereferenced, so it does no harm if the command
    // closes that window.
    const window_rec *start_window;
    linenr_t start_lnum;
};

// The first key of the command; in Select mode a typed printable key
// replaces the selection.
static void normal_read_first_key(normal_cmd_rec *st)
{
    oparg_rec *oap = st->oap;
    int16_t now_pending = oap->op_kind != OPKIND_NONE;
    // Tells whether an operator was left pending by the previous call, as after the d of dw. The
    // cursor shape is updated only when this changes.
    if (now_pending != normal_state.op_pending) {
        normal_state.op_pending = now_pending;
        cursor_shape_update();
    }
    // A saved count belongs to an unfinished command. Without a pending operator or register name
    // it is dropped, so the 2 of a finished 2j does not multiply the next count.
    if (oap->op_kind == OPKIND_NONE && oap->reg_name == 0)
        st->ca.count_before_op = 0;
    // Has to be measured before the key is read: 0 here and more than 0 afterwards means that the
    // key started a mapping.
    int mapped_len_before = typeahead_mapped_len();
    typeahead_state.editor_mode = MODE_NORMAL_BUSY;

    // Set only around the read, and only when a completely new command is awaited: no operator, no
    // register name and no Visual mode.
    normal_state.normal_awaiting_command = oap->op_kind == OPKIND_NONE && oap->reg_name == 0 && !normal_state.visual_active;
    int c = read_cmd_key();
    normal_state.normal_awaiting_command = 0;

    // While a return to Insert mode is due, this follows how much of a mapping is still unread.
    // normal_end_command restarts Insert mode only once it is 0, so a mapping is not cut in half.
    if (normal_state.insert_restart_cmd != 0) {
        if (normal_state.insert_restart_mapped_len != 0
            || (normal_state.visual_active && mapped_len_before == 0 && typeahead_mapped_len() > 0))
            normal_state.insert_restart_mapped_len = (int16_t)typeahead_mapped_len();
    } else {
        normal_state.insert_restart_mapped_len = 0;
    }
    if (c == 0)
        c = KEY_NUL;

    if (normal_state.visual_active && normal_state.visual_select
        && ((c >= 0 && c < 256 && char_is_printable(c)) || c == KEY_NL || c == KEY_CR || c == K_KENTER)) {
        // The typed key goes back to be read again as text, and a change command takes its place:
        // c deletes the selection and the Insert mode it starts receives the key. When Insert mode
        // is to be restarted anyway, d is enough.
        typeahead_push_key(c);
        c = normal_state.insert_restart_cmd != 0 ? 'd' : 'c';
        msg_state.msg_may_overwrite = 1;
    }
    st->c = c;
    st->need_flush = showcmd_add_char(c);
}

// Works on an unsigned value because signed overflow is undefined in C++. Typing 3000000000 gives
// a negative 32-bit number and becomes 999999999, and so does a product such as 65536 * 65536,
// which wraps to 0. Typing 5000000000 wraps to 705032704, which is positive and kept.
int32_t normal_count_wrapped(uint32_t value)
{
    int32_t n = static_cast<int32_t>(value);
    return n > 0 ? n : COUNT_WRAPPED;
}

// The count typed before the command (and before and after CTRL-W),
// multiplied by the count typed before an operator.
static void normal_read_count(normal_cmd_rec *st)
{
    cmdarg_rec *ca = &st->ca;
    // Runs at most twice: once for the count before CTRL-W and, if CTRL-W was typed, once more for
    // the count after it.
    for (;;) {
        if (!(normal_state.visual_active && normal_state.visual_select)) {
            // A 0 is a digit only after another digit; otherwise it is the command that goes to
            // the line start. In the same way Delete edits the count only while there is one: 123
            // becomes 12, and deleting the last digit makes the count 0 again.
            while ((st->c >= '1' && st->c <= '9')
                   || (ca->count != 0 && (st->c == K_DEL || st->c == K_KDEL || st->c == '0'))) {
                if (st->c == K_DEL || st->c == K_KDEL) {
                    ca->count /= 10;
                    showcmd_remove(1);
                } else {
                    ca->count = normal_count_wrapped(static_cast<uint32_t>(ca->count) * 10u
                                                     + static_cast<uint32_t>(st->c - '0'));
                }
                // After CTRL-W the following keys belong to the window command, so digits are read
                // with mappings off, like the first key after CTRL-W.
                if (st->ctrl_w_seen) {
                    ++typeahead_state.no_mapping_count;
                    ++typeahead_state.allow_keys_count;
                }
                ++typeahead_state.count_typing_flag;
                st->c = read_cmd_key();
                --typeahead_state.count_typing_flag;
                if (st->ctrl_w_seen) {
                    --typeahead_state.no_mapping_count;
                    --typeahead_state.allow_keys_count;
                }
                st->need_flush |= showcmd_add_char(st->c);
            }
        }
        // CTRL-W is a prefix only once and only without a pending operator. Its count moves to
        // count_before_op and is multiplied below: 2 CTRL-W 3 j gives 6.
        if (st->c == KEY_CTRL_W && !st->ctrl_w_seen && st->oap->op_kind == OPKIND_NONE) {
            st->ctrl_w_seen = 1;
            ca->count_before_op = ca->count;
            ca->count = 0;
            ++typeahead_state.no_mapping_count;
            ++typeahead_state.allow_keys_count;
            st->c = read_cmd_key();
            --typeahead_state.no_mapping_count;
            --typeahead_state.allow_keys_count;
            st->need_flush |= showcmd_add_char(st->c);
            continue;
        }
        break;
    }

    // In 2d3w the saved 2 and the typed 3 give 6. If only one of the two was typed, that one is
    // used, so 2dw and d2w both act on two words.
    if (ca->count_before_op != 0) {
        if (ca->count != 0) {
            ca->count = normal_count_wrapped(static_cast<uint32_t>(ca->count_before_op)
                                             * static_cast<uint32_t>(ca->count));
        } else {
            ca->count = ca->count_before_op;
        }
    }
    // Keeps the result for the next call: after 2d, normal_end_command saves the 2 and the motion
    // that follows finds it. A count of 0 still tells a handler that none was typed, while
    // count_or_one suits those that simply repeat.
    ca->count_before_op = ca->count;
    ca->count_or_one = ca->count != 0 ? ca->count : 1;
    // Commands run from elsewhere or fed from the stuff buffer leave the script variables as the
    // user's own command set them.
    if (st->toplevel && stuffbuf_is_empty())
        vvar_set_counts(ca->count, ca->count_or_one);

    if (st->ctrl_w_seen) {
        // The table has one row for CTRL-W, so the key after it is passed on as second_key instead
        // of being looked up.
        ca->cmd_key = KEY_CTRL_W;
        ca->second_key = (int16_t)st->c;
    } else {
        ca->cmd_key = (int16_t)st->c;
    }
}

// The command's row in the table, refused when text is locked or buffers
// may not change, with 'keymodel' and 'rightleft' applied. FALSE when the
// command is not run.
static int normal_find_command(normal_cmd_rec *st)
{
    cmdarg_rec *ca = &st->ca;
    oparg_rec *oap = st->oap;
    int row = normal_cmd_find(ca->cmd_key);
    if (row < 0) {
        oparg_cancel_beep(oap);
        return 0;
    }
    if (text_locked() && (normal_cmd_table[row].flags & NFLAG_NOT_WHEN_LOCKED)) {
        oparg_cancel_beep(oap);
        if (cmdline_global_state.cmdwin_type != 0)
            emsg_show("E11: Invalid in command-line window; <CR> executes, CTRL-C quits");
        else
            emsg_show("E523: Not allowed here");
        return 0;
    }
    if ((normal_cmd_table[row].flags & NFLAG_NOT_WHEN_LOCKED) && buffer_state.buffer_switch_lock > 0) {
        emsg_show("E788: Not allowed to edit another buffer now");
        return 0;
    }

    if (normal_state.visual_active && opt_global.p_km != nullptr) {
        // With "stopsel" an unshifted cursor key ends the selection first and then runs as an
        // ordinary motion.
        if (std::strstr(reinterpret_cast<char *>(opt_global.p_km), "stopsel") != nullptr
            && (normal_cmd_table[row].flags & NFLAG_STOP_SELECT) && !(typeahead_state.key_mod_mask & MOD_MASK_SHIFT)) {
            visual_mode_end();
            screen_request_redraw_curbuf(20);
        }
        // The selection already exists here, so Shift only has to be taken off the key.
        // normal_run_handler has the counterpart that starts one.
        if (std::strstr(reinterpret_cast<char *>(opt_global.p_km), "startsel") != nullptr) {
            if (normal_cmd_table[row].flags & NFLAG_SHIFT_SELECT) {
                normal_unshift_key(ca);
                // The key has just changed, so its old row is no longer right.
                row = normal_cmd_find(ca->cmd_key);
                if (row < 0) {
                    oparg_cancel_beep(oap);
                    return 0;
                }
            } else if ((normal_cmd_table[row].flags & NFLAG_SHIFT_MOD_SELECT) && (typeahead_state.key_mod_mask & MOD_MASK_SHIFT)) {
                typeahead_state.key_mod_mask = (int16_t)(typeahead_state.key_mod_mask & ~MOD_MASK_SHIFT);
            }
        }
    }

    // Only keys the user typed are swapped; stuffed keys keep their meaning.
    if (current_window->options.p_rightleft && typeahead_state.key_typed && !typeahead_state.key_stuffed && (normal_cmd_table[row].flags & NFLAG_RIGHTLEFT)) {
        static const int pairs[][2] = {
            {'<', '>'}, {'h', 'l'}, {K_LEFT, K_RIGHT}, {K_S_LEFT, K_S_RIGHT}, {K_C_LEFT, K_C_RIGHT},
        };
        for (const auto &p : pairs) {
            if (ca->cmd_key == p[0]) {
                ca->cmd_key = (int16_t)p[1];
                // Without leaving the loop here, the test below would see the new key and swap it
                // straight back.
                break;
            }
            if (ca->cmd_key == p[1]) {
                ca->cmd_key = (int16_t)p[0];
                break;
            }
        }
        row = normal_cmd_find(ca->cmd_key);
    }
    st->row = row;
    return 1;
}

// The character argument when the command takes one; FALSE when Esc
// cancelled it.
static int normal_read_argument(normal_cmd_rec *st)
{
    cmdarg_rec *ca = &st->ca;
    oparg_rec *oap = st->oap;
    if (normal_cmd_table[st->row].flags & NFLAG_CHAR_ARG) {
        int flags = normal_cmd_table[st->row].flags;
        int pending = oap->op_kind != OPKIND_NONE;
        // Not every command with the flag reads a character each time. q takes a register name
        // only when it can start a recording, not when it ends one or while a register is
        // executed. a and i take one only as text objects: diw reads the w, while a plain i goes
        // straight to Insert mode.
        if (((flags & NFLAG_CHAR_ARG_NO_OP) && !pending) || (flags & NFLAG_CHAR_ARG_ALWAYS)
            || (ca->cmd_key == 'q' && !pending && !register_state.recording_active && !register_state.register_exec_busy)
            || ((ca->cmd_key == 'a' || ca->cmd_key == 'i') && (pending || normal_state.visual_active)))
            st->row = read_char_argument(ca, st->row);
    }

    if (st->need_flush)
        term_flush_output();
    normal_state.cursorhold_done = 0;
    // The keys are complete, so the mode used while reading them ends before the handler runs.
    typeahead_state.editor_mode = MODE_NORMAL;

    // The flag test matters for CTRL-W, which also fills second_key but has no flags in the table:
    // CTRL-W followed by Esc still reaches its handler.
    if (ca->second_key == KEY_ESC && (normal_cmd_table[st->row].flags & NFLAG_CHAR_ARG)) {
        oparg_clear(oap);
        if (normal_state.insert_restart_cmd == 0 && insertmode_may_restart())
            normal_state.insert_restart_cmd = 'a';
        return 0;
    }
    return 1;
}

// Before Insert mode is restarted or the Visual mode message comes back,
// a message just given stays on the screen for a moment so that it can
// be read.
static void normal_wait_for_message(normal_cmd_rec *st, pos_rec old_pos)
{
    oparg_rec *oap = st->oap;
    // Waits in two cases: the mode message is about to cover the message of a typed command, or
    // Insert mode restarts while scrolled text or an error is on the screen. Either way nothing
    // else may be under way: no register name, operator, stuffed text or rest of a mapping, or
    // scripts and mappings would be held up.
    if (!((((opt_global.p_smd && msg_state.msg_quiet_level == 0
             && (normal_state.insert_restart_cmd != 0 || (normal_state.visual_active && !cursor_moved_since(old_pos)))
             && (statusline_state.cmdline_clear_pending || statusline_state.mode_msg_dirty)
             && (msg_state.msg_line_has_text
                 || (msg_state.msg_keep_scroll && msg_state.msg_any_written))
             && !msg_state.msg_may_overwrite && typeahead_state.key_typed)
            || (normal_state.insert_restart_cmd != 0 && !normal_state.visual_active
                && (msg_state.msg_keep_scroll || msg_state.emsg_on_screen)))
           && oap->reg_name == 0 && !(st->ca.result_flags & CA_NO_RESTART) && stuffbuf_is_empty()
           && typeahead_mapped_len() == 0 && msg_state.emsg_suppress_count == 0
           && !msgscroll_state.msg_enter_prompt_done && oap->op_kind == OPKIND_NONE)))
        return;
    int save_mode = typeahead_state.editor_mode;
    // Drawing and waiting happen as if Insert mode were already back; the saved mode is restored
    // after the wait.
    if (normal_state.insert_restart_cmd != 0)
        typeahead_state.editor_mode = MODE_INSERT;
    if (pending_redraw_level != 0 && msg_state.msg_kept_text != nullptr && !msg_state.emsg_on_screen) {
        // the redraw would remove the kept message: show it again
        char_u *kept = msg_state.msg_kept_text;
        msg_state.msg_kept_text = nullptr;
        screen_draw_pending(0);
        msg_state.msg_kept_text = kept;
        msg_show_kept();
    } else if (pending_redraw_level != 0) {
        screen_draw_pending(0);
    }
    screen_cursor_to_curwin();
    term_show_cursor();
    term_flush_output();
    if (gui_state.in_use) {
        gui_resume_cursor_drawing();
        gui_draw_cursor(0, 0);
    }
    // Scrolled text or an error gets one second more, 4000 ms in total instead of 3000.
    if (msg_state.msg_keep_scroll || msg_state.emsg_on_screen)
        ui_sleep_ms(1000, 1);
    ui_sleep_ms(3000, 0);
    typeahead_state.editor_mode = (int16_t)save_mode;
    msg_state.msg_keep_scroll = 0;
    msg_state.emsg_on_screen = 0;
}

// Runs the command's handler (starting a selection first with "startsel"
// in 'keymodel'), then the pending operator.
static void normal_run_handler(normal_cmd_rec *st)
{
    cmdarg_rec *ca = &st->ca;
    oparg_rec *oap = st->oap;
    // K_IGNORE does nothing, so it must not make the next message overwrite one that is still
    // being read.
    if (ca->cmd_key != K_IGNORE) {
        // the next message overwrites the line instead of scrolling
        msg_state.msg_line_has_text = 0;
        msg_state.msg_cursor_col = 0;
    }
    // Taken before the handler moves the cursor; normal_wait_for_message compares with it.
    pos_rec old_pos = current_window->cursor;
    // The selection starts before the handler runs, so it begins at the cursor position the motion
    // leaves from.
    if (!normal_state.visual_active && opt_global.p_km != nullptr && std::strstr(reinterpret_cast<char *>(opt_global.p_km), "startsel") != nullptr) {
        if (normal_cmd_table[st->row].flags & NFLAG_SHIFT_SELECT) {
            visual_start_by_keyboard();
            normal_unshift_key(ca);
            st->row = normal_cmd_find(ca->cmd_key);
        } else if ((normal_cmd_table[st->row].flags & NFLAG_SHIFT_MOD_SELECT) && (typeahead_state.key_mod_mask & MOD_MASK_SHIFT)) {
            visual_start_by_keyboard();
            typeahead_state.key_mod_mask = (int16_t)(typeahead_state.key_mod_mask & ~MOD_MASK_SHIFT);
        }
    }
    // Taking Shift off the key can produce one that has no row.
    if (st->row < 0) {
        oparg_cancel_beep(oap);
        return;
    }
    int row = st->row;
    ca->table_arg = normal_cmd_table[row].arg;
    normal_cmd_table[row].handler(ca);

    // The register name is kept while an operator is pending or was just started, and after
    // commands with the keep flag such as the " prefix. Otherwise it is dropped here, so that it
    // does not apply to the next command.
    if (!(normal_state.op_pending == 0 && oap->op_kind == OPKIND_NONE) || (normal_cmd_table[row].flags & NFLAG_KEEP_REGISTER)) {
    } else {
        oparg_clear(oap);
        vvar_set_register('"');
    }
    // The handler may have read more of the mapping, so the remaining length is measured again.
    if (normal_state.insert_restart_mapped_len > 0)
        normal_state.insert_restart_mapped_len = (int16_t)typeahead_mapped_len();
    // Comes after the handler because a motion such as the w of dw must first set the area the
    // operator works on.
    op_run_pending(st->old_wanted_col, 0, ca);
    normal_wait_for_message(st, old_pos);
}

// After every command, run or not: the shown command and Visual size, the
// cursor kept in its line, bound windows, and Insert or Select mode
// restarted.
static void normal_end_command(normal_cmd_rec *st)
{
    cmdarg_rec *ca = &st->ca;
    oparg_rec *oap = st->oap;
    msg_state.msg_may_overwrite = 0;
    // The flag is cleared before the update so that the cursor returns to its normal shape. The
    // next call sets it again if the operator is still waiting for its motion. r is included
    // because it changed the shape while reading its character.
    int was_pending = normal_state.op_pending;
    normal_state.op_pending = 0;
    if (was_pending || ca->cmd_key == 'r')
        cursor_shape_update();
    if (oap->op_kind == OPKIND_NONE && oap->reg_name == 0)
        showcmd_visual_size();
    mark_restore_prev_context();
    // The search text has to last until the pending operator has run, so it is released here
    // rather than in a handler. This point is also reached when no handler ran.
    mem_free(ca->search_text);
    ca->search_text = nullptr;
    // A command that moved the cursor to another line leaves its column
    // inside that line.
    if (current_window != st->start_window || current_window->cursor.lnum != st->start_lnum)
        cursor_clamp();
    // no virtual offset is left that draws the cursor away from what it
    // acts on
    cursor_settle_virtual_offset();
    // Text concealed everywhere but on the cursor line: the line left and
    // the line reached are drawn again at once.
    if (current_window == st->start_window && current_window->cursor.lnum != st->start_lnum
        && current_window->options.p_conceallevel > 0) {
        // The command may have deleted the line it started on, as dd on the last line does, so the
        // old number is checked against the present line count.
        if (st->start_lnum <= current_buffer->line_store.line_count)
            screen_redraw_line_now(st->start_lnum, current_window);
        screen_redraw_line_now(current_window->cursor.lnum, current_window);
    }
    // (the bound windows follow the top line the cursor gives this one)
    if (st->toplevel && current_window->options.p_scrollbind) {
        // The cursor must be valid and the view settled before other windows are matched to this
        // one.
        cursor_clamp();
        view_ensure_cursor_pos();
        scrollbind_check(1);
    }
    if (st->toplevel && current_window->options.p_cursorbind) {
        cursor_clamp();
        view_ensure_cursor_pos();
        view_sync_cursorbind();
    }

    // Modes come back only after a complete command. A pending operator or register name, or
    // stuffed keys, means more input belongs to it.
    if (oap->op_kind == OPKIND_NONE && !(ca->result_flags & CA_NO_RESTART) && stuffbuf_is_empty()
        && oap->reg_name == 0) {
        if (normal_state.select_restore_pending == 1) {
            normal_state.visual_select = 1;
            screen_draw_mode_msg();
            normal_state.select_restore_pending = 0;
        }
        // Waits until the rest of a mapping is used up, so its remaining keys still run as Normal
        // commands.
        if (normal_state.insert_restart_cmd != 0 && !normal_state.visual_active && normal_state.insert_restart_mapped_len == 0)
            insert_mode_run(normal_state.insert_restart_cmd, 0, 1);
    }
    // Counts down over two commands: a 2 set during this one becomes 1 here, and the end of the
    // next one turns Select mode on again. This lets exactly one command run in Visual mode in
    // between. It must stay after the test for 1 above, or Select mode would return at once.
    if (normal_state.select_restore_pending == 2)
        normal_state.select_restore_pending = 1;
    normal_state.count_before_op_saved = ca->count_before_op;
}

// An operator with a motion takes two calls with the same oap: for dw the first call leaves the
// operator in it, and the second reads w and runs both. The caller must therefore keep oap alive
// and unchanged between calls.
void normal_execute_command(int toplevel, oparg_rec *oap)
{
    normal_cmd_rec st;
    // Steps that are skipped leave their fields untouched, so count, second_key and search_text
    // have to start at zero.
    std::memset(&st.ca, 0, sizeof st.ca);
    st.ca.oparg = oap;
    // Brings back the count of an unfinished command; normal_read_first_key discards it if nothing
    // is pending.
    st.ca.count_before_op = normal_state.count_before_op_saved;
    st.oap = oap;
    st.toplevel = toplevel;
    st.old_wanted_col = current_window->wanted_col;
    st.need_flush = 0;
    st.ctrl_w_seen = 0;
    st.row = -1;
    st.c = 0;
    st.start_window = current_window;
    st.start_lnum = current_window->cursor.lnum;

    normal_read_first_key(&st);
    normal_read_count(&st);
    if (normal_find_command(&st) && normal_read_argument(&st))
        normal_run_handler(&st);
    normal_end_command(&st);
}
