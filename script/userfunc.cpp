// User functions: the table of them, defining one with ":function" (the
// head, the attributes and the body read up to ":endfunction"), listing,
// ":delfunction", numbered functions held by Funcrefs, name completion and
// loading a function's autoload script.
#include "script/funcs.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "excmd/cmdline.h"
#include "excmd/cmdrange.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "pattern/regexp.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/infovars.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "script/vars.h"
#include "syntax/highlight.h"

hash_table_rec user_func_table;
// The last number given to a numbered function.
static int32_t func_number_last;
// Autoload script names already sourced for autoloading.
static grow_array_rec autoload_loaded;

static int is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Past a range before a command in a body line (numbers, marks, ".", "$").
static const char_u *skip_range_for_body(const char_u *p)
{
    while (*p != 0 && str_find_char(*p, reinterpret_cast<const char_u *>(" \t0123456789.$%,;+-")) != nullptr)
        ++p;
    while (*p == '\'' && p[1] != 0)
        p = skip_blanks(p + 2);
    return p;
}

static user_func_rec *func_of_key(char_u *key)
{
    return reinterpret_cast<user_func_rec *>(key - offsetof(user_func_rec, func_name));
}

static void func_table_ready(void)
{
    if (user_func_table.array == nullptr)
        hash_setup(&user_func_table);
}

// The function user_func_find found last and the table's stamp then: it
// stands while no function has been added or removed since.
static user_func_rec *found_last;
static uint64_t found_last_stamp;

user_func_rec *user_func_find(const char_u *name)
{
    if (user_func_table.array == nullptr)
        return nullptr;
    if (found_last != nullptr && found_last_stamp == user_func_table.stamp
        && std::strcmp(reinterpret_cast<const char *>(name), reinterpret_cast<const char *>(found_last->func_name)) == 0)
        return found_last;
    hash_item_rec *hi = hash_find_key(&user_func_table, name);
    if (hash_item_is_empty(hi))
        return nullptr;
    found_last = func_of_key(hi->key);
    found_last_stamp = user_func_table.stamp;
    return found_last;
}

static int is_script_local_name(const char_u *name)
{
    return name[0] == FUNC_SNR_CODE[0] && name[1] == FUNC_SNR_CODE[1] && name[2] == FUNC_SNR_CODE[2];
}

// Appends text to the string of length at in buf (size bytes, at < size),
// cut where buf is full; the new length.
static size_t append_cut(char_u *buf, size_t size, size_t at, const char_u *text)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(text));
    if (n > size - 1 - at)
        n = size - 1 - at;
    std::memcpy(buf + at, text, n);
    buf[at + n] = '\0';
    return at + n;
}

char_u *user_func_display_name(char_u *buf, size_t size, const user_func_rec *fp)
{
    if (size == 0)
        return buf;
    if (is_script_local_name(fp->func_name))
        append_cut(buf, size, append_cut(buf, size, 0, reinterpret_cast<const char_u *>("<SNR>")), fp->func_name + 3);
    else
        append_cut(buf, size, 0, fp->func_name);
    return buf;
}

// Writes "function Name(a, b, ...)" as a new message, indented when asked.
static void list_func_head(user_func_rec *fp, int indent)
{
    msg_begin();
    if (indent)
        msg_put_str("   ");
    msg_put_str("function ");
    if (is_script_local_name(fp->func_name)) {
        msg_put_str_attr("<SNR>", highlight_state.hl_occasion_attrs[0]);
        msg_put_str(fp->func_name + 3);
    } else {
        msg_put_str(fp->func_name);
    }
    msg_put_char('(');
    auto **args = static_cast<char_u **>(fp->arg_names.data);
    for (int i = 0; i < fp->arg_names.count; ++i) {
        if (i > 0)
            msg_put_str(", ");
        msg_put_str(args[i]);
    }
    if (fp->has_varargs) {
        if (fp->arg_names.count > 0)
            msg_put_str(", ");
        msg_put_str("...");
    }
    msg_put_char(')');
    msg_clear_to_end();
    if (p_verbose > 0)
        msg_last_set_from(fp->script_id);
}

