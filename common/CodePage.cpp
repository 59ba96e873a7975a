#include "common/CodePage.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

constexpr const char* kAnsi = "GBK";  // code page 936
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kWide = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Converts size bytes (the terminator included) and returns a malloc'ed copy of exactly the
// converted bytes, or null. No transliteration: a character the target lacks fails the call.
void* Convert(const char* to, const char* from, const void* input, std::size_t size) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    std::string out;
    bool ok = true;
    try {
        out.resize(size * 2 + 16);
        char* in = const_cast<char*>(static_cast<const char*>(input));
        std::size_t inLeft = size;
        std::size_t used = 0;
        while (inLeft > 0) {
            char* dst = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t r = ::iconv(cd, &in, &inLeft, &dst, &outLeft);
            used = out.size() - outLeft;
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno != E2BIG) {  // EILSEQ or EINVAL: not valid in the source encoding
                ok = false;
                break;
            }
            out.resize(out.size() * 2);
        }
        if (ok && inLeft == 0) {
            // Flush any shift state (none for these encodings, but stay correct).
            char* dst = out.data() + used;
            std::size_t outLeft = out.size() - used;
            if (::iconv(cd, nullptr, nullptr, &dst, &outLeft) == static_cast<std::size_t>(-1)) ok = false;
            used = out.size() - outLeft;
        } else {
            ok = false;
        }
        out.resize(used);
    } catch (...) {
        ok = false;
    }
    ::iconv_close(cd);
    if (!ok || out.empty()) return nullptr;
    void* result = std::malloc(out.size());
    if (result != nullptr) std::memcpy(result, out.data(), out.size());
    return result;
}

std::size_t WideLength(const WCHAR* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

char* WideToAnsi(const WCHAR* text) {
    if (text == nullptr) return nullptr;
    return static_cast<char*>(Convert(kAnsi, kWide, text, (WideLength(text) + 1) * sizeof(WCHAR)));
}

WCHAR* AnsiToWide(const char* text) {
    if (text == nullptr) return nullptr;
    return static_cast<WCHAR*>(Convert(kWide, kAnsi, text, std::strlen(text) + 1));
}

char* WideToUtf8(const WCHAR* text) {
    if (text == nullptr) return nullptr;
    return static_cast<char*>(Convert(kUtf8, kWide, text, (WideLength(text) + 1) * sizeof(WCHAR)));
}

char* Utf8ToAnsi(const char* text) {
    if (text == nullptr) return nullptr;
    auto* wide = static_cast<WCHAR*>(Convert(kWide, kUtf8, text, std::strlen(text) + 1));
    if (wide == nullptr) return nullptr;
    char* result = WideToAnsi(wide);
    std::free(wide);
    return result;
}
