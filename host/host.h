// The host layer's interface: the platform services the GUI code calls.
#pragma once

#include "platform.h"

// ---- Drawing in the text area of the main window ------------------------
// Positions are pixels of the text area; one cell is char_width x
// char_height pixels (the host reports one fixed cell for every font).
// Rectangles exclude their right and bottom edges.
struct host_rect_rec {
    int left, top, right, bottom;
};

// Flags of host_text_out.
constexpr int HOST_TEXT_OPAQUE = 0x01;      // fill the cells with the background colour
constexpr int HOST_TEXT_UNDERLINE = 0x02;   // a line along the bottom pixel row
constexpr int HOST_TEXT_UNDERCURL = 0x04;
constexpr int HOST_TEXT_TRANSPARENT = 0x08; // keep the cells' background
constexpr int HOST_TEXT_CURSOR = 0x10;      // the text cursor drawn over the cell:
                                            // the cell keeps its text and attribute

// Draws len bytes of text (Windows-1252) from pixel (x, y), clipped to clip
// when it is not null, in the current text and background colours.
void host_text_out(int x, int y, int flags, const host_rect_rec *clip,
                   const char_u *text, int len);
// The colours used by the next text output (platform colour values).
void host_set_text_color(int32_t color);
void host_set_bk_color(int32_t color);
// What the cells drawn next show besides their colours: the attribute
// number and its bits (0x01 inverse, 0x02 bold, 0x04 italic, 0x08
// underline, 0x10 undercurl, 0x20 standout), for dumps and the terminal.
void host_set_cell_attr(int attr, int bits);
void host_fill_rect(const host_rect_rec *r, int32_t color);
void host_frame_rect(const host_rect_rec *r, int32_t color);
void host_invert_rect(const host_rect_rec *r);
// Moves the pixels of r by dy rows of pixels (negative: up), clipped to r.
void host_scroll_rect(const host_rect_rec *r, int dy);
// Paints at once whatever the text area has to repaint.
void host_update_now();
// Makes everything drawn so far visible.
void host_flush();
void host_beep();
// The text cursor was drawn at the cell (shape 0 block, 1 horizontal bar,
// 2 vertical bar, 3 hollow frame; percent: the bar's size); row -1: erased.
void host_cursor_drawn(int row, int col, int shape, int percent);

// ---- Fonts and colours -------------------------------------------------
// Calls found(record, data) for every installed font of the face (every
// font when face is empty) until it returns 0; variable-pitch fonts have
// pitch_and_family bit 2 set. Returns the last value found() returned, or
// 1 when no font was listed.
int host_enum_fonts(const char *face, int (*found)(const logfont_rec *lf, void *data),
                    void *data);
// Makes a font from a record: a non-zero handle, or 0 on failure.
int32_t host_create_font(const logfont_rec *lf);
void host_delete_font(int32_t font);
// Average character width, height and overhang of a font, in pixels.
void host_font_metrics(int32_t font, int *avg_width, int *height, int *overhang);
// Pixels per logical inch of the screen, vertical or horizontal.
int host_pixels_per_inch(int vertical);
// The system colour of a platform colour index.
int32_t host_system_color(int index);
// The font dialog: a newly allocated font name (editor allocator), or null
// when the user cancelled.
char_u *host_choose_font(const char_u *current);
