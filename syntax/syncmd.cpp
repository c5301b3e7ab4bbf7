// The ":syntax" command: its dispatcher and the management sub-commands
// (switching on and off through runtime scripts, case, conceal and spell
// settings, clearing, listing and synchronisation), and ":ownsyntax".
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/redraw.h"
#include "excmd/cmdcontext.h"
#include "excmd/cmdrange.h"
#include "excmd/docmd.h"
#include "pattern/regexp.h"
#include "script/eval.h"
#include "script/evalsvc.h"
#include "script/let.h"
#include "storage/autocmd.h"
#include "display/window.h"
#include "storage/buffer.h"
#include "syntax/synintern.h"
#include "syntax/syncmd.h"
#include "syntax/synengine.h"
#include "syntax/highlight.h"

// Parses what follows ":syntax", picks a handler from a table by the first word and runs it on the
// syntax block of the current window. ex_syntax stores that block in syntax_state first, and the
// handlers read it from there instead of taking it as a parameter. After a successful change of
// items or syncing, the block's cache is cleared and a redraw requested. The "sync" handler passes
// its match, region and clear arguments on to the ordinary handlers with syncing set to 1. The
// dispatch table also feeds command-line completion, and ":ownsyntax" gives a window a block
// separate from its buffer's.
char_u **syn_command_line;

static constexpr int EVENT_SYNTAX_SET = 51;
// With the 8 bytes syntax_script adds, this is room for the whole command it builds, fixed text
// included; snprintf cuts off what goes beyond.
static constexpr int SYN_SCRIPT_NAME_MAX = 96;


// A word of the setting sub-commands equals want, any case, whole.
static int word_is(const char_u *arg, int len, const char *want)
{
    // arg is not terminated at len, so the lengths are compared first. That keeps "ma" from
    // matching "match", and "matchx" as well.
    return len == (int)strlen(want) && strncasecmp((const char *)arg, want, (size_t)len) == 0;
}

// Shared by case, conceal and spell. The position of the word in the list is the value stored, so
// the order of each words array is part of the setting: ":syntax case ignore" matches at index 1
// and ignore_case becomes 1.
static void ex_syntax_setting(excmd_arg_rec *eap, const char *const *words, int16_t *target)
{
    char_u *arg = eap->arg;
    eap->next_command = excmd_skip_to_next(arg);
    // A skipped command must still hand over the rest of its line, so next_command is set before
    // this return while the setting stays as it was.
    if (eap->skip)
        return;
    char_u *end = skip_to_blank(arg);
    int len = (int)(end - arg);
    for (int i = 0; words[i] != nullptr; ++i)
        if (word_is(arg, len, words[i])) {
            *target = (int16_t)i;
            return;
        }
    // An empty argument ends up here too: len is 0 then and equals the length of no word.
    emsg_show_str("E390: Illegal argument: %s", (const char *)arg);
}

static void ex_syntax_case(excmd_arg_rec *eap, int)
{
    // Index 0 has to stay "match": syn_pattern_parse copies the number into the ignore_case of
    // each new item, where 0 means that case counts.
    static const char *const words[] = {"match", "ignore", nullptr};
    ex_syntax_setting(eap, words, &syntax_state.syn_def_block->ignore_case);
}

static void ex_syntax_conceal(excmd_arg_rec *eap, int)
{
    // syn_options_parse tests conceal_on as a truth value, so "off" has to come first.
    static const char *const words[] = {"off", "on", nullptr};
    ex_syntax_setting(eap, words, &syntax_state.syn_def_block->conceal_on);
}

static void ex_syntax_spell(excmd_arg_rec *eap, int)
{
    static const char *const words[] = {"default", "toplevel", "notoplevel", nullptr};
    ex_syntax_setting(eap, words, &syntax_state.syn_def_block->spell_mode);
}

// Sources the runtime script "syntax/NAME.jub".
static void syntax_script(excmd_arg_rec *eap, const char *name)
{
    eap->next_command = excmd_next_after_bar(eap->arg);
    if (eap->skip)
        return;
    // The callers pass "syntax", "manual" or "nosyntax", so the command fits with room to spare.
    char buf[SYN_SCRIPT_NAME_MAX + 8];
    snprintf(buf, sizeof buf, "so $JUBRUNTIME/syntax/%s.jub", name);
    excmd_run_string((const char_u *)buf);
}

static void ex_syntax_on(excmd_arg_rec *eap, int) { syntax_script(eap, "syntax"); }

// "enable" and "reset" tell the script what runs it through "syntax_cmd".
static void with_syntax_cmd(const char *value, void (*body)(excmd_arg_rec *), excmd_arg_rec *eap)
{
    // The variable exists just while body runs. Setting and deleting are under the same test, so a
    // skipped command touches no variable.
    if (!eap->skip)
        var_set_string_by_name((const char_u *)"syntax_cmd", (const char_u *)value);
    body(eap);
    if (!eap->skip)
        var_delete_by_name((const char_u *)"g:syntax_cmd", 1);
}

