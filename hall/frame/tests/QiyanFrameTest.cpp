/*
 * Exercises the hall's main frame window against fakes, from creation and layout to menus,
 * closing, account switching, tray handling, view modes and docking. The fixture puts its fakes
 * into process-wide globals and static hooks, builds a frame on them, and takes them back in
 * TearDown. The fakes and the frame links append to the shared g_steps, so a test can compare the
 * order in which the frame shuts things down. Popups do not block here: a tracker records the
 * menu's entries and returns a preset choice. Since login state, dock side and view mode carry
 * over between calls, the order of steps inside a test matters.
 */
#include "hall/tests/HallTestSupport.h"

#include "common/AppConfig.h"
#include "hall/frame/AboutDlg.h"
#include "hall/program/Globals.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/login/DlgLoginRedo.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/MenuEx.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinText.h"
#include "kits/skinkit/SkinTypes.h"
#include "kits/skinkit/SkinWndObject.h"
#ifdef VELK_HAVE_HALL_TREE
#include "hall/tree/ServerItemView.h"
#endif

#include <QLabel>
#include <QWindow>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// The order in which the close and switch steps reach the parts the frame calls.
std::vector<std::string> g_steps;

// The logon service as the frame sees it. Logout is the call that leaves a trace in g_steps, and
// its non-zero result lets the tests see that the following steps still run.
class FakeLogon : public ILogonServiceRequest {
public:
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    int Logon(const char*, const char*) override { return 0; }
    int Logout() override {
        g_steps.push_back("logout");
        return 11054;  // a failed logout stops nothing
    }
};

// Stands for the pipe server through which running applications are counted. Tests set the client
// number directly; no pipe is opened, and Stop just records its place in the closing order.
class FakePipeServer : public INamedPipeServerEngine {
public:
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    bool SetSink(IDataProcessSink*) override { return true; }
    bool Start(DWORD) override { return true; }
    void Stop() override { g_steps.push_back("pipe stop"); }
    int GetClientCount() override { return clients; }
    // Zero lets an account switch go ahead. Above zero, the switch is refused and closing asks the
    // question about applications still running.
    int clients = 0;
};

// The profile dialog as the frame sees it: counts how often it was brought up.
class FakeUserSettings : public QDialog, public IUserSettingsDialog {
public:
    explicit FakeUserSettings(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) { resize(300, 200); }
    QDialog* GetDialog() override { return this; }
    void SetUserInfo(const tagUserInfo* info) override { last = info; }
    int shown = 0;
    const tagUserInfo* last = nullptr;

protected:
    // Counts show events, not requests. A dialog that is already visible gets no second event,
    // which is how a test tells bringing it to the front from opening it again.
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        ++shown;
    }
};

// What a popup held at the moment it came up. Entry i of both lists describes the same menu item,
// and a separator appears with id 0. The values are copied because the frame may replace its menu
// object afterwards.
struct ChosenMenu {
    std::vector<UINT> ids;
    std::vector<std::string> texts;
};

