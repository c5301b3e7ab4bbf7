// The screen: redraw requests, the output buffer, the screen image and
// its cell output, drawing windows and lines, and scrolling rows. A small
// interpreter of the GUI's output codes checks that what was sent builds
// the same cells as the editor's own image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/cursor.h"
#include "display/redraw.h"
#include "display/rows.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "core/main.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "platform/gui.h"

namespace {

// The codes of the builtin "gui" terminal.
void load_gui_codes()
{
    // Grid::feed reads these same codes back, so a code changed here must be changed there too.
    // The %d places are filled in by the output code: "\033|%d;%dM" for row 3, column 7 goes out
    // as "\033|3;7M".
    static const struct { int slot; const char *code; } codes[] = {
        {TC_CE, "\033|$"}, {TC_AL, "\033|i"}, {TC_CAL, "\033|%dI"}, {TC_DL, "\033|d"},
        {TC_CDL, "\033|%dD"}, {TC_CS, "\033|%d;%dR"}, {TC_CV, "\033|%d;%dV"}, {TC_CL, "\033|C"},
        {TC_ME, "\033|31H"}, {TC_MR, "\033|1h"}, {TC_MD, "\033|2h"}, {TC_SE, "\033|16H"},
        {TC_SO, "\033|16h"}, {TC_UE, "\033|8H"}, {TC_US, "\033|8h"}, {TC_CZR, "\033|4H"},
        {TC_CZH, "\033|4h"}, {TC_VB, "\033|f"}, {TC_MS, "y"}, {TC_UT, "y"}, {TC_LE, "\b"},
        {TC_ND, "\f"}, {TC_CM, "\033|%d;%dM"}};
    // The slots hold pointers to string literals, which live as long as the program, so nothing
    // here has to be freed. Slots missing from the table keep the value they had.
    for (auto &c : codes)
        termout_state.term_codes[c.slot] = (char_u *)c.code;
    term_check_required_codes(1);
}

// A minimal interpreter of the output stream into a cell grid.
struct Grid {
    // The size of the whole grid, which stays fixed; the scroll region below can be smaller.
    int rows, cols;
    std::vector<std::string> cells;
    // The cursor (r, c) and the scroll region, all counted from 0. The region's bounds are
    // inclusive, so its width is right - left + 1. They carry over from one feed() to the next, as
    // they would on a terminal.
    int r = 0, c = 0, top = 0, bot, left = 0, right;

    Grid(int nr, int nc) : rows(nr), cols(nc), cells(nr, std::string(nc, ' ')), bot(nr - 1), right(nc - 1) {}

