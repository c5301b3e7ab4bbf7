// The kept parsed form of expressions: a text evaluated a second time is
// parsed once into a small tree of nodes (numbers, strings, variables,
// calls, parentheses, prefixes, subscripts, arithmetic, concatenation,
// comparisons, "&&", "||" and "?:"), and later passes run the tree instead
// of reading the text again. Anything else has no tree and is parsed as it
// evaluates.
//
// A tree gives what the text evaluator gives: the same operations in the
// same order (through the same helpers), the same messages, and the same
// position where the text evaluator would stop, also after an error. An
// operand that "&&" or "||" does not evaluate is parsed from the text as
// before. The trees are kept by their text, so a text never meets a tree
// made from another one.
#include <cassert>
#include <cstdint>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "excmd/cmdrange.h"
#include "script/eval.h"
#include "script/fn_handlers.h"
#include "script/funcs.h"
#include "script/vars.h"

namespace {

enum code_kind : uint8_t {
    CODE_NUMBER,     // number
    CODE_STRING,     // pool: the string's value
    CODE_VARIABLE,   // pool: the name
    CODE_CALL,       // pool: the name; first: the first argument (a CODE_GROUP), chained by next
    CODE_PAREN,      // first: the CODE_GROUP inside
    CODE_GROUP,      // one sub-expression (a level of nesting); first: its operand
    CODE_MUL,        // op '*', '/' or '%'; first op second
    CODE_ADD,        // op '+', '-' or '.'; first op second
    CODE_COMPARE,    // op a compare_op; ic; first op second
    CODE_LOGICAL,    // op '|' or '&'; first and the operands chained by next
    CODE_TERNARY,    // first ? second : number (both CODE_GROUP)
    CODE_INDEX,      // first: what is indexed; second, number: the bounds (CODE_GROUP, -1 when
                     // left out); op: INDEX_ bits; atom: where "[" stands
};

// The shape of a subscript (code_node_rec.op of a CODE_INDEX node).
constexpr uint8_t INDEX_RANGE = 1;    // "[a:b]"
constexpr uint8_t INDEX_EMPTY1 = 2;   // "[:b]"
constexpr uint8_t INDEX_EMPTY2 = 4;   // "[a:]"

}   // namespace

// One node of a parsed expression. Positions are offsets in the text.
struct code_node_rec {
    code_kind kind;
    uint8_t op;
    int8_t ic;                 // CODE_COMPARE: 1 ignore case, 0 match case, -1 'ignorecase'
    uint8_t leader_count;      // atoms: the "!", "-" and "+" before them
    char_u leaders[8];
    int16_t first, second, next;   // nodes, -1 for none
    int32_t number;
    uint32_t pool;             // offset of a name or string value in the pool
    int32_t name_len;
    uint32_t start;            // where the text evaluator starts on the node
    uint32_t atom;             // atoms: where the atom itself starts
    uint32_t end;              // where it stands after the node
    var_hint_rec hint;         // CODE_VARIABLE, CODE_CALL: where the name was found last as a variable
};

// A parsed expression: its nodes and the names and strings they hold.
struct code_rec {
    int16_t root;
    int16_t node_count;
    code_node_rec *nodes;
    char_u *pool;
};

namespace {

// Nodes and pool bytes of one tree at most, and the texts kept.
constexpr int CODE_MAX_NODES = 64;
constexpr uint32_t CODE_MAX_POOL = 512;
constexpr uint32_t CODE_MAX_TEXT = 400;
constexpr int CODE_MAX_DEPTH = 24;
// The texts are kept in sets of CODE_WAYS by their hash, so that texts
// whose hashes meet do not keep putting each other out.
constexpr int CODE_SETS = 256;
constexpr int CODE_WAYS = 4;

enum code_state : uint8_t { CODE_SEEN, CODE_MADE, CODE_NONE };

}   // namespace

// A text met before, with its tree once it was met twice.
struct code_entry_rec {
    char_u *text;
    uint32_t len;
    uint32_t hash;
    code_state state;
    int16_t busy;        // runs of the tree under way; the entry stays while any is
    uint32_t used;       // code_uses when last found: the least of a set goes first
    code_rec *code;
    uint64_t serial;     // the fill that put the text here (see expr_code_ref_rec)
};

static code_entry_rec code_cache[CODE_SETS * CODE_WAYS];
static uint32_t code_uses;
static uint64_t code_fills;
static_assert(CODE_SETS * CODE_WAYS == EXPR_CODE_SLOTS, "one made serial a slot");
uint64_t expr_code_made[EXPR_CODE_SLOTS];

// ---- Making a tree ----

// The parse of one text into nodes; a step returns -1 when the text has
// no tree (a form left to the text evaluator).
struct code_build_rec {
    const char_u *text;
    uint32_t pos;
    int depth;
    code_node_rec nodes[CODE_MAX_NODES];
    int node_count;
    char_u pool[CODE_MAX_POOL];
    uint32_t pool_len;
};

static int build_group(code_build_rec *b);

static int new_node(code_build_rec *b, code_kind kind, uint32_t start)
{
    if (b->node_count >= CODE_MAX_NODES)
        return -1;
    code_node_rec *n = &b->nodes[b->node_count];
    *n = code_node_rec{};
    n->kind = kind;
    n->first = n->second = n->next = -1;
    n->start = start;
    return b->node_count++;
}

