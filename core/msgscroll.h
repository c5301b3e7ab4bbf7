// Message scrolling, the more prompt, the wait-for-Enter prompt and the
// plain output used before the screen exists.
#pragma once

#include "core.h"

// One piece of message text saved for the scroll-back: the pieces of one
// screen line follow each other, the last one has line_end set.
struct msg_scrollback_rec {
    msg_scrollback_rec *next;
    msg_scrollback_rec *prev;
    char_u line_end;   // the screen line ends after this piece
    int16_t col;       // column where the piece starts
    int16_t attr;
    char_u text[1];    // the piece's bytes and a NUL, inline
};

// A piece of message text written on the console before the screen
// existed (start-up), kept to be shown again on the screen.
struct msg_early_rec {
    msg_early_rec *next;
    int16_t attr;
    char_u text[1];    // the bytes and a NUL, inline
};

// Editor modes the prompts set.
constexpr int MODE_HITRETURN = 0x201;
constexpr int MODE_ASKMORE = 0x300;
constexpr int MODE_SETWSIZE = 0x400;
constexpr int MODE_EXTERNCMD = 0x600;
constexpr int MODE_CONFIRM = 0x800;

// Counts far beyond any screen: "to the first saved line", "all the rest".
constexpr int MSG_SCROLL_ALL = 16959;

// The state of message scrolling and the prompts (see msgscroll_state_reset).
struct msgscroll_state_rec {
    int16_t msg_lines_scrolled = 0;       // screen rows the messages scrolled up
    int16_t msg_lines_left = -1;          // rows until the more prompt, -1 not counting
    int16_t msg_from_top = 0;             // the count began on the top row: nothing scrolled yet
    int16_t msg_more_disabled = 0;        // no more prompt: the messages scroll on
    int16_t msg_more_quit = 0;            // "q" was typed at the more prompt
    int16_t msg_enter_pending = 0;        // the Enter prompt is to be given
    int16_t msg_enter_prompt_done = 0;    // the Enter prompt was given since the last message
    int16_t redir_paused = 0;             // redirection pauses while a prompt shows
    int16_t dialog_waiting = 0;           // a dialog waits for its answer
    int16_t no_on_the_fly_scroll = 0;     // messages do not scroll the screen as they come
    msg_scrollback_rec *msg_scrollback_last = nullptr; // the newest scroll-back piece
    int16_t msg_scrollback_drop_pending = 0; // the scroll-back goes with the next piece saved
    int16_t msg_prompt_rows = 0;          // rows the Enter prompt's text takes, the last one included
    int16_t msg_page_stale = 0;           // resized at a prompt: the rows above it show no page of saved lines
    msg_early_rec *msg_early_first = nullptr; // start-up text written before the screen, oldest first
    msg_early_rec *msg_early_last = nullptr;
    int32_t msg_early_bytes = 0;          // bytes kept in those pieces
};
extern msgscroll_state_rec msgscroll_state;
// Frees the scroll-back and puts the state back to its start-up value.
void msgscroll_state_reset(void);

// Makes room for rows screen rows below the messages that scrolled the
// screen, scrolling them up as far as needed: the first free row, or -1
// when no messages are shown (what comes may go anywhere).
int msg_make_room(int rows);

// Writes len bytes (-1: all) of s in attr at the message position,
// scrolling the screen and giving the more prompt as needed; with redraw
// set (saved lines drawn again) nothing is saved and nothing scrolls.
void msg_screen_write(int len, int attr, int redraw, const char_u *s);
// One cell at the message position; the position advances.
void msg_put_char_screen(int c, int attr);
// Writes the run [start, end) of cells count; returns end (the next run's
// start) and sets *cells to 0.
const char_u *msg_screen_flush_run(int attr, const char_u *end, const char_u *start, int *cells);
// Scrolls the whole screen up one row and blanks the new last row.
void msg_screen_scroll_one(void);
void msg_count_scrolled_line(void);
// 1 when messages can be written on the managed screen.
int msg_screen_ready(void);
// 1 when text must go to the standard streams instead of the screen.
int msg_use_plain_output(void);
// Writes len bytes (-1: all) to standard error (CR before LF), or to
// standard output in info mode; follows the message column. The bytes are
// held until msg_plain_flush.
void msg_plain_write(int len, const char_u *s);
// Writes the plain output held: before the editor waits for input, runs
// a shell or exits, and before anything else reaches the terminal.
void msg_plain_flush(void);
// Keeps len bytes (-1: all) of s in attr, written on the console before
// the screen existed, to be shown on it again (msg_early_show).
void msg_early_keep(int len, int attr, const char_u *s);
// Writes the kept start-up text at the message position and frees it.
void msg_early_show(void);
void msg_early_free(void);

// The more prompt, first key k or 0; 1 when it was quit while a console
// dialog waits (the caller then writes the dialog's buttons again).
int msg_more_prompt(int k);
void msg_show_more_text(int full);
// The wait-for-Enter prompt: redraw 1 redraw after, 0 normal, -1 never.
void msg_wait_enter(int redraw);
void msg_show_hit_enter_text(void);
void msg_prompt_done(void);
// TRUE at the Enter prompt, also while a resize draws it again (the mode
// is then MODE_SETWSIZE): what a key or a paste does there is the same.
int msg_at_enter_prompt(void);
void msg_repeat_prompt(void);

// The scroll-back of message lines.
void msg_scrollback_save(int attr, int line_end, int *col, const char_u *end,
                         const char_u **start);
void msg_scrollback_mark_reset(void);
// The newest saved piece ends its screen line: what comes is written from
// the start of a row again (a message over the command line).
void msg_scrollback_end_line(void);
void msg_scrollback_free(void);
// Registers the dropping of the saved lines with the allocator (start-up).
void msg_scrollback_register_release(void);
msg_scrollback_rec *msg_scrollback_line_start(msg_scrollback_rec *mp);
msg_scrollback_rec *msg_scrollback_put_line(int row, msg_scrollback_rec *mp);
// The Normal-mode command that shows the saved lines again.
void msg_scrollback_show(void);
// 1 for mouse drags, releases, wheel and scroll-bar events.
int key_is_mouse_noise(int c);
