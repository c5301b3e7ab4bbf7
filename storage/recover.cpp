// Recovery of a buffer from its swap file: block 0 is checked, then the
// tree of pointer and data blocks is walked and its lines put back, with
// "???" lines marking every damaged place.
#include "storage/recover.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "display/input.h"
#include "excmd.h"
#include "storage/autocmd.h"
#include "storage/blockfile.h"
#include "storage/buffer.h"
#include "storage/crypt.h"
#include "storage/fileformat.h"
#include "storage/fileread.h"
#include "storage/linestore.h"
#include "storage/swapcrypt.h"
#include "storage/swapfmt.h"
#include "storage/swapname.h"

#define T(s) reinterpret_cast<const char_u *>(s)
#define S(s) reinterpret_cast<const char *>(s)

// Which blocks the walk has entered, so that a damaged tree that points
// back into itself cannot make it loop.
struct recover_seen_rec {
    char_u **pages;  // one bitmap of 65,536 blocks per entry
    int32_t count;
};

static int recover_seen_test_and_set(recover_seen_rec *seen, int32_t nr)
{
    if (nr < 0)
        return 0;
    int32_t top = nr >> 16;
    if (top >= seen->count)
        return 1;  // beyond any file we can walk: treat as seen
    if (seen->pages[top] == nullptr) {
        seen->pages[top] = static_cast<char_u *>(mem_alloc_zeroed(8192));
        if (seen->pages[top] == nullptr)
            return 1;
    }
    char_u *p = seen->pages[top] + ((nr & 0xffff) >> 3);
    int bit = 1 << (nr & 7);
    int was = (*p & bit) != 0;
    *p = static_cast<char_u>(*p | bit);
    return was;
}

// Appends lines skip+1 .. skip+count of the edited file after *lnum, read
// by the file reader in the buffer's own format (long lines split as when
// the file was loaded); 0 when the file cannot be read or ends early.
static int recover_lines_from_file(buffer_rec *buf, int32_t skip, int32_t count, linenr_t *lnum)
{
    excmd_arg_rec ea;
    if (file_read_arg_for_reload(&ea, buf) == FAIL)
        return 0;
    linenr_t before = buf->line_store.line_count;
    int r = file_read_into_buffer(*lnum, skip, count, &ea, 0, buf->short_name, buf->full_name);
    mem_free(ea.command_text);
    linenr_t added = buf->line_store.line_count - before;
    *lnum += added;
    return r == OK && added == count;
}

// Deletes every line of buf, down to the single empty line. A changed
// line still held in the cache is stored first: it names a line number
// that the deletions would leave behind.
static void recover_clear_lines(buffer_rec *buf)
{
    ml_flush_cached_line(buf);
    while (!(buf->line_store.flags & ML_EMPTY) || buf->line_store.line_count > 1)
        if (!ml_remove_int(buf, 1, 0))
            break;
    ml_flush_cached_line(buf);
}

// One level of the recovery walk.
struct recover_level_rec {
    int32_t block;
    int32_t index;
};

static int recover_insert(buffer_rec *buf, linenr_t *lnum, const char *text)
{
    if (ml_insert_int(buf, *lnum, const_cast<char_u *>(T(text)), 0, 1, 0)) {
        ++*lnum;
        return 1;
    }
    return 0;
}

// The state of the recovery walk shared between its steps.
struct recover_walk_rec {
    buffer_rec *buf;
    bf_file_rec *bf;
    const char_u *swap_name;
    linenr_t lnum;              // the last line appended
    int errors;                 // damaged places, -1 block 1 unusable
    int read_failed;            // the original file cannot be read
    recover_seen_rec seen;      // blocks visited already
    int stack_size, stack_top;
    recover_level_rec *stack;   // the pointer blocks above the current one
    int32_t bnum;               // the block looked at
    int page_count;             // its size in pages
    int32_t idx;                // the entry of a pointer block looked at
    int32_t expected;           // the line count its parent gives, -1 none
};

// What a step tells the walk: go on with the next entry or the parent,
// look at the block again (another entry, or a child), or stop.
enum { WALK_ON, WALK_AGAIN, WALK_STOP };

