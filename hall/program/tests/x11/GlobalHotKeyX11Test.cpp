// The hot key on a real X server (a private Xvfb): the grab on the root window, presses made by
// another client through XTest reaching the window as hot-key messages, the lock keys, a key
// another program holds, and the main frame shown and put away by the key.

#include "hall/frame/QiyanFrame.h"
#include "hall/program/GlobalHotKey.h"
#include "hall/program/Globals.h"
#include "hall/program/HallMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_Xvfb = 0;
std::string g_Display;

// Starts Xvfb on a free display; empty when there is none to start.
std::string StartXvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    g_Xvfb = ::fork();
    if (g_Xvfb == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

class X11Environment : public testing::Environment {
public:
    void SetUp() override {
        g_Display = StartXvfb();
        if (g_Display.empty()) return;
        ::setenv("DISPLAY", g_Display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Plain windows suffice; the GL integration's driver library is not needed here.
        ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        static int argc = 1;
        static char name[] = "hall_hotkey_x11_tests";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        m_App.reset();
        if (g_Xvfb > 0) {
            ::kill(g_Xvfb, SIGTERM);
            ::waitpid(g_Xvfb, nullptr, 0);
        }
    }

private:
    std::unique_ptr<QApplication> m_App;
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new X11Environment);

// Records the hot-key messages posted to it.
class HotKeySink : public QObject {
public:
    std::vector<WPARAM> ids;

protected:
    bool event(QEvent* event) override {
        if (event->type() == kHotKeyEventType) {
            ids.push_back(static_cast<CHallMessageEvent*>(event)->m_wParam);
            return true;
        }
        return QObject::event(event);
    }
};

void Pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Pumps until the condition holds; a loaded machine can take a while to deliver a key.
template <class Condition>
bool PumpUntil(Condition condition, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Another client on the same server: types keys through XTest and can grab keys itself.
class OtherClient {
public:
    OtherClient() : m_Connection(xcb_connect(g_Display.c_str(), nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_Connection); }
    xcb_connection_t* Connection() const { return m_Connection; }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_Connection)).data->root; }
    std::uint8_t Code(std::uint32_t keysym) const {
        const xcb_setup_t* setup = xcb_get_setup(m_Connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* mapping = xcb_get_keyboard_mapping_reply(
            m_Connection, xcb_get_keyboard_mapping(m_Connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        std::uint8_t found = 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int code = 0; code < count && found == 0; ++code)
            for (int i = 0; i < mapping->keysyms_per_keycode; ++i)
                if (syms[code * mapping->keysyms_per_keycode + i] == keysym) found = static_cast<std::uint8_t>(setup->min_keycode + code);
        std::free(mapping);
        return found;
    }
    void Key(std::uint32_t keysym, bool down) {
        xcb_test_fake_input(m_Connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Code(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_Connection);
    }
    // Presses the keys in order and lets them go in reverse.
    void Chord(const std::vector<std::uint32_t>& keysyms) {
        for (std::uint32_t k : keysyms) Key(k, true);
        for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) Key(*it, false);
        xcb_aux_sync();
        Pump(150);
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_Connection, xcb_get_input_focus(m_Connection), nullptr)); }
    xcb_connection_t* m_Connection;
};

constexpr std::uint32_t XK_F12 = 0xFFC9, XK_Control_L = 0xFFE3, XK_Shift_L = 0xFFE1, XK_Caps_Lock = 0xFFE5,
                        XK_Num_Lock = 0xFF7F;

class GlobalHotKeyX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (g_Display.empty()) GTEST_SKIP() << "no Xvfb to run an X server";
    }
};

TEST_F(GlobalHotKeyX11Test, CtrlF12ReachesTheWindowWhateverTheLockKeys) {
    CGlobalHotKey key;
    HotKeySink sink;
    ASSERT_TRUE(key.Register(&sink, 256, 0x027B));
    EXPECT_TRUE(key.IsRegistered());
    OtherClient other;
    other.Chord({XK_Control_L, XK_F12});
    ASSERT_TRUE(PumpUntil([&] { return !sink.ids.empty(); }));
    EXPECT_EQ(sink.ids, std::vector<WPARAM>{256});
    // Other modifiers, or none, are another key.
    other.Chord({XK_F12});
    other.Chord({XK_Control_L, XK_Shift_L, XK_F12});
    EXPECT_EQ(sink.ids.size(), 1u);
    // Caps Lock and Num Lock on: still the hot key.
    other.Chord({XK_Caps_Lock});
    other.Chord({XK_Num_Lock});
    other.Chord({XK_Control_L, XK_F12});
    other.Chord({XK_Caps_Lock});
    other.Chord({XK_Num_Lock});
    ASSERT_TRUE(PumpUntil([&] { return sink.ids.size() >= 2; }));
    Pump(150);
    EXPECT_EQ(sink.ids.size(), 2u);
    // Let go: the key is free again.
    key.Unregister();
    other.Chord({XK_Control_L, XK_F12});
    EXPECT_EQ(sink.ids.size(), 2u);
}

TEST_F(GlobalHotKeyX11Test, AKeyAnotherProgramHoldsIsRefused) {
    OtherClient other;
    const std::uint8_t f12 = other.Code(XK_F12);
    ASSERT_NE(f12, 0);
    std::free(xcb_request_check(other.Connection(), xcb_grab_key_checked(other.Connection(), 1, other.Root(), XCB_MOD_MASK_CONTROL, f12,
                                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    CGlobalHotKey key;
    HotKeySink sink;
    EXPECT_FALSE(key.Register(&sink, 256, 0x027B));
    EXPECT_FALSE(key.IsRegistered());
    // Alt+F12 is free.
    EXPECT_TRUE(key.Register(&sink, 256, 0x047B));
}

TEST_F(GlobalHotKeyX11Test, TheFrameShowsAndPutsItselfAwayByTheKey) {
    CQiyanFrame frame;
    frame.resize(400, 300);
    ASSERT_TRUE(frame.RegisterHotKey(g_GlobalOption.m_wHotKey));
    EXPECT_TRUE(frame.IsHotKeyRegistered());
    OtherClient other;
    const auto shown = [&] { return frame.isVisible() && !frame.isMinimized(); };
    other.Chord({XK_Control_L, XK_F12});
    EXPECT_TRUE(PumpUntil(shown));
    other.Chord({XK_Control_L, XK_F12});
    EXPECT_TRUE(PumpUntil([&] { return !shown(); }));
    other.Chord({XK_Control_L, XK_F12});
    EXPECT_TRUE(PumpUntil(shown));
}

}  // namespace
