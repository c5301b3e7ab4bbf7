// The plain line reader of Ex mode: no completion and no history, but the
// indent keys CTRL-T and CTRL-D, CTRL-U, literal keys and lines continued
// after a backslash.
#include "excmd/cmdline.h"
#include "excmd/docmd.h"

#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"

// Tabs stand for this many columns in an Ex-mode line.
constexpr int EX_TAB_WIDTH = 8;

// Looked up again at each use, so no pointer is held across a grow_array_reserve() that may move
// the data.
static char_u *line_bytes(grow_array_rec *line) { return static_cast<char_u *>(line->data); }

// Writes the line from start on: a tab as blanks to the next multiple of
// eight columns, <NL> as a new line, other bytes in printable form.
static void put_bytes(grow_array_rec *line, int start, int start_col)
{
    // A start other than 0 lets the caller echo a single new byte. Tab stops count from start_col,
    // not from the screen edge: with the line starting at column 1 and the cursor at 4, a tab
    // writes blanks up to column 9.
    for (int i = start; i < line->count; ++i) {
        int c = line_bytes(line)[i];
        if (c == '\t') {
            // The test comes after the first blank, so a tab that already stands on a stop moves
            // on a full eight columns. The limit at the right edge ends the loop where the next
            // stop would lie beyond the screen.
            do
                msg_put_char(' ');
            while ((msg_state.msg_cursor_col - start_col) % EX_TAB_WIDTH != 0
                   && msg_state.msg_cursor_col < opt_global.p_co - 1);
        } else if (c == '\n') {
            msg_put_char('\n');
        } else {
            char_u b[2] = {static_cast<char_u>(c), 0};
            msg_put_printable(b);
        }
    }
}

// Prints the whole line again from the place where it began, then clears what a longer earlier
// version left behind. The cursor position is taken before the clearing and set again after it, so
// typing goes on right behind the last byte.
static void redraw_from_start(grow_array_rec *line, int start_row, int start_col)
{
    msg_state.msg_cursor_row = static_cast<int16_t>(start_row);
    msg_state.msg_cursor_col = static_cast<int16_t>(start_col);
    put_bytes(line, 0, start_col);
    int32_t row = msg_state.msg_cursor_row, col = msg_state.msg_cursor_col;
    msg_clear_to_end();
    screen_place_cursor(row, col);
}

// The width of the leading white space.
static int indent_width(grow_array_rec *line)
{
    int w = 0;
    for (int i = 0; i < line->count; ++i) {
        int c = line_bytes(line)[i];
        // A tab reaches the next multiple of eight: after three blanks it adds 5 and the width is
        // 8, not 11.
        if (c == ' ')
            ++w;
        else if (c == '\t')
            w += EX_TAB_WIDTH - w % EX_TAB_WIDTH;
        else
            break;
    }
    return w;
}

// Changes the leading white space one byte at a time to the width wanted.
static void set_indent(grow_array_rec *line, int wanted)
{
    // The width is measured afresh in each round, because removing one tab can drop up to eight
    // columns and fall below the goal. From one tab to width 4, the tab goes first (width 0), then
    // four blanks are added. A blank put behind the white space adds exactly one column, so the
    // loop can't overshoot and ends.
    for (;;) {
        int w = indent_width(line);
        int first = 0;
        while (first < line->count && (line_bytes(line)[first] == ' ' || line_bytes(line)[first] == '\t'))
            ++first;
        if (w > wanted && first > 0) {
            std::memmove(line_bytes(line) + first - 1, line_bytes(line) + first,
                         static_cast<size_t>(line->count - first));
            --line->count;
        } else if (w < wanted) {
            // Without memory the indent stays as narrow as it is by now.
            if (!grow_array_reserve(1, line))
                return;
            std::memmove(line_bytes(line) + first + 1, line_bytes(line) + first,
                         static_cast<size_t>(line->count - first));
            line_bytes(line)[first] = ' ';
            ++line->count;
        } else {
            return;
        }
    }
}

