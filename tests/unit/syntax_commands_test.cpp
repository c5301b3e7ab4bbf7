// The ":syntax" and ":highlight" commands: their errors, the settings they
// make, keyword prefixes, clusters, includes, and the state cache's size
// and its shifting on changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/hashtab.h"
#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/termout.h"
#include "excmd/docmd.h"
#include "syntax_test_support.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"
#include "syntax/synintern.h"

namespace {

// The fixture drives the ex commands on a test buffer and reads the results straight from that
// buffer's syntax block. run() turns a command's outcome into a string, so a test can compare
// errors and success ("") in the same way. Definitions stay in the block between calls to run(),
// so later expectations within a test build on earlier commands.
struct SyntaxCommands : SyntaxBufferTest {
    syn_block_rec *block() { return &buf->syntax_block; }
    // Runs one command; the first message of the error it gave, or "".
    std::string run(const std::string &cmd)
    {
        // The tail of the message history is noted before the command runs, because older messages
        // stay in the list and must not be taken for this command's error.
        msg_history_rec *last = msg_state.msg_history_last;
        msg_state.emsg_was_called = 0;
        excmd_run_string(U(cmd.c_str()));
        if (!msg_state.emsg_was_called)
            return "";
        // One command can give several messages, so the one right after the old tail is taken, not
        // the newest. With an empty history there was no tail, and the head of the list is the
        // first new message.
        msg_history_rec *first = last != nullptr ? last->next : msg_state.msg_history_first;
        return first != nullptr ? (const char *)first->text : "";
    }
    // Counts keyword entries, not table slots: entries that share a key hang on one slot through
    // next, and each of them adds one.
    int keyword_count()
    {
        int n = 0;
        for (hash_table_rec *ht : {&block()->keywords, &block()->keywords_nocase}) {
            if (ht->array == nullptr)
                continue;
            // The mask is the highest slot index, not the number of slots, hence "<=".
            for (uint32_t i = 0; i <= ht->mask; ++i)
                if (!hash_item_is_empty(&ht->array[i]))
                    for (syn_keyword_rec *k = syn_keyword_of_key(ht->array[i].key); k; k = k->next)
                        ++n;
        }
        return n;
    }
};

}  // namespace

// Each row pairs a command with the full text of its first error. All rows run against the same
// block, so the count at the end covers the whole table.
TEST_F(SyntaxCommands, Errors)
{
    struct { const char *cmd, *error; } cases[] = {
        {"syntax ON", "E410: Invalid :syntax subcommand: ON"},
        {"syntax spell defa", "E390: Illegal argument: defa"},
        {"syntax sync minlines = 50", "E404: Illegal arguments: minlines = 50"},
        {"syntax match X /abc", "E401: Pattern delimiter not found: /abc"},
        {"syntax match X /abc/x", "E402: Garbage after pattern: /abc/x"},
        {"syntax match X /abc/ x", "E475: Invalid argument: X /abc/ x"},
        {"syntax match X /a/ nextgroup=TOP", "E407: TOP not allowed here"},
        {"syntax match X /a/ contains=Foo,ALL", "E408: ALL must be first in contains list"},
        {"syntax match X /a/ contains=zq.*", "E409: Unknown group name: zq.*"},
        {"syntax match X /a/ contains Foo", "E405: Missing equal sign: contains Foo"},
        {"syntax keyword X a contains=Y", "E395: contains argument not accepted here"},
        {"syntax match X grouphere Y /a/", "E393: group[t]here not accepted here"},
        {"syntax sync match X grouphere NoRegion /a/", "E394: Didn't find region item for NoRegion"},
        {"syntax region X start=/a/ skip=/b/ skip=/c/ end=/d/", "E475: Invalid argument: X start=/a/ skip=/b/ skip=/c/ end=/d/"},
        {"syntax region X start=/a/", "E399: Not enough arguments: syntax region X start=/a/"},
        {"syntax region X start /a/ end=/b/", "E398: Missing '=': X start /a/ end=/b/"},
        {"syntax cluster C", "E400: No cluster specified"},
        {"syntax clear NoSuchGroup", "E28: No such highlight group name: NoSuchGroup"},
        {"syntax clear @NoCluster", "E391: No such syntax cluster: @NoCluster"},
        {"syntax include", "E484: Can't open file "},
        {"syntax include @Inc", "E397: Filename required"},
        {"highlight Foo term", "E416: missing equal sign: term"},
        {"highlight Foo term=", "E417: missing argument: term="},
        {"highlight Foo term=bold,,x", "E418: Illegal value: bold,,x"},
        {"highlight default", "E412: Not enough arguments: \":highlight link \""},
        {"highlight link A B C", "E413: Too many arguments: \":highlight link A B C\""},
        {"highlight Foo xyz=1", "E423: Illegal argument: xyz=1"},
        {"highlight Foo ctermfg=Purple", "E421: Color name or number not recognized: ctermfg=Purple"},
        {"highlight NoSuchGroupAtAll", "E411: highlight group not found: NoSuchGroupAtAll"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.cmd), c.error) << c.cmd;
    // Nothing was defined by the failed definitions.
    EXPECT_EQ(block()->patterns.count, 0);
}

