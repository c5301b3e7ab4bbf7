// Session, view and setup files: ":mksession" writes the buffers, argument
// list, tab pages, window layout and each window's view as Ex commands,
// ":mkview" the view of one window, ":mkexrc" / ":mkjubrc" the mappings
// and global options; ":loadview" sources a view again. Every file name
// written is escaped for the command it lands in.
#include "excmd/session.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/window.h"
#include "editing/mapwrite.h"
#include "excmd/arglist.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "script/infovars.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static const char_u *us(const char *s) { return reinterpret_cast<const char_u *>(s); }

// The 'sessionoptions' / 'viewoptions' words.
constexpr uint16_t SSOP_BUFFERS = 0x0001;
constexpr uint16_t SSOP_WINPOS = 0x0002;
constexpr uint16_t SSOP_RESIZE = 0x0004;
constexpr uint16_t SSOP_WINSIZE = 0x0008;
constexpr uint16_t SSOP_LOCALOPTIONS = 0x0010;
constexpr uint16_t SSOP_OPTIONS = 0x0020;
constexpr uint16_t SSOP_HELP = 0x0040;
constexpr uint16_t SSOP_BLANK = 0x0080;
constexpr uint16_t SSOP_GLOBALS = 0x0100;
constexpr uint16_t SSOP_UNIX = 0x0400;
constexpr uint16_t SSOP_SESDIR = 0x0800;
constexpr uint16_t SSOP_CURDIR = 0x1000;
constexpr uint16_t SSOP_FOLDS = 0x2000;
constexpr uint16_t SSOP_CURSOR = 0x4000;
constexpr uint16_t SSOP_TABPAGES = 0x8000;

// Bytes a file name on an Ex command line is escaped in: blanks end it,
// '"' and '|' end the command, '#', '%' and '<' begin special words, '`'
// and '$' would run or expand something, the wildcards (and a '~' inside
// the name) would match other files, and a backslash is itself the escape.
constexpr char_u SESSION_CTRL_V = 22;
constexpr const char *SESSION_FNAME_ESC = " \t\"|#%<`$*?[\\";

// The same bytes as a single-quoted script string, for the lines that build
// a command from the session file's own directory when it is sourced.
#define SESSION_SCRIPT_ESC "' \"|#%`$*?[\\~'"

int16_t session_unix_eol;

// Per session: the sizes can be restored, and the current window's number.
static int16_t session_restore_size;
static int session_current_winnr;
// Per file written: a name with a line break was warned about already.
static int16_t session_name_warned;

FILE *exfile_open(int force, const char *mode, const char_u *name)
{
    const char *path = cs(name);
    struct stat st;
    if (!force && *mode != 'a' && lstat(path, &st) == 0) {
        emsg_show_str("E189: \"%s\" exists (add ! to override)", path);
        return nullptr;
    }
    FILE *fd = std::fopen(path, mode);
    if (fd == nullptr)
        emsg_show_str("E190: Cannot open \"%s\" for writing", path);
    return fd;
}

int dir_create_or_report(const char_u *name)
{
    if (mkdir(cs(name), 0755) != 0) {
        emsg_show_str("E739: Cannot create directory: %s", cs(name));
        return 0;
    }
    return 1;
}

int session_write_eol(FILE *fd)
{
    if (!session_unix_eol && std::fputc('\r', fd) == EOF)
        return 0;
    return std::fputc('\n', fd) != EOF;
}

int session_write_line(FILE *fd, const char *text)
{
    return std::fputs(text, fd) >= 0 && session_write_eol(fd);
}

// TRUE when the name can go on a line of the file: a name with a line
// break cannot; it is left out and the rest is written. The warning comes
// once per file, however often the name is met.
static int name_fits_line(const char_u *name)
{
    if (name == nullptr || std::strpbrk(cs(name), "\n\r") == nullptr)
        return 1;
    if (!session_name_warned)
        msg_show_warning("Warning: a name with a line break is left out of the file", 1);
    session_name_warned = 1;
    return 0;
}

// TRUE when both names of the buffer can go on a line (see name_fits_line).
static int buf_names_fit_line(const buffer_rec *buf)
{
    return name_fits_line(buf->full_name) && name_fits_line(buf->short_name);
}

