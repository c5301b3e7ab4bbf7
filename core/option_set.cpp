// The set command: parses the argument text of ":set", ":setlocal",
// ":setglobal" and of modelines, shows values, computes new values and
// hands them to the setters; reports the first error with its argument.
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_intern.h"
#include "core/main.h"
#include "display/redraw.h"
#include "display/termout.h"
#include "script/infovars.h"
#include "excmd/source.h"
#include "display/keycodes.h"
#include "display/term.h"
#include "display/window.h"
#include "editing/keynames.h"

static const char e_invarg[] = "E474: Invalid argument";
static const char e_trailing[] = "E488: Trailing characters";
static const char e_unknown[] = "E518: Unknown option";

static int is_blank(int c)
{
    return c == ' ' || c == '\t';
}

// The decimal number (an optional "-" first) at *text into *out; *text
// moves past it. 0 when it lies outside what a number option holds.
static int parse_option_number(char_u **text, int64_t *out)
{
    char_u *p = *text;
    int neg = *p == '-';
    if (neg)
        ++p;
    int64_t v = 0;
    int fits = 1;
    for (; char_is_decimal_digit(*p); ++p) {
        v = v * 10 + (*p - '0');
        if (v > static_cast<int64_t>(INT32_MAX) + 1) {
            fits = 0;
            v = 0;
        }
    }
    *text = p;
    *out = neg ? -v : v;
    return fits && *out >= INT32_MIN && *out <= INT32_MAX;
}

static int is_end(int c)
{
    return c == 0 || is_blank(c);
}

// Records that an option was set, and whether insecurely.
void opt_mark_set(int row, int opt_flags, int whole_value)
{
    opt_table[row].flags |= OPT_WAS_SET;
    // recorded on every value the scope set, where the evaluators look
    if (secure_level != 0 || sandbox_depth != 0 || (opt_flags & OPT_MODELINE))
        opt_set_insecure(row, opt_flags, 1);
    else if (whole_value)
        opt_set_insecure(row, opt_flags, 0);
}

// Key number of a key name: "t_" and two characters gives the terminal
// key; otherwise the name in angle brackets starting one byte before name.
int opt_key_code_from_name(const char_u *name)
{
    if (name[0] == 't' && name[1] == '_' && name[2] != 0 && name[3] != 0)
        return -(name[2] + name[3] * 256);
    if (name[-1] != '<')
        return 0;
    int modifiers = 0;
    const char_u *src = name - 1;
    int key = key_parse_name(0, &modifiers, &src);
    if (modifiers != 0)
        return 0;
    return key;
}

// Key number for 'wildchar' and 'wildcharm' values.
int opt_key_from_text(const char_u *text)
{
    if (*text == '<')
        return opt_key_code_from_name(text + 1);
    if (text[0] == '^' && text[1] != 0) {
        int c = text[1];
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        return c ^ 0x40;
    }
    return *text;
}

// Where in a comma list (or anywhere, for a plain option) the text occurs;
// NULL when it does not.
static char_u *find_in_value(char_u *base, const char_u *text, int comma)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(text));
    if (n == 0 && !comma)
        return nullptr;
    if (!comma)
        return reinterpret_cast<char_u *>(
            std::strstr(reinterpret_cast<char *>(base), reinterpret_cast<const char *>(text)));
    for (char_u *s = base; *s; ++s) {
        if (s != base) {
            if (s[-1] != ',')
                continue;
            int bs = 0;
            for (char_u *q = s - 2; q >= base && *q == '\\'; --q)
                ++bs;
            if (bs & 1)
                continue;
        }
        if (std::strncmp(reinterpret_cast<char *>(s), reinterpret_cast<const char *>(text), n)
                == 0
            && (s[n] == ',' || s[n] == 0))
            return s;
    }
    return nullptr;
}

enum { OP_SET, OP_ADD, OP_PREPEND, OP_REMOVE };

// The whichwrap number turned into letters.
static void whichwrap_from_number(int n, char_u *out)
{
    out[0] = 0;
    char *o = reinterpret_cast<char *>(out);
    if (n & 1)
        std::strcat(o, "b,");
    if (n & 2)
        std::strcat(o, "s,");
    if (n & 4)
        std::strcat(o, "h,l,");
    if (n & 8)
        std::strcat(o, "<,>,");
    if (n & 16)
        std::strcat(o, "[,],");
    size_t len = std::strlen(o);
    if (len > 0)
        o[len - 1] = 0;
}

