// The frame made as the program makes it (the web side and the profile dialog installed), against
// the platform stand-in with the real libraries: the profile dialog gets the fetched profile, opens
// from the frame's command, and a saved change repaints the frame's user block; switching accounts
// with automatic login on shows the login dialog without logging straight back in; the next login
// asks again before closing.

#include "ViewsTestEnv.h"

#include "common/AppConfig.h"
#include "hall/app/PlazaWebBinding.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/profile/UserInfoSetDlg.h"
#include "hall/program/Globals.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The account is the one LogIn types in, and velk-client is the UserID that SetUp writes into
// AppConfig.ini. NickName "Demo" and District 420111 are checked in the profile dialog after
// login, so changing them here means changing the test as well.
constexpr char kSeed[] = R"(<?xml version="1.0" encoding="utf-8"?>
<platform>
  <account name="demo" password="6e5e58f45bda5be953e63b78503d02f3" userId="1001"/>
  <userService account="velk-client" digest="00000000000000000000000000000000" newestUpdateTime="2026-01-01 00:00:00">
    <profile Account="demo" Sex="2" Age="30" NickName="Demo" Quotation="hi" Province="42" City="4201" District="420111"
             ImageID="3" LastUpdateDateTime="2026-01-01T00:00:00Z"/>
    <service ID="1" Name="Structures" Level="1" ParentID="0" OrderNum="1"/>
    <clientVersion LastUpdateTime="2026-01-01" Version="4.0.7.0" UpdateInfo="" UpdateURL="http://127.0.0.1/setup"/>
    <appVersion ServiceID="1" LowestVersion="1.0" LastestVersion="1.2" VersionInfo="notes" UpdateURL="" LocalPath=""/>
  </userService>
</platform>
)";

// Folder that holds platform_sim and the engine modules. The null check comes first because a
// std::string can't be built from a null pointer; with the variable unset, the current folder is
// used.
std::string BinDir() {
    const char* bin = std::getenv("VELK_BIN_DIR");
    return bin != nullptr ? bin : ".";
}

