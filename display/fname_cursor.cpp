// The file name under the cursor or in the Visual area (gf, gF and the like):
// taken out of the line with an optional line number after it, and looked
// up along 'path' with 'suffixesadd'.
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/findfile.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/fname_cursor.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/visual.h"
#include "platform/os_services.h"
#include "script/evalsvc.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

int path_url_kind(const char_u *p)
{
    if (p[0] == ':' && p[1] == '/' && p[2] == '/')
        return 1;
    if (p[0] == ':' && p[1] == '\\' && p[2] == '\\')
        return 2;
    return 0;
}

int path_has_url_scheme(const char_u *name)
{
    const char_u *p = name;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
        ++p;
    return p > name && path_url_kind(p) != 0;
}

char_u *fname_apply_includeexpr(int len, const char_u *name)
{
    vvar_set_string(VV_FNAME, name, len);
    char_u *res = expr_eval_string_sandbox(current_buffer->p_includeexpr, nullptr,
                                           was_set_insecurely(reinterpret_cast<const char_u *>("includeexpr"),
                                                              OPT_LOCAL));
    vvar_set_string(VV_FNAME, nullptr, 0);
    return res;
}

// A URL separator starts at p or one byte before it (p > line).
static int url_separator_near(const char_u *line, const char_u *p)
{
    return path_url_kind(p) != 0 || (p > line && path_url_kind(p - 1) != 0);
}

// The name (len bytes) looked up along the list of directories, also with
// each of 'suffixesadd' appended; NULL when there is none. (The name is
// taken as it is: "$" and "~" in it were expanded with FNAME_EXP, or are
// part of a name that came from "%" or a buffer line.)
static char_u *find_one(int len, const char_u *rel, const char_u *dirs, const char_u *name)
{
    char_u *found = find_in_path_or_cdpath(len, FFIND_DOT_REL | FFIND_LITERAL, rel, 0, dirs, name);
    const char_u *sua = current_buffer->p_suffixesadd;
    for (const char_u *s = sua; found == nullptr && s != nullptr && *s != 0;) {
        const char_u *e = s;
        while (*e != 0 && *e != ',')
            ++e;
        uint32_t n = static_cast<uint32_t>(len + (e - s));
        auto *with = static_cast<char_u *>(lalloc(n + 1, 1));
        if (with == nullptr)
            break;
        std::memcpy(with, name, static_cast<size_t>(len));
        std::memcpy(with + len, s, static_cast<size_t>(e - s));
        with[n] = 0;
        found = find_in_path_or_cdpath(static_cast<int>(n), FFIND_DOT_REL | FFIND_LITERAL, rel, 0, dirs, with);
        mem_free(with);
        s = *e == ',' ? e + 1 : e;
    }
    return found;
}

// The count-th match of the name (len bytes) along the buffer's 'path'.
static char_u *find_nth(int len, const char_u *rel_name, int32_t count, const char_u *name)
{
    const char_u *path = current_buffer->p_path;
    if (path == nullptr || *path == 0)
        path = opt_global.p_pa;
    if (count <= 1)
        return find_one(len, rel_name, path, name);
    // the count-th match along the whole list ("**" entries included)
    return find_nth_in_path_or_cdpath(len, FFIND_DOT_REL | FFIND_LITERAL, rel_name, 0, path, name, count);
}

