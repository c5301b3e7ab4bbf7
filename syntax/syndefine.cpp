// The ":syntax" sub-commands that define items: keyword, match, region,
// cluster and include, with their option arguments, delimited patterns
// with offsets and group-id lists.
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/redraw.h"
#include "excmd/cmdrange.h"
#include "excmd/source.h"
#include "pattern/regexp.h"
#include "syntax/synintern.h"
#include "syntax/syncmd.h"
#include "syntax/highlight.h"

// Include tags stay below this, so that tag + 10000 stays an "ALLBUT" id.
static constexpr int SYN_INCLUDE_MAX = 4999;

// Gathers the options of one definition while it is parsed. The three lists are zero-terminated,
// come from syn_id_list_parse and belong to this record until a match or region item takes them
// over; otherwise option_args_free releases them. A null list means that the option was not given.
struct syn_option_args_rec {
    uint32_t flags;
    // 1 when keywords are being defined; "display", "fold" and "extend" are then words to define
    // and not options.
    int16_t keyword;
    // Where "grouphere" and "groupthere" put the index of the region's start item, or -2 for NONE.
    // Null makes both an error.
    int16_t *sync_region;
    // 0 for keywords, where "contains" is refused.
    char has_contains;
    int16_t *contains;
    int16_t *contained_in;
    int16_t *next_group;
};

// The arguments, tried from the last row to the first. Kind 0 is a flag,
// 1 contains, 2 containedin, 3 nextgroup, 11 cchar.
static constexpr struct {
    // Must be lower case, as option_matches folds the typed letters but not this name. Its first
    // letter also has to be in the string tested at the top of the loop in syn_options_parse, or
    // the row is not reached.
    const char *name;
    int kind;
    // Added to the flags for kind 0; the rows that take a value have 0 here.
    uint32_t flag;
} syn_option_table[] = {
    {"nextgroup", 3, 0},
    {"containedin", 2, 0},
    {"contains", 1, 0},
    {"cchar", 11, 0},
    {"concealends", 0, HL_CONCEALENDS},
    {"conceal", 0, HL_CONCEAL},
    {"fold", 0, HL_FOLD},
    {"display", 0, HL_DISPLAY},
    {"groupthere", 0, HL_SYNC_THERE},
    {"grouphere", 0, HL_SYNC_HERE},
    {"skipempty", 0, HL_SKIPEMPTY},
    {"skipwhite", 0, HL_SKIPWHITE},
    {"skipnl", 0, HL_SKIPNL},
    {"transparent", 0, HL_TRANSP},
    {"excludenl", 0, HL_EXCLUDENL},
    {"extend", 0, HL_EXTEND},
    {"keepend", 0, HL_KEEPEND},
    {"oneline", 0, HL_ONELINE},
    {"contained", 0, HL_CONTAINED},
};

static int is_blank(int c) { return c == ' ' || c == '\t'; }

// Called once definitions have gone in, because what was cached came from the old set of items. It
// acts on syn_def_block, so it has to run while that still points at the changed block.
void syn_definitions_changed()
{
    screen_request_redraw_curbuf(35);
    syn_cache_clear_for_block(syntax_state.syn_def_block);
}

// The group name runs to the first blank; the text after the blanks that
// follow it, or NULL when there is nothing after the name.
static char_u *syn_name_and_rest(char_u *arg, char_u **name_end)
{
    *name_end = skip_to_blank(arg);
    char_u *rest = skip_blanks(*name_end);
    // A '|' after the name is not treated as the end here, so the result is not NULL then, and the
    // callers test for the end of the command themselves.
    if (excmd_char_ends_cmd(*arg) || *rest == 0)
        return nullptr;
    return rest;
}