// Copies len bytes and a NUL into the pool; their offset, or -1.
static int64_t pool_add(code_build_rec *b, const char_u *s, uint32_t len)
{
    if (len + 1 > CODE_MAX_POOL - b->pool_len)
        return -1;
    uint32_t at = b->pool_len;
    std::memcpy(b->pool + at, s, len);
    b->pool[at + len] = 0;
    b->pool_len += len + 1;
    return at;
}

static uint32_t after_blanks(const code_build_rec *b, uint32_t pos)
{
    return static_cast<uint32_t>(skip_blanks(b->text + pos) - b->text);
}

// A quoted string at b->pos into node n: single quotes with '' inside, or
// double quotes without a backslash. 0 for anything else.
static int build_string(code_build_rec *b, code_node_rec *n)
{
    const char_u *t = b->text;
    uint32_t p = b->pos;
    char_u value[CODE_MAX_POOL];
    uint32_t len = 0;
    if (t[p] == '\'') {
        for (++p;; ++p) {
            if (t[p] == 0)
                return 0;
            if (t[p] == '\'') {
                if (t[p + 1] != '\'')
                    break;
                ++p;
            }
            if (len >= sizeof value)
                return 0;
            value[len++] = t[p];
        }
    } else {
        for (++p; t[p] != '"'; ++p) {
            if (t[p] == 0 || t[p] == '\\' || len >= sizeof value)
                return 0;
            value[len++] = t[p];
        }
    }
    int64_t at = pool_add(b, value, len);
    if (at < 0)
        return 0;
    n->pool = static_cast<uint32_t>(at);
    b->pos = p + 1;
    return 1;
}

// A name at b->pos into node idx: a variable, or a call when "(" follows
// (blanks may come between); the arguments are nodes of their own. 0 for
// a name with braces or a call that is not plain.
static int build_name(code_build_rec *b, int idx)
{
    const char_u *t = b->text;
    uint32_t p = b->pos;
    while (is_name_char(t[p]))
        ++p;
    if (t[p] == '{')
        return 0;
    int64_t at = pool_add(b, t + b->pos, p - b->pos);
    if (at < 0)
        return 0;
    b->nodes[idx].pool = static_cast<uint32_t>(at);
    b->nodes[idx].name_len = static_cast<int32_t>(p - b->pos);
    uint32_t argp = after_blanks(b, p);
    if (t[argp] != '(') {
        b->pos = p;
        return 1;
    }
    b->nodes[idx].kind = CODE_CALL;
    int argc = 0;
    int last = -1;
    for (;;) {
        argp = after_blanks(b, argp + 1);
        if (t[argp] == ')' && argc == 0)
            break;
        if (argc + 1 >= MAX_FUNC_ARGS)
            return 0;
        b->pos = argp;
        int arg = build_group(b);
        if (arg < 0)
            return 0;
        if (last < 0)
            b->nodes[idx].first = static_cast<int16_t>(arg);
        else
            b->nodes[last].next = static_cast<int16_t>(arg);
        last = arg;
        ++argc;
        argp = b->pos;
        if (t[argp] != ',')
            break;
    }
    if (t[argp] != ')')
        return 0;
    b->pos = argp + 1;
    return 1;
}

// The subscripts "[a]" and "[a:b]" (either bound may be left out) after
// node idx, while no blank comes before them; the node of the last one,
// idx when there is none, -1 for a subscript that has no tree.
static int build_subscripts(code_build_rec *b, int idx)
{
    const char_u *t = b->text;
    // the text evaluator looks for one only right after what it indexes
    while (t[b->pos] == '[' && b->pos > 0 && t[b->pos - 1] != ' ' && t[b->pos - 1] != '\t') {
        int ix = new_node(b, CODE_INDEX, b->nodes[idx].start);
        if (ix < 0)
            return -1;
        code_node_rec *n = &b->nodes[ix];
        n->atom = b->pos;
        n->first = static_cast<int16_t>(idx);
        n->number = -1;
        b->pos = after_blanks(b, b->pos + 1);
        uint8_t shape = 0;
        if (t[b->pos] == ':') {
            shape = INDEX_EMPTY1;
        } else {
            int bound = build_group(b);
            if (bound < 0)
                return -1;
            b->nodes[ix].second = static_cast<int16_t>(bound);
        }
        if (t[b->pos] == ':') {
            shape |= INDEX_RANGE;
            b->pos = after_blanks(b, b->pos + 1);
            if (t[b->pos] == ']') {
                shape |= INDEX_EMPTY2;
            } else {
                int bound = build_group(b);
                if (bound < 0)
                    return -1;
                b->nodes[ix].number = bound;
            }
        }
        if (t[b->pos] != ']')
            return -1;
        b->pos = after_blanks(b, b->pos + 1);
        b->nodes[ix].op = shape;
        b->nodes[ix].end = b->pos;
        idx = ix;
    }
    return idx;
}

