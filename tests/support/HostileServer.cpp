/*
 * Serves planned HTTP answers on a loopback socket from one background thread: accept, copy the
 * plan, read the request, then answer, stall, drip or reset. The test shares the plan with that
 * thread under a mutex, and the counters and stop flag are atomic. A pipe ends the waits in poll:
 * Stop() writes one byte that is not read back, so every later poll on the pipe returns at once
 * too.
 */
#include "tests/support/HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace hostile {

HostileServer::~HostileServer() { Stop(); }

bool HostileServer::Start() {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return false;
  int one = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // A small receive window keeps a client's large request in the middle of its send when the
  // server resets the connection.
  int window = 4096;
  // Accepted sockets inherit this size, and it has to be set before listen() to limit the window
  // they offer.
  setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 here, so bind() picks a free one and getsockname() writes it back into
  // address.
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listen, 16) != 0 ||
      getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(m_wake, O_CLOEXEC) != 0) {
    // Closes whatever was opened before the failing step; the thread does not exist yet.
    Stop();
    return false;
  }
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { Serve(); });
  return true;
}

// The order matters: wake the thread, join it, and only then close the descriptors it polls.
// Setting them to -1 lets the destructor call this again after an explicit Stop().
void HostileServer::Stop() {
  m_stop = true;
  if (m_wake[1] >= 0) {
    char byte = 0;
    (void)!write(m_wake[1], &byte, 1);
  }
  if (m_thread.joinable()) m_thread.join();
  for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void HostileServer::SetPlan(const Plan& plan) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_plan = plan;
}

std::string HostileServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HostileServer::Serve() {
  while (!Stopping()) {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before accept4(), which would block if only the pipe had become ready.
    if (fds[1].revents) return;
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++m_connections;
    Handle(fd);
    close(fd);
  }
}

void HostileServer::Handle(int fd) {
  Plan plan;
  {
    // The lock covers the copy alone, so SetPlan() need not wait for a long stall or drip; a new
    // plan applies from the next connection handled.
    std::lock_guard<std::mutex> lock(m_mutex);
    plan = m_plan;
  }
  if (plan.behaviour == Behaviour::ResetInSend) {
    // The result is ignored: the reset follows even if the client sent fewer than resetAfter
    // bytes.
    ReadRequest(fd, plan.resetAfter);
    // Our end first (FIN), then the reset while the client is still sending: the client's next
    // write meets a connection closed both ways (EPIPE).
    shutdown(fd, SHUT_WR);
    pollfd wake{m_wake[0], POLLIN, 0};
    // Gives the client up to 100 ms to receive the FIN; Stop() cuts the wait short.
    poll(&wake, 1, 100);
    linger hard{1, 0};  // close with RST, not FIN
    // Takes effect when Serve() closes the descriptor after this returns.
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    return;
  }
  if (!ReadRequest(fd, static_cast<std::size_t>(-1))) return;
  // A prefix of 10 bytes, 1000 fillers of 4 and a suffix of 6 give 4016. The head names this full
  // length even for a stall, so the client knows that more is due.
  const std::size_t total = plan.prefix.size() + plan.filler.size() * plan.fillerCount + plan.suffix.size();
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + plan.contentType +
                     "\r\nContent-Length: " + std::to_string(total) + "\r\nConnection: close\r\n\r\n";
  switch (plan.behaviour) {
    case Behaviour::Answer:
      if (Send(fd, head.data(), head.size())) SendAnswer(fd, plan, total, 0);
      break;
    case Behaviour::Stall: {
      // With a total of 4016, the default cuts at 2008; a stallAfter of 5000 is clamped to 4016,
      // which sends the whole body and then keeps the connection open.
      std::size_t cut = plan.stallAfter == static_cast<std::size_t>(-1) ? total / 2 : std::min(plan.stallAfter, total);
      if (Send(fd, head.data(), head.size()) && SendAnswer(fd, plan, cut, 0)) WaitUntilClientLeaves(fd);
      break;
    }
    case Behaviour::Drip:
      if (Send(fd, head.data(), head.size())) SendAnswer(fd, plan, total, plan.dripMillis);
      break;
    case Behaviour::ResetInSend:
      break;
  }
}

// The head, then as many body bytes as Content-Length names; at most `limit` bytes in all.
bool HostileServer::ReadRequest(int fd, std::size_t limit) {
  std::string request;
  // The largest value stands for "not known yet" until the blank line after the headers has
  // arrived.
  std::size_t wanted = static_cast<std::size_t>(-1);
  char chunk[16384];
  while (request.size() < wanted && request.size() < limit) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // Ten seconds without a byte counts as failure, as does a stop.
    if (poll(fds, 2, 10000) <= 0 || fds[1].revents) return false;
    // Never takes more than the limit from the socket: with a limit of 512, the rest of the
    // request stays unread.
    std::size_t room = std::min(sizeof chunk, limit - request.size());
    ssize_t n = recv(fd, chunk, room, 0);
    if (n <= 0) return false;
    request.append(chunk, static_cast<std::size_t>(n));
    if (wanted == static_cast<std::size_t>(-1)) {
      std::size_t end = request.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      std::size_t length = 0;
      // Walks the head line by line. The last header's line break is the one at `end`, so `at`
      // moves past it and the loop finishes. Without a Content-Length the body counts as empty.
      for (std::size_t at = 0; at < end;) {
        std::size_t eol = request.find("\r\n", at);
        if (strncasecmp(request.c_str() + at, "Content-Length:", 15) == 0)
          length = std::strtoul(request.c_str() + at + 15, nullptr, 10);
        at = eol + 2;
      }
      // With the blank line found at 100 and a Content-Length of 20, 124 bytes are wanted; body
      // bytes that came along with the head already count.
      wanted = end + 4 + length;
    }
  }
  return true;
}

bool HostileServer::Send(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    if (Stopping()) return false;
    // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error instead of a SIGPIPE that would end the test program.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;  // the client has gone
    }
    m_bytesSent += static_cast<std::size_t>(n);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The body's first `stopAfter` bytes; with dripMillis, one byte at a time.
bool HostileServer::SendAnswer(int fd, const Plan& plan, std::size_t stopAfter, int dripMillis) {
  // Shared by all the parts: with stopAfter 2008 and the sizes 10 and 4, the prefix leaves 1998,
  // which is 499 whole fillers and 2 bytes of the next, and nothing of the suffix.
  std::size_t left = stopAfter;
  auto part = [&](const std::string& text) {
    std::size_t n = std::min(left, text.size());
    left -= n;
    if (dripMillis <= 0) return Send(fd, text.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      // The poll is also the timer: only a timeout (0) means that the next byte is due.
      if (poll(fds, 2, dripMillis) != 0) return false;  // the client closed, or we stop
      if (!Send(fd, text.data() + i, 1)) return false;
    }
    return true;
  };
  if (!part(plan.prefix)) return false;
  for (std::size_t i = 0; i < plan.fillerCount && left > 0; ++i)
    if (!part(plan.filler)) return false;
  return part(plan.suffix);
}

// Holds the connection open, silent, until the client closes it or the server stops.
bool HostileServer::WaitUntilClientLeaves(int fd) {
  char sink[4096];
  while (!Stopping()) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return false;
    if (fds[1].revents) return false;
    // Anything more the client sends is thrown away; 0 is its close, a negative result a broken
    // connection.
    if (fds[0].revents && recv(fd, sink, sizeof sink, 0) <= 0) return true;
  }
  return false;
}

}  // namespace hostile
