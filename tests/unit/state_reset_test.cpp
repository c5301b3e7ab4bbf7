// The resets of the subsystems' state records: every member goes back to
// its start-up value (also the ones that do not start at zero) and the
// texts a record owns are freed (the leak check sees one that is not).
// Each test keeps the live record and puts it back, so that the tests
// that share this process see no change.
#include <gtest/gtest.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/redir.h"
#include "core_test_support.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/substitute.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "platform/gui_window.h"
#include "script/except.h"
#include "script/value.h"
#include "script/vars.h"
#include "storage/autocmd.h"

namespace {

// Each call makes a new heap copy, so every member set from it owns a text of its own. A literal
// could not be freed, and one copy shared by two members would be freed twice.
char_u *owned_text(void) { return str_dup(U("kept text")); }

} // namespace

TEST(StateReset, CommandLineStartValuesAndTextsFreed)
{
    // The copy is shallow: its pointers are the live record's own texts, not duplicates of them.
    cmdline_global_state_rec kept = cmdline_global_state;
    // The fresh record must be in place before the reset runs. The reset frees the texts the
    // record points to, and with the live pointers still there the copy put back at the end would
    // point at freed memory.
    cmdline_global_state = cmdline_global_state_rec{};
    // The members get values that differ from their start values, here '/' against ':', so a reset
    // that skips one of them fails its check below.
    cmdline_global_state.cmdline_last_first_char = '/';
    cmdline_global_state.cmdline_new_cursor = 3;
    cmdline_global_state.expand_match_index = 2;
    cmdline_global_state.hist_newest[1] = 4;
    cmdline_global_state.hist_search_map_tick = 9;
    cmdline_global_state.cmdwin_type = ':';
    // Of these four texts only cmdline_last_executed is compared with null afterwards. For the
    // other three a missing free shows up in the leak check alone.
    cmdline_global_state.expand_orig_text = owned_text();
    cmdline_global_state.cmdline_last_executed = owned_text();
    cmdline_global_state.cmdline_last_pending = owned_text();
    cmdline_global_state.cmdline_repeat_copy = owned_text();
    cmdline_global_state_reset();
    EXPECT_EQ(cmdline_global_state.cmdline_last_first_char, ':');
    EXPECT_EQ(cmdline_global_state.cmdline_new_cursor, -1);
    EXPECT_EQ(cmdline_global_state.expand_match_index, -1);
    EXPECT_EQ(cmdline_global_state.hist_search_map_tick, -1);
    EXPECT_EQ(cmdline_global_state.cmdwin_type, 0);
    // Only entry 1 was changed, but the loop covers every history type, so a reset that cleared
    // the array to 0 would fail here as well.
    for (int t = 0; t < HIST_TYPE_COUNT; ++t)
        EXPECT_EQ(cmdline_global_state.hist_newest[t], -1) << t;
    EXPECT_EQ(cmdline_global_state.cmdline_last_executed, nullptr);
    cmdline_global_state = kept;
}

