// Option lookup by name and option values by scope: where the value of a
// row lives for the current window and buffer, script ids, set-flags words,
// and copying option values between windows and into buffers.
#include "core/option.h"
#include "core/option_intern.h"
#include "core/option_rows.h"
#include "core/option_vars.h"

#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/window.h"
#include "storage/buffer.h"

static int opt_index_built;

// Builds opt_quick_index and opt_first_term_index from the row order.
static void opt_build_quick_index(void)
{
    opt_quick_index[0] = 0;
    char prev = opt_table[0].name[0];
    for (int row = 1; opt_table[row].name != nullptr; ++row) {
        const char *n = opt_table[row].name;
        if (n[0] == prev)
            continue;
        prev = n[0];
        if (n[0] == 't' && n[1] == '_') {
            opt_first_term_index = static_cast<int16_t>(row);
            break;
        }
        if (n[0] >= 'a' && n[0] <= 'z')
            opt_quick_index[n[0] - 'a'] = static_cast<int16_t>(row);
    }
    opt_index_built = 1;
}

// Row of the option whose full or short name is exactly `name`, or -1.
int opt_find_index(const char_u *name)
{
    if (!opt_index_built)
        opt_build_quick_index();
    const char *s = reinterpret_cast<const char *>(name);
    if (s[0] < 'a' || s[0] > 'z')
        return -1;
    int is_term = s[0] == 't' && s[1] == '_';
    int start = is_term ? opt_first_term_index : opt_quick_index[s[0] - 'a'];
    // the rows are grouped by their first letter: the search ends with
    // the group
    for (int row = start; opt_table[row].name != nullptr && opt_table[row].name[0] == s[0]; ++row)
        if (std::strcmp(opt_table[row].name, s) == 0)
            return row;
    if (!is_term) {
        // Short names are searched from the first row: a short name need
        // not start with the letter of its option's group ('jubinfo' is
        // "qo").
        for (int row = 0; opt_table[row].name != nullptr; ++row) {
            const char *sn = opt_table[row].short_name;
            if (sn != nullptr && sn[0] == s[0] && std::strcmp(sn, s) == 0)
                return row;
        }
    }
    return -1;
}

// True when the row is a terminal-code option.
int opt_is_term_option(int row)
{
    const char *n = opt_table[row].name;
    return n != nullptr && n[0] == 't' && n[1] == '_';
}

// The first terminal-code row.
int opt_first_term_row(void)
{
    if (!opt_index_built)
        opt_build_quick_index();
    return opt_first_term_index;
}

// True when the named option exists and has been set.
int opt_was_set(const char_u *name)
{
    int row = opt_find_index(name);
    return row >= 0 && (opt_table[row].flags & OPT_WAS_SET) != 0;
}

// The row whose global value is at varp, -1 when none is.
int opt_row_by_variable(const void *varp)
{
    for (int row = 1; opt_table[row].name != nullptr; ++row)
        if (opt_table[row].value == varp)
            return row;
    return -1;
}

// Marks the row whose global value is at varp as holding allocated text.
void opt_mark_allocated_by_variable(void *varp)
{
    int row = opt_row_by_variable(varp);
    if (row >= 0)
        opt_table[row].flags |= OPT_ALLOCED;
}

// The first default of 'highlight'.
const char_u *opt_highlight_default(void)
{
    int row = opt_find_index(reinterpret_cast<const char_u *>("highlight"));
    if (row < 0)
        return nullptr;
    return reinterpret_cast<const char_u *>(opt_table[row].default_first.text);
}

// --- Values by scope -----------------------------------------------------

