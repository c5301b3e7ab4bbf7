/* Two text lines that start with "dup" and end in "other". */
dup static other
dup global other
