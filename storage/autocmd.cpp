// Autocommand definitions: the event names, the per-event lists of patterns
// and their commands, the named groups, ":autocmd" and ":augroup" (define,
// remove, list), 'eventignore', exists() and the completion names. Running
// the commands lives in autoapply.cpp.
#include <cassert>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "excmd/source.h"
#include "pattern/regexp.h"
#include "script/infovars.h"
#include "script/scriptid.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

// Stores the autocommand definitions: for each event a linked list of patterns in order of
// definition, each pattern with its own list of commands, and for each buffer a second list
// through its buffer-local patterns. ":autocmd" arguments pass through au_do_autocmd to
// au_define_for_event, which lists, removes or appends. Removal only clears the text of a record;
// au_purge_all_deleted frees it later, when no event is running, so walks in progress keep valid
// pointers. Sequence numbers grow along each list, and the end marks and the links between file
// patterns rely on that order.
constexpr int NUL = 0;

static int is_blank(int c) { return c == ' ' || c == '\t'; }

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }
static const char *S(const char_u *s) { return reinterpret_cast<const char *>(s); }

// The event names in lookup and display order; an event's first row gives
// its displayed name. Four events have two names.
static constexpr au_event_name_rec au_event_names[] = {
    {"BufAdd", 0}, {"BufCreate", 0}, {"BufDelete", 2}, {"BufEnter", 4},
    {"BufFilePost", 5}, {"BufFilePre", 6}, {"BufHidden", 13}, {"BufLeave", 7},
    {"BufNew", 1}, {"BufNewFile", 8}, {"BufRead", 9}, {"BufReadCmd", 11},
    {"BufReadPost", 9}, {"BufReadPre", 10}, {"BufUnload", 12}, {"BufWinEnter", 14},
    {"BufWinLeave", 15}, {"BufWipeout", 3}, {"BufWrite", 17}, {"BufWritePost", 16},
    {"BufWritePre", 17}, {"BufWriteCmd", 18}, {"CmdwinEnter", 19}, {"CmdwinLeave", 20},
    {"ColorScheme", 21}, {"CursorHold", 62}, {"CursorHoldI", 63}, {"CursorMoved", 69},
    {"CursorMovedI", 70}, {"EncodingChanged", 61}, {"FileEncoding", 61},
    {"FileAppendPost", 22}, {"FileAppendPre", 23}, {"FileAppendCmd", 24},
    {"FileChangedShell", 25}, {"FileChangedShellPost", 26}, {"FileChangedRO", 27},
    {"FileReadPost", 28}, {"FileReadPre", 29}, {"FileReadCmd", 30}, {"FileType", 31},
    {"FileWritePost", 32}, {"FileWritePre", 33}, {"FileWriteCmd", 34},
    {"FilterReadPost", 35}, {"FilterReadPre", 36}, {"FilterWritePost", 37},
    {"FilterWritePre", 38}, {"FocusGained", 39}, {"FocusLost", 40},
    {"FuncUndefined", 64}, {"GUIEnter", 41}, {"InsertChange", 42}, {"InsertEnter", 43},
    {"InsertLeave", 44}, {"MenuPopup", 45}, {"QuickFixCmdPost", 46},
    {"QuickFixCmdPre", 47}, {"RemoteReply", 65}, {"SessionLoadPost", 48},
    {"ShellCmdPost", 73}, {"ShellFilterPost", 74}, {"SourcePre", 67},
    {"SpellFileMissing", 68}, {"StdinReadPost", 49}, {"StdinReadPre", 50},
    {"SwapExists", 66}, {"Syntax", 51}, {"TabEnter", 72}, {"TabLeave", 71},
    {"TermChanged", 52}, {"TermResponse", 53}, {"User", 54}, {"JubEnter", 55},
    {"JubLeave", 56}, {"JubLeavePre", 57}, {"WinEnter", 59}, {"WinLeave", 60},
    {"JubResized", 58}, {nullptr, 0},
};
// Completion takes the end row's NULL name as its end, so the array must keep that row when names
// are added.
static_assert(sizeof(au_event_names) / sizeof(au_event_names[0]) == 80, "79 names and the end row");

autocmd_state_rec autocmd_state;
// The event and group of the heading that au_show_pattern printed last. These start values match
// no pattern, so the first one listed gets a heading.
static int16_t au_list_last_event = -1;
static int32_t au_list_last_group = AU_GROUP_ERROR;

static char_u **group_slots(void) { return static_cast<char_u **>(autocmd_state.au_group_names.data); }

// The name of a group slot, NULL for a deleted one.
static char_u *group_name_at(int i)
{
    return i >= 0 && i < autocmd_state.au_group_names.count ? group_slots()[i] : nullptr;
}

