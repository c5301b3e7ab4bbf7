// Stand-ins for the services of syntax highlighting and spelling that are not
// built yet. Each does the least its callers need and is declared in its
// owner's header; building the real function makes the link fail on the
// stand-in, which is deleted in the same change.
#include "syntax/highlight.h"
#include "syntax/synengine.h"

void hl_free_gui_fonts(void) {}
