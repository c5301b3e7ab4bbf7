// Asking the user: choice dialogs (the GUI's own dialog, or a one-line
// console prompt with hot keys), yes/no questions, numbers, single keys;
// the line-count report, the read-only warning, the bell and the file
// browser.
#include "core/dialog.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/format.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/termout.h"
#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "platform/gui.h"
#include "platform/gui_loop.h"
#include "platform/gui_dialog.h"
#include "platform/gui_draw.h"
#include "platform/os_services.h"
#include "script/eval.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "syntax/highlight.h"
#include "storage/filestatus.h"

// Asks the user things and reports back. A choice goes either to the GUI's dialog or to a console
// line built from the button text, whose hot keys are matched against single keys read by
// ui_get_one_key; the yes/no variants only translate the button number that comes back. Number and
// y/n prompts run their own key loops. The prompts change shared editor state (mode, mapping and
// message counters) on entry and must put it back on the way out. dialog_state keeps the last
// console text and the last browsed directory between calls and owns both strings.
dialog_state_rec dialog_state;

void dialog_state_reset(void)
{
    // dialog_text_tail is not freed, since it points into dialog_text. The assignment below then
    // clears all three pointers, so nothing keeps pointing at freed memory.
    mem_free(dialog_state.dialog_text);
    mem_free(dialog_state.browse_last_dir);
    dialog_state = dialog_state_rec{};
}

static constexpr int KEY_CTRL_C = 3, KEY_BS = 8, KEY_NL = 10, KEY_CR = 13, KEY_ESC = 27,
                     KEY_DEL = 127;
// Indexes into highlight_state.hl_occasion_attrs.
static constexpr int OCC_MOREMSG = 7, OCC_QUESTION = 10;
// Room of the key buffer of ui_get_one_key.
static constexpr int ONE_KEY_BUF = 150;

static const char_u *U8(const char *s) { return reinterpret_cast<const char_u *>(s); }
static size_t ustrlen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// A null option value counts as holding no flags. Callers pass a real letter: strchr would also
// find the terminating NUL if c were 0.
static int option_has(const char_u *value, int c)
{
    return value != nullptr && std::strchr(reinterpret_cast<const char *>(value), c) != nullptr;
}

// ---- Choice dialogs ----

int dialog_hotkey_char(int lower, char_u *dst, const char_u *p)
{
    *dst = lower ? case_lower_table[*p] : *p;
    return 1;
}

