// Option listing: the value of an option as text, and ":set", ":set all" and
// ":set termcap" listing options in columns, one option at a time.
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "display/termout.h"
#include "editing/keynames.h"
#include "storage/change.h"

// Width of one column of the listing and the widest item that fits in it.
constexpr int OPT_LIST_COL_WIDTH = 20;
constexpr int OPT_LIST_ITEM_MAX = 17;

// True when varp holds 'wildchar' or 'wildcharm' and its value is shown as
// a key name: a special key or a character the key-name table names. The
// key goes to *key.
int opt_wildchar_as_key(const void *varp, int *key)
{
    if (varp != &opt_global.p_wc && varp != &opt_global.p_wcm)
        return 0;
    int value = *static_cast<const int32_t *>(varp);
    if (value < 0 || key_name_table_index(value) >= 0) {
        *key = value;
        return 1;
    }
    return 0;
}

// True when the value at varp equals the default that applies to the row;
// a null varp counts as the default.
int opt_is_default_value(int row, const void *varp)
{
    if (varp == nullptr)
        return 1;
    const opt_entry_rec *e = &opt_table[row];
    const opt_default_u &d
        = ((e->flags & OPT_FIRST_DEF) || opt_global.p_cp) ? e->default_first : e->default_second;
    if (e->flags & OPT_NUM)
        return *static_cast<const int32_t *>(varp) == d.number;
    if (e->flags & OPT_BOOL)
        return *static_cast<const int16_t *>(varp) == static_cast<int16_t>(d.number);
    const char *value = reinterpret_cast<const char *>(*static_cast<char_u *const *>(varp));
    return std::strcmp(value != nullptr ? value : "", d.text != nullptr ? d.text : "") == 0;
}

// Writes the value of the number or string option in the row, for the
// scope in opt_flags, as text into name_buffer (NAME_BUFFER_SIZE bytes).
void opt_value_to_text(int opt_flags, int row)
{
    assert(name_buffer != nullptr);
    const opt_entry_rec *e = &opt_table[row];
    void *varp = opt_varp_scoped(row, opt_flags);
    char *out = reinterpret_cast<char *>(name_buffer);
    out[0] = 0;
    if (varp == nullptr)
        return;
    if (e->flags & OPT_NUM) {
        int key;
        int32_t value = *static_cast<int32_t *>(varp);
        if (opt_wildchar_as_key(varp, &key))
            std::snprintf(out, NAME_BUFFER_SIZE, "%s",
                          reinterpret_cast<const char *>(key_name_string(key, 0)));
        else if (varp == &opt_global.p_wc || varp == &opt_global.p_wcm)
            std::snprintf(out, NAME_BUFFER_SIZE, "%s",
                          reinterpret_cast<const char *>(char_to_printable(value & 0xff)));
        else
            std::snprintf(out, NAME_BUFFER_SIZE, "%ld", static_cast<long>(value));
        return;
    }
    const char_u *value = *static_cast<char_u **>(varp);
    if (value == nullptr)
        return;
    if (row == OPT_IDX_KEY && *value != 0)
        std::snprintf(out, NAME_BUFFER_SIZE, "*****");
    else if (e->flags & OPT_EXPAND)
        path_home_to_tilde(NAME_BUFFER_SIZE, 0, name_buffer, value, nullptr);
    else if (varp == &opt_global.p_pt)
        str_keys_to_printable(NAME_BUFFER_SIZE, name_buffer, value);
    else
        std::snprintf(out, NAME_BUFFER_SIZE, "%s", reinterpret_cast<const char *>(value));
}

// Output written between these two counts as informational: it reaches
// standard output also in silent (batch) mode. The state the first returns
// is handed to the second; the pairs nest.
opt_info_save_rec opt_info_output_begin(void)
{
    opt_info_save_rec save = {main_state.silent_mode, msg_state.msg_info_mode};
    main_state.silent_mode = 0;
    msg_state.msg_info_mode = 1;
    return save;
}

void opt_info_output_end(opt_info_save_rec save)
{
    main_state.silent_mode = save.silent;
    msg_state.msg_info_mode = save.info;
}