// Builds a complete but hidden frame for each test. Everything the frame looks up in globals or
// hooks is in place before OnCreate runs, and TearDown undoes it after the frame is gone.
class QiyanFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ClearHallProfile();
        g_steps.clear();
        ASSERT_TRUE(m_Pack.LoadResFromData(BinDir() + "/Res/Frame.dat")) << m_Pack.GetLastError();
        // The previous pack is remembered because m_Pack dies with the fixture, and the global
        // pointer must not outlive it.
        m_pOldPack = g_GlobalUnits.m_pResData;
        g_GlobalUnits.m_pResData = &m_Pack;
        // Wipes the account left by an earlier test, so that a test starts with nobody's name in
        // place.
        std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
        g_GlobalOption.m_bAutoLogin = 1;
        g_nDockSide = 0;
        g_pLogonServiceRequest = &m_Logon;
        // The frame receives ownership of the dialog. m_pSettings is a plain pointer to the same
        // object, so it may be used only while the frame still holds the dialog.
        CQiyanFrame::SetUserSettingsMaker([this](CQiyanFrame& frame) {
            auto dialog = std::make_unique<FakeUserSettings>(&frame);
            m_pSettings = dialog.get();
            return dialog;
        });
        m_Frame = std::make_unique<CQiyanFrame>();
        CQiyanFrame::FrameLinks links;
        links.navigateWebPage = [this](const std::string& url, int flag) { m_Navigated.push_back(url + "#" + std::to_string(flag)); };
        links.closeAllViewItem = [] { g_steps.push_back("close views"); };
        links.showLoginDialog = [] { g_steps.push_back("login dialog"); };
        links.treeWidth = [] { return 300; };
        // The flag is read at each call rather than captured by value, so a test can take the pipe
        // server away after SetUp. A null result means there is none to count or stop.
        links.pipeServer = [this] { return m_bPipeLoaded ? &m_Pipe : nullptr; };
        m_Frame->SetFrameLinks(links);
        m_Frame->OnCreate();
        // The login dialog is the login tests' business.
        QCoreApplication::removePostedEvents(&m_Frame->m_PlazaViewItem, kCommandEventType);
        // Replaces the interactive popup: the entries are recorded, then m_nMenuChoice is returned
        // at once as the user's pick. A test therefore has to set the choice before it triggers
        // the menu.
        CQiyanFrame::SetPopupTracker([this](CMenuEx& menu, const QPoint&) {
            ChosenMenu shown;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                shown.ids.push_back(menu.GetMenuItemID(i));
                shown.texts.push_back(menu.actions()[i]->text().toStdString());
            }
            m_Menus.push_back(shown);
            return m_nMenuChoice;
        });
    }
    void TearDown() override {
        // Both hooks are static and their lambdas capture this fixture, so leaving them set would
        // let a later frame call into a destroyed object.
        CQiyanFrame::SetPopupTracker(nullptr);
        CQiyanFrame::SetUserSettingsMaker(nullptr);
        // The frame goes first and pending events are run, and only then are the logon service and
        // the resource pack withdrawn from the globals.
        m_Frame.reset();
        ProcessEvents(10);
        g_pLogonServiceRequest = nullptr;
        g_GlobalUnits.m_pResData = m_pOldPack;
        g_GlobalUnits.SetLoggedIn(false);
        g_GlobalOption.m_bAutoLogin = 0;
        g_nDockSide = 0;
        ClearHallProfile();
    }
    // Delivers just the button release, with p in frame coordinates. The event is sent straight to
    // the frame, so it arrives even while the frame is hidden.
    void Click(const QPoint& p) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(m_Frame->mapToGlobal(p)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_Frame.get(), &release);
    }
    QRect Work() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Marks the hall as logged in without going through the logon service, so g_steps stays empty.
    // The account name gives the switch test something to see cleared.
    void LogIn() {
        g_GlobalUnits.SetLoggedIn(true);
        CopyCut(g_GlobalUnits.m_UserData.szAccount, "designer");
    }

    CResData m_Pack;
    CResData* m_pOldPack = nullptr;
    FakeLogon m_Logon;
    FakePipeServer m_Pipe;
    bool m_bPipeLoaded = true;
    std::unique_ptr<CQiyanFrame> m_Frame;
    std::vector<std::string> m_Navigated;
    FakeUserSettings* m_pSettings = nullptr;
    // How often the profile dialog came up; each time it is hidden again.
    int UserSettingsShown() {
        // The counter is never reset, so results add up over a test: 1 after the first opening, 2
        // after the second. Hiding the dialog is what makes the next opening count.
        const int shown = m_pSettings->shown;
        m_pSettings->hide();
        return shown;
    }
    std::vector<ChosenMenu> m_Menus;
    UINT m_nMenuChoice = 0;
};

// OnCreate leaves the frame hidden but already laid out at work area size, with the rectangle for
// a later restore prepared in m_rcNormal.
TEST_F(QiyanFrameTest, CreatedHiddenOverTheWorkAreaWithItsSkin) {
    CQiyanFrame& frame = *m_Frame;
    EXPECT_FALSE(frame.isVisible());
    ASSERT_NE(m_pSettings, nullptr);
    EXPECT_EQ(frame.m_pUserInfoSetDlg.get(), m_pSettings);
    EXPECT_FALSE(m_pSettings->isVisible());
    EXPECT_TRUE(frame.IsTrayIconAdded());
    EXPECT_TRUE(frame.m_bMaximized);
    EXPECT_EQ(frame.geometry(), Work());
    EXPECT_EQ(frame.m_rcNormal, CQiyanFrame::CenteredNormalRect(Work()));
    // From the first tab at x 290 to the sixth at 795 there are five steps of 101 pixels: 67 for
    // the tab and 34 for the gap.
    EXPECT_EQ(frame.m_rcTabButton[0], QRect(290, 20, 67, 67));
    EXPECT_EQ(frame.m_rcTabButton[5], QRect(795, 20, 67, 67));
    EXPECT_EQ(frame.m_rcUserPhoto, QRect(10, 35, 53, 53));

    // The caption buttons lie right-aligned on the top edge: close, maximize, minimize, menu.
    const int w = frame.width();
    // Holds the x just past the button being checked and moves left to each button's own x.
    // QRect::right() is the last pixel inside, hence the + 1: a button at x 960 that is 40 wide
    // has right() 999 and ends at 1000.
    int right = w;
    for (WORD id : {IDC_BT_FRAME_CLOSE, IDC_BT_FRAME_MAX, IDC_BT_FRAME_MIN, IDC_BT_USER_MENU}) {
        CSkinButton* button = frame.Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->HasButtonImage()) << id;
        EXPECT_GT(button->width(), 0);
        EXPECT_EQ(button->geometry().right() + 1, right) << id;
        EXPECT_EQ(button->y(), 0);
        right = button->x();
    }
    // The view keeps 9 pixels free on either side, 99 above and 40 below, since 139 is 99 + 40.
    EXPECT_EQ(frame.m_PlazaViewItem.geometry(), QRect(9, 99, w - 18, frame.height() - 139));
    const QSize arrow = frame.Button(IDC_BT_TREE_ONLY)->size();
    // The arrow button's lower edge stays 11 pixels above the bottom of the frame, whatever height
    // its image has.
    EXPECT_EQ(frame.Button(IDC_BT_TREE_ONLY)->y(), frame.height() - arrow.height() - 11);
}

