#pragma once
// MD5 digest (RFC 1321) and the digest of a file as 32 lower-case hex characters.

#include "platform/Types.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// Thrown by CMD5Checksum::GetMD5 when the file cannot be opened or read; error() is the errno.
class FileDigestError : public std::runtime_error {
public:
    FileDigestError(const std::string& path, int error);
    const std::string& path() const { return m_path; }
    int error() const { return m_error; }

private:
    std::string m_path;
    int m_error;
};

class CMD5Checksum {
public:
    CMD5Checksum();
    virtual ~CMD5Checksum() = default;

    // The digest of the file's contents; throws FileDigestError.
    static std::string GetMD5(const std::string& path);

    void Update(const void* data, std::size_t bytes);
    // Pads, appends the length and returns the digest as text; the object starts over afterwards.
    std::string Final();
    // Same, as the 16 digest bytes.
    void Final(BYTE digest[16]);

private:
    void Transform(const BYTE block[64]);
    void Reset();

    BYTE m_lpszBuffer[64];
    ULONG m_nCount[2];  // message length in bits, low half first
    ULONG m_lMD5[4];
};
