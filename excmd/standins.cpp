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
#include "excmd/quickfix.h"
#include "excmd/shell.h"
#include "excmd/source.h"
#include "storage.h"
#include "storage/buffer.h"

const char *opt_hook_excmd(int, int) { return nullptr; }

void qf_copy_location_lists(window_rec *, window_rec *) {}

int16_t secure_level;
int qf_load_error_file(int, window_rec *, const char_u *, const char_u *) { return 0; }
void qf_jump_to_entry(qf_stack_rec *, int, int, int) {}
char_u *compl_match_display_tail(char_u *match) { return match; }

// No completion yet: the completion keys are typed as characters.
void expand_rec_init(expand_rec *xp)
{
    xp->custom_func = nullptr;
    xp->backslash_mode = 0;
    xp->match_count = -1;
    xp->matches = nullptr;
}
void expand_cleanup(expand_rec *) {}
int cmdline_complete_step(int, int, expand_rec *) { return 0; }
int cmdline_show_matches(int, expand_rec *) { return 0; }


void qf_adjust_for_lines(linenr_t, linenr_t, int32_t, int32_t, window_rec *) {}

