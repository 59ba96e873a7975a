// The hall after login, with its objects made as the program makes them (application object,
// language, update and web bindings, frame, plaza view, tab strip and home page) and logged in
// against the platform stand-in as a user would: the portal logged in inside the home page, the
// tree's root selected, the desktop tools started, no login for a page from elsewhere, the
// geometry of every view mode and after a resize, and a forced logout that leaves no room and
// an empty tree.

#include "hall/app/PlazaWebBinding.h"
#include "hall/download/ClientUpdate.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/plaza/HeartbeatThread.h"
#include "hall/plaza/PlazaViewItem.h"
#include "hall/program/Globals.h"
#include "hall/program/HallLanguage.h"
#include "hall/program/QiyanPlazaApp.h"
#include "hall/tree/ServerItemView.h"
#include "hall/views/DlgControlBar.h"
#include "hall/views/HtmlBrowerEx.h"
#include "hall/views/RoomViewItem.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "platform/Paths.h"
#include "tools/platform_sim/IniUpdate.h"
#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/WebSite.h"
#include "tests/e2e/hall_program/HallProgramStart.h"

#include <httplib.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void Settle(int ms) { WaitFor([] { return false; }, ms); }

QString Text(const char8_t* utf8) { return QString::fromUtf8(reinterpret_cast<const char*>(utf8)); }

// The program's start, once for the whole test program.
class ProgramEnvironment : public testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(s_start.Start(DEMO_SEED_PATH, &error)) << error;
    }
    void TearDown() override { s_start.Stop(); }

    static inline HallProgramStart s_start;
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ProgramEnvironment);

class HallProgramTest : public testing::Test {
protected:
    CQiyanFrame& Frame() { return *theApp.GetMainWnd(); }
    CPlazaViewItem& View() { return Frame().m_PlazaViewItem; }
    CPlazaWebBinding& Binding() {
        for (QObject* child : View().children())
            if (auto* binding = dynamic_cast<CPlazaWebBinding*>(child)) return *binding;
        throw std::runtime_error("no web binding");
    }
    CDlgControlBar& Bar() { return *Binding().GetControlBar(); }
    CHtmlBrowerEx& HomeBrowser() { return *Binding().GetHomePage()->GetBrowser(); }
    CServerItemView& Tree() { return *View().GetServerItemView(); }

    // Logs in through the login dialog, as a user types and clicks.
    void LogIn() {
        if (View().IsLoggedOn()) return;
        View().m_HeartbeatThread->SetTiming(5, 4);
        ASSERT_TRUE(WaitFor([&] {
            CDlgLoginRedo* dialog = View().GetLoginDialog();
            return dialog != nullptr && dialog->HasWindow() && dialog->GetWindow()->isVisible();
        }));
        CDlgLoginRedo* dialog = View().GetLoginDialog();
        dialog->AccountCombo()->setEditText(QStringLiteral("demo"));
        dialog->OnEditchangeAccount();
        dialog->PasswordEdit()->setText(QStringLiteral("demo1234"));
        const std::size_t webLogins = ProgramEnvironment::s_start.Sim().Web().Logins().size();
        dialog->LogonButton()->click();
        ASSERT_TRUE(WaitFor([&] { return View().IsLoggedOn() && Frame().isVisible(); })) << Messages();
        // The portal answers the submitted form.
        ASSERT_TRUE(WaitFor([&] {
            return ProgramEnvironment::s_start.Sim().Web().Logins().size() > webLogins &&
                   HomeBrowser().title().startsWith(Text(u8"登录成功"));
        })) << Messages();
    }
    std::string Messages() const {
        std::string all;
        for (const std::string& m : ProgramEnvironment::s_start.Messages()) all += m + " | ";
        return all;
    }
    QString PlainText(QWebEngineView& view) {
        QString text;
        bool done = false;
        view.page()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        WaitFor([&] { return done; }, 10000);
        return text;
    }
    QString Evaluate(QWebEngineView& view, const QString& script) {
        QString value;
        bool done = false;
        view.page()->runJavaScript(script, [&](const QVariant& v) {
            value = v.toString();
            done = true;
        });
        WaitFor([&] { return done; }, 10000);
        return value;
    }
    // The first item with the text, depth first.
    HTREEITEM FindItem(HTREEITEM parent, const QString& text) {
        for (int i = 0; i < Tree().GetChildCount(parent); ++i) {
            HTREEITEM child = Tree().GetChildItem(parent, i);
            if (Tree().GetItemText(child) == text) return child;
            if (HTREEITEM found = FindItem(child, text)) return found;
        }
        return nullptr;
    }
    HTREEITEM TreeItem(const char8_t* text) { return FindItem(nullptr, Text(text)); }
    void DoubleClick(HTREEITEM item) {
        Tree().EnsureVisible(item);
        QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, Tree().GetItemRect(item).center());
    }
    // The room of a web service, opened by a double click in the tree.
    CRoomViewItem* OpenRoom(const char8_t* name) {
        HTREEITEM item = TreeItem(name);
        if (item == nullptr) return nullptr;
        DoubleClick(item);
        CRoomViewItem* room = nullptr;
        WaitFor([&] {
            for (int i = 0; i < MAX_ROOM_VIEW && room == nullptr; ++i) {
                CRoomViewItem* r = Bar().GetRoomViewItem(i);
                if (r != nullptr && r->GetServerInfo() != nullptr &&
                    GbkToQString(r->GetServerInfo()->szServerName) == Text(name))
                    room = r;
            }
            return room != nullptr;
        });
        return room;
    }
};

