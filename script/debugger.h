// The script debugger: the ">" prompt that steps through sourced files and
// user functions, and the breakpoints of ":breakadd".
#pragma once

#include "core.h"

struct excmd_arg_rec;
struct regprog_rec;

// One breakpoint.
struct breakpoint_rec {
    int16_t number;
    int16_t kind;           // BREAKPOINT_FUNC or BREAKPOINT_FILE
    char_u *name;           // a function name, or a file name (full, or starting with "*")
    regprog_rec *pattern;   // the name as a compiled file pattern
    linenr_t line;          // 1 when none was given
    int16_t bang;
};
constexpr int16_t BREAKPOINT_FUNC = 1;
constexpr int16_t BREAKPOINT_FILE = 2;

constexpr int16_t DEBUG_STOP_ALWAYS = 9999;
// The debugger's state.
struct debugger_state_rec {
    // The debugger stops before a command whose nesting level is at or below
    // this: -1 never, DEBUG_STOP_ALWAYS at every command.
    int16_t debug_break_level = -1;
    // Raised whenever a breakpoint is added or deleted.
    int32_t debug_tick = 0;
    // The introduction was shown (cleared when keys are typed elsewhere).
    int16_t debug_intro_shown = 0;
    // The number of breakpoints: with none, no line needs a look-up.
    int16_t breakpoint_count = 0;
    // A breakpoint was reached or a stop fell on a skipped command: the
    // next debug_break_check has work to do.
    int16_t debug_stop_noted = 0;
};
extern debugger_state_rec debugger_state;

// Puts every member of debugger_state back to its start-up value.
void debugger_state_reset(void);

// Before every command: stops at a noted breakpoint or at the break level
// (nest_depth is the command's nesting level).
void debug_break_check_now(excmd_arg_rec *eap, const char_u *cmd);
inline void debug_break_check(excmd_arg_rec *eap, const char_u *cmd, int nest_depth)
{
    if (debugger_state.debug_stop_noted || nest_depth <= debugger_state.debug_break_level)
        debug_break_check_now(eap, cmd);
}
// Shows a stop that fell on a skipped command; TRUE when it did.
int debug_check_skipped(excmd_arg_rec *eap);
// The ">" prompt; cmd is the command about to run (or an end text).
void debug_prompt_loop(const char_u *cmd);
// The first breakpoint line after the line for the function or file name
// (file set), 0 when none.
linenr_t breakpoint_find_next(int file, const char_u *name, linenr_t after);
inline linenr_t breakpoint_next_line(int file, const char_u *name, linenr_t after)
{
    return debugger_state.breakpoint_count == 0 ? 0 : breakpoint_find_next(file, name, after);
}
// A line getter reached a breakpoint: the next check reports it and stops.
void debug_note_breakpoint(const char_u *name, linenr_t line);
// A line getter handed out line (a function's or a file's): notes a
// breakpoint at or before it and looks up the next one after it.
void debug_line_check(int file, const char_u *name, linenr_t *next_bp, int32_t *tick, linenr_t line);
inline void debug_line_reached(int file, const char_u *name, linenr_t *next_bp, int32_t *tick, linenr_t line)
{
    // Nothing to do while the breakpoints are as last seen and none is due.
    if (*tick != debugger_state.debug_tick || (*next_bp != 0 && *next_bp <= line))
        debug_line_check(file, name, next_bp, tick, line);
}

void ex_debug(excmd_arg_rec *eap);
void ex_debuggreedy(excmd_arg_rec *eap);
void ex_breakadd(excmd_arg_rec *eap);
void ex_breakpoint_delete(excmd_arg_rec *eap);
void ex_breaklist(excmd_arg_rec *eap);
