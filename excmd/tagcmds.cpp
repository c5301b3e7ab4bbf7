// The Ex front ends of the tag commands (":tag", ":tnext", ":tselect" and
// the rest, with their split and preview forms) and of the searches
// through included files: the command's name picks the operation.
#include <cstring>

#include "core/charclass.h"
#include "core/option_vars.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/tags.h"
#include "pattern/includesearch.h"
#include "pattern/regexp.h"
#include "storage/buffer.h"

// Runs the tag command named (without a split or preview prefix).
static void ex_tag_dispatch(excmd_arg_rec *eap, const char *name)
{
    int kind;
    switch (name[1]) {
    case 'N':
    case 'p': kind = TAGCMD_PREV; break;
    case 'f':
    case 'r': kind = TAGCMD_FIRST; break;
    case 'j': kind = TAGCMD_JUMP; break;
    case 'l': kind = TAGCMD_LAST; break;
    case 'n': kind = TAGCMD_NEXT; break;
    case 'o': kind = TAGCMD_POP; break;
    case 's': kind = TAGCMD_SELECT; break;
    default: kind = TAGCMD_NEW; break;
    }
    if (name[0] == 'l')
        kind = TAGCMD_LOCLIST;
    int count = eap->address_count > 0 ? static_cast<int>(eap->last_line) : 1;
    tag_jump_with_stack(kind, count, eap->bang, 1, eap->arg);
}

static const char *command_name(excmd_arg_rec *eap) { return excmd_table[eap->command_index].name; }

void ex_tag_variants(excmd_arg_rec *eap) { ex_tag_dispatch(eap, command_name(eap)); }

void ex_split_tag(excmd_arg_rec *eap)
{
    tags_state.split_postponed = -1;
    tags_state.split_postponed_flags = cmdmod.split;
    ex_tag_dispatch(eap, command_name(eap) + 1);
    tags_state.split_postponed_flags = 0;
}

void ex_preview_tag_variants(excmd_arg_rec *eap)
{
    tags_state.split_postponed_size = static_cast<int32_t>(opt_global.p_pvh);
    ex_tag_dispatch(eap, command_name(eap) + 1);
}

// ":isearch", ":ilist", ":ijump", ":isplit" and the "d" forms: the action
// comes from the third letter of the name, a count may lead the argument
// and "/pattern/" searches a pattern instead of the whole word.
void ex_find_in_includes(excmd_arg_rec *eap)
{
    const char *name = command_name(eap);
    int action;
    switch (name[2]) {
    case 'e': action = name[0] == 'p' ? INCL_GOTO : INCL_SHOW; break;
    case 'i': action = INCL_SHOW_ALL; break;
    case 'u': action = INCL_GOTO; break;
    default: action = INCL_SPLIT; break;
    }
    char_u *p = eap->arg;
    int32_t count = 1;
    if (*p >= '0' && *p <= '9') {
        long n = 0;
        while (*p >= '0' && *p <= '9') {
            if (n < 100000000L)
                n = n * 10 + (*p - '0');
            ++p;
        }
        count = static_cast<int32_t>(n);
        p = skip_blanks(p);
    }
    int whole = 1;
    if (*p == '/') {
        whole = 0;
        ++p;
        char_u *end = regex_skip_pattern(p, '/', opt_global.p_magic, nullptr);
        if (*end == '/') {
            *end = '\0';
            char_u *after = skip_blanks(end + 1);
            if (excmd_char_ends_cmd(*after))
                eap->next_command = excmd_next_after_bar(after);
            else
                eap->error_message = "E488: Trailing characters";
        }
    }
    if (eap->skip)
        return;
    search_keyword_in_includes(0, static_cast<int>(std::strlen(reinterpret_cast<char *>(p))), whole, !eap->bang,
                               name[0] == 'd' ? INCL_FIND_DEFINE : INCL_FIND_ANY, count, action, eap->first_line,
                               eap->last_line, p);
}

// ":psearch": ":isearch" that shows the match in the preview window.
void ex_psearch(excmd_arg_rec *eap)
{
    tags_state.split_postponed_size = static_cast<int32_t>(opt_global.p_pvh);
    ex_find_in_includes(eap);
    tags_state.split_postponed_size = 0;
}

// ":checkpath": the included files that cannot be found, all of them with !.
void ex_checkpath(excmd_arg_rec *eap)
{
    search_keyword_in_includes(0, 0, 0, 0, INCL_CHECK_PATH, 1, eap->bang ? INCL_SHOW_ALL : INCL_SHOW, 1, MAXLNUM,
                               nullptr);
}
