// The built-in grep (":jubgrep", and ":grep" when 'grepprg' is "internal")
// searching files with the editor's own patterns, and ":helpgrep"
// searching the help files along 'runtimepath'.
#include "excmd/quickfix.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/input.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "excmd/cmdtable.h"
#include "excmd/tags.h"
#include "pattern/regexp.h"
#include "platform/os_services.h"
#include "script/funcs.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/fileread.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }
static const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }

// Bytes of one entry of 'runtimepath' and of one line of a help file.
constexpr int QF_RTP_PART_SIZE = 256;
constexpr int QF_HELP_LINE_SIZE = 1025;
// Matches wanted when no count is given.
constexpr int32_t QF_ALL_MATCHES = 0x7FFFFFFF;

// ---- :jubgrep ----

// Splits the argument of :jubgrep: the pattern (NUL-terminated in place)
// and its flags ('g' and 'j' bits in *flags). The text after them, or NULL
// after E682.
static char_u *qf_grep_pattern_split(char_u *arg, char_u **pattern, int *flags)
{
    *flags = 0;
    if (char_is_ident(*arg)) {
        *pattern = arg;
        char_u *p = arg;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        if (*p != '\0')
            *p++ = '\0';
        return p;
    }
    int delim = *arg;
    *pattern = arg + 1;
    char_u *p = regex_skip_pattern(arg + 1, delim, 1, nullptr);
    if (*p != delim || delim == '\0') {
        emsg_show("E682: Invalid search pattern or delimiter");
        return nullptr;
    }
    *p++ = '\0';
    for (; *p == 'g' || *p == 'j'; ++p)
        *flags |= *p == 'g' ? 1 : 2;
    return p;
}

// A scratch buffer holding the file's text, or NULL when it cannot be read.
static buffer_rec *qf_scratch_load(const char_u *fname)
{
    buffer_rec *buf = buf_find_or_create(nullptr, nullptr, 1, BLN_DUMMY);
    if (buf == nullptr)
        return nullptr;
    char_u *full = buf_full_path_of(fname);
    buffer_rec *save_buf = current_buffer;
    window_rec *win = current_window;
    buffer_rec *save_win_buf = win->buffer;
    pos_rec cursor = win->cursor;
    linenr_t topline = win->topline;
    int32_t save_mls = opt_global.p_mls;
    opt_global.p_mls = 0;
    current_buffer = buf;
    win_set_buffer(win, buf);
    // The read's autocommands (BufReadCmd) run in the borrowed window: they
    // may not free what is borrowed nor show another buffer in it.
    buf_hold_borrowed(buf, save_buf, win);
    int ok = ml_create(buf)
             && file_read_into_buffer(0, 0, MAXLNUM, nullptr, READ_NEW | READ_DUMMY, fname,
                                      full != nullptr ? full : fname) == OK;
    buf_let_go_borrowed(buf, save_buf, win);
    current_buffer = save_buf;
    win_set_buffer(win, save_win_buf);
    win->cursor = cursor;
    win->topline = topline;
    opt_global.p_mls = save_mls;
    mem_free(full);
    if (!ok || interrupt_flag || (buf->flags & (BF_NEW | BF_READ_INTERRUPTED))) {
        buf_wipe_out(buf, 0);
        return nullptr;
    }
    return buf;
}

// Wipes a scratch buffer.
static void qf_scratch_wipe(buffer_rec *buf)
{
    if (buf_exists(buf) && buf != current_buffer)
        buf_wipe_out(buf, 0);
}

// The loaded buffer of the file, or NULL.
static buffer_rec *loaded_buffer_of(const char_u *fname)
{
    char_u *full = buf_full_path_of(fname);
    buffer_rec *buf = full != nullptr ? buf_find_by_full_name(full) : nullptr;
    mem_free(full);
    return buf != nullptr && buf->line_store.block_file != nullptr ? buf : nullptr;
}

// The text an entry keeps of its line: the whole line when it is no
// longer than a message can show, else the text from the match's start
// column up to `until` (where the next match in the line starts, or the
// line's end), at most a message long; so many matches in one long line
// keep no more of it together than the line itself. Allocated; NULL when
// out of memory.
static char_u *entry_text(const char_u *line, size_t len, colnr_t col, size_t until)
{
    constexpr size_t most = QF_LINE_SIZE - 1;
    if (len <= most)
        return str_dup_len(len, line);
    size_t from = static_cast<size_t>(col) < len ? static_cast<size_t>(col) : len;
    size_t to = until > from && until < len ? until : len;
    return str_dup_len(to - from < most ? to - from : most, line + from);
}