// Appends a file name escaped for an Ex command to `ga`, the home
// directory as "~"; a CTRL-V gets a backslash, so that it takes no byte
// after it along. FALSE for a name with a line break (callers check
// name_fits_line first) or when memory runs out.
static int append_file_name(grow_array_rec *ga, const char_u *name)
{
    char_u *home = path_home_to_tilde_copy(nullptr, name);
    if (home == nullptr)
        return 0;
    int ok = std::strpbrk(cs(home), "\n\r") == nullptr;
    // A leading "+" would be taken for a command to run, a leading "~" of
    // the name itself (not the home directory) for a home directory.
    if (ok && (home[0] == '+' || (home[0] == '~' && name[0] == '~')))
        grow_array_append_str(ga, us("./"));
    for (const char_u *p = home; ok && *p != 0; ++p) {
        int esc = std::strchr(SESSION_FNAME_ESC, *p) != nullptr || *p == SESSION_CTRL_V || (*p == '~' && p != home);
        ok = (!esc || grow_array_append_byte('\\', ga)) && grow_array_append_byte(*p, ga);
    }
    mem_free(home);
    return ok;
}

// Writes a command line: `cmd` and the `len` bytes of `rest`, then the line
// end. A line ending in a CTRL-V would take the line end with it when the
// file is sourced (the next line would join it): such a line goes as an
// ":execute" of a single-quoted string, which ends the line with the quote.
static int write_command_line(FILE *fd, const char *cmd, const char_u *rest, size_t len)
{
    if (len == 0 || rest[len - 1] != SESSION_CTRL_V)
        return std::fputs(cmd, fd) >= 0 && std::fwrite(rest, 1, len, fd) == len && session_write_eol(fd);
    int ok = std::fputs("exe '", fd) >= 0;
    for (const char *p = cmd; ok && *p != 0; ++p)
        ok = (*p != '\'' || std::fputc('\'', fd) != EOF) && std::fputc(*p, fd) != EOF;
    for (size_t i = 0; ok && i < len; ++i)
        ok = (rest[i] != '\'' || std::fputc('\'', fd) != EOF) && std::fputc(rest[i], fd) != EOF;
    return ok && std::fputc('\'', fd) != EOF && session_write_eol(fd);
}

// Writes a command word, a blank and a file name, then the line end; a
// name that cannot be written leaves the line out.
static int write_name_line(FILE *fd, const char *cmd, const char_u *name)
{
    if (!name_fits_line(name))
        return 1;
    grow_array_rec ga;
    grow_array_init_sized(1, 200, &ga);
    int ok = append_file_name(&ga, name)
             && write_command_line(fd, cmd, static_cast<const char_u *>(ga.data), static_cast<size_t>(ga.count));
    grow_array_clear(&ga);
    return ok;
}

// TRUE when the flags are those of 'sessionoptions' (a session, not a view).
static int is_sessopt(const uint16_t *flags) { return flags == &opt_derived.sessionoptions_flags; }

// The name a buffer is written with: its short name in a session with
// "curdir" or "sesdir", else its full name.
// While the windows of a session are written with a window-local directory
// somewhere among them: their names go in full. A window's names are
// relative to the directory of the window current while writing, and the
// window that reads them may have another one (set by an ":lcd" line, or
// taken over from the window it was split or opened from).
static int session_names_in_full;

// The directory a session's relative names are relative to while its
// layout is written: the session file's own with "sesdir", the global
// current directory with "curdir" (the directory the session changes to
// when sourced); NULL for full names. The current directory itself does
// not tell: going through the tab pages enters windows with directories
// of their own.
static const char_u *session_names_dir;

// A file name as a session writes it in relative form: from
// session_names_dir on when the file lies there, else in full.
static const char_u *session_relative_name(const char_u *full)
{
    const char_u *rel = session_names_dir != nullptr ? path_after_directory(full, session_names_dir) : nullptr;
    return rel != nullptr && *rel != 0 ? rel : full;
}

static int write_buffer_name(FILE *fd, const char *cmd, buffer_rec *buf, const uint16_t *flags)
{
    const char_u *name = buf->full_name;
    if (name != nullptr && is_sessopt(flags) && (*flags & (SSOP_CURDIR | SSOP_SESDIR)) && !session_names_in_full)
        name = session_relative_name(name);
    return write_name_line(fd, cmd, name);
}

// TRUE when the buffer's 'buftype' is type.
static int buftype_is(const buffer_rec *buf, const char *type)
{
    return buf->p_buftype != nullptr && std::strcmp(cs(buf->p_buftype), type) == 0;
}

// TRUE for a buffer without a file to edit: no name, "nofile" or "acwrite".
static int buf_is_blank(const buffer_rec *buf)
{
    return buf->full_name == nullptr || buftype_is(buf, "nofile") || buftype_is(buf, "acwrite");
}

// TRUE when a session keeps the window: blank and help windows only with
// "blank" and "help".
static int window_wanted(const window_rec *wp)
{
    if (buf_is_blank(wp->buffer))
        return (opt_derived.sessionoptions_flags & SSOP_BLANK) != 0;
    if (wp->buffer->is_help)
        return (opt_derived.sessionoptions_flags & SSOP_HELP) != 0;
    return 1;
}

