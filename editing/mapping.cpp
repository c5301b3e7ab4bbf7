// The store of mappings and abbreviations: defining, removing, listing and
// looking them up. Applying them to typed keys is the typeahead's work.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/term.h"
#include "display/window.h"
#include "editing/keynames.h"
#include "editing/farsi.h"
#include "editing/mapping.h"
#include "script/infovars.h"
#include "editing/typeahead.h"
#include "excmd.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/linecmds.h"
#include "pattern/regexp.h"
#include "script/evalsvc.h"
#include "script/scriptid.h"
#include "storage/buffer.h"

mapping_rec *map_global_heads[256];
mapping_rec *abbr_global_list;
static int16_t abbrev_none_defined = 1;   // cleared by the first abbreviation defined


static constexpr int MAP_LHS_LIMIT = 50;   // longest left-hand side in bytes
static constexpr int MAP_ALL_NVO = 0x1007;
static constexpr int MAP_INSERT_CMDLINE = 0x18;

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Clears the global heads once; after this the typeahead applies mappings.
static void map_hash_init(void)
{
    if (typeahead_state.mappings_ready)
        return;
    std::memset(map_global_heads, 0, sizeof map_global_heads);
    typeahead_state.mappings_ready = 1;
}

// The list index of a mapping with these modes and this first byte.
static int map_hash(int modes, int c1)
{
    return (modes & MAP_ALL_NVO) ? c1 : (c1 ^ 0x80);
}

// The current buffer's 256 mapping list heads, made when first asked for;
// null when memory ran out.
static mapping_rec **map_local_heads(void)
{
    if (current_buffer->local_mappings == nullptr)
        current_buffer->local_mappings = static_cast<void **>(mem_alloc_zeroed(256 * sizeof(void *)));
    return reinterpret_cast<mapping_rec **>(current_buffer->local_mappings);
}

// The head of a list: a global or buffer-local mapping list, or an
// abbreviation list.
static mapping_rec **map_head(int local, int abbrev, int idx)
{
    if (abbrev) {
        if (local)
            return reinterpret_cast<mapping_rec **>(&current_buffer->local_abbreviations);
        return &abbr_global_list;
    }
    if (local) {
        mapping_rec **heads = map_local_heads();
        if (heads == nullptr) {
            // out of memory: an empty list that nothing is added to
            static mapping_rec *no_mappings;
            no_mappings = nullptr;
            return &no_mappings;
        }
        return &heads[idx];
    }
    return &map_global_heads[idx];
}

// Unlinks the entry *link points to and frees it.
static void map_free_entry(mapping_rec **link)
{
    mapping_rec *mp = *link;
    mem_free(mp->lhs);
    mem_free(mp->rhs);
    *link = mp->next;
    mem_free(mp);
}

// Removes the modes from the entry *link points to: an entry left without
// modes is freed, one whose hash changes moves to the front of its new
// list. Returns TRUE when *link now holds the next entry already.
static int map_drop_modes(mapping_rec **link, int modes, int local, int abbrev, int idx)
{
    mapping_rec *mp = *link;
    mp->modes = static_cast<int16_t>(mp->modes & ~modes);
    if (mp->modes == 0) {
        map_free_entry(link);
        return 1;
    }
    if (abbrev)
        return 0;
    int nidx = map_hash(mp->modes, mp->lhs[0]);
    if (nidx == idx)
        return 0;
    *link = mp->next;
    mapping_rec **head = map_head(local, 0, nidx);
    mp->next = *head;
    *head = mp;
    return 1;
}

// Writes one listing line for an entry.
static void map_list_entry(mapping_rec *mp, int local)
{
    if (msg_state.msg_line_has_text || msg_state.msg_quiet_level > 0 || msg_state.msg_any_written)
        msg_put_char('\n');
    char field[4] = "   ";
    int n = 0;
    int m = mp->modes;
    if ((m & 0x18) == 0x18)
        field[n++] = '!';
    else if (m & 0x10)
        field[n++] = 'i';
    else if (m & 0x20)
        field[n++] = 'l';
    else if (m & 0x08)
        field[n++] = 'c';
    else if ((m & MAP_ALL_NVO) != MAP_ALL_NVO) {
        if (m & 0x01)
            field[n++] = 'n';
        if (m & 0x04)
            field[n++] = 'o';
        if ((m & 0x1002) == 0x1002)
            field[n++] = 'v';
        else {
            if (m & 0x02)
                field[n++] = 'x';
            if (m & 0x1000)
                field[n++] = 's';
        }
    }
    msg_put_str(field);
    int cells = msg_put_special_keys(0, mp->lhs);
    do
        msg_put_char(' ');
    while (++cells < 12);
    if (mp->remap == -1)
        msg_put_str_attr("*", hl_attr_special_key);
    else if (mp->remap == -2)
        msg_put_str_attr("&", hl_attr_special_key);
    else
        msg_put_char(' ');
    msg_put_char(local ? '@' : ' ');
    if (*mp->rhs == 0)
        msg_put_str_attr("<Nop>", hl_attr_special_key);
    else
        msg_put_special_keys(0, mp->rhs);
    msg_state.msg_line_has_text = 1;
    if (p_verbose > 0)
        msg_last_set_from(mp->script_id);
}

