// Stand-ins for editing services whose own modules are not built yet; each
// does the least. A Normal command whose handler is missing cancels any
// pending operator and rings the bell.
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/visual.h"

void normal_add_to_number(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_visual_start(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_tag_pop(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_window_cmd(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_suspend(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_ctrl_backslash(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_alternate_file(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_operator(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_register_prefix(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_percent(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_repeat_subst(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_sentence(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_dot_repeat(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_execute_register(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_insert_cmd(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_word_back(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_abbrev_op(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_word_fwd(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_join(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_open_line(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_put(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_replace_mode(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_subst(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_z_upper_prefix(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_bracket(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_record(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_replace_char(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_z_prefix(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_paragraph(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_tilde(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_mouse_wheel(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_mouse_button(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_help_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_select_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_vscrollbar_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_hscrollbar_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }
void normal_farsi_fkey(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }

void op_run_pending(int, int, cmdarg_rec *) {}
int insert_mode_run(int, int, int32_t) { return 0; }
void visual_start_by_keyboard(void) {}

mapping_rec *map_global_heads[256];
char_u *map_eval_expr_rhs(mapping_rec *) { return nullptr; }

int16_t recording_active;
int16_t register_exec_busy;
