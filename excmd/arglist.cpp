// The argument lists: the global list and the local lists windows may
// share, the commands that show, redefine, extend, shrink and walk them,
// the commands that run a command for every argument, buffer, window or
// tab page, and the start-up list of file arguments.
#include "excmd/arglist.h"
#include "excmd/cmdrange.h"

#include <climits>
#include <cstring>

#include "core/filename.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/normal.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "pattern/regexp.h"
#include "platform/os_services.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "script/except.h"
#include "script/funcs.h"
#include "storage/autocmd.h"
#include "storage/linestore.h"
#include "storage/mark.h"

arglist_rec arglist_global;

static arglist_rec *window_list(window_rec *wp)
{
    return wp->arg_list != nullptr ? wp->arg_list : &arglist_global;
}

static arglist_entry_rec *entries_of(arglist_rec *al) { return static_cast<arglist_entry_rec *>(al->entries.data); }

void arglist_array_init(arglist_rec *list) { grow_array_init_sized(sizeof(arglist_entry_rec), 5, &list->entries); }

void arglist_clear(arglist_rec *list)
{
    for (int i = 0; i < list->entries.count; ++i)
        mem_free(entries_of(list)[i].name);
    grow_array_clear(&list->entries);
}

void arglist_release(arglist_rec *list)
{
    if (list == nullptr || list == &arglist_global)
        return;
    if (--list->ref_count <= 0) {
        arglist_clear(list);
        mem_free(list);
    }
}

void arglist_new_local(void)
{
    auto *list = static_cast<arglist_rec *>(mem_alloc_zeroed(sizeof(arglist_rec)));
    if (list == nullptr) {
        current_window->arg_list = &arglist_global;
        ++arglist_global.ref_count;
        return;
    }
    arglist_array_init(list);
    list->ref_count = 1;
    current_window->arg_list = list;
}

// Gives entry index of list a listed buffer (mode 2: the current buffer
// may be reused). The buffer's autocommands may change or free what the
// list holds: the number goes in only when the entry is still there.
static void entry_make_buffer(arglist_rec *list, int index, int mode)
{
    char_u *name = entries_of(list)[index].name;
    char_u *full = buf_full_path_of(name);
    buffer_rec *buf = buf_find_or_create(full != nullptr ? full : name, name, 0,
                                         BLN_LISTED | (mode == 2 ? BLN_CURBUF : 0));
    mem_free(full);
    if (buf != nullptr && index < list->entries.count && entries_of(list)[index].name == name)
        entries_of(list)[index].buffer_number = buf->number;
}

// Keeps list alive while autocommands run (a window closed by them would
// free its local list); arglist_release gives it up.
static void arglist_hold(arglist_rec *list)
{
    if (list != &arglist_global)
        ++list->ref_count;
}

void arglist_add_name(arglist_rec *list, char_u *name, int mode)
{
    if (name == nullptr)
        return;
    if (!grow_array_reserve(1, &list->entries)) {
        mem_free(name);
        return;
    }
    os_normalize_path_separators(name);
    arglist_entry_rec *entry = entries_of(list) + list->entries.count++;
    entry->name = name;
    entry->buffer_number = 0;
    if (mode != 0) {
        arglist_hold(list);
        entry_make_buffer(list, list->entries.count - 1, mode);
        arglist_release(list);
    }
}

// The buffer made for the entry, or NULL when it is gone.
static buffer_rec *entry_buffer(const arglist_entry_rec *entry)
{
    return entry->buffer_number != 0 ? buf_find_by_number(entry->buffer_number) : nullptr;
}

char_u *arglist_entry_name(arglist_entry_rec *entry)
{
    // A buffer whose file lies outside the current directory has no short
    // name: its full name is the one that still names the file after a
    // change of directory, where the name as typed would not.
    buffer_rec *buf = entry_buffer(entry);
    if (buf != nullptr && buf->short_name != nullptr)
        return buf->short_name;
    if (buf != nullptr && buf->full_name != nullptr)
        return buf->full_name;
    return entry->name;
}

char_u *arglist_entry_full_name(arglist_entry_rec *entry)
{
    buffer_rec *buf = entry_buffer(entry);
    return buf != nullptr ? buf->full_name : nullptr;
}

// The full path of the entry's file in new memory (NULL when out of
// memory): its buffer's full name, else its name made full.
static char_u *entry_full_path(arglist_entry_rec *entry)
{
    char_u *full = arglist_entry_full_name(entry);
    return full != nullptr ? str_dup(full) : buf_full_path_of(entry->name);
}

static void free_names(int count, char_u **names)
{
    for (int i = 0; i < count; ++i)
        mem_free(names[i]);
}

