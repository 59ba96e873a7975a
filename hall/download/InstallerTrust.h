#pragma once
// Trust check of a downloaded installer: a detached signature (SHA-256, raw bytes as the
// platform signs them) over the whole file, checked against the platform's public key (PEM).

#include <string>

class CInstallerTrust {
public:
    // True only when the key loads, the file reads whole and the signature verifies. `error`
    // (optional) gets a short reason for the log otherwise.
    static bool VerifyFile(const std::string& filePath, const std::string& signature, const std::string& publicKeyPemPath,
                           std::string* error = nullptr);

    // The key the hall trusts: "Res/InstallerKey.pem" beside the program unless set otherwise.
    static void SetPublicKeyFile(const std::string& path);
    static std::string GetPublicKeyFile();
};