// TRUE when the session adds the buffer with ":badd": a listed buffer
// with a name that fits a line, shown in a window unless "buffers" is set,
// a help buffer only with "help".
static int buf_in_session(const buffer_rec *buf)
{
    uint16_t flags = opt_derived.sessionoptions_flags;
    return ((flags & SSOP_BUFFERS) || buf->window_count > 0) && (!buf->is_help || (flags & SSOP_HELP))
           && buf->full_name != nullptr && buf->p_buflisted && buf_names_fit_line(buf);
}

// The window's alternate file when the session can give it back: another
// buffer of the session with a file to edit (not a help file); else NULL.
static buffer_rec *session_alternate(const window_rec *wp)
{
    buffer_rec *alt = wp->alternate_buffer != 0 ? buf_find_by_number(wp->alternate_buffer) : nullptr;
    if (alt == nullptr || alt == wp->buffer || alt->is_help || buf_is_blank(alt) || !buf_in_session(alt))
        return nullptr;
    return alt;
}

// TRUE when a wanted window lies in the frame.
static int frame_has_window(const frame_rec *fr)
{
    if (fr->kind == FRAME_LEAF)
        return window_wanted(fr->window);
    for (const frame_rec *c = fr->first_child; c != nullptr; c = c->next)
        if (frame_has_window(c))
            return 1;
    return 0;
}

// The first frame from fr on along its siblings with a wanted window.
static const frame_rec *skip_frames(const frame_rec *fr)
{
    while (fr != nullptr && !frame_has_window(fr))
        fr = fr->next;
    return fr;
}

// The layout below fr as splits, children left to right or top to bottom.
static int write_frame(FILE *fd, const frame_rec *fr)
{
    if (fr->kind == FRAME_LEAF)
        return 1;
    int count = 0;
    const frame_rec *first = skip_frames(fr->first_child);
    for (const frame_rec *c = first; c != nullptr; c = c->next) {
        if (c == first || !frame_has_window(c))
            continue;
        if (!session_write_line(fd, "wincmd _ | wincmd |")
            || !session_write_line(fd, fr->kind == FRAME_COL ? "split" : "vsplit"))
            return 0;
        ++count;
    }
    if (count > 0 && std::fprintf(fd, "%dwincmd %c", count, fr->kind == FRAME_COL ? 'k' : 'h') < 0)
        return 0;
    if (count > 0 && !session_write_eol(fd))
        return 0;
    for (const frame_rec *c = first; c != nullptr; c = skip_frames(c->next)) {
        if (!write_frame(fd, c))
            return 0;
        if (skip_frames(c->next) != nullptr && !session_write_line(fd, "wincmd w"))
            return 0;
    }
    return 1;
}

// The sizes of the wanted windows, scaled to the screen size at load time.
static int write_window_sizes(FILE *fd, int restore)
{
    if (!restore || !(opt_derived.sessionoptions_flags & SSOP_WINSIZE))
        return session_write_line(fd, "wincmd =");
    int n = 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (!window_wanted(wp))
            continue;
        ++n;
        if (wp->height + wp->status_height < window_state.top_frame->height
            && (std::fprintf(fd, "exe '%dresize ' . ((&lines * %ld + %ld) / %ld)", n, static_cast<long>(wp->height),
                             static_cast<long>(opt_global.p_lines / 2), static_cast<long>(opt_global.p_lines)) < 0
                || !session_write_eol(fd)))
            return 0;
        if (wp->width < opt_global.p_co
            && (std::fprintf(fd, "exe 'vert %dresize ' . ((&columns * %ld + %ld) / %ld)", n,
                             static_cast<long>(wp->width), static_cast<long>(opt_global.p_co / 2), static_cast<long>(opt_global.p_co)) < 0
                || !session_write_eol(fd)))
            return 0;
    }
    return 1;
}

// An argument list: "silent! argdel *" when empty, else the command and
// the names.
static int write_arglist(FILE *fd, const char *cmd, arglist_rec *list, int full_names)
{
    if (list->entries.count == 0)
        return session_write_line(fd, "silent! argdel *");
    grow_array_rec ga;
    grow_array_init_sized(1, 200, &ga);
    int ok = 1;
    auto *entries = static_cast<arglist_entry_rec *>(list->entries.data);
    for (int i = 0; ok && i < list->entries.count; ++i) {
        const char_u *name = arglist_entry_name(&entries[i]);
        if (name == nullptr || !name_fits_line(name))
            continue;
        // The buffer's full name is the entry's file also where the shown
        // name is relative to another directory (a window's local one).
        const char_u *buf_full = arglist_entry_full_name(&entries[i]);
        char_u *full = buf_full != nullptr ? str_dup(buf_full) : path_full_copy(0, name);
        if (!full_names && full != nullptr)
            name = session_relative_name(full);
        else if (full != nullptr)
            name = full;
        ok = grow_array_append_byte(' ', &ga) && append_file_name(&ga, name);
        mem_free(full);
    }
    ok = ok && write_command_line(fd, cmd, static_cast<const char_u *>(ga.data), static_cast<size_t>(ga.count));
    grow_array_clear(&ga);
    return ok;
}

