// Reading an affix file (.aff) for ":mkspell": flags, affix blocks,
// compounding, replacement and sound-folding rules, character tables and
// informational lines, checked against earlier affix files of the run.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "pattern/regexp.h"
#include "storage/filestatus.h"
#include "syntax/mkspell.h"
#include "syntax/spell.h"

// At most this many items of a line are taken.
constexpr int AFFIX_MAX_ITEMS = 30;

static const char E_AFF_TRAILING[] = "Trailing text in %s line %d: %s";

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static int str_is(const char_u *s, const char *lit) { return std::strcmp(cs(s), lit) == 0; }

// Formats into a local buffer and hands the text to msg_show. The reader goes on after most of its
// messages, so a message alone does not mean that reading has failed.
void spell_msg(const char *fmt, ...)
{
    // Room for a full input line plus 300 bytes for the wording and the file name. vsnprintf cuts
    // off what does not fit, so a long name shortens the message.
    char buf[SPELL_LIST_LINE_MAX + 300];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msg_show(reinterpret_cast<const char_u *>(buf));
}

// Opens fname and, once that has worked, announces it with the kind of file given in what. The
// caller owns the returned stream and must close it; null means the E484 message was already
// shown.
FILE *spell_open_input(mkspell_state_rec *state, const char_u *fname, const char *what)
{
    FILE *fd = std::fopen(cs(fname), "r");
    if (fd == nullptr) {
        emsg_show_str("E484: Can't open file %s", cs(fname));
        return nullptr;
    }
    char msgbuf[SPELL_LIST_LINE_MAX];
    std::snprintf(msgbuf, sizeof msgbuf, "Reading %s %s ...", what, cs(fname));
    mkspell_message(state, reinterpret_cast<const char_u *>(msgbuf));
    return fd;
}

// Cuts bytes of 32 and below off the end in place, which covers blanks, tabs and both kinds of
// line end, and returns the new length. "word \r\n" of 7 bytes becomes "word" and gives 4; a line
// of blanks only gives 0.
size_t spell_trim_line(char_u *line)
{
    size_t n = std::strlen(cs(line));
    while (n > 0 && line[n - 1] <= ' ')
        line[--n] = '\0';
    return n;
}

// Null counts as plain text and gives 0; affix_entry_line relies on this, since an entry's chop
// and add texts may be null.
int text_has_high_bytes(const char_u *text)
{
    if (text != nullptr)
        for (; *text != '\0'; ++text)
            if (*text >= 128)
                return 1;
    return 0;
}

// Takes one flag at *pp and moves *pp behind it. The result is the flag's value, or 0 when there
// is no valid flag. Commas between numeric flags are left for the caller to step over.
int affix_get_flag(int flag_type, const char_u **pp)
{
    const char_u *p = *pp;
    if (flag_type == AFT_NUM) {
        // No digit here: one byte is still consumed, so that a caller looping until the end of the
        // text makes progress. At the end of the text the pointer stays where it is.
        if (*p < '0' || *p > '9') {
            if (*p != '\0')
                ++p;
            *pp = p;
            return 0;
        }
        int32_t n = 0;
        while (*p >= '0' && *p <= '9') {
            // Accumulation stops once n has passed 65535, which keeps a long row of digits from
            // overflowing, while the remaining digits are still consumed. "70000" reaches 70000
            // and gives 0 below, as flags are stored in 16 bits.
            if (n < 0x10000)
                n = n * 10 + (*p - '0');
            ++p;
        }
        *pp = p;
        return n > 0xFFFF ? 0 : n;
    }
    if (*p == '\0')
        return 0;
    int c = *p++;
    int res = c;
    // Two-byte flags put the first byte in the high half: "ab" gives 0x6162. With AFT_CAPLONG only
    // a leading A to Z takes a second byte, so "aBc" holds the flags "a" and "Bc".
    if (flag_type == AFT_LONG || (flag_type == AFT_CAPLONG && c >= 'A' && c <= 'Z')) {
        // A two-byte flag cut off after its first byte is invalid; the pointer is left at the end
        // so that loops over a list stop.
        if (*p == '\0') {
            *pp = p;
            return 0;
        }
        res = (c << 8) | *p++;
    }
    *pp = p;
    return res;
}

// A flag item that must be exactly one flag; 0 after a message.
static int affix_item_flag(int flag_type, const char_u *text, const char_u *fname, int lnum)
{
    const char_u *p = text;
    int res = affix_get_flag(flag_type, &p);
    if (res == 0) {
        if (flag_type == AFT_NUM)
            spell_msg("Flag is not a number in %s line %d: %s", cs(fname), lnum, cs(text));
        else
            spell_msg("Illegal flag in %s line %d: %s", cs(fname), lnum, cs(text));
    } else if (*p != '\0') {
        // A flag was read but text is left over, such as "ab" when flags are single bytes. The
        // whole item is refused instead of using its first part.
        spell_msg("Affix name too long in %s line %d: %s", cs(fname), lnum, cs(text));
        res = 0;
    }
    return res;
}

// Tells whether flag occurs in list, which is written in the file's flag type. A null list holds
// no flags.
int affix_flag_in_list(int flag_type, int flag, const char_u *list)
{
    if (list == nullptr)
        return 0;
    // Single-byte flags can be searched for directly. The test against 0 is needed because strchr
    // also finds the terminating zero, and a value of 256 or more cannot stand in such a list.
    if (flag_type == AFT_CHAR)
        return flag < 256 && std::strchr(cs(list), flag) != nullptr && flag != 0;
    const char_u *p = list;
    while (*p != '\0') {
        int n = affix_get_flag(flag_type, &p);
        if (n == flag)
            return 1;
        // affix_get_flag stops at the comma behind a number; without this step the next call would
        // read the comma as an invalid flag.
        if (flag_type == AFT_NUM && *p != '\0')
            ++p;
    }
    return 0;
}