// Parses "=" and a group-id list after an option name of keylen bytes at
// *arg; 1 on success. *arg moves behind the list.
static int syn_id_list_parse(int keylen, int16_t **list, char_u **arg)
{
    char_u *p = skip_blanks(*arg + keylen);
    if (*p != '=') {
        emsg_show_str("E405: Missing equal sign: %s", (const char *)*arg);
        return 0;
    }
    p = skip_blanks(p + 1);
    if (excmd_char_ends_cmd(*p)) {
        emsg_show_str("E406: Empty argument: %s", (const char *)*arg);
        return 0;
    }
    grow_array_rec ids;
    grow_array_init_sized(sizeof(int16_t), 10, &ids);
    int failed = 0;
    // Reserves two slots for one id, so that a free one is left for the terminating 0. The lambda
    // cannot leave the loop around it; it notes a failure, and the list is thrown away afterwards.
    auto add = [&](int id) {
        if (grow_array_reserve(2, &ids))
            static_cast<int16_t *>(ids.data)[ids.count++] = (int16_t)id;
        else
            failed = 1;
    };
    while (!excmd_char_ends_cmd(*p)) {
        char_u *end = p;
        while (*end && !is_blank(*end) && *end != ',')
            ++end;
        int len = (int)(end - p);
        char_u *name = str_dup_len((uint32_t)len, p);
        if (name == nullptr) {
            failed = 1;
            break;
        }
        int id;
        if (strcmp((char *)name, "ALLBUT") == 0 || strcmp((char *)name, "ALL") == 0
            || strcmp((char *)name, "TOP") == 0 || strcmp((char *)name, "CONTAINED") == 0) {
            // *arg still points at the option name. The names starting with 'c' are "contains" and
            // "containedin", which take these four words; "nextgroup", "add" and "remove" do not.
            // So *arg must not move before the loop is done.
            if (**arg != 'c' && **arg != 'C') {
                emsg_show_str("E407: %s not allowed here", (const char *)name);
                mem_free(name);
                failed = 1;
                break;
            }
            // "contains=TOP,Foo" passes, while "contains=Foo,TOP" stops here with E408.
            if (ids.count != 0) {
                emsg_show_str("E408: %s must be first in contains list", (const char *)name);
                mem_free(name);
                failed = 1;
                break;
            }
            // The include tag becomes part of the id, which ties the word to the include it was
            // read in: with tag 3, TOP is stored as SYNID_TOP + 3. ALL and ALLBUT both begin with
            // 'A' and share one id.
            id = (name[0] == 'A' ? SYNID_ALLBUT : name[0] == 'T' ? SYNID_TOP : SYNID_CONTAINED)
                 + syntax_state.syn_include_tag;
        } else if (name[0] == '@') {
            id = syn_cluster_find_or_add(name + 1, len - 1);
        } else if (str_find_any_of(name, (const char_u *)"\\.*^$~[") == nullptr) {
            // A plain name that is unknown is added, as a cluster name is above, so an item can
            // refer to a group that is defined later.
            id = hl_group_find_or_add(name, len);
        } else {
            // Three more bytes for '^', '$' and the terminator. The anchors make the pattern cover
            // a whole group name: "c.*" becomes "^c.*$".
            char_u *pat = static_cast<char_u *>(mem_alloc((uint32_t)len + 3));
            if (pat == nullptr) {
                mem_free(name);
                failed = 1;
                break;
            }
            pat[0] = '^';
            memcpy(pat + 1, name, (size_t)len);
            pat[len + 1] = '$';
            pat[len + 2] = 0;
            regmatch_rec rm;
            memset(&rm, 0, sizeof rm);
            rm.prog = regex_compile(pat, RE_MAGIC);
            mem_free(pat);
            if (rm.prog == nullptr) {
                mem_free(name);
                failed = 1;
                break;
            }
            rm.ignore_case = 1;
            id = 0;
            // Matching groups go straight into the list, as table index plus 1. id is then -1,
            // which keeps the code below from adding anything; if it is still 0, no group matched
            // and the pattern is reported as an unknown name.
            for (int i = highlight_state.hl_groups.count - 1; i >= 0; --i) {
                const char_u *gname = hl_group_at(i)->name;
                if (gname != nullptr && regex_match_in_string(&rm, gname, 0)) {
                    add(i + 1);
                    id = -1;
                }
            }
            mem_free(rm.prog);
        }
        mem_free(name);
        if (id == 0) {
            emsg_show_str("E409: Unknown group name: %s", (const char *)p);
            failed = 1;
            break;
        }
        if (id > 0)
            add(id);
        p = skip_blanks(end);
        // Without a comma the list is over, and the next word is left to the caller. Blanks around
        // the comma do no harm: "A , B" is one list of two.
        if (*p != ',')
            break;
        p = skip_blanks(p + 1);
    }
    *arg = p;
    if (failed) {
        grow_array_clear(&ids);
        return 0;
    }
    // add keeps a slot free behind the last id, so only a list without ids needs one reserved for
    // the terminator.
    if (ids.count == 0 && !grow_array_reserve(1, &ids))
        return 0;
    static_cast<int16_t *>(ids.data)[ids.count] = 0;
    // A list given twice in one command: the first one stays.
    if (*list == nullptr)
        *list = static_cast<int16_t *>(ids.data);
    else
        grow_array_clear(&ids);
    return 1;
}

// Tells whether the word at arg is this option, in any case, and puts the length of the name in
// *len. The terminator of arg differs from the characters of a name, so the loop does not run past
// it.
static int option_matches(const char_u *arg, const char *name, int kind, int *len)
{
    int n = 0;
    for (; name[n] != 0; ++n)
        if ((arg[n] >= 'A' && arg[n] <= 'Z' ? arg[n] + 32 : arg[n]) != name[n])
            return 0;
    *len = n;
    // The name must not be the mere beginning of a longer word. "containedin=Foo" fails against
    // "contained", where an 'i' follows, and matches the row "containedin", which accepts '='.
    int c = arg[n];
    return is_blank(c) || (kind > 0 ? c == '=' : excmd_char_ends_cmd(c));
}