// The commands work on one block in sequence: the sync settings pile up until "sync clear", and
// "syntax clear" empties the block before the pattern offsets are checked by index.
TEST_F(SyntaxCommands, SettingsAndSync)
{
    // The argument is accepted in upper case, whereas the subcommand itself is not: "syntax ON"
    // gives E410 in the test above.
    EXPECT_EQ(run("syntax case IGNORE"), "");
    EXPECT_EQ(block()->ignore_case, 1);
    EXPECT_EQ(run("syntax spell default | syntax conceal on"), "");
    EXPECT_EQ(block()->spell_mode, 0);
    EXPECT_EQ(block()->conceal_on, 1);
    EXPECT_EQ(run("syntax sync minlines=50 maxlines=500 linebreaks=2"), "");
    EXPECT_EQ(block()->sync_min_lines, 50);
    EXPECT_EQ(block()->sync_max_lines, 500);
    EXPECT_EQ(block()->sync_line_breaks, 2);
    // "lines=" sets the same field as "minlines=", so the 50 from before becomes 10.
    EXPECT_EQ(run("syntax sync lines=10"), "");
    EXPECT_EQ(block()->sync_min_lines, 10);
    EXPECT_EQ(run("syntax sync fromstart"), "");
    // Starting from the first line is expressed as the largest 32-bit minimum. The maximum must
    // drop to 0 as well, since the 500 set earlier would otherwise still be there.
    EXPECT_EQ(block()->sync_min_lines, 2147483647);
    EXPECT_EQ(block()->sync_max_lines, 0);
    // After C++ unescaping the command holds /\\$/, a pattern for a backslash at the end of a
    // line. It stays set when the second linecont is refused, and goes with "sync clear".
    EXPECT_EQ(run("syntax sync linecont /\\\\$/"), "");
    EXPECT_EQ(run("syntax sync linecont /x/"), "E403: syntax sync: line continuations pattern specified twice");
    EXPECT_EQ(run("syntax sync ccomment"), "");
    EXPECT_EQ(block()->sync_method & 1, 1);
    EXPECT_EQ(run("syntax sync clear"), "");
    EXPECT_EQ(block()->sync_method, 0);
    EXPECT_EQ(block()->linecont_text, nullptr);
    // Clearing all forgets the buffer's syntax name.
    EXPECT_EQ(run("let b:current_syntax = 'c' | echo b:current_syntax"), "");
    EXPECT_EQ(run("syntax clear"), "");
    EXPECT_EQ(run("echo b:current_syntax"), "E121: Undefined variable: b:current_syntax");
    // The offsets of a pattern: ms=s+1,me=e-1 and lc=2 alone.
    EXPECT_EQ(run("syntax match Off /a/ms=s+1,me=e-1"), "");
    EXPECT_EQ(run("syntax match Lc /b/lc=2"), "");
    ASSERT_EQ(block()->patterns.count, 2);
    syn_pattern_rec *a = syn_pattern_at(block(), 0), *b = syn_pattern_at(block(), 1);
    // Each offset kind has two bits: the plain one for an offset from the start of the match, and
    // one SPO_COUNT higher for an offset from its end. So ms=s+1 sets the low SPO_MS bit with
    // value 1, and me=e-1 sets the high SPO_ME bit with value -1.
    EXPECT_EQ(a->offset_kinds, (1 << SPO_MS) | (1 << (SPO_ME + SPO_COUNT)));
    EXPECT_EQ(a->offsets[SPO_MS], 1);
    EXPECT_EQ(a->offsets[SPO_ME], -1);
    // A leading context given without ms also sets the match start: lc=2 puts 2 in SPO_MS, so the
    // match begins after the two context bytes.
    EXPECT_EQ(b->offset_kinds, (1 << SPO_MS) | (1 << SPO_LC));
    EXPECT_EQ(b->offsets[SPO_MS], 2);
}

