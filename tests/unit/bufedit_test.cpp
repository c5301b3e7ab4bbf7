// The buffer list and editing files in a window: numbering, reuse of the
// empty buffer, the abandon checks, files changed outside the editor and
// the file-name services.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "core/memory.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "scratch_buffer.h"

namespace {

struct EditFixture : ::testing::Test {
    std::string dir;
    window_rec win{};
    int16_t saved_hid = opt_global.p_hid, saved_ar = opt_global.p_ar;

    void SetUp() override
    {
        char templ[] = "/tmp/jubedit.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        current_window = window_state.first_window = window_state.last_window = &win;
        buffer_rec *first = buf_find_or_create(nullptr, nullptr, 0, BLN_LISTED);
        ASSERT_NE(first, nullptr);
        current_buffer = first;
        win_set_buffer(&win, first);
        first->window_count = 1;
        win.cursor.lnum = 1;
    }
    void TearDown() override
    {
        scratch_buffer_close(nullptr);
        opt_clear_win_strings(&win.options);   // the window took option values
        opt_global.p_hid = saved_hid;
        opt_global.p_ar = saved_ar;
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string put(const std::string &name, const std::string &bytes)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    int edit(const std::string &path, int flags = 0)
    {
        return edit_file_in_window(0, (const char_u *)path.c_str(), (const char_u *)path.c_str(),
                                   nullptr, 0, flags);
    }
    static std::string line(linenr_t l) { return (const char *)ml_get(current_buffer, l, 0); }
};

TEST_F(EditFixture, EditingReusesTheEmptyBufferAndLoadsTheFile)
{
    int number = current_buffer->number;
    ASSERT_EQ(edit(put("a", "  alpha\nbeta\n")), OK);
    EXPECT_EQ(current_buffer->number, number);
    EXPECT_EQ(current_buffer->line_store.line_count, 2);
    EXPECT_EQ(line(1), "  alpha");
    EXPECT_EQ(win.cursor.col, 2);  // on the first non-blank
    EXPECT_EQ(current_buffer->modified, 0);
}

TEST_F(EditFixture, ChangedBufferIsNotAbandonedWithoutForce)
{
    std::string a = put("a", "alpha\n"), b = put("b", "beta\n");
    ASSERT_EQ(edit(a), OK);
    buffer_rec *abuf = current_buffer;
    abuf->modified = 1;
    EXPECT_EQ(edit(b), FAIL);  // E37
    EXPECT_EQ(current_buffer, abuf);
    EXPECT_EQ(edit_file_if_abandonable(0, (const char_u *)b.c_str(), nullptr, 0, 0, 0), 2);

    // With 'hidden' the changed buffer stays loaded in the background.
    opt_global.p_hid = 1;
    EXPECT_EQ(edit_file_if_abandonable(0, (const char_u *)b.c_str(), nullptr, 0, 0, 0), -1);
    EXPECT_EQ(line(1), "beta");
    EXPECT_NE(abuf->line_store.block_file, nullptr);
    EXPECT_EQ(win.alternate_buffer, abuf->number);

    // Back to it: its text and changed state are kept.
    ASSERT_EQ(edit(a, ECMD_HIDE), OK);
    EXPECT_EQ(current_buffer, abuf);
    EXPECT_EQ(abuf->modified, 1);

    // "!" drops the changes.
    opt_global.p_hid = 0;
    ASSERT_EQ(edit(b, ECMD_FORCEIT), OK);
    EXPECT_EQ(abuf->line_store.block_file, nullptr);
    EXPECT_TRUE(buf_exists(abuf));
}

TEST_F(EditFixture, StandardInputIsReadAndItsFormatApplied)
{
    const struct {
        std::string bytes;
        const char *lines[3];
        const char *ff;
        int eol;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b", nullptr}, "dos", 1},
        {"x\ny", {"x", "y", nullptr}, "unix", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string path = put("stdin", c.bytes);
        int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(dup2(fd, 0), 0);
        close(fd);
        buffer_rec *buf = buf_find_or_create(nullptr, nullptr, 0, BLN_LISTED);
        current_buffer = buf;
        win_set_buffer(&win, buf);
        ASSERT_EQ(buf_load_current(1, nullptr), OK);
        int n = 0;
        for (; c.lines[n] != nullptr; n++)
            EXPECT_EQ(line(n + 1), c.lines[n]);
        EXPECT_EQ(buf->line_store.line_count, n);
        EXPECT_STREQ((const char *)buf->p_fileformat, c.ff);
        EXPECT_EQ(buf->p_endofline, c.eol);
        EXPECT_EQ(buf->modified, 1);
    }
}

TEST_F(EditFixture, BufferNumbers)
{
    buffer_rec *b2 = buf_find_or_create((const char_u *)"/x/two", nullptr, 0, BLN_LISTED);
    buffer_rec *b3 = buf_find_or_create((const char_u *)"/x/three", nullptr, 0, BLN_LISTED);
    EXPECT_EQ(b2->number, 2);
    EXPECT_EQ(b3->number, 3);
    // The same name gives the same buffer.
    EXPECT_EQ(buf_find_or_create((const char_u *)"/x/two", nullptr, 0, 0), b2);
    EXPECT_EQ(buf_find_by_number(3), b3);
    // Wiping the newest buffer hands its number out again; an older one not.
    buf_wipe_out(b3, 0);
    EXPECT_EQ(buf_find_or_create((const char_u *)"/x/four", nullptr, 0, 0)->number, 3);
    buf_wipe_out(b2, 0);
    EXPECT_EQ(buf_find_or_create((const char_u *)"/x/five", nullptr, 0, 0)->number, 4);
    // After the numbers ran out they restart at 1, skipping those in use.
    buffer_state.next_buffer_number = INT32_MAX;
    EXPECT_EQ(buf_find_or_create((const char_u *)"/x/six", nullptr, 0, 0)->number, INT32_MAX);
    buffer_rec *wrapped = buf_find_or_create((const char_u *)"/x/seven", nullptr, 0, 0);
    EXPECT_EQ(wrapped->number, 2);
    EXPECT_EQ(buf_find_by_number(2), wrapped);
}

TEST_F(EditFixture, NoBufferNumberFree)
{
    // Every number held: no buffer is made (W14 each time, at once), the
    // list stays as it was; a number wiped out is taken again.
    buffer_state.buffer_number_max = 32767;
    std::vector<buffer_rec *> made;
    uint32_t failures = buf_number_failures();
    for (buffer_rec *b; (b = buf_find_or_create(nullptr, nullptr, 0, 0)) != nullptr;) {
        made.push_back(b);
        ASSERT_LT(made.size(), 40000u);
    }
    EXPECT_EQ(buf_number_failures(), failures + 1);
    int count = 0;
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        ++count;
    EXPECT_EQ(count, 32767);
    EXPECT_EQ(buf_find_or_create((const char_u *)"/x/more", nullptr, 0, BLN_LISTED), nullptr);
    EXPECT_EQ(buf_number_failures(), failures + 2);
    EXPECT_EQ(buf_index_find((const char_u *)"/x/more"), nullptr);
    int freed = made[100]->number;
    buf_wipe_out(made[100], 0);
    buffer_rec *again = buf_find_or_create((const char_u *)"/x/again", nullptr, 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->number, freed);
    EXPECT_EQ(buf_find_or_create(nullptr, nullptr, 0, 0), nullptr);
}

TEST_F(EditFixture, FilesChangedOutsideTheEditor)
{
    std::string a = put("a", "one\ntwo\nthree\n");
    ASSERT_EQ(edit(a), OK);
    buffer_rec *buf = current_buffer;
    struct utimbuf old_time = {1000000, 1000000};

    // Only the time changed: nothing to say.
    utime(a.c_str(), &old_time);
    buf->file_mtime = 1000000;
    old_time.modtime = 2000000;
    utime(a.c_str(), &old_time);
    EXPECT_EQ(buf_check_file_changed(0, buf), 1);
    EXPECT_EQ(buf->file_mtime, 2000000);
    EXPECT_EQ(buf_check_file_changed(0, buf), 0);

    // With 'autoread' a changed file is read again; the cursor is clamped.
    opt_global.p_ar = 1;
    win.cursor.lnum = 3;
    put("a", "uno\n");
    old_time.modtime = 3000000;
    utime(a.c_str(), &old_time);
    EXPECT_EQ(buf_check_file_changed(0, buf), 1);
    EXPECT_EQ(buf->line_store.line_count, 1);
    EXPECT_EQ(line(1), "uno");
    EXPECT_EQ(win.cursor.lnum, 1);
    EXPECT_EQ(buf->modified, 0);

    // A deleted file gives E211.
    opt_global.p_ar = 0;
    unlink(a.c_str());
    EXPECT_EQ(buf_check_file_changed(0, buf), 2);

    // A new file created later is reported once (W13).
    std::string n = dir + "/new";
    ASSERT_EQ(edit(n, ECMD_FORCEIT), OK);
    EXPECT_TRUE(current_buffer->flags & BF_NEW);
    put("new", "x\n");
    EXPECT_EQ(buf_check_file_changed(0, current_buffer), 1);
    EXPECT_EQ(buf_check_file_changed(0, current_buffer), 0);
}

TEST_F(EditFixture, ReloadKeepsTheTextWhenTheFileCannotBeRead)
{
    std::string a = put("a", "keep\nme\n");
    ASSERT_EQ(edit(a), OK);
    buffer_rec *buf = current_buffer;
    unlink(a.c_str());
    mkdir(a.c_str(), 0700);  // reading a directory fails
    buf_reload_from_file(buf->file_mode, buf);
    ASSERT_EQ(buf->line_store.line_count, 2);
    EXPECT_EQ(line(1), "keep");
    EXPECT_EQ(line(2), "me");
}

TEST(BackupAndTempNames, NamesTempFilesAndMoving)
{
    char_u *n = name_with_extension((const char_u *)"/d/readme.txt", (const char_u *)"~");
    EXPECT_STREQ((const char *)n, "/d/readme.txt~");
    mem_free(n);
    EXPECT_STREQ((const char *)path_after_directory((const char_u *)"/a/b/c", (const char_u *)"/a"),
                 "b/c");
    EXPECT_EQ(path_after_directory((const char_u *)"/ab/c", (const char_u *)"/a"), nullptr);

    // Temporary files are new, private and inside one private directory.
    char_u *t1 = os_temp_file_name();
    char_u *t2 = os_temp_file_name();
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_STRNE((const char *)t1, (const char *)t2);
    struct stat st;
    ASSERT_EQ(stat((const char *)t1, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(os_temp_dir(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Moving over an existing target replaces it; a missing source fails
    // and leaves the target.
    std::ofstream((const char *)t1) << "new";
    std::ofstream((const char *)t2) << "old";
    EXPECT_EQ(file_rename_or_copy(t1, t2), 0);
    std::ifstream in((const char *)t2);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "new");
    EXPECT_EQ(file_rename_or_copy(t1, t2), -1);
    EXPECT_EQ(stat((const char *)t2, &st), 0);
    mem_free(t1);
    mem_free(t2);
    os_temp_dir_remove();
}

}  // namespace
