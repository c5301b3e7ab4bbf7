// Built-in functions that measure, cut, search, convert and build
// Strings. Strings are byte strings; every index is a byte index from 0.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/format.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "core/option_vars.h"
#include "include/pattern.h"
#include "pattern/regexp.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/regcache.h"
#include "script/value.h"

// Carries out the String functions of the script language, together with the List forms of
// repeat() and match(). A handler reads its arguments from argvars, where the type TV_UNKNOWN
// marks an optional argument that was not given, and leaves its result in rettv. Many store the
// failure result first, such as -1 or an empty String, so that an early return needs no more work.
// Texts made here pass to rettv, which then owns them. split() and the match functions also swap
// out 'cpoptions' while they run and must put it back on every way out.
static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }
static const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }
static int32_t text_len(const char_u *s) { return static_cast<int32_t>(std::strlen(C(s))); }

// The result becomes the String s (which it now owns; NULL counts as "").
static void return_string(tv_rec *rettv, char_u *s)
{
    // Handlers often call this first with NULL, so that each early return leaves an empty String,
    // and store the real text in vval.string at the end. Since rettv owns the text, it must be an
    // allocated one, not a literal or a local buffer.
    rettv->type = TV_STRING;
    rettv->vval.string = s;
}

void f_strlen(tv_rec *argvars, tv_rec *rettv) { rettv->vval.number = text_len(get_tv_string_or_empty(&argvars[0])); }

// strpart(src, start [, len]): the bytes from start, len of them.
void f_strpart(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *p = get_tv_string_or_empty(&argvars[0]);
    // The sums below are done in 64 bits, so a large start plus a large length given as 32-bit
    // Numbers cannot overflow.
    int64_t slen = text_len(p);
    int error = 0;
    int64_t n = get_tv_number(&argvars[1], &error);
    int64_t len = error ? 0 : argvars[2].type != TV_UNKNOWN ? get_tv_number_or_zero(&argvars[2]) : slen - n;
    // A negative start uses up part of the length before the text begins: strpart("abcdef", -2, 4)
    // gives len 2 and start 0, so "ab". When len was left out it is slen + 2 here and comes back
    // to slen.
    if (n < 0) {
        len += n;
        n = 0;
    } else if (n > slen) {
        n = slen;
    }
    // The start is now within 0 to slen, so cutting the length as well keeps the copy inside the
    // text. A start past the end yields an empty String.
    if (len < 0)
        len = 0;
    else if (n + len > slen)
        len = slen - n;
    return_string(rettv, str_dup_len(static_cast<size_t>(len), p + n));
}

// stridx(haystack, needle [, start]): the first occurrence at or after start.
void f_stridx(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = -1;
    // The needle gets its own buffer because its text and the haystack's are in use at the same
    // time, and either may be a converted Number.
    char_u buf[NUMBUFLEN];
    const char_u *needle = get_tv_string_buf(&argvars[1], buf);
    const char_u *hay = get_tv_string_or_null(&argvars[0]);
    if (needle == nullptr || hay == nullptr)
        return;
    const char_u *from = hay;
    if (argvars[2].type != TV_UNKNOWN) {
        int error = 0;
        int32_t start = get_tv_number(&argvars[2], &error);
        // A start at or past the end finds nothing, not even an empty needle. A negative start
        // searches the whole text.
        if (error || start >= text_len(hay))
            return;
        if (start >= 0)
            from += start;
    }
    const char *pos = std::strstr(C(from), C(needle));
    // The index counts from the haystack's beginning, not from start: stridx("abcabc", "a", 1) is
    // 3.
    if (pos != nullptr)
        rettv->vval.number = static_cast<int32_t>(pos - C(hay));
}

