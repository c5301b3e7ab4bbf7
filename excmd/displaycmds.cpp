// The Ex commands that act on the display: ":nohlsearch".
#include "display/redraw.h"
#include "excmd/cmdtable.h"
#include "pattern/search.h"

// Suspends search highlighting until the next search.
void ex_nohlsearch(excmd_arg_rec *)
{
    search_no_hlsearch = 1;
    screen_request_redraw_all(35);
}
