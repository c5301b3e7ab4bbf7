// The linear-time scan in front of the backtracking engine: the literal
// text every match must contain, looked for with memchr/memmem before any
// attempt, and an automaton built from the node program that finds, in one
// pass over the line, the first column where a match can start. The
// engine is then run at that column only, so matches, groups, "\zs" and
// "\ze" stay the engine's own; lines without a match never reach it, which
// keeps patterns such as nested counted repeats from backtracking for ever.
// Patterns with back references, look-around, "\z" groups, line breaks or
// items that read other lines or the window have no automaton.
#include <cstring>

#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"

static uint32_t scan_next_id = 1;

// ---- The required literal ----

// Walks the nodes every match passes through from node on (up to stop or
// the end of the program) and keeps the longest literal met.
static void required_walk(char_u *node, char_u *stop, char_u **best, uint32_t *best_len, int depth)
{
    while (node != nullptr && node != stop && depth < 50) {
        int op = regex_op(node);
        char_u *next = regex_next_node(node);
        if (op == rxop_end || op == rxop_back)
            return;
        if (op == rxop_exact) {
            auto len = static_cast<uint32_t>(std::strlen(reinterpret_cast<char *>(regex_operand(node))));
            if (len > *best_len) {
                *best = regex_operand(node);
                *best_len = len;
            }
        } else if (op == rxop_branch) {
            // one alternative is walked into; a choice is passed over
            if (next == nullptr || regex_op(next) != rxop_branch) {
                node = regex_operand(node);
                continue;
            }
            while (next != nullptr && regex_op(next) == rxop_branch)
                next = regex_next_node(next);
        } else if (op == rxop_repeat_limits) {
            if (next == nullptr)
                return;
            int32_t lo = regex_get_u32(regex_operand(node)), hi = regex_get_u32(regex_operand(node) + 4);
            if (regex_op(next) >= rxop_repeat_complex && regex_op(next) <= rxop_repeat_complex + 9
                && (lo < hi ? lo : hi) > 0)
                required_walk(regex_operand(next), next, best, best_len, depth + 1);
            next = regex_next_node(next);
        }
        node = next;
    }
}

// The bytes equal to c ignoring case, as the node tests compare them.
static int fold_class(int c, uint8_t *out, int max)
{
    int n = 0;
    out[n++] = static_cast<uint8_t>(c);
    for (int b = 1; b < 256; ++b)
        if (b != c && case_lower_table[b] == case_lower_table[c & 0xFF]) {
            if (n == max)
                return max + 1;
            out[n++] = static_cast<uint8_t>(b);
        }
    return n;
}

// For matching that ignores case: the byte of the literal with the fewest
// forms (at most two) to look for.
static void required_fold_choice(regprog_rec *prog)
{
    int best_n = 3;
    prog->req_fold_count = 0;
    for (uint32_t i = 0; i < prog->req_len && best_n > 1; ++i) {
        uint8_t forms[2];
        int k = fold_class(prog->req_text[i], forms, 2);
        if (k < best_n) {
            best_n = k;
            prog->req_fold_at = i;
            prog->req_fold_count = static_cast<uint8_t>(k);
            std::memcpy(prog->req_fold_bytes, forms, static_cast<size_t>(k));
        }
    }
}

void regex_scan_prepare(regprog_rec *prog)
{
    prog->scan_id = scan_next_id++;
    prog->scan_slot = 0;
    if (scan_next_id == 0)
        scan_next_id = 1;
    prog->req_text = nullptr;
    prog->req_len = 0;
    if (prog->flags & REGPROG_NEWLINE)
        return;
    required_walk(regex_program(prog) + 1, nullptr, &prog->req_text, &prog->req_len, 0);
    required_fold_choice(prog);
    // A program of one alternative holding one literal and nothing else:
    // the literal found is where the match starts.
    char_u *node = regex_program(prog) + 1;
    char_u *next = regex_next_node(node);
    if (regex_op(node) == rxop_branch && (next == nullptr || regex_op(next) != rxop_branch))
        node = regex_operand(node);
    next = regex_next_node(node);
    if (prog->req_len > 0 && node == prog->req_text - 3 && next != nullptr && regex_op(next) == rxop_end)
        prog->flags = static_cast<uint16_t>(prog->flags | REGPROG_LITERAL);
}

