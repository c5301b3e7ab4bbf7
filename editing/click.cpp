// Mouse keys in the text: clicks move the cursor, drags make Visual areas,
// multiple clicks select words and lines, the middle button puts a
// register, the right button extends, Shift and Ctrl search and jump, the
// tab-page line and the wheel.
#include "editing/click.h"

#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/keycodes.h"
#include "display/mouse.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/scroll.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/keynames.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/quitcmd.h"
#include "pattern/search.h"
#include "platform/gui.h"
#include "platform/gui_cursor.h"
#include "platform/gui_menu.h"
#include "platform/gui_scrollbar.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

click_state_rec click_state;

// Gives every member its start-up value.
void click_state_reset(void)
{
    click_state = click_state_rec{};
}

constexpr int MOUSE_LEFT = 0, MOUSE_MIDDLE = 1, MOUSE_RIGHT = 2;
constexpr int SHAPE_ROW_STATUS = 10, SHAPE_ROW_VSEP = 12;
constexpr int TAB_CLOSE_CURRENT = -999;
constexpr int KEY_CTRL_P = 16, KEY_CTRL_T = 20, KEY_CTRL_RSB = 29;

static int pos_before(const pos_rec &a, const pos_rec &b)
{
    return a.lnum < b.lnum || (a.lnum == b.lnum && (a.col < b.col || (a.col == b.col && a.coladd < b.coladd)));
}

static int pos_same(const pos_rec &a, const pos_rec &b)
{
    return a.lnum == b.lnum && a.col == b.col && a.coladd == b.coladd;
}

int click_char_class(const char_u *p)
{
    if (*p == ' ' || *p == '\t')
        return 0;
    if (char_is_keyword(*p))
        return 2;
    if (*p != 0 && std::strchr("-+*/%<>&|^!=", *p) != nullptr)
        return 1;
    return *p;
}

void click_word_start(pos_rec *pos)
{
    char_u *line = ml_get(current_buffer, pos->lnum, 0);
    int cls = click_char_class(line + pos->col);
    while (pos->col > 0 && click_char_class(line + pos->col - 1) == cls)
        --pos->col;
}

void click_word_end(pos_rec *pos)
{
    char_u *line = ml_get(current_buffer, pos->lnum, 0);
    int exclusive = opt_global.p_sel != nullptr && *opt_global.p_sel == 'e';
    if (exclusive && pos->col > 0)
        --pos->col;
    int cls = click_char_class(line + pos->col);
    while (line[pos->col] != 0 && line[pos->col + 1] != 0 && click_char_class(line + pos->col + 1) == cls)
        ++pos->col;
    if (exclusive && line[pos->col] != 0)
        ++pos->col;
}

// The pointer lies inside the Visual area of the current window (for a
// block also between its columns), on its text.
static int click_in_visual_area(void)
{
    int row = keycodes_state.mouse_row, col = keycodes_state.mouse_col;
    window_rec *wp = ui_window_at_pos(&row, &col);
    if (wp != current_window || row >= wp->height || col >= wp->width)
        return 0;
    linenr_t lnum;
    if (ui_mouse_comp_pos(wp, &row, &col, &lnum))
        return 0;
    pos_rec s = normal_state.visual_start, e = wp->cursor;
    if (pos_before(e, s)) {
        pos_rec t = s;
        s = e;
        e = t;
    }
    if (lnum < s.lnum || lnum > e.lnum)
        return 0;
    pos_rec at{};
    at.lnum = lnum;
    pos_rec save = wp->cursor;
    wp->cursor.lnum = lnum;
    cursor_to_vcol(col);
    at.col = wp->cursor.col;
    wp->cursor = save;
    if (normal_state.visual_mode_char == KEY_CTRL_V) {
        int s1, e1, s2, e2, d;
        pos_virtual_cols(wp, &normal_state.visual_start, &s1, &d, &e1);
        pos_virtual_cols(wp, &wp->cursor, &s2, &d, &e2);
        int left = s1 < s2 ? s1 : s2, right = e1 > e2 ? e1 : e2;
        return col >= left && col <= right;
    }
    if (normal_state.visual_mode_char == 'V')
        return 1;
    return !pos_before(at, s) && !pos_before(e, at);
}

