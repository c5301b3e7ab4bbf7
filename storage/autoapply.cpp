// Running autocommands: whether an event may run now, finding the patterns
// that match a file name or buffer, feeding their commands to the Ex
// executor one line at a time and restoring what they may disturb; also
// ":doautocmd", ":doautoall", running commands in another buffer for a while,
// the CursorHold and CursorMoved tests and buffer-local clean-up.
#include <cstdio>
#include <cassert>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "excmd.h"
#include "pattern/search.h"
#include "script/funcs.h"
#include "script/scriptid.h"
#include "script/vvars.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/modeline.h"

// Runs the commands attached to an event. The ways of firing one end in au_apply_event, which
// checks that the event may run, publishes the names and buffer number the commands can ask for,
// saves the state they may disturb and puts it back afterwards. In between, run_walk links an
// au_walk_rec into au_active_walks and lets the Ex executor pull lines from au_next_command_line,
// which moves from pattern to pattern with au_find_next_pattern. The walk holds plain pointers to
// pattern and command records; that works because records are not freed while au_busy is set.
// au_switch_to_buffer and au_switch_back must be paired on the same au_save_rec.
constexpr int NUL = 0;

static int is_blank(int c) { return c == ' ' || c == '\t'; }

static const char *S(const char_u *s) { return reinterpret_cast<const char *>(s); }

// The nested flag of the command handed out last. While an event is running, event_held_back
// refuses a further unforced event unless this is set; au_apply_event puts the outer command's
// value back after an inner run.
static int16_t au_nested_allowed;
// Set while FileChangedShell commands run, so that neither that event nor FileChangedShellPost
// starts from inside them.
static int16_t au_in_filechangedshell;

// The state of one running event.
struct au_walk_rec {
    au_pattern_rec *pattern;   // whose commands run; NULL when none is left
    au_cmd_rec *command;       // the next one to run
    int32_t group;             // -3: any group
    char_u *full_name;         // matched by patterns with directories
    char_u *short_name;        // as given, or NULL
    char_u *tail;              // last component of full_name
    int16_t event;
    int32_t buffer_number;     // matched by buffer-local patterns; 0 none
    au_walk_rec *next;         // the enclosing run
    char_u *source_name;       // the place errors name while it runs
};

// Innermost run first, linked through next. au_remove_buffer_local goes through it to make each
// run forget a buffer that is going away.
static au_walk_rec *au_active_walks;

// Events whose match name is the name given, not a full path.
static int event_matches_plain_name(int event)
{
    // For these the name is a plain word such as a file type, so au_apply_event copies it as it is
    // instead of making a full path of it.
    return event == EVENT_FILETYPE || event == EVENT_SYNTAX || event == EVENT_REMOTEREPLY
           || event == EVENT_SPELLFILEMISSING || event == EVENT_QUICKFIXCMDPRE
           || event == EVENT_QUICKFIXCMDPOST || event == EVENT_MENUPOPUP;
}

// Whether a pattern matches what the walk runs for.
static int walk_matches(const au_walk_rec *walk, const au_pattern_rec *ap)
{
    // A pattern without a compiled program is a buffer-local one. Its number must be above 0: a
    // removed pattern has -1, and a walk without a buffer has 0, so neither can match here.
    if (ap->regprog == nullptr)
        return ap->buffer_number > 0 && ap->buffer_number == walk->buffer_number;
    return fname_matches_regprog(ap->allow_dirs, nullptr, ap->regprog, walk->full_name,
                                 walk->short_name, walk->tail);
}

