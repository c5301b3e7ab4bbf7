// The command-line walk: the starting mode from the program name, every
// argument, the usage text and the command-line errors.
#include "core/args.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/filename.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/version.h"
#include "display/term.h"
#include "editing/typeahead.h"
#include "excmd/arglist.h"
#include "excmd/cmdrange.h"
#include "platform/gui.h"
#include "platform/os_entry.h"
#include "script/vvars.h"

static const char *const usage_errors[] = {
    "Unknown option argument",
    "Too many edit arguments",
    "Argument missing after",
    "Garbage after option argument",
    "Too many \"+command\", \"-c command\" or \"--cmd command\" arguments",
};

// Reports a command-line error on stderr (before any screen exists) and
// leaves with status 1.
void startup_usage_error(int kind, const char *arg)
{
    std::fputs(version_line(), stderr);
    std::fputs("\n", stderr);
    std::fputs(usage_errors[kind], stderr);
    if (arg != nullptr)
        std::fprintf(stderr, ": \"%s\"", arg);
    std::fputs("\nMore info with: \"jub -h\"\n", stderr);
    os_exit(1);
}

void startup_arg_missing(const char *arg) { startup_usage_error(USAGE_ARG_MISSING, arg); }

// Writes one line of the argument list of the usage text.
void startup_usage_line(const char *line)
{
    std::fputs("   ", stdout);
    std::fputs(line, stdout);
    std::fputs("\n", stdout);
}

static const char *const usage_forms[] = {
    "[file ..]       edit specified file(s)",
    "-               read text from stdin",
    "-t tag          edit file where tag is defined",
    "-q [errorfile]  edit file with first error",
};

static const char *const usage_lines[] = {
    "--\t\t\tOnly file names after this",
    "--literal\t\tDon't expand wildcards",
    "-g\t\t\tRun using GUI (like \"gjub\")",
    "-f  or  --nofork\tForeground: Don't fork when starting GUI",
    "-v\t\t\tQo mode (like \"qo\")",
    "-e\t\t\tEx mode (like \"ex\")",
    "-s\t\t\tSilent (batch) mode (only for \"ex\")",
    "-d\t\t\tDiff mode (like \"jubdiff\")",
    "-y\t\t\tEasy mode (like \"ejub\", modeless)",
    "-R\t\t\tReadonly mode (like \"view\")",
    "-Z\t\t\tRestricted mode (like \"rjub\")",
    "-m\t\t\tModifications (writing files) not allowed",
    "-M\t\t\tModifications in text not allowed",
    "-b\t\t\tBinary mode",
    "-l\t\t\tLisp mode",
    "-C\t\t\tCompatible with Qo: 'compatible'",
    "-N\t\t\tNot fully Qo compatible: 'nocompatible'",
    "-V[N]\t\tVerbose level",
    "-D\t\t\tDebugging mode",
    "-n\t\t\tNo swap file, use memory only",
    "-r\t\t\tList swap files and exit",
    "-r (with file name)\tRecover crashed session",
    "-L\t\t\tSame as -r",
    "-H\t\t\tStart in Hebrew mode",
    "-F\t\t\tStart in Farsi mode",
    "-T <terminal>\tSet terminal type to <terminal>",
    "-u <jubrc>\t\tUse <jubrc> instead of any .jubrc",
    "-U <gjubrc>\t\tUse <gjubrc> instead of any .gjubrc",
    "--noplugin\t\tDon't load plugin scripts",
    "-p[N]\t\tOpen N tab pages (default: one for each file)",
    "-o[N]\t\tOpen N windows (default: one for each file)",
    "-O[N]\t\tLike -o but split vertically",
    "+\t\t\tStart at end of file",
    "+<lnum>\t\tStart at line <lnum>",
    "--cmd <command>\tExecute <command> before loading any jubrc file",
    "-c <command>\t\tExecute <command> after loading the first file",
    "-S <session>\t\tSource file <session> after loading the first file",
    "-s <scriptin>\tRead Normal mode commands from file <scriptin>",
    "-w <scriptout>\tAppend all typed commands to file <scriptout>",
    "-W <scriptout>\tWrite all typed commands to file <scriptout>",
    "-x\t\t\tEdit encrypted files",
    "-i <jubinfo>\t\tUse <jubinfo> instead of .jubinfo",
    "-h  or  --help\tPrint Help (this message) and exit",
    "--version\t\tPrint version information and exit",
};