// Writes the message and the buttons on separate lines, with the hot key of each button in
// brackets, square for the default one. With def 1, message "Quit?" and buttons "&Yes\n&No" the
// text is "\nQuit?\n[Y]es, (N)o: " and the returned keys are "yn". The caller frees the keys; the
// text stays in dialog_state so it can be shown again.
char_u *dialog_build_console_text(int def, const char_u *buttons, const char_u *message)
{
    // room: the texts, 3 per separator, 2 per hot key's brackets, the
    // line breaks, ": " and the NUL
    size_t nbuttons = 1;
    for (const char_u *p = buttons; *p != 0; ++p)
        if (*p == '\n')
            ++nbuttons;
    size_t len = ustrlen(message) + ustrlen(buttons) + 3 * nbuttons + 2 * nbuttons + 5;
    char_u *text = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len), 1));
    char_u *hotkeys = static_cast<char_u *>(lalloc(static_cast<uint32_t>(nbuttons + 1), 1));
    // Either allocation may have failed, so both are freed. dialog_state has not been touched yet
    // and still holds the previous text.
    if (text == nullptr || hotkeys == nullptr) {
        mem_free(text);
        mem_free(hotkeys);
        return nullptr;
    }
    mem_free(dialog_state.dialog_text);
    dialog_state.dialog_text = text;

    char_u *d = text;
    *d++ = '\n';
    for (const char_u *p = message; *p != 0; ++p)
        *d++ = *p;
    *d++ = '\n';
    dialog_state.dialog_text_tail = d;

    size_t idx = 0;
    int number = 1;
    const char_u *b = buttons;
    while (*b != 0) {
        const char_u *e = b;
        while (*e != 0 && *e != '\n')
            ++e;
        char open = number == def ? '[' : '(';
        char close = number == def ? ']' : ')';
        // the hot key: the character after a single "&", else the first one
        const char_u *hot = nullptr;
        // Buttons past DIALOG_MAX_BUTTONS are not searched for "&"; they can still get their first
        // character as the hot key below.
        if (number <= DIALOG_MAX_BUTTONS)
            for (const char_u *p = b; p < e; ++p) {
                // A doubled "&" is a literal one, so both are stepped over: in "Save && &Quit" the
                // hot key is Q, and the button is shown as "Save & (Q)uit".
                if (*p == '&' && p + 1 < e && p[1] == '&') {
                    ++p;
                } else if (*p == '&' && p + 1 < e) {
                    hot = p + 1;
                    break;
                }
            }
        // No fallback for an empty button, or for one that begins with "&" but has no marked
        // character, such as "&&x": its first byte is not a plain character of the label.
        if (hot == nullptr && e > b && *b != '&')
            hot = b;
        if (number > 1) {
            *d++ = ',';
            *d++ = ' ';
        }
        // This copy has to treat "&&" and "&" the same way as the search above, because the hot
        // key is recognised by its address p == hot, not by its character. A later equal letter in
        // the same button therefore gets no brackets.
        for (const char_u *p = b; p < e; ++p) {
            if (*p == '&' && p + 1 < e && p[1] == '&') {
                *d++ = '&';
                ++p;
            } else if (*p == '&') {
                continue;
            } else if (p == hot) {
                *d++ = static_cast<char_u>(open);
                *d++ = *p;
                *d++ = static_cast<char_u>(close);
            } else {
                *d++ = *p;
            }
        }
        if (hot != nullptr)
            dialog_hotkey_char(1, &hotkeys[idx], hot);
        else
            hotkeys[idx] = 0xFF;   // a button that cannot be chosen by a key
        // Each button takes exactly one entry, even one without a key, because dialog_ask turns
        // the position in this list into the button number.
        ++idx;
        ++number;
        b = *e == '\n' ? e + 1 : e;
    }
    hotkeys[idx] = 0;
    *d++ = ':';
    *d++ = ' ';
    *d = 0;
    dialog_show_console_text();
    return hotkeys;
}

void dialog_show_console_text(void)
{
    if (dialog_state.dialog_text == nullptr)
        return;
    // The counter is raised only while the text is put out, and lowered again right after.
    ++msgscroll_state.dialog_waiting;
    msg_put_str_attr(dialog_state.dialog_text, highlight_state.hl_occasion_attrs[OCC_MOREMSG]);
    --msgscroll_state.dialog_waiting;
}

int dialog_ask(int type, int def, char_u *textfield, const char_u *buttons,
               const char_u *message, const char_u *title)
{
    // The flag 'c' in p_go chooses the console prompt even when the GUI runs. That path does not
    // use type, textfield or title.
    if (gui_state.in_use && !option_has(opt_global.p_go, 'c')) {
        int answer = wingui_dialog(type, def, textfield, buttons, message, title);
        msg_prompt_done();
        term_flush_output();
        wingui_pump_messages();
        return answer;
    }

    int old_mode = typeahead_state.editor_mode;
    typeahead_state.editor_mode = MODE_CONFIRM;
    term_update_mouse();
    ++msg_state.msg_no_enter_count;
    int answer = 0;
    // When this returns null the loop is skipped and the answer stays 0, the same as Esc, but the
    // mode and the counter are still restored below.
    char_u *hotkeys = dialog_build_console_text(def, buttons, message);
    if (hotkeys != nullptr) {
        for (;;) {
            int c = ui_get_one_key();
            if (c == KEY_CTRL_C || c == KEY_ESC) {
                answer = 0;
                break;
            }
            if (c == KEY_CR || c == KEY_NL) {
                answer = def;
                break;
            }
            // Special keys are negative codes; without this test the mask below would turn them
            // into ordinary bytes that could match a hot key.
            if (IS_SPECIAL(c))
                continue;
            int lc = case_lower_table[c & 0xFF];
            const char_u *hit = reinterpret_cast<const char_u *>(
                std::strchr(reinterpret_cast<const char *>(hotkeys), lc));
            // strchr finds the terminating NUL when asked for 0, so a typed NUL would otherwise
            // pick a button past the last one.
            if (lc != 0 && hit != nullptr) {
                // With keys "ync", a typed "C" is lower-cased to "c" and found at offset 2, which
                // gives button 3. When two buttons share a hot key, the first one wins.
                answer = static_cast<int>(hit - hotkeys) + 1;
                break;
            }
        }
        mem_free(hotkeys);
    }
    typeahead_state.editor_mode = static_cast<int16_t>(old_mode);
    term_update_mouse();
    --msg_state.msg_no_enter_count;
    msg_prompt_done();
    return answer;
}

