// Stand-ins for the services of the operating system and the GUI that are not
// built yet. Each does the least its callers need and is declared in its
// owner's header; building the real function makes the link fail on the
// stand-in, which is deleted in the same change.
#include "platform/os_services.h"

void os_poll_interrupt() {}

void os_restore_console_title(int) {}
