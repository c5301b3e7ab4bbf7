// Built-in functions over the command-line histories, the registers and
// the tags: histadd(), histdel(), histget(), histnr(), getreg(),
// getregtype(), setreg(), taglist() and tagfiles().
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "editing/register.h"
#include "excmd/cmdline.h"
#include "excmd/tags.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "script/vvars.h"

static void set_string_result(tv_rec *rettv, char_u *s)
{
    rettv->type = TV_STRING;
    rettv->vval.string = s;
}

// histadd(history, item): 1 when the item was added.
void f_histadd(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 0;
    if (evalfunc_refuse_unsafe())
        return;
    char_u buf[NUMBUFLEN];
    const char_u *name = get_tv_string_or_null(&argvars[0]);
    int type = name == nullptr ? -1 : hist_type_by_name(name);
    if (type < 0)
        return;
    const char_u *item = get_tv_string_buf_or_empty(&argvars[1], buf);
    if (*item == '\0')
        return;
    hist_resize();
    hist_add_entry(type, 0, '\0', item);
    rettv->vval.number = 1;
}

// histdel(history [, item]): all entries, the one with an index, or those
// matching a pattern are removed; 1 when that was done.
void f_histdel(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *name = get_tv_string_or_null(&argvars[0]);
    int n = 0;
    if (name != nullptr) {
        int type = hist_type_by_name(name);
        if (argvars[1].type == TV_UNKNOWN)
            n = hist_clear_type(type);
        else if (argvars[1].type == TV_NUMBER)
            n = hist_delete_index(type, argvars[1].vval.number);
        else {
            char_u buf[NUMBUFLEN];
            const char_u *pat = get_tv_string_buf(&argvars[1], buf);
            n = pat != nullptr && type >= 0 && hist_delete_matching(type, pat);
        }
    }
    rettv->vval.number = n;
}

// histget(history [, index]): the entry's text, "" when there is none.
void f_histget(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    const char_u *name = get_tv_string_or_null(&argvars[0]);
    if (name == nullptr)
        return;
    int type = hist_type_by_name(name);
    int idx = argvars[1].type == TV_UNKNOWN ? hist_newest_number(type) : get_tv_number(&argvars[1], nullptr);
    rettv->vval.string = str_dup(hist_get_entry(type, idx));
}

void f_histnr(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *name = get_tv_string_or_null(&argvars[0]);
    rettv->vval.number = name == nullptr ? -1 : hist_newest_number(hist_type_by_name(name));
}

// The register name getreg() and getregtype() read from their first
// argument (v:register without one; the unnamed register for ""); -1
// when the text cannot be had.
static int register_name_arg(tv_rec *arg)
{
    const char_u *s;
    if (arg->type == TV_UNKNOWN)
        s = vvar_get_string(VV_REG);
    else if ((s = get_tv_string_or_null(arg)) == nullptr)
        return -1;
    return s == nullptr || *s == '\0' || *s == '@' ? '"' : *s;
}

// getreg([regname [, flag]]): the register's text, lines joined by NL.
void f_getreg(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    int regname = register_name_arg(&argvars[0]);
    int error = regname < 0;
    int expr_src = 0;
    if (!error && argvars[0].type != TV_UNKNOWN && argvars[1].type != TV_UNKNOWN)
        expr_src = get_tv_number(&argvars[1], &error);
    if (error)
        return;
    rettv->vval.string = reg_contents_string(regname, 1, expr_src);
}

// getregtype([regname]): "v", "V", CTRL-V and the block width, or "".
void f_getregtype(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    int regname = register_name_arg(&argvars[0]);
    if (regname < 0)
        return;
    int32_t width = 0;
    char buf[NUMBUFLEN + 2];
    switch (reg_type_of(regname, &width)) {
    case REG_CHARWISE: std::strcpy(buf, "v"); break;
    case REG_LINEWISE: std::strcpy(buf, "V"); break;
    case REG_BLOCKWISE: std::snprintf(buf, sizeof buf, "%c%ld", 0x16, static_cast<long>(width) + 1); break;
    default: buf[0] = '\0'; break;
    }
    rettv->vval.string = str_dup(reinterpret_cast<char_u *>(buf));
}

// setreg(regname, value [, options]): 0 when the register was set.
void f_setreg(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 1;
    const char_u *s = get_tv_string_or_null(&argvars[0]);
    if (s == nullptr)
        return;
    int regname = *s == '\0' || *s == '@' ? '"' : *s;
    if (regname == '=')
        return;
    int append = 0;
    int type = 0xFF;   // chosen by the text
    int block_len = -1;
    if (argvars[2].type != TV_UNKNOWN) {
        char_u buf[NUMBUFLEN];
        const char_u *opt = get_tv_string_buf(&argvars[2], buf);
        if (opt == nullptr)
            return;
        for (; *opt != '\0'; ++opt) {
            switch (*opt) {
            case 'a': case 'A': append = 1; break;
            case 'v': case 'c': type = REG_CHARWISE; break;
            case 'V': case 'l': type = REG_LINEWISE; break;
            case 'b': case 0x16:
                type = REG_BLOCKWISE;
                if (opt[1] >= '0' && opt[1] <= '9') {
                    // every digit is the width's, held at the largest Number
                    int32_t width = 0;
                    opt = parse_decimal_clamped(opt + 1, INT32_MAX, &width) - 1;
                    block_len = width - 1;
                }
                break;
            default: break;
            }
        }
    }
    char_u buf[NUMBUFLEN];
    const char_u *value = get_tv_string_buf(&argvars[1], buf);
    if (value == nullptr)
        return;
    reg_set_contents(regname, value, -1, append, type, block_len);
    rettv->vval.number = 0;
}

// taglist(expr): the tags matching the pattern, the Number 0 for "".
void f_taglist(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *pat = get_tv_string_or_empty(&argvars[0]);
    if (*pat == '\0' || !list_create_in_value(rettv))
        return;
    tag_list_to_script(pat, rettv->vval.list);
}

// tagfiles(): the tags files a tag search reads.
void f_tagfiles(tv_rec *, tv_rec *rettv)
{
    if (list_create_in_value(rettv))
        tag_files_to_script(rettv->vval.list);
}
