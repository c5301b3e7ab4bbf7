// Sourcing scripts: the sourced-file line getter (continuation lines, line
// ends, ":finish"), the table of script names that gives each file its
// script id, searching 'runtimepath', and ":source", ":runtime",
// ":scriptnames", ":scriptencoding" and ":finish".
#include "excmd/source.h"
#include "script/debugger.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <strings.h>

#include "core/filename.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/input.h"
#include "editing/typeahead.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "platform/os_entry.h"
#include "script/condloop.h"
#include "script/except.h"
#include "script/funcs.h"
#include "script/let.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "script/vars.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Growth step of the line being read, and the room kept free before a read.
constexpr int SOURCE_LINE_GROW = 250;
constexpr int SOURCE_LINE_MIN_FREE = 120;
// The most bytes read between two looks for CTRL-C.
constexpr size_t SOURCE_READ_MOST = static_cast<size_t>(1) << 20;
// Room for a directory of 'runtimepath' and the names searched in it.
constexpr int RUNTIME_NAME_MAX = 256;

// The state of one file being sourced: the cookie of source_next_line.
struct source_cookie_rec {
    FILE *file;
    char_u *next_line;       // read ahead while looking for continuation lines
    int16_t finished;        // ":finish" was executed
    // The block stack of the run whose ":finish" finished the file: a run
    // other than that one (":execute" held the ":finish") takes it up.
    const void *finished_by;
    int16_t line_format;     // -1 not known, 0 LF, 1 CR LF
    int16_t separator_warned;
    int32_t next_breakpoint;
    const char_u *file_name;
    int32_t breakpoint_tick;
    int32_t nesting_level;
};

// Full names of the sourced files; the script id is the index + 1.
static grow_array_rec script_names = {0, 0, sizeof(char_u *), 20, nullptr};
static int script_last_id;
// Files being sourced, nested.
static int source_depth;

int16_t secure_level;

const char_u *script_name_of_id(int id)
{
    switch (id) {
    case -1: return U("modeline");
    case -2: return U("--cmd argument");
    case -3: return U("-c argument");
    case -4: return U("environment variable");
    case -5: return U("error handler");
    default: break;
    }
    if (id <= 0 || id > script_names.count)
        return nullptr;
    return static_cast<char_u **>(script_names.data)[id - 1];
}

// A sourced file's name with its id, filed in script_name_index by name.
struct script_name_rec {
    int32_t id;
    char_u name[1];   // the full name, allocated to its length
};
static hash_table_rec script_name_index;
static int script_name_index_ready;

// The id of the file named full, or a new one; 0 when the table is full
// (out of memory).
static int script_id_of(const char_u *full)
{
    if (!script_name_index_ready) {
        hash_setup(&script_name_index);
        script_name_index_ready = 1;
    }
    hash_item_rec *hi = hash_find_key(&script_name_index, full);
    if (!hash_item_is_empty(hi))
        return reinterpret_cast<script_name_rec *>(hi->key - offsetof(script_name_rec, name))->id;
    size_t len = std::strlen(reinterpret_cast<const char *>(full));
    auto *rec = static_cast<script_name_rec *>(lalloc(mem_size_add(sizeof(script_name_rec), len), 1));
    if (rec == nullptr || script_last_id == INT32_MAX
        || !grow_array_reserve(script_last_id + 1 - script_names.count, &script_names)) {
        mem_free(rec);
        return 0;
    }
    std::memcpy(rec->name, full, len + 1);
    rec->id = script_last_id + 1;
    if (!hash_add(&script_name_index, rec->name)) {
        mem_free(rec);
        return 0;
    }
    ++script_last_id;
    char_u **names = static_cast<char_u **>(script_names.data);
    while (script_names.count < script_last_id)
        names[script_names.count++] = nullptr;
    names[script_last_id - 1] = rec->name;
    script_vars_grow(script_last_id);
    JUB_ASSERT(rec->id == script_last_id);
    return script_last_id;
}