// Steps into the child block of entry idx: the current block and entry go
// on the stack. FALSE when memory ran out.
static int recover_push_level(recover_walk_rec *st, int32_t cb, int32_t clines, uint16_t cpages)
{
    if (st->stack_top >= st->stack_size) {
        int n = st->stack_size + 10;
        auto *ns = static_cast<recover_level_rec *>(mem_alloc(static_cast<uint32_t>(n * sizeof(recover_level_rec))));
        if (ns == nullptr)
            return 0;
        if (st->stack != nullptr)
            memcpy(ns, st->stack, st->stack_top * sizeof(recover_level_rec));
        mem_free(st->stack);
        st->stack = ns;
        st->stack_size = n;
    }
    st->stack[st->stack_top].block = st->bnum;
    st->stack[st->stack_top].index = st->idx;
    st->stack_top++;
    st->bnum = cb;
    st->page_count = swap_child_pages(st->bf, cb, cpages);
    st->expected = clines;
    st->idx = 0;
    return 1;
}

// A pointer block: its line counts are checked against the parent's on
// the first visit; entry idx leads to a child, or (a negative block
// number) to lines still in the original file. Puts hp back unless
// WALK_ON.
static int recover_pointer_block(recover_walk_rec *st, bf_block_rec *hp, int fresh)
{
    buffer_rec *buf = st->buf;
    char_u *d = hp->data;
    int count = swap_get16(d + PB_COUNT);
    if (fresh && st->expected >= 0) {
        int64_t sum = 0;
        for (int i = 0; i < count; i++)
            sum += static_cast<int32_t>(swap_get32(d + PB_HEADER_SIZE + PB_ENTRY_SIZE * i + PE_LINES));
        if (sum != st->expected) {
            st->errors++;
            recover_insert(buf, &st->lnum, "???LINE COUNT WRONG");
        }
    }
    if (count == 0) {
        st->errors++;
        recover_insert(buf, &st->lnum, "???EMPTY BLOCK");
        return WALK_ON;
    }
    if (st->idx >= count)
        return WALK_ON;
    char_u *e = d + PB_HEADER_SIZE + PB_ENTRY_SIZE * st->idx;
    int32_t cb = static_cast<int32_t>(swap_get32(e + PE_BLOCK));
    int32_t clines = static_cast<int32_t>(swap_get32(e + PE_LINES));
    int32_t cold = static_cast<int32_t>(swap_get32(e + PE_OLD_LNUM));
    uint16_t cpages = swap_get16(e + PE_PAGES);
    if (cb < 0) {
        if (st->read_failed || buf->full_name == nullptr || clines < 0 || cold < 1 ||
            !recover_lines_from_file(buf, cold - 1, clines, &st->lnum)) {
            st->read_failed = buf->full_name == nullptr || st->read_failed ||
                              access(S(buf->full_name), R_OK) != 0;
            st->errors++;
            recover_insert(buf, &st->lnum, "???LINES MISSING");
        }
        bf_put(st->bf, hp, 0, 0);
        st->idx++;
        return WALK_AGAIN;
    }
    if (!recover_push_level(st, cb, clines, cpages)) {
        bf_put(st->bf, hp, 0, 0);
        st->errors++;
        return WALK_STOP;
    }
    bf_put(st->bf, hp, 0, 0);
    return WALK_AGAIN;
}

// A data block: its lines are appended, marked where the block's end of
// text or line count is not what it should be.
static void recover_data_block(recover_walk_rec *st, char_u *d, uint32_t size, uint16_t id)
{
    buffer_rec *buf = st->buf;
    int warn = 0;
    if (db_txt_end(d) != size) {
        st->errors++;
        warn = 1;
        recover_insert(buf, &st->lnum, "??? from here until ???END lines may be messed up");
        if (id == SWAP_WIDE_ID)
            swap_put32(d + DBW_TXT_END, size);
        else
            swap_put16(d + DB_TXT_END, size > 0xffff ? 0xffff : size);
    }
    d[size - 1] = 0;
    uint32_t txt_end = db_txt_end(d);
    uint32_t count = swap_get32(d + DB_LINE_COUNT);
    if (st->expected >= 0 && count != static_cast<uint32_t>(st->expected)) {
        st->errors++;
        warn = 1;
        recover_insert(buf, &st->lnum, "??? from here until ???END lines may have been inserted/deleted");
    }
    uint32_t max_lines = (size - db_header_size(d)) / db_index_size(d);
    if (count > max_lines) {
        if (!warn) {
            st->errors++;
            warn = 1;
            recover_insert(buf, &st->lnum, "??? from here until ???END lines may be messed up");
        }
        count = max_lines;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint32_t off = db_off(d, static_cast<int>(i));
        if (off <= db_header_size(d) || off >= txt_end ||
            !ml_insert_int(buf, st->lnum, d + off, 0, 1, 0)) {
            st->errors++;
            recover_insert(buf, &st->lnum, "???");
        } else {
            st->lnum++;
        }
        if ((i & 1023) == 1023) {
            ui_poll_interrupt();
            if (interrupt_flag)
                break;
        }
    }
    if (warn)
        recover_insert(buf, &st->lnum, "???END");
}

