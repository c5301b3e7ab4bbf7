// The Normal command ":": one Ex command line typed and executed, with a
// count turned into a range and a pending operator taking it as a motion.
#include "editing/normal.h"

#include <cstring>

#include "core/message.h"
#include "core/option.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

void normal_colon(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    if (visual_active) {
        normal_operator(cap);
        return;
    }
    if (oap->op_kind != OPKIND_NONE) {
        oap->motion_kind = 0;
        oap->inclusive = 0;
    } else if (cap->count != 0) {
        stuffbuf_add_string(reinterpret_cast<const char_u *>("."));
        if (cap->count > 1) {
            stuffbuf_add_string(reinterpret_cast<const char_u *>(",.+"));
            stuffbuf_add_number(cap->count - 1);
        }
    }
    if (key_typed)
        cmdline_screen_row();
    int16_t old_im = p_im;
    excmd_run_lines(oap->op_kind != OPKIND_NONE ? EXRUN_KEEP_LINE : 0, nullptr, cmdline_typed_line_getter, nullptr);
    if (p_im != old_im)
        insert_restart_cmd = p_im ? 'i' : 0;
    if (oap->op_kind != OPKIND_NONE
        && (oap->start.lnum > current_buffer->line_store.line_count
            || oap->start.col > static_cast<colnr_t>(std::strlen(reinterpret_cast<char *>(ml_get_in_curbuf(oap->start.lnum))))))
        oparg_cancel_beep(oap);
}
