// Public records of the GUI, printing and the operating-system layer.
#pragma once

#include "core.h"

struct window_rec;

// One GUI scroll bar: two in every window, and the bottom bar.
struct scrollbar_rec {
    int32_t ident;
    window_rec *window;     // owner; NULL for the bottom bar
    int16_t kind;           // 0 left, 1 right, 2 bottom
    int32_t value;
    int32_t size;
    int32_t max;
    int32_t top_row;
    int32_t height;
    int32_t width;
    int32_t status_height;
    int32_t handle;         // its window (the window system's handle)
    int16_t range_shift;
};

// The one GUI state record.
struct gui_state_rec {
    int16_t has_focus;
    int16_t in_use;          // the GUI is running
    int16_t starting;        // the GUI is being started
    int16_t shell_created;
    int16_t shutting_down;   // fatal exit: nothing more reaches the GUI
    int16_t drag_bar_kind;
    window_rec *drag_window;
    int16_t pointer_hidden;
    int32_t out_col, out_row;
    int32_t cursor_col, cursor_row;
    int8_t cursor_drawn;
    int32_t text_columns, text_rows;
    int32_t scroll_top, scroll_bottom;
    int32_t scroll_left, scroll_right;
    int16_t highlight;
    int16_t vbar_width, hbar_height;
    int32_t left_bar_x, right_bar_x;    // pixels: a wide screen needs 32 bits
    int16_t menu_height;
    int32_t menu_width;
    int8_t menu_shown;
    scrollbar_rec bottom_bar;
    int16_t left_bars_on, right_bars_on, bottom_bar_on;
    int16_t hbar_last_wrap;
    int16_t char_width, char_height;
    int32_t norm_font;
    int32_t back_pixel, norm_pixel;
    int32_t def_back_pixel, def_norm_pixel;
    int32_t dc_font, dc_text_color, dc_bk_color;
    int16_t scrollbars_applied[3];
};

// The GUI colour value that means "no colour".
constexpr int32_t INVALID_COLOR = -11111;

// The platform's logical-font record (50 bytes).
struct logfont_rec {
    int16_t height;         // negative: character height in pixels
    int16_t width;
    int16_t escapement;
    int16_t orientation;
    int16_t weight;         // 400 normal
    uint8_t italic;
    uint8_t underline;
    uint8_t strike_out;
    uint8_t char_set;
    uint8_t out_precision;
    uint8_t clip_precision;
    uint8_t quality;
    uint8_t pitch_and_family;   // 1 fixed pitch
    char face_name[32];
};

// One row of the cursor and pointer shape table.
struct shape_entry_rec {
    int16_t shape;          // 0 block, 1 horizontal bar, 2 vertical bar
    int16_t pointer_shape;
    int16_t percentage;
    int32_t blink_wait;
    int32_t blink_on;
    int32_t blink_off;
    int16_t hl_id;
    int16_t hl_id_langmap;
    const char *mode_name;
    int8_t used_for;        // 1 pointer, 2 text cursor, 3 both
};
constexpr int SHAPE_COUNT = 17;
constexpr int SHAPE_BLOCK = 0;
constexpr int SHAPE_HOR = 1;
constexpr int SHAPE_VER = 2;

// Colours and font of printed text: colours 0xRRGGBB.
struct print_attr_rec {
    int32_t fg;
    int32_t bg;
    int16_t bold;
    int16_t italic;
    int16_t underline;
    int16_t undercurl;
};

// The settings of one print job.
struct print_settings_rec {
    int16_t collated_copies;     // whole documents one after the other
    int16_t uncollated_copies;   // copies of each page together
    int16_t duplex;              // 1: both sides of the paper
    int32_t chars_per_line;      // between the left and right margins
    int32_t lines_per_page;      // text lines between top and bottom margins
    int16_t has_color;
    print_attr_rec number_attr;  // line numbers
    int16_t mode_char;           // 'g', 'c' or 't': whose highlight settings apply
    int16_t do_syntax;
    int16_t user_abort;
    const char_u *job_name;
};
