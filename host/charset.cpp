// The cell bytes are Windows-1252 characters: their UTF-8 forms for the
// terminal and the dumps, and the way back for pasted text.
#include "host/host_charset.h"

// Code points of the bytes 0x80 to 0x9F (0 where the code page has none).
static const unsigned short cp1252_high[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The code point a byte shows; control bytes and holes show as '?'.
static unsigned code_point(unsigned char b)
{
    if (b < 32 || b == 127) return '?';
    if (b >= 0x80 && b < 0xA0) return cp1252_high[b - 0x80] ? cp1252_high[b - 0x80] : '?';
    return b;
}

int host_cp1252_to_utf8(unsigned char b, char *out)
{
    unsigned cp = code_point(b);
    if (cp < 0x80) { out[0] = (char)cp; return 1; }
    if (cp < 0x800) {
        out[0] = (char)(0xC0 | (cp >> 6));
        out[1] = (char)(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = (char)(0xE0 | (cp >> 12));
    out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
    out[2] = (char)(0x80 | (cp & 0x3F));
    return 3;
}

int host_unicode_to_cp1252(unsigned cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return (int)cp;
    for (int i = 0; i < 32; i++)
        if (cp1252_high[i] == cp) return 0x80 + i;
    return '?';
}

int host_utf8_decode(const unsigned char *s, int len, unsigned *cp)
{
    if (len <= 0) return 0;
    unsigned c = s[0];
    int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0) { *cp = c; return 1; }       // a stray byte stands for itself
    if (n > len) return 0;                   // incomplete: wait for more
    if (n == 1) { *cp = c; return 1; }
    unsigned v = c & (0x7F >> n);
    for (int i = 1; i < n; i++) {
        if ((s[i] & 0xC0) != 0x80) { *cp = c; return 1; }
        v = (v << 6) | (s[i] & 0x3F);
    }
    *cp = v;
    return n;
}
