// The spell checker with a real dictionary beside hunspell: Debian's en_US
// converted to latin1 and made into a spell file by ":mkspell"; the distinct
// words of the GPL-3 text and of a text with deliberate misspellings are
// judged as "hunspell -l" judges them, for at least 99% of the words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/garray.h"
#include "core/option.h"
#include "core_test_support.h"
#include "display/input.h"
#include "option_fixture.h"
#include "spell_fixture.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

namespace {

// The .dic file beside it is converted in the test, and hunspell is given the same pair with -d,
// so both checkers work from one dictionary.
const char *const AFF = "/usr/share/hunspell/en_US.aff";
const char *const GPL = "/usr/share/common-licenses/GPL-3";

// Plain ASCII, so judge() can take it as latin1 without the conversion the GPL text needs.
const char *const MISSPELT =
    "Teh quick brown fox jumpd over the lazy dog. Recieve the pakage tomorow,\n"
    "and definately seperate the accomodation from the begining. Their going\n"
    "to the libary on Wensday; it is a beautful, occured, untill, wierd world.\n"
    "Colour and color, organise and organize, grey and gray: en_US knows one of each.\n";

class SpellAgreement : public ::testing::Test, protected spell_window_fixture {
protected:
    // Stays empty until SetUp() has made the directory; TearDown() takes an empty value to mean
    // there is nothing to undo.
    std::string dir;

