// Random input for the parsers: patterns compiled and matched, script
// expressions parsed (and the harmless ones evaluated), Ex command lines
// and session-file lines parsed in a skipped block, and 'errorformat'
// values applied to compiler output. Every input is accepted or refused
// with an error; the sanitizers and the watchdog catch the rest. Inputs
// that once went wrong run first, each target's list of them kept below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core_test_support.h"
#include "display/input.h"
#include "excmd/docmd.h"
#include "excmd/quickfix.h"
#include "excmd/source.h"
#include "fuzz_support.h"
#include "option_fixture.h"
#include "pattern/regexp.h"
#include "scratch_buffer.h"
#include "script.h"
#include "script/eval.h"
#include "script/value.h"
#include "script/vars.h"
#include "script/vvars.h"
#include "core/hashtab.h"

namespace {

// --- patterns ---

const std::vector<std::string> PATTERN_SAMPLES = {
    R"(abc)", R"(^a.*b$)", R"(\(foo\|bar\)\+)", R"(\v(a|b){2,3}c?)", R"([a-z0-9_]\+)", R"([^[:alpha:]]*)",
    R"(\<word\>)", R"(a\{-1,}b)", R"(\%(x\)\@<=y)", R"(foo\(bar\)\@!)", R"(\%[abc]d)", R"(\zsx\zey)",
    R"(\%^\_.\{-}end)", R"(\%5l\%>2c.)", R"(\d\x\o\w\s\a\l\u)", R"(\%d123\%x41\%u20ac)", R"(\V$a*b.)",
    R"(\M.\*)", R"(\c[[=e=]][[.a.]])", R"(\(a\)\(b\)\2\1)", R"(\_s\+\n)", R"(\%#=1ab\|\%#=2cd)",
    R"(~)", R"(a\{3}\{2})", R"([\d\n\t\]])", R"(\%V\%'m.\%$)", R"(\z(a\)b)", R"(x\{,5}\&y)",
};
const std::vector<std::string> PATTERN_TOKENS = {
    "\\(", "\\)", "\\|", "\\{", "}", "*", "\\+", "\\=", "\\?", "\\@<=", "\\@!", "\\@>", "[", "]", "[^", "\\%[",
    "\\%(", "\\z(", "\\1", "\\_", "\\n", "\\v", "\\V", "\\m", "\\M", "\\c", "\\%d", "\\%x", "\\%u", "\\%#=1",
    "\\%#=2", "\\{-", "\\{,", "~", "^", "$", "\\zs", "\\ze", "[:alpha:]", "[=a=]", "[.a.]", "\\%[a]", "\\<", "\\>",
    "\\%5l", "\\%<3c", "\\%'a", "\\@123<=", "\\%C", "\\%o", "\\%U", "\\e", "\\t", "\\&",
};
const std::vector<std::string> PATTERN_TEXTS = {"", "abc", "foo bar foobar", "aaaaaaaaaaaaaaaaaaaab", "x\ny\n",
                                                "word1 Word2 caf\xc3\xa9 \xe2\x82\xac end", "((a)[b]{c})"};

// Inputs that once went wrong.
const std::vector<std::string> PATTERN_REGRESSIONS = {
    R"(a\{5555555555,})",         // the count overflowed
    R"(a\{-,99999999999})",
    R"(\%99999999999l\%4294967297c)",  // wrapped to a small line number
    // Takes ages to fail (backtracking): must end when interrupted.
    R"(\%^\_.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}.\{-}end)",
};

void run_pattern(const std::string &pat)
{
    interrupt_flag = 0;
    for (int flags : {RE_MAGIC, 0, RE_MAGIC | RE_STRING | RE_STRICT}) {
        core_test_reset();
        regex_state.regex_extmatch_mode = static_cast<int16_t>(flags == 0 ? 1 : 0);
        regmatch_rec rm{};
        rm.prog = regex_compile(U(pat.c_str()), flags);
        regex_state.regex_extmatch_mode = 0;
        if (rm.prog == nullptr)
            continue;
        for (const std::string &t : PATTERN_TEXTS) {
            rm.ignore_case = static_cast<int16_t>(t.size() & 1);
            regex_match_in_string(&rm, U(t.c_str()), 0);
            regex_match_in_string_nl(&rm, U(t.c_str()), 0);
        }
        regex_extmatch_unref(regex_state.regex_extmatch_out);
        regex_state.regex_extmatch_out = nullptr;
        mem_free(rm.prog);
        if (interrupt_flag) {
            // Interrupted as too slow: the match ended, which was the test.
            interrupt_flag = 0;
            return;
        }
    }
}

// What the user's interrupt key does: a match that backtracks for ages
// (the pattern and 'errorformat' targets) is stopped by it.
void interrupt_now(void)
{
    interrupt_flag = 1;
}

struct FuzzParsers : fuzz_quiet_test {
    static void SetUpTestSuite()
    {
        option_fixture_init();
        script_startup_init();
    }
};

TEST_F(FuzzParsers, PatternsCompileAndMatchOrAreRefused)
{
    std::string args = "isp& isk& isi& isf& magic& mmp&";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
    fuzz_watchdog dog("pattern", 60, interrupt_now);
    for (const std::string &r : PATTERN_REGRESSIONS) {
        dog.arm(r);
        run_pattern(r);
    }
    fuzz_mutator m(fuzz_seed(5501), PATTERN_SAMPLES, PATTERN_TOKENS, "\\(", "\\)");
    m.max_size = 4096;
    for (int n = fuzz_iterations(1500); n > 0; --n) {
        std::string pat = m.next();
        dog.arm(pat);
        run_pattern(pat);
    }
}

// --- expressions ---

const std::vector<std::string> EXPR_SAMPLES = {
    "1 + 2 * 3 - 4 / 5 % 6",
    "'abc' . \"d\\te\\x41\\u20ac\" .. 'f''g'",
    "[1, [2, 3], {'a': 4, 'b': [5]}][1][0]",
    "{'k': 'v', 'n': {'m': 1}}.n.m",
    "a:x ? b : c ? d : e",
    "!(1 || 0 && 2) == 0 != 1 >= 2 <= 3 > 4 < 5 =~ 'x' !~# 'y' is [] isnot {}",
    "len(split('a b c')) + strlen(toupper('x')) + abs(-3)",
    "{x, y -> x + y}(1, 2)",
    "l[1:2] + l[:] + l[-1:] + s[0 : 3]",
    "0x1F + 077 + 0b101 + 1.5e3 + -0.25",
    "&ts + &l:sw + $HOME . @a . @\"",
    "string(map([1, 2], {i, v -> v * 2})) . join(reverse(sort([3, 1, 2])), ',')",
    "printf('%d %s %5.2f', 1, 'x', 2.5) . matchstr('abc', 'b.') . substitute('aaa', 'a', 'b', 'g')",
    "get({'a': 1}, 'b', 2) + count([1, 1, 2], 1) + index(['a'], 'a') + has_key({}, 'x')",
    "repeat('ab', 3) . tr('abc', 'ab', 'xy') . escape('a.b', '.') . nr2char(65) . char2nr('A')",
    "type(v:true) + (v:none == v:null) + exists('g:x') + str2nr('12') + float2nr(3.7)",
};
const std::vector<std::string> EXPR_TOKENS = {
    "(", ")", "[", "]", "{", "}", "'", "\"", "\\", ",", ":", "->", ".", "..", "?", "!", "-", "+", "*", "/", "%",
    "==#", "=~?", "is", "&", "$", "@", "g:", "s:", "l:", "a:", "v:", "0x", "1e", "{a->a}", "[:]", "#{", "\\u",
    "\\x", "\\<CR>", "||", "&&",
};

// The functions an input may call to be evaluated as well as parsed: none
// reads keys, runs a command, or touches a file or a buffer.
const char *const EXPR_SAFE_FUNCTIONS[] = {
    "len", "split", "strlen", "toupper", "tolower", "abs", "string", "map", "join", "reverse", "sort",
    "matchstr", "substitute", "get", "count", "index", "has_key", "tr", "escape",
    "nr2char", "char2nr", "type", "exists", "str2nr", "float2nr", "filter", "keys", "values", "items",
    "max", "min", "match", "matchend", "matchlist", "strpart", "stridx", "strridx", "copy", "deepcopy",
    "add", "insert", "remove", "extend", "empty", "and", "or", "xor", "invert", "str2float",
};

bool expr_is_harmless(const std::string &e)
{
    for (size_t i = 0; i < e.size();) {
        unsigned char c = static_cast<unsigned char>(e[i]);
        if (!(std::isalnum(c) || c == '_' || c == ':' || c == '#' || c == '.')) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < e.size()
               && (std::isalnum(static_cast<unsigned char>(e[i])) || e[i] == '_' || e[i] == ':' || e[i] == '#'))
            ++i;
        size_t j = i;
        while (j < e.size() && (e[j] == ' ' || e[j] == '\t'))
            ++j;
        if (j < e.size() && e[j] == '(') {
            std::string name = e.substr(start, i - start);
            bool known = false;
            for (const char *f : EXPR_SAFE_FUNCTIONS)
                known = known || name == f;
            if (!known && !name.empty())
                return false;
        }
        if (i == start)
            ++i;
    }
    // A call through a string or a funcref can name any function.
    return e.find(")(") == std::string::npos && e.find("](") == std::string::npos
           && e.find("}(") == std::string::npos && e.find("'(") == std::string::npos
           && e.find("\"(") == std::string::npos && e.find("->") == std::string::npos;
}

