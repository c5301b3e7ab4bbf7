// The completion popup menu: placed below or above the cursor line, drawn
// into the screen image over the text, scrolled to keep the selection seen.
#pragma once

#include "core.h"

// One item; the strings belong to the completion code.
struct popup_item_rec {
    char_u *text;    // the word or its abbreviation
    char_u *kind;    // NULL none
    char_u *extra;   // the menu column, NULL none
    char_u *info;    // NULL none
};

// Most rows shown (unless 'pumheight' is smaller) and the least width.
constexpr int POPUP_MAX_ROWS = 10;
constexpr int POPUP_MIN_WIDTH = 15;

// Places the menu for count items with selected (-1 none) chosen and draws it.
// The first item shown stays what it was, moved only to keep the selection
// in view.
void popup_place_menu(int count, int selected, popup_item_rec *items);
// A new list of items is shown from its first item on.
void popup_reset_first(void);
// Selects item index and scrolls the view to it; shows its info in the
// preview window when 'completeopt' asks for it (repeat: the placing
// attempt). Returns 1 when the preview window was made or resized: the
// menu must be placed again; otherwise the menu is drawn.
int popup_set_selected(int index, int repeat);
// Draws the menu rows into the screen image (after a screen update).
void popup_redraw(void);
// Hides the menu; the windows under it are drawn again.
void popup_hide(void);
// The menu is shown and no redraw under it is running.
int popup_menu_shown(void);
// Rows of the menu; the item selected (-1 none).
int popup_get_height(void);
int popup_get_selected(void);