// Frees the argument names and the body lines.
static void func_free_parts(grow_array_rec *args, grow_array_rec *lines)
{
    grow_array_clear_strings(args);
    auto **l = static_cast<char_u **>(lines->data);
    for (int i = 0; i < lines->count; ++i)
        mem_free(l[i]);
    grow_array_clear(lines);
}

// Frees the function's argument names, body lines, the parse hints of
// the lines and the layout of its a: variables.
static void func_free_body(user_func_rec *fp)
{
    func_free_parts(&fp->arg_names, &fp->body_lines);
    mem_free(fp->line_hints);
    fp->line_hints = nullptr;
    mem_free(fp->arg_layout);
    fp->arg_layout = nullptr;
}

void func_free(user_func_rec *fp)
{
    func_free_body(fp);
    mem_free(fp->context_name);
    hash_item_rec *hi = hash_find_key(&user_func_table, fp->func_name);
    if (hash_item_is_empty(hi))
        emsg_show_str("E685: Internal error: %s", "func_free()");
    else
        hash_delete_item(&user_func_table, hi);
    mem_free(fp);
}

// The numbered function of a name, or NULL with E685 naming the caller.
static user_func_rec *numbered_func(const char_u *name, const char *who)
{
    if (name == nullptr || !char_is_decimal_digit(*name))
        return nullptr;
    user_func_rec *fp = user_func_find(name);
    if (fp == nullptr)
        emsg_show_str("E685: Internal error: %s", who);
    return fp;
}

void func_ref(const char_u *name)
{
    user_func_rec *fp = numbered_func(name, "func_ref()");
    if (fp != nullptr)
        ++fp->ref_count;
}

void func_unref(const char_u *name)
{
    user_func_rec *fp = numbered_func(name, "func_unref()");
    if (fp != nullptr && --fp->ref_count <= 0 && fp->call_count == 0)
        func_free(fp);
}

int func_name_exists(const char_u *name)
{
    char_u *p = const_cast<char_u *>(name);
    char_u *internal = func_name_translate(&p, 0, TFN_INT | TFN_QUIET, nullptr);
    int found = 0;
    if (internal != nullptr) {
        p = skip_blanks(p);
        if (*p == 0 || *p == '(') {
            if (func_name_is_builtin(internal))
                found = builtin_func_index(internal) >= 0;
            else
                found = user_func_find(internal) != nullptr;
        }
        mem_free(internal);
    }
    return found;
}

char_u *user_func_name_completion(expand_rec *xp, int idx)
{
    static uint32_t slot;
    static uint32_t done;
    static char_u buf[1025];
    if (idx == 0)
        slot = done = 0;
    if (user_func_table.array == nullptr || done >= user_func_table.used)
        return nullptr;
    while (slot <= user_func_table.mask && hash_item_is_empty(&user_func_table.array[slot]))
        ++slot;
    if (slot > user_func_table.mask)
        return nullptr;
    user_func_rec *fp = func_of_key(user_func_table.array[slot++].key);
    ++done;
    size_t len = std::strlen(reinterpret_cast<char *>(fp->func_name));
    if (len + 4 >= sizeof buf)
        return fp->func_name;
    user_func_display_name(buf, sizeof buf, fp);
    if (xp == nullptr || xp->kind != XKIND_USER_FUNC) {
        std::strcat(reinterpret_cast<char *>(buf), "(");
        if (!fp->has_varargs && fp->arg_names.count == 0)
            std::strcat(reinterpret_cast<char *>(buf), ")");
    }
    return buf;
}

char_u *autoload_file_name(const char_u *name)
{
    const char_u *last = str_find_last_char('#', name);
    size_t len = last != nullptr ? static_cast<size_t>(last - name) : 0;
    char_u *file = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len + 14)));
    if (file == nullptr)
        return nullptr;
    std::memcpy(file, "autoload/", 9);
    std::memcpy(file + 9, name, len);
    std::memcpy(file + 9 + len, ".jub", 5);
    for (char_u *p = file + 9; *p != 0; ++p)
        if (*p == '#')
            *p = '/';
    return file;
}

