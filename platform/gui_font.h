// Fonts ('guifont' and font names) and colours (names, "#rrggbb", the
// system colours and "rgb.txt") of the GUI.
#pragma once

#include "platform.h"
#include "platform/gui_window.h"

extern const logfont_rec font_default_logfont;

constexpr int FONT_FACE_MAX = 31;
constexpr int FONT_LIST_PART_MAX = 320;
// The font dialog's answer is at most this long, its NUL included.
constexpr int FONT_DIALOG_NAME_MAX = 256;

int gui_set_font_list(const char_u *list);
int gui_set_text_font(const char_u *name);
char_u *gui_font_dialog(void);
int32_t wingui_font_by_name(int report, const char_u *name);
int font_parse_name(int report, int dc, const char_u *name, logfont_rec *out);
char_u *wingui_font_name_from_logfont(const logfont_rec *lf);
char_u *wingui_font_name_copy(const char_u *name);
void wingui_free_font(int32_t font);
void wingui_measure_font(int32_t font);
int wingui_remeasure_font();
int wingui_pixels_to_points(int pixels, int vertical);
int font_points_to_pixels(int vertical, int dc, const char_u *text, const char_u **end);

int32_t gui_color_by_name(const char_u *name);
int32_t wingui_color_lookup(const char_u *name);
void gui_set_fg_color_name(const char_u *name);
void gui_set_bg_color_name(const char_u *name);
void gui_ensure_colors_differ();
void wingui_load_system_colors();
void wingui_normal_colors_changed();
int32_t wingui_color_to_rgb(int32_t color);
int gui_color_brightness(int32_t color);

// Platform colours: red in the low byte, then green, then blue.
constexpr int32_t RGB_COLOR(int r, int g, int b) { return r | (g << 8) | (b << 16); }
