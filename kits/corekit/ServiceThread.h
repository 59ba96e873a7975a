#pragma once
// Base of the hall's worker threads: the subclass supplies ThreadBody, which runs on a thread of
// its own and again for as long as it returns true. Stopping is cooperative: a stop request is
// a flag the body may poll (IsStopRequested); the thread is then joined, never killed.

#include "platform/Types.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CServiceThread {
public:
    CServiceThread();
    CServiceThread(const CServiceThread&) = delete;
    CServiceThread& operator=(const CServiceThread&) = delete;

    // True while a run is in progress (from StartThead until the thread function has left).
    virtual bool IsRuning();
    // Starts a run on a new thread; false when one is still in progress.
    virtual bool StartThead();
    // Asks the run to stop and waits up to dwMillSeconds (INFINITE: until it ends). True when
    // no run is left afterwards; on a time-out the request stays and the thread keeps its
    // chance to finish (a later stop or start joins it).
    virtual bool StopThread(DWORD dwMillSeconds = INFINITE);
    // Ends a run still in progress: stop request, then join. Harmless when none runs. Called from
    // the body's own thread it only raises the request (a thread cannot join itself).
    virtual bool TerminateThread(DWORD dwExitCode);
    // Subclasses must stop the thread in their own destructor (TerminateThread (0)); the base
    // stops it too, as a last resort, but by then the subclass's part is gone.
    virtual ~CServiceThread();

protected:
    // Run on the new thread before the first body; false skips the body.
    virtual bool OnThreadStratEvent() { return true; }
    // Run on the thread after the last body.
    virtual bool OnThreadStopEvent() { return true; }
    // One pass of the work; true asks for another pass.
    virtual bool ThreadBody() = 0;

    // For bodies that loop or wait: true once a stop was requested.
    bool IsStopRequested() const { return m_bStopRequested.load(); }
    // Waits up to dwMillSeconds or until a stop is requested; true when a stop was requested.
    bool WaitForStop(DWORD dwMillSeconds);

    DWORD GetExitCode() const { return m_dwExitCode.load(); }

private:
    void ThreadFunction();
    bool OnOwnThread() const { return m_ThreadId.load() == std::this_thread::get_id(); }
    void RequestStop();
    // Waits for the run to end and joins its thread; caller holds m_ControlMutex.
    bool JoinFinished(DWORD dwMillSeconds);

    std::mutex m_ControlMutex;  // serialises start, stop and join
    std::mutex m_StateMutex;    // guards the wake-ups below
    std::condition_variable m_StateChanged;
    std::thread m_Thread;
    std::atomic<std::thread::id> m_ThreadId{};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<DWORD> m_dwExitCode{0};
};