    // Deletes n rows at `at`: the rows below it, down to bot, move up and blanks come in at bot.
    // Columns outside left..right stay as they are.
    void scroll_up(int at, int n)
    {
        for (int k = 0; k < n; k++) {
            // Going downwards, each row is copied before it is overwritten. With at = 0 and bot =
            // 6, row 1 goes to row 0 first and row 6 to row 5 last.
            for (int i = at; i < bot; i++)
                cells[i].replace(left, right - left + 1, cells[i + 1].substr(left, right - left + 1));
            cells[bot].replace(left, right - left + 1, std::string(right - left + 1, ' '));
        }
    }
    // Inserts n blank rows at `at`; the rows from there to bot move down and the lowest ones in
    // the region are lost.
    void scroll_down(int at, int n)
    {
        for (int k = 0; k < n; k++) {
            // This copy runs from the bottom up; the other direction would spread row `at` over
            // all the rows below it.
            for (int i = bot; i > at; i--)
                cells[i].replace(left, right - left + 1, cells[i - 1].substr(left, right - left + 1));
            cells[at].replace(left, right - left + 1, std::string(right - left + 1, ' '));
        }
    }
    // Applies a stretch of output to the cells. The cursor and region persist between calls, but
    // the parsing of a code does not, so each code has to arrive whole within one call.
    void feed(const std::string &s)
    {
        for (size_t i = 0; i < s.size(); i++) {
            unsigned char ch = (unsigned char)s[i];
            if (ch == 27 && i + 1 < s.size() && s[i + 1] == '|') {
                i += 2;
                // -1 stands for a number that was not given. "\033|3;7M" sets a to 3 at the
                // semicolon and b to 7 after the loop; "\033|16h" sets just a; "\033|i" leaves
                // both at -1.
                int a = -1, b = -1;
                std::string num;
                while (i < s.size() && (isdigit((unsigned char)s[i]) || s[i] == ';')) {
                    if (s[i] == ';') {
                        a = num.empty() ? 0 : std::stoi(num);
                        num.clear();
                    } else {
                        num += s[i];
                    }
                    i++;
                }
                // A semicolon has already given a a value of 0 or more, so -1 here means that the
                // digits collected are the first number, not the second.
                if (a == -1)
                    a = num.empty() ? -1 : std::stoi(num);
                else
                    b = num.empty() ? 0 : std::stoi(num);
                char cmd = s[i];
                // The scroll commands without a count, 'i' and 'd', move one row, the same as a
                // count of 1.
                int n = a < 1 ? 1 : a;
                switch (cmd) {
                case 'M': r = a; c = b; break;
                // Clears to the end of the grid's row, not to the edge of the scroll region, and
                // leaves the cursor where it is.
                case '$': for (int k = c; k < cols; k++) cells[r][k] = ' '; break;
                case 'C': for (auto &row : cells) row.assign(cols, ' '); break;
                case 'R': top = a; bot = b; break;
                case 'V': left = a; right = b; break;
                // Insertion and deletion start at the cursor row, so a motion code has to come
                // before them.
                case 'i': case 'I': scroll_down(r, n); break;
                case 'd': case 'D': scroll_up(r, n); break;
                default: break;   // attributes, flash, cursor update
                }
            } else if (ch == '\r') {
                c = 0;
            } else if (ch == '\n') {
                // On the region's last row a newline scrolls the whole region instead of moving
                // the cursor. The column is kept in both cases; that is left to '\r'.
                if (r == bot)
                    scroll_up(top, 1);
                else
                    r++;
            } else if (ch == '\b') {
                // Moves without erasing: the cell passed over keeps its text.
                c--;
            } else if (ch == '\f') {
                c++;
            } else {
                // The column moves on without wrapping at the right edge; getting to another row
                // takes a motion code or a newline.
                cells[r][c++] = (char)ch;
            }
        }
    }
};

// Collects what tap() receives until drain() takes it. Reading it directly shows what has been
// flushed so far, without forcing a flush.
std::string flushed;

// SetUp installs this as the write tap. The length decides how much is taken, so the bytes need no
// terminating NUL.
void tap(const char_u *s, int len)
{
    flushed.append((const char *)s, (size_t)len);
}

// Everything sent since the last call.
std::string drain()
{
    // Bytes still waiting in the output buffer have not reached tap() yet; without this flush they
    // would turn up in the next call's result.
    term_flush_output();
    std::string s = flushed;
    flushed.clear();
    return s;
}

// The text of an output stream without its codes.
std::string printable(const std::string &out)
{
    std::string text;
    for (size_t i = 0; i < out.size(); i++) {
        if (out[i] == 27) {
            // Stops on the letter or '$' that ends the code, and the outer loop then steps past
            // it: "\033|1;2MT" leaves "T".
            while (i < out.size() && !isalpha((unsigned char)out[i]) && out[i] != '$')
                i++;
        } else if ((unsigned char)out[i] >= ' ') {
            text += out[i];
        }
    }
    return text;
}

// One full row of the editor's own image, trailing blanks included. Its start is looked up in
// screen_row_offsets, not computed from the row number and the width.
std::string image_row(int row)
{
    return std::string((const char *)screen_state.screen_chars + screen_state.screen_row_offsets[row], (size_t)screen_state.screen_alloc_cols);
}

// Lets expected rows be written without padding to the full width.
std::string trim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The tests share one window and buffer, made by the first SetUp and freed in TearDownTestSuite.
// SetUp puts text, options and screen back to a known state for each test, and update() then draws
// and keeps the grid in step with what was sent.
class ScreenTest : public ::testing::Test {
protected:
    // Owned by the fixture and replaced in each SetUp. It follows the screen through update();
    // output taken with a bare drain() never reaches it.
    Grid *grid = nullptr;