// Looks up the name that ends at a comma, blank or NUL, ignoring case; the full length must agree,
// so "BufRead" is not taken for "BufReadPre". For "bufread,BufNew *" it returns 9 and sets *end to
// "BufNew". An unknown or empty name gives AU_EVENT_COUNT, which callers must not use as an index.
int au_event_number(const char_u *text, const char_u **end)
{
    const char_u *p = text;
    while (*p != NUL && *p != ',' && *p != ' ' && *p != '\t')
        ++p;
    size_t len = static_cast<size_t>(p - text);
    int event = AU_EVENT_COUNT;
    for (const au_event_name_rec *row = au_event_names; row->name != nullptr; ++row)
        if (std::strlen(row->name) == len && len > 0
            && strncasecmp(row->name, S(text), len) == 0) {
            event = row->event;
            break;
        }
    // Just one comma is skipped, so a doubled comma shows up as an empty and therefore unknown
    // name in the next call.
    if (*p == ',')
        ++p;
    *end = p;
    return event;
}

const char *au_event_name(int event)
{
    // The first row with the number wins: 9 is displayed as "BufRead", although "BufReadPost" has
    // the same number.
    for (const au_event_name_rec *row = au_event_names; row->name != nullptr; ++row)
        if (row->event == event)
            return row->name;
    return "Unknown";
}

int au_event_name_exists(const char_u *name)
{
    const char_u *end;
    // The lookup stops at a comma or blank, so text after the first name has no influence on the
    // answer.
    return au_event_number(name, &end) != AU_EVENT_COUNT;
}

// Checks the complete event list and returns the position just after it, or NULL after an error
// message. Callers depend on this check: they later go through the same names without testing for
// unknown ones.
char_u *au_skip_event_list(char_u *arg, int have_group)
{
    if (*arg == '*') {
        if (arg[1] != NUL && !is_blank(arg[1])) {
            emsg_show_str("E215: Illegal character after *: %s", S(arg));
            return nullptr;
        }
        return arg + 1;
    }
    const char_u *p = arg;
    while (*p != NUL && !is_blank(*p)) {
        const char_u *start = p;
        if (au_event_number(p, &p) == AU_EVENT_COUNT) {
            // Without a group the unknown word may have been meant as one, since
            // au_take_group_argument leaves a word it does not know in place.
            emsg_show_str(have_group ? "E216: No such event: %s" : "E216: No such group or event: %s",
                          S(start));
            return nullptr;
        }
    }
    return const_cast<char_u *>(p);
}

// Group names are compared with case. The index of the slot is the group's number, which the
// patterns store, so slots must never be moved.
int au_group_find(const char_u *name)
{
    for (int i = 0; i < autocmd_state.au_group_names.count; ++i)
        if (group_slots()[i] != nullptr && std::strcmp(S(group_slots()[i]), S(name)) == 0)
            return i;
    return AU_GROUP_ERROR;
}

int au_group_add(const char_u *name)
{
    int i = au_group_find(name);
    if (i != AU_GROUP_ERROR)
        return i;
    // An emptied slot is used again before the array grows: with "a", an empty slot and "c", a new
    // group gets number 1.
    for (i = 0; i < autocmd_state.au_group_names.count; ++i)
        if (group_slots()[i] == nullptr)
            break;
    if (i == autocmd_state.au_group_names.count) {
        if (!grow_array_reserve(1, &autocmd_state.au_group_names))
            return AU_GROUP_ERROR;
        // The new slot is made empty before it is counted, so it is a valid empty slot even if
        // copying the name fails.
        group_slots()[i] = nullptr;
        ++autocmd_state.au_group_names.count;
    }
    group_slots()[i] = str_dup(name);
    return group_slots()[i] == nullptr ? AU_GROUP_ERROR : i;
}

void au_group_delete(const char_u *name)
{
    int i = au_group_find(name);
    if (i == AU_GROUP_ERROR) {
        emsg_show_str("E367: No such group: \"%s\"", S(name));
        return;
    }
    // The slot stays so that the numbers of the other groups do not change. Patterns of the
    // deleted group remain, and au_show_pattern prints "--Deleted--" for them.
    mem_free(group_slots()[i]);
    group_slots()[i] = nullptr;
}

int au_group_exists(const char_u *name)
{
    return au_group_find(name) != AU_GROUP_ERROR;
}

void augroup_define_or_list(int del_group, char_u *arg)
{
    if (del_group) {
        if (*arg == NUL)
            emsg_show("E471: Argument required");
        else
            au_group_delete(arg);
        return;
    }
    // "end" in any case goes back to the default group and so cannot be used as a group name here.
    if (strcasecmp(S(arg), "end") == 0) {
        autocmd_state.au_current_group = AU_GROUP_DEFAULT;
        return;
    }
    if (*arg != NUL) {
        int i = au_group_add(arg);
        // When the group could not be added, the group that was current stays so.
        if (i >= 0)
            autocmd_state.au_current_group = static_cast<int32_t>(i);
        return;
    }
    msg_begin();
    for (int i = 0; i < autocmd_state.au_group_names.count; ++i)
        if (group_slots()[i] != nullptr) {
            msg_put_str(group_slots()[i]);
            msg_put_str("  ");
        }
    msg_clear_to_end();
    msg_finish();
}