// The value "&" (the default) or "<" (the global value) gives a string
// option, allocated; NULL when out of memory. Only for those two operators.
static char_u *string_reset_value(int row, int op, int cp_val)
{
    opt_entry_rec *e = &opt_table[row];
    uint32_t flags = e->flags;
    if (op == '&') {
        const char_u *def;
        char_u guess[8];
        if (row == OPT_IDX_BACKGROUND) {
            std::strcpy(reinterpret_cast<char *>(guess), opt_term_background_guess());
            def = guess;
        } else {
            const opt_default_u &d = ((flags & OPT_FIRST_DEF) || cp_val) ? e->default_first
                                                                         : e->default_second;
            def = reinterpret_cast<const char_u *>(d.text != nullptr ? d.text : "");
        }
        char_u *x = opt_expand_value_text(row, def);
        return str_dup(x != nullptr ? x : def);
    }
    char_u **g = static_cast<char_u **>(opt_varp_scoped(row, OPT_GLOBAL));
    return str_dup(g != nullptr && *g != nullptr ? *g : opt_empty_value);
}

// Copies the value text at `src` into `text`: up to the first blank,
// dropping the backslash before a blank or backslash (file name options keep
// it where a file name needs it), or all of it when it is not typed text.
// Returns where the copy stopped in `src`.
static const char_u *string_copy_text(char_u *text, const char_u *src, int from_text, uint32_t flags)
{
    char_u *d = text;
    const char_u *s = src;
    if (from_text) {
        while (*s && !is_blank(*s)) {
            if (*s == '\\' && s[1] != 0) {
                if (flags & OPT_EXPAND) {
                    if (s == src && s[1] == '\\' && s[2] != '\\') {
                        *d++ = *s++;
                        *d++ = *s++;
                        continue;
                    }
                    if (s[1] != '\\' && char_is_fname(s[1])) {
                        *d++ = *s++;
                        continue;
                    }
                }
                ++s;
            }
            *d++ = *s++;
        }
    } else {
        while (*s)
            *d++ = *s++;
    }
    *d = 0;
    return s;
}

// Applies "+=", "^=" or "-=" of `text` to `base` (or plain "=" which takes
// `text` itself). Takes `text`; returns the new value, allocated, or NULL
// when out of memory.
static char_u *string_combine(int how, int comma, int nodup, char_u *base, char_u *text)
{
    char_u *result = nullptr;
    char_u *found = nullptr;
    if (how == OP_REMOVE || nodup)
        found = find_in_value(base, text, comma);
    size_t bl = std::strlen(reinterpret_cast<char *>(base));
    size_t tl = std::strlen(reinterpret_cast<char *>(text));
    if ((how == OP_ADD || how == OP_PREPEND) && found != nullptr) {
        result = str_dup(base);
    } else if (how == OP_ADD || how == OP_PREPEND) {
        int sep = comma && bl > 0 && tl > 0;
        result = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(bl + tl + 2)));
        if (result != nullptr) {
            char *r = reinterpret_cast<char *>(result);
            const char *first = reinterpret_cast<char *>(how == OP_ADD ? base : text);
            const char *second = reinterpret_cast<char *>(how == OP_ADD ? text : base);
            std::strcpy(r, first);
            if (sep)
                std::strcat(r, ",");
            std::strcat(r, second);
        }
    } else if (how == OP_REMOVE) {
        result = str_dup(base);
        if (result != nullptr && found != nullptr && tl > 0) {
            size_t at = static_cast<size_t>(found - base);
            size_t cut = tl;
            if (comma) {
                if (at == 0) {
                    if (result[tl] == ',')
                        ++cut;
                } else {
                    --at;  // the comma before
                    ++cut;
                }
            }
            std::memmove(result + at, result + at + cut, bl - at - cut + 1);
        }
    } else {
        result = text;
        text = nullptr;
    }
    mem_free(text);
    return result;
}

// Removes from a flag list every flag that appears again later on.
static void string_drop_repeated_flags(char_u *result, int comma)
{
    for (char_u *p = result; *p;) {
        if (!(comma && *p == ',')
            && std::strchr(reinterpret_cast<char *>(p + 1), *p) != nullptr)
            std::memmove(p, p + 1, std::strlen(reinterpret_cast<char *>(p + 1)) + 1);
        else
            ++p;
    }
}