int regex_scan_required(regprog_rec *prog, const char_u *line, int32_t col, int32_t line_len)
{
    if (prog->req_len == 0 || !regex_engine_state.regex_scan_enabled)
        return 1;
    const char *s = reinterpret_cast<const char *>(line + col);
    const char_u *lit = prog->req_text;
    uint32_t len = prog->req_len;
    if (!regex_engine_state.regex_ignore_case) {
        if (len == 1)
            return std::strchr(s, lit[0]) != nullptr;
        // With the line's length known the search reads only up to the
        // literal: each match of a long line costs no more than its gap.
        if (line_len >= col)
            return memmem(s, static_cast<size_t>(line_len - col), lit, len) != nullptr;
        return std::strstr(s, reinterpret_cast<const char *>(lit)) != nullptr;
    }
    // Ignoring case: look for a byte of the literal that has few forms,
    // then compare the whole literal around it. The search stops at the
    // first hit, so the rest of a long line is not measured.
    const char_u *start = line + col;
    uint32_t at = prog->req_fold_at;
    for (uint32_t i = 0; i < at; ++i)
        if (start[i] == NUL)
            return 0;
    const char fold_set[3] = {static_cast<char>(prog->req_fold_bytes[0]),
                              static_cast<char>(prog->req_fold_count == 2 ? prog->req_fold_bytes[1] : 0), 0};
    const char_u *p = start + at;
    for (;;) {
        const char_u *hit;
        if (prog->req_fold_count == 1 || prog->req_fold_count == 2) {
            hit = reinterpret_cast<const char_u *>(std::strpbrk(reinterpret_cast<const char *>(p), fold_set));
        } else {
            hit = p;
            while (*hit != NUL && !regex_bytes_equal(*hit, lit[at]))
                ++hit;
            if (*hit == NUL)
                hit = nullptr;
        }
        if (hit == nullptr)
            return 0;
        // the comparison stops at the string's NUL, which no literal holds
        if (regex_compare(lit, hit - at, static_cast<int>(len)) == 0)
            return 1;
        p = hit + 1;
    }
}

// ---- The automaton ----

// The most states and byte sets an automaton may have (each array stays
// one allocation); a pattern needing more (large counted repeats) is left
// to the engine alone.
static const int32_t SCAN_MAX_STATES = 2048;
static const int32_t SCAN_MAX_SETS = 1024;

enum : uint8_t {
    SCAN_BYTE,      // consumes a byte of its set
    SCAN_NODE,      // consumes a byte the node test accepts (option classes)
    SCAN_ASSERT,    // zero width: the node test at the position
    SCAN_SPLIT,     // to out and out1
    SCAN_JUMP,      // to out
    SCAN_MATCH,
};

struct scan_state_rec {
    int32_t kind;
    int32_t out, out1;      // SCAN_BYTE: out1 is the index of its byte set
    int32_t node;           // SCAN_NODE, SCAN_ASSERT: offset of the node in the program
};

// An automaton for one program and case rule, kept for the next calls.
struct scan_auto_rec {
    uint32_t id;            // scan_id of the program, 0: empty slot
    int16_t ignore_case;
    int16_t usable;         // 0: the program has no automaton
    uint32_t last_use;
    scan_state_rec *states;
    int32_t nstates, cap;
    uint8_t (*sets)[32];
    int32_t nsets, setcap;
    int32_t start;
    char_u *program;
    // simulation work space
    int32_t *cur_state, *cur_start, *next_state, *next_start, *stack;
    uint32_t *mark;
    uint32_t generation;
    // the lazily built deterministic automaton (see dfa_scan)
    int16_t dfa_ok;         // 1: only bytes, "^" and "$" in the states
    int32_t ndfa;
    int32_t **dfa_trans;    // per state: 256 successors, -1 not yet known
    int32_t **dfa_kernel;   // per state: its count of states, then the states
    uint8_t *dfa_flags;     // DFA_ bits
    int32_t *dfa_hash;      // open addressing, -1 empty
    int32_t dfa_init[2];    // the first state in a line's middle / at its start
    int16_t has_skip;       // 1: skip holds every byte a match can begin with
    uint8_t skip[32];
    int16_t first_count;    // 1 or 2: every match begins with one of first_bytes
    uint8_t first_bytes[2];
    int16_t eol_only;       // 1: a match can begin only at the end of a line
};

// The most states of the deterministic automaton; a pattern needing more
// goes on with the state-set simulation.
static const int32_t DFA_MAX = 1024;
static const int32_t DFA_HASH = 4096;
static const uint8_t DFA_ACCEPT = 1, DFA_EOL_KNOWN = 2, DFA_EOL_ACCEPT = 4;

// Automatons kept: enough for every pattern of a syntax block in use at
// one time, so that a line's items do not push each other's out.
static const int SCAN_CACHE = 64;
static scan_auto_rec scan_cache[SCAN_CACHE];
static uint32_t scan_clock;

// Building state: the program's loops being built and the jumps waiting
// for the node they lead back to.
struct scan_build_rec {
    scan_auto_rec *a;
    int failed;
    struct open_rec {
        char_u *node;
        int32_t state;
    } open[64];
    int nopen;
    open_rec pending[64];
    int npending;
    char_u *repeat_end;     // the complex repeat whose body is being built
};

static int32_t new_state(scan_build_rec *b, uint8_t kind, int32_t out, int32_t out1)
{
    scan_auto_rec *a = b->a;
    if (b->failed || a->nstates >= SCAN_MAX_STATES) {
        b->failed = 1;
        return 0;
    }
    if (a->nstates == a->cap) {
        int32_t cap = a->cap ? (a->cap * 2 < SCAN_MAX_STATES ? a->cap * 2 : SCAN_MAX_STATES) : 64;
        auto *ns = static_cast<scan_state_rec *>(lalloc(static_cast<uint32_t>(cap * sizeof(scan_state_rec)), 1));
        if (ns == nullptr) {
            b->failed = 1;
            return 0;
        }
        if (a->nstates > 0)
            std::memcpy(ns, a->states, static_cast<size_t>(a->nstates) * sizeof(scan_state_rec));
        mem_free(a->states);
        a->states = ns;
        a->cap = cap;
    }
    scan_state_rec *s = &a->states[a->nstates];
    s->kind = kind;
    s->out = out;
    s->out1 = out1;
    s->node = -1;
    return a->nstates++;
}

