// Substitution strings: what replaces a match.  Inserts the whole match and
// the groups, converts case, turns escapes into control bytes, keeps the
// previous substitute string for "~" and evaluates "\=" expressions.
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"
#include "script/eval.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// Builds the text that replaces a match, in two calls: one with copy zero only measures, the next
// writes into a buffer that must hold the size returned. Both kinds of match go through one
// expander, which walks the source and sends literal bytes and group text through a case converter
// into a counting sink. A "\=" source is evaluated in the measuring call and its result is kept
// here until the copying call takes it, so the order matters. Tilde expansion is a separate step
// that rewrites the source and remembers it.
static char_u *regsub_eval_result;
static int16_t regsub_in_eval;
// The match being replaced, for regex_submatch_text(). These are not cleared after the evaluation,
// so they count only while regsub_in_eval is set.
static regmatch_rec *regsub_submatch_single;
static regmmatch_rec *regsub_submatch_multi;
static linenr_t regsub_submatch_lnum;

// Returns text itself, perhaps shortened in place, or a new allocation when a previous string was
// inserted; compare the pointers to know which. The caller's text is not freed here.
char_u *regsub_expand_tilde(char_u *text, int magic)
{
    char_u *result = text;
    for (char_u *p = result; *p != NUL;) {
        if ((p[0] == '~' && magic) || (p[0] == '\\' && p[1] == '~' && !magic)) {
            size_t tlen = (p[0] == '~') ? 1 : 2;
            if (regex_state.regsub_prev_text != nullptr) {
                size_t plen = std::strlen(reinterpret_cast<char *>(regex_state.regsub_prev_text));
                size_t before = static_cast<size_t>(p - result);
                size_t after = std::strlen(reinterpret_cast<char *>(p + tlen));
                // With "a~b" and previous text "xy": before 1, plen 2, after 1, so 5 bytes hold
                // "axyb" and its NUL.
                auto *n = static_cast<char_u *>(lalloc(static_cast<uint32_t>(before + plen + after + 1), 1));
                if (n == nullptr) {
                    p += tlen;   // left unexpanded
                    continue;
                }
                std::memcpy(n, result, before);
                std::memcpy(n + before, regex_state.regsub_prev_text, plen);
                std::memcpy(n + before + plen, p + tlen, after + 1);
                if (result != text)
                    mem_free(result);
                result = n;
                // Continue behind the inserted text, so that a tilde inside it is not expanded
                // again.
                p = n + before + plen;
            } else {
                // Nothing to insert: the tilde is cut out, and p stays put because the next
                // character has moved under it.
                std::memmove(p, p + tlen, std::strlen(reinterpret_cast<char *>(p + tlen)) + 1);
            }
        } else {
            // Step over an escaped character as a pair, so that with magic the tilde of "\~" is
            // not taken for a bare one.
            if (p[0] == '\\' && p[1] != NUL)
                ++p;
            ++p;
        }
    }
    mem_free(regex_state.regsub_prev_text);
    // The expanded form is stored, so the next "~" inserts complete text.
    regex_state.regsub_prev_text = str_dup(result);
    return result;
}

// The case converters: the byte converted, and the converter for the next.
enum { CONV_NONE, CONV_UPPER_ONCE, CONV_UPPER_ON, CONV_LOWER_ONCE, CONV_LOWER_ON };

// The ONCE states drop back to CONV_NONE as they are used; the ON states last until another case
// escape. The value indexes a table, so it must be a plain byte value.
static int convert_byte(int *conv, int c)
{
    switch (*conv) {
    case CONV_UPPER_ONCE:
        *conv = CONV_NONE;
        return case_upper_table[c];
    case CONV_UPPER_ON:
        return case_upper_table[c];
    case CONV_LOWER_ONCE:
        *conv = CONV_NONE;
        return case_lower_table[c];
    case CONV_LOWER_ON:
        return case_lower_table[c];
    }
    return c;
}

struct sub_out {
    char_u *dest;
    int copy;
    int len;
};

static void put_byte(sub_out *o, int c)
{
    if (o->copy)
        o->dest[o->len] = static_cast<char_u>(c);
    // Counted even when nothing is written, which keeps the measured and the copied length equal.
    ++o->len;
}

