// The key buffers (stuff, redo, recording), the typeahead storage and
// escaping, the recording of typed bytes, the Normal-command index and the
// operator table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/keycodes.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "platform/gui.h"

// Puts keys into the stuff, redo and recording buffers, the typeahead and the mapping store, and
// checks the bytes or entries that come out. These stores are global, so the fixtures or the tests
// themselves empty what they use, and options, files and flags changed on the way are put back.
// Further tests look up the Normal-command and operator tables and nest script files. Results are
// compared as strings, with a null pointer shown as "<null>" so that it differs from an empty
// text.
static std::string S(const char_u *s) { return s == nullptr ? "<null>" : reinterpret_cast<const char *>(s); }
static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Everything the stuff buffer holds, read byte by byte.
static std::string drain_stuff(void)
{
    std::string out;
    int c;
    // Reading with 1 removes the byte, so the buffer is empty afterwards. A zero means the end: a
    // stuffed NUL is held as 0x80 0xff X and cannot stop the loop early.
    while ((c = stuffbuf_read_byte(1)) != 0)
        out += static_cast<char>(c);
    return out;
}

class Keys : public ::testing::Test {
  protected:
    void SetUp() override
    {
        chainbuf_free(&typeahead_state.stuff_buffer);
        chainbuf_free(&typeahead_state.redo_buffer);
        chainbuf_free(&typeahead_state.old_redo_buffer);
        chainbuf_free(&typeahead_state.record_buffer);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(Keys, KeysStuffedByACommandAreReadBeforeOlderStuffedKeys)
{
    stuffbuf_add_string(U("abc"));
    EXPECT_EQ(stuffbuf_read_byte(1), 'a');
    // "bc" is still unread here. The close makes what is added next a run of its own in front of
    // it, while "d" and "l" keep their order within that run: "dl" and then "bc".
    stuffbuf_close_for_append();
    stuffbuf_add_string(U("d"));
    stuffbuf_add_string(U("l"));
    EXPECT_EQ(drain_stuff(), "dlbc");
    EXPECT_TRUE(stuffbuf_is_empty());
}

TEST_F(Keys, SpecialKeysNulAndLeadBytesAreStuffedEscaped)
{
    stuffbuf_add_key(TERMCAP2KEY('k', 'u'));
    stuffbuf_add_key(K_SPECIAL);
    stuffbuf_add_key(KEY_NUL);
    stuffbuf_add_key(CSI);
    // The lead bytes 0x80 and 0x9b and the NUL are each stored as three bytes, so a reader can
    // tell them from the start of a key and from the end of the buffer.
    EXPECT_EQ(drain_stuff(), "\x80ku\x80\xfeX\x80\xffX\x9b\xfdO");
}

TEST_F(Keys, LongTextsSpanBlocksAndComeBackWhole)
{
    std::string text(100, 'x');
    chainbuf_append(20, U("0123456789abcdefghij"), &typeahead_state.redo_buffer);
    // A length of -1 takes the text up to its NUL; the call above takes just the 20 bytes it
    // names.
    chainbuf_append(-1, U(text.c_str()), &typeahead_state.redo_buffer);
    char_u *s = chainbuf_contents(0, &typeahead_state.redo_buffer);
    EXPECT_EQ(S(s), "0123456789abcdefghij" + text);
    mem_free(s);
    // An empty buffer gives a null pointer and no allocation, so there is nothing to free.
    EXPECT_EQ(S(chainbuf_contents(0, &typeahead_state.old_redo_buffer)), "<null>");
}

TEST_F(Keys, InsertedTextIsRecordedForLiteralReplay)
{
    // A "^" or "0" at the end gets a CTRL-V, because a CTRL-D typed after it would otherwise act
    // on it in Insert mode. The 0 is written as its decimal code 048, and in "0a" it is not last
    // and stays plain. Control characters get a CTRL-V too, while 0x80 is escaped as a lead byte.
    static const struct {
        const char *text;
        const char *recorded;
    } cases[] = {
        {"plain", "plain"},
        {"a^", "a\x16^"},
        {"10", "1\x16" "048"},
        {"\t", "\x16\t"},
        {"x\x7f" "y", "x\x16\x7fy"},
        {"\x80", "\x80\xfeX"},
        {"0a", "0a"},
    };
    for (const auto &c : cases) {
        redobuf_reset();
        redobuf_add_literal(-1, U(c.text));
        char_u *s = redobuf_contents();
        EXPECT_EQ(S(s), c.recorded) << "text " << c.text;
        mem_free(s);
    }
}

TEST_F(Keys, RepeatBumpsNumberedRegistersAndReplacesTheCount)
{
    // A numbered register goes up by one and stops at 9; a named one stays. A count of 0 keeps the
    // count in the text, another value replaces it (3dw with 5 gives 5dw) or is put in front
    // (12dw).
    static const struct {
        const char *redo;
        int32_t count;
        const char *stuffed;
    } cases[] = {
        {"\"3dw", 0, "\"4dw"}, {"\"8dw", 0, "\"9dw"}, {"\"9dw", 0, "\"9dw"}, {"\"adw", 0, "\"adw"},
        {"3dw", 0, "3dw"},     {"3dw", 5, "5dw"},     {"dw", 12, "12dw"},
    };
    for (const auto &c : cases) {
        redobuf_reset();
        redobuf_add_string(U(c.redo));
        ASSERT_EQ(redo_start(c.count, 0), 1);
        EXPECT_EQ(drain_stuff(), c.stuffed) << "redo " << c.redo;
    }
    // the change before the last one, and nothing to repeat
    redobuf_reset();
    // The reset before this moved the last case's "dw" to the old buffer. It comes back without
    // the 12, as the count went only to the stuffed copy.
    redobuf_add_string(U("x"));
    ASSERT_EQ(redo_start(0, 1), 1);
    EXPECT_EQ(drain_stuff(), "dw");
    redobuf_reset();
    // The first reset moves "x" to the old buffer and the second moves the empty text over it, so
    // both are empty.
    redobuf_reset();
    EXPECT_EQ(redo_start(0, 0), 0);
}

TEST_F(Keys, AutocommandsDoNotReplaceWhatDotRepeats)
{
    redobuf_reset();
    redobuf_add_string(U("dd"));
    redobuf_save();
    // Saves nest, as autocommands can: "dd" is expected back after as many restores as there were
    // saves, and the "x" recorded in between is gone.
    redobuf_save();
    redobuf_reset();
    redobuf_add_string(U("x"));
    redobuf_restore();
    redobuf_restore();
    char_u *s = redobuf_contents();
    EXPECT_EQ(S(s), "dd");
    mem_free(s);
}

TEST_F(Keys, RecordingDropsTheKeysThatEndedIt)
{
    chainbuf_append(-1, U("ihello\x1bq"), &typeahead_state.record_buffer);
    // The last key typed was one byte long, the "q" that ended the recording, so one byte is cut
    // from the end.
    typeahead_state.recorded_key_len = 1;
    char_u *s = recording_take_text();
    EXPECT_EQ(S(s), "ihello\x1b");
    mem_free(s);
    // Taking the text empties the buffer. The key length is still 1 here, and cutting it from
    // nothing must give an empty text, not a null pointer.
    s = recording_take_text();
    EXPECT_EQ(S(s), "");
    mem_free(s);
    typeahead_state.recorded_key_len = 0;
}

TEST_F(Keys, TypeaheadInsertAndDeleteKeepFlagsAndCounters)
{
    typeahead_flush_all(0);
    // Deletes whatever the flush left, so that the offsets and counters below start from an empty
    // typeahead.
    typeahead_delete(typeahead_state.typeahead.length, 0);
    ASSERT_EQ(typeahead_insert(U("abc"), 0, 0, 0, 0), 1);
    // With -3 only the first byte is flagged (4) and the rest may be mapped again. The 1 says the
    // bytes were not typed, so they count in mapped_length.
    ASSERT_EQ(typeahead_insert(U("xyz"), -3, 0, 1, 0), 1);   // a mapping's result
    EXPECT_EQ(std::string(reinterpret_cast<char *>(typeahead_state.typeahead.text + typeahead_state.typeahead.start), typeahead_state.typeahead.length), "xyzabc");
    const char_u *fl = typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start;
    EXPECT_EQ(fl[0], 4);
    EXPECT_EQ(fl[1], 0);
    EXPECT_EQ(typeahead_state.typeahead.mapped_length, 3);
    int count = typeahead_state.typeahead.change_count;
    EXPECT_FALSE(typeahead_changed_since(count));
    // Both bytes lie in the mapped part, so its length falls from 3 to 1.
    typeahead_delete(2, 1);   // "yz"
    EXPECT_TRUE(typeahead_changed_since(count));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(typeahead_state.typeahead.text + typeahead_state.typeahead.start), typeahead_state.typeahead.length), "xabc");
    EXPECT_EQ(typeahead_state.typeahead.mapped_length, 1);
    // a long insert in the middle moves everything to larger arrays
    std::string big(300, 'q');
    // The 2 bars the first two inserted bytes from mapping and the 1 is the offset: flags 1 and 2
    // are set, flag 3 is clear. The length becomes 4 + 300.
    ASSERT_EQ(typeahead_insert(U(big.c_str()), 2, 1, 0, 0), 1);
    EXPECT_EQ(typeahead_state.typeahead.length, 304);
    // The text keeps a NUL after its last byte in the new array as well.
    EXPECT_EQ(typeahead_state.typeahead.text[typeahead_state.typeahead.start + typeahead_state.typeahead.length], 0);
    fl = typeahead_state.typeahead.remap_flags + typeahead_state.typeahead.start;
    EXPECT_EQ(fl[1], 1);
    EXPECT_EQ(fl[3], 0);
    typeahead_flush_all(0);
    typeahead_delete(typeahead_state.typeahead.length, 0);
    EXPECT_EQ(typeahead_state.typeahead.length, 0);
}