int autoload_source_for_name(const char_u *name, int reload)
{
    const char_u *hash = str_find_char('#', name);
    if (hash == nullptr || hash == name)
        return 0;
    char_u *file = autoload_file_name(name);
    if (file == nullptr)
        return 0;
    auto **loaded = static_cast<char_u **>(autoload_loaded.data);
    int i;
    for (i = 0; i < autoload_loaded.count; ++i)
        if (std::strcmp(reinterpret_cast<char *>(loaded[i]) + 9, reinterpret_cast<char *>(file) + 9) == 0)
            break;
    if (i < autoload_loaded.count && !reload) {
        mem_free(file);
        return 0;
    }
    if (i == autoload_loaded.count) {
        if (autoload_loaded.item_size == 0)
            grow_array_init_sized(sizeof(char_u *), 4, &autoload_loaded);
        char_u *copy = str_dup(file);
        if (copy != nullptr && grow_array_reserve(1, &autoload_loaded))
            static_cast<char_u **>(autoload_loaded.data)[autoload_loaded.count++] = copy;
        else
            mem_free(copy);
    }
    int done = runtime_find_and_source(0, file);
    mem_free(file);
    return done;
}

// Lists every function, or those whose names match prog, skipping the
// numbered ones.
static void list_functions(regmatch_rec *rm)
{
    if (user_func_table.array == nullptr)
        return;
    uint32_t todo = user_func_table.used;
    for (uint32_t i = 0; todo > 0 && i <= user_func_table.mask && !interrupt_flag; ++i) {
        if (hash_item_is_empty(&user_func_table.array[i]))
            continue;
        --todo;
        user_func_rec *fp = func_of_key(user_func_table.array[i].key);
        if (char_is_decimal_digit(fp->func_name[0]))
            continue;
        if (rm == nullptr || regex_match_in_string(rm, fp->func_name, 0))
            list_func_head(fp, 0);
    }
}

// Writes the head and numbered lines of one function.
static void list_one_function(user_func_rec *fp)
{
    list_func_head(fp, 1);
    auto **lines = static_cast<char_u **>(fp->body_lines.data);
    for (int j = 0; j < fp->body_lines.count && !interrupt_flag; ++j) {
        if (lines[j] == nullptr)
            continue;
        char_u num[NUMBUFLEN];
        std::snprintf(reinterpret_cast<char *>(num), sizeof num, "%-3d", j + 1);
        msg_put_char('\n');
        msg_put_str(num);
        msg_put_printable(lines[j]);
        break_check_every200();
    }
    if (!interrupt_flag) {
        msg_put_char('\n');
        msg_put_str("   endfunction");
    }
}

// TRUE when word (after blanks and colons of line) is the command cmd
// abbreviated to at least min letters and not followed by a letter.
static const char_u *command_word(const char_u *p, const char *cmd, int min)
{
    int n = 0;
    while (p[n] != 0 && cmd[n] != 0 && p[n] == static_cast<char_u>(cmd[n]))
        ++n;
    if (n < min || is_alpha(p[n]))
        return nullptr;
    return p + n;
}