// Level 7: prefixes and one atom and its subscripts.
static int build_unary(code_build_rec *b)
{
    const char_u *t = b->text;
    int idx = new_node(b, CODE_NUMBER, b->pos);
    if (idx < 0)
        return -1;
    code_node_rec *n = &b->nodes[idx];
    while (t[b->pos] == '!' || t[b->pos] == '-' || t[b->pos] == '+') {
        if (n->leader_count >= sizeof n->leaders)
            return -1;
        n->leaders[n->leader_count++] = t[b->pos];
        b->pos = after_blanks(b, b->pos + 1);
    }
    n->atom = b->pos;
    char_u c = t[b->pos];
    if (char_is_decimal_digit(c)) {
        int32_t value = 0;
        int len = 0;
        parse_number_any_base(1, 1, nullptr, &value, &len, nullptr, t + b->pos);
        b->pos += static_cast<uint32_t>(len);
        if (is_name_char(t[b->pos]) || t[b->pos] == '.')
            return -1;
        n->number = value;
    } else if (c == '\'' || c == '"') {
        n->kind = CODE_STRING;
        if (!build_string(b, n))
            return -1;
    } else if (c == '(') {
        n->kind = CODE_PAREN;
        b->pos = after_blanks(b, b->pos + 1);
        int inner = build_group(b);
        if (inner < 0 || t[b->pos] != ')')
            return -1;
        b->nodes[idx].first = static_cast<int16_t>(inner);
        ++b->pos;
    } else if (is_name_start_char(c)) {
        n->kind = CODE_VARIABLE;
        if (!build_name(b, idx))
            return -1;
    } else {
        return -1;
    }
    n = &b->nodes[idx];
    uint32_t atom_end = b->pos;
    b->pos = after_blanks(b, b->pos);
    n->end = b->pos;
    int last = build_subscripts(b, idx);
    if (last < 0)
        return -1;
    if (last != idx) {
        // the prefixes apply to the item: they move to the last subscript
        code_node_rec *outer = &b->nodes[last];
        n = &b->nodes[idx];
        outer->leader_count = n->leader_count;
        std::memcpy(outer->leaders, n->leaders, sizeof n->leaders);
        n->leader_count = 0;
        atom_end = b->pos;
        while (atom_end > 0 && (t[atom_end - 1] == ' ' || t[atom_end - 1] == '\t'))
            --atom_end;
    }
    // What only the value's type decides (a call of a Funcref, a key of a
    // Dictionary), and a subscript after a blank, stay with the text.
    char_u next = t[b->pos];
    int joined = b->pos == atom_end;
    if (next == '[' || (joined && next == '(') || (joined && next == '.' && b->nodes[last].kind != CODE_STRING))
        return -1;
    return last;
}

// Levels 5 and 6: operands joined left to right by the operators in ops.
static int build_binary(code_build_rec *b, code_kind kind, const char *ops, int (*operand)(code_build_rec *))
{
    uint32_t start = b->pos;
    int left = operand(b);
    while (left >= 0 && b->text[b->pos] != 0 && std::strchr(ops, b->text[b->pos]) != nullptr) {
        int idx = new_node(b, kind, start);
        if (idx < 0)
            return -1;
        b->nodes[idx].op = b->text[b->pos];
        b->pos = after_blanks(b, b->pos + 1);
        int right = operand(b);
        if (right < 0)
            return -1;
        b->nodes[idx].first = static_cast<int16_t>(left);
        b->nodes[idx].second = static_cast<int16_t>(right);
        b->nodes[idx].end = b->pos;
        left = idx;
    }
    return left;
}

static int build_mul(code_build_rec *b) { return build_binary(b, CODE_MUL, "*/%", build_unary); }
static int build_add(code_build_rec *b) { return build_binary(b, CODE_ADD, "+-.", build_mul); }

// Level 4: one comparison.
static int build_compare(code_build_rec *b)
{
    uint32_t start = b->pos;
    int left = build_add(b);
    if (left < 0)
        return -1;
    int len;
    compare_op type = expr_compare_op_at(b->text + b->pos, &len);
    if (type == CMP_NONE)
        return left;
    int idx = new_node(b, CODE_COMPARE, start);
    if (idx < 0)
        return -1;
    code_node_rec *n = &b->nodes[idx];
    n->op = static_cast<uint8_t>(type);
    n->ic = -1;
    if (b->text[b->pos + static_cast<uint32_t>(len)] == '?') {
        n->ic = 1;
        ++len;
    } else if (b->text[b->pos + static_cast<uint32_t>(len)] == '#') {
        n->ic = 0;
        ++len;
    }
    b->pos = after_blanks(b, b->pos + static_cast<uint32_t>(len));
    int right = build_add(b);
    if (right < 0)
        return -1;
    n = &b->nodes[idx];
    n->first = static_cast<int16_t>(left);
    n->second = static_cast<int16_t>(right);
    n->end = b->pos;
    return idx;
}

// Levels 2 and 3: operands joined by "||" (op '|') or "&&" (op '&').
static int build_logical(code_build_rec *b, int op, int (*operand)(code_build_rec *))
{
    uint32_t start = b->pos;
    int first = operand(b);
    if (first < 0 || b->text[b->pos] != op || b->text[b->pos + 1] != op)
        return first;
    int idx = new_node(b, CODE_LOGICAL, start);
    if (idx < 0)
        return -1;
    b->nodes[idx].op = static_cast<uint8_t>(op);
    b->nodes[idx].first = static_cast<int16_t>(first);
    int last = first;
    while (b->text[b->pos] == op && b->text[b->pos + 1] == op) {
        b->pos = after_blanks(b, b->pos + 2);
        int next = operand(b);
        if (next < 0)
            return -1;
        b->nodes[last].next = static_cast<int16_t>(next);
        last = next;
    }
    b->nodes[idx].end = b->pos;
    return idx;
}

static int build_and(code_build_rec *b) { return build_logical(b, '&', build_compare); }
static int build_or(code_build_rec *b) { return build_logical(b, '|', build_and); }

