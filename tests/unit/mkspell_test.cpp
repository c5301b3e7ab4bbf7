// The spell-file generator: word trees and their compression, the .spl
// writer (checked by decoding the file), the affix and dictionary readers
// and the ":mkspell" driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "core/option_vars.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

namespace {

// A decoded .spl file: its sections by id and its three trees as word
// lists ("word flags region affix" for word trees, "prefix id cond flags"
// for the prefix tree).
struct DecodedSpell {
    std::map<int, std::string> sections;
    std::vector<std::string> trees[3];
    std::vector<uint32_t> counts;
    std::string error;
};

struct TreeArrays {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> idx;
    std::vector<bool> node_start;
};

uint32_t get_n(const std::string &s, size_t &p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | static_cast<uint8_t>(s.at(p++));
    return v;
}

// Reads one node at entry start; false with err set when the data is bad.
// A shared reference must name the start of a node read before.
bool read_node(const std::string &s, size_t &p, TreeArrays &t, uint32_t start, uint32_t &next, bool prefix,
               std::string &err)
{
    uint32_t count = get_n(s, p, 1);
    if (count == 0 || start + count >= t.bytes.size()) {
        err = "bad sibling count";
        return false;
    }
    t.bytes[start] = static_cast<uint8_t>(count);
    t.node_start[start] = true;
    next = start + count + 1;
    std::vector<uint32_t> to_read;
    for (uint32_t i = 1; i <= count; ++i) {
        uint32_t e = start + i;
        int c = static_cast<uint8_t>(s.at(p++));
        if (prefix && (c == 0 || c == 2)) {
            uint32_t flags = c == 2 ? get_n(s, p, 1) : 0;
            uint32_t id = get_n(s, p, 1);
            uint32_t cond = get_n(s, p, 2);
            t.bytes[e] = 0;
            t.idx[e] = id | (cond << 8) | (flags << 24);
        } else if (!prefix && c == 0) {
            t.bytes[e] = 0;
            t.idx[e] = 0;
        } else if (!prefix && (c == 2 || c == 3)) {
            uint32_t flags = get_n(s, p, 1);
            if (c == 3)
                flags |= get_n(s, p, 1) << 8;
            if (flags & 0x01)
                flags |= get_n(s, p, 1) << 16;
            if (flags & 0x20)
                flags |= get_n(s, p, 1) << 24;
            t.bytes[e] = 0;
            t.idx[e] = flags;
        } else if (c == 1) {
            uint32_t n = get_n(s, p, 3);
            if (n >= next - count - 1 || !t.node_start[n]) {
                err = "reference to a node not read before";
                return false;
            }
            t.bytes[e] = static_cast<uint8_t>(get_n(s, p, 1));
            t.idx[e] = n;
        } else {
            t.bytes[e] = static_cast<uint8_t>(c);
            to_read.push_back(e);
        }
    }
    for (uint32_t e : to_read) {
        t.idx[e] = next;
        if (!read_node(s, p, t, next, next, prefix, err))
            return false;
    }
    return true;
}

void list_words(const TreeArrays &t, uint32_t node, std::string word, bool prefix, std::vector<std::string> &out)
{
    uint32_t count = t.bytes[node];
    for (uint32_t i = 1; i <= count; ++i) {
        uint32_t e = node + i;
        char buf[80];
        if (t.bytes[e] == 0) {
            if (prefix)
                std::snprintf(buf, sizeof buf, " %u %u %u", t.idx[e] & 0xFF, (t.idx[e] >> 8) & 0xFFFF, t.idx[e] >> 24);
            else
                std::snprintf(buf, sizeof buf, " %x %u %u", t.idx[e] & 0xFFFF, (t.idx[e] >> 16) & 0xFF,
                              t.idx[e] >> 24);
            out.push_back(word + buf);
        } else {
            list_words(t, t.idx[e], word + static_cast<char>(t.bytes[e]), prefix, out);
        }
    }
}

DecodedSpell decode_spell(const std::string &fname)
{
    DecodedSpell d;
    std::ifstream in(fname, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    try {
        if (s.compare(0, 9, "JUBspell2") != 0) {
            d.error = "bad header";
            return d;
        }
        size_t p = 9;
        for (;;) {
            int id = static_cast<uint8_t>(s.at(p++));
            if (id == 255)
                break;
            p++;  // flags
            uint32_t len = get_n(s, p, 4);
            d.sections[id] = s.substr(p, len);
            p += len;
        }
        for (int t = 0; t < 3; ++t) {
            uint32_t count = get_n(s, p, 4);
            d.counts.push_back(count);
            if (count == 0)
                continue;
            TreeArrays ta;
            ta.bytes.assign(count, 0);
            ta.idx.assign(count, 0);
            ta.node_start.assign(count, false);
            uint32_t next = 0;
            if (!read_node(s, p, ta, 0, next, t == 2, d.error))
                return d;
            if (next != count) {
                d.error = "entry count differs";
                return d;
            }
            list_words(ta, 0, "", t == 2, d.trees[t]);
        }
        if (p + 1 != s.size())
            d.error = "trailing bytes";
    } catch (const std::out_of_range &) {
        d.error = "truncated";
    }
    return d;
}

// Only the words of a decoded tree entry list.
std::vector<std::string> words_only(const std::vector<std::string> &entries)
{
    std::set<std::string> w;
    for (const std::string &e : entries)
        w.insert(e.substr(0, e.find(' ')));
    return {w.begin(), w.end()};
}

struct MkspellFixture : ::testing::Test {
    mkspell_state_rec st{};
    std::string dir;

    void SetUp() override
    {
        core_test_reset();
        spell_init_char_tables();
        mkspell_state_init(&st, 0);
        st.fold_root = tree_root_new(&st);
        st.keep_root = tree_root_new(&st);
        st.prefix_root = tree_root_new(&st);
        char templ[] = "/tmp/mkspelltest.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override
    {
        mkspell_state_free(&st);
        spell_init_char_tables();
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    // Runs :mkspell with the names (relative to the scratch directory).
    void mkspell(std::vector<std::string> names, int ascii = 0, int overwrite = 1)
    {
        std::vector<char_u *> v;
        for (std::string &n : names) {
            n = dir + "/" + n;
            v.push_back(reinterpret_cast<char_u *>(n.data()));
        }
        mkspell_run(static_cast<int>(v.size()), v.data(), ascii, overwrite, 0);
    }
    // Every message shown since the test started.
    std::string messages()
    {
        std::string all;
        for (msg_history_rec *h = msg_state.msg_history_first; h != nullptr; h = h->next)
            all += std::string(reinterpret_cast<char *>(h->text)) + "\n";
        return all;
    }
};

TEST_F(MkspellFixture, CompressionSharesEqualListsAndReportsTheWorkedExample)
{
    ASSERT_TRUE(word_tree_insert(&st, st.fold_root, U("ab"), 0, 0, 0));
    ASSERT_TRUE(word_tree_insert(&st, st.fold_root, U("cb"), 0, 0, 0));
    tree_compress_shared(&st, st.fold_root);
    EXPECT_EQ(core_test_last_message(), "Compressed 4 of 11 nodes; 7 (63%) remaining");
    tree_node_rec *a = st.fold_root->sibling;
    tree_node_rec *c = a->sibling;
    ASSERT_EQ(a->byte, 'a');
    ASSERT_EQ(c->byte, 'c');
    EXPECT_EQ(a->child, c->child);
    EXPECT_EQ(a->child->refs, 2);
    // the released nodes went to the free list
    EXPECT_EQ(st.free_count, 2);

    // adding below a shared list copies it first: "cbx" leaves "ab" alone
    ASSERT_TRUE(word_tree_insert(&st, st.fold_root, U("cbx"), 0, 0, 0));
    EXPECT_NE(a->child, c->child);
    EXPECT_EQ(a->child->refs, 1);
    EXPECT_EQ(a->child->child->sibling, nullptr);

    // an empty tree is left alone and reports nothing
    msg_state_reset();
    tree_compress_shared(&st, st.keep_root);
    EXPECT_EQ(core_test_last_message(), "");
}

TEST_F(MkspellFixture, EndEntriesMergeRegionsAndSortByFlags)
{
    ASSERT_TRUE(word_tree_insert(&st, st.fold_root, U("a"), 0, 1, 0));
    ASSERT_TRUE(word_tree_insert(&st, st.fold_root, U("a"), 0, 2, 0));
    tree_node_rec *end = st.fold_root->sibling->child;
    EXPECT_EQ(end->region, 3);
    EXPECT_EQ(end->sibling, nullptr);
    ASSERT_TRUE(word_tree_insert(&st, st.fold_root, U("a"), SPELL_WF_RARE, 1, 0));
    ASSERT_NE(end->sibling, nullptr);
    EXPECT_EQ(end->flags, 0);
    EXPECT_EQ(end->sibling->flags, SPELL_WF_RARE);

    // the prefix tree keeps every addition apart
    ASSERT_TRUE(word_tree_insert(&st, st.prefix_root, U("re"), WFP_BASE, 0, 1));
    ASSERT_TRUE(word_tree_insert(&st, st.prefix_root, U("re"), WFP_BASE, 0, 1));
    tree_node_rec *pend = st.prefix_root->sibling->child->child;
    ASSERT_NE(pend->sibling, nullptr);
    EXPECT_EQ(pend->sibling->sibling, nullptr);
}

TEST_F(MkspellFixture, KeepCaseWordsGoToBothTrees)
{
    ASSERT_TRUE(store_in_trees(&st, U("NASA"), SPELL_WF_KEEPCAP, 1, nullptr, 0));
    ASSERT_TRUE(store_in_trees(&st, U("word"), 0, 1, nullptr, 0));
    // a word that needs an affix and has no ids is not stored at all
    ASSERT_TRUE(store_in_trees(&st, U("gone"), 0, 1, nullptr, 1));
    ASSERT_TRUE(store_in_trees(&st, U("Kept"), 0, 1, U("\x05"), 1));
    // bytes 1 to 3 would read back as tree markers: such a word is left out
    ASSERT_TRUE(store_in_trees(&st, U("a\x02" "b"), 0, 1, nullptr, 0));
    EXPECT_EQ(st.fold_word_count, 4);
    EXPECT_EQ(st.keep_word_count, 1);
    std::string out = dir + "/t.spl";
    ASSERT_TRUE(spell_write_file(&st, U(out.c_str())));
    DecodedSpell d = decode_spell(out);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.trees[0], (std::vector<std::string>{"kept 22 0 5", "nasa 84 0 0", "word 0 0 0"}));
    EXPECT_EQ(d.trees[1], (std::vector<std::string>{"NASA 80 0 0"}));
    EXPECT_TRUE(d.trees[2].empty());
}

// A sibling count is one byte: a list of more entries is a write error,
// not a wrong count.
TEST_F(MkspellFixture, ListOfMoreThan255EntriesIsAWriteError)
{
    for (int flags = 0; flags < 300; ++flags)
        ASSERT_TRUE(word_tree_insert(&st, st.fold_root, U("a"), flags << 2, 0, 0));
    std::string out = dir + "/many.spl";
    EXPECT_FALSE(spell_write_file(&st, U(out.c_str())));
    EXPECT_EQ(core_test_last_message(), "E80: Error while writing");
}

TEST_F(MkspellFixture, MkspellmemValues)
{
    struct {
        const char *value;
        int ok;
    } cases[] = {{"460000,2000,500", 1}, {"100,200,5", 0}, {"1,0,1", 0}, {"1,1", 0}, {"1,1,1x", 0}, {"x,1,1", 0}};
    char_u *saved = opt_global.p_msm;
    for (const auto &c : cases) {
        spelltree_state.compression_start_blocks = 1;
        opt_global.p_msm = const_cast<char_u *>(U(c.value));
        EXPECT_EQ(spell_parse_mkspellmem(), c.ok) << c.value;
        if (!c.ok) {
            EXPECT_EQ(spelltree_state.compression_start_blocks, 1) << c.value;
        }
    }
    opt_global.p_msm = const_cast<char_u *>(U("460000,2000,500"));
    ASSERT_TRUE(spell_parse_mkspellmem());
    EXPECT_EQ(spelltree_state.compression_start_blocks, 29487);
    EXPECT_EQ(spelltree_state.compression_step_blocks, 127);
    EXPECT_EQ(spelltree_state.compression_word_interval, 512000);
    opt_global.p_msm = saved;
}

// Many words, compressed on the way by a small memory limit, written and
// read back: more than 65,535 entries, every word present, every shared
// reference pointing at a node written before.
TEST_F(MkspellFixture, LargeTreeRoundTripsThroughTheFile)
{
    int32_t saved[3] = {spelltree_state.compression_start_blocks, spelltree_state.compression_step_blocks, spelltree_state.compression_word_interval};
    spelltree_state.compression_start_blocks = 40;
    spelltree_state.compression_step_blocks = 10;
    spelltree_state.compression_word_interval = 2000;
    st.verbose = 0;
    std::set<std::string> words;
    unsigned seed = 12345;
    while (words.size() < 40000) {
        seed = seed * 1103515245 + 12345;
        int len = 3 + static_cast<int>((seed >> 16) % 8);
        std::string w;
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245 + 12345;
            w += static_cast<char>('a' + (seed >> 16) % 12);
        }
        words.insert(w);
    }
    for (const std::string &w : words)
        ASSERT_TRUE(store_in_trees(&st, U(w.c_str()), 0, 1, nullptr, 0));
    tree_compress_shared(&st, st.fold_root);
    spelltree_state.compression_start_blocks = saved[0];
    spelltree_state.compression_step_blocks = saved[1];
    spelltree_state.compression_word_interval = saved[2];
    std::string out = dir + "/big.spl";
    ASSERT_TRUE(spell_write_file(&st, U(out.c_str())));
    DecodedSpell d = decode_spell(out);
    ASSERT_EQ(d.error, "");
    EXPECT_GT(d.counts[0], 65535u);
    EXPECT_EQ(words_only(d.trees[0]), std::vector<std::string>(words.begin(), words.end()));
    EXPECT_EQ(d.trees[0].size(), words.size());
}

}  // namespace

namespace {

// The words a .aff/.dic pair gives, through the whole ":mkspell".
TEST_F(MkspellFixture, AffixesExpandDictionaryWords)
{
    struct {
        const char *aff;
        const char *dic;
        std::vector<std::string> words;
    } cases[] = {
        // a combining suffix and prefix give every combination
        {"SFX S Y 1\nSFX S 0 s .\nPFX P Y 1\nPFX P 0 re .\n", "1\ndo/SP\n", {"do", "dos", "redo", "redos"}},
        // a prefix that does not combine is not put before a suffix
        {"SFX S Y 1\nSFX S 0 s .\nPFX P N 1\nPFX P 0 re .\n", "1\ndo/SP\n", {"do", "dos", "redo"}},
        // a prefix whose entry carries the suffix flag gets the suffix too
        {"SFX S Y 1\nSFX S 0 s .\nPFX P Y 1\nPFX P 0 re/S .\n", "1\ndo/P\n", {"do", "redo", "redos"}},
        // chop, condition and a second suffix through the entry's flags
        {"SFX D Y 2\nSFX D y ied [^aeiou]y\nSFX D 0 ed [aeiou]y\nSFX L Y 1\nSFX L 0 ly/S .\nSFX S Y 1\nSFX S 0 s .\n",
         "2\ncry/D\nplay/DL\n", {"cried", "cry", "play", "played", "playly", "playlys"}},
        // circumfix: the suffix with C only together with a prefix with C
        {"CIRCUMFIX C\nSFX S Y 1\nSFX S 0 s/C .\nPFX P Y 1\nPFX P 0 re/C .\nPFX Q Y 1\nPFX Q 0 un .\n",
         "1\ndo/SPQ\n", {"do", "redos", "undo"}},
        // no count line: E760 and the first line is not a word; escapes
        {"", "word\na\\/b/X\nc\\\\d\n", {"a/b", "c\\d"}},
    };
    for (const auto &c : cases) {
        write("t.aff", c.aff);
        write("t.dic", c.dic);
        msg_state_reset();
        mkspell({"t"});
        DecodedSpell d = decode_spell(dir + "/t.latin1.spl");
        ASSERT_EQ(d.error, "") << c.dic;
        EXPECT_EQ(words_only(d.trees[0]), c.words) << c.aff << c.dic;
    }
    EXPECT_NE(messages().find("E760: No word count in " + dir + "/t.dic"), std::string::npos);
}

TEST_F(MkspellFixture, WordListMarksAndRegions)
{
    write("w", "/regions=usgb\ncolor/1\nfoo/3\nKeep/=\nbad/!\nrare/?\nplain\n");
    mkspell({"w"});
    EXPECT_NE(messages().find("Invalid region nr in " + dir + "/w line 3: 3"), std::string::npos);
    DecodedSpell d = decode_spell(dir + "/w.latin1.spl");
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.sections[0], "usgb");
    EXPECT_EQ(d.trees[0], (std::vector<std::string>{"bad 10 0 0", "color 1 1 0", "foo 1 0 0", "keep c2 0 0",
                                                    "plain 0 0 0", "rare 8 0 0"}));
    EXPECT_EQ(d.trees[1], (std::vector<std::string>{"Keep c0 0 0"}));
}

// Reads an affix file into the fixture's state; the messages it gave.
struct AffixRead {
    std::string messages;
    affix_file_rec *aff;
};

TEST_F(MkspellFixture, AffixFileSettingsAndMessages)
{
    auto read = [&](const std::string &text) {
        write("a.aff", text);
        msg_state_reset();
        affix_file_rec *aff = spell_read_affix_file(&st, U((dir + "/a.aff").c_str()));
        std::string m = messages();
        if (aff != nullptr)
            affix_file_free(aff);
        return m;
    };
    std::string f = dir + "/a.aff";
    EXPECT_NE(read("PFX P Y 1\nPFX P 0 re .\nFLAG long\n").find("FLAG after using flags in " + f + " line 3: long"),
              std::string::npos);

    std::string m = read("SFX S Y 1\nSFX S 0 s .\nSFX S 0 es .\n");
    for (const std::string &want :
         {"Different combining flag in continued affix block in " + f + " line 3: S",
          "Duplicate affix in " + f + " line 3: S", "Trailing text in " + f + " line 3: .",
          "Expected Y or N in " + f + " line 3: 0"})
        EXPECT_NE(m.find(want), std::string::npos) << want << "\n" << m;

    m = read("MAP 2\nMAP ab\nMAP bc\n");
    EXPECT_EQ(m, "Reading affix file " + f + " ...\nDuplicate character in MAP in " + f + " line 3\n");
    EXPECT_EQ(std::string(static_cast<char *>(st.map_chars.data), static_cast<size_t>(st.map_chars.count)), "ab/bc/");

    // texts of different lengths would make a file the reader refuses
    m = read("SOFOFROM abc\nSOFOTO xy\n");
    EXPECT_NE(m.find("SOFOFROM and SOFOTO lengths differ in " + f), std::string::npos) << m;
    EXPECT_EQ(st.sofo_from, nullptr);

    m = read("SAL followup 0\nSAL AB _\nSAL C(DE x\nREP 1\nREP a_b c\n");
    EXPECT_NE(m.find("Broken SAL rule in " + f + " line 3: C(DE"), std::string::npos) << m;
    EXPECT_EQ(st.sal_followup, 0);
    ASSERT_EQ(st.sal_items.count, 1);
    auto *sal = static_cast<spell_fromto_rec *>(st.sal_items.data);
    EXPECT_STREQ(reinterpret_cast<char *>(sal[0].from), "ab");
    EXPECT_STREQ(reinterpret_cast<char *>(sal[0].to), "");
    ASSERT_EQ(st.rep_items.count, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(static_cast<spell_fromto_rec *>(st.rep_items.data)[0].from), "a b");

    // a one-letter chop upper-cased at the end of the added text
    read("PFXPOSTPONE\nPFX U Y 1\nPFX U e E e\n");
    ASSERT_EQ(st.prefix_conditions.count, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(static_cast<char_u **>(st.prefix_conditions.data)[0]), "E");
    tree_node_rec *end = st.prefix_root->sibling;
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->byte, 0);
    EXPECT_EQ(end->flags, WFP_BASE | WFP_UP);
    EXPECT_EQ(end->affix_id, 1);