// strridx(haystack, needle [, start]): the last occurrence starting at or
// before start.
void f_strridx(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = -1;
    char_u buf[NUMBUFLEN];
    const char_u *needle = get_tv_string_buf(&argvars[1], buf);
    const char_u *hay = get_tv_string_or_null(&argvars[0]);
    if (needle == nullptr || hay == nullptr)
        return;
    int32_t haylen = text_len(hay);
    int32_t end_idx = haylen;
    if (argvars[2].type != TV_UNKNOWN) {
        end_idx = get_tv_number(&argvars[2], nullptr);
        if (end_idx < 0)
            return;
    }
    // An empty needle must not reach the loop: it would match at the terminating NUL, and the step
    // after that would read past the text. Without a start the result is the haystack's length.
    if (*needle == 0) {
        rettv->vval.number = end_idx;
        return;
    }
    const char *last = nullptr;
    // Going on one byte after each match also finds overlapping ones: for "aaa" and "aa" the
    // matches are at 0 and 1, and the result is 1. A match beyond end_idx ends the search, and the
    // one before it stands.
    for (const char *p = C(hay);; ++p) {
        p = std::strstr(p, C(needle));
        if (p == nullptr || p > C(hay) + end_idx)
            break;
        last = p;
    }
    if (last != nullptr)
        rettv->vval.number = static_cast<int32_t>(last - C(hay));
}

void f_byteidx(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = -1;
    const char_u *s = get_tv_string_or_null(&argvars[0]);
    int32_t nr = get_tv_number(&argvars[1], nullptr);
    // A character is one byte, so a valid index is its own result. The index just past the last
    // byte is valid too: for "abc" 3 gives 3, but 4 gives -1.
    if (s != nullptr && nr >= 0 && nr <= text_len(s))
        rettv->vval.number = nr;
}

// Only the first byte counts; an empty String gives 0, its terminator.
void f_char2nr(tv_rec *argvars, tv_rec *rettv) { rettv->vval.number = *get_tv_string_or_empty(&argvars[0]); }

void f_nr2char(tv_rec *argvars, tv_rec *rettv)
{
    // Only the low eight bits are used, so 321 gives the same "A" as 65. A low byte of 0 makes an
    // empty String.
    char_u buf[2] = {static_cast<char_u>(get_tv_number_or_zero(&argvars[0]) & 0xff), 0};
    return_string(rettv, str_dup(buf));
}

void f_tolower(tv_rec *argvars, tv_rec *rettv)
{
    // The copy is changed in place, one byte for one byte, so its length stays the same. When the
    // copy fails, the NULL passed on counts as an empty String.
    char_u *s = str_dup(get_tv_string_or_empty(&argvars[0]));
    if (s != nullptr)
        for (char_u *p = s; *p != 0; ++p)
            *p = case_lower_table[*p];
    return_string(rettv, s);
}

void f_toupper(tv_rec *argvars, tv_rec *rettv)
{
    return_string(rettv, str_dup_upper_ansi(get_tv_string_or_empty(&argvars[0])));
}

// tr(src, fromstr, tostr): each byte found in fromstr replaced by the byte
// at the same place in tostr.
void f_tr(tv_rec *argvars, tv_rec *rettv)
{
    return_string(rettv, nullptr);
    char_u buf1[NUMBUFLEN], buf2[NUMBUFLEN];
    const char_u *src = get_tv_string_or_empty(&argvars[0]);
    const char_u *from = get_tv_string_buf(&argvars[1], buf1);
    const char_u *to = get_tv_string_buf(&argvars[2], buf2);
    if (from == nullptr || to == nullptr)
        return;
    // Equal lengths make sure that every place found in fromstr also exists in tostr.
    if (std::strlen(C(from)) != std::strlen(C(to))) {
        emsg_show_str("E475: Invalid argument: %s", C(from));
        return;
    }
    char_u *r = str_dup(src);
    if (r == nullptr)
        return;
    // Each byte is replaced at most once, so tr("ab", "ab", "ba") swaps the two and gives "ba".
    // When fromstr holds a byte twice, its first place decides. The loop ends before the NUL,
    // which strchr() would otherwise find in fromstr.
    for (char_u *p = r; *p != 0; ++p) {
        const char *hit = std::strchr(C(from), *p);
        if (hit != nullptr)
            *p = to[hit - C(from)];
    }
    rettv->vval.string = r;
}