// Edits the alternate file of a window, so that the window's own file
// edited next keeps it as "#".
static int write_alternate_edit(FILE *fd, buffer_rec *alt)
{
    return write_buffer_name(fd, "edit ", alt, &opt_derived.sessionoptions_flags);
}

// The view of one window: its argument list, file, local mappings and
// options, folds, cursor and scroll position and local directory.
static int write_view(FILE *fd, window_rec *wp, int add_edit, const uint16_t *flagp)
{
    uint16_t flags = *flagp;
    int session = is_sessopt(flagp);
    int write_cursor = session || (flags & SSOP_CURSOR);
    buffer_rec *buf = wp->buffer;
    arglist_rec *list = wp->arg_list != nullptr ? wp->arg_list : &arglist_global;
    if (list == &arglist_global) {
        if (!session_write_line(fd, "argglobal"))
            return 0;
    } else if (!write_arglist(fd, "arglocal", list,
                              !session || !(flags & SSOP_CURDIR) || wp->local_dir != nullptr
                                  || session_names_in_full)) {
        return 0;
    }
    // The argument index is written when it is not the first, and also when
    // the window shows the first argument: a window made while loading
    // starts with the index of the window it came from.
    int did_next = session && wp->arg_index < list->entries.count
                   && (wp->arg_index != 0 || (list->entries.count > 1 && arglist_is_editing_current(wp)));
    // In a session the alternate file is edited just before the window's
    // own file, which then must be edited also in the window that has it
    // already.
    buffer_rec *alt = session ? session_alternate(wp) : nullptr;
    // A local list written with its names edits its first entry, and the
    // index line edits that entry: the window's own file is edited after
    // them when it is another one.
    int list_edits = list != &arglist_global && list->entries.count > 0;
    int shows_entry = arglist_is_editing_current(wp) && (did_next || wp->arg_index == 0);
    int edit_own = (add_edit && (!did_next || wp->arg_index_invalid)) || (alt != nullptr && !did_next)
                   || ((did_next || list_edits) && !shows_entry);
    if (alt != nullptr && !edit_own && !write_alternate_edit(fd, alt))
        return 0;
    if (did_next && (std::fprintf(fd, "%dargument", wp->arg_index + 1) < 0 || !session_write_eol(fd)))
        return 0;
    if (alt != nullptr && edit_own && !write_alternate_edit(fd, alt))
        return 0;
    if (edit_own) {
        int fits = buf_names_fit_line(buf);
        if (buf->full_name != nullptr && fits && !buftype_is(buf, "nofile") && !buftype_is(buf, "acwrite")) {
            if (!write_buffer_name(fd, "edit ", buf, flagp))
                return 0;
        } else {
            if (!session_write_line(fd, "enew"))
                return 0;
            if (buf->full_name != nullptr && fits
                && !write_buffer_name(fd, "file ", buf, flagp))
                return 0;
            write_cursor = 0;
        }
    }
    if ((flags & (SSOP_OPTIONS | SSOP_LOCALOPTIONS)) && makemap(fd, buf) == FAIL)
        return 0;
    // The window and its buffer are current while their options are read.
    window_rec *save_win = current_window;
    buffer_rec *save_buf = current_buffer;
    current_window = wp;
    current_buffer = buf;
    int ok = 1;
    if (flags & (SSOP_OPTIONS | SSOP_LOCALOPTIONS))
        ok = opt_write_all_to_file(OPT_LOCAL, !session || !(flags & SSOP_OPTIONS), fd);
    else if (flags & SSOP_FOLDS)
        ok = session_write_fold_options(fd);
    current_window = save_win;
    current_buffer = save_buf;
    if (!ok)
        return 0;
    if ((flags & SSOP_FOLDS) && buf->full_name != nullptr
        && (buf->p_buftype == nullptr || *buf->p_buftype == 0 || buf->is_help)
        && !fold_session_write(fd, wp))
        return 0;
    if (write_cursor) {
        long lnum = wp->cursor.lnum;
        long h = wp->height > 0 ? wp->height : 1;
        if (std::fprintf(fd, "let s:l = %ld - ((%ld * winheight(0) + %ld) / %ld)", lnum,
                         lnum - static_cast<long>(wp->topline), h / 2, h) < 0
            || !session_write_eol(fd) || !session_write_line(fd, "if s:l < 1 | let s:l = 1 | endif")
            || !session_write_line(fd, "exe s:l") || !session_write_line(fd, "normal! zt")
            || std::fprintf(fd, "%ld", lnum) < 0 || !session_write_eol(fd))
            return 0;
        long col = wp->cursor.col;
        if (col == 0) {
            if (!session_write_line(fd, "normal! 0"))
                return 0;
        } else if (!wp->options.p_wrap && wp->leftcol > 0 && wp->width > 0) {
            long w = wp->width;
            if (std::fprintf(fd, "let s:c = %ld - ((%ld * winwidth(0) + %ld) / %ld)", col,
                             col - static_cast<long>(wp->leftcol), w / 2, w) < 0
                || !session_write_eol(fd) || !session_write_line(fd, "if s:c > 0")
                || std::fprintf(fd, "  exe 'normal! 0' . s:c . 'lzs' . (%ld - s:c) . 'l'", col) < 0
                || !session_write_eol(fd) || !session_write_line(fd, "else")
                || std::fprintf(fd, "  normal! 0%ldl", col) < 0 || !session_write_eol(fd)
                || !session_write_line(fd, "endif"))
                return 0;
        } else if (std::fprintf(fd, "normal! 0%ldl", col) < 0 || !session_write_eol(fd)) {
            return 0;
        }
    }
    if (wp->local_dir != nullptr && !write_name_line(fd, "lcd ", wp->local_dir))
        return 0;
    return 1;
}

