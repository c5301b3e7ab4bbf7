// Digraphs (a character typed as two others, after CTRL-K or with the
// 'digraph' option's Backspace) and keymaps (files of pairs that become
// buffer-local language mappings).
#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_intern.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "editing/keys.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/digraph.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "storage/buffer.h"

// One digraph: the two characters typed and the character they stand for.
struct digraph_rec {
    char_u char1;
    char_u char2;
    char_u result;
};

// The built-in digraphs: the two-character mnemonics for the characters of
// the Latin-1 set that are hard to type, in code order. A NUL in a line
// stands as a line feed, hence NU gives 10.
static constexpr digraph_rec digraph_builtin_table[] = {
    {'N', 'U', 10},  {'S', 'H', 1},   {'S', 'X', 2},   {'E', 'X', 3},   {'E', 'T', 4},   {'E', 'Q', 5},
    {'A', 'K', 6},   {'B', 'L', 7},   {'B', 'S', 8},   {'H', 'T', 9},   {'L', 'F', 10},  {'V', 'T', 11},
    {'F', 'F', 12},  {'C', 'R', 13},  {'S', 'O', 14},  {'S', 'I', 15},  {'D', 'L', 16},  {'D', '1', 17},
    {'D', '2', 18},  {'D', '3', 19},  {'D', '4', 20},  {'N', 'K', 21},  {'S', 'Y', 22},  {'E', 'B', 23},
    {'C', 'N', 24},  {'E', 'M', 25},  {'S', 'B', 26},  {'E', 'C', 27},  {'F', 'S', 28},  {'G', 'S', 29},
    {'R', 'S', 30},  {'U', 'S', 31},  {'S', 'P', 32},  {'N', 'b', 35},  {'D', 'O', 36},  {'A', 't', 64},
    {'<', '(', 91},  {'/', '/', 92},  {')', '>', 93},  {'\'', '>', 94}, {'\'', '!', 96}, {'(', '!', 123},
    {'!', '!', 124}, {'!', ')', 125}, {'\'', '?', 126}, {'D', 'T', 127}, {'P', 'A', 128}, {'H', 'O', 129},
    {'B', 'H', 130}, {'N', 'H', 131}, {'I', 'N', 132}, {'N', 'L', 133}, {'S', 'A', 134}, {'E', 'S', 135},
    {'H', 'S', 136}, {'H', 'J', 137}, {'V', 'S', 138}, {'P', 'D', 139}, {'P', 'U', 140}, {'R', 'I', 141},
    {'S', '2', 142}, {'S', '3', 143}, {'D', 'C', 144}, {'P', '1', 145}, {'P', '2', 146}, {'T', 'S', 147},
    {'C', 'C', 148}, {'M', 'W', 149}, {'S', 'G', 150}, {'E', 'G', 151}, {'S', 'S', 152}, {'G', 'C', 153},
    {'S', 'C', 154}, {'C', 'I', 155}, {'S', 'T', 156}, {'O', 'C', 157}, {'P', 'M', 158}, {'A', 'C', 159},
    {'N', 'S', 160}, {'!', 'I', 161}, {'C', 't', 162}, {'P', 'd', 163}, {'C', 'u', 164}, {'Y', 'e', 165},
    {'B', 'B', 166}, {'S', 'E', 167}, {'\'', ':', 168}, {'C', 'o', 169}, {'-', 'a', 170}, {'<', '<', 171},
    {'N', 'O', 172}, {'-', '-', 173}, {'R', 'g', 174}, {'\'', 'm', 175}, {'D', 'G', 176}, {'+', '-', 177},
    {'2', 'S', 178}, {'3', 'S', 179}, {'\'', '\'', 180}, {'M', 'y', 181}, {'P', 'I', 182}, {'.', 'M', 183},
    {'\'', ',', 184}, {'1', 'S', 185}, {'-', 'o', 186}, {'>', '>', 187}, {'1', '4', 188}, {'1', '2', 189},
    {'3', '4', 190}, {'?', 'I', 191}, {'A', '!', 192}, {'A', '\'', 193}, {'A', '>', 194}, {'A', '?', 195},
    {'A', ':', 196}, {'A', 'A', 197}, {'A', 'E', 198}, {'C', ',', 199}, {'E', '!', 200}, {'E', '\'', 201},
    {'E', '>', 202}, {'E', ':', 203}, {'I', '!', 204}, {'I', '\'', 205}, {'I', '>', 206}, {'I', ':', 207},
    {'D', '-', 208}, {'N', '?', 209}, {'O', '!', 210}, {'O', '\'', 211}, {'O', '>', 212}, {'O', '?', 213},
    {'O', ':', 214}, {'*', 'X', 215}, {'O', '/', 216}, {'U', '!', 217}, {'U', '\'', 218}, {'U', '>', 219},
    {'U', ':', 220}, {'Y', '\'', 221}, {'T', 'H', 222}, {'s', 's', 223}, {'a', '!', 224}, {'a', '\'', 225},
    {'a', '>', 226}, {'a', '?', 227}, {'a', ':', 228}, {'a', 'a', 229}, {'a', 'e', 230}, {'c', ',', 231},
    {'e', '!', 232}, {'e', '\'', 233}, {'e', '>', 234}, {'e', ':', 235}, {'i', '!', 236}, {'i', '\'', 237},
    {'i', '>', 238}, {'i', ':', 239}, {'d', '-', 240}, {'n', '?', 241}, {'o', '!', 242}, {'o', '\'', 243},
    {'o', '>', 244}, {'o', '?', 245}, {'o', ':', 246}, {'-', ':', 247}, {'o', '/', 248}, {'u', '!', 249},
    {'u', '\'', 250}, {'u', '>', 251}, {'u', ':', 252}, {'y', '\'', 253}, {'t', 'h', 254}, {'y', ':', 255},
    {0, 0, 0},
};

