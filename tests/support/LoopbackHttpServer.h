#pragma once
// A small HTTP server on 127.0.0.1 (a free port) for tests: add the routes on Routes(), then
// Start(); it stops when it goes. Tuned for web views, which keep idle connections open.

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Where the routes go; add them before Start.
    httplib::Server& Routes() { return m_Server; }
    // Binds and serves; returns once the server accepts. False when no port could be bound.
    bool Start();
    std::string Url(const std::string& path) const;
    int Port() const { return m_Port; }
    // Set once the server begins to stop: a response that streams forever ends on it.
    bool Stopping() const { return m_Stopping; }

private:
    httplib::Server m_Server;
    std::atomic<bool> m_Stopping{false};
    int m_Port = -1;
    std::thread m_Thread;
};
