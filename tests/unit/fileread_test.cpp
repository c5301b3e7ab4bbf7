// Reading files into buffers: line ends, NUL bytes, long lines, a missing
// final line end, empty and new files, and the file message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/option_vars.h"
#include "display/input.h"
#include "storage/buffer.h"
#include "storage/fileformat.h"
#include "storage/fileread.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"

namespace {

// Gives each test its own temporary directory and one current buffer. TearDown wipes only the
// buffer that buf points to, so a test that loads several times wipes the earlier one itself
// before the next load. The 'fileformats' pointer is saved at construction, which lets a test
// point the option at a literal.
struct ReadFixture : ::testing::Test {
    std::string dir;
    buffer_rec *buf = nullptr;
    char_u *saved_ffs = opt_global.p_ffs;

    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char templ[] = "/tmp/jubread.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override
    {
        // A non-null buf may already be wiped: the unreadable-file test, run as root, ends right
        // after wiping its buffer without clearing the pointer.
        if (buf != nullptr && buf_exists(buf))
            buf_wipe_out(buf, 0);
        current_buffer = nullptr;
        opt_global.p_ffs = saved_ffs;
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string put(const std::string &name, const std::string &bytes)
    {
        std::string path = dir + "/" + name;
        // Binary mode and an explicit size keep CR, CTRL-Z and NUL bytes exactly as given.
        FILE *f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return path;
    }
    // Loads `path` into a new current buffer; returns the read's result.
    // With interrupted, CTRL-C has been typed when the reading starts.
    int load(const std::string &path, int interrupted = 0)
    {
        buf = buf_find_or_create((const char_u *)path.c_str(), (const char_u *)path.c_str(), 0,
                                 BLN_LISTED);
        EXPECT_NE(buf, nullptr);
        current_buffer = buf;
        EXPECT_TRUE(ml_create(buf));
        // Set on every load, also to 0, so that an interrupt left from before cannot cut this read
        // short.
        interrupt_flag = static_cast<int16_t>(interrupted);
        return file_read_into_buffer(0, 0, MAXLNUM, nullptr, READ_NEW, buf->short_name,
                                     buf->full_name);
    }
    // Copies each line up to its terminating NUL. This works for files with NUL bytes because the
    // buffer holds those as line feeds.
    std::vector<std::string> lines()
    {
        std::vector<std::string> v;
        for (linenr_t l = 1; l <= buf->line_store.line_count; l++)
            v.push_back((const char *)ml_get(buf, l, 0));
        return v;
    }
};

struct FormatCase {
    const char *ffs;
    std::string bytes;
    std::vector<std::string> lines;
    const char *fileformat;
    int eol;
};

TEST_F(ReadFixture, LineEndsAreDetectedAndStripped)
{
    // In the mixed "a\rb\rc\nd\r" case mac is chosen, the three CRs end lines and the single LF is
    // held as a CR inside the third line. An empty file still counts as having its final line end,
    // unlike "one\ntwo".
    const FormatCase cases[] = {
        {"unix,dos", "one\ntwo\n", {"one", "two"}, "unix", 1},
        {"unix,dos", "one\r\ntwo\r\n", {"one", "two"}, "dos", 1},
        {"unix,dos", "one\ntwo", {"one", "two"}, "unix", 0},
        {"unix,dos", "one\r\ntwo", {"one", "two"}, "dos", 0},
        // a later line without CR makes the read start again as unix
        {"dos,unix", "one\r\ntwo\n", {"one\r", "two"}, "unix", 1},
        // without unix the CR is simply missing
        {"dos", "one\r\ntwo\n", {"one", "two"}, "dos", 1},
        {"unix,dos,mac", "one\rtwo\r", {"one", "two"}, "mac", 1},
        {"unix,mac", "a\rb\rc\nd\r", {"a", "b", "c\r" "d"}, "mac", 1},
        // a CTRL-Z ending a dos file is dropped
        {"unix,dos", "one\r\n\x1a", {"one"}, "dos", 1},
        {"unix,dos", "", {""}, "unix", 1},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(std::string(c.ffs) + " / " + c.bytes);
        opt_global.p_ffs = (char_u *)c.ffs;
        ASSERT_EQ(load(put("f", c.bytes)), OK);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_STREQ((const char *)buf->p_fileformat, c.fileformat);
        EXPECT_EQ(buf->p_endofline, c.eol);
        buf_wipe_out(buf, 0);
        // Cleared so that TearDown does not look at the wiped buffer.
        buf = nullptr;
    }
}

TEST_F(ReadFixture, NulBytesAreHeldAsLineFeeds)
{
    // The length 6 is needed because a string built from the bare literal would stop at the first
    // NUL, after "a".
    ASSERT_EQ(load(put("nul", std::string("a\0b\n\0\n", 6))), OK);
    EXPECT_EQ(lines(), (std::vector<std::string>{"a\nb", "\n"}));
}

// Lines longer than one read, and than an ordinary block holds, come in
// whole.
TEST_F(ReadFixture, LongLinesAreReadWhole)
{
    std::string longline(40000, 'x'), wide(300000, 'y');
    // The short lines around the long ones show that nothing spills over into a neighbour.
    ASSERT_EQ(load(put("long", "a\n" + longline + "\n" + wide + "\nb\n")), OK);
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", longline, wide, "b"}));
}

TEST_F(ReadFixture, NewFileDirectoryAndUnreadableFile)
{
    // A name without a file is no failure: the load succeeds with one empty line and marks the
    // buffer as new.
    ASSERT_EQ(load(dir + "/missing"), OK);
    EXPECT_TRUE(buf->flags & BF_NEW);
    EXPECT_EQ(lines(), (std::vector<std::string>{""}));
    buf_wipe_out(buf, 0);

    EXPECT_EQ(load(dir), FAIL);
    EXPECT_TRUE(buf->p_readonly);
    buf_wipe_out(buf, 0);

    std::string path = put("secret", "x\n");
    chmod(path.c_str(), 0);
    // Root can read a file whatever its mode, so the refusal is only expected for other users.
    if (geteuid() != 0) {
        EXPECT_EQ(load(path), FAIL);
        EXPECT_TRUE(buf->p_readonly);
    }
}

TEST_F(ReadFixture, DeviceReadsWhatItGives)
{
    ASSERT_EQ(load("/dev/null"), OK);
    EXPECT_EQ(lines(), (std::vector<std::string>{""}));
    // The device exists, so the buffer is not new even though it gave no text.
    EXPECT_FALSE(buf->flags & BF_NEW);
}

TEST_F(ReadFixture, ReadOnlyFileSetsReadonly)
{
    std::string path = put("ro", "x\n");
    chmod(path.c_str(), 0444);
    ASSERT_EQ(load(path), OK);
    if (geteuid() != 0) {
        EXPECT_TRUE(buf->p_readonly);
    }
    EXPECT_EQ(buf->file_size_low, 2);
}

TEST_F(ReadFixture, InterruptedLoadKeepsAPartAndSaysSo)
{
    std::string text;
    // The numbers with their line feeds make 588890 bytes, enough that the interrupt takes effect
    // before the end.
    for (int i = 0; i < 100000; i++)
        text += std::to_string(i) + "\n";
    int r = load(put("big", text), 1);
    // Reset before the first assertion, because a failing ASSERT_EQ leaves the test at once and
    // the flag would stay set for later tests.
    interrupt_flag = 0;
    ASSERT_EQ(r, OK);
    EXPECT_GT(buf->line_store.line_count, 1);
    EXPECT_LT(buf->line_store.line_count, 100000);
    EXPECT_TRUE(buf->flags & BF_READ_INTERRUPTED);
    EXPECT_TRUE(buf->p_readonly);
    buf_wipe_out(buf, 0);
    // A complete load afterwards must not inherit the mark of the interrupted one.
    ASSERT_EQ(load(put("small", "a\n")), OK);
    EXPECT_FALSE(buf->flags & BF_READ_INTERRUPTED);
}

// File times differ when more than a second apart, also for times far
// apart and past 2038 (kept in 32 bits).
TEST(FileTimes, DifferByMoreThanOneSecond)
{
    const struct {
        int64_t t1, t2;
        int differs;
    } cases[] = {
        {1000, 1001, 0},
        {1001, 1000, 0},
        {1000, 1002, 1},
        {INT32_MAX, -5, 1},  // far apart: no overflow
        {-5, INT32_MAX, 1},
        {INT32_MIN, 0, 1},
        {INT32_MAX, static_cast<int64_t>(INT32_MAX) + 1, 0},  // the second after 2038-01-19
        {4102444800, 4102444800, 0},                           // 2100
        {4102444800, 4102444803, 1},
    };
    // The casts wrap late times to negative values: 4102444800 becomes -192522496, and the second
    // after INT32_MAX becomes INT32_MIN yet must still count as one second away. INT32_MAX and -5
    // lie 2147483652 apart, more than a signed 32-bit difference can hold.
    for (const auto &c : cases)
        EXPECT_EQ(time_differs(static_cast<int32_t>(c.t1), static_cast<int32_t>(c.t2)), c.differs)
            << c.t1 << " " << c.t2;
}

TEST(ReadMessage, TagsAndCounts)
{
    // The records are filled by position, so reordering the fields of read_info_rec changes what
    // these rows mean. The flags before the line-end format select readonly, noeol, CR missing,
    // long lines split and READ ERRORS in that order; after it come the line count, the character
    // count and the crypted flag. The unix format adds no tag.
    struct {
        read_info_rec ri;
        const char *want;
    } cases[] = {
        {{0, 0, 0, 0, 0, EOL_UNIX, 3, 40, 0}, "\"name\" 3L, 40C"},
        {{0, 1, 0, 0, 0, EOL_UNIX, 2, 7, 0}, "\"name\" [noeol] 2L, 7C"},
        {{1, 0, 0, 0, 0, EOL_DOS, 1, 5, 0}, "\"name\" [readonly][dos] 1L, 5C"},
        {{0, 0, 1, 1, 1, EOL_MAC, 0, 0, 0}, "\"name\" [CR missing][long lines split][READ ERRORS][mac] 0L, 0C"},
        {{0, 0, 0, 0, 0, EOL_UNIX, 1, 4, 1}, "\"name\" [crypted] 1L, 4C"},
    };
    // The short forms come from 'shortmess' at its default, whatever an
    // earlier test in this process left there.
    char_u *saved_shm = opt_global.p_shm;
    opt_global.p_shm = const_cast<char_u *>(reinterpret_cast<const char_u *>("filnxtToO"));
    for (auto &c : cases) {
        char_u msg[IO_BUFFER_SIZE];
        file_read_message_build(msg, sizeof msg, (const char_u *)"name", nullptr, &c.ri);
        EXPECT_STREQ((const char *)msg, c.want);
    }
    opt_global.p_shm = saved_shm;
}

}  // namespace
