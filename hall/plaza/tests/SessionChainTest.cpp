// The session chain end to end: the login dialog against the platform stand-in with the real
// session, profile and pipe libraries; each failing step back to the login dialog; a session
// taken over elsewhere ends through the heartbeat.

#include "hall/tests/HallTestSupport.h"

#include "common/AppConfig.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/program/ErrorText.h"
#include "hall/program/Globals.h"
#include "hall/program/HallProfile.h"
#include "hall/plaza/HeartbeatThread.h"
#include "hall/plaza/PlazaViewItem.h"
#ifdef VELK_HAVE_HALL_TREE
#include "hall/tree/ListServer.h"
#endif
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/SkinTypes.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(ClientVersionTest, PartsCompareAsNumbers) {
    struct Case {
        const char* own;
        const char* server;
        ClientUpdateKind expected;
    } cases[] = {
        {"4.0.7.0", "4.0.7.0", ClientUpdateKind::None},
        {"4.0.7.0", "4.0.8.0", ClientUpdateKind::Optional},
        {"4.0.7.0", "4.0.7.1", ClientUpdateKind::Optional},
        {"4.0.7.0", "4.1.0.0", ClientUpdateKind::Mandatory},
        {"4.0.7.0", "5.0.0.0", ClientUpdateKind::Mandatory},
        {"4.0.7.0", "4.0.7", ClientUpdateKind::Mandatory},       // part counts differ
        {"4.0.7.0", "4.0.7.0.", ClientUpdateKind::Mandatory},    // an empty part counts
        {"4.0.9.0", "4.0.10.0", ClientUpdateKind::Optional},     // 10 is above 9
        {"4.0.10.0", "4.0.9.0", ClientUpdateKind::None},         // never "back" to an older hall
        {"9.0.0.0", "10.0.0.0", ClientUpdateKind::Mandatory},
        {"4.10.0.0", "4.9.0.0", ClientUpdateKind::None},
        {"4.0.7.0", "4.0.07.0", ClientUpdateKind::None},         // the same number
        {"4.0.7.a", "4.0.7.b", ClientUpdateKind::Optional},      // not dotted numbers: byte-wise
        {"4.0.9.x", "4.0.10.x", ClientUpdateKind::None},         // "10" is below "9" as text
        {"4.0.7.0", "3.9.0.0", ClientUpdateKind::None},
        {"4.0.7.0.1", "4.0.7.0.2", ClientUpdateKind::None},      // differs after part 3 only
        {"4", "5", ClientUpdateKind::Mandatory},
        {"4", "3", ClientUpdateKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPlazaViewItem::CompareClientVersion(c.own, c.server), c.expected) << c.own << " vs " << c.server;
}

// An outdated hall asks the update dialog; its answer decides whether the logon goes on.
TEST(ClientVersionTest, TheUpdateAnswerDecidesWhetherTheLogonGoesOn) {
    // The cases below are built around this version. If it changes, the server versions in the
    // table have to move with it.
    ASSERT_EQ(CGlobalUnits::GetExeVersion(), "4.0.7.0");
    struct Case {
        const char* server;
        int answer;
        ClientUpdateKind asked;  // None: not asked
        bool logsOn;
    } cases[] = {
        {"4.0.7.0", IDOK, ClientUpdateKind::None, true},
        {"4.0.8.0", IDCANCEL, ClientUpdateKind::Optional, true},
        {"4.0.8.0", IDOK, ClientUpdateKind::Optional, false},  // the update download runs
        {"4.1.0.0", IDCANCEL, ClientUpdateKind::Mandatory, false},
    };
    // Each round plays one server version and one answer. Only two ways lead on to the logon: no
    // question at all, or an optional update that was declined.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        MessageRecorder messages;
        std::vector<ClientUpdateKind> asked;
        // Stands in for the update dialog and returns the answer of the case. It captures locals
        // of this round by reference, so it must be taken out again before the round ends.
        CPlazaViewItem::SetUpdatePrompt([&](ClientUpdateKind kind, const tagClientVersion& server, const std::string& own) {
            asked.push_back(kind);
            EXPECT_EQ(server.UpdateURL, "http://127.0.0.1/setup");
            EXPECT_EQ(own, "4.0.7.0");
            return c.answer;
        });
        // A name is filled in so that the check below can tell a forgotten user from one that was
        // never set.
        std::strcpy(g_GlobalUnits.m_UserData.szAccount, "judy");
        tagClientVersion server;
        server.Version = c.server;
        server.UpdateURL = "http://127.0.0.1/setup";
        {
            CPlazaViewItem view;
            // The status window is put up with the text of the step before, so a later change of
            // text shows that the chain moved on.
            g_GlobalAttemper.ShowStatus("正在检测大厅更新信息...", &view);
            // The result is passed by pointer from the stack. That works because the handler is
            // called directly and not through the queue.
            view.OnClientVersionResult(reinterpret_cast<WPARAM>(&server), 0);
            EXPECT_EQ(asked, c.asked == ClientUpdateKind::None ? std::vector<ClientUpdateKind>{}
                                                               : std::vector<ClientUpdateKind>{c.asked});
            const bool checking = g_GlobalAttemper.m_DlgStatus.GetWindow() != nullptr &&
                                  g_GlobalAttemper.m_DlgStatus.GetText() == GbkToQString("正在验证登录信息...");
            // The logon counts as going on only if the status window still exists and shows the
            // login text. A closed window and an unchanged text both mean that the chain stopped.
            EXPECT_EQ(checking, c.logsOn);
            // A refused mandatory update forgets the user and closes the hall.
            EXPECT_EQ(g_GlobalUnits.m_UserData.szAccount[0] == 0, c.asked == ClientUpdateKind::Mandatory);
            // The status window was shown for this view, so it is hidden before the view goes out
            // of scope.
            g_GlobalAttemper.HideStatus(&view);
            ProcessEvents(20);
        }
        ProcessEvents();
        CPlazaViewItem::SetUpdatePrompt({});
    }
    // Only the mandatory case clears the account, so the name is wiped here for the tests that
    // follow.
    std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
}