int dialog_yes_no(int type, int def, const char_u *message, const char_u *title)
{
    int r = dialog_ask(type, def, nullptr, U8("&Yes\n&No"), message,
                       title != nullptr ? title : U8("Question"));
    // Everything but the first button is a no, including the 0 for Esc, CTRL-C or lack of memory.
    return r == 1 ? 2 : 3;
}

int dialog_yes_no_cancel(int type, int def, const char_u *message, const char_u *title)
{
    int r = dialog_ask(type, def, nullptr, U8("&Yes\n&No\n&Cancel"), message,
                       title != nullptr ? title : U8("Question"));
    // Both the third button and 0 end up as cancel, so leaving the dialog with Esc never counts as
    // yes or no.
    return r == 1 ? 2 : r == 2 ? 3 : 4;
}

int dialog_yes_no_all(int type, int def, const char_u *message, const char_u *title)
{
    int r = dialog_ask(type, def, nullptr, U8("&Yes\n&No\nSave &All\n&Discard All\n&Cancel"),
                       message, title != nullptr ? title : U8("Question"));
    // The button order differs from the result order: Save All is button 3 but gives 5, and
    // Discard All is button 4 but gives 6. Cancel (button 5) and 0 fall to the default.
    switch (r) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    case 4: return 6;
    default: return 4;
    }
}

// ---- Reading keys and numbers ----

// Set between the start and the end key of a paste read by ui_get_one_key.
static int one_key_in_paste;

// Collects bytes in a local buffer until they form one whole key, then returns it. Each round
// first tries to take a key from the bytes at hand and reads another byte only when there are none
// or the key is incomplete. Modifiers, ignored keys, mouse noise and pasted text are used up here
// without ending the wait.
int ui_get_one_key(void)
{
    char_u buf[ONE_KEY_BUF + 1];
    int len = 0;
    int partial = 0;

    term_show_cursor();
    term_flush_output();
    if (gui_state.in_use) {
        // the caret shows where the prompt waits for its key
        gui_resume_cursor_drawing();
        gui_draw_cursor(0, 0);
    }
    for (;;) {
        if (len > 0) {
            // A positive result is the new length after a terminal code was replaced by its key
            // bytes, a negative one means the bytes may be the start of a longer code, and 0
            // leaves them as they are.
            int r = term_match_key_codes(len, len, buf, ONE_KEY_BUF);
            if (r > 0)
                len = r;
            partial = r < 0;
            if (!partial) {
                int c = buf[0];
                int used = 1;
                // An escaped key takes three bytes: K_SPECIAL, a class and a key. KS_SPECIAL
                // stands for the byte K_SPECIAL itself and KS_ZERO for a NUL; other pairs become
                // one TERMCAP2KEY code, such as that of 'k', 'b'.
                if (c == K_SPECIAL && len >= 3) {
                    used = 3;
                    int cls = buf[1], key = buf[2];
                    if (cls == KS_SPECIAL)
                        c = K_SPECIAL;
                    else if (cls == KS_ZERO)
                        c = 0;
                    else
                        c = TERMCAP2KEY(cls, key);
                    if (cls == KS_MODIFIER) {
                        typeahead_state.key_mod_mask = static_cast<int16_t>(key);
                        c = -1000;   // dropped: the key follows
                    }
                } else if (c == K_SPECIAL) {
                    // The lead byte has come without its two followers, so more input is awaited
                    // instead of returning half a key.
                    partial = 1;
                }
                if (!partial) {
                    // The bytes used are removed before the key is judged, so that a dropped key
                    // is not seen again in the next round.
                    std::memmove(buf, buf + used, static_cast<size_t>(len - used));
                    len -= used;
                    if (c == -1000 || c == TERMCAP2KEY(KS_EXTRA, KE_IGNORE) ||
                        key_is_mouse_noise(c))
                        continue;
                    // A paste answers no prompt: its text is read up to its
                    // end and dropped whole, with the bell, whatever flag is
                    // set (a CTRL-C in it is text).
                    if (c == TERMCAP2KEY(KS_EXTRA, KE_PASTE_START) || one_key_in_paste) {
                        // The flag stays set for every key until the end key arrives. It is
                        // static, so it also outlasts a return from this function.
                        one_key_in_paste = c != TERMCAP2KEY(KS_EXTRA, KE_PASTE_END);
                        if (!one_key_in_paste)
                            bell_ring();
                        continue;
                    }
                    one_key_in_paste = 0;
                    return c;
                }
            }
        }
        // One byte at a time: what is read here and not used would be lost
        // to the next reader. Each byte may grow to three when escaped.
        if ((ONE_KEY_BUF - len) / 3 <= 0) {
            // With 148 or more bytes held, one more byte might not fit once escaped to three. The
            // unfinished bytes are dropped and reading starts afresh.
            len = 0;
            continue;
        }
        // While bytes are pending the limit is 100 instead of -1. A lone Esc may be the start of a
        // key code; when nothing follows it, the branch below gives it out as a plain byte.
        int n = ui_wait_for_input(1, buf + len, len == 0 ? -1 : 100, 0);
        if (n <= 0) {
            if (partial && len > 0) {
                // no more input arrives: take the bytes as they are (a
                // pasted one is dropped)
                int c = buf[0];
                std::memmove(buf, buf + 1, static_cast<size_t>(len - 1));
                --len;
                if (!one_key_in_paste)
                    return c;
            }
            continue;
        }
        // (typed bytes: a 155 is the lead of the three its escape takes)
        len += typeahead_escape_input(n, 0, buf + len);
    }
}

