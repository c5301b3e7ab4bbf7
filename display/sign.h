// Signs: defined types and the signs placed on the lines of buffers.
#pragma once

#include "display.h"

// One defined sign type.
struct sign_type_rec {
    sign_type_rec *next;
    uint16_t type_number;
    char_u *name;
    char_u *icon;          // kept and listed only
    char_u *text;          // always two cells ("x " for one character)
    int16_t line_highlight;  // highlight group id, 0 none
    int16_t text_highlight;
};

// One sign placed in a buffer.
struct sign_rec {
    int32_t id;
    linenr_t line;
    uint16_t type_number;
    sign_rec *next;
};

// Kinds for sign_type_at_line.
constexpr int SIGN_ANY = 0;
constexpr int SIGN_LINEHL = 1;
constexpr int SIGN_TEXT = 3;

void sign_insert(int32_t id, int type, linenr_t line, sign_rec *prev, buffer_rec *buf);
void sign_add_to_buffer(int32_t id, int type, linenr_t line, buffer_rec *buf);
linenr_t sign_change_type(int32_t id, int type, buffer_rec *buf);
linenr_t sign_remove_by_id(int32_t id, buffer_rec *buf);
linenr_t sign_line_of_id(int32_t id, buffer_rec *buf);
int32_t sign_id_at_line(linenr_t line, buffer_rec *buf);
int sign_type_at_line(linenr_t line, int kind, buffer_rec *buf);
int sign_type_attr(int type, int line);
const char_u *sign_type_text(int type);
const char_u *sign_type_name(int type);
void sign_remove_all_from_buffer(buffer_rec *buf);
void sign_remove_all(void);
void sign_shift_lines(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after);
void sign_list_placed(buffer_rec *buf);
void sign_free_types(void);
void ex_sign(excmd_arg_rec *eap);