// Address of window-local option n inside a window option set.
static void *win_option_field(win_options_rec *set, int n)
{
    switch (n) {
    case WV_LIST: return &set->p_list;
    case WV_CONCEALLEVEL: return &set->p_conceallevel;
    case WV_CURSORBIND: return &set->p_cursorbind;
    case WV_DIFF: return &set->p_diff;
    case WV_FOLDCOLUMN: return &set->p_foldcolumn;
    case WV_FOLDENABLE: return &set->p_foldenable;
    case WV_FOLDIGNORE: return &set->p_foldignore;
    case WV_FOLDLEVEL: return &set->p_foldlevel;
    case WV_FOLDMETHOD: return &set->p_foldmethod;
    case WV_FOLDMINLINES: return &set->p_foldminlines;
    case WV_FOLDNESTMAX: return &set->p_foldnestmax;
    case WV_FOLDEXPR: return &set->p_foldexpr;
    case WV_FOLDTEXT: return &set->p_foldtext;
    case WV_FOLDMARKER: return &set->p_foldmarker;
    case WV_LINEBREAK: return &set->p_linebreak;
    case WV_NUMBER: return &set->p_number;
    case WV_NUMBERWIDTH: return &set->p_numberwidth;
    case WV_PREVIEWWINDOW: return &set->p_previewwindow;
    case WV_RIGHTLEFT: return &set->p_rightleft;
    case WV_RIGHTLEFTCMD: return &set->p_rightleftcmd;
    case WV_SCROLLBIND: return &set->p_scrollbind;
    case WV_SCROLL: return &set->p_scroll;
    case WV_SPELL: return &set->p_spell;
    case WV_CURSORCOLUMN: return &set->p_cursorcolumn;
    case WV_CURSORLINE: return &set->p_cursorline;
    case WV_STATUSLINE: return &set->p_statusline;
    case WV_WINFIXHEIGHT: return &set->p_winfixheight;
    case WV_WINFIXWIDTH: return &set->p_winfixwidth;
    case WV_WRAP: return &set->p_wrap;
    }
    return nullptr;
}

// Address of buffer-local option n of a buffer (the local field of a
// global-local option), or NULL for an unused number.
static void *buf_option_field(buffer_rec *b, window_rec *w, int n)
{
    switch (n) {
    case BV_AUTOINDENT: return &b->p_autoindent;
    case BV_AUTOREAD: return &b->p_autoread;
    case BV_BUFHIDDEN: return &b->p_bufhidden;
    case BV_BUFTYPE: return &b->p_buftype;
    case BV_ERRORFORMAT: return &b->p_errorformat;
    case BV_GREPPRG: return &b->p_grepprg;
    case BV_MAKEPRG: return &b->p_makeprg;
    case BV_BINARY: return &b->p_binary;
    case BV_BUFLISTED: return &b->p_buflisted;
    case BV_COPYINDENT: return &b->p_copyindent;
    case BV_CINDENT: return &b->p_cindent;
    case BV_CINKEYS: return &b->p_cinkeys;
    case BV_CINOPTIONS: return &b->p_cinoptions;
    case BV_CINWORDS: return &b->p_cinwords;
    case BV_COMMENTSTRING: return &b->p_commentstring;
    case BV_COMMENTS: return &b->p_comments;
    case BV_COMPLETE: return &b->p_complete;
    case BV_DICTIONARY: return &b->p_dictionary;
    case BV_THESAURUS: return &b->p_thesaurus;
    case BV_COMPLETEFUNC: return &b->p_completefunc;
    case BV_DEFINE: return &b->p_define;
    case BV_INCLUDE: return &b->p_include;
    case BV_ENDOFLINE: return &b->p_endofline;
    case BV_EQUALPRG: return &b->p_equalprg;
    case BV_EXPANDTAB: return &b->p_expandtab;
    case BV_FORMATEXPR: return &b->p_formatexpr;
    case BV_FILEFORMAT: return &b->p_fileformat;
    case BV_FORMATLISTPAT: return &b->p_formatlistpat;
    case BV_FORMATOPTIONS: return &b->p_formatoptions;
    case BV_FILETYPE: return &b->p_filetype;
    case BV_IMINSERT: return &b->p_iminsert;
    case BV_IMSEARCH: return &b->p_imsearch;
    case BV_INDENTEXPR: return &b->p_indentexpr;
    case BV_INDENTKEYS: return &b->p_indentkeys;
    case BV_INCLUDEEXPR: return &b->p_includeexpr;
    case BV_INFERCASE: return &b->p_infercase;
    case BV_ISKEYWORD: return &b->p_iskeyword;
    case BV_KEY: return &b->p_key;
    case BV_KEYMAP: return &b->p_keymap;
    case BV_KEYWORDPRG: return &b->p_keywordprg;
    case BV_LISP: return &b->p_lisp;
    case BV_MODIFIABLE: return &b->p_modifiable;
    case BV_MODELINE: return &b->p_modeline;
    case BV_MODIFIED: return &b->modified;
    case BV_MATCHPAIRS: return &b->p_matchpairs;
    case BV_NRFORMATS: return &b->p_nrformats;
    case BV_OMNIFUNC: return &b->p_omnifunc;
    case BV_PATH: return &b->p_path;
    case BV_PRESERVEINDENT: return &b->p_preserveindent;
    case BV_QUOTEESCAPE: return &b->p_quoteescape;
    case BV_READONLY: return &b->p_readonly;
    case BV_SMARTINDENT: return &b->p_smartindent;
    case BV_SYNMAXCOL: return &b->p_synmaxcol;
    case BV_SYNTAX: return &b->p_syntax;
    case BV_SPELLCAPCHECK:
        return w != nullptr && w->syntax_block != nullptr ? &w->syntax_block->p_spc
                                                            : &b->syntax_block.p_spc;
    case BV_SPELLFILE:
        return w != nullptr && w->syntax_block != nullptr ? &w->syntax_block->p_spf
                                                            : &b->syntax_block.p_spf;
    case BV_SPELLLANG:
        return w != nullptr && w->syntax_block != nullptr ? &w->syntax_block->p_spl
                                                            : &b->syntax_block.p_spl;
    case BV_SOFTTABSTOP: return &b->p_softtabstop;
    case BV_SUFFIXESADD: return &b->p_suffixesadd;
    case BV_SHIFTWIDTH: return &b->p_shiftwidth;
    case BV_SWAPFILE: return &b->p_swapfile;
    case BV_TAGS: return &b->p_tags;
    case BV_TABSTOP: return &b->p_tabstop;
    case BV_TEXTWIDTH: return &b->p_textwidth;
    case BV_TEXTMODE: return &b->p_textmode;
    case BV_WRAPMARGIN: return &b->p_wrapmargin;
    }
    return nullptr;
}

