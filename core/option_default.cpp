// Option defaults: giving options their start-up values, resetting one or
// all options, switching 'compatible', and terminal codes as defaults.
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/option_complete.h"
#include "core/option_intern.h"
#include "display/termout.h"
#include "core/filename.h"
#include "display/window.h"
#include "script/debugger.h"
#include "storage/buffer.h"
#include "excmd/source.h"
#include "platform/os_services.h"
#include "script/scriptid.h"

// Text of a default as a string.
static const char_u *def_text(const opt_default_u &d)
{
    // A default without text reads as an empty string, so callers can copy or dereference the
    // result without a null check.
    return reinterpret_cast<const char_u *>(d.text != nullptr ? d.text : "");
}

// The default that applies to a row for the given compatible choice.
static const opt_default_u &opt_default_of(const opt_entry_rec *e, int compatible)
{
    // A row with OPT_FIRST_DEF has one default for both modes. For the other rows default_second
    // counts only while 'compatible' is off.
    if ((e->flags & OPT_FIRST_DEF) || compatible)
        return e->default_first;
    return e->default_second;
}

// Gives one option its default value for the scopes in opt_flags.
void opt_set_default(int row, int opt_flags, int compatible)
{
    opt_entry_rec *e = &opt_table[row];
    // Neither scope flag means both values are meant. The local variable is then looked up first,
    // and the number and boolean branches below write the global one as well.
    int both = (opt_flags & (OPT_GLOBAL | OPT_LOCAL)) == 0;
    void *varp = opt_varp_scoped(row, both ? OPT_LOCAL : opt_flags);
    // An option without a variable gets no value, but its script id is still recorded at the end.
    if (varp != nullptr) {
        const opt_default_u &d = opt_default_of(e, compatible);
        int kind = e->scope & OPT_SCOPE_KIND;
        if (e->flags & OPT_STRING) {
            // Strings with a local value go through set_string_option_direct, which gets the scope
            // flags. A purely global string is pointed at the default's own text without a copy.
            if (kind != OPT_SCOPE_GLOBAL) {
                set_string_option_direct(row, opt_flags, 0, def_text(d), nullptr);
            } else {
                char_u **sp = static_cast<char_u **>(varp);
                // The old value is freed only when the caller passes OPT_FREE and the row says the
                // option owns it. A value that still points at a default's text must not be freed
                // here.
                if ((opt_flags & OPT_FREE) && (e->flags & OPT_ALLOCED))
                    opt_free_str(*sp);
                *sp = const_cast<char_u *>(def_text(d));
                if (**sp == 0)
                    *sp = opt_empty_value;
                // The variable now borrows its text from the table, so the ownership flag has to
                // go. If it stayed, the next reset with OPT_FREE would free the default itself.
                e->flags &= ~OPT_ALLOCED;
            }
        } else if (e->flags & OPT_NUM) {
            // The table's number is not used for 'scroll', and only the current window's value is
            // written, whatever the scope flags. opt_set_all_defaults goes over the other windows
            // itself.
            if (row == OPT_IDX_SCROLL) {
                int h = current_window != nullptr ? win_height_of(current_window) : 0;
                current_window->options.p_scroll = h / 2 > 0 ? h / 2 : 1;
            } else {
                *static_cast<int32_t *>(varp) = d.number;
                if (both)
                    *static_cast<int32_t *>(opt_varp_scoped(row, OPT_GLOBAL)) = d.number;
            }
        } else {
            *static_cast<int16_t *>(varp) = static_cast<int16_t>(d.number);
            if (both)
                *static_cast<int16_t *>(opt_varp_scoped(row, OPT_GLOBAL))
                    = static_cast<int16_t>(d.number);
        }
        // A default replaces whatever an earlier setting left, so the insecure mark of that
        // setting is cleared for the same scopes.
        opt_set_insecure(row, opt_flags, 0);
    }
    opt_set_script_id(row, opt_flags, current_script_id);
}

