/*
 * Computes MD5 digests of data fed in pieces of any size, and of files. Update counts the bits,
 * gathers bytes in a 64-byte buffer and hands each full block to Transform, which folds it into
 * four state words. Final feeds the padding and the length back through Update, writes the state
 * out as bytes and resets the object for the next message. GetMD5 runs the same path on a local
 * object and throws when opening or reading fails.
 */
#include "common/MD5Checksum.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr ULONG F(ULONG x, ULONG y, ULONG z) { return (x & y) | (~x & z); }
constexpr ULONG G(ULONG x, ULONG y, ULONG z) { return (x & z) | (y & ~z); }
constexpr ULONG H(ULONG x, ULONG y, ULONG z) { return x ^ y ^ z; }
constexpr ULONG I(ULONG x, ULONG y, ULONG z) { return y ^ (x | ~z); }
// Rotates left within 32 bits, so ULONG must be exactly that wide; n must stay between 1 and 31,
// since a shift by 32 is undefined. Rotate(0x80000001, 4) gives 0x00000018.
constexpr ULONG Rotate(ULONG x, int n) { return (x << n) | (x >> (32 - n)); }

template <ULONG (*Fn)(ULONG, ULONG, ULONG)>
inline void Step(ULONG& a, ULONG b, ULONG c, ULONG d, ULONG x, int s, ULONG t) {
    a = b + Rotate(a + Fn(b, c, d) + x + t, s);
}

const BYTE kPadding[64] = {0x80};

}  // namespace

FileDigestError::FileDigestError(const std::string& path, int error)
    : std::runtime_error("cannot read " + path + ": " + std::strerror(error)), m_path(path), m_error(error) {}

CMD5Checksum::CMD5Checksum() { Reset(); }

void CMD5Checksum::Reset() {
    std::memset(m_lpszBuffer, 0, sizeof(m_lpszBuffer));
    m_nCount[0] = m_nCount[1] = 0;
    m_lMD5[0] = 0x67452301;
    m_lMD5[1] = 0xEFCDAB89;
    m_lMD5[2] = 0x98BADCFE;
    m_lMD5[3] = 0x10325476;
}

void CMD5Checksum::Transform(const BYTE block[64]) {
    ULONG x[16];
    // Words are assembled low byte first by shifts, so the result depends on neither host byte
    // order nor alignment: bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<ULONG>(block[i * 4]) | (static_cast<ULONG>(block[i * 4 + 1]) << 8) |
               (static_cast<ULONG>(block[i * 4 + 2]) << 16) | (static_cast<ULONG>(block[i * 4 + 3]) << 24);
    ULONG a = m_lMD5[0], b = m_lMD5[1], c = m_lMD5[2], d = m_lMD5[3];

    // The registers trade places from step to step instead of being copied, so the order of the
    // calls matters: each uses what the previous one wrote.
    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);   Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070db);  Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);   Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613);  Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8);   Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1); Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122);  Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438e); Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // From here the words are taken in other orders: this round starts at 1 and goes up by 5
    // modulo 16, the next starts at 5 and goes up by 3, the last starts at 0 and goes up by 7.
    Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);   Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    Step<G>(c, d, a, b, x[11], 14, 0x265e5a51); Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);   Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681); Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);   Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);  Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);  Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);  Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);   Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122); Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);   Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);  Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);  Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);  Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);   Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8); Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    Step<I>(a, b, c, d, x[0], 6, 0xf4292244);   Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7); Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);  Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47d); Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);   Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314);  Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);   Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);  Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding to the old state, not replacing it, chains this block to the earlier ones and keeps
    // the steps from being simply run backwards.
    m_lMD5[0] += a;
    m_lMD5[1] += b;
    m_lMD5[2] += c;
    m_lMD5[3] += d;
}

void CMD5Checksum::Update(const void* data, std::size_t bytes) {
    const BYTE* input = static_cast<const BYTE*>(data);
    // Bytes already waiting in the buffer, 0 to 63; this must be taken before the count below
    // moves on.
    std::size_t index = (m_nCount[0] >> 3) & 0x3F;
    // 64-bit bit count, low half first.
    const unsigned long long bits = ((static_cast<unsigned long long>(m_nCount[1]) << 32) | m_nCount[0]) +
                                    (static_cast<unsigned long long>(bytes) << 3);
    m_nCount[0] = static_cast<ULONG>(bits);
    m_nCount[1] = static_cast<ULONG>(bits >> 32);

    const std::size_t room = 64 - index;
    std::size_t i = 0;
    // With 60 bytes waiting and 100 new ones, 4 complete the buffer, one block is hashed straight
    // from the input and the last 32 are kept.
    if (bytes >= room) {
        std::memcpy(m_lpszBuffer + index, input, room);
        Transform(m_lpszBuffer);
        for (i = room; i + 63 < bytes; i += 64) Transform(input + i);
        index = 0;
    }
    // Skipped when nothing is left, so a zero-length call does not pass its pointer to memcpy.
    if (bytes > i) std::memcpy(m_lpszBuffer + index, input + i, bytes - i);
}

void CMD5Checksum::Final(BYTE digest[16]) {
    // The length is saved first, because the Update calls below count the padding as well.
    BYTE length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<BYTE>(m_nCount[0] >> (8 * i));
        length[i + 4] = static_cast<BYTE>(m_nCount[1] >> (8 * i));
    }
    const std::size_t index = (m_nCount[0] >> 3) & 0x3F;
    // Fills up to byte 56 of a block, leaving 8 for the length. With 3 bytes waiting it is 53;
    // with 60 the length no longer fits, so 60 more run into the next block.
    const std::size_t padding = index < 56 ? 56 - index : 120 - index;
    Update(kPadding, padding);
    Update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<BYTE>(m_lMD5[i] >> (8 * j));
    Reset();
}

std::string CMD5Checksum::Final() {
    BYTE digest[16];
    Final(digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[i * 2] = kHex[digest[i] >> 4];
        text[i * 2 + 1] = kHex[digest[i] & 0x0F];
    }
    return text;
}

std::string CMD5Checksum::GetMD5(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileDigestError(path, errno);
    CMD5Checksum digest;
    BYTE chunk[1024];
    for (;;) {
        // A short read is fine since Update takes any size; 0 is the end, so an empty file still
        // gets the digest of an empty message.
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may change errno.
            const int error = errno;
            ::close(fd);
            throw FileDigestError(path, error);
        }
        digest.Update(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return digest.Final();
}