TEST(StateReset, PatternAndSubstituteStartValuesAndTextsFreed)
{
    subst_state_rec kept_subst = subst_state;
    search_state_rec kept_search = search_state;
    regex_state_rec kept_regex = regex_state;
    regex_engine_state_rec kept_engine = regex_engine_state;
    // These records own texts, so they are emptied before the test stores its own. The resets then
    // free the test's copies and leave alone the live texts that the kept copies still point to.
    subst_state = subst_state_rec{};
    search_state = search_state_rec{};
    regex_state = regex_state_rec{};

    subst_state.subst_do_error = 0;
    subst_state.subst_count = 7;
    subst_state.subst_last_text = owned_text();
    // The values are matched to the members of search_pat_rec by position, so a member added or
    // moved there changes what this line sets.
    search_state.search_pat_table[0] = {owned_text(), 0, 1, '?', 1, 64, 2, 1};
    // The second entry gets a text only. Both entries have to be freed, not just the one that was
    // filled completely.
    search_state.search_pat_table[1].text = owned_text();
    search_state.search_last_used = 1;
    regex_state.regsub_prev_text = owned_text();
    regex_state.regex_error_reported = 1;
    // The start value is 1, so the flag is switched off first; the check below would otherwise
    // pass without any reset.
    regex_engine_state.regex_scan_enabled = 0;
    regex_engine_state.regex_scan_builds = 5;

    subst_state_reset();
    search_state_reset();
    regex_state_reset();
    regex_engine_state_reset();
    EXPECT_EQ(subst_state.subst_do_error, 1);
    EXPECT_EQ(subst_state.subst_count, 0);
    EXPECT_EQ(subst_state.subst_last_text, nullptr);
    // Each entry of the table must return to magic 1 and direction '/', which clearing the memory
    // to zero would not give.
    for (const search_pat_rec &p : search_state.search_pat_table) {
        EXPECT_EQ(p.text, nullptr);
        EXPECT_EQ(p.magic, 1);
        EXPECT_EQ(p.dir, '/');
        EXPECT_EQ(p.offset, 0);
    }
    EXPECT_EQ(search_state.search_last_used, 0);
    EXPECT_EQ(regex_state.regsub_prev_text, nullptr);
    EXPECT_EQ(regex_state.regex_error_reported, 0);
    EXPECT_EQ(regex_engine_state.regex_scan_enabled, 1);
    EXPECT_EQ(regex_engine_state.regex_scan_builds, 0u);

    subst_state = kept_subst;
    search_state = kept_search;
    regex_state = kept_regex;
    regex_engine_state = kept_engine;
}

TEST(StateReset, ExecutorAndScriptStartValues)
{
    excmd_state_rec kept_excmd = excmd_state;
    redir_state_rec kept_redir = redir_state;
    except_state_rec kept_except = except_state;
    value_state_rec kept_value = value_state;
    vars_state_rec kept_vars = vars_state;
    // Only this record is replaced by a fresh one. The other four go through their resets with
    // their live contents, apart from the members changed below.
    redir_state = redir_state_rec{};

    // This member starts at -1 while text_lock_depth starts at 0, so the two together tell a real
    // reset from one that fills the record with a single value.
    excmd_state.append_pending_indent = 4;
    excmd_state.text_lock_depth = 2;
    redir_state.redir_column = 12;
    except_state.try_level = 3;
    value_state.eval_busy_depth = 1;
    vars_state.vvar_compat_letters = 0xff;
    excmd_state_reset();
    redir_state_reset();
    except_state_reset();
    value_state_reset();
    vars_state_reset();
    EXPECT_EQ(excmd_state.append_pending_indent, -1);
    EXPECT_EQ(excmd_state.text_lock_depth, 0);
    EXPECT_EQ(redir_state.redir_column, 0);
    EXPECT_EQ(redir_state.redir_file, nullptr);
    EXPECT_EQ(except_state.try_level, 0);
    EXPECT_EQ(value_state.eval_busy_depth, 0);
    EXPECT_EQ(vars_state.vvar_compat_letters, 0u);

    excmd_state = kept_excmd;
    redir_state = kept_redir;
    except_state = kept_except;
    value_state = kept_value;
    vars_state = kept_vars;
}