// Every option without OPT_NODEFAULT (terminal codes excluded) gets its
// default; then every window recomputes its 'scroll'.
void opt_set_all_defaults(int opt_flags)
{
    // The loop stops at the first terminal option, so it relies on the table keeping the ordinary
    // rows before the terminal ones. The other loops over ordinary options depend on the same
    // order.
    for (int row = 0; !opt_is_term_option(row) && opt_table[row].name != nullptr; ++row)
        if (!(opt_table[row].flags & OPT_NODEFAULT))
            opt_set_default(row, opt_flags, opt_global.p_cp);
    window_rec *save = current_window;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
        for (window_rec *w = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
             w != nullptr; w = w->next) {
            int h = win_height_of(w);
            // Half the window height, but at least 1: a height of 25 gives 12, and a height of 1
            // gives 0 and is raised to 1.
            w->options.p_scroll = h / 2 > 0 ? h / 2 : 1;
        }
    // Early in start-up there may be a window but no tab page yet. The loop above then visits
    // nothing, and this window is handled on its own.
    if (window_state.first_tabpage == nullptr && current_window != nullptr) {
        int h = win_height_of(current_window);
        current_window->options.p_scroll = h / 2 > 0 ? h / 2 : 1;
    }
    current_window = save;
}

// Replaces the first default of a string option by a copy of text.
void opt_set_default_by_name(const char_u *name, const char_u *text)
{
    int row = opt_find_index(name);
    // An unknown name or an option that is no string is ignored without a message.
    if (row < 0 || !(opt_table[row].flags & OPT_STRING))
        return;
    // The copy is made before the old default is freed, so running out of memory leaves the old
    // default in place. The option's current value does not change here; the new text takes effect
    // at the next opt_set_default that picks default_first.
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return;
    opt_entry_rec *e = &opt_table[row];
    // Only a default that was allocated earlier may be freed; the texts built into the table are
    // literals.
    if (e->flags & OPT_DEF_ALLOCED)
        mem_free(const_cast<char *>(e->default_first.text));
    e->default_first.text = reinterpret_cast<const char *>(copy);
    e->flags |= OPT_DEF_ALLOCED;
}

// Stores a number as the first default of the named option.
void opt_set_default_number(int32_t value, const char_u *name)
{
    int row = opt_find_index(name);
    // The row's kind is not checked, so the name has to be that of an option whose default is a
    // number.
    if (row >= 0)
        opt_table[row].default_first.number = value;
}

// Sets 'compatible' from a start-up argument; it counts as set by the user.
void opt_set_compatible_from_arg(int value)
{
    // Applying the change resets many options, so it is done only when the value really differs.
    if (opt_global.p_cp != value) {
        opt_global.p_cp = static_cast<int16_t>(value);
        opt_compatible_changed();
    }
    // The flag is set even when the value stayed the same. It keeps opt_nocompatible_for_init_file
    // from switching 'compatible' off later.
    opt_table[OPT_IDX_COMPATIBLE].flags |= OPT_WAS_SET;
}

// Resets the options that depend on 'compatible' and re-derives settings.
void opt_compatible_changed(void)
{
    for (int row = 0; !opt_is_term_option(row) && opt_table[row].name != nullptr; ++row) {
        uint32_t f = opt_table[row].flags;
        // Switching on resets only the rows marked OPT_RESET_CP. Switching off resets the rows
        // that have a separate second default. OPT_WAS_SET is not looked at, so values the user
        // chose are overwritten too.
        if (((f & OPT_RESET_CP) && opt_global.p_cp) || (!(f & OPT_FIRST_DEF) && !opt_global.p_cp))
            opt_set_default(row, OPT_FREE, opt_global.p_cp);
    }
    opt_apply_all_derived();
}