void arglist_set(arglist_rec *list, int count, char_u **names, int reuse_current)
{
    arglist_clear(list);
    arglist_array_init(list);
    if (!grow_array_reserve(count, &list->entries)) {
        free_names(count, names);
        return;
    }
    arglist_hold(list);
    for (int i = 0; i < count; ++i) {
        if (interrupt_flag) {
            free_names(count - i, names + i);
            break;
        }
        arglist_add_name(list, names[i], reuse_current ? 2 : 1);
    }
    if (list == &arglist_global)
        main_state.arg_had_last = 0;
    arglist_release(list);
}

int arglist_insert(int count, char_u **names, int after)
{
    arglist_rec *al = window_list(current_window);
    if (!grow_array_reserve(count, &al->entries)) {
        free_names(count, names);
        return -1;
    }
    if (after < 0)
        after = 0;
    if (after > al->entries.count)
        after = al->entries.count;
    arglist_entry_rec *e = entries_of(al);
    std::memmove(e + after + count, e + after, (al->entries.count - after) * sizeof *e);
    for (int i = 0; i < count; ++i) {
        e[after + i].name = names[i];
        e[after + i].buffer_number = 0;
        os_normalize_path_separators(names[i]);
    }
    al->entries.count = static_cast<int32_t>(al->entries.count + count);
    if (current_window->arg_index >= after)
        current_window->arg_index = current_window->arg_index + count;
    // The whole list is in place before any buffer's autocommands run.
    arglist_hold(al);
    for (int i = 0; i < count && after + i < al->entries.count; ++i)
        entry_make_buffer(al, after + i, 1);
    arglist_release(al);
    return after;
}

int arglist_split_args(char_u *text, grow_array_rec *list)
{
    grow_array_init_sized(sizeof(char_u *), 20, list);
    char_u *p = text;
    while (*p != '\0') {
        if (!grow_array_reserve(1, list))
            return FAIL;
        static_cast<char_u **>(list->data)[list->count++] = p;
        int in_backquote = 0;
        while (*p != '\0' && (in_backquote || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\' && p[1] != '\0')
                ++p;
            else if (*p == '`')
                in_backquote = !in_backquote;
            ++p;
        }
        if (*p == '\0')
            break;
        *p++ = '\0';
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    return OK;
}

// A copy of a file name with "~" and environment variables expanded, as
// the shell would; the room is that of a path past the name's own length,
// so that a long name is not cut. NULL when out of memory.
static char_u *name_expand_env(const char_u *name)
{
    if (str_find_any_of(name, reinterpret_cast<const char_u *>("$~")) == nullptr)
        return str_dup(name);
    int size = static_cast<int>(std::strlen(reinterpret_cast<const char *>(name))) + PATH_MAX;
    auto *copy = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(size)));
    if (copy != nullptr)
        env_expand_vars(size, copy, name);
    return copy;
}

// Appends the files a name with wildcards matches (the name itself when
// none does) to the array of names: 1, 0 when out of memory, -1 when the
// name has no wildcards or expands to nothing.
static int append_matches(const char_u *name, grow_array_rec *found)
{
    char_u **names = nullptr;
    int count = 0;
    char_u *pat = const_cast<char_u *>(name);
    if (!wild_has_wildcard(name) || !wild_expand_names(1, WILD_FILES | WILD_DIRS | WILD_NOT_FOUND | WILD_BACKTICK, &names, &count, &pat))
        return -1;
    int ok = grow_array_reserve(count, found);
    for (int j = 0; j < count; ++j) {
        if (ok)
            static_cast<char_u **>(found->data)[found->count++] = names[j];
        else
            mem_free(names[j]);
    }
    mem_free(names);
    return ok;
}

// The words of a command argument as allocated names, backslash escapes
// of blanks removed; a word with wildcards becomes the names it matches
// (itself when it matches nothing). The count, or -1 when out of memory.
static int argument_names(char_u *text, char_u ***names_out)
{
    grow_array_rec words;
    if (arglist_split_args(text, &words) == FAIL) {
        grow_array_clear(&words);
        return -1;
    }
    grow_array_rec found;
    grow_array_init_sized(sizeof(char_u *), 20, &found);
    int ok = 1;
    for (int i = 0; i < words.count && ok; ++i) {
        char_u *w = static_cast<char_u **>(words.data)[i];
        int matched = append_matches(w, &found);
        if (matched >= 0) {
            ok = matched;
            continue;
        }
        char_u *copy = name_expand_env(w);
        ok = copy != nullptr && grow_array_reserve(1, &found);
        if (!ok) {
            mem_free(copy);
            break;
        }
        excmd_halve_name_escapes(copy);
        static_cast<char_u **>(found.data)[found.count++] = copy;
    }
    grow_array_clear(&words);
    if (!ok) {
        grow_array_clear_strings(&found);
        return -1;
    }
    auto **names = static_cast<char_u **>(mem_alloc(static_cast<uint32_t>((found.count + 1) * sizeof(char_u *))));
    if (names == nullptr) {
        grow_array_clear_strings(&found);
        return -1;
    }
    int n = found.count;
    if (n > 0)
        std::memcpy(names, found.data, static_cast<size_t>(n) * sizeof(char_u *));
    grow_array_clear(&found);
    *names_out = names;
    return n;
}

