// Public records of the GUI, printing and the operating-system layer.
#pragma once

#include "core.h"