// "?:" after the condition (node cond, which starts at start): the two
// values, each a sub-expression of its own; -1 when either has no tree.
static int build_ternary(code_build_rec *b, int cond, uint32_t start)
{
    int idx = new_node(b, CODE_TERNARY, start);
    if (idx < 0)
        return -1;
    b->pos = after_blanks(b, b->pos + 1);
    int when_true = build_group(b);
    if (when_true < 0 || b->text[b->pos] != ':')
        return -1;
    b->pos = after_blanks(b, b->pos + 1);
    int when_false = build_group(b);
    if (when_false < 0)
        return -1;
    code_node_rec *n = &b->nodes[idx];
    n->first = static_cast<int16_t>(cond);
    n->second = static_cast<int16_t>(when_true);
    n->number = when_false;
    n->end = b->pos;
    return idx;
}

// Level 1: one sub-expression.
static int build_group(code_build_rec *b)
{
    if (b->depth >= CODE_MAX_DEPTH)
        return -1;
    ++b->depth;
    uint32_t start = b->pos;
    int inner = build_or(b);
    if (inner >= 0 && b->text[b->pos] == '?')
        inner = build_ternary(b, inner, start);
    --b->depth;
    if (inner < 0)
        return -1;
    int idx = new_node(b, CODE_GROUP, start);
    if (idx < 0)
        return -1;
    b->nodes[idx].first = static_cast<int16_t>(inner);
    b->nodes[idx].end = b->pos;
    return idx;
}

// The tree of the expression that is the whole text (up to where the
// command ends), or NULL when it has none.
static code_rec *code_build(const char_u *text)
{
    auto *b = static_cast<code_build_rec *>(mem_alloc(sizeof(code_build_rec)));
    if (b == nullptr)
        return nullptr;
    b->text = text;
    b->pos = 0;
    b->depth = 0;
    b->node_count = 0;
    b->pool_len = 0;
    int root = build_group(b);
    code_rec *code = nullptr;
    if (root >= 0 && excmd_char_ends_cmd(text[b->pos])) {
        size_t nodes_size = sizeof(code_node_rec) * static_cast<size_t>(b->node_count);
        code = static_cast<code_rec *>(mem_alloc(static_cast<uint32_t>(sizeof(code_rec) + nodes_size + b->pool_len)));
        if (code != nullptr) {
            code->root = static_cast<int16_t>(root);
            code->node_count = static_cast<int16_t>(b->node_count);
            code->nodes = reinterpret_cast<code_node_rec *>(code + 1);
            code->pool = reinterpret_cast<char_u *>(code->nodes + b->node_count);
            std::memcpy(code->nodes, b->nodes, nodes_size);
            std::memcpy(code->pool, b->pool, b->pool_len);
        }
    }
    mem_free(b);
    return code;
}

// ---- Running a tree ----

// The text being evaluated and where the text evaluator would stand.
struct code_run_rec {
    code_rec *code;
    char_u *text;
    uint32_t pos;
    expr_range_rec *range;   // the bounds of a range() call that is the whole text; NULL when not wanted
    const code_node_rec *range_call;   // that call
};

static int run_node(code_run_rec *r, int idx, tv_rec *rettv);

// One level of nesting around the sub-expression; written out where a
// group is met (the root, arguments, parentheses).
[[gnu::always_inline]] static inline int run_group(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    assert(n->kind == CODE_GROUP);
    // expr_nest_enter and expr_nest_leave written out; past the limit the
    // former gives the message.
    if (value_state.expr_nest_depth >= EXPR_MAX_NEST) {
        expr_nest_enter();
        r->pos = n->start;
        return EVAL_FAIL;
    }
    ++value_state.expr_nest_depth;
    ++value_state.eval_busy_depth;
    int ret = run_node(r, n->first, rettv);
    --value_state.eval_busy_depth;
    --value_state.expr_nest_depth;
    return ret;
}

static void set_number(tv_rec *tv, int32_t n)
{
    tv->type = TV_NUMBER;
    tv->lock = 0;
    tv->vval.number = n;
}

// The cursor line passed to functions called from an expression.
static linenr_t call_line(void) { return current_window != nullptr ? current_window->cursor.lnum : 1; }

// A call: the name resolved through a Funcref variable first, then the
// arguments left to right, then the call; after a failed argument the
// position is past a ")" it stopped at.
// The node's hint of where its name was found; the nodes of a running
// tree are its own, so the hint may be written.
static var_hint_rec *node_hint(code_run_rec *r, const code_node_rec *n)
{
    return &r->code->nodes[n - r->code->nodes].hint;
}