// Reads the body lines of a definition into lines, up to ":endfunction".
// 1 when the end was found.
static int read_body(excmd_arg_rec *eap, char_u **rest, grow_array_rec *lines)
{
    int nesting = 0;
    int indent = 2;
    char_u *skip_until = nullptr;
    auto getter = reinterpret_cast<excmd_line_getter>(eap->line_getter);
    for (;;) {
        msg_state.msg_keep_scroll = 1;
        msg_state.msg_any_written = 0;
        int32_t line_before = msg_state.source_context_line;
        char_u *line;
        if (*rest != nullptr) {
            char_u *nl = str_find_char('\n', *rest);
            line = nl != nullptr ? str_dup_len(static_cast<size_t>(nl - *rest), *rest) : str_dup(*rest);
            *rest = nl != nullptr ? nl + 1 : nullptr;
        } else if (getter != nullptr) {
            line = getter(':', eap->getter_cookie, indent);
        } else {
            line = nullptr;
        }
        if (line == nullptr) {
            emsg_show("E126: Missing :endfunction");
            mem_free(skip_until);
            return 0;
        }
        int gaps = msg_state.source_context_line - line_before - 1;
        const char_u *p = line;
        if (skip_until != nullptr) {
            if (std::strcmp(reinterpret_cast<const char *>(line), reinterpret_cast<const char *>(skip_until)) == 0) {
                mem_free(skip_until);
                skip_until = nullptr;
            }
        } else {
            while (*p == ' ' || *p == '\t' || *p == ':')
                ++p;
            if (command_word(p, "endfunction", 4) != nullptr && nesting-- == 0) {
                mem_free(line);
                break;
            }
            if (p[0] == 'e' && p[1] == 'n' && p[2] == 'd') {
                if (indent > 2)
                    indent -= 2;
            } else if (command_word(p, "if", 2) || command_word(p, "while", 2) || command_word(p, "for", 3)
                       || command_word(p, "try", 3)) {
                indent += 2;
            }
            const char_u *q = command_word(p, "function", 2);
            if (q != nullptr) {
                if (*q == '!')
                    ++q;
                q = skip_blanks(q);
                char_u *name_at = const_cast<char_u *>(q);
                int lead = func_name_prefix_length(q);
                if (is_alpha(q[lead])) {
                    char_u *after = name_at;
                    char_u *n = func_name_translate(&after, 1, 0, nullptr);
                    if (*skip_blanks(after) == '(') {
                        ++nesting;
                        indent += 2;
                    }
                    mem_free(n);
                }
            }
            // Text lines of ":append" and ":insert" end at a ".".
            const char_u *c = skip_range_for_body(p);
            if ((c[0] == 'a' && (!is_alpha(c[1]) || c[1] == 'p'))
                || (c[0] == 'i' && (!is_alpha(c[1]) || (c[1] == 'n' && (!is_alpha(c[2]) || c[2] == 's'))))) {
                skip_until = str_dup(reinterpret_cast<const char_u *>("."));
            } else {
                // Embedded scripts in other languages end at their marker.
                static const char *const langs[][2] = {{"py", "t"}, {"pe", "r"}, {"tc", "l"}, {"rub", "y"}, {"mz", "s"}};
                for (const auto &lang : langs) {
                    size_t n = std::strlen(lang[0]);
                    if (std::strncmp(reinterpret_cast<const char *>(c), lang[0], n) != 0
                        || (is_alpha(c[n]) && c[n] != static_cast<char_u>(lang[1][0])))
                        continue;
                    const char_u *m = c + n;
                    while (is_alpha(*m))
                        ++m;
                    m = skip_blanks(m);
                    if (m[0] == '<' && m[1] == '<') {
                        m = skip_blanks(m + 2);
                        skip_until = str_dup(*m != 0 ? m : reinterpret_cast<const char_u *>("."));
                    }
                    break;
                }
            }
        }
        if (!grow_array_reserve(1 + (gaps > 0 ? gaps : 0), lines)) {
            mem_free(line);
            mem_free(skip_until);
            return 0;
        }
        static_cast<char_u **>(lines->data)[lines->count++] = line;
        for (; gaps > 0; --gaps)
            static_cast<char_u **>(lines->data)[lines->count++] = nullptr;
    }
    return 1;
}

// ":function" alone lists all functions, ":function /pat" those whose
// names match. TRUE when the argument was one of these.
static int function_list_request(excmd_arg_rec *eap, char_u *arg)
{
    if (excmd_char_ends_cmd(*arg)) {
        if (!eap->skip)
            list_functions(nullptr);
        eap->next_command = excmd_next_after_bar(arg);
        return 1;
    }
    if (*arg != '/')
        return 0;
    char_u *end = regex_skip_pattern(arg + 1, '/', 1, nullptr);
    if (!eap->skip) {
        char_u c = *end;
        *end = 0;
        regmatch_rec rm{};
        rm.prog = regex_compile(arg + 1, RE_MAGIC);
        *end = c;
        if (rm.prog != nullptr) {
            rm.ignore_case = opt_global.p_ic;
            list_functions(&rm);
            mem_free(rm.prog);
        }
    }
    if (*end == '/')
        ++end;
    eap->next_command = excmd_next_after_bar(end);
    return 1;
}