// The text begins directly after the opening bracket, because an XML declaration must be the very
// first thing in a document. The client version equals the hall's own, so no update question
// interrupts the login. The services form one branch through ParentID, 1 to 10 to 100, and the
// profile values are the ones checked after the login.
constexpr char kSeed[] = R"(<?xml version="1.0" encoding="utf-8"?>
<platform>
  <account name="demo" password="6e5e58f45bda5be953e63b78503d02f3" userId="1001"/>
  <userService account="velk-client" digest="00000000000000000000000000000000" newestUpdateTime="2026-01-01 00:00:00">
    <profile Account="demo" Sex="2" Age="30" NickName="Demo" Quotation="hi" Province="1" City="1" District="1"
             ImageID="3" LastUpdateDateTime="2026-01-01T00:00:00Z"/>
    <service ID="1" Name="Structures" Level="1" ParentID="0" OrderNum="1"/>
    <service ID="10" Name="Beams" Level="2" ParentID="1" OrderNum="1"/>
    <service ID="100" ServiceID="5" Name="Beam" Level="3" ParentID="10" OrderNum="1" Version="1.2"/>
    <clientVersion LastUpdateTime="2026-01-01" Version="4.0.7.0" UpdateInfo="" UpdateURL="http://127.0.0.1/setup"/>
    <appVersion ServiceID="100" LowestVersion="1.0" LastestVersion="1.2" VersionInfo="notes" UpdateURL="" LocalPath=""/>
  </userService>
</platform>
)";

class SessionChainTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string folder = MakeTempFolder("session_chain");
        WriteFileBytes(folder + "/seed.xml", kSeed);
        s_sim = new QProcess;
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The chosen
        // number comes back through the port file.
        s_sim->start(QString::fromStdString(BinDir() + "/platform_sim"),
                     {"--port", "0", "--port-file", QString::fromStdString(folder + "/port"), "--seed",
                      QString::fromStdString(folder + "/seed.xml")});
        ASSERT_TRUE(s_sim->waitForStarted(10000));
        // The file may be missing or still empty at first. Both read as 0, so the wait goes on
        // until a real port number is there.
        ASSERT_TRUE(WaitFor([&] { return std::atoi(ReadFileBytes(folder + "/port").c_str()) > 0; }));
        s_port = std::atoi(ReadFileBytes(folder + "/port").c_str());
        // The gateways read <HOME>/<program name>/AppConfig.ini, as the hall does.
        s_userDir = HomeDir() + "/" + GetProgramBaseName(GetProgramPath());
        fs::create_directories(s_userDir);
        const std::string base = "http://127.0.0.1:" + std::to_string(s_port);
        WriteFileBytes(s_userDir + "/AppConfig.ini", "[PLAZA]\nHOME=" + base + "/\n[ClientService]\nlocal=" + base +
                                                         "/ClientServer/ClientServerService\n[UserService]\nlocal=" + base +
                                                         "/VelkHome2/Service.asmx\n[ProfileGateway]\nUserID=velk-client\n"
                                                         "PassWord=00000000000000000000000000000000\nFallbackURL=" + base +
                                                         "/VelkHome2/Service.asmx\n");
        // The libraries lie in the build's program folder, not beside the test.
        g_DataProcessEngineHelper.SetModulePath(BinDir().c_str());
        // The helpers load from the path set last, so it must be in place before the first login
        // makes them load.
        g_UserServiceEngineHelper.SetModulePath(BinDir().c_str());
        g_NamedPipeServerHelper.SetModulePath(BinDir().c_str());
        // A failed call drops the user service's address for the process; the fall-back is
        // the same stand-in, so every case reaches it.
        // No serverlist.ini in the work folder: no configuration refresh.
        s_workDir = MakeTempFolder("session_chain_work");
    }
    static void TearDownTestSuite() {
        // Later tests of this process see no platform and no loaded engines, as before.
        fs::remove(s_userDir + "/AppConfig.ini");
        g_NamedPipeServerHelper.CloseInstance();
        // The global interface pointers are cleared before the engine helpers close, so that later
        // code cannot reach a closed engine through them.
        g_pDataProcessSink = nullptr;
        g_pLogonServiceRequest = nullptr;
        g_pPlazaFunctionGroup = nullptr;
        g_DataProcessEngineHelper.CloseInstance();
        g_UserServiceEngineHelper.CloseInstance();
        // The paths go back to the folder of the test program, because other tests in this process
        // use the same helpers.
        const std::string own = fs::path(GetProgramPath()).parent_path().string();
        g_DataProcessEngineHelper.SetModulePath(own.c_str());
        g_UserServiceEngineHelper.SetModulePath(own.c_str());
        g_NamedPipeServerHelper.SetModulePath(own.c_str());
        if (s_sim != nullptr) {
            // The process is killed and then waited for, since destroying a QProcess that still
            // runs is reported as an error by Qt. The wait is bounded at 5000 ms.
            s_sim->kill();
            s_sim->waitForFinished(5000);
        }
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override {
        // The port stays 0 when the suite setup failed before reading it. The tests are then
        // skipped and do not run into time-outs one by one.
        if (s_port == 0) GTEST_SKIP() << "the platform stand-in did not start";
        ASSERT_TRUE(PostStandInControl(s_port, "/control/clear"));
        ClearHallProfile();
        std::strcpy(g_GlobalUnits.m_szUserDirectory, s_userDir.c_str());
        std::strcpy(g_GlobalUnits.m_szWorkDirectory, s_workDir.c_str());
        std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
        g_GlobalUnits.SetLoggedIn(false);
        // This event tells the heartbeat that a user is logged on. Left set, it would start
        // heartbeats before the login of this test.
        g_hLogonEvent.Reset();
        g_bRelogin = 0;
    }
    void TearDown() override {
        // The view goes first, then the events it left behind are worked off, and only then is the
        // pipe server stopped. The global state is reset last, when nothing of the view can change
        // it any more.
        m_View.reset();
        ProcessEvents();
        // The interface is null if no login ever loaded the pipe library, as after a skipped test.
        if (INamedPipeServerEngine* pipe = g_NamedPipeServerHelper.GetInterface()) pipe->Stop();
        g_hLogonEvent.Reset();
        g_GlobalUnits.SetLoggedIn(false);
        ClearHallProfile();
        g_bRelogin = 0;
    }

    // Shows the login dialog and logs in as a user would.
    CDlgLoginRedo* LogIn(const char* account, const char* password) {
        // Replaces any view of an earlier call, and with it the dialog that call returned. The
        // returned dialog is therefore good only until m_View is reset or LogIn runs again.
        m_View = std::make_unique<CPlazaViewItem>();
        // Set before the view starts up, so the heartbeat has the test's timing from its first
        // beat.
        m_View->m_HeartbeatThread->SetTiming(5, 4);
        m_View->OnInitDialog();
        EXPECT_TRUE(WaitFor([&] { return m_View->GetLoginDialog() != nullptr && m_View->GetLoginDialog()->HasWindow(); }));
        CDlgLoginRedo* dialog = m_View->GetLoginDialog();
        // The EXPECT above only records a failure and goes on, so the missing dialog is caught
        // here. Callers have to check for null.
        if (dialog == nullptr || !dialog->HasWindow()) return nullptr;
        dialog->AccountCombo()->setEditText(QString::fromLatin1(account));
        // The handler is called directly after the account is set and before the password is
        // typed, so whatever it does to the fields, the typed password stands.
        dialog->OnEditchangeAccount();
        dialog->PasswordEdit()->setText(QString::fromLatin1(password));
        dialog->LogonButton()->click();
        return dialog;
    }
    // A visible dialog alone proves nothing, because it is also visible before the chain has
    // started. The recorded message marks the failure, so the message list must be empty when a
    // login begins.
    bool LoginDialogBack(CDlgLoginRedo* dialog) const {
        return !m_Messages.shown.empty() && dialog->HasWindow() && dialog->GetWindow()->isVisible();
    }

    static inline QProcess* s_sim = nullptr;
    static inline int s_port = 0;
    static inline std::string s_userDir;
    static inline std::string s_workDir;
    MessageRecorder m_Messages;
    // Held by pointer so that a test can destroy the view and build another one within the same
    // case loop.
    std::unique_ptr<CPlazaViewItem> m_View;
};

