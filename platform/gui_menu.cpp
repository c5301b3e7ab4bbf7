// Menus: the tree of items the ":menu" commands define (per mode a command
// each), mirrored into the window's menu bar; a chosen item comes back as
// a menu key whose command goes into the typeahead as if typed; ":emenu".
#include "platform/gui_menu.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd.h"
#include "excmd/cmdtable.h"
#include "platform/gui.h"
#include "platform/gui_mouse.h"
#include "platform/gui_window.h"
#include "script/let.h"
#include "script/scriptid.h"
#include "syntax/highlight.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

static int32_t menu_next_id = 100;   // identifiers below 100 belong to dialogs and controls

constexpr int MENU_INDEX_NORMAL = 0;
constexpr int MENU_INDEX_VISUAL = 1;
constexpr int MENU_INDEX_INSERT = 4;
constexpr int MENU_DEFAULT_PRIORITY = 500;
constexpr int MENU_MAX_DEPTH = 10;       // path elements of one item
constexpr int MENU_CTRL_G = 7;          // after CTRL-\: back to Normal mode
static constexpr char menu_mode_letters[MENU_MODES] = {'n', 'v', 's', 'o', 'i', 'c', 't'};

// The name of the pop-up menu kept for one mode: "PopUp" and the mode's
// letter ("PopUpn", "PopUpv", ...), in name (8 bytes).
static void popup_mode_name(char_u *name, int mode_index)
{
    std::memcpy(name, "PopUp", 5);
    name[5] = (char_u)menu_mode_letters[mode_index];
    name[6] = 0;
}

// ---- The tree ----

int menu_name_marks_separator(const char_u *name)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(name));
    return n >= 2 && name[0] == '-' && name[n - 1] == '-';
}

// The display name: up to a Tab, without the "&" markers ("&&" is one "&").
static char_u *display_name_of(const char_u *name, int *mnemonic)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(name));
    auto *d = static_cast<char_u *>(mem_alloc((uint32_t)n + 1));
    if (d == nullptr)
        return nullptr;
    size_t j = 0;
    *mnemonic = 0;
    for (size_t i = 0; i < n && name[i] != '\t'; ++i) {
        if (name[i] == '&') {
            if (name[i + 1] == '&') {
                d[j++] = '&';
                ++i;
                continue;
            }
            if (name[i + 1] != 0 && name[i + 1] != '\t')
                *mnemonic = name[i + 1];
            continue;
        }
        d[j++] = name[i];
    }
    d[j] = 0;
    return d;
}

// ---- The index of a level by display name ----

// The items of one level (a menu's children, or the menu bar's) by display
// name, so that finding one among thousands (the Buffers menu's) compares
// one name, not all: open addressing with linear probing over a
// power-of-two table kept at most half full, removal by shifting the rest
// of the run back. It remembers the level's last item too, so that an item
// placed after all the others needs no walk. A level whose index could not
// be made (memory short) has none and is walked.
struct menu_name_index_rec {
    menu_item_rec **slots;
    uint32_t mask;          // slot count - 1
    uint32_t count;         // items stored
    menu_item_rec *last;    // the level's last item, null when not known
};

static menu_name_index_rec *menu_root_index;   // the menu bar's level

// Where the index of the level below parent (the menu bar's for null) is kept.
static menu_name_index_rec **index_slot_of(const menu_item_rec *parent)
{
    return parent != nullptr ? &const_cast<menu_item_rec *>(parent)->children_index : &menu_root_index;
}

static void name_index_free(menu_name_index_rec *ix)
{
    if (ix != nullptr)
        mem_free(ix->slots);
    mem_free(ix);
}

// Stores item in a table with room for it (display names are unique in a level).
static void name_index_store(menu_name_index_rec *ix, menu_item_rec *item)
{
    assert(ix->count * 2 < ix->mask + 1);
    uint32_t i = hash_string_value(item->display_name) & ix->mask;
    while (ix->slots[i] != nullptr)
        i = (i + 1) & ix->mask;
    ix->slots[i] = item;
    ++ix->count;
}

// Makes the index of the level below parent afresh from its list, with
// room for at least one more item; when memory is short the level is left
// without one.
static void name_index_rebuild(menu_item_rec *parent, menu_item_rec *first)
{
    menu_name_index_rec **slot = index_slot_of(parent);
    name_index_free(*slot);
    *slot = nullptr;
    uint32_t n = 0;
    menu_item_rec *last = nullptr;
    for (menu_item_rec *m = first; m != nullptr; m = m->next, ++n)
        last = m;
    uint64_t size = 8;
    while (size < ((uint64_t)n + 1) * 2)
        size *= 2;
    if (size > UINT32_MAX / sizeof(menu_item_rec *))
        return;
    auto *ix = static_cast<menu_name_index_rec *>(lalloc_zeroed(sizeof(menu_name_index_rec), 0));
    if (ix == nullptr)
        return;
    ix->slots = static_cast<menu_item_rec **>(lalloc_zeroed((uint32_t)(size * sizeof(menu_item_rec *)), 0));
    if (ix->slots == nullptr) {
        mem_free(ix);
        return;
    }
    ix->mask = (uint32_t)size - 1;
    for (menu_item_rec *m = first; m != nullptr; m = m->next)
        name_index_store(ix, m);
    ix->last = last;
    *slot = ix;
}

// The item of a display name in an index, null when it is not there.
static menu_item_rec *name_index_find(const menu_name_index_rec *ix, const char_u *dname)
{
    uint32_t i = hash_string_value(dname) & ix->mask;
    for (menu_item_rec *m; (m = ix->slots[i]) != nullptr; i = (i + 1) & ix->mask)
        if (std::strcmp(reinterpret_cast<char *>(m->display_name), reinterpret_cast<const char *>(dname)) == 0)
            return m;
    return nullptr;
}

// Records item, just linked into the level below parent, in its index.
static void name_index_add(menu_item_rec *parent, menu_item_rec *item)
{
    menu_name_index_rec *ix = *index_slot_of(parent);
    if (ix == nullptr || (ix->count + 2) * 2 > ix->mask + 1) {
        name_index_rebuild(parent, *(parent != nullptr ? &parent->children : &wingui_state.menu_root));
        return;
    }
    name_index_store(ix, item);
    if (item->next == nullptr)
        ix->last = item;
}

// Takes item, about to leave the level below its parent, out of the index.
static void name_index_remove(menu_item_rec *item)
{
    menu_name_index_rec *ix = *index_slot_of(item->parent);
    if (ix == nullptr)
        return;
    if (ix->last == item)
        ix->last = item->prev;
    uint32_t i = hash_string_value(item->display_name) & ix->mask;
    while (ix->slots[i] != nullptr && ix->slots[i] != item)
        i = (i + 1) & ix->mask;
    assert(ix->slots[i] == item);
    if (ix->slots[i] == nullptr)
        return;
    ix->slots[i] = nullptr;
    --ix->count;
    // move back the rest of the run whose home is not between the hole and it
    for (uint32_t j = (i + 1) & ix->mask; ix->slots[j] != nullptr; j = (j + 1) & ix->mask) {
        uint32_t home = hash_string_value(ix->slots[j]->display_name) & ix->mask;
        if (((j - home) & ix->mask) >= ((j - i) & ix->mask)) {
            ix->slots[i] = ix->slots[j];
            ix->slots[j] = nullptr;
            i = j;
        }
    }
}

// ---- Items ----

static void item_free(menu_item_rec *item)
{
    while (item->children != nullptr) {
        menu_item_rec *c = item->children;
        item->children = c->next;
        item_free(c);
    }
    name_index_free(item->children_index);
    mem_free(item->name);
    mem_free(item->display_name);
    mem_free(item->accel_text);
    mem_free(item->icon_file);
    for (int i = 0; i < MENU_MODES; ++i)
        mem_free(item->strings[i]);
    mem_free(item);
}

// The sibling list an item hangs in.
static menu_item_rec **list_of(menu_item_rec *parent)
{
    return parent != nullptr ? &parent->children : &wingui_state.menu_root;
}

