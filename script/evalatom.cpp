// Expression atoms and names: string, List and Dictionary literals, option
// values, environment variables, variable values, and the scanning of
// variable and function names with their curly-brace parts.
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "display/window.h"
#include "editing/keynames.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "script/vars.h"
#include "storage/buffer.h"

static int is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// expr_get_variable_hinted when the hint does not answer.
[[gnu::noinline]] static int get_variable_looked_up(char_u *name, int len, tv_rec *rettv, int verbose,
                                                   var_hint_rec *hint)
{
    char_u cc = name[len];
    name[len] = 0;
    tv_rec special = {};
    tv_rec *tv = nullptr;
    const char *n = reinterpret_cast<const char *>(name);
    int scoped = len > 2 && name[1] == ':';   // only b: and w: names are special
    if (scoped && name[0] == 'b' && std::strcmp(n, "b:changedtick") == 0 && current_buffer != nullptr) {
        special.type = TV_NUMBER;
        special.vval.number = current_buffer->changedtick;
        tv = &special;
    } else if (scoped && name[0] == 'w' && std::strcmp(n, "w:ownsyntax") == 0 && current_window != nullptr) {
        special.type = TV_NUMBER;
        special.vval.number = current_window->buffer != nullptr
                           && current_window->syntax_block != nullptr
                           && current_window->syntax_block != &current_window->buffer->syntax_block;
        tv = &special;
    }
    dict_item_rec *v = hint != nullptr ? var_lookup_hinted(name, hint) : var_lookup(name, nullptr);
    if (v != nullptr)
        tv = &v->value;
    int ret = EVAL_OK;
    if (tv == nullptr) {
        if (rettv != nullptr && verbose)
            emsg_show_str("E121: Undefined variable: %s", n);
        ret = EVAL_FAIL;
    } else if (rettv != nullptr) {
        copy_tv_quick(tv, rettv);
    }
    name[len] = cc;
    return ret;
}

// The value of a variable: b:changedtick and w:ownsyntax unless a variable
// of that name exists, else the variable the name finds. E121 (with the
// verbose flag and an out value) when there is none.
int expr_get_variable(char_u *name, int len, tv_rec *rettv, int verbose)
{
    return get_variable_looked_up(name, len, rettv, verbose, nullptr);
}

int expr_get_variable_hinted(char_u *name, int len, tv_rec *rettv, int verbose, var_hint_rec *hint)
{
    // No name with a hint is special, and the hinted name ends at len.
    dict_item_rec *found = hint != nullptr && rettv != nullptr ? var_hint_found(name, hint) : nullptr;
    if (found == nullptr)
        return get_variable_looked_up(name, len, rettv, verbose, hint);
    copy_tv_quick(&found->value, rettv);
    return EVAL_OK;
}

// A double-quoted string with backslash escapes.
int expr_parse_dq_string(char_u **arg, tv_rec *rettv, int evaluate)
{
    uint32_t extra = 0;
    char_u *p;
    for (p = *arg + 1; *p != 0 && *p != '"'; ++p)
        if (*p == '\\' && p[1] != 0) {
            ++p;
            if (*p == '<')
                extra += 2;
        }
    if (*p != '"') {
        emsg_show_str("E114: Missing quote: %s", reinterpret_cast<const char *>(*arg));
        return EVAL_FAIL;
    }
    if (!evaluate) {
        *arg = p + 1;
        return EVAL_OK;
    }
    char_u *name = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(p - *arg) + extra));
    if (name == nullptr)
        return EVAL_FAIL;
    char_u *out = name;
    for (p = *arg + 1; *p != 0 && *p != '"';) {
        if (*p != '\\') {
            *out++ = *p++;
            continue;
        }
        switch (*++p) {
        case 'b': *out++ = 8; ++p; break;
        case 'e': *out++ = 27; ++p; break;
        case 'f': *out++ = 12; ++p; break;
        case 'n': *out++ = 10; ++p; break;
        case 'r': *out++ = 13; ++p; break;
        case 't': *out++ = 9; ++p; break;
        case 'x': case 'X': case 'u': case 'U': {
            int max = *p == 'u' || *p == 'U' ? 4 : 2;
            if (!char_is_hex_digit(p[1])) {
                *out++ = *p++;   // the letter itself stays
                break;
            }
            uint32_t n = 0;
            for (int i = 0; i < max && char_is_hex_digit(p[1]); ++i)
                n = (n << 4) + static_cast<uint32_t>(hex_digit_value(*++p));
            ++p;
            *out++ = static_cast<char_u>(n);
            break;
        }
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            uint32_t n = static_cast<uint32_t>(*p++ - '0');
            for (int i = 1; i < 3 && *p >= '0' && *p <= '7'; ++i)
                n = (n << 3) + static_cast<uint32_t>(*p++ - '0');
            *out++ = static_cast<char_u>(n);
            break;
        }
        case '<': {
            const char_u *q = p;
            int n = key_translate_name(1, out, &q);
            if (n != 0) {
                out += n;
                p = const_cast<char_u *>(q);
            } else {
                *out++ = *p++;
            }
            break;
        }
        default:
            *out++ = *p++;
            break;
        }
    }
    *out = 0;
    *arg = p + 1;
    rettv->type = TV_STRING;
    rettv->vval.string = name;
    return EVAL_OK;
}