// Stuffs CTRL-O first when Insert mode is active (or Select mode asks).
static void stuff_ctrl_o_in_insert(void)
{
    if (typeahead_state.editor_mode & MODE_INSERT)
        stuffbuf_add_key(KEY_CTRL_O);
}

// A click in the tab-page line.
static int click_tabline(int is_click)
{
    click_state.click_seen = 0;
    if (!is_click || cmdline_global_state.cmdwin_type != 0 || keycodes_state.mouse_col < 0
        || keycodes_state.mouse_col >= opt_global.p_co || screen_state.screen_col_tabpage == nullptr)
        return 1;
    int v = screen_state.screen_col_tabpage[keycodes_state.mouse_col];
    if (v < 0) {
        if (v == TAB_CLOSE_CURRENT) {
            if (window_state.first_tabpage->next != nullptr)
                tabpage_close_current(0);
        } else {
            tabpage_rec *tp = tabpage_by_number(-v);
            if (tp == window_state.current_tabpage)
                tabpage_close_current(0);
            else if (tp != nullptr)
                tabpage_close_given(0, tp);
        }
    } else if ((typeahead_state.key_mod_mask & MOD_MASK_4CLICK) == MOD_MASK_2CLICK) {
        if (normal_state.visual_active)
            visual_mode_end();
        // a new tab page on an empty buffer, as ":tabnew" makes it
        tabpage_rec *old = window_state.current_tabpage;
        excmd_run_string((const char_u *)"tabnew");
        if (window_state.current_tabpage != old)
            tabpage_move_current(v == 0 ? TABPAGE_LAST : v - 1);
    } else {
        window_rec *old = current_window;
        tabpage_go_to_number(v);
        if (current_window != old && normal_state.visual_active)
            visual_mode_end();
    }
    return 1;
}

// The middle button in Insert mode, or where 'mouse' does not edit: the
// register goes in at the cursor, which does not move.
static void middle_click_insert(int regname, int fixindent)
{
    if (regname == '.') {
        reg_insert_in_insert_mode(regname, 1);
    } else {
        if (regname == 0)
            regname = '*';
        if ((typeahead_state.editor_mode & MODE_REPLACE_FLAG) && !reg_is_linewise(regname)) {
            // the text is typed into Replace mode, which records it for "."
            reg_insert_in_insert_mode(regname, 1);
            return;
        }
        op_put_register(regname, -1, (fixindent ? PUT_FIXINDENT : 0) | PUT_CURSEND, 1);
        redobuf_add_key(KEY_CTRL_R);
        redobuf_add_key(fixindent ? KEY_CTRL_P : KEY_CTRL_O);
        redobuf_add_key(regname == 0 ? '"' : regname);
    }
}

// A right press in Visual mode: the end of the area nearer the click is
// moved to it by making the other end visual_start.
static void right_click_extend(const pos_rec &start, const pos_rec &end)
{
    window_rec *wp = current_window;
    if (typeahead_state.key_mod_mask & MOD_MASK_ALT)
        normal_state.visual_mode_char = KEY_CTRL_V;
    if (normal_state.visual_mode_char == KEY_CTRL_V) {
        int s1, e1, s2, e2, dummy;
        pos_virtual_cols(wp, &start, &s1, &dummy, &e1);
        pos_virtual_cols(wp, &end, &s2, &dummy, &e2);
        int left = s1 < s2 ? s1 : s2, right = e1 > e2 ? e1 : e2;
        int corner_col = (int)wp->wanted_col > (left + right) / 2 ? left : right;
        linenr_t corner_line = wp->cursor.lnum < (start.lnum + end.lnum) / 2 ? end.lnum : start.lnum;
        pos_rec save = wp->cursor;
        wp->cursor.lnum = corner_line;
        cursor_to_vcol(corner_col);
        normal_state.visual_start = wp->cursor;
        wp->cursor = save;
        return;
    }
    pos_rec cur = wp->cursor;
    if (pos_before(cur, start)) {
        normal_state.visual_start = end;
    } else if (pos_before(end, cur)) {
        normal_state.visual_start = start;
    } else if (start.lnum == end.lnum) {
        int diff = (int)(cur.col - start.col) - (int)(end.col - cur.col);
        normal_state.visual_start = diff > 0 ? start : end;
    } else {
        long d = (long)(cur.lnum - start.lnum) - (long)(end.lnum - cur.lnum);
        if (d > 0)
            normal_state.visual_start = start;
        else if (d < 0)
            normal_state.visual_start = end;
        else
            normal_state.visual_start = cur.col >= (start.col + end.col) / 2 ? start : end;
    }
}