// Moves the walk to the next pattern, from walk->pattern on, that matches;
// with stop_at_last the search ends after the pattern marked last.
static void au_find_next_pattern(int stop_at_last, au_walk_rec *walk)
{
    // msg_state may still point at this text, so its pointer is cleared together with the one in
    // the walk.
    mem_free(walk->source_name);
    walk->source_name = nullptr;
    msg_state.source_context_name = nullptr;
    au_pattern_rec *ap = walk->pattern;
    // Cleared before the search, so that each return without a match leaves the walk finished.
    walk->pattern = nullptr;
    // with stop_at_last the walk ends after the first pattern marked last,
    // also when it is another buffer's pattern, passed over
    au_pattern_rec *end = stop_at_last && ap != nullptr ? au_first_marked_from(walk->event, ap) : nullptr;
    for (ap = au_next_for_buffer(walk->event, ap, walk->buffer_number); ap != nullptr && !interrupt_flag;
         ap = au_next_for_buffer(walk->event, ap->next, walk->buffer_number)) {
        // Sequence numbers rise along the list. If the marked end has number 7 and the next
        // candidate for this buffer has 9, that candidate was defined after the mark was set and
        // must not run in this walk.
        if (end != nullptr && ap->seq > end->seq)
            return;
        // Removed patterns stay in the list with a NULL text until they are purged, and a pattern
        // can be left without commands; both are passed over.
        if (ap->pattern != nullptr && ap->commands != nullptr
            && (walk->group == AU_GROUP_ALL || walk->group == ap->group) && walk_matches(walk, ap)) {
            const char *name = au_event_name(walk->event);
            // The fixed text takes 21 bytes and the closing NUL one more, so 25 leaves three to
            // spare. A change to the wording below must keep this sum large enough.
            size_t len = std::strlen(name) + std::strlen(S(ap->pattern)) + 25;
            walk->source_name = static_cast<char_u *>(mem_alloc(len));
            // Without memory for the name the pattern still runs; errors then have no source name
            // to show.
            if (walk->source_name != nullptr) {
                std::snprintf(reinterpret_cast<char *>(walk->source_name), len,
                              "%s Auto commands for \"%s\"", name, S(ap->pattern));
                msg_state.source_context_name = walk->source_name;
                msg_state.source_context_line = 0;
                if (p_verbose >= 8) {
                    verbose_begin();
                    msg_show_fmt("Executing %s", S(walk->source_name));
                    verbose_end();
                }
            }
            walk->pattern = ap;
            walk->command = ap->commands;
            // Marks where the command list ends now. A command that adds another one to this same
            // pattern would otherwise extend the list being run, possibly without end.
            for (au_cmd_rec *ac = ap->commands; ac != nullptr; ac = ac->next)
                ac->last = ac->next == nullptr;
            return;
        }
        break_check_every200();
        // This pattern closed the list when the run began; what follows was added by the commands
        // themselves.
        if (stop_at_last && ap->last)
            return;
    }
}

// The Ex executor's line getter while an event runs: a copy of the next
// command, NULL at the end.
static char_u *au_next_command_line(int, void *cookie, int)
{
    auto *walk = static_cast<au_walk_rec *>(cookie);
    // Each round first tries the rest of the current pattern's commands and then moves to the next
    // matching pattern. The loop ends when au_find_next_pattern leaves the walk without a pattern.
    while (walk->pattern != nullptr) {
        au_cmd_rec *ac = walk->command;
        // A removed command keeps its record with a NULL text. Its last flag still counts, so the
        // walk also stops properly when the final command was removed during the run.
        while (ac != nullptr && ac->command == nullptr)
            ac = ac->last ? nullptr : ac->next;
        if (ac != nullptr) {
            if (p_verbose >= 9) {
                verbose_begin_scroll();
                msg_show_fmt("autocommand %s", S(ac->command));
                msg_put_str("\n");
                verbose_end_scroll();
            }
            // Set just before the line is handed out, because both values describe the command
            // about to execute: whether events it causes may run, and which script it belongs to.
            au_nested_allowed = ac->nested;
            current_script_id = ac->script_id;
            // The walk moves on before the command runs. NULL here means the pattern is used up,
            // and the next call goes to the following pattern.
            walk->command = ac->last ? nullptr : ac->next;
            // The executor gets a copy because the command may delete its own autocommand, and
            // au_remove_commands frees the stored text at once.
            return str_dup(ac->command);
        }
        au_pattern_rec *ap = walk->pattern;
        walk->pattern = ap->last ? nullptr : ap->next;
        walk->command = nullptr;
        // Called even when the pattern was the last one and walk->pattern is now NULL: it then
        // just clears the source name.
        au_find_next_pattern(1, walk);
    }
    return nullptr;
}

