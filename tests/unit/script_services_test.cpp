// Unit tests of the evaluation services the rest of the editor calls:
// numbers, truth values and fold levels of option expressions, the guards
// around them, calls from native code and ":redir => var".
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "core/hashtab.h"
#include "core_test_support.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "option_fixture.h"
#include "platform/gui.h"
#include "scratch_buffer.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/evalsvc.h"
#include "script/funcs.h"
#include "script/value.h"
#include "script/varcomplete.h"
#include "script/vars.h"
#include "script/vvars.h"

namespace {

// Calls the evaluation services directly with expression text or names, and compares the returned
// values, the error flags and the message history. Options and script state are set up once for
// the suite, and the messages are reset before each test. Afterwards the global variables are
// emptied, so tests may reuse names, and four counters for sandbox, text lock and silenced errors
// must be back at zero. This catches a service that raises a guard and leaves by an error path
// without lowering it again.
struct ScriptServices : ::testing::Test {
    static void SetUpTestSuite()
    {
        option_fixture_init();
        script_startup_init();
    }
    void SetUp() override { core_test_reset(); }
    void TearDown() override
    {
        var_table_clear(&vars_state.global_vars_dict.table);
        // A cleared table has to be set up again before the next test stores a variable in it.
        hash_setup(&vars_state.global_vars_dict.table);
        EXPECT_EQ(sandbox_depth, 0);
        EXPECT_EQ(excmd_state.text_lock_depth, 0);
        EXPECT_EQ(msg_state.emsg_suppress_count, 0);
        EXPECT_EQ(msg_state.emsg_eval_skip_count, 0);
    }

