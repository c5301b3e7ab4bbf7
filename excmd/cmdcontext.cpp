// The completion context of one Ex command: parses the command just far
// enough (changing nothing) to know where the text to complete starts and
// what kind of name completes it, or where the next command starts.
#include "excmd/cmdcontext.h"

#include <cstring>

#include "core/charclass.h"
#include "core/option.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "editing/mapping.h"
#include "excmd/cmdtable.h"
#include "excmd/usercmd.h"
#include "pattern/regexp.h"
#include "platform/gui_menu.h"
#include "script/varcomplete.h"
#include "storage/autocmd.h"
#include "syntax/highlight.h"
#include "syntax/syncmd.h"

int16_t compl_highlight_words;

static int is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static int is_digit(int c) { return c >= '0' && c <= '9'; }
static int is_blank(int c) { return c == ' ' || c == '\t'; }

static char_u *skip_blanks_here(char_u *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

static char_u *skip_to_blank_here(char_u *p)
{
    while (*p != '\0' && !is_blank(*p))
        ++p;
    return p;
}

// The first unescaped delim from p on, or the end of the text.
static char_u *skip_to_delim(char_u *p, int delim)
{
    while (*p != '\0' && *p != delim) {
        if (*p == '\\' && p[1] != '\0')
            ++p;
        ++p;
    }
    return p;
}

// Passes a range; NULL when a mark or a pattern in it reaches the end.
static char_u *skip_range_text(char_u *p)
{
    while (*p != '\0' && std::strchr(" \t0123456789.$%'/?-+,;", *p) != nullptr) {
        if (*p == '\'') {
            if (*++p == '\0')
                return nullptr;
        } else if (*p == '/' || *p == '?') {
            int delim = *p++;
            p = skip_to_delim(p, delim);
            if (*p == '\0')
                return nullptr;
        }
        ++p;
    }
    while (*p == ':')
        p = skip_blanks_here(p + 1);
    return p;
}

// The first table row whose name begins with the len bytes at name.
static int find_command_row(const char_u *name, size_t len)
{
    for (int i = 0; i < EXCMD_COUNT; ++i)
        if (std::strncmp(excmd_table[i].name, reinterpret_cast<const char *>(name), len) == 0)
            return i;
    return EXCMD_NONE;
}

// The start of the last blank-separated word of the text from arg on.
static char_u *last_word(char_u *arg)
{
    char_u *p = arg + std::strlen(reinterpret_cast<char *>(arg));
    while (p != arg && !is_blank(*p))
        --p;
    if (is_blank(*p))
        ++p;
    return p;
}

// The "-attr" arguments and the name of ":command".
static char_u *command_cmd_context(expand_rec *xp, char_u *arg)
{
    while (*arg == '-') {
        ++arg;
        char_u *end = skip_to_blank_here(arg);
        if (*end == '\0') {
            char_u *eq = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(arg), '='));
            if (eq == nullptr) {
                xp->kind = XKIND_USER_CMD_FLAGS;
                xp->pattern = arg;
            } else if (eq - arg == 8 && std::strncmp(reinterpret_cast<char *>(arg), "complete", 8) == 0) {
                xp->kind = XKIND_USER_COMPLETE;
                xp->pattern = eq + 1;
            } else if (eq - arg == 5 && std::strncmp(reinterpret_cast<char *>(arg), "nargs", 5) == 0) {
                xp->kind = XKIND_USER_NARGS;
                xp->pattern = eq + 1;
            } else {
                xp->kind = XKIND_NOTHING;
            }
            return nullptr;
        }
        arg = skip_blanks_here(end);
    }
    char_u *end = arg;
    while (is_alpha(*end) || is_digit(*end))
        ++end;
    if (is_blank(*end))
        return skip_blanks_here(end);   // the replacement is a command
    xp->kind = XKIND_USER_COMMANDS;
    xp->pattern = arg;
    return nullptr;
}