// What a ":function" definition collects before the function is made.
struct func_def_rec {
    char_u *name;          // the name, NULL when it could not be read
    func_target_rec target;
    grow_array_rec args;   // the argument names
    grow_array_rec lines;  // the body
    int varargs;
    int flags;
    int skip;              // only parsed
};

// ":function Name" without "(": lists that function. The end of the
// command.
static void function_list_one(excmd_arg_rec *eap, func_def_rec *def, char_u *p)
{
    if (!excmd_char_ends_cmd(*p)) {
        eap->error_message = "E488: Trailing characters";
        return;
    }
    eap->next_command = excmd_next_after_bar(p);
    if (eap->next_command != nullptr)
        *p = 0;
    if (!def->skip && !interrupt_flag && def->name != nullptr) {
        user_func_rec *fp = user_func_find(def->name);
        if (fp != nullptr)
            list_one_function(fp);
        else
            func_error_with_name("E123: Undefined function: %s", def->name);
    }
}

// Gives E475 for a name a function cannot have. (A Dictionary member
// already there is named by its number.) A script-local name is stored as
// the code, the script's number and "_": the name typed starts after them.
static void check_new_name(const char_u *name, const char_u *arg)
{
    const char_u *q = name;
    if (is_script_local_name(name)) {
        for (q = name + 3; char_is_decimal_digit(*q); ++q)
            ;
        if (*q == '_')
            ++q;
    }
    int ok = !char_is_decimal_digit(*q);
    for (; *q != 0; ++q)
        if (!is_name_char(*q) && *q != ':' && *q != '#')
            ok = 0;
    if (!ok)
        emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(arg));
}

// Reads the argument names after "(" at p up to ")" and "...". The
// position after ")", NULL when out of memory.
static char_u *take_arg_names(func_def_rec *def, char_u *p, const char_u *arg)
{
    for (++p; *p != ')';) {
        p = skip_blanks(p);
        if (p[0] == '.' && p[1] == '.' && p[2] == '.') {
            def->varargs = 1;
            p += 3;
        } else {
            char_u *start = p;
            while (is_alpha(*p) || char_is_decimal_digit(*p) || *p == '_')
                ++p;
            size_t len = static_cast<size_t>(p - start);
            if (len == 0 || char_is_decimal_digit(*start) || (len == 9 && std::strncmp(reinterpret_cast<char *>(start), "firstline", 9) == 0)
                || (len == 8 && std::strncmp(reinterpret_cast<char *>(start), "lastline", 8) == 0)) {
                if (!def->skip) {
                    char_u c = *p;
                    *p = 0;
                    emsg_show_str("E125: Illegal argument: %s", reinterpret_cast<const char *>(start));
                    *p = c;
                }
                break;
            }
            char_u *copy = str_dup_len(len, start);
            if (copy == nullptr || !grow_array_reserve(1, &def->args)) {
                mem_free(copy);
                return nullptr;
            }
            static_cast<char_u **>(def->args.data)[def->args.count++] = copy;
            p = skip_blanks(p);
            if (*p == ',') {
                ++p;
                continue;
            }
        }
        p = skip_blanks(p);
        if (*p != ')') {
            if (!def->skip)
                emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(arg));
            break;
        }
    }
    if (*p == ')')
        ++p;
    return p;
}

// Reads the attributes "range", "dict" and "abort" at p into the flags;
// the position after them.
static char_u *take_attributes(func_def_rec *def, char_u *p)
{
    for (;;) {
        p = skip_blanks(p);
        if (std::strncmp(reinterpret_cast<char *>(p), "range", 5) == 0) {
            def->flags |= user_func_flag_range;
            p += 5;
        } else if (std::strncmp(reinterpret_cast<char *>(p), "dict", 4) == 0) {
            def->flags |= user_func_flag_dict;
            p += 4;
        } else if (std::strncmp(reinterpret_cast<char *>(p), "abort", 5) == 0) {
            def->flags |= user_func_flag_abort;
            p += 5;
        } else {
            break;
        }
    }
    return p;
}