TEST_F(SessionChainTest, LoginRunsTheWholeChainAndATakeoverEndsIt) {
    CDlgLoginRedo* dialog = LogIn("demo", "demo1234");
    ASSERT_NE(dialog, nullptr);
    // The chain makes several calls one after the other, so it gets 20000 ms. On a time-out the
    // first recorded message is printed, which usually names the step that failed.
    ASSERT_TRUE(WaitFor([&] { return m_View->IsLoggedOn(); }, 20000)) << (m_Messages.shown.empty() ? "" : m_Messages.shown[0].text);
    EXPECT_TRUE(m_Messages.shown.empty());
    EXPECT_TRUE(g_GlobalUnits.IsLoggedIn());
    EXPECT_EQ(g_GlobalAttemper.m_DlgStatus.GetWindow(), nullptr);
    EXPECT_FALSE(dialog->HasWindow());  // stored and closed
    EXPECT_EQ(HallGetProfileString(OPTION_LOGON_SECTION, "LastUserID"), "demo");
    // A wait of 0 only asks for the state and does not block.
    EXPECT_TRUE(g_hLogonEvent.Wait(0));
    const tagHallUserData& user = g_GlobalUnits.m_UserData;
    EXPECT_STREQ(user.szAccount, "demo");
    EXPECT_STREQ(user.szPassword, "demo1234");
    // From here on the values come from the seed's profile under other names: Quotation becomes
    // the signature, ImageID 3 the face and Sex 2 the gender.
    EXPECT_STREQ(user.szNickName, "Demo");
    EXPECT_STREQ(user.szSignature, "hi");
    EXPECT_EQ(user.wFaceID, 3);
    EXPECT_EQ(user.cbGender, 2);
    EXPECT_EQ(std::string(g_GlobalUnits.m_szHomeURL), "http://127.0.0.1:" + std::to_string(s_port) + "/");
#ifdef VELK_HAVE_HALL_TREE
    CListServer* service = g_GlobalUnits.m_ServerListManager.SearchServerItem(100);
    ASSERT_NE(service, nullptr);
    // The lowest version stands only in the seed's appVersion entry and not in the service entry.
    // Finding 1.0 here shows that the version step filled in the node that the list step had made.
    EXPECT_STREQ(service->m_ListServerInfo.szLowestVersion, "1.0");
#endif
    // The heartbeat runs: the stand-in counts what it gets.
    ASSERT_TRUE(WaitFor([&] { return m_View->m_HeartbeatThread->SentCount() >= 2; }));
    // Several heartbeats have been answered without a message, so the one expected below can only
    // come from the takeover.
    EXPECT_TRUE(m_Messages.shown.empty());

    // Taken over elsewhere: the next heartbeat logs out with its message.
    ASSERT_TRUE(PostStandInControl(s_port, "/control/takeover?user=demo"));
    ASSERT_TRUE(WaitFor([&] { return LoginDialogBack(dialog); }));
    // Exactly one message: the heartbeats after the takeover must not repeat it.
    ASSERT_EQ(m_Messages.shown.size(), 1u);
    EXPECT_EQ(m_Messages.shown[0].text, "您的账户已在异地登录，如非本人操作请及时修改您的密码，或再次登录大厅！ ");
    EXPECT_EQ(m_Messages.shown[0].caption, "栖岩大厅");
    EXPECT_FALSE(m_View->IsLoggedOn());
    EXPECT_FALSE(g_GlobalUnits.IsLoggedIn());
    EXPECT_EQ(g_bRelogin, 1);
    EXPECT_STREQ(g_GlobalUnits.m_UserData.szAccount, "");
    // Back to waiting: no more heartbeats.
    ASSERT_TRUE(WaitFor([&] { return !g_hLogonEvent.Wait(0); }));
    // The count is taken only after the logon event is off. Another 100 ms of events must not
    // raise it.
    const int sent = m_View->m_HeartbeatThread->SentCount();
    ProcessEvents(100);
    EXPECT_EQ(m_View->m_HeartbeatThread->SentCount(), sent);
}

