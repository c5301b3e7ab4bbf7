#include "$HOME/h.h"