const std::vector<std::string> EXPR_REGRESSIONS = {};

void run_expr(const std::string &text)
{
    for (int evaluate : {0, 1}) {
        if (evaluate && !expr_is_harmless(text))
            break;
        core_test_reset();
        std::vector<char_u> buf(text.begin(), text.end());
        buf.push_back(0);
        tv_rec tv{};
        char_u *next = nullptr;
        if (expr_eval_full(buf.data(), &tv, &next, evaluate) && evaluate)
            clear_tv(&tv);
        interrupt_flag = 0;
    }
}

TEST_F(FuzzParsers, ExpressionsParseOrAreRefused)
{
    fuzz_watchdog dog("expression");
    ++sandbox_depth;
    for (const std::string &r : EXPR_REGRESSIONS) {
        dog.arm(r);
        run_expr(r);
    }
    fuzz_mutator m(fuzz_seed(5502), EXPR_SAMPLES, EXPR_TOKENS, "[(", ")]");
    m.max_size = 8192;
    for (int n = fuzz_iterations(1500); n > 0; --n) {
        std::string e = m.next();
        dog.arm(e);
        run_expr(e);
    }
    --sandbox_depth;
    var_table_clear(&vars_state.global_vars_dict.table);
    hash_setup(&vars_state.global_vars_dict.table);
}

