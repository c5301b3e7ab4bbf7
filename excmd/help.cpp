// The help command and help tags: translating the user's text into a help
// tag pattern, the help window, preparing a help buffer, ":helptags", and
// the preview window of the preview commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/filename.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/wildexpand.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/normal.h"
#include "excmd/docmd.h"
#include "excmd/tags.h"
#include "platform/os_entry.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/synengine.h"

// The area in which a help pattern is built, and the length at which the
// translation stops.
static constexpr int HELP_PATTERN_SIZE = 1025;
// Ten bytes short of the size, as one step of the translation can add up to nine: "_", "CTRL-",
// the letter, a second backslash and "_". Starting from 1014 that ends at 1023, which leaves room
// for the NUL.
static constexpr int HELP_PATTERN_STOP = 1015;
// Bytes of a help-file line that are read.
static constexpr int HELP_LINE_MAX = 1025;
// Length of one entry of 'runtimepath' for the local additions.
static constexpr int RTP_ENTRY_MAX = 256;

static int ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static int ascii_alnum(int c) { return ascii_alpha(c) || (c >= '0' && c <= '9'); }
static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static const char_u *us(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Rates a match that begins at offset in name; a smaller result is better. A match at the start of
// "word" costs 4 for the length plus 100 for each of its four letters and digits, 404 in all, and
// 5404 when the case differed.
int help_match_score(int offset, int case_differed, const char_u *name)
{
    // A match inside a word costs most. One that starts a later word pays 200 per byte skipped,
    // while an offset of 1 or 2 just counts as itself.
    if (offset > 0 && ascii_alnum(name[offset]) && ascii_alnum(name[offset - 1]))
        offset += 10000;
    else if (offset > 2)
        offset *= 200;
    if (case_differed)
        offset += 5000;
    if (name[0] == '+' && name[1] != '\0')
        offset += 100;
    int alnum = 0, len = 0;
    for (const char_u *p = name; *p != '\0'; ++p, ++len)
        if (ascii_alnum(*p))
            ++alnum;
    return len + 100 * alnum + offset;
}

// Cuts the text in place: "word@de" becomes "word" and the result points at "de". That pointer
// lies in the caller's buffer and is valid as long as the buffer is. A bare "@de" is left whole,
// since at least one byte must come before the "@".
char_u *help_split_language(char_u *text)
{
    size_t len = std::strlen(cs(text));
    if (len > 3 && text[len - 3] == '@' && ascii_alpha(text[len - 2]) && ascii_alpha(text[len - 1])) {
        text[len - 3] = '\0';
        return text + len - 2;
    }
    return nullptr;
}

// Texts whose help tags the general translation cannot derive; every
// backslash stands for itself.
struct help_special_rec {
    const char *text;
    const char *pattern;
};
// Compared as whole strings before any translation. Without its entry "*" would turn into ".*" and
// match everything, and "?" would turn into "." and match any character.
static constexpr help_special_rec help_special_names[] = {
    {"*", "star"},
    {"g*", "gstar"},
    {"[*", "[star"},
    {"]*", "]star"},
    {":*", ":star"},
    {"/*", "/star"},
    {"/\\*", "/\\\\star"},
    {"\"*", "quotestar"},
    {"**", "starstar"},
    {"/\\(\\)", "/\\\\(\\\\)"},
    {"?", "?"},
    {":?", ":?"},
    {"?<CR>", "?<CR>"},
    {"g?", "g?"},
    {"g?g?", "g?g?"},
    {"g??", "g??"},
    {"z?", "z?"},
    {"/\\?", "/\\\\?"},
    {"/\\z(\\)", "/\\\\z(\\\\)"},
    {"\\=", "\\\\="},
    {":s\\=", ":s\\\\="},
    {"[count]", "\\[count]"},
    {"[quotex]", "\\[quotex]"},
    {"[range]", "\\[range]"},
    {"[pattern]", "\\[pattern]"},
    {"\\|", "\\\\bar"},
    {"\\%$", "/\\\\%\\$"},
};

// Translates the user's text into the pattern searched among help tags.
static void help_make_pattern(const char_u *arg, char_u *d)
{
    // An exact hit in the table ends the work; its pattern is copied without further escaping.
    for (const auto &sp : help_special_names)
        if (std::strcmp(cs(arg), sp.text) == 0) {
            std::strcpy(reinterpret_cast<char *>(d), sp.pattern);
            return;
        }
    // A backslash with one character, or with one of "%_z@" and more text, names a search pattern
    // item, whose tag starts with "/\". The backslash is doubled for the pattern, so "\%[" becomes
    // "/\\%[". The extra test for NUL is needed because strchr() also finds the closing NUL of its
    // string.
    if (arg[0] == '\\'
        && ((arg[1] != '\0' && arg[2] == '\0') || (std::strchr("%_z@", arg[1]) != nullptr && arg[1] != '\0' && arg[2] != '\0'))) {
        std::strcpy(reinterpret_cast<char *>(d), "/\\\\");
        std::snprintf(reinterpret_cast<char *>(d) + 3, HELP_PATTERN_SIZE - 3, "%s", cs(arg + 1));
        // "\_$" and what follows it: only "\_\$"
        if (d[3] == '_' && d[4] == '$')
            std::strcpy(reinterpret_cast<char *>(d) + 4, "\\$");
        return;
    }
    int n = 0;
    const char_u *s = arg;
    // An unescaped "[" here would start a character class in the pattern.
    if (s[0] == '[' && (s[1] == ':' || (s[1] == '+' && s[2] == '+')))
        d[n++] = '\\';
    for (; *s != '\0' && n < HELP_PATTERN_STOP; ++s) {
        // Cases that end in "continue" have replaced the character completely, such as "|" by
        // "bar". Those that end in "break" have written something in front of it, and the
        // character itself follows further down: "*" gives ".*" and "." gives "\.".
        switch (*s) {
        case '|':
            std::memcpy(d + n, "bar", 3);
            n += 3;
            continue;
        case '"':
            std::memcpy(d + n, "quote", 5);
            n += 5;
            continue;
        case '*':
            d[n++] = '.';
            break;
        case '?':
            d[n++] = '.';
            continue;
        case '$':
        case '.':
        case '~':
            d[n++] = '\\';
            break;
        default:
            break;
        }
        // Both a real control byte and the two characters "^V" become "CTRL-V". Underscores set it
        // off from its neighbours, as in "i^V", which gives "i_CTRL-V", and "^Va", which gives
        // "CTRL-V_a". An underscore that is already there isn't doubled.
        if (*s < ' ' || (*s == '^' && s[1] != '\0' && (ascii_alpha(s[1]) || std::strchr("?@[\\]^", s[1]) != nullptr))) {
            if (n > 0 && d[n - 1] != '_')
                d[n++] = '_';
            std::memcpy(d + n, "CTRL-", 5);
            n += 5;
            if (*s < ' ') {
                // Adding 64 turns byte 22 into "V". Byte 28 turns into a backslash, which has to
                // be doubled to stand for itself in the pattern.
                d[n++] = static_cast<char_u>(*s + '@');
                if (d[n - 1] == '\\')
                    d[n++] = '\\';
            } else {
                d[n++] = *++s;
            }
            if (s[1] != '\0' && s[1] != '_')
                d[n++] = '_';
            continue;
        }
        // A "^" that doesn't name a control key is escaped, so that it isn't taken as the start of
        // the line.
        if (*s == '^') {
            d[n++] = '\\';
        } else if (s[0] == '\\' && s[1] != '\\' && arg[0] == '/' && s == arg + 1) {
            d[n++] = '\\';
        } else if (strncasecmp(cs(s), "CTRL-\\_", 7) == 0) {
            // Writes the seven bytes with the doubled backslash and moves on to the underscore,
            // which the common copy below appends.
            std::memcpy(d + n, "CTRL-\\\\", 7);
            n += 7;
            s += 6;
        }
        d[n++] = *s;
        // an option name in quotes ends at its closing quote
        if (*s == '\'' && s > arg && *arg == '\'')
            break;
    }
    d[n] = '\0';
}

// The result is 1 in any case; a caller learns from num_matches whether something was found. The
// list belongs to the caller, who hands it to tag_free_matches().
int help_tag_lookup(int keep_lang, const char_u *text, int *num_matches, char_u ***matches)
{
    char_u pat[HELP_PATTERN_SIZE + 16];
    help_make_pattern(text, pat);
    *num_matches = 0;
    *matches = nullptr;
    int flags = TAG_HELP | TAG_REGEXP | TAG_NAMES | TAG_VERBOSE | (keep_lang ? TAG_KEEP_LANG : 0);
    if (tag_search_files(flags, TAG_MANY, nullptr, pat, num_matches, matches) && *num_matches > 0) {
        // best score first: the six digits after each name
        std::qsort(*matches, static_cast<size_t>(*num_matches), sizeof(char_u *), [](const void *a, const void *b) {
            // A match holds its name, a NUL and then the digits. As the digits have the same width
            // throughout, comparing them as text gives the numeric order.
            const char_u *s1 = *static_cast<char_u *const *>(a);
            const char_u *s2 = *static_cast<char_u *const *>(b);
            return std::strcmp(cs(s1) + std::strlen(cs(s1)) + 1, cs(s2) + std::strlen(cs(s2)) + 1);
        });
    }
    return 1;
}

// Without an argument, or with a null eap, help.txt is shown. The tag is looked up and chosen
// before any window is touched, so a failed search leaves the layout as it was.
void ex_help(excmd_arg_rec *eap)
{
    const char_u *arg = us("");
    if (eap != nullptr) {
        // Ends the argument at a line break or at a "|" that starts another command. A final "|"
        // and one followed by a second "|" stay in, so help on those texts can be asked for. This
        // comes before the test of skip, so next_command is set for a skipped command too.
        for (char_u *p = eap->arg; *p != '\0'; ++p)
            if (*p == '\n' || *p == '\r' || (*p == '|' && p[1] != '\0' && p[1] != '|')) {
                *p++ = '\0';
                eap->next_command = p;
                break;
            }
        if (eap->bang && *eap->arg == '\0') {
            emsg_show("E478: Don't panic!");
            return;
        }
        if (eap->skip)
            return;
        arg = eap->arg;
    }
    // A copy, because the trimming and help_split_language() below write into it.
    char_u *text = str_dup(arg);
    if (text == nullptr)
        return;
    size_t len = std::strlen(cs(text));
    // Blanks at the end go, except one that follows a backslash. This has to precede the language
    // split, which looks for "@xx" at the very end.
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\t') && !(len > 1 && text[len - 2] == '\\'))
        text[--len] = '\0';
    char_u *lang = help_split_language(text);
    const char_u *wanted = *text == '\0' ? us("help.txt") : text;
    int n = 0;
    char_u **matches = nullptr;
    help_tag_lookup(eap != nullptr && eap->bang, wanted, &n, &matches);
    int chosen = -1;
    // The list is sorted by score, so the first entry that fits is the best one. With a language
    // given, the match must end in the same "@xx", whatever its case.
    for (int i = 0; i < n && chosen < 0; ++i) {
        if (lang == nullptr) {
            chosen = i;
        } else {
            size_t ml = std::strlen(cs(matches[i]));
            if (ml > 3 && matches[i][ml - 3] == '@' && strncasecmp(cs(matches[i]) + ml - 2, cs(lang), 2) == 0)
                chosen = i;
        }
    }
    if (chosen < 0) {
        if (lang != nullptr) {
            char buf[300];
            std::snprintf(buf, sizeof buf, "E661: Sorry, no '%s' help for %.*s", cs(lang), 200, cs(wanted));
            emsg_show(buf);
        } else {
            emsg_show_str("E149: Sorry, no help for %s", cs(wanted));
        }
        // The messages above still use lang and wanted, which may point into text, so it is freed
        // after them.
        tag_free_matches(n, matches);
        mem_free(text);
        return;
    }
    // Copied because the name goes away with the list of matches.
    char_u *tag = str_dup(matches[chosen]);
    tag_free_matches(n, matches);
    mem_free(text);
    if (tag == nullptr)
        return;

    // Stays 0 unless a new help window is opened below; the cleaning up after the jump depends on
    // that.
    int empty_fnum = 0;
    int alt_fnum = 0;
    window_state.mouse_follow_pending = 1;
    // A current help window is used again, and otherwise the first window that shows a help
    // buffer. A tab modifier skips the search and leads to a new window.
    if (!(current_buffer->is_help && cmdmod.tab == 0)) {
        window_rec *wp = nullptr;
        if (cmdmod.tab == 0)
            for (wp = window_state.first_window; wp != nullptr; wp = wp->next)
                if (wp->buffer != nullptr && wp->buffer->is_help)
                    break;
        if (wp != nullptr && wp->buffer->window_count > 0) {
            win_make_current(1, wp);
        } else {
            // Opened just to see that the help file can be read, before the screen is split for
            // nothing.
            char_u *hf = env_expand_copy(opt_global.p_hf);
            FILE *fp = hf != nullptr ? std::fopen(cs(hf), "rb") : nullptr;
            mem_free(hf);
            if (fp == nullptr) {
                msg_show_fmt("Sorry, help file \"%s\" not found", cs(opt_global.p_hf));
                mem_free(tag);
                return;
            }
            std::fclose(fp);
            int flags = SPLIT_HELP;
            // Without a split modifier, a window that is narrower than both the screen and 80
            // columns is too small to split for help, so the new one goes to the top left.
            if (cmdmod.split == 0 && current_window->width < opt_global.p_co && current_window->width < 80)
                flags |= SPLIT_TOPLEFT;
            if (win_new_by_split(0, flags) == FAIL) {
                mem_free(tag);
                return;
            }
            if (current_window->height < opt_global.p_hh)
                win_set_height_cur(static_cast<int>(opt_global.p_hh));
            // The split still shows the old buffer here, so its number is taken before the edit
            // changes buffers.
            alt_fnum = current_buffer->number;
            edit_file_in_window(0, nullptr, nullptr, nullptr, ECMD_LAST, ECMD_HIDE | ECMD_HELP);
            if (!cmdmod.keepalt)
                current_window->alternate_buffer = static_cast<int32_t>(alt_fnum);
            // The new window holds this buffer until the tag jump brings in the real help file.
            empty_fnum = current_buffer->number;
        }
    }
    if (!opt_global.p_im)
        normal_state.insert_restart_cmd = 0;
    tag_jump_with_stack(TAGCMD_HELP, 1, 0, 1, tag);
    mem_free(tag);
    // When the jump has gone elsewhere, the interim buffer is wiped out if no window shows it.
    // When the jump failed, the buffer is still current and stays.
    if (empty_fnum != 0 && current_buffer->number != empty_fnum) {
        buffer_rec *buf = buf_find_by_number(empty_fnum);
        if (buf != nullptr && buf->window_count == 0)
            buf_wipe_out(buf, 1);
    }
    // The jump may have made the interim buffer the alternate one; the buffer from before the
    // split takes its place again.
    if (empty_fnum != 0 && current_window->alternate_buffer == empty_fnum && !cmdmod.keepalt)
        current_window->alternate_buffer = static_cast<int32_t>(alt_fnum);
}

// Hides the markers of examples in a help buffer shown without syntax
// items: a final ">" starts an example, a "<" at the start of a line that
// ends one, and a final "~" of a heading become blanks.
static void help_hide_markers(void)
{
    int in_example = 0;
    linenr_t count = current_buffer->line_store.line_count;
    for (linenr_t lnum = 1; lnum <= count; ++lnum) {
        char_u *line = ml_get(current_buffer, lnum, 0);
        size_t len = std::strlen(cs(line));
        char_u *copy = nullptr;
        // Copies the line at its first change and works on that copy from then on, since the text
        // from ml_get() belongs to the line store. A line without markers isn't copied or written
        // back.
        auto change = [&](size_t col) {
            if (copy == nullptr)
                copy = str_dup(line);
            if (copy != nullptr)
                copy[col] = ' ';
        };
        // Text in the first column ends an example. This is tested before the start of an example,
        // so a single line can end one and begin the next.
        if (in_example && len > 0 && line[0] != ' ' && line[0] != '\t') {
            in_example = 0;
            if (line[0] == '<')
                change(0);
        }
        if (!in_example && len > 0) {
            // The ">" must stand alone or follow a blank: "text >" starts an example, "a->"
            // doesn't.
            if (line[len - 1] == '>' && (len == 1 || line[len - 2] == ' ')) {
                change(len - 1);
                in_example = 1;
            } else if (line[len - 1] == '~') {
                change(len - 1);
            }
        }
        if (copy != nullptr)
            ml_set_line(lnum, copy, 0);
    }
}

// Adds the first line of every help file outside $JUBRUNTIME after the
// "*local-additions*" line of help.txt.
static void help_local_additions(void)
{
    linenr_t count = current_buffer->line_store.line_count;
    linenr_t marker = 0;
    for (linenr_t lnum = 1; lnum < count && marker == 0; ++lnum)
        if (std::strstr(cs(ml_get(current_buffer, lnum, 0)), "*local-additions*") != nullptr)
            marker = lnum;
    if (marker == 0)
        return;
    int must_free = 0;
    // The value may or may not be allocated, as must_free tells; the copy has one owner in both
    // cases.
    char_u *rt = env_get_with_defaults(us("JUBRUNTIME"), &must_free);
    char_u *rt_copy = rt != nullptr ? str_dup(rt) : nullptr;
    if (must_free)
        mem_free(rt);
    // Moves down with each insertion, so the added lines keep the order in which the files were
    // found.
    linenr_t at = marker;
    const char_u *p = opt_global.p_rtp != nullptr ? opt_global.p_rtp : us("");
    while (*p != '\0') {
        char_u dir[RTP_ENTRY_MAX + 1];
        int n = 0;
        // An entry that is too long is cut, but it is still read up to its comma, so the next one
        // starts at the right place.
        while (*p != '\0' && *p != ',') {
            if (n < RTP_ENTRY_MAX)
                dir[n++] = *p;
            ++p;
        }
        dir[n] = '\0';
        if (*p == ',')
            ++p;
        char_u *expanded = env_expand_copy(dir);
        if (expanded == nullptr)
            continue;
        // The runtime directory is left out, as the list is for help files from elsewhere. When
        // the runtime directory isn't known, all entries count.
        if (rt_copy == nullptr || !(path_compare_full(1, expanded, rt_copy) & FPC_SAME)) {
            char_u *pat = path_join(1, us("doc/*.txt"), expanded);
            char_u **names = nullptr;
            int found = 0;
            if (pat != nullptr && wild_expand_names(1, WILD_FILES | WILD_SILENT | WILD_KEEP_ALL, &names, &found, &pat)) {
                for (int i = 0; i < found; ++i) {
                    FILE *fp = std::fopen(cs(names[i]), "r");
                    if (fp == nullptr)
                        continue;
                    char line[HELP_LINE_MAX];
                    // Just the first line of the file is read. "*foo.txt* Some text" becomes
                    // "|foo.txt| Some text": the tag definition turns into a link to it. The line
                    // break is cut off, because a buffer line is stored without one.
                    if (std::fgets(line, sizeof line, fp) != nullptr && line[0] == '*') {
                        char *second = std::strchr(line + 1, '*');
                        if (second != nullptr) {
                            line[0] = '|';
                            *second = '|';
                            line[std::strcspn(line, "\r\n")] = '\0';
                            ml_insert_line(at++, reinterpret_cast<char_u *>(line), 0, 0);
                        }
                    }
                    std::fclose(fp);
                }
                wild_free_names(found, names);
            }
            mem_free(pat);
        }
        mem_free(expanded);
    }
    mem_free(rt_copy);
}

// Sets the file type first, because that can bring in syntax items. The markers are blanked just
// for a window that has none of them. The local additions go into help.txt alone, with the case of
// its name ignored.
void help_buffer_prepare(void)
{
    opt_set_value_by_name(0, OPT_LOCAL, us("help"), us("filetype"));
    if (!syn_window_has_items(current_window))
        help_hide_markers();
    const char_u *name = current_buffer->full_name;
    if (name != nullptr && strcasecmp(cs(path_tail(name)), "help.txt") == 0)
        help_local_additions();
}

void ex_exusage(excmd_arg_rec *) { excmd_run_string(us("help ex-cmd-index")); }
void ex_qousage(excmd_arg_rec *) { excmd_run_string(us("help normal-index")); }

// One entry of a help tags file being written: "tag\tfile".
static int helptags_compare(const void *a, const void *b)
{
    // Compares in byte order over the tag and the file name together, so entries with an equal tag
    // end up side by side. The check for duplicates relies on that.
    return std::strcmp(cs(*static_cast<char_u *const *>(a)), cs(*static_cast<char_u *const *>(b)));
}

// Whether a candidate from "*" to the next "*" is a tag: not empty, no
// blank, tab or "|", the "*" at the line start or after white space, the
// closing one before white space or the line end.
static int help_tag_valid(const char_u *line, const char_u *open, const char_u *close)
{
    // "**" holds no name.
    if (close == open + 1)
        return 0;
    if (open > line && open[-1] != ' ' && open[-1] != '\t')
        return 0;
    for (const char_u *p = open + 1; p < close; ++p)
        if (*p == ' ' || *p == '\t' || *p == '|')
            return 0;
    // Reading one byte past the closing "*" is within the string, as at least the NUL follows it.
    int c = close[1];
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Collects the tags of all files in dir with the extension ext, sorts them, warns about duplicates
// and writes them to tagname in the same directory. An interrupt stops the reading and skips both
// the check and the writing.
static void helptags_write_file(const char_u *dir, const char *ext, const char *tagname)
{
    char_u *pat_tail = str_concat_new(us("*"), us(ext));
    char_u *pat = pat_tail != nullptr ? path_join(1, pat_tail, dir) : nullptr;
    mem_free(pat_tail);
    char_u **files = nullptr;
    int nfiles = 0;
    if (pat == nullptr || !wild_expand_names(1, WILD_FILES | WILD_SILENT | WILD_KEEP_ALL, &files, &nfiles, &pat)
        || nfiles == 0) {
        if (!interrupt_flag)
            emsg_show_str("E151: No match: %s", cs(pat != nullptr ? pat : dir));
        mem_free(pat);
        return;
    }
    mem_free(pat);
    char_u *tags_path = path_join(1, us(tagname), dir);
    FILE *out = tags_path != nullptr ? std::fopen(cs(tags_path), "w") : nullptr;
    if (out == nullptr) {
        emsg_show_str("E152: Cannot open %s for writing", cs(tags_path != nullptr ? tags_path : dir));
        mem_free(tags_path);
        wild_free_names(nfiles, files);
        return;
    }
    grow_array_rec entries;
    grow_array_init_sized(sizeof(char_u *), 100, &entries);
    // the tags file of the runtime help names itself
    char_u *own = nullptr;
    char_u *rt_doc = env_expand_copy(us("$JUBRUNTIME/doc"));
    if (rt_doc != nullptr && (path_compare_full(1, dir, rt_doc) & FPC_SAME)) {
        // This entry is a finished line and not "tag\tfile" like the others. The pointer own marks
        // it, so that the duplicate check passes over it and it is written unchanged.
        char line[300];
        std::snprintf(line, sizeof line, "help-tags\t%s\t1\n", tagname);
        own = str_dup(us(line));
        if (own != nullptr && grow_array_reserve(1, &entries))
            static_cast<char_u **>(entries.data)[entries.count++] = own;
    }
    mem_free(rt_doc);
    for (int i = 0; i < nfiles && !interrupt_flag; ++i) {
        FILE *fp = std::fopen(cs(files[i]), "r");
        if (fp == nullptr) {
            emsg_show_str("E153: Unable to open %s for reading", cs(files[i]));
            continue;
        }
        // The name without its directory is enough, since the tags file lies next to the help
        // files.
        const char_u *fname = path_tail(files[i]);
        char_u line[HELP_LINE_MAX];
        while (!interrupt_flag && std::fgets(reinterpret_cast<char *>(line), sizeof line, fp) != nullptr) {
            char_u *open = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(line), '*'));
            while (open != nullptr) {
                char_u *close = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(open) + 1, '*'));
                if (close == nullptr)
                    break;
                if (help_tag_valid(line, open, close)) {
                    size_t tlen = static_cast<size_t>(close - open - 1);
                    size_t flen = std::strlen(cs(fname));
                    // The two extra bytes are for the tab and the NUL: "*foo*" in a.txt is stored
                    // as "foo\ta.txt".
                    auto *e = static_cast<char_u *>(lalloc(tlen + flen + 2, 1));
                    if (e == nullptr || grow_array_reserve(1, &entries) == FAIL) {
                        mem_free(e);
                        // Lack of memory is handled like an interrupt, which ends all the loops
                        // and keeps an incomplete list from being written.
                        interrupt_flag = 1;
                        break;
                    }
                    std::memcpy(e, open + 1, tlen);
                    e[tlen] = '\t';
                    std::memcpy(e + tlen + 1, fname, flen + 1);
                    static_cast<char_u **>(entries.data)[entries.count++] = e;
                    // Both stars are used up here, so the search goes on behind the closing one.
                    open = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(close) + 1, '*'));
                } else {
                    // The closing star of a failed candidate may open a real tag: in "a*b *c*" the
                    // first pair fails and the second star begins "*c*".
                    open = close;
                }
            }
            break_check_every200();
        }
        std::fclose(fp);
    }
    if (!interrupt_flag) {
        auto **items = static_cast<char_u **>(entries.data);
        if (entries.count > 1)
            std::qsort(items, static_cast<size_t>(entries.count), sizeof(char_u *), helptags_compare);
        for (int i = 1; i < entries.count; ++i) {
            const char *a = cs(items[i - 1]), *b = cs(items[i]);
            // The length up to the tab is the length of the tag, and the file name starts one byte
            // after the tab. Comparing neighbours is enough after the sort.
            size_t la = std::strcspn(a, "\t"), lb = std::strcspn(b, "\t");
            if (la == lb && std::strncmp(a, b, la) == 0 && items[i] != own && items[i - 1] != own) {
                char msg[256];
                std::snprintf(msg, sizeof msg, "E154: Duplicate tag \"%.*s\" in file %s/%s", static_cast<int>(la), a,
                              cs(dir), b + lb + 1);
                emsg_show(msg);
            }
        }
        for (int i = 0; i < entries.count; ++i) {
            const char_u *e = items[i];
            if (e == own) {
                std::fputs(cs(e), out);
                continue;
            }
            size_t tl = std::strcspn(cs(e), "\t");
            std::fprintf(out, "%s\t/*", cs(e));
            for (size_t k = 0; k < tl; ++k) {
                if (e[k] == '\\' || e[k] == '/')
                    std::fputc('\\', out);
                std::fputc(e[k], out);
            }
            std::fputs("*\n", out);
        }
    }
    // Frees the entries along with the array, own among them.
    grow_array_clear_strings(&entries);
    std::fclose(out);
    mem_free(tags_path);
    wild_free_names(nfiles, files);
}