// A match whose entry waits for the next match of its line (which ends
// the text it keeps of a long line).
struct grep_match_rec {
    linenr_t lnum;   // 0: none waiting
    colnr_t col;
    colnr_t len;     // of line lnum, or -1 when not measured
};

// Adds the entry of the waiting match m in the file fname, its text
// ending at column `until` when the next match is in the same line; FALSE
// when it could not be added. *fnum is the file's buffer number, found at
// its first entry (-1 before).
static int add_match_entry(qf_stack_rec *qs, qf_entry_rec **last, buffer_rec *buf, const char_u *fname,
                           int *fnum, grep_match_rec *m, linenr_t next_lnum, colnr_t until)
{
    if (m->lnum == 0)
        return 1;
    if (*fnum < 0)
        *fnum = qf_buffer_number_for_file(nullptr, fname);
    const char_u *line = ml_get(buf, m->lnum, 0);
    size_t len = m->len >= 0 ? static_cast<size_t>(m->len) : std::strlen(C(line));
    char_u *text = entry_text(line, len, m->col, next_lnum == m->lnum ? static_cast<size_t>(until) : len);
    int ok = text != nullptr
             && qf_entry_append(qs, last, nullptr, nullptr, text, 0, nullptr, 0, 0, 1, m->lnum, m->col + 1);
    mem_free(text);
    if (ok)
        (*last)->bufnr = static_cast<int32_t>(*fnum);
    m->lnum = 0;
    return ok;
}

// Searches the buffer's lines and adds an entry per match; FALSE when an
// entry could not be added.
static int search_buffer(qf_stack_rec *qs, qf_entry_rec **last, buffer_rec *buf, const char_u *fname,
                         regmmatch_rec *rmm, int all_in_line, int32_t *wanted, int *found)
{
    grep_match_rec waiting{0, 0, -1};
    int fnum = -1;   // the file's buffer number, found once for all its entries
    for (linenr_t lnum = 1; lnum <= buf->line_store.line_count && *wanted > 0 && !interrupt_flag; ++lnum) {
        colnr_t col = 0;
        // measured once: the matches along a long line cost no measuring
        colnr_t line_len = static_cast<colnr_t>(std::strlen(C(ml_get(buf, lnum, 0))));
        while (*wanted > 0 && regex_match_in_buffer_len(lnum, col, line_len, buf, nullptr, rmm) > 0) {
            linenr_t match_lnum = lnum + rmm->start_pos[0].lnum;
            colnr_t match_col = rmm->start_pos[0].col;
            if (!add_match_entry(qs, last, buf, fname, &fnum, &waiting, match_lnum, match_col))
                return 0;
            waiting = grep_match_rec{match_lnum, match_col, match_lnum == lnum ? line_len : -1};
            *found = 1;
            --*wanted;
            if (!all_in_line || rmm->end_pos[0].lnum != 0)
                break;
            colnr_t next = rmm->end_pos[0].col;
            if (next == rmm->start_pos[0].col && rmm->end_pos[0].lnum == rmm->start_pos[0].lnum)
                ++next;
            if (next > line_len)
                break;
            col = next;
        }
        if (!add_match_entry(qs, last, buf, fname, &fnum, &waiting, 0, 0))
            return 0;
        break_check_every200();
    }
    return 1;
}

// Shows the name of the file being searched, at most once a second.
static void show_progress(const char_u *fname, int32_t *last_seconds)
{
    int32_t now = os_time_seconds();
    if (now == *last_seconds)
        return;
    *last_seconds = now;
    char_u line[QF_LINE_SIZE];
    int width = static_cast<int>(opt_global.p_co) - 1;
    if (width >= QF_LINE_SIZE)
        width = QF_LINE_SIZE - 1;
    str_truncate_middle(width > 0 ? width : 1, line, fname);
    msg_begin();
    msg_put_str(line);
    msg_clear_to_end();
    msg_state.msg_may_overwrite = 1;
    term_flush_output();
}

static void grep_into(excmd_arg_rec *eap, qf_stack_rec *qs, const char *au_name, int kept);

void ex_qf_jubgrep(excmd_arg_rec *eap)
{
    int idx = eap->command_index;
    int internal_grep = idx == CMD_grep || idx == CMD_grepadd || idx == CMD_lgrep || idx == CMD_lgrepadd;
    const char *au_name = internal_grep ? nullptr : excmd_table[idx].name;
    if (au_name != nullptr) {
        au_fire_event(EVENT_QUICKFIXCMDPRE, 0, U(au_name), nullptr, current_buffer);
        if (script_must_abort())
            return;
    }
    int location = idx == CMD_lgrep || idx == CMD_lgrepadd || idx == CMD_ljubgrep || idx == CMD_ljubgrepadd;
    qf_stack_rec *qs = location ? qf_stack_of_window(current_window) : &qf_global_stack;
    if (qs == nullptr)
        return;
    if (!location) {
        grep_into(eap, qs, au_name, 0);
        return;
    }
    // The autocommands of the files read and QuickFixCmdPost may close the
    // window: its location list is kept until the command is done.
    ++qs->refcount;
    grep_into(eap, qs, au_name, 1);
    qf_stack_release(&qs);
}

