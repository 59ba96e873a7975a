// The hall's own update end to end, in one process set up as the program's main sets it up,
// against the platform stand-in as a separate process: an outdated hall logs in, is offered the
// newer version, the user accepts, the installer is downloaded, its signature checked against
// the key named by serverlist.ini, the installer run, and the hall ends. An unsigned or wrongly
// signed installer never runs, and one that exits with a failure is no installation: the row
// fails, and cancelling it ends the hall before a login.
// Each case is a program of its own (CLIENT_UPDATE_CASE): the hall's start-up runs once per process.

#include "hall/tests/HallTestSupport.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "hall/download/ClientUpdate.h"
#include "hall/download/ClientUpdateDlg.h"
#include "hall/download/DlgDownLoad.h"
#include "hall/download/DownLoadSink.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/program/Globals.h"
#include "hall/program/QiyanPlazaApp.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

const std::string kCase = CLIENT_UPDATE_CASE;

// Runs one step after another on the event loop, each once its condition holds.
class Script : public QObject {
public:
    struct Step {
        const char* what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps;
    std::size_t next = 0;

    void Start() { m_Timer = startTimer(20); }
    const char* Pending() const { return next < steps.size() ? steps[next].what : "nothing"; }

protected:
    void timerEvent(QTimerEvent*) override {
        // Also runs inside the update dialog's own modal loop.
        while (next < steps.size() && steps[next].ready()) {
            Step& step = steps[next++];
            if (step.act) step.act();
        }
        if (next >= steps.size()) killTimer(m_Timer);
    }

private:
    int m_Timer = 0;
};

class ClientUpdateE2E : public testing::Test {
protected:
    void SetUp() override {
        const std::string folder = MakeTempFolder("client_update");
        m_KeyFile = folder + "/platform-key.pem";
        m_Record = folder + "/installer-ran.log";
        // The stand-in offers 4.0.8.0 from its start (the hall is 4.0.7.0).
        m_Sim.start(QString::fromStdString(BinDir() + "/platform_sim"),
                    {"--port", "0", "--port-file", QString::fromStdString(folder + "/port"), "--seed",
                     QStringLiteral(VELK_DEMO_SEED), "--client-version", "4.0.8.0", "--installer-key-file",
                     QString::fromStdString(m_KeyFile), "--installer-log", QString::fromStdString(m_Record)});
        ASSERT_TRUE(m_Sim.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] { return std::atoi(ReadFileBytes(folder + "/port").c_str()) > 0; }));
        m_Port = std::atoi(ReadFileBytes(folder + "/port").c_str());
        ASSERT_TRUE(fs::exists(m_KeyFile));

        // The hall as installed: its modules, its skin and a serverlist.ini naming the
        // platform's key.
        m_Install = MakeTempFolder("client_update_install");
        for (const char* module : {"Facekit.so", "SessionGateway.so", "ProfileGateway.so", "Pipekit.so"})
            fs::create_symlink(BinDir() + "/" + module, m_Install + "/" + module);
        fs::create_directory_symlink(BinDir() + "/Res", m_Install + "/Res");
        WriteFileBytes(m_Install + "/serverlist.ini", "[Installer]\r\nTrustKey=" + m_KeyFile + "\r\n");
        g_DataProcessEngineHelper.SetModulePath(m_Install.c_str());
        g_UserServiceEngineHelper.SetModulePath(m_Install.c_str());
        g_NamedPipeServerHelper.SetModulePath(m_Install.c_str());

