// Unit tests of checking words against spell files built byte by byte:
// case types, regions, banned and rare words, prefixes, compounds, NOBREAK,
// numbers and the sentence-start capital; and the search for bad words.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/garray.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/input.h"
#include "option_fixture.h"
#include "pattern/regexp.h"
#include "spell_fixture.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/spell.h"

namespace {

constexpr int NONE = HLO_COUNT;
constexpr uint32_t AFX(int c) { return SPELL_WF_AFX | static_cast<uint32_t>(c) << 24; }

class SpellCheck : public ::testing::Test, protected spell_window_fixture {
protected:
    std::vector<std::string> files;
    spell_lang_rec *en = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(open());
        std::string args = "ws& shm&";
        opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));

        SpellFileBuilder b;
        b.section(SPELL_SN_REGION, 1, "usgb");
        b.section(SPELL_SN_PREFCOND, 1, bytes_of({0, 1, 0}));
        b.section(SPELL_SN_COMPOUND, 0, bytes_of({4, 3, 0, 0, 0, 0, 0}) + "a+");
        b.end_sections();
        b.tree({{"hello", 0},
                {"world", 0},
                {"color", SPELL_WF_REGION | (1u << 16)},
                {"colour", SPELL_WF_REGION | (2u << 16)},
                {"thee", SPELL_WF_RARE},
                {"darn", SPELL_WF_BANNED},
                {"darn", 0},
                {"drat", 0},
                {"drat", SPELL_WF_BANNED},
                {"jub", SPELL_WF_ONECAP},
                {"nasa", SPELL_WF_ALLCAP},
                {"foot", AFX('a')},
                {"ball", AFX('a')},
                {"happy", AFX(5)},
                {"inside", SPELL_WF_NEEDCOMP | AFX('a')}});
        b.tree({{"McDonald", SPELL_WF_KEEPCAP}});
        b.tree({{"un", 5u}}, true);
        en = load(b, "en.latin1.spl");
        ASSERT_NE(en, nullptr) << core_test_last_message();
        use({{en, 255}});
    }
    void TearDown() override
    {
        close();
        for (auto &f : files)
            std::remove(f.c_str());
        spell_free_all();
        spell_init_char_tables();
    }
    spell_lang_rec *load(const SpellFileBuilder &b, const char *name)
    {
        files.push_back(b.write(name));
        char_u lang[16] = "x";
        return spell_load_file(U(files.back().c_str()), lang, nullptr, 0);
    }
    void use(std::vector<std::pair<spell_lang_rec *, int>> langs)
    {
        block.spell_langs.count = 0;
        for (auto &l : langs) {
            ASSERT_TRUE(grow_array_reserve(1, &block.spell_langs));
            static_cast<spell_langp_rec *>(block.spell_langs.data)[block.spell_langs.count++] =
                spell_langp_rec{l.first, nullptr, nullptr, l.second};
        }
    }
    // The length and mark of the word at the start of text.
    std::pair<int, int> check(const char *text, int *capcol = nullptr)
    {
        int attr = NONE;
        int len = spell_check_word_at(0, capcol, &attr, U(text), &win);
        return {len, attr};
    }
    void lines(std::initializer_list<const char *> text)
    {
        linenr_t n = 0;
        for (const char *t : text)
            ASSERT_EQ(ml_insert_line(n++, const_cast<char_u *>(U(t)), 0, 0), 1);
        ASSERT_EQ(ml_remove_line(n + 1, 0), 1);
    }
    std::string at() const { return std::to_string(win.cursor.lnum) + ":" + std::to_string(win.cursor.col); }
};

struct WordCase {
    const char *text;
    int len;
    int attr;
};

TEST_F(SpellCheck, WordsAgainstTheTrees)
{
    const WordCase cases[] = {
        {"hello there", 5, NONE},
        {"Hello", 5, NONE},
        {"HELLO", 5, NONE},
        {"hELLO", 5, HLO_SPELL_BAD},        // mixed case
        {"helo", 4, HLO_SPELL_BAD},
        {"thee", 4, HLO_SPELL_RARE},
        {"darn", 4, HLO_SPELL_BAD},         // banned before good: banned wins
        {"drat", 4, NONE},                  // good first ends the search
        {"Jub", 3, NONE},
        {"JUB", 3, NONE},
        {"jub", 3, HLO_SPELL_BAD},          // the tree word needs its capital
        {"NASA", 4, NONE},
        {"Nasa", 4, HLO_SPELL_BAD},
        {"McDonald", 8, NONE},              // keep-case tree
        {"mcdonald", 8, HLO_SPELL_BAD},
        {"football", 8, NONE},              // compound of two parts
        {"footballfoot", 12, NONE},
        {"footba", 6, HLO_SPELL_BAD},
        {"inside", 6, HLO_SPELL_BAD},       // only valid inside a compound
        {"footinside", 10, NONE},
        {"unhappy", 7, NONE},               // prefix and a word that takes it
        {"unworld", 7, HLO_SPELL_BAD},      // word without the prefix's id
        {"123 abc", 3, NONE},               // numbers are never bad
        {"0x1F.", 4, NONE},
        {"12abc", 2, NONE},
        {"abc", 3, HLO_SPELL_BAD},
        {". x", 1, NONE},
    };
    for (const WordCase &c : cases) {
        SCOPED_TRACE(c.text);
        auto r = check(c.text);
        EXPECT_EQ(r.first, c.len);
        EXPECT_EQ(r.second, c.attr);
    }
}

