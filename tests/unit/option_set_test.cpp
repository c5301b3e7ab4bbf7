// The set command: each setting form, each error with the argument it
// names, the checks of string, number and boolean options and the side
// effects that exist so far.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "excmd/source.h"
#include "storage/buffer.h"
#include "core/charclass.h"
#include "display/keycodes.h"
#include "option_fixture.h"

namespace {

// Runs the set command on a copy of args; "" when it succeeded, else the
// reported error text.
std::string set(const char *args, int opt_flags = 0)
{
    // Called on every run, so a test may use set("") just to have the window, the buffer and
    // io_buffer in place before it touches them.
    option_fixture_init();
    // The parser needs writable text, and the + 1 takes the closing NUL along.
    std::vector<char_u> text(args, args + std::strlen(args) + 1);
    // Emptied first, so that an error left by an earlier command is not taken for one of this
    // command.
    io_buffer[0] = 0;
    if (opt_parse_set_args(opt_flags, text.data()))
        return "";
    // The result is a copy, because the next command writes its message into the same buffer.
    return reinterpret_cast<char *>(io_buffer);
}

std::string str(const char_u *s)
{
    // A NULL value turns up as "(null)" in a failed comparison instead of crashing the test.
    return s == nullptr ? "(null)" : reinterpret_cast<const char *>(s);
}

}  // namespace

TEST(SetCommand, BooleanForms)
{
    // Each operator gets a start value that it would change if it worked. "ai?" is the exception:
    // it only shows the value, so 1 has to stay 1.
    struct {
        const char *args;
        int16_t before, after;
    } cases[] = {
        {"ai", 0, 1},   {"noai", 1, 0}, {"invai", 0, 1}, {"invai", 1, 0},
        {"ai!", 1, 0},  {"ai!", 0, 1},  {"ai&", 1, 0},   {"ai?", 1, 1},
        {"autoindent", 0, 1},
    };
    // The empty command comes first because current_buffer is NULL until the fixture has run, as
    // when this test runs alone.
    for (auto &c : cases) {
        set("");
        current_buffer->p_autoindent = c.before;
        EXPECT_EQ(set(c.args), "") << c.args;
        EXPECT_EQ(current_buffer->p_autoindent, c.after) << c.args;
    }
    // A boolean takes no value, and the message repeats the whole argument, not just the option
    // name.
    EXPECT_EQ(set("ai=1"), "E474: Invalid argument: ai=1");
    EXPECT_EQ(set("ai:1"), "E474: Invalid argument: ai:1");
    EXPECT_EQ(set("ai?x"), "E488: Trailing characters: ai?x");
    EXPECT_EQ(set("ai!x"), "E488: Trailing characters: ai!x");
}

TEST(SetCommand, NumberForms)
{
    // The rows build on each other, so their order matters: 4, then 4 + 2 = 6, then 6 * 2 = 12
    // because "^=" multiplies a number, then 12 - 2 = 10. The last row shows that a blank may
    // stand before the operator.
    struct {
        const char *args;
        int32_t ts;
    } cases[] = {
        {"ts=4", 4}, {"ts+=2", 6}, {"ts^=2", 12}, {"ts-=2", 10}, {"ts:5", 5},
        {"ts&", 8},  {"ts=3 ts+=1", 4}, {"ts =6", 6},
    };
    for (auto &c : cases) {
        EXPECT_EQ(set(c.args), "") << c.args;
        EXPECT_EQ(current_buffer->p_tabstop, c.ts) << c.args;
    }
    // A value that begins like a number but does not end as one gives E474, while one with no
    // number at all gives E521.
    EXPECT_EQ(set("ts=0x10"), "E474: Invalid argument: ts=0x10");
    EXPECT_EQ(set("ts=abc"), "E521: Number required after =: ts=abc");
    EXPECT_EQ(set("nots=3"), "E474: Invalid argument: nots=3");
    EXPECT_EQ(set("ts&x"), "E488: Trailing characters: ts&x");
    // The name is read to its end before the lookup, so this is an unknown option and not 'ts'
    // with trailing text.
    EXPECT_EQ(set("tsx"), "E518: Unknown option: tsx");
    // An error ends the command; what came before stays applied.
    EXPECT_EQ(set("ts=8 xyz ts=4"), "E518: Unknown option: xyz");
    // 4 here would mean that the command went on after the unknown name.
    EXPECT_EQ(current_buffer->p_tabstop, 8);
    // Showing a number sets nothing.
    EXPECT_EQ(set("ts=4 sw"), "");
    EXPECT_EQ(current_buffer->p_tabstop, 4);
    EXPECT_EQ(set("ts=8"), "");
    // Without 'compatible' the second default, with it the first;
    // "&jub" and "&qo" force them.
    EXPECT_EQ(set("hi=7 hi&jub"), "");
    EXPECT_EQ(opt_global.p_hi, 20);
    EXPECT_EQ(set("hi&qo"), "");
    EXPECT_EQ(opt_global.p_hi, 0);
    // 'wildchar' takes keys.
    EXPECT_EQ(set("wc=^a"), "");
    // "^" with a character gives the control code, the low five bits of that character: 'a' is 97
    // and gives 1, '[' is 91 and gives 27.
    EXPECT_EQ(opt_global.p_wc, 1);
    EXPECT_EQ(set("wc=^["), "");
    EXPECT_EQ(opt_global.p_wc, 27);
    EXPECT_EQ(set("wc=x"), "");
    EXPECT_EQ(opt_global.p_wc, 'x');
    // Digits are read as a number, so this is key 9, the Tab, and not the character '9'.
    EXPECT_EQ(set("wc=9 hi&"), "");
    EXPECT_EQ(opt_global.p_wc, 9);
}

