// Weak stand-ins for services of other areas that the program entry, the
// GUI start-up, the main window and the message loop call; each does the
// least and is replaced by the owner's real definition at link time.
#include <cstdlib>

#include "core/main.h"
#include "core/option.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/window.h"
#include "editing/mapping.h"
#include "editing/typeahead.h"
#include "excmd/arglist.h"
#include "excmd/source.h"
#include "platform/gui.h"
#include "platform/gui_menu.h"
#include "platform/gui_mouse.h"
#include "platform/gui_scrollbar.h"
#include "platform/gui_window.h"
#include "storage/autocmd.h"
#include "syntax/highlight.h"

// ---- options and start-up state ----------------------------------------

// ---- screen, terminal and windows ------------------------------------------
JUB_STANDIN void clip_init_state(int) {}
JUB_STANDIN void title_refresh(void) {}
JUB_STANDIN void title_send_to_window(void) {}
JUB_STANDIN void win_cmdheight_changed(void) {}
JUB_STANDIN void ui_focus_changed(int) {}

// ---- editing, commands, autocommands, highlighting ----------------------------
JUB_STANDIN char_u *map_lookup_rhs(const char_u *, int, int, int, int) { return nullptr; }
JUB_STANDIN void ex_arg_next(excmd_arg_rec *) {}
JUB_STANDIN int au_cursorhold_wanted(void) { return 0; }
JUB_STANDIN void hl_free_gui_fonts(void) {}

// ---- scroll bars, menus, toolbar, mouse ------------------------------------------
JUB_STANDIN void gui_scrollbar_create(int kind, window_rec *win, scrollbar_rec *sb)
{
    // The record borrows this pointer and copies nothing, so win has to stay valid for as long as
    // sb->window is used.
    sb->window = win;
    sb->kind = (int16_t)kind;
    // Position 0 with size and max both 1 gives the record a defined, nonzero range; no native
    // control is created here.
    sb->value = 0;
    sb->size = 1;
    sb->max = 1;
}
JUB_STANDIN void wingui_scrollbar_destroy(scrollbar_rec *) {}
JUB_STANDIN void gui_apply_guioptions(const char_u *) {}
JUB_STANDIN int wingui_on_scroll(int, int, int) { return 0; }
// The tree starts empty, so a walk from the root meets no items.
JUB_STANDIN menu_item_rec *menu_root = nullptr;
JUB_STANDIN int16_t menu_sys_loading = 0;
JUB_STANDIN host_hwnd wingui_toolbar = 0;
// Under the Windows rule a dialog unit is a quarter of the base width and an eighth of the base
// height, so 8 / 4 and 16 / 8 make it 2 pixels both ways. wingui_dialog_base_units below has an
// empty body and leaves these values in place.
JUB_STANDIN int16_t wingui_dialog_base_x = 8, wingui_dialog_base_y = 16;
JUB_STANDIN void menu_create_gui_tree(menu_item_rec *) {}
JUB_STANDIN void menu_update_gui(int) {}
JUB_STANDIN int menu_has_mnemonic(int) { return 0; }
JUB_STANDIN void wingui_menu_item_set_grey(menu_item_rec *, int) {}
JUB_STANDIN host_hmenu menu_item_popup(menu_item_rec *) { return 0; }
JUB_STANDIN void wingui_create_toolbar(void) {}
JUB_STANDIN void wingui_dialog_base_units(void) {}
JUB_STANDIN int16_t gui_held_button = -1;
// Stays 0 after wingui_findreplace_init below, which registers nothing. Windows gives registered
// messages numbers from 0xC000 up, so 0 cannot be mistaken for one.
JUB_STANDIN unsigned wingui_findreplace_msg = 0;
JUB_STANDIN void wingui_on_button_down(int, int, int) {}
JUB_STANDIN void wingui_on_mouse_move_or_up(int, int, int) {}
JUB_STANDIN void wingui_pointer_by_message(unsigned, intptr_t) {}
// Unlike the empty handlers around it, this one has to act: the drop handle is handed back even
// though no file name is read from it.
JUB_STANDIN void wingui_on_drop_files(uintptr_t drop) { host_drag_finish(drop); }
JUB_STANDIN void wingui_on_menu_command(int) {}
JUB_STANDIN void wingui_on_find_replace(void) {}
JUB_STANDIN void wingui_pointer_hide(int) {}
JUB_STANDIN void wingui_findreplace_init(void) {}
JUB_STANDIN void wingui_findreplace_clear(void) {}