// Takes a leading group name off *argp. For "mygroup BufRead *" with an existing group, *argp
// moves on to "BufRead *" and the group's number is returned. If the word is no group, *argp stays
// and AU_GROUP_ALL is returned, so the caller reads the word as an event. AU_GROUP_ERROR means
// that the name could not be copied.
int au_take_group_argument(char_u **argp)
{
    char_u *arg = *argp;
    char_u *end = skip_to_blank(arg);
    if (end == arg)
        return AU_GROUP_ALL;
    char_u *name = str_dup_len(static_cast<size_t>(end - arg), arg);
    if (name == nullptr)
        return AU_GROUP_ERROR;
    int group = au_group_find(name);
    mem_free(name);
    if (group == AU_GROUP_ERROR)
        return AU_GROUP_ALL;
    *argp = skip_blanks(end);
    return group;
}

// The patterns that are there (not removed) and the records removed since
// the last purge: the removed ones are freed once they are as many as a
// quarter of those there, so that removing one pattern of thousands (a
// buffer-local one when its buffer is wiped out) does not walk them all.
static size_t au_live_patterns;
// Counts removed commands as well as removed patterns, since both leave a record behind to be
// freed.
static size_t au_removed_records;

// Marks a pattern as removed. The record stays in the event's list with its next pointer and
// sequence number, so a walk or loop standing on it can still move on. A second call for the same
// pattern does nothing.
void au_remove_pattern(au_pattern_rec *ap)
{
    if (ap->pattern == nullptr)
        return;
    // A buffer-local pattern leaves its buffer's list right away. The buffer must still be found
    // by its number then, so patterns have to be removed before the buffer itself disappears.
    if (ap->buffer_number > 0) {
        buffer_rec *buf = buf_find_by_number(ap->buffer_number);
        assert(buf != nullptr && (ap->local_prev != nullptr ? ap->local_prev->local_next : buf->au_first_local) == ap);
        if (ap->local_prev != nullptr)
            ap->local_prev->local_next = ap->local_next;
        else if (buf != nullptr)
            buf->au_first_local = ap->local_next;
        if (ap->local_next != nullptr)
            ap->local_next->local_prev = ap->local_prev;
        ap->local_next = ap->local_prev = nullptr;
    }
    mem_free(ap->pattern);
    ap->pattern = nullptr;
    // No buffer has the number -1, so a removed buffer-local pattern no longer matches any.
    ap->buffer_number = -1;
    --au_live_patterns;
    ++au_removed_records;
    autocmd_state.au_need_cleanup = 1;
}

void au_remove_commands(au_pattern_rec *ap)
{
    for (au_cmd_rec *ac = ap->commands; ac != nullptr; ac = ac->next) {
        // Counted only on the first removal, since a command cleared earlier may still be in the
        // list.
        if (ac->command != nullptr)
            ++au_removed_records;
        mem_free(ac->command);
        ac->command = nullptr;
    }
    autocmd_state.au_need_cleanup = 1;
}

// Where the next pattern of each event and the next command of the pattern
// last added to go: a definition adds there without walking the lists.
// Records are freed only by au_purge_deleted, which sets these again.
static au_pattern_rec *au_last_patterns[AU_EVENT_COUNT];
// Per event: the first of the buffer-local patterns at the end of the
// list (after its last file pattern), which learn their next file pattern
// when one is appended; and the patterns marked last.
static au_pattern_rec *au_tail_locals[AU_EVENT_COUNT];
// Per event the patterns whose last flag is set, chained through marked_next in no fixed order.
// Changing the flag without this chain would mislead au_first_marked_from.
static au_pattern_rec *au_marked[AU_EVENT_COUNT];
// Shared by all events and not set back by autocmd_state_reset, so a later pattern has a higher
// number than any earlier one.
static uint64_t au_next_seq = 1;
static au_pattern_rec *au_tail_command_owner;
// The end of the command list of au_tail_command_owner. It lets a series of commands for one
// pattern be added without walking that list each time.
static au_cmd_rec *au_tail_command;

// Frees the removed records now, however few.
static void au_purge_all_deleted(void)
{
    // Running walks point at pattern and command records, so nothing may be freed until the
    // outermost event is done.
    if (autocmd_state.au_busy || !autocmd_state.au_need_cleanup)
        return;
    for (int event = 0; event < AU_EVENT_COUNT; ++event) {
        // Pointing at the link instead of the record lets the first entry be taken out in the same
        // way as a later one.
        au_pattern_rec **prev_ap = &autocmd_state.au_first_patterns[event];
        au_pattern_rec *last_ap = nullptr;
        au_tail_locals[event] = nullptr;
        au_marked[event] = nullptr;
        for (au_pattern_rec *ap = *prev_ap; ap != nullptr; ap = *prev_ap) {
            au_cmd_rec **prev_ac = &ap->commands;
            for (au_cmd_rec *ac = *prev_ac; ac != nullptr; ac = *prev_ac) {
                // A removed pattern takes all its commands along; in a kept pattern only the
                // removed commands go.
                if (ap->pattern == nullptr || ac->command == nullptr) {
                    *prev_ac = ac->next;
                    mem_free(ac->command);
                    mem_free(ac);
                } else {
                    prev_ac = &ac->next;
                }
            }
            if (ap->pattern == nullptr) {
                *prev_ap = ap->next;
                mem_free(ap->regprog);
                mem_free(ap);
            } else {
                // the kept patterns link their next file pattern again
                if (ap->regprog != nullptr) {
                    // With kept patterns L1, L2, F3, L4, where L is buffer-local and F a file
                    // pattern, reaching F3 makes it the next file pattern of L1 and L2. L4 then
                    // starts a new tail whose link stays NULL.
                    for (au_pattern_rec *l = au_tail_locals[event]; l != nullptr && l != ap; l = l->next)
                        l->next_file_pattern = ap;
                    au_tail_locals[event] = nullptr;
                } else {
                    ap->next_file_pattern = nullptr;
                    if (au_tail_locals[event] == nullptr)
                        au_tail_locals[event] = ap;
                }
                ap->marked_next = nullptr;
                // The flag itself is kept; only the chain is built anew, as some of its members
                // may have been freed.
                if (ap->last) {
                    ap->marked_next = au_marked[event];
                    au_marked[event] = ap;
                }
                last_ap = ap;
                prev_ap = &ap->next;
            }
        }
        au_last_patterns[event] = last_ap;
    }
    // The remembered command may be one of those freed above, so the shortcut has to be found
    // again by the next definition.
    au_tail_command_owner = nullptr;
    au_tail_command = nullptr;
    autocmd_state.au_need_cleanup = 0;
    au_removed_records = 0;
}

