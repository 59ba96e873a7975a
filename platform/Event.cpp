/*
 * Keeps a flag under a mutex, so a signal set before anyone waits lasts until Reset or an
 * auto-reset Wait clears it.
 */
#include "platform/Event.h"

#include <chrono>

Event::Event(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signalled(initialState) {}

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    if (m_manualReset)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool Event::Wait(DWORD timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_signalled; };
    // A time-out of 0 only polls the flag.
    if (timeoutMs == INFINITE)
        m_cond.wait(lock, ready);
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    // Cleared while still locked, so two Sets before any Wait release one waiter, not two.
    if (!m_manualReset)
        m_signalled = false;
    return true;
}