// Switches 'compatible' off for a user initialisation file unless the user
// set it, and sets the named environment variable to the file's full path.
void opt_nocompatible_for_init_file(const char_u *file, const char_u *variable)
{
    if (!(opt_table[OPT_IDX_COMPATIBLE].flags & OPT_WAS_SET)) {
        opt_global.p_cp = 0;
        for (int row = 0; !opt_is_term_option(row) && opt_table[row].name != nullptr; ++row) {
            uint32_t f = opt_table[row].flags;
            // Unlike opt_compatible_changed, this spares options that were already set. Rows with
            // OPT_FIRST_DEF are skipped because their default is the same in both modes.
            if (!(f & (OPT_WAS_SET | OPT_FIRST_DEF)))
                opt_set_default(row, OPT_FREE, 0);
        }
        opt_apply_all_derived();
    }
    // This part runs whether or not 'compatible' was changed above. A variable that already exists
    // in the environment, even an empty one, keeps its value.
    if (file != nullptr && variable != nullptr
        && std::getenv(reinterpret_cast<const char *>(variable)) == nullptr) {
        char_u *full = path_full_copy(0, file);
        if (full != nullptr) {
            setenv(reinterpret_cast<const char *>(variable), reinterpret_cast<char *>(full), 1);
            // setenv copies the string, so the path can be freed at once.
            mem_free(full);
        }
    }
}

// Recomputes the settings derived from option values.
void opt_apply_all_derived(void)
{
    if (current_buffer != nullptr)
        char_classes_rebuild();
    // The word lists are passed without a length, so each must end with nullptr.
    static const char *const bkc[] = {"yes", "auto", "no", "breaksymlink", "breakhardlink", nullptr};
    static const char *const ssop[] = {"buffers", "winpos", "resize", "winsize", "localoptions",
                                       "options", "help", "blank", "globals", "slash", "unix",
                                       "sesdir", "curdir", "folds", "cursor", "tabpages", nullptr};
    static const char *const fdo[] = {"all", "block", "hor", "mark", "percent", "quickfix",
                                      "search", "tag", "insert", "undo", "jump", nullptr};
    static const char *const dy[] = {"lastline", "uhex", nullptr};
    static const char *const ve[] = {"block", "insert", "all", "onemore", nullptr};
    static const char *const tb[] = {"text", "icons", "tooltips", "horiz", nullptr};
    opt_value_list_flags(1, &opt_derived.backupcopy_flags, bkc, opt_global.p_bkc);
    opt_value_list_flags(1, &opt_derived.sessionoptions_flags, ssop, opt_global.p_ssop);
    // 'viewoptions' is read with the same word list as 'sessionoptions', so a change to that list
    // affects both sets of flags.
    opt_value_list_flags(1, &opt_derived.viewoptions_flags, ssop, opt_global.p_vop);
    opt_value_list_flags(1, &opt_derived.foldopen_flags, fdo, opt_global.p_fdo);
    opt_value_list_flags(1, &opt_derived.display_flags, dy, opt_global.p_dy);
    opt_value_list_flags(1, &opt_derived.virtualedit_flags, ve, opt_global.p_ve);
    opt_value_list_flags(1, &opt_derived.toolbar_flags, tb, opt_global.p_tb);
    // The error text these hooks may return is ignored here, so a bad value does not keep the
    // remaining settings from being derived.
    opt_hook_syntax(OPT_IDX_MKSPELLMEM, 0);
    opt_hook_syntax(OPT_IDX_SPELLSUGGEST, 0);
    if (current_window != nullptr && current_window->syntax_block != nullptr)
        opt_compile_spellcapcheck(current_window->syntax_block);
    opt_cedit_changed();
}

// The text with environment variables and "~" expanded (in name_buffer),
// or NULL when nothing changed, the option is no file name or has no value,
// or the text is too long. A NULL text means the option's current value.
char_u *opt_expand_value_text(int row, const char_u *text)
{
    const opt_entry_rec *e = &opt_table[row];
    if (!(e->flags & OPT_EXPAND) || e->value == nullptr)
        return nullptr;
    if (text == nullptr) {
        // Reading the current value needs a real string variable in the row. The marker
        // OPT_VALUE_WIN_ONLY is not one, which is why opt_init_defaults skips such rows before it
        // calls with a NULL text.
        char_u **varp = static_cast<char_u **>(e->value);
        text = *varp;
        if (text == nullptr)
            return nullptr;
    }
    if (std::strlen(reinterpret_cast<const char *>(text)) > NAME_BUFFER_SIZE)
        return nullptr;
    env_expand_into(NAME_BUFFER_SIZE, row == OPT_IDX_TAGS,
                    row == OPT_IDX_SPELLSUGGEST ? reinterpret_cast<const char_u *>("file:")
                                                : nullptr,
                    name_buffer, text);
    // Equal text is reported as NULL, so that callers go on with the text they have instead of
    // allocating another copy.
    if (std::strcmp(reinterpret_cast<char *>(name_buffer), reinterpret_cast<const char *>(text))
        == 0)
        return nullptr;
    // The result sits in the shared name_buffer and lasts only until that buffer is used again.
    // Callers copy it with str_dup before they store it.
    return name_buffer;
}