[[gnu::noinline]] static int run_call(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    value_init(rettv);
    char_u *name = r->code->pool + n->pool;
    int len = n->name_len;
    // A Funcref variable of the name is looked for through the node's hint
    // (the pool holds the name with a NUL); only a Funcref changes the name.
    dict_item_rec *v = var_lookup_hinted(name, node_hint(r, n));
    char_u *funcref_name = nullptr;
    if (v != nullptr && v->value.type == TV_FUNC)
        name = funcref_resolve_name_hinted(name, &len, node_hint(r, n), &funcref_name);
    linenr_t line = call_line();
    tv_rec argvars[MAX_FUNC_ARGS + 1];   // each cleared when it is reached
    int argcount = 0;
    int ok = EVAL_OK;
    for (int arg = n->first; arg >= 0; arg = r->code->nodes[arg].next) {
        argvars[argcount] = tv_rec{};
        if (run_group(r, &r->code->nodes[arg], &argvars[argcount]) == EVAL_FAIL) {
            ok = EVAL_FAIL;
            break;
        }
        ++argcount;
    }
    if (ok == EVAL_FAIL) {
        char_u *p = r->text + r->pos;
        if (*p == ')')
            ++p;
        r->pos = static_cast<uint32_t>(skip_blanks(p) - r->text);
    }
    int ret;
    if (ok == EVAL_OK && r->range != nullptr && n == r->range_call && name == r->code->pool + n->pool && argcount >= 1
        && argcount <= 3) {
        // The List of range() is only walked: its bounds stand for it.
        set_number(rettv, 0);
        argvars[argcount].type = TV_UNKNOWN;
        r->range->made = range_bounds(argvars, &r->range->first, &r->range->last, &r->range->step);
        while (--argcount >= 0)
            clear_tv(&argvars[argcount]);
        abort_if_caused();
        ret = EVAL_OK;
    } else {
        int doesrange = 0;
        ret = func_call_with_args(name, len, rettv, ok, argcount, argvars, line, line, &doesrange, 1, nullptr);
    }
    mem_free(funcref_name);
    if (ok == EVAL_OK)
        r->pos = n->end;
    if (script_must_abort()) {
        if (ret == EVAL_OK)
            clear_tv(rettv);
        ret = EVAL_FAIL;
    }
    return ret;
}

// The prefixes of node n applied to its value in rettv, last first.
static int apply_leaders(const code_node_rec *n, tv_rec *rettv)
{
    if (n->leader_count == 0)
        return EVAL_OK;
    int error = 0;
    uint32_t val = static_cast<uint32_t>(get_tv_number_quick(rettv, &error));
    clear_tv(rettv);
    if (error)
        return EVAL_FAIL;
    for (int i = n->leader_count - 1; i >= 0; --i) {
        if (n->leaders[i] == '!')
            val = val == 0;
        else if (n->leaders[i] == '-')
            val = 0u - val;
    }
    set_number(rettv, static_cast<int32_t>(val));
    return EVAL_OK;
}

// An atom and its prefixes, applied last.
[[gnu::noinline]] static int run_atom(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    value_init(rettv);
    int ret = EVAL_OK;
    switch (n->kind) {
    case CODE_NUMBER:
        set_number(rettv, n->number);
        r->pos = n->end;
        break;
    case CODE_STRING: {
        char_u *s = str_dup(r->code->pool + n->pool);
        if (s == nullptr) {
            r->pos = n->atom;
            ret = EVAL_FAIL;
            break;
        }
        rettv->type = TV_STRING;
        rettv->vval.string = s;
        r->pos = n->end;
        break;
    }
    case CODE_VARIABLE:
        ret = expr_get_variable_hinted(r->code->pool + n->pool, n->name_len, rettv, 1, node_hint(r, n));
        r->pos = n->end;
        break;
    case CODE_CALL:
        ret = run_call(r, n, rettv);
        break;
    case CODE_PAREN:
        ret = run_group(r, &r->code->nodes[n->first], rettv);
        if (ret == EVAL_OK) {
            r->pos = n->end;
        } else {
            char_u *p = r->text + r->pos;
            if (*p == ')')
                ++p;
            r->pos = static_cast<uint32_t>(skip_blanks(p) - r->text);
        }
        break;
    default:
        assert(0);
        return EVAL_FAIL;
    }
    return ret == EVAL_OK ? apply_leaders(n, rettv) : ret;
}

// A variable without prefixes: what run_atom does, without its switch when
// the node's hint finds the variable.
[[gnu::noinline]] static int run_variable(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    dict_item_rec *v = var_hint_found(r->code->pool + n->pool, &n->hint);
    if (v == nullptr)
        return run_atom(r, n, rettv);
    value_init(rettv);
    copy_tv_quick(&v->value, rettv);
    r->pos = n->end;
    return EVAL_OK;
}

// "||" or "&&": evaluated while the result is open, the rest only parsed.
[[gnu::noinline]] static int run_logical(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    if (run_node(r, n->first, rettv) == EVAL_FAIL)
        return EVAL_FAIL;
    int decided_value = n->op == '|';
    int result = !decided_value;
    int error = 0;
    int decided = (get_tv_number_quick(rettv, &error) != 0) == decided_value;
    clear_tv(rettv);
    if (error)
        return EVAL_FAIL;
    if (decided)
        result = decided_value;
    for (int idx = r->code->nodes[n->first].next; idx >= 0; idx = r->code->nodes[idx].next) {
        if (decided) {
            char_u *p = r->text + r->code->nodes[idx].start;
            int ok = expr_skip_logical_operand(&p, n->op);
            r->pos = static_cast<uint32_t>(p - r->text);
            if (ok == EVAL_FAIL)
                return EVAL_FAIL;
        } else {
            tv_rec var2 = {};
            if (run_node(r, idx, &var2) == EVAL_FAIL)
                return EVAL_FAIL;
            int v = get_tv_number_quick(&var2, &error) != 0;
            clear_tv(&var2);
            if (error)
                return EVAL_FAIL;
            if (v == decided_value) {
                decided = 1;
                result = decided_value;
            }
        }
        set_number(rettv, result);
    }
    return EVAL_OK;
}

