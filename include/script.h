// Public records of the script language.
#pragma once

#include "core.h"