// Frees what an affix file holds outside block memory: the compiled conditions and the arrays of
// the three tables. Headers, entries and compound items come from spell_block_alloc and are left
// alone, but they are read here, so this must run while that memory still exists.
void affix_file_free(affix_file_rec *afile)
{
    for (int t = 0; t < 2; ++t) {
        hash_table_rec *ht = t == 0 ? &afile->prefixes : &afile->suffixes;
        uint32_t todo = ht->used;
        // The used count ends the walk, so the loop needs no array size; empty slots are passed
        // over without counting.
        for (hash_item_rec *hi = ht->array; todo > 0; ++hi) {
            if (hash_item_is_empty(hi))
                continue;
            --todo;
            // The key stored in the table is the header's own name field, so its address doubles
            // as that of the header. This holds only while name stays the first member.
            auto *ah = reinterpret_cast<affix_header_rec *>(hi->key);
            for (affix_entry_rec *ae = ah->entries; ae != nullptr; ae = ae->next)
                mem_free(ae->condition_prog);
        }
        hash_free_array(ht);
    }
    hash_free_array(&afile->compound_ids);
}

// Reports a state value that differs from an earlier affix file's.
static void affix_compare_number(int state_value, int file_value, const char *name)
{
    // Zero in the state means that no earlier file gave the setting, so there is nothing to
    // compare. The caller stores the new value after the message.
    if (state_value != 0 && state_value != file_value)
        spell_msg("%s value differs from what is used in another .aff file", name);
}

static void affix_compare_string(const char_u *state_value, const char_u *file_value, const char *name)
{
    if (state_value != nullptr && (file_value == nullptr || std::strcmp(cs(state_value), cs(file_value)) != 0))
        spell_msg("%s value differs from what is used in another .aff file", name);
}

// Before a prefix or compound id is handed out: when they would meet
// below 128, prefix ids go on from 128 and compound ids from 255 down.
static void check_renumber(mkspell_state_rec *state)
{
    // Prefix ids count up and compound ids count down. With next_prefix_id 60 and next_compound_id
    // 61 the low range is used up, so the next prefix id becomes 128 and the next compound id 255.
    // The test below 128 lets this happen only in the low range.
    if (state->next_prefix_id + 1 == state->next_compound_id && state->next_compound_id < 128) {
        state->next_prefix_id = 127;
        state->next_compound_id = 255;
    }
}

// Takes the compound permit and forbid flags out of an entry's flags.
static void entry_take_compound_flags(affix_file_rec *aff, affix_entry_rec *entry)
{
    // Without either flag defined there is nothing to take out, so these flags must be known
    // before the entries that use them are read. affix_line warns when they come after a PFX item.
    if (entry->flags == nullptr || (aff->compoundforbid_flag == 0 && aff->compoundpermit_flag == 0))
        return;
    char_u *p = entry->flags;
    while (*p != '\0') {
        char_u *prev = p;
        int flag = affix_get_flag(aff->flag_type, const_cast<const char_u **>(&p));
        if (flag != 0 && (flag == aff->compoundpermit_flag || flag == aff->compoundforbid_flag)) {
            // Closes the gap in place, including the terminating zero. For the numeric list
            // "12,7,30" with 7 as the permit flag this leaves "12,,30".
            std::memmove(prev, p, std::strlen(cs(p)) + 1);
            if (flag == aff->compoundpermit_flag)
                entry->compound_permit = 1;
            else
                entry->compound_forbid = 1;
            p = prev;
            // Drops the comma that followed the removed number, turning "12,,30" into "12,30". The
            // length of the text at p equals the bytes behind the comma plus the terminating zero,
            // so the end is moved along.
            if (aff->flag_type == AFT_NUM && *p == ',')
                std::memmove(p, p + 1, std::strlen(cs(p)));
        } else if (aff->flag_type == AFT_NUM && *p == ',') {
            ++p;
        }
    }
    // An emptied list becomes null, because affix_entry_line takes null to mean that the entry has
    // no flags of its own and may be postponed.
    if (*entry->flags == '\0')
        entry->flags = nullptr;
}

// The compound rules of a file with every flag replaced by its one-byte
// id, appended to the state's rules. FAIL when out of memory.
static int convert_compound_rules(mkspell_state_rec *state, affix_file_rec *aff, const char_u *rules)
{
    grow_array_rec out;
    grow_array_init_sized(1, 100, &out);
    // Rules of earlier files stay in front, joined by "/" as one more alternative. Their flags are
    // ids already and are not converted again.
    if (state->compound_flags != nullptr) {
        grow_array_append_str(&out, state->compound_flags);
        grow_array_append_byte('/', &out);
    }
    const char_u *p = rules;
    while (*p != '\0') {
        // Operators are copied as they are; everything else is read as a flag of the file's flag
        // type.
        if (std::strchr("/*+[]", *p) != nullptr) {
            grow_array_append_byte(*p++, &out);
            continue;
        }
        const char_u *start = p;
        int flag = affix_get_flag(aff->flag_type, &p);
        if (flag != 0) {
            char_u key[AFFIX_NAME_MAX + 1];
            size_t n = static_cast<size_t>(p - start);
            if (n > AFFIX_NAME_MAX)
                n = AFFIX_NAME_MAX;
            std::memcpy(key, start, n);
            key[n] = '\0';
            // A flag met before in this file keeps its id. The lookup uses the flag as written,
            // cut to AFFIX_NAME_MAX bytes.
            hash_item_rec *hi = hash_find_key(&aff->compound_ids, key);
            int id;
            if (!hash_item_is_empty(hi)) {
                id = reinterpret_cast<compound_item_rec *>(hi->key)->new_id;
            } else {
                auto *ci = static_cast<compound_item_rec *>(spell_block_alloc(state, sizeof(compound_item_rec), 1));
                if (ci == nullptr)
                    break;
                std::memcpy(ci->key, key, n + 1);
                ci->flag = static_cast<uint16_t>(flag);
                // Ids that would read as an operator or special character in the rules are
                // skipped. After 95 is handed out, 94 to 91 ("^", "]", "\" and "[") are passed
                // over and the next id is 90. Renumbering is checked on every round because
                // skipping also moves the counter.
                do {
                    check_renumber(state);
                    id = state->next_compound_id--;
                } while (std::strchr("/+*[]\\-^", id) != nullptr);
                ci->new_id = static_cast<int16_t>(id);
                hash_add(&aff->compound_ids, ci->key);
            }
            grow_array_append_byte(id, &out);
        }
        if (aff->flag_type == AFT_NUM && *p == ',')
            ++p;
    }
    grow_array_append_byte('\0', &out);
    // The growing array is only a work area; the lasting copy goes into block memory and the array
    // is released on success and failure alike.
    char_u *text = out.data == nullptr ? nullptr : spell_block_strdup(state, static_cast<char_u *>(out.data));
    grow_array_clear(&out);
    if (text == nullptr)
        return FAIL;
    state->compound_flags = text;
    return OK;
}