    static std::string var_text(const char *name)
    {
        char_u *s = get_var_string_by_name(U(name));
        return s != nullptr ? reinterpret_cast<char *>(s) : "<none>";
    }
};

TEST_F(ScriptServices, NumbersAndTruth)
{
    // Text after a complete expression is ignored here: 3 + 4 gives 7 and "abc" causes no error.
    // Failures give -1, which an expression could also yield as its value.
    EXPECT_EQ(expr_eval_number(U("3 + 4 abc")), 7);
    EXPECT_EQ(expr_eval_number(U("[1]")), -1);
    EXPECT_EQ(expr_eval_number(U("1 +")), -1);
    EXPECT_EQ(msg_state.msg_history_first, nullptr);   // no message

    struct {
        const char *text;
        int value;
        int error;
    } cases[] = {{"'x'", 0, 0}, {"'1x'", 1, 0}, {"2 > 1", 1, 0}, {"[]", 0, 1}, {"1 +", 0, 1}};
    for (auto &c : cases) {
        std::string text = c.text;
        // Starts at a value that no row expects, so a match proves that the call has set the flag
        // in both outcomes.
        int error = -1;
        EXPECT_EQ(expr_eval_bool(reinterpret_cast<char_u *>(text.data()), &error, nullptr, 0), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Skipping only parses: no error for what would fail.
    core_test_reset();
    char_u skipped[] = "[] + nosuchvar";
    int error = -1;
    EXPECT_EQ(expr_eval_bool(skipped, &error, nullptr, 1), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(msg_state.msg_history_first, nullptr);
}

// A leading character that is not part of a number is returned apart from the level. 's 12x' gives
// 's' and 12, with the blank skipped and reading stopped at x, while the minus sign of '-1'
// belongs to the number and leaves the character 0. A List or an unknown name gives level 0
// without a message.
TEST_F(ScriptServices, FoldLevels)
{
    struct {
        const char *text;
        int level;
        int c;
    } cases[] = {{"3", 3, 0},      {"'a1'", 1, 'a'}, {"'>2'", 2, '>'}, {"'='", 0, '='},
                 {"'-1'", -1, 0}, {"[1]", 0, 0},    {"nosuch", 0, 0}, {"'s 12x'", 12, 's'},
                 // an empty string made by a function ends where it starts
                 {"strpart('abc', 5)", 0, 0}, {"escape('', 'x')", 0, 0},
                 {"toupper(matchstr('x', 'y'))", 0, 0}};
    for (auto &c : cases) {
        int ch = -1;
        EXPECT_EQ(foldexpr_eval_level(U(c.text), &ch), c.level) << c.text;
        EXPECT_EQ(ch, c.c) << c.text;
    }
    EXPECT_EQ(msg_state.msg_history_first, nullptr);
}

// An option expression sees the global scope, not the running function's
// local variables, and cannot change text.
TEST_F(ScriptServices, OptionExpressionsRunAside)
{
    tv_rec g = {};
    g.type = TV_STRING;
    g.vval.string = str_dup(U("global"));
    set_var(U("g:who"), &g, 0);

    static func_call_rec call;
    static dict_rec locals, args;
    call = {};
    call.local_vars = &locals;
    call.arg_vars = &args;
    scope_dict_init(&locals, &call.local_scope_item);
    scope_dict_init(&args, &call.arg_scope_item);
    // From here on plain names resolve in the hand-made call, so both scopes must have been
    // initialised before this.
    current_func_call = &call;
    tv_rec l = {};
    l.type = TV_STRING;
    l.vval.string = str_dup(U("local"));
    set_var(U("who"), &l, 0);
    // Confirms that the local variable really hides the global one; without this the result
    // "global" below would prove nothing.
    EXPECT_EQ(var_text("who"), "local");

    char_u *s = expr_eval_string_sandbox(U("who"), nullptr, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(s), "global");
    mem_free(s);
    EXPECT_EQ(current_func_call, &call);
    // The fixture empties the global variables but not these locals. The call is then unhooked,
    // since later tests would otherwise look up their names in it.
    var_table_clear(&call.local_vars->table);
    current_func_call = nullptr;
}

TEST_F(ScriptServices, CallsFromNativeCode)
{
    char_u a1[] = "12", a2[] = "0x1f", a3[] = "12abc", a4[] = "";
    char_u *args[] = {a1, a2, a3, a4};
    tv_rec rettv = {};
    EXPECT_EQ(script_call_function(U("NoSuchFunction"), 4, args, 1, &rettv), 0);
    EXPECT_EQ(core_test_last_message(), "E117: Unknown function: NoSuchFunction");
    // Each way of calling has its own sign of failure: 0 for the general call, -1 for a Number and
    // null for a List.
    EXPECT_EQ(script_call_number(U("NoSuchFunction"), 0, nullptr, 0), -1);
    EXPECT_EQ(script_call_list(U("NoSuchFunction"), 0, nullptr, 0), nullptr);
}

TEST_F(ScriptServices, StoringText)
{
    var_set_string_by_name(U("g:stored"), U("text"));
    EXPECT_EQ(var_text("g:stored"), "text");

    // With 0 the variable is emptied as soon as the redirection begins; with 1, further down, the
    // old text is kept and added to.
    EXPECT_EQ(redir_to_var_begin(U("g:stored"), 0), 1);
    EXPECT_EQ(var_text("g:stored"), "");
    redir_to_var_append(-1, U("one "));
    // A length of -1 takes the whole text, any other length that many bytes: 3 bytes of "twoXX"
    // give "two". Text that arrives after the end is dropped.
    redir_to_var_append(3, U("twoXX"));
    redir_to_var_end();
    redir_to_var_append(-1, U("ignored"));
    EXPECT_EQ(var_text("g:stored"), "one two");

    EXPECT_EQ(redir_to_var_begin(U("g:stored"), 1), 1);
    redir_to_var_append(-1, U(" more"));
    redir_to_var_end();
    EXPECT_EQ(var_text("g:stored"), "one two more");

    // A Dictionary item that does not exist yet is created.
    tv_rec d = {};
    d.type = TV_DICT;
    d.vval.dict = dict_create();
    // Counts by hand the reference that g:d is going to hold.
    d.vval.dict->refcount = 1;
    set_var(U("g:d"), &d, 0);
    EXPECT_EQ(redir_to_var_begin(U("g:d.key"), 0), 1);
    redir_to_var_append(-1, U("in the item"));
    redir_to_var_end();
    EXPECT_EQ(std::string(reinterpret_cast<char *>(dict_member_string(var_lookup(U("g:d"), nullptr)->value.vval.dict,
                                                                   U("key"), 0))),
              "in the item");

    core_test_reset();
    // A failed start returns 0 and opens no redirection, so no matching end follows. A name that
    // cannot begin a variable and text after a valid name give different errors.
    EXPECT_EQ(redir_to_var_begin(U("1x"), 0), 0);
    EXPECT_EQ(core_test_last_message(), "E474: Invalid argument");
    EXPECT_EQ(redir_to_var_begin(U("x y"), 0), 0);
    EXPECT_EQ(core_test_last_message(), "E488: Trailing characters");
}

// v:val exists only while exposed; v:cmdarg is built from the "++"
// arguments and put back afterwards.
TEST_F(ScriptServices, ExposedAndBuiltVvars)
{
    EXPECT_EQ(var_lookup(U("v:val"), nullptr), nullptr);
    tv_rec saved;
    vvar_save(VV_VAL, &saved);
    tv_rec *row = vvar_value_of(VV_VAL);
    row->type = TV_NUMBER;
    row->vval.number = 42;
    EXPECT_EQ(expr_eval_number(U("v:val + 1")), 43);
    row->type = TV_UNKNOWN;
    restore_jubvar(VV_VAL, &saved);
    EXPECT_EQ(var_lookup(U("v:val"), nullptr), nullptr);

    vvar_set_string(VV_CMDARG, U(" old"), -1);
    char_u text[] = "w ++bin ++ff=dos x";
    excmd_arg_rec eap = {};
    eap.command_text = text;
    eap.force_binary = 1;
    // This is an offset into the command text, not a pointer: counted from 0, "dos" starts at 13
    // in "w ++bin ++ff=dos x". The value ends at the blank, so the x does not get into v:cmdarg.
    eap.force_fileformat = 13;
    char_u *old = vvar_set_cmdarg(&eap, nullptr);
    EXPECT_EQ(var_text("v:cmdarg"), " ++bin ++ff=dos");
    // A null command with the value returned earlier puts that old value back.
    vvar_set_cmdarg(nullptr, old);
    EXPECT_EQ(var_text("v:cmdarg"), " old");

    vvar_set_register(0);
    EXPECT_EQ(var_text("v:register"), "\"");
    vvar_set_register('x');
    EXPECT_EQ(var_text("v:register"), "x");
    vvar_set_register(' ');
    EXPECT_EQ(var_text("v:register"), "\"");
}

// The lookup of built-in functions is a binary search in byte order.
TEST_F(ScriptServices, BuiltinLookup)
{
    // A small table of its own keeps the expected indexes independent of the real functions. The
    // rows must stay sorted by byte value, or the binary search would miss names that are present.
    static const evalfunc_entry_rec table[] = {
        {"abs", 1, 1, nullptr},   {"add", 2, 2, nullptr},   {"getline", 1, 2, nullptr},
        {"getpos", 1, 1, nullptr}, {"str2nr", 1, 2, nullptr}, {"strlen", 1, 1, nullptr},
        {"writefile", 2, 3, nullptr},
    };
    const int n = static_cast<int>(sizeof table / sizeof table[0]);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(evalfunc_table_search(table, n, U(table[i].name)), i) << table[i].name;
    // The misses cover both ends and the near matches: "" and "Abs" sort before the first row,
    // "zzz" after the last, and "getlin" and "getlines" are one letter off "getline".
    for (const char *missing : {"", "a", "ab", "getlin", "getlines", "str", "zzz", "Abs"})
        EXPECT_EQ(evalfunc_table_search(table, n, U(missing)), -1) << missing;
    EXPECT_EQ(evalfunc_table_search(table, 0, U("abs")), -1);
}

// Where completion starts inside an expression argument, and what kind.
TEST_F(ScriptServices, CompletionContext)
{
    struct {
        int cmd;
        const char *text;
        int kind;
        const char *from;
    } cases[] = {
        {CMD_let, "a b", XKIND_VAR, "b"},
        {CMD_let, "x = &g:ts", XKIND_OPTION, "ts"},
        {CMD_let, "x = $HO", XKIND_ENVIRONMENT, "HO"},
        {CMD_let, "x = y + ab", XKIND_EXPRESSION, "ab"},
        {CMD_let, "x && y", XKIND_NOTHING, "y"},
        {CMD_echo, "'it' . x", XKIND_EXPRESSION, "x"},
        {CMD_echo, "\"abc", XKIND_NOTHING, ""},
        {CMD_echo, "1 | ec", XKIND_COMMAND, "ec"},
        {CMD_echo, "1 || y", XKIND_EXPRESSION, "y"},
        {CMD_call, "Fu", XKIND_FUNCTION, "Fu"},
        {CMD_call, "<SNR>12_F", XKIND_FUNCTION, "<SNR>12_F"},
    };
    for (auto &c : cases) {
        // The copy has to live as long as xp is used, because the pattern compared below is the
        // tail of this text.
        std::string text = c.text;
        expand_rec xp = {};
        expr_completion_context(&xp, reinterpret_cast<char_u *>(text.data()), c.cmd);
        EXPECT_EQ(xp.kind, c.kind) << c.text;
        EXPECT_STREQ(reinterpret_cast<char *>(xp.pattern), c.from) << c.text;
    }
}

// Variable names are offered global first, then b:, w:, t: (with their
// special names) and the v: names.
TEST_F(ScriptServices, VariableNamesForCompletion)
{
    var_set_string_by_name(U("g:gone"), U("1"));
    char_u typed[] = "g:";
    expand_rec xp = {};
    xp.pattern = typed;
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        char_u *n = expr_name_completion(&xp, i);
        if (n == nullptr)
            break;
        names.push_back(reinterpret_cast<char *>(n));
    }
    // The built-in functions come first, "(" after their names and "()"
    // when they take no argument.
    const size_t nf = static_cast<size_t>(evalfunc_table_size);
    // The 3 stands for g:gone, b:changedtick and w:ownsyntax. This is an ASSERT because the
    // indexes below would run past the end of a shorter list.
    ASSERT_EQ(names.size(), nf + 3u + VV_LEN);
    EXPECT_EQ(names[0], "add(");
    EXPECT_EQ(names[2], "argc()");
    EXPECT_EQ(names[nf], "g:gone");
    EXPECT_EQ(names[nf + 1], "b:changedtick");
    EXPECT_EQ(names[nf + 2], "w:ownsyntax");
    EXPECT_EQ(names[nf + 3], "v:count");
    EXPECT_EQ(names.back(), "v:char");
}

// A key code the terminal does not know is reported (E436) only for a
// command typed by the user: not from a sourced file nor from a function.
TEST_F(ScriptServices, UnknownKeyCodeReportedOutsideScriptsOnly)
{
    ASSERT_EQ(gui_state.in_use, 0);
    window_rec win{};
    buffer_rec *buf = scratch_buffer_open(&win, nullptr);
    ASSERT_NE(buf, nullptr);
    char path[] = "/tmp/jubtermcap.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // One script serves two cases: sourcing it runs the first line at script level and also
    // defines the function that is called later.
    const char text[] = "set <t_xy>&\nfunction! TermcapF()\n  set <t_xy>&\nendfunction\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)(sizeof text - 1));
    close(fd);
    // Searches the whole history, because one command is expected to leave both E436 and E522.
    auto reported = [](const char *what) {
        for (msg_history_rec *m = msg_state.msg_history_first; m != nullptr; m = m->next)
            if (std::strstr(reinterpret_cast<char *>(m->text), what) != nullptr)
                return true;
        return false;
    };
    auto run = [](std::string line) {
        core_test_reset();
        excmd_run_lines(0, reinterpret_cast<char_u *>(line.data()), nullptr, nullptr);
    };

    EXPECT_EQ(script_or_function_running(), 0);
    run("set <t_xy>&");
    EXPECT_TRUE(reported("E436: No \"xy\" entry in termcap"));
    EXPECT_TRUE(reported("E522"));
    run(std::string("source ") + path);
    EXPECT_FALSE(reported("E436"));
    // E522 must still be there: it shows that the command ran and failed, so the absence of E436
    // is not due to a script that was never read.
    EXPECT_TRUE(reported("E522"));
    run("call TermcapF()");
    EXPECT_FALSE(reported("E436"));
    EXPECT_TRUE(reported("E522"));
    EXPECT_EQ(script_or_function_running(), 0);

    unlink(path);
    // The fixture clears variables, not functions, so the function is removed here.
    run("delfunction TermcapF");
    core_test_reset();
    scratch_buffer_close(buf);
}

}  // namespace
