// Variables and scopes: finding the scope of a name, looking variables up,
// creating and assigning them with their name, type and read-only rules,
// clearing whole scopes and the listing lines of ":let".
#include "script/vars.h"

#include <cstddef>
#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/window.h"
#include "excmd/source.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "script/let.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "storage/buffer.h"

vars_state_rec vars_state;

void vars_state_reset(void) { vars_state = vars_state_rec{}; }

int32_t current_script_id = 0;

// Column where the type mark of a listing line starts.
constexpr int VAR_LIST_VALUE_COL = 22;

// The scope items of b:, w: and t:: the value of the bare prefix, pointed
// at the current buffer's, window's or tab page's scope when asked for.
static dict_item_rec buffer_scope_item, window_scope_item, tab_scope_item;

static int is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The variable named key in ht, or NULL; a table never set up holds none.
static dict_item_rec *table_find(hash_table_rec *ht, const char_u *key)
{
    if (ht->array == nullptr)
        return nullptr;
    hash_item_rec *hi = hash_find_key(ht, key);
    return hash_item_is_empty(hi) ? nullptr : dict_item_of_key(hi->key);
}

void scope_dict_init(dict_rec *d, dict_item_rec *scope_item)
{
    hash_setup(&d->table);
    d->refcount = REFCOUNT_PINNED;
    d->lock = 0;
    scope_item_attach(d, scope_item);
}

void scope_item_attach(dict_rec *d, dict_item_rec *scope_item)
{
    scope_item->value.type = TV_DICT;
    scope_item->value.lock = VAR_FIXED;
    scope_item->value.vval.dict = d;
    scope_item->flags = DI_FLAGS_RO | DI_FLAGS_FIX;
    scope_item->key[0] = 0;
}

dict_rec *scope_dict_new(void)
{
    dict_rec *d = dict_create();
    if (d != nullptr)
        d->refcount = REFCOUNT_PINNED;
    return d;
}

// TRUE while a map() or filter() walks the scope's entries (it sets the
// fixed bit for the walk, and nothing else fixes a buffer's, window's or
// tab page's scope): they must stay where the walk finds them.
static int scope_dict_walked(const dict_rec *d) { return (d->lock & VAR_FIXED) != 0; }

// Drops the owner's pin: the Dictionary lives on while a value refers to it.
static void scope_dict_unpin(dict_rec *d)
{
    d->refcount -= REFCOUNT_PINNED;
    if (d->refcount <= 0)
        dict_destroy(d);
}

void scope_dict_clear(dict_rec **dp)
{
    dict_rec *d = *dp;
    if (d == nullptr)
        return;
    if (scope_dict_walked(d)) {
        dict_rec *fresh = scope_dict_new();
        if (fresh == nullptr)
            return;
        scope_dict_unpin(d);
        *dp = fresh;
        return;
    }
    var_table_clear(&d->table);
    hash_setup(&d->table);
}

void scope_dict_free(dict_rec *d)
{
    if (d == nullptr)
        return;
    if (!scope_dict_walked(d)) {
        var_table_clear(&d->table);
        hash_setup(&d->table);
    }
    scope_dict_unpin(d);
}

// The scope item of the bare prefix letter c, or NULL.
static dict_item_rec *scope_item_of(int c)
{
    dict_item_rec *item = nullptr;
    dict_rec *d = nullptr;
    switch (c) {
    case 'g': return &vars_state.global_scope_item;
    case 'v':
        return vvar_scope_item();
    case 's':
        if (current_script_id > 0 && current_script_id <= vars_state.script_vars_table.count)
            return &static_cast<script_vars_rec **>(
                        vars_state.script_vars_table.data)[current_script_id - 1]
                        ->scope_item;
        return nullptr;
    case 'b':
        item = &buffer_scope_item;
        d = current_buffer != nullptr ? current_buffer->scope_vars : nullptr;
        break;
    case 'w':
        item = &window_scope_item;
        d = current_window != nullptr ? current_window->scope_vars : nullptr;
        break;
    case 't':
        item = &tab_scope_item;
        d = window_state.current_tabpage != nullptr ? window_state.current_tabpage->scope_vars : nullptr;
        break;
    case 'l':
        return current_func_call != nullptr && func_call_locals(current_func_call) != nullptr
                   ? &current_func_call->local_scope_item
                   : nullptr;
    case 'a':
        return current_func_call != nullptr && func_call_args(current_func_call) != nullptr
                   ? &current_func_call->arg_scope_item
                   : nullptr;
    default:
        return nullptr;
    }
    if (d == nullptr)
        return nullptr;
    item->value.type = TV_DICT;
    item->value.lock = VAR_FIXED;
    item->value.vval.dict = d;
    item->flags = DI_FLAGS_RO | DI_FLAGS_FIX;
    return item;
}