void f_escape(tv_rec *argvars, tv_rec *rettv)
{
    char_u buf[NUMBUFLEN];
    return_string(rettv, str_dup_escaped(get_tv_string_or_empty(&argvars[0]), get_tv_string_buf_or_empty(&argvars[1], buf)));
}

void f_strtrans(tv_rec *argvars, tv_rec *rettv)
{
    return_string(rettv, str_printable_copy(get_tv_string_or_empty(&argvars[0])));
}

// repeat(expr, count): count copies of a text or of a List's items.
void f_repeat(tv_rec *argvars, tv_rec *rettv)
{
    int32_t n = get_tv_number_or_zero(&argvars[1]);
    if (argvars[0].type == TV_LIST) {
        if (!list_create_in_value(rettv))
            return;
        list_rec *src = argvars[0].vval.list;
        // Appending to itself is fine: only the items there at the start count.
        int32_t len = list_length(src);
        // Testing len here keeps a huge count from looping over an empty List.
        for (int32_t i = 0; i < n && len > 0; ++i) {
            list_item_rec *li = src->first;
            for (int32_t j = 0; j < len && li != nullptr; ++j, li = li->next) {
                break_check_every2000();
                // An interrupt or a failed append leaves the copies made so far in the result,
                // unlike the text branch, which then gives an empty String.
                if (interrupt_flag || !list_append_value(rettv->vval.list, &li->value))
                    return;
            }
        }
        return;
    }
    return_string(rettv, nullptr);
    const char_u *p = get_tv_string_or_empty(&argvars[0]);
    size_t slen = std::strlen(C(p));
    // The count must be positive before it is cast to size_t, where a negative one would turn into
    // a huge number.
    if (n <= 0 || slen == 0)
        return;
    // The product is checked before anything is allocated: a String no
    // Number can measure is more than memory can give.
    size_t total = mem_size_mul(slen, static_cast<size_t>(n));
    if (total >= static_cast<size_t>(INT32_MAX)) {
        mem_report_out_of_memory(total);
        return;
    }
    char_u *r = static_cast<char_u *>(lalloc(mem_size_add(total, 1), 1));
    if (r == nullptr)
        return;
    // gigabytes of copies stop at CTRL-C: the result is then empty
    std::memcpy(r, p, slen);
    // The first copy is already in place; the repeat has only r to take the bytes from, so the
    // copy above has to come first.
    if (!mem_repeat_polled(r, slen, static_cast<size_t>(n))) {
        mem_free(r);
        return;
    }
    r[total] = 0;
    rettv->vval.string = r;
}

// str2nr(expr [, base]): the number the text starts with, in base 8, 10 or 16.
void f_str2nr(tv_rec *argvars, tv_rec *rettv)
{
    int base = 10;
    if (argvars[1].type != TV_UNKNOWN) {
        base = get_tv_number_or_zero(&argvars[1]);
        // Any other base gives an error and leaves rettv as the caller set it up.
        if (base != 8 && base != 10 && base != 16) {
            emsg_show("E474: Invalid argument");
            return;
        }
    }
    const char_u *p = skip_blanks(get_tv_string_or_empty(&argvars[0]));
    int32_t n = 0;
    parse_number_any_base(base == 8 ? 2 : 0, base == 16 ? 2 : 0, nullptr, &n, nullptr, nullptr, p);
    rettv->vval.number = n;
}

// Formats the values of tvs with fmt into buf (size bytes); the length of
// the whole result.
static int format_values(char_u *buf, uint32_t size, const char *fmt, tv_rec *tvs, ...)
{
    // str_format_core() wants a va_list, and only a variadic function can make one. The callers
    // here pass nothing after tvs, so the list is empty and the values come from tvs.
    va_list ap;
    va_start(ap, tvs);
    int n = str_format_core(buf, size, fmt, ap, tvs);
    va_end(ap);
    return n;
}

