// The toolbar: the items under a "ToolBar" menu become the buttons of the
// window system's toolbar in menu order, each showing its built-in image
// (the cell grid shows the image's name) or its own name, greyed with the
// menus for the current mode, with its ":tmenu" text as its tooltip.
#include "platform/gui_menu.h"

#include <cassert>
#include <cstring>

#include "core/option_vars.h"
#include "platform/gui.h"
#include "platform/gui_window.h"


constexpr int TOOLBAR_IMAGES = 31;        // images of the toolbar's bitmap
constexpr int TOOLBAR_NAMES = 32;         // built-in image names
constexpr int TOOLBAR_CONTROL_ID = 99;

// The built-in images by index; the last has no image in the bitmap.
static constexpr const char *menu_toolbar_names[TOOLBAR_NAMES] = {
    "New",      "Open",      "Save",      "Undo",     "Redo",        "Cut",         "Copy",     "Paste",
    "Print",    "Help",      "Find",      "SaveAll",  "SaveSesn",    "NewSesn",     "LoadSesn", "RunScript",
    "Replace",  "WinClose",  "WinMax",    "WinMin",   "WinSplit",    "Shell",       "FindPrev", "FindNext",
    "FindHelp", "Make",      "TagJump",   "RunCtags", "WinVSplit",   "WinMaxWidth", "WinMinWidth", "Exit",
};

static const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }

int menu_toolbar_icon(const char_u *menu, const char_u *element, int16_t *builtin)
{
    *builtin = 0;
    if (std::strncmp(C(menu), "ToolBar", 7) != 0)
        return -1;
    const char *e = C(element);
    if (std::strncmp(e, "BuiltIn", 7) == 0 && std::strspn(e + 7, "0123456789") == std::strlen(e + 7)) {
        int v = 0;
        for (const char *d = e + 7; *d != 0 && v < TOOLBAR_NAMES; ++d)
            v = v * 10 + (*d - '0');
        if (v >= TOOLBAR_NAMES)
            return -1;
        *builtin = 1;
        return v;
    }
    size_t len = std::strlen(e);
    for (int i = 0; i < TOOLBAR_NAMES && len > 0; ++i)
        if (std::strncmp(menu_toolbar_names[i], e, len) == 0)
            return i;
    return -1;
}

void wingui_create_toolbar(void)
{
    wingui_state.wingui_toolbar = host_create_window("TOOLBAR", "", HOST_WS_CHILD | HOST_WS_VISIBLE, 0, 0, 0,
                                        HOST_TOOLBAR_H, wingui_state.wingui_main_window, TOOLBAR_CONTROL_ID);
    for (int i = 0; i < TOOLBAR_IMAGES && wingui_state.wingui_toolbar != 0; ++i)
        host_toolbar_set_label(wingui_state.wingui_toolbar, i, menu_toolbar_names[i]);
}

// TRUE for an item the toolbar shows: a plain item (or separator) of a
// real mode right under a top-level "ToolBar" menu.
static int is_button(const menu_item_rec *m)
{
    const menu_item_rec *p = m->parent;
    return p != nullptr && p->parent == nullptr && std::strncmp(C(p->name), "ToolBar", 7) == 0
           && m->children == nullptr && (m->modes & MENU_ALL_MODES) != 0;
}

void wingui_menu_item_set_grey(menu_item_rec *item, int grey)
{
    if (is_button(item)) {
        if (wingui_state.wingui_toolbar != 0)
            host_send_message(wingui_state.wingui_toolbar, HOST_TB_ENABLEBUTTON, (uint32_t)item->command_id, grey ? 0 : 1);
        return;
    }
    host_enable_menu_item(wingui_state.wingui_menu_bar, item->command_id,
                          HOST_MF_BYCOMMAND | (grey ? static_cast<unsigned>(HOST_MF_GRAYED) : 0u));
}

// The button of an item at a place among the buttons: its image (none
// past the bitmap's), the item's name as its label where 'toolbar' asks
// for text or there is no image, and its tooltip with 'toolbar' "tooltips".
static void add_button(const menu_item_rec *m, int pos)
{
    int sep = menu_name_marks_separator(m->display_name);
    host_tb_button b{};
    b.image = (int16_t)(sep ? 0 : m->icon_index >= 0 && m->icon_index < TOOLBAR_IMAGES ? m->icon_index : -1);
    b.command = m->command_id;
    b.state = 4;
    b.style = sep ? 1 : 0;
    host_send_message(wingui_state.wingui_toolbar, HOST_TB_INSERTBUTTON, (uintptr_t)pos, reinterpret_cast<intptr_t>(&b));
    if (sep)
        return;
    const char_u *label = (opt_derived.toolbar_flags & TOOLBAR_TEXT) || b.image < 0 ? m->display_name : nullptr;
    const char_u *tip = (opt_derived.toolbar_flags & TOOLBAR_TOOLTIPS) ? m->strings[MENU_INDEX_TIP] : nullptr;
    host_toolbar_set_button_text(wingui_state.wingui_toolbar, m->command_id, label != nullptr ? C(label) : nullptr,
                                 tip != nullptr ? C(tip) : nullptr);
}

void menu_toolbar_rebuild(void)
{
    if (wingui_state.wingui_toolbar == 0)
        return;
    while (host_send_message(wingui_state.wingui_toolbar, HOST_TB_DELETEBUTTON, 0, 0) != 0) {
    }
    int pos = 0;
    for (menu_item_rec *top = wingui_state.menu_root; top != nullptr; top = top->next)
        for (menu_item_rec *m = top->children; m != nullptr; m = m->next)
            if (is_button(m))
                add_button(m, pos++);
    menu_toolbar_grey();
}

void menu_toolbar_grey(void)
{
    if (wingui_state.wingui_toolbar == 0)
        return;
    for (menu_item_rec *top = wingui_state.menu_root; top != nullptr; top = top->next)
        for (menu_item_rec *m = top->children; m != nullptr; m = m->next)
            if (is_button(m) && !menu_name_marks_separator(m->display_name))
                wingui_menu_item_set_grey(m, (m->enabled & m->modes & wingui_state.menu_last_mode_bits) == 0);
}