// Makes room for at least need more bytes after len in *buf (*size bytes);
// 0 when memory is out. The room grows by SOURCE_LINE_GROW at first, then
// by half of what it has, so that a line of megabytes is copied a few
// times, not once for every 250 of its bytes.
static int line_room(char_u **buf, size_t *size, size_t len, size_t need)
{
    if (*size - len >= need)
        return 1;
    size_t step = *size / 2 > SOURCE_LINE_GROW ? *size / 2 : SOURCE_LINE_GROW;
    size_t grown = *size + (need > step ? need : step);
    if (grown > UINT32_MAX || grown < *size)
        return 0;
    char_u *bigger = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(grown)));
    if (bigger == nullptr)
        return 0;
    if (*buf != nullptr)
        std::memcpy(bigger, *buf, len + 1);
    mem_free(*buf);
    *buf = bigger;
    *size = grown;
    return 1;
}

// Reads as fgets() does, up to a line feed (kept) or room - 1 bytes, and
// ends the text with a NUL; a NUL byte in the file is taken as a line feed
// inside the line, as in line text, and the rest of the line is kept.
// Returns the count of bytes read, 0 at the end of the file.
static size_t source_read_bytes(char *p, size_t room, FILE *file)
{
    size_t n = 0;
    int c = 0;
    while (n + 1 < room && c != '\n' && (c = std::getc(file)) != EOF)
        p[n++] = c == 0 ? '\n' : static_cast<char>(c);
    p[n] = '\0';
    return n;
}

// Reads one physical line: a new string without its line end (a line feed
// escaped by an odd number of CTRL-V stays and the next line is joined), or
// NULL at the end of the file.
static char_u *source_read_one_line(source_cookie_rec *sp)
{
    char_u *buf = nullptr;
    size_t size = 0;
    size_t len = 0;
    int ended = 0;   // a line end or the end-of-file mark was seen
    ++msg_state.source_context_line;
    for (;;) {
        if (!line_room(&buf, &size, len, SOURCE_LINE_MIN_FREE))
            break;
        char *p = reinterpret_cast<char *>(buf) + len;
        // a line of megabytes is read a megabyte at a time, looking for
        // CTRL-C (and the deadly signals) in between; the lines stop at
        // CTRL-C where every line does, before the next command
        size_t room = size - len;
        if (room > SOURCE_READ_MOST)
            room = SOURCE_READ_MOST;
        size_t got = source_read_bytes(p, room, sp->file);
        if (got == 0) {
            buf[len] = '\0';
            break;
        }
        len += got;
        break_check_bytes(got);
        if (sp->line_format == 1) {
            // a CTRL-Z alone or after a line feed marks the end of the file
            if ((len == 1 && buf[0] == 0x1a) || (len >= 2 && buf[len - 1] == 0x1a && buf[len - 2] == '\n')) {
                buf[--len] = '\0';
                ended = 1;
                break;
            }
        }
        if (len == 0 || buf[len - 1] != '\n')
            continue;   // the buffer was full: read on
        ended = 1;
        if (sp->line_format == -1)
            sp->line_format = static_cast<int16_t>(len >= 2 && buf[len - 2] == '\r' ? 1 : 0);
        if (sp->line_format == 1) {
            if (len >= 2 && buf[len - 2] == '\r') {
                buf[len - 2] = '\n';
                buf[--len] = '\0';
            } else {
                if (!sp->separator_warned) {
                    sp->separator_warned = 1;
                    msg_show_source_context(hl_attr_warning);
                    // A message line of its own, in the warning colour: the
                    // output of the lines that follow goes below it.
                    msg_show_attr(hl_attr_warning, U("W15: Warning: Wrong line separator, ^M may be missing"));
                }
                sp->line_format = 0;
            }
        }
        size_t ctrl_v = 0;
        while (ctrl_v + 1 < len && buf[len - 2 - ctrl_v] == 0x16)   // CTRL-V
            ++ctrl_v;
        if (ctrl_v % 2 == 1) {
            // the line feed is escaped: it stays and the next line joins
            ++msg_state.source_context_line;
            continue;
        }
        buf[--len] = '\0';
        break;
    }
    ui_poll_interrupt();
    if (buf == nullptr || (len == 0 && !ended)) {
        --msg_state.source_context_line;   // no line there: the count stays at the last one
        mem_free(buf);
        return nullptr;
    }
    return buf;
}

