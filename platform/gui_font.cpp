// The GUI's text font, chosen from the 'guifont' list by font names of the
// form face:options, and the colours: names, "#rrggbb", the system colours
// and the file "rgb.txt".
#include "platform/gui_font.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/filename.h"
#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_window.h"
#include "syntax/highlight.h"

// Turns font names into window-system fonts and colour names into platform colours, keeping the
// results in gui_state. A font name is parsed into a logical-font record, matched against the
// installed fixed-pitch faces and made into a font; for the text font, the cell size and the
// Normal group's font name follow from that record. wingui_state carries the height of the last
// text font from one name to the next, so a name without a size keeps the current one. Colours are
// looked up in order as "#rrggbb", built-in names, system colours and "rgb.txt", with
// INVALID_COLOR for failure.
const logfont_rec font_default_logfont = {-12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 2, 1, "Fixedsys"};

// Read in both directions: font_parse_name finds the number from the name after ":c", and
// wingui_font_name_from_logfont the name from the number. The parser compares only as many bytes
// as a name has, so no name here may be the start of another.
static const struct {
    const char *name;
    uint8_t cs;
} font_charsets[] = {
    {"ANSI", 0}, {"CHINESEBIG5", 136}, {"DEFAULT", 1}, {"HANGEUL", 129},
    {"OEM", 255}, {"SHIFTJIS", 128}, {"SYMBOL", 2},
};

// ---- font names --------------------------------------------------------

// Pixels per inch of the given drawing context (0: the screen).
static int dc_ppi(int dc, int vertical)
{
    (void)dc;
    // The context makes no difference here: each one gets the host's resolution.
    return host_pixels_per_inch(vertical);
}

// Gives the size for the canonical font name. At 96 pixels per inch, 16 pixels become (16 * 72 +
// 48) / 96 = 12 points.
int wingui_pixels_to_points(int pixels, int vertical)
{
    int ppi = host_pixels_per_inch(vertical);
    if (ppi <= 0)
        return 0;
    // Rounded as a multiply-divide does.
    long n = (long)pixels * 72;
    // Adding half the divisor rounds to the nearest point. It undoes the truncation in
    // font_points_to_pixels: at 96 pixels per inch 10 points become 13 pixels, and 13 pixels give
    // 984 / 96 = 10 again.
    return (int)((n + ppi / 2) / ppi);
}

// Reads a number of points (with at most one decimal point) and gives the
// pixels; *end is left after the number.
int font_points_to_pixels(int vertical, int dc, const char_u *text, const char_u **end)
{
    // The number is kept as an integer with a separate power of ten: "10.5" gives number 105 and
    // divisor 10, which at 96 pixels per inch is 105 * 96 / 720 = 14 pixels.
    long number = 0, divisor = 1;
    int seen_point = 0;
    const char_u *p = text;
    // A second point ends the number, and text without any digit gives 0 pixels.
    while ((*p >= '0' && *p <= '9') || (*p == '.' && !seen_point)) {
        if (*p == '.') {
            seen_point = 1;
        } else {
            // Digits beyond this limit are still stepped over, so *end lands after the whole
            // number, but they no longer count.
            if (number < 100000000L) {
                number = number * 10 + (*p - '0');
                if (seen_point)
                    divisor *= 10;
            }
        }
        ++p;
    }
    *end = p;
    return (int)(number * dc_ppi(dc, vertical) / (divisor * 72));
}

// Copies a logical font between the editor's record and the window
// system's, which hold the same fields.
template <class From, class To> static void logfont_copy(const From &from, To *to)
{
    // Copied field by field because the two records are separate types. font_create copies towards
    // the host, found_font back from it.
    to->height = from.height;
    to->width = from.width;
    to->escapement = from.escapement;
    to->orientation = from.orientation;
    to->weight = from.weight;
    to->italic = from.italic;
    to->underline = from.underline;
    to->strike_out = from.strike_out;
    to->char_set = from.char_set;
    to->out_precision = from.out_precision;
    to->clip_precision = from.clip_precision;
    to->quality = from.quality;
    to->pitch_and_family = from.pitch_and_family;
    static_assert(sizeof to->face_name == sizeof from.face_name, "face names of one size");
    memcpy(to->face_name, from.face_name, sizeof to->face_name);
}

