/* Declares one integer, in a form C allows to be repeated. */
int homeval;