char_u *source_next_line(int, void *cookie, int)
{
    source_cookie_rec *sp = static_cast<source_cookie_rec *>(cookie);
    if (sp->finished)
        return nullptr;
    char_u *line;
    if (sp->next_line != nullptr) {
        line = sp->next_line;
        sp->next_line = nullptr;
        ++msg_state.source_context_line;
    } else {
        line = source_read_one_line(sp);
    }
    if (line == nullptr || std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'C') != nullptr) {
        if (line != nullptr)
            debug_line_reached(1, sp->file_name, &sp->next_breakpoint, &sp->breakpoint_tick,
                               msg_state.source_context_line);
        return line;
    }
    // Join the lines whose first non-blank is a backslash. The joined line
    // grows by half again when it is full: many continuation lines are not
    // each a copy of all before them.
    --msg_state.source_context_line;
    size_t len = std::strlen(reinterpret_cast<char *>(line));
    size_t cap = len + 1;   // (the line read may have more: it is not known)
    for (;;) {
        sp->next_line = source_read_one_line(sp);
        if (sp->next_line == nullptr) {
            ++msg_state.source_context_line;   // nothing read ahead: the count is this line's
            break;
        }
        const char_u *p = skip_blanks(sp->next_line);
        if (*p != '\\')
            break;
        size_t b = std::strlen(reinterpret_cast<const char *>(p + 1));
        if (cap - len <= b) {
            size_t grown = len + b + 1;
            grown += grown / 2;
            char_u *joined = static_cast<char_u *>(mem_alloc(grown));
            if (joined == nullptr)
                break;
            std::memcpy(joined, line, len);
            mem_free(line);
            line = joined;
            cap = grown;
        }
        std::memcpy(line + len, p + 1, b + 1);
        len += b;
        mem_free(sp->next_line);
        sp->next_line = nullptr;
    }
    debug_line_reached(1, sp->file_name, &sp->next_breakpoint, &sp->breakpoint_tick, msg_state.source_context_line);
    return line;
}

const char_u *source_peek_line(void *cookie)
{
    source_cookie_rec *sp = static_cast<source_cookie_rec *>(cookie);
    if (sp->finished)
        return nullptr;
    if (sp->next_line == nullptr) {
        // Taking the line read ahead counts it, as its reading did.
        sp->next_line = source_read_one_line(sp);
        if (sp->next_line != nullptr)
            --msg_state.source_context_line;
    }
    return sp->next_line;
}

int16_t *source_finished_flag(excmd_line_getter getter, void *cookie)
{
    getter = excmd_real_getter(getter, &cookie);
    return getter == source_next_line ? &static_cast<source_cookie_rec *>(cookie)->finished : nullptr;
}

// The cookie of the sourced file eap's line comes from, or NULL.
static source_cookie_rec *source_cookie_of(excmd_arg_rec *eap)
{
    void *cookie = eap->getter_cookie;
    excmd_line_getter getter = excmd_real_getter(reinterpret_cast<excmd_line_getter>(eap->line_getter), &cookie);
    return getter == source_next_line ? static_cast<source_cookie_rec *>(cookie) : nullptr;
}

void source_debug_fields(void *cookie, const char_u **name, linenr_t **next_bp, int32_t **tick)
{
    source_cookie_rec *sp = static_cast<source_cookie_rec *>(cookie);
    *name = sp->file_name;
    *next_bp = &sp->next_breakpoint;
    *tick = &sp->breakpoint_tick;
}

void source_finish(excmd_arg_rec *eap, int reanimate)
{
    source_cookie_rec *sp = source_cookie_of(eap);
    if (sp == nullptr)
        return;
    if (reanimate)
        sp->finished = 0;
    // Inside a ":try" whose ":finally" has not started, the finish waits
    // for the ":endtry"; the file goes on at the ":finally".
    auto *cs = static_cast<cond_stack_rec *>(eap->cond_stack);
    int idx = cs != nullptr ? cond_stack_unwind(cs, 0, 1) : -1;
    if (idx >= 0 && (cs->flags[idx] & cond_try) && !(cs->flags[idx] & cond_finally_seen)) {
        cs->pending[idx] = pend_finish;
        exc_report_pending(0, pend_finish, nullptr);
    } else {
        sp->finished = 1;
        sp->finished_by = cs;
    }
}

