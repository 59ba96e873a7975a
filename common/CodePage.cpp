#include "common/CodePage.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <string>

namespace {

constexpr const char* kAnsi = "GBK";  // code page 936
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kWide = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// One open converter per direction, kept for the life of the module: opening one costs more
// than converting a short text, and a service list converts hundreds of thousands.
struct Converter {
    const char* to;
    const char* from;
    std::mutex lock;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    bool closed = false;  // after the module's statics are gone: open one per call again
    ~Converter() {
        std::lock_guard<std::mutex> guard(lock);
        if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
        cd = reinterpret_cast<iconv_t>(-1);
        closed = true;
    }
};

Converter* ConverterFor(const char* to, const char* from) {
    static Converter converters[] = {{kAnsi, kWide, {}},
                                     {kWide, kAnsi, {}},
                                     {kUtf8, kWide, {}},
                                     {kWide, kUtf8, {}},
                                     {kAnsi, kUtf8, {}}};
    for (Converter& c : converters) {
        if (c.to == to && c.from == from) return &c;
    }
    return nullptr;
}

// Converts size bytes (the terminator included) and returns a malloc'ed copy of exactly the
// converted bytes, or null. No transliteration: a character the target lacks fails the call.
void* Convert(const char* to, const char* from, const void* input, std::size_t size) {
    Converter* cached = ConverterFor(to, from);
    std::unique_lock<std::mutex> guard;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    if (cached != nullptr) {
        guard = std::unique_lock<std::mutex>(cached->lock);
        if (!cached->closed && cached->cd == reinterpret_cast<iconv_t>(-1)) cached->cd = ::iconv_open(to, from);
        if (!cached->closed) {
            cd = cached->cd;
            if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial state
        }
    }
    const bool own = cd == reinterpret_cast<iconv_t>(-1);
    if (own) cd = ::iconv_open(to, from);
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
    if (own) ::iconv_close(cd);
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
    // Plain ASCII reads the same in both: a service list is mostly addresses and numbers, and
    // opening the converters twice per text cost more than the rest of reading it.
    std::size_t length = 0;
    bool ascii = true;
    for (; text[length] != '\0'; ++length) ascii = ascii && static_cast<unsigned char>(text[length]) < 0x80;
    if (ascii) {
        char* copy = static_cast<char*>(std::malloc(length + 1));
        if (copy != nullptr) std::memcpy(copy, text, length + 1);
        return copy;
    }
    // Straight across: the converter goes through the same code points as UTF-16 would, so a
    // character GBK lacks (or broken UTF-8) fails the same way, in one pass instead of two.
    return static_cast<char*>(Convert(kAnsi, kUtf8, text, length + 1));
}