void au_purge_deleted(void)
{
    // With 1000 live patterns, 249 removed records are left alone and the 250th starts the purge.
    // When nothing is removed and nothing is live the test also holds, but the purge then returns
    // at once.
    if (au_removed_records * 4 >= au_live_patterns)
        au_purge_all_deleted();
}

// Returns the first pattern from ap on that can matter for the buffer: a file pattern or one of
// the buffer's own. For L5 of buffer 1, L6 of buffer 2 and then F7, starting at L5 gives L6 for
// buffer 2 and F7 for buffer 3. A run of patterns of other buffers is thus passed in one step. The
// result may be a removed file pattern, so callers test its text.
au_pattern_rec *au_next_for_buffer(int event, au_pattern_rec *ap, int buffer_number)
{
    if (ap == nullptr || ap->regprog != nullptr)
        return ap;
    au_pattern_rec *best = ap->next_file_pattern;
    buffer_rec *buf = buffer_number > 0 ? buf_find_by_number(buffer_number) : nullptr;
    if (buf != nullptr)
        for (au_pattern_rec *l = buf->au_first_local; l != nullptr; l = l->local_next)
            if (l->event == event && l->seq >= ap->seq && (best == nullptr || l->seq < best->seq))
                best = l;
    return best;
}

// Marks the present end of the event's list for a run that starts at first. With marks at 4 and 9,
// a start at 6 and the end at 12, mark 9 is cleared, 4 stays and 12 is set.
void au_mark_last_from(int event, au_pattern_rec *first)
{
    // the marks from first on go (those before it stay)
    for (au_pattern_rec **pp = &au_marked[event]; *pp != nullptr;) {
        au_pattern_rec *p = *pp;
        if (p->seq >= first->seq) {
            p->last = 0;
            *pp = p->marked_next;
            p->marked_next = nullptr;
        } else {
            pp = &p->marked_next;
        }
    }
    // The remembered tail saves a walk through the list. It cannot come before first, because
    // first is itself in this list.
    au_pattern_rec *tail = au_last_patterns[event];
    JUB_ASSERT(tail != nullptr && tail->next == nullptr && tail->seq >= first->seq);
    tail->last = 1;
    tail->marked_next = au_marked[event];
    au_marked[event] = tail;
}

// Gives the marked pattern with the lowest sequence number that is not before from, or NULL.
// au_find_next_pattern needs it because the marked pattern may belong to another buffer, and
// au_next_for_buffer would jump over it and its flag.
au_pattern_rec *au_first_marked_from(int event, const au_pattern_rec *from)
{
    au_pattern_rec *first = nullptr;
    for (au_pattern_rec *p = au_marked[event]; p != nullptr; p = p->marked_next)
        if (p->seq >= from->seq && (first == nullptr || p->seq < first->seq))
            first = p;
    return first;
}

// Drops all autocommands, groups and names and returns to the starting state. No event may be
// running, and the buffers that have buffer-local patterns must still exist, since
// au_remove_pattern looks them up.
void autocmd_state_reset(void)
{
    assert(!autocmd_state.au_busy);
    for (int event = 0; event < AU_EVENT_COUNT; ++event)
        for (au_pattern_rec *ap = autocmd_state.au_first_patterns[event]; ap != nullptr; ap = ap->next) {
            au_remove_commands(ap);
            au_remove_pattern(ap);
        }
    au_purge_all_deleted();
    JUB_ASSERT(autocmd_state.au_need_cleanup == 0);
    for (auto &last : au_last_patterns)
        last = nullptr;
    JUB_ASSERT(au_live_patterns == 0);
    au_removed_records = 0;
    grow_array_clear_strings(&autocmd_state.au_group_names);
    mem_free(autocmd_state.au_afile_name);
    mem_free(autocmd_state.au_amatch_name);
    // The group array and both names are released before this, as the assignment overwrites the
    // pointers to them.
    autocmd_state = autocmd_state_rec{};
    au_list_last_event = -1;
    au_list_last_group = AU_GROUP_ERROR;
}