// The table of the scope letter c, or NULL.
static hash_table_rec *scope_table_of(int c)
{
    if (c == 'v')
        return vvar_table_hash();
    dict_item_rec *item = scope_item_of(c);
    return item != nullptr ? &item->value.vval.dict->table : nullptr;
}

// Stands for the l: of a running call that has no variable yet, when a
// name is only read.
static hash_table_rec no_locals_table;

// var_scope_table; unless make, the l: of a call is not made to read a
// variable in it (no_locals_table stands for it).
static hash_table_rec *scope_table_for(const char_u *name, const char_u **varname, int make)
{
    if (name[0] != 0 && name[1] == ':') {
        *varname = name + 2;
        if (name[0] == 'g')
            return &vars_state.global_vars_dict.table;
        for (const char_u *p = name + 2; *p != 0; ++p)
            if (*p == ':' || *p == '#')
                return nullptr;
        if (name[0] == 'l' && !make && name[2] != 0 && current_func_call != nullptr
            && current_func_call->local_vars == nullptr)
            return &no_locals_table;
        return scope_table_of(name[0]);
    }
    if (name[0] == ':' || name[0] == '#')
        return nullptr;
    *varname = name;
    if (name[0] >= 'a' && name[0] <= 'z'
        && (vars_state.vvar_compat_letters & (1u << (name[0] - 'a')))
        && table_find(&vars_state.vvar_compat_names, name) != nullptr)
        return vvar_table_hash();
    if (current_func_call != nullptr) {
        if (!make && current_func_call->local_vars == nullptr && name[0] != 0)
            return &no_locals_table;
        dict_rec *l = func_call_locals(current_func_call);
        return l != nullptr ? &l->table : nullptr;
    }
    return &vars_state.global_vars_dict.table;
}

hash_table_rec *var_scope_table(const char_u *name, const char_u **varname)
{
    return scope_table_for(name, varname, 1);
}

int var_table_scope_letter(hash_table_rec *ht)
{
    // A call's l: and a: are compared only when made: ht is a table that exists.
    static const char letters[] = "gvsbwt";
    for (const char *p = letters; *p != 0; ++p)
        if (scope_table_of(*p) == ht)
            return *p;
    func_call_rec *fc = current_func_call;
    if (fc != nullptr && fc->local_vars != nullptr && &fc->local_vars->table == ht)
        return 'l';
    if (fc != nullptr && fc->arg_vars != nullptr && &fc->arg_vars->table == ht)
        return 'a';
    return 0;
}

dict_item_rec *var_lookup_in_table(hash_table_rec *ht, const char_u *varname, int writing)
{
    if (*varname == 0) {
        int c = var_table_scope_letter(ht);
        if (c == 'v')
            return vvar_scope_item();
        return c != 0 ? scope_item_of(c) : nullptr;
    }
    dict_item_rec *v = table_find(ht, varname);
    if (v == nullptr && ht == &vars_state.global_vars_dict.table && !writing
        && autoload_source_for_name(varname, 0) && !script_must_abort())
        v = table_find(ht, varname);
    return v;
}