// A single-quoted string: taken literally, "''" stands for one quote.
int expr_parse_sq_string(char_u **arg, tv_rec *rettv, int evaluate)
{
    uint32_t quotes = 0;
    char_u *p;
    for (p = *arg + 1; *p != 0; ++p) {
        if (*p == '\'') {
            if (p[1] != '\'')
                break;
            ++quotes;
            ++p;
        }
    }
    if (*p != '\'') {
        emsg_show_str("E115: Missing quote: %s", reinterpret_cast<const char *>(*arg));
        return EVAL_FAIL;
    }
    if (!evaluate) {
        *arg = p + 1;
        return EVAL_OK;
    }
    char_u *str = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(p - *arg) - quotes));
    if (str == nullptr)
        return EVAL_FAIL;
    char_u *out = str;
    for (p = *arg + 1; *p != 0;) {
        if (*p == '\'') {
            if (p[1] != '\'')
                break;
            ++p;
        }
        *out++ = *p++;
    }
    *out = 0;
    *arg = p + 1;
    rettv->type = TV_STRING;
    rettv->vval.string = str;
    return EVAL_OK;
}

// "[" items "]": a "," may come before the "]".
int expr_parse_list_literal(char_u **arg, tv_rec *rettv, int evaluate)
{
    list_rec *l = nullptr;
    if (evaluate) {
        l = list_create();
        if (l == nullptr)
            return EVAL_FAIL;
    }
    *arg = skip_blanks(*arg + 1);
    while (**arg != ']' && **arg != 0) {
        tv_rec tv = {};
        if (expr_parse_ternary(arg, &tv, evaluate) == EVAL_FAIL)
            goto failed;
        if (evaluate) {
            list_item_rec *item = list_item_new();
            if (item != nullptr) {
                item->value = tv;
                item->value.lock = 0;
                list_append_item(l, item);
            } else {
                clear_tv(&tv);
            }
        }
        if (expr_interrupted())
            goto failed;
        if (**arg == ']')
            break;
        if (**arg != ',') {
            emsg_show_str("E696: Missing comma in List: %s", reinterpret_cast<const char *>(*arg));
            goto failed;
        }
        *arg = skip_blanks(*arg + 1);
    }
    if (**arg != ']') {
        emsg_show_str("E697: Missing end of List ']': %s", reinterpret_cast<const char *>(*arg));
        goto failed;
    }
    *arg = skip_blanks(*arg + 1);
    if (evaluate) {
        rettv->type = TV_LIST;
        rettv->vval.list = l;
        ++l->refcount;
    }
    return EVAL_OK;
failed:
    if (l != nullptr)
        list_destroy(l);
    return EVAL_FAIL;
}

