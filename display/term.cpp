// The builtin terminals "gui" (the GUI's ESC "|" codes) and "dumb", and
// selecting a terminal by name: its codes and key codes are loaded, the
// GUI is started for the GUI terminal and the codes made consistent.
#include "display/term.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/termout.h"
#include "editing/mapping.h"
#include "platform/gui.h"
#include "platform/gui_loop.h"
#include "excmd/source.h"
#include "script/eval.h"

#define ESC_S "\033"
#define KEYCODE(a, b) ((int16_t) - ((a) + ((b) << 8)))

// On Linux an unknown terminal falls back to the GUI's terminal: every
// other builtin terminal lacks codes the screen needs.
static const char TERM_FALLBACK_NAME[] = "gui";
static const char TERM_DEFAULT_NAME[] = "builtin_gui";

const builtin_term_rec builtin_terms[] = {
    {0, "gui"},
    {TC_CE, ESC_S "|$"},
    {TC_AL, ESC_S "|i"},
    {TC_CAL, ESC_S "|%dI"},
    {TC_DL, ESC_S "|d"},
    {TC_CDL, ESC_S "|%dD"},
    {TC_CS, ESC_S "|%d;%dR"},
    {TC_CV, ESC_S "|%d;%dV"},
    {TC_CL, ESC_S "|C"},
    {TC_ME, ESC_S "|31H"},
    {TC_MR, ESC_S "|1h"},
    {TC_MD, ESC_S "|2h"},
    {TC_SE, ESC_S "|16H"},
    {TC_SO, ESC_S "|16h"},
    {TC_UE, ESC_S "|8H"},
    {TC_US, ESC_S "|8h"},
    {TC_CZR, ESC_S "|4H"},
    {TC_CZH, ESC_S "|4h"},
    {TC_VB, ESC_S "|f"},
    {TC_MS, "y"},
    {TC_UT, "y"},
    {TC_LE, "\b"},
    {TC_ND, "\f"},
    {TC_CM, ESC_S "|%d;%dM"},
    {0, "dumb"},
    {TC_CL, "\014"},
    {TC_CM, ESC_S "[%i%d;%dH"},
    {0, nullptr},
};

// The code idx when the display carries it out, else "". The GUI draws
// all output and reads only the forms of its own builtin terminal: any
// other value is drawn as text or dropped, so it counts as missing and
// the screen image never changes without the display.
const char_u *term_code_shown(int idx)
{
    // the GUI terminal's own value of each code, found once
    static const char *const *gui_forms = [] {
        static const char *forms[TC_COUNT] = {};
        const builtin_term_rec *p = term_find_builtin((const char_u *)"gui");
        assert(p->text != nullptr);
        for (++p; p->text != nullptr && p->code != 0; ++p)
            if (p->code > 0 && p->code < TC_COUNT)
                forms[p->code] = p->text;
        return forms;
    }();
    static const char_u none[1] = {0};
    assert(idx > 0 && idx < TC_COUNT);
    const char_u *code = term_code(idx);
    const char *want = gui_forms[idx];
    if (want == nullptr)
        return none;
    return (const char *)code == want || strcmp((const char *)code, want) == 0 ? code : none;
}

const builtin_term_rec *term_find_builtin(const char_u *name)
{
    const builtin_term_rec *p = builtin_terms;
    for (; p->text != nullptr; ++p)
        if (p->code == 0 && strcmp(p->text, (const char *)name) == 0)
            break;
    return p;
}

int term_wants_8bit(const char_u *name)
{
    return strstr((const char *)name, "8bit") != nullptr;
}

int term_has_builtin_prefix(const char_u *name)
{
    return strncmp((const char *)name, "builtin_", 8) == 0;
}

int term_is_gui_name(const char_u *name)
{
    return strcmp((const char *)name, "builtin_gui") == 0 || strcmp((const char *)name, "gui") == 0;
}

// Replaces every ESC [, ESC ] and ESC O by the 8-bit control.
static char_u *to_8bit(const char *text)
{
    char_u *s = str_dup((const char_u *)text);
    if (s == nullptr)
        return nullptr;
    char_u *d = s;
    for (const char_u *p = s; *p; ++p) {
        if (p[0] == 27 && (p[1] == '[' || p[1] == ']' || p[1] == 'O')) {
            *d++ = p[1] == '[' ? 155 : p[1] == ']' ? 157 : 143;
            ++p;
        } else {
            *d++ = *p;
        }
    }
    *d = 0;
    return s;
}

// Copies the codes and key codes of a builtin terminal; codes the user set
// are kept.
void term_load_builtin(const char_u *name)
{
    const builtin_term_rec *p = term_find_builtin(name);
    if (p->text == nullptr)
        return;
    int use_8bit = term_wants_8bit(name);
    for (++p; p->text != nullptr && p->code != 0; ++p) {
        if (p->code < 0) {
            char_u kname[3] = {(char_u)KEY2TERMCAP0(p->code), (char_u)KEY2TERMCAP1(p->code), 0};
            if (term_find_code_by_name(kname) == nullptr)
                term_add_key_code(use_8bit, (const char_u *)p->text, kname);
            continue;
        }
        char_u *&slot = termout_state.term_codes[p->code];
        if (slot != nullptr && slot != opt_empty_value && *slot != 0)
            continue;   // set by the user
        if (use_8bit && (strstr(p->text, ESC_S "[") || strstr(p->text, ESC_S "]")
                         || strstr(p->text, ESC_S "O"))) {
            char_u *copy = to_8bit(p->text);
            if (copy != nullptr)
                opt_term_code_store(&slot, copy, 1);
        } else {
            opt_term_code_store(&slot, (char_u *)p->text, 0);
        }
    }
}

