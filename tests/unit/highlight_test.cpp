// Unit tests of highlight groups, the default groups' attribute numbers,
// the attribute tables and the 'highlight' option.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/garray.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "display/termout.h"
#include "platform/gui.h"
#include "platform/gui_font.h"
#include "syntax/highlight.h"

namespace {

// Group ids start at 1, and a name without a group gives 0.
int id_of(const char *name) { return hl_group_id_by_name((const char_u *)name); }
// hl_group_at takes an index from 0, one less than the id. The name must be that of an existing
// group, since id 0 would become index -1.
hl_group_rec *group(const char *name) { return hl_group_at(id_of(name) - 1); }

// The suite works on a group table of its own, filled with the defaults
// alone; the table the program had comes back afterwards.
class Highlight : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This copies only the array header. The old records stay where they are, so the copy must
        // be made before the header is overwritten on the next line.
        others_ = highlight_state.hl_groups;
        // With a count of 0 the defaults get their ids from 1 up, which is what lets a test below
        // expect ErrorMsg at 1 and IncSearch at 2.
        highlight_state.hl_groups = grow_array_rec{0, 0, sizeof(hl_group_rec), 10, nullptr};
        hl_init_defaults(1, 0);
    }
    static void TearDownTestSuite()
    {
        // Both name strings belong to their group and are freed one by one. This has to come
        // before the array's storage goes, since the pointers to them are kept in it.
        for (int i = 0; i < highlight_state.hl_groups.count; ++i) {
            hl_group_clear(i);
            mem_free(hl_group_at(i)->name);
            mem_free(hl_group_at(i)->name_upper);
        }
        grow_array_clear(&highlight_state.hl_groups);
        highlight_state.hl_groups = others_;
        // The occasion attributes were last computed from the suite's own groups, so they are
        // computed again, and only after the old table is back.
        hl_apply_highlight_option();
    }
    // Static because the suite's set-up and tear-down are static functions; it carries the old
    // header from one to the other.
    static grow_array_rec others_;
};
grow_array_rec Highlight::others_;

}  // namespace

TEST_F(Highlight, DefaultGroupsHaveTheirAttributes)
{
    // Plain bit sets on every display.
    struct { const char *name; int gui, cterm, term; } plain[] = {
        {"ModeMsg", HL_BOLD, HL_BOLD, HL_BOLD},
        {"StatusLine", HL_INVERSE | HL_BOLD, HL_INVERSE | HL_BOLD, HL_INVERSE | HL_BOLD},
        {"StatusLineNC", HL_INVERSE, HL_INVERSE, HL_INVERSE},
        {"VisualNOS", HL_UNDERLINE | HL_BOLD, HL_UNDERLINE | HL_BOLD, HL_UNDERLINE | HL_BOLD},
        {"IncSearch", HL_INVERSE, HL_INVERSE, HL_INVERSE},
    };
    for (const auto &p : plain) {
        hl_group_rec *g = group(p.name);
        ASSERT_NE(id_of(p.name), 0) << p.name;
        EXPECT_EQ(g->gui_attr, p.gui) << p.name;
        EXPECT_EQ(g->cterm_attr, p.cterm) << p.name;
        EXPECT_EQ(g->term_attr, p.term) << p.name;
    }
    // Coloured groups get table entries with their colours.
    hl_group_rec *e = group("ErrorMsg");
    // Values from ATTR_OFF up are numbers of table entries, while lower ones are HL_ bits used
    // directly. A group with a colour needs an entry, as bits alone cannot hold it.
    ASSERT_GE(e->gui_attr, ATTR_OFF);
    attr_entry_rec *ae = attr_entry_gui(e->gui_attr);
    ASSERT_NE(ae, nullptr);
    EXPECT_EQ(ae->fg_color, gui_color_by_name((const char_u *)"White"));
    EXPECT_EQ(ae->bg_color, gui_color_by_name((const char_u *)"Red"));
    // Without colours on a plain terminal, the same group stays a simple bit set there.
    EXPECT_EQ(e->term_attr, HL_STANDOUT);
    hl_group_rec *nt = group("NonText");
    ASSERT_GE(nt->gui_attr, ATTR_OFF);
    // Bold is kept in the entry's bits beside the colour, not added to the attribute number.
    EXPECT_EQ(attr_entry_gui(nt->gui_attr)->bits, HL_BOLD);
    EXPECT_EQ(attr_entry_gui(nt->gui_attr)->fg_color, gui_color_by_name((const char_u *)"Blue"));
    // Normal never gets an attribute number.
    hl_group_rec *n = group("Normal");
    EXPECT_EQ(n->gui_attr, 0);
    EXPECT_EQ(n->term_attr, 0);
    // The common groups come first, in table order.
    EXPECT_EQ(id_of("ErrorMsg"), 1);
    EXPECT_EQ(id_of("IncSearch"), 2);
}

