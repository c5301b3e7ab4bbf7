// Unit tests of the terminal back end's key-sequence table, against the
// key capabilities of the xterm terminal description.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <cstring>
#include <string>

#include "host/term_keys.h"

namespace {

// The key capabilities of "infocmp -1 -x xterm", escapes decoded.
std::map<std::string, std::string> xterm_keys()
{
    std::map<std::string, std::string> caps;
    FILE *f = popen("infocmp -1 -x xterm 2>/dev/null", "r");
    if (f == nullptr)
        return caps;
    char line[512];
    while (fgets(line, sizeof line, f) != nullptr) {
        std::string s(line);
        size_t a = s.find_first_not_of(" \t");
        size_t eq = s.find('=');
        if (a == std::string::npos || eq == std::string::npos || s[a] != 'k')
            continue;
        std::string name = s.substr(a, eq - a);
        std::string v = s.substr(eq + 1);
        while (!v.empty() && (v.back() == '\n' || v.back() == ','))
            v.pop_back();
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'E') {
                out += '\033';
                ++i;
            } else if (v[i] == '^' && i + 1 < v.size()) {
                out += (char)(v[i + 1] == '?' ? 127 : (v[i + 1] & 0x1f));
                ++i;
            } else {
                out += v[i];
            }
        }
        caps[name] = out;
    }
    pclose(f);
    return caps;
}

term_key_event_rec decode(const std::string &s, int *used)
{
    term_key_event_rec ev;
    *used = term_keys_decode((const unsigned char *)s.data(), (int)s.size(), 0, &ev);
    return ev;
}

constexpr int S = TERM_KEY_SHIFT, C = TERM_KEY_CTRL, A = TERM_KEY_ALT;

}  // namespace