// Builds the new value of a string option for "=", ":", "&" and "<".
// Returns the allocated value, or NULL when out of memory. *argp moves to
// the end of the value text.
static char_u *string_new_value(int row, int opt_flags, int op, int how, int cp_val,
                                char_u **argp, char_u **varp)
{
    opt_entry_rec *e = &opt_table[row];
    uint32_t flags = e->flags;
    char_u *arg = *argp;  // at the operator
    if (op == '&' || op == '<')
        return string_reset_value(row, op, cp_val);

    ++arg;  // past "=" or ":"
    char_u wwbuf[32];
    int kind = e->scope & OPT_SCOPE_KIND;
    // "+=", "^=" and "-=" start from the value in effect: a local value of
    // a global-local option (":setlocal", a modeline) that is empty stands
    // for the global one
    char_u *base = *varp;
    if ((kind == OPT_SCOPE_BUF_GL || kind == OPT_SCOPE_WIN_GL) && (opt_flags & OPT_LOCAL)
        && (base == nullptr || *base == 0)) {
        char_u **g = static_cast<char_u **>(opt_varp_scoped(row, OPT_GLOBAL));
        if (g != nullptr && *g != nullptr)
            base = *g;
    }
    if (base == nullptr)
        base = opt_empty_value;

    const char_u *src = arg;
    int from_text = 1;
    if (row == OPT_IDX_KEYWORDPRG && is_end(*arg)) {
        src = reinterpret_cast<const char_u *>(":help");
        from_text = 0;
    } else if (row == OPT_IDX_WHICHWRAP && char_is_decimal_digit(*arg)) {
        // the number is held at the Number's range, never wrapped
        int32_t n = 0;
        char_u *q = parse_decimal_clamped(arg, INT32_MAX, &n);
        whichwrap_from_number(n, wwbuf);
        src = wwbuf;
        from_text = 0;
        arg = q;
    } else if ((row == OPT_IDX_DIRECTORY || row == OPT_IDX_BACKUPDIR) && *arg == '>') {
        ++arg;
        src = arg;
    }

    // Copy the text up to the first blank, handling backslashes.
    size_t room = std::strlen(reinterpret_cast<const char *>(src)) + 1;
    char_u *text = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(room)));
    if (text == nullptr)
        return nullptr;
    const char_u *s = string_copy_text(text, src, from_text, flags);
    if (from_text)
        arg = const_cast<char_u *>(s);

    if (how == OP_SET || (flags & OPT_COMMA)) {
        char_u *x = opt_expand_value_text(row, text);
        if (x != nullptr) {
            char_u *n = str_dup(x);
            if (n == nullptr) {
                mem_free(text);
                return nullptr;
            }
            mem_free(text);
            text = n;
        }
    }

    int comma = (flags & OPT_COMMA) != 0;
    char_u *result = string_combine(how, comma, (flags & OPT_NODUP) != 0, base, text);
    if (result == nullptr)
        return nullptr;

    if (flags & OPT_FLAGLIST)
        string_drop_repeated_flags(result, comma);
    *argp = arg;
    return result;
}

// Shows one option or key code as ":set" lists it: the first over the
// cleared command line, later ones each on a new line.
static void show_value(int row, int key, int opt_flags, const char_u *keyname,
                       int *did_show)
{
    opt_info_save_rec save = opt_info_output_begin();
    msg_begin();
    if (!*did_show)
        msg_clear_cmdline();
    opt_info_output_end(save);
    *did_show = 1;
    if (row >= 0) {
        opt_show_one(opt_flags, row);
        if (p_verbose > 0)
            msg_last_set_from(opt_get_script_id(row, opt_flags));
    } else
        term_show_one_code(1, term_find_code_by_name(keyname), keyname);
    (void)key;
}

// The state of one argument of opt_parse_set_args.
struct set_arg_state {
    int opt_flags;
    char_u *arg;                // the text being parsed
    int prefix;                 // 0 "no", 1 none, 2 "inv"
    int row;                    // the option's table row, -1 for a key code
    int key;                    // the key code of a "t_" name that is no option, else 0
    int len;                    // the length of the name
    char_u keyname[3];          // the key code as two bytes
    int nextchar;               // the character after the name
    int how;                    // OP_SET, OP_ADD, OP_PREPEND or OP_REMOVE
    char_u *op_at;              // the operator
    int op;                     // its character ("=" for "+=" and the like)
    uint32_t flags;             // the option's OPT_ flags
    void *varp;                 // its value
    int cp_val;                 // 'compatible' for the defaults of "&"
    const char *errmsg;
    char_u errbuf[OPT_ERRBUF_SIZE];
};