// "{" key ":" value, ... "}". Returns EVAL_NOTDONE when the braces hold
// one expression and nothing else: a curly-brace name, not a Dictionary.
int expr_parse_dict_literal(char_u **arg, tv_rec *rettv, int evaluate)
{
    // Skipped over, the first expression tells a curly-brace name from a
    // Dictionary; when only skipping, that pass is the first key's own, as
    // parsing it again at every nesting level would double the work per
    // level.
    char_u *start = skip_blanks(*arg + 1);
    char_u *first_key_end = nullptr;
    if (*start != '}') {
        tv_rec tv = {};
        if (expr_parse_ternary(&start, &tv, 0) == EVAL_FAIL)
            return EVAL_FAIL;
        if (*start == '}')
            return EVAL_NOTDONE;
        if (!evaluate)
            first_key_end = start;
    }
    dict_rec *d = nullptr;
    if (evaluate) {
        d = dict_create();
        if (d == nullptr)
            return EVAL_FAIL;
    }
    *arg = skip_blanks(*arg + 1);
    while (**arg != '}' && **arg != 0) {
        tv_rec tvkey = {}, tv = {};
        char_u buf[NUMBUFLEN];
        char_u *key = nullptr;
        if (first_key_end != nullptr) {
            *arg = first_key_end;
            first_key_end = nullptr;
        } else if (expr_parse_ternary(arg, &tvkey, evaluate) == EVAL_FAIL) {
            goto failed;
        }
        if (**arg != ':') {
            emsg_show_str("E720: Missing colon in Dictionary: %s", reinterpret_cast<const char *>(*arg));
            if (evaluate)
                clear_tv(&tvkey);
            goto failed;
        }
        if (evaluate) {
            key = get_tv_string_buf(&tvkey, buf);
            if (key == nullptr || *key == 0) {
                if (key != nullptr)
                    emsg_show("E713: Cannot use empty key for Dictionary");
                clear_tv(&tvkey);
                goto failed;
            }
        }
        *arg = skip_blanks(*arg + 1);
        if (expr_parse_ternary(arg, &tv, evaluate) == EVAL_FAIL) {
            if (evaluate)
                clear_tv(&tvkey);
            goto failed;
        }
        if (evaluate) {
            if (dict_lookup(d, key, -1) != nullptr) {
                emsg_show_str("E721: Duplicate key in Dictionary: \"%s\"", reinterpret_cast<const char *>(key));
                clear_tv(&tvkey);
                clear_tv(&tv);
                goto failed;
            }
            dict_item_rec *item = dict_item_new(key);
            clear_tv(&tvkey);
            if (item == nullptr) {
                clear_tv(&tv);
            } else {
                item->value = tv;
                item->value.lock = 0;
                if (!dict_add_item(d, item))
                    dict_item_free(item);
            }
        }
        if (expr_interrupted())
            goto failed;
        if (**arg == '}')
            break;
        if (**arg != ',') {
            emsg_show_str("E722: Missing comma in Dictionary: %s", reinterpret_cast<const char *>(*arg));
            goto failed;
        }
        *arg = skip_blanks(*arg + 1);
    }
    if (**arg != '}') {
        emsg_show_str("E723: Missing end of Dictionary '}': %s", reinterpret_cast<const char *>(*arg));
        goto failed;
    }
    *arg = skip_blanks(*arg + 1);
    if (evaluate) {
        rettv->type = TV_DICT;
        rettv->vval.dict = d;
        ++d->refcount;
    }
    return EVAL_OK;
failed:
    if (d != nullptr)
        dict_destroy(d);
    return EVAL_FAIL;
}

// The end of an option name at *arg ("&" or "+" first): an optional "g:"
// or "l:" (setting *opt_flags), then "t_" and two characters or a run of
// letters. *arg moves to the name; NULL when no name starts there.
char_u *option_name_end(char_u **arg, int *opt_flags)
{
    char_u *p = *arg + 1;
    *opt_flags = 0;
    if ((p[0] == 'g' || p[0] == 'l') && p[1] == ':') {
        *opt_flags = p[0] == 'g' ? OPT_GLOBAL : OPT_LOCAL;
        p += 2;
    }
    if (!is_ascii_alpha(*p))
        return nullptr;
    *arg = p;
    if (p[0] == 't' && p[1] == '_' && p[2] != 0 && p[3] != 0)
        return p + 4;
    while (is_ascii_alpha(*p))
        ++p;
    return p;
}

