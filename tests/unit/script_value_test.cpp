// Unit tests of typed values, Lists, Dictionaries and the collector of
// unreachable cycles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core_test_support.h"
#include "display/input.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage.h"
#include "script/condloop.h"
#include "script/funcs.h"
#include "script/value.h"
#include "script/vars.h"

namespace {

tv_rec num(int32_t n)
{
    tv_rec tv = {};
    tv.type = TV_NUMBER;
    tv.vval.number = n;
    return tv;
}

tv_rec str(const char *s)
{
    tv_rec tv = {};
    tv.type = TV_STRING;
    tv.vval.string = s != nullptr ? str_dup(U(s)) : nullptr;
    return tv;
}

// A new empty Dictionary value.
tv_rec new_dict()
{
    tv_rec tv = {};
    tv.type = TV_DICT;
    tv.vval.dict = dict_create();
    tv.vval.dict->refcount = 1;
    return tv;
}

// The string() form of a value.
std::string shown(tv_rec *tv)
{
    char_u buf[NUMBUFLEN];
    char_u *tofree = nullptr;
    char_u *s = tv2string(tv, ++value_state.gc_copy_id, buf, &tofree);
    std::string r = s != nullptr ? reinterpret_cast<char *>(s) : "<null>";
    mem_free(tofree);
    return r;
}

// A List value of the Numbers given.
tv_rec numbers(std::initializer_list<int32_t> ns)
{
    tv_rec tv = {};
    list_create_in_value(&tv);
    for (int32_t n : ns)
        list_add_number(tv.vval.list, n);
    return tv;
}

struct Fresh : ::testing::Test {
    void SetUp() override
    {
        core_test_reset();
        interrupt_flag = 0;
    }
    void TearDown() override
    {
        script_gc_collect();
        EXPECT_EQ(value_state.all_lists_head, nullptr);
        EXPECT_EQ(value_state.all_dicts_head, nullptr);
    }
};

using ScriptValue = Fresh;
using ScriptList = Fresh;
using ScriptDict = Fresh;
using ScriptGc = Fresh;

TEST_F(ScriptValue, StringToNumber)
{
    struct {
        const char *text;
        int32_t number;
    } cases[] = {
        {"0x1F", 31}, {"0X10", 16}, {"017", 15}, {"018", 18}, {"010", 8}, {"-12", -12}, {" 12", 0},
        {"12abc", 12}, {"abc", 0}, {"1e3", 1}, {"", 0}, {"0x", 0}, {"-0x10", -16}, {"2147483647", 2147483647},
        {"-", 0}, {"00", 0}, {"07", 7}, {"08", 8},
    };
    for (auto &c : cases) {
        tv_rec tv = str(c.text);
        int error = 0;
        EXPECT_EQ(get_tv_number(&tv, &error), c.number) << c.text;
        EXPECT_EQ(error, 0);
        clear_tv(&tv);
    }
    tv_rec null_string = str(nullptr);
    EXPECT_EQ(get_tv_number(&null_string, nullptr), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(get_tv_string_or_empty(&null_string)), "");
}

TEST_F(ScriptValue, LineNumbers)
{
    static buffer_rec buf;
    buf.line_store.line_count = 42;
    tv_rec last = str("$x"), three = str("3"), n = num(7);
    EXPECT_EQ(get_tv_line_number_in_buffer(&last, &buf), 42);
    EXPECT_EQ(get_tv_line_number_in_buffer(&three, &buf), 3);
    EXPECT_EQ(get_tv_line_number(&n), 7);
    clear_tv(&last);
    clear_tv(&three);
}

TEST_F(ScriptValue, ConversionErrors)
{
    tv_rec l = numbers({1});
    int error = 0;
    EXPECT_EQ(get_tv_number(&l, nullptr), -1);
    EXPECT_EQ(core_test_last_message(), "E745: Using a List as a number");
    EXPECT_EQ(get_tv_number(&l, &error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(get_tv_string_or_null(&l), nullptr);
    EXPECT_EQ(core_test_last_message(), "E730: using List as a String");
    EXPECT_STREQ(reinterpret_cast<char *>(get_tv_string_or_empty(&l)), "");
    clear_tv(&l);

    tv_rec unknown = {};
    tv_rec to = {};
    copy_tv(&unknown, &to);
    EXPECT_EQ(core_test_last_message(), "E685: Internal error: copy_tv()");

    tv_rec n = num(-7);
    char_u buf[NUMBUFLEN];
    EXPECT_STREQ(reinterpret_cast<char *>(get_tv_string_buf(&n, buf)), "-7");
    clear_tv(&n);
    EXPECT_EQ(n.type, TV_NUMBER);
    EXPECT_EQ(n.vval.number, 0);
}

TEST_F(ScriptValue, LockCheck)
{
    EXPECT_EQ(check_value_lock(0, U("x")), 0);
    EXPECT_EQ(check_value_lock(VAR_LOCKED, U("x")), 1);
    EXPECT_EQ(core_test_last_message(), "E741: Value is locked: x");
    EXPECT_EQ(check_value_lock(VAR_FIXED, nullptr), 1);
    EXPECT_EQ(core_test_last_message(), "E742: Cannot change value of Unknown");
}

TEST_F(ScriptValue, TextForms)
{
    tv_rec s = str("it's");
    EXPECT_EQ(shown(&s), "'it''s'");
    clear_tv(&s);

    tv_rec f = str("Foo");
    f.type = TV_FUNC;
    EXPECT_EQ(shown(&f), "function('Foo')");
    char_u buf[NUMBUFLEN];
    char_u *tofree = nullptr;
    EXPECT_STREQ(reinterpret_cast<char *>(echo_string(&f, 0, buf, &tofree)), "Foo");
    EXPECT_EQ(tofree, nullptr);
    clear_tv(&f);

    tv_rec l = numbers({1});
    list_add_string(l.vval.list, U("a"), -1);
    list_add_string(l.vval.list, nullptr, -1);
    EXPECT_EQ(shown(&l), "[1, 'a', '']");
    list_append_value(l.vval.list, &l);   // contains itself
    EXPECT_EQ(shown(&l), "[1, 'a', '', [...]]");
    clear_tv(&l);

    tv_rec e = {};
    list_create_in_value(&e);
    EXPECT_EQ(shown(&e), "[]");
    clear_tv(&e);

    tv_rec d = new_dict();
    EXPECT_EQ(shown(&d), "{}");
    dict_item_rec *item = dict_item_new(U("a"));
    copy_tv(&d, &item->value);
    dict_add_item(d.vval.dict, item);
    EXPECT_EQ(shown(&d), "{'a': {...}}");
    clear_tv(&d);
}

// 99 Lists around a Number can be shown and copied, 100 cannot.
TEST_F(ScriptValue, NestingLimits)
{
    for (int depth : {99, 100}) {
        tv_rec tv = num(5);
        for (int i = 0; i < depth; ++i) {
            tv_rec outer = {};
            list_create_in_value(&outer);
            list_append_value(outer.vval.list, &tv);
            clear_tv(&tv);
            tv = outer;
        }
        core_test_reset();
        char_u buf[NUMBUFLEN];
        char_u *tofree = nullptr;
        char_u *s = echo_string(&tv, ++value_state.gc_copy_id, buf, &tofree);
        EXPECT_EQ(s == nullptr, depth == 100) << depth;
        mem_free(tofree);
        if (depth == 100) {
            EXPECT_EQ(core_test_last_message(), "E724: variable nested too deep for displaying");
        }
        tv_rec copy = {};
        EXPECT_EQ(item_copy(&tv, &copy, 1, ++value_state.gc_copy_id), depth == 99 ? 1 : 0);
        if (depth == 100) {
            EXPECT_EQ(core_test_last_message(), "E698: variable nested too deep for making a copy");
        }
        EXPECT_EQ(value_state.copy_nest_depth, 0);
        EXPECT_EQ(value_state.echo_nest_depth, 0);
        clear_tv(&copy);
        clear_tv(&tv);
    }
}

// With a copy id an inner List held twice is copied once; without, twice.
// A List that holds itself is copied into a List that holds itself.
TEST_F(ScriptValue, DeepCopySharing)
{
    tv_rec inner = numbers({1});
    tv_rec outer = {};
    list_create_in_value(&outer);
    list_append_value(outer.vval.list, &inner);
    list_append_value(outer.vval.list, &inner);

    tv_rec with_id = {};
    ASSERT_EQ(item_copy(&outer, &with_id, 1, ++value_state.gc_copy_id), 1);
    list_rec *c = with_id.vval.list;
    EXPECT_NE(c, outer.vval.list);
    EXPECT_EQ(c->first->value.vval.list, c->last->value.vval.list);
    EXPECT_NE(c->first->value.vval.list, inner.vval.list);

    tv_rec without_id = {};
    ASSERT_EQ(item_copy(&outer, &without_id, 1, 0), 1);
    c = without_id.vval.list;
    EXPECT_NE(c->first->value.vval.list, c->last->value.vval.list);

    tv_rec shallow = {};
    ASSERT_EQ(item_copy(&outer, &shallow, 0, 0), 1);
    EXPECT_EQ(shallow.vval.list->first->value.vval.list, inner.vval.list);

    list_append_value(inner.vval.list, &inner);
    tv_rec cyc = {};
    ASSERT_EQ(item_copy(&inner, &cyc, 1, ++value_state.gc_copy_id), 1);
    EXPECT_EQ(cyc.vval.list->last->value.vval.list, cyc.vval.list);

    interrupt_flag = 1;
    tv_rec stopped = {};
    EXPECT_EQ(item_copy(&outer, &stopped, 1, ++value_state.gc_copy_id), 0);
    EXPECT_EQ(stopped.vval.list, nullptr);
    interrupt_flag = 0;

    for (tv_rec *tv : {&inner, &outer, &with_id, &without_id, &shallow, &cyc})
        clear_tv(tv);
}

TEST_F(ScriptList, IndexAndCache)
{
    tv_rec tv = numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    list_rec *l = tv.vval.list;
    EXPECT_EQ(list_item_at(l, -1)->value.vval.number, 9);
    EXPECT_EQ(list_item_at(l, -10)->value.vval.number, 0);
    EXPECT_EQ(list_item_at(l, -11), nullptr);
    EXPECT_EQ(list_item_at(l, 10), nullptr);
    for (int32_t i : {5, 1, 3, 7, 8, 2, 9, 0})
        EXPECT_EQ(list_item_at(l, i)->value.vval.number, i);

    // Inserting before the first item keeps the cache, shifted by one;
    // before any other item it empties the cache.
    list_item_at(l, 4);
    tv_rec minus = num(-1);
    list_insert_value(l, &minus, l->first);
    EXPECT_EQ(l->cache_index, 5);
    EXPECT_EQ(l->cache_item->value.vval.number, 4);
    list_insert_value(l, &minus, l->last);
    EXPECT_EQ(l->cache_item, nullptr);
    EXPECT_EQ(list_length(l), 12);
    EXPECT_EQ(list_item_at(l, 10)->value.vval.number, -1);
    EXPECT_EQ(list_index_of_item(l, l->last), 11);

    int error = 0;
    EXPECT_EQ(list_number_at(l, 99, &error), -1);
    EXPECT_EQ(error, 1);
    clear_tv(&tv);
}

TEST_F(ScriptList, ExtendConcatUnlink)
{
    tv_rec a = numbers({1, 2});
    list_extend_from(a.vval.list, a.vval.list, nullptr);
    EXPECT_EQ(shown(&a), "[1, 2, 1, 2]");
    tv_rec b = numbers({3});
    list_extend_from(a.vval.list, b.vval.list, a.vval.list->first);
    EXPECT_EQ(shown(&a), "[3, 1, 2, 1, 2]");
    tv_rec c = {};
    list_concat_new(b.vval.list, b.vval.list, &c);
    EXPECT_EQ(shown(&c), "[3, 3]");
    EXPECT_EQ(c.vval.list->refcount, 1);

    // A watcher on an item that goes away moves to the next item.
    list_watch_rec lw = {};
    list_rec *l = a.vval.list;
    lw.item = l->first->next;
    list_watch_add(l, &lw);
    list_item_delete(l, l->first->next);
    EXPECT_EQ(lw.item, l->first->next);
    EXPECT_EQ(lw.item->value.vval.number, 2);
    list_item_rec *from = l->first->next;
    list_item_rec *to = l->last;
    list_unlink_range(l, from, to);
    EXPECT_EQ(lw.item, nullptr);
    to->next = nullptr;
    for (list_item_rec *next; from != nullptr; from = next) {
        next = from->next;
        list_item_free(from);
    }
    list_watch_remove(l, &lw);
    EXPECT_EQ(l->watchers, nullptr);
    EXPECT_EQ(shown(&a), "[3]");
    EXPECT_EQ(l->last, l->first);
    for (tv_rec *tv : {&a, &b, &c})
        clear_tv(tv);
}

TEST_F(ScriptList, Equality)
{
    tv_rec upper = {}, lower = {};
    list_create_in_value(&upper);
    list_create_in_value(&lower);
    list_add_string(upper.vval.list, U("A"), -1);
    list_add_string(lower.vval.list, U("a"), -1);
    EXPECT_EQ(tv_equal(&upper, &lower, 1), 1);
    EXPECT_EQ(tv_equal(&upper, &lower, 0), 0);
    tv_rec one = num(1), text_one = str("1");
    EXPECT_EQ(tv_equal(&one, &text_one, 0), 0);   // types differ
    tv_rec f1 = str("F"), f2 = str(nullptr);
    f1.type = f2.type = TV_FUNC;
    EXPECT_EQ(tv_equal(&f2, &f2, 0), 0);           // a NULL name equals nothing
    EXPECT_EQ(lists_equal(nullptr, lower.vval.list, 0), 0);
    tv_rec empty = {};
    list_create_in_value(&empty);
    EXPECT_EQ(lists_equal(nullptr, empty.vval.list, 0), 1);
    for (tv_rec *tv : {&upper, &lower, &one, &text_one, &f1, &f2, &empty})
        clear_tv(tv);
}

// Lists that contain themselves compare without endless recursion.
TEST_F(ScriptList, EqualityOfCycles)
{
    auto self_list = [](int32_t n, int copies) {
        tv_rec tv = numbers({n});
        for (int i = 0; i < copies; ++i)
            list_append_value(tv.vval.list, &tv);
        return tv;
    };
    tv_rec a = self_list(1, 1), b = self_list(1, 1), c = self_list(2, 1);
    EXPECT_EQ(tv_equal(&a, &b, 0), 1);
    EXPECT_EQ(tv_equal(&a, &c, 0), 0);
    EXPECT_EQ(tv_equal(&a, &a, 0), 1);
    tv_rec wide1 = self_list(1, 8), wide2 = self_list(1, 8);
    EXPECT_EQ(tv_equal(&wide1, &wide2, 0), 1);

    // A Dictionary holding itself through a List.
    tv_rec d1 = {}, d2 = {};
    for (tv_rec *d : {&d1, &d2}) {
        *d = new_dict();
        tv_rec l = numbers({});
        list_append_value(l.vval.list, d);
        dict_item_rec *item = dict_item_new(U("l"));
        item->value = l;
        dict_add_item(d->vval.dict, item);
    }
    EXPECT_EQ(tv_equal(&d1, &d2, 0), 1);
    for (tv_rec *tv : {&a, &b, &c, &wide1, &wide2, &d1, &d2})
        clear_tv(tv);
}

// Containers nested deeper than any limit compare item by item to the
// bottom: chains [i, rest] (and {'n': i, 'r': rest}) that differ only in
// their innermost item are unequal, chains built alike are equal, and a
// chain 30,000 deep needs no machine stack.
TEST_F(ScriptList, EqualityOfDeepChains)
{
    auto chain = [](int depth, int32_t innermost, bool dicts) {
        tv_rec tv = numbers({innermost});
        for (int i = 0; i < depth; ++i) {
            tv_rec outer = dicts ? new_dict() : numbers({i});
            if (dicts) {
                dict_put_number_or_string(outer.vval.dict, "n", i, nullptr);
                dict_item_rec *item = dict_item_new(U("r"));
                item->value = tv;   // the reference moves into the entry
                dict_add_item(outer.vval.dict, item);
            } else {
                list_append_value(outer.vval.list, &tv);
                clear_tv(&tv);
            }
            tv = outer;
        }
        return tv;
    };
    for (bool dicts : {false, true}) {
        SCOPED_TRACE(dicts ? "Dictionaries" : "Lists");
        // (the sanitizer build makes a Dictionary slow to create)
        for (int depth : {1500, dicts ? 3000 : 30000}) {
            tv_rec a = chain(depth, 0, dicts), a2 = chain(depth, 0, dicts), b = chain(depth, 1, dicts);
            EXPECT_EQ(tv_equal(&a, &a2, 0), 1);
            EXPECT_EQ(tv_equal(&a, &b, 0), 0);
            EXPECT_EQ(tv_equal(&b, &a, 1), 0);
            for (tv_rec *tv : {&a, &a2, &b})
                clear_tv(tv);
        }
    }
    // A List holding itself against a chain that ends in an empty List:
    // the pair repeats nowhere, the bottom decides.
    tv_rec self = numbers({});
    list_append_value(self.vval.list, &self);
    tv_rec deep = numbers({});
    for (int i = 0; i < 1500; ++i) {
        tv_rec outer = numbers({});
        list_append_value(outer.vval.list, &deep);
        clear_tv(&deep);
        deep = outer;
    }
    EXPECT_EQ(tv_equal(&self, &deep, 0), 0);
    EXPECT_EQ(tv_equal(&deep, &self, 0), 0);
    clear_tv(&self);
    clear_tv(&deep);
}

// Walks over values stop at an interrupt with the result their callers
// expect: a comparison does not call containers equal, a copy gives
// NULL, the text of a Dictionary is NULL, a join keeps what it had; the
// same container is equal to itself without a walk.
TEST_F(ScriptValue, WalksStopAtAnInterrupt)
{
    tv_rec a = numbers({1, 2}), b = numbers({1, 2});
    tv_rec d = new_dict();
    dict_put_number_or_string(d.vval.dict, "k", 1, nullptr);
    interrupt_flag = 1;
    EXPECT_EQ(tv_equal(&a, &b, 0), 0);
    EXPECT_EQ(tv_equal(&a, &a, 0), 1);
    tv_rec copy = {};
    EXPECT_EQ(item_copy(&a, &copy, 1, 0), 0);
    EXPECT_EQ(copy.vval.list, nullptr);
    EXPECT_EQ(item_copy(&d, &copy, 1, ++value_state.gc_copy_id), 0);
    EXPECT_EQ(copy.vval.dict, nullptr);
    EXPECT_EQ(dict_to_string(&d, 0), nullptr);
    grow_array_rec ga;
    grow_array_init_sized(1, 80, &ga);
    EXPECT_EQ(list_join_into(&ga, a.vval.list, U(","), 0, 0), 1);
    EXPECT_EQ(ga.count, 0);
    grow_array_clear(&ga);
    interrupt_flag = 0;
    EXPECT_EQ(tv_equal(&a, &b, 0), 1);
    for (tv_rec *tv : {&a, &b, &d})
        clear_tv(tv);
}

TEST_F(ScriptDict, EntriesAndLookup)
{
    dict_rec *d = dict_create();
    d->refcount = 1;
    EXPECT_EQ(dict_put_number_or_string(d, "n", 7, nullptr), 1);
    EXPECT_EQ(dict_put_number_or_string(d, "s", 0, U("text")), 1);
    EXPECT_EQ(dict_put_number_or_string(d, "n", 8, nullptr), 0);   // key exists
    EXPECT_EQ(dict_length(d), 2);
    EXPECT_EQ(dict_member_number(d, U("n")), 7);
    EXPECT_EQ(dict_member_number(d, U("missing")), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(dict_member_string(d, U("s"), 0)), "text");
    EXPECT_EQ(dict_member_string(d, U("x"), 0), nullptr);
    EXPECT_NE(dict_lookup(d, U("nx"), 1), nullptr);

    std::string long_key(300, 'k');
    dict_put_number_or_string(d, long_key.c_str(), 1, nullptr);
    EXPECT_NE(dict_lookup(d, U((long_key + "tail").c_str()), 300), nullptr);

    dict_item_rec *n = dict_lookup(d, U("n"), -1);
    dict_item_rec *clone = dict_item_clone(n);
    EXPECT_STREQ(reinterpret_cast<char *>(clone->key), "n");
    dict_item_free(clone);
    dictitem_remove(d, n);
    EXPECT_EQ(dict_lookup(d, U("n"), -1), nullptr);
    EXPECT_EQ(dict_length(d), 2);
    dict_release(d);
}

TEST_F(ScriptDict, CopyEqualityAndText)
{
    tv_rec d = new_dict();
    dict_put_number_or_string(d.vval.dict, "k", 0, U("v"));
    EXPECT_EQ(shown(&d), "{'k': 'v'}");
    tv_rec copy = {};
    ASSERT_EQ(item_copy(&d, &copy, 1, 0), 1);
    EXPECT_NE(copy.vval.dict, d.vval.dict);
    EXPECT_EQ(tv_equal(&d, &copy, 0), 1);
    dict_lookup(copy.vval.dict, U("k"), -1)->value.vval.string[0] = 'V';
    EXPECT_EQ(tv_equal(&d, &copy, 0), 0);
    EXPECT_EQ(tv_equal(&d, &copy, 1), 1);
    dict_put_number_or_string(copy.vval.dict, "x", 1, nullptr);
    EXPECT_EQ(tv_equal(&d, &copy, 1), 0);
    clear_tv(&d);
    clear_tv(&copy);
}

// Cycles that reference counting cannot free, built in a loop, are freed
// by one collection; the leak check of the sanitizer run confirms nothing
// of them is left.
TEST_F(ScriptGc, FreesCyclesBuiltInALoop)
{
    for (int i = 0; i < 500; ++i) {
        tv_rec l = numbers({i});
        list_append_value(l.vval.list, &l);          // a List holding itself
        tv_rec d = new_dict();
        tv_rec inner = numbers({});
        list_append_value(inner.vval.list, &d);      // Dictionary -> List -> Dictionary
        dict_item_rec *item = dict_item_new(U("l"));
        item->value = inner;
        dict_add_item(d.vval.dict, item);
        clear_tv(&l);
        clear_tv(&d);
    }
    EXPECT_NE(value_state.all_lists_head, nullptr);
    EXPECT_NE(value_state.all_dicts_head, nullptr);
    EXPECT_EQ(script_gc_collect(), 1);
    EXPECT_EQ(value_state.all_lists_head, nullptr);
    EXPECT_EQ(value_state.all_dicts_head, nullptr);
    EXPECT_EQ(script_gc_collect(), 0);
}

// Memory running out inside a command: the allocator's release leaves
// alone what the command holds and no variable reaches (the [1] that
// "call add(y, [1])" passes), and frees cycles once no command runs.
TEST_F(ScriptGc, AllocatorReleaseSparesWhatACommandHolds)
{
    script_gc_register_release();
    tv_rec passed = numbers({1});
    tv_rec cycle = numbers({2});
    list_append_value(cycle.vval.list, &cycle);
    clear_tv(&cycle);
    ++excmd_state.excmd_exec_depth;
    mem_release_caches_fn();
    --excmd_state.excmd_exec_depth;
    ASSERT_NE(passed.vval.list->first, nullptr);
    EXPECT_EQ(passed.vval.list->first->value.vval.number, 1);
    clear_tv(&passed);
    EXPECT_NE(value_state.all_lists_head, nullptr);
    mem_release_caches_fn();
    EXPECT_EQ(value_state.all_lists_head, nullptr);
}

// What a global variable, a function's local variable (also of a call set
// aside) or a running :for loop holds survives; nothing runs while an expression is evaluated.
TEST_F(ScriptGc, KeepsWhatIsReachable)
{
    hash_setup(&vars_state.global_vars_dict.table);
    tv_rec g = numbers({1});
    list_append_value(g.vval.list, &g);
    dict_item_rec *var = dict_item_new(U("keep"));
    copy_tv(&g, &var->value);
    dict_add_item(&vars_state.global_vars_dict, var);

    static func_call_rec call;   // large: keep it off the stack
    static dict_rec locals, args;
    std::memset(&call, 0, sizeof call);
    call.local_vars = &locals;
    call.arg_vars = &args;
    hash_setup(&locals.table);
    hash_setup(&args.table);
    tv_rec local = numbers({2});
    dict_item_rec *lvar = dict_item_new(U("x"));
    copy_tv(&local, &lvar->value);
    dict_add_item(call.local_vars, lvar);
    current_func_call = &call;

    // The walked List is held by the loop alone (a reference of itself
    // stands for the loop's), and so is the List in it.
    tv_rec walked = numbers({3});
    tv_rec inner = numbers({4});
    list_append_value(walked.vval.list, &inner);
    list_append_value(walked.vval.list, &walked);
    list_watch_rec lw = {};
    list_watch_add(walked.vval.list, &lw);

    list_rec *gl = g.vval.list;
    list_rec *wl = walked.vval.list;
    for (tv_rec *tv : {&g, &local, &walked, &inner})
        clear_tv(tv);
    ++value_state.eval_busy_depth;
    EXPECT_EQ(script_gc_collect(), 0);
    --value_state.eval_busy_depth;
    // The call set aside (as while an autocommand runs) is still a root.
    func_call_rec *aside = funccall_detach();
    EXPECT_EQ(script_gc_collect(), 0);
    funccall_reattach(aside);
    EXPECT_EQ(gl->first->value.vval.number, 1);
    EXPECT_EQ(lvar->value.vval.list->first->value.vval.number, 2);
    EXPECT_EQ(wl->first->value.vval.number, 3);
    EXPECT_EQ(wl->first->next->value.vval.list->first->value.vval.number, 4);

    list_watch_remove(wl, &lw);
    current_func_call = nullptr;
    dictitem_remove(call.local_vars, lvar);
    dictitem_remove(&vars_state.global_vars_dict, var);
    hash_free_array(&vars_state.global_vars_dict.table);
    EXPECT_EQ(script_gc_collect(), 1);
}

// Values C code holds while user code runs: the arguments and result of a
// call, and a ":return" value held pending by a finally clause, each a
// cycle no variable reaches. They survive while held; holds end
// innermost first, and what they held is garbage afterwards.
TEST_F(ScriptGc, KeepsWhatCCodeHolds)
{
    tv_rec args[2] = {numbers({1}), numbers({2})};
    for (tv_rec &a : args)
        list_append_value(a.vval.list, &a);
    static cond_stack_rec cs;   // large: keep it off the stack
    cond_stack_init(&cs);
    cs.top = 0;
    cs.pending[0] = pend_return;
    tv_rec *pended = value_new();
    *pended = numbers({3});
    list_append_value(pended->vval.list, pended);
    cs.pending_value[0] = pended;
    static func_call_rec call;
    std::memset(&call, 0, sizeof call);
    tv_rec returned = numbers({4});
    list_append_value(returned.vval.list, &returned);
    call.return_value = &returned;
    current_func_call = &call;

    gc_root_rec arg_hold, pending_hold;
    gc_root_hold(&arg_hold, args, 2);
    gc_root_hold_marked(&pending_hold, cond_stack_gc_mark, &cs);
    EXPECT_EQ(value_state.gc_roots, &pending_hold);
    EXPECT_EQ(script_gc_collect(), 0);
    EXPECT_EQ(args[1].vval.list->first->value.vval.number, 2);
    EXPECT_EQ(pended->vval.list->first->value.vval.number, 3);
    EXPECT_EQ(returned.vval.list->first->value.vval.number, 4);

    // A level whose return was taken back holds nothing.
    cs.pending[0] = pend_none;
    list_rec *was_pended = pended->vval.list;
    mem_free(pended);
    gc_root_release(&pending_hold);
    EXPECT_EQ(value_state.gc_roots, &arg_hold);
    EXPECT_EQ(script_gc_collect(), 1);
    for (list_rec *l = value_state.all_lists_head; l != nullptr; l = l->chain_next)
        EXPECT_NE(l, was_pended);
    gc_root_release(&arg_hold);
    EXPECT_EQ(value_state.gc_roots, nullptr);
    current_func_call = nullptr;
    EXPECT_EQ(script_gc_collect(), 1);
    EXPECT_EQ(value_state.all_lists_head, nullptr);
}

// Buffer variables of any buffer, window variables of windows in every
// tab page and tab-page variables are roots too.
TEST_F(ScriptGc, ScopesOfBuffersWindowsAndTabPages)
{
    buffer_rec *save_buffers = buffer_state.buffer_list_head;
    tabpage_rec *save_first_tab = window_state.first_tabpage, *save_current_tab = window_state.current_tabpage;
    window_rec *save_first_window = window_state.first_window;

    static buffer_rec buf;
    static window_rec here, there;
    static tabpage_rec current_tab, other_tab;
    buf = {};
    here = {};
    there = {};
    current_tab = {};
    other_tab = {};
    buffer_state.buffer_list_head = &buf;
    window_state.first_tabpage = &current_tab;
    current_tab.next = &other_tab;
    window_state.current_tabpage = &current_tab;
    window_state.first_window = &here;
    other_tab.first_window = &there;

    dict_rec **scopes[] = {&buf.scope_vars, &here.scope_vars, &there.scope_vars, &other_tab.scope_vars};
    list_rec *held[4];
    for (int i = 0; i < 4; ++i) {
        *scopes[i] = dict_create();
        (*scopes[i])->refcount = 1;
        tv_rec l = numbers({i});
        list_append_value(l.vval.list, &l);   // reachable only through the scope
        held[i] = l.vval.list;
        dict_item_rec *var = dict_item_new(U("v"));
        var->value = l;
        dict_add_item(*scopes[i], var);
    }
    EXPECT_EQ(script_gc_collect(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(held[i]->first->value.vval.number, i);

    for (dict_rec **scope : scopes) {
        dict_release(*scope);
        *scope = nullptr;
    }
    buffer_state.buffer_list_head = save_buffers;
    window_state.first_tabpage = save_first_tab;
    window_state.current_tabpage = save_current_tab;
    window_state.first_window = save_first_window;
    EXPECT_EQ(script_gc_collect(), 1);
}

}  // namespace