// ":highlight [default] [link|clear] {group} [{group}]": group names, with
// the words at the first argument.
static void highlight_context(expand_rec *xp, char_u *arg)
{
    xp->kind = XKIND_HIGHLIGHT;
    xp->pattern = arg;
    compl_highlight_words = COMPL_HL_LINK | COMPL_HL_DEFAULT;
    char_u *p = skip_to_blank_here(arg);
    if (*p == '\0')
        return;
    // after "default" the word being typed may still be "link" or "clear"
    compl_highlight_words = COMPL_HL_LINK;
    if (std::strncmp("default", reinterpret_cast<char *>(arg), static_cast<size_t>(p - arg)) == 0) {
        arg = skip_blanks_here(p);
        xp->pattern = arg;
        p = skip_to_blank_here(arg);
        if (*p == '\0')
            return;
    }
    compl_highlight_words = 0;
    if (arg[0] == 'N' && arg[1] == 'i')
        hl_completion_animation();
    size_t n = static_cast<size_t>(p - arg);
    if (std::strncmp("link", reinterpret_cast<char *>(arg), n) == 0
        || std::strncmp("clear", reinterpret_cast<char *>(arg), n) == 0) {
        xp->pattern = skip_blanks_here(p);
        p = skip_to_blank_here(xp->pattern);
        if (*p != '\0') {   // past the first group of a link
            xp->pattern = skip_blanks_here(p);
            p = skip_to_blank_here(xp->pattern);
        }
    }
    if (*p != '\0')
        xp->kind = XKIND_NOTHING;
}

// ":autocmd" and ":doautocmd": an optional group, the events (after the
// last comma; group names too where a group may still come), the pattern
// (files for ":doautocmd") and then the command.
static char_u *autocmd_context(expand_rec *xp, char_u *arg, int doautocmd)
{
    autocmd_state.au_complete_groups = 0;
    char_u *start = arg;
    int group = au_take_group_argument(&arg);
    if (group == AU_GROUP_ERROR)
        return nullptr;
    if (*arg == '\0' && group != AU_GROUP_ALL && !is_blank(arg[-1])) {
        arg = start;   // only a group name so far
        group = AU_GROUP_ALL;
    }
    char_u *p = arg;
    for (; *p != '\0' && !is_blank(*p); ++p)
        if (*p == ',')
            arg = p + 1;
    if (*p == '\0') {
        autocmd_state.au_complete_groups = static_cast<int16_t>(group == AU_GROUP_ALL);
        xp->kind = XKIND_EVENT;
        xp->pattern = arg;
        return nullptr;
    }
    arg = skip_blanks_here(p);
    while (*arg != '\0' && (!is_blank(*arg) || arg[-1] == '\\'))
        ++arg;
    if (*arg != '\0')
        return arg;   // the command
    xp->kind = doautocmd ? XKIND_FILE : XKIND_NOTHING;
    return nullptr;
}

// A '/pattern/' argument of the include-search commands after an optional
// count; the text after it, or NULL (nothing to complete).
static char_u *include_search_context(char_u *arg)
{
    char_u *p = arg;
    while (is_digit(*p))
        ++p;
    p = skip_blanks_here(p);
    if (*p != '/')
        return nullptr;
    p = skip_to_delim(p + 1, '/');
    if (*p != '/')
        return nullptr;
    p = skip_blanks_here(p + 1);
    if (*p != '\0' && *p != '|' && *p != '"' && *p != '\n')
        return nullptr;
    return *p == '\0' ? nullptr : p;
}

// Commands whose argument (or its last word) is one kind of name.
struct simple_context_rec {
    int16_t command;
    int16_t kind;
    int16_t last_word;
};
static constexpr simple_context_rec simple_contexts[] = {
    {CMD_help, XKIND_HELP, 0},           {CMD_augroup, XKIND_AUGROUP, 0},
    {CMD_buffer, XKIND_BUFFER, 0},       {CMD_sbuffer, XKIND_BUFFER, 0},
    {CMD_checktime, XKIND_BUFFER, 0},    {CMD_bdelete, XKIND_BUFFER, 1},
    {CMD_bunload, XKIND_BUFFER, 1},      {CMD_bwipeout, XKIND_BUFFER, 1},
    {CMD_unlet, XKIND_VAR, 1},           {CMD_echohl, XKIND_HIGHLIGHT, 0},
    {CMD_delfunction, XKIND_USER_FUNC, 0}, {CMD_function, XKIND_USER_FUNC, 0},
    {CMD_delcommand, XKIND_USER_COMMANDS, 0}, {CMD_colorscheme, XKIND_COLORS, 0},
    {CMD_compiler, XKIND_COMPILER, 0},
};

