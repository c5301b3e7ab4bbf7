# define X val
# val in comment
int val;
/* val */ x;
x /* y */ val;
