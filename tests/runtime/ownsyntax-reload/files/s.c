/* a note */
int x; # a comment to python
