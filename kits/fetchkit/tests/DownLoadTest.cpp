/*
 * Exercises CDownLoad over real loopback sockets: whole and empty files, failures, stops, restarts
 * and destruction from callbacks, and a proxy with a login. Site serves the files and AuthProxy
 * relays to it from its own threads, while the test thread pumps the Qt event loop through WaitFor
 * and Settle so that the downloader can make progress. Sink records its callbacks as short texts,
 * and the tests compare that list with the expected order. Settle after an end gives a stray extra
 * callback time to show up.
 */
#include "kits/fetchkit/DownLoad.h"

#include "common/interfaces/DownLoadSink.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// No exec() runs in these tests, so the event loop turns only inside this helper. The condition is
// tested before the clock, so one that is already met succeeds even with ms at 0; a false return
// means that time ran out.
bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Lets the event loop run for a while, for callbacks that must not come.
void Settle(int ms) {
    WaitFor([] { return false; }, ms);
}

// Keeps one QCoreApplication alive around the tests, because Qt's event loop and network classes
// need it; TearDown destroys it before static objects go.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Static because QCoreApplication refers to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "fetchkit_tests";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_App.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_App;
};
// The initializer registers the environment before main runs the tests; googletest then owns and
// deletes the object.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Adding i / 251 makes neighbouring 256-byte stretches differ, so lost or swapped blocks show up.
// Byte 0 is 0, byte 1 is 7, and byte 256 is (1792 + 1) & 0xFF = 1, where i * 7 alone would give 0
// again.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

// The file server.
class Site {
public:
    // 200000 bytes need at least seven blocks of 32768, so the download is certain to be split.
    Site() : file(Pattern(200000)) {
        httplib::Server& routes = m_Server.Routes();
        routes.Get("/files/setup.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(file, "application/octet-stream");
        });
        routes.Get("/cfg/ver.ini", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[version]\nAppConfigVer=abc\n", "text/plain");
        });
        routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        // Trickles data for a long while, until the client goes away.
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Chunked content has no announced length. 4 MiB in blocks of 4096 with 10 ms before
            // each takes over ten seconds, long enough to be stopped in the middle.
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                if (m_Server.Stopping() || offset >= 4 * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::string block(4096, 'x');
                return sink.write(block.data(), block.size());
            });
        });
        EXPECT_TRUE(m_Server.Start());
    }
    std::string Url(const std::string& path) const { return m_Server.Url(path); }

    // Declared before the server, so it is built first and destroyed after the server that hands
    // it out.
    const std::string file;

private:
    LoopbackHttpServer m_Server;
};

