// A loopback HTTP server that misbehaves on purpose, for tests of what a client does with a
// server that stalls, drips, sends too much or drops the connection in the middle of a request.
// One connection at a time, each read to the end of its request (unless told to reset), then
// answered as the plan says.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace hostile {

enum class Behaviour {
  Answer,      // the whole answer at once
  Stall,       // the head and the first half of the body, then silence until the client leaves
  Drip,        // the answer one byte every dripMillis
  ResetInSend  // read resetAfter bytes of the request, close our end, then reset the connection
};

// The answer: body = prefix + filler x fillerCount + suffix, so that huge bodies are streamed
// without being held in memory.
struct Plan {
  Behaviour behaviour = Behaviour::Answer;
  std::string contentType = "text/xml; charset=utf-8";
  std::string prefix;
  std::string filler;
  std::size_t fillerCount = 0;
  std::string suffix;
  std::size_t stallAfter = static_cast<std::size_t>(-1);  // body bytes before the stall; -1: half
  int dripMillis = 200;
  std::size_t resetAfter = 512;
};

class HostileServer {
 public:
  HostileServer() = default;
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  // Binds 127.0.0.1 on a free port and serves on a thread. False when it cannot bind.
  bool Start();
  void Stop();
  void SetPlan(const Plan& plan);

  int Port() const { return m_port; }
  std::string Url(const std::string& path = "/") const;
  // Connections accepted so far, and answer bytes written in all.
  int Connections() const { return m_connections.load(); }
  std::size_t BytesSent() const { return m_bytesSent.load(); }

 private:
  void Serve();
  void Handle(int fd);
  bool ReadRequest(int fd, std::size_t limit);
  bool Send(int fd, const char* data, std::size_t size);
  bool SendAnswer(int fd, const Plan& plan, std::size_t stopAfter, int dripMillis);
  bool WaitUntilClientLeaves(int fd);
  bool Stopping() const { return m_stop.load(); }

  int m_listen = -1;
  int m_wake[2] = {-1, -1};
  int m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::atomic<std::size_t> m_bytesSent{0};
  std::mutex m_mutex;
  Plan m_plan;
};

}  // namespace hostile