// m_rcNormal is where the frame returns to after a maximize. It takes the current geometry when a
// normal frame is maximized, unless that geometry is already as large as the work area.
TEST_F(QiyanFrameTest, MaximizeKeepsTheNormalRectangle) {
    CQiyanFrame& frame = *m_Frame;
    const QRect centred = CQiyanFrame::CenteredNormalRect(Work());
    frame.ToggleMaximize();  // restore: the centred first size (bounded by the work area)
    EXPECT_FALSE(frame.m_bMaximized);
    // Just the corner is compared, since a small screen may cut the size.
    EXPECT_EQ(frame.geometry().topLeft(), centred.topLeft());
    const QRect normal = frame.geometry();
    frame.ToggleMaximize();
    EXPECT_EQ(frame.geometry(), Work());
    // Which rectangle is expected depends on the screen. Where the restored frame fills the work
    // area, the centred rectangle stays; otherwise the geometry held before maximizing is
    // remembered.
    EXPECT_EQ(frame.m_rcNormal, normal.size() == Work().size() ? centred : normal);

    // A frame as large as the work area leaves the remembered rectangle alone.
    frame.RestoreNormalSize();
    frame.setGeometry(Work());
    const QRect remembered = frame.m_rcNormal;
    frame.MaximizeToWorkArea();
    EXPECT_EQ(frame.m_rcNormal, remembered);

    // The system's maximize only shows the frame normally: it keeps its normal place and size
    // and never enters the system's maximized state.
    frame.RestoreNormalSize();
    frame.show();
    ProcessEvents(20);
    const QRect shown = frame.geometry();
    // If the normal frame already covered the work area, the geometry check after showMaximized
    // would pass without proving anything.
    ASSERT_NE(shown, Work());
    frame.showMaximized();
    ProcessEvents(20);
    EXPECT_FALSE(frame.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(frame.m_bMaximized);
    EXPECT_EQ(frame.geometry(), shown);
    EXPECT_TRUE(frame.isVisible());
}

// The points sit on both sides of each band's limit for a frame of 1024 x 738. The left and top
// bands run through pixel 4, the right one starts at 1020 and the bottom one at 734. The lower
// right corner reaches higher: at x 1020 it begins at y 729, while on the left the corner starts
// at 734. Points inside the border give 1.
TEST(QiyanFrameLayoutTest, HitTestOfTheBorder) {
    const QSize size(1024, 738);
    struct Case {
        QPoint p;
        int hit;
    } cases[] = {
        {{0, 0}, 13},     {{4, 4}, 13},     {{4, 5}, 10},      {{3, 733}, 10},     {{3, 734}, 16},
        {{1020, 4}, 14},  {{1020, 5}, 11},  {{1020, 728}, 11}, {{1020, 729}, 17},  {{5, 4}, 12},
        {{500, 734}, 15}, {{500, 733}, 1},  {{5, 5}, 1},       {{1019, 300}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CQiyanFrame::HitTest(c.p, size), c.hit) << c.p.x() << "," << c.p.y();
}

// For 1920 x 1040 the left edge is (1920 - 1024) / 2 = 448 and the top is (1040 - 738) / 2 = 151.
TEST(QiyanFrameLayoutTest, CentredNormalRectangleTruncatesAndCountsTheWorkAreaOrigin) {
    EXPECT_EQ(CQiyanFrame::CenteredNormalRect(QRect(0, 0, 1920, 1040)), QRect(448, 151, 1024, 738));
    // Odd sizes: both edges truncate toward zero, also below zero.
    const QRect odd = CQiyanFrame::CenteredNormalRect(QRect(0, 0, 801, 599));
    // Left is -223 / 2 = -111 and the far edge is 1825 / 2 = 912, so the width comes out as 1023
    // rather than 1024. In the same way -69 and 668 give a height of 737.
    EXPECT_EQ(odd.left(), (801 - 1024) / 2);
    EXPECT_EQ(odd.top(), (599 - 738) / 2);
    EXPECT_EQ(odd.left() + odd.width(), (801 + 1024) / 2);
    EXPECT_EQ(odd.top() + odd.height(), (599 + 738) / 2);
    // A task bar on the left or at the top: centred in the area that is left.
    EXPECT_EQ(CQiyanFrame::CenteredNormalRect(QRect(64, 0, 1856, 1080)), QRect(64 + 416, 171, 1024, 738));
    // The area's origin is added to the centred offset: height 1040 gives 151, and the area begins
    // 40 pixels down. In the case before, width 1856 gives 416, moved right by 64.
    EXPECT_EQ(CQiyanFrame::CenteredNormalRect(QRect(0, 40, 1920, 1040)), QRect(448, 40 + 151, 1024, 738));
    // A second screen to the right of the first.
    EXPECT_EQ(CQiyanFrame::CenteredNormalRect(QRect(1920, 0, 1280, 984)).center().x(), 1920 + 640 - 1);
}

// The addresses are looked up when a tab is clicked: the configuration is written after the frame
// was created and still takes effect.
TEST_F(QiyanFrameTest, HeaderTabsOpenTheirAddressesExceptInTreeMode) {
    const std::string ini = GetAppConfigPath();
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
    WriteFileBytes(ini, "[PLAZA]\r\nHOME=http://127.0.0.1/home\r\nShop=http://127.0.0.1/shop\r\nBBS=http://127.0.0.1/bbs\r\n"
                        "Library=http://127.0.0.1/lib\r\nFenwold=http://127.0.0.1/fen\r\n");
    for (int i = 0; i < 6; ++i) Click(m_Frame->m_rcTabButton[i].center());
    // Each entry is the address, a # and the navigation flag. The file names five addresses for
    // six tabs, so the last entry has nothing before the #.
    const std::vector<std::string> expected = {"http://127.0.0.1/home#1", "http://127.0.0.1/shop#1", "http://127.0.0.1/bbs#1",
                                               "http://127.0.0.1/lib#1", "http://127.0.0.1/fen#1", "#1"};
    EXPECT_EQ(m_Navigated, expected);  // a missing key still navigates, with an empty address
    // The first tab starts at 290 and is 67 wide, so it covers x 290 to 356 and 357 is the first
    // pixel outside.
    Click(QPoint(357, 50));  // just right of the first tab
    EXPECT_EQ(m_Navigated.size(), 6u);
    Click(m_Frame->m_rcUserPhoto.center());
    EXPECT_EQ(UserSettingsShown(), 1);

    // Tree mode turns the tabs off but leaves the user photo working, so the navigation count
    // stays at 6 while the dialog count goes on to 2.
    m_Frame->ToggleTreeOnlyMode();
    Click(m_Frame->m_rcTabButton[0].center());
    EXPECT_EQ(m_Navigated.size(), 6u);
    Click(m_Frame->m_rcUserPhoto.center());
    EXPECT_EQ(UserSettingsShown(), 2);
    std::filesystem::remove(ini);
}

TEST_F(QiyanFrameTest, TrayAndUserMenusOfferTheirCommands) {
    // The notification 0x0205 brings up the tray menu. While logged out, it offers nothing but the
    // exit command.
    m_Frame->OnTrayNotify(0, 0x0205);
    ASSERT_EQ(m_Menus.size(), 1u);
    EXPECT_EQ(m_Menus[0].ids, std::vector<UINT>{IDM_EXIT});
    EXPECT_EQ(m_Menus[0].texts[0], skin::FromGbk("退出系统").toStdString());

    // A left click brings nothing while logged out.
    m_Frame->OnTrayNotify(0, 0x0202);
    EXPECT_FALSE(m_Frame->isVisible());

    LogIn();
    m_nMenuChoice = IDM_SHOW_HALL;
    // Posted instead of called, so the frame's message dispatch is covered too. The menu appears
    // only once the events are processed.
    PostHallMessage(m_Frame.get(), WM_TRAY_NOTIFY, 0, 0x0205);
    ProcessEvents(20);
    ASSERT_EQ(m_Menus.size(), 2u);
    EXPECT_EQ(m_Menus[1].ids, (std::vector<UINT>{IDM_SHOW_HALL, IDM_USER_SETTINGS, IDM_SWITCH_ACCOUNT, IDM_ABOUT, 0, IDM_EXIT}));
    EXPECT_TRUE(m_Frame->isVisible());
    EXPECT_FALSE(m_Frame->isMinimized());

    m_nMenuChoice = IDM_USER_SETTINGS;
    m_Frame->OnBtnUserMenu();
    ASSERT_EQ(m_Menus.size(), 3u);
    // The tray menu without its first entry: the button sits on the frame, and showing the hall is
    // not offered there.
    EXPECT_EQ(m_Menus[2].ids, (std::vector<UINT>{IDM_USER_SETTINGS, IDM_SWITCH_ACCOUNT, IDM_ABOUT, 0, IDM_EXIT}));
    EXPECT_EQ(m_pSettings->shown, 1);
    // Created hidden under the frame, it comes up centred on it; asked again while shown, it
    // only comes to the front.
    EXPECT_EQ(m_pSettings->parentWidget(), m_Frame.get());
    EXPECT_TRUE(m_pSettings->isVisible());
    EXPECT_EQ(m_pSettings->frameGeometry().center(), m_Frame->frameGeometry().center());
    // The dialog is still visible from the menu choice, so this second request adds no show event
    // and the count below stays 1.
    m_Frame->OnCommand(IDM_USER_SETTINGS, 0);
    EXPECT_EQ(UserSettingsShown(), 1);
    // Five is the user menu alone, separator included. Had the six tray entries stayed in the
    // object, the number would be higher.
    EXPECT_EQ(m_Frame->GetPopupMenu()->actions().size(), 5);  // one menu object kept at a time

    // The about command shows the hidden box once.
    m_Frame->OnCommand(IDM_ABOUT, 0);
    ASSERT_NE(m_Frame->m_pAboutDlg, nullptr);
    EXPECT_TRUE(m_Frame->m_pAboutDlg->isVisible());
    EXPECT_FALSE(m_Frame->m_pAboutDlg->m_strVersion.empty());
    m_Frame->m_pAboutDlg->OnOK();
    EXPECT_FALSE(m_Frame->m_pAboutDlg->isVisible());
    // An id the frame does not handle is answered with false.
    EXPECT_FALSE(m_Frame->OnCommand(1400, 0));
}

// With nobody logged in there is no session to end, so neither the logout nor the later closing
// steps run. The tray icon still has to go.
TEST_F(QiyanFrameTest, CloseWhileLoggedOutAsksNothingAndRemovesTheTray) {
    MessageRecorder messages;
    EXPECT_TRUE(m_Frame->OnClose());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(g_steps.empty());
    EXPECT_FALSE(m_Frame->IsTrayIconAdded());
    EXPECT_FALSE(m_Frame->m_bExitHeartbeat);
}

TEST_F(QiyanFrameTest, CloseWhileLoggedInAsksThenLogsOutInOrder) {
    // The client count picks the question and the answer decides whether the frame closes. A pipe
    // server that is not loaded counts as no clients, so the third case gets the plain question.
    // The last case answers 2, which is not IDYES, and must change nothing.
    struct Case {
        int clients;
        bool pipeLoaded;
        int answer;
        const char* question;
        bool closes;
    } cases[] = {
        {0, true, IDYES, "您确实要关闭栖岩大厅吗？", true},
        {2, true, IDYES, "还有应用程序没有关闭，您确实要关闭栖岩大厅吗？", true},
        {0, false, IDYES, "您确实要关闭栖岩大厅吗？", true},
        {1, true, 2, "还有应用程序没有关闭，您确实要关闭栖岩大厅吗？", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // An accepted close removes the tray icon and sets the heartbeat flag, so each case needs
        // a new frame. SetUp also empties g_steps, but the client count and m_bPipeLoaded survive
        // it and are set again below.
        TearDown();
        SetUp();
        LogIn();
        m_Pipe.clients = c.clients;
        m_bPipeLoaded = c.pipeLoaded;
        MessageRecorder messages(c.answer);
        EXPECT_EQ(m_Frame->OnClose(), c.closes);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.question);
        EXPECT_EQ(messages.shown[0].caption, "栖岩大厅");
        EXPECT_EQ(messages.shown[0].style, 0x124);
        // The tray icon and the heartbeat flag change together with the result: a refused close
        // leaves both as they were.
        EXPECT_EQ(m_Frame->IsTrayIconAdded(), !c.closes);
        EXPECT_EQ(m_Frame->m_bExitHeartbeat, c.closes);
        std::vector<std::string> steps;
        // Logout comes first and its failure does not end the sequence. Without a pipe server just
        // that one step drops out, and the views are still closed last.
        if (c.closes) steps = c.pipeLoaded ? std::vector<std::string>{"logout", "pipe stop", "close views"} : std::vector<std::string>{"logout", "close views"};
        EXPECT_EQ(g_steps, steps);
    }
}

TEST_F(QiyanFrameTest, RefusedCloseEventKeepsTheFrame) {
    LogIn();
    m_Frame->show();
    MessageRecorder messages(2);
    // Goes through Qt's close event, unlike the direct OnClose calls. An ignored event makes
    // close() return false and leaves the widget visible.
    EXPECT_FALSE(m_Frame->close());
    EXPECT_TRUE(m_Frame->isVisible());
    EXPECT_TRUE(m_Frame->IsTrayIconAdded());
}

TEST_F(QiyanFrameTest, SwitchAccountIsRefusedWhileApplicationsRun) {
    LogIn();
    m_Pipe.clients = 1;
    // Even with a yes prepared the switch must not happen: the box merely informs, so its answer
    // has no effect.
    MessageRecorder messages(IDYES);
    m_Frame->OnCommand(IDM_SWITCH_ACCOUNT, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "您还有打开的应用程序没有关闭！\n为了确保您的数据安全，请切换账号前关闭所有打开的应用程序！");
    EXPECT_EQ(messages.shown[0].style, 0x40);
    EXPECT_TRUE(g_steps.empty());
    EXPECT_TRUE(g_GlobalUnits.IsLoggedIn());

    // No to the question changes nothing either.
    m_Pipe.clients = 0;
    // The newer recorder receives the next box, so its list holds the question alone and not the
    // refusal from before.
    MessageRecorder no(2);
    m_Frame->OnSwitchAccount();
    ASSERT_EQ(no.shown.size(), 1u);
    EXPECT_EQ(no.shown[0].text, "确实要注销当前用户，切换用户帐号吗？ ");
    EXPECT_EQ(no.shown[0].style, 0x124);
    EXPECT_TRUE(g_steps.empty());
    EXPECT_TRUE(g_GlobalUnits.IsLoggedIn());
}

TEST_F(QiyanFrameTest, SwitchAccountLogsOutToTheLoginDialog) {
    {
        // The inner scope ends this recorder before the one that answers yes is created.
        MessageRecorder none;
        m_Frame->OnSwitchAccount();  // nobody logged in: nothing
        EXPECT_TRUE(none.shown.empty());
    }
    LogIn();
    m_Frame->show();
    m_Frame->ToggleTreeOnlyMode();
    g_nDockSide = 2;
    // Differs from the centred rectangle on purpose, so the check further down can tell that the
    // switch has put m_rcNormal back.
    m_Frame->m_rcNormal = QRect(1, 2, 1030, 740);
    MessageRecorder messages(IDYES);
    // Cleared beforehand so that the 1 found afterwards can only come from the switch.
    g_bRelogin = 0;
    m_Frame->OnSwitchAccount();
    // The closing steps run in the same order as when the hall closes. The login dialog comes
    // last, after the old session and its views are gone.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"logout", "pipe stop", "close views", "login dialog"}));
    // The login dialog must not log straight back in, even with automatic login on.
    EXPECT_EQ(g_bRelogin, 1);
    // This is a global, so it is put back before other tests run.
    g_bRelogin = 0;
    EXPECT_EQ(g_GlobalUnits.m_UserData.szAccount[0], '\0');
    EXPECT_FALSE(g_GlobalUnits.IsLoggedIn());
    EXPECT_EQ(m_Frame->m_nViewMode, VIEW_MODE_NORMAL);
    EXPECT_EQ(g_nDockSide, 0);
    EXPECT_FALSE(m_Frame->isVisible());
    EXPECT_TRUE(m_Frame->m_bSkipCloseConfirm);
    EXPECT_EQ(g_GlobalOption.m_bAutoLogin, 0);
    EXPECT_FALSE(m_Frame->m_bExitHeartbeat);  // the heartbeat is not the switch's business

    // The next maximize keeps the centred rectangle; a later close of a logged-in hall asks nothing.
    const QRect centred = CQiyanFrame::CenteredNormalRect(Work());
    EXPECT_EQ(m_Frame->m_rcNormal, centred);
    m_Frame->RestoreNormalSize();
    // A geometry like this would normally be remembered when maximizing. After a switch the
    // centred rectangle has to win.
    m_Frame->setGeometry(QRect(10, 10, 300, 300));
    m_Frame->MaximizeToWorkArea();
    EXPECT_EQ(m_Frame->m_rcNormal, centred);
    LogIn();
    MessageRecorder later;
    // Drops the steps of the switch, so the comparison below covers the close alone.
    g_steps.clear();
    EXPECT_TRUE(m_Frame->OnClose());
    EXPECT_TRUE(later.shown.empty());
    EXPECT_EQ(g_steps, (std::vector<std::string>{"logout", "pipe stop", "close views"}));
}

TEST_F(QiyanFrameTest, HotKeyAndMinimizeHideOnlyBehindATray) {
    // The offscreen session has no X11: the key is logged and skipped.
    EXPECT_FALSE(m_Frame->IsHotKeyRegistered());
    EXPECT_FALSE(m_Frame->RegisterHotKey(0x027B));
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        // Decides in place of the system whether a tray is there, so both ways of putting the
        // frame away can run in one session.
        CQiyanFrame::SetTrayProbe([tray] { return tray; });
        m_Frame->hide();
        // The hot key toggles: a hidden or minimized frame comes up, a visible one is put away.
        // The id beside it must do nothing, which the call after this one checks.
        m_Frame->OnHotKey(IDH_SHOW_HALL, 0);
        EXPECT_TRUE(m_Frame->isVisible());
        m_Frame->OnHotKey(IDH_SHOW_HALL + 1, 0);
        EXPECT_TRUE(m_Frame->isVisible());
        EXPECT_FALSE(m_Frame->isMinimized());
        // Put away: hidden behind the tray, else minimized on the task bar.
        m_Frame->OnHotKey(IDH_SHOW_HALL, 0);
        ProcessEvents(20);
        EXPECT_EQ(m_Frame->isVisible(), !tray);
        // The minimized state is set in both cases, even when the frame is also hidden. Bringing
        // it back therefore has to clear the state as well as show the window.
        EXPECT_TRUE(m_Frame->isMinimized());
        m_Frame->OnHotKey(IDH_SHOW_HALL, 0);
        EXPECT_TRUE(m_Frame->isVisible());
        EXPECT_FALSE(m_Frame->isMinimized());
        // The minimize button does the same; the posted hot-key message brings the frame back.
        m_Frame->Button(IDC_BT_FRAME_MIN)->click();
        ProcessEvents(20);
        EXPECT_EQ(m_Frame->isVisible(), !tray);
        EXPECT_TRUE(m_Frame->isMinimized());
        // postEvent takes ownership of the event, so it must be created with new and not deleted
        // here.
        QCoreApplication::postEvent(m_Frame.get(), new CHallMessageEvent(kHotKeyEventType, IDH_SHOW_HALL, 0));
        ProcessEvents(20);
        EXPECT_TRUE(m_Frame->isVisible());
        EXPECT_FALSE(m_Frame->isMinimized());
    }
    // The probe is static and would otherwise stay in force for the tests that follow.
    CQiyanFrame::SetTrayProbe(nullptr);
}

TEST_F(QiyanFrameTest, SecondStartBringsForwardWhatTheUserWorksIn) {
    QWidget elsewhere;
    // Moves the activation to another window first, so that an active hall window afterwards is
    // the work of BringToFront. The ASSERT leaves just the lambda, not the test.
    auto activateElsewhere = [&elsewhere] {
        elsewhere.show();
        elsewhere.activateWindow();
        ProcessEvents(20);
        ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
    };
    // Nobody logged in: the login dialog comes up active; the hidden frame stays hidden.
    MessageRecorder messages;
    // SetUp turned automatic login on. This test needs the login dialog to stay on screen, waiting
    // for the user.
    g_GlobalOption.m_bAutoLogin = 0;
    m_Frame->m_PlazaViewItem.OnLogonPlaza();
    QWidget* login = m_Frame->m_PlazaViewItem.GetLoginDialog()->GetWindow();
    ASSERT_TRUE(login->isVisible());
    activateElsewhere();
    m_Frame->BringToFront();
    ProcessEvents(20);
    EXPECT_EQ(QApplication::activeWindow(), login);
    EXPECT_FALSE(m_Frame->isVisible());
    // Puts the login window away so it cannot compete for activation in the logged-in half.
    login->hide();

    // Logged in, the frame put away in the tray or minimized: restored and active.
    LogIn();
    for (bool tray : {true, false}) {
        CQiyanFrame::SetTrayProbe([tray] { return tray; });
        m_Frame->show();
        m_Frame->showMinimized();
        ProcessEvents(20);
        activateElsewhere();
        m_Frame->BringToFront();
        ProcessEvents(20);
        EXPECT_TRUE(m_Frame->isVisible());
        EXPECT_FALSE(m_Frame->isMinimized());
        EXPECT_EQ(QApplication::activeWindow(), m_Frame.get());
    }
    CQiyanFrame::SetTrayProbe(nullptr);
}

// Tree and web mode are each entered from normal and left by their own toggle. The other mode's
// toggle is ignored meanwhile, and its button is hidden.
TEST_F(QiyanFrameTest, ViewModesSwitchOnlyThroughNormal) {
    CQiyanFrame& frame = *m_Frame;
    frame.show();
    const int height = frame.height();
    ASSERT_TRUE(frame.m_bMaximized);
    frame.ToggleTreeOnlyMode();
    EXPECT_EQ(frame.m_nViewMode, VIEW_MODE_TREE);
    EXPECT_FALSE(frame.m_bMaximized);
    // The fixture's link reports a tree 300 pixels wide, and 18 is the 9 pixel margin on both
    // sides, which makes 318.
    EXPECT_EQ(frame.size(), QSize(300 + 18, height));  // keeps the work area's height
    EXPECT_TRUE(frame.Button(IDC_BT_WEB_ONLY)->isHidden());
    EXPECT_TRUE(frame.IsDockTimerActive());
    frame.ToggleWebOnlyMode();
    EXPECT_EQ(frame.m_nViewMode, VIEW_MODE_TREE);

    frame.ToggleTreeOnlyMode();
    EXPECT_EQ(frame.m_nViewMode, VIEW_MODE_NORMAL);
    const QSize work = Work().size();
    EXPECT_EQ(frame.width(), std::min(1024, work.width()));
    // Not an equality: the tree frame had the work area's height, and coming back may leave the
    // frame taller than 738.
    EXPECT_GE(frame.height(), std::min(738, work.height()));
    EXPECT_FALSE(frame.IsTopmost());
    EXPECT_FALSE(frame.IsDockTimerActive());
    EXPECT_FALSE(frame.Button(IDC_BT_WEB_ONLY)->isHidden());

    const QSize before = frame.size();
    frame.ToggleWebOnlyMode();
    EXPECT_EQ(frame.m_nViewMode, VIEW_MODE_WEB);
    // Web mode changes what is shown, not the size of the frame.
    EXPECT_EQ(frame.size(), before);
    EXPECT_TRUE(frame.Button(IDC_BT_TREE_ONLY)->isHidden());
    frame.ToggleTreeOnlyMode();
    EXPECT_EQ(frame.m_nViewMode, VIEW_MODE_WEB);
    frame.ToggleWebOnlyMode();
    EXPECT_EQ(frame.m_nViewMode, VIEW_MODE_NORMAL);
    EXPECT_FALSE(frame.Button(IDC_BT_TREE_ONLY)->isHidden());
}

// Counts how often a widget was hidden.
class HideCounter : public QObject {
public:
    int hides = 0;

protected:
    // Returning false passes the event on, so counting does not alter how the frame behaves.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        return false;
    }
};