// The index of a byte set equal to set, added when new.
static int32_t add_set(scan_build_rec *b, const uint8_t *set)
{
    scan_auto_rec *a = b->a;
    if (b->failed)
        return 0;
    for (int32_t i = 0; i < a->nsets; ++i)
        if (std::memcmp(a->sets[i], set, 32) == 0)
            return i;
    if (a->nsets == SCAN_MAX_SETS) {
        b->failed = 1;
        return 0;
    }
    if (a->nsets == a->setcap) {
        int32_t cap = a->setcap ? (a->setcap * 2 < SCAN_MAX_SETS ? a->setcap * 2 : SCAN_MAX_SETS) : 16;
        auto *ns = static_cast<uint8_t(*)[32]>(lalloc(static_cast<uint32_t>(cap * 32), 1));
        if (ns == nullptr) {
            b->failed = 1;
            return 0;
        }
        if (a->nsets > 0)
            std::memcpy(ns, a->sets, static_cast<size_t>(a->nsets) * 32);
        mem_free(a->sets);
        a->sets = ns;
        a->setcap = cap;
    }
    std::memcpy(a->sets[a->nsets], set, 32);
    return a->nsets++;
}

static void set_bit(uint8_t *set, int c) { set[c >> 3] = static_cast<uint8_t>(set[c >> 3] | (1 << (c & 7))); }

// A state consuming one byte the single-character node accepts.
static int32_t byte_state(scan_build_rec *b, char_u *node, const char_u *exact, int32_t next)
{
    int op = regex_op(node);
    if (op == rxop_ident || op == rxop_ident_nd || op == rxop_keyword || op == rxop_keyword_nd
        || op == rxop_fname || op == rxop_fname_nd || op == rxop_print || op == rxop_print_nd) {
        int32_t s = new_state(b, SCAN_NODE, next, -1);
        if (!b->failed)
            b->a->states[s].node = static_cast<int32_t>(node - b->a->program);
        return s;
    }
    uint8_t set[32] = {};
    if (exact != nullptr) {
        for (int c = 1; c < 256; ++c)
            if (regex_bytes_equal(*exact, c))
                set_bit(set, c);
        return new_state(b, SCAN_BYTE, next, add_set(b, set));
    }
    // Every byte the node test accepts, tried one at a time.
    char_u text[2] = {0, 0};
    const char_u *save_input = regex_engine_state.regex_input;
    for (int c = 1; c < 256; ++c) {
        text[0] = static_cast<char_u>(c);
        regex_engine_state.regex_input = text;
        if (regex_node_test(node) && regex_engine_state.regex_input == text + 1)
            set_bit(set, c);
    }
    regex_engine_state.regex_input = save_input;
    return new_state(b, SCAN_BYTE, next, add_set(b, set));
}

static int32_t build_seq(scan_build_rec *b, char_u *node, char_u *stop, int32_t next, int depth);

// The node after the construct that starts at node, in its sequence.
static char_u *construct_end(char_u *node)
{
    int op = regex_op(node);
    char_u *next = regex_next_node(node);
    if (op == rxop_branch) {
        while (next != nullptr && regex_op(next) == rxop_branch)
            next = regex_next_node(next);
        return next;
    }
    if (op == rxop_repeat_limits && next != nullptr)
        return regex_next_node(next);
    return next;
}

// Builds min..max repetitions of a body (built by the callback each time)
// before next; max REGEX_UNLIMITED loops.
template <typename F> static int32_t build_repeat(scan_build_rec *b, int32_t lo, int32_t hi, int32_t next, F body)
{
    int32_t mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
    if (mn < 0)
        mn = 0;
    if (mn > SCAN_MAX_STATES || (mx != REGEX_UNLIMITED && mx > SCAN_MAX_STATES)) {
        b->failed = 1;
        return 0;
    }
    int32_t cont = next;
    if (mx == REGEX_UNLIMITED) {
        int32_t loop = new_state(b, SCAN_SPLIT, -1, next);
        if (b->failed)
            return 0;
        int32_t in = body(loop);
        b->a->states[loop].out = in;
        cont = loop;
    } else {
        for (int32_t k = mx - mn; k > 0 && !b->failed; --k) {
            int32_t in = body(cont);
            cont = new_state(b, SCAN_SPLIT, in, next);
        }
    }
    for (int32_t k = 0; k < mn && !b->failed; ++k)
        cont = body(cont);
    return cont;
}

