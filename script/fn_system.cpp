// Built-in functions that ask the system and the build: shell commands,
// the host name, time, the existence of things, the features of this build
// and the GUI's window and font.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/version.h"
#include "core/main.h"
#include "core/wildexpand.h"
#include "display/window.h"
#include "excmd/cmdtable.h"
#include "platform/gui.h"
#include "platform/gui_font.h"
#include "platform/gui_window.h"
#include "platform/os_services.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/funcs.h"
#include "script/value.h"
#include "editing/typeahead.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"

// Room for a formatted time.
constexpr size_t STRFTIME_MAX = 256;
// Room for the host name.
constexpr size_t HOSTNAME_MAX = 256;

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }

static void set_string_result(tv_rec *rettv, char_u *s)
{
    rettv->type = TV_STRING;
    rettv->vval.string = s;
}

// Writes the input text of system() to a new temporary file: its name, or
// NULL after an error (*stored 0 when no result is to be stored).
static char_u *system_input_file(tv_rec *arg, int *stored)
{
    char_u *name = os_temp_file_name();
    if (name == nullptr) {
        emsg_show("E483: Can't get temp file name");
        *stored = 0;
        return nullptr;
    }
    FILE *fd = std::fopen(cs(name), "wb");
    if (fd == nullptr) {
        emsg_show_str("E484: Can't open file %s", cs(name));
        os_delete_file(name);
        mem_free(name);
        return nullptr;
    }
    char_u buf[NUMBUFLEN];
    const char_u *text = get_tv_string_buf(arg, buf);
    if (text == nullptr) {
        std::fclose(fd);
        os_delete_file(name);
        mem_free(name);
        return nullptr;
    }
    size_t len = std::strlen(cs(text));
    int ok = std::fwrite(text, 1, len, fd) == len;
    if (std::fclose(fd) != 0)
        ok = 0;
    if (!ok) {
        emsg_show("E677: Error writing temp file");
        os_delete_file(name);
        mem_free(name);
        return nullptr;
    }
    return name;
}

// system(expr [, input]): the output of the shell command, its exit status
// in v:shell_error.
void f_system(tv_rec *argvars, tv_rec *rettv)
{
    // refused before the input is written to a file
    if (evalfunc_refuse_unsafe()) {
        set_string_result(rettv, nullptr);
        return;
    }
    char_u *infile = nullptr;
    if (argvars[1].type != TV_UNKNOWN) {
        int stored = 1;
        infile = system_input_file(&argvars[1], &stored);
        if (infile == nullptr) {
            if (stored)
                set_string_result(rettv, nullptr);
            return;
        }
    }
    char_u *res = shell_output_of_command(0, infile, get_tv_string_or_empty(&argvars[0]));
    if (res != nullptr) {   // CR NL becomes NL
        char_u *d = res;
        for (const char_u *s = res; *s != '\0'; ++s)
            if (!(s[0] == '\r' && s[1] == '\n'))
                *d++ = *s;
        *d = '\0';
    }
    if (infile != nullptr) {
        os_delete_file(infile);
        mem_free(infile);
    }
    set_string_result(rettv, res);
}

void f_hostname(tv_rec *, tv_rec *rettv)
{
    char name[HOSTNAME_MAX];
    if (gethostname(name, sizeof name) != 0)
        name[0] = '\0';
    name[sizeof name - 1] = '\0';
    set_string_result(rettv, str_dup(reinterpret_cast<char_u *>(name)));
}

void f_localtime(tv_rec *, tv_rec *rettv)
{
    rettv->vval.number = static_cast<int32_t>(std::time(nullptr));
}

// strftime(format [, time]): the time in local time by the C library's format.
void f_strftime(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *fmt = get_tv_string_or_empty(&argvars[0]);
    std::time_t t = argvars[1].type == TV_UNKNOWN ? std::time(nullptr)
                                                  : static_cast<std::time_t>(get_tv_number_or_zero(&argvars[1]));
    struct tm tmbuf;
    char buf[STRFTIME_MAX];
    if (localtime_r(&t, &tmbuf) == nullptr)
        std::strcpy(buf, "(Invalid)");
    else if (std::strftime(buf, sizeof buf, cs(fmt), &tmbuf) == 0)
        buf[0] = '\0';
    set_string_result(rettv, str_dup(reinterpret_cast<char_u *>(buf)));
}

// exists() of a variable name with optional subscripts: 1 when the whole
// text names a value.
static int variable_exists(char_u *text)
{
    char_u *p = text;
    char_u *alias = nullptr;
    int n = 0;
    int len = name_length_expanded(&p, &alias, 1, 0);
    if (len > 0) {
        tv_rec tv = {};
        if (expr_get_variable(alias != nullptr ? alias : text, len, &tv, 0) == EVAL_OK) {
            // blanks after the name were skipped: back up so that a
            // subscript must follow the name directly
            while (p > text && char_is_whitespace(p[-1]))
                --p;
            if (expr_parse_subscripts(&p, &tv, 1, 0) == EVAL_OK) {
                n = 1;
                clear_tv(&tv);
            }
        }
        if (*skip_blanks(p) != '\0')
            n = 0;
    }
    mem_free(alias);
    return n;
}