TEST_F(Keys, InputIsEscapedByWhereItCameFrom)
{
    char_u buf[32] = {'a', 0, 0x80, 0x80, 0xfd, 0x5e, 'b'};
    // The escaping grows the text in place, up to three bytes for one, so the buffer needs that
    // room. The NUL and the lone 0x80 become three bytes each, and the whole key 0x80 0xfd 0x5e is
    // kept: 1 + 3 + 3 + 3 + 1 = 11.
    int n = typeahead_escape_input(7, 0, buf);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), n), std::string("a\x80\xffX\x80\xfeX\x80\xfd\x5e" "b", 11));
    char_u script[32] = {0x80, 0xfd, 0x5e};
    n = typeahead_escape_input(3, 1, script);   // a script file: always literal
    EXPECT_EQ(std::string(reinterpret_cast<char *>(script), n), "\x80\xfeX\xfd\x5e");
    // While the GUI runs its lead byte starts a key of three typed bytes;
    // one from a script file is the byte itself, whatever follows it.
    int16_t saved_in_use = gui_state.in_use;
    gui_state.in_use = 1;
    char_u typed[32] = {0x9b, 0xfd, 'O'};
    n = typeahead_escape_input(3, 0, typed);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(typed), n), "\x9b\xfdO");
    char_u lead[32] = {0x9b, 'x', 'y'};
    // The length is 1, so "x" and "y" are not part of the input and must not be taken for the rest
    // of a key.
    n = typeahead_escape_input(1, 1, lead);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(lead), n), "\x80\xfdO");
    gui_state.in_use = saved_in_use;
}

