// Stand-ins for the services of the Ex commands, the command line and
// sourcing that are not built yet. Each does the least its callers need and
// is declared in its owner's header; building the real function makes the
// link fail on the stand-in, which is deleted in the same change.
#include "core/charclass.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_intern.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "excmd.h"
#include "excmd/arglist.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/shell.h"
#include "excmd/source.h"
#include "storage.h"
#include "storage/buffer.h"

const char *opt_hook_excmd(int, int) { return nullptr; }


int16_t secure_level;