// Calling setWindowFlags on a visible widget hides it in Qt, which would flicker at every docking.
// The frame has to change its band without one hide event.
TEST_F(QiyanFrameTest, TheTopmostBandChangesWithoutHidingTheFrame) {
    CQiyanFrame& frame = *m_Frame;
    frame.show();
    ProcessEvents(10);
    frame.ToggleTreeOnlyMode();
    HideCounter counter;
    frame.installEventFilter(&counter);
    // Near and far positions alternate, so the band has to change at every step: x 4 and 2 dock at
    // the left edge, 60 and 80 do not.
    for (int x : {4, 60, 2, 80}) {
        g_nDockSide = 0;  // placed, not dragged
        frame.move(x, 60);
        frame.DockToNearestEdge();
        const bool docked = x < 5;
        EXPECT_EQ(frame.IsTopmost(), docked) << x;
        ASSERT_NE(frame.windowHandle(), nullptr);
        // The native window and the widget each keep their own flags, and the two must agree after
        // a change.
        EXPECT_EQ(frame.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), docked) << x;
        EXPECT_EQ(frame.windowFlags().testFlag(Qt::WindowStaysOnTopHint), docked) << x;
        EXPECT_TRUE(frame.isVisible());
    }
    frame.ToggleTreeOnlyMode();
    EXPECT_FALSE(frame.IsTopmost());
    EXPECT_EQ(counter.hides, 0);
    frame.removeEventFilter(&counter);
}

