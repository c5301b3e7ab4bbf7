// Reading tags files: which files are searched ('tags', or the help tags
// along 'runtimepath'), the binary and linear search of one file, the
// Emacs form, the match classes, and splitting a match record again.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/findfile.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/input.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "excmd/tags.h"
#include "pattern/regexp.h"
#include "script/value.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"

// Bytes of a tags-file line that are read; the rest of a longer line is
// dropped.
static constexpr int TAG_LINE_MAX = 512;
// Step back from a match found by bisection to find the first line of it.
static constexpr long TAG_STEP_BACK = 2 * TAG_LINE_MAX;
// Nesting of Emacs tags files that include others.
static constexpr int EMACS_INCLUDE_MAX = 42;
// Length of one entry of 'tags'.
static constexpr int TAGS_ENTRY_MAX = 255;
// The file name of a tag, and the directory part joined to it.
static constexpr int TAG_FNAME_MAX = 256;
static constexpr int EMACS_PATH_MAX = 512;

// States of the search in one file.
enum tag_read_state { TS_FIRST_LINE, TS_SEQUENTIAL, TS_BISECTING, TS_STEPPING_BACK, TS_READING_ON };

// The state of the iteration over the tags file names.
struct tag_names_iter {
    int help_index;       // next of the collected help tags files
    int did_helpfile;     // the tags file beside 'helpfile' was given
    const char_u *next_entry;   // in 'tags'
    char_u *entry_dir;    // directory part of the current entry (with ";")
    char_u *entry_tail;   // its file name
    int nth;              // next match of the entry's search
    grow_array_rec seen;  // file_id_rec of every file given so far
};

// What tells one file from another, whatever name it is given by.
struct file_id_rec {
    dev_t dev;
    ino_t ino;
};

// The help tags file names of the last help search.
static grow_array_rec help_tag_files;

static void collect_help_file(const char_u *fname, void *)
{
    char_u *copy = str_dup(fname);
    if (copy != nullptr && grow_array_reserve(1, &help_tag_files))
        static_cast<char_u **>(help_tag_files.data)[help_tag_files.count++] = copy;
    else
        mem_free(copy);
}

static const char_u *tags_option_value(void)
{
    if (current_buffer != nullptr && current_buffer->p_tags != nullptr && *current_buffer->p_tags != '\0')
        return current_buffer->p_tags;
    return opt_global.p_tag != nullptr ? opt_global.p_tag : reinterpret_cast<const char_u *>("");
}

// Copies the next tags file name into buf (TAG_FNAME_MAX bytes), which may
// name a file already given; FAIL when there is none.
static int tag_next_file_name_any(int first, int help, char_u *buf, tag_names_iter *it)
{
    if (first) {
        std::memset(it, 0, sizeof *it);
        it->next_entry = tags_option_value();
        grow_array_init_sized(sizeof(file_id_rec), 8, &it->seen);
    }
    if (help) {
        if (first) {
            grow_array_clear_strings(&help_tag_files);
            grow_array_init_sized(sizeof(char_u *), 10, &help_tag_files);
            runtime_search(1, nullptr, collect_help_file, reinterpret_cast<const char_u *>("doc/tags doc/tags-??"));
        }
        if (it->help_index < help_tag_files.count) {
            str_copy_max(TAG_FNAME_MAX - 1, static_cast<char_u **>(help_tag_files.data)[it->help_index++], buf);
            return OK;
        }
        if (it->did_helpfile || opt_global.p_hf == nullptr || *opt_global.p_hf == '\0')
            return FAIL;
        it->did_helpfile = 1;
        env_expand_vars(TAG_FNAME_MAX, buf, opt_global.p_hf);
        std::strcpy(reinterpret_cast<char *>(path_tail(buf)), "tags");
        return OK;
    }
    const char_u *rel = current_buffer != nullptr ? current_buffer->full_name : nullptr;
    for (;;) {
        if (it->entry_tail != nullptr) {
            char_u *found = find_nth_in_path_or_cdpath(
                static_cast<int>(std::strlen(reinterpret_cast<char *>(it->entry_tail))), FFIND_DOT_REL | FFIND_CPO_D, rel, 0,
                it->entry_dir, it->entry_tail, ++it->nth);
            if (found != nullptr) {
                // a file below the current directory is named relative to it
                char cwd[TAG_FNAME_MAX];
                const char_u *shown = found;
                if (getcwd(cwd, sizeof cwd) != nullptr) {
                    size_t cl = std::strlen(cwd);
                    if (cl > 1 && std::strncmp(cwd, reinterpret_cast<char *>(found), cl) == 0 && found[cl] == '/')
                        shown = found + cl + 1;
                }
                str_copy_max(TAG_FNAME_MAX - 1, shown, buf);
                mem_free(found);
                return OK;
            }
            mem_free(it->entry_dir);
            mem_free(it->entry_tail);
            it->entry_dir = it->entry_tail = nullptr;
        }
        // The next entry of 'tags', split into its directory and file name.
        const char_u *p = it->next_entry;
        while (*p == ',' || *p == ' ')
            ++p;
        if (*p == '\0')
            return FAIL;
        char_u raw[TAGS_ENTRY_MAX + 1];
        int n = 0;
        while (*p != '\0' && *p != ',' && *p != ' ') {
            if (*p == '\\' && (p[1] == ',' || p[1] == ' '))
                ++p;
            if (n < TAGS_ENTRY_MAX)
                raw[n++] = *p;
            ++p;
        }
        raw[n] = '\0';
        it->next_entry = p;
        char_u entry[TAG_FNAME_MAX * 4];
        env_expand_vars(sizeof entry, entry, raw);
        char_u *semi = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(entry), ';'));
        char_u stops[TAG_FNAME_MAX * 2] = "";
        if (semi != nullptr) {
            str_copy_max(sizeof stops - 1, semi, stops);
            *semi = '\0';
        }
        char_u *tail = path_tail(entry);
        it->entry_tail = str_dup(tail);
        *tail = '\0';
        // "tags" alone is looked for in the current directory; "./tags" beside
        // the current file.
        char_u dir[TAG_FNAME_MAX * 9];
        std::snprintf(reinterpret_cast<char *>(dir), sizeof dir, "%s%s", entry, stops);
        it->entry_dir = str_dup(dir);
        it->nth = 0;
        if (it->entry_tail == nullptr || it->entry_dir == nullptr) {
            mem_free(it->entry_tail);
            mem_free(it->entry_dir);
            it->entry_dir = it->entry_tail = nullptr;
            return FAIL;
        }
    }
}

// Copies the next tags file name into buf (TAG_FNAME_MAX bytes), skipping
// a file that an earlier entry already named in other words ("tags" and
// "./tags" in the current directory); FAIL when there is none.
static int tag_next_file_name(int first, int help, char_u *buf, tag_names_iter *it)
{
    for (;;) {
        if (tag_next_file_name_any(first, help, buf, it) == FAIL)
            return FAIL;
        first = 0;
        struct stat sb;
        if (stat(reinterpret_cast<const char *>(buf), &sb) != 0)
            return OK;   // the search reports what it cannot read
        const file_id_rec *ids = static_cast<const file_id_rec *>(it->seen.data);
        int i = 0;
        while (i < it->seen.count && !(ids[i].dev == sb.st_dev && ids[i].ino == sb.st_ino))
            ++i;
        if (i < it->seen.count)
            continue;
        if (grow_array_reserve(1, &it->seen) == OK)
            static_cast<file_id_rec *>(it->seen.data)[it->seen.count++] = file_id_rec{sb.st_dev, sb.st_ino};
        return OK;
    }
}