int source_finish_taken_up(excmd_line_getter getter, void *cookie, void *cond_stack)
{
    excmd_line_getter real = excmd_real_getter(getter, &cookie);
    if (real != source_next_line)
        return 0;
    source_cookie_rec *sp = static_cast<source_cookie_rec *>(cookie);
    if (!sp->finished || sp->finished_by == cond_stack)
        return sp->finished;
    excmd_arg_rec ea{};
    ea.line_getter = reinterpret_cast<void *>(real);
    ea.getter_cookie = sp;
    ea.cond_stack = cond_stack;
    source_finish(&ea, 1);
    return sp->finished;
}

int source_file_run(int check_other, int init_file_kind, const char_u *name)
{
    char_u *expanded = env_expand_vars_copy(name);
    if (expanded == nullptr)
        return 0;
    int r = source_file_as_named(check_other, init_file_kind, expanded, name);
    mem_free(expanded);
    return r;
}

int source_file_as_named(int check_other, int init_file_kind, const char_u *path, const char_u *name)
{
    char_u *full = path_full_copy(1, path);
    if (full == nullptr)
        return 0;
    if (os_is_directory(full)) {
        msg_show_fmt("Cannot source a directory: \"%s\"", reinterpret_cast<const char *>(name));
        mem_free(full);
        return 0;
    }
    au_fire_event(EVENT_SOURCEPRE, 0, full, full, current_buffer);
    FILE *file = std::fopen(reinterpret_cast<char *>(full), "rb");
    if (file == nullptr && check_other) {
        char_u *tail = path_tail(full);
        if ((*tail == '.' || *tail == '_')
            && (strcasecmp(reinterpret_cast<char *>(tail) + 1, "jubrc") == 0 || strcasecmp(reinterpret_cast<char *>(tail) + 1, "gjubrc") == 0
                || strcasecmp(reinterpret_cast<char *>(tail) + 1, "exrc") == 0)) {
            *tail = *tail == '.' ? '_' : '.';
            file = std::fopen(reinterpret_cast<char *>(full), "rb");
        }
    }
    if (file == nullptr) {
        if (p_verbose > 0) {
            if (msg_state.source_context_name != nullptr)
                msg_show_verbose_fmt("line %ld: could not source \"%s\"", static_cast<long>(msg_state.source_context_line),
                             reinterpret_cast<const char *>(name));
            else
                msg_show_verbose_fmt("could not source \"%s\"", reinterpret_cast<const char *>(name));
        }
        mem_free(full);
        return 0;
    }
    if (p_verbose > 1) {
        if (msg_state.source_context_name != nullptr)
            msg_show_verbose_fmt("line %ld: sourcing \"%s\"", static_cast<long>(msg_state.source_context_line),
                         reinterpret_cast<char *>(full));
        else
            msg_show_verbose_fmt("sourcing \"%s\"", reinterpret_cast<char *>(full));
    }
    if (init_file_kind == 1)
        opt_nocompatible_for_init_file(full, U("MYJUBRC"));
    else if (init_file_kind == 2)
        opt_nocompatible_for_init_file(full, U("MYGJUBRC"));

    source_cookie_rec cookie{};
    cookie.file = file;
    cookie.line_format = static_cast<int16_t>(opt_global.p_ffs == nullptr || *opt_global.p_ffs == '\0' ? 1 : -1);
    cookie.file_name = full;
    cookie.nesting_level = excmd_state.excmd_loop_depth;
    cookie.next_breakpoint = breakpoint_next_line(1, full, 0);
    cookie.breakpoint_tick = debugger_state.debug_tick;

    const char_u *saved_name = msg_state.source_context_name;
    int32_t saved_line = msg_state.source_context_line;
    int32_t saved_sid = current_script_id;
    // The script's lines run outside any function: its variables are
    // global ones even when a function sources it.
    func_call_rec *saved_call = funccall_detach();
    msg_state.source_context_name = full;
    msg_state.source_context_line = 0;
    int id = script_id_of(full);
    int stepping_in = debugger_state.debug_break_level > excmd_state.excmd_nest_depth;
    if (id > 0) {
        current_script_id = static_cast<int32_t>(id);
        ++source_depth;
        excmd_run_lines(EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT | EXRUN_REPEAT, nullptr, source_next_line, &cookie);
        --source_depth;
        if (interrupt_flag)
            emsg_show("Interrupted");
    }
    // "finish" typed at the debug prompt inside this file: the debugger also
    // stops at the first command of the next file sourced at this level.
    if (stepping_in && debugger_state.debug_break_level == excmd_state.excmd_nest_depth)
        ++debugger_state.debug_break_level;
    msg_state.source_context_name = saved_name;
    msg_state.source_context_line = saved_line;
    current_script_id = saved_sid;
    funccall_reattach(saved_call);
    if (p_verbose > 1) {
        msg_show_verbose_fmt("finished sourcing %s", reinterpret_cast<char *>(full));
        if (saved_name != nullptr)
            msg_show_verbose_fmt("continuing in %s", reinterpret_cast<const char *>(saved_name));
    }
    std::fclose(file);
    mem_free(cookie.next_line);
    mem_free(full);
    return 1;
}