// Parses option arguments from arg on; the text at the first word that is
// no option, or NULL after an error.
static char_u *syn_options_parse(char_u *arg, syn_option_args_rec *opt, int *cchar)
{
    // Passing NULL on lets callers chain the parse steps and test the result once at the end.
    if (arg == nullptr)
        return nullptr;
    // While ":syntax conceal on" is in force, an item gets the flag without naming it.
    if (syntax_state.syn_def_block->conceal_on)
        opt->flags |= HL_CONCEAL;
    for (;;) {
        // A first letter that no option begins with ends the parse without a search of the table.
        // strchr also finds the terminating 0, hence the extra test.
        if (strchr("cCoOkKeEtTsSgGdDfFnN", *arg) == nullptr || *arg == 0)
            break;
        int row, len = 0;
        for (row = (int)(sizeof syn_option_table / sizeof syn_option_table[0]) - 1; row >= 0; --row) {
            if (option_matches(arg, syn_option_table[row].name, syn_option_table[row].kind, &len)) {
                uint32_t f = syn_option_table[row].flag;
                // ":syntax keyword Foo fold" is meant to define the keyword "fold". Row -1 is what
                // the search leaves when nothing matched, so the word goes back to the caller.
                if (opt->keyword && (f == HL_DISPLAY || f == HL_FOLD || f == HL_EXTEND))
                    row = -1;
                break;
            }
        }
        if (row < 0)
            break;
        int kind = syn_option_table[row].kind;
        if (kind == 1) {
            // On this and the other errors, lists parsed earlier stay in opt, and it is up to the
            // caller to free them.
            if (!opt->has_contains) {
                emsg_show("E395: contains argument not accepted here");
                return nullptr;
            }
            if (!syn_id_list_parse(len, &opt->contains, &arg))
                return nullptr;
        } else if (kind == 2) {
            if (!syn_id_list_parse(len, &opt->contained_in, &arg))
                return nullptr;
        } else if (kind == 3) {
            if (!syn_id_list_parse(len, &opt->next_group, &arg))
                return nullptr;
        } else if (kind == 11 && arg[5] == '=') {
            *cchar = arg[6];
            // The replacement is the one byte after '=', so "cchar=x" takes 7 bytes. If the text
            // ends at the '=', the step is 6 and stops at the terminator.
            arg = skip_blanks(arg + (arg[6] != 0 ? 7 : 6));
        } else {
            uint32_t f = syn_option_table[row].flag;
            opt->flags |= f;
            arg = skip_blanks(arg + len);
            if (f == HL_SYNC_HERE || f == HL_SYNC_THERE) {
                if (opt->sync_region == nullptr) {
                    emsg_show("E393: group[t]here not accepted here");
                    return nullptr;
                }
                char_u *start = arg;
                arg = skip_to_blank(arg);
                // No message is given here when the name is missing; ex_syntax_match, which
                // accepts these two options for sync items, reports E475 for the NULL.
                if (start == arg)
                    return nullptr;
                char_u *gname = str_dup_len((uint32_t)(arg - start), start);
                if (gname == nullptr)
                    return nullptr;
                if (strcmp((char *)gname, "NONE") == 0) {
                    *opt->sync_region = -2;
                } else {
                    int id = hl_group_id_by_name(gname);
                    int i;
                    syn_block_rec *b = syntax_state.syn_def_block;
                    // The search runs backwards, so the start item defined last under this group
                    // is taken. Its index is stored, which means that the region has to be defined
                    // before the sync item that names it.
                    for (i = b->patterns.count - 1; i >= 0; --i)
                        if (syn_pattern_at(b, i)->ref.group == id && syn_pattern_at(b, i)->kind == SPTYPE_START) {
                            *opt->sync_region = (int16_t)i;
                            break;
                        }
                    if (i < 0) {
                        emsg_show_str("E394: Didn't find region item for %s", (const char *)gname);
                        mem_free(gname);
                        return nullptr;
                    }
                }
                mem_free(gname);
                arg = skip_blanks(arg);
            }
        }
    }
    return arg;
}

static void option_args_free(syn_option_args_rec *opt)
{
    syn_id_list_free(opt->contains);
    syn_id_list_free(opt->contained_in);
    syn_id_list_free(opt->next_group);
    opt->contains = opt->contained_in = opt->next_group = nullptr;
}

// The number of a pattern offset: offsets are 16-bit, a larger number is
// held at the limit.
static int offset_number(char_u **p)
{
    // The limit of 32767 leaves room for the caller to negate the number within 16 bits: "-40000"
    // becomes -32767.
    int32_t n;
    *p = parse_decimal_clamped(*p, INT16_MAX, &n);
    return n;
}