int prompt_read_number(int colon, int *mouse_used)
{
    // Nothing is asked while messages are silenced; the result is then 0 and no counter has been
    // changed.
    if (msg_state.msg_quiet_level > 0)
        return 0;
    int n = 0;
    int typed = 0;
    // Counters, not flags, so that a prompt inside another one does not end the outer one's
    // setting. Every way out of the loop is a break, which leads to the matching decrements below.
    ++typeahead_state.no_mapping_count;
    ++typeahead_state.allow_keys_count;
    ++typeahead_state.paste_refused;   // a paste is no number
    for (;;) {
        int c = typeahead_get_key_or_raw();
        if (c >= '0' && c <= '9') {
            // a number too large for an int stops at the largest
            n = n > (INT_MAX - (c - '0')) / 10 ? INT_MAX : n * 10 + c - '0';
            msg_put_char(c);
            ++typed;
        } else if (c == KEY_BS || c == KEY_DEL || c == TERMCAP2KEY('k', 'b') ||
                   c == TERMCAP2KEY('k', 'D')) {
            if (typed > 0) {
                // Moves back, overwrites the digit with a space and moves back again. The count of
                // digits shown keeps this from erasing the prompt's own text.
                msg_put_str("\b \b");
                --typed;
            }
            n /= 10;
        } else if (mouse_used != nullptr && c == TERMCAP2KEY(KS_EXTRA, KE_LEFTMOUSE)) {
            *mouse_used = 1;
            // Screen rows count from 0 and choices from 1: a click on row 4 gives 5, replacing
            // digits typed so far.
            n = keycodes_state.mouse_row + 1;
            break;
        } else if (n == 0 && c == ':' && colon) {
            // The colon is put back as input, so the next reader gets it and can start a command
            // line. It is taken only while the number is 0, and the result is then 0.
            stuffbuf_add_string(U8(":"));
            if (main_state.ex_mode_flag == 0)
                msg_state.cmdline_first_row = msg_state.msg_cursor_row;
            main_state.redraw_skip_once = 1;
            main_state.redraw_forced = 0;
            break;
        } else if (c == KEY_CTRL_C || c == KEY_ESC || c == KEY_CR || c == KEY_NL) {
            break;
        }
    }
    --typeahead_state.paste_refused;
    --typeahead_state.no_mapping_count;
    --typeahead_state.allow_keys_count;
    return n;
}