    // DrawsLines also calls this directly, so it has to work when run several times within one
    // test.
    void SetUp() override
    {
        // With one of the 8 lines used for the command line, the window gets 7 rows of 20 columns,
        // the numbers the expected results are built on.
        opt_global.p_lines = 8;
        opt_global.p_co = 20;
        opt_global.p_ch = 1;
        opt_global.p_so = 0;
        opt_global.p_ru = 0;
        opt_global.p_smd = 0;
        opt_global.p_stal = 1;
        opt_global.p_wd = 0;
        termout_state.full_screen_active = 1;
        main_state.startup_state = 0;
        termout_state.ui_write_tap = tap;
        load_gui_codes();
        // The suite draws its own first window, made once (and freed when
        // the suite ends).
        if (window_state.top_frame == NULL) {
            current_window = window_state.first_window = window_state.last_window = NULL;
            ASSERT_TRUE(startup_first_window());
            ASSERT_TRUE(ml_create(current_buffer));
        }
        current_window = window_state.first_window = window_state.last_window = window_state.top_frame->window;
        current_buffer = current_window->buffer;
        // Deletes from the top until one line is left and then empties that one, so the buffer is
        // never without a line.
        while (current_buffer->line_store.line_count > 1)
            ml_remove_line(1, 0);
        ml_set_line(1, (char_u *)"", 1);
        window_rec *wp = current_window;
        // Drops whatever options an earlier test or table case set; the two that must not be zero
        // follow.
        wp->options = win_options_rec{};
        wp->options.p_wrap = 1;
        wp->options.p_numberwidth = 4;
        wp->cursor = pos_rec{1, 0, 0};
        wp->topline = 1;
        wp->skipcol = 0;
        wp->leftcol = 0;
        wp->valid_flags = 0;
        wp->number_width_lines = 0;
        // Just the end-of-line character is set. The zeros leave the other list characters off
        // until a case turns them on.
        opt_derived.listchar_eol = '$';
        opt_derived.listchar_tab1 = opt_derived.listchar_tab2 = opt_derived.listchar_trail = opt_derived.listchar_extends = 0;
        // The arrays take their size from p_lines and p_co, so the options above must be set
        // before this.
        screen_arrays_resize(1);
        win_sizes_first();
        screen_clear_now();
        // Throws away the output of the set-up. The new grid starts blank, which matches the image
        // just cleared.
        drain();
        delete grid;   // the table test sets up again inside the test
        grid = new Grid((int)opt_global.p_lines, (int)opt_global.p_co);
    }
    void TearDown() override
    {
        delete grid;
        // SetUp deletes the grid again, and deleting a null pointer does nothing.
        grid = nullptr;
    }