TEST(SetCommand, StringForms)
{
    // With 'compatible' off, a plain "&" later in this test gives the second default.
    EXPECT_EQ(set("nocp"), "");
    EXPECT_EQ(set("path=.,,"), "");
    EXPECT_EQ(set("path+=foo"), "");
    // The old value ".,," ends in a comma, yet another one is put before the new item, which gives
    // three in a row.
    EXPECT_EQ(str(opt_global.p_pa), ".,,,foo");
    EXPECT_EQ(set("path+=foo"), "");
    // An item that is already in the list is not added a second time.
    EXPECT_EQ(str(opt_global.p_pa), ".,,,foo");
    // For a string "^=" puts the new item in front, where for a number it multiplies.
    EXPECT_EQ(set("path^=bar"), "");
    EXPECT_EQ(str(opt_global.p_pa), "bar,.,,,foo");
    // Removing an item takes one neighbouring comma with it, so "bar,.,,,foo" becomes "bar,.,,"
    // and then ".,,".
    EXPECT_EQ(set("path-=foo path-=bar"), "");
    EXPECT_EQ(str(opt_global.p_pa), ".,,");
    // Removing an item that is not in the list is no error and changes nothing.
    EXPECT_EQ(set("path-=nothere"), "");
    EXPECT_EQ(str(opt_global.p_pa), ".,,");

    // 'formatoptions' is a list of flags without commas. Adding "tt" gives "tcqtt", and of a
    // repeated flag only the last one stays, which leaves "cqt".
    EXPECT_EQ(set("fo=tcq fo+=tt"), "");
    EXPECT_EQ(str(current_buffer->p_formatoptions), "cqt");
    // Flags are matched by case, so "A" stays when "a" is removed.
    EXPECT_EQ(set("cpo=aABceFs cpo-=a"), "");
    EXPECT_EQ(str(opt_global.p_cpo), "ABceFs");
    // The old numeric form is a set of bits: 3 is 1 + 2 and gives "b,s", while 31 has the five
    // lowest bits set and gives the full list.
    EXPECT_EQ(set("ww=3"), "");
    EXPECT_EQ(str(opt_global.p_ww), "b,s");
    EXPECT_EQ(set("ww=31"), "");
    EXPECT_EQ(str(opt_global.p_ww), "b,s,h,l,<,>,[,]");
    // An empty 'keywordprg' is replaced by ":help".
    EXPECT_EQ(set("kp="), "");
    EXPECT_EQ(str(opt_global.p_kp), ":help");
    EXPECT_EQ(set("cpo&"), "");
    EXPECT_EQ(str(opt_global.p_cpo), "aABceFs");

    // Backslashes: one escapes the next character, a blank included.
    EXPECT_EQ(set("sbr=a\\ b"), "");
    EXPECT_EQ(str(opt_global.p_sbr), "a b");
    EXPECT_EQ(set("sbr="), "");
    // For file names a backslash before a file-name character stays.
    EXPECT_EQ(set("mef=a\\_b"), "");
    EXPECT_EQ(str(opt_global.p_mef), "a\\_b");
    EXPECT_EQ(set("mef="), "");
    // One ">" before a 'directory' value is dropped.
    EXPECT_EQ(set("dir=>/tmp"), "");
    EXPECT_EQ(str(opt_global.p_dir), "/tmp");
    // These three go back to their defaults, since the values outlive the test.
    EXPECT_EQ(set("dir& ww& path&"), "");
}

