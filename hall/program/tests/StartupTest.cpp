// Start-up: the folders, Facekit and the skin pack, the start-up failures, one hall per user.

#include "hall/tests/HallTestSupport.h"

#include "hall/login/DlgLoginRedo.h"
#include "hall/program/Globals.h"
#include "hall/program/GlobalUnits.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/program/QiyanPlazaApp.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinWndObject.h"
#include "common/AppConfig.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps the current directory, which InitGlobalResource moves to the program's folder.
class StartupTest : public testing::Test {
protected:
    void SetUp() override { m_cwd = fs::current_path(); }
    // Runs after a failed ASSERT too, so the next test does not start in a folder this one moved
    // to.
    void TearDown() override { fs::current_path(m_cwd); }
    fs::path m_cwd;
};

TEST_F(StartupTest, FoldersComeFromTheProgramPathAndHome) {
    MessageRecorder messages;
    CGlobalUnits units;
    ASSERT_TRUE(units.InitGlobalResource(BinDir() + "/VelkClient", "/home/a"));
    // The user folder is the home folder plus the program's base name, here VelkClient.
    EXPECT_STREQ(units.m_szUserDirectory, "/home/a/VelkClient");
    EXPECT_EQ(units.m_szWorkDirectory, BinDir());
    EXPECT_EQ(std::string(units.m_szResDirectory), BinDir() + "/Res");
    EXPECT_EQ(fs::current_path(), fs::path(BinDir()));
    EXPECT_NE(units.GetFacekitRes(), nullptr);
    ASSERT_NE(units.m_pResData, nullptr);
    EXPECT_TRUE(units.m_pResData->IsLoaded());
    // Skinned windows reach the pack through one static pointer, which the units set on loading
    // and must clear on freeing, or windows would go on reading a freed pack.
    EXPECT_EQ(CSkinWndObject::GetResData(), units.m_pResData);
    EXPECT_TRUE(messages.shown.empty());
    units.FreeGlobalResource();
    EXPECT_EQ(CSkinWndObject::GetResData(), nullptr);
}

TEST_F(StartupTest, MissingSkinPackIsReportedAndStartUpGoesOn) {
    const std::string folder = MakeTempFolder("no_pack");
    // Only Facekit is copied. Without it InitGlobalResource would return false, and the missing
    // pack would not be what is tested.
    fs::copy_file(BinDir() + "/Facekit.so", folder + "/Facekit.so");
    MessageRecorder messages;
    CGlobalUnits units;
    EXPECT_TRUE(units.InitGlobalResource(folder + "/VelkClient", HomeDir()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "全局资源加载失败！");
    EXPECT_TRUE(messages.shown[0].plain);
    EXPECT_NE(units.GetFacekitRes(), nullptr);
    // A pack that failed to load must not be handed to the skinned windows.
    EXPECT_NE(CSkinWndObject::GetResData(), units.m_pResData);
}

// A second start-up of the units over a pack that went away leaves no skinned window reading the
// pack it dropped.
TEST_F(StartupTest, ReloadingWithoutThePackForgetsTheOldOne) {
    const std::string folder = MakeTempFolder("pack_gone");
    fs::copy_file(BinDir() + "/Facekit.so", folder + "/Facekit.so");
    fs::create_directories(folder + "/Res");
    fs::copy_file(BinDir() + "/Res/Frame.dat", folder + "/Res/Frame.dat");
    MessageRecorder messages;
    CGlobalUnits units;
    ASSERT_TRUE(units.InitGlobalResource(folder + "/VelkClient", HomeDir()));
    ASSERT_EQ(CSkinWndObject::GetResData(), units.m_pResData);
    // Removed between two calls on the same units: the first call sets the shared pointer, the
    // second finds no pack and has to clear it.
    fs::remove(folder + "/Res/Frame.dat");
    ASSERT_TRUE(units.InitGlobalResource(folder + "/VelkClient", HomeDir()));
    EXPECT_EQ(CSkinWndObject::GetResData(), nullptr);
    // The first start-up is silent, so the one message comes from the second.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(StartupTest, MissingFacekitEndsTheStartUp) {
    const std::string folder = MakeTempFolder("no_facekit");
    {
        // The inner scope ends this recorder before the next one is made. They share one presenter
        // slot, which the destructor empties, so overlapping recorders would cut each other off.
        MessageRecorder messages;
        CGlobalUnits units;
        EXPECT_FALSE(units.InitGlobalResource(folder + "/VelkClient", HomeDir()));
        // The units only return false; telling the user is left to the application, whose message
        // is checked below.
        EXPECT_TRUE(messages.shown.empty());
    }
    MessageRecorder messages;
    CQiyanPlazaApp app;
    EXPECT_FALSE(app.InitInstance(folder + "/VelkClient", HomeDir()));
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "栖岩大厅初始化失败，程序即将退出！");
    EXPECT_EQ(messages.shown[0].caption, "提示信息");
    EXPECT_EQ(messages.shown[0].style, 16);
    EXPECT_FALSE(messages.shown[0].plain);
}

