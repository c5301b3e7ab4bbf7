// Weak stand-ins for services of other areas that the program entry, the
// GUI start-up, the main window and the message loop call; each does the
// least and is replaced by the owner's real definition at link time.
#include "display/selection.h"

JUB_STANDIN void clip_init_state(int) {}
