// Unit tests of file names: "~" and "$VAR" expansion and its reverse, the
// name operations, and the modifiers on a table of names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/filename.h"
#include "core/option_vars.h"
#include "core_test_support.h"

namespace {

// Runs the file name functions against a small real directory tree, because several of them ask
// the file system, the environment or the current directory. The PathNames fixture moves into a
// fresh temporary directory and points $HOME below it, so expected results are built from its dir
// and home strings. Its expand and modify helpers wrap the buffer handling of the calls, and most
// tests walk tables of inputs and results. A test that adds files, directories or variables
// removes them itself before TearDown takes the tree away.
std::string S(const char_u *s) { return s != nullptr ? reinterpret_cast<const char *>(s) : "(null)"; }

// A private directory as the current directory and $HOME below it.
class PathNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_reset();
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/jub-fname-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        char cwd[512];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_cwd = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The current directory as the system names it (the temporary
        // directory may be reached through a link).
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        dir = cwd;
        mkdir((dir + "/src").c_str(), 0700);
        mkdir((dir + "/home").c_str(), 0700);
        const char *h = std::getenv("HOME");
        old_home = h != nullptr ? h : "";
        home = dir + "/home";
        // HOME is set before home_dir_setup runs; a test that changes HOME again has to repeat the
        // call for "~" to follow.
        setenv("HOME", home.c_str(), 1);
        home_dir_setup();
        setenv("JUBTEST_VAR", "/v", 1);
        setenv("JUBTEST_BLANK", "/a b", 1);
        unsetenv("JUBTEST_UNSET");
    }
    // Leaves the directory before removing it. rmdir takes only empty directories, so the
    // subdirectories go first, and anything a test leaves behind would keep the tree in place.
    void TearDown() override
    {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        rmdir((dir + "/src").c_str());
        rmdir((dir + "/home").c_str());
        rmdir(dir.c_str());
        setenv("HOME", old_home.c_str(), 1);
        home_dir_setup();
    }

    // The size is only the limit told to env_expand_into; the array stays at 256 bytes, so a
    // caller may pass a smaller size but not a larger one.
    std::string expand(const char *src, int size = 256, int esc = 0, const char *start = nullptr)
    {
        char_u out[256];
        env_expand_into(size, esc, U(start), out, U(src));
        return S(out);
    }

    // Applies the modifiers and gives the resulting name; used receives how many characters of
    // mods were consumed, and valid the returned flags.
    std::string modify(const char *name, const char *mods, int *used = nullptr, int *valid = nullptr)
    {
        const char_u *fname = U(name);
        char_u *buf = nullptr;
        int len = static_cast<int>(std::strlen(name));
        int usedlen = 0;
        int v = fname_apply_modifiers(U(mods), &usedlen, &fname, &buf, &len);
        // The result is a pointer with a length and may end before the NUL, as after ":h". It may
        // also point into buf, so it is copied before buf is freed.
        std::string r(reinterpret_cast<const char *>(fname), static_cast<size_t>(len));
        mem_free(buf);
        if (used != nullptr)
            *used = usedlen;
        if (valid != nullptr)
            *valid = v;
        return r;
    }

    std::string dir, old_cwd, old_home, home;
};