// The state shared by the steps of excmd_completion_context.
struct cmd_context_state {
    expand_rec *xp;
    char_u *cmd;                // the command name
    char_u *p;                  // the text being looked at
    char_u *arg;                // the argument
    int idx;                    // the command's table row
    uint32_t flags;             // its EX_ flags
    int is_user;                // a user command
    int user_kind;              // its completion kind, 0 none
    char_u *user_arg;           // its completion function
    int user_sid;
    int forceit;                // a "!" after the name
    int usefilter;              // the argument is a filter command
    char_u *result;             // where the next command starts, NULL none
};

// Passes the colons, bars, blanks and range before the command name.
// Returns 0 when the text ends before a name or a comment or bar is found
// instead: st->result holds what to return.
static int ctx_skip_range(cmd_context_state *st, char_u *text)
{
    expand_rec *xp = st->xp;
    st->result = nullptr;
    char_u *p = text;
    while (*p == ' ' || *p == '\t' || *p == ':' || *p == '|')
        ++p;
    xp->pattern = p;
    if (*p == '\0')
        return 0;
    if (*p == '"') {
        xp->kind = XKIND_NOTHING;
        return 0;
    }
    p = skip_range_text(p);
    if (p == nullptr) {
        xp->kind = XKIND_NOTHING;
        return 0;
    }
    xp->pattern = p;
    if (*p == '\0')
        return 0;
    if (*p == '"') {
        xp->kind = XKIND_NOTHING;
        return 0;
    }
    if (*p == '|' || *p == '\n') {
        st->result = p + 1;
        return 0;
    }
    st->p = p;
    return 1;
}

// Finds the command's table row from its name. Returns 0 when there is no
// name or it is still being typed.
static int ctx_find_command(cmd_context_state *st)
{
    char_u *p = st->p;
    char_u *cmd = p;
    st->cmd = cmd;
    if (*p == 'k' && p[1] != 'e') {
        st->idx = CMD_k;
        ++p;
    } else {
        while (is_alpha(*p) || *p == '*')
            ++p;
        if (p == cmd && *p != '\0' && std::strchr("@*!=><&~#", *p) != nullptr)
            ++p;
        if (p == cmd) {
            st->xp->kind = XKIND_UNSUCCESSFUL;
            return 0;
        }
        st->idx = find_command_row(cmd, static_cast<size_t>(p - cmd));
        if (*cmd >= 'A' && *cmd <= 'Z')
            while (is_alpha(*p) || is_digit(*p) || *p == '*')
                ++p;
    }
    st->p = p;
    return !(*p == '\0' && (is_alpha(p[-1]) || is_digit(p[-1])));
}

// A name not in the table: a ":s" with flags or a user command. Returns 0
// when it is neither.
static int ctx_unlisted_command(cmd_context_state *st)
{
    char_u *cmd = st->cmd;
    if (cmd[0] == 's' && cmd[1] != '\0' && std::strchr("cgriI", cmd[1]) != nullptr) {
        st->idx = CMD_substitute;
        st->p = cmd + 1;
        return 1;
    }
    if (!(*cmd >= 'A' && *cmd <= 'Z')) {
        st->xp->kind = XKIND_UNSUCCESSFUL;
        return 0;
    }
    excmd_arg_rec ea{};
    ea.command_text = cmd;
    ea.command_index = EXCMD_NONE;
    int16_t full = 0;
    char_u *end = usercmd_find(&ea, cmd, &full);
    if (end == nullptr || ea.command_index == EXCMD_NONE) {
        st->xp->kind = XKIND_UNSUCCESSFUL;
        return 0;
    }
    st->p = end;
    st->flags = ea.arg_flags;
    usercmd_completion_of(&ea, &st->user_kind, &st->user_arg, &st->user_sid);
    st->is_user = 1;
    return 1;
}

// Finds the start of the argument: after a "!", a ":write >>", a filter
// "!" and the repeated "<" or ">".
static void ctx_find_argument(cmd_context_state *st)
{
    char_u *p = st->p;
    int idx = st->is_user ? EXCMD_NONE : st->idx;
    if (*p == '!') {
        st->forceit = 1;
        ++p;
    }
    char_u *arg = skip_blanks_here(p);
    if (idx == CMD_write || idx == CMD_update) {
        if (*arg == '>') {
            if (*++arg == '>')
                ++arg;
            arg = skip_blanks_here(arg);
        } else if (*arg == '!' && idx == CMD_write) {
            ++arg;
            st->usefilter = 1;
        }
    }
    if (idx == CMD_read) {
        st->usefilter = st->forceit;
        if (*arg == '!') {
            ++arg;
            st->usefilter = 1;
        }
    }
    if (idx == CMD_lshift || idx == CMD_rshift) {
        while (*arg == *st->cmd)
            ++arg;
        arg = skip_blanks_here(arg);
    }
    st->p = p;
    st->arg = arg;
}

