/*
 * Turns SOAP bodies into complete HTTP answers ahead of time and plays them back over loopback,
 * one request per connection. Start binds the socket and launches a thread in Serve, which accepts
 * a connection, has ServeConnection read the request and send the stored bytes, then closes it.
 * The answers are read on that thread without a lock, so they must be set before Start or after
 * Stop. Stop, also run by the destructor, wakes and joins the thread; the stop flag and the served
 * count are atomic because both sides use them.
 */
#include "bench/road/BenchResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Content-Length counts bytes, and Connection: close tells the client not to send a second request
// on this connection.
std::string HttpAnswer(const char* status, const std::string& body) {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The value of a header in the head (which ends with CRLF CRLF), or empty.
std::string HeaderValue(const std::string& head, const char* name) {
    const size_t length = std::strlen(name);
    // Starting at the first CRLF skips the request line. The bound ends the walk at the blank line
    // that closes the head.
    for (size_t line = head.find("\r\n"); line != std::string::npos && line + 2 < head.size();
         line = head.find("\r\n", line + 2)) {
        const size_t start = line + 2;
        // The colon must follow the name directly, so a longer header that merely begins with it
        // does not match. For "Content-Length: 12" the name is 14 characters, the colon is at
        // start + 14, and "12" is returned.
        if (head.size() > start + length && head[start + length] == ':' &&
            strncasecmp(head.c_str() + start, name, length) == 0) {
            size_t value = start + length + 1;
            while (value < head.size() && head[value] == ' ') ++value;
            return head.substr(value, head.find("\r\n", value) - value);
        }
    }
    return {};
}

// The local name of the first element inside the SOAP Body.
std::string OperationOf(const char* body, size_t size) {
    // Looks at no more than the first 4,096 bytes, so a large payload costs nothing here. An
    // operation that starts later yields an empty name and gets the refusal.
    const std::string_view text(body, size < 4096 ? size : 4096);
    size_t at = text.find("Body");
    if (at == std::string_view::npos) return {};
    at = text.find('<', at);
    if (at == std::string_view::npos) return {};
    // In "<soap:Body><ns1:run id=" the name ends at the space, giving "ns1:run" and then "run". An
    // empty Body is followed by "</", which gives an empty name.
    size_t end = text.find_first_of(" />", at);
    if (end == std::string_view::npos) return {};
    std::string_view name = text.substr(at + 1, end - at - 1);
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return std::string(name);
}

// Receives straight into the buffer's end: no copy beyond the kernel's.
bool ReadMore(int fd, std::string& buffer) {
    const size_t used = buffer.size();
    buffer.resize(used + 65536);
    const ssize_t n = recv(fd, buffer.data() + used, 65536, 0);
    // Cuts the buffer back to what arrived: 100 bytes held and 1,460 received leave 1,560. On end
    // of stream or an error the old length returns. Growing may move the storage, so pointers into
    // the buffer do not survive a call.
    buffer.resize(used + (n > 0 ? static_cast<size_t>(n) : 0));
    return n > 0;
}

}  // namespace

BenchResponder::~BenchResponder() { Stop(); }

void BenchResponder::SetAnswer(const std::string& operation, const std::string& soapBody) {
    m_answers[operation] = HttpAnswer("200 OK", soapBody);
}

bool BenchResponder::Start() {
    m_refusal = HttpAnswer("500 Internal Server Error", "<unknown/>");
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return false;
    const int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left 0, so bind picks a free one and getsockname reads it back. The socket
    // listens before Start returns, so an early client waits in the queue instead of being
    // refused.
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listenFd, 64) != 0 || getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&BenchResponder::Serve, this);
    return true;
}

void BenchResponder::Stop() {
    if (m_listenFd < 0) return;
    // Set before the shutdown: otherwise Serve would see accept fail with the flag still down and
    // try again.
    m_stopping = true;
    shutdown(m_listenFd, SHUT_RDWR);  // wakes accept
    m_thread.join();
    close(m_listenFd);
    m_listenFd = -1;
    m_stopping = false;
}

void BenchResponder::Serve() {
    std::string buffer;
    // One buffer serves every connection, as clear() keeps its capacity. A 61,440-byte payload is
    // 81,920 characters in base64, so such a request fits without reallocation.
    buffer.reserve(256 * 1024);
    while (!m_stopping) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping) return;
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (ServeConnection(fd, buffer)) ++m_served;
        close(fd);
    }
}

// Reads one whole request (Content-Length or chunked) and writes the prepared answer.
bool BenchResponder::ServeConnection(int fd, std::string& buffer) {
    buffer.clear();
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > 65536 || !ReadMore(fd, buffer)) return false;
    }
    headEnd += 4;
    const std::string head = buffer.substr(0, headEnd);
    std::string chunked;  // a chunked body, put together
    const char* body = nullptr;
    size_t bodySize = 0;
    const std::string lengthText = HeaderValue(head, "Content-Length");
    if (!lengthText.empty()) {
        const size_t length = std::strtoul(lengthText.c_str(), nullptr, 10);
        while (buffer.size() < headEnd + length) {
            if (!ReadMore(fd, buffer)) return false;
        }
        // Taken only after the last ReadMore, which could have moved the buffer.
        body = buffer.data() + headEnd;
        bodySize = length;
    } else if (strncasecmp(HeaderValue(head, "Transfer-Encoding").c_str(), "chunked", 7) == 0) {
        size_t at = headEnd;
        for (;;) {
            size_t lineEnd;
            while ((lineEnd = buffer.find("\r\n", at)) == std::string::npos) {
                if (!ReadMore(fd, buffer)) return false;
            }
            // The size is hexadecimal, and strtoul stops at the CR. For "5\r\nhello\r\n" lineEnd
            // is 1, so 1 + 2 + 5 + 2 = 10 bytes are awaited, "hello" is taken from offset 3, and
            // the next chunk starts at 10.
            const size_t size = std::strtoul(buffer.c_str() + at, nullptr, 16);
            while (buffer.size() < lineEnd + 2 + size + 2) {
                if (!ReadMore(fd, buffer)) return false;
            }
            if (size == 0) break;
            chunked.append(buffer, lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
        body = chunked.data();
        bodySize = chunked.size();
    } else {
        return false;
    }
    const auto answer = m_answers.find(OperationOf(body, bodySize));
    // A reference, so no answer is copied per request.
    const std::string& out = answer == m_answers.end() ? m_refusal : answer->second;
    for (size_t sent = 0; sent < out.size();) {
        const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    // A refusal is sent in full but returns false, so Served() counts matched operations alone.
    return answer != m_answers.end();
}