int fname_list_expand(char_u *text, int *count_out, char_u ***names_out)
{
    int n = argument_names(text, names_out);
    if (n < 0)
        return FAIL;
    *count_out = n;
    return OK;
}

static void delete_by_patterns(char_u **names, int count)
{
    arglist_rec *al = window_list(current_window);
    for (int p = 0; p < count && !interrupt_flag; ++p) {
        // E219 or E220 for unbalanced braces
        char_u *re = pat_file_glob_to_regex(1, names[p], nullptr, nullptr);
        if (re == nullptr)
            break;
        regmatch_rec rm{};
        rm.prog = regex_compile(re, opt_global.p_magic ? 1 : 0);
        rm.ignore_case = 1;
        mem_free(re);
        if (rm.prog == nullptr)
            break;
        int matched = 0;
        for (int i = 0; i < al->entries.count; ++i) {
            arglist_entry_rec *e = entries_of(al);
            if (regex_match_in_string(&rm, arglist_entry_name(&e[i]), 0)) {
                matched = 1;
                mem_free(e[i].name);
                std::memmove(e + i, e + i + 1, (al->entries.count - i - 1) * sizeof *e);
                --al->entries.count;
                if (current_window->arg_index > i)
                    --current_window->arg_index;
                --i;
            }
        }
        mem_free(rm.prog);
        if (!matched)
            emsg_show_str("E480: No match: %s", reinterpret_cast<const char *>(names[p]));
    }
}

int arglist_change(char_u *text, int what, int after)
{
    if (what == 3) {
        // patterns to match the entries with, not names of files
        grow_array_rec words;
        int ok = arglist_split_args(text, &words) != FAIL;
        if (ok)
            delete_by_patterns(static_cast<char_u **>(words.data), words.count);
        grow_array_clear(&words);
        if (!ok)
            return FAIL;
        arglist_check_all_windows();
        return OK;
    }
    char_u **names = nullptr;
    int count = argument_names(text, &names);
    if (count < 0)
        return FAIL;
    if (count == 0) {
        emsg_show("E479: No match");
        mem_free(names);
        return FAIL;
    } else if (what == 1) {
        arglist_set(window_list(current_window), count, names, 0);
    } else {
        arglist_insert(count, names, after);
    }
    mem_free(names);
    arglist_check_all_windows();
    return OK;
}

int arglist_replace_with(const char_u *text)
{
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return FAIL;
    int r = arglist_change(copy, 1, 0);
    mem_free(copy);
    return r;
}

// Whether the entry stands for the buffer: it is the entry's buffer, or
// the file the entry names (by its buffer's full name when it has one: the
// name as given may be relative to another directory) is the buffer's.
static int entry_is_buffer(arglist_entry_rec *e, buffer_rec *buf)
{
    if (buf->number == e->buffer_number)
        return 1;
    if (buf->full_name == nullptr)
        return 0;
    char_u *full = entry_full_path(e);
    int same = full != nullptr && (path_compare_full(1, full, buf->full_name) & FPC_SAME) != 0;
    mem_free(full);
    return same;
}

int arglist_is_editing_current(window_rec *wp)
{
    arglist_rec *al = window_list(wp);
    if (wp->arg_index >= al->entries.count)
        return 0;
    return entry_is_buffer(&entries_of(al)[wp->arg_index], wp->buffer);
}

void arglist_check_win_current(window_rec *wp)
{
    arglist_rec *al = window_list(wp);
    if (al->entries.count < 2 || arglist_is_editing_current(wp)) {
        wp->arg_index_invalid = 0;
        if (al == &arglist_global && al->entries.count > 0 && wp->arg_index == al->entries.count - 1)
            main_state.arg_had_last = 1;
        return;
    }
    wp->arg_index_invalid = 1;
    if (wp->arg_index != al->entries.count - 1 && !main_state.arg_had_last && al == &arglist_global
        && al->entries.count > 0 && wp->arg_index < al->entries.count) {
        if (entry_is_buffer(&entries_of(al)[al->entries.count - 1], wp->buffer))
            main_state.arg_had_last = 1;
    }
}

void arglist_check_all_windows(void)
{
    arglist_rec *al = window_list(current_window);
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next) {
        window_rec *wp = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
        for (; wp != nullptr; wp = wp->next)
            if (window_list(wp) == al)
                arglist_check_win_current(wp);
    }
}

