#pragma once
// Append-only text log. Each line: "【" local time "%Y-%m-%d %H:%M:%S" "】", the message, CR LF,
// written whole and flushed under the lock. The file opens on the first message (created when
// missing, never truncated); while it cannot be opened messages are dropped and the next one
// tries again.
//
// Each deliverable owns one process-wide instance named g_LogFile with its own file name:
//     VELK_DEFINE_LOG_FILE("sgw.log");
// Nothing in common/ uses g_LogFile, so each module may keep its own symbol local.

#include <mutex>

class LogFile {
public:
    // Constant-initialised, so the log works before and regardless of dynamic initialisation.
    // builtinName (kept as a pointer, not copied) is used until SetFileName names another file.
    constexpr LogFile() = default;
    constexpr explicit LogFile(const char* builtinName) : m_pszBuiltinName(builtinName) {}
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Closes the file if open (the next message opens the new one) and keeps a copy of name;
    // returns the copy (null for a null name or when the copy could not be made).
    const char* SetFileName(const char* name);
    // The name in use, or null.
    const char* GetFileName() const;

    virtual bool Open();
    virtual void WriteLine(const void* text, int bytes);
    virtual void Write(const void* text, int bytes);
    virtual ~LogFile();
    // printf-style; no length limit.
    virtual void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void CloseLocked();

    mutable std::mutex m_csLock;
    const char* m_pszBuiltinName = nullptr;
    char* m_pszFileName = nullptr;
    int m_hFile = -1;
};

// Defined by each deliverable with VELK_DEFINE_LOG_FILE.
extern LogFile g_LogFile;

#define VELK_DEFINE_LOG_FILE(fileName) constinit LogFile g_LogFile{fileName}