TEST_F(SyntaxCommands, KeywordsClustersAndIncludes)
{
    // contained, display and int: "display" is a keyword, not an option.
    EXPECT_EQ(run("syntax keyword Type contained display int"), "");
    EXPECT_EQ(keyword_count(), 2);
    // The missing bracket is reported, yet the keywords are kept and the rest of the line is still
    // read.
    EXPECT_EQ(run("syntax keyword Fn fu[nction foo"), "E789: Missing ']': function");
    // Two from before, seven from "fu[nction" (fu, fun, func, funct, functi, functio, function)
    // and one for "foo", which makes ten.
    EXPECT_EQ(keyword_count(), 2 + 7 + 1);
    // A case-ignoring keyword longer than 80 bytes is kept whole: it can
    // never match, where a cut copy would match its first 80 bytes.
    std::string longword(90, 'k');
    EXPECT_EQ(run("syntax case ignore | syntax keyword Long " + longword), "");
    hash_item_rec *hi = hash_find_key(&block()->keywords_nocase, U(longword.c_str()));
    // The lookup hands back a slot even for an absent key, so the slot has to be tested for being
    // empty.
    EXPECT_FALSE(hash_item_is_empty(hi));

    // Clusters: "Spell" in any case is the spell cluster; a cleared cluster
    // keeps its id.
    EXPECT_EQ(run("syntax cluster spell contains=Type"), "");
    // A cluster's id is SYNID_CLUSTER plus its index in the block. The spell cluster is the first
    // here, index 0, and "Other" becomes index 1.
    EXPECT_EQ(block()->spell_cluster, SYNID_CLUSTER);
    EXPECT_EQ(run("syntax cluster Other add=Fn,Type remove=Type"), "");
    int other = syn_cluster_find(U("Other"));
    ASSERT_EQ(other, SYNID_CLUSTER + 1);
    int16_t *list = syn_cluster_at(block(), 1)->list;
    ASSERT_NE(list, nullptr);
    // Adding Fn and Type and then removing Type leaves Fn alone, followed by the 0 that ends every
    // id list here.
    EXPECT_EQ(list[0], hl_group_id_by_name(U("Fn")));
    EXPECT_EQ(list[1], 0);
    EXPECT_EQ(run("syntax clear @Other"), "");
    EXPECT_EQ(syn_cluster_at(block(), 1)->list, nullptr);
    // The entry survives without its list, and the name is found in another case too. Lists that
    // already hold the id therefore still refer to the same cluster.
    EXPECT_EQ(syn_cluster_find(U("other")), other);

    // An included file: its top-level items become contained, join the
    // cluster named first and get a new include tag.
    char path[] = "/tmp/jubsyninc.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "syntax match IncItem /inc/\nsyntax match IncKept /kept/ contained\n";
    // The terminating NUL is left out, or it would become part of the script.
    ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)(sizeof text - 1));
    close(fd);
    EXPECT_EQ(run(std::string("syntax include @Inc ") + path), "");
    // The file can go only after the include command has run and read it.
    unlink(path);
    int n = block()->patterns.count;
    ASSERT_GE(n, 2);
    // The file's two patterns were appended last, so IncItem is at n - 2 and IncKept at n - 1.
    syn_pattern_rec *item = syn_pattern_at(block(), n - 2);
    EXPECT_TRUE(item->flags & HL_CONTAINED);
    EXPECT_GT(item->ref.include_tag, 0);
    int16_t *inc = syn_cluster_at(block(), syn_cluster_find(U("Inc")) - SYNID_CLUSTER)->list;
    ASSERT_NE(inc, nullptr);
    EXPECT_EQ(inc[0], hl_group_id_by_name(U("IncItem")));
    // The list ends after IncItem: IncKept was already contained in the file and so does not join
    // the cluster.
    EXPECT_EQ(inc[1], 0);
    // The cluster being filled is reset once the include ends, so that later definitions do not
    // join it.
    EXPECT_EQ(block()->include_cluster, 0);

    // ALLBUT admits items of the same include tag only.
    syntax_state.syn_cur_block = block();
    syn_group_ref_rec outside = {0, (int16_t)hl_group_id_by_name(U("Fn")), nullptr};
    // "All but Type", for include tag 0. Fn with tag 0 is admitted; IncItem is refused for its tag
    // though the list does not name it; and once the outside item's group becomes Type, it is
    // refused by name.
    int16_t allbut[] = {SYNID_ALLBUT, (int16_t)hl_group_id_by_name(U("Type")), 0};
    EXPECT_TRUE(syn_list_admits(0, &outside, allbut, nullptr));
    EXPECT_FALSE(syn_list_admits(0, &item->ref, allbut, nullptr));
    outside.group = allbut[1];
    EXPECT_FALSE(syn_list_admits(0, &outside, allbut, nullptr));
    int16_t top[] = {SYNID_TOP, 0}, contained[] = {SYNID_CONTAINED, 0};
    // The first argument tells whether the item is contained: TOP takes the item with 0 and
    // refuses it with 1, while CONTAINED takes it with 1.
    EXPECT_TRUE(syn_list_admits(0, &outside, top, nullptr));
    EXPECT_FALSE(syn_list_admits(1, &outside, top, nullptr));
    EXPECT_TRUE(syn_list_admits(1, &outside, contained, nullptr));
    // A cluster that contains itself is followed to a limit, not forever.
    EXPECT_EQ(run("syntax cluster Loop contains=@Loop"), "");
    int16_t loop[] = {(int16_t)syn_cluster_find(U("Loop")), 0};
    EXPECT_FALSE(syn_list_admits(0, &outside, loop, nullptr));
}