// Prints the usage text of "-h" and "--help" on stdout and leaves with 0.
void startup_usage(void)
{
    std::fputs(version_line(), stdout);
    std::fputs("\n\nusage:", stdout);
    for (size_t i = 0; i < sizeof usage_forms / sizeof usage_forms[0]; ++i) {
        if (i > 0)
            std::fputs("\n   or:", stdout);
        std::fputs(" jub [arguments] ", stdout);
        std::fputs(usage_forms[i], stdout);
    }
    std::fputs("\n\nArguments:\n", stdout);
    for (const char *line : usage_lines)
        startup_usage_line(line);
    os_exit(0);
}

int startup_get_number_arg(int def, int *idx, const char *arg)
{
    const char *p = arg + *idx;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return def;
    int n = 0;
    // A number too large to hold stops at the largest one.
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        int digit = *p - '0';
        n = n > (INT_MAX - digit) / 10 ? INT_MAX : n * 10 + digit;
        ++p;
    }
    *idx = static_cast<int>(p - arg);
    return n;
}

static void set_bool(const char *name, int value, int flags)
{
    opt_set_value_by_name(value, flags, nullptr, reinterpret_cast<const char_u *>(name));
}

// 'window' from "-w N": marked as set, so that the screen defaults of
// start-up keep it.
static void args_set_window(int32_t n)
{
    opt_set_value_by_name(n, 0, nullptr, reinterpret_cast<const char_u *>("window"));
    opt_mark_set(opt_find_index(reinterpret_cast<const char_u *>("window")), 0, 1);
}

// The read-only mode of "view" and "-R".
static void set_readonly_mode(void)
{
    main_state.readonly_mode = 1;
    set_bool("readonly", 1, OPT_LOCAL);
    opt_set_value_by_name(10000, 0, nullptr, reinterpret_cast<const char_u *>("updatecount"));
}

void startup_mode_from_name(startup_params_rec *params)
{
    const char_u *name = path_tail(reinterpret_cast<const char_u *>(params->argv[0]));
    vvar_set_string(VV_PROGNAME, name, -1);
    const char *p = reinterpret_cast<const char *>(name);

    if (std::tolower(static_cast<unsigned char>(*p)) == 'r') {
        main_state.restricted_mode = 1;
        ++p;
    }
    if (std::tolower(static_cast<unsigned char>(p[0])) == 'e'
        && (std::tolower(static_cast<unsigned char>(p[1])) == 'j'
            || std::tolower(static_cast<unsigned char>(p[1])) == 'g')) {
        gui_state.starting = 1;
        params->easy_mode = 1;
        ++p;
    }
    if (std::tolower(static_cast<unsigned char>(*p)) == 'g' || *p == 'k') {
        gui_state.starting = 1;
        ++p;
    }
    if (strncasecmp(p, "view", 4) == 0) {
        set_readonly_mode();
        p += 4;
    } else if (strncasecmp(p, "jub", 3) == 0) {
        p += 3;
    }
    if (strcasecmp(p, "diff") == 0)
        params->diff_mode = 1;
    if (strncasecmp(p, "ex", 2) == 0) {
        main_state.ex_mode_flag = strncasecmp(p + 2, "im", 2) == 0 ? 2 : 1;
        opt_set_compatible_from_arg(1);
    }
}

// Gives the "already open" message of the script-file arguments and leaves.
[[noreturn]] static void script_open_again(const char *prev, const char *cur)
{
    std::fprintf(stderr, "Attempt to open script file again: \"%s %s\"\n", prev, cur);
    os_exit(2);
}

// Stores a "+", "-c" or "-S" command; usage error 4 past ten.
static void add_command(startup_params_rec *params, char_u *cmd, char allocated)
{
    if (params->command_count >= STARTUP_MAX_COMMANDS)
        startup_usage_error(USAGE_TOO_MANY_CMDS, nullptr);
    params->command_allocated[params->command_count] = allocated;
    params->commands[params->command_count++] = cmd;
}