// Reads the block looked at and handles it by kind; an unreadable or
// unknown block is damage, except block 1, which ends the recovery.
static int recover_visit_block(recover_walk_rec *st)
{
    bf_file_rec *bf = st->bf;
    bf_block_rec *hp = nullptr;
    int fresh = st->idx == 0;
    if (st->seen.pages != nullptr && bf_pages_valid(bf, st->page_count) &&
        !(fresh && recover_seen_test_and_set(&st->seen, st->bnum)))
        hp = bf_get(bf, st->bnum, st->page_count);
    if (hp == nullptr) {
        // Only the first visit of block 1 (before any line was added)
        // ends the recovery; an entry leading back to it is damage.
        if (st->bnum == 1 && st->stack_top == 0) {
            emsg_show_str(T("E309: Unable to read block 1 from %s"), st->swap_name);
            st->errors = -1;
            return WALK_STOP;
        }
        st->errors++;
        recover_insert(st->buf, &st->lnum, "???MANY LINES MISSING");
        return WALK_ON;
    }
    char_u *d = hp->data;
    uint32_t size = static_cast<uint32_t>(st->page_count) * bf->page_size;
    uint16_t id = swap_get16(d);
    if (id == SWAP_PTR_ID && swap_get16(d + PB_COUNT) <= swap_ptr_max(bf->page_size) && st->page_count == 1) {
        int r = recover_pointer_block(st, hp, fresh);
        if (r != WALK_ON)
            return r;
    } else if (id == SWAP_DATA_ID || id == SWAP_WIDE_ID) {
        recover_data_block(st, d, size, id);
    } else {
        if (st->bnum == 1 && st->stack_top == 0) {
            bf_put(bf, hp, 0, 0);
            emsg_show_str(T("E310: Block 1 ID wrong (%s not a .swp file?)"), st->swap_name);
            st->errors = -1;
            return WALK_STOP;
        }
        st->errors++;
        recover_insert(st->buf, &st->lnum, "???BLOCK MISSING");
    }
    bf_put(bf, hp, 0, 0);
    return WALK_ON;
}

// Walks the tree of the swap file bf and appends its lines to buf. Returns
// the number of damaged places, or -1 when block 1 is unusable.
static int recover_walk(buffer_rec *buf, bf_file_rec *bf, const char_u *swap_name, int32_t *interrupted)
{
    recover_walk_rec st = {};
    st.buf = buf;
    st.bf = bf;
    st.swap_name = swap_name;
    st.seen.count = (bf->pages_in_file >> 16) + 1;
    st.seen.pages = static_cast<char_u **>(mem_alloc_zeroed(mem_size_mul(static_cast<size_t>(st.seen.count), sizeof(char_u *))));
    st.bnum = 1;
    st.page_count = 1;
    st.expected = -1;
    for (;;) {
        ui_poll_interrupt();
        if (interrupt_flag) {
            *interrupted = 1;
            break;
        }
        int r = recover_visit_block(&st);
        if (r == WALK_STOP)
            break;
        if (r == WALK_AGAIN)
            continue;
        // back to the parent's next entry
        if (st.stack_top == 0)
            break;
        st.stack_top--;
        st.bnum = st.stack[st.stack_top].block;
        st.idx = st.stack[st.stack_top].index + 1;
        st.page_count = 1;
        st.expected = -1;
    }
    mem_free(st.stack);
    if (st.seen.pages != nullptr) {
        for (int32_t i = 0; i < st.seen.count; i++)
            mem_free(st.seen.pages[i]);
        mem_free(st.seen.pages);
    }
    return st.errors;
}

// Whether block 1 of bf (the root of the text) can be read and is a
// pointer or data block; E309 or E310 when not. A swap file written before
// its first sync holds only block 0: the recovery then ends before any
// line of the buffer is touched.
static int recover_root_usable(bf_file_rec *bf, const char_u *swap_name)
{
    bf_block_rec *hp = bf_get(bf, 1, 1);
    if (hp == nullptr) {
        emsg_show_str(T("E309: Unable to read block 1 from %s"), swap_name);
        return 0;
    }
    uint16_t id = swap_get16(hp->data);
    bf_put(bf, hp, 0, 0);
    bf_free_block(bf, hp);   // the walk reads it again, deciphered when it must be
    if (id != SWAP_PTR_ID && id != SWAP_DATA_ID && id != SWAP_WIDE_ID) {
        emsg_show_str(T("E310: Block 1 ID wrong (%s not a .swp file?)"), swap_name);
        return 0;
    }
    return 1;
}

