// Insert-mode completion.
#pragma once

#include "core.h"

// The completion pop-up menu is shown.
int popup_menu_shown(void);
