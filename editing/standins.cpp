// Stand-ins for the services of the editing engine (typeahead, Normal and
// Visual mode, registers, mappings) that are not built yet. Each does the
// least its callers need and is declared in its owner's header; building the
// real function makes the link fail on the stand-in, which is deleted in the
// same change.
#include <cstdio>
#include <cstring>

#include "core/dialog.h"
#include "core/main.h"
#include "core/option_intern.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "editing/complete.h"
#include "editing/cursorcol.h"
#include "editing/digraph.h"
#include "editing/insert.h"
#include "editing/lineedit.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "platform/gui_loop.h"


char_u *skip_comma_and_blanks(char_u *p)
{
    if (*p == ',')
        ++p;
    while (*p == ' ')
        ++p;
    return p;
}



// Editing state.