// Typed bytes go to the "-w" file and count towards the swap-file sync,
// but keys typed while a prompt hides them are never written or recorded.
TEST_F(Keys, HiddenKeysAreNeitherWrittenNorRecorded)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    FILE *saved = typeahead_state.script_out_file;
    typeahead_state.script_out_file = f;
    register_state.recording_active = 1;
    typeahead_note_typed(2, U("ab"));
    // This is a counter, so prompts that hide keys can nest; it is raised and lowered, not set.
    ++typeahead_state.key_input_hidden;
    typeahead_note_typed(6, U("secret"));
    --typeahead_state.key_input_hidden;
    typeahead_note_typed(1, U("c"));
    register_state.recording_active = 0;
    typeahead_state.script_out_file = saved;
    // A stream that was written must be repositioned before it is read.
    std::rewind(f);
    char got[32] = {};
    size_t n = std::fread(got, 1, sizeof got - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(got, n), "abc");
    // With a key length of 0 nothing is cut, so the text shows everything that was recorded.
    typeahead_state.recorded_key_len = 0;
    char_u *s = recording_take_text();
    EXPECT_EQ(S(s), "abc");
    mem_free(s);
}

// Every value of 'updatecount' is reached, also above 32767.
TEST_F(Keys, LargeUpdatecountStillSyncsByCount)
{
    int32_t saved = opt_global.p_uc;
    // 40000 does not fit in 16 bits, so both the option and the counter have to be wider. After
    // 39999 keys the count still stands; the next key reaches the limit and sets it back to 0.
    opt_global.p_uc = 40000;
    typeahead_state.typed_since_sync = 0;
    for (int i = 0; i < 39999; ++i)
        script_out_write_key('x');
    EXPECT_EQ(typeahead_state.typed_since_sync, 39999);
    script_out_write_key('x');
    EXPECT_EQ(typeahead_state.typed_since_sync, 0);
    opt_global.p_uc = saved;
}