// Whether the compound rules (ids and "/*+[]") make a pattern that compiles:
// "^\(" and the rules with "/" as "\|" and "+" escaped, then "\)$".
static int compound_rules_compile(const char_u *rules)
{
    size_t n = std::strlen(cs(rules));
    // Each rule byte takes at most two pattern bytes; the 7 covers "^\(", "\)$" and the
    // terminating zero. Rules "A+/B" become "^\(A\+\|B\)$".
    auto *pat = static_cast<char_u *>(mem_alloc(n * 2 + 7));
    if (pat == nullptr)
        return 0;
    char_u *d = pat;
    *d++ = '^';
    *d++ = '\\';
    *d++ = '(';
    for (const char_u *p = rules; *p != '\0'; ++p) {
        if (*p == '/') {
            *d++ = '\\';
            *d++ = '|';
            continue;
        }
        // An unescaped "+" would be a literal under RE_MAGIC. A "~" can turn up as the id of a
        // flag and is special in such a pattern, so it is escaped to stand for itself.
        if (*p == '+' || *p == '~')
            *d++ = '\\';
        *d++ = *p;
    }
    *d++ = '\\';
    *d++ = ')';
    *d++ = '$';
    *d = '\0';
    regprog_rec *prog = regex_compile(pat, RE_MAGIC | RE_STRING | RE_STRICT);
    mem_free(pat);
    int ok = prog != nullptr;
    // Only the success of compiling matters here, so the program is released at once.
    mem_free(prog);
    return ok;
}

// Stores a REP, REPSAL or SAL pair, case-folded, in block memory.
static void add_fromto(mkspell_state_rec *state, grow_array_rec *ga, const char_u *from, const char_u *to)
{
    char_u buf[SPELL_WORD_MAX];
    if (!grow_array_reserve(1, ga))
        return;
    // The pair is built in the slot behind the last counted one. The count goes up only when both
    // sides were stored, so an early return leaves the array unchanged and the slot is reused.
    auto *ft = static_cast<spell_fromto_rec *>(ga->data) + ga->count;
    // a side that does not fit a word buffer is left out with its pair (a
    // spell file holds texts of at most 249 bytes)
    if (!spell_casefold(static_cast<int>(std::strlen(cs(from))), SPELL_WORD_MAX, buf, from))
        return;
    ft->from = spell_block_strdup(state, buf);
    if (!spell_casefold(static_cast<int>(std::strlen(cs(to))), SPELL_WORD_MAX, buf, to))
        return;
    ft->to = spell_block_strdup(state, buf);
    if (ft->from != nullptr && ft->to != nullptr)
        ++ga->count;
}

// Replaces every "_" by a blank.
static void underscores_to_blanks(char_u *s)
{
    for (; *s != '\0'; ++s)
        if (*s == '_')
            *s = ' ';
}

// Reads one line of at most SPELL_LIST_LINE_MAX bytes into buf (the rest of a
// longer line is dropped). 0 at the end of the file.
int spell_read_line(FILE *fd, char_u *buf, int size)
{
    return !file_read_line_bounded(size, fd, buf);
}

// Splits a line into items at bytes of 32 and below; returns the count.
static int split_items(char_u *line, char_u **items)
{
    int n = 0;
    char_u *p = line;
    while (*p != '\0' && n < AFFIX_MAX_ITEMS) {
        while (*p != '\0' && *p <= ' ')
            ++p;
        if (*p == '\0')
            break;
        items[n++] = p;
        while (*p > ' ')
            ++p;
        if (*p == '\0')
            break;
        *p++ = '\0';
        // For the informational keywords the rest of the line is one item with its blanks kept:
        // "VERSION 1.0 beta" gives the two items "VERSION" and "1.0 beta". A keyword without text
        // gives one item.
        if (n == 1
            && (str_is(items[0], "NAME") || str_is(items[0], "HOME") || str_is(items[0], "VERSION")
                || str_is(items[0], "AUTHOR") || str_is(items[0], "EMAIL") || str_is(items[0], "COPYRIGHT"))) {
            while (*p != '\0' && *p <= ' ')
                ++p;
            if (*p == '\0')
                break;
            items[n++] = p;
            // Runs to the first control byte other than a tab, normally the line end.
            while (*p >= ' ' || *p == '\t')
                ++p;
            *p = '\0';
            break;
        }
    }
    return n;
}

// What one affix file gives before it is checked against the state.
struct affix_read_rec {
    mkspell_state_rec *state;
    affix_file_rec *aff;
    const char_u *fname;
    // Counts all lines including comments, so that messages give the number seen in an editor.
    int lnum;
    // This and the texts below are null until their line has been seen; that is also how a second
    // line of the same kind is recognised.
    char_u *midword;
    char_u *syllable;
    char_u *sofo_from;
    char_u *sofo_to;
    char_u *fol, *low, *upp;
    // Rules as written in the file, joined by "/"; converted to ids only in affix_finish, when the
    // flag type and all the rules are known.
    grow_array_rec compound_rules;  // bytes
    // Zero means not given in this file. The options are bits in the order of the CHECKCOMPOUND
    // names in affix_line.
    int compound_max, compound_min, compound_syl_max, compound_options;
    // Set once a flag has been read, since a FLAG line after that changes how later flags are read
    // but not those already taken.
    int did_use_flags;
    // Fixed before the first line is read: set when earlier affix files already gave such items,
    // in which case those of this file are ignored.
    int had_rep, had_repsal, had_sal, had_map;
    // Set by the first MAP line, which holds the count; the MAP lines after it are groups.
    int found_map;
    affix_header_rec *cur_aff;
    // Entry lines still expected for cur_aff. It decides whether the next PFX or SFX line is taken
    // as a header or as an entry.
    int todo;
    // Set when the id of the current prefix block is in use and must not be given back.
    int did_postpone;
};

// Sets *flagp from a flag item when it is not set; 0 when it was.
static int set_flag_item(affix_read_rec *r, uint16_t *flagp, const char_u *item)
{
    // Leaving without a message makes affix_line fall through to its final one, so a repeated flag
    // line is reported as a duplicate.
    if (*flagp != 0)
        return 0;
    *flagp = static_cast<uint16_t>(affix_item_flag(r->aff->flag_type, item, r->fname, r->lnum));
    r->did_use_flags = 1;
    return 1;
}