// Shows one option at the message position: "no" before an off boolean,
// "--" before a boolean that is unset (-1), "name=value" for the others.
void opt_show_one(int opt_flags, int row)
{
    const opt_entry_rec *e = &opt_table[row];
    void *varp = opt_varp_scoped(row, opt_flags);
    if (varp == nullptr)
        return;
    opt_info_save_rec save = opt_info_output_begin();
    if (e->flags & OPT_BOOL) {
        int value = row == OPT_IDX_MODIFIED ? buf_current_is_modified()
                                            : *static_cast<int16_t *>(varp);
        msg_put_str(value == 0 ? "no" : value < 0 ? "--" : "  ");
    } else {
        msg_put_str("  ");
    }
    msg_put_str(e->name);
    if (!(e->flags & OPT_BOOL)) {
        msg_put_char('=');
        opt_value_to_text(opt_flags, row);
        msg_put_printable(name_buffer);
    }
    opt_info_output_end(save);
}

// The value the listing looks at for a row: with scope flags only for
// options that have a local value (terminal codes never).
static void *listed_value(int row, int opt_flags)
{
    if (opt_flags == 0)
        return get_varp(row);
    const opt_entry_rec *e = &opt_table[row];
    if ((e->scope & OPT_SCOPE_KIND) == OPT_SCOPE_GLOBAL || opt_is_term_option(row))
        return nullptr;
    return opt_varp_scoped(row, opt_flags);
}

// Lists options: kind 0 those whose value differs from the default, 1 all
// options, 2 the terminal codes; opt_flags OPT_GLOBAL or OPT_LOCAL select
// the values of that scope. Items of at most OPT_LIST_ITEM_MAX cells go in
// columns first, the wider ones one per line after them. The listing is
// informational output, so that batch mode keeps its line breaks.
void opt_show_options(int kind, int opt_flags)
{
    assert(kind >= 0 && kind <= 2);
    int *items = static_cast<int *>(lalloc(sizeof(int) * OPT_ROWS, 1));
    if (items == nullptr)
        return;
    opt_info_save_rec save = opt_info_output_begin();
    if (kind == 2)
        msg_put_title(reinterpret_cast<const char_u *>("\n--- Terminal codes ---"));
    else if (opt_flags & OPT_GLOBAL)
        msg_put_title(reinterpret_cast<const char_u *>("\n--- Global option values ---"));
    else if (opt_flags & OPT_LOCAL)
        msg_put_title(reinterpret_cast<const char_u *>("\n--- Local option values ---"));
    else
        msg_put_title(reinterpret_cast<const char_u *>("\n--- Options ---"));

    for (int pass = 1; pass <= 2 && !interrupt_flag; ++pass) {
        int count = 0;
        for (int row = 0; opt_table[row].name != nullptr; ++row) {
            void *varp = listed_value(row, opt_flags);
            if (varp == nullptr)
                continue;
            int term = opt_is_term_option(row);
            if (!((kind == 2 && term) || (kind == 1 && !term)
                  || (kind == 0 && !opt_is_default_value(row, varp))))
                continue;
            int width = 1;
            if (!(opt_table[row].flags & OPT_BOOL)) {
                opt_value_to_text(opt_flags, row);
                width = static_cast<int>(std::strlen(opt_table[row].name))
                        + str_cells(name_buffer) + 1;
            }
            if ((width <= OPT_LIST_ITEM_MAX) == (pass == 1))
                items[count++] = row;
        }
        int rows = count;
        if (pass == 1) {
            int cols = static_cast<int>(opt_global.p_co) / OPT_LIST_COL_WIDTH;
            if (cols < 1)
                cols = 1;
            rows = (count + cols - 1) / cols;
        }
        for (int r = 0; r < rows && !interrupt_flag; ++r) {
            msg_put_char('\n');
            int col = 0;
            for (int k = r; k < count; k += rows) {
                msg_advance_to_col(col);
                opt_show_one(opt_flags, items[k]);
                col += OPT_LIST_COL_WIDTH;
            }
            term_flush_output();
            ui_poll_interrupt();
        }
    }
    opt_info_output_end(save);
    mem_free(items);
}
