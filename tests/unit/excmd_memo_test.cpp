// Unit tests of the parse memo of command lines: a script whose lines run
// again (loops, function bodies) gives the same messages, line numbers,
// exceptions and variables with the memo as without it, cold and warm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/hashtab.h"
#include "core_test_support.h"
#include "excmd/docmd.h"
#include "option_fixture.h"
#include "scratch_buffer.h"
#include "script/eval.h"
#include "script/vars.h"
#include "script/vvars.h"

namespace {

struct ExcmdMemo : ::testing::Test {
    static inline window_rec win{};
    static inline std::string dir;
    static void SetUpTestSuite()
    {
        option_fixture_init();
        script_startup_init();
        ASSERT_NE(scratch_buffer_open(&win, nullptr), nullptr);
        char tmpl[] = "/tmp/jubmemo.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    static void TearDownTestSuite()
    {
        excmd_parse_memo_set(1);
        scratch_buffer_close(current_buffer);
        rmdir(dir.c_str());
    }
};

// Sources the script from a file and gives every message, then g:log.
static std::string outcome(const std::string &dir, const char *script)
{
    std::string path = dir + "/s.jub";
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return "cannot write " + path;
    std::fputs(script, f);
    std::fclose(f);
    var_table_clear(&vars_state.global_vars_dict.table);
    hash_setup(&vars_state.global_vars_dict.table);
    core_test_reset();
    std::string cmd = "source " + path;
    excmd_run_lines(0, reinterpret_cast<char_u *>(cmd.data()), nullptr, nullptr);
    std::string out;
    for (msg_history_rec *m = msg_state.msg_history_first; m != nullptr; m = m->next)
        out += std::string(reinterpret_cast<char *>(m->text)) + "\n";
    char_u *log = get_var_string_by_name(U("g:log"));
    out += std::string("log: ") + (log != nullptr ? reinterpret_cast<char *>(log) : "<none>");
    unlink(path.c_str());
    std::string del = "silent! delfunction F | silent! delfunction G";
    excmd_run_lines(0, reinterpret_cast<char_u *>(del.data()), nullptr, nullptr);
    return out;
}

TEST_F(ExcmdMemo, LinesRunAgainGiveWhatTheirFirstParseGave)
{
    // Errors end a loop at the top level, not in a function: the lines
    // with errors run in a function, called twice.
    const char *scripts[] = {
        // Plain loop lines, the same command written several ways.
        "let g:log = ''\nlet i = 0\nwhile i < 3\n  let g:log .= i\n\tlet g:log .= ','\n  :let i += 1\n"
        "  le g:log .= '.'\nendwhile\n",
        // Errors: the message, its line, what runs after it.
        "let g:log = ''\nfunction F()\n  let i = 0\n  while i < 3\n    let i += 1\n    let g:log .= i\n"
        "    let x = nosuch\n    let g:log .= 'after'\n  endwhile\n  return nosuch\nendfunction\n"
        "call F()\ncall F()\n",
        // A bar, comments, trailing characters, missing arguments.
        "let g:log = ''\nfunction F()\n  for i in range(3)\n    let g:log .= i | let g:log .= '|'\n"
        "    if i == 1 | continue | endif\n    if 1 | let g:log .= 'i' | endif | let g:log .= 'e'\n"
        "    try | let g:log .= 't' | finally | let g:log .= 'f' | endtry | let g:log .= ';'\n    let g:log .= 'x' \" comment\n    endif junk\n    unlet\n"
        "    throw\n    endfor|let g:log .= 'end'\n  endfor\nendfunction\ncall F()\ncall F()\n",
        // Skipping inside a false :if and after an error in a loop.
        "let g:log = ''\nlet i = 0\nwhile i < 4\n  let i += 1\n  if i % 2\n    let g:log .= 'odd' . i\n"
        "  else\n    let g:log .= 'even' . i\n  endif\nendwhile\n"
        "while i < 8\n  let i += 1\n  let g:log .= i\n  if i == 6\n    let g:log .= nosuch\n    let g:log .= 'x'\n"
        "  endif\n  let g:log .= 'y'\nendwhile\n",
        // The same lines run and skipped in turn, with errors in them.
        "let g:log = ''\nfunction F()\n  for i in range(3)\n    if i == 1\n      let g:log .= 'one'\n"
        "      let x = nosuch\n      call Nosuch()\n      while 1\n        let g:log .= 'w' | break\n"
        "      endwhile\n      unlet\n      let g:log .= 's' | let junk\n      endfor junk\n    elseif i == 2\n"
        "      if 0\n        return nosuch\n      endif\n      let g:log .= 'two'\n    else\n"
        "      let g:log .= 'zero' | if 0 | let g:log .= 'n' | endif\n    endif\n  endfor\nendfunction\n"
        "call F()\ncall F()\n",
        // Modifiers, a range, "!", a count in front of the same commands.
        "let g:log = ''\nfunction G() range\n  let g:log .= a:firstline . '-' . a:lastline . ' '\nendfunction\n"
        "function F()\n  for i in range(2)\n    call G()\n    1,1call G()\n    silent! let x = nosuch\n"
        "    silent let g:log .= 's'\n    let! g:log .= 'b'\n    3let g:log .= 'c'\n    call! G()\n"
        "  endfor\nendfunction\ncall F()\ncall F()\n",
        // Exceptions: v:exception and v:throwpoint name the line.
        "let g:log = ''\nfunction F(n)\n  if a:n > 1\n    throw 'oops' . a:n\n  endif\n  return a:n\nendfunction\n"
        "for i in range(4)\n  try\n    call F(i)\n    let g:log .= 'ok'\n  catch\n"
        "    let g:log .= v:exception . '@' . v:throwpoint . ';'\n  finally\n    let g:log .= 'f'\n  endtry\nendfor\n",
        // A function redefined between its calls, and while it runs (E127).
        "let g:log = ''\nfor i in range(3)\n  exe \"function! F()\\n let g:log .= 'v\" . i . \"'\\nendfunction\"\n"
        "  call F()\nendfor\nfunction! G()\n  let g:log .= 'g'\n  function! G()\n    let g:log .= 'new'\n"
        "  endfunction\n  let g:log .= 'G'\nendfunction\ncall G()\ncall G()\n",
        // A line of a function redefined with another command in its place.
        "let g:log = ''\nfunction! F()\n    let g:log .= 'l'\nendfunction\ncall F()\ncall F()\n"
        "function! F()\n    if 1 | let g:log .= 'i' | endif\nendfunction\ncall F()\ncall F()\n",
        // The name a line begins with, not the memo's, decides.
        "let g:log = ''\nfunction F()\n  for i in range(2)\n    lett x = 1\n    Let x = 1\n    let g:log .= i\n"
        "    letx = 2\n    let\tg:log .= '\t'\n  endfor\nendfunction\ncall F()\ncall F()\n",
        // A ":let" run again: its target changing type, going away, locked
        // or read-only between passes; errors in its expression; a bar.
        "let g:log = ''\nfunction F()\n  let x = 0\n  for i in range(8)\n    let x += 2\n    let x .= '!'\n"
        "    let x -= 1\n    let g:log .= string(x) . ';'\n    if i == 1\n      let x = [i]\n    elseif i == 2\n"
        "      unlet x\n    elseif i == 3\n      let x = 5\n      lockvar x\n    elseif i == 4\n      unlockvar x\n"
        "      let x = {}\n    elseif i == 5\n      let x = 'a'\n    endif\n"
        "    let y = x + nosuch\n    let y = 1 +\n    let y = 10 / (i - 6) | let g:log .= y\n"
        "    let v:count += 1\n    let v:errmsg .= i\n    let b:changedtick += 1\n  endfor\n"
        "  let g:log .= v:errmsg\nendfunction\ncall F()\ncall F()\n",
        // One line's target in calls nested in each other and at the top
        // level: a bare name is the call's own, or global outside calls.
        "let g:log = ''\nlet n = 100\nfunction F(d)\n  let n = 0\n  for k in range(3)\n    let n += a:d\n"
        "    let g:n += 1\n    if a:d < 3 && k == 1\n      call F(a:d + 1)\n    endif\n  endfor\n"
        "  let g:log .= a:d . ':' . n . ' '\nendfunction\nlet g:n = 0\ncall F(1)\ncall F(1)\n"
        "for k in range(3)\n  let n += 1\n  exe 'let n += 0'\nendfor\nlet g:log .= n . ' ' . g:n\n",
        // Errors of a ":let" become exceptions inside ":try", named by it.
        "let g:log = ''\nlet n = 0\nwhile n < 4\n  let n += 1\n  try\n    let z = n > 2 ? nosuch : n\n"
        "    let g:log .= z\n  catch\n    let g:log .= v:exception . v:throwpoint\n  endtry\nendwhile\n",
        // A command whose line the expansion of file names puts a new line
        // in place of, in a loop and in a function called again.
        "let g:log = ''\nsilent file memoname\nlet i = 0\nwhile i < 3\n  badd %.b\n"
        "  let g:log .= bufexists('memoname.b') . bufname('%') . ','\n  let i += 1\nendwhile\n"
        "function F()\n  badd %.f | let g:log .= bufexists('memoname.f') . ';'\nendfunction\ncall F()\ncall F()\n",
        // Other texts put the kept forms out while the loop runs.
        "let g:log = ''\nlet n = 0\nlet s = 0\nwhile n < 1200\n  let s += n % 7\n  exe 'let q = ' . n . ' + 1'\n"
        "  let n += 1\nendwhile\nlet g:log .= s . ',' . q\n",
        // The conditions of ":while", ":if" and ":elseif" run again: their
        // value changing type, errors in them, a bar after them, skipped.
        "let g:log = ''\nfunction F()\n  let x = 0\n  let i = 0\n  while i < 9\n    let i += 1\n"
        "    if x\n      let g:log .= 'T'\n    elseif x == 0 && i % 2\n      let g:log .= 'O'\n"
        "    elseif i > nosuch\n      let g:log .= 'N'\n    else\n      let g:log .= 'E'\n    endif\n"
        "    if i == 2\n      let x = '1'\n    elseif i == 3\n      let x = 'a'\n    elseif i == 4\n"
        "      let x = [1]\n    elseif i == 5\n      let x = {}\n    elseif i == 6\n      unlet x\n"
        "    elseif i == 7\n      let x = 0\n    endif\n    if 1 +\n      let g:log .= 'bad'\n    endif\n"
        "    if i | let g:log .= 'b' | endif | let g:log .= ';'\n    if i > 4 junk\n      let g:log .= 'j'\n    endif\n"
        "    while x < 1 | let x += 1 | endwhile\n"
        "    if 0\n      if i\n        let g:log .= 'skip'\n      elseif i\n      endif\n"
        "      while i\n      endwhile\n    endif\n  endwhile\nendfunction\ncall F()\ncall F()\n",
        // Nested loops: the inner ":while" starts again every outer pass,
        // its condition failing or throwing on some of them.
        "let g:log = ''\nlet i = 0\nwhile i < 5\n  let i += 1\n  let j = 0\n  try\n"
        "    while j < (i == 3 ? nosuch : i)\n      let j += 1\n      if j == i - 1\n        continue\n"
        "      endif\n      let g:log .= j\n    endwhile\n  catch\n    let g:log .= v:exception . v:throwpoint\n"
        "  endtry\n  let g:log .= '/'\nendwhile\n"
        "function G(n)\n  if a:n == 4\n    throw 'G' . a:n\n  endif\n  return a:n\nendfunction\n"
        "for k in range(6)\n  try\n    if G(k) % 2\n      let g:log .= 'o'\n    elseif G(k)\n"
        "      let g:log .= 'e'\n    endif\n  catch\n    let g:log .= v:exception\n  endtry\nendfor\n",
        // Other texts put a condition's kept form out while its loop runs:
        // a few each pass, and many between two passes.
        "let g:log = ''\nlet n = 0\nlet s = 0\nwhile n < 1200 && s >= 0\n  if n % 3 == 1\n    let s += 1\n"
        "  elseif n % 3 == 2 || n < 0\n    let s += 2\n  endif\n  exe 'let q = ' . n . ' + 1'\n"
        "  if n % 400 == 399\n    let k = 0\n    while k < 1200\n      exe 'let q = ' . k . ' + ' . n\n"
        "      let k += 1\n    endwhile\n  endif\n  let n += 1\nendwhile\nlet g:log .= s . ',' . q\n",
    };
    for (const char *script : scripts) {
        excmd_parse_memo_set(0);
        std::string plain = outcome(dir, script);
        excmd_parse_memo_set(1);
        EXPECT_EQ(outcome(dir, script), plain) << "cold memo:\n" << script;
        EXPECT_EQ(outcome(dir, script), plain) << "warm memo:\n" << script;
    }
}

}  // namespace
