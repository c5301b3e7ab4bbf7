// The backtracking engine: walks a node program from one start position
// without recursion.  Every choice point is an item on an explicit stack
// whose size 'maxmempattern' bounds.
#include <cstring>

#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"

// A saved position: relative line and byte column, and the length of the
// loop-position list at the time.
struct rx_save_rec {
    // The line is relative and the column is a byte offset, not a pointer, so a saved position
    // stays usable after the line text has been fetched again.
    linenr_t lnum;
    int32_t col;
    // Going back to a position also cuts the loop-position list to this length, which forgets the
    // passes made after the save.
    int32_t backpos_count;
};

// Item kinds.
enum : int16_t {
    rxs_plain_group = 0, rxs_group_open, rxs_group_close, rxs_zgroup_open, rxs_zgroup_close,
    rxs_branch, rxs_repeat_more, rxs_repeat_longer, rxs_repeat_shorter, rxs_lookahead,
    rxs_behind_first, rxs_behind_scan, rxs_star_greedy, rxs_star_lazy,
    rxs_brace_undo,   // a complex repeat's count to put back when backtracking
};

// Status of the walk.
enum { rxr_fail = 1, rxr_continue, rxr_break, rxr_match, rxr_nomatch };

// The state decides which fields hold something. A push sets state, node, number and snapshot, and
// the code that pushed the item fills in the rest, so position, count and old group values must
// not be read for a state that did not store them.
struct rx_stack_item_rec {
    int16_t state;
    int16_t number;          // group number, repeat number or look-around opcode
    char_u *node;            // the node that pushed it
    rx_save_rec save;        // a position
    const char_u *old_ptr;   // group items: the old start or end (single line)
    regmatch_pos_rec old_pos;   // the same in multi-line mode
    int16_t brace_count;     // complex repeats: the count when pushed
    int32_t snapshot;        // look-arounds: the group snapshot, -1 none
};

// Directly below a single-character repeat item.
struct rx_star_rec {
    // Zero means that the byte after the repeat is unknown, so no position can be ruled out by
    // looking at one byte.
    int16_t next_byte;
    int16_t next_byte_other_case;
    int32_t count;
    // These are the limits as written in the program. When minimum is larger than maximum the
    // repeat is lazy, and the two have swapped roles: maximum is then the lower limit and minimum
    // the upper one.
    int32_t minimum;
    int32_t maximum;
};

// Directly below a look-behind item.
struct rx_behind_rec {
    // The position reached by the text after the look-behind. It is filled in when that text has
    // matched, not when the slot is reserved.
    rx_save_rec after;
    // Look-behinds can nest and share one static end position, so the outer value waits here until
    // the inner one is decided.
    rx_save_rec saved_behind_pos;
};

// One stack holds both the items and their extra records. Nothing in a slot tells which member is
// in use; that follows from the state of the item directly above, so a record and its item must be
// pushed and popped together.
union rx_slot {
    rx_stack_item_rec item;
    rx_star_rec star;
    rx_behind_rec behind;
};

// Every item, extra record and loop position counts this many bytes
// towards 'maxmempattern'.
constexpr int32_t RX_SLOT_COST = 16;

// A growing array kept in segments, so that items never move; only
// 'maxmempattern' bounds the engine's memory.
struct rx_segarray_rec {
    // Growing replaces this table of pointers but not the segments themselves, so a pointer to an
    // item stays good across later pushes.
    char **segs;          // the segments
    int32_t seg_count;    // segments allocated
    int32_t seg_room;     // entries of segs
    int32_t len;          // items in use
    uint32_t item_size;
    int32_t per_seg;      // items per segment
};

static void *seg_item(rx_segarray_rec *a, int32_t i)
{
    // With 1024 items per segment, index 2050 is found in segment 2 at place 2.
    return a->segs[i / a->per_seg] + static_cast<size_t>(i % a->per_seg) * a->item_size;
}

// A new item at the end, or NULL when out of memory.
static void *seg_push(rx_segarray_rec *a)
{
    // Segments left from an earlier, deeper use are filled again before a new one is allocated,
    // because lowering the length does not free anything.
    if (a->len >= a->seg_count * a->per_seg) {
        if (a->seg_count >= a->seg_room) {
            // The table grows by 16 entries at a time. The old table is released after its
            // pointers have been copied, and when the allocation fails the array is left as it
            // was.
            int32_t room = a->seg_room + 16;
            auto *t = static_cast<char **>(lalloc(static_cast<uint32_t>(room * sizeof(char *)), 1));
            if (t == nullptr)
                return nullptr;
            if (a->seg_count > 0)
                std::memcpy(t, a->segs, static_cast<size_t>(a->seg_count) * sizeof(char *));
            mem_free(a->segs);
            a->segs = t;
            a->seg_room = room;
        }
        auto *seg = static_cast<char *>(lalloc(static_cast<uint32_t>(a->per_seg) * a->item_size, 1));
        if (seg == nullptr)
            return nullptr;
        a->segs[a->seg_count++] = seg;
    }
    return seg_item(a, a->len++);
}

// Empties the array, keeping its first segment for the next match.
static void seg_reset(rx_segarray_rec *a)
{
    for (int32_t i = 1; i < a->seg_count; ++i)
        mem_free(a->segs[i]);
    // The test keeps an array that has no segment yet at zero; setting one there would make the
    // next push use a segment that does not exist.
    if (a->seg_count > 1)
        a->seg_count = 1;
    a->len = 0;
}

// The loop positions: one record per pass through an rxop_back node, the
// newest last; restoring a position drops the records made after it, so
// that a pass compares with the previous pass on the same path.
struct rx_backpos_rec {
    char_u *node;
    rx_save_rec pos;
};