static void tag_file_names_done(tag_names_iter *it)
{
    grow_array_clear(&it->seen);
    mem_free(it->entry_dir);
    mem_free(it->entry_tail);
    it->entry_dir = it->entry_tail = nullptr;
}

// Reads one line of at most TAG_LINE_MAX - 1 bytes, dropping the rest of a
// longer one; TRUE at the end of the file.
static int tag_read_line(char_u *buf, FILE *fp)
{
    return file_read_line_bounded(TAG_LINE_MAX, fp, buf);
}

static void tag_pattern_prepare(int is_pattern, tag_pattern_rec *pats)
{
    pats->fixed_part = pats->text;
    pats->fixed_len = pats->text_len;
    pats->match.prog = nullptr;
    if (!is_pattern)
        return;
    if (pats->text[0] == '^') {
        ++pats->fixed_part;
    } else if (pats->text[0] == '\\' && pats->text[1] == '<') {
        pats->fixed_part += 2;
    } else {
        pats->fixed_len = 0;
    }
    if (pats->fixed_len != 0) {
        const char *stops = opt_global.p_magic ? ".[~*\\$" : "\\$";
        int n = 0;
        while (pats->fixed_part[n] != '\0' && std::strchr(stops, pats->fixed_part[n]) == nullptr)
            ++n;
        pats->fixed_len = n;
    }
    if (opt_global.p_tl != 0 && pats->fixed_len > opt_global.p_tl)
        pats->fixed_len = static_cast<int>(opt_global.p_tl);
    pats->match.prog = regex_compile(pats->text, opt_global.p_magic ? RE_MAGIC : 0);
}

static int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Compares n bytes with a..z folded to upper case.
static int tag_strnicmp(const char_u *a, const char_u *b, int n)
{
    for (int i = 0; i < n; ++i) {
        int ca = ascii_upper(a[i]), cb = ascii_upper(b[i]);
        if (ca != cb)
            return ca - cb;
        if (ca == '\0')
            break;
    }
    return 0;
}

// Splits a tab-separated tag line; FAIL for a format error.
static int tag_line_split(char_u *line, tag_parts_rec *tp)
{
    tp->line_start = line;
    tp->name_start = line;
    char_u *p = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(line), '\t'));
    if (p == nullptr)
        return FAIL;
    tp->name_end = p;
    tp->file_start = p + 1;
    p = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(p + 1), '\t'));
    if (p == nullptr)
        return FAIL;
    tp->file_end = p;
    tp->cmd_start = p + 1;
    if (*tp->cmd_start == '\0' || *tp->cmd_start == '\n' || *tp->cmd_start == '\r')
        return FAIL;
    // an old-style static name is "file:name"
    for (char_u *c = tp->name_start; c < tp->name_end; ++c)
        if (*c == ':' && c - tp->name_start == tp->file_end - tp->file_start
            && fname_compare_n(static_cast<int>(c - tp->name_start), tp->name_start, tp->file_start) == 0) {
            tp->name_start = c + 1;
            break;
        }
    return OK;
}

// Splits a tag line of an Emacs tags file: "text DEL name CTRL-A lnum,offset"
// or "text DEL lnum,offset"; the command is the line number.
static int emacs_line_split(char_u *line, tag_parts_rec *tp)
{
    tp->line_start = line;
    char_u *del = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(line), 127));
    if (del == nullptr)
        return FAIL;
    char_u *soh = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(del + 1), 1));
    if (soh != nullptr) {
        tp->name_start = del + 1;
        tp->name_end = soh;
        tp->cmd_start = soh + 1;
    } else {
        char_u *e = del;
        while (e > line && !char_is_ident(e[-1]))
            --e;
        char_u *s = e;
        while (s > line && char_is_ident(s[-1]))
            --s;
        if (s == e)
            return FAIL;
        tp->name_start = s;
        tp->name_end = e;
        tp->cmd_start = del + 1;
    }
    if (!char_is_decimal_digit(*tp->cmd_start))
        return FAIL;
    return OK;
}

// The help language of a tags file: "tags-xx" gives xx, else "en".
static void tags_file_language(const char_u *fname, char_u *lang)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(fname));
    if (len >= 3 && fname[len - 3] == '-') {
        lang[0] = fname[len - 2];
        lang[1] = fname[len - 1];
    } else {
        lang[0] = 'e';
        lang[1] = 'n';
    }
    lang[2] = '\0';
}

// The priority of a help tags file's language (lower is better).
static int help_language_priority(const char_u *lang, int keep_lang, int lang_asked)
{
    if (keep_lang && !lang_asked && current_buffer != nullptr && current_buffer->full_name != nullptr) {
        const char_u *n = current_buffer->full_name;
        size_t len = std::strlen(reinterpret_cast<const char *>(n));
        if (len > 4 && n[len - 4] == '.' && tag_strnicmp(n + len - 3, lang, 2) == 0)
            return 0;
    }
    int pos = 0;
    const char_u *p = opt_global.p_hlg != nullptr ? opt_global.p_hlg : reinterpret_cast<const char_u *>("");
    while (*p != '\0') {
        const char_u *e = p;
        while (*e != '\0' && *e != ',')
            ++e;
        if (e - p == 2 && tag_strnicmp(p, lang, 2) == 0)
            return pos + 1;
        ++pos;
        p = *e == ',' ? e + 1 : e;
    }
    int pri = pos + 2;
    if (tag_strnicmp(lang, reinterpret_cast<const char_u *>("en"), 2) != 0)
        ++pri;
    return pri;
}

// One open file of the search (an Emacs file may include others).
struct tag_open_file {
    FILE *fp;
    char_u *name;
};

// A slot of the table of records added: a file of many matches of one
// name is read without comparing each match with all those before it.
struct tag_seen_rec {
    uint64_t hash;
    const char_u *rec;   // NULL: a free slot
    size_t len;
    int cls;
};

// The search of all files: the shared state of one pass.
struct tag_search_rec {
    int flags;
    int mincount;
    const char_u *curfname;
    tag_pattern_rec pats;
    char_u help_lang[3];   // language asked for ("" none)
    grow_array_rec classes[TAG_CLASS_COUNT];
    tag_seen_rec *seen;    // every record added, by hash (mask + 1 slots)
    uint32_t seen_mask;
    uint32_t seen_count;
    int match_count;
    int stop_searching;
    int failed;            // an error or an interrupt stopped the search
    int linear;            // a file forced a linear search in this pass
    int did_open;
};

