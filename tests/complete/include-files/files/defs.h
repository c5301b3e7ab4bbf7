/*
 * Pulls in more.h, then adds one macro and one integer.
 */
#include "more.h"
#define MAXIMUM_SIZE 10
int maximal_value;
