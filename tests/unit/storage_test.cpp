// Unit tests of the block file, the line store, byte offsets, swap files
// and recovery, against a plain vector-of-strings model of the text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/msgscroll.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "core/option_intern.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "storage/blockfile.h"
#include "storage/fileread.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/recover.h"
#include "storage/swapfmt.h"
#include "storage/swapname.h"

namespace {

char_u *U(const char *s) { return reinterpret_cast<char_u *>(const_cast<char *>(s)); }
const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// A temporary directory with one buffer whose file lives in it.
class StorageTest : public ::testing::Test {
protected:
    std::string dir;
    buffer_rec buf{};
    std::vector<std::string> model{""};

    void SetUp() override
    {
        char tmpl[] = "/tmp/jubstoreXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Swap files beside the edited file, and the usual memory limits.
        opt_set_value_by_name(0, OPT_GLOBAL, U("."), U("directory"));
        opt_set_value_by_name(200, OPT_GLOBAL, nullptr, U("updatecount"));
        opt_set_value_by_name(256, OPT_GLOBAL, nullptr, U("maxmem"));
        opt_set_value_by_name(5120, OPT_GLOBAL, nullptr, U("maxmemtot"));
        std::string file = dir + "/file.txt";
        init_buffer(&buf, file);
        buffer_state.buffer_list_head = buffer_state.buffer_list_tail = &buf;
        current_buffer = &buf;
        ASSERT_EQ(ml_create(&buf), 1);
    }