// Parses a delimited pattern with its offsets into a zeroed item; the text
// after it (blanks skipped), or NULL after an error.
static char_u *syn_pattern_parse(char_u *arg, syn_pattern_rec *item)
{
    // A delimiter, one character and the closing delimiter make three bytes; anything shorter
    // cannot hold a pattern.
    if (arg == nullptr || arg[0] == 0 || arg[1] == 0 || arg[2] == 0)
        return nullptr;
    char_u *end = regex_skip_pattern(arg + 1, *arg, 1, nullptr);
    if (*end != *arg) {
        emsg_show_str("E401: Pattern delimiter not found: %s", (const char *)arg);
        return nullptr;
    }
    // What is stored in item stays there on a later error, and the caller releases it with
    // pattern_item_free.
    item->pattern = str_dup_len((uint32_t)(end - arg - 1), arg + 1);
    if (item->pattern == nullptr)
        return nullptr;
    // p_cpo is put aside so that the pattern compiles the same way whatever the user has set. It
    // is restored before the result is tested, so no return leaves it changed.
    char_u *saved_cpo = opt_global.p_cpo;
    opt_global.p_cpo = (char_u *)"";
    item->prog = regex_compile(item->pattern, RE_MAGIC);
    opt_global.p_cpo = saved_cpo;
    if (item->prog == nullptr)
        return nullptr;
    // The case setting is fixed at definition: a later ":syntax case" does not change this item.
    item->ignore_case = syntax_state.syn_def_block->ignore_case;

    // The position is the index into offsets, so the order must agree with the SPO_ constants and
    // with offset_names in put_pattern. The comparison below also counts on names of three
    // characters.
    static const char *const names[SPO_COUNT] = {"ms=", "me=", "hs=", "he=", "rs=", "re=", "lc="};
    ++end;
    int idx;
    do {
        for (idx = SPO_COUNT - 1; idx >= 0; --idx)
            if (strncmp((const char *)end, names[idx], 3) == 0)
                break;
        if (idx < 0)
            break;
        int16_t *value = &item->offsets[idx];
        // Bit idx stands for counting from the start, bit idx + SPO_COUNT for counting from the
        // end. "me=e-1" is index 1 of seven names, so bit 8 is set and offsets[1] becomes -1.
        int bit = idx;
        if (idx != SPO_LC) {
            // 's' and 'b' both mean the start. With another letter the loop ends while end is
            // still at the offset's name, and the test behind the loop reports it.
            if (end[3] == 'e')
                bit += SPO_COUNT;
            else if (end[3] != 's' && end[3] != 'b')
                break;
        }
        item->offset_kinds = (int16_t)(item->offset_kinds | (1 << bit));
        if (idx == SPO_LC) {
            end += 3;
            int neg = 0;
            if (*end == '-') {
                neg = 1;
                ++end;
            }
            int n = offset_number(&end);
            *value = (int16_t)(neg ? -n : n);
            // Unless "ms=" came earlier, "lc=" moves the start of the match too: "lc=3" alone sets
            // both offsets to 3.
            if (!(item->offset_kinds & (1 << SPO_MS))) {
                item->offset_kinds = (int16_t)(item->offset_kinds | (1 << SPO_MS));
                item->offsets[SPO_MS] = *value;
            }
        } else {
            end += 4;
            int sign = 0;
            if (*end == '+')
                sign = 1;
            else if (*end == '-')
                sign = -1;
            // A number needs its sign. "hs=s" leaves the offset at 0, and in "hs=s2" the '2' is
            // not read and is reported as garbage.
            if (sign != 0) {
                ++end;
                int n = offset_number(&end);
                *value = (int16_t)(sign * n);
            }
        }
        if (*end != ',')
            break;
        // After a comma another offset must follow directly; a word that is none leaves the loop
        // and fails the test below.
        ++end;
    } while (idx >= 0);
    if (!excmd_char_ends_cmd(*end) && !is_blank(*end)) {
        emsg_show_str("E402: Garbage after pattern: %s", (const char *)arg);
        return nullptr;
    }
    return skip_blanks(end);
}

// Items defined while an include runs become contained and join the
// include cluster.
static void include_adopt(int group, uint32_t *flags)
{
    // The callers copy opt.flags into their items after this call, so the change made through
    // flags has to happen before that.
    syn_block_rec *b = syntax_state.syn_def_block;
    // An item that was declared contained by its own script does not join the cluster.
    if ((*flags & HL_CONTAINED) || b->include_cluster == 0)
        return;
    *flags |= HL_CONTAINED;
    // An include without a cluster sets the value 1: its items become contained but join nothing.
    // From SYNID_CLUSTER up the value is a cluster id.
    if (b->include_cluster >= SYNID_CLUSTER) {
        int ci = b->include_cluster - SYNID_CLUSTER;
        if (ci >= b->clusters.count)
            return;
        // A list of one id and its terminator, merged with operation 2, the one that "add" uses in
        // ex_syntax_cluster.
        auto *one = static_cast<int16_t *>(mem_alloc(2 * sizeof(int16_t)));
        if (one == nullptr)
            return;
        one[0] = (int16_t)group;
        one[1] = 0;
        syn_id_list_merge(2, one, &syn_cluster_at(b, ci)->list);
    }
}