    // What the suite changes, put back when it ends, so that the tests
    // run after it in the same program find what they had.
    struct Saved {
        window_rec *current, *first, *last;
        buffer_rec *buffer;
        int32_t buffer_number;
        int32_t lines, columns, cmdheight, scrolloff, showtabline, writedelay;
        int16_t ruler, showmode, full_screen, startup, scroll_region;
        void (*tap)(const char_u *s, int len);
        int16_t eol, tab1, tab2, trail, extends;
        // The pointers are saved, not the strings they point to.
        char_u *codes[TC_COUNT];
    };
    static inline Saved saved_;
    static void SetUpTestSuite()
    {
        // Runs once, before the first SetUp changes anything. The values are matched to the fields
        // by position, so both lists must keep the same order. The array at the end starts empty
        // and is filled by the memcpy.
        saved_ = Saved{current_window, window_state.first_window, window_state.last_window, current_buffer,
                       buffer_state.next_buffer_number, opt_global.p_lines, opt_global.p_co, opt_global.p_ch, opt_global.p_so, opt_global.p_stal, opt_global.p_wd, opt_global.p_ru, opt_global.p_smd,
                       termout_state.full_screen_active, main_state.startup_state, termout_state.term_has_scroll_region, termout_state.ui_write_tap,
                       opt_derived.listchar_eol, opt_derived.listchar_tab1, opt_derived.listchar_tab2, opt_derived.listchar_trail,
                       opt_derived.listchar_extends, {}};
        std::memcpy(saved_.codes, termout_state.term_codes, sizeof termout_state.term_codes);
        current_window = window_state.first_window = window_state.last_window = NULL;
        current_buffer = NULL;
    }
    static void TearDownTestSuite()
    {
        // There is nothing to free when no test got as far as making the window.
        if (window_state.top_frame != NULL) {
            // The window lets go of its buffer first: a buffer still shown
            // in a window is kept, not wiped.
            window_rec *wp = window_state.top_frame->window;
            // Must be read now: once the window lets go of its buffer, wp no longer leads to it.
            buffer_rec *buf = wp->buffer;
            win_set_buffer(wp, NULL);
            buf->window_count = 0;
            buf_wipe_out(buf, 0);
            win_destroy_record(wp, NULL);
            mem_free(window_state.top_frame);
            window_state.top_frame = NULL;
            tabpage_rec *tp = window_state.first_tabpage;
            tabpage_list_remove(tp);
            tabpage_free(tp);
            window_state.first_tabpage = window_state.current_tabpage = NULL;
        }
        // Restoring comes after the freeing, so anything that the freeing changed in these fields
        // is overwritten as well.
        const Saved &v = saved_;
        current_window = v.current;
        window_state.first_window = v.first;
        window_state.last_window = v.last;
        current_buffer = v.buffer;
        buffer_state.next_buffer_number = v.buffer_number;
        opt_global.p_lines = v.lines;
        opt_global.p_co = v.columns;
        opt_global.p_ch = v.cmdheight;
        opt_global.p_so = v.scrolloff;
        opt_global.p_stal = v.showtabline;
        opt_global.p_wd = v.writedelay;
        opt_global.p_ru = v.ruler;
        opt_global.p_smd = v.showmode;
        termout_state.full_screen_active = v.full_screen;
        main_state.startup_state = v.startup;
        termout_state.term_has_scroll_region = v.scroll_region;
        termout_state.ui_write_tap = v.tap;
        opt_derived.listchar_eol = v.eol;
        opt_derived.listchar_tab1 = v.tab1;
        opt_derived.listchar_tab2 = v.tab2;
        opt_derived.listchar_trail = v.trail;
        opt_derived.listchar_extends = v.extends;
        std::memcpy(termout_state.term_codes, v.codes, sizeof termout_state.term_codes);
    }