void arglist_fix_slashes(void)
{
    for (int i = 0; i < arglist_global.entries.count; ++i)
        os_normalize_path_separators(entries_of(&arglist_global)[i].name);
}

// Holds the list while a command works on it: the windows that use it
// may close, and autocommands may give a window another list, meanwhile.
static void list_hold(arglist_rec *al)
{
    if (al != &arglist_global)
        ++al->ref_count;
}

// Makes the window use the list (it leaves the list it had).
static void window_use_list(window_rec *wp, arglist_rec *al)
{
    if (window_list(wp) == al)
        return;
    arglist_release(wp->arg_list);
    wp->arg_list = al;
    list_hold(al);
}

// Edits entry index of the list in the current window with the flags of
// edit_file_in_window. The names are copies: the autocommands of the edit
// may change the list. OK or FAIL.
static int edit_entry(arglist_rec *al, int index, excmd_arg_rec *eap, int flags)
{
    arglist_entry_rec *entry = &entries_of(al)[index];
    char_u *name = str_dup(arglist_entry_name(entry));
    char_u *full = arglist_entry_full_name(entry);
    full = full != nullptr ? str_dup(full) : nullptr;
    int r = name != nullptr ? edit_file_in_window(0, name, full, eap, ECMD_LAST, flags) : FAIL;
    mem_free(name);
    mem_free(full);
    return r;
}

static void edit_index_held(excmd_arg_rec *eap, arglist_rec *al, int index);

void arglist_edit_index(excmd_arg_rec *eap, int index)
{
    arglist_rec *al = window_list(current_window);
    list_hold(al);
    edit_index_held(eap, al, index);
    arglist_release(al);
}

// arglist_edit_index with the list held.
static void edit_index_held(excmd_arg_rec *eap, arglist_rec *al, int index)
{
    if (index < 0 || index >= al->entries.count) {
        if (al->entries.count <= 1)
            emsg_show("E163: There is only one file to edit");
        else if (index < 0)
            emsg_show("E164: Cannot go before first file");
        else
            emsg_show("E165: Cannot go beyond last file");
        return;
    }
    mark_save_context();
    const char *name = excmd_table[eap->command_index].name;
    int hide = buf_should_hide(current_buffer);
    if (name[0] == 's' || cmdmod.tab != 0) {
        // the split forms edit in a new window (a new tab page with :tab)
        if (!win_new_by_split(0, 0))
            return;
        current_window->options.p_scrollbind = 0;
        hide = buf_should_hide(current_buffer);
    } else if (!hide) {
        if (buf_refuse_abandon_changed(1, 0, eap->bang, 0, current_buffer))
            return;
    } else {
        char_u *full = entry_full_path(&entries_of(al)[index]);
        int own = full != nullptr && current_buffer->full_name != nullptr
                  && (path_compare_full(1, full, current_buffer->full_name) & FPC_SAME) != 0;
        mem_free(full);
        if (own && buf_refuse_abandon_changed(1, 1, eap->bang, 0, current_buffer))
            return;
    }
    // The split's and the write's autocommands may have shortened the list
    // or given the window another one.
    if (index >= al->entries.count || window_list(current_window) != al)
        return;
    int old_index = current_window->arg_index;
    current_window->arg_index = index;
    if (al == &arglist_global && index == al->entries.count - 1)
        main_state.arg_had_last = 1;
    int flags = (hide ? ECMD_HIDE : 0) | (eap->bang ? ECMD_FORCEIT : 0);
    // The entry's buffer is edited by its full name: the shown name may
    // be relative to a directory that is no longer current.
    if (edit_entry(al, index, eap, flags) == FAIL)
        current_window->arg_index = old_index;
    else if (eap->command_index != CMD_argdo)
        mark_set_at_cursor('\'');
    arglist_check_win_current(current_window);
}

// Shows the list: the current entry in brackets.
static void show_arglist(void)
{
    arglist_rec *al = window_list(current_window);
    if (al->entries.count == 0)
        return;
    cmdline_goto_start(1);
    for (int i = 0; i < al->entries.count; ++i) {
        if (i > 0)
            msg_put_char(' ');
        if (i == current_window->arg_index)
            msg_put_char('[');
        msg_put_str(arglist_entry_name(&entries_of(al)[i]));
        if (i == current_window->arg_index)
            msg_put_char(']');
    }
    msg_finish();
}