// The state of one recovery shared between its steps.
struct recover_run_rec {
    buffer_rec *buf;
    const char *dname;          // the buffer's name as shown
    int directly;               // the buffer is the swap file itself
    char_u *swap_name;
    int created;                // the buffer's line store was made here
    int walked;                 // the buffer's text was replaced
    bf_file_rec *bf;
    char_u b0[B0_RECOVER_SIZE]; // block 0 of the swap file
    char_u *key;                // the key of an enciphered swap file
    int errors;
    int32_t interrupted;
};

// The swap file to use: the buffer's own name when it ends in ".sw?",
// else the one found for its name (the user picks among several). FALSE
// when there is none.
static int recover_choose_swap(recover_run_rec *st)
{
    const char *dname = st->dname;
    if (st->directly) {
        st->swap_name = str_dup(T(dname));
        return st->swap_name != nullptr;
    }
    char_u *name = const_cast<char_u *>(T(dname));
    int len = swap_list_files(&name, 0, 0);
    if (len == 0) {
        emsg_show_str(T("E305: No swap file found for %s"), T(dname));
        return 0;
    }
    int nr = 1;
    if (len > 1) {
        swap_list_files(&name, 1, 0);
        msg_put_str(T("Enter number of swap file to use (0 to quit): "));
        nr = prompt_read_number(0, nullptr);
        if (nr < 1 || nr > len)
            return 0;
    }
    name = const_cast<char_u *>(T(dname));
    swap_list_files(&name, 0, nr);
    if (name == T(dname))
        return 0;
    st->swap_name = name;
    return 1;
}

// Opens the swap file and reads block 0 with its own size (then drops
// it, so that no block of the old size stays cached when the page size
// changes). FALSE when that failed.
static int recover_read_block0(recover_run_rec *st)
{
    buffer_rec *buf = st->buf;
    if (buf->line_store.block_file == nullptr) {
        if (!ml_create(buf))
            main_exit(1);
        st->created = 1;
    }
    st->bf = bf_open(st->swap_name, O_RDONLY);
    if (st->bf == nullptr) {
        emsg_show_str(T("E306: Cannot open %s"), st->swap_name);
        return 0;
    }
    bf_set_page_size(st->bf, B0_RECOVER_SIZE);
    bf_block_rec *hp = bf_get(st->bf, 0, 1);
    if (hp == nullptr) {
        msg_state.msg_no_enter_count++;
        emsg_show_str(T("Unable to read block 0 from %s\nMaybe no changes were made or Jub did not update the swap file."),
                      st->swap_name);
        msg_state.msg_no_enter_count--;
        return 0;
    }
    memcpy(st->b0, hp->data, B0_RECOVER_SIZE);
    bf_put(st->bf, hp, 0, 0);
    bf_free_block(st->bf, hp);
    st->b0[B0_UNAME + B0_UNAME_SIZE - 1] = 0;
    st->b0[B0_HNAME + B0_HNAME_SIZE - 1] = 0;
    st->b0[B0_FNAME + B0_FNAME_SIZE - 1] = 0;
    return 1;
}

// Block 0 must be of this editor, version and machine; the page size is
// taken as ours (a damaged one is reported). FALSE when unusable.
static int recover_check_block0(recover_run_rec *st)
{
    char_u *b0 = st->b0;
    switch (swap_block0_check(b0)) {
    case SWAP_B0_OLD_VERSION:
        msg_put_path_home(st->swap_name);
        msg_put_str(T(" cannot be used with this version of Jub.\n"));
        msg_put_str(T("Use Jub version 3.0.\n"));
        return 0;
    case SWAP_B0_BAD_ID:
        emsg_show_str(T("E307: %s does not look like a Jub swap file"), st->swap_name);
        return 0;
    case SWAP_B0_BAD_MAGIC:
        msg_put_path_home(st->swap_name);
        msg_put_str(swap_block0_from_pc(b0) ? T(" cannot be used with this version of Jub.\n")
                                            : T(" cannot be used on this computer.\n"));
        msg_put_str(T("The file was created on "));
        msg_put_printable(b0 + B0_HNAME);
        msg_put_str(T(",\nor the file has been damaged."));
        msg_put_str(T("\n"));
        return 0;
    case SWAP_B0_OK:
        break;
    }
    // Only pages of this editor's own size can be walked; a damaged
    // size is reported and the walk goes on with the real one.
    uint32_t ps = swap_block0_page_size(b0);
    if (ps != BF_PAGE_SIZE) {
        st->errors++;
        emsg_show_str(T("%s has a damaged page size; reading it as 4096"), st->swap_name);
    }
    bf_set_page_size(st->bf, BF_PAGE_SIZE);
    struct stat fst;
    if (fstat(st->bf->handle, &fst) == 0) {
        off_t pages = fst.st_size / BF_PAGE_SIZE;
        st->bf->pages_in_file = st->bf->next_number = static_cast<int32_t>(pages > 0x7fffffff ? 0x7fffffff : pages);
    }
    return 1;
}

