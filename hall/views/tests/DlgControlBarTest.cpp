/*
 * Drives the real tab strip over a fake plaza view and checks which view is shown, which tab is
 * highlighted and when rooms are freed. SetUp leaves the bar on the home page with twelve services
 * and no open room; tests open rooms through Open and compare the bar's list, active view and
 * highlight. Closing a single room ends its window at once but its object only later, from a
 * posted message, so tests hold QPointers and wait for them to turn null.
 */
#include "ViewsTestEnv.h"

#include "hall/program/GlobalUnits.h"
#include "hall/program/Globals.h"
#include "hall/tree/ListServer.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "hall/views/DlgControlBar.h"
#include "hall/views/HtmlBrowerEx.h"
#include "hall/views/IControlBarHost.h"
#include "hall/views/RoomViewItem.h"
#include "kits/corekit/GbkText.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The plaza view as the tab strip sees it: its window, the home page, and what it was asked.
class FakePlaza : public QWidget, public IControlBarHost {
public:
    FakePlaza() {
        resize(800, 600);
        // Makes the home page's window a hidden child of this one; it shows up only when the bar
        // activates it.
        homePage.Create(this);
    }

    QWidget* GetPlazaWindow() override { return this; }
    CRoomViewItem* GetHomePage() override { return home; }
    void SetRoomActive(bool active) override { roomActive = active; }
    void LayoutForPlaza(int cx, int cy) override { layouts.push_back("plaza " + std::to_string(cx) + "x" + std::to_string(cy)); }
    void LayoutForRoom(int cx, int cy) override { layouts.push_back("room " + std::to_string(cx) + "x" + std::to_string(cy)); }

    CRoomViewItem homePage;  // a member, as the plaza view keeps it
    CRoomViewItem* home = &homePage;
    // Starts as true so that a test expecting false proves that the bar really called
    // SetRoomActive.
    bool roomActive = true;
    std::vector<std::string> layouts;
};

class DlgControlBarTest : public testing::Test {
protected:
    void SetUp() override {
        // No modal box ever: every box is written down and answered.
        CGlobalUnits::SetMessagePresenter([this](const tagMesssageBox& box, QWidget* parent, bool) {
            shown.push_back(std::string(box.szText));
            shownParents.push_back(parent);
            return 1;
        });
        bar = std::make_unique<CDlgControlBar>(&plaza);
        bar->m_crBackColor = RGB(225, 236, 244);
        bar->m_pPlazaViewItem = &plaza;
        ASSERT_TRUE(bar->OnInitDialog());
        bar->setGeometry(0, 0, 800, 40);
        // The view area starts below the 40 pixel bar; its size, 800 x 560, is what the layout
        // calls are expected to report.
        bar->SetViewItemRect(0, 40, 800, 560);
        plaza.show();
        bar->show();
        bar->ActivatePlazaViewItem();
        // Twelve services of kind 1 with ids 100 to 111, more than the ten tabs can hold. They are
        // only records here: no room opens until a test asks for one.
        for (int i = 0; i < 12; ++i) {
            auto server = std::make_unique<CListServer>(nullptr);
            server->m_ListServerInfo.wKindID = 1;
            server->m_ListServerInfo.wServerID = static_cast<WORD>(100 + i);
            std::snprintf(server->m_ListServerInfo.szServerName, sizeof server->m_ListServerInfo.szServerName, "服务%d", i);
            servers.push_back(std::move(server));
        }
    }
    void TearDown() override {
        // The bar goes first, while the plaza window, the services and the skin that its rooms use
        // still exist.
        bar.reset();
        Settle(50);
        CGlobalUnits::SetMessagePresenter({});
        // The user data is global, so a login made by one test would otherwise carry over to the
        // next.
        g_GlobalUnits.m_UserData = {};
    }

