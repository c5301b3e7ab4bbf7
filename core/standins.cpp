// Stand-ins for the services of the core services that are not built yet.
// Each does the least its callers need and is declared in its owner's header;
// building the real function makes the link fail on the stand-in, which is
// deleted in the same change.
#include "core/charclass.h"
#include "core/main.h"
#include "core/option.h"