// A double click: the selection grows to whole words, or to the match of
// a bracket under the cursor.
static void double_click_select(oparg_rec *oap, int is_click, int is_drag)
{
    window_rec *wp = current_window;
    int matched = 0;
    if (is_click) {
        char_u *line = ml_get(current_buffer, wp->cursor.lnum, 0);
        colnr_t c = wp->cursor.col;
        while (line[c] == ' ' || line[c] == '\t')
            ++c;
        if (oap != nullptr)
            oap->motion_kind = 0;
        if (oap != nullptr && normal_state.visual_mode_char == 'v' && line[c] != 0 && !char_is_keyword(line[c])
            && pos_same(wp->cursor, normal_state.visual_start)) {
            pos_rec save = wp->cursor;
            wp->cursor.col = c;
            pos_rec *m = find_matching_pair_simple(0, nullptr);
            if (m != nullptr) {
                wp->cursor = *m;
                matched = 1;
                if (opt_global.p_sel != nullptr && *opt_global.p_sel == 'e') {
                    if (pos_before(normal_state.visual_start, wp->cursor))
                        ++wp->cursor.col;
                    else
                        ++normal_state.visual_start.col;
                }
            } else {
                wp->cursor = save;
            }
        }
    }
    if (!matched && (is_click || is_drag)) {
        if (pos_before(wp->cursor, click_state.click_orig_cursor)) {
            click_word_start(&wp->cursor);
            normal_state.visual_start = click_state.click_orig_cursor;
            click_word_end(&normal_state.visual_start);
        } else {
            normal_state.visual_start = click_state.click_orig_cursor;
            click_word_start(&normal_state.visual_start);
            char_u *line = ml_get(current_buffer, wp->cursor.lnum, 0);
            if (opt_global.p_sel != nullptr && *opt_global.p_sel == 'e' && line[wp->cursor.col] != 0)
                ++wp->cursor.col;
            click_word_end(&wp->cursor);
        }
    }
    wp->wanted_col_stale = 1;
    if (is_click)
        screen_request_redraw_curbuf(REDRAW_VISUAL);
}

// The state of one mouse event shared between its steps.
struct click_rec {
    int dir, fixindent;
    int32_t count;
    oparg_rec *oap;
    window_rec *old_win;
    int old_active, old_mode;   // Visual mode before the event
    pos_rec save_cursor;
    int mod;                    // the key modifiers, the click count among them
    int is_click, is_drag, button;
    int regname;
    int jump_flags;             // MJ_ flags for the jump to the mouse
    pos_rec area_start, area_end;   // the Visual area a right click extends
    int have_area;
    int jump;                   // what the jump did
};

// What a step returns when the event goes on (else the event's result).
enum { CLICK_GO_ON = -1 };

