#pragma once
// Shared pieces of the hall's tests: the application object, a recorder of message boxes, the
// registry and file helpers, a receiver of posted hall messages.

#include "hall/program/HallMessages.h"

#include <QObject>

#include <string>
#include <vector>

struct ShownMessage {
    std::string text;  // GBK
    std::string caption;
    int style = 0;
    int option1 = 0;
    int option2 = 0;
    bool plain = false;
};

// Replaces the message boxes while it lives; every box answers `answer` (which a test may change).
class MessageRecorder {
public:
    explicit MessageRecorder(int answer = 1);
    ~MessageRecorder();
    std::vector<ShownMessage> shown;
    int answer;
};

// Every hall message posted to it, in order.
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

// Deletes the hall's whole profile key.
void ClearHallProfile();
std::string BinDir();
std::string HomeDir();
// A fresh empty folder under the sandbox's home.
std::string MakeTempFolder(const std::string& name);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Runs the event loop until the condition holds or the time is up.
template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 10000);
void ProcessEvents(int ms = 0);
// POSTs to the platform stand-in's control address on loopback; true on status 200.
bool PostStandInControl(int port, const std::string& pathAndQuery);

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

template <class Condition>
bool WaitFor(Condition condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
