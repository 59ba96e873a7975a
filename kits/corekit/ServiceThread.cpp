/*
 * Runs a subclass's work on one thread at a time and ends it by request and join. StartThead sets
 * the running flag and creates the thread; ThreadFunction repeats the body and clears the flag;
 * JoinFinished waits for that and reaps the thread. The control mutex is taken before the state
 * mutex, and the worker itself takes only the latter.
 */
#include "kits/corekit/ServiceThread.h"

#include <chrono>

CServiceThread::CServiceThread() = default;

CServiceThread::~CServiceThread()
{
    if (OnOwnThread()) {
        // Deleted from its own body: nobody can join this thread any more.
        RequestStop();
        if (m_Thread.joinable()) m_Thread.detach();
        return;
    }
    CServiceThread::TerminateThread(0);
}

bool CServiceThread::IsRuning()
{
    return m_bRunning.load();
}

bool CServiceThread::StartThead()
{
    // Checked before locking: another thread may hold the control mutex while it waits for this
    // very run to end.
    if (OnOwnThread() && m_bRunning.load()) return false;
    std::lock_guard control(m_ControlMutex);
    if (m_bRunning.load()) return false;
    // Assigning to a std::thread that is still joinable would terminate the process.
    JoinFinished(INFINITE);  // the previous run is over; reap its thread
    {
        std::lock_guard state(m_StateMutex);
        m_bStopRequested = false;
        m_bRunning = true;
    }
    try {
        m_Thread = std::thread(&CServiceThread::ThreadFunction, this);
    } catch (...) {
        std::lock_guard state(m_StateMutex);
        // No thread was created, so the flag set above is taken back; otherwise a later join or
        // start would see a run that never ends.
        m_bRunning = false;
        return false;
    }
    return true;
}

bool CServiceThread::StopThread(DWORD dwMillSeconds)
{
    RequestStop();
    if (OnOwnThread()) return false;  // the run ends when the body returns
    std::lock_guard control(m_ControlMutex);
    return JoinFinished(dwMillSeconds);
}

bool CServiceThread::TerminateThread(DWORD dwExitCode)
{
    m_dwExitCode = dwExitCode;
    RequestStop();
    if (OnOwnThread()) return true;
    std::lock_guard control(m_ControlMutex);
    return JoinFinished(INFINITE);
}

bool CServiceThread::WaitForStop(DWORD dwMillSeconds)
{
    std::unique_lock state(m_StateMutex);
    // The flag is tested before waiting, so an earlier request returns true at once, even with a
    // wait of 0.
    auto stopped = [this] { return m_bStopRequested.load(); };
    if (dwMillSeconds == INFINITE) {
        m_StateChanged.wait(state, stopped);
        return true;
    }
    return m_StateChanged.wait_for(state, std::chrono::milliseconds(dwMillSeconds), stopped);
}

void CServiceThread::RequestStop()
{
    {
        std::lock_guard state(m_StateMutex);
        m_bStopRequested = true;
    }
    m_StateChanged.notify_all();
}

bool CServiceThread::JoinFinished(DWORD dwMillSeconds)
{
    if (!m_Thread.joinable()) return true;
    {
        std::unique_lock state(m_StateMutex);
        auto ended = [this] { return !m_bRunning.load(); };
        // std::thread::join has no time limit, so the timed part waits for the flag and join
        // follows only when the run is over.
        if (dwMillSeconds == INFINITE) {
            m_StateChanged.wait(state, ended);
        } else if (!m_StateChanged.wait_for(state, std::chrono::milliseconds(dwMillSeconds), ended)) {
            return false;
        }
    }
    m_Thread.join();
    // The system may reuse a thread id after the join; a stale one could make OnOwnThread true for
    // a stranger.
    m_ThreadId = std::thread::id();
    return true;
}

void CServiceThread::ThreadFunction()
{
    m_ThreadId = std::this_thread::get_id();
    try {
        // A false start event skips the body but not the stop event; an exception skips whatever
        // is left.
        if (OnThreadStratEvent()) {
            while (!m_bStopRequested.load() && ThreadBody()) {
            }
        }
        OnThreadStopEvent();
    } catch (...) {
        // An exception must not end the process from a worker; the run just ends.
    }
    {
        std::lock_guard state(m_StateMutex);
        m_bRunning = false;
    }
    m_StateChanged.notify_all();
}
