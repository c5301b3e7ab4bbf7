// Least stand-ins for the argument list used by the command-line walk.
#include "excmd/arglist.h"

#include "core/garray.h"
#include "core/memory.h"
#include "storage/buffer.h"

JUB_STANDIN arglist_rec arglist_global;

JUB_STANDIN void arglist_array_init(arglist_rec *list)
{
    grow_array_init_sized(sizeof(arglist_entry_rec), 5, &list->entries);
}
JUB_STANDIN void arglist_add_name(arglist_rec *list, char_u *name, int)
{
    if (name == nullptr || !grow_array_reserve(1, &list->entries))
        return;
    auto *entry = static_cast<arglist_entry_rec *>(list->entries.data) + list->entries.count++;
    entry->name = name;
    entry->buffer_number = 0;
}
// Without wildcard expansion: gives every name a listed buffer, the first
// one reusing the empty current buffer.
JUB_STANDIN void arglist_expand_wildcards(int16_t *, int)
{
    auto *entries = static_cast<arglist_entry_rec *>(arglist_global.entries.data);
    for (int i = 0; i < arglist_global.entries.count; ++i) {
        char_u *full = buf_full_path_of(entries[i].name);
        buffer_rec *buf = buf_find_or_create(full != nullptr ? full : entries[i].name, entries[i].name, 0,
                                             BLN_LISTED | (i == 0 ? BLN_CURBUF : 0));
        mem_free(full);
        if (buf != nullptr)
            entries[i].buffer_number = buf->number;
    }
}
JUB_STANDIN char_u *arglist_entry_name(arglist_entry_rec *entry) { return entry->name; }

#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "excmd/quickfix.h"
#include "excmd/source.h"

JUB_STANDIN int excmd_run_string(const char_u *) { return 0; }
JUB_STANDIN void ex_mode_loop(int) { typeahead_get_key(); }

JUB_STANDIN int16_t secure_level;
JUB_STANDIN int source_file_run(int, int, const char_u *) { return 0; }
JUB_STANDIN int runtime_find_and_source(int, const char_u *) { return 0; }
JUB_STANDIN void locale_set_lang_vars(void) {}

JUB_STANDIN int qf_load_error_file(int, window_rec *, const char_u *, const char_u *) { return 0; }
JUB_STANDIN void qf_jump_to_entry(qf_stack_rec *, int, int, int) {}
