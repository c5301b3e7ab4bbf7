// Creating a line store with its first blocks, giving it a swap file,
// keeping block 0 up to date, syncing, preserving and closing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/linecells.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "core/option_intern.h"
#include "core/main.h"
#include "display/input.h"
#include "storage/blockfile.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/autocmd.h"
#include "storage/linestore.h"
#include "storage/swapfmt.h"
#include "storage/swapname.h"
#include "storage/swapcrypt.h"
#include "storage/undo.h"

#define T(s) reinterpret_cast<const char_u *>(s)


// The file format stored in block 0: 1 unix, 2 dos, 3 mac.
static int ml_fileformat_code(buffer_rec *buf)
{
    const char *ff = reinterpret_cast<const char *>(buf->p_fileformat);
    if (ff == nullptr || strcmp(ff, "unix") == 0)
        return 1;
    if (strcmp(ff, "dos") == 0)
        return 2;
    if (strcmp(ff, "mac") == 0)
        return 3;
    return 1;
}

// Sets block 0's same-directory bit: the swap file lies in the directory of
// the edited file.
static void ml_b0_same_dir(buffer_rec *buf, char_u *b0)
{
    bf_file_rec *bf = buf->line_store.block_file;
    int same = 0;
    if (buf->full_name != nullptr && bf != nullptr && bf->name != nullptr) {
        const char *a = reinterpret_cast<const char *>(buf->full_name);
        const char *b = reinterpret_cast<const char *>(bf->name);
        const char *ta = strrchr(a, '/'), *tb = strrchr(b, '/');
        same = ta != nullptr && tb != nullptr && ta - a == tb - b && strncmp(a, b, static_cast<size_t>(ta - a)) == 0;
    }
    if (same)
        b0[B0_FLAGS] |= B0_SAME_DIR;
    else
        b0[B0_FLAGS] &= static_cast<char_u>(~B0_SAME_DIR);
}

// Marks in block 0 whether the data blocks are enciphered, with the salt.
static void ml_b0_set_crypt(const bf_file_rec *bf, char_u *b0)
{
    if (bf->crypt_key != nullptr) {
        b0[B0_FLAGS] |= B0_CRYPTED;
        memcpy(b0 + B0_CRYPT_SALT, bf->crypt_salt, SWAP_SALT_LEN);
    } else {
        b0[B0_FLAGS] &= static_cast<char_u>(~B0_CRYPTED);
        memset(b0 + B0_CRYPT_SALT, 0, SWAP_SALT_LEN);
    }
}

// Writes the file name and its time into block 0 and records the file's
// status in the buffer.
static void ml_b0_set_fname(buffer_rec *buf, char_u *b0)
{
    if (buf->full_name == nullptr) {
        b0[B0_FNAME] = 0;
        return;
    }
    size_t n = strlen(reinterpret_cast<const char *>(buf->full_name));
    if (n > B0_FNAME_SIZE - 1)
        n = B0_FNAME_SIZE - 1;
    memset(b0 + B0_FNAME, 0, B0_FNAME_SIZE);
    memcpy(b0 + B0_FNAME, buf->full_name, n);
    for (size_t i = 0; i < n; i++)
        if (b0[B0_FNAME + i] == '\\')
            b0[B0_FNAME + i] = '/';
    struct stat st;
    if (stat(reinterpret_cast<const char *>(buf->full_name), &st) == 0) {
        ml_pack_long(b0 + B0_MTIME, static_cast<int32_t>(st.st_mtime));
        buf->file_mtime = static_cast<int32_t>(st.st_mtime);
        buf->read_mtime = buf->file_mtime;
        buf->file_size_low = static_cast<uint16_t>(st.st_size & 0xffff);
        buf->file_mode = static_cast<uint16_t>(st.st_mode);
    } else {
        ml_pack_long(b0 + B0_MTIME, 0);
        buf->file_mtime = buf->read_mtime = 0;
        buf->file_size_low = 0;
        buf->file_mode = 0;
    }
    ml_b0_same_dir(buf, b0);
}