// A number item of a compound setting; 0 after a message.
static int compound_number(affix_read_rec *r, const char_u *item, const char *name)
{
    int n = std::atoi(cs(item));
    // The check on the first byte refuses signed numbers such as "+5", which atoi would accept.
    // Text after the digits is not looked at: "12x" gives 12. The 0 returned after a message
    // leaves the setting unset, so a later line can still give it.
    if (n <= 0 || *item < '0' || *item > '9') {
        spell_msg("Wrong %s value in %s line %d: %s", name, cs(r->fname), r->lnum, cs(item));
        return 0;
    }
    return n;
}

// The header line of an affix block; 0 when reading must stop.
static int affix_header_line(affix_read_rec *r, char_u **items, int n)
{
    affix_file_rec *aff = r->aff;
    mkspell_state_rec *state = r->state;
    int is_prefix = items[0][0] == 'P';
    hash_table_rec *table = is_prefix ? &aff->prefixes : &aff->suffixes;
    char_u key[AFFIX_NAME_MAX + 1];
    size_t klen = std::strlen(cs(items[1]));
    std::memcpy(key, items[1], klen > AFFIX_NAME_MAX ? AFFIX_NAME_MAX : klen);
    key[klen > AFFIX_NAME_MAX ? AFFIX_NAME_MAX : klen] = '\0';
    hash_item_rec *hi = hash_find_key(table, key);
    affix_header_rec *ah;
    r->did_use_flags = 1;
    // A known name continues the existing header: the entries of this block join the same list and
    // the flag is not parsed again.
    if (!hash_item_is_empty(hi)) {
        ah = reinterpret_cast<affix_header_rec *>(hi->key);
        if (ah->combine != (items[2][0] == 'Y'))
            spell_msg("Different combining flag in continued affix block in %s line %d: %s", cs(r->fname), r->lnum,
                      cs(items[1]));
        // The continued mark was left by the previous header line of this name. Without it the
        // repeat is reported, yet the entries are still added.
        if (!ah->continued)
            spell_msg("Duplicate affix in %s line %d: %s", cs(r->fname), r->lnum, cs(items[1]));
    } else {
        ah = static_cast<affix_header_rec *>(spell_block_alloc(state, sizeof(affix_header_rec), 1));
        if (ah == nullptr)
            return 0;
        ah->flag = static_cast<uint16_t>(affix_item_flag(aff->flag_type, items[1], r->fname, r->lnum));
        // A bad flag or an overlong name ends reading of the file. It also guards the copy below,
        // which takes klen + 1 bytes and would run past key for a longer name.
        if (ah->flag == 0 || klen > AFFIX_NAME_MAX)
            return 0;
        if (ah->flag == aff->rare_flag || ah->flag == aff->keepcase_flag || ah->flag == aff->bad_flag
            || ah->flag == aff->needaffix_flag || ah->flag == aff->circumfix_flag || ah->flag == aff->nosuggest_flag
            || ah->flag == aff->needcompound_flag || ah->flag == aff->compoundroot_flag)
            spell_msg("Affix also used for BAD/RARE/KEEPCASE/NEEDAFFIX/NEEDCOMPOUND/NOSUGGEST in %s line %d: %s",
                      cs(r->fname), r->lnum, cs(items[1]));
        std::memcpy(ah->name, key, klen + 1);
        hash_add(table, ah->name);
        ah->combine = items[2][0] == 'Y';
    }
    int last = 4;
    // An "S" behind the count announces that another block for the same affix follows, as in "SFX
    // D Y 4 S".
    if (n > last && str_is(items[last], "S")) {
        ++last;
        ah->continued = 1;
    } else {
        ah->continued = 0;
    }
    if (n > last && items[last][0] != '#')
        spell_msg(E_AFF_TRAILING, cs(r->fname), r->lnum, cs(items[last]));
    if (!str_is(items[2], "Y") && !str_is(items[2], "N"))
        spell_msg("Expected Y or N in %s line %d: %s", cs(r->fname), r->lnum, cs(items[2]));
    if (is_prefix && aff->postpone_prefixes) {
        // Zero stands for no id yet; ids start above it because the counter is raised before use.
        // A continued block keeps the id it has.
        if (ah->new_id == 0) {
            check_renumber(state);
            ah->new_id = ++state->next_prefix_id;
            r->did_postpone = 0;
        } else {
            // An earlier block already put entries into the tree under this id, so
            // affix_entry_line must not give it back even when this block adds none.
            r->did_postpone = 1;
        }
    }
    r->cur_aff = ah;
    r->todo = std::atoi(cs(items[3]));
    return 1;
}

// Puts a postponed prefix entry into the prefix tree when it can be.
static void postpone_prefix(affix_read_rec *r, affix_entry_rec *ae)
{
    mkspell_state_rec *state = r->state;
    affix_header_rec *ah = r->cur_aff;
    int upper = 0;
    // An entry that chops text cannot go into the prefix tree. The exception is one that only
    // raises the first letter: chop "i", add "deI", condition "i" becomes add "de" with condition
    // "I", no chop and the WFP_UP flag.
    if (ae->chop != nullptr && ae->add != nullptr && ae->chop[0] != '\0' && ae->chop[1] == '\0') {
        int c = ae->chop[0];
        int c_up = spell_state.spell_upper[c];
        size_t alen = std::strlen(cs(ae->add));
        if (c_up != c && (ae->condition == nullptr || ae->condition[0] == c) && alen > 0 && ae->add[alen - 1] == c_up) {
            upper = 1;
            ae->chop = nullptr;
            ae->add[alen - 1] = '\0';
            if (ae->condition != nullptr) {
                ae->condition[0] = static_cast<char_u>(c_up);
                char_u buf[SPELL_LIST_LINE_MAX + 2];
                std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "^%s", cs(ae->condition));
                // The program was compiled for the old condition, so it is released and replaced
                // by one for the new first letter; otherwise it would leak and the entry would
                // match the wrong words.
                mem_free(ae->condition_prog);
                ae->condition_prog = regex_compile(buf, RE_MAGIC | RE_STRING);
            }
        }
    }
    // Entries that still chop stay ordinary entries of the header and get no place in the tree.
    if (ae->chop != nullptr)
        return;
    auto **conds = static_cast<char_u **>(state->prefix_conditions.data);
    int idx;
    // Equal conditions share one slot, and no condition is a null slot of its own. The tree stores
    // the index, so existing slots must keep their positions for the whole run.
    for (idx = state->prefix_conditions.count - 1; idx >= 0; --idx) {
        const char_u *c = conds[idx];
        if ((c == nullptr && ae->condition == nullptr)
            || (c != nullptr && ae->condition != nullptr && std::strcmp(cs(c), cs(ae->condition)) == 0))
            break;
    }
    if (idx < 0) {
        if (!grow_array_reserve(1, &state->prefix_conditions))
            return;
        idx = state->prefix_conditions.count++;
        static_cast<char_u **>(state->prefix_conditions.data)[idx] =
            ae->condition == nullptr ? nullptr : spell_block_strdup(state, ae->condition);
    }
    // The properties of the entry travel as flags with the tree word, as the tree keeps neither
    // header nor entry.
    int flags = WFP_BASE;
    if (!ah->combine)
        flags |= SPELL_WFP_NC;
    if (upper)
        flags |= WFP_UP;
    if (ae->compound_permit)
        flags |= WFP_COMPPERMIT;
    if (ae->compound_forbid)
        flags |= WFP_COMPFORBID;
    static const char_u empty[] = "";
    word_tree_insert(state, state->prefix_root, ae->add != nullptr ? ae->add : empty, flags, idx, ah->new_id);
    // The id is now used in the tree and has to be kept.
    r->did_postpone = 1;
}

