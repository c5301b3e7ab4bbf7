// Completion of ":set" arguments, the patterns made from typed text, the
// 'langmap' table and the option queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/option.h"
#include "core/option_complete.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "core_test_support.h"
#include "excmd/cmdline.h"
#include "option_fixture.h"
#include "pattern/regexp.h"

namespace {

// What the completion context came to. The rest is held as a copy, since the buffer that was
// parsed ends with set_context().
struct context_result {
    int kind;
    std::string rest;   // the text from where completion starts
    int backslash_mode;
};

context_result set_context(const char *text)
{
    option_fixture_init();
    // The copy is writable and takes in the closing NUL, hence the +1.
    std::vector<char_u> buf(text, text + std::strlen(text) + 1);
    expand_rec xp{};
    expand_rec_init(&xp);
    opt_set_completion_context(0, buf.data(), &xp);
    return {xp.kind, reinterpret_cast<char *>(xp.pattern), xp.backslash_mode};
}

// The names the option completion offers for a kind and a pattern.
std::vector<std::string> option_names(int kind, const char *pattern)
{
    option_fixture_init();
    expand_rec xp{};
    expand_rec_init(&xp);
    xp.kind = static_cast<int16_t>(kind);
    regmatch_rec rm{};
    // The names are filtered by this compiled pattern, so "^" and "$" in the argument anchor the
    // match.
    rm.prog = regex_compile(U(pattern), RE_MAGIC);
    int count = 0;
    char_u **names = nullptr;
    // Success does not mean that something matched: a pattern without matches still returns true,
    // with a count of 0.
    EXPECT_TRUE(opt_expand_names(&xp, &rm, &count, &names));
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back(reinterpret_cast<char *>(names[i]));
        // Each name is its own allocation and so is the array; both are released after the names
        // have been copied.
        mem_free(names[i]);
    }
    mem_free(names);
    mem_free(rm.prog);
    return out;
}

bool has(const std::vector<std::string> &v, const char *s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(OptionCompletion, Context)
{
    // "no" and "inv" are taken off first and limit the names to switches. So "nots=" finds a
    // number option and is unsuccessful, while "nosuch=" looks for an unknown "such" and offers
    // nothing. For 'path' one backslash before a blank still separates two names, so completion
    // starts at "b"; three keep the blank in the name, and it starts at "a".
    struct {
        const char *text;
        int kind;
        const char *rest;
        int backslash_mode;
    } cases[] = {
        {"", XKIND_OPTION, "", 0},
        {"ai ts", XKIND_OPTION, "ts", 0},
        {"ai ", XKIND_OPTION, "", 0},
        {"noa", XKIND_BOOL_OPTION, "a", 0},
        {"invli", XKIND_BOOL_OPTION, "li", 0},
        {"ts=", XKIND_OPTION_VALUE, "", 0},
        {"sw+=", XKIND_OPTION_VALUE, "", 0},
        {"ts=4", XKIND_NOTHING, "ts=4", 0},
        {"ai=", XKIND_NOTHING, "ai=", 0},
        {"nots=", XKIND_UNSUCCESSFUL, "ts=", 0},
        {"nosuch=", XKIND_NOTHING, "such=", 0},
        {"ts", XKIND_OPTION, "ts", 0},
        {"ts!", XKIND_UNSUCCESSFUL, "ts!", 0},
        {"t_k", XKIND_OPTION, "t_k", 0},
        {"t_ku=", XKIND_OPTION_VALUE, "", 0},
        {"path=a,b", XKIND_DIR, "b", 2},
        {"path=a\\ b", XKIND_DIR, "b", 2},
        {"path=a\\\\\\ b", XKIND_DIR, "a\\\\\\ b", 2},
        {"directory=x,y", XKIND_DIR, "y", 1},
        {"tags=x,y", XKIND_FILE, "y", 2},
        {"shell=/bin/s", XKIND_FILE, "/bin/s", 1},
        {"spellsuggest=best,file:/w", XKIND_FILE, "/w", 1},
    };
    for (auto &c : cases) {
        context_result r = set_context(c.text);
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.rest, c.rest) << c.text;
        // 'path' and 'tags', which take lists separated by blanks too, expect mode 2; the other
        // file options in the table expect 1, and contexts that do not complete files 0.
        EXPECT_EQ(r.backslash_mode, c.backslash_mode) << c.text;
    }
}

