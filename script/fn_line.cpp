// Built-in functions that read and change the text and the cursor of the
// current buffer and window, and report positions, indents, folds and
// diff state.
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "display.h"
#include "display/fold.h"
#include "display/window.h"
#include "pattern/search.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "script/vvars.h"
#include "storage.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// Room for the default text of a closed fold.
constexpr int FOLD_TEXT_BUF = 64;

// ---- Folds ----

// A line number argument that names a line of the current buffer, or 0.
static linenr_t line_in_buffer(tv_rec *tv)
{
    linenr_t lnum = get_tv_line_number(tv);
    return lnum >= 1 && lnum <= current_buffer->line_store.line_count ? lnum : 0;
}

// foldclosed() and foldclosedend(): the first or last line of the closed
// fold holding the line, -1 when it is in none.
static void fold_closed_common(tv_rec *argvars, tv_rec *rettv, int end)
{
    linenr_t lnum = line_in_buffer(&argvars[0]);
    rettv->vval.number = -1;
    linenr_t first, last;
    if (lnum != 0 && fold_closed_at_win(lnum, &first, &last, current_window))
        rettv->vval.number = end ? last : first;
}

void f_foldclosed(tv_rec *argvars, tv_rec *rettv) { fold_closed_common(argvars, rettv, 0); }
void f_foldclosedend(tv_rec *argvars, tv_rec *rettv) { fold_closed_common(argvars, rettv, 1); }

void f_foldlevel(tv_rec *argvars, tv_rec *rettv)
{
    linenr_t lnum = line_in_buffer(&argvars[0]);
    if (lnum != 0)
        rettv->vval.number = fold_level_at_line(lnum);
}

static int is_space_or_tab(int c) { return c == ' ' || c == '\t'; }
static const char_u *skip_space_tab(const char_u *s)
{
    while (is_space_or_tab(*s))
        ++s;
    return s;
}

// The default text of a closed fold, made while its text is computed
// (v:foldstart, v:foldend and v:folddashes set): the dashes, the line
// count and the first line that is not blank, without comment leaders.
void f_foldtext(tv_rec *, tv_rec *rettv)
{
    rettv->type = TV_STRING;
    rettv->vval.string = nullptr;
    linenr_t start = vvar_get_number(VV_FOLDSTART);
    linenr_t end = vvar_get_number(VV_FOLDEND);
    const char_u *dashes = vvar_get_string(VV_FOLDDASHES);
    if (start <= 0 || end > current_buffer->line_store.line_count || *dashes == 0)
        return;
    linenr_t lnum = start;
    while (lnum < end && line_is_blank(lnum))
        ++lnum;
    const char_u *s = skip_space_tab(ml_get_in_curbuf(lnum));
    if (s[0] == '/' && (s[1] == '*' || s[1] == '/')) {
        s = skip_space_tab(s + 2);
        if (*s == 0 && lnum + 1 < end) {
            s = skip_space_tab(ml_get_in_curbuf(lnum + 1));
            if (*s == '*')
                s = skip_space_tab(s + 1);
        }
    }
    char head[64 + NUMBUFLEN];
    int n = std::snprintf(head, sizeof head, "+-%s%3ld lines: ", reinterpret_cast<const char *>(dashes),
                          static_cast<long>(end - start + 1));
    if (n < 0 || static_cast<size_t>(n) >= sizeof head)   // an absurd v:folddashes
        return;
    size_t tl = std::strlen(reinterpret_cast<const char *>(s));
    char_u *r = static_cast<char_u *>(mem_alloc(mem_size_add(static_cast<size_t>(n) + 1, tl)));
    if (r == nullptr)
        return;
    std::memcpy(r, head, static_cast<size_t>(n));
    std::memcpy(r + n, s, tl + 1);
    fold_text_default(r, current_window);
    rettv->vval.string = r;
}

// The text shown for the closed fold holding the line, "" when none.
void f_foldtextresult(tv_rec *argvars, tv_rec *rettv)
{
    rettv->type = TV_STRING;
    rettv->vval.string = nullptr;
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    if (lnum < 0)
        lnum = 0;
    int count = fold_closed_line_count(lnum, current_window);
    if (count <= 0)
        return;
    char_u buf[FOLD_TEXT_BUF];
    char_u *text = fold_text_for_line(lnum, lnum + count - 1, current_window, buf, static_cast<int>(sizeof buf));
    rettv->vval.string = text == buf ? str_dup(buf) : text;
}
