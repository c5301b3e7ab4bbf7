/* Small int functions; main adds Helper's result to that of dup(1). */
int dup(int a)
{
    return a;
}

int main(void)
{
    return dup(1) + Helper();
}

int guess(int x)
{
    return x;
}
int upper(void)
