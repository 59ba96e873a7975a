/*
 * Cuts text to a byte limit without splitting a GBK character, and formats loader errors into
 * fixed buffers that way. FormatLoaderError builds the whole text first, then copies the prefix
 * that GbkPrefixLength allows.
 */
#include "common/TempldateHelper.h"

#include <cstdarg>
#include <cstdio>

std::size_t GbkPrefixLength(const char* text, std::size_t maxBytes) {
    std::size_t at = 0;
    while (text[at] != 0) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A lead byte of 0x81..0xFE starts a two-byte character when a byte follows it.
        const std::size_t width = (lead >= 0x81 && lead <= 0xFE && text[at + 1] != 0) ? 2 : 1;
        // With two double-byte characters and a limit of 3, this stops at 2.
        if (at + width > maxBytes) break;
        at += width;
    }
    return at;
}

void FormatLoaderError(char* buf, std::size_t size, const char* format, ...) {
    if (buf == nullptr || size == 0) return;
    std::va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so the real pass needs another.
    std::va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        buf[0] = 0;
        va_end(args);
        return;
    }
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    const std::size_t keep = GbkPrefixLength(text.c_str(), size - 1);
    std::memcpy(buf, text.data(), keep);
    buf[keep] = 0;
}