// The windows of the current tab page: the first file, the layout, the
// sizes and each window's view.
static int write_tab_windows(FILE *fd)
{
    window_rec *edited = nullptr;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        buffer_rec *buf = wp->buffer;
        if (window_wanted(wp) && buf->full_name != nullptr && !buf->is_help && !buf_is_blank(buf)
            && buf_names_fit_line(buf)) {
            if (!write_buffer_name(fd, "edit ", buf, &opt_derived.sessionoptions_flags))
                return 0;
            if (!wp->arg_index_invalid)
                edited = wp;
            break;
        }
    }
    if (!session_write_line(fd, "set splitbelow splitright") || !write_frame(fd, window_state.top_frame)
        || (!opt_global.p_sb && !session_write_line(fd, "set nosplitbelow"))
        || (!opt_global.p_spr && !session_write_line(fd, "set nosplitright")))
        return 0;
    int wanted = 0;
    int cur = 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (!window_wanted(wp)) {
            session_restore_size = 0;
            continue;
        }
        ++wanted;
        if (wp == current_window)
            cur = wanted;
    }
    if (cur > 0)
        session_current_winnr = cur;
    if (!session_write_line(fd, "wincmd t") || !session_write_line(fd, "set winheight=1 winwidth=1")
        || (wanted > 1 && !write_window_sizes(fd, session_restore_size)))
        return 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (!window_wanted(wp))
            continue;
        if (!write_view(fd, wp, wp != edited, &opt_derived.sessionoptions_flags)
            || (wanted > 1 && !session_write_line(fd, "wincmd w")))
            return 0;
    }
    if (session_current_winnr > 1 && (std::fprintf(fd, "%dwincmd w", session_current_winnr) < 0 || !session_write_eol(fd)))
        return 0;
    return wanted <= 1 || write_window_sizes(fd, session_restore_size);
}

// The number of a tab page, counted from 1.
static int tabpage_number(const tabpage_rec *target)
{
    int n = 1;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr && tp != target; tp = tp->next)
        ++n;
    return n;
}

// TRUE when a window the session keeps (in every tab page, or only in the
// current one) has a window-local directory.
static int local_dir_among_windows(int tabs)
{
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next) {
        if (!tabs && tp != window_state.current_tabpage)
            continue;
        window_rec *first = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
        for (window_rec *wp = first; wp != nullptr; wp = wp->next)
            if (window_wanted(wp) && wp->local_dir != nullptr)
                return 1;
    }
    return 0;
}

// Set while a session is written that keeps, in "s:cwd", the directory
// current when it begins to load: the global directory of its windows
// without one of their own when it names none ("sesdir", "curdir").
static int session_cwd_kept;

// TRUE when the session names the global directory (see write_global_cd).
static int global_dir_named(const char_u *global_dir)
{
    uint16_t flags = opt_derived.sessionoptions_flags;
    return (flags & SSOP_SESDIR) || ((flags & SSOP_CURDIR) && global_dir != nullptr && *global_dir != 0);
}