// The digraphs defined with ":digraphs", in definition order.
static grow_array_rec digraph_user_table = {0, 0, sizeof(digraph_rec), 10, nullptr};

// The 'digraph' option's state: the character before a Backspace (-1 none)
// and the last key seen.
static int16_t digraph_backspaced = -1;
static int16_t digraph_last_char = 0;

// The longest from and to texts of a keymap pair, together.
static constexpr size_t KEYMAP_PAIR_LIMIT = 200;

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

int digraph_builtin_count(void)
{
    int n = 0;
    while (digraph_builtin_table[n].char1 != 0)
        ++n;
    return n;
}

int digraph_lookup_exact(int c1, int c2, int meta)
{
    if (c1 < 0 || c2 < 0)
        return c2;
    const digraph_rec *user = static_cast<const digraph_rec *>(digraph_user_table.data);
    for (int i = 0; i < digraph_user_table.count; ++i)
        if (user[i].char1 == c1 && user[i].char2 == c2)
            return user[i].result;
    for (const digraph_rec *d = digraph_builtin_table; d->char1 != 0; ++d)
        if (d->char1 == c1 && d->char2 == c2)
            return d->result;
    if (meta && c1 == ' ')
        return c2 | 0x80;
    return c2;
}

int digraph_lookup(int c1, int c2, int meta)
{
    int r = digraph_lookup_exact(c1, c2, meta);
    if (r == c2 && c1 != c2) {
        int rev = digraph_lookup_exact(c2, c1, meta);
        if (rev != c1)
            return rev;
    }
    return r;
}

// Shows a key of a digraph being typed: on the command line as a pending
// character, elsewhere in the show-command area.
static void digraph_show_key(int c, int for_cmdline)
{
    if (for_cmdline) {
        if (char_cells(c) == 1 && cmdline_global_state.cmdline_masked == 0)
            cmdline_show_pending(c, 1);
    } else {
        showcmd_add_char(c);
    }
}

int digraph_read_pair(int for_cmdline)
{
    int c = typeahead_get_key_unmapped();
    if (c == KEY_ESC)
        return 0;
    if (c < 0)
        return c;
    digraph_show_key(c, for_cmdline);
    int c2 = typeahead_get_key_unmapped();
    if (!for_cmdline)
        showcmd_remove(1);
    if (c2 == KEY_ESC)
        return 0;
    return digraph_lookup(c, c2, 1);
}

