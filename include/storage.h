// Public records of buffers, text storage and files.
#pragma once

#include "core.h"
#include "syntax.h"

// Number of buffer-local option slots (two of them unused).
constexpr int BUF_OPTION_COUNT = 68;

struct window_rec;
struct u_header_rec;
struct win_options_rec;
struct fold_array_rec;
struct fold_undo_rec;

// ---- Block file: numbered blocks of whole pages backed by the swap file ----

// Header of one block held in memory (or of a free range of the file).
// A large file has one for every 4 KB of its text: kept to 40 bytes, the
// heap's block of 48 for it (a singly linked bucket chain, the page count
// and the flags in one word).
struct bf_block_rec {
    bf_block_rec *next;       // towards the least recently used end; next free header
    bf_block_rec *prev;       // towards the most recently used end
    bf_block_rec *hash_next;  // bucket chain
    char_u *data;             // page_count * page_size bytes; NULL on the free list
    int32_t number;           // block number; negative: no place in the file yet
    uint32_t page_count : 24; // below BF_MAX_PAGES
    uint32_t flags : 8;       // BF_DIRTY, BF_LOCKED
};
// The most pages a block has.
constexpr uint32_t BF_MAX_PAGES = (1u << 24) - 1;

// One translation of a negative block number to its place in the file.
struct bf_trans_rec {
    bf_trans_rec *next;       // bucket chain
    int32_t old_number;       // negative
    int32_t new_number;       // positive
};

// Chain heads of a block file's hash: a power of two of buckets that grows
// with the entries, kept in segments of at most BF_HASH_SEGMENT heads so
// that growing never copies one large array.
constexpr uint32_t BF_HASH_SIZE = 64;        // buckets of a new table
constexpr uint32_t BF_HASH_SEGMENT = 4096;   // heads in one segment
struct bf_hash_rec {
    void ***segments;         // the segments of chain heads
    uint32_t mask;            // buckets - 1
    uint32_t entries;         // nodes in the chains
};

// One block file, owned by a buffer's line store.
struct bf_file_rec {
    char_u *name;             // swap file name, NULL when there is no file
    char_u *full_name;        // full path of name, NULL once moved into name
    int32_t handle;           // open file handle, -1 for none
    bf_block_rec *free_list;  // unused ranges of the file
    bf_block_rec *mru;        // head of the blocks held in memory
    bf_block_rec *lru;        // tail of that list
    uint32_t pages_cached;
    uint32_t cache_limit;
    bf_hash_rec block_hash;   // bf_block_rec by number
    bf_hash_rec trans_hash;   // bf_trans_rec by old number
    int32_t next_number;      // one past the highest page handed out
    int32_t last_negative;    // the next negative number
    int32_t negative_count;   // negative blocks alive plus unconsumed translations
    int32_t pages_in_file;
    uint32_t page_size;
    int16_t dirty;
    char_u *crypt_key;        // the key the text of data blocks is enciphered with on disk, NULL for none
    char_u crypt_salt[16];    // random per swap file, kept in block 0, makes every file's key stream its own
};

// ---- Line store: the tree of pointer and data blocks of one buffer ----

// One level of the path from the root to the locked data block.
struct ml_path_entry_rec {
    int32_t block_number;
    linenr_t low;             // first line covered by this pointer block
    linenr_t high;            // last line covered
    int32_t index;            // entry taken on the way down, -1 before one is chosen
};

// One run of lines of the byte-offset table.
struct ml_chunk_rec {
    int32_t lines;
    int64_t bytes;            // each line counts its length plus 1 (lines reach 2 GiB)
};
struct dict_rec;

// The line store of one buffer, embedded at the start of `buffer_rec`.
struct linestore_rec {
    linenr_t line_count;          // lines; at least 1 while a block file exists
    bf_file_rec *block_file;      // NULL while the buffer's text is not loaded
    uint16_t flags;               // 1 empty, 2 cached copy owned, 4 locked block dirty, 8 must get a place
    ml_path_entry_rec *path_stack;
    int32_t stack_top;
    int32_t stack_size;
    linenr_t cached_lnum;
    char_u *cached_line;
    bf_block_rec *locked_block;
    linenr_t locked_low;
    linenr_t locked_high;
    int32_t locked_lineadd;
    ml_chunk_rec *chunks;
    int32_t chunks_alloc;
    int32_t chunks_used;          // -1: the table was given up
    // Room of the changed cached line while it is room_line: its allocation
    // and its length, so that typing grows it in place.
    char_u *room_line;
    size_t room_cap;
    size_t room_len;
    // The room of a changed line written to the swap file while it was
    // typed into, kept for the next typed byte (any line it fits).
    char_u *spare_room;
    size_t spare_cap;
};

// Line-store flags.
constexpr uint16_t ML_EMPTY = 1;        // only the single empty line
constexpr uint16_t ML_LINE_DIRTY = 2;   // cached line is an owned, changed copy
constexpr uint16_t ML_LOCKED_DIRTY = 4; // locked block was changed
constexpr uint16_t ML_LOCKED_POS = 8;   // locked block must get a place in the file