// Makes a window-system font from a logical font; 0 on failure.
static int32_t font_create(const logfont_rec &lf)
{
    host_logfont h;
    logfont_copy(lf, &h);
    return host_create_font(&h);
}

// What find_face hands to found_font through the enumeration's data pointer: the record to fill
// and whether any font was accepted.
struct find_face_rec {
    logfont_rec *out;
    int found;
};

// Enumeration callback: returning 1 goes on to the next font, 0 stops. A fixed-pitch font with an
// unusual character set is kept as a fallback, and a later fixed-pitch font overwrites it.
static int found_font(const host_logfont *lf, void *data)
{
    find_face_rec *ff = (find_face_rec *)data;
    if (!(lf->pitch_and_family & 1))
        return 1;           // variable pitch: passed over
    logfont_copy(*lf, ff->out);
    ff->found = 1;
    if (lf->char_set != 0 && lf->char_set != 255 && lf->char_set != 1)
        return 1;           // an unusual character set: look further
    return 0;
}

// Lists the installed fonts of the face in out->face_name; 1 when a
// fixed-pitch one was found (its record copied into out).
static int find_face(logfont_rec *out)
{
    find_face_rec ff = {out, 0};
    char face[FONT_FACE_MAX + 1];
    // The enumeration gets its own copy of the face, since found_font overwrites out->face_name
    // while it runs.
    strcpy(face, out->face_name);
    host_enum_fonts(face, found_font, &ff);
    if (ff.found)
        return 1;
    if (strchr(face, '_') == nullptr)
        return 0;
    // Canonical names are written with underscores for spaces, so a face that isn't found as it
    // stands is tried once more with spaces: "Courier_New" becomes "Courier New".
    for (char *p = face; *p; ++p)
        if (*p == '_')
            *p = ' ';
    strcpy(out->face_name, face);
    host_enum_fonts(face, found_font, &ff);
    return ff.found;
}

// Parses a font name into a logical-font record. Returns 1, or 0 for "*",
// an over-long or unknown face, or a bad option letter (E245, reported when
// report is set).
int font_parse_name(int report, int dc, const char_u *name, logfont_rec *out)
{
    *out = font_default_logfont;
    // A null name means the default font as it stands; this return leaves font_last_logfont alone.
    if (name == nullptr)
        return 1;
    if (strcmp((const char *)name, "*") == 0)
        return 0;
    const char_u *p = name;
    while (*p && *p != ':')
        ++p;
    int flen = (int)(p - name);
    if (flen > FONT_FACE_MAX)
        return 0;
    // An empty face, as in ":h12", keeps the default face and changes only the options.
    if (flen > 0) {
        memcpy(out->face_name, name, (size_t)flen);
        out->face_name[flen] = 0;
    }
    out->height = -12;
    out->width = 0;
    out->weight = 400;
    out->italic = out->underline = out->strike_out = 0;

    if (!find_face(out))
        return 0;
    // find_face has replaced the whole record with the enumerated font's, so size and style are
    // set again. Without an "h" option the height is that of the current text font.
    out->height = wingui_state.font_last_height;
    out->width = 0;
    out->weight = 400;
    out->italic = out->underline = out->strike_out = 0;

    // Colons are skipped when present but aren't required between options: "h12u" reads the same
    // as "h12:u".
    while (*p) {
        while (*p == ':')
            ++p;
        if (*p == 0)
            break;
        int c = *p++;
        switch (c) {
        case 'h':
            // Stored negative, which for a logical font asks for a character height rather than a
            // cell height: "h12" at 96 pixels per inch gives -16.
            out->height = (int16_t)-font_points_to_pixels(1, dc, p, &p);
            break;
        case 'w':
            out->width = (int16_t)font_points_to_pixels(0, dc, p, &p);
            break;
        case 'u':
            out->underline = 1;
            break;
        case 's':
            out->strike_out = 1;
            break;
        // Bold and italic are accepted but change nothing, so names that carry them still parse.
        case 'b':
        case 'i':
            break;
        case 'c': {
            int matched = 0;
            for (const auto &cs : font_charsets) {
                size_t n = strlen(cs.name);
                if (strncmp((const char *)p, cs.name, n) == 0) {
                    out->char_set = cs.cs;
                    p += n;
                    matched = 1;
                    break;
                }
            }
            if (!matched && report)
                emsg_show_fmt_ptr("E244: Illegal charset name \"%s\" in font name \"%s\"", p, name);
            break;
        }
        default:
            if (report) {
                char msg[400];
                snprintf(msg, sizeof msg, "E245: Illegal char '%c' in font name \"%.300s\"", c,
                         (const char *)name);
                emsg_show((const char_u *)msg);
            }
            return 0;
        }
    }
    // Only names parsed for the screen are remembered, and only after every option was accepted.
    if (dc == 0) {
        if (wingui_state.font_last_logfont == nullptr)
            wingui_state.font_last_logfont = (logfont_rec *)mem_alloc(sizeof(logfont_rec));
        if (wingui_state.font_last_logfont != nullptr)
            *wingui_state.font_last_logfont = *out;
    }
    return 1;
}