// The whole start-up in this process: options, Facekit, the skin pack, the hidden frame and the
// login dialog; a second start brings the running hall forward; cancel ends it.
TEST_F(StartupTest, StartsWithAHiddenFrameAndTheLoginDialog) {
    ClearHallProfile();
    // Written before InitInstance and different from the default 2, so finding 3 afterwards shows
    // that start-up loaded the options.
    ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient\\GlobalOption", "AcountsRule", 3));
    // Clears a socket file left by an earlier run, so that this process starts as the first hall.
    fs::remove(CQiyanPlazaApp::InstanceServerPath());
    MessageRecorder messages;
    ASSERT_TRUE(theApp.InitInstance(BinDir() + "/VelkClient", HomeDir()));
    EXPECT_EQ(g_GlobalOption.m_nAcountsRule, 3);
    CQiyanFrame* frame = theApp.GetMainWnd();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_pMainFrame, frame);
    EXPECT_FALSE(frame->isVisible());
    // The dialog is not expected at once when InitInstance returns, so the test waits for it to
    // exist and be visible.
    ASSERT_TRUE(WaitFor([&] {
        CDlgLoginRedo* login = frame->m_PlazaViewItem.GetLoginDialog();
        return login != nullptr && login->GetWindow()->isVisible();
    }));
    CDlgLoginRedo* login = frame->m_PlazaViewItem.GetLoginDialog();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(login->RememberBox()->isChecked());
    // The face goes through the user's TempFace.jpg.
    EXPECT_FALSE(login->FaceStatic()->pixmap().isNull());
    // The folder takes its name from GetProgramPath, not from the path passed to InitInstance.
    EXPECT_TRUE(fs::exists(HomeDir() + "/" + GetProgramBaseName(GetProgramPath()) + "/TempFace.jpg"));

    // A second start: the running hall restores its window and the newcomer exits.
    frame->showMinimized();
    ProcessEvents();
    QProcess second;
    second.start(QString::fromStdString(BinDir() + "/VelkClient"), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // The running hall lives in this process and needs its event loop to answer the newcomer. A
    // blocking waitForFinished would stall that loop, so one wait covers both the exit and the
    // restored window.
    EXPECT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning && !frame->isMinimized(); }, 60000));
    EXPECT_EQ(second.exitCode(), 0);

    login->OnCancel();
    // Lets the posted messages and deferred deletions of the cancel run before the windows are
    // checked.
    ProcessEvents(50);
    EXPECT_FALSE(login->HasWindow());
    EXPECT_FALSE(frame->isVisible());
    theApp.ExitInstance();
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_FALSE(fs::exists(CQiyanPlazaApp::InstanceServerPath()));
    ClearHallProfile();
}