// What the definition being made did to the tree: the items it made (the
// last one in made_item) and whether it changed the modes or the enabled
// bits of an item that was there before.
struct menu_tree_edit_rec {
    int created;
    menu_item_rec *made_item;
    int changed;
};
static menu_tree_edit_rec menu_tree_edit;

// Finds the item of a display name among siblings (a separator as any
// other item: defining it again changes the one there); with create, makes
// it (placed by priority) when it is not there.
static menu_item_rec *find_or_add(menu_item_rec *parent, const char_u *name, int priority, int create)
{
    int mn;
    char_u *dname = display_name_of(name, &mn);
    if (dname == nullptr)
        return nullptr;
    menu_item_rec **list = list_of(parent);
    const menu_name_index_rec *ix = *index_slot_of(parent);
    menu_item_rec *found = nullptr;
    if (ix != nullptr) {
        found = name_index_find(ix, dname);
    } else {
        for (menu_item_rec *m = *list; m != nullptr && found == nullptr; m = m->next)
            if (std::strcmp(reinterpret_cast<char *>(m->display_name), reinterpret_cast<char *>(dname)) == 0)
                found = m;
    }
    if (found != nullptr) {
        mem_free(dname);
        return found;
    }
    if (!create) {
        mem_free(dname);
        return nullptr;
    }
    auto *item = static_cast<menu_item_rec *>(lalloc_zeroed(sizeof(menu_item_rec), 1));
    if (item == nullptr) {
        mem_free(dname);
        return nullptr;
    }
    item->name = str_dup(name);
    item->display_name = dname;
    item->mnemonic = (int16_t)mn;
    const char_u *tab = reinterpret_cast<const char_u *>(std::strchr(reinterpret_cast<const char *>(name), '\t'));
    item->accel_text = tab != nullptr ? str_dup(tab + 1) : nullptr;
    item->priority = (int16_t)priority;
    item->enabled = MENU_ALL_MODES;
    item->icon_index = parent != nullptr && parent->parent == nullptr
                           ? (int16_t)menu_toolbar_icon(parent->name, name, &item->icon_builtin)
                           : -1;
    item->parent = parent;
    item->command_id = menu_next_id++;
    // after the last item of no greater priority (the level's last one,
    // when the index knows it, is that for most items)
    menu_item_rec *before = nullptr;
    if (ix != nullptr && ix->last != nullptr && ix->last->priority <= priority) {
        before = ix->last;
        list = &before->next;
    }
    while (*list != nullptr && (*list)->priority <= priority) {
        before = *list;
        list = &before->next;
    }
    item->prev = before;
    item->next = *list;
    if (item->next != nullptr)
        item->next->prev = item;
    *list = item;
    name_index_add(parent, item);
    menu_tree_edit.created++;
    menu_tree_edit.made_item = item;
    return item;
}

// Takes item out of its parent's list (or the menu bar's) and frees it.
static void unlink_and_free(menu_item_rec *item)
{
    name_index_remove(item);
    menu_item_rec **list = item->prev != nullptr ? &item->prev->next : list_of(item->parent);
    assert(*list == item);
    *list = item->next;
    if (item->next != nullptr)
        item->next->prev = item->prev;
    item->next = item->prev = nullptr;
    item_free(item);
}

menu_item_rec *menu_find_by_id(int id, menu_item_rec *first)
{
    for (menu_item_rec *m = first; m != nullptr; m = m->next) {
        if (m->command_id == id)
            return m;
        menu_item_rec *c = menu_find_by_id(id, m->children);
        if (c != nullptr)
            return c;
    }
    return nullptr;
}

// Splits a menu path at unescaped dots into elements (backslash escapes
// a dot, a blank or a backslash); the number of elements, -1 when too
// many.
static int split_path(char_u *path, char_u **elems)
{
    int n = 0;
    char_u *w = path;
    elems[n++] = path;
    for (char_u *p = path; *p != 0; ++p) {
        if ((*p == '\\' || *p == 0x16) && p[1] != 0) {
            *w++ = *++p;
        } else if (*p == '.') {
            *w++ = 0;
            if (n == MENU_MAX_DEPTH)
                return -1;
            elems[n++] = w;
        } else {
            *w++ = *p;
        }
    }
    *w = 0;
    return n;
}

// The end of a menu path: the first blank not escaped by a backslash.
static char_u *path_end(char_u *p)
{
    while (*p != 0 && *p != ' ' && *p != '\t') {
        if ((*p == '\\' || *p == 0x16) && p[1] != 0)
            ++p;
        ++p;
    }
    return p;
}

// Every "<Tab>" of a path (any case) becomes a Tab byte.
static void tab_notation_to_tab(char_u *path)
{
    char_u *w = path;
    for (char_u *p = path; *p != 0;) {
        if (strncasecmp(reinterpret_cast<const char *>(p), "<tab>", 5) == 0) {
            *w++ = '\t';
            p += 5;
        } else {
            *w++ = *p++;
        }
    }
    *w = 0;
}

// The mode bits a menu command name stands for.
static int modes_of_command(const char *name, int bang)
{
    switch (name[0]) {
    case 'a': return MENU_ALL_MODES;
    case 'n': return name[1] == 'o' ? (bang ? 0x30 : 0x0F) : 0x01;
    case 'v': return 0x06;
    case 'x': return 0x02;
    case 's': return 0x04;
    case 'o': return 0x08;
    case 'i': return 0x10;
    case 'c': return 0x20;
    case 't': return 0x40;
    default: return bang ? 0x30 : 0x0F;
    }
}

// ---- The window's menu bar ----


// HOST_MF_GRAYED for an item not enabled in the mode the menus are built for.
static unsigned grey_flag(const menu_item_rec *m)
{
    return (m->enabled & m->modes & wingui_state.menu_last_mode_bits) ? 0u : static_cast<unsigned>(HOST_MF_GRAYED);
}

// TRUE for an item of a real mode: only those have a platform menu entry
// (one that exists only for ":tmenu" has none).
static int has_real_mode(const menu_item_rec *m)
{
    return (m->modes & MENU_ALL_MODES) != 0;
}

static void fill_popup(host_hmenu popup, menu_item_rec *first)
{
    for (menu_item_rec *m = first; m != nullptr; m = m->next) {
        if (!has_real_mode(m))
            continue;
        if (menu_name_marks_separator(m->display_name)) {
            host_append_menu(popup, HOST_MF_SEPARATOR, 0, "");
        } else if (m->children != nullptr) {
            host_hmenu sub = host_create_popup_menu();
            fill_popup(sub, m->children);
            host_append_menu(popup, HOST_MF_POPUP | grey_flag(m), (uintptr_t)sub,
                             reinterpret_cast<const char *>(m->name));
        } else {
            host_append_menu(popup, HOST_MF_STRING | grey_flag(m), (uintptr_t)m->command_id,
                             reinterpret_cast<const char *>(m->name));
        }
    }
}

static int current_mode_index(void);

// TRUE for a hidden menu: a name starting with "]", and the copies of the
// pop-up menu per mode ("PopUp" and more). Neither the menu bar nor a
// listing shows one; ":emenu" and ":popup" still find it.
static int is_hidden(const char_u *name)
{
    return name[0] == ']' || (std::strncmp(reinterpret_cast<const char *>(name), "PopUp", 5) == 0 && name[5] != 0);
}

// TRUE for a top-level item the menu bar shows.
static int on_menu_bar(const menu_item_rec *m)
{
    if (!has_real_mode(m) || is_hidden(m->display_name)
        || std::strncmp(reinterpret_cast<char *>(m->display_name), "PopUp", 5) == 0
        || std::strncmp(reinterpret_cast<char *>(m->display_name), "ToolBar", 7) == 0)
        return 0;
    return m->children != nullptr || !menu_name_marks_separator(m->display_name);
}

