// The printer back end: asks which printer to use, measures the page from
// 'printoptions' and 'printfont', writes the pages as a PostScript document
// (Courier family, A4 or letter) and hands the finished document to
// 'printexpr' or to the print spooler "lpr", run by an argument vector.
#include "platform/print.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "excmd/docmd.h"
#include "platform/os_services.h"
#include "script/evalsvc.h"
#include "script/vvars.h"
#include "storage/filestatus.h"

extern char **environ;

// The print spooler that receives the document when 'printexpr' is empty.
static const char *const PRINTER_SPOOLER = "lpr";
// Paper sizes in device units (720 to the inch): A4 and letter.
static const int PAPER_A4_WIDTH = 5953, PAPER_A4_HEIGHT = 8419;
static const int PAPER_LETTER_WIDTH = 6120, PAPER_LETTER_HEIGHT = 7920;
// Font size when 'printfont' gives no height, in points.
static const int PRINTER_FONT_POINTS = 10;
// Courier: every character is 600/1000 of the font size wide; the line is
// 120 percent of the size high, the baseline 90 percent below its top.
static const int COURIER_WIDTH_PER_MILLE = 600;
// Longest stretch of text kept before it is written out.
static const int PRINTER_RUN_MAX = 512;
// Longest message text taken from the spooler's error output.
static const int PRINTER_ERROR_TEXT_MAX = 200;

// The page model of the job.
static int printer_page_width, printer_page_height;   // the paper as it lies
static int printer_landscape;
static int printer_font_size;       // em height in device units
static int printer_char_width;      // advance of every character
static int printer_line_height;
static int printer_ascent;
static int printer_number_width;
static int printer_left_margin, printer_right_margin, printer_top_margin;
static int printer_pos_x, printer_pos_y;
static int16_t *printer_user_abort;

// The document being written.
static char_u *printer_file_name;
static FILE *printer_file;
static int printer_doc_pages;
static int printer_page_open;
static int printer_write_failed;

// What the text gets: chosen by the layout, and what the open page has.
static int printer_font_index;   // bold 1, italic 2
static int printer_underline;
static int32_t printer_fg, printer_bg;
static int printer_page_font, printer_page_fg_set;
static int32_t printer_page_fg;

// Text waiting to be written as one string.
static char printer_run[PRINTER_RUN_MAX];
static int printer_run_len, printer_run_x, printer_run_y;

static void ps_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes to the document, remembering a failure.
static void ps_printf(const char *fmt, ...)
{
    if (printer_file == nullptr)
        return;
    va_list ap;
    va_start(ap, fmt);
    if (std::vfprintf(printer_file, fmt, ap) < 0)
        printer_write_failed = 1;
    va_end(ap);
}

// A device y (downwards from the top of the page) in PostScript's
// coordinates (upwards from the bottom).
static int ps_y(int y) { return (printer_landscape ? printer_page_width : printer_page_height) - y; }