// exists(expr): whether the variable, option, function, command, event or
// autocommand the text names exists.
void f_exists(tv_rec *argvars, tv_rec *rettv)
{
    char_u *text = str_dup(get_tv_string_or_empty(&argvars[0]));
    if (text == nullptr)
        return;
    int n = 0;
    ++msg_state.emsg_suppress_count;
    switch (*text) {
    case '$':
        if (std::getenv(cs(text + 1)) != nullptr) {
            n = 1;
        } else {
            char_u *exp = env_expand_vars_copy(text);
            n = exp != nullptr && *exp != '$';
            mem_free(exp);
        }
        break;
    case '&':
    case '+': {
        char_u *p = text;
        n = expr_parse_option(&p, nullptr, 1) == EVAL_OK && *skip_blanks(p) == '\0';
        break;
    }
    case '*':
        n = func_name_exists(text + 1);
        break;
    case ':':
        n = excmd_exists(text + 1);
        break;
    case '#':
        n = text[1] == '#' ? au_event_name_exists(text + 2) : au_exists_spec(text + 1);
        break;
    default:
        n = variable_exists(text);
        break;
    }
    --msg_state.emsg_suppress_count;
    mem_free(text);
    rettv->vval.number = n;
}

// The features of this build that has() answers with 1.
static constexpr const char *has_features[] = {
    "unix", "autocmd", "byte_offset", "cindent", "clipboard", "cmdline_compl", "cmdline_hist",
    "comments", "conceal", "cryptv", "cursorbind", "cursorshape", "dialog_con", "dialog_gui",
    "diff", "digraphs", "emacs_tags", "eval", "ex_extra", "extra_search", "farsi",
    "file_in_path", "find_in_path", "folding", "gui", "insert_expand", "jumplist",
    "keymap", "langmap", "linebreak", "lispindent", "listcmds", "localmap", "menu", "mksession",
    "modify_fname", "mouse", "mouseshape", "multi_lang", "path_extra", "printer", "quickfix",
    "rightleft", "scrollbind", "showcmd", "cmdline_info", "signs", "smartindent", "statusline",
    "spell", "syntax", "system", "tag_binary", "tag_old_static", "textobjects", "title",
    "toolbar", "user-commands", "user_commands", "jubinfo", "vertsplit", "virtualedit", "visual",
    "visualextra", "vreplace", "wildignore", "wildmenu", "windows", "winaltkeys", "writebackup",
};

// has(feature): 1 for a feature of this build, an included patch or a
// state the name asks about.
void f_has(tv_rec *argvars, tv_rec *rettv)
{
    const char *name = cs(get_tv_string_or_empty(&argvars[0]));
    int n = 0;
    for (const char *f : has_features)
        if (strcasecmp(name, f) == 0) {
            n = 1;
            break;
        }
    if (!n) {
        if (strncasecmp(name, "patch", 5) == 0) {
            long nr = std::atol(name + 5);
            n = nr > 0 && nr <= INT_MAX && version_has_patch(static_cast<int>(nr));
        } else if (strcasecmp(name, "jub_starting") == 0) {
            n = main_state.startup_state != 0;
        } else if (strcasecmp(name, "gui_running") == 0) {
            n = gui_state.in_use || gui_state.starting;
        } else if (strcasecmp(name, "browse") == 0) {
            n = gui_state.in_use;
        } else if (strcasecmp(name, "syntax_items") == 0) {
            n = syn_window_has_items(current_window);
        }
    }
    rettv->vval.number = n;
}

void f_eventhandler(tv_rec *, tv_rec *rettv)
{
    rettv->vval.number = typeahead_state.key_fetch_busy;
}

void f_foreground(tv_rec *, tv_rec *rettv)
{
    rettv->vval.number = 0;
}

// getfontname([name]): the name of the font in use, or of the font the
// given font name makes; null without the GUI or such a font.
void f_getfontname(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    if (!gui_state.in_use)
        return;
    if (argvars[0].type == TV_UNKNOWN) {
        const char_u *name = hl_normal_font_name();
        if (name != nullptr)
            rettv->vval.string = str_dup(name);
        return;
    }
    const char_u *wanted = get_tv_string_or_empty(&argvars[0]);
    if (std::strcmp(cs(wanted), "*") == 0)
        return;
    int32_t font = wingui_font_by_name(0, wanted);
    if (font == 0)
        return;
    rettv->vval.string = wingui_font_name_copy(wanted);
    wingui_free_font(font);
}

void f_getwinposx(tv_rec *, tv_rec *rettv)
{
    int x, y;
    rettv->vval.number = gui_state.in_use && wingui_get_window_origin(&x, &y) ? x : -1;
}

void f_getwinposy(tv_rec *, tv_rec *rettv)
{
    int x, y;
    rettv->vval.number = gui_state.in_use && wingui_get_window_origin(&x, &y) ? y : -1;
}

// did_filetype(): 1 when 'filetype' was set by the autocommands running
// for the current file.
void f_did_filetype(tv_rec *, tv_rec *rettv)
{
    rettv->vval.number = buffer_state.filetype_already_set;
}