// Whether the event may not run now; reports E218 at the nesting limit.
static int event_held_back(int event, int force)
{
    // These reasons hold the event back silently. Force overrides the rule about nested events but
    // none of the others, and the scan of 'eventignore' comes last since it has to parse the
    // option text.
    if (autocmd_state.au_first_patterns[event] == nullptr || autocmd_state.au_blocked_count > 0
        || (autocmd_state.au_busy && !force && !au_nested_allowed) || script_must_abort()
        || (au_in_filechangedshell && (event == EVENT_FILECHANGEDSHELL || event == EVENT_FILECHANGEDSHELLPOST))
        || au_event_is_ignored(event))
        return 1;
    // Tested after the silent reasons, so an ignored event or one without patterns gives no error
    // at the limit.
    if (autocmd_state.au_nesting_depth >= AU_MAX_NESTING) {
        emsg_show("E218: autocommand nesting too deep");
        return 1;
    }
    if ((autocmd_state.au_no_enter_count > 0 && (event == EVENT_WINENTER || event == EVENT_BUFENTER))
        || (autocmd_state.au_no_leave_count > 0 && (event == EVENT_WINLEAVE || event == EVENT_BUFLEAVE)))
        return 1;
    return 0;
}

// Runs the commands of the walk's matching patterns; TRUE when one matched.
static int run_walk(au_walk_rec *walk, excmd_arg_rec *eap)
{
    walk->pattern = autocmd_state.au_first_patterns[walk->event];
    // The search runs without a stop because the end of this run is not marked until a first match
    // is known.
    au_find_next_pattern(0, walk);
    if (walk->pattern == nullptr)
        return 0;
    walk->next = au_active_walks;
    au_active_walks = walk;
    int32_t saved_cmdbang = vvar_get_number(VV_CMDBANG);
    char_u *saved_cmdarg = nullptr;
    if (eap != nullptr) {
        // The previous v:cmdarg text comes back here and must be handed in again after the run,
        // which also frees the text built for this one.
        saved_cmdarg = vvar_set_cmdarg(eap, nullptr);
        vvar_set_number(VV_CMDBANG, eap->bang);
    }
    // Has to come after the first match and before any command runs: it fixes the present end of
    // the list, so patterns that the commands define are not reached by this walk.
    au_mark_last_from(walk->event, walk->pattern);
    win_clamp_to_buffer_end(1);
    excmd_run_lines(EXRUN_NO_WAIT | EXRUN_VERBOSE_ERRORS | EXRUN_REPEAT, nullptr, au_next_command_line, walk);
    if (eap != nullptr) {
        vvar_set_cmdarg(nullptr, saved_cmdarg);
        vvar_set_number(VV_CMDBANG, saved_cmdbang);
    }
    // The walk record lives in the caller's frame, so it must be out of the list before this
    // returns.
    for (au_walk_rec **w = &au_active_walks; *w != nullptr; w = &(*w)->next)
        if (*w == walk) {
            *w = walk->next;
            break;
        }
    return 1;
}

