// Stand-ins for services the buffer and file code calls before their own
// subsystems provide them. Each is weak: the real definition replaces it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "display/window.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/swapname.h"

// ---- Line store: the lines of a buffer in one array in memory.

struct standin_store {
    char_u **lines;
    int32_t count;
    int32_t capacity;
};

static standin_store *store_of(buffer_rec *buf)
{
    return (standin_store *)(void *)buf->line_store.block_file;
}

JUB_STANDIN int ml_create(buffer_rec *buf)
{
    standin_store *s = (standin_store *)mem_alloc_zeroed(sizeof(standin_store));
    if (s == nullptr)
        return 0;
    s->capacity = 16;
    s->lines = (char_u **)calloc((size_t)s->capacity, sizeof(char_u *));
    s->lines[0] = (char_u *)calloc(1, 1);
    s->count = 1;
    buf->line_store.block_file = (bf_file_rec *)(void *)s;
    buf->line_store.line_count = 1;
    buf->line_store.flags = ML_EMPTY;
    return 1;
}

JUB_STANDIN char_u *ml_get(buffer_rec *buf, linenr_t lnum, int change)
{
    (void)change;
    standin_store *s = store_of(buf);
    if (s == nullptr)
        return (char_u *)"";
    if (lnum <= 0)
        lnum = 1;
    if (lnum > s->count)
        return (char_u *)"???";
    return s->lines[lnum - 1];
}

JUB_STANDIN char_u *ml_get_in_curbuf(linenr_t lnum)
{
    return ml_get(current_buffer, lnum, 0);
}

JUB_STANDIN int ml_insert_line_in(buffer_rec *buf, linenr_t after, char_u *text, int32_t len,
                                  int newfile)
{
    (void)newfile;
    standin_store *s = store_of(buf);
    if (s == nullptr || after < 0 || after > s->count)
        return 0;
    if (len == 0)
        len = (int32_t)strlen((const char *)text) + 1;
    if (s->count == s->capacity) {
        char_u **n = (char_u **)realloc(s->lines, sizeof(char_u *) * (size_t)s->capacity * 2);
        if (n == nullptr)
            return 0;
        s->lines = n;
        s->capacity *= 2;
    }
    char_u *copy = (char_u *)malloc((size_t)len);
    memcpy(copy, text, (size_t)len - 1);
    copy[len - 1] = 0;
    memmove(s->lines + after + 1, s->lines + after, sizeof(char_u *) * (size_t)(s->count - after));
    s->lines[after] = copy;
    s->count++;
    buf->line_store.line_count = s->count;
    buf->line_store.flags &= (uint16_t)~ML_EMPTY;
    return 1;
}

JUB_STANDIN int ml_insert_line(linenr_t after, char_u *text, int32_t len, int newfile)
{
    return ml_insert_line_in(current_buffer, after, text, len, newfile);
}

JUB_STANDIN int ml_set_line(linenr_t lnum, char_u *text, int copy)
{
    standin_store *s = store_of(current_buffer);
    if (s == nullptr || text == nullptr || lnum < 1 || lnum > s->count)
        return 0;
    char_u *t = (char_u *)malloc(strlen((const char *)text) + 1);
    strcpy((char *)t, (const char *)text);
    if (!copy)
        mem_free(text);
    free(s->lines[lnum - 1]);
    s->lines[lnum - 1] = t;
    return 1;
}

static void free_line(char_u *line) { free(line); }

JUB_STANDIN int ml_remove_line(linenr_t lnum, int message)
{
    (void)message;
    buffer_rec *buf = current_buffer;
    standin_store *s = store_of(buf);
    if (s == nullptr || lnum < 1 || lnum > s->count)
        return 0;
    free_line(s->lines[lnum - 1]);
    if (s->count == 1) {
        s->lines[0] = (char_u *)calloc(1, 1);
        buf->line_store.flags |= ML_EMPTY;
        return 1;
    }
    memmove(s->lines + lnum - 1, s->lines + lnum, sizeof(char_u *) * (size_t)(s->count - lnum));
    s->count--;
    buf->line_store.line_count = s->count;
    return 1;
}

JUB_STANDIN void ml_close_buffer(buffer_rec *buf, int del)
{
    (void)del;
    standin_store *s = store_of(buf);
    if (s == nullptr)
        return;
    for (int32_t i = 0; i < s->count; i++)
        free_line(s->lines[i]);
    free(s->lines);
    mem_free(s);
    buf->line_store.block_file = nullptr;
    buf->flags &= (uint16_t)~BF_RECOVERED;
}

JUB_STANDIN void ml_start_swap_file(buffer_rec *buf) { (void)buf; }
JUB_STANDIN void swap_open_for_read(int newfile) { (void)newfile; }
JUB_STANDIN void ml_upd_block0_time(buffer_rec *buf) { (void)buf; }
JUB_STANDIN int ml_preserve_buffer(buffer_rec *buf, int message)
{
    (void)buf;
    (void)message;
    return 1;
}

// ---- Swap files and recovery.

JUB_STANDIN int16_t swap_exists_choice = 0;
JUB_STANDIN int swap_list_files(char_u *name, int list, int number)
{
    (void)name;
    (void)list;
    (void)number;
    return 0;
}
JUB_STANDIN void swap_recover_buffer(void) {}