// Decodes the mouse key and drops the events that do nothing here: mouse
// off for the mode, a release or drag without a click, modifiers that
// belong to other commands. CTRL and the right button pops the tag stack.
static int click_filter_event(click_rec *st, int c)
{
    if (click_state.click_ignore_mouse_option) {
        click_state.click_ignore_mouse_option = 0;
    } else if (!gui_state.in_use) {
        if (normal_state.visual_active ? !term_mouse_enabled_for('v')
                          : typeahead_state.editor_mode == MODE_NORMAL && !term_mouse_enabled_for('n'))
            return 0;
    }

    int which = -c > 0xffff ? 0 : KEY2TERMCAP1(c);
    st->button = key_mouse_button(which, &st->is_click, &st->is_drag);

    if (!st->is_drag && (click_state.click_drag_status || click_state.click_drag_separator)) {
        click_state.click_drag_status = click_state.click_drag_separator = 0;
        shape_refresh_pointer(-2);
    }

    if (st->is_click)
        click_state.click_seen = 1;
    else if (!click_state.click_seen)
        return 0;
    if (!st->is_click && !st->is_drag)
        click_state.click_seen = 0;

    int mod = st->mod, button = st->button;
    if ((mod & MOD_MASK_CTRL) && button == MOUSE_RIGHT && st->is_click) {
        stuff_ctrl_o_in_insert();
        if (st->count > 1)
            stuffbuf_add_number(st->count);
        stuffbuf_add_key(KEY_CTRL_T);
        click_state.click_seen = 0;
        return 0;
    }
    if ((mod & MOD_MASK_CTRL) && button != MOUSE_LEFT)
        return 0;
    if ((mod & (MOD_MASK_SHIFT | MOD_MASK_CTRL | MOD_MASK_ALT | MOD_MASK_T))
        && (!st->is_click || (mod & MOD_MASK_4CLICK) || button == MOUSE_MIDDLE)
        && !(term_right_click_pops_menu() && !(mod & (MOD_MASK_CTRL | MOD_MASK_T)) && button == MOUSE_LEFT)
        && !(!term_right_click_pops_menu() && (mod & MOD_MASK_ALT) && button == MOUSE_RIGHT))
        return 0;

    if (button == MOUSE_MIDDLE && !st->is_click)
        return 0;
    return CLICK_GO_ON;
}

// The middle button: cancels an operator, yanks a Visual area to put it
// at the click, or puts a register in Insert mode.
static int click_middle_button(click_rec *st)
{
    oparg_rec *oap = st->oap;
    if (typeahead_state.editor_mode == MODE_NORMAL) {
        if (oap != nullptr && oap->op_kind != OPKIND_NONE) {
            oparg_cancel_beep(oap);
            return 0;
        }
        if (normal_state.visual_active) {
            stuffbuf_add_key('y');
            stuffbuf_add_key(KX(KE_MIDDLEMOUSE));
            click_state.click_ignore_mouse_option = 1;
            return 0;
        }
    } else if (!(typeahead_state.editor_mode & MODE_INSERT)) {
        return 0;
    }
    if ((typeahead_state.editor_mode & MODE_INSERT) || !term_mouse_enabled_for('n')) {
        if (typeahead_state.editor_mode & MODE_INSERT) {
            middle_click_insert(st->regname, st->fixindent);
            return 0;
        }
    }
    return CLICK_GO_ON;
}

// With 'mousemodel' "popup" the right button shows the popup menu (moving
// the cursor first with "popup_setpos"); shift-left acts as the right
// button.
static int click_popup_model(click_rec *st)
{
    if (st->button == MOUSE_RIGHT && !(st->mod & (MOD_MASK_SHIFT | MOD_MASK_CTRL))) {
        if (!gui_state.in_use || st->is_click || st->is_drag)
            return 0;
        int moved = 0;
        if (opt_global.p_mousem != nullptr && std::strcmp(reinterpret_cast<char *>(opt_global.p_mousem), "popup_setpos") == 0
            && !(normal_state.visual_active && click_in_visual_area())) {
            int past = 0;
            moved = (ui_mouse_jump(MJ_END_VISUAL, st->button, &past) & MJ_CURSOR_MOVED) != 0;
            screen_redraw_curbuf_now(normal_state.visual_active ? REDRAW_VISUAL : REDRAW_LINES);
            screen_cursor_to_curwin();
            term_flush_output();
        }
        menu_show_popup();
        return moved;
    }
    if (st->button == MOUSE_LEFT && (st->mod & (MOD_MASK_SHIFT | MOD_MASK_ALT))) {
        st->button = MOUSE_RIGHT;
        st->mod &= ~MOD_MASK_SHIFT;
    }
    return CLICK_GO_ON;
}