// Runs one event and returns 1 when a pattern matched, else 0. fname is what patterns are matched
// against, with the buffer's own values used when it is NULL or empty; fname_io, when given, takes
// its place as the "<afile>" name. Old values of the shared state are kept in locals, so nested
// events unwind like a stack.
int au_apply_event(int event, int force, int group, const char_u *fname, const char_u *fname_io,
                   buffer_rec *buf, excmd_arg_rec *eap)
{
    int result = 0;
    // The range test must come first, since event_held_back uses the number as an index;
    // au_event_number returns AU_EVENT_COUNT for an unknown name.
    if (event < 0 || event >= AU_EVENT_COUNT || event_held_back(event, force)) {
        // The buffer is going away whether or not its commands may run, so its buffer-local
        // autocommands are removed even when the event is held back.
        if (event == EVENT_BUFWIPEOUT && buf != nullptr)
            au_remove_buffer_local(buf);
        return 0;
    }

    char_u *saved_afile = autocmd_state.au_afile_name;
    int32_t saved_abuf = autocmd_state.au_abuf_number;
    char_u *saved_amatch = autocmd_state.au_amatch_name;
    int16_t saved_busy = autocmd_state.au_busy;
    int16_t saved_nested = au_nested_allowed;
    buffer_rec *saved_buffer = current_buffer;
    int16_t saved_modified = current_buffer != nullptr ? current_buffer->modified : 0;
    // The commands may wipe the buffer and a new one take its address: the
    // same buffer is the same pointer with no buffer freed, or its number.
    int saved_number = current_buffer != nullptr ? current_buffer->number : 0;
    uint32_t saved_freed = buffer_state.buffer_free_count;

    // "<afile>" is a copy: the commands may free the buffer it names.
    const char_u *afile = fname_io != nullptr ? fname_io
                          : fname != nullptr && *fname != NUL ? fname
                          : buf != nullptr ? buf->display_name : nullptr;
    autocmd_state.au_afile_name = afile != nullptr ? str_dup(afile) : nullptr;
    autocmd_state.au_abuf_number = buf != nullptr ? buf->number : 0;
    // Kept apart because buf may be freed during the run; the number tells afterwards whether a
    // buffer at that address is still the same one.
    const int32_t buf_number = autocmd_state.au_abuf_number;

    char_u *short_name = nullptr;
    char_u *match = nullptr;
    if (fname != nullptr && *fname != NUL) {
        short_name = str_dup(fname);
        // A FileType name such as "cpp" is matched as it stands, while a file name such as
        // "main.c" is made a full path so that patterns with directories can match.
        match = event_matches_plain_name(event) ? str_dup(fname) : path_full_copy(0, fname);
    } else {
        const char_u *value = nullptr;
        if (buf != nullptr) {
            if (event == EVENT_SYNTAX)
                value = buf->p_syntax;
            else if (event == EVENT_FILETYPE)
                value = buf->p_filetype;
            else {
                value = buf->full_name;
                if (buf->short_name != nullptr)
                    short_name = str_dup(buf->short_name);
            }
        }
        match = str_dup(value != nullptr ? value : reinterpret_cast<const char_u *>(""));
    }
    // Only the "<afile>" name and the buffer number have been changed so far, so those two are all
    // that must be undone on this early exit.
    if (match == nullptr) {
        mem_free(short_name);
        mem_free(autocmd_state.au_afile_name);
        autocmd_state.au_afile_name = saved_afile;
        autocmd_state.au_abuf_number = saved_abuf;
        return 0;
    }
    autocmd_state.au_amatch_name = match;

    ++redraw_block_count;
    const char_u *saved_source_name = msg_state.source_context_name;
    int32_t saved_source_line = msg_state.source_context_line;
    msg_state.source_context_name = nullptr;
    msg_state.source_context_line = 0;
    int32_t saved_sid = current_script_id;
    func_call_rec *saved_call = funccall_detach();
    // Only the outermost event saves these. The restore further down tests au_busy after its old
    // value is back, which is the same condition, so save and restore stay paired.
    if (!saved_busy) {
        search_patterns_save();
        redobuf_save();
        buffer_state.filetype_already_set = filestatus_state.buf_reloading;
    }
    autocmd_state.au_busy = 1;
    au_in_filechangedshell = event == EVENT_FILECHANGEDSHELL;
    ++autocmd_state.au_nesting_depth;
    if (event == EVENT_FILETYPE)
        buffer_state.filetype_already_set = 1;

    // Zero-initialised because the first search frees walk.source_name before setting it.
    au_walk_rec walk{};
    walk.group = static_cast<int32_t>(group);
    walk.full_name = match;
    walk.short_name = short_name;
    // Points into match, which therefore has to stay allocated until the run is over.
    walk.tail = path_tail(match);
    walk.event = static_cast<int16_t>(event);
    walk.buffer_number = autocmd_state.au_abuf_number;
    result = run_walk(&walk, eap);
    // Still set when the executor stopped before the end of the walk; a walk that ran out has
    // freed and cleared it already.
    mem_free(walk.source_name);

    --redraw_block_count;
    autocmd_state.au_busy = saved_busy;
    au_in_filechangedshell = 0;
    au_nested_allowed = saved_nested;
    msg_state.source_context_name = saved_source_name;
    msg_state.source_context_line = saved_source_line;
    mem_free(autocmd_state.au_afile_name);
    autocmd_state.au_afile_name = saved_afile;
    autocmd_state.au_abuf_number = saved_abuf;
    autocmd_state.au_amatch_name = saved_amatch;
    current_script_id = saved_sid;
    funccall_reattach(saved_call);
    mem_free(match);
    mem_free(short_name);
    --autocmd_state.au_nesting_depth;
    if (!autocmd_state.au_busy) {
        search_patterns_restore();
        redobuf_restore();
        buffer_state.filetype_already_set = 0;
    }

    // After these events a change made by the commands does not count as a modification: if the
    // flag was 0 before and a command set it, it becomes 0 again. This is done only when the
    // current buffer is still the same one.
    if (current_buffer == saved_buffer && current_buffer != nullptr
        && (saved_freed == buffer_state.buffer_free_count || current_buffer->number == saved_number)
        && (event == EVENT_BUFREADPOST || event == EVENT_BUFWRITEPOST || event == EVENT_FILEAPPENDPOST
            || event == EVENT_JUBLEAVE || event == EVENT_JUBLEAVEPRE)) {
        if (current_buffer->modified != saved_modified)
            statusline_state.title_needs_update = 1;
        current_buffer->modified = saved_modified;
    }
    // Does nothing while an outer event is running, as au_busy has its outer value again. After
    // the outermost event the removed records may be freed.
    au_purge_deleted();
    // The commands may have wiped the buffer out already, which removed its
    // buffer-local autocommands then.
    if (event == EVENT_BUFWIPEOUT && buf != nullptr && buf_exists(buf)
        && buf->number == buf_number)
        au_remove_buffer_local(buf);
    return result;
}