// 1 when node idx is a Number without prefixes, or a variable without
// prefixes that its hint finds holding a Number: its value in *out and
// r->pos past it, as run_node would leave them. 0 (nothing done) else.
[[gnu::always_inline]] static inline int number_operand(code_run_rec *r, int idx, int32_t *out)
{
    const code_node_rec *n = &r->code->nodes[idx];
    if (n->leader_count != 0)
        return 0;
    if (n->kind == CODE_NUMBER) {
        *out = n->number;
    } else if (n->kind == CODE_VARIABLE) {
        dict_item_rec *v = var_hint_found(r->code->pool + n->pool, &n->hint);
        if (v == nullptr || v->value.type != TV_NUMBER)
            return 0;
        *out = v->value.vval.number;
    } else {
        return 0;
    }
    r->pos = n->end;
    return 1;
}

// Both operands of n as number_operand gives them; 0 (r->pos as it was)
// when either is not such an operand.
[[gnu::always_inline]] static inline int number_operands(code_run_rec *r, const code_node_rec *n, int32_t *n1,
                                                         int32_t *n2)
{
    uint32_t pos = r->pos;
    if (number_operand(r, n->first, n1) && number_operand(r, n->second, n2))
        return 1;
    r->pos = pos;
    return 0;
}

[[gnu::noinline]] static int run_compare(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    int32_t n1, n2;
    if (n->op != CMP_MATCH && n->op != CMP_NOMATCH && number_operands(r, n, &n1, &n2)) {
        // Two Numbers read where they are: what the general path below
        // makes of them.
        value_init(rettv);
        set_number(rettv, expr_compare_numbers(static_cast<compare_op>(n->op), n1, n2));
        return EVAL_OK;
    }
    if (run_node(r, n->first, rettv) == EVAL_FAIL)
        return EVAL_FAIL;
    int ic = n->ic < 0 ? opt_global.p_ic : n->ic;
    tv_rec var2 = {};
    if (run_node(r, n->second, &var2) == EVAL_FAIL) {
        clear_tv(rettv);
        return EVAL_FAIL;
    }
    int v = rettv->type == TV_NUMBER && var2.type == TV_NUMBER && n->op != CMP_MATCH && n->op != CMP_NOMATCH
                ? expr_compare_numbers(static_cast<compare_op>(n->op), rettv->vval.number, var2.vval.number)
                : expr_compare_values(rettv, &var2, static_cast<compare_op>(n->op), ic);
    clear_tv(rettv);
    clear_tv(&var2);
    if (v < 0)
        return EVAL_FAIL;
    set_number(rettv, v);
    return EVAL_OK;
}

[[gnu::noinline]] static int run_add(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    if (run_node(r, n->first, rettv) == EVAL_FAIL)
        return EVAL_FAIL;
    // The left side must be text or a Number unless it is a List "+"
    // (a Number or a String always is: no need to make its text here).
    if (rettv->type != TV_NUMBER && rettv->type != TV_STRING && (n->op != '+' || rettv->type != TV_LIST)
        && get_tv_string_or_null(rettv) == nullptr) {
        clear_tv(rettv);
        return EVAL_FAIL;
    }
    tv_rec var2 = {};
    if (run_node(r, n->second, &var2) == EVAL_FAIL) {
        clear_tv(rettv);
        return EVAL_FAIL;
    }
    if (n->op != '.' && rettv->type == TV_NUMBER && var2.type == TV_NUMBER) {
        // What expr_add_values makes of two Numbers.
        int32_t sum = expr_add_numbers(n->op, rettv->vval.number, var2.vval.number);
        value_init(rettv);
        set_number(rettv, sum);
        return EVAL_OK;
    }
    return expr_add_values(n->op, rettv, &var2) ? EVAL_OK : EVAL_FAIL;
}

[[gnu::noinline]] static int run_mul(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    int32_t a, b;
    if (number_operands(r, n, &a, &b)) {
        value_init(rettv);
        set_number(rettv, expr_multiply_numbers(n->op, a, b));
        return EVAL_OK;
    }
    if (run_node(r, n->first, rettv) == EVAL_FAIL)
        return EVAL_FAIL;
    int error = 0;
    int32_t n1 = get_tv_number_quick(rettv, &error);
    clear_tv(rettv);
    if (error)
        return EVAL_FAIL;
    tv_rec var2 = {};
    if (run_node(r, n->second, &var2) == EVAL_FAIL)
        return EVAL_FAIL;
    int32_t n2 = get_tv_number_quick(&var2, &error);
    clear_tv(&var2);
    if (error)
        return EVAL_FAIL;
    set_number(rettv, expr_multiply_numbers(n->op, n1, n2));
    return EVAL_OK;
}

// The text of node idx (a group) only parsed, as the text evaluator does
// with the value "?:" does not take; r->pos is left where it stops.
static int skip_group(code_run_rec *r, int idx)
{
    char_u *p = r->text + r->code->nodes[idx].start;
    tv_rec tv = {};
    int ret = expr_parse_ternary(&p, &tv, 0);
    r->pos = static_cast<uint32_t>(p - r->text);
    return ret;
}

// "?:": the condition, then the value it takes evaluated and the other
// only parsed, in the order of the text.
[[gnu::noinline]] static int run_ternary(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    if (run_node(r, n->first, rettv) == EVAL_FAIL)
        return EVAL_FAIL;
    int error = 0;
    int result = get_tv_number_quick(rettv, &error) != 0;
    clear_tv(rettv);
    if (error)
        return EVAL_FAIL;
    if (result) {
        if (run_group(r, &r->code->nodes[n->second], rettv) == EVAL_FAIL)
            return EVAL_FAIL;
        if (skip_group(r, n->number) == EVAL_FAIL) {
            clear_tv(rettv);
            return EVAL_FAIL;
        }
        return EVAL_OK;
    }
    if (skip_group(r, n->second) == EVAL_FAIL)
        return EVAL_FAIL;
    if (r->text[r->pos] != ':') {
        emsg_show("E109: Missing ':' after '?'");
        return EVAL_FAIL;
    }
    return run_group(r, &r->code->nodes[n->number], rettv);
}