// The ":cd" to the session's directory ("sesdir") or to the global current
// directory ("curdir", as remembered when the command started: going
// through the tab pages enters windows with their own); without either,
// back to the kept "s:cwd" when session_cwd_kept, else nothing. It also
// leaves the window-local directory of the window it runs in.
static int write_global_cd(FILE *fd, const char_u *global_dir)
{
    uint16_t flags = opt_derived.sessionoptions_flags;
    if (flags & SSOP_SESDIR)
        return session_write_line(fd, "exe \"cd \" . escape(expand(\"<sfile>:p:h\"), " SESSION_SCRIPT_ESC ")");
    if ((flags & SSOP_CURDIR) && global_dir != nullptr && *global_dir != 0)
        return write_name_line(fd, "cd ", global_dir);
    if (session_cwd_kept)
        return session_write_line(fd, "exe \"cd \" . escape(s:cwd, " SESSION_SCRIPT_ESC ")");
    return 1;
}

// The windows of every tab page, each after a "tabnew", or of the current
// one only. With window-local directories about, a new tab page leaves the
// one it took over from the window it was opened from: its windows get
// their own with their views.
static int write_tab_pages(FILE *fd, int tabs, const char_u *global_dir)
{
    int n = 1;
    for (tabpage_rec *tp = tabs ? window_state.first_tabpage : window_state.current_tabpage; tp != nullptr; ++n) {
        if (tabs) {
            tabpage_go_to_number(n);
            if (n > 1 && !session_write_line(fd, "tabnew"))
                return 0;
            if (n > 1 && session_names_in_full && !write_global_cd(fd, global_dir))
                return 0;
        }
        if (!write_tab_windows(fd))
            return 0;
        if (!tabs)
            break;
        tp = window_state.current_tabpage->next;
    }
    return 1;
}

// The body of a session file.
static int write_layout(FILE *fd, const char_u *global_dir)
{
    uint16_t flags = opt_derived.sessionoptions_flags;
    session_restore_size = 1;
    session_current_winnr = 1;
    if (!session_write_line(fd, "let v:this_session=expand(\"<sfile>:p\")"))
        return 0;
    if ((flags & SSOP_GLOBALS) && !session_write_global_vars(fd))
        return 0;
    if (!session_write_line(fd, "silent only"))
        return 0;
    session_cwd_kept = 0;
    if (!write_global_cd(fd, global_dir))
        return 0;
    // A new tab page takes over the window-local directory of the window
    // it is opened from: when the session names no global directory, the
    // one its windows without their own go back to is kept as it loads.
    int tabs = (flags & SSOP_TABPAGES) != 0;
    if (tabs && !global_dir_named(global_dir) && local_dir_among_windows(tabs)) {
        if (!session_write_line(fd, "let s:cwd = getcwd()"))
            return 0;
        session_cwd_kept = 1;
    }
    if (!session_write_line(fd, "if expand('%') == '' && !&modified && line('$') <= 1 && getline(1) == ''")
        || !session_write_line(fd, "  let s:wipebuf = bufnr('%')") || !session_write_line(fd, "endif")
        || !session_write_line(fd, "set shortmess=aoO"))
        return 0;
    // With 'autochdir' (set by the options above) every file edited while
    // the session loads changes the directory: relative names would be
    // taken from there, so all names go in full.
    session_names_in_full = opt_global.p_acd != 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        if (!buf_in_session(buf))
            continue;
        buf_wininfo_rec *wi = buf->window_memory;
        long lnum = wi != nullptr && wi->position.lnum > 0 ? wi->position.lnum : 1;
        char cmd[40];
        std::snprintf(cmd, sizeof cmd, "badd +%ld ", lnum);
        if (!write_buffer_name(fd, cmd, buf, &opt_derived.sessionoptions_flags))
            return 0;
    }
    if (!write_arglist(fd, "args", &arglist_global, !(flags & SSOP_CURDIR) || session_names_in_full))
        return 0;
    if ((flags & SSOP_RESIZE)
        && (std::fprintf(fd, "set lines=%ld columns=%ld", static_cast<long>(opt_global.p_lines), static_cast<long>(opt_global.p_co)) < 0
            || !session_write_eol(fd)))
        return 0;
    tabpage_rec *start_tab = window_state.current_tabpage;
    // With 'showtabline' 1 the tab-page line only appears at the first
    // "tabnew", after the sizes of tab page 1 were set: it is shown from
    // the start, so that every tab page has the rows it was written with;
    // the value of the editor that sources the session comes back after.
    int show_tabline = tabs && opt_global.p_stal == 1 && window_state.first_tabpage->next != nullptr;
    if (show_tabline && !session_write_line(fd, "let s:stal_save = &showtabline | set showtabline=2"))
        return 0;
    session_names_in_full = session_names_in_full || local_dir_among_windows(tabs);
    int ok = write_tab_pages(fd, tabs, global_dir);
    session_names_in_full = 0;
    if (ok && session_cwd_kept)
        ok = session_write_line(fd, "unlet s:cwd");
    session_cwd_kept = 0;
    if (!ok)
        return 0;
    if (tabs) {
        tabpage_rec *tp = window_state.first_tabpage;
        while (tp != nullptr && tp != start_tab)
            tp = tp->next;
        if (tp != nullptr)
            tabpage_go_to_number(tabpage_number(tp));
        if (std::fprintf(fd, "tabnext %d", tabpage_number(window_state.current_tabpage)) < 0 || !session_write_eol(fd))
            return 0;
        if (show_tabline && !session_write_line(fd, "let &showtabline = s:stal_save | unlet s:stal_save"))
            return 0;
    }
    char line[200];
    std::snprintf(line, sizeof line, "set winheight=%ld winwidth=%ld shortmess=", static_cast<long>(opt_global.p_wh),
                  static_cast<long>(opt_global.p_wiw));
    return session_write_line(fd, "if exists('s:wipebuf')")
           && session_write_line(fd, "  silent exe 'bwipe ' . s:wipebuf") && session_write_line(fd, "endif")
           && session_write_line(fd, "unlet! s:wipebuf") && std::fputs(line, fd) >= 0
           && (opt_global.p_shm == nullptr || map_put_escaped(fd, opt_global.p_shm, MAP_ESC_OPTION) == OK) && session_write_eol(fd)
           && session_write_line(fd, "let s:sx = expand(\"<sfile>:p:r\").\"x.jub\"")
           && session_write_line(fd, "if file_readable(s:sx)")
           && session_write_line(fd, "  exe \"source \" . escape(s:sx, " SESSION_SCRIPT_ESC ")") && session_write_line(fd, "endif");
}