// The hash of a record's bytes and its class (64-bit FNV-1a).
static uint64_t tag_record_hash(int cls, const char_u *rec, size_t len)
{
    uint64_t h = 14695981039346656037u ^ static_cast<uint64_t>(cls);
    for (size_t i = 0; i < len; ++i)
        h = (h ^ rec[i]) * 1099511628211u;
    return h;
}

// The slot of the record added already that equals rec in class cls, or the
// free slot where it goes.
static tag_seen_rec *tag_seen_slot(const tag_search_rec *st, uint64_t hash, int cls, const char_u *rec, size_t len)
{
    for (uint32_t i = static_cast<uint32_t>(hash);; ++i) {
        tag_seen_rec *sp = &st->seen[i & st->seen_mask];
        if (sp->rec == nullptr
            || (sp->hash == hash && sp->cls == cls && sp->len == len && std::memcmp(sp->rec, rec, len) == 0))
            return sp;
    }
}

// Makes room for one more record in the table of records added (kept at
// most half full); FALSE when memory ran out.
static int tag_seen_reserve(tag_search_rec *st)
{
    uint32_t slots = st->seen == nullptr ? 0 : st->seen_mask + 1;
    if (st->seen_count + 1 <= slots / 2)
        return 1;
    uint32_t new_slots = slots == 0 ? 256 : slots * 2;
    if (new_slots == 0)
        return 0;
    tag_seen_rec *old = st->seen;
    st->seen = static_cast<tag_seen_rec *>(lalloc_items(new_slots, sizeof(tag_seen_rec), 1));
    if (st->seen == nullptr) {
        st->seen = old;
        return 0;
    }
    std::memset(static_cast<void *>(st->seen), 0, static_cast<size_t>(new_slots) * sizeof(tag_seen_rec));
    st->seen_mask = new_slots - 1;
    for (uint32_t i = 0; i < slots; ++i)
        if (old[i].rec != nullptr)
            *tag_seen_slot(st, old[i].hash, old[i].cls, old[i].rec, old[i].len) = old[i];
    mem_free(old);
    return 1;
}

// Adds a record to its class unless an equal one is there; FALSE when
// memory ran out (the search stops).
static int tag_add_record(tag_search_rec *st, int cls, char_u *rec, size_t len)
{
    grow_array_rec *ga = &st->classes[cls];
    if (!tag_seen_reserve(st) || grow_array_reserve(1, ga) == FAIL) {
        mem_free(rec);
        return 0;
    }
    uint64_t hash = tag_record_hash(cls, rec, len);
    tag_seen_rec *sp = tag_seen_slot(st, hash, cls, rec, len);
    if (sp->rec != nullptr) {
        mem_free(rec);
        return 1;
    }
    *sp = tag_seen_rec{hash, rec, len, cls};
    ++st->seen_count;
    static_cast<char_u **>(ga->data)[ga->count++] = rec;
    ++st->match_count;
    return 1;
}

// Builds the record of a match and adds it.
static int tag_record_match(tag_search_rec *st, int cls, tag_parts_rec *tp, const char_u *line,
                            const char_u *tag_fname, const char_u *emacs_fname, int help_pri, int matchoff,
                            int case_differed)
{
    char_u *rec;
    size_t len;
    if (st->flags & TAG_HELP) {
        int nlen = static_cast<int>(tp->name_end - tp->name_start);
        len = static_cast<size_t>(nlen) + 3;
        rec = static_cast<char_u *>(lalloc(len + 14, 1));
        if (rec == nullptr)
            return 0;
        char_u lang[3];
        tags_file_language(tag_fname, lang);
        std::snprintf(reinterpret_cast<char *>(rec), len + 14, "%.*s@%s", nlen,
                      reinterpret_cast<const char *>(tp->name_start), reinterpret_cast<char *>(lang));
        char_u saved = *tp->name_end;
        *tp->name_end = '\0';
        int pri = help_match_score(matchoff, case_differed, tp->name_start) + help_pri;
        *tp->name_end = saved;
        if (pri > 999999)
            pri = 999999;
        std::snprintf(reinterpret_cast<char *>(rec) + len + 1, 13, "%06d", pri);
        // equal names compare only the name part
    } else if (st->flags & TAG_NAMES) {
        len = static_cast<size_t>(tp->name_end - tp->name_start);
        rec = str_dup_len(len, tp->name_start);
        if (rec == nullptr)
            return 0;
    } else {
        size_t flen = std::strlen(reinterpret_cast<const char *>(tag_fname));
        size_t elen = emacs_fname != nullptr ? std::strlen(reinterpret_cast<const char *>(emacs_fname)) : 0;
        size_t llen = std::strlen(reinterpret_cast<const char *>(line));
        while (llen > 0 && (line[llen - 1] == '\n' || line[llen - 1] == '\r'))
            --llen;
        len = 1 + flen + 1 + elen + 1 + llen;
        rec = static_cast<char_u *>(lalloc(len + 1, 1));
        if (rec == nullptr)
            return 0;
        rec[0] = static_cast<char_u>(cls + 1);
        std::memcpy(rec + 1, tag_fname, flen + 1);
        for (char_u *s = rec + 1; *s != '\0'; ++s)
            if (*s == '\\')
                *s = '/';
        if (elen != 0)
            std::memcpy(rec + 2 + flen, emacs_fname, elen);
        rec[2 + flen + elen] = '\0';
        std::memcpy(rec + 3 + flen + elen, line, llen);
        rec[len] = '\0';
    }
    return tag_add_record(st, cls, rec, len);
}

// Whether a tag's file is the current file.
static int tag_in_current_file(tag_parts_rec *tp, const char_u *tag_fname, const char_u *curfname)
{
    if (curfname == nullptr)
        return 0;
    char_u c = *tp->file_end;
    *tp->file_end = '\0';
    int r = 0;
    char_u *full = tag_file_full_name(tp->file_start, tag_fname, 0);
    if (full != nullptr) {
        r = path_compare_full(1, full, curfname) & FPC_SAME;
        mem_free(full);
    }
    *tp->file_end = c;
    return r;
}

// The reading of one tags file and the Emacs files it includes.
struct tag_file_scan {
    tag_search_rec *st;
    tag_pattern_rec *pats;
    FILE *fp;                   // the file being read
    char_u *cur_tags_name;      // its name
    char_u *emacs_fname;        // the file of the current Emacs section
    tag_open_file incstack[EMACS_INCLUDE_MAX];   // the including files
    int incdepth;
    int is_emacs;
    int state;                  // tag_read_state
    int sortic;                 // sorted ignoring case: bisect ignoring case
    int sort_error;
    int line_error;
    int sorted_flag;            // the value of the header, 0 none
    int ic;                     // names compare ignoring case
    long low_offset, high_offset, curr_offset, curr_offset_used, match_offset;
    int low_char, high_char;    // the first characters of the names at the bisection's ends
    char_u line[TAG_LINE_MAX + 1];
};

// What a step of the scan asks the line loop to do.
enum tag_scan_step { SCAN_LINE_DONE, SCAN_STOP, SCAN_GO_ON };

