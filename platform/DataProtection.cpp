/*
 * Turns text into hex digits and back with AES-256-GCM, using a key kept in a file in the user's
 * config folder. ProtectData creates that key on first use and packs version, nonce, ciphertext
 * and tag into one blob. UnprotectData takes the same layout apart and hands out the text only
 * once the tag has matched. Both return false on failure and leave the caller's string untouched.
 */
#include "platform/DataProtection.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char kVersion = 1;
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

struct Key {
    unsigned char bytes[kKeySize];
    // OPENSSL_cleanse is used because a plain memset on an object about to die may be optimised
    // away.
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

std::string KeyPath()
{
    std::string config = GetUserConfigFolder();
    return config.empty() ? std::string() : config + "/velk/protect.key";
}

// Only a regular file of ours that nobody else can read or change holds the key.
bool ReadKey(const std::string& path, Key* key, bool* missing)
{
    *missing = false;
    // A symbolic link in the last place of the path fails with ELOOP, not ENOENT, so it does not
    // count as missing and LoadKey will not create a key for it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return false;
    }
    struct stat st{};
    // The checks use the open descriptor, so they describe the very file that is read. Mode 0600
    // passes; 0640 fails, because 0640 & 077 is 040.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(kKeySize);
    ok = ok && read(fd, key->bytes, kKeySize) == static_cast<ssize_t>(kKeySize);
    close(fd);
    return ok;
}

// A new key lands under its name whole or not at all; when two processes race, the first wins
// and both use its key.
bool CreateKey(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || !MakeFolders(path.substr(0, slash), 0700))
        return false;
    Key key;
    if (RAND_bytes(key.bytes, kKeySize) != 1)
        return false;
    std::random_device rd;
    std::string temp = path + ".new" + std::to_string(getpid()) + "-" + std::to_string(rd());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The data is flushed before the file gets its final name, so that name never stands for a
    // half-written key.
    bool ok = write(fd, key.bytes, kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // link refuses to replace an existing name, whereas rename would overwrite a key another
    // process may already have used. EEXIST therefore counts as success.
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        ok = false;
    unlink(temp.c_str());
    return ok;
}

bool LoadKey(Key* key, bool create)
{
    std::string path = KeyPath();
    if (path.empty())
        return false;
    bool missing = false;
    if (ReadKey(path, key, &missing))
        return true;
    if (!missing || !create || !CreateKey(path))
        return false;
    // Reads the file again instead of keeping the key just made, since another process may have
    // won the race with a different one.
    return ReadKey(path, key, &missing);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Marks a character that is no hex digit. Upper case is accepted too, although ProtectData
    // writes lower case.
    return -1;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

}  // namespace

bool ProtectData(std::string_view plain, std::string* hexOut)
{
    // OpenSSL takes the length as an int, so larger input is refused before the cast below.
    if (!hexOut || plain.size() > 0x7FFFFFF0u)
        return false;
    Key key;
    if (!LoadKey(&key, true))
        return false;
    // Layout: 1 version byte, 12 nonce bytes, the ciphertext, 16 tag bytes. GCM keeps the length,
    // so 5 bytes of text give a blob of 34 bytes and 68 hex digits.
    std::string blob(1 + kNonceSize + plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    out[0] = kVersion;
    unsigned char* nonce = out + 1;
    unsigned char* cipher = nonce + kNonceSize;
    // GCM must not see the same nonce twice under one key, so each call draws a new one.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return false;

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, out, 1) == 1 &&  // the version is authenticated too
              EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1;
    total = len;
    // The tag exists only after the final step, so it is fetched last and placed right behind the
    // ciphertext.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) == 1;
    if (!ok)
        return false;

    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(blob.size() * 2);
    for (unsigned char c : blob) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    *hexOut = std::move(hex);
    return true;
}

bool UnprotectData(std::string_view hex, std::string* plainOut)
{
    // The shortest valid blob, for empty text, is 29 bytes or 58 hex digits. This check also keeps
    // the subtraction for cipherSize from wrapping around.
    if (!plainOut || hex.size() % 2 != 0 || hex.size() / 2 < 1 + kNonceSize + kTagSize)
        return false;
    std::string blob(hex.size() / 2, '\0');
    for (size_t i = 0; i < blob.size(); ++i) {
        int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        blob[i] = static_cast<char>(hi * 16 + lo);
    }
    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    if (in[0] != kVersion)
        return false;
    Key key;
    // Never creates a key here: a new one could not open data sealed with the old.
    if (!LoadKey(&key, false))
        return false;
    const unsigned char* nonce = in + 1;
    const unsigned char* cipher = nonce + kNonceSize;
    size_t cipherSize = blob.size() - 1 - kNonceSize - kTagSize;
    std::string plain(cipherSize, '\0');
    unsigned char tag[kTagSize];
    std::copy(cipher + cipherSize, cipher + cipherSize + kTagSize, tag);

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The steps mirror ProtectData: the version byte goes in first as authenticated data, and the
    // expected tag must be set before the final call, which compares it.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, in, 1) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                                static_cast<int>(cipherSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    if (!ok) {
        // The update call writes decrypted bytes before the tag is checked, so on a mismatch they
        // are wiped and not returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return false;
    }
    *plainOut = std::move(plain);
    return true;
}
