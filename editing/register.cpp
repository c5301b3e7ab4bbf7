// Registers: the stored slots and the selection of a slot by name, the
// numbered and small-delete rules, the computed registers, recording with q
// and executing with @, and the script back ends that read and set them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/selection.h"
#include "display/window.h"
#include "platform/os_services.h"
#include "display/fname_cursor.h"
#include "display/fold.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/insert.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "script/eval.h"
#include "pattern/search.h"
#include "syntax/highlight.h"
#include "storage/buffer.h"
#include "storage/infofile.h"

// Each stored register is an array of separately allocated lines in a fixed slot, and most
// operations begin with reg_select, which leaves the chosen slot in reg_current for the steps
// after it. Reading without a name follows reg_previous, which writes move, so code that must not
// disturb it saves and restores it. Names without a slot go through reg_special_contents, whose
// text is either borrowed or the caller's to free. Text from scripts and from the system clipboard
// is cut into lines by reg_fill_from_text. The clipboard slot mirrors the system clipboard:
// reg_clipboard_refresh brings it up to date, and changes go back at once or through a held send.
register_state_rec register_state;

// Frees what the state owns, then gives every member its start-up value;
// the selected slot is the first one of the record itself.
void register_state_reset(void)
{
    // The frees come first because the assignment below overwrites the only pointers to this
    // memory.
    for (auto &r : register_state.reg_slots)
        reg_free_lines(&r);
    mem_free(register_state.expr_reg_text);
    register_state = register_state_rec{};
    register_state.reg_current = &register_state.reg_slots[0];
}

// * and + have their slot while the clipboard is available.
static int clipboard_available(void) { return clip_state.available; }

// Drops the line pointers without freeing them, so it is meant for slots that own nothing yet;
// register_state_reset is the one that frees.
void reg_init_all(void)
{
    for (auto &r : register_state.reg_slots)
        r.lines = nullptr;
    register_state.reg_current = &register_state.reg_slots[0];
    register_state.reg_previous = nullptr;
    register_state.reg_append = 0;
}

