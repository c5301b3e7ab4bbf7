// ":for" over a List (the header and the steps; the loop itself lives on
// the condition stack) with the watcher that keeps the next item valid
// while the body removes items, and ":call" of a function once or per line.
#include "script/evalsvc.h"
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

// Drops the kept text of the header.
static void header_forget(for_info_rec *fi)
{
    if (fi->header != fi->header_room)
        mem_free(fi->header);
    fi->header = nullptr;
}

void for_header_again(for_info_rec *fi, char_u *arg, char_u **nextcmdp)
{
    const char *text = reinterpret_cast<const char *>(arg);
    if (fi != nullptr && fi->header != nullptr && std::strcmp(reinterpret_cast<const char *>(fi->header), text) == 0) {
        *nextcmdp = fi->next_offset >= 0 ? arg + fi->next_offset : nullptr;
        return;
    }
    // Parsed again only to find the command after the header; what it found
    // is kept when the parse went through without a message (it depends on
    // the text alone then).
    if (fi != nullptr) {
        header_forget(fi);
        fi->target_length = 0;
    }
    int called_before = msg_state.emsg_was_called;
    msg_state.emsg_was_called = 0;
    int parse_error;
    for_info_free(for_parse_header(arg, &parse_error, nextcmdp, 1));
    int clean = !parse_error && !msg_state.emsg_was_called;
    msg_state.emsg_was_called |= called_before;
    if (!clean || fi == nullptr)
        return;
    size_t offset = *nextcmdp != nullptr ? static_cast<size_t>(*nextcmdp - arg) : 0;
    if (offset > INT32_MAX)
        return;
    size_t length = std::strlen(text);
    fi->header = length < sizeof fi->header_room ? fi->header_room : str_dup_len(length, arg);
    if (fi->header == fi->header_room)
        std::memcpy(fi->header_room, arg, length + 1);
    fi->next_offset = *nextcmdp != nullptr ? static_cast<int32_t>(offset) : -1;
    // A name alone with a blank after it is assigned without parsing it.
    int name_length = fi->header != nullptr && fi->target_count == 0 ? let_plain_name_length(arg) : 0;
    fi->target_length = arg[name_length] == ' ' || arg[name_length] == '\t' ? static_cast<int16_t>(name_length) : 0;
}

// Assigns tv (kept by the caller) to the target at arg.
static int assign_target(for_info_rec *fi, char_u *arg, tv_rec *tv)
{
    if (fi->target_length > 0) {
        let_assign_plain_name(arg, arg + fi->target_length, tv, 1, nullptr);
        return 1;
    }
    // An index expression of the target may remove the item tv is in: the
    // value is assigned from a copy.
    tv_rec copy;
    copy_tv(tv, &copy);
    int ok = ex_let_vars(arg, &copy, 1, fi->semicolon, fi->target_count, nullptr);
    clear_tv(&copy);
    return ok;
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
        return assign_target(fi, arg, &tv);
    }
    list_item_rec *item = fi->watcher.item;
    if (item == nullptr)
        return 0;
    // The watcher moves on first: the body may remove this item.
    fi->watcher.item = item->next;
    return assign_target(fi, arg, &item->value);
}

void for_info_free(for_info_rec *fi)
{
    if (fi == nullptr)
        return;
    if (fi->list != nullptr) {
        list_watch_remove(fi->list, &fi->watcher);
        list_release(fi->list);
    }
    header_forget(fi);
    mem_free(fi);
}

void ex_call(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    func_target_rec target = {};
    // The Dictionary of a member stays while the function runs.
    char_u *tofree = func_name_translate(&arg, eap->skip, TFN_INT, &target);
    if (tofree == nullptr) {
        func_target_clear(&target);
        return;
    }
    int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(tofree)));
    char_u *funcref_name = nullptr;
    char_u *name = funcref_resolve_name(tofree, &len, &funcref_name);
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
        if (failed && !eap->skip && expr_failure_keeps_line()) {
            // An exception or an error ended the call: its arguments are parsed again
            // (not evaluated), so that the line goes on after it.
            arg = startarg;
            tv_rec rettv = {};
            int doesrange = 0;
            ++msg_state.emsg_eval_skip_count;
            if (func_call_parse_args(name, len, &rettv, &arg, eap->first_line, eap->last_line, &doesrange, 0,
                                     target.dict) == EVAL_OK
                && excmd_char_ends_cmd(*arg))
                eap->next_command = excmd_next_after_bar(arg);
            --msg_state.emsg_eval_skip_count;
        }
        if (!failed) {
            if (!excmd_char_ends_cmd(*arg)) {
                msg_state.emsg_next_is_severe = 1;
                emsg_show("E488: Trailing characters");
            } else {
                eap->next_command = excmd_next_after_bar(arg);
            }
        }
    }
    func_target_clear(&target);
    mem_free(funcref_name);
    mem_free(tofree);
}
