/* Holds a single word of plain text, not C code. */
top
