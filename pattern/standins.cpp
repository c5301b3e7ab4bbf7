// Stand-ins for the services of patterns and searching that are not built
// yet. Each does the least its callers need and is declared in its owner's
// header; building the real function makes the link fail on the stand-in,
// which is deleted in the same change.
#include "pattern/search.h"

void search_hl_begin(void) {}
void search_hl_end(void) {}
void search_hl_forget_last(void) {}
void search_hl_prepare_line(window_rec *, linenr_t) {}
void search_hl_next_match(linenr_t, colnr_t, hl_pattern_rec *hp, window_rec *) { hp->lnum = 0; }