// The defaults row of an option for "&": the first with 'compatible'.
static const opt_default_u &set_default_of(const set_arg_state *st)
{
    return ((st->flags & OPT_FIRST_DEF) || st->cp_val) ? opt_table[st->row].default_first
                                                       : opt_table[st->row].default_second;
}

// After ":set all&": the screen takes the shape the defaults give it (the
// windows' least sizes, the command-line height, the tab line and the
// last status line, the GUI's menu, toolbar and scroll bars, the ruler
// and title) and is drawn anew, as when each option is set on its own.
static void set_all_defaults_shown(void)
{
    opt_hook_display(OPT_IDX_WINMINHEIGHT, 0);
    opt_hook_display(OPT_IDX_WINMINWIDTH, 0);
    if (window_state.current_tabpage != nullptr && opt_global.p_ch != window_state.current_tabpage->cmdheight
        && termout_state.full_screen_active)
        opt_hook_display(OPT_IDX_CMDHEIGHT, 0);
    opt_hook_display(OPT_IDX_SHOWTABLINE, 0);
    opt_hook_display(OPT_IDX_LASTSTATUS, 0);
    opt_hook_platform(OPT_IDX_GUIOPTIONS, 0);
    opt_hook_display(OPT_IDX_TITLE, 0);
    opt_compute_status_cols();
    opt_request_redraw(OPT_RCLR);
}

// ":set all", ":set all&" and ":set termcap". Returns 0 when the argument
// is none of them.
static int set_listing_argument(set_arg_state *st, int *did_show)
{
    char_u *arg = st->arg;
    if (std::strncmp(reinterpret_cast<char *>(arg), "all", 3) == 0 && !std::isalpha(arg[3])
        && !(st->opt_flags & OPT_MODELINE)) {
        arg += 3;
        if (*arg == '&') {
            ++arg;
            opt_set_all_defaults(st->opt_flags | OPT_FREE);
            set_all_defaults_shown();
        } else {
            opt_show_options(1, st->opt_flags);
            *did_show = 1;
        }
    } else if (std::strncmp(reinterpret_cast<char *>(arg), "termcap", 7) == 0 && !(st->opt_flags & OPT_MODELINE)) {
        opt_show_options(2, st->opt_flags);
        term_list_key_codes();
        *did_show = 1;
        arg += 7;
    } else {
        return 0;
    }
    st->arg = arg;
    return 1;
}

// Reads the "no" or "inv" prefix and the name: an option, a "t_" code or
// a "<t_xx>" or "<Key>" key code. Returns 0 on a bad "<...>".
static int set_parse_name(set_arg_state *st)
{
    char_u *arg = st->arg;
    st->prefix = 1;
    if (std::strncmp(reinterpret_cast<char *>(arg), "no", 2) == 0) {
        st->prefix = 0;
        arg += 2;
    } else if (std::strncmp(reinterpret_cast<char *>(arg), "inv", 3) == 0) {
        st->prefix = 2;
        arg += 3;
    }
    st->arg = arg;
    st->row = -1;
    st->key = 0;
    int len;
    if (*arg == '<') {
        if (arg[1] == 't' && arg[2] == '_' && arg[3] != 0 && arg[4] != 0)
            len = 5;
        else {
            len = 1;
            while (arg[len] != 0 && arg[len] != '>')
                ++len;
        }
        if (arg[len] != '>') {
            st->errmsg = e_invarg;
            return 0;
        }
        arg[len] = 0;
        if (arg[1] == 't' && arg[2] == '_')
            st->row = opt_find_index(arg + 1);
        arg[len] = '>';
        if (st->row < 0)
            st->key = opt_key_code_from_name(arg + 1);
        ++len;
    } else {
        if (arg[0] == 't' && arg[1] == '_' && arg[2] != 0 && arg[3] != 0)
            len = 4;
        else {
            len = 0;
            while (std::isalnum(arg[len]) || arg[len] == '_')
                ++len;
        }
        char_u save = arg[len];
        arg[len] = 0;
        st->row = len > 0 ? opt_find_index(arg) : -1;
        // Only a "t_" name can be a key here: no "<" precedes it.
        if (st->row < 0 && len == 4 && arg[0] == 't' && arg[1] == '_')
            st->key = opt_key_code_from_name(arg);
        arg[len] = save;
    }
    st->len = len;
    return 1;
}

