// The plaza view's children: where each layout puts the tree, the tab strip and the web area in
// each view mode, and what clicks in the service tree do.

#include "hall/tests/HallTestSupport.h"

#include "hall/program/Globals.h"
#include "hall/plaza/PlazaViewItem.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/tree/ListKind.h"
#include "hall/tree/ListServer.h"
#include "hall/tree/ServerItemView.h"
#include "kits/corekit/GbkText.h"

#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QCoreApplication>
#include <QImage>
#include <QResizeEvent>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Gives the view plain widgets for the bar and the home page, and callbacks that note in m_Steps,
// in order, what the view asked for. Tests call Init before they use the tree or the splitter,
// which do not exist earlier.
class PlazaViewLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        m_Frame = std::make_unique<CQiyanFrame>();
        CPlazaViewItem::WebParts parts;
        parts.controlBar = m_Bar;
        parts.homePage = m_Home;
        // Asked at call time, so a test can change m_pActive after the view has this callback.
        parts.activeView = [this] { return m_pActive; };
        parts.activatePlaza = [this] { m_Steps.push_back("plaza"); };
        parts.navigate = [this](const std::string& url) { m_Steps.push_back("go " + url); };
        parts.openServerItem = [this](CListServer* server) {
            m_Steps.push_back("open " + std::to_string(server->m_ListServerInfo.wServerID));
            return 0;
        };
        View().SetWebParts(parts);
    }
    void TearDown() override {
        // The callbacks hold this fixture, so the frame goes first; the event handling then
        // finishes deletions that were put off.
        m_Frame.reset();
        ProcessEvents(10);
    }
    CPlazaViewItem& View() { return m_Frame->m_PlazaViewItem; }
    void Init() {
        View().OnInitDialog();
        // The login dialog is the login tests' business.
        QCoreApplication::removePostedEvents(&View(), kCommandEventType);
        m_Steps.clear();
    }

    std::unique_ptr<CQiyanFrame> m_Frame;
    // Owned by the view once it adopts them.
    QWidget* m_Bar = new QWidget;
    QWidget* m_Home = new QWidget;
    QWidget* m_pActive = nullptr;
    std::vector<std::string> m_Steps;
};

TEST_F(PlazaViewLayoutTest, InitBuildsTheTreeAndSplitterAndShowsThePlaza) {
    EXPECT_EQ(View().GetServerItemView(), nullptr);
    Init();
    ASSERT_NE(View().GetServerItemView(), nullptr);
    ASSERT_NE(View().GetSplitter(), nullptr);
    EXPECT_EQ(m_Bar->parentWidget(), &View());
    EXPECT_EQ(m_Home->parentWidget(), &View());
    EXPECT_EQ(g_GlobalUnits.m_ServerListManager.GetServerListSink(), View().GetServerItemView());
    EXPECT_EQ(View().m_bInitialized, 1);
}

// Three guards, one at a time: width 0, height 0, then a valid size with the initialised flag
// down. Geometry is read after Init so that a move would show.
TEST_F(PlazaViewLayoutTest, NothingMovesBeforeInitOrAtZeroSize) {
    Init();
    const QRect tree = View().GetServerItemView()->geometry();
    const QRect bar = m_Bar->geometry();
    View().LayoutForPlaza(0, 500);
    View().LayoutForRoom(800, 0);
    EXPECT_EQ(View().GetServerItemView()->geometry(), tree);
    EXPECT_EQ(m_Bar->geometry(), bar);
    View().m_bInitialized = 0;
    View().LayoutForPlaza(800, 500);
    EXPECT_EQ(View().GetServerItemView()->geometry(), tree);
}