// Encodes three bytes as four characters of six bits: "Man" is 0x4D616E, whose groups 19, 22, 5
// and 46 give TWFu. One byte left over gives two characters and two equal signs (M becomes TQ==),
// two bytes give three and one (Ma becomes TWE=).
std::string Base64(const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// A loopback HTTP proxy that wants a Basic login and forwards to loopback servers only.
class AuthProxy {
public:
    // Port 0 in the bind lets the system choose a free port, which getsockname then reads back.
    // The accept thread starts last, when the socket, the port and the other members are ready.
    AuthProxy(const std::string& user, const std::string& password)
        : m_Expected("Basic " + Base64(user + ":" + password)) {
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_Listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_Port = ntohs(addr.sin_port);
        m_Accept = std::thread([this] { AcceptLoop(); });
    }
    // The accept loop is joined first, so that no worker can be added while the list is being
    // joined. Workers waiting for a request notice m_Stop within about 100 ms.
    ~AuthProxy() {
        m_Stop = true;
        m_Accept.join();
        ::close(m_Listen);
        std::lock_guard lock(m_Mutex);
        for (auto& worker : m_Workers) worker.join();
    }
    unsigned short Port() const { return static_cast<unsigned short>(m_Port); }
    int Forwarded() const { return m_Forwarded; }
    int Challenged() const { return m_Challenged; }

private:
    void AcceptLoop() {
        while (!m_Stop) {
            pollfd p{m_Listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard lock(m_Mutex);
            m_Workers.emplace_back([this, client] { Serve(client); });
        }
    }
    // Reads one byte at a time to stop exactly after the blank line, leaving a following request
    // on the same connection in the socket. False means a stop, an error or a closed connection.
    bool ReadRequest(int fd, std::string& head) {
        head.clear();
        char ch;
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (m_Stop || ::poll(&p, 1, 100) < 0) return false;
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            if (::recv(fd, &ch, 1, 0) != 1) return false;
            head += ch;
        }
        return true;
    }
    // Goes on after partial sends; MSG_NOSIGNAL turns a vanished client into an error instead of a
    // SIGPIPE that would kill the test process.
    static void SendAll(int fd, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // A request without the right login is challenged and the connection stays open for another
    // try; the first accepted request is forwarded and the connection then closes.
    void Serve(int client) {
        std::string head;
        while (ReadRequest(client, head)) {
            std::string auth;
            std::size_t at = head.find("\r\nProxy-Authorization: ");
            if (at != std::string::npos) {
                // 23 is the length of the searched text, with its line break and trailing space,
                // so at lands on the value.
                at += 23;
                auth = head.substr(at, head.find("\r\n", at) - at);
            }
            if (auth != m_Expected) {
                ++m_Challenged;
                SendAll(client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                                "Content-Length: 0\r\n\r\n");
                continue;
            }
            // "GET http://127.0.0.1:port/path HTTP/1.1"
            std::string line = head.substr(0, head.find("\r\n"));
            std::string target = line.substr(line.find(' ') + 1);
            target = target.substr(0, target.find(' '));
            const std::string prefix = "http://127.0.0.1:";
            if (target.rfind(prefix, 0) != 0) break;  // loopback only
            // Split at the first slash: 8080/cfg/ver.ini gives port 8080 and path /cfg/ver.ini.
            std::string rest = target.substr(prefix.size());
            int port = std::stoi(rest.substr(0, rest.find('/')));
            std::string path = rest.substr(rest.find('/'));
            ++m_Forwarded;
            Forward(client, port, path);
            break;
        }
        ::close(client);
    }
    // Sends a new plain GET instead of the client's headers, so the proxy login never reaches the
    // origin. Connection: close makes the origin end its answer by closing, which is how the
    // receive loop knows that it is complete. If the connect fails, nothing is sent and the client
    // just sees its connection close.
    void Forward(int client, int port, const std::string& path) {
        int origin = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(origin, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            SendAll(origin, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            char buffer[16384];
            ssize_t n;
            while ((n = ::recv(origin, buffer, sizeof buffer, 0)) > 0) SendAll(client, std::string(buffer, n));
        }
        ::close(origin);
    }

    std::string m_Expected;
    int m_Listen = -1;
    int m_Port = 0;
    // Atomics, since the test thread and the proxy's threads share them without a lock.
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Forwarded{0};
    std::atomic<int> m_Challenged{0};
    std::thread m_Accept;
    std::mutex m_Mutex;
    std::vector<std::thread> m_Workers;
};

// A sink that writes down what it is told, and on which thread.
class Sink : public IDownLoadSink {
public:
    std::vector<std::string> events;
    std::string data;
    std::string remoteName;
    DWORD announced = 0;
    std::size_t largestBlock = 0;
    bool offThread = false;
    // Optional hooks run inside the callbacks. The results of onBegin and onData go back to the
    // transfer, where false stops it; when unset they count as true.
    std::function<bool()> onBegin, onData;
    std::function<void()> onEnd;

    // Both kinds of end count, so a value above 1 would reveal a transfer that ended twice.
    int Ends() const {
        int n = 0;
        for (const auto& e : events) n += e == "finished" || e.rfind("error", 0) == 0;
        return n;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : events) n += e == what;
        return n;
    }

    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID& iid, DWORD version) override {
        if (InterfaceMatches(iid, version, IID_IDownLoadSink, VER_IDownLoadSink) ||
            InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) {
            return static_cast<IDownLoadSink*>(this);
        }
        return nullptr;
    }
    bool OnDownLoadError(int code) override {
        Note("error " + std::to_string(code));
        if (onEnd) onEnd();
        return true;
    }
    bool OnDownLoadStatus(int status) override {
        Note(status == 2 ? "finished" : "status " + std::to_string(status));
        if (status == 2 && onEnd) onEnd();
        return true;
    }
    bool OnDataArrived(const void* bytes, WORD size) override {
        // Runs of blocks become one entry, so the expected list does not depend on how the network
        // cuts the data.
        if (events.empty() || events.back() != "data") Note("data");
        data.append(static_cast<const char*>(bytes), size);
        largestBlock = std::max<std::size_t>(largestBlock, size);
        return onData ? onData() : true;
    }
    bool OnDownLoadBegin(DWORD size, DWORD, const char* name) override {
        Note("begin");
        announced = size;
        // Copied, because the transfer's buffer for the name is gone once EnsureBegun returns.
        remoteName = name;
        return onBegin ? onBegin() : true;
    }

private:
    void Note(const std::string& what) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) offThread = true;
        events.push_back(what);
    }
};

