// The digraph table and lookups, and the Hebrew keyboard layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/option_vars.h"
#include "editing/digraph.h"

// The built-in digraphs as the character set's mnemonics give them, in
// code order: "mnemonic result" separated by ", ".
static const char kBuiltin[] =
    "NU 10, SH 1, SX 2, EX 3, ET 4, EQ 5, AK 6, BL 7, BS 8, HT 9, LF 10, VT 11, FF 12, "
    "CR 13, SO 14, SI 15, DL 16, D1 17, D2 18, D3 19, D4 20, NK 21, SY 22, EB 23, CN 24, "
    "EM 25, SB 26, EC 27, FS 28, GS 29, RS 30, US 31, SP 32, Nb 35, DO 36, At 64, <( 91, "
    "// 92, )> 93, '> 94, '! 96, (! 123, !! 124, !) 125, '? 126, DT 127, PA 128, HO 129, "
    "BH 130, NH 131, IN 132, NL 133, SA 134, ES 135, HS 136, HJ 137, VS 138, PD 139, PU 140, "
    "RI 141, S2 142, S3 143, DC 144, P1 145, P2 146, TS 147, CC 148, MW 149, SG 150, EG 151, "
    "SS 152, GC 153, SC 154, CI 155, ST 156, OC 157, PM 158, AC 159, NS 160, !I 161, Ct 162, "
    "Pd 163, Cu 164, Ye 165, BB 166, SE 167, ': 168, Co 169, -a 170, << 171, NO 172, -- 173, "
    "Rg 174, 'm 175, DG 176, +- 177, 2S 178, 3S 179, '' 180, My 181, PI 182, .M 183, ', 184, "
    "1S 185, -o 186, >> 187, 14 188, 12 189, 34 190, ?I 191, A! 192, A' 193, A> 194, A? 195, "
    "A: 196, AA 197, AE 198, C, 199, E! 200, E' 201, E> 202, E: 203, I! 204, I' 205, I> 206, "
    "I: 207, D- 208, N? 209, O! 210, O' 211, O> 212, O? 213, O: 214, *X 215, O/ 216, U! 217, "
    "U' 218, U> 219, U: 220, Y' 221, TH 222, ss 223, a! 224, a' 225, a> 226, a? 227, a: 228, "
    "aa 229, ae 230, c, 231, e! 232, e' 233, e> 234, e: 235, i! 236, i' 237, i> 238, i: 239, "
    "d- 240, n? 241, o! 242, o' 243, o> 244, o? 245, o: 246, -: 247, o/ 248, u! 249, u' 250, "
    "u> 251, u: 252, y' 253, th 254, y: 255";

TEST(Digraph, BuiltinTableHoldsEveryMnemonicInOrder)
{
    const char *p = kBuiltin;
    int n = 0;
    int last = -1;
    while (*p != 0) {
        int c1 = static_cast<unsigned char>(p[0]);
        int c2 = static_cast<unsigned char>(p[1]);
        ASSERT_EQ(p[2], ' ') << "at entry " << n;
        char *end = nullptr;
        long result = std::strtol(p + 3, &end, 10);
        EXPECT_EQ(digraph_lookup_exact(c1, c2, 0), result) << p[0] << p[1];
        if (n > 0) {
            EXPECT_GT(result, last) << "out of code order at " << p[0] << p[1];
        }
        last = n == 0 ? 0 : static_cast<int>(result);   // NU (10) stands first
        ++n;
        p = end;
        if (*p == ',')
            p += 2;
    }
    EXPECT_EQ(n, 174);
    EXPECT_EQ(digraph_builtin_count(), 174);
}

TEST(Digraph, LookupTriesTheReversedPairAndMetaSpace)
{
    struct row { int c1, c2, meta, want; };
    const row rows[] = {
        {'a', ':', 0, 228}, {':', 'a', 0, 228},   // reversed pair
        {' ', 'a', 1, 'a' | 0x80}, {' ', 'a', 0, 'a'},   // space gives the meta character
        {'q', 'q', 1, 'q'}, {'x', 'y', 0, 'y'},    // none: the second character
        {-5, 'a', 1, 'a'}, {'a', -5, 1, -5},       // a special key stays
    };
    for (const row &r : rows)
        EXPECT_EQ(digraph_lookup(r.c1, r.c2, r.meta), r.want) << r.c1 << " " << r.c2;
    // a user digraph wins over the built-in one and keeps the low 8 bits
    digraph_define(reinterpret_cast<const char_u *>("a: 65 zz 300"));
    EXPECT_EQ(digraph_lookup('a', ':', 0), 'A');
    EXPECT_EQ(digraph_lookup('z', 'z', 0), 44);
    digraph_define(reinterpret_cast<const char_u *>("a: 66"));
    EXPECT_EQ(digraph_lookup('a', ':', 0), 'B');
    digraph_free_all();
    EXPECT_EQ(digraph_lookup('a', ':', 0), 228);
}

TEST(Hebrew, BothLayouts)
{
    int32_t saved_al = opt_global.p_al;
    int16_t saved_hkp = opt_global.p_hkp;
    opt_global.p_al = 224;
    opt_global.p_hkp = 0;
    const int standard[][2] = {{'t', 224}, {'a', 249}, {',', 250}, {'.', 245}, {';', 243},
                               {'\'', ','}, {'/', '.'}, {'`', ';'}, {'q', '/'}, {'w', '\''}, {'A', 'A'}};
    for (const auto &r : standard)
        EXPECT_EQ(hebrew_map_key(r[0]), r[1]) << static_cast<char>(r[0]);
    opt_global.p_hkp = 1;
    // C, M, N, P, Z are the final forms, one below their letters; e has no
    // letter in this layout and stays as typed
    const int phonetic[][2] = {{'a', 224}, {'C', 234}, {'c', 235}, {'t', 250}, {'q', '\''},
                               {'x', 'X'}, {228, ' '}, {'e', 'e'}, {'1', '1'}};
    for (const auto &r : phonetic)
        EXPECT_EQ(hebrew_map_key(r[0]), r[1]) << r[0];
    opt_global.p_al = saved_al;
    opt_global.p_hkp = saved_hkp;
}
