#include "kits/pipekit/NamedPipeServerEngine.h"

#include "common/ComputeRecords.h"
#include "kits/pipekit/PipeSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Larger than any record, so an oversized message is seen as such and not cut into one.
constexpr size_t kReceiveBuffer = 64 * 1024;

sockaddr_un SocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// True when a server answers on the path.
bool SomeoneListens(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const sockaddr_un address = SocketAddress(path);
    const int rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const bool live = rc == 0 || errno == EAGAIN;  // a full backlog is a live server too
    close(fd);
    return live;
}

}  // namespace

CNamedPipeServerEngine::~CNamedPipeServerEngine()
{
    Stop();
}

bool CNamedPipeServerEngine::IsValid()
{
    return true;  // reached through a live object
}

bool CNamedPipeServerEngine::Release()
{
    if (IsValid())
        delete this;
    return true;
}

void* CNamedPipeServerEngine::QueryInterface(const GUID& iid, DWORD version)
{
    if (InterfaceMatches(iid, version, IID_INamedPipeServerEngine, VER_INamedPipeServerEngine))
        return static_cast<INamedPipeServerEngine*>(this);
    if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx))
        return static_cast<IUnknownEx*>(this);
    return nullptr;
}

bool CNamedPipeServerEngine::SetSink(IDataProcessSink* sink)
{
    std::lock_guard<std::mutex> control(m_controlLock);
    if (!sink || m_running)
        return false;
    m_sink = sink;
    return true;
}

int CNamedPipeServerEngine::GetClientCount()
{
    return m_clientCount.load();
}

// The path is ours when nothing is there or only a dead server's socket is left.
bool CNamedPipeServerEngine::ClaimSocketPath()
{
    struct stat st{};
    if (lstat(m_socketPath.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || SomeoneListens(m_socketPath))
        return false;
    return unlink(m_socketPath.c_str()) == 0;
}

bool CNamedPipeServerEngine::Start(DWORD reserved)
{
    std::lock_guard<std::mutex> control(m_controlLock);
    if (m_running)
        return true;
    if (!m_sink || reserved != 0)
        return false;
    m_socketPath = PipeSocketPath(VELK_PIPE_NAME);
    if (m_socketPath.empty() || !EnsurePipeFolder(m_socketPath) || !ClaimSocketPath())
        return false;

    m_listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const sockaddr_un address = SocketAddress(m_socketPath);
    struct stat st{};
    bool ok = m_listenFd >= 0 && m_stopFd >= 0 &&
              bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (ok) {
        ok = chmod(m_socketPath.c_str(), 0600) == 0 && lstat(m_socketPath.c_str(), &st) == 0 &&
             listen(m_listenFd, SOMAXCONN) == 0;
        if (!ok)
            unlink(m_socketPath.c_str());
    }
    if (ok) {
        m_socketInode = st.st_ino;
        try {
            m_listener = std::thread(&CNamedPipeServerEngine::ListenLoop, this);
        } catch (...) {
            unlink(m_socketPath.c_str());
            ok = false;
        }
    }
    if (!ok) {
        if (m_listenFd >= 0)
            close(m_listenFd);
        if (m_stopFd >= 0)
            close(m_stopFd);
        m_listenFd = m_stopFd = -1;
        return false;
    }
    m_running = true;
    return true;
}

void CNamedPipeServerEngine::Stop()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    if (!m_running)
        return;
    m_stopping = true;
    const uint64_t one = 1;
    while (write(m_stopFd, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    m_listener.join();

    // Remove the name only while it is still the socket we bound.
    struct stat st{};
    if (lstat(m_socketPath.c_str(), &st) == 0 && st.st_ino == m_socketInode)
        unlink(m_socketPath.c_str());
    close(m_listenFd);
    m_listenFd = -1;

    std::list<std::unique_ptr<Client>> clients;
    {
        // Under the lock: a client thread that ends closes its own descriptor under it.
        std::lock_guard<std::mutex> lock(m_clientsLock);
        clients.swap(m_clients);
        // Clients see their connection closed now, even while their thread is still in the sink.
        for (auto& client : clients)
            if (client->fd >= 0)
                shutdown(client->fd, SHUT_RDWR);
    }
    for (auto& client : clients) {
        client->thread.join();
        if (client->fd >= 0)
            close(client->fd);
    }
    close(m_stopFd);
    m_stopFd = -1;
    m_stopping = false;
    m_running = false;
}

bool CNamedPipeServerEngine::WaitFor(int fd, short events)
{
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {m_stopFd, POLLIN, 0}};
        const int rc = poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[1].revents != 0)
            return false;
        if (fds[0].revents & events)
            return true;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            return false;
    }
}

void CNamedPipeServerEngine::ListenLoop()
{
    for (;;) {
        if (!WaitFor(m_listenFd, POLLIN))
            return;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of resources: let the pending connection wait instead of spinning on it.
                pollfd stop{m_stopFd, POLLIN, 0};
                if (poll(&stop, 1, 100) > 0)
                    return;
            }
            continue;
        }
        if (!PeerIsSameUser(fd) || !ConfigureRecordSocket(fd)) {
            close(fd);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_clientsLock);
        ReapFinishedClients();
        auto client = std::make_unique<Client>();
        client->fd = fd;
        ++m_clientCount;
        try {
            client->thread = std::thread(&CNamedPipeServerEngine::ServeClient, this, client.get());
        } catch (...) {
            --m_clientCount;
            close(fd);
            continue;
        }
        m_clients.push_back(std::move(client));
    }
}

void CNamedPipeServerEngine::ReapFinishedClients()
{
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            if ((*it)->fd >= 0)
                close((*it)->fd);
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
}

void CNamedPipeServerEngine::ServeClient(Client* client)
{
    const int fd = client->fd;
    std::vector<char> request(kReceiveBuffer);
    std::vector<char> response(sizeof(ComputeResponse));
    for (;;) {
        // Try first and wait only when there is nothing yet: one system call per message.
        const ssize_t received = recv(fd, request.data(), request.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR || (errno == EAGAIN && WaitFor(fd, POLLIN)))
                continue;
            break;
        }
        // 0 is a hang-up or an empty message; a longer message than the buffer arrived cut.
        // Neither is a record: the connection ends.
        if (received == 0 || static_cast<size_t>(received) > request.size() || m_stopping.load())
            break;

        std::fill(response.begin(), response.end(), '\0');
        int responseSize = 0;
        try {
            m_sink->ProcessData(request.data(), static_cast<int>(received), response.data(), &responseSize);
        } catch (...) {
            break;
        }
        // Nothing to answer (a record of the wrong size, or a sink that answered nothing): the
        // client learns it from the hang-up instead of waiting for an answer that never comes.
        if (responseSize <= 0 || responseSize > static_cast<int>(response.size()))
            break;
        // Stopping: the answer goes nowhere; the client sees the connection closed.
        if (m_stopping.load())
            break;
        bool sent = false;
        for (;;) {
            const ssize_t n = send(fd, response.data(), static_cast<size_t>(responseSize), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n == responseSize) {
                sent = true;
                break;
            }
            if (n < 0 && (errno == EINTR || (errno == EAGAIN && WaitFor(fd, POLLOUT))))
                continue;
            break;
        }
        if (!sent)
            break;
    }
    // The descriptor goes at once, not when the next client arrives.
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        close(fd);
        client->fd = -1;
    }
    --m_clientCount;
    client->done.store(true);
}