TEST(GlobalUnitsTest, CopiesIntoTheUserBlockAreCutOnWholeCharacters) {
    tagHallUserData user;
    // Fills the whole block with a marker, so that a copy running past the nickname would show in
    // the password's first byte.
    std::memset(&user, 'x', sizeof(user));
    const std::string nick(300, 'n');
    // No size is passed: the limit comes from the destination array. The 300 characters are cut to
    // leave room for the terminator.
    CopyCut(user.szNickName, nick.c_str());
    EXPECT_EQ(std::strlen(user.szNickName), sizeof(user.szNickName) - 1);
    EXPECT_EQ(user.szPassword[0], 'x');  // the next field is untouched
    // 9 bytes of room: four two-byte characters fit, the fifth is not split.
    char small[10];
    CopyCut(small, "栖岩大厅澄峰");
    EXPECT_STREQ(small, "栖岩大厅");
    // The buffer still holds the earlier text, so an empty result shows that a null source clears
    // it.
    CopyCut(small, nullptr);
    EXPECT_STREQ(small, "");
}

TEST(GlobalUnitsTest, VersionOfAnUnreadableProgramIsOnePointZero) {
    // A path that cannot be read, overlong or empty, falls back to 1.0. The real program must give
    // something else, or the fallback would hide a broken reader.
    EXPECT_EQ(CGlobalUnits::GetExeVersion(std::string(200, 'p')), "1.0");
    EXPECT_EQ(CGlobalUnits::GetExeVersion(""), "1.0");
    EXPECT_NE(CGlobalUnits::GetExeVersion(BinDir() + "/VelkClient"), "1.0");
}

// Real processes of the program, in the test's own runtime folder.
class SingleInstanceTest : public testing::Test {
protected:
    // Ends the halls still running, as each test leaves one serving. A killed hall cannot remove
    // its socket file, which is why each test of this fixture begins by deleting it.
    void TearDown() override {
        for (QProcess* process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
            delete process;
        }
    }
    QProcess* Start() {
        auto* process = new QProcess;
        // Listed before it is started, so TearDown deletes it even if the start fails.
        m_processes.push_back(process);
        // Merges error output into standard output, so one readAll shows both when a hall ends too
        // early.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QString::fromStdString(BinDir() + "/VelkClient"), {});
        // EXPECT, because gtest's ASSERT macros can only be used in functions returning void.
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }
    // Tells only that the socket file exists, not that a hall answers on it; the stale socket test
    // relies on that difference.
    static bool Listening() { return fs::exists(CQiyanPlazaApp::InstanceServerPath()); }
    std::vector<QProcess*> m_processes;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverAndExits) {
    fs::remove(CQiyanPlazaApp::InstanceServerPath());
    QProcess* first = Start();
    // Also stops when the first hall exits, so a failed start is reported at once with its output
    // instead of after a minute.
    ASSERT_TRUE(WaitFor([&] { return Listening() || first->state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(first->state(), QProcess::Running) << first->readAll().toStdString();

    QProcess* second = Start();
    // Blocking is fine here: both halls are processes of their own and need nothing from this
    // one's event loop.
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, TwoStartsAtOnceLeaveOneHall) {
    fs::remove(CQiyanPlazaApp::InstanceServerPath());
    QProcess* a = Start();
    QProcess* b = Start();
    // One of them ends by itself; the other goes on serving.
    ASSERT_TRUE(WaitFor([&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return Listening(); }, 60000));
    // QProcess learns of an exit through events, so pending ones are handled before the two states
    // are read.
    ProcessEvents(500);
    // Each comparison adds 0 or 1. Two would mean that both halls serve, zero that both gave way
    // to each other.
    const int running = (a->state() == QProcess::Running) + (b->state() == QProcess::Running);
    EXPECT_EQ(running, 1);
    QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
    EXPECT_EQ(ended->exitCode(), 0);
}

// A socket left by a hall that died does not keep the next one from starting.
TEST_F(SingleInstanceTest, StaleSocketOfADeadHallIsTakenOver) {
    fs::remove(CQiyanPlazaApp::InstanceServerPath());
    QProcess* first = Start();
    ASSERT_TRUE(WaitFor([&] { return Listening(); }, 60000));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    // The precondition of this test: the file has outlived its hall.
    ASSERT_TRUE(Listening());
    QProcess* next = Start();
    ProcessEvents(100);
    // False means that the process did not finish within three seconds, but also that it had
    // already ended, so the state is checked as well.
    EXPECT_FALSE(next->waitForFinished(3000));
    EXPECT_EQ(next->state(), QProcess::Running);
}

}  // namespace