// Fills the list of `qs` with the matches of the pattern and the files in
// eap->arg and jumps to the first; `kept` when the caller holds a
// reference of its own on a location list.
static void grep_into(excmd_arg_rec *eap, qf_stack_rec *qs, const char *au_name, int kept)
{
    int idx = eap->command_index;
    int32_t wanted = eap->address_count > 0 ? eap->last_line : QF_ALL_MATCHES;
    char_u *pattern = nullptr;
    int flags = 0;
    char_u *rest = qf_grep_pattern_split(eap->arg, &pattern, &flags);
    if (rest == nullptr)
        return;
    regmmatch_rec rmm{};
    rmm.prog = regex_compile(pattern, RE_MAGIC);
    if (rmm.prog == nullptr)
        return;
    rmm.ignore_case = opt_global.p_ic;
    rest = skip_blanks(rest);
    if (*rest == '\0') {
        emsg_show("E683: File name missing or invalid pattern");
        mem_free(rmm.prog);
        return;
    }
    grow_array_rec words;
    char_u **names = nullptr;
    int count = 0;
    if (arglist_split_args(rest, &words) == FAIL
        || !wild_expand_names(words.count, WILD_FILES | WILD_BACKTICK, &names, &count,
                              static_cast<char_u **>(words.data))
        || count == 0) {
        grow_array_clear(&words);
        emsg_show("E479: No match");
        mem_free(rmm.prog);
        return;
    }
    grow_array_clear(&words);

    int add = idx == CMD_grepadd || idx == CMD_lgrepadd || idx == CMD_jubgrepadd || idx == CMD_ljubgrepadd;
    qf_entry_rec *last = nullptr;
    if (!add || qs->list_count == 0)
        qf_list_begin(qs);
    else
        last = qf_last_entry(qs);
    int32_t old_count = qs->lists[qs->current].count;   // the entries the window may show already
    int32_t last_seconds = -1;
    for (int i = 0; i < count && !interrupt_flag && wanted > 0; ++i) {
        const char_u *fname = names[i];
        show_progress(fname, &last_seconds);
        buffer_rec *buf = loaded_buffer_of(fname);
        buffer_rec *scratch = nullptr;
        if (buf == nullptr) {
            buf = scratch = qf_scratch_load(fname);
            if (buf == nullptr) {
                if (!interrupt_flag)
                    msg_show_fmt("Cannot open file \"%s\"", C(fname));
                continue;
            }
        }
        int found = 0;
        if (!search_buffer(qs, &last, buf, fname, &rmm, flags & 1, &wanted, &found))
            interrupt_flag = 1;
        if (scratch != nullptr)
            qf_scratch_wipe(scratch);
    }
    wild_free_names(count, names);
    mem_free(rmm.prog);

    qf_list_rec *ql = &qs->lists[qs->current];
    ql->no_valid = 0;
    ql->current = ql->first;
    ql->index = ql->count > 0 ? 1 : 0;
    qf_window_refresh_appended(qs, old_count);
    if (au_name != nullptr)
        au_fire_event(EVENT_QUICKFIXCMDPOST, 0, U(au_name), nullptr, current_buffer);
    // the window of a location list may be gone, and the list with it
    if (kept && qs->refcount == 1)
        return;
    ql = &qs->lists[qs->current];
    if (ql->count > 0) {
        if (!(flags & 2))
            qf_jump_to_entry(qs, 0, 0, eap->bang);
    } else {
        emsg_show_str("E480: No match: %s", C(pattern));
    }
}

// ---- :helpgrep ----

// TRUE when a help file of that name is in the language.
static int file_in_language(const char_u *fname, const char_u *lang)
{
    size_t len = std::strlen(C(fname));
    if (lang == nullptr)
        return 1;
    if (len < 3)
        return 0;
    const char_u *suffix = fname + len - 3;
    if (std::tolower(suffix[0]) == std::tolower(lang[0]) && std::tolower(suffix[1]) == std::tolower(lang[1]))
        return 1;
    return lang[0] == 'e' && lang[1] == 'n' && std::strcmp(C(suffix), "txt") == 0;
}

