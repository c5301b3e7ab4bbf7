// Unit tests of sound folding (SOFO and SAL rules read from a spell file),
// the MAP table and the scores that rank suggestions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "option_fixture.h"
#include "spell_fixture.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"

namespace {

// A SAL section: the flags byte and the rules.
std::string sal_section(int flags, std::vector<std::pair<std::string, std::string>> rules)
{
    std::string s = bytes_of({flags, 0, static_cast<int>(rules.size())});
    for (auto &r : rules)
        s += bytes_of({static_cast<int>(r.first.size())}) + r.first + bytes_of({static_cast<int>(r.second.size())})
             + r.second;
    return s;
}

class SpellSound : public ::testing::Test {
protected:
    std::vector<std::string> files;
    std::vector<spell_lang_rec *> langs;

    void SetUp() override
    {
        option_fixture_init();
        core_test_reset();
        spell_init_char_tables();
    }
    void TearDown() override
    {
        for (auto *lp : langs)
            spell_lang_free(lp);
        for (auto &f : files)
            std::remove(f.c_str());
        spell_init_char_tables();
    }
    // A language with one section and the single word "x".
    spell_lang_rec *lang_with(int id, const std::string &contents)
    {
        SpellFileBuilder b;
        b.section(id, 0, contents);
        b.end_sections();
        b.tree({{"x", 0}});
        b.tree({});
        b.tree({}, true);
        files.push_back(b.write(("snd" + std::to_string(files.size()) + ".spl").c_str()));
        spell_lang_rec *lp = spell_load_file(U(files.back().c_str()), nullptr, nullptr, 0);
        if (lp != nullptr)
            langs.push_back(lp);
        return lp;
    }
    static std::string fold(spell_lang_rec *lp, const char *word)
    {
        char_u out[SPELL_WORD_MAX];
        sound_fold(lp, U(word), 0, out);
        return reinterpret_cast<char *>(out);
    }
};

const std::vector<std::pair<std::string, std::string>> sal_rules = {
    {"a^", "*"}, {"a", ""}, {"b", "p"}, {"e", ""}, {"h", "h"},
    {"ph", "f"}, {"p", "p"}, {"s", "s"}, {"t", "t"}, {"x", "ks"}};

TEST_F(SpellSound, SalRulesFoldWords)
{
    spell_lang_rec *lp = lang_with(SPELL_SN_SAL, sal_section(0, sal_rules));
    ASSERT_NE(lp, nullptr) << core_test_last_message();
    ASSERT_TRUE(lp->has_sound);
    struct {
        const char *word, *sound;
    } cases[] = {
        {"apes", "*ps"},     // a vowel at the start only
        {"bath", "pth"},     // "a^" does not apply inside a word
        {"PHASE", "fs"},     // case-folded first; the longer lead wins
        {"abba", "*pp"},     // two rules may give the same byte twice
        {"tax", "tks"},      // a two-byte replacement
        {"cud", ""},         // bytes without rules are dropped
        {"ab ab", "*p p"},   // a blank stays; "^" wants no blank before it
    };
    for (auto &c : cases)
        EXPECT_EQ(fold(lp, c.word), c.sound) << c.word;
}

TEST_F(SpellSound, SalCollapseKeepsOneOfARepeatedByte)
{
    spell_lang_rec *lp = lang_with(SPELL_SN_SAL, sal_section(0x02, sal_rules));
    ASSERT_NE(lp, nullptr) << core_test_last_message();
    EXPECT_EQ(fold(lp, "abba"), "*p");
    // A rule's own output never repeats the last byte even without collapse.
    spell_lang_rec *plain = lang_with(SPELL_SN_SAL, sal_section(0, {{"p", "p"}, {"x", "pps"}}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(fold(plain, "px"), "ps");
}

TEST_F(SpellSound, SofoMapsBytesAndKeepsOneOfARun)
{
    spell_lang_rec *lp = lang_with(SPELL_SN_SOFO, bytes_of({0, 4}) + "abcd" + bytes_of({0, 4}) + "xxyz");
    ASSERT_NE(lp, nullptr) << core_test_last_message();
    EXPECT_EQ(fold(lp, "aab"), "x");
    EXPECT_EQ(fold(lp, "abcq"), "xy");
    EXPECT_EQ(fold(lp, "a\t b"), "x x");
}

TEST_F(SpellSound, MapGroupsMakeSubstitutionsCheaper)
{
    spell_lang_rec *lp = lang_with(SPELL_SN_MAP, "ae/ou");
    ASSERT_NE(lp, nullptr) << core_test_last_message();
    EXPECT_TRUE(map_chars_similar(lp, 'e', 'a'));
    EXPECT_FALSE(map_chars_similar(lp, 'a', 'o'));
    EXPECT_FALSE(map_chars_similar(lp, 'x', 'x'));
    EXPECT_EQ(edit_distance(lp, U("bad"), U("bed")), SUG_COST_SIMILAR);
    EXPECT_EQ(edit_distance_limited(lp, U("bad"), U("bed"), 350), SUG_COST_SIMILAR);
    spell_set_map(lp, U(""));
    EXPECT_FALSE(map_chars_similar(lp, 'e', 'a'));
}

TEST_F(SpellSound, SoundDistanceAllowsTwoEdits)
{
    struct {
        const char *good, *bad;
        int score;
    } cases[] = {
        {"abc", "abc", 0},
        {"ab", "ba", 75},
        {"abcd", "a", SUG_SCORE_TOO_FAR},   // lengths differ by 3
        {"abc", "abxc", 94},                // one delete
        {"abcd", "ab", 188},                // two deletes
        {"abc", "axc", 93},                 // one substitution
        {"abcd", "axcy", 186},              // two substitutions
        {"abcd", "bacd", 75},
        {"abcd", "badc", 150},              // two swaps
        {"abcd", "axbdc", 169},             // delete, then swap
        {"abcd", "bacxd", 169},             // swap, then delete
        {"abcd", "xbcdy", 187},             // substitute and delete
        {"abcd", "bcde", 190},              // insert and delete
        {"*bc", "xbc", 93},                 // same second byte: no vowel rule
        {"*pt", "pt", 62},                  // a leading vowel sound dropped
        {"abcd", "wxyz", SUG_SCORE_TOO_FAR},
    };
    for (auto &c : cases)
        EXPECT_EQ(sound_distance(U(c.good), U(c.bad)), c.score) << c.good << " / " << c.bad;
}

TEST_F(SpellSound, EditDistancesWeighEachEdit)
{
    struct {
        const char *bad, *good;
        int score;
    } cases[] = {
        {"Word", "word", 52},   // case only
        {"teh", "the", 75},     // a swap
        {"thse", "these", 96},  // an insert into the bad word
        {"thesse", "these", 94},
        {"thes", "these", 96},
        {"abcd", "xbc", 187},
        {"same", "same", 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(edit_distance(nullptr, U(c.bad), U(c.good)), c.score) << c.bad << " / " << c.good;
        EXPECT_EQ(edit_distance_limited(nullptr, U(c.bad), U(c.good), 350), c.score) << c.bad << " / " << c.good;
    }
    // With a limit of 100 two changes are too far, one substitution is exact.
    EXPECT_EQ(edit_distance_limited(nullptr, U("abcd"), U("xbc"), 100), SUG_SCORE_TOO_FAR);
    EXPECT_EQ(edit_distance_limited(nullptr, U("abcd"), U("xbcd"), 100), 93);
}

TEST_F(SpellSound, EditDistanceFailsWhenItsTableCannotBeAllocated)
{
    // Two words whose table is larger than any allocation may be: the
    // failure must not score as a perfect match.
    std::string word(800000, 'a');
    EXPECT_EQ(edit_distance(nullptr, U(word.c_str()), U(word.c_str())), SUG_SCORE_TOO_FAR);
}

TEST_F(SpellSound, SugNumbersRoundTripInTheirShortestForm)
{
    struct {
        uint32_t value;
        std::string bytes;   // empty: only the length is checked
        int len;
    } cases[] = {
        {0, "\x01", 1},
        {5, "\x06", 1},
        {126, "\x7f", 1},
        {127, "", 2},
        {295, "\x82\x29", 2},
        {16064, "", 2},
        {16065, "", 3},
        {255u * 255 * 31 - 1, "", 3},
        {255u * 255 * 31, "", 4},
        {200000000, "", 4},
    };
    for (auto &c : cases) {
        char_u out[8];
        int n = sug_number_encode(c.value, out);
        EXPECT_EQ(n, c.len) << c.value;
        if (!c.bytes.empty()) {
            EXPECT_EQ(std::string(reinterpret_cast<char *>(out), static_cast<size_t>(n)), c.bytes) << c.value;
        }
        for (int i = 0; i < n; ++i)
            EXPECT_NE(out[i], 0) << c.value;
        const char_u *p = out;
        EXPECT_EQ(sug_number_decode(&p), c.value);
        EXPECT_EQ(p, out + n);
    }
}

}  // namespace