// printf(fmt, expr1, ...): the format filled with the values.
void f_printf(tv_rec *argvars, tv_rec *rettv)
{
    return_string(rettv, nullptr);
    // The flag is cleared so that an error in this call's own formatting can be told from an
    // earlier one; the earlier state is merged back at the end.
    int16_t saved_shown = msg_state.emsg_was_shown;
    msg_state.emsg_was_shown = 0;
    char_u buf[NUMBUFLEN];
    const char *fmt = C(get_tv_string_buf_or_empty(&argvars[0], buf));
    // The first pass has no buffer and only measures. The second pass below writes the text into a
    // block of exactly that length plus the NUL.
    int len = format_values(nullptr, 0, fmt, argvars + 1);
    // A result larger than the memory the editor may use ('maxmemtot'), or
    // than a Number can measure, is refused before anything is built.
    uint64_t allowed = static_cast<uint64_t>(opt_global.p_mmt) * 1024;
    // The option counts in units of 1024 bytes: a value of 2048 allows 2097152 bytes.
    if (!msg_state.emsg_was_shown && (len >= INT32_MAX || static_cast<uint64_t>(len) > allowed))
        mem_report_out_of_memory(static_cast<size_t>(len));
    else if (!msg_state.emsg_was_shown && len >= 0) {
        char_u *s = static_cast<char_u *>(lalloc(static_cast<size_t>(len) + 1, 1));
        if (s != nullptr) {
            format_values(s, static_cast<uint32_t>(len) + 1, fmt, argvars + 1);
            // Stopped by CTRL-C: the text is unfinished, nothing is returned.
            if (interrupt_flag)
                mem_free(s);
            else
                rettv->vval.string = s;
        }
    }
    // Merged rather than assigned, so that neither an earlier error nor one from this call gets
    // lost.
    msg_state.emsg_was_shown |= saved_shown;
}

void f_substitute(tv_rec *argvars, tv_rec *rettv)
{
    return_string(rettv, nullptr);
    // Three buffers, because the pattern, the replacement and the flags are all in use during the
    // one call below.
    char_u patbuf[NUMBUFLEN], subbuf[NUMBUFLEN], flagsbuf[NUMBUFLEN];
    const char_u *str = get_tv_string_or_null(&argvars[0]);
    const char_u *pat = get_tv_string_buf(&argvars[1], patbuf);
    const char_u *sub = get_tv_string_buf(&argvars[2], subbuf);
    const char_u *flags = get_tv_string_buf(&argvars[3], flagsbuf);
    if (str != nullptr && pat != nullptr && sub != nullptr && flags != nullptr)
        rettv->vval.string = str_substitute_pattern(str, pat, sub, flags);
}

void f_submatch(tv_rec *argvars, tv_rec *rettv)
{
    return_string(rettv, regex_submatch_text(get_tv_number(&argvars[0], nullptr)));
}

// 'cpoptions' is empty while a function compiles and matches its pattern.
struct cpo_saved_rec {
    // The option's own pointer, not a copy of its text.
    char_u *cpo;
};
static cpo_saved_rec cpo_clear(void)
{
    // Each call needs one cpo_restore() with the returned value on every path out; without it the
    // option would stay changed for the whole editor.
    cpo_saved_rec saved = {opt_global.p_cpo};
    opt_global.p_cpo = const_cast<char_u *>(U(""));
    return saved;
}
static void cpo_restore(cpo_saved_rec saved) { opt_global.p_cpo = saved.cpo; }

