// Spelling suggestions: sound folding, similarity scores and their costs,
// the suggestion engine with its tree walk, and what the user sees of it
// (z=, :spellrepall, 'spellsuggest', spellsuggest(), soundfold()).
#pragma once

#include "core.h"
#include "syntax/spell.h"

struct excmd_arg_rec;

// Edit costs shared by all suggestion code (lower is better).
constexpr int SUG_COST_DELETE = 94;
constexpr int SUG_COST_INSERT = 96;
constexpr int SUG_COST_SUBSTITUTE = 93;
constexpr int SUG_COST_SIMILAR = 33;
constexpr int SUG_COST_CASE = 52;
constexpr int SUG_COST_SWAP = 75;
constexpr int SUG_COST_SWAP3 = 110;
constexpr int SUG_COST_REPLACE = 65;
constexpr int SUG_COST_DELETE_DOUBLE = 66;
constexpr int SUG_COST_INSERT_DOUBLE = 67;
constexpr int SUG_COST_SPLIT = 149;
constexpr int SUG_COST_SPLIT_NOSPLIT = 249;
constexpr int SUG_COST_REGION = 200;
constexpr int SUG_COST_RARE = 180;
constexpr int SUG_COST_NONWORD = 103;
constexpr int SUG_COST_FROM_FILE = 30;
constexpr int SUG_COST_BIG = 288;
constexpr int SUG_LIMIT_INITIAL = 350;
constexpr int SUG_LIMIT_SOUND_1 = 200;
constexpr int SUG_LIMIT_SOUND_2 = 300;
constexpr int SUG_LIMIT_SOUND_3 = 400;
constexpr int SUG_SCORE_TOO_FAR = 999999;

// --- sound folding and scores ---
void sound_fold(spell_lang_rec *lp, const char_u *word, int folded, char_u *out);
char_u *spell_sound_fold_word(const char_u *word);
void spell_set_map(spell_lang_rec *lp, const char_u *map);
int map_chars_similar(spell_lang_rec *lp, int c1, int c2);
int sound_distance(const char_u *goodsound, const char_u *badsound);
int edit_distance(spell_lang_rec *lp, const char_u *bad, const char_u *good);
int edit_distance_limited(spell_lang_rec *lp, const char_u *bad, const char_u *good, int limit);

// --- the suggestion engine ---

// One candidate replacement.
struct suggestion_rec {
    char_u *word;            // the suggested text (owned)
    int16_t word_length;     // its length and that of the bad text it
    int16_t replaced_length; // replaces, both without their common tail
    int32_t score;           // for sorting, lower is better
    int32_t sound_score;     // breaks ties
    int16_t sound_list_scored;
    int16_t sound_scored;
    spell_lang_rec *language;
};

// One run of the engine.
struct suggestion_state_rec {
    grow_array_rec suggestions;       // suggestion_rec
    int16_t max_count;
    int16_t max_score;
    int16_t max_sound_score;
    grow_array_rec sound_suggestions; // suggestion_rec, scored by sound only
    const char_u *bad_text;
    int16_t bad_length;
    int16_t bad_case;
    char_u bad_word[SPELL_WORD_MAX];
    char_u folded_bad_word[SPELL_WORD_MAX];
    char_u sound_bad_word[SPELL_WORD_MAX];
    hash_table_rec banned;
    spell_lang_rec *sound_language;
};

// The 'spellsuggest' method flags and number.
constexpr int SPS_BEST = 1, SPS_FAST = 2, SPS_DOUBLE = 4;
// Derived from 'spellsuggest' by its setter and read by the suggestion code.
extern int16_t spellsuggest_flags;
extern int16_t spellsuggest_limit;

void suggestions_find(const char_u *badptr, int badlen, suggestion_state_rec *su, int maxcount, int banbadword,
                      int need_cap, int interactive);
void suggestions_free(suggestion_state_rec *su);
int candidate_add(suggestion_state_rec *su, grow_array_rec *list, const char_u *word, int badlen, int score,
                  int sound_score, int sound_scored, spell_lang_rec *lp, int against_sound);
void candidate_ban(suggestion_state_rec *su, const char_u *word);
void candidates_test(suggestion_state_rec *su, grow_array_rec *list);
int candidates_cleanup(grow_array_rec *list, int limit, int keep);
int candidates_clean_count(const suggestion_state_rec *su);
void add_sound_suggest(suggestion_state_rec *su, const char_u *sound_word, int sound_score, spell_langp_rec *lpe);

// --- the tree walk ---
void suggestion_walk(suggestion_state_rec *su, spell_langp_rec *lpe, char_u *fword, int soundfold);
void keep_case_lookup(spell_lang_rec *lp, const char_u *fword, char_u *kword);
void word_case_apply(const char_u *word, char_u *out, uint32_t flags);

// --- what the user sees ---
int spell_parse_spellsuggest(void);
void spell_suggest_interactive(int count);
void ex_spellrepall(excmd_arg_rec *eap);
int spell_collect_suggestions(grow_array_rec *out, const char_u *word, int maxcount, int need_cap, int interactive);
int capital_needed_at(linenr_t lnum, colnr_t col);
colnr_t spell_completion_start_col(colnr_t col);
void spell_completion_check_capital(colnr_t col);
int spell_completion_matches(const char_u *word, grow_array_rec *out);

// --- the suggestion file ---
int sug_number_encode(uint32_t value, char_u *out);
uint32_t sug_number_decode(const char_u **pp);
void tree_store_word_counts(spell_tree_rec *t);
int32_t sound_word_number(spell_lang_rec *lp, const char_u *word);
int64_t spell_word_by_number(spell_lang_rec *lp, uint32_t nr, char_u *word);
buffer_rec *spell_scratch_buffer_new(void);
void spell_scratch_buffer_free(buffer_rec *buf);
void spell_sound_done_clear(spell_lang_rec *lp);
void sug_files_load(void);
struct mkspell_state_rec;
void sug_file_make(mkspell_state_rec *state, const char_u *fname);