// Reads the next line: at the offset the bisection or the step back
// chose, or the next one after an Emacs include ended.
static tag_scan_step tag_scan_read_line(tag_file_scan *sc)
{
    int eof;
    if (sc->state == TS_BISECTING) {
        long offset = sc->low_offset + (sc->high_offset - sc->low_offset) / 2;
        if (offset == sc->curr_offset)
            return SCAN_STOP;   // not in this file
        sc->curr_offset = offset;
    } else if (sc->state == TS_STEPPING_BACK) {
        sc->curr_offset -= TAG_STEP_BACK;
        if (sc->curr_offset < 0) {
            sc->curr_offset = 0;
            std::rewind(sc->fp);
            sc->state = TS_READING_ON;
        }
    }
    if (sc->state == TS_BISECTING || sc->state == TS_STEPPING_BACK) {
        sc->curr_offset_used = sc->curr_offset;
        std::fseek(sc->fp, sc->curr_offset, SEEK_SET);
        eof = tag_read_line(sc->line, sc->fp);
        if (!eof && sc->curr_offset != 0) {
            sc->curr_offset = std::ftell(sc->fp);
            if (sc->curr_offset == sc->high_offset) {
                std::fseek(sc->fp, sc->low_offset, SEEK_SET);
                sc->curr_offset = sc->low_offset;
            }
            eof = tag_read_line(sc->line, sc->fp);
        }
        while (!eof && str_is_blank_line(sc->line)) {
            sc->curr_offset = std::ftell(sc->fp);
            eof = tag_read_line(sc->line, sc->fp);
        }
        if (eof) {
            sc->state = TS_STEPPING_BACK;
            sc->match_offset = std::ftell(sc->fp);
            sc->curr_offset = sc->curr_offset_used;
            return SCAN_LINE_DONE;
        }
        return SCAN_GO_ON;
    }
    do {
        eof = tag_read_line(sc->line, sc->fp);
    } while (!eof && str_is_blank_line(sc->line));
    if (!eof)
        return SCAN_GO_ON;
    if (sc->incdepth == 0)
        return SCAN_STOP;
    // back to the including Emacs file
    std::fclose(sc->fp);
    --sc->incdepth;
    sc->fp = sc->incstack[sc->incdepth].fp;
    mem_free(sc->cur_tags_name);
    sc->cur_tags_name = sc->incstack[sc->incdepth].name;
    mem_free(sc->emacs_fname);
    sc->emacs_fname = nullptr;
    return SCAN_LINE_DONE;
}

// A tags file opened for reading; null when it cannot be, as for a
// directory (the file search along 'tags' finds directories too).
static FILE *tags_file_open(const char_u *name)
{
    FILE *fp = std::fopen(reinterpret_cast<const char *>(name), "r");
    struct stat sb;
    if (fp != nullptr && (fstat(fileno(fp), &sb) != 0 || S_ISDIR(sb.st_mode))) {
        std::fclose(fp);
        fp = nullptr;
    }
    return fp;
}

// An Emacs section starts with a form feed, then a line with its file name
// and size, or with "include" for a file to read first.
static tag_scan_step tag_scan_emacs_section(tag_file_scan *sc)
{
    char_u *line = sc->line;
    if (line[0] != '\f' || !(sc->state == TS_FIRST_LINE || sc->state == TS_SEQUENTIAL || sc->state == TS_READING_ON))
        return SCAN_GO_ON;
    sc->state = TS_SEQUENTIAL;
    sc->is_emacs = 1;
    if (tag_read_line(line, sc->fp))
        return SCAN_LINE_DONE;
    char_u *comma = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(line), ','));
    if (comma == nullptr) {
        sc->line_error = 1;
        return SCAN_STOP;
    }
    *comma = '\0';
    mem_free(sc->emacs_fname);
    sc->emacs_fname = str_dup(line);
    if (std::strncmp(reinterpret_cast<char *>(comma + 1), "include", 7) != 0 || sc->incdepth >= EMACS_INCLUDE_MAX)
        return SCAN_LINE_DONE;
    char_u *full = tag_file_full_name(line, sc->cur_tags_name, 0);
    mem_free(sc->emacs_fname);
    sc->emacs_fname = nullptr;
    if (full == nullptr)
        return SCAN_LINE_DONE;
    if (std::strlen(reinterpret_cast<char *>(full)) > EMACS_PATH_MAX) {
        emsg_show_str("E430: Tag file path truncated for %s\n", reinterpret_cast<char *>(line));
        full[TAG_FNAME_MAX] = '\0';
    }
    FILE *inc = tags_file_open(full);
    if (inc == nullptr) {
        mem_free(full);
        return SCAN_LINE_DONE;
    }
    sc->incstack[sc->incdepth].fp = sc->fp;
    sc->incstack[sc->incdepth].name = sc->cur_tags_name;
    ++sc->incdepth;
    sc->fp = inc;
    sc->cur_tags_name = full;
    return SCAN_LINE_DONE;
}

// Reads the "!_TAG_" header lines; at the first line after them decides
// between bisection and a linear search from the sorted flag.
static tag_scan_step tag_scan_header(tag_file_scan *sc)
{
    if (sc->state != TS_FIRST_LINE || sc->is_emacs)
        return SCAN_GO_ON;
    char *line = reinterpret_cast<char *>(sc->line);
    tag_search_rec *st = sc->st;
    if (std::strncmp(line, "!_TAG_", 6) <= 0 || st->linear) {
        if (std::strncmp(line, "!_TAG_FILE_SORTED\t", 18) == 0)
            sc->sorted_flag = sc->line[18];
        if (st->linear || std::strncmp(line, "!_TAG_", 6) > 0)
            sc->state = TS_SEQUENTIAL;
        return SCAN_GO_ON;
    }
    // the header has ended: decide how to search
    if (sc->sorted_flag == 0 || sc->sorted_flag == '1') {
        sc->state = TS_BISECTING;
    } else if (sc->sorted_flag == '2') {
        sc->state = TS_BISECTING;
        sc->sortic = 1;
        sc->ic = opt_global.p_ic || !(st->flags & TAG_NOIC);
        sc->pats->match.ignore_case = static_cast<int16_t>(sc->ic);
    } else {
        sc->state = TS_SEQUENTIAL;
    }
    if (sc->state == TS_BISECTING && sc->ic && !sc->sortic) {
        st->linear = 1;
        sc->state = TS_SEQUENTIAL;
    }
    if (sc->state == TS_BISECTING) {
        struct stat sb;
        if (fstat(fileno(sc->fp), &sb) != 0 || sb.st_size <= 0) {
            sc->state = TS_SEQUENTIAL;
        } else {
            sc->low_offset = 0;
            sc->low_char = 0;
            sc->high_offset = static_cast<long>(sb.st_size);
            sc->high_char = 255;
            sc->curr_offset = 0;
            return SCAN_LINE_DONE;
        }
    }
    return SCAN_GO_ON;
}