// One bound of a subscript (node idx, a group) into tv: FALSE when it
// fails or its value has no text (a List or Dictionary).
static int run_bound(code_run_rec *r, int idx, tv_rec *tv)
{
    if (run_group(r, &r->code->nodes[idx], tv) == EVAL_FAIL)
        return 0;
    if (get_tv_string_or_null(tv) == nullptr) {
        clear_tv(tv);
        return 0;
    }
    return 1;
}

// A subscript of what node first gives, then the prefixes.
[[gnu::noinline]] static int run_index(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    if (run_node(r, n->first, rettv) == EVAL_FAIL)
        return EVAL_FAIL;
    if (rettv->type == TV_FUNC) {
        emsg_show("E695: Cannot index a Funcref");
        clear_tv(rettv);
        r->pos = n->atom;
        return EVAL_FAIL;
    }
    tv_rec var1 = {}, var2 = {};
    if (!(n->op & INDEX_EMPTY1) && !run_bound(r, n->second, &var1)) {
        clear_tv(rettv);
        return EVAL_FAIL;
    }
    if ((n->op & INDEX_RANGE) && !(n->op & INDEX_EMPTY2) && !run_bound(r, n->number, &var2)) {
        clear_tv(&var1);
        clear_tv(rettv);
        return EVAL_FAIL;
    }
    r->pos = n->end;
    if (expr_index_value(rettv, &var1, &var2, n->op & INDEX_RANGE, (n->op & INDEX_EMPTY1) != 0,
                         (n->op & INDEX_EMPTY2) != 0, nullptr, -1, 1)
        == EVAL_FAIL) {
        clear_tv(rettv);
        return EVAL_FAIL;
    }
    return apply_leaders(n, rettv);
}

// A group met as a node of its own.
[[gnu::noinline]] static int run_group_node(code_run_rec *r, const code_node_rec *n, tv_rec *rettv)
{
    return run_group(r, n, rettv);
}

// Evaluates node idx into rettv; r->pos is left where the text evaluator
// would stand. On failure nothing is left in rettv. Each kind runs in a
// function of its own (kept out of line), so that this dispatch needs no
// frame.
static int run_node(code_run_rec *r, int idx, tv_rec *rettv)
{
    const code_node_rec *n = &r->code->nodes[idx];
    switch (n->kind) {
    case CODE_GROUP:
        return run_group_node(r, n, rettv);
    case CODE_LOGICAL:
        return run_logical(r, n, rettv);
    case CODE_COMPARE:
        return run_compare(r, n, rettv);
    case CODE_ADD:
        return run_add(r, n, rettv);
    case CODE_MUL:
        return run_mul(r, n, rettv);
    case CODE_INDEX:
        return run_index(r, n, rettv);
    case CODE_TERNARY:
        return run_ternary(r, n, rettv);
    case CODE_NUMBER:
        if (n->leader_count != 0)
            return run_atom(r, n, rettv);
        // What run_atom does for a plain Number.
        value_init(rettv);
        set_number(rettv, n->number);
        r->pos = n->end;
        return EVAL_OK;
    case CODE_VARIABLE:
        return n->leader_count == 0 ? run_variable(r, n, rettv) : run_atom(r, n, rettv);
    case CODE_CALL:
        return n->leader_count == 0 ? run_call(r, n, rettv) : run_atom(r, n, rettv);
    default:
        return run_atom(r, n, rettv);
    }
}

// ---- The texts kept ----

// Mixes the text in eight bytes at a time, then the whole.
static uint32_t text_hash(const char_u *s, uint32_t len)
{
    constexpr uint64_t MUL = 0x9E3779B97F4A7C15u;
    uint64_t h = len * MUL;
    uint32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        h = (h ^ w) * MUL;
        h ^= h >> 29;
    }
    uint64_t w = 0;
    for (uint32_t k = 0; i < len; ++i, k += 8)
        w |= uint64_t{s[i]} << k;
    h = (h ^ w) * MUL;
    // every byte reaches the low bits, which pick the set
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

static void entry_clear(code_entry_rec *e)
{
    assert(e->busy == 0);
    mem_free(e->text);
    mem_free(e->code);
    *e = code_entry_rec{};
    expr_code_made[e - code_cache] = 0;
}

// The entries last found for a text at an address and of a length, two
// to a place (the last found first): a line run again is mostly evaluated
// from the same place, and lines that take turns in one place mostly
// differ in length. Only a hint, checked against the entry's text.
constexpr int CODE_PLACES = 64;
static code_entry_rec *code_by_place[CODE_PLACES][2];

static code_entry_rec **place_of(const char_u *text, uint32_t len)
{
    static_assert(CODE_PLACES == 64, "a place is the top 6 bits of the key");
    uint64_t key = (reinterpret_cast<uintptr_t>(text) + uint64_t{len} * 0x51u) * 0x9E3779B97F4A7C15u;
    return code_by_place[key >> 58];
}