// split(expr [, pattern [, keepempty]]): the pieces between the matches.
void f_split(tv_rec *argvars, tv_rec *rettv)
{
    cpo_saved_rec saved = cpo_clear();
    const char_u *str = get_tv_string_or_empty(&argvars[0]);
    const char_u *pat = nullptr;
    int keepempty = 0;
    int error = 0;
    char_u patbuf[NUMBUFLEN];
    if (argvars[1].type != TV_UNKNOWN) {
        pat = get_tv_string_buf(&argvars[1], patbuf);
        if (pat == nullptr)
            error = 1;
        if (argvars[2].type != TV_UNKNOWN)
            keepempty = get_tv_number(&argvars[2], &error);
    }
    // A missing or empty pattern splits at runs of bytes from 0x01 up to the space, so at blanks
    // and control characters.
    if (pat == nullptr || *pat == 0)
        pat = U("[\\x01- ]\\+");
    // The List is made before the error is looked at, so a bad argument gives an empty List.
    if (!list_create_in_value(rettv) || error) {
        cpo_restore(saved);
        return;
    }
    list_rec *l = rettv->vval.list;
    regmatch_rec rm = {};
    rm.prog = regex_compile(pat, RE_MAGIC + RE_STRING);
    // Case always counts here, while the match functions follow 'ignorecase'.
    rm.ignore_case = 0;
    if (rm.prog != nullptr) {
        int32_t col = 0;
        const char_u *str_end = str + std::strlen(C(str));
        // With keepempty the loop runs once more at the end of the text, so split("a,", ",", 1)
        // gives "a" and an empty item.
        while (*str != 0 || keepempty) {
            int match = *str != 0 && regex_match_in_string_len(&rm, str, col, static_cast<int32_t>(str_end - str), 1);
            const char_u *end = match ? rm.start_ptr[0] : str_end;
            // Without keepempty an empty piece is still added between two separators, but not at
            // the start, where the List is empty: "a,,b" split at "," gives "a", "" and "b", while
            // ",a" gives just "a".
            if (keepempty || end > str || (l->length > 0 && *str != 0 && match && end < rm.end_ptr[0])) {
                if (!list_add_string(l, str, static_cast<int>(end - str)))
                    break;
            }
            if (!match)
                break;
            // After an empty match right at str the next search starts one byte on, or it would
            // find the same match forever. The piece still begins at str, which is how a pattern
            // like "\zs" splits "abc" into single characters.
            col = rm.end_ptr[0] == str ? 1 : 0;
            str = rm.end_ptr[0];
        }
        mem_free(rm.prog);
    }
    cpo_restore(saved);
}

// Modes of match_common.
enum { MATCH_END, MATCH_MATCH, MATCH_STR, MATCH_LIST };

