/* Three function headers without bodies, one to a line. */
int emacs_fn(void)
int included(void)
void after(void)
