// Command-line completion inside expressions: where the name being typed
// starts and what kind of name it is, and the variable, function and
// expression names offered.
#include <cstring>

#include "core/charclass.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "display/window.h"
#include "excmd/cmdtable.h"
#include "script/evalfunc.h"
#include "script/funcs.h"
#include "script/let.h"
#include "script/value.h"
#include "script/varcomplete.h"
#include "script/vars.h"
#include "script/vvars.h"
#include "storage/buffer.h"

// The characters after which a new name may start in an expression.
static const char EXPR_BREAK_CHARS[] = "\"'+-*/%.=!?~|&$([<>,#";

// Names with a prefix are built here; it grows with the longest name.
static char_u *varname_buf;
// Bytes allocated for varname_buf, 0 when there is none; the two change together.
static size_t varname_buf_size;

// Walks from one break character to the next, each turn setting the kind anew and moving arg
// behind it, so the last one decides. The pattern points into arg itself, not at a copy.
void expr_completion_context(expand_rec *xp, char_u *arg, int cmdidx)
{
    // Matters to ":let" alone: until a "=" is met, quotes and "|" are not treated as strings and
    // command separators.
    int got_eq = 0;
    if (cmdidx == CMD_let) {
        xp->kind = XKIND_VAR;
        if (std::strpbrk(reinterpret_cast<char *>(arg), EXPR_BREAK_CHARS) == nullptr) {
            // ":let var1 var2 ...": the name after the last blank.
            char_u *p = arg + std::strlen(reinterpret_cast<char *>(arg));
            // "foo ba" gives the pattern "ba"; a trailing blank gives an empty one.
            while (p > arg && !char_is_whitespace(p[-1]))
                --p;
            xp->pattern = p;
            return;
        }
    } else {
        xp->kind = cmdidx == CMD_call ? XKIND_FUNCTION : XKIND_EXPRESSION;
    }
    char_u *p;
    while ((p = reinterpret_cast<char_u *>(std::strpbrk(reinterpret_cast<char *>(arg), EXPR_BREAK_CHARS))) != nullptr) {
        int c = *p;
        if (c == '&') {
            // "&&" is the operator, so its second character is stepped over. In "&l:" or "&g:" p
            // ends on the colon, which makes the pattern start at the bare option name.
            c = p[1];
            if (c == '&') {
                ++p;
                xp->kind = static_cast<int16_t>(cmdidx != CMD_let || got_eq ? XKIND_EXPRESSION : XKIND_NOTHING);
            } else if (c != ' ') {
                xp->kind = XKIND_OPTION;
                if ((c == 'l' || c == 'g') && p[2] == ':')
                    p += 2;
            }
        } else if (c == '$') {
            xp->kind = XKIND_ENVIRONMENT;
        } else if (c == '=') {
            got_eq = 1;
            xp->kind = XKIND_EXPRESSION;
        } else if (c == '<' && xp->kind == XKIND_FUNCTION && std::strchr(reinterpret_cast<char *>(p), '(') == nullptr) {
            // Leaving before arg moves keeps the "<" in the pattern; once a "(" follows, the name
            // is finished and "<" is an operator.
            break;   // a function name may start with "<SNR>"
        } else if (cmdidx != CMD_let || got_eq) {
            if (c == '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. Without a closing quote p stops at the NUL.
                while ((c = *++p) != 0 && c != '"')
                    if (c == '\\' && p[1] != 0)
                        ++p;
                xp->kind = XKIND_NOTHING;
            } else if (c == '\'') {
                // A doubled quote needs no case of its own: the first ends this string and the
                // next turn takes the second as the start of another.
                while ((c = *++p) != 0 && c != '\'')
                    ;
                xp->kind = XKIND_NOTHING;
            } else if (c == '|') {
                if (p[1] == '|') {
                    ++p;
                    xp->kind = XKIND_EXPRESSION;
                } else {
                    xp->kind = XKIND_COMMAND;
                }
            } else {
                xp->kind = XKIND_EXPRESSION;
            }
        } else {
            xp->kind = XKIND_EXPRESSION;
        }
        arg = p;
        // After an unfinished string p is already at the NUL, and stepping on would leave the
        // text. Otherwise the break character and blanks are skipped: "x = fo" gives "fo".
        if (*arg != 0)
            while ((c = *++arg) != 0 && (c == ' ' || c == '\t'))
                ;
    }
    xp->pattern = arg;
}

// prefix ":" name in the shared name buffer; the name itself when the
// buffer cannot grow.
static char_u *varname_with_prefix(int prefix, const char_u *name)
{
    // Two bytes for the prefix and one for the NUL.
    size_t len = std::strlen(reinterpret_cast<const char *>(name)) + 3;
    if (len > varname_buf_size) {
        // The old text is not needed, so nothing is copied over. This also ends the life of the
        // name returned before: a caller must be done with it by the next call.
        mem_free(varname_buf);
        varname_buf_size = len + 10;
        varname_buf = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(varname_buf_size)));
        if (varname_buf == nullptr) {
            // A size of 0 makes the next call allocate again instead of writing through NULL.
            varname_buf_size = 0;
            return const_cast<char_u *>(name);
        }
    }
    varname_buf[0] = static_cast<char_u>(prefix);
    varname_buf[1] = ':';
    std::strcpy(reinterpret_cast<char *>(varname_buf) + 2, reinterpret_cast<const char *>(name));
    return varname_buf;
}

