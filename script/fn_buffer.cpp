// Built-in functions that find buffers, windows and tab pages, read and
// set their variables and local options, save and restore a window's
// view, and read the argument list.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fname_cursor.h"
#include "display/redraw.h"
#include "display/window.h"
#include "excmd.h"
#include "excmd/arglist.h"
#include "excmd/bufcmds.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "script/vars.h"
#include "storage.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

static const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }

static void return_string(tv_rec *rettv, char_u *s)
{
    rettv->type = TV_STRING;
    rettv->vval.string = s;
}

// ---- Finding buffers ----

// A name that starts with a URL scheme ("http://").
static int has_url_scheme(const char_u *p)
{
    const char_u *q = p;
    while ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))
        ++q;
    return q > p && path_url_kind(q) != 0;
}

static int buftype_is_nofile(const buffer_rec *buf)
{
    const char_u *bt = buf->p_buftype != nullptr ? buf->p_buftype : reinterpret_cast<const char_u *>("");
    return std::strcmp(C(bt), "nofile") == 0 || std::strcmp(C(bt), "acwrite") == 0;
}

// Whether buf is a URL or "nofile" buffer whose short name is name.
static int short_name_is(buffer_rec *buf, const char_u *name)
{
    return buf->short_name != nullptr && std::strcmp(C(buf->short_name), C(name)) == 0
           && (has_url_scheme(buf->short_name) || buftype_is_nofile(buf));
}

// What short_name_visit() looks for, and the buffers it found.
struct short_name_find_rec {
    const char_u *name;
    buffer_rec *found;
    int count;
};

static int short_name_visit(buffer_rec *buf, void *arg)
{
    auto *f = static_cast<short_name_find_rec *>(arg);
    if (!short_name_is(buf, f->name))
        return 0;
    f->found = buf;
    return ++f->count > 1;
}

// The buffer a value names exactly: a number, or a full file name (or
// the short name of a URL or "nofile" buffer, the first in list order).
static buffer_rec *buf_find_for_script(tv_rec *tv)
{
    if (tv->type == TV_NUMBER)
        return buf_find_by_number(tv->vval.number);
    if (tv->type != TV_STRING || tv->vval.string == nullptr)
        return nullptr;
    const char_u *name = tv->vval.string;
    buffer_rec *buf = buf_find_by_raw_name(name);
    if (buf != nullptr)
        return buf;
    // the buffers that hold the name's pieces, unless more than one has it
    short_name_find_rec f{name, nullptr, 0};
    int by_pieces = buf_names_walk(name, std::strlen(C(name)), short_name_visit, &f) && f.count < 2;
#ifdef NDEBUG
    if (by_pieces)
        return f.found;
#else
    if (by_pieces && !buf_names_checked())
        return f.found;
#endif
    for (buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        if (short_name_is(buf, name))
            break;
    // the pieces give what the walk gives
    assert(!by_pieces || buf == f.found);
    return buf;
}

buffer_rec *buf_from_value(tv_rec *tv)
{
    if (tv->type == TV_NUMBER)
        return buf_find_by_number(tv->vval.number);
    if (tv->type != TV_STRING)
        return nullptr;
    const char_u *name = tv->vval.string;
    if (name == nullptr || *name == 0 || (name[0] == '%' && name[1] == 0))
        return current_buffer;
    if (name[0] == '$' && name[1] == 0)
        return buffer_state.buffer_list_tail;
    int16_t save_magic = opt_global.p_magic;
    char_u *save_cpo = opt_global.p_cpo;
    opt_global.p_magic = 1;
    opt_global.p_cpo = const_cast<char_u *>(reinterpret_cast<const char_u *>(""));
    buffer_rec *buf = buf_find_by_number(buf_number_by_pattern(name, name + std::strlen(C(name)), 1));
    opt_global.p_magic = save_magic;
    opt_global.p_cpo = save_cpo;
    if (buf == nullptr)
        buf = buf_find_for_script(tv);
    return buf;
}

// buf_from_value() of the first argument (converted to a Number first for
// its error) with lookup errors not shown.
static buffer_rec *buf_from_arg_quiet(tv_rec *tv)
{
    get_tv_number(tv, nullptr);
    ++msg_state.emsg_suppress_count;
    buffer_rec *buf = buf_from_value(tv);
    --msg_state.emsg_suppress_count;
    return buf;
}

void f_bufexists(tv_rec *argvars, tv_rec *rettv) { rettv->vval.number = buf_find_for_script(&argvars[0]) != nullptr; }

void f_buflisted(tv_rec *argvars, tv_rec *rettv)
{
    buffer_rec *buf = buf_find_for_script(&argvars[0]);
    rettv->vval.number = buf != nullptr && buf->p_buflisted;
}

void f_bufloaded(tv_rec *argvars, tv_rec *rettv)
{
    buffer_rec *buf = buf_find_for_script(&argvars[0]);
    rettv->vval.number = buf != nullptr && buf->line_store.block_file != nullptr;
}

void f_buffer_name(tv_rec *argvars, tv_rec *rettv)
{
    buffer_rec *buf = buf_from_arg_quiet(&argvars[0]);
    // The name as lists show it: relative to the current directory when
    // it can be, else the full name (after ":cd" elsewhere).
    const char_u *name = buf == nullptr ? nullptr : buf->display_name != nullptr ? buf->display_name : buf->short_name;
    return_string(rettv, name != nullptr ? str_dup(name) : nullptr);
}

// bufnr(expr [, create]): the buffer's number; with create a missing
// buffer is made (unlisted). -1 when there is none.
void f_buffer_number(tv_rec *argvars, tv_rec *rettv)
{
    buffer_rec *buf = buf_from_arg_quiet(&argvars[0]);
    if (buf == nullptr && argvars[1].type != TV_UNKNOWN) {
        int error = 0;
        if (get_tv_number(&argvars[1], &error) != 0 && !error) {
            const char_u *name = get_tv_string_or_null(&argvars[0]);
            if (name != nullptr)
                buf = buf_find_or_create(name, nullptr, 1, 0);
        }
    }
    rettv->vval.number = buf != nullptr ? buf->number : -1;
}

void f_bufwinnr(tv_rec *argvars, tv_rec *rettv)
{
    buffer_rec *buf = buf_from_arg_quiet(&argvars[0]);
    int n = 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        ++n;
        if (wp->buffer == buf) {
            rettv->vval.number = n;
            return;
        }
    }
    rettv->vval.number = -1;
}

