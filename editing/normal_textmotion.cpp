// Normal commands that move by text structure: "%" (matching pair or a
// percentage of the file), "(" ")" (sentences) and "{" "}" (paragraphs).
#include <cstring>

#include "core/option.h"
#include "display/fold.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "editing/normal.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// Bits of 'foldopen' (in the order of its items).
static constexpr int FDO_ALL = 0x001, FDO_BLOCK = 0x002, FDO_PERCENT = 0x040;

static void open_folds_for(cmdarg_rec *cap, int item)
{
    if ((foldopen_flags & (item | FDO_ALL)) && key_typed && cap->oparg->op_kind == OPKIND_NONE)
        fold_reveal_cursor_line();
}

// With 'selection' exclusive, a Visual area that ends on a character moved
// to by a motion takes one more column.
static void adjust_for_sel_exclusive(cmdarg_rec *cap)
{
    if (visual_active && cap->oparg->inclusive && p_sel != nullptr && p_sel[0] == 'e'
        && ml_get_cursor_line()[current_window->cursor.col] != 0) {
        ++current_window->cursor.col;
        cap->oparg->inclusive = 0;
    }
}

void normal_percent(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    linenr_t old_lnum = wp->cursor.lnum;
    oap->inclusive = 1;
    if (cap->count > 0) {
        if (cap->count > 100) {
            oparg_cancel_beep(oap);
            return;
        }
        linenr_t count = current_buffer->line_store.line_count;
        oap->motion_kind = 1;
        mark_save_context();
        linenr_t lnum = count > 1000000 ? (count + 99) / 100 * cap->count : (count * cap->count + 99) / 100;
        wp->cursor.lnum = lnum > count ? count : lnum < 1 ? 1 : lnum;
        cursor_line_begin(1 | 4);
    } else {
        oap->motion_kind = 0;
        oap->delete_into_reg1 = 1;
        pos_rec *pos = find_matching_pair_simple(0, oap);
        if (pos == nullptr) {
            oparg_cancel_beep(oap);
            return;
        }
        mark_save_context();
        wp->cursor = *pos;
        wp->cursor.coladd = 0;
        wp->wanted_col_stale = 1;
        adjust_for_sel_exclusive(cap);
    }
    if (wp->cursor.lnum != old_lnum)
        open_folds_for(cap, FDO_PERCENT);
}

void normal_sentence(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    oap->motion_kind = 0;
    oap->inclusive = 0;
    oap->delete_into_reg1 = 1;
    current_window->wanted_col_stale = 1;
    if (!motion_by_sentence(cap->table_arg, cap->count_or_one)) {
        oparg_cancel_beep(oap);
        return;
    }
    current_window->cursor.coladd = 0;
    open_folds_for(cap, FDO_BLOCK);
}

void normal_paragraph(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    oap->motion_kind = 0;
    oap->inclusive = 0;
    oap->delete_into_reg1 = 1;
    current_window->wanted_col_stale = 1;
    if (!motion_by_paragraph(cap->table_arg, 0, 0, cap->count_or_one, &oap->inclusive)) {
        oparg_cancel_beep(oap);
        return;
    }
    current_window->cursor.coladd = 0;
    open_folds_for(cap, FDO_BLOCK);
}

void normal_text_object(cmdarg_rec *cap, int include)
{
    oparg_rec *oap = cap->oparg;
    buffer_rec *buf = current_buffer;
    // while the object is found, "<" and ">" pair too
    static char_u object_pairs[] = "(:),{:},[:],<:>";
    char_u *saved_pairs = buf->p_matchpairs;
    buf->p_matchpairs = object_pairs;
    int32_t count = cap->count_or_one;
    int ok = 0;
    switch (cap->second_key) {
    case 'w': ok = textobj_word(count, include, 0, oap); break;
    case 'W': ok = textobj_word(count, include, 1, oap); break;
    case 'b': case '(': case ')': ok = textobj_block(count, include, '(', ')', oap); break;
    case 'B': case '{': case '}': ok = textobj_block(count, include, '{', '}', oap); break;
    case '[': case ']': ok = textobj_block(count, include, '[', ']', oap); break;
    case '<': case '>': ok = textobj_block(count, include, '<', '>', oap); break;
    case 't': ok = textobj_tag(count, include, oap); break;
    case 'p': ok = textobj_paragraph(count, include, 'p', oap); break;
    case 's': ok = textobj_sentence(count, include, oap); break;
    case '"': case '\'': case '`': ok = textobj_quote(count, include, cap->second_key, oap); break;
    default: break;
    }
    buf->p_matchpairs = saved_pairs;
    if (!ok)
        oparg_cancel_beep(oap);
    current_window->wanted_col_stale = 1;
    cursor_clamp_col();
}
