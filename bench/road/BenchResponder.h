#pragma once
// A loopback HTTP server for benchmarks that costs next to nothing: it answers each SOAP request
// with a whole HTTP answer prepared in memory beforehand, chosen by the operation's element name
// (a plain scan for the first element inside the Body; no XML is parsed). One thread serves one
// connection after another, which is all a client that makes one call at a time needs.

#include <atomic>
#include <map>
#include <string>
#include <thread>

class BenchResponder {
public:
    BenchResponder() = default;
    ~BenchResponder();
    BenchResponder(const BenchResponder&) = delete;
    BenchResponder& operator=(const BenchResponder&) = delete;

    // The SOAP body to answer `operation` (the request's element name without its prefix) with.
    void SetAnswer(const std::string& operation, const std::string& soapBody);
    // Listens on 127.0.0.1 on a free port; false when no socket could be bound.
    bool Start();
    void Stop();
    int Port() const { return m_port; }
    long long Served() const { return m_served.load(); }

private:
    void Serve();
    bool ServeConnection(int fd, std::string& buffer);

    std::map<std::string, std::string> m_answers;  // operation -> whole HTTP answer
    std::string m_refusal;                         // answer to anything else
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<long long> m_served{0};
    std::thread m_thread;
};