// Reads keys until an unescaped line end and returns a fresh copy of the line without that line
// end. The result is null after an interrupt or when the keys of ":normal" run out. With
// waiting_only set, or when memory runs out, the loop stops early and what was collected so far is
// returned.
char_u *ex_mode_read_typed_line(int prompt, int indent, int waiting_only)
{
    grow_array_rec line;
    grow_array_init_sized(1, 30, &line);
    cmdline_screen_row();
    if ((msg_state.msg_cursor_col > 0 || msg_state.msg_line_has_text) && prompt != '?')
        msg_put_char('\n');
    if (prompt == ':') {
        if (opt_global.p_prompt)
            msg_put_char(':');
        for (int i = 0; i < indent; ++i)
            msg_put_char(' ');
    }
    // Taken after the prompt and its blanks, so a redraw leaves those alone.
    int start_row = msg_state.msg_cursor_row, start_col = msg_state.msg_cursor_col;
    if (prompt <= 0 && indent > 0) {
        // For ":append" and ":insert" the indent belongs to the line.
        for (int i = 0; i < indent / EX_TAB_WIDTH && grow_array_reserve(1, &line); ++i)
            line_bytes(&line)[line.count++] = '\t';
        for (int i = 0; i < indent % EX_TAB_WIDTH && grow_array_reserve(1, &line); ++i)
            line_bytes(&line)[line.count++] = ' ';
        put_bytes(&line, 0, start_col);
    }
    screen_place_cursor(msg_state.msg_cursor_row, msg_state.msg_cursor_col);
    // Counters, not flags: they are raised here and lowered once after the loop, so an exit from
    // within the loop has to be a break and not a return.
    ++typeahead_state.no_mapping_count;
    ++typeahead_state.allow_keys_count;
    // Cleared so that only an interrupt during this read abandons the line.
    interrupt_flag = 0;
    int literal = 0;
    int keys_ended = 0;
    for (;;) {
        // Room is made before a key is read, which is why the append at the end of the loop needs
        // no check of its own.
        if (!grow_array_reserve(40, &line))
            break;
        if (waiting_only && !typeahead_keys_waiting())
            break;
        int c = typeahead_get_key();
        // The keys of a ":normal" ran out (the end key comes for ever):
        // the line is abandoned.
        keys_ended = typeahead_state.normal_cmd_busy > 0 && typeahead_state.typeahead.length == 0
                     && c == typeahead_state.normal_end_char;
        if (interrupt_flag || keys_ended) {
            msg_put_char('\n');
            break;
        }
        int kept_nul = 0;
        // After CTRL-V or CTRL-Q the key skips all editing below. Special keys have negative codes
        // and no byte of their own, so they go in as "?".
        if (literal) {
            literal = 0;
            // a NUL goes in as in line text and on the command line: a
            // line break, which does not end the line
            kept_nul = c == KEY_NUL;
            if (kept_nul)
                c = '\n';
            else if (c < 0)
                c = '?';
        } else {
            if (c == KEY_CR)
                c = KEY_NL;
            if (c == KEY_BS_CHAR || c == 127 || c == K_BS || c == K_DEL || c == K_KDEL) {
                if (line.count > 0)
                    --line.count;
                redraw_from_start(&line, start_row, start_col);
                continue;
            }
            if (c == 21) {   // CTRL-U
                line.count = 0;
                redraw_from_start(&line, start_row, start_col);
                continue;
            }
            // With a shift width of 4 and an indent of 6, CTRL-T gives (6 / 4 + 1) * 4 = 8 and
            // CTRL-D gives (6 - 1) / 4 * 4 = 4. The "- 1" makes CTRL-D go from 8 to 4 instead of
            // staying at 8.
            if (c == 20 || c == 4) {   // CTRL-T, CTRL-D
                int sw = static_cast<int>(current_buffer->p_shiftwidth);
                if (sw <= 0)
                    sw = EX_TAB_WIDTH;
                int w = indent_width(&line);
                int last = line.count > 0 ? line_bytes(&line)[line.count - 1] : 0;
                // A "0" or "^" typed just before CTRL-D is taken out again and the whole indent
                // goes; "^" also leaves a note in ex_indent_kept.
                if (c == 4 && (last == '0' || last == '^') && line.count > 0) {
                    --line.count;
                    if (last == '^')
                        cmdline_global_state.ex_indent_kept = 1;
                    set_indent(&line, 0);
                } else {
                    set_indent(&line, c == 20 ? (w / sw + 1) * sw : (w > 0 ? (w - 1) / sw * sw : 0));
                }
                redraw_from_start(&line, start_row, start_col);
                continue;
            }
            if (c == KEY_CTRL_V || c == 17) {
                literal = 1;
                continue;
            }
            // Other special keys have no meaning here and must not be cut down to a byte.
            if (c < 0 || c > 255)
                continue;
        }
        if (c == '\n' && !kept_nul && !(line.count > 0 && line_bytes(&line)[line.count - 1] == '\\'))
            break;   // a backslash before it keeps the new line in the line
        line_bytes(&line)[line.count++] = static_cast<char_u>(c);
        put_bytes(&line, line.count - 1, start_col);
        screen_place_cursor(msg_state.msg_cursor_row, msg_state.msg_cursor_col);
    }
    --typeahead_state.no_mapping_count;
    --typeahead_state.allow_keys_count;
    // In the abandoned case the loop has already written this line break.
    if (!interrupt_flag && !keys_ended)
        msg_put_char('\n');   // the next message starts on a new row
    msg_state.emsg_on_screen = 0;
    if (interrupt_flag || keys_ended) {
        grow_array_clear(&line);
        return nullptr;
    }
    // The array has no closing NUL, so the copy goes by length; an empty line gives "" and not
    // null.
    char_u *text = str_dup_len(static_cast<uint32_t>(line.count), line.count > 0 ? line_bytes(&line)
                                                                                  : reinterpret_cast<const char_u *>(""));
    grow_array_clear(&line);
    return text;
}

