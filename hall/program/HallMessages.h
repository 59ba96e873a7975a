#pragma once
// The hall's window messages. A message posted to a window is a Qt event posted to that object,
// one event type per message (QEvent::User + n for WM_USER + n), carrying its two parameters.

#include "platform/Types.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_LOGON_RESULT = WM_USER + 1;
constexpr UINT WM_USER_INFO_RESULT = WM_USER + 2;
constexpr UINT WM_SERVICE_LIST_RESULT = WM_USER + 3;
constexpr UINT WM_CLIENT_VERSION_RESULT = WM_USER + 4;
constexpr UINT WM_APP_VERSIONS_RESULT = WM_USER + 7;
constexpr UINT WM_RELEASE_VIEW_ITEM = WM_USER + 10;
constexpr UINT WM_DOWNLOAD_ITEM_STATE = WM_USER + 100;
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 151;
constexpr UINT WM_PLATFORM_EVENT = WM_USER + 1000;

// Commands (WM_COMMAND with the id in wParam).
constexpr WORD IDM_LOGON_PLAZA = 32772;
constexpr WORD IDM_CANCEL_CONNECT = 32776;

// Platform events (wParam of WM_PLATFORM_EVENT).
constexpr WORD PLATFORM_EVENT_APP_INSTALLED = 20;

// Event types: WM_USER + n maps to QEvent::User + n; WM_COMMAND and WM_CLOSE get their own.
constexpr QEvent::Type HallEventType(UINT message) {
    return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(message - WM_USER));
}
inline constexpr QEvent::Type kCommandEventType = static_cast<QEvent::Type>(QEvent::User + 5000);
// WM_HOTKEY (the hot key's id in wParam).
inline constexpr QEvent::Type kHotKeyEventType = static_cast<QEvent::Type>(QEvent::User + 5001);

class CHallMessageEvent : public QEvent {
public:
    CHallMessageEvent(QEvent::Type type, WPARAM wParam, LPARAM lParam) : QEvent(type), m_wParam(wParam), m_lParam(lParam) {}
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// PostMessage: queues the message for the object's thread; safe from any thread.
inline void PostHallMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target != nullptr) QCoreApplication::postEvent(target, new CHallMessageEvent(HallEventType(message), wParam, lParam));
}
// PostMessage (WM_COMMAND, id, 0).
inline void PostHallCommand(QObject* target, WORD id) {
    if (target != nullptr) QCoreApplication::postEvent(target, new CHallMessageEvent(kCommandEventType, id, 0));
}