    // texts longer than a spell file holds: a condition is refused, a REP pair left out
    std::string longer(260, 'x');
    st.rep_items.count = 0;  // REP lines count only while the run has none
    m = read("SFX L Y 1\nSFX L 0 s " + longer + "\nREP " + longer + " y\n");
    EXPECT_NE(m.find("Broken condition in " + f + " line 2: " + longer), std::string::npos) << m;
    EXPECT_EQ(st.rep_items.count, 0);

    read("COMPOUNDRULE A*B\n");
    EXPECT_STREQ(reinterpret_cast<char *>(st.compound_flags), "\x7f*\x7e");
    // a rule the reader could not compile is refused; the rules before stay
    m = read("COMPOUNDRULE A[B\n");
    EXPECT_NE(m.find("Broken compound rule in " + f), std::string::npos) << m;
    EXPECT_STREQ(reinterpret_cast<char *>(st.compound_flags), "\x7f*\x7e");
}

// Compound rules joined past the size of a block are refused as when memory
// runs out, without a crash.
TEST_F(MkspellFixture, CompoundRulesLongerThanABlock)
{
    std::string aff;
    for (int i = 0; i < 40; ++i)
        aff += "COMPOUNDRULE " + std::string(450, 'A') + "\n";
    write("a.aff", aff);
    affix_file_rec *aff_rec = spell_read_affix_file(&st, U((dir + "/a.aff").c_str()));
    ASSERT_NE(aff_rec, nullptr);
    affix_file_free(aff_rec);
    EXPECT_EQ(st.compound_flags, nullptr);
}

