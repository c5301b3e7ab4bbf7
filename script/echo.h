// The :echo family of script commands.
#pragma once

#include "excmd.h"

// Attribute of :echo, :echon and :echomsg output; 0 plain.
// Set by ":echohl" and read by the input functions in another file.
extern int16_t echo_highlight_attr;

// ":echo" and ":echon" (told apart by the command index).
void ex_echo_variants(excmd_arg_rec *eap);
// ":echohl group".
void ex_echohl(excmd_arg_rec *eap);
// ":echomsg", ":echoerr" and ":execute" (told apart by the command index).
void ex_echo_exec_variants(excmd_arg_rec *eap);