namespace {
// The names a hint is kept for, by the way their table is found.
enum var_hint_kind : uint8_t {
    HINT_NONE,
    HINT_BARE,     // no prefix: l: in a call, else g: (not a short v: name)
    HINT_GLOBAL,   // g:name
    HINT_LOCAL,    // l:name
    HINT_SCRIPT,   // s:name
    HINT_ARG,      // a:name read while a: is not made whole
};
}   // namespace

// The table a name of the hint's kind is looked up in now; NULL when that
// is not a table the hint can answer for (or has no table).
[[gnu::always_inline]] static inline hash_table_rec *hint_table(const var_hint_rec *hint)
{
    func_call_rec *fc = current_func_call;
    switch (hint->kind) {
    case HINT_BARE:
        if (hint->compat_stamp != vars_state.vvar_compat_names.stamp)
            return nullptr;
        if (fc == nullptr)
            return &vars_state.global_vars_dict.table;
        return fc->local_vars != nullptr ? &fc->local_vars->table : nullptr;
    case HINT_GLOBAL:
        return &vars_state.global_vars_dict.table;
    case HINT_LOCAL:
        return fc != nullptr && fc->local_vars != nullptr ? &fc->local_vars->table : nullptr;
    case HINT_SCRIPT:
        return current_script_id > 0 && current_script_id <= vars_state.script_vars_table.count
                   ? &static_cast<script_vars_rec **>(vars_state.script_vars_table.data)[current_script_id - 1]
                          ->vars.table
                   : nullptr;
    default:
        return nullptr;
    }
}

// The kind of hint kept for a name (with its prefix).
static var_hint_kind hint_kind_of(const char_u *name)
{
    if (name[0] == 0 || name[0] == ':' || name[0] == '#')
        return HINT_NONE;
    if (name[1] != ':')
        return HINT_BARE;
    if (name[2] == 0)
        return HINT_NONE;
    if (name[0] == 'g')
        return HINT_GLOBAL;
    if (name[0] != 'l' && name[0] != 's')
        return HINT_NONE;
    for (const char_u *p = name + 2; *p != 0; ++p)
        if (*p == ':' || *p == '#')
            return HINT_NONE;
    return name[0] == 'l' ? HINT_LOCAL : HINT_SCRIPT;
}

static int same_key(const char_u *a, const char_u *b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == 0)
            return 1;
    return 0;
}

// 1 when what hint kept still holds for name, with its variable (NULL
// for none) in *v.
static inline int hint_holds(const char_u *name, const var_hint_rec *hint, dict_item_rec **v)
{
    if (!hint->valid)
        return 0;
    if (hint->kind == HINT_ARG) {
        // The arguments of any call: the name at the kept index is the one.
        func_call_rec *fc = current_func_call;
        if (fc == nullptr || fc->arg_vars != nullptr || hint->arg_index >= fc->arg_item_count
            || !same_key(fc->arg_items[hint->arg_index]->key, name + 2))
            return 0;
        *v = fc->arg_items[hint->arg_index];
        return 1;
    }
    hash_table_rec *ht = hint_table(hint);
    if (ht != hint->table || ht->stamp != hint->stamp)
        return 0;
    *v = hint->item;
    return 1;
}

// Keeps in hint that name finds variable v (or none) in ht, when that is
// the table a name of its kind finds now (not for a short v: name, which is
// found in v:); else the hint holds nothing.
static void hint_keep(var_hint_rec *hint, const char_u *name, hash_table_rec *ht, dict_item_rec *v)
{
    hint->valid = 0;
    hint->kind = hint_kind_of(name);
    if (hint->kind == HINT_NONE)
        return;
    hint->compat_stamp = vars_state.vvar_compat_names.stamp;
    if (hint_table(hint) != ht)
        return;
    hint->table = ht;
    hint->stamp = ht->stamp;
    hint->item = v;
    hint->valid = 1;
}

dict_item_rec *var_hint_found(const char_u *name, const var_hint_rec *hint)
{
    dict_item_rec *v = nullptr;
    return hint_holds(name, hint, &v) ? v : nullptr;
}