// Greys the entries of a platform pop-up menu filled from first (the
// places are those fill_popup gave them).
static void grey_popup(host_hmenu popup, menu_item_rec *first)
{
    int pos = 0;
    for (menu_item_rec *m = first; m != nullptr && popup != 0; m = m->next) {
        if (!has_real_mode(m))
            continue;
        if (!menu_name_marks_separator(m->display_name)) {
            host_enable_menu_item(popup, pos, HOST_MF_BYPOSITION | grey_flag(m));
            if (m->children != nullptr)
                grey_popup(host_get_sub_menu(popup, pos), m->children);
        }
        ++pos;
    }
}

// Greys the menus for the mode bits (0: the current mode's): an item is
// grey unless it exists and is enabled in one of them; the menu bar and
// the toolbar are drawn once, after all items. Nothing is done when the
// menus are already built for those bits.
void menu_update_gui(int mode_bits)
{
    if (mode_bits == 0)
        mode_bits = 1 << current_mode_index();
    if (mode_bits == wingui_state.menu_last_mode_bits || !gui_state.in_use || wingui_state.wingui_menu_bar == 0)
        return;
    wingui_state.menu_last_mode_bits = (int16_t)mode_bits;
    host_hold_chrome(1);
    int pos = 0;
    for (menu_item_rec *m = wingui_state.menu_root; m != nullptr; m = m->next) {
        if (!on_menu_bar(m))
            continue;
        host_enable_menu_item(wingui_state.wingui_menu_bar, pos, HOST_MF_BYPOSITION | grey_flag(m));
        if (m->children != nullptr)
            grey_popup(host_get_sub_menu(wingui_state.wingui_menu_bar, pos), m->children);
        ++pos;
    }
    menu_toolbar_grey();
    wingui_draw_menu_bar();
    host_hold_chrome(0);
}

// The platform pop-up menu of a sub-menu on the menu bar (found by the
// places of the item and of its parents), 0 when it has none.
host_hmenu menu_item_popup(menu_item_rec *item)
{
    if (item == nullptr || item->children == nullptr || !gui_state.in_use || !has_real_mode(item)
        || (item->parent == nullptr && !on_menu_bar(item)))
        return 0;
    host_hmenu in = item->parent != nullptr ? menu_item_popup(item->parent) : wingui_state.wingui_menu_bar;
    int pos = 0;
    for (menu_item_rec *m = *list_of(item->parent); m != nullptr && m != item; m = m->next)
        if (item->parent != nullptr ? has_real_mode(m) : on_menu_bar(m))
            ++pos;
    return in != 0 ? host_get_sub_menu(in, pos) : 0;
}

void menu_create_gui_tree(menu_item_rec *first)
{
    if (!gui_state.in_use || wingui_state.wingui_menu_bar == 0)
        return;
    wingui_state.menu_last_mode_bits = (int16_t)(1 << current_mode_index());
    host_hold_chrome(1);   // drawn once, when the bar and the buttons are made
    while (host_menu_item_count(wingui_state.wingui_menu_bar) > 0)
        host_delete_menu(wingui_state.wingui_menu_bar, 0, HOST_MF_BYPOSITION);
    for (menu_item_rec *m = first; m != nullptr; m = m->next) {
        if (!on_menu_bar(m))   // "PopUp" menus and toolbar items are not there
            continue;
        if (m->children != nullptr) {
            host_hmenu popup = host_create_popup_menu();
            fill_popup(popup, m->children);
            host_append_menu(wingui_state.wingui_menu_bar, HOST_MF_POPUP | grey_flag(m), (uintptr_t)popup,
                             reinterpret_cast<const char *>(m->name));
        } else if (!menu_name_marks_separator(m->display_name)) {
            host_append_menu(wingui_state.wingui_menu_bar, HOST_MF_STRING | grey_flag(m), (uintptr_t)m->command_id,
                             reinterpret_cast<const char *>(m->name));
        }
    }
    wingui_draw_menu_bar();
    menu_toolbar_rebuild();
    host_hold_chrome(0);
}

int menu_has_mnemonic(int key)
{
    // (a menu that only ":tmenu" made has nothing to open)
    for (menu_item_rec *m = wingui_state.menu_root; m != nullptr; m = m->next)
        if (m->mnemonic != 0 && (m->mnemonic | 0x20) == (key | 0x20) && has_real_mode(m))
            return 1;
    return 0;
}

// ---- Running an item ----

// The mode index of the editor's state for a menu command.
static int current_mode_index(void)
{
    if (normal_state.visual_active)
        return normal_state.visual_select ? 2 : 1;
    if (typeahead_state.editor_mode & MODE_INSERT)
        return 4;
    if (typeahead_state.editor_mode & MODE_CMDLINE)
        return 5;
    if (normal_state.op_pending)
        return 3;
    return 0;
}

// Puts the item's command for the current mode into the typeahead. In
// Select mode an item that also exists in Visual mode runs its command
// from Visual mode (typed keys would replace the selection) and Select
// mode is taken up again after it.
static void menu_run(menu_item_rec *item)
{
    int idx = current_mode_index();
    if (item == nullptr || item->strings[idx] == nullptr)
        return;
    if (normal_state.visual_active && normal_state.visual_select && (item->modes & (1 << MENU_INDEX_VISUAL))) {
        static const char_u select_key[] = {K_SPECIAL, KEY2TERMCAP0(K_SELECT), KEY2TERMCAP1(K_SELECT), 0};
        normal_state.visual_select = 0;
        typeahead_insert(select_key, -1, 0, 1, 0);
    }
    typeahead_insert(item->strings[idx], item->noremap[idx], 0, 1, item->silent[idx]);
}

void menu_run_event(uint32_t id)
{
    menu_run(menu_find_by_id((int)id, wingui_state.menu_root));
}

void gui_menu_callback(menu_item_rec *item)
{
    if (wingui_state.gui_events_held > 0)
        return;
    const char_u head[3] = {CSI, KS_MENU, KE_FILLER};
    uint32_t id = (uint32_t)item->command_id;
    const char_u bytes[4] = {(char_u)(id >> 24), (char_u)(id >> 16), (char_u)(id >> 8), (char_u)id};
    ui_input_append(3, head);
    ui_input_append_escaped(4, bytes);
}

void wingui_on_menu_command(int id)
{
    menu_item_rec *item = menu_find_by_id(id, wingui_state.menu_root);
    if (item != nullptr)
        gui_menu_callback(item);
}

// TRUE when the display name of a path element marks a separator.
static int element_is_separator(const char_u *elem)
{
    int mn;
    char_u *d = display_name_of(elem, &mn);
    int sep = d != nullptr && menu_name_marks_separator(d);
    mem_free(d);
    return sep;
}

// The item a menu path names, null when there is none (with err set to
// E327 when the path goes on below an item without children).
static menu_item_rec *find_path(const char_u *arg, const char **err)
{
    char_u *path = str_dup(arg);
    if (path == nullptr)
        return nullptr;
    char_u *elems[MENU_MAX_DEPTH];
    int n = split_path(path, elems);
    menu_item_rec *m = nullptr;
    for (int i = 0; i < n; ++i) {
        if (m != nullptr && m->children == nullptr) {
            *err = "E327: Part of menu-item path is not sub-menu";
            m = nullptr;
            break;
        }
        m = find_or_add(m, elems[i], 0, 0);
        if (m == nullptr)
            break;
    }
    mem_free(path);
    return m;
}

// Shows the children of an item as a pop-up menu at a text-area cell (its
// place on the screen is below the menu bar and the toolbar).
static void show_popup(menu_item_rec *item, int row, int col)
{
    if (item == nullptr || item->children == nullptr || !gui_state.in_use)
        return;
    host_hmenu popup = host_create_popup_menu();
    fill_popup(popup, item->children);
    host_point at = host_client_to_screen(wingui_state.wingui_text_area,
                                          host_point{col * gui_state.char_width, row * gui_state.char_height});
    host_track_popup_menu(popup, at.x, at.y, wingui_state.wingui_main_window);
    host_destroy_menu(popup);
}

