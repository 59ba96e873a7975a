// The web side joined to a real frame's plaza view: the tab strip and the home page built under
// the view with the view as the strip's host, and the frame's links reaching them.

#include "ViewsTestEnv.h"

#include "hall/frame/QiyanFrame.h"
#include "hall/app/PlazaWebBinding.h"
#include "hall/program/Globals.h"
#include "hall/views/HtmlBrowerEx.h"
#include "hall/tree/ServerItemView.h"
#include "hall/views/DlgControlBar.h"
#include "hall/views/RoomViewItem.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(PlazaWebBindingTest, BuildsTheWebSideUnderTheViewAndLinksTheFrame) {
    CPlazaWebBinding::Install();
    {
        CQiyanFrame frame;
        CPlazaViewItem& view = frame.m_PlazaViewItem;
        view.OnInitDialog();
        QCoreApplication::removePostedEvents(&view, kCommandEventType);
        CPlazaWebBinding* binding = nullptr;
        for (QObject* child : view.children()) {
            if (auto* b = dynamic_cast<CPlazaWebBinding*>(child)) binding = b;
        }
        ASSERT_NE(binding, nullptr);
        CDlgControlBar* bar = binding->GetControlBar();
        ASSERT_EQ(g_pControlBar, bar);
        EXPECT_EQ(bar->m_pPlazaViewItem, binding);
        EXPECT_EQ(bar->parentWidget(), &view);
        ASSERT_NE(binding->GetHomePage(), nullptr);
        EXPECT_EQ(binding->GetHomePage()->parentWidget(), &view);
        // The strip shows the home page at first.
        EXPECT_EQ(bar->m_pActiveViewItem, binding->GetHomePage());
        EXPECT_EQ(bar->m_crBackColor, RGB(225, 236, 244));

        view.setGeometry(9, 30, 900, 600);
        view.GetSplitter()->setGeometry(300, 2, 10, 598);
        binding->LayoutForPlaza(900, 600);
        EXPECT_EQ(bar->geometry(), QRect(310, 0, 590, 31));
        EXPECT_EQ(binding->GetHomePage()->geometry(), QRect(310, 31, 590, 568));
        // The strip's placing of the plaza window keeps the view where it is.
        EXPECT_EQ(binding->GetPlazaWindow(), &view);
        bar->ActivatePlazaViewItem();
        EXPECT_EQ(view.geometry(), QRect(9, 30, 900, 600));

        binding->SetRoomActive(true);
        EXPECT_EQ(view.m_bRoomActive, 1);
        binding->SetRoomActive(false);

        // Tree mode hides the web side, web mode the tree and the splitter.
        frame.SetViewMode(VIEW_MODE_TREE);
        EXPECT_TRUE(bar->isHidden());
        EXPECT_TRUE(binding->GetHomePage()->isHidden());
        EXPECT_FALSE(view.GetServerItemView()->isHidden());
        frame.SetViewMode(VIEW_MODE_WEB);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_TRUE(view.GetServerItemView()->isHidden());
        EXPECT_TRUE(view.GetSplitter()->isHidden());
        frame.SetViewMode(VIEW_MODE_NORMAL);
        EXPECT_FALSE(view.GetServerItemView()->isHidden());
        EXPECT_FALSE(view.GetSplitter()->isHidden());
    }
    CPlazaViewItem::SetWebPartsMaker({});
}

}  // namespace

namespace {

// The plaza view is the home page's document-complete sink: it fills the portal's form with the
// user's login once a completed document has one, then leaves later documents alone.
TEST(PlazaWebBindingTest, TheHomePageFillsOneDocumentOnlyAndKeepsTryingUntilThen) {
    Site site;
    site.Page("/cases", "<html><head><title>Cases</title></head><body>"
                        "<form action='/second' method='get'><input name='UserName'><input name='Password'></form>"
                        "</body></html>");
    site.Page("/split", "<html><head><title>Split</title></head><body>"
                        "<form action='/first' method='get'><input name='username'></form>"
                        "<form action='/second' method='get'><input name='password' type='password'></form>"
                        "</body></html>");
    site.Page("/second", "<html><head><title>Second</title></head><body>second</body></html>");
    CPlazaWebBinding::Install();
    {
        CQiyanFrame frame;
        CPlazaViewItem& view = frame.m_PlazaViewItem;
        view.OnInitDialog();
        QCoreApplication::removePostedEvents(&view, kCommandEventType);
        CRoomViewItem* home = nullptr;
        for (QObject* child : view.children()) {
            if (auto* b = dynamic_cast<CPlazaWebBinding*>(child)) home = b->GetHomePage();
        }
        ASSERT_NE(home, nullptr);
        g_GlobalUnits.SetHomeURL(site.Url("/").c_str());
        CopyCut(g_GlobalUnits.m_UserData.szAccount, "user");
        CopyCut(g_GlobalUnits.m_UserData.szPassword, "secret");
        home->resize(400, 300);
        home->show();
        auto open = [&](const char* path, const char* title) {
            view.NavigateWebPage(site.Url(path).c_str());
            return WaitFor([&] { return home->GetBrowser()->title() == title; });
        };
        ASSERT_TRUE(open("/cases", "Cases"));  // not filled: the sink stays
        Settle(300);
        ASSERT_TRUE(open("/split", "Split"));
        ASSERT_TRUE(WaitFor([&] { return site.Hits("/second") == 1; }));
        EXPECT_EQ(site.Param("/second", "password"), "secret");
        ASSERT_TRUE(WaitFor([&] { return home->GetBrowser()->title() == "Second"; }));
        ASSERT_TRUE(open("/split", "Split"));  // a later document is left alone
        Settle(500);
        EXPECT_EQ(site.Hits("/second"), 1);
        g_GlobalUnits.m_UserData = {};
        g_GlobalUnits.SetHomeURL("");
    }
    CPlazaViewItem::SetWebPartsMaker({});
}

}  // namespace
