#pragma once
// The hall's end of the pipe: a listener thread and one thread per client; every message a
// client writes goes to the sink, and the sink's answer goes back on the same connection.

#include "common/interfaces/NamedPipeEngine.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

class CNamedPipeServerEngine final : public INamedPipeServerEngine {
public:
    CNamedPipeServerEngine() = default;
    ~CNamedPipeServerEngine();
    CNamedPipeServerEngine(const CNamedPipeServerEngine&) = delete;
    CNamedPipeServerEngine& operator=(const CNamedPipeServerEngine&) = delete;

    bool IsValid() override;
    bool Release() override;
    void* QueryInterface(const GUID& iid, DWORD version) override;

    bool SetSink(IDataProcessSink* sink) override;
    bool Start(DWORD reserved) override;
    void Stop() override;
    int GetClientCount() override;

private:
    struct Client {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void ListenLoop();
    void ServeClient(Client* client);
    // Waits until fd has the events or the server stops; false on stop or a hang-up.
    bool WaitFor(int fd, short events);
    void ReapFinishedClients();  // with m_clientsLock held
    bool ClaimSocketPath();

    std::mutex m_controlLock;  // Start and Stop, one at a time
    IDataProcessSink* m_sink = nullptr;
    bool m_running = false;
    std::string m_socketPath;
    ino_t m_socketInode = 0;
    int m_listenFd = -1;
    int m_stopFd = -1;  // readable once Stop began
    std::atomic<bool> m_stopping{false};
    std::thread m_listener;

    std::mutex m_clientsLock;
    std::list<std::unique_ptr<Client>> m_clients;
    std::atomic<int> m_clientCount{0};
};
