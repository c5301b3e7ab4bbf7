// Scroll bars and 'guioptions'.
#pragma once

void gui_refresh_scrollbars(int force);
void gui_refresh_bottom_scrollbar(int force);
