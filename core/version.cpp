// The version listing of ":version" and "--version", the patch list and
// the intro screen.
#include "core/version.h"

#include <cstdio>
#include <cstring>

#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/window.h"
#include "platform/gui.h"
#include "syntax/highlight.h"

// Formats the editor's version strings from constant tables and shows them as a message listing or
// as a centred intro. Two strings are built in static buffers on first use and reused afterwards.
// The listing goes through the message output, where version_put_text breaks lines at the screen
// width and stops once interrupt_flag is set. The intro is written straight to screen rows:
// intro_draw picks the lines and passes each non-empty one to intro_put_line.
static const char short_version[] = "7.0";
static const char program_title[] = "JUB - the Jub text editor";
static const char credit_line[] = "by the Jub developers et al.";
static const char modified_line[] =
    "Modified by the Jub developers: adds 'conceal', 'cursorbind' and :ownsyntax";

// Included patches, highest first, ended by 0.
static const int16_t included_patches[] = {
    30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
};

// These entries are only printed: changing a sign alters the listing but switches nothing on or
// off.
static const char *const features[] = {
    "-arabic", "+autocmd", "-balloon_eval", "+browse", "+byte_offset", "+cindent",
    "-clientserver", "+clipboard", "+cmdline_compl", "+cmdline_hist", "+cmdline_info",
    "+comments", "+conceal", "+cryptv", "-cscope", "+cursorbind", "+cursorshape",
    "+dialog_con_gui", "+diff", "+digraphs", "-dnd", "-ebcdic", "+emacs_tags", "+eval",
    "+ex_extra", "+extra_search", "+farsi", "+file_in_path", "+find_in_path", "+folding",
    "-footer", "-gettext", "-hangul_input", "-iconv", "+insert_expand", "+jumplist",
    "+keymap", "+langmap", "-libcall", "+linebreak", "+lispindent", "+listcmds",
    "+localmap", "+menu", "+mksession", "+modify_fname", "+mouse", "+mouseshape",
    "-multi_byte", "+multi_lang", "-mzscheme", "-netbeans_intg", "-osfiletype",
    "+path_extra", "-perl", "-postscript", "+printer", "-profile", "-python",
    "+quickfix", "-reltime", "+rightleft", "-ruby", "+scrollbind", "+signs",
    "+smartindent", "-sniff", "+statusline", "-sun_workshop", "+syntax", "+tag_binary",
    "+tag_old_static", "-tag_any_white", "-tcl", "-tgetent", "-termresponse",
    "+textobjects", "+title", "+toolbar", "+user_commands", "+vertsplit",
    "+virtualedit", "+visual", "+visualextra", "+jubinfo", "+vreplace", "+wildignore",
    "+wildmenu", "+windows", "+writebackup", "-xfontset", "-xim", "-xterm_save",
    nullptr,
};

// Initialisation files: label and name.
static const char *const init_files[][2] = {
    {"   system jubrc file: \"", "$JUB/jubrc"},
    {"     user jubrc file: \"", "$HOME/_jubrc"},
    {" 2nd user jubrc file: \"", "$JUB/_jubrc"},
    {"      user exrc file: \"", "$HOME/_exrc"},
    {"  2nd user exrc file: \"", "$JUB/_exrc"},
    {"  system gjubrc file: \"", "$JUB/gjubrc"},
    {"    user gjubrc file: \"", "$HOME/_gjubrc"},
    {"2nd user gjubrc file: \"", "$JUB/_gjubrc"},
    {"    system menu file: \"", "$JUBRUNTIME/menu.jub"},
};

