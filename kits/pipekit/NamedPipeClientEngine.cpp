/*
 * Connects to a local pipe server over a Unix socket that keeps record boundaries, and reports
 * failures through SetLastError with Windows-style codes. Connect publishes a finished connection
 * under m_lock; Read and Write take their own shared reference and do their transfer without the
 * lock. Close can therefore run while another thread is blocked in a read: it shuts the socket
 * down and drops the engine's reference, and the last holder closes the descriptor.
 */
#include "kits/pipekit/NamedPipeClientEngine.h"

#include "kits/pipekit/PipeSocket.h"
#include "platform/Errors.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A server whose listener does not take the connection within this time counts as absent.
constexpr int kConnectTimeoutSeconds = 5;

}  // namespace

CNamedPipeClientEngine::Connection::~Connection()
{
    close(fd);
}

CNamedPipeClientEngine::~CNamedPipeClientEngine()
{
    Close();
}

bool CNamedPipeClientEngine::IsValid()
{
    return true;  // reached through a live object
}

bool CNamedPipeClientEngine::Release()
{
    if (IsValid())
        delete this;
    return true;
}

void* CNamedPipeClientEngine::QueryInterface(const GUID& iid, DWORD version)
{
    if (InterfaceMatches(iid, version, IID_INamedPipeClientEngine, VER_INamedPipeClientEngine))
        return static_cast<INamedPipeClientEngine*>(this);
    if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx))
        return static_cast<IUnknownEx*>(this);
    return nullptr;
}

// The copy keeps the descriptor open during a blocking call, so its number cannot be reused for
// another file meanwhile.
std::shared_ptr<CNamedPipeClientEngine::Connection> CNamedPipeClientEngine::Current()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connection;
}

bool CNamedPipeClientEngine::Connect(const char* pipeName)
{
    // The old connection goes first, so a failed Connect leaves the engine disconnected.
    Close();
    const std::string path = PipeSocketPath(pipeName);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Owning the descriptor from here on lets each later failure return close it.
    std::shared_ptr<Connection> connection(new Connection{fd});
    if (!ConfigureRecordSocket(fd)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The send time-out bounds the wait for a full backlog; cleared once connected.
    timeval timeout{kConnectTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // A missing socket file, a refused connection and an expired time-out all read as
        // ERROR_FILE_NOT_FOUND.
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return false;
    }
    // Checked before the connection is published, so Write cannot send to a server that failed the
    // check.
    if (!PeerIsSameUser(fd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    timeout = {0, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    std::lock_guard<std::mutex> lock(m_lock);
    m_connection = std::move(connection);
    return true;
}

void CNamedPipeClientEngine::Close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_connection)
        return;
    // Wakes a read in progress; the descriptor goes with the last user.
    shutdown(m_connection->fd, SHUT_RDWR);
    m_connection.reset();
}

bool CNamedPipeClientEngine::Read(void* buffer, DWORD size, DWORD* bytesRead, void* reserved)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!buffer || size == 0 || reserved) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const auto connection = Current();
    if (!connection) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    iovec part{buffer, size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t n;
    do {
        // Takes one record per call; msg_flags then tells whether it was cut, which a plain read
        // could not.
        n = recvmsg(connection->fd, &message, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        SetLastError(ERROR_BROKEN_PIPE);  // the server hung up
        return false;
    }
    if (bytesRead)
        *bytesRead = static_cast<DWORD>(n);
    // A record longer than the buffer counts as failed though its start was delivered, and the
    // rest is lost: 100 bytes read into 40 give bytesRead 40 and ERROR_MORE_DATA.
    if (message.msg_flags & MSG_TRUNC) {
        SetLastError(ERROR_MORE_DATA);
        return false;
    }
    return true;
}

bool CNamedPipeClientEngine::Write(const void* buffer, DWORD size, DWORD* bytesWritten, void* reserved)
{
    if (bytesWritten)
        *bytesWritten = 0;
    if (!buffer || size == 0 || reserved) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const auto connection = Current();
    if (!connection) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    ssize_t n;
    do {
        // MSG_NOSIGNAL makes a dead peer an error instead of a SIGPIPE.
        n = send(connection->fd, buffer, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // A record goes out whole or not at all; one too large for the socket is the caller's error,
    // other failures count as a broken pipe.
    if (n != static_cast<ssize_t>(size)) {
        SetLastError(n < 0 && errno == EMSGSIZE ? ERROR_INVALID_PARAMETER : ERROR_BROKEN_PIPE);
        return false;
    }
    if (bytesWritten)
        *bytesWritten = size;
    return true;
}

bool CNamedPipeClientEngine::IsConnected()
{
    const auto connection = Current();
    if (!connection)
        return false;
    pollfd fd{connection->fd, POLLRDHUP, 0};
    if (poll(&fd, 1, 0) < 0)
        return true;  // cannot tell; the next read or write will
    if (fd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Another thread may have reconnected since the poll; only the connection found dead is
        // dropped, not a new one.
        if (m_connection == connection) {
            shutdown(connection->fd, SHUT_RDWR);
            m_connection.reset();
        }
        return false;
    }
    return true;
}

bool CNamedPipeClientEngine::SetMode(DWORD readMode, DWORD blocking)
{
    // Changes nothing: it accepts the one mode this engine works in, and only while connected.
    if (readMode != 0 || blocking != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!Current()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}
