// User-defined commands: ":command" with its attributes, the sorted global
// and buffer-local lists, the lookup of a typed name, the execution with
// "<args>", "<q-args>", "<f-args>", "<bang>", "<count>", "<line1>",
// "<line2>", "<reg>" and "<lt>" replaced, ":delcommand" and ":comclear".
#include "excmd/usercmd.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "script/infovars.h"
#include "script/scriptid.h"
#include "storage/buffer.h"
#include "syntax/highlight.h"

// One user command.
struct usercmd_rec {
    // A record sits by value in a grow array, so inserting or removing a command moves its
    // neighbours. A pointer or index to a record holds only until the list changes. The record
    // owns name, replacement and complete_arg, and usercmd_free_rec releases them.
    char_u *name;
    // EX_ bits collected from the attributes. usercmd_find copies them into eap->arg_flags, so
    // they steer how the typed line is parsed as well as how it is listed.
    uint32_t flags;
    // Key notation has already been converted here, but words such as "<args>" are still in place.
    // They are replaced anew on each execution.
    char_u *replacement;
    int32_t default_count;   // -1 when none was given
    // The script that was current at the definition. It becomes current again while the
    // replacement runs.
    int32_t script_id;
    // Zero when no "-complete" was given, otherwise a kind from usercmd_complete_table.
    int16_t complete_kind;
    // The function name for "custom" and "customlist", NULL for the other kinds.
    char_u *complete_arg;
};

constexpr int USERCMD_GROW = 4;

static grow_array_rec usercmd_global_list = {0, 0, sizeof(usercmd_rec), USERCMD_GROW, nullptr};

struct usercmd_complete_rec {
    const char *name;
    int16_t kind;
};

// The completion kinds that "-complete=" accepts.
static constexpr usercmd_complete_rec usercmd_complete_table[] = {
    {"augroup", 14}, {"buffer", 9},        {"command", 1},   {"custom", 30},    {"customlist", 31},
    {"dir", 3},      {"environment", 26},  {"event", 10},    {"expression", 20}, {"file", 2},
    {"function", 18}, {"help", 8},         {"highlight", 13}, {"mapping", 16},   {"menu", 11},
    {"option", 4},   {"shellcmd", 32},     {"tag", 6},       {"tag_listfiles", 17}, {"var", 15},
};
// These numbers must stay equal to the kinds in the table above, because the parser takes a kind
// from the table and then compares it with these constants.
constexpr int16_t COMPLETE_CUSTOM = 30;
constexpr int16_t COMPLETE_CUSTOMLIST = 31;
constexpr int16_t COMPLETE_BUFFER = 9;
constexpr int16_t COMPLETE_FILE = 2;
constexpr int16_t COMPLETE_DIR = 3;

static usercmd_rec *list_items(grow_array_rec *gap) { return static_cast<usercmd_rec *>(gap->data); }

