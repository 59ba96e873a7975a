#include "hall/plaza/HeartbeatThread.h"

#include "hall/program/Globals.h"
#include "hall/plaza/PlazaViewItem.h"

#include <QCoreApplication>

#include <chrono>

namespace {

// One heartbeat thread per process: held by the thread that runs.
std::mutex g_HeartbeatMutex;

bool ReadByte(const BYTE& value) { return std::atomic_ref<BYTE>(const_cast<BYTE&>(value)).load() != 0; }

}  // namespace

CHeartbeatThread::~CHeartbeatThread() { Shutdown(); }

void CHeartbeatThread::SetTiming(DWORD tickMs, int ticks) {
    m_dwTickMs = tickMs;
    m_nTicks = ticks;
}

void CHeartbeatThread::Shutdown() {
    m_bStop = true;
    for (std::thread& thread : m_Threads)
        if (thread.joinable()) thread.join();
    m_Threads.clear();
    m_bStop = false;
}

std::vector<DWORD> CHeartbeatThread::EndedResults() const {
    std::lock_guard<std::mutex> lock(m_ResultMutex);
    return m_Results;
}

bool CHeartbeatThread::StartHeartbeatThread(CPlazaViewItem* view, const bool* exitFlag) {
    // Threads that have ended are joined here, so repeated logins leave nothing behind.
    try {
        m_Threads.emplace_back([this, view, exitFlag] {
            const DWORD result = HeartbeatThreadProc(view, exitFlag);
            std::lock_guard<std::mutex> lock(m_ResultMutex);
            m_Results.push_back(result);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CHeartbeatThread::ExitRequested(const bool* exitFlag) const {
    if (m_bStop.load()) return true;
    return exitFlag != nullptr && std::atomic_ref<bool>(const_cast<bool&>(*exitFlag)).load();
}

DWORD CHeartbeatThread::HeartbeatThreadProc(CPlazaViewItem* view, const bool* exitFlag) {
    if (view == nullptr) return 0;
    std::unique_lock<std::mutex> guard(g_HeartbeatMutex, std::try_to_lock);
    if (!guard.owns_lock()) return 1;
    int failures = 0;
    while (!ExitRequested(exitFlag)) {
        // Nobody logged in: wait for the next login (in short waits, to see the exit flag).
        if (!g_hLogonEvent.Wait(100)) continue;
        failures = 0;
        for (;;) {
            bool loggedOut = false;
            const int ticks = m_nTicks.load();
            for (int tick = 0; tick < ticks; ++tick) {
                if (!ReadByte(view->m_bLoggedOn) || ExitRequested(exitFlag)) {
                    loggedOut = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(m_dwTickMs.load()));
            }
            if (loggedOut) {
                if (!ReadByte(view->m_bLoggedOn)) g_hLogonEvent.Reset();
                break;
            }
            // Logged on without a session engine cannot happen; nothing to send then.
            if (g_pPlazaFunctionGroup == nullptr) continue;
            const int code = g_pPlazaFunctionGroup->SendHeartbeat();
            ++m_nSent;
            if (code == 0) {
                failures = 0;
                continue;
            }
            if (code == HEARTBEAT_NO_ANSWER) ++failures;
            if (code != HEARTBEAT_TAKEN_OVER && code != HEARTBEAT_NETWORK_LOST && failures < HEARTBEAT_FAILURE_LIMIT) continue;
            failures = 0;
            EndSession(view, exitFlag, code);
        }
    }
    return 0;
}

void CHeartbeatThread::EndSession(CPlazaViewItem* view, const bool* exitFlag, int code) {
    if (g_pLogonServiceRequest != nullptr) g_pLogonServiceRequest->Logout();
    if (INamedPipeServerEngine* pipe = g_NamedPipeServerHelper.GetInterface()) pipe->Stop();
    // The window steps belong to the GUI thread; the next check of the period must already see
    // the view logged out, so wait for them.
    auto done = std::make_shared<Event>(true, false);
    QCoreApplication::postEvent(view, new CHeartbeatLogoutEvent(code, done));
    while (!done->Wait(100))
        if (ExitRequested(exitFlag)) return;
}