// --- Ex command lines and session files ---

// Lines given to the command loop one after the other.
struct fuzz_lines {
    std::vector<std::string> lines;
    size_t next = 0;
};

char_u *fuzz_next_line(int, void *cookie, int)
{
    auto *l = static_cast<fuzz_lines *>(cookie);
    if (l->next >= l->lines.size())
        return nullptr;
    return str_dup(U(l->lines[l->next++].c_str()));
}

// TRUE when a word of the line that a command name could start with begins
// like ":else", ":endif", ":finally" or ":catch".
bool may_end_block(const std::string &line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && std::isalpha(static_cast<unsigned char>(line[i - 1])))
            continue;
        for (const char *w : {"el", "en", "fina", "cat"})
            if (line.compare(i, std::strlen(w), w) == 0)
                return true;
    }
    return false;
}

// Runs the text's lines inside ":if 0": every command is parsed and none
// is run. A line that could end the skipped block (":else", ":endif",
// ":finally" and the like) is left out; the sandbox and restricted mode
// stand guard in case one gets through.
void run_ex_skipped(const std::string &text)
{
    fuzz_lines l;
    l.lines.push_back("if 0");
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
        if (!may_end_block(line))
            l.lines.push_back(line);
        start = end + 1;
    }
    l.lines.push_back("endif");
    core_test_reset();
    ++sandbox_depth;
    int16_t save_restricted = main_state.restricted_mode;
    main_state.restricted_mode = 1;
    excmd_run_lines(EXRUN_NO_WAIT | EXRUN_REPEAT | EXRUN_KEEP_TYPED, nullptr, fuzz_next_line, &l);
    main_state.restricted_mode = save_restricted;
    --sandbox_depth;
    interrupt_flag = 0;
}