// &name, &g:name, &l:name: an option's value. Without an out value only
// existence is tested ("+name" then fails for an unsupported option).
int expr_parse_option(char_u **arg, tv_rec *rettv, int evaluate)
{
    int working = **arg == '+';
    int opt_flags;
    char_u *option_end = option_name_end(arg, &opt_flags);
    if (option_end == nullptr) {
        if (rettv != nullptr)
            emsg_show_str("E112: Option name missing: %s", reinterpret_cast<const char *>(*arg));
        return EVAL_FAIL;
    }
    if (!evaluate) {
        *arg = option_end;
        return EVAL_OK;
    }
    char_u c = *option_end;
    *option_end = 0;
    int32_t number = 0;
    char_u *string = nullptr;
    int type = opt_get_value_by_name(*arg, &number, rettv != nullptr ? &string : nullptr, opt_flags);
    int ret = EVAL_OK;
    if (type == -3) {
        if (rettv != nullptr)
            emsg_show_str("E113: Unknown option: %s", reinterpret_cast<const char *>(*arg));
        ret = EVAL_FAIL;
    } else if (rettv != nullptr) {
        if (type == 0 || type == -2) {
            rettv->type = TV_STRING;
            rettv->vval.string = type == 0 ? string : nullptr;
        } else {
            rettv->type = TV_NUMBER;
            rettv->vval.number = type == 1 ? number : 0;
        }
    } else if (working && type < 0) {
        ret = EVAL_FAIL;
    }
    *option_end = c;
    *arg = option_end;
    return ret;
}

// The length of the run of 'isident' characters at *arg, which moves past it.
int env_name_length(char_u **arg)
{
    char_u *p = *arg;
    while (char_is_ident(*p))
        ++p;
    int len = static_cast<int>(p - *arg);
    *arg = p;
    return len;
}

// $NAME: the variable's value, or its expansion; unset gives "".
int expr_parse_env_var(char_u **arg, tv_rec *rettv, int evaluate)
{
    ++*arg;
    char_u *name = *arg;
    int len = env_name_length(arg);
    if (!evaluate)
        return EVAL_OK;
    char_u *string = nullptr;
    if (len != 0) {
        char_u cc = name[len];
        name[len] = 0;
        int must_free = 0;
        string = env_get_with_defaults(name, &must_free);
        if (string != nullptr && *string != 0) {
            if (!must_free)
                string = str_dup(string);
        } else {
            if (must_free)
                mem_free(string);
            string = env_expand_vars_copy(name - 1);
            if (string != nullptr && *string == '$') {
                mem_free(string);
                string = nullptr;
            }
        }
        name[len] = cc;
    }
    rettv->type = TV_STRING;
    rettv->vval.string = string;
    return EVAL_OK;
}

// The length of the run of name characters at *arg; *arg moves past it
// and the blanks after it.
int ident_length(char_u **arg)
{
    char_u *p = *arg;
    while (is_name_char(*p))
        ++p;
    int len = static_cast<int>(p - *arg);
    if (len > 0)
        *arg = skip_blanks(p);
    return len;
}

// The length of a variable or function name at *arg, curly-brace parts
// included; *arg moves past the name and its blanks. A name with braces is
// expanded when evaluating and *alias gets the new name (the caller frees
// it). 0 or less when there is no name (E15 with the verbose flag).
int name_length_expanded(char_u **arg, char_u **alias, int evaluate, int verbose)
{
    *alias = nullptr;
    if ((*arg)[0] == 0x80 && (*arg)[1] == 253 && (*arg)[2] == 'P') {
        *arg += 3;
        return ident_length(arg) + 3;
    }
    int len = func_name_prefix_length(*arg);
    if (len > 0)
        *arg += len;
    char_u *expr_start, *expr_end;
    char_u *p = name_end_find(*arg, &expr_start, &expr_end, len > 0 ? 0 : FNE_CHECK_START);
    if (expr_start != nullptr) {
        if (!evaluate) {
            len += static_cast<int>(p - *arg);
            *arg = skip_blanks(p);
            return len;
        }
        char_u *name = curly_name_expand(*arg - len, expr_start, expr_end, p);
        if (name == nullptr)
            return -1;
        *alias = name;
        *arg = skip_blanks(p);
        return static_cast<int>(std::strlen(reinterpret_cast<char *>(name)));
    }
    len += ident_length(arg);
    if (len == 0 && verbose)
        emsg_show_str("E15: Invalid expression: %s", reinterpret_cast<const char *>(*arg));
    return len;
}