// Creates the buffer's line store: block 0, the root pointer block and one
// data block with one empty line. 1 on success; 0 with no line store.
int ml_create(buffer_rec *buf)
{
    linestore_rec *ls = &buf->line_store;
    ml_chunks_forget(ls);
    mem_free(ls->path_stack);
    ls->path_stack = nullptr;
    ls->stack_top = ls->stack_size = 0;
    ls->room_line = nullptr;
    ml_drop_spare_room(ls);
    ls->cached_line = nullptr;
    ls->cached_lnum = 0;
    ls->locked_block = nullptr;
    mem_free(ls->chunks);
    ls->chunks = nullptr;
    ls->chunks_alloc = ls->chunks_used = 0;
    buf->swap_allowed = opt_global.p_uc != 0 && buf->p_swapfile;

    bf_file_rec *bf = bf_open(nullptr, 0);
    if (bf == nullptr)
        return 0;
    ls->block_file = bf;
    ls->line_count = 1;
    ls->flags = ML_EMPTY;

    bf_block_rec *hp = bf_new_block(bf, 0, 1);
    if (hp == nullptr)
        goto error;
    if (hp->number != 0) {
        emsg_show(T("E298: Didn't get block nr 0?"));
        goto error;
    }
    {
        char_u *b0 = hp->data;
        swap_block0_init(b0, bf->page_size);
        if (!buf->spell_scratch) {
            b0[B0_DIRTY] = buf->modified ? B0_DIRTY_VALUE : 0;
            b0[B0_FLAGS] = static_cast<char_u>(ml_fileformat_code(buf));
            ml_b0_set_fname(buf, b0);
            struct passwd *pw = getpwuid(getuid());
            const char *user = pw != nullptr ? pw->pw_name : getenv("USER");
            if (user != nullptr)
                strncpy(reinterpret_cast<char *>(b0 + B0_UNAME), user, B0_UNAME_SIZE - 1);
            strncpy(reinterpret_cast<char *>(b0 + B0_HNAME), SWAP_HOST_NAME, B0_HNAME_SIZE - 1);
            ml_pack_long(b0 + B0_PID, static_cast<int32_t>(getpid()));
        }
    }
    bf_put(bf, hp, 1, 0);
    if (!buf->is_help && !buf->spell_scratch)
        bf_sync(bf, 0);

    hp = ml_new_ptr_block(bf);
    if (hp == nullptr)
        goto error;
    if (hp->number != 1) {
        emsg_show(T("E298: Didn't get block nr 1?"));
        goto error;
    }
    {
        char_u *e = hp->data + PB_HEADER_SIZE;
        swap_put16(hp->data + PB_COUNT, 1);
        swap_put32(e + PE_BLOCK, 2);
        swap_put32(e + PE_LINES, 1);
        swap_put32(e + PE_OLD_LNUM, 1);
        swap_put16(e + PE_PAGES, 1);
    }
    bf_put(bf, hp, 1, 0);

    hp = ml_new_data_block(bf, 0, 1);
    if (hp == nullptr)
        goto error;
    if (hp->number != 2) {
        emsg_show(T("E298: Didn't get block nr 2?"));
        goto error;
    }
    {
        char_u *d = hp->data;
        uint32_t end = bf->page_size;
        swap_put16(d + DB_TXT_START, end - 1);
        swap_put16(d + DB_HEADER_SIZE, end - 1);
        swap_put16(d + DB_FREE, end - 1 - DB_HEADER_SIZE - DB_INDEX_SIZE);
        swap_put32(d + DB_LINE_COUNT, 1);
        d[end - 1] = 0;
    }
    bf_put(bf, hp, 1, 0);
    return 1;

error:
    if (hp != nullptr && (hp->flags & BF_LOCKED))
        bf_put(bf, hp, 0, 0);
    bf_close(bf, 1);
    ls->block_file = nullptr;
    return 0;
}

