/*
 * Streams an installer through an OpenSSL SHA-256 verify context and compares the result with its
 * detached signature, returning false with a short reason at the first step that fails. Choosing
 * the key is a separate path: a process-wide override, guarded by a mutex, wins over the path
 * derived from the ini setting. The two halves share no state, so a caller asks for the key path
 * first and passes it in.
 */
#include "hall/download/InstallerTrust.h"

#include "common/AppConfig.h"
#include "hall/program/Globals.h"
#include "platform/Module.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

std::mutex g_KeyLock;
std::string g_KeyFile;  // empty: the default beside the program

void SetError(std::string* error, const char* text) {
    if (error != nullptr) *error = text;
}

// unique_ptr runs its deleter only on a non-null pointer, so fclose is not reached when fopen
// fails.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool CInstallerTrust::VerifyFile(const std::string& filePath, const std::string& signature, const std::string& publicKeyPemPath,
                                 std::string* error) {
    if (signature.empty()) {
        SetError(error, "no signature");
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> keyFile(std::fopen(publicKeyPemPath.c_str(), "rb"));
    if (!keyFile) {
        SetError(error, "public key missing");
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr),
                                                            &EVP_PKEY_free);
    if (!key) {
        SetError(error, "public key unreadable");
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filePath.c_str(), "rb"));
    if (!file) {
        SetError(error, "installer unreadable");
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Initialisation also fails for a key that cannot be combined with a separate SHA-256 digest,
    // such as Ed25519.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        SetError(error, "key type not usable");
        return false;
    }
    unsigned char buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof(buffer), file.get());
        if (got > 0 && EVP_DigestVerifyUpdate(ctx.get(), buffer, got) != 1) {
            SetError(error, "digest failed");
            return false;
        }
        // A short read ends the loop: 70000 bytes arrive as 65536 and 4464, while exactly 65536
        // bytes need a second read that returns 0.
        if (got < sizeof(buffer)) break;
    }
    // A short read can mean an error as well as the end of the file. Without this test a failed
    // read would be reported as a bad signature.
    if (std::ferror(file.get())) {
        SetError(error, "installer read failed");
        return false;
    }
    // Compared with 1 because OpenSSL returns 0 for a mismatch and may return a negative value for
    // other errors.
    if (EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size()) != 1) {
        SetError(error, "signature does not verify");
        return false;
    }
    return true;
}

void CInstallerTrust::SetPublicKeyFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_KeyLock);
    g_KeyFile = path;
}

std::string CInstallerTrust::GetPublicKeyFile() {
    {
        // The inner scope releases the lock before the ini file is read, so the lock covers only
        // the string copy.
        std::lock_guard<std::mutex> lock(g_KeyLock);
        if (!g_KeyFile.empty()) return g_KeyFile;
    }
    // The hall's work folder is its program's folder; before the start-up set it, the latter.
    const char* work = g_GlobalUnits.m_szWorkDirectory;
    return ReadPublicKeySetting(work[0] != '\0' ? std::string(work) : GetProgramFolder());
}

std::string CInstallerTrust::ReadPublicKeySetting(const std::string& workFolder) {
    std::string folder = workFolder;
    // An empty folder gets no slash; adding one would turn the relative paths below into paths
    // from the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string setting = ReadIniString(folder + SERVERLIST_FILE_NAME, SECTION_INSTALLER, KEY_INSTALLER_TRUST_KEY);
    if (setting.empty()) return folder + "Res/InstallerKey.pem";
    if (setting.front() == '/') return setting;
    return folder + setting;
}