// ASCII letters and digits only. An underscore ends a name, so ":command Foo_bar x" stops at "_"
// and gives E182.
static int is_name_char(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Blanks are not counted as an end here. ex_command tests for them separately, since a blank after
// the name may introduce the replacement text.
static int ends_command(int c) { return c == '\0' || c == '|' || c == '"' || c == '\n'; }

// Order of names: bytes over the common length, a shorter name first.
static int name_compare(const char_u *a, size_t alen, const char_u *b)
{
    // Here a is a slice of the command line without a terminating NUL, hence alen, while b is a
    // stored name. "Foo" against "Foobar" is equal over three bytes and yields -1. The searches in
    // usercmd_add, ex_delcommand and usercmd_find depend on this order.
    size_t blen = std::strlen(reinterpret_cast<const char *>(b));
    int r = std::memcmp(a, b, alen < blen ? alen : blen);
    if (r != 0)
        return r;
    return alen < blen ? -1 : alen > blen ? 1 : 0;
}

// Frees the strings but not the record, whose memory belongs to the grow array. The caller has to
// drop the slot or clear the array afterwards.
static void usercmd_free_rec(usercmd_rec *cmd)
{
    mem_free(cmd->name);
    mem_free(cmd->replacement);
    mem_free(cmd->complete_arg);
}

void usercmd_free_all(grow_array_rec *gap)
{
    for (int i = 0; i < gap->count; ++i)
        usercmd_free_rec(&list_items(gap)[i]);
    grow_array_clear(gap);
}

// Adds or (with replace) replaces a command; FALSE after an error. The
// replacement and complete_arg given are taken over (freed on failure).
static int usercmd_add(size_t name_len, int buffer_local, int32_t complete_kind, int replace,
                       char_u *complete_arg, int32_t default_count, uint32_t flags, const char_u *replacement,
                       const char_u *name)
{
    // The record needs text of its own on the heap. When the conversion allocated a buffer, that
    // buffer is used, otherwise a copy of the given text is made. The caller's replacement is only
    // read.
    char_u *buf = nullptr;
    char_u *rep = term_replace_key_notation(0, 0, 0, &buf, replacement);
    rep = buf != nullptr ? buf : str_dup(replacement);
    if (rep == nullptr) {
        mem_free(complete_arg);
        return 0;
    }
    // A buffer's list is set up on its first use, with an item size of zero marking one not yet
    // initialised. The global list has its size from its static initialiser.
    grow_array_rec *gap = buffer_local ? &current_buffer->local_user_cmds : &usercmd_global_list;
    if (gap->item_size == 0)
        grow_array_init_sized(sizeof(usercmd_rec), USERCMD_GROW, gap);
    // The list is sorted by name: i becomes the first entry not before it.
    int i = 0, hi = gap->count;
    // Binary search. With Bar, Foo and Zap in the list and Goo to add, mid is 1 (Foo sorts before,
    // i becomes 2), then 2 (Zap sorts after, hi becomes 2), so Goo goes to index 2.
    while (i < hi) {
        int mid = i + (hi - i) / 2;
        if (name_compare(name, name_len, list_items(gap)[mid].name) > 0)
            i = mid + 1;
        else
            hi = mid;
    }
    usercmd_rec *cmd = nullptr;
    // After the search, an equal name can only be at index i. The test is made within the chosen
    // list, so a buffer-local command may have the same name as a global one.
    if (i < gap->count && name_compare(name, name_len, list_items(gap)[i].name) == 0) {
        if (!replace) {
            emsg_show("E174: Command already exists: add ! to replace it");
            mem_free(rep);
            mem_free(complete_arg);
            return 0;
        }
        // A replaced command keeps its slot and its name string. Just the two other strings are
        // freed, as they are overwritten below.
        cmd = &list_items(gap)[i];
        mem_free(cmd->replacement);
        mem_free(cmd->complete_arg);
    }
    if (cmd == nullptr) {
        char_u *copy = str_dup_len(static_cast<uint32_t>(name_len), name);
        // Space is reserved before cmd is taken, because growing may move the array and leave an
        // earlier pointer dangling. Up to here the list is unchanged, so a failure only has to
        // free the three strings.
        if (copy == nullptr || !grow_array_reserve(1, gap)) {
            mem_free(copy);
            mem_free(rep);
            mem_free(complete_arg);
            return 0;
        }
        cmd = &list_items(gap)[i];
        // Opens a gap at i by shifting the tail up one slot. The count is still the old one here,
        // so count - i is the number of records from i to the end.
        std::memmove(cmd + 1, cmd, static_cast<size_t>(gap->count - i) * sizeof(usercmd_rec));
        ++gap->count;
        cmd->name = copy;
    }
    // From here on the record owns rep and complete_arg. All fields but the name are set for new
    // and replaced commands alike, so nothing of an old definition remains.
    cmd->replacement = rep;
    cmd->flags = flags;
    cmd->default_count = default_count;
    cmd->complete_kind = complete_kind;
    cmd->complete_arg = complete_arg;
    cmd->script_id = current_script_id;
    return 1;
}

// Reads the default count of "-range=N" or "-count=N"; FALSE after E177/E178.
static int parse_default_count(const char_u *val, size_t vallen, int32_t *def)
{
    // A value of zero or more means that a count was already set. "-count -range=5" fails, since
    // "-count" alone stores 0, while "-range=5 -count" passes and keeps 5.
    if (*def >= 0) {
        emsg_show("E177: Count cannot be specified twice");
        return 0;
    }
    size_t i = 0;
    int64_t n = 0;
    // The test on n stops the loop before 64 bits could overflow. 2147483647 is accepted;
    // 2147483648 exceeds the limit at its last digit and gives E178, as do an empty value and a
    // trailing non-digit.
    while (i < vallen && char_is_decimal_digit(val[i]) && n < INT32_MAX)
        n = n * 10 + (val[i++] - '0');
    if (vallen == 0 || i != vallen || n > INT32_MAX) {
        emsg_show("E178: Invalid default value for count");
        return 0;
    }
    *def = static_cast<int32_t>(n);
    return 1;
}

// A "-complete" value (vallen bytes): the kind and, for custom completion,
// the function name after the comma (into *karg, freeing the old one);
// 0 after E180, E467 or E468.
int usercmd_parse_complete(const char_u *val, size_t vallen, int16_t *kind, char_u **karg)
{
    // The kind is the part before the first comma. For "customlist,MyFunc" klen is 10 of 17 bytes,
    // which leaves 17 - 10 - 1 = 6 bytes for the function name.
    size_t klen = 0;
    while (klen < vallen && val[klen] != ',')
        ++klen;
    int16_t k = 0;
    // The lengths must agree as well, so that "custom" does not match "customlist". Unlike
    // attribute names, these values cannot be abbreviated and their case matters.
    for (const usercmd_complete_rec &c : usercmd_complete_table)
        if (std::strlen(c.name) == klen && std::strncmp(c.name, reinterpret_cast<const char *>(val), klen) == 0)
            k = c.kind;
    if (k == 0) {
        char_u *shown = str_dup_len(static_cast<uint32_t>(vallen), val);
        emsg_show_str("E180: Invalid complete value: %s", shown != nullptr ? reinterpret_cast<char *>(shown) : "");
        mem_free(shown);
        return 0;
    }
    int has_arg = klen < vallen;
    if (has_arg && k != COMPLETE_CUSTOM && k != COMPLETE_CUSTOMLIST) {
        emsg_show("E468: Completion argument only allowed for custom completion");
        return 0;
    }
    if (!has_arg && (k == COMPLETE_CUSTOM || k == COMPLETE_CUSTOMLIST)) {
        emsg_show("E467: Custom completion requires a function argument");
        return 0;
    }
    *kind = k;
    // A second "-complete" overrides the first, so the earlier function name is freed. This
    // requires *karg to be NULL or a heap string on entry. On the error returns above, *kind and
    // *karg are left untouched.
    mem_free(*karg);
    *karg = has_arg ? str_dup_len(static_cast<uint32_t>(vallen - klen - 1), val + klen + 1) : nullptr;
    return 1;
}

// Parses one attribute (without its "-") of len bytes; FALSE after an error.
static int usercmd_parse_attribute(const char_u *attr, size_t len, uint32_t *flags, int16_t *kind,
                                   char_u **karg, int32_t *def, int *buffer_local)
{
    if (len == 0) {
        emsg_show("E175: No attribute specified");
        return 0;
    }
    // Accepts an abbreviation in either case, so the order of the tests settles the ambiguous
    // ones: "b" is "bang", "r" is "register" and "c" is "count", while "bu", "ra" and "com" reach
    // "buffer", "range" and "complete".
    auto is = [&](const char *name, size_t n) {
        return n <= std::strlen(name) && strncasecmp(reinterpret_cast<const char *>(attr), name, n) == 0;
    };
    // The first four attributes take no value. They are compared over the full length including
    // any "=", so "bang=1" is longer than "bang", matches none of them and ends in E181.
    if (is("bang", len)) {
        *flags |= EX_BANG_OK;
        return 1;
    }
    if (is("buffer", len)) {
        *buffer_local = 1;
        return 1;
    }
    if (is("register", len)) {
        *flags |= EX_REGISTER_OK;
        return 1;
    }
    if (is("bar", len)) {
        *flags |= EX_BAR_SEPARATES;
        return 1;
    }
    // The remaining attributes may carry a value. val is NULL without "=", but points to an empty
    // text for "range=", which is then rejected with E178.
    size_t name_len = 0;
    while (name_len < len && attr[name_len] != '=')
        ++name_len;
    const char_u *val = name_len < len ? attr + name_len + 1 : nullptr;
    size_t vallen = val != nullptr ? len - name_len - 1 : 0;
    if (is("nargs", name_len)) {
        if (val == nullptr || vallen != 1 || std::strchr("01*?+", *val) == nullptr) {
            emsg_show("E176: Invalid number of arguments");
            return 0;
        }
        // The value "0" adds no flag, as taking no arguments is the default. EX_ONE_NAME marks the
        // forms that treat the whole argument as one, which put_word relies on for "<f-args>".
        if (*val == '1')
            *flags |= EX_ARG_OK | EX_ARG_NEEDED | EX_ONE_NAME;
        else if (*val == '*')
            *flags |= EX_ARG_OK;
        else if (*val == '?')
            *flags |= EX_ARG_OK | EX_ONE_NAME;
        else if (*val == '+')
            *flags |= EX_ARG_OK | EX_ARG_NEEDED;
        return 1;
    }
    if (is("range", name_len)) {
        *flags |= EX_RANGE_OK;
        if (val == nullptr)
            return 1;
        if (vallen == 1 && *val == '%') {
            *flags |= EX_RANGE_ALL;
            return 1;
        }
        // With a number the command takes a count rather than a line number, hence the extra
        // flags. They are added only after the number was accepted.
        if (!parse_default_count(val, vallen, def))
            return 0;
        *flags |= EX_ZERO_OK | EX_COUNT_NOT_LINE;
        return 1;
    }
    if (is("count", name_len)) {
        *flags |= EX_RANGE_OK | EX_COUNT_OK | EX_ZERO_OK | EX_COUNT_NOT_LINE;
        if (val != nullptr && !parse_default_count(val, vallen, def))
            return 0;
        // "-count" without a number defaults to 0, but a default set earlier by "-range=N" is
        // kept.
        if (*def < 0)
            *def = 0;
        return 1;
    }
    if (is("complete", name_len)) {
        if (val == nullptr) {
            emsg_show("E179: argument required for -complete");
            return 0;
        }
        if (!usercmd_parse_complete(val, vallen, kind, karg))
            return 0;
        if (*kind == COMPLETE_BUFFER)
            *flags |= EX_BUFFER_ARG;
        if (*kind == COMPLETE_FILE || *kind == COMPLETE_DIR)
            *flags |= EX_FILE_EXPAND;
        return 1;
    }
    char_u *shown = str_dup_len(static_cast<uint32_t>(len), attr);
    emsg_show_str("E181: Invalid attribute: %s", shown != nullptr ? reinterpret_cast<char *>(shown) : "");
    mem_free(shown);
    return 0;
}

// Pads the message line with blanks up to column col (at least one).
static void pad_to(int *written, int col)
{
    // One blank is written before the column is tested, so a text that already reaches col stays
    // separated from what follows.
    do {
        msg_put_char(' ');
        ++*written;
    } while (*written < col);
}

// Prints the commands whose name starts with the first len bytes of name; a len of zero matches
// them all. The running total is passed in and returned, so that the title appears once above both
// lists and not at all when nothing matches.
static int list_one_list(grow_array_rec *gap, int buffer_local, const char_u *name, size_t len, int found)
{
    for (int i = 0; i < gap->count && !interrupt_flag; ++i) {
        usercmd_rec *cmd = &list_items(gap)[i];
        if (std::strncmp(reinterpret_cast<char *>(cmd->name), reinterpret_cast<const char *>(name), len) != 0)
            continue;
        if (!found++)
            msg_put_title(reinterpret_cast<const char_u *>("\n    Name        Args Range Complete  Definition"));
        msg_put_char('\n');
        msg_put_char((cmd->flags & EX_BANG_OK) ? '!' : ' ');
        msg_put_char((cmd->flags & EX_REGISTER_OK) ? '"' : ' ');
        msg_put_char(buffer_local ? 'b' : ' ');
        msg_put_char(' ');
        msg_put_str_attr(cmd->name, highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
        // Four marker characters precede the name. "Foo" ends at column 7 and gets nine blanks to
        // reach column 16; a name of 12 or more characters gets one.
        int col = 4 + static_cast<int>(std::strlen(reinterpret_cast<char *>(cmd->name)));
        pad_to(&col, 16);
        // These three bits together encode "-nargs", so the combinations are turned back into the
        // value that was typed.
        uint32_t a = cmd->flags & (EX_ARG_OK | EX_ONE_NAME | EX_ARG_NEEDED);
        char buf[64];
        const char *args = a == 0 ? "0"
                           : a == (EX_ARG_OK | EX_ONE_NAME | EX_ARG_NEEDED) ? "1"
                           : a == (EX_ARG_OK | EX_ONE_NAME) ? "?"
                           : a == (EX_ARG_OK | EX_ARG_NEEDED) ? "+"
                                                              : "*";
        // The columns for arguments, range and completion are built in buf, with pos as the
        // column. The widest case fits: a ten-digit count with "c" ends at 16, a blank makes 17,
        // and "tag_listfiles" ends at 30 of 64 bytes.
        int pos = std::snprintf(buf, sizeof buf, "%s", args);
        do
            buf[pos++] = ' ';
        while (pos < 5);
        // EX_COUNT_OK is tested first because "-count" sets EX_RANGE_OK too. The column shows "5c"
        // for "-count=5", "%" for "-range=%", "5" for "-range=5" and "." for a plain "-range".
        if (cmd->flags & (EX_RANGE_OK | EX_COUNT_OK)) {
            if (cmd->flags & EX_COUNT_OK)
                pos += std::snprintf(buf + pos, sizeof buf - pos, "%ldc", static_cast<long>(cmd->default_count));
            else if (cmd->flags & EX_RANGE_ALL)
                buf[pos++] = '%';
            else if (cmd->default_count >= 0)
                pos += std::snprintf(buf + pos, sizeof buf - pos, "%ld", static_cast<long>(cmd->default_count));
            else
                buf[pos++] = '.';
        }
        do
            buf[pos++] = ' ';
        while (pos < 11);
        for (const usercmd_complete_rec &c : usercmd_complete_table)
            if (c.kind == cmd->complete_kind)
                pos += std::snprintf(buf + pos, sizeof buf - pos, "%s", c.name);
        do
            buf[pos++] = ' ';
        while (pos < 21 && pos < static_cast<int>(sizeof buf) - 1);
        buf[pos] = '\0';
        msg_put_str(buf);
        msg_put_special_keys(0, cmd->replacement);
        if (p_verbose > 0)
            msg_last_set_from(cmd->script_id);
        // Updates the interrupt state that the loop condition checks, so a long listing can be
        // broken off between two commands.
        ui_poll_interrupt();
    }
    return found;
}

static void usercmd_list(size_t len, const char_u *name)
{
    int found = list_one_list(&current_buffer->local_user_cmds, 1, name, len, 0);
    found = list_one_list(&usercmd_global_list, 0, name, len, found);
    if (!found)
        msg_show("No user-defined commands found");
}

// Reads the attributes, then the name, and takes the rest of the line as the replacement. karg may
// be allocated by an attribute and is owned here until it is handed to usercmd_add, so each error
// return before that must free it.
void ex_command(excmd_arg_rec *eap)
{
    uint32_t flags = 0;
    int16_t kind = 0;
    char_u *karg = nullptr;
    int32_t def = -1;
    int buffer_local = 0;
    int had_attr = 0;
    char_u *p = eap->arg;
    while (*p == '-') {
        ++p;
        char_u *end = p;
        while (*end != '\0' && *end != ' ' && *end != '\t')
            ++end;
        // karg is freed even when a different attribute fails, as an earlier "-complete=custom,F"
        // may have filled it.
        if (!usercmd_parse_attribute(p, static_cast<size_t>(end - p), &flags, &kind, &karg, &def, &buffer_local)) {
            mem_free(karg);
            return;
        }
        had_attr = 1;
        p = skip_blanks(end);
    }
    // A name must begin with a letter. With a digit or another character p does not move, and the
    // test below reports E182 unless the text ends there.
    char_u *name = p;
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
        while (is_name_char(*p))
            ++p;
    if (!ends_command(*p) && *p != ' ' && *p != '\t') {
        mem_free(karg);
        emsg_show("E182: Invalid command name");
        return;
    }
    size_t name_len = static_cast<size_t>(p - name);
    p = skip_blanks(p);
    // Without attributes, a missing replacement means a listing: ":command Fo" shows the commands
    // starting with "Fo". With an attribute, ":command -bang Foo" defines Foo with an empty
    // replacement. karg is still NULL here, so there is nothing to free.
    if (!had_attr && ends_command(*p)) {
        // A "|" after the name ends the listing: the next command runs.
        eap->next_command = excmd_next_after_bar(p);
        usercmd_list(name_len, name);
        return;
    }
    if (!(*name >= 'A' && *name <= 'Z')) {
        mem_free(karg);
        emsg_show("E183: User defined commands must start with an uppercase letter");
        return;
    }
    // usercmd_add takes over karg in success and failure alike, so it must not be freed here. p
    // goes in up to the end of the line, which makes a "|" part of the replacement.
    usercmd_add(name_len, buffer_local, kind, eap->bang, karg, def, flags, p, name);
}

void ex_delcommand(excmd_arg_rec *eap)
{
    size_t len = std::strlen(reinterpret_cast<char *>(eap->arg));
    // The buffer's list comes first, so a local command is deleted before a global one of the same
    // name. A second ":delcommand" then removes the global one.
    grow_array_rec *lists[2] = {&current_buffer->local_user_cmds, &usercmd_global_list};
    for (grow_array_rec *gap : lists) {
        for (int i = 0; i < gap->count; ++i) {
            int r = name_compare(eap->arg, len, list_items(gap)[i].name);
            // The list is sorted, so once an entry sorts after the wanted name no later one can
            // match.
            if (r < 0)
                break;
            if (r == 0) {
                usercmd_free_rec(&list_items(gap)[i]);
                // The count is lowered first, so count - i is the number of records behind the
                // deleted one. Deleting index 1 of 3 leaves a count of 2 and moves one record.
                --gap->count;
                std::memmove(&list_items(gap)[i], &list_items(gap)[i + 1],
                             static_cast<size_t>(gap->count - i) * sizeof(usercmd_rec));
                return;
            }
        }
    }
    emsg_show_str("E184: No such user-defined command: %s", reinterpret_cast<const char *>(eap->arg));
}

void ex_comclear(excmd_arg_rec *)
{
    usercmd_free_all(&usercmd_global_list);
    usercmd_free_all(&current_buffer->local_user_cmds);
}

// Looks up the name at eap->command_text and returns where it ends, or NULL when it is ambiguous.
// A non-NULL result does not prove a match: when nothing fits, the end of the name is returned and
// eap is left as it was. After NULL, eap may already hold the first candidate. *full is written
// for an exact match only, so the caller has to initialise it.
char_u *usercmd_find(excmd_arg_rec *eap, char_u *name_end, int16_t *full)
{
    char_u *p = eap->command_text;
    while (is_name_char(*name_end))
        ++name_end;
    size_t len = static_cast<size_t>(name_end - p);
    int found = 0;       // a candidate was taken
    int prefix = 0;      // it matched as a prefix of its name
    int ambiguous = 0;
    char_u *end = name_end;
    grow_array_rec *lists[2] = {current_buffer != nullptr ? &current_buffer->local_user_cmds : nullptr,
                                &usercmd_global_list};
    for (int l = 0; l < 2; ++l) {
        grow_array_rec *gap = lists[l];
        if (gap == nullptr)
            continue;
        for (int i = 0; i < gap->count; ++i) {
            usercmd_rec *cmd = &list_items(gap)[i];
            size_t clen = std::strlen(reinterpret_cast<char *>(cmd->name));
            // With "Foo3" typed, a command Foo3 is exact, Foo3x starts with it, and Foo is
            // counted: its name is followed by a digit, which can be a count.
            int exact = clen == len && std::memcmp(cmd->name, p, len) == 0;
            int starts = clen >= len && std::memcmp(cmd->name, p, len) == 0;
            int counted = clen < len && std::memcmp(cmd->name, p, clen) == 0 && char_is_decimal_digit(p[clen]);
            if (!starts && !counted)
                continue;
            // An exact match wins over any candidate taken before, including an ambiguous prefix
            // in the buffer's list.
            if (exact) {
                eap->command_index = static_cast<int32_t>(l == 0 ? USERCMD_LOCAL_INDEX : USERCMD_GLOBAL_INDEX);
                eap->user_command_index = static_cast<int32_t>(i);
                eap->arg_flags = cmd->flags;
                if (full != nullptr)
                    *full = 1;
                return name_end;
            }
            // A second name with the typed prefix makes it ambiguous. In the global list the
            // search can stop at once: an exact name sorts before the longer names that start with
            // it, so it would have been met already. After the local list the global one must
            // still be searched for an exact match.
            if (found && prefix && starts) {
                if (l == 1)
                    return nullptr;
                ambiguous = 1;
                continue;
            }
            // The first candidate is kept. A counted match taken earlier is therefore not
            // displaced by a later prefix match, nor does it make the name ambiguous.
            if (found)
                continue;
            found = 1;
            prefix = starts;
            // For a counted match the name ends before the digits, so "Foo3" returns a pointer to
            // "3" and leaves it to be parsed as what follows the command.
            end = counted ? p + clen : name_end;
            eap->command_index = static_cast<int32_t>(l == 0 ? USERCMD_LOCAL_INDEX : USERCMD_GLOBAL_INDEX);
            eap->user_command_index = static_cast<int32_t>(i);
            eap->arg_flags = cmd->flags;
        }
    }
    if (ambiguous)
        return nullptr;
    return end;
}

// Appends n bytes to out (just counting when out is NULL).
static void put(char_u *out, size_t *len, const char *s, size_t n)
{
    // *len grows in both modes. This lets the same code measure the text first and then write it,
    // with *len as the write position. No NUL is added.
    if (out != nullptr)
        std::memcpy(out + *len, s, n);
    *len += n;
}

// The text of special word name (len bytes, quote 0, 'q' or 'f') for eap,
// added to out; FALSE when it is not a special word.
static int put_word(char_u *out, size_t *len, const char_u *name, size_t nlen, int quote, excmd_arg_rec *eap,
                    usercmd_rec *cmd)
{
    auto is = [&](const char *w) {
        return std::strlen(w) == nlen && strncasecmp(reinterpret_cast<const char *>(name), w, nlen) == 0;
    };
    char num[32];
    // One-letter names are turned down early, so text such as "<a>" stays as it is.
    if (nlen <= 1)
        return 0;
    if (is("args")) {
        const char_u *a = eap->arg;
        // With "-nargs=1" or "-nargs=?" blanks do not separate arguments, so "<f-args>" gives one
        // string like "<q-args>", and '' for an empty argument.
        if (quote == 'f' && (cmd->flags & EX_ONE_NAME))
            quote = 'q';
        if (quote == 'q') {
            if (*a == '\0') {
                put(out, len, "''", 2);
                return 1;
            }
            put(out, len, "\"", 1);
            // Backslashes and double quotes are escaped so that the result reads back as the same
            // text inside a double-quoted string.
            for (; *a != '\0'; ++a) {
                if (*a == '\\' || *a == '"')
                    put(out, len, "\\", 1);
                put(out, len, reinterpret_cast<const char *>(a), 1);
            }
            put(out, len, "\"", 1);
        } else if (quote == 'f') {
            a = skip_blanks(a);
            int first = 1;
            while (*a != '\0') {
                put(out, len, first ? "\"" : ",\"", first ? 1 : 2);
                first = 0;
                while (*a != '\0' && *a != ' ' && *a != '\t') {
                    if (*a == '\\' && (a[1] == ' ' || a[1] == '\t'))
                        ++a;
                    else if (*a == '\\' || *a == '"')
                        put(out, len, "\\", 1);
                    put(out, len, reinterpret_cast<const char *>(a), 1);
                    ++a;
                }
                put(out, len, "\"", 1);
                a = skip_blanks(a);
            }
        } else {
            put(out, len, reinterpret_cast<const char *>(a), std::strlen(reinterpret_cast<const char *>(a)));
        }
        return 1;
    }
    if (is("bang")) {
        if (quote)
            put(out, len, eap->bang ? "\"!\"" : "\"\"", eap->bang ? 3 : 2);
        else if (eap->bang)
            put(out, len, "!", 1);
        return 1;
    }
    if (is("count") || is("line1") || is("line2")) {
        // "<count>" is the last address given, or the default when there was none. That default is
        // -1 for a command defined without a count.
        long v = is("line1")  ? static_cast<long>(eap->first_line)
                 : is("line2") ? static_cast<long>(eap->last_line)
                 : eap->address_count > 0 ? static_cast<long>(eap->last_line)
                                          : static_cast<long>(cmd->default_count);
        int n = std::snprintf(num, sizeof num, quote ? "\"%ld\"" : "%ld", v);
        put(out, len, num, static_cast<size_t>(n));
        return 1;
    }
    if (is("reg") || is("register")) {
        // The quoted form yields '' without a register, so an expression using it stays complete.
        // The plain form then adds nothing.
        if (quote) {
            put(out, len, "'", 1);
            if (eap->register_name != 0) {
                num[0] = static_cast<char>(eap->register_name);
                put(out, len, num, 1);
            }
            put(out, len, "'", 1);
        } else if (eap->register_name != 0) {
            num[0] = static_cast<char>(eap->register_name);
            put(out, len, num, 1);
        }
        return 1;
    }
    // The output is not scanned again, so "<lt>args>" produces the literal text "<args>".
    if (is("lt")) {
        put(out, len, "<", 1);
        return 1;
    }
    return 0;
}

// Builds the text of cmd for eap into out (only measuring when NULL).
static size_t expand_replacement(char_u *out, excmd_arg_rec *eap, usercmd_rec *cmd)
{
    size_t len = 0;
    const char_u *p = cmd->replacement;
    while (*p != '\0') {
        // The ">" is searched for from the "<" onwards, so an earlier ">" is ordinary text.
        // Without a complete pair the rest is copied unchanged.
        const char_u *lt = reinterpret_cast<const char_u *>(std::strchr(reinterpret_cast<const char *>(p), '<'));
        const char_u *gt = lt != nullptr ? reinterpret_cast<const char_u *>(std::strchr(reinterpret_cast<const char *>(lt), '>')) : nullptr;
        if (gt == nullptr) {
            put(out, &len, reinterpret_cast<const char *>(p), std::strlen(reinterpret_cast<const char *>(p)));
            break;
        }
        put(out, &len, reinterpret_cast<const char *>(p), static_cast<size_t>(lt - p));
        const char_u *name = lt + 1;
        int quote = 0;
        if ((name[0] == 'q' || name[0] == 'Q' || name[0] == 'f' || name[0] == 'F') && name[1] == '-') {
            // Setting bit 0x20 turns "Q" and "F" into lower case, the form put_word compares with.
            // The two skipped characters are not ">", so gt is still at or after name.
            quote = name[0] | 0x20;
            name += 2;
        }
        if (put_word(out, &len, name, static_cast<size_t>(gt - name), quote, eap, cmd)) {
            p = gt + 1;
        } else {
            // Only the "<" is copied and the scan resumes right behind it, as a real word may
            // start before the same ">". In "a <b <args>" the first try sees "b <args" and fails,
            // the next one finds "args".
            put(out, &len, "<", 1);
            p = lt + 1;
        }
    }
    return len;
}

// Expands the replacement twice, first to measure and then to fill. Both passes must see the same
// eap and cmd, or the text would not fit the buffer.
void usercmd_execute(excmd_arg_rec *eap)
{
    grow_array_rec *gap = eap->command_index == USERCMD_LOCAL_INDEX ? &current_buffer->local_user_cmds
                                                                    : &usercmd_global_list;
    // The index was stored by usercmd_find and is checked against the list as it is now, which may
    // have become shorter.
    if (eap->user_command_index < 0 || eap->user_command_index >= gap->count)
        return;
    usercmd_rec *cmd = &list_items(gap)[eap->user_command_index];
    size_t len = expand_replacement(nullptr, eap, cmd);
    // mem_alloc is given a 32-bit size, so len + 1 has to fit as well.
    if (len >= UINT32_MAX)
        return;
    char_u *text = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len + 1)));
    if (text == nullptr)
        return;
    expand_replacement(text, eap, cmd);
    text[len] = '\0';
    // The text runs with the defining script as the current one, and the caller's script is put
    // back afterwards. cmd is not used after the run, because the executed lines may delete or
    // redefine this command. text is a separate allocation and outlives that.
    int32_t saved_sid = current_script_id;
    current_script_id = cmd->script_id;
    excmd_run_lines(EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT | EXRUN_KEEP_TYPED, text,
                    reinterpret_cast<excmd_line_getter>(eap->line_getter), eap->getter_cookie);
    current_script_id = saved_sid;
    mem_free(text);
}