// Address of the value in effect for the current window and buffer; NULL
// for a hidden option.
void *get_varp(int row)
{
    const opt_entry_rec *e = &opt_table[row];
    if (e->value == nullptr)
        return nullptr;
    int kind = e->scope & OPT_SCOPE_KIND;
    int n = e->scope & OPT_SCOPE_INDEX;
    void *p = nullptr;
    if (kind != OPT_SCOPE_GLOBAL && (current_window == nullptr || current_buffer == nullptr))
        return kind == OPT_SCOPE_WIN_GL || kind == OPT_SCOPE_BUF_GL ? e->value : nullptr;
    switch (kind) {
    case OPT_SCOPE_GLOBAL:
        return e->value;
    case OPT_SCOPE_WIN:
        p = win_option_field(&current_window->options, n);
        break;
    case OPT_SCOPE_WIN_GL:
        p = win_option_field(&current_window->options, n);
        if (p != nullptr && *static_cast<char_u **>(p) != nullptr
            && **static_cast<char_u **>(p) != 0)
            return p;
        return e->value;
    case OPT_SCOPE_BUF:
        p = buf_option_field(current_buffer, current_window, n);
        break;
    case OPT_SCOPE_BUF_GL:
        p = buf_option_field(current_buffer, current_window, n);
        if (p == nullptr)
            break;
        if (n == BV_AUTOREAD)
            return *static_cast<int16_t *>(p) >= 0 ? p : e->value;
        if (*static_cast<char_u **>(p) != nullptr && **static_cast<char_u **>(p) != 0)
            return p;
        return e->value;
    }
    if (p != nullptr)
        return p;
    emsg_show(reinterpret_cast<const char_u *>("E356: get_varp ERROR"));
    return &current_buffer->p_wrapmargin;
}

// True for an option whose value lives only in the window's option sets.
static int opt_is_win_only(const opt_entry_rec *e)
{
    return e->value == OPT_VALUE_WIN_ONLY;
}

