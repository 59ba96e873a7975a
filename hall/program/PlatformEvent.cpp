/*
 * Queues platform events to registered windows. A QPointer turns null when its object is
 * destroyed, so windows need not unregister; their empty entries stay in the list and are skipped.
 */
#include "hall/program/PlatformEvent.h"

#include <algorithm>

CPlatformEvent* g_pPlatformEvent = nullptr;

CPlatformEvent::CPlatformEvent() {
    if (g_pPlatformEvent == nullptr) g_pPlatformEvent = this;
}

CPlatformEvent::~CPlatformEvent() {
    // A later instance never took the pointer, so its end leaves the first one reachable.
    if (g_pPlatformEvent == this) g_pPlatformEvent = nullptr;
}

bool CPlatformEvent::AddEventWindow(QObject* window) {
    if (window == nullptr) return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (std::any_of(m_EventWindows.begin(), m_EventWindows.end(), [&](const QPointer<QObject>& w) { return w.data() == window; }))
        return false;
    m_EventWindows.emplace_back(window);
    return true;
}

void CPlatformEvent::PostEvent(WORD wEvent, LPARAM data) {
    // Posting only queues the event, so no handler runs under this lock.
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const QPointer<QObject>& window : m_EventWindows) {
        if (!window.isNull()) PostHallMessage(window.data(), WM_PLATFORM_EVENT, wEvent, data);
    }
}
