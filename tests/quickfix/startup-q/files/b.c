/* Two plain text lines, of which only the second contains y. */
b1
b2 y