// TRUE when a and b agree over the shorter of the two lengths.
static int prefix_agrees(const char_u *a, int alen, const char_u *b, int blen)
{
    int n = alen < blen ? alen : blen;
    return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

// TRUE when an abbreviation text is acceptable (see map_do_command).
static int abbr_text_ok(const char_u *s, int len)
{
    for (int i = 0; i < len; ++i)
        if (s[i] == ' ' || s[i] == '\t')
            return 0;
    if (len >= 2 && char_is_keyword(s[len - 1])) {
        int kind = char_is_keyword(s[len - 2]) != 0;
        for (int i = 0; i < len - 2; ++i)
            if ((char_is_keyword(s[i]) != 0) != kind)
                return 0;
    }
    return 1;
}

// The state of one mapping command shared between its steps.
struct map_cmd_rec {
    int kind, modes, abbrev;
    int local, silent, special, is_expr, unique;   // the <buffer> ... arguments
    int remap;                  // 0 remap, -1 noremap, -2 script-local
    char_u *keys;               // the left-hand side as typed
    const char_u *lhs;          // the keys with their notation translated
    const char_u *rhs;
    int has_rhs;
    int len;                    // the length of lhs
    char_u *keys_buf, *rhs_buf; // the translated keys, freed at the end
    int listing;                // the command lists entries
    int shown, matched;         // an entry was listed or unmapped
    mapping_rec *reuse;         // an entry that lost all its modes
};

// The special arguments before the keys (<buffer>, <silent>, <special>,
// <expr>, <unique>, <nowait>, <script>); returns what follows them.
static char_u *map_parse_special_args(map_cmd_rec *st, char_u *p)
{
    for (;;) {
        struct { const char *word; int *flag; } words[] = {
            {"<buffer>", &st->local}, {"<silent>", &st->silent}, {"<special>", &st->special},
            {"<expr>", &st->is_expr}, {"<unique>", &st->unique}, {"<nowait>", nullptr},
        };
        int found = 0;
        for (auto &w : words) {
            size_t wl = std::strlen(w.word);
            if (std::strncmp(reinterpret_cast<char *>(p), w.word, wl) == 0 && (p[wl] == ' ' || p[wl] == '\t' || p[wl] == 0)) {
                if (w.flag != nullptr)
                    *w.flag = 1;
                p = skip_blanks(p + wl);
                found = 1;
            }
        }
        if (std::strncmp(reinterpret_cast<char *>(p), "<script>", 8) == 0 && (p[8] == ' ' || p[8] == '\t' || p[8] == 0)) {
            if (st->kind != 2)
                st->remap = -2;
            p = skip_blanks(p + 8);
            found = 1;
        }
        if (!found)
            return p;
    }
}

// Splits the argument into the keys and the right-hand side and
// translates both from key notation; FALSE for an unmap without keys.
static int map_split_keys(map_cmd_rec *st, char_u *p)
{
    // the left-hand side ends at a blank (the whole argument for unmap)
    st->keys = p;
    int backslash_escapes = opt_global.p_cpo == nullptr || std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'B') == nullptr;
    while (*p != 0 && (st->kind == 1 || (*p != ' ' && *p != '\t'))) {
        if ((*p == 22 || (backslash_escapes && *p == '\\')) && p[1] != 0)
            ++p;
        ++p;
    }
    char_u *rhs_text = p;
    if (*p != 0) {
        *p = 0;
        rhs_text = skip_blanks(p + 1);
    }
    st->has_rhs = *rhs_text != 0;
    if (st->kind == 1 && *st->keys == 0)
        return 0;

    st->lhs = st->keys;
    if (*st->keys != 0)
        st->lhs = term_replace_key_notation(1, 0, st->special, &st->keys_buf, st->keys);
    st->rhs = rhs_text;
    if (st->has_rhs) {
        if (strcasecmp(reinterpret_cast<char *>(rhs_text), "<nop>") == 0)
            st->rhs = U("");
        else
            st->rhs = term_replace_key_notation(0, 0, st->special, &st->rhs_buf, rhs_text);
        // typed in a right-to-left window with 'altkeymap': stored order
        if (farsi_reversal_wanted() && *st->rhs != 0)
            farsi_reverse_string(const_cast<char_u *>(st->rhs));
    }
    st->len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(st->lhs)));
    return 1;
}

