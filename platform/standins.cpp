// Stand-ins for the services of the operating system and the GUI that are not
// built yet. Each does the least its callers need and is declared in its
// owner's header; building the real function makes the link fail on the
// stand-in, which is deleted in the same change.
#include <unistd.h>

#include "platform/gui.h"
#include "platform/gui_cursor.h"
#include "platform/gui_menu.h"
#include "platform/gui_mouse.h"
#include "platform/gui_scrollbar.h"
#include "platform/os_entry.h"
#include "platform/os_services.h"

void os_poll_interrupt() {}


host_hwnd wingui_toolbar = 0;
int16_t wingui_dialog_base_x = 8, wingui_dialog_base_y = 16;
void wingui_menu_item_set_grey(menu_item_rec *, int) {}
host_hmenu menu_item_popup(menu_item_rec *) { return 0; }
void wingui_create_toolbar(void) {}
void wingui_dialog_base_units(void) {}

void os_restore_console_title(int) {}