int script_or_function_running(void)
{
    JUB_ASSERT(source_depth >= 0 && func_call_depth >= 0);
    return source_depth > 0 || func_call_depth > 0;
}

int runtime_search(int all, void *cookie, void (*callback)(const char_u *, void *), const char_u *names)
{
    char_u *rtp = str_dup(opt_global.p_rtp != nullptr ? opt_global.p_rtp : U(""));
    char_u *buf = static_cast<char_u *>(mem_alloc(RUNTIME_NAME_MAX));
    int found = 0;
    if (rtp == nullptr || buf == nullptr) {
        mem_free(rtp);
        mem_free(buf);
        return 0;
    }
    if (p_verbose > 1)
        msg_show_verbose_fmt("Searching for \"%s\" in \"%s\"", reinterpret_cast<const char *>(names),
                     reinterpret_cast<char *>(rtp));
    char_u *rp = rtp;
    while (*rp != '\0' && (all || !found)) {
        opt_copy_part(RUNTIME_NAME_MAX, ",", buf, &rp);
        size_t dir_len = std::strlen(reinterpret_cast<char *>(buf));
        if (dir_len + 1 + std::strlen(reinterpret_cast<const char *>(names)) + 1 >= RUNTIME_NAME_MAX)
            continue;
        if (dir_len > 0 && buf[dir_len - 1] != '/')
            buf[dir_len++] = '/';
        const char_u *np = names;
        while (*np != '\0' && (all || !found)) {
            size_t n = 0;
            while (np[n] != '\0' && np[n] != ' ' && np[n] != '\t')
                ++n;
            std::memcpy(buf + dir_len, np, n);
            buf[dir_len + n] = '\0';
            np = skip_blanks(np + n);
            if (p_verbose > 2)
                msg_show_verbose_fmt("Searching for \"%s\"", reinterpret_cast<char *>(buf));
            char_u **files = nullptr;
            int count = 0;
            char_u *pat = buf;
            if (wild_expand_generic(1, WILD_FILES, &files, &count, &pat) && count > 0) {
                for (int i = 0; i < count; ++i) {
                    callback(files[i], cookie);
                    found = 1;
                    if (!all)
                        break;
                }
                wild_free_names(count, files);
            }
        }
    }
    mem_free(rtp);
    mem_free(buf);
    if (p_verbose > 0 && !found)
        msg_show_verbose_fmt("not found in 'runtimepath': \"%s\"", reinterpret_cast<const char *>(names));
    return found;
}

static void source_callback(const char_u *name, void *) { source_file_run(0, 0, name); }

int runtime_find_and_source(int all, const char_u *names)
{
    return runtime_search(all, nullptr, source_callback, names);
}

int source_runtime(const char_u *name, int all) { return runtime_find_and_source(all, name); }

static void source_named(excmd_arg_rec *eap);

// ":source file": its lines as Ex commands. ("source!" reads Normal-mode
// commands, which come with the key input.)
void ex_source(excmd_arg_rec *eap)
{
    if (cmdmod.browse) {
        // the file dialog picks the script; cancelling it does nothing
        char_u *chosen = dialog_browse_file(0, current_buffer,
                                            reinterpret_cast<const char_u *>(
                                                "Jub macro files (*.jub)\t*.jub\nAll Files (*.*)\t*.*\n"),
                                            nullptr, nullptr, eap->arg,
                                            reinterpret_cast<const char_u *>("Source Jub script"));
        if (chosen == nullptr)
            return;
        char_u *typed = eap->arg;
        eap->arg = chosen;
        cmdmod.browse = 0;
        source_named(eap);
        eap->arg = typed;
        mem_free(chosen);
        return;
    }
    source_named(eap);
}

