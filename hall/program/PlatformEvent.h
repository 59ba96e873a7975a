#pragma once
// Broadcaster of platform events to the windows that registered for them.

#include "hall/program/HallMessages.h"

#include <QObject>
#include <QPointer>

#include <mutex>
#include <vector>

class CPlatformEvent {
public:
    CPlatformEvent();
    virtual ~CPlatformEvent();
    CPlatformEvent(const CPlatformEvent&) = delete;
    CPlatformEvent& operator=(const CPlatformEvent&) = delete;

    // False for a window that is gone (or null) or already registered.
    bool AddEventWindow(QObject* window);
    // Posts WM_PLATFORM_EVENT (event, data) to every registered window still alive, in order.
    void PostEvent(WORD wEvent, LPARAM data);

private:
    std::mutex m_Lock;  // PostEvent may come from any thread
    std::vector<QPointer<QObject>> m_EventWindows;
};

// The first CPlatformEvent made (the application's); null once it is gone.
extern CPlatformEvent* g_pPlatformEvent;
