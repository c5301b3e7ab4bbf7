// Reading the word inputs of ":mkspell": dictionary files (.dic) whose
// words carry affix flags, with every derived word formed from the affix
// file, and plain word lists with their marks and region settings.
#include <cstdio>
#include <cstring>

#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "pattern/regexp.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

// Condition bits passed down while affixes are applied.
constexpr int CONDIT_COMBINE = 0x01;
// Set once an applied entry carries the circumfix flag. The next affix must then carry it too;
// without this bit, a second affix that has it is skipped.
constexpr int CONDIT_CFIX = 0x02;
// Lets the flags of an applied entry bring in a further suffix. It is cleared for the suffix that
// follows another suffix, which bounds the recursion.
constexpr int CONDIT_SUF = 0x04;
// Set when the word already has an affix. The circumfix match needs it, so a first affix with the
// circumfix flag still gets through.
constexpr int CONDIT_AFF = 0x08;

// Progress is shown after this many tree insertions.
constexpr int PROGRESS_INTERVAL = 10000;

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static size_t slen(const char_u *s) { return std::strlen(cs(s)); }


// The word flags a flag list gives.
static int affix_word_flags(const affix_file_rec *aff, const char_u *list)
{
    // The bits are collected one by one, so a list may give several. A flag value of 0 in aff
    // counts as undefined and is not looked up.
    int flags = 0;
    if (list == nullptr)
        return 0;
    int t = aff->flag_type;
    if (aff->keepcase_flag != 0 && affix_flag_in_list(t, aff->keepcase_flag, list))
        flags |= SPELL_WF_KEEPCAP | SPELL_WF_FIXCAP;
    if (aff->rare_flag != 0 && affix_flag_in_list(t, aff->rare_flag, list))
        flags |= SPELL_WF_RARE;
    if (aff->bad_flag != 0 && affix_flag_in_list(t, aff->bad_flag, list))
        flags |= SPELL_WF_BANNED;
    if (aff->needcompound_flag != 0 && affix_flag_in_list(t, aff->needcompound_flag, list))
        flags |= SPELL_WF_NEEDCOMP;
    if (aff->compoundroot_flag != 0 && affix_flag_in_list(t, aff->compoundroot_flag, list))
        flags |= SPELL_WF_COMPROOT;
    if (aff->nosuggest_flag != 0 && affix_flag_in_list(t, aff->nosuggest_flag, list))
        flags |= SPELL_WF_NOSUGGEST;
    return flags;
}

// Calls fn with the text of each flag of a list (at most AFFIX_NAME_MAX
// bytes) and appends the id it returns (0: none) to out, which has room
// for SPELL_WORD_MAX bytes and holds *len already. Returns the ids added.
static int collect_ids(const affix_file_rec *aff, const char_u *list, char_u *out, int *len, int is_prefix)
{
    // affix_get_flag moves p past one flag, so start and p bound its text, which is the lookup
    // key. The ids are appended behind what out already holds; this lets a caller put prefix ids
    // first and compound ids after them in one buffer.
    int added = 0;
    const char_u *p = list;
    while (p != nullptr && *p != '\0') {
        const char_u *start = p;
        int flag = affix_get_flag(aff->flag_type, &p);
        size_t n = static_cast<size_t>(p - start);
        if (flag != 0 && n <= AFFIX_NAME_MAX) {
            char_u key[AFFIX_NAME_MAX + 1];
            std::memcpy(key, start, n);
            key[n] = '\0';
            const hash_table_rec *ht = is_prefix ? &aff->prefixes : &aff->compound_ids;
            hash_item_rec *hi = hash_find_key(const_cast<hash_table_rec *>(ht), key);
            int id = 0;
            // The table holds a pointer to the key text inside its record, so the key pointer is
            // cast back to the record. Which type is right depends on the table chosen above.
            if (!hash_item_is_empty(hi))
                id = is_prefix ? reinterpret_cast<affix_header_rec *>(hi->key)->new_id
                               : reinterpret_cast<compound_item_rec *>(hi->key)->new_id;
            // One byte stays reserved for the NUL written after the loop; ids beyond that are
            // dropped.
            if (id != 0 && *len < SPELL_WORD_MAX - 1) {
                out[(*len)++] = static_cast<char_u>(id);
                ++added;
            }
        }
        // Numeric flags are separated by commas, which must be stepped over before the next flag
        // is read.
        if (aff->flag_type == AFT_NUM && *p == ',')
            ++p;
    }
    out[*len] = '\0';
    return added;
}