static void init_options(syn_option_args_rec *opt, int keyword, int16_t *sync_region, int has_contains)
{
    // Zeroing makes the lists null, and syn_id_list_parse stores a new list only over null.
    memset(opt, 0, sizeof *opt);
    opt->keyword = (int16_t)keyword;
    opt->sync_region = sync_region;
    opt->has_contains = (char)has_contains;
}

// Adds a keyword with an optional tail in each length it can have: "foo[bar]" gives "foo", "foob",
// "fooba" and "foobar". This happens inside kw, which is changed afterwards. Without a '[' the
// word is added as it is.
static void keyword_add_expanded(char_u *kw, int group, const syn_option_args_rec *opt, int cchar)
{
    char_u *p = (char_u *)strchr((char *)kw, '[');
    if (p == nullptr) {
        syn_keyword_add(group, opt->flags, cchar, opt->contained_in, opt->next_group, kw);
        return;
    }
    *p = 0;
    syn_keyword_add(group, opt->flags, cchar, opt->contained_in, opt->next_group, kw);
    for (;;) {
        // The text ended before a ']'. The forms added up to here are kept.
        if (p[1] == 0) {
            emsg_show_str("E789: Missing ']': %s", (const char *)kw);
            return;
        }
        if (p[1] == ']')
            return;
        // Moves the next character over the gap left by the '[' and ends the string behind it.
        // From "foo" with "bar]" after the gap, the first round gives "foob" with "ar]" after it.
        p[0] = p[1];
        ++p;
        *p = 0;
        syn_keyword_add(group, opt->flags, cchar, opt->contained_in, opt->next_group, kw);
    }
}

// Reads all words and options before it adds anything, so an option holds for all keywords of the
// command, wherever it stands. The words are gathered in one buffer as strings in a row, and count
// says how many there are.
void ex_syntax_keyword(excmd_arg_rec *eap, int)
{
    char_u *arg = eap->arg;
    char_u *name_end;
    char_u *rest = syn_name_and_rest(arg, &name_end);
    if (rest != nullptr) {
        int group = hl_group_find_or_add(arg, (int)(name_end - arg));
        // The words fit because a terminator takes the place of the blank behind each word, and
        // the last one uses the extra space.
        char_u *copy = group != 0 ? static_cast<char_u *>(mem_alloc((uint32_t)strlen((char *)rest) + 2)) : nullptr;
        if (copy == nullptr) {
            rest = nullptr;
        } else {
            syn_option_args_rec opt;
            init_options(&opt, 1, nullptr, 0);
            int cchar = 0, count = 0;
            char_u *p = copy;
            for (; rest != nullptr && !excmd_char_ends_cmd(*rest); rest = skip_blanks(rest)) {
                rest = syn_options_parse(rest, &opt, &cchar);
                if (rest == nullptr || excmd_char_ends_cmd(*rest))
                    break;
                while (*rest != 0 && !is_blank(*rest)) {
                    // A backslash makes the next character part of the word. As no option begins
                    // with one, "\contained" defines the keyword "contained".
                    if (*rest == '\\' && rest[1] != 0)
                        ++rest;
                    *p++ = *rest++;
                }
                *p++ = 0;
                ++count;
            }
            if (!eap->skip) {
                include_adopt(group, &opt.flags);
                char_u *kw = copy;
                for (int i = 0; i < count; ++i) {
                    // Measured before the call, because keyword_add_expanded rewrites the text:
                    // "foo[bar]" is 8 long before it and "foobar" 6 after, which would lead to the
                    // wrong next word.
                    size_t len = strlen((char *)kw);
                    keyword_add_expanded(kw, group, &opt, cchar);
                    kw += len + 1;
                }
            }
            mem_free(copy);
            // Unlike match and region, this command does not hand its lists over to an item of the
            // pattern array; it frees them on success too.
            option_args_free(&opt);
        }
    }
    if (rest != nullptr)
        eap->next_command = excmd_next_after_bar(rest);
    else
        emsg_show_str("E475: Invalid argument: %s", (const char *)arg);
    syn_definitions_changed();
}

// For a pattern that did not get into the block. Once an item has been copied there, its text and
// program belong to the copy.
static void pattern_item_free(syn_pattern_rec *sp)
{
    mem_free(sp->pattern);
    mem_free(sp->prog);
    sp->pattern = nullptr;
    sp->prog = nullptr;
}