// Copies group text: bytes through the converter, 13 and backslash escaped
// with backslash.  0 when a NUL came before n bytes were used up.
static int put_group_text(sub_out *o, int *conv, const char_u *s, int n, int backslash)
{
    for (int i = 0; i < n; ++i) {
        int c = s[i];
        if (c == NUL)
            return 0;
        if (backslash && (c == '\r' || c == '\\')) {
            put_byte(o, '\\');
            put_byte(o, c);
        } else {
            put_byte(o, convert_byte(conv, c));
        }
    }
    return 1;
}

// Exactly one of rm and rmp is used, rm first. Returns the length including the NUL, so an empty
// result gives 1 and 0 means an error.
static int regsub_expand(regmatch_rec *rm, regmmatch_rec *rmp, linenr_t lnum, const char_u *source, char_u *dest,
                         int copy, int magic, int backslash)
{
    if (source == nullptr || (copy && dest == nullptr)) {
        emsg_show("E38: Null argument");
        return 0;
    }
    regprog_rec *prog = rm != nullptr ? rm->prog : rmp->prog;
    if (prog != nullptr && regex_program(prog)[0] != REGEX_MAGIC) {
        emsg_show("E44: Corrupted regexp program");
        return 0;
    }
    sub_out o = {dest, copy, 0};
    // During an evaluation a nested "\=" is handled as ordinary text, which protects the pending
    // result and the submatch variables.
    if (source[0] == '\\' && source[1] == '=' && !regsub_in_eval) {
        if (!copy) {
            mem_free(regsub_eval_result);
            regsub_submatch_single = rm;
            regsub_submatch_multi = rmp;
            regsub_submatch_lnum = lnum;
            regsub_in_eval = 1;
            regsub_eval_result = expr_eval_string(1, nullptr, source + 2);
            regsub_in_eval = 0;
            if (regsub_eval_result != nullptr) {
                // A line feed becomes a carriage return, which ":s" makes a
                // line break; one after a backslash stays (the backslash
                // escapes it, as it escapes a carriage return).
                for (char_u *s = regsub_eval_result; *s != NUL; ++s) {
                    if (*s == '\\' && s[1] != NUL)
                        ++s;
                    else if (*s == '\n')
                        *s = '\r';
                }
                o.len = static_cast<int>(std::strlen(reinterpret_cast<char *>(regsub_eval_result)));
            }
        } else if (regsub_eval_result != nullptr) {
            std::strcpy(reinterpret_cast<char *>(dest), reinterpret_cast<char *>(regsub_eval_result));
            o.len = static_cast<int>(std::strlen(reinterpret_cast<char *>(regsub_eval_result)));
            // The result is used up here; another copying call needs a new measuring call first.
            mem_free(regsub_eval_result);
            regsub_eval_result = nullptr;
        }
        if (copy)
            dest[o.len] = NUL;
        return o.len + 1;
    }
    int conv = CONV_NONE;
    for (const char_u *src = source; *src != NUL;) {
        int c = *src++;
        int group = -1;
        if (c == '&' && magic) {
            group = 0;
        } else if (c == '\\' && *src != NUL) {
            int c2 = *src;
            if (c2 == '&' && !magic)
                group = 0, ++src;
            else if (c2 >= '0' && c2 <= '9')
                group = c2 - '0', ++src;
            else if (std::strchr("uUlLeE", c2) != nullptr) {
                ++src;
                conv = c2 == 'u' ? CONV_UPPER_ONCE : c2 == 'U' ? CONV_UPPER_ON : c2 == 'l' ? CONV_LOWER_ONCE
                       : c2 == 'L' ? CONV_LOWER_ON : CONV_NONE;
                continue;
            }
        }
        if (group < 0) {
            // The two bytes after 0x80 must not be read as "&" or a backslash, nor change case.
            if (c == 0x80 && src[0] != NUL && src[1] != NUL) {
                // A special key: copied unchanged.
                put_byte(&o, c);
                put_byte(&o, *src++);
                put_byte(&o, *src++);
                continue;
            }
            if (c == '\\' && *src != NUL) {
                int c2 = *src++;
                switch (c2) {
                case 'r':
                    c = '\r';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'b':
                    c = '\b';
                    break;
                default:
                    // With the flag set the backslash is kept, so "\." stays "\." instead of
                    // becoming ".".
                    if (backslash)
                        put_byte(&o, '\\');
                    c = c2;
                    break;
                }
            }
            put_byte(&o, convert_byte(&conv, c));
            continue;
        }
        // A group reference.
        if (rm != nullptr) {
            const char_u *s = rm->start_ptr[group], *e = rm->end_ptr[group];
            if (s == nullptr || e == nullptr || e <= s)
                continue;
            if (!put_group_text(&o, &conv, s, static_cast<int>(e - s), backslash)) {
                // Reported in the copying call only, so the message does not appear twice.
                if (copy)
                    emsg_show("E43: Damaged match string");
                break;
            }
            continue;
        }
        regmatch_pos_rec s = rmp->start_pos[group], e = rmp->end_pos[group];
        if (s.lnum < 0 || e.lnum < 0)
            continue;
        int damaged = 0;
        for (linenr_t l = s.lnum; l <= e.lnum && !damaged; ++l) {
            linenr_t abs = lnum + l;
            const char_u *text = (abs >= 1 && abs <= current_buffer->line_store.line_count)
                                     ? ml_get(current_buffer, abs, 0)
                                     : reinterpret_cast<const char_u *>("");
            int from = l == s.lnum ? s.col : 0;
            int to = l == e.lnum ? e.col : static_cast<int>(std::strlen(reinterpret_cast<const char *>(text)));
            if (to > from && !put_group_text(&o, &conv, text + from, to - from, backslash))
                damaged = 1;
            else if (l < e.lnum)
                put_byte(&o, '\r');   // a line break of the match stays one
        }
        if (damaged) {
            if (copy)
                emsg_show("E43: Damaged match string");
            // Ends the whole expansion; what was produced so far is still terminated and counted.
            break;
        }
    }
    if (copy)
        dest[o.len] = NUL;
    return o.len + 1;
}