void ex_args_variants(excmd_arg_rec *eap)
{
    if (eap->command_index != CMD_args) {
        arglist_rec *old = current_window->arg_list;
        if (eap->command_index == CMD_arglocal) {
            arglist_new_local();
            if (*eap->arg == '\0') {
                arglist_rec *al = current_window->arg_list;
                for (int i = 0; i < arglist_global.entries.count; ++i) {
                    arglist_entry_rec *g = &entries_of(&arglist_global)[i];
                    char_u *copy = str_dup(g->name);
                    if (copy == nullptr || !grow_array_reserve(1, &al->entries)) {
                        mem_free(copy);
                        break;
                    }
                    arglist_entry_rec *e = entries_of(al) + al->entries.count++;
                    e->name = copy;
                    e->buffer_number = g->buffer_number;
                }
            }
        } else {
            current_window->arg_list = &arglist_global;
        }
        arglist_release(old);
        // the window's position is one in the other list now
        arglist_check_win_current(current_window);
    }
    if (*eap->arg != '\0')
        ex_arg_next(eap);
    else if (eap->command_index == CMD_args)
        show_arglist();
}

void ex_arg_next(excmd_arg_rec *eap)
{
    if (*eap->arg != '\0') {
        if (eap->command_index == CMD_next && !buf_should_hide(current_buffer)
            && buf_refuse_abandon_changed(1, 0, eap->bang, 0, current_buffer))
            return;
        if (arglist_change(eap->arg, 1, 0) == FAIL)
            return;
        arglist_edit_index(eap, 0);
        return;
    }
    int32_t count = eap->address_count > 0 ? eap->last_line : 1;
    int64_t index = static_cast<int64_t>(current_window->arg_index) + count;
    arglist_edit_index(eap, static_cast<int>(index > INT32_MAX ? INT32_MAX : index));
}

void ex_arg_previous(excmd_arg_rec *eap)
{
    int32_t count = eap->address_count > 0 ? eap->last_line : 1;
    int64_t index = static_cast<int64_t>(current_window->arg_index) - count;
    // an index still past the end (entries deleted after the current one)
    // goes to the last entry
    arglist_rec *al = window_list(current_window);
    if (index >= al->entries.count)
        index = al->entries.count - 1;
    arglist_edit_index(eap, static_cast<int>(index < INT32_MIN ? INT32_MIN : index));
}

void ex_arg_first(excmd_arg_rec *eap) { arglist_edit_index(eap, 0); }

void ex_arg_last(excmd_arg_rec *eap) { arglist_edit_index(eap, window_list(current_window)->entries.count - 1); }

void ex_argument_goto(excmd_arg_rec *eap)
{
    int index = eap->address_count > 0 ? eap->last_line - 1 : current_window->arg_index;
    arglist_edit_index(eap, index);
}

void ex_argedit(excmd_arg_rec *eap)
{
    char_u *full = buf_full_path_of(eap->arg);
    buffer_rec *buf = buf_find_or_create(full != nullptr ? full : eap->arg, eap->arg, 0, BLN_LISTED);
    mem_free(full);
    if (buf == nullptr)
        return;
    // The list is the window's after the new buffer's autocommands, which
    // may have given it another one (and freed the one it had) or closed
    // the window; it is held while the name goes in.
    arglist_rec *al = window_list(current_window);
    list_hold(al);
    int index = -1;
    for (int i = 0; i < al->entries.count; ++i)
        if (entries_of(al)[i].buffer_number == buf->number) {
            index = i;
            break;
        }
    if (index < 0) {
        char_u *copy = str_dup(eap->arg);
        int after = eap->address_count > 0 ? eap->last_line : current_window->arg_index + 1;
        index = copy != nullptr ? arglist_insert(1, &copy, after) : -1;
        // The window's own entry stays current (moved up when the name went
        // in before it) until the edit succeeds. The autocommands of the
        // entry's buffer may have given the window another list: the entry
        // is not its to edit then.
        if (window_list(current_window) != al)
            index = -1;
    }
    arglist_release(al);
    if (index < 0)
        return;
    arglist_check_all_windows();
    arglist_edit_index(eap, index);
}

void ex_argadd(excmd_arg_rec *eap)
{
    int after = eap->address_count > 0 ? eap->last_line : current_window->arg_index + 1;
    arglist_change(eap->arg, 2, after);
}

void ex_argdelete(excmd_arg_rec *eap)
{
    arglist_rec *al = window_list(current_window);
    if (eap->address_count > 0) {
        linenr_t last = eap->last_line > al->entries.count ? al->entries.count : eap->last_line;
        int n = last - eap->first_line + 1;
        if (*eap->arg != '\0' || n <= 0) {
            eap->error_message = "E474: Invalid argument";
            return;
        }
        int first = eap->first_line - 1;
        arglist_entry_rec *e = entries_of(al);
        for (int i = first; i < first + n; ++i)
            mem_free(e[i].name);
        std::memmove(e + first, e + first + n, (al->entries.count - first - n) * sizeof *e);
        al->entries.count = static_cast<int32_t>(al->entries.count - n);
        if (current_window->arg_index >= last)
            current_window->arg_index = current_window->arg_index - n;
        else if (current_window->arg_index > first)
            current_window->arg_index = first;
        arglist_check_all_windows();
    } else if (*eap->arg == '\0') {
        eap->error_message = "E471: Argument required";
    } else {
        arglist_change(eap->arg, 3, 0);
    }
}