int RefusedPort() {
    // A port that was just free: nobody listens on it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

const std::vector<std::string> kWholeTransfer = {"begin", "status 1", "data", "finished"};

}  // namespace

TEST(DownLoad, WholeFileArrivesInOrderOnTheGuiThread) {
    Site site;
    Sink sink;
    CDownLoad download;
    ASSERT_TRUE(download.PerformDownLoad(site.Url("/files/setup.bin").c_str(), &sink));
    EXPECT_FALSE(download.PerformDownLoad(site.Url("/files/setup.bin").c_str(), &sink));  // one at a time
    ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; }));
    Settle(100);
    EXPECT_EQ(sink.events, kWholeTransfer);
    // Compared outside EXPECT_EQ so that a failure prints the size instead of 200000 raw bytes.
    EXPECT_TRUE(sink.data == site.file) << sink.data.size();
    EXPECT_EQ(sink.announced, site.file.size());
    EXPECT_EQ(sink.remoteName, "/files/setup.bin");
    EXPECT_LE(sink.largestBlock, 65535u);
    EXPECT_FALSE(sink.offThread);
    EXPECT_FALSE(download.CloseDownLoad());  // nothing left to stop
}

// Rejected addresses return false and still report their error later through the event loop, so
// each case waits for an end whatever started says. No begin may be seen, even for the 404, where
// the server did answer.
TEST(DownLoad, FailuresEndWithOneErrorAndNoData) {
    Site site;
    struct Case {
        std::string url;
        int code;
        bool started;
    };
    const Case cases[] = {
        {site.Url("/missing"), 404, true},
        {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/file.bin", DOWNLOAD_ERROR_CONNECT, true},
        {"ftp://127.0.0.1/file.bin", DOWNLOAD_ERROR_BAD_URL, false},
        {"not an address", DOWNLOAD_ERROR_BAD_URL, false},
        {"", DOWNLOAD_ERROR_BAD_URL, false},
    };
    for (const Case& c : cases) {
        Sink sink;
        CDownLoad download;
        EXPECT_EQ(download.PerformDownLoad(c.url.c_str(), &sink), c.started) << c.url;
        ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; })) << c.url;
        Settle(100);
        EXPECT_EQ(sink.events, std::vector<std::string>{"error " + std::to_string(c.code)}) << c.url;
        // The object is free for the next transfer.
        Sink next;
        ASSERT_TRUE(download.PerformDownLoad(site.Url("/cfg/ver.ini").c_str(), &next));
        ASSERT_TRUE(WaitFor([&] { return next.Ends() > 0; }));
        EXPECT_EQ(next.Count("finished"), 1);
    }
}