// var_lookup_hinted when the hint does not hold.
[[gnu::noinline]] static dict_item_rec *lookup_and_keep(const char_u *name, var_hint_rec *hint)
{
    dict_item_rec *v = nullptr;
    hint->valid = 0;
    func_call_rec *fc = current_func_call;
    if (name[0] == 'a' && name[1] == ':' && name[2] != 0 && fc != nullptr && fc->arg_vars == nullptr) {
        v = func_call_arg_find(fc, name + 2);
        // a:0, a:000 and the line numbers are not kept: a:000 is made on its first read.
        for (int i = FUNC_CALL_FIXED_ARGS; v != nullptr && i < fc->arg_item_count; ++i)
            if (fc->arg_items[i] == v) {
                hint->kind = HINT_ARG;
                hint->arg_index = static_cast<int32_t>(i);
                hint->valid = 1;
                break;
            }
        return v;
    }
    // As var_lookup does, keeping the table the name was looked up in.
    const char_u *varname = nullptr;
    hash_table_rec *ht = scope_table_for(name, &varname, 0);
    if (ht == nullptr)
        return nullptr;
    v = var_lookup_in_table(ht, varname, 0);
    // A missing autoload name is looked up again next time: its script may
    // come into being.
    if (*varname == 0 || (v == nullptr && std::strchr(reinterpret_cast<const char *>(varname), '#') != nullptr))
        return v;
    hint_keep(hint, name, ht, v);
    return v;
}

dict_item_rec *var_lookup_hinted(const char_u *name, var_hint_rec *hint)
{
    dict_item_rec *v = nullptr;
    if (hint_holds(name, hint, &v))
        return v;
    return lookup_and_keep(name, hint);
}

// Names up to this length less one have a place in the memo of look-ups
// by name.
constexpr int VAR_MEMO_NAME = 16;
constexpr int VAR_MEMO_SIZE = 32;

// The hint kept for a name looked up by its text (no reader of its own).
struct var_memo_rec {
    char_u name[VAR_MEMO_NAME];
    var_hint_rec hint;
};
static var_memo_rec var_memo[VAR_MEMO_SIZE];

// Entry m taken over for name; NULL for a name too long to keep.
[[gnu::noinline]] static var_memo_rec *memo_take(var_memo_rec *m, const char_u *name)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(name));
    if (len >= VAR_MEMO_NAME)
        return nullptr;
    std::memcpy(m->name, name, len + 1);
    m->hint = var_hint_rec{};
    return m;
}

// The memo entry of name, taken over for it when it holds another; NULL
// for a name too long to keep.
static inline var_memo_rec *memo_slot(const char_u *name)
{
    // Only the bytes of the name up to its NUL are read.
    unsigned idx = name[0];
    if (name[0] != 0) {
        idx += 7u * name[1];
        if (name[1] != 0)
            idx += 13u * name[2];
    }
    var_memo_rec *m = &var_memo[idx % VAR_MEMO_SIZE];
    return same_key(m->name, name) ? m : memo_take(m, name);
}

dict_item_rec *var_lookup(const char_u *name, hash_table_rec **htp)
{
    if (htp == nullptr) {
        var_memo_rec *m = memo_slot(name);
        dict_item_rec *v = nullptr;
        if (m != nullptr && hint_holds(name, &m->hint, &v))
            return v;
        if (m != nullptr) {
            // A script sourced for an autoload name may take the entry over.
            var_hint_rec hint = m->hint;
            v = var_lookup_hinted(name, &hint);
            if (same_key(m->name, name))
                m->hint = hint;
            return v;
        }
    }
    // Reading an argument of a call finds it without making a: whole.
    if (htp == nullptr && name[0] == 'a' && name[1] == ':' && name[2] != 0 && current_func_call != nullptr
        && current_func_call->arg_vars == nullptr)
        return func_call_arg_find(current_func_call, name + 2);
    const char_u *varname = nullptr;
    hash_table_rec *ht = scope_table_for(name, &varname, htp != nullptr);
    if (htp != nullptr)
        *htp = ht;
    if (ht == nullptr)
        return nullptr;
    return var_lookup_in_table(ht, varname, htp != nullptr);
}

