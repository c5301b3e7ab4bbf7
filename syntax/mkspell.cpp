// ":mkspell": parses the command, derives and checks the names, reads the
// affix, dictionary and word-list inputs into word trees, compresses them,
// writes the spell file and reloads a loaded copy of it.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/filename.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "excmd/arglist.h"
#include "excmd/docmd.h"
#include "platform/os_entry.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"
#include "syntax/spellsug.h"

// The output name is at most this long.
constexpr size_t MKSPELL_NAME_MAX = 255;
// The encoding name in the names of spell files: the text is latin1.
static const char MKSPELL_ENCODING[] = "latin1";

// Runs ":mkspell" from the command line to the written file. The command handler expands its
// argument into names and passes them to the run, which word-list commands also use to rebuild a
// list. The run derives the output name, checks it and the region names, and only then reads each
// input into three word trees held by one state record. The trees are compressed, written and
// reloaded in that order, and a failure or an interrupt skips the steps that remain. The trees
// live in block memory that goes in one sweep at the end, so nothing taken from the state may be
// used after that.
static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static size_t slen(const char_u *s) { return std::strlen(cs(s)); }

// Any kind of directory entry counts as existing, a directory included.
static int file_exists(const char *name)
{
    struct stat st;
    return stat(name, &st) == 0;
}

void ex_mkspell(excmd_arg_rec *eap)
{
    if (excmd_refuse_insecure())
        return;
    char_u *arg = eap->arg;
    int ascii = 0;
    if (std::strncmp(cs(arg), "-ascii", 6) == 0) {
        ascii = 1;
        arg += 6;
        while (*arg == ' ' || *arg == '\t')
            ++arg;
    }
    int count = 0;
    char_u **names = nullptr;
    if (fname_list_expand(arg, &count, &names) == FAIL)
        return;
    // The run only reads the names; the list and its strings are released here once it returns.
    mkspell_run(count, names, ascii, eap->bang, 0);
    for (int i = 0; i < count; ++i)
        mem_free(names[i]);
    mem_free(names);
}

// Zero is the right start for most fields; those set after the clearing are the ones that need
// another value or a set-up call.
void mkspell_state_init(mkspell_state_rec *state, int added_word)
{
    std::memset(static_cast<void *>(state), 0, sizeof(*state));
    state->verbose = static_cast<int16_t>(!added_word);
    state->sal_followup = 1;
    state->sal_remove_accents = 1;
    grow_array_init_sized(1, 100, &state->info);
    grow_array_init_sized(sizeof(spell_fromto_rec), 20, &state->rep_items);
    grow_array_init_sized(sizeof(spell_fromto_rec), 20, &state->repsal_items);
    grow_array_init_sized(sizeof(spell_fromto_rec), 20, &state->sal_items);
    grow_array_init_sized(1, 100, &state->map_chars);
    grow_array_init_sized(sizeof(char_u *), 20, &state->compound_patterns);
    grow_array_init_sized(sizeof(char_u *), 50, &state->prefix_conditions);
    hash_setup(&state->common_words);
    state->next_compound_id = 127;
}

// The tables and arrays go first, then the blocks holding the tree nodes. The root pointers are
// not reset, so they dangle afterwards.
void mkspell_state_free(mkspell_state_rec *state)
{
    grow_array_clear(&state->info);
    grow_array_clear(&state->rep_items);
    grow_array_clear(&state->repsal_items);
    grow_array_clear(&state->sal_items);
    grow_array_clear(&state->map_chars);
    grow_array_clear(&state->compound_patterns);
    grow_array_clear(&state->prefix_conditions);
    hash_free_array_keys(0, &state->common_words);
    hash_setup(&state->common_words);
    spell_blocks_free(state->blocks);
    state->blocks = nullptr;
}

// Whether the last component of a name contains text.
static int tail_contains(const char_u *name, const char *text)
{
    // Looking at the last component alone keeps a directory such as "x.add.d" from deciding what
    // kind of file is made.
    return std::strstr(cs(path_tail(name)), text) != nullptr;
}

