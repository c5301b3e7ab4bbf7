// The GUI's interpreter of the terminal output (the ESC "|" codes of the
// builtin "gui" terminal) and the drawing of text, cursor, clearing and
// scrolling in the text area.
#pragma once

#include "platform.h"
#include "platform/gui_window.h"

struct window_rec;

// Flags of gui_draw_text.
constexpr int DRAW_CURSOR = 0x04;       // the caller's colours (the cursor)
constexpr int DRAW_TRANSP = 0x08;       // transparent
constexpr int DRAW_KEEP_SEL = 0x10;     // keep the modeless selection


void gui_output_bytes(int len, const char_u *s);
void gui_output_text(int len, const char_u *s);
int gui_draw_text(int len, int flags, int back, int32_t fg, int32_t bg, const char_u *s);
void gui_draw_cell(int off, int flags, int back, int32_t fg, int32_t bg);
int gui_repaint_block(int row1, int col1, int row2, int col2, int flags);
void gui_repaint_pixels(int x, int y, int w, int h);
void gui_draw_cursor(int force, int clear_selection);
void gui_erase_cursor();
void gui_suspend_cursor_drawing();
void gui_resume_cursor_drawing();
void gui_queue_cursor_update();
void gui_clear_block(int row1, int col1, int row2, int col2);
void gui_delete_lines(int row, int count);
void gui_insert_lines(int row, int count);
void gui_reset_scroll_region();
void gui_flash(int msec);

// Platform drawing on the text area.
void wingui_invert_cells(int row, int col, int nr, int nc);
void wingui_text_out(int row, int col, int len, int flags, const char_u *s);
void wingui_clear_block(int row1, int col1, int row2, int col2);
void wingui_clear_all();
void wingui_fill_background(int left, int top, int right, int bottom);
void wingui_select_font(int32_t font);
void wingui_set_text_color(int32_t color);
void wingui_set_bk_color(int32_t color);
void wingui_set_sp_color(int32_t color);
void wingui_flush_output();

// Flags of wingui_text_out.
constexpr int WINGUI_UNDERLINE = 0x01;
constexpr int WINGUI_UNDERCURL = 0x02;
constexpr int WINGUI_TRANSPARENT = 0x04;