// Adds a file argument to the global argument list.
static void add_file_arg(startup_params_rec *params, const char *arg)
{
    if (params->edit_type != EDIT_NONE && params->edit_type != EDIT_FILE)
        startup_usage_error(USAGE_TOO_MANY_EDIT, arg);
    params->edit_type = EDIT_FILE;
    // No drive letters here, so full_path_arg is never set.
    if (!grow_array_reserve(1, &arglist_global.entries))
        os_exit(2);
    char_u *name = str_dup(reinterpret_cast<const char_u *>(arg));
    if (name == nullptr)
        os_exit(2);

    // jubdiff file dir compares file with dir/file.
    if (params->diff_mode && os_is_directory(name) && arglist_global.entries.count > 0) {
        auto *first = static_cast<arglist_entry_rec *>(arglist_global.entries.data);
        if (!os_is_directory(first->name)) {
            const char_u *tail = path_tail(first->name);
            size_t dlen = std::strlen(reinterpret_cast<char *>(name));
            size_t tlen = std::strlen(reinterpret_cast<const char *>(tail));
            int sep = dlen > 0 && name[dlen - 1] != '/';
            auto *joined = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(dlen + sep + tlen + 1)));
            if (joined == nullptr)
                os_exit(2);
            std::memcpy(joined, name, dlen);
            if (sep)
                joined[dlen] = '/';
            std::memcpy(joined + dlen + sep, tail, tlen + 1);
            mem_free(name);
            name = joined;
        }
    }
    // The shell has expanded the name already: it is taken as it is, with
    // its buffer made at once, so that no later expansion sees it again
    // (a backquoted name would run as a command, "$" and "~" would name
    // another file). "--literal" changes nothing.
    arglist_add_name(&arglist_global, name, 2);
}

// Handles a long option ("--" and a word); returns 1 when it takes the
// next argument as its value (only "--cmd").
static int long_option(startup_params_rec *params, const char *arg, int *idx, int *had_minmin)
{
    const char *word = arg + 2;
    if (*word == '\0') {
        *had_minmin = 1;
    } else if (strcasecmp(word, "help") == 0) {
        startup_usage();
    } else if (strcasecmp(word, "version") == 0) {
        opt_set_value_by_name(80, 0, nullptr, reinterpret_cast<const char_u *>("columns"));
        msg_state.msg_info_mode = 1;
        version_list();
        msg_put_str(reinterpret_cast<const char_u *>("\n"));
        os_exit(0);
    } else if (strncasecmp(word, "literal", 7) == 0) {
        params->literal = 1;
    } else if (strncasecmp(word, "nofork", 6) == 0) {
        // The GUI always runs in the foreground.
    } else if (strncasecmp(word, "noplugin", 8) == 0) {
        set_bool("loadplugins", 0, 0);
    } else if (strncasecmp(word, "cmd", 3) == 0) {
        *idx += 3;
        return 1;
    } else {
        startup_usage_error(USAGE_UNKNOWN_OPTION, arg);
    }
    return 0;
}

// The state of the walk over the command-line arguments.
struct args_walk_state {
    startup_params_rec *params;
    int argc;                   // arguments left, the current one included
    char **argv;                // the current argument
    const char *arg;
    int idx;                    // the next letter in arg; -1 when arg is done
    int had_minmin;             // "--" was given: the rest are file names
};

// A letter that only sets a flag or an option. Returns 0 for another.
static int args_flag_letter(args_walk_state *st, int c)
{
    startup_params_rec *params = st->params;
    switch (c) {
    case 'b':
        set_bool("binary", 1, OPT_LOCAL);
        break;
    case 'C':
        opt_set_compatible_from_arg(1);
        break;
    case 'N':
        opt_set_compatible_from_arg(0);
        break;
    case 'd':
        params->diff_mode = 1;
        break;
    case 'D':
        params->debug_break_level = 9999;
        break;
    case 'e':
        main_state.ex_mode_flag = 1;
        break;
    case 'E':
        main_state.ex_mode_flag = 2;
        break;
    case 'f':
    case 'X':
        break;
    case 'F':
        set_bool("fkmap", 1, 0);
        set_bool("rightleft", 1, OPT_LOCAL);
        break;
    case 'H':
        set_bool("hkmap", 1, 0);
        set_bool("rightleft", 1, OPT_LOCAL);
        break;
    case 'g':
        gui_state.starting = 1;
        break;
    case 'l':
        set_bool("lisp", 1, 0);
        set_bool("showmatch", 1, 0);
        break;
    case 'L':
    case 'r':
        main_state.recovering_swap = 1;
        break;
    case 'm':
        set_bool("write", 0, 0);
        break;
    case 'M':
        set_bool("modifiable", 0, OPT_LOCAL);
        set_bool("modifiable", 0, OPT_GLOBAL);
        opt_set_default_number(0, reinterpret_cast<const char_u *>("modifiable"));
        set_bool("write", 0, 0);
        break;
    case 'n':
        params->no_swap_file = 1;
        break;
    case 'R':
        set_readonly_mode();
        break;
    case 'v':
        main_state.ex_mode_flag = 0;
        gui_state.starting = 0;
        break;
    case 'x':
        params->ask_for_key = 1;
        break;
    case 'y':
        gui_state.starting = 1;
        params->easy_mode = 1;
        break;
    case 'Z':
        main_state.restricted_mode = 1;
        break;
    default:
        return 0;
    }
    return 1;
}