// The groups as they were when a look-behind or a negative look-ahead was
// entered: the text after a look-behind is matched first and its items are
// gone when the look-behind then fails, and the groups of a negative
// look-ahead that matched must not survive it.
struct rx_groups_rec {
    // In single-line mode the pointer arrays for the plain groups are filled, in multi-line mode
    // the position arrays. The z arrays are copied in both forms whatever the mode.
    const char_u *start_ptr[10], *end_ptr[10], *zstart_ptr[10], *zend_ptr[10];
    regmatch_pos_rec start_pos[10], end_pos[10], zstart_pos[10], zend_pos[10];
    // The flags for a pending clear belong to the snapshot: putting groups back without them could
    // leave the arrays and the flags in disagreement.
    int16_t need_clear, need_clear_z;
};

// The arrays are static, so one run at a time can use them: starting a second one inside the first
// would empty the stack under it. The last number sets how many items a segment holds, not a
// limit.
static rx_segarray_rec rx_stack = {nullptr, 0, 0, 0, sizeof(rx_slot), 1024};
static rx_segarray_rec rx_snapshots = {nullptr, 0, 0, 0, sizeof(rx_groups_rec), 64};
static rx_segarray_rec rx_backpos = {nullptr, 0, 0, 0, sizeof(rx_backpos_rec), 2048};
#define rx_top rx_stack.len
#define rx_backpos_len rx_backpos.len

static char_u *rx_line_copy;
static uint32_t rx_line_copy_size;

// Where the look-behind being tried has to end. The operand is matched from earlier and earlier
// starts, and a match counts when it stops exactly here.
static rx_save_rec regex_behind_pos;
// Set by a limits node and used by the simple repeat that directly follows it, so one pair is
// enough and nothing has to be undone.
static int32_t regex_limit_min, regex_limit_max;
static int32_t regex_brace_min[10], regex_brace_max[10];
// Counts arrivals at the repeat node, including the one that finally leaves the loop, so it can be
// one higher than the number of passes.
static int16_t regex_brace_count[10];

static rx_slot *slot_at(int32_t i) { return static_cast<rx_slot *>(seg_item(&rx_stack, i)); }

static void rx_memory_error(void) { emsg_show("E363: pattern uses more memory than 'maxmempattern'"); }

// E363 when the engine's records reach 'maxmempattern'.
static int rx_memory_full(void)
{
    // The option is compared in units of 1024 bytes. With a value of 1000 the limit is reached at
    // 64000 records, as 64000 * 16 / 1024 is 1000. Snapshots are not counted, but each belongs to
    // an item on the stack, which is.
    if ((rx_stack.len + rx_backpos.len) * RX_SLOT_COST / 1024 >= opt_global.p_mmp) {
        rx_memory_error();
        return 1;
    }
    return 0;
}

// A new slot on top of the stack, or NULL (E363 or no memory).
static rx_slot *rx_alloc_slot(void)
{
    if (rx_memory_full())
        return nullptr;
    return static_cast<rx_slot *>(seg_push(&rx_stack));
}

static rx_stack_item_rec *regex_stack_push(int16_t state, char_u *node)
{
    rx_slot *s = rx_alloc_slot();
    if (s == nullptr)
        return nullptr;
    s->item.state = state;
    s->item.node = node;
    s->item.number = 0;
    // Slots are reused without being wiped, so the snapshot index must be reset here; a leftover
    // one would make a later drop or restore act on groups of another item.
    s->item.snapshot = -1;
    return &s->item;
}

static rx_stack_item_rec *top_item(void) { return &slot_at(rx_top - 1)->item; }
// Valid for the states that reserved an extra slot before their item: the single-character repeats
// and the look-behinds.
static rx_slot *below_top(void) { return slot_at(rx_top - 2); }

void regex_engine_begin(void)
{
    // Setting the lengths to zero is enough to start afresh, and the segments remain for reuse.
    rx_top = 0;
    rx_backpos_len = 0;
    rx_snapshots.len = 0;
}

void regex_engine_end(void)
{
    seg_reset(&rx_stack);
    seg_reset(&rx_backpos);
    seg_reset(&rx_snapshots);
    mem_free(rx_line_copy);
    rx_line_copy = nullptr;
    // Pointer and size are cleared together, so that the next back-reference across lines
    // allocates a new buffer.
    rx_line_copy_size = 0;
}

// Takes a snapshot of the groups; its index, or -1 when out of memory.
static int32_t groups_snapshot(void)
{
    auto *g = static_cast<rx_groups_rec *>(seg_push(&rx_snapshots));
    if (g == nullptr)
        return -1;
    // A single-line match stores its groups as pointers into the text, a multi-line match as line
    // and column. The form is chosen by which match structure is set.
    if (regex_engine_state.regex_match_single != nullptr) {
        std::memcpy(g->start_ptr, regex_engine_state.regex_match_single->start_ptr,
                    sizeof g->start_ptr);
        std::memcpy(g->end_ptr, regex_engine_state.regex_match_single->end_ptr, sizeof g->end_ptr);
    } else {
        std::memcpy(g->start_pos, regex_engine_state.regex_match_multi->start_pos,
                    sizeof g->start_pos);
        std::memcpy(g->end_pos, regex_engine_state.regex_match_multi->end_pos, sizeof g->end_pos);
    }
    std::memcpy(g->zstart_ptr, regex_engine_state.regex_zstart_ptr, sizeof g->zstart_ptr);
    std::memcpy(g->zend_ptr, regex_engine_state.regex_zend_ptr, sizeof g->zend_ptr);
    std::memcpy(g->zstart_pos, regex_engine_state.regex_zstart_pos, sizeof g->zstart_pos);
    std::memcpy(g->zend_pos, regex_engine_state.regex_zend_pos, sizeof g->zend_pos);
    g->need_clear = regex_engine_state.regex_need_clear;
    g->need_clear_z = regex_engine_state.regex_need_clear_z;
    // An index is returned because the snapshots form a stack of their own: an item leaving the
    // main stack cuts the list back to its own index.
    return rx_snapshots.len - 1;
}