// Moves the bisection on from a line whose name starts with name: halves
// the range, or steps back to find the first line of a match.
static tag_scan_step tag_scan_bisect(tag_file_scan *sc, const char_u *name, int cmplen)
{
    tag_pattern_rec *pats = sc->pats;
    int first = sc->sortic ? ascii_upper(name[0]) : name[0];
    if (first < sc->low_char || first > sc->high_char)
        sc->sort_error = 1;
    int cmp = sc->sortic ? tag_strnicmp(name, pats->fixed_part, cmplen)
                         : std::strncmp(reinterpret_cast<const char *>(name), reinterpret_cast<char *>(pats->fixed_part),
                                        static_cast<size_t>(cmplen));
    if (cmp == 0) {
        if (cmplen < pats->fixed_len)
            cmp = -1;
        else if (cmplen > pats->fixed_len)
            cmp = 1;
    }
    if (cmp == 0) {
        sc->state = TS_STEPPING_BACK;
        sc->match_offset = sc->curr_offset;
        return SCAN_LINE_DONE;
    }
    if (cmp < 0) {
        sc->curr_offset = std::ftell(sc->fp);
        if (sc->curr_offset < sc->high_offset) {
            sc->low_offset = sc->curr_offset;
            sc->low_char = first;
            return SCAN_LINE_DONE;
        }
    }
    if (cmp > 0 && sc->curr_offset != sc->high_offset) {
        sc->high_offset = sc->curr_offset;
        sc->high_char = first;
        return SCAN_LINE_DONE;
    }
    return SCAN_STOP;   // at the end of the bisection without a match
}

// With a fixed start of the name searched, compares it with the line's
// name: drives the bisection and the step back, and skips lines that
// cannot match without splitting them.
static tag_scan_step tag_scan_fixed_part(tag_file_scan *sc)
{
    tag_pattern_rec *pats = sc->pats;
    if (pats->fixed_len == 0 || sc->emacs_fname != nullptr)
        return SCAN_GO_ON;
    char_u *line = sc->line;
    char_u *tab = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(line), '\t'));
    if (tab == nullptr) {
        sc->line_error = 1;
        return SCAN_STOP;
    }
    char_u *name = line;
    char_u *file = tab + 1;
    for (char_u *c = line; c < tab; ++c)
        if (*c == ':' && fname_compare_n(static_cast<int>(c - line), line, file) == 0
            && (file[c - line] == '\t' || file[c - line] == ' ')) {
            name = c + 1;
            break;
        }
    int cmplen = static_cast<int>(tab - name);
    if (opt_global.p_tl != 0 && cmplen > opt_global.p_tl)
        cmplen = static_cast<int>(opt_global.p_tl);
    if (pats->match.prog != nullptr && pats->fixed_len < cmplen)
        cmplen = pats->fixed_len;
    else if (sc->state == TS_SEQUENTIAL && pats->fixed_len != cmplen)
        return SCAN_LINE_DONE;

    if (sc->state == TS_BISECTING)
        return tag_scan_bisect(sc, name, cmplen);
    if (sc->state == TS_STEPPING_BACK) {
        if (tag_strnicmp(name, pats->fixed_part, cmplen) != 0)
            sc->state = TS_READING_ON;
        else
            sc->curr_offset = sc->curr_offset_used;
        return SCAN_LINE_DONE;
    }
    if (tag_strnicmp(name, pats->fixed_part, cmplen) != 0) {
        if (sc->state == TS_READING_ON && std::ftell(sc->fp) > sc->match_offset)
            return SCAN_STOP;
        return SCAN_LINE_DONE;
    }
    return SCAN_GO_ON;
}

// How the name of a line matched.
struct tag_name_match {
    int match;
    int match_no_ic;            // it matches also with case
    int match_re;               // the pattern was tried
    int matchoff;               // where the pattern matched in the name
};

// Matches the name of tp against the name searched: as text when the
// length fits, else with the pattern.
static void tag_scan_match_name(tag_file_scan *sc, tag_parts_rec *tp, tag_name_match *m)
{
    tag_pattern_rec *pats = sc->pats;
    int ic = sc->ic;
    *m = {0, 0, 0, 0};
    int cmplen = static_cast<int>(tp->name_end - tp->name_start);
    if (opt_global.p_tl != 0 && cmplen > opt_global.p_tl)
        cmplen = static_cast<int>(opt_global.p_tl);
    // cmplen >= 0 always (the name ends after it starts); the test also
    // tells the compiler the length given to strncmp is never huge.
    if (cmplen >= 0 && pats->text_len == cmplen) {
        if (ic) {
            m->match = tag_strnicmp(tp->name_start, pats->text, cmplen) == 0;
            if (m->match)
                m->match_no_ic = std::strncmp(reinterpret_cast<char *>(tp->name_start),
                                              reinterpret_cast<char *>(pats->text), static_cast<size_t>(cmplen))
                                 == 0;
        } else {
            m->match = std::strncmp(reinterpret_cast<char *>(tp->name_start), reinterpret_cast<char *>(pats->text),
                                    static_cast<size_t>(cmplen))
                       == 0;
        }
    }
    if (!m->match && pats->match.prog != nullptr) {
        char_u saved = *tp->name_end;
        *tp->name_end = '\0';
        pats->match.ignore_case = static_cast<int16_t>(ic);
        m->match = regex_match_in_string(&pats->match, tp->name_start, 0);
        if (m->match) {
            m->matchoff = static_cast<int>(pats->match.start_ptr[0] - tp->name_start);
            if (ic) {
                pats->match.ignore_case = 0;
                m->match_no_ic = regex_match_in_string(&pats->match, tp->name_start, 0);
                pats->match.ignore_case = 1;
            }
        }
        *tp->name_end = saved;
        m->match_re = 1;
    }
}

// Splits the line, matches its name and records a match in its class.
static tag_scan_step tag_scan_candidate(tag_file_scan *sc, int help_pri)
{
    tag_search_rec *st = sc->st;
    tag_parts_rec tp{};
    tp.tags_file = sc->cur_tags_name;
    tp.from_emacs = static_cast<int16_t>(sc->emacs_fname != nullptr);
    if (sc->emacs_fname != nullptr) {
        if (emacs_line_split(sc->line, &tp) == FAIL) {
            sc->line_error = 1;
            return SCAN_STOP;
        }
        tp.file_start = sc->emacs_fname;
        tp.file_end = sc->emacs_fname + std::strlen(reinterpret_cast<char *>(sc->emacs_fname));
    } else if (tag_line_split(sc->line, &tp) == FAIL) {
        sc->line_error = 1;
        return SCAN_STOP;
    }
    tag_name_match m;
    tag_scan_match_name(sc, &tp, &m);
    if (!m.match)
        return SCAN_LINE_DONE;

    int is_static = sc->emacs_fname == nullptr && tag_is_static(&tp);
    int is_current = tag_in_current_file(&tp, sc->cur_tags_name, st->curfname);
    int cls = is_static ? (is_current ? 0 : 3) : (is_current ? 1 : 2);
    if (sc->ic && !m.match_no_ic)
        cls += TAG_CLASS_IC;
    if (m.match_re)
        cls += TAG_CLASS_RE;
    if (!tag_record_match(st, cls, &tp, sc->line, sc->cur_tags_name, sc->emacs_fname, help_pri, m.matchoff,
                          sc->ic && !m.match_no_ic)) {
        st->stop_searching = 1;
        return SCAN_STOP;
    }
    return SCAN_LINE_DONE;
}

