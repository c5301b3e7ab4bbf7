/* Defines one file-scope integer with the initial value 1. */
int counter = 1;