// Puts the groups of a snapshot back (nothing for -1).
static void groups_restore(int32_t index)
{
    if (index < 0)
        return;
    auto *g = static_cast<rx_groups_rec *>(seg_item(&rx_snapshots, index));
    if (regex_engine_state.regex_match_single != nullptr) {
        std::memcpy(regex_engine_state.regex_match_single->start_ptr, g->start_ptr,
                    sizeof g->start_ptr);
        std::memcpy(regex_engine_state.regex_match_single->end_ptr, g->end_ptr, sizeof g->end_ptr);
    } else {
        std::memcpy(regex_engine_state.regex_match_multi->start_pos, g->start_pos,
                    sizeof g->start_pos);
        std::memcpy(regex_engine_state.regex_match_multi->end_pos, g->end_pos, sizeof g->end_pos);
    }
    std::memcpy(regex_engine_state.regex_zstart_ptr, g->zstart_ptr, sizeof g->zstart_ptr);
    std::memcpy(regex_engine_state.regex_zend_ptr, g->zend_ptr, sizeof g->zend_ptr);
    std::memcpy(regex_engine_state.regex_zstart_pos, g->zstart_pos, sizeof g->zstart_pos);
    std::memcpy(regex_engine_state.regex_zend_pos, g->zend_pos, sizeof g->zend_pos);
    regex_engine_state.regex_need_clear = g->need_clear;
    regex_engine_state.regex_need_clear_z = g->need_clear_z;
}

// Drops the snapshot of an item leaving the stack, with any newer one.
static void snapshot_drop(const rx_stack_item_rec *it)
{
    // Setting the length to the item's own index removes that snapshot too. With index 3 the
    // snapshots 0 to 2 remain. Any restore must come before this call, as the entry may be
    // overwritten by the next snapshot.
    if (it->snapshot >= 0)
        rx_snapshots.len = it->snapshot;
}

static int32_t cur_col(void)
{
    return static_cast<int32_t>(regex_engine_state.regex_input - regex_engine_state.regex_line);
}

static void save_pos(rx_save_rec *s)
{
    s->lnum = regex_engine_state.regex_lnum;
    s->col = cur_col();
    s->backpos_count = rx_backpos_len;
}

static void restore_pos(const rx_save_rec *s)
{
    // In multi-line mode the line is fetched again even when the number is the same, because
    // fetching another line in between may have made the old text pointer stale.
    if (s->lnum != regex_engine_state.regex_lnum
        || regex_engine_state.regex_match_multi != nullptr) {
        regex_engine_state.regex_lnum = s->lnum;
        regex_engine_state.regex_line = regex_get_line(regex_engine_state.regex_lnum);
    }
    regex_engine_state.regex_input = regex_engine_state.regex_line + s->col;
    // Records beyond the saved length belong to the path being given up. Left in place, they could
    // make a loop on the new path look as if it had made no progress.
    rx_backpos_len = s->backpos_count;
}

static int pos_equal(const rx_save_rec *s)
{
    // The loop-position count is left out, as two paths can reach the same place after a different
    // number of passes.
    return s->lnum == regex_engine_state.regex_lnum && s->col == cur_col();
}

// Group positions of the running match.
static void group_get(int z, int end, int n, const char_u **ptr, regmatch_pos_rec *pos)
{
    // Only the output that fits the mode is written; the other keeps its old content. That is
    // harmless to a group item because group_set makes the same choice when it puts the value
    // back.
    if (regex_engine_state.regex_match_single != nullptr) {
        *ptr = z ? (end ? regex_engine_state.regex_zend_ptr[n]
                        : regex_engine_state.regex_zstart_ptr[n])
                 : (end ? regex_engine_state.regex_match_single->end_ptr[n]
                        : regex_engine_state.regex_match_single->start_ptr[n]);
    } else {
        *pos = z ? (end ? regex_engine_state.regex_zend_pos[n]
                        : regex_engine_state.regex_zstart_pos[n])
                 : (end ? regex_engine_state.regex_match_multi->end_pos[n]
                        : regex_engine_state.regex_match_multi->start_pos[n]);
    }
}

static void group_set(int z, int end, int n, const char_u *ptr, regmatch_pos_rec pos)
{
    // The caller passes both forms, and the one that does not fit the mode is ignored.
    if (regex_engine_state.regex_match_single != nullptr) {
        const char_u **a =
            z ? (end ? regex_engine_state.regex_zend_ptr : regex_engine_state.regex_zstart_ptr)
              : (end ? regex_engine_state.regex_match_single->end_ptr
                     : regex_engine_state.regex_match_single->start_ptr);
        a[n] = ptr;
    } else {
        regmatch_pos_rec *a =
            z ? (end ? regex_engine_state.regex_zend_pos : regex_engine_state.regex_zstart_pos)
              : (end ? regex_engine_state.regex_match_multi->end_pos
                     : regex_engine_state.regex_match_multi->start_pos);
        a[n] = pos;
    }
}

