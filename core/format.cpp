// Bounded formatting engine: the printf conversions the editor uses,
// counted in full but stored only up to the buffer's size.
#include "core/format.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "script/eval.h"

// Where the output goes: the buffer, its size and the full length so far
// (in 64 bits: widths near the 32-bit limit add up without wrapping).
struct fmt_out {
    char_u *buf;
    uint32_t size;
    uint64_t len;
};

// Bytes that may still be stored: the room below size - 1.
static uint64_t fmt_room(const fmt_out *o)
{
    return o->size > 0 && o->len < o->size - 1 ? o->size - 1 - o->len : 0;
}

// Counts n bytes of s and stores those that fit below size - 1.
static void fmt_put(fmt_out *o, const char *s, uint32_t n)
{
    uint64_t k = n < fmt_room(o) ? n : fmt_room(o);
    if (k > 0)
        std::memcpy(o->buf + o->len, s, static_cast<size_t>(k));
    o->len += n;
}

// Counts and stores n copies of byte c; only what is stored takes time,
// and a CTRL-C typed meanwhile stops the storing (the count goes on; the
// caller drops the unfinished text).
static void fmt_fill(fmt_out *o, char c, uint64_t n)
{
    uint64_t k = n < fmt_room(o) ? n : fmt_room(o);
    if (k > 0)
        mem_fill_polled(o->buf + o->len, (unsigned char)c, static_cast<size_t>(k));
    o->len += n;
}

// Writes prefix, zeros (the precision's) and body padded to width: spaces
// before, zeros after the prefix, or spaces after (left).
static void fmt_padded(fmt_out *o, const char *prefix, uint32_t plen, uint64_t zeros, const char *body,
                       uint32_t blen, uint32_t width, int left, int zero)
{
    uint64_t total = plen + zeros + blen;
    uint64_t pad = width > total ? width - total : 0;
    if (!left && !zero)
        fmt_fill(o, ' ', pad);
    fmt_put(o, prefix, plen);
    fmt_fill(o, '0', zero && !left ? pad + zeros : zeros);
    fmt_put(o, body, blen);
    if (left)
        fmt_fill(o, ' ', pad);
}

// The next argument as a number, from the script list or the call.
static long long fmt_arg_number(tv_rec *tvs, int *idxp, va_list *ap, int lmod)
{
    if (tvs != nullptr)
        return printf_get_number(tvs, idxp);
    if (lmod == 2)
        return va_arg(*ap, long long);
    if (lmod == 1)
        return va_arg(*ap, long);
    return va_arg(*ap, int);
}

// The same for an unsigned conversion.
static unsigned long long fmt_arg_unsigned(tv_rec *tvs, int *idxp, va_list *ap, int lmod)
{
    if (tvs != nullptr)
        return static_cast<uint32_t>(printf_get_number(tvs, idxp));
    if (lmod == 2)
        return va_arg(*ap, unsigned long long);
    if (lmod == 1)
        return va_arg(*ap, unsigned long);
    return va_arg(*ap, unsigned int);
}

