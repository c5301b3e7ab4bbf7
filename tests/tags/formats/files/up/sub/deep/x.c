/* A single letter of plain text. */
x