// The output name from the names given (see mkspell_run); 0 when it
// does not fit.
static int output_name(int count, char_u **names, int ascii, char *out, size_t size, int *first_input)
{
    const char *enc = ascii ? "ascii" : MKSPELL_ENCODING;
    size_t len0 = slen(names[0]);
    int n;
    // A single name is both input and base of the output: "my.add" gives "my.add.spl", while "en"
    // gives "en.latin1.spl", or "en.ascii.spl" with ascii set.
    if (count == 1 && len0 > 4 && std::strcmp(cs(names[0]) + len0 - 4, ".add") == 0) {
        n = std::snprintf(out, size, "%s.spl", cs(names[0]));
        *first_input = 0;
    } else if (count == 1) {
        n = std::snprintf(out, size, "%s.%s.spl", cs(names[0]), enc);
        *first_input = 0;
    } else {
        // With several names the first is output only. "out.spl" is taken as it stands and "out"
        // becomes "out.latin1.spl"; the inputs start at index 1.
        if (len0 > 4 && std::strcmp(cs(names[0]) + len0 - 4, ".spl") == 0)
            n = std::snprintf(out, size, "%s", cs(names[0]));
        else
            n = std::snprintf(out, size, "%s.%s.spl", cs(names[0]), enc);
        *first_input = 1;
    }
    // snprintf returns the length the whole text needs, so a result equal to size was already cut:
    // with 256 bytes, 255 characters fit and 256 do not.
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Reads input i (an affix and dictionary pair or a word list); 0 on
// failure. The affix record goes to *afile.
static int read_input(mkspell_state_rec *state, const char_u *name, affix_file_rec **afile)
{
    size_t n = slen(name);
    // Four bytes for ".aff" or ".dic" and one for the NUL, so the same buffer serves both names.
    auto *buf = static_cast<char_u *>(mem_alloc(n + 5));
    if (buf == nullptr)
        return 0;
    std::snprintf(reinterpret_cast<char *>(buf), n + 5, "%s.aff", cs(name));
    int ok;
    // Without an ".aff" file beside it, the input is a plain word list and is read under its
    // unchanged name.
    if (!file_exists(cs(buf))) {
        ok = word_list_read(state, name);
    } else {
        *afile = spell_read_affix_file(state, buf);
        // The record is already in *afile here, so the caller frees it even when reading the
        // dictionary fails.
        ok = *afile != nullptr;
        if (ok) {
            std::snprintf(reinterpret_cast<char *>(buf), n + 5, "%s.dic", cs(name));
            ok = dictionary_read(state, buf, *afile);
        }
    }
    mem_free(buf);
    return ok;
}

// Once the state is initialised, each way out has to pass through mkspell_state_free.
void mkspell_run(int count, char_u **names, int ascii, int overwrite, int added_word)
{
    mkspell_state_rec state;
    mkspell_state_init(&state, added_word);
    state.ascii_only = static_cast<int16_t>(ascii);

    if (count < 1) {
        emsg_show("E474: Invalid argument");
        mkspell_state_free(&state);
        return;
    }
    char wfname[MKSPELL_NAME_MAX + 1];
    int first_input = 0;
    if (!output_name(count, names, ascii, wfname, sizeof wfname, &first_input)) {
        emsg_show("E474: Invalid argument");
        mkspell_state_free(&state);
        return;
    }
    const char_u *out = reinterpret_cast<const char_u *>(wfname);
    char_u **inputs = names + first_input;
    int input_count = count - first_input;
    // The output name can also turn on ascii mode, even when "-ascii" was not given.
    if (tail_contains(out, ".ascii."))
        state.ascii_only = 1;
    if (tail_contains(out, ".add."))
        state.is_addition = 1;

    int ok = 0;
    // Starts as all NULL, so the clean-up loop can tell inputs that had an affix file from those
    // that had none or were never reached.
    affix_file_rec *afiles[SPELL_REGION_MAX] = {};
    if (input_count < 1) {
        emsg_show("E474: Invalid argument");
    } else if (std::strchr(cs(path_tail(out)), '_') != nullptr) {
        emsg_show("E751: Output file name must not have region name");
    } else if (input_count > SPELL_REGION_MAX) {
        emsg_show("E754: Only up to 8 regions supported");
    } else if (!overwrite && file_exists(wfname)) {
        emsg_show("E13: File exists (add ! to override)");
    } else if (overwrite && os_is_directory(out)) {
        // Needed only when overwriting: otherwise a directory of that name has already been
        // reported as an existing file.
        emsg_show_str("E17: \"%s\" is a directory", wfname);
    } else {
        ok = 1;
        state.region_count = 1;
        if (input_count > 1) {
            for (int i = 0; i < input_count && ok; ++i) {
                const char_u *tail = path_tail(inputs[i]);
                size_t tl = slen(tail);
                // Five bytes is the shortest form, as in "en_US": the underscore is at index 2,
                // and the last two bytes are the region, stored in lower case as "us".
                if (tl < 5 || tail[tl - 3] != '_') {
                    emsg_show_str("E755: Invalid region in %s", cs(inputs[i]));
                    ok = 0;
                    break;
                }
                for (int k = 0; k < 2; ++k) {
                    int c = tail[tl - 2 + k];
                    state.region_names[i * 2 + k] = static_cast<char_u>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
                }
            }
            // Eight regions fill 16 bytes, which leaves the last of the array's 17 for this NUL.
            state.region_names[input_count * 2] = '\0';
            state.region_count = static_cast<int16_t>(input_count);
        }
    }
    if (!ok) {
        mkspell_state_free(&state);
        return;
    }

    state.fold_root = tree_root_new(&state);
    state.keep_root = tree_root_new(&state);
    state.prefix_root = tree_root_new(&state);
    if (state.fold_root == nullptr || state.keep_root == nullptr || state.prefix_root == nullptr) {
        mkspell_state_free(&state);
        return;
    }
    if (!state.is_addition)
        state.clear_char_tables = 1;

    int failed = 0;
    for (int i = 0; i < input_count && !failed && !interrupt_flag; ++i) {
        // Each input gets its own bit, so words read from it carry its region: 1 for the first, 2
        // for the second, 128 for the eighth.
        state.region_mask = static_cast<uint16_t>(1 << i);
        if (!read_input(&state, inputs[i], &afiles[i]))
            failed = 1;
    }
    if (state.compound_flags != nullptr && state.no_break)
        msg_show("Warning: both compounding and NOBREAK specified");

    if (!failed && !interrupt_flag) {
        // Compression has to be over before writing starts, because the nodes keep the compression
        // keys and the file numbers in the same union.
        mkspell_message(&state, reinterpret_cast<const char_u *>("Compressing word tree..."));
        tree_compress_shared(&state, state.fold_root);
        tree_compress_shared(&state, state.keep_root);
        tree_compress_shared(&state, state.prefix_root);
    }
    if (!failed && !interrupt_flag) {
        // The fixed text takes 23 characters and the NUL one, so the longest name still fits.
        char msg[MKSPELL_NAME_MAX + 40];
        std::snprintf(msg, sizeof msg, "Writing spell file %s ...", wfname);
        mkspell_message(&state, reinterpret_cast<const char_u *>(msg));
        if (!spell_write_file(&state, out)) {
            failed = 1;  // the writer gave its error: no "Done!" after it
        } else {
            mkspell_message(&state, reinterpret_cast<const char_u *>("Done!"));
            std::snprintf(msg, sizeof msg, "Estimated runtime memory use: %d bytes",
                          static_cast<int>(state.memory_estimate));
            mkspell_message(&state, reinterpret_cast<const char_u *>(msg));
            spell_reload_file(out, added_word);
        }
    }
    // This runs after failures too, and must come before the state is freed, since the records
    // themselves lie in its blocks.
    for (int i = 0; i < input_count; ++i)
        if (afiles[i] != nullptr)
            affix_file_free(afiles[i]);
    // Still needs the state, so it comes before the final release, and only after the spell file
    // was written.
    if (!failed && !interrupt_flag && state.sug_time != 0)
        sug_file_make(&state, out);
    mkspell_state_free(&state);
}
