// Least stand-ins for the screen services that start-up and the main loop
// call before their own modules exist.
#include <cstring>

#include "core/memory.h"
#include "core/option.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "storage/buffer.h"

// Gives fixed answers to screen calls: the bodies are empty or return a constant. The window and
// tab-page makers return 1 whatever number is asked for, and the fold and diff questions answer 0.
// The window pointers passed in are not touched.
JUB_STANDIN int16_t interrupt_flag;

JUB_STANDIN int win_make_many(int, int) { return 1; }
JUB_STANDIN void win_even_out_sizes(int, int, window_rec *) {}
JUB_STANDIN int tabpage_make_many(int) { return 1; }
JUB_STANDIN void tabpage_go_to_number(int) {}

JUB_STANDIN int16_t title_needs_update;
// Clearing the flag is the one state change here; with an empty body title_needs_update would stay
// set after the call.
JUB_STANDIN void title_refresh(void) { title_needs_update = 0; }
JUB_STANDIN void buf_file_info_message(int, int, int) {}

JUB_STANDIN void term_update_mouse(void) {}

JUB_STANDIN void fold_widen_visual_area(void) {}
JUB_STANDIN int fold_active_in_win(window_rec *) { return 0; }
JUB_STANDIN void fold_apply_foldclose(void) {}
JUB_STANDIN void fold_reveal_cursor_line(void) {}

JUB_STANDIN int diff_prefers_horizontal(void) { return 0; }
JUB_STANDIN void diff_prepare_window(window_rec *, int) {}