// Writes the text byte for byte. The stream closes on return, so the file is complete before SetUp
// starts the process that reads it.
void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Starts a fresh platform process for a test and points the hall's global objects at it. Those
// globals outlive the fixture, so whatever SetUp or a test installs in them has to be taken out
// again in TearDown.
class ProgramWiringTest : public testing::Test {
protected:
    // The order matters: the seed must exist before the simulator starts, the port must be known
    // before AppConfig.ini can name it, and the configuration, module paths and installed makers
    // must be in place before a test creates the frame.
    void SetUp() override {
        const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : ".";
        const std::string folder = home + "/wiring";
        fs::create_directories(folder);
        Write(folder + "/seed.xml", kSeed);
        // A port file left by an earlier run would satisfy the wait below at once and give the
        // address of a process that is gone.
        fs::remove(folder + "/port");
        // Port 0 fixes no number in advance; the port actually in use is read back from the port
        // file.
        m_Sim.start(QString::fromStdString(BinDir() + "/platform_sim"),
                    {"--port", "0", "--port-file", QString::fromStdString(folder + "/port"), "--seed",
                     QString::fromStdString(folder + "/seed.xml")});
        ASSERT_TRUE(m_Sim.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] {
            std::ifstream in(folder + "/port");
            // The file may be absent or still empty on the first tries. Extraction then fails or
            // the port stays 0, and the wait tries again.
            return in >> m_nPort && m_nPort > 0;
        }));
        // The gateways read <HOME>/<program name>/AppConfig.ini, as the hall does.
        m_UserDir = home + "/" + GetProgramBaseName(GetProgramPath());
        fs::create_directories(m_UserDir);
        const std::string base = "http://127.0.0.1:" + std::to_string(m_nPort);
        Write(m_UserDir + "/AppConfig.ini", "[PLAZA]\nHOME=" + base + "/\n[ClientService]\nlocal=" + base +
                                                "/ClientServer/ClientServerService\n[UserService]\nlocal=" + base +
                                                "/VelkHome2/Service.asmx\n[ProfileGateway]\nUserID=velk-client\n"
                                                "PassWord=00000000000000000000000000000000\nFallbackURL=" + base +
                                                "/VelkHome2/Service.asmx\n");
        // The bounded copy cuts an overlong path to the array's size and still ends it with a
        // null.
        std::snprintf(g_GlobalUnits.m_szUserDirectory, sizeof(g_GlobalUnits.m_szUserDirectory), "%s", m_UserDir.c_str());
        // region.db lies in the program folder; no serverlist.ini there, so no configuration refresh.
        std::snprintf(g_GlobalUnits.m_szWorkDirectory, sizeof(g_GlobalUnits.m_szWorkDirectory), "%s", BinDir().c_str());
        g_DataProcessEngineHelper.SetModulePath(BinDir().c_str());
        g_UserServiceEngineHelper.SetModulePath(BinDir().c_str());
        g_NamedPipeServerHelper.SetModulePath(BinDir().c_str());
        // Takes the place of real message boxes, which would wait for a user. Each text is kept
        // for the checks and the current m_nAnswer is returned, so a test sets its answer before
        // the step that asks. The lambda holds this fixture's pointer, so TearDown must remove it.
        CGlobalUnits::SetMessagePresenter([this](const tagMesssageBox& box, QWidget*, bool) {
            m_Shown.push_back(box.szText);
            return m_nAnswer;
        });
        // As the program's main does.
        CPlazaWebBinding::Install();
        CUserInfoSetDlg::Install();
    }
    // Takes things down from the top: first the frame, which uses the engines, then the pipe
    // server and the engines, and last the simulator they talk to. A test that failed before
    // making the frame gets here with m_pFrame null.
    void TearDown() override {
        if (m_pFrame != nullptr) {
            m_pFrame->m_bExitHeartbeat = true;
            g_GlobalUnits.SetLoggedIn(false);
            m_pFrame.reset();
        }
        Settle(50);
        if (INamedPipeServerEngine* pipe = g_NamedPipeServerHelper.GetInterface()) pipe->Stop();
        g_NamedPipeServerHelper.CloseInstance();
        // These are plain global pointers that nothing resets by itself; cleared before the
        // engines close, they can't carry this test's objects into the next one.
        g_pDataProcessSink = nullptr;
        g_pLogonServiceRequest = nullptr;
        g_pPlazaFunctionGroup = nullptr;
        g_DataProcessEngineHelper.CloseInstance();
        g_UserServiceEngineHelper.CloseInstance();
        // Empty makers undo the two Install calls of SetUp, so later tests in the same process
        // make their frames without these parts.
        CQiyanFrame::SetUserSettingsMaker({});
        CPlazaViewItem::SetWebPartsMaker({});
        CGlobalUnits::SetMessagePresenter({});
        // LogIn ticks automatic login; left on, this global option would carry over into the next
        // test.
        g_GlobalOption.m_bAutoLogin = 0;
        // The kill only requests the end; the wait lets the process finish before the QProcess
        // member is destroyed.
        m_Sim.kill();
        m_Sim.waitForFinished(5000);
    }

    // Returns the login dialog only while its window exists and is visible, otherwise null, so it
    // can be polled. HasWindow is tested before GetWindow is used. The frame must already have
    // been made.
    CDlgLoginRedo* ShownLoginDialog() {
        CDlgLoginRedo* login = m_pFrame->m_PlazaViewItem.GetLoginDialog();
        return login != nullptr && login->HasWindow() && login->GetWindow()->isVisible() ? login : nullptr;
    }
    // Logs in through the login dialog as a user does, with automatic login ticked.
    void LogIn() {
        ASSERT_TRUE(WaitFor([&] { return ShownLoginDialog() != nullptr; }));
        CDlgLoginRedo* login = ShownLoginDialog();
        login->AccountCombo()->setEditText(QStringLiteral("demo"));
        // The edit handler is called by hand, and before the password is entered, which is the
        // order a user's typing gives.
        login->OnEditchangeAccount();
        login->PasswordEdit()->setText(QStringLiteral("demo1234"));
        // A click toggles the box, so it is made only when the box is clear; clicking a ticked one
        // would turn automatic login off.
        if (!login->AutoLoginBox()->isChecked()) login->AutoLoginBox()->click();
        login->LogonButton()->click();
        // Being logged on is not enough: the frame must be visible too. On failure the last
        // message box text is printed, guarded because there may have been none.
        ASSERT_TRUE(WaitFor([&] { return m_pFrame->m_PlazaViewItem.IsLoggedOn() && m_pFrame->isVisible(); }, 30000))
            << (m_Shown.empty() ? "" : m_Shown.back());
    }
    // Paints at once and copies x 73 to 279 and y 44 to 79 of the frame, so that two calls can be
    // compared pixel for pixel.
    QImage UserBlock() {
        m_pFrame->repaint();
        return m_pFrame->grab(QRect(73, 44, 207, 36)).toImage();
    }

    QProcess m_Sim;
    int m_nPort = 0;
    std::string m_UserDir;
    std::vector<std::string> m_Shown;
    // What the message presenter returns; questions are answered yes unless a test changes it.
    int m_nAnswer = IDYES;
    std::unique_ptr<CQiyanFrame> m_pFrame;
};