void menu_show_popup(void)
{
    int idx = current_mode_index();
    char_u name[8];
    popup_mode_name(name, idx);
    au_fire_event(EVENT_MENUPOPUP, 0, name + 5, name + 5, current_buffer);
    menu_item_rec *m = find_or_add(nullptr, name, 0, 0);
    show_popup(m, keycodes_state.mouse_row, keycodes_state.mouse_col);
}

menu_item_rec *menu_find_submenu(const char_u *arg)
{
    char_u *path = str_dup(arg);
    if (path == nullptr)
        return nullptr;
    char_u *elems[MENU_MAX_DEPTH];
    int n = split_path(path, elems);
    menu_item_rec *m = nullptr, *list = wingui_state.menu_root;
    const char *err = nullptr;
    for (int i = 0; i < n && err == nullptr; ++i) {
        const char *e = reinterpret_cast<const char *>(elems[i]);
        for (m = list; m != nullptr; m = m->next)
            if (std::strcmp(reinterpret_cast<const char *>(m->name), e) == 0
                || std::strcmp(reinterpret_cast<const char *>(m->display_name), e) == 0)
                break;
        if (m == nullptr)
            err = "E337: Menu not found - check menu names";
        else if (m->children == nullptr)
            err = i + 1 < n ? "E327: Part of menu-item path is not sub-menu" : "E336: Menu path must lead to a sub-menu";
        else
            list = m->children;
    }
    mem_free(path);
    if (n < 0)
        err = "E337: Menu not found - check menu names";
    if (err != nullptr) {
        emsg_show(reinterpret_cast<const char_u *>(err));
        return nullptr;
    }
    return m;
}

// ":popup[!] name": the menu shown as a pop-up menu, below and right of
// the cursor (with "!" at the mouse pointer).
void ex_popup(excmd_arg_rec *eap)
{
    menu_item_rec *m = menu_find_submenu(eap->arg);
    if (m == nullptr)
        return;
    if (eap->bang)
        show_popup(m, keycodes_state.mouse_row, keycodes_state.mouse_col);
    else
        show_popup(m, current_window->row + current_window->cursor_row + 1,
                   current_window->col + current_window->cursor_col + 1);
}

// ---- Completion of menu names on the command line ----

static menu_item_rec *menu_expand_start;   // the list the names come from
static menu_item_rec *menu_expand_next;    // the next item to look at
static int16_t menu_expand_modes;          // items without these modes give ""
static int16_t menu_expand_is_emenu;       // ":emenu" leaves out separators

// Sets the completion context for the argument of a menu command: the
// name after the last "." of the path, from the menu the path before it
// names (only sub-menus for ":popup" and ":tearoff").
void menu_set_completion_context(expand_rec *xp, char_u *arg, int forceit, const char *cmd)
{
    xp->kind = XKIND_UNSUCCESSFUL;
    char_u *p = arg;
    while ((*p >= '0' && *p <= '9') || *p == '.')
        ++p;
    if (p > arg && (*p == ' ' || *p == '\t'))
        arg = p;
    else if (std::strncmp(reinterpret_cast<char *>(arg), "enable", 6) == 0
             && (arg[6] == ' ' || arg[6] == '\t' || arg[6] == 0))
        arg += 6;
    else if (std::strncmp(reinterpret_cast<char *>(arg), "disable", 7) == 0
             && (arg[7] == ' ' || arg[7] == '\t' || arg[7] == 0))
        arg += 7;
    arg = skip_blanks(arg);
    char_u *name = arg;
    for (p = arg; *p != 0 && *p != ' ' && *p != '\t'; ++p) {
        if ((*p == '\\' || *p == 0x16) && p[1] != 0)
            ++p;
        else if (*p == '.')
            name = p + 1;
    }
    int submenus_only = cmd[0] == 'p' || std::strncmp(cmd, "te", 2) == 0;
    if (*p != 0) {   // the path is complete
        if (submenus_only)
            xp->kind = XKIND_NOTHING;
        return;
    }
    int modes = std::strstr(cmd, "unmenu") != nullptr ? modes_of_command(cmd, forceit) : MENU_ALL_MODES;
    menu_item_rec *parent = nullptr;
    if (name > arg) {
        char_u *path = str_dup_len((size_t)(name - 1 - arg), arg);
        if (path == nullptr)
            return;
        char_u *elems[MENU_MAX_DEPTH];
        int n = split_path(path, elems);
        for (int i = 0; i < n; ++i) {
            parent = find_or_add(parent, elems[i], 0, 0);
            if (parent == nullptr || parent->children == nullptr || !(parent->modes & modes))
                break;
        }
        mem_free(path);
        if (n < 0 || parent == nullptr || parent->children == nullptr || !(parent->modes & modes))
            return;
    }
    menu_expand_start = *list_of(parent);
    menu_expand_modes = (int16_t)modes;
    menu_expand_is_emenu = cmd[0] == 'e';
    xp->kind = (int16_t)(submenus_only ? XKIND_MENU : XKIND_MENUNAMES);
    xp->pattern = name;
}

// The next item of the completion list that is not hidden nor a tear-off
// entry; index 0 starts again.
static menu_item_rec *expand_next_item(int idx)
{
    if (idx == 0)
        menu_expand_next = menu_expand_start;
    while (menu_expand_next != nullptr) {
        menu_item_rec *m = menu_expand_next;
        menu_expand_next = m->next;
        if (!is_hidden(m->display_name)
            && std::strcmp(reinterpret_cast<char *>(m->display_name), "-->Detach") != 0)
            return m;
    }
    return nullptr;
}

// The next sub-menu name to complete ("" for one of other modes), null at
// the end.
char_u *menu_complete_submenu_name(expand_rec *, int idx)
{
    for (menu_item_rec *m = expand_next_item(idx); m != nullptr; m = expand_next_item(1)) {
        if (menu_name_marks_separator(m->display_name) || m->children == nullptr)
            continue;
        return (m->modes & menu_expand_modes) ? m->display_name : const_cast<char_u *>(reinterpret_cast<const char_u *>(""));
    }
    return nullptr;
}

// The next item name to complete, a sub-menu's with a byte 1 after it
// ("" for one of other modes), null at the end.
char_u *menu_complete_item_name(expand_rec *, int idx)
{
    static char_u buf[256];
    for (menu_item_rec *m = expand_next_item(idx); m != nullptr; m = expand_next_item(1)) {
        if (menu_expand_is_emenu && menu_name_marks_separator(m->display_name))
            continue;
        if (!(m->modes & menu_expand_modes))
            return const_cast<char_u *>(reinterpret_cast<const char_u *>(""));
        if (m->children == nullptr)
            return m->display_name;
        size_t n = std::strlen(reinterpret_cast<char *>(m->display_name));
        if (n > sizeof buf - 2)
            n = sizeof buf - 2;
        std::memcpy(buf, m->display_name, n);
        buf[n] = 0x01;
        buf[n + 1] = 0;
        return buf;
    }
    return nullptr;
}

// ---- Listing ----

