// Typed values: releasing, copying, converting to Number and to text, the
// lock check, and the two text forms of a value (:echo and string()).
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "storage.h"
#include "script/evalfunc.h"
#include "script/funcs.h"
#include "script/value.h"

value_state_rec value_state;

void value_state_reset(void) { value_state = value_state_rec{}; }

// The static number buffers of the conversions that take none.
static char_u numbuf_empty[NUMBUFLEN];
static char_u numbuf_null[NUMBUFLEN];
static char_u empty_string[1];

static void internal_error(const char *where) { emsg_show_str("E685: Internal error: %s", where); }

// A zeroed heap value of type Unknown, or NULL when out of memory.
tv_rec *value_new(void) { return static_cast<tv_rec *>(mem_alloc_zeroed(sizeof(tv_rec))); }

// A heap String value that owns s; when out of memory s is freed, NULL.
tv_rec *value_new_string(char_u *s)
{
    tv_rec *tv = value_new();
    if (tv == nullptr) {
        mem_free(s);
        return nullptr;
    }
    tv->type = TV_STRING;
    tv->vval.string = s;
    return tv;
}

// Releases what the value holds; 0 when the type is not a known one.
static int release_payload(tv_rec *tv)
{
    switch (tv->type) {
    case TV_UNKNOWN:
    case TV_NUMBER:
        return 1;
    case TV_FUNC:
        func_unref(tv->vval.string);
        mem_free(tv->vval.string);
        return 1;
    case TV_STRING:
        mem_free(tv->vval.string);
        return 1;
    case TV_LIST:
        list_release(tv->vval.list);
        return 1;
    case TV_DICT:
        dict_release(tv->vval.dict);
        return 1;
    default:
        return 0;
    }
}

// Releases a heap value and what it holds; NULL does nothing.
void free_tv(tv_rec *tv)
{
    if (tv == nullptr)
        return;
    if (!release_payload(tv))
        internal_error("free_tv()");
    mem_free(tv);
}

void clear_tv_payload(tv_rec *tv)
{
    if (tv == nullptr)
        return;
    if (!release_payload(tv)) {
        internal_error("clear_tv()");
        return;
    }
    tv->vval.string = nullptr;
    tv->vval.number = 0;
    tv->lock = 0;
}

// Shallow copy into to (whose old contents are not released): strings are
// duplicated, Lists and Dictionaries shared with one more reference.
void copy_tv(const tv_rec *from, tv_rec *to)
{
    to->type = from->type;
    to->lock = 0;
    switch (from->type) {
    case TV_NUMBER:
        to->vval.number = from->vval.number;
        break;
    case TV_STRING:
    case TV_FUNC:
        to->vval.string = from->vval.string != nullptr ? str_dup(from->vval.string) : nullptr;
        if (from->type == TV_FUNC)
            func_ref(to->vval.string);
        break;
    case TV_LIST:
        to->vval.list = from->vval.list;
        if (to->vval.list != nullptr)
            ++to->vval.list->refcount;
        break;
    case TV_DICT:
        to->vval.dict = from->vval.dict;
        if (to->vval.dict != nullptr)
            ++to->vval.dict->refcount;
        break;
    default:
        to->vval.number = 0;
        internal_error("copy_tv()");
        break;
    }
}

// Copy for copy() and deepcopy(). With a copy id (not 0) a container met
// twice is copied once and the copies share it, so cycles stay cycles.
// Returns 1, or 0 after an error or when a container copy could not be made.
int item_copy(tv_rec *from, tv_rec *to, int deep, copy_id_t copy_id)
{
    if (value_state.copy_nest_depth >= VALUE_MAX_NEST) {
        emsg_show("E698: variable nested too deep for making a copy");
        return 0;
    }
    ++value_state.copy_nest_depth;
    int ok = 1;
    switch (from->type) {
    case TV_NUMBER:
    case TV_STRING:
    case TV_FUNC:
        copy_tv(from, to);
        break;
    case TV_LIST:
        to->type = TV_LIST;
        to->lock = 0;
        if (from->vval.list == nullptr) {
            to->vval.list = nullptr;
        } else if (copy_id != 0 && from->vval.list->copy_id == copy_id) {
            to->vval.list = from->vval.list->copy;
            ++to->vval.list->refcount;
        } else {
            to->vval.list = list_duplicate(from->vval.list, deep, copy_id);
        }
        if (to->vval.list == nullptr)
            ok = 0;
        break;
    case TV_DICT:
        to->type = TV_DICT;
        to->lock = 0;
        if (from->vval.dict == nullptr) {
            to->vval.dict = nullptr;
        } else if (copy_id != 0 && from->vval.dict->copy_id == copy_id) {
            to->vval.dict = from->vval.dict->copy;
            ++to->vval.dict->refcount;
        } else {
            to->vval.dict = dict_duplicate(from->vval.dict, deep, copy_id);
        }
        if (to->vval.dict == nullptr)
            ok = 0;
        break;
    default:
        internal_error("item_copy()");
        ok = 0;
        break;
    }
    --value_state.copy_nest_depth;
    return ok;
}