int digraph_backspace_combine(int key)
{
    if (key == -1) {
        digraph_backspaced = -1;
        return key;
    }
    if (opt_global.p_dg) {
        if (digraph_backspaced != -1) {
            key = digraph_lookup(digraph_backspaced, key, 0);
            digraph_backspaced = -1;
        }
        if ((key == K_BS || key == KEY_BS_CHAR) && digraph_last_char >= 0)
            digraph_backspaced = digraph_last_char;
    }
    digraph_last_char = static_cast<int16_t>(key);
    return key;
}

// Sets the result of the user digraph c1 c2, adding it when it is new.
static void digraph_set_user(int c1, int c2, int result)
{
    assert(c1 > 0 && c1 < 256 && c2 > 0 && c2 < 256);
    digraph_rec *user = static_cast<digraph_rec *>(digraph_user_table.data);
    for (int i = 0; i < digraph_user_table.count; ++i) {
        if (user[i].char1 == c1 && user[i].char2 == c2) {
            user[i].result = static_cast<char_u>(result);
            return;
        }
    }
    if (!grow_array_reserve(1, &digraph_user_table))
        return;
    user = static_cast<digraph_rec *>(digraph_user_table.data);
    user[digraph_user_table.count++] = {static_cast<char_u>(c1), static_cast<char_u>(c2),
                                        static_cast<char_u>(result)};
}

void digraph_define(const char_u *arg)
{
    const char_u *p = arg;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == 0)
            return;
        int c1 = *p++;
        if (*p == 0) {
            emsg_show("E474: Invalid argument");
            return;
        }
        int c2 = *p++;
        if (c1 == KEY_ESC || c2 == KEY_ESC) {
            emsg_show("E104: Escape not allowed in digraph");
            return;
        }
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p < '0' || *p > '9') {
            emsg_show("E39: Number expected");
            return;
        }
        unsigned long n = 0;
        // the digraph is one byte: only the low bits of the number count
        while (*p >= '0' && *p <= '9')
            n = (n * 10 + static_cast<unsigned long>(*p++ - '0')) & 0xFFFF;
        digraph_set_user(c1, c2, static_cast<int>(n & 0xFF));
    }
}

// The width of a column of the listing.
static int digraph_column_width(void)
{
    return opt_global.p_dy != nullptr && std::strstr(reinterpret_cast<const char *>(opt_global.p_dy), "uhex") != nullptr ? 13 : 11;
}

void digraph_print_entry(int c1, int c2, int result)
{
    if (result == 0)
        return;
    int width = digraph_column_width();
    if (msg_state.msg_cursor_col > opt_global.p_co - width) {
        msg_put_char('\n');
    } else if (msg_state.msg_cursor_col > 0) {
        int pad = width - msg_state.msg_cursor_col % width;
        while (pad-- > 0)
            msg_put_char(' ');
    }
    char_u text[20];
    int n = 0;
    text[n++] = static_cast<char_u>(c1);
    text[n++] = static_cast<char_u>(c2);
    text[n++] = ' ';
    text[n++] = static_cast<char_u>(result);
    if (char_cells(result) == 1)
        text[n++] = ' ';
    std::snprintf(reinterpret_cast<char *>(text + n), sizeof text - static_cast<size_t>(n), " %3d", result);
    msg_put_printable(text);
}

void digraph_list(void)
{
    msg_put_char('\n');
    for (const digraph_rec *d = digraph_builtin_table; d->char1 != 0 && !interrupt_flag; ++d) {
        if (digraph_lookup_exact(d->char1, d->char2, 0) == d->result)
            digraph_print_entry(d->char1, d->char2, d->result);
        ui_poll_interrupt();
    }
    const digraph_rec *user = static_cast<const digraph_rec *>(digraph_user_table.data);
    for (int i = 0; i < digraph_user_table.count && !interrupt_flag; ++i) {
        digraph_print_entry(user[i].char1, user[i].char2, user[i].result);
        ui_poll_interrupt();
    }
    screen_request_redraw(50);
}

// ":digraphs": lists the digraphs, or defines those of the argument.
void ex_digraphs(excmd_arg_rec *eap)
{
    if (*eap->arg != 0)
        digraph_define(eap->arg);
    else
        digraph_list();
}

void digraph_free_all(void)
{
    grow_array_clear(&digraph_user_table);
}

// ---- keymaps ----

// One pair of a keymap: the typed text and the text it gives.
struct keymap_entry_rec {
    char_u *from;
    char_u *to;
};

