// Tags files, the tag stack and the jump to a tag; the help command and
// help tags; the preview window.
#pragma once

#include "excmd.h"
#include "pattern.h"

struct tv_rec;
struct list_rec;

// Flags of tag_search_files.
constexpr int TAG_HELP = 0x01;        // only help tags
constexpr int TAG_NAMES = 0x02;       // only the tag names
constexpr int TAG_REGEXP = 0x04;      // the name is a pattern
constexpr int TAG_NOIC = 0x08;        // case is ignored only with 'ignorecase'
constexpr int TAG_VERBOSE = 0x20;     // report a missing tags file
constexpr int TAG_INS_COMP = 0x40;    // poll typed keys while completing
constexpr int TAG_KEEP_LANG = 0x80;   // keep the help language of the current help file

// Minimum counts meaning "every match".
constexpr int TAG_MANY = INT32_MAX;
constexpr int TAG_MANY_STOP = 200;

// Match classes: static / global in the current / another file, +4 when
// only case folding matched, +8 when only the pattern matched.
constexpr int TAG_CLASS_COUNT = 16;
constexpr int TAG_CLASS_IC = 4;
constexpr int TAG_CLASS_RE = 8;

// Command kinds of tag_jump_with_stack.
constexpr int TAGCMD_NEW = 1;
constexpr int TAGCMD_POP = 2;
constexpr int TAGCMD_NEXT = 3;
constexpr int TAGCMD_PREV = 4;
constexpr int TAGCMD_FIRST = 5;
constexpr int TAGCMD_LAST = 6;
constexpr int TAGCMD_SELECT = 7;
constexpr int TAGCMD_HELP = 8;
constexpr int TAGCMD_JUMP = 9;
constexpr int TAGCMD_LOCLIST = 11;

// Entries of a window's tag stack.
constexpr int TAG_STACK_SIZE = 20;

// The parts of one match record.
struct tag_parts_rec {
    char_u *name_start, *name_end;
    char_u *file_start, *file_end;
    char_u *cmd_start;
    char_u *extra_marker;   // ";\"" after the command, or NULL
    char_u *tags_file;      // the tags file the match came from
    int16_t from_emacs;
    char_u *kind_start, *kind_end;   // kind_start NULL: no kind
    char_u *line_start;     // the line; not name_start for "file:name"
};

// The searched name.
struct tag_pattern_rec {
    char_u *text;
    int text_len;
    char_u *fixed_part;
    int fixed_len;
    regmatch_rec match;
};

// Searches every tags file for pat; 1 done (maybe nothing found), 0 stopped
// by an error or an interrupt (no matches then).  The records are the
// caller's (tag_free_matches).
int tag_search_files(int flags, int mincount, const char_u *curfname, const char_u *pat, int *num_matches,
                     char_u ***matches);
void tag_free_matches(int count, char_u **matches);
// The match class stored in a normal match record.
int tag_match_class(const char_u *record);
// Splits a normal match record; FAIL for a line the tag reader refuses.
int tag_match_split(char_u *record, tag_parts_rec *tp);
int tag_is_static(tag_parts_rec *tp);
// Skips a tag command; *has_extra is set when ";\"" follows.
char_u *tag_skip_command(char_u *p, int *has_extra);
// The full name of a tag's file, in new memory (NULL when out of memory).
char_u *tag_file_full_name(const char_u *fname, const char_u *tag_fname, int expand);
// taglist(): appends a Dictionary ("name", "filename", "cmd", "kind",
// "static" and the extra fields) for every tag matching the pattern; 0 when
// stopped by an error or out of memory.
int tag_list_to_script(const char_u *pat, list_rec *l);
// tagfiles(): appends the name of every tags file a search reads, in order.
void tag_files_to_script(list_rec *l);
// Completion of tag names; matches in new memory.
int tag_complete_names(int names_only, const char_u *pat, int *num_matches, char_u ***matches);

// The tag stack (tag_jump_with_stack always returns 0).
int tag_jump_with_stack(int kind, int count, int forceit, int verbose, const char_u *name);
void ex_tags(excmd_arg_rec *eap);
void tag_free_last_name(void);
// The jump to one match: 1 done, 0 failed, 99 its file does not exist.
int tag_jump_to_match(char_u *record, int forceit, int keep_help);
// What the tag jumps remember between commands.
struct tags_state_rec {
    char_u *tag_nofile_name = nullptr;   // the file of the last tag whose file did not exist
    // Preview and split forms of the tag and include commands.
    int32_t split_postponed_size = 0;    // not 0: the preview window's height
    int32_t split_postponed = 0;         // -1 or a size: split first
    int32_t split_postponed_flags = 0;   // the split flags for that split
};
extern tags_state_rec tags_state;

// Puts every member of tags_state back to its start-up value (the file
// name is not freed: it may be a constant): for a clean start.
void tags_state_reset(void);

// The Ex front ends.
void ex_tag_variants(excmd_arg_rec *eap);
void ex_split_tag(excmd_arg_rec *eap);
void ex_preview_tag_variants(excmd_arg_rec *eap);
void ex_find_in_includes(excmd_arg_rec *eap);
void ex_psearch(excmd_arg_rec *eap);
void ex_checkpath(excmd_arg_rec *eap);

// Help.
void ex_help(excmd_arg_rec *eap);
void ex_helptags(excmd_arg_rec *eap);
void ex_exusage(excmd_arg_rec *eap);
void ex_qousage(excmd_arg_rec *eap);
int help_tag_lookup(int keep_lang, const char_u *text, int *num_matches, char_u ***matches);
char_u *help_split_language(char_u *text);
int help_match_score(int offset, int case_differed, const char_u *name);
void help_buffer_prepare(void);
