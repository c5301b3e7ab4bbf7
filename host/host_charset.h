// Windows-1252 cell bytes and UTF-8.
#pragma once

// Writes the UTF-8 form of a cell byte (up to 3 bytes); its length.
int host_cp1252_to_utf8(unsigned char b, char *out);
// The cell byte for a code point ('?' when the code page lacks it).
int host_unicode_to_cp1252(unsigned cp);
// Decodes one UTF-8 character: its length, 0 when the text ends inside it.
int host_utf8_decode(const unsigned char *s, int len, unsigned *cp);
