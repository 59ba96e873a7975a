#pragma once
// The MD5 digest of a text, as the logon sends the password.

class CMD5Encrypt {
public:
    // Writes the digest of the text's bytes (up to its NUL) as 32 lower-case hexadecimal
    // characters and a NUL into out, which holds 33 bytes. A null text counts as empty.
    static void EncryptData(const char* pszSrcData, char szMD5Result[33]);
};