// Formats fmt into buf (size bytes; at most size - 1 characters and a NUL
// when size is above 0) and returns the length the whole result has,
// INT32_MAX at most. With tvs the arguments come from that script value
// list instead of ap; missing ones give E766, surplus ones E767.
int str_format_core(char_u *buf, uint32_t size, const char *fmt, va_list ap_in, tv_rec *tvs)
{
    fmt_out o = {buf, size, 0};
    int arg_idx = 1;
    va_list ap;
    va_copy(ap, ap_in);
    const char *p = fmt != nullptr ? fmt : "";

    while (*p != 0) {
        if (*p != '%') {
            const char *q = std::strchr(p, '%');
            uint32_t n = q != nullptr ? static_cast<uint32_t>(q - p) : static_cast<uint32_t>(std::strlen(p));
            fmt_put(&o, p, n);
            p += n;
            continue;
        }
        ++p;
        int zero = 0, left = 0, plus = 0, space = 0, alt = 0;
        for (;; ++p) {
            if (*p == '0')
                zero = 1;
            else if (*p == '-')
                left = 1;
            else if (*p == '+')
                plus = 1;
            else if (*p == ' ')
                space = 1;
            else if (*p == '#')
                alt = 1;
            else if (*p != '\'')
                break;
        }
        uint32_t width = 0;
        if (*p == '*') {
            ++p;
            long long w = tvs != nullptr ? printf_get_number(tvs, &arg_idx) : va_arg(ap, int);
            if (w < 0) {
                left = 1;
                w = -w;
            }
            width = static_cast<uint32_t>(w);
        } else {
            for (; *p >= '0' && *p <= '9'; ++p)
                width = width > (UINT32_MAX - 9) / 10 ? UINT32_MAX : width * 10 + static_cast<uint32_t>(*p - '0');
        }
        int has_prec = 0;
        uint32_t prec = 0;
        if (*p == '.') {
            ++p;
            has_prec = 1;
            if (*p == '*') {
                ++p;
                long long pr = tvs != nullptr ? printf_get_number(tvs, &arg_idx) : va_arg(ap, int);
                if (pr < 0)
                    has_prec = 0;
                else
                    prec = static_cast<uint32_t>(pr);
            } else {
                for (; *p >= '0' && *p <= '9'; ++p)
                    prec = prec > (UINT32_MAX - 9) / 10 ? UINT32_MAX : prec * 10 + static_cast<uint32_t>(*p - '0');
            }
        }
        int lmod = 0;
        if (*p == 'h') {
            ++p;
        } else if (*p == 'l') {
            ++p;
            lmod = 1;
            if (*p == 'l') {
                ++p;
                lmod = 2;
            }
        }
        char conv = *p;
        if (conv == 0)
            break;
        ++p;
        switch (conv) {
        case 'D': conv = 'd'; lmod = lmod ? lmod : 1; break;
        case 'O': conv = 'o'; lmod = lmod ? lmod : 1; break;
        case 'U': conv = 'u'; lmod = lmod ? lmod : 1; break;
        case 'i': conv = 'd'; break;
        default: break;
        }

        switch (conv) {
        case '%':
            fmt_put(&o, "%", 1);
            break;
        case 'c': {
            long long v = fmt_arg_number(tvs, &arg_idx, &ap, 0);
            char c = static_cast<char>(v & 0xFF);
            fmt_padded(&o, "", 0, 0, &c, 1, width, left, 0);
            break;
        }
        case 's': {
            const char *s = tvs != nullptr
                ? reinterpret_cast<const char *>(printf_get_string(tvs, &arg_idx))
                : va_arg(ap, const char *);
            if (s == nullptr)
                s = "[NULL]";
            uint32_t n;
            if (has_prec) {
                const void *end = std::memchr(s, 0, prec);
                n = end != nullptr ? static_cast<uint32_t>(static_cast<const char *>(end) - s) : prec;
            } else {
                n = static_cast<uint32_t>(std::strlen(s));
            }
            fmt_padded(&o, "", 0, 0, s, n, width, left, 0);
            break;
        }
        case 'p': {
            char work[32];
            const void *ptr = tvs != nullptr
                ? static_cast<const void *>(printf_get_string(tvs, &arg_idx))
                : va_arg(ap, const void *);
            int n = std::snprintf(work, sizeof work, "%p", ptr);
            fmt_padded(&o, "", 0, 0, work, static_cast<uint32_t>(n), width, left, 0);
            break;
        }
        case 'd':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            unsigned long long uv;
            int neg = 0;
            if (conv == 'd') {
                long long v = fmt_arg_number(tvs, &arg_idx, &ap, lmod);
                neg = v < 0;
                uv = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            } else {
                uv = fmt_arg_unsigned(tvs, &arg_idx, &ap, lmod);
            }
            // Digits, built backwards in a 32-byte work area.
            char work[32];
            int pos = 32;
            unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
            const char *digits = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            for (unsigned long long v = uv; v != 0; v /= base)
                work[--pos] = digits[v % base];
            if (uv == 0 && !(has_prec && prec == 0))
                work[--pos] = '0';
            // The precision's zeros, as many as asked, come before the digits.
            uint64_t zeros = 0;
            if (has_prec) {
                zero = 0;
                if (prec > static_cast<uint32_t>(32 - pos))
                    zeros = prec - static_cast<uint32_t>(32 - pos);
            }
            if (conv == 'o' && alt && zeros == 0 && (pos == 32 || work[pos] != '0'))
                work[--pos] = '0';
            char prefix[3];
            uint32_t plen = 0;
            if (conv == 'd') {
                if (neg)
                    prefix[plen++] = '-';
                else if (plus)
                    prefix[plen++] = '+';
                else if (space)
                    prefix[plen++] = ' ';
            } else if ((conv == 'x' || conv == 'X') && alt && uv != 0) {
                prefix[plen++] = '0';
                prefix[plen++] = conv;
            }
            fmt_padded(&o, prefix, plen, zeros, work + pos, static_cast<uint32_t>(32 - pos), width, left,
                       zero && !left);
            break;
        }
        default:
            fmt_put(&o, &conv, 1);
            break;
        }
    }
    va_end(ap);

    if (size > 0)
        buf[o.len < size - 1 ? o.len : size - 1] = 0;
    if (tvs != nullptr && tvs[arg_idx - 1].type != TV_UNKNOWN)
        emsg_show("E767: Too many arguments to printf()");
    return o.len > INT32_MAX ? INT32_MAX : static_cast<int>(o.len);
}

// Formats with the call's own arguments; see str_format_core.
int str_format_buf(char_u *buf, uint32_t size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = str_format_core(buf, size, fmt, ap, nullptr);
    va_end(ap);
    return n;
}

// The next script argument as a number (0 when it has none); past the end
// of the list E766 and 0.
int32_t printf_get_number(tv_rec *tvs, int *idxp)
{
    tv_rec *tv = &tvs[*idxp - 1];
    if (tv->type == TV_UNKNOWN) {
        emsg_show("E766: Insufficient arguments for printf()");
        return 0;
    }
    ++*idxp;
    int err = 0;
    int32_t n = get_tv_number(tv, &err);
    return err ? 0 : n;
}

// The next script argument as a string; past the end of the list E766 and
// NULL.
const char_u *printf_get_string(tv_rec *tvs, int *idxp)
{
    tv_rec *tv = &tvs[*idxp - 1];
    if (tv->type == TV_UNKNOWN) {
        emsg_show("E766: Insufficient arguments for printf()");
        return nullptr;
    }
    ++*idxp;
    return get_tv_string_or_null(tv);
}