TEST_F(HallProgramTest, LoginShowsThePortalLoggedInAndSelectsTheTreesRoot) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The portal's form was filled with the hall's login and submitted once the page was there.
    const std::vector<platform_sim::WebLogin> logins = ProgramEnvironment::s_start.Sim().Web().Logins();
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().username, "demo");
    EXPECT_TRUE(logins.back().accepted);
    EXPECT_EQ(HomeBrowser().url().toString().toStdString(), ProgramEnvironment::s_start.Sim().Web().Url("/login"));
    EXPECT_TRUE(PlainText(HomeBrowser()).contains(Text(u8"已登录：演示用户（demo）")));
    EXPECT_FALSE(Binding().GetHomePage()->isHidden());
    EXPECT_EQ(Bar().m_pActiveViewItem, Binding().GetHomePage());

    // The tree holds the platform's services with its root item selected.
    ASSERT_GT(Tree().GetChildCount(nullptr), 0);
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetChildItem(nullptr, 0));
    EXPECT_EQ(Tree().GetItemText(Tree().GetChildItem(nullptr, 0)), Text(u8"结构设计"));
    EXPECT_NE(TreeItem(u8"记事本"), nullptr);
    // The frame is the active window, with the keyboard.
    EXPECT_EQ(QApplication::activeWindow(), &Frame());
    EXPECT_TRUE(Frame().isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &Frame());
}

TEST_F(HallProgramTest, HeaderTabsAndServiceHelpShowRealPages) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Header tab 6 (help), then a click on a service shows its help page in the home page.
    QTest::mouseClick(&Frame(), Qt::LeftButton, {}, QPoint(290 + 101 * 5 + 30, 50));
    ASSERT_TRUE(WaitFor([&] { return HomeBrowser().title().startsWith(Text(u8"帮助中心")); })) << HomeBrowser().title().toStdString();
    HTREEITEM beam = TreeItem(u8"梁计算");
    ASSERT_NE(beam, nullptr);
    Tree().EnsureVisible(beam);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().GetItemRect(beam).center());
    ASSERT_TRUE(WaitFor([&] { return HomeBrowser().title().startsWith(Text(u8"梁计算 帮助")); })) << HomeBrowser().title().toStdString();
}

