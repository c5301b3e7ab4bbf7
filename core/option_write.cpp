// Writing options into setup, session and view files as ":set" and
// ":setlocal" commands, the values escaped so that reading them back sets
// the same values.
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"

#include <cstdio>
#include <cstring>

#include "core/filename.h"
#include "core/memory.h"
#include "display/window.h"
#include "editing/keynames.h"
#include "editing/mapwrite.h"
#include "excmd/session.h"

int opt_write_set_bool(int value, const char *name, const char *cmd, FILE *fd)
{
    return std::fprintf(fd, "%s %s%s", cmd, value ? "" : "no", name) >= 0 && session_write_eol(fd);
}

int opt_write_set_number(FILE *fd, const char *cmd, const char *name, const int32_t *varp)
{
    if (std::fprintf(fd, "%s %s=", cmd, name) < 0)
        return 0;
    int key;
    if (opt_wildchar_as_key(varp, &key)) {
        if (std::fputs(reinterpret_cast<const char *>(key_name_string(key, 0)), fd) < 0)
            return 0;
    } else if (std::fprintf(fd, "%ld", static_cast<long>(*varp)) < 0) {
        return 0;
    }
    return session_write_eol(fd);
}

int opt_write_set_string(int expand, char_u *const *varp, const char *name, const char *cmd, FILE *fd)
{
    if (std::fprintf(fd, "%s %s=", cmd, name) < 0)
        return 0;
    const char_u *value = *varp;
    if (value != nullptr) {
        if (varp == &opt_global.p_pt) {
            // 'pastetoggle' key by key in key notation.
            if (map_put_escaped(fd, value, MAP_ESC_LHS) == FAIL)
                return 0;
        } else if (expand) {
            char_u home[NAME_BUFFER_SIZE];
            path_home_to_tilde(NAME_BUFFER_SIZE, 0, home, value, nullptr);
            if (map_put_escaped(fd, home, MAP_ESC_OPTION) == FAIL)
                return 0;
        } else if (map_put_escaped(fd, value, MAP_ESC_OPTION) == FAIL) {
            return 0;
        }
    }
    return session_write_eol(fd);
}

// Writes value inside a single-quoted script string ("'" doubled).
static int put_single_quoted(FILE *fd, const char_u *value)
{
    for (const char_u *p = value; *p != 0; ++p)
        if ((*p == '\'' && std::fputc('\'', fd) < 0) || std::fputc(*p, fd) < 0)
            return 0;
    return 1;
}

// The options whose value is evaluated as an expression or a format with
// expressions in it: one set insecurely is written to be set in the
// sandbox again, so that reading the file back does not trust it.
static constexpr int16_t expression_rows[] = {
    OPT_IDX_FOLDEXPR, OPT_IDX_FOLDTEXT, OPT_IDX_FORMATEXPR, OPT_IDX_INCLUDEEXPR,
    OPT_IDX_INDENTEXPR, OPT_IDX_PRINTHEADER, OPT_IDX_RULERFORMAT, OPT_IDX_STATUSLINE,
    OPT_IDX_TABLINE, OPT_IDX_TITLESTRING, OPT_IDX_ICONSTRING,
};

// True when the row is an expression option whose value of the scope was
// set insecurely.
static int set_insecurely(int row, int scope)
{
    for (int16_t r : expression_rows)
        if (r == row)
            return (*opt_set_flags_word(row, scope) & OPT_INSECURE) != 0;
    return 0;
}

// An expression option set insecurely: written as a ":let" in the sandbox
// (where ":setlocal" is refused), so that it is set insecurely again when
// the file is read. A value with a line break is not kept.
static int write_sandboxed(const char *name, int scope, const char_u *value, FILE *fd)
{
    const char_u *v = value != nullptr ? value : reinterpret_cast<const char_u *>("");
    if (std::strpbrk(reinterpret_cast<const char *>(v), "\n\r") != nullptr)
        return 1;
    return std::fprintf(fd, "sandbox let &%s%s = '", scope == OPT_LOCAL ? "l:" : "", name) >= 0
           && put_single_quoted(fd, v) && std::fputc('\'', fd) >= 0 && session_write_eol(fd);
}

// One ":set" or ":setlocal" line of the row with the value at varp, which
// is the value of the scope (OPT_GLOBAL or OPT_LOCAL).
static int write_row(int row, int scope, void *varp, const char *cmd, FILE *fd)
{
    const opt_entry_rec *e = &opt_table[row];
    if (set_insecurely(row, scope))
        return write_sandboxed(e->name, scope, *static_cast<char_u *const *>(varp), fd);
    if (e->flags & OPT_BOOL)
        return opt_write_set_bool(*static_cast<int16_t *>(varp), e->name, cmd, fd);
    if (e->flags & OPT_NUM)
        return opt_write_set_number(fd, cmd, e->name, static_cast<int32_t *>(varp));
    char_u *const *value = static_cast<char_u *const *>(varp);
    if (row != OPT_IDX_SYNTAX && row != OPT_IDX_FILETYPE)
        return opt_write_set_string((e->flags & OPT_EXPAND) != 0, value, e->name, cmd, fd);
    // Sourcing the file sets 'syntax' and 'filetype' only when they differ
    // (which fires their events). The value lands inside a quoted string: a
    // line break there would start a command, so such a value is not kept.
    const char_u *v = *value != nullptr ? *value : reinterpret_cast<const char_u *>("");
    if (std::strpbrk(reinterpret_cast<const char *>(v), "\n\r") != nullptr)
        return 1;
    return std::fprintf(fd, "if &%s != '", e->name) >= 0 && put_single_quoted(fd, v) && std::fputc('\'', fd) >= 0
           && session_write_eol(fd) && opt_write_set_string(0, value, e->name, cmd, fd)
           && session_write_line(fd, "endif");
}

