// The undo tree against a model that keeps every text state by sequence
// number: random changes, undo, redo, g-, g+ and ":undo N", checked after
// every step, with 'modified' true exactly away from the written state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/msgscroll.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/option_intern.h"
#include "core_test_support.h"
#include "scratch_buffer.h"
#include "display/input.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/recover.h"
#include "storage/undo.h"
#include "excmd/source.h"
#include "headless_gui.h"

namespace {

using Text = std::vector<std::string>;

struct UndoFixture : ::testing::Test {
    window_rec win{};
    buffer_rec *buf = nullptr;
    int32_t saved_ul = opt_global.p_ul;
    char_u *saved_cpo = opt_global.p_cpo;

    void SetUp() override
    {
        core_test_reset();
        buf = scratch_buffer_open(&win, nullptr);
        ASSERT_NE(buf, nullptr);
        opt_global.p_ul = 1000;
        opt_global.p_cpo = const_cast<char_u *>(U("aABceFs"));
    }
    void TearDown() override
    {
        scratch_buffer_close(buf);
        opt_global.p_ul = saved_ul;
        opt_global.p_cpo = saved_cpo;
    }

    Text text() const
    {
        Text t;
        for (linenr_t l = 1; l <= buf->line_store.line_count; l++)
            t.emplace_back(reinterpret_cast<const char *>(ml_get(buf, l, 0)));
        return t;
    }

    // The primitive changes, each saved for undo first as commands do.
    void insert_after(linenr_t lnum, const std::string &s)
    {
        ASSERT_EQ(u_save_range(lnum, lnum + 1), 1);
        ASSERT_EQ(ml_insert_line(lnum, const_cast<char_u *>(U(s.c_str())), 0, 0), 1);
        chg_lines_appended_marks(lnum, 1);
    }
    void replace(linenr_t lnum, const std::string &s)
    {
        ASSERT_EQ(u_save_range(lnum - 1, lnum + 1), 1);
        ASSERT_EQ(ml_set_line(lnum, const_cast<char_u *>(U(s.c_str())), 1), 1);
        chg_line_bytes(lnum, 0);
    }
    void remove(linenr_t lnum, linenr_t count)
    {
        ASSERT_EQ(u_save_lines_delete(lnum, count), 1);
        for (linenr_t i = 0; i < count; i++)
            ASSERT_EQ(ml_remove_line(lnum, 0), 1);
        chg_lines_deleted_marks(lnum, count);
    }
    // The end of a command: the cursor is on a line and the step closed.
    void sync()
    {
        if (win.cursor.lnum > buf->line_store.line_count)
            win.cursor.lnum = buf->line_store.line_count;
        u_sync_point(0);
    }
};

// The last message without its time text.
std::string message_head()
{
    std::string m = core_test_last_message();
    size_t at = m.find("  ");
    return at == std::string::npos ? m : m.substr(0, at);
}

// The state the buffer is in: the step just older than the one redo would
// apply, or the newest step.
int32_t engine_state(const buffer_rec *buf)
{
    const u_header_rec *h = buf->undo_current != nullptr ? buf->undo_current->next : buf->undo_newest;
    return h != nullptr ? h->seq : 0;
}

class UndoProperty : public UndoFixture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(UndoProperty, RandomChangesAndTravelAgreeWithEveryKeptState)
{
    std::mt19937 rng(GetParam());
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::map<int32_t, Text> states;
    std::map<int32_t, int32_t> parent;
    states[0] = text();
    int32_t state = 0, written = 0, last = 0;
    int word = 0;

