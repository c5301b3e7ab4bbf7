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
