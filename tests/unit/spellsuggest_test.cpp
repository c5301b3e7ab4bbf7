// Unit tests of the suggestion engine and its tree walk on small spell
// files: the scores of single edits, splits, the special cases, banned
// words, the cut to the wanted count and the "file:" method.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/input.h"
#include "option_fixture.h"
#include "spell_fixture.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"

namespace {

// Runs the suggestion engine on a small language in a test window. A test calls use_words() first,
// then find(), and reads the result with found(), has() or all(); each new find() replaces the
// result of the one before.
class SpellSuggest : public ::testing::Test, protected spell_window_fixture {
protected:
    std::vector<std::string> files;
    // Zeroed, because find() frees the old result before its first search too.
    suggestion_state_rec su{};

    void SetUp() override
    {
        ASSERT_TRUE(open());
        set_options("sps=fast");
        hash_setup(&su.banned);
    }
    void TearDown() override
    {
        // The window's language list points at the loaded languages, so the window is closed
        // before spell_free_all() frees them.
        suggestions_free(&su);
        close();
        for (auto &f : files)
            std::remove(f.c_str());
        spell_free_all();
        spell_init_char_tables();
        set_options("sps&");
    }
    static void set_options(const char *args)
    {
        // The option parser takes a writable string, so it gets a copy and not the caller's
        // literal.
        std::string a = args;
        opt_parse_set_args(0, reinterpret_cast<char_u *>(a.data()));
    }
    // Loads a language of the words (with extra sections before them) and
    // makes it the window's only one.
    spell_lang_rec *use_words(std::vector<spell_fixture_word> words, int extra_section = -1,
                              std::vector<spell_fixture_word> keep = {}, const std::string &contents = "")
    {
        SpellFileBuilder b;
        // A negative id means no extra section; the contents may be empty, as a section can work
        // by just being there.
        if (extra_section >= 0)
            b.section(extra_section, 0, contents);
        b.end_sections();
        b.tree(words);
        b.tree(keep);
        b.tree({}, true);
        // Numbered by the files so far (sug0.spl, sug1.spl), so a second language in one test gets
        // a file of its own.
        files.push_back(b.write(("sug" + std::to_string(files.size()) + ".spl").c_str()));
        char_u lang[16] = "en";
        spell_lang_rec *lp = spell_load_file(U(files.back().c_str()), lang, nullptr, 0);
        if (lp == nullptr)
            return nullptr;
        // Takes the earlier language out of the window without freeing it; it stays loaded until
        // TearDown. The new one then goes into slot 0, after room for it is reserved.
        block.spell_langs.count = 0;
        EXPECT_TRUE(grow_array_reserve(1, &block.spell_langs));
        static_cast<spell_langp_rec *>(block.spell_langs.data)[block.spell_langs.count++] =
            spell_langp_rec{lp, nullptr, nullptr, 255};
        return lp;
    }
    void find(const char *text, int maxcount = 25, int need_cap = 0, int badlen = 0)
    {
        // Frees the result of the last search, so a loop can call find() again and again on the
        // same su. A badlen of 0 leaves it to the engine to find where the bad word ends.
        suggestions_free(&su);
        suggestions_find(U(text), badlen, &su, maxcount, 1, need_cap, 0);
    }
    // The suggestions as "text/replaced length/score", the text with the
    // part of the bad word it leaves alone.
    std::vector<std::string> found() const
    {
        std::vector<std::string> out;
        auto *s = static_cast<suggestion_rec *>(su.suggestions.data);
        for (int i = 0; i < su.suggestions.count; ++i) {
            std::string w(reinterpret_cast<const char *>(s[i].word), s[i].word_length);
            int replaced = s[i].replaced_length;
            // A suggestion may replace just the start of the bad word. The rest is then added to
            // compare whole words: for the bad word "abcd", "xy" replacing 2 bytes becomes
            // "xycd/4". One that replaces more than the bad word, like "these/5" for "thes,", is
            // left as it is.
            if (replaced < su.bad_length) {
                w += std::string(reinterpret_cast<const char *>(su.bad_text) + replaced, su.bad_length - replaced);
                replaced = su.bad_length;
            }
            out.push_back(w + "/" + std::to_string(replaced) + "/" + std::to_string(s[i].score));
        }
        return out;
    }
    bool has(const std::string &entry) const
    {
        for (auto &e : found())
            if (e == entry)
                return true;
        return false;
    }
    // Every entry is followed by a blank, the last one too, so the expected lists below end in
    // one. The order is that of the engine, which makes a comparison check the ranking as well.
    std::string all() const
    {
        std::string s;
        for (auto &e : found())
            s += e + " ";
        return s;
    }
};

const std::vector<spell_fixture_word> the_words = {{"the", 0}, {"these", 0}, {"word", 0}, {"ab", 0}};

TEST_F(SpellSuggest, SingleEditsScoreByTheirCost)
{
    ASSERT_NE(use_words(the_words), nullptr) << core_test_last_message();
    struct {
        const char *bad, *entry;
    } cases[] = {
        {"teh", "the/3/75"},       // a swap
        {"thes", "these/4/96"},    // an insert
        {"thhe", "the/4/66"},      // a doubled letter deleted
        {"thx", "the/3/93"},       // a substitution
        {"Teh", "The/3/75"},       // the case of the bad word is kept
        {"ba", "ab/2/75"},
        {"thes,", "these/4/96"},   // the comma stays
        {"thes,", "these/5/196"},  // the comma substituted by a letter
        {"thethe", "the the/6/149"},
    };
    for (auto &c : cases) {
        // Looks for one entry anywhere in the list; other suggestions and their order do not
        // matter here.
        find(c.bad);
        EXPECT_TRUE(has(c.entry)) << c.bad << ": " << all();
    }
}

TEST_F(SpellSuggest, NoSplitSugsMakesASplitDearer)
{
    ASSERT_NE(use_words(the_words, SPELL_SN_NOSPLITSUGS), nullptr) << core_test_last_message();
    find("thethe");
    // 100 more than the 149 of the same split without the section.
    EXPECT_TRUE(has("the the/6/249")) << all();
}

TEST_F(SpellSuggest, CompoundsAreEditedAsOneWord)
{
    // COMPOUND: max 4 parts, min 3 letters, rule "a+".
    std::string compound = std::string("\x04\x03\x00\x00\x00\x00\x00", 7) + "a+";
    // The compound flag goes in the top byte, where the rule "a+" looks for it. "fool" has no flag
    // and so cannot be a part, although it is as near to "foot" as one letter.
    uint32_t afx = SPELL_WF_AFX | static_cast<uint32_t>('a') << 24;
    ASSERT_NE(use_words({{"foot", afx}, {"ball", afx}, {"fool", 0}}, SPELL_SN_COMPOUND, {}, compound), nullptr)
        << core_test_last_message();
    find("footbal");
    EXPECT_TRUE(has("football/7/67")) << all();   // a doubled letter inserted
    // NOBREAK: words may follow each other without a blank.
    ASSERT_NE(use_words({{"hello", 0}, {"world", 0}}, SPELL_SN_NOBREAK), nullptr) << core_test_last_message();
    // The length 9 makes the whole text the bad word. "hello" is right as it stands, so the 96 is
    // the one letter inserted into "worl".
    find("helloworl", 25, 0, 9);
    EXPECT_TRUE(has("helloworld/9/96")) << all();
}

// What the walk finds after a split or a compound part is remembered and
// offered again behind other first parts that end at the same byte: the
// lists must be those a full walk gives, in order and with their scores.
TEST_F(SpellSuggest, PartsFoundAgainAfterASplitKeepTheList)
{
    // Short words that begin and end alike, so that many first parts stop at the same byte of the
    // bad word and the remembered rest is used often.
    ASSERT_NE(use_words({{"a", 0}, {"an", 0}, {"and", 0}, {"ant", 0}, {"at", 0}, {"end", 0}, {"he", 0},
                         {"hen", 0}, {"tan", 0}, {"the", 0}, {"then", 0}}),
              nullptr)
        << core_test_last_message();
    struct {
        const char *bad, *list;
    } cases[] = {
        {"anthen",
         "an then/6/149 ant hen/6/149 then/6/188 ant then/6/216 and hen/6/242 at then/6/242 a "
         "then/6/243 an hen/6/243 an the/6/243 ant he/6/243 at hen/6/243 and then/6/245 tan "
         "then/6/245 tan hen/6/259 hen/6/282 ant/6/282 the/6/282 ant the/6/310 ant tan/6/335 "
         "end hen/6/335 he then/6/335 an tan/6/336 and he/6/336 ant an/6/336 at the/6/336 "},
        {"athend",
         "then/6/188 a then/6/243 at end/6/243 at hen/6/243 end/6/282 and/6/282 hen/6/282 "
         "the/6/282 at then/6/310 the end/6/310 tan end/6/317 and end/6/335 ant end/6/335 an "
         "end/6/336 an hen/6/336 at and/6/336 then a/6/336 a end/6/337 a hen/6/337 a "
         "the/6/337 at he/6/337 an then/6/339 ant hen/6/339 the and/6/339 "},
        {"ThEnAnd",
         "Then And/7/149 Then Ant/7/242 Then End/7/242 Hen And/7/243 The And/7/243 The "
         "and/7/243 Then An/7/243 Then/7/282 Hen Ant/7/336 Hen End/7/336 Tan And/7/336 The "
         "ant/7/336 The Ant/7/336 The end/7/336 The End/7/336 The tan/7/336 Then At/7/336 He "
         "And/7/337 He and/7/337 Hen An/7/337 The an/7/337 The An/7/337 Then A/7/337 Then "
         "and/7/339 Then end/7/339 "},
        {"thenan then",
         "then an/6/149 then/6/188 the tan/6/242 then at/6/242 hen an/6/243 the an/6/243 then "
         "a/6/243 then and/6/245 then ant/6/245 then tan/6/245 hen/6/282 tan/6/282 the/6/282 "
         "the and/6/317 the ant/6/317 the hen/6/335 then he/6/335 he tan/6/336 hen at/6/336 "
         "tan an/6/336 the at/6/336 he an/6/337 hen a/6/337 the a/6/337 then end/6/338 "},
    };
    // The scores add up: "a then" for "athend" is a split at 149 and a deleted letter at 94,
    // together 243. "then" for "anthen" is two deleted letters, 188.
    for (auto &c : cases) {
        find(c.bad);
        EXPECT_EQ(all(), c.list) << c.bad;
    }
    std::string compound = std::string("\x04\x03\x00\x00\x00\x00\x00", 7) + "a+";
    uint32_t afx = SPELL_WF_AFX | static_cast<uint32_t>('a') << 24;
    ASSERT_NE(use_words({{"an", 0}, {"at", 0}, {"nab", 0}, {"tab", 0}}), nullptr) << core_test_last_message();
    // After a first part "an" an inserted n doubles a letter (67), after "at"
    // it does not (96): the part before the split is part of what is remembered.
    struct {
        const char *bad, *list;
    } doubled[] = {
        {"anab",
         "nab/4/94 tab/4/187 an/4/188 an nab/4/216 an an/4/242 an at/4/242 an tab/4/245 at "
         "nab/4/245 at/4/281 at tab/4/309 at an/4/335 at at/4/335 nab nab/4/341 tab nab/4/341 "},
        {"antab",
         "an tab/5/149 tab/5/188 nab/5/188 an nab/5/242 at tab/5/242 an/5/282 at/5/282 an "
         "at/5/318 nab tab/5/320 at nab/5/335 an an/5/336 at an/5/336 at at/5/336 tab "
         "tab/5/338 "},
        {"atnab",
         "at nab/5/149 nab/5/188 tab/5/188 an nab/5/242 at tab/5/242 an/5/282 at/5/282 at "
         "an/5/318 tab nab/5/320 an tab/5/335 an an/5/336 an at/5/336 at at/5/336 nab "
         "nab/5/338 "},
    };
    // For "anab", "an nab" costs 149 + 67 = 216 and "at nab" 149 + 96 = 245. Reusing the rest
    // found behind one first part for the other would give one of them the wrong score.
    for (auto &c : doubled) {
        find(c.bad);
        EXPECT_EQ(all(), c.list) << c.bad;
    }
    ASSERT_NE(use_words({{"ball", afx}, {"bell", afx}, {"foot", afx}, {"fool", 0}, {"tall", afx}}, SPELL_SN_COMPOUND,
                        {}, compound),
              nullptr)
        << core_test_last_message();
    // Two doubled letters, 'o' and 'l', make "footballbell" 67 + 67 = 134. Written with one blank,
    // "foot ballbell" adds the split: 134 + 149 = 283. "fool" has no compound flag and is in none
    // of the joined words.
    find("fotballbel");
    EXPECT_EQ(all(), "footballbell/10/134 footballball/10/227 footbellbell/10/227 foottallbell/10/227 "
                   "foot ballbell/10/283 football bell/10/283 footballtall/10/320 footbellball/10/320 "
                   "foottallball/10/320 football/10/321 ");
}

TEST_F(SpellSuggest, SpecialCasesComeFirst)
{
    ASSERT_NE(use_words(the_words), nullptr) << core_test_last_message();
    // A good word that needs a capital: the capitalised word first.
    find("word", 25, 1);
    ASSERT_FALSE(found().empty());
    EXPECT_EQ(found()[0].substr(0, 7), "Word/4/") << all();
    // One word twice: the single word for the whole text at 48.
    find("the the", 25, 0, 7);
    ASSERT_FALSE(found().empty());
    EXPECT_EQ(found()[0], "the/7/48") << all();
}

TEST_F(SpellSuggest, KeepCaseWordsAreOfferedAsStored)
{
    ASSERT_NE(use_words({{"mcdonald", SPELL_WF_KEEPCAP}}, -1, {{"McDonald", SPELL_WF_KEEPCAP}}), nullptr);
    // An insert and, as the case typed does not fit, the case cost.
    find("mcdonld");
    // The edit is found in the folded tree and the spelling comes from the keep-case tree. The
    // score is 96 for the insert and 52 for the case.
    EXPECT_TRUE(has("McDonald/7/148")) << all();
}

TEST_F(SpellSuggest, BannedWordsAndTheBadWordAreNeverOffered)
{
    ASSERT_NE(use_words({{"the", SPELL_WF_BANNED}, {"tea", 0}, {"thy", 0}}), nullptr);
    // "the" would be a swap at 75 and so rank before "tea" at 93; its absence is due to the ban
    // and not to its score.
    find("teh");
    for (auto &e : found())
        EXPECT_NE(e.substr(0, 4), "the/") << all();
    EXPECT_TRUE(has("tea/3/93")) << all();
}

TEST_F(SpellSuggest, TheListIsCutToTheWantedCount)
{
    ASSERT_NE(use_words({{"cat", 0}, {"cut", 0}, {"cot", 0}, {"cab", 0}, {"can", 0}, {"ca", 0}}), nullptr);
    find("cax", 3);
    // Ends the test when the count is off, as the checks below read s[2].
    ASSERT_EQ(su.suggestions.count, 3) << all();
    auto *s = static_cast<suggestion_rec *>(su.suggestions.data);
    // After the cut, max_score is the score of the last suggestion kept.
    EXPECT_EQ(su.max_score, s[2].score);
    for (int i = 1; i < 3; ++i)
        EXPECT_LE(s[i - 1].score, s[i].score);
}

TEST_F(SpellSuggest, FileMethodTakesTheCaseOfTheBadWord)
{
    ASSERT_NE(use_words(the_words), nullptr);
    // The process number keeps test programs that run at the same time from writing the same file.
    std::string list = "/tmp/jub_sugfile_" + std::to_string(getpid());
    FILE *f = std::fopen(list.c_str(), "w");
    // The first line has no slash and must be passed over. The second is matched without regard to
    // case, and the capital of "Thx" is put on "these".
    std::fputs("nonsense line\nthx/these\n", f);
    std::fclose(f);
    files.push_back(list);
    set_options(("sps=file:" + list).c_str());
    find("Thx");
    ASSERT_FALSE(found().empty());
    EXPECT_EQ(found()[0], "These/3/30") << all();
    set_options("sps=file:/nonexistent/list");
    // The missing list is reported by the search, not by setting the option.
    find("thx");
    EXPECT_NE(core_test_last_message().find("E484:"), std::string::npos);
}

TEST_F(SpellSuggest, SpellsuggestOptionGivesMethodAndNumber)
{
    struct {
        const char *value;
        int ok, flags, limit;
    } cases[] = {
        {"best,10", 1, SPS_BEST, 10},
        {"10", 1, SPS_BEST, 10},
        {"file:x,double", 1, SPS_DOUBLE, 9999},
        {"expr:F(),fast", 1, SPS_FAST, 9999},
        {"fast,double", 0, SPS_BEST, 9999},
        {"10x", 0, SPS_BEST, 9999},
        {"quick", 0, SPS_BEST, 9999},
    };
    // A refused value still leaves defined settings, SPS_BEST and 9999, and nothing of the part
    // read before the fault: "fast,double" does not keep SPS_FAST.
    for (auto &c : cases) {
        // The option points at a constant for the length of one round. EXPECT does not leave the
        // loop, so the saved pointer is put back even when a check fails.
        char_u *save = opt_global.p_sps;
        opt_global.p_sps = const_cast<char_u *>(U(c.value));
        EXPECT_EQ(spell_parse_spellsuggest(), c.ok) << c.value;
        EXPECT_EQ(spellsuggest_flags, c.flags) << c.value;
        EXPECT_EQ(spellsuggest_limit, c.limit) << c.value;
        opt_global.p_sps = save;
    }
    // Parses the restored option once more, or the flags and limit of the last bad value would
    // stay in the globals.
    spell_parse_spellsuggest();
}

}  // namespace