TEST_F(SpellCheck, RegionsOfTheLanguageEntry)
{
    use({{en, 1 << 0}});   // us only
    EXPECT_EQ(check("color").second, NONE);
    EXPECT_EQ(check("colour").second, HLO_SPELL_LOCAL);
    use({{en, 255}});
    EXPECT_EQ(check("colour").second, NONE);
}

TEST_F(SpellCheck, SentenceStartNeedsACapital)
{
    block.spell_cap_prog = regex_compile(U("[.?!]\\_[\\])'\" \t]\\+"), RE_MAGIC | RE_STRING);
    ASSERT_NE(block.spell_cap_prog, nullptr);
    int capcol = 0;
    EXPECT_EQ(check("hello", &capcol), std::make_pair(5, static_cast<int>(HLO_SPELL_CAP)));
    EXPECT_EQ(capcol, -1);
    capcol = 0;
    EXPECT_EQ(check("Hello", &capcol).second, NONE);
    capcol = 0;
    EXPECT_EQ(check("thee", &capcol).second, HLO_SPELL_CAP);   // rare, lower case at a sentence start
    // At the end of a sentence capcol says where the next one starts.
    capcol = -1;
    EXPECT_EQ(check(". next", &capcol).first, 1);
    EXPECT_EQ(capcol, 2);
}

TEST_F(SpellCheck, MidwordJoinsAWordOnlyBetweenWordCharacters)
{
    SpellFileBuilder b;
    b.section(SPELL_SN_MIDWORD, 1, "'");
    b.end_sections();
    b.tree({{"don't", 0}, {"don", 0}});
    b.tree({});
    b.tree({}, true);
    spell_lang_rec *mw = load(b, "mw.latin1.spl");
    ASSERT_NE(mw, nullptr);
    use({{mw, 255}});
    EXPECT_EQ(check("don't"), std::make_pair(5, NONE));   // the tree word with its quote
    spell_midword_use(mw, &win);
    EXPECT_EQ(check("don't go"), std::make_pair(5, NONE));
    EXPECT_EQ(check("don' go"), std::make_pair(3, NONE));  // a quote before a blank ends the word
    EXPECT_EQ(spell_skip_word_chars(&win, U("don't!")) - U("don't!"), 5);
    spell_midword_clear(&win);
}

TEST_F(SpellCheck, NobreakRunsOfWords)
{
    SpellFileBuilder b;
    b.section(SPELL_SN_NOBREAK, 0, "");
    b.end_sections();
    b.tree({{"hello", 0}, {"world", 0}});
    b.tree({});
    b.tree({}, true);
    spell_lang_rec *nb = load(b, "nb.latin1.spl");
    ASSERT_NE(nb, nullptr);
    use({{nb, 255}});
    EXPECT_EQ(check("helloworld"), std::make_pair(5, NONE));
    EXPECT_EQ(check("world"), std::make_pair(5, NONE));
    EXPECT_EQ(check("helloxworld"), std::make_pair(5, NONE));
    EXPECT_EQ(check("xworld"), std::make_pair(1, static_cast<int>(HLO_SPELL_BAD)));
}

TEST_F(SpellCheck, LanguagesWithoutAFoldedTreeMarkEveryWord)
{
    SpellFileBuilder b;
    b.end_sections();
    b.no_words();
    spell_lang_rec *empty = load(b, "empty.latin1.spl");
    ASSERT_NE(empty, nullptr);
    use({{empty, 255}});
    EXPECT_EQ(check("hello"), std::make_pair(5, static_cast<int>(HLO_SPELL_BAD)));
}

