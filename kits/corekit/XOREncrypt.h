#pragma once
// Keeps a remembered password in a form that can be stored as a registry string and read back
// by the same user only. The stored text is the per-user data protection of the platform, as
// hex; it never holds the plain password.

#include "platform/Types.h"

class CXOREncrypt {
public:
    // The longest password the login dialog accepts, and the buffers the hall passes.
    static constexpr WORD kMaxPasswordLength = 41;
    static constexpr WORD kStoredBufferSize = 256;
    static constexpr WORD kPlainBufferSize = kMaxPasswordLength + 1;

    // Writes the stored form of pszSrcData (NUL-terminated) into pszEncrypData (wSize bytes).
    // False, with an empty output, when it cannot be made or does not fit.
    static bool EncryptData(const char* pszSrcData, char* pszEncrypData, WORD wSize);
    // Turns a stored form back into the password. An empty stored form gives an empty password.
    // False, with an empty output, for a text this user's EncryptData did not make, or when the
    // password does not fit in wSize bytes.
    static bool CrevasseData(const char* pszEncrypData, char* pszSrcData, WORD wSize);
};