TEST(StateReset, AutocommandDefinitionsAndGroupsFreed)
{
    autocmd_state_rec kept = autocmd_state;
    autocmd_state = autocmd_state_rec{};
    int group = au_group_add(U("resetgroup"));
    ASSERT_GE(group, 0);
    char_u pat_c[] = "*.c", pat_done[] = "Done", cmd1[] = "echo 1", cmd2[] = "echo 2";
    // One definition goes into the new group and one into the default group, under two different
    // events. The reset therefore has to walk more than one event's list and cannot stop at a
    // single group.
    ASSERT_TRUE(au_define_for_event(EVENT_BUFREADPOST, pat_c, 0, cmd1, 0, group));
    ASSERT_TRUE(au_define_for_event(EVENT_USER, pat_done, 0, cmd2, 0, AU_GROUP_DEFAULT));
    // The current group is the very one the reset removes, so the number has to go back to the
    // default and not stay on a group that is gone.
    autocmd_state.au_current_group = static_cast<int16_t>(group);
    autocmd_state.au_blocked_count = 2;
    autocmd_state.au_afile_name = owned_text();
    autocmd_state_reset();
    for (au_pattern_rec *first : autocmd_state.au_first_patterns)
        EXPECT_EQ(first, nullptr);
    EXPECT_EQ(autocmd_state.au_group_names.count, 0);
    // The emptied name array must keep its item size: it is a start value other than zero, and it
    // is the size of one stored name pointer.
    EXPECT_EQ(autocmd_state.au_group_names.item_size, static_cast<uint32_t>(sizeof(char_u *)));
    EXPECT_EQ(autocmd_state.au_current_group, AU_GROUP_DEFAULT);
    EXPECT_EQ(autocmd_state.au_blocked_count, 0);
    EXPECT_EQ(autocmd_state.au_afile_name, nullptr);
    // Looking the name up goes through the group functions, which shows that they work on the
    // reset record and no longer find the group.
    EXPECT_EQ(au_group_find(U("resetgroup")), AU_GROUP_ERROR);
    autocmd_state = kept;
}

TEST(StateReset, GuiWindowLayerStartValuesAndFontFreed)
{
    wingui_state_rec kept = wingui_state;
    wingui_state = wingui_state_rec{};
    // The block is allocated but not filled in; it is there to give the reset a font record to
    // free.
    wingui_state.font_last_logfont = static_cast<logfont_rec *>(mem_alloc(sizeof(logfont_rec)));
    wingui_state.blink_wait = 0;
    wingui_state.gui_held_button = 2;
    wingui_state.gui_click_count = 3;
    wingui_state.wingui_text_area_x = 40;
    wingui_state.cursor_draw_allowed = 0;
    wingui_state.gui_events_held = 1;
    wingui_state_reset();
    EXPECT_EQ(wingui_state.font_last_logfont, nullptr);
    // The test never changes this height, nor wingui_dialog_base_y below. Both checks make sure
    // the reset keeps start values other than zero instead of clearing them.
    EXPECT_EQ(wingui_state.font_last_height, -12);
    EXPECT_EQ(wingui_state.blink_wait, 700);
    EXPECT_EQ(wingui_state.gui_held_button, -1);
    EXPECT_EQ(wingui_state.gui_click_count, 1);
    EXPECT_EQ(wingui_state.wingui_text_area_x, -1);
    EXPECT_EQ(wingui_state.cursor_draw_allowed, 1);
    EXPECT_EQ(wingui_state.gui_events_held, 0);
    EXPECT_EQ(wingui_state.wingui_dialog_base_y, 16);
    wingui_state = kept;
}

TEST(StateReset, DialogAndFileNameTextsFreed)
{
    dialog_state_rec kept_dialog = dialog_state;
    filename_state_rec kept_filename = filename_state;
    // No fresh record is needed here: each owned pointer the test sets merely replaces the live
    // one, which stays in the kept copy and returns with it.
    dialog_state.dialog_text = owned_text();
    // The tail points into dialog_text, at "pt text", and is no allocation of its own. The reset
    // has to set it to null without freeing it.
    dialog_state.dialog_text_tail = dialog_state.dialog_text + 2;
    dialog_state.browse_last_dir = owned_text();
    filename_state.home_dir = owned_text();
    filename_state.user_name_cache = owned_text();
    filename_state.env_jub_derived = 1;
    dialog_state_reset();
    filename_state_reset();
    EXPECT_EQ(dialog_state.dialog_text, nullptr);
    EXPECT_EQ(dialog_state.dialog_text_tail, nullptr);
    EXPECT_EQ(dialog_state.browse_last_dir, nullptr);
    EXPECT_EQ(filename_state.home_dir, nullptr);
    EXPECT_EQ(filename_state.user_name_cache, nullptr);
    EXPECT_EQ(filename_state.env_jub_derived, 0);
    dialog_state = kept_dialog;
    filename_state = kept_filename;
}