// Reads the body after the head that ends at p: from the rest of the
// line after a line break, else line by line (typed ones say first when
// the function exists already). FALSE when the definition ends here.
static int take_body(excmd_arg_rec *eap, func_def_rec *def, char_u *p)
{
    char_u *rest = nullptr;
    if (*p == '\n')
        rest = p + 1;
    else if (*p != 0 && *p != '"' && !def->skip && !msg_state.emsg_was_shown)
        emsg_show("E488: Trailing characters");
    auto getter = reinterpret_cast<excmd_line_getter>(eap->line_getter);
    if ((getter == nullptr || getter == cmdline_typed_line_getter) && rest == nullptr && !def->skip && !eap->bang
        && def->name != nullptr) {
        if (def->target.item != nullptr)
            emsg_show("E717: Dictionary entry already exists");
        else if (def->target.dict == nullptr && user_func_find(def->name) != nullptr)
            func_error_with_name("E122: Function %s already exists, add ! to replace it", def->name);
        if (msg_state.emsg_was_shown)
            return 0;
    }
    if ((getter == nullptr || getter == cmdline_typed_line_getter) && rest == nullptr && !def->skip) {
        // The typed command stays on its row: the first body line goes
        // below, after the line break that starts it (the command line
        // then starts on that new row).
        msg_state.msg_line_has_text = 1;
    }
    if (getter == nullptr && rest == nullptr)
        eap->line_getter = reinterpret_cast<void *>(cmdline_typed_line_getter);
    return read_body(eap, &rest, &def->lines);
}

// For a named function: the function of that name to be replaced (its
// arguments and body freed), or NULL for a new one. FALSE when the name
// cannot be defined (a Funcref variable, an existing function without
// "!", or one running now).
static int replaced_function(excmd_arg_rec *eap, func_def_rec *def, user_func_rec **fpp)
{
    hash_table_rec *ht;
    dict_item_rec *v = var_lookup(def->name, &ht);
    if (v != nullptr && v->value.type == TV_FUNC) {
        emsg_show_str("E707: Function name conflicts with variable: %s", reinterpret_cast<const char *>(def->name));
        return 0;
    }
    user_func_rec *fp = user_func_find(def->name);
    if (fp != nullptr) {
        if (!eap->bang) {
            func_error_with_name("E122: Function %s already exists, add ! to replace it", def->name);
            return 0;
        }
        if (fp->call_count > 0) {
            func_error_with_name("E127: Cannot redefine function %s: It is in use", def->name);
            return 0;
        }
        func_free_body(fp);
    }
    *fpp = fp;
    return 1;
}

// For a Dictionary function: checks the entry may be set and names the
// function by a new number, never one a live function still has. FALSE
// when it cannot be defined.
static int number_dict_function(excmd_arg_rec *eap, func_def_rec *def)
{
    if (def->target.item != nullptr && !eap->bang) {
        emsg_show("E717: Dictionary entry already exists");
        return 0;
    }
    // A new entry needs a Dictionary that takes one; a v: variable keeps
    // its type, so v: takes no function at all.
    dict_rec *d = def->target.dict;
    if ((def->target.item == nullptr || &d->table == vvar_table_hash()) ? check_value_lock(d->lock, eap->arg)
                                                                         : check_item_settable(def->target.item, eap->arg))
        return 0;
    char_u numname[NUMBUFLEN];
    do {
        func_number_last = func_number_last == INT32_MAX ? 1 : func_number_last + 1;
        std::snprintf(reinterpret_cast<char *>(numname), sizeof numname, "%ld", static_cast<long>(func_number_last));
    } while (user_func_find(numname) != nullptr);
    mem_free(def->name);
    def->name = str_dup(numname);
    return def->name != nullptr;
}

