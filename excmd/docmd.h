// The Ex command executor.
#pragma once

#include "excmd.h"
#include "script.h"


// Executes one Ex command line.
int excmd_run_string(const char_u *text);
// Reads and executes Ex command lines until Ex mode is left.
void ex_mode_loop(int improved);

struct window_rec;

// A line getter: a newly allocated line, or NULL at the end.
typedef char_u *(*excmd_line_getter)(int prompt, void *cookie, int indent);
// Flags of excmd_run_lines.
enum {
    EXRUN_VERBOSE_ERRORS = 0x1,   // errors carry the command line
    EXRUN_NO_WAIT = 0x2,          // no message start and no Enter prompt
    EXRUN_REPEAT = 0x4,           // ask the getter until it has no more lines
    EXRUN_KEEP_TYPED = 0x8,       // leave key_typed alone
    EXRUN_FRESH_ERRORS = 0x10,    // run with a fresh error state
    EXRUN_KEEP_LINE = 0x20,       // keep a copy of the first line
    EXRUN_SKIP = 0x40,            // only parse, as in an inactive block
};

// The executor's state between commands.
struct excmd_state_rec {
    int16_t excmd_nest_depth = 0;  // commands being parsed and run
    int16_t excmd_loop_depth = 0;  // nested excmd_run_lines calls
    int16_t excmd_exec_depth = 0;  // commands executed by all of them
    int16_t quit_again_count = 0;  // above 0: the next quit passes the check
    int16_t ex_line_was_empty = 0; // the last line was empty or a comment
    int16_t text_lock_depth = 0;   // above 0: text changes are not allowed
    int16_t listcmd_busy = 0;      // ":argdo" and the like are running
    // A command showed (printed) a line itself, set after an edit command:
    // Ex mode prints none.
    int16_t ex_line_shown = 0;
    int32_t append_pending_indent = -1; // indent of the next ":append" line, -1 none
    // A run of typed lines has taken its first line: the typed-line getter
    // is asked for a further line of it (a function body, a block).
    int16_t typed_line_further = 0;
    // The full name of the command the last excmd_parse_and_run ran, or NULL.
    const char *excmd_last_command_name = nullptr;
};
extern excmd_state_rec excmd_state;
// Puts every member of excmd_state back to its start-up value (for a clean
// start; the state owns nothing).
void excmd_state_reset(void);

// What the parse learnt about a line whose text never changes (a kept
// loop line, a function's line), kept with it by its owner: zeroed at
// first, then handed to the parse with each copy of the line.
struct excmd_parse_hint_rec {
    // What the line's first command keeps, by that command (the line's
    // text, and so its first command, never changes): one record. First,
    // so that the address of either is the hint's own.
    union {
        let_plan_rec let_plan;     // a ":let" run without its parse
        cond_plan_rec cond_plan;   // the condition of an ":if", ":elseif" or ":while"
    };
    uint64_t serial;   // the parse memo's fill that matched the line, 0 for none
    uint32_t slot;     // its slot
    // Whether the line starts a loop: 0 not known yet, 1 no, 2 yes.
    uint8_t loop_start;
};

// Parses and executes one command of *command_line (changed in place, maybe
// replaced); the next command on the line, or NULL. Errors are reported.
// hint, when not NULL, is the hint of the line's text, the command being
// the first of the line; it is read and written before the command runs.
char_u *excmd_parse_and_run(int verbose_errors, char_u **command_line, void *cond_stack,
                            excmd_line_getter line_getter, void *getter_cookie, excmd_parse_hint_rec *hint);
// Turns the parse memo on or off (tests compare a run without it); it
// starts empty either way.
void excmd_parse_memo_set(int on);
// The line getter of plain Ex mode.
char_u *ex_mode_read_line(int prompt, void *cookie, int indent);
// The answer to a question in silent (batch) Ex mode: the first byte of the
// next line of standard input (0 for an empty line), or KEY_ESC when the
// input has ended; then Ex mode leaves after the command and the exit
// status counts the unanswered question as an error.
int ex_batch_read_answer(void);
// Reports E11 in the command-line window, else E523.
void text_edit_lock_report(void);

// Runs Ex command lines from a string and/or a getter; 1 OK, 0 FAIL.
int excmd_run_lines(int flags, const char_u *line, excmd_line_getter getter, void *cookie);
// TRUE while a conditional or loop (":if", ":while", ":for", ":try") is
// open in a run of lines in progress: the command's own or one it is
// nested in (the lines holding an ":execute", a function's caller).
int excmd_blocks_active(void);
// The getter that lines really come from, seen through the executor's
// replay of loop lines; *cookie becomes its cookie.
excmd_line_getter excmd_real_getter(excmd_line_getter getter, void **cookie);
// The lines a command's text reads from the command's line getter (the
// rest of a block, a function body) when the text runs once per item
// (":windo", ":bufdo", ":argdo", ":tabdo"): the first run reads them, each
// later run is handed the same lines again, and the lines after them are
// left to the command's caller. NULL when getter is NULL or out of memory.
struct excmd_replay_rec;
excmd_replay_rec *excmd_replay_new(excmd_line_getter getter, void *cookie);
// Runs text once as excmd_run_lines(flags) does, its lines from the
// replay; without one (NULL), from getter and cookie.
int excmd_replay_run(excmd_replay_rec *replay, int flags, const char_u *text, excmd_line_getter getter, void *cookie);
// Ends the replay and frees it. A text that never ran (in an inactive
// block, or with no item to run for) is parsed once with every command
// skipped, so that the lines its blocks read are passed over with it and
// not taken for the caller's.
void excmd_replay_end(excmd_replay_rec *replay, const char_u *text);
// TRUE (with E12 or E48) when writing files is not allowed here.
int excmd_refuse_insecure(void);
// TRUE (with E145) in restricted mode.
int excmd_refuse_restricted(void);
// Withdraws a request to exit.
void exit_request_cancel(void);
// TRUE in the command-line window or while text changes are locked.
int text_edit_is_locked(void);
// The common body of the editing commands.
void excmd_edit_in_window(excmd_arg_rec *eap, window_rec *old_window);
// Ex handlers that other subsystems call.
void ex_set_variants(excmd_arg_rec *eap);
void ex_all_windows(excmd_arg_rec *eap);
void ex_arg_first(excmd_arg_rec *eap);
void ex_autocmd_augroup(excmd_arg_rec *eap);
void ex_doautocmd(excmd_arg_rec *eap);
// Simplifies a file name in place ("./", "dir/..").
void fname_simplify(char_u *name);
// Formats a question with a file name ("Untitled" for NULL) into buf.
void dialog_format_file_msg(char_u *buf, const char *fmt, const char_u *name);
// Makes the preview window current, splitting one off when needed.
int win_prepare_preview(int undo_sync);