// Appends the bytes of add that are not among the first from..to of out.
static void append_missing(char_u *out, int *len, const char_u *add, int count, int from)
{
    // The search runs up to the current *len, so a byte appended in this call also counts as
    // present. With out "AB", add "BC" and from 0, B is found and C is appended, giving "ABC".
    for (int i = 0; i < count; ++i) {
        int present = 0;
        for (int j = from; j < *len; ++j)
            if (out[j] == add[i])
                present = 1;
        if (!present && *len < SPELL_WORD_MAX - 1)
            out[(*len)++] = add[i];
    }
    out[*len] = '\0';
}

// One application of affixes (see spell_store_affixed_words).
struct affix_apply_rec {
    // Both stay the same through the whole recursion; what changes per level is passed as
    // arguments.
    mkspell_state_rec *state;
    affix_file_rec *aff;
};

// Applies the affixes of one table whose flags are in flag_list to word and
// stores the results; 1, or 0 when a store failed.
static int spell_store_affixed_words(affix_apply_rec *ap, const char_u *word, const char_u *flag_list,
                                     hash_table_rec *table, hash_table_rec *other, int condit, int flags,
                                     const char_u *ids, int pfx_len)
{
    // Each matching entry builds one new word, stores it, and then calls this function again with
    // that word for the affixes that may follow. The table passed decides between prefix and
    // suffix. The other table is given only when suffixes are applied first, so that prefixes can
    // be put before the suffixed word; prefix calls get nullptr and do not bounce back. Flags and
    // ids gathered so far are handed down, and a failed store is remembered while the remaining
    // entries are still tried.
    mkspell_state_rec *state = ap->state;
    affix_file_rec *aff = ap->aff;
    int is_prefix = table == &aff->prefixes;
    int ok = 1;
    size_t wlen = slen(word);
    // Counts the used slots still to be visited, since empty ones lie between them. The table must
    // not change during the walk.
    uint32_t todo = table->used;
    for (hash_item_rec *hi = table->array; todo > 0 && !interrupt_flag; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        auto *ah = reinterpret_cast<affix_header_rec *>(hi->key);
        if (!affix_flag_in_list(aff->flag_type, ah->flag, flag_list))
            continue;
        // The word already has an affix, so only affixes that allow combining may join it.
        if ((condit & CONDIT_COMBINE) && !ah->combine)
            continue;
        for (affix_entry_rec *ae = ah->entries; ae != nullptr; ae = ae->next) {
            // A postponed prefix that chops nothing and has no flags of its own is not expanded
            // into words; its id goes along with the word instead, through collect_ids.
            if (is_prefix && aff->postpone_prefixes && other == nullptr && ae->chop == nullptr && ae->flags == nullptr)
                continue;
            size_t chop_len = ae->chop == nullptr ? 0 : slen(ae->chop);
            // At least one byte of the word has to remain after chopping.
            if (chop_len >= wlen)
                continue;
            // The condition is matched against the word as it was before chopping.
            if (ae->condition_prog != nullptr) {
                regmatch_rec rm{};
                rm.prog = ae->condition_prog;
                rm.ignore_case = 0;
                if (!regex_match_in_string(&rm, word, 0))
                    continue;
            }
            int has_cfix = (condit & CONDIT_AFF) && ae->flags != nullptr && aff->circumfix_flag != 0
                           && affix_flag_in_list(aff->flag_type, aff->circumfix_flag, ae->flags);
            // Both halves of a circumfix must go together: after a first affix with the flag only
            // entries that have it pass, and after one without it only entries that lack it.
            if (has_cfix != ((condit & CONDIT_CFIX) != 0))
                continue;

            size_t add_len = ae->add == nullptr ? 0 : slen(ae->add);
            // The sum leaves out the NUL, so it must stay below the buffer size. For "happy" with
            // chop "y" and add "iness" it is 5 - 1 + 5 = 9, the length of "happiness".
            if (wlen - chop_len + add_len >= SPELL_WORD_MAX)
                continue;  // would not fit a word buffer
            char_u newword[SPELL_WORD_MAX];
            if (is_prefix) {
                if (add_len > 0)
                    std::memcpy(newword, ae->add, add_len);
                // A prefix chops from the front of the word; the extra byte copied is the word's
                // NUL.
                std::memcpy(newword + add_len, word + chop_len, wlen - chop_len + 1);
            } else {
                std::memcpy(newword, word, wlen - chop_len);
                if (add_len > 0)
                    std::memcpy(newword + wlen - chop_len, ae->add, add_len);
                newword[wlen - chop_len + add_len] = '\0';
            }

            int use_flags = flags;
            // A private copy for this entry, because the ids are rebuilt or cut below while the
            // caller's list must stay intact for the next entry.
            char_u use_ids[SPELL_WORD_MAX];
            int ids_len = static_cast<int>(slen(ids));
            std::memcpy(use_ids, ids, static_cast<size_t>(ids_len) + 1);
            int use_pfx_len = pfx_len;
            int need_affix = 0;
            // Whatever is added after this entry is a second affix, so it must combine and is
            // subject to the circumfix match.
            int use_condit = condit | CONDIT_COMBINE | CONDIT_AFF;
            if (ae->flags != nullptr) {
                use_flags |= affix_word_flags(aff, ae->flags);
                if (aff->needaffix_flag != 0 && affix_flag_in_list(aff->flag_type, aff->needaffix_flag, ae->flags))
                    need_affix = 1;
                if (aff->circumfix_flag != 0 && affix_flag_in_list(aff->flag_type, aff->circumfix_flag, ae->flags)) {
                    use_condit |= CONDIT_CFIX;
                    // Only the first half of the circumfix is in place, so the word is stored as
                    // one that still needs an affix. When the second half is applied the bit is
                    // already in condit and this is skipped.
                    if (!(condit & CONDIT_CFIX))
                        need_affix = 1;
                }
                // Rebuilds the list as prefix ids followed by compound ids, each part starting
                // with the entry's own ids and then taking the inherited ones it lacks.
                // use_pfx_len marks the border. The second append searches from there, so an equal
                // byte among the prefix ids does not hide a compound id.
                if (aff->postpone_prefixes || state->compound_flags != nullptr) {
                    int len = 0;
                    if (aff->postpone_prefixes)
                        collect_ids(aff, ae->flags, use_ids, &len, 1);
                    append_missing(use_ids, &len, ids, pfx_len, 0);
                    use_pfx_len = len;
                    if (state->compound_flags != nullptr) {
                        collect_ids(aff, ae->flags, use_ids, &len, 0);
                        append_missing(use_ids, &len, ids + pfx_len, ids_len - pfx_len, use_pfx_len);
                    }
                }
            }
            // Cutting at the border drops the compound ids and keeps the prefix ids.
            if (ae->compound_forbid)
                use_ids[use_pfx_len] = '\0';
            char_u *store_ids = use_ids;
            if (state->prefix_root->sibling != nullptr) {
                use_flags |= SPELL_WF_HAS_AFF;
                // An affix that does not combine can't take a prefix either, so the list passed on
                // starts behind the prefix ids. With ids "PQc" and a prefix length of 2, "c" is
                // left and the length becomes 0.
                if (!ah->combine) {
                    size_t have = slen(use_ids);
                    store_ids = use_ids + (static_cast<size_t>(use_pfx_len) < have ? use_pfx_len : have);
                    use_pfx_len = 0;
                }
            }
            // The bit is added to use_flags, so words built further from this one inherit the
            // restriction.
            if (state->compound_flags != nullptr && !ae->compound_permit)
                use_flags |= is_prefix ? SPELL_WF_NOCOMPBEF : SPELL_WF_NOCOMPAFT;

            if (!store_in_trees(state, newword, use_flags, state->region_mask, store_ids, need_affix))
                ok = 0;

            // Suffixes named by the entry's own flags go onto the new word. After a suffix
            // CONDIT_SUF is removed, so this step is not repeated from there; after a prefix it
            // stays, which allows one more suffix level.
            if ((condit & CONDIT_SUF) && ae->flags != nullptr
                && !spell_store_affixed_words(ap, newword, ae->flags, &aff->suffixes, other,
                                              is_prefix ? use_condit : use_condit & ~CONDIT_SUF, use_flags, store_ids,
                                              use_pfx_len))
                ok = 0;
            // Puts prefixes before the suffixed word, first those from the flags the word came
            // with, then those the suffix entry brings itself.
            if (!is_prefix && other != nullptr && ah->combine) {
                if (!spell_store_affixed_words(ap, newword, flag_list, other, nullptr, use_condit, use_flags,
                                               store_ids, use_pfx_len))
                    ok = 0;
                if (ae->flags != nullptr
                    && !spell_store_affixed_words(ap, newword, ae->flags, other, nullptr, use_condit, use_flags,
                                                  store_ids, use_pfx_len))
                    ok = 0;
            }
        }
    }
    return ok;
}