// Compares the text of a group spanning lines (or on another line) with
// the text at the position, advancing over it.
static int backref_multi_line(regmatch_pos_rec s, regmatch_pos_rec e)
{
    linenr_t clnum = s.lnum;
    int32_t ccol = s.col;
    int status = rxr_continue;
    for (;;) {
        size_t linelen = std::strlen(reinterpret_cast<const char *>(regex_engine_state.regex_line));
        // The copy is kept between calls and grows with 50 bytes to spare, so slightly longer
        // lines do not each cost an allocation.
        if (rx_line_copy == nullptr || rx_line_copy_size < linelen + 1) {
            mem_free(rx_line_copy);
            rx_line_copy_size = static_cast<uint32_t>(linelen + 50);
            rx_line_copy = static_cast<char_u *>(lalloc(rx_line_copy_size, 1));
            if (rx_line_copy == nullptr) {
                rx_line_copy_size = 0;
                return rxr_fail;
            }
        }
        std::memcpy(rx_line_copy, regex_engine_state.regex_line, linelen + 1);
        int32_t col = cur_col();
        const char_u *l = regex_get_line(clnum);
        if (l == nullptr) {
            status = rxr_nomatch;
            break;
        }
        int32_t endc = clnum == e.lnum ? e.col : static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(l)));
        // A negative length arises when the end column lies before the start column on the last
        // line; it counts as a mismatch.
        int32_t len = endc - ccol;
        if (len < 0 || regex_compare(l + ccol, rx_line_copy + col, len) != 0) {
            status = rxr_nomatch;
            break;
        }
        col += len;
        // The fetch of the group's line may have replaced the current one, so it is fetched again
        // and the input is rebuilt from the column.
        regex_engine_state.regex_line = regex_get_line(regex_engine_state.regex_lnum);
        regex_engine_state.regex_input = regex_engine_state.regex_line + col;
        if (clnum == e.lnum)
            return rxr_continue;
        // The group goes on in a further line, so the text here must also be at the end of its
        // line and have a line after it.
        if (*regex_engine_state.regex_input != NUL
            || regex_engine_state.regex_lnum >= regex_engine_state.regex_max_line + 1) {
            status = rxr_nomatch;
            break;
        }
        regex_next_line();
        if (interrupt_flag)
            return rxr_fail;
        ++clnum;
        ccol = 0;
    }
    // On a mismatch the current line is loaded again. The input pointer is not rebuilt, since the
    // position is restored when an earlier choice is resumed.
    regex_engine_state.regex_line = regex_get_line(regex_engine_state.regex_lnum);
    return status;
}

static int do_backref(int z, int n)
{
    if (z) {
        regex_clear_zgroups();
        // The text comes from the external match that was handed in, not from groups of this run.
        // A group without text there matches the empty string.
        const char_u *t = regex_state.regex_extmatch_in != nullptr
                              ? regex_state.regex_extmatch_in->texts[n]
                              : nullptr;
        if (t == nullptr)
            return rxr_continue;
        int len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(t)));
        if (regex_compare(t, regex_engine_state.regex_input, len) != 0)
            return rxr_nomatch;
        regex_engine_state.regex_input += len;
        return rxr_continue;
    }
    // A pending clear is carried out before the group is read, otherwise a value from an earlier
    // attempt could be compared.
    regex_clear_groups();
    if (regex_engine_state.regex_match_single != nullptr) {
        const char_u *s = regex_engine_state.regex_match_single->start_ptr[n],
                     *e = regex_engine_state.regex_match_single->end_ptr[n];
        // A group that is unset or empty matches the empty string, so the walk goes on without
        // moving.
        if (s == nullptr || e == nullptr || e <= s)
            return rxr_continue;
        int len = static_cast<int>(e - s);
        if (regex_compare(s, regex_engine_state.regex_input, len) != 0)
            return rxr_nomatch;
        regex_engine_state.regex_input += len;
        return rxr_continue;
    }
    regmatch_pos_rec s = regex_engine_state.regex_match_multi->start_pos[n],
                     e = regex_engine_state.regex_match_multi->end_pos[n];
    if (s.lnum < 0 || e.lnum < 0)
        return rxr_continue;
    // When the group lies on the current line both texts are in the same buffer and no line has to
    // be fetched. Any other case goes through the copy below.
    if (s.lnum == e.lnum && s.lnum == regex_engine_state.regex_lnum) {
        int len = e.col - s.col;
        if (len <= 0)
            return rxr_continue;
        if (regex_compare(regex_engine_state.regex_line + s.col, regex_engine_state.regex_input,
                          len)
            != 0)
            return rxr_nomatch;
        regex_engine_state.regex_input += len;
        return rxr_continue;
    }
    if (e.lnum < s.lnum || (e.lnum == s.lnum && e.col <= s.col))
        return rxr_continue;
    return backref_multi_line(s, e);
}

static int is_single_position_node(int op)
{
    // The range tests need the character class opcodes to be consecutive from rxop_any to
    // rxop_nonupper, with the variants that also accept a line break at a fixed distance. A new
    // class outside that range has to be added here in another way.
    if (op >= rxop_any + rxop_with_nl && op <= rxop_nonupper + rxop_with_nl)
        return 1;
    if (op >= rxop_any && op <= rxop_nonupper)
        return 1;
    // These nodes have one possible outcome at a given position, so they are tested directly and
    // leave no item on the stack.
    switch (op) {
    case rxop_bol:
    case rxop_eol:
    case rxop_exact:
    case rxop_empty:
    case rxop_bow:
    case rxop_eow:
    case rxop_newline:
    case rxop_behind_pos:
    case rxop_bof:
    case rxop_eof:
    case rxop_cursor:
    case rxop_lnum:
    case rxop_col:
    case rxop_vcol:
    case rxop_mark:
    case rxop_visual:
        return 1;
    }
    return 0;
}