static void do_for_each(excmd_arg_rec *eap, excmd_replay_rec *replay);

void ex_do_for_each(excmd_arg_rec *eap)
{
    // The command's text reads further lines (the rest of a block, a
    // function body) as a command of the script or function would: once,
    // the runs for the later items taking the same lines again. In an
    // inactive block it is only parsed.
    excmd_replay_rec *replay =
        excmd_replay_new(reinterpret_cast<excmd_line_getter>(eap->line_getter), eap->getter_cookie);
    if (eap->skip) {
        excmd_replay_end(replay, eap->arg);
        return;
    }
    // ":argdo" and ":bufdo" hold the Syntax event back while they run and
    // fire it once at the end, for the buffer they end in.
    int idx = eap->command_index;
    char_u *saved_ei = idx == CMD_argdo || idx == CMD_bufdo
                           ? au_ignore_events_add(reinterpret_cast<const char_u *>("Syntax"))
                           : nullptr;
    do_for_each(eap, replay);
    excmd_replay_end(replay, eap->arg);
    if (saved_ei != nullptr) {
        au_ignore_events_restore(saved_ei);
        au_fire_event(EVENT_SYNTAX, 1, current_buffer->p_syntax, current_buffer->display_name, current_buffer);
    }
}

// Runs the command of ":argdo" and the like for one item, then polls for
// an interrupt: a command that adds items (":bufdo tabnew") would
// otherwise never let the loop end. FALSE when the walk stops here, at
// the item the command ran for: the command returned from the function
// running it, or finished the sourced file, whose later commands never
// run; or it threw an exception, was interrupted or gave an error that
// aborts, which the caller meets there.
static int run_for_one(excmd_arg_rec *eap, excmd_replay_rec *replay)
{
    auto getter = reinterpret_cast<excmd_line_getter>(eap->line_getter);
    excmd_replay_run(replay, EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT, eap->arg, getter, eap->getter_cookie);
    ui_poll_interrupt();
    const int16_t *finished = source_finished_flag(getter, eap->getter_cookie);
    return !func_call_returned() && !(finished != nullptr && *finished) && !script_must_abort()
           && !except_state.exception_rethrow;
}

// The loop of ex_do_for_each.
static void do_for_each(excmd_arg_rec *eap, excmd_replay_rec *replay)
{
    int idx = eap->command_index;
    if (idx != CMD_windo && idx != CMD_tabdo && !buf_should_hide(current_buffer)
        && buf_refuse_abandon_changed(1, 0, eap->bang, 0, current_buffer))
        return;
    excmd_state.listcmd_busy = 1;
    if (idx == CMD_argdo) {
        // The commands may close the window or give it another list, and
        // free the list it had: the count is read anew each time.
        for (int i = 0; i < window_list(current_window)->entries.count && !interrupt_flag; ++i) {
            if (current_window->arg_index != i || !arglist_is_editing_current(current_window)) {
                arglist_edit_index(eap, i);
                if (current_window->arg_index != i)
                    break;
            }
            if (!run_for_one(eap, replay))
                break;
        }
    } else if (idx == CMD_bufdo) {
        buffer_rec *buf = buffer_state.buffer_list_head;
        while (buf != nullptr && !buf->p_buflisted)
            buf = buf->next;
        if (buf != nullptr && buf != current_buffer)
            edit_file_if_abandonable(buf->number, nullptr, nullptr, 0, 0, eap->bang);
        while (buf != nullptr && !interrupt_flag) {
            int next = 0;
            for (buffer_rec *b = current_buffer->next; b != nullptr; b = b->next)
                if (b->p_buflisted) {
                    next = b->number;
                    break;
                }
            if (!run_for_one(eap, replay))
                break;
            buf = next != 0 ? buf_find_by_number(next) : nullptr;
            if (buf == nullptr)
                break;
            edit_file_if_abandonable(buf->number, nullptr, nullptr, 0, 0, eap->bang);
            if (current_buffer != buf)
                break;
        }
    } else if (idx == CMD_windo) {
        for (window_rec *wp = window_state.first_window; wp != nullptr && !interrupt_flag;) {
            if (!win_pointer_valid(wp))
                break;
            if (wp != current_window)
                win_switch_to(wp);
            if (current_window != wp)
                break;
            window_rec *next = wp->next;
            if (!run_for_one(eap, replay))
                break;
            // the cursor is validated: 'scrolloff' may move the top line
            // here, and the windows bound to this one follow it now, not
            // when the next command looks at the window current then
            cursor_clamp();
            view_scroll_to_cursor();
            view_ensure_cursor_pos();
            if (current_window->options.p_scrollbind)
                scrollbind_check(1);
            wp = next;
        }
    } else {
        for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr && !interrupt_flag;) {
            if (!tabpage_pointer_valid(tp))
                break;
            if (tp != window_state.current_tabpage)
                tabpage_go_to(tp);
            if (window_state.current_tabpage != tp)
                break;
            tabpage_rec *next = tp->next;
            if (!run_for_one(eap, replay))
                break;
            tp = next;
        }
    }
    excmd_state.listcmd_busy = 0;
}