// A name for a temporary block file inside the process's private
// temporary directory; the caller creates it exclusively. NULL on failure.
static char_u *ml_temp_block_file_name(void)
{
    static unsigned counter = 0;
    const char *dir = os_temp_dir();
    if (dir == nullptr)
        return nullptr;
    char name[NAME_BUFFER_SIZE];
    snprintf(name, sizeof name, "%s/blk%u", dir, counter++);
    return str_dup(reinterpret_cast<const char_u *>(name));
}

// Tells that the buffer has no swap file, so that recovery is impossible.
static void ml_warn_no_swap(buffer_rec *buf)
{
    char_u *name = buf_special_name(buf);
    if (name == nullptr)
        name = buf->display_name;
    msg_state.msg_no_enter_count++;
    emsg_show_str(T("E303: Unable to open swap file for \"%s\", recovery impossible"),
                  name != nullptr ? name : T(""));
    msg_state.msg_no_enter_count--;
}

// Gives the buffer's block file a swap file when it has none and may have
// one: in the first usable 'directory' entry, created exclusively (0600).
void ml_start_swap_file(buffer_rec *buf)
{
    bf_file_rec *bf = buf->line_store.block_file;
    if (bf == nullptr || bf->handle >= 0 || !buf->p_swapfile)
        return;
    if (buf->spell_scratch) {
        for (int tries = 0; tries < 100 && bf->handle < 0; tries++) {
            char_u *name = ml_temp_block_file_name();
            if (name == nullptr || !bf_open_new_file(bf, name))
                continue;
        }
        buf->swap_allowed = 0;
        return;
    }
    char_u *dirs = str_dup(opt_global.p_dir != nullptr ? opt_global.p_dir : reinterpret_cast<const char_u *>(""));
    char_u *dirp = dirs;
    while (dirp != nullptr && *dirp != 0) {
        char_u *fname = swap_find_name(buf, &dirp, nullptr);
        if (fname == nullptr)
            continue;
        if (!bf_open_new_file(bf, fname))
            continue;
        // an encrypted buffer's text goes to the new file enciphered
        int key_ok = swapcrypt_set_key(bf, buf->p_key, nullptr);
        if (key_ok)
            ml_upd_block0(buf, 0);
        if (key_ok && bf_sync(bf, bf_sync_block0)) {
            bf_set_all_dirty(bf);
            break;
        }
        close(bf->handle);
        bf->handle = -1;
        unlink(reinterpret_cast<const char *>(bf->name));
        mem_free(bf->name);
        mem_free(bf->full_name);
        bf->name = bf->full_name = nullptr;
    }
    mem_free(dirs);
    if (bf->handle < 0)
        ml_warn_no_swap(buf);
    buf->swap_allowed = 0;
}

void swap_open_all(void)
{
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        if (!buf->p_readonly || buf->modified)
            ml_start_swap_file(buf);
}

void swap_open_for_read(int newfile)
{
    buffer_rec *buf = current_buffer;
    if (buf != nullptr && buf->swap_allowed && !(buf->p_readonly && newfile))
        ml_start_swap_file(buf);
}

