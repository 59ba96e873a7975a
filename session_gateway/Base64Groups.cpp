#include "session_gateway/Base64Groups.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELK_BASE64_WIDE 1
#endif

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two digits for every 12 bits, so each three bytes take two lookups.
struct PairTable {
    char pair[4096][2];
    PairTable() {
        for (int i = 0; i < 4096; ++i) {
            pair[i][0] = kAlphabet[i >> 6];
            pair[i][1] = kAlphabet[i & 63];
        }
    }
};
const PairTable kPairs;

// A digit's value, or 64 and up for anything else.
struct DigitTable {
    unsigned char value[256];
    DigitTable() {
        std::memset(value, 255, sizeof value);
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    }
};
const DigitTable kDigits;

#ifdef VELK_BASE64_WIDE

// 24 bytes to 32 digits a step. Each 12 bytes go to one half of the register, their groups of
// three spread over a 32-bit lane each as [b1 b0 b2 b1], so that two multiplies move the four
// 6-bit fields into a byte each.
__attribute__((target("avx2"))) std::size_t EncodeWide(const unsigned char* bytes, std::size_t size, char* text) {
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m256i fieldsAC = _mm256_set1_epi32(0x0fc0fc00), shiftAC = _mm256_set1_epi32(0x04000040);
    const __m256i fieldsBD = _mm256_set1_epi32(0x003f03f0), shiftBD = _mm256_set1_epi32(0x01000010);
    std::size_t in = 0, out = 0;
    // The second load reads 16 bytes from in + 12: keep it inside the input.
    for (; in + 28 <= size; in += 24, out += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + in));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + in + 12));
        const __m256i groups = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
        const __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(groups, fieldsAC), shiftAC);
        const __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(groups, fieldsBD), shiftBD);
        const __m256i index = _mm256_or_si256(ac, bd);  // 0..63 in every byte
        // Index to digit: add 65 for A-Z, 71 for a-z, -4 for 0-9, -19 for '+', -16 for '/'.
        __m256i offset = _mm256_set1_epi8(65);
        offset = _mm256_blendv_epi8(offset, _mm256_set1_epi8(71), _mm256_cmpgt_epi8(index, _mm256_set1_epi8(25)));
        offset = _mm256_blendv_epi8(offset, _mm256_set1_epi8(-4), _mm256_cmpgt_epi8(index, _mm256_set1_epi8(51)));
        offset = _mm256_blendv_epi8(offset, _mm256_set1_epi8(-19), _mm256_cmpeq_epi8(index, _mm256_set1_epi8(62)));
        offset = _mm256_blendv_epi8(offset, _mm256_set1_epi8(-16), _mm256_cmpeq_epi8(index, _mm256_set1_epi8(63)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(text + out), _mm256_add_epi8(index, offset));
    }
    return in + EncodeBase64GroupsPlain(bytes + in, size - in, text + out);
}

// 32 digits to 24 bytes a step; a step holding anything but digits is left to the plain loop,
// which stops at its first such group.
//
// A byte is a digit when its low and high nibble agree: each high nibble stands for one class
// of low nibbles that are not digits under it (bit 0: under 2, all but '+' and '/'; bit 1:
// under 3, above '9'; bit 2: under 4 and 6, the 0 before 'A' and 'a'; bit 3: under 5 and 7,
// above 'Z' and 'z'; bit 4: no digit at all), and the byte is no digit when its low nibble is in
// its high nibble's class. The value is the byte plus an offset chosen by the high nibble, with
// '/' moved to a place of its own.
__attribute__((target("avx2"))) std::size_t DecodeWide(const unsigned char* text, std::size_t size,
                                                       unsigned char* bytes) {
    const __m256i lowClasses = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                                0x1A, 0x1B, 0x1B, 0x1B, 0x1A,  //
                                                0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                                0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highClass = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                               0x10, 0x10, 0x10, 0x10, 0x10,  //
                                               0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                               0x10, 0x10, 0x10, 0x10, 0x10);
    // By high nibble; place 1 is '/' (high nibble 2 less one).
    const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F), slash = _mm256_set1_epi8('/');
    const __m256i pairWeights = _mm256_set1_epi32(0x01400140);  // a << 6 | b per 16 bits
    const __m256i quadWeights = _mm256_set1_epi32(0x00011000);  // ab << 12 | cd per 32 bits
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i compact = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    std::size_t in = 0, out = 0;
    for (; in + 32 <= size; in += 32, out += 24) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + in));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(c, 4), nibble);
        const __m256i low = _mm256_and_si256(c, nibble);
        const __m256i bad = _mm256_and_si256(_mm256_shuffle_epi8(lowClasses, low), _mm256_shuffle_epi8(highClass, high));
        if (!_mm256_testz_si256(bad, bad)) break;
        const __m256i place = _mm256_add_epi8(high, _mm256_cmpeq_epi8(c, slash));
        const __m256i values = _mm256_add_epi8(c, _mm256_shuffle_epi8(offsets, place));
        const __m256i joined = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairWeights), quadWeights);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(joined, order), compact);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + out), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + out + 16), _mm256_extracti128_si256(packed, 1));
    }
    return in + DecodeBase64GroupsPlain(text + in, size - in, bytes + out);
}

bool HasWideSteps() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool kWide = HasWideSteps();

#endif

}  // namespace

std::size_t EncodeBase64GroupsPlain(const unsigned char* bytes, std::size_t size, char* text) {
    std::size_t in = 0;
    for (; in + 3 <= size; in += 3, text += 4) {
        const unsigned v = (bytes[in] << 16) | (bytes[in + 1] << 8) | bytes[in + 2];
        std::memcpy(text, kPairs.pair[v >> 12], 2);
        std::memcpy(text + 2, kPairs.pair[v & 4095], 2);
    }
    return in;
}

std::size_t DecodeBase64GroupsPlain(const unsigned char* text, std::size_t size, unsigned char* bytes) {
    std::size_t in = 0;
    for (; in + 4 <= size; in += 4, bytes += 3) {
        const unsigned c0 = kDigits.value[text[in]], c1 = kDigits.value[text[in + 1]],
                       c2 = kDigits.value[text[in + 2]], c3 = kDigits.value[text[in + 3]];
        if ((c0 | c1 | c2 | c3) >= 64) break;
        const unsigned v = (c0 << 18) | (c1 << 12) | (c2 << 6) | c3;
        bytes[0] = static_cast<unsigned char>(v >> 16);
        bytes[1] = static_cast<unsigned char>(v >> 8);
        bytes[2] = static_cast<unsigned char>(v);
    }
    return in;
}

std::size_t EncodeBase64Groups(const unsigned char* bytes, std::size_t size, char* text) {
#ifdef VELK_BASE64_WIDE
    if (kWide) return EncodeWide(bytes, size, text);
#endif
    return EncodeBase64GroupsPlain(bytes, size, text);
}

std::size_t DecodeBase64Groups(const unsigned char* text, std::size_t size, unsigned char* bytes) {
#ifdef VELK_BASE64_WIDE
    if (kWide) return DecodeWide(text, size, bytes);
#endif
    return DecodeBase64GroupsPlain(text, size, bytes);
}
