/*
 * Tests the room view, a widget with a row of five skinned buttons above a browser. Clicks and
 * command ids lead to the same navigation, and the browser's history reports come back to enable
 * or disable the back and forward buttons. Rooms are created under a shared parent widget and
 * given up through their own Release call. The tests also cover interface queries, where the home
 * button leads, what remains after closing and how a room behaves without a skin.
 */
#include "ViewsTestEnv.h"

#include "hall/program/Globals.h"
#include "hall/tree/ListKind.h"
#include "hall/tree/ListServer.h"
#include "hall/views/HtmlBrowerEx.h"
#include "hall/views/RoomViewItem.h"
#include "kits/corekit/GbkText.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <cstring>
#include <memory>

namespace {

// Lets unique_ptr end a room through Release() where its default would be delete.
struct ReleaseRoom {
    void operator()(CRoomViewItem* room) const { room->Release(); }
};
using RoomPtr = std::unique_ptr<CRoomViewItem, ReleaseRoom>;

class RoomViewItemTest : public testing::Test {
protected:
    void SetUp() override {
        site.Page("/one", "<html><head><title>One</title></head><body>one</body></html>");
        site.Page("/two", "<html><head><title>Two</title></head><body>two</body></html>");
        site.Page("/service", "<html><head><title>Service</title></head><body>service</body></html>");
        site.Page("/home", "<html><head><title>Home</title></head><body>home</body></html>");
        parent.resize(640, 480);
        parent.show();
    }

    // Creates a visible 600 by 400 room under the fixture's parent. Tests keep it in a local
    // variable, so it is released before the parent widget is destroyed.
    RoomPtr MakeRoom() {
        RoomPtr room(new CRoomViewItem());
        EXPECT_TRUE(room->Create(&parent));
        room->setGeometry(0, 0, 600, 400);
        room->show();
        return room;
    }

    bool WaitTitle(CRoomViewItem* room, const char* title) {
        return WaitFor([&] { return room->GetBrowser()->title() == title; });
    }

    // Set up before a test body runs, so rooms find the skin already in place when they are
    // created.
    SkinScope skin;
    Site site;
    QWidget parent;
};

}  // namespace

TEST_F(RoomViewItemTest, AnswersItsInterfacesUnderTheVersionRule) {
    RoomPtr room = MakeRoom();
    // Converted to the interface pointer first, as a base inside an object with several bases can
    // have another address than the object. Every answered id must give exactly this address.
    IRoomViewItem* self = room.get();
    struct Case {
        GUID iid;
        DWORD version;
        bool answered;
    } cases[] = {
        {IID_IRoomViewItem, 0x01010100, true}, {IID_IViewItem, 0x01010000, true},
        {IID_IUnknownEx, 0x01010100, true},    {IID_IRoomViewItem, 0x01020100, false},
        {IID_IRoomViewItem, 0x02020100, false}, {IID_IPlazaViewItem, 0x01010100, false},
    };
    for (const Case& c : cases) {
        void* answer = room->QueryInterface(c.iid, c.version);
        EXPECT_EQ(answer, c.answered ? static_cast<void*>(self) : nullptr) << GuidToString(c.iid);
    }
    EXPECT_TRUE(room->IsValid());
    EXPECT_EQ(room->GetWindowHandle(), room.get());
    EXPECT_EQ(room->GetServerInfo(), nullptr);
    EXPECT_EQ(room->GetKindInfo(), nullptr);
}

TEST_F(RoomViewItemTest, LaysOutTheButtonRowAndTheBrowserBelowIt) {
    ASSERT_TRUE(skin.Loaded());
    RoomPtr room = MakeRoom();
    // Positions are derived from the measured width, so the test holds for any skin: button n,
    // counted from 0, sits at n * w + 1.
    const int w = room->GetButton(IDC_WEB_BACK).width();
    ASSERT_GT(w, 0);
    EXPECT_EQ(room->GetButton(IDC_WEB_BACK).pos(), QPoint(1, 0));
    EXPECT_EQ(room->GetButton(IDC_WEB_FORWARD).pos(), QPoint(w + 1, 0));
    EXPECT_EQ(room->GetButton(IDC_WEB_REFRESH).pos(), QPoint(2 * w + 1, 0));
    EXPECT_EQ(room->GetButton(IDC_WEB_STOP).pos(), QPoint(3 * w + 1, 0));
    EXPECT_EQ(room->GetButton(IDC_WEB_HOME).pos(), QPoint(4 * w + 1, 0));
    // The button row takes 24 pixels, which leaves 400 - 24 = 376 for the browser, and 200 - 24 =
    // 176 after the resize below.
    EXPECT_EQ(room->GetBrowser()->geometry(), QRect(0, 24, 600, 376));
    EXPECT_TRUE(room->GetButton(IDC_WEB_BACK).HasButtonImage());

    room->resize(300, 200);
    EXPECT_EQ(room->GetBrowser()->geometry(), QRect(0, 24, 300, 176));

    struct Tip {
        UINT id;
        const char* text;
    } tips[] = {{IDC_WEB_BACK, "后退"}, {IDC_WEB_FORWARD, "前进"}, {IDC_WEB_STOP, "停止"},
                {IDC_WEB_HOME, "主页"}, {IDC_WEB_REFRESH, "刷新"}};
    // The expected texts are GBK literals, so they are converted before being compared with Qt's
    // UTF-16 tool tips.
    for (const Tip& tip : tips) EXPECT_EQ(room->GetButton(tip.id).toolTip(), GbkToQString(tip.text));
}

