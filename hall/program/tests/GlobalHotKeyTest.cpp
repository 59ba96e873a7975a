// The hot-key word's translation: its shift, control and alt flags into the system's modifier
// flags and those into X11 masks, its virtual key into an X11 key symbol; and what happens where
// there is no X11 (the offscreen session of these tests).

#include "hall/tests/HallTestSupport.h"

#include "hall/program/GlobalHotKey.h"

#include <QObject>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

TEST(GlobalHotKeyTest, TheWordTranslatesToModifiersAndAKeySymbol) {
    const struct {
        BYTE flags;
        UINT system;
        std::uint16_t mask;
    } modifiers[] = {
        {0, 0, 0},
        {HOTKEYF_SHIFT, MOD_SHIFT, XCB_MOD_MASK_SHIFT},
        {HOTKEYF_CONTROL, MOD_CONTROL, XCB_MOD_MASK_CONTROL},
        {HOTKEYF_ALT, MOD_ALT, XCB_MOD_MASK_1},
        {HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT, MOD_SHIFT | MOD_CONTROL | MOD_ALT,
         XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1},
        {0x08, 0, 0},  // the extended-key flag is no modifier
    };
    for (const auto& m : modifiers) {
        EXPECT_EQ(CGlobalHotKey::TranslateModifiers(m.flags), m.system) << int(m.flags);
        EXPECT_EQ(CGlobalHotKey::ModifierMask(m.system), m.mask) << int(m.flags);
    }
    const struct {
        BYTE vk;
        std::uint32_t keysym;
    } keys[] = {
        {0x7B, 0xFFC9},  // F12, the default
        {0x70, 0xFFBE},  // F1
        {0x87, 0xFFD5},  // F24
        {'A', 'a'},      {'Z', 'z'}, {'0', '0'}, {0x60, 0xFFB0}, {0x24, 0xFF50}, {0x2E, 0xFFFF},
        {0x00, 0},       {0xFF, 0},
    };
    for (const auto& k : keys) EXPECT_EQ(CGlobalHotKey::VirtualKeyToKeysym(k.vk), k.keysym) << int(k.vk);
}

TEST(GlobalHotKeyTest, WithoutX11NothingIsGrabbedAndNothingArrives) {
    CGlobalHotKey key;
    QObject window;
    EXPECT_FALSE(key.Register(&window, 256, 0x027B));
    EXPECT_FALSE(key.IsRegistered());
    EXPECT_FALSE(key.Register(nullptr, &window, 256, 0x027B));
    // An event is never taken for the key while none is grabbed.
    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.detail = 96;
    press.state = XCB_MOD_MASK_CONTROL;
    EXPECT_FALSE(key.HandleEvent(&press));
    EXPECT_FALSE(key.nativeEventFilter("xcb_generic_event_t", &press, nullptr));
    key.Unregister();
}

}  // namespace
