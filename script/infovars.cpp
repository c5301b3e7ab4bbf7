// Global variables kept between runs: the info-file section of the
// variables whose names are all capitals, and the session lines of the
// capitalised ones; the "Last set from" line of the verbose listings.
#include "script/infovars.h"

#include <cstdlib>
#include <cstring>

#include "core/hashtab.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/redir.h"
#include "core/option_complete.h"
#include "script/let.h"
#include "script/value.h"
#include "script/vars.h"
#include "excmd/session.h"
#include "excmd/source.h"
#include "storage/infofile.h"


// Walks the table of global variables twice over, once per kind of file, and lets var_name_flavour
// decide which file a name belongs to, so no variable goes to both. Both writers keep only Numbers
// and Strings that are not flagged secret. Info-file lines have the form "!NAME, tab, type, tab,
// value", which info_read_global_var splits at the tabs and hands to set_var; session lines are
// ":let" commands that need no reader here. msg_last_set_from stands apart and shares no state
// with them.
void info_write_global_vars(FILE *fd)
{
    if (infofile_param_find('!') == nullptr)
        return;
    hash_table_rec *ht = &vars_state.global_vars_dict.table;
    std::fputs("\n# global variables:\n", fd);
    if (ht->array == nullptr)
        return;
    uint32_t todo = ht->used;
    for (hash_item_rec *hi = ht->array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        // Flavour 2 means a capital first and no lower-case letter after it: "MAX_2" is written,
        // "MaxLen" (1) and "maxLen" (0) are not.
        if (var_name_flavour(hi->key) != 2)
            continue;
        dict_item_rec *v = dict_item_of_key(hi->key);
        if ((v->value.type != TV_NUMBER && v->value.type != TV_STRING) || (v->flags & DI_FLAGS_SECRET))
            continue;
        char_u numbuf[NUMBUFLEN];
        char_u *tofree = nullptr;
        char_u *text = echo_string(&v->value, 0, numbuf, &tofree);
        std::fprintf(fd, "!%s\t%s\t", reinterpret_cast<const char *>(hi->key),
                     v->value.type == TV_STRING ? "STR" : "NUM");
        infofile_write_escaped(fd, text == nullptr ? reinterpret_cast<const char_u *>("") : text);
        mem_free(tofree);
    }
}

int info_read_global_var(int writing, infofile_reader_rec *reader)
{
    if (!writing && infofile_param_find('!') != nullptr) {
        char_u *name = reader->line + 1;
        char_u *tab = str_find_char('\t', name);
        if (tab != nullptr) {
            char_u *type = tab + 1;
            char_u *tab2 = str_find_char('\t', type);
            if (tab2 != nullptr) {
                tv_rec tv{};
                // Only the first letter of the type counts; anything but 'S' is read as a number.
                // In "!MAX\tSTR\tabc" the tabs are at 4 and 8, so the value is unescaped from
                // offset 9.
                if (*type == 'S') {
                    tv.type = TV_STRING;
                    tv.vval.string = infofile_unescape_value(static_cast<int>(tab2 + 1 - reader->line), reader);
                } else {
                    tv.type = TV_NUMBER;
                    tv.vval.number = static_cast<int32_t>(std::atol(reinterpret_cast<const char *>(tab2 + 1)));
                }
                if (tv.type == TV_NUMBER || tv.vval.string != nullptr) {
                    *tab = 0;
                    // set_var needs the name to end in a NUL, so the tab after it is overwritten
                    // for the call and then put back in the reader's line.
                    set_var(name, &tv, 0);
                    *tab = '\t';
                    if (tv.type == TV_STRING)
                        mem_free(tv.vval.string);
                }
            }
        }
    }
    // Reached on every path, so a malformed or unwanted line is passed over and reading goes on.
    return infofile_next_line(reader);
}

int session_write_global_vars(FILE *fd)
{
    hash_table_rec *ht = &vars_state.global_vars_dict.table;
    if (ht->array == nullptr)
        return 1;
    uint32_t todo = ht->used;
    for (hash_item_rec *hi = ht->array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        if (var_name_flavour(hi->key) != 1)
            continue;
        dict_item_rec *v = dict_item_of_key(hi->key);
        if ((v->value.type != TV_NUMBER && v->value.type != TV_STRING) || (v->flags & DI_FLAGS_SECRET))
            continue;
        char_u *p = str_dup_escaped(get_tv_string_or_empty(&v->value),
                                    reinterpret_cast<const char_u *>("\\\"\n\r"));
        if (p == nullptr)
            break;
        // The escaping left a backslash before the raw line break; changing the break itself to a
        // letter gives "\n" or "\r" and keeps the command on one line.
        for (char_u *t = p; *t != 0; ++t) {
            if (*t == '\n')
                *t = 'n';
            else if (*t == '\r')
                *t = 'r';
        }
        // A Number gets blanks in place of quotes, as in "let Count =  5 ".
        int quote = v->value.type == TV_STRING ? '"' : ' ';
        int failed = std::fprintf(fd, "let %s = %c%s%c", reinterpret_cast<const char *>(hi->key), quote,
                                  reinterpret_cast<const char *>(p), quote) < 0
                     || !session_write_eol(fd);
        // Freed before the result is tested, so the error return does not leak it.
        mem_free(p);
        if (failed)
            return 0;
    }
    return 1;
}

void msg_last_set_from(int script_id)
{
    if (script_id == 0)
        return;
    const char_u *name = script_name_of_id(script_id);
    if (name == nullptr)
        return;
    char_u *shown = path_home_to_tilde_copy(nullptr, name);
    if (shown == nullptr)
        return;
    verbose_begin();
    msg_put_str("\n\tLast set from ");
    msg_put_str(shown);
    verbose_end();
    mem_free(shown);
}
