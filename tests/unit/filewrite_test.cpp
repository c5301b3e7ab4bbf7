// Writing buffers to files: the bytes written for each line-end format,
// NUL bytes and missing final line ends, backups, 'patchmode', appending,
// and that a failed write leaves the old file in place.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "excmd/source.h"
#include "headless_gui.h"
#include "host/host.h"
#include "host/host_state.h"
#include "platform/gui.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/fileread.h"
#include "storage/filewrite.h"
#include "storage/linestore.h"

namespace {

struct WriteFixture : ::testing::Test {
    std::string dir;
    buffer_rec *buf = nullptr;
    char_u *saved_ffs = opt_global.p_ffs, *saved_bkc = opt_global.p_bkc, *saved_pm = opt_global.p_pm, *saved_bdir = opt_global.p_bdir;
    int16_t saved_bk = opt_global.p_bk, saved_wb = opt_global.p_wb;

    void SetUp() override
    {
        char templ[] = "/tmp/jubwrite.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        opt_global.p_bdir = (char_u *)".";
    }
    void TearDown() override
    {
        if (buf != nullptr && buf_exists(buf))
            buf_wipe_out(buf, 0);
        current_buffer = nullptr;
        opt_global.p_ffs = saved_ffs;
        opt_global.p_bkc = saved_bkc;
        opt_global.p_pm = saved_pm;
        opt_global.p_bdir = saved_bdir;
        opt_global.p_bk = saved_bk;
        opt_global.p_wb = saved_wb;
        std::string cmd = "chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string put(const std::string &name, const std::string &bytes)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string get(const std::string &path)
    {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    static bool exists(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    void load(const std::string &path)
    {
        if (buf != nullptr && buf_exists(buf))
            buf_wipe_out(buf, 0);
        buf = buf_find_or_create((const char_u *)path.c_str(), (const char_u *)path.c_str(), 0,
                                 BLN_LISTED);
        ASSERT_NE(buf, nullptr);
        current_buffer = buf;
        ASSERT_TRUE(ml_create(buf));
        ASSERT_EQ(file_read_into_buffer(0, 0, MAXLNUM, nullptr, READ_NEW, buf->short_name,
                                        buf->full_name),
                  OK);
    }
    int write_to(const std::string &path, int append = 0, int force = 0)
    {
        return file_write_lines(1, buf->line_store.line_count, append, 0, 1, force, nullptr,
                                (const char_u *)path.c_str(), (const char_u *)path.c_str(), buf);
    }
};

TEST_F(WriteFixture, WrittenBytesEqualTheFileRead)
{
    const char *ffs_list[] = {"unix,dos", "unix,dos,mac"};
    const std::string files[] = {
        "one\ntwo\n", "one\r\ntwo\r\n", "one\rtwo\r", std::string("a\0b\n\0\n", 6),
        "x\n" + std::string(20000, 'y') + "\n", "",
    };
    for (const char *ffs : ffs_list) {
        opt_global.p_ffs = (char_u *)ffs;
        for (const std::string &bytes : files) {
            if (bytes == "one\rtwo\r" && std::string(ffs) == "unix,dos")
                continue;  // without mac a CR is text: one line without a line end
            SCOPED_TRACE(std::string(ffs) + ": " + bytes.substr(0, 20));
            load(put("in", bytes));
            ASSERT_EQ(write_to(dir + "/out"), OK);
            EXPECT_EQ(get(dir + "/out"), bytes.empty() ? "" : bytes);
            unlink((dir + "/out").c_str());
        }
    }
}

TEST_F(WriteFixture, MissingFinalLineEnd)
{
    // Without 'binary' the last line gets its line end; with it the file
    // is written back as it was.
    load(put("in", "a\nb"));
    EXPECT_EQ(buf->p_endofline, 0);
    ASSERT_EQ(write_to(dir + "/out"), OK);
    EXPECT_EQ(get(dir + "/out"), "a\nb\n");
    buf->p_binary = 1;
    ASSERT_EQ(write_to(dir + "/out2"), OK);
    EXPECT_EQ(get(dir + "/out2"), "a\nb");
}

TEST_F(WriteFixture, FormatOfTheBufferDecidesTheLineEnds)
{
    load(put("in", std::string("a\rb\nc\0\n", 7)));
    buffer_rec *b = buf;
    char_u *old = b->p_fileformat;
    b->p_fileformat = (char_u *)"dos";
    ASSERT_EQ(write_to(dir + "/dos"), OK);
    EXPECT_EQ(get(dir + "/dos"), std::string("a\rb\r\nc\0\r\n", 9));
    b->p_fileformat = (char_u *)"mac";
    ASSERT_EQ(write_to(dir + "/mac"), OK);
    EXPECT_EQ(get(dir + "/mac"), std::string("a\nb\rc\0\r", 7));
    b->p_fileformat = old;
}

TEST_F(WriteFixture, AppendAndPartialWrite)
{
    load(put("in", "1\n2\n3\n"));
    std::string target = dir + "/t";
    EXPECT_EQ(write_to(target, 1), FAIL);  // E212: no file to append to
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(write_to(target, 1, 1), OK);
    EXPECT_EQ(write_to(target, 1), OK);
    EXPECT_EQ(get(target), "1\n2\n3\n1\n2\n3\n");
    EXPECT_EQ(file_write_lines(2, 3, 0, 0, 0, 0, nullptr, (const char_u *)target.c_str(),
                               nullptr, buf),
              OK);
    EXPECT_EQ(get(target), "2\n3\n");
}

TEST_F(WriteFixture, BackupsAndPatchmode)
{
    std::string path = put("f.txt", "old\n");
    load(path);
    ASSERT_TRUE(ml_set_line(1, (char_u *)"new", 1));
    buf->modified = 1;

    // 'writebackup' only: the backup is made and deleted again.
    opt_global.p_bk = 0;
    opt_global.p_wb = 1;
    ASSERT_EQ(write_to(path), OK);
    EXPECT_EQ(get(path), "new\n");
    EXPECT_FALSE(exists(path + "~"));
    EXPECT_EQ(buf->modified, 0);

    // 'backup' keeps the previous version, by copy or by rename.
    const char *modes[] = {"yes", "no"};
    for (const char *bkc : modes) {
        SCOPED_TRACE(bkc);
        opt_global.p_bk = 1;
        opt_global.p_bkc = (char_u *)bkc;
        put("f.txt", "before\n");
        ASSERT_EQ(write_to(path), OK);
        EXPECT_EQ(get(path + "~"), "before\n");
        EXPECT_EQ(get(path), "new\n");
    }

    // An existing backup is left alone when 'backup' is off.
    opt_global.p_bk = 0;
    opt_global.p_bkc = (char_u *)"yes";
    put("f.txt~", "keep\n");
    ASSERT_EQ(write_to(path), OK);
    EXPECT_EQ(get(path + "~"), "keep\n");

    // 'backupskip' names files that get no backup.
    opt_global.p_bk = 1;
    unlink((path + "~").c_str());
    char_u *saved_bsk = opt_global.p_bsk;
    opt_global.p_bsk = (char_u *)"/nowhere/*,*.txt";
    ASSERT_EQ(write_to(path), OK);
    EXPECT_FALSE(exists(path + "~"));
    opt_global.p_bsk = saved_bsk;
    opt_global.p_bk = 0;

    // 'patchmode' keeps the first version only.
    opt_global.p_pm = (char_u *)".orig";
    put("f.txt", "first\n");
    ASSERT_EQ(write_to(path), OK);
    put("f.txt", "second\n");
    ASSERT_EQ(write_to(path), OK);
    EXPECT_EQ(get(path + ".orig"), "first\n");
}

TEST_F(WriteFixture, BackupGoesToTheFirstUsableBackupdirEntry)
{
    // Entries: an absolute directory, "./sub" beside the file, "." the
    // file's own directory; one that cannot be used is passed over.
    std::string path = put("f.txt", "old\n");
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/abs").c_str(), 0700), 0);
    load(path);
    opt_global.p_bk = 1;
    struct Case {
        std::string bdir, backup;
    } cases[] = {
        {"/nonexistent/dir,.", path + "~"},
        {"./sub", dir + "/sub/f.txt~"},
        {"/nonexistent/dir," + dir + "/abs/", dir + "/abs/f.txt~"},
    };
    const char *modes[] = {"yes", "no"};
    for (const char *bkc : modes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(bkc) + " " + c.bdir);
            opt_global.p_bkc = (char_u *)bkc;
            opt_global.p_bdir = (char_u *)c.bdir.c_str();
            put("f.txt", "before\n");
            ASSERT_EQ(write_to(path), OK);
            EXPECT_EQ(get(c.backup), "before\n");
            EXPECT_EQ(get(path), "old\n");
            unlink(c.backup.c_str());
        }
    }
    // No entry usable: the write is refused unless forced.
    opt_global.p_bdir = (char_u *)"/nonexistent/dir";
    put("f.txt", "before\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_to(path), FAIL);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(get(path), "before\n");
    EXPECT_EQ(write_to(path, 0, 1), OK);
    EXPECT_EQ(get(path), "old\n");
}

TEST_F(WriteFixture, LinksStayLinks)
{
    // Writing through a symbolic link or to a file with another hard link
    // changes the file they share, also when backups are made by moving.
    opt_global.p_bkc = (char_u *)"no";
    opt_global.p_wb = 1;
    std::string target = put("target", "old\n");
    std::string sym = dir + "/sym", hard = dir + "/hard";
    ASSERT_EQ(symlink(target.c_str(), sym.c_str()), 0);
    ASSERT_EQ(link(target.c_str(), hard.c_str()), 0);
    load(put("in", "new\n"));
    ASSERT_EQ(write_to(sym), OK);
    struct stat st;
    ASSERT_EQ(lstat(sym.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get(target), "new\n");
    put("in2", "newer\n");
    load(dir + "/in2");
    ASSERT_EQ(write_to(hard), OK);
    EXPECT_EQ(get(target), "newer\n");
}

TEST_F(WriteFixture, ReadOnlyDirectoryAndDeviceTargets)
{
    load(put("in", "x\n"));
    EXPECT_EQ(write_to(dir), FAIL);
    // A device is written without a backup or a change of its mode.
    opt_global.p_bk = 1;
    EXPECT_EQ(write_to("/dev/null"), OK);
    EXPECT_FALSE(exists("/dev/null~"));
    opt_global.p_bk = 0;
    std::string ro = put("ro", "keep\n");
    chmod(ro.c_str(), 0444);
    if (geteuid() != 0) {
        EXPECT_EQ(write_to(ro), FAIL);
        EXPECT_EQ(get(ro), "keep\n");
    }
}

TEST_F(WriteFixture, FailedWriteLeavesTheOldFile)
{
    // A size limit makes the write fail halfway.
    std::string big(100000, 'z');
    load(put("in", big + "\n"));
    const char *modes[] = {"yes", "no"};
    for (const char *bkc : modes) {
        SCOPED_TRACE(bkc);
        opt_global.p_bkc = (char_u *)bkc;
        opt_global.p_wb = 1;
        std::string target = put("target", "original\n");
        struct rlimit old_lim, lim;
        getrlimit(RLIMIT_FSIZE, &old_lim);
        lim = old_lim;
        lim.rlim_cur = 50000;
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &lim);
        int r = write_to(target);
        setrlimit(RLIMIT_FSIZE, &old_lim);
        signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(r, FAIL);
        EXPECT_EQ(get(target), "original\n");
        // a copied backup stays as a second copy; a moved one went back
        if (std::string(bkc) == "yes")
            EXPECT_EQ(get(target + "~"), "original\n");
        else
            EXPECT_FALSE(exists(target + "~"));
        unlink((target + "~").c_str());
    }
}

TEST_F(WriteFixture, NothingIsWrittenFromTheSandbox)
{
    load(put("in", "text\n"));
    ++sandbox_depth;
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_to(dir + "/new"), FAIL);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    --sandbox_depth;
    EXPECT_FALSE(exists(dir + "/new"));
}

TEST_F(WriteFixture, KeySetWritesTheHeaderAndNoPlainText)
{
    load(put("in", "secret text\n"));
    char_u *saved_key = buf->p_key;
    buf->p_key = (char_u *)"password";
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_to(dir + "/new"), OK);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    buf->p_key = saved_key;
    std::string written = get(dir + "/new");
    EXPECT_EQ(written.substr(0, 12), "JubCrypt~01!");
    EXPECT_EQ(written.size(), 12u + 12u);
    EXPECT_EQ(written.find("secret"), std::string::npos);
}

// The question before closing: a buffer whose load was interrupted holds
// only a part of its file, so its default answer is No; otherwise Yes.
TEST_F(WriteFixture, SaveQuestionAfterAnInterruptedLoadDefaultsToNo)
{
    HeadlessGui gui;
    for (int interrupted : {1, 0}) {
        SCOPED_TRACE(interrupted);
        std::string path = put("in", "1\n2\n3\n");
        load(path);
        ml_remove_line(3, 0);
        buf->modified = 1;
        if (interrupted)
            buf->flags |= BF_READ_INTERRUPTED;
        host_script_set_text("dialog default\n");
        while (host_script_step())
            ;
        testing::internal::CaptureStderr();
        buf_ask_save_changes(0, buf);
        (msg_plain_flush(), testing::internal::GetCapturedStderr());
        EXPECT_EQ(get(path), interrupted ? "1\n2\n3\n" : "1\n2\n");
        EXPECT_EQ(buf->modified, 0);
    }
}

}  // namespace