TEST(NormalTable, EveryRowIsFoundByItsKey)
{
    // The lookup goes through this index, so it must be built before the first find.
    normal_cmd_index_build();
    for (int row = 0; row < NORMAL_CMD_ROWS; ++row)
        EXPECT_EQ(normal_cmd_find(normal_cmd_table[row].key), row) << "row " << row;
    EXPECT_EQ(normal_cmd_find(127), -1);
    EXPECT_EQ(normal_cmd_find(200), -1);
    EXPECT_EQ(normal_cmd_find(TERMCAP2KEY('k', '5')), -1);
    // rows 0 to 126 hold the keys 0 to 126 with 'V' and 'v' moved up
    EXPECT_EQ(normal_cmd_table[23].key, 'V');
    // 'V' and 'v' take rows 23 and 24, which pushes key 23 to row 25. A key is therefore not
    // always its own row, and the index is needed.
    EXPECT_EQ(normal_cmd_table[24].key, 'v');
    EXPECT_EQ(normal_cmd_table[25].key, 23);
}

TEST(Operators, KindsComeFromTheirKeys)
{
    for (int kind = 1; kind < OP_TABLE_ROWS; ++kind) {
        // The second character of "r" is the replacement and can be anything, so this kind has no
        // fixed pair to look up; it is checked with 'x' below.
        if (kind == OPKIND_REPLACE)
            continue;
        EXPECT_EQ(op_kind_from_chars(op_first_char(kind), op_second_char(kind)), kind) << "kind " << kind;
    }
    EXPECT_EQ(op_kind_from_chars('r', 'x'), OPKIND_REPLACE);
    EXPECT_EQ(op_kind_from_chars('~', 0), OPKIND_CASE_TOGGLE);
    EXPECT_EQ(op_kind_from_chars('g', 'x'), OPKIND_NONE);
    EXPECT_TRUE(op_is_linewise(OPKIND_SHIFT_LEFT));
    EXPECT_FALSE(op_is_linewise(OPKIND_DELETE));
}

// Mappings applied on the typeahead; the store of the mapping commands is
// stood in for by lists built here.
class Mappings : public ::testing::Test {
  protected:
    // The lists link straight into this array, so a test can call map() at most eight times.
    mapping_rec maps[8];
    int used = 0;
    int16_t saved_mode = 0;