// What a buffer remembers about one window (most recently used first).
struct buf_wininfo_rec {
    buf_wininfo_rec *next;
    buf_wininfo_rec *prev;
    window_rec *window;
    // the other entries naming the same window (its first_wininfo)
    buf_wininfo_rec *window_prev, *window_next;
    pos_rec position;         // remembered cursor (line and column)
    int16_t options_valid;    // the copies below are valid
    win_options_rec *win_options;   // the window-local options the buffer had there
    int16_t folds_touched;
    fold_array_rec *folds;    // its folds there
};

// Buffer flags.
constexpr uint16_t BF_RECOVERED = 0x001;  // restored from a swap file
constexpr uint16_t BF_CHECK_RO = 0x002;   // check 'readonly' when the file is read
constexpr uint16_t BF_NEVERLOADED = 0x004;
constexpr uint16_t BF_NOTEDITED = 0x008;  // the name changed since the file was read
constexpr uint16_t BF_NEW = 0x010;        // the file did not exist when loaded
constexpr uint16_t BF_NEW_W = 0x020;      // W13 was given for the new file
constexpr uint16_t BF_READERR = 0x040;
constexpr uint16_t BF_DUMMY = 0x080;
constexpr uint16_t BF_PRESERVED = 0x100;
constexpr uint16_t BF_READ_INTERRUPTED = 0x200;  // the load was interrupted: only a part is here

constexpr int BUF_CHANGE_LIST_SIZE = 100;
constexpr int BUF_LOCAL_OPTION_COUNT = 68;

// The last Visual area of a buffer.
struct visual_info_rec {
    pos_rec start;
    pos_rec end;
    int16_t mode;
    colnr_t curswant;
};

// One piece of a buffer's names it is filed under: the piece's key and the
// buffer's place in the piece's list (storage/bufnames.cpp).
struct name_gram_rec {
    uint32_t key;
    uint32_t place;
};

// One buffer: its text (line store), names, flags, marks, undo state,
// buffer-local options, syntax block and variables.
struct buffer_rec {
    linestore_rec line_store;
    buffer_rec *next;
    buffer_rec *prev;
    int32_t window_count;          // windows showing this buffer
    uint16_t flags;                // BF_ flags
    char_u *full_name;             // full path, NULL without a file
    char_u *short_name;            // as given or relative to the current directory
    char_u *display_name;          // for messages and lists
    int32_t number;                // buffer number
    int16_t modified;              // 'modified'
    int64_t changedtick;           // grows on every change; wide enough never to wrap
    int16_t bufwinleave_done;      // BufWinLeave was fired for it at exit
    int16_t bufwinleave_due;       // it was there when the exit began firing BufWinLeave
    int16_t writing;               // set while being written
    int16_t changed_valid;
    linenr_t changed_first;
    linenr_t changed_below;
    linenr_t changed_added;
    // the same for the syntax state caches of the buffer, until they follow
    // (before any parse, also one between a change and the next redraw)
    int16_t syn_changed_valid;
    linenr_t syn_changed_first;
    linenr_t syn_changed_below;
    linenr_t syn_changed_added;
    buf_wininfo_rec *window_memory;
    int32_t file_mtime;            // file time when last checked
    int32_t read_mtime;            // file time when read or written
    uint16_t file_size_low;        // file size modulo 65,536
    uint16_t file_mode;            // attribute word of the file
    pos_rec named_marks[26];
    visual_info_rec last_visual;
    int16_t visual_mode_eval;      // visualmode(): the last kind, until forgotten
    pos_rec last_cursor;
    pos_rec last_insert;
    pos_rec last_change;
    pos_rec *change_list;          // BUF_CHANGE_LIST_SIZE places, made with the first change
    int32_t change_list_len;
    int16_t new_change;
    uint8_t keyword_chars[32];
    void **local_mappings;         // 256 list heads, made with the first local mapping
    void *local_abbreviations;
    grow_array_rec local_user_cmds;
    pos_rec changed_start_mark;
    pos_rec changed_end_mark;
    int16_t marks_read;
    u_header_rec *undo_oldest;
    u_header_rec *undo_newest;
    u_header_rec *undo_current;
    int32_t undo_count;
    int16_t undo_synced;
    int32_t undo_seq_last;
    int32_t undo_seq_current;
    int32_t undo_time_current;
    char_u *uline_text;
    linenr_t uline_lnum;
    colnr_t uline_col;
    int16_t completion_scanned;