        // AppConfig.ini as the local run writes it.
        const std::string userDir = HomeDir() + "/" + GetProgramBaseName(GetProgramPath());
        const std::string base = "http://127.0.0.1:" + std::to_string(m_Port);
        WriteFileBytes(userDir + "/AppConfig.ini", "[PLAZA]\nHOME=" + base + "/\n[ClientService]\nlocal=" + base +
                                                       "/ClientServer/ClientServerService\n[UserService]\nlocal=" + base +
                                                       "/VelkHome2/Service.asmx\n[ProfileGateway]\nUserID=velk-client\n"
                                                       "PassWord=00000000000000000000000000000000\nFallbackURL=" + base +
                                                       "/VelkHome2/Service.asmx\n");
        ClearHallProfile();
        fs::remove_all(CDownLoadSink::GetDownLoadFolder());
        m_Log = folder + "/velk.log";
        g_LogFile.SetFileName(m_Log.c_str());
    }
    void TearDown() override {
        m_Sim.kill();
        m_Sim.waitForFinished(5000);
    }

    // The hall's start-up and run as main does it; the exit code of the event loop, or -1 when
    // the hall did not end within the time.
    int RunHall(Script& script) {
        InstallClientUpdate();
        if (!theApp.InitInstance(m_Install + "/VelkClient", HomeDir())) return -2;
        script.Start();
        QTimer::singleShot(60000, [] { QCoreApplication::exit(-1); });
        const int code = QApplication::exec();
        ReleaseDownLoadList();
        theApp.ExitInstance();
        return code;
    }

    // Logs in as the demo user once the login dialog is up.
    Script::Step LogIn() {
        return {"the login dialog",
                [] {
                    CQiyanFrame* frame = theApp.GetMainWnd();
                    CDlgLoginRedo* login = frame != nullptr ? frame->m_PlazaViewItem.GetLoginDialog() : nullptr;
                    return login != nullptr && login->HasWindow() && login->GetWindow()->isVisible();
                },
                [] {
                    CDlgLoginRedo* login = theApp.GetMainWnd()->m_PlazaViewItem.GetLoginDialog();
                    login->AccountCombo()->setEditText(QStringLiteral("demo"));
                    login->OnEditchangeAccount();
                    login->PasswordEdit()->setText(QStringLiteral("demo1234"));
                    login->LogonButton()->click();
                }};
    }
    // Accepts the update dialog, noting the versions it shows.
    Script::Step AcceptUpdate() {
        return {"the update dialog",
                [] { return dynamic_cast<CClientUpdateDlg*>(QApplication::activeModalWidget()) != nullptr; },
                [this] {
                    auto* dialog = dynamic_cast<CClientUpdateDlg*>(QApplication::activeModalWidget());
                    m_Shown = static_cast<QLabel*>(dialog->GetControl(IDC_NEW_VERSION))->text() + QLatin1Char('/') +
                              static_cast<QLabel*>(dialog->GetControl(IDC_CURRENT_VERSION))->text();
                    static_cast<QPushButton*>(dialog->GetControl(IDOK))->click();
                }};
    }
    // An installer signed with the platform's key: installed, and the hall ends.
    void RunSigned();
    // An installer without a signature, or signed with another key: never run.
    void RunUntrusted();
    // A trusted installer that reports a failure: it ran, and the row failed.
    void RunFailing();
    // Cancels the failed row, which ends the hall before a login.
    Script::Step CancelFailedRow() {
        return {"the failed row", [] { return Row() != nullptr && Row()->m_cbDownLoadState == DOWNLOAD_STATE_FAILED; },
                [] {
                    GetDownLoadList()->m_wSelectIndex = 0;
                    GetDownLoadList()->OnCommand(IDC_DOWNLOAD_CANCEL_ONE);
                }};
    }

    static CDownLoadSink* Row() {
        CDlgDownLoad* list = GetDownLoadList();
        return list != nullptr && list->IsWindowCreated() && list->GetDownLoadCount() == 1 ? list->GetDownLoadItem(0) : nullptr;
    }

    QProcess m_Sim;
    int m_Port = 0;
    std::string m_KeyFile;
    std::string m_Record;
    std::string m_Install;
    std::string m_Log;
    QString m_Shown;
    MessageRecorder m_Messages{IDOK};
};

TEST_F(ClientUpdateE2E, OutdatedHallGoesThroughItsUpdate) {
    if (kCase == "signed")
        RunSigned();
    else if (kCase == "failing")
        RunFailing();
    else
        RunUntrusted();
}

void ClientUpdateE2E::RunSigned() {
    Script script;
    bool sawList = false;
    script.steps = {LogIn(), AcceptUpdate(),
                    {"the download row", [] { return Row() != nullptr; },
                     [&] {
                         sawList = GetDownLoadList()->isVisible();
                         EXPECT_STREQ(Row()->m_szName, "栖岩大厅");
                     }}};
    const int code = RunHall(script);
    ASSERT_EQ(code, 0) << "waiting for " << script.Pending();
    EXPECT_STREQ(script.Pending(), "nothing");  // the hall ended after the last step, not before
    EXPECT_EQ(m_Shown, QStringLiteral("4.0.8.0/4.0.7.0"));
    EXPECT_TRUE(sawList);
    // The silent installer ran once, and the hall made way: no login happened.
    const std::string record = ReadFileBytes(m_Record);
    EXPECT_NE(record.find(" /SILENT\n"), std::string::npos) << record;
    EXPECT_EQ(record.find('\n'), record.size() - 1);
    EXPECT_FALSE(g_GlobalUnits.IsLoggedIn());
    EXPECT_TRUE(fs::exists(CDownLoadSink::GetDownLoadFolder() + "/VelkClientSetup"));
}

void ClientUpdateE2E::RunUntrusted() {
    ASSERT_TRUE(PostStandInControl(m_Port, "/control/client_update?version=4.0.8.0&signature=" + std::string(kCase == "unsigned" ? "none" : "wrong")));
    Script script;
    script.steps = {LogIn(), AcceptUpdate(), CancelFailedRow()};
    const int code = RunHall(script);
    ASSERT_EQ(code, 0) << "waiting for " << script.Pending();
    EXPECT_STREQ(script.Pending(), "nothing");  // the hall ended after the last step, not before
    EXPECT_FALSE(fs::exists(m_Record));
    const std::string log = ReadFileBytes(m_Log);
    const std::string reason = kCase == "unsigned" ? "没有签名" : "signature does not verify";
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    if (kCase == "wrong") {
        EXPECT_NE(log.find(m_KeyFile), std::string::npos);
    }
}

void ClientUpdateE2E::RunFailing() {
    ASSERT_TRUE(PostStandInControl(m_Port, "/control/client_update?version=4.0.8.0&exit=1"));
    Script script;
    script.steps = {LogIn(), AcceptUpdate(), CancelFailedRow()};
    const int code = RunHall(script);
    ASSERT_EQ(code, 0) << "waiting for " << script.Pending();
    EXPECT_STREQ(script.Pending(), "nothing");  // the hall ended after the last step, not before
    EXPECT_NE(ReadFileBytes(m_Record).find("/SILENT"), std::string::npos);
    EXPECT_NE(ReadFileBytes(m_Log).find("退出码1"), std::string::npos);
}

}  // namespace
