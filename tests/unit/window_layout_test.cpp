// The window layout: after any sequence of splits, closes, exchanges,
// rotations, moves and resizes the frame tree still describes the screen
// exactly; and the sizes that splitting and evening out hand out.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "core/main.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

namespace {

// Drives the real window commands against a simulated screen of 30 by 80 cells and checks that
// frame tree, window list and stored sizes agree. Each test starts from one window, changes the
// layout through splits, closes, resizes or drags, then compares sizes directly or calls
// check_layout, which walks the tree with check_frame. The layout lives in global state that
// outlasts a test, so SetUp writes the option values again and TearDown closes all windows but
// one. run_sequence does the same with random commands and uses dump to print the tree when a
// check fails.
class WindowLayout : public ::testing::Test {
protected:
    // Options are assigned directly to their variables, and tests change several of them (p_ls,
    // p_sb, p_spr, p_ea), so the ones tests rely on are set again here. With 30 lines, one command
    // row and no tab line, the top frame has 29 rows: 28 of text and one status line for a single
    // window.
    void SetUp() override
    {
        opt_global.p_lines = 30;
        opt_global.p_co = 80;
        opt_global.p_ch = 1;
        opt_global.p_ls = 2;
        opt_global.p_stal = 1;
        opt_global.p_wh = 1;
        opt_global.p_wmh = 1;
        opt_global.p_wiw = 20;
        opt_global.p_wmw = 1;
        opt_global.p_ea = 1;
        opt_global.p_sb = 0;
        opt_global.p_spr = 0;
        opt_global.p_ead = ead_both;
        main_state.startup_state = 0;
        termout_state.full_screen_active = 0;
        // The first window and its buffer are created once per process; later tests find
        // current_window set and reuse them.
        if (current_window == NULL) {
            ASSERT_TRUE(startup_first_window());
            ASSERT_TRUE(ml_create(current_buffer));
        }
        // Appends after the last line until the buffer has 200 lines, more than any window here
        // can show. A reused buffer already has them, so the loop then does nothing.
        while (current_buffer->line_store.line_count < 200)
            ml_insert_line(current_buffer->line_store.line_count, (char_u *)"some text", 0, 0);
        screen_arrays_resize(1);
        current_window->status_height = 1;
        win_sizes_first();
        current_window->options.p_winfixheight = 0;
        current_window->options.p_winfixwidth = 0;
    }
    void TearDown() override
    {
        // The fixed-size flags are cleared first, so that no window holds on to its size while the
        // others are closed.
        for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
            wp->options.p_winfixheight = wp->options.p_winfixwidth = 0;
        // Picks the last window when the first is the current one, else the first, so the current
        // window is never the one closed. The loop ends when first and last are the same window.
        while (window_state.first_window != window_state.last_window)
            win_close_window(window_state.first_window == current_window ? window_state.last_window : window_state.first_window, 0);
        // SetUp pointed the global option at ead_both, which is a member of this fixture and dies
        // with it; the old pointer has to go back before that.
        opt_global.p_ead = saved_ead;
    }

    // Initialised while the fixture is constructed, which is before SetUp replaces the option.
    char_u *saved_ead = opt_global.p_ead;
    char_u ead_both[5] = "both";

