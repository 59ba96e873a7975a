#pragma once
// Shared pieces of the download tests: the application object, a loopback file server, a test
// signing key, a recorder of hall messages and message boxes.

#include "hall/HallMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// Serves files from memory on 127.0.0.1; a path marked cut sends half its body and breaks off.
class LocalFileServer {
public:
    LocalFileServer();
    ~LocalFileServer();
    void Put(const std::string& path, const std::string& body);
    void Cut(const std::string& path, bool cut);
    // The path sends half its body, waits `ms`, then sends the rest.
    void Slow(const std::string& path, int ms);
    std::string Url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::map<std::string, bool> m_cut;
    std::map<std::string, int> m_slow;
    std::atomic<bool> m_stopping{false};
};

// A fresh EC key pair of the test; the public half written as PEM into a file.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    std::string Sign(const std::string& bytes) const;
    const std::string& PublicKeyFile() const { return m_publicFile; }

private:
    void* m_key = nullptr;  // EVP_PKEY
    std::string m_publicFile;
};

// Every hall message sent or posted to it, in order.
class MessageSink : public QObject {
public:
    struct Received {
        QEvent::Type type;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Received> received;

protected:
    bool event(QEvent* e) override;
};

struct ShownBox {
    std::string text;  // GBK
    std::string caption;
    int style = 0;
    int option1 = 0;
    int option2 = 0;
};

// Answers every message box with `answer` while it lives.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer);
    ~BoxRecorder();
    std::vector<ShownBox> shown;
    int answer;
};

std::string SandboxHome();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}