TEST(SetCommand, Scopes)
{
    set("");
    // Buffer-local: ":setlocal" leaves the global value alone.
    EXPECT_EQ(set("ts=8"), "");
    EXPECT_EQ(set("ts=3", OPT_LOCAL), "");
    EXPECT_EQ(current_buffer->p_tabstop, 3);
    EXPECT_EQ(opt_global.p_ts, 8);
    // The global value can move on while the buffer keeps its 3, so neither scope writes through
    // to the other.
    EXPECT_EQ(set("ts=5", OPT_GLOBAL), "");
    EXPECT_EQ(current_buffer->p_tabstop, 3);
    EXPECT_EQ(opt_global.p_ts, 5);
    // "<" copies the global value into the local one, here 5 over 3.
    EXPECT_EQ(set("ts<", OPT_LOCAL), "");
    EXPECT_EQ(current_buffer->p_tabstop, 5);
    // Without a scope flag both values are written, which brings them together again for the next
    // tests.
    EXPECT_EQ(set("ts=8"), "");
    // Window-only: ":setglobal" changes the value new buffers get.
    current_window->options.p_list = 0;
    // Both sets start at 0, so the 1 found later can only come from the command.
    current_window->options_global.p_list = 0;
    EXPECT_EQ(set("list", OPT_GLOBAL), "");
    EXPECT_EQ(current_window->options.p_list, 0);
    EXPECT_EQ(current_window->options_global.p_list, 1);
    // Without a scope flag the command writes both sets of the window.
    EXPECT_EQ(set("nolist"), "");
    EXPECT_EQ(current_window->options_global.p_list, 0);
    // Global-local: a local value overrides the global one until emptied.
    EXPECT_EQ(set("path=.,,"), "");
    EXPECT_EQ(set("path=/usr/include", OPT_LOCAL), "");
    // get_varp returns the address of the value in force: the buffer's own 'path' when it is not
    // empty, else the global one.
    EXPECT_EQ(str(*static_cast<char_u **>(get_varp(OPT_IDX_PATH))), "/usr/include");
    EXPECT_EQ(set("path=", OPT_LOCAL), "");
    EXPECT_EQ(str(*static_cast<char_u **>(get_varp(OPT_IDX_PATH))), ".,,");
    EXPECT_EQ(set("path=/usr/include", OPT_LOCAL), "");
    EXPECT_EQ(set("path=.,/x"), "");  // ":set" empties the local value
    EXPECT_EQ(str(current_buffer->p_path), "");
    EXPECT_EQ(str(*static_cast<char_u **>(get_varp(OPT_IDX_PATH))), ".,/x");
    EXPECT_EQ(set("path&"), "");
    // Local 'autoread': -1 means the global value.
    EXPECT_EQ(set("noar"), "");
    EXPECT_EQ(set("ar", OPT_LOCAL), "");
    // The global value is off here, so a 1 must have come from the buffer.
    EXPECT_EQ(*static_cast<int16_t *>(get_varp(OPT_IDX_AUTOREAD)), 1);
    EXPECT_EQ(set("ar<", OPT_LOCAL), "");
    // For this option "<" restores the -1 mark and does not copy the global 0, so later changes of
    // the global value are followed again.
    EXPECT_EQ(current_buffer->p_autoread, -1);
}

TEST(SetCommand, HiddenAndUnknownOptions)
{
    // A hidden option is known by name but has no value to set. Assignments to it are accepted
    // without effect, so a file that sets one still runs.
    EXPECT_EQ(set("antialias"), "");
    EXPECT_EQ(set("noanti"), "");
    EXPECT_EQ(set("cscopeprg=x"), "");
    EXPECT_EQ(set("antialias?"), "E519: Option not supported: antialias?");
    // A bare name sets a boolean but shows a string. That is why "antialias" alone passes above,
    // while this one asks for a value that does not exist.
    EXPECT_EQ(set("cscopeprg"), "E519: Option not supported: cscopeprg");
    EXPECT_EQ(set("xyz"), "E518: Unknown option: xyz");
    // The leading "<" starts a key name, which needs a closing ">". The error therefore differs
    // from the one for plain "xyz".
    EXPECT_EQ(set("<xyz"), "E474: Invalid argument: <xyz");
}

