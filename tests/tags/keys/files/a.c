/* main adds Helper's result to the 1 that dup hands back. */
int dup(int a)
{
    return a;
}
int main(void)
{
    return dup(1) + Helper();
}
