/*
 * Turns a Windows pipe name into a socket path, prepares the private folder that holds it, and
 * checks sockets before records travel over them. A path must come from PipeSocketPath, which
 * refuses with an empty string, before EnsurePipeFolder can work on it. The two socket checks act
 * on a descriptor alone and leave closing it to the caller.
 */
#include "kits/pipekit/PipeSocket.h"

#include "common/ComputeRecords.h"
#include "platform/Paths.h"

#include <cstring>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char kPipePrefix[] = "\\\\.\\pipe\\";
constexpr size_t kMaxNameLength = 64;

bool IsPlainName(const char* name)
{
    const size_t length = std::strlen(name);
    // Refusing a leading '.' rules out "." and "..", and with '/' refused below the name stays one
    // path component.
    if (length == 0 || length > kMaxNameLength || name[0] == '.')
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

std::string PipeSocketPath(const char* pipeName)
{
    if (!pipeName)
        return {};
    const size_t prefixLength = sizeof(kPipePrefix) - 1;
    // The prefix test must come first: only a match proves that the 9 characters skipped by the
    // offset exist.
    if (strncasecmp(pipeName, kPipePrefix, prefixLength) != 0 || !IsPlainName(pipeName + prefixLength))
        return {};
    const std::string runtime = GetUserRuntimeFolder();
    if (runtime.empty())
        return {};
    std::string path = runtime + "/pipe/" + (pipeName + prefixLength);
    // Equal length is refused too, because the terminating NUL also has to fit in sun_path.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

bool EnsurePipeFolder(const std::string& socketPath)
{
    const size_t slash = socketPath.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string folder = socketPath.substr(0, slash);
    // The result is ignored since the folder usually exists already; lstat below decides, and it
    // doesn't follow a link.
    mkdir(folder.c_str(), 0700);
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

bool ConfigureRecordSocket(int fd)
{
    const int size = kPipeSocketBuffer;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    // The kernel caps the request at its maximum; what counts is that a record fits.
    int granted = 0;
    socklen_t length = sizeof(granted);
    if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &granted, &length) != 0)
        return false;
    // Only the send buffer is checked, because on Linux it is what limits a message on a Unix
    // socket.
    return granted >= static_cast<int>(sizeof(ComputeResponse)) + 4096;
}

bool PeerIsSameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer))
        return false;
    return peer.uid == geteuid();
}