// Records the count of complex repeat i so that backtracking puts it back.
static int push_brace_undo(int i)
{
    rx_stack_item_rec *it = regex_stack_push(rxs_brace_undo, nullptr);
    if (it == nullptr)
        return 0;
    // The count is read at the time of the push, so this must be called before the count is
    // changed.
    it->number = static_cast<int16_t>(i);
    it->brace_count = regex_brace_count[i];
    return 1;
}

// One step of the forward walk at scan; sets *next.
static int walk_node(char_u *scan, char_u **next)
{
    // The result steers the run: continue walks on at *next, nomatch starts unwinding, match means
    // an end node was reached, and fail gives up the whole run. Break means an item was just
    // pushed and unwinding must pick its first choice.
    int op = regex_op(scan);
    *next = regex_next_node(scan);
    // Handled before the general test because the position it compares with is private to the
    // engine.
    if (op == rxop_behind_pos)
        return pos_equal(&regex_behind_pos) ? rxr_continue : rxr_nomatch;
    if (is_single_position_node(op))
        return regex_node_test(scan) ? rxr_continue : rxr_nomatch;
    if (op == rxop_end)
        return rxr_match;
    if (op == rxop_branch) {
        // The last or only alternative leaves nothing to come back to, so it is entered without
        // using a slot.
        if (*next == nullptr || regex_op(*next) != rxop_branch) {
            *next = regex_operand(scan);
            return rxr_continue;
        }
        // The item starts with the first alternative still to be tried. Break makes the unwinding
        // code enter it, so the first and the later alternatives take the same path.
        rx_stack_item_rec *it = regex_stack_push(rxs_branch, scan);
        return it == nullptr ? rxr_fail : rxr_break;
    }
    if (op == rxop_back) {
        // The previous pass through this node on the current path: no
        // progress since then ends the loop.
        // A counted repeat that has not reached its minimum yet may repeat
        // an empty match: that many passes are owed, so it cannot loop.
        char_u *target = *next;
        int owed = 0;
        if (target != nullptr && regex_op(target) >= rxop_repeat_complex
            && regex_op(target) <= rxop_repeat_complex + 9) {
            int r = regex_op(target) - rxop_repeat_complex;
            int32_t lo = regex_brace_min[r] <= regex_brace_max[r] ? regex_brace_min[r] : regex_brace_max[r];
            // The comparison includes equality because after the last required pass the walk must
            // still return to the repeat node, where the loop is left. With limits 2 and 4 the
            // counts 1 and 2 are let through, and from 3 on an empty pass ends the loop.
            owed = regex_brace_count[r] <= lo;
        }
        for (int32_t i = rx_backpos_len - 1; i >= 0 && !owed; --i) {
            auto *bp = static_cast<rx_backpos_rec *>(seg_item(&rx_backpos, i));
            if (bp->node == scan) {
                if (pos_equal(&bp->pos))
                    return rxr_nomatch;
                // The newest record of this node is the one that matters; an older one at the same
                // place does not show that the last pass stood still.
                break;
            }
        }
        // Loop positions do not go through rx_alloc_slot, so the limit is checked here as well.
        if (rx_memory_full())
            return rxr_fail;
        auto *bp = static_cast<rx_backpos_rec *>(seg_push(&rx_backpos));
        if (bp == nullptr)
            return rxr_fail;
        bp->node = scan;
        save_pos(&bp->pos);
        return rxr_continue;
    }
    if (op == rxop_star || op == rxop_plus || op == rxop_repeat_simple) {
        int next_byte = 0, other = 0;
        // When literal text follows the repeat, its first byte is remembered, so that positions
        // where it cannot start are skipped without a walk.
        if (*next != nullptr && regex_op(*next) == rxop_exact) {
            next_byte = regex_operand(*next)[0];
            other = next_byte;
            if (regex_engine_state.regex_ignore_case)
                other = case_lower_table[next_byte] != next_byte ? case_lower_table[next_byte]
                                                                 : case_upper_table[next_byte];
        }
        int32_t minval, maxval;
        if (op == rxop_star) {
            minval = 0;
            maxval = REGEX_UNLIMITED;
        } else if (op == rxop_plus) {
            minval = 1;
            maxval = REGEX_UNLIMITED;
        } else {
            minval = regex_limit_min;
            maxval = regex_limit_max;
        }
        // The count advances the input over what it takes. A greedy 1 to 3 is stored as 1 and 3
        // and takes up to three here; a lazy one is stored as 3 and 1, so it starts with one.
        int32_t count = regex_repeat_count(regex_operand(scan), maxval);
        if (interrupt_flag)
            return rxr_fail;
        // The smaller of the two numbers is the real lower limit in both the greedy and the lazy
        // form. Too few repeats means that no choice is left to record.
        if (count < (minval < maxval ? minval : maxval))
            return rxr_nomatch;
        // The record must be pushed before the item, because the unwinding code looks for it
        // directly below.
        rx_slot *rec = rx_alloc_slot();
        if (rec == nullptr)
            return rxr_fail;
        rec->star.next_byte = static_cast<int16_t>(next_byte);
        rec->star.next_byte_other_case = static_cast<int16_t>(other);
        rec->star.count = count;
        rec->star.minimum = minval;
        rec->star.maximum = maxval;
        rx_stack_item_rec *it = regex_stack_push(minval <= maxval ? rxs_star_greedy : rxs_star_lazy, scan);
        if (it == nullptr)
            return rxr_fail;
        // Saved after the count, so the position is the end of the repeated text and backtracking
        // works from there.
        save_pos(&it->save);
        return rxr_break;
    }
    if (op == rxop_repeat_limits) {
        char_u *n = *next;
        const char_u *opnd = regex_operand(scan);
        if (n != nullptr && regex_op(n) == rxop_repeat_simple) {
            regex_limit_min = regex_get_u32(opnd);
            regex_limit_max = regex_get_u32(opnd + 4);
        } else if (n != nullptr && regex_op(n) >= rxop_repeat_complex && regex_op(n) <= rxop_repeat_complex + 9) {
            int i = regex_op(n) - rxop_repeat_complex;
            // The old count is recorded before it is reset: when this repeat sits inside another
            // loop, backtracking into the earlier round needs it again.
            if (!push_brace_undo(i))
                return rxr_fail;
            regex_brace_min[i] = regex_get_u32(opnd);
            regex_brace_max[i] = regex_get_u32(opnd + 4);
            regex_brace_count[i] = 0;
        } else {
            emsg_show("E473: Internal error");
            return rxr_fail;
        }
        return rxr_continue;
    }
    if (op >= rxop_repeat_complex && op <= rxop_repeat_complex + 9) {
        int i = op - rxop_repeat_complex;
        int16_t before = regex_brace_count[i];
        // The count goes up on arrival, before the pass it stands for. With limits 2 and 4,
        // arrivals 1 and 2 must enter the operand, 3 and 4 may, and the fifth goes on behind the
        // loop.
        ++regex_brace_count[i];
        int32_t lo = regex_brace_min[i] <= regex_brace_max[i] ? regex_brace_min[i] : regex_brace_max[i];
        int16_t state = -1;
        if (regex_brace_count[i] <= lo) {
            state = rxs_repeat_more;
            *next = regex_operand(scan);
        } else if (regex_brace_min[i] <= regex_brace_max[i]) {
            if (regex_brace_count[i] <= regex_brace_max[i]) {
                state = rxs_repeat_longer;
                *next = regex_operand(scan);
            }
        } else if (regex_brace_count[i] <= regex_brace_min[i]) {
            state = rxs_repeat_shorter;
        }
        if (state >= 0) {
            rx_stack_item_rec *it = regex_stack_push(state, scan);
            if (it == nullptr)
                return rxr_fail;
            it->number = static_cast<int16_t>(i);
            it->brace_count = regex_brace_count[i];
            save_pos(&it->save);
        } else {
            // The count is set back for a moment so that the undo item records the value from
            // before this arrival, then it is raised again. No position is saved, as there is no
            // other choice to try here.
            regex_brace_count[i] = before;
            if (!push_brace_undo(i))
                return rxr_fail;
            ++regex_brace_count[i];
        }
        return rxr_continue;
    }
    if (op == rxop_ahead || op == rxop_not_ahead || op == rxop_atomic) {
        rx_stack_item_rec *it = regex_stack_push(rxs_lookahead, scan);
        if (it == nullptr)
            return rxr_fail;
        it->number = static_cast<int16_t>(op);
        // Only the negative look-ahead takes a snapshot; for the others the index stays -1, and
        // restoring or dropping it does nothing.
        if (op == rxop_not_ahead && (it->snapshot = groups_snapshot()) < 0)
            return rxr_fail;
        save_pos(&it->save);
        *next = regex_operand(scan);
        return rxr_continue;
    }
    if (op == rxop_behind || op == rxop_not_behind) {
        // Reserves the slot for the record below the item. It is filled once the text after the
        // look-behind has matched.
        if (rx_alloc_slot() == nullptr)
            return rxr_fail;
        rx_stack_item_rec *it = regex_stack_push(rxs_behind_first, scan);
        if (it == nullptr)
            return rxr_fail;
        it->number = static_cast<int16_t>(op);
        // Both kinds need the snapshot, and it must be taken here, before the text that follows
        // can change any group.
        if ((it->snapshot = groups_snapshot()) < 0)
            return rxr_fail;
        save_pos(&it->save);
        // The walk goes on with the node after the look-behind. Its operand is tried later, from
        // unwind_item, when the rest has matched.
        return rxr_continue;
    }
    // The plain groups run from 0 to 9, the z groups from 1 to 9. The number n stays -1 when the
    // node is neither a start nor an end of a group.
    int z = 0, end = 0, n = -1;
    if (op >= rxop_open && op <= rxop_open + 9)
        n = op - rxop_open;
    else if (op >= rxop_close && op <= rxop_close + 9)
        n = op - rxop_close, end = 1;
    else if (op >= rxop_zopen + 1 && op <= rxop_zopen + 9)
        n = op - rxop_zopen, z = 1;
    else if (op >= rxop_zclose + 1 && op <= rxop_zclose + 9)
        n = op - rxop_zclose, z = 1, end = 1;
    if (n >= 0) {
        if (z)
            regex_clear_zgroups();
        else
            regex_clear_groups();
        rx_stack_item_rec *it =
            regex_stack_push(static_cast<int16_t>(z ? (end ? rxs_zgroup_close : rxs_zgroup_open)
                                                    : (end ? rxs_group_close : rxs_group_open)),
                             scan);
        if (it == nullptr)
            return rxr_fail;
        it->number = static_cast<int16_t>(n);
        // The old value is read before the new one is written, and after any pending clear, so
        // that backtracking puts back what this attempt really had.
        group_get(z, end, n, &it->old_ptr, &it->old_pos);
        group_set(z, end, n, regex_engine_state.regex_input,
                  {regex_engine_state.regex_lnum, static_cast<colnr_t>(cur_col())});
        return rxr_continue;
    }
    if (op == rxop_nopen || op == rxop_nclose)
        return regex_stack_push(rxs_plain_group, scan) == nullptr ? rxr_fail : rxr_continue;
    if (op >= rxop_backref + 1 && op <= rxop_backref + 9)
        return do_backref(0, op - rxop_backref);
    if (op >= rxop_zref + 1 && op <= rxop_zref + 9)
        return do_backref(1, op - rxop_zref);
    // An opcode that none of the cases above handles stops the run, since there is no way to tell
    // how to go on.
    emsg_show("E44: Corrupted regexp program");
    return rxr_fail;
}

