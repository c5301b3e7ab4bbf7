// Public records of the command line and Ex commands.
#pragma once

#include "core.h"