int ask_number(int *mouse_used)
{
    if (mouse_used != nullptr)
        msg_put_str("Type number or click with mouse (<Enter> cancels): ");
    else
        msg_put_str("Choice number (<Enter> cancels): ");
    int save_row = msg_state.cmdline_first_row;
    // The row is saved first and set to the last screen line while the number is read. It is put
    // back only when the answer was not typed; otherwise it follows the message cursor.
    msg_state.cmdline_first_row = static_cast<int16_t>(opt_global.p_lines - 1);
    int old_mode = typeahead_state.editor_mode;
    typeahead_state.editor_mode = static_cast<int16_t>(mouse_used != nullptr ? 1 : MODE_CMDLINE);
    term_update_mouse();
    int n = prompt_read_number(1, mouse_used);
    if (typeahead_state.key_typed) {
        msg_state.cmdline_first_row = static_cast<int16_t>(msg_state.msg_cursor_row - 1);
        msgscroll_state.msg_enter_pending = 0;
        msg_state.msg_any_written = 0;
    } else {
        msg_state.cmdline_first_row = static_cast<int16_t>(save_row);
    }
    typeahead_state.editor_mode = static_cast<int16_t>(old_mode);
    term_update_mouse();
    return n;
}

int prompt_yes_no(int direct, const char_u *question)
{
    if (main_state.exiting_now)
        term_set_input_mode(1);
    ++msg_state.msg_no_enter_count;
    msgscroll_state.no_on_the_fly_scroll = 1;
    int old_mode = typeahead_state.editor_mode;
    typeahead_state.editor_mode = MODE_CONFIRM;
    term_update_mouse();
    ++typeahead_state.no_mapping_count;
    ++typeahead_state.allow_keys_count;
    int c = 0;
    // The question is shown again after every other key, so only 'y' or 'n' can be returned. A
    // capital 'Y' is not accepted.
    while (c != 'y' && c != 'n') {
        msg_show_fmt_attr(highlight_state.hl_occasion_attrs[OCC_QUESTION], "%s (y/n)?",
                          reinterpret_cast<const char *>(question));
        if ((main_state.silent_mode || main_state.ex_lines_piped) && main_state.ex_mode_flag)
            c = ex_batch_read_answer();   // answered by the next input line
        else
            c = direct ? ui_get_one_key() : typeahead_get_key_or_raw();
        if (c == KEY_CTRL_C || c == KEY_ESC)
            c = 'n';
        msg_put_char(c);
        term_flush_output();
    }
    --msg_state.msg_no_enter_count;
    typeahead_state.editor_mode = static_cast<int16_t>(old_mode);
    term_update_mouse();
    --typeahead_state.no_mapping_count;
    --typeahead_state.allow_keys_count;
    return c;
}

// ---- Reports and warnings ----

void msg_report_line_count(int32_t n)
{
    if (msg_state.global_cmd_busy || !screen_may_show_messages())
        return;
    // A kept message is not replaced by this report unless it is itself an earlier line count,
    // which msg_kept_is_more marks.
    if (msg_state.msg_kept_text != nullptr && !msg_state.msg_kept_is_more)
        return;
    int32_t m = n < 0 ? -n : n;
    // Only changes larger than the option are reported: with p_report at 2, n = -2 is silent and n
    // = -3 gives "3 fewer lines".
    if (m <= opt_global.p_report)
        return;
    char_u text[80];
    if (m == 1)
        str_format_buf(text, sizeof text, "%s", n > 0 ? "1 more line" : "1 line less");
    else
        str_format_buf(text, sizeof text, n > 0 ? "%ld more lines" : "%ld fewer lines",
                       static_cast<long>(m));
    if (interrupt_flag) {
        size_t l = ustrlen(text);
        str_format_buf(text + l, sizeof text - l, "%s", " (Interrupted)");
    }
    // The text is kept for a later redraw only when msg_show reports success, and the mark is set
    // after msg_keep_set so that it describes this text.
    if (msg_show(text)) {
        msg_keep_set(0, text);
        msg_state.msg_kept_is_more = 1;
    }
}