// Options may stand before and after the pattern, so they are parsed twice into the same opt. The
// item is built on the stack and copied into the block when the whole command has been read, so a
// faulty command leaves the pattern array as it was.
void ex_syntax_match(excmd_arg_rec *eap, int syncing)
{
    char_u *arg = eap->arg;
    char_u *name_end;
    char_u *rest = syn_name_and_rest(arg, &name_end);
    syn_option_args_rec opt;
    int16_t sync_region = 0;
    // "grouphere" and "groupthere" need a place for the region, which is given for ":syntax sync
    // match" alone.
    init_options(&opt, 0, syncing ? &sync_region : nullptr, 1);
    int cchar = 0;
    rest = syn_options_parse(rest, &opt, &cchar);
    syn_pattern_array_setup();
    syn_pattern_rec item;
    // The parse can end before it fills the item, which is nevertheless freed below, so its
    // pointers must start as null.
    memset(&item, 0, sizeof item);
    rest = syn_pattern_parse(rest, &item);
    // Asked directly after the pattern, because a group-name pattern in the options behind it
    // compiles another program. It also means that "excludenl" has an effect here just when it
    // stands before the pattern.
    if (rest != nullptr && regex_last_had_eol_anchor() && !(opt.flags & HL_EXCLUDENL))
        opt.flags |= HL_HAS_EOL;
    rest = syn_options_parse(rest, &opt, &cchar);
    if (rest != nullptr) {
        eap->next_command = excmd_next_after_bar(rest);
        syn_block_rec *b = syntax_state.syn_def_block;
        int group;
        // Text left over is neither an option nor the end of the command. Setting rest to NULL
        // leads to the error below; a skipped command takes the same way, so that nothing is
        // added.
        if (!excmd_char_ends_cmd(*rest) || eap->skip) {
            rest = nullptr;
        } else if (grow_array_reserve(1, &b->patterns) && (group = hl_group_find_or_add(arg, (int)(name_end - arg))) != 0) {
            include_adopt(group, &opt.flags);
            // The slot behind the last item was reserved just before, and count is raised once it
            // is filled. Text, program and lists now belong to the block, so the function returns
            // before the freeing below.
            syn_pattern_rec *sp = syn_pattern_at(b, b->patterns.count);
            *sp = item;
            sp->sync = (char)syncing;
            sp->kind = SPTYPE_MATCH;
            sp->ref.group = (int16_t)group;
            sp->ref.include_tag = syntax_state.syn_include_tag;
            sp->flags = opt.flags;
            sp->sync_region = sync_region;
            sp->contains = opt.contains;
            sp->ref.contained_in = opt.contained_in;
            sp->cchar = (char_u)cchar;
            if (opt.contained_in != nullptr)
                b->containedin_used = 1;
            sp->next_group = opt.next_group;
            ++b->patterns.count;
            // Records that the block syncs on items; ex_syntax_list tests this bit before it lists
            // them.
            if (opt.flags & (HL_SYNC_HERE | HL_SYNC_THERE))
                b->sync_method |= 2;
            if (opt.flags & HL_FOLD)
                ++b->fold_item_count;
            syn_definitions_changed();
            return;
        }
    }
    pattern_item_free(&item);
    option_args_free(&opt);
    if (rest == nullptr)
        emsg_show_str("E475: Invalid argument: %s", (const char *)arg);
}

namespace {
// One start, skip or end pattern of a region being read, with the match group in force at that
// point.
struct region_pattern {
    syn_pattern_rec item;
    int16_t match_group;
    region_pattern *next;
};
}