// After the buffer's file name changed: moves the swap file to the name
// that belongs to the new file name.
void ml_rename_swap_file(buffer_rec *buf)
{
    bf_file_rec *bf = buf->line_store.block_file;
    if (bf == nullptr)
        return;
    if (bf->handle < 0 || bf->name == nullptr) {
        if (opt_global.p_uc != 0)
            ml_start_swap_file(buf);
        return;
    }
    char_u *dirs = str_dup(opt_global.p_dir != nullptr ? opt_global.p_dir : reinterpret_cast<const char_u *>(""));
    char_u *dirp = dirs;
    int done = 0, closed = 0;
    while (dirp != nullptr && *dirp != 0 && !done) {
        char_u *fname = swap_find_name(buf, &dirp, bf->name);
        if (fname == nullptr)
            continue;
        char_u *full = bf_full_path(fname);
        mem_free(fname);
        if (full == nullptr)
            continue;
        fname = full;
        if (strcmp(reinterpret_cast<char *>(fname), reinterpret_cast<char *>(bf->name)) == 0) {
            mem_free(fname);
            done = 1;
            break;
        }
        if (!closed) {
            close(bf->handle);
            bf->handle = -1;
            closed = 1;
        }
        if (file_rename_or_copy(bf->name, fname) == 0) {
            mem_free(bf->name);
            bf->name = fname;
            mem_free(bf->full_name);
            bf->full_name = nullptr;
            done = 2;
            break;
        }
        mem_free(fname);
    }
    mem_free(dirs);
    if (closed) {
        int fd = open(reinterpret_cast<char *>(bf->name), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            emsg_show(T("E301: Oops, lost the swap file!!!"));
        } else {
            bf->handle = static_cast<int32_t>(fd);
        }
    }
    if (done == 2)
        ml_upd_block0(buf, 0);
    if (!done)
        emsg_show(T("E302: Could not rename swap file"));
}

// Rewrites the file name and time of block 0 (set_fname) or only its
// same-directory bit.
void ml_upd_block0(buffer_rec *buf, int set_fname)
{
    bf_file_rec *bf = buf->line_store.block_file;
    if (bf == nullptr)
        return;
    bf_block_rec *hp = bf_get(bf, 0, 1);
    if (hp == nullptr || swap_get16(hp->data) != SWAP_BLOCK0_ID) {
        emsg_show(T("E304: ml_upd_block0(): Didn't get block 0??"));
        if (hp != nullptr)
            bf_put(bf, hp, 0, 0);
        return;
    }
    if (set_fname)
        ml_b0_set_fname(buf, hp->data);
    else
        ml_b0_same_dir(buf, hp->data);
    ml_b0_set_crypt(bf, hp->data);
    bf_put(bf, hp, 1, 0);
}

void ml_upd_block0_time(buffer_rec *buf) { ml_upd_block0(buf, 1); }

// Rewrites the modified byte and the file-format bits of block 0 when it is
// in memory and syncs block 0 alone.
void ml_update_block0_flags(buffer_rec *buf)
{
    bf_file_rec *bf = buf->line_store.block_file;
    if (bf == nullptr)
        return;
    bf_block_rec *hp = bf_find_in_memory(bf, 0);
    if (hp == nullptr)
        return;
    char_u *b0 = hp->data;
    b0[B0_DIRTY] = buf->modified ? B0_DIRTY_VALUE : 0;
    b0[B0_FLAGS] = static_cast<char_u>((b0[B0_FLAGS] & ~B0_FF_MASK) | ml_fileformat_code(buf));
    hp->flags |= BF_DIRTY;
    bf->dirty = 1;
    bf_sync(bf, bf_sync_block0);
}

