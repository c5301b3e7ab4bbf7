// Stand-ins for editing services whose own modules are not built yet; each
// does the least. A Normal command whose handler is missing cancels any
// pending operator and rings the bell.
#include "editing/insert.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/visual.h"

void normal_add_to_number(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_tag_pop(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_window_cmd(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_suspend(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_ctrl_backslash(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_alternate_file(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_percent(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_sentence(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_join(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_open_line(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_replace_mode(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_z_upper_prefix(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_z_prefix(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_paragraph(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_mouse_wheel(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_mouse_button(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_help_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_select_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_vscrollbar_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_hscrollbar_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_farsi_fkey(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }

void visual_start_by_keyboard(void) {}

mapping_rec *map_global_heads[256];
char_u *map_eval_expr_rhs(mapping_rec *) { return nullptr; }


// The Replace stack belongs to Replace mode, which is not built yet.
void replace_stack_push(int) {}