// With no body there is no data to signal, so begin and status 1 come from OnFinished, and
// DeliverData finds nothing to hand over.
TEST(DownLoad, EmptyFileStillBeginsAndFinishes) {
    Site site;
    Sink sink;
    CDownLoad download;
    ASSERT_TRUE(download.PerformDownLoad(site.Url("/empty").c_str(), &sink));
    ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; }));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"begin", "status 1", "finished"}));
}

TEST(DownLoad, SinkWithoutTheInterfaceIsRefused) {
    class Other : public IUnknownEx {
    public:
        bool IsValid() override { return true; }
        bool Release() override { return true; }
        void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    } other;
    CDownLoad download;
    EXPECT_FALSE(download.PerformDownLoad("http://127.0.0.1:1/x", &other));
    EXPECT_FALSE(download.PerformDownLoad("http://127.0.0.1:1/x", nullptr));
    EXPECT_FALSE(download.CloseDownLoad());
}

TEST(DownLoad, CloseInTheMiddleStopsEveryCallback) {
    Site site;
    Sink sink;
    CDownLoad download;
    ASSERT_TRUE(download.PerformDownLoad(site.Url("/slow").c_str(), &sink));
    ASSERT_TRUE(WaitFor([&] { return sink.data.size() >= 8192; }));
    EXPECT_TRUE(download.CloseDownLoad());
    // Taken right after the close: these numbers must not move during the wait, and there must be
    // no end either.
    std::size_t received = sink.data.size();
    std::size_t events = sink.events.size();
    Settle(500);
    EXPECT_EQ(sink.data.size(), received);
    EXPECT_EQ(sink.events.size(), events);
    EXPECT_EQ(sink.Ends(), 0);
    // And the object takes the next one.
    Sink next;
    ASSERT_TRUE(download.PerformDownLoad(site.Url("/cfg/ver.ini").c_str(), &next));
    ASSERT_TRUE(WaitFor([&] { return next.Ends() > 0; }));
    EXPECT_EQ(next.events, kWholeTransfer);
}

TEST(DownLoad, SinkThatStopsInsideACallbackGetsOneErrorEnd) {
    Site site;
    {
        // Closing from the begin callback (the target file could not be made).
        Sink sink;
        CDownLoad download;
        // Closing and returning false are two requests to stop, yet only one error may come.
        // Status 1 is missing from the list since EnsureBegun gives up after the first refused
        // call.
        sink.onBegin = [&] {
            download.CloseDownLoad();
            return false;
        };
        ASSERT_TRUE(download.PerformDownLoad(site.Url("/files/setup.bin").c_str(), &sink));
        ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; }));
        Settle(200);
        EXPECT_EQ(sink.events, (std::vector<std::string>{"begin", "error " + std::to_string(DOWNLOAD_ERROR_CANCELLED)}));
    }
    {
        // A false result from a data block.
        Sink sink;
        CDownLoad download;
        sink.onData = [] { return false; };
        ASSERT_TRUE(download.PerformDownLoad(site.Url("/files/setup.bin").c_str(), &sink));
        ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; }));
        Settle(200);
        EXPECT_EQ(sink.events,
                  (std::vector<std::string>{"begin", "status 1", "data", "error " + std::to_string(DOWNLOAD_ERROR_CANCELLED)}));
    }
}

TEST(DownLoad, NextTransferCanStartFromTheEndCallback) {
    // The configuration refresh fetches its second file from the first one's end.
    Site site;
    Sink sink;
    CDownLoad download;
    int ends = 0;
    sink.onEnd = [&] {
        // Only the first end starts another transfer, otherwise the sink would restart forever.
        // The start succeeds because End frees the owner before it calls the sink.
        if (++ends == 1) {
            EXPECT_TRUE(download.PerformDownLoad(site.Url("/files/setup.bin").c_str(), &sink));
        }
    };
    ASSERT_TRUE(download.PerformDownLoad(site.Url("/cfg/ver.ini").c_str(), &sink));
    ASSERT_TRUE(WaitFor([&] { return ends == 2; }));
    Settle(100);
    std::vector<std::string> twice = kWholeTransfer;
    twice.insert(twice.end(), kWholeTransfer.begin(), kWholeTransfer.end());
    EXPECT_EQ(sink.events, twice);
    EXPECT_EQ(sink.remoteName, "/files/setup.bin");
}