// Reads the operator after the name: "+=", "^=" and "-=" set how.
static void set_parse_operator(set_arg_state *st)
{
    st->nextchar = st->arg[st->len];
    st->how = OP_SET;
    char_u *op_at = skip_blanks(st->arg + st->len);
    if ((op_at[0] == '+' || op_at[0] == '^' || op_at[0] == '-') && op_at[1] == '=') {
        st->how = op_at[0] == '+' ? OP_ADD : op_at[0] == '^' ? OP_PREPEND : OP_REMOVE;
        ++op_at;
    }
    st->op_at = op_at;
    st->op = *op_at;
}

// Finds the option's flags and value, and whether it may be set here.
// Returns 0 when the argument is skipped (st->errmsg tells an error).
static int set_check_option(set_arg_state *st)
{
    int row = st->row;
    int op = st->op;
    if (row < 0 && st->key == 0) {
        st->errmsg = e_unknown;
        return 0;
    }
    st->varp = nullptr;
    if (row >= 0) {
        st->flags = opt_table[row].flags;
        if (opt_table[row].value == nullptr) {
            if ((std::strchr("=:!&<", op) == nullptr || op == 0) && !(st->flags & OPT_BOOL))
                st->errmsg = "E519: Option not supported";
            else if (op == '?')
                st->errmsg = "E519: Option not supported";
            return 0;
        }
        st->varp = opt_varp_scoped(row, st->opt_flags);
    } else {
        st->flags = OPT_STRING;
        int key = st->key;
        if (key < 0) {
            st->keyname[0] = static_cast<char_u>((-key) & 0xFF);
            st->keyname[1] = static_cast<char_u>(((-key) >> 8) & 0xFF);
        } else {
            st->keyname[0] = 242;
            st->keyname[1] = static_cast<char_u>(key & 0xFF);
        }
    }

    int win_only = row >= 0 && opt_table[row].value == OPT_VALUE_WIN_ONLY;
    if ((st->opt_flags & OPT_WINONLY) && !win_only)
        return 0;
    if ((st->opt_flags & OPT_NOWIN) && win_only)
        return 0;
    if (st->flags & OPT_SECURE) {
        if (st->opt_flags & OPT_MODELINE) {
            st->errmsg = "E520: Not allowed in a modeline";
            return 0;
        }
        if (sandbox_depth != 0) {
            st->errmsg = "E48: Not allowed in sandbox";
            return 0;
        }
    }
    return 1;
}

// Moves to the operator; "&jub" and "&qo" choose the defaults. Returns 0
// on trailing text after an operator that takes no value.
static int set_take_operator(set_arg_state *st)
{
    int op = st->op;
    st->cp_val = opt_global.p_cp;
    if (op == 0 || std::strchr("?=:!&<", op) == nullptr)
        return 1;
    char_u *arg = st->op_at;
    if (op == '&' && std::strncmp(reinterpret_cast<char *>(arg + 1), "jub", 3) == 0) {
        st->cp_val = 0;
        arg += 3;
    } else if (op == '&' && std::strncmp(reinterpret_cast<char *>(arg + 1), "qo", 2) == 0) {
        st->cp_val = 1;
        arg += 2;
    }
    st->arg = arg;
    if (std::strchr("?!&<", op) != nullptr && !is_end(arg[1])) {
        st->errmsg = e_trailing;
        return 0;
    }
    return 1;
}

// "name?" and a name alone that is no boolean option: shows the value.
static void set_show_value(set_arg_state *st, int *did_show)
{
    if (!is_end(st->nextchar) && st->op != '?') {
        st->errmsg = e_trailing;
        return;
    }
    if (st->row < 0 && term_find_code_by_name(st->keyname) == nullptr) {
        st->errmsg = e_unknown;
        return;
    }
    show_value(st->row, st->key, st->opt_flags, st->keyname, did_show);
}

