// Unit tests of the spell-file reader: sections and trees of a file built
// byte by byte, the errors of damaged files, and random damage that must
// be read or refused, never read out of bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fuzz_support.h"
#include "spell_fixture.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

namespace {

// The end data of a word in a tree (the end entries of the node the word
// leads to), empty when the word is not there.
std::vector<uint32_t> tree_find(const spell_tree_rec &t, const std::string &word)
{
    // A node is a sibling count at bytes[node], followed by that many entries. An entry with byte
    // 0 ends a word and keeps its end data in indexes; for another byte, indexes holds the number
    // of the child node. The end entries come first, so each step skips the zeros and searches the
    // rest.
    std::vector<uint32_t> out;
    // An empty tree has a null bytes array, so not even the root may be read.
    if (t.count == 0)
        return out;
    uint32_t node = 0;
    for (unsigned char c : word) {
        int len = t.bytes[node];
        uint32_t i = node + 1;
        while (i <= node + static_cast<uint32_t>(len) && t.bytes[i] == 0)
            ++i;
        bool found = false;
        for (; i <= node + static_cast<uint32_t>(len); ++i)
            if (t.bytes[i] == c) {
                node = t.indexes[i];
                found = true;
                break;
            }
        if (!found)
            return out;
    }
    // Stops at the first byte that is not 0. With "cat" in the tree, "ca" leads to a node that
    // starts with 't', so the result stays empty just as for a word whose path breaks off. A word
    // may have several end entries, hence the vector.
    for (uint32_t i = node + 1; i <= node + t.bytes[node] && t.bytes[i] == 0; ++i)
        out.push_back(t.indexes[i]);
    return out;
}

// TRUE when every node reachable from node lies inside the tree and the
// walk ends (no loop through a shared reference).
bool tree_is_sound(const spell_tree_rec &t, uint32_t node, int depth, std::vector<char> &seen)
{
    if (t.count == 0)
        return true;
    // The node number is compared with the count before bytes[node] is read, and the last sibling
    // must lie inside too: with a count of 4, node 2 may have one sibling (entry 3) but not two. A
    // loop is caught by the depth, since its nodes are not marked in seen while the walk is still
    // below them.
    if (node >= t.count || depth > 300 || node + t.bytes[node] >= t.count || t.bytes[node] == 0)
        return false;
    // A marked node was already walked to its end without a fault, so a shared subtree is walked
    // once and not once per reference.
    if (seen[node])
        return true;
    // End entries are left out, as their indexes hold flags of a word and would be misread as node
    // numbers.
    for (uint32_t i = node + 1; i <= node + t.bytes[node]; ++i)
        if (t.bytes[i] != 0 && !tree_is_sound(t, t.indexes[i], depth + 1, seen))
            return false;
    // Set after the children are done. Set earlier, a reference back to an ancestor would find the
    // mark and the loop would count as sound.
    seen[node] = 1;
    return true;
}

// Resets the character tables before and after each test because they are global: a file with
// character flags changes them for whatever is loaded next. Languages stay in the global list
// until TearDown frees them, so a test need not free what it loads.
struct SpellFile : ::testing::Test {
    // Paths of the files written, newest last; load() adds to it and fuzz() takes its own entry
    // off again.
    std::vector<std::string> files;
    void SetUp() override
    {
        core_test_reset();
        spell_init_char_tables();
    }
    void TearDown() override
    {
        for (auto &f : files)
            std::remove(f.c_str());
        spell_free_all();
        spell_init_char_tables();
    }
    spell_lang_rec *load(const SpellFileBuilder &b, const char *name = "t.latin1.spl")
    {
        // The path is noted before the load, so TearDown also deletes a file that was refused.
        files.push_back(b.write(name));
        // A writable copy for each call, because a failed load empties the name it is given.
        char_u lang[32] = "t";
        return spell_load_file(U(files.back().c_str()), lang, nullptr, 0);
    }
    // Loads 3000 random mutations of a valid file (a fixed seed; more with
    // JUB_FUZZ_ITERATIONS): each is read or refused, and a tree read is
    // sound.
    void fuzz(const std::string &valid, unsigned seed)
    {
        fuzz_watchdog dog(".spl file");
        fuzz_mutator mutator(fuzz_seed(seed), {valid});
        int loaded = 0;
        for (int n = fuzz_iterations(3000); n > 0; --n) {
            SpellFileBuilder m;
            m.bytes = mutator.next();
            // A mutation may cut the file down to almost nothing; then the first 10 bytes of the
            // valid file are used, so that each round hands the reader at least that much.
            if (m.bytes.size() < 10)
                m.bytes = valid.substr(0, 10);
            // The bytes are handed over before the load, as nothing after a hanging load would
            // run.
            dog.arm(m.bytes);
            core_test_reset();
            spell_lang_rec *lp = load(m, "fuzz.spl");
            if (lp != nullptr) {
                ++loaded;
                for (spell_tree_rec *t : {&lp->fold_tree, &lp->keep_tree, &lp->prefix_tree}) {
                    // Node numbers count from 0 in each tree, so the marks of one tree must not be
                    // used for another.
                    std::vector<char> seen(t->count, 0);
                    // A failure returns from fuzz() at once. The language and the file of that
                    // round are then left to TearDown, which still has the path in files.
                    ASSERT_TRUE(tree_is_sound(*t, 0, 0, seen));
                }
            }
            // Every round must start alike. Without the reset, the character tables of an earlier
            // mutation would stay and a later file with other flags would be compared with them.
            // Dropping the path keeps files from growing by thousands of entries.
            spell_free_all();
            spell_init_char_tables();
            std::remove(files.back().c_str());
            files.pop_back();
        }
        // Some mutations hit only texts and stay loadable.
        EXPECT_GT(loaded, 0);
    }
};

// Joins byte values into a string that may hold zeros, which a plain literal cannot do: converted
// to std::string, it would end at its first NUL.
std::string str_of(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

TEST_F(SpellFile, ReadsEverySectionAndTheThreeTrees)
{
    SpellFileBuilder b;
    b.section(SPELL_SN_INFO, 0, "NAME test");
    b.section(SPELL_SN_REGION, 1, "usgb");
    b.section(SPELL_SN_MIDWORD, 1, "'-");
    // Two conditions, each a length byte and its text: the first has length 0 and no text, the
    // second is the 4 bytes "[^x]". The count takes two bytes, high byte first.
    b.section(SPELL_SN_PREFCOND, 1, str_of({0, 2, 0, 4}) + "[^x]");
    // A two-byte count, then pairs of texts with a length byte before each: "f" to "ph", and "a"
    // to "e".
    b.section(SPELL_SN_REP, 0, str_of({0, 2, 1}) + "f" + str_of({2}) + "ph" + str_of({1}) + "a" + str_of({1}) + "e");
    // Flags 0x01, one rule, then the 8 bytes "AH(AEI)-" and the 1 byte "*". The reader takes the
    // first text apart into lead "AH", alternatives "AEI" and flags "-".
    b.section(SPELL_SN_SAL, 0, str_of({0x01, 0, 1, 8}) + "AH(AEI)-" + str_of({1}) + "*");
    b.section(SPELL_SN_WORDS, 0, std::string("the") + '\0' + "and" + '\0');
    // The first three bytes are the maximum of parts 3, the minimum length 2 and a syllable
    // maximum of 0; the last two are a pattern count of 0, so the rules follow directly.
    b.section(SPELL_SN_COMPOUND, 0, str_of({3, 2, 0, 0, 1, 0, 0}) + "a*b+/[cd]e");
    b.section(SPELL_SN_SYLLABLE, 0, "aeiou/ou/ei");
    b.section(SPELL_SN_NOBREAK, 0, "");
    // Eight bytes, high byte first; the value is 0x12345678.
    b.section(SPELL_SN_SUGFILE, 0, str_of({0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}));
    b.end_sections();
    // "bat" and "hat" end in the same subtree "at": the second is shared.
    b.tree({{"bat", 0}, {"hat", 0}, {"cat", SPELL_WF_REGION | (2u << 16)}, {"dog", SPELL_WF_RARE | SPELL_WF_AFX | (7u << 24)},
            {"keep", SPELL_WF_KEEPCAP | SPELL_WF_NEEDCOMP}});
    // The trees are read by position: case-folded words, keep-case words, prefixes. The prefix
    // tree is written with true because its end data has another layout.
    b.tree({{"Paris", SPELL_WF_KEEPCAP}});
    // The low byte is the affix number, the condition number starts at bit 8 and the flags at bit
    // 24. "un" is affix 5 with condition 1, which is valid because PREFCOND above gives two
    // conditions, 0 and 1.
    b.tree({{"un", 5u | (1u << 8)}, {"re", 6u | (0x02u << 24)}}, true);
    spell_lang_rec *lp = load(b);
    // The checks below read through lp, so a refused file must end the test here and show the
    // reader's message.
    ASSERT_NE(lp, nullptr) << core_test_last_message();

    EXPECT_EQ(spell_state.spell_languages, lp);
    EXPECT_STREQ((char *)lp->lang_name, "t");
    EXPECT_STREQ((char *)lp->info_text, "NAME test");
    EXPECT_STREQ((char *)lp->regions, "usgb");
    // Region names are two letters each, so "gb" in "usgb" is number 1; 255 is the answer for a
    // name that is not in the list.
    EXPECT_EQ(spell_find_region(lp->regions, U("gb")), 1);
    EXPECT_EQ(spell_find_region(lp->regions, U("ca")), 255);
    EXPECT_STREQ((char *)lp->midword_chars, "'-");
    ASSERT_EQ(lp->prefix_cond_count, 2);
    // A condition of length 0 has no pattern to compile and stays null.
    EXPECT_EQ(lp->prefix_conds[0], nullptr);
    EXPECT_NE(lp->prefix_conds[1], nullptr);
    ASSERT_EQ(lp->rep_items.count, 2);
    // rep_first gives the index of the first item that starts with a byte, or -1 when there is
    // none.
    EXPECT_EQ(lp->rep_first['f'], 0);
    EXPECT_EQ(lp->rep_first['a'], 1);
    EXPECT_EQ(lp->rep_first['z'], -1);
    ASSERT_EQ(lp->sal_items.count, 2);  // the rule and the empty closing rule
    spell_sal_rec *rule = static_cast<spell_sal_rec *>(lp->sal_items.data);
    EXPECT_EQ(rule->lead_len, 2);
    EXPECT_STREQ((char *)rule->one_of, "AEI");
    EXPECT_STREQ((char *)rule->rule_flags, "-");
    EXPECT_TRUE(lp->sal_followup);
    // One mention in the WORDS section counts as 10.
    EXPECT_EQ(spell_common_count(lp, U("the")), 10);
    EXPECT_EQ(lp->compound_max, 3);
    EXPECT_EQ(lp->compound_min, 2);
    // The syllable maximum of 0 in the file is read as 250.
    EXPECT_EQ(lp->compound_syl_max, 250);
    // The bytes a rule can start with, over both rules: 'a' from "a*b+", 'c' and 'd' from the
    // class in "[cd]e". The next check has every flag once, without the operators.
    EXPECT_STREQ((char *)lp->compound_start_flags, "acd");
    EXPECT_STREQ((char *)lp->compound_all_flags, "abcde");
    EXPECT_NE(lp->sl_compprog, nullptr);
    EXPECT_STREQ((char *)lp->syllable_text, "aeiou");
    EXPECT_EQ(lp->syllable_items.count, 2);
    EXPECT_TRUE(lp->no_break);
    EXPECT_EQ(lp->sug_time, 0x12345678u);

    EXPECT_EQ(tree_find(lp->fold_tree, "bat"), std::vector<uint32_t>{0});
    EXPECT_EQ(tree_find(lp->fold_tree, "hat"), std::vector<uint32_t>{0});
    EXPECT_EQ(tree_find(lp->fold_tree, "cat"), std::vector<uint32_t>{SPELL_WF_REGION | (2u << 16)});
    EXPECT_EQ(tree_find(lp->fold_tree, "dog"), std::vector<uint32_t>{SPELL_WF_RARE | SPELL_WF_AFX | (7u << 24)});
    EXPECT_EQ(tree_find(lp->fold_tree, "keep"), std::vector<uint32_t>{SPELL_WF_KEEPCAP | SPELL_WF_NEEDCOMP});
    EXPECT_TRUE(tree_find(lp->fold_tree, "ca").empty());
    EXPECT_EQ(tree_find(lp->keep_tree, "Paris"), std::vector<uint32_t>{SPELL_WF_KEEPCAP});
    EXPECT_EQ(tree_find(lp->prefix_tree, "un"), std::vector<uint32_t>{5u | (1u << 8)});
    EXPECT_EQ(tree_find(lp->prefix_tree, "re"), std::vector<uint32_t>{6u | (0x02u << 24)});
}

TEST_F(SpellFile, OnlyHeaderAndEmptyTreesIsALanguageWithoutWords)
{
    SpellFileBuilder b;
    b.end_sections();
    b.no_words();
    spell_lang_rec *lp = load(b);
    ASSERT_NE(lp, nullptr);
    // A tree count of 0 allocates no arrays, so code that walks a tree has to look at the count
    // first.
    EXPECT_EQ(lp->fold_tree.count, 0u);
    EXPECT_EQ(lp->fold_tree.bytes, nullptr);
}

TEST_F(SpellFile, UnknownOptionalSectionIsSkipped)
{
    SpellFileBuilder b;
    // Flags 0 make the section optional. The same section with flags 1 is refused with E770 in the
    // list of damaged files.
    b.section(20, 0, "whatever");
    b.end_sections();
    b.tree({{"ok", 0}});
    b.tree({});
    b.tree({}, true);
    spell_lang_rec *lp = load(b);
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(tree_find(lp->fold_tree, "ok").size(), 1u);
}

TEST_F(SpellFile, CharFlagsInstallTheTables)
{
    SpellFileBuilder b;
    // Both texts cover bytes 128 to 255, so byte c is at c - 128: 0xC9 is at 73 and 0xE9 at 105.
    // The fold text starts as the identity and then gets one real pair.
    std::string flags(128, '\0'), fold;
    for (int c = 128; c < 256; ++c)
        fold += static_cast<char>(c);
    flags[0xC9 - 128] = 0x03;  // É: word character, upper case
    flags[0xE9 - 128] = 0x01;  // é
    fold[0xC9 - 128] = static_cast<char>(0xE9);
    b.section(SPELL_SN_CHARFLAGS, 1, str_of({128}) + flags + str_of({0, 128}) + fold);
    b.end_sections();
    b.no_words();
    ASSERT_NE(load(b), nullptr);
    EXPECT_TRUE(spell_state.spell_isword[0xE9]);
    EXPECT_TRUE(spell_state.spell_isupper[0xC9]);
    EXPECT_EQ(spell_state.spell_fold[0xC9], 0xE9);
    // The file has no table for upper case; this entry follows from 0xC9 being upper case and
    // folding to 0xE9.
    EXPECT_EQ(spell_state.spell_upper[0xE9], 0xC9);
    EXPECT_FALSE(spell_state.spell_isword[0xE0]);
}

TEST_F(SpellFile, DifferentCharTablesGiveE763AndTheFileStillLoads)
{
    std::string flags(128, '\0'), fold;
    for (int c = 128; c < 256; ++c)
        fold += static_cast<char>(c);
    SpellFileBuilder a, b;
    flags[0xE9 - 128] = 0x01;
    a.section(SPELL_SN_CHARFLAGS, 1, str_of({128}) + flags + str_of({0, 128}) + fold);
    a.end_sections();
    a.no_words();
    // The flag of one byte is the whole difference between the two files; the fold texts are
    // equal.
    flags[0xE9 - 128] = 0;
    b.section(SPELL_SN_CHARFLAGS, 1, str_of({128}) + flags + str_of({0, 128}) + fold);
    b.end_sections();
    b.no_words();
    ASSERT_NE(load(a, "a.spl"), nullptr);
    EXPECT_NE(load(b, "b.spl"), nullptr);
    EXPECT_EQ(core_test_last_message(), "E763: Word characters differ between spell files");
    EXPECT_TRUE(spell_state.spell_isword[0xE9]);   // the first file's tables stay
}

TEST_F(SpellFile, CommonWordCountsStopAt65535AndLowerScores)
{
    spell_lang_rec *lp = spell_lang_new(U("x"));
    ASSERT_NE(lp, nullptr);
    spell_count_common_word(lp, U("the"), -1, 65000);
    // With a length of 3, "thermal" is counted as "the". 65000 + 600 would be 65600, so the count
    // stops at 65535.
    spell_count_common_word(lp, U("thermal"), 3, 600);   // the first 3 bytes
    EXPECT_EQ(spell_common_count(lp, U("the")), 65535);
    spell_count_common_word(lp, U("a"), -1, 9);
    spell_count_common_word(lp, U("an"), -1, 99);
    // The bonus grows in steps: 30 off for a count of 9, 40 for 99 and 50 for 65535. A split gets
    // half of it, 100 - 25 = 75, and a score of 20 stops at 0 and does not go negative.
    EXPECT_EQ(spell_score_common_word(lp, 100, U("a"), 0), 70);
    EXPECT_EQ(spell_score_common_word(lp, 100, U("an"), 0), 60);
    EXPECT_EQ(spell_score_common_word(lp, 100, U("the"), 0), 50);
    EXPECT_EQ(spell_score_common_word(lp, 100, U("the"), 1), 75);   // half for a split
    EXPECT_EQ(spell_score_common_word(lp, 20, U("the"), 0), 0);
    EXPECT_EQ(spell_score_common_word(lp, 100, U("other"), 0), 100);
    spell_lang_free(lp);
}

// Damaged files: each is refused with its error and leaves no language.
struct BadCase {
    const char *what;
    std::string bytes;
    // The first five characters of the message, colon included.
    const char *error;
};

// Wraps sections into a whole file: magic, version "2", the sections, the end byte 0xff and the
// trees. The default of 12 zero bytes is three tree counts of 0, so a bad section is the one thing
// wrong with the file.
std::string with_sections(const std::string &sections, const std::string &trees = std::string(12, '\0'))
{
    return std::string(SPELL_MAGIC) + "2" + sections + "\xff" + trees;
}

std::string sect(int id, int flags, const std::string &body)
{
    SpellFileBuilder b;
    // The builder starts with a file header, which has to go so that just the section is left.
    b.bytes.clear();
    b.section(id, flags, body);
    return b.bytes;
}

TEST_F(SpellFile, DamagedFilesAreRefusedWithTheirError)
{
    const std::string tree_hdr = str_of({0, 0, 0, 4});
    // A section is an id, a flags byte, a four-byte length and the contents; {2, 0, 0, 0, 0, 9}
    // promises 9 bytes where 2 follow. A tree is a four-byte count of entries and its nodes. In a
    // node, byte 1 starts a reference: three bytes of entry number, then the letter. So {1, 1, 0,
    // 0, 9, 'a'} is one sibling 'a' that points to entry 9.
    std::vector<BadCase> cases = {
        {"magic", "JUBspelX2\xff", "E757:"},
        {"short magic", "JUB", "E757:"},
        {"old version", std::string(SPELL_MAGIC) + "1", "E771:"},
        {"new version", std::string(SPELL_MAGIC) + "3", "E772:"},
        {"required unknown section", with_sections(sect(20, 1, "x")), "E770:"},
        {"section longer than the file", std::string(SPELL_MAGIC) + "2" + str_of({2, 0, 0, 0, 0, 9}) + "ab",
         "E758:"},
        {"17 region bytes", with_sections(sect(SPELL_SN_REGION, 1, std::string(17, 'a'))), "E759:"},
        {"no prefix conditions", with_sections(sect(SPELL_SN_PREFCOND, 1, str_of({0, 0}))), "E759:"},
        {"prefix condition of 250", with_sections(sect(SPELL_SN_PREFCOND, 1, str_of({0, 1, 250}) + std::string(250, 'a'))), "E759:"},
        {"REP count past the section", with_sections(sect(SPELL_SN_REP, 0, str_of({0, 9, 1}) + "a" + str_of({1}) + "b")), "E759:"},
        {"empty REP from", with_sections(sect(SPELL_SN_REP, 0, str_of({0, 1, 0, 1}) + "b")), "E759:"},
        {"empty REP to", with_sections(sect(SPELL_SN_REP, 0, str_of({0, 1, 1}) + "a" + str_of({0}))), "E759:"},
        {"SOFO lengths differ", with_sections(sect(SPELL_SN_SOFO, 0, str_of({0, 2}) + "ab" + str_of({0, 1}) + "c")), "E759:"},
        {"SOFO one text", with_sections(sect(SPELL_SN_SOFO, 0, str_of({0, 2}) + "ab" + str_of({0, 0}))), "E759:"},
        {"charflags one text", with_sections(sect(SPELL_SN_CHARFLAGS, 1, str_of({1, 1, 0, 0}))), "E759:"},
        {"compound too short", with_sections(sect(SPELL_SN_COMPOUND, 0, str_of({1}))), "E759:"},
        {"compound patterns past the end", with_sections(sect(SPELL_SN_COMPOUND, 0, str_of({2, 1, 1, 0, 0, 0, 3, 1}))), "E759:"},
        {"long SYLLABLE item", with_sections(sect(SPELL_SN_SYLLABLE, 0, "a/" + std::string(30, 'b'))), "E759:"},
        {"common word of 250", with_sections(sect(SPELL_SN_WORDS, 0, std::string(250, 'a') + '\0')), "E759:"},
        {"common word without NUL", with_sections(sect(SPELL_SN_WORDS, 0, "abc")), "E759:"},
        {"NOBREAK with contents", with_sections(sect(SPELL_SN_NOBREAK, 0, "x")), "E759:"},
        {"no end byte", std::string(SPELL_MAGIC) + "2", "E758:"},
        {"tree count 0x7fffffff", with_sections("", str_of({0x7f, 0xff, 0xff, 0xff, 1, 4})), "E758:"},
        // node of 3 siblings at entry 0 in a tree of 3 entries
        {"node past the count", with_sections("", str_of({0, 0, 0, 3, 3, 0, 0, 0})), "E759:"},
        {"sibling count 0", with_sections("", tree_hdr + str_of({0})), "E758:"},
        // "a" then a reference to entry 9 of a 4-entry tree
        {"reference past the count", with_sections("", tree_hdr + str_of({1, 1, 0, 0, 9, 'a'})), "E759:"},
        // a reference to entry 1, which is no node start
        {"reference into a node",
         with_sections("", str_of({0, 0, 0, 7}) + str_of({2, 'a', 'b', 1, 0, 1, 1, 0, 0, 1, 'c'})), "E759:"},
        // a reference to the root itself, which is not read to its end
        {"reference to an ancestor", with_sections("", str_of({0, 0, 0, 4, 1, 'a', 1, 1, 0, 0, 0, 'b'})), "E759:"},
        {"count larger than the nodes", with_sections("", str_of({0, 0, 0, 5, 1, 0}) + std::string(8, '\0')), "E759:"},
        {"prefix condition index out of range",
         with_sections("", std::string(8, '\0') + str_of({0, 0, 0, 4, 1, 'u', 1, 0, 5, 0, 0})), "E759:"},
        {"truncated word data", with_sections("", str_of({0, 0, 0, 2, 1, 2, 0x01})), "E758:"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        core_test_reset();
        SpellFileBuilder b;
        b.bytes = c.bytes;
        EXPECT_EQ(load(b), nullptr);
        // A refused file must not leave a half-read language in the global list.
        EXPECT_EQ(spell_state.spell_languages, nullptr);
        EXPECT_EQ(core_test_last_message().substr(0, 5), c.error) << core_test_last_message();
    }
}

TEST_F(SpellFile, FailedLoadEmptiesTheLanguageNameAndMissingFileIsSilentOnRequest)
{
    char_u lang[8] = "xx";
    // The last argument 1 keeps a missing file silent. This call comes first, as the second one
    // leaves a message behind.
    EXPECT_EQ(spell_load_file(U("/nonexistent/xx.spl"), lang, nullptr, 1), nullptr);
    EXPECT_EQ(lang[0], 0);
    EXPECT_EQ(core_test_last_message(), "");
    EXPECT_EQ(spell_load_file(U("/nonexistent/xx.spl"), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(core_test_last_message(), "E484: Can't open file /nonexistent/xx.spl");
}

// Random damage to a valid file with every section and shared nodes:
// each result is a loaded language or a refusal; the sanitizers catch any
// read outside the arrays, and a loaded tree's references stay inside it.
TEST_F(SpellFile, RandomDamageIsReadOrRefused)
{
    SpellFileBuilder b;
    b.section(SPELL_SN_INFO, 0, "NAME fuzz");
    b.section(SPELL_SN_REGION, 1, "usgbca");
    b.section(SPELL_SN_MIDWORD, 1, "'");
    b.section(SPELL_SN_PREFCOND, 1, str_of({0, 2, 0, 4}) + "[^x]");
    b.section(SPELL_SN_REP, 0, str_of({0, 1, 1}) + "f" + str_of({2}) + "ph");
    b.section(SPELL_SN_SAL, 0, str_of({0x03, 0, 2, 5}) + "AH(A)" + str_of({1}) + "*" + str_of({1}) + "B" + str_of({1}) + "P");
    b.section(SPELL_SN_SOFO, 0, str_of({0, 2}) + "ab" + str_of({0, 2}) + "AB");
    b.section(SPELL_SN_MAP, 0, "aA/bB");
    b.section(SPELL_SN_WORDS, 0, std::string("the") + '\0');
    b.section(SPELL_SN_COMPOUND, 0, str_of({3, 2, 2, 0, 0, 0, 1, 2}) + "ab" + "x*y+/[xy]z");
    b.section(SPELL_SN_SYLLABLE, 0, "aeiou/ou");
    b.section(SPELL_SN_REPSAL, 0, str_of({0, 1, 1}) + "k" + str_of({1}) + "c");
    b.section(SPELL_SN_NOSPLITSUGS, 0, "");
    b.end_sections();
    std::vector<spell_fixture_word> words;
    const char *stems[] = {"bat", "cat", "hat", "mat", "rat", "sat", "bats", "cats", "hats", "mats"};
    for (const char *s : stems) {
        // The stems differ mostly in their first letter and so have equal tails for the tree to
        // share; rat and sat lack the plural, which gives a second kind of tail.
        words.push_back({s, 0});
        words.push_back({std::string("re") + s, SPELL_WF_REGION | SPELL_WF_AFX | (3u << 16) | (1u << 24)});
    }
    b.tree(words);
    b.tree({{"Bat", SPELL_WF_KEEPCAP}, {"Cat", SPELL_WF_KEEPCAP}});
    b.tree({{"un", 1u}, {"re", 1u | (1u << 8) | (2u << 24)}}, true);
    const std::string valid = b.bytes;
    // The undamaged file has to load, or the refusals in the rounds after it would prove nothing.
    ASSERT_NE(load(b, "fuzz0.spl"), nullptr);
    spell_free_all();
    spell_init_char_tables();
    fuzz(valid, 41);
}

// The same with a file that :mkspell wrote from an affix file and a
// dictionary using most of what the format holds.
TEST_F(SpellFile, RandomDamageOfAMkspellFileIsReadOrRefused)
{
    char templ[] = "/tmp/spellfuzz.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    std::string dir = templ;
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before mkspell_run() reads it. The same holds for the dictionary.
    std::ofstream(dir + "/f.aff", std::ios::binary)
        << "NAME fuzz\nMIDWORD '\nFOL \xe0\xe9\nLOW \xe0\xe9\nUPP \xc0\xc9\n"
           "REP 1\nREP ph f\nREPSAL 1\nREPSAL x y\nMAP 1\nMAP a\xe0\nSAL followup 0\nSAL PH F\n"
           "COMMON the\nCOMPOUNDFLAG Z\nCOMPOUNDMIN 3\nSYLLABLE aeiou/ai\nNOSPLITSUGS\n"
           "PFX P Y 2\nPFX P 0 re .\nPFX P 0 un [^u]\nSFX S Y 1\nSFX S 0 s .\n";
    std::ofstream(dir + "/f.dic", std::ios::binary)
        << "6\ncaf\xe9/SP\nfoot/ZS\nball/Z\nParis\nthe\ndo/PS\n";
    std::string name = dir + "/f";
    char_u *names[] = {reinterpret_cast<char_u *>(name.data())};
    mkspell_run(1, names, 0, 1, 0);
    std::ifstream in(dir + "/f.latin1.spl", std::ios::binary);
    std::string valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The directory goes before the checks that may end the test, since the result is already in
    // memory.
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // An output file that was not written reads as an empty string and is caught here.
    ASSERT_GT(valid.size(), 100u);
    spell_init_char_tables();
    SpellFileBuilder b;
    b.bytes = valid;
    ASSERT_NE(load(b, "fuzz0.spl"), nullptr) << core_test_last_message();
    spell_free_all();
    spell_init_char_tables();
    fuzz(valid, 42);
}

}  // namespace