// The value as a Number: a String by its leading number (decimal, 0x hex
// or 0 octal, no blank skipped). Other types give an error: then the
// result is 0 and *error set, or -1 when there is no error flag.
int32_t get_tv_number(tv_rec *tv, int *error)
{
    switch (tv->type) {
    case TV_NUMBER:
        return tv->vval.number;
    case TV_STRING: {
        int32_t n = 0;
        if (tv->vval.string != nullptr)
            parse_number_any_base(1, 1, nullptr, &n, nullptr, nullptr, tv->vval.string);
        return n;
    }
    case TV_FUNC:
        emsg_show("E703: Using a Funcref as a number");
        break;
    case TV_LIST:
        emsg_show("E745: Using a List as a number");
        break;
    case TV_DICT:
        emsg_show("E728: Using a Dictionary as a number");
        break;
    default:
        internal_error("get_tv_number()");
        break;
    }
    if (error == nullptr)
        return -1;
    *error = 1;
    return 0;
}

// get_tv_number with a flag of its own: 0 after an error.
int32_t get_tv_number_or_zero(tv_rec *tv)
{
    int error = 0;
    return get_tv_number(tv, &error);
}

// A line number: a Number, or the line of a position such as "." or "$"
// (the rules of line()) when the value reads as 0.
int32_t get_tv_line_number(tv_rec *tv)
{
    int32_t lnum = get_tv_number(tv, nullptr);
    if (lnum == 0) {
        int fnum = 0;
        pos_rec *pos = pos_from_value(tv, 1, &fnum);
        if (pos != nullptr)
            lnum = pos->lnum;
    }
    return lnum;
}

// A line number in buf: a String starting with "$" is its last line.
int32_t get_tv_line_number_in_buffer(tv_rec *tv, buffer_rec *buf)
{
    if (tv->type == TV_STRING && tv->vval.string != nullptr && tv->vval.string[0] == '$')
        return buf->line_store.line_count;
    return get_tv_number(tv, nullptr);
}