int au_fire_event(int event, int force, const char_u *fname, const char_u *fname_io, buffer_rec *buf)
{
    return au_apply_event(event, force, AU_GROUP_ALL, fname, fname_io, buf, nullptr);
}

int au_fire_event_cmdarg(int event, int force, const char_u *fname, const char_u *fname_io,
                         buffer_rec *buf, excmd_arg_rec *eap)
{
    return au_apply_event(event, force, AU_GROUP_ALL, fname, fname_io, buf, eap);
}

// Lets a caller notice that the commands ended in an abort: *result becomes 0 when something ran
// and the script must now stop. Otherwise *result keeps the value the caller gave it.
int au_fire_event_result(int event, int force, const char_u *fname, const char_u *fname_io,
                         buffer_rec *buf, int16_t *result)
{
    if (*result == 0 && script_must_abort())
        return 0;
    int ran = au_apply_event(event, force, AU_GROUP_ALL, fname, fname_io, buf, nullptr);
    if (ran && script_must_abort())
        *result = 0;
    return ran;
}

// Takes "[group] event[,event] [fname]" and returns 0 for a bad argument or when the script must
// abort. The whole event list is checked before the first event runs, so one unknown name means
// that none of them run.
int au_run_doautocmd(int message, char_u *arg)
{
    int group = au_take_group_argument(&arg);
    if (group == AU_GROUP_ERROR)
        return 0;
    if (*arg == '*') {
        emsg_show("E217: Can't execute autocommands for ALL events");
        return 0;
    }
    char_u *fname = au_skip_event_list(arg, group != AU_GROUP_ALL);
    if (fname == nullptr)
        return 0;
    fname = skip_blanks(fname);
    int nothing_done = 1;
    const char_u *p = arg;
    while (*p != NUL && !is_blank(*p)) {
        int event = au_event_number(p, &p);
        // Forced, so that ":doautocmd" works from inside a command without the nested flag. An
        // empty fname makes au_apply_event use the current buffer's name.
        if (au_apply_event(event, 1, group, fname, nullptr, current_buffer, nullptr))
            nothing_done = 0;
    }
    if (nothing_done && message)
        msg_show("No matching autocommands");
    return !script_must_abort();
}