    void SetUp() override
    {
        std::string need = std::string("test -f ") + AFF + " && test -f " + GPL
                           + " && command -v hunspell >/dev/null && command -v iconv >/dev/null";
        // Runs before open(), so a skipped test has not replaced the current buffer and window.
        if (std::system(need.c_str()) != 0)
            GTEST_SKIP() << "needs hunspell, hunspell-en-us, iconv and " << GPL;
        ASSERT_TRUE(open());
        char templ[] = "/tmp/spellagree.XXXXXX";
        // mkdtemp() writes the chosen name over the X's, so templ has to be a writable array.
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override
    {
        if (dir.empty())
            return;
        // close() goes first: it clears the language list, whose entry points at the loaded
        // language, before spell_free_all() runs.
        close();
        spell_free_all();
        spell_init_char_tables();
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Every distinct word of a latin1 text and whether the checker marks it bad.
    std::map<std::string, bool> judge(const std::string &text)
    {
        // Keyed by the word's bytes; a word that occurs again overwrites its earlier verdict.
        std::map<std::string, bool> words;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const char_u *p = U(line.c_str());
            while (*p != '\0') {
                if (!spell_is_word_char(p, &win)) {
                    ++p;
                    continue;
                }
                // HLO_COUNT stands for "no mark". Words marked rare or local also count as good
                // below, because the comparison is with HLO_SPELL_BAD alone.
                int attr = HLO_COUNT;
                int len = spell_check_word_at(0, nullptr, &attr, p, &win);
                // Guarantees progress: a length of zero would otherwise repeat the same position
                // forever.
                if (len <= 0)
                    len = 1;
                std::string w(reinterpret_cast<const char *>(p), static_cast<size_t>(len));
                // Items made of digits alone, such as "2007", are left out of the comparison.
                if (w.find_first_not_of("0123456789") != std::string::npos)
                    words[w] = attr == HLO_SPELL_BAD;
                p += len;
            }
        }
        return words;
    }
    // The words hunspell -l reports of the list.
    std::set<std::string> hunspell_bad(const std::map<std::string, bool> &words)
    {
        {
            // The inner block closes the stream, so the list is completely written before the
            // shell command reads it.
            std::ofstream out(dir + "/words");
            for (const auto &w : words)
                out << w.first << "\n";
        }
        std::string cmd = "cd '" + dir + "' && iconv -f ISO-8859-1 -t UTF-8 words | hunspell -d /usr/share/hunspell/en_US"
                          " -l > bad";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(dir + "/bad");
        std::set<std::string> bad;
        for (std::string w; std::getline(in, w);)
            bad.insert(w);
        return bad;
    }
    // Percentage of words judged alike; the differences are printed.
    double agreement(const char *what, const std::map<std::string, bool> &words)
    {
        // A word missing from this set counts as good for hunspell. The list must not be empty,
        // since its size is the divisor; 6 differences in 600 words give 99.0.
        std::set<std::string> bad = hunspell_bad(words);
        size_t same = 0;
        for (const auto &w : words) {
            bool theirs = bad.count(w.first) > 0;
            if (w.second == theirs)
                ++same;
            else
                std::cerr << what << ": " << w.first << " is " << (w.second ? "bad" : "good")
                          << " here, " << (theirs ? "bad" : "good") << " for hunspell\n";
        }
        return 100.0 * static_cast<double>(same) / static_cast<double>(words.size());
    }
};

TEST_F(SpellAgreement, WordsAreJudgedAsHunspellJudgesThem)
{
    // iconv -c drops characters that latin1 lacks. The SET line goes because it declares the
    // file's encoding, which the conversion changes.
    std::string cmd = "cd '" + dir + "' && iconv -c -f UTF-8 -t ISO-8859-1 " + AFF
                      + " | sed '/^SET /d' > en_US.aff && iconv -c -f UTF-8 -t ISO-8859-1"
                        " /usr/share/hunspell/en_US.dic > en_US.dic && iconv -c -f UTF-8 -t ISO-8859-1 "
                      + GPL + " > gpl";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out = dir + "/en", in = dir + "/en_US";
    // Output name first, then the input name without its .aff and .dic extensions; the result is
    // loaded below as en.latin1.spl.
    char_u *names[2] = {reinterpret_cast<char_u *>(out.data()), reinterpret_cast<char_u *>(in.data())};
    mkspell_run(2, names, 0, 1, 0);
    char_u lang[16] = "en";
    spell_lang_rec *en = spell_load_file(U((dir + "/en.latin1.spl").c_str()), lang, nullptr, 0);
    ASSERT_NE(en, nullptr) << core_test_last_message();
    // The language is entered in the window's list by hand. Room is reserved before the slot at
    // count is written, and region mask 255 accepts words of all regions.
    ASSERT_TRUE(grow_array_reserve(1, &block.spell_langs));
    static_cast<spell_langp_rec *>(block.spell_langs.data)[block.spell_langs.count++] =
        spell_langp_rec{en, nullptr, nullptr, 255};

    std::ifstream gpl(dir + "/gpl");
    std::stringstream text;
    text << gpl.rdbuf();
    std::map<std::string, bool> words = judge(text.str());
    // Guards against a failed or nearly empty conversion, where a percentage would mean little.
    ASSERT_GT(words.size(), 500u);
    // words that both mark, so the comparison is not empty
    for (const char *w : {"Affero", "Sublicensing", "licensors", "noncommercially"})
        EXPECT_TRUE(words[w]) << w;
    EXPECT_GE(agreement("GPL-3", words), 99.0);

    std::map<std::string, bool> typos = judge(MISSPELT);
    // Indexing adds an absent word as false, so a misspelling that judge() did not split off as
    // expected fails here too.
    for (const char *w : {"Teh", "jumpd", "Recieve", "pakage", "tomorow", "definately", "seperate", "accomodation",
                          "begining", "libary", "Wensday", "beautful", "occured", "untill", "wierd"})
        EXPECT_TRUE(typos[w]) << w;
    // "Their" is the wrong word in its sentence but correctly spelled, and spelling is all that is
    // judged.
    for (const char *w : {"quick", "color", "organize", "gray", "Their"})
        EXPECT_FALSE(typos[w]) << w;
    // With fewer than 100 words in this text, one difference already fails: 49 of 50 alike is
    // 98.0.
    EXPECT_GE(agreement("misspelt", typos), 99.0);
}

}  // namespace