// Makes dir the current directory; TRUE when it changed.
static int change_dir(const char_u *dir)
{
    if (dir == nullptr || chdir(cs(dir)) != 0)
        return 0;
    buf_names_follow_cwd();
    return 1;
}

char_u *view_file_name(int c)
{
    if (current_buffer->full_name == nullptr) {
        emsg_show(us("E32: No file name"));
        return nullptr;
    }
    char_u *home = path_home_to_tilde_copy(nullptr, current_buffer->full_name);
    char_u *dir = env_expand_vars_copy(opt_global.p_vdir != nullptr ? opt_global.p_vdir : us(""));
    if (home == nullptr || dir == nullptr) {
        mem_free(home);
        mem_free(dir);
        return nullptr;
    }
    size_t len = std::strlen(cs(dir)) + 2 * std::strlen(cs(home)) + 10;
    auto *name = static_cast<char_u *>(lalloc(len, 1));
    if (name != nullptr) {
        char *d = reinterpret_cast<char *>(name);
        d += std::snprintf(d, len, "%s/", cs(dir));
        for (const char_u *p = home; *p != 0; ++p) {
            if (*p == '=') {
                *d++ = '=';
                *d++ = '=';
            } else if (*p == '/') {
                *d++ = '=';
                *d++ = '+';
            } else if (*p == ':') {
                *d++ = '=';
                *d++ = '-';
            } else {
                *d++ = static_cast<char>(*p);
            }
        }
        *d++ = '=';
        if (c != 0)
            *d++ = static_cast<char>(c);
        std::strcpy(d, c != 0 ? ".jub" : "");
    }
    mem_free(home);
    mem_free(dir);
    return name;
}

void ex_loadview(excmd_arg_rec *eap)
{
    char_u *name = view_file_name(*eap->arg);
    if (name == nullptr)
        return;
    // (the name is the one ":mkview" wrote: its 'viewdir' is expanded, and
    // "$" or "~" from the file's own name are parts of it)
    source_file_as_named(0, 0, name, name);
    mem_free(name);
}

