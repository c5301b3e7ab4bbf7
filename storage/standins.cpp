// Stand-ins for the services of text storage, buffers and autocommands that
// are not built yet. Each does the least its callers need and is declared in
// its owner's header; building the real function makes the link fail on the
// stand-in, which is deleted in the same change.
#include <cstring>

#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/mark.h"
#include "storage/modeline.h"

int16_t buffer_switch_lock;

