#include "platform/NamedMutex.h"
#include "platform/Errors.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every byte outside [A-Za-z0-9_-] becomes %XX, so no name can hold '/', "." or ".."; a long
// name keeps its start and gets a digest of the whole, staying one safe file name.
std::string FileNameFor(const std::string& name)
{
    static const char digits[] = "0123456789abcdef";
    std::string encoded;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    if (encoded.size() > 160) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(name.data(), name.size(), digest, &length, EVP_sha256(), nullptr);
        std::string hex;
        for (unsigned i = 0; i < length; ++i) {
            hex += digits[digest[i] >> 4];
            hex += digits[digest[i] & 15];
        }
        size_t keep = 96;
        while (keep > 0 && encoded[keep - 1] == '%')
            --keep;
        if (keep >= 2 && encoded[keep - 2] == '%')
            keep -= 2;
        encoded = encoded.substr(0, keep) + "~" + hex;
    }
    return "velk-mutex-" + encoded + ".lock";
}

}  // namespace

std::string NamedMutex::LockPathFor(const std::string& name)
{
    std::string folder = GetUserRuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + FileNameFor(name);
}

NamedMutex::NamedMutex(std::string name) : m_name(std::move(name))
{
    std::string path = LockPathFor(m_name);
    if (path.empty()) {
        m_error = ERROR_PATH_NOT_FOUND;
        SetLastError(m_error);
        return;
    }
    // Close-on-exec: a child must not keep the name alive after we die.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = ErrnoToError(errno);
        SetLastError(m_error);
        return;
    }
    while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        m_error = errno == EWOULDBLOCK ? ERROR_ALREADY_EXISTS : ErrnoToError(errno);
        m_alreadyExists = errno == EWOULDBLOCK;
        close(m_fd);
        m_fd = -1;
        break;
    }
    SetLastError(m_error);
}

NamedMutex::~NamedMutex()
{
    // The file stays: removing it would let a newcomer lock a fresh file while another waits on
    // the old one.
    if (m_fd >= 0)
        close(m_fd);
}
