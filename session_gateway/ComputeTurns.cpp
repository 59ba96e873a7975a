#include "session_gateway/ComputeTurns.h"

void CComputeTurns::Wait() {
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_busy) {
        m_busy = true;
        return;
    }
    Waiter self;
    m_line.push_back(&self);
    self.wake.wait(lock, [&self] { return self.go; });
}

void CComputeTurns::Done() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_line.empty()) {
        m_busy = false;
        return;
    }
    // The turn passes straight on: nobody arriving now can take it in between.
    Waiter* next = m_line.front();
    m_line.pop_front();
    next->go = true;
    next->wake.notify_one();
}