// Shows "line, word" progress on a line the next message overwrites.
static void show_progress(mkspell_state_rec *state, int lnum, const char_u *word)
{
    // Besides verbose mode this needs the count to have passed the interval; it is then set back
    // to 0 to start a new one.
    if (!state->verbose || state->progress_count <= PROGRESS_INTERVAL)
        return;
    state->progress_count = 0;
    // The fixed text and two numbers of at most 11 characters take 37 bytes, so the 60 extra leave
    // room beside a full line.
    char buf[SPELL_LIST_LINE_MAX + 60];
    std::snprintf(buf, sizeof buf, "line %6d, word %6d - %s", lnum,
                  static_cast<int>(state->fold_word_count + state->keep_word_count), cs(word));
    mkspell_message_overwritten(reinterpret_cast<const char_u *>(buf));
}

// Reads a line, splits off its flags, stores the bare word and then its affixed forms. Returns 0
// when the file can't be opened, a copy can't be made or a store fails. An interrupt only ends the
// loop and leaves the result as it was.
int dictionary_read(mkspell_state_rec *state, const char_u *fname, affix_file_rec *aff)
{
    FILE *fd = spell_open_input(state, fname, "dictionary file");
    if (fd == nullptr)
        return 0;
    // One above the interval, so that the first word already shows progress in verbose mode.
    state->progress_count = PROGRESS_INTERVAL + 1;

    hash_table_rec words;
    hash_setup(&words);
    affix_apply_rec ap{state, aff};
    int ok = 1;
    int lnum = 0;
    int duplicates = 0;
    int non_ascii = 0;
    char_u line[SPELL_LIST_LINE_MAX + 1];
    while (!interrupt_flag && spell_read_line(fd, line, sizeof line)) {
        ++lnum;
        // The first line is taken as the word count and not stored as a word, even when the check
        // below complains.
        if (lnum == 1) {
            const char_u *p = line;
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p < '0' || *p > '9')
                emsg_show_str("E760: No word count in %s", cs(fname));
            continue;
        }
        if (line[0] == '#' || line[0] == '/')
            continue;
        if (spell_trim_line(line) == 0)
            continue;
        char_u *flag_list = nullptr;
        for (char_u *p = line; *p != '\0'; ++p) {
            // Removing the backslash moves the escaped character to p, and the loop then steps
            // over it, so it can't end the word. The line "a\/b/XY" gives the word "a/b" and the
            // flags "XY".
            if (*p == '\\' && (p[1] == '\\' || p[1] == '/')) {
                std::memmove(p, p + 1, slen(p + 1) + 1);
            } else if (*p == '/') {
                *p = '\0';
                flag_list = p + 1;
                break;
            }
        }
        // Tested after the split, so only the word itself counts and not its flags.
        if (state->ascii_only && text_has_high_bytes(line)) {
            ++non_ascii;
            continue;
        }
        if (slen(line) >= SPELL_WORD_MAX)
            continue;  // no word buffer holds it
        show_progress(state, lnum, line);

        // The line buffer is reused for the next line, while the table of seen words keeps
        // pointing at this text.
        char_u *dw = spell_block_strdup(state, line);
        if (dw == nullptr) {
            ok = 0;
            break;
        }
        hash_item_rec *hi = hash_find_key(&words, dw);
        // A duplicate is only reported: it is still stored below, since it may carry other flags.
        // Without p_verbose just the first one is named, and the total follows at the end.
        if (!hash_item_is_empty(hi)) {
            if (p_verbose > 0)
                spell_msg("Duplicate word in %s line %d: %s", cs(fname), lnum, cs(dw));
            else if (duplicates == 0)
                spell_msg("First duplicate word in %s line %d: %s", cs(fname), lnum, cs(dw));
            ++duplicates;
        } else {
            hash_add(&words, dw);
        }

        int flags = 0;
        int need_affix = 0;
        char_u ids[SPELL_WORD_MAX];
        ids[0] = '\0';
        int ids_len = 0;
        int pfx_len = 0;
        if (flag_list != nullptr) {
            flags = affix_word_flags(aff, flag_list);
            if (aff->needaffix_flag != 0 && affix_flag_in_list(aff->flag_type, aff->needaffix_flag, flag_list))
                need_affix = 1;
            // Prefix ids must come first, because pfx_len is the border that
            // spell_store_affixed_words relies on. Without postponed prefixes it stays 0.
            if (aff->postpone_prefixes)
                pfx_len = collect_ids(aff, flag_list, ids, &ids_len, 1);
            if (state->compound_flags != nullptr)
                collect_ids(aff, flag_list, ids, &ids_len, 0);
        }
        if (!store_in_trees(state, dw, flags, state->region_mask, ids, need_affix)) {
            ok = 0;
            break;
        }
        // Two passes cover the combinations. For "do" with a combining suffix "er" and a combining
        // prefix "un" that is not postponed, the first gives "doer" and "undoer", the second
        // "undo".
        if (flag_list != nullptr) {
            if (!spell_store_affixed_words(&ap, dw, flag_list, &aff->suffixes, &aff->prefixes, CONDIT_SUF, flags, ids,
                                           pfx_len)
                || !spell_store_affixed_words(&ap, dw, flag_list, &aff->prefixes, nullptr, CONDIT_SUF, flags, ids,
                                              pfx_len)) {
                ok = 0;
                break;
            }
        }
    }
    if (duplicates > 0)
        spell_msg("%d duplicate word(s) in %s", duplicates, cs(fname));
    if (state->ascii_only && non_ascii > 0)
        spell_msg("Ignored %d word(s) with non-ASCII characters in %s", non_ascii, cs(fname));
    // Errors inside the loop use break rather than return, so that the table and the file are
    // released here in every case.
    hash_free_array(&words);
    std::fclose(fd);
    return ok;
}