// The intro lines and their alternatives for modeless use in the GUI.
constexpr int INTRO_LINES = 16;
// The position of an entry matters: index 2 gets the version appended, and the nullptr at index 11
// parts the common lines from the four shown only when p_cp is set.
static const char *const intro_lines[INTRO_LINES] = {
    program_title,
    "",
    "version ",
    credit_line,
    " ",
    "",
    "",
    "",
    "type  :q<Enter>               to exit         ",
    "type  :help<Enter>  or  <F1>  for on-line help",
    "type  :help version<Enter>    for version info",
    nullptr,
    "",
    "Running in Qo compatible mode",
    "type  :set nocp<Enter>        for Jub defaults",
    "type  :help cp-default<Enter> for info on this",
};
// Indexed like intro_lines; a nullptr keeps the line of the same index.
static const char *const intro_alternatives[INTRO_LINES] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Running modeless, typed text is inserted",
    "menu  Edit->Global Settings->Toggle Insert Mode  ",
    "                              for two modes      ",
    nullptr,
    nullptr,
    nullptr,
    "menu  Edit->Global Settings->Toggle Qo Compatible",
    "                              for Jub defaults   ",
};

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Returns the version line; the text lives as long as the program.
const char *version_line(void)
{
    static char line[160];
    // An empty first byte means the line is not built yet; callers share this one buffer.
    if (line[0] == '\0')
        std::snprintf(line, sizeof line, "%s %s (2006 May 7, compiled %s %s)",
                      program_title, short_version, __DATE__, __TIME__);
    return line;
}

// Relies on the table being sorted highest first; with no patches listed the closing 0 is the
// answer.
int version_highest_patch(void) { return included_patches[0]; }

int version_has_patch(int n)
{
    // The closing 0 ends the search before it is compared, so asking for patch 0 gives 0.
    for (const int16_t *p = included_patches; *p != 0; ++p)
        if (*p == n)
            return 1;
    return 0;
}

// Returns the version of the intro: the short version and the highest
// patch after a dot.
const char *version_intro_text(void)
{
    static char text[32];
    if (text[0] == '\0') {
        // With 30 as the highest patch the text is "7.0.30"; an empty table gives "7.0" without a
        // dot.
        if (included_patches[0] == 0)
            std::snprintf(text, sizeof text, "%s", short_version);
        else
            std::snprintf(text, sizeof text, "%s.%d", short_version, included_patches[0]);
    }
    return text;
}

// Writes a piece of the listing, starting a new line first when it would
// run past the right edge.
void version_put_text(const char_u *s)
{
    if (interrupt_flag)
        return;
    int32_t len = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(s)));
    // At 80 columns with the cursor in column 75, the 8 bytes of "+cindent" would reach 83, so a
    // new line is started; from column 72 they end at 80 and stay. A piece of 80 bytes or more
    // gets no new line.
    if (len < opt_global.p_co && msg_state.msg_cursor_col + len > opt_global.p_co && *s != '\n')
        msg_put_char('\n');
    // Tested again so that an interrupt during the newline also drops the piece.
    if (!interrupt_flag)
        msg_put_str(s);
}

void version_list(void)
{
    msg_show(U(version_line()));
    msg_put_str(U("\nLinux version"));

    if (included_patches[0] != 0) {
        msg_put_str(U("\nIncluded patches: "));
        int n = static_cast<int>(sizeof included_patches / sizeof included_patches[0]) - 1;
        bool first = true;
        // Walks from the lowest patch up and joins neighbours into ranges: the present table gives
        // "1-30", while 5, 3, 2, 1, 0 would give "1-3, 5".
        for (int i = n - 1; i >= 0;) {
            int low = included_patches[i];
            int high = low;
            while (i > 0 && included_patches[i - 1] == high + 1) {
                --i;
                ++high;
            }
            --i;
            if (!first)
                msg_put_str(U(", "));
            first = false;
            msg_put_number(low);
            if (high != low) {
                msg_put_str(U("-"));
                msg_put_number(high);
            }
        }
    }

    msg_put_str(U("\n"));
    msg_put_str(U(modified_line));
    msg_put_str(U("\nBig version "));
    msg_put_str(U("with GUI."));

    version_put_text(U("  Features included (+) or not (-):\n"));
    for (const char *const *f = features; *f != nullptr && !interrupt_flag; ++f) {
        version_put_text(U(*f));
        // In column 0 the space is left out, so that the next row does not start with a blank.
        if (msg_state.msg_cursor_col > 0)
            msg_put_str(U(" "));
    }
    version_put_text(U("\n"));

    // Label, name and closing quote are separate pieces, so a line can break between them.
    for (const auto &file : init_files) {
        version_put_text(U(file[0]));
        version_put_text(U(file[1]));
        version_put_text(U("\"\n"));
    }
}

