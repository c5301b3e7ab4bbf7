// Typeahead, key input and the script-input and script-output files.
#pragma once

#include <cstdio>

#include "core.h"

constexpr int SCRIPT_IN_LEVELS = 15;
extern FILE *script_in_files[SCRIPT_IN_LEVELS];
extern FILE *script_out_file;

// Saves the typeahead for a newly opened script-input file; 0 when out of
// memory.
int typeahead_push_for_script(void);
// FALSE for 0; otherwise TRUE when the typeahead changed since the count.
int typeahead_changed_since(int change_count);
// TRUE when the input buffer holds bytes or typeahead was just filled from it.
int typeahead_ui_input_pending();

// Empties the stuff buffer and the typeahead; with also_input also the
// input waiting in the user interface.
void typeahead_flush_all(int also_input);

// What the editor is doing (mode bits: 0x08 command-line editing; 0x201
// wait-for-Enter prompt, 0x300 more prompt).
extern int16_t editor_mode;