void f_last_buffer_nr(tv_rec *, tv_rec *rettv)
{
    int n = 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        if (buf->number > n)
            n = buf->number;
    rettv->vval.number = n;
}

// ---- Variables and options of buffers and windows ----

// The value of the option "&name" (varname starts with "&") into rettv.
static void read_option(const char_u *varname, tv_rec *rettv)
{
    char_u *text = str_dup(varname);
    if (text == nullptr)
        return;
    char_u *p = text;
    if (expr_parse_option(&p, rettv, 1) != EVAL_OK) {
        rettv->type = TV_STRING;
        rettv->vval.string = nullptr;
    }
    mem_free(text);
}

// The variable named (without prefix) in a scope Dictionary, copied into
// rettv; an empty name gives the whole Dictionary.
static void read_scope_var(dict_rec *scope, const char_u *varname, tv_rec *rettv)
{
    if (scope == nullptr)
        return;
    if (*varname == 0) {
        rettv->type = TV_DICT;
        rettv->vval.dict = scope;
        ++scope->refcount;
        return;
    }
    dict_item_rec *v = var_lookup_in_table(&scope->table, varname, 0);
    if (v != nullptr)
        copy_tv(&v->value, rettv);
}

// Sets the local value of the option "&name" from a value's Number and text.
static void set_option_from_value(const char_u *varname, tv_rec *value)
{
    int error = 0;
    int32_t n = get_tv_number(value, &error);
    char_u buf[NUMBUFLEN];
    const char_u *s = get_tv_string_buf(value, buf);
    if (!error && s != nullptr)
        opt_set_value_by_name(n, OPT_LOCAL, s, varname + 1);
}

// Assigns a copy of the value to prefix (b: or w:) and the name.
static void set_scope_var(const char *prefix, const char_u *varname, tv_rec *value)
{
    size_t len = std::strlen(C(varname));
    char_u *name = static_cast<char_u *>(mem_alloc(len + 3));
    if (name == nullptr)
        return;
    std::memcpy(name, prefix, 2);
    std::memcpy(name + 2, varname, len + 1);
    set_var(name, value, 1);
    mem_free(name);
}

