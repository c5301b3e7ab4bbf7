/* A lone function header without a body. */
void yfn(void)