// Passes a "+cmd" argument and finds a bar or comment ending the
// argument. Returns 0 when the completion is in the "+cmd", after the
// bar, in a comment, or the command takes no argument: st->result holds
// what to return.
static int ctx_find_argument_end(cmd_context_state *st)
{
    uint32_t flags = st->flags;
    char_u *arg = st->arg;
    st->result = nullptr;
    if ((flags & EX_PLUS_CMD_OK) && !st->usefilter && *arg == '+') {
        char_u *plus = arg + 1;
        while (*arg != '\0' && !(is_blank(*arg) && arg[-1] != '\\'))
            ++arg;
        if (*arg == '\0') {
            st->result = plus;
            return 0;
        }
        arg = skip_blanks_here(arg);
        st->arg = arg;
    }
    if ((flags & EX_BAR_SEPARATES) && !st->usefilter) {
        char_u *q = arg;
        if (!st->is_user && st->idx == CMD_redir && q[0] == '@' && q[1] == '"')
            q += 2;
        for (; *q != '\0'; ++q) {
            if (*q == 22) {   // CTRL-V
                if (q[1] != '\0')
                    ++q;
            } else if ((*q == '"' && !(flags & EX_QUOTE_LITERAL)) || *q == '|' || *q == '\n') {
                if (q == arg || q[-1] != '\\') {
                    if (*q == '|' || *q == '\n')
                        st->result = q + 1;
                    return 0;   // after a bar, or in a comment
                }
            }
        }
    }
    return (flags & EX_ARG_OK) || *arg == '\0' || std::strchr("|\"", *arg) != nullptr;
}

// A file name argument: the last name (the one in backquotes when one is
// open), or an environment variable after "$".
static void ctx_file_argument(cmd_context_state *st)
{
    expand_rec *xp = st->xp;
    int in_quote = 0;
    char_u *bow = nullptr;
    xp->pattern = skip_blanks_here(st->arg);
    for (char_u *q = xp->pattern; *q != '\0'; ++q) {
        if (*q == '\\' && q[1] != '\0') {
            ++q;
        } else if (*q == '`') {
            if (!in_quote) {
                xp->pattern = q;
                bow = q + 1;
            }
            in_quote = !in_quote;
        } else if (is_blank(*q) && (!(st->flags & EX_ONE_NAME) || st->usefilter)) {
            char_u *w = skip_blanks_here(q);
            if (in_quote)
                bow = w;
            else
                xp->pattern = w;
            q = w - 1;
        }
    }
    if (bow != nullptr && in_quote)
        xp->pattern = bow;
    xp->kind = XKIND_FILE;
    if (*xp->pattern == '$') {
        char_u *q = xp->pattern + 1;
        while (*q != '\0' && char_is_ident(*q))
            ++q;
        if (*q == '\0') {
            xp->kind = XKIND_ENVIRONMENT;
            ++xp->pattern;
            if (st->is_user && st->user_kind != XKIND_CUSTOM && st->user_kind != XKIND_CUSTOMLIST)
                st->user_kind = XKIND_ENVIRONMENT;
        }
    }
}

// The argument of a user command completes as its "-complete" says.
static char_u *ctx_user_command_argument(cmd_context_state *st)
{
    expand_rec *xp = st->xp;
    char_u *arg = st->arg;
    int user_kind = st->user_kind;
    if (user_kind == 0) {
        xp->kind = XKIND_NOTHING;
        return nullptr;
    }
    if (st->flags & EX_FILE_EXPAND) {
        xp->kind = static_cast<int16_t>(user_kind);
        return nullptr;
    }
    if (user_kind == XKIND_MENU) {
        menu_set_completion_context(xp, arg, 0, "popup");
        return nullptr;
    }
    if (user_kind == XKIND_COMMAND)
        return arg;
    if (user_kind == XKIND_MAPPING) {
        map_set_completion_context(xp, arg, 0, 0, 0, CMD_map);
        return nullptr;
    }
    xp->kind = static_cast<int16_t>(user_kind);
    xp->pattern = last_word(arg);
    xp->custom_func = st->user_arg;
    xp->custom_sid = static_cast<int32_t>(st->user_sid);
    return nullptr;
}