// With <unique> a definition is refused when the keys are mapped already
// (globally as well, for a local one); TRUE when refused.
static int map_unique_refused(map_cmd_rec *st)
{
    int abbrev = st->abbrev, modes = st->modes, len = st->len;
    const char_u *lhs = st->lhs;
    if (st->unique && st->local && st->kind != 1 && st->has_rhs) {
        for (int idx = 0; idx < (abbrev ? 1 : 256); ++idx)
            for (mapping_rec *mp = *map_head(0, abbrev, idx); mp != nullptr; mp = mp->next)
                if ((mp->modes & modes) && mp->lhs_len == len && std::memcmp(mp->lhs, lhs, static_cast<size_t>(len)) == 0) {
                    emsg_show_str(abbrev ? "E224: global abbreviation already exists for %s"
                                         : "E225: global mapping already exists for %s",
                                  reinterpret_cast<const char *>(st->keys));
                    return 1;
                }
    }
    if (st->unique && st->kind != 1 && st->has_rhs) {
        int idx0 = abbrev ? 0 : map_hash(modes, lhs[0]);
        for (mapping_rec *mp = *map_head(st->local, abbrev, idx0); mp != nullptr; mp = mp->next)
            if ((mp->modes & modes) && mp->lhs_len == len && std::memcmp(mp->lhs, lhs, static_cast<size_t>(len)) == 0) {
                emsg_show_str(abbrev ? "E226: abbreviation already exists for %s" : "E227: mapping already exists for %s",
                              reinterpret_cast<const char *>(st->keys));
                return 1;
            }
    }
    return 0;
}

// Listing the global ones shows the matching local ones first.
static void map_list_local_first(map_cmd_rec *st)
{
    if (st->local || st->kind == 1 || st->has_rhs || current_buffer == nullptr)
        return;
    for (int idx = 0; idx < (st->abbrev ? 1 : 256) && !interrupt_flag; ++idx)
        for (mapping_rec *mp = *map_head(1, st->abbrev, idx); mp != nullptr; mp = mp->next)
            if ((mp->modes & st->modes) && (st->len == 0 || prefix_agrees(mp->lhs, mp->lhs_len, st->lhs, st->len))) {
                map_list_entry(mp, 1);
                st->shown = 1;
            }
}

// One entry of a list the command walks: listed, unmapped, or made ready
// for the new definition of its keys. Returns the link to look at next.
static mapping_rec **map_visit_entry(map_cmd_rec *st, mapping_rec **link, int pass, int idx)
{
    mapping_rec *mp = *link;
    int len = st->len, modes = st->modes;
    const char_u *lhs = st->lhs;
    if (!(mp->modes & modes))
        return &mp->next;
    if (len == 0) {
        map_list_entry(mp, st->local);
        st->shown = 1;
        return &mp->next;
    }
    const char_u *text = pass == 0 ? mp->lhs : mp->rhs;
    int tlen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(text)));
    if (!prefix_agrees(text, tlen, lhs, len))
        return &mp->next;
    if (st->kind == 1) {
        int exact = tlen == len;
        if (!exact && st->abbrev && pass == 0 && tlen < len) {
            exact = 1;
            for (int i = tlen; i < len; ++i)
                if (lhs[i] != ' ' && lhs[i] != '\t')
                    exact = 0;
        }
        if (!exact)
            return &mp->next;
        st->matched = 1;
        if (!map_drop_modes(link, modes, st->local, st->abbrev, idx))
            return &mp->next;
        return link;
    }
    if (!st->has_rhs) {
        map_list_entry(mp, st->local);
        st->shown = 1;
        return &mp->next;
    }
    if (tlen != len)
        return &mp->next;
    if (st->reuse == nullptr && (mp->modes & ~modes) == 0 && (st->abbrev || idx == map_hash(modes, lhs[0]))) {
        // the first entry losing all its modes takes the new definition
        // where it stands: a redefinition keeps its place in the list
        st->reuse = mp;
        return &mp->next;
    }
    if (!map_drop_modes(link, modes, st->local, st->abbrev, idx))
        return &mp->next;
    return link;
}