// The marks after "/" in a word-list line; updates *flags and *regions.
static void word_list_marks(mkspell_state_rec *state, const char_u *marks, int *flags, int *regions,
                            const char_u *fname, int lnum)
{
    // Without digits the word keeps the regions passed in. The first digit clears them and each
    // digit then adds its own bit: "13" with three regions changes 7 into 1 | 4 = 5.
    int first_digit = 1;
    for (const char_u *p = marks; *p != '\0'; ++p) {
        if (*p == '=') {
            *flags |= SPELL_WF_KEEPCAP | SPELL_WF_FIXCAP;
        } else if (*p == '!') {
            *flags |= SPELL_WF_BANNED;
        } else if (*p == '?') {
            *flags |= SPELL_WF_RARE;
        } else if (*p >= '0' && *p <= '9') {
            if (first_digit) {
                *regions = 0;
                first_digit = 0;
            }
            int d = *p - '0';
            // An invalid region or an unknown mark ends the scan, but marks already handled stay
            // in effect and the caller still stores the word.
            if (d > state->region_count) {
                spell_msg("Invalid region nr in %s line %d: %s", cs(fname), lnum, cs(p));
                break;
            }
            if (d > 0) {
                *regions |= 1 << (d - 1);
                *flags |= SPELL_WF_REGION;
            }
        } else {
            spell_msg("Unrecognized flags in %s line %d: %s", cs(fname), lnum, cs(p));
            break;
        }
    }
}

