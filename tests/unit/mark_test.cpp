// Marks when lines come and go, the jump list, the change list kept by
// change tracking, and the mark listings and :delmarks.
#include <gtest/gtest.h>

#include <string>

#include "core/msgscroll.h"
#include "core/memory.h"
#include "core_test_support.h"
#include "scratch_buffer.h"
#include "display/window.h"
#include "excmd.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

namespace {

struct MarkFixture : ::testing::Test {
    window_rec win{}, other{};
    buffer_rec *buf = nullptr;

    void SetUp() override
    {
        core_test_reset();
        buf = scratch_buffer_open(&win, &other);
        ASSERT_NE(buf, nullptr);
        for (int i = 1; i <= 12; i++) {
            std::string s = "    line " + std::to_string(i);
            ASSERT_EQ(ml_insert_line(i - 1, const_cast<char_u *>(U(s.c_str())), 0, 0), 1);
        }
        ml_remove_line(13, 0);
        win.cursor = other.cursor = pos_rec{1, 0, 0};
    }
    void TearDown() override
    {
        cmdmod.lockmarks = cmdmod.keepjumps = 0;
        for (auto &fm : file_marks) {
            mem_free(fm.fname);
            fm = filemark_rec{};
        }
        jumplist_free(&win);
        scratch_buffer_close(buf);
    }
    void jump_from(linenr_t lnum, colnr_t col = 0)
    {
        win.cursor = pos_rec{lnum, col, 0};
        mark_save_context();
    }
    std::string listing(void (*cmd)(excmd_arg_rec *), const char *arg = "", int bang = 0)
    {
        excmd_arg_rec ea{};
        ea.arg = const_cast<char_u *>(U(arg));
        ea.bang = static_cast<int16_t>(bang);
        testing::internal::CaptureStderr();
        cmd(&ea);
        return (msg_plain_flush(), testing::internal::GetCapturedStderr());
    }
};

// Every kind of stored position on line 6 (and mark b on line 9), then one
// insertion or deletion.
TEST_F(MarkFixture, PositionsFollowInsertedAndDeletedLines)
{
    struct Row {
        const char *what;
        linenr_t line1, line2, amount, after;
        int lockmarks;
        linenr_t a, A, b, change, jump, context, visual, other_cursor, other_top;
    };
    const linenr_t D = MAXLNUM;
    const Row rows[] = {
        {"delete 5-7 around", 5, 7, D, -3, 0, 0, 5, 6, 5, 5, 0, 5, 4, 4},
        {"delete 2-3 above", 2, 3, D, -2, 0, 4, 4, 7, 4, 4, 4, 4, 4, 4},
        {"delete 8-9 below", 8, 9, D, -2, 0, 6, 6, 0, 6, 6, 6, 6, 6, 6},
        {"delete line 6 only", 6, 6, D, -1, 0, 0, 6, 8, 6, 6, 0, 6, 5, 5},
        {"two inserted above", 4, MAXLNUM, 2, 0, 0, 8, 8, 11, 8, 8, 8, 8, 8, 8},
        {"one inserted below", 7, MAXLNUM, 1, 0, 0, 6, 6, 10, 6, 6, 6, 6, 6, 6},
        {"lockmarks keeps marks", 5, 7, D, -3, 1, 6, 6, 9, 6, 6, 0, 6, 4, 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        win.jump_count = 0;
        buf->change_list_len = 0;
        jump_from(6, 2);
        win.cursor = pos_rec{1, 0, 0};
        const pos_rec six{6, 2, 0}, nine{9, 0, 0};
        ASSERT_EQ(mark_set_by_name('a', buf->number, &six), OK);
        ASSERT_EQ(mark_set_by_name('b', buf->number, &nine), OK);
        ASSERT_EQ(mark_set_by_name('A', buf->number, &six), OK);
        if (buf->change_list == nullptr)
            buf->change_list = static_cast<pos_rec *>(mem_alloc(BUF_CHANGE_LIST_SIZE * sizeof(pos_rec)));
        buf->change_list[0] = pos_rec{6, 2, 0};
        buf->change_list_len = 1;
        buf->last_visual.start = pos_rec{6, 0, 0};
        other.cursor = pos_rec{6, 3, 0};
        other.topline = 6;
        cmdmod.lockmarks = static_cast<int16_t>(r.lockmarks);
        mark_shift_lines(r.line1, r.line2, r.amount, r.after);
        cmdmod.lockmarks = 0;
        EXPECT_EQ(buf->named_marks[0].lnum, r.a);
        EXPECT_EQ(file_marks[0].position.lnum, r.A);
        EXPECT_EQ(buf->named_marks[1].lnum, r.b);
        EXPECT_EQ(buf->change_list[0].lnum, r.change);
        EXPECT_EQ(win.jumps[0].position.lnum, r.jump);
        EXPECT_EQ(win.context_mark.lnum, r.context);
        EXPECT_EQ(buf->last_visual.start.lnum, r.visual);
        EXPECT_EQ(other.cursor.lnum, r.other_cursor);
        EXPECT_EQ(other.topline, r.other_top);
    }
}

TEST_F(MarkFixture, PositionsFollowTextMovedWithinALine)
{
    struct Row {
        colnr_t from;
        linenr_t lines;
        int cols;
        linenr_t lnum;
        colnr_t col;
    };
    const Row rows[] = {
        {3, 0, 4, 6, 9},   // text inserted before the mark
        {6, 0, 4, 6, 5},   // after it: unchanged
        {2, 0, -10, 6, 0}, // more deleted than there is before it
        {2, 1, -2, 7, 3},  // split onto the next line
    };
    for (const Row &r : rows) {
        buf->named_marks[0] = pos_rec{6, 5, 0};
        mark_shift_columns(6, r.from, r.lines, r.cols);
        EXPECT_EQ(buf->named_marks[0].lnum, r.lnum);
        EXPECT_EQ(buf->named_marks[0].col, r.col);
    }
}

// Cleanup merges entries of one line of a file not loaded by name, like
// those of a buffer, and the slots it vacates hold no name: each name is
// owned by one slot, so freeing all slots frees each once.
TEST_F(MarkFixture, JumpCleanupMergesNamesAndClearsVacatedSlots)
{
    auto named = [](linenr_t lnum, const char *name) {
        filemark_rec fm{};
        fm.position = pos_rec{lnum, 0, 0};
        fm.fname = str_dup(U(name));
        return fm;
    };
    win.jumps[0] = named(7, "/nowhere/a");
    win.jumps[1] = filemark_rec{pos_rec{2, 0, 0}, buf->number, nullptr};
    win.jumps[2] = filemark_rec{pos_rec{2, 3, 0}, buf->number, nullptr};
    win.jumps[3] = named(5, "/nowhere/b");
    win.jumps[4] = named(5, "/nowhere/b");
    win.jumps[5] = named(6, "/nowhere/b");
    win.jumps[6] = named(7, "/nowhere/b");
    win.jump_count = 7;
    win.jump_index = 4;
    jumplist_cleanup();
    ASSERT_EQ(win.jump_count, 5);
    EXPECT_EQ(win.jump_index, 2);   // the entry it was on moved down
    const linenr_t lines[] = {7, 2, 5, 6, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(win.jumps[i].position.lnum, lines[i]) << i;
    EXPECT_EQ(win.jumps[1].position.col, 3);   // the newer of line 2
    EXPECT_STREQ(reinterpret_cast<char *>(win.jumps[0].fname), "/nowhere/a");
    EXPECT_STREQ(reinterpret_cast<char *>(win.jumps[4].fname), "/nowhere/b");
    for (int i = win.jump_count; i < JUMP_LIST_SIZE; ++i)
        EXPECT_EQ(win.jumps[i].fname, nullptr) << i;
    // (the same line of two files stays twice)
    EXPECT_EQ(win.jumps[0].position.lnum, win.jumps[4].position.lnum);
}

TEST_F(MarkFixture, JumpListKeepsAHundredAndMovesBackAndForth)
{
    for (linenr_t l = 1; l <= 101; l++)
        jump_from(1 + l % 12, static_cast<colnr_t>(l));
    EXPECT_EQ(win.jump_count, 100);
    EXPECT_EQ(win.jumps[0].position.col, 2);  // the first one is gone

    // Cleanup keeps only the newest entry of each line.
    jumplist_cleanup();
    EXPECT_EQ(win.jump_count, 12);
    EXPECT_EQ(win.jump_index, 12);

    win.cursor = pos_rec{5, 0, 0};
    pos_rec *p = jumplist_move(-1);
    ASSERT_NE(p, nullptr);
    // Going back from past the end first remembers the cursor.
    EXPECT_EQ(win.jump_count, 13);
    EXPECT_EQ(p->lnum, win.jumps[11].position.lnum);
    EXPECT_EQ(win.jump_index, 11);
    win.cursor = *p;
    // The older entry of line 5 gives way to the cursor's newer one.
    ASSERT_NE(jumplist_move(-1), nullptr);
    EXPECT_EQ(win.jump_count, 12);
    EXPECT_EQ(win.jump_index, 9);
    ASSERT_NE(jumplist_move(1), nullptr);
    EXPECT_EQ(jumplist_move(5), nullptr);
    EXPECT_EQ(win.jump_index, 10);
    // A new jump puts the index past the newest entry again.
    jump_from(3);
    EXPECT_EQ(win.jump_index, win.jump_count);

    // Setting the context mark at the cursor keeps it even without a move.
    int before = win.jump_count;
    win.cursor = pos_rec{4, 1, 0};
    ASSERT_EQ(mark_set_at_cursor('\''), OK);
    EXPECT_EQ(win.jump_count, before + 1);
    EXPECT_EQ(win.prev_context_mark.lnum, 4);
    EXPECT_EQ(win.context_mark.lnum, 4);
}

TEST_F(MarkFixture, ChangeListEntriesFromChangeTracking)
{
    win.cursor = pos_rec{3, 0, 0};
    chg_line_bytes(3, 10);
    chg_line_bytes(3, 89);  // 79 apart: the same entry
    EXPECT_EQ(buf->change_list_len, 1);
    EXPECT_EQ(buf->change_list[0].col, 89);
    chg_line_bytes(3, 9);   // 80 apart: a new one
    EXPECT_EQ(buf->change_list_len, 2);
    chg_line_bytes(4, 9);
    EXPECT_EQ(buf->change_list_len, 3);
    EXPECT_EQ(buf->last_change.lnum, 4);
    EXPECT_EQ(win.changelist_index, 3);
    EXPECT_TRUE(buf->modified);

    cmdmod.keepjumps = 1;
    chg_line_bytes(9, 0);
    cmdmod.keepjumps = 0;
    EXPECT_EQ(buf->change_list_len, 3);
    EXPECT_EQ(buf->last_change.lnum, 4);

    // g; and g, stop at the ends.
    EXPECT_EQ(changelist_move(-1)->lnum, 4);
    EXPECT_EQ(changelist_move(-5)->lnum, 3);
    EXPECT_EQ(changelist_move(-1), nullptr);
    EXPECT_EQ(changelist_move(9)->lnum, 4);
    EXPECT_EQ(changelist_move(1), nullptr);

    // The 101st entry drops the oldest; a window past the end stays there.
    other.changelist_index = 3;
    for (int i = 0; i < 98; i++)
        chg_line_bytes(1 + i % 2, 0);
    EXPECT_EQ(buf->change_list_len, 100);
    EXPECT_EQ(other.changelist_index, 100);
    chg_line_bytes(7, 0);
    EXPECT_EQ(buf->change_list_len, 100);
    EXPECT_EQ(other.changelist_index, 100);
    EXPECT_EQ(buf->change_list[99].lnum, 7);
}

TEST_F(MarkFixture, ChangesReachWindowsInOtherTabPages)
{
    tabpage_rec here{}, there{};
    window_rec far{};
    win_set_buffer(&far, buf);
    far.row_table = nullptr;
    here.next = &there;
    there.first_window = there.last_window = &far;
    window_state.first_tabpage = window_state.current_tabpage = &here;
    chg_line_bytes(2, 0);
    EXPECT_EQ(far.redraw_level, 10);
    EXPECT_EQ(far.changelist_index, 1);  // it was past the end and stays there
    window_state.first_tabpage = window_state.current_tabpage = nullptr;
    win_set_buffer(&far, nullptr);
}

// File marks read from the info file know only their file's name.
TEST_F(MarkFixture, FileMarksKnownByNameFindTheirBuffer)
{
    const char *name = "/tmp/jub-mark-test/other.txt";
    file_marks[1] = filemark_rec{pos_rec{3, 0, 0}, 0, str_dup(U(name))};
    int fnum = 0;
    pos_rec *p = mark_get_pos('B', 0, &fnum);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lnum, 3);
    ASSERT_NE(fnum, 0);
    EXPECT_NE(fnum, buf->number);
    EXPECT_EQ(file_marks[1].fname, nullptr);
    buffer_rec *other = buf_find_by_number(fnum);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(other->full_name), name);

    // Without the out-parameter another buffer's mark is a copy; line 0
    // when the file may not change.
    p = mark_get_pos('B', 0, nullptr);
    EXPECT_EQ(p, &mark_pos_copy);
    EXPECT_EQ(p->lnum, 0);

    file_marks[2] = filemark_rec{pos_rec{5, 0, 0}, 0, str_dup(U(name))};
    filemarks_connect_buffer(other);
    EXPECT_EQ(file_marks[2].fnum, fnum);
    EXPECT_EQ(file_marks[2].fname, nullptr);
}

TEST_F(MarkFixture, LookupsAndValidation)
{
    buf->last_visual = visual_info_rec{pos_rec{8, 4, 0}, pos_rec{3, 2, 0}, 'V', 0};
    EXPECT_EQ(mark_lookup('<', 0)->lnum, 3);
    EXPECT_EQ(mark_lookup('<', 0)->col, 0);
    EXPECT_EQ(mark_lookup('>', 0)->lnum, 8);
    EXPECT_EQ(mark_lookup('>', 0)->col, MAXCOL);
    EXPECT_EQ(mark_lookup(200, 0), nullptr);
    EXPECT_EQ(mark_set_by_name('5', buf->number, &win.cursor), FAIL);

    EXPECT_EQ(mark_validate(nullptr), FAIL);
    EXPECT_EQ(core_test_last_message(), "E78: Unknown mark");
    EXPECT_EQ(mark_validate(mark_lookup('q', 0)), FAIL);
    EXPECT_EQ(core_test_last_message(), "E20: Mark not set");
    buf->named_marks[2] = pos_rec{40, 0, 0};
    EXPECT_EQ(mark_validate(mark_lookup('c', 0)), FAIL);
    EXPECT_EQ(core_test_last_message(), "E19: Mark has invalid line number");

    buf->named_marks[0] = pos_rec{2, 0, 0};
    buf->named_marks[1] = pos_rec{9, 0, 0};
    pos_rec from{5, 0, 0};
    EXPECT_EQ(mark_next_lowercase(1, 0, &from)->lnum, 9);
    EXPECT_EQ(mark_next_lowercase(-1, 0, &from)->lnum, 2);
}

TEST_F(MarkFixture, ListingsAndDeletingMarks)
{
    // A new buffer has only its last-cursor mark, on line 1.
    EXPECT_NE(listing(ex_marks).find(" \"      1    0 line 1"), std::string::npos);
    listing(ex_delmarks, "\"");
    EXPECT_NE(listing(ex_marks).find("No marks set"), std::string::npos);
    EXPECT_NE(listing(ex_marks, "xy").find("E283: No marks matching \"xy\""), std::string::npos);

    buf->named_marks[0] = pos_rec{2, 3, 0};
    buf->named_marks[1] = pos_rec{30, 0, 0};  // beyond the last line
    buf->last_change = pos_rec{12, 1, 0};
    std::string out = listing(ex_marks);
    EXPECT_NE(out.find("mark line  col file/text"), std::string::npos) << out;
    EXPECT_NE(out.find(" a      2    3 line 2"), std::string::npos) << out;
    EXPECT_NE(out.find(" b     30    0 -invalid-"), std::string::npos) << out;
    EXPECT_NE(out.find(" .     12    1 line 12"), std::string::npos) << out;
    EXPECT_EQ(listing(ex_marks, "b").find(" a "), std::string::npos);

    const struct {
        const char *arg;
        int bang;
        const char *error;
    } errors[] = {
        {"c-a", 0, "E475: Invalid argument: c-a"},
        {"a-B", 0, "E475: Invalid argument: a-B"},
        {"ab?", 0, "E475: Invalid argument: ?"},
        {"", 0, "E471: Argument required"},
        {"a", 1, "E474: Invalid argument"},
    };
    for (const auto &e : errors)
        EXPECT_NE(listing(ex_delmarks, e.arg, e.bang).find(e.error), std::string::npos) << e.arg;
    // The marks named before the failing character stay deleted.
    EXPECT_EQ(buf->named_marks[0].lnum, 0);
    buf->named_marks[0] = pos_rec{2, 3, 0};
    listing(ex_delmarks, "a-b .");
    EXPECT_EQ(buf->named_marks[0].lnum, 0);
    EXPECT_EQ(buf->named_marks[1].lnum, 0);
    EXPECT_EQ(buf->last_change.lnum, 0);

    // "!" clears the buffer's marks and its change list, not the Visual area.
    buf->named_marks[3] = pos_rec{4, 0, 0};
    buf->last_visual.start = pos_rec{5, 0, 0};
    buf->change_list_len = 2;
    listing(ex_delmarks, "", 1);
    EXPECT_EQ(buf->named_marks[3].lnum, 0);
    EXPECT_EQ(buf->change_list_len, 0);
    EXPECT_EQ(buf->last_visual.start.lnum, 5);
}

TEST_F(MarkFixture, JumpsAndChangesListings)
{
    jump_from(2);
    jump_from(7, 4);
    jump_from(11);
    win.cursor = pos_rec{12, 0, 0};
    ASSERT_NE(jumplist_move(-1), nullptr);
    std::string out = listing(ex_jumps);
    EXPECT_NE(out.find(" jump line  col file/text"), std::string::npos) << out;
    EXPECT_NE(out.find("   2     2    0 line 2"), std::string::npos) << out;
    EXPECT_NE(out.find("   1     7    4 line 7"), std::string::npos) << out;
    EXPECT_NE(out.find(">  0    11    0 line 11"), std::string::npos) << out;
    EXPECT_NE(out.find("   1    12    0 line 12"), std::string::npos) << out;
    EXPECT_NE(out.substr(out.size() - 2), "\n>") << out;
    jump_from(1);
    out = listing(ex_jumps);
    EXPECT_EQ(out.substr(out.size() - 2), "\n>");

    chg_line_bytes(3, 0);
    chg_line_bytes(5, 2);
    out = listing(ex_changes);
    EXPECT_NE(out.find("change line  col text"), std::string::npos) << out;
    EXPECT_NE(out.find("    2     3    0 line 3"), std::string::npos) << out;
    EXPECT_NE(out.find("    1     5    2 line 5"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 2), "\n>");
}

}  // namespace
