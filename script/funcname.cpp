// The names of user functions as typed and as stored: "s:" and "<SID>"
// become the internal script-number code, and a Dictionary member names the
// function its Funcref holds.
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "script/let.h"
#include "script/scriptid.h"
#include "script/value.h"

// Ends a record filled by func_name_translate. The item belongs to the Dictionary, so it is not
// freed by itself; it may go with the reference given up here.
void func_target_clear(func_target_rec *fdp)
{
    dict_release(fdp->dict);
    mem_free(fdp->new_key);
    mem_free(fdp->item_key);
    std::memset(fdp, 0, sizeof *fdp);
}

// Needed because user code may have removed the member, leaving item dangling; the record's own
// copy of the key outlives that.
void func_target_find_again(func_target_rec *fdp)
{
    if (fdp->dict == nullptr || fdp->item_key == nullptr)
        return;
    fdp->item = dict_lookup(fdp->dict, fdp->item_key, -1);
    // The key changes owner rather than being copied, so func_target_clear frees it once.
    if (fdp->item == nullptr) {
        fdp->new_key = fdp->item_key;
        fdp->item_key = nullptr;
    }
}

// Two quick scans take the common forms; everything else goes through lvalue_parse. That yields
// either a Dictionary member or variable, whose Funcref gives the name, or a plain name, which is
// rebuilt with the internal code. *pp moves only where the name was taken or is to be stepped
// over, so after most errors it still points at the name.
char_u *func_name_translate(char_u **pp, int skip, int flags, func_target_rec *fdp)
{
    // Emptied before the first return, so the record is valid on every path, also for names that
    // involve no Dictionary.
    if (fdp != nullptr)
        std::memset(fdp, 0, sizeof *fdp);
    char_u *start = *pp;
    // A name in the internal form is taken as it is.
    if (start[0] == FUNC_SNR_CODE[0] && start[1] == FUNC_SNR_CODE[1] && start[2] == FUNC_SNR_CODE[2]) {
        char_u *p = start + 3;
        while (is_name_char(*p))
            ++p;
        *pp = p;
        return str_dup_len(static_cast<uint32_t>(p - start), start);
    }
    // A plain name straight before its "(" is taken as it is (the common
    // ":call Name(...)"); one starting in lower case only where built-in
    // names are allowed.
    if ((start[0] >= 'A' && start[0] <= 'Z') || ((flags & TFN_INT) && start[0] >= 'a' && start[0] <= 'z')
        || start[0] == '_') {
        char_u *p = start + 1;
        while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || char_is_decimal_digit(*p) || *p == '_')
            ++p;
        // "Foo(" ends here with length 3; "Foo.bar(" or "a#b(" stops the scan at another character
        // and needs the full parse.
        if (*p == '(') {
            *pp = p;
            return str_dup_len(static_cast<uint32_t>(p - start), start);
        }
    }
    int lead = func_name_prefix_length(start);
    // "<SID>" and "<SNR>" are stepped over before parsing, but "s:" stays, as the parser reads it
    // as part of the name.
    if (lead > 2)
        start += lead;
    lvalue_rec lv;
    char_u *end = lvalue_parse(start, nullptr, &lv, 0, skip, flags & TFN_QUIET, lead > 2 ? 0 : FNE_CHECK_START);
    char_u *name = nullptr;
    if (end == start) {
        if (!skip)
            emsg_show("E129: Function name required");
        lvalue_clear(&lv);
        return nullptr;
    }
    // A "<SID>" or "<SNR>" prefix can't go with a Dictionary member, and a range names no single
    // function.
    if (end == nullptr || (lv.target != nullptr && (lead > 2 || lv.is_range))) {
        if (!script_must_abort()) {
            if (end != nullptr)
                emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(start));
        } else {
            *pp = name_end_find(start, nullptr, nullptr, FNE_INCL_BR);
        }
        lvalue_clear(&lv);
        return nullptr;
    }
    if (lv.target != nullptr) {
        if (fdp != nullptr && lv.dict != nullptr) {
            fdp->dict = lv.dict;
            // Counted before lvalue_clear, so the Dictionary outlasts the parse.
            ++fdp->dict->refcount;
            fdp->new_key = lv.new_key;
            // The record owns the key now; lvalue_clear must not free it too.
            lv.new_key = nullptr;
            fdp->item = lv.dict_item;
            if (fdp->item != nullptr)
                fdp->item_key = str_dup(fdp->item->key);
        }
        if (lv.target->type == TV_FUNC && lv.target->vval.string != nullptr) {
            name = str_dup(lv.target->vval.string);
            *pp = end;
        } else {
            // A missing member is no error when the caller passed fdp: NULL comes back with
            // new_key set and *pp past the name.
            if (!skip && !(flags & TFN_QUIET)
                && (fdp == nullptr || lv.dict == nullptr || fdp->new_key == nullptr))
                emsg_show("E718: Funcref required");
            else
                *pp = end;
        }
        lvalue_clear(&lv);
        return name;
    }
    if (lv.name == nullptr) {
        *pp = end;
        lvalue_clear(&lv);
        return nullptr;
    }
    const char_u *base;
    size_t len;
    if (lv.expanded_name != nullptr) {
        base = lv.expanded_name;
        len = std::strlen(reinterpret_cast<const char *>(base));
        // The prefix may appear only after expansion: "s:Foo" becomes "Foo", len 5 becomes 3, and
        // lead 2 marks it script-local.
        if (lead <= 2 && base[0] == 's' && base[1] == ':') {
            base += 2;
            len -= 2;
            lead = 2;
        }
    } else {
        if (lead == 2)
            start += 2;
        base = start;
        len = static_cast<size_t>(end - start);
    }
    char_u idbuf[NUMBUFLEN] = "";
    if (skip) {
        lead = 0;
    } else if (lead > 0) {
        // *pp still points at the prefix as typed, while start has moved past it.
        const char_u *typed = lv.expanded_name != nullptr ? lv.expanded_name : *pp;
        if (func_name_is_script_local(typed) || lead == 2) {
            if (current_script_id <= 0) {
                emsg_show("E81: Using <SID> not in a script context");
                lvalue_clear(&lv);
                return nullptr;
            }
            std::snprintf(reinterpret_cast<char *>(idbuf), sizeof idbuf, "%ld_", static_cast<long>(current_script_id));
        }
        // From here lead counts the code bytes to write, not the typed prefix. After "<SNR>12_Foo"
        // idbuf stays empty, as the number is already in the name.
        lead = 3;
    }
    size_t idlen = std::strlen(reinterpret_cast<char *>(idbuf));
    // For "s:Foo" in script 12: 3 code bytes, "12_", "Foo" and the NUL make 10.
    name = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(lead + idlen + len + 1)));
    if (name != nullptr) {
        if (lead > 0)
            std::memcpy(name, FUNC_SNR_CODE, 3);
        std::memcpy(name + lead, idbuf, idlen);
        std::memcpy(name + lead + idlen, base, len);
        name[lead + idlen + len] = 0;
    }
    // Whether the name looks like a built-in one is decided by the name
    // alone: a ":" or "#" later on the line (a comment) does not count.
    if (name != nullptr && !skip && lead == 0 && !(flags & TFN_INT) && func_name_is_builtin(name)) {
        emsg_show_str("E128: Function name must start with a capital or contain a colon: %s",
                      reinterpret_cast<const char *>(start));
        mem_free(name);
        lvalue_clear(&lv);
        return nullptr;
    }
    *pp = end;
    // Only now, since base may point into lv.expanded_name.
    lvalue_clear(&lv);
    return name;
}