// Lists an item (and its children one level deeper) for the modes.
static void show_item(menu_item_rec *m, int modes, int depth)
{
    if (!(m->modes & modes) || interrupt_flag)
        return;
    msg_put_char('\n');
    for (int i = 0; i < depth; ++i)
        msg_put_str(reinterpret_cast<const char_u *>("  "));
    if (m->priority != 0) {
        msg_put_number(m->priority);
        msg_put_char(' ');
    }
    msg_put_printable_attr(m->name, highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
    if (m->children == nullptr) {
        for (int i = 0; i < MENU_MODES; ++i) {
            if (!(m->modes & modes & (1 << i)))
                continue;
            msg_put_char('\n');
            for (int k = 0; k < 2 * (depth + 2); ++k)
                msg_put_char(' ');
            msg_put_char(menu_mode_letters[i]);
            msg_put_char(m->noremap[i] == -1 ? '*' : m->noremap[i] == -2 ? '&' : ' ');
            msg_put_char(m->silent[i] ? 's' : ' ');
            msg_put_char((m->enabled & (1 << i)) ? ' ' : '-');
            msg_put_char(' ');
            if (m->strings[i] == nullptr || *m->strings[i] == 0)
                msg_put_str_attr(reinterpret_cast<const char_u *>("<Nop>"), highlight_state.hl_occasion_attrs[HLO_SPECIAL_KEY]);
            else
                msg_put_special_keys(0, m->strings[i]);
        }
        return;
    }
    for (menu_item_rec *c = m->children; c != nullptr; c = c->next)
        if (!is_hidden(c->display_name))
            show_item(c, modes, depth + 1);
}

// Lists the menus below a path (all of them for none) for the modes.
static void show_path(int modes, char_u **elems, int n)
{
    menu_item_rec *m = nullptr, *list = wingui_state.menu_root;
    for (int i = 0; i < n; ++i) {
        m = find_or_add(m, elems[i], 0, 0);
        if (m == nullptr) {
            emsg_show_str("E329: No menu \"%s\"", reinterpret_cast<const char *>(elems[i]));
            return;
        }
        if (i + 1 < n && m->children == nullptr) {
            emsg_show((const char_u *)"E327: Part of menu-item path is not sub-menu");
            return;
        }
        if (!(m->modes & modes)) {
            emsg_show((const char_u *)"E328: Menu only exists in another mode");
            return;
        }
        list = m->children;
    }
    msg_put_str_attr(reinterpret_cast<const char_u *>("\n--- Menus ---"), highlight_state.hl_occasion_attrs[HLO_TITLE]);
    if (m != nullptr) {
        show_item(m, modes, 0);
        return;
    }
    for (menu_item_rec *c = list; c != nullptr; c = c->next)
        if (!is_hidden(c->display_name))
            show_item(c, modes, 0);
}

// ---- Translation of menu names ----

// One translation: an element as written, its display name and the
// element that replaces it.
struct menu_translation_rec {
    char_u *from;
    char_u *from_plain;
    char_u *to;
};

static grow_array_rec menu_translations;

// The end of one path element: the first ".", blank or Tab not escaped.
static char_u *skip_element(char_u *p)
{
    while (*p != 0 && *p != '.' && *p != ' ' && *p != '\t') {
        if ((*p == '\\' || *p == 0x16) && p[1] != 0)
            ++p;
        ++p;
    }
    return p;
}

// The translation of the element of len bytes at name (as written, else
// by its display name), null when there is none.
static char_u *translate_lookup(const char_u *name, size_t len)
{
    auto *t = static_cast<menu_translation_rec *>(menu_translations.data);
    for (int i = 0; i < menu_translations.count; ++i)
        if (std::strlen(reinterpret_cast<char *>(t[i].from)) == len && std::memcmp(t[i].from, name, len) == 0)
            return t[i].to;
    char_u *elem = str_dup_len(len, name);
    if (elem == nullptr)
        return nullptr;
    int mn;
    char_u *plain = display_name_of(elem, &mn);
    mem_free(elem);
    if (plain == nullptr)
        return nullptr;
    char_u *to = nullptr;
    for (int i = 0; i < menu_translations.count && to == nullptr; ++i)
        if (std::strcmp(reinterpret_cast<char *>(t[i].from_plain), reinterpret_cast<char *>(plain)) == 0)
            to = t[i].to;
    mem_free(plain);
    return to;
}

// The path with every element that has a translation replaced (path
// itself is released), null when out of memory.
static char_u *translate_path(char_u *path)
{
    for (char_u *p = path; menu_translations.count > 0;) {
        char_u *end = skip_element(p);
        char_u *to = translate_lookup(p, (size_t)(end - p));
        if (to != nullptr) {
            size_t head = (size_t)(p - path), tlen = std::strlen(reinterpret_cast<char *>(to));
            size_t tail = std::strlen(reinterpret_cast<char *>(end));
            auto *n = static_cast<char_u *>(mem_alloc((uint32_t)(head + tlen + tail + 1)));
            if (n == nullptr) {
                mem_free(path);
                return nullptr;
            }
            std::memcpy(n, path, head);
            std::memcpy(n + head, to, tlen);
            std::memcpy(n + head + tlen, end, tail + 1);
            mem_free(path);
            path = n;
            end = n + head + tlen;
        }
        if (*end != '.')
            break;
        p = end + 1;
    }
    return path;
}

// Releases every translation.
static void translations_clear(void)
{
    auto *t = static_cast<menu_translation_rec *>(menu_translations.data);
    for (int i = 0; i < menu_translations.count; ++i) {
        mem_free(t[i].from);
        mem_free(t[i].from_plain);
        mem_free(t[i].to);
    }
    grow_array_clear(&menu_translations);
}

// ":menutranslate from to": later menu paths get "to" for the element
// "from" (with or without its "&" markers); ":menutranslate clear" drops
// them all and the menutrans_ variables.
void ex_menutranslate(excmd_arg_rec *eap)
{
    if (menu_translations.item_size == 0)
        grow_array_init_sized(sizeof(menu_translation_rec), 5, &menu_translations);
    char_u *arg = eap->arg;
    if (std::strncmp(reinterpret_cast<char *>(arg), "clear", 5) == 0 && *skip_blanks(arg + 5) == 0) {
        translations_clear();
        menutrans_vars_clear();
        return;
    }
    char_u *from_end = skip_element(arg);
    char_u *to = skip_blanks(from_end);
    char_u *to_end = skip_element(to);
    if (to_end == to) {
        emsg_show((const char_u *)"E474: Invalid argument");
        return;
    }
    menu_translation_rec t = {};
    int mn;
    t.from = str_dup_len((size_t)(from_end - arg), arg);
    t.from_plain = t.from != nullptr ? display_name_of(t.from, &mn) : nullptr;
    t.to = str_dup_len((size_t)(to_end - to), to);
    if (t.from == nullptr || t.from_plain == nullptr || t.to == nullptr || !grow_array_reserve(1, &menu_translations)) {
        mem_free(t.from);
        mem_free(t.from_plain);
        mem_free(t.to);
        return;
    }
    static_cast<menu_translation_rec *>(menu_translations.data)[menu_translations.count++] = t;
}

// ---- The commands ----

// Runs fn(mode_index) for the per-mode copies of a "PopUp" path: for each
// real mode in modes, elems[0] names that mode's copy ("PopUpn", "PopUpv",
// ...) while fn runs, and is put back after.
template <typename F>
static void for_each_popup_copy(int modes, char_u **elems, F fn)
{
    if (std::strcmp(reinterpret_cast<char *>(elems[0]), "PopUp") != 0)
        return;
    char_u *saved = elems[0];
    for (int i = 0; i < MENU_INDEX_TIP; ++i) {
        if (!(modes & (1 << i)))
            continue;
        char_u name[8];
        popup_mode_name(name, i);
        elems[0] = name;
        fn(i);
        elems[0] = saved;
    }
}

// Sets (enable 1) or clears the modes in the enabled bits of the item and
// of every item below it.
static void enable_tree(int modes, int enable, menu_item_rec *m)
{
    m->enabled = (int16_t)(enable ? m->enabled | modes : m->enabled & ~modes);
    for (menu_item_rec *c = m->children; c != nullptr; c = c->next)
        enable_tree(modes, enable, c);
}

// TRUE for a path element that names every item of its level: "*" or an
// empty one.
static int element_is_all(const char_u *elem)
{
    return *elem == 0 || std::strcmp(reinterpret_cast<const char *>(elem), "*") == 0;
}

// Sets (enable 1) or clears the modes in the enabled bits of the items a
// path names below parent; an element "*" (or an empty one) names every
// item of its level, and as the last element everything below them too.
// 0 after an error (shown unless quiet).
static int enable_path(int modes, int enable, char_u **elems, int n, menu_item_rec *parent, int quiet)
{
    assert(n >= 1);
    // no menus there: nothing to change, and no error
    if (*list_of(parent) == nullptr)
        return 1;
    int all = element_is_all(elems[0]);
    menu_item_rec *m = all ? *list_of(parent) : find_or_add(parent, elems[0], 0, 0);
    if (m == nullptr && !all) {
        if (!quiet)
            emsg_show_str("E329: No menu \"%s\"", reinterpret_cast<const char *>(elems[0]));
        return 0;
    }
    for (; m != nullptr; m = all ? m->next : nullptr) {
        if (n > 1) {
            if (m->children == nullptr) {
                if (!quiet)
                    emsg_show((const char_u *)"E327: Part of menu-item path is not sub-menu");
                return 0;
            }
            if (!enable_path(modes, enable, elems + 1, n - 1, m, quiet))
                return 0;
        } else if (all) {
            enable_tree(modes, enable, m);
        } else {
            m->enabled = (int16_t)(enable ? m->enabled | modes : m->enabled & ~modes);
        }
    }
    return 1;
}

static menu_item_rec *add_item(char_u **elems, int n, const int *prio, int nprio, int modes,
                               const char_u *cmd, int noremap, int silent, int wrap);


// The parts of a menu command's argument before the path.
struct menu_cmd_args {
    int modes;                  // the modes it is for
    int unmenu;                 // an ":unmenu" form
    int noremap;                // 0, -1 "nore" or -2 "<script>"
    int silent;                 // "<silent>"
    int special;                // "<special>"
    char_u *icon;               // "icon=FILE": the file, up to icon_end
    char_u *icon_end;
    int prio[MENU_MAX_DEPTH];   // "N.N.N" priorities
    int nprio;
    int enable;                 // "enable" 1, "disable" 0, neither -1
};

// Reads "<silent>", "<special>", "<script>", "icon=", the priorities and
// "enable" or "disable". Returns where the path starts.
static char_u *menu_parse_prefix(char_u *arg, menu_cmd_args *a)
{
    for (;;) {
        if (std::strncmp(reinterpret_cast<char *>(arg), "<silent>", 8) == 0) {
            a->silent = 1;
            arg = skip_blanks(arg + 8);
        } else if (std::strncmp(reinterpret_cast<char *>(arg), "<special>", 9) == 0) {
            a->special = 1;
            arg = skip_blanks(arg + 9);
        } else if (std::strncmp(reinterpret_cast<char *>(arg), "<script>", 8) == 0) {
            a->noremap = -2;
            arg = skip_blanks(arg + 8);
        } else {
            break;
        }
    }
    // "icon=FILE": the file runs to the next space, a backslash escaping it
    if (std::strncmp(reinterpret_cast<char *>(arg), "icon=", 5) == 0) {
        a->icon = a->icon_end = arg + 5;
        while (*a->icon_end != 0 && *a->icon_end != ' ') {
            if (*a->icon_end == '\\' && a->icon_end[1] != 0)
                ++a->icon_end;
            ++a->icon_end;
        }
        arg = skip_blanks(a->icon_end);
    }
    // digits and dots followed by a blank are a priority list
    char_u *list_end = arg;
    while ((*list_end >= '0' && *list_end <= '9') || *list_end == '.')
        ++list_end;
    if (!a->unmenu && list_end > arg && (*list_end == ' ' || *list_end == '\t')) {
        while ((*arg >= '0' && *arg <= '9') || *arg == '.') {
            // priorities are 16-bit: a larger number is held at the limit
            int32_t v;
            arg = parse_decimal_clamped(arg, INT16_MAX, &v);
            if (a->nprio < MENU_MAX_DEPTH)
                a->prio[a->nprio++] = v;
            if (*arg == '.')
                ++arg;
            else
                break;
        }
        arg = skip_blanks(arg);
    }
    a->enable = -1;
    if (std::strncmp(reinterpret_cast<char *>(arg), "enable", 6) == 0 && (arg[6] == ' ' || arg[6] == '\t')) {
        a->enable = 1;
        arg = skip_blanks(arg + 6);
    } else if (std::strncmp(reinterpret_cast<char *>(arg), "disable", 7) == 0 && (arg[7] == ' ' || arg[7] == '\t')) {
        a->enable = 0;
        arg = skip_blanks(arg + 7);
    }
    return arg;
}

// ":menu enable" and ":menu disable" (for the pop-up menu in each mode's
// copy too).
static void menu_enable_items(const menu_cmd_args *a, char_u **elems, int n)
{
    for_each_popup_copy(a->modes, elems, [&](int) { enable_path(MENU_ALL_MODES, a->enable, elems, n, nullptr, 1); });
    enable_path(a->modes, a->enable, elems, n, nullptr, 0);
    wingui_state.menu_last_mode_bits = 0;   // grey them again
    menu_update_gui(0);
}

// Takes the modes from an item, their command slots with them, and adds
// the modes in keep; an item left in no real mode is freed.
// What the removal being made did to the tree: the items it took out, the
// last one's parent and its neighbours there (whether it had a platform
// entry: an item without sub-menu), and whether an item that stays lost
// modes.
struct menu_tree_removal_rec {
    int removed;
    menu_item_rec *parent;
    menu_item_rec *before, *after;
    int leaf_entry;
    int changed;
};
static menu_tree_removal_rec menu_tree_removal;

static void drop_modes(menu_item_rec *m, int modes, int keep)
{
    for (int i = 0; i < MENU_MODES; ++i)
        if (modes & (1 << i)) {
            mem_free(m->strings[i]);
            m->strings[i] = nullptr;
        }
    int16_t was = m->modes;
    m->modes = (int16_t)((m->modes & ~modes) | keep);
    if (m->modes & MENU_ALL_MODES) {
        if (m->modes != was)
            menu_tree_removal.changed = 1;
        return;
    }
    menu_tree_removal_rec &r = menu_tree_removal;
    r.removed++;
    r.parent = m->parent;
    r.leaf_entry = m->children == nullptr && (was & MENU_ALL_MODES) != 0;
    r.before = m->prev;
    r.after = m->next;
    unlink_and_free(m);
}

// Removes the modes from the items a path names below parent. An element
// "*" (or an empty one) names every item of its level, and an empty rest
// every item below; a named menu keeps the modes its remaining items have.
// 0 after an error (shown unless quiet).
static int remove_path(int modes, int quiet, char_u **elems, int n, menu_item_rec *parent)
{
    menu_item_rec *m = *list_of(parent);
    if (m == nullptr)
        return 1;
    int all = n == 0 || element_is_all(elems[0]);
    if (!all)
        m = find_or_add(parent, elems[0], 0, 0);
    if (m == nullptr) {
        if (!quiet)
            emsg_show_str("E329: No menu \"%s\"", reinterpret_cast<const char *>(elems[0]));
        return 0;
    }
    int rest = n > 0 ? n - 1 : 0;
    for (menu_item_rec *next; m != nullptr; m = next) {
        next = all ? m->next : nullptr;
        if (rest > 0 && m->children == nullptr) {
            if (!quiet)
                emsg_show((const char_u *)"E327: Part of menu-item path is not sub-menu");
            return 0;
        }
        if (m->modes & modes) {
            if (!remove_path(modes, quiet, elems + (n > 0), rest, m))
                return 0;
        } else if (!all) {
            if (!quiet)
                emsg_show((const char_u *)"E328: Menu only exists in another mode");
            return 0;
        }
        // A menu has every mode of its items (a definition gives its modes
        // to the whole path, a removal keeps what the items below have):
        // the walk ends once the items seen keep every mode taken away, as
        // the rest cannot add one (the Buffers menu has an item a buffer).
        int below = 0;
        int most = m->modes & modes;
        if (!all)
            for (menu_item_rec *c = m->children; c != nullptr && (below & most) != most; c = c->next) {
                JUB_ASSERT((c->modes & ~m->modes) == 0);
                below |= c->modes;
            }
        drop_modes(m, modes, below);
    }
    return 1;
}

// The place among the platform entries of its menu (entries of them, the
// one taken out still counted) of the entry of the item a removal took
// out: the items with an entry before it, counted from the nearer end of
// its level, so that an item near either end is placed at once.
static int removed_entry_place(const menu_tree_removal_rec &r, int entries)
{
    int before = 0, after = 0;
    for (const menu_item_rec *b = r.before, *a = r.after;; b = b->prev, a = a->next) {
        if (b == nullptr)
            return before;
        if (a == nullptr)
            return entries - 1 - after;
        before += has_real_mode(b);
        after += has_real_mode(a);
    }
}

// Takes the platform entry of the one item a removal took out of a menu
// away in its place, instead of making the menus all again (one removal per
// buffer deleted from the Buffers menu). 0 when the removal did more than
// that or the menus are not greyed for the current mode: the caller then
// makes them all again.
static int menu_gui_delete_removed(void)
{
    const menu_tree_removal_rec &r = menu_tree_removal;
    if (r.removed != 1 || r.changed || !r.leaf_entry || r.parent == nullptr)
        return 0;
    if (!gui_state.in_use || wingui_state.wingui_menu_bar == 0)
        return 1;   // no platform menus to change
    if (wingui_state.menu_last_mode_bits != (1 << current_mode_index()))
        return 0;
    const menu_item_rec *top = r.parent;
    while (top->parent != nullptr)
        top = top->parent;
    host_hmenu popup = 0;
    if (on_menu_bar(top)) {
        popup = menu_item_popup(r.parent);
        if (popup == 0)
            return 0;
    }
    host_hold_chrome(1);
    if (popup != 0) {
        int entries = host_menu_item_count(popup);
        int place = removed_entry_place(r, entries);
        JUB_ASSERT(place >= 0 && place < entries);
        host_delete_menu(popup, place, HOST_MF_BYPOSITION);
#ifdef JUB_CHECKS
        int left = 0, upto = -1;
        for (const menu_item_rec *c = r.parent->children; c != nullptr; c = c->next) {
            if (c == r.after)
                upto = left;
            left += has_real_mode(c);
        }
        JUB_ASSERT(host_menu_item_count(popup) == left);
        JUB_ASSERT(place == (upto < 0 ? left : upto));
#endif
    }
    wingui_draw_menu_bar();
    menu_toolbar_rebuild();
    host_hold_chrome(0);
    return 1;
}

// ":unmenu": the items of the path (every item for "*") lose the modes;
// for the pop-up menu each mode's copy first, quietly.
static void menu_remove_items(int modes, char_u **elems, int n)
{
    menu_tree_removal = menu_tree_removal_rec{};
    for_each_popup_copy(modes, elems, [&](int) { remove_path(MENU_ALL_MODES, 1, elems, n, nullptr); });
    remove_path(modes, 0, elems, n, nullptr);
    if (!menu_gui_delete_removed())
        menu_create_gui_tree(wingui_state.menu_root);
}

// Keeps the icon file of "icon=" for the item, with the escapes taken out.
static void menu_set_icon(menu_item_rec *item, const char_u *icon, const char_u *icon_end)
{
    char_u *file = str_dup_len((size_t)(icon_end - icon), icon);
    if (file == nullptr)
        return;
    char_u *w = file;
    for (char_u *r = file; *r != 0; ++r) {
        if (*r == '\\' && r[1] != 0)
            ++r;
        *w++ = *r;
    }
    *w = 0;
    mem_free(item->icon_file);
    item->icon_file = file;
}

// Defines the item elems[0..n) with the command rhs; the item, null when
// it could not be made.
static menu_item_rec *menu_define_item(const menu_cmd_args *a, char_u **elems, int n, const char_u *rhs)
{
    int modes = a->modes;
    // the command in key notation ("<...>" names only when 'cpoptions'
    // lacks "<" or with <special>); a tooltip is kept as written
    char_u *keys = nullptr;
    const char_u *keyed = rhs;
    if (strcasecmp(reinterpret_cast<const char *>(rhs), "<nop>") == 0)
        keyed = reinterpret_cast<const char_u *>("");
    else if (*rhs != 0 && !(modes & (1 << MENU_INDEX_TIP)))
        keyed = term_replace_key_notation(0, 0, a->special, &keys, rhs);
    // a definition for both Normal and Insert mode is one for all modes:
    // its command is wrapped per mode (the per-mode pop-up copies too)
    int all_modes = (modes & (1 << MENU_INDEX_NORMAL)) && (modes & (1 << MENU_INDEX_INSERT));
    // the pop-up menu is kept once per mode: "PopUpn", "PopUpv", ...
    for_each_popup_copy(modes, elems, [&](int i) {
        add_item(elems, n, a->prio, a->nprio, 1 << i, keyed, a->noremap, a->silent, all_modes);
    });
    menu_item_rec *item = add_item(elems, n, a->prio, a->nprio, modes, keyed, a->noremap, a->silent, all_modes);
    if (item != nullptr && a->icon != nullptr)
        menu_set_icon(item, a->icon, a->icon_end);
    mem_free(keys);
    return item;
}

// Puts the one item a definition made, an entry, into the platform menus
// in its place, instead of making them all again (one definition per
// buffer added to the Buffers menu). 0 when the definition did more than
// that or the menus are not greyed for the current mode: the caller then
// makes them all again.
static int menu_gui_insert_made(menu_item_rec *item)
{
    if (item == nullptr || menu_tree_edit.created != 1 || menu_tree_edit.made_item != item || menu_tree_edit.changed
        || item->children != nullptr || item->parent == nullptr || !has_real_mode(item))
        return 0;
    if (!gui_state.in_use || wingui_state.wingui_menu_bar == 0)
        return 1;   // no platform menus to change
    if (wingui_state.menu_last_mode_bits != (1 << current_mode_index()))
        return 0;
    const menu_item_rec *top = item;
    while (top->parent != nullptr)
        top = top->parent;
    host_hmenu popup = 0;
    if (on_menu_bar(top)) {
        popup = menu_item_popup(item->parent);
        if (popup == 0)
            return 0;
    }
    host_hold_chrome(1);
    if (popup != 0) {
        // its place: the entries of the items before it (the last item is
        // appended)
        int pos = -1;
        if (item->next != nullptr) {
            pos = 0;
            for (const menu_item_rec *m = item->parent->children; m != item; m = m->next)
                pos += has_real_mode(m);
        }
        if (menu_name_marks_separator(item->display_name))
            host_insert_menu(popup, pos, HOST_MF_BYPOSITION | HOST_MF_SEPARATOR, 0, "");
        else
            host_insert_menu(popup, pos, HOST_MF_BYPOSITION | HOST_MF_STRING | grey_flag(item),
                             (uintptr_t)item->command_id, reinterpret_cast<const char *>(item->name));
    }
    wingui_draw_menu_bar();
    menu_toolbar_rebuild();
    host_hold_chrome(0);
    return 1;
}

// ":menu", ":amenu", ":nnoremenu", ":unmenu" and the other mode forms:
// [<silent>] [<special>] [priority] path [command].
void ex_menu(excmd_arg_rec *eap)
{
    const char *cmd = excmd_table[eap->command_index].name;
    menu_cmd_args a{};
    a.modes = modes_of_command(cmd, eap->bang);
    a.unmenu = std::strstr(cmd, "unmenu") != nullptr;
    a.noremap = std::strstr(cmd, "nore") != nullptr ? -1 : 0;
    char_u *arg = menu_parse_prefix(eap->arg, &a);
    // a count in front of a definition is the priority of the first element
    if (!a.unmenu && a.nprio == 0 && eap->address_count > 0 && eap->last_line != 0) {
        // priorities are 16-bit: a larger count is held at the largest
        a.prio[0] = (int16_t)(eap->last_line > INT16_MAX ? INT16_MAX : eap->last_line);
        a.nprio = 1;
    }
    if (*arg == 0) {
        if (!a.unmenu)
            show_path(a.modes, nullptr, 0);
        return;
    }
    char_u *end = path_end(arg);
    char_u *path = str_dup_len((size_t)(end - arg), arg);
    if (path != nullptr)
        path = translate_path(path);
    if (path == nullptr)
        return;
    if (*path == '.') {
        emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(path));
        mem_free(path);
        return;
    }
    tab_notation_to_tab(path);
    char_u *rhs = skip_blanks(end);
    char_u *elems[MENU_MAX_DEPTH];
    int n = split_path(path, elems);
    if (n <= 0) {
        emsg_show((const char_u *)"E330: Menu path must not lead to a sub-menu");
    } else if (*rhs != 0 && (a.unmenu || a.enable >= 0)) {
        emsg_show((const char_u *)"E488: Trailing characters");
    } else if (a.enable >= 0) {
        menu_enable_items(&a, elems, n);
    } else if (a.unmenu) {
        menu_remove_items(a.modes, elems, n);
    } else if (*rhs == 0) {
        // a path alone lists, a separator's too: nothing is defined
        show_path(a.modes, elems, n);
    } else {
        menu_tree_edit = menu_tree_edit_rec{};
        menu_item_rec *item = menu_define_item(&a, elems, n, rhs);
        if (!(a.modes & (1 << MENU_INDEX_TIP))) {
            if (!menu_gui_insert_made(item))
                menu_create_gui_tree(wingui_state.menu_root);
        } else {
            menu_toolbar_rebuild();   // the tooltips
        }
    }
    mem_free(path);
}