// A boolean option: "name", "noname", "invname", "name!", "name&" and
// "name<". Returns 1 when it changed.
static int set_bool_option(set_arg_state *st)
{
    int op = st->op;
    int row = st->row;
    int16_t *bp = static_cast<int16_t *>(st->varp);
    int value;
    if (op == '=' || op == ':') {
        st->errmsg = e_invarg;
        return 0;
    }
    if (op == '!') {
        value = *bp == 0;
    } else if (op == '&') {
        value = set_default_of(st).number;
    } else if (op == '<') {
        if (row == OPT_IDX_AUTOREAD && st->opt_flags == OPT_LOCAL)
            value = -1;
        else
            value = *static_cast<int16_t *>(opt_varp_scoped(row, OPT_GLOBAL));
    } else {
        if (!is_end(st->nextchar)) {
            st->errmsg = e_trailing;
            return 0;
        }
        value = st->prefix == 2 ? *bp == 0 : st->prefix;
    }
    st->errmsg = opt_set_bool_value(row, value, st->opt_flags, bp);
    return st->errmsg == nullptr;
}

// The number after "=" of a number option: digits, or a key for
// 'wildchar' and 'wildcharm'. Returns 0 after an error.
static int set_number_operand(set_arg_state *st, int64_t *value)
{
    int row = st->row;
    char_u *v = st->arg + 1;
    if ((row == OPT_IDX_WILDCHAR || row == OPT_IDX_WILDCHARM)
        && (*v == '<' || *v == '^' || (v[0] != 0 && !char_is_decimal_digit(v[0]) && v[0] != '-' && is_end(v[1])))) {
        *value = opt_key_from_text(v);
        if (*value == 0 && row != OPT_IDX_WILDCHARM) {
            st->errmsg = e_invarg;
            return 0;
        }
    } else if (*v == '-' || char_is_decimal_digit(*v)) {
        char_u *q = v;
        if (!parse_option_number(&q, value) || !is_end(*q)) {
            st->errmsg = e_invarg;
            return 0;
        }
    } else {
        st->errmsg = "E521: Number required after =";
        return 0;
    }
    return 1;
}

// A number option: "=", "+=", "^=", "-=", "&" and "<". Returns 1 when it
// changed.
static int set_number_option(set_arg_state *st)
{
    int32_t *np = static_cast<int32_t *>(st->varp);
    // 64 bits, so that "+=", "-=" and "^=" cannot overflow; a result beyond
    // 32 bits is refused.
    int64_t value;
    if (st->op == '&')
        value = set_default_of(st).number;
    else if (st->op == '<')
        value = *static_cast<int32_t *>(opt_varp_scoped(st->row, OPT_GLOBAL));
    else if (!set_number_operand(st, &value))
        return 0;
    if (st->how == OP_ADD)
        value = *np + value;
    else if (st->how == OP_PREPEND)
        value = *np * value;
    else if (st->how == OP_REMOVE)
        value = *np - value;
    if (value < INT32_MIN || value > INT32_MAX) {
        st->errmsg = e_invarg;
        return 0;
    }
    st->errbuf[0] = 0;
    st->errmsg = opt_set_number_value(st->row, OPT_ERRBUF_SIZE, st->opt_flags, st->errbuf,
                                      static_cast<int32_t>(value), np);
    return st->errmsg == nullptr;
}

// A terminal key code that is no option: "&" checks it is known, "="
// defines it.
static void set_key_code(set_arg_state *st)
{
    if (st->op == '&') {
        if (!term_code_known(1, st->keyname))
            st->errmsg = "E522: Not found in termcap";
        return;
    }
    char_u *s = st->arg + 1;
    char_u *e2 = s;
    while (*e2 && !is_blank(*e2)) {
        if (*e2 == '\\' && e2[1] != 0)
            ++e2;
        ++e2;
    }
    char_u save = *e2;
    *e2 = 0;
    term_add_key_code(0, s, st->keyname);
    *e2 = save;
    if (termout_state.full_screen_active)
        opt_hook_display(OPT_IDX_TERM, st->opt_flags);
    screen_request_clear();
}

