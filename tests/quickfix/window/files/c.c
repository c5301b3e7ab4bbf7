/* One line of plain text rather than C code. */
c1