// ":source" of the named file once the name is known.
static void source_named(excmd_arg_rec *eap)
{
    if (*eap->arg == '\0') {
        eap->error_message = "E471: Argument required";
        return;
    }
    if (eap->bang) {
        // the file's bytes are typed keys: read at once while a command
        // repeats over lines, buffers or windows, more commands follow on
        // the line or a conditional or loop is open (the lines after it
        // run before the keys would be read), else after this command
        script_input_open(eap->arg, msg_state.global_cmd_busy || excmd_state.listcmd_busy
                                        || eap->next_command != nullptr || excmd_blocks_active());
        return;
    }
    // (the argument is expanded already: "$" and "~" left in it are
    // parts of the file's name)
    if (!source_file_as_named(0, 0, eap->arg, eap->arg))
        emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(eap->arg));
}

void ex_runtime(excmd_arg_rec *eap) { runtime_find_and_source(eap->bang, eap->arg); }

void ex_options(excmd_arg_rec *)
{
    const char_u *name = reinterpret_cast<const char_u *>("$JUBRUNTIME/optwin.jub");
    if (!source_file_run(0, 0, name))
        emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(name));
}

// ":compiler name" sources the compiler scripts of that name with
// "CompilerSet" setting options locally (globally with "!"); the name the
// script sets in "current_compiler" becomes "b:current_compiler", and the
// global one keeps its value unless "!" was given.
void ex_compiler(excmd_arg_rec *eap)
{
    if (*eap->arg == '\0') {
        excmd_run_string(reinterpret_cast<const char_u *>("echo globpath(&rtp, 'compiler/*.jub')"));
        return;
    }
    size_t len = std::strlen(reinterpret_cast<char *>(eap->arg)) + 14;
    auto *path = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len), 1));
    if (path == nullptr)
        return;
    const char_u *global_name = reinterpret_cast<const char_u *>("g:current_compiler");
    tv_rec saved{};
    int had_saved = 0;
    if (eap->bang) {
        excmd_run_string(reinterpret_cast<const char_u *>("command -nargs=* CompilerSet set <args>"));
    } else {
        dict_item_rec *di = var_lookup(global_name, nullptr);
        if (di != nullptr) {
            copy_tv(&di->value, &saved);
            had_saved = 1;
        }
        excmd_run_string(reinterpret_cast<const char_u *>("command -nargs=* CompilerSet setlocal <args>"));
    }
    var_delete_by_name(global_name, 1);
    var_delete_by_name(reinterpret_cast<const char_u *>("b:current_compiler"), 1);
    std::snprintf(reinterpret_cast<char *>(path), len, "compiler/%s.jub", reinterpret_cast<char *>(eap->arg));
    if (!runtime_find_and_source(1, path))
        emsg_show_str("E666: compiler not supported: %s", reinterpret_cast<const char *>(eap->arg));
    mem_free(path);
    excmd_run_string(reinterpret_cast<const char_u *>(":delcommand CompilerSet"));
    dict_item_rec *di = var_lookup(global_name, nullptr);
    if (di != nullptr) {
        tv_rec copy{};
        copy_tv(&di->value, &copy);
        set_var(reinterpret_cast<const char_u *>("b:current_compiler"), &copy, 1);
        clear_tv(&copy);
    }
    if (!eap->bang) {
        if (had_saved) {
            set_var(global_name, &saved, 1);
            clear_tv(&saved);
        } else {
            var_delete_by_name(global_name, 1);
        }
    }
}

void ex_scriptnames(excmd_arg_rec *)
{
    char_u **names = static_cast<char_u **>(script_names.data);
    for (int i = 0; i < script_names.count && !interrupt_flag; ++i) {
        if (names[i] == nullptr)
            continue;
        msg_put_char('\n');
        char num[16];
        std::snprintf(num, sizeof num, "%3d: ", i + 1);
        msg_put_str(num);
        msg_put_path_home(names[i]);
        ui_poll_interrupt();
    }
}

void ex_scriptencoding(excmd_arg_rec *) {}

void ex_finish(excmd_arg_rec *eap)
{
    if (source_cookie_of(eap) == nullptr) {
        eap->error_message = "E168: :finish used outside of a sourced file";
        return;
    }
    source_finish(eap, 0);
}
