// Setting boolean and number options: store, side effects, range repairs
// and redraw requests; options by name; the ruler and show-command
// columns; the 'paste' and 'binary' option groups.
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"

#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_intern.h"
#include "display/termout.h"
#include "storage/autocmd.h"
#include "core/main.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/window.h"
#include "platform/gui.h"
#include "excmd/cmdline.h"
#include "excmd/source.h"
#include "script/debugger.h"
#include "storage/buffer.h"
#include "display/keycodes.h"
#include "script/scriptid.h"

static int16_t showmatch_paste_save, ruler_paste_save, revins_paste_save, hkmap_paste_save;

static const char e_invarg[] = "E474: Invalid argument";
static const char e_positive[] = "E487: Argument must be positive";

// Requests the redraw that a row's flags ask for.
void opt_request_redraw(uint32_t flags)
{
    uint32_t r = flags & OPT_RCLR;
    if ((r & OPT_RSTAT) || r == OPT_RALL)
        screen_request_status_all();
    if ((r & OPT_RBUF) || (r & OPT_RWIN) || r == OPT_RALL) {
        view_layout_changed_cur();
        fold_rows_changed(current_window);
    }
    if (r == OPT_RBUF || r == (OPT_RBUF | OPT_RSTAT))
        screen_request_redraw_curbuf(40);
    if (r == OPT_RCLR)
        screen_request_clear();
    else if (r == OPT_RALL)
        screen_request_redraw_all(40);
}

// Ruler and show-command columns from 'ruler', 'showcmd', 'laststatus'.
void opt_compute_status_cols(void)
{
    int windows = 0;
    for (window_rec *w = window_state.first_window; w != nullptr; w = w->next)
        ++windows;
    int last_has_status = opt_global.p_ls == 2 || (opt_global.p_ls == 1 && windows > 1);
    int ru_off = 0, sc_off = 0;
    if (opt_global.p_ru) {
        ru_off = (opt_derived.ruler_width != 0 ? opt_derived.ruler_width : 17) + 1;
        if (!last_has_status)
            sc_off = ru_off;
    }
    if (opt_global.p_sc) {
        sc_off += 10;
        if (!opt_global.p_ru || last_has_status)
            ++sc_off;
    }
    opt_derived.showcmd_column = static_cast<int16_t>(opt_global.p_co - sc_off);
    if (opt_derived.showcmd_column < 1)
        opt_derived.showcmd_column = 1;
    opt_derived.ruler_column = static_cast<int16_t>(opt_global.p_co - ru_off);
    if (opt_derived.ruler_column < 1)
        opt_derived.ruler_column = 1;
}

// Saves, clears and restores the options that 'binary' turns off.
void opt_binary_changed(int old_value, int new_value, int opt_flags)
{
    buffer_rec *b = current_buffer;
    if (new_value && !old_value) {
        if (!(opt_flags & OPT_GLOBAL)) {
            b->textwidth_binary_save = b->p_textwidth;
            b->wrapmargin_binary_save = b->p_wrapmargin;
            b->modeline_binary_save = b->p_modeline;
            b->expandtab_binary_save = b->p_expandtab;
        }
        if (!(opt_flags & OPT_LOCAL)) {
            opt_derived.textwidth_binary_save_g = opt_global.p_tw;
            opt_derived.wrapmargin_binary_save_g = opt_global.p_wm;
            opt_derived.modeline_binary_save_g = opt_global.p_ml;
            opt_derived.expandtab_binary_save_g = opt_global.p_et;
        }
    }
    if (new_value) {
        if (!(opt_flags & OPT_GLOBAL)) {
            b->p_textwidth = 0;
            b->p_wrapmargin = 0;
            b->p_modeline = 0;
            b->p_expandtab = 0;
        }
        if (!(opt_flags & OPT_LOCAL)) {
            opt_global.p_tw = 0;
            opt_global.p_wm = 0;
            opt_global.p_ml = 0;
            opt_global.p_et = 0;
            opt_global.p_bin = 1;
        }
    } else if (old_value) {
        if (!(opt_flags & OPT_GLOBAL)) {
            b->p_textwidth = b->textwidth_binary_save;
            b->p_wrapmargin = b->wrapmargin_binary_save;
            b->p_modeline = b->modeline_binary_save;
            b->p_expandtab = b->expandtab_binary_save;
        }
        if (!(opt_flags & OPT_LOCAL)) {
            opt_global.p_tw = opt_derived.textwidth_binary_save_g;
            opt_global.p_wm = opt_derived.wrapmargin_binary_save_g;
            opt_global.p_ml = opt_derived.modeline_binary_save_g;
            opt_global.p_et = opt_derived.expandtab_binary_save_g;
        }
    }
}