// Brings the swap file in line with the buffer's 'key': when its data
// blocks were written under another key (or none), every block is read
// into memory, the file is emptied and written again under the buffer's
// key with a fresh salt, so that no text stays on disk in the clear or
// under a key given up. The swap file is given up when that fails.
static void ml_swap_follow_key(buffer_rec *buf)
{
    bf_file_rec *bf = buf->line_store.block_file;
    if (bf == nullptr || swapcrypt_same_key(bf, buf->p_key))
        return;
    if (bf->handle < 0) {
        swapcrypt_forget_key(bf);   // a new swap file takes the key
        return;
    }
    ml_flush_cached_line(buf);
    ml_find_block(buf, 0, ML_RELEASE);
    blockfile_state.bf_no_release = 1;
    for (linenr_t l = 1; l <= buf->line_store.line_count; l++)
        ml_get(buf, l, 0);
    ml_find_block(buf, 0, ML_RELEASE);
    bf_block_rec *b0 = bf_get(bf, 0, 1);   // also read before the file is emptied
    int ok = b0 != nullptr && swapcrypt_set_key(bf, buf->p_key, nullptr);
    if (b0 != nullptr) {
        if (ok)
            ml_b0_set_crypt(bf, b0->data);
        bf_put(bf, b0, 1, 0);
    }
    if (ok && ftruncate(bf->handle, 0) == 0) {
        bf->pages_in_file = 0;
        bf_set_all_dirty(bf);
        ok = bf_sync(bf, bf_sync_flush);
    } else {
        ok = 0;
    }
    blockfile_state.bf_no_release = 0;
    if (!ok) {
        swapcrypt_forget_key(bf);
        bf_close_swap_file(buf, 0);
        ml_warn_no_swap(buf);
    }
}

// Syncs every buffer's swap file; check_file preserves a buffer whose file
// changed on disk; stop_on_key ends early when a key is typed.
void ml_flush_all_swap(int check_file, int stop_on_key)
{
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        bf_file_rec *bf = buf->line_store.block_file;
        if (bf == nullptr || bf->name == nullptr)
            continue;
        ml_swap_follow_key(buf);
        if (bf->name == nullptr)
            continue;
        ml_sync_cached_line(buf);
        ml_find_block(buf, 0, ML_RELEASE);
        if (buf->modified && check_file && bf_need_trans(bf) && buf->full_name != nullptr) {
            struct stat st;
            if (stat(reinterpret_cast<char *>(buf->full_name), &st) != 0 ||
                static_cast<int32_t>(st.st_mtime) != buf->read_mtime ||
                static_cast<uint16_t>(st.st_size & 0xffff) != buf->file_size_low) {
                ml_preserve_buffer(buf, 0);
                filestatus_state.timestamps_check_pending = 1;
            }
        }
        if (bf->dirty) {
            bf_sync(bf, (buf->modified ? bf_sync_flush : 0) | (stop_on_key ? bf_sync_stop_on_key : 0));
            if (stop_on_key && ui_char_available())
                break;
        }
    }
}

// Writes every block of the buffer, also those never written, to its swap
// file and commits it; 1 on success.
int ml_preserve_buffer(buffer_rec *buf, int message)
{
    linestore_rec *ls = &buf->line_store;
    bf_file_rec *bf = ls->block_file;
    if (bf != nullptr && bf->name != nullptr)
        ml_swap_follow_key(buf);
    if (bf == nullptr || bf->name == nullptr || bf->handle < 0) {
        if (message)
            emsg_show(T("E313: Cannot preserve, there is no swap file"));
        return 0;
    }
    int16_t saved = interrupt_flag;
    interrupt_flag = 0;
    ml_flush_cached_line(buf);
    ml_find_block(buf, 0, ML_RELEASE);
    int status = bf_sync(bf, bf_sync_all | bf_sync_flush);
    ls->stack_top = 0;
    if (bf_need_trans(bf) && !interrupt_flag) {
        linenr_t lnum = 1;
        while (bf_need_trans(bf) && lnum <= ls->line_count) {
            if (ml_find_block(buf, lnum, ML_FIND) == nullptr) {
                status = 0;
                break;
            }
            lnum = ls->locked_high + 1;
        }
        ml_find_block(buf, 0, ML_RELEASE);
        if (!bf_sync(bf, bf_sync_all | bf_sync_flush))
            status = 0;
        ls->stack_top = 0;
    }
    interrupt_flag |= saved;
    if (message) {
        if (status)
            msg_show(T("File preserved"));
        else
            emsg_show(T("E314: Preserve failed"));
    }
    return status;
}