TEST_F(QiyanFrameTest, BorderShowsSizingCursorsAndTheSkinSetsItsColours) {
    CQiyanFrame& frame = *m_Frame;
    frame.show();
    frame.RestoreNormalSize();
    ProcessEvents(10);
    // Sends a move without buttons and reads the cursor straight after, as sendEvent returns only
    // when the frame has handled it.
    auto cursorAt = [&frame](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(frame.mapToGlobal(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &move);
        return frame.cursor().shape();
    };
    const int w = frame.width(), h = frame.height();
    const struct {
        QPoint p;
        Qt::CursorShape shape;
    } cases[] = {
        {{0, 0}, Qt::SizeFDiagCursor},      {{w - 1, h - 1}, Qt::SizeFDiagCursor}, {{w - 1, 2}, Qt::SizeBDiagCursor},
        {{1, h - 2}, Qt::SizeBDiagCursor},  {{2, 300}, Qt::SizeHorCursor},         {{w - 2, 300}, Qt::SizeHorCursor},
        {{500, 1}, Qt::SizeVerCursor},      {{500, h - 1}, Qt::SizeVerCursor},     {{200, 50}, Qt::ArrowCursor},
        {frame.m_rcUserPhoto.center(), Qt::PointingHandCursor},
    };
    for (const auto& c : cases) EXPECT_EQ(cursorAt(c.p), c.shape) << c.p.x() << "," << c.p.y();
    // A maximized frame has no resize border.
    frame.MaximizeToWorkArea();
    // The same corner showed a diagonal cursor while the frame had its normal size.
    EXPECT_EQ(cursorAt(QPoint(0, 0)), Qt::ArrowCursor);

    // The tree's hover and selection colours, the hall's frame colours for skinned parts.
#ifdef VELK_HAVE_HALL_TREE
    ASSERT_NE(frame.m_PlazaViewItem.GetServerItemView(), nullptr);
    EXPECT_EQ(frame.m_PlazaViewItem.GetServerItemView()->GetHoverColor(), 0xEDF3F8u);
    EXPECT_EQ(frame.m_PlazaViewItem.GetServerItemView()->GetSelectedColor(), 0xFCF6EFu);
#endif
    // These attributes are static members, shared by the skinned windows and buttons, so creating
    // the frame colours more than the frame itself.
    EXPECT_EQ(CSkinWndObject::m_SkinAttribute.crBackFrame, 0xF4ECE1u);
    EXPECT_EQ(CSkinWndObject::m_SkinAttribute.crBorder, 0xE7D1C2u);
    EXPECT_EQ(CSkinButton::m_SkinAttribute.crFace, 0xF4ECE1u);
    EXPECT_EQ(CSkinButton::m_SkinAttribute.crBorder, 0xE7D1C2u);
    // The about box's link shows the maker's address, whatever it leads to.
    ASSERT_NE(frame.m_pAboutDlg, nullptr);
    // Controls are found by object name, which here is the control id written as a decimal number.
    auto* link = frame.m_pAboutDlg->findChild<QLabel*>(QString::number(IDC_ABOUT_LINK));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("http://127.0.0.1/"));
    EXPECT_EQ(link->geometry().topLeft(), QPoint(35, 200));
    EXPECT_EQ(link->width(), 132);
    // The label is at least 12 pixels high and grows with a taller font, so the text is not cut
    // off.
    EXPECT_EQ(link->height(), std::max(12, link->fontMetrics().height()));
}

