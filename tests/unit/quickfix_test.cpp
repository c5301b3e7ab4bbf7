// Quickfix lists: reading lines with an error format, the stack of lists,
// the texts of entries and entries following changed lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "scratch_buffer.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "excmd/quickfix.h"
#include "script.h"
#include "storage/buffer.h"

namespace {

// Gives a test a scratch buffer, a temporary directory of its own and the global list stack, and
// turns reading into a comparison of strings. read() runs an error format over some lines and
// returns the number of entries, or -1 when the read fails; entries() then flattens the current
// list into one string per entry. read() starts a new list unless its last argument is 0, which
// appends to the current list instead. Paths in the temporary directory are shown as "TMP", so the
// expected strings do not change from run to run.
struct QuickfixFixture : ::testing::Test {
    window_rec win{};
    buffer_rec *buf = nullptr;
    std::string tmp;

    void SetUp() override
    {
        core_test_reset();
        buf = scratch_buffer_open(&win, nullptr);
        ASSERT_NE(buf, nullptr);
        // mkdtemp() writes the final name over the six X's, so the template must be a writable
        // array, and tmp is set only after the call.
        char templ[] = "/tmp/qftest.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        tmp = templ;
    }
    void TearDown() override
    {
        qf_free_window_lists(nullptr);
        scratch_buffer_close(buf);
        std::string cmd = "rm -rf '" + tmp + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void touch(const std::string &name)
    {
        // The name must hold a '/': the text before the last one is made with its parents, so tmp
        // + "/sub/f.c" first makes tmp + "/sub". Without a slash, rfind() gives npos and the whole
        // name would become a directory.
        std::string dir = name.substr(0, name.rfind('/'));
        std::string cmd = "mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        FILE *f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Reads the lines (joined by newlines) with the format.
    int read(const char *efm, const std::string &lines, int new_list = 1)
    {
        // The value borrows the bytes of `lines`, which live until the call returns; the
        // const_cast is there for the type of the field.
        tv_rec tv{};
        tv.type = TV_STRING;
        tv.vval.string = const_cast<char_u *>(U(lines.c_str()));
        return qf_read_errors(new_list, &qf_global_stack, nullptr, nullptr, &tv, U(efm), 0, 0);
    }
    // The entries of the current list as "file|lnum|col|vcol|type|nr|valid|text".
    std::vector<std::string> entries()
    {
        std::vector<std::string> out;
        qf_list_rec *ql = qf_current_list(&qf_global_stack);
        if (ql == nullptr)
            return out;
        // The walk is bounded by the count and not by a null link, so count and chain have to
        // agree.
        qf_entry_rec *e = ql->first;
        for (int32_t i = 0; i < ql->count; ++i, e = e->next) {
            // Buffer number 0 marks an entry without a file, which shows as an empty name.
            buffer_rec *b = e->bufnr != 0 ? buf_find_by_number(e->bufnr) : nullptr;
            std::string name = b != nullptr && b->full_name != nullptr ? reinterpret_cast<char *>(b->full_name) : "";
            // The temporary directory differs on each run and is replaced by "TMP"; another path
            // is cut down to its last part, since what comes before it depends on where the test
            // runs.
            if (name.rfind(tmp, 0) == 0)
                name = "TMP" + name.substr(tmp.size());
            else if (name.find('/') != std::string::npos)
                name = name.substr(name.rfind('/') + 1);
            // Types below a space are small numbers and not letters: 0 is shown as '0', while 'E'
            // or 'W' stay as they are.
            char type = e->type >= ' ' ? static_cast<char>(e->type) : static_cast<char>('0' + e->type);
            // The search text adds a field of its own, between valid and text, only when the entry
            // has one; expected strings of the other entries have eight fields.
            out.push_back(name + "|" + std::to_string(e->lnum) + "|" + std::to_string(e->col) + "|"
                          + std::to_string(e->vcol) + "|" + type + "|" + std::to_string(e->nr) + "|"
                          + std::to_string(e->valid) + "|"
                          + (e->pattern != nullptr ? std::string(reinterpret_cast<char *>(e->pattern)) + "|" : "")
                          + reinterpret_cast<char *>(e->text));
        }
        return out;
    }
};

using Entries = std::vector<std::string>;

TEST_F(QuickfixFixture, ItemsTurnLinesIntoEntries)
{
    struct Case {
        const char *efm;
        const char *lines;
        Entries want;
    };
    // An entry without a number has nr -1, and a line that no item matches is still an entry, with
    // valid 0. In the "%p" row the pointer line has three blanks before the "^", which gives
    // column 4 with vcol 1. In the "%>" row "b y" would also fit the earlier "%Gb %m"; "%>" starts
    // the next match at its own item, so "%Cb" takes the line, and the row after it shows the two
    // entries that come out otherwise.
    const Case cases[] = {
        // The file name is the shortest text before the rest of the item.
        {"%f:%l:%c:%m", "x.c:12:5:oops", {"x.c|12|5|0|0|-1|1|oops"}},
        // A parenthesis is literal; a line that matches no item is text.
        {"%f(%l):%m", "a.c(3):hi\na.c 3:hi", {"a.c|3|0|0|0|-1|1|hi", "|0|0|0|0|-1|0|a.c 3:hi"}},
        // "." is a dot, "%." any character.
        {"x.%l:%m", "xy3:m", {"|0|0|0|0|-1|0|xy3:m"}},
        {"x%.%l:%m", "xy3:m", {"|3|0|0|0|-1|1|m"}},
        // Case is ignored.
        {"Error %m", "ERROR boom", {"|0|0|0|0|-1|1|boom"}},
        // Type, number, screen column, pointer line and search text.
        {"%f:%l:%t%n:%m", "a.c:1:W12:x", {"a.c|1|0|0|W|12|1|x"}},
        {"%f:%l:%v:%m", "a.c:2:9:y", {"a.c|2|9|1|0|-1|1|y"}},
        {"%E%f:%l:%m,%-Z%p^", "a.c:4:bad\n   ^", {"a.c|4|4|1|E|-1|1|bad"}},
        {"%f:%s:%m", "a.c:int x;:z", {"a.c|0|0|0|0|-1|1|^\\Vint x;\\$|z"}},
        // Dropped and whole lines.
        {"%-Gskip%m,%+Gkeep%m", "skip me\nkeep me", {"|0|0|0|0|-1|1|keep me"}},
        // A multi-line message; a continuation without a start is text.
        {"%Eerror: %m,%Cmore: %m,%Zend: %m", "more: x\nerror: a\nmore: b\nend: c",
         {"|0|0|0|0|-1|0|more: x", "|0|0|0|E|-1|1|a\nb\nc"}},
        // "%>": the next line is matched from the item on.
        {"%Gb %m,%E%>a %m,%Cb %m,%Zc", "a x\nb y\nc", {"|0|0|0|E|-1|1|x\ny"}},
        {"%Gb %m,%Ea %m,%Cb %m,%Zc", "a x\nb y", {"|0|0|0|E|-1|1|x", "|0|0|0|0|-1|1|y"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.efm);
        // The count is of entries, not lines: an error, its continuation and its end are three
        // lines and one entry, and dropped lines do not count.
        ASSERT_EQ(read(c.efm, c.lines), static_cast<int>(c.want.size()));
        EXPECT_EQ(entries(), c.want);
    }
}

TEST_F(QuickfixFixture, ListOfOnlyTextLinesHasNoValidEntry)
{
    ASSERT_EQ(read("%f:%l:%m", "one\ntwo"), 2);
    qf_list_rec *ql = qf_current_list(&qf_global_stack);
    EXPECT_EQ(ql->no_valid, 1);
    // With no valid entry to go to, the list stands on its first entry.
    EXPECT_EQ(ql->index, 1);
    EXPECT_EQ(ql->current, ql->first);
    ASSERT_EQ(read("%f:%l:%m", "one\na.c:2:x"), 2);
    ql = qf_current_list(&qf_global_stack);
    EXPECT_EQ(ql->no_valid, 0);
    // The index counts from 1 and goes to the first valid entry, here the second, past the text
    // line "one".
    EXPECT_EQ(ql->index, 2);
}

TEST_F(QuickfixFixture, BadFormatsAreReported)
{
    struct Case {
        const char *efm;
        const char *error;
    };
    const Case cases[] = {
        {"%f:%l:%l", "E372: Too many %l in format string"},
        {"%D%f:%l", "E373: Unexpected %l in format string"},
        {"%f:%r", "E373: Unexpected %r in format string"},
        {"%*x%f", "E375: Unsupported %x in format string"},
        {"%f%*[abc", "E374: Missing ] in format string"},
        {"%Yx%f", "E376: Invalid %Y in format string prefix"},
        {"a%Y%f", "E377: Invalid %Y in format string"},
        {"", "E378: 'errorformat' contains no pattern"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.efm);
        // The line itself would suit "%f:%l:%m", so the failure can come only from the format.
        EXPECT_EQ(read(c.efm, "a.c:1:x"), -1);
        EXPECT_EQ(core_test_last_message(), c.error);
        // The list begun for the failed read must not stay behind on the stack.
        EXPECT_EQ(qf_global_stack.list_count, 0);
    }
}

TEST_F(QuickfixFixture, FailedAppendKeepsTheList)
{
    ASSERT_EQ(read("%f:%l:%m", "a.c:1:x\nb.c:2:y"), 2);
    // The last argument 0 appends, so this failure meets a list that already has entries and must
    // keep both.
    EXPECT_EQ(read("%f:%l:%l", "c.c:3:z", 0), -1);
    EXPECT_EQ(entries(), (Entries{"a.c|1|0|0|0|-1|1|x", "b.c|2|0|0|0|-1|1|y"}));
    EXPECT_EQ(qf_global_stack.list_count, 1);
    // A failing new list goes, the older one stays current.
    EXPECT_EQ(read("%f:%l:%l", "c.c:3:z"), -1);
    EXPECT_EQ(qf_global_stack.list_count, 1);
    EXPECT_EQ(entries().size(), 2u);
    // A continuation before any entry fails the read, but an empty list
    // appended to stays as it was.
    ASSERT_EQ(read("%f:%l:%m", ""), 0);
    // "a 1" starts a message that "%-" drops, so it leaves no entry; "b 2" then continues a
    // message that has none, and the read fails.
    EXPECT_EQ(read("%-Ea %m,%Cb %m", "a 1\nb 2", 0), -1);
    // The two lists are the one with two entries from the start of the test and the empty one just
    // made.
    EXPECT_EQ(qf_global_stack.list_count, 2);
    EXPECT_EQ(qf_global_stack.lists[1].count, 0);
}

TEST_F(QuickfixFixture, DirectoriesAndFileStacksResolveNames)
{
    touch(tmp + "/sub/f.c");
    touch(tmp + "/a.c");
    std::string lines = "make[1]: Entering directory '" + tmp + "/sub'\nf.c:1:m\n"
                        "make[1]: Leaving directory '" + tmp + "/sub'\ng.c:2:n";
    // The lines that enter and leave the directory match "%D" and "%X" and become entries as well,
    // hence four entries from four lines.
    ASSERT_EQ(read("%D%*\\a[%*\\d]: Entering directory %*[`']%f',%X%*\\a[%*\\d]: Leaving directory %*[`']%f',"
                   "%f:%l:%m",
                   lines),
              4);
    Entries got = entries();
    EXPECT_EQ(got[1], "TMP/sub/f.c|1|0|0|0|-1|1|m");
    // Only the start is compared, because the text of this entry holds the temporary path.
    EXPECT_EQ(got[0].substr(0, 10), "|0|0|0|0|-");
    // The directory was left before this line; were it still in force, the name would come out as
    // "TMP/sub/g.c".
    EXPECT_EQ(got[3], "g.c|2|0|0|0|-1|1|n");

    // "%P" puts a.c on the file stack and "%Q" takes it off again. The line between them names no
    // file and gets a.c, and the "-" of both items drops their own lines, so one entry is left.
    ASSERT_EQ(read("%-P[%f],%-Q],%l: %m", "[" + tmp + "/a.c]\n3: x\n]"), 1);
    EXPECT_EQ(entries(), (Entries{"TMP/a.c|3|0|0|0|-1|1|x"}));
}

TEST_F(QuickfixFixture, LongFileLinesAreReadInPieces)
{
    std::string name = tmp + "/errs";
    FILE *f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "a.c:1:%s\n", std::string(1100, 'x').c_str());
    std::fclose(f);
    ASSERT_EQ(qf_read_errors(1, &qf_global_stack, U(name.c_str()), nullptr, nullptr, U("%f:%l:%m"), 0, 0), 2);
    Entries got = entries();
    // The line has 6 + 1100 = 1106 bytes. The first piece holds 1021 of them, 6 of which are
    // "a.c:1:", so 1015 x's are its text; the other 85 form a second line that matches nothing.
    EXPECT_EQ(got[0].size(), std::string("a.c|1|0|0|0|-1|1|").size() + 1021 - 6);
    EXPECT_EQ(got[1], "|0|0|0|0|-1|0|" + std::string(1106 - 1021, 'x'));
    EXPECT_EQ(qf_read_errors(1, &qf_global_stack, U("/nonexistent/errs"), nullptr, nullptr, U("%f"), 0, 0), -1);
    EXPECT_EQ(core_test_last_message(), "E40: Can't open errorfile /nonexistent/errs");
}

TEST_F(QuickfixFixture, MakeefNamesAreCreatedExclusively)
{
    // A name taken from 'makeef' with "##" is created here; a file (or a
    // link planted by someone else) already bearing the next name is
    // stepped over, never opened or followed.
    std::string pattern = tmp + "/e##.err";
    char_u *saved = opt_global.p_mef;
    opt_global.p_mef = const_cast<char_u *>(U(pattern.c_str()));
    char_u *first = qf_temp_error_file_name();
    ASSERT_NE(first, nullptr);
    std::string a = reinterpret_cast<char *>(first);
    // The names are built from the process number cut to 15 bits, followed by a counter.
    std::string base = std::to_string(getpid() & 0x7FFF);
    ASSERT_EQ(a.rfind(tmp + "/e" + base, 0), 0u);
    FILE *f = std::fopen(a.c_str(), "r");
    EXPECT_NE(f, nullptr);   // it exists already
    if (f != nullptr)
        std::fclose(f);
    // Skips the directory, the two characters "/e" and the process number; atoi() stops at ".err",
    // which leaves the counter.
    int step = std::atoi(a.substr(tmp.size() + 2 + base.size()).c_str());
    // The next name is expected 19 counts further, wrapped to 15 bits: after 5 comes 24. If that
    // step changes, the link sits at the wrong name and the test no longer meets it.
    std::string trap = tmp + "/e" + base + std::to_string((step + 19) & 0x7FFF) + ".err";
    std::string victim = tmp + "/victim";
    // The link points to a file that does not exist, so an open that followed it would create
    // "victim" and be noticed below.
    ASSERT_EQ(symlink(victim.c_str(), trap.c_str()), 0);
    char_u *second = qf_temp_error_file_name();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(std::string(reinterpret_cast<char *>(second)), trap);
    EXPECT_NE(std::string(reinterpret_cast<char *>(second)), a);
    FILE *v = std::fopen(victim.c_str(), "r");
    EXPECT_EQ(v, nullptr);   // the link was not followed
    if (v != nullptr)
        std::fclose(v);
    // The option points into the local `pattern` and has to be set back before that string goes
    // away.
    opt_global.p_mef = saved;
    mem_free(first);
    mem_free(second);
}

TEST_F(QuickfixFixture, StackKeepsTenLists)
{
    for (int i = 1; i <= 11; ++i)
        ASSERT_EQ(read("%f:%l:%m", "f" + std::to_string(i) + ".c:1:x"), 1);
    // The eleventh list pushes out the oldest one, so slot 0 now holds f2.c and the last slot
    // f11.c.
    EXPECT_EQ(qf_global_stack.list_count, QF_STACK_SIZE);
    EXPECT_EQ(qf_global_stack.current, QF_STACK_SIZE - 1);
    EXPECT_EQ(entries()[0].substr(0, 4), "f11.");
    qf_global_stack.current = 0;
    EXPECT_EQ(entries()[0].substr(0, 3), "f2.");
    // A new list while an older one is current drops the newer ones.
    qf_global_stack.current = 3;
    ASSERT_EQ(read("%f:%l:%m", "new.c:1:x"), 1);
    EXPECT_EQ(qf_global_stack.list_count, 5);
    EXPECT_EQ(qf_global_stack.current, 4);
}

TEST_F(QuickfixFixture, TypeTextAndOneLineText)
{
    // The number is padded to three places. Type 0 reads as an error when there is a number above
    // 0 and as nothing when it is -1; an unknown letter is shown as it is, and number 0 is left
    // out.
    EXPECT_STREQ(reinterpret_cast<const char *>(qf_type_text('w', 7)), " warning   7");
    EXPECT_STREQ(reinterpret_cast<const char *>(qf_type_text(0, 7)), " error   7");
    EXPECT_STREQ(reinterpret_cast<const char *>(qf_type_text(0, -1)), "");
    EXPECT_STREQ(reinterpret_cast<const char *>(qf_type_text('x', 0)), " x");
    EXPECT_STREQ(reinterpret_cast<const char *>(qf_type_text('I', 0)), " info");
    // Twelve bytes hold eleven characters and the NUL: the line break and the blanks after it
    // become one space, and the text is cut after "h".
    char_u out[12];
    qf_text_one_line(sizeof out, out, U("two\n   lines here"));
    EXPECT_STREQ(reinterpret_cast<char *>(out), "two lines h");
}

TEST_F(QuickfixFixture, EntriesFollowDeletedAndMovedLines)
{
    std::string lines;
    for (int l : {3, 5, 9, 12})
        lines += "in:" + std::to_string(l) + ":x\n";
    lines += "other.c:12:y";
    ASSERT_EQ(read("%f:%l:%m", lines), 5);
    // Name the entries' buffer "in" as the current buffer.
    qf_list_rec *ql = qf_current_list(&qf_global_stack);
    qf_entry_rec *e = ql->first;
    // The first four entries were read with the file name "in"; giving them the number of the
    // scratch buffer makes the line change apply to them and not to the entry of other.c.
    for (int i = 0; i < 4; ++i, e = e->next)
        e->bufnr = buf->number;
    qf_adjust_for_lines(5, 9, MAXLNUM, -5, nullptr);
    e = ql->first;
    std::string got;
    for (int i = 0; i < 5; ++i, e = e->next)
        got += std::to_string(e->lnum) + (e->deleted ? "d " : " ");
    EXPECT_EQ(got, "3 5d 9d 7 12 ");
}

}  // namespace