// Unlike dictionary_read this forms no derived words: each line gives one word with its marks.
// Lines starting with "/" are settings, and a /regions= line affects only the words after it,
// because the default mask is read anew for each word.
int word_list_read(mkspell_state_rec *state, const char_u *fname)
{
    FILE *fd = spell_open_input(state, fname, "word file");
    if (fd == nullptr)
        return 0;

    int ok = 1;
    int lnum = 0;
    int did_word = 0;
    int non_ascii = 0;
    char_u line[SPELL_LIST_LINE_MAX + 1];
    while (!interrupt_flag && spell_read_line(fd, line, sizeof line)) {
        ++lnum;
        if (line[0] == '#')
            continue;
        if (spell_trim_line(line) == 0)
            continue;
        if (line[0] == '/') {
            // The test of the byte after "=" sends a setting without a value to the "line ignored"
            // message.
            if (std::strncmp(cs(line), "/encoding=", 10) == 0 && line[10] != '\0') {
                if (did_word)
                    spell_msg("/encoding= line after word ignored in %s line %d: %s", cs(fname), lnum, cs(line));
                else
                    spell_msg("Conversion in %s not supported", cs(fname));
            } else if (std::strncmp(cs(line), "/regions=", 9) == 0 && line[9] != '\0') {
                if (state->region_count > 1)
                    spell_msg("Duplicate /regions= line ignored in %s line %d: %s", cs(fname), lnum, cs(line));
                else if (slen(line + 9) > 16)
                    spell_msg("Too many regions in %s line %d: %s", cs(fname), lnum, cs(line));
                else {
                    size_t len = slen(line + 9);
                    // Names are two bytes each and region n owns bit n - 1. "usgbau" has 6 bytes,
                    // which gives 3 regions and the mask (1 << 3) - 1 = 7.
                    state->region_count = static_cast<int16_t>(len / 2);
                    std::memcpy(state->region_names, line + 9, len + 1);
                    state->region_mask = static_cast<uint16_t>((1 << state->region_count) - 1);
                }
            } else {
                spell_msg("/ line ignored in %s line %d: %s", cs(fname), lnum, cs(line));
            }
            continue;
        }
        int flags = 0;
        // A word without region digits belongs to every region known so far.
        int regions = state->region_mask;
        // The first slash ends the word; there is no backslash escape here as there is in
        // dictionary files.
        char_u *slash = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(line), '/'));
        if (slash != nullptr) {
            *slash = '\0';
            word_list_marks(state, slash + 1, &flags, &regions, fname, lnum);
        }
        did_word = 1;
        if (state->ascii_only && text_has_high_bytes(line)) {
            ++non_ascii;
            continue;
        }
        if (slen(line) >= SPELL_WORD_MAX)
            continue;  // no word buffer holds it
        // Plain lists know no affix flags, so there are no ids and no need for an affix.
        if (!store_in_trees(state, line, flags, regions, nullptr, 0)) {
            ok = 0;
            break;
        }
    }
    if (state->ascii_only && non_ascii > 0) {
        char msgbuf[80];
        std::snprintf(msgbuf, sizeof msgbuf, "Ignored %d words with non-ASCII characters", non_ascii);
        mkspell_message(state, reinterpret_cast<const char_u *>(msgbuf));
    }
    std::fclose(fd);
    return ok;
}
