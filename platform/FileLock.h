#pragma once
// An exclusive lock between processes (and threads) for changing one file, held as an flock.
// The file itself cannot carry it, as every atomic write replaces the file: the lock is either
// on "<file>.lock" beside it, or on the folder the file is in (which leaves nothing behind and
// covers every file of that folder).

#include "platform/Types.h"

#include <string>

class FileLock {
public:
    enum class Scope { LockFileBeside, Folder };

    // Waits until the lock is ours. Locked() tells whether it worked.
    FileLock(const std::string& file, Scope scope);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Locked() const { return m_fd >= 0; }
    // The Windows error number when the lock could not be taken.
    DWORD Error() const { return m_error; }

private:
    int m_fd = -1;
    DWORD m_error = 0;
};