// Every operator on every kind of option gets its own message. A number or
// string option with "!" (or any operator that is no assignment) falls to
// showing the value, where the character after the name is trailing text
// (E488); only with a "no" or "inv" prefix does the kind refuse it (E474).
TEST(SetCommand, OperatorMessagesByKind)
{
    // Only the message is compared, so rows may change values freely. A hidden option accepts even
    // "+=1", which a visible boolean refuses, and "t_xy!" fails on its trailing text and not as an
    // unknown name.
    struct {
        const char *args, *error;
    } cases[] = {
        // boolean
        {"ai!", ""}, {"noai!", ""}, {"ai&", ""}, {"ai<", ""}, {"ai?", ""},
        {"ai=1", "E474: Invalid argument: ai=1"}, {"ai+=1", "E474: Invalid argument: ai+=1"},
        {"ai!x", "E488: Trailing characters: ai!x"}, {"ai&x", "E488: Trailing characters: ai&x"},
        {"ai<x", "E488: Trailing characters: ai<x"}, {"aix", "E518: Unknown option: aix"},
        // number
        {"ts!", "E488: Trailing characters: ts!"}, {"ts!x", "E488: Trailing characters: ts!x"},
        {"ts?x", "E488: Trailing characters: ts?x"}, {"ts<x", "E488: Trailing characters: ts<x"},
        {"ts+!", "E488: Trailing characters: ts+!"}, {"nots", "E474: Invalid argument: nots"},
        {"invts", "E474: Invalid argument: invts"}, {"nots!", "E474: Invalid argument: nots!"},
        {"ts=4x", "E474: Invalid argument: ts=4x"}, {"ts+=", "E521: Number required after =: ts+="},
        {"ts<", ""}, {"ts^=1", ""}, {"ts-=0", ""},
        // string, and a global-local one
        {"fo!", "E488: Trailing characters: fo!"}, {"gp!", "E488: Trailing characters: gp!"},
        {"fo^=!", "E539: Illegal character <!>: fo^=!"}, {"nofo", "E474: Invalid argument: nofo"},
        {"invgp", "E474: Invalid argument: invgp"}, {"fo&x", "E488: Trailing characters: fo&x"},
        {"fo<", ""}, {"gp&", ""}, {"fo^=t", ""}, {"fo-=t", ""},
        // hidden, unknown and terminal codes
        {"antialias!", ""}, {"antialias&", ""}, {"antialias+=1", ""},
        {"xyz!", "E518: Unknown option: xyz!"}, {"t_xy!", "E488: Trailing characters: t_xy!"},
        {"t_xy&", "E522: Not found in termcap: t_xy&"},
    };
    for (auto &c : cases)
        EXPECT_EQ(set(c.args), c.error) << c.args;
    // Undoes what the accepted rows did to the values that other tests read.
    EXPECT_EQ(set("ts=8 fo& gp&"), "");
}

TEST(SetCommand, SecureOptionsInModelinesAndTheSandbox)
{
    EXPECT_EQ(set("shell=x", OPT_MODELINE | OPT_LOCAL), "E520: Not allowed in a modeline: shell=x");
    EXPECT_EQ(set("key=secret", OPT_MODELINE | OPT_LOCAL),
              "E520: Not allowed in a modeline: key=secret");
    // "all" and "termcap" are special words of the command, but in a modeline they are looked up
    // like ordinary names and not found.
    EXPECT_EQ(set("all", OPT_MODELINE | OPT_LOCAL), "E518: Unknown option: all");
    EXPECT_EQ(set("termcap", OPT_MODELINE | OPT_LOCAL), "E518: Unknown option: termcap");
    // The level is set by hand and has to return to 0 below, or the later tests would run as if
    // inside the sandbox.
    sandbox_depth = 1;
    EXPECT_EQ(set("shell=x"), "E48: Not allowed in sandbox: shell=x");
    EXPECT_EQ(set("key=secret"), "E48: Not allowed in sandbox: key=secret");
    // This enters below the command parser, so the refusal has to hold here as well. The message
    // is returned directly and names no argument.
    EXPECT_STREQ(opt_set_string_value(OPT_IDX_KEY, reinterpret_cast<const char_u *>("s"), 0),
                 "E523: Not allowed here");
    EXPECT_STREQ(opt_set_string_value(OPT_IDX_SHELL, reinterpret_cast<const char_u *>("s"), 0),
                 "E523: Not allowed here");
    sandbox_depth = 0;
    secure_level = 1;
    EXPECT_EQ(set("shell=x"), "E523: Not allowed here: shell=x");
    EXPECT_EQ(set("exrc"), "E523: Not allowed here: exrc");
    // Only some options are guarded at this level: 'mmd' can still be set where 'shell' and 'exrc'
    // are refused.
    EXPECT_EQ(set("mmd=3"), "");
    secure_level = 0;
    EXPECT_EQ(set("mmd&"), "");
    // A modeline setting is marked as set insecurely.
    EXPECT_EQ(set("ts=4", OPT_MODELINE | OPT_LOCAL), "");
    // The mark is asked for by the full name, although the option was set by its short one.
    EXPECT_EQ(was_set_insecurely(reinterpret_cast<const char_u *>("tabstop"), OPT_LOCAL), 1);
    EXPECT_EQ(set("ts=8"), "");
    // Setting the option again outside a modeline removes the mark.
    EXPECT_EQ(was_set_insecurely(reinterpret_cast<const char_u *>("tabstop"), OPT_LOCAL), 0);
    // Window-only options alone (modeline flag 16).
    EXPECT_EQ(set("ts=2 list", OPT_MODELINE | OPT_LOCAL | OPT_WINONLY), "");
    EXPECT_EQ(current_buffer->p_tabstop, 8);
    EXPECT_EQ(current_window->options.p_list, 1);
    EXPECT_EQ(set("nolist"), "");
}