// How the jump to the mouse treats Visual mode: a left click ends it and
// a drag starts it; a right click extends the area it remembers here.
static void click_jump_flags(click_rec *st)
{
    if (!st->is_click)
        st->jump_flags |= MJ_KEEP_WINDOW | MJ_MAY_STOP_VISUAL_MOVED;
    if ((typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT)) && !(st->mod & (MOD_MASK_SHIFT | MOD_MASK_CTRL))) {
        if (st->button == MOUSE_LEFT) {
            if (st->is_click && normal_state.visual_active)
                st->jump_flags |= MJ_END_VISUAL;
            if (!st->is_click && term_mouse_enabled_for('v'))
                st->jump_flags |= MJ_SET_VISUAL;
        } else if (st->button == MOUSE_RIGHT) {
            if (st->is_click && normal_state.visual_active) {
                if (pos_before(current_window->cursor, normal_state.visual_start)) {
                    st->area_start = current_window->cursor;
                    st->area_end = normal_state.visual_start;
                } else {
                    st->area_start = normal_state.visual_start;
                    st->area_end = current_window->cursor;
                }
                st->have_area = 1;
            }
            st->jump_flags |= MJ_KEEP_WINDOW;
            if (term_mouse_enabled_for('v'))
                st->jump_flags |= MJ_SET_VISUAL;
        }
    }
}

// Jumps to the mouse position; a click in the fold column opens or closes
// a fold. TRUE when the cursor moved.
static int click_jump_to_mouse(click_rec *st)
{
    oparg_rec *oap = st->oap;
    if (oap != nullptr && oap->op_kind != OPKIND_NONE && !st->is_drag) {
        click_state.click_seen = 0;
        oap->motion_kind = 0;
    }
    if (!st->is_click && !st->is_drag)
        st->jump_flags |= MJ_RELEASED;

    int past = 0;
    st->jump = ui_mouse_jump(st->jump_flags, st->button, &past);
    if (oap != nullptr && past)
        oap->inclusive = 1;
    int moved = (st->jump & MJ_CURSOR_MOVED) != 0;
    if (st->old_win != current_window && oap != nullptr && oap->op_kind != OPKIND_NONE)
        oparg_cancel(oap);

    // a click in the fold column opens or closes a fold
    if (st->mod == 0 && !st->is_drag && st->button == MOUSE_LEFT && (st->jump & (MJ_FOLD_OPEN | MJ_FOLD_CLOSE))) {
        if (st->jump & MJ_FOLD_OPEN)
            fold_open_levels_at(current_window->cursor.lnum, 1);
        else
            fold_close_levels_at(current_window->cursor.lnum, 1);
        if (current_window == st->old_win)
            current_window->cursor = st->save_cursor;
    }
    if (current_window->options.p_conceallevel > 0 && moved)
        screen_request_redraw_curbuf(REDRAW_LINES);
    return moved;
}

// The middle button puts the register at the mouse (the selection when
// none was named), after or before by where the click fell.
static void click_put_register(click_rec *st)
{
    int regname = st->regname;
    oparg_rec *oap = st->oap;
    if (regname == 0)
        regname = '*';
    int linewise = reg_is_linewise(regname);
    if ((linewise && mouse_state.ui_mouse_past_bottom) || (!linewise && mouse_state.ui_mouse_past_eol))
        st->dir = 1;
    int dir = st->dir;
    if (st->fixindent)
        normal_redo_prepare(regname == '*' && oap != nullptr && oap->reg_name == 0 ? 0 : regname, st->count, 0,
                            dir < 0 ? '[' : ']', 'p', 0, 0);
    else
        normal_redo_prepare(regname, st->count, 0, 0, 0, 0, dir < 0 ? 'P' : 'p');
    op_put_register(regname, dir, (st->fixindent ? PUT_FIXINDENT : 0) | PUT_CURSEND, st->count);
}