TEST_F(MkspellFixture, SecondAffixFileWithOtherCompoundMin)
{
    write("xx_us.aff", "COMPOUNDMIN 2\n");
    write("xx_us.dic", "1\none\n");
    write("xx_gb.aff", "COMPOUNDMIN 3\n");
    write("xx_gb.dic", "1\ntwo\n");
    mkspell({"x.spl", "xx_us", "xx_gb"});
    EXPECT_NE(messages().find("COMPOUNDMIN value differs from what is used in another .aff file"), std::string::npos);
    DecodedSpell d = decode_spell(dir + "/x.spl");
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.sections[0], "usgb");
    EXPECT_EQ(d.trees[0], (std::vector<std::string>{"one 1 1 0", "two 1 2 0"}));
}

}  // namespace

namespace {

// Debian's en_US dictionary, converted to latin1: ":mkspell" succeeds, the
// file decodes, and its case-folded words are exactly those unmunch forms
// from the same pair, folded.
TEST_F(MkspellFixture, RealDictionaryAgreesWithUnmunch)
{
    const char *aff = "/usr/share/hunspell/en_US.aff";
    if (std::system((std::string("test -f ") + aff + " && command -v iconv >/dev/null").c_str()) != 0)
        GTEST_SKIP() << "needs " << aff << " and iconv";
    std::string cmd = "cd '" + dir + "' && iconv -c -f UTF-8 -t ISO-8859-1 " + aff
                      + " | sed '/^SET /d' > en_US.aff && iconv -c -f UTF-8 -t ISO-8859-1"
                        " /usr/share/hunspell/en_US.dic > en_US.dic";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    mkspell({"en", "en_US"});
    DecodedSpell d = decode_spell(dir + "/en.latin1.spl");
    ASSERT_EQ(d.error, "");
    std::vector<std::string> ours = words_only(d.trees[0]);
    EXPECT_GT(ours.size(), 100000u);
    for (const char *w : {"walked", "unhappy", "colors", "recommendations", "zoologist"})
        EXPECT_TRUE(std::binary_search(ours.begin(), ours.end(), w)) << w;
    // the spell-file reader takes it as it is
    msg_state_reset();
    spell_lang_rec *lp = spell_load_file(U((dir + "/en.latin1.spl").c_str()), nullptr, nullptr, 0);
    ASSERT_NE(lp, nullptr) << messages();
    EXPECT_EQ(lp->fold_tree.count, d.counts[0]);
    spell_lang_free(lp);

    if (std::system("command -v unmunch >/dev/null") != 0)
        GTEST_SKIP() << "unmunch (hunspell-tools) is not installed";
    cmd = "cd '" + dir + "' && unmunch en_US.dic en_US.aff 2>/dev/null | tr 'A-Z' 'a-z' | sort -u > unmunched";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir + "/unmunched");
    std::vector<std::string> theirs;
    for (std::string line; std::getline(in, line);)
        theirs.push_back(line);
    EXPECT_EQ(ours, theirs);
}

}  // namespace

