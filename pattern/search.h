// Remembered patterns, searching and motions.
#pragma once

#include <cstdio>

#include "display.h"
#include "pattern.h"

struct buffer_rec;
struct window_rec;
struct oparg_rec;
struct infofile_reader_rec;

// Option bits of the searches.
constexpr int SRCH_REVERSE = 0x001;   // reverse the direction ("N")
constexpr int SRCH_ECHO = 0x002;      // show the search command
constexpr int SRCH_MSG = 0x00C;       // either bit: warnings; both: also not-found errors
constexpr int SRCH_MSG_WARN = 0x004;
constexpr int SRCH_MSG_ERR = 0x008;
constexpr int SRCH_OPT = 0x010;       // "e", "s", "b" offsets and ";" chains
constexpr int SRCH_HIST = 0x020;      // a new pattern goes into the history
constexpr int SRCH_END = 0x040;       // the cursor goes to the end of the match
constexpr int SRCH_NO_OFFSET = 0x080; // the offset is not applied
constexpr int SRCH_START = 0x100;     // a match at the start position counts
constexpr int SRCH_MARK = 0x200;      // set the previous-context mark
constexpr int SRCH_KEEP = 0x400;      // remember neither pattern nor offset
constexpr int SRCH_PEEK = 0x800;      // a typed key stops the search
constexpr int SRCH_AT_COL0 = 0x1000;  // with SRCH_START: backward from column 0 the start line is searched too

// Rows of search_pat_table and the "which" arguments.
constexpr int RE_SEARCH = 0;
constexpr int RE_SUBST = 1;
constexpr int RE_BOTH = 2;   // as "which to save"
constexpr int RE_LAST = 2;   // as "which to use": the row used last

// The state of searching: the last patterns and what the last match and
// command left behind.
struct search_state_rec {
    search_pat_rec search_pat_table[2] = {{nullptr, 1, 0, '/', 0, 0, 0, 0},
                                          {nullptr, 1, 0, '/', 0, 0, 0, 0}};
    int16_t search_last_used = 0;
    int16_t search_no_hlsearch = 0;   // ":nohlsearch" is in effect
    int16_t search_no_smartcase = 0;  // the next case decision ignores 'smartcase'
    linenr_t search_match_lines = 0;  // of the last match: lines from start to end
    colnr_t search_match_end_col = 0; // and its end column
    // Bytes of the command text the last search command used (Ex addresses).
    int32_t search_cmd_length = 0;
    // Word motions: WORD mode when set.
    int16_t word_motion_bigword = 0;
};
extern search_state_rec search_state;
// Frees the last patterns, then puts every member of search_state back to
// its start-up value (the patterns saved by search_patterns_save stay).
void search_state_reset(void);

// Compiles a pattern for searching into rmp (NULL or empty: the row asked
// for).  Which to save: RE_SEARCH, RE_SUBST or RE_BOTH; which to use:
// RE_SEARCH, RE_SUBST or RE_LAST.  FALSE after an error.
int search_compile_pattern(int save, int use, int options, regmmatch_rec *rmp, const char_u *pattern);
// Remembers a copy of text in a row and makes it the last used.
void search_remember_pattern(int row, int magic, const char_u *text);
// Sets a row from outside (register "/", the info file); "" clears it.
void search_set_last_pattern(int row, int magic, int set_last, const char_u *text);
// The text of the last used row, or NULL.
char_u *search_last_pattern_text(void);
void search_dir_reset(void);
// Keep and give back the remembered patterns around autocommands; nestable.
void search_patterns_save(void);
void search_patterns_restore(void);
// Whether a search pattern ignores case ('ignorecase', 'smartcase').
int search_ignore_case_for(const char_u *pattern);
// Compiles the last used pattern for 'hlsearch'; prog NULL when none.
void search_compile_last_for_hl(regmmatch_rec *rmp);
// Finds the count-th match from pos in direction dir (1 or -1); 0 when
// none, else 1 plus the first group that took part.  Moves pos.
int search_in_buffer(int dir, int options, int use, linenr_t stop_lnum, int32_t count, const char_u *pattern,
                     pos_rec *pos, buffer_rec *buf, window_rec *win);
// The "/", "?", "n" and "N" commands and Ex address searches: text is what
// follows the command character (NULL for "n"); 0 failed, 1 found, 2 found
// with a line offset; the cursor moves.
int search_slash_command(int dirc, int options, int32_t count, char_u *text, oparg_rec *oap);
// "f", "F", "t", "T" (c the character) and ";" / "," (c 0, dir 1 for ";"
// and -1 for ","); FALSE when it fails.  The cursor moves on success.
int search_char_in_line(int till, int c, int dir, int32_t count, oparg_rec *oap, int stuffed);