// The canonical name of a font record (face:hN with options); newly
// allocated, null when out of memory.
char_u *wingui_font_name_from_logfont(const logfont_rec *lf)
{
    const char *csname = nullptr;
    for (const auto &cs : font_charsets)
        if (cs.cs == lf->char_set) {
            csname = cs.name;
            break;
        }
    // Beyond the face and character set name, 2 bytes hold ":c" and 20 hold ":h" with its number,
    // ":u", ":s" and the NUL. An option added below needs more room here.
    size_t size = strlen(lf->face_name) + (csname ? strlen(csname) : 0) + 2 + 20;
    char_u *res = (char_u *)mem_alloc((uint32_t)size);
    if (res == nullptr)
        return nullptr;
    int h = lf->height < 0 ? -lf->height : lf->height;
    // With height -16 at 96 pixels per inch and character set 0, the face "Courier New" ends up as
    // "Courier_New:h12:cANSI".
    snprintf((char *)res, size, "%s:h%d", lf->face_name, wingui_pixels_to_points(h, 1));
    for (char_u *p = res; *p; ++p)
        if (*p == ' ')
            *p = '_';
    if (lf->underline)
        strcat((char *)res, ":u");
    if (lf->strike_out)
        strcat((char *)res, ":s");
    if (csname != nullptr) {
        strcat((char *)res, ":c");
        strcat((char *)res, csname);
    }
    return res;
}

char_u *wingui_font_name_copy(const char_u *name)
{
    return name == nullptr ? nullptr : str_dup(name);
}

void wingui_free_font(int32_t font)
{
    // 0 stands for no font, as before the first text font is set.
    if (font != 0)
        host_delete_font(font);
}

void wingui_measure_font(int32_t font)
{
    int w = 0, h = 0, overhang = 0;
    host_font_metrics(font, &w, &h, &overhang);
    // The overhang is counted into the cell width, so every column is that much wider.
    gui_state.char_width = (int16_t)(w + overhang);
    gui_state.char_height = (int16_t)h;
}

int wingui_remeasure_font()
{
    wingui_measure_font(gui_state.norm_font);
    return 1;
}

// The font dialog, starting at the Normal group's font: the chosen font's
// name (allocated), or null when the user cancelled.
char_u *gui_font_dialog(void)
{
    char name[FONT_DIALOG_NAME_MAX];
    if (!host_choose_font((const char *)hl_normal_font_name(), name, sizeof name))
        return nullptr;
    // The name sits in a local buffer, so the caller gets a copy and must free it, as
    // gui_set_font_list does.
    return str_dup((const char_u *)name);
}

// Makes a font for a highlight group; 0 on failure (E235 when reporting).
int32_t wingui_font_by_name(int report, const char_u *name)
{
    logfont_rec lf;
    int32_t font = 0;
    // Parsing also replaces font_last_logfont, but font_last_height stays, so a highlight font
    // never changes the default size of later names.
    if (font_parse_name(report, 0, name, &lf))
        font = font_create(lf);
    if (font == 0 && report)
        emsg_show_fmt_ptr("E235: Unknown font: %s", name, nullptr);
    return font;
}

