#define LIMIT 10 /* the most
                    there can be */
int n; /* x */
#define TWO 2
