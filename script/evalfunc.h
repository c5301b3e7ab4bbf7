// Built-in script functions: the companions that other parts of the
// script language use.
#pragma once

#include "core.h"
#include "script.h"

struct buffer_rec;

// The position a value names with the rules of line() ("." the cursor,
// "'x" a mark, "$" the last line, in line mode "w0" and "w$"): a static
// record the next call overwrites, or NULL. *fnum gets the buffer number.
pos_rec *pos_from_value(tv_rec *tv, int line_mode, int *fnum);

// The buffer a value names: a number, "" or "%" the current one, "$" the
// last, else the one buffer whose name matches it as a file pattern (or
// names it exactly). NULL when none.
buffer_rec *buf_from_value(tv_rec *tv);

// A built-in function's handler: the evaluated arguments (ended by one
// value of type Unknown, never released by the handler) and the result,
// preset to the Number 0.
typedef void (*evalfunc_handler)(tv_rec *argvars, tv_rec *rettv);

// One row of the built-in function table.
struct evalfunc_entry_rec {
    const char *name;        // as typed, without "()"
    uint8_t min_args;
    uint8_t max_args;
    evalfunc_handler handler;
};

// The built-in functions sorted by name in ascending byte order, and
// their number.
extern const evalfunc_entry_rec evalfunc_table[];
extern const int evalfunc_table_size;

// The row of the built-in function name in a sorted table of size rows,
// found by binary search; -1 when there is none.
int evalfunc_table_search(const evalfunc_entry_rec *table, int size, const char_u *name);
// The row of a built-in function in evalfunc_table, -1 when none.
int builtin_func_index(const char_u *name);

// The refusal of built-in functions that change files, run programs or
// queue input: 1 after E145 in restricted mode, E48 in the sandbox or E12
// in secure mode; 0 when the function may go on.
int evalfunc_refuse_unsafe(void);

// The List argument of a function: NULL after E714 (fname NULL) or E686
// naming fname when the value is no List, for a null List, and after the
// lock check with lock_name when that is given and the List is locked.
list_rec *evalfunc_list_arg(tv_rec *tv, const char *fname, const char *lock_name);
