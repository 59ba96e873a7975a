/*
 * Reads whole files into memory and replaces files in one step, reporting failures as Windows
 * error numbers through an optional out pointer. A write goes from path checks to a temporary file
 * beside the target, then to a flush, a rename and a flush of the folder. That order is what lets
 * a crash leave either the old content or the new. Each write first clears temporary files that
 * dead processes left for the same target.
 */
#include "platform/FileIo.h"
#include "platform/Errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <vector>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

DWORD ErrnoToError(int err)
{
    // ENOENT becomes "file not found" here even when a folder is what's missing; OpenError tells
    // the two apart because it has the path. An errno without a case comes out as
    // ERROR_INVALID_FUNCTION.
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_WRITE_FAULT;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_INVALID_FUNCTION;
    }
}

namespace {

void SetError(DWORD* error, DWORD value)
{
    if (error)
        *error = value;
}

// ENOENT for the file itself, or a missing folder on the way (Windows tells the two apart).
DWORD OpenError(const std::string& path, int err)
{
    // For "/a/b/c.ini" this checks "/a/b": if that can't be examined, the path is reported
    // missing, otherwise the file. A bare name, or one directly under "/", has no folder worth
    // checking. The errno comes in as an argument because stat may overwrite the global one.
    if (err == ENOENT) {
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos && slash > 0) {
            struct stat st{};
            if (stat(path.substr(0, slash).c_str(), &st) != 0)
                return ERROR_PATH_NOT_FOUND;
        }
        return ERROR_FILE_NOT_FOUND;
    }
    return ErrnoToError(err);
}

bool WriteAll(int fd, std::string_view bytes)
{
    // write may accept only part of the bytes, so the view shrinks by what was taken and the rest
    // is tried again. An interrupted call took nothing and is simply repeated.
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Temporary files of this target are "<name>.tmp<pid>-<number>" (see below). One whose writer is
// gone was left by a writer that died mid-write: nobody will ever rename or remove it.
void RemoveStaleTemporaryFiles(const std::string& target)
{
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    // Names are collected first and removed after closedir, so the folder isn't changed while it
    // is being listed. They are copied because the next readdir may reuse the entry.
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view rest = name.substr(prefix.size());
        size_t dash = rest.find('-');
        // Only digits, one dash and digits may follow the prefix. For target "a.ini",
        // "a.ini.tmp123-456" qualifies, while "a.ini.tmpl" or "a.ini.tmp12" is left alone.
        if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() ||
            rest.find_first_not_of("0123456789-") != std::string_view::npos || rest.find('-', dash + 1) != std::string_view::npos)
            continue;
        long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
        // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH proves it
        // is gone; EPERM means it runs under another user. Our own pid is skipped because another
        // thread may be writing.
        if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;  // its writer may still be at work
        stale.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : stale)
        unlinkat(AT_FDCWD, (folder + "/" + name).c_str(), 0);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes, DWORD* error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, OpenError(path, errno));
        return false;
    }
    struct stat st{};
    // Opening a folder for reading succeeds on Linux, so it has to be turned away here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        SetError(error, ERROR_ACCESS_DENIED);
        return false;
    }
    // Bytes gather in a local string until read returns 0, so no file size is needed and the
    // caller's string is untouched on failure.
    std::string out;
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            close(fd);
            SetError(error, err == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
            return false;
        }
        if (n == 0)
            break;
        out.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    *bytes = std::move(out);
    SetError(error, ERROR_SUCCESS);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned newMode, DWORD* error)
{
    if (path.empty()) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return false;
    }
    // Write through a link to the file it names, as an in-place write would.
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat st{};
    bool exists = false;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved))
            target = resolved;
        // This stat replaces the lstat result, so the type check and the mode below describe the
        // file itself and not the link.
        exists = stat(target.c_str(), &st) == 0;
        // A folder is never replaced, nor a file the user made read-only.
        if (exists && (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0)) {
            SetError(error, ERROR_ACCESS_DENIED);
            return false;
        }
    }
    mode_t mode = exists ? (st.st_mode & 07777) : static_cast<mode_t>(newMode);

    RemoveStaleTemporaryFiles(target);
    std::random_device rd;
    std::string temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(rd());
    // O_EXCL refuses a name that already exists. The file stays private to the owner until fchmod
    // sets the final mode, which unlike the mode given to open isn't reduced by the umask.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(error, OpenError(temp, errno));
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. The first failing step stops the chain, and its errno is saved before
    // close can change it.
    bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        // EIO is named here because ErrnoToError has no case for it.
        SetError(error, err == ENOSPC || err == EDQUOT || err == EIO ? ERROR_WRITE_FAULT : ErrnoToError(err));
        return false;
    }
    // The rename itself must survive a crash too.
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    // By now the target is already replaced, so failing to open or flush the folder doesn't fail
    // the write.
    int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    SetError(error, ERROR_SUCCESS);
    return true;
}
