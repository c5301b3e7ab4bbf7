/* Gives its includer one macro and one integer of its own. */
#define MAX_DEPTH 3
int max_depth;
