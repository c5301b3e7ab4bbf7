// Printing: ":hardcopy", 'printoptions', and the printer back end that
// turns the laid-out pages into a PostScript document and hands it to
// 'printexpr' or the print spooler.
#pragma once

#include "platform.h"

struct excmd_arg_rec;

// One entry of the 'printoptions' table.
struct print_option_rec {
    const char *name;
    int16_t has_number;      // the value starts with a number
    int32_t number;
    const char_u *value;     // after the number, or after the ":"
    int16_t value_length;    // bytes up to the next "," or the end
    int16_t present;
};

// Indexes into print_options.
enum {
    POPT_TOP, POPT_BOTTOM, POPT_LEFT, POPT_RIGHT, POPT_HEADER, POPT_SYNTAX, POPT_NUMBER,
    POPT_WRAP, POPT_DUPLEX, POPT_PORTRAIT, POPT_PAPER, POPT_COLLATE, POPT_JOBSPLIT,
    POPT_FORMFEED, POPT_COUNT
};

// Units of a margin (print_get_unit).
enum { PRT_UNIT_NONE = -1, PRT_UNIT_PERC = 0, PRT_UNIT_INCH, PRT_UNIT_MM, PRT_UNIT_POINT };

// Parsed from 'printoptions' by its setter and read by the printer code: a
// table indexed by item.
extern print_option_rec print_options[POPT_COUNT];

// Parses 'printoptions' into print_options: NULL or an error message.
const char *print_parse_printoptions(void);
// ":hardcopy".
void ex_hardcopy(excmd_arg_rec *eap);
int print_get_unit(int idx);
int print_header_height(void);
int print_use_number(void);
// 1 when the entry is present and its value starts with c (either case).
int print_option_is(int idx, int c);

// The back end.
int printer_setup(int bang, const char_u *job_name, print_settings_rec *settings);
int printer_begin_job(print_settings_rec *settings);
void printer_end_job(print_settings_rec *settings);
int printer_begin_page(const char_u *progress);
int printer_end_page(void);
int printer_blank_page(void);
void printer_start_line(int in_margin, int page_line);
int printer_text_out(const char_u *text, int len);
void printer_select_font(int bold, int italic, int underline);
void printer_set_fg(int32_t rgb);
void printer_set_bg(int32_t rgb);
void printer_cleanup(void);

// The page model of the back end, in device units (720 to the inch).
constexpr int PRINTER_UNITS_PER_INCH = 720;
