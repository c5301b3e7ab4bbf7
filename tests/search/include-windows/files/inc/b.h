extern int counter; // b
#define OTHER 1
