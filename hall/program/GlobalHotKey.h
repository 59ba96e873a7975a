#pragma once
// A system-wide hot key on X11: a key grab on the root window and a native event filter that
// turns the key's presses into a hot-key message posted to the window that registered it.
// Sessions without X11 (Wayland alone, offscreen) have no such key: registering fails.

#include "platform/Types.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// The hot-key word's modifier flags (high byte) and the system's modifier flags.
inline constexpr BYTE HOTKEYF_SHIFT = 0x01;
inline constexpr BYTE HOTKEYF_CONTROL = 0x02;
inline constexpr BYTE HOTKEYF_ALT = 0x04;
inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;

class CGlobalHotKey : public QAbstractNativeEventFilter {
public:
    CGlobalHotKey();
    ~CGlobalHotKey() override;
    CGlobalHotKey(const CGlobalHotKey&) = delete;
    CGlobalHotKey& operator=(const CGlobalHotKey&) = delete;

    // Grabs the key of the hot-key word on the application's X11 connection; false when there
    // is none, the key has no key code, or another client holds it. One key at a time.
    bool Register(QObject* window, int id, WORD hotKey);
    // The same on a given connection (its default screen's root window).
    bool Register(xcb_connection_t* connection, QObject* window, int id, WORD hotKey);
    void Unregister();
    bool IsRegistered() const { return m_KeyCode != 0; }

    // A press of the grabbed key posts the hot-key message; true when the event (an
    // xcb_generic_event_t) was it.
    bool HandleEvent(const void* xcbEvent);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The hot-key word's shift, control and alt flags as the system's modifier flags.
    static UINT TranslateModifiers(BYTE hotKeyFlags);
    // The system's modifier flags as X11 modifier masks.
    static std::uint16_t ModifierMask(UINT modifiers);
    // A virtual key as an X11 key symbol; 0 when there is none.
    static std::uint32_t VirtualKeyToKeysym(BYTE virtualKey);

private:
    std::vector<std::uint16_t> LockCombinations() const;

    xcb_connection_t* m_pConnection = nullptr;
    std::uint32_t m_Root = 0;
    std::uint8_t m_KeyCode = 0;
    std::uint16_t m_Modifiers = 0;
    std::uint16_t m_NumLockMask = 0;
    QPointer<QObject> m_pWindow;
    int m_nId = 0;
    bool m_bFilterInstalled = false;
    bool m_bQtConnection = false;
};