// 1 when the n bytes at a and b are the same (both hold at least n).
static inline int same_text(const char_u *a, const char_u *b, uint32_t n)
{
    if (n < 8) {
        for (uint32_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return 0;
        return 1;
    }
    uint64_t x, y;
    for (uint32_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return 0;
    }
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y;
}

// The entry of the text, made when there is room; NULL when none.
static code_entry_rec *entry_for(const char_u *text)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(text));
    if (len == 0 || len > CODE_MAX_TEXT)
        return nullptr;
    uint32_t n = static_cast<uint32_t>(len);
    code_entry_rec **place = place_of(text, n);
    code_entry_rec *e = place[0];
    if (e != nullptr && e->text != nullptr && e->len == n && same_text(e->text, text, n)) {
        e->used = ++code_uses;
        return e;
    }
    e = place[1];
    if (e != nullptr && e->text != nullptr && e->len == n && same_text(e->text, text, n)) {
        place[1] = place[0];
        place[0] = e;
        e->used = ++code_uses;
        return e;
    }
    uint32_t hash = text_hash(text, n);
    code_entry_rec *set = &code_cache[(hash % CODE_SETS) * CODE_WAYS];
    // the entry of the text, else the one to give it: an empty one, else
    // the one used least long ago that no run holds
    code_entry_rec *victim = nullptr;
    for (int i = 0; i < CODE_WAYS; ++i) {
        e = &set[i];
        if (e->text != nullptr && e->hash == hash && e->len == n && std::memcmp(e->text, text, len) == 0) {
            place[1] = place[0];
            place[0] = e;
            e->used = ++code_uses;
            return e;
        }
        if (e->busy == 0
            && (victim == nullptr || (victim->text != nullptr && (e->text == nullptr || e->used < victim->used))))
            victim = e;
    }
    if (victim == nullptr)
        return nullptr;
    e = victim;
    place[1] = place[0];
    place[0] = e;
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return nullptr;
    entry_clear(e);
    e->text = copy;
    e->len = n;
    e->hash = hash;
    e->state = CODE_SEEN;
    e->used = ++code_uses;
    e->serial = ++code_fills;
    return nullptr;   // met for the first time: no tree yet
}

// Runs the tree of e, made for the text at *arg, as expr_code_run does.
[[gnu::always_inline]] static inline void entry_run(code_entry_rec *e, char_u **arg, tv_rec *rettv, int *ret)
{
    code_run_rec r{e->code, *arg, 0, nullptr, nullptr};
    ++e->busy;
    *ret = run_group(&r, &e->code->nodes[e->code->root], rettv);
    --e->busy;
    *arg += r.pos;
}

int expr_code_run(char_u **arg, tv_rec *rettv, int *ret)
{
    code_entry_rec *e = entry_for(*arg);
    if (e == nullptr || e->state == CODE_NONE)
        return 0;
    if (e->state == CODE_SEEN) {
        e->code = code_build(e->text);
        e->state = e->code != nullptr ? CODE_MADE : CODE_NONE;
        if (e->code == nullptr)
            return 0;
        expr_code_made[e - code_cache] = e->serial;
    }
    entry_run(e, arg, rettv, ret);
    return 1;
}

int expr_code_ref_take(const char_u *text, expr_code_ref_rec *ref)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(text));
    if (len == 0 || len > CODE_MAX_TEXT)
        return -1;
    uint32_t n = static_cast<uint32_t>(len);
    uint32_t hash = text_hash(text, n);
    code_entry_rec *set = &code_cache[(hash % CODE_SETS) * CODE_WAYS];
    for (int i = 0; i < CODE_WAYS; ++i) {
        code_entry_rec *e = &set[i];
        if (e->text == nullptr || e->hash != hash || e->len != n || std::memcmp(e->text, text, len) != 0)
            continue;
        if (e->state == CODE_NONE)
            return -1;
        if (e->state != CODE_MADE)
            return 0;
        ref->serial = e->serial;
        ref->slot = static_cast<uint32_t>(e - code_cache);
        return 1;
    }
    return 0;
}

int expr_eval_full_kept(char_u *arg, tv_rec *rettv, char_u **nextcmd, const expr_code_ref_rec *ref)
{
    code_entry_rec *e = &code_cache[ref->slot];
    assert(expr_code_ref_holds(ref) && e->state == CODE_MADE && e->serial == ref->serial
           && same_text(e->text, arg, e->len) && arg[e->len] == '\0');
    e->used = ++code_uses;
    char_u *p = arg;
    int ret;
    entry_run(e, &p, rettv, &ret);
    return expr_eval_whole_end(arg, p, ret, rettv, nextcmd, 1);
}

int expr_code_run_range(char_u **arg, tv_rec *rettv, int *ret, expr_range_rec *range)
{
    code_rec *code = code_build(*arg);
    if (code == nullptr)
        return 0;
    const code_node_rec *call = &code->nodes[code->nodes[code->root].first];
    if (call->kind != CODE_CALL || call->leader_count != 0 || call->name_len != 5
        || std::memcmp(code->pool + call->pool, "range", 5) != 0) {
        mem_free(code);
        return 0;
    }
    range->made = 0;
    code_run_rec r{code, *arg, 0, range, call};
    *ret = run_node(&r, code->root, rettv);
    *arg += r.pos;
    mem_free(code);
    return 1;
}

void expr_code_clear(void)
{
    for (code_entry_rec &e : code_cache)
        if (e.busy == 0)
            entry_clear(&e);
}
