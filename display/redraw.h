// Redraw levels and redraw requests.
#pragma once

// A redraw that clears the whole screen (level 50).
void screen_request_clear();