const std::vector<std::string> EX_SAMPLES = {
    "1,$s/a\\(b\\)/\\1x/g",
    "'a,'b-1d x | .+2,/pat/y",
    "g/^\\s*$/d",
    "v!/a/normal! dd",
    "let g:x = [1, {'a': 'b'}] | let [a, b; c] = l | unlet! g:x",
    "for i in range(3) | echo i | endfor",
    "while x < 3 | let x += 1 | endwhile",
    "try | throw 'e' | catch /^e/ | finally | endtry",
    "function! F(a, ...) abort range\nreturn a:a\nendfunction",
    "au BufRead,BufNewFile *.c,*.h setlocal ts=4 sw=4",
    "nnoremap <silent> <buffer> <leader>x :call F()<CR>",
    "command! -nargs=* -range=% -complete=file X echo <q-args>",
    "syntax region S start=/\"/ skip=/\\\\\"/ end=/\"/ contains=@X",
    "highlight Comment ctermfg=4 guifg=#123456 gui=bold,italic",
    "set ts=8 sw=4 et tw=0 fo+=tcq fo-=o cpo& isk=@,48-57,_",
    "silent! keepjumps 3,5>>",
    "execute 'normal' \"\\<C-V>x\"",
    "call setline(1, map(range(3), 'v:val'))",
    "sort! /\\d/ r",
    ":::::: 5 ; +3 p #",
    "\\/pat/,\\?pat?p | \\&",
    "k a | ma | 'a,'bj!",
    "cexpr [] | cgetexpr ['a:1:x'] | clist!",
    "ab foo bar | iab <expr> x 'y'",
    "edit +/pat ++ff=unix ++enc=utf8 file\\ name",
};
const std::vector<std::string> EX_TOKENS = {
    "|", "\\|", "<C-V>", "\"", "'", "%", ",", ";", "/", "?", "\\/", "\\?", "\\&", "+", "-", "$", ".", "!", "<", ">",
    "#", "&", "@", "*", "=", "<bar>", "<q-args>", "<f-args>", "++", "\n", ":", "5", "999999999999", "-2147483648",
    "\\(", "\\)", "s/", "g/", "v/", "normal ", "silent! ", "let ", "call ", "exe ",
};

const std::vector<std::string> EX_REGRESSIONS = {
    "1111111111d 1111111111",  // a skipped line number plus a count overflowed
    "unlet! g:x \r",            // a CR after the names: :unlet looped for ever
    "lockvar \f",
    "let get ge\r\rt get",      // the same in the names :let lists
};

// Runs count mutations of the samples (after the regressions) through the
// skipped block, in a scratch buffer.
void fuzz_ex_lines(const char *target, const std::vector<std::string> &samples,
                   const std::vector<std::string> &regressions, uint32_t seed, int count, const char *open,
                   const char *close)
{
    window_rec win{};
    buffer_rec *buf = scratch_buffer_open(&win, nullptr);
    ASSERT_NE(buf, nullptr);
    {
        fuzz_watchdog dog(target);
        for (const std::string &r : regressions) {
            dog.arm(r);
            run_ex_skipped(r);
        }
        fuzz_mutator m(fuzz_seed(seed), samples, EX_TOKENS, open, close);
        m.max_size = 8192;
        for (int n = fuzz_iterations(count); n > 0; --n) {
            std::string text = m.next();
            dog.arm(text);
            run_ex_skipped(text);
        }
    }
    scratch_buffer_close(buf);
    option_fixture_init();
}