// Runs fn with 'cpoptions' set to "C" (no line continuation), the way
// keymap files are read and their mappings made.
static char_u keymap_cpo_text[] = "C";
static char_u *keymap_cpo_begin(void)
{
    char_u *saved = opt_global.p_cpo;
    opt_global.p_cpo = keymap_cpo_text;
    return saved;
}
static void keymap_cpo_end(char_u *saved)
{
    if (opt_global.p_cpo == keymap_cpo_text)
        opt_global.p_cpo = saved;
}

// Marks the status lines of the current buffer's windows for redraw.
static void keymap_status_changed(void)
{
    screen_request_status_curbuf();
}

void keymap_remove_all(void)
{
    buffer_rec *buf = current_buffer;
    if (!(buf->keymap_state & 2))
        return;
    char_u *saved = keymap_cpo_begin();
    keymap_entry_rec *kp = static_cast<keymap_entry_rec *>(buf->keymap_entries.data);
    for (int i = 0; i < buf->keymap_entries.count; ++i) {
        size_t len = std::strlen(reinterpret_cast<char *>(kp[i].from));
        char_u *cmd = static_cast<char_u *>(lalloc(len + 10, 1));
        if (cmd != nullptr) {
            std::snprintf(reinterpret_cast<char *>(cmd), len + 10, "<buffer> %s", kp[i].from);
            map_do_command(1, MODE_LANGMAP, 0, cmd);
            mem_free(cmd);
        }
    }
    keymap_cpo_end(saved);
    keymap_free_entries(buf);
    buf->keymap_state &= ~2;
    excmd_run_string(U("unlet! b:keymap_name"));
    keymap_status_changed();
}

void keymap_free_entries(buffer_rec *buf)
{
    keymap_entry_rec *kp = static_cast<keymap_entry_rec *>(buf->keymap_entries.data);
    for (int i = 0; i < buf->keymap_entries.count; ++i) {
        mem_free(kp[i].from);
        mem_free(kp[i].to);
    }
    grow_array_clear(&buf->keymap_entries);
    buf->keymap_entries.count = 0;
}

// A keymap name may only name a file of the keymap directory.
static int keymap_name_is_safe(const char_u *name)
{
    return std::strchr(reinterpret_cast<const char *>(name), '/') == nullptr
           && std::strstr(reinterpret_cast<const char *>(name), "..") == nullptr;
}

const char *keymap_option_changed(void)
{
    buffer_rec *buf = current_buffer;
    buf->keymap_state &= ~1;
    if (buf->p_keymap == nullptr || *buf->p_keymap == 0) {
        keymap_remove_all();
        return nullptr;
    }
    if (!keymap_name_is_safe(buf->p_keymap))
        return "E474: Invalid argument";
    size_t len = std::strlen(reinterpret_cast<char *>(buf->p_keymap)) + 14;
    char_u *name = static_cast<char_u *>(lalloc(len, 0));
    if (name == nullptr)
        return "E342: Out of memory!";
    std::snprintf(reinterpret_cast<char *>(name), len, "keymap/%s.jub", buf->p_keymap);
    int found = source_runtime(name, 0);
    mem_free(name);
    return found ? nullptr : "E544: Keymap file not found";
}

static void keymap_file_seen(const char_u *, void *) {}

// The global 'keymap' is loaded only when a buffer takes it: a name for
// which no keymap file exists is refused now, as a buffer's value is.
static const char *keymap_global_check(const char_u *v)
{
    if (v == nullptr || *v == 0)
        return nullptr;
    size_t len = std::strlen(reinterpret_cast<const char *>(v)) + 14;
    char_u *name = static_cast<char_u *>(lalloc(len, 0));
    if (name == nullptr)
        return "E342: Out of memory!";
    std::snprintf(reinterpret_cast<char *>(name), len, "keymap/%s.jub", v);
    int found = runtime_search(0, nullptr, keymap_file_seen, name);
    mem_free(name);
    return found ? nullptr : "E544: Keymap file not found";
}