// The end of a name that may hold "{expr}" parts (and, with FNE_INCL_BR,
// "[...]" and ".key"). Quoted strings inside are skipped whole. The first
// brace pair is reported in *expr_start and *expr_end.
char_u *name_end_find(char_u *arg, char_u **expr_start, char_u **expr_end, int flags)
{
    if (expr_start != nullptr) {
        *expr_start = nullptr;
        *expr_end = nullptr;
    }
    if ((flags & FNE_CHECK_START) && !is_name_start_char(*arg) && *arg != '{')
        return arg;
    // A run of plain name characters changes no nesting: skip it at once
    // and stop there unless a brace, bracket or dot follows.
    char_u *p = arg;
    while (is_name_char(*p))
        ++p;
    if (*p != '{' && !((flags & FNE_INCL_BR) && (*p == '[' || *p == '.')))
        return p;
    int br_nest = 0, mb_nest = 0;
    for (; *p != 0
                  && (is_name_char(*p) || *p == '{' || ((flags & FNE_INCL_BR) && (*p == '[' || *p == '.'))
                      || mb_nest != 0 || br_nest != 0);
         ++p) {
        if (*p == '\'') {
            for (++p; *p != 0 && *p != '\''; ++p)
                ;
            if (*p == 0)
                break;
        } else if (*p == '"') {
            for (++p; *p != 0 && *p != '"'; ++p)
                if (*p == '\\' && p[1] != 0)
                    ++p;
            if (*p == 0)
                break;
        }
        if (mb_nest == 0) {
            if (*p == '[')
                ++br_nest;
            else if (*p == ']')
                --br_nest;
        }
        if (br_nest == 0) {
            if (*p == '{') {
                ++mb_nest;
                if (expr_start != nullptr && *expr_start == nullptr)
                    *expr_start = p;
            } else if (*p == '}') {
                --mb_nest;
                if (expr_start != nullptr && mb_nest == 0 && *expr_end == nullptr)
                    *expr_end = p;
            }
        }
    }
    return p;
}

// The name from in_start to in_end with the text of its first "{expr}"
// evaluated and pasted in; expanded again while the result holds braces,
// at most CURLY_MAX_EXPANSIONS times. A new string, NULL on failure.
char_u *curly_name_expand(char_u *in_start, char_u *expr_start, char_u *expr_end, char_u *in_end)
{
    char_u *name = nullptr;   // the previous round's result
    for (int round = 0;; ++round) {
        if (expr_end == nullptr || in_end == nullptr || round >= CURLY_MAX_EXPANSIONS) {
            if (round >= CURLY_MAX_EXPANSIONS)
                emsg_show_str("E15: Invalid expression: %s", reinterpret_cast<const char *>(name));
            mem_free(name);
            return nullptr;
        }
        char_u c1 = *in_end;
        *in_end = 0;
        *expr_start = 0;
        *expr_end = 0;
        char_u *nextcmd = nullptr;
        char_u *value = expr_eval_string(0, &nextcmd, expr_start + 1);
        *expr_start = '{';
        *expr_end = '}';
        *in_end = c1;
        char_u *result = nullptr;
        if (value != nullptr && nextcmd == nullptr) {
            size_t before = static_cast<size_t>(expr_start - in_start);
            size_t middle = std::strlen(reinterpret_cast<char *>(value));
            size_t after = static_cast<size_t>(in_end - expr_end - 1);
            result = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(before + middle + after + 1)));
            if (result != nullptr) {
                std::memcpy(result, in_start, before);
                std::memcpy(result + before, value, middle);
                std::memcpy(result + before + middle, expr_end + 1, after);
                result[before + middle + after] = 0;
            }
        }
        mem_free(value);
        mem_free(name);
        name = result;
        if (name == nullptr)
            return nullptr;
        in_start = name;
        in_end = name_end_find(name, &expr_start, &expr_end, 0);
        if (expr_start == nullptr)
            return name;
    }
}