namespace {

// An affix file with every kind of section: the spell-file reader loads the
// result, so each section holds exactly what its length says.
TEST_F(MkspellFixture, EverySectionIsReadBack)
{
    write("all.aff",
          "NAME test\nVERSION 1.0\nMIDWORD '-\nFOL \xe0\xe9\nLOW \xe0\xe9\nUPP \xc0\xc9\n"
          "REP 2\nREP ph f\nREP a_b c\nREPSAL 1\nREPSAL x y\nMAP 2\nMAP a\xe0\nMAP e\xe9\n"
          "SAL followup 0\nSAL PH F\nSAL A _\nCOMMON the a\nCOMPOUNDFLAG Z\nCOMPOUNDMIN 3\n"
          "CHECKCOMPOUNDPATTERN 1\nCHECKCOMPOUNDPATTERN o b\nSYLLABLE aeiou/ai\nCOMPOUNDSYLMAX 2\n"
          "NOSPLITSUGS\nPFXPOSTPONE\nPFX P Y 2\nPFX P 0 re .\nPFX P 0 un [^u]\nSFX S Y 1\nSFX S 0 s .\n");
    write("all.dic", "3\ncaf\xe9/SP\nfoot/ZS\nball/Z\n");
    mkspell({"all"});
    DecodedSpell d = decode_spell(dir + "/all.latin1.spl");
    ASSERT_EQ(d.error, "");
    for (int id : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15})
        EXPECT_EQ(d.sections.count(id), 1u) << id;
    EXPECT_EQ(d.trees[2].size(), 2u);
    msg_state_reset();
    spell_lang_rec *lp = spell_load_file(U((dir + "/all.latin1.spl").c_str()), nullptr, nullptr, 0);
    ASSERT_NE(lp, nullptr) << messages();
    spell_lang_free(lp);
}

}  // namespace