// Names the swap file and the original file (which the buffer takes when
// it is the swap file itself); warns when the original changed since.
// FALSE when the buffer could not take the name.
static int recover_show_names(recover_run_rec *st)
{
    buffer_rec *buf = st->buf;
    if (st->directly) {
        char_u expanded[B0_FNAME_SIZE + 1024];
        path_expand_stored_name(sizeof expanded, expanded, st->b0 + B0_FNAME);
        // an empty name was an unnamed buffer's, which stays unnamed
        if (buf_set_names(buf, expanded[0] != 0 ? expanded : nullptr, expanded) != OK)
            return 0;
        buf_name_changed(buf);
    }
    msg_begin();
    msg_put_str(T("Using swap file \""));
    msg_put_path_home(st->swap_name);
    msg_put_str(T("\"\n"));
    char_u *special = buf_special_name(buf);
    msg_put_str(T("Original file \""));
    if (special != nullptr)
        msg_put_str(special);
    else if (buf->full_name != nullptr)
        msg_put_path_home(buf->full_name);
    msg_put_str(T("\"\n"));
    msg_put_str(T("\n"));

    struct stat fst, sst;
    if (buf->full_name != nullptr && stat(S(buf->full_name), &fst) == 0) {
        int32_t b0_time = ml_unpack_long(st->b0 + B0_MTIME);
        if ((stat(S(st->swap_name), &sst) == 0 && sst.st_mtime < fst.st_mtime) ||
            static_cast<int32_t>(fst.st_mtime) != b0_time)
            emsg_show(T("E308: Warning: Original file may have been changed"));
    }
    return 1;
}

// Nothing was recovered (why tells the message): the buffer keeps the
// file's own text, and writing it over the file needs "!" as after a
// failed read.
static void recover_keep_file_text(recover_run_rec *st, const char *message)
{
    buffer_rec *buf = st->buf;
    if (st->created && buf->full_name != nullptr &&
        file_read_into_buffer(0, 0, MAXLNUM, nullptr, READ_NEW, buf->short_name, buf->full_name) == OK) {
        ml_flush_cached_line(buf);
        ml_remove_int(buf, buf->line_store.line_count, 0);
        ml_flush_cached_line(buf);
        buf->modified = 0;
        st->walked = 1;
    }
    if (st->walked || !st->created) {
        buf->flags |= BF_READERR;
        msg_show(T(message));
    }
}

// The swap file of an encrypted buffer holds its texts enciphered: they
// need the key, the buffer's own 'key' when it has one, else the one
// typed. FALSE when none was given.
static int recover_take_key(recover_run_rec *st)
{
    if (!(st->b0[B0_FLAGS] & B0_CRYPTED))
        return 1;
    buffer_rec *buf = st->buf;
    char_u *key = buf->p_key != nullptr && *buf->p_key != 0 ? str_dup(buf->p_key) : crypt_ask_key(0, 0);
    if (key != nullptr && *key != 0 && swapcrypt_set_key(st->bf, key, st->b0 + B0_CRYPT_SALT)) {
        st->key = key;
        return 1;
    }
    if (key != nullptr) {
        memset(key, 0, strlen(S(key)));
        mem_free(key);
    }
    return 0;
}

// The recovered buffer keeps the key of its swap file, so that its text
// is written encrypted again (the file read may have cleared 'key').
static void recover_give_key(recover_run_rec *st)
{
    if (st->key != nullptr && !swapcrypt_same_key(st->bf, st->buf->p_key))
        opt_set_string_value(OPT_IDX_KEY, st->key, OPT_LOCAL);
}

