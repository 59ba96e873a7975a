/*
 * Turns a hot-key word into X11 key grabs on the root window and turns matching presses into
 * posted messages. Register translates the key and its modifiers, then grabs the key once for each
 * lock-key state. Qt's native events reach HandleEvent through the filter, while a caller with its
 * own connection must pass events to HandleEvent itself. A nonzero m_KeyCode marks the registered
 * state, and the stored modifiers and Num Lock mask must stay unchanged until Unregister has
 * released the same combinations.
 */
#include "hall/program/GlobalHotKey.h"

#include "hall/program/Globals.h"
#include "hall/program/HallMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr std::uint32_t XK_Num_Lock = 0xFF7F;
// The state of a key event also carries pointer-button bits; this mask drops them before the
// comparison.
constexpr std::uint16_t kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

// xcb allocates replies and errors with malloc, so they must go back through free rather than
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The first key code whose mapping holds the key symbol; 0 when none does.
std::uint8_t KeyCodeOf(xcb_connection_t* connection, std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The usual range of 8 to 255 gives 248 codes. The protocol allows no code below 8, so the
    // count fits the request's byte.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
    if (!mapping) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // The reply is a flat table with one row per key code. With 7 symbols per code, the third
    // code's row covers entries 14 to 20. All columns are searched, so a symbol reached only with
    // Shift is found too.
    for (int code = 0; code < count; ++code)
        for (int i = 0; i < perCode; ++i)
            if (syms[code * perCode + i] == keysym) return static_cast<std::uint8_t>(setup->min_keycode + code);
    return 0;
}

// The modifier mask that Num Lock sets, so the key also works with it on.
std::uint16_t NumLockMask(xcb_connection_t* connection) {
    const std::uint8_t numLock = KeyCodeOf(connection, XK_Num_Lock);
    // Unused slots in the modifier table hold 0, so searching for key code 0 would match one of
    // them.
    if (numLock == 0) return 0;
    Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The rows stand in the order of the mask bits: Shift, Lock, Control, then Mod1 to Mod5. Num
    // Lock found in row 4 gives 1 << 4 = 0x10, which is Mod2.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (codes[modifier * perModifier + i] == numLock) return static_cast<std::uint16_t>(1u << modifier);
    return 0;
}

}  // namespace

CGlobalHotKey::CGlobalHotKey() = default;

CGlobalHotKey::~CGlobalHotKey() { Unregister(); }

// The two flag sets give shift and alt opposite values: shift goes from 1 to 4 and alt from 4 to
// 1. The byte can therefore not be passed on as it is.
UINT CGlobalHotKey::TranslateModifiers(BYTE flags) {
    UINT modifiers = 0;
    if (flags & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
    if (flags & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
    if (flags & HOTKEYF_ALT) modifiers |= MOD_ALT;
    return modifiers;
}

std::uint16_t CGlobalHotKey::ModifierMask(UINT modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & MOD_SHIFT) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & MOD_CONTROL) mask |= XCB_MOD_MASK_CONTROL;
    // Alt is taken to be Mod1, the customary X11 assignment.
    if (modifiers & MOD_ALT) mask |= XCB_MOD_MASK_1;
    return mask;
}

std::uint32_t CGlobalHotKey::VirtualKeyToKeysym(BYTE vk) {
    // For example, 0x7B is F12: 0xFFBE + 11 = 0xFFC9.
    if (vk >= 0x70 && vk <= 0x87) return 0xFFBE + (vk - 0x70);        // F1 .. F24
    if (vk >= '0' && vk <= '9') return vk;                           // digits
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';               // letters, as the keyboard maps them
    if (vk >= 0x60 && vk <= 0x69) return 0xFFB0 + (vk - 0x60);       // keypad digits
    switch (vk) {
        case 0x08: return 0xFF08;  // back space
        case 0x09: return 0xFF09;  // tab
        case 0x0D: return 0xFF0D;  // return
        case 0x13: return 0xFF13;  // pause
        case 0x1B: return 0xFF1B;  // escape
        case 0x20: return 0x0020;  // space
        case 0x21: return 0xFF55;  // page up
        case 0x22: return 0xFF56;  // page down
        case 0x23: return 0xFF57;  // end
        case 0x24: return 0xFF50;  // home
        case 0x25: return 0xFF51;  // left
        case 0x26: return 0xFF52;  // up
        case 0x27: return 0xFF53;  // right
        case 0x28: return 0xFF54;  // down
        case 0x2D: return 0xFF63;  // insert
        case 0x2E: return 0xFFFF;  // delete
        default: return 0;
    }
}