// Whether the window shows a buffer with a name in no other window and
// spans the screen's width: such a window may keep its argument.
static int window_may_keep_argument(window_rec *wp)
{
    buffer_rec *b = wp->buffer;
    return b != nullptr && b->full_name != nullptr && b->window_count <= 1 && wp->width == opt_global.p_co;
}

// The argument of the list that names the buffer, from those not taken
// yet; -1 when none.
static int argument_of_buffer(arglist_rec *al, int n, buffer_rec *b, window_rec *const *opened)
{
    for (int i = 0; i < al->entries.count && i < n; ++i) {
        if (opened[i] != nullptr)
            continue;
        arglist_entry_rec *e = &entries_of(al)[i];
        if (e->buffer_number == b->number)
            return i;
        char_u *full = entry_full_path(e);
        int same = full != nullptr && (path_compare_full(1, full, b->full_name) & FPC_SAME) != 0;
        mem_free(full);
        if (same)
            return i;
    }
    return -1;
}

// Whether the window is one of those that keep their argument.
static int window_has_argument(window_rec *const *opened, int n, const window_rec *wp)
{
    for (int i = 0; i < n; ++i)
        if (opened[i] == wp)
            return 1;
    return 0;
}

void arglist_open_all_windows(int count, int force, int keep_tabs)
{
    arglist_rec *al = window_list(current_window);
    int n = al->entries.count;
    if (n == 0)
        return;
    if (count <= 0 || count > n)
        count = n;
    auto **opened = static_cast<window_rec **>(mem_alloc_zeroed(static_cast<uint32_t>(n * sizeof(window_rec *))));
    if (opened == nullptr)
        return;
    // The list is held: closing the window that has it must not free it,
    // nor may autocommands that give windows other lists.
    list_hold(al);
    mark_save_context();
    window_state.mouse_follow_pending = 1;
    int had_tab = cmdmod.tab;
    window_rec *first_arg = nullptr;
    tabpage_rec *first_arg_tab = nullptr;
    // Windows that show an argument keep it; the others close where their
    // buffer can be left, the last one stays for the first argument. With
    // ":tab" every tab page is looked at, from the first.
    if (had_tab != 0)
        tabpage_go_to(window_state.first_tabpage);
    // The autocommands of a close may open windows again (a nested
    // ":sall" does): no more closes than there were windows, and the
    // command ends on an interrupt, or when it runs from an autocommand
    // and a close gave an error (E218 of the nesting limit).
    int use_first_window = 0;
    int closes_left = win_count_all_tabs();
    int16_t saved_emsg = msg_state.emsg_was_called;
    msg_state.emsg_was_called = 0;
    int given_up = 0;
    for (; !given_up;) {
        tabpage_rec *next_tab = window_state.current_tabpage->next;
        for (window_rec *wp = window_state.first_window; wp != nullptr;) {
            window_rec *next = wp->next;
            // after a close the scan starts over: a window that has its
            // argument already keeps it
            if (window_has_argument(opened, n, wp)) {
                wp = next;
                continue;
            }
            int i = window_may_keep_argument(wp) && !(had_tab != 0 && wp != window_state.first_window)
                        ? argument_of_buffer(al, n, wp->buffer, opened)
                        : -1;
            if (i >= 0) {
                opened[i] = wp;
                window_use_list(wp, al);
                wp->arg_index = i;
                if (i == 0) {
                    first_arg = wp;
                    first_arg_tab = window_state.current_tabpage;
                }
            } else if (!keep_tabs) {
                wp->arg_index = n;
                buffer_rec *b = wp->buffer;
                int hide = buf_should_hide(b);
                if (hide || !buf_is_modified(b) || b->window_count > 1 || force) {
                    if (window_state.first_window == window_state.last_window && (window_state.first_tabpage->next == nullptr || had_tab == 0)) {
                        use_first_window = 1;
                    } else {
                        if (closes_left-- <= 0)
                            break;
                        if (force && buf_is_modified(b) && !hide)
                            buf_write_if_autowrite(0, b);
                        win_close_window(wp, !hide && !buf_is_modified(b));
                        ui_poll_interrupt();
                        if (interrupt_flag || script_must_abort()
                            || (msg_state.emsg_was_called && autocmd_state.au_nesting_depth > 0)) {
                            given_up = 1;
                            break;
                        }
                        // the list changed: look again; a window that could
                        // not be closed is passed, or this would not end
                        if (!win_pointer_valid(wp))
                            next = window_state.first_window;
                        else if (!win_pointer_valid(next))
                            next = nullptr;
                        for (int k = 0; k < n; ++k)
                            if (opened[k] != nullptr && !win_pointer_valid(opened[k]))
                                opened[k] = nullptr;
                    }
                }
            }
            wp = next;
        }
        if (given_up || !tabpage_walk_next(had_tab, next_tab))
            break;
    }
    msg_state.emsg_was_called = static_cast<int16_t>(msg_state.emsg_was_called | saved_emsg);
    if (given_up) {
        mem_free(opened);
        arglist_release(al);
        return;
    }
    // From the last window down, one window per argument in their order;
    // entering and leaving autocommands wait until the layout is done.
    ++autocmd_state.au_no_enter_count;
    ++autocmd_state.au_no_leave_count;
    win_switch_to(window_state.last_window);
    if (keep_tabs && (current_buffer->line_store.flags & ML_EMPTY) && current_buffer->window_count == 1
        && current_buffer->full_name == nullptr && !buf_is_modified(current_buffer))
        use_first_window = 1;
    int split_ok = 1;
    for (int i = 0; i < count && i < al->entries.count && !interrupt_flag; ++i) {
        if (al == &arglist_global && i == n - 1)
            main_state.arg_had_last = 1;
        if (opened[i] != nullptr && win_pointer_valid(opened[i])) {
            if (current_window != opened[i] && had_tab == 0)
                win_relink_after(opened[i], current_window);
        } else if (split_ok) {
            if (!use_first_window) {
                int16_t save_ea = opt_global.p_ea;
                opt_global.p_ea = 1;
                split_ok = win_new_by_split(0, SPLIT_BELOW);
                opt_global.p_ea = save_ea;
                if (!split_ok)
                    continue;
            } else {
                --autocmd_state.au_no_leave_count;   // leaving the first window's buffer fires
            }
            window_use_list(current_window, al);
            current_window->arg_index = i;
            if (i == 0) {
                first_arg = current_window;
                first_arg_tab = window_state.current_tabpage;
            }
            int hide = buf_should_hide(current_buffer) || buf_is_modified(current_buffer);
            edit_entry(al, i, nullptr, (hide ? ECMD_HIDE : 0) | ECMD_OLDBUF);
            if (use_first_window)
                ++autocmd_state.au_no_leave_count;
            use_first_window = 0;
        }
        ui_poll_interrupt();
        // with ":tab" each new window is a new tab page, placed last
        if (had_tab != 0 && tabpage_number_of(nullptr) <= opt_global.p_tpm)
            cmdmod.tab = TABPAGE_LAST;
    }
    cmdmod.tab = 0;
    mem_free(opened);
    arglist_release(al);
    --autocmd_state.au_no_enter_count;
    if (first_arg_tab != nullptr && tabpage_pointer_valid(first_arg_tab) && first_arg_tab != window_state.current_tabpage)
        tabpage_go_to(first_arg_tab);
    if (first_arg != nullptr && win_pointer_valid(first_arg))
        win_switch_to(first_arg);
    --autocmd_state.au_no_leave_count;
}