// Random text, long words among it, checked at every position with the
// compounding language and then with a NOBREAK one: the sanitizers catch
// any read past the text or the folded word, and every length is sane.
TEST_F(SpellCheck, RandomTextIsCheckedWithinBounds)
{
    SpellFileBuilder b;
    b.section(SPELL_SN_NOBREAK, 0, "");
    b.end_sections();
    b.tree({{"ab", 0}, {"ba", 0}, {"a b", 0}});
    b.tree({});
    b.tree({}, true);
    spell_lang_rec *nb = load(b, "nb.latin1.spl");
    ASSERT_NE(nb, nullptr);
    block.spell_cap_prog = regex_compile(U("^[.?!]\\_[\\])'\" \t]\\+"), RE_MAGIC);
    std::mt19937 rng(109);
    const std::string alphabet = "abfotlhpyunsdiEFOTB  .'-0x9\t\xe9";
    for (auto langs : {std::vector<std::pair<spell_lang_rec *, int>>{{en, 1}},
                       std::vector<std::pair<spell_lang_rec *, int>>{{nb, 255}, {en, 255}}}) {
        use(langs);
        for (int n = 0; n < 400; ++n) {
            std::string text;
            size_t len = rng() % 40 + (n % 10 == 0 ? 300 : 0);   // some words past the 250-byte limit
            size_t letters = n % 10 == 0 ? 4 : alphabet.size();   // a long word, or anything
            for (size_t i = 0; i < len; ++i)
                text += alphabet[rng() % letters];
            int capcol = 0;
            for (size_t i = 0; i < text.size();) {
                int attr = NONE;
                int step = spell_check_word_at(1, &capcol, &attr, U(text.c_str()) + i, &win);
                ASSERT_GE(step, 1);
                ASSERT_LE(static_cast<size_t>(step), text.size() - i);
                i += static_cast<size_t>(step);
                capcol -= step;
            }
        }
    }
}

TEST_F(SpellCheck, CaseTypes)
{
    const std::pair<const char *, int> cases[] = {
        {"hello", 0}, {"Hello", SPELL_WF_ONECAP}, {"HELLO", SPELL_WF_ALLCAP}, {"HeLLo", SPELL_WF_MIXCAP},
        {"hELLO", SPELL_WF_MIXCAP}, {"HEllo", SPELL_WF_MIXCAP}, {"'Tis", SPELL_WF_ONECAP}, {"", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(spell_captype(U(c.first), nullptr), c.second) << c.first;
    EXPECT_EQ(spell_captype(U("HELlo"), U("HELlo") + 3), SPELL_WF_ALLCAP);
}

TEST_F(SpellCheck, FindNextBadWordWrapsAndWarns)
{
    lines({"hello wrold", "world", "hello thee badd"});
    win.cursor = {1, 0, 0};
    int attr = NONE;
    EXPECT_EQ(spell_find_next_bad(1, 0, 0, &attr, &win), 5);
    EXPECT_EQ(at(), "1:6");
    EXPECT_EQ(attr, HLO_SPELL_BAD);
    EXPECT_EQ(spell_find_next_bad(1, 0, 0, nullptr, &win), 4);
    EXPECT_EQ(at(), "3:11");   // the rare word is skipped without allwords
    EXPECT_EQ(spell_find_next_bad(1, 0, 0, nullptr, &win), 5);
    EXPECT_EQ(at(), "1:6");
    EXPECT_EQ(core_test_last_message(), "search hit BOTTOM, continuing at TOP");

    win.cursor = {3, 14, 0};
    EXPECT_EQ(spell_find_next_bad(-1, 1, 0, &attr, &win), 4);
    EXPECT_EQ(at(), "3:11");
    EXPECT_EQ(spell_find_next_bad(-1, 1, 0, &attr, &win), 4);
    EXPECT_EQ(at(), "3:6");   // with allwords the rare word counts
    EXPECT_EQ(attr, HLO_SPELL_RARE);

    win.cursor = {1, 0, 0};
    core_test_reset();
    EXPECT_EQ(spell_find_next_bad(-1, 0, 0, nullptr, &win), 4);
    EXPECT_EQ(at(), "3:11");
    EXPECT_EQ(core_test_last_message(), "search hit TOP, continuing at BOTTOM");

    std::string shm = "shm=s";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(shm.data()));
    win.cursor = {1, 0, 0};
    core_test_reset();
    EXPECT_EQ(spell_find_next_bad(-1, 0, 0, nullptr, &win), 4);
    EXPECT_EQ(core_test_last_message(), "");

    std::string nows = "nows";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(nows.data()));
    win.cursor = {1, 0, 0};
    EXPECT_EQ(spell_find_next_bad(-1, 0, 0, nullptr, &win), 0);
    EXPECT_EQ(at(), "1:0");
}

TEST_F(SpellCheck, WordAcrossTheLineEndAndNotEnabled)
{
    // A word broken by the line end is checked with the next line's start
    // after a comment leader: "foot" + " ball" is still the word "foot".
    lines({"x foot", " * ball"});
    win.cursor = {1, 0, 0};
    EXPECT_EQ(spell_find_next_bad(1, 0, 0, nullptr, &win), 1);
    EXPECT_EQ(at(), "1:0");   // "x" at the cursor is not after it: wrapped back to it
    win.options.p_spell = 0;
    EXPECT_EQ(spell_find_next_bad(1, 0, 0, nullptr, &win), 0);
    EXPECT_EQ(core_test_last_message(), "E756: Spell checking is not enabled");
}

}  // namespace
