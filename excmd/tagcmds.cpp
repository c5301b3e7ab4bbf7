// The Ex front ends of the tag commands (":tag", ":tnext", ":tselect" and
// the rest, with their split and preview forms): the command's name picks
// the operation.
#include <cstring>

#include "core/option_vars.h"
#include "excmd/cmdtable.h"
#include "excmd/tags.h"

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
    split_postponed = -1;
    split_postponed_flags = cmdmod.split;
    ex_tag_dispatch(eap, command_name(eap) + 1);
    split_postponed_flags = 0;
}

void ex_preview_tag_variants(excmd_arg_rec *eap)
{
    split_postponed_size = static_cast<int16_t>(p_pvh);
    ex_tag_dispatch(eap, command_name(eap) + 1);
}