TEST(TermKeys, XtermDescription)
{
    auto caps = xterm_keys();
    if (caps.empty())
        GTEST_SKIP() << "infocmp not available";

    std::map<std::string, std::pair<int, int>> want = {
        {"kcuu1", {VK_UP, 0}}, {"kcud1", {VK_DOWN, 0}}, {"kcub1", {VK_LEFT, 0}},
        {"kcuf1", {VK_RIGHT, 0}}, {"khome", {VK_HOME, 0}}, {"kend", {VK_END, 0}},
        {"kich1", {VK_INSERT, 0}}, {"kdch1", {VK_DELETE, 0}}, {"kpp", {VK_PRIOR, 0}},
        {"knp", {VK_NEXT, 0}}, {"kbs", {VK_BACK, 0}}, {"kcbt", {VK_TAB, S}},
        {"kent", {VK_SEPARATOR, 0}}, {"kri", {VK_UP, S}}, {"kind", {VK_DOWN, S}},
        {"kDC", {VK_DELETE, S}}, {"kEND", {VK_END, S}}, {"kHOM", {VK_HOME, S}},
        {"kIC", {VK_INSERT, S}}, {"kLFT", {VK_LEFT, S}}, {"kRIT", {VK_RIGHT, S}},
        {"kNXT", {VK_NEXT, S}}, {"kPRV", {VK_PRIOR, S}},
    };
    // kf1-kf12 plain, then Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift.
    const int fmods[] = {0, S, C, C | S, A, A | S};
    for (int n = 1; n <= 63; ++n)
        want["kf" + std::to_string(n)] = {VK_F1 + (n - 1) % 12, fmods[(n - 1) / 12]};
    // The extended forms: kUP3 ... kUP7 and the like (3 Alt ... 7 Ctrl-Alt).
    const char *ext[][2] = {{"kUP", nullptr}, {"kDN", nullptr}, {"kLFT", nullptr},
                            {"kRIT", nullptr}, {"kHOM", nullptr}, {"kEND", nullptr},
                            {"kIC", nullptr}, {"kDC", nullptr}, {"kPRV", nullptr},
                            {"kNXT", nullptr}};
    const int evk[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END,
                       VK_INSERT, VK_DELETE, VK_PRIOR, VK_NEXT};
    const int emods[] = {0, 0, 0, A, A | S, C, C | S, C | A};
    for (int k = 0; k < 10; ++k)
        for (int m = 3; m <= 7; ++m)
            want[std::string(ext[k][0]) + std::to_string(m)] = {evk[k], emods[m]};

    int checked = 0;
    for (const auto &[name, w] : want) {
        auto it = caps.find(name);
        if (it == caps.end())
            continue;
        int used = 0;
        term_key_event_rec ev = decode(it->second, &used);
        EXPECT_EQ(used, (int)it->second.size()) << name;
        EXPECT_EQ(ev.kind, TERM_KEY_VK) << name;
        EXPECT_EQ(ev.vk, w.first) << name;
        EXPECT_EQ(ev.mods, w.second) << name;
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

TEST(TermKeys, CharactersAltAndEscape)
{
    int used;
    term_key_event_rec ev = decode("a", &used);
    EXPECT_EQ(ev.kind, TERM_KEY_CHAR);
    EXPECT_EQ(ev.ch, 'a');
    // ESC followed by anything but a whole key code is the Escape key, and
    // what follows is typed text, whatever arrived in the same read.
    for (const char *ahead : {"\033x", "\033:w\r", "\033Oab", "\033Ot", "\033xy", "\033\033",
                              "\033[x", "\033\xc3\xb1"}) {
        ev = decode(ahead, &used);
        EXPECT_EQ(ev.kind, TERM_KEY_CHAR) << ahead + 1;
        EXPECT_EQ(ev.ch, 27) << ahead + 1;
        EXPECT_EQ(used, 1) << ahead + 1;
    }
    ev = decode("\x03", &used);
    EXPECT_EQ(ev.ch, 3);
    // A lone ESC waits for more unless no more came.
    decode("\033", &used);
    EXPECT_EQ(used, 0);
    term_keys_decode((const unsigned char *)"\033", 1, 1, &ev);
    EXPECT_EQ(ev.kind, TERM_KEY_CHAR);
    EXPECT_EQ(ev.ch, 27);
    // Cut-off sequences wait for the rest; when it never comes, the ESC is
    // the Escape key.
    const char *partial[] = {"\033[", "\033[1;5", "\033O", "\033[<0;3", "\033[27;3;12", "\xc3"};
    for (const char *p : partial) {
        decode(p, &used);
        EXPECT_EQ(used, 0) << p + 1;
        if (p[0] == 27) {
            used = term_keys_decode((const unsigned char *)p, (int)strlen(p), 1, &ev);
            EXPECT_EQ(used, 1) << p + 1;
            EXPECT_EQ(ev.ch, 27) << p + 1;
        }
    }
    // UTF-8 text arrives as the editor's code page; a character it cannot
    // hold comes as its bytes, one character each, never dropped.
    ev = decode("\xc3\xa9", &used);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(ev.ch, 0xE9);
    ev = decode("\xe2\x82\xac", &used);
    EXPECT_EQ(ev.ch, 0x80);
    const char *beyond[] = {"\xe2\x9c\x93", "\xf0\x9f\x98\x80", "\xe4\xb8\xad"};
    for (const char *p : beyond) {
        size_t len = strlen(p);
        for (size_t i = 0; i < len; i++) {
            ev = decode(p + i, &used);
            EXPECT_EQ(ev.kind, TERM_KEY_CHAR) << i;
            EXPECT_EQ(used, 1) << i;
            EXPECT_EQ(ev.ch, (unsigned char)p[i]) << i;
        }
    }
}

// Keys with modifiers in the forms the terminal is asked for: xterm's
// "modifyOtherKeys" (ESC [ 27 ; m ; c ~) and "CSI u" (ESC [ c ; m u).
TEST(TermKeys, ModifiedCharacterReports)
{
    struct {
        const char *in;
        int kind, ch, mods;
    } cases[] = {
        {"\033[27;3;120~", TERM_KEY_ALT_CHAR, 'x', A},
        {"\033[120;3u", TERM_KEY_ALT_CHAR, 'x', A},
        {"\033[27;5;97~", TERM_KEY_CHAR, 1, 0},          // Ctrl-A
        {"\033[97;5u", TERM_KEY_CHAR, 1, 0},
        {"\033[27;7;97~", TERM_KEY_ALT_CHAR, 1, A},      // Ctrl-Alt-A
        {"\033[97;4u", TERM_KEY_ALT_CHAR, 'A', A},       // Shift-Alt-a
        {"\033[27;2;65~", TERM_KEY_CHAR, 'A', 0},
        {"\033[27;2;32~", TERM_KEY_CHAR, ' ', 0},        // Shift-Space types a blank
        {"\033[27u", TERM_KEY_CHAR, 27, 0},              // Escape itself
        {"\033[27;5;91~", TERM_KEY_CHAR, 27, 0},         // Ctrl-[
        {"\033[27;5;32~", TERM_KEY_CHAR, 0, 0},          // Ctrl-Space
        {"\033[13;5u", TERM_KEY_CHAR, 13, C},            // Ctrl-Enter
        {"\033[233;3u", TERM_KEY_ALT_CHAR, 0xE9, A},     // Alt-é
        {"\033[10003;3u", TERM_KEY_BELL, 0, 0},          // Alt and a character with no byte
    };
    for (const auto &c : cases) {
        int used;
        term_key_event_rec ev = decode(c.in, &used);
        EXPECT_EQ(used, (int)strlen(c.in)) << c.in + 1;
        EXPECT_EQ(ev.kind, c.kind) << c.in + 1;
        if (c.kind == TERM_KEY_BELL)
            continue;
        EXPECT_EQ(ev.ch, c.ch) << c.in + 1;
        EXPECT_EQ(ev.mods, c.mods) << c.in + 1;
    }
    int used;
    term_key_event_rec ev = decode("\033[127;3u", &used);
    EXPECT_EQ(ev.kind, TERM_KEY_VK);
    EXPECT_EQ(ev.vk, VK_BACK);
    EXPECT_EQ(ev.mods, A);
}

TEST(TermKeys, MouseAndOtherReports)
{
    int used;
    term_key_event_rec ev = decode("\033[<0;10;5M", &used);
    EXPECT_EQ(ev.kind, TERM_KEY_MOUSE);
    EXPECT_EQ(ev.action, TERM_MOUSE_PRESS);
    EXPECT_EQ(ev.button, 0);
    EXPECT_EQ(ev.col, 9);
    EXPECT_EQ(ev.row, 4);
    ev = decode("\033[<2;1;1m", &used);
    EXPECT_EQ(ev.action, TERM_MOUSE_RELEASE);
    EXPECT_EQ(ev.button, 2);
    ev = decode("\033[<32;4;4M", &used);
    EXPECT_EQ(ev.action, TERM_MOUSE_DRAG);
    ev = decode("\033[<65;4;4M", &used);
    EXPECT_EQ(ev.action, TERM_MOUSE_WHEEL_DOWN);
    ev = decode("\033[<20;4;4M", &used);
    EXPECT_EQ(ev.mods, TERM_KEY_SHIFT | TERM_KEY_CTRL);
    ev = decode("\033[200~", &used);
    EXPECT_EQ(ev.kind, TERM_KEY_PASTE_START);
    ev = decode("\033[201~", &used);
    EXPECT_EQ(ev.kind, TERM_KEY_PASTE_END);
    ev = decode("\033[I", &used);
    EXPECT_EQ(ev.kind, TERM_KEY_FOCUS_IN);
}

// The X10 form of a mouse report (ESC [ M and three bytes plus 32), what
// a terminal without the SGR form sends: a mouse event, never keys; its
// release names no button and is taken for the last one pressed.
TEST(TermKeys, X10MouseReports)
{
    struct {
        const char *bytes;
        int action, button, col, row, mods;
    } rows[] = {
        {"\033[M Q:", TERM_MOUSE_PRESS, 0, 48, 25, 0},
        {"\033[M\"!!", TERM_MOUSE_PRESS, 2, 0, 0, 0},
        {"\033[M#!!", TERM_MOUSE_RELEASE, 2, 0, 0, 0},
        {"\033[M@+,", TERM_MOUSE_DRAG, 0, 10, 11, 0},
        {"\033[MC++", TERM_MOUSE_MOVE, 3, 10, 10, 0},
        {"\033[Ma++", TERM_MOUSE_WHEEL_DOWN, 1, 10, 10, 0},
        {"\033[M4++", TERM_MOUSE_PRESS, 0, 10, 10, S | C},
        {"\033[M \xff\xff", TERM_MOUSE_PRESS, 0, 222, 222, 0},
        {"\033[M  !", TERM_MOUSE_PRESS, 0, 0x7FFF, 0, 0},   // a column beyond 223
    };
    for (const auto &r : rows) {
        int used;
        term_key_event_rec ev = decode(r.bytes, &used);
        SCOPED_TRACE(r.bytes);
        EXPECT_EQ(used, 6);
        EXPECT_EQ(ev.kind, TERM_KEY_MOUSE);
        EXPECT_EQ(ev.action, r.action);
        EXPECT_EQ(ev.button, r.button);
        EXPECT_EQ(ev.col, r.col);
        EXPECT_EQ(ev.row, r.row);
        EXPECT_EQ(ev.mods, r.mods);
    }
    // the report's bytes come in two reads: the rest is waited for
    int used;
    decode("\033[M ", &used);
    EXPECT_EQ(used, 0);
    // a report cut short by a control byte (here a paste's start after 0,
    // 1 and 2 of its bytes) is dropped; the paste start is read next
    for (const char *cut : {"\033[M\033[200~", "\033[M \033[200~", "\033[M !\033[200~"}) {
        SCOPED_TRACE(cut);
        term_key_event_rec ev = decode(cut, &used);
        EXPECT_EQ(ev.kind, TERM_KEY_NONE);
        EXPECT_EQ(used, static_cast<int>(strlen(cut)) - 6);
        ev = decode(cut + used, &used);
        EXPECT_EQ(ev.kind, TERM_KEY_PASTE_START);
        EXPECT_EQ(used, 6);
    }
}

// Not a test on its own: with JUB_TERM_KEYS_PROBE naming a file, reads keys
// from the terminal in raw mode and writes one line per decoded event
// there, until "Q" is typed. tests/terminal/term_keys.sh runs it in tmux.
#include <termios.h>
#include <unistd.h>

TEST(TermKeysProbe, Run)
{
    const char *out_name = getenv("JUB_TERM_KEYS_PROBE");
    if (out_name == nullptr)
        GTEST_SKIP() << "only run from the terminal test";
    FILE *out = fopen(out_name, "w");
    ASSERT_NE(out, nullptr);
    struct termios old_tio, tio;
    tcgetattr(0, &old_tio);
    tio = old_tio;
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 2;    // the escape time: 0.2 s
    tcsetattr(0, TCSANOW, &tio);
    fputs("ready\r\n", stdout);
    fflush(stdout);
    unsigned char buf[256];
    int len = 0, done = 0;
    while (!done) {
        int n = (int)read(0, buf + len, sizeof buf - (size_t)len);
        int final = n <= 0;
        if (n > 0)
            len += n;
        while (len > 0) {
            term_key_event_rec ev;
            int used = term_keys_decode(buf, len, final, &ev);
            if (used == 0)
                break;
            if (ev.kind == TERM_KEY_CHAR && ev.ch == 'Q') {
                done = 1;
                break;
            }
            if (ev.kind == TERM_KEY_VK)
                fprintf(out, "vk 0x%02x mods %d\n", ev.vk, ev.mods);
            else if (ev.kind == TERM_KEY_BELL)
                fputs("bell\n", out);
            else if (ev.kind == TERM_KEY_CHAR || ev.kind == TERM_KEY_ALT_CHAR)
                fprintf(out, "%s %d\n", ev.kind == TERM_KEY_CHAR ? "char" : "alt", ev.ch);
            else
                fprintf(out, "event %d\n", ev.kind);
            fflush(out);
            memmove(buf, buf + used, (size_t)(len - used));
            len -= used;
        }
    }
    tcsetattr(0, TCSANOW, &old_tio);
    fclose(out);
}