    // Opens the service's room as the launcher does; returns it.
    CRoomViewItem* Open(int service) {
        // EXPECT is used because ASSERT needs a function that returns void. A new room takes index
        // 0, so that is the one handed back.
        EXPECT_TRUE(bar->CreateViewItem(servers[service].get(), "about:blank"));
        return bar->GetRoomViewItem(0);
    }
    int Count() const {
        // Rooms are packed from index 0, so the first null entry ends the count.
        int n = 0;
        while (n < MAX_ROOM_VIEW && bar->m_RoomViewItems[n] != nullptr) ++n;
        return n;
    }
    bool Shown(CRoomViewItem* room) const { return bar->m_pActiveViewItem == room && room->isVisible(); }
    // Exactly the tab at index (or the plaza button for -1) is highlighted.
    void ExpectHighlight(int index) {
        EXPECT_EQ(bar->m_nActiveIndex, index);
        EXPECT_EQ(bar->GetPlazaButton().GetButtonMode(), index < 0 ? 1 : 0);
        // Unused tabs are checked as well, so a highlight left behind on a hidden tab fails too.
        for (int i = 0; i < MAX_ROOM_VIEW; ++i) EXPECT_EQ(bar->GetRoomTab(i).GetButtonMode(), i == index ? 1 : 0) << i;
    }

    // Members are destroyed in reverse order, so the skin declared first outlasts everything that
    // draws with it.
    SkinScope skin;
    FakePlaza plaza;
    std::unique_ptr<CDlgControlBar> bar;
    std::vector<std::unique_ptr<CListServer>> servers;
    std::vector<std::string> shown;
    std::vector<QWidget*> shownParents;
};

}  // namespace

TEST_F(DlgControlBarTest, StartsOnTheHomePage) {
    // Without buttons the position, text and highlight checks below would mean nothing, so the
    // test stops here.
    ASSERT_TRUE(bar->HasButtons());
    EXPECT_EQ(g_pControlBar, bar.get());
    EXPECT_EQ(bar->m_pActiveViewItem, plaza.home);
    EXPECT_TRUE(plaza.home->isVisible());
    EXPECT_FALSE(plaza.roomActive);
    EXPECT_EQ(plaza.layouts.back(), "plaza 800x560");
    EXPECT_EQ(bar->GetPlazaButton().pos(), QPoint(10, 7));
    EXPECT_EQ(bar->GetPlazaButton().text(), GbkToQString("栖岩大厅"));
    ExpectHighlight(-1);
    for (int i = 0; i < MAX_ROOM_VIEW; ++i) EXPECT_FALSE(bar->GetRoomTab(i).isVisible());
}

