// Least stand-ins for the argument list used by the command-line walk.
#include "excmd/arglist.h"

#include "core/garray.h"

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
JUB_STANDIN void arglist_expand_wildcards(int16_t *, int) {}
JUB_STANDIN char_u *arglist_entry_name(arglist_entry_rec *entry) { return entry->name; }
