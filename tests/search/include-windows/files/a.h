/*
 * Includes b.h, then adds an integer and a two-line macro.
 */
#include <b.h>
int counter;
#define LIMIT \
    42
