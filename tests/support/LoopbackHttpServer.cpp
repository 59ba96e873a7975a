/*
 * Runs an httplib server on a thread of its own, from a Start() that waits until it is running to
 * a destructor that stops and joins it.
 */
#include "LoopbackHttpServer.h"

#include <chrono>

LoopbackHttpServer::LoopbackHttpServer() {
    // The browser keeps idle connections open; they must not hold up the server's stop.
    m_Server.set_keep_alive_max_count(1);
    // 0 seconds and 200000 microseconds: a silent connection is given up after 200 ms.
    m_Server.set_read_timeout(0, 200000);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Set before the join, which would otherwise wait for a handler that streams until Stopping().
    m_Stopping = true;
    m_Server.stop();
    if (m_Thread.joinable()) m_Thread.join();
}

bool LoopbackHttpServer::Start() {
    // A second call keeps the running server and its port.
    if (m_Thread.joinable()) return true;
    m_Port = m_Server.bind_to_any_port("127.0.0.1");
    if (m_Port < 0) return false;
    m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
    while (!m_Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}