TEST(OptionCompletion, Names)
{
    std::vector<std::string> b = option_names(XKIND_BOOL_OPTION, "^a");
    EXPECT_TRUE(has(b, "autoindent"));
    EXPECT_FALSE(has(b, "aleph"));    // a number
    EXPECT_FALSE(has(b, "all"));      // no words after "no"
    std::vector<std::string> o = option_names(XKIND_OPTION, "^al");
    EXPECT_TRUE(has(o, "aleph"));
    EXPECT_TRUE(has(o, "all"));
    // A short name finds the full one.
    EXPECT_TRUE(has(option_names(XKIND_OPTION, "^ts$"), "tabstop"));
    // Terminal names only when no option matches.
    EXPECT_TRUE(has(option_names(XKIND_OPTION, "^t_C"), "t_Co"));
    EXPECT_TRUE(option_names(XKIND_OPTION, "^zzz").empty());
}

TEST(OptionCompletion, OldValueIsEscaped)
{
    option_fixture_init();
    // opt_expand_value() is not told which option is meant. It works on the one found by the last
    // context call, so set_context() has to come first.
    ASSERT_EQ(set_context("ts=").kind, XKIND_OPTION_VALUE);
    int count = 0;
    char_u **names = nullptr;
    ASSERT_TRUE(opt_expand_value(&count, &names));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(names[0]), "8");
    // Frees the names and the array together, so the two variables can be used for the next call.
    wild_free_names(count, names);
    char_u *saved = opt_global.p_sbr;
    opt_global.p_sbr = const_cast<char_u *>(U("a b|c\"d"));
    ASSERT_EQ(set_context("showbreak=").kind, XKIND_OPTION_VALUE);
    ASSERT_TRUE(opt_expand_value(&count, &names));
    // A blank, a "|" and a double quote each get a backslash, so that the offered value can stand
    // in a ":set" command without ending early.
    EXPECT_STREQ(reinterpret_cast<char *>(names[0]), "a\\ b\\|c\\\"d");
    wild_free_names(count, names);
    opt_global.p_sbr = saved;
}

TEST(CompletionPattern, FromTypedText)
{
    // File patterns stay wildcards and get a "*" at the end, unless they already have one or are a
    // bare "~user", "$VAR" or backquoted command; "$HOME/a" does get it. Commands, buffers and
    // custom words become a regexp anchored with "^", where "*" turns into ".*", "?" into "." and
    // a literal "." or "~" is escaped. Help text is passed on unchanged.
    struct {
        int kind;
        const char *typed;
        const char *pattern;
    } cases[] = {
        {XKIND_FILE, "fo", "fo*"},
        {XKIND_FILE, "fo*", "fo*"},
        {XKIND_FILE, "~", "~"},
        {XKIND_FILE, "~user", "~user"},
        {XKIND_FILE, "~/x", "~/x*"},
        {XKIND_FILE, "$HOME", "$HOME"},
        {XKIND_FILE, "$HOME/a", "$HOME/a*"},
        {XKIND_FILE, "`ls`", "`ls`"},
        {XKIND_COMMAND, "e*t", "^e.*t"},
        {XKIND_COMMAND, "e?", "^e."},
        {XKIND_COMMAND, "a\\*b", "^a.*b"},
        {XKIND_COMMAND, "~x", "^\\~x"},
        {XKIND_BUFFER, "a.c", "^a\\.c"},
        {XKIND_CUSTOM, "a\\b", "^a\\\\b"},
        {XKIND_HELP, "x*", "x*"},
    };
    for (auto &c : cases) {
        // The text is given with an explicit length, and the pattern comes back as an allocation
        // the caller frees.
        char_u *p = compl_text_to_pattern(static_cast<int>(std::strlen(c.typed)), c.kind, U(c.typed));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(reinterpret_cast<char *>(p), c.pattern) << c.typed;
        mem_free(p);
    }
}