// Walks the lists: by the keys, and for unmap also by the right-hand side
// when the keys matched nothing.
static void map_walk_lists(map_cmd_rec *st)
{
    for (int pass = 0; pass < 2 && !st->matched; ++pass) {
        if (pass == 1 && !(st->kind == 1))
            break;
        for (int idx = 0; idx < (st->abbrev ? 1 : 256) && !interrupt_flag; ++idx) {
            // a definition or removal by the keys only looks in their list
            if (!st->abbrev && st->len > 0 && pass == 0 && idx != st->lhs[0] && idx != (st->lhs[0] ^ 0x80))
                continue;
            mapping_rec **link = map_head(st->local, st->abbrev, idx);
            while (*link != nullptr)
                link = map_visit_entry(st, link, pass, idx);
        }
    }
}

// Frees the reused entry mp, still in the list at head, that lost its
// modes to a definition that could not be made.
static void map_drop_reused(mapping_rec **head, mapping_rec *mp)
{
    for (mapping_rec **link = head; *link != nullptr; link = &(*link)->next)
        if (*link == mp) {
            map_free_entry(link);
            return;
        }
}

// Makes the new definition: in the entry that lost all its modes to it,
// where that stands, else in a new entry at the head of its list.
// 0 done, 4 out of memory.
static int map_add_entry(map_cmd_rec *st)
{
    const char_u *lhs = st->lhs;
    int len = st->len;
    mapping_rec **head = map_head(st->local, st->abbrev, st->abbrev ? 0 : map_hash(st->modes, lhs[0]));
    char_u *new_rhs = str_dup(st->rhs);
    mapping_rec *mp = st->reuse;
    if (mp != nullptr) {
        if (new_rhs == nullptr) {
            map_drop_reused(head, mp);
            return 4;
        }
        mem_free(mp->rhs);
    } else {
        mp = static_cast<mapping_rec *>(mem_alloc_zeroed(sizeof(mapping_rec)));
        if (mp != nullptr)
            mp->lhs = str_dup_len(static_cast<size_t>(len), lhs);
        if (mp == nullptr || mp->lhs == nullptr || new_rhs == nullptr) {
            mem_free(new_rhs);
            if (mp != nullptr) {
                mem_free(mp->lhs);
                mem_free(mp);
            }
            return 4;
        }
    }
    if (lhs[0] == 3)
        input_state.ctrl_c_mapped = 1;
    mp->lhs_len = static_cast<int32_t>(len);
    mp->rhs = new_rhs;
    mp->modes = static_cast<int16_t>(st->modes);
    mp->remap = static_cast<int16_t>(st->remap);
    mp->silent = static_cast<int8_t>(st->silent);
    mp->is_expr = static_cast<int8_t>(st->is_expr);
    mp->script_id = current_script_id;
    if (mp != st->reuse) {
        mp->next = *head;
        *head = mp;
    }
    return 0;
}

// The command on translated keys: list, unmap or define.
static int map_run_command(map_cmd_rec *st)
{
    if (st->len > MAP_LHS_LIMIT || (st->abbrev && st->kind != 1 && *st->lhs != 0 && !abbr_text_ok(st->lhs, st->len)))
        return 1;
    if (st->abbrev && st->kind != 1 && st->has_rhs)
        abbrev_none_defined = 0;
    st->listing = *st->lhs == 0 || (st->kind != 1 && !st->has_rhs);
    if (st->listing)
        msg_begin();
    if (map_unique_refused(st))
        return 5;
    map_list_local_first(st);
    map_walk_lists(st);
    if (st->kind == 1)
        return st->matched ? 0 : 2;
    if (st->listing) {
        if (!st->shown)
            msg_show(st->abbrev ? "No abbreviation found" : "No mapping found");
        return 0;
    }
    return map_add_entry(st);
}

// The worker behind every mapping and abbreviation command. kind: 0 map,
// 1 unmap, 2 noremap. Returns 0 done, 1 invalid argument, 2 no such entry,
// 4 out of memory, 5 not unique (message given). Cuts arg.
int map_do_command(int kind, int modes, int abbrev, char_u *arg)
{
    map_hash_init();
    map_cmd_rec st = {};
    st.kind = kind;
    st.modes = modes;
    st.abbrev = abbrev;
    st.remap = kind == 2 ? -1 : 0;
    char_u *p = map_parse_special_args(&st, arg);
    if (st.local && current_buffer == nullptr)
        return 1;
    if (!map_split_keys(&st, p))
        return 1;
    int result = map_run_command(&st);
    mem_free(st.keys_buf);
    mem_free(st.rhs_buf);
    return result;
}