void au_detect_filetype_if_unset(void)
{
    if (current_buffer == nullptr
        || (current_buffer->p_filetype != nullptr && *current_buffer->p_filetype != NUL))
        return;
    if (au_group_exists(reinterpret_cast<const char_u *>("filetypedetect"))) {
        // A writable array, as au_run_doautocmd takes a char_u pointer that is not const.
        char_u arg[] = "filetypedetect BufRead";
        au_run_doautocmd(0, arg);
    }
    modeline_check_buffer(0);
}

void ex_doautoall(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    // Buffers that the commands create meanwhile are not walked: a command
    // that makes one in each buffer would make the walk endless.
    int last_number = buffer_state.buffer_list_tail != nullptr ? buffer_state.buffer_list_tail->number : 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        // Only buffers with a block file in their line store are visited.
        if (buf->line_store.block_file == nullptr || buf->number > last_number)
            continue;
        au_save_rec save;
        au_switch_to_buffer(&save, buf);
        int ok = au_run_doautocmd(0, arg);
        modeline_check_buffer(0);
        au_switch_back(&save);
        ui_poll_interrupt();
        // buf->next is read right after this, so the loop must end when the commands have removed
        // buf.
        if (!ok || !buf_exists(buf) || interrupt_flag)
            break;
    }
    cursor_clamp();
}

// Makes buf current, through a window that already shows it if there is one, the current window
// being preferred. Otherwise the current window is borrowed, and its cursor and top line are
// saved. A NULL saved_window tells au_switch_back that the second way was taken.
void au_switch_to_buffer(au_save_rec *save, buffer_rec *buf)
{
    save->new_buffer = buf;
    window_rec *win = nullptr;
    if (current_window != nullptr && current_window->buffer == buf)
        win = current_window;
    else
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
            if (wp->buffer == buf) {
                win = wp;
                break;
            }
    if (win != nullptr) {
        save->saved_window = current_window;
        current_window = win;
        save->saved_buffer = win->buffer;
        save->new_window = win;
    } else {
        save->saved_window = nullptr;
        save->saved_buffer = current_buffer;
        save->new_window = current_window;
        // window_count has to follow each change of a window's buffer, so the old buffer loses one
        // and buf gains one.
        --current_buffer->window_count;
        win_set_buffer(current_window, buf);
        ++buf->window_count;
        save->saved_cursor = current_window->cursor;
        current_window->cursor = pos_rec{1, 0, 0};
        save->saved_topline = current_window->topline;
        current_window->topline = 1;
        save->saved_topfill = current_window->topfill;
        current_window->topfill = 0;
    }
    current_buffer = buf;
}

// Shows buf in the current window again in place of what it shows now.
static void show_in_current_window(buffer_rec *buf)
{
    if (current_window->buffer == buf)
        return;
    // The buffer shown now may have been wiped out by the commands, so its counter is touched only
    // when it still exists and is above 0.
    if (buf_exists(current_window->buffer) && current_window->buffer->window_count > 0)
        --current_window->buffer->window_count;
    win_set_buffer(current_window, buf);
    ++buf->window_count;
}