// Address of the global value (flag 2), the local value (flag 4) or the
// value in effect; NULL for a hidden option or a missing local field.
void *opt_varp_scoped(int row, int opt_flags)
{
    const opt_entry_rec *e = &opt_table[row];
    int kind = e->scope & OPT_SCOPE_KIND;
    int n = e->scope & OPT_SCOPE_INDEX;
    if ((opt_flags & OPT_GLOBAL) && kind != OPT_SCOPE_GLOBAL) {
        if (opt_is_win_only(e) && current_window == nullptr)
            return nullptr;
        if (opt_is_win_only(e))
            return win_option_field(&current_window->options_global, n);
        return e->value;
    }
    if ((opt_flags & OPT_LOCAL) && (current_window == nullptr || current_buffer == nullptr))
        return nullptr;
    if (opt_flags & OPT_LOCAL) {
        if (kind == OPT_SCOPE_WIN_GL)
            return &current_window->options.p_statusline;
        if (kind == OPT_SCOPE_BUF_GL)
            return buf_option_field(current_buffer, current_window, n);
    }
    return get_varp(row);
}

// The set-flags word that records an insecure setting of the value the
// scope names: with OPT_LOCAL the local value; with OPT_GLOBAL the global
// one (for a window-only option the value the window gives new buffers);
// with neither the value in effect. Options without a word of their own
// share the row's flags.
uint32_t *opt_set_flags_word(int row, int opt_flags)
{
    int global = (opt_flags & OPT_GLOBAL) != 0;
    int local = (opt_flags & OPT_LOCAL) != 0;
    if (current_window != nullptr && !global) {
        win_options_rec *wo = &current_window->options;
        switch (row) {
        case OPT_IDX_STATUSLINE:
            if (local || (wo->p_statusline != nullptr && *wo->p_statusline != 0))
                return &wo->statusline_set_flags;
            break;
        case OPT_IDX_FOLDEXPR: return &wo->foldexpr_set_flags;
        case OPT_IDX_FOLDTEXT: return &wo->foldtext_set_flags;
        }
    }
    if (current_window != nullptr && global) {
        win_options_rec *wg = &current_window->options_global;
        switch (row) {
        case OPT_IDX_FOLDEXPR: return &wg->foldexpr_set_flags;
        case OPT_IDX_FOLDTEXT: return &wg->foldtext_set_flags;
        }
    }
    if (current_buffer != nullptr && !global) {
        switch (row) {
        case OPT_IDX_INDENTEXPR: return &current_buffer->indentexpr_set_flags;
        case OPT_IDX_FORMATEXPR: return &current_buffer->formatexpr_set_flags;
        case OPT_IDX_INCLUDEEXPR: return &current_buffer->includeexpr_set_flags;
        }
    }
    return &opt_table[row].flags;
}