// An entry line of the current affix block; 0 when reading must stop.
static int affix_entry_line(affix_read_rec *r, char_u **items, int n)
{
    mkspell_state_rec *state = r->state;
    int is_prefix = items[0][0] == 'P';
    if (n > 5 && items[5][0] != '#' && !(str_is(items[5], "-") && n == 6))
        spell_msg(E_AFF_TRAILING, cs(r->fname), r->lnum, cs(items[5]));
    // Counted before anything can reject the entry, so that skipped entries still use up their
    // line and the block ends where its header said.
    --r->todo;
    auto *ae = static_cast<affix_entry_rec *>(spell_block_alloc(state, sizeof(affix_entry_rec), 1));
    if (ae == nullptr)
        return 0;
    // "0" stands for no text, here and for the add part. In "SFX D y ied [^aeiou]y" the chop text
    // is "y", the add text "ied" and the rest is the condition.
    if (!str_is(items[2], "0"))
        ae->chop = spell_block_strdup(state, items[2]);
    if (!str_is(items[3], "0")) {
        ae->add = spell_block_strdup(state, items[3]);
        char_u *slash = ae->add == nullptr ? nullptr : reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(ae->add), '/'));
        // Flags may follow the added text: "s/XY" is split in place into add "s" and flags "XY",
        // both inside the same copy.
        if (slash != nullptr) {
            *slash = '\0';
            ae->flags = slash + 1;
            entry_take_compound_flags(r->aff, ae);
        }
    }
    // Returns before the entry is linked, so in an ASCII run it has no effect although its line is
    // counted.
    if (state->ascii_only && (text_has_high_bytes(ae->chop) || text_has_high_bytes(ae->add)))
        return 1;
    if (!str_is(items[4], ".") && std::strlen(cs(items[4])) >= SPELL_PREFCOND_MAX) {
        // a spell file holds conditions of at most 249 bytes
        spell_msg("Broken condition in %s line %d: %s", cs(r->fname), r->lnum, cs(items[4]));
        return 1;
    }
    // Entries are put in front, so the list runs in reverse order of the file.
    ae->next = r->cur_aff->entries;
    r->cur_aff->entries = ae;
    if (!str_is(items[4], ".")) {
        ae->condition = spell_block_strdup(state, items[4]);
        char_u buf[SPELL_LIST_LINE_MAX + 2];
        // A prefix condition must match at the start of the word, a suffix condition at its end:
        // "[^aeiou]y" for a suffix compiles as "[^aeiou]y$".
        std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, is_prefix ? "^%s" : "%s$", cs(items[4]));
        ae->condition_prog = regex_compile(buf, RE_MAGIC | RE_STRING | RE_STRICT);
        if (ae->condition_prog == nullptr)
            spell_msg("Broken condition in %s line %d: %s", cs(r->fname), r->lnum, cs(items[4]));
    }
    // An entry with flags of its own is not postponed. The compound flags were taken out before
    // this point, so an entry that had only those does qualify and passes them on as
    // WFP_COMPPERMIT and WFP_COMPFORBID.
    if (is_prefix && r->aff->postpone_prefixes && ae->flags == nullptr) {
        postpone_prefix(r, ae);
        // No entry of the block reached the tree, so the id that affix_header_line took is given
        // back and the header is marked as having none.
        if (r->todo == 0 && !r->did_postpone) {
            --state->next_prefix_id;
            r->cur_aff->new_id = 0;
        }
    }
    return 1;
}

// Handles the MAP line of a group: appends it with duplicate checks.
static void add_map_group(affix_read_rec *r, const char_u *group)
{
    grow_array_rec *ga = &r->state->map_chars;
    for (const char_u *p = group; *p != '\0'; ++p) {
        // Compares with the rest of this group first, then with all groups stored so far,
        // including those of earlier MAP lines of this file. A duplicate is only reported; the
        // group is added regardless.
        int dup = std::strchr(cs(p + 1), *p) != nullptr;
        if (!dup && ga->count > 0)
            dup = std::memchr(ga->data, *p, static_cast<size_t>(ga->count)) != nullptr;
        // "/" ends every stored group, so from the second group on it would be found each time.
        if (dup && *p != '/')
            spell_msg("Duplicate character in MAP in %s line %d", cs(r->fname), r->lnum);
    }
    grow_array_append_str(ga, group);
    grow_array_append_byte('/', ga);
}

// Whether a SAL "from" text has a "(" group after its lead without ")".
static int sal_group_unclosed(const char_u *from)
{
    const char_u *p = from;
    // The lead ends at the first digit or at one of "(-<^$". "GH(EI" stops at "(" and is unclosed,
    // "GH(EI)" is fine, and "A-(B" stops at "-" and is not examined further.
    while (*p != '\0' && !(*p >= '0' && *p <= '9') && std::strchr("(-<^$", *p) == nullptr)
        ++p;
    return *p == '(' && std::strchr(cs(p), ')') == nullptr;
}