// n in decimal into buf (NUMBUFLEN bytes): what "%ld" gives, without the
// cost of the formatter on every use of a Number as a String.
static void format_decimal(int32_t n, char_u *buf)
{
    static_assert(NUMBUFLEN >= 12, "room for a 32-bit number and its sign");
    char_u digits[10];
    uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    int count = 0;
    do {
        digits[count++] = static_cast<char_u>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *buf++ = '-';
    while (count > 0)
        *buf++ = digits[--count];
    *buf = '\0';
}

// The value as text: a Number formatted into buf (NUMBUFLEN bytes), a
// String itself ("" for NULL). Other types: an error and NULL.
char_u *get_tv_string_buf(tv_rec *tv, char_u *buf)
{
    switch (tv->type) {
    case TV_NUMBER:
        format_decimal(tv->vval.number, buf);
        return buf;
    case TV_STRING:
        return tv->vval.string != nullptr ? tv->vval.string : empty_string;
    case TV_FUNC:
        emsg_show("E729: using Funcref as a String");
        break;
    case TV_LIST:
        emsg_show("E730: using List as a String");
        break;
    case TV_DICT:
        emsg_show("E731: using Dictionary as a String");
        break;
    default:
        internal_error("get_tv_string_buf()");
        break;
    }
    return nullptr;
}

// get_tv_string_buf with "" instead of NULL.
char_u *get_tv_string_buf_or_empty(tv_rec *tv, char_u *buf)
{
    char_u *s = get_tv_string_buf(tv, buf);
    return s != nullptr ? s : empty_string;
}

// The value as text, "" after an error; Numbers go to the first static buffer.
char_u *get_tv_string_or_empty(tv_rec *tv) { return get_tv_string_buf_or_empty(tv, numbuf_empty); }

// The value as text, NULL after an error; Numbers go to the second static buffer.
char_u *get_tv_string_or_null(tv_rec *tv) { return get_tv_string_buf(tv, numbuf_null); }

// 1 after reporting that a value with these lock bits may not be changed.
int check_value_lock_set(int lock, const char_u *name)
{
    const char *shown = name != nullptr ? reinterpret_cast<const char *>(name) : "Unknown";
    if (lock & VAR_LOCKED) {
        emsg_show_str("E741: Value is locked: %s", shown);
        return 1;
    }
    if (lock & VAR_FIXED) {
        emsg_show_str("E742: Cannot change value of %s", shown);
        return 1;
    }
    return 0;
}

// The :echo form of a value. A container already shown under this copy id
// (a cycle) is "[...]" or "{...}". *tofree gets the result when it was
// allocated. NULL after an error.
char_u *echo_string(tv_rec *tv, copy_id_t copy_id, char_u *numbuf, char_u **tofree)
{
    *tofree = nullptr;
    if (value_state.echo_nest_depth >= VALUE_MAX_NEST) {
        emsg_show("E724: variable nested too deep for displaying");
        return nullptr;
    }
    ++value_state.echo_nest_depth;
    char_u *r = nullptr;
    static char_u list_cycle[] = "[...]";
    static char_u dict_cycle[] = "{...}";
    switch (tv->type) {
    case TV_FUNC:
        r = tv->vval.string;
        break;
    case TV_LIST:
        if (tv->vval.list == nullptr)
            break;
        if (copy_id != 0 && tv->vval.list->copy_id == copy_id) {
            r = list_cycle;
            break;
        }
        tv->vval.list->copy_id = copy_id;
        r = *tofree = list_to_string(tv, copy_id);
        break;
    case TV_DICT:
        if (tv->vval.dict == nullptr)
            break;
        if (copy_id != 0 && tv->vval.dict->copy_id == copy_id) {
            r = dict_cycle;
            break;
        }
        tv->vval.dict->copy_id = copy_id;
        r = *tofree = dict_to_string(tv, copy_id);
        break;
    case TV_NUMBER:
    case TV_STRING:
        r = get_tv_string_buf_or_empty(tv, numbuf);
        break;
    default:
        internal_error("echo_string()");
        break;
    }
    --value_state.echo_nest_depth;
    return r;
}

// The string() form: Strings and Funcrefs quoted, the rest as :echo shows them.
char_u *tv2string(tv_rec *tv, copy_id_t copy_id, char_u *numbuf, char_u **tofree)
{
    switch (tv->type) {
    case TV_FUNC:
        return *tofree = quote_string_literal(tv->vval.string, 1);
    case TV_STRING:
        return *tofree = quote_string_literal(tv->vval.string, 0);
    case TV_NUMBER:
    case TV_LIST:
    case TV_DICT:
        break;
    default:
        internal_error("tv2string()");
        break;
    }
    return echo_string(tv, copy_id, numbuf, tofree);
}

// A new string: s in single quotes with every quote doubled, or with
// function flag set the form function('...'). NULL when out of memory.
char_u *quote_string_literal(const char_u *s, int function)
{
    size_t len = function ? 13 : 3;
    if (s != nullptr)
        for (const char_u *p = s; *p; ++p)
            len += *p == '\'' ? 2 : 1;
    char_u *r = static_cast<char_u *>(mem_alloc(len));
    if (r == nullptr)
        return nullptr;
    char_u *q = r;
    if (function) {
        std::memcpy(q, "function(", 9);
        q += 9;
    }
    *q++ = '\'';
    if (s != nullptr)
        for (const char_u *p = s; *p; ++p) {
            if (*p == '\'')
                *q++ = '\'';
            *q++ = *p;
        }
    *q++ = '\'';
    if (function)
        *q++ = ')';
    *q = 0;
    return r;
}