// The highlight keys: colour numbers by terminal colours, bold from light
// colours on 8 colours, links, and start/stop codes.
TEST_F(SyntaxCommands, HighlightKeys)
{
    // The terminal settings are global, so they are saved here and put back below, before the
    // checks that do not depend on them.
    int16_t colors = termout_state.term_color_count;
    char_u *saved_af = termout_state.term_codes[TC_CAF];
    termout_state.term_codes[TC_CAF] = (char_u *)"\033[3%dm";
    // The bold column has three values: 1 to switch bold on, 0 to switch it off, and -1 to leave
    // it alone. With 8 colours LightRed and DarkRed are both number 1, and only bold tells them
    // apart; with 16, LightRed has its own number 9.
    struct { int t_co; const char *name; int number; int bold; } cases[] = {
        {8, "LightRed", 1, 1}, {8, "DarkRed", 1, 0}, {16, "LightRed", 9, -1},
        {88, "LightRed", 74, -1}, {256, "LightRed", 224, -1}, {256, "DarkGrey", 242, -1},
        {88, "Brown", 32, -1}, {256, "NONE", -1, -1},
    };
    for (const auto &c : cases) {
        termout_state.term_color_count = (int16_t)c.t_co;
        int bold;
        EXPECT_EQ(hl_cterm_color_number(U(c.name), &bold), c.number) << c.t_co << " " << c.name;
        EXPECT_EQ(bold, c.bold) << c.t_co << " " << c.name;
    }
    termout_state.term_color_count = 8;
    EXPECT_EQ(run("highlight Hot ctermfg=LightRed"), "");
    // Group ids start at 1 and table indexes at 0, hence the "- 1" wherever a group is fetched by
    // id.
    hl_group_rec *g = hl_group_at(hl_group_id_by_name(U("Hot")) - 1);
    // The field holds the colour number plus one: LightRed is 1 on 8 colours and is stored as 2.
    EXPECT_EQ(g->cterm_fg, 2);
    EXPECT_TRUE(g->cterm_bits & HL_BOLD);
    EXPECT_EQ(run("highlight Hot ctermfg=DarkRed"), "");
    g = hl_group_at(hl_group_id_by_name(U("Hot")) - 1);
    // A dark colour takes away the bold that the light one had set on the same group.
    EXPECT_FALSE(g->cterm_bits & HL_BOLD);
    termout_state.term_color_count = colors;
    termout_state.term_codes[TC_CAF] = saved_af;

    EXPECT_EQ(run("highlight Bits term=bold,underline"), "");
    // Two separate bits, 0x02 and 0x08, one for each of the two attributes.
    EXPECT_EQ(hl_group_at(hl_group_id_by_name(U("Bits")) - 1)->term_bits, 0x0A);
    EXPECT_EQ(run("highlight link Linked Other"), "");
    int linked = hl_group_id_by_name(U("Linked"));
    EXPECT_EQ(hl_resolve_link(linked), hl_group_id_by_name(U("Other")));
    EXPECT_EQ(run("highlight link Linked NONE"), "");
    // Linking to NONE removes the link, and a group without a link resolves to itself.
    EXPECT_EQ(hl_resolve_link(linked), linked);
    // A group with settings keeps them against a link without "!".
    EXPECT_EQ(run("highlight link Bits Other"), "E414: group has settings, highlight link ignored");
    // The "default" form gives way silently: no error, and the settings of the group stay in
    // force.
    EXPECT_EQ(run("highlight default link Bits Other"), "");
    EXPECT_EQ(hl_resolve_link(hl_group_id_by_name(U("Bits"))), hl_group_id_by_name(U("Bits")));
    EXPECT_EQ(run("highlight Codes start=<Esc>[1m stop=NONE"), "");
    g = hl_group_at(hl_group_id_by_name(U("Codes")) - 1);
    ASSERT_NE(g->term_start, nullptr);
    // The key name <Esc> is turned into the single byte 033, while the rest of the code is taken
    // literally.
    EXPECT_STREQ((const char *)g->term_start, "\033[1m");
    EXPECT_EQ(g->term_stop, nullptr);
    // Queries of synIDattr().
    EXPECT_STREQ((const char *)hl_group_attr_flag(hl_group_id_by_name(U("Bits")), HL_BOLD, U("term")), "1");
    // The query undoes the stored "plus one": Hot was last set to DarkRed, held as 2 and reported
    // as "1".
    EXPECT_STREQ((const char *)hl_group_color_text(hl_group_id_by_name(U("Hot")), U("cterm"), U("fg")), "1");
}

