/* One short line of plain text, not C code. */
c1