static void enable_body(excmd_arg_rec *eap) { syntax_script(eap, "syntax"); }
static void ex_syntax_enable(excmd_arg_rec *eap, int) { with_syntax_cmd("enable", enable_body, eap); }
static void ex_syntax_manual(excmd_arg_rec *eap, int) { syntax_script(eap, "manual"); }
static void ex_syntax_off(excmd_arg_rec *eap, int) { syntax_script(eap, "nosyntax"); }

// Runs the colour script through "runtime!" instead of sourcing a file by its path, so it builds
// its own command and does not go through syntax_script.
static void reset_body(excmd_arg_rec *eap)
{
    eap->next_command = excmd_next_after_bar(eap->arg);
    if (!eap->skip)
        excmd_run_string((const char_u *)"runtime! syntax/syncolor.jub");
}
static void ex_syntax_reset(excmd_arg_rec *eap, int) { with_syntax_cmd("reset", reset_body, eap); }

// Without arguments this empties the whole block, or its sync settings when syncing is 1. With
// arguments it takes names one by one: "@name" empties a cluster, a bare name removes the items of
// a highlight group. The first unknown name ends the loop.
static void ex_syntax_clear(excmd_arg_rec *eap, int syncing)
{
    char_u *arg = eap->arg;
    eap->next_command = excmd_skip_to_next(arg);
    syn_block_rec *b = syntax_state.syn_def_block;
    // A non-zero include_cluster means that ex_syntax_include is sourcing a script. A clear in
    // there is ignored, so that an included syntax script does not remove the items of the one
    // including it.
    if (eap->skip || b->include_cluster != 0)
        return;
    if (excmd_char_ends_cmd(*arg)) {
        if (syncing)
            syn_block_sync_clear();
        else {
            syn_block_clear(b);
            // The variable that marks a syntax as loaded goes with the block: "b:" for the
            // buffer's own, "w:" for one made by ":ownsyntax". If it stayed, a syntax script would
            // take the emptied block for loaded and skip it.
            var_delete_by_name((const char_u *)(b == &current_window->buffer->syntax_block ? "b:current_syntax"
                                                                                          : "w:current_syntax"),
                               1);
        }
    } else {
        while (!excmd_char_ends_cmd(*arg)) {
            char_u *end = skip_to_blank(arg);
            if (*arg == '@') {
                int id = syn_cluster_find_len(arg + 1, (int)(end - arg - 1));
                if (id == 0) {
                    emsg_show_str("E391: No such syntax cluster: %s", (const char *)arg);
                    break;
                }
                syn_cluster_rec *c = syn_cluster_at(b, id - SYNID_CLUSTER);
                // The cluster loses its list but keeps its slot and name. Group-id lists refer to
                // clusters by index, and removing the entry would shift those behind it.
                mem_free(c->list);
                c->list = nullptr;
            } else {
                int id = hl_group_id_by_name_len(arg, (int)(end - arg));
                if (id == 0) {
                    emsg_show_str("E28: No such highlight group name: %s", (const char *)arg);
                    break;
                }
                syn_group_remove(id, syncing);
            }
            arg = skip_blanks(end);
        }
    }
    // Reached after an unknown name as well, because names before it on the line may have been
    // cleared already.
    screen_request_redraw_curbuf(35);
    syn_cache_clear_for_block(b);
}

// ---- listing ----

static const char pattern_delimiters[] = "/+=-#@\"|'^&";

