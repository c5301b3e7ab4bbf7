// The state of the suggestion tree walk, shared by the walk and by the
// memo of the walks after a split (what was offered below a split is
// offered again from the memo when a later split starts alike).
#pragma once

#include "core.h"
#include "syntax/spellsug.h"

// The steps of one depth of the walk.
enum : uint8_t {
    walk_start, walk_no_prefix, walk_split_undo, walk_end_nul, walk_plain, walk_delete, walk_insert_prep,
    walk_insert, walk_swap, walk_unswap, walk_swap3, walk_unswap3, walk_unrotate_left, walk_unrotate_right,
    walk_rep_init, walk_rep, walk_rep_undo, walk_final
};

// prefix_depth values: no prefix; this depth walks the prefix tree.
constexpr uint8_t PFD_NOPREFIX = 255, PFD_PREFIXTREE = 254;
// walk_flags bits.
constexpr uint8_t TSF_PREFIXOK = 0x01, TSF_DIDSPLIT = 0x02, TSF_DIDDEL = 0x04;
// Returns to a lower depth between two interrupt polls.
constexpr int WALK_POLL_INTERVAL = 1000;
// Room for the proposed text: earlier split parts and the current word.
constexpr int PREWORD_MAX = SPELL_WORD_MAX * 3;

struct walk_entry_rec {
    uint8_t state;
    int16_t score;
    int16_t checked;   // the score the step to this depth was tested with
    uint32_t node;
    int16_t next_byte;
    uint8_t bad_index;
    uint8_t try_index;
    uint8_t good_length;
    uint8_t prefix_depth;
    uint8_t walk_flags;
    int16_t preword_length;
    uint8_t split_offset;
    uint8_t split_bad_index;
    uint8_t compound_count;
    uint8_t compound_split;
    int16_t saved_case;
    uint8_t deleted_index;
};

// One suggestion offered by the walk below a split.
struct split_offer_rec {
    uint32_t text;      // the text after the first part: offset in the memo's bytes
    int16_t replaced;   // bytes of the bad text it replaces
    int16_t score;      // its score less the score at the split
    int16_t needed;     // the highest score tested on its way, less the score at the split
    uint8_t mixed;      // the bad word was in mixed case there
};

// What the walk below one split offered, and what the split looked like.
struct split_record_rec {
    uint32_t hash;
    uint32_t key_text;       // the compound ids of the parts since the last
                             // split, then the bad word from the byte before
                             // the split: offset in bytes
    int16_t repextra;
    uint8_t bad_index;
    uint8_t try_ahead;       // bytes before edits may be tried again
    uint8_t compound_count;
    uint8_t compound_split;  // with the compound ids between them first in rest
    uint8_t last_good;       // the byte of the good word before the split
    uint8_t last_proposed;   // the byte of the proposed text before the split
    int16_t start_score;     // the score at the split the offers were found with
    uint8_t depth_used;      // depths and good-word bytes the walk below used
    uint8_t good_used;
    uint32_t banned_count;   // size of the banned table then
    int32_t first_offer;     // its offers in offers
    int32_t offer_count;
};

// Splits below a split that are recorded at the same time.
constexpr int SPLIT_NEST_MAX = 8;

// A walk below a split being recorded.
struct split_recording_rec {
    split_record_rec record;   // its key, start score and use of the buffers
    grow_array_rec offers;     // split_offer_rec, texts in the memo's bytes
    int depth;                 // the depth of the split entry
    int good_length;           // good-word and proposed-text lengths there
    int prefix_length;
    int limit_hits;            // refused steps then
    int spoilt;                // a ban or no memory: not kept
};

// The memo of one walk.
struct split_memo_rec {
    grow_array_rec records;  // split_record_rec
    grow_array_rec offers;   // split_offer_rec
    grow_array_rec bytes;    // texts of the offers and the keys, NUL-terminated
    int32_t *slots;          // open addressing over records: index + 1, or 0
    uint32_t slot_mask;
    split_recording_rec nest[SPLIT_NEST_MAX];
    int recording;           // how many of nest are in use, outermost first
    int limit_hits;          // steps refused for the size of the buffers
};

// What one walk shares between its steps.
struct walk_ctx_rec {
    suggestion_state_rec *su;
    spell_langp_rec *lpe;
    spell_lang_rec *lp;
    char_u *fword;   // the bad word, edited in place
    int soundfold;
    const spell_tree_rec *tree;   // the tree being walked now
    const spell_tree_rec *home;   // the tree words are found in
    walk_entry_rec stack[SPELL_WORD_MAX];
    int depth;
    int repextra;    // net length change of the REP edits in fword
    char_u tword[SPELL_WORD_MAX];
    char_u preword[PREWORD_MAX];
    char_u compflags[SPELL_WORD_MAX];
    split_memo_rec memo;
};

// --- the walk (spellwalk.cpp) ---
void walk_offer(walk_ctx_rec *w, const char_u *text, int replaced, int score, int mixed);

// --- the memo (spellsplit.cpp) ---
void split_memo_init(split_memo_rec *m);
void split_memo_free(split_memo_rec *m);
int split_memo_enter(walk_ctx_rec *w, const walk_entry_rec *np);
void split_memo_descended(walk_ctx_rec *w);
void split_memo_offer(walk_ctx_rec *w, const char_u *text, int replaced, int score, int mixed);
void split_memo_spoil(walk_ctx_rec *w);
void split_memo_left(walk_ctx_rec *w);