    // Lays out fr at (row, col) and checks it and its children; leaves are
    // appended to the order seen.
    void check_frame(frame_rec *fr, int row, int col, std::vector<window_rec *> &order)
    {
        // A leaf stands for one window: its frame size includes the status line and separator,
        // while the window's own height and width leave them out. A failed ASSERT returns only
        // from this call, so the caller still goes on to the sibling frames.
        if (fr->kind == FRAME_LEAF) {
            window_rec *wp = fr->window;
            ASSERT_EQ(wp->frame, fr);
            EXPECT_EQ(fr->height, wp->height + wp->status_height);
            EXPECT_EQ(fr->width, wp->width + wp->vsep_width);
            EXPECT_EQ(wp->row, row);
            EXPECT_EQ(wp->col, col);
            // The current window needs one row and one column even when the minimum options are 0;
            // other windows may shrink to those minimums.
            EXPECT_GE(wp->height, wp == current_window ? 1 : (int)opt_global.p_wmh);
            EXPECT_GE(wp->width, wp == current_window ? 1 : (int)opt_global.p_wmw);
            // True when the frame's lower edge is the lower edge of the top frame. A window above
            // another needs a status line whatever 'laststatus' says; only bottom windows depend
            // on it. With 'laststatus' 0 and two stacked windows the upper has one and the lower
            // has none.
            int bottom = row + fr->height == tabline_rows_needed() + window_state.top_frame->height;
            int status = !bottom || opt_global.p_ls == 2 || (opt_global.p_ls == 1 && window_state.first_window != window_state.last_window);
            EXPECT_EQ(wp->status_height, status);
            // Only a window touching the right edge goes without a separator. Two windows side by
            // side may have frames 41 and 39 wide: the left is 40 plus its separator, the right
            // ends at column 80 and has 39.
            EXPECT_EQ(wp->vsep_width, col + fr->width == opt_global.p_co ? 0 : 1);
            order.push_back(wp);
            return;
        }
        ASSERT_NE(fr->first_child, nullptr);
        ASSERT_NE(fr->first_child->next, nullptr) << "a row or column with one child";
        // Kinds alternate from level to level: a row directly inside a row should have been merged
        // into its parent.
        if (fr->parent != NULL) {
            EXPECT_NE(fr->parent->kind, fr->kind);
        }
        // Offset of the next child along the frame's direction. For a row at column 0 with
        // children 41 and 39 wide, the second is checked at column 41 and the sum must come to 80,
        // so gaps and overlaps both show up.
        int along = 0;
        for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
            ASSERT_EQ(c->parent, fr);
            if (c->next != NULL) {
                ASSERT_EQ(c->next->prev, c);
            }
            if (fr->kind == FRAME_ROW) {
                EXPECT_EQ(c->height, fr->height);
                check_frame(c, row, col + along, order);
                along += c->width;
            } else {
                EXPECT_EQ(c->width, fr->width);
                check_frame(c, row + along, col, order);
                along += c->height;
            }
        }
        EXPECT_EQ(along, fr->kind == FRAME_ROW ? fr->width : fr->height);
    }