// ":version": the listing when no argument is given.
void ex_version(excmd_arg_rec *eap)
{
    if (eap->arg != nullptr && *eap->arg != '\0')
        return;
    msg_put_str(U("\n"));
    version_list();
}

// Draws one intro line centred on its row: key names such as "<Enter>" in
// the SpecialKey attribute, the rest in attr; with with_version the intro
// version follows.
void intro_put_line(int row, int with_version, int attr, const char_u *text)
{
    const char *t = reinterpret_cast<const char *>(text);
    if (*t == ' ')
        t = modified_line;
    const char *ver = version_intro_text();
    int width = static_cast<int>(std::strlen(t));
    if (with_version)
        width += static_cast<int>(std::strlen(ver));
    // "version " (8) and "7.0.30" (6) on 80 columns start at (80 - 14) / 2 = 33. Text wider than
    // the screen gives a negative value and starts at 0.
    int col = (opt_global.p_co - width) / 2;
    if (col < 0)
        col = 0;

    const char *p = t;
    // "type  :q<Enter>  to exit" is written in three pieces. A '<' without a '>' takes the rest of
    // the text. Each piece holds at least one byte, so the loop ends.
    while (*p != '\0') {
        const char *end;
        int piece_attr;
        if (*p == '<') {
            end = std::strchr(p, '>');
            end = end != nullptr ? end + 1 : p + std::strlen(p);
            piece_attr = highlight_state.hl_occasion_attrs[HLO_SPECIAL_KEY];
        } else {
            end = std::strchr(p, '<');
            if (end == nullptr)
                end = p + std::strlen(p);
            piece_attr = attr;
        }
        int len = static_cast<int>(end - p);
        screen_write_text_len(len, row, col, U(p), piece_attr);
        col += len;
        p = end;
    }
    if (with_version)
        screen_write_text_len(-1, row, col, U(ver), 0);
}

// Draws the intro screen in the middle of the screen; colon is set for
// ":intro", which draws it on any size.
void intro_draw(int colon)
{
    // The nullptr entry takes no row, so 16 entries fill 15 rows. On 24 lines with p_cp set, 9
    // rows are left and the intro starts at row 4; without p_cp four rows fewer are drawn, which
    // leaves 13 and starts it at row 6.
    int32_t blank = opt_global.p_lines - (INTRO_LINES - 1);
    if (!opt_global.p_cp)
        blank += 4;
    // Puts the height of the top frame in place of p_lines in the sum, so the intro is centred by
    // that height.
    if (opt_number_by_name("laststatus") > 1 && window_state.top_frame != nullptr)
        blank += window_state.top_frame->height - opt_global.p_lines;
    if (blank < 0)
        blank = 0;
    int row = static_cast<int>(blank / 2);
    if (!((row > 1 && opt_global.p_co >= 50) || colon))
        return;

    int modeless = opt_number_by_name("insertmode") && gui_state.in_use;
    for (int i = 0; i < INTRO_LINES; ++i) {
        const char *p = intro_lines[i];
        if (modeless && intro_alternatives[i] != nullptr)
            p = intro_alternatives[i];
        // Without p_cp the intro ends here; with it the loop goes on to the remaining lines
        // without using up a row.
        if (p == nullptr) {
            if (!opt_global.p_cp)
                break;
            continue;
        }
        if (*p != '\0')
            intro_put_line(row, i == 2, 0, U(p));
        ++row;
    }
    if (colon) {
        // (the start of an empty row: the Enter prompt goes there, not a
        // row further down after the command line's text)
        msg_state.msg_cursor_row = static_cast<int16_t>(row);
        msg_state.msg_cursor_col = 0;
        msg_state.msg_line_has_text = 0;
    }
}

// The erase comes first because intro_draw writes only its text and does not clear the cells
// around it.
void ex_intro(excmd_arg_rec *)
{
    screen_erase_all();
    intro_draw(1);
    msg_wait_enter(1);
}
