/* Defines a file-local function and an external one, both returning zero. */
static int h(void) { return 0; }

int k(void)
{
    char *p = 3;
    return 0;
}
