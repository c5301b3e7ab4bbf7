// Least stand-ins for the pattern and search services that the buffer,
// screen and option code call before their own modules exist.
#include "pattern/regexp.h"
#include "pattern/search.h"

JUB_STANDIN int motion_by_sentence(int, int32_t) { return 0; }
JUB_STANDIN int motion_by_paragraph(int, int32_t) { return 0; }
