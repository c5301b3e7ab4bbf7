/* Two text lines that differ only in "static" and "global". */
dup static cur
dup global cur