// ":global": the command after the pattern.
static char_u *global_context(char_u *arg)
{
    int delim = *arg;
    if (delim == '\0')
        return nullptr;
    char_u *q = skip_to_delim(arg + 1, delim);
    return *q != '\0' ? q + 1 : nullptr;
}

// ":substitute" and ":&": the next command after the pattern, the
// replacement and the flags.
static char_u *substitute_context(char_u *arg, int idx)
{
    int delim = *arg;
    if (delim != '\0' && idx == CMD_substitute) {
        char_u *q = regex_skip_pattern(arg + 1, delim, opt_global.p_magic, nullptr);
        if (*q != delim)
            return nullptr;
        q = skip_to_delim(q + 1, delim);
        if (*q == '\0')
            return nullptr;
        arg = q + 1;
    }
    while (*arg != '\0' && std::strchr("|\"#", *arg) == nullptr)
        ++arg;
    return *arg != '\0' ? arg : nullptr;
}

// ":match {group} /pattern/": a group name, then the next command.
static char_u *match_context(expand_rec *xp, char_u *arg)
{
    if (*arg == '\0' || std::strchr("|\"\n", *arg) != nullptr) {
        xp->kind = XKIND_NOTHING;
        return *arg == '|' || *arg == '\n' ? arg + 1 : nullptr;
    }
    xp->kind = XKIND_HIGHLIGHT;
    compl_highlight_words = 0;
    xp->pattern = arg;
    char_u *q = skip_to_blank_here(arg);
    if (*q == '\0')
        return nullptr;
    xp->kind = XKIND_NOTHING;
    q = skip_blanks_here(q);
    int delim = *q;
    if (delim == '\0')
        return nullptr;
    q = skip_to_delim(q + 1, delim);
    if (*q == '\0')
        return nullptr;
    q = skip_blanks_here(q + 1);
    return *q == '|' || *q == '\n' ? q + 1 : nullptr;
}