// Builds one construct of a sequence, continuing at next.
static int32_t build_item(scan_build_rec *b, char_u *node, int32_t next, int depth)
{
    int op = regex_op(node);
    if (depth > 200) {
        b->failed = 1;
        return 0;
    }
    if (op == rxop_back) {
        char_u *target = regex_next_node(node);
        if (target == b->repeat_end)
            return next;
        for (int i = b->nopen - 1; i >= 0; --i)
            if (b->open[i].node == target)
                return b->open[i].state;
        // a loop back to a construct earlier in this sequence
        if (b->npending == 64) {
            b->failed = 1;
            return 0;
        }
        int32_t j = new_state(b, SCAN_JUMP, -1, -1);
        b->pending[b->npending++] = {target, j};
        return j;
    }
    if (op == rxop_branch) {
        char_u *after = construct_end(node);
        if (b->nopen == 64) {
            b->failed = 1;
            return 0;
        }
        int32_t first = new_state(b, SCAN_JUMP, -1, -1);
        b->open[b->nopen++] = {node, first};
        int32_t alts[256];
        int k = 0;
        for (char_u *br = node; br != nullptr && regex_op(br) == rxop_branch && !b->failed;
             br = regex_next_node(br)) {
            if (k == 256) {
                b->failed = 1;
                break;
            }
            alts[k++] = build_seq(b, regex_operand(br), after, next, depth + 1);
        }
        int32_t cont = k > 0 ? alts[k - 1] : next;
        for (int i = k - 2; i >= 0 && !b->failed; --i)
            cont = new_state(b, SCAN_SPLIT, alts[i], cont);
        if (!b->failed)
            b->a->states[first].out = cont;
        --b->nopen;
        return first;
    }
    if (op == rxop_exact) {
        const char_u *t = regex_operand(node);
        size_t len = std::strlen(reinterpret_cast<const char *>(t));
        if (len == 0) {
            // an empty previous substitute string: the end of the line
            int32_t s = new_state(b, SCAN_ASSERT, next, -1);
            if (!b->failed)
                b->a->states[s].node = static_cast<int32_t>(node - b->a->program);
            return s;
        }
        int32_t cont = next;
        for (size_t i = len; i-- > 0 && !b->failed;)
            cont = byte_state(b, node, t + i, cont);
        return cont;
    }
    if (op == rxop_star || op == rxop_plus) {
        char_u *x = regex_operand(node);
        return build_repeat(b, op == rxop_star ? 0 : 1, REGEX_UNLIMITED, next, [&](int32_t n) {
            return regex_op(x) == rxop_exact ? byte_state(b, x, regex_operand(x), n) : byte_state(b, x, nullptr, n);
        });
    }
    if (op == rxop_repeat_limits) {
        char_u *r = regex_next_node(node);
        if (r == nullptr) {
            b->failed = 1;
            return 0;
        }
        int32_t lo = regex_get_u32(regex_operand(node)), hi = regex_get_u32(regex_operand(node) + 4);
        if (regex_op(r) == rxop_repeat_simple) {
            char_u *x = regex_operand(r);
            return build_repeat(b, lo, hi, next, [&](int32_t n) {
                return regex_op(x) == rxop_exact ? byte_state(b, x, regex_operand(x), n)
                                                 : byte_state(b, x, nullptr, n);
            });
        }
        if (regex_op(r) < rxop_repeat_complex || regex_op(r) > rxop_repeat_complex + 9) {
            b->failed = 1;
            return 0;
        }
        return build_repeat(b, lo, hi, next, [&](int32_t n) {
            char_u *save = b->repeat_end;
            b->repeat_end = r;
            int32_t in = build_seq(b, regex_operand(r), nullptr, n, depth + 1);
            b->repeat_end = save;
            return in;
        });
    }
    if ((op >= rxop_open && op <= rxop_close + 9) || op == rxop_nopen || op == rxop_nclose || op == rxop_empty)
        return next;
    switch (op) {
    case rxop_bol:
    case rxop_eol:
    case rxop_bof:
    case rxop_eof:
    case rxop_bow:
    case rxop_eow:
    case rxop_lnum:
    case rxop_col: {
        int32_t s = new_state(b, SCAN_ASSERT, next, -1);
        if (!b->failed)
            b->a->states[s].node = static_cast<int32_t>(node - b->a->program);
        return s;
    }
    case rxop_any:
    case rxop_any_of:
    case rxop_any_but:
        return byte_state(b, node, nullptr, next);
    default:
        if (op >= rxop_ident && op <= rxop_nonupper)
            return byte_state(b, node, nullptr, next);
        // back references, look-around, line breaks, "\z" groups, the
        // cursor, marks, screen columns, the Visual area
        b->failed = 1;
        return 0;
    }
}

// Builds the sequence from node up to stop (or its end) before next.
static int32_t build_seq(scan_build_rec *b, char_u *node, char_u *stop, int32_t next, int depth)
{
    char_u *items[256];
    int n = 0;
    while (node != nullptr && node != stop && !b->failed) {
        int op = regex_op(node);
        if (op == rxop_end)
            break;
        if (n == 256) {
            b->failed = 1;
            return 0;
        }
        items[n++] = node;
        if (op == rxop_back)
            break;
        node = construct_end(node);
    }
    int32_t cont = next;
    while (n-- > 0 && !b->failed) {
        cont = build_item(b, items[n], cont, depth + 1);
        // jumps back to this construct lead to what was just built
        for (int i = 0; i < b->npending;)
            if (b->pending[i].node == items[n]) {
                b->a->states[b->pending[i].state].out = cont;
                b->pending[i] = b->pending[--b->npending];
            } else {
                ++i;
            }
    }
    return cont;
}