void au_show_pattern(int event, au_pattern_rec *ap)
{
    if (interrupt_flag || ap->pattern == nullptr)
        return;
    msg_put_char('\n');
    if (interrupt_flag)
        return;
    // The heading is printed when event or group differs from the last one, so a series of
    // patterns in one group shares a single heading.
    if (event != au_list_last_event || ap->group != au_list_last_group) {
        if (ap->group != AU_GROUP_DEFAULT) {
            char_u *name = group_name_at(ap->group);
            if (name == nullptr)
                msg_put_str_attr("--Deleted--", hl_attr_error);
            else
                msg_put_str_attr(name, hl_attr_title);
            msg_put_str("  ");
        }
        msg_put_str_attr(au_event_name(event), hl_attr_title);
        au_list_last_event = static_cast<int16_t>(event);
        au_list_last_group = ap->group;
        msg_put_char('\n');
        if (interrupt_flag)
            return;
    }
    msg_advance_to_col(4);
    msg_put_printable(ap->pattern);
    for (au_cmd_rec *ac = ap->commands; ac != nullptr; ac = ac->next) {
        if (ac->command == nullptr)
            continue;
        // Commands start at column 14. "*.c" printed at column 4 ends at 7 and its command follows
        // on the same row; a pattern of 12 characters ends at 16, so the command gets a row of its
        // own.
        if (msg_state.msg_cursor_col >= 14)
            msg_put_char('\n');
        msg_advance_to_col(14);
        if (interrupt_flag)
            return;
        msg_put_printable(ac->command);
        if (p_verbose > 0)
            msg_last_set_from(ac->script_id);
        if (interrupt_flag)
            return;
        if (ac->next != nullptr)
            msg_put_char('\n');
    }
    msg_state.msg_line_has_text = 1;
}

// Whether a pattern text names a buffer ("<buffer>", "<buffer=N>",
// "<buffer=abuf>"); *number gets the buffer meant (0: none).
static int pattern_is_buffer_local(const char_u *pat, size_t len, int *number)
{
    // The text must start with "<buffer" in lower case and end in ">"; anything else is treated as
    // a file pattern.
    if (len < 7 || std::strncmp(S(pat), "<buffer", 7) != 0 || pat[len - 1] != '>')
        return 0;
    *number = 0;
    // The lengths tell the forms apart: 8 is "<buffer>", and "<buffer=N>" has at least 10.
    // "<buffer=>" fits neither, so it stays buffer-local with number 0, which pattern_new rejects.
    if (len == 8) {
        *number = current_buffer != nullptr ? current_buffer->number : 0;
    } else if (len >= 10 && pat[7] == '=') {
        if (len == 13 && strncasecmp(S(pat), "<buffer=abuf>", 13) == 0) {
            *number = autocmd_state.au_abuf_number;
        } else {
            // digits up to the ">", and no more than a buffer number can
            // be; anything else names no buffer (0)
            int32_t n = 0;
            // In "<buffer=12>" the digits start at index 8 and parsing must stop exactly at the
            // ">" at index 10. "<buffer=1x>" stops too early and gives 0.
            const char_u *end = parse_decimal_within(pat + 8, INT32_MAX, &n);
            *number = end == pat + len - 1 && n > 0 ? n : 0;
        }
    }
    return 1;
}

// A new pattern record for the event, appended at the end of its list;
// NULL (with E680 for a bad buffer) on failure.
static au_pattern_rec *pattern_new(int event, const char_u *pat, size_t len, int buflocal, int bufnr,
                                   int group)
{
    // Tested before anything is allocated; it also means that the lookup further down finds the
    // buffer.
    if (buflocal && (bufnr == 0 || buf_find_by_number(bufnr) == nullptr)) {
        emsg_show_long("E680: <buffer=%ld>: invalid buffer number ", bufnr);
        return nullptr;
    }
    auto *ap = static_cast<au_pattern_rec *>(mem_alloc_zeroed(sizeof(au_pattern_rec)));
    if (ap == nullptr)
        return nullptr;
    ap->pattern = str_dup_len(len, pat);
    if (ap->pattern == nullptr) {
        mem_free(ap);
        return nullptr;
    }
    ap->pattern_length = static_cast<int32_t>(len);
    ap->event = static_cast<int16_t>(event);
    if (buflocal) {
        ap->buffer_number = static_cast<int32_t>(bufnr);
        buffer_rec *buf = buf_find_by_number(bufnr);
        // Added at the front, which makes the buffer's list run from newest to oldest. The record
        // was zeroed, so local_prev is already NULL.
        ap->local_next = buf->au_first_local;
        if (ap->local_next != nullptr)
            ap->local_next->local_prev = ap;
        buf->au_first_local = ap;
    } else {
        int allow_dirs = 0;
        char_u *re = pat_file_glob_to_regex(1, pat, pat + len, &allow_dirs);
        if (re != nullptr)
            ap->regprog = regex_compile(re, RE_MAGIC);
        mem_free(re);
        // The record is not yet in any list, so freeing it and its text is enough. Only file
        // patterns come this way; for a buffer-local one regprog stays NULL, which is how the two
        // kinds are told apart.
        if (ap->regprog == nullptr) {
            mem_free(ap->pattern);
            mem_free(ap);
            return nullptr;
        }
        ap->allow_dirs = static_cast<int8_t>(allow_dirs);
    }
    ap->group = static_cast<int32_t>(group);
    ++au_live_patterns;
    // Given out just before the record joins the end of the list, so list order and number order
    // agree.
    ap->seq = au_next_seq++;
    if (buflocal) {
        if (au_tail_locals[event] == nullptr)
            au_tail_locals[event] = ap;
    } else {
        // The buffer-local patterns at the end of the list, removed ones included, now learn which
        // file pattern follows them.
        for (au_pattern_rec *l = au_tail_locals[event]; l != nullptr; l = l->next)
            l->next_file_pattern = ap;
        au_tail_locals[event] = nullptr;
    }
    au_pattern_rec **tail = &autocmd_state.au_first_patterns[event];
    if (au_last_patterns[event] != nullptr)
        tail = &au_last_patterns[event]->next;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = ap;
    au_last_patterns[event] = ap;
    return ap;
}