// Reports a format error, closes the files still open and tells whether
// the search has enough matches.
static void tag_scan_finish(tag_file_scan *sc, const char_u *tag_fname)
{
    tag_search_rec *st = sc->st;
    if (sc->line_error) {
        emsg_show_str("E431: Format error in tags file \"%s\"", reinterpret_cast<const char *>(sc->cur_tags_name));
        emsg_show_long("Before byte %ld", std::ftell(sc->fp));
        st->stop_searching = 1;
        st->failed = 1;
    }
    while (sc->incdepth > 0) {
        std::fclose(sc->fp);
        mem_free(sc->cur_tags_name);
        --sc->incdepth;
        sc->fp = sc->incstack[sc->incdepth].fp;
        sc->cur_tags_name = sc->incstack[sc->incdepth].name;
    }
    std::fclose(sc->fp);
    mem_free(sc->cur_tags_name);
    mem_free(sc->emacs_fname);
    if (sc->sort_error)
        emsg_show_str("E432: Tags file not sorted: %s", reinterpret_cast<const char *>(tag_fname));
    if (st->match_count >= st->mincount && st->mincount != TAG_MANY)
        st->stop_searching = 1;
}

// Searches one tags file (and the files an Emacs file includes).
static void tag_search_one_file(tag_search_rec *st, const char_u *tag_fname, int help_pri)
{
    FILE *fp = tags_file_open(tag_fname);
    if (fp == nullptr)
        return;
    st->did_open = 1;
    if (p_verbose >= 5) {
        char buf[TAG_FNAME_MAX + 40];
        std::snprintf(buf, sizeof buf, "Searching tags file %s", reinterpret_cast<const char *>(tag_fname));
        msg_show_verbose(reinterpret_cast<char_u *>(buf));
    }
    tag_file_scan sc;
    sc.st = st;
    sc.pats = &st->pats;
    sc.fp = fp;
    sc.cur_tags_name = str_dup(tag_fname);
    sc.emacs_fname = nullptr;
    sc.incdepth = 0;
    sc.is_emacs = 0;
    sc.state = TS_FIRST_LINE;
    sc.sortic = sc.sort_error = sc.line_error = sc.sorted_flag = 0;
    sc.ic = sc.pats->match.ignore_case;
    sc.low_offset = sc.high_offset = sc.curr_offset = sc.curr_offset_used = sc.match_offset = 0;
    sc.low_char = 0;
    sc.high_char = 255;

    tag_scan_step (*const steps[])(tag_file_scan *) = {tag_scan_read_line, tag_scan_emacs_section, tag_scan_header,
                                                       tag_scan_fixed_part};
    for (;;) {
        break_check_every200();
        if (interrupt_flag) {
            st->stop_searching = 1;
            st->failed = 1;
            break;
        }
        if (st->mincount == TAG_MANY_STOP && st->match_count >= TAG_MANY_STOP) {
            st->stop_searching = 1;
            break;
        }
        tag_scan_step step = SCAN_GO_ON;
        for (auto *fn : steps) {
            step = fn(&sc);
            if (step != SCAN_GO_ON)
                break;
        }
        if (step == SCAN_GO_ON)
            step = tag_scan_candidate(&sc, help_pri);
        if (step == SCAN_STOP)
            break;
    }
    tag_scan_finish(&sc, tag_fname);
}

int tag_search_files(int flags, int mincount, const char_u *curfname, const char_u *pat, int *num_matches,
                     char_u ***matches)
{
    *num_matches = 0;
    *matches = nullptr;
    tag_search_rec st{};
    st.flags = flags;
    st.mincount = mincount;
    st.curfname = curfname;
    for (auto &ga : st.classes)
        grow_array_init_sized(sizeof(char_u *), 100, &ga);
    // A help buffer searches the help tags; the records are help records
    // only when help tags were asked for.
    int help = (flags & TAG_HELP) || (current_buffer != nullptr && current_buffer->is_help);
    char_u *text = str_dup(pat);
    if (text == nullptr)
        return 0;
    int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(text)));
    if (help && len > 3 && text[len - 3] == '@' && (text[len - 2] & 0x80) == 0 && (text[len - 1] & 0x80) == 0
        && std::isalpha(text[len - 2]) && std::isalpha(text[len - 1])) {
        st.help_lang[0] = text[len - 2];
        st.help_lang[1] = text[len - 1];
        st.help_lang[2] = '\0';
        len -= 3;
        text[len] = '\0';
    }
    if (opt_global.p_tl != 0 && len > opt_global.p_tl)
        len = static_cast<int>(opt_global.p_tl);
    st.pats.text = text;
    st.pats.text_len = len;
    tag_pattern_prepare((flags & TAG_REGEXP) != 0, &st.pats);
    if ((flags & TAG_REGEXP) && st.pats.match.prog == nullptr) {
        mem_free(text);
        return 0;
    }
    int may_ic = opt_global.p_ic || !(flags & TAG_NOIC);
    int ic = may_ic && (mincount == TAG_MANY || st.pats.fixed_len == 0 || !opt_global.p_tbs);
    st.pats.match.ignore_case = static_cast<int16_t>(ic);
    // The first pass is linear when there is no head, 'tagbsearch' is off
    // or case is ignored (a file sorted with folded case may bisect again).
    st.linear = st.pats.fixed_len == 0 || !opt_global.p_tbs;

    for (int pass = 0; pass < 2; ++pass) {
        tag_names_iter it;
        char_u fname[TAG_FNAME_MAX];
        for (int first = 1; !st.stop_searching && tag_next_file_name(first, help, fname, &it) == OK; first = 0) {
            int help_pri = 0;
            if (help) {
                char_u lang[3];
                tags_file_language(fname, lang);
                if (st.help_lang[0] != '\0' && tag_strnicmp(lang, st.help_lang, 2) != 0)
                    continue;
                help_pri = help_language_priority(lang, (flags & TAG_KEEP_LANG) != 0, st.help_lang[0] != '\0');
            }
            st.pats.match.ignore_case = static_cast<int16_t>(ic);
            tag_search_one_file(&st, fname, help_pri);
        }
        tag_file_names_done(&it);
        if (st.stop_searching || st.linear || !may_ic || ic)
            break;
        ic = 1;   // again, ignoring case
        st.linear = 0;
    }
    if (!st.did_open && (flags & TAG_VERBOSE))
        emsg_show("E433: No tags file");
    mem_free(st.pats.match.prog);
    mem_free(text);

    char_u **result = nullptr;
    if (!st.failed && st.match_count > 0)
        result = static_cast<char_u **>(lalloc_items(static_cast<size_t>(st.match_count), sizeof(char_u *), 1));
    int n = 0;
    for (auto &ga : st.classes) {
        char_u **items = static_cast<char_u **>(ga.data);
        for (int i = 0; i < ga.count; ++i) {
            if (result != nullptr)
                result[n++] = items[i];
            else
                mem_free(items[i]);
        }
        grow_array_clear(&ga);
    }
    mem_free(st.seen);
    *num_matches = n;
    *matches = result;
    return !st.failed;
}

