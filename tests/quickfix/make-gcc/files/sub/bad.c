/* Defines two small int functions, neither of which calls the other. */
int f(void)
{
    int unused;
    return missing;
}

int g(int a)
{
    if (a = 2)
        return 1;
}