TEST_F(PathNames, ExpandVariablesAndHome)
{
    // A "~" counts at the start of a name, which includes the place after a comma: "a,~/b" changes
    // while "a~/b" does not. Unknown users, unset variables and an unclosed brace leave the text
    // as it was.
    struct { const char *in; std::string out; } cases[] = {
        {"~", home},
        {"~/x", home + "/x"},
        {"  ~/x", home + "/x"},                 // leading blanks skipped
        {"$HOME/x", home + "/x"},
        {"$JUBTEST_VAR/y", "/v/y"},
        {"${JUBTEST_VAR}y", "/vy"},
        {"$JUBTEST_UNSET/y", "$JUBTEST_UNSET/y"},  // unset: unchanged
        {"\\$JUBTEST_VAR", "\\$JUBTEST_VAR"},       // escaped: literal, backslash kept
        {"\\~/x", "\\~/x"},
        {"a,~/b", "a," + home + "/b"},
        {"a~/b", "a~/b"},
        {"~no_such_user_jub/x", "~no_such_user_jub/x"},
        {"${JUBTEST_VAR", "${JUBTEST_VAR"},
    };
    for (auto &c : cases)
        EXPECT_EQ(expand(c.in), c.out) << c.in;

    struct passwd *pw = getpwuid(getuid());
    // A user id without a password entry gives null, and the "~user" form is then not checked.
    if (pw != nullptr) {
        std::string user = std::string("~") + pw->pw_name + "/f";
        EXPECT_EQ(expand(user.c_str()), std::string(pw->pw_dir) + "/f");
    }

    // A value ending in "/" before a "/" keeps one.
    setenv("HOME", (home + "/").c_str(), 1);
    home_dir_setup();
    EXPECT_EQ(expand("~/x"), home + "/x");

    // "/v/abc" needs 7 bytes with its NUL and only 6 are given, so the variable stays unexpanded
    // and the text is cut to five characters. On the next line "/v/a" needs 5 of 7 bytes and is
    // expanded.
    EXPECT_EQ(expand("$JUBTEST_VAR/abc", 6), "$JUBT");  // does not fit: literal, cut
    EXPECT_EQ(expand("$JUBTEST_VAR/a", 7), "/v/a");
    // With the escape argument set, a blank inside the value gets a backslash in front.
    EXPECT_EQ(expand("$JUBTEST_BLANK", 256, 1), "/a\\ b");
    // The start string makes the "~" right behind "=" count as the beginning of a name.
    EXPECT_EQ(expand("x=~/f", 256, 0, "="), "x=" + home + "/f");
}

TEST_F(PathNames, RuntimeDirectoriesDerivedFromHelpfile)
{
    std::string editor = dir + "/Editor";
    mkdir(editor.c_str(), 0700);
    mkdir((editor + "/jub70").c_str(), 0700);
    mkdir((editor + "/jub70/doc").c_str(), 0700);
    std::string helpfile = editor + "/jub70/doc/help.txt";
    char_u *saved_hf = opt_global.p_hf;
    // The option borrows the characters of helpfile, so the saved pointer must be put back before
    // that string goes out of scope.
    opt_global.p_hf = const_cast<char_u *>(U(helpfile.c_str()));
    // Both variables have to be unset, since a value in the environment would be found before
    // anything is derived from the help file name.
    unsetenv("JUB");
    unsetenv("JUBRUNTIME");

    int must_free = 0;
    // Dropping "help.txt", "doc" and "jub70" from the help file name leaves the Editor directory.
    char_u *jub = env_get_with_defaults(U("JUB"), &must_free);
    EXPECT_EQ(S(jub), editor);
    EXPECT_TRUE(filename_state.env_jub_derived);
    EXPECT_STREQ(std::getenv("JUB"), editor.c_str());  // put into the environment
    // must_free tells whether the caller owns the returned string; it is freed only then.
    if (must_free)
        mem_free(jub);
    char_u *rt = env_get_with_defaults(U("JUBRUNTIME"), &must_free);
    EXPECT_EQ(S(rt), editor + "/jub70");  // found under $JUB
    if (must_free)
        mem_free(rt);
    EXPECT_EQ(env_get_with_defaults(U("JUBTEST_UNSET"), &must_free), nullptr);

    // The lookup of JUB changed the real environment, so the variables are cleared again to keep
    // later tests independent of it.
    unsetenv("JUB");
    unsetenv("JUBRUNTIME");
    opt_global.p_hf = saved_hf;
    rmdir((editor + "/jub70/doc").c_str());
    rmdir((editor + "/jub70").c_str());
    rmdir(editor.c_str());
}

TEST_F(PathNames, HomeToTilde)
{
    // With one set to 1 the input is a single name; with 0 it is a list, and names after a blank
    // or a comma are shortened too. The home directory must match up to a separator, so a sibling
    // whose name merely begins the same stays whole.
    struct { std::string in; int one; std::string out; } cases[] = {
        {home, 1, "~/"},
        {home + "/x", 1, "~/x"},
        {home + "x/y", 1, home + "x/y"},
        {"/elsewhere", 1, "/elsewhere"},
        {home + "/a " + home + "/b," + home, 0, "~/a ~/b,~/"},
    };
    for (auto &c : cases) {
        char_u out[256];
        path_home_to_tilde(sizeof out, c.one, out, U(c.in.c_str()), nullptr);
        EXPECT_EQ(S(out), c.out) << c.in;
    }
    char_u small[4];
    // Four bytes hold three characters and the NUL, so "~/abcdef" ends after its "a".
    path_home_to_tilde(sizeof small, 1, small, U((home + "/abcdef").c_str()), nullptr);
    EXPECT_EQ(S(small), "~/a");
    char_u *copy = path_home_to_tilde_copy(nullptr, U((home + "/q").c_str()));
    EXPECT_EQ(S(copy), "~/q");
    mem_free(copy);
}

