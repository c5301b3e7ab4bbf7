/* An integer declaration, then a line with only its name. */
int x;
x