// ---- Options.

JUB_STANDIN char_u opt_empty_value[1] = {0};
JUB_STANDIN char_u *p_ffs = (char_u *)"unix,dos";
JUB_STANDIN char_u *p_ff = (char_u *)"unix";
JUB_STANDIN int16_t p_bin = 0;
JUB_STANDIN int16_t p_eol = 1;
JUB_STANDIN int16_t p_bk = 0;
JUB_STANDIN int16_t p_wb = 1;
JUB_STANDIN char_u *p_bkc = (char_u *)"auto";
JUB_STANDIN char_u *p_bdir = (char_u *)".,/tmp";
JUB_STANDIN char_u *p_bex = (char_u *)"~";
JUB_STANDIN char_u *p_bsk = (char_u *)"";
JUB_STANDIN char_u *p_pm = (char_u *)"";
JUB_STANDIN int16_t p_ar = 0;
JUB_STANDIN int16_t p_aw = 0;
JUB_STANDIN int16_t p_awa = 0;
JUB_STANDIN int16_t p_write = 1;
JUB_STANDIN int16_t p_cf = 0;
JUB_STANDIN int16_t p_hid = 0;
JUB_STANDIN int16_t p_sol = 1;
JUB_STANDIN int32_t p_vbs = 0;

JUB_STANDIN void opt_free_str(char_u *value)
{
    if (value != nullptr && value != opt_empty_value)
        mem_free(value);
}

JUB_STANDIN void opt_check_buf_strings(buffer_rec *buf)
{
    (void)buf;
}

JUB_STANDIN void opt_copy_buf_values(buffer_rec *buf, int flags)
{
    if (buf == nullptr || (buf->options_initialised && !(flags & 2)))
        return;
    buf_free_option_values(buf, 1);
    opt_free_str(buf->p_fileformat);
    buf->p_fileformat = str_dup(p_ff);
    buf->p_binary = p_bin;
    buf->p_endofline = p_eol;
    buf->p_readonly = 0;
    buf->p_modifiable = 1;
    buf->p_swapfile = 1;
    buf->p_autoread = -1;
    buf->options_initialised = 1;
}

JUB_STANDIN int opt_shortmess_has(int letter)
{
    const char *shm = "filnxtToO";
    return strchr(shm, letter) != nullptr
           || (strchr(shm, 'a') != nullptr && strchr("rmfixlnw", letter) != nullptr);
}

// ---- Autocommands: none exist yet.

JUB_STANDIN int16_t au_blocked_count = 0;
JUB_STANDIN int au_fire_event(int event, int force, const char_u *fname,
                              const char_u *fname_io, buffer_rec *buf)
{
    (void)event;
    (void)force;
    (void)fname;
    (void)fname_io;
    (void)buf;
    return 0;
}
JUB_STANDIN int au_fire_event_cmdarg(int event, int force, const char_u *fname,
                                     const char_u *fname_io, buffer_rec *buf,
                                     excmd_arg_rec *eap)
{
    (void)eap;
    return au_fire_event(event, force, fname, fname_io, buf);
}
JUB_STANDIN int script_must_abort(void) { return 0; }
JUB_STANDIN int fname_matches_pattern_list(const char_u *list, const char_u *short_name,
                                           const char_u *full)
{
    char pat[NAME_BUFFER_SIZE];
    const char *p = (const char *)list;
    while (p != nullptr && *p != 0) {
        const char *comma = strchr(p, ',');
        size_t len = comma != nullptr ? (size_t)(comma - p) : strlen(p);
        if (len > 0 && len < sizeof pat) {
            memcpy(pat, p, len);
            pat[len] = 0;
            if ((short_name != nullptr && fnmatch(pat, (const char *)short_name, 0) == 0)
                || (full != nullptr && fnmatch(pat, (const char *)full, 0) == 0))
                return 1;
        }
        p = comma != nullptr ? comma + 1 : nullptr;
    }
    return 0;
}

// ---- Dialogs: the default answer.

JUB_STANDIN int dialog_ask(int type, int def, const char_u *textfield, const char_u *buttons,
                           const char_u *message, const char_u *title)
{
    (void)type;
    (void)textfield;
    (void)buttons;
    (void)message;
    (void)title;
    return def;
}
JUB_STANDIN int dialog_yes_no_cancel(int type, int def, const char_u *message,
                                     const char_u *title)
{
    (void)type;
    (void)def;
    (void)message;
    (void)title;
    return 4;
}
JUB_STANDIN int dialog_yes_no_all(int type, int def, const char_u *message, const char_u *title)
{
    (void)type;
    (void)def;
    (void)message;
    (void)title;
    return 4;
}
JUB_STANDIN int prompt_yes_no(int direct, const char_u *question)
{
    (void)direct;
    (void)question;
    return 'y';
}

// ---- Buffer commands.

JUB_STANDIN void buf_set_listed(int listed)
{
    if (current_buffer != nullptr)
        current_buffer->p_buflisted = (int16_t)listed;
}
JUB_STANDIN int buf_apply_swap_choice(buffer_rec *previous)
{
    (void)previous;
    return 0;
}

// ---- Main loop state.

JUB_STANDIN int16_t exiting_now = 0;