// X11 grabs match the modifier state exactly, so each lock state needs its own grab. With Num Lock
// on 0x10 the list is 0, 0x02, 0x10 and 0x12; without a Num Lock mask only the first two remain.
std::vector<std::uint16_t> CGlobalHotKey::LockCombinations() const {
    // Caps Lock and Num Lock change the state a press carries, not which key it is.
    std::vector<std::uint16_t> locks{0, XCB_MOD_MASK_LOCK};
    if (m_NumLockMask != 0) {
        locks.push_back(m_NumLockMask);
        locks.push_back(static_cast<std::uint16_t>(m_NumLockMask | XCB_MOD_MASK_LOCK));
    }
    return locks;
}

bool CGlobalHotKey::Register(QObject* window, int id, WORD hotKey) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        g_LogFile.Log("[VelkClient]当前会话没有X11，热键0x%04X未注册", hotKey);
        return false;
    }
    if (!Register(x11->connection(), window, id, hotKey)) return false;
    // Set only after the inner call, whose Unregister clears this flag and removes any earlier
    // filter.
    m_bQtConnection = true;
    if (!m_bFilterInstalled && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_bFilterInstalled = true;
    }
    return true;
}

bool CGlobalHotKey::Register(xcb_connection_t* connection, QObject* window, int id, WORD hotKey) {
    // Releases the previous key first, so a failure further down leaves no key registered.
    Unregister();
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) return false;
    const std::uint32_t keysym = VirtualKeyToKeysym(static_cast<BYTE>(hotKey & 0xFF));
    // Symbol 0 means an unsupported key. It is not looked up, because empty slots of the keyboard
    // table also hold 0 and would match.
    const std::uint8_t keyCode = keysym != 0 ? KeyCodeOf(connection, keysym) : 0;
    if (keyCode == 0) {
        g_LogFile.Log("[VelkClient]热键0x%04X未注册：键盘上没有这个键", hotKey);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) return false;
    m_pConnection = connection;
    m_Root = screen->root;
    // The high byte holds the flags: 0x027B has 0x02 there, which becomes the Control mask 0x04.
    m_Modifiers = ModifierMask(TranslateModifiers(static_cast<BYTE>(hotKey >> 8)));
    // Has to precede LockCombinations, which reads this member.
    m_NumLockMask = NumLockMask(connection);
    m_KeyCode = keyCode;
    std::vector<xcb_void_cookie_t> cookies;
    // All requests are queued before any answer is awaited, so the grabs travel together.
    for (std::uint16_t locks : LockCombinations())
        cookies.push_back(xcb_grab_key_checked(connection, 1, m_Root, static_cast<std::uint16_t>(m_Modifiers | locks), keyCode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    // Every cookie is checked, even after a refusal, so that each error is collected and freed.
    for (xcb_void_cookie_t cookie : cookies) {
        Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
        refused = refused || error != nullptr;
    }
    if (refused) {
        // Another program holds the key.
        g_LogFile.Log("[VelkClient]热键0x%04X未注册：已被其他程序占用", hotKey);
        // Some combinations may have been granted. The members are already set, so Unregister can
        // release those as well.
        Unregister();
        return false;
    }
    m_pWindow = window;
    m_nId = id;
    return true;
}

// Can be called at any time; without a registered key it sends nothing to the server.
void CGlobalHotKey::Unregister() {
    if (m_bFilterInstalled && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
    m_bFilterInstalled = false;
    // The application's connection closes with the application.
    const bool alive = !m_bQtConnection || QCoreApplication::instance() != nullptr;
    if (alive && m_pConnection != nullptr && m_KeyCode != 0 && xcb_connection_has_error(m_pConnection) == 0) {
        for (std::uint16_t locks : LockCombinations())
            xcb_ungrab_key(m_pConnection, m_KeyCode, m_Root, static_cast<std::uint16_t>(m_Modifiers | locks));
        // Ungrab requests wait in the output buffer until flushed.
        xcb_flush(m_pConnection);
    }
    m_pConnection = nullptr;
    m_bQtConnection = false;
    m_KeyCode = 0;
    m_pWindow = nullptr;
}

bool CGlobalHotKey::HandleEvent(const void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    // The top bit of the type marks an event sent by a client and is masked off before comparing.
    if (event == nullptr || m_KeyCode == 0 || (event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // With Ctrl+F12 and Num Lock on, the state 0x14 loses 0x10 and leaves 0x04, equal to the
    // stored modifiers.
    const std::uint16_t state = press->state & kModifierBits & ~(XCB_MOD_MASK_LOCK | m_NumLockMask);
    if (press->detail != m_KeyCode || state != m_Modifiers) return false;
    // The queued event belongs to Qt. If the window is gone nothing is posted, yet the press still
    // counts as handled.
    if (m_pWindow != nullptr)
        QCoreApplication::postEvent(m_pWindow, new CHallMessageEvent(kHotKeyEventType, static_cast<WPARAM>(m_nId), 0));
    return true;
}

bool CGlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    // Returning true keeps Qt from processing the event further.
    return HandleEvent(message);
}