void warn_changing_readonly(int col)
{
    buffer_rec *b = current_buffer;
    // The warning is given once per buffer, only before its first change, and not while
    // autocommands are running.
    if (b == nullptr || b->ro_warned || b->modified || autocmd_state.au_busy || !b->p_readonly)
        return;
    ++buffer_state.buffer_switch_lock;
    au_fire_event(EVENT_FILECHANGEDRO, 1, nullptr, nullptr, b);
    --buffer_state.buffer_switch_lock;
    // The autocommands may have cleared the readonly option. Then no warning is due, and ro_warned
    // stays 0 so that the buffer can still be warned about later.
    if (!b->p_readonly)
        return;
    msg_begin();
    if (msg_state.msg_cursor_row == opt_global.p_lines - 1)
        msg_state.msg_cursor_col = static_cast<int16_t>(col);
    msg_show_source_context(hl_attr_warning);
    msg_put_str_attr(U8("W10: Warning: Changing a readonly file"), hl_attr_warning | MSG_HIST);
    msg_clear_to_end();
    msg_finish();
    if (msg_state.msg_quiet_level == 0 && !main_state.silent_mode) {
        // The flush must come before the pause, or the warning could stay in the output buffer
        // while the user waits.
        term_flush_output();
        ui_sleep_ms(1000, 1);
    }
    b->ro_warned = 1;
    statusline_state.mode_msg_dirty = 0;
    if (msg_state.msg_cursor_row < opt_global.p_lines - 1)
        screen_draw_mode_msg();
}

// ---- The bell ----

void bell_ring(void)
{
    if (msg_state.emsg_quiet_level > 0)
        return;
    // The visual bell is left out while the GUI is still starting; the BEL character is sent
    // instead.
    if (opt_global.p_vb && !(gui_state.in_use && gui_state.starting))
        term_put_string(term_code_shown(TC_VB));
    else
        term_put_string(U8("\007"));
    if (option_has(opt_global.p_debug, 'e')) {
        msg_show_source_context(hl_attr_warning);
        msg_show_attr(hl_attr_warning, U8("Beep!"));
    }
}

void bell_flush_typeahead(void)
{
    // Tested here as well as in bell_ring, because under ":silent!" the typeahead must survive
    // too, not just the bell stay quiet.
    if (msg_state.emsg_quiet_level > 0)
        return;
    typeahead_flush_all(0);
    bell_ring();
}

// ---- The file browser ----

static const char BROWSE_FILTER[] =
    "All Files (*.*)\t*.*\n"
    "C source (*.c, *.h)\t*.c;*.h\n"
    "C++ source (*.cpp, *.hpp)\t*.cpp;*.hpp\n"
    "VB code (*.bas, *.frm)\t*.bas;*.frm\n"
    "Jub files (*.jub, _jubrc, _gjubrc)\t*.jub;_jubrc;_gjubrc\n";

static int browse_is_dir(const char_u *name)
{
    struct stat st;
    return name != nullptr && *name != 0 &&
           stat(reinterpret_cast<const char *>(name), &st) == 0 && S_ISDIR(st.st_mode);
}

// The length of the directory part of name (up to its last "/").
static size_t browse_dir_len(const char_u *name)
{
    const char *slash = std::strrchr(reinterpret_cast<const char *>(name), '/');
    return slash == nullptr ? 0 : static_cast<size_t>(slash - reinterpret_cast<const char *>(name));
}

