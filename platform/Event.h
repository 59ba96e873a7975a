#pragma once
// Manual- or auto-reset event. An auto-reset event releases one waiter and resets itself.

#include "platform/Types.h"

#include <condition_variable>
#include <mutex>

class Event {
public:
    Event(bool manualReset, bool initialState);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when signalled within the time-out (INFINITE waits for ever).
    bool Wait(DWORD timeoutMs = INFINITE);
    bool IsManualReset() const { return m_manualReset; }

private:
    const bool m_manualReset;
    bool m_signalled;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};