TEST_F(PlazaViewLayoutTest, LayoutsByViewMode) {
    Init();
    // A local child of the view: destroyed at the end of the test body, before the frame, so its
    // parent does not delete it.
    QWidget room(&View());
    // A small rectangle that none of the layouts below produces, so a widget that still has it was
    // not moved.
    const QRect untouched(1, 1, 5, 5);
    struct Case {
        int mode;
        bool roomLayout;
        bool hasRoom;
        QRect tree, bar, web;  // web: the home page or the room; untouched: not moved
    };
    const int s = 300;
    // For 800 x 500 with the splitter at 300 and 10 wide, the web area starts at 310 and is 800 -
    // 310 = 490 wide. The strip on top takes 31, which leaves 469 for a room and 468, one less,
    // for the home page in the plaza layout. Tree mode gives the tree the full 800 and leaves bar
    // and web area alone; web mode gives those two the full width and leaves the tree alone.
    const Case cases[] = {
        {VIEW_MODE_NORMAL, false, false, {0, 31, s, 469}, {s + 10, 0, 490, 31}, {s + 10, 31, 490, 468}},
        {VIEW_MODE_NORMAL, true, true, {0, 31, s, 469}, {s + 10, 0, 490, 31}, {s + 10, 31, 490, 469}},
        {VIEW_MODE_TREE, false, false, {0, 31, 800, 469}, untouched, untouched},
        {VIEW_MODE_TREE, true, true, {0, 31, 800, 469}, untouched, untouched},
        {VIEW_MODE_WEB, false, false, untouched, {0, 0, 800, 31}, {0, 31, 800, 468}},
        {VIEW_MODE_WEB, true, true, untouched, {0, 0, 800, 31}, {0, 31, 800, 469}},
        // No room shown: the home page takes the room's place.
        {VIEW_MODE_WEB, true, false, untouched, {0, 0, 800, 31}, {0, 31, 800, 469}},
    };
    for (const Case& c : cases) {
        m_Frame->m_nViewMode = c.mode;
        m_pActive = c.hasRoom ? &room : nullptr;
        QWidget* web = c.roomLayout && c.hasRoom ? &room : m_Home;
        for (QWidget* w : {static_cast<QWidget*>(View().GetServerItemView()), m_Bar, m_Home, static_cast<QWidget*>(&room)}) {
            // Reset for each row, or a position left by the row before could pass for a result.
            w->setGeometry(untouched);
        }
        View().GetSplitter()->setGeometry(s, 50, 10, 10);
        if (c.roomLayout) {
            View().LayoutForRoom(800, 500);
        } else {
            View().LayoutForPlaza(800, 500);
        }
        const std::string what = "mode " + std::to_string(c.mode) + (c.roomLayout ? " room" : " plaza");
        // In each row the splitter keeps x and width and gets y 2 and height 500 - 2 = 498; it was
        // put at y 50 to show this.
        EXPECT_EQ(View().GetSplitter()->geometry(), QRect(s, 2, 10, 498)) << what;
        EXPECT_EQ(View().GetServerItemView()->geometry(), c.tree) << what;
        EXPECT_EQ(m_Bar->geometry(), c.bar) << what;
        EXPECT_EQ(web->geometry(), c.web) << what;
        if (web != m_Home) {
            EXPECT_EQ(m_Home->geometry(), untouched) << what;
        }
    }
}

TEST_F(PlazaViewLayoutTest, ResizeLaysOutForTheShownView) {
    Init();
    QWidget room(&View());
    m_pActive = &room;
    View().GetSplitter()->setGeometry(280, 2, 10, 100);
    // The flag chooses the room layout; m_pActive alone does not, as the second half of the test
    // shows.
    View().m_bRoomActive = 1;
    View().resize(700, 400);
    // Sent by hand because Qt holds back resize events for a widget that is not shown.
    QResizeEvent resized(QSize(700, 400), QSize(0, 0));
    QCoreApplication::sendEvent(&View(), &resized);
    // The room starts at 280 + 10 = 290 and gets 700 - 290 = 410 by 400 - 31 = 369.
    EXPECT_EQ(room.geometry(), QRect(290, 31, 410, 369));
    // A drag of the splitter lays out for the current size the same way.
    View().m_bRoomActive = 0;
    View().GetSplitter()->setGeometry(320, 2, 10, 100);
    View().OnSplitterMoved();
    // Now 320 + 10 = 330 and 700 - 330 = 370; the plaza layout's height is 400 - 31 - 1 = 368.
    EXPECT_EQ(m_Home->geometry(), QRect(330, 31, 370, 368));
}