TEST_F(QiyanFrameTest, MiniFrameDocksSlidesAwayAndBack) {
    CQiyanFrame& frame = *m_Frame;
    frame.show();
    frame.ToggleTreeOnlyMode();
    // 40 pixels from the edge is too far to dock, so neither the side nor the topmost state
    // changes.
    frame.move(40, 60);
    g_nDockSide = 0;
    frame.DockToNearestEdge();
    EXPECT_EQ(g_nDockSide, 0);
    EXPECT_FALSE(frame.IsTopmost());

    // 4 pixels is near enough: the frame snaps to x 0, keeps its y and becomes topmost.
    frame.move(4, 60);
    frame.DockToNearestEdge();
    EXPECT_EQ(g_nDockSide, DOCK_LEFT);
    EXPECT_EQ(frame.pos(), QPoint(0, 60));
    EXPECT_TRUE(frame.IsTopmost());

    const int w = frame.width();
    frame.SlideDockedFrame(true);
    // With the 300 pixel tree the frame is 318 wide, so it moves to x -315 and its last 3 pixels
    // remain visible.
    EXPECT_EQ(frame.pos(), QPoint(3 - w, 60));
    EXPECT_EQ(frame.pos().x() + w, 3);  // a 3-pixel strip stays on screen
    frame.SlideDockedFrame(false);
    EXPECT_EQ(frame.pos(), QPoint(0, 60));
    EXPECT_TRUE(frame.IsDockTimerActive());

    // Restored from the taskbar while docked: it stays while active.
    frame.OnSysRestore();
    EXPECT_TRUE(frame.m_bRestoredWhileDocked);
    EXPECT_EQ(frame.pos(), QPoint(0, 60));
}

}  // namespace
