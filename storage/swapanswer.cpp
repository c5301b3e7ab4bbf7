// Acting on the answer to the existing-swap-file question once the buffer
// that asked it is loaded: Quit leaves the file, Recover rebuilds it.
//
// Abort is Quit with the interrupt flag set, so that the command (and the
// script running it) stops. The way back out of the load must not stop
// with it: the unload and the return to the previous buffer run with the
// error, interrupt and exception state set aside, and that state comes
// back afterwards for the command to end on.
#include <cassert>

#include "core/main.h"
#include "core/message.h"
#include "display/window.h"
#include "script/except.h"
#include "storage/buffer.h"
#include "storage/modeline.h"
#include "storage/recover.h"
#include "storage/swapname.h"

// Applies `swap_exists_choice` to the current buffer and clears it. Quit or
// Abort unloads the buffer and goes back to `previous` (an empty buffer
// when that is gone or is the current one); Recover reads the swap file.
int buf_apply_swap_choice(buffer_rec *previous)
{
    if (swap_exists_choice == 2) {
        exc_state_rec state;
        exc_state_suspend(&state);
        swap_exists_choice = 0;
        main_state.swap_quit_chosen = 1;
        buf_close_in_window(DOBUF_UNLOAD, current_buffer, current_window);
        if (previous == nullptr || !buf_exists(previous) || previous == current_buffer)
            previous = buf_find_or_create(nullptr, nullptr, 1, BLN_CURBUF | BLN_LISTED);
        if (previous != nullptr)
            buf_enter(previous);
        exc_state_resume(&state);
    } else if (swap_exists_choice == 3) {
        exc_state_rec state;
        exc_state_suspend(&state);
        swap_exists_choice = 0;
        msg_state.msg_keep_scroll = 1;
        swap_recover_buffer();
        msg_put_str(reinterpret_cast<const char_u *>("\n"));
        msg_state.cmdline_first_row = msg_state.msg_cursor_row;
        modeline_check_buffer(0);
        exc_state_resume(&state);
    }
    swap_exists_choice = 0;
    return 0;
}

// Quit or Abort was answered while a buffer was loaded into a window split
// for it: that window closes again (unloading the buffer), with the error,
// interrupt and exception state set aside meanwhile. The answer is cleared.
void buf_close_window_after_swap_quit(window_rec *win)
{
    assert(swap_exists_choice == 2);
    exc_state_rec state;
    exc_state_suspend(&state);
    swap_exists_choice = 0;
    main_state.swap_quit_chosen = 1;
    if (win_pointer_valid(win))
        win_close_window(win, 1);
    exc_state_resume(&state);
}