// Appends s to a growing text in new memory; returns the new text.
static char_u *text_append(char_u *text, const char *s)
{
    size_t a = text != nullptr ? std::strlen(reinterpret_cast<char *>(text)) : 0;
    size_t b = std::strlen(s);
    char_u *n = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(a + b + 1)));
    // When memory runs out the addition is dropped and the old text comes back, still owned by the
    // caller. Otherwise the old text is freed, so callers must go on with the returned pointer.
    if (n == nullptr)
        return text;
    if (a)
        std::memcpy(n, text, a);
    std::memcpy(n + a, s, b + 1);
    mem_free(text);
    return n;
}

// Start-up defaults, before any initialisation file.
void opt_init_defaults(void)
{
    langmap_init();
    opt_hook_editing(OPT_IDX_LANGMAP, 0);
    // With 'compatible' on, opt_set_all_defaults takes default_first for each row. That is the
    // default the environment checks below replace, so they all have to come before that call.
    opt_global.p_cp = 1;
    // Only the presence of the variable counts; an empty value turns this on as well.
    if (std::getenv("JUB_POSIX") != nullptr) {
        opt_set_default_by_name(reinterpret_cast<const char_u *>("cpo"),
                                reinterpret_cast<const char_u *>(
                                    "aAbBcCdDeEfFgHiIjJkKlLmMnoOpPqrRsStuvwWxXyZ$!%*-+<>#{|&/\\."));
        opt_set_default_by_name(reinterpret_cast<const char_u *>("shm"),
                                reinterpret_cast<const char_u *>("A"));
    }
    const char *sh = std::getenv("SHELL");
    // An unset or empty SHELL leaves the default from the table.
    if (sh != nullptr && *sh != 0)
        opt_set_default_by_name(reinterpret_cast<const char_u *>("sh"),
                                reinterpret_cast<const char_u *>(sh));

    char_u *bsk = nullptr;
    for (const char *var : {"TMPDIR", "TEMP", "TMP"}) {
        const char *v = std::getenv(var);
        if (v == nullptr || *v == 0)
            continue;
        if (bsk != nullptr && *bsk != 0)
            bsk = text_append(bsk, ",");
        bsk = text_append(bsk, v);
        // Empty values were skipped above, so there is a last character to look at. A slash is
        // added only when the directory does not end in one.
        if (v[std::strlen(v) - 1] != '/')
            bsk = text_append(bsk, "/");
        bsk = text_append(bsk, "*");
    }
    if (bsk != nullptr) {
        opt_set_default_by_name(reinterpret_cast<const char_u *>("bsk"), bsk);
        mem_free(bsk);
    }

    uint32_t free_bytes = os_free_memory();
    if (free_bytes > 0) {
        // Dividing bytes by 2048 gives half of the free memory in kilobytes: 1073741824 bytes give
        // 524288. The largest 32-bit count gives 2097151, so the cast cannot overflow. When 0 is
        // reported the table's defaults stay.
        int32_t kb = static_cast<int32_t>(free_bytes / 2048);
        opt_set_default_number(kb, reinterpret_cast<const char_u *>("mmt"));
        opt_set_default_number(kb, reinterpret_cast<const char_u *>("mm"));
    }

    const char *cdpath = std::getenv("CDPATH");
    if (cdpath != nullptr) {
        // Directories of CDPATH are separated by ':'.
        size_t n = std::strlen(cdpath);
        // In the worst case each character needs a backslash, which takes 2 * n bytes; the leading
        // comma and the final zero take the other two.
        char_u *buf = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(2 * n + 2)));
        if (buf != nullptr) {
            size_t j = 0;
            buf[j++] = ',';
            for (size_t i = 0; i < n; ++i) {
                if (cdpath[i] == ':') {
                    buf[j++] = ',';
                    continue;
                }
                // Blanks and commas would otherwise be taken as part of the option's own syntax,
                // so they get a backslash. The ':' was already turned into a plain comma.
                if (cdpath[i] == ' ' || cdpath[i] == ',')
                    buf[j++] = '\\';
                buf[j++] = static_cast<char_u>(cdpath[i]);
            }
            buf[j] = 0;
            opt_set_default_by_name(reinterpret_cast<const char_u *>("cd"), buf);
            mem_free(buf);
        }
    }

    // The 0 means that both local and global values are written and that old strings are not
    // freed.
    opt_set_all_defaults(0);

    if (current_buffer != nullptr) {
        current_buffer->options_initialised = 1;
        // -1 marks that the buffer has no 'autoread' value of its own; ":setlocal autoread<" uses
        // the same mark. It is stored after the defaults so that they cannot overwrite it.
        current_buffer->p_autoread = -1;
        opt_check_buf_strings(current_buffer);
    }
    if (current_window != nullptr)
        opt_check_win_strings(current_window);
    opt_check_all_strings();

    opt_apply_all_derived();
    opt_breakat_table_fill();

    // Replaces values that contain variables or "~" by their expanded text, and makes that text
    // the first default too, so that a later reset to it gives the expanded form.
    for (int row = 0; !opt_is_term_option(row) && opt_table[row].name != nullptr; ++row) {
        opt_entry_rec *e = &opt_table[row];
        if (e->value == nullptr || e->value == OPT_VALUE_WIN_ONLY)
            continue;
        const char_u *text;
        // Translated strings are copied as they stand, without expansion.
        if ((e->flags & OPT_TRANSLATED) && (e->flags & OPT_STRING))
            text = *static_cast<char_u **>(e->value);
        else
            text = opt_expand_value_text(row, nullptr);
        // NULL means there was nothing to expand; the value then goes on sharing the text of its
        // default.
        if (text == nullptr)
            continue;
        // The value and the default are freed independently, so each needs its own copy. Both are
        // made before anything is freed, because text may be the very string that the value or the
        // default holds now.
        char_u *copy = str_dup(text);
        char_u *copy2 = str_dup(text);
        if (copy == nullptr || copy2 == nullptr) {
            mem_free(copy);
            mem_free(copy2);
            continue;
        }
        char_u **varp = static_cast<char_u **>(e->value);
        if (e->flags & OPT_ALLOCED)
            opt_free_str(*varp);
        *varp = copy;
        e->flags |= OPT_ALLOCED;
        if (e->flags & OPT_DEF_ALLOCED)
            mem_free(const_cast<char *>(e->default_first.text));
        e->default_first.text = reinterpret_cast<const char *>(copy2);
        e->flags |= OPT_DEF_ALLOCED;
    }

    // The defaults were stored directly, without the steps that ":set" goes through, so the parsed
    // forms of these options are built here once.
    opt_hook_syntax(OPT_IDX_HIGHLIGHT, 0);
    opt_hook_storage(OPT_IDX_FILEFORMAT, 0);
    opt_parse_wildmode();
    opt_parse_chars_option(&opt_global.p_fcs);
    opt_parse_chars_option(&opt_global.p_lcs);
    opt_parse_clipboard();

    const char_u *lang = locale_messages_name();
    if (lang != nullptr && std::strlen(reinterpret_cast<const char *>(lang)) >= 2
        && !(opt_table[OPT_IDX_HELPLANG].flags & OPT_WAS_SET)) {
        char_u two[3];
        size_t len = std::strlen(reinterpret_cast<const char *>(lang));
        // For Chinese the region is used instead of the language: "zh_TW" gives "tw" and
        // "zh_CN.UTF-8" gives "cn". Other names give their first two letters, so "de_DE" gives
        // "de". The length check makes sure both region letters exist.
        if (std::strncmp(reinterpret_cast<const char *>(lang), "zh_", 3) == 0 && len > 4) {
            two[0] = static_cast<char_u>(std::tolower(lang[3]));
            two[1] = static_cast<char_u>(std::tolower(lang[4]));
        } else {
            two[0] = lang[0];
            two[1] = lang[1];
        }
        two[2] = 0;
        if (opt_table[OPT_IDX_HELPLANG].flags & OPT_ALLOCED)
            opt_free_str(opt_global.p_hlg);
        opt_global.p_hlg = str_dup(two);
        if (opt_global.p_hlg == nullptr)
            opt_global.p_hlg = opt_empty_value;
        opt_table[OPT_IDX_HELPLANG].flags |= OPT_ALLOCED;
    }
}