void opt_set_insecure(int row, int opt_flags, int insecure)
{
    uint32_t *words[2] = {nullptr, nullptr};
    if ((opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0) {
        // both values were set
        words[0] = opt_set_flags_word(row, OPT_LOCAL);
        words[1] = opt_set_flags_word(row, OPT_GLOBAL);
    } else {
        words[0] = opt_set_flags_word(row, opt_flags);
    }
    for (uint32_t *w : words) {
        if (w == nullptr)
            continue;
        if (insecure)
            *w |= OPT_INSECURE;
        else
            *w &= ~OPT_INSECURE;
    }
}

// Records the script that set the option, for the scopes opt_flags names.
void opt_set_script_id(int row, int opt_flags, int script_id)
{
    opt_entry_rec *e = &opt_table[row];
    int both = (opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0;
    int kind = e->scope & OPT_SCOPE_KIND;
    int n = e->scope & OPT_SCOPE_INDEX;
    if (both || (opt_flags & OPT_GLOBAL) || kind == OPT_SCOPE_GLOBAL)
        e->script_id = static_cast<int32_t>(script_id);
    if (both || (opt_flags & OPT_LOCAL)) {
        if ((kind == OPT_SCOPE_BUF || kind == OPT_SCOPE_BUF_GL) && current_buffer != nullptr
            && n < BUF_OPTION_COUNT)
            current_buffer->option_script_ids[n] = static_cast<int32_t>(script_id);
        else if ((kind == OPT_SCOPE_WIN || kind == OPT_SCOPE_WIN_GL) && current_window != nullptr
                 && n < WIN_OPTION_COUNT)
            current_window->options.script_ids[n] = static_cast<int32_t>(script_id);
    }
}

int opt_get_script_id(int row, int opt_flags)
{
    const opt_entry_rec *e = &opt_table[row];
    int kind = e->scope & OPT_SCOPE_KIND;
    int n = e->scope & OPT_SCOPE_INDEX;
    int local = 0;
    if (!(opt_flags & OPT_GLOBAL)) {
        if ((kind == OPT_SCOPE_BUF || kind == OPT_SCOPE_BUF_GL) && current_buffer != nullptr && n < BUF_OPTION_COUNT)
            local = current_buffer->option_script_ids[n];
        else if ((kind == OPT_SCOPE_WIN || kind == OPT_SCOPE_WIN_GL) && current_window != nullptr
                 && n < WIN_OPTION_COUNT)
            local = current_window->options.script_ids[n];
    }
    return local != 0 ? local : e->script_id;
}

// Gives the global place of a local option a copy of the string at varp.
void opt_copy_string_to_global(int row, char_u **varp)
{
    const opt_entry_rec *e = &opt_table[row];
    if ((e->scope & OPT_SCOPE_KIND) == OPT_SCOPE_GLOBAL || e->value == nullptr)
        return;
    char_u **global;
    if (opt_is_win_only(e))
        global = reinterpret_cast<char_u **>(reinterpret_cast<char *>(varp)
                                             + offsetof(window_rec, options_global)
                                             - offsetof(window_rec, options));
    else
        global = static_cast<char_u **>(e->value);
    if (global == varp)
        return;
    char_u *copy = str_dup(*varp);
    if (copy == nullptr)
        return;
    if (opt_is_win_only(e)) {
        opt_free_str(*global);
    } else {
        if (opt_table[row].flags & OPT_ALLOCED)
            opt_free_str(*global);
        opt_table[row].flags |= OPT_ALLOCED;
    }
    *global = copy;
}

// Frees a string value unless it is the shared empty value.
void opt_free_str(char_u *value)
{
    if (value != nullptr && value != opt_empty_value)
        mem_free(value);
}

// Frees the string in the field and stores the shared empty value.
void opt_clear_str(char_u **field)
{
    opt_free_str(*field);
    *field = opt_empty_value;
}

// Stores the shared empty value in a field that holds NULL.
void opt_check_str(char_u **field)
{
    if (*field == nullptr)
        *field = opt_empty_value;
}

// Makes sure no string option of the table has a NULL value.
void opt_check_all_strings(void)
{
    for (int row = 0; opt_table[row].name != nullptr; ++row) {
        if (!(opt_table[row].flags & OPT_STRING))
            continue;
        char_u **varp = static_cast<char_u **>(get_varp(row));
        if (varp != nullptr)
            opt_check_str(varp);
    }
}

// Makes sure no string field of the buffer's option block is NULL.
void opt_check_buf_strings(buffer_rec *b)
{
    char_u **fields[] = {
        &b->p_bufhidden, &b->p_buftype, &b->p_cinoptions, &b->p_cinkeys, &b->p_cinwords,
        &b->p_comments, &b->p_commentstring, &b->p_complete, &b->p_completefunc,
        &b->p_omnifunc, &b->p_fileformat, &b->p_filetype, &b->p_formatoptions,
        &b->p_formatlistpat, &b->p_iskeyword, &b->p_define, &b->p_include,
        &b->p_includeexpr, &b->p_indentexpr, &b->p_indentkeys, &b->p_formatexpr,
        &b->p_key, &b->p_keywordprg, &b->p_matchpairs, &b->p_nrformats, &b->p_quoteescape,
        &b->p_suffixesadd, &b->p_syntax, &b->p_keymap, &b->p_grepprg, &b->p_makeprg,
        &b->p_errorformat, &b->p_equalprg, &b->p_path, &b->p_tags, &b->p_dictionary,
        &b->p_thesaurus, &b->syntax_block.p_spc, &b->syntax_block.p_spf,
        &b->syntax_block.p_spl,
    };
    for (char_u **f : fields)
        opt_check_str(f);
}

// The seven string fields of a window option set.
static void win_string_fields(win_options_rec *s, char_u ***out)
{
    out[0] = &s->p_foldignore;
    out[1] = &s->p_foldmethod;
    out[2] = &s->p_foldexpr;
    out[3] = &s->p_foldtext;
    out[4] = &s->p_foldmarker;
    out[5] = &s->p_rightleftcmd;
    out[6] = &s->p_statusline;
}

// Makes sure no string field of either option set of the window is NULL.
void opt_check_win_strings(window_rec *win)
{
    char_u **f[7];
    win_string_fields(&win->options, f);
    for (char_u **p : f)
        opt_check_str(p);
    win_string_fields(&win->options_global, f);
    for (char_u **p : f)
        opt_check_str(p);
}

// Frees the string fields of one window option set.
void opt_clear_win_strings(win_options_rec *set)
{
    char_u **f[7];
    win_string_fields(set, f);
    for (char_u **p : f)
        opt_clear_str(p);
}

// A new copy of s, NULL when it cannot be made.
static char_u *opt_copy(const char_u *s)
{
    return str_dup(s == nullptr ? opt_empty_value : s);
}

// Copies both option sets and the Farsi state of one window to another.
void win_copy_options(window_rec *from, window_rec *to)
{
    opt_copy_win_values(&from->options, &to->options);
    opt_copy_win_values(&from->options_global, &to->options_global);
    to->farsi_state = from->farsi_state;
}

// Copies one window option set; the destination's old strings are not freed
// (the caller cleared them or they were never set).
void opt_copy_win_values(win_options_rec *from, win_options_rec *to)
{
    to->p_list = from->p_list;
    to->p_number = from->p_number;
    to->p_numberwidth = from->p_numberwidth;
    to->p_rightleft = from->p_rightleft;
    to->p_rightleftcmd = opt_copy(from->p_rightleftcmd);
    to->p_statusline = opt_copy(from->p_statusline);
    to->p_wrap = from->p_wrap;
    to->p_linebreak = from->p_linebreak;
    to->p_scrollbind = from->p_scrollbind;
    to->p_spell = from->p_spell;
    to->p_cursorcolumn = from->p_cursorcolumn;
    to->p_cursorline = from->p_cursorline;
    to->p_diff = from->p_diff;
    to->p_foldcolumn = from->p_foldcolumn;
    to->p_foldenable = from->p_foldenable;
    to->p_foldignore = opt_copy(from->p_foldignore);
    to->p_foldminlines = from->p_foldminlines;
    to->p_foldlevel = from->p_foldlevel;
    to->p_foldmethod = opt_copy(from->p_foldmethod);
    to->p_foldnestmax = from->p_foldnestmax;
    to->p_foldexpr = opt_copy(from->p_foldexpr);
    to->p_foldtext = opt_copy(from->p_foldtext);
    to->p_foldmarker = opt_copy(from->p_foldmarker);
    to->statusline_set_flags = from->statusline_set_flags;
    to->foldexpr_set_flags = from->foldexpr_set_flags;
    to->foldtext_set_flags = from->foldtext_set_flags;
    char_u **f[7];
    win_string_fields(to, f);
    for (char_u **p : f)
        opt_check_str(p);
}

// Replaces a buffer string field by a copy of a global value.
static void buf_set_copy(char_u **field, const char_u *global)
{
    *field = opt_copy(global);
}

// The buffer's string fields that are freed when it receives new values
// ('fileformat', 'bufhidden' and 'buftype' are handled apart).
static void buf_free_option_strings(buffer_rec *b, int all)
{
    char_u **fields[] = {
        &b->p_cinoptions, &b->p_cinkeys, &b->p_cinwords, &b->p_comments,
        &b->p_commentstring, &b->p_complete, &b->p_completefunc, &b->p_omnifunc,
        &b->p_filetype, &b->p_formatoptions, &b->p_formatlistpat, &b->p_define,
        &b->p_include, &b->p_includeexpr, &b->p_indentexpr, &b->p_indentkeys,
        &b->p_formatexpr, &b->p_key, &b->p_keywordprg, &b->p_matchpairs, &b->p_nrformats,
        &b->p_quoteescape, &b->p_suffixesadd, &b->p_syntax, &b->p_keymap, &b->p_grepprg,
        &b->p_makeprg, &b->p_errorformat, &b->p_equalprg, &b->p_path, &b->p_tags,
        &b->p_dictionary, &b->p_thesaurus, &b->syntax_block.p_spc, &b->syntax_block.p_spf,
        &b->syntax_block.p_spl,
    };
    for (char_u **f : fields)
        opt_clear_str(f);
    if (all) {
        opt_clear_str(&b->p_fileformat);
        opt_clear_str(&b->p_bufhidden);
        opt_clear_str(&b->p_buftype);
    }
}

// Gives a buffer the global values of the buffer-local options when the
// rules for flags (BCO_*) and 'cpoptions' say so.
void opt_copy_buf_values(buffer_rec *b, int flags)
{
    if (b == nullptr)
        return;
    int copied_keyword = 0;
    int should_copy = 1;
    if (opt_global.p_cpo == nullptr) {
        opt_check_buf_strings(b);
        return;
    }
    int has_S = std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'S') != nullptr;
    int has_s = std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 's') != nullptr;
    if ((!has_S || !(flags & BCO_ENTER))
        && (b->options_initialised || (!(flags & BCO_ENTER) && has_s)))
        should_copy = 0;
    if (should_copy || (flags & BCO_ALWAYS)) {
        int keep_help = ((flags & BCO_NOHELP) && b->is_help) || b->options_initialised;
        char_u *save_isk = b->p_iskeyword;
        b->p_iskeyword = nullptr;
        if (!b->options_initialised) {
            buf_free_option_strings(b, 1);
            b->p_readonly = 0;
            b->p_textmode = opt_global.p_tx;
            buf_set_copy(&b->p_fileformat, opt_global.p_ff);
            b->p_bufhidden = opt_empty_value;
            b->p_buftype = opt_empty_value;
        } else {
            buf_free_option_strings(b, 0);
        }
        b->p_autoindent = opt_global.p_ai;
        b->autoindent_paste_save = opt_derived.autoindent_paste_save_g;
        b->p_shiftwidth = opt_global.p_sw;
        b->p_textwidth = opt_global.p_tw;
        b->textwidth_binary_save = opt_derived.textwidth_binary_save_g;
        b->textwidth_paste_save = opt_derived.textwidth_paste_save_g;
        b->p_wrapmargin = opt_global.p_wm;
        b->wrapmargin_binary_save = opt_derived.wrapmargin_binary_save_g;
        b->wrapmargin_paste_save = opt_derived.wrapmargin_paste_save_g;
        b->p_binary = opt_global.p_bin;
        b->p_expandtab = opt_global.p_et;
        b->expandtab_binary_save = opt_derived.expandtab_binary_save_g;
        b->p_modeline = opt_global.p_ml;
        b->modeline_binary_save = opt_derived.modeline_binary_save_g;
        b->p_infercase = opt_global.p_inf;
        b->p_swapfile = opt_global.p_swf;
        buf_set_copy(&b->p_complete, opt_global.p_cpt);
        buf_set_copy(&b->p_completefunc, opt_global.p_cfu);
        buf_set_copy(&b->p_omnifunc, opt_global.p_ofu);
        b->p_softtabstop = opt_global.p_sts;
        b->softtabstop_paste_save = opt_derived.softtabstop_paste_save_g;
        buf_set_copy(&b->p_comments, opt_global.p_com);
        buf_set_copy(&b->p_commentstring, opt_global.p_cms);
        buf_set_copy(&b->p_formatoptions, opt_global.p_fo);
        buf_set_copy(&b->p_formatlistpat, opt_global.p_flp);
        buf_set_copy(&b->p_nrformats, opt_global.p_nf);
        buf_set_copy(&b->p_matchpairs, opt_global.p_mps);
        b->p_smartindent = opt_global.p_si;
        b->p_copyindent = opt_global.p_ci;
        b->p_cindent = opt_global.p_cin;
        buf_set_copy(&b->p_cinkeys, opt_global.p_cink);
        buf_set_copy(&b->p_cinoptions, opt_global.p_cino);
        b->p_filetype = opt_empty_value;
        b->p_preserveindent = opt_global.p_pi;
        buf_set_copy(&b->p_cinwords, opt_global.p_cinw);
        b->p_lisp = opt_global.p_lisp;
        b->p_syntax = opt_empty_value;
        b->p_synmaxcol = opt_global.p_smc;
        buf_set_copy(&b->syntax_block.p_spc, opt_global.p_spc);
        opt_compile_spellcapcheck(&b->syntax_block);
        buf_set_copy(&b->syntax_block.p_spf, opt_global.p_spf);
        buf_set_copy(&b->syntax_block.p_spl, opt_global.p_spl);
        // an expression copied from the global value keeps its "set
        // insecurely" mark: it is evaluated in the sandbox here too
        buf_set_copy(&b->p_indentexpr, opt_global.p_inde);
        b->indentexpr_set_flags = opt_table[OPT_IDX_INDENTEXPR].flags & OPT_INSECURE;
        b->formatexpr_set_flags = opt_table[OPT_IDX_FORMATEXPR].flags & OPT_INSECURE;
        b->includeexpr_set_flags = opt_table[OPT_IDX_INCLUDEEXPR].flags & OPT_INSECURE;
        buf_set_copy(&b->p_indentkeys, opt_global.p_indk);
        buf_set_copy(&b->p_formatexpr, opt_global.p_fex);
        buf_set_copy(&b->p_key, opt_global.p_key);
        buf_set_copy(&b->p_suffixesadd, opt_global.p_sua);
        buf_set_copy(&b->p_keymap, opt_global.p_kmp);
        b->keymap_state |= 1;
        b->p_iminsert = opt_global.p_imi;
        b->p_imsearch = opt_global.p_ims;
        b->p_autoread = -1;
        b->p_grepprg = opt_empty_value;
        b->p_makeprg = opt_empty_value;
        b->p_errorformat = opt_empty_value;
        b->p_equalprg = opt_empty_value;
        b->p_keywordprg = opt_empty_value;
        b->p_path = opt_empty_value;
        b->p_tags = opt_empty_value;
        b->p_define = opt_empty_value;
        b->p_include = opt_empty_value;
        buf_set_copy(&b->p_includeexpr, opt_global.p_inex);
        b->p_dictionary = opt_empty_value;
        b->p_thesaurus = opt_empty_value;
        buf_set_copy(&b->p_quoteescape, opt_global.p_qe);
        if (keep_help) {
            b->p_iskeyword = save_isk;
        } else {
            opt_free_str(save_isk);
            buf_set_copy(&b->p_iskeyword, opt_global.p_isk);
            copied_keyword = 1;
            b->p_tabstop = opt_global.p_ts;
            b->is_help = 0;
            if (b->p_buftype != nullptr && b->p_buftype[0] == 'h')
                opt_clear_str(&b->p_buftype);
            b->p_modifiable = opt_global.p_ma;
        }
        if (should_copy)
            b->options_initialised = 1;
    }
    opt_check_buf_strings(b);
    if (copied_keyword)
        char_classes_init(0, b);
}

// Turns 'modifiable' off for the buffer, globally and as the first default.
void opt_reset_modifiable(void)
{
    current_buffer->p_modifiable = 0;
    opt_global.p_ma = 0;
    opt_table[OPT_IDX_MODIFIABLE].default_first.number = 0;
}

// Copies the current buffer's 'iminsert' to the global value.
void opt_iminsert_from_buffer(void)
{
    opt_global.p_imi = current_buffer->p_iminsert;
}

// Copies the current buffer's 'imsearch' to the global value.
void opt_imsearch_from_buffer(void)
{
    opt_global.p_ims = current_buffer->p_imsearch;
}

// The 'equalprg' in effect: the buffer's local one when not empty.
char_u *opt_equalprg_effective(void)
{
    if (current_buffer->p_equalprg != nullptr && *current_buffer->p_equalprg != 0)
        return current_buffer->p_equalprg;
    return opt_global.p_ep;
}

int opt_shortmess_has(int letter)
{
    const char *shm = opt_global.p_shm != nullptr ? (const char *)opt_global.p_shm : "filnxtToO";
    return strchr(shm, letter) != nullptr
           || (strchr(shm, 'a') != nullptr && strchr("rmfixlnw", letter) != nullptr);
}
