#include "a.h"
#include <b.h>
#include "missing.h"
#include "a.h"

int main(void)
{
    /* counter in a comment */
    return counter + LIMIT;
}