// The modes of a mapping command name (advanced past its mode letter).
int map_mode_from_cmdchar(int bang, const char_u **cmdp)
{
    const char_u *p = *cmdp;
    int modes;
    switch (*p) {
    case 'c': modes = MODE_CMDLINE; break;
    case 'i': modes = MODE_INSERT; break;
    case 'l': modes = MODE_LANGMAP; break;
    case 'n':
        if (p[1] == 'o')
            return bang ? MAP_INSERT_CMDLINE : MAP_ALL_NVO;
        modes = MODE_NORMAL;
        break;
    case 'o': modes = MODE_OP_PENDING; break;
    case 's': modes = MODE_SELECT; break;
    case 'v': modes = MODE_VISUAL | MODE_SELECT; break;
    case 'x': modes = MODE_VISUAL; break;
    default: return bang ? MAP_INSERT_CMDLINE : MAP_ALL_NVO;
    }
    *cmdp = p + 1;
    return modes;
}

// Removes the modes from every entry of a buffer's or the global lists.
void map_clear_mode(int modes, int local, int abbrev, buffer_rec *buf)
{
    map_hash_init();
    buffer_rec *saved = current_buffer;
    if (local && buf != nullptr)
        current_buffer = buf;
    if (!local || current_buffer != nullptr) {
        for (int idx = 0; idx < (abbrev ? 1 : 256); ++idx) {
            mapping_rec **link = map_head(local, abbrev, idx);
            while (*link != nullptr) {
                mapping_rec *mp = *link;
                if ((mp->modes & modes) && map_drop_modes(link, modes, local, abbrev, idx))
                    continue;
                link = &mp->next;
            }
        }
    }
    current_buffer = saved;
}

// ":mapclear" and its mode variants; the argument is empty or "<buffer>".
void map_clear_cmd(int bang, int abbrev, const char_u *cmd, const char_u *arg)
{
    int local = std::strcmp(reinterpret_cast<const char *>(arg), "<buffer>") == 0;
    if (!local && *arg != 0) {
        emsg_show(U("E474: Invalid argument"));
        return;
    }
    int modes = map_mode_from_cmdchar(bang, &cmd);
    map_clear_mode(modes, local, abbrev, current_buffer);
}

char_u *map_lookup_rhs(const char_u *keys, int mode, int exact, int ign_mod, int abbr)
{
    map_hash_init();
    int klen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(keys)));
    for (int local = 1; local >= 0; --local) {
        if (local && current_buffer == nullptr)
            continue;
        for (int idx = 0; idx < (abbr ? 1 : 256); ++idx)
            for (mapping_rec *mp = *map_head(local, abbr, idx); mp != nullptr; mp = mp->next) {
                if (!(mp->modes & mode))
                    continue;
                const char_u *s = mp->lhs;
                int slen = mp->lhs_len;
                if (ign_mod && slen >= 3 && s[0] == K_SPECIAL && s[1] == KS_MODIFIER) {
                    s += 3;
                    slen -= 3;
                }
                if (exact ? (slen == klen && std::memcmp(s, keys, static_cast<size_t>(klen)) == 0)
                          : prefix_agrees(s, slen, keys, klen))
                    return mp->rhs;
            }
    }
    return nullptr;
}

int map_exists_for_rhs(const char_u *str, const char_u *modechars, int abbr)
{
    map_hash_init();
    int mode = 0;
    for (const char_u *m = modechars; *m != '\0'; ++m)
        switch (*m) {
        case 'n': mode |= MODE_NORMAL; break;
        case 'v': mode |= MODE_VISUAL | MODE_SELECT; break;
        case 'x': mode |= MODE_VISUAL; break;
        case 's': mode |= MODE_SELECT; break;
        case 'o': mode |= MODE_OP_PENDING; break;
        case 'i': mode |= MODE_INSERT; break;
        case 'l': mode |= MODE_LANGMAP; break;
        case 'c': mode |= MODE_CMDLINE; break;
        default: break;
        }
    char_u *buf = nullptr;
    const char_u *rhs = term_replace_key_notation(0, 0, 1, &buf, str);
    int found = 0;
    for (int local = 1; local >= 0 && !found; --local) {
        if (local && current_buffer == nullptr)
            continue;
        for (int idx = 0; idx < (abbr ? 1 : 256) && !found; ++idx)
            for (mapping_rec *mp = *map_head(local, abbr, idx); mp != nullptr && !found; mp = mp->next)
                found = (mp->modes & mode) && std::strstr(reinterpret_cast<const char *>(mp->rhs),
                                                          reinterpret_cast<const char *>(rhs)) != nullptr;
    }
    mem_free(buf);
    return found;
}