TEST(SetCommand, StringChecks)
{
    // The rows share their state, and many options end on an accepted value that later tests can
    // live with. "bex=.orig pm=orig" is refused although the texts differ, since the leading dot
    // does not count. 'backupext' has changed by then, so "bex=~" has to put it back. Control
    // characters appear in the message in readable form, as "^A".
    struct {
        const char *args;
        const char *error;  // "" when accepted
    } cases[] = {
        {"sel=inclusive,old", "E474: Invalid argument: sel=inclusive,old"},
        {"slm=key,cmd", ""},
        {"mousem=popup_setpos", ""},
        {"lcs=tab:>-,trail:.", ""},
        {"lcs=tab:>", "E474: Invalid argument: lcs=tab:>"},
        {"lcs=eol:$", ""},
        {"stl=%!x", "E539: Illegal character <!>: stl=%!x"},
        {"stl=%<%f%=%l", ""},
        {"stl=%(%f", "E542: unbalanced groups: stl=%(%f"},
        {"stl=%{x", "E540: Unclosed expression sequence: stl=%{x"},
        {"stl=", ""},
        {"bkc=yes,no", "E474: Invalid argument: bkc=yes,no"},
        {"bkc=breaksymlink", "E474: Invalid argument: bkc=breaksymlink"},
        {"bkc=auto", ""},
        {"cms=", ""},
        {"cms=x", "E537: 'commentstring' must be empty or contain %s: cms=x"},
        {"cms=/*%s*/", ""},
        {"term=", "E529: Cannot set 'term' to empty string: term="},
        {"go=egz", "E539: Illegal character <z>: go=egz"},
        {"ww=b,x", "E539: Illegal character <x>: ww=b,x"},
        {"nf=octal,hex,alpha", ""},
        {"nf=bin", "E474: Invalid argument: nf=bin"},
        {"ff=mac", ""},
        {"ff=dos", ""},
        {"ff=xyz", "E474: Invalid argument: ff=xyz"},
        {"ff=unix", ""},
        {"ffs=unix,dos", ""},
        {"mps=(:),<:>", ""},
        {"mps=(:", "E474: Invalid argument: mps=(:"},
        {"com=s1:/*,b:#", ""},
        {"com=q:a", "E539: Illegal character <q>: com=q:a"},
        {"com=b", "E524: Missing colon: com=b"},
        {"com=b:", "E525: Zero length string: com=b:"},
        {"qo='20,<50,s10,h", ""},
        {"qo=<50", "E528: Must specify a ' value: qo=<50"},
        {"qo='20,z", "E539: Illegal character <z>: qo='20,z"},
        {"qo='", "E526: Missing number after <'>: qo='"},
        {"qo='20x", "E527: Missing comma: qo='20x"},
        {"cpt=.,w,kfile,b", ""},
        {"cpt=.x", "E535: Illegal character after <.>: cpt=.x"},
        {"cpt=q", "E539: Illegal character <q>: cpt=q"},
        {"fmr={{{", "E536: comma required: fmr={{{"},
        {"fmr=,}}}", "E474: Invalid argument: fmr=,}}}"},
        {"fmr={{{,}}}", ""},
        {"fdm=syntax", ""},
        {"fdm=", "E474: Invalid argument: fdm="},
        {"fdm=manual", ""},
        {"bs=2", ""},
        {"bs=3", "E474: Invalid argument: bs=3"},
        {"bs=indent,eol,start", ""},
        {"hlg=en,de", ""},
        {"hlg=eng", "E474: Invalid argument: hlg=eng"},
        {"hlg=", ""},
        {"ssop=sesdir,curdir", "E474: Invalid argument: ssop=sesdir,curdir"},
        {"ssop=blank,buffers", ""},
        {"wim=longest:full,list", ""},
        {"wim=full,full,full,full,full", "E474: Invalid argument: wim=full,full,full,full,full"},
        {"wim=full", ""},
        {"bex=.orig pm=orig", "E589: 'backupext' and 'patchmode' are equal: pm=orig"},
        {"pm=", ""},
        {"bex=~", ""},
        {"ft=a/b", "E474: Invalid argument: ft=a/b"},
        {"ft=c", ""},
        {"syn=c*", "E474: Invalid argument: syn=c*"},
        {"sbr=>>", ""},
        {"sbr=\x01", "E595: contains unprintable or wide character: sbr=^A"},
        {"sbr=", ""},
        {"spl=../x", "E474: Invalid argument: spl=../x"},
        {"spl=en", ""},
        {"spf=x.add", ""},
        {"spf=x", "E474: Invalid argument: spf=x"},
        {"spf=", ""},
        {"cb=unnamed,autoselect", ""},
        {"cb=bogus", "E474: Invalid argument: cb=bogus"},
        {"cb=", ""},
        {"ve=block,onemore", ""},
        {"ve=some", "E474: Invalid argument: ve=some"},
        {"ve=", ""},
        {"wak=", "E474: Invalid argument: wak="},
        {"isk=0", "E474: Invalid argument: isk=0"},
        {"isk=a-", "E474: Invalid argument: isk=a-"},
        {"isk=@,48-57,_,192-255", ""},
    };
    for (auto &c : cases)
        EXPECT_EQ(set(c.args), c.error) << c.args;
    // The refused value leaves the old one in force.
    EXPECT_EQ(str(opt_global.p_sel), "inclusive");
    EXPECT_EQ(str(opt_global.p_go), "egmrLtT");
    // The flags are derived from the string and follow the last accepted value, "auto", not the
    // two refused ones tried before it.
    EXPECT_EQ(opt_derived.backupcopy_flags, BKC_AUTO);
}