// The walk over one scope table: the key of the next used slot, or NULL
// when *done has reached the number of used slots.
static char_u *next_key(hash_table_rec *ht, uint32_t *done, hash_item_rec **hi)
{
    if (ht == nullptr || ht->array == nullptr || *done >= ht->used)
        return nullptr;
    *hi = (*done)++ == 0 ? ht->array : *hi + 1;
    // Needs no end test: with *done below the used count on entry, a used slot is still ahead,
    // provided the table did not change between calls.
    while (hash_item_is_empty(*hi))
        ++*hi;
    return (*hi)->key;
}

// Only idx 0 matters, as a restart; the position is kept in the statics. One slot pointer serves
// all the scopes because they are walked in turn, and next_key starts at the array when a count is
// 0.
char_u *varname_completion_next(expand_rec *xp, int idx)
{
    static uint32_t gdone, bdone, wdone, tdone;
    static int vidx;
    static hash_item_rec *hi;
    if (idx == 0) {
        gdone = bdone = wdone = tdone = 0;
        vidx = 0;
    }
    char_u *key = next_key(&vars_state.global_vars_dict.table, &gdone, &hi);
    if (key != nullptr)
        return xp->pattern != nullptr && std::strncmp(reinterpret_cast<char *>(xp->pattern), "g:", 2) == 0
                   ? varname_with_prefix('g', key)
                   : key;
    hash_table_rec *bt = current_buffer != nullptr && current_buffer->scope_vars != nullptr ? &current_buffer->scope_vars->table : nullptr;
    if ((key = next_key(bt, &bdone, &hi)) != nullptr)
        return varname_with_prefix('b', key);
    // True once per walk: with two variables bdone is 2 here, then 3, and later calls pass on to
    // the window. Without a table 0 equals 0, so the name is still offered.
    if (bdone == (bt != nullptr ? bt->used : 0)) {
        ++bdone;
        return const_cast<char_u *>(reinterpret_cast<const char_u *>("b:changedtick"));
    }
    hash_table_rec *wt = current_window != nullptr && current_window->scope_vars != nullptr ? &current_window->scope_vars->table : nullptr;
    if ((key = next_key(wt, &wdone, &hi)) != nullptr)
        return varname_with_prefix('w', key);
    if (wdone == (wt != nullptr ? wt->used : 0)) {
        ++wdone;
        return const_cast<char_u *>(reinterpret_cast<const char_u *>("w:ownsyntax"));
    }
    hash_table_rec *tt = window_state.current_tabpage != nullptr && window_state.current_tabpage->scope_vars != nullptr ? &window_state.current_tabpage->scope_vars->table : nullptr;
    if ((key = next_key(tt, &tdone, &hi)) != nullptr)
        return varname_with_prefix('t', key);
    if (vidx < VV_LEN)
        return varname_with_prefix('v', vvar_name(vidx++));
    // The list is at its end, so the buffer goes; clearing pointer and size lets the next walk
    // start afresh.
    mem_free(varname_buf);
    varname_buf = nullptr;
    varname_buf_size = 0;
    return nullptr;
}

// User functions come first, while intidx is negative. The call that finds no more of them goes
// straight on to entry 0 of the built-in table, so no NULL ends the list early.
char_u *func_name_completion(expand_rec *xp, int idx)
{
    static int intidx = -1;
    if (idx == 0)
        intidx = -1;
    if (intidx < 0) {
        char_u *name = user_func_name_completion(xp, idx);
        if (name != nullptr)
            return name;
    }
    if (++intidx < evalfunc_table_size) {
        const evalfunc_entry_rec &f = evalfunc_table[intidx];
        size_t n = std::strlen(f.name);
        // Room for "(", ")" and the NUL.
        if (n + 3 > static_cast<size_t>(IO_BUFFER_SIZE))
            return nullptr;
        std::memcpy(io_buffer, f.name, n);
        io_buffer[n++] = '(';
        // A function that takes no arguments is offered complete, as "name()"; others stop after
        // the "(".
        if (f.max_args == 0)
            io_buffer[n++] = ')';
        io_buffer[n] = 0;
        return io_buffer;
    }
    return nullptr;
}

char_u *expr_name_completion(expand_rec *xp, int idx)
{
    static int intidx = -1;
    if (idx == 0)
        intidx = -1;
    if (intidx < 0) {
        char_u *name = func_name_completion(xp, idx);
        if (name != nullptr)
            return name;
    }
    // The first call here raises intidx from -1 to 0, which restarts the variable walk whatever
    // idx is; later calls pass 1, 2 and so on.
    return varname_completion_next(xp, ++intidx);
}