int map_has_lang_mappings(void)
{
    for (int local = 1; local >= 0; --local) {
        if (local && current_buffer == nullptr)
            continue;
        for (int idx = 0; idx < 256; ++idx)
            for (mapping_rec *mp = *map_head(local, 0, idx); mp != nullptr; mp = mp->next)
                if (mp->modes & MODE_LANGMAP)
                    return 1;
    }
    return 0;
}

void map_add_from_text(int mode, const char_u *text)
{
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return;
    char_u *saved_cpo = opt_global.p_cpo;
    opt_global.p_cpo = const_cast<char_u *>(U(""));
    map_do_command(0, mode, 0, copy);
    opt_global.p_cpo = saved_cpo;
    mem_free(copy);
}

void map_add_defaults(void)
{
    map_add_from_text(MODE_NORMAL, U("<S-Insert> \"*P"));
    map_add_from_text(MODE_VISUAL | MODE_SELECT, U("<S-Insert> \"-d\"*P"));
    map_add_from_text(MAP_INSERT_CMDLINE, U("<S-Insert> <C-R><C-O>*"));
    map_add_from_text(MODE_VISUAL | MODE_SELECT, U("<C-Insert> \"*y"));
    map_add_from_text(MODE_VISUAL | MODE_SELECT, U("<S-Del> \"*d"));
    map_add_from_text(MODE_VISUAL | MODE_SELECT, U("<C-Del> \"*d"));
    map_add_from_text(MODE_VISUAL | MODE_SELECT, U("<C-X> \"*d"));
}

// A copy of s in which every byte the typeahead reads as special is
// escaped, except whole three-byte special keys.
char_u *str_escape_special_keys(const char_u *s)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(s));
    auto *res = static_cast<char_u *>(mem_alloc(n * 3 + 1));
    if (res == nullptr)
        return nullptr;
    char_u *d = res;
    while (*s != 0) {
        if (s[0] == K_SPECIAL && s[1] != 0 && s[2] != 0) {
            *d++ = *s++;
            *d++ = *s++;
            *d++ = *s++;
        } else if (*s == K_SPECIAL) {
            *d++ = K_SPECIAL;
            *d++ = KS_SPECIAL;
            *d++ = KE_FILLER;
            ++s;
        } else if (*s == CSI) {
            *d++ = CSI;
            *d++ = KS_EXTRA;
            *d++ = KE_CSI;
            ++s;
        } else {
            *d++ = *s++;
        }
    }
    *d = 0;
    return res;
}

char_u *map_eval_expr_rhs(mapping_rec *mp)
{
    ++excmd_state.text_lock_depth;
    ++normal_lock_count;
    pos_rec saved_cursor = current_window->cursor;
    char_u *value = expr_eval_string_sandbox(mp->rhs, nullptr, 0);
    current_window->cursor = saved_cursor;
    --normal_lock_count;
    --excmd_state.text_lock_depth;
    if (value == nullptr)
        return nullptr;
    char_u *res = str_escape_special_keys(value);
    mem_free(value);
    return res;
}

static constexpr int ABBR_KEY_OFFSET = 256;   // a key that ends a word but is not text
static constexpr int KEY_CTRL_RSB = 0x1D;     // CTRL-]: expands and is dropped
static constexpr int KEY_CTRL_H = 8;
static constexpr int KEY_CTRL_V = 22;

static int is_white(int c) { return c == ' ' || (c >= 9 && c <= 13); }

// The abbreviation of the modes being typed whose text is word, or null.
static mapping_rec *abbr_find(const char_u *word, int len)
{
    for (int local = 1; local >= 0; --local) {
        if (local && current_buffer == nullptr)
            continue;
        for (mapping_rec *mp = *map_head(local, 1, 0); mp != nullptr; mp = mp->next)
            if ((mp->modes & typeahead_state.editor_mode) && mp->lhs_len == len && std::memcmp(mp->lhs, word, static_cast<size_t>(len)) == 0)
                return mp;
    }
    return nullptr;
}

// The length of the longest abbreviation of the modes being typed; 0 when
// there is none.
static int abbr_longest(void)
{
    int longest = 0;
    for (int local = 1; local >= 0; --local) {
        if (local && current_buffer == nullptr)
            continue;
        for (mapping_rec *mp = *map_head(local, 1, 0); mp != nullptr; mp = mp->next)
            if ((mp->modes & typeahead_state.editor_mode) && mp->lhs_len > longest)
                longest = mp->lhs_len;
    }
    return longest;
}