    // The tree covers the text area (the command line may have taken rows
    // a window of the top frame did not want) and the window list follows
    // its leaves.
    void check_layout()
    {
        ASSERT_EQ(window_state.top_frame->parent, nullptr);
        EXPECT_LE(window_state.top_frame->height, opt_global.p_lines - opt_global.p_ch - tabline_rows_needed());
        EXPECT_EQ(window_state.top_frame->width, opt_global.p_co);
        std::vector<window_rec *> order;
        check_frame(window_state.top_frame, tabline_rows_needed(), 0, order);
        std::vector<window_rec *> list;
        for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
            if (wp->next != NULL) {
                EXPECT_EQ(wp->next->prev, wp);
            }
            list.push_back(wp);
        }
        // check_frame appends leaves depth first, left to right and top to bottom, so equality
        // means the linked list visits the windows in screen order.
        EXPECT_EQ(list, order);
        EXPECT_EQ(window_state.last_window, list.back());
        EXPECT_TRUE(win_pointer_valid(current_window));
    }

    // The tree as text, for a failure.
    void dump(frame_rec *fr, int d)
    {
        // The empty string padded to d * 2 columns makes the indentation, two spaces per level.
        fprintf(stderr, "%*s%s h=%d w=%d", d * 2, "", fr->kind == FRAME_LEAF ? "leaf" : fr->kind == FRAME_ROW ? "row" : "col", fr->height, fr->width);
        if (fr->kind == FRAME_LEAF)
            fprintf(stderr, " win%s row=%d h=%d s=%d col=%d w=%d v=%d fix=%d", fr->window == current_window ? "*" : "", fr->window->row, fr->window->height, fr->window->status_height, fr->window->col, fr->window->width, fr->window->vsep_width, fr->window->options.p_winfixwidth);
        fprintf(stderr, "\n");
        for (frame_rec *c = fr->first_child; c; c = c->next)
            dump(c, d + 1);
    }
    // 2,000 random layout commands from one seed, each 'laststatus' in
    // turn; the layout is checked after every one.
    void run_sequence(unsigned seed)
    {
        static const int split_flags[] = {0, SPLIT_TOPLEFT, SPLIT_BOTRIGHT, SPLIT_BELOW, SPLIT_ABOVE};
        // Every choice below draws from this one generator, so adding or removing a draw changes
        // all later steps of a seed.
        std::mt19937 rng(seed);
        for (int step = 0; step < 2000; ++step) {
            // At steps 0, 500, 1000 and 1500 the value becomes 2, 0, 1 and 2.
            if (step % 500 == 0) {
                // each 'laststatus' in turn, applied as setting it does
                opt_global.p_ls = (step / 500 + 2) % 3;
                win_update_last_status(0);
            }
            int windows = win_count_current_tab();
            // Splitting has two of the twelve numbers and closing one, so the layout tends to grow
            // towards the limit of 12 windows.
            int op = (int)(rng() % 12);
            switch (op) {
            case 0:
            case 1:
                if (windows < 12) {
                    // Gives 0, 3, 6 or 9; size 0 leaves the choice of size to the split. The
                    // result is not checked, because the layout must hold whether or not the split
                    // succeeded.
                    int size = (int)(rng() % 4) * 3;
                    int flags = split_flags[rng() % 5];
                    if (rng() % 2)
                        flags |= SPLIT_VERTICAL;
                    win_new_by_split(size, flags);
                }
                break;
            case 2:
                if (windows > 1)
                    win_close_window(nth_window((int)(rng() % windows)), 0);
                break;
            case 3:
                win_make_current(0, nth_window((int)(rng() % windows)));
                break;
            case 4:
                win_exchange((int)(rng() % 3));
                break;
            case 5:
                win_rotate((int)(rng() % 2), 1 + (int)(rng() % 2));
                break;
            case 6: {
                static const int edges[] = {SPLIT_TOPLEFT, SPLIT_BOTRIGHT, SPLIT_TOPLEFT | SPLIT_VERTICAL,
                                            SPLIT_BOTRIGHT | SPLIT_VERTICAL};
                win_move_to_edge(0, edges[rng() % 4]);
                break;
            }
            case 7:
                // Heights up to 30 exceed the 29 rows of the top frame, so requests that cannot be
                // met in full are covered too.
                if (rng() % 2)
                    win_set_height_cur(1 + (int)(rng() % 30));
                else
                    win_resize_width_cur(1 + (int)(rng() % 80));
                break;
            case 8:
                // The flags stay on the window, so later steps run with a mix of fixed and free
                // windows until this case picks it again.
                current_window->options.p_winfixheight = (int16_t)(rng() % 2);
                current_window->options.p_winfixwidth = (int16_t)(rng() % 2);
                break;
            case 9:
                opt_global.p_sb = (int16_t)(rng() % 2);
                opt_global.p_spr = (int16_t)(rng() % 2);
                break;
            case 10:
                // as :all and :ball put a window behind the current one,
                // wherever in the layout it was
                win_relink_after(nth_window((int)(rng() % windows)), current_window);
                break;
            default:
                win_even_out_sizes(0, 'b', NULL);
                break;
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op "
                         + std::to_string(op));
            check_layout();
            // Stops at the first broken step, while the dumped tree still shows the damage that
            // step did.
            if (HasFailure()) {
                dump(window_state.top_frame, 0);
                return;
            }
        }
    }

    // Counts from 0 and stops at the last window when n is too large, so the result is not null
    // while the list has a window.
    window_rec *nth_window(int n)
    {
        window_rec *wp = window_state.first_window;
        while (n-- > 0 && wp->next != NULL)
            wp = wp->next;
        return wp;
    }
};

