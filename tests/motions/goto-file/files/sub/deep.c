/* Defines one file-scope integer, which C starts at zero. */
int x;