static void put_name_attr(const char_u *s)
{
    msg_put_printable_attr(s, highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
}

// Turns a zero-terminated id list back into the text that defines it. The ids lie in rising
// ranges: highlight groups below SYNID_ALLBUT, then ALLBUT, TOP, CONTAINED and clusters. In the
// three middle ranges the distance from the base is the include tag, which is not shown. A null
// list prints nothing.
static void list_id_list(const char *name, const int16_t *list)
{
    if (list == nullptr)
        return;
    put_name_attr((const char_u *)name);
    msg_put_char('=');
    for (const int16_t *p = list; *p != 0; ++p) {
        int id = *p;
        // ALL and ALLBUT are parsed to the same id, so the next entry decides: nothing behind it
        // prints as ALL, more ids behind it as ALLBUT.
        if (id >= SYNID_ALLBUT && id < SYNID_TOP)
            msg_put_str(p[1] != 0 ? "ALLBUT" : "ALL");
        else if (id >= SYNID_TOP && id < SYNID_CONTAINED)
            msg_put_str("TOP");
        else if (id >= SYNID_CONTAINED && id < SYNID_CLUSTER)
            msg_put_str("CONTAINED");
        else if (id >= SYNID_CLUSTER) {
            int ci = id - SYNID_CLUSTER;
            msg_put_char('@');
            // The bound keeps an id that has no cluster in this block from reading past the array;
            // it shows as a bare '@'.
            if (ci < syntax_state.syn_def_block->clusters.count)
                msg_put_printable(syn_cluster_at(syntax_state.syn_def_block, ci)->name);
        } else {
            msg_put_printable(hl_group_name_by_id(id));
        }
        if (p[1] != 0)
            msg_put_char(',');
    }
    msg_put_char(' ');
}

// Prints one pattern in the form the parser reads: key, delimiter, text, delimiter, offsets.
// remembered_group carries the match group from one pattern of a region to the next, so
// "matchgroup=" appears when it changes, and a change back to 0 is written as NONE.
static void put_pattern(syn_pattern_rec *sp, int *remembered_group, const char *key)
{
    // The order is that of the names in syn_pattern_parse, as both use it to index offsets and
    // offset_kinds.
    static const char *const offset_names[SPO_COUNT] = {"ms=", "me=", "hs=", "he=", "rs=", "re=", "lc="};
    if (sp->match_group != *remembered_group) {
        *remembered_group = sp->match_group;
        put_name_attr((const char_u *)"matchgroup");
        msg_put_char('=');
        msg_put_printable(sp->match_group == 0 ? (const char_u *)"NONE" : hl_group_name_by_id(sp->match_group));
        msg_put_char(' ');
    }
    put_name_attr((const char_u *)key);
    msg_put_char('=');
    // Takes the first delimiter that does not occur in the pattern: for "a/b" that is '+'. When
    // the pattern contains all of them, '/' remains.
    int delim = pattern_delimiters[0];
    for (const char *d = pattern_delimiters; *d; ++d)
        if (strchr((const char *)sp->pattern, *d) == nullptr) {
            delim = *d;
            break;
        }
    msg_put_char(delim);
    msg_put_printable(sp->pattern);
    msg_put_char(delim);
    int first = 1;
    for (int i = 0; i < SPO_COUNT; ++i) {
        // An offset has two bits, one for counting from the start and one SPO_COUNT higher for
        // counting from the end. With neither set it was not given and is left out.
        int mask = (1 << i) | (1 << (i + SPO_COUNT));
        if (!(sp->offset_kinds & mask))
            continue;
        if (!first)
            msg_put_char(',');
        first = 0;
        msg_put_str(offset_names[i]);
        char buf[32];
        if (i == SPO_LC)
            snprintf(buf, sizeof buf, "%d", sp->offsets[i]);
        else
            snprintf(buf, sizeof buf, "%s%s", (sp->offset_kinds & (1 << i)) ? "s" : "e",
                     sp->offsets[i] > 0 ? "+" : "");
        msg_put_str(buf);
        // A minus comes with the number, while a plus was written above. An offset of 0 ends after
        // its letter, so "me=e-1", "hs=s+2" and "rs=e" come out as they were typed.
        if (i != SPO_LC && sp->offsets[i] != 0) {
            snprintf(buf, sizeof buf, "%d", sp->offsets[i]);
            msg_put_str(buf);
        }
    }
    msg_put_char(' ');
}

// Keywords are hashed by their text, not by group, so finding those of one group takes a walk over
// the whole table. The caller keeps did_header across its calls for the two tables, and the second
// listing continues the first.
static void list_keywords(int id, hash_table_rec *ht, int *did_header)
{
    if (ht->array == nullptr)
        return;
    int attr = highlight_state.hl_occasion_attrs[HLO_DIRECTORY];
    const int16_t *prev_in = nullptr, *prev_next = nullptr;
    uint32_t prev_contained = 0, prev_skip = 0;
    // Counts down the used entries, which ends the walk at the last of them instead of at the end
    // of the array. mask is the highest index, hence the <=.
    uint32_t todo = ht->used;
    for (uint32_t i = 0; todo > 0 && i <= ht->mask && !interrupt_flag; ++i) {
        hash_item_rec *hi = &ht->array[i];
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        // One hash entry can hold several keywords, chained by next and perhaps of different
        // groups, so the group is checked for each.
        for (syn_keyword_rec *kw = syn_keyword_of_key(hi->key); kw != nullptr; kw = kw->next) {
            if (kw->ref.group != id)
                continue;
            uint32_t skip = kw->flags & (HL_SKIPNL | HL_SKIPWHITE | HL_SKIPEMPTY);
            int outlen;
            if (prev_contained != (kw->flags & HL_CONTAINED) || prev_skip != skip
                || prev_in != kw->ref.contained_in || prev_next != kw->next_group)
                outlen = 9999;
            else
                outlen = (int)strlen((const char *)kw->text);
            // A non-zero return drops the remembered attributes, and those of this keyword are
            // then written out again.
            if (hl_list_header(*did_header, outlen, id)) {
                prev_contained = 0;
                prev_next = nullptr;
                prev_in = nullptr;
                prev_skip = 0;
            }
            *did_header = 1;
            if (prev_contained != (kw->flags & HL_CONTAINED)) {
                msg_put_str_attr((const char_u *)"contained", attr);
                msg_put_char(' ');
                prev_contained = kw->flags & HL_CONTAINED;
            }
            // Lists are compared by pointer and not by content, so two keywords with equal but
            // separate lists get the attribute printed twice.
            if (kw->ref.contained_in != prev_in) {
                list_id_list("containedin", kw->ref.contained_in);
                prev_in = kw->ref.contained_in;
            }
            if (kw->next_group != prev_next) {
                list_id_list("nextgroup", kw->next_group);
                prev_next = kw->next_group;
                if (kw->flags & HL_SKIPNL)
                    msg_put_str_attr((const char_u *)"skipnl ", attr);
                if (kw->flags & HL_SKIPWHITE)
                    msg_put_str_attr((const char_u *)"skipwhite ", attr);
                if (kw->flags & HL_SKIPEMPTY)
                    msg_put_str_attr((const char_u *)"skipempty ", attr);
            }
            msg_put_printable(kw->text);
        }
    }
}

// Prints what defines one group: its keywords, the match and region items whose sync mark equals
// syncing, then its link. Keywords have no sync form and are left out when syncing. link_only is 1
// for a group named on the command line, whose link is shown even without items; a full listing
// passes 0 and skips such groups.
static void show_group(int id, int syncing, int link_only)
{
    syn_block_rec *b = syntax_state.syn_def_block;
    static const struct {
        uint32_t flag;
        const char *name;
    } flag_words[] = {{HL_DISPLAY, "display"}, {HL_CONTAINED, "contained"}, {HL_ONELINE, "oneline"},
                      {HL_KEEPEND, "keepend"}, {HL_EXTEND, "extend"}, {HL_EXCLUDENL, "excludenl"},
                      {HL_TRANSP, "transparent"}, {HL_FOLD, "fold"}, {HL_CONCEAL, "conceal"},
                      {HL_CONCEALENDS, "concealends"}};
    int attr = highlight_state.hl_occasion_attrs[HLO_DIRECTORY];
    int did_header = 0;
    if (!syncing) {
        list_keywords(id, &b->keywords, &did_header);
        list_keywords(id, &b->keywords_nocase, &did_header);
    }
    for (int idx = 0; idx < b->patterns.count && !interrupt_flag; ++idx) {
        syn_pattern_rec *sp = syn_pattern_at(b, idx);
        if (sp->ref.group != id || sp->sync != syncing)
            continue;
        hl_list_header(did_header, 999, id);
        did_header = 1;
        // Starts at 0 for each item, so a first pattern without a match group does not print
        // "matchgroup=NONE".
        int remembered = 0;
        if (sp->kind == SPTYPE_MATCH) {
            put_pattern(sp, &remembered, "match");
            msg_put_char(' ');
        } else if (sp->kind == SPTYPE_START) {
            // A region is stored as start items, at most one skip item and end items in a row.
            // This loop and the skip test below run without looking at the count; they lean on an
            // end item following, which ex_syntax_region insists on.
            while (syn_pattern_at(b, idx)->kind == SPTYPE_START)
                put_pattern(syn_pattern_at(b, idx++), &remembered, "start");
            if (syn_pattern_at(b, idx)->kind == SPTYPE_SKIP)
                put_pattern(syn_pattern_at(b, idx++), &remembered, "skip");
            while (idx < b->patterns.count && syn_pattern_at(b, idx)->kind == SPTYPE_END)
                put_pattern(syn_pattern_at(b, idx++), &remembered, "end");
            // idx is one past the region here, and the increment of the for loop would otherwise
            // pass over the item it stands on.
            --idx;
            msg_put_char(' ');
        } else {
            continue;
        }
        // sp still points at the first item, which for a region is a start item, the kind that
        // carries the lists printed below.
        for (const auto &fw : flag_words)
            if (sp->flags & fw.flag) {
                msg_put_str_attr((const char_u *)fw.name, attr);
                msg_put_char(' ');
            }
        list_id_list("contains", sp->contains);
        list_id_list("containedin", sp->ref.contained_in);
        if (sp->next_group != nullptr) {
            list_id_list("nextgroup", sp->next_group);
            if (sp->flags & HL_SKIPWHITE)
                msg_put_str_attr((const char_u *)"skipwhite ", attr);
            if (sp->flags & HL_SKIPNL)
                msg_put_str_attr((const char_u *)"skipnl ", attr);
            if (sp->flags & HL_SKIPEMPTY)
                msg_put_str_attr((const char_u *)"skipempty ", attr);
        }
        if (sp->flags & (HL_SYNC_HERE | HL_SYNC_THERE)) {
            msg_put_str_attr((const char_u *)((sp->flags & HL_SYNC_HERE) ? "grouphere" : "groupthere"), attr);
            msg_put_char(' ');
            // sync_region is an index into the patterns. "NONE" is stored as -2, so a value
            // outside the array prints as NONE.
            if (sp->sync_region >= 0 && sp->sync_region < b->patterns.count)
                msg_put_printable(hl_group_name_by_id(syn_pattern_at(b, sp->sync_region)->ref.group));
            else
                msg_put_str("NONE");
            msg_put_char(' ');
        }
    }
    // Group ids count from 1, the table from 0.
    hl_group_rec *g = hl_group_at(id - 1);
    if (g->link != 0 && (did_header || link_only) && !interrupt_flag) {
        hl_list_header(did_header, 999, id);
        msg_put_str_attr((const char_u *)"links to", attr);
        msg_put_char(' ');
        msg_put_printable(hl_group_name_by_id(g->link));
    }
}

static void show_cluster(int index)
{
    syn_cluster_rec *c = syn_cluster_at(syntax_state.syn_def_block, index);
    msg_put_char('\n');
    msg_put_printable(c->name);
    // The contents start at column 15, or one past a longer name, but no further than the last
    // column. With the cursor at 20 this gives 21; on a screen of 10 columns it gives 9.
    int endcol = 15;
    if (msg_state.msg_cursor_col >= endcol)
        endcol = msg_state.msg_cursor_col + 1;
    if (opt_global.p_co <= endcol)
        endcol = (int)opt_global.p_co - 1;
    msg_advance_to_col(endcol);
    if (c->list != nullptr) {
        list_id_list("cluster", c->list);
    } else {
        put_name_attr((const char_u *)"cluster");
        msg_put_str("=NONE");
    }
}

static void put_line_counts(syn_block_rec *b)
{
    char buf[64];
    if (b->sync_min_lines > 0 || b->sync_max_lines > 0) {
        msg_put_str("; ");
        if (b->sync_min_lines > 0) {
            snprintf(buf, sizeof buf, "minimal %ld", (long)b->sync_min_lines);
            msg_put_str(buf);
            if (b->sync_max_lines)
                msg_put_str(", ");
        }
        if (b->sync_max_lines > 0) {
            snprintf(buf, sizeof buf, "maximal %ld", (long)b->sync_max_lines);
            msg_put_str(buf);
        }
        msg_put_str(" lines before top line");
    }
}

static void put_line_breaks(syn_block_rec *b)
{
    if (b->sync_line_breaks > 0) {
        char buf[64];
        snprintf(buf, sizeof buf, "; match %ld line breaks", (long)b->sync_line_breaks);
        msg_put_str(buf);
    }
}

// Serves ":syntax" alone, ":syntax list" and, with syncing set to 1, ":syntax sync" without
// arguments. When the sync method does not rest on items, a short description is printed and the
// function returns before the item listing.
static void ex_syntax_list(excmd_arg_rec *eap, int syncing)
{
    char_u *arg = eap->arg;
    eap->next_command = excmd_skip_to_next(arg);
    if (eap->skip)
        return;
    syn_block_rec *b = syntax_state.syn_def_block;
    if (!(b->patterns.count > 0 || b->clusters.count > 0 || syn_block_has_keywords(b))) {
        msg_show("No Syntax items defined for this buffer");
        return;
    }
    if (syncing) {
        // Bit 1 is set by "ccomment", bit 2 by a match item with "grouphere" or "groupthere". Bit
        // 1 is looked at first, so it decides what is shown when both are set.
        if (b->sync_method & 1) {
            msg_put_str("syncing on C-style comments");
            put_line_counts(b);
            put_line_breaks(b);
            return;
        }
        if (!(b->sync_method & 2)) {
            if (b->sync_min_lines == 0) {
                msg_put_str("no syncing");
            } else {
                char buf[80];
                snprintf(buf, sizeof buf, "syncing starts %ld lines before top line", (long)b->sync_min_lines);
                msg_put_str(buf);
                put_line_breaks(b);
            }
            return;
        }
        msg_put_title((const char_u *)"\n--- Syntax sync items ---");
        if (b->sync_min_lines > 0 || b->sync_max_lines > 0 || b->sync_line_breaks > 0) {
            msg_put_str("\nsyncing on items");
            put_line_counts(b);
            put_line_breaks(b);
        }
    } else {
        msg_put_title((const char_u *)"\n--- Syntax items ---");
    }
    if (excmd_char_ends_cmd(*arg)) {
        for (int id = 1; id <= highlight_state.hl_groups.count && !interrupt_flag; ++id)
            show_group(id, syncing, 0);
        for (int i = 0; i < b->clusters.count && !interrupt_flag; ++i)
            show_cluster(i);
    } else {
        // Unlike in ex_syntax_clear, an unknown name is reported and the loop goes on with the
        // next one.
        while (!excmd_char_ends_cmd(*arg) && !interrupt_flag) {
            char_u *end = skip_to_blank(arg);
            if (*arg == '@') {
                int id = syn_cluster_find_len(arg + 1, (int)(end - arg - 1));
                if (id == 0)
                    emsg_show_str("E392: No such syntax cluster: %s", (const char *)arg);
                else
                    show_cluster(id - SYNID_CLUSTER);
            } else {
                int id = hl_group_id_by_name_len(arg, (int)(end - arg));
                if (id == 0)
                    emsg_show_str("E28: No such highlight group name: %s", (const char *)arg);
                else
                    show_group(id, syncing, 1);
            }
            arg = skip_blanks(end);
        }
    }
    // arg now stands behind the names, so this replaces the value set on entry, which serves the
    // early returns.
    eap->next_command = excmd_next_after_bar(arg);
}

// ---- sync ----

static void ex_syntax_sync(excmd_arg_rec *eap, int)
{
    char_u *arg = eap->arg;
    syn_block_rec *b = syntax_state.syn_def_block;
    if (excmd_char_ends_cmd(*arg)) {
        ex_syntax_list(eap, 1);
        return;
    }
    // illegal leads to E404 at the end. finished means that the branch has dealt with the rest
    // itself: a handler took over, or an error ended the command. With neither set, the end of the
    // function finds the next command and refreshes.
    int illegal = 0, finished = 0;
    while (!excmd_char_ends_cmd(*arg)) {
        char_u *end = skip_to_blank(arg);
        char_u *next = skip_blanks(end);
        // The upper-case copy lets the words be typed in any case. It belongs to this loop, and
        // each way out has to free it.
        char_u *key = str_dup_len_upper((uint32_t)(end - arg), arg);
        if (key == nullptr) {
            finished = 1;
            break;
        }
        const char *k = (const char *)key;
        if (strcmp(k, "CCOMMENT") == 0) {
            if (!eap->skip)
                b->sync_method |= 1;
            // The group name is optional. A name that is given is added if it does not exist;
            // without one the group "Comment" is merely looked up.
            if (!excmd_char_ends_cmd(*next)) {
                char_u *gend = skip_to_blank(next);
                if (!eap->skip)
                    b->sync_comment_group = (int16_t)hl_group_find_or_add(next, (int)(gend - next));
                next = skip_blanks(gend);
            } else if (!eap->skip) {
                b->sync_comment_group = (int16_t)hl_group_id_by_name((const char_u *)"Comment");
            }
        } else if (strncmp(k, "LINES", 5) == 0 || strncmp(k, "MINLINES", 8) == 0
                   || strncmp(k, "MAXLINES", 8) == 0 || strncmp(k, "LINEBREAKS", 10) == 0) {
            // Points v behind the place of the '=': "LINES=" is 6 long, "LINEBREAKS=" 11,
            // "MINLINES=" and "MAXLINES=" 9. Of these words, LINES alone has an 'S' at index 4.
            const char *v = k[4] == 'S' ? k + 6 : k[0] == 'L' ? k + 11 : k + 9;
            // The length test has to come first: for "LINES" without '=', v lies beyond the
            // terminator and must not be read. For "MINLINES=50", v - k is 9, v[-1] is '=' and *v
            // is '5'.
            if (v - k > (long)strlen(k) || v[-1] != '=' || !(*v >= '0' && *v <= '9')) {
                mem_free(key);
                illegal = 1;
                break;
            }
            long n = 0;
            // Digits stop being taken once n reaches 100000000, so n is at most 999999999 and fits
            // int32_t.
            while (*v >= '0' && *v <= '9' && n < 100000000)
                n = n * 10 + (*v++ - '0');
            if (!eap->skip) {
                // Index 4 is 'B' in LINEBREAKS alone and index 1 is 'A' in MAXLINES alone. LINES
                // and MINLINES share the last branch, so both words set the same value.
                if (k[4] == 'B')
                    b->sync_line_breaks = (int32_t)n;
                else if (k[1] == 'A')
                    b->sync_max_lines = (int32_t)n;
                else
                    b->sync_min_lines = (int32_t)n;
            }
        } else if (strcmp(k, "FROMSTART") == 0) {
            if (!eap->skip) {
                // Starting from the first line and a maximum exclude each other, so a maximum set
                // earlier is removed.
                b->sync_min_lines = SYN_FROMSTART;
                b->sync_max_lines = 0;
            }
        } else if (strcmp(k, "LINECONT") == 0) {
            if (*next == 0) {
                mem_free(key);
                illegal = 1;
                break;
            }
            // The text stays with the block after a successful "linecont", so this also refuses a
            // second one given in a later command.
            if (b->linecont_text != nullptr) {
                emsg_show("E403: syntax sync: line continuations pattern specified twice");
                mem_free(key);
                finished = 1;
                break;
            }
            // The first character is the delimiter. Where the search stops, the same character
            // must stand; otherwise the pattern is not closed.
            char_u *pend = regex_skip_pattern(next + 1, *next, 1, nullptr);
            if (*pend != *next) {
                mem_free(key);
                illegal = 1;
                break;
            }
            if (!eap->skip) {
                b->linecont_text = str_dup_len((uint32_t)(pend - next - 1), next + 1);
                b->linecont_nocase = b->ignore_case;
                // The option is swapped out so that the user's value does not influence the
                // compile, and it is put back before the failure test, which can leave the loop.
                char_u *saved_cpo = opt_global.p_cpo;
                opt_global.p_cpo = (char_u *)"";
                b->linecont_program = b->linecont_text != nullptr ? regex_compile(b->linecont_text, RE_MAGIC) : nullptr;
                opt_global.p_cpo = saved_cpo;
                // Text and program are kept as a pair. If the text stayed after a failed compile,
                // the next "linecont" would be refused as a duplicate.
                if (b->linecont_program == nullptr) {
                    mem_free(b->linecont_text);
                    b->linecont_text = nullptr;
                    mem_free(key);
                    finished = 1;
                    break;
                }
            }
            next = skip_blanks(pend + 1);
        } else {
            // The handlers below read their arguments from eap->arg, so it is moved behind the
            // word first. They find the next command and refresh by themselves, which is why
            // finished passes over both at the end.
            eap->arg = next;
            if (strcmp(k, "MATCH") == 0)
                ex_syntax_match(eap, 1);
            else if (strcmp(k, "REGION") == 0)
                ex_syntax_region(eap, 1);
            else if (strcmp(k, "CLEAR") == 0)
                ex_syntax_clear(eap, 1);
            else
                illegal = 1;
            mem_free(key);
            finished = 1;
            break;
        }
        mem_free(key);
        arg = next;
    }
    if (illegal) {
        // arg is moved on at the end of the loop body, so here it still points at the word that
        // failed, and the message begins with it.
        emsg_show_str("E404: Illegal arguments: %s", (const char *)arg);
    } else if (!finished) {
        eap->next_command = excmd_next_after_bar(arg);
        screen_request_redraw_curbuf(35);
        syn_cache_clear_for_block(b);
    }
}

// ---- the dispatcher ----

typedef void (*syn_subcommand_fn)(excmd_arg_rec *eap, int syncing);
// Used in three ways: ex_syntax dispatches by name, syn_completion_name offers the names by index,
// and syn_set_completion_context recognises a sub-command by its handler. The empty name has to be
// last, because syn_completion_name returns NULL there, as it does at the end of the list.
static constexpr struct {
    const char *name;
    syn_subcommand_fn handler;
} syn_subcommands[] = {
    {"case", ex_syntax_case},         {"clear", ex_syntax_clear},     {"cluster", ex_syntax_cluster},
    {"conceal", ex_syntax_conceal},   {"enable", ex_syntax_enable},   {"include", ex_syntax_include},
    {"keyword", ex_syntax_keyword},   {"list", ex_syntax_list},       {"manual", ex_syntax_manual},
    {"match", ex_syntax_match},       {"on", ex_syntax_on},           {"off", ex_syntax_off},
    {"region", ex_syntax_region},     {"reset", ex_syntax_reset},     {"spell", ex_syntax_spell},
    {"sync", ex_syntax_sync},         {"", ex_syntax_list},
};

// The handler of the sub-command named exactly by the len bytes at name
// (none names ":syntax" alone, which lists); NULL for no sub-command.
static syn_subcommand_fn syn_subcommand_find(const char_u *name, size_t len)
{
    // Equal lengths make the match exact, without abbreviations, and let a length of 0 match just
    // the empty name. ":syntax @foo" starts with no letter, so it lists the cluster foo.
    for (const auto &sc : syn_subcommands)
        if (strlen(sc.name) == len && strncmp((const char *)name, sc.name, len) == 0)
            return sc.handler;
    return nullptr;
}

void ex_syntax(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    // This and the block below are set anew by each ":syntax" command, including those in a script
    // that a handler sources. Such a handler must read what it needs before it starts the script.
    syn_command_line = eap->command_line;
    syntax_state.syn_def_block = syn_window_block(current_window);
    char_u *end = arg;
    while ((*end >= 'a' && *end <= 'z') || (*end >= 'A' && *end <= 'Z'))
        ++end;
    // Raised for a skipped command and lowered again at the end of the function, so no return may
    // come in between.
    if (eap->skip)
        ++msg_state.emsg_eval_skip_count;
    syn_subcommand_fn handler = syn_subcommand_find(arg, (size_t)(end - arg));
    if (handler != nullptr) {
        eap->arg = skip_blanks(end);
        handler(eap, 0);
    } else {
        char_u *name = str_dup_len((uint32_t)(end - arg), arg);
        emsg_show_str("E410: Invalid :syntax subcommand: %s", name != nullptr ? (const char *)name : "");
        mem_free(name);
    }
    if (eap->skip)
        --msg_state.emsg_eval_skip_count;
}

// ---- completion of the command line ----

// "case" was typed: its words are offered instead of the sub-commands.
static int16_t syn_complete_case;

void syn_set_completion_context(expand_rec *xp, char_u *arg)
{
    xp->kind = XKIND_SYNTAX;
    xp->pattern = arg;
    syn_complete_case = 0;
    compl_highlight_words = 0;   // no "link" or "default" among group names
    char_u *end = skip_to_blank(arg);
    if (*end == '\0')
        return;   // the sub-command itself
    xp->pattern = skip_blanks(end);
    // One argument is completed. As soon as a blank follows it, nothing more is offered.
    if (*skip_to_blank(xp->pattern) != '\0') {
        xp->kind = XKIND_NOTHING;
        return;
    }
    // what follows is completed as the sub-command takes it
    syn_subcommand_fn handler = syn_subcommand_find(arg, (size_t)(end - arg));
    // kind stays XKIND_SYNTAX here, and the flag makes syn_completion_name return the case words:
    // for "case ig" the pattern is "ig".
    if (handler == ex_syntax_case) {
        syn_complete_case = 1;
    } else if (handler == ex_syntax_keyword || handler == ex_syntax_region || handler == ex_syntax_match
               || handler == ex_syntax_list) {
        xp->kind = XKIND_HIGHLIGHT;
    } else {
        xp->kind = XKIND_NOTHING;
    }
}

// Which list idx counts in depends on the flag left by syn_set_completion_context, so that has to
// run first.
char_u *syn_completion_name(int idx)
{
    static const char *const case_words[] = {"match", "ignore"};
    if (idx < 0)
        return nullptr;
    if (syn_complete_case)
        return idx < 2 ? (char_u *)case_words[idx] : nullptr;
    // the empty name, which lists, is not offered
    if (idx >= (int)(sizeof syn_subcommands / sizeof syn_subcommands[0]) || syn_subcommands[idx].name[0] == '\0')
        return nullptr;
    return (char_u *)syn_subcommands[idx].name;
}

// ":ownsyntax": the current window gets a syntax block of its own, filled
// by the Syntax autocommands for the argument.
void ex_ownsyntax(excmd_arg_rec *eap)
{
    window_rec *wp = current_window;
    // A window with a block of its own keeps it, and the autocommands load into that one. Sharing
    // the buffer's block counts as having none.
    if (wp->syntax_block == nullptr || wp->syntax_block == &wp->buffer->syntax_block) {
        auto *b = static_cast<syn_block_rec *>(mem_alloc_zeroed(sizeof(syn_block_rec)));
        // If the allocation fails, the window stays on the buffer's block; own is 0 then, and the
        // variables are left alone.
        if (b != nullptr) {
            wp->syntax_block = b;
            wp->options.p_spell = 0;
            b->p_spc = opt_empty_value;
            b->p_spf = opt_empty_value;
            b->p_spl = opt_empty_value;
            b->spell_cap_prog = nullptr;
        }
    }
    // A syntax script skips a buffer that has its syntax already: the
    // buffer's name for it is put aside while the script loads into the
    // window's own block, and the name the script sets is the window's.
    buffer_rec *buf = current_buffer;
    int own = wp->syntax_block != &buf->syntax_block;
    // The text is copied right after this, because the variable holding it is deleted before the
    // event.
    const char_u *had = own ? get_var_string_by_name(reinterpret_cast<const char_u *>("b:current_syntax")) : nullptr;
    char_u *saved = had != nullptr ? str_dup(had) : nullptr;
    if (saved != nullptr)
        var_delete_by_name(reinterpret_cast<const char_u *>("b:current_syntax"), 1);
    // An autocommand may try to delete the buffer, which is still needed after the event, so it is
    // held until then.
    buf_hold(buf);
    au_fire_event(EVENT_SYNTAX_SET, 1, eap->arg, buf->display_name, buf);
    // "b:" and "w:" refer to the current buffer and window, so the names are exchanged if the
    // autocommands left both in place.
    if (own && current_buffer == buf && current_window == wp) {
        const char_u *loaded = get_var_string_by_name(reinterpret_cast<const char_u *>("b:current_syntax"));
        if (loaded != nullptr)
            var_set_string_by_name(reinterpret_cast<const char_u *>("w:current_syntax"), loaded);
        // The buffer gets its old name back. If it had none, the name set by the script is
        // removed, since it describes the window's block and not the buffer's.
        if (saved != nullptr)
            var_set_string_by_name(reinterpret_cast<const char_u *>("b:current_syntax"), saved);
        else if (loaded != nullptr)
            var_delete_by_name(reinterpret_cast<const char_u *>("b:current_syntax"), 1);
    }
    buf_let_go(buf);
    mem_free(saved);
}