TEST_F(PlazaViewLayoutTest, TreeClicksShowPagesAndOpenServices) {
    Init();
    // The server "help" has a help page and a shop page, "shop" only a shop page, "bare" neither:
    // a click prefers the help page, then takes the shop page, and with neither does nothing.
    CListKind kind(nullptr);
    CListServer help(&kind), shop(&kind), bare(&kind);
    help.m_ListServerInfo.wServerID = 7;
    std::snprintf(help.m_ListServerInfo.szBSHelp, sizeof(help.m_ListServerInfo.szBSHelp), "http://127.0.0.1/help");
    std::snprintf(help.m_ListServerInfo.szShopUrl, sizeof(help.m_ListServerInfo.szShopUrl), "http://127.0.0.1/shop7");
    std::snprintf(shop.m_ListServerInfo.szShopUrl, sizeof(shop.m_ListServerInfo.szShopUrl), "http://127.0.0.1/shop");

    View().OnItemLeftClick(&help, nullptr, nullptr);
    View().OnItemLeftClick(&shop, nullptr, nullptr);
    EXPECT_EQ(m_Steps, (std::vector<std::string>{"plaza", "go http://127.0.0.1/help", "plaza", "go http://127.0.0.1/shop"}));

    m_Steps.clear();
    // No page, a kind, no item: none of these clicks may even switch to the plaza.
    View().OnItemLeftClick(&bare, nullptr, nullptr);
    View().OnItemLeftClick(&kind, nullptr, nullptr);
    View().OnItemLeftClick(nullptr, nullptr, nullptr);
    View().OnItemLeftDoubleClick(nullptr, nullptr, nullptr);
    View().OnItemRightDoubleClick(&help, nullptr, nullptr);
    EXPECT_TRUE(m_Steps.empty());

    View().OnItemLeftDoubleClick(&help, nullptr, nullptr);
    // A kind outside the tool type starts nothing.
    View().OnItemLeftDoubleClick(&kind, nullptr, nullptr);
    EXPECT_EQ(m_Steps, (std::vector<std::string>{"open 7"}));
}

}  // namespace

namespace {

TEST(PlazaViewPaintTest, FillsTheBackgroundAndWritesTheTreeCaption) {
    CPlazaViewItem view;
    view.resize(200, 60);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 50), QColor(225, 236, 244));
    // The caption's ink lies in its line, nowhere below it.
    bool ink = false;
    for (int x = 19; x < 80 && !ink; ++x) {
        // Covers x 19 to 79 and y 12 to 25 and stops at the first pixel that is not background.
        for (int y = 12; y < 26 && !ink; ++y) ink = image.pixelColor(x, y) != QColor(225, 236, 244);
    }
    EXPECT_TRUE(ink);
}

// Compares the painted strip with pixels of the two skin images themselves, so the test needs the
// skin pack in the program folder.
TEST(PlazaViewPaintTest, TheCaptionStripComesFromTheSkinUpToTheTreesEdge) {
    CResData pack;
    ASSERT_TRUE(pack.LoadResFromData(BinDir() + "/Res/Frame.dat"));
    CResData* before = CSkinWndObject::GetResData();
    CSkinWndObject::SetResData(&pack);
    {
        // The block destroys view and images before the earlier pack is put back.
        CPlazaViewItem view;
        view.OnInitDialog();
        QCoreApplication::removePostedEvents(&view, kCommandEventType);
        CSkinImage bar, end;
        unsigned long size = 0;
        unsigned char* bytes = pack.ReadData("Frame\\FRAME_BG_TREE_TOPBAR.bmp", size);
        bar.SetLoadInfo(bytes, static_cast<long>(size), true);
        bytes = pack.ReadData("Frame\\FRAME_BG_TREE_TOPBAR_L.bmp", size);
        end.SetLoadInfo(bytes, static_cast<long>(size), true);
        ASSERT_TRUE(bar.LockResource() && end.LockResource());
        // The splitter's place decides the tree's width.
        view.resize(600, 300);
        view.GetSplitter()->setGeometry(400, 2, 10, 298);
        view.OnSize(600, 300);
        ASSERT_EQ(view.GetServerItemView()->width(), 400);
        const QImage image = view.grab().toImage();
        const int w = bar.GetWidth(), h = bar.GetHeight();
        // A bar as wide as the tree would leave nothing to stretch.
        ASSERT_LT(w, 400);
        // The bar's own pixels, then its right half stretched, the end piece at the tree's right
        // edge, then the background.
        EXPECT_EQ(image.pixelColor(2, h - 3), bar.GetImage().pixelColor(2, h - 3));
        EXPECT_EQ(image.pixelColor(300, h / 2), bar.GetImage().pixelColor(w - 1, h / 2));
        // (the splitter covers the end piece from its third row down)
        EXPECT_EQ(image.pixelColor(405, 1), end.GetImage().pixelColor(5, 1));
        EXPECT_EQ(image.pixelColor(400 + end.GetWidth() + 5, h / 2), QColor(225, 236, 244));
        bar.UnLockResource();
        end.UnLockResource();
    }
    CSkinWndObject::SetResData(before);
}

// The title must come from showing, not from construction. The frame is declared first, so the
// view is destroyed before it and is not deleted by its parent.
TEST(PlazaViewPaintTest, ShowingNamesTheMainWindow) {
    QWidget frame;
    CPlazaViewItem view(&frame);
    EXPECT_TRUE(frame.windowTitle().isEmpty());
    frame.show();
    EXPECT_EQ(frame.windowTitle(), GbkToQString("栖岩大厅"));
}

}  // namespace