TEST_F(WindowLayout, AnySequenceKeepsTheTreeExact)
{
    // The layout is not reset between seeds: seed 2 starts from the windows seed 1 left behind, so
    // a late seed run alone may take a different course.
    for (unsigned seed = 1; seed <= 4 && !HasFailure(); ++seed)
        run_sequence(seed);
}

TEST_F(WindowLayout, ClosingOneOfTwoSideBySideRemovesTheRowLevel)
{
    // With 'splitbelow' and 'splitright' off, the new window is on top, then on the left. This
    // gives a column whose first child is a row of two, and closing one of them must turn that row
    // back into a leaf.
    ASSERT_TRUE(win_new_by_split(0, 0));
    ASSERT_TRUE(win_new_by_split(0, SPLIT_VERTICAL));
    ASSERT_EQ(window_state.top_frame->kind, FRAME_COL);
    ASSERT_EQ(window_state.top_frame->first_child->kind, FRAME_ROW);
    window_rec *right = current_window->next;
    win_close_window(right, 0);
    EXPECT_EQ(window_state.top_frame->first_child->kind, FRAME_LEAF);
    EXPECT_EQ(window_state.top_frame->first_child->window, current_window);
    check_layout();
}

TEST_F(WindowLayout, SplitHalvesTheWindowWithoutEqualalways)
{
    opt_global.p_ea = 0;
    // rows of text of the window split, then of the new and the old window
    static const struct { int height, new_height, old_height; } rows[] = {{20, 10, 9}, {21, 10, 10}};
    // The second window's status line comes out of the text rows: 20 leaves 19, shared as 10 and 9
    // with the odd row going to the new window; 21 leaves 20, shared as 10 and 10.
    for (auto &r : rows) {
        win_set_height_cur(r.height);
        window_rec *old = current_window;
        ASSERT_TRUE(win_new_by_split(0, 0));
        EXPECT_EQ(current_window->height, r.new_height);
        EXPECT_EQ(old->height, r.old_height);
        // Closing the new window leaves the old one alone again, ready for the next height.
        win_close_window(current_window, 0);
    }
}

TEST_F(WindowLayout, EveningOut)
{
    ASSERT_TRUE(win_new_by_split(0, 0));
    ASSERT_TRUE(win_new_by_split(0, 0));
    // three windows share 29 rows: 26 of text
    win_even_out_sizes(0, 'b', NULL);
    // lo starts above and hi below any height possible here. For 26 rows over three windows an
    // even result is 9, 9 and 8, a difference of 1.
    int lo = 99, hi = 0;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        lo = std::min(lo, (int)wp->height);
        hi = std::max(hi, (int)wp->height);
    }
    EXPECT_LE(hi - lo, 1);

    // 'winheight' goes to the current window, the rest is shared
    opt_global.p_wh = 20;
    win_even_out_sizes(0, 'b', NULL);
    EXPECT_EQ(current_window->height, 20);
    int total = 0;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        total += wp->height;
    // With 20 rows in the current window, 6 must remain for the other two; the total shows that no
    // row was lost.
    EXPECT_EQ(total, 26);
    opt_global.p_wh = 1;

    // a window with 'winfixheight' keeps its height
    window_rec *fixed = window_state.last_window;
    // The height is set before the flag, so evening out has an uneven size of 4 to preserve.
    win_resize_height(4, fixed);
    fixed->options.p_winfixheight = 1;
    win_even_out_sizes(0, 'b', NULL);
    EXPECT_EQ(fixed->height, 4);
    fixed->options.p_winfixheight = 0;
    check_layout();

    // with 'winminheight' 0 the current window still needs a row
    opt_global.p_wmh = 0;
    // One row of text plus the status line; a window that is not current needs only its status
    // line, which is 1.
    EXPECT_EQ(frame_needed_height(current_window->frame, NULL), 2);
    EXPECT_EQ(frame_needed_height(window_state.first_window->frame, NULL), current_window == window_state.first_window ? 2 : 1);
    opt_global.p_wmh = 1;
}

}  // namespace

