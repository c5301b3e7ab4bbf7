/* dup returns 1 whatever argument it is given. */
int dup(int a)
{
    return 1;
}