// The argument of a built-in command completes by what the command takes:
// one call per kind of command.
static char_u *ctx_command_argument(expand_rec *xp, int idx, char_u *arg, int forceit)
{
    for (const simple_context_rec &sc : simple_contexts) {
        if (sc.command == idx) {
            xp->kind = sc.kind;
            xp->pattern = sc.last_word ? last_word(arg) : arg;
            compl_highlight_words = 0;
            return nullptr;
        }
    }
    switch (idx) {
    case CMD_aboveleft: case CMD_argdo: case CMD_belowright: case CMD_botright: case CMD_browse:
    case CMD_bufdo: case CMD_confirm: case CMD_debug: case CMD_folddoopen: case CMD_folddoclosed:
    case CMD_hide: case CMD_keepmarks: case CMD_keepjumps: case CMD_keepalt: case CMD_leftabove:
    case CMD_lockmarks: case CMD_rightbelow: case CMD_sandbox: case CMD_silent: case CMD_tab:
    case CMD_topleft: case CMD_verbose: case CMD_vertical: case CMD_windo:
        return arg;
    case CMD_djump: case CMD_dlist: case CMD_dsearch: case CMD_dsplit: case CMD_ijump: case CMD_ilist:
    case CMD_isearch: case CMD_isplit: case CMD_psearch:
        return include_search_context(arg);
    case CMD_global: case CMD_vglobal:
        return global_context(arg);
    case CMD_and: case CMD_substitute:
        return substitute_context(arg, idx);
    case CMD_match:
        return match_context(xp, arg);
    case CMD_call: case CMD_echo: case CMD_echoerr: case CMD_echomsg: case CMD_echon: case CMD_elseif:
    case CMD_execute: case CMD_for: case CMD_if: case CMD_let: case CMD_return: case CMD_while:
        expr_completion_context(xp, arg, idx);
        return nullptr;
    case CMD_bang:
        // The first word is a command found along $PATH, the others files.
        if (xp->kind == XKIND_FILE && xp->pattern == skip_blanks_here(arg))
            xp->kind = XKIND_SHELLCMD;
        return nullptr;
    case CMD_cd: case CMD_chdir: case CMD_lcd: case CMD_lchdir:
        if (xp->kind == XKIND_FILE)
            xp->kind = XKIND_DIR;
        return nullptr;
    case CMD_autocmd: case CMD_doautocmd:
        return autocmd_context(xp, arg, idx == CMD_doautocmd);
    case CMD_highlight:
        highlight_context(xp, arg);
        return nullptr;
    case CMD_syntax:
        syn_set_completion_context(xp, arg);
        return nullptr;
    case CMD_command:
        return command_cmd_context(xp, arg);
    case CMD_tag: case CMD_stag: case CMD_ptag: case CMD_ltag: case CMD_tjump: case CMD_stjump:
    case CMD_ptjump: case CMD_tselect: case CMD_stselect: case CMD_ptselect:
        xp->kind = opt_global.p_wop != nullptr && *opt_global.p_wop != '\0' ? XKIND_TAG_LISTFILES : XKIND_TAG;
        xp->pattern = arg;
        return nullptr;
    case CMD_set:
        opt_set_completion_context(0, arg, xp);
        return nullptr;
    case CMD_setglobal:
        opt_set_completion_context(OPT_GLOBAL, arg, xp);
        return nullptr;
    case CMD_setlocal:
        opt_set_completion_context(OPT_LOCAL, arg, xp);
        return nullptr;
    case CMD_map: case CMD_noremap: case CMD_nmap: case CMD_nnoremap: case CMD_vmap: case CMD_vnoremap:
    case CMD_omap: case CMD_onoremap: case CMD_imap: case CMD_inoremap: case CMD_cmap: case CMD_cnoremap:
        map_set_completion_context(xp, arg, forceit, 0, 0, idx);
        return nullptr;
    case CMD_unmap: case CMD_nunmap: case CMD_vunmap: case CMD_ounmap: case CMD_iunmap: case CMD_cunmap:
        map_set_completion_context(xp, arg, forceit, 0, 1, idx);
        return nullptr;
    case CMD_abbreviate: case CMD_noreabbrev: case CMD_iabbrev: case CMD_inoreabbrev: case CMD_cabbrev:
    case CMD_cnoreabbrev:
        map_set_completion_context(xp, arg, forceit, 1, 0, idx);
        return nullptr;
    case CMD_unabbreviate: case CMD_iunabbrev: case CMD_cunabbrev:
        map_set_completion_context(xp, arg, forceit, 1, 1, idx);
        return nullptr;
    case CMD_menu: case CMD_noremenu: case CMD_amenu: case CMD_anoremenu: case CMD_nmenu: case CMD_nnoremenu:
    case CMD_omenu: case CMD_onoremenu: case CMD_imenu: case CMD_inoremenu: case CMD_cmenu:
    case CMD_cnoremenu: case CMD_vmenu: case CMD_vnoremenu: case CMD_tmenu: case CMD_unmenu:
    case CMD_aunmenu: case CMD_nunmenu: case CMD_ounmenu: case CMD_iunmenu: case CMD_cunmenu:
    case CMD_vunmenu: case CMD_tunmenu: case CMD_emenu: case CMD_popup: case CMD_tearoff:
    case CMD_xmenu: case CMD_xnoremenu: case CMD_xunmenu: case CMD_smenu: case CMD_snoremenu:
    case CMD_sunmenu:
        menu_set_completion_context(xp, arg, forceit, excmd_table[idx].name);
        return nullptr;
    default:
        return nullptr;
    }
}

char_u *excmd_completion_context(expand_rec *xp, char_u *text)
{
    xp->kind = XKIND_COMMAND;
    xp->pattern = text;
    cmd_context_state st{};
    st.xp = xp;
    if (!ctx_skip_range(&st, text))
        return st.result;
    if (!ctx_find_command(&st))
        return nullptr;
    if (st.idx == EXCMD_NONE && !ctx_unlisted_command(&st))
        return nullptr;
    if (!st.is_user)
        st.flags = excmd_table[st.idx].flags;
    xp->kind = XKIND_NOTHING;
    ctx_find_argument(&st);
    if (!ctx_find_argument_end(&st))
        return st.result;

    xp->pattern = last_word(st.arg);
    if (st.flags & EX_FILE_EXPAND)
        ctx_file_argument(&st);
    if (st.is_user)
        return ctx_user_command_argument(&st);
    return ctx_command_argument(xp, st.idx, st.arg, st.forceit);
}
