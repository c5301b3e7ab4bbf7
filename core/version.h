// Version text, patch list and intro screen.
#pragma once

#include "core.h"
#include "excmd.h"

// The version line: name, description, version, release and build date.
const char *version_line(void);
// The version shown in the intro: "7.0" and the highest patch.
const char *version_intro_text(void);
void version_list(void);
void version_put_text(const char_u *s);
int version_has_patch(int n);
int version_highest_patch(void);
void intro_draw(int colon);
void intro_put_line(int row, int with_version, int attr, const char_u *text);
// ":version" and ":intro".
void ex_version(excmd_arg_rec *eap);
void ex_intro(excmd_arg_rec *eap);