// Reads "key=value" parts into one list per kind of pattern and copies them to the block together,
// provided there is at least one start and one end. A match group holds for the patterns after it
// until the next one, while options count for the whole region wherever they stand.
void ex_syntax_region(excmd_arg_rec *eap, int syncing)
{
    enum { ITEM_START, ITEM_SKIP, ITEM_END, ITEM_MATCHGROUP };
    char_u *arg = eap->arg;
    char_u *name_end;
    char_u *rest = syn_name_and_rest(arg, &name_end);
    region_pattern *lists[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    int16_t match_group = 0;
    int not_enough = 0, illegal = 0, success = 0;
    syn_option_args_rec opt;
    init_options(&opt, 0, nullptr, 1);
    int cchar = 0;
    syn_pattern_array_setup();

    while (rest != nullptr && !excmd_char_ends_cmd(*rest)) {
        rest = syn_options_parse(rest, &opt, &cchar);
        if (rest == nullptr || excmd_char_ends_cmd(*rest))
            break;
        char_u *key_end = rest;
        while (*key_end && !is_blank(*key_end) && *key_end != '=')
            ++key_end;
        char_u *key = str_dup_len_upper((uint32_t)(key_end - rest), rest);
        if (key == nullptr) {
            rest = nullptr;
            break;
        }
        // -1 stands for a second skip pattern, which is refused at once. -2 stands for an unknown
        // word: rest stays on it, and the later test for leftover text refuses the command.
        int item;
        if (strcmp((char *)key, "MATCHGROUP") == 0)
            item = ITEM_MATCHGROUP;
        else if (strcmp((char *)key, "START") == 0)
            item = ITEM_START;
        else if (strcmp((char *)key, "END") == 0)
            item = ITEM_END;
        else if (strcmp((char *)key, "SKIP") == 0)
            item = lists[ITEM_SKIP] != nullptr ? -1 : ITEM_SKIP;
        else
            item = -2;
        mem_free(key);
        if (item == -1) {
            illegal = 1;
            break;
        }
        if (item == -2)
            break;
        rest = skip_blanks(key_end);
        if (*rest != '=') {
            rest = nullptr;
            emsg_show_str("E398: Missing '=': %s", (const char *)arg);
            break;
        }
        rest = skip_blanks(rest + 1);
        if (*rest == 0) {
            not_enough = 1;
            break;
        }
        if (item == ITEM_MATCHGROUP) {
            char_u *p = skip_to_blank(rest);
            // A skipped command takes this branch for any name, so that it does not add a group.
            if ((p - rest == 4 && strncmp((char *)rest, "NONE", 4) == 0) || eap->skip) {
                match_group = 0;
            } else {
                match_group = (int16_t)hl_group_find_or_add(rest, (int)(p - rest));
                if (match_group == 0) {
                    illegal = 1;
                    break;
                }
            }
            rest = skip_blanks(p);
        } else {
            auto *rp = static_cast<region_pattern *>(mem_alloc_zeroed(sizeof(region_pattern)));
            if (rp == nullptr) {
                rest = nullptr;
                break;
            }
            // The node is linked in before its pattern is parsed, so the cleanup at the end also
            // finds one that failed halfway. New nodes go to the front: "start=/a/ start=/b/" is
            // stored with b first.
            rp->next = lists[item];
            lists[item] = rp;
            // The mode is 1 for start patterns and 2 for skip and end. It holds for this one
            // pattern and returns to 0, so that it does not carry over to other compiles.
            regex_state.regex_extmatch_mode = item == ITEM_START ? 1 : 2;
            rest = syn_pattern_parse(rest, &rp->item);
            regex_state.regex_extmatch_mode = 0;
            // Kept in the flags of this pattern and not in opt, as it concerns one end pattern and
            // not the region.
            if (rest != nullptr && item == ITEM_END && regex_last_had_eol_anchor() && !(opt.flags & HL_EXCLUDENL))
                rp->item.flags |= HL_HAS_EOL;
            rp->match_group = match_group;
            ++count;
        }
    }
    if (illegal || not_enough)
        rest = nullptr;
    if (rest != nullptr && (lists[ITEM_START] == nullptr || lists[ITEM_END] == nullptr)) {
        not_enough = 1;
        rest = nullptr;
    }
    if (rest != nullptr) {
        eap->next_command = excmd_next_after_bar(rest);
        syn_block_rec *b = syntax_state.syn_def_block;
        int group;
        if (!excmd_char_ends_cmd(*rest) || eap->skip) {
            rest = nullptr;
        } else if (grow_array_reserve(count, &b->patterns)
                   && (group = hl_group_find_or_add(arg, (int)(name_end - arg))) != 0) {
            include_adopt(group, &opt.flags);
            // Starts, then the skip, then the ends: show_group depends on this order to find where
            // a region stops.
            for (int item = ITEM_START; item <= ITEM_END; ++item) {
                for (region_pattern *rp = lists[item]; rp != nullptr; rp = rp->next) {
                    syn_pattern_rec *sp = syn_pattern_at(b, b->patterns.count);
                    *sp = rp->item;
                    sp->sync = (char)syncing;
                    sp->kind = item == ITEM_START ? SPTYPE_START : item == ITEM_SKIP ? SPTYPE_SKIP : SPTYPE_END;
                    // Combined with what is there, because the copied item may carry HL_HAS_EOL.
                    sp->flags |= opt.flags;
                    sp->ref.group = (int16_t)group;
                    sp->ref.include_tag = syntax_state.syn_include_tag;
                    sp->match_group = rp->match_group;
                    sp->cchar = (char_u)cchar;
                    // Start items alone get the lists, and several starts share the same pointers.
                    // A list therefore belongs to the region, not to a single item.
                    if (item == ITEM_START) {
                        sp->contains = opt.contains;
                        sp->ref.contained_in = opt.contained_in;
                        if (opt.contained_in != nullptr)
                            b->containedin_used = 1;
                        sp->next_group = opt.next_group;
                    }
                    ++b->patterns.count;
                    // Counted per pattern, so a fold region with one start and one end adds 2.
                    if (opt.flags & HL_FOLD)
                        ++b->fold_item_count;
                }
            }
            syn_definitions_changed();
            success = 1;
        }
    }
    for (int item = ITEM_START; item <= ITEM_END; ++item) {
        region_pattern *next;
        for (region_pattern *rp = lists[item]; rp != nullptr; rp = next) {
            next = rp->next;
            // After success the text and program belong to the items in the block, and just the
            // nodes are released.
            if (!success)
                pattern_item_free(&rp->item);
            mem_free(rp);
        }
    }
    if (!success) {
        option_args_free(&opt);
        if (not_enough)
            emsg_show_str("E399: Not enough arguments: syntax region %s", (const char *)arg);
        else if (illegal || rest == nullptr)
            emsg_show_str("E475: Invalid argument: %s", (const char *)arg);
    }
}

// Applies "contains", "add" and "remove" clauses in the order typed, each to the result of the one
// before. Clauses ahead of a faulty one stay in force, and merged records that there was at least
// one.
void ex_syntax_cluster(excmd_arg_rec *eap, int)
{
    char_u *arg = eap->arg;
    eap->next_command = excmd_skip_to_next(arg);
    if (eap->skip)
        return;
    char_u *name_end;
    char_u *rest = syn_name_and_rest(arg, &name_end);
    int merged = 0;
    if (rest != nullptr) {
        int id = syn_cluster_find_or_add(arg, (int)(name_end - arg));
        if (id == 0)
            return;
        int ci = id - SYNID_CLUSTER;
        for (;;) {
            int len, op;
            // The operation for syn_id_list_merge is 1 for "contains", 2 for "add" and 3 for
            // "remove". A blank or '=' has to follow, so that "address" is not read as "add".
            if (strncasecmp((char *)rest, "add", 3) == 0 && (is_blank(rest[3]) || rest[3] == '=')) {
                len = 3;
                op = 2;
            } else if (strncasecmp((char *)rest, "remove", 6) == 0 && (is_blank(rest[6]) || rest[6] == '=')) {
                len = 6;
                op = 3;
            } else if (strncasecmp((char *)rest, "contains", 8) == 0 && (is_blank(rest[8]) || rest[8] == '=')) {
                len = 8;
                op = 1;
            } else {
                break;
            }
            // Null again for each clause, because syn_id_list_parse keeps a list that is already
            // there and drops the new one.
            int16_t *list = nullptr;
            if (!syn_id_list_parse(len, &list, &rest)) {
                emsg_show_str("E475: Invalid argument: %s", (const char *)rest);
                break;
            }
            // The cluster is fetched by its index each time. Parsing the list can add clusters,
            // and a pointer taken before that could be stale once the array has grown.
            syn_id_list_merge(op, list, &syn_cluster_at(syntax_state.syn_def_block, ci)->list);
            merged = 1;
        }
        if (merged)
            syn_definitions_changed();
    }
    if (!merged)
        emsg_show("E400: No cluster specified");
    // rest stops at the first word that is no clause; unless the command ends there, it is an
    // error, even when earlier clauses were applied.
    if (rest == nullptr || !excmd_char_ends_cmd(*rest))
        emsg_show_str("E475: Invalid argument: %s", (const char *)arg);
}

// Sources a syntax script so that its items become contained and, with "@name", join that cluster.
// The script is not told: include_cluster and syn_include_tag are set around the call, and the
// definition handlers pick them up.
void ex_syntax_include(excmd_arg_rec *eap, int)
{
    char_u *arg = eap->arg;
    // Not 0, so the include counts as running, and not a cluster id either, so there is no cluster
    // to fill.
    int cluster = 1;
    eap->next_command = excmd_skip_to_next(arg);
    if (eap->skip)
        return;
    if (arg[0] == '@') {
        ++arg;
        char_u *name_end;
        char_u *rest = syn_name_and_rest(arg, &name_end);
        if (rest == nullptr) {
            emsg_show("E397: Filename required");
            return;
        }
        cluster = syn_cluster_find_or_add(arg, (int)(name_end - arg));
        if (cluster == 0)
            return;
        eap->arg = rest;
    }
    // With "@name" cut off, the rest is known to be a file name, so the flags for one are added
    // here, before the split.
    eap->arg_flags |= EX_FILE_EXPAND | EX_ONE_NAME;
    excmd_split_at_bar(eap);
    int direct = 0;
    // A name beginning with '<', '$' or '/' is expanded and sourced as a path; another one is
    // looked up among the runtime files.
    if (*eap->arg == '<' || *eap->arg == '$' || *eap->arg == '/') {
        direct = 1;
        const char *errormsg = nullptr;
        // Uses syn_command_line before the script runs, since ":syntax" commands in the script set
        // it anew.
        if (!excmd_expand_filenames(eap, syn_command_line, &errormsg)) {
            if (errormsg != nullptr && *errormsg != 0)
                emsg_show(errormsg);
            return;
        }
    }
    if (syntax_state.syn_include_count >= SYN_INCLUDE_MAX) {
        emsg_show("Too many syntax includes");
        return;
    }
    syn_block_rec *b = syntax_state.syn_def_block;
    // Includes can nest, so the tag is saved and put back. The counter is not lowered again: an
    // include with tag 1 that contains another gives it 2, goes on with 1, and the next include
    // gets 3.
    int16_t saved_tag = syntax_state.syn_include_tag;
    syntax_state.syn_include_tag = ++syntax_state.syn_include_count;
    // Saved and not simply reset to 0 afterwards, because an outer include still has items to
    // adopt into its own cluster.
    int16_t saved_cluster = b->include_cluster;
    b->include_cluster = (int16_t)cluster;
    int ok = direct ? source_file_run(0, 0, eap->arg) : runtime_find_and_source(1, eap->arg);
    // The sourced script may have made another block current.
    b->include_cluster = saved_cluster;
    syntax_state.syn_include_tag = saved_tag;
    if (!ok)
        emsg_show_str("E484: Can't open file %s", (const char *)eap->arg);
}