TEST(SetCommand, StringSideEffects)
{
    EXPECT_EQ(set("lcs=tab:>-,trail:."), "");
    EXPECT_EQ(opt_derived.listchar_tab1, '>');
    EXPECT_EQ(opt_derived.listchar_tab2, '-');
    EXPECT_EQ(opt_derived.listchar_trail, '.');
    // A field the new value does not name becomes 0, so each assignment replaces the whole set.
    // The second assignment shows the same for the tab characters.
    EXPECT_EQ(opt_derived.listchar_eol, 0);
    EXPECT_EQ(set("lcs=eol:$"), "");
    EXPECT_EQ(opt_derived.listchar_tab1, 0);
    EXPECT_EQ(opt_derived.listchar_eol, '$');

    EXPECT_EQ(set("ruf=%15(%l,%c%)"), "");
    // The width is read from the number between "%" and "(", and an empty value brings it back to
    // 0.
    EXPECT_EQ(opt_derived.ruler_width, 15);
    EXPECT_EQ(set("ruf="), "");
    EXPECT_EQ(opt_derived.ruler_width, 0);

    EXPECT_EQ(set("ff=dos"), "");
    // 'fileformat' and 'textmode' are kept in step: "dos" turns the boolean on and "unix" turns it
    // off.
    EXPECT_EQ(current_buffer->p_textmode, 1);
    EXPECT_EQ(set("ff=unix"), "");
    EXPECT_EQ(current_buffer->p_textmode, 0);
    EXPECT_EQ(set("ffs="), "");
    // 'textauto' follows 'fileformats' in the same way: off for an empty list, on otherwise.
    EXPECT_EQ(opt_global.p_ta, 0);
    EXPECT_EQ(set("ffs=unix,dos"), "");
    EXPECT_EQ(opt_global.p_ta, 1);

    EXPECT_EQ(set("brk=-"), "");
    EXPECT_EQ(opt_derived.breakat_table[static_cast<int>('-')], 1);
    // The table is indexed by character and rebuilt on each change, so the blank from the default
    // is gone once only "-" is listed.
    EXPECT_EQ(opt_derived.breakat_table[static_cast<int>(' ')], 0);
    EXPECT_EQ(set("brk&"), "");
    EXPECT_EQ(opt_derived.breakat_table[static_cast<int>(' ')], 1);

    EXPECT_EQ(set("km=startsel,stopsel"), "");
    EXPECT_EQ(opt_derived.keymodel_startsel, 1);
    EXPECT_EQ(opt_derived.keymodel_stopsel, 1);
    EXPECT_EQ(set("km="), "");

    EXPECT_EQ(set("wim=longest:full,list"), "");
    // Words joined by a colon share one slot, so "longest:full" combines two flags into 3. "list"
    // gives 4 in the next slot, and the last entry is repeated in the slots that remain, which is
    // why slot 3 holds 4 too.
    EXPECT_EQ(opt_derived.wildmode_flags[0], 3);
    EXPECT_EQ(opt_derived.wildmode_flags[1], 4);
    EXPECT_EQ(opt_derived.wildmode_flags[3], 4);
    EXPECT_EQ(set("wim=full"), "");

    EXPECT_EQ(set("bt=help"), "");
    // The buffer type drives the help flag in both directions, so emptying it clears the flag
    // again.
    EXPECT_EQ(current_buffer->is_help, 1);
    EXPECT_EQ(set("bt="), "");
    EXPECT_EQ(current_buffer->is_help, 0);

    // A key code that is no option is defined by "t_" and two characters.
    EXPECT_EQ(set("t_xy=abc"), "");
    // The code is stored under its two characters alone, without the "t_".
    EXPECT_EQ(str(term_find_code_by_name(reinterpret_cast<const char_u *>("xy"))), "abc");
}