// TRUE when an autoload name ("dir#name") is defined in the script its
// name leads to, as it must be; E746 otherwise.
static int autoload_name_matches_script(const char_u *name)
{
    char_u *file = autoload_file_name(name);
    const char_u *sourcing = msg_state.source_context_name;
    int matches = 0;
    if (file != nullptr && sourcing != nullptr
        && std::strncmp(reinterpret_cast<const char *>(sourcing), "function ", 9) != 0) {
        const char_u *tail = file + 8;   // "/a/b.jub"
        size_t tl = std::strlen(reinterpret_cast<const char *>(tail));
        size_t sl = std::strlen(reinterpret_cast<const char *>(sourcing));
        matches = sl > tl && fname_compare_n(static_cast<int>(tl), sourcing + sl - tl, tail) == 0;
    }
    mem_free(file);
    if (!matches)
        emsg_show_str("E746: Function name does not match script file name: %s", reinterpret_cast<const char *>(name));
    return matches;
}

// A new function record under the collected name, entered in the
// function table (and, for a Dictionary function, as a Funcref in its
// entry). NULL on failure.
static user_func_rec *new_function(func_def_rec *def)
{
    char_u *name = def->name;
    if (def->target.dict == nullptr && str_find_char('#', name) != nullptr && !is_script_local_name(name)
        && !autoload_name_matches_script(name))
        return nullptr;
    size_t nlen = std::strlen(reinterpret_cast<const char *>(name));
    auto *fp = static_cast<user_func_rec *>(mem_alloc_zeroed(static_cast<uint32_t>(sizeof(user_func_rec) + nlen)));
    if (fp == nullptr)
        return nullptr;
    std::memcpy(fp->func_name, name, nlen + 1);
    if (def->target.dict != nullptr) {
        dict_item_rec *item = def->target.item;
        if (item == nullptr) {
            item = dict_item_new(def->target.new_key);
            if (item == nullptr || !dict_add_item(def->target.dict, item)) {
                mem_free(item);
                mem_free(fp);
                return nullptr;
            }
        } else {
            clear_tv(&item->value);
        }
        item->value.type = TV_FUNC;
        item->value.lock = 0;
        item->value.vval.string = str_dup(name);
        fp->ref_count = 1;
        def->flags |= user_func_flag_dict;
    }
    func_table_ready();
    if (!hash_add(&user_func_table, fp->func_name)) {
        mem_free(fp);
        return nullptr;
    }
    return fp;
}

// Defines the function from what was collected: a new one, or the
// named one replaced. The arguments and body move into it.
static void define_function(excmd_arg_rec *eap, func_def_rec *def)
{
    user_func_rec *fp = nullptr;
    if (def->target.dict == nullptr) {
        if (!replaced_function(eap, def, &fp))
            return;
    } else if (!number_dict_function(eap, def)) {
        return;
    }
    if (fp == nullptr && (fp = new_function(def)) == nullptr)
        return;
    fp->arg_names = def->args;
    fp->body_lines = def->lines;
    grow_array_init_sized(sizeof(char_u *), 3, &def->args);
    grow_array_init_sized(sizeof(char_u *), 3, &def->lines);
    auto **names = static_cast<char_u **>(fp->arg_names.data);
    fp->arg_names_clash = 0;
    for (int i = 1; i < fp->arg_names.count; ++i)
        for (int j = 0; j < i; ++j)
            if (std::strcmp(reinterpret_cast<char *>(names[i]), reinterpret_cast<char *>(names[j])) == 0)
                fp->arg_names_clash = 1;
    fp->has_varargs = static_cast<int16_t>(def->varargs);
    fp->func_flags = static_cast<int16_t>(def->flags);
    fp->call_count = 0;
    fp->script_id = current_script_id;
}