TEST_F(FuzzParsers, ExCommandLinesParseOrAreRefused)
{
    fuzz_ex_lines("Ex command", EX_SAMPLES, EX_REGRESSIONS, 5503, 1500, "exe '", "'");
}

// A session file as ":mksession" writes one.
const char SESSION_SAMPLE[] =
    "version 6.0\n"
    "let SessionLoad = 1\n"
    "if &cp | set nocp | endif\n"
    "let s:so_save = &so | let s:siso_save = &siso | set so=0 siso=0\n"
    "let v:this_session=expand(\"<sfile>:p\")\n"
    "silent only\n"
    "cd /tmp/work\n"
    "if expand('%') == '' && !&modified && line('$') <= 1 && getline(1) == ''\n"
    "  let s:wipebuf = bufnr('%')\n"
    "endif\n"
    "set shortmess=aoO\n"
    "badd +3 a.txt\n"
    "badd +0 dir/b\\ c.txt\n"
    "argglobal\n"
    "%argdel\n"
    "$argadd a.txt\n"
    "edit a.txt\n"
    "set splitbelow splitright\n"
    "wincmd _ | wincmd |\n"
    "split\n"
    "1wincmd k\n"
    "wincmd w\n"
    "set nosplitbelow\n"
    "wincmd t\n"
    "set winminheight=1 winheight=1 winminwidth=1 winwidth=1\n"
    "exe '1resize ' . ((&lines * 11 + 12) / 24)\n"
    "exe 'vert 1resize ' . ((&columns * 40 + 40) / 80)\n"
    "argglobal\n"
    "setlocal fdm=manual\n"
    "setlocal fde=0\n"
    "silent! normal! zE\n"
    "3,5fold\n"
    "let s:l = 3 - ((2 * winheight(0) + 5) / 11)\n"
    "if s:l < 1 | let s:l = 1 | endif\n"
    "exe s:l\n"
    "normal! zt\n"
    "3\n"
    "normal! 05|\n"
    "tabnext 1\n"
    "if exists('s:wipebuf') && getbufvar(s:wipebuf, '&buftype') isnot# 'terminal'\n"
    "  silent exe 'bwipe ' . s:wipebuf\n"
    "endif\n"
    "unlet! s:wipebuf\n"
    "set winheight=1 winwidth=20 shortmess=filnxtToO\n"
    "let s:sx = expand(\"<sfile>:p:r\").\"x.jub\"\n"
    "if file_readable(s:sx)\n"
    "  exe \"source \" . escape(s:sx, ' \\\\')\n"
    "endif\n"
    "let &so = s:so_save | let &siso = s:siso_save\n"
    "doautoall SessionLoadPost\n"
    "unlet SessionLoad\n"
    "\" jub: set ft=jub :\n";

const std::vector<std::string> SESSION_REGRESSIONS = {};

TEST_F(FuzzParsers, SessionFilesParseOrAreRefused)
{
    fuzz_ex_lines("session file", {SESSION_SAMPLE}, SESSION_REGRESSIONS, 5504, 300, "exe \"", "\"");
}

// --- 'errorformat' ---