// Handles one line split into n items; 0 when reading must stop.
static int affix_line(affix_read_rec *r, char_u **items, int n)
{
    affix_file_rec *aff = r->aff;
    mkspell_state_rec *state = r->state;
    const char_u *it0 = items[0];
    const char *fn = cs(r->fname);
    // The items are tested one by one, and most tests include that the item was not given before.
    // A repeat or a wrong number of items thus matches no branch and ends at the final message.
    if (str_is(it0, "SET") && n == 2) {
        spell_msg("Conversion in %s not supported", fn);
        return 1;
    }
    if (str_is(it0, "FLAG") && n == 2 && aff->flag_type == AFT_CHAR) {
        if (str_is(items[1], "long"))
            aff->flag_type = AFT_LONG;
        else if (str_is(items[1], "num"))
            aff->flag_type = AFT_NUM;
        else if (str_is(items[1], "caplong"))
            aff->flag_type = AFT_CAPLONG;
        else
            spell_msg("Invalid value for FLAG in %s line %d: %s", fn, r->lnum, cs(items[1]));
        // Only a warning: the new type is already in force, so flags read earlier and flags read
        // later are coded differently.
        if (r->did_use_flags || r->compound_rules.count > 0)
            spell_msg("FLAG after using flags in %s line %d: %s", fn, r->lnum, cs(items[1]));
        return 1;
    }
    if (str_is(it0, "NAME") || str_is(it0, "HOME") || str_is(it0, "VERSION") || str_is(it0, "AUTHOR")
        || str_is(it0, "EMAIL") || str_is(it0, "COPYRIGHT")) {
        // Lines are joined by newlines across all affix files of the run, each as the keyword, a
        // blank and its text.
        if (state->info.count > 0)
            grow_array_append_byte('\n', &state->info);
        grow_array_append_str(&state->info, it0);
        grow_array_append_byte(' ', &state->info);
        if (n > 1)
            grow_array_append_str(&state->info, items[1]);
        return 1;
    }
    if (str_is(it0, "MIDWORD") && n == 2 && r->midword == nullptr) {
        r->midword = spell_block_strdup(state, items[1]);
        return 1;
    }
    // Accepted without effect, so that a TRY line does not bring up the message for unrecognized
    // items.
    if (str_is(it0, "TRY") && n == 2)
        return 1;
    struct flag_item {
        const char *name;
        const char *name2;
        uint16_t *flagp;
    };
    const flag_item flag_items[] = {
        {"RAR", "RARE", &aff->rare_flag},
        {"KEP", "KEEPCASE", &aff->keepcase_flag},
        {"BAD", nullptr, &aff->bad_flag},
        {"NEEDAFFIX", nullptr, &aff->needaffix_flag},
        {"CIRCUMFIX", nullptr, &aff->circumfix_flag},
        {"NOSUGGEST", nullptr, &aff->nosuggest_flag},
        {"NEEDCOMPOUND", nullptr, &aff->needcompound_flag},
        {"COMPOUNDROOT", nullptr, &aff->compoundroot_flag},
        {"COMPOUNDFORBIDFLAG", nullptr, &aff->compoundforbid_flag},
        {"COMPOUNDPERMITFLAG", nullptr, &aff->compoundpermit_flag},
    };
    for (const flag_item &fi : flag_items) {
        // set_flag_item comes last because it stores the flag and may give a message; it must run
        // only for the item that matches.
        if (n == 2 && (str_is(it0, fi.name) || (fi.name2 != nullptr && str_is(it0, fi.name2)))
            && set_flag_item(r, fi.flagp, items[1])) {
            // Prefix entries read before this line still have the flag in their list, as
            // entry_take_compound_flags did not know it yet. The same goes for the permit flag
            // below.
            if (fi.flagp == &aff->compoundforbid_flag && aff->prefixes.used > 0)
                spell_msg("Defining COMPOUNDFORBIDFLAG after PFX item may give wrong results in %s line %d", fn, r->lnum);
            if (fi.flagp == &aff->compoundpermit_flag && aff->prefixes.used > 0)
                spell_msg("Defining COMPOUNDPERMITFLAG after PFX item may give wrong results in %s line %d", fn, r->lnum);
            return 1;
        }
    }
    // A flag for compounding is turned into a rule: "COMPOUNDFLAG c" acts like "COMPOUNDRULE c+".
    // It is accepted only while there are no rules.
    if (str_is(it0, "COMPOUNDFLAG") && n == 2 && r->compound_rules.count == 0) {
        grow_array_append_str(&r->compound_rules, items[1]);
        grow_array_append_byte('+', &r->compound_rules);
        return 1;
    }
    if (str_is(it0, "COMPOUNDRULE") && n == 2) {
        // Each rule is one alternative: the lines "a*b" and "c" are collected as "a*b/c".
        if (r->compound_rules.count > 0)
            grow_array_append_byte('/', &r->compound_rules);
        grow_array_append_str(&r->compound_rules, items[1]);
        return 1;
    }
    if (str_is(it0, "COMPOUNDWORDMAX") && n == 2 && r->compound_max == 0) {
        r->compound_max = compound_number(r, items[1], "COMPOUNDWORDMAX");
        return 1;
    }
    if (str_is(it0, "COMPOUNDMIN") && n == 2 && r->compound_min == 0) {
        r->compound_min = compound_number(r, items[1], "COMPOUNDMIN");
        return 1;
    }
    if (str_is(it0, "COMPOUNDSYLMAX") && n == 2 && r->compound_syl_max == 0) {
        r->compound_syl_max = compound_number(r, items[1], "COMPOUNDSYLMAX");
        return 1;
    }
    static const char *const check_options[] = {"CHECKCOMPOUNDDUP", "CHECKCOMPOUNDREP", "CHECKCOMPOUNDCASE",
                                                 "CHECKCOMPOUNDTRIPLE"};
    for (int i = 0; i < 4; ++i)
        if (n == 1 && str_is(it0, check_options[i])) {
            // Bits 1, 2, 4 and 8 in the order of the names above, so reordering that list changes
            // what the stored options mean.
            r->compound_options |= 1 << i;
            return 1;
        }
    // With a single value the line is the count, which is checked for being a number but not
    // compared with the pairs that follow.
    if (str_is(it0, "CHECKCOMPOUNDPATTERN") && n == 2) {
        if (std::atoi(cs(items[1])) == 0)
            spell_msg("Wrong CHECKCOMPOUNDPATTERN value in %s line %d: %s", fn, r->lnum, cs(items[1]));
        return 1;
    }
    if (str_is(it0, "CHECKCOMPOUNDPATTERN") && n == 3) {
        if (std::strlen(cs(items[1])) >= SPELL_WORD_MAX || std::strlen(cs(items[2])) >= SPELL_WORD_MAX)
            return 1;  // a spell file holds patterns of at most 249 bytes
        auto **pats = static_cast<char_u **>(state->compound_patterns.data);
        // Pairs lie flat in the array, first text at the even index and second at the odd one. A
        // pair that an earlier line or file gave is not stored again.
        for (int i = 0; i + 1 < state->compound_patterns.count; i += 2)
            if (str_is(pats[i], cs(items[1])) && str_is(pats[i + 1], cs(items[2])))
                return 1;
        if (grow_array_reserve(2, &state->compound_patterns)) {
            // Growing the array may have moved it, so the pointer is fetched again.
            pats = static_cast<char_u **>(state->compound_patterns.data);
            char_u *a = spell_block_strdup(state, items[1]);
            char_u *b = spell_block_strdup(state, items[2]);
            if (a != nullptr && b != nullptr) {
                pats[state->compound_patterns.count++] = a;
                pats[state->compound_patterns.count++] = b;
            }
        }
        return 1;
    }
    if (str_is(it0, "SYLLABLE") && n == 2 && r->syllable == nullptr) {
        r->syllable = spell_block_strdup(state, items[1]);
        return 1;
    }
    if (n == 1 && str_is(it0, "NOBREAK")) {
        state->no_break = 1;
        return 1;
    }
    if (n == 1 && str_is(it0, "NOSPLITSUGS")) {
        state->no_split_sugs = 1;
        return 1;
    }
    if (n == 1 && str_is(it0, "NOSUGFILE")) {
        state->no_sug_file = 1;
        return 1;
    }
    if (n == 1 && str_is(it0, "PFXPOSTPONE")) {
        aff->postpone_prefixes = 1;
        return 1;
    }
    if ((str_is(it0, "PFX") || str_is(it0, "SFX")) && r->todo == 0 && n >= 4)
        return affix_header_line(r, items, n);
    // While entries are still expected the affix name must be that of the current header. A line
    // for another affix is therefore not taken as a new header but ends at the final message.
    if ((str_is(it0, "PFX") || str_is(it0, "SFX")) && r->todo > 0 && n >= 5 && r->cur_aff != nullptr
        && str_is(r->cur_aff->name, cs(items[1])))
        return affix_entry_line(r, items, n);
    char_u **tables[] = {&r->fol, &r->low, &r->upp};
    static const char *const table_names[] = {"FOL", "LOW", "UPP"};
    for (int i = 0; i < 3; ++i)
        if (n == 2 && str_is(it0, table_names[i]) && *tables[i] == nullptr) {
            *tables[i] = spell_block_strdup(state, items[1]);
            return 1;
        }
    int is_rep = str_is(it0, "REP"), is_repsal = str_is(it0, "REPSAL");
    if ((is_rep || is_repsal) && n == 2) {
        if (items[1][0] < '0' || items[1][0] > '9')
            spell_msg("Expected %s count in %s line %d", is_rep ? "REP" : "REPSAL", fn, r->lnum);
        return 1;
    }
    if ((is_rep || is_repsal) && n >= 3) {
        if (n > 3 && items[3][0] != '#')
            spell_msg(E_AFF_TRAILING, fn, r->lnum, cs(items[3]));
        // Items of earlier affix files take precedence; this file's lines are checked and then
        // dropped. The items are changed in place, which is fine since they live in the line
        // buffer.
        if (!(is_rep ? r->had_rep : r->had_repsal)) {
            underscores_to_blanks(items[1]);
            underscores_to_blanks(items[2]);
            add_fromto(state, is_rep ? &state->rep_items : &state->repsal_items, items[1], items[2]);
        }
        return 1;
    }
    if (str_is(it0, "MAP") && n == 2) {
        // The first MAP line is used up as the count even when it does not start with a digit, so
        // a group given there is reported and not stored.
        if (!r->found_map) {
            r->found_map = 1;
            if (items[1][0] < '0' || items[1][0] > '9')
                spell_msg("Expected MAP count in %s line %d", fn, r->lnum);
        } else if (!r->had_map) {
            add_map_group(r, items[1]);
        }
        return 1;
    }
    if (str_is(it0, "SAL") && (n == 3 || (n > 3 && items[3][0] == '#'))) {
        if (!r->had_sal) {
            // Only "1" and "true" switch a setting on; other values switch it off. The three
            // setting names are tested before the text is taken as a rule.
            int on = str_is(items[2], "1") || str_is(items[2], "true");
            if (str_is(items[1], "followup"))
                state->sal_followup = static_cast<int16_t>(on);
            else if (str_is(items[1], "collapse_result"))
                state->sal_collapse = static_cast<int16_t>(on);
            else if (str_is(items[1], "remove_accents"))
                state->sal_remove_accents = static_cast<int16_t>(on);
            else if (sal_group_unclosed(items[1]))
                // the spell-file reader refuses such a rule, and with it the file
                spell_msg("Broken SAL rule in %s line %d: %s", fn, r->lnum, cs(items[1]));
            else
                add_fromto(state, &state->sal_items, items[1],
                           str_is(items[2], "_") ? reinterpret_cast<const char_u *>("") : items[2]);
        }
        return 1;
    }
    if (str_is(it0, "SOFOFROM") && n == 2 && r->sofo_from == nullptr) {
        r->sofo_from = spell_block_strdup(state, items[1]);
        return 1;
    }
    if (str_is(it0, "SOFOTO") && n == 2 && r->sofo_to == nullptr) {
        r->sofo_to = spell_block_strdup(state, items[1]);
        return 1;
    }
    if (str_is(it0, "COMMON")) {
        for (int i = 1; i < n; ++i) {
            if (!hash_item_is_empty(hash_find_key(&state->common_words, items[i])))
                continue;
            // The table refers to the key it is given, and the item lies in the line buffer that
            // the next read overwrites, hence the copy. It is released when it could not be added.
            char_u *copy = str_dup(items[i]);
            if (copy != nullptr && hash_add(&state->common_words, copy) == FAIL)
                mem_free(copy);
        }
        return 1;
    }
    spell_msg("Unrecognized or duplicate item in %s line %d: %s", fn, r->lnum, cs(it0));
    return 1;
}

