// Least stand-ins for the buffer and storage services that start-up, the
// main loop and exit call before their own modules exist.
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/crypt.h"
#include "storage/infofile.h"
#include "storage/mark.h"
#include "storage/modeline.h"



JUB_STANDIN int16_t au_no_enter_count;
JUB_STANDIN int16_t au_no_leave_count;
JUB_STANDIN int au_has_cursormoved(void) { return 0; }

JUB_STANDIN int infofile_read(int, int, int, const char_u *) { return 0; }
JUB_STANDIN void infofile_write(int, const char_u *) {}
JUB_STANDIN char_u *crypt_ask_key(int, int) { return nullptr; }
JUB_STANDIN void modeline_check_buffer(int) {}
