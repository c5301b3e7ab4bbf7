// Stand-ins for the services of the screen, windows, folds, the status line
// and the clipboard selection that are not built yet. Each does the least its
// callers need and is declared in its owner's header; building the real
// function makes the link fail on the stand-in, which is deleted in the same
// change.
#include <cstdio>

#include "core/garray.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/option_intern.h"
#include "display.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/mouse.h"
#include "display/redraw.h"
#include "display/selection.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"



// Clipboard selection and the GUI.

int16_t interrupt_flag;



int16_t redraw_block_count = 0;
