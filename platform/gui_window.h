// The main window and the text area.
#pragma once

void wingui_minimize();
void gui_fit_window_to_text(int must_set, int fit_to_screen, int direction);
