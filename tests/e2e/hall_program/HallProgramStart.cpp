#include "tests/e2e/hall_program/HallProgramStart.h"

#include "hall/app/PlazaWebBinding.h"
#include "hall/download/ClientUpdate.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/plaza/HeartbeatThread.h"
#include "hall/program/Globals.h"
#include "hall/program/HallLanguage.h"
#include "hall/program/QiyanPlazaApp.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "platform/Paths.h"
#include "tools/platform_sim/IniUpdate.h"
#include "tools/platform_sim/WebSite.h"

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string BinDir() {
    const char* bin = std::getenv("VELK_BIN_DIR");
    return bin != nullptr ? bin : ".";
}

}  // namespace

bool HallProgramStart::Start(const std::string& seedPath, std::string* error) {
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    const fs::path home = std::getenv("HOME");
    // A screen as large as a desktop's, so the frame is no smaller than its least size.
    const fs::path screens = home / "screens.json";
    std::ofstream(screens) << "{\"screens\":[{\"name\":\"main\",\"x\":0,\"y\":0,\"width\":1600,"
                              "\"height\":1000,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.string()).c_str(), 1);
    // The desktop tools found on PATH are the caller's own.
    m_Tools = home / "tools";
    fs::create_directories(m_Tools);
    for (const char* name : {"gnome-text-editor", "gnome-calculator"}) {
        const fs::path program = m_Tools / name;
        std::ofstream(program) << "#!/bin/sh\ntouch '" << (m_Tools / (std::string(name) + ".started")).string() << "'\n";
        ::chmod(program.c_str(), 0755);
    }
    ::setenv("PATH", (m_Tools.string() + ":/usr/bin:/bin").c_str(), 1);

    platform_sim::SimOptions options;
    options.seedPath = seedPath;
    if (!m_Sim.Start(options, error)) return false;
    // The local run's way: the user's AppConfig.ini points at the stand-in.
    const fs::path user = home / "VelkClient";
    fs::create_directories(user);
    if (!platform_sim::UpdateIniKeys((user / "AppConfig.ini").string(), m_Sim.Web().StandInKeys(), error)) return false;
    // The gateways find the file by the running program's name, which is the caller's.
    const fs::path own = home / fs::path(GetProgramPath()).filename();
    fs::remove_all(own);
    fs::create_directory_symlink(user, own);

    // main()
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "VelkClient";
    static char* argv[] = {name, nullptr};
    m_App = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelkClient"));
    QApplication::setQuitOnLastWindowClosed(false);
    CHallLanguage::Install();
    InstallClientUpdate();
    CPlazaWebBinding::Install();
    // Every box answers at once, as a user pressing its default button.
    CGlobalUnits::SetMessagePresenter([](const tagMesssageBox& box, QWidget*, bool) {
        s_Messages.push_back(GbkToQString(box.szText).toStdString());
        return 1;
    });
    // The program's folder is the build's, not the caller's.
    g_DataProcessEngineHelper.SetModulePath(BinDir().c_str());
    g_UserServiceEngineHelper.SetModulePath(BinDir().c_str());
    g_NamedPipeServerHelper.SetModulePath(BinDir().c_str());
    if (!theApp.InitInstance(BinDir() + "/VelkClient", home.string())) {
        *error = "the application object did not start";
        return false;
    }
    return true;
}

void HallProgramStart::Stop() {
    if (CQiyanFrame* frame = theApp.GetMainWnd()) frame->m_PlazaViewItem.m_HeartbeatThread->Shutdown();
    theApp.ExitInstance();
    ReleaseDownLoadList();
    CGlobalUnits::SetMessagePresenter(nullptr);
    m_App.reset();
    m_Sim.Stop();
}
