// ":for" over a List (the header and the steps; the loop itself lives on
// the condition stack) with the watcher that keeps the next item valid
// while the body removes items, and ":call" of a function once or per line.
#include "script/forcall.h"

#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/window.h"
#include "excmd/cmdrange.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "script/let.h"
#include "script/value.h"

for_info_rec *for_parse_header(char_u *arg, int *errp, char_u **nextcmdp, int skip)
{
    *errp = 1;
    auto *fi = static_cast<for_info_rec *>(mem_alloc_zeroed(sizeof(for_info_rec)));
    if (fi == nullptr)
        return nullptr;
    int count = 0, semicolon = 0;
    char_u *expr = let_skip_var_list(arg, &count, &semicolon);
    fi->semicolon = static_cast<int16_t>(semicolon);
    fi->target_count = static_cast<int16_t>(count);
    if (expr == nullptr)
        return fi;
    expr = skip_blanks(expr);
    if (expr[0] != 'i' || expr[1] != 'n' || !char_is_whitespace(expr[2])) {
        emsg_show("E690: Missing \"in\" after :for");
        return fi;
    }
    if (skip)
        ++msg_state.emsg_eval_skip_count;
    tv_rec tv = {};
    expr_range_rec range = {};
    if (expr_eval_walked_list(skip_blanks(expr + 2), &tv, nextcmdp, !skip, &range) == EVAL_OK) {
        *errp = 0;
        if (!skip) {
            if (range.made) {
                fi->range_walk = 1;
                fi->range_next = range.first;
                fi->range_last = range.last;
                fi->range_step = range.step;
                clear_tv(&tv);
            } else if (tv.type != TV_LIST || tv.vval.list == nullptr) {
                emsg_show("E714: List required");
                clear_tv(&tv);
            } else {
                list_watch_add(tv.vval.list, &fi->watcher);
                fi->watcher.item = tv.vval.list->first;
                fi->list = tv.vval.list;   // keeps the value's reference
            }
        }
    }
    if (skip)
        --msg_state.emsg_eval_skip_count;
    return fi;
}

int for_next_item(for_info_rec *fi, char_u *arg)
{
    if (fi->range_walk) {
        if (fi->range_step > 0 ? fi->range_next > fi->range_last : fi->range_next < fi->range_last)
            return 0;
        tv_rec tv = {};
        tv.type = TV_NUMBER;
        tv.vval.number = static_cast<int32_t>(fi->range_next);
        fi->range_next += fi->range_step;
        return ex_let_vars(arg, &tv, 1, fi->semicolon, fi->target_count, nullptr);
    }
    list_item_rec *item = fi->watcher.item;
    if (item == nullptr)
        return 0;
    // The watcher moves on first: the body may remove this item.
    fi->watcher.item = item->next;
    return ex_let_vars(arg, &item->value, 1, fi->semicolon, fi->target_count, nullptr);
}

void for_info_free(for_info_rec *fi)
{
    if (fi == nullptr)
        return;
    if (fi->list != nullptr) {
        list_watch_remove(fi->list, &fi->watcher);
        list_release(fi->list);
    }
    mem_free(fi);
}

void ex_call(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    func_target_rec target = {};
    char_u *tofree = func_name_translate(&arg, eap->skip, TFN_INT, &target);
    mem_free(target.new_key);
    target.new_key = nullptr;
    if (tofree == nullptr)
        return;
    // The Dictionary of a member stays while the function runs.
    if (target.dict != nullptr)
        ++target.dict->refcount;
    int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(tofree)));
    char_u *name = funcref_resolve_name(tofree, &len);
    char_u *startarg = skip_blanks(arg);
    int failed = 0;
    if (*startarg != '(') {
        emsg_show_str("E107: Missing braces: %s", reinterpret_cast<const char *>(eap->arg));
    } else {
        linenr_t lnum = eap->first_line;
        if (eap->skip) {
            ++msg_state.emsg_eval_skip_count;
            lnum = eap->last_line;
        }
        for (; lnum <= eap->last_line; ++lnum) {
            if (!eap->skip && eap->address_count > 0) {
                current_window->cursor.lnum = lnum;
                current_window->cursor.col = 0;
            }
            arg = startarg;
            tv_rec rettv = {};
            int doesrange = 0;
            if (func_call_parse_args(name, len, &rettv, &arg, eap->first_line, eap->last_line, &doesrange,
                                     !eap->skip, target.dict) == EVAL_FAIL) {
                failed = 1;
                break;
            }
            clear_tv(&rettv);
            if (doesrange || eap->skip || script_must_abort())
                break;
        }
        if (eap->skip)
            --msg_state.emsg_eval_skip_count;
        if (!failed) {
            if (!excmd_char_ends_cmd(*arg)) {
                msg_state.emsg_next_is_severe = 1;
                emsg_show("E488: Trailing characters");
            } else {
                eap->next_command = excmd_next_after_bar(arg);
            }
        }
    }
    dict_release(target.dict);
    mem_free(tofree);
}