// A double, triple or quadruple click selects a word, line or block.
static void click_multi_select(click_rec *st, int clicks)
{
    if (st->is_click || !normal_state.visual_active) {
        if (normal_state.visual_active) {
            click_state.click_orig_cursor = normal_state.visual_start;
        } else {
            visual_warn_no_highlight();
            normal_state.visual_start = click_state.click_orig_cursor = current_window->cursor;
            normal_state.visual_active = 1;
            normal_state.visual_reselect = 1;
            normal_state.visual_select = (int16_t)select_mode_wanted('o');
            term_update_mouse();
        }
        if (clicks == MOD_MASK_2CLICK)
            normal_state.visual_mode_char = (int16_t)((st->mod & MOD_MASK_ALT) ? KEY_CTRL_V : 'v');
        else if (clicks == MOD_MASK_3CLICK)
            normal_state.visual_mode_char = 'V';
        else
            normal_state.visual_mode_char = KEY_CTRL_V;
    }
    if (clicks == MOD_MASK_2CLICK)
        double_click_select(st->oap, st->is_click, st->is_drag);
    else if (st->is_click)
        screen_request_redraw_curbuf(REDRAW_VISUAL);
}

// What the event does at the mouse after the jump: put, jump to the
// error or tag, search the word, drag a status line or separator, or
// select.
static void click_act_at_mouse(click_rec *st)
{
    int mod = st->mod;
    int clicks = mod & MOD_MASK_4CLICK;
    if (st->button == MOUSE_MIDDLE) {
        click_put_register(st);
    } else if (((mod & MOD_MASK_CTRL) || clicks == MOD_MASK_2CLICK) && buf_type_is_quickfix(current_buffer)) {
        stuff_ctrl_o_in_insert();
        stuffbuf_add_string(current_window->location_list_ref != nullptr ? (const char_u *)":.ll\r"
                                                                          : (const char_u *)":.cc\r");
        click_state.click_seen = 0;
    } else if (((mod & MOD_MASK_CTRL) || clicks == MOD_MASK_2CLICK) && current_buffer->is_help) {
        stuff_ctrl_o_in_insert();
        stuffbuf_add_key(KEY_CTRL_RSB);
        click_state.click_seen = 0;
    } else if (mod & MOD_MASK_SHIFT) {
        if ((typeahead_state.editor_mode & MODE_INSERT) || (normal_state.visual_active && normal_state.visual_select))
            stuffbuf_add_key(KEY_CTRL_O);
        stuffbuf_add_key(st->button == MOUSE_LEFT ? '*' : '#');
    } else if (st->jump & (MJ_IN_STATUS_LINE | MJ_IN_SEP_LINE)) {
        if (st->is_click || st->is_drag) {
            if (st->jump & MJ_IN_STATUS_LINE)
                click_state.click_drag_status = 1;
            else
                click_state.click_drag_separator = 1;
            shape_refresh_pointer(st->jump & MJ_IN_STATUS_LINE ? SHAPE_ROW_STATUS : SHAPE_ROW_VSEP);
        }
    } else if (clicks != 0 && (typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT)) && term_mouse_enabled_for('v')) {
        click_multi_select(st, clicks);
    } else if (normal_state.visual_active && !st->old_active) {
        normal_state.visual_mode_char = (int16_t)((mod & MOD_MASK_ALT) ? KEY_CTRL_V : 'v');
    }
}