// "-t tag" and "-q file" choose what is edited; only one may.
static void args_set_edit_type(args_walk_state *st, int type)
{
    if (st->params->edit_type != EDIT_NONE)
        startup_usage_error(USAGE_TOO_MANY_EDIT, st->arg);
    st->params->edit_type = static_cast<decltype(st->params->edit_type)>(type);
}

// A letter that may take a value, in the same argument or the next one.
// Returns 1 when the value is the next argument.
static int args_value_letter(args_walk_state *st, int c)
{
    startup_params_rec *params = st->params;
    const char *arg = st->arg;
    switch (c) {
    case '\0':  // "-"
        if (main_state.ex_mode_flag) {
            main_state.silent_mode = 1;
        } else {
            args_set_edit_type(st, EDIT_STDIN);
        }
        st->idx = -1;
        return 0;
    case '-': {
        int want_value = long_option(params, arg, &st->idx, &st->had_minmin);
        if (!want_value)
            st->idx = -1;
        return want_value;
    }
    case 'A':
        std::fputs("E800: Arabic cannot be used: Not enabled at compile time\n", stderr);
        os_exit(2);
    case 'h':
        startup_usage();
    case 'o':
    case 'O':
    case 'p':
        params->window_count = startup_get_number_arg(0, &st->idx, arg);
        params->window_layout = c == 'o' ? 1 : c == 'O' ? 2 : 3;
        return 0;
    case 'q':
        args_set_edit_type(st, EDIT_QF);
        if (arg[st->idx] != '\0') {
            params->error_file = reinterpret_cast<char_u *>(const_cast<char *>(arg + st->idx));
            st->idx = -1;
            return 0;
        }
        return st->argc > 1;
    case 's':
        if (main_state.ex_mode_flag) {
            main_state.silent_mode = 1;
            return 0;
        }
        return 1;
    case 'S':
    case 'i':
    case 'T':
    case 'u':
    case 'U':
    case 'W':
        return 1;
    case 'c':
    case 't':
        if (arg[st->idx] == '\0')
            return 1;
        if (c == 'c') {
            add_command(params, reinterpret_cast<char_u *>(const_cast<char *>(arg + st->idx)), 0);
        } else {
            args_set_edit_type(st, EDIT_TAG);
            params->tag_name = reinterpret_cast<char_u *>(const_cast<char *>(arg + st->idx));
        }
        st->idx = -1;
        return 0;
    case 'V': {
        int32_t level = startup_get_number_arg(10, &st->idx, arg);
        opt_set_value_by_name(level, 0, nullptr, reinterpret_cast<const char_u *>("verbose"));
        if (arg[st->idx] != '\0') {
            opt_set_value_by_name(0, 0, reinterpret_cast<const char_u *>(arg + st->idx),
                                  reinterpret_cast<const char_u *>("verbosefile"));
            st->idx = -1;
        }
        return 0;
    }
    case 'w':
        if (std::isdigit(static_cast<unsigned char>(arg[st->idx]))) {
            args_set_window(startup_get_number_arg(10, &st->idx, arg));
            return 0;
        }
        return 1;
    default:
        startup_usage_error(USAGE_UNKNOWN_OPTION, arg);
    }
}

// "-s scriptin": the typed keys come from the file.
static void args_open_script_in(const char *option, const char *value)
{
    if (typeahead_state.script_in_files[0] != nullptr)
        script_open_again(option, value);
    typeahead_state.script_in_files[0] = std::fopen(value, "rb");
    if (typeahead_state.script_in_files[0] == nullptr) {
        std::fprintf(stderr, "Cannot open for reading: \"%s\"\n", value);
        os_exit(2);
    }
    if (!typeahead_push_for_script())
        os_exit(2);
}

// "-w scriptout" (appended to) and "-W scriptout" (written anew): the typed
// keys go to the file.
static void args_open_script_out(const char *option, const char *value, int append)
{
    if (typeahead_state.script_out_file != nullptr)
        script_open_again(option, value);
    typeahead_state.script_out_file = std::fopen(value, append ? "ab" : "wb");
    if (typeahead_state.script_out_file == nullptr) {
        std::fprintf(stderr, "Cannot open for script output: \"%s\"\n", value);
        os_exit(2);
    }
}