TEST(SetCommand, NumberChecks)
{
    // An out-of-range number is often replaced by a usable one even when an error is reported:
    // "co=5" leaves 12 and "nuw=20" leaves 10. Others are cut without a message, as "co=20000" to
    // 10000. The order counts, since "wi=99" ends at 23, one less than the 24 lines set by an
    // earlier row.
    struct {
        const char *args;
        const char *error;
        // These point into the fixture objects and not through current_buffer or current_window,
        // because the table is built before the first command has set those two.
        int32_t *var;
        int32_t value;
    } cases[] = {
        {"sw=0", "E487: Argument must be positive: sw=0", &option_fixture_buffer.p_shiftwidth, 8},
        {"wh=0", "E487: Argument must be positive: wh=0", &opt_global.p_wh, 1},
        {"wmh=5", "E591: 'winheight' cannot be smaller than 'winminheight': wmh=5", &opt_global.p_wmh, 1},
        {"wiw=0", "E487: Argument must be positive: wiw=0", &opt_global.p_wiw, 1},
        {"wiw=20 wmw=30", "E592: 'winwidth' cannot be smaller than 'winminwidth': wmw=30", &opt_global.p_wmw, 20},
        {"conc=7", "E474: Invalid argument: conc=7", &option_fixture_window.options.p_conceallevel, 3},
        {"conc=-1", "E487: Argument must be positive: conc=-1", &option_fixture_window.options.p_conceallevel, 0},
        {"nuw=20", "E474: Invalid argument: nuw=20", &option_fixture_window.options.p_numberwidth, 10},
        {"nuw=0", "E487: Argument must be positive: nuw=0", &option_fixture_window.options.p_numberwidth, 1},
        {"fdc=13", "E474: Invalid argument: fdc=13", &option_fixture_window.options.p_foldcolumn, 12},
        {"fdl=-3", "", &option_fixture_window.options.p_foldlevel, 0},
        {"co=5", "E594: Need at least 12 columns: co=5", &opt_global.p_co, 12},
        {"co=20000", "", &opt_global.p_co, 10000},
        {"co=80", "", &opt_global.p_co, 80},
        {"lines=5000", "", &opt_global.p_lines, 1000},
        {"lines=24", "", &opt_global.p_lines, 24},
        {"ts=0", "E487: Argument must be positive: ts=0", &option_fixture_buffer.p_tabstop, 8},
        {"imi=2", "E474: Invalid argument: imi=2", &option_fixture_buffer.p_iminsert, 0},
        {"ims=-2", "E474: Invalid argument: ims=-2", &option_fixture_buffer.p_imsearch, 0},
        {"ch=0", "E487: Argument must be positive: ch=0", &opt_global.p_ch, 1},
        {"uc=-1", "E487: Argument must be positive: uc=-1", &opt_global.p_uc, 100},
        {"report=-1", "E487: Argument must be positive: report=-1", &opt_global.p_report, 1},
        {"ut=-1", "E487: Argument must be positive: ut=-1", &opt_global.p_ut, 2000},
        {"titlelen=-1", "E487: Argument must be positive: titlelen=-1", &opt_global.p_titlelen, 85},
        {"tm=-1", "E487: Argument must be positive: tm=-1", &opt_global.p_tm, 0},
        {"wi=0", "", &opt_global.p_wi, 1},
        {"wi=99", "", &opt_global.p_wi, 23},
    };
    for (auto &c : cases) {
        // 'winheight' may not go below 'winminheight', so a larger minimum left by an earlier test
        // would change both the message and the value of this row.
        if (std::strcmp(c.args, "wh=0") == 0)
            opt_global.p_wmh = 1;
        EXPECT_EQ(set(c.args), c.error) << c.args;
        // Checked after errors too, as the value left behind is part of what the row states.
        EXPECT_EQ(*c.var, c.value) << c.args;
    }
    set("wh=1 wmh=1 wiw=20 wmw=1");
}

// Number arithmetic cannot overflow: a result or a value beyond 32 bits
// is refused with E474 and the option keeps its value.
TEST(SetCommand, NumbersBeyondThirtyTwoBitsAreRefused)
{
    // In the first row 100000 * 100000 is 10000000000, far above the limit of 2147483647. In the
    // third, subtracting a negative number adds: 5 + 2147483647 is too large. The value 4294967304
    // is 2^32 + 8, so there the message, and not the 8, tells a refusal from a wrapped number.
    // -2147483648 does fit, but 'textwidth' may not be negative, which gives E487 and 0.
    struct {
        const char *args;
        const char *error;
        int32_t tw;
    } cases[] = {
        {"tw=100000 tw^=100000", "E474: Invalid argument: tw^=100000", 100000},
        {"tw=2147483647 tw+=1", "E474: Invalid argument: tw+=1", 2147483647},
        {"tw=5 tw-=-2147483647", "E474: Invalid argument: tw-=-2147483647", 5},
        {"tw=4294967304", "E474: Invalid argument: tw=4294967304", 8},
        {"tw=99999999999999999999", "E474: Invalid argument: tw=99999999999999999999", 8},
        {"tw=-2147483648", "E487: Argument must be positive: tw=-2147483648", 0},
        {"tw=2147483647", "", 2147483647},
    };
    // Each row starts from 8, so a final 8 means that its value was refused before anything was
    // stored.
    for (auto &c : cases) {
        set("tw=8");
        EXPECT_EQ(set(c.args), c.error) << c.args;
        EXPECT_EQ(current_buffer->p_textwidth, c.tw) << c.args;
    }
    set("tw=0");
    // 'wildchar' has no check for a positive value, so the smallest 32-bit number can be stored.
    // This shows that the limit itself is still accepted.
    EXPECT_EQ(set("wc=-2147483648"), "");
    EXPECT_EQ(opt_global.p_wc, INT32_MIN);
    set("ts=8 wc=9");
}

