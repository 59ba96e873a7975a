/*
 * Opens the lock file or the folder and blocks in flock, with no time-out, until the exclusive
 * lock is granted. The descriptor is stored only after that, so a failed constructor leaves
 * nothing for the destructor to release.
 */
#include "platform/FileLock.h"
#include "platform/Errors.h"
#include "platform/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const std::string& file, Scope scope)
{
    int fd = -1;
    if (scope == Scope::LockFileBeside) {
        fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } else {
        size_t slash = file.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        // The lock file is made when missing: a missing entry can only be a missing folder.
        m_error = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToError(errno);
        return;
    }
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            m_error = ERROR_LOCK_VIOLATION;
            return;
        }
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    // The lock file stays on disk: deleting it could let one process hold the old file while
    // another locks a new one.
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
    }
}
