#include "common/LogFile.h"

#include "platform/Time.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// "【" and "】" in GBK.
constexpr char kOpenBracket[] = "\xA1\xBE";
constexpr char kCloseBracket[] = "\xA1\xBF";

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a failed write drops the rest of the line
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

const char* LogFile::SetFileName(const char* name) {
    std::lock_guard<std::mutex> lock(m_csLock);
    CloseLocked();
    std::free(m_pszFileName);
    m_pszFileName = nullptr;
    m_pszBuiltinName = nullptr;
    if (name != nullptr) m_pszFileName = ::strdup(name);
    return m_pszFileName;
}

const char* LogFile::GetFileName() const {
    std::lock_guard<std::mutex> lock(m_csLock);
    return m_pszFileName != nullptr ? m_pszFileName : m_pszBuiltinName;
}

void LogFile::CloseLocked() {
    if (m_hFile >= 0) {
        ::close(m_hFile);
        m_hFile = -1;
    }
}

// Called with the lock held.
bool LogFile::Open() {
    if (m_hFile >= 0) return true;
    const char* name = m_pszFileName != nullptr ? m_pszFileName : m_pszBuiltinName;
    if (name == nullptr || name[0] == 0) return false;
    int fd = ::open(name, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    m_hFile = fd;
    return fd >= 0;
}

// Called with the lock held. The line goes out in one write, so other processes appending to the
// same file do not split it either; the kernel has it once this returns.
void LogFile::WriteLine(const void* text, int bytes) {
    if (m_hFile < 0) return;
    std::string stamp = FormatLocalTime("%Y-%m-%d %H:%M:%S");
    const std::size_t size = bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
    std::string line;
    try {
        line.reserve(2 + stamp.size() + 2 + size + 2);
        line.append(kOpenBracket, 2).append(stamp).append(kCloseBracket, 2);
        if (size > 0) line.append(static_cast<const char*>(text), size);
        line.append("\r\n", 2);
    } catch (...) {
        return;  // no memory for the line: dropped
    }
    WriteAll(m_hFile, line.data(), line.size());
}

void LogFile::Write(const void* text, int bytes) {
    if (bytes > 0 && text == nullptr) return;
    std::lock_guard<std::mutex> lock(m_csLock);
    if (Open()) WriteLine(text, bytes);
}

LogFile::~LogFile() {
    CloseLocked();
    std::free(m_pszFileName);
    m_pszFileName = nullptr;
    m_pszBuiltinName = nullptr;
}

void LogFile::Log(const char* format, ...) {
    if (format == nullptr) return;
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (buffer == nullptr) {
        va_end(args);
        return;  // no memory: the message is dropped
    }
    std::vsnprintf(buffer, static_cast<std::size_t>(length) + 1, format, args);
    va_end(args);
    Write(buffer, length);
    std::free(buffer);
}