TEST(SetCommand, BooleanSideEffects)
{
    set("tw=0 noai noru nosm");
    // 'paste' saves and restores; setting it twice keeps the first save.
    EXPECT_EQ(set("tw=60 ai ru paste"), "");
    EXPECT_EQ(current_buffer->p_textwidth, 0);
    EXPECT_EQ(current_buffer->p_autoindent, 0);
    EXPECT_EQ(opt_global.p_ru, 0);
    // A second save would store the zeros 'paste' has just put in place, and the 60 checked below
    // would be lost.
    EXPECT_EQ(set("paste"), "");
    EXPECT_EQ(set("nopaste"), "");
    EXPECT_EQ(current_buffer->p_textwidth, 60);
    EXPECT_EQ(current_buffer->p_autoindent, 1);
    EXPECT_EQ(opt_global.p_ru, 1);
    // 'binary' saves and restores 'expandtab' and 'textwidth'.
    EXPECT_EQ(set("et tw=70 bin"), "");
    EXPECT_EQ(current_buffer->p_expandtab, 0);
    EXPECT_EQ(current_buffer->p_textwidth, 0);
    EXPECT_EQ(set("nobin"), "");
    EXPECT_EQ(current_buffer->p_expandtab, 1);
    EXPECT_EQ(current_buffer->p_textwidth, 70);
    set("noet tw=0 noai noru");
    // 'terse' adds "s" to 'shortmess' once and takes it away again.
    EXPECT_EQ(set("shm=filnxtToO terse terse"), "");
    EXPECT_EQ(str(opt_global.p_shm), "filnxtToOs");
    EXPECT_EQ(set("noterse"), "");
    EXPECT_EQ(str(opt_global.p_shm), "filnxtToO");
    // 'textmode' sets the file format.
    EXPECT_EQ(set("tx"), "");
    EXPECT_EQ(str(current_buffer->p_fileformat), "dos");
    EXPECT_EQ(set("notx"), "");
    EXPECT_EQ(str(current_buffer->p_fileformat), "unix");
    // 'lisp' makes "-" a keyword character.
    EXPECT_EQ(set("lisp"), "");
    // The keyword table is rebuilt when 'lisp' changes, without any change to 'iskeyword' by the
    // test.
    EXPECT_TRUE(char_is_keyword('-'));
    EXPECT_EQ(set("nolisp"), "");
    EXPECT_FALSE(char_is_keyword('-'));
    // A second preview window is refused.
    window_rec other{};
    other.buffer = current_buffer;
    other.options.p_previewwindow = 1;
    // Linked behind the fixture's window, which is the first in the window list, so a search
    // through the windows finds it.
    option_fixture_window.next = &other;
    EXPECT_EQ(set("pvw"), "E590: A preview window already exists: pvw");
    // The refused command must also take back the flag, or two windows would claim to be the
    // preview window.
    EXPECT_EQ(current_window->options.p_previewwindow, 0);
    // "other" lives only in this test, so the shared window must not keep pointing to it.
    option_fixture_window.next = nullptr;
    // The key is not given out.
    EXPECT_EQ(set("key=secret", OPT_LOCAL), "");
    char_u *v = nullptr;
    // A string option returns 0 and hands its text back through v, which the caller has to free.
    // The text is stars in place of the real key.
    EXPECT_EQ(opt_get_value_by_name(reinterpret_cast<const char_u *>("key"), nullptr, &v, 0), 0);
    EXPECT_EQ(str(v), "*****");
    mem_free(v);
    // The key is emptied because the buffer is shared with the other tests.
    EXPECT_EQ(set("key=", OPT_LOCAL), "");
    int32_t n = 0;
    // The result also tells why there is no value: -1 for this hidden boolean and -3 for a name
    // that is not known.
    EXPECT_EQ(opt_get_value_by_name(reinterpret_cast<const char_u *>("anti"), &n, nullptr, 0), -1);
    EXPECT_EQ(opt_get_value_by_name(reinterpret_cast<const char_u *>("nope"), &n, nullptr, 0), -3);
}