// Saves, clears and restores the options that 'paste' turns off.
void opt_paste_changed(void)
{
    if (opt_global.p_paste) {
        if (!opt_derived.paste_was_on) {
            for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next) {
                b->textwidth_paste_save = b->p_textwidth;
                b->wrapmargin_paste_save = b->p_wrapmargin;
                b->softtabstop_paste_save = b->p_softtabstop;
                b->autoindent_paste_save = b->p_autoindent;
            }
            if (buffer_state.buffer_list_head == nullptr && current_buffer != nullptr) {
                current_buffer->textwidth_paste_save = current_buffer->p_textwidth;
                current_buffer->wrapmargin_paste_save = current_buffer->p_wrapmargin;
                current_buffer->softtabstop_paste_save = current_buffer->p_softtabstop;
                current_buffer->autoindent_paste_save = current_buffer->p_autoindent;
            }
            showmatch_paste_save = opt_global.p_sm;
            ruler_paste_save = opt_global.p_ru;
            revins_paste_save = opt_global.p_ri;
            hkmap_paste_save = opt_global.p_hk;
            opt_derived.textwidth_paste_save_g = opt_global.p_tw;
            opt_derived.wrapmargin_paste_save_g = opt_global.p_wm;
            opt_derived.softtabstop_paste_save_g = opt_global.p_sts;
            opt_derived.autoindent_paste_save_g = opt_global.p_ai;
        }
        for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next) {
            b->p_textwidth = 0;
            b->p_wrapmargin = 0;
            b->p_softtabstop = 0;
            b->p_autoindent = 0;
        }
        if (buffer_state.buffer_list_head == nullptr && current_buffer != nullptr) {
            current_buffer->p_textwidth = 0;
            current_buffer->p_wrapmargin = 0;
            current_buffer->p_softtabstop = 0;
            current_buffer->p_autoindent = 0;
        }
        opt_global.p_sm = 0;
        if (opt_global.p_ru)
            screen_request_status_all();
        opt_global.p_ru = 0;
        opt_global.p_ri = 0;
        opt_global.p_hk = 0;
        opt_global.p_tw = 0;
        opt_global.p_wm = 0;
        opt_global.p_sts = 0;
        opt_global.p_ai = 0;
    } else if (opt_derived.paste_was_on) {
        for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next) {
            b->p_textwidth = b->textwidth_paste_save;
            b->p_wrapmargin = b->wrapmargin_paste_save;
            b->p_softtabstop = b->softtabstop_paste_save;
            b->p_autoindent = b->autoindent_paste_save;
        }
        if (buffer_state.buffer_list_head == nullptr && current_buffer != nullptr) {
            current_buffer->p_textwidth = current_buffer->textwidth_paste_save;
            current_buffer->p_wrapmargin = current_buffer->wrapmargin_paste_save;
            current_buffer->p_softtabstop = current_buffer->softtabstop_paste_save;
            current_buffer->p_autoindent = current_buffer->autoindent_paste_save;
        }
        opt_global.p_sm = showmatch_paste_save;
        if (opt_global.p_ru != ruler_paste_save)
            screen_request_status_all();
        opt_global.p_ru = ruler_paste_save;
        opt_global.p_ri = revins_paste_save;
        opt_global.p_hk = hkmap_paste_save;
        opt_global.p_tw = opt_derived.textwidth_paste_save_g;
        opt_global.p_wm = opt_derived.wrapmargin_paste_save_g;
        opt_global.p_sts = opt_derived.softtabstop_paste_save_g;
        opt_global.p_ai = opt_derived.autoindent_paste_save_g;
    }
    opt_derived.paste_was_on = opt_global.p_paste;
}

