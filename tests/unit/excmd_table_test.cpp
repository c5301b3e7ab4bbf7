// The Ex command table: abbreviations resolve to the first row in table
// order, the special spellings of ":k", ":s" and ":dl", and exists(":name").
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "excmd/cmdtable.h"

namespace {

// Checks how typed command names reach rows of the Ex command table. Each Lookup row goes through
// excmd_find, and the row it picks, the end of the name and the print flags are compared. The
// other tests hold excmd_letter_index against the rows it points at, and ask excmd_exists to tell
// full names, short names and unknown ones apart.
struct Lookup {
    const char *typed;
    const char *command;   // NULL: not a command
    int name_len;          // characters taken as the name
    int print_flags;
};

TEST(ExcmdTable, TypedNamesResolveInTableOrder)
{
    const Lookup cases[] = {
        {"a", "append", 1, 0},        {"b", "buffer", 1, 0},     {"c", "change", 1, 0},
        {"d", "delete", 1, 0},        {"e", "edit", 1, 0},       {"n", "next", 1, 0},
        {"p", "print", 1, 0},         {"t", "t", 1, 0},          {"u", "undo", 1, 0},
        {"w", "write", 1, 0},         {"N", "Next", 1, 0},       {"P", "Print", 1, 0},
        {"s", "substitute", 1, 0},    {"sg", "substitute", 1, 0}, {"si", "substitute", 1, 0},
        {"sI", "substitute", 1, 0},   {"sr", "substitute", 1, 0}, {"scg", "substitute", 1, 0},
        {"sim", "simalt", 3, 0},      {"sil", "silent", 3, 0},   {"sig", "sign", 3, 0},
        {"sre", "srewind", 3, 0},     {"scs", "scscope", 3, 0},  {"scr", "scriptnames", 3, 0},
        {"kx", "k", 1, 0},            {"keepmarksx", "k", 1, 0}, {"dl", "delete", 1, PFLAG_LIST},
        {"dp", "delete", 1, PFLAG_PRINT}, {"del", "delete", 3, 0}, {"deletel", "delete", 6, PFLAG_LIST},
        {"&&", "&", 1, 0},            {"<<<", "<", 1, 0},        {"wq", "wq", 2, 0},
        {"x", "xit", 1, 0},           {"zz", nullptr, 2, 0},      {"Foo", nullptr, 3, 0},
    };
    for (const Lookup &c : cases) {
        // The command text is not const, so each name is copied into a writable array; the
        // longest, "keepmarksx", needs 11 of the 32 bytes.
        char text[32];
        std::strcpy(text, c.typed);
        excmd_arg_rec ea{};
        ea.command_text = reinterpret_cast<char_u *>(text);
        char_u *end = excmd_find(&ea, nullptr);
        ASSERT_NE(end, nullptr) << c.typed;
        // An unknown name is checked by its index alone; the length and flags in the "zz" and
        // "Foo" rows are not compared.
        if (c.command == nullptr) {
            EXPECT_EQ(ea.command_index, EXCMD_NONE) << c.typed;
            continue;
        }
        ASSERT_NE(ea.command_index, EXCMD_NONE) << c.typed;
        EXPECT_STREQ(excmd_table[ea.command_index].name, c.command) << c.typed;
        // The returned pointer stands just after the name: "deletel" gives 6, and its last "l"
        // shows up as PFLAG_LIST instead.
        EXPECT_EQ(end - ea.command_text, c.name_len) << c.typed;
        EXPECT_EQ(ea.print_flags, c.print_flags) << c.typed;
    }
}

TEST(ExcmdTable, LetterIndexPointsAtEachLettersFirstRow)
{
    for (int k = 0; k < 26; ++k) {
        int i = excmd_letter_index[k];
        EXPECT_EQ(excmd_table[i].name[0], 'a' + k);
        // The row before must have another letter, or the index would point into the middle of a
        // run; row 0 has no row before it.
        if (i > 0) {
            EXPECT_NE(excmd_table[i - 1].name[0], 'a' + k);
        }
    }
    EXPECT_STREQ(excmd_table[excmd_letter_index[26]].name, "!");
}

TEST(ExcmdTable, ExistsTellsFullNamesFromAbbreviations)
{
    // 2 is a full name, 1 an abbreviation and 0 no command. "si" gives 0 here although excmd_find
    // resolves it to "substitute".
    const std::pair<const char *, int> cases[] = {
        {"silent", 2}, {"sil", 1}, {"si", 0},    {"2match", 2}, {"2print", 0},
        {"write", 2},  {"w", 1},   {"nosuch", 0}, {"write x", 0}, {"vert", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(excmd_exists(reinterpret_cast<const char_u *>(c.first)), c.second) << c.first;
}

}  // namespace