// What follows the last line: character tables and the settings checked
// against earlier affix files.
static void affix_finish(affix_read_rec *r)
{
    mkspell_state_rec *state = r->state;
    const char *fn = cs(r->fname);
    if (r->fol != nullptr || r->low != nullptr || r->upp != nullptr) {
        // The first file with tables resets them, and the flag keeps later files from doing so
        // again. In an ASCII run the reset still happens but the lines themselves are not used.
        if (state->clear_char_tables) {
            spell_init_char_tables();
            state->clear_char_tables = 0;
        }
        if (!state->ascii_only) {
            if (r->fol == nullptr || r->low == nullptr || r->upp == nullptr)
                spell_msg("Missing FOL/LOW/UPP line in %s", fn);
            else
                spell_tables_from_affix(r->fol, r->low, r->upp);
        }
    }
    if (r->compound_max != 0) {
        affix_compare_number(state->compound_max, r->compound_max, "COMPOUNDWORDMAX");
        state->compound_max = static_cast<int16_t>(r->compound_max);
    }
    if (r->compound_min != 0) {
        affix_compare_number(state->compound_min_len, r->compound_min, "COMPOUNDMIN");
        state->compound_min_len = static_cast<int16_t>(r->compound_min);
    }
    if (r->compound_syl_max != 0) {
        affix_compare_number(state->compound_syl_max, r->compound_syl_max, "COMPOUNDSYLMAX");
        state->compound_syl_max = static_cast<int16_t>(r->compound_syl_max);
        if (r->syllable == nullptr)
            spell_msg("COMPOUNDSYLMAX used without SYLLABLE");
    }
    if (r->compound_options != 0) {
        affix_compare_number(state->compound_options, r->compound_options, "COMPOUND options");
        // Options add up instead of replacing each other: 1 from an earlier file and 4 from this
        // one give a message and the stored value 5.
        state->compound_options = static_cast<int16_t>(state->compound_options | r->compound_options);
    }
    if (r->compound_rules.count > 0) {
        // The bytes collected so far have no terminator, which is needed to pass them on as a
        // string.
        grow_array_append_byte('\0', &r->compound_rules);
        // The conversion builds a new string and leaves the old one untouched, so the rules of
        // earlier files can be put back when the combined pattern does not compile.
        char_u *before = state->compound_flags;
        if (convert_compound_rules(state, r->aff, static_cast<char_u *>(r->compound_rules.data)) == OK
            && !compound_rules_compile(state->compound_flags)) {
            // the spell-file reader compiles the same pattern and would refuse the file
            spell_msg("Broken compound rule in %s", fn);
            state->compound_flags = before;
        }
    }
    // next_prefix_id is the last prefix id given out and next_compound_id the next compound id to
    // give. With 200 and 199 the id 200 has been used for both, so the ranges have crossed. Which
    // counter is still at the start of its range decides who gets the blame.
    if (state->next_compound_id < state->next_prefix_id) {
        if (state->next_compound_id == 127 || state->next_compound_id == 255)
            spell_msg("Too many postponed prefixes");
        else if (state->next_prefix_id == 0 || state->next_prefix_id == 127)
            spell_msg("Too many compound flags");
        else
            spell_msg("Too many posponed prefixes and/or compound flags");
    }
    if (r->syllable != nullptr) {
        affix_compare_string(state->syllable, r->syllable, "SYLLABLE");
        state->syllable = r->syllable;
    }
    // The two texts form a pair and are stored together or not at all. Sound folding by SAL items,
    // also those from earlier files, rules them out.
    if (r->sofo_from != nullptr || r->sofo_to != nullptr) {
        if (r->sofo_from == nullptr || r->sofo_to == nullptr) {
            spell_msg("Missing SOFO%s line in %s", r->sofo_from == nullptr ? "FROM" : "TO", fn);
        } else if (state->sal_items.count > 0) {
            spell_msg("Both SAL and SOFO lines in %s", fn);
        } else if (std::strlen(cs(r->sofo_from)) != std::strlen(cs(r->sofo_to))) {
            // a spell file with texts of different lengths could not be loaded
            spell_msg("SOFOFROM and SOFOTO lengths differ in %s", fn);
        } else {
            affix_compare_string(state->sofo_from, r->sofo_from, "SOFOFROM");
            affix_compare_string(state->sofo_to, r->sofo_to, "SOFOTO");
            state->sofo_from = r->sofo_from;
            state->sofo_to = r->sofo_to;
        }
    }
    if (r->midword != nullptr) {
        affix_compare_string(state->midword, r->midword, "MIDWORD");
        state->midword = r->midword;
    }
}