// Colour parts for "setrgbcolor".
static void ps_color(int32_t rgb)
{
    ps_printf("%.3f %.3f %.3f", ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Writes the waiting text: its background box, the text and its underline.
static void printer_flush_run(void)
{
    if (printer_run_len == 0 || printer_file == nullptr) {
        printer_run_len = 0;
        return;
    }
    int width = printer_run_len * printer_char_width;
    int top = printer_run_y - printer_ascent;
    if (printer_bg != 0xFFFFFF) {
        ps_printf("gsave ");
        ps_color(printer_bg);
        ps_printf(" setrgbcolor %d %d %d %d rectfill grestore\n", printer_run_x, ps_y(top + printer_line_height),
                  width, printer_line_height);
    }
    if (printer_page_font != printer_font_index) {
        ps_printf("F%d setfont\n", printer_font_index);
        printer_page_font = printer_font_index;
    }
    if (!printer_page_fg_set || printer_page_fg != printer_fg) {
        ps_color(printer_fg);
        ps_printf(" setrgbcolor\n");
        printer_page_fg = printer_fg;
        printer_page_fg_set = 1;
    }
    ps_printf("(");
    for (int i = 0; i < printer_run_len; ++i) {
        int c = static_cast<unsigned char>(printer_run[i]);
        if (c == '(' || c == ')' || c == '\\')
            ps_printf("\\%c", c);
        else if (c < 32 || c >= 127)
            ps_printf("\\%03o", c);
        else
            ps_printf("%c", c);
    }
    ps_printf(") %d %d S\n", printer_run_x, ps_y(printer_run_y));
    if (printer_underline)
        ps_printf("%d %d %d U\n", printer_run_x, ps_y(printer_run_y + printer_font_size / 10), width);
    printer_run_len = 0;
}

// 1 when 'printexpr' will take the document.
static int printer_uses_expr(void) { return opt_global.p_pexpr != nullptr && *opt_global.p_pexpr != '\0'; }

// 1 when the spooler is a program found in $PATH.
static int printer_spooler_found(void)
{
    const char *path = std::getenv("PATH");
    if (path == nullptr)
        return 0;
    char name[NAME_BUFFER_SIZE * 4];
    const char *p = path;
    for (;;) {
        const char *end = std::strchr(p, ':');
        size_t len = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len == 0)
            len = 1, p = ".";
        if (len + std::strlen(PRINTER_SPOOLER) + 2 <= sizeof name) {
            std::snprintf(name, sizeof name, "%.*s/%s", static_cast<int>(len), p, PRINTER_SPOOLER);
            struct stat st;
            if (stat(name, &st) == 0 && S_ISREG(st.st_mode) && access(name, X_OK) == 0)
                return 1;
        }
        if (end == nullptr)
            return 0;
        p = end + 1;
    }
}

// Reads 'printfont' ("name:h10:w6:b:i:u:s:c..."): the name picks nothing (the
// Courier family prints every font), the height and width are points. 0 when
// the text cannot be read.
static int printer_parse_font(const char_u *font, int *size_out, int *width_out)
{
    *size_out = PRINTER_FONT_POINTS * 10;
    *width_out = 0;
    if (font == nullptr)
        return 1;
    const char_u *p = str_find_byte(':', font);
    if (std::strcmp(reinterpret_cast<const char *>(font), "*") == 0)
        return 0;
    while (p != nullptr && *p != '\0') {
        while (*p == ':')
            ++p;
        if (*p == '\0')
            break;
        int c = *p++;
        if (c == 'h' || c == 'w') {
            // Points with an optional fraction, kept in tenths.
            if (*p < '0' || *p > '9')
                return 0;
            int tenths = 0;
            while (*p >= '0' && *p <= '9') {
                if (tenths < 100000)
                    tenths = tenths * 10 + (*p - '0');
                ++p;
            }
            tenths *= 10;
            if (*p == '.') {
                ++p;
                if (*p >= '0' && *p <= '9')
                    tenths += *p++ - '0';
                while (*p >= '0' && *p <= '9')
                    ++p;
            }
            if (tenths == 0 || tenths > 100000)
                return 0;
            if (c == 'h')
                *size_out = tenths;
            else
                *width_out = tenths;
        } else if (c == 'c') {
            while (*p != '\0' && *p != ':')
                ++p;
        } else if (c != 'b' && c != 'i' && c != 'u' && c != 's') {
            return 0;
        }
        if (*p != '\0' && *p != ':')
            return 0;
    }
    return 1;
}

// A margin in device units: the entry's number in its unit, or the default
// percentage when it has no unit; less the unprintable offset.
static int printer_margin_units(int idx, int physical, int dflt, int offset)
{
    int unit = print_get_unit(idx);
    int64_t number = unit == PRT_UNIT_NONE ? dflt : print_options[idx].number;
    int64_t value;
    switch (unit) {
    case PRT_UNIT_INCH: value = number * PRINTER_UNITS_PER_INCH; break;
    case PRT_UNIT_MM: value = number * PRINTER_UNITS_PER_INCH * 10 / 254; break;
    case PRT_UNIT_POINT: value = number * PRINTER_UNITS_PER_INCH * 10 / 720; break;
    default: value = static_cast<int64_t>(physical) * number / 100; break;
    }
    if (value < offset)
        return 0;
    value -= offset;
    return value > physical ? physical : static_cast<int>(value);
}

// The margins and the characters on one line.
static int printer_chars_per_line(void)
{
    int width = printer_landscape ? printer_page_height : printer_page_width;
    printer_left_margin = printer_margin_units(POPT_LEFT, width, 10, 0);
    printer_number_width = print_use_number() ? 8 * printer_char_width : 0;
    printer_left_margin += printer_number_width;
    printer_right_margin = width - printer_margin_units(POPT_RIGHT, width, 5, 0);
    int n = (printer_right_margin - printer_left_margin) / printer_char_width;
    return n > 0 ? n : 0;
}

// The top margin (with the header lines) and the text lines on a page.
static int printer_lines_per_page(void)
{
    int height = printer_landscape ? printer_page_width : printer_page_height;
    printer_top_margin = printer_margin_units(POPT_TOP, height, 5, 0) + print_header_height() * printer_line_height;
    int bottom = height - printer_margin_units(POPT_BOTTOM, height, 5, 0);
    int n = (bottom - printer_top_margin) / printer_line_height;
    return n > 0 ? n : 0;
}

// Chooses the printer and measures the page.
int printer_setup(int bang, const char_u *job_name, print_settings_rec *settings)
{
    printer_user_abort = &settings->user_abort;
    // The document is a file, and the spooler a program: no file in an
    // insecure place or the sandbox, no program in restricted mode.
    if ((!printer_uses_expr() && excmd_refuse_restricted()) || excmd_refuse_insecure()) {
        printer_cleanup();
        return 0;
    }
    if (!printer_uses_expr() && !printer_spooler_found()) {
        emsg_show(reinterpret_cast<const char_u *>("E237: Printer selection failed"));
        printer_cleanup();
        return 0;
    }
    if (!bang) {
        // The editor's own choice dialog in place of the printer dialog.
        const char *target = printer_uses_expr() ? "'printexpr'"
                             : opt_global.p_pdev != nullptr && *opt_global.p_pdev != '\0' ? reinterpret_cast<const char *>(opt_global.p_pdev)
                                                                    : "the default printer";
        size_t len = std::strlen(target) + 40;
        char_u *question = static_cast<char_u *>(mem_alloc(len));
        if (question == nullptr) {
            printer_cleanup();
            return 0;
        }
        std::snprintf(reinterpret_cast<char *>(question), len, "Print to %s?", target);
        int choice = dialog_ask(1, 1, nullptr, reinterpret_cast<const char_u *>("&Print\n&Cancel"), question,
                                reinterpret_cast<const char_u *>("Print"));
        mem_free(question);
        if (choice != 1) {
            msg_clear_to_end();
            printer_cleanup();
            return 0;
        }
    }
    int size, width;
    if (!printer_parse_font(opt_global.p_pfn, &size, &width)) {
        emsg_show_str("E613: Unknown printer font: %s",
                      opt_global.p_pfn != nullptr ? reinterpret_cast<const char *>(opt_global.p_pfn) : "");
        printer_cleanup();
        return 0;
    }
    // Tenths of a point are device units.
    printer_font_size = size;
    printer_char_width = width > 0 ? width : size * COURIER_WIDTH_PER_MILLE / 1000;
    if (printer_char_width < 1)
        printer_char_width = 1;
    printer_line_height = size * 12 / 10;
    printer_ascent = size * 9 / 10;
    const print_option_rec *paper = &print_options[POPT_PAPER];
    int letter = paper->present && paper->value_length == 6
                 && std::strncmp(reinterpret_cast<const char *>(paper->value), "letter", 6) == 0;
    printer_page_width = letter ? PAPER_LETTER_WIDTH : PAPER_A4_WIDTH;
    printer_page_height = letter ? PAPER_LETTER_HEIGHT : PAPER_A4_HEIGHT;
    printer_landscape = print_option_is(POPT_PORTRAIT, 'n');
    settings->duplex = print_options[POPT_DUPLEX].present && !print_option_is(POPT_DUPLEX, 'o');
    settings->chars_per_line = static_cast<int16_t>(printer_chars_per_line());
    settings->lines_per_page = static_cast<int16_t>(printer_lines_per_page());
    if (settings->chars_per_line <= 0 || settings->lines_per_page <= 0) {
        emsg_show(reinterpret_cast<const char_u *>("E238: Print error: the margins leave no room for text"));
        printer_cleanup();
        return 0;
    }
    settings->collated_copies = 1;
    settings->uncollated_copies = 1;
    settings->job_name = job_name;
    printer_font_index = 0;
    printer_underline = 0;
    printer_fg = 0x000000;
    printer_bg = 0xFFFFFF;
    return 1;
}

// Text of a comment line: printable ASCII only, at most 200 bytes.
static void ps_comment_text(const char_u *s)
{
    for (int n = 0; s != nullptr && *s != '\0' && n < 200; ++s, ++n)
        ps_printf("%c", *s >= 32 && *s < 127 ? *s : '?');
}

// Starts a document in a new temporary file.
int printer_begin_job(print_settings_rec *settings)
{
    printer_file_name = os_temp_file_name();
    if (printer_file_name == nullptr) {
        emsg_show(reinterpret_cast<const char_u *>("E238: Print error: no temporary file"));
        return 0;
    }
    printer_file = std::fopen(reinterpret_cast<const char *>(printer_file_name), "w");
    if (printer_file == nullptr) {
        emsg_show_str("E238: Print error: cannot write %s", reinterpret_cast<const char *>(printer_file_name));
        os_delete_file(printer_file_name);
        mem_free(printer_file_name);
        printer_file_name = nullptr;
        return 0;
    }
    printer_doc_pages = 0;
    printer_write_failed = 0;
    printer_page_open = 0;
    int bw = (printer_page_width + 5) / 10, bh = (printer_page_height + 5) / 10;
    int letter = printer_page_width == PAPER_LETTER_WIDTH;
    ps_printf("%%!PS-Adobe-3.0\n%%%%Title: ");
    ps_comment_text(settings->job_name);
    ps_printf("\n%%%%Creator: Jub\n%%%%LanguageLevel: 2\n%%%%DocumentData: Clean7Bit\n");
    ps_printf("%%%%Orientation: %s\n", printer_landscape ? "Landscape" : "Portrait");
    ps_printf("%%%%Pages: (atend)\n%%%%PageOrder: Ascend\n%%%%BoundingBox: 0 0 %d %d\n", bw, bh);
    ps_printf("%%%%DocumentMedia: %s %d %d 0 () ()\n", letter ? "Letter" : "A4", bw, bh);
    ps_printf("%%%%DocumentNeededResources: font Courier Courier-Bold Courier-Oblique Courier-BoldOblique\n");
    if (settings->duplex)
        ps_printf("%%%%Requirements: duplex\n");
    ps_printf("%%%%EndComments\n%%%%BeginProlog\n%%%%BeginResource: procset JubPrint 1.0 0\n"
              "/JubEncode { exch findfont dup length dict begin\n"
              "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
              "  /Encoding ISOLatin1Encoding def currentdict end definefont pop } bind def\n"
              "/S { moveto show } bind def\n"
              "/U { gsave LW setlinewidth newpath 3 1 roll moveto 0 rlineto stroke grestore } bind def\n"
              "%%%%EndResource\n%%%%EndProlog\n%%%%BeginSetup\n");
    static const char *const faces[4] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
    for (int i = 0; i < 4; ++i) {
        ps_printf("%%%%IncludeResource: font %s\n/%s /Jub-%s JubEncode\n", faces[i], faces[i], faces[i]);
        int sx = printer_char_width * 1000 / COURIER_WIDTH_PER_MILLE;
        ps_printf("/F%d /Jub-%s findfont [%d 0 0 %d 0 0] makefont def\n", i, faces[i], sx, printer_font_size);
    }
    ps_printf("/LW %d def\n", printer_font_size / 16 > 0 ? printer_font_size / 16 : 1);
    ps_printf("%%%%BeginFeature: *PageSize %s\nmark { << /PageSize [%d %d] >> setpagedevice } stopped cleartomark\n"
              "%%%%EndFeature\n",
              letter ? "Letter" : "A4", bw, bh);
    if (settings->duplex) {
        int tumble = print_option_is(POPT_DUPLEX, 's');
        ps_printf("%%%%BeginFeature: *Duplex %s\nmark { << /Duplex true /Tumble %s >> setpagedevice } stopped "
                  "cleartomark\n%%%%EndFeature\n",
                  tumble ? "DuplexTumble" : "DuplexNoTumble", tumble ? "true" : "false");
    }
    ps_printf("%%%%EndSetup\n");
    return !printer_write_failed;
}

// Runs the spooler with the document; 1 when it took it, else 0 after a
// message.
static int printer_run_spooler(const char_u *file)
{
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return 0;
    const char *argv[5];
    int n = 0;
    argv[n++] = PRINTER_SPOOLER;
    if (opt_global.p_pdev != nullptr && *opt_global.p_pdev != '\0') {
        argv[n++] = "-P";
        argv[n++] = reinterpret_cast<const char *>(opt_global.p_pdev);
    }
    argv[n++] = reinterpret_cast<const char *>(file);
    argv[n] = nullptr;
    // The spooler's complaints are caught for the message.
    char_u *errors = os_temp_file_name();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errors != nullptr)
        posix_spawn_file_actions_addopen(&actions, 2, reinterpret_cast<const char *>(errors), O_WRONLY | O_TRUNC, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, PRINTER_SPOOLER, &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (rc == 0) {
        int st = 0;
        status = os_wait_child(pid, &st) == 1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    char text[PRINTER_ERROR_TEXT_MAX + 1] = "";
    if (errors != nullptr) {
        FILE *f = std::fopen(reinterpret_cast<const char *>(errors), "r");
        if (f != nullptr) {
            if (std::fgets(text, sizeof text, f) == nullptr)
                text[0] = '\0';
            std::fclose(f);
        }
        text[std::strcspn(text, "\r\n")] = '\0';
        os_delete_file(errors);
        mem_free(errors);
    }
    if (status == 0)
        return 1;
    if (rc != 0)
        emsg_show_str("E238: Print error: cannot run %s", PRINTER_SPOOLER);
    else if (text[0] != '\0')
        emsg_show_str("E238: Print error: %s", text);
    else
        emsg_show_str("E238: Print error: %s failed", PRINTER_SPOOLER);
    return 0;
}

// Hands the document to 'printexpr' with v:fname_in naming it; 1 when the
// expression gave no error and a zero or empty result.
static int printer_run_expr(const char_u *file)
{
    vvar_set_string(VV_FNAME_IN, file, -1);
    char_u *copy = str_dup(opt_global.p_pexpr);
    int error = 1, result = 1;
    if (copy != nullptr) {
        result = expr_eval_bool(copy, &error, nullptr, 0);
        mem_free(copy);
    }
    vvar_set_string(VV_FNAME_IN, nullptr, -1);
    if (error || result != 0) {
        emsg_show(reinterpret_cast<const char_u *>("E238: Print error: 'printexpr' failed"));
        return 0;
    }
    return 1;
}

// Ends the document and, unless the job was stopped, hands it on.
void printer_end_job(print_settings_rec *settings)
{
    if (printer_file == nullptr)
        return;
    printer_flush_run();
    ps_printf("%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", printer_doc_pages);
    if (std::fclose(printer_file) != 0)
        printer_write_failed = 1;
    printer_file = nullptr;
    int stopped = interrupt_flag || settings->user_abort;
    if (printer_write_failed)
        emsg_show_str("E238: Print error: cannot write %s", reinterpret_cast<const char *>(printer_file_name));
    else if (!stopped)
        (void)(printer_uses_expr() ? printer_run_expr(printer_file_name) : printer_run_spooler(printer_file_name));
    os_delete_file(printer_file_name);
    mem_free(printer_file_name);
    printer_file_name = nullptr;
}

int printer_begin_page(const char_u *progress)
{
    (void)progress;
    if (printer_file == nullptr)
        return 0;
    ++printer_doc_pages;
    ps_printf("%%%%Page: %d %d\n%%%%BeginPageSetup\n/JubPage save def\n", printer_doc_pages, printer_doc_pages);
    if (printer_landscape)
        ps_printf("90 rotate 0 %d translate\n", -((printer_page_width + 5) / 10));
    ps_printf("0.1 0.1 scale\n%%%%EndPageSetup\n");
    printer_page_open = 1;
    printer_page_font = -1;
    printer_page_fg_set = 0;
    printer_run_len = 0;
    return !printer_write_failed;
}

int printer_end_page(void)
{
    if (printer_file == nullptr || !printer_page_open)
        return 0;
    printer_flush_run();
    ps_printf("JubPage restore showpage\n%%%%PageTrailer\n");
    printer_page_open = 0;
    if (std::fflush(printer_file) != 0)
        printer_write_failed = 1;
    return !printer_write_failed;
}

int printer_blank_page(void)
{
    if (!printer_begin_page(nullptr))
        return 0;
    printer_end_page();
    return 1;
}

void printer_start_line(int in_margin, int page_line)
{
    printer_flush_run();
    printer_pos_x = in_margin ? -printer_number_width : 0;
    printer_pos_y = page_line * printer_line_height + printer_ascent;
}

// Draws the text at the current position; TRUE when the next character
// would cross the right margin.
int printer_text_out(const char_u *text, int len)
{
    int x = printer_pos_x + printer_left_margin, y = printer_pos_y + printer_top_margin;
    if (printer_run_len > 0
        && (printer_run_y != y || printer_run_x + printer_run_len * printer_char_width != x
            || printer_run_len + len > PRINTER_RUN_MAX))
        printer_flush_run();
    for (int i = 0; i < len; ++i) {
        int c = text[i];
        // A byte without a glyph leaves its cell empty.
        if (c < 32 || c == 127 || (c >= 128 && c < 160)) {
            printer_flush_run();
            x += printer_char_width;
            continue;
        }
        if (printer_run_len == 0) {
            printer_run_x = x;
            printer_run_y = y;
        }
        printer_run[printer_run_len++] = static_cast<char>(c);
        x += printer_char_width;
    }
    printer_pos_x += len * printer_char_width;
    return printer_pos_x + printer_left_margin + printer_char_width > printer_right_margin;
}

void printer_select_font(int bold, int italic, int underline)
{
    printer_flush_run();
    printer_font_index = (bold ? 1 : 0) + (italic ? 2 : 0);
    printer_underline = underline != 0;
}

void printer_set_fg(int32_t rgb)
{
    printer_flush_run();
    printer_fg = rgb;
}

void printer_set_bg(int32_t rgb)
{
    printer_flush_run();
    printer_bg = rgb;
}

// Drops a document that was not finished.
void printer_cleanup(void)
{
    if (printer_file != nullptr) {
        std::fclose(printer_file);
        printer_file = nullptr;
    }
    if (printer_file_name != nullptr) {
        os_delete_file(printer_file_name);
        mem_free(printer_file_name);
        printer_file_name = nullptr;
    }
    printer_run_len = 0;
    printer_user_abort = nullptr;
}