// Handles the top item while unwinding; may set *scan for a new walk.
static int unwind_item(int status, char_u **scan)
{
    // The item pointer remains readable after the stack length is lowered, since no segment is
    // freed during a run. It must be used before the next push, which takes the same slot.
    rx_stack_item_rec *it = top_item();
    switch (it->state) {
    case rxs_plain_group:
        --rx_top;
        return status;
    case rxs_brace_undo:
        // After a match the count stays as it is, because the match may be that of a look-around
        // operand with the walk going on behind it.
        if (status != rxr_match)
            regex_brace_count[it->number] = it->brace_count;
        --rx_top;
        return status;
    case rxs_group_open:
    case rxs_group_close:
    case rxs_zgroup_open:
    case rxs_zgroup_close:
        // A match keeps the new group value. Only a mismatch puts the old one back, and because
        // items leave in reverse order, a group set several times ends with its oldest value.
        if (status == rxr_nomatch)
            group_set(it->state == rxs_zgroup_open || it->state == rxs_zgroup_close,
                      it->state == rxs_group_close || it->state == rxs_zgroup_close, it->number, it->old_ptr,
                      it->old_pos);
        --rx_top;
        return status;
    case rxs_branch: {
        if (status == rxr_match) {
            --rx_top;
            return status;
        }
        // Break means the item was pushed a moment ago and its position is not filled in yet; the
        // input is still where the branch began.
        if (status != rxr_break)
            restore_pos(&it->save);
        char_u *alt = it->node;
        if (alt == nullptr || regex_op(alt) != rxop_branch) {
            --rx_top;
            return rxr_nomatch;
        }
        // The item stays on the stack and already points to the following alternative. After the
        // last one it points to a node that is no branch, and the next mismatch removes the item.
        it->node = regex_next_node(alt);
        save_pos(&it->save);
        *scan = regex_operand(alt);
        return rxr_continue;
    }
    // The counts of the complex repeats are put back from the item: a
    // later pass through the limits node (an enclosing loop) may have reset
    // them since.
    case rxs_repeat_more:
        if (status == rxr_nomatch) {
            restore_pos(&it->save);
            // The stored count includes the arrival at the node, so one less is the value from
            // before it. There is no other way to go, and the mismatch is passed on down.
            regex_brace_count[it->number] = static_cast<int16_t>(it->brace_count - 1);
        }
        --rx_top;
        return status;
    case rxs_repeat_longer:
        if (status == rxr_nomatch) {
            restore_pos(&it->save);
            regex_brace_count[it->number] = static_cast<int16_t>(it->brace_count - 1);
            *scan = regex_next_node(it->node);
            // One more pass did not work out, so the walk resumes behind the loop. The item is
            // gone by then: both of its choices have been used.
            status = rxr_continue;
        }
        --rx_top;
        return status;
    case rxs_repeat_shorter:
        --rx_top;
        if (status == rxr_nomatch) {
            restore_pos(&it->save);
            // Here the full count is put back, without taking one off, because the pass it stands
            // for is about to be made.
            regex_brace_count[it->number] = it->brace_count;
            *scan = regex_operand(it->node);
            status = rxr_continue;
        }
        return status;
    case rxs_lookahead: {
        int op = it->number;
        // A match that reaches this item is the end of the operand, and the items pushed inside it
        // are already gone. A look-around that succeeds is therefore not entered again for another
        // way to match.
        if ((status == rxr_match && op == rxop_not_ahead) || (status == rxr_nomatch && op != rxop_not_ahead)) {
            if (status == rxr_match)
                groups_restore(it->snapshot);
            status = rxr_nomatch;
        } else {
            status = rxr_continue;
            // An atomic group keeps the text it took, while the look-aheads go back to where they
            // started.
            if (op != rxop_atomic)
                restore_pos(&it->save);
            *scan = regex_next_node(it->node);
        }
        snapshot_drop(it);
        --rx_top;
        return status;
    }
    case rxs_behind_first: {
        rx_behind_rec *rec = &below_top()->behind;
        if (status == rxr_nomatch) {
            snapshot_drop(it);
            // The item and the record below it leave together; taking off just one would make the
            // record look like an item.
            rx_top -= 2;
            return status;
        }
        // The order matters: the end of the following text is saved before the position moves
        // back, and the outer look-behind's end before it is replaced.
        save_pos(&rec->after);
        rec->saved_behind_pos = regex_behind_pos;
        regex_behind_pos = it->save;
        it->state = rxs_behind_scan;
        restore_pos(&it->save);
        *scan = regex_operand(it->node);
        return rxr_continue;
    }
    case rxs_behind_scan: {
        rx_behind_rec *rec = &below_top()->behind;
        // A match of the operand counts only when it ends where the look-behind was entered. One
        // that ends elsewhere is treated like a mismatch, and an earlier start is tried.
        if (status == rxr_match && pos_equal(&regex_behind_pos)) {
            regex_behind_pos = rec->saved_behind_pos;
            if (it->number == rxop_behind) {
                restore_pos(&rec->after);
            } else {
                // The negative look-behind has failed, so the groups set by its operand and by the
                // text after it are put back to their state on entry.
                groups_restore(it->snapshot);
                status = rxr_nomatch;
            }
            snapshot_drop(it);
            rx_top -= 2;
            return status;
        }
        int moved = 0;
        // The first attempt started at the look-behind itself, each later one starts a byte
        // earlier: from column 5 the starts are 5, 4, 3 and so on down to 0.
        if (it->save.col > 0) {
            --it->save.col;
            moved = 1;
        } else if (regex_engine_state.regex_match_multi != nullptr
                   && it->save.lnum >= regex_behind_pos.lnum) {
            const char_u *prev = regex_get_line(it->save.lnum - 1);
            if (prev != nullptr) {
                --it->save.lnum;
                it->save.col = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(prev)));
                moved = 1;
            }
        }
        if (moved) {
            restore_pos(&it->save);
            *scan = regex_operand(it->node);
            return rxr_continue;
        }
        regex_behind_pos = rec->saved_behind_pos;
        if (it->number == rxop_not_behind) {
            restore_pos(&rec->after);
            // No start fitted, which is what the negative form wants. The rest had already
            // matched, so the result is a match at the position saved after it.
            status = rxr_match;
        } else {
            groups_restore(it->snapshot);
            status = rxr_nomatch;
        }
        snapshot_drop(it);
        rx_top -= 2;
        return status;
    }
    case rxs_star_greedy:
    case rxs_star_lazy: {
        rx_star_rec *rec = &below_top()->star;
        if (status == rxr_match) {
            rx_top -= 2;
            return status;
        }
        // On break the item is new and the input already stands behind the counted text, so
        // nothing has to be restored.
        if (status != rxr_break)
            restore_pos(&it->save);
        for (;;) {
            if (status == rxr_break) {
                // The first round tests the count as it was taken. Changing the status makes later
                // rounds of this loop change the count before they test again.
                status = rxr_nomatch;
            } else if (it->state == rxs_star_greedy) {
                // A greedy repeat gives back one at a time. With a count of 3 and a minimum of 1
                // it tries 3, 2 and 1, and stops when the count would become 0.
                if (--rec->count < rec->minimum)
                    break;
                // At the start of a line the item to give back was a line break, so the input
                // moves to the end of the previous line.
                if (regex_engine_state.regex_input == regex_engine_state.regex_line) {
                    const char_u *prev = regex_get_line(regex_engine_state.regex_lnum - 1);
                    if (prev == nullptr || regex_engine_state.regex_lnum == 0)
                        break;
                    --regex_engine_state.regex_lnum;
                    regex_engine_state.regex_line = prev;
                    regex_engine_state.regex_input =
                        prev + std::strlen(reinterpret_cast<const char *>(prev));
                    break_check_every2000();
                } else {
                    --regex_engine_state.regex_input;
                }
                if (interrupt_flag)
                    break;
            } else {
                // For a lazy repeat the field minimum holds the upper limit. The call takes one
                // more character and advances the input, and a result of 0 means there is nothing
                // more to take.
                if (rec->count == rec->minimum || regex_repeat_count(regex_operand(it->node), 1) == 0)
                    break;
                ++rec->count;
                if (interrupt_flag)
                    break;
            }
            // A position is worth a walk when the next byte fits in either case, or when that byte
            // is unknown. Otherwise the loop goes straight to the next count.
            if (rec->next_byte == 0 || *regex_engine_state.regex_input == rec->next_byte
                || *regex_engine_state.regex_input == rec->next_byte_other_case) {
                // The item stays on the stack with the new position, so a mismatch further on
                // returns here and continues with the following count.
                save_pos(&it->save);
                *scan = regex_next_node(it->node);
                return rxr_continue;
            }
        }
        rx_top -= 2;
        return rxr_nomatch;
    }
    }
    emsg_show("E44: Corrupted regexp program");
    return rxr_fail;
}