// Moves count sentences forward (1) or backward (-1); FALSE when it cannot.
int motion_by_sentence(int dir, int32_t count);
// Moves count paragraphs (what 0) or sections (what '{' or '}') forward (1)
// or backward (-1); both also stops at a "}" in column 0.  Sets *inclusive
// to 1 when it ends on the last character of the buffer.  FALSE when it
// cannot move.
int motion_by_paragraph(int dir, int what, int both, int32_t count, int16_t *inclusive);
// TRUE when line lnum starts a paragraph (what 0) or a section.
int line_starts_para_or_section(linenr_t lnum, int what, int both);
// TRUE when text starts with a two-byte macro name listed in opt.
int line_has_listed_macro(const char_u *opt, const char_u *text);
// Moves pos back over blanks to the first blank after a non-blank.
void skip_back_to_first_blank(pos_rec *pos);
// Steps count sentences forward, stopping alternately on the white space
// after a sentence and on the sentence itself; ends at the buffer's last
// sentence whatever the count, and on an interrupt.
void sentence_forward_to_white(int64_t count, int at_start);
// The sentence steps still to take, count, after a step that left the
// cursor where back2 (two steps before) was: then the steps only alternate
// and just the parity is kept. Shifts the cursor into back1 and back2 and
// polls for an interrupt.
int64_t sentence_count_left(int64_t count, pos_rec *back1, pos_rec *back2);
// The matching pair of the byte at or after the cursor (target 0), an
// unmatched target around the cursor, the other end of a C comment (target
// '/' or '*') or the next directive of a conditional group ('#').  The result
// stays valid until the next call; NULL when there is none.
constexpr int MATCH_BACKWARD = 1;
constexpr int MATCH_FORWARD = 2;
constexpr int MATCH_BLOCK_STOP = 4;
// Only brackets in C code count: "//" and "/* */" comments are passed
// over, and strings and character literals are whatever 'cpoptions' holds.
constexpr int MATCH_CODE = 8;
pos_rec *find_matching_pair(oparg_rec *oap, int target, int flags, int line_limit);
pos_rec *find_matching_pair_simple(int target, oparg_rec *oap);
// While lines of the current buffer are indented from the top down, a
// backward search for an unmatched bracket keeps what it found for the
// line ends it passed, so that the next line's search stops there instead
// of walking back to the block's start again. matchpair_memo_begin starts
// that for lines first to last of the buffer, matchpair_memo_line says that
// the lines above lnum no longer change, matchpair_memo_final_line gives
// that line while the memo holds for the current buffer as it is (0 when
// none is kept), matchpair_memo_end forgets it all.
void matchpair_memo_begin(linenr_t first, linenr_t last);
void matchpair_memo_line(linenr_t lnum);
linenr_t matchpair_memo_final_line(void);
void matchpair_memo_end(void);
// Text objects: 1 done, 0 no such object.  In Visual mode they set or
// extend the Visual area, else they fill the operator record.
int textobj_word(int32_t count, int include, int bigword, oparg_rec *oap);
int textobj_sentence(int32_t count, int include, oparg_rec *oap);
int textobj_paragraph(int32_t count, int include, int type, oparg_rec *oap);
int textobj_block(int32_t count, int include, int open, int close, oparg_rec *oap);
int textobj_tag(int32_t count, int include, oparg_rec *oap);
int textobj_quote(int32_t count, int include, int quote, oparg_rec *oap);
int line_is_blank(linenr_t lnum);
void move_to_word_start_in_line(void);
int quote_find_next(const char_u *line, int col, int quote, const char_u *escape);
int quote_find_prev(const char_u *line, int col, int quote, const char_u *escape);
// 'showmatch': shows for a moment the match of the bracket c just typed.
void showmatch_flash_match(int c);
// The column where a line comment starts, MAXCOL when there is none.
int line_comment_column(const char_u *line);
// Word motions: WORD mode when bigword is set; FALSE when they cannot move.
int char_class_at_cursor(void);
int skip_class_chars(int cls, int dir);
int motion_word_forward(int32_t count, int bigword, int stop_at_eol);
int motion_word_backward(int32_t count, int bigword, int stop_at_start);
int motion_word_end_forward(int32_t count, int bigword, int stop_early, int stop_at_empty);
int motion_word_end_backward(int32_t count, int bigword, int stop_at_eol);
// Search patterns in the info file.
void search_infofile_write(FILE *fd);
// Reads one info-file line starting with "~", "/" or "&" ("~h"/"~H" too).
// With the reader (line being its line) a value in the long form is read
// from the next line; the caller reads the line after it.
void search_infofile_read_line(const char_u *line, int force, infofile_reader_rec *reader);
// Highlighting of the last search pattern while drawing.
void search_hl_begin(void);
void search_hl_end(void);
void search_hl_forget_last(void);
void search_hl_prepare_line(window_rec *wp, linenr_t lnum);
void search_hl_next_match(linenr_t lnum, colnr_t col, hl_pattern_rec *hp, window_rec *wp);
