// The command-line walk: a table of command lines with the record they
// produce, and the command lines that end the program with their status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/args.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "editing/typeahead.h"
#include "excmd/arglist.h"
#include "platform/gui.h"

namespace {

// Splits a command line at blanks into an argument vector that lives as
// long as the object.
struct Argv {
    // Owns the characters that ptrs points into. Hand an Argv on by reference: the pointers of a
    // copy would still lead into the source object.
    std::vector<std::string> words;
    std::vector<char *> ptrs;
    explicit Argv(const std::string &line)
    {
        size_t i = 0;
        // "jub -o3" gives "jub" (i 0, j 3), then "-o3" (i 4, j 7), and i = 8 ends the loop. Two
        // blanks in a row give an empty word; a trailing blank gives none.
        while (i < line.size()) {
            size_t j = line.find(' ', i);
            if (j == std::string::npos)
                j = line.size();
            words.push_back(line.substr(i, j - i));
            i = j + 1;
        }
        // Pointers are taken only once words is complete, since a push_back that grows the vector
        // may move the strings.
        for (auto &w : words)
            ptrs.push_back(w.data());
        // The closing null that an argument vector has; argc is taken from words and does not
        // count it.
        ptrs.push_back(nullptr);
    }
};

// Puts back the globals that render() reads and the script streams, so that one walk does not show
// in the record of the next.
void reset_globals()
{
    main_state.silent_mode = main_state.restricted_mode = main_state.readonly_mode = main_state.recovering_swap = main_state.ex_mode_flag = 0;
    main_state.infofile_name_arg = main_state.gui_rc_name_arg = nullptr;
    std::memset(&gui_state, 0, sizeof gui_state);
    arglist_rec *al = &arglist_global;
    // The names are freed while the entries still hold the pointers to them, that is, before the
    // array is cleared.
    for (int i = 0; al->entries.data != nullptr && i < al->entries.count; ++i)
        mem_free(static_cast<arglist_entry_rec *>(al->entries.data)[i].name);
    grow_array_clear(&al->entries);
    arglist_array_init(al);
    // The pointer is set to null after the close, so that a second reset does not close the same
    // stream again.
    if (typeahead_state.script_in_files[0] != nullptr)
        std::fclose(typeahead_state.script_in_files[0]);
    typeahead_state.script_in_files[0] = nullptr;
    if (typeahead_state.script_out_file != nullptr)
        std::fclose(typeahead_state.script_out_file);
    typeahead_state.script_out_file = nullptr;
}

// Runs the program-name step and the walk as start-up does.
void walk(startup_params_rec *params, Argv &argv)
{
    // params keeps pointers into argv, so argv must outlive every use of the record.
    reset_globals();
    std::memset(params, 0, sizeof *params);
    params->argc = static_cast<int16_t>(argv.words.size());
    params->argv = argv.ptrs.data();
    // -1 stands for "not given" in these two fields, because 0 is a value of its own; render()
    // leaves them out on -1.
    params->debug_break_level = -1;
    params->window_count = -1;
    // The name step comes first so that options can override it: "ex" alone gives ex=1, "ex -v" an
    // empty record.
    startup_mode_from_name(params);
    startup_parse_args(params);
}

// s must not be null; render() tests the optional pointers before it calls this.
std::string str(const char_u *s) { return reinterpret_cast<const char *>(s); }

// The record and the globals as "key=value" words, defaults left out.
std::string render(const startup_params_rec &p)
{
    std::string out;
    // Puts a blank before each word but the first. The order of the add() calls below is the word
    // order that the expected records must follow.
    auto add = [&out](const std::string &w) { out += (out.empty() ? "" : " ") + w; };
    if (p.edit_type != 0)
        add("edit=" + std::to_string(p.edit_type));
    if (arglist_global.entries.count > 0) {
        std::string files;
        for (int i = 0; i < arglist_global.entries.count; ++i)
            files += (i ? "," : "") + str(static_cast<arglist_entry_rec *>(arglist_global.entries.data)[i].name);
        add("files=" + files);
    }
    if (p.command_count > 0) {
        std::string cmds;
        // A "*" marks a command whose command_allocated flag is set: "-c cmd1 -S s.jub" shows as
        // "cmds=cmd1|so s.jub*".
        for (int i = 0; i < p.command_count; ++i)
            cmds += (i ? "|" : "") + str(p.commands[i]) + (p.command_allocated[i] ? "*" : "");
        add("cmds=" + cmds);
    }
    if (p.pre_command_count > 0) {
        std::string cmds;
        for (int i = 0; i < p.pre_command_count; ++i)
            cmds += (i ? "|" : "") + str(p.pre_commands[i]);
        add("pre=" + cmds);
    }
    if (p.tag_name) add("tag=" + str(p.tag_name));
    if (p.error_file) add("qf=" + str(p.error_file));
    if (p.rc_file) add("rc=" + str(p.rc_file));
    if (p.terminal_name) add("term=" + str(p.terminal_name));
    // 0 is shown too: "-o a b" gives win=0, "-o3" gives win=3.
    if (p.window_count != -1) add("win=" + std::to_string(p.window_count));
    if (p.window_layout) add("layout=" + std::to_string(p.window_layout));
    if (p.diff_mode) add("diff");
    if (p.literal) add("literal");
    if (p.easy_mode) add("easy");
    if (p.ask_for_key) add("key");
    if (p.no_swap_file) add("noswap");
    if (p.debug_break_level != -1) add("debug=" + std::to_string(p.debug_break_level));
    if (main_state.ex_mode_flag) add("ex=" + std::to_string(main_state.ex_mode_flag));
    if (main_state.silent_mode) add("silent");
    if (main_state.restricted_mode) add("restricted");
    if (main_state.readonly_mode) add("readonly");
    if (main_state.recovering_swap) add("recover");
    if (gui_state.starting) add("gui");
    if (main_state.infofile_name_arg) add("infofile=" + str(main_state.infofile_name_arg));
    if (main_state.gui_rc_name_arg) add("guirc=" + str(main_state.gui_rc_name_arg));
    if (typeahead_state.script_out_file) add("scriptout");
    return out;
}

// Walks the command line in a child process, as start-up does once per
// program, and returns the record it produced: the options, modes and
// argument list the walk sets stay out of the tests that follow.
std::string walked(const std::string &line)
{
    int fds[2];
    // The failure texts of this function match no expected record, so a comparison with one fails
    // and shows the reason.
    if (pipe(fds) != 0)
        return "pipe failed";
    // Output still buffered at the fork would exist in both processes, and a child that ends
    // through exit() would write it a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Argv argv(line);
        startup_params_rec params;
        walk(&params, argv);
        std::string out = render(params);
        ssize_t done = write(fds[1], out.data(), out.size());
        // _exit skips the exit handlers and stream buffers inherited from the test program. A
        // short write becomes status 1, which the parent reports.
        _exit(done == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    // While the parent held its own write end open, the read loop would never see the end of the
    // data. After a failed fork this close makes the loop end at once.
    close(fds[1]);
    std::string got;
    char buf[512];
    ssize_t n;
    // The pipe is emptied before the wait, so the child cannot block on a full pipe while the
    // parent waits for it.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // pid is tested first because waitpid(-1) would wait for any child. A walk that ends the
    // program with an error status, as "jub -j" does, ends up here as well.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return "the walk did not return";
    return got;
}

// line is split at blanks, so no argument can contain one; record must equal the text of render()
// exactly, including the word order.
struct WalkCase {
    const char *line;
    const char *record;
};

// An empty record means that everything render() looks at kept its default. Some rows pin down how
// arguments interact: in "-p12 -o" the later option wins (win=0 layout=1), and in "-S -n" the "-n"
// is not taken as the file name of "-S".
const WalkCase walk_cases[] = {
    {"jub", ""},
    {"jub -nR file", "edit=1 files=file noswap readonly"},
    {"jub a b c", "edit=1 files=a,b,c"},
    {"jub -o3", "win=3 layout=1"},
    {"jub -o a b", "edit=1 files=a,b win=0 layout=1"},
    {"jub -O2", "win=2 layout=2"},
    {"jub -p12 -o", "win=0 layout=1"},
    {"jub -c cmd1 +cmd2 -S s.jub", "cmds=cmd1|cmd2|so s.jub*"},
    {"jub + -c5 +/x", "cmds=$|5|/x"},
    {"jub -S", "cmds=so Session.jub*"},
    {"jub -S -n", "cmds=so Session.jub* noswap"},
    {"jub -- -x +y", "edit=1 files=-x,+y"},
    {"jub -w 40", ""},
    {"jub -w40 -V -V2log.txt f", "edit=1 files=f"},
    {"jub -t tag", "edit=3 tag=tag"},
    {"jub -ttag", "edit=3 tag=tag"},
    {"jub -q", "edit=4"},
    {"jub -q errs", "edit=4 qf=errs"},
    {"jub -qerrs", "edit=4 qf=errs"},
    {"jub -", "edit=2"},
    {"jub -e -", "ex=1 silent"},
    {"jub -es", "ex=1 silent"},
    {"jub -E", "ex=2"},
    {"jub -e -v", ""},
    {"jub -g -v", ""},
    {"jub --cmd a --cmd b", "pre=a|b"},
    {"jub --literal --nofork --noplugin f", "edit=1 files=f literal"},
    {"jub --LITERALLY", "literal"},
    {"jub -dDxyZ -r -L -f -X -m -M -b -l -C -N -F -H", "diff easy key debug=9999 restricted recover gui"},
    {"jub -T xterm", "term=xterm"},
    {"jub -T builtin_gui", "gui"},
    {"jub -g", "gui"},
    {"jub -u NONE -U gr -i info", "rc=NONE infofile=info guirc=gr"},
    {"view f", "edit=1 files=f readonly"},
    {"/usr/local/bin/rjub", "restricted"},
    {"rview", "restricted readonly"},
    {"ex", "ex=1"},
    {"exim", "ex=2"},
    {"jubdiff a b", "edit=1 files=a,b diff"},
    {"ejub", "easy gui"},
    {"egjub", "easy gui"},
    {"gjub", "gui"},
    {"kjub", "gui"},
    {"VIEW", "readonly"},
    {"ex -v", ""},
};

} // namespace

TEST(Args, WalkFillsTheRecord)
{
    // EXPECT_EQ carries on after a mismatch, so one bad row does not hide the others.
    for (const WalkCase &c : walk_cases)
        EXPECT_EQ(walked(c.line), c.record) << "command line: " << c.line;
}

TEST(Args, NumberArgument)
{
    // The index of the first character after "-o"; the call moves it past the digits it reads.
    int idx = 2;
    EXPECT_EQ(startup_get_number_arg(7, &idx, "-o12x"), 12);
    EXPECT_EQ(idx, 4);
    idx = 2;
    // Without a digit the default 7 comes back and the index stays where it was.
    EXPECT_EQ(startup_get_number_arg(7, &idx, "-ox"), 7);
    EXPECT_EQ(idx, 2);
    // Past 16 bits the number is whole; one too large stops at INT_MAX.
    for (auto [text, want] : {std::pair<const char *, int>{"-o32768", 32768}, {"-o65537", 65537},
                              {"-o70000", 70000}, {"-o2147483647", 2147483647},
                              {"-o99999999999999", 2147483647}}) {
        idx = 2;
        EXPECT_EQ(startup_get_number_arg(7, &idx, text), want) << text;
        // The index passes all the digits, even when the value was cut to INT_MAX.
        EXPECT_EQ(idx, static_cast<int>(std::strlen(text)));
    }
}

TEST(Args, DiffWithDirectoryComparesTheSameName)
{
    // Must be a writable array, as mkdtemp puts the final name in place of the X characters.
    char dir[] = "/tmp/jubargsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The last part of the first name is added to the directory: src/a.c becomes a.c inside dir.
    // Neither file has to exist, so rmdir finds the directory empty.
    EXPECT_EQ(walked(std::string("jubdiff src/a.c ") + dir),
              std::string("edit=1 files=src/a.c,") + dir + "/a.c diff");
    rmdir(dir);
}

// A null stderr_pattern means that the error output is not compared; such a row either ends the
// program or is accepted, which the test tells from its text.
struct ExitCase {
    const char *line;
    int status;
    const char *stderr_pattern;
};

// The patterns are regular expressions searched for within the error output, hence the escaped
// "+". The rows with eleven commands go one past the limit of ten, which "+", "-c" and "-S" share.
const ExitCase exit_cases[] = {
    {"jub --foo", 1, "\nUnknown option argument: \"--foo\"\nMore info with: \"jub -h\"\n"},
    {"jub -j", 1, "Unknown option argument: \"-j\""},
    {"jub -nj", 1, "Unknown option argument: \"-nj\""},
    {"jub -t tag file", 1, "Too many edit arguments: \"file\""},
    {"jub file -q", 1, "Too many edit arguments: \"-q\""},
    {"jub file -", 1, "Too many edit arguments: \"-\""},
    {"jub -q e -t x", 1, "Too many edit arguments: \"-t\""},
    {"jub -c 1 -c 2 -c 3 -c 4 -c 5 -c 6 -c 7 -c 8 -c 9 -c 10 -c 11", 1,
     "Too many \"\\+command\", \"-c command\" or \"--cmd command\" arguments\nMore"},
    {"jub +1 +2 +3 +4 +5 -c6 -c7 -S 8 -S 9 +10 +11", 1, "Too many \"\\+command\""},
    {"jub --cmd 1 --cmd 2 --cmd 3 --cmd 4 --cmd 5 --cmd 6 --cmd 7 --cmd 8 --cmd 9 --cmd 10 --cmd 11", 1,
     "Too many \"\\+command\""},
    {"jub -u", 1, "Argument missing after: \"-u\""},
    {"jub -c", 1, "Argument missing after: \"-c\""},
    {"jub --cmd", 1, "Argument missing after: \"--cmd\""},
    {"jub -uX", 1, "Garbage after option argument: \"-uX\""},
    {"jub -ni x", 0, nullptr},
    {"jub -in x", 1, "Garbage after option argument: \"-in\""},
    {"jub --cmdx y", 1, "Garbage after option argument: \"--cmdx\""},
    {"jub -A", 2, "E800: Arabic cannot be used: Not enabled at compile time\n"},
    {"jub -s /nonexistent/keys", 2, "Cannot open for reading: \"/nonexistent/keys\"\n"},
    {"jub -W /nonexistent/out", 2, "Cannot open for script output: \"/nonexistent/out\"\n"},
    {"jub -W /dev/null -w /dev/null", 2, "Attempt to open script file again: \"-w /dev/null\"\n"},
    {"jub -s /dev/null -s /dev/null", 2, "Attempt to open script file again: \"-s /dev/null\"\n"},
    {"jub -h", 0, nullptr},
    {"jub --HELP", 0, nullptr},
    {"jub --version", 0, nullptr},
};

TEST(ArgsDeathTest, ErrorsEndTheProgramWithTheirStatus)
{
    for (const ExitCase &c : exit_cases) {
        Argv argv(c.line);
        startup_params_rec params;
        if (c.stderr_pattern == nullptr) {
            // A row with status 0 and none of these option texts must come back from the walk:
            // "jub -ni x" does. A new accepted row must therefore not contain "-h" anywhere, not
            // even in a file name.
            if (c.status == 0 && std::strstr(c.line, "-h") == nullptr && std::strstr(c.line, "-version") == nullptr
                && std::strstr(c.line, "-HELP") == nullptr) {
                // Accepted: the walk returns.
                EXPECT_NE(walked(c.line), "the walk did not return") << c.line;
                continue;
            }
            // EXPECT_EXIT runs the walk in a child process, so its exit does not end the test
            // program. The empty pattern matches any error output.
            EXPECT_EXIT(walk(&params, argv), testing::ExitedWithCode(c.status), "") << c.line;
        } else {
            // Both the exit status and the message have to match.
            EXPECT_EXIT(walk(&params, argv), testing::ExitedWithCode(c.status), c.stderr_pattern) << c.line;
        }
    }
    reset_globals();
}