static void scan_free(scan_auto_rec *a)
{
    mem_free(a->states);
    mem_free(a->sets);
    mem_free(a->cur_state);
    mem_free(a->cur_start);
    mem_free(a->next_state);
    mem_free(a->next_start);
    mem_free(a->stack);
    mem_free(a->mark);
    for (int32_t i = 0; i < a->ndfa; ++i) {
        mem_free(a->dfa_trans[i]);
        mem_free(a->dfa_kernel[i]);
    }
    mem_free(a->dfa_trans);
    mem_free(a->dfa_kernel);
    mem_free(a->dfa_flags);
    mem_free(a->dfa_hash);
    std::memset(a, 0, sizeof *a);
}

// The automaton of the program under the current case rule, NULL when it
// has none.
static scan_auto_rec *scan_get(regprog_rec *prog)
{
    ++scan_clock;
    scan_auto_rec *slot = &scan_cache[prog->scan_slot < SCAN_CACHE ? prog->scan_slot : 0];
    if (slot->id == prog->scan_id && slot->ignore_case == regex_engine_state.regex_ignore_case) {
        slot->last_use = scan_clock;
        return slot->usable ? slot : nullptr;
    }
    slot = &scan_cache[0];
    for (auto &a : scan_cache) {
        if (a.id == prog->scan_id && a.ignore_case == regex_engine_state.regex_ignore_case) {
            a.last_use = scan_clock;
            prog->scan_slot = static_cast<uint32_t>(&a - scan_cache);
            return a.usable ? &a : nullptr;
        }
        if (a.last_use < slot->last_use)
            slot = &a;
    }
    prog->scan_slot = static_cast<uint32_t>(slot - scan_cache);
    scan_free(slot);
    ++regex_engine_state.regex_scan_builds;
    slot->id = prog->scan_id;
    slot->ignore_case = regex_engine_state.regex_ignore_case;
    slot->last_use = scan_clock;
    if (prog->flags & REGPROG_NEWLINE || prog->zgroup_use != 0)
        return nullptr;
    scan_build_rec b{};
    b.a = slot;
    slot->program = regex_program(prog);
    int32_t match = new_state(&b, SCAN_MATCH, -1, -1);
    slot->start = build_seq(&b, regex_program(prog) + 1, nullptr, match, 0);
    if (b.failed || b.npending != 0) {
        scan_free(slot);
        slot->id = prog->scan_id;
        slot->ignore_case = regex_engine_state.regex_ignore_case;
        slot->last_use = scan_clock;
        return nullptr;
    }
    auto n = static_cast<uint32_t>(slot->nstates) * static_cast<uint32_t>(sizeof(int32_t));
    slot->cur_state = static_cast<int32_t *>(lalloc(n, 1));
    slot->cur_start = static_cast<int32_t *>(lalloc(n, 1));
    slot->next_state = static_cast<int32_t *>(lalloc(n, 1));
    slot->next_start = static_cast<int32_t *>(lalloc(n, 1));
    // a closure pushes at most two successors of every state it visits
    slot->stack = static_cast<int32_t *>(lalloc(2 * n + 2 * static_cast<uint32_t>(sizeof(int32_t)), 1));
    slot->mark = static_cast<uint32_t *>(lalloc(n, 1));
    if (slot->cur_state == nullptr || slot->cur_start == nullptr || slot->next_state == nullptr
        || slot->next_start == nullptr || slot->stack == nullptr || slot->mark == nullptr)
        return nullptr;
    std::memset(slot->mark, 0, n);
    slot->generation = 0;
    slot->usable = 1;
    slot->dfa_ok = 1;
    for (int32_t i = 0; i < slot->nstates; ++i) {
        const scan_state_rec *st = &slot->states[i];
        if (st->kind == SCAN_NODE
            || (st->kind == SCAN_ASSERT && regex_op(slot->program + st->node) != rxop_bol
                && regex_op(slot->program + st->node) != rxop_eol))
            slot->dfa_ok = 0;
    }
    slot->dfa_init[0] = slot->dfa_init[1] = -1;
    // the bytes a match can begin with, to pass over the others
    if (prog->has_start_set) {
        std::memcpy(slot->skip, prog->start_set, sizeof slot->skip);
        slot->has_skip = 1;
    } else if (prog->first_char != 0) {
        std::memset(slot->skip, 0, sizeof slot->skip);
        int k = 0;
        for (int c = 1; c < 256; ++c)
            if (regex_bytes_equal(prog->first_char, c)) {
                set_bit(slot->skip, c);
                if (k < 2)
                    slot->first_bytes[k] = static_cast<uint8_t>(c);
                ++k;
            }
        slot->has_skip = 1;
        slot->first_count = static_cast<int16_t>(k <= 2 ? k : 0);
    }
    slot->eol_only = 0;
    if (slot->has_skip && slot->skip[0] == 1) {
        slot->eol_only = 1;
        for (size_t i = 1; i < sizeof slot->skip; ++i)
            if (slot->skip[i] != 0)
                slot->eol_only = 0;
    }
    return slot;
}