void ex_make_session_file(excmd_arg_rec *eap)
{
    if (excmd_refuse_insecure())
        return;
    int cmd = eap->command_index;
    int view = cmd == CMD_mkview;
    int force = eap->bang;
    int numbered = 0;
    char_u *name = nullptr;
    if (view && (*eap->arg == 0 || (eap->arg[0] >= '0' && eap->arg[0] <= '9' && eap->arg[1] == 0))) {
        force = 1;
        numbered = 1;
        name = view_file_name(*eap->arg);
        if (name == nullptr)
            return;
    } else {
        const char *def = cmd == CMD_mkjubrc ? "_jubrc" : cmd == CMD_mksession ? "Session.jub" : "_exrc";
        name = str_dup(*eap->arg != 0 ? eap->arg : us(def));
        if (name == nullptr)
            return;
    }
    if (cmdmod.browse) {
        // The dialog chooses the name and has asked about overwriting.
        const char *title = view ? "Save View" : cmd == CMD_mksession ? "Save Session" : "Save Setup";
        char_u *chosen = dialog_browse_file(1, current_buffer,
                                            us("Jub macro files (*.jub)\t*.jub\nAll Files (*.*)\t*.*\n"),
                                            nullptr, us("jub"), name, us(title));
        mem_free(name);
        if (chosen == nullptr)
            return;
        name = chosen;
        force = 1;
        numbered = 0;
    }
    if (numbered) {
        // The view goes into 'viewdir', made when it is not there.
        char_u *dir = env_expand_vars_copy(opt_global.p_vdir != nullptr ? opt_global.p_vdir : us(""));
        struct stat st;
        if (dir != nullptr && (stat(cs(dir), &st) != 0 || !S_ISDIR(st.st_mode)))
            dir_create_or_report(dir);
        mem_free(dir);
    }
    FILE *fd = exfile_open(force, "w", name);
    if (fd == nullptr) {
        mem_free(name);
        return;
    }
    const uint16_t *flagp = view ? &opt_derived.viewoptions_flags : &opt_derived.sessionoptions_flags;
    session_unix_eol = (cmd == CMD_mksession || view) && (*flagp & SSOP_UNIX) != 0;
    session_name_warned = 0;
    int ok = 1;
    if (cmd == CMD_mkjubrc)
        ok = session_write_line(fd, "version 6.0");
    if (ok && cmd == CMD_mksession)
        ok = session_write_line(fd, "let SessionLoad = 1");
    if (ok && !view)
        ok = session_write_line(fd, opt_global.p_cp ? "if !&cp | set cp | endif" : "if &cp | set nocp | endif");
    if (ok && (cmd == CMD_mkexrc || cmd == CMD_mkjubrc || (cmd == CMD_mksession && (*flagp & SSOP_OPTIONS))))
        ok = makemap(fd, nullptr) == OK && opt_write_all_to_file(OPT_GLOBAL, 0, fd);
    if (ok && (cmd == CMD_mksession || view)) {
        ok = session_write_line(fd, "let s:so_save = &so | let s:siso_save = &siso | set so=0 siso=0");
        if (ok && view) {
            ok = write_view(fd, current_window, !numbered, flagp);
        } else if (ok) {
            char cwd[4096];
            char_u *start_dir = getcwd(cwd, sizeof cwd) != nullptr ? str_dup(us(cwd)) : nullptr;
            const char_u *remembered = window_state.win_saved_global_dir != nullptr ? window_state.win_saved_global_dir : start_dir;
            char_u *global_dir = remembered != nullptr ? str_dup(remembered) : nullptr;
            int changed = 0;
            char_u *names_dir = nullptr;
            if (*flagp & SSOP_SESDIR) {
                names_dir = path_full_copy(0, name);
                if (names_dir != nullptr) {
                    *path_tail(names_dir) = 0;
                    changed = change_dir(names_dir);
                }
            } else if (*flagp & SSOP_CURDIR) {
                if (window_state.win_saved_global_dir != nullptr)
                    changed = change_dir(window_state.win_saved_global_dir);
                names_dir = global_dir != nullptr ? str_dup(global_dir) : nullptr;
            }
            // the directory as the system names it, as the buffers' names
            // were made relative to it
            if (changed && getcwd(cwd, sizeof cwd) != nullptr) {
                mem_free(names_dir);
                names_dir = str_dup(us(cwd));
            }
            session_names_dir = names_dir;
            ok = write_layout(fd, global_dir);
            session_names_dir = nullptr;
            mem_free(names_dir);
            if (changed && !change_dir(start_dir))
                emsg_show(us("E459: Cannot go back to previous directory"));
            mem_free(global_dir);
            mem_free(start_dir);
        }
        ok = ok && session_write_line(fd, "let &so = s:so_save | let &siso = s:siso_save")
             && session_write_line(fd, "doautoall SessionLoadPost");
        if (ok && cmd == CMD_mksession)
            ok = session_write_line(fd, "unlet SessionLoad");
    }
    ok = ok && session_write_line(fd, "\" jub: set ft=jub :");
    ok = (std::fclose(fd) == 0) && ok;
    session_unix_eol = 0;
    if (!ok) {
        emsg_show(us("E80: Error while writing"));
    } else if (cmd == CMD_mksession) {
        char_u *full = path_full_copy(0, name);
        if (full != nullptr)
            vvar_set_string(VV_THIS_SESSION, full, -1);
        mem_free(full);
    }
    mem_free(name);
}