// Handles one event for a comma-separated list of patterns. Without forceit an empty cmd lists and
// a given cmd is added; with forceit matching patterns are removed, and a given cmd then takes
// their place. Returns 0 when a pattern or command could not be created, which makes the caller
// stop.
int au_define_for_event(int event, char_u *pat, int nested, char_u *cmd, int forceit, int group)
{
    assert(event >= 0 && event < AU_EVENT_COUNT);
    // Defining and removing use the current group when none was named, but a plain listing without
    // a group shows the patterns of all groups.
    int findgroup = group == AU_GROUP_ALL ? autocmd_state.au_current_group : group;
    int allgroups = group == AU_GROUP_ALL && !forceit && *cmd == NUL;

    // No pattern means all of them. Removal leaves the records linked, so ap->next can still be
    // followed in this loop.
    if (*pat == NUL) {
        for (au_pattern_rec *ap = autocmd_state.au_first_patterns[event]; ap != nullptr; ap = ap->next) {
            if (forceit) {
                if (ap->group == findgroup)
                    au_remove_pattern(ap);
            } else if (group == AU_GROUP_ALL || ap->group == group) {
                au_show_pattern(event, ap);
            }
        }
    }

    char buflocal_text[24];
    for (char_u *p = pat; *p != NUL;) {
        int brace = 0;
        char_u *endpat = p;
        // A comma separates patterns unless it is inside braces or follows a backslash:
        // "*.{c,h},*.txt" gives "*.{c,h}" and "*.txt".
        for (; *endpat != NUL && (*endpat != ',' || brace != 0 || (endpat > p && endpat[-1] == '\\')); ++endpat) {
            if (*endpat == '{')
                ++brace;
            else if (*endpat == '}')
                --brace;
        }
        const char_u *text = p;
        size_t len = static_cast<size_t>(endpat - p);
        p = *endpat == ',' ? endpat + 1 : endpat;
        if (len == 0)
            continue;
        int bufnr = 0;
        int buflocal = pattern_is_buffer_local(text, len, &bufnr);
        if (buflocal) {
            // Buffer-local patterns are stored with their number, so "<buffer>" typed in buffer 5
            // and "<buffer=5>" compare as the same text. The longest number, 2147483647, needs 20
            // bytes with the NUL.
            std::snprintf(buflocal_text, sizeof buflocal_text, "<buffer=%d>", bufnr);
            text = U(buflocal_text);
            len = std::strlen(buflocal_text);
        }

        // The pattern that will receive the command; if it is still NULL after the search, a new
        // one is appended.
        au_pattern_rec *kept = nullptr;
        // A definition adds to the last pattern when it is the same (text
        // and group), else appends a new one: only the last is looked at.
        au_pattern_rec *ap = autocmd_state.au_first_patterns[event];
        if (!forceit && *cmd != NUL) {
            au_pattern_rec *last = au_last_patterns[event];
            JUB_ASSERT(last == nullptr ? autocmd_state.au_first_patterns[event] == nullptr : last->next == nullptr);
            ap = nullptr;
            if (last != nullptr && last->pattern != nullptr && last->group == findgroup
                && static_cast<size_t>(last->pattern_length) == len && std::memcmp(last->pattern, text, len) == 0)
                kept = last;
        }
        for (; ap != nullptr; ap = ap->next) {
            if (ap->pattern == nullptr || !(allgroups || ap->group == findgroup)
                || static_cast<size_t>(ap->pattern_length) != len
                || std::memcmp(ap->pattern, text, len) != 0)
                continue;
            // A replaced pattern belongs at the end of the list. If it is there already its record
            // is used again with the old commands removed; matches further forward are removed and
            // a new pattern is appended.
            if (forceit && *cmd != NUL && ap->next == nullptr) {
                au_remove_commands(ap);
                kept = ap;
                break;
            }
            if (forceit) {
                au_remove_pattern(ap);
            } else if (*cmd == NUL) {
                au_show_pattern(event, ap);
            } else if (ap->next == nullptr) {
                kept = ap;
                break;
            }
        }
        // Listing or removing is complete for this pattern.
        if (*cmd == NUL)
            continue;
        if (kept == nullptr) {
            kept = pattern_new(event, text, len, buflocal, bufnr, findgroup);
            if (kept == nullptr)
                return 0;
        }
        auto *ac = static_cast<au_cmd_rec *>(mem_alloc_zeroed(sizeof(au_cmd_rec)));
        if (ac == nullptr)
            return 0;
        ac->command = str_dup(cmd);
        if (ac->command == nullptr) {
            mem_free(ac);
            return 0;
        }
        // Kept with the command because au_next_command_line makes this script current again when
        // the command runs.
        ac->script_id = current_script_id;
        ac->nested = static_cast<int8_t>(nested != 0);
        au_cmd_rec **tail = &kept->commands;
        // The remembered end is used only when the last command was added to this same pattern;
        // otherwise the list is walked from its start.
        if (au_tail_command_owner == kept && au_tail_command != nullptr)
            tail = &au_tail_command->next;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = ac;
        au_tail_command_owner = kept;
        au_tail_command = ac;
    }
    // Left until the whole pattern list is handled, because the loop above still follows records
    // that it has marked as removed.
    au_purge_deleted();
    return 1;
}