// ":function": lists all functions, those matching "/pat", one function,
// or defines one.
void ex_function(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    if (function_list_request(eap, arg))
        return;
    char_u *p = arg;
    func_def_rec def{};
    def.name = func_name_translate(&p, eap->skip, 0, &def.target);
    // A "(" in the rest of the command makes it a definition. One after
    // the command's end (in a comment, after "|", on a body line given
    // with the command) does not: ":function Name" then lists.
    int paren = 0;
    for (const char_u *q = p; !excmd_char_ends_cmd(*q) && !paren; ++q)
        paren = *q == '(';
    if (def.name == nullptr && (def.target.dict == nullptr || !paren) && !eap->skip) {
        if (!script_must_abort()) {
            if (def.target.new_key != nullptr)
                emsg_show_str("E716: Key not present in Dictionary: %s",
                              reinterpret_cast<const char *>(def.target.new_key));
            func_target_clear(&def.target);
            return;
        }
        eap->skip = 1;
    }
    int saved_error = msg_state.emsg_was_shown;
    msg_state.emsg_was_shown = 0;
    def.skip = eap->skip;
    grow_array_init_sized(sizeof(char_u *), 3, &def.args);
    grow_array_init_sized(sizeof(char_u *), 3, &def.lines);

    p = skip_blanks(p);
    if (!paren) {
        function_list_one(eap, &def, p);
    } else {
        // A "(" later in the command makes this a definition: its
        // arguments are read from there, and the error shown makes it fail
        // at the end, after its body is passed over.
        if (*p != '(') {
            if (!def.skip)
                emsg_show_str("E124: Missing '(': %s", reinterpret_cast<const char *>(arg));
            p = str_find_char('(', p);
        }
        if (!def.skip && def.name != nullptr && def.target.dict == nullptr)
            check_new_name(def.name, arg);
        if ((p = take_arg_names(&def, p, arg)) != nullptr) {
            p = take_attributes(&def, p);
            // Typed body lines may run user code (an <expr> mapping, an
            // autocommand) and wait for keys, where garbage is collected:
            // the Dictionary is held and its entry looked up again.
            tv_rec held = {};
            held.type = TV_DICT;
            held.vval.dict = def.target.dict;
            gc_root_rec hold;
            gc_root_hold(&hold, &held, 1);
            int body = take_body(eap, &def, p);
            gc_root_release(&hold);
            func_target_find_again(&def.target);
            if (body && !def.skip && !msg_state.emsg_was_shown)
                define_function(eap, &def);
        }
    }
    func_free_parts(&def.args, &def.lines);
    mem_free(def.name);
    func_target_clear(&def.target);
    msg_state.emsg_was_shown |= saved_error;
}

void ex_endfunction(excmd_arg_rec *eap) { eap->error_message = "E193: :endfunction not inside a function"; }

void ex_delfunction(excmd_arg_rec *eap)
{
    char_u *p = eap->arg;
    func_target_rec target;
    char_u *name = func_name_translate(&p, eap->skip, 0, &target);
    if (name == nullptr) {
        if (target.dict != nullptr && !eap->skip)
            emsg_show("E718: Funcref required");
        func_target_clear(&target);
        return;
    }
    if (!excmd_char_ends_cmd(*skip_blanks(p))) {
        mem_free(name);
        func_target_clear(&target);
        eap->error_message = "E488: Trailing characters";
        return;
    }
    eap->next_command = excmd_next_after_bar(p);
    if (eap->next_command != nullptr)
        *p = 0;
    if (!eap->skip) {
        user_func_rec *fp = user_func_find(name);
        if (fp == nullptr)
            emsg_show_str("E130: Unknown function: %s", reinterpret_cast<const char *>(eap->arg));
        else if (fp->call_count > 0)
            emsg_show_str("E131: Cannot delete function %s: It is in use", reinterpret_cast<const char *>(eap->arg));
        else if (target.dict != nullptr) {
            // The entry goes as by ":unlet": its Dictionary and the entry
            // itself must allow it.
            if (!check_value_lock(target.dict->lock, eap->arg) && !check_item_removable(target.item, eap->arg))
                dictitem_remove(target.dict, target.item);   // the Funcref's release frees it
        }
        else
            func_free(fp);
    }
    mem_free(name);
    func_target_clear(&target);
}