void tag_free_matches(int count, char_u **matches)
{
    for (int i = 0; i < count; ++i)
        mem_free(matches[i]);
    mem_free(matches);
}

int tag_match_class(const char_u *record) { return record[0] - 1; }

int tag_is_static(tag_parts_rec *tp)
{
    if (tp->from_emacs)
        return 0;
    if (tp->name_start != tp->line_start)
        return 1;   // old style, "file:name"
    char_u *p = tp->cmd_start;
    while ((p = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(p), '\t'))) != nullptr) {
        ++p;
        if (std::strncmp(reinterpret_cast<char *>(p), "file:", 5) == 0)
            return 1;
    }
    return 0;
}

char_u *tag_skip_command(char_u *p, int *has_extra)
{
    for (;;) {
        if (char_is_decimal_digit(*p)) {
            p = skip_decimal_digits(p);
        } else if (*p == '/' || *p == '?') {
            p = regex_skip_pattern(p + 1, *p, 0, nullptr);
            if (*p != '\0')
                ++p;
        } else {
            break;
        }
        if (*p == ';' && (char_is_decimal_digit(p[1]) || p[1] == '/' || p[1] == '?'))
            ++p;
        else
            break;
    }
    *has_extra = p[0] == ';' && p[1] == '"';
    return p;
}

int tag_match_split(char_u *record, tag_parts_rec *tp)
{
    *tp = tag_parts_rec{};
    tp->tags_file = record + 1;
    char_u *p = tp->tags_file + std::strlen(reinterpret_cast<char *>(tp->tags_file)) + 1;
    char_u *line;
    if (*p != '\0') {
        tp->from_emacs = 1;
        char_u *efile = p;
        line = p + std::strlen(reinterpret_cast<char *>(p)) + 1;
        if (emacs_line_split(line, tp) == FAIL)
            return FAIL;
        tp->file_start = efile;
        tp->file_end = efile + std::strlen(reinterpret_cast<char *>(efile));
        return OK;
    }
    line = p + 1;
    if (tag_line_split(line, tp) == FAIL)
        return FAIL;
    int has_extra;
    char_u *end = tag_skip_command(tp->cmd_start, &has_extra);
    if (has_extra) {
        tp->extra_marker = end;
        char_u *f = end + 2;
        while (*f == '\t') {
            ++f;
            if (!((*f >= 'a' && *f <= 'z') || (*f >= 'A' && *f <= 'Z')))
                break;
            char_u *fe = f;
            while (*fe != '\0' && *fe != '\t' && *fe != ':' && *fe != '\r' && *fe != '\n')
                ++fe;
            if (std::strncmp(reinterpret_cast<char *>(f), "kind:", 5) == 0 || *fe != ':') {
                tp->kind_start = std::strncmp(reinterpret_cast<char *>(f), "kind:", 5) == 0 ? f + 5 : f;
                tp->kind_end = tp->kind_start;
                while (*tp->kind_end != '\0' && *tp->kind_end != '\t' && *tp->kind_end != '\r'
                       && *tp->kind_end != '\n')
                    ++tp->kind_end;
                break;
            }
            while (*f != '\0' && *f != '\t')
                ++f;
        }
    }
    return OK;
}

// Whether a name exists (any kind of file).
static int name_exists(const char_u *name)
{
    struct stat sb;
    return stat(reinterpret_cast<const char *>(name), &sb) == 0;
}

char_u *tag_file_full_name(const char_u *fname, const char_u *tag_fname, int expand)
{
    char_u *expanded = nullptr;
    // A name read from a tags file that names a file as it is stays that
    // name; only one with wildcards that names none is matched against
    // the files (never as a backquoted command).
    if (expand && wild_has_wildcard(fname) && !name_exists(fname)) {
        char_u **names;
        int count;
        char_u *pats[1] = {const_cast<char_u *>(fname)};
        if (wild_expand_names(1, WILD_FILES | WILD_SILENT | WILD_KEEP_ALL, &names, &count, pats)) {
            if (count > 0)
                expanded = str_dup(names[0]);
            wild_free_names(count, names);
        }
        if (expanded != nullptr)
            fname = expanded;
    }
    char_u *result;
    int help = current_buffer != nullptr && current_buffer->is_help;
    const char_u *tail = path_tail(tag_fname);
    if ((opt_global.p_tr || help) && fname[0] != '/' && tail != tag_fname) {
        size_t dlen = static_cast<size_t>(tail - tag_fname);
        size_t flen = std::strlen(reinterpret_cast<const char *>(fname));
        result = static_cast<char_u *>(lalloc(dlen + flen + 1, 1));
        if (result != nullptr) {
            std::memcpy(result, tag_fname, dlen);
            std::memcpy(result + dlen, fname, flen + 1);
            fname_simplify(result);
        }
    } else {
        result = str_dup(fname);
    }
    mem_free(expanded);
    return result;
}


// A ".." that stays: the place after it and the one separator that ends
// it (further separators are doubled ones, for the walk to take out).
static char_u *past_dotdot(char_u *p)
{
    p += 2;
    if (path_is_separator(*p))
        ++p;
    return p;
}

void fname_simplify(char_u *name)
{
    char_u *p = name;
    int relative = 1;
    if (path_is_separator(*p)) {
        relative = 0;
        while (path_is_separator(*p))
            ++p;
    }
    char_u *start = p;
    int components = 0;
    int stat_failed = 0;
    while (*p != '\0') {
        if (path_is_separator(*p)) {
            // a doubled separator
            std::memmove(p, p + 1, std::strlen(reinterpret_cast<char *>(p + 1)) + 1);
            continue;
        }
        if (p[0] == '.' && (p[1] == '\0' || path_is_separator(p[1]))) {
            if (p == start && relative) {
                p += p[1] == '\0' ? 1 : 2;
                continue;
            }
            char_u *tail = p + 1;
            if (*tail == '\0') {
                // a final "." goes with the separator before it
                if (p > start) {
                    p[-1] = '\0';
                    break;
                }
                *p = '\0';
                break;
            }
            while (path_is_separator(*tail))
                ++tail;
            std::memmove(p, tail, std::strlen(reinterpret_cast<char *>(tail)) + 1);
            continue;
        }
        if (p[0] == '.' && p[1] == '.' && (p[2] == '\0' || path_is_separator(p[2]))) {
            char_u *after = p + 2;
            while (path_is_separator(*after))
                ++after;
            if (components > 0) {
                // the start of the preceding component
                char_u *prev_end = p - 1;   // its separator
                char_u *prev = prev_end;
                while (prev > start && !path_is_separator(prev[-1]))
                    --prev;
                int do_remove = 0;
                if (!stat_failed) {
                    char_u saved = *prev_end;
                    *prev_end = '\0';
                    if (!name_exists(name)) {
                        do_remove = 1;
                    } else {
                        *prev_end = saved;
                        char_u s2 = *after;
                        *after = '\0';
                        do_remove = name_exists(name);
                        *after = s2;
                        if (!do_remove)
                            stat_failed = 1;
                    }
                    *prev_end = saved;
                }
                if (do_remove) {
                    if (*after == '\0') {
                        if (prev == start && relative) {
                            prev[0] = '.';
                            prev[1] = '\0';
                        } else if (prev > start) {
                            prev[-1] = '\0';
                        } else {
                            *prev = '\0';
                        }
                        break;
                    }
                    std::memmove(prev, after, std::strlen(reinterpret_cast<char *>(after)) + 1);
                    p = prev;
                    --components;
                    continue;
                }
                components = 0;
                p = past_dotdot(p);
                continue;
            }
            if (p == start && !relative) {
                std::memmove(p, after, std::strlen(reinterpret_cast<char *>(after)) + 1);
                continue;
            }
            if (relative && p == start + 2 && start[0] == '.' && path_is_separator(start[1])) {
                std::memmove(start, p, std::strlen(reinterpret_cast<char *>(p)) + 1);
                p = start;
            }
            p = past_dotdot(p);
            continue;
        }
        ++components;
        while (*p != '\0' && !path_is_separator(*p))
            ++p;
        // one separator ends the component: the loop takes out the others
        if (path_is_separator(*p))
            ++p;
    }
}