static void put_stderr(const char *s)
{
    fputs(s, stderr);
}

// Selects a terminal; 1 for OK, 0 when no builtin terminal has that name
// after start-up or when the GUI failed to start.
int term_set_by_name(const char_u *name)
{
    if (main_state.silent_mode)
        return 1;
    const char_u *lookup = term_has_builtin_prefix(name) ? name + 8 : name;
    if (term_find_builtin(lookup)->text == nullptr) {
        put_stderr("\r\n'");
        put_stderr((const char *)name);
        put_stderr("' not known. Available builtin terminals are:\r\n");
        for (const builtin_term_rec *p = builtin_terms; p->text != nullptr; ++p)
            if (p->code == 0) {
                put_stderr("    ");
                put_stderr(p->text);
                put_stderr("\r\n");
            }
        if (main_state.startup_state != 2) {
            msg_wait_enter(0);
            return 0;
        }
        put_stderr("defaulting to '");
        put_stderr(TERM_FALLBACK_NAME);
        put_stderr("'\r\n");
        fflush(stderr);
        ui_sleep_ms(2000, 1);
        set_string_option_direct(OPT_IDX_TERM, OPT_FREE, 0, (const char_u *)TERM_FALLBACK_NAME,
                                 nullptr);
        lookup = (const char_u *)TERM_FALLBACK_NAME;
    }

    term_flush_output();
    term_stop_before_switch();
    term_load_builtin(lookup);

    if (term_is_gui_name(lookup)) {
        term_flush_output();
        gui_setup_shell();
        if (!gui_state.in_use)
            return 0;
    }

    termout_state.term_codes[TC_CCS] = (char_u *)(strcmp((const char *)lookup, "pcterm") == 0 ? "yes" : "");

    if (!gui_state.in_use) {
        char_u *kb = term_find_code_by_name((const char_u *)"kb");
        if (kb == nullptr || *kb == 0)
            term_add_key_code(0, (const char_u *)"\b", (const char_u *)"kb");
        kb = term_find_code_by_name((const char_u *)"kb");
        char_u *kd = term_find_code_by_name((const char_u *)"kD");
        if ((kd == nullptr || *kd == 0) && !(kb != nullptr && kb[0] == 127 && kb[1] == 0))
            term_add_key_code(0, (const char_u *)"\177", (const char_u *)"kD");
    }

    static const char_u mouse_code[] = {CSI, 'M', 0};
    static const char_u mouse_name[] = {KS_MOUSE, KE_FILLER, 0};
    term_add_key_code(0, mouse_code, mouse_name);
    termout_state.term_mouse_kinds = (int16_t)(termout_state.term_mouse_kinds | 1);

    term_check_required_codes(1);
    termout_state.full_screen_active = 1;
    opt_term_values_to_defaults();

    term_set_shell_size(80, 24, 0);
    if (main_state.startup_state != 0)
        return 1;
    if (termout_state.term_has_scroll_region)
        term_scroll_region_reset();
    map_recheck_key_codes();
    return 1;
}

// Sets 'term' to a name (the GUI's terminal when none), makes it the
// default of 'term' and 'ttytype' and selects it.
void term_set_initial_name(const char_u *name)
{
    if (name == nullptr || *name == 0)
        name = (const char_u *)TERM_DEFAULT_NAME;
    // Set directly: ":set term=" refuses the GUI's terminal names.
    set_string_option_direct(OPT_IDX_TERM, OPT_FREE, 0, name, nullptr);
    opt_set_default_by_name((const char_u *)"term", name);
    opt_set_default_by_name((const char_u *)"ttytype", name);
    term_set_by_name(termout_state.term_codes[TC_NAME] != nullptr && *termout_state.term_codes[TC_NAME] ? termout_state.term_codes[TC_NAME] : name);
}

// Whether the two-character terminal key code is known; with fetch, the
// current builtin terminal is searched even when a code exists.
int term_code_known(int fetch, const char_u *name)
{
    if (gui_state.in_use || gui_state.starting)
        return wingui_find_special_key(name);
    if (!fetch && term_find_code_by_name(name) != nullptr)
        return 1;
    const char_u *tname = termout_state.term_codes[TC_NAME];
    if (tname != nullptr) {
        if (term_has_builtin_prefix(tname))
            tname += 8;
        const builtin_term_rec *p = term_find_builtin(tname);
        if (p->text != nullptr) {
            int16_t want = KEYCODE(name[0], name[1]);
            for (++p; p->text != nullptr && p->code != 0; ++p)
                if (p->code == want) {
                    term_add_key_code(0, (const char_u *)p->text, name);
                    return 1;
                }
        }
    }
    if (!script_or_function_running()) {
        char msg[64];
        snprintf(msg, sizeof msg, "E436: No \"%s\" entry in termcap", (const char *)name);
        emsg_show((const char_u *)msg);
    }
    return 0;
}