    // Replaces the whole text. `lines` must have at least one entry, as lines[0] is read
    // unchecked. No redraw is requested here; callers follow with update(40).
    void set_lines(const std::vector<std::string> &lines)
    {
        while (current_buffer->line_store.line_count > 1)
            ml_remove_line(1, 0);
        ml_set_line(1, (char_u *)lines[0].c_str(), 1);
        for (size_t i = 1; i < lines.size(); i++)
            ml_insert_line((linenr_t)i, (char_u *)lines[i].c_str(), 0, 0);
    }
    // A full update, with what it sent fed to the grid.
    std::string update(int level)
    {
        // The level is a minimum: with 0 the requests already pending decide what is drawn.
        // Scrolling comes before drawing because it may change topline, which the drawing starts
        // from.
        screen_request_redraw(level);
        view_scroll_to_cursor();
        screen_draw_pending(0);
        std::string out = drain();
        grid->feed(out);
        return out;
    }
    std::vector<std::string> window_rows()
    {
        std::vector<std::string> rows;
        for (int r = 0; r < current_window->height; r++)
            rows.push_back(trim(image_row(current_window->row + r)));
        return rows;
    }
    // Compares every screen row, the command line included, so stray output outside the window is
    // noticed too.
    void expect_grid_matches_image()
    {
        for (int r = 0; r < opt_global.p_lines; r++) {
            std::string img = image_row(r);
            std::string shown = grid->cells[r];
            if (r == opt_global.p_lines - 1) {   // the last cell is never sent
                img.pop_back();
                shown.pop_back();
            }
            EXPECT_EQ(shown, img) << "row " << r;
        }
    }
};

TEST_F(ScreenTest, RedrawRequestsOnlyRaiseLevels)
{
    window_rec *wp = current_window;
    // Starts from no request at all, so that the levels checked below come from this test's calls.
    wp->redraw_level = 0;
    screen_forget_redraw_floor();
    pending_redraw_level = 0;
    wp->rows_valid = 3;
    screen_request_redraw(40);
    screen_request_redraw(10);
    // The later request for 10 does not lower the 40, and rows_valid drops from 3 to 0.
    EXPECT_EQ(wp->redraw_level, 40);
    EXPECT_EQ(wp->rows_valid, 0);

    wp->changed_first = wp->changed_last = 0;
    screen_request_redraw_lines(7, 0);
    screen_request_redraw_lines(3, 0);
    EXPECT_EQ(wp->changed_first, 3);
    EXPECT_EQ(wp->changed_last, 7);

    screen_request_clear();
    screen_request_redraw(10);
    EXPECT_EQ(wp->redraw_level, 50);
    EXPECT_EQ(pending_redraw_level, 50);
    // SetUp does not reset these, so a pending clear would otherwise carry over into the next
    // test's first update.
    wp->redraw_level = 0;
    screen_forget_redraw_floor();
    pending_redraw_level = 0;
}

TEST_F(ScreenTest, OutputBufferFlushesAt1023Bytes)
{
    // The buffer holds 1022 bytes without sending; the next one makes 1023 and empties it.
    for (int i = 0; i < 1022; i++)
        term_put_byte('x');
    EXPECT_EQ(termout_state.term_out_len, 1022);
    term_put_byte('x');
    EXPECT_EQ(termout_state.term_out_len, 0);
    EXPECT_EQ(drain(), std::string(1023, 'x'));
    term_put_byte('y');
    EXPECT_EQ(termout_state.term_out_len, 1);
    drain();
    // A string is treated differently from single bytes: 1004 + 3 would still be under 1023, yet
    // the 1004 bytes go out first and "abc" starts a fresh buffer.
    for (int i = 0; i < 1004; i++)
        term_put_byte('x');
    term_put_string((const char_u *)"abc");
    EXPECT_EQ(termout_state.term_out_len, 3);
    // Looks at `flushed` directly, since drain() would send the waiting "abc" as well.
    EXPECT_EQ(flushed.size(), 1004u);
    drain();
}

TEST_F(ScreenTest, MotionCodes)
{
    // The column is passed first but the row is written first. With %i both go up by one, from 3;7
    // to 4;8. An unknown % code or a NULL format gives "OOPS".
    EXPECT_STREQ((char *)term_format_motion(7, 3, (const char_u *)"\033|%d;%dM"), "\033|3;7M");
    EXPECT_STREQ((char *)term_format_motion(7, 3, (const char_u *)"\033|%i%d;%dM"), "\033|4;8M");
    EXPECT_STREQ((char *)term_format_motion(7, 3, (const char_u *)"a%xb"), "OOPS");
    EXPECT_STREQ((char *)term_format_motion(0, 0, NULL), "OOPS");
}

TEST_F(ScreenTest, WritingSendsOnlyDifferingCells)
{
    screen_write_text(2, 3, 0, (const char_u *)"abc");
    std::string first = drain();
    EXPECT_NE(first.find("abc"), std::string::npos);
    screen_write_text(2, 3, 0, (const char_u *)"abc");
    EXPECT_EQ(drain(), "");
    // In this mode the cells are sent even though the image already holds them.
    main_state.ex_mode_flag = 1;
    screen_write_text(2, 3, 0, (const char_u *)"abc");
    main_state.ex_mode_flag = 0;
    EXPECT_NE(drain().find("abc"), std::string::npos);
    // Writing "abc" from column 3 left the cursor at column 6. Column 4 is two backspaces away,
    // against six bytes for "\033|2;4M".
    screen_write_text(2, 4, 0, (const char_u *)"X");
    EXPECT_EQ(drain(), "\b\bX");   // backspaces are cheaper than a motion code

    // The last cell of the screen is stored but never sent.
    screen_write_char('Z', (int)opt_global.p_lines - 1, (int)opt_global.p_co - 1, 0);
    EXPECT_EQ(drain(), "");
    uint32_t off = screen_state.screen_row_offsets[opt_global.p_lines - 1] + (uint32_t)(opt_global.p_co - 1);
    EXPECT_EQ(screen_state.screen_chars[off], 'Z');
    EXPECT_EQ(screen_state.screen_attrs[off], -1);
}

TEST_F(ScreenTest, AttributeCodes)
{
    // While the GUI runs, attribute numbers go out as they are.
    gui_state.in_use = 1;
    screen_attr_on(70);
    // Read straight from the output buffer, which is then emptied by hand, so nothing is flushed
    // while in_use is set.
    std::string on((const char *)termout_state.term_out_buf, (size_t)termout_state.term_out_len);
    termout_state.term_out_len = 0;
    screen_attr_off();
    std::string off((const char *)termout_state.term_out_buf, (size_t)termout_state.term_out_len);
    termout_state.term_out_len = 0;
    gui_state.in_use = 0;
    EXPECT_EQ(on, "\033|70h");
    EXPECT_EQ(off, "\033|70H");
    EXPECT_EQ(screen_state.term_attr_active, 0);
    // Without it, a plain attribute uses the terminal's codes.
    screen_attr_on(ATTR_BOLD | ATTR_UNDERLINE);
    EXPECT_EQ(drain(), "\033|2h\033|8h");
    screen_attr_off();
    // The attributes end in the reverse of the order they began in: underline first, then bold.
    EXPECT_EQ(drain(), "\033|8H\033|31H");
}

TEST_F(ScreenTest, FillingTheLastRowResetsCommandLineState)
{
    // Each flag starts at the opposite of the value expected below, so the test fails if any of
    // them is left alone.
    statusline_state.cmdline_clear_pending = 1;
    statusline_state.mode_msg_shown = 1;
    statusline_state.mode_msg_dirty = 0;
    // The end row and end column are exclusive: this covers row 7, columns 0 to 19.
    screen_paint_rect((int)opt_global.p_lines - 1, (int)opt_global.p_lines, 0, (int)opt_global.p_co, ' ', ' ', 0);
    EXPECT_EQ(statusline_state.cmdline_clear_pending, 0);
    EXPECT_EQ(statusline_state.mode_msg_shown, 0);
    EXPECT_EQ(statusline_state.mode_msg_dirty, 1);
}

TEST_F(ScreenTest, ResizeKeepsTextAtTheBottom)
{
    screen_write_text((int)opt_global.p_lines - 2, 0, 0, (const char_u *)"bottom");
    opt_global.p_lines = 11;
    screen_arrays_resize(0);
    // Three lines more move the text from row 6 to row 9, still just above the last row; shrinking
    // back to 8 brings it to row 6 again.
    EXPECT_EQ(trim(image_row(9)), "bottom");
    opt_global.p_lines = 8;
    screen_arrays_resize(0);
    EXPECT_EQ(trim(image_row(6)), "bottom");
}

// Line drawing, as a table of buffers, options and the window rows shown
// (a window of 7 rows and 20 columns).
struct LineCase {
    const char *name;
    std::vector<std::string> lines;
    // Called after SetUp and set_lines, so it can override their defaults; nullptr when the
    // defaults will do. As a plain function pointer it takes lambdas that capture nothing.
    void (*setup)(window_rec *);
    // Compared as a whole, so it needs an entry for each of the 7 window rows, without trailing
    // blanks.
    std::vector<std::string> rows;
};

TEST_F(ScreenTest, DrawsLines)
{
    // The expected rows follow from the 20 columns. A tab after "a" fills columns 1 to 7. Line
    // numbers take 4 columns, so 20 letters split into 16 and 4. 45 letters need three rows where
    // two are left, so those show "@".
    static const LineCase cases[] = {
        {"tabs", {"a\tb", "abcde\tx"}, nullptr,
         {"a       b", "abcde   x", "~", "~", "~", "~", "~"}},
        {"list", {"a\tb  ", "x"},
         [](window_rec *wp) {
             wp->options.p_list = 1;
             opt_derived.listchar_tab1 = '>';
             opt_derived.listchar_tab2 = '-';
             opt_derived.listchar_trail = '.';
         },
         {"a>------b..$", "x$", "~", "~", "~", "~", "~"}},
        {"list without a tab setting", {"a\tb"},
         [](window_rec *wp) { wp->options.p_list = 1; },
         {"a^Ib$", "~", "~", "~", "~", "~", "~"}},
        {"wrapped", {"0123456789abcdefghijKLMNO", "z"}, nullptr,
         {"0123456789abcdefghij", "KLMNO", "z", "~", "~", "~", "~"}},
        {"nowrap", {"0123456789abcdefghijKLMNO", "z"},
         [](window_rec *wp) { wp->options.p_wrap = 0; },
         {"0123456789abcdefghij", "z", "~", "~", "~", "~", "~"}},
        {"nowrap with extends", {"0123456789abcdefghijKLMNO"},
         [](window_rec *wp) {
             wp->options.p_wrap = 0;
             wp->options.p_list = 1;
             opt_derived.listchar_eol = 0;
             opt_derived.listchar_extends = '>';
         },
         {"0123456789abcdefghi>", "~", "~", "~", "~", "~", "~"}},
        {"too long for the rows left", {"a", "b", "c", "d", "e", std::string(45, 'x')}, nullptr,
         {"a", "b", "c", "d", "e", "@", "@"}},
        {"number", {"one", "two", "three", "four", "5", "6", "7", "8", "9", "10", "11", "12"},
         [](window_rec *wp) { wp->options.p_number = 1; },
         {"  1 one", "  2 two", "  3 three", "  4 four", "  5 5", "  6 6", "  7 7"}},
        {"number on wrapped rows", {std::string(20, 'y')},
         [](window_rec *wp) { wp->options.p_number = 1; },
         {"  1 yyyyyyyyyyyyyyyy", "    yyyy", "~", "~", "~", "~", "~"}},
        {"unprintable", {std::string("a\001b\177c\200d"), "e"}, nullptr,
         {"a^Ab^?c~@d", "e", "~", "~", "~", "~", "~"}},
        {"taller than the file", {"only"}, nullptr,
         {"only", "~", "~", "~", "~", "~", "~"}},
        {"showbreak", {std::string(25, 'w')},
         [](window_rec *) { opt_global.p_sbr = (char_u *)">>"; },
         {std::string(20, 'w'), ">>wwwww", "~", "~", "~", "~", "~"}},
        {"linebreak", {"aaaa bbbb cccc dddd eeee"},
         [](window_rec *wp) {
             wp->options.p_linebreak = 1;
             opt_derived.breakat_table[' '] = 1;
         },
         {"aaaa bbbb cccc dddd", "eeee", "~", "~", "~", "~", "~"}},
    };
    // SetUp leaves these two alone, so they are saved here and put back after each case.
    char_u *saved_sbr = opt_global.p_sbr;
    char_u saved_breakat = opt_derived.breakat_table[' '];
    for (const LineCase &lc : cases) {
        // Gives each case a fresh grid and default options, so no case depends on the one before
        // it.
        SetUp();
        set_lines(lc.lines);
        if (lc.setup != nullptr)
            lc.setup(current_window);
        update(40);
        EXPECT_EQ(window_rows(), lc.rows) << lc.name;
        expect_grid_matches_image();
        opt_global.p_sbr = saved_sbr;
        opt_derived.breakat_table[' '] = saved_breakat;
        TearDown();
    }
    // The last case leaves its own options and no grid behind; this puts the fixture back in its
    // usual state.
    SetUp();
}

TEST_F(ScreenTest, OneChangedLineSendsOnlyThatLine)
{
    set_lines({"alpha", "beta", "gamma", "delta"});
    update(40);
    // Nothing changed: nothing is sent.
    EXPECT_EQ(update(10), "");
    // One line changed: only its cells go out.
    ml_set_line(2, (char_u *)"beTa", 1);
    // The changed line has to be reported, since update(0) adds no request of its own.
    screen_request_redraw_lines(2, 0);
    std::string out = update(0);
    expect_grid_matches_image();
    EXPECT_EQ(printable(out), "T");
    EXPECT_NE(out.find("\033|1;2MT"), std::string::npos);
}

TEST_F(ScreenTest, ScrollingMovesRowsInsteadOfRedrawing)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; i++)
        lines.push_back("line " + std::to_string(i));
    set_lines(lines);
    update(40);
    EXPECT_EQ(window_rows()[0], "line 1");
    // The cursor goes one line below the window: one row is deleted at the
    // top and only the new line is drawn.
    current_window->cursor.lnum = 8;
    std::string out = update(0);
    EXPECT_EQ(current_window->topline, 2);
    EXPECT_EQ(window_rows()[6], "line 8");
    expect_grid_matches_image();
    EXPECT_EQ(printable(out), "line8");   // the blank was already there
    // Back up with 'scrolloff': rows are inserted at the top.
    opt_global.p_so = 2;
    current_window->cursor.lnum = 3;
    out = update(0);
    EXPECT_EQ(current_window->topline, 1);
    EXPECT_EQ(window_rows()[0], "line 1");
    expect_grid_matches_image();
    EXPECT_EQ(printable(out), "line1");
}