int regex_run(char_u *scan)
{
    // The mark from an earlier run is removed only when no interrupt is pending; otherwise it
    // still tells that the engine itself raised the flag.
    if (!interrupt_flag)
        regex_state.regex_interrupt_raised = 0;
    rx_top = 0;
    rx_backpos_len = 0;
    rx_snapshots.len = 0;
    int status;
    for (;;) {
        break_check_every2000();
        // Walks forward until a node cannot simply continue. The items below then decide: each
        // passes the status on, or turns it into continue with a new place to walk from.
        for (;;) {
            if (interrupt_flag) {
                status = rxr_fail;
                break;
            }
            if (scan == nullptr) {
                emsg_show("E44: Corrupted regexp program");
                status = rxr_fail;
                break;
            }
            char_u *next;
            status = walk_node(scan, &next);
            if (status != rxr_continue)
                break;
            scan = next;
        }
        // A failure skips the unwinding, so items may be left on the stack and groups half set.
        // The next run resets the lengths before it uses them.
        while (rx_top > 0 && status != rxr_fail) {
            status = unwind_item(status, &scan);
            if (status == rxr_continue)
                break;
        }
        // The stack is empty and no choice is left, so the status is final: a match that passed
        // every item, a mismatch or a failure.
        if (status != rxr_continue)
            break;
    }
    if (status == rxr_fail && !interrupt_flag) {
        // Raising the interrupt flag stops callers that check it from trying further positions
        // after a failure. The second flag records that it came from here and not from the user.
        interrupt_flag = 1;
        regex_state.regex_interrupt_raised = 1;
    }
    return status == rxr_match;
}