// Splits the ":autocmd" argument into group, events, pattern, "nested" and command, and passes
// these on for each event. It writes into arg, where a NUL replaces the blank after the pattern.
void au_do_autocmd(int forceit, char_u *arg)
{
    int group = au_take_group_argument(&arg);
    if (group == AU_GROUP_ERROR)
        return;
    char_u *pat = au_skip_event_list(arg, group != AU_GROUP_ALL);
    if (pat == nullptr)
        return;
    pat = skip_blanks(pat);
    char_u *cmd = pat;
    // A blank after a backslash belongs to the pattern, so a file name with an escaped blank is
    // not cut in two.
    while (*cmd != NUL && (!is_blank(*cmd) || (cmd > pat && cmd[-1] == '\\')))
        ++cmd;
    if (*cmd != NUL)
        *cmd++ = NUL;

    char_u *expanded_pat = nullptr;
    if (std::strchr(S(pat), '$') != nullptr || std::strchr(S(pat), '~') != nullptr) {
        int16_t saved_ssl = opt_global.p_ssl;
        // Switched on just for this expansion and put back right after it, so the user's setting
        // does not change the resulting pattern text.
        opt_global.p_ssl = 1;
        expanded_pat = env_expand_vars_copy(pat);
        opt_global.p_ssl = saved_ssl;
        if (expanded_pat != nullptr)
            pat = expanded_pat;
    }

    cmd = skip_blanks(cmd);
    int nested = 0;
    // The blank is required, so a command that merely begins with these letters is left whole.
    // "nested" with nothing after it is taken as the command itself.
    if (std::strncmp(S(cmd), "nested", 6) == 0 && is_blank(cmd[6])) {
        nested = 1;
        cmd = skip_blanks(cmd + 6);
    }
    char_u *expanded_cmd = nullptr;
    if (*cmd != NUL) {
        // Done now and not when the command runs, as another script may be the current one by
        // then.
        expanded_cmd = sfile_expand_in_text(cmd);
        if (expanded_cmd == nullptr) {
            mem_free(expanded_pat);
            return;
        }
        cmd = expanded_cmd;
    }

    if (!forceit && *cmd == NUL)
        msg_put_str_attr("\n--- Auto-Commands ---", hl_attr_title);
    // Forgets the heading of an earlier listing, so this one starts with its own.
    au_list_last_event = -1;
    au_list_last_group = AU_GROUP_ERROR;

    if (*arg == '*' || *arg == NUL) {
        for (int event = 0; event < AU_EVENT_COUNT; ++event)
            if (!au_define_for_event(event, pat, nested, cmd, forceit, group))
                break;
    } else {
        const char_u *p = arg;
        while (*p != NUL && !is_blank(*p))
            if (!au_define_for_event(au_event_number(p, &p), pat, nested, cmd, forceit, group))
                break;
    }
    mem_free(expanded_cmd);
    mem_free(expanded_pat);
}

// Walks 'eventignore': calls item for each entry; "all" gives -1.
// Returns what item returned first non-zero, else 0.
template <typename F> static int eventignore_walk(F item)
{
    const char_u *p = opt_global.p_ei != nullptr ? opt_global.p_ei : U("");
    while (*p != NUL) {
        // "all" counts only as a complete entry, ended by a comma or the end of the value.
        if (strncasecmp(S(p), "all", 3) == 0 && (p[3] == NUL || p[3] == ',')) {
            if (int r = item(-1))
                return r;
            p += p[3] == ',' ? 4 : 3;
            continue;
        }
        const char_u *start = p;
        int event = au_event_number(p, &p);
        if (int r = item(event))
            return r;
        // au_event_number does not move when it starts on a blank, so without this step the loop
        // would never end. The blank has been passed to item as an unknown event, which makes
        // au_eventignore_valid reject such a value.
        if (p == start)
            ++p;   // a blank inside the value
    }
    return 0;
}

