/* Two plain text lines under a name with blank and semicolon. */
line one
line two