    void SetUp() override
    {
        saved_mode = typeahead_state.editor_mode;
        typeahead_state.editor_mode = MODE_NORMAL;
        typeahead_state.mappings_ready = 1;
        typeahead_flush_all(0);
        typeahead_delete(typeahead_state.typeahead.length, 0);
    }
    void TearDown() override
    {
        // The heads are global and point into this fixture, which is destroyed after the test, so
        // they must be cleared here.
        for (auto &h : map_global_heads)
            h = nullptr;
        typeahead_state.mappings_ready = 0;
        typeahead_state.editor_mode = saved_mode;
        typeahead_flush_all(0);
        typeahead_delete(typeahead_state.typeahead.length, 0);
    }
    void map(const char *lhs, const char *rhs, int remap = 0)
    {
        mapping_rec *mp = &maps[used++];
        *mp = mapping_rec{};
        mp->lhs = const_cast<char_u *>(U(lhs));
        mp->lhs_len = static_cast<int16_t>(std::strlen(lhs));
        mp->rhs = const_cast<char_u *>(U(rhs));
        // These bits are Normal, Visual, Select and Operator-pending mode, which include the mode
        // SetUp chose.
        mp->modes = 0x1007;
        mp->remap = static_cast<int16_t>(remap);
        // Lists are kept by the first byte of the keys, and a new entry goes in front. The cast
        // keeps bytes from 0x80 up from giving a negative index.
        mp->next = map_global_heads[static_cast<unsigned char>(lhs[0])];
        map_global_heads[static_cast<unsigned char>(lhs[0])] = mp;
    }
    std::string keys(const char *typed, int count)
    {
        // The offset is the current length, so the keys go behind what is already waiting, and
        // they count as typed.
        typeahead_insert(U(typed), 0, static_cast<int>(typeahead_state.typeahead.length), 0, 0);
        std::string out;
        // The count is the number of keys expected after mapping, not the number typed: "abc" may
        // give just "Y".
        for (int i = 0; i < count; ++i)
            out += static_cast<char>(typeahead_get_key());
        return out;
    }
};

TEST_F(Mappings, TheLongestLeftHandSideWinsOnceTheKeysDecide)
{
    map("ab", "X");
    map("abc", "Y");
    // After "ab" the longer mapping is still possible; the "x" rules it out, so "ab" gives "X" and
    // the "x" follows unmapped.
    EXPECT_EQ(keys("abx", 2), "Xx");
    EXPECT_EQ(keys("abc", 1), "Y");
}

TEST_F(Mappings, AResultStartingWithItsOwnKeysIsNotExpandedAgain)
{
    // The first byte of the result is the mapping's own key. Mapping it again would never end.
    map("x", "xyz");
    EXPECT_EQ(keys("x", 3), "xyz");
}

TEST_F(Mappings, NoremapResultsAreNotMapped)
{
    map("a", "Z");
    // -1 keeps the result from being mapped, so "q" stops at "a"; "r" has 0 and goes on from "a"
    // to "Z".
    map("q", "a", -1);
    map("r", "a");
    EXPECT_EQ(keys("qr", 2), "aZ");
}

TEST_F(Mappings, RecursiveMappingsStopAndTypedKeysSurvive)
{
    map("a", "b");
    map("b", "a");
    // "a" and "b" turn into each other without end until the limit on nesting stops them. The
    // mapped key is dropped, and the "x" typed after it is still read.
    EXPECT_EQ(keys("ax", 1), "x");
    EXPECT_EQ(typeahead_state.typeahead.length, 0);
}

TEST(ScriptInput, SixteenNestedFilesAreRefused)
{
    if (name_buffer == nullptr)   // the start-up allocates it in the editor
        name_buffer = static_cast<char_u *>(mem_alloc(NAME_BUFFER_SIZE));
    char name[] = "/tmp/jubkeysXXXXXX";
    // mkstemp writes the real name over the X's, so the name is an array, not a literal. The file
    // stays empty, as only opening it matters.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    // The first file sits at level 0, so this many opens end at level SCRIPT_IN_LEVELS - 1 with
    // every slot used.
    for (int i = 0; i < SCRIPT_IN_LEVELS; ++i)
        script_input_open(U(name), 0);
    EXPECT_EQ(typeahead_state.script_in_level, SCRIPT_IN_LEVELS - 1);
    msg_state.emsg_was_shown = 0;
    script_input_open(U(name), 0);   // E22
    EXPECT_EQ(typeahead_state.script_in_level, SCRIPT_IN_LEVELS - 1);
    // The refused open must leave the file in the top slot open.
    EXPECT_NE(typeahead_state.script_in_files[SCRIPT_IN_LEVELS - 1], nullptr);
    // Level 0 can mean one open file or none, so the loop asks whether a script is active instead
    // of looking at the level.
    while (script_input_active())
        script_input_close();
    EXPECT_EQ(typeahead_state.script_in_level, 0);
    unlink(name);
    script_input_open(U("/nonexistent/keys"), 0);   // E484
    EXPECT_FALSE(script_input_active());
}

