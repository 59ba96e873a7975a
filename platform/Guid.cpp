/*
 * Converts GUIDs to and from text and makes random ones. Text is read as 16 bytes in printed order
 * and then assembled into the integer fields by shifts, so the result doesn't depend on the
 * machine's byte order.
 */
#include "platform/Guid.h"

#include <cstdio>
#include <random>

std::string GuidToString(const GUID& g)
{
    // 38 characters of text plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<GUID> GuidFromString(std::string_view text)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    BYTE bytes[16];
    int n = 0;
    for (size_t i = 0; i < text.size();) {
        // Dashes are required at these four places. The groups between them have even lengths, so
        // reading pairs never runs past the end, and the 32 digits fill exactly 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[n++] = static_cast<BYTE>(hi << 4 | lo);
        i += 2;
    }
    GUID g{};
    g.Data1 = DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    return g;
}

GUID GuidCreate()
{
    std::random_device rd;
    GUID g{};
    g.Data1 = rd();
    const DWORD b = rd(), c = rd(), d = rd();
    g.Data2 = static_cast<WORD>(b);
    // The top four bits become the version: 0xABCD turns into 0x4BCD. Below, the top two bits of
    // Data4[0] become binary 10, the standard variant, so 0xFF turns into 0xBF.
    g.Data3 = static_cast<WORD>((b >> 16 & 0x0FFF) | 0x4000);
    for (int i = 0; i < 4; ++i) g.Data4[i] = static_cast<BYTE>(c >> (8 * i));
    for (int i = 0; i < 4; ++i) g.Data4[4 + i] = static_cast<BYTE>(d >> (8 * i));
    g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}