// Finds out from the file names which languages the directory holds, then writes one tags file for
// each.
void ex_helptags(excmd_arg_rec *eap)
{
    if (excmd_refuse_insecure())
        return;
    char_u *dir = env_expand_copy(eap->arg);
    if (dir == nullptr)
        return;
    if (!os_is_directory(dir)) {
        emsg_show_str("E150: Not a directory: %s", cs(eap->arg));
        mem_free(dir);
        return;
    }
    char_u *pat = path_join(1, us("*"), dir);
    char_u **files = nullptr;
    int nfiles = 0;
    if (pat == nullptr || !wild_expand_names(1, WILD_FILES | WILD_SILENT | WILD_KEEP_ALL, &files, &nfiles, &pat)
        || nfiles == 0) {
        emsg_show_str("E151: No match: %s", cs(pat != nullptr ? pat : dir));
        mem_free(pat);
        mem_free(dir);
        return;
    }
    mem_free(pat);
    // the languages, in the order found: ".txt" is English, ".xxx" with a
    // final "x" a translation
    char langs[64][3];
    int nlangs = 0;
    for (int i = 0; i < nfiles; ++i) {
        const char *f = cs(files[i]);
        size_t len = std::strlen(f);
        char lang[3] = "";
        // "foo.dex" stands for "de". Setting bit 0x20 makes the ASCII letters lower case, so
        // "FOO.DEX" counts as the same language. Files with other endings are passed over.
        if (len > 4 && strcasecmp(f + len - 4, ".txt") == 0) {
            std::strcpy(lang, "en");
        } else if (len > 4 && f[len - 4] == '.' && ascii_alpha(f[len - 3]) && ascii_alpha(f[len - 2])
                   && (f[len - 1] == 'x' || f[len - 1] == 'X')) {
            lang[0] = static_cast<char>(f[len - 3] | 0x20);
            lang[1] = static_cast<char>(f[len - 2] | 0x20);
            lang[2] = '\0';
        } else {
            continue;
        }
        int known = 0;
        for (int j = 0; j < nlangs; ++j)
            if (std::strcmp(langs[j], lang) == 0)
                known = 1;
        // The table has room for 64 languages; further ones are ignored.
        if (!known && nlangs < 64)
            std::strcpy(langs[nlangs++], lang);
    }
    wild_free_names(nfiles, files);
    for (int j = 0; j < nlangs; ++j) {
        if (std::strcmp(langs[j], "en") == 0) {
            helptags_write_file(dir, ".txt", "tags");
        } else {
            // "de" gives the extension ".dex" and the file "tags-de", while English uses the plain
            // "tags".
            char ext[8], tagname[16];
            std::snprintf(ext, sizeof ext, ".%.2sx", langs[j]);
            std::snprintf(tagname, sizeof tagname, "tags-%.2s", langs[j]);
            helptags_write_file(dir, ext, tagname);
        }
    }
    mem_free(dir);
}

// Makes the preview window current and returns 1 only when it was newly created. A result of 0
// covers an existing preview window as well as a failed split, so a caller that needs to know
// which has to look at the current window.
int win_prepare_preview(int undo_sync)
{
    window_state.mouse_follow_pending = 1;
    if (current_window->options.p_previewwindow)
        return 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->options.p_previewwindow) {
            win_make_current(undo_sync, wp);
            return 0;
        }
    window_rec *before = current_window;
    if (win_new_by_split(tags_state.split_postponed_size > 0 ? tags_state.split_postponed_size : 0, 0) == FAIL)
        return 0;
    // autocommands of the split may have closed the new window: the one
    // they went back to is not made the preview window
    if (current_window == before)
        return 0;
    current_window->options.p_previewwindow = 1;
    // The height is held when other windows change size. Scroll binding and diff mode are switched
    // off, so that the preview doesn't move along with other windows or take part in a comparison.
    current_window->options.p_winfixheight = 1;
    current_window->options.p_scrollbind = 0;
    current_window->options.p_diff = 0;
    current_window->options.p_foldcolumn = 0;
    return 1;
}