// The command of an all-modes item for one mode slot, made to run from
// that mode: Insert mode runs it through CTRL-O and goes on; Visual,
// Select, Operator-pending and Command-line mode are left with CTRL-C
// first and Normal mode is made sure of with CTRL-\ CTRL-G after it. An
// allocated copy, null when out of memory.
static char_u *wrapped_command(int mode_index, const char_u *cmd)
{
    if (mode_index == MENU_INDEX_NORMAL)
        return str_dup(cmd);
    size_t n = std::strlen(reinterpret_cast<const char *>(cmd));
    if (n > UINT32_MAX - 4)
        return nullptr;
    auto *s = static_cast<char_u *>(mem_alloc((uint32_t)(n + 4)));
    if (s == nullptr)
        return nullptr;
    if (mode_index == MENU_INDEX_INSERT) {
        s[0] = KEY_CTRL_O;
        std::memcpy(s + 1, cmd, n + 1);
        return s;
    }
    s[0] = KEY_CTRL_C;
    std::memcpy(s + 1, cmd, n);
    s[n + 1] = KEY_CTRL_BSL;
    s[n + 2] = MENU_CTRL_G;
    s[n + 3] = 0;
    return s;
}

// Adds (or changes) the item at a path with the command for the modes;
// with wrap (a definition for all modes) each mode's slot gets the command
// made to run from that mode. The item, null when it could not be made.
static menu_item_rec *add_item(char_u **elems, int n, const int *prio, int nprio, int modes,
                               const char_u *cmd, int noremap, int silent, int wrap)
{
    menu_item_rec *m = nullptr;
    for (int i = 0; i < n; ++i) {
        // a priority of 0, or none given, is the default
        int p = i < nprio && prio[i] != 0 ? prio[i] : MENU_DEFAULT_PRIORITY;
        menu_item_rec *found = find_or_add(m, elems[i], p, 0);
        // An entry does not become a menu, nor a menu an entry; the system
        // menu file is refused quietly.
        const char *refused = nullptr;
        if (found != nullptr && i + 1 < n && found->children == nullptr)
            refused = "E327: Part of menu-item path is not sub-menu";
        else if (found != nullptr && i + 1 == n && found->children != nullptr)
            refused = "E330: Menu path must not lead to a sub-menu";
        if (refused != nullptr) {
            if (!wingui_state.menu_sys_loading)
                emsg_show(reinterpret_cast<const char_u *>(refused));
            return nullptr;
        }
        if (found == nullptr && m == nullptr && i + 1 == n) {
            // an entry cannot stand in the menu bar itself
            emsg_show(reinterpret_cast<const char_u *>("E331: Must not add menu items directly to menu bar"));
            return nullptr;
        }
        if (found == nullptr && i + 1 < n && element_is_separator(elems[i])) {
            // (a separator that is there is an entry: E327 above)
            emsg_show(reinterpret_cast<const char_u *>("E332: Separator cannot be part of a menu path"));
            return nullptr;
        }
        int made = found == nullptr;
        if (found == nullptr)
            found = find_or_add(m, elems[i], p, 1);
        if (found == nullptr)
            return nullptr;
        // the modes defined now are enabled, also where they were disabled
        int16_t was_modes = found->modes, was_enabled = found->enabled;
        found->modes = (int16_t)(found->modes | modes);
        found->enabled = (int16_t)(found->enabled | modes);
        if (!made && (found->modes != was_modes || found->enabled != was_enabled))
            menu_tree_edit.changed = 1;
        m = found;
    }
    if (m == nullptr)
        return nullptr;
    wrap = wrap && *cmd != 0;
    for (int i = 0; i < MENU_MODES; ++i) {
        if (!(modes & (1 << i)))
            continue;
        mem_free(m->strings[i]);
        m->strings[i] = wrap ? wrapped_command(i, cmd) : str_dup(cmd);
        m->noremap[i] = (int16_t)noremap;
        m->silent[i] = (int8_t)silent;
    }
    return m;
}