// ---- Completion ----

// The idx-th user command name, the current buffer's first; NULL after the last.
char_u *usercmd_name_source(expand_rec *, int idx)
{
    // One index runs over both lists: with two local commands, idx 2 is the first global one. The
    // returned name still belongs to the list and must not be freed.
    grow_array_rec *local = current_buffer != nullptr ? &current_buffer->local_user_cmds : nullptr;
    int nlocal = local != nullptr ? local->count : 0;
    if (idx < nlocal)
        return list_items(local)[idx].name;
    idx -= nlocal;
    if (idx < usercmd_global_list.count)
        return list_items(&usercmd_global_list)[idx].name;
    return nullptr;
}

char_u *usercmd_attr_name_source(expand_rec *, int idx)
{
    static const char *const names[] = {"bang", "bar", "buffer", "complete", "count", "nargs", "range", "register"};
    if (idx < 0 || idx >= static_cast<int>(sizeof names / sizeof names[0]))
        return nullptr;
    // The const is cast away only to fit the return type. The strings are literals, so a caller
    // must not change or free them.
    return const_cast<char_u *>(reinterpret_cast<const char_u *>(names[idx]));
}

char_u *usercmd_nargs_source(expand_rec *, int idx)
{
    static const char *const values[] = {"0", "1", "*", "?", "+"};
    if (idx < 0 || idx >= static_cast<int>(sizeof values / sizeof values[0]))
        return nullptr;
    return const_cast<char_u *>(reinterpret_cast<const char_u *>(values[idx]));
}

char_u *usercmd_complete_name_source(expand_rec *, int idx)
{
    if (idx < 0 || idx >= static_cast<int>(sizeof usercmd_complete_table / sizeof usercmd_complete_table[0]))
        return nullptr;
    return const_cast<char_u *>(reinterpret_cast<const char_u *>(usercmd_complete_table[idx].name));
}

// Reports how to complete the argument of the command that usercmd_find stored in eap. *arg is
// borrowed from the record, so it is valid only until that command is replaced or deleted. Without
// a valid command the outputs are 0, NULL and 0.
void usercmd_completion_of(const excmd_arg_rec *eap, int *kind, char_u **arg, int *script_id)
{
    grow_array_rec *gap = eap->command_index == USERCMD_LOCAL_INDEX
                              ? (current_buffer != nullptr ? &current_buffer->local_user_cmds : nullptr)
                              : &usercmd_global_list;
    *kind = 0;
    *arg = nullptr;
    *script_id = 0;
    if (gap == nullptr || eap->user_command_index < 0 || eap->user_command_index >= gap->count)
        return;
    usercmd_rec *cmd = &list_items(gap)[eap->user_command_index];
    *kind = cmd->complete_kind;
    *arg = cmd->complete_arg;
    *script_id = cmd->script_id;
}
