// Predefined v: variables: the static table of the 49 rows, the start-up of
// the script engine, and the setters through which the other subsystems
// inform scripts.
#include "script/vvars.h"

#include <cstddef>
#include <cassert>
#include <cstring>

#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "excmd.h"
#include "script/funcs.h"
#include "script/value.h"
#include "script/vars.h"

// Row flags.
constexpr uint8_t VVF_COMPAT = 1;   // also usable without "v:"
// Wins over VVF_RO_SBX if a row carried both, since script_startup_init tests it first.
constexpr uint8_t VVF_RO = 2;       // read-only
constexpr uint8_t VVF_RO_SBX = 4;   // read-only in the sandbox

// Longest name of a row.
constexpr int VVAR_KEY_LEN = 16;

// A variable entry with room for its key: laid out as dict_item_rec.
struct vvar_item_rec {
    // The row owns its string here: vvar_set_string frees the old text before it stores a new one.
    tv_rec value;
    uint8_t flags;
    // One byte more than the longest name, for the closing NUL: "charconvert_from" fills all 16.
    char_u key[VVAR_KEY_LEN + 1];
};
// The hash tables are given only the address of key, so stepping back from a key to its entry
// works only while both structs place key at the same offset.
static_assert(offsetof(vvar_item_rec, key) == offsetof(dict_item_rec, key), "the entry must look like a dict_item_rec");

struct vvar_entry_rec {
    const char *name;
    vvar_item_rec item;
    uint8_t row_flags;
};

// The key starts out empty and is copied from name by script_startup_init; flags go to row_flags,
// from which the entry's own DI_FLAGS_ bits are worked out there.
#define VVAR(name, type, flags) {name, {{type, 0, {0}}, 0, {0}}, flags}

// A row's position is its VV_ index, so a row added, removed or moved here needs the same change
// in the VV_ constants.
static vvar_entry_rec vvar_table[VV_LEN] = {
    VVAR("count", TV_NUMBER, VVF_COMPAT | VVF_RO),
    VVAR("count1", TV_NUMBER, VVF_RO),
    VVAR("prevcount", TV_NUMBER, VVF_RO),
    VVAR("errmsg", TV_STRING, VVF_COMPAT),
    VVAR("warningmsg", TV_STRING, 0),
    VVAR("statusmsg", TV_STRING, 0),
    VVAR("shell_error", TV_NUMBER, VVF_COMPAT | VVF_RO),
    VVAR("this_session", TV_STRING, VVF_COMPAT),
    VVAR("version", TV_NUMBER, VVF_COMPAT | VVF_RO),
    VVAR("lnum", TV_NUMBER, VVF_RO_SBX),
    VVAR("termresponse", TV_STRING, VVF_RO),
    VVAR("fname", TV_STRING, VVF_RO),
    VVAR("lang", TV_STRING, VVF_RO),
    VVAR("lc_time", TV_STRING, VVF_RO),
    VVAR("ctype", TV_STRING, VVF_RO),
    VVAR("charconvert_from", TV_STRING, VVF_RO),
    VVAR("charconvert_to", TV_STRING, VVF_RO),
    VVAR("fname_in", TV_STRING, VVF_RO),
    VVAR("fname_out", TV_STRING, VVF_RO),
    VVAR("fname_new", TV_STRING, VVF_RO),
    VVAR("fname_diff", TV_STRING, VVF_RO),
    VVAR("cmdarg", TV_STRING, VVF_RO),
    VVAR("foldstart", TV_NUMBER, VVF_RO_SBX),
    VVAR("foldend", TV_NUMBER, VVF_RO_SBX),
    VVAR("folddashes", TV_STRING, VVF_RO_SBX),
    VVAR("foldlevel", TV_NUMBER, VVF_RO_SBX),
    VVAR("progname", TV_STRING, VVF_RO),
    VVAR("servername", TV_STRING, VVF_RO),
    VVAR("dying", TV_NUMBER, VVF_RO),
    VVAR("exception", TV_STRING, VVF_RO),
    VVAR("throwpoint", TV_STRING, VVF_RO),
    VVAR("register", TV_STRING, VVF_RO),
    VVAR("cmdbang", TV_NUMBER, VVF_RO),
    VVAR("insertmode", TV_STRING, VVF_RO),
    VVAR("val", TV_UNKNOWN, VVF_RO),
    VVAR("key", TV_UNKNOWN, VVF_RO),
    VVAR("profiling", TV_NUMBER, VVF_RO),
    VVAR("fcs_reason", TV_STRING, VVF_RO),
    VVAR("fcs_choice", TV_STRING, 0),
    VVAR("beval_bufnr", TV_NUMBER, VVF_RO),
    VVAR("beval_winnr", TV_NUMBER, VVF_RO),
    VVAR("beval_lnum", TV_NUMBER, VVF_RO),
    VVAR("beval_col", TV_NUMBER, VVF_RO),
    VVAR("beval_text", TV_STRING, VVF_RO),
    VVAR("scrollstart", TV_STRING, 0),
    VVAR("swapname", TV_STRING, VVF_RO),
    VVAR("swapchoice", TV_STRING, 0),
    VVAR("swapcommand", TV_STRING, VVF_RO),
    VVAR("char", TV_STRING, VVF_RO),
};