TEST_F(PathNames, NameOperations)
{
    EXPECT_EQ(S(path_tail(U("a/b/c.txt"))), "c.txt");
    EXPECT_EQ(S(path_tail(nullptr)), "");
    EXPECT_EQ(S(path_tail_with_sep(U("/a//b"))), "//b");
    EXPECT_EQ(S(path_tail_with_sep(U("//x"))), "x");  // the root stays
    EXPECT_EQ(S(path_skip_root(U("//x/y"))), "x/y");
    EXPECT_EQ(S(path_after_first_separator(U("ab/cd/e"))), "cd/e");

    // The shortening works in place and needs a writable array. Each directory keeps one
    // character, plus a leading "." or "~", and the tail stays whole.
    char_u shorten[] = "/home/user/.cfg/~x/file.c";
    path_shorten_dirs(shorten);
    EXPECT_EQ(S(shorten), "/h/u/.c/~x/file.c");

    // A length of -1 compares the whole names, and one trailing separator on either side makes no
    // difference.
    EXPECT_EQ(fname_compare_n(-1, U("dir"), U("dir/")), 0);
    EXPECT_EQ(fname_compare_n(-1, U("dir/"), U("dir")), 0);
    EXPECT_NE(fname_compare_n(-1, U(""), U("/")), 0);   // the root is not a trailing separator
    EXPECT_NE(fname_compare_n(-1, U("Dir"), U("dir")), 0);  // names are case-sensitive
    EXPECT_LT(fname_compare_n(-1, U("a-b"), U("a/b")), 0);  // a separator sorts first
    EXPECT_EQ(fname_compare_n(2, U("abX"), U("abY")), 0);

    // The name comes before the directory in the arguments. A separator is added only where the
    // directory does not already end in one.
    char_u *j = path_join(1, U("f"), U("/d"));
    EXPECT_EQ(S(j), "/d/f");
    mem_free(j);
    j = path_join(1, U("f"), U("/d/"));
    EXPECT_EQ(S(j), "/d/f");
    mem_free(j);

    // Neither "sub" nor "a.c" exists here, yet the ".." and "." parts still resolve to a full
    // path.
    char_u *full = path_full_copy(0, U("sub/../src/./a.c"));
    EXPECT_EQ(S(full), dir + "/src/a.c");
    mem_free(full);
    EXPECT_EQ(path_compare_full(0, U("src/a.c"), U((dir + "/src/a.c").c_str())), FPC_SAME);
    EXPECT_EQ(path_compare_full(0, U("src/a.c"), U("src/b.c")), FPC_DIFF);
    // Only the directory part is tested: the missing file in "src" does not matter, and a name
    // without a directory part gives 1.
    EXPECT_EQ(path_dir_exists(U("src/nofile")), 1);
    EXPECT_EQ(path_dir_exists(U("nodir/nofile")), 0);
    EXPECT_EQ(path_dir_exists(U("plain")), 1);
    EXPECT_EQ(path_writable_kind(U("src")), 2);
}