// The edited file is read once as when it is loaded, so that the
// buffer's options come from it, and its lines are dropped again; the
// file format and encoding come from block 0.
static void recover_prepare_buffer(recover_run_rec *st)
{
    buffer_rec *buf = st->buf;
    recover_clear_lines(buf);
    if (buf->full_name != nullptr) {
        file_read_into_buffer(0, 0, MAXLNUM, nullptr, READ_NEW, buf->short_name, buf->full_name);
        recover_clear_lines(buf);
    }
    switch (swap_block0_fileformat(st->b0)) {
    case 1: buf_set_fileformat(EOL_UNIX); break;
    case 2: buf_set_fileformat(EOL_DOS); break;
    case 3: buf_set_fileformat(EOL_MAC); break;
    default: break;
    }
    int flen = 0;
    const char_u *fenc = swap_block0_fenc(st->b0, &flen);
    if (fenc != nullptr && flen < 100) {
        char_u name[100];
        memcpy(name, fenc, static_cast<size_t>(flen));
        name[flen] = 0;
        opt_set_value_by_name(0, OPT_LOCAL, name, T("fileencoding"));
    }
    buf->modified = 0;
}

// After the walk: the last (empty) line goes and the outcome is told.
static void recover_report(recover_run_rec *st)
{
    buffer_rec *buf = st->buf;
    ml_flush_cached_line(buf);
    ml_remove_int(buf, buf->line_store.line_count, 0);
    ml_flush_cached_line(buf);
    buf->flags |= BF_RECOVERED;
    main_state.recovering_swap = 0;
    if (st->interrupted) {
        emsg_show(T("E311: Recovery Interrupted"));
    } else if (st->errors > 0) {
        msg_state.msg_no_enter_count++;
        msg_show(T(">>>>>>>>>>>>>"));
        emsg_show(T("E312: Errors detected while recovering; look for lines starting with ???"));
        msg_state.msg_no_enter_count--;
        msg_show(T("See \":help E312\" for more information."));
        msg_show(T(">>>>>>>>>>>>>"));
    } else {
        msg_show(T("Recovery completed. You should check if everything is OK."));
        msg_put_str(T("\n(You might want to write out this file under another name\n"));
        msg_put_str(T("and run diff with the original file to check for changes)\n"));
        msg_put_str(T("Delete the .swp file afterwards.\n\n"));
    }
}

// The recovery up to the end of the walk; the caller closes up.
static void recover_steps(recover_run_rec *st)
{
    if (!recover_choose_swap(st) || !recover_read_block0(st) || !recover_check_block0(st)
        || !recover_show_names(st))
        return;
    if (!recover_root_usable(st->bf, st->swap_name)) {
        recover_keep_file_text(st, "The swap file holds no text yet; the buffer keeps the file's own text");
        return;
    }
    if (!recover_take_key(st)) {
        recover_keep_file_text(st, "No key given for the encrypted swap file; the buffer keeps the file's own text");
        return;
    }
    recover_give_key(st);
    recover_prepare_buffer(st);
    recover_give_key(st);
    st->walked = 1;
    int r = recover_walk(st->buf, st->bf, st->swap_name, &st->interrupted);
    if (r < 0)
        return;
    st->errors += r;
    recover_report(st);
}

// Rebuilds the current buffer from a swap file: the buffer's own name when
// it ends in ".sw?", else the one found (or chosen) for its file name.
void swap_recover_buffer(void)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr)
        return;
    main_state.recovering_swap = 1;
    // The reads of the recovery fire autocommands, which must leave buf.
    buf_hold(buf);
    recover_run_rec st = {};
    st.buf = buf;
    st.dname = buf->display_name != nullptr ? S(buf->display_name) : "";
    size_t dlen = strlen(st.dname);
    st.directly = dlen >= 4 && strncasecmp(st.dname + dlen - 4, ".sw", 3) == 0;
    recover_steps(&st);

    main_state.recovering_swap = 0;
    if (st.bf != nullptr)
        bf_close(st.bf, 0);
    if (!st.walked && st.created)
        ml_close_buffer(buf, 1);
    else if (st.walked) {
        au_fire_event(EVENT_BUFREADPOST, 0, buf->full_name, buf->full_name, buf);
        au_fire_event(EVENT_BUFWINENTER, 0, nullptr, nullptr, buf);
    }
    buf_let_go(buf);
    mem_free(st.swap_name);
    if (st.key != nullptr) {
        memset(st.key, 0, strlen(S(st.key)));
        mem_free(st.key);
    }
}