// Makes the named font (null: the default) the text font. Returns 1, or 0
// leaving the old font in place.
int gui_set_text_font(const char_u *name)
{
    logfont_rec lf;
    if (!font_parse_name(1, 0, name, &lf))
        return 0;
    // The new font is made before the old one is deleted; a failure up to here leaves the text
    // font and its measurements untouched.
    int32_t font = font_create(lf);
    if (font == 0)
        return 0;
    wingui_free_font(gui_state.norm_font);
    gui_state.norm_font = font;
    wingui_state.font_last_height = lf.height;
    wingui_measure_font(font);
    char_u *canon = wingui_font_name_from_logfont(&lf);
    if (canon != nullptr) {
        hl_set_normal_font_name(canon);
        mem_free(canon);
    }
    return 1;
}

// Sets the text font from a comma-separated list: the first usable name
// wins. Returns 1 when a font was set. "*" asks the font dialog.
int gui_set_font_list(const char_u *list)
{
    if (!gui_state.in_use)
        return 0;
    // The "*" form counts only as the whole list; as one part among others it fails to parse and
    // the next part is tried.
    int ok = 0;
    int empty = list == nullptr || *list == 0;
    if (!empty && strcmp((const char *)list, "*") == 0) {
        char_u *chosen = gui_font_dialog();
        if (chosen == nullptr)
            return 0;
        ok = gui_set_text_font(chosen);
        mem_free(chosen);
    } else if (!empty) {
        char_u part[FONT_LIST_PART_MAX + 1];
        char_u *p = (char_u *)list;
        // Setting a font replaces the Normal group's font name, which may be
        // this very list: stop before reading it again.
        while (!ok && *p) {
            opt_copy_part(FONT_LIST_PART_MAX + 1, ",", part, &p);
            ok = gui_set_text_font(part);
        }
    }
    // An empty list selects the default font. A list with no usable name falls back to it only
    // when there is no text font yet; otherwise the old font stays and the result is 0.
    if (!ok && (empty || gui_state.norm_font == 0))
        ok = gui_set_text_font(nullptr);
    if (ok) {
        // A new font may change the cell size, so the window is fitted again after the font is
        // selected.
        wingui_select_font(gui_state.norm_font);
        gui_fit_window_to_text(0, 1, 15);
    }
    return ok;
}

// ---- colours -----------------------------------------------------------

static const struct {
    const char *name;
    int32_t color;
} color_names[] = {
    {"Black", RGB_COLOR(0x00, 0x00, 0x00)}, {"DarkGray", RGB_COLOR(0x80, 0x80, 0x80)},
    {"DarkGrey", RGB_COLOR(0x80, 0x80, 0x80)}, {"Gray", RGB_COLOR(0xC0, 0xC0, 0xC0)},
    {"Grey", RGB_COLOR(0xC0, 0xC0, 0xC0)}, {"LightGray", RGB_COLOR(0xE0, 0xE0, 0xE0)},
    {"LightGrey", RGB_COLOR(0xE0, 0xE0, 0xE0)}, {"Gray10", RGB_COLOR(0x1A, 0x1A, 0x1A)},
    {"Grey10", RGB_COLOR(0x1A, 0x1A, 0x1A)}, {"Gray20", RGB_COLOR(0x33, 0x33, 0x33)},
    {"Grey20", RGB_COLOR(0x33, 0x33, 0x33)}, {"Gray30", RGB_COLOR(0x4D, 0x4D, 0x4D)},
    {"Grey30", RGB_COLOR(0x4D, 0x4D, 0x4D)}, {"Gray40", RGB_COLOR(0x66, 0x66, 0x66)},
    {"Grey40", RGB_COLOR(0x66, 0x66, 0x66)}, {"Gray50", RGB_COLOR(0x7F, 0x7F, 0x7F)},
    {"Grey50", RGB_COLOR(0x7F, 0x7F, 0x7F)}, {"Gray60", RGB_COLOR(0x99, 0x99, 0x99)},
    {"Grey60", RGB_COLOR(0x99, 0x99, 0x99)}, {"Gray70", RGB_COLOR(0xB3, 0xB3, 0xB3)},
    {"Grey70", RGB_COLOR(0xB3, 0xB3, 0xB3)}, {"Gray80", RGB_COLOR(0xCC, 0xCC, 0xCC)},
    {"Grey80", RGB_COLOR(0xCC, 0xCC, 0xCC)}, {"Gray90", RGB_COLOR(0xE5, 0xE5, 0xE5)},
    {"Grey90", RGB_COLOR(0xE5, 0xE5, 0xE5)}, {"White", RGB_COLOR(0xFF, 0xFF, 0xFF)},
    {"DarkRed", RGB_COLOR(0x80, 0x00, 0x00)}, {"Red", RGB_COLOR(0xFF, 0x00, 0x00)},
    {"LightRed", RGB_COLOR(0xFF, 0xA0, 0xA0)}, {"DarkBlue", RGB_COLOR(0x00, 0x00, 0x80)},
    {"Blue", RGB_COLOR(0x00, 0x00, 0xFF)}, {"LightBlue", RGB_COLOR(0xA0, 0xA0, 0xFF)},
    {"DarkGreen", RGB_COLOR(0x00, 0x80, 0x00)}, {"Green", RGB_COLOR(0x00, 0xFF, 0x00)},
    {"LightGreen", RGB_COLOR(0xA0, 0xFF, 0xA0)}, {"DarkCyan", RGB_COLOR(0x00, 0x80, 0x80)},
    {"Cyan", RGB_COLOR(0x00, 0xFF, 0xFF)}, {"LightCyan", RGB_COLOR(0xA0, 0xFF, 0xFF)},
    {"DarkMagenta", RGB_COLOR(0x80, 0x00, 0x80)}, {"Magenta", RGB_COLOR(0xFF, 0x00, 0xFF)},
    {"LightMagenta", RGB_COLOR(0xFF, 0xA0, 0xFF)}, {"Brown", RGB_COLOR(0x80, 0x40, 0x40)},
    {"Yellow", RGB_COLOR(0xFF, 0xFF, 0x00)}, {"LightYellow", RGB_COLOR(0xFF, 0xFF, 0xA0)},
    {"DarkYellow", RGB_COLOR(0xBB, 0xBB, 0x00)}, {"SeaGreen", RGB_COLOR(0x2E, 0x8B, 0x57)},
    {"Orange", RGB_COLOR(0xFF, 0xA5, 0x00)}, {"Purple", RGB_COLOR(0xA0, 0x20, 0xF0)},
    {"SlateBlue", RGB_COLOR(0x6A, 0x5A, 0xCD)}, {"Violet", RGB_COLOR(0xEE, 0x82, 0xEE)},
};