// True when the row is a global-local option and varp, its local value,
// is unset: the buffer or window uses the global value ('autoread' -1, an
// empty string).
static int local_value_unset(int row, void *varp)
{
    int kind = opt_table[row].scope & OPT_SCOPE_KIND;
    if (kind != OPT_SCOPE_BUF_GL && kind != OPT_SCOPE_WIN_GL)
        return 0;
    if (opt_table[row].flags & OPT_BOOL)
        return *static_cast<int16_t *>(varp) < 0;
    const char_u *v = *static_cast<char_u *const *>(varp);
    return v == nullptr || *v == 0;
}

// A global-local option without a local value, written so that reading the
// file leaves it without one: a boolean as ":setlocal name<" (written as on
// or off it would stop following the global value), 'keywordprg' by ":let"
// (":setlocal keywordprg=" gives it ":help"), other strings empty.
static int write_unset_local(int row, FILE *fd)
{
    const char *name = opt_table[row].name;
    if (opt_table[row].flags & OPT_BOOL)
        return std::fprintf(fd, "setlocal %s<", name) >= 0 && session_write_eol(fd);
    if (row == OPT_IDX_KEYWORDPRG)
        return std::fprintf(fd, "let &l:%s = ''", name) >= 0 && session_write_eol(fd);
    return std::fprintf(fd, "setlocal %s=", name) >= 0 && session_write_eol(fd);
}

int opt_write_all_to_file(int opt_flags, int local_only, FILE *fd)
{
    for (int row = 0; row < OPT_OPTION_ROWS; ++row) {
        const opt_entry_rec *e = &opt_table[row];
        if (e->value == nullptr || (e->flags & OPT_NO_MKRC) || opt_is_term_option(row))
            continue;
        int kind = e->scope & OPT_SCOPE_KIND;
        if (kind == OPT_SCOPE_GLOBAL && !(opt_flags & OPT_GLOBAL))
            continue;
        if ((opt_flags & OPT_GLOBAL) && (e->flags & OPT_NOGLOB))
            continue;
        void *varp = opt_varp_scoped(row, opt_flags);
        if (varp == nullptr)
            continue;
        if ((opt_flags & OPT_GLOBAL) && opt_is_default_value(row, varp))
            continue;
        const char *cmd = (opt_flags & OPT_GLOBAL) ? "set" : "setlocal";
        if (e->value == OPT_VALUE_WIN_ONLY) {
            if (!(opt_flags & OPT_LOCAL))
                continue;
            if (!(opt_flags & OPT_GLOBAL) && !local_only) {
                void *global = opt_varp_scoped(row, OPT_GLOBAL);
                if (global != nullptr && !opt_is_default_value(row, global)
                    && !write_row(row, OPT_GLOBAL, global, "set", fd))
                    return 0;
            }
        }
        if (!(opt_flags & OPT_GLOBAL) && local_value_unset(row, varp)) {
            if (!write_unset_local(row, fd))
                return 0;
            continue;
        }
        if (!write_row(row, (opt_flags & OPT_GLOBAL) ? OPT_GLOBAL : OPT_LOCAL, varp, cmd, fd))
            return 0;
    }
    return 1;
}

int session_write_fold_options(FILE *fd)
{
    win_options_rec *wo = &current_window->options;
    if (!opt_write_set_string(0, &wo->p_foldmethod, "fdm", "setlocal", fd))
        return 0;
    int fde_ok = set_insecurely(OPT_IDX_FOLDEXPR, OPT_LOCAL)
                     ? write_sandboxed("fde", OPT_LOCAL, wo->p_foldexpr, fd)
                     : opt_write_set_string(0, &wo->p_foldexpr, "fde", "setlocal", fd);
    return fde_ok
           && opt_write_set_string(0, &wo->p_foldmarker, "fmr", "setlocal", fd)
           && opt_write_set_string(0, &wo->p_foldignore, "fdi", "setlocal", fd)
           && opt_write_set_number(fd, "setlocal", "fdl", &wo->p_foldlevel)
           && opt_write_set_number(fd, "setlocal", "fml", &wo->p_foldminlines)
           && opt_write_set_number(fd, "setlocal", "fdn", &wo->p_foldnestmax)
           && opt_write_set_bool(wo->p_foldenable, "fen", "setlocal", fd);
}