dict_item_rec *var_lookup_to_change(const char_u *name, int *in_vvars)
{
    var_memo_rec *m = memo_slot(name);
    dict_item_rec *v = nullptr;
    if (m != nullptr && hint_holds(name, &m->hint, &v)) {
        // No hint answers for v: (see hint_keep).
        *in_vvars = 0;
        return v;
    }
    v = var_lookup(name, nullptr);
    const char_u *varname = nullptr;
    *in_vvars = var_scope_table(name, &varname) == vvar_table_hash();
    return v;
}

char_u *get_var_string_by_name(const char_u *name)
{
    dict_item_rec *v = var_lookup(name, nullptr);
    return v != nullptr ? get_tv_string_or_empty(&v->value) : nullptr;
}

char_u *eval_global_var_string(const char_u *name)
{
    dict_item_rec *v = table_find(&vars_state.global_vars_dict.table, name);
    return v != nullptr ? str_dup(get_tv_string_or_empty(&v->value)) : nullptr;
}

int eval_global_var_exists(const char_u *name)
{
    return table_find(&vars_state.global_vars_dict.table, name) != nullptr;
}

int var_name_is_valid(const char_u *varname)
{
    for (const char_u *p = varname; *p != 0; ++p)
        if (!(is_ascii_alpha(*p) || *p == '_' || *p == '#' || (char_is_decimal_digit(*p) && p != varname)))
            return 0;
    return 1;
}

int check_var_readonly(int flags, const char_u *name)
{
    if (flags & DI_FLAGS_RO) {
        emsg_show_str("E46: Cannot change read-only variable \"%s\"", reinterpret_cast<const char *>(name));
        return 1;
    }
    if ((flags & DI_FLAGS_RO_SBX) && sandbox_depth > 0) {
        emsg_show_str("E46: Cannot set variable in the sandbox: \"%s\"", reinterpret_cast<const char *>(name));
        return 1;
    }
    return 0;
}

int check_item_settable(const dict_item_rec *di, const char_u *name)
{
    return check_var_readonly(di->flags, name) || check_value_lock(di->value.lock, name);
}

int check_item_removable(const dict_item_rec *di, const char_u *name)
{
    if (check_var_readonly(di->flags | ((di->flags & DI_FLAGS_FIX) ? DI_FLAGS_RO : 0), name))
        return 1;
    return check_value_lock(((di->flags & DI_FLAGS_LOCK) ? VAR_LOCKED : 0) | di->value.lock, name);
}

dict_rec *scope_dict_of_table(hash_table_rec *ht)
{
    JUB_ASSERT(ht != &no_locals_table);
    return reinterpret_cast<dict_rec *>(reinterpret_cast<char *>(ht) - offsetof(dict_rec, table));
}

// A Funcref may only go into a variable whose name starts with a capital
// (b:, w: and s: names excepted) and is not the name of a function.
static int funcref_name_ok(const char_u *name, const char_u *varname)
{
    int free_prefix = name[0] != 0 && name[1] == ':' && (name[0] == 'b' || name[0] == 'w' || name[0] == 's');
    if (!free_prefix && !(*varname >= 'A' && *varname <= 'Z')) {
        emsg_show_str("E704: Funcref variable name must start with a capital: %s",
                      reinterpret_cast<const char *>(name));
        return 0;
    }
    if (func_name_exists(name)) {
        emsg_show_str("E705: Variable name conflicts with existing function: %s",
                      reinterpret_cast<const char *>(name));
        return 0;
    }
    return 1;
}