// ---- The deterministic automaton ----
//
// Its states are sets of automaton states after their closure: the states
// that consume a byte and the "$" tests waiting for the end of the line.
// Every state includes a new match starting at that column, so the scan
// from col accepts as soon as some match from col on has ended, and at the
// end of the line when a waiting "$" leads to the end of the pattern.

static void next_generation(scan_auto_rec *a)
{
    if (++a->generation == 0) {
        std::memset(a->mark, 0, static_cast<size_t>(a->nstates) * sizeof(uint32_t));
        a->generation = 1;
    }
}

// Where a closure is taken: for the state-set simulation a column of the
// line, where the node tests decide; for the deterministic automaton only
// whether it is the start or the end of the line.
struct scan_where_rec {
    const char_u *line;     // NULL: the deterministic automaton
    int32_t pos;
    int bol, eol;
};

// Follows the seeds through the states that consume nothing (the states
// already marked in this generation are not taken again) and appends the
// states reached that consume a byte, and for the deterministic automaton
// the "$" tests left waiting, to out[n..]; the new length. *matched when the
// end of the pattern was reached.
static int32_t scan_closure(scan_auto_rec *a, const int32_t *seeds, int32_t nseeds, const scan_where_rec *w,
                            int32_t *out, int32_t n, int *matched)
{
    int32_t sp = 0;
    *matched = 0;
    for (int32_t i = nseeds; i-- > 0;)
        a->stack[sp++] = seeds[i];
    while (sp > 0) {
        int32_t s = a->stack[--sp];
        if (s < 0 || a->mark[s] == a->generation)
            continue;
        a->mark[s] = a->generation;
        const scan_state_rec *st = &a->states[s];
        switch (st->kind) {
        case SCAN_MATCH:
            *matched = 1;
            break;
        case SCAN_JUMP:
            a->stack[sp++] = st->out;
            break;
        case SCAN_SPLIT:
            // out1 is pushed first so that out is followed first
            a->stack[sp++] = st->out1;
            a->stack[sp++] = st->out;
            break;
        case SCAN_ASSERT:
            if (w->line != nullptr) {
                regex_engine_state.regex_input = w->line + w->pos;
                if (regex_node_test(a->program + st->node))
                    a->stack[sp++] = st->out;
            } else if (regex_op(a->program + st->node) == rxop_bol) {
                if (w->bol)
                    a->stack[sp++] = st->out;
            } else if (w->eol) {
                a->stack[sp++] = st->out;
            } else {
                out[n++] = s;
            }
            break;
        default:
            out[n++] = s;
            break;
        }
    }
    return n;
}

// The closure for the deterministic automaton into a->next_state, sorted;
// its length.
static int32_t dfa_closure(scan_auto_rec *a, const int32_t *seeds, int32_t nseeds, int bol, int eol, int *matched)
{
    next_generation(a);
    scan_where_rec w = {nullptr, 0, bol, eol};
    int32_t n = scan_closure(a, seeds, nseeds, &w, a->next_state, 0, matched);
    // insertion sort: the sets are small
    for (int32_t i = 1; i < n; ++i) {
        int32_t v = a->next_state[i], j = i;
        for (; j > 0 && a->next_state[j - 1] > v; --j)
            a->next_state[j] = a->next_state[j - 1];
        a->next_state[j] = v;
    }
    return n;
}

// The DFA state of the set in a->next_state (added when new); -1 when the
// automaton is full or memory ran out.
static int32_t dfa_state(scan_auto_rec *a, int32_t n, int matched)
{
    if (a->dfa_hash == nullptr) {
        a->dfa_hash = static_cast<int32_t *>(lalloc(DFA_HASH * sizeof(int32_t), 1));
        a->dfa_trans = static_cast<int32_t **>(lalloc(DFA_MAX * sizeof(int32_t *), 1));
        a->dfa_kernel = static_cast<int32_t **>(lalloc(DFA_MAX * sizeof(int32_t *), 1));
        a->dfa_flags = static_cast<uint8_t *>(lalloc(DFA_MAX, 1));
        if (a->dfa_hash == nullptr || a->dfa_trans == nullptr || a->dfa_kernel == nullptr || a->dfa_flags == nullptr) {
            a->dfa_ok = 0;
            return -1;
        }
        std::memset(a->dfa_hash, 0xFF, DFA_HASH * sizeof(int32_t));
    }
    uint32_t h = 2166136261u ^ static_cast<uint32_t>(matched);
    for (int32_t i = 0; i < n; ++i)
        h = (h ^ static_cast<uint32_t>(a->next_state[i])) * 16777619u;
    uint32_t slot = h % DFA_HASH;
    for (;; slot = (slot + 1) % DFA_HASH) {
        int32_t d = a->dfa_hash[slot];
        if (d < 0)
            break;
        const int32_t *k = a->dfa_kernel[d];
        if (k[0] == n && ((a->dfa_flags[d] & DFA_ACCEPT) != 0) == (matched != 0)
            && std::memcmp(k + 1, a->next_state, static_cast<size_t>(n) * sizeof(int32_t)) == 0)
            return d;
    }
    if (a->ndfa == DFA_MAX)
        return -1;
    auto *trans = static_cast<int32_t *>(lalloc(256 * sizeof(int32_t), 1));
    auto *kernel = static_cast<int32_t *>(lalloc(static_cast<uint32_t>((n + 1) * sizeof(int32_t)), 1));
    if (trans == nullptr || kernel == nullptr) {
        mem_free(trans);
        mem_free(kernel);
        return -1;
    }
    std::memset(trans, 0xFF, 256 * sizeof(int32_t));
    kernel[0] = n;
    std::memcpy(kernel + 1, a->next_state, static_cast<size_t>(n) * sizeof(int32_t));
    int32_t d = a->ndfa++;
    a->dfa_trans[d] = trans;
    a->dfa_kernel[d] = kernel;
    a->dfa_flags[d] = matched ? DFA_ACCEPT : 0;
    a->dfa_hash[slot] = d;
    return d;
}