int au_event_is_ignored(int event)
{
    return eventignore_walk([event](int e) { return e == -1 || e == event ? 1 : 0; });
}

int au_eventignore_valid(void)
{
    return !eventignore_walk([](int e) { return e == AU_EVENT_COUNT ? 1 : 0; });
}

// Appends what to 'eventignore' and returns a copy of the old value, which the caller must give to
// au_ignore_events_restore. With "BufEnter" set, adding "Syntax" gives "BufEnter,Syntax"; an empty
// value gets no comma in front. NULL means that the copy failed and the option was left alone.
char_u *au_ignore_events_add(const char_u *what)
{
    char_u *saved = str_dup(opt_global.p_ei != nullptr ? opt_global.p_ei : U(""));
    if (saved == nullptr)
        return nullptr;
    const char *comma = *saved != NUL ? "," : "";
    size_t len = std::strlen(S(saved)) + std::strlen(comma) + std::strlen(S(what)) + 1;
    auto *value = static_cast<char_u *>(mem_alloc(len));
    if (value != nullptr) {
        std::snprintf(reinterpret_cast<char *>(value), len, "%s%s%s", S(saved), comma, S(what));
        set_string_option_direct(OPT_IDX_EVENTIGNORE, OPT_FREE, 0, value, nullptr);
        mem_free(value);
    }
    return saved;
}

// Puts the value from au_ignore_events_add back and frees it, so saved must not be used
// afterwards. NULL is accepted and changes nothing.
void au_ignore_events_restore(char_u *saved)
{
    if (saved == nullptr)
        return;
    set_string_option_direct(OPT_IDX_EVENTIGNORE, OPT_FREE, 0, saved, nullptr);
    mem_free(saved);
}

// Answers exists() for "group", "event", "event#pattern", "group#event" and "group#event#pattern".
// In "BufRead#*.c" the first part is no group, so it is taken as the event and "*.c" as the
// pattern. The work is done on a copy, because each "#" is replaced by a NUL.
int au_exists_spec(const char_u *text)
{
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return 0;
    int result = 0;
    char_u *second = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(copy), '#'));
    if (second != nullptr)
        *second++ = NUL;
    // The first part is tried as a group before it is tried as an event, so a group that has the
    // name of an event wins.
    int group = au_group_find(copy);
    char_u *event_name;
    char_u *pattern = nullptr;
    if (group == AU_GROUP_ERROR) {
        // "event" or "event#pattern": any group qualifies.
        group = AU_GROUP_ALL;
        event_name = copy;
        pattern = second;
    } else if (second == nullptr) {
        mem_free(copy);
        return 1;
    } else {
        // "group#event" or "group#event#pattern".
        event_name = second;
        char_u *hash = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(event_name), '#'));
        if (hash != nullptr) {
            *hash = NUL;
            pattern = hash + 1;
        }
    }
    const char_u *end;
    int event = au_event_number(event_name, &end);
    if (event != AU_EVENT_COUNT && autocmd_state.au_first_patterns[event] != nullptr) {
        // Without a pattern a non-empty list for the event is enough, and a group that was named
        // is not compared.
        if (pattern == nullptr) {
            result = 1;
        } else {
            int buflocal = strcasecmp(S(pattern), "<buffer>") == 0;
            for (au_pattern_rec *ap = autocmd_state.au_first_patterns[event]; ap != nullptr && !result; ap = ap->next) {
                if (ap->pattern == nullptr || ap->commands == nullptr
                    || (group != AU_GROUP_ALL && ap->group != group))
                    continue;
                // "<buffer>" is compared by the current buffer's number, since the stored text
                // contains that number; other patterns are compared as path names.
                if (buflocal ? current_buffer != nullptr && ap->buffer_number == current_buffer->number
                             : path_name_compare(ap->pattern, pattern) == 0)
                    result = 1;
            }
        }
    }
    mem_free(copy);
    return result;
}

char_u *au_complete_group_name(int idx)
{
    if (idx < autocmd_state.au_group_names.count) {
        char_u *name = group_slots()[idx];
        // An emptied slot gives an empty text and not NULL, because NULL would end the completion
        // before the later groups.
        return name != nullptr ? name : const_cast<char_u *>(U(""));
    }
    if (idx == autocmd_state.au_group_names.count)
        return const_cast<char_u *>(U("END"));
    return nullptr;
}

char_u *au_complete_event_name(int idx)
{
    if (idx < autocmd_state.au_group_names.count) {
        char_u *name = group_slots()[idx];
        // The group slots take up the first indexes even when groups are not wanted; they give
        // empty texts then.
        return autocmd_state.au_complete_groups && name != nullptr ? name : const_cast<char_u *>(U(""));
    }
    idx -= autocmd_state.au_group_names.count;
    // Event names start after the groups: with two group slots, index 2 is "BufAdd". The end row
    // is inside the range, and its NULL name finishes the list.
    if (idx >= 0 && idx < static_cast<int>(sizeof(au_event_names) / sizeof(au_event_names[0])))
        return const_cast<char_u *>(U(au_event_names[idx].name));
    return nullptr;
}