TEST_F(HallProgramTest, ToolKindsStartTheDesktopsEditorAndCalculator) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    for (const char* started : {"gnome-text-editor.started", "gnome-calculator.started"}) fs::remove(ProgramEnvironment::s_start.Tools() / started);
    HTREEITEM editor = TreeItem(u8"记事本");
    HTREEITEM calculator = TreeItem(u8"计算器");
    ASSERT_TRUE(editor != nullptr && calculator != nullptr);
    DoubleClick(editor);
    DoubleClick(calculator);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(ProgramEnvironment::s_start.Tools() / "gnome-text-editor.started"); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(ProgramEnvironment::s_start.Tools() / "gnome-calculator.started"); }, 5000));
}

TEST_F(HallProgramTest, APageFromAnotherOriginNeverReceivesTheLogin) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    httplib::Server other;
    std::atomic<int> sent{0};
    other.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><head><title>Elsewhere</title></head><body><form action='/take' method='get'>"
                        "<input name='username'><input name='password' type='password'></form></body></html>",
                        "text/html");
    });
    other.Get("/take", [&](const httplib::Request&, httplib::Response& res) {
        ++sent;
        res.set_content("taken", "text/plain");
    });
    const int port = other.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { other.listen_after_bind(); });
    View().NavigateWebPage(("http://127.0.0.1:" + std::to_string(port) + "/").c_str());
    EXPECT_TRUE(WaitFor([&] { return HomeBrowser().title() == "Elsewhere"; }));
    // Both ways a login reaches the home page: the chain's direct fill and the page sink.
    const tagHallUserData& user = g_GlobalUnits.m_UserData;
    View().AutoFillLoginForm(user.szAccount, user.szPassword);
    View().OnDocumentComplete();
    Settle(800);
    EXPECT_EQ(sent.load(), 0);
    EXPECT_EQ(Evaluate(HomeBrowser(), "document.forms[0].username.value + '|' + document.forms[0].password.value"), "|");
    other.stop();
    serving.join();
}

TEST_F(HallProgramTest, EveryViewModeLaysOutItsPartsAndRoomsFollowAResize) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CRoomViewItem* check = OpenRoom(u8"在线校核");
    CRoomViewItem* loads = OpenRoom(u8"荷载查询");
    ASSERT_TRUE(check != nullptr && loads != nullptr);
    ASSERT_EQ(Bar().m_pActiveViewItem, loads);
    ASSERT_TRUE(WaitFor([&] { return loads->GetBrowser()->title().startsWith(Text(u8"荷载查询")); }));

    auto expectNormal = [&](const char* when) {
        const int cx = View().width(), cy = View().height();
        const int s = View().GetSplitter()->geometry().left();
        EXPECT_EQ(View().geometry(), QRect(9, 99, Frame().width() - 18, Frame().height() - 139)) << when;
        EXPECT_EQ(Tree().geometry(), QRect(0, 31, s, cy - 31)) << when;
        EXPECT_EQ(Bar().geometry(), QRect(s + 10, 0, cx - s - 10, 31)) << when;
        EXPECT_EQ(loads->geometry(), QRect(s + 10, 31, cx - s - 10, cy - 31)) << when;
        EXPECT_FALSE(Tree().isHidden()) << when;
    };
    expectNormal("after login");

    // Web only: the strip and the room over the whole width, the tree's column gone.
    Frame().ToggleWebOnlyMode();
    ASSERT_EQ(Frame().m_nViewMode, VIEW_MODE_WEB);
    EXPECT_TRUE(Tree().isHidden());
    EXPECT_TRUE(View().GetSplitter()->isHidden());
    EXPECT_EQ(Bar().geometry(), QRect(0, 0, View().width(), 31));
    EXPECT_EQ(loads->geometry(), QRect(0, 31, View().width(), View().height() - 31));
    // The home page takes the same width.
    Bar().ActivatePlazaViewItem();
    EXPECT_EQ(Binding().GetHomePage()->geometry(), QRect(0, 31, View().width(), View().height() - 32));
    Bar().OnCommand(IDC_ROOM_TAB + 0);
    EXPECT_EQ(Bar().m_pActiveViewItem, loads);
    Frame().ToggleWebOnlyMode();
    ASSERT_EQ(Frame().m_nViewMode, VIEW_MODE_NORMAL);
    expectNormal("back from web only");

    // Tree only: the tree fills the narrow frame.
    Frame().ToggleTreeOnlyMode();
    ASSERT_EQ(Frame().m_nViewMode, VIEW_MODE_TREE);
    ASSERT_TRUE(WaitFor([&] { return View().width() == Frame().width() - 18; }));
    EXPECT_EQ(Tree().geometry(), QRect(0, 31, View().width(), View().height() - 31));
    EXPECT_TRUE(Bar().isHidden());
    Frame().ToggleTreeOnlyMode();
    ASSERT_EQ(Frame().m_nViewMode, VIEW_MODE_NORMAL);
    ASSERT_TRUE(WaitFor([&] { return Frame().width() >= 1024 || Frame().width() == Frame().maximumWidth(); }));
    Settle(100);
    expectNormal("back from tree only");

    // A resize: the shown room follows at once, the other room once it is shown.
    Frame().RestoreNormalSize();
    const QSize before = Frame().size();
    Frame().resize(before.width() - 40, before.height() - 30);
    ASSERT_TRUE(WaitFor([&] { return Frame().size() != before; }));
    Settle(100);
    expectNormal("after the resize");
    Bar().OnCommand(IDC_ROOM_TAB + 1);
    ASSERT_EQ(Bar().m_pActiveViewItem, check);
    const int s = View().GetSplitter()->geometry().left();
    EXPECT_EQ(check->geometry(), QRect(s + 10, 31, View().width() - s - 10, View().height() - 31));
    Frame().MaximizeToWorkArea();
}