// The store behind the mapping commands: definitions replace, merge and
// remove entries of the modes they name.
class MappingStore : public ::testing::Test {
  protected:
    void TearDown() override
    {
        // The mask covers all the modes used here, so no entry is left for the next test.
        map_clear_mode(0x103F, 0, 0, nullptr);
        typeahead_state.mappings_ready = 0;
    }
    int run(int kind, int modes, const char *arg)
    {
        // The command takes a writable buffer, which a literal is not. The copy ends with this
        // call, so later lookups rely on what the store keeps for itself.
        std::string copy = arg;
        return map_do_command(kind, modes, 0, reinterpret_cast<char_u *>(copy.data()));
    }
    static int entries(void)
    {
        int n = 0;
        // Goes through every list; an entry shared by several modes counts once.
        for (auto *h : map_global_heads)
            for (mapping_rec *mp = h; mp != nullptr; mp = mp->next)
                ++n;
        return n;
    }
    static std::string rhs(const char *keys, int mode)
    {
        char_u *r = map_lookup_rhs(U(keys), mode, 1, 0, 0);
        // "(none)" keeps a missing mapping apart from one with an empty result, as "<Nop>" gives.
        return r == nullptr ? "(none)" : reinterpret_cast<char *>(r);
    }
};

TEST_F(MappingStore, DefinitionsOfTheSameKeysShareOrSplitEntriesByMode)
{
    EXPECT_EQ(run(0, MODE_NORMAL, "gq dd"), 0);
    // These modes do not overlap with Normal, so the first entry is kept and a second one is made.
    EXPECT_EQ(run(0, MODE_VISUAL | MODE_SELECT, "gq yy"), 0);
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(rhs("gq", MODE_VISUAL), "yy");
    // a mapping for all of Normal, Visual, Select and Operator-pending
    // leaves one entry
    EXPECT_EQ(run(0, 0x1007, "gq x"), 0);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(rhs("gq", MODE_NORMAL), "x");
    // "<Nop>" in any case gives an empty result
    EXPECT_EQ(run(2, MODE_INSERT, "jk <nOP>"), 0);
    EXPECT_EQ(rhs("jk", MODE_INSERT), "");
    EXPECT_EQ(rhs("jk", MODE_NORMAL), "(none)");
}

TEST_F(MappingStore, UnmapFindsKeysThenResultsAndReportsWhatIsMissing)
{
    EXPECT_EQ(run(0, 0x1007, "Q dd"), 0);
    // Only the Normal bit is taken off; the entry stays while it has other modes.
    EXPECT_EQ(run(1, MODE_NORMAL, "Q"), 0);    // Visual and the rest keep it
    EXPECT_EQ(rhs("Q", MODE_NORMAL), "(none)");
    EXPECT_EQ(rhs("Q", MODE_VISUAL), "dd");
    // No mapping has the keys "dd", so the results are compared next, and the entry for "Q" goes.
    EXPECT_EQ(run(1, 0x1007, "dd"), 0);        // by its result
    EXPECT_EQ(entries(), 0);
    // 2 means no such mapping and 1 a bad argument, such as an empty one or the 51 bytes of keys
    // below.
    EXPECT_EQ(run(1, 0x1007, "Q"), 2);
    EXPECT_EQ(run(1, 0x1007, ""), 1);
    EXPECT_EQ(run(0, 0x1007, "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijX y"), 1);
    EXPECT_EQ(entries(), 0);
}
