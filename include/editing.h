// Public records of the editing engine.
#pragma once

#include "core.h"