// The system colours by name; the numbers are the platform's colour indexes.
static const struct {
    const char *name;
    int index;
} system_color_names[] = {
    {"SYS_BTNFACE", 15}, {"SYS_BTNSHADOW", 16}, {"SYS_ACTIVEBORDER", 10},
    {"SYS_ACTIVECAPTION", 2}, {"SYS_APPWORKSPACE", 12}, {"SYS_BACKGROUND", 1},
    {"SYS_BTNTEXT", 18}, {"SYS_CAPTIONTEXT", 9}, {"SYS_GRAYTEXT", 17},
    {"SYS_HIGHLIGHT", 13}, {"SYS_HIGHLIGHTTEXT", 14}, {"SYS_INACTIVEBORDER", 11},
    {"SYS_INACTIVECAPTION", 3}, {"SYS_INACTIVECAPTIONTEXT", 19}, {"SYS_MENU", 4},
    {"SYS_MENUTEXT", 7}, {"SYS_SCROLLBAR", 0}, {"SYS_WINDOW", 5},
    {"SYS_WINDOWFRAME", 6}, {"SYS_WINDOWTEXT", 8},
};

// The same indexes as SYS_WINDOW and SYS_WINDOWTEXT in the table above.
static constexpr int COLOR_WINDOW = 5;
static constexpr int COLOR_WINDOWTEXT = 8;
static constexpr int RGB_LINE_MAX = 99;

// Looks a colour up in "$JUBRUNTIME/rgb.txt".
static int32_t rgb_file_lookup(const char_u *name)
{
    char_u *path = env_expand_copy((const char_u *)"$JUBRUNTIME/rgb.txt");
    if (path == nullptr)
        return INVALID_COLOR;
    FILE *fd = fopen((const char *)path, "r");
    mem_free(path);
    if (fd == nullptr)
        return INVALID_COLOR;
    // Room for RGB_LINE_MAX characters, the newline and the NUL.
    char line[RGB_LINE_MAX + 2];
    int32_t result = INVALID_COLOR;
    while (fgets(line, sizeof line, fd) != nullptr) {
        size_t len = strlen(line);
        // A piece without a newline is passed over: part of an overlong line, or a last line that
        // isn't ended.
        if (len < 2 || line[len - 1] != '\n')
            continue;
        line[len - 1] = 0;
        int r, g, b, pos = 0;
        // %n isn't counted in the result, so 3 means all three numbers were read. The blank before
        // it skips to the name: for "255 250 250 snow" pos is 12.
        if (sscanf(line, "%d %d %d %n", &r, &g, &b, &pos) != 3)
            continue;
        if (strcasecmp(line + pos, (const char *)name) == 0) {
            result = RGB_COLOR(r & 0xff, g & 0xff, b & 0xff);
            break;
        }
    }
    fclose(fd);
    return result;
}