int abbr_expand_before_cursor(int key, int col, int mincol, const char_u *line)
{
    if (typeahead_state.typeahead.no_abbrev_length != 0 || typeahead_state.key_noremap || col <= 0 || col <= mincol || line == nullptr)
        return 0;
    // a word longer than every abbreviation is none: the walk back over it
    // stops there, whatever the length of the line
    int longest = abbr_longest();
    if (longest == 0)
        return 0;
    int limit = col - longest - 1 > mincol ? col - longest - 1 : mincol;
    // the word: a keyword character with the run before it of the kind of
    // the character before it, else back to white space
    int start = col - 1;
    if (char_is_keyword(line[col - 1])) {
        if (col - 2 >= mincol && !is_white(line[col - 2])) {
            int kind = char_is_keyword(line[col - 2]) != 0;
            while (start - 1 >= limit && !is_white(line[start - 1]) && (char_is_keyword(line[start - 1]) != 0) == kind)
                --start;
        }
    } else {
        while (start - 1 >= limit && !is_white(line[start - 1]))
            --start;
    }
    if (is_white(line[start]))
        return 0;
    int len = col - start;
    if (len > longest)
        return 0;
    mapping_rec *mp = abbr_find(line + start, len);
    if (mp == nullptr)
        return 0;

    // the key that ended the word comes last, then the result, then the
    // backspaces that remove the word; each goes in front
    char_u keytext[8];
    int n = 0;
    int plain = key >= ABBR_KEY_OFFSET;
    int c = plain ? key - ABBR_KEY_OFFSET : key;
    if (c != KEY_CTRL_RSB) {
        if (IS_SPECIAL(c)) {
            keytext[n++] = K_SPECIAL;
            keytext[n++] = static_cast<char_u>(KEY2TERMCAP0(c));
            keytext[n++] = static_cast<char_u>(KEY2TERMCAP1(c));
        } else if (c == K_SPECIAL) {
            keytext[n++] = K_SPECIAL;
            keytext[n++] = KS_SPECIAL;
            keytext[n++] = KE_FILLER;
        } else {
            if (!plain && (c < 0x20 || c > 0x7E))
                keytext[n++] = KEY_CTRL_V;
            keytext[n++] = static_cast<char_u>(c);
        }
    }
    keytext[n] = 0;
    // An <expr> abbreviation may remove or redefine itself: its flags are
    // taken before the evaluation.
    int remap = mp->remap;
    int silent = mp->silent;
    if (n > 0)
        typeahead_insert(keytext, 1, 0, 1, silent);
    char_u *evaluated = nullptr;
    const char_u *rhs = mp->rhs;
    if (mp->is_expr) {
        evaluated = typeahead_eval_expr_rhs(mp);
        mp = nullptr;
        rhs = evaluated == nullptr ? U("") : evaluated;
    }
    int rlen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(rhs)));
    if (rlen > 0)
        typeahead_insert(rhs, remap, 0, 1, silent);
    mem_free(evaluated);
    char_u *bs = static_cast<char_u *>(mem_alloc(static_cast<size_t>(len) + 1));
    if (bs != nullptr) {
        std::memset(bs, KEY_CTRL_H, static_cast<size_t>(len));
        bs[len] = 0;
        typeahead_insert(bs, -1, 0, 1, silent);
        mem_free(bs);
    }
    // none of it starts an abbreviation: the backspaces, the result and the
    // key that ended the word, and one more, for the check that the last
    // of them makes once it is read (with CTRL-] that is the result's last
    // character, which would otherwise expand the result again)
    typeahead_state.typeahead.no_abbrev_length = static_cast<int32_t>(typeahead_state.typeahead.no_abbrev_length + len + rlen + n + 1);
    return 1;
}

// ---- Completion of ":map" arguments ----

// The modes whose entries are offered, abbreviations or mappings, and
// whether "<buffer>" was given.
static int expand_modes = MODE_NORMAL;
static int expand_isabbrev;
static int expand_buffer;

void map_set_completion_context(expand_rec *xp, char_u *arg, int forceit, int isabbrev, int isunmap, int cmdidx)
{
    if (forceit && cmdidx != CMD_map && cmdidx != CMD_unmap) {
        xp->kind = XKIND_NOTHING;
        return;
    }
    if (isunmap) {
        const char_u *cmd = U(excmd_table[cmdidx].name);
        expand_modes = map_mode_from_cmdchar(forceit || isabbrev, &cmd);
    } else {
        expand_modes = MAP_INSERT_CMDLINE;
        if (!isabbrev)
            expand_modes |= MAP_ALL_NVO | MODE_SELECT | MODE_VISUAL;
    }
    expand_isabbrev = isabbrev;
    xp->kind = XKIND_MAPPING;
    expand_buffer = 0;
    for (;;) {
        static const char *const words[] = {"<buffer>", "<unique>", "<silent>", "<script>", "<expr>"};
        int skipped = 0;
        for (const char *w : words) {
            size_t n = std::strlen(w);
            if (std::strncmp(reinterpret_cast<char *>(arg), w, n) == 0) {
                if (w[1] == 'b')
                    expand_buffer = 1;
                arg = skip_blanks(arg + n);
                skipped = 1;
                break;
            }
        }
        if (!skipped)
            break;
    }
    xp->pattern = arg;
}