// The 'background' a terminal suggests.
const char *opt_term_background_guess(void)
{
    const char *t = reinterpret_cast<const char *>(termout_state.term_codes[0] != nullptr ? termout_state.term_codes[0]
                                                                             : opt_empty_value);
    // These terminal names decide before COLORFGBG is looked at.
    if (std::strcmp(t, "linux") == 0 || std::strcmp(t, "screen.linux") == 0
        || std::strcmp(t, "cygwin") == 0 || std::strcmp(t, "putty") == 0)
        return "dark";
    const char *fgbg = std::getenv("COLORFGBG");
    if (fgbg != nullptr) {
        // The background colour is the part after the last ';', or the whole value when there is
        // none. Only the single digits 0 to 6 and 8 count as dark: "15;0" is dark, while "0;15"
        // has two digits left and is light.
        const char *p = std::strrchr(fgbg, ';');
        p = p != nullptr ? p + 1 : fgbg;
        if (p[0] != 0 && p[1] == 0 && ((p[0] >= '0' && p[0] <= '6') || p[0] == '8'))
            return "dark";
    }
    return "light";
}

// Defaults that depend on the screen size and the terminal.
void opt_init_screen_defaults(void)
{
    // The default becomes half the screen lines, while the value set next comes from the current
    // window's height; the two can differ when the screen is split.
    opt_table[OPT_IDX_SCROLL].default_first.number = opt_global.p_lines / 2;
    if (!(opt_table[OPT_IDX_SCROLL].flags & OPT_WAS_SET))
        opt_set_default(OPT_IDX_SCROLL, OPT_LOCAL, 0);
    opt_compute_status_cols();
    if (!(opt_table[OPT_IDX_WINDOW].flags & OPT_WAS_SET))
        opt_global.p_wi = opt_global.p_lines - 1;
    // The default follows the screen size even when the user set the option, so a reset gives the
    // present size: 24 lines give 23.
    opt_table[OPT_IDX_WINDOW].default_first.number = opt_global.p_lines - 1;
    // Only a dark guess is stored. With a light guess the value stays as it was.
    if (!(opt_table[OPT_IDX_BACKGROUND].flags & OPT_WAS_SET)
        && std::strcmp(opt_term_background_guess(), "dark") == 0) {
        set_string_option_direct(OPT_IDX_BACKGROUND, OPT_FREE, 0,
                                 reinterpret_cast<const char_u *>("dark"), nullptr);
        // The value is still a guess and not the user's choice. With OPT_WAS_SET on,
        // opt_guess_background would return at once and could not correct it later.
        opt_table[OPT_IDX_BACKGROUND].flags &= ~OPT_WAS_SET;
    }
    opt_hook_platform(OPT_IDX_GUICURSOR, 0);
    opt_hook_platform(OPT_IDX_MOUSESHAPE, 0);
    opt_hook_platform(OPT_IDX_PRINTOPTIONS, 0);
}