    for (int step = 0; step < 1500; step++) {
        const int32_t before = state;
        const std::string what = std::to_string(step);
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: {  // one command of one to three changes
            int changes = 1 + pick(3);
            for (int c = 0; c < changes; c++) {
                linenr_t count = buf->line_store.line_count;
                int kind = pick(3);
                if (kind == 0)
                    insert_after(static_cast<linenr_t>(pick(count + 1)), "w" + std::to_string(word++));
                else if (kind == 1)
                    replace(1 + pick(count), "r" + std::to_string(word++));
                else {
                    linenr_t l = 1 + pick(count);
                    remove(l, 1 + pick(std::min<linenr_t>(3, count - l + 1)));
                }
            }
            sync();
            state = ++last;
            parent[state] = before;
            states[state] = text();
            ASSERT_EQ(buf->undo_seq_last, last);
            break;
        }
        case 3:
        case 4:  // u
            u_undo_command(1);
            if (before == 0)
                ASSERT_EQ(core_test_last_message(), "Already at oldest change") << what;
            else
                state = parent[before];
            break;
        case 5: {  // CTRL-R
            u_redo_command(1);
            int32_t now = engine_state(buf);
            int has_child = 0;
            for (auto &p : parent)
                has_child |= p.second == before;
            if (has_child) {
                ASSERT_EQ(parent[now], before) << what;
                state = now;
            } else {
                ASSERT_EQ(core_test_last_message(), "Already at newest change") << what;
            }
            break;
        }
        case 6:  // g- and g+
        case 7: {
            int dir = pick(2) ? 1 : -1;
            int32_t c = buf->undo_seq_current;
            undo_time(dir, 0, 0);
            if (dir < 0 && c == 0)
                ASSERT_EQ(core_test_last_message(), "Already at oldest change") << what;
            else if (dir > 0 && c >= last)
                ASSERT_EQ(core_test_last_message(), "Already at newest change") << what;
            else
                state = c + dir;
            break;
        }
        case 8: {  // :undo N, now and then one that does not exist
            int32_t n = pick(last + 2);
            undo_time(n, 0, 1);
            if (n <= last)
                state = n;
            else
                ASSERT_NE(core_test_last_message().find("Undo number"), std::string::npos);
            break;
        }
        case 9:  // the buffer is written
            chg_buffer_unchanged(buf, 1);
            u_mark_all_changed(buf);
            written = state;
            break;
        }
        ASSERT_EQ(engine_state(buf), state) << what;
        ASSERT_EQ(text(), states[state]) << what;
        ASSERT_EQ(buf->modified != 0, state != written) << what;
        ASSERT_GE(win.cursor.lnum, 1);
        ASSERT_LE(win.cursor.lnum, buf->line_store.line_count);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoProperty, ::testing::Values(20261212u, 7u, 1999u, 424242u));

TEST_F(UndoFixture, ReportsAfterUndoAndRedo)
{
    replace(1, "one");  // typed into the empty buffer
    sync();
    insert_after(1, "two");
    insert_after(2, "three");
    sync();
    u_undo_command(1);
    EXPECT_EQ(message_head(), "2 fewer lines; before #2");
    u_undo_command(1);
    // The buffer is down to its single empty line again.
    EXPECT_EQ(message_head(), "1 line less; before #1");
    EXPECT_TRUE(buf->line_store.flags & ML_EMPTY);
    EXPECT_FALSE(buf->modified);
    u_undo_command(1);
    EXPECT_EQ(core_test_last_message(), "Already at oldest change");
    u_redo_command(1);
    EXPECT_EQ(message_head(), "1 more line; after #1");
    replace(1, "ONE");
    sync();
    u_undo_command(1);
    EXPECT_EQ(message_head(), "1 change; before #3");
    undo_time(0, 0, 1);
    EXPECT_EQ(text(), Text{""});
    undo_time(2, 0, 1);
    EXPECT_EQ(text(), (Text{"one", "two", "three"}));
    EXPECT_EQ(message_head(), "3 more lines; after #2");
    undo_time(9, 0, 1);
    EXPECT_EQ(core_test_last_message(), "Undo number 9 not found");
}

TEST_F(UndoFixture, CpoptionsUMakesUndoAlternate)
{
    for (const char *t : {"a", "b"}) {
        insert_after(buf->line_store.line_count - 1, t);
        sync();
    }
    u_undo_command(1);
    u_undo_command(1);
    EXPECT_EQ(text(), Text{""});  // without 'u': two steps back
    u_redo_command(2);
    opt_global.p_cpo = const_cast<char_u *>(U("aABceFsu"));
    u_undo_command(1);
    u_undo_command(1);  // with 'u': the second undo redoes
    EXPECT_EQ(text(), (Text{"a", "b", ""}));
    u_undo_command(1);
    u_redo_command(1);  // CTRL-R repeats the last direction
    EXPECT_EQ(text(), Text{""});
}

TEST_F(UndoFixture, AnInterruptedSaveLeavesAnEmptyStep)
{
    interrupt_flag = 1;
    EXPECT_EQ(u_save_range(0, 2), 0);
    interrupt_flag = 0;
    EXPECT_EQ(buf->undo_count, 1);
    u_undo_command(1);
    EXPECT_EQ(message_head(), "0 changes; before #1");
    EXPECT_EQ(text(), Text{""});
}

uint32_t no_free_memory(void) { return 0; }
int nothing_to_release(void) { return 0; }

// The undo save runs out of memory and "No undo possible; continue anyway"
// is answered y: the change is made unrecorded, so the older steps no
// longer fit the text and are dropped; undo then finds nothing instead of
// corrupting the text, and the buffer stays modified.
TEST_F(UndoFixture, GoingOnWithoutUndoDropsTheOlderSteps)
{
    // enough lines that the saved copy is checked against the free memory
    const linenr_t count = MEM_CHECK_INTERVAL / sizeof(char_u *) + 8;
    ASSERT_EQ(u_save_range(0, 1), 1);
    for (linenr_t l = 0; l < count; l++)
        ASSERT_EQ(ml_insert_line(l, const_cast<char_u *>(U("line")), 0, 0), 1);
    chg_lines_appended_marks(0, count);
    sync();
    replace(1, "first");
    sync();

    int saved;
    {
        HeadlessGui gui;
        ui_input_clear();
        ui_input_append(1, U("y"));
        uint32_t (*saved_query)(void) = mem_free_memory_query;
        int (*saved_release)(void) = mem_release_caches_fn;
        mem_free_memory_query = no_free_memory;
        mem_release_caches_fn = nothing_to_release;
        mem_free_reading_forget();
        memory_state.alloc_bytes_since_check = 0;
        testing::internal::CaptureStderr();
        saved = u_save_lines_delete(1, count);
        (msg_plain_flush(), testing::internal::GetCapturedStderr());
        mem_free_memory_query = saved_query;
        mem_release_caches_fn = saved_release;
        mem_free_reading_forget();
        EXPECT_TRUE(ui_input_is_empty());  // the question took the answer
        ui_input_clear();
    }
    ASSERT_EQ(saved, 1);
    EXPECT_EQ(undo_state.undo_disabled, 1);

    for (linenr_t i = 0; i < count; i++)
        ASSERT_EQ(ml_remove_line(1, 0), 1);
    chg_lines_deleted_marks(1, count);
    undo_state.undo_disabled = 0;  // as at the next wait for keys
    sync();
    EXPECT_EQ(text(), Text{""});
    EXPECT_TRUE(buf->modified);

    u_undo_command(3);
    EXPECT_EQ(core_test_last_message(), "Already at oldest change");
    EXPECT_EQ(text(), Text{""});
    EXPECT_TRUE(buf->modified);
}

TEST_F(UndoFixture, UndoLevelsLimitAndSwitchOffTheTree)
{
    insert_after(0, "a");
    sync();
    // With 'undolevels' 0 "u" toggles the last change.
    opt_global.p_ul = 0;
    insert_after(1, "b");
    sync();
    EXPECT_EQ(buf->undo_count, 1);
    u_undo_command(1);
    EXPECT_EQ(text(), (Text{"a", ""}));
    u_undo_command(1);
    EXPECT_EQ(text(), (Text{"a", "b", ""}));
    // A small positive value keeps that many steps and one more.
    opt_global.p_ul = 2;
    for (const char *t : {"c", "d", "e", "f"}) {
        insert_after(1, t);
        sync();
    }
    EXPECT_EQ(buf->undo_count, 3);
    u_undo_command(4);
    EXPECT_EQ(text(), (Text{"a", "c", "b", ""}));
    // ":undo 0" goes back as far: to before the oldest step kept
    u_redo_command(3);
    undo_time(0, 0, 1);
    EXPECT_EQ(text(), (Text{"a", "c", "b", ""}));
    // A negative value keeps nothing at all.
    opt_global.p_ul = -1;
    replace(1, "x");
    sync();
    EXPECT_EQ(buf->undo_count, 0);
    u_undo_command(1);
    EXPECT_EQ(core_test_last_message(), "Already at oldest change");
    EXPECT_EQ(text(), (Text{"x", "c", "b", ""}));
}

TEST_F(UndoFixture, TravelBySecondsCountsFromTheStateNotFromNow)
{
    for (const char *t : {"1", "2", "3"}) {
        insert_after(buf->line_store.line_count - 1, t);
        sync();
    }
    // Three steps made 3 seconds apart, 50 seconds ago.
    const int32_t t0 = buf->undo_newest->time - 50;
    int32_t saved_start = main_state.startup_time;
    main_state.startup_time = t0 - 100;
    int i = 2;
    for (u_header_rec *h = buf->undo_newest; h != nullptr; h = h->next)
        h->time = t0 + 3 * i--;
    buf->undo_time_current = t0 + 7;
    undo_time(-10, 1, 0);  // ":earlier 10s": before the first of them
    EXPECT_EQ(text(), Text{""});
    undo_time(4, 1, 0);    // ":later 4s": the step closest to 4 seconds on
    EXPECT_EQ(text(), (Text{"1", "2", ""}));
    undo_time(100, 1, 0);
    EXPECT_EQ(text(), (Text{"1", "2", "3", ""}));
    undo_time(1, 1, 0);
    EXPECT_EQ(core_test_last_message(), "Already at newest change");
    main_state.startup_time = saved_start;
}

TEST_F(UndoFixture, AnotherFileFormatCountsAsAChange)
{
    char_u *saved_ff = buf->p_fileformat;
    buf->start_fileformat = 'u';
    buf->p_fileformat = const_cast<char_u *>(U("dos"));
    // Not for a new buffer with only its empty line.
    EXPECT_EQ(buf_is_modified(buf), 0);
    insert_after(0, "text");
    sync();
    chg_buffer_unchanged(buf, 0);
    EXPECT_FALSE(buf->modified);
    EXPECT_EQ(buf_is_modified(buf), 1);
    // Marking it unchanged with the format takes the format as the new one.
    chg_buffer_unchanged(buf, 1);
    EXPECT_EQ(buf_is_modified(buf), 0);
    buf->p_fileformat = saved_ff;
}

TEST_F(UndoFixture, ChangesNotAllowed)
{
    struct {
        int16_t *flag;
        int16_t value;
        const char *error;
    } rows[] = {
        {&buf->p_modifiable, 0, "E21: Cannot make changes, 'modifiable' is off"},
        {&sandbox_depth, 1, "E48: Not allowed in sandbox"},
        {&excmd_state.text_lock_depth, 1, "E523: Not allowed here"},
    };
    insert_after(0, "a");
    sync();
    for (auto &r : rows) {
        int16_t saved = *r.flag;
        *r.flag = r.value;
        EXPECT_EQ(u_save_range(0, 2), 0);
        EXPECT_EQ(core_test_last_message(), r.error);
        u_undo_command(1);
        EXPECT_EQ(text(), (Text{"a", ""}));
        undo_time(-1, 0, 0);
        undo_time(0, 0, 1);
        EXPECT_EQ(text(), (Text{"a", ""}));
        EXPECT_EQ(core_test_last_message(), r.error);
        *r.flag = saved;
    }
}

TEST_F(UndoFixture, ChangingOneLineTwiceInAStepSavesItOnce)
{
    insert_after(0, "a");
    insert_after(1, "b");
    sync();
    replace(1, "a1");
    replace(2, "b1");
    replace(1, "a2");
    EXPECT_EQ(buf->undo_newest->entries->next->next, nullptr);
    sync();
    u_undo_command(1);
    EXPECT_EQ(text(), (Text{"a", "b", ""}));
}

TEST_F(UndoFixture, UndoJoinAndUndoList)
{
    insert_after(0, "a");
    sync();
    ex_undojoin(nullptr);
    insert_after(1, "b");
    ex_undojoin(nullptr);
    EXPECT_EQ(core_test_last_message(), "E790: undojoin is not allowed after undo");
    sync();
    EXPECT_EQ(buf->undo_count, 1);
    u_undo_command(1);
    EXPECT_EQ(text(), Text{""});

    // Two steps undone and a new change: two leaves.
    u_redo_command(1);
    insert_after(2, "c");
    sync();
    insert_after(3, "d");
    sync();
    u_undo_command(2);
    insert_after(0, "e");
    sync();
    testing::internal::CaptureStderr();
    ex_undolist(nullptr);
    std::string out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_NE(out.find("number changes  time"), std::string::npos) << out;
    EXPECT_NE(out.find("     3       3  "), std::string::npos) << out;
    EXPECT_NE(out.find("     4       2  "), std::string::npos) << out;
}

TEST_F(UndoFixture, RestoringTheLastChangedLine)
{
    insert_after(0, "first");
    sync();
    win.cursor = pos_rec{1, 3, 0};
    replace(1, "changed");
    sync();
    // "U" swaps the line and the cursor column with the remembered ones.
    win.cursor.col = 1;
    u_restore_uline();
    sync();
    EXPECT_EQ(text()[0], "first");
    EXPECT_EQ(win.cursor.col, 3);
    u_restore_uline();
    sync();
    EXPECT_EQ(text()[0], "changed");
    EXPECT_EQ(win.cursor.col, 1);
    // "U" is itself undoable.
    u_undo_command(1);
    EXPECT_EQ(text()[0], "first");
}

TEST_F(UndoFixture, UndoRestoresNamedMarks)
{
    for (const char *s : {"1", "2", "3", "4"})
        insert_after(buf->line_store.line_count - 1, s);
    sync();
    win.cursor = pos_rec{3, 0, 0};
    ASSERT_EQ(mark_set_at_cursor('a'), OK);
    remove(2, 2);
    sync();
    EXPECT_EQ(buf->named_marks[0].lnum, 0);
    u_undo_command(1);
    EXPECT_EQ(buf->named_marks[0].lnum, 3);
    // The cursor goes back to where the change was made.
    EXPECT_EQ(win.cursor.lnum, 3);
}

// The clock the break checks read, for a CTRL-C at a chosen place: its
// n-th read sets interrupt_flag, as a CTRL-C typed just then would.
int clock_reads, interrupt_at;
uint64_t interrupting_clock(void)
{
    if (++clock_reads == interrupt_at)
        interrupt_flag = 1;
    return 0;
}

// An undo or redo that CTRL-C stops part of the way leaves the text at the
// line reached and the step split in two there: the newer part is the one
// to redo, the numbers above the step move up by one. From there redo
// comes to the text after the step and undo (twice) to the text before it,
// and back again. Tried at every place each way can stop, on a step that
// adds, replaces and removes lines, with a step after it.
TEST_F(UndoFixture, AnInterruptedStepBecomesTwo)
{
    for (int undo = 1; undo >= 0; --undo) {
        for (interrupt_at = 1;; ++interrupt_at) {
            // step 1: six lines; step 2: lines in, one replaced, lines
            // out; step 3: one more line
            scratch_buffer_close(buf);
            buf = scratch_buffer_open(&win, nullptr);
            ASSERT_NE(buf, nullptr);
            for (const char *s : {"a", "b", "c", "d", "e", "f"})
                insert_after(buf->line_store.line_count - 1, s);
            sync();
            Text start = text();
            for (int i = 0; i < 4; i++)
                insert_after(2 + i, "n" + std::to_string(i));
            replace(1, "A");
            remove(8, 3);
            sync();
            Text before = start, after = text();
            insert_after(0, "late");
            sync();
            Text latest = text();
            u_undo_command(1);
            if (!undo)
                u_undo_command(1);
            ASSERT_EQ(text(), undo ? after : before);

            clock_reads = 0;
            uint64_t (*real_clock)(void) = break_check_clock;
            break_check_clock = interrupting_clock;
            undo ? u_undo_command(1) : u_redo_command(1);
            break_check_clock = real_clock;
            int stopped = interrupt_flag && text() != (undo ? before : after);
            interrupt_flag = 0;
            if (!stopped) {
                EXPECT_EQ(text(), undo ? before : after) << interrupt_at;
                EXPECT_GT(interrupt_at, 3);
                break;
            }
            EXPECT_EQ(buf->undo_seq_last, 4) << interrupt_at;
            EXPECT_EQ(buf->undo_seq_current, 2) << interrupt_at;
            u_redo_command(1);
            EXPECT_EQ(text(), after) << interrupt_at;
            EXPECT_EQ(buf->undo_seq_current, 3) << interrupt_at;
            u_undo_command(2);
            EXPECT_EQ(text(), before) << interrupt_at;
            EXPECT_EQ(buf->undo_seq_current, 1) << interrupt_at;
            u_redo_command(3);
            EXPECT_EQ(text(), latest) << interrupt_at;
            EXPECT_EQ(buf->undo_seq_current, 4) << interrupt_at;
            undo_time(3, 0, 1);
            EXPECT_EQ(text(), after) << interrupt_at;
            insert_after(0, "new");
            sync();
            EXPECT_EQ(buf->undo_seq_last, 5) << interrupt_at;
            if (HasFailure())
                return;
        }
    }
}

// Changes made through undo reach the swap file; the recovered buffer has
// no undo history of its own, and undoing in it is harmless.
TEST(UndoRecovery, RecoveredTextThenUndo)
{
    char tmpl[] = "/tmp/jubundoXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    opt_set_value_by_name(0, OPT_GLOBAL, U("."), U("directory"));
    opt_set_value_by_name(200, OPT_GLOBAL, nullptr, U("updatecount"));
    int32_t saved_ul = opt_global.p_ul;
    opt_global.p_ul = 100;
    std::string file = dir + "/file.txt";
    window_rec win{};
    buffer_rec b{}, rb{};
    for (buffer_rec *x : {&b, &rb}) {
        x->p_swapfile = 1;
        x->p_endofline = 1;
        x->p_modifiable = 1;
        x->p_fileformat = str_dup(U("unix"));
        x->number = x == &b ? 1 : 2;
        x->undo_synced = 1;
    }
    b.full_name = str_dup(U(file.c_str()));
    b.display_name = str_dup(U(file.c_str()));
    current_window = window_state.first_window = window_state.last_window = &win;
    win.buffer = current_buffer = &b;
    buffer_state.buffer_list_head = buffer_state.buffer_list_tail = &b;
    win.cursor = pos_rec{1, 0, 0};
    ASSERT_EQ(ml_create(&b), 1);
    for (int i = 0; i < 5; i++) {
        std::string line = "text " + std::to_string(i);
        ASSERT_EQ(u_save_range(i, i + 1), 1);
        ASSERT_EQ(ml_insert_line(i, const_cast<char_u *>(U(line.c_str())), 0, 0), 1);
        chg_lines_appended_marks(i, 1);
        u_sync_point(0);
    }
    u_undo_command(1);
    ASSERT_NE(b.line_store.block_file->name, nullptr);  // the first change made the swap file
    std::string swap = reinterpret_cast<char *>(b.line_store.block_file->name);
    ml_flush_all_swap(0, 0);

    rb.full_name = str_dup(U(swap.c_str()));
    rb.display_name = rb.short_name = str_dup(U(swap.c_str()));
    rb.p_swapfile = 0;
    win.buffer = current_buffer = &rb;
    testing::internal::CaptureStderr();
    swap_recover_buffer();
    u_undo_command(1);
    std::string out = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_NE(out.find("Recovery completed"), std::string::npos) << out;
    EXPECT_NE(out.find("Already at oldest change"), std::string::npos) << out;
    ASSERT_EQ(rb.line_store.line_count, 5);
    EXPECT_STREQ(reinterpret_cast<char *>(ml_get(&rb, 4, 0)), "text 3");

    win.cursor = pos_rec{2, 0, 0};
    ASSERT_EQ(u_save_lines_delete(2, 2), 1);
    ml_remove_line(2, 0);
    ml_remove_line(2, 0);
    chg_lines_deleted_marks(2, 2);
    u_sync_point(0);
    testing::internal::CaptureStderr();
    u_undo_command(1);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(rb.line_store.line_count, 5);
    EXPECT_STREQ(reinterpret_cast<char *>(ml_get(&rb, 2, 0)), "text 1");

    for (buffer_rec *x : {&b, &rb}) {
        buf_index_remove(x);  // recovery filed the buffer under its new name
        u_free_all(x);
        ml_close_buffer(x, 1);
        mem_free(x->change_list);
        mem_free(x->jump_windows);
        mem_free(x->full_name);
        if (x->display_name != x->short_name)
            mem_free(x->display_name);
        mem_free(x->short_name);
        mem_free(x->p_fileformat);
    }
    current_buffer = nullptr;
    current_window = window_state.first_window = window_state.last_window = nullptr;
    buffer_state.buffer_list_head = buffer_state.buffer_list_tail = nullptr;
    opt_global.p_ul = saved_ul;
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
