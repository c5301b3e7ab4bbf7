// Unit tests of the command-line history rings: adding and moving lines,
// resizing, looking entries up and deleting them, the range parser of
// ":history" and the removal of a 'key' value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core_test_support.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"

namespace {

// Empty rings of the given length.
void fresh_history(int length)
{
    // Going through length 0 empties the rings whatever the test before left in them. After the
    // clearing, numbers start at 1 again, which the expected "1:..." texts depend on.
    opt_global.p_hi = 0;
    hist_resize();
    for (int t = 0; t < HIST_TYPE_COUNT; ++t)
        hist_clear_all_of(t);
    // A search from a mapping replaces the previous one when the ticks agree. Setting -1 keeps a
    // tick left by an earlier test from matching.
    cmdline_global_state.hist_search_map_tick = -1;
    opt_global.p_hi = length;
    hist_resize();
}

// The texts of a history from the oldest to the newest, "n:text" each.
std::vector<std::string> entries(int type)
{
    std::vector<std::string> out;
    // Index -n means the n-th newest entry, so counting n down to 1 walks from the oldest to the
    // newest wherever the ring starts in its array.
    for (int n = cmdline_global_state.hist_length; n >= 1; --n) {
        int i = hist_slot_of(type, -n);
        // A negative slot means there is no such entry; a ring that is not full gives one for the
        // older positions.
        if (i >= 0)
            out.push_back(
                std::to_string(cmdline_global_state.hist_lists[type][i].number) + ":"
                + reinterpret_cast<char *>(cmdline_global_state.hist_lists[type][i].text));
    }
    return out;
}

// Adds a line as if typed: not from a mapping and without a search separator.
void add(int type, const char *text) { hist_add_entry(type, 0, 0, U(text)); }

TEST(History, RingDropsOldestAndMovesRepeatedLine)
{
    fresh_history(3);
    for (const char *t : {"a", "b", "c", "d"})
        add(HIST_CMD, t);
    // Four lines in three slots push out "a". The others keep the numbers they were given, as
    // numbers belong to entries and not to slots.
    EXPECT_EQ(entries(HIST_CMD), (std::vector<std::string>{"2:b", "3:c", "4:d"}));
    add(HIST_CMD, "b");   // moves to the newest place with a new number
    EXPECT_EQ(entries(HIST_CMD), (std::vector<std::string>{"3:c", "4:d", "5:b"}));
    EXPECT_EQ(hist_newest_number(HIST_CMD), 5);
    EXPECT_STREQ(reinterpret_cast<const char *>(hist_get_entry(HIST_CMD, 4)), "d");
    // Number 2 was the old place of "b". The move retired it, so the lookup gives an empty string,
    // not a null pointer.
    EXPECT_STREQ(reinterpret_cast<const char *>(hist_get_entry(HIST_CMD, 2)), "");
    EXPECT_EQ(hist_newest_number(HIST_SEARCH), -1);
}

TEST(History, ResizeKeepsNewestEntries)
{
    fresh_history(3);
    for (const char *t : {"a", "b", "c", "d"})
        add(HIST_CMD, t);
    // The ring has already wrapped here, so the resize has to carry the entries over in order of
    // age. With five slots "e" fits without dropping "b".
    opt_global.p_hi = 5;
    hist_resize();
    add(HIST_CMD, "e");
    EXPECT_EQ(entries(HIST_CMD), (std::vector<std::string>{"2:b", "3:c", "4:d", "5:e"}));
    // Shrinking drops from the old end: of numbers 2 to 5 only 4 and 5 remain, and the next line
    // still gets 6.
    opt_global.p_hi = 2;
    hist_resize();
    EXPECT_EQ(entries(HIST_CMD), (std::vector<std::string>{"4:d", "5:e"}));
    add(HIST_CMD, "f");
    EXPECT_EQ(entries(HIST_CMD), (std::vector<std::string>{"5:e", "6:f"}));
}

TEST(History, DeleteByPatternAndByIndex)
{
    fresh_history(10);
    for (const char *t : {"foo1", "bar", "foo2", "baz", "foox"})
        add(HIST_SEARCH, t);
    EXPECT_TRUE(hist_delete_matching(HIST_SEARCH, U("^foo")));
    // Numbers 1, 3 and 5 go in one call. The result tells whether anything was deleted, so the
    // same pattern fails the second time.
    EXPECT_EQ(entries(HIST_SEARCH), (std::vector<std::string>{"2:bar", "4:baz"}));
    EXPECT_FALSE(hist_delete_matching(HIST_SEARCH, U("^foo")));
    add(HIST_SEARCH, "qux");
    // Negative indexes count back from the newest: -1 is "qux", -2 is "baz". "qux" got number 6,
    // because the 5 of the deleted "foox" is not used again.
    EXPECT_TRUE(hist_delete_index(HIST_SEARCH, -2));   // baz
    EXPECT_EQ(entries(HIST_SEARCH), (std::vector<std::string>{"2:bar", "6:qux"}));
    // A positive index is an entry number. 4 belonged to "baz", which is gone, so nothing is
    // deleted.
    EXPECT_FALSE(hist_delete_index(HIST_SEARCH, 4));
    EXPECT_TRUE(hist_clear_type(HIST_SEARCH));
    EXPECT_TRUE(entries(HIST_SEARCH).empty());
}

TEST(History, SearchesOfOneMappingKeepTheLast)
{
    fresh_history(10);
    hist_add_entry(HIST_SEARCH, 1, '/', U("first"));
    hist_add_entry(HIST_SEARCH, 1, '/', U("second"));   // no key typed between
    EXPECT_EQ(entries(HIST_SEARCH), (std::vector<std::string>{"1:second"}));
    // A new tick stands for a typed key, so the next search no longer replaces the last one but
    // gets its own entry.
    ++typeahead_state.map_tick;
    hist_add_entry(HIST_SEARCH, 1, '?', U("third"));
    EXPECT_EQ(entries(HIST_SEARCH), (std::vector<std::string>{"1:second", "2:third"}));
    int i = hist_slot_of(HIST_SEARCH, -1);
    // "third" takes bytes 0 to 4 and its NUL byte 5, which puts the separator at 6.
    EXPECT_EQ(cmdline_global_state.hist_lists[HIST_SEARCH][i].text[6],
              '?'); // the separator after the NUL
}

TEST(History, TypeNames)
{
    // Names may be shortened and their case is ignored; a history can also be given by its
    // character, such as "=" or "@".
    EXPECT_EQ(hist_type_by_name(U("se")), HIST_SEARCH);
    EXPECT_EQ(hist_type_by_name(U("CMD")), HIST_CMD);
    EXPECT_EQ(hist_type_by_name(U("=")), HIST_EXPR);
    EXPECT_EQ(hist_type_by_name(U("@")), HIST_INPUT);
    EXPECT_EQ(hist_type_by_name(U("?")), HIST_SEARCH);
    EXPECT_EQ(hist_type_by_name(U("x")), -1);
    EXPECT_EQ(hist_type_of_char('>'), HIST_DEBUG);
}

TEST(History, RangeParser)
{
    // A single number sets both ends, and a missing end keeps the caller's default: ",4" gives 1
    // to 4 and "-2," gives -2 to -1. A lone comma is refused.
    struct Case {
        const char *text;
        int ok;
        int32_t first, last;
        const char *rest;
    } cases[] = {
        {"", 1, 1, -1, ""},       {"3", 1, 3, 3, ""},      {"3,5", 1, 3, 5, ""},
        {"-2,", 1, -2, -1, ""},   {" 2 , -1 x", 1, 2, -1, "x"}, {",", 0, 1, -1, ""},
        {",4", 1, 1, 4, ""},
    };
    for (const Case &c : cases) {
        std::string buf = c.text;
        // The parser moves this pointer, also past trailing blanks, so the text must stay in place
        // in a writable buffer while the rest is compared.
        char_u *p = reinterpret_cast<char_u *>(buf.data());
        int32_t first = 1, last = -1;
        EXPECT_EQ(list_range_parse(&p, &first, &last), c.ok) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(last, c.last) << c.text;
        EXPECT_STREQ(reinterpret_cast<char *>(p), c.rest) << c.text;
    }
}

TEST(History, KeyValueIsDropped)
{
    // The value goes but the operator stays. An escaped blank belongs to the value, an unescaped
    // one or a "|" ends it, and after ":let" the rest of the line is dropped. 'keymodel' and
    // "monkey" must not be taken for 'key'.
    const char *cases[][2] = {
        {"set key=abc def keymodel=x key=q\\ r s", "set key= def keymodel=x key= s"},
        {"set key:abc", "set key:"},
        {"set key+=abc ts=4", "set key+= ts=4"},
        {"se key^=abc|set key-=b", "se key^=|set key-="},
        {"let &key = 'a b'", "let &key ="},
        {"let &l:key .= \"x\"", "let &l:key .="},
        {"set monkey=a keymodel=b", "set monkey=a keymodel=b"},
    };
    for (const auto &c : cases) {
        fresh_history(5);
        add(HIST_CMD, c[0]);
        hist_drop_key_setting();
        EXPECT_EQ(entries(HIST_CMD), (std::vector<std::string>{std::string("1:") + c[1]})) << c[0];
    }
}

// What the history sections of the info file hold.
std::string written(void)
{
    FILE *fd = std::tmpfile();
    hist_infofile_write(fd);
    // C requires a repositioning call between writing and reading the same stream; it also takes
    // the reading back to the start.
    std::rewind(fd);
    std::string out;
    // An int, as a char could not tell EOF from a byte of the file.
    int c;
    while ((c = std::fgetc(fd)) != EOF)
        out += static_cast<char>(c);
    std::fclose(fd);
    return out;
}

TEST(History, InfoFileSections)
{
    fresh_history(5);
    add(HIST_CMD, "w");
    add(HIST_CMD, "e x");
    hist_add_entry(HIST_SEARCH, 0, '?', U("a/b"));
    hist_add_entry(HIST_DEBUG, 0, 0, U("step"));
    char_u *saved = p_jubinfo;
    p_jubinfo = const_cast<char_u *>(U("'20,:1,/5"));
    EXPECT_EQ(written(), "\n# Command Line History (newest to oldest):\n:e x\n"
                         "\n# Search String History (newest to oldest):\n??a/b\n"
                         "\n# Expression History (newest to oldest):\n"
                         "\n# Input Line History (newest to oldest):\n"
                         "\n# Input Line History (newest to oldest):\n@step\n");
    p_jubinfo = saved;
}

// A forced read makes the lines read the newest (a line already there
// moves up); otherwise they go below what was typed.
TEST(History, InfoFileLinesGoBelowTypedOnesUnlessForced)
{
    for (int forced = 0; forced < 2; ++forced) {
        fresh_history(5);
        add(HIST_CMD, "typed");
        // Reading takes three steps: begin with the forced flag, hand over the lines, then merge
        // them into the rings.
        hist_infofile_begin_read(forced);
        for (const char *line : {":newest", ":older", ":typed", "??a/b", "@x\026ny"})
            hist_infofile_read_line(U(line));
        hist_infofile_merge();
        // The file lists newest lines first, so they are numbered from the back: "older" before
        // "newest". Unforced, the repeated "typed" is skipped and the typed line stays newest
        // although it keeps number 1; the order in the ring, not the number, tells the age.
        std::vector<std::string> want = forced ? std::vector<std::string>{"2:typed", "3:older", "4:newest"}
                                               : std::vector<std::string>{"2:older", "3:newest", "1:typed"};
        EXPECT_EQ(entries(HIST_CMD), want) << forced;
        EXPECT_EQ(entries(HIST_SEARCH), (std::vector<std::string>{"1:a/b"}));
        int i = hist_slot_of(HIST_SEARCH, -1);
        EXPECT_EQ(cmdline_global_state.hist_lists[HIST_SEARCH][i].text[4], '?');
        // Ctrl-V followed by "n" in the file stands for a newline inside the entry.
        EXPECT_EQ(entries(HIST_INPUT), (std::vector<std::string>{"1:x\ny"}));
    }
}

}  // namespace