void ex_all(excmd_arg_rec *eap)
{
    // ":tab drop" comes here too: it closes no windows or tab pages
    arglist_open_all_windows(eap->address_count > 0 ? static_cast<int>(eap->last_line) : 0, eap->bang,
                             eap->command_index == CMD_drop);
}

// Files dropped on the window: they become the current window's argument
// list (a new window with its own list when split is asked, or when the
// current buffer cannot be left) and the first one is edited as ":next"
// would. The names are taken over and freed.
void arglist_from_drop(int count, char_u **names, int split)
{
    if (text_edit_is_locked() || buffer_state.buffer_switch_lock > 0) {
        for (int i = 0; i < count; ++i)
            mem_free(names[i]);
        mem_free(names);
        return;
    }
    if (!split && !buf_should_hide(current_buffer)) {
        ++msg_state.emsg_suppress_count;
        if (buf_refuse_abandon_changed(1, 0, 0, 0, current_buffer))
            split = 1;
        --msg_state.emsg_suppress_count;
    }
    if (split) {
        if (!win_new_by_split(0, 0)) {
            for (int i = 0; i < count; ++i)
                mem_free(names[i]);
            mem_free(names);
            return;
        }
        current_window->options.p_scrollbind = 0;
        arglist_new_local();
    }
    arglist_set(window_list(current_window), count, names, 0);
    mem_free(names);
    excmd_arg_rec ea{};
    ea.command_index = CMD_next;
    arglist_edit_index(&ea, 0);
}
