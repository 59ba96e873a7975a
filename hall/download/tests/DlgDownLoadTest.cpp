/*
 * Operates the download list through its commands, mouse events and row requests, and checks
 * layout, selection, row states and what the rest of the hall is told. Rows use either a dead
 * local address, which makes them fail quickly, or a local file server with signed shell scripts,
 * which takes them through download, signature check and installation. Progress arrives through
 * the event loop, so tests wait on conditions instead of reading states at once. The skin, the
 * login flag and the trusted key are process-wide, and the fixture resets them around each test.
 */
#include "DownloadTestSupport.h"

#include "hall/program/Globals.h"
#include "hall/program/PlatformEvent.h"
#include "hall/download/DlgDownLoad.h"
#include "hall/download/DownLoadSink.h"
#include "hall/download/InstallerTrust.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinTypes.h"
#include "platform/Paths.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A stand-in for the main frame that counts close requests.
class MainWindowStandIn : public QWidget {
public:
    int closes = 0;

protected:
    // Counts the request even though the window is never shown, so a test can tell whether the
    // list asked the hall to close.
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

// An address nobody answers: the row fails on its own soon after it starts.
std::string DeadUrl(int n) { return "http://127.0.0.1:1/dead/Setup" + std::to_string(n) + ".sh"; }

class DlgDownLoadTest : public testing::Test {
protected:
    void SetUp() override {
        resData = std::make_unique<CResData>();
        ASSERT_TRUE(resData->LoadResFromData(GetEnvironmentVariable("VELK_BIN_DIR") + "/Res/Frame.dat"));
        g_GlobalUnits.m_pResData = resData.get();
        // The login flag decides whether emptying the list also closes the hall; tests start
        // logged out unless they set it.
        g_GlobalUnits.m_bLoggedIn = 0;
        list = std::make_unique<CDlgDownLoad>();
        list->SetMainWindow(&mainWindow);
    }
    void TearDown() override {
        // The list goes first, while the skin and the main window it was given still exist.
        list.reset();
        g_GlobalUnits.m_pResData = nullptr;
        g_GlobalUnits.m_bLoggedIn = 0;
        // The key path is process-wide, so one test's temporary key must not carry over to the
        // next.
        CInstallerTrust::SetPublicKeyFile("");
    }
    void AddDead(int count) {
        // Kind ids run from 1 with a fixed server id, keeping each pair distinct; a repeated pair
        // would highlight the existing row instead of adding one.
        for (int i = 0; i < count; ++i) ASSERT_TRUE(list->AddDownLoad("app", DeadUrl(i).c_str(), static_cast<WORD>(i + 1), 1));
    }
    bool WaitAllFailed() {
        // The count is read afresh on each poll, and an empty list counts as all failed.
        return WaitFor([&] {
            for (int i = 0; i < list->GetDownLoadCount(); ++i) {
                if (list->GetDownLoadItem(i)->m_cbDownLoadState != DOWNLOAD_STATE_FAILED) return false;
            }
            return true;
        });
    }
    QPoint RowPoint(int pageRow) const {
        // Rows lie below a 34-pixel top margin and a header one row high; the last term aims at
        // the middle of the row. With a row height of 20, page row 1 gives y = 40 + 34 + 10 = 84.
        return QPoint(20, (pageRow + 1) * list->m_nItemHeight + 34 + list->m_nItemHeight / 2);
    }
    void Send(QEvent::Type type, const QPoint& at) {
        // The event goes straight to the list, so the test depends on neither the real cursor nor
        // the window under it.
        QMouseEvent event(type, QPointF(at), list->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.get(), &event);
    }