    void TearDown() override
    {
        ml_close_buffer(&buf, 1);
        free_names(&buf);
        current_buffer = nullptr;
        buffer_state.buffer_list_head = buffer_state.buffer_list_tail = nullptr;
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    static void init_buffer(buffer_rec *b, const std::string &name)
    {
        *b = buffer_rec{};
        b->p_swapfile = 1;
        b->p_endofline = 1;
        b->p_fileformat = str_dup(U("unix"));  // a read may replace it
        b->full_name = str_dup(U(name.c_str()));
        b->display_name = b->full_name;   // a name the buffer shows, not owned
    }

    static void free_names(buffer_rec *b)
    {
        buf_index_remove(b);  // recovery filed it by name: the record goes away
        mem_free(b->full_name);
        mem_free(b->short_name);
        mem_free(b->p_fileformat);
        b->p_fileformat = nullptr;
        b->full_name = b->short_name = b->display_name = nullptr;
        mem_free(b->jump_windows);  // the windows whose jumps name it
        b->jump_windows = nullptr;
        b->jump_window_count = b->jump_window_room = 0;
    }

    std::string swap_name() const
    {
        bf_file_rec *bf = buf.line_store.block_file;
        return bf != nullptr && bf->name != nullptr ? C(bf->name) : "";
    }

    // Model operations, mirrored into the line store.
    void insert_after(linenr_t lnum, const std::string &text)
    {
        ASSERT_EQ(ml_insert_line(lnum, U(text.c_str()), 0, 0), 1);
        if (model.size() == 1 && model[0].empty() && (buf.line_store.flags & ML_EMPTY) == 0 && empty_model)
            empty_model = false;
        model.insert(model.begin() + lnum, text);
    }
    void replace(linenr_t lnum, const std::string &text)
    {
        ASSERT_EQ(ml_set_line(lnum, U(text.c_str()), 1), 1);
        model[lnum - 1] = text;
    }
    void remove(linenr_t lnum)
    {
        ASSERT_EQ(ml_remove_line(lnum, 0), 1);
        model.erase(model.begin() + (lnum - 1));
        if (model.empty())
            model.push_back("");
    }
    bool empty_model = true;

    // Every line, the count and the byte offsets agree with the model.
    void check_model(buffer_rec *b)
    {
        ASSERT_EQ(b->line_store.line_count, static_cast<linenr_t>(model.size()));
        int32_t off = 0;
        for (size_t i = 0; i < model.size(); i++) {
            ASSERT_STREQ(C(ml_get(b, static_cast<linenr_t>(i + 1), 0)), model[i].c_str()) << "line " << i + 1;
        }
        for (size_t i = 0; i < model.size(); i += 1 + model.size() / 50) {
            int32_t expect = 0;
            for (size_t k = 0; k < i; k++)
                expect += static_cast<int32_t>(model[k].size()) + 1;
            ASSERT_EQ(ml_line_byte_offset(b, static_cast<linenr_t>(i + 1), nullptr), expect) << "line " << i + 1;
            int32_t boff = expect + static_cast<int32_t>(model[i].size() / 2);
            ASSERT_EQ(ml_line_byte_offset(b, 0, &boff), static_cast<linenr_t>(i + 1));
            ASSERT_EQ(boff, static_cast<int32_t>(model[i].size() / 2));
        }
        for (auto &l : model)
            off += static_cast<int32_t>(l.size()) + 1;
        ASSERT_EQ(ml_line_byte_offset(b, b->line_store.line_count + 1, nullptr), off);
    }

    // Syncs the swap file as the editor does and recovers it into a second
    // buffer through the recovery command; the text must equal the model.
    void check_recovery() { check_recovery_named(dir + "/file.txt"); }

    void check_recovery_named(const std::string &file_name)
    {
        ml_flush_all_swap(0, 0);
        std::string sname = swap_name();
        ASSERT_FALSE(sname.empty());
        buffer_rec rb;
        std::string out = recover_into(&rb, sname);
        EXPECT_NE(out.find("Recovery completed"), std::string::npos) << out;
        EXPECT_STREQ(C(rb.full_name), file_name.c_str());
        ASSERT_EQ(rb.line_store.line_count, static_cast<linenr_t>(model.size()));
        for (size_t i = 0; i < model.size(); i++)
            ASSERT_STREQ(C(ml_get(&rb, static_cast<linenr_t>(i + 1), 0)), model[i].c_str()) << "line " << i + 1;
        ml_close_buffer(&rb, 1);
        free_names(&rb);
    }

    // Recovers the swap file swap into rb (made here) as the recovery
    // command does; returns what it wrote to standard error.
    std::string recover_into(buffer_rec *rb, const std::string &swap)
    {
        *rb = buffer_rec{};
        init_buffer(rb, swap);
        rb->p_swapfile = 0;
        buffer_rec *saved = current_buffer;
        current_buffer = rb;
        testing::internal::CaptureStderr();
        swap_recover_buffer();
        std::string out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
        current_buffer = saved;
        return out;
    }
};

std::string make_line(std::mt19937 &rng, int maxlen)
{
    std::uniform_int_distribution<int> len(0, maxlen), ch('a', 'z');
    std::string s(static_cast<size_t>(len(rng)), 'x');
    for (auto &c : s)
        c = static_cast<char>(ch(rng));
    return s;
}

TEST_F(StorageTest, NewStoreHoldsOneEmptyLineAndRejectsBadNumbers)
{
    EXPECT_EQ(buf.line_store.line_count, 1);
    EXPECT_TRUE(buf.line_store.flags & ML_EMPTY);
    EXPECT_STREQ(C(ml_get(&buf, 1, 0)), "");
    insert_after(1, "second");
    EXPECT_STREQ(C(ml_get(&buf, 0, 0)), "");  // line 0 reads as line 1
    testing::internal::CaptureStderr();
    EXPECT_STREQ(C(ml_get(&buf, 3, 0)), "???");
    EXPECT_NE((msg_plain_flush(), testing::internal::GetCapturedStderr()).find("E315"), std::string::npos);
    EXPECT_EQ(ml_insert_line(5, U("x"), 0, 0), 0);
    EXPECT_EQ(ml_set_line(9, U("x"), 1), 0);
    EXPECT_EQ(ml_remove_line(9, 0), 0);
    check_model(&buf);
}

TEST_F(StorageTest, InsertingALineTakenFromTheStoreItself)
{
    for (int i = 0; i < 40; i++)
        insert_after(static_cast<linenr_t>(model.size()), "text " + std::to_string(i));
    for (linenr_t l : {3, 30, 1, 41}) {
        char_u *p = ml_get(&buf, l, 0);  // points into the locked block
        std::string text = C(p);
        ASSERT_EQ(ml_insert_line(l / 2, p, 0, 0), 1);  // its text moves down
        model.insert(model.begin() + (l / 2), text);
    }
    check_model(&buf);
}

TEST_F(StorageTest, DeletingDownToTheEmptyBuffer)
{
    for (int i = 0; i < 500; i++)
        insert_after(static_cast<linenr_t>(model.size()), "line " + std::to_string(i) + std::string(50, 'q'));
    while (model.size() > 1)
        remove(static_cast<linenr_t>(model.size() / 2 + 1));
    check_model(&buf);
    ASSERT_EQ(ml_remove_line(1, 1), 1);  // the only line becomes empty
    model.assign(1, "");
    EXPECT_TRUE(buf.line_store.flags & ML_EMPTY);
    EXPECT_STREQ(C(msg_state.msg_kept_text), "--No lines in buffer--");
    check_model(&buf);
    insert_after(0, "again");
    check_model(&buf);
}

TEST_F(StorageTest, LinesThatGrowAndShrinkAcrossBlockSizes)
{
    for (int i = 0; i < 200; i++)
        insert_after(static_cast<linenr_t>(model.size()), "l" + std::to_string(i));
    // Grow one line by more than 32,768 bytes, then past what an ordinary
    // block holds (a wide block), then shrink it and grow it again.
    for (size_t size : {40000u, 61000u, 300000u, 5u, 33000u, 1000000u, 70000u, 0u}) {
        replace(100, std::string(size, 'g'));
        ml_get(&buf, 1, 0);  // flushes the changed line into its block
        check_model(&buf);
    }
    // A line longer than the store holds is refused before its text is read.
    EXPECT_EQ(ml_insert_line(1, U("x"), ML_MAX_LINE_LEN + 2, 0), 0);
    // Short lines around long ones, in every position.
    insert_after(0, std::string(50000, 'a'));
    insert_after(1, "after-long");
    insert_after(0, "before-long");
    insert_after(2, std::string(45000, 'b'));
    insert_after(3, std::string(200000, 'w'));
    insert_after(4, "after-wide");
    insert_after(3, "before-wide");
    check_model(&buf);
    remove(5);
    check_model(&buf);
    remove(2);
    remove(1);
    check_model(&buf);
}

TEST_F(StorageTest, GlobalMarksSurviveInsertsAndMoves)
{
    for (int i = 0; i < 300; i++)
        insert_after(static_cast<linenr_t>(model.size()), "m" + std::to_string(i));
    for (linenr_t l : {5, 77, 150, 299})
        ml_flag_line(l);
    replace(77, std::string(3000, 'z'));  // moves into another block at the flush
    ml_get(&buf, 1, 0);
    insert_after(10, "new");  // shifts the marks below it by one
    std::vector<linenr_t> got;
    for (linenr_t l; (l = ml_next_marked_line()) != 0;)
        got.push_back(l);
    EXPECT_EQ(got, (std::vector<linenr_t>{5, 78, 151, 300}));
    ml_flag_line(3);
    ml_unflag_all_lines();
    EXPECT_EQ(ml_next_marked_line(), 0);
}

// Every line carries its global-command mark whatever the lengths of the
// lines around it: a long line at every position among short ones, put in
// as a file read does (in order) and by later inserts, every line marked
// and every other one, then lines inserted above and the long line changed.
TEST_F(StorageTest, GlobalMarksBesideLongLinesAtEveryPosition)
{
    const int shorts = 12;
    std::vector<linenr_t> all, odd;
    for (int len : {32767, 32768, 33000, 65535, 65536, 70000}) {
        for (int pos = 0; pos <= shorts; pos++) {
            for (int newfile = 0; newfile <= 1; newfile++) {
                SCOPED_TRACE("length " + std::to_string(len) + " at " + std::to_string(pos) +
                             (newfile ? " read" : " inserted"));
                ml_close_buffer(&buf, 1);
                ASSERT_EQ(ml_create(&buf), 1);
                model.assign(1, "");
                std::vector<std::string> text;
                for (int i = 0; i < shorts; i++)
                    text.push_back("x" + std::to_string(i));
                text.insert(text.begin() + pos, std::string(static_cast<size_t>(len), 'a'));
                if (newfile) {
                    for (size_t i = 0; i < text.size(); i++)
                        ASSERT_EQ(ml_insert_line(static_cast<linenr_t>(i), U(text[i].c_str()), 0, 1), 1);
                    ASSERT_EQ(ml_remove_line(static_cast<linenr_t>(text.size() + 1), 0), 1);
                    model = text;
                } else {
                    // The long line first, the short ones around it after.
                    replace(1, text[static_cast<size_t>(pos)]);
                    for (int i = pos - 1; i >= 0; i--)
                        insert_after(0, text[static_cast<size_t>(i)]);
                    for (size_t i = static_cast<size_t>(pos) + 1; i < text.size(); i++)
                        insert_after(static_cast<linenr_t>(i), text[i]);
                }
                check_model(&buf);
                linenr_t n = static_cast<linenr_t>(model.size());
                all.clear();
                odd.clear();
                for (linenr_t l = 1; l <= n; l++) {
                    all.push_back(l);
                    if (l % 2)
                        odd.push_back(l);
                }
                for (linenr_t l = 1; l <= n; l++)
                    ml_flag_line(l);
                std::vector<linenr_t> got;
                for (linenr_t l; (l = ml_next_marked_line()) != 0;)
                    got.push_back(l);
                EXPECT_EQ(got, all);
                // Odd lines, then a line above them and the long line longer.
                for (linenr_t l : odd)
                    ml_flag_line(l);
                insert_after(0, "top");
                replace(static_cast<linenr_t>(pos + 2), std::string(static_cast<size_t>(len + 1), 'b'));
                ml_get(&buf, 1, 0);
                got.clear();
                for (linenr_t l; (l = ml_next_marked_line()) != 0;)
                    got.push_back(l);
                for (auto &l : odd)
                    l++;
                EXPECT_EQ(got, odd);
                check_model(&buf);
            }
        }
    }
}

TEST_F(StorageTest, PointerBlocksSplitAndRootStaysBlockOne)
{
    std::string line(58, 'p');
    for (int i = 0; i < 25000; i++)
        ASSERT_EQ(ml_insert_line(static_cast<linenr_t>(i), U(line.c_str()), 0, 0), 1);
    ml_find_block(&buf, 0, ML_RELEASE);
    bf_file_rec *bf = buf.line_store.block_file;
    bf_block_rec *root = bf_get(bf, 1, 1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(swap_get16(root->data), SWAP_PTR_ID);
    int32_t child = static_cast<int32_t>(swap_get32(root->data + PB_HEADER_SIZE + PE_BLOCK));
    bf_put(bf, root, 0, 0);
    bf_block_rec *hp = bf_get(bf, child, 1);
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(swap_get16(hp->data), SWAP_PTR_ID);  // two levels now
    bf_put(bf, hp, 0, 0);
    EXPECT_EQ(buf.line_store.line_count, 25001);
    EXPECT_EQ(ml_line_byte_offset(&buf, 25001, nullptr), 25000 * 59);
    EXPECT_EQ(ml_line_byte_offset(&buf, 25002, nullptr), 25000 * 59 + 1);
    // Inserting at the front of a full first block puts the line in a new block.
    ASSERT_EQ(ml_insert_line(0, U("front"), 0, 0), 1);
    EXPECT_STREQ(C(ml_get(&buf, 1, 0)), "front");
    EXPECT_STREQ(C(ml_get(&buf, 2, 0)), line.c_str());
    // Deleting everything frees data and pointer blocks alike.
    for (int i = 0; i < 25001; i++)
        ASSERT_EQ(ml_remove_line(1, 0), 1);
    EXPECT_EQ(buf.line_store.line_count, 1);
    EXPECT_STREQ(C(ml_get(&buf, 1, 0)), "");
}

TEST_F(StorageTest, RandomOperationsMatchTheModel)
{
    std::mt19937 rng(12345);
    for (int step = 0; step < 6000; step++) {
        linenr_t n = static_cast<linenr_t>(model.size());
        int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op < 5) {
            insert_after(std::uniform_int_distribution<linenr_t>(0, n)(rng), make_line(rng, 120));
        } else if (op < 8) {
            replace(std::uniform_int_distribution<linenr_t>(1, n)(rng), make_line(rng, op == 7 ? 3000 : 100));
        } else {
            remove(std::uniform_int_distribution<linenr_t>(1, n)(rng));
        }
        if (step % 25 == 0)
            ml_get(&buf, std::uniform_int_distribution<linenr_t>(1, static_cast<linenr_t>(model.size()))(rng), 0);
        if (step % 1000 == 999)
            check_model(&buf);
    }
    check_model(&buf);
}

TEST_F(StorageTest, SwapFileRecoversAfterEveryStep)
{
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    ASSERT_EQ(swap_name(), dir + "/file.txt.swp");
    struct stat st;
    ASSERT_EQ(stat(swap_name().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::mt19937 rng(777);
    for (int step = 0; step < 250; step++) {
        linenr_t n = static_cast<linenr_t>(model.size());
        int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op < 6)
            insert_after(std::uniform_int_distribution<linenr_t>(0, n)(rng), make_line(rng, step % 50 == 0 ? 9000 : 200));
        else if (op < 8)
            replace(std::uniform_int_distribution<linenr_t>(1, n)(rng), make_line(rng, 400));
        else
            remove(std::uniform_int_distribution<linenr_t>(1, n)(rng));
        check_recovery();
    }
}

// A change stays in memory until the input wait has been idle for
// 'updatetime'; then it is on disk, so a killed editor can be recovered.
TEST_F(StorageTest, IdleInputWaitPutsChangesIntoTheSwapFile)
{
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    ml_flush_all_swap(0, 0);
    replace(1, "a change made just now");
    EXPECT_EQ(read_file(swap_name()).find("a change made just now"), std::string::npos);
    idle_before_wait();
    EXPECT_NE(read_file(swap_name()).find("a change made just now"), std::string::npos);
    check_recovery();
}

// Bytes typed into a long line go into room the line keeps; a sync of the
// swap file writes the line out but leaves that memory to the next typed
// byte, so that typing on does not copy the line into new memory after
// every sync. The swap file and the line agree throughout.
TEST_F(StorageTest, SwapSyncLeavesTheTypedLineItsRoom)
{
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    insert_after(1, std::string(100000, 'a') + "end");
    auto type_at = [&](colnr_t col, char c) -> char_u * {
        size_t len = 0;
        char_u *line = ml_room_line(2, 1, &len);
        EXPECT_NE(line, nullptr);
        if (line == nullptr)
            return nullptr;
        EXPECT_EQ(len, model[1].size());
        memmove(line + col + 1, line + col, len - static_cast<size_t>(col) + 1);
        line[col] = static_cast<char_u>(c);
        ml_room_line_done(len + 1);
        model[1].insert(static_cast<size_t>(col), 1, c);
        return line;
    };
    char_u *room = type_at(0, 'x');
    EXPECT_EQ(type_at(1, 'y'), room);   // the room holds the next byte
    check_recovery();                   // syncs: the line goes to its block
    EXPECT_STREQ(C(ml_get(&buf, 2, 0)), model[1].c_str());
    EXPECT_EQ(type_at(2, 'z'), room);   // the same memory, not a new copy
    EXPECT_STREQ(C(ml_get(&buf, 2, 0)), model[1].c_str());
    check_recovery();
    // a short line does not take the long line's room
    insert_after(2, "short");
    size_t len = 0;
    char_u *other = ml_room_line(3, 1, &len);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, room);
    ml_room_line_done(len);
    EXPECT_STREQ(C(ml_get(&buf, 3, 0)), "short");
    // a whole line replaced gives the kept room up (checked for leaks)
    type_at(0, 'w');
    ml_flush_all_swap(0, 0);
    replace(1, "first");
    check_recovery();
}

TEST_F(StorageTest, SwapFileLayoutOfBlockZero)
{
    write_file(dir + "/file.txt", "x\n");
    ml_close_buffer(&buf, 1);
    buf.modified = 1;
    ASSERT_EQ(ml_create(&buf), 1);
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    std::string data = read_file(swap_name());
    ASSERT_GE(data.size(), 4096u);
    const char_u *b0 = reinterpret_cast<const char_u *>(data.data());
    EXPECT_EQ(data.substr(0, 2), "b0");
    EXPECT_EQ(data.substr(2, 7), std::string("JUB 7.0", 7));
    EXPECT_EQ(swap_get32(b0 + 12), 4096u);
    struct stat st;
    ASSERT_EQ(stat((dir + "/file.txt").c_str(), &st), 0);
    EXPECT_EQ(static_cast<time_t>(ml_unpack_long(b0 + 16)), st.st_mtime);
    EXPECT_EQ(ml_unpack_long(b0 + 24), static_cast<int32_t>(getpid()));
    EXPECT_STREQ(C(b0 + 68), "PC (16 bits Jub)");
    EXPECT_STREQ(C(b0 + 108), (dir + "/file.txt").c_str());
    EXPECT_EQ(b0[1006], 1 | 4);  // unix, swap file beside the file
    EXPECT_EQ(b0[1007], 0x55);
    EXPECT_EQ(data.substr(1008, 9), std::string("\x33\x32\x31\x30\x23\x22\x13\x12\x55", 9));
    EXPECT_EQ(swap_block0_check(b0), SWAP_B0_OK);
    // The flags are rewritten on disk when the modified state changes.
    buf.modified = 0;
    ml_update_block0_flags(&buf);
    EXPECT_EQ(read_file(swap_name())[1007], 0);
}

// A buffer given another file's name: its swap file moves, and block 0 on
// disk names the new file with that file's time at once (another editor
// reads it there), while the buffer takes the file's time, size and mode
// as read, so that writing over the file asks nothing.
TEST_F(StorageTest, NewNameMovesTheSwapFileAndReachesBlockZeroOnDisk)
{
    write_file(dir + "/file.txt", "x\n");
    std::string target = dir + "/target.txt";
    write_file(target, "older text\n");
    struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    std::string old_swap = swap_name();
    ASSERT_EQ(buf_set_file_name(1, U(target.c_str()), U(target.c_str()), &buf), 1);
    std::string out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(swap_name(), target + ".swp") << out;
    EXPECT_NE(access(old_swap.c_str(), F_OK), 0);
    std::string data = read_file(swap_name());
    ASSERT_GE(data.size(), 1024u);
    const char_u *b0 = reinterpret_cast<const char_u *>(data.data());
    EXPECT_STREQ(C(b0 + B0_FNAME), target.c_str());
    EXPECT_EQ(ml_unpack_long(b0 + B0_MTIME), 1577836800);
    EXPECT_EQ(buf.read_mtime, 1577836800);
    EXPECT_EQ(buf.file_mtime, 1577836800);
    EXPECT_EQ(buf.file_size_low, 11u);
    EXPECT_EQ(buf.file_mode & 0777, 0640);

    // Losing the name: the swap file of a buffer without a name lies in
    // the current directory, and block 0 names no file.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing::internal::CaptureStderr();
    int named = buf_set_file_name(1, nullptr, nullptr, &buf);
    out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(named, 1);
    EXPECT_EQ(swap_name(), dir + "/_.swp") << out;
    data = read_file(swap_name());
    ASSERT_GE(data.size(), 1024u);
    EXPECT_EQ(data[B0_FNAME], 0);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(StorageTest, LongFileNameIsCutInBlockZero)
{
    ml_close_buffer(&buf, 1);
    free_names(&buf);
    std::string name = "/" + std::string(900, 'n');
    buf.full_name = str_dup(U(name.c_str()));
    ASSERT_EQ(ml_create(&buf), 1);
    bf_block_rec *hp = bf_get(buf.line_store.block_file, 0, 1);
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(strlen(C(hp->data + 108)), 897u);
    EXPECT_EQ(hp->data[1005], 0);
    EXPECT_EQ(ml_unpack_long(hp->data + 16), 0);
    bf_put(buf.line_store.block_file, hp, 0, 0);
}

TEST_F(StorageTest, SwapNamesStepDownAndCheckOwnership)
{
    write_file(dir + "/file.txt", "");
    // A swap file of another file with the same tail in another directory.
    buffer_rec other{};
    init_buffer(&other, dir + "/sub/file.txt");
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    buffer_state.buffer_list_head = &other;
    other.next = nullptr;
    ASSERT_EQ(ml_create(&other), 1);
    char_u dirs[256];
    snprintf(reinterpret_cast<char *>(dirs), sizeof dirs, "%s", dir.c_str());
    char_u *dirp = dirs;
    // The name for other placed in dir itself: dir/file.txt.swp.
    char_u *name = swap_find_name(&other, &dirp, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(C(name), (dir + "/file.txt.swp").c_str());
    int fd = open(C(name), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    mem_free(name);
    // An unreadable (empty) swap file counts as this file's own: E325 and the next name.
    dirp = dirs;
    testing::internal::CaptureStderr();
    name = swap_find_name(&other, &dirp, nullptr);
    std::string out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(C(name), (dir + "/file.txt.swo").c_str());
    EXPECT_NE(out.find("E325: ATTENTION"), std::string::npos);
    EXPECT_NE(out.find("[cannot be read]"), std::string::npos);
    mem_free(name);
    ml_close_buffer(&other, 1);
    free_names(&other);
    buffer_state.buffer_list_head = &buf;

    // Entries relative to the file's directory and plain directories.
    struct Case { const char *file, *entry, *want; } cases[] = {
        {"/a/b/f.c.swp", ".", "/a/b/f.c.swp"},
        {"/a/b/f.c.swp", "./sw", "/a/b/sw/f.c.swp"},
        {"f.c.swp", "./sw", "sw/f.c.swp"},
        {"/a/b/f.c.swp", "/tmp", "/tmp/f.c.swp"},
        {"/a/b/f.c.swp", "/tmp/", "/tmp/f.c.swp"},
    };
    for (auto &c : cases) {
        char_u *r = swap_file_in_dir(U(c.file), U(c.entry));
        EXPECT_STREQ(C(r), c.want) << c.file << " in " << c.entry;
        mem_free(r);
    }
}

TEST_F(StorageTest, RecoveryReadsNeverWrittenBlocksFromTheFile)
{
    std::string text;
    for (int i = 0; i < 3000; i++) {
        std::string l = "orig " + std::to_string(i);
        text += l + "\n";
        ASSERT_EQ(ml_insert_line(static_cast<linenr_t>(i), U(l.c_str()), 0, 1), 1);
        model.insert(model.end() - 1, l);
    }
    write_file(dir + "/file.txt", text);
    ml_remove_line(3001, 0);
    model.pop_back();
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    replace(1500, "changed");
    ml_get(&buf, 1, 0);
    check_recovery();  // the blocks read from the file are still negative

    // Without the file, each such block becomes "???LINES MISSING" and E312.
    unlink((dir + "/file.txt").c_str());
    buffer_rec rb;
    std::string out = recover_into(&rb, swap_name());
    EXPECT_NE(out.find("E312"), std::string::npos);
    int missing = 0;
    for (linenr_t l = 1; l <= rb.line_store.line_count; l++)
        missing += strcmp(C(ml_get(&rb, l, 0)), "???LINES MISSING") == 0;
    EXPECT_GT(missing, 0);
    ml_close_buffer(&rb, 1);
    free_names(&rb);
}

// Blocks never written come back from the file as the file reader splits
// it: in the format block 0 names, with a line too long for an ordinary
// block whole, so that no recovered line shifts, also in the blocks that
// come after it.
TEST_F(StorageTest, NeverWrittenBlocksAreReadInTheFilesFormatAndSplit)
{
    const struct {
        const char *format;
        const char *eol;
        int long_line;
    } cases[] = {{"unix", "\n", 1}, {"dos", "\r\n", 0}, {"mac", "\r", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        ml_close_buffer(&buf, 1);
        mem_free(buf.p_fileformat);
        buf.p_fileformat = str_dup(U(c.format));
        ASSERT_EQ(ml_create(&buf), 1);
        model.assign(1, "");
        std::string text;
        linenr_t n = 0;
        for (int i = 0; i < 2000; i++) {
            // one line longer than an ordinary block holds: a wide block
            std::string l = c.long_line && i == 700 ? std::string(200000, 'x') : "orig " + std::to_string(i);
            text += l + c.eol;
            ASSERT_EQ(ml_insert_line(n, U(l.c_str()), 0, 1), 1);
            model.insert(model.end() - 1, l);
            n++;
        }
        write_file(dir + "/file.txt", text);
        ml_remove_line(n + 1, 0);
        model.pop_back();
        testing::internal::CaptureStderr();
        ml_start_swap_file(&buf);
        (msg_plain_flush(), testing::internal::GetCapturedStderr());
        replace(1500, "changed");
        ml_get(&buf, 1, 0);
        check_recovery();
    }
}

// An entry of the root that leads back to the root is damage like any
// other: the walk marks it and goes on, and E312 follows; E309 is only for
// a block 1 that cannot be read before any line came back.
TEST_F(StorageTest, EntryBackToTheRootIsMarkedDamage)
{
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    for (int i = 0; i < 1500; i++)
        insert_after(static_cast<linenr_t>(model.size()), "line " + std::to_string(i));
    ml_flush_all_swap(0, 0);
    std::string s = read_file(swap_name());
    ASSERT_EQ(s.compare(4096, 2, "tp"), 0);
    ASSERT_GE(swap_get16(reinterpret_cast<const char_u *>(s.data()) + 4096 + PB_COUNT), 2);
    size_t entry = 4096 + PB_HEADER_SIZE + PB_ENTRY_SIZE * 1 + PE_BLOCK;
    s[entry] = 1;
    s[entry + 1] = s[entry + 2] = s[entry + 3] = 0;
    const std::string damaged = dir + "/cycle.txt.swp";
    write_file(damaged, s);

    buffer_rec rb;
    std::string out = recover_into(&rb, damaged);
    EXPECT_EQ(out.find("E309"), std::string::npos) << out;
    EXPECT_NE(out.find("E312"), std::string::npos) << out;
    EXPECT_STREQ(C(ml_get(&rb, 2, 0)), "line 0");  // after the first, empty line
    int marked = 0;
    for (linenr_t l = 1; l <= rb.line_store.line_count; l++)
        marked += strncmp(C(ml_get(&rb, l, 0)), "???", 3) == 0;
    EXPECT_GT(marked, 0);
    ml_close_buffer(&rb, 1);
    free_names(&rb);
}

// Lines reach 2 GiB, so a chunk of the byte-offset table or the sum up to
// a line can pass 32 bits: an offset that a Number cannot hold is -1, never
// a wrapped value. The table is told of two lines grown by 2,000,000,000
// bytes each instead of making them.
TEST_F(StorageTest, ByteOffsetsPastThirtyTwoBits)
{
    for (int i = 0; i < 1000; i++)
        insert_after(static_cast<linenr_t>(i), "x");
    ASSERT_EQ(ml_line_byte_offset(&buf, 900, nullptr), 899 * 2);
    ml_update_chunks(&buf, 1, 2000000000, ML_CHNK_UPDLINE);
    EXPECT_EQ(ml_line_byte_offset(&buf, 900, nullptr), 2000000000 + 899 * 2);
    ml_update_chunks(&buf, 2, 2000000000, ML_CHNK_UPDLINE);
    EXPECT_EQ(ml_line_byte_offset(&buf, 900, nullptr), -1);
    EXPECT_EQ(ml_line_byte_offset(&buf, 2, nullptr), 2);  // counted from the lines themselves
    ml_update_chunks(&buf, 2, -2000000000, ML_CHNK_UPDLINE);
    ml_update_chunks(&buf, 1, -2000000000, ML_CHNK_UPDLINE);
    EXPECT_EQ(ml_line_byte_offset(&buf, 900, nullptr), 899 * 2);
}

TEST_F(StorageTest, ByteOffsetsInDosFormatAndWithoutFinalLineEnd)
{
    insert_after(0, "ab");
    remove(2);
    insert_after(1, "c");
    EXPECT_EQ(ml_line_byte_offset(&buf, 2, nullptr), 3);
    buf.p_binary = 1;
    buf.p_endofline = 0;
    EXPECT_EQ(ml_line_byte_offset(&buf, 3, nullptr), 4);
    buf.p_binary = 0;
    buf.p_endofline = 1;
    char_u *own_ff = buf.p_fileformat;
    buf.p_fileformat = U("dos");
    EXPECT_EQ(ml_line_byte_offset(&buf, 2, nullptr), 4);
    int32_t off = 4;
    EXPECT_EQ(ml_line_byte_offset(&buf, 0, &off), 2);
    EXPECT_EQ(off, 0);
    off = 0;
    EXPECT_EQ(ml_line_byte_offset(&buf, 0, &off), 1);
    off = 100;
    EXPECT_EQ(ml_line_byte_offset(&buf, 0, &off), -1);
    buf.p_fileformat = own_ff;
    // Going to a byte moves the cursor there, or to the last character past
    // the text.
    window_rec win{};
    win.buffer = &buf;
    window_rec *saved = current_window;
    buffer_rec *saved_buf = current_buffer;
    current_window = &win;
    current_buffer = &buf;
    ml_goto_byte(4);  // "ab\n" then "c"
    EXPECT_EQ(win.cursor.lnum, 2);
    EXPECT_EQ(win.cursor.col, 0);
    ml_goto_byte(2);
    EXPECT_EQ(win.cursor.lnum, 1);
    EXPECT_EQ(win.cursor.col, 1);
    ml_goto_byte(100);  // past the text: on the last character
    EXPECT_EQ(win.cursor.lnum, 2);
    EXPECT_EQ(win.cursor.col, 0);
    current_window = saved;
    current_buffer = saved_buf;
    // Appending 1000 lines keeps chunks of about 400 lines.
    for (int i = 0; i < 1000; i++)
        insert_after(static_cast<linenr_t>(model.size()), "chunk line");
    for (int i = 0; i < buf.line_store.chunks_used; i++)
        EXPECT_LE(buf.line_store.chunks[i].lines, 800);
    EXPECT_GE(buf.line_store.chunks_used, 2);
    check_model(&buf);
}

}  // namespace

namespace {

// An encrypted buffer keeps a swap file whose texts are enciphered with
// its key: no text reaches the disk in the clear, also under memory
// pressure (blocks written and read back), and recovery with the key gives
// the text back while a wrong key gives none of it.
TEST_F(StorageTest, EncryptedBufferSwapFileHoldsItsTextEnciphered)
{
    const std::string swap = dir + "/file.txt.swp";
    auto recover_with = [&](const char *key) {
        ml_flush_all_swap(0, 0);
        buffer_rec rb;
        rb = buffer_rec{};
        init_buffer(&rb, swap);
        rb.p_swapfile = 0;
        rb.p_key = key != nullptr ? str_dup(U(key)) : nullptr;
        buffer_rec *saved = current_buffer;
        current_buffer = &rb;
        testing::internal::CaptureStderr();
        swap_recover_buffer();
        std::string out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
        current_buffer = saved;
        std::vector<std::string> lines;
        for (linenr_t l = 1; l <= rb.line_store.line_count; l++)
            lines.push_back(C(ml_get(&rb, l, 0)));
        ml_close_buffer(&rb, 1);
        mem_free(rb.p_key);
        free_names(&rb);
        return std::make_pair(out, lines);
    };
    auto leaks = [&](const char *word) { return read_file(swap).find(word) != std::string::npos; };
    auto same_as_model = [&](const std::vector<std::string> &lines) {
        if (lines.size() != model.size())
            return testing::AssertionFailure() << lines.size() << " lines, not " << model.size();
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i] != model[i])
                return testing::AssertionFailure() << "line " << i + 1 << " differs";
        return testing::AssertionSuccess();
    };

    // A swap file written in the clear before the key was set.
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    ASSERT_EQ(swap_name(), swap);
    insert_after(0, "ZEBRA typed before the key");
    ml_flush_all_swap(0, 0);
    ASSERT_TRUE(leaks("ZEBRA"));

    // Setting the key writes it again at once, enciphered, under its name.
    buf.p_key = str_dup(U("secret"));
    opt_hook_storage(OPT_IDX_KEY, OPT_LOCAL);  // what the 'key' setter calls
    EXPECT_EQ(swap_name(), swap);
    EXPECT_FALSE(leaks("ZEBRA"));
    EXPECT_FALSE(leaks("secret"));
    EXPECT_TRUE(read_file(swap)[B0_FLAGS] & B0_CRYPTED);

    // Many equal lines, a line of its own wide block, changes: under
    // memory pressure blocks leave memory and are read back deciphered.
    std::mt19937 rng(73);
    for (int i = 0; i < 3000; i++)
        insert_after(static_cast<linenr_t>(model.size()), "ZEBRA line of the same text");
    insert_after(7, std::string(70000, 'Z') + "EBRA");
    for (int i = 0; i < 200; i++)
        replace(std::uniform_int_distribution<linenr_t>(1, static_cast<linenr_t>(model.size()))(rng),
                "ZEBRA " + make_line(rng, 300));
    EXPECT_GT(bf_release_all_blocks(), 0);
    check_model(&buf);
    ml_flush_all_swap(0, 0);
    EXPECT_FALSE(leaks("ZEBRA"));
    EXPECT_FALSE(leaks("ZZZZZZZZ"));

    auto good = recover_with("secret");
    EXPECT_NE(good.first.find("Recovery completed"), std::string::npos) << good.first;
    EXPECT_TRUE(same_as_model(good.second));
    auto wrong = recover_with("guess");
    ASSERT_EQ(wrong.second.size(), model.size());
    for (size_t i = 0; i < wrong.second.size(); i++)
        ASSERT_EQ(wrong.second[i].find("ZEBRA"), std::string::npos) << "line " << i + 1;

    // Without the key the swap file holds the text in the clear again.
    mem_free(buf.p_key);
    buf.p_key = nullptr;
    opt_hook_storage(OPT_IDX_KEY, OPT_LOCAL);
    EXPECT_TRUE(leaks("ZEBRA"));
    EXPECT_FALSE(read_file(swap)[B0_FLAGS] & B0_CRYPTED);
    EXPECT_TRUE(same_as_model(recover_with(nullptr).second));
    check_model(&buf);
}

// Damaged copies of a real swap file: each is recovered without a crash or
// a read outside a block (the test build runs under AddressSanitizer).
TEST_F(StorageTest, DamagedSwapFilesRecoverWithoutCrashing)
{
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    std::mt19937 rng(4242);
    for (int i = 0; i < 1500; i++)
        insert_after(static_cast<linenr_t>(model.size()), make_line(rng, i % 300 == 0 ? 5000 : 80));
    ml_flush_all_swap(0, 0);
    const std::string good = read_file(swap_name());
    ASSERT_GT(good.size(), 5u * 4096);
    const std::string damaged = dir + "/damaged.txt.swp";

    auto put32 = [](std::string &s, size_t off, uint32_t v) {
        if (off + 4 <= s.size())
            for (int k = 0; k < 4; k++)
                s[off + k] = static_cast<char>(v >> (8 * k));
    };
    auto put16 = [](std::string &s, size_t off, uint32_t v) {
        if (off + 2 <= s.size()) {
            s[off] = static_cast<char>(v);
            s[off + 1] = static_cast<char>(v >> 8);
        }
    };
    for (int round = 0; round < 120; round++) {
        std::string s = good;
        size_t pages = s.size() / 4096;
        std::uniform_int_distribution<size_t> page(0, pages - 1), inpage(0, 4095);
        switch (round % 8) {
        case 0:  // truncated anywhere
            s.resize(std::uniform_int_distribution<size_t>(0, s.size())(rng));
            break;
        case 1:  // random bytes in block 0
            for (int k = 0; k < 20; k++)
                s[inpage(rng) % 1100] = static_cast<char>(rng());
            break;
        case 2:  // random bytes in the headers of random blocks
            for (int k = 0; k < 30; k++)
                s[page(rng) * 4096 + inpage(rng) % 32] = static_cast<char>(rng());
            break;
        case 3:  // page size 0 or absurd
            put32(s, 12, round % 16 == 3 ? 0 : 0xFFFFFFFFu);
            break;
        case 4:  // huge entry and line counts in the root
            put16(s, 4096 + 2, 0xFFFF);
            put32(s, 4096 + 6 + 4, 0x7FFFFFFF);
            break;
        case 5:  // children that point back at the root, at block 0, far away
            for (int e = 0; e < 5; e++)
                put32(s, 4096 + 6 + 14 * e, static_cast<uint32_t>(e % 3 == 0 ? 1 : e % 3 == 1 ? 0 : 0x7FFFFF00));
            break;
        case 6:  // data blocks with wild counts, text bounds and indexes
            for (size_t p = 2; p < pages; p++)
                if (s.compare(p * 4096, 2, "ad") == 0) {
                    put32(s, p * 4096 + 8, static_cast<uint32_t>(rng()));
                    put16(s, p * 4096 + 6, static_cast<uint32_t>(rng()));
                    put16(s, p * 4096 + 12 + 2 * (rng() % 8), static_cast<uint32_t>(rng()));
                }
            break;
        default:  // random bytes anywhere
            for (int k = 0; k < 200; k++)
                s[std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng)] = static_cast<char>(rng());
            break;
        }
        write_file(damaged, s);
        buffer_rec rb;
        recover_into(&rb, damaged);
        EXPECT_GE(rb.line_store.line_count, 1);
        for (linenr_t l = 1; l <= rb.line_store.line_count; l++)
            ASSERT_NE(ml_get(&rb, l, 0), nullptr);
        ml_close_buffer(&rb, 1);
        free_names(&rb);
    }
}

}  // namespace

namespace {

TEST_F(StorageTest, BlockFilePagesFreeRangesAndHoleFreeWrites)
{
    std::string path = dir + "/blocks";
    write_file(path, std::string(10000, 'z'));
    bf_file_rec *bf = bf_open(U(path.c_str()), O_RDWR);
    ASSERT_NE(bf, nullptr);
    EXPECT_EQ(bf->pages_in_file, 3);
    EXPECT_EQ(bf->next_number, 3);
    // A block two pages past the end is written after the pages before it.
    bf_block_rec *a = bf_new_block(bf, 0, 1);  // number 3
    bf_block_rec *b = bf_new_block(bf, 0, 3);  // numbers 4-6
    bf_block_rec *c = bf_new_block(bf, 0, 1);  // number 7
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(c->number, 7);
    memset(c->data, 'c', 4096);
    bf_put(bf, a, 1, 0);
    bf_put(bf, b, 1, 0);
    bf_put(bf, c, 1, 0);
    ASSERT_EQ(bf_write_block(bf, c), 1);
    EXPECT_EQ(bf->pages_in_file, 8);
    EXPECT_EQ(read_file(path).size(), 8u * 4096);
    // A freed 3-page range serves a 1-page request from its first page.
    b = bf_get(bf, 4, 3);
    ASSERT_NE(b, nullptr);
    bf_free_block(bf, b);
    bf_block_rec *d = bf_new_block(bf, 0, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->number, 4);
    EXPECT_EQ(bf->free_list->number, 5);
    EXPECT_EQ(bf->free_list->page_count, 2);
    bf_put(bf, d, 1, 0);
    // A negative block gets its place from the free range when written.
    bf_block_rec *n = bf_new_block(bf, 1, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_LT(n->number, 0);
    int32_t old = n->number;
    bf_put(bf, n, 1, 1);
    EXPECT_EQ(n->number, 5);
    EXPECT_EQ(bf_trans_lookup(bf, old), 5);
    EXPECT_EQ(bf_sync(bf, bf_sync_all | bf_sync_flush), 1);
    EXPECT_EQ(bf->dirty, 0);
    bf_close(bf, 1);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // Without a file nothing is synced and nothing can be read back.
    bf = bf_open(nullptr, 0);
    EXPECT_EQ(bf_sync(bf, 0), 0);
    EXPECT_EQ(bf_get(bf, 0, 1), nullptr);
    bf_close(bf, 0);
}

// Blocks past 65,535 pages (of 16 bytes here, to stay small): the cache's
// page count and the free range they leave do not wrap, and a pointer
// entry, whose page count has 16 bits, counts such a child by the size in
// the child's own header.
TEST_F(StorageTest, BlocksPastSixteenBitPageCounts)
{
    constexpr int32_t kPages = 70000;
    constexpr uint16_t kPageSize = 16;
    std::string path = dir + "/blocks";
    bf_file_rec *bf = bf_open(U(path.c_str()), O_RDWR | O_CREAT | O_TRUNC);
    ASSERT_NE(bf, nullptr);
    bf_set_page_size(bf, kPageSize);
    bf_block_rec *small = bf_new_block(bf, 0, 1);
    bf_block_rec *big = bf_new_block(bf, 0, kPages);
    ASSERT_TRUE(small && big);
    EXPECT_EQ(big->number, 1);
    EXPECT_EQ(bf->pages_cached, 1u + kPages);
    const size_t size = static_cast<size_t>(kPages) * kPageSize;
    for (size_t i = 0; i < size; i++)
        big->data[i] = static_cast<char_u>(i % 251);
    swap_put16(big->data, SWAP_WIDE_ID);
    swap_put32(big->data + DBW_TXT_END, static_cast<uint32_t>(size));
    const std::string wanted(reinterpret_cast<const char *>(big->data), size);
    bf_put(bf, small, 1, 0);
    bf_put(bf, big, 1, 0);
    ASSERT_EQ(bf_sync(bf, bf_sync_all), 1);
    EXPECT_EQ(read_file(path).size(), size + kPageSize);

    // Entries count up to 65,535 pages themselves, as ever; more are read
    // from the header, in memory or in the file.
    char_u e[PB_ENTRY_SIZE] = {};
    const struct {
        int32_t pages;
        uint16_t stored;
    } counts[] = {{1, 1}, {0xffff, 0xffff}, {0x10000, PE_PAGES_IN_BLOCK}, {kPages, PE_PAGES_IN_BLOCK}};
    for (const auto &c : counts) {
        pe_put_pages(e, c.pages);
        EXPECT_EQ(swap_get16(e + PE_PAGES), c.stored) << c.pages;
    }
    EXPECT_EQ(swap_child_pages(bf, 1, 7), 7);
    EXPECT_EQ(swap_child_pages(bf, 1, PE_PAGES_IN_BLOCK), kPages);
    bf_close(bf, 0);

    bf = bf_open(U(path.c_str()), O_RDWR);
    ASSERT_NE(bf, nullptr);
    bf_set_page_size(bf, kPageSize);
    bf->pages_in_file = bf->next_number = static_cast<int32_t>(read_file(path).size() / kPageSize);
    EXPECT_EQ(swap_child_pages(bf, 1, PE_PAGES_IN_BLOCK), kPages);
    EXPECT_EQ(swap_child_pages(bf, 0, PE_PAGES_IN_BLOCK), 0);  // not a wide block
    bf->pages_in_file = kPages;  // the file ends one page short of the block
    EXPECT_EQ(swap_child_pages(bf, 1, PE_PAGES_IN_BLOCK), 0);
    bf->pages_in_file = kPages + 1;
    big = bf_get(bf, 1, kPages);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(memcmp(big->data, wanted.data(), size) == 0);
    // Its range, freed, serves a request one page smaller and keeps one.
    bf_free_block(bf, big);
    EXPECT_EQ(bf->pages_cached, 0u);
    ASSERT_NE(bf->free_list, nullptr);
    EXPECT_EQ(bf->free_list->page_count, kPages);
    big = bf_new_block(bf, 0, kPages - 1);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->number, 1);
    EXPECT_EQ(bf->free_list->number, kPages);
    EXPECT_EQ(bf->free_list->page_count, 1);
    bf_put(bf, big, 0, 0);
    // No block is larger than 2 GiB, whatever its page size.
    EXPECT_EQ(bf_new_block(bf, 0, static_cast<int>(BF_MAX_BLOCK_SIZE / kPageSize) + 1), nullptr);
    bf_close(bf, 1);
}

// Thousands of blocks in memory: the hash grows past its first buckets and
// still finds every block, translations included, and frees cleanly.
TEST_F(StorageTest, BlockHashGrowsWithTheBlocksInMemory)
{
    constexpr int kBlocks = 5000;
    bf_file_rec *bf = bf_open(nullptr, 0);
    ASSERT_NE(bf, nullptr);
    std::vector<int32_t> numbers;
    for (int i = 0; i < kBlocks; i++) {
        bf_block_rec *hp = bf_new_block(bf, i % 2, 1);
        ASSERT_NE(hp, nullptr);
        hp->data[0] = static_cast<char_u>(i);
        numbers.push_back(hp->number);
        bf_put(bf, hp, 1, 0);
    }
    EXPECT_GT(bf->block_hash.mask + 1, BF_HASH_SIZE);
    EXPECT_EQ(bf->block_hash.entries, static_cast<uint32_t>(kBlocks));
    // Every negative block gets a place; its translation is found once.
    std::vector<int32_t> placed;
    for (int i = 0; i < kBlocks; i++) {
        bf_block_rec *hp = bf_find_in_memory(bf, numbers[i]);
        ASSERT_NE(hp, nullptr) << i;
        EXPECT_EQ(hp->data[0], static_cast<char_u>(i));
        ASSERT_EQ(bf_trans_add(bf, hp), 1);
        placed.push_back(hp->number);
    }
    for (int i = 0; i < kBlocks; i++) {
        ASSERT_NE(bf_find_in_memory(bf, placed[i]), nullptr) << i;
        if (numbers[i] < 0) {
            EXPECT_EQ(bf_trans_lookup(bf, numbers[i]), placed[i]);
            EXPECT_EQ(bf_trans_lookup(bf, numbers[i]), numbers[i]);  // consumed
        }
    }
    for (int i = 0; i < kBlocks; i += 2)
        bf_free_block(bf, bf_find_in_memory(bf, placed[i]));
    EXPECT_EQ(bf->block_hash.entries, static_cast<uint32_t>(kBlocks / 2));
    for (int i = 1; i < kBlocks; i += 2)
        EXPECT_NE(bf_find_in_memory(bf, placed[i]), nullptr);
    bf_close(bf, 0);
}

TEST_F(StorageTest, PreserveWritesEveryBlockAndRenameMovesTheSwapFile)
{
    std::string text;
    for (int i = 0; i < 2000; i++) {
        std::string l = "read " + std::to_string(i);
        text += l + "\n";
        ASSERT_EQ(ml_insert_line(static_cast<linenr_t>(i), U(l.c_str()), 0, 1), 1);
        model.insert(model.end() - 1, l);
    }
    ml_remove_line(2001, 0);
    model.pop_back();
    write_file(dir + "/file.txt", text);
    testing::internal::CaptureStderr();
    ml_start_swap_file(&buf);
    EXPECT_EQ(ml_preserve_buffer(&buf, 1), 1);
    std::string out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_NE(out.find("File preserved"), std::string::npos) << out;
    unlink((dir + "/file.txt").c_str());
    check_recovery();  // every line now comes from the swap file itself

    // A new name for the buffer moves its swap file along.
    std::string old_swap = swap_name();
    free_names(&buf);
    std::string renamed = dir + "/renamed.txt";
    buf.full_name = str_dup(U(renamed.c_str()));
    buf.display_name = buf.full_name;
    ml_rename_swap_file(&buf);
    EXPECT_EQ(swap_name(), renamed + ".swp");
    EXPECT_NE(access(old_swap.c_str(), F_OK), 0);
    ASSERT_EQ(access(swap_name().c_str(), F_OK), 0);
    replace(7, "after the rename");
    ml_flush_all_swap(0, 0);
    ml_upd_block0_time(&buf);
    ml_flush_all_swap(0, 0);
    check_recovery_named(renamed);
}

// Bytes of memory the system can still give, from /proc/meminfo (0 when
// it cannot be told).
uint64_t memory_available()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kb;
    std::string unit;
    while (in >> key >> kb >> unit)
        if (key == "MemAvailable:")
            return kb * 1024;
    return 0;
}

// A line of more than 256 MiB, whose data block has more pages than a
// pointer entry counts in 16 bits: it reads from its file as one line, an
// edit in its middle goes to the swap file, the line store reads the block
// back from there once it left memory, and recovery gives it back. Skipped
// where memory or disk are short.
TEST_F(StorageTest, LineOfMoreThan256MiBGoesThroughTheSwapFile)
{
    const size_t kLen = (static_cast<size_t>(1) << 28) + 12345;
    struct statvfs fs;
    if (memory_available() < (static_cast<uint64_t>(3) << 30) || statvfs(dir.c_str(), &fs) != 0 ||
        static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < (static_cast<uint64_t>(2) << 30))
        GTEST_SKIP() << "needs 3 GiB of memory and 2 GiB of disk";

    std::string line(kLen, 'x');
    for (size_t i = 0; i < kLen; i += 4093)
        line[i] = static_cast<char>('a' + (i / 4093) % 26);
    {
        std::ofstream out(dir + "/file.txt", std::ios::binary | std::ios::trunc);
        out << "first\n" << line << "\nlast\n";
    }
    testing::internal::CaptureStderr();
    ASSERT_EQ(file_read_into_buffer(0, 0, MAXLNUM, nullptr, READ_NEW, buf.short_name, buf.full_name), OK);
    ml_start_swap_file(&buf);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(buf.flags & BF_READERR, 0);  // nothing was split
    ASSERT_EQ(buf.line_store.line_count, 3);
    EXPECT_STREQ(C(ml_get(&buf, 1, 0)), "first");
    EXPECT_STREQ(C(ml_get(&buf, 3, 0)), "last");
    const char_u *got = ml_get(&buf, 2, 0);
    ASSERT_EQ(strlen(C(got)), kLen);
    EXPECT_TRUE(memcmp(got, line.data(), kLen) == 0);

    line.insert(kLen / 2, "EDIT");
    ASSERT_EQ(ml_set_line(2, U(line.c_str()), 1), 1);
    ml_get(&buf, 1, 0);  // the edited line goes into its block
    ml_flush_all_swap(0, 0);
    // The root's entry of the long line asks for the size in the block.
    int wide_entries = 0;
    {
        char_u root[BF_PAGE_SIZE];
        int fd = open(swap_name().c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pread(fd, root, sizeof root, BF_PAGE_SIZE), static_cast<ssize_t>(sizeof root));
        close(fd);
        for (int i = 0; i < swap_get16(root + PB_COUNT); i++)
            wide_entries += swap_get16(root + PB_HEADER_SIZE + PB_ENTRY_SIZE * i + PE_PAGES) == PE_PAGES_IN_BLOCK;
    }
    EXPECT_EQ(wide_entries, 1);

    // Out of memory and back from the swap file.
    ml_find_block(&buf, 0, ML_RELEASE);
    bf_release_all_blocks();
    EXPECT_EQ(buf.line_store.block_file->pages_cached, 0u);
    got = ml_get(&buf, 2, 0);
    ASSERT_EQ(strlen(C(got)), line.size());
    EXPECT_TRUE(memcmp(got, line.data(), line.size()) == 0);

    buffer_rec rb;
    std::string out = recover_into(&rb, swap_name());
    EXPECT_NE(out.find("Recovery completed"), std::string::npos) << out;
    ASSERT_EQ(rb.line_store.line_count, 3);
    EXPECT_STREQ(C(ml_get(&rb, 1, 0)), "first");
    EXPECT_STREQ(C(ml_get(&rb, 3, 0)), "last");
    got = ml_get(&rb, 2, 0);
    ASSERT_EQ(strlen(C(got)), line.size());
    EXPECT_TRUE(memcmp(got, line.data(), line.size()) == 0);
    ml_close_buffer(&rb, 1);
    free_names(&rb);
}

}  // namespace
