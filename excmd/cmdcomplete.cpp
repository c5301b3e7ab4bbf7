// Command-line completion: works out what is being completed at the
// cursor, collects the matching names of that kind, puts one of them, their
// longest common part or all of them into the line, and lists them (also
// for expand(), glob() and globpath()).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/input.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/mapping.h"
#include "platform/gui_menu.h"
#include "platform/os_entry.h"
#include "excmd/bufcmds.h"
#include "excmd/cmdcontext.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/tags.h"
#include "excmd/usercmd.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "script/evalsvc.h"
#include "script/funcs.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "script/varcomplete.h"
#include "storage/autocmd.h"
#include "syntax/highlight.h"
#include "syntax/syncmd.h"

// The longest directory and pattern tried for a command along $PATH.
constexpr size_t SHELLCMD_PATH_MAX = 4096;

static const char_u *text_of(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Lengths here are counted in bytes; str_cells() is what gives the width on the screen.
static size_t slen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// A match_count of -1 means that nothing has been collected yet, while 0 means a collection ran
// and found nothing. The functions below test for -1 to decide whether to work out the context and
// collect. The kind and the pattern are not set here; cmdline_set_expand_context() fills them in.
void expand_rec_init(expand_rec *xp)
{
    xp->custom_func = nullptr;
    xp->custom_sid = 0;
    xp->backslash_mode = 0;
    xp->match_count = -1;
    xp->matches = nullptr;
}

// Puts the record back to "nothing collected", so the next step collects afresh. A repeated call
// does nothing, because match_count is then -1. The context (kind and pattern) stays as it was.
void expand_cleanup(expand_rec *xp)
{
    if (xp->match_count >= 0) {
        wild_free_names(xp->match_count, xp->matches);
        // A count of 0 can still come with an array, which is released here as a whole.
        if (xp->match_count == 0)
            mem_free(xp->matches);
        xp->matches = nullptr;
        xp->match_count = -1;
    }
}

// These kinds are matched with file wildcards: compl_text_to_pattern() gives them a trailing "*"
// instead of turning the text into a regular expression. Buffer names do not belong here, as they
// are matched by regular expression.
static int is_file_kind(int kind) { return kind == XKIND_FILE || kind == XKIND_DIR || kind == XKIND_SHELLCMD; }

// ---- The context ----

void cmdline_set_expand_context(expand_rec *xp)
{
    cmdline_state_rec *st = &cmdline_state;
    // Of the typed lines only ":", ">" and "=" lines have something to complete. A line read in
    // input mode brings its own kind, which the next test picks up.
    if (st->first_char != ':' && st->first_char != '>' && st->first_char != '=' && !st->input_mode) {
        xp->kind = XKIND_NOTHING;
        return;
    }
    // In input mode the whole line is the text to complete, so the pattern starts at its first
    // byte. The id of the running script is noted so that call_user_completion() can run the
    // function under it later.
    if (st->input_mode) {
        xp->kind = st->input_complete_kind;
        xp->pattern = st->text;
        xp->custom_func = st->input_complete_arg;
        xp->custom_sid = current_script_id;
        return;
    }
    // The text is cut at the cursor while the context is worked out.
    char_u saved = st->text[st->cursor];
    // The context functions read up to a NUL, so text after the cursor must not be seen. The byte
    // has to be put back on the way out: the pattern may point into this same buffer, and from
    // then on it runs past the cursor. Users of the pattern therefore take its length from the
    // cursor position.
    st->text[st->cursor] = '\0';
    if (st->first_char == '=') {
        expr_completion_context(xp, st->text, EXCMD_NONE);
    } else {
        char_u *p = st->text;
        // Each call returns the place to go on from, or null once the context is settled, so the
        // last call decides the kind and the pattern.
        while ((p = excmd_completion_context(xp, p)) != nullptr) {}
    }
    st->text[st->cursor] = saved;
}

// Whether matches are listed by their last component: file kinds whose
// completed text has a directory part without wildcards.
static int show_tail_wanted(expand_rec *xp)
{
    if (!is_file_kind(xp->kind))
        return 0;
    char_u *end = path_tail(xp->pattern);
    if (end == xp->pattern)
        return 0;
    for (char_u *s = xp->pattern; s < end; ++s) {
        // A wildcard behind a backslash is an ordinary character and does not count.
        if (*s == '\\' && s[1] != '\0')
            ++s;
        else if (*s == '*' || *s == '?' || *s == '[')
            return 0;
    }
    return 1;
}

// Returns a pointer into the match, not a copy. The tail only moves on when a further byte follows
// a separator, so a trailing separator stays with its name: "src/core/" gives "core/" and not an
// empty string.
char_u *compl_match_display_tail(char_u *match)
{
    char_u *tail = match;
    int had_sep = 0;
    for (char_u *p = match; *p != '\0'; ++p) {
        if (had_sep && !path_is_separator(*p)) {
            tail = p;
            had_sep = 0;
        }
        // An escaped byte is stepped over, so a blank or separator behind a backslash does not
        // start a new component.
        if (*p == '\\' && p[1] != '\0')
            ++p;
        else if (path_is_separator(*p))
            had_sep = 1;
    }
    return tail;
}

// ---- Patterns ----

char_u *compl_text_to_pattern(int len, int kind, const char_u *text)
{
    // The result is newly allocated and the caller frees it; null means out of memory. Only the
    // first len bytes of the text are used, since the text usually runs on behind the cursor. A
    // file kind turns "ma" into "ma*", a name kind turns it into the anchored regular expression
    // "^ma".
    if (len < 0)
        len = 0;
    size_t n = static_cast<size_t>(len);
    if (is_file_kind(kind)) {
        char_u *pat = static_cast<char_u *>(lalloc(static_cast<uint32_t>(n + 5), 1));
        if (pat == nullptr)
            return nullptr;
        std::memcpy(pat, text, n);
        pat[n] = '\0';
        int add_star = 1;
        // "~us" has no separator yet, so it names a home directory and a star would spoil it.
        // "~/sr" does have one and becomes "~/sr*".
        if (text[0] == '~') {
            int has_sep = 0;
            for (size_t i = 0; i < n; ++i)
                if (path_is_separator(text[i]))
                    has_sep = 1;
            if (!has_sep)
                add_star = 0;   // a home directory
        }
        // A text that already ends in a star needs no second one.
        if (n > 0 && pat[n - 1] == '*')
            add_star = 0;
        // A "$" in the last component may begin a variable name, which a star would become
        // attached to. Only the tail counts: "$HOME/sr" still becomes "$HOME/sr*".
        char_u *tail = path_tail(pat);
        for (char_u *p = tail; *p != '\0'; ++p)
            if (*p == '$')
                add_star = 0;
        // Text with a backtick is a command to run, wherever the backtick stands, so nothing may
        // be added to it.
        for (char_u *p = pat; *p != '\0'; ++p)
            if (*p == '`')
                add_star = 0;
        if (add_star) {
            pat[n] = '*';
            pat[n + 1] = '\0';
        }
        return pat;
    }
    // These go on as typed, because their collectors do the rest: collect_runtime_names() adds its
    // own star and ending, and the help lookup takes the plain text. A tag text starting with "/"
    // is already a pattern, so it gets no "^".
    if (kind == XKIND_HELP || kind == XKIND_COLORS || kind == XKIND_COMPILER || (kind == XKIND_TAG && text[0] == '/'))
        return str_dup_len(static_cast<uint32_t>(n), text);
    int custom = kind == XKIND_CUSTOM || kind == XKIND_CUSTOMLIST;
    // Room for the "^", the text and the NUL, plus one for each byte that turns into two. The
    // buffer text "a.c*" becomes "^a\.c.*": 4 + 2 + 2 gives 8, exactly the seven bytes and the
    // NUL. A new two-byte translation in the loop below must be counted here as well.
    size_t size = n + 2;
    for (size_t i = 0; i < n; ++i)
        if (text[i] == '*' || text[i] == '~' || (kind == XKIND_BUFFER && text[i] == '.') || (custom && text[i] == '\\'))
            ++size;
    char_u *pat = static_cast<char_u *>(lalloc(static_cast<uint32_t>(size + 1), 1));
    if (pat == nullptr)
        return nullptr;
    size_t o = 0;
    pat[o++] = '^';
    for (size_t i = 0; i < n; ++i) {
        // A backslash at the very end has nothing to escape and ends the loop. The byte after any
        // other one still goes through the translation below, so "\*" also comes out as ".*". For
        // the custom kinds a backslash is ordinary text and is kept, escaped.
        if (text[i] == '\\' && !custom && ++i == n)
            break;   // the backslash is dropped, the byte after it taken as it comes
        int c = text[i];
        if (c == '*') {
            pat[o++] = '.';
            pat[o++] = '*';
        } else if (c == '?') {
            pat[o++] = '.';
        } else if (c == '~' || (kind == XKIND_BUFFER && c == '.') || (custom && c == '\\')) {
            // These bytes have a meaning of their own in a magic pattern, so they get a backslash
            // to match themselves. The "." is only escaped for buffer names, where it is common;
            // for other kinds it still matches any character.
            pat[o++] = '\\';
            pat[o++] = static_cast<char_u>(c);
        } else {
            pat[o++] = static_cast<char_u>(c);
        }
    }
    pat[o] = '\0';
    return pat;
}

// ---- Collecting the matches ----

typedef char_u *(*name_source_fn)(expand_rec *xp, int idx);

// A name source is called with 0, 1, 2 and so on until it returns null; an empty name is skipped.
// The built-in commands take the indexes below EXCMD_COUNT, and the user commands follow, numbered
// from 0 again for their own source.
static char_u *command_name_source(expand_rec *xp, int idx)
{
    if (idx < EXCMD_COUNT)
        return const_cast<char_u *>(text_of(excmd_table[idx].name));
    return usercmd_name_source(xp, idx - EXCMD_COUNT);
}

static char_u *env_name_source(expand_rec *, int idx)
{
    return env_nth_name(idx);
}

// The group names come first and the extra words after them. Group ids start at 1 while the index
// starts at 0, hence the +1. With 40 groups, index 39 is group id 40 and index 40 is "link".
static char_u *highlight_name_source(expand_rec *, int idx)
{
    if (idx < highlight_state.hl_groups.count)
        return const_cast<char_u *>(hl_group_name_by_id(idx + 1));
    idx -= highlight_state.hl_groups.count;
    static const char *const words[] = {"link", "clear", "default"};
    // "link" and "clear" depend on one bit of compl_highlight_words, "default" on the other. Null
    // both refuses a word and ends the enumeration.
    if (idx >= 3 || !(compl_highlight_words & (idx < 2 ? COMPL_HL_LINK : COMPL_HL_DEFAULT)))
        return nullptr;   // only where the context allows them
    return const_cast<char_u *>(text_of(words[idx]));
}

static char_u *event_name_source(expand_rec *, int idx) { return au_complete_event_name(idx); }

static char_u *augroup_name_source(expand_rec *, int idx) { return au_complete_group_name(idx); }

static char_u *syntax_cmd_source(expand_rec *, int idx) { return syn_completion_name(idx); }

// A row ties a kind to the function that enumerates its names. Its ignore_case replaces the guess
// that collect_matches() makes from the pattern. A new kind whose names can be enumerated by index
// needs only a row here.
struct name_source_rec {
    int16_t kind;
    name_source_fn source;
    int16_t ignore_case;
};

// The generic name sources by kind.
static const name_source_rec name_sources[] = {
    {XKIND_COMMAND, command_name_source, 0},
    {XKIND_USER_COMMANDS, usercmd_name_source, 0},
    {XKIND_USER_CMD_FLAGS, usercmd_attr_name_source, 0},
    {XKIND_USER_NARGS, usercmd_nargs_source, 0},
    {XKIND_USER_COMPLETE, usercmd_complete_name_source, 0},
    {XKIND_VAR, varname_completion_next, 0},
    {XKIND_FUNCTION, func_name_completion, 0},
    {XKIND_USER_FUNC, user_func_name_completion, 0},
    {XKIND_EXPRESSION, expr_name_completion, 0},
    {XKIND_SYNTAX, syntax_cmd_source, 1},
    {XKIND_HIGHLIGHT, highlight_name_source, 1},
    {XKIND_ENVIRONMENT, env_name_source, 1},
    {XKIND_EVENT, event_name_source, 1},
    {XKIND_AUGROUP, augroup_name_source, 1},
    {XKIND_MENU, menu_complete_submenu_name, 0},
    {XKIND_MENUNAMES, menu_complete_item_name, 0},
};

// A copy of s with a backslash before every byte of chars.
static char_u *escaped_copy(const char_u *s, const char *chars)
{
    size_t n = 0;
    for (const char_u *p = s; *p != '\0'; ++p)
        n += std::strchr(chars, *p) != nullptr ? 2 : 1;
    char_u *r = static_cast<char_u *>(lalloc(static_cast<uint32_t>(n + 1), 1));
    if (r == nullptr)
        return nullptr;
    size_t o = 0;
    for (const char_u *p = s; *p != '\0'; ++p) {
        if (std::strchr(chars, *p) != nullptr)
            r[o++] = '\\';
        r[o++] = *p;
    }
    r[o] = '\0';
    return r;
}

// qsort() hands over pointers to the array elements, which are pointers themselves, hence the
// double indirection. The order is by byte value, so upper case sorts before lower case.
static int compare_strings(const void *a, const void *b)
{
    return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// Two passes over a name source: counting, then storing escaped copies of
// the names the pattern matches, sorted. 0 when out of memory.
static int generic_collect(expand_rec *xp, regmatch_rec *rm, int *count, char_u ***matches, name_source_fn source)
{
    // Counting first allows one allocation of the exact size. The source is asked for everything
    // twice, so it has to give the same names for the same indexes; the checks in the second pass
    // cover the case that it does not.
    int n = 0;
    char_u **list = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        int k = 0;
        for (int idx = 0;; ++idx) {
            char_u *name = source(xp, idx);
            if (name == nullptr)
                break;
            if (*name == '\0' || !regex_match_in_string(rm, name, 0))
                continue;
            // The bound keeps a source that yields more names in the second pass from writing past
            // the array.
            if (pass == 1 && k < n) {
                char_u *copy = escaped_copy(name, " \t\\.");
                // Out of memory ends the pass early with k below n, and what has been stored so
                // far is still returned.
                if (copy == nullptr)
                    break;
                // A final byte 0x01 from the menu source becomes a "." here. This has to come
                // after the escaping, which would put a backslash before a "." that was already
                // there.
                if (xp->kind == XKIND_MENUNAMES) {
                    size_t l = slen(copy);
                    if (l > 0 && copy[l - 1] == 0x01)
                        copy[l - 1] = '.';
                }
                list[k] = copy;
            }
            ++k;
        }
        if (pass == 0) {
            // No match is a success. The caller's count and array are left alone, which relies on
            // collect_matches() having set them to 0 and null.
            if (k == 0)
                return 1;
            n = k;
            list = static_cast<char_u **>(lalloc(static_cast<uint32_t>(sizeof(char_u *) * static_cast<size_t>(n)), 1));
            if (list == nullptr)
                return 0;
            std::memset(list, 0, sizeof(char_u *) * static_cast<size_t>(n));
        } else if (k < n) {
            n = k;   // the source changed between the passes
        }
    }
    // Closes up any gaps, so that the array handed out holds no null entries.
    int stored = 0;
    for (int i = 0; i < n; ++i)
        if (list[i] != nullptr)
            list[stored++] = list[i];
    if (stored == 0) {
        mem_free(list);
        return 1;
    }
    // Menu names stay in the order in which the menu source gives them.
    if (xp->kind != XKIND_MENU && xp->kind != XKIND_MENUNAMES)
        std::qsort(list, static_cast<size_t>(stored), sizeof(char_u *), compare_strings);
    *matches = list;
    *count = stored;
    return 1;
}

// Calls the completion function of the "custom" kinds with the typed
// text, the command line and the cursor; the result (free it with
// clear_tv), or a value of type TV_UNKNOWN.
static tv_rec call_user_completion(expand_rec *xp)
{
    // The function gets three strings: the text being completed, the whole command line and the
    // cursor position as a decimal byte offset. Without a function name, without memory or when
    // the call fails, the value comes back as TV_UNKNOWN.
    tv_rec rettv = {};
    if (xp->custom_func == nullptr || *xp->custom_func == '\0')
        return rettv;
    cmdline_state_rec *st = &cmdline_state;
    st->text[st->length] = '\0';
    char_u numbuf[24];
    std::snprintf(reinterpret_cast<char *>(numbuf), sizeof numbuf, "%d", static_cast<int>(st->cursor));
    // The function may use the command line itself, and xp->pattern can point into that buffer.
    // The arguments are therefore copies, and the command-line state is saved before the call and
    // restored after it.
    char_u *line = str_dup(st->text);
    char_u *lead = str_dup(xp->pattern);
    if (line == nullptr || lead == nullptr) {
        mem_free(line);
        mem_free(lead);
        return rettv;
    }
    char_u *args[3] = {lead, line, numbuf};
    cmdline_state_rec saved;
    cmdline_state_save(&saved);
    int32_t saved_sid = current_script_id;
    // The function runs under the script id recorded along with it, not under that of whatever
    // script is active now. The old id has to be put back whether or not the call worked.
    current_script_id = xp->custom_sid;
    if (!script_call_function(xp->custom_func, 3, args, 0, &rettv))
        rettv.type = TV_UNKNOWN;
    current_script_id = saved_sid;
    cmdline_state_restore(&saved);
    mem_free(line);
    mem_free(lead);
    return rettv;
}

// "custom": the lines of the returned String that the pattern matches.
static int collect_custom(expand_rec *xp, regmatch_rec *rm, int *count, char_u ***matches)
{
    tv_rec tv = call_user_completion(xp);
    if (tv.type != TV_STRING) {
        clear_tv(&tv);
        return tv.type == TV_UNKNOWN ? 0 : 1;
    }
    const char_u *s = tv.vval.string != nullptr ? tv.vval.string : text_of("");
    // With nothing typed before the cursor every line is kept, without trying the pattern.
    int typed_empty = *xp->pattern == '\0' || xp->pattern >= cmdline_state.text + cmdline_state.cursor;
    // One more than the number of newlines is an upper bound for the lines: "ab\ncd\n" gets three
    // slots and uses two.
    int n = 1;
    for (const char_u *p = s; *p != '\0'; ++p)
        if (*p == '\n')
            ++n;
    char_u **list = static_cast<char_u **>(lalloc(static_cast<uint32_t>(sizeof(char_u *) * static_cast<size_t>(n)), 1));
    if (list == nullptr) {
        clear_tv(&tv);
        return 0;
    }
    int k = 0;
    // A newline at the end adds no empty last name, because the loop stops at the NUL right behind
    // it. An empty line in the middle is treated like any other line.
    for (const char_u *p = s; *p != '\0';) {
        const char_u *e = p;
        while (*e != '\0' && *e != '\n')
            ++e;
        char_u *line = str_dup_len(static_cast<uint32_t>(e - p), p);
        if (line != nullptr) {
            if (typed_empty || regex_match_in_string(rm, line, 0))
                list[k++] = line;
            else
                mem_free(line);
        }
        p = *e == '\n' ? e + 1 : e;
    }
    // The list holds copies of the lines, so the value can go before the list is handed out.
    clear_tv(&tv);
    if (k == 0) {
        mem_free(list);
        return 1;
    }
    *matches = list;
    *count = k;
    return 1;
}

// "customlist": every String item of the returned List, unfiltered.
static int collect_customlist(expand_rec *xp, int *count, char_u ***matches)
{
    // The function is expected to do its own filtering, as it received the typed text. Anything
    // but a List counts as a failed collection, while a List without a String item is a success
    // with no matches.
    tv_rec tv = call_user_completion(xp);
    if (tv.type != TV_LIST || tv.vval.list == nullptr) {
        clear_tv(&tv);
        return 0;
    }
    list_rec *l = tv.vval.list;
    int n = 0;
    for (list_item_rec *li = l->first; li != nullptr; li = li->next)
        if (li->value.type == TV_STRING)
            ++n;
    if (n > 0) {
        char_u **list = static_cast<char_u **>(lalloc(static_cast<uint32_t>(sizeof(char_u *) * static_cast<size_t>(n)), 1));
        if (list == nullptr) {
            clear_tv(&tv);
            return 0;
        }
        int k = 0;
        for (list_item_rec *li = l->first; li != nullptr && k < n; li = li->next) {
            if (li->value.type != TV_STRING)
                continue;
            // An item with a null string is kept as an empty name, so the copies do not depend on
            // the List, which is released below.
            char_u *copy = str_dup(li->value.vval.string != nullptr ? li->value.vval.string : text_of(""));
            if (copy != nullptr)
                list[k++] = copy;
        }
        if (k == 0)
            mem_free(list);
        else {
            *matches = list;
            *count = k;
        }
    }
    clear_tv(&tv);
    return 1;
}

// Executable files and directories along $PATH (only "." for a name
// starting with "./" or "../"), stored without their directory.
static int collect_shell_commands(const char_u *pattern, int *count, char_u ***matches)
{
    // The caller's pattern stays untouched; the work is done on a copy. A name found in several
    // directories is stored once for each of them, as nothing removes duplicates.
    char_u *pat = str_dup(pattern);
    if (pat == nullptr)
        return 0;
    // "\ " stands for a blank.
    char_u *d = pat;
    // The text only gets shorter, so it can be rewritten in place.
    for (const char_u *s = pat; *s != '\0'; ++s) {
        if (*s == '\\' && s[1] == ' ')
            ++s;
        *d++ = *s;
    }
    *d = '\0';
    const char *path;
    if (pat[0] == '.' && (path_is_separator(pat[1]) || (pat[1] == '.' && path_is_separator(pat[2]))))
        path = ".";
    else
        path = std::getenv("PATH");
    if (path == nullptr)
        path = "";
    grow_array_rec ga;
    grow_array_init_sized(sizeof(char_u *), 10, &ga);
    size_t patlen = slen(pat);
    // An interrupt ends the search, and the names found up to then are still returned.
    for (const char *p = path; *p != '\0' && !interrupt_flag;) {
        const char *e = std::strchr(p, PATH_LIST_SEP);
        size_t dlen = e != nullptr ? static_cast<size_t>(e - p) : std::strlen(p);
        // An entry that would make the joined name too long is skipped, and the search goes on
        // with the next one.
        if (dlen + 1 + patlen <= SHELLCMD_PATH_MAX) {
            char_u *full = static_cast<char_u *>(lalloc(static_cast<uint32_t>(dlen + patlen + 2), 1));
            if (full == nullptr)
                break;
            std::memcpy(full, p, dlen);
            // off is the length of the part to cut from each match. For "/usr/bin" and "gr*" the
            // joined pattern is "/usr/bin/gr*" and off is 9, so "/usr/bin/grep" is stored as
            // "grep". The cut assumes that matches begin with the directory as it is written here.
            size_t off = dlen;
            if (dlen > 0 && !path_is_separator(full[dlen - 1]))
                full[off++] = '/';
            std::memcpy(full + off, pat, patlen + 1);
            if (dlen == 0)   // an empty entry is the current directory
                std::memmove(full, full + off, patlen + 1), off = 0;
            char_u **found = nullptr;
            int nfound = 0;
            wild_expand_names(1, WILD_FILES | WILD_DIRS | WILD_EXEC | WILD_SILENT | WILD_ADD_SLASH, &found, &nfound,
                              &full);
            for (int i = 0; i < nfound; ++i) {
                // A match no longer than the directory part would leave an empty name, so it is
                // dropped.
                if (slen(found[i]) > off && grow_array_reserve(1, &ga)) {
                    char_u *name = str_dup(found[i] + off);
                    if (name != nullptr)
                        static_cast<char_u **>(ga.data)[ga.count++] = name;
                }
            }
            wild_free_names(nfound, found);
            mem_free(full);
        }
        if (e == nullptr)
            break;
        p = e + 1;
    }
    mem_free(pat);
    // When nothing was found the array is released here; otherwise its storage passes to the
    // caller as the match array.
    if (ga.count == 0) {
        grow_array_clear(&ga);
        return 1;
    }
    *matches = static_cast<char_u **>(ga.data);
    *count = ga.count;
    return 1;
}

// Expands the pattern in each directory of a comma-separated list. The names come back as one
// newly allocated string, separated by newlines in the order of the list, and the caller frees it.
// Null means that nothing matched.
char_u *path_list_glob(const char_u *pattern, const char_u *path_list)
{
    grow_array_rec out;
    grow_array_init_sized(1, 100, &out);
    size_t patlen = slen(pattern);
    for (const char_u *p = path_list; *p != '\0';) {
        const char_u *e = p;
        while (*e != '\0' && *e != ',')
            ++e;
        size_t dlen = static_cast<size_t>(e - p);
        if (dlen + 1 + patlen < SHELLCMD_PATH_MAX) {
            char_u *full = static_cast<char_u *>(lalloc(static_cast<uint32_t>(dlen + patlen + 2), 1));
            if (full != nullptr) {
                std::memcpy(full, p, dlen);
                size_t off = dlen;
                // An empty entry gets no slash, so the pattern is then used relative to the
                // current directory.
                if (dlen > 0 && !path_is_separator(full[dlen - 1]))
                    full[off++] = '/';
                std::memcpy(full + off, pattern, patlen + 1);
                char_u **found = nullptr;
                int nfound = 0;
                wild_expand_names(1, WILD_FILES | WILD_DIRS | WILD_SILENT, &found, &nfound, &full);
                for (int i = 0; i < nfound; ++i) {
                    size_t l = slen(found[i]);
                    // Space for the name and its newline is reserved together, so both appends
                    // fit. A name for which there is no room is left out whole.
                    if (grow_array_reserve(static_cast<int>(l + 1), &out)) {
                        std::memcpy(static_cast<char_u *>(out.data) + out.count, found[i], l);
                        out.count += static_cast<int>(l);
                        static_cast<char_u *>(out.data)[out.count++] = '\n';
                    }
                }
                wild_free_names(nfound, found);
                mem_free(full);
            }
        }
        p = *e == ',' ? e + 1 : e;
    }
    if (out.count == 0) {
        grow_array_clear(&out);
        return nullptr;
    }
    // The newline after the last name becomes the terminating NUL, so "a\nb\n" is returned as
    // "a\nb" and no extra space is needed.
    static_cast<char_u *>(out.data)[out.count - 1] = '\0';
    return static_cast<char_u *>(out.data);
}

// Colour-scheme or compiler names: the ".jub" files of that directory
// along 'runtimepath'.
static int collect_runtime_names(const char *dir, const char_u *typed, int *count, char_u ***matches)
{
    // The 8 covers the "/", the five bytes of "*.jub" and the NUL. Typing "de" for the colors
    // directory gives "colors/de*.jub".
    size_t n = std::strlen(dir) + slen(typed) + 8;
    char_u *pat = static_cast<char_u *>(lalloc(static_cast<uint32_t>(n), 1));
    if (pat == nullptr)
        return 0;
    std::snprintf(reinterpret_cast<char *>(pat), n, "%s/%s*.jub", dir, reinterpret_cast<const char *>(typed));
    char_u *all = path_list_glob(pat, opt_global.p_rtp != nullptr ? opt_global.p_rtp : text_of(""));
    mem_free(pat);
    // No file found is a success with no names; only failing to build the pattern counts as an
    // error.
    if (all == nullptr)
        return 1;
    grow_array_rec ga;
    grow_array_init_sized(sizeof(char_u *), 10, &ga);
    // Names are separated by newlines but the last one ends in the NUL, so both end a line here.
    for (char_u *line = all; *line != '\0';) {
        char_u *e = line;
        while (*e != '\0' && *e != '\n')
            ++e;
        size_t l = static_cast<size_t>(e - line);
        if (l > 4 && strncasecmp(reinterpret_cast<char *>(line + l - 4), ".jub", 4) == 0) {
            char_u *tail = line;
            // Keeps what follows the last separator, then cuts the four bytes of the ending:
            // "/x/colors/dark.jub" gives "dark". A file called just ".jub" would give an empty
            // name and is skipped by the test after this loop.
            for (char_u *q = line; q < e; ++q)
                if (path_is_separator(*q))
                    tail = q + 1;
            if (e - 4 > tail && grow_array_reserve(1, &ga)) {
                char_u *name = str_dup_len(static_cast<uint32_t>(e - 4 - tail), tail);
                if (name != nullptr)
                    static_cast<char_u **>(ga.data)[ga.count++] = name;
            }
        }
        line = *e == '\n' ? e + 1 : e;
    }
    mem_free(all);
    if (ga.count == 0) {
        grow_array_clear(&ga);
        return 1;
    }
    *matches = static_cast<char_u **>(ga.data);
    *count = ga.count;
    return 1;
}

// Help tags: a match ending in "@en" loses that ending unless another
// match of the same length has the same text before its last two bytes
// (the tag in another language).
static int collect_help_tags(const char_u *pat, int *count, char_u ***matches)
{
    // The lookup matches and orders the tags; what is done here is only shortening the names in
    // place.
    help_tag_lookup(0, pat, count, matches);
    if (*count == 0) {
        mem_free(*matches);
        *matches = nullptr;
        return 1;
    }
    char_u **m = *matches;
    for (int i = 0; i < *count; ++i) {
        size_t len = slen(m[i]);
        // With "foo@en" and "foo@de" both names have 6 bytes and share the first 4, "foo@", so the
        // language ending is needed to tell them apart and stays. When "foo@en" has no such
        // partner it is shown as "foo".
        if (len < 3 || std::strcmp(reinterpret_cast<char *>(m[i] + len - 3), "@en") != 0)
            continue;
        int other_language = 0;
        for (int j = 0; j < *count && !other_language; ++j)
            other_language = j != i && slen(m[j]) == len && std::strncmp(reinterpret_cast<char *>(m[i]),
                                                                         reinterpret_cast<char *>(m[j]), len - 2) == 0;
        if (!other_language)
            m[i][len - 3] = '\0';
    }
    return 1;
}

// A copy of the pattern with the blank escapes of the backslash mode removed.
static char_u *remove_blank_escapes(const char_u *pat, int mode)
{
    // Mode 1 undoes one backslash before a blank and mode 2 undoes three, the form
    // escape_matches() writes for that mode. Either way the blank itself is copied in the next
    // round. With any other mode the result is a plain copy.
    char_u *r = str_dup(pat);
    if (r == nullptr)
        return nullptr;
    char_u *d = r;
    for (const char_u *s = pat; *s != '\0'; ++s) {
        if (mode == 1 && s[0] == '\\' && s[1] == ' ')
            continue;
        if (mode == 2 && s[0] == '\\' && s[1] == '\\' && s[2] == '\\' && s[3] == ' ') {
            // Together with the step of the loop this skips all three backslashes and lands on the
            // blank.
            s += 2;
            continue;
        }
        *d++ = *s;
    }
    *d = '\0';
    return r;
}

// Collects the matches of the pattern for the kind; 0 when the collection
// failed (no matches either way).
static int collect_matches(expand_rec *xp, const char_u *pat, int *count, char_u ***matches, int options)
{
    *count = 0;
    *matches = nullptr;
    int kind = xp->kind;
    // File names are matched by wildcard expansion and not by a regular expression, so they are
    // dealt with before anything is compiled.
    if (kind == XKIND_FILE || kind == XKIND_DIR) {
        // The expansion gets a private copy, so the caller's pattern, which is also used for the
        // error message, is not at risk.
        char_u *p = xp->backslash_mode != 0 ? remove_blank_escapes(pat, xp->backslash_mode) : str_dup(pat);
        if (p == nullptr)
            return 0;
        // (typed text or a script's pattern: a name in backticks runs)
        int flags = WILD_DIRS | WILD_BACKTICK;
        if (kind == XKIND_FILE)
            flags |= WILD_FILES;
        if (options & XOPT_LIST_NOTFOUND)
            flags |= WILD_NOT_FOUND;
        if (options & XOPT_ADD_SLASH)
            flags |= WILD_ADD_SLASH;
        if (options & XOPT_KEEP_ALL)
            flags |= WILD_KEEP_ALL;
        if (options & XOPT_SILENT)
            flags |= WILD_SILENT;
        wild_expand_names(1, flags, matches, count, &p);
        mem_free(p);
        // An array without names is released at once, so a count of 0 goes with a null pointer for
        // the caller.
        if (*count == 0) {
            mem_free(*matches);
            *matches = nullptr;
        }
        return 1;
    }
    if (kind == XKIND_HELP)
        return collect_help_tags(pat, count, matches);
    if (kind == XKIND_TAG || kind == XKIND_TAG_LISTFILES) {
        tag_complete_names(kind == XKIND_TAG, pat, count, matches);
        if (*count == 0) {
            mem_free(*matches);
            *matches = nullptr;
        }
        return 1;
    }
    if (kind == XKIND_SHELLCMD)
        return collect_shell_commands(pat, count, matches);
    if (kind == XKIND_OPTION_VALUE)
        return opt_expand_value(count, matches);
    if (kind == XKIND_BUFFER) {
        // No result is checked here: a count that stays 0 already says that no buffer matched.
        buf_complete_names(pat, count, matches, options & XOPT_HOME_REPLACE ? 2 : 0);
        return 1;
    }
    if (kind == XKIND_COLORS)
        return collect_runtime_names("colors", pat, count, matches);
    if (kind == XKIND_COMPILER)
        return collect_runtime_names("compiler", pat, count, matches);
    if (kind == XKIND_CUSTOMLIST)
        return collect_customlist(xp, count, matches);

    // The kinds from here on filter their names with the pattern as a regular expression, compiled
    // once and released after the collection on success and failure alike. A pattern that does not
    // compile makes the collection fail.
    regmatch_rec rm{};
    rm.prog = regex_compile(pat, RE_MAGIC);
    if (rm.prog == nullptr)
        return 0;
    rm.ignore_case = static_cast<int16_t>(search_ignore_case_for(pat));
    int ok = 1;
    if (kind == XKIND_OPTION || kind == XKIND_BOOL_OPTION) {
        ok = opt_expand_names(xp, &rm, count, matches);
    } else if (kind == XKIND_MAPPING) {
        ok = map_expand_names(&rm, count, matches);
    } else if (kind == XKIND_CUSTOM) {
        ok = collect_custom(xp, &rm, count, matches);
    } else {
        const name_source_rec *src = nullptr;
        for (const name_source_rec &s : name_sources)
            if (s.kind == kind)
                src = &s;
        // A kind without a row in the table gives a success with no matches.
        if (src != nullptr) {
            rm.ignore_case = src->ignore_case;
            ok = generic_collect(xp, &rm, count, matches, src->source);
        }
    }
    mem_free(rm.prog);
    return ok;
}

// ---- Escaping ----

static int typed_starts_home(const char_u *typed)
{
    // Only "~/" counts. With other text, such as "~user/", the matches keep their full paths.
    return typed != nullptr && typed[0] == '~' && path_is_separator(typed[1]);
}

// Turns collected names into text that can stand on the command line. Each name is replaced in its
// array slot and the old one freed; when a copy fails the unescaped name stays, so no slot becomes
// null.
static void escape_matches(expand_rec *xp, const char_u *typed, int count, char_u **matches, int options)
{
    // Typing "~/" gets matches back in the same form, instead of the home directory written out in
    // full.
    if ((options & XOPT_HOME_REPLACE) && typed_starts_home(typed)) {
        for (int i = 0; i < count; ++i) {
            char_u *p = path_home_to_tilde_copy(nullptr, matches[i]);
            if (p != nullptr) {
                mem_free(matches[i]);
                matches[i] = p;
            }
        }
    }
    if (!(options & XOPT_ESCAPE))
        return;
    int kind = xp->kind;
    if (kind == XKIND_FILE || kind == XKIND_SHELLCMD || kind == XKIND_BUFFER || kind == XKIND_DIR) {
        char specials[16] = " \t*?`%#";
        size_t ns = std::strlen(specials);
        // "[" and "{" are only escaped when they are not file name characters, as only then are
        // they special in a name.
        if (!char_is_fname('['))
            specials[ns++] = '[';
        if (!char_is_fname('{'))
            specials[ns++] = '{';
        specials[ns] = '\0';
        for (int i = 0; i < count; ++i) {
            char_u *m = matches[i];
            if (xp->backslash_mode == 2) {
                for (int twice = 0; twice < 2; ++twice) {
                    char_u *p = escaped_copy(m, " ");
                    if (p != nullptr) {
                        mem_free(m);
                        m = p;
                    }
                }
            }
            char_u *p = escaped_copy(m, specials);
            if (p != nullptr) {
                mem_free(m);
                m = p;
            }
            // Whoever typed "\~" meant a file whose name starts with a tilde. Without the
            // backslash the completed name would be taken for a home directory.
            if (m[0] == '~' && typed != nullptr && typed[0] == '\\' && typed[1] == '~') {
                char_u *q = str_concat_new(text_of("\\"), m);
                if (q != nullptr) {
                    mem_free(m);
                    m = q;
                }
            }
            matches[i] = m;
        }
        xp->backslash_mode = 0;
        if (count > 0 && matches[0][0] == '+') {
            char_u *q = str_concat_new(text_of("\\"), matches[0]);
            if (q != nullptr) {
                mem_free(matches[0]);
                matches[0] = q;
            }
        }
    } else if (kind == XKIND_TAG) {
        for (int i = 0; i < count; ++i) {
            // In a tag name a bar would end the command and a double quote could start a comment,
            // so both get a backslash, as does the backslash itself.
            char_u *p = escaped_copy(matches[i], "\\|\"");
            if (p != nullptr) {
                mem_free(matches[i]);
                matches[i] = p;
            }
        }
    }
}

// ---- The engine ----

// Whether the kind compares names ignoring case for the longest part:
// buffer names, which are matched ignoring case; file names are
// case-sensitive here.
static int longest_ignores_case(int kind)
{
    return kind == XKIND_BUFFER;
}

// Returns a newly allocated string or null, and keeps the matches in xp between calls. Outside the
// next and previous modes it takes over orig, which is either stored as the original text or freed
// here. The text is only read and remains the caller's.
char_u *expand_one_result(expand_rec *xp, char_u *text, char_u *orig, int options, int mode)
{
    if (mode == XMODE_NEXT || mode == XMODE_PREV) {
        if (xp->match_count <= 0)
            return nullptr;
        // Index -1 stands for the original text, which takes part in the cycle when it was kept.
        // With 3 matches, going on from index 2 gives the typed text and then match 0 again. Going
        // back from 0 gives the typed text and then match 2, which is why -1 is first moved to
        // match_count.
        if (mode == XMODE_PREV) {
            if (cmdline_global_state.expand_match_index == -1)
                cmdline_global_state.expand_match_index = xp->match_count;
            --cmdline_global_state.expand_match_index;
        } else {
            ++cmdline_global_state.expand_match_index;
        }
        if (cmdline_global_state.expand_match_index < 0)
            cmdline_global_state.expand_match_index = static_cast<int32_t>(
                cmdline_global_state.expand_orig_text != nullptr ? -1 : xp->match_count - 1);
        else if (cmdline_global_state.expand_match_index >= xp->match_count)
            cmdline_global_state.expand_match_index =
                cmdline_global_state.expand_orig_text != nullptr ? -1 : 0;
        if (opt_global.p_wmnu)
            screen_draw_match_bar(xp->match_count, cmdline_global_state.expand_match_index,
                                  cmdline_global_state.cmdline_show_tail, xp->matches, xp);
        return str_dup(cmdline_global_state.expand_match_index < 0
                           ? cmdline_global_state.expand_orig_text
                           : xp->matches[cmdline_global_state.expand_match_index]);
    }
    // The other modes start a new completion and drop the old matches. The "all" and "longest"
    // modes may work on matches that are already there, so they leave them alone.
    if (mode != XMODE_ALL && mode != XMODE_LONGEST) {
        expand_cleanup(xp);
        mem_free(cmdline_global_state.expand_orig_text);
        cmdline_global_state.expand_orig_text = nullptr;
    }
    cmdline_global_state.expand_match_index = 0;
    if (mode == XMODE_FREE) {
        mem_free(orig);
        return nullptr;
    }
    char_u *result = nullptr;
    // The typed text is kept for stepping back to it. From here on match_count is no longer -1,
    // even when nothing matched, so the collection is not repeated until the record is cleaned up.
    if (xp->match_count == -1) {
        mem_free(cmdline_global_state.expand_orig_text);
        cmdline_global_state.expand_orig_text = orig;
        int count = 0;
        char_u **matches = nullptr;
        int ok = collect_matches(xp, text, &count, &matches, options);
        xp->match_count = count;
        xp->matches = matches;
        if (!ok) {
            if ((options & XOPT_LIST_NOTFOUND) && !(options & XOPT_SILENT))
                emsg_show_str("E480: No match: %s", reinterpret_cast<const char *>(text));
        } else if (count == 0) {
            if (!(options & XOPT_SILENT))
                emsg_show_str("E480: No match: %s", reinterpret_cast<const char *>(text));
        } else {
            escape_matches(xp, cmdline_global_state.expand_orig_text, count, matches, options);
            if (mode != XMODE_ALL && mode != XMODE_LONGEST) {
                int candidates = count;
                if ((xp->kind == XKIND_FILE || xp->kind == XKIND_DIR) && count > 1) {
                    // Names ending in a 'suffixes' entry come last: only a
                    // first match without one before one with one is sure.
                    candidates = 0;
                    // With ".o" among the suffixes, "a.c" and "a.o" give 1, a sure choice; "a.c"
                    // and "a.h" give 2 and "a.o" and "b.o" give 0, both ambiguous. Only entries 0
                    // and 1 are read, which exist because count is above 1.
                    while (candidates < 2 && !fname_has_listed_suffix(matches[candidates]))
                        ++candidates;
                }
                if (candidates != 1) {
                    if (options & XOPT_SILENT) {
                        if (!(options & XOPT_NO_BEEP))
                            bell_ring();
                    } else {
                        emsg_show("E77: Too many file names");
                    }
                }
                // XMODE_EXPAND_FREE insists on a single candidate and otherwise returns null. The
                // other modes complain too but still give the first match.
                if (!(candidates != 1 && mode == XMODE_EXPAND_FREE))
                    result = str_dup(xp->matches[0]);
            }
        }
    } else {
        mem_free(orig);
    }
    // Compares all matches byte by byte with the first one and cuts at the first difference:
    // "main.c" and "main.h" give "main.". A shorter match differs at its NUL, so nothing is read
    // past its end. Where case is ignored, the spelling of the first match is used.
    if (mode == XMODE_LONGEST && xp->match_count > 0) {
        size_t len = slen(xp->matches[0]);
        int fold = longest_ignores_case(xp->kind);
        int differs = 0;
        for (size_t i = 0; i < len; ++i) {
            int c0 = xp->matches[0][i];
            for (int j = 1; j < xp->match_count; ++j) {
                int c = xp->matches[j][i];
                if (fold ? case_lower_table[static_cast<size_t>(c0)] != case_lower_table[static_cast<size_t>(c)] : c0 != c) {
                    len = i;
                    differs = 1;
                    break;
                }
            }
        }
        if (differs && !(options & XOPT_NO_BEEP))
            bell_ring();
        result = str_dup_len(static_cast<uint32_t>(len), xp->matches[0]);
        // The longest part is not one of the matches, so the index goes to -1 and the next step
        // forward gives match 0.
        cmdline_global_state.expand_match_index = -1;
    }
    if (mode == XMODE_ALL && xp->match_count > 0) {
        // Each name counts one byte extra, for the separator after it or, for the last one, the
        // NUL. "a.c" and "b.h" need 8 bytes for "a.c b.h".
        size_t total = 0;
        for (int i = 0; i < xp->match_count; ++i)
            total += slen(xp->matches[i]) + 1;
        result = static_cast<char_u *>(lalloc(static_cast<uint32_t>(total), 1));
        if (result != nullptr) {
            size_t o = 0;
            for (int i = 0; i < xp->match_count; ++i) {
                size_t l = slen(xp->matches[i]);
                std::memcpy(result + o, xp->matches[i], l);
                o += l;
                if (i != xp->match_count - 1)
                    result[o++] = (options & XOPT_USE_NL) ? '\n' : ' ';
            }
            result[o] = '\0';
        }
    }
    // These two modes are finished after one call. After the others the matches stay for stepping
    // and listing, and have to be released with XMODE_FREE or expand_cleanup().
    if (mode == XMODE_EXPAND_FREE || mode == XMODE_ALL)
        expand_cleanup(xp);
    return result;
}

// Does one completion step on the command line being edited. Returns 0 when there is nothing to
// complete at the cursor or no mapping matches, and 1 otherwise, even when no match was found.
// Kind, pattern and matches stay in xp from one step to the next.
int cmdline_complete_step(int mode, int options, expand_rec *xp)
{
    cmdline_state_rec *st = &cmdline_state;
    if (mode == XMODE_FREE) {
        expand_one_result(xp, nullptr, nullptr, 0, XMODE_FREE);
        return 1;
    }
    // The context is only worked out at the start of a completion. Later steps must keep it, as
    // the line then holds an inserted match and not the text that was typed.
    if (xp->match_count == -1) {
        cmdline_set_expand_context(xp);
        cmdline_global_state.cmdline_show_tail = static_cast<int16_t>(show_tail_wanted(xp));
    }
    if (xp->kind == XKIND_UNSUCCESSFUL) {
        bell_flush_typeahead();
        return 1;
    }
    if (xp->kind == XKIND_NOTHING)
        return 0;
    // Collecting can take a while, so dots are shown at once if they fit on the screen line. The
    // redraw at the end covers them.
    if (!msg_state.cmdline_silent && msg_state.msg_cursor_col + 3 < opt_global.p_co) {
        msg_put_str("...");
        term_flush_output();
    }
    // The start is kept as an offset because the text buffer may be replaced below. The length
    // runs up to the cursor, which each step leaves behind the inserted match, so the next step
    // replaces that match.
    int start = static_cast<int>(xp->pattern - st->text);
    int typed_len = st->cursor - start;
    char_u *result;
    if (mode == XMODE_NEXT || mode == XMODE_PREV) {
        result = expand_one_result(xp, nullptr, nullptr, 0, mode);
    } else {
        char_u *pat = compl_text_to_pattern(typed_len, xp->kind, xp->pattern);
        result = nullptr;
        if (pat != nullptr) {
            // orig is given away to expand_one_result(), while pat still has to be freed here.
            char_u *orig = str_dup_len(static_cast<uint32_t>(typed_len), xp->pattern);
            result = expand_one_result(xp, pat, orig,
                                       options | XOPT_ESCAPE | XOPT_SILENT | XOPT_ADD_SLASH | XOPT_HOME_REPLACE, mode);
            mem_free(pat);
            // The longest common part may not take away typed text. For "ma*x" the two bytes
            // before the star count, so a result shorter than 2 is thrown away and the line stays
            // as it is.
            if (mode == XMODE_LONGEST && result != nullptr) {
                int j = 0;
                while (j < typed_len && xp->pattern[j] != '*' && xp->pattern[j] != '?')
                    ++j;
                if (slen(result) < static_cast<size_t>(j)) {
                    mem_free(result);
                    result = nullptr;
                }
            }
        }
    }
    if (result != nullptr && !interrupt_flag) {
        int newlen = static_cast<int>(slen(result));
        // Replacing "ma" by "main.c" gives 6 - 2 = 4, and both the length and the cursor move on
        // by 4. The difference is negative when a shorter match replaces a longer one.
        int diff = newlen - typed_len;
        if (st->length + diff > st->buffer_size - 4) {
            if (!cmdline_grow_buffer(static_cast<int64_t>(st->length) + diff)) {
                mem_free(result);
                result = nullptr;
            }
            // The buffer may have moved, so the pattern is pointed at the same offset in the
            // current one.
            xp->pattern = st->text + start;
        }
        if (result != nullptr) {
            // The text behind the cursor moves first, together with its NUL, or the new match
            // would overwrite it. The two areas can overlap, hence memmove().
            std::memmove(st->text + st->cursor + diff, st->text + st->cursor,
                         static_cast<size_t>(st->length - st->cursor) + 1);
            std::memcpy(st->text + start, result, static_cast<size_t>(newlen));
            st->length += diff;
            st->cursor += diff;
        }
    }
    cmdline_draw_put_text();
    cmdline_place_cursor();
    if (xp->kind == XKIND_MAPPING && result == nullptr)
        return 0;
    if (xp->match_count <= 0 && result == nullptr)
        bell_flush_typeahead();
    else if (xp->match_count == 1)
        expand_one_result(xp, nullptr, nullptr, 0, XMODE_FREE);
    mem_free(result);
    return 1;
}

// The context must already be set in xp, and col is the cursor offset in text. Returns -1 when the
// search ran, also with a count of 0; -2 when the context is in error or memory ran out; 0 when
// there is nothing to complete. The names go to the caller, unescaped, and xp->match_count is not
// changed.
int compl_find_matches(int col, char_u ***matches, int *count, char_u *text, expand_rec *xp)
{
    *matches = nullptr;
    *count = 0;
    if (xp->kind == XKIND_UNSUCCESSFUL) {
        bell_flush_typeahead();
        return -2;
    }
    if (xp->kind == XKIND_NOTHING)
        return 0;
    char_u *pat = compl_text_to_pattern(col - static_cast<int>(xp->pattern - text), xp->kind, xp->pattern);
    if (pat == nullptr)
        return -2;
    collect_matches(xp, pat, count, matches, XOPT_SILENT | XOPT_ADD_SLASH);
    mem_free(pat);
    return -1;
}

// The form of a match shown in a listing (in name_buffer or inside the match).
static const char_u *shown_form(expand_rec *xp, int showtail, char_u *match)
{
    // The result points into the match or into the shared name_buffer, which the next call
    // overwrites. It has to be used before another match is asked for, and nothing in between may
    // write to that buffer.
    if (showtail)
        return compl_match_display_tail(match);
    if (xp->kind == XKIND_FILE || xp->kind == XKIND_SHELLCMD || xp->kind == XKIND_BUFFER) {
        path_home_to_tilde(NAME_BUFFER_SIZE, 1, name_buffer, match, nullptr);
        return name_buffer;
    }
    return match;
}

// Whether the match itself is an existing directory (an escaped match is read
// without its backslashes).
static int names_directory(const char_u *match, int escaped)
{
    // Works on a copy, since dropping the backslashes changes the text in place. Variables and "~"
    // are expanded before the directory test because a match may be written in that form.
    char_u *name = str_dup(match);
    if (name == nullptr)
        return 0;
    if (escaped) {
        char_u *d = name;
        for (const char_u *s = name; *s != '\0'; ++s) {
            if (*s == '\\' && s[1] != '\0')
                ++s;
            *d++ = *s;
        }
        *d = '\0';
    }
    char_u *full = env_expand_vars_copy(name);
    int r = os_is_directory(full != nullptr ? full : name);
    mem_free(full);
    mem_free(name);
    return r;
}

// Lists the matches in columns, or draws them as a one-line bar when wildmenu is set. Matches
// already held by xp are borrowed. Otherwise they are collected here, freed at the end and never
// stored in xp. Returns -1 after the display, or the code of compl_find_matches() when it did not
// get to search.
int cmdline_show_matches(int wildmenu, expand_rec *xp)
{
    cmdline_state_rec *st = &cmdline_state;
    char_u **matches;
    int count;
    int showtail;
    int own = xp->match_count == -1;
    if (own) {
        cmdline_set_expand_context(xp);
        int r = compl_find_matches(st->cursor, &matches, &count, st->text, xp);
        if (r != -1)
            return r;
        showtail = show_tail_wanted(xp);
    } else {
        matches = xp->matches;
        count = xp->match_count;
        showtail = cmdline_global_state.cmdline_show_tail;
    }
    if (!wildmenu) {
        msg_state.msg_line_has_text = 0;
        msg_put_char('\n');
        term_flush_output();
        // The command line is redrawn from this row, so it follows the output; it is set again
        // after the list has been written.
        msg_state.cmdline_first_row = msg_state.msg_cursor_row;
    }
    // A pending interrupt is used up here and only cancels the display; the matches are still
    // released below.
    if (interrupt_flag) {
        interrupt_flag = 0;
    } else if (wildmenu) {
        screen_draw_match_bar(count, 0, showtail, matches, xp);
    } else if (count > 0) {
        int width = 0;
        for (int i = 0; i < count; ++i) {
            int w = str_cells(shown_form(xp, showtail, matches[i]));
            if (w > width)
                width = w;
        }
        int lines;
        if (xp->kind == XKIND_TAG_LISTFILES) {
            lines = count;
        } else {
            // Two blanks separate the columns, and the last column does not need them, hence the +
            // 2 on the screen width. On 80 columns with a longest name of 18, width is 20 and 82 /
            // 20 gives 4 columns; 10 matches then need (10 + 3) / 4 = 3 lines.
            width += 2;
            int columns = (static_cast<int>(opt_global.p_co) + 2) / width;
            if (columns < 1)
                columns = 1;
            lines = (count + columns - 1) / columns;
        }
        int lists_files = xp->kind == XKIND_FILE || xp->kind == XKIND_SHELLCMD || xp->kind == XKIND_BUFFER;
        if (xp->kind == XKIND_TAG_LISTFILES) {
            msg_put_str_attr("tagname", hl_attr_title);
            msg_clear_to_end();
            msg_advance_to_col(width - 3);
            msg_put_str_attr(" kind file\n", hl_attr_title);
        }
        for (int i = 0; i < lines; ++i) {
            // The large value makes the padding negative, so no blanks are put before the first
            // column.
            int lastlen = 999;
            if (xp->kind == XKIND_TAG_LISTFILES) {
                // The name, its kind letter and its file (shortened in the
                // middle to fit).
                const char_u *kind = matches[i] + slen(matches[i]) + 1;
                // An entry of this kind is three NUL-terminated strings in a row: the name, the
                // kind and the file. Each is found by stepping over the NUL of the one before it.
                msg_put_printable_attr(matches[i], hl_attr_directory);
                msg_advance_to_col(width + 1);
                msg_put_printable(kind);
                msg_advance_to_col(width + 3);
                int room = static_cast<int>(opt_global.p_co) - width - 4;
                // The file is left out when there is hardly any room for it, and the upper bound
                // keeps the shortened name within name_buffer.
                if (room > 3 && room < NAME_BUFFER_SIZE) {
                    str_truncate_middle(room, name_buffer, kind + slen(kind) + 1);
                    msg_put_printable_attr(name_buffer, hl_attr_directory);
                }
            }
            // Names run down the columns: with 3 lines and 10 matches the first line shows matches
            // 0, 3, 6 and 9.
            for (int k = i; k < count && xp->kind != XKIND_TAG_LISTFILES; k += lines) {
                for (int j = width - lastlen; j > 0; --j)
                    msg_put_char(' ');
                const char_u *shown = shown_form(xp, showtail, matches[k]);
                // Matches held by xp were escaped when they were inserted, while those collected
                // here are plain names, so only the former lose their backslashes for the
                // directory test.
                int attr = lists_files && names_directory(matches[k], !own) ? hl_attr_directory : 0;
                lastlen = str_cells(shown);
                msg_put_printable_attr(shown, attr);
            }
            // At column 0 the cursor is already at the start of a line, and another newline would
            // leave an empty one.
            if (msg_state.msg_cursor_col > 0) {
                msg_clear_to_end();
                msg_put_char('\n');
            }
            term_flush_output();
            // An interrupt during the listing ends it after the current line and is then used up,
            // so that it does not cancel the command line too.
            if (interrupt_flag) {
                interrupt_flag = 0;
                break;
            }
        }
        msg_state.cmdline_first_row = msg_state.msg_cursor_row;
    }
    // Only matches collected by this call are freed; those of xp are still needed for further
    // steps.
    if (own && count > 0)
        wild_free_names(count, matches);
    return -1;
}
