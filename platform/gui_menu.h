// Menus, the toolbar and the built-in dialog on the platform side.
#pragma once

#include "host/host.h"

struct menu_item_rec;

extern menu_item_rec *menu_root;         // the first top-level menu item
extern int16_t menu_sys_loading;         // the system menu file is being read
extern host_hwnd wingui_toolbar;         // 0 when there is none
extern int16_t wingui_dialog_base_x, wingui_dialog_base_y;

// Creates the platform menus of the items defined so far.
void menu_create_gui_tree(menu_item_rec *first);
// Greys the menus for the mode bits (0: the current mode).
void menu_update_gui(int mode_bits);
// TRUE when Alt and the key open a menu of the menu bar.
int menu_has_mnemonic(int key);
void wingui_menu_item_set_grey(menu_item_rec *item, int grey);
// The platform popup menu of a sub-menu item.
host_hmenu menu_item_popup(menu_item_rec *item);
void wingui_create_toolbar(void);
void wingui_dialog_base_units(void);
