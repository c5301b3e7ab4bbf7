// Public records of syntax highlighting and spelling.
#pragma once

#include "core.h"