// A group name of 200 bytes or more is refused instead of making a new
// group at every use.
TEST_F(SyntaxCommands, LongGroupNameIsRefused)
{
    // Exactly 200 bytes, the shortest length that is refused. The result 0 can't be mistaken for a
    // group, as ids start at 1.
    std::string name(200, 'G');
    int before = highlight_state.hl_groups.count;
    EXPECT_EQ(hl_group_find_or_add(U(name.c_str()), (int)name.size()), 0);
    EXPECT_EQ(hl_group_find_or_add(U(name.c_str()), (int)name.size()), 0);
    EXPECT_EQ(highlight_state.hl_groups.count, before);
}

TEST_F(SyntaxCommands, CacheSizeAndShift)
{
    int32_t lines = opt_global.p_lines;
    // The buffer starts with one line, so 99 inserts make 100.
    for (int i = 1; i < 100; ++i)
        ml_insert_line(i, const_cast<char_u *>(U("x")), 0, 0);
    ++buf->changedtick;
    EXPECT_EQ(run("syntax match X /x/ | syntax sync linebreaks=2"), "");
    opt_global.p_lines = 25;
    syn_start_at_line(100, &win);
    // By the formula in CacheGrowsWithLongBuffer, 100 lines and 25 rows would give 150 / 16 + 50 =
    // 59 entries. The 150 expected here is thus a lower limit on the size.
    EXPECT_EQ(block()->cache_size, 150);
    // Every line start is stored when the states are close: draw them all.
    for (linenr_t l = 1; l <= 100; ++l)
        syn_start_at_line(l, &win);
    auto has = [&](linenr_t l) {
        for (syn_state_cache_rec *p = block()->cache_first; p; p = p->next)
            if (p->line == l)
                return p;
        // The cast is needed because both returns of the lambda must deduce the same pointer type.
        return (syn_state_cache_rec *)nullptr;
    };
    // Asserted beforehand, so that a missing entry later can only come from the invalidation.
    ASSERT_NE(has(51), nullptr);
    ASSERT_NE(has(49), nullptr);
    buf->syn_changed_valid = 1;
    buf->syn_changed_first = 50;
    buf->syn_changed_below = 51;
    buf->syn_changed_added = 0;
    syn_cache_invalidate_changes(buf);
    EXPECT_EQ(has(49), nullptr);
    EXPECT_EQ(has(50), nullptr);
    EXPECT_EQ(has(51), nullptr);
    ASSERT_NE(has(52), nullptr);
    // An entry below the change is kept but not yet valid: it records the line up to which the
    // states must be worked out again before it can be used.
    EXPECT_EQ(has(52)->recheck_from, 51);
    ASSERT_NE(has(48), nullptr);
    EXPECT_EQ(has(48)->recheck_from, 0);
    buf->syn_changed_valid = 1;
    buf->syn_changed_added = 3;
    buf->syn_changed_below = 54;
    syn_cache_invalidate_changes(buf);
    EXPECT_EQ(has(52), nullptr);
    EXPECT_NE(has(55), nullptr);
    opt_global.p_lines = lines;
}