// Closes the buffer's line store, deleting the swap file when asked.
void ml_close_buffer(buffer_rec *buf, int del_file)
{
    linestore_rec *ls = &buf->line_store;
    linecells_forget_buffer(buf);
    if (ls->block_file == nullptr)
        return;
    bf_close(ls->block_file, del_file);
    ls->block_file = nullptr;
    ls->locked_block = nullptr;
    if (ls->flags & ML_LINE_DIRTY)
        mem_free(ls->cached_line);
    ls->room_line = nullptr;
    ml_drop_spare_room(ls);
    ls->cached_line = nullptr;
    ls->cached_lnum = 0;
    mem_free(ls->path_stack);
    ls->path_stack = nullptr;
    ls->stack_top = ls->stack_size = 0;
    ml_chunks_forget(ls);
    mem_free(ls->chunks);
    ls->chunks = nullptr;
    ls->chunks_alloc = ls->chunks_used = 0;
    ls->flags = 0;
    buf->flags &= static_cast<uint16_t>(~BF_RECOVERED);
}

// Closes every line store; a preserved buffer keeps its swap file when
// 'cpoptions' contains '&'.
void ml_close_every_buffer(int del_file)
{
    int keep_preserved = opt_global.p_cpo != nullptr && strchr(reinterpret_cast<char *>(opt_global.p_cpo), '&') != nullptr;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        ml_close_buffer(buf, del_file && !(keep_preserved && (buf->flags & BF_PRESERVED)));
}

// Closes, deleting the swap file, every buffer that is not modified.
void ml_close_unchanged_buffers(void)
{
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        if (!buf->modified)
            ml_close_buffer(buf, 1);
}

// Side effects of option changes on text storage: 'swapfile' opens or
// removes the current buffer's swap file, 'updatecount' becoming non-zero
// opens swap files for all buffers, 'fileformat' is written to block 0,
// setting 'undolevels' closes the current undo step, and
// setting 'key' writes the swap file again at once with the text enciphered
// under the new key (in the clear when the key is removed), 'eventignore'
// must name events, a new 'syntax' or 'filetype' fires Syntax or
// FileType for the current buffer, and 'autochdir' switched on goes to the
// directory of the current buffer's file.
const char *opt_hook_storage(int row, int opt_flags)
{
    (void)opt_flags;
    buffer_rec *buf = current_buffer;
    switch (row) {
    case OPT_IDX_SWAPFILE:
        if (buf == nullptr)
            break;
        if (buf->p_swapfile && opt_global.p_uc != 0)
            ml_start_swap_file(buf);
        else if (buf->line_store.block_file != nullptr) {
            ml_flush_cached_line(buf);
            ml_find_block(buf, 0, ML_RELEASE);
            bf_close_swap_file(buf, 1);
        }
        break;
    case OPT_IDX_UPDATECOUNT:
        swap_open_all();
        break;
    case OPT_IDX_AUTOCHDIR:
        buf_autochdir();
        break;
    case OPT_IDX_FILEFORMAT:
        if (buf != nullptr)
            ml_update_block0_flags(buf);
        break;
    case OPT_IDX_UNDOLEVELS:
        // the caller still has the old value in force
        u_sync_point(1);
        break;
    case OPT_IDX_KEY:
        buffer_state.key_ever_set = 1;
        if (buf != nullptr)
            ml_swap_follow_key(buf);
        break;
    case OPT_IDX_EVENTIGNORE:
        return au_eventignore_valid() ? nullptr : "E474: Invalid argument";
    case OPT_IDX_SYNTAX:
        if (buf != nullptr)
            au_fire_event(EVENT_SYNTAX, 1, buf->p_syntax, buf->display_name, buf);
        break;
    case OPT_IDX_FILETYPE:
        if (buf != nullptr) {
            buffer_state.filetype_already_set = 1;
            au_fire_event(EVENT_FILETYPE, 1, buf->p_filetype, buf->display_name, buf);
        }
        break;
    default:
        break;
    }
    return nullptr;
}