void f_getbufvar(tv_rec *argvars, tv_rec *rettv)
{
    return_string(rettv, nullptr);
    get_tv_number(&argvars[0], nullptr);
    const char_u *varname = get_tv_string_or_null(&argvars[1]);
    ++msg_state.emsg_suppress_count;
    buffer_rec *buf = buf_from_value(&argvars[0]);
    if (buf != nullptr && varname != nullptr) {
        if (*varname == '&') {
            buffer_rec *saved = current_buffer;
            current_buffer = buf;
            read_option(varname, rettv);
            current_buffer = saved;
        } else {
            read_scope_var(buf->scope_vars, varname, rettv);
        }
    }
    --msg_state.emsg_suppress_count;
}

void f_setbufvar(tv_rec *argvars, tv_rec *)
{
    if (evalfunc_refuse_unsafe())
        return;
    get_tv_number(&argvars[0], nullptr);
    char_u namebuf[NUMBUFLEN];
    const char_u *varname = get_tv_string_buf(&argvars[1], namebuf);
    buffer_rec *buf = buf_from_value(&argvars[0]);
    if (buf == nullptr || varname == nullptr || current_window == nullptr)
        return;
    au_save_rec save;
    au_switch_to_buffer(&save, buf);
    if (*varname == '&')
        set_option_from_value(varname, &argvars[2]);
    else
        set_scope_var("b:", varname, &argvars[2]);
    au_switch_back(&save);
}

// The window numbered nr in the tab page (NULL: the current one); 0 is
// the current window. NULL when there is none.
static window_rec *win_find_by_number(tv_rec *tv, tabpage_rec *tp)
{
    int32_t nr = get_tv_number(tv, nullptr);
    if (nr < 0)
        return nullptr;
    if (nr == 0)
        return current_window;
    window_rec *wp = tp == nullptr || tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
    for (; wp != nullptr; wp = wp->next)
        if (--nr <= 0)
            return wp;
    return nullptr;
}

// The window of getwinvar()/gettabwinvar() and the setters: off is where
// the window number is among the arguments (1 with a tab page number).
static window_rec *win_for_var(tv_rec *argvars, int off, tabpage_rec **tpp)
{
    tabpage_rec *tp = window_state.current_tabpage;
    if (off == 1) {
        tp = tabpage_by_number(get_tv_number_or_zero(&argvars[0]));
        if (tp == nullptr)
            return nullptr;
    }
    *tpp = tp;
    return win_find_by_number(&argvars[off], tp);
}

static void win_var_get_common(tv_rec *argvars, tv_rec *rettv, int off)
{
    return_string(rettv, nullptr);
    ++msg_state.emsg_suppress_count;
    tabpage_rec *tp = nullptr;
    window_rec *win = win_for_var(argvars, off, &tp);
    const char_u *varname = get_tv_string_or_null(&argvars[off + 1]);
    if (win != nullptr && varname != nullptr) {
        if (*varname == '&') {
            window_rec *saved_win = current_window;
            buffer_rec *saved_buf = current_buffer;
            current_window = win;
            current_buffer = win->buffer;
            read_option(varname, rettv);
            current_window = saved_win;
            current_buffer = saved_buf;
        } else {
            read_scope_var(win->scope_vars, varname, rettv);
        }
    }
    --msg_state.emsg_suppress_count;
}

void f_getwinvar(tv_rec *argvars, tv_rec *rettv) { win_var_get_common(argvars, rettv, 0); }
void f_gettabwinvar(tv_rec *argvars, tv_rec *rettv) { win_var_get_common(argvars, rettv, 1); }

// The window (and its buffer) become current without autocommands while
// the variable or option is set, in its tab page.
static void win_var_set_common(tv_rec *argvars, int off)
{
    if (evalfunc_refuse_unsafe())
        return;
    tabpage_rec *tp = nullptr;
    window_rec *win = win_for_var(argvars, off, &tp);
    char_u namebuf[NUMBUFLEN];
    const char_u *varname = get_tv_string_buf(&argvars[off + 1], namebuf);
    tv_rec *value = &argvars[off + 2];
    if (win == nullptr || varname == nullptr)
        return;
    window_rec *saved_win = current_window;
    tabpage_rec *saved_tp = window_state.current_tabpage;
    if (tp != window_state.current_tabpage)
        tabpage_go_to(tp);
    if (win_pointer_valid(win)) {
        current_window = win;
        current_buffer = win->buffer;
        if (*varname == '&')
            set_option_from_value(varname, value);
        else
            set_scope_var("w:", varname, value);
    }
    if (saved_tp != window_state.current_tabpage && tabpage_pointer_valid(saved_tp))
        tabpage_go_to(saved_tp);
    if (win_pointer_valid(saved_win))
        current_window = saved_win;
    current_buffer = current_window->buffer;
}