char_u *fname_find_in_path(int len, int options, const char_u *rel_name, int32_t count, const char_u *name)
{
    int has_inex = current_buffer->p_includeexpr != nullptr && *current_buffer->p_includeexpr != 0;
    char_u *changed = nullptr;
    char_u *expanded = nullptr;
    // The name usually lies in a buffer line, which 'includeexpr' reading
    // another line frees: it is taken out first.
    char_u *own = str_dup_len(static_cast<uint32_t>(len), name);
    if (own == nullptr)
        return nullptr;
    name = own;
    if ((options & FNAME_EXP) && len > 0 && (std::strchr(reinterpret_cast<char *>(own), '$') != nullptr || *own == '~')) {
        expanded = env_expand_vars_copy(own);
        if (expanded != nullptr) {
            name = expanded;
            len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(expanded)));
        }
    }
    if ((options & FNAME_INCL) && has_inex) {
        changed = fname_apply_includeexpr(len, name);
        if (changed != nullptr) {
            name = changed;
            len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(changed)));
        }
    }
    if (!(options & FNAME_IN_PATH)) {
        char_u *copy = str_dup_len(static_cast<uint32_t>(len), name);
        mem_free(changed);
        mem_free(expanded);
        mem_free(own);
        return copy;
    }
    char_u *found = find_nth(len, rel_name, count, name);
    // with a count past the last match the name was found before
    int found_before = found == nullptr && count > 1 && find_last_match_count() > 0;
    if (found == nullptr && !(options & FNAME_INCL) && has_inex) {
        changed = fname_apply_includeexpr(len, name);
        if (changed != nullptr)
            found = find_nth(static_cast<int>(std::strlen(reinterpret_cast<const char *>(changed))), rel_name,
                             count, changed);
    }
    // a name below the current directory is shown relative to it
    char_u cwd[1024];
    size_t cl;
    if (found != nullptr && os_current_directory(cwd, sizeof cwd) == OK
        && (cl = std::strlen(reinterpret_cast<char *>(cwd))) > 0
        && std::strncmp(reinterpret_cast<char *>(found), reinterpret_cast<char *>(cwd), cl) == 0
        && found[cl] == '/' && found[cl + 1] != 0)
        std::memmove(found, found + cl + 1, std::strlen(reinterpret_cast<char *>(found + cl + 1)) + 1);
    if (found == nullptr && (options & FNAME_REPORT)) {
        char_u *shown = str_dup_len(static_cast<uint32_t>(len), name);
        if (shown != nullptr)
            emsg_show_str(reinterpret_cast<const char_u *>(
                              found_before            ? "E347: No more file \"%s\" found in path"
                              : (options & FNAME_FIND) ? "E345: Can't find file \"%s\" in path"
                                                       : "E447: Can't find file \"%s\" in path"),
                          shown);
        mem_free(shown);
    }
    mem_free(changed);
    mem_free(expanded);
    mem_free(own);
    return found;
}

char_u *fname_at_position(colnr_t col, int options, linenr_t *lnum_out, const char_u *rel_name, int32_t count,
                          const char_u *line)
{
    const char_u *p = line + col;
    int urls = (options & FNAME_URL) != 0;
    // to the name at or after the column
    while (*p != 0 && !char_is_fname(*p) && !(urls && url_separator_near(line, p)))
        ++p;
    if (*p == 0) {
        if (options & FNAME_REPORT)
            emsg_show("E446: No file name under cursor");
        return nullptr;
    }
    // back to its start
    while (p > line && (char_is_fname(p[-1]) || (urls && p - 1 > line && url_separator_near(line, p - 1))))
        --p;
    int len = 0;
    while (char_is_fname(p[len]) || (urls && url_separator_near(line, p + len)))
        ++len;
    // a trailing ".,:;!" is punctuation, unless it follows a "."
    if (len > 2 && std::strchr(".,:;!", p[len - 1]) != nullptr && p[len - 2] != '.')
        --len;
    if (lnum_out != nullptr) {
        const char_u *q = p + len;
        while (*q == ' ' || *q == '\t')
            ++q;
        if (*q != 0 && !(*q >= '0' && *q <= '9'))
            ++q;
        while (*q == ' ' || *q == '\t')
            ++q;
        if (*q >= '0' && *q <= '9') {
            long n = 0;
            while (*q >= '0' && *q <= '9' && n < 100000000L)
                n = n * 10 + (*q++ - '0');
            *lnum_out = static_cast<linenr_t>(n);
        }
    }
    return fname_find_in_path(len, options, rel_name, count, p);
}

char_u *path_name_under_cursor(int options, linenr_t *lnum_out, int32_t count)
{
    return fname_at_position(current_window->cursor.col, options, lnum_out, current_buffer->full_name, count,
                             ml_get_cursor_line());
}

char_u *fname_under_cursor_or_visual(int32_t count, linenr_t *lnum_out)
{
    if (!normal_state.visual_active)
        return path_name_under_cursor(FNAME_REPORT | FNAME_IN_PATH | FNAME_URL | FNAME_REL, lnum_out, count);
    char_u *text;
    int len;
    if (!visual_text_for_command(nullptr, &text, &len))
        return nullptr;
    return fname_find_in_path(len, FNAME_REPORT | FNAME_IN_PATH | FNAME_REL, current_buffer->full_name, count, text);
}