TEST(Langmap, Parse)
{
    option_fixture_init();
    char_u *saved = opt_global.p_lmap;
    // With a semicolon the characters before and after it pair up by position; without one they
    // pair up in turn, so "AaBb" maps A to a and B to b. A backslash makes the semicolon an
    // ordinary character. After an error the pairs read so far remain, and the character without a
    // partner maps to itself.
    struct {
        const char *value;
        const char *from;
        const char *to;
        const char *error;
    } cases[] = {
        {"ABC;abc", "ABCx", "abcx", ""},
        {"AaBb", "ABab", "abab", ""},
        {"ab,ba", "abc", "bac", ""},
        {"\\;x", ";", "x", ""},
        {"ABC;ab", "ABC", "abC", "E357: 'langmap': Matching character missing for C"},
        {"AB;ab x", "AB", "ab", "E358: 'langmap': Extra characters after semicolon:  x"},
        {"AaB", "AB", "aB", "E357: 'langmap': Matching character missing for B"},
        {"", "ab", "ab", ""},
    };
    for (auto &c : cases) {
        // Clears the last message, so that an error of the case before is not taken for one of
        // this case.
        core_test_reset();
        opt_global.p_lmap = const_cast<char_u *>(U(c.value));
        // Parsing starts again from a table where each character maps to itself: "ABC;ab" must
        // leave C alone although the first case mapped it to c.
        langmap_parse();
        EXPECT_EQ(core_test_last_message(), c.error) << c.value;
        for (size_t i = 0; c.from[i] != '\0'; ++i)
            EXPECT_EQ(opt_derived.langmap_chars[static_cast<char_u>(c.from[i])], static_cast<char_u>(c.to[i]))
                << c.value << " " << c.from[i];
    }
    opt_global.p_lmap = saved;
    // The table is derived from the option, so putting the string back is not enough; it has to be
    // parsed again.
    langmap_parse();
}

TEST(OptionQueries, Letters)
{
    option_fixture_init();
    char_u *saved_shm = opt_global.p_shm, *saved_bs = opt_global.p_bs, *saved_vi = p_jubinfo;
    opt_global.p_shm = const_cast<char_u *>(U("a"));
    // The single flag "a" stands for all these letters, but not for 't'.
    for (char c : std::string("rmfixlnw"))
        EXPECT_TRUE(opt_shortmess_has(c)) << c;
    EXPECT_FALSE(opt_shortmess_has('t'));
    struct {
        const char *bs;
        bool i, o, s;
    } bs_cases[] = {{"0", 0, 0, 0}, {"1", 1, 1, 0}, {"2", 1, 1, 1}, {"indent,eol", 1, 1, 0}, {"start", 0, 0, 1}};
    for (auto &c : bs_cases) {
        // The numbers are short for the words: 1 allows the same as "indent,eol" and 2 adds
        // "start". The query letters are 'i' for indent, 'o' for eol and 's' for start.
        opt_global.p_bs = const_cast<char_u *>(U(c.bs));
        EXPECT_EQ(opt_backspace_allows('i') != 0, c.i) << c.bs;
        EXPECT_EQ(opt_backspace_allows('o') != 0, c.o) << c.bs;
        EXPECT_EQ(opt_backspace_allows('s') != 0, c.s) << c.bs;
    }
    // The "n" item takes the rest of the string as a file name, so the "c" in "/tmp/c100" is no
    // item of its own.
    p_jubinfo = const_cast<char_u *>(U("'20,n/tmp/c100"));
    EXPECT_EQ(infofile_param_number('\''), 20);
    EXPECT_EQ(infofile_param_find('c'), nullptr);   // the scan stops at the "n" item
    // An item that is not there gives -1, which keeps it apart from one given as 0.
    EXPECT_EQ(infofile_param_number('f'), -1);
    opt_global.p_shm = saved_shm;
    opt_global.p_bs = saved_bs;
    p_jubinfo = saved_vi;
}