const std::vector<std::string> EFM_SAMPLES = {
    "%f:%l:%c: %t%*[^:]: %m",
    "%f:%l:%m,%f:%l:%c:%m",
    "%E%f:%l: error: %m,%-C %.%#,%Z%m",
    "%D%*\\a: Entering directory `%f',%X%*\\a: Leaving directory `%f'",
    "%+P[%f],(%l\\,%c)%*[\\ ]%t%*[^:]: %m,%-Q",
    "%A%f(%l) : %t%n: %m,%C%p^,%Z",
    "%-G%.%#warning%.%#,%o:%l:%r",
    "%f|%l col %v| %s",
    "%>%f:%l: %m,%+O%.%#",
    "%W%f:%l:%*[^0-9]%n%m,%I%m",
};
const std::vector<std::string> EFM_TOKENS = {
    "%f", "%l", "%c", "%v", "%t", "%n", "%m", "%r", "%p", "%s", "%o", "%*", "%[", "%.", "%#", "%%", ",", "\\,",
    "%E", "%W", "%I", "%A", "%C", "%Z", "%G", "%-", "%+", "%D", "%X", "%O", "%P", "%Q", "%>", "\\", "[", "]",
};
const std::vector<std::string> EFM_LINE_SAMPLES = {
    "a.c:12:5: error: something\nb.c:3:x\n",
    "make: Entering directory `/tmp/d'\nx.c:1:2\nmake: Leaving directory `/tmp/d'\n",
    "[a.c]\n(1,2) error: first\n(3,4) warning: second\n",
    "f.c(10) : e123: bad\n   ^\n\n",
    "a.c:1: error: x\n  more text\n  and more\nend message\n",
    "x.o:4:rest\nf|2 col 3| text\n",
};

// Inputs that once went wrong: (format, lines).
const std::vector<std::pair<std::string, std::string>> EFM_REGRESSIONS = {
    // Backtracks for ages on the "Leaving" line: must end when interrupted.
    {std::string("%D") + [] {
         std::string r;
         for (int i = 0; i < 40; ++i)
             r += "%*\\D";
         return r;
     }() + "%*\\a: Entering directory `%f',%X%*\\a: LeAving directory `%f'",
     "make: Entering directory `/tmp/d'\nx.c:1:2\nmake: Leaving directory `/tmp/d'\n"},
    // File names alike in their first 256 bytes: the buffer index and the
    // buffer list disagreed on which buffer such a name has.
    {"%f:%l: %m", std::string(300, 'x') + "a.c:1: m\n" + std::string(300, 'x') + "b.c:2: m\n"},
};

void run_efm(const std::string &efm, const std::string &lines)
{
    core_test_reset();
    tv_rec tv{};
    tv.type = TV_STRING;
    tv.vval.string = const_cast<char_u *>(U(lines.c_str()));
    interrupt_flag = 0;
    qf_read_errors(1, &qf_global_stack, nullptr, nullptr, &tv, U(efm.c_str()), 0, 0);
    interrupt_flag = 0;
}

TEST_F(FuzzParsers, ErrorformatsReadLinesOrAreRefused)
{
    window_rec win{};
    buffer_rec *buf = scratch_buffer_open(&win, nullptr);
    ASSERT_NE(buf, nullptr);
    fuzz_watchdog dog("errorformat", 60, interrupt_now);
    for (const auto &r : EFM_REGRESSIONS) {
        dog.arm(r.first + "\n--\n" + r.second);
        run_efm(r.first, r.second);
    }
    fuzz_mutator formats(fuzz_seed(5505), EFM_SAMPLES, EFM_TOKENS, "%[", "]");
    fuzz_mutator lines(fuzz_seed(5506), EFM_LINE_SAMPLES);
    formats.max_size = lines.max_size = 4096;
    for (int n = fuzz_iterations(1500); n > 0; --n) {
        // Half the time the format is mutated, else the lines; an intact
        // sample takes the other side.
        bool mutate_format = (n & 1) != 0;
        std::string efm = mutate_format ? formats.next() : formats.any_sample();
        std::string text = mutate_format ? lines.any_sample() : lines.next();
        efm.erase(std::remove(efm.begin(), efm.end(), '\0'), efm.end());
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        dog.arm(efm + "\n--\n" + text);
        run_efm(efm, text);
    }
    qf_free_window_lists(nullptr);
    scratch_buffer_close(buf);
    option_fixture_init();
}

}  // namespace