int32_t wingui_color_lookup(const char_u *name)
{
    // Only "#" with exactly six more characters is taken as hexadecimal, and a bad digit then
    // fails at once. "#FFA500" gives red 255, green 165 and blue 0, stored as 0x00A5FF.
    if (name[0] == '#' && strlen((const char *)name) == 7) {
        int v[6];
        for (int i = 0; i < 6; ++i) {
            if (!char_is_hex_digit(name[i + 1]))
                return INVALID_COLOR;
            v[i] = hex_digit_value(name[i + 1]);
        }
        return RGB_COLOR(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
    }
    for (const auto &c : color_names)
        if (strcasecmp((const char *)name, c.name) == 0)
            return c.color;
    for (const auto &c : system_color_names)
        if (strcasecmp((const char *)name, c.name) == 0)
            return host_system_color(c.index);
    // The file comes last, so it can't redefine a built-in or system name, and it is read again
    // for each name that gets this far.
    return rgb_file_lookup(name);
}

// The colour of a name; INVALID_COLOR for an empty name (silently) or an
// unknown one (E254).
int32_t gui_color_by_name(const char_u *name)
{
    if (name == nullptr || *name == 0)
        return INVALID_COLOR;
    int32_t c = wingui_color_lookup(name);
    if (c == INVALID_COLOR)
        emsg_show_fmt_ptr("E254: Cannot allocate color %s", name, nullptr);
    return c;
}

void gui_set_fg_color_name(const char_u *name)
{
    // The pixel may become INVALID_COLOR, while the name is recorded either way;
    // gui_ensure_colors_differ replaces an invalid foreground.
    gui_state.norm_pixel = gui_color_by_name(name);
    hl_set_normal_fg_name(str_dup(name));
}

void gui_set_bg_color_name(const char_u *name)
{
    gui_state.back_pixel = gui_color_by_name(name);
    hl_set_normal_bg_name(str_dup(name));
}

void gui_ensure_colors_differ()
{
    // The background is changed first, so black on black keeps its foreground and becomes black on
    // white. With white on white, or an invalid foreground, the second test still holds and the
    // foreground becomes black.
    if (gui_state.norm_pixel == gui_state.back_pixel || gui_state.norm_pixel == INVALID_COLOR) {
        gui_set_bg_color_name((const char_u *)"White");
        if (gui_state.norm_pixel == gui_state.back_pixel
            || gui_state.norm_pixel == INVALID_COLOR)
            gui_set_fg_color_name((const char_u *)"Black");
    }
}

void wingui_load_system_colors()
{
    gui_state.norm_pixel = host_system_color(COLOR_WINDOWTEXT);
    gui_state.back_pixel = host_system_color(COLOR_WINDOW);
    // The def_ fields keep the system's pair apart from norm_pixel and back_pixel, which the
    // colour setters change.
    gui_state.def_norm_pixel = gui_state.norm_pixel;
    gui_state.def_back_pixel = gui_state.back_pixel;
}

void wingui_normal_colors_changed() {}

// Swaps the red and blue bytes and drops the top byte: 0x00A5FF becomes 0xFFA500. Applying it
// twice restores a 24-bit colour.
int32_t wingui_color_to_rgb(int32_t color)
{
    uint32_t c = (uint32_t)color;
    return (int32_t)(((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff));
}

// Weighted sum of the channels, from 0 for black to 255 for white. The weights add up to 1000;
// pure blue gives 255 * 114 / 1000 = 29, pure green 149.
int gui_color_brightness(int32_t color)
{
    uint32_t rgb = (uint32_t)wingui_color_to_rgb(color);
    uint32_t r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return (int)((r * 299 + g * 587 + b * 114) / 1000);
}