    std::unique_ptr<CResData> resData;
    MainWindowStandIn mainWindow;
    std::unique_ptr<CDlgDownLoad> list;
};

// Rows per page follow the row count between 3 and 6, and pages are the count divided by 6,
// rounded up. Seven rows therefore give 6 per page and 2 pages, thirteen give 3 pages.
TEST_F(DlgDownLoadTest, LayoutKeepsThreeToSixRowsPerPageAndSizesTheWindowToThem) {
    struct Case {
        int rows, pageRows, pages;
    } cases[] = {{1, 3, 1}, {2, 3, 1}, {4, 4, 1}, {6, 6, 1}, {7, 6, 2}, {13, 6, 3}};
    for (const Case& c : cases) {
        // Each case needs a new list, as rows left from the previous case would change the layout.
        // The old list is destroyed once the new one is built.
        list = std::make_unique<CDlgDownLoad>();
        AddDead(c.rows);
        // The height comes from the skin's images; at zero the size checks below would say nothing
        // about the rows.
        ASSERT_GT(list->m_nItemHeight, 0);
        EXPECT_EQ(list->m_wPageRows, c.pageRows) << c.rows;
        EXPECT_EQ(list->m_wPageCount, c.pages) << c.rows;
        EXPECT_EQ(list->width(), list->m_nItemWidth + 14) << c.rows;
        // One extra row height is for the header. With four rows of 20 pixels the window is 5 * 20
        // + 85 = 185 high.
        EXPECT_EQ(list->height(), (c.pageRows + 1) * list->m_nItemHeight + 85) << c.rows;
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->GetButton(IDC_DOWNLOAD_NEXT_PAGE)->isEnabled(), c.pages > 1) << c.rows;
        // LAST_PAGE means the page before this one, so it is disabled on the first page however
        // many pages there are.
        EXPECT_FALSE(list->GetButton(IDC_DOWNLOAD_LAST_PAGE)->isEnabled());
    }
}

