#include "kits/corekit/XOREncrypt.h"

#include "platform/DataProtection.h"

#include <cstring>
#include <string>

// The protected form is hex of 1 version byte, a 12-byte nonce, the text and a 16-byte tag.
static constexpr std::size_t StoredLength(std::size_t plainLength) { return 2 * (1 + 12 + plainLength + 16); }
static_assert(StoredLength(CXOREncrypt::kMaxPasswordLength) < CXOREncrypt::kStoredBufferSize,
              "the longest password must fit a registry string");

static bool CopyOut(const std::string& text, char* out, WORD size)
{
    if (text.size() + 1 > size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

bool CXOREncrypt::EncryptData(const char* pszSrcData, char* pszEncrypData, WORD wSize)
{
    if (pszEncrypData == nullptr || wSize == 0) return false;
    pszEncrypData[0] = '\0';
    std::string stored;
    if (!ProtectData(pszSrcData != nullptr ? pszSrcData : "", &stored)) return false;
    return CopyOut(stored, pszEncrypData, wSize);
}

bool CXOREncrypt::CrevasseData(const char* pszEncrypData, char* pszSrcData, WORD wSize)
{
    if (pszSrcData == nullptr || wSize == 0) return false;
    pszSrcData[0] = '\0';
    if (pszEncrypData == nullptr || pszEncrypData[0] == '\0') return true;
    std::string plain;
    if (!UnprotectData(pszEncrypData, &plain)) return false;
    // The dialog's buffer ends at the first NUL anyway; a text with one inside is not ours.
    if (plain.find('\0') != std::string::npos) return false;
    return CopyOut(plain, pszSrcData, wSize);
}
