// Fold records kept in step with line changes, and deleting a fold that
// holds others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/fold.h"
#include "editing/typeahead.h"
#include "fold_test_support.h"
#include "storage/buffer.h"

namespace {

struct FoldShape {
    linenr_t first, last;
    std::vector<FoldShape> nested;
};

void build(fold_array_rec *fa, const std::vector<FoldShape> &shapes, linenr_t base)
{
    for (const FoldShape &s : shapes) {
        fold_rec *fp = fold_insert_entry(fa, fa->count);
        ASSERT_NE(fp, nullptr);
        fp->top = s.first - base;
        fp->length = s.last - s.first + 1;
        build(&fp->nested, s.nested, s.first);
    }
}

struct AdjustCase {
    std::vector<FoldShape> folds;
    linenr_t line1, line2, amount, amount_after;
    int insert_mode;
    const char *expected;
};

TEST(Fold, AdjustForLines)
{
    const AdjustCase cases[] = {
        // two lines appended below line 4
        {{{3, 10, {}}}, 5, MAXLNUM, 2, 0, 0, "3-12"},
        {{{1, 4, {}}, {6, 8, {}}}, 5, MAXLNUM, 2, 0, 0, "1-4,8-10"},
        // lines 5-7 deleted: cut, removed, moved up, shortened
        {{{3, 10, {{5, 6, {}}}}}, 5, 7, MAXLNUM, -3, 0, "3-7"},
        {{{3, 12, {{8, 10, {}}}}}, 5, 7, MAXLNUM, -3, 0, "3-9(5-7)"},
        {{{5, 7, {}}, {10, 12, {}}}, 5, 7, MAXLNUM, -3, 0, "7-9"},
        {{{6, 10, {}}}, 5, 7, MAXLNUM, -3, 0, "5-7"},
        {{{1, 6, {}}}, 5, 7, MAXLNUM, -3, 0, "1-4"},
        // undo puts three lines back after line 4
        {{{3, 7, {}}}, 5, 4, MAXLNUM, 3, 0, "3-10"},
        // a line appended below a fold's last line in Insert mode joins it
        {{{3, 10, {}}}, 11, MAXLNUM, 1, 0, 1, "3-11"},
        {{{3, 10, {}}}, 11, MAXLNUM, 1, 0, 0, "3-10"},
        {{{3, 10, {}}, {11, 12, {}}}, 11, MAXLNUM, 1, 0, 1, "3-11,12-13"},
        // folds below the change move whole, their nested folds with them
        {{{3, 5, {}}, {8, 14, {{10, 12, {{11, 11, {}}}}}}}, 6, MAXLNUM, 2, 0, 0, "3-5,10-16(12-14(13-13))"},
        {{{1, 2, {}}, {6, 12, {{8, 9, {}}}}, {13, 15, {}}}, 3, 4, MAXLNUM, -2, 0, "1-2,4-10(6-7),11-13"},
        {{{3, 10, {}}, {11, 14, {{12, 13, {}}}}}, 11, MAXLNUM, 1, 0, 1, "3-11,12-15(13-14)"},
        {{{2, 3, {}}, {5, 9, {{6, 7, {}}}}}, 20, MAXLNUM, 4, 0, 0, "2-3,5-9(6-7)"},
        // lines put in inside a fold: its nested folds above stay, those
        // below move, one ending just above grows in Insert mode
        {{{2, 12, {{3, 4, {}}, {6, 8, {}}}}}, 5, MAXLNUM, 2, 0, 0, "2-14(3-4,8-10)"},
        {{{2, 12, {{3, 4, {}}, {6, 8, {}}}}}, 5, MAXLNUM, 1, 0, 1, "2-13(3-5,7-9)"},
        {{{1, 3, {{2, 3, {}}}}, {4, 6, {}}}, 1, MAXLNUM, 3, 0, 0, "4-6(5-6),7-9"},
    };
    for (const AdjustCase &c : cases) {
        window_rec win{};
        build(&win.folds, c.folds, 0);
        int16_t mode = typeahead_state.editor_mode;
        typeahead_state.editor_mode = c.insert_mode ? MODE_INSERT : MODE_NORMAL;
        fold_adjust_for_lines(&win, c.line1, c.line2, c.amount, c.amount_after);
        typeahead_state.editor_mode = mode;
        EXPECT_EQ(fold_shape(&win.folds, 0), c.expected) << c.line1 << "," << c.line2;
        fold_release_entries(&win.folds);
    }
}

TEST(Fold, DeleteKeepsOrDropsNestedFolds)
{
    fold_array_rec fa{};
    build(&fa, {{1, 1, {}}, {2, 9, {{3, 4, {}}, {6, 7, {}}}}, {12, 13, {}}}, 0);
    fold_delete_entry(&fa, 1, 0);
    EXPECT_EQ(fold_shape(&fa, 0), "1-1,3-4,6-7,12-13");
    fold_release_entries(&fa);
    build(&fa, {{2, 9, {{3, 4, {}}}}, {12, 13, {}}}, 0);
    fold_delete_entry(&fa, 0, 1);
    EXPECT_EQ(fold_shape(&fa, 0), "12-13");
    fold_release_entries(&fa);
}

}  // namespace
