// The command-line window: the history of one kind of command line edited
// as a buffer in a window split off at the bottom, whose cursor line
// becomes the command line.
#include "excmd/cmdline.h"

#include "core/dialog.h"
#include "editing/keys.h"

int16_t cmdwin_type;

int cmdwin_open(void)
{
    // No window can be split off yet: the bell, and editing goes on.
    bell_flush_typeahead();
    return K_IGNORE;
}
