// Unit tests of the List side of ":for": the header and the steps, with the
// body removing items of the List it walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hashtab.h"
#include "core_test_support.h"
#include "script/forcall.h"
#include "script/value.h"
#include "script/vars.h"
#include "script/vvars.h"

namespace {

struct ScriptFor : ::testing::Test {
    void SetUp() override
    {
        core_test_reset();
        script_startup_init();
    }
    void TearDown() override
    {
        var_table_clear(&vars_state.global_vars_dict.table);
        hash_setup(&vars_state.global_vars_dict.table);
    }

    // Sets g:l to a List of the numbers.
    static list_rec *set_list(std::vector<int> items)
    {
        tv_rec tv = {};
        list_create_in_value(&tv);
        for (int n : items)
            list_add_number(tv.vval.list, n);
        set_var(U("l"), &tv, 0);
        return var_lookup(U("l"), nullptr)->value.vval.list;
    }

    static int32_t x() { return var_lookup(U("x"), nullptr)->value.vval.number; }
};

// The values a loop over g:l gives to x while the body removes, at the
// pass that sees the value `at`, the current item (0) or the next one (1).
std::vector<int32_t> walk(list_rec *l, int32_t at, int which)
{
    char_u header[] = "x in l";
    int error = 1;
    char_u *next = nullptr;
    for_info_rec *fi = for_parse_header(header, &error, &next, 0);
    EXPECT_EQ(error, 0);
    std::vector<int32_t> seen;
    while (for_next_item(fi, header)) {
        int32_t v = var_lookup(U("x"), nullptr)->value.vval.number;
        seen.push_back(v);
        if (v == at) {
            list_item_rec *item = l->first;
            while (item->value.vval.number != v)
                item = item->next;
            if (which == 1)
                item = item->next;
            list_item_delete(l, item);
        }
    }
    for_info_free(fi);
    return seen;
}

TEST_F(ScriptFor, RemovingTheCurrentItemStillVisitsTheRest)
{
    list_rec *l = set_list({1, 2, 3});
    EXPECT_EQ(walk(l, 1, 0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(list_length(l), 2);
    EXPECT_EQ(l->watchers, nullptr);
}

TEST_F(ScriptFor, RemovingTheNextItemSkipsIt)
{
    list_rec *l = set_list({1, 2, 3});
    EXPECT_EQ(walk(l, 1, 1), (std::vector<int32_t>{1, 3}));
    l = set_list({1, 2, 3});
    EXPECT_EQ(walk(l, 3, 0), (std::vector<int32_t>{1, 2, 3}));
}

// The loop holds its List: replacing the variable does not end it.
TEST_F(ScriptFor, TheLoopHoldsItsList)
{
    set_list({4, 5});
    char_u header[] = "[x, y] in [[1, 2], [3, 4]]";
    int error = 1;
    for_info_rec *fi = for_parse_header(header, &error, nullptr, 0);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(for_next_item(fi, header));
    EXPECT_EQ(x(), 1);
    set_list({});
    ASSERT_TRUE(for_next_item(fi, header));
    EXPECT_EQ(x(), 3);
    EXPECT_EQ(var_lookup(U("y"), nullptr)->value.vval.number, 4);
    EXPECT_FALSE(for_next_item(fi, header));
    for_info_free(fi);
}

TEST_F(ScriptFor, HeaderErrors)
{
    struct {
        const char *header;
        int error;
        const char *message;
    } cases[] = {
        {"x in 5", 0, "E714: List required"},
        {"x on [1]", 1, "E690: Missing \"in\" after :for"},
        {"x in [1", 1, "E15: Invalid expression: [1"},
    };
    for (auto &c : cases) {
        core_test_reset();
        std::string text = c.header;
        int error = -1;
        for_info_rec *fi = for_parse_header(reinterpret_cast<char_u *>(text.data()), &error, nullptr, 0);
        ASSERT_NE(fi, nullptr);
        EXPECT_EQ(error, c.error) << c.header;
        EXPECT_EQ(core_test_last_message(), c.message) << c.header;
        EXPECT_FALSE(for_next_item(fi, reinterpret_cast<char_u *>(text.data()))) << c.header;
        for_info_free(fi);
    }
}

// A loop over range() walks its Numbers without making the List: the
// values, the messages and the error flag are those of a loop over the
// same List made first (in parentheses, range() makes it).
TEST_F(ScriptFor, RangeIsWalkedAsItsList)
{
    const char *calls[] = {
        "range(5)", "range(2, 6)", "range(10, 0, -3)", "range(-2, 2, 2)", "range(0)", "range(1, 0)",
        "range(3, 3)", "range(0, -5)", "range(0, 5, -1)", "range(1, 5, 0)", "range([])", "range(1, {})",
        "range(1, 2, 3, 4)", "range()", "range(nosuch)", "range(2147483646, 2147483647)",
        "range(-2147483647 - 1, -2147483647)", "range (2)", "range(1, strlen('abcd'))",
        "range(strlen('ab'), 5)",
    };
    auto walk_values = [](std::string header) {
        core_test_reset();
        std::string out;
        int error = -1;
        for_info_rec *fi = for_parse_header(reinterpret_cast<char_u *>(header.data()), &error, nullptr, 0);
        while (for_next_item(fi, reinterpret_cast<char_u *>(header.data())))
            out += std::to_string(var_lookup(U("x"), nullptr)->value.vval.number) + " ";
        for_info_free(fi);
        out += "error " + std::to_string(error);
        for (msg_history_rec *m = msg_state.msg_history_first; m != nullptr; m = m->next)
            out += std::string(" | ") + reinterpret_cast<char *>(m->text);
        return out;
    };
    for (std::string c : calls) {
        // In parentheses the List is made; an E15 names the text as given.
        std::string listed = walk_values("x in (" + c + ")");
        size_t at = listed.find("(" + c + ")");
        if (at != std::string::npos)
            listed.replace(at, c.size() + 2, c);
        EXPECT_EQ(walk_values("x in " + c), listed) << c;
    }
    EXPECT_EQ(walk_values("[x, y] in range(2)"), walk_values("[x, y] in (range(2))"));
    char_u header[] = "x in range(3) | echo 1";
    int error = -1;
    char_u *next = nullptr;
    for_info_free(for_parse_header(header, &error, &next, 0));
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(next), " echo 1");
}

}  // namespace
