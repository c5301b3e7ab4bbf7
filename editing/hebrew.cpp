// The Hebrew keyboard: with 'hkmap' typed Latin keys give Hebrew letters,
// in the standard layout or, with 'hkmapp', the phonetic one.
#include "core/option_vars.h"
#include "editing/digraph.h"

// The standard layout: the letter offset from 'aleph' of 'a' .. 'z', -1
// for the keys that are punctuation or unchanged.
static constexpr int8_t hebrew_standard[26] = {
    25, 16, 1, 2, 23, 11, 18, 9, 15, 7, 12, 10, 22,   // a .. m
    14, 13, 20, -1, 24, 3, 0, 5, 4, -1, 17, 8, 6,     // n .. z
};

// The phonetic layout, lower-case letters; -1 for the keys mapped apart
// (e, q, x).
static constexpr int8_t hebrew_phonetic[26] = {
    0, 1, 11, 3, -1, 19, 2, 4, 9, 7, 23, 12, 14,      // a .. m
    16, 17, 20, -1, 24, 6, 26, 8, 5, 25, -1, 18, 22,  // n .. z
};

int hebrew_map_key(int key)
{
    int a = static_cast<int>(opt_global.p_al);
    if (!opt_global.p_hkp) {
        switch (key) {
        case ',': return a + 26;
        case '.': return a + 21;
        case ';': return a + 19;
        case '\'': return ',';
        case '/': return '.';
        case '`': return ';';
        case 'q': return '/';
        case 'w': return '\'';
        default: break;
        }
        if (key >= 'a' && key <= 'z' && hebrew_standard[key - 'a'] >= 0)
            return a + hebrew_standard[key - 'a'];
        return key;
    }
    switch (key) {
    case 'q': return '\'';
    case 'x': return 'X';
    case 228: case 246: case 252: return ' ';
    case 'C': case 'M': case 'N': case 'P': case 'Z':
        return a + hebrew_phonetic[key - 'A'] - 1;
    default: break;
    }
    // e has no letter in this layout: it stays as typed
    if (key >= 'a' && key <= 'z' && hebrew_phonetic[key - 'a'] >= 0)
        return a + hebrew_phonetic[key - 'a'];
    return key;
}
