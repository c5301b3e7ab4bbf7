int main(void)
{
    return 1; /* done */
}
int x;