// Makes the lines of an ":emenu" range the Visual area: the buffer's last
// Visual area when it covers just those lines (made either way round),
// else a line-wise one; the cursor ends at its far end.
static void emenu_select_range(linenr_t first, linenr_t last)
{
    window_rec *wp = current_window;
    const visual_info_rec &prev = current_buffer->last_visual;
    pos_rec start = {first, 1, 0}, end = {last, MAXCOL, 0};
    normal_state.visual_mode_char = 'V';
    wp->wanted_col = MAXCOL;
    if ((prev.start.lnum == first && prev.end.lnum == last)
        || (prev.start.lnum == last && prev.end.lnum == first)) {
        start = prev.start;
        end = prev.end;
        normal_state.visual_mode_char = prev.mode;
        wp->wanted_col = prev.curswant;
    }
    normal_state.visual_active = 1;
    normal_state.visual_reselect = 1;
    wp->cursor = start;
    cursor_clamp();
    normal_state.visual_start = wp->cursor;
    wp->cursor = end;
    cursor_clamp();
    wp->wanted_col_stale = 0;
    screen_request_redraw_curbuf(REDRAW_VISUAL);
}

// ":[range]emenu path": the item's command runs as if chosen from the menu:
// for Insert mode when the command came from it through CTRL-O, for Visual
// mode on the range's lines when one is given, else for Normal mode.
void ex_emenu(excmd_arg_rec *eap)
{
    const char *err = nullptr;
    menu_item_rec *m = find_path(eap->arg, &err);
    if (m != nullptr && m->children != nullptr) {
        err = "E333: Menu path must lead to a menu item";
        m = nullptr;
    }
    if (m == nullptr) {
        if (err != nullptr)
            emsg_show(reinterpret_cast<const char_u *>(err));
        emsg_show_str("E334: Menu not found: %s", reinterpret_cast<const char *>(eap->arg));
        return;
    }
    static const char *const names[] = {"Normal", "Visual", "Select", "Op-pending", "Insert", "Cmdline"};
    int idx = MENU_INDEX_NORMAL;
    if (normal_state.insert_restart_cmd != 0 && current_script_id == 0)
        idx = MENU_INDEX_INSERT;
    else if (eap->address_count > 0)
        idx = MENU_INDEX_VISUAL;
    if (m->strings[idx] == nullptr) {
        emsg_show_str("E335: Menu not defined for %s mode", names[idx]);
        return;
    }
    if (idx == MENU_INDEX_VISUAL)
        emenu_select_range(eap->first_line, eap->last_line);
    typeahead_insert(m->strings[idx], m->noremap[idx], 0, 1, m->silent[idx]);
}

// ":simalt {key}": as if Alt and the key were pressed: the menu of that
// mnemonic opens ("~" stands for a blank, which opens the first menu).
void ex_simalt(excmd_arg_rec *eap)
{
    if (!gui_state.in_use)
        return;
    int key = eap->arg[0] == '~' ? 0 : eap->arg[0];
    host_post_message(wingui_state.wingui_main_window, HOST_WM_SYSCOMMAND, HOST_SC_KEYMENU, key);
}