// Late defaults, after the initialisation files.
void opt_init_late(void)
{
    opt_init_title_icon();
}

// Defaults of 'title' and 'icon': the title is on where the window's title
// is shown to the person.
void opt_init_title_icon(void)
{
    // Initialisation files have run by now. An option they set keeps both its value and its
    // default; otherwise the two are changed together so that a reset gives the same result.
    if (!(opt_table[OPT_IDX_TITLE].flags & OPT_WAS_SET)) {
        int shown = os_window_title_shown();
        opt_table[OPT_IDX_TITLE].default_first.number = shown;
        opt_global.p_title = static_cast<int16_t>(shown);
    }
    if (!(opt_table[OPT_IDX_ICON].flags & OPT_WAS_SET)) {
        opt_table[OPT_IDX_ICON].default_first.number = 0;
        opt_global.p_icon = 0;
    }
}

// Sets 'background' from the display's colours unless the user set it.
void opt_guess_background(void)
{
    if (opt_table[OPT_IDX_BACKGROUND].flags & OPT_WAS_SET)
        return;
    const char *guess = opt_term_background_guess();
    // When the guess matches the present value, neither the option nor the highlighting is
    // touched.
    if (std::strcmp(reinterpret_cast<char *>(opt_global.p_bg), guess) == 0)
        return;
    opt_set_value_by_name(0, 0, reinterpret_cast<const char_u *>(guess),
                          reinterpret_cast<const char_u *>("background"));
    opt_hook_syntax(OPT_IDX_HIGHLIGHT, 0);
}