void au_switch_back(au_save_rec *save)
{
    if (save->saved_window != nullptr) {
        // When the old window was closed meanwhile there is nothing to go back to, and the present
        // window and buffer stay current.
        if (!win_pointer_valid(save->saved_window))
            return;
        // The commands may have put another buffer into the window that was used; the one it
        // showed before is put back if it still exists and has a block file.
        if (current_window == save->new_window && buf_exists(save->saved_buffer)
            && save->saved_buffer->line_store.block_file != nullptr)
            show_in_current_window(save->saved_buffer);
        current_window = save->saved_window;
        current_buffer = current_window->buffer;
        return;
    }
    if (!buf_exists(save->saved_buffer) || save->saved_buffer->line_store.block_file == nullptr)
        return;
    show_in_current_window(save->saved_buffer);
    current_buffer = save->saved_buffer;
    current_window->cursor = save->saved_cursor;
    // The commands may have deleted lines, so the saved cursor can lie past the end.
    cursor_clamp();
    // What the autocommands found out about the window's rows was about
    // the buffer they borrowed it for.
    linenr_t last = current_buffer->line_store.line_count;
    if (save->saved_topline > last)
        view_set_topline_win(current_window, last, 0);
    else
        view_set_topline_win(current_window, save->saved_topline, save->saved_topfill);
}

int au_has_cursorhold(void)
{
    // Tests the head of the list alone, so patterns removed but not yet purged still count as
    // present.
    return autocmd_state.au_first_patterns[mode_for_mapping() == 0x101 ? static_cast<int>(EVENT_CURSORHOLD) : static_cast<int>(EVENT_CURSORHOLDI)] != nullptr;
}

int au_cursorhold_wanted(void)
{
    int state = mode_for_mapping();
    return !normal_state.cursorhold_done && au_has_cursorhold() && !register_state.recording_active
           && (state == 0x101 || (state & 0x10));
}

int au_has_cursormoved(void)
{
    return autocmd_state.au_first_patterns[EVENT_CURSORMOVED] != nullptr;
}

int au_has_cursormoved_insert(void)
{
    return autocmd_state.au_first_patterns[EVENT_CURSORMOVEDI] != nullptr;
}

// Tells whether an event would find a pattern for this file name or buffer, without running
// anything. Patterns of all groups count, and 'eventignore' is not looked at.
int fname_matches_pattern(int event, const char_u *short_name, buffer_rec *buf)
{
    char_u *full = path_full_copy(0, short_name);
    if (full == nullptr)
        return 0;
    const char_u *tail = path_tail(short_name);
    int found = 0;
    int number = buf != nullptr ? buf->number : 0;
    for (au_pattern_rec *ap = au_next_for_buffer(event, autocmd_state.au_first_patterns[event], number);
         ap != nullptr && !found; ap = au_next_for_buffer(event, ap->next, number)) {
        if (ap->pattern == nullptr || ap->commands == nullptr)
            continue;
        if (ap->regprog == nullptr)
            found = buf != nullptr && ap->buffer_number == buf->number;
        else
            found = fname_matches_regprog(ap->allow_dirs, nullptr, ap->regprog, full, short_name, tail);
    }
    mem_free(full);
    return found;
}

void au_remove_buffer_local(buffer_rec *buf)
{
    // A running walk with this number would go on looking for the buffer's patterns; 0 leaves it
    // with file patterns alone.
    for (au_walk_rec *walk = au_active_walks; walk != nullptr; walk = walk->next)
        if (walk->buffer_number == buf->number)
            walk->buffer_number = 0;
    // by event, each in the order of definition (the list has the newest first)
    for (int event = 0; event < AU_EVENT_COUNT && buf->au_first_local != nullptr; ++event) {
        // Starts at the oldest entry and goes back through local_prev, which gives the order of
        // definition.
        au_pattern_rec *ap = buf->au_first_local;
        while (ap->local_next != nullptr)
            ap = ap->local_next;
        for (au_pattern_rec *prev; ap != nullptr; ap = prev) {
            // Read before the removal, because au_remove_pattern clears both links of the record.
            prev = ap->local_prev;
            assert(ap->pattern != nullptr && ap->buffer_number == buf->number);
            if (ap->event != event)
                continue;
            au_remove_pattern(ap);
            if (p_verbose >= 6) {
                verbose_begin();
                msg_show_fmt("auto-removing autocommand: %s <buffer=%d>", au_event_name(event), buf->number);
                verbose_end();
            }
        }
    }
    au_purge_deleted();
}