// The successor of DFA state d on the byte c, -1 when it cannot be made.
static int32_t dfa_step(scan_auto_rec *a, int32_t d, int c)
{
    const int32_t *k = a->dfa_kernel[d];
    int32_t nseeds = 0;
    for (int32_t i = 1; i <= k[0]; ++i) {
        const scan_state_rec *st = &a->states[k[i]];
        if (st->kind == SCAN_BYTE && ((a->sets[st->out1][c >> 3] >> (c & 7)) & 1))
            a->cur_state[nseeds++] = st->out;
    }
    a->cur_state[nseeds++] = a->start;
    int matched;
    int32_t n = dfa_closure(a, a->cur_state, nseeds, 0, 0, &matched);
    int32_t nd = dfa_state(a, n, matched);
    if (nd >= 0)
        a->dfa_trans[d][c] = nd;
    return nd;
}

// Whether the waiting "$" tests of DFA state d lead to the end of the
// pattern at the end of the line (bol: the line is empty).
static int dfa_eol_accepts(scan_auto_rec *a, int32_t d, int bol)
{
    if (!bol && (a->dfa_flags[d] & DFA_EOL_KNOWN))
        return (a->dfa_flags[d] & DFA_EOL_ACCEPT) != 0;
    const int32_t *k = a->dfa_kernel[d];
    int32_t nseeds = 0;
    for (int32_t i = 1; i <= k[0]; ++i)
        if (a->states[k[i]].kind == SCAN_ASSERT)
            a->cur_state[nseeds++] = a->states[k[i]].out;
    int matched = 0;
    if (nseeds > 0)
        dfa_closure(a, a->cur_state, nseeds, bol, 1, &matched);
    if (!bol)
        a->dfa_flags[d] = static_cast<uint8_t>(a->dfa_flags[d] | DFA_EOL_KNOWN | (matched ? DFA_EOL_ACCEPT : 0));
    return matched;
}

// Whether a match can start in the line at or after col: 1 yes, 0 no, -1
// not known (the automaton grew too large).
static int dfa_scan(scan_auto_rec *a, const char_u *line, int32_t col)
{
    int bol = col == 0;
    int32_t d = a->dfa_init[bol];
    if (d < 0) {
        int matched;
        int32_t n = dfa_closure(a, &a->start, 1, bol, 0, &matched);
        d = dfa_state(a, n, matched);
        if (d < 0)
            return -1;
        a->dfa_init[bol] = d;
    }
    const char_u *p = line + col;
    for (;;) {
        if (a->dfa_flags[d] & DFA_ACCEPT)
            return 1;
        int c = *p;
        if (c == NUL)
            return dfa_eol_accepts(a, d, p == line);
        int32_t nd = a->dfa_trans[d][c];
        if (nd < 0 && (nd = dfa_step(a, d, c)) < 0)
            return -1;
        d = nd;
        ++p;
    }
}