namespace {
std::string tap_text;
// The tap is a plain function pointer and can't carry captures, so the collected bytes go to a
// variable at file level.
void tap(const char_u *s, int len) { tap_text.append((const char *)s, (size_t)len); }
}  // namespace

// The colour numbers of every colour name, for 8, 16, 88 and 256 colours,
// reach the terminal as the codes that xterm-256color's setaf makes.
TEST_F(SyntaxCommands, ColourNumbersGiveTheTerminalsCodes)
{
    std::string probe;
    if (FILE *p = popen("tput -T xterm-256color setaf 1 2>/dev/null", "r")) {
        char b[64];
        size_t n = fread(b, 1, sizeof b, p);
        probe.assign(b, n);
        pclose(p);
    }
    // Without tput or its terminal entry the probe differs and the test is skipped. This comes
    // before any terminal setting is changed, so there is nothing to restore.
    if (probe != "\033[31m")
        GTEST_SKIP() << "no terminfo entry for xterm-256color";
    int16_t colors = termout_state.term_color_count;
    char_u *saved_af = termout_state.term_codes[TC_CAF];
    termout_state.term_codes[TC_CAF] = (char_u *)"\033[3%dm";
    void (*saved_tap)(const char_u *, int) = termout_state.ui_write_tap;
    termout_state.ui_write_tap = tap;
    static const char *const names[] = {"Black", "DarkBlue", "DarkGreen", "DarkCyan", "DarkRed",
        "DarkMagenta", "Brown", "DarkYellow", "Gray", "LightGrey", "DarkGray", "Blue", "LightBlue",
        "Green", "LightGreen", "Cyan", "LightCyan", "Red", "LightRed", "Magenta", "LightMagenta",
        "Yellow", "LightYellow", "White"};
    for (int t_co : {8, 16, 88, 256}) {
        termout_state.term_color_count = (int16_t)t_co;
        for (const char *name : names) {
            int bold;
            int n = hl_cterm_color_number(U(name), &bold);
            ASSERT_GE(n, 0);
            ASSERT_LT(n, t_co) << name;
            tap_text.clear();
            term_set_fg_color(n);
            // Output is buffered, so it has to be flushed before the tap has received the whole
            // code.
            term_flush_output();
            std::string want;
            std::string cmd = "tput -T xterm-256color setaf " + std::to_string(n);
            if (FILE *p = popen(cmd.c_str(), "r")) {
                char b[64];
                size_t k = fread(b, 1, sizeof b, p);
                want.assign(b, k);
                pclose(p);
            }
            // The expected form changes with the number: 1 gives "ESC[31m", 9 gives "ESC[91m" and
            // 224 gives "ESC[38;5;224m", although the template set above has only the first form.
            EXPECT_EQ(tap_text, want) << t_co << " colours, " << name << " = " << n;
        }
    }
    termout_state.ui_write_tap = saved_tap;
    termout_state.term_codes[TC_CAF] = saved_af;
    termout_state.term_color_count = colors;
}

// The state cache follows the size of a long buffer (one entry per 16
// lines and two per screen row) well past 32,767 entries.
TEST_F(SyntaxCommands, CacheGrowsWithLongBuffer)
{
    int32_t lines = opt_global.p_lines;
    const linenr_t count = 560000;
    for (linenr_t i = 1; i < count; ++i)
        ml_insert_line(i, const_cast<char_u *>(U("x")), 0, 0);
    ++buf->changedtick;
    EXPECT_EQ(run("syntax match X /x/ | syntax sync linebreaks=2"), "");
    opt_global.p_lines = 25;
    syn_start_at_line(count, &win);
    // 840,000 / 16 + 50 = 52,550 entries, more than a signed 16-bit count can hold.
    EXPECT_EQ(block()->cache_size, (count + count / 2) / 16 + 2 * 25);
    for (linenr_t l = count - 100; l <= count; ++l)
        syn_start_at_line(l, &win);
    int used = 0;
    for (syn_state_cache_rec *p = block()->cache_first; p; p = p->next)
        ++used;
    EXPECT_GT(used, 0);
    // Each entry is either in the list of stored states or free, so the two counts must add up to
    // the size; a difference would mean that entries were lost or counted twice.
    EXPECT_EQ(used + block()->cache_free_count, block()->cache_size);
    opt_global.p_lines = lines;
}