TEST_F(HallProgramTest, WebEnginePagesSpeakChinese) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // An address where nothing listens: the engine's own error page.
    const int port = platform_sim::UnusedLoopbackPort();
    View().NavigateWebPage(("http://127.0.0.1:" + std::to_string(port) + "/").c_str());
    QString text;
    EXPECT_TRUE(WaitFor([&] {
        text = PlainText(HomeBrowser());
        return text.contains(Text(u8"无法访问"));
    }, 15000)) << text.toStdString();
    EXPECT_EQ(HomeBrowser().page()->action(QWebEnginePage::Back)->text(), Text(u8"后退"));
}

TEST_F(HallProgramTest, AForcedLogoutLeavesNoRoomAndAnEmptyTree) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NE(OpenRoom(u8"在线校核"), nullptr);
    ProgramEnvironment::s_start.Messages().clear();
    // The platform says the session was taken over; the next heartbeat ends it.
    {
        std::lock_guard<std::mutex> lock(ProgramEnvironment::s_start.Sim().State().mutex);
        for (auto& [stub, session] : ProgramEnvironment::s_start.Sim().State().sessions) session.takenOver = true;
    }
    ASSERT_TRUE(WaitFor([&] { return !View().IsLoggedOn() && Frame().isHidden(); })) << Messages();
    ASSERT_TRUE(WaitFor([&] {
        CDlgLoginRedo* dialog = View().GetLoginDialog();
        return dialog != nullptr && dialog->HasWindow() && dialog->GetWindow()->isVisible();
    }));
    for (int i = 0; i < MAX_ROOM_VIEW; ++i) EXPECT_EQ(Bar().GetRoomViewItem(i), nullptr) << i;
    EXPECT_EQ(Bar().m_pNewRoomViewItem, nullptr);
    EXPECT_EQ(Tree().GetChildCount(nullptr), 0);
    EXPECT_EQ(g_GlobalUnits.m_ServerListManager.EnumTypeItem(0), nullptr);
    EXPECT_FALSE(ProgramEnvironment::s_start.Messages().empty());

    // The next login builds the tree afresh and logs the portal in again.
    const std::size_t webLogins = ProgramEnvironment::s_start.Sim().Web().Logins().size();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_EQ(Tree().GetChildCount(nullptr), 2);
    EXPECT_GT(ProgramEnvironment::s_start.Sim().Web().Logins().size(), webLogins);
}

}  // namespace