// Compares ranges itself instead of calling the C library, so the locale has no say and values
// outside a byte simply give 0.
static int is_ascii_alnum(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Name 0, the unnamed register, is not valid here; callers that accept it test for it first. * and
// + are valid even without a clipboard, in which case reg_select falls back to slot 0.
int reg_name_is_valid(int name, int for_writing)
{
    if (name < 0 || name > 255)
        return 0;
    if (is_ascii_alnum(name) || name == '"' || name == '-' || name == '_' || name == '*' || name == '+')
        return 1;
    // The computed names can be read but not written. The test for 0 is needed because strchr also
    // finds the string's terminator.
    return !for_writing && name != 0 && std::strchr("/.%#:=", name) != nullptr;
}

// Maps a name to a slot and leaves the result in reg_current and reg_append, overwriting the last
// selection. It does not reject names: one it does not know gets slot 0, so callers must check
// first with reg_name_is_valid and handle names such as _ themselves.
void reg_select(int name, int for_writing)
{
    register_state.reg_append = 0;
    // Reading without a name gives the register written last. Writing without a name goes on to
    // slot 0, and so does reading as long as nothing has been written.
    if ((name == 0 || name == '"') && !for_writing && register_state.reg_previous != nullptr) {
        register_state.reg_current = register_state.reg_previous;
        return;
    }
    // Slot 0 stays chosen for the unnamed register and for * and + while there is no clipboard.
    int slot = 0;
    if (name >= '0' && name <= '9')
        slot = name - '0';
    else if (name >= 'a' && name <= 'z')
        slot = name - 'a' + 10;
    else if (name >= 'A' && name <= 'Z') {
        // An upper-case letter shares the slot of its lower-case one: both c and C give 2 + 10 =
        // 12, and only the append flag differs.
        slot = name - 'A' + 10;
        register_state.reg_append = 1;
    } else if (name == '-')
        slot = REG_SLOT_SMALL_DELETE;
    else if ((name == '*' || name == '+') && clipboard_available())
        slot = REG_SLOT_CLIPBOARD;
    register_state.reg_current = &register_state.reg_slots[slot];
    // Only a write moves the register that unnamed reads will use.
    if (for_writing)
        register_state.reg_previous = register_state.reg_current;
}

// Works on an empty slot too. The type and block width keep their old values, so whoever stores
// new text has to set them; secret is cleared, because it described the text now gone.
void reg_free_lines(register_rec *reg)
{
    if (reg->lines != nullptr) {
        for (int32_t i = reg->line_count; --i >= 0;)
            mem_free(reg->lines[i]);
        mem_free(reg->lines);
    }
    reg->lines = nullptr;
    reg->line_count = 0;
    reg->secret = 0;
}

// The slot is the one the last reg_select chose, so nothing that selects another may run in
// between.
void reg_free_current(void) { reg_free_lines(register_state.reg_current); }

// Asking has a side effect: it changes reg_current and reg_append, so a caller in the middle of
// work on a selected slot has to select it again.
int reg_is_linewise(int name)
{
    // These names have no slot; without the test reg_select would answer for slot 0.
    if (name == '_' || (name != 0 && !reg_name_is_valid(name, 0)))
        return 0;
    reg_select(name, 0);
    return register_state.reg_current->lines != nullptr && register_state.reg_current->type == REG_LINEWISE;
}

// Makes room for a new text in register 1 by moving 1-8 up to 2-9; the old 9 is lost. Slot 1 is
// left empty, selected for the caller to fill, and already noted as the register that unnamed
// reads use.
void reg_shift_numbered(void)
{
    reg_free_lines(&register_state.reg_slots[9]);
    // Runs downwards so that each slot is copied before it is overwritten: 8 to 9 first, 1 to 2
    // last. The records are copied whole, so the line arrays change owner without being
    // duplicated.
    for (int n = 9; n > 1; --n)
        register_state.reg_slots[n] = register_state.reg_slots[n - 1];
    // Slot 2 owns these lines now. They are forgotten here, not freed, or slot 2 would point at
    // released memory.
    register_state.reg_slots[1].lines = nullptr;
    register_state.reg_slots[1].line_count = 0;
    register_state.reg_current = &register_state.reg_slots[1];
    register_state.reg_previous = register_state.reg_current;
    register_state.reg_append = 0;
}

// Settles which register a command really uses. The substring test means that an option value such
// as "unnamedplus" selects * as well, and * or + without a clipboard turns into the unnamed
// register.
int reg_clipboard_default(int name)
{
    if (name == 0 && clipboard_available() && opt_global.p_cb != nullptr
        && std::strstr(reinterpret_cast<char *>(opt_global.p_cb), "unnamed") != nullptr)
        return '*';
    if ((name == '*' || name == '+') && !clipboard_available())
        return 0;
    return name;
}

// To be called before the text of * or + is used; other names pass through untouched. The result
// can differ from the argument: 0 comes back when there is no clipboard, so callers go on with the
// returned name.
int reg_clipboard_refresh(int name)
{
    if ((name == '*' || name == '+') && !clipboard_available())
        return 0;
    if (name == '*' || name == '+') {
        // Held text has to go out first: clipreg_from_visual clears the slot when the clipboard is
        // not owned, and the appended text would be lost.
        clipreg_send_pending();
        clipreg_from_visual(&clip_state);
    }
    return name;
}

// ---- The expression register ----

void reg_expr_set(char_u *text)
{
    // The register takes over text, so the caller must neither free it nor use it after a later
    // set.
    mem_free(register_state.expr_reg_text);
    register_state.expr_reg_text = text;
}

// Gives the expression as typed, unevaluated, in a copy the caller frees.
char_u *reg_expr_source(void) { return register_state.expr_reg_text == nullptr ? nullptr : str_dup(register_state.expr_reg_text); }

// The value is a new string that the caller frees; NULL means there is no expression, no memory or
// no value.
char_u *reg_expr_eval(void)
{
    if (register_state.expr_reg_text == nullptr)
        return nullptr;
    // a copy: the expression may set the register itself
    char_u *copy = str_dup(register_state.expr_reg_text);
    if (copy == nullptr)
        return nullptr;
    char_u *value = expr_eval_string(1, nullptr, copy);
    mem_free(copy);
    return value;
}

// Returns the register name '=' to go on with, or 0 when no line was obtained. An entered line is
// handed to reg_expr_set, which keeps it.
int reg_expr_input(void)
{
    char_u *line = cmdline_typed_line_getter('=', nullptr, 0);
    if (line == nullptr)
        return 0;
    if (*line == 0)
        mem_free(line);   // an empty line keeps the previous expression
    else
        reg_expr_set(line);
    return '=';
}

// The result says whether the name was dealt with here, not whether there is text: 1 with *text
// NULL means a computed register with nothing to give, and 0 sends the caller on to the stored
// slots. When *is_new_copy is set the caller frees *text; otherwise the text is borrowed and must
// be left alone.
int reg_special_contents(int name, int for_insert, int *is_new_copy, char_u **text)
{
    *is_new_copy = 0;
    *text = nullptr;
    switch (name) {
    // The name still belongs to the buffer, so *is_new_copy stays 0; the same holds for the
    // alternate file, the last command line and the search pattern.
    case '%':
        if (current_buffer->display_name == nullptr) {
            if (for_insert)
                emsg_show("E32: No file name");
            return 1;
        }
        *text = current_buffer->display_name;
        return 1;
    case '#': {
        buffer_rec *alt = buf_find_by_number(0);
        if (alt == nullptr || alt->display_name == nullptr) {
            emsg_show("E23: No alternate file");
            return 1;
        }
        *text = alt->display_name;
        return 1;
    }
    case ':':
        if (cmdline_global_state.cmdline_last_executed == nullptr && for_insert)
            emsg_show("E30: No previous command line");
        *text = cmdline_global_state.cmdline_last_executed;
        return 1;
    case '/':
        *text = search_last_pattern_text();
        if (*text == nullptr)
            emsg_show("E35: No previous regular expression");
        return 1;
    // Reads as an empty text and not as a missing one, so inserting from it succeeds. The string
    // is a constant, and *is_new_copy stays 0 to keep it from being freed.
    case '_':
        *text = const_cast<char_u *>(reinterpret_cast<const char_u *>(""));
        return 1;
    case '=':
        *text = reg_expr_eval();
        *is_new_copy = *text != nullptr;
        return 1;
    case '.':
        *text = insert_last_text_copy();
        *is_new_copy = *text != nullptr;
        if (*text == nullptr && for_insert)
            emsg_show("E29: No inserted text yet");
        return 1;
    case 23:   // CTRL-W: the keyword under the cursor
    case 1: {  // CTRL-A: the string of non-blanks under the cursor
        // These key codes only have a meaning while inserting.
        if (!for_insert)
            return 0;
        char_u *word;
        // The word is given by a start and a length, so a terminated copy is made of exactly those
        // bytes.
        int len = word_under_cursor(name == 23 ? 0x01 : 0x02, &word);
        if (len > 0) {
            *text = str_dup_len(static_cast<uint32_t>(len), word);
            *is_new_copy = *text != nullptr;
        }
        return 1;
    }
    case 6:     // CTRL-F: the file name under the cursor
    case 16:    // CTRL-P: the same, found along 'path'
        if (!for_insert)
            return 0;
        *text = path_name_under_cursor(name == 6 ? FNAME_REPORT | FNAME_URL
                                                 : FNAME_REPORT | FNAME_URL | FNAME_IN_PATH | FNAME_REL,
                                       nullptr, 1);
        *is_new_copy = *text != nullptr;
        return 1;
    default:
        return 0;
    }
}

// Makes a deep copy: the record, the array and each line are new, so either copy can be freed
// without harming the other. An empty register gives an empty record, and NULL means that memory
// ran out with nothing left allocated.
static register_rec *copy_of(const register_rec *src)
{
    auto *r = static_cast<register_rec *>(mem_alloc_zeroed(sizeof(register_rec)));
    if (r == nullptr)
        return nullptr;
    *r = *src;
    if (src->lines == nullptr)
        return r;
    // One entry more than there are lines, so a register with a count of 0 still asks for a
    // non-zero size.
    r->lines = static_cast<char_u **>(lalloc_zeroed(mem_size_mul(static_cast<size_t>(src->line_count + 1), sizeof(char_u *)), 1));
    if (r->lines == nullptr) {
        // Only the record is freed: nothing has been copied yet and the lines are still those of
        // src.
        mem_free(r);
        return nullptr;
    }
    for (int32_t i = 0; i < src->line_count; ++i) {
        r->lines[i] = str_dup(src->lines[i]);
        if (r->lines[i] == nullptr) {
            r->line_count = i;
            reg_free_lines(r);
            mem_free(r);
            return nullptr;
        }
    }
    return r;
}

// Saves a register for reg_restore. Without take the slot keeps its text and the caller gets a
// copy; with take the lines themselves move out, which needs memory for the record only, and the
// slot is left empty.
register_rec *reg_copy_out(int name, int take)
{
    // * and + give what the clipboard holds now
    reg_clipboard_refresh(name);
    reg_select(name, 0);
    if (!take)
        return copy_of(register_state.reg_current);
    auto *r = static_cast<register_rec *>(mem_alloc_zeroed(sizeof(register_rec)));
    if (r == nullptr)
        return nullptr;
    *r = *register_state.reg_current;
    // The record returned owns the lines now; if the slot kept the pointer they would be freed
    // twice.
    register_state.reg_current->lines = nullptr;
    register_state.reg_current->line_count = 0;
    return r;
}

// Consumes saved, which must not be used afterwards. The slot is looked up as for reading, so
// reg_previous does not move; it also means that an unnamed register comes back to the slot it was
// saved from only if reg_previous is the same as it was then.
void reg_restore(int name, register_rec *saved)
{
    // A save that ran out of memory comes in as NULL, and then the register keeps the text it has.
    if (saved == nullptr)
        return;
    reg_select(name, 0);
    reg_free_current();
    *register_state.reg_current = *saved;
    // Only the record goes; its lines belong to the slot from here on.
    mem_free(saved);
    // a restored clipboard register goes back to the clipboard
    clipreg_sync_out();
}

// ---- Recording and executing ----

int reg_store_text(int name, char_u *text)
{
    // The text is taken over in every case: it is freed on each failure, freed after being joined,
    // or becomes the register's line.
    if (name != 0 && !reg_name_is_valid(name, 1)) {
        mem_free(text);
        return 0;
    }
    // Throwing the text away is what was asked for, so this counts as success.
    if (name == '_') {
        mem_free(text);
        return 1;
    }
    reg_select(name, 1);
    // Appended text joins the last line with no line break: "dw" followed by "j" gives "dwj". The
    // register keeps its type and its other lines. An upper-case name on an empty register goes on
    // below and starts a new text.
    if (register_state.reg_append && register_state.reg_current->lines != nullptr) {
        char_u **lp = &register_state.reg_current->lines[register_state.reg_current->line_count - 1];
        size_t a = std::strlen(reinterpret_cast<char *>(*lp)), b = std::strlen(reinterpret_cast<char *>(text));
        auto *s = static_cast<char_u *>(mem_alloc((uint32_t)(a + b + 1)));
        if (s == nullptr) {
            mem_free(text);
            return 0;
        }
        std::memcpy(s, *lp, a);
        // Copies b + 1 bytes to bring the terminator along.
        std::memcpy(s + a, text, b + 1);
        mem_free(text);
        mem_free(*lp);
        *lp = s;
        // Joined text stays secret if either part was, so the mark is only ever added here.
        // reg_infofile_write leaves secret registers out of the file.
        register_state.reg_current->secret |= static_cast<int8_t>(buf_any_encrypted_loaded());
        return 1;
    }
    // From here on the old text is gone, even if the allocation below fails.
    reg_free_current();
    auto **lines = static_cast<char_u **>(mem_alloc(sizeof(char_u *)));
    if (lines == nullptr) {
        mem_free(text);
        return 0;
    }
    lines[0] = text;
    register_state.reg_current->lines = lines;
    register_state.reg_current->line_count = 1;
    register_state.reg_current->type = REG_CHARWISE;
    register_state.reg_current->block_width = 0;
    register_state.reg_current->secret = static_cast<int8_t>(buf_any_encrypted_loaded());
    return 1;
}

// The first call starts a recording, the next one ends it and stores the keys. When ending, the
// argument is ignored and the name given at the start counts, so a recording begun with an
// upper-case letter is appended.
int reg_record_toggle(int name)
{
    if (register_state.recording_active) {
        register_state.recording_active = 0;
        register_state.reg_recording = 0;
        msg_show("");
        char_u *keys = recording_take_text();
        if (keys == nullptr)
            return 0;
        // Storing selects a slot for writing and would make it the source of unnamed reads. Both
        // pointers are put back so that recording a macro does not change what a put without a
        // name inserts.
        register_rec *keep_current = register_state.reg_current, *keep_previous = register_state.reg_previous;
        int r = reg_store_text(register_state.recording_reg_name, keys);
        register_state.reg_current = keep_current;
        register_state.reg_previous = keep_previous;
        return r;
    }
    // Narrower than reg_name_is_valid: only letters, digits and the quote can be recorded into.
    if (name < 0 || name > 127 || !(is_ascii_alnum(name) || name == '"'))
        return 0;
    register_state.recording_active = 1;
    register_state.reg_recording = (int16_t)name;
    statusline_state.mode_msg_dirty = 1;
    // The name is kept a second time because reg_recording is already 0 when the finished
    // recording is stored.
    register_state.recording_reg_name = (int16_t)name;
    return 1;
}

// Puts the command that restarts Insert mode in front of the typeahead.
static int queue_insert_restart(void)
{
    // Nothing to restart counts as success, so callers can go on without a check of their own.
    if (normal_state.insert_restart_cmd == 0)
        return 1;
    const char *s = normal_state.insert_restart_cmd == 'V' ? "gR" : normal_state.insert_restart_cmd == 'I' ? "i" : nullptr;
    char_u one[2] = {(char_u)normal_state.insert_restart_cmd, 0};
    if (!typeahead_insert(s != nullptr ? reinterpret_cast<const char_u *>(s) : one, -1, 0, 1, 0))
        return 0;
    // Cleared only once it is queued, so the command is neither lost on failure nor queued twice.
    normal_state.insert_restart_cmd = 0;
    return 1;
}

// Queues one text to be executed after the restart of Insert mode; as an
// Ex command (as_ex) the typeahead reads a colon, the text and a newline.
static int queue_single_text(const char_u *text, int as_ex)
{
    // Text inserted at offset 0 goes in front of what is already queued. The restart command is
    // therefore queued first and read last, after the text has run.
    if (!queue_insert_restart())
        return 0;
    if (!as_ex)
        return typeahead_insert(text, 0, 0, 1, 0);
    // Inserted back to front for the same reason: for the text "set nu" first the newline, then
    // the text, then the colon, which reads as ":set nu" and a newline. A failure ends the chain.
    return typeahead_insert(reinterpret_cast<const char_u *>("\n"), 0, 0, 1, 0)
        && typeahead_insert(text, 0, 0, 1, 0)
        && typeahead_insert(reinterpret_cast<const char_u *>(":"), 0, 0, 1, 0);
}

// Nothing runs here: the contents are put into the typeahead, and the result tells whether that
// worked. Computed registers go through queue_single_text in one piece, while stored ones are
// queued line by line at the end.
int reg_execute_contents(int name, int as_ex, int add_cr)
{
    (void)add_cr;
    if (name == '@') {
        if (register_state.last_exec_reg == 0) {
            emsg_show("E748: No previously used register");
            return 0;
        }
        name = register_state.last_exec_reg;
    }
    // The file name registers can be read but not executed. Name 0 is refused as well, since
    // reg_name_is_valid does not accept it.
    if (name == '%' || name == '#' || !reg_name_is_valid(name, 0)) {
        emsg_show_str("E354: Invalid register name: '%s'", reinterpret_cast<char *>(char_to_printable(name)));
        return 0;
    }
    // Noted before the contents are looked at, so @@ repeats this name even when the register
    // turns out to be empty.
    register_state.last_exec_reg = (int16_t)name;
    // Without a clipboard the name becomes 0 and the unnamed register is executed instead.
    name = name == '*' || name == '+' ? reg_clipboard_refresh(name) : name;
    if (name == '_')
        return 1;
    if (name == ':') {
        if (cmdline_global_state.cmdline_last_executed == nullptr) {
            emsg_show("E30: No previous command line");
            return 0;
        }
        mem_free(cmdline_global_state.cmdline_last_pending);
        cmdline_global_state.cmdline_last_pending = nullptr;
        // control characters are typed literally
        const char_u *src = cmdline_global_state.cmdline_last_executed;
        // In Visual mode a leading Visual range is left out of the queued text, so "'<,'>d" is
        // queued as "d".
        if (normal_state.visual_active && std::strncmp(reinterpret_cast<const char *>(src), "'<,'>", 5) == 0)
            src += 5;
        size_t n = 0;
        // Counts a control byte twice to leave room for the CTRL-V (22) in front of it: "a", a tab
        // and "b" take 4 bytes plus the terminator. The copying loop below must use the same test,
        // or it would write past the end.
        for (const char_u *q = src; *q != 0; ++q)
            n += (*q >= 1 && *q <= 31) ? 2 : 1;
        auto *text = static_cast<char_u *>(mem_alloc((uint32_t)n + 1));
        if (text == nullptr)
            return 0;
        char_u *d = text;
        for (const char_u *q = src; *q != 0; ++q) {
            if (*q >= 1 && *q <= 31)
                *d++ = 22;
            *d++ = *q;
        }
        *d = 0;
        int ok = queue_single_text(text, 1);   // always an Ex command
        // The typeahead holds its own copy, so the text is freed whether or not queuing worked.
        mem_free(text);
        return ok;
    }
    if (name == '=') {
        char_u *value = reg_expr_eval();
        if (value == nullptr)
            return 0;
        int ok = queue_single_text(value, as_ex);
        mem_free(value);
        return ok;
    }
    if (name == '.') {
        char_u *text = insert_last_text_copy();
        if (text == nullptr) {
            emsg_show("E29: No inserted text yet");
            return 0;
        }
        int ok = queue_single_text(text, as_ex);
        mem_free(text);
        return ok;
    }
    // A valid name for reading, but the search pattern is not something to execute.
    if (name == '/')
        return 0;
    reg_select(name, 0);
    if (register_state.reg_current->lines == nullptr || register_state.reg_current->line_count == 0)
        return 0;
    // Queued before the lines so that it ends up behind them.
    if (!queue_insert_restart())
        return 0;
    register_rec *reg = register_state.reg_current;
    int noremap = as_ex ? -1 : 0;
    // Goes from the last line to the first because each insert lands in front of the previous one.
    // Within a line the order is reversed too: newline, text, colon. As an Ex command the lines
    // "a" and "b" become ":a", newline, ":b".
    for (int32_t i = reg->line_count; --i >= 0;) {
        // A linewise register ends every line with a newline; any other type has them only between
        // lines, plus one at the very end when add_cr asks for it.
        if (reg->type == REG_LINEWISE || i < reg->line_count - 1 || add_cr) {
            if (!typeahead_insert(reinterpret_cast<const char_u *>("\n"), noremap, 0, 1, 0))
                return 0;
        }
        if (!typeahead_insert(reg->lines[i], noremap, 0, 1, 0))
            return 0;
        if (as_ex && !typeahead_insert(reinterpret_cast<const char_u *>(":"), noremap, 0, 1, 0))
            return 0;
    }
    register_state.register_exec_busy = 1;
    return 1;
}

// ---- Script back ends ----

void reg_fill_from_text(int type, int block_len, int32_t len, const char_u *text, register_rec *reg)
{
    // Cuts text at its newlines and adds the pieces to what reg already holds; a caller that wants
    // to replace the contents frees the register first. The text is measured by len and may
    // contain NUL bytes.
    int32_t newlines = 0;
    for (int32_t i = 0; i < len; ++i)
        if (text[i] == '\n')
            ++newlines;
    // Tells whether the part after the last newline counts as a line. "a\nb\n" has two newlines
    // and gives two lines when linewise, but three when charwise, the last one empty. Empty text
    // gives one empty line, and testing len first keeps text[len - 1] from reading before the
    // start.
    int extra = type == REG_CHARWISE || len == 0 || text[len - 1] != '\n';
    int32_t count = newlines + extra;
    // Charwise text ends in the middle of a line, so the first new piece continues it: "ab" plus
    // "cd\nef" gives "abcd" and "ef". This looks at the old type and has to be settled before the
    // type is overwritten below.
    int join_first = reg->lines != nullptr && reg->type == REG_CHARWISE;
    int32_t old = reg->lines != nullptr ? reg->line_count : 0;
    auto **lines = static_cast<char_u **>(
        lalloc_zeroed(mem_size_mul(static_cast<size_t>(old + count + 1), sizeof(char_u *)), 1));
    if (lines == nullptr)
        return;
    // The line pointers move over to the larger array, so only the old array itself is freed after
    // this.
    for (int32_t i = 0; i < old; ++i)
        lines[i] = reg->lines[i];
    mem_free(reg->lines);
    reg->lines = lines;
    int32_t n = old;
    int32_t longest = 0;
    int32_t start = 0;
    for (int32_t k = 0; k < count; ++k) {
        int32_t end = start;
        while (end < len && text[end] != '\n')
            ++end;
        int32_t piece = end - start;
        char_u *s;
        size_t base = 0;
        // The joined line replaces the last old one and n does not grow, which makes the total old
        // + count - 1.
        if (k == 0 && join_first) {
            size_t a = base = std::strlen(reinterpret_cast<char *>(lines[old - 1]));
            s = static_cast<char_u *>(mem_alloc((uint32_t)(a + piece + 1)));
            // When memory runs out the loop stops and the register keeps the lines finished so
            // far; n counts only those.
            if (s == nullptr)
                break;
            std::memcpy(s, lines[old - 1], a);
            std::memcpy(s + a, text + start, piece);
            s[a + piece] = 0;
            mem_free(lines[old - 1]);
            lines[old - 1] = s;
        } else {
            s = static_cast<char_u *>(mem_alloc((uint32_t)(piece + 1)));
            if (s == nullptr)
                break;
            std::memcpy(s, text + start, piece);
            s[piece] = 0;
            lines[n++] = s;
        }
        // Lines are NUL-terminated strings, so a NUL byte inside the text is stored as a newline,
        // which cannot otherwise occur within a line. The offset base skips the old part of a
        // joined line. clipreg_get_text turns these bytes back.
        for (int32_t i = 0; i < piece; ++i)
            if (text[start + i] == 0)
                s[base + i] = '\n';
        if (piece > longest)
            longest = piece;
        // Steps over the newline that ended the piece.
        start = end + 1;
    }
    reg->line_count = n;
    reg->type = (uint8_t)type;
    // A negative block_len asks for the width to be worked out from the longest new piece, and the
    // width is stored as one less than its length: a longest piece of 5 bytes gives 4. Types other
    // than blockwise get 0.
    reg->block_width = type == REG_BLOCKWISE ? static_cast<int32_t>(block_len < 0 ? longest - 1 : block_len) : 0;
    // Only adds the mark, so a register that was secret before an append remains so; one emptied
    // by reg_free_lines starts from 0.
    reg->secret |= static_cast<int8_t>(buf_any_encrypted_loaded());
}

// Slot 37 holds appended text that the clipboard has not been sent yet.
static int clip_send_pending;

// reg_set_contents; with send 0 a write of slot 37 is sent later
// (clipreg_send_pending).
static void set_register(int name, const char_u *str, int32_t len, int append, int type, int block_len, int send)
{
    // A negative length means that str is a terminated string.
    if (len < 0)
        len = (int32_t)std::strlen(reinterpret_cast<const char *>(str));
    // "/" and "=" are not registers one writes text into, but they take it.
    if (name != 0 && name != '/' && name != '=' && !reg_name_is_valid(name, 1)) {
        emsg_show_str("E354: Invalid register name: '%s'", reinterpret_cast<char *>(char_to_printable(name)));
        return;
    }
    if (name == '_')
        return;
    if (name == '=') {
        // A copy of its own, because reg_expr_set takes over what it is given.
        char_u *t = str_dup_len((uint32_t)len, str);
        if (t == nullptr)
            return;
        // Appending joins the source text, not the values: "1+" and then "2" gives the expression
        // "1+2".
        if (append && register_state.expr_reg_text != nullptr) {
            size_t a = std::strlen(reinterpret_cast<char *>(register_state.expr_reg_text));
            auto *j = static_cast<char_u *>(mem_alloc((uint32_t)(a + len + 1)));
            if (j == nullptr) {
                mem_free(t);
                return;
            }
            std::memcpy(j, register_state.expr_reg_text, a);
            std::memcpy(j + a, t, (size_t)len + 1);
            mem_free(t);
            t = j;
        }
        reg_expr_set(t);
        return;
    }
    if (name == '/') {
        char_u *t = str_dup_len((uint32_t)len, str);
        // The pattern is replaced whatever append says, and t is freed here in any case.
        if (t != nullptr)
            search_set_last_pattern(0, opt_global.p_magic, 1, t);
        mem_free(t);
        return;
    }
    // Type 255 leaves the choice to the text: "a\n" becomes linewise, "a" charwise, and so does an
    // empty text.
    if (type == 255)
        type = len > 0 && (str[len - 1] == '\n' || str[len - 1] == '\r') ? REG_LINEWISE : REG_CHARWISE;
    // Selecting for writing moves reg_previous. It is put back at the end, except for the name ",
    // so that a script setting some register does not redirect unnamed reads.
    register_rec *old_previous = register_state.reg_previous;
    // appending to * or + adds to what the clipboard holds now (text not
    // sent yet is the newest)
    if (append && (name == '*' || name == '+') && (send || !clip_send_pending))
        reg_clipboard_refresh(name);
    reg_select(name, 1);
    // Appending can be asked for by the argument or by an upper-case name; in either case the old
    // lines stay and reg_fill_from_text adds to them.
    if (!(append || register_state.reg_append))
        reg_free_current();
    reg_fill_from_text(type, block_len, len, str, register_state.reg_current);
    // the clipboard register is the clipboard's: the next read fetches it
    if (send)
        clipreg_sync_out();
    else if (register_state.reg_current == &register_state.reg_slots[REG_SLOT_CLIPBOARD])
        clip_send_pending = 1;
    if (name != '"')
        register_state.reg_previous = old_previous;
}

// Sends a write of the clipboard register to the system at once, in contrast to reg_append_held.
void reg_set_contents(int name, const char_u *str, int32_t len, int append, int type, int block_len)
{
    set_register(name, str, len, append, type, block_len, 1);
}

// Lets the end of the text decide between linewise and charwise.
void reg_set_from_string(int name, int32_t len, int append, const char_u *str)
{
    reg_set_contents(name, str, len, append, 255, 0);
}

// Always appends. For the clipboard register the text stays in the slot until clipreg_send_pending
// runs, so a series of small writes leads to a single send.
void reg_append_held(int name, int32_t len, const char_u *str)
{
    set_register(name, str, len, 1, 255, 0, 0);
}

void clipreg_send_pending(void)
{
    if (!clip_send_pending)
        return;
    // The flag is dropped even when the clipboard has become unavailable; the text then just stays
    // in the slot.
    clip_send_pending = 0;
    if (clipboard_available()) {
        clip_take_ownership(&clip_state);
        clip_send_to_os(&clip_state);
    }
}

// Returns 0xFF for an empty register or a bad name. *width is written for a blockwise register
// only, so the caller has to give it a value beforehand.
int reg_type_of(int name, int32_t *width)
{
    // Computed registers count as charwise without their contents being looked at, even when they
    // have none. The test for 0 keeps strchr from matching the terminator.
    if (name != 0 && std::strchr("\x01\x06\x10\x17#%./:=_", name) != nullptr)
        return REG_CHARWISE;
    // A name that is no register has no type (reg_select would take
    // register 0 for it).
    if (name != 0 && !reg_name_is_valid(name, 0))
        return 0xFF;
    name = reg_clipboard_refresh(name);
    reg_select(name, 0);
    if (register_state.reg_current->lines == nullptr)
        return 0xFF;
    if (register_state.reg_current->type == REG_BLOCKWISE && width != nullptr)
        *width = register_state.reg_current->block_width;
    return register_state.reg_current->type;
}

// Gives the whole register as one string that the caller frees, or NULL when there is nothing. For
// = the caller chooses between the source of the expression and its value, and can forbid both.
char_u *reg_contents_string(int regname, int allow_expr, int expr_src)
{
    if (regname == '=') {
        if (!allow_expr)
            return nullptr;
        return expr_src ? reg_expr_source() : reg_expr_eval();
    }
    // Here @ is another name for the unnamed register.
    if (regname == '@')
        regname = '"';
    if (regname != 0 && !reg_name_is_valid(regname, 0))
        return nullptr;
    regname = reg_clipboard_refresh(regname);
    char_u *text;
    int allocated;
    // A borrowed text is duplicated, so the caller can free the result without knowing where it
    // came from.
    if (reg_special_contents(regname, 0, &allocated, &text))
        return text == nullptr ? nullptr : allocated ? text : str_dup(text);
    reg_select(regname, 0);
    register_rec *r = register_state.reg_current;
    if (r->lines == nullptr)
        return nullptr;
    size_t len = 0;
    // Counts a newline for each line. A register that is not linewise uses one less, which leaves
    // a spare byte.
    for (int32_t i = 0; i < r->line_count; ++i)
        len += std::strlen(reinterpret_cast<char *>(r->lines[i])) + 1;
    auto *s = static_cast<char_u *>(mem_alloc((uint32_t)len + 1));
    if (s == nullptr)
        return nullptr;
    size_t p = 0;
    for (int32_t i = 0; i < r->line_count; ++i) {
        size_t l = std::strlen(reinterpret_cast<char *>(r->lines[i]));
        std::memcpy(s + p, r->lines[i], l);
        p += l;
        // Lines "a" and "b" give "a\nb" when charwise, and "a\nb\n" when linewise.
        if (r->type == REG_LINEWISE || i < r->line_count - 1)
            s[p++] = '\n';
    }
    s[p] = 0;
    return s;
}

// ---- Inserting in Insert mode ----

// Stuffs text as if typed: runs of printable bytes in one piece, any other
// byte alone (with CTRL-V before a control character when literal).
static void stuff_as_typed(const char_u *s, int literal)
{
    while (*s != 0) {
        const char_u *run = s;
        // The lead byte of a special key (0x80) may be part of a run only when the text is not
        // literal, so the key goes through in its stored form.
        while (*s != 0 && ((*s >= ' ' && *s <= '~') || (*s == 0x80 && !literal)))
            ++s;
        if (s > run)
            stuffbuf_add_bytes((int32_t)(s - run), run);
        // The run may have reached the end of the text, and then there is no single byte left to
        // handle.
        if (*s == 0)
            break;
        // CTRL-V (22) keeps a control character from acting as a command: an Escape is stuffed as
        // 22, 27. A tab goes in without it.
        if (literal && ((*s < ' ' && *s != '\t') || *s == 0x7F))
            stuffbuf_add_key(22);
        // taken literally, a special key's lead byte is a plain byte: the
        // key stored after it is inserted as its bytes, not run
        if (literal)
            stuffbuf_add_key(*s);
        else
            stuffbuf_add_bytes(1, s);
        ++s;
    }
}

// Nothing is inserted directly: the text goes into the stuff buffer and is read later as typed
// keys. Returns 0 when interrupted, for a bad name and when there is no text.
int reg_insert_in_insert_mode(int name, int as_literal)
{
    os_poll_interrupt();
    if (interrupt_flag || (name != 0 && !reg_name_is_valid(name, 0)))
        return 0;
    name = reg_clipboard_refresh(name);
    char_u *text;
    int allocated;
    if (reg_special_contents(name, 1, &allocated, &text)) {
        if (text == nullptr)
            return 0;
        // The stuff buffer keeps its own copy of the bytes, so an allocated text can be freed
        // right after this.
        stuff_as_typed(text, as_literal);
        if (allocated)
            mem_free(text);
        return 1;
    }
    reg_select(name, 0);
    register_rec *r = register_state.reg_current;
    if (r->lines == nullptr)
        return 0;
    for (int32_t i = 0; i < r->line_count; ++i) {
        stuff_as_typed(r->lines[i], as_literal);
        // Follows the rule of reg_contents_string: a newline after the last line only when the
        // register is linewise.
        if (r->type == REG_LINEWISE || i < r->line_count - 1)
            stuffbuf_add_bytes(1, reinterpret_cast<const char_u *>("\n"));
    }
    return 1;
}

// ---- Listing ----

// Shows text in printable form within room cells; the room left.
static int show_printable_within(const char_u *text, int room)
{
    // A character wider than the cells left ends the text, so the loop does not take the room
    // below 0. With 3 cells, "a" and a two-cell "^A" both fit and leave 0.
    for (const char_u *p = text; *p != 0 && room > 1; ++p) {
        int cells = char_cells(*p);
        if (cells > room)
            break;
        msg_put_str(char_to_printable(*p));
        room -= cells;
    }
    return room;
}

// What the listing can show of register r within room cells: a copy of
// its first lines, as many as fit with the "^J" of two cells between them,
// each cut to the cells left for it (a byte takes a cell at least). The
// listing writes from the copy: each piece written goes to a ":redir"
// first, and that may append to the register listed. NULL when memory is
// short.
static register_rec *reg_listing_copy(const register_rec *r, int room)
{
    auto *c = static_cast<register_rec *>(mem_alloc_zeroed(sizeof(register_rec)));
    if (c == nullptr)
        return nullptr;
    c->type = r->type;
    // Each line after the first costs at least the two cells of its "^J", so room / 2 + 1 lines
    // are enough: 38 for a room of 74. A huge register is therefore not copied in full.
    int32_t count = std::min<int32_t>(r->line_count, room / 2 + 1);
    c->lines = static_cast<char_u **>(mem_alloc_zeroed(mem_size_mul(static_cast<size_t>(count) + 1, sizeof(char_u *))));
    for (; c->lines != nullptr && c->line_count < count; ++c->line_count) {
        size_t left = static_cast<size_t>(std::max(room - 2 * c->line_count, 0));
        const char_u *line = r->lines[c->line_count];
        c->lines[c->line_count] = str_dup_len(static_cast<uint32_t>(std::min(std::strlen(reinterpret_cast<const char *>(line)), left)), line);
        if (c->lines[c->line_count] == nullptr)
            break;
    }
    // A count that falls short means an allocation failed, of the array or of a line, and what was
    // copied is released.
    if (c->line_count < count) {
        reg_free_lines(c);
        mem_free(c);
        return nullptr;
    }
    return c;
}

// A register line of the listing: its name and its text, when the argument
// (if any) names it.
static void show_computed(int name, const char_u *arg, const char_u *text)
{
    // A register without text is left out silently, and an interrupt skips those that remain.
    if (text == nullptr || interrupt_flag || (arg != nullptr && std::strchr(reinterpret_cast<const char *>(arg), name) == nullptr))
        return;
    char head[8] = {'\n', '"', (char)name, ' ', ' ', ' ', 0};
    msg_put_str(head);
    show_printable_within(text, (int)opt_global.p_co - 6);
    term_flush_output();
}

// Lists the unnamed register, then the slots in order, then the computed registers. A non-empty
// argument limits this to the names it contains. The clipboard is not refreshed first, so the line
// for * shows what the slot holds now.
void ex_show_registers(excmd_arg_rec *eap)
{
    const char_u *arg = eap != nullptr ? eap->arg : nullptr;
    if (arg != nullptr && *arg == 0)
        arg = nullptr;
    msg_put_title(reinterpret_cast<const char_u *>("\n--- Registers ---"));
    // Index -1 stands for the unnamed register, which has no slot of its own and shows the one it
    // refers to; the same text can therefore appear twice.
    for (int i = -1; i < REG_SLOT_COUNT && !interrupt_flag; ++i) {
        // 0-9 are the digits, 10-35 the letters, 36 the small delete and 37 the clipboard: index
        // 12 is c.
        int name = i < 0 ? '"' : i < 10 ? '0' + i : i < 36 ? 'a' + i - 10 : i == 36 ? '-' : '*';
        if (arg != nullptr && std::strchr(reinterpret_cast<const char *>(arg), name) == nullptr)
            continue;
        register_rec *r;
        if (i < 0)
            r = register_state.reg_previous != nullptr ? register_state.reg_previous : &register_state.reg_slots[0];
        else
            r = &register_state.reg_slots[i];
        if (r->lines == nullptr)
            continue;
        int room = (int)opt_global.p_co - 6;
        register_rec *shown = reg_listing_copy(r, room);
        // Short of memory only the listing of the slots ends; the computed registers below still
        // follow.
        if (shown == nullptr)
            break;
        char head[8] = {'\n', '"', (char)name, ' ', ' ', ' ', 0};
        msg_put_str(head);
        for (int32_t j = 0; j < shown->line_count && room > 1; ++j) {
            if (j > 0) {
                msg_put_str_attr("^J", highlight_state.hl_occasion_attrs[HLO_SPECIAL_KEY]);
                room -= 2;
            }
            room = show_printable_within(shown->lines[j], room);
        }
        if (shown->type == REG_LINEWISE && room > 1)
            msg_put_str_attr("^J", highlight_state.hl_occasion_attrs[HLO_SPECIAL_KEY]);
        reg_free_lines(shown);
        mem_free(shown);
        // Written out register by register, and the check after it lets the user stop a long
        // listing through interrupt_flag.
        term_flush_output();
        break_check_every200();
    }
    // Of the texts below only this one is a copy and has to be freed; the others are borrowed.
    char_u *dot = insert_last_text_copy();
    show_computed('.', arg, dot);
    mem_free(dot);
    show_computed(':', arg, cmdline_global_state.cmdline_last_executed);
    show_computed('%', arg, current_buffer->display_name);
    buffer_rec *alt = buf_find_by_number(0);
    show_computed('#', arg, alt != nullptr ? alt->display_name : nullptr);
    show_computed('/', arg, search_last_pattern_text());
    // Shows the expression itself; listing the registers does not evaluate it.
    show_computed('=', arg, register_state.expr_reg_text);
}

// ---- The clipboard register ----

void clipreg_clear(clip_rec *)
{
    // With the text gone there is nothing left to send, so the held send is cancelled as well.
    reg_free_lines(&register_state.reg_slots[REG_SLOT_CLIPBOARD]);
    clip_send_pending = 0;
}

// Brings the clipboard slot up to date in one of two ways: from the system when another program
// owns the clipboard, or from the Visual area when this one does and the slot is empty.
void clipreg_from_visual(clip_rec *clip)
{
    static int busy = 0;   // the yank below refreshes the register again
    register_rec *slot = &register_state.reg_slots[REG_SLOT_CLIPBOARD];
    if (busy)
        return;
    if (!clip->owned) {
        // the system clipboard's text replaces the register
        clipreg_clear(clip);
        // The slot was cleared first, so a fetch that brings nothing leaves the register empty and
        // not with stale text.
        os_clipboard_fetch(clip);
        return;
    }
    // Text already in the slot is current while the clipboard is owned, and without a Visual area
    // there is nothing to yank.
    if (slot->lines != nullptr || !normal_state.visual_active)
        return;
    // the Visual area is yanked into the register, everything else kept
    register_rec *old_prev = register_state.reg_previous, *old_cur = register_state.reg_current;
    window_rec *wp = current_window;
    pos_rec cursor = wp->cursor, vstart = normal_state.visual_start;
    colnr_t wanted = wp->wanted_col;
    pos_rec mstart = current_buffer->changed_start_mark, mend = current_buffer->changed_end_mark;
    int vmode = normal_state.visual_mode_char;
    oparg_rec oa{};
    cmdarg_rec ca{};
    oa.op_kind = OPKIND_YANK;
    oa.reg_name = '*';
    ca.oparg = &oa;
    ca.cmd_key = 'y';
    ca.count = ca.count_or_one = 1;
    ca.result_flags = CA_NO_ADJ_OP_END;
    busy = 1;
    // Runs an ordinary yank into *, as if y had been typed. That yank moves the cursor, the change
    // marks and the register selection, which is why they are saved above and put back below.
    op_run_pending(wanted, 1, &ca);
    busy = 0;
    register_state.reg_previous = old_prev;
    register_state.reg_current = old_cur;
    wp->cursor = cursor;
    wp->wanted_col = wanted;
    current_buffer->changed_start_mark = mstart;
    current_buffer->changed_end_mark = mend;
    normal_state.visual_start = vstart;
    normal_state.visual_mode_char = (int16_t)vmode;
    view_mark_cursor_stale();
}

void clipreg_sync_out(void)
{
    // Looks at reg_current, so it must run while the written slot is still selected; for any other
    // slot it does nothing.
    if (register_state.reg_current == &register_state.reg_slots[REG_SLOT_CLIPBOARD] && clipboard_available()) {
        // The whole slot goes out now, including text that was being held.
        clip_send_pending = 0;
        clip_take_ownership(&clip_state);
        clip_send_to_os(&clip_state);
    }
}

void clipreg_store_text(int type, clip_rec *clip, int32_t len, const char_u *text)
{
    // Clearing first makes reg_fill_from_text start afresh and not append. The slot is addressed
    // directly, so the selected and the previous register are not disturbed.
    clipreg_clear(clip);
    reg_fill_from_text(type, 0, len, text, &register_state.reg_slots[REG_SLOT_CLIPBOARD]);
}

// Returns the register type, or -1 when the slot is empty or memory is short; then *text is NULL
// and *len 0. On success the caller owns *text and must go by *len, because the text can contain
// NUL bytes.
int clipreg_get_text(char_u **text, int32_t *len, clip_rec *)
{
    register_rec *r = &register_state.reg_slots[REG_SLOT_CLIPBOARD];
    *text = nullptr;
    *len = 0;
    if (r->lines == nullptr)
        return -1;
    size_t total = 0;
    // Two bytes more for each line, for the carriage return and newline that the system clipboard
    // uses.
    for (int32_t i = 0; i < r->line_count; ++i)
        total += std::strlen(reinterpret_cast<char *>(r->lines[i])) + 2;
    auto *s = static_cast<char_u *>(mem_alloc((uint32_t)total + 1));
    if (s == nullptr)
        return -1;
    size_t p = 0;
    for (int32_t i = 0; i < r->line_count; ++i) {
        // Undoes the storage rule of reg_fill_from_text: a newline inside a line stands for a NUL
        // byte.
        for (const char_u *q = r->lines[i]; *q != 0; ++q)
            s[p++] = *q == '\n' ? 0 : *q;
        // A charwise text has no line end after its last line: "a" and "b" give "a\r\nb", 4 bytes,
        // while the same lines linewise give 6.
        if (r->type != REG_CHARWISE || i < r->line_count - 1) {
            s[p++] = '\r';
            s[p++] = '\n';
        }
    }
    s[p] = 0;
    *text = s;
    *len = (int32_t)p;
    return r->type;
}

// Fills the clipboard slot with a copy of src. It neither selects the slot nor sends the text;
// that is left to the caller.
void clipreg_copy_from(const register_rec *src)
{
    register_rec *dst = &register_state.reg_slots[REG_SLOT_CLIPBOARD];
    // Without this test the free below would destroy the very text to be copied.
    if (src == dst)
        return;
    reg_free_lines(dst);
    register_rec *c = copy_of(src);
    if (c == nullptr)
        return;   // a failed copy leaves the clipboard register empty
    *dst = *c;
    // The lines have moved into the slot, so only the empty record is released.
    mem_free(c);
}

// ---- The info file ----

// The name of slot i (0-9, a-z, -).
static int slot_name(int i)
{
    // The inverse of the mapping in reg_select for the slots that are saved: 10 gives a, 35 gives
    // z.
    return i < 10 ? '0' + i : i < REG_SLOT_SMALL_DELETE ? 'a' + i - 10 : '-';
}

// Writes a header line for each register, holding a quote, the name, the type and the block width,
// followed by its text with a tab before each line. reg_infofile_read depends on this layout.
void reg_infofile_write(FILE *fd)
{
    std::fputs("\n# Registers:\n", fd);
    // The older parameter " is asked only when < is not given. Still negative after that means no
    // limit on the lines, and 0 means that no registers are saved.
    int max_lines = infofile_param_number('<');
    if (max_lines < 0)
        max_lines = infofile_param_number('"');
    if (max_lines == 0)
        return;
    int max_kbyte = infofile_param_number('s');
    if (max_kbyte == 0)
        return;
    // Stops before the clipboard slot, whose text belongs to the system clipboard.
    for (int i = 0; i < REG_SLOT_CLIPBOARD; ++i) {
        register_rec *reg = &register_state.reg_slots[i];
        // Text stored while an encrypted buffer was loaded must not end up readable in the file.
        if (reg->lines == nullptr || reg->line_count == 0 || reg->secret)
            continue;
        // A single empty charwise line holds nothing worth restoring.
        if (reg->type == REG_CHARWISE && reg->line_count == 1 && reg->lines[0][0] == 0)
            continue;
        if (max_kbyte > 0) {
            size_t size = 0;
            for (int32_t j = 0; j < reg->line_count; ++j)
                size += std::strlen(reinterpret_cast<const char *>(reg->lines[j])) + 1;
            // A register over the size limit is left out as a whole, while too many lines only cut
            // it short. With a limit of 10, registers of up to 10240 bytes pass, counting one byte
            // per line end.
            if (size > static_cast<size_t>(max_kbyte) * 1024)
                continue;
        }
        const char *type = "LINE";
        if (reg->type == REG_CHARWISE)
            type = "CHAR";
        else if (reg->type == REG_BLOCKWISE)
            type = "BLOCK";
        else if (reg->type != REG_LINEWISE)
            emsg_show_long("E574: Unknown register type %ld", reg->type);
        // An additional quote in front marks the register that unnamed reads use, so the next
        // session can restore reg_previous.
        if (reg == register_state.reg_previous)
            std::fputc('"', fd);
        std::fprintf(fd, "\"%c\t%s\t%d\n", slot_name(i), type, reg->block_width);
        int32_t n = reg->line_count;
        if (max_lines > 0 && n > max_lines)
            n = max_lines;
        for (int32_t j = 0; j < n; ++j) {
            std::fputc('\t', fd);
            infofile_write_escaped(fd, reg->lines[j]);
        }
    }
}

// Called with the header of a register in reader->line. It reads on to the first line that does
// not belong to the register, leaves that one in the reader and returns non-zero at the end of the
// file.
int reg_infofile_read(int force, infofile_reader_rec *reader)
{
    const char_u *p = reader->line + 1;
    int previous = 0;
    if (*p == '"') {
        previous = 1;
        ++p;
    }
    int name = *p;
    int keep = 0;
    if (!(is_ascii_alnum(name) || name == '-')) {
        // A non-zero result from the report gives up reading; otherwise only this register is
        // skipped.
        if (infofile_report_error("E577: ", "Illegal register name", reader->line))
            return 1;
        keep = 1;
    } else {
        reg_select(name, 0);
        // Text already in the register wins over the file, unless force is given.
        if (!force && register_state.reg_current->lines != nullptr)
            keep = 1;
    }
    if (keep) {
        int eof;
        // The text lines still have to be read past, or the caller would take them for new
        // entries.
        while (!(eof = infofile_next_line(reader)) && (reader->line[0] == '\t' || reader->line[0] == '<')) {
        }
        return eof;
    }
    register_rec *reg = register_state.reg_current;
    if (previous)
        register_state.reg_previous = reg;
    reg_free_lines(reg);
    // The rest of the header is parsed before the next line is fetched, because p points into
    // reader->line, which the reader then replaces.
    const char *q = reinterpret_cast<const char *>(p + 1);
    while (*q == '\t' || *q == ' ')
        ++q;
    // Any word other than CHAR or BLOCK, also a missing one, makes the register linewise.
    reg->type = std::strncmp(q, "CHAR", 4) == 0 ? REG_CHARWISE
                : std::strncmp(q, "BLOCK", 5) == 0 ? REG_BLOCKWISE : REG_LINEWISE;
    while (*q != 0 && *q != '\t' && *q != ' ')
        ++q;
    // a width from the file is held at the Number's range, never wrapped
    while (*q == '\t' || *q == ' ')
        ++q;
    // Stays 0 when the header has no width.
    int32_t width = 0;
    parse_signed_clamped(reinterpret_cast<const char_u *>(q), &width);
    reg->block_width = width;
    // Room for 100 lines at first, doubled whenever it is full: 100, 200, 400.
    int32_t room = 100, count = 0;
    auto **lines = static_cast<char_u **>(lalloc_items(static_cast<size_t>(room), sizeof(char_u *), 1));
    int eof;
    int storing = lines != nullptr;
    while (!(eof = infofile_next_line(reader)) && (reader->line[0] == '\t' || reader->line[0] == '<')) {
        // After a failed allocation the loop keeps reading without storing, so the reader still
        // ends up behind this register and the lines collected so far are kept.
        if (!storing || reader->line[0] != '\t')
            continue;
        if (count == room) {
            auto **more = static_cast<char_u **>(lalloc_items(static_cast<size_t>(room) * 2, sizeof(char_u *), 1));
            if (more == nullptr) {
                storing = 0;
                continue;
            }
            // Only the pointers move to the larger array; the lines stay where they are.
            std::memcpy(more, lines, static_cast<size_t>(count) * sizeof(char_u *));
            mem_free(lines);
            lines = more;
            room *= 2;
        }
        char_u *val = infofile_unescape_value(1, reader);
        if (val == nullptr)
            storing = 0;
        else
            lines[count++] = val;
    }
    // A header without text leaves the register truly empty, since elsewhere a non-NULL array is
    // taken to mean that there is text.
    if (count == 0) {
        mem_free(lines);
        lines = nullptr;
    }
    reg->lines = lines;
    reg->line_count = count;
    return eof;
}