static dict_rec vvar_dict;
static dict_item_rec vvar_scope;

hash_table_rec *vvar_table_hash(void) { return &vvar_dict.table; }
dict_item_rec *vvar_scope_item(void) { return &vvar_scope; }

// The index is not checked: it must be a VV_ constant below VV_LEN.
static tv_rec *vvar_value(int idx) { return &vvar_table[idx].item.value; }
tv_rec *vvar_value_of(int idx) { return vvar_value(idx); }

void script_startup_init(void)
{
    // A second call must do nothing, because the keys of the rows are already in the hash tables.
    static int done;
    if (done)
        return;
    done = 1;
    scope_dict_init(&vars_state.global_vars_dict, &vars_state.global_scope_item);
    scope_dict_init(&vvar_dict, &vvar_scope);
    // The v: variables are this table's rows: as a Dictionary v: neither
    // gains nor loses an entry, and its entries change only through
    // set_var, which keeps each one's type.
    vvar_dict.lock = VAR_FIXED;
    // Must come before the loop, which adds the compat names to this table.
    hash_setup(&vars_state.vvar_compat_names);
    hash_setup(&user_func_table);
    for (vvar_entry_rec &row : vvar_table) {
        // Copies at most 16 bytes; the 17th is still zero from static initialization, so even a
        // name of full length ends in NUL.
        std::strncpy(reinterpret_cast<char *>(row.item.key), row.name, VVAR_KEY_LEN);
        // Each row gets DI_FLAGS_FIX, as its entry is part of vvar_table and must never be freed
        // or removed as a variable of its own. For example, "lnum" gets DI_FLAGS_RO_SBX |
        // DI_FLAGS_FIX and "errmsg" only DI_FLAGS_FIX.
        row.item.flags = (row.row_flags & VVF_RO)       ? DI_FLAGS_RO | DI_FLAGS_FIX
                         : (row.row_flags & VVF_RO_SBX) ? DI_FLAGS_RO_SBX | DI_FLAGS_FIX
                                                        : DI_FLAGS_FIX;
        // "val" and "key" have no type yet and stay out of v: until vvar_save adds them.
        if (row.item.value.type != TV_UNKNOWN)
            hash_add(&vvar_dict.table, row.item.key);
        if (row.row_flags & VVF_COMPAT) {
            // The same key goes into both tables, so "count" and "v:count" reach one entry and
            // cannot differ.
            hash_add(&vars_state.vvar_compat_names, row.item.key);
            assert(row.name[0] >= 'a' && row.name[0] <= 'z');
            // "errmsg" sets bit 4 ('e' - 'a'); with "count", "shell_error", "this_session" and
            // "version" the bits set are 2, 4, 18, 19 and 21.
            vars_state.vvar_compat_letters |= 1u << (row.name[0] - 'a');
        }
    }
    vvar_set_number(VV_VERSION, VVAR_VERSION_NUMBER);
}

const char_u *vvar_name(int idx) { return reinterpret_cast<const char_u *>(vvar_table[idx].name); }

// Writes the number member without looking at the row's type, so idx must name a TV_NUMBER row; on
// a string row it would overwrite the pointer.
void vvar_set_number(int idx, int32_t n) { vvar_value(idx)->vval.number = n; }

int32_t vvar_get_number(int idx) { return vvar_value(idx)->vval.number; }

char_u *vvar_get_string(int idx) { return get_tv_string_or_empty(vvar_value(idx)); }

// Stores a copy of text: all of it up to the NUL when len is -1, else len bytes. A NULL text
// leaves the row without a string.
void vvar_set_string(int idx, const char_u *text, int len)
{
    vvar_set_number(VV_VERSION, VVAR_VERSION_NUMBER);
    tv_rec *tv = vvar_value(idx);
    // The old string goes before text is copied, so text must not point into the row's present
    // value.
    mem_free(tv->vval.string);
    if (text == nullptr)
        tv->vval.string = nullptr;
    else if (len == -1)
        tv->vval.string = str_dup(text);
    else
        tv->vval.string = str_dup_len(static_cast<uint32_t>(len), text);
}