TEST_F(ScreenTest, LinesDeletedOrAddedInTheMiddleMoveTheRowsBelow)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; i++)
        lines.push_back("line " + std::to_string(i));
    set_lines(lines);
    update(40);
    // Line 3 goes: the rows below move up and only the new last row is drawn.
    ml_remove_line(3, 0);
    // Reported after the removal, with the same line and count. This is what lets the drawing move
    // rows 3 to 6 up instead of writing them again.
    chg_lines_deleted(3, 1);
    std::string out = update(0);
    std::vector<std::string> want = {"line 1", "line 2", "line 4", "line 5", "line 6", "line 7", "line 8"};
    EXPECT_EQ(window_rows(), want);
    expect_grid_matches_image();
    EXPECT_EQ(printable(out), "line8");
    // A line comes back after line 2: the rows below move down.
    ml_insert_line(2, (char_u *)"new", 0, 0);
    chg_lines_appended(2, 1);
    out = update(0);
    want = {"line 1", "line 2", "new", "line 4", "line 5", "line 6", "line 7"};
    EXPECT_EQ(window_rows(), want);
    expect_grid_matches_image();
    EXPECT_EQ(printable(out), "new");
}

TEST_F(ScreenTest, CursorFollowsWithScrolloff)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; i++)
        lines.push_back(std::to_string(i));
    set_lines(lines);
    update(40);
    opt_global.p_so = 2;
    current_window->cursor.lnum = 6;
    update(0);
    // 2 lines of context below the cursor in a window of 7 rows.
    EXPECT_EQ(current_window->topline, 2);
    // A far jump centres the cursor line.
    current_window->cursor.lnum = 60;
    update(0);
    // Three rows fit above and three below the cursor line, so the window starts at 60 - 3 = 57.
    EXPECT_EQ(current_window->topline, 57);
    expect_grid_matches_image();
    view_ensure_cursor_pos();
    EXPECT_EQ(current_window->cursor_row, 3);
}

}  // namespace
