// The Ex commands of the mapping family: ":map", ":noremap", ":unmap" and
// ":mapclear" with their mode letters and "!".
#include <cstring>

#include "core/message.h"
#include "editing/mapping.h"
#include "excmd/cmdtable.h"
#include "excmd/source.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// A local rc file read with 'secure' may not define mappings: they would
// run its keys later, outside the check.
static int map_refused_insecure(void)
{
    if (secure_level > 0) {
        secure_level = 2;
        emsg_show(U("E12: Command not allowed from exrc/jubrc in current dir or tag search"));
        return 1;
    }
    return 0;
}

// The mapping and abbreviation commands share their worker and messages.
static void map_command(excmd_arg_rec *eap, int abbrev)
{
    if (map_refused_insecure())
        return;
    const char_u *cmd = U(excmd_table[eap->command_index].name);
    int modes = map_mode_from_cmdchar(eap->bang || abbrev, &cmd);
    int kind = *cmd == 'n' ? 2 : *cmd == 'u' ? 1 : 0;
    switch (map_do_command(kind, modes, abbrev, eap->arg)) {
    case 1:
        emsg_show(U("E474: Invalid argument"));
        break;
    case 2:
        emsg_show(U(abbrev ? "E24: No such abbreviation" : "E31: No such mapping"));
        break;
    default:
        break;
    }
}

// ":map", ":noremap", ":unmap" and their mode variants.
void ex_map_cmd(excmd_arg_rec *eap) { map_command(eap, 0); }

// ":abbreviate", ":noreabbrev", ":unabbreviate" and their mode variants.
void ex_abbrev_variants(excmd_arg_rec *eap) { map_command(eap, 1); }

// ":abclear" and its mode variants.
void ex_abbrev_clear(excmd_arg_rec *eap)
{
    if (map_refused_insecure())
        return;
    map_clear_cmd(1, 1, U(excmd_table[eap->command_index].name), eap->arg);
}

// ":mapclear" and its mode variants.
void ex_mapclear_cmd(excmd_arg_rec *eap)
{
    if (map_refused_insecure())
        return;
    map_clear_cmd(eap->bang, 0, U(excmd_table[eap->command_index].name), eap->arg);
}