TEST_F(RoomViewItemTest, BackAndForwardButtonsFollowTheBrowser) {
    RoomPtr room = MakeRoom();
    CSkinButton& back = room->GetButton(IDC_WEB_BACK);
    CSkinButton& forward = room->GetButton(IDC_WEB_FORWARD);
    // Both buttons start enabled and change only when the browser reports its history.
    EXPECT_TRUE(back.isEnabled());
    EXPECT_TRUE(forward.isEnabled());

    room->Navigate(site.Url("/one").c_str());
    ASSERT_TRUE(WaitTitle(room.get(), "One"));
    // The first page has no neighbour in the history, so both directions turn off.
    ASSERT_TRUE(WaitFor([&] { return !back.isEnabled() && !forward.isEnabled(); }));
    room->Navigate(site.Url("/two").c_str());
    ASSERT_TRUE(WaitFor([&] { return back.isEnabled() && !forward.isEnabled(); }));

    back.click();
    ASSERT_TRUE(WaitTitle(room.get(), "One"));
    ASSERT_TRUE(WaitFor([&] { return !back.isEnabled() && forward.isEnabled(); }));
    forward.setEnabled(true);
    // Sends the command id directly, where the back step above went through a click; both must
    // navigate.
    room->OnCommand(IDC_WEB_FORWARD);
    ASSERT_TRUE(WaitTitle(room.get(), "Two"));
    ASSERT_TRUE(WaitFor([&] { return back.isEnabled() && !forward.isEnabled(); }));

    // Other command codes change nothing.
    EXPECT_TRUE(room->OnCommandStateChange(0, FALSE));
    EXPECT_TRUE(back.isEnabled());
}

TEST_F(RoomViewItemTest, HomeGoesToTheServiceAddressOrTheHallHomePage) {
    CListKind kind(nullptr);
    kind.m_ListKindInfo.wKindID = 7;
    // The server and its kind are declared before the room, so they outlive it. The room hands out
    // pointers into them, as the two address comparisons below show.
    CListServer server(&kind);
    std::strcpy(server.m_ListServerInfo.szBSAddress, site.Url("/service").c_str());
    RoomPtr room = MakeRoom();
    EXPECT_TRUE(room->SetServerItem(&server));
    EXPECT_EQ(room->GetServerInfo(), &server.m_ListServerInfo);
    EXPECT_EQ(room->GetKindInfo(), &kind.m_ListKindInfo);
    // Leaves for another page first, so that the service title can only come from the home button.
    room->Navigate(site.Url("/one").c_str());
    ASSERT_TRUE(WaitTitle(room.get(), "One"));
    room->GetButton(IDC_WEB_HOME).click();
    ASSERT_TRUE(WaitTitle(room.get(), "Service"));

    // The home address is shared by the whole program, so its bytes are saved here and put back at
    // the end for later tests.
    char saved[sizeof g_GlobalUnits.m_szHomeURL];
    std::memcpy(saved, g_GlobalUnits.m_szHomeURL, sizeof saved);
    g_GlobalUnits.SetHomeURL(site.Url("/home").c_str());
    // This room gets no server item, so its home command falls back to the hall's home page.
    RoomPtr home = MakeRoom();
    home->OnCommand(IDC_WEB_HOME);
    ASSERT_TRUE(WaitTitle(home.get(), "Home"));
    std::memcpy(g_GlobalUnits.m_szHomeURL, saved, sizeof saved);
}

TEST_F(RoomViewItemTest, AClosedRoomIgnoresNavigationAndLeavesItsParent) {
    RoomPtr room = MakeRoom();
    // A QPointer turns null when its object is deleted. It is checked below without running the
    // event loop, so closing must delete the browser at once.
    QPointer<CHtmlBrowerEx> browser = room->GetBrowser();
    room->CloseRoom();
    EXPECT_FALSE(room->IsWindowAlive());
    EXPECT_FALSE(room->isVisible());
    EXPECT_EQ(room->parentWidget(), nullptr);
    EXPECT_TRUE(browser.isNull());
    room->Navigate(site.Url("/one").c_str());
    // With the browser gone, each command has to return without touching it.
    for (UINT id : {IDC_WEB_BACK, IDC_WEB_REFRESH, IDC_WEB_HOME, IDC_WEB_FORWARD, IDC_WEB_STOP}) room->OnCommand(id);
    room->CloseRoom();  // twice is harmless
    Settle(300);
    EXPECT_EQ(site.Hits("/one"), 0);
}

TEST_F(RoomViewItemTest, WithoutTheSkinTheRoomStillBrowses) {
    // Clears the skin that the fixture has set, and must do so before the room is created.
    SkinScope none(false);
    RoomPtr room = MakeRoom();
    EXPECT_FALSE(room->GetButton(IDC_WEB_BACK).HasButtonImage());
    room->Navigate(site.Url("/one").c_str());
    ASSERT_TRUE(WaitTitle(room.get(), "One"));
}