void vvar_set_counts(int32_t count, int32_t count1)
{
    // Has to come first, while v:count still holds the old value: after counts of 3 and then 5,
    // v:prevcount is 3.
    vvar_set_number(VV_PREVCOUNT, vvar_get_number(VV_COUNT));
    vvar_set_number(VV_COUNT, count);
    vvar_set_number(VV_COUNT1, count1);
}

void vvar_set_register(int name)
{
    // No register name, or a blank, stands for the unnamed register.
    if (name == 0 || name == ' ')
        name = '"';
    char_u *cur = vvar_value(VV_REG)->vval.string;
    // Saves freeing and allocating the string again when the register stays the same.
    if (cur != nullptr && *cur == name)
        return;
    char_u text[2] = {static_cast<char_u>(name), 0};
    vvar_set_string(VV_REG, text, 1);
}

// v:exception and v:throwpoint hand their texts over: the caller owns them.
static char_u *vvar_swap_text(int idx, char_u *text)
{
    // NULL only reads the present text, so it cannot be used to empty the variable. Any other text
    // is stored as it is, without a copy, and the text it replaces is not freed; a caller that
    // still needs that one fetches it first.
    if (text == nullptr)
        return vvar_value(idx)->vval.string;
    vvar_value(idx)->vval.string = text;
    return nullptr;
}

char_u *vvar_exception(char_u *text) { return vvar_swap_text(VV_EXCEPTION, text); }
char_u *vvar_throwpoint(char_u *text) { return vvar_swap_text(VV_THROWPOINT, text); }

// Used in pairs: a call with eap builds the text and returns the previous one, which the caller
// passes back as old in a call with a NULL eap. That second call frees the built text and takes
// old over again.
char_u *vvar_set_cmdarg(excmd_arg_rec *eap, char_u *old)
{
    tv_rec *tv = vvar_value(VV_CMDARG);
    char_u *prev = tv->vval.string;
    if (eap == nullptr) {
        mem_free(prev);
        tv->vval.string = old;
        return nullptr;
    }
    // force_fileformat is an offset into command_text, with 0 for no "++ff" argument.
    const char_u *ff = eap->force_fileformat != 0 ? eap->command_text + eap->force_fileformat : nullptr;
    size_t fflen = 0;
    if (ff != nullptr)
        while (ff[fflen] != 0 && ff[fflen] != ' ' && ff[fflen] != '\t')
            ++fflen;
    // The longest fixed parts, " ++nobin", " ++edit" and " ++ff=", take 8 + 7 + 6 = 21 bytes, and
    // the NUL makes 22, so 24 is enough beside the format name. A new argument below needs more
    // room here.
    size_t len = 24 + fflen;
    char_u *text = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (text == nullptr)
        return nullptr;
    char *p = reinterpret_cast<char *>(text);
    *p = 0;
    if (eap->force_binary == 1)
        std::strcat(p, " ++bin");
    else if (eap->force_binary == 2)
        std::strcat(p, " ++nobin");
    if (eap->read_edit)
        std::strcat(p, " ++edit");
    if (ff != nullptr) {
        std::strcat(p, " ++ff=");
        // The format name is not ended by a NUL when more of the command follows, hence the limit
        // of fflen bytes.
        std::strncat(p, reinterpret_cast<const char *>(ff), fflen);
    }
    tv->vval.string = text;
    return prev;
}

void vvar_save(int idx, tv_rec *save)
{
    // The struct is copied as it is, so save now owns the string or reference and must come back
    // through restore_jubvar. An untyped row is entered in v: for the time being; a nested save
    // finds the type set by then and does not add the key twice.
    tv_rec *tv = vvar_value(idx);
    *save = *tv;
    if (save->type == TV_UNKNOWN)
        hash_add(&vvar_dict.table, vvar_table[idx].item.key);
    // The reference goes with the saved value: what the row holds until
    // restore_jubvar is released there without touching the saved one.
    tv->vval = {};
    tv->lock = 0;
}

void restore_jubvar(int idx, tv_rec *save)
{
    tv_rec *tv = vvar_value(idx);
    // Releases what was put in the row since the matching vvar_save. Nested saves must be restored
    // in reverse order, so that the outermost one, with the untyped value, takes the key out of v:
    // last.
    clear_tv(tv);
    *tv = *save;
    if (tv->type == TV_UNKNOWN) {
        hash_item_rec *hi = hash_find_key(&vvar_dict.table, vvar_table[idx].item.key);
        if (hash_item_is_empty(hi))
            emsg_show_str("E685: Internal error: %s", "restore_jubvar()");
        else
            hash_delete_item(&vvar_dict.table, hi);
    }
}
