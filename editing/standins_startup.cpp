// Least stand-ins for the typeahead services used by the command-line walk.
#include "editing/typeahead.h"

JUB_STANDIN FILE *script_in_files[SCRIPT_IN_LEVELS];
JUB_STANDIN FILE *script_out_file;
JUB_STANDIN int typeahead_push_for_script(void) { return 1; }