namespace {

TEST_F(WindowLayout, DraggingStatusLinesAndSeparators)
{
    // Row 29, counted from 0: the first row below the 29 rows of the top frame.
    msg_state.cmdline_first_row = (int16_t)(opt_global.p_lines - opt_global.p_ch);
    ASSERT_TRUE(win_new_by_split(0, 0));
    window_rec *top = window_state.first_window, *bottom = window_state.last_window;
    int top_h = top->height, bottom_h = bottom->height;

    // the status line between them: the rows move from one to the other
    win_drag_status_line(top, 3);
    EXPECT_EQ(top->height, top_h + 3);
    EXPECT_EQ(bottom->height, bottom_h - 3);
    // A drag far beyond the limit stops when the upper window is down to one row; the lower one
    // gets all the rest, so the sum of both heights is unchanged.
    win_drag_status_line(top, -100);
    EXPECT_EQ(top->height, 1);
    EXPECT_EQ(bottom->height, top_h + bottom_h - 1);
    check_layout();

    // the last status line: up gives rows to the command line, down takes
    // them back, never below one row of command line
    win_drag_status_line(bottom, -2);
    EXPECT_EQ(opt_global.p_ch, 3);
    EXPECT_EQ(window_state.top_frame->height, opt_global.p_lines - 3);
    // Only two rows can be taken back, since the command line has 3 and keeps 1; the other three
    // rows of the drag have no effect.
    win_drag_status_line(bottom, 5);
    EXPECT_EQ(opt_global.p_ch, 1);
    EXPECT_EQ(window_state.top_frame->height, opt_global.p_lines - 1);
    check_layout();

    // the separator of two windows side by side
    ASSERT_TRUE(win_new_by_split(0, SPLIT_VERTICAL));
    window_rec *left = current_window, *right = current_window->next;
    int left_w = left->width, right_w = right->width;
    win_drag_separator(left, 5);
    EXPECT_EQ(left->width, left_w + 5);
    EXPECT_EQ(right->width, right_w - 5);
    // The left window is the current one and still shrinks to a single column, although 'winwidth'
    // is 20.
    win_drag_separator(left, -200);
    EXPECT_EQ(left->width, 1);
    check_layout();
}

}  // namespace

namespace {

TEST_F(WindowLayout, SnapshotPutsSizesBackWhileTheShapeIsTheSame)
{
    ASSERT_TRUE(win_new_by_split(0, 0));
    ASSERT_TRUE(win_new_by_split(0, SPLIT_VERTICAL));
    // Height and width of each window in list order, so one comparison covers the whole layout.
    std::vector<int> before;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        before.push_back(wp->height);
        before.push_back(wp->width);
    }
    layout_snapshot_save();
    // Both directions are changed, so restoring has to repair the column's heights and the row's
    // widths.
    win_set_height_cur(3);
    win_resize_width_cur(10);
    layout_snapshot_restore(0);
    std::vector<int> after;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        after.push_back(wp->height);
        after.push_back(wp->width);
    }
    EXPECT_EQ(after, before);
    // Restoring uses the snapshot up; the next part has to save a new one.
    EXPECT_EQ(window_state.current_tabpage->layout_snapshot, nullptr);
    check_layout();

    // closing a window other than a help window drops the snapshot; the
    // sizes stay
    layout_snapshot_save();
    win_close_window(current_window, 0);
    // Read after the close, when current_window is already another window; the restore that
    // follows must leave this height alone.
    int height = current_window->height;
    layout_snapshot_restore(0);
    EXPECT_EQ(current_window->height, height);
    EXPECT_EQ(window_state.current_tabpage->layout_snapshot, nullptr);
    check_layout();
}

}  // namespace
