#include "x.h"
int main(void) /* c */
{
    int x = 0x1f + 2.5e3;
    puts("a\n");
}
// end
