#pragma once
// The bridge's end of the pipe: one connection, whole messages each way.

#include "common/interfaces/NamedPipeEngine.h"

#include <memory>
#include <mutex>

class CNamedPipeClientEngine final : public INamedPipeClientEngine {
public:
    CNamedPipeClientEngine() = default;
    ~CNamedPipeClientEngine();
    CNamedPipeClientEngine(const CNamedPipeClientEngine&) = delete;
    CNamedPipeClientEngine& operator=(const CNamedPipeClientEngine&) = delete;

    bool IsValid() override;
    bool Release() override;
    void* QueryInterface(const GUID& iid, DWORD version) override;

    bool Connect(const char* pipeName) override;
    void Close() override;
    bool Read(void* buffer, DWORD size, DWORD* bytesRead, void* reserved) override;
    bool Write(const void* buffer, DWORD size, DWORD* bytesWritten, void* reserved) override;
    bool IsConnected() override;
    bool SetMode(DWORD readMode, DWORD blocking) override;

private:
    // The socket closes when the last user lets go of it, so Close on one thread never pulls
    // the descriptor from under a read on another.
    struct Connection {
        int fd;
        ~Connection();
    };

    std::shared_ptr<Connection> Current();

    std::mutex m_lock;
    std::shared_ptr<Connection> m_connection;
};