// Null means that the text doesn't start with "<<" or that there is no source of further lines. A
// here-document without lines gives "" instead, so the two cases can be told apart.
char_u *heredoc_read_lines(excmd_arg_rec *eap, const char_u *text)
{
    if (text[0] != '<' || text[1] != '<' || eap->line_getter == nullptr)
        return nullptr;
    // The marker points into text or at the default ".". It must equal a whole line, so a line
    // with blanks before the marker is still content.
    const char_u *marker = skip_blanks(text + 2);
    if (*marker == '\0')
        marker = reinterpret_cast<const char_u *>(".");
    auto getter = reinterpret_cast<excmd_line_getter>(eap->line_getter);
    grow_array_rec all;
    grow_array_init_sized(1, 1024, &all);
    for (;;) {
        char_u *line = getter(0, eap->getter_cookie, 0);
        if (line == nullptr)
            break;
        if (std::strcmp(reinterpret_cast<char *>(line), reinterpret_cast<const char *>(marker)) == 0) {
            mem_free(line);
            break;
        }
        size_t len = std::strlen(reinterpret_cast<char *>(line));
        // One byte more than the line for its line break: the lines "a" and "b" give "a\nb\n". A
        // line for which there is no memory is left out.
        if (grow_array_reserve(static_cast<int>(len + 1), &all)) {
            std::memcpy(line_bytes(&all) + all.count, line, len);
            all.count += static_cast<int>(len);
            line_bytes(&all)[all.count++] = '\n';
        }
        mem_free(line);
    }
    char_u *result = str_dup_len(static_cast<uint32_t>(all.count),
                                 all.count > 0 ? line_bytes(&all) : reinterpret_cast<const char_u *>(""));
    grow_array_clear(&all);
    return result;
}