// Adds the command ":so " followed by name, escaped so that the command
// reads it back as it is: nothing in it expands, ends the command or
// starts another.
static void args_add_source_command(startup_params_rec *params, const char *name)
{
    char_u *escaped = str_dup_escaped(reinterpret_cast<const char_u *>(name), reinterpret_cast<const char_u *>(EX_LINE_NAME_ESCAPED));
    if (escaped == nullptr)
        os_exit(2);
    size_t len = std::strlen(reinterpret_cast<char *>(escaped));
    auto *cmd = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len + 4)));
    if (cmd == nullptr)
        os_exit(2);
    std::memcpy(cmd, "so ", 3);
    std::memcpy(cmd + 3, escaped, len + 1);
    mem_free(escaped);
    add_command(params, cmd, 1);
}

// Uses value, the argument after the option letter c (or "--cmd").
static void args_apply_value(args_walk_state *st, int c, const char *value)
{
    startup_params_rec *params = st->params;
    char_u *uvalue = reinterpret_cast<char_u *>(const_cast<char *>(value));
    switch (c) {
    case '-':  // "--cmd"
        if (params->pre_command_count >= STARTUP_MAX_COMMANDS)
            startup_usage_error(USAGE_TOO_MANY_CMDS, nullptr);
        params->pre_commands[params->pre_command_count++] = uvalue;
        break;
    case 'c':
        add_command(params, uvalue, 0);
        break;
    case 't':
        args_set_edit_type(st, EDIT_TAG);
        params->tag_name = uvalue;
        break;
    case 'q':
        params->error_file = uvalue;
        break;
    case 'S':
        args_add_source_command(params, value);
        break;
    case 'i':
        main_state.infofile_name_arg = uvalue;
        break;
    case 'T':
        if (term_is_gui_name(uvalue))
            gui_state.starting = 1;
        else
            params->terminal_name = uvalue;
        break;
    case 'u':
        params->rc_file = uvalue;
        break;
    case 'U':
        main_state.gui_rc_name_arg = uvalue;
        break;
    case 's':
        args_open_script_in(st->argv[-1], value);
        break;
    case 'w':
        if (std::isdigit(static_cast<unsigned char>(value[0]))) {
            int vidx = 0;
            args_set_window(startup_get_number_arg(10, &vidx, value));
            break;
        }
        args_open_script_out(st->argv[-1], value, 1);
        break;
    case 'W':
        args_open_script_out(st->argv[-1], value, 0);
        break;
    }
}

// Takes the value of option letter c from the next argument ("-S" alone
// sources Session.jub).
static void args_take_value(args_walk_state *st, int c)
{
    // A value is the next argument: nothing may follow the letter.
    if (st->arg[st->idx] != '\0')
        startup_usage_error(USAGE_GARBAGE, st->arg);
    if (c == 'S' && (st->argc < 2 || st->argv[1][0] == '-')) {
        // Without a name (or before another option): Session.jub.
        static const char session_cmd[] = "so Session.jub";
        auto *cmd = static_cast<char_u *>(mem_alloc(sizeof session_cmd));
        if (cmd == nullptr)
            os_exit(2);
        std::memcpy(cmd, session_cmd, sizeof session_cmd);
        add_command(st->params, cmd, 1);
        st->idx = -1;
        return;
    }
    --st->argc;
    if (st->argc < 1)
        startup_arg_missing(st->arg);
    ++st->argv;
    st->idx = -1;
    args_apply_value(st, c, st->argv[0]);
}

void startup_parse_args(startup_params_rec *params)
{
    args_walk_state st{};
    st.params = params;
    st.argc = params->argc - 1;
    st.argv = params->argv + 1;
    st.idx = 1;
    while (st.argc > 0) {
        const char *arg = st.argv[0];
        st.arg = arg;
        if (arg[0] == '+' && !st.had_minmin) {
            add_command(params, reinterpret_cast<char_u *>(const_cast<char *>(arg[1] != '\0' ? arg + 1 : "$")), 0);
            st.idx = -1;
        } else if (arg[0] == '-' && !st.had_minmin) {
            int c = static_cast<unsigned char>(arg[st.idx++]);
            if (!args_flag_letter(&st, c) && args_value_letter(&st, c))
                args_take_value(&st, c);
        } else {
            st.idx = -1;
            add_file_arg(params, arg);
        }

        // More letters in the same argument ("-nR"), or the next argument.
        if (st.idx < 0 || arg[st.idx] == '\0') {
            --st.argc;
            ++st.argv;
            st.idx = 1;
        }
    }
}