// Frees and empties every terminal code and its default.
void opt_clear_term_options(void)
{
    for (int row = opt_first_term_row(); opt_table[row].name != nullptr; ++row) {
        opt_entry_rec *e = &opt_table[row];
        char_u **varp = static_cast<char_u **>(e->value);
        // Value and default are freed each under its own flag. After opt_term_values_to_defaults
        // both can point at the same string, but then only OPT_DEF_ALLOCED is set for it, so it is
        // freed once.
        if (e->flags & OPT_ALLOCED)
            opt_free_str(*varp);
        *varp = opt_empty_value;
        if (e->flags & OPT_DEF_ALLOCED)
            mem_free(const_cast<char *>(e->default_first.text));
        e->default_first.text = "";
        // Both pointers now refer to text that the option does not own, so neither flag may stay
        // set.
        e->flags &= ~(OPT_ALLOCED | OPT_DEF_ALLOCED);
    }
    // The display hook is called only after the loop, when the old codes are gone from all
    // terminal rows.
    opt_hook_display(OPT_IDX_TERM, 0);
}

// Puts a terminal's code in the slot of its option; owned says the code was
// allocated and the option now frees it. A value the option owned before
// (one the user set) is freed.
void opt_term_code_store(char_u **slot, char_u *code, int owned)
{
    int row = opt_row_by_variable(slot);
    if (row < 0) {
        *slot = code;   // a code with no option of its own
        return;
    }
    opt_entry_rec *e = &opt_table[row];
    // Storing the same pointer again must not free it. When the default has taken over the string,
    // OPT_ALLOCED is off, so replacing the value leaves the default's text intact.
    if ((e->flags & OPT_ALLOCED) && *slot != code)
        opt_free_str(*slot);
    *slot = code;
    // The flag has to describe the new code, so it is cleared as well as set. A leftover flag
    // would later free a code that was not allocated.
    if (owned)
        e->flags |= OPT_ALLOCED;
    else
        e->flags &= ~OPT_ALLOCED;
}

// Makes each terminal code's current value its first default.
void opt_term_values_to_defaults(void)
{
    for (int row = opt_first_term_row(); opt_table[row].name != nullptr; ++row) {
        opt_entry_rec *e = &opt_table[row];
        char_u **varp = static_cast<char_u **>(e->value);
        // The default already is this string. Going on would free it while the value still uses
        // it.
        if (e->default_first.text == reinterpret_cast<const char *>(*varp))
            continue;
        if (e->flags & OPT_DEF_ALLOCED)
            mem_free(const_cast<char *>(e->default_first.text));
        e->flags &= ~OPT_DEF_ALLOCED;
        e->default_first.text = reinterpret_cast<const char *>(*varp);
        // Ownership moves from the value to the default. The value keeps pointing at the string
        // but no longer frees it, so exactly one flag covers it. A code that was not allocated
        // becomes the default with neither flag set.
        if (e->flags & OPT_ALLOCED) {
            e->flags |= OPT_DEF_ALLOCED;
            e->flags &= ~OPT_ALLOCED;
        }
    }
}

// Before another terminal is set: mouse off, title restored, full-screen
// mode left. The codes themselves stay: codes the user set survive the
// selection, the loader replaces the others.
void term_stop_before_switch(void)
{
    // The row tells the display hook what is happening: 'ttytype' stands for the step before a
    // switch, while opt_clear_term_options passes 'term' after it emptied the codes.
    opt_hook_display(OPT_IDX_TTYTYPE, 0);
}