// The left-hand side in key notation, in a new string.
static char_u *lhs_notation(const mapping_rec *mp)
{
    grow_array_rec ga;
    grow_array_init_sized(1, 40, &ga);
    const char_u *end = mp->lhs + mp->lhs_len;
    for (const char_u *p = mp->lhs; p < end;) {
        // a modifier prefix goes into the name of the key after it
        int c = 0, mods = 0;
        p = key_bytes_decode(p, end, &c, &mods);
        if (c == 0)
            break;
        char_u *name = nullptr;
        char_u one[2] = {static_cast<char_u>(c), 0};
        if (IS_SPECIAL(c) || mods != 0 || c < ' ' || c == ' ' || c == 0x7f || c == '<')
            name = key_name_string(c, mods);
        grow_array_append_str(&ga, name != nullptr ? name : one);
    }
    if (grow_array_append_byte(0, &ga) == 0) {
        grow_array_clear(&ga);
        return nullptr;
    }
    return static_cast<char_u *>(ga.data);
}

static int compare_names(const void *a, const void *b)
{
    return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

int map_expand_names(regmatch_rec *rm, int *count, char_u ***matches)
{
    *count = 0;
    *matches = nullptr;
    grow_array_rec ga;
    grow_array_init_sized(sizeof(char_u *), 20, &ga);
    auto add = [&](char_u *s) {
        if (s != nullptr && regex_match_in_string(rm, s, 0) && grow_array_reserve(1, &ga))
            static_cast<char_u **>(ga.data)[ga.count++] = s;
        else
            mem_free(s);
    };
    static const char *const words[] = {"<silent>", "<unique>", "<script>", "<expr>", "<buffer>"};
    for (const char *w : words)
        if (!(w[1] == 'b' && expand_buffer))
            add(str_dup(U(w)));
    int heads = expand_isabbrev ? 1 : 256;
    for (int h = 0; h < heads; ++h) {
        if (expand_buffer && current_buffer == nullptr)
            break;
        for (mapping_rec *mp = *map_head(expand_buffer, expand_isabbrev, h); mp != nullptr; mp = mp->next)
            if (mp->modes & expand_modes)
                add(lhs_notation(mp));
    }
    char_u **list = static_cast<char_u **>(ga.data);
    int n = ga.count;
    if (n > 1) {
        std::qsort(list, static_cast<size_t>(n), sizeof(char_u *), compare_names);
        int k = 1;
        for (int i = 1; i < n; ++i) {
            if (std::strcmp(reinterpret_cast<char *>(list[i]), reinterpret_cast<char *>(list[k - 1])) == 0)
                mem_free(list[i]);
            else
                list[k++] = list[i];
        }
        n = k;
    }
    if (n == 0) {
        grow_array_clear(&ga);
        return 1;
    }
    *matches = list;
    *count = n;
    return 1;
}

// Asks the terminal about every two-character key name in text (the
// special keys 0x80 c1 c2 whose class byte is a name's first letter).
static void map_recheck_text(const char_u *p)
{
    while (*p != 0) {
        if (*p == K_SPECIAL && p[1] != 0) {
            if (p[1] < 128 && p[2] != 0) {
                char_u name[3] = {p[1], p[2], 0};
                term_code_known(0, name);
            }
            p += p[2] != 0 ? 3 : 2;
        } else {
            ++p;
        }
    }
}

// After a change of terminal: unknown key names in the mappings (global
// ones and the current buffer's) are reported.
void map_recheck_key_codes()
{
    const char_u *saved_name = msg_state.source_context_name;
    int32_t saved_line = msg_state.source_context_line;
    msg_state.source_context_name = U("mappings");
    msg_state.source_context_line = 0;
    for (int local = 0; local <= 1; ++local) {
        if (local && current_buffer == nullptr)
            break;
        for (int abbrev = 0; abbrev <= 1; ++abbrev) {
            for (int idx = 0; idx < (abbrev ? 1 : 256); ++idx) {
                for (mapping_rec *mp = *map_head(local, abbrev, idx); mp != nullptr; mp = mp->next) {
                    map_recheck_text(mp->lhs);
                    map_recheck_text(mp->rhs);
                }
            }
        }
    }
    msg_state.source_context_name = saved_name;
    msg_state.source_context_line = saved_line;
}