// Adds or removes the flag 's' of 'shortmess' for 'terse'.
static void terse_changed(void)
{
    char_u *s = opt_global.p_shm;
    char_u *found = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(s), 's'));
    size_t n = std::strlen(reinterpret_cast<char *>(s));
    char_u buf[64];
    if (n + 2 > sizeof buf)
        return;
    if (opt_global.p_terse && found == nullptr) {
        std::memcpy(buf, s, n);
        buf[n] = 's';
        buf[n + 1] = 0;
        set_string_option_direct(OPT_IDX_SHORTMESS, OPT_FREE, 0, buf, nullptr);
    } else if (!opt_global.p_terse && found != nullptr) {
        size_t i = static_cast<size_t>(found - s);
        std::memcpy(buf, s, i);
        std::memcpy(buf + i, found + 1, n - i);
        set_string_option_direct(OPT_IDX_SHORTMESS, OPT_FREE, 0, buf, nullptr);
    }
}

// True when a window of the current tab page other than the current one is
// the preview window.
static int other_preview_window(void)
{
    for (window_rec *w = window_state.first_window; w != nullptr; w = w->next)
        if (w != current_window && w->options.p_previewwindow)
            return 1;
    return 0;
}

// Stores a boolean, applies its side effect and requests the redraw.
const char *opt_set_bool_value(int row, int value, int opt_flags, int16_t *varp)
{
    opt_entry_rec *e = &opt_table[row];
    const char *err = nullptr;
    if ((e->flags & OPT_SECURE) && (secure_level != 0 || sandbox_depth != 0))
        return "E523: Not allowed here";
    int old_value = *varp;
    *varp = static_cast<int16_t>(value);
    opt_set_script_id(row, opt_flags, current_script_id);
    window_state.mouse_follow_pending = 1;
    if ((opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0) {
        int16_t *g = static_cast<int16_t *>(opt_varp_scoped(row, OPT_GLOBAL));
        if (g != nullptr)
            *g = static_cast<int16_t>(value);
    }

    switch (row) {
    case OPT_IDX_COMPATIBLE:
        opt_compatible_changed();
        break;
    case OPT_IDX_READONLY:
        if (!value && !(opt_flags & OPT_LOCAL))
            main_state.readonly_mode = 0;
        opt_hook_storage(row, opt_flags);
        opt_hook_display(OPT_IDX_TITLE, opt_flags);
        break;
    case OPT_IDX_MODIFIABLE:
    case OPT_IDX_ENDOFLINE:
        opt_hook_display(OPT_IDX_TITLE, opt_flags);
        break;
    case OPT_IDX_BINARY:
        opt_binary_changed(old_value, value, opt_flags);
        opt_hook_display(OPT_IDX_TITLE, opt_flags);
        break;
    case OPT_IDX_BUFLISTED:
        if (old_value != value && current_buffer != nullptr)
            au_fire_event(value ? EVENT_BUFADD : EVENT_BUFDELETE, 1, current_buffer->display_name,
                          current_buffer->display_name, current_buffer);
        break;
    case OPT_IDX_SWAPFILE:
    case OPT_IDX_SHELLSLASH:
    case OPT_IDX_AUTOCHDIR:
        opt_hook_storage(row, opt_flags);
        break;
    case OPT_IDX_TERSE:
        terse_changed();
        break;
    case OPT_IDX_PASTE:
        opt_paste_changed();
        break;
    case OPT_IDX_INSERTMODE:
    case OPT_IDX_SCROLLBIND:
        opt_hook_editing(row, opt_flags);
        break;
    case OPT_IDX_IGNORECASE:
        if (opt_global.p_hls)
            screen_request_redraw_all(35);
        break;
    case OPT_IDX_HLSEARCH:
    case OPT_IDX_SPELL:
        err = opt_hook_syntax(row, opt_flags);
        if (err != nullptr)
            emsg_show(reinterpret_cast<const char_u *>(err));
        err = nullptr;
        break;
    case OPT_IDX_PREVIEWWINDOW:
        if (value && other_preview_window()) {
            *varp = 0;
            err = "E590: A preview window already exists";
        }
        break;
    case OPT_IDX_TEXTMODE:
        set_string_option_direct(OPT_IDX_FILEFORMAT, opt_flags, 0,
                                 reinterpret_cast<const char_u *>(value ? "dos" : "unix"),
                                 nullptr);
        if (!(opt_flags & OPT_GLOBAL) && current_buffer != nullptr)
            current_buffer->p_textmode = static_cast<int16_t>(value);
        break;
    case OPT_IDX_TEXTAUTO:
        set_string_option_direct(OPT_IDX_FILEFORMATS, OPT_FREE | opt_flags, 0,
                                 reinterpret_cast<const char_u *>(value ? "unix,dos" : ""),
                                 nullptr);
        break;
    case OPT_IDX_LISP:
        char_classes_init(0, current_buffer);
        break;
    case OPT_IDX_TITLE:
        opt_title_changed(0);
        break;
    case OPT_IDX_ICON:
        opt_title_changed(1);
        break;
    case OPT_IDX_MODIFIED:
        opt_hook_storage(row, opt_flags);
        opt_hook_display(OPT_IDX_TITLE, opt_flags);
        break;
    case OPT_IDX_WRAP:
        // a wrapped window shows every line from its first column
        if (value)
            current_window->leftcol = 0;
        opt_hook_display(row, opt_flags);
        break;
    case OPT_IDX_EQUALALWAYS:
    case OPT_IDX_DIFF:
        if (row != OPT_IDX_EQUALALWAYS || (value && !old_value))
            opt_hook_display(row, opt_flags);
        break;
    case OPT_IDX_WEIRDINVERT: {
        int slot = 40;  // t_xs
        if (value && !old_value)
            termout_state.term_codes[slot] = reinterpret_cast<char_u *>(const_cast<char *>("y"));
        else if (!value && old_value)
            termout_state.term_codes[slot] = opt_empty_value;
        *varp = termout_state.term_codes[slot] != nullptr && *termout_state.term_codes[slot] != 0;
        break;
    }
    case OPT_IDX_ALTKEYMAP:
        if (old_value != value) {
            if (value) {
                opt_global.p_fk = opt_global.p_hk;
                opt_global.p_hk = 0;
            } else {
                opt_global.p_hk = opt_global.p_fk;
                opt_global.p_fk = 0;
            }
            char_classes_rebuild();
        }
        break;
    }

    if ((opt_global.p_hk || opt_global.p_fk) && opt_global.p_akm) {
        if (opt_global.p_akm != opt_global.p_fk) {
            opt_global.p_akm = opt_global.p_fk;
            char_classes_rebuild();
        }
    }
    if (opt_global.p_hk && opt_global.p_akm) {
        opt_global.p_akm = 0;
        opt_global.p_fk = 0;
        char_classes_rebuild();
    }
    if (opt_global.p_fk && !opt_global.p_akm) {
        opt_global.p_akm = 1;
        opt_global.p_hk = 0;
        char_classes_rebuild();
    }

    e->flags |= OPT_WAS_SET;
    opt_compute_status_cols();
    opt_hook_editing(-1, opt_flags);  // wanted cursor column
    opt_request_redraw(e->flags);
    return err;
}

// Formats a message with one number into errbuf (when given).
static const char *fmt_err(char_u *errbuf, int size, const char *fmt, long n)
{
    if (errbuf == nullptr)
        return "";
    std::snprintf(reinterpret_cast<char *>(errbuf), static_cast<size_t>(size), fmt, n);
    return reinterpret_cast<const char *>(errbuf);
}

// The state of one opt_set_number_value: the option, its old value and
// the error to report (the last one set wins).
struct number_set_state {
    int row;
    int opt_flags;
    int32_t *varp;
    int32_t old_value;
    int32_t old_lines;
    int32_t old_columns;
    buffer_rec *b;              // the current buffer, may be NULL
    const char *err;
    char_u *errbuf;
    int errbuf_size;
};

// Keeps the new value within lo..hi: below is "E487", above "E474".
static void number_clamp(number_set_state *st, int32_t lo, int32_t hi)
{
    if (*st->varp < lo) {
        st->err = e_positive;
        *st->varp = lo;
    } else if (*st->varp > hi) {
        st->err = e_invarg;
        *st->varp = hi;
    }
}

// 'winheight', 'winminheight', 'winwidth', 'winminwidth' and 'helpheight':
// at least their least value, a minimum never above its wanted size.
static void number_window_size(number_set_state *st)
{
    switch (st->row) {
    case OPT_IDX_WINHEIGHT:
        if (opt_global.p_wh < 1) {
            st->err = e_positive;
            opt_global.p_wh = 1;
        }
        if (opt_global.p_wmh > opt_global.p_wh) {
            st->err = "E591: 'winheight' cannot be smaller than 'winminheight'";
            opt_global.p_wh = opt_global.p_wmh;
        }
        break;
    case OPT_IDX_HELPHEIGHT:
        if (opt_global.p_hh < 0) {
            st->err = e_positive;
            opt_global.p_hh = 0;
        }
        break;
    case OPT_IDX_WINMINHEIGHT:
        if (opt_global.p_wmh < 0) {
            st->err = e_positive;
            opt_global.p_wmh = 0;
        }
        if (opt_global.p_wmh > opt_global.p_wh) {
            st->err = "E591: 'winheight' cannot be smaller than 'winminheight'";
            opt_global.p_wmh = opt_global.p_wh;
        }
        break;
    case OPT_IDX_WINWIDTH:
        if (opt_global.p_wiw < 1) {
            st->err = e_positive;
            opt_global.p_wiw = 1;
        }
        if (opt_global.p_wmw > opt_global.p_wiw) {
            st->err = "E592: 'winwidth' cannot be smaller than 'winminwidth'";
            opt_global.p_wiw = opt_global.p_wmw;
        }
        break;
    case OPT_IDX_WINMINWIDTH:
        if (opt_global.p_wmw < 0) {
            st->err = e_positive;
            opt_global.p_wmw = 0;
        }
        if (opt_global.p_wmw > opt_global.p_wiw) {
            st->err = "E592: 'winwidth' cannot be smaller than 'winminwidth'";
            opt_global.p_wmw = opt_global.p_wiw;
        }
        break;
    }
    opt_hook_display(st->row, st->opt_flags);
}

// 'iminsert' and 'imsearch': the value being set within its range, in
// whichever place it was set; a buffer's value is copied to the global one.
static void number_input_method(number_set_state *st)
{
    int32_t lo = st->row == OPT_IDX_IMINSERT ? 0 : -1;
    if (*st->varp < lo || *st->varp > 1) {
        st->err = e_invarg;
        *st->varp = 0;
    }
    buffer_rec *b = st->b;
    if (b == nullptr || (st->varp != &b->p_iminsert && st->varp != &b->p_imsearch))
        return;
    if (st->row == OPT_IDX_IMINSERT) {
        opt_global.p_imi = b->p_iminsert;
        screen_request_status_curbuf();
    } else {
        opt_global.p_ims = b->p_imsearch;
    }
}

// The side effect of the option just set, with its own range checks.
static void number_option_effect(number_set_state *st)
{
    int row = st->row;
    int opt_flags = st->opt_flags;
    int32_t *varp = st->varp;
    switch (row) {
    case OPT_IDX_WINHEIGHT:
    case OPT_IDX_HELPHEIGHT:
    case OPT_IDX_WINMINHEIGHT:
    case OPT_IDX_WINWIDTH:
    case OPT_IDX_WINMINWIDTH:
        number_window_size(st);
        break;
    case OPT_IDX_SHOWTABLINE: {
        // A tab line that appears takes a row the windows must spare: the
        // screen is not made higher for it.
        int32_t now = *varp;
        *varp = st->old_value;
        int before = tabline_rows_needed();
        *varp = now;
        if (tabline_rows_needed() > before && !win_room_for_tabline()) {
            st->err = "E36: Not enough room";
            *varp = st->old_value;
        }
        opt_hook_display(row, opt_flags);
        break;
    }
    case OPT_IDX_LASTSTATUS:
    case OPT_IDX_LINESPACE:
    case OPT_IDX_FOLDMINLINES:
    case OPT_IDX_FOLDNESTMAX:
        opt_hook_display(row, opt_flags);
        break;
    case OPT_IDX_SHIFTWIDTH:
        // as wide as a tab may be: a wider indent per shift builds lines
        // of any size
        if (*varp > OPT_TABSTOP_MAX) {
            st->err = e_invarg;
            *varp = st->old_value;
        }
        opt_hook_display(row, opt_flags);
        break;
    case OPT_IDX_FOLDLEVEL:
        if (*varp < 0)
            *varp = 0;
        opt_hook_display(row, opt_flags);
        break;
    case OPT_IDX_FOLDCOLUMN:
        number_clamp(st, 0, 12);
        break;
    case OPT_IDX_TABSTOP:
    case OPT_IDX_SOFTTABSTOP:
        if (*varp > OPT_TABSTOP_MAX) {
            st->err = e_invarg;
            *varp = st->old_value;
        }
        if (row == OPT_IDX_TABSTOP)
            opt_hook_display(row, opt_flags);
        break;
    case OPT_IDX_IMINSERT:
    case OPT_IDX_IMSEARCH:
        number_input_method(st);
        break;
    case OPT_IDX_WINDOW:
        if (opt_global.p_wi < 1)
            opt_global.p_wi = 1;
        else if (opt_global.p_wi >= opt_global.p_lines)
            opt_global.p_wi = opt_global.p_lines - 1;
        break;
    case OPT_IDX_TITLELEN:
        if (opt_global.p_titlelen < 0) {
            st->err = e_positive;
            opt_global.p_titlelen = 85;
        }
        if (opt_global.p_titlelen != st->old_value)
            opt_hook_display(OPT_IDX_TITLE, opt_flags);
        break;
    case OPT_IDX_CMDHEIGHT:
        if (opt_global.p_ch < 1) {
            st->err = e_positive;
            opt_global.p_ch = 1;
        }
        if (opt_global.p_ch != st->old_value && termout_state.full_screen_active)
            opt_hook_display(row, opt_flags);
        break;
    case OPT_IDX_UPDATECOUNT:
        if (opt_global.p_uc < 0) {
            st->err = e_positive;
            opt_global.p_uc = 100;
        }
        if (opt_global.p_uc && !st->old_value)
            opt_hook_storage(row, opt_flags);
        break;
    case OPT_IDX_CONCEALLEVEL:
        number_clamp(st, 0, 3);
        break;
    case OPT_IDX_UNDOLEVELS: {
        // The undo state is synced while the old value is still in force.
        int32_t nv = *varp;
        *varp = st->old_value;
        opt_hook_storage(row, opt_flags);
        *varp = nv;
        break;
    }
    case OPT_IDX_NUMBERWIDTH:
        number_clamp(st, 1, 10);
        break;
    case OPT_IDX_HISTORY:
        // The histories take the new size at once: histnr() and ":history"
        // see no entry a smaller ring no longer holds.
        hist_resize();
        break;
    }
}

// 'lines' and 'columns': at least what the windows need, at most what the
// screen holds; a new size resizes the screen and 'window' follows. The
// rows the windows need are weighed only against a new 'lines': the screen
// never grows because another option was set, nor for 'lines' set to the
// value it has (a layout that shrank below its need as windows closed
// keeps its screen).
static void number_screen_size(number_set_state *st)
{
    if (st->row == OPT_IDX_LINES && opt_global.p_lines != st->old_lines) {
        int min_lines = win_min_lines_needed();
        if (termout_state.full_screen_active) {
            if (opt_global.p_lines < min_lines) {
                st->err = fmt_err(st->errbuf, st->errbuf_size, "E593: Need at least %ld lines", min_lines);
                opt_global.p_lines = min_lines;
            }
        } else if (opt_global.p_lines < 1) {
            // without a screen too: no size below what the windows need
            opt_global.p_lines = min_lines;
        }
    }
    if (opt_global.p_co < 12) {
        st->err = fmt_err(st->errbuf, st->errbuf_size, "E594: Need at least %ld columns", 12);
        opt_global.p_co = 12;
    }
    if (opt_global.p_co > SCREEN_MAX_COLUMNS)
        opt_global.p_co = SCREEN_MAX_COLUMNS;
    if (opt_global.p_lines > SCREEN_MAX_LINES)
        opt_global.p_lines = SCREEN_MAX_LINES;
    if ((opt_global.p_lines != st->old_lines || opt_global.p_co != st->old_columns)
        && (screen_state.screen_update_active || screen_state.drawing_format_depth > 0)) {
        // (an expression of a status line, the ruler, the tab line or the
        // title: the screen being drawn keeps its size)
        opt_global.p_lines = st->old_lines;
        opt_global.p_co = st->old_columns;
    }
    if (opt_global.p_lines != st->old_lines || opt_global.p_co != st->old_columns) {
        opt_hook_display(OPT_IDX_LINES, st->opt_flags);
        if (opt_global.p_wi >= opt_global.p_lines || !(opt_table[OPT_IDX_WINDOW].flags & OPT_WAS_SET))
            opt_global.p_wi = opt_global.p_lines - 1;
    }
}

// The tab and width options and 'timeoutlen' out of range. The value
// checked is the one being set, in whichever place it was set (a buffer's
// or the global one that new buffers copy), never another buffer's.
static void number_buffer_values(number_set_state *st)
{
    int32_t *v = st->varp;
    switch (st->row) {
    case OPT_IDX_SHIFTWIDTH:
        if (*v <= 0) {
            // the 'tabstop' of the same place: global or the buffer's
            st->err = e_positive;
            int scope = v == opt_table[st->row].value ? OPT_GLOBAL : OPT_LOCAL;
            int32_t *ts = static_cast<int32_t *>(opt_varp_scoped(OPT_IDX_TABSTOP, scope));
            *v = ts != nullptr && *ts > 0 ? *ts : 8;
        }
        break;
    case OPT_IDX_SOFTTABSTOP:
    case OPT_IDX_TEXTWIDTH:
    case OPT_IDX_TIMEOUTLEN:
        if (*v < 0) {
            st->err = e_positive;
            *v = 0;
        }
        break;
    case OPT_IDX_TABSTOP:
        if (*v <= 0) {
            st->err = e_positive;
            *v = 8;
        }
        break;
    }
}

// 'scroll', 'scrolljump' and 'scrolloff' against the window and screen.
static void number_scroll_values(number_set_state *st)
{
    int32_t dummy_scroll = 1;
    int32_t *scroll = current_window != nullptr ? &current_window->options.p_scroll : &dummy_scroll;
    // 'scroll' itself is checked where it was set (the window's value or
    // the one it gives new buffers)
    if (st->row == OPT_IDX_SCROLL)
        scroll = st->varp;
    int wh = current_window != nullptr ? win_height_of(current_window) : 0;
    if (current_window != nullptr && (*scroll <= 0 || (*scroll > wh && wh > 0)) && termout_state.full_screen_active) {
        if (st->varp == scroll) {
            if (*scroll != 0)
                st->err = "E49: Invalid scroll size";
            *scroll = wh / 2 > 0 ? wh / 2 : 1;
        } else {
            *scroll = wh > 0 ? wh : 1;
        }
    }
    if (opt_global.p_report < 0) {
        st->err = e_positive;
        opt_global.p_report = 1;
    }
    if ((opt_global.p_sj < -100 || opt_global.p_sj >= opt_global.p_lines) && termout_state.full_screen_active) {
        if (opt_global.p_lines != st->old_lines) {
            opt_global.p_sj = opt_global.p_lines / 2;
        } else {
            st->err = "E49: Invalid scroll size";
            opt_global.p_sj = 1;
        }
    }
    if (opt_global.p_so < 0 && termout_state.full_screen_active) {
        st->err = "E49: Invalid scroll size";
        opt_global.p_so = 0;
    }
}

// The remaining global numbers that must not be negative or zero.
static void number_global_values(number_set_state *st)
{
    if (opt_global.p_siso < 0 && termout_state.full_screen_active) {
        st->err = e_positive;
        opt_global.p_siso = 0;
    }
    if (opt_global.p_cwh < 1) {
        st->err = e_positive;
        opt_global.p_cwh = 1;
    }
    if (opt_global.p_ut < 0) {
        st->err = e_positive;
        opt_global.p_ut = 2000;
    }
    if (opt_global.p_ss < 0) {
        st->err = e_positive;
        opt_global.p_ss = 0;
    }
}

// Stores a number, applies its side effect, repairs values out of range
// (with an error) and requests the redraw. The last error set wins.
const char *opt_set_number_value(int row, int errbuf_size, int opt_flags, char_u *errbuf,
                                 int32_t value, int32_t *varp)
{
    opt_entry_rec *e = &opt_table[row];
    if ((e->flags & OPT_SECURE) && (secure_level != 0 || sandbox_depth != 0))
        return "E523: Not allowed here";
    number_set_state st;
    st.row = row;
    st.opt_flags = opt_flags;
    st.varp = varp;
    st.old_value = *varp;
    st.old_lines = opt_global.p_lines;
    st.old_columns = opt_global.p_co;
    st.b = current_buffer;
    st.err = nullptr;
    st.errbuf = errbuf;
    st.errbuf_size = errbuf_size;
    *varp = value;
    opt_set_script_id(row, opt_flags, current_script_id);
    window_state.mouse_follow_pending = 1;

    number_buffer_values(&st);
    number_option_effect(&st);
    number_screen_size(&st);
    number_scroll_values(&st);
    number_global_values(&st);

    if ((opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0) {
        int32_t *g = static_cast<int32_t *>(opt_varp_scoped(row, OPT_GLOBAL));
        if (g != nullptr)
            *g = *varp;
    }
    e->flags |= OPT_WAS_SET;
    opt_compute_status_cols();
    opt_hook_editing(-1, opt_flags);
    // A new 'lines' or 'columns' on the screen has redrawn it at the new
    // size already; the one it has changes nothing. Clearing the screen
    // once more would wipe the error given for the value (E593, E594).
    if ((row != OPT_IDX_LINES && row != OPT_IDX_COLUMNS) || !termout_state.full_screen_active || gui_not_active())
        opt_request_redraw(e->flags);
    return st.err;
}

// The value of an option by name. Results: -3 unknown, -2 hidden string,
// -1 hidden number or boolean, 0 string (a new copy in *string), 1 number.
int opt_get_value_by_name(const char_u *name, int32_t *number, char_u **string,
                          int opt_flags)
{
    int row = opt_find_index(name);
    if (row < 0)
        return -3;
    opt_entry_rec *e = &opt_table[row];
    void *varp = opt_varp_scoped(row, opt_flags);
    if (e->flags & OPT_STRING) {
        if (varp == nullptr)
            return -2;
        if (string != nullptr) {
            if (row == OPT_IDX_KEY && **static_cast<char_u **>(varp) != 0)
                *string = str_dup(reinterpret_cast<const char_u *>("*****"));
            else
                *string = str_dup(*static_cast<char_u **>(varp));
        }
        return 0;
    }
    if (varp == nullptr)
        return -1;
    if (e->flags & OPT_NUM)
        *number = *static_cast<int32_t *>(varp);
    else if (row == OPT_IDX_MODIFIED)
        *number = current_buffer->modified != 0;
    else
        *number = *static_cast<int16_t *>(varp);
    return 1;
}

// Sets an option by name for scripts and commands; errors are shown.
void opt_set_value_by_name(int32_t number, int opt_flags, const char_u *string,
                           const char_u *name)
{
    int row = opt_find_index(name);
    if (row < 0) {
        char buf[IO_BUFFER_SIZE];
        std::snprintf(buf, sizeof buf, "E355: Unknown option: %s",
                      reinterpret_cast<const char *>(name));
        emsg_show(reinterpret_cast<const char_u *>(buf));
        return;
    }
    opt_entry_rec *e = &opt_table[row];
    if ((e->flags & OPT_SECURE) && sandbox_depth != 0) {
        emsg_show(reinterpret_cast<const char_u *>("E48: Not allowed in sandbox"));
        return;
    }
    const char *err = nullptr;
    if (e->flags & OPT_STRING) {
        err = opt_set_string_value(row, string, opt_flags);
    } else {
        void *varp = opt_varp_scoped(row, opt_flags);
        if (varp == nullptr)
            return;
        // the same message as the set command gives, formatted ones too
        static char_u errbuf[OPT_ERRBUF_SIZE];
        errbuf[0] = 0;
        if (e->flags & OPT_NUM)
            err = opt_set_number_value(row, OPT_ERRBUF_SIZE, opt_flags, errbuf, number,
                                       static_cast<int32_t *>(varp));
        else
            err = opt_set_bool_value(row, number != 0, opt_flags, static_cast<int16_t *>(varp));
    }
    if (err != nullptr && *err != 0)
        emsg_show(reinterpret_cast<const char_u *>(err));
}

// The value of a terminal code named "t_" and two characters.
char_u *opt_term_code_by_name(const char_u *name)
{
    if (name[0] != 't' || name[1] != '_' || name[2] == 0 || name[3] == 0 || name[4] != 0)
        return nullptr;
    int row = opt_find_index(name);
    if (row >= 0)
        return *static_cast<char_u **>(opt_table[row].value);
    return term_find_code_by_name(name + 2);
}

// 1 when the option was set insecurely for the scope, 0 when not, -1 (with
// an internal error) for an unknown name.
int was_set_insecurely(const char_u *name, int opt_flags)
{
    int row = opt_find_index(name);
    if (row < 0) {
        emsg_show(reinterpret_cast<const char_u *>("E685: Internal error: was_set_insecurely()"));
        return -1;
    }
    return (*opt_set_flags_word(row, opt_flags) & OPT_INSECURE) != 0;
}

// The value of a number or boolean option given by its name; 0 when there
// is no such option or it holds a string.
int32_t opt_number_by_name(const char *name)
{
    int32_t n = 0;
    if (opt_get_value_by_name(reinterpret_cast<const char_u *>(name), &n, nullptr, 0) != 1)
        return 0;
    return n;
}