    // Buffer-local options.
    int32_t p_iminsert;
    int32_t p_imsearch;
    int16_t keymap_state;
    grow_array_rec keymap_entries;
    int16_t options_initialised;
    int32_t option_script_ids[BUF_LOCAL_OPTION_COUNT];
    int16_t p_autoindent, autoindent_paste_save;
    int16_t p_copyindent, p_binary;
    char_u *p_bufhidden, *p_buftype;
    int16_t p_buflisted, p_cindent;
    char_u *p_cinoptions, *p_cinkeys, *p_cinwords, *p_comments, *p_commentstring,
        *p_complete, *p_completefunc, *p_omnifunc;
    int16_t p_endofline, p_expandtab, expandtab_binary_save;
    char_u *p_fileformat, *p_filetype, *p_formatoptions, *p_formatlistpat;
    int16_t p_infercase;
    char_u *p_iskeyword, *p_define, *p_include, *p_includeexpr;
    uint32_t includeexpr_set_flags;
    char_u *p_indentexpr;
    uint32_t indentexpr_set_flags;
    char_u *p_indentkeys, *p_formatexpr;
    uint32_t formatexpr_set_flags;
    char_u *p_key, *p_keywordprg;
    int16_t p_lisp;
    char_u *p_matchpairs;
    int16_t p_modeline, modeline_binary_save, p_modifiable;
    char_u *p_nrformats;
    int16_t p_preserveindent;
    char_u *p_quoteescape;
    int16_t p_readonly;
    int32_t p_shiftwidth;
    int16_t p_smartindent;
    int32_t p_softtabstop, softtabstop_paste_save;
    char_u *p_suffixesadd;
    int16_t p_swapfile;
    int32_t p_synmaxcol;
    char_u *p_syntax;
    int32_t p_tabstop;
    int16_t p_textmode;
    int32_t p_textwidth, textwidth_binary_save, textwidth_paste_save, p_wrapmargin,
        wrapmargin_binary_save, wrapmargin_paste_save;
    char_u *p_keymap, *p_grepprg, *p_makeprg, *p_errorformat, *p_equalprg, *p_path;
    int16_t p_autoread;            // -1: the global value applies
    char_u *p_tags, *p_dictionary, *p_thesaurus;
    int16_t start_eol;             // 'endofline' when read or written
    int16_t start_fileformat;      // first letter of 'fileformat' then

    void *scope_item;
    dict_rec *scope_vars;          // b: variables
    int16_t swap_allowed;          // the store was created while a swap file was allowed
    int16_t ro_warned;             // W10 given
    int16_t is_help;
    int16_t spell_scratch;
    syn_block_rec syntax_block;    // the buffer's syntax definitions
    void *first_sign;
    // Its place in the table of buffers by full name (storage/bufindex.cpp).
    buffer_rec *name_next;         // the next buffer in the same slot
    uint32_t name_hash;            // of full_name when it was filed
    int16_t name_filed;            // it is in the table
    // Its buffer-local autocommand patterns (storage/autocmd.cpp), so that
    // wiping it out does not walk the patterns of every buffer.
    struct au_pattern_rec *au_first_local;
    // The pieces of its names it is filed under (storage/bufnames.cpp).
    name_gram_rec *name_grams;
    int32_t name_gram_count;
    int32_t hold_count;            // above 0: a running command holds it, it is not unloaded
    window_rec *first_showing;     // the windows showing it, in every tab page (win_set_buffer)
    int8_t jumps_name_it;          // every window's jump list may name it: its number was used before,
                                   // or jump_windows could not grow (changes then visit every window)
    window_rec **jump_windows;     // the windows whose jump list may name it (more may be listed)
    int32_t jump_window_count, jump_window_room;
};

// A mark that can name a file; also one jump-list entry.
struct filemark_rec {
    pos_rec position;
    int32_t fnum;       // buffer number; 0 while known only by name
    char_u *fname;      // allocated full name, or NULL
};

// One group of saved lines of an undo step.
struct u_entry_rec {
    u_entry_rec *next;        // the entry saved before this one
    linenr_t top;             // line above the saved lines
    linenr_t bot;             // line below them after the change; 0: the last line + 1
    linenr_t lcount;          // line count when bot is still to be computed
    linenr_t size;            // number of saved lines
    char_u **lines;           // owned copies of the saved lines; &one_line for one
    char_u *one_line;         // the array of a single saved line
};

// Flags of u_header_rec.flags.
constexpr int16_t UH_CHANGED = 1;   // the buffer was modified before the step
constexpr int16_t UH_EMPTY = 2;     // the buffer was empty before the step

// One undoable step; the steps of a buffer form a tree.
struct u_header_rec {
    u_header_rec *next;       // the older step
    u_header_rec *prev;       // the newer step
    u_header_rec *alt_next;   // next alternative branch
    u_header_rec *alt_prev;   // previous alternative
    int32_t seq;              // sequence number, from 1
    int64_t walk;             // visit mark of the tree walks
    u_entry_rec *entries;     // newest first
    u_entry_rec *getbot_entry; // entry whose bottom is still to be computed
    pos_rec cursor;           // cursor before the change
    int32_t cursor_vcol;      // virtual column with a column offset, else -1
    int16_t flags;            // UH_CHANGED, UH_EMPTY
    pos_rec named_marks[26];  // named marks before the step (line 0: not restored)
    visual_info_rec visual;   // last Visual area before the step
    fold_undo_rec *folds;     // manual folds of the buffer's windows before the step
    int32_t time;             // seconds of the system clock
};
