// The Replace stack: every character typed in Replace mode pushes a 0 and
// then the bytes it overwrote, so that Backspace can put them back.
#include <cassert>
#include <cstring>

#include "core/memory.h"
#include "display/window.h"
#include "core/cells.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/lineedit.h"
#include "editing/typeahead.h"
#include "storage/change.h"
#include "storage/linestore.h"

// Bytes the stack grows by at least when it is full; it grows by half its
// size when that is more, so that a long replacement copies it a few times
// only.
constexpr uint32_t REPLACE_STACK_GROW = 50;

static char_u *replace_stack_bytes;
static uint32_t replace_stack_used;
static uint32_t replace_stack_size;
static int32_t replace_stack_keep;   // pushes go below this many top bytes

int replace_stack_room(uint32_t n)
{
    if (replace_stack_used + n <= replace_stack_size)
        return 1;
    uint32_t more = replace_stack_size / 2 > REPLACE_STACK_GROW ? replace_stack_size / 2 : REPLACE_STACK_GROW;
    if (n > UINT32_MAX - more || replace_stack_used > UINT32_MAX - more - n)
        return 0;
    uint32_t want = replace_stack_used + n + more;
    auto *grown = static_cast<char_u *>(mem_alloc(want));
    if (grown == nullptr)
        return 0;
    if (replace_stack_bytes != nullptr)
        std::memcpy(grown, replace_stack_bytes, replace_stack_used);
    mem_free(replace_stack_bytes);
    replace_stack_bytes = grown;
    replace_stack_size = want;
    return 1;
}

int replace_stack_push(int c)
{
    if (replace_stack_used < (uint32_t)replace_stack_keep)
        return 1;
    if (!replace_stack_room(1))
        return 0;
    char_u *p = replace_stack_bytes + replace_stack_used - replace_stack_keep;
    if (replace_stack_keep > 0)
        std::memmove(p + 1, p, (size_t)replace_stack_keep);
    *p = (char_u)c;
    ++replace_stack_used;
    return 1;
}

void replace_stack_set_keep(int n)
{
    // (a formatted line may move a word of any length)
    assert(n >= 0);
    replace_stack_keep = n;
}

int replace_stack_pop(void)
{
    if (replace_stack_used == 0)
        return -1;
    return replace_stack_bytes[--replace_stack_used];
}

void replace_stack_join(int n)
{
    for (uint32_t i = replace_stack_used; i-- > 0;) {
        if (replace_stack_bytes[i] == 0 && n-- == 0) {
            std::memmove(replace_stack_bytes + i, replace_stack_bytes + i + 1, replace_stack_used - i - 1);
            --replace_stack_used;
            return;
        }
    }
}

void replace_stack_pop_insert(void)
{
    int save_mode = typeahead_state.editor_mode;
    typeahead_state.editor_mode = MODE_NORMAL;
    int c;
    while ((c = replace_stack_pop()) > 0) {
        line_insert_char_at_cursor(c);
        --current_window->cursor.col;
    }
    typeahead_state.editor_mode = save_mode;
}

void replace_stack_clear(void)
{
    mem_free(replace_stack_bytes);
    replace_stack_bytes = nullptr;
    replace_stack_used = 0;
    replace_stack_size = 0;
}

void replace_stack_backspace(void)
{
    window_rec *wp = current_window;
    int c = replace_stack_pop();
    if (c < 0)
        return;
    if (c == 0) {
        line_delete_char_at_cursor(0);
        return;
    }
    // In Virtual Replace the typed character may have been followed by
    // blanks that kept the text after it in its screen column: as many go
    // again as the restored text takes more cells
    int vreplace = (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) != 0;
    int start_vcol = 0, typed_cells = 0;
    size_t len_before = 0;
    if (vreplace) {
        start_vcol = (int)cursor_vcol();
        typed_cells = char_tab_cells(start_vcol, ml_get_cursor_line() + wp->cursor.col);
        len_before = std::strlen(reinterpret_cast<const char *>(ml_get_cursor_line()));
    }
    put_char_under_cursor(c);
    replace_stack_pop_insert();
    if (vreplace) {
        const char_u *line = ml_get_cursor_line();
        size_t restored = std::strlen(reinterpret_cast<const char *>(line)) - len_before + 1;
        int vcol = start_vcol;
        for (size_t i = 0; i < restored; ++i)
            vcol += char_tab_cells(vcol, line + wp->cursor.col + i);
        colnr_t col = wp->cursor.col;
        wp->cursor.col = (colnr_t)(col + restored);
        for (int cells = vcol - start_vcol; cells > typed_cells && char_under_cursor() == ' '; ++typed_cells)
            line_delete_char_at_cursor(0);
        wp->cursor.col = col;
    }
    chg_line_bytes(wp->cursor.lnum, wp->cursor.col);
}
