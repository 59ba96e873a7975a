/*
 * Hashes a text with OpenSSL in one call and spells the 16 digest bytes out as hexadecimal; a
 * failed digest leaves an empty string.
 */
#include "kits/corekit/MD5Encrypt.h"

#include <openssl/evp.h>

#include <cstring>

void CMD5Encrypt::EncryptData(const char* pszSrcData, char szMD5Result[33])
{
    if (szMD5Result == nullptr) return;
    const char* text = pszSrcData != nullptr ? pszSrcData : "";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text, std::strlen(text), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        szMD5Result[0] = '\0';
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < 16; ++i) {
        // High half first: byte 0x9c gives '9', then 'c'.
        szMD5Result[2 * i] = kHex[digest[i] >> 4];
        szMD5Result[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    szMD5Result[32] = '\0';
}