TEST_F(DlgControlBarTest, NewRoomsTakeTheFirstTabAndTabsArePlacedInARow) {
    CRoomViewItem* a = Open(0);
    CRoomViewItem* b = Open(1);
    ASSERT_EQ(Count(), 2);
    // The later room pushed the earlier one from index 0 to index 1.
    EXPECT_EQ(bar->GetRoomViewItem(0), b);
    EXPECT_EQ(bar->GetRoomViewItem(1), a);
    EXPECT_TRUE(Shown(b));
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(plaza.home->isVisible());
    EXPECT_TRUE(plaza.roomActive);
    EXPECT_EQ(plaza.layouts.back(), "room 800x560");
    EXPECT_EQ(b->GetBackColor(), RGB(225, 236, 244));
    ExpectHighlight(0);

    const QRect plazaButton = bar->GetPlazaButton().geometry();
    // The step between tabs is the plaza button's width plus 8, not the tab's own 108. A plaza
    // button 108 wide at x 10 would give R = 118 and tabs at x 126 and 242.
    const int W = plazaButton.width();
    const int R = plazaButton.x() + plazaButton.width();
    for (int i = 0; i < 2; ++i) {
        CSkinCloseButton& tab = bar->GetRoomTab(i);
        EXPECT_TRUE(tab.isVisible());
        EXPECT_EQ(tab.geometry(), QRect(R + 8 + i * (W + 8), 7, 108, 25)) << i;
    }
    EXPECT_EQ(bar->GetRoomTab(0).text(), GbkToQString("服务1"));
    EXPECT_EQ(bar->GetRoomTab(1).text(), GbkToQString("服务0"));
    EXPECT_FALSE(bar->GetRoomTab(2).isVisible());

    // The tab command shows an open room; the plaza button brings back the home page.
    EXPECT_TRUE(bar->OnCommand(IDC_ROOM_TAB + 1));
    EXPECT_TRUE(Shown(a));
    EXPECT_FALSE(b->isVisible());
    ExpectHighlight(1);
    bar->GetPlazaButton().click();
    EXPECT_EQ(bar->m_pActiveViewItem, plaza.home);
    EXPECT_TRUE(plaza.home->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(plaza.roomActive);
    ExpectHighlight(-1);
}

TEST_F(DlgControlBarTest, AnEleventhRoomPushesTheTenthTabOut) {
    // QPointer turns null when its widget is destroyed, which lets the test watch a room without
    // touching freed memory.
    std::vector<QPointer<CRoomViewItem>> rooms;
    for (int i = 0; i < 10; ++i) rooms.emplace_back(Open(i));
    ASSERT_EQ(Count(), 10);
    QPointer<CRoomViewItem> oldest = rooms[0];
    // Each new room moved the first one a place further, so after ten it stands at the last index,
    // 9.
    ASSERT_EQ(bar->GetRoomViewItem(9), oldest.data());

    CRoomViewItem* newest = Open(10);
    EXPECT_EQ(Count(), 10);
    EXPECT_EQ(bar->GetRoomViewItem(0), newest);
    // Service 0 fell off the end, so service 1, the second oldest, has moved from index 8 to 9.
    EXPECT_EQ(bar->GetRoomViewItem(9), rooms[1].data());
    EXPECT_EQ(bar->FindViewItem(1, 100), -1);
    // The window is closed at once but the object must still be there, because its release waits
    // for the event loop.
    ASSERT_FALSE(oldest.isNull());
    EXPECT_FALSE(oldest->IsWindowAlive());
    ASSERT_TRUE(WaitFor([&] { return oldest.isNull(); }, 2000));  // released from the posted message
    EXPECT_TRUE(Shown(newest));
    ExpectHighlight(0);
}

TEST_F(DlgControlBarTest, ClosingRoomsKeepsOneShownViewAndItsHighlightedTab) {
    CRoomViewItem* a = Open(0);
    CRoomViewItem* b = Open(1);
    CRoomViewItem* c = Open(2);  // tabs: c b a

    // The shown room in the middle closes: the right-most room is shown.
    bar->OnCommand(IDC_ROOM_TAB + 1);
    ASSERT_TRUE(Shown(b));
    QPointer<CRoomViewItem> closed = b;
    bar->CloseViewItem(b);
    EXPECT_FALSE(closed->IsWindowAlive());
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(Shown(a));
    ExpectHighlight(1);
    ASSERT_TRUE(WaitFor([&] { return closed.isNull(); }, 2000));

    // A room that is not shown closes: the shown room keeps its highlight at its new index.
    bar->OnCommand(IDC_ROOM_TAB + 1);  // a
    // Here c leaves index 0 and a moves from 1 to 0; the highlight must follow the room, not the
    // old number.
    bar->CloseViewItem(c);
    EXPECT_EQ(bar->GetRoomViewItem(0), a);
    EXPECT_TRUE(Shown(a));
    ExpectHighlight(0);

    // The last room closes: the home page comes back.
    bar->CloseViewItem(a);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(bar->m_pActiveViewItem, plaza.home);
    EXPECT_TRUE(plaza.home->isVisible());
    EXPECT_FALSE(plaza.roomActive);
    ExpectHighlight(-1);
    for (int i = 0; i < MAX_ROOM_VIEW; ++i) EXPECT_FALSE(bar->GetRoomTab(i).isVisible());
}

// With the home page shown no tab is highlighted. Closing b moves the other room to index 0, and
// that shift must not light its tab or bring it to the front.
TEST_F(DlgControlBarTest, ClosingANotShownRoomWhileTheHomePageIsShownHighlightsNothing) {
    Open(0);
    CRoomViewItem* b = Open(1);
    bar->ActivatePlazaViewItem();
    bar->CloseViewItem(b);
    EXPECT_EQ(bar->m_pActiveViewItem, plaza.home);
    ExpectHighlight(-1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(DlgControlBarTest, TheCloseMarkOfAHiddenTabShowsItsRoomThenClosesIt) {
    CRoomViewItem* a = Open(0);
    CRoomViewItem* b = Open(1);
    Open(2);  // tabs: c b a, c shown
    ASSERT_TRUE(bar->GetRoomTab(1).HasCloseImage());
    CSkinCloseButton& tab = bar->GetRoomTab(1);
    const QRect area = tab.GetCloseRect();
    // A 108-wide tab with the 28 x 14 close strip: left 108 - 14 - 2, right 108 + 14 - 2.
    ASSERT_EQ(tab.width(), 108);
    EXPECT_EQ(area, QRect(92, 2, 28, 14));
    // The point is (95, 5): inside the close area and also inside the tab, which ends at x 107
    // while the area runs on to 119.
    const QPoint at(area.left() + 3, area.top() + 3);
    ASSERT_TRUE(tab.rect().contains(at));

    QPointer<CRoomViewItem> closed = b;
    QMouseEvent move(QEvent::MouseMove, QPointF(at), tab.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Events are sent straight to the tab and handled before the call returns, so the hover flag
    // can be read on the next line.
    QCoreApplication::sendEvent(&tab, &move);
    EXPECT_TRUE(tab.IsCloseHover());
    // A click needs both events. The release first clicks the tab, which shows b, and then finds
    // the point in the close area and closes b.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), tab.mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&tab, &event);
    }
    // The list is now c a: c keeps index 0 and a has moved up from 2 to 1.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(bar->FindViewItem(1, 101), -1);
    // b was shown by the click, so its closing shows the right-most room.
    EXPECT_TRUE(Shown(a));
    ExpectHighlight(1);
    ASSERT_TRUE(WaitFor([&] { return closed.isNull(); }, 2000));

    // A press outside the close mark only shows the room.
    const QPoint body(10, 12);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(body), bar->GetRoomTab(0).mapToGlobal(QPointF(body)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar->GetRoomTab(0), &event);
    }
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(bar->m_nActiveIndex, 0);
}

TEST_F(DlgControlBarTest, CloseAllThenTheHomePageTouchesNoClosedRoom) {
    std::vector<QPointer<CRoomViewItem>> rooms;
    for (int i = 0; i < 3; ++i) rooms.emplace_back(Open(i));
    ASSERT_TRUE(Shown(rooms[2]));
    bar->CloseAllViewItem();
    // CloseAllViewItem does not wait for a posted message as CloseViewItem does: the rooms are
    // gone when it returns.
    for (const auto& room : rooms) EXPECT_TRUE(room.isNull());  // released at once
    EXPECT_EQ(Count(), 0);
    // The active pointer must be null by now, or activating the home page next would reach for a
    // freed room.
    EXPECT_EQ(bar->m_pActiveViewItem, nullptr);
    EXPECT_FALSE(plaza.roomActive);
    for (int i = 0; i < MAX_ROOM_VIEW; ++i) EXPECT_FALSE(bar->GetRoomTab(i).isVisible());

    bar->ActivatePlazaViewItem();
    EXPECT_EQ(bar->m_pActiveViewItem, plaza.home);
    EXPECT_TRUE(plaza.home->isVisible());
    ExpectHighlight(-1);

    // A room not yet placed goes too.
    auto* pending = new CRoomViewItem();
    ASSERT_TRUE(pending->Create(&plaza));
    QPointer<CRoomViewItem> watch = pending;
    bar->m_pNewRoomViewItem = pending;
    bar->CloseAllViewItem();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(bar->m_pNewRoomViewItem, nullptr);
}

TEST_F(DlgControlBarTest, FindsRoomsByServiceUpToTheFirstEmptyTab) {
    CRoomViewItem* a = Open(0);
    Open(1);
    struct Case {
        WORD kind;
        WORD server;
        int index;
    } cases[] = {{1, 101, 0}, {1, 100, 1}, {1, 102, -1}, {2, 100, -1}};
    for (const Case& c : cases) EXPECT_EQ(bar->FindViewItem(c.kind, c.server), c.index) << c.server;

    // An entry behind an empty one is not in the list.
    bar->m_RoomViewItems[1] = nullptr;
    bar->m_RoomViewItems[2] = a;
    EXPECT_EQ(bar->FindViewItem(1, 100), -1);
    // The list is packed again, since the reuse check below and the bar's own cleanup work on it.
    bar->m_RoomViewItems[1] = a;
    bar->m_RoomViewItems[2] = nullptr;

    // The launcher's reuse of an open room.
    bar->ReopenViewItem(1, "about:blank");
    EXPECT_TRUE(Shown(a));
    ExpectHighlight(1);
}

TEST_F(DlgControlBarTest, ARoomInNoListIsStillClosedAndReleased) {
    // This room is never given to the bar, so it has no tab index to remove.
    auto* stray = new CRoomViewItem();
    ASSERT_TRUE(stray->Create(&plaza));
    QPointer<CRoomViewItem> watch = stray;
    Open(0);
    bar->CloseViewItem(stray);
    bar->CloseViewItem(stray);  // again before its release arrives: still one release
    // The pointer is still valid here, because no event loop has run since the release was posted.
    EXPECT_FALSE(stray->IsWindowAlive());
    EXPECT_EQ(Count(), 1);
    ASSERT_TRUE(WaitFor([&] { return watch.isNull(); }, 2000));
    // Null is accepted by both calls and leaves the open room in place.
    bar->CloseViewItem(nullptr);
    bar->ActivateViewItem(nullptr);
    EXPECT_EQ(Count(), 1);
}

TEST_F(DlgControlBarTest, ABarGoingAwayReleasesTheRoomsItHasNotReleasedYet) {
    QPointer<CRoomViewItem> closed = Open(0);
    QPointer<CRoomViewItem> open = Open(1);
    bar->CloseViewItem(closed);
    // The release is posted but not yet handled, so the object still exists and the bar has to
    // remember it.
    ASSERT_FALSE(closed.isNull());
    bar.reset();
    // No event loop ran since the close, so it was the bar's own destruction that freed the
    // waiting room, along with the one still open.
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(g_pControlBar, nullptr);
}

TEST_F(DlgControlBarTest, AWebServiceOpenedTwiceHasOneRoomNavigatedBackToItsAddress) {
    Site site;
    site.Page("/svc", "<html><head><title>Svc</title></head><body>svc</body></html>");
    site.Page("/away", "<html><head><title>Away</title></head><body>away</body></html>");
    CListServer& web = *servers[5];
    std::snprintf(web.m_ListServerInfo.szBSAddress, sizeof web.m_ListServerInfo.szBSAddress, "%s", site.Url("/svc").c_str());
    // Nobody logged in: the bar's own box says so and no room opens.
    EXPECT_EQ(bar->OpenServerItem(&web), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "你还没有登录，请先登录栖岩大厅！");
    EXPECT_EQ(shownParents[0], bar.get());
    EXPECT_EQ(Count(), 0);

    CopyCut(g_GlobalUnits.m_UserData.szAccount, "user");
    EXPECT_EQ(bar->OpenServerItem(&web), 0);
    ASSERT_EQ(Count(), 1);
    CRoomViewItem* room = bar->GetRoomViewItem(0);
    // The addresses are compared: the room hands out the service's own record, not a copy.
    EXPECT_EQ(room->GetServerInfo(), &web.m_ListServerInfo);
    // Pages load asynchronously, so the title is the sign that this one has arrived.
    ASSERT_TRUE(WaitFor([&] { return room->GetBrowser()->title() == "Svc"; }));
    room->Navigate(site.Url("/away").c_str());
    ASSERT_TRUE(WaitFor([&] { return room->GetBrowser()->title() == "Away"; }));

    Open(0);  // another room in front
    // The room is found by kind and id, so no third one opens. It stands at index 1 behind the
    // newer room, and it is sent from the other page back to the service's address.
    bar->OpenServerItem(&web);
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(Shown(room));
    ExpectHighlight(1);
    ASSERT_TRUE(WaitFor([&] { return room->GetBrowser()->title() == "Svc"; }));
}

TEST_F(DlgControlBarTest, ExitHallAsksTheMainWindowToClose) {
    QWidget main;
    main.show();
    bar->SetMainWindow(&main);
    bar->ExitHall();
    EXPECT_TRUE(main.isVisible());  // posted, not sent
    ASSERT_TRUE(WaitFor([&] { return !main.isVisible(); }, 2000));
}

// Does not use the fixture, which loads a skin and expects the buttons. Only the views are checked
// here: the room becomes active, and closing it brings back the home page.
TEST(DlgControlBarNoSkinTest, WithoutTheSkinThereAreNoButtonsButRoomsWork) {
    SkinScope none(false);
    FakePlaza plaza;
    CDlgControlBar bar(&plaza);
    bar.m_pPlazaViewItem = &plaza;
    ASSERT_TRUE(bar.OnInitDialog());
    EXPECT_FALSE(bar.HasButtons());
    bar.ActivatePlazaViewItem();
    CListServer server(nullptr);
    ASSERT_TRUE(bar.CreateViewItem(&server, "about:blank"));
    CRoomViewItem* room = bar.GetRoomViewItem(0);
    EXPECT_EQ(bar.m_pActiveViewItem, room);
    bar.CloseViewItem(room);
    EXPECT_EQ(bar.m_pActiveViewItem, plaza.home);
    // The closed room is released from a posted message, so that message gets time before the bar
    // and the plaza go.
    Settle(50);
}