int click_handle_event(int c, int dir, int fixindent, int32_t count, oparg_rec *oap)
{
    click_rec st = {};
    st.dir = dir;
    st.fixindent = fixindent;
    st.count = count;
    st.oap = oap;
    st.old_win = current_window;
    st.old_active = normal_state.visual_active;
    st.old_mode = normal_state.visual_mode_char;
    st.save_cursor = current_window->cursor;
    st.mod = typeahead_state.key_mod_mask;

    int r = click_filter_event(&st, c);
    if (r != CLICK_GO_ON)
        return r;
    st.regname = oap != nullptr ? oap->reg_name : 0;
    if (st.button == MOUSE_MIDDLE && (r = click_middle_button(&st)) != CLICK_GO_ON)
        return r;

    // the tab-page line
    if (keycodes_state.mouse_row == 0 && window_state.first_window->row > 0)
        return click_tabline(st.is_click);
    if (term_right_click_pops_menu() && (r = click_popup_model(&st)) != CLICK_GO_ON)
        return r;
    click_jump_flags(&st);
    int moved = click_jump_to_mouse(&st);

    if ((st.jump & MJ_IN_OTHER_WIN) && !normal_state.visual_active && clip_state.available) {
        clip_mouse_select(st.button, st.is_click, st.is_drag);
        return 0;
    }
    if (st.is_drag && normal_state.visual_active && opt_global.p_so > 0)
        operator_state.visual_mouse_drag = (int16_t)(keycodes_state.mouse_row == 0 ? 2 : 1);
    // a drag above the window (onto the menu bar or the toolbar) scrolls
    // the text down a line more
    if (st.is_drag && keycodes_state.mouse_row < 0 && !(st.jump & MJ_IN_STATUS_LINE)) {
        scroll_keep_cursor(0, 1);
        keycodes_state.mouse_row = 0;
    }
    if (st.have_area && normal_state.visual_active)
        right_click_extend(st.area_start, st.area_end);
    else if ((typeahead_state.editor_mode & MODE_INSERT) && normal_state.visual_active)
        stuffbuf_add_key(KEY_CTRL_O);
    click_act_at_mouse(&st);

    if ((!normal_state.visual_active && st.old_active && statusline_state.mode_msg_shown)
        || (normal_state.visual_active && opt_global.p_smd && msg_state.msg_quiet_level == 0
            && (!st.old_active || normal_state.visual_mode_char != st.old_mode)))
        statusline_state.mode_msg_dirty = 1;
    return moved;
}

void normal_mouse_button(cmdarg_rec *cap)
{
    click_handle_event(cap->cmd_key, -1, 0, cap->count_or_one, cap->oparg);
}

window_rec *click_wheel_window_enter(void)
{
    window_rec *old = current_window;
    int row = keycodes_state.mouse_row, col = keycodes_state.mouse_col;
    window_rec *wp = nullptr;
    if (gui_state.in_use && row >= 0 && col >= 0)
        wp = ui_window_at_pos(&row, &col);
    if (wp != nullptr && wp != old) {
        current_window = wp;
        current_buffer = wp->buffer;
    }
    return old;
}

void click_wheel_window_leave(window_rec *old)
{
    // The window under the pointer scrolled, the current one as well as
    // another: its text is drawn again.
    current_window->status_dirty = 1;
    screen_request_redraw(REDRAW_LINES);
    if (current_window != old) {
        current_window = old;
        current_buffer = old->buffer;
    }
}

void normal_mouse_wheel(cmdarg_rec *cap)
{
    window_rec *old = click_wheel_window_enter();
    if (typeahead_state.key_mod_mask & (MOD_MASK_SHIFT | MOD_MASK_CTRL))
        view_page_scroll(cap->table_arg ? 1 : -1, 1);
    else if (cap->table_arg)
        view_scroll_text_up(3, 1);
    else
        view_scroll_text_down(3, 1);
    view_move_cursor_into_margin();
    click_wheel_window_leave(old);
}

// The scroll-bar keys: a pending operator is cancelled, then the bar's
// position is applied.
void normal_vscrollbar_key(cmdarg_rec *cap)
{
    if (cap->oparg->op_kind != OPKIND_NONE)
        oparg_cancel_beep(cap->oparg);
    gui_scroll_to_scrollbar();
}

void normal_hscrollbar_key(cmdarg_rec *cap)
{
    if (cap->oparg->op_kind != OPKIND_NONE)
        oparg_cancel_beep(cap->oparg);
    gui_hscroll_to_scrollbar();
}