// Marks a global variable kept in the info file or a session (a name that
// starts with a capital) as secret when it is set while an encrypted buffer
// is loaded: its value may hold that buffer's text, and it is then left
// out of both. A later value set without such a buffer clears the mark.
static void mark_secret_var(hash_table_rec *ht, dict_item_rec *v)
{
    if (ht != &vars_state.global_vars_dict.table || var_name_flavour(v->key) == 0)
        return;
    if (buf_any_encrypted_loaded())
        v->flags = static_cast<uint8_t>(v->flags | DI_FLAGS_SECRET);
    else
        v->flags = static_cast<uint8_t>(v->flags & ~DI_FLAGS_SECRET);
}

int var_set_number_hinted(const char_u *name, const var_hint_rec *hint, int32_t n)
{
    dict_item_rec *v = nullptr;
    if (!hint_holds(name, hint, &v) || v == nullptr || hint->kind == HINT_ARG || v->value.type != TV_NUMBER
        || (v->flags & (DI_FLAGS_RO | DI_FLAGS_RO_SBX)) != 0 || v->value.lock != 0)
        return 0;
    // What set_var does for a Number put in a Number variable of any
    // scope but v: (a hint never answers for v:).
    v->value.vval.number = n;
    mark_secret_var(hint->table, v);
    return 1;
}

void set_var(const char_u *name, tv_rec *tv, int copy)
{
    const char_u *varname = nullptr;
    // A name kept in the memo finds its table as var_scope_table would
    // (no l: is made there: the memo has none for a call without one).
    var_memo_rec *m = tv->type != TV_FUNC ? memo_slot(name) : nullptr;
    hash_table_rec *ht = m != nullptr && m->hint.valid && m->hint.kind != HINT_ARG ? hint_table(&m->hint) : nullptr;
    if (ht != nullptr)
        varname = m->hint.kind == HINT_BARE ? name : name + 2;
    else
        ht = var_scope_table(name, &varname);
    if (tv->type == TV_FUNC && ht != nullptr && !funcref_name_ok(name, varname))
        return;
    if (ht == nullptr || *varname == 0) {
        emsg_show_str("E461: Illegal variable name: %s", reinterpret_cast<const char *>(name));
        return;
    }
    int is_vvar = ht == vvar_table_hash();
    dict_item_rec *v;
    if (m != nullptr && m->hint.valid && ht == m->hint.table && ht->stamp == m->hint.stamp) {
        v = m->hint.item;
    } else {
        v = var_lookup_in_table(ht, varname, 1);
        if (m != nullptr)
            hint_keep(&m->hint, name, ht, v);
    }
    if (v != nullptr) {
        if (check_var_readonly(v->flags, name) || check_value_lock(v->value.lock, name))
            return;
        int same = v->value.type == tv->type
                   || ((v->value.type == TV_NUMBER || v->value.type == TV_STRING)
                       && (tv->type == TV_NUMBER || tv->type == TV_STRING));
        if (!same) {
            emsg_show_str("E706: Variable type mismatch for: %s", reinterpret_cast<const char *>(name));
            return;
        }
        if (v->value.type == TV_NUMBER && tv->type == TV_NUMBER && !is_vvar) {
            // What clearing the old Number and copying the new one come to.
            v->value.lock = 0;
            v->value.vval.number = tv->vval.number;
            mark_secret_var(ht, v);
            return;
        }
        if (is_vvar) {
            // A v: variable keeps its type: the value is converted.
            if (v->value.type == TV_STRING) {
                char_u *s;
                if (!copy && tv->type == TV_STRING) {
                    s = tv->vval.string;
                    tv->vval.string = nullptr;
                } else {
                    s = str_dup(get_tv_string_or_empty(tv));
                }
                mem_free(v->value.vval.string);
                v->value.vval.string = s;
            } else if (v->value.type == TV_NUMBER) {
                v->value.vval.number = get_tv_number_or_zero(tv);
            } else {
                emsg_show_str("E685: Internal error: %s", "set_var()");
            }
            return;
        }
        clear_tv(&v->value);
    } else {
        if (is_vvar) {
            emsg_show_str("E461: Illegal variable name: %s", reinterpret_cast<const char *>(name));
            return;
        }
        if (!var_name_is_valid(varname)) {
            emsg_show_str("E461: Illegal variable name: %s", reinterpret_cast<const char *>(varname));
            return;
        }
        // A scope is a Dictionary: one that is locked, or whose entries a
        // map() or filter() walks, takes no new variable.
        if (check_value_lock(scope_dict_of_table(ht)->lock, name))
            return;
        v = dict_item_new(varname);
        if (v == nullptr)
            return;
        value_init(&v->value);
        if (!hash_add(ht, v->key)) {
            mem_free(v);
            return;
        }
        v->flags = 0;
        if (m != nullptr)
            hint_keep(&m->hint, name, ht, v);
    }
    if (copy || tv->type == TV_NUMBER) {
        copy_tv(tv, &v->value);
    } else {
        v->value = *tv;
        v->value.lock = 0;
        value_init(tv);
    }
    mark_secret_var(ht, v);
}

