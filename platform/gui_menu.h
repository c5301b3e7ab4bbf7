// Menus, the toolbar and the built-in dialog on the platform side.
#pragma once

#include "host/host.h"

#include "core.h"
#include "platform/gui_window.h"

struct excmd_arg_rec;
struct expand_rec;
struct menu_name_index_rec;

constexpr int MENU_MODES = 7;            // n v s o i c and the tooltip
constexpr int MENU_ALL_MODES = 0x3F;     // the real modes
constexpr int MENU_INDEX_TIP = 6;

// One item of the menu tree: the modes it exists and is enabled in, its
// name ("&" marks the mnemonic, a Tab starts the accelerator text), its
// place among the siblings and a command (or tooltip) per mode index
// n v s o i c t.
struct menu_item_rec {
    int16_t modes;
    int16_t enabled;
    char_u *name;
    char_u *display_name;
    int16_t mnemonic;
    char_u *accel_text;
    char_u *icon_file;    // the file "icon=" named; kept, not drawn here
    int16_t icon_index;   // the toolbar image, -1 for none
    int16_t icon_builtin; // the image was named "BuiltIn"NN
    int16_t priority;
    char_u *strings[MENU_MODES];
    int16_t noremap[MENU_MODES];
    int8_t silent[MENU_MODES];
    menu_item_rec *children, *parent, *next, *prev;
    menu_name_index_rec *children_index;   // the children by display name, null until made
    int32_t command_id;   // the identifier of its platform menu item and menu key
};


// Creates the platform menus of the items defined so far.
void menu_create_gui_tree(menu_item_rec *first);
// Greys the menus for the mode bits (0: the current mode).
void menu_update_gui(int mode_bits);
// TRUE when Alt and the key open a menu of the menu bar.
int menu_has_mnemonic(int key);
// Greys (grey non-zero) or enables a menu entry or toolbar button.
void wingui_menu_item_set_grey(menu_item_rec *item, int grey);
// The platform popup menu of a sub-menu item.
host_hmenu menu_item_popup(menu_item_rec *item);
// Makes the toolbar window (shown or hidden by 'guioptions' "T").
void wingui_create_toolbar(void);
// The toolbar's buttons made again from the items under "ToolBar", greyed
// for menu_last_mode_bits; menu_toolbar_grey only greys them again.
void menu_toolbar_rebuild(void);
void menu_toolbar_grey(void);
// The toolbar image of an element right under a top-level menu (under
// "ToolBar": a built-in image's name or its first bytes, or "BuiltIn"NN):
// its index, -1 for none; *builtin is set when it came from a "BuiltIn"
// name.
int menu_toolbar_icon(const char_u *menu, const char_u *element, int16_t *builtin);
// TRUE when the name starts and ends with "-".
int menu_name_marks_separator(const char_u *name);
// Keeps the system's dialog base units for the dialog-unit conversions.
void wingui_dialog_base_units(void);
// The item of a command identifier, searched from first down.
menu_item_rec *menu_find_by_id(int id, menu_item_rec *first);
// The sub-menu a path names (whole names compared, case-sensitive), null
// after E337 (no such item), E327 or E336 (the path ends at an entry).
menu_item_rec *menu_find_submenu(const char_u *path);
// Queues the menu key of a chosen item.
void gui_menu_callback(menu_item_rec *item);
// A menu key was read: the item's command for the current mode goes into
// the typeahead.
void menu_run_event(uint32_t id);
// ":menu" and its mode and "noremenu"/"unmenu" forms; ":emenu".
void ex_menu(excmd_arg_rec *eap);
void ex_emenu(excmd_arg_rec *eap);
void ex_popup(excmd_arg_rec *eap);
void ex_simalt(excmd_arg_rec *eap);
void ex_menutranslate(excmd_arg_rec *eap);
// Completion of menu names in the argument of the menu command cmd, and
// the name sources of the kinds it sets.
void menu_set_completion_context(expand_rec *xp, char_u *arg, int forceit, const char *cmd);
char_u *menu_complete_submenu_name(expand_rec *xp, int idx);
char_u *menu_complete_item_name(expand_rec *xp, int idx);
// The right-button pop-up menu of the current mode, at the mouse.
void menu_show_popup(void);
