// Public records of patterns and search.
#pragma once

#include "core.h"