TEST(DownLoad, DownloaderDestroyedFromItsOwnCallback) {
    Site site;
    {
        // In the middle of the data: nothing follows.
        Sink sink;
        auto download = std::make_unique<CDownLoad>();
        // The downloader goes away while Call is still on the stack. Returning true must not bring
        // the transfer back: Call sees that it was abandoned and stops.
        sink.onData = [&] {
            download.reset();
            return true;
        };
        ASSERT_TRUE(download->PerformDownLoad(site.Url("/slow").c_str(), &sink));
        ASSERT_TRUE(WaitFor([&] { return !download; }));
        std::size_t events = sink.events.size();
        Settle(300);
        EXPECT_EQ(sink.events.size(), events);
        EXPECT_EQ(sink.Ends(), 0);
    }
    {
        // From the end callback, as a finished row may be dropped.
        Sink sink;
        auto download = std::make_unique<CDownLoad>();
        // By now End has let go of its owner, so destroying the downloader leaves the transfer to
        // delete itself later.
        sink.onEnd = [&] { download.reset(); };
        ASSERT_TRUE(download->PerformDownLoad(site.Url("/cfg/ver.ini").c_str(), &sink));
        ASSERT_TRUE(WaitFor([&] { return !download; }));
        Settle(100);
        EXPECT_EQ(sink.events, kWholeTransfer);
    }
}

TEST(DownLoad, ThroughAProxyThatWantsALogin) {
    Site site;
    AuthProxy proxy("engineer", "pa:ss word");
    {
        Sink sink;
        CDownLoad download;
        download.SetProxyInfo("127.0.0.1", proxy.Port(), "engineer", "pa:ss word");
        ASSERT_TRUE(download.PerformDownLoad(site.Url("/files/setup.bin").c_str(), &sink));
        ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; }));
        EXPECT_EQ(sink.events, kWholeTransfer);
        EXPECT_TRUE(sink.data == site.file) << sink.data.size();
        EXPECT_EQ(proxy.Forwarded(), 1);
    }
    {
        Sink sink;
        CDownLoad download;
        download.SetProxyInfo("127.0.0.1", proxy.Port(), "engineer", "wrong");
        ASSERT_TRUE(download.PerformDownLoad(site.Url("/files/setup.bin").c_str(), &sink));
        ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; }));
        Settle(100);
        // The refused login must come out as the proxy code, not as a plain HTTP status of 407.
        EXPECT_EQ(sink.events, std::vector<std::string>{"error " + std::to_string(DOWNLOAD_ERROR_PROXY)});
        // The count is shared with the block above, so still 1 means that the wrong login got
        // nothing through.
        EXPECT_EQ(proxy.Forwarded(), 1);
        EXPECT_GE(proxy.Challenged(), 1);
    }
    {
        // An empty host goes direct again.
        Sink sink;
        CDownLoad download;
        download.SetProxyInfo("127.0.0.1", proxy.Port(), "engineer", "wrong");
        // The later call replaces the bad proxy settings; an unchanged forward count shows that
        // the proxy was bypassed.
        download.SetProxyInfo("", 0, "", "");
        ASSERT_TRUE(download.PerformDownLoad(site.Url("/cfg/ver.ini").c_str(), &sink));
        ASSERT_TRUE(WaitFor([&] { return sink.Ends() > 0; }));
        EXPECT_EQ(sink.Count("finished"), 1);
        EXPECT_EQ(proxy.Forwarded(), 1);
    }
}