TEST_F(DlgDownLoadTest, PagingClearsTheSelectionAndARelayoutSelectsRowZeroEvenOnAnotherPage) {
    AddDead(7);
    // Retry is enabled only for a failed row, so the rows must have failed before the buttons are
    // checked.
    ASSERT_TRUE(WaitAllFailed());
    list->UpdateListLayout();
    EXPECT_EQ(list->m_wSelectIndex, 0);
    EXPECT_TRUE(list->GetButton(IDC_DOWNLOAD_RETRY)->isEnabled());

    list->OnCommand(IDC_DOWNLOAD_NEXT_PAGE);
    EXPECT_EQ(list->m_wPageIndex, 1);
    EXPECT_EQ(list->m_wSelectIndex, INVALID_WORD_INDEX);
    // The first three commands act on the selected row and so go dead with the selection; the
    // next-page button is dead because seven rows fill only two pages.
    for (int id : {IDC_DOWNLOAD_CANCEL_ONE, IDC_DOWNLOAD_RETRY, IDC_DOWNLOAD_COPY_URL, IDC_DOWNLOAD_NEXT_PAGE}) {
        EXPECT_FALSE(list->GetButton(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(list->GetButton(IDC_DOWNLOAD_LAST_PAGE)->isEnabled());
    list->OnCommand(IDC_DOWNLOAD_NEXT_PAGE);  // there is no third page
    EXPECT_EQ(list->m_wPageIndex, 1);

    // Relayout keeps the page but selects row 0, which is on the first page, so the selected row
    // is then not among those displayed.
    list->UpdateListLayout();
    EXPECT_EQ(list->m_wSelectIndex, 0);
    EXPECT_EQ(list->m_wPageIndex, 1);
}

TEST_F(DlgDownLoadTest, HitTestFindsRowsOfTheCurrentPageOnly) {
    AddDead(8);
    const int h = list->m_nItemHeight;
    // The first row starts one pixel below the header's edge, which is why this point hits and the
    // one without the extra pixel does not.
    EXPECT_EQ(list->HitTestItem(20, h + 34 + 1), 0);
    EXPECT_EQ(list->HitTestItem(20, 6 * h + 34 + 1), 5);
    EXPECT_EQ(list->HitTestItem(20, h + 34), INVALID_WORD_INDEX);  // the header
    // The 7-pixel side borders belong to no row, and both limits are exclusive: x = 7 and x =
    // width - 7 miss.
    EXPECT_EQ(list->HitTestItem(7, h + 40), INVALID_WORD_INDEX);
    EXPECT_EQ(list->HitTestItem(list->width() - 7, h + 40), INVALID_WORD_INDEX);
    list->OnCommand(IDC_DOWNLOAD_NEXT_PAGE);
    // The result is an index into the whole list: the second row of the second page is 6 + 1 = 7.
    EXPECT_EQ(list->HitTestItem(20, 2 * h + 34 + 1), 7);
    EXPECT_EQ(list->HitTestItem(20, 3 * h + 34 + 1), INVALID_WORD_INDEX);  // page 2 holds two rows
}

TEST_F(DlgDownLoadTest, ClickSelectsAndDoubleClickRetriesOnlyAFailedRow) {
    AddDead(2);
    ASSERT_TRUE(WaitAllFailed());
    // Moving only sets the hover index; the press that follows is what selects.
    Send(QEvent::MouseMove, RowPoint(1));
    EXPECT_EQ(list->m_wHoverIndex, 1);
    Send(QEvent::MouseButtonPress, RowPoint(1));
    EXPECT_EQ(list->m_wSelectIndex, 1);
    EXPECT_TRUE(list->GetButton(IDC_DOWNLOAD_RETRY)->isEnabled());

    Send(QEvent::MouseButtonDblClick, RowPoint(1));
    // Restarting changes the state within the event itself, so it can be checked before the event
    // loop runs again.
    EXPECT_EQ(list->GetDownLoadItem(1)->m_cbDownLoadState, DOWNLOAD_STATE_CONNECTING);
    EXPECT_EQ(list->GetDownLoadItem(0)->m_cbDownLoadState, DOWNLOAD_STATE_FAILED);
    EXPECT_FALSE(list->GetButton(IDC_DOWNLOAD_RETRY)->isEnabled());
    // Busy now: a second double click starts nothing new.
    Send(QEvent::MouseButtonDblClick, RowPoint(1));
    EXPECT_EQ(list->GetDownLoadItem(1)->m_cbDownLoadState, DOWNLOAD_STATE_CONNECTING);
    ASSERT_TRUE(WaitAllFailed());
    // The button follows the selected row's state report, without another click or relayout.
    EXPECT_TRUE(list->GetButton(IDC_DOWNLOAD_RETRY)->isEnabled());
}

// The pair of ids identifies a row. Kind 2 with server 1 is the row at index 1, so the request
// succeeds while its new name and address are ignored.
TEST_F(DlgDownLoadTest, SameIdsRequestedAgainHighlightTheRowForEightTicksAndStartNothing) {
    AddDead(3);
    ASSERT_TRUE(WaitAllFailed());
    ASSERT_TRUE(list->AddDownLoad("other", "http://127.0.0.1:1/other", 2, 1));
    EXPECT_EQ(list->GetDownLoadCount(), 3);
    EXPECT_EQ(list->GetDownLoadItem(1)->m_cbDownLoadState, DOWNLOAD_STATE_FAILED);
    EXPECT_STREQ(list->GetDownLoadItem(1)->m_szName, "app");
    EXPECT_EQ(list->m_wBlinkIndex, 1);
    EXPECT_EQ(list->m_wBlinkCount, 0);
    // The idle marker is excluded explicitly, so this wait ends only while the highlight is still
    // counting.
    ASSERT_TRUE(WaitFor([&] { return list->m_wBlinkCount >= 2 && list->m_wBlinkCount != INVALID_WORD_INDEX; }, 3000));
    EXPECT_EQ(list->m_wBlinkIndex, 1);
    // The end of the highlight puts both the index and the counter back to the idle marker.
    ASSERT_TRUE(WaitFor([&] { return list->m_wBlinkIndex == INVALID_WORD_INDEX; }, 3000));
    EXPECT_EQ(list->m_wBlinkCount, INVALID_WORD_INDEX);
}

// The hall closes only when the list becomes empty and nobody is logged in. Cancelling one row
// asks nothing, while cancelling all and the close button both ask first, and a refusal leaves
// everything in place.
TEST_F(DlgDownLoadTest, CancellingTheLastRowOrAllClosesTheHallOnlyBeforeALogin) {
    struct Case {
        const char* what;
        bool loggedIn;
        int command;
        int answer;  // of the cancel-all question
        bool listGone;
        int closes;
    } cases[] = {
        {"cancel one, logged out", false, IDC_DOWNLOAD_CANCEL_ONE, 0, true, 1},
        {"cancel one, logged in", true, IDC_DOWNLOAD_CANCEL_ONE, 0, true, 0},
        {"cancel all yes, logged out", false, IDC_DOWNLOAD_CANCEL_ALL, IDYES, true, 1},
        {"close button yes, logged in", true, IDC_DOWNLOAD_CLOSE, IDYES, true, 0},
        {"cancel all no", false, IDC_DOWNLOAD_CANCEL_ALL, IDCANCEL, false, 0},
    };
    for (const Case& c : cases) {
        list = std::make_unique<CDlgDownLoad>();
        list->SetMainWindow(&mainWindow);
        mainWindow.closes = 0;
        g_GlobalUnits.m_bLoggedIn = c.loggedIn ? 1 : 0;
        AddDead(1);
        MessageRecorder boxes(c.answer);
        list->OnCommand(c.command);
        // Gives a posted close request the chance to arrive before it is counted.
        QCoreApplication::processEvents();
        // Only the window goes; the list object itself remains and can still be queried.
        EXPECT_EQ(!list->IsWindowCreated(), c.listGone) << c.what;
        EXPECT_EQ(list->isVisible(), !c.listGone) << c.what;
        EXPECT_EQ(list->GetDownLoadCount(), c.listGone ? 0 : 1) << c.what;
        EXPECT_EQ(mainWindow.closes, c.closes) << c.what;
        if (c.command == IDC_DOWNLOAD_CANCEL_ONE) {
            EXPECT_TRUE(boxes.shown.empty()) << c.what;
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
            EXPECT_EQ(boxes.shown[0].text, "您确定要取消全部的程序下载更新吗 ");
            EXPECT_EQ(boxes.shown[0].caption, "栖岩大厅");
            EXPECT_EQ(boxes.shown[0].style, static_cast<int>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        }
    }
}

TEST_F(DlgDownLoadTest, CancelOneKeepsTheOtherRows) {
    AddDead(3);
    list->UpdateListLayout();
    ASSERT_EQ(list->m_wSelectIndex, 0);
    // The row's address is kept to show that the second row moves up as the same object and is not
    // restarted.
    CDownLoadSink* second = list->GetDownLoadItem(1);
    list->OnCommand(IDC_DOWNLOAD_CANCEL_ONE);
    ASSERT_EQ(list->GetDownLoadCount(), 2);
    EXPECT_EQ(list->GetDownLoadItem(0), second);
    EXPECT_TRUE(list->IsWindowCreated());
    EXPECT_EQ(mainWindow.closes, 0);
}

TEST_F(DlgDownLoadTest, CopyPutsTheAddressOnTheClipboardAndTellsTheUser) {
    ASSERT_TRUE(list->AddDownLoad("app", "http://127.0.0.1:1/files/VelkSetup.sh", 5, 6));
    // Copying works on the selected row, and the relayout selects row 0. The row's download need
    // not have ended.
    list->UpdateListLayout();
    MessageRecorder boxes(IDOK);
    list->OnCommand(IDC_DOWNLOAD_COPY_URL);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:1/files/VelkSetup.sh"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "应用程序更新下载地址已经复制到剪切板了，\n可以通过浏览器或下载工具进行下载！");
    EXPECT_EQ(boxes.shown[0].caption, "应用程序版本更新");
    EXPECT_EQ(boxes.shown[0].style, static_cast<int>(MB_ICONQUESTION));
    EXPECT_EQ(boxes.shown[0].option1, 1);
    EXPECT_EQ(boxes.shown[0].option2, 5);
}

// Runs two good installers and a failing one to the end, then repeats the hall's own installer
// while logged out. Success removes the row and sends one platform event; failure keeps the row
// and sends none.
TEST_F(DlgDownLoadTest, FinishedInstallationsLeaveTheListAndAreAnnounced) {
    LocalFileServer server;
    TestSigningKey key;
    CInstallerTrust::SetPublicKeyFile(key.PublicKeyFile());
    const std::string installer = "#!/bin/sh\nexit 0\n";
    // The exit code decides the outcome: 0 counts as installed, 3 leaves the row failed.
    const std::string failing = "#!/bin/sh\nexit 3\n";
    for (const char* path : {"/hall/VelkSetup.sh", "/apps/Design.sh"}) {
        server.Put(path, installer);
        // The signature is served at the installer's address plus ".sig" and covers exactly the
        // bytes the server hands out.
        server.Put(std::string(path) + ".sig", key.Sign(installer));
    }
    server.Put("/apps/Broken.sh", failing);
    // Signed properly, so that this row gets past the signature check and fails on its installer's
    // exit code.
    server.Put("/apps/Broken.sh.sig", key.Sign(failing));
    std::unique_ptr<CPlatformEvent> ownEvents;
    // The event hub may already exist in this process; one is created only when it does not, and
    // it then lasts until the test ends.
    if (g_pPlatformEvent == nullptr) ownEvents = std::make_unique<CPlatformEvent>();
    MessageSink plaza;
    ASSERT_TRUE(g_pPlatformEvent->AddEventWindow(&plaza));
    g_GlobalUnits.m_bLoggedIn = 1;

    ASSERT_TRUE(list->AddDownLoad("栖岩大厅", server.Url("/hall/VelkSetup.sh").c_str(), 0, 0));
    ASSERT_TRUE(list->AddDownLoad("design", server.Url("/apps/Design.sh").c_str(), 3, 9));
    ASSERT_TRUE(list->AddDownLoad("broken", server.Url("/apps/Broken.sh").c_str(), 4, 9));
    // An installer that fails stays in the list as failed, and is not announced.
    ASSERT_TRUE(WaitFor([&] { return list->GetDownLoadCount() == 1 && list->GetDownLoadItem(0)->m_cbDownLoadState == DOWNLOAD_STATE_FAILED; }));
    EXPECT_EQ(list->GetDownLoadItem(0)->m_wKindID, 4);
    ASSERT_TRUE(WaitFor([&] { return plaza.received.size() == 2; }));
    // Runs the event loop a little longer, so that a surplus announcement would show up in the
    // count that follows.
    ProcessEvents(50);
    ASSERT_EQ(plaza.received.size(), 2u);
    std::vector<LPARAM> values;
    for (const auto& r : plaza.received) {
        EXPECT_EQ(r.type, HallEventType(WM_PLATFORM_EVENT));
        EXPECT_EQ(r.wParam, PLATFORM_EVENT_APP_INSTALLED);
        values.push_back(r.lParam);
    }
    // The installers run side by side and may finish in either order, so the values are sorted
    // before comparing.
    std::sort(values.begin(), values.end());
    // The server id is in the high word and the kind id in the low one: server 9 and kind 3 give 9
    // * 65536 + 3 = 589827. The hall's own installer has both ids 0.
    EXPECT_EQ(values, (std::vector<LPARAM>{0, (9 << 16) | 3}));
    EXPECT_TRUE(list->IsWindowCreated());
    // Selected by hand, because the command acts on the selected row and the rows above have left
    // the list.
    list->m_wSelectIndex = 0;
    list->OnCommand(IDC_DOWNLOAD_CANCEL_ONE);
    EXPECT_FALSE(list->IsWindowCreated());
    ProcessEvents(20);
    EXPECT_EQ(mainWindow.closes, 0);  // logged in: only the list goes

    // Before a login the installed update of the hall empties the list, and the hall closes.
    g_GlobalUnits.m_bLoggedIn = 0;
    // The same list object serves again: adding a row creates its window anew.
    ASSERT_TRUE(list->AddDownLoad("栖岩大厅", server.Url("/hall/VelkSetup.sh").c_str(), 0, 0));
    EXPECT_TRUE(list->IsWindowCreated());
    ASSERT_TRUE(WaitFor([&] { return !list->IsWindowCreated(); }));
    ASSERT_TRUE(WaitFor([&] { return mainWindow.closes == 1; }));
    // The announcement is sent even though this installation also closes the list and the hall.
    EXPECT_EQ(plaza.received.size(), 3u);
}

// Drops one row in the middle of its transfer and another while its installer runs, then waits
// past the time both would have ended to show that nothing is reported.
TEST_F(DlgDownLoadTest, RowsDroppedMidTransferOrMidInstallGetNoLaterCallsAndAnnounceNothing) {
    LocalFileServer server;
    TestSigningKey key;
    CInstallerTrust::SetPublicKeyFile(key.PublicKeyFile());
    const std::string big(400000, 'z');
    server.Put("/slow/Big.bin", big);
    // Slowed so that the transfer is still under way when its row is cancelled.
    server.Slow("/slow/Big.bin", 600);
    // Two seconds keep the installer running, and its row watched, while the list is taken down.
    const std::string installer = "#!/bin/sh\nsleep 2\n";
    server.Put("/long/Setup.sh", installer);
    server.Put("/long/Setup.sh.sig", key.Sign(installer));
    std::unique_ptr<CPlatformEvent> ownEvents;
    if (g_pPlatformEvent == nullptr) ownEvents = std::make_unique<CPlatformEvent>();
    MessageSink plaza;
    ASSERT_TRUE(g_pPlatformEvent->AddEventWindow(&plaza));
    g_GlobalUnits.m_bLoggedIn = 1;

    ASSERT_TRUE(list->AddDownLoad("big", server.Url("/slow/Big.bin").c_str(), 1, 1));
    ASSERT_TRUE(list->AddDownLoad("long", server.Url("/long/Setup.sh").c_str(), 2, 1));
    // Both rows must be in mid-course at the same moment; testing the count first keeps the item
    // lookups within range.
    ASSERT_TRUE(WaitFor([&] {
        return list->GetDownLoadCount() == 2 && list->GetDownLoadItem(0)->m_dwReceived > 0 && list->GetDownLoadItem(1)->IsWatching();
    }));
    EXPECT_EQ(list->GetDownLoadItem(0)->m_cbDownLoadState, DOWNLOAD_STATE_DOWNLOADING);
    // Escape and Return leave the list alone.
    for (int k : {Qt::Key_Escape, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(list.get(), &press);
    }
    EXPECT_TRUE(list->isVisible());

    list->UpdateListLayout();
    ASSERT_EQ(list->m_wSelectIndex, 0);
    // Row 0 is the transfer, so this drops a running download and leaves the watched installer for
    // DestroyWindow.
    list->OnCommand(IDC_DOWNLOAD_CANCEL_ONE);
    ASSERT_EQ(list->GetDownLoadCount(), 1);
    list->DestroyWindow();
    EXPECT_EQ(list->GetDownLoadCount(), 0);
    // The condition never holds, so this simply runs the event loop for 2.5 seconds, longer than
    // the script's sleep.
    WaitFor([] { return false; }, 2500);  // the transfer would have ended, the installer has
    EXPECT_TRUE(plaza.received.empty());
    EXPECT_EQ(mainWindow.closes, 0);
}

// Sets row fields directly to reach each drawing case without real transfers, and paints them with
// and without the skin's images.
TEST_F(DlgDownLoadTest, PaintsEveryStateWithAndWithoutTheSkin) {
    for (bool withSkin : {true, false}) {
        g_GlobalUnits.m_pResData = withSkin ? resData.get() : nullptr;
        list = std::make_unique<CDlgDownLoad>();
        AddDead(6);
        const BYTE states[] = {0, 1, 2, 3, 4, 4};
        for (int i = 0; i < 6; ++i) {
            CDownLoadSink* row = list->GetDownLoadItem(i);
            row->m_cbDownLoadState = states[i];
            // The sizes lie near the top of 32 bits, where multiplying by 100 would overflow a
            // DWORD; 3000000000 of 4000000000 is 75 percent. Row 4 has no known size, which must
            // not lead to a division by zero.
            row->m_dwFileSize = i == 4 ? 0 : 4000000000u;
            // Row 5 has received more than its announced size, about 102 percent, so the bar is
            // painted with a value beyond its full length.
            row->m_dwReceived = i == 5 ? 4100000000u : 3000000000u;
        }
        list->UpdateListLayout();
        const QImage shot = list->grab().toImage();
        // Without images rows and bars have no size: only the frame's margins remain.
        EXPECT_EQ(shot.width(), withSkin ? list->m_nItemWidth + 14 : 14);
        // Seven row heights are the six rows plus the header.
        EXPECT_EQ(shot.height(), withSkin ? 7 * list->m_nItemHeight + 85 : 85);
        for (int i = 0; i < 6; ++i) list->GetDownLoadItem(i)->m_cbDownLoadState = DOWNLOAD_STATE_FAILED;
    }
}

}  // namespace