// A current directory longer than 255 bytes still gives full paths.
TEST_F(PathNames, FullPathBelowALongDirectory)
{
    // Each level adds 62 bytes, a separator, 60 letters and a digit, so six levels add 372 while
    // every single name stays short enough for mkdir.
    std::string deep = dir, part(60, 'd');
    for (int i = 0; i < 6; i++) {
        deep += "/" + part + std::to_string(i);
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_GT(deep.size(), 300u);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    char_u *full = path_full_copy(0, U("f.txt"));
    EXPECT_EQ(S(full), deep + "/f.txt");
    mem_free(full);
    // The test steps back out before deleting; removing the outermost level, the one ending in 0,
    // takes the five below it along.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::string cmd = "rm -rf '" + dir + "/" + part + "0'";
    ASSERT_EQ(system(cmd.c_str()), 0);
}

// One file under two names is the same file: a trailing separator, a
// symbolic link; names of files that do not exist compare as names.
TEST_F(PathNames, FullCompareFindsOneFileUnderTwoNames)
{
    ASSERT_EQ(symlink((dir + "/src").c_str(), (dir + "/link").c_str()), 0);
    const struct {
        const char *a, *b;
        int result;
    } cases[] = {
        {"src", "src/", FPC_SAME},
        {"link", "src", FPC_SAME},
        {"link/", "src", FPC_SAME},
        {"home", "src", FPC_DIFF},
        {"nofile/", "nofile", FPC_SAME},
        {"nofile", "otherfile", FPC_DIFF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(path_compare_full(0, U(c.a), U(c.b)), c.result) << c.a << " " << c.b;
    // The link has to go, as TearDown can remove the temporary directory only when it is empty.
    unlink((dir + "/link").c_str());
}

TEST_F(PathNames, Modifiers)
{
    // Modifiers apply from left to right, each to the result of the one before: "d/xa" with
    // ":s?x?y?:t" becomes "d/ya" and then "ya". A repeated ":e" widens the extension to the left,
    // from "gz" to "tar.gz".
    struct { std::string name; const char *mods; std::string out; } cases[] = {
        {"a/b/c.tar.gz", ":t", "c.tar.gz"},
        {"a/b/c.tar.gz", ":t:r", "c.tar"},
        {"a/b/c.tar.gz", ":e", "gz"},
        {"a/b/c.tar.gz", ":e:e", "tar.gz"},
        {"a/b/c.tar.gz", ":e:e:e", ""},   // no dot left: empty, and it stays so
        {"b.c", ":e:e", ""},
        {"b.c", ":e:e:e", ""},
        {"a.b.c", ":e:e:e:e", ""},
        {"a.b.c", ":e:e:e:r", ""},
        {"a/b/c.tar.gz", ":r:r", "a/b/c"},
        {"a/b/c.tar.gz", ":t:r:r", "c"},
        {"a/b/c.tar.gz", ":h", "a/b"},
        {"a/b/c.tar.gz", ":h:h", "a"},
        {"a/b/c.tar.gz", ":h:t", "b"},
        {"a/b.d/c", ":e", ""},          // the dot is not after the tail
        {"noext", ":e", ""},
        {"noext", ":r", "noext"},
        {".hidden", ":r", ".hidden"},
        {"/", ":h", "/"},
        {"/x/y", ":h:h", "/"},
        {"/x/y/", ":h", "/x/y"},      // the trailing separator goes first
        {"a/b.c", ":8:t", "b.c"},
        {"src", ":p", dir + "/src/"},   // a directory gets a separator
        {"sub/../f.c", ":p", dir + "/f.c"},
        {dir + "/src/a.c", ":.", "src/a.c"},
        {"src/a.c", ":p:.", "src/a.c"},
        {"src/a.c", ":p:h", dir + "/src"},
        {home + "/x", ":~", "~/x"},
        {"~/x", ":p", home + "/x"},
        {"/elsewhere/x", ":.", "/elsewhere/x"},
        {"xax", ":s?x?y?", "yax"},
        {"xax", ":gs?x?y?", "yay"},
        {"xax", ":s#x#y#", "yax"},
        {"d/xa", ":s?x?y?:t", "ya"},
        {"xax", ":s?q?y?", "xax"},
    };
    for (auto &c : cases)
        EXPECT_EQ(modify(c.name.c_str(), c.mods), c.out) << c.name << c.mods;

    int used = 0, valid = 0;
    EXPECT_EQ(modify("a/b.c", ":t:x", &used, &valid), "b.c");
    EXPECT_EQ(used, 2);  // stops at the unknown modifier
    modify("a/b.c", ":p:h:t", &used, &valid);
    // The flags collect over the whole chain: ":p" and ":h" each leave their bit, and ":t" adds
    // none to these two.
    EXPECT_EQ(valid, FNAME_VALID_FULL | FNAME_VALID_HEAD);
    EXPECT_EQ(used, 6);
    modify("xax", ":s?x", &used, &valid);  // no closing separator: ends there
    EXPECT_EQ(used, 0);
}

}  // namespace
