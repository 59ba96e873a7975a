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

    // The key the hall trusts: what SetPublicKeyFile set, else the deployment setting of
    // "serverlist.ini" in the hall's work folder, its program's folder (ReadPublicKeySetting).
    static void SetPublicKeyFile(const std::string& path);
    static std::string GetPublicKeyFile();
    // [Installer] TrustKey of "serverlist.ini" in workFolder: an absolute path as it stands, a
    // relative one under workFolder; "Res/InstallerKey.pem" under workFolder when it is empty.
    // The setting lives beside the program, never in AppConfig.ini: the platform replaces that
    // file at login, and must not choose the key its own downloads are checked with.
    static std::string ReadPublicKeySetting(const std::string& workFolder);
};