TEST_F(Highlight, LookupIgnoresCaseAndKeepsFirstSpelling)
{
    EXPECT_EQ(id_of("Search"), id_of("SEARCH"));
    EXPECT_EQ(id_of("search"), id_of("Search"));
    // A lookup in capitals still gives back the spelling under which the group was created.
    EXPECT_STREQ((const char *)hl_group_name_by_id(id_of("SEARCH")), "Search");
    EXPECT_STREQ((const char *)hl_group_name_by_id(0), "");
    // Ids run up to the count itself, so count + 1 is the first one past the end. Like 0 it gives
    // an empty string, not a null pointer.
    EXPECT_STREQ((const char *)hl_group_name_by_id(highlight_state.hl_groups.count + 1), "");
    // The octal escape ends after three digits, so the name is "bad", the byte 1 and "name": eight
    // bytes, as the length says.
    EXPECT_EQ(hl_group_find_or_add((const char_u *)"bad\001name", 8), 0);   // unprintable
}

TEST_F(Highlight, LinksResolveAndLoopsEnd)
{
    int a = hl_group_find_or_add((const char_u *)"LinkA", 5);
    int b = hl_group_find_or_add((const char_u *)"LinkB", 5);
    // A link holds the target's id, counted from 1, not its index.
    hl_group_at(a - 1)->link = (int16_t)b;
    hl_group_at(b - 1)->link = (int16_t)a;   // a ring
    int r = hl_resolve_link(a);
    // Either member will do, since where a walk round the ring stops depends only on how many
    // steps it is allowed.
    EXPECT_TRUE(r == a || r == b);
    hl_group_at(b - 1)->link = (int16_t)(highlight_state.hl_groups.count + 5);   // beyond the count
    // A link to an id beyond the count is taken as no link, so the walk from LinkA ends at LinkB.
    EXPECT_EQ(hl_resolve_link(a), b);
    EXPECT_EQ(hl_resolve_link(0), 0);
    // Both groups stay in the suite's table. The id left in LinkB, count + 5, would become a real
    // target once five more groups were added.
    hl_group_at(a - 1)->link = 0;
    hl_group_at(b - 1)->link = 0;
}

TEST_F(Highlight, GroupIdsStayBelowTheSyntaxIdRange)
{
    grow_array_rec saved = highlight_state.hl_groups;
    // The spare records leave capacity for the groups added below, so the array need not grow. Its
    // storage here belongs to the vector, not to the editor's allocator.
    std::vector<hl_group_rec> many(HL_GROUP_ID_LIMIT + 2);
    memset(many.data(), 0, many.size() * sizeof(hl_group_rec));
    highlight_state.hl_groups.data = many.data();
    highlight_state.hl_groups.capacity = (int16_t)many.size();
    // The new group's id is its index plus 1: index HL_GROUP_ID_LIMIT - 2 gives id
    // HL_GROUP_ID_LIMIT - 1, the last one allowed.
    highlight_state.hl_groups.count = HL_GROUP_ID_LIMIT - 2;
    int id = hl_group_find_or_add((const char_u *)"Last", 4);
    EXPECT_EQ(id, HL_GROUP_ID_LIMIT - 1);
    // This group would get the id HL_GROUP_ID_LIMIT itself, so it is refused with 0 and the count
    // stays as it was.
    EXPECT_EQ(hl_group_find_or_add((const char_u *)"TooMany", 7), 0);
    EXPECT_EQ(highlight_state.hl_groups.count, HL_GROUP_ID_LIMIT - 1);
    // Just the group "Last" has allocated names; the records before it are zeroed and own nothing.
    for (int i = HL_GROUP_ID_LIMIT - 2; i < highlight_state.hl_groups.count; ++i) {
        mem_free(hl_group_at(i)->name);
        mem_free(hl_group_at(i)->name_upper);
    }
    // The old header must be back before the vector goes out of scope, or the global table would
    // point at freed memory.
    highlight_state.hl_groups = saved;
}

TEST(AttrTable, CombiningAttributes)
{
    // Two plain bit sets are merged by or: 0x02 | 0x08 is 0x0A.
    EXPECT_EQ(hl_attr_combine(0x02, 0x08), 0x0A);
    EXPECT_EQ(hl_attr_combine(0, 77), 77);

    int16_t in_use = gui_state.in_use;
    // While the GUI is in use, attribute numbers are looked up in the GUI table, where both
    // entries below are added.
    gui_state.in_use = 1;
    attr_entry_rec red = {};
    red.fg_color = 0x0000ff;
    // INVALID_COLOR marks a colour as not set. Zero would not do, since it is a real colour,
    // black.
    red.bg_color = red.sp_color = INVALID_COLOR;
    attr_entry_rec blue_bg = {};
    blue_bg.bits = HL_UNDERLINE;
    blue_bg.fg_color = blue_bg.sp_color = INVALID_COLOR;
    blue_bg.bg_color = 0xff0000;
    int a = attr_entry_find_or_add(ATTR_TABLE_GUI, &red);
    int b = attr_entry_find_or_add(ATTR_TABLE_GUI, &blue_bg);
    EXPECT_EQ(attr_entry_find_or_add(ATTR_TABLE_GUI, &red), a);   // found again
    // Each entry supplies what the other leaves unset: the foreground comes from the first, the
    // background and the underline from the second.
    int c = hl_attr_combine(a, b);
    attr_entry_rec *ce = attr_entry_gui(c);
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce->fg_color, 0x0000ff);
    EXPECT_EQ(ce->bg_color, 0xff0000);
    EXPECT_EQ(ce->bits, HL_UNDERLINE);
    EXPECT_EQ(attr_entry_for_attr(c), HL_UNDERLINE);
    gui_state.in_use = in_use;
}