TEST_F(ProgramWiringTest, ProfileDialogSwitchAccountAndTheNextLogin) {
    SkinScope skin;
    m_pFrame = std::make_unique<CQiyanFrame>();
    m_pFrame->OnCreate();
    // OnCreate builds the dialog through the installed maker. The cast gives null if another kind
    // of object, or none, was made.
    auto* profile = dynamic_cast<CUserInfoSetDlg*>(m_pFrame->m_pUserInfoSetDlg.get());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->parentWidget(), m_pFrame.get());
    EXPECT_FALSE(profile->isVisible());
    LogIn();
    EXPECT_TRUE(m_Shown.empty());

    // The fetched profile is the dialog's; "用户设置" opens it with it.
    EXPECT_EQ(profile->GetUserInfo()->NickName, "Demo");
    EXPECT_EQ(profile->GetUserInfo()->District, 420111);
    // Taken while the nickname is still "Demo", as the reference for the comparison after saving.
    const QImage before = UserBlock();
    m_pFrame->OnCommand(IDM_USER_SETTINGS, 0);
    ASSERT_TRUE(WaitFor([&] { return profile->isVisible(); }));
    auto* nick = static_cast<QLineEdit*>(profile->m_UserInfoSet.GetControl(IDC_USER_NICKNAME));
    EXPECT_EQ(nick->text(), QStringLiteral("Demo"));
    // A saved change reaches the platform, the user block and the frame's header.
    nick->setText(GbkToQString("设计师"));
    // The dialog must be hidden as soon as this call returns, since the next check does not wait.
    profile->OnOK();
    EXPECT_FALSE(profile->isVisible());
    // The streamed text is evaluated only when the check fails, and then the list has a last
    // element.
    EXPECT_TRUE(m_Shown.empty()) << m_Shown.back();
    EXPECT_STREQ(g_GlobalUnits.m_UserData.szNickName, "设计师");
    EXPECT_NE(UserBlock(), before);
    const tagUserInfo* stored = g_UserServiceEngineHelper->QueryUserInfo("demo");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->NickName, "设计师");

    // Switching accounts with automatic login on: the login dialog stays up, nobody logged in.
    m_nAnswer = IDYES;
    m_pFrame->OnSwitchAccount();
    ASSERT_TRUE(WaitFor([&] { return ShownLoginDialog() != nullptr; }));
    // The checks that follow look for something that must not happen. They would pass trivially
    // right away, so an automatic login is first given 1.5 seconds to show itself.
    Settle(1500);
    EXPECT_FALSE(m_pFrame->m_PlazaViewItem.IsLoggedOn());
    EXPECT_FALSE(g_GlobalUnits.IsLoggedIn());
    ASSERT_NE(ShownLoginDialog(), nullptr);
    // LogIn had ticked this box, so the switch itself must have cleared it.
    EXPECT_FALSE(ShownLoginDialog()->AutoLoginBox()->isChecked());
    EXPECT_TRUE(m_pFrame->m_bSkipCloseConfirm);

    // The next login asks again before the hall closes.
    m_Shown.clear();
    LogIn();
    EXPECT_FALSE(m_pFrame->m_bSkipCloseConfirm);
    m_nAnswer = IDNO;
    // Answered with No, OnClose refuses. The list was cleared before the second login, so a size
    // of exactly one also shows that this login raised no message.
    EXPECT_FALSE(m_pFrame->OnClose());
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0], "您确实要关闭栖岩大厅吗？");
}

}  // namespace
