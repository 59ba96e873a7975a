#pragma once
// The platform heartbeat: one thread per process tells SessionGateway every period that the
// session is alive while the plaza view is logged on. A session-gone or taken-over answer, or the
// fifth unanswered heartbeat since the last good one, logs the user out. The thread does the
// gateway part itself; the window part runs on the GUI thread (posted to the plaza view) and the
// thread waits for it before it goes on.

#include "platform/Event.h"
#include "platform/Types.h"

#include <QEvent>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CPlazaViewItem;

inline constexpr int HEARTBEAT_NO_ANSWER = 12206;
inline constexpr int HEARTBEAT_TAKEN_OVER = 12204;
inline constexpr int HEARTBEAT_NETWORK_LOST = 12201;
inline constexpr int HEARTBEAT_FAILURE_LIMIT = 5;

// Posted to the plaza view: carry out the window steps of a forced logout (wParam: the code).
inline constexpr QEvent::Type kHeartbeatLogoutEventType = static_cast<QEvent::Type>(QEvent::User + 4100);

class CHeartbeatLogoutEvent : public QEvent {
public:
    CHeartbeatLogoutEvent(int code, std::shared_ptr<Event> done)
        : QEvent(kHeartbeatLogoutEventType), m_nCode(code), m_Done(std::move(done)) {}
    ~CHeartbeatLogoutEvent() override {
        // Handled or dropped, the waiting thread goes on.
        if (m_Done) m_Done->Set();
    }
    int m_nCode;
    std::shared_ptr<Event> m_Done;
};

class CHeartbeatThread {
public:
    CHeartbeatThread() = default;
    CHeartbeatThread(const CHeartbeatThread&) = delete;
    CHeartbeatThread& operator=(const CHeartbeatThread&) = delete;
    // Ends and joins every thread it started.
    ~CHeartbeatThread();

    // Starts a thread for the view; exitFlag (the frame's, may be null) ends it when set. A
    // second running thread in the process ends at once (result 1). False when no thread could
    // be created.
    bool StartHeartbeatThread(CPlazaViewItem* view, const bool* exitFlag);
    // The period is ticks sleeps of tickMs (the product: 600 x 500 ms).
    void SetTiming(DWORD tickMs, int ticks);
    // Ends the threads and waits for them.
    void Shutdown();

    // Results of the threads that have ended (0 normal, 1 another one ran), in order of ending.
    std::vector<DWORD> EndedResults() const;
    // Number of heartbeats sent by this object's threads.
    int SentCount() const { return m_nSent.load(); }

private:
    DWORD HeartbeatThreadProc(CPlazaViewItem* view, const bool* exitFlag);
    bool ExitRequested(const bool* exitFlag) const;
    // Ends the session after code; returns once the GUI thread has done its part.
    void EndSession(CPlazaViewItem* view, const bool* exitFlag, int code);

    std::vector<std::thread> m_Threads;
    mutable std::atomic<bool> m_bStop{false};
    std::atomic<DWORD> m_dwTickMs{500};
    std::atomic<int> m_nTicks{600};
    std::atomic<int> m_nSent{0};
    mutable std::mutex m_ResultMutex;
    std::vector<DWORD> m_Results;
};