// Splits off the next blank-separated word of *pp (cut in place).
static char_u *keymap_next_word(char_u **pp)
{
    char_u *p = *pp;
    while (*p == ' ' || *p == '\t')
        ++p;
    char_u *word = p;
    while (*p != 0 && *p != ' ' && *p != '\t')
        ++p;
    if (*p != 0)
        *p++ = 0;
    *pp = p;
    return word;
}

// Reads the pairs of the rest of the file into the buffer's keymap table.
static void keymap_read_pairs(excmd_arg_rec *eap, buffer_rec *buf)
{
    excmd_line_getter getter = reinterpret_cast<excmd_line_getter>(eap->line_getter);
    char_u *line;
    while ((line = getter(0, eap->getter_cookie, 0)) != nullptr) {
        char_u *p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != 0 && *p != '"') {
            char_u *from = keymap_next_word(&p);
            char_u *to = keymap_next_word(&p);
            size_t fl = std::strlen(reinterpret_cast<char *>(from));
            size_t tl = std::strlen(reinterpret_cast<char *>(to));
            if (fl > 0 && tl > 0 && fl + tl < KEYMAP_PAIR_LIMIT) {
                if (grow_array_reserve(1, &buf->keymap_entries)) {
                    keymap_entry_rec *kp = static_cast<keymap_entry_rec *>(buf->keymap_entries.data);
                    keymap_entry_rec *e = &kp[buf->keymap_entries.count];
                    e->from = str_dup(from);
                    e->to = str_dup(to);
                    if (e->from != nullptr && e->to != nullptr) {
                        ++buf->keymap_entries.count;
                    } else {
                        mem_free(e->from);
                        mem_free(e->to);
                    }
                }
            } else if (tl == 0) {
                emsg_show("E791: Empty keymap entry");
            }
        }
        mem_free(line);
    }
}

// ":loadkeymap": the rest of the sourced file holds the pairs of a keymap,
// which become buffer-local language mappings.
void ex_loadkeymap(excmd_arg_rec *eap)
{
    if (eap->line_getter != reinterpret_cast<void *>(source_next_line)) {
        emsg_show("E105: Using :loadkeymap not in a sourced file");
        return;
    }
    buffer_rec *buf = current_buffer;
    keymap_remove_all();
    buf->keymap_state = 0;
    grow_array_init_sized(sizeof(keymap_entry_rec), 20, &buf->keymap_entries);
    char_u *saved = keymap_cpo_begin();
    keymap_read_pairs(eap, buf);
    keymap_entry_rec *kp = static_cast<keymap_entry_rec *>(buf->keymap_entries.data);
    for (int i = 0; i < buf->keymap_entries.count; ++i) {
        size_t len = std::strlen(reinterpret_cast<char *>(kp[i].from))
                     + std::strlen(reinterpret_cast<char *>(kp[i].to)) + 12;
        char_u *cmd = static_cast<char_u *>(lalloc(len, 1));
        if (cmd == nullptr)
            continue;
        std::snprintf(reinterpret_cast<char *>(cmd), len, "<buffer> %s %s", kp[i].from, kp[i].to);
        map_do_command(2, MODE_LANGMAP, 0, cmd);
        mem_free(cmd);
    }
    keymap_cpo_end(saved);
    buf->keymap_state |= 2;
    keymap_status_changed();
}

void keymap_load_pending(buffer_rec *buf)
{
    if (!buf_exists(buf) || buf != current_buffer || !(buf->keymap_state & 1))
        return;
    const char *err = keymap_option_changed();
    if (err != nullptr)
        emsg_show(err);
}

// The side effects of option changes that belong to the editing engine.
const char *opt_hook_editing(int row, int opt_flags)
{
    if (row == -1) {
        if (current_window != nullptr)
            current_window->wanted_col_stale = 1;
        return nullptr;
    }
    if (row == OPT_IDX_KEYMAP) {
        // the value names a file that is sourced: a modeline may not set it
        if (opt_flags & OPT_MODELINE)
            return "E520: Not allowed in a modeline";
        const char_u *v = *static_cast<char_u **>(opt_varp_scoped(row, opt_flags));
        if (v != nullptr && !keymap_name_is_safe(v))
            return "E474: Invalid argument";
        if (opt_flags & OPT_GLOBAL)
            return keymap_global_check(v);   // loaded when a buffer takes it
        return keymap_option_changed();
    }
    return nullptr;
}