// match(), matchend(), matchstr() and matchlist().
static void match_common(tv_rec *argvars, tv_rec *rettv, int mode)
{
    cpo_saved_rec saved = cpo_clear();
    rettv->vval.number = -1;
    if (mode == MATCH_LIST) {
        if (!list_create_in_value(rettv)) {
            cpo_restore(saved);
            return;
        }
    } else if (mode == MATCH_STR) {
        return_string(rettv, nullptr);
    }
    // These are declared ahead of the first goto because C++ does not allow a jump to done to pass
    // over an initialised variable in the same scope.
    list_rec *l = nullptr;
    list_item_rec *li = nullptr;
    int32_t idx = 0;
    // expr stays at the beginning of the whole text while str may move to start; the result is
    // counted from expr.
    const char_u *expr = nullptr, *str = nullptr;
    char_u patbuf[NUMBUFLEN];
    const char_u *pat = nullptr;
    int32_t start = 0, nth = 1;
    int32_t startcol = 0;
    int error = 0;
    regmatch_rec rm = {};
    if (argvars[0].type == TV_LIST) {
        l = argvars[0].vval.list;
        if (l == nullptr)
            goto done;
        li = l->first;
    } else {
        expr = str = get_tv_string_or_empty(&argvars[0]);
    }
    pat = get_tv_string_buf(&argvars[1], patbuf);
    if (pat == nullptr)
        goto done;
    if (argvars[2].type != TV_UNKNOWN) {
        start = get_tv_number(&argvars[2], &error);
        if (error)
            goto done;
        if (l != nullptr) {
            li = list_item_at(l, start);
            if (li == nullptr)
                goto done;
            // The index is the one list_item_at() left in the List, so no other item may be looked
            // up in between.
            idx = l->cache_index;
        } else {
            if (start < 0)
                start = 0;
            if (start > text_len(str))
                goto done;
            // With a count the text stays whole and only the search begins later, so "^" does not
            // match at start. Without one the text itself is cut, and "^" does match there.
            if (argvars[3].type != TV_UNKNOWN)
                startcol = start;
            else
                str += start;
        }
        if (argvars[3].type != TV_UNKNOWN)
            nth = get_tv_number(&argvars[3], &error);
        if (error)
            goto done;
    }
    // Unlike in split(), the program comes from regcache and is not freed here.
    rm.prog = regcache_compile(pat);
    // A count below one is never reached: every match takes it further
    // below, so there is no match.
    if (rm.prog != nullptr && nth >= 1) {
        rm.ignore_case = opt_global.p_ic;
        char_u *tofree = nullptr;
        char_u numbuf[NUMBUFLEN];
        int match = 0;
        int32_t str_len = l == nullptr ? text_len(str) : 0;
        for (;;) {
            if (l != nullptr) {
                // an earlier item's match does not count once the items
                // (or their text) run out before the count does
                match = 0;
                if (li == nullptr || value_walk_interrupted())
                    break;
                mem_free(tofree);
                tofree = nullptr;
                str = echo_string(&li->value, 0, numbuf, &tofree);
                if (str == nullptr)
                    break;
            }
            match = l == nullptr ? regex_match_in_string_len(&rm, str, startcol, str_len, 1)
                                 : regex_match_in_string_nl(&rm, str, startcol);
            // For a List the count is of matching items, however often the pattern occurs within
            // one item.
            if (match && --nth <= 0)
                break;
            if (l == nullptr && !match)
                break;
            if (l != nullptr) {
                li = li->next;
                ++idx;
            } else {
                // The next search starts one byte after the match's start, not at its end, so
                // overlapping matches count: match("aaa", "aa", 0, 2) is 1. This also gets past an
                // empty match.
                startcol = static_cast<int32_t>(rm.start_ptr[0] + 1 - str);
                // A search at the very end is still allowed, since an empty match may be there;
                // one byte further would be outside the text.
                if (startcol > str_len) {
                    match = 0;
                    break;
                }
            }
        }
        if (match) {
            if (mode == MATCH_LIST) {
                // A match always asks for ten items, the whole match and nine groups; a group that
                // took no part becomes an empty String, so the positions stay fixed.
                for (int i = 0; i < 10; ++i) {
                    const char_u *s = rm.start_ptr[i];
                    int len = s != nullptr && rm.end_ptr[i] != nullptr ? static_cast<int>(rm.end_ptr[i] - s) : 0;
                    if (!list_add_string(rettv->vval.list, s != nullptr ? s : U(""), len))
                        break;
                }
            } else if (mode == MATCH_STR) {
                // For a List the result is the matching item itself with its own type, not the
                // text that was matched.
                if (l != nullptr)
                    copy_tv(&li->value, rettv);
                else
                    rettv->vval.string = str_dup_len(static_cast<size_t>(rm.end_ptr[0] - rm.start_ptr[0]), rm.start_ptr[0]);
            } else if (l != nullptr) {
                rettv->vval.number = idx;
            } else {
                const char_u *at = mode == MATCH_MATCH ? rm.start_ptr[0] : rm.end_ptr[0];
                // The two distances add up to the offset from expr: match("testing", "t", 2) finds
                // the "t" at 1 in "sting" and returns 1 + 2 = 3.
                rettv->vval.number = static_cast<int32_t>(at - str) + static_cast<int32_t>(str - expr);
            }
        }
        // Freed only now, because for a List the match pointers used above point into this text.
        mem_free(tofree);
    }
// The early exits come here with the no-match result already in rettv.
done:
    cpo_restore(saved);
}

void f_match(tv_rec *argvars, tv_rec *rettv) { match_common(argvars, rettv, MATCH_MATCH); }
// For a List this gives the same item index as match(); the two differ only for a String.
void f_matchend(tv_rec *argvars, tv_rec *rettv) { match_common(argvars, rettv, MATCH_END); }
void f_matchstr(tv_rec *argvars, tv_rec *rettv) { match_common(argvars, rettv, MATCH_STR); }
void f_matchlist(tv_rec *argvars, tv_rec *rettv) { match_common(argvars, rettv, MATCH_LIST); }
