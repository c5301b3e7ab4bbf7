/* A single capital letter as plain text. */
C