int32_t regex_scan_start(regprog_rec *prog, const char_u *line, int32_t col, colnr_t max_col)
{
    if (!regex_engine_state.regex_scan_enabled)
        return -2;
    if ((prog->flags & REGPROG_LITERAL) && !regex_engine_state.regex_ignore_case) {
        const char *s = reinterpret_cast<const char *>(line + col);
        const char *hit;
        if (max_col > 0) {
            // only a match starting before max_col counts: the rest of a
            // long line is not read
            if (col >= max_col)
                return -1;
            size_t n = strnlen(s, static_cast<size_t>(max_col - col) + prog->req_len - 1);
            hit = static_cast<const char *>(memmem(s, n, prog->req_text, prog->req_len));
        } else if (int32_t known = regex_engine_state.regex_lnum == 0
                                       ? regex_engine_state.regex_first_len
                                       : -1;
                   known >= col && prog->req_len > 1) {
            // the line's length is known: the search reads up to the hit only
            hit = static_cast<const char *>(memmem(s, static_cast<size_t>(known - col), prog->req_text, prog->req_len));
        } else {
            hit = prog->req_len == 1 ? std::strchr(s, prog->req_text[0])
                                     : std::strstr(s, reinterpret_cast<const char *>(prog->req_text));
        }
        if (hit == nullptr)
            return -1;
        auto pos = static_cast<int32_t>(reinterpret_cast<const char_u *>(hit) - line);
        return max_col > 0 && pos >= max_col ? -1 : pos;
    }
    scan_auto_rec *a = scan_get(prog);
    if (a == nullptr)
        return -2;
    // Most lines have no match: the deterministic automaton tells it at a
    // table look-up per byte.
    if (a->dfa_ok && max_col <= 0 && dfa_scan(a, line, col) == 0)
        return -1;
    const uint8_t *start_set = a->has_skip ? a->skip : nullptr;
    const char first_set[3] = {static_cast<char>(a->first_count > 0 ? a->first_bytes[0] : 0),
                              static_cast<char>(a->first_count == 2 ? a->first_bytes[1] : 0), 0};
    int32_t ncur = 0, best = -1;
    int32_t *cs = a->cur_state, *cst = a->cur_start, *ns = a->next_state, *nst = a->next_start;
    for (int32_t pos = col;; ++pos) {
        int c = line[pos];
        // nothing under way and no match may start any more: the rest of
        // the line is not read
        if (ncur == 0 && best < 0 && max_col > 0 && pos >= max_col)
            return -1;
        if (ncur == 0 && best < 0 && a->eol_only) {
            // a match can begin only at the end of the line; a line longer
            // than max_col is read no further
            size_t room = max_col > 0 ? static_cast<size_t>(max_col - pos) : SIZE_MAX;
            pos += static_cast<int32_t>(strnlen(reinterpret_cast<const char *>(line + pos), room));
            if (max_col > 0 && pos >= max_col)
                return -1;
            c = NUL;
        } else if (ncur == 0 && best < 0 && a->first_count > 0) {
            // nothing under way: on to the next byte a match begins with
            const char_u *hit;
            if (a->first_count == 1)
                hit = reinterpret_cast<const char_u *>(
                    std::strchr(reinterpret_cast<const char *>(line + pos), a->first_bytes[0]));
            else
                hit = reinterpret_cast<const char_u *>(std::strpbrk(reinterpret_cast<const char *>(line + pos), first_set));
            if (hit == nullptr)
                return -1;
            pos = static_cast<int32_t>(hit - line);
            if (max_col > 0 && pos >= max_col)
                return -1;
            c = *hit;
        } else if (ncur == 0 && best < 0 && start_set != nullptr) {
            // nothing under way: pass over bytes no match begins with
            while (c != NUL && !(start_set[c >> 3] & (1 << (c & 7))) && (max_col <= 0 || pos < max_col))
                c = line[++pos];
            if (max_col > 0 && pos >= max_col)
                return -1;
        }
        next_generation(a);
        // the states under way keep their place (earlier starts first) ...
        int32_t n = 0;
        for (int32_t i = 0; i < ncur; ++i) {
            if (a->mark[cs[i]] == a->generation)
                continue;
            a->mark[cs[i]] = a->generation;
            ns[n] = cs[i];
            nst[n++] = cst[i];
        }
        // ... and a match may start here, unless one started earlier
        if (best < 0 && (max_col <= 0 || pos < max_col)) {
            int32_t before = n;
            scan_where_rec w = {line, pos, 0, 0};
            int matched;
            n = scan_closure(a, &a->start, 1, &w, ns, n, &matched);
            for (int32_t i = before; i < n; ++i)
                nst[i] = pos;
            if (matched) {
                best = pos;
                n = before;   // later starts cannot win
            }
        }
        if (c == NUL || (n == 0 && best >= 0))
            return best;
        // consume the byte
        next_generation(a);
        ncur = 0;
        for (int32_t i = 0; i < n; ++i) {
            scan_state_rec *st = &a->states[ns[i]];
            int ok;
            if (st->kind == SCAN_BYTE) {
                ok = (a->sets[st->out1][c >> 3] >> (c & 7)) & 1;
            } else {
                regex_engine_state.regex_input = line + pos;
                ok = regex_node_test(a->program + st->node);
            }
            if (!ok || (best >= 0 && nst[i] >= best))
                continue;
            scan_where_rec w = {line, pos + 1, 0, 0};
            int matched;
            int32_t from = ncur;
            ncur = scan_closure(a, &st->out, 1, &w, cs, ncur, &matched);
            for (int32_t k = from; k < ncur; ++k)
                cst[k] = nst[i];
            if (matched) {
                // the earliest start under way has matched: later ones lose
                best = nst[i];
                int32_t keep = 0;
                for (int32_t k = 0; k < ncur; ++k)
                    if (cst[k] < best)
                        cs[keep] = cs[k], cst[keep++] = cst[k];
                ncur = keep;
            }
        }
        if (ncur == 0 && best >= 0)
            return best;
    }
}