void f_setwinvar(tv_rec *argvars, tv_rec *) { win_var_set_common(argvars, 0); }
void f_settabwinvar(tv_rec *argvars, tv_rec *) { win_var_set_common(argvars, 1); }

// ---- Windows and tab pages ----

void f_winbufnr(tv_rec *argvars, tv_rec *rettv)
{
    window_rec *wp = win_find_by_number(&argvars[0], nullptr);
    rettv->vval.number = wp != nullptr ? wp->buffer->number : -1;
}

void f_winheight(tv_rec *argvars, tv_rec *rettv)
{
    window_rec *wp = win_find_by_number(&argvars[0], nullptr);
    rettv->vval.number = wp != nullptr ? wp->height : -1;
}

void f_winwidth(tv_rec *argvars, tv_rec *rettv)
{
    window_rec *wp = win_find_by_number(&argvars[0], nullptr);
    rettv->vval.number = wp != nullptr ? wp->width : -1;
}

void f_wincol(tv_rec *, tv_rec *rettv)
{
    view_ensure_cursor_pos();
    rettv->vval.number = current_window->cursor_col + 1;
}

void f_winline(tv_rec *, tv_rec *rettv)
{
    view_ensure_cursor_pos();
    rettv->vval.number = current_window->cursor_row + 1;
}

// The number of a window of the tab page: its current one, or with the
// argument "$" its last and "#" its previous one (0 when none).
static int win_number_in_tab(tabpage_rec *tp, tv_rec *arg)
{
    int is_current = tp == window_state.current_tabpage;
    window_rec *first = is_current ? window_state.first_window : tp->first_window;
    window_rec *target = is_current ? current_window : tp->current_window;
    if (arg->type != TV_UNKNOWN) {
        const char_u *s = get_tv_string_or_null(arg);
        if (s == nullptr)
            return 0;
        if (std::strcmp(C(s), "$") == 0) {
            target = is_current ? window_state.last_window : tp->last_window;
        } else if (std::strcmp(C(s), "#") == 0) {
            target = is_current ? window_state.previous_window : tp->previous_window;
            if (target == nullptr)
                return 0;
        } else {
            emsg_show_str("E15: Invalid expression: %s", C(s));
            return 0;
        }
    }
    int n = 1;
    window_rec *wp = first;
    for (; wp != nullptr && wp != target; wp = wp->next)
        ++n;
    // a window outside this tab page is no window of it
    return wp != nullptr ? n : 0;
}

void f_winnr(tv_rec *argvars, tv_rec *rettv) { rettv->vval.number = win_number_in_tab(window_state.current_tabpage, &argvars[0]); }

void f_tabpagewinnr(tv_rec *argvars, tv_rec *rettv)
{
    tabpage_rec *tp = tabpage_by_number(get_tv_number_or_zero(&argvars[0]));
    rettv->vval.number = tp != nullptr ? win_number_in_tab(tp, &argvars[1]) : 0;
}

void f_tabpagenr(tv_rec *argvars, tv_rec *rettv)
{
    int n = tabpage_number_of(window_state.current_tabpage);
    if (argvars[0].type != TV_UNKNOWN) {
        const char_u *s = get_tv_string_or_null(&argvars[0]);
        n = 0;
        if (s != nullptr && std::strcmp(C(s), "$") == 0) {
            n = tabpage_count();
        } else if (s != nullptr) {
            emsg_show_str("E15: Invalid expression: %s", C(s));
        }
    }
    rettv->vval.number = n;
}

void f_tabpagebuflist(tv_rec *argvars, tv_rec *rettv)
{
    window_rec *wp = window_state.first_window;
    if (argvars[0].type != TV_UNKNOWN) {
        tabpage_rec *tp = tabpage_by_number(get_tv_number_or_zero(&argvars[0]));
        if (tp == nullptr)
            return;
        wp = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
    }
    if (!list_create_in_value(rettv))
        return;
    for (; wp != nullptr; wp = wp->next)
        if (!list_add_number(rettv->vval.list, wp->buffer->number))
            break;
}

