// The system clipboard: the clipboard register given to it as plain text
// (CR-LF between lines) and in the editor's own format, which keeps the
// register's motion type, and taken back from it.
#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "display/selection.h"
#include "editing/register.h"
#include "host/host.h"
#include "platform/gui_window.h"
#include "platform/os_services.h"

// The private format's record: four little-endian 16-bit numbers.
constexpr size_t CLIP_HEADER_SIZE = 8;

int os_clipboard_own(clip_rec *) { return 0; }

void os_clipboard_release(clip_rec *) {}

// The 16-bit little-endian number at p.
static int read_le16(const unsigned char *p)
{
    return (int16_t)(uint16_t)(p[0] | p[1] << 8);
}

void os_clipboard_fetch(clip_rec *cbd)
{
    int header[4] = {-1, -1, -1, -1};
    if (!host_open_clipboard(wingui_state.wingui_main_window))
        return;
    size_t len = 0;
    const auto *priv = static_cast<const unsigned char *>(host_get_clipboard_data((unsigned)cbd->format, &len));
    if (priv != nullptr && cbd->format != 0) {
        unsigned char h[CLIP_HEADER_SIZE] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
        std::memcpy(h, priv, len < CLIP_HEADER_SIZE ? len : CLIP_HEADER_SIZE);
        for (int i = 0; i < 4; ++i)
            header[i] = read_le16(h + 2 * i);
    }
    const auto *text = static_cast<const char_u *>(host_get_clipboard_data(HOST_CF_TEXT, &len));
    if (text != nullptr) {
        // Text the editor put there is the whole block, NULs included: the
        // header's 16-bit length cannot hold a text of 32 KB or more. Other
        // text ends at its first NUL.
        size_t n = priv != nullptr && cbd->format != 0 ? len : strnlen(reinterpret_cast<const char *>(text), len);
        if (n > INT32_MAX - 1)
            n = INT32_MAX - 1;
        if (n > 0) {
            int type = header[0];
            if (type < 0)
                type = std::memchr(text, '\n', n) != nullptr ? REG_LINEWISE : REG_CHARWISE;
            // CR-LF between lines becomes a line break
            auto *copy = static_cast<char_u *>(mem_alloc((uint32_t)n + 1));
            if (copy != nullptr) {
                size_t m = 0;
                for (size_t i = 0; i < n; ++i)
                    if (!(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'))
                        copy[m++] = text[i];
                copy[m] = 0;
                clipreg_store_text(type, cbd, (int32_t)m, copy);
                mem_free(copy);
            }
        }
    }
    host_close_clipboard();
}

void os_clipboard_store(clip_rec *cbd)
{
    cbd->owned = 1;
    clipreg_from_visual(cbd);
    cbd->owned = 0;
    char_u *text = nullptr;
    int32_t len = 0;
    int type = clipreg_get_text(&text, &len, cbd);
    if (type < 0)
        return;
    // the length field is a signed 16-bit number: a longer text says the
    // most it can; the fetch takes the length of the text block
    int32_t hlen = len < INT16_MAX ? len : INT16_MAX;
    unsigned char header[CLIP_HEADER_SIZE] = {(unsigned char)(type & 0xff), (unsigned char)((type >> 8) & 0xff),
                                              (unsigned char)(hlen & 0xff), (unsigned char)((hlen >> 8) & 0xff),
                                              0, 0, 0, 0};
    if (host_open_clipboard(wingui_state.wingui_main_window)) {
        if (host_empty_clipboard()) {
            if (cbd->format != 0)
                host_set_clipboard_data((unsigned)cbd->format, header, sizeof header);
            host_set_clipboard_data(HOST_CF_TEXT, text, (size_t)len);
        }
        host_close_clipboard();
    }
    mem_free(text);
}