TEST_F(SessionChainTest, EachFailingStepReturnsToTheLoginDialog) {
    struct Case {
        const char* fault;
        std::string message;
    } cases[] = {
        {"op=GetClientVersionInfo&kind=soap_fault", "获得大厅更新信息失败，请再次尝试登陆！"},
        {"op=login&kind=failed&code=12107", GetErrorText(12107)},
        {"op=QueryUerInfo&kind=soap_fault", "获得用户信息失败，请再次尝试登陆！"},
        {"op=QueryServiceInfoArray&kind=malformed", "获得服务列表信息失败，请再次尝试登陆！"},
        {"op=GetAllAppVersionInfo&kind=http_error", "获得应用版本信息失败，请再次尝试登陆！"},
    };
    // The cases follow the order of the chain: version, login, user information, service list,
    // application versions. The faults also differ in kind, so a SOAP fault, a refusal, a
    // malformed answer and an HTTP error must all end in the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Removes the fault of the round before, which would otherwise stop the chain at the
        // earlier step.
        ASSERT_TRUE(PostStandInControl(s_port, "/control/clear"));
        ASSERT_TRUE(PostStandInControl(s_port, std::string("/control/fault?") + c.fault));
        // LoginDialogBack takes any recorded message for this round's failure, so the old one has
        // to go first.
        m_Messages.shown.clear();
        // Set back to 0 so that the 1 checked below comes from this round.
        g_bRelogin = 0;
        CDlgLoginRedo* dialog = LogIn("demo", "demo1234");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return LoginDialogBack(dialog); }, 20000));
        ASSERT_EQ(m_Messages.shown.size(), 1u);
        EXPECT_EQ(m_Messages.shown[0].text, c.message);
        EXPECT_EQ(m_Messages.shown[0].caption, "提示信息");
        EXPECT_EQ(m_Messages.shown[0].style, 64);
        // No status window may stay over the login dialog after a failure.
        EXPECT_EQ(g_GlobalAttemper.m_DlgStatus.GetWindow(), nullptr);
        EXPECT_EQ(g_bRelogin, 1);
        EXPECT_FALSE(m_View->IsLoggedOn());
        EXPECT_FALSE(g_GlobalUnits.IsLoggedIn());
        EXPECT_FALSE(g_hLogonEvent.Wait(0));  // no heartbeat for a failed chain
        // Destroys the view together with its dialog and works off its remaining events before the
        // next round builds a new one.
        m_View.reset();
        ProcessEvents();
    }
}

}  // namespace