// winrestcmd(): the commands that give every window its size again.
void f_winrestcmd(tv_rec *, tv_rec *rettv)
{
    grow_array_rec ga;
    grow_array_init_sized(1, 70, &ga);
    int n = 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        char_u buf[80];
        ++n;
        std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%dresize %d|vert %dresize %d|", n, wp->height, n,
                      wp->width);
        grow_array_append_str(&ga, buf);
    }
    if (grow_array_append_byte(0, &ga)) {
        return_string(rettv, static_cast<char_u *>(ga.data));
    } else {
        grow_array_clear(&ga);
        return_string(rettv, nullptr);
    }
}

void f_winsaveview(tv_rec *, tv_rec *rettv)
{
    dict_rec *d = dict_create();
    if (d == nullptr)
        return;
    rettv->type = TV_DICT;
    rettv->vval.dict = d;
    ++d->refcount;
    window_rec *wp = current_window;
    const struct {
        const char *key;
        int32_t value;
    } fields[] = {{"lnum", wp->cursor.lnum},     {"col", wp->cursor.col},   {"coladd", wp->cursor.coladd},
                  {"curswant", wp->wanted_col}, {"topline", wp->topline}, {"topfill", wp->topfill},
                  {"leftcol", wp->leftcol},     {"skipcol", wp->skipcol}};
    for (const auto &f : fields)
        dict_put_number_or_string(d, f.key, f.value, nullptr);
}

void f_winrestview(tv_rec *argvars, tv_rec *)
{
    if (argvars[0].type != TV_DICT || argvars[0].vval.dict == nullptr) {
        emsg_show("E474: Invalid argument");
        return;
    }
    dict_rec *d = argvars[0].vval.dict;
    auto member = [d](const char *key) { return dict_member_number(d, reinterpret_cast<const char_u *>(key)); };
    window_rec *wp = current_window;
    wp->cursor.lnum = member("lnum");
    wp->cursor.col = member("col");
    wp->cursor.coladd = member("coladd");
    wp->wanted_col = member("curswant");
    wp->wanted_col_stale = 0;
    wp->topline = member("topline");
    wp->topfill = member("topfill");
    // columns the view starts at: none before the line, none so far right
    // that adding the window's width passes the largest column
    auto column = [](int32_t c) { return c < 0 ? 0 : c > MAXCOL ? MAXCOL : c; };
    wp->leftcol = column(member("leftcol"));
    wp->skipcol = column(member("skipcol"));
    cursor_clamp();
    view_mark_cursor_stale();
    view_mark_botline_stale();
    screen_request_redraw(10);
    linenr_t last = current_buffer->line_store.line_count;
    if (wp->topline <= 0)
        wp->topline = 1;
    if (wp->topline > last)
        wp->topline = last;
    int fill = diff_filler_above(wp, wp->topline);
    if (wp->topfill > fill)
        wp->topfill = fill;
    if (wp->topfill < 0)
        wp->topfill = 0;
}

// ---- The argument list ----

static arglist_entry_rec *arg_entries(int *count)
{
    arglist_rec *al = current_window->arg_list != nullptr ? current_window->arg_list : &arglist_global;
    *count = al->entries.count;
    return static_cast<arglist_entry_rec *>(al->entries.data);
}

void f_argc(tv_rec *, tv_rec *rettv)
{
    int count;
    arg_entries(&count);
    rettv->vval.number = count;
}

void f_argidx(tv_rec *, tv_rec *rettv) { rettv->vval.number = current_window->arg_index; }

void f_argv(tv_rec *argvars, tv_rec *rettv)
{
    int count;
    arglist_entry_rec *entries = arg_entries(&count);
    if (argvars[0].type != TV_UNKNOWN) {
        int32_t idx = get_tv_number(&argvars[0], nullptr);
        return_string(rettv, idx >= 0 && idx < count ? str_dup(arglist_entry_name(&entries[idx])) : nullptr);
        return;
    }
    if (!list_create_in_value(rettv))
        return;
    for (int i = 0; i < count; ++i)
        if (!list_add_string(rettv->vval.list, arglist_entry_name(&entries[i]), -1))
            break;
}