// The flags come before the buffers here, unlike in the multi-line variant. The line number is
// unused for this kind of match.
int regsub_for_match(int copy, int magic, int backslash, char_u *dest, const char_u *source, regmatch_rec *rm)
{
    return regsub_expand(rm, nullptr, 0, source, dest, copy, magic, backslash);
}

int regsub_for_multiline_match(regmmatch_rec *rmp, linenr_t lnum, const char_u *source, char_u *dest, int copy,
                               int magic, int backslash)
{
    return regsub_expand(nullptr, rmp, lnum, source, dest, copy, magic, backslash);
}

// Gives a "\=" expression a fresh copy of group n. Null means no evaluation is running, n is
// outside 0 to 9, the group is unset or memory ran out; a group that matched nothing gives an
// empty string.
char_u *regex_submatch_text(int n)
{
    if (!regsub_in_eval || n < 0 || n > 9)
        return nullptr;
    if (regsub_submatch_single != nullptr) {
        const char_u *s = regsub_submatch_single->start_ptr[n], *e = regsub_submatch_single->end_ptr[n];
        if (s == nullptr || e == nullptr)
            return nullptr;
        return str_dup_len(static_cast<uint32_t>(e > s ? e - s : 0), s);
    }
    if (regsub_submatch_multi == nullptr)
        return nullptr;
    regmatch_pos_rec s = regsub_submatch_multi->start_pos[n], e = regsub_submatch_multi->end_pos[n];
    if (s.lnum < 0 || e.lnum < 0)
        return nullptr;
    // Two passes: the length, then the copy into one allocation.
    char_u *result = nullptr;
    // Both passes must step len identically, since the first one sizes the allocation. "bc" from
    // one line and "de" from the next need 2 + 1 + 2 bytes plus the NUL.
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t len = 0;
        for (linenr_t l = s.lnum; l <= e.lnum; ++l) {
            linenr_t abs = regsub_submatch_lnum + l;
            const char_u *text = (abs >= 1 && abs <= current_buffer->line_store.line_count)
                                     ? ml_get(current_buffer, abs, 0)
                                     : reinterpret_cast<const char_u *>("");
            int from = l == s.lnum ? s.col : 0;
            int to = l == e.lnum ? e.col : static_cast<int>(std::strlen(reinterpret_cast<const char *>(text)));
            if (to > from) {
                if (pass == 1)
                    std::memcpy(result + len, text + from, static_cast<size_t>(to - from));
                len += static_cast<uint32_t>(to - from);
            }
            if (l < e.lnum) {
                // A line feed here, not a carriage return: if the expression returns it,
                // regsub_expand() converts it unless a backslash precedes it.
                if (pass == 1)
                    result[len] = '\n';
                ++len;
            }
        }
        if (pass == 0) {
            result = static_cast<char_u *>(lalloc(len + 1, 1));
            if (result == nullptr)
                return nullptr;
        } else {
            result[len] = NUL;
        }
    }
    return result;
}