// Works out a start directory and a default name, runs the GUI's browser and remembers where the
// user ended up. The start directory comes from initdir, else from dflt, else from p_bsdir. The
// caller owns the returned name.
char_u *dialog_browse_file(int flags, buffer_rec *buf, const char_u *filter,
                           const char_u *initdir, const char_u *ext, const char_u *dflt,
                           const char_u *title)
{
    int save = flags & 1, want_dir = flags & 2;
    char_u *initdir_copy = nullptr, *dflt_copy = nullptr;
    char_u *answer = nullptr;

    if (title == nullptr)
        title = U8(want_dir ? "Select Directory dialog" : save ? "Save File dialog" : "Open File dialog");

    if (initdir == nullptr && dflt != nullptr) {
        if (browse_is_dir(dflt)) {
            initdir = dflt;
            dflt = nullptr;
        } else {
            size_t dl = browse_dir_len(dflt);
            if (dl > 0 || dflt[0] == '/') {
                // "/tmp/a.c" is split into "/tmp" and "a.c". For "/a.c" the directory part has
                // length 0, so one byte is copied to keep the root "/".
                initdir_copy = str_dup_len(static_cast<uint32_t>(dl == 0 ? 1 : dl), dflt);
                initdir = initdir_copy;
                dflt = dflt + dl + 1;
            }
        }
    }
    if (initdir == nullptr || *initdir == 0) {
        const char *bsdir = opt_global.p_bsdir != nullptr ? reinterpret_cast<const char *>(opt_global.p_bsdir) : "";
        // The three words are ruled out first, so a directory that happens to be called "last" is
        // not taken as a path. When saving, the directory of a named buffer goes before "last";
        // for "current" without a save, initdir stays unset.
        if (std::strcmp(bsdir, "last") != 0 && std::strcmp(bsdir, "buffer") != 0 &&
            std::strcmp(bsdir, "current") != 0 && browse_is_dir(opt_global.p_bsdir)) {
            initdir = opt_global.p_bsdir;
        } else if ((save || bsdir[0] == 'b') && buf != nullptr && buf->full_name != nullptr) {
            size_t dl = browse_dir_len(buf->full_name);
            if (dflt == nullptr || *dflt == 0)
                dflt = buf->full_name + dl + (buf->full_name[dl] == '/' ? 1 : 0);
            mem_free(initdir_copy);
            initdir_copy = str_dup_len(static_cast<uint32_t>(dl == 0 ? 1 : dl), buf->full_name);
            initdir = initdir_copy;
        } else if (bsdir[0] == 'l') {
            initdir = dialog_state.browse_last_dir;
        }
    }

    // the dialog's own commands are not browsed for
    int saved_browse = cmdmod.browse;
    cmdmod.browse = 0;
    if (gui_state.in_use) {
        // The buffer's own filter comes before the global one, and the built-in list is used only
        // when neither variable gives a string.
        if (filter == nullptr) {
            if (buf != nullptr)
                filter = get_var_string_by_name(U8("b:browsefilter"));
            if (filter == nullptr)
                filter = get_var_string_by_name(U8("g:browsefilter"));
            if (filter == nullptr)
                filter = U8(BROWSE_FILTER);
        }
        if (want_dir) {
            answer = wingui_file_dialog(0, U8(""), initdir, ext, dflt, title);
            // The browser may return a file although a directory was asked for; its name is then
            // cut at the last slash, so "/tmp/a.c" becomes "/tmp".
            if (answer != nullptr && *answer != 0 && !browse_is_dir(answer)) {
                size_t dl = browse_dir_len(answer);
                if (dl == 0) {
                    answer[0] = '.';
                    answer[1] = 0;
                } else {
                    answer[dl] = 0;
                }
            }
        } else {
            answer = wingui_file_dialog(save, filter, initdir, ext, dflt, title);
        }
        // Asks for a new check of the files' timestamps once the dialog has closed.
        filestatus_state.timestamps_check_pending = 1;
        filestatus_state.timestamps_checked = 0;
    } else {
        emsg_show("E338: Sorry, no file browser in console mode");
    }
    cmdmod.browse = saved_browse;

    if (answer != nullptr) {
        mem_free(dialog_state.browse_last_dir);
        // A copy is kept because the answer itself goes to the caller. For a directory the whole
        // answer is remembered, for a file only the part before its last slash.
        dialog_state.browse_last_dir = str_dup(answer);
        if (dialog_state.browse_last_dir != nullptr && !want_dir) {
            size_t dl = browse_dir_len(dialog_state.browse_last_dir);
            dialog_state.browse_last_dir[dl] = 0;
            // A bare name such as "a.c" has no directory part, so the current directory is
            // remembered in its place. If that cannot be read, the pointer is set to null and no
            // last directory is known.
            if (dl == 0) {
                mem_free(dialog_state.browse_last_dir);
                dialog_state.browse_last_dir = static_cast<char_u *>(lalloc(NAME_BUFFER_SIZE, 1));
                if (dialog_state.browse_last_dir != nullptr &&
                    os_current_directory(dialog_state.browse_last_dir, NAME_BUFFER_SIZE) == 0) {
                    mem_free(dialog_state.browse_last_dir);
                    dialog_state.browse_last_dir = nullptr;
                }
            }
        }
    }
    mem_free(initdir_copy);
    mem_free(dflt_copy);
    return answer;
}
