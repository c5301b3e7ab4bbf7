// The GUI's choice dialog and file dialog, run as modal dialogs of the
// host window system.
#include "platform/gui_dialog.h"

#include <cstring>

#include "core/memory.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "host/host.h"
#include "platform/gui_menu.h"


void wingui_dialog_base_units(void)
{
    int width, height, overhang;
    host_font_metrics(0, &width, &height, &overhang);
    if (width > 0 && height > 0) {
        wingui_state.wingui_dialog_base_x = (int16_t)width;
        wingui_state.wingui_dialog_base_y = (int16_t)height;
    }
}

static const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }

int wingui_dialog(int type, int def, char_u *textfield, const char_u *buttons,
                  const char_u *message, const char_u *title)
{
    (void)type;   // the cell grid shows no icons
    // the buttons as separate strings, in one copy cut at the line breaks
    char_u *copy = str_dup(buttons != nullptr ? buttons : reinterpret_cast<const char_u *>(""));
    if (copy == nullptr)
        return 0;
    host_dialog_item items[WINGUI_DIALOG_MAX_BUTTONS + 2];
    int n = 0;
    items[n++] = {HOST_DLG_STATIC, 0, 0, message != nullptr ? C(message) : ""};
    if (textfield != nullptr)
        items[n++] = {HOST_DLG_EDIT, 0, 0, C(textfield)};
    int number = 0;
    char_u *p = copy;
    while (*p != 0 && number < WINGUI_DIALOG_MAX_BUTTONS) {
        char_u *e = p;
        while (*e != 0 && *e != '\n')
            ++e;
        int last = *e == 0;
        *e = 0;
        ++number;
        items[n++] = {HOST_DLG_BUTTON, number, number == def, C(p)};
        p = last ? e : e + 1;
    }
    char edited[IO_BUFFER_SIZE];
    edited[0] = 0;
    host_dialog dlg{title != nullptr ? C(title) : "", n, items,
                    textfield != nullptr ? edited : nullptr, textfield != nullptr ? sizeof edited : 0};
    // 'guioptions' "v": the buttons one under the other
    dlg.vertical = opt_global.p_go != nullptr && std::strchr(C(opt_global.p_go), 'v') != nullptr;
    // a box over the text goes below the messages it is about
    dlg.top_row = msg_make_room(host_dialog_rows(&dlg));
    ++wingui_state.wingui_dialog_showing;
    int id = host_dialog_run(0, &dlg);
    --wingui_state.wingui_dialog_showing;
    mem_free(copy);
    if (id < 1 || id > number)
        return 0;
    if (textfield != nullptr)
        std::memcpy(textfield, edited, std::strlen(edited) + 1);
    return id;
}

char_u *wingui_file_dialog(int save, const char_u *filter, const char_u *initdir,
                           const char_u *ext, const char_u *dflt, const char_u *title)
{
    (void)ext;
    char name[NAME_BUFFER_SIZE * 4];
    name[0] = 0;
    if (dflt != nullptr && std::strlen(C(dflt)) < sizeof name)
        std::strcpy(name, C(dflt));
    if (!host_file_dialog(0, save, title != nullptr ? C(title) : nullptr,
                          initdir != nullptr ? C(initdir) : nullptr,
                          filter != nullptr ? C(filter) : nullptr, name, sizeof name))
        return nullptr;
    return str_dup(reinterpret_cast<const char_u *>(name));
}