// A string option: the new value goes in (the global one for ":set" of a
// global-local option) and the setter checks it. Returns 1 when it
// changed, -1 when out of memory.
static int set_string_option(set_arg_state *st)
{
    int row = st->row;
    char_u **sp = static_cast<char_u **>(st->varp);
    int kind = opt_table[row].scope & OPT_SCOPE_KIND;
    if ((st->opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0 && (kind == OPT_SCOPE_BUF_GL || kind == OPT_SCOPE_WIN_GL))
        sp = static_cast<char_u **>(opt_varp_scoped(row, OPT_GLOBAL));
    char_u *oldval = *sp;
    char_u *newval = string_new_value(row, st->opt_flags, st->op, st->how, st->cp_val, &st->arg, sp);
    if (newval == nullptr)
        return -1;
    *sp = newval;
    st->errbuf[0] = 0;
    st->errmsg = opt_string_changed(row, 1, st->opt_flags, st->errbuf, oldval, sp);
    return st->errmsg == nullptr;
}

// Gives the option its new value by its kind. Returns 1 when it changed,
// -1 when out of memory.
static int set_option_value(set_arg_state *st)
{
    if (st->flags & OPT_BOOL)
        return set_bool_option(st);
    if (st->op == 0 || std::strchr("=:&<", st->op) == nullptr || st->prefix != 1) {
        st->errmsg = e_invarg;
        return 0;
    }
    if (st->flags & OPT_NUM)
        return set_number_option(st);
    if (st->row < 0) {
        set_key_code(st);
        return 0;
    }
    return set_string_option(st);
}

// Handles one option argument at st->arg. Returns 0 when memory ran out.
static int set_one_option(set_arg_state *st, int *did_show)
{
    if (!set_parse_name(st))
        return 1;
    set_parse_operator(st);
    if (!set_check_option(st) || !set_take_operator(st))
        return 1;
    int op = st->op;
    if (op == '?' || (st->prefix == 1 && (op == 0 || std::strchr("=:&<", op) == nullptr) && !(st->flags & OPT_BOOL))) {
        set_show_value(st, did_show);
        return 1;
    }
    int changed = set_option_value(st);
    if (changed < 0)
        return 0;
    if (changed)
        opt_mark_set(st->row, st->opt_flags, st->how == OP_SET);
    return 1;
}

// Advances past the argument and the blanks after it (and past a "="
// separated from the name by blanks, without an error).
static void set_skip_argument(set_arg_state *st)
{
    int did_skip_equal = 0;
    for (int i = 0; i < 2; ++i) {
        while (*st->arg != 0 && !is_blank(*st->arg)) {
            if (*st->arg == '\\' && st->arg[1] != 0)
                ++st->arg;
            ++st->arg;
        }
        if (st->errmsg != nullptr)
            break;
        st->arg = skip_blanks(st->arg);
        if (*st->arg != '=' || did_skip_equal)
            break;
        did_skip_equal = 1;
    }
}

// Reports errmsg with the argument from startarg to arg.
static void set_report_error(const char *errmsg, const char_u *startarg, const char_u *arg)
{
    std::snprintf(reinterpret_cast<char *>(io_buffer), IO_BUFFER_SIZE, "%s", errmsg);
    size_t ml = std::strlen(reinterpret_cast<char *>(io_buffer));
    size_t al = static_cast<size_t>(arg - startarg);
    if (ml + 2 + al < IO_BUFFER_SIZE) {
        std::memcpy(io_buffer + ml, ": ", 2);
        std::memcpy(io_buffer + ml + 2, startarg, al);
        io_buffer[ml + 2 + al] = 0;
    }
    str_make_printable_inplace(IO_BUFFER_SIZE, io_buffer);
    emsg_show(io_buffer);
}

// Parses and applies the argument text. Returns 1, or 0 after an error was
// reported. The text is modified while parsed and put back.
int opt_parse_set_args(int opt_flags, char_u *arg)
{
    int did_show = 0;
    if (*arg == 0) {
        opt_show_options(0, opt_flags);
        did_show = 1;
    }
    set_arg_state st;
    st.opt_flags = opt_flags;
    st.arg = arg;
    st.keyname[0] = st.keyname[1] = st.keyname[2] = 0;
    while (*st.arg != 0) {
        char_u *startarg = st.arg;
        st.errmsg = nullptr;
        st.keyname[0] = st.keyname[1] = 0;
        if (!set_listing_argument(&st, &did_show) && !set_one_option(&st, &did_show))
            break;
        set_skip_argument(&st);
        if (st.errmsg != nullptr) {
            set_report_error(st.errmsg, startarg, st.arg);
            return 0;
        }
    }
    if (did_show && main_state.silent_mode) {
        opt_info_save_rec save = opt_info_output_begin();
        msg_put_char('\n');
        term_show_cursor();
        term_flush_output();
        opt_info_output_end(save);
    }
    return 1;
}
