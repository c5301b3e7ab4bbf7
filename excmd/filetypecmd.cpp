// The file-type and keyboard-behaviour commands: ":filetype" switches
// detection, file-type plug-ins and indent files on and off through their
// runtime scripts, ":setfiletype" sets 'filetype' once per detection,
// ":behave" picks a selection style and ":fixdel" sets the delete key code.
#include <cstring>

#include "core/charclass.h"
#include "core/message.h"
#include "core/option.h"
#include "display/keycodes.h"
#include "excmd/cmdtable.h"
#include "excmd/source.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/modeline.h"

// What ":filetype" switched on.
int16_t filetype_detect_on;
// Kept apart from detection: ":filetype off" leaves this flag and the next one as they are.
int16_t filetype_plugin_on;
int16_t filetype_indent_on;

static void source_runtime(const char *name)
{
    runtime_find_and_source(0, reinterpret_cast<const char_u *>(name));
}

void ex_filetype(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    if (*arg == '\0') {
        const char *detect = filetype_detect_on ? "ON" : "OFF";
        // "(on)" means switched on while detection is off.
        const char *plugin = !filetype_plugin_on ? "OFF" : filetype_detect_on ? "ON" : "(on)";
        const char *indent = !filetype_indent_on ? "OFF" : filetype_detect_on ? "ON" : "(on)";
        msg_show_fmt("filetype detection:%s  plugin:%s  indent:%s", detect, plugin, indent);
        return;
    }
    int plugin = 0;
    int indent = 0;
    // Takes "plugin" and "indent" in either order and any number of times. Six bytes are compared
    // and skipped, then blanks, so "plugin indent on" leaves "on" for the tests below.
    for (;;) {
        if (std::strncmp(reinterpret_cast<char *>(arg), "plugin", 6) == 0)
            plugin = 1;
        else if (std::strncmp(reinterpret_cast<char *>(arg), "indent", 6) == 0)
            indent = 1;
        else
            break;
        arg = skip_blanks(arg + 6);
    }
    const char *word = reinterpret_cast<const char *>(arg);
    if (std::strcmp(word, "on") == 0 || std::strcmp(word, "detect") == 0) {
        // "on" runs the scripts again even when detection is on already. "detect" runs them just
        // when it is off, so with detection on the words "plugin" and "indent" before it have no
        // effect.
        if (*word == 'o' || !filetype_detect_on) {
            source_runtime("filetype.jub");
            filetype_detect_on = 1;
            if (plugin) {
                source_runtime("ftplugin.jub");
                filetype_plugin_on = 1;
            }
            if (indent) {
                source_runtime("indent.jub");
                filetype_indent_on = 1;
            }
        }
        // Detection runs again for the buffer that is already loaded. The modelines are checked
        // afterwards, so that their settings come last. The event text is a local array because a
        // string literal can't be passed as writable text.
        if (*word == 'd') {
            char_u detect[] = "filetypedetect BufRead";
            au_run_doautocmd(1, detect);
            modeline_check_buffer(0);
        }
    } else if (std::strcmp(word, "off") == 0) {
        // With "plugin" or "indent" named, just those are switched off and detection stays as it
        // is.
        if (plugin || indent) {
            if (plugin) {
                source_runtime("ftplugof.jub");
                filetype_plugin_on = 0;
            }
            if (indent) {
                source_runtime("indoff.jub");
                filetype_indent_on = 0;
            }
        } else {
            source_runtime("ftoff.jub");
            filetype_detect_on = 0;
        }
    } else {
        // Reports what is left after the leading words: "plugin foo" complains about "foo".
        emsg_show_str("E475: Invalid argument: %s", word);
    }
}

// A file type chosen earlier in the same run of autocommands stays.
void ex_setfiletype(excmd_arg_rec *eap)
{
    // The value is set for the current buffer only, through OPT_LOCAL.
    if (!buffer_state.filetype_already_set)
        opt_set_value_by_name(0, OPT_LOCAL, eap->arg, reinterpret_cast<const char_u *>("filetype"));
}

void ex_behave(excmd_arg_rec *eap)
{
    struct behave_rec {
        const char *name, *selection, *selectmode, *mousemodel, *keymodel;
    };
    static constexpr behave_rec behaviours[] = {
        {"mswin", "exclusive", "mouse,key", "popup", "startsel,stopsel"},
        {"xterm", "inclusive", "", "extend", ""},
    };
    // The name must match exactly. Both rows fill all four options, so changing from "mswin" to
    // "xterm" leaves nothing behind: the empty strings clear 'selectmode' and 'keymodel'.
    for (const behave_rec &b : behaviours) {
        if (std::strcmp(reinterpret_cast<char *>(eap->arg), b.name) != 0)
            continue;
        opt_set_value_by_name(0, 0, reinterpret_cast<const char_u *>(b.selection),
                              reinterpret_cast<const char_u *>("selection"));
        opt_set_value_by_name(0, 0, reinterpret_cast<const char_u *>(b.selectmode),
                              reinterpret_cast<const char_u *>("selectmode"));
        opt_set_value_by_name(0, 0, reinterpret_cast<const char_u *>(b.mousemodel),
                              reinterpret_cast<const char_u *>("mousemodel"));
        opt_set_value_by_name(0, 0, reinterpret_cast<const char_u *>(b.keymodel),
                              reinterpret_cast<const char_u *>("keymodel"));
        return;
    }
    emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<char *>(eap->arg));
}

// The delete key sends CTRL-H when backspace sends DEL, else DEL.
void ex_fixdel(excmd_arg_rec *)
{
    // Null when no backspace code is known; the delete key then gets DEL.
    const char_u *bs = term_find_code_by_name(reinterpret_cast<const char_u *>("kb"));
    static const char_u ctrl_h[] = {0x08, '\0'};
    static const char_u del[] = {0x7F, '\0'};
    term_add_key_code(0, bs != nullptr && *bs == 0x7F ? ctrl_h : del,
                      reinterpret_cast<const char_u *>("kD"));
}