void var_delete_item(hash_table_rec *ht, hash_item_rec *hi)
{
    dict_item_rec *v = dict_item_of_key(hi->key);
    hash_delete_item(ht, hi);
    clear_tv(&v->value);
    mem_free(v);
}

void var_table_clear(hash_table_rec *ht) { var_table_release(ht, 1); }

void var_table_release(hash_table_rec *ht, int release)
{
    hash_freeze(ht);
    uint32_t todo = ht->used;
    for (hash_item_rec *hi = ht->array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        dict_item_rec *v = dict_item_of_key(hi->key);
        if (release)
            clear_tv(&v->value);
        if (!(v->flags & DI_FLAGS_FIX))
            mem_free(v);
    }
    hash_free_array(ht);
    ht->used = 0;
    ht->filled = 0;
}

void script_vars_grow(int id)
{
    if (vars_state.script_vars_table.item_size == 0)
        grow_array_init_sized(sizeof(script_vars_rec *), 4, &vars_state.script_vars_table);
    while (vars_state.script_vars_table.count < id) {
        if (!grow_array_reserve(1, &vars_state.script_vars_table))
            return;
        auto *sv = static_cast<script_vars_rec *>(mem_alloc_zeroed(sizeof(script_vars_rec)));
        if (sv == nullptr)
            return;
        scope_dict_init(&sv->vars, &sv->scope_item);
        static_cast<script_vars_rec **>(
            vars_state.script_vars_table.data)[vars_state.script_vars_table.count++] = sv;
    }
}

void var_list_one(dict_item_rec *v, const char *prefix)
{
    char_u numbuf[NUMBUFLEN];
    char_u *tofree = nullptr;
    char_u *s = echo_string(&v->value, ++value_state.gc_copy_id, numbuf, &tofree);
    var_list_line(v->value.type, s != nullptr ? s : reinterpret_cast<const char_u *>(""), v->key, prefix);
    mem_free(tofree);
}

void var_list_line(int type, const char_u *value, const char_u *name, const char *prefix)
{
    // Each piece written goes to a ":redir" first, and that may be the very
    // variable listed: its text is freed when the appended text outgrows it.
    // The line shows the value as it was when the line began.
    char_u *held = str_dup(value);
    value = held != nullptr ? held : reinterpret_cast<const char_u *>("");
    msg_begin();
    msg_put_str(prefix);
    if (name != nullptr)
        msg_put_str(name);
    int len = static_cast<int>(std::strlen(prefix))
              + (name != nullptr ? static_cast<int>(std::strlen(reinterpret_cast<const char *>(name))) : 0);
    msg_put_char(' ');
    for (++len; len < VAR_LIST_VALUE_COL; ++len)
        msg_put_char(' ');
    char mark = type == TV_NUMBER ? '#' : type == TV_FUNC ? '*' : type == TV_LIST ? '[' : type == TV_DICT ? '{' : ' ';
    msg_put_char(mark);
    if ((mark == '[' || mark == '{') && *value == mark)
        ++value;
    msg_put_printable(value);
    if (type == TV_FUNC)
        msg_put_str("()");
    mem_free(held);
}
