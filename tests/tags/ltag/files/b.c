/* Helper gives the constant 2, while dup hands back its argument. */
int Helper(void)
{
    return 2;
}
int dup(int b)
{
    return b;
}