// Adds an entry for every matching line of one help file; FALSE when an
// entry could not be added.
static int search_help_file(qf_stack_rec *qs, qf_entry_rec **last, const char_u *fname, regmatch_rec *rm,
                            char_u *line)
{
    FILE *fd = std::fopen(C(fname), "r");
    if (fd == nullptr)
        return 1;
    int ok = 1;
    for (linenr_t lnum = 1; !interrupt_flag && !file_read_line_bounded(QF_HELP_LINE_SIZE, fd, line); ++lnum) {
        if (regex_match_in_string(rm, line, 0)) {
            int32_t col = static_cast<int32_t>(rm->start_ptr[0] - line) + 1;
            size_t len = std::strlen(C(line));
            while (len > 0 && (line[len - 1] <= ' ' || line[len - 1] == 0x7F))
                --len;
            line[len] = '\0';
            if (!qf_entry_append(qs, last, nullptr, fname, line, 0, nullptr, 0, QF_TYPE_HELP, 1, lnum, col)) {
                ok = 0;
                break;
            }
        }
        break_check_every200();
    }
    std::fclose(fd);
    return ok;
}

// Searches the help files of one 'runtimepath' directory.
static int search_help_dir(qf_stack_rec *qs, qf_entry_rec **last, const char_u *dir, const char_u *lang,
                           regmatch_rec *rm, char_u *line)
{
    static const char *const globs[] = {"doc/*.txt", "doc/*.??x"};
    for (const char *glob : globs) {
        char_u *pat = path_join(1, U(glob), dir);
        if (pat == nullptr)
            return 0;
        char_u **names = nullptr;
        int count = 0;
        char_u *pats[1] = {pat};
        if (wild_expand_names(1, WILD_FILES | WILD_SILENT | WILD_KEEP_ALL, &names, &count, pats)) {
            for (int i = 0; i < count && !interrupt_flag; ++i) {
                if (glob[6] == '?' && std::strcmp(C(names[i]) + std::strlen(C(names[i])) - 4, ".txt") == 0)
                    continue;   // found by the first pattern already
                if (file_in_language(names[i], lang) && !search_help_file(qs, last, names[i], rm, line)) {
                    wild_free_names(count, names);
                    mem_free(pat);
                    return 0;
                }
            }
            wild_free_names(count, names);
        }
        mem_free(pat);
    }
    return 1;
}

void ex_qf_helpgrep(excmd_arg_rec *eap)
{
    char_u *saved_cpo = opt_global.p_cpo;
    opt_global.p_cpo = opt_empty_value;
    char_u *lang = help_split_language(eap->arg);

    qf_stack_rec *qs = &qf_global_stack;
    qf_stack_rec *made = nullptr;
    if (eap->command_index == CMD_lhelpgrep) {
        qs = nullptr;
        for (window_rec *wp = window_state.first_window; wp != nullptr && qs == nullptr; wp = wp->next)
            if (wp->buffer->is_help)
                qs = wp->location_list;
        if (qs == nullptr && (qs = made = qf_stack_new()) == nullptr) {
            opt_global.p_cpo = saved_cpo;
            return;
        }
    }

    regmatch_rec rm{};
    rm.prog = regex_compile(eap->arg, RE_MAGIC | RE_STRING);
    rm.ignore_case = 0;
    if (rm.prog != nullptr) {
        qf_list_begin(qs);
        qf_entry_rec *last = nullptr;
        char_u *line = static_cast<char_u *>(mem_alloc(QF_HELP_LINE_SIZE));
        char_u part[QF_RTP_PART_SIZE];
        for (char_u *p = opt_global.p_rtp; line != nullptr && *p != '\0' && !interrupt_flag;) {
            opt_copy_part(QF_RTP_PART_SIZE, ",", part, &p);
            if (part[0] != '\0' && !search_help_dir(qs, &last, part, lang, &rm, line))
                break;
        }
        mem_free(line);
        mem_free(rm.prog);
        qf_list_rec *ql = &qs->lists[qs->current];
        ql->no_valid = 0;
        ql->current = ql->first;
        ql->index = ql->count > 0 ? 1 : 0;
    }
    opt_global.p_cpo = saved_cpo;
    qf_window_refresh(qs);

    if (qf_current_list(qs) != nullptr)
        qf_jump_to_entry(qs, 0, 0, 0);
    else
        emsg_show_str("E480: No match: %s", C(eap->arg));

    if (made != nullptr) {
        if (!current_buffer->is_help || current_window->location_list == made)
            qf_stack_release(&made);
        else if (current_window->location_list == nullptr)
            current_window->location_list = made;
        else
            qf_stack_release(&made);
    }
}