// Reads the file line by line into a new record from block memory and settles the shared settings
// at the end. Null means the file could not be opened or memory ran out. The caller passes the
// result to affix_file_free, as its tables and compiled conditions live outside block memory.
affix_file_rec *spell_read_affix_file(mkspell_state_rec *state, const char_u *fname)
{
    FILE *fd = spell_open_input(state, fname, "affix file");
    if (fd == nullptr)
        return nullptr;
    auto *aff = static_cast<affix_file_rec *>(spell_block_alloc(state, sizeof(affix_file_rec), 1));
    if (aff == nullptr) {
        std::fclose(fd);
        return nullptr;
    }
    hash_setup(&aff->prefixes);
    hash_setup(&aff->suffixes);
    hash_setup(&aff->compound_ids);

    affix_read_rec r{};
    r.state = state;
    r.aff = aff;
    r.fname = fname;
    grow_array_init_sized(1, 100, &r.compound_rules);
    // Taken before the loop: testing the counts while reading would make this file's own first
    // item block all its others.
    r.had_rep = state->rep_items.count > 0;
    r.had_repsal = state->repsal_items.count > 0;
    r.had_sal = state->sal_items.count > 0;
    r.had_map = state->map_chars.count > 0;

    // The items point into this buffer and the next read overwrites it, so every text kept beyond
    // its line has to be copied.
    char_u line[SPELL_LIST_LINE_MAX + 1];
    char_u *items[AFFIX_MAX_ITEMS];
    while (!interrupt_flag && spell_read_line(fd, line, sizeof line)) {
        ++r.lnum;
        if (line[0] == '#')
            continue;
        int n = split_items(line, items);
        if (n == 0)
            continue;
        // Ends the loop after an invalid new affix header or a failed allocation in an affix
        // block. What was read up to there is still finished and returned, as it is after an
        // interrupt.
        if (!affix_line(&r, items, n))
            break;
    }
    affix_finish(&r);
    grow_array_clear(&r.compound_rules);
    std::fclose(fd);
    return aff;
}