int tag_complete_names(int names_only, const char_u *pat, int *num_matches, char_u ***matches)
{
    int flags = TAG_REGEXP | TAG_VERBOSE | (names_only ? TAG_NAMES : 0);
    if (pat[0] == '/')
        ++pat;
    else
        flags |= TAG_NOIC;
    const char_u *cur = current_buffer != nullptr ? current_buffer->full_name : nullptr;
    if (!tag_search_files(flags, TAG_MANY_STOP, cur, pat, num_matches, matches))
        return FAIL;
    if (names_only)
        return OK;
    // name, kind letter and file, each ended by a NUL
    for (int i = 0; i < *num_matches; ++i) {
        tag_parts_rec tp;
        char_u *rec = (*matches)[i];
        if (tag_match_split(rec, &tp) == FAIL)
            continue;
        size_t nlen = static_cast<size_t>(tp.name_end - tp.name_start);
        size_t klen = tp.kind_start != nullptr ? static_cast<size_t>(tp.kind_end - tp.kind_start) : 1;
        size_t flen = static_cast<size_t>(tp.file_end - tp.file_start);
        auto *out = static_cast<char_u *>(lalloc(nlen + klen + flen + 3, 1));
        if (out == nullptr)
            continue;
        std::memcpy(out, tp.name_start, nlen);
        out[nlen] = '\0';
        if (tp.kind_start != nullptr)
            std::memcpy(out + nlen + 1, tp.kind_start, klen);
        else
            out[nlen + 1] = 'f';
        out[nlen + 1 + klen] = '\0';
        std::memcpy(out + nlen + klen + 2, tp.file_start, flen);
        out[nlen + klen + 2 + flen] = '\0';
        mem_free(rec);
        (*matches)[i] = out;
    }
    return OK;
}

// ---- Tags for scripts ----

// The longest text of one field of a tag Dictionary.
static constexpr size_t TAG_FIELD_MAX = 255;

// Adds key with the text from start up to end (NULL: the end of the text,
// trailing CR and NL dropped), cut to TAG_FIELD_MAX bytes.
static int tag_dict_add_field(dict_rec *d, const char *key, const char_u *start, const char_u *end)
{
    size_t len = 0;
    if (start != nullptr) {
        len = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(reinterpret_cast<const char *>(start));
        if (end == nullptr)
            while (len > 0 && (start[len - 1] == '\r' || start[len - 1] == '\n'))
                --len;
        if (len > TAG_FIELD_MAX)
            len = TAG_FIELD_MAX;
    }
    char_u buf[TAG_FIELD_MAX + 1];
    if (len > 0)
        std::memcpy(buf, start, len);
    buf[len] = '\0';
    return dict_put_number_or_string(d, key, 0, buf);
}

// The Dictionary of one match record; 0 when out of memory.
static int tag_match_to_dict(char_u *record, list_rec *l)
{
    tag_parts_rec tp;
    if (tag_match_split(record, &tp) == FAIL)
        return 1;
    // The "!_TAG_" header lines of a tags file name no tag.
    if (tp.name_end - tp.name_start >= 6 && std::strncmp(reinterpret_cast<const char *>(tp.name_start), "!_TAG_", 6) == 0)
        return 1;
    dict_rec *d = dict_create();
    if (d == nullptr)
        return 0;
    if (!list_add_dict(l, d)) {
        dict_destroy(d);
        return 0;
    }
    char_u saved = *tp.file_end;
    *tp.file_end = '\0';
    char_u *full = tag_file_full_name(tp.file_start, tp.tags_file, 1);
    *tp.file_end = saved;
    const char_u *cmd_end = tp.extra_marker;
    int ok = tag_dict_add_field(d, "name", tp.name_start, tp.name_end)
             && tag_dict_add_field(d, "filename", full, nullptr)
             && tag_dict_add_field(d, "cmd", tp.cmd_start, cmd_end)
             && tag_dict_add_field(d, "kind", tp.kind_start, tp.kind_start != nullptr ? tp.kind_end : nullptr)
             && dict_put_number_or_string(d, "static", tag_is_static(&tp), nullptr);
    mem_free(full);
    if (!ok || tp.extra_marker == nullptr)
        return ok;
    // the extra fields "name:value" after the command
    for (char_u *p = tp.extra_marker + 2; ok && *p != '\0' && *p != '\r' && *p != '\n';) {
        if (*p != '\t') {
            ++p;
            continue;
        }
        char_u *name = ++p;
        while (*p > ' ' && *p < 0x7F && *p != ':')
            ++p;
        if (*p != ':' || p == name || std::strncmp(reinterpret_cast<char *>(name), "file:", 5) == 0
            || std::strncmp(reinterpret_cast<char *>(name), "kind:", 5) == 0)
            continue;
        char_u key[TAG_FIELD_MAX + 1];
        size_t klen = static_cast<size_t>(p - name) < TAG_FIELD_MAX ? static_cast<size_t>(p - name) : TAG_FIELD_MAX;
        std::memcpy(key, name, klen);
        key[klen] = '\0';
        char_u *value = ++p;
        while (*p >= ' ')
            ++p;
        if (dict_lookup(d, key, -1) == nullptr)
            ok = tag_dict_add_field(d, reinterpret_cast<const char *>(key), value, p);
    }
    return ok;
}

int tag_list_to_script(const char_u *pat, list_rec *l)
{
    int count = 0;
    char_u **matches = nullptr;
    if (!tag_search_files(TAG_REGEXP | TAG_NOIC, TAG_MANY, nullptr, pat, &count, &matches))
        return 0;
    int ok = 1;
    for (int i = 0; i < count && ok; ++i)
        ok = tag_match_to_dict(matches[i], l);
    tag_free_matches(count, matches);
    return ok;
}

void tag_files_to_script(list_rec *l)
{
    tag_names_iter it;
    char_u fname[TAG_FNAME_MAX];
    for (int first = 1; tag_next_file_name(first, 0, fname, &it) == OK; first = 0)
        if (!list_add_string(l, fname, -1))
            break;
    tag_file_names_done(&it);
}