TEST(AttrTable, PlainTerminalStartWithoutStopReplacesBoth)
{
    int16_t in_use = gui_state.in_use;
    gui_state.in_use = 0;
    int16_t colors = termout_state.term_color_count;
    // No GUI and a colour count of 1 make the combining below use the plain terminal table.
    termout_state.term_color_count = 1;
    attr_entry_rec c = {};
    c.start = (char_u *)"<b>";
    c.stop = (char_u *)"</b>";
    attr_entry_rec p = {};
    p.start = (char_u *)"<u>";
    int ca = attr_entry_find_or_add(ATTR_TABLE_TERM, &c);
    int pa = attr_entry_find_or_add(ATTR_TABLE_TERM, &p);
    attr_entry_rec *r = attr_entry_term(hl_attr_combine(ca, pa));
    ASSERT_NE(r, nullptr);
    // The start and stop strings are replaced as a pair. Keeping "</b>" as the stop would end
    // "<u>" with a sequence that belongs to the other entry.
    EXPECT_STREQ((const char *)r->start, "<u>");
    EXPECT_EQ(r->stop, nullptr);
    termout_state.term_color_count = colors;
    gui_state.in_use = in_use;
}

TEST_F(Highlight, HighlightOptionValues)
{
    char_u *saved = opt_global.p_hl;
    // The second field is the result expected from hl_apply_highlight_option: 1 when the whole
    // value is accepted, 0 when some part of it is not.
    struct { const char *value; int ok; } cases[] = {
        {"hb", 1}, {"sr:StatusLine", 0}, {"s:", 0}, {"x:Foo,ZZ", 0}, {"Mb,lru", 1},
    };
    for (const auto &c : cases) {
        opt_global.p_hl = (char_u *)c.value;
        EXPECT_EQ(hl_apply_highlight_option(), c.ok) << c.value;
    }
    opt_global.p_hl = (char_u *)"x:Foo,ZZ";
    hl_apply_highlight_option();
    // The value as a whole is refused because of "ZZ", yet the part before the comma has already
    // taken effect.
    EXPECT_EQ(highlight_state.hl_occasion_attrs[hl_occasion_index('x')], hl_group_attr(id_of("Foo")));
    opt_global.p_hl = (char_u *)"hb,Mu";
    EXPECT_TRUE(hl_apply_highlight_option());
    // In "hb" the first letter picks the occasion and the second the attribute; "Mu" sets the mode
    // message to underline in the same way.
    EXPECT_EQ(highlight_state.hl_occasion_attrs[HLO_H], HL_BOLD);
    EXPECT_EQ(highlight_state.hl_occasion_attrs[HLO_MODE_MSG], HL_UNDERLINE);
    opt_global.p_hl = nullptr;
    EXPECT_TRUE(hl_apply_highlight_option());
    // A null option clears what earlier values set: the mode message is back at its group ModeMsg,
    // and the occasion that "hb" made bold has no attribute.
    EXPECT_EQ(highlight_state.hl_occasion_attrs[HLO_MODE_MSG], hl_group_attr(id_of("ModeMsg")));
    EXPECT_EQ(highlight_state.hl_occasion_attrs[HLO_H], 0);
    // The tear-down of the suite applies this option once more, so it must find the program's own
    // value here.
    opt_global.p_hl = saved;
}

TEST_F(Highlight, UserGroupsForNonCurrentStatusLines)
{
    int16_t in_use = gui_state.in_use;
    char_u *saved = opt_global.p_hl;
    gui_state.in_use = 1;
    int u3 = hl_group_find_or_add((const char_u *)"User3", 5);
    hl_group_rec *g = hl_group_at(u3 - 1);
    // StatusLine is inverse and bold, so of these three bits only italic is new. That difference
    // is what the status lines of other windows get on top of StatusLineNC.
    g->gui_bits = g->cterm_bits = g->term_bits = HL_INVERSE | HL_BOLD | HL_ITALIC;
    // Setting the bits does not change the attribute numbers; they are derived from the bits here,
    // before the option is applied.
    hl_group_compute_attrs(u3 - 1);
    opt_global.p_hl = nullptr;
    ASSERT_TRUE(hl_apply_highlight_option());
    // User3 is stored at index 2, as the array counts from 0.
    EXPECT_EQ(highlight_state.hl_user_attrs[2], HL_INVERSE | HL_BOLD | HL_ITALIC);
    // StatusLineNC (reverse) plus what User3 adds to StatusLine (italic).
    EXPECT_EQ(highlight_state.hl_user_nc_attrs[2], HL_INVERSE | HL_ITALIC);
    // User1 has not been given any highlighting, so its slot holds 0.
    EXPECT_EQ(highlight_state.hl_user_attrs[0], 0);
    opt_global.p_hl = saved;
    gui_state.in_use = in_use;
}
