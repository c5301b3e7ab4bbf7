// Public records of the script language.
#pragma once

#include "core.h"

struct list_rec;
struct dict_rec;

// Types of a typed script value; 0 also ends a list of values.
constexpr uint8_t TV_UNKNOWN = 0;
constexpr uint8_t TV_NUMBER = 1;
constexpr uint8_t TV_STRING = 2;
constexpr uint8_t TV_FUNC = 3;
constexpr uint8_t TV_LIST = 4;
constexpr uint8_t TV_DICT = 5;

// Lock bits of a value, a List or a Dictionary.
constexpr uint8_t VAR_LOCKED = 1;   // locked by :lockvar
constexpr uint8_t VAR_FIXED = 2;    // can never be changed

// A typed script value: type, lock and the value itself.
struct tv_rec {
    uint8_t type;
    uint8_t lock;
    union {
        int32_t number;
        char_u *string;     // NULL counts as empty; also a Funcref's name
        list_rec *list;
        dict_rec *dict;
    } vval;
};

// A copy id: the mark of one display, deep copy or collection. Wide
// enough that the counter never comes back to a value a container holds.
typedef uint64_t copy_id_t;

// One item of a List; it owns its value.
struct list_item_rec {
    list_item_rec *next;
    list_item_rec *prev;
    tv_rec value;
};

// A :for loop walking a List: the item it visits next.
struct list_watch_rec {
    list_item_rec *item;
    list_watch_rec *next;
};

// A reference-counted, doubly linked List with a cached index.
struct list_rec {
    list_item_rec *first;
    list_item_rec *last;
    int32_t refcount;           // references held by values
    int32_t length;             // number of items
    list_watch_rec *watchers;   // :for loops walking this List
    int32_t cache_index;        // index of cache_item
    list_item_rec *cache_item;  // NULL: the cache is empty
    copy_id_t copy_id;          // last copy, display or collection mark
    list_rec *copy;             // the copy made under copy_id
    uint8_t lock;
    list_rec *chain_next;       // the chain of all Lists
    list_rec *chain_prev;
};

// One entry of a Dictionary, also one script variable; the key is stored
// inline, the entry allocated with exactly the room the key needs.
struct dict_item_rec {
    tv_rec value;
    uint8_t flags;              // DI_FLAGS_*
    char_u key[1];
};

// Flags of a dict_item_rec.
constexpr uint8_t DI_FLAGS_RO = 1;       // read-only
constexpr uint8_t DI_FLAGS_RO_SBX = 2;   // read-only in the sandbox
constexpr uint8_t DI_FLAGS_FIX = 4;      // lives in a static record, never freed
constexpr uint8_t DI_FLAGS_LOCK = 8;     // locked by :lockvar
constexpr uint8_t DI_FLAGS_SECRET = 16;  // set while an encrypted buffer was loaded

// A reference-counted Dictionary over an embedded hash table whose keys
// point into the entries.
struct dict_rec {
    int32_t refcount;
    hash_table_rec table;
    copy_id_t copy_id;
    dict_rec *copy;
    uint8_t lock;
    dict_rec *chain_next;       // the chain of all Dictionaries
    dict_rec *chain_prev;
};

// The kept parsed form of an expression's text, named without looking the
// text up: it holds while its slot keeps the fill it was taken from.
struct expr_code_ref_rec {
    uint64_t serial;   // the fill of the slot, 0 for none
    uint32_t slot;
};

// What the last read of one name through a reader's own hint found: the
// table it was looked up in, the table's stamp then, and the variable or
// NULL when there was none (an argument of a call by its index instead).
// Starts zeroed: nothing kept.
struct var_hint_rec {
    hash_table_rec *table;
    uint64_t stamp;
    uint64_t compat_stamp;   // a bare name: the stamp of the short v: names then
    dict_item_rec *item;
    int32_t arg_index;
    uint8_t kind;
    uint8_t valid;
};

// What a line of ":let NAME = EXPR" (or "+=", "-=", ".=") that runs again
// keeps so as to run without its parse (see let_plan_make). Offsets are
// into the line; all zero before the first try.
struct let_plan_rec {
    expr_code_ref_rec code;   // the expression's kept form (state LET_PLAN_CODE)
    var_hint_rec var_hint;    // what the name found last
    int32_t number;           // the expression when a number alone (LET_PLAN_NUMBER)
    uint32_t name_start;      // the variable's name
    uint32_t name_end;
    uint32_t expr_start;      // the expression
    uint8_t state;            // LET_PLAN_*
    uint8_t op;               // '=', '+', '-' or '.'
};
constexpr uint8_t LET_PLAN_UNTRIED = 0;   // not made yet (maybe later)
constexpr uint8_t LET_PLAN_NONE = 1;      // the line has no plan
constexpr uint8_t LET_PLAN_NUMBER = 2;
constexpr uint8_t LET_PLAN_CODE = 3;

// What a line whose first command is ":if", ":elseif" or ":while" keeps so
// that its condition runs from its kept parsed form without looking its
// text up (see the handlers in script/condloop.cpp). All zero at first.
struct cond_plan_rec {
    expr_code_ref_rec code;   // the condition's kept form, when taken (it may no longer hold)
    uint8_t state;            // COND_PLAN_*
};
constexpr uint8_t COND_PLAN_UNTRIED = 0;   // nothing taken yet (maybe later)
constexpr uint8_t COND_PLAN_NONE = 1;      // the condition never has a kept form worth taking
constexpr uint8_t COND_PLAN_CODE = 2;      // code was taken once
