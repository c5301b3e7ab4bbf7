/*
 * Takes NULL and EOF from system headers; main returns EOF here.
 */
#include <stdio.h>
#include <string.h>

int main(void)
{
    char *p = NULL;
    return p == NULL ? EOF : 0;
}
