// The hall's start-up with settings it must not use: a corrupt per-user hive is set aside and a
// fresh one starts, an AppConfig.ini others can change is not read, and the user hears of both.

#include "hall/tests/HallTestSupport.h"

#include "hall/frame/QiyanFrame.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/program/Globals.h"
#include "hall/program/QiyanPlazaApp.h"
#include "hall/program/SettingsCheck.h"
#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SettingsCheckTest, StartUpSetsACorruptHiveAsideAndNamesSettingsOthersCanChange) {
    const fs::path cwd = fs::current_path();
    const std::string hive = RegHivePath(HKEY_CURRENT_USER);
    const std::string program = BinDir() + "/VelkClient";
    const std::string appConfig = GetAppConfigPath(HomeDir(), program);
    fs::create_directories(fs::path(hive).parent_path());
    fs::create_directories(fs::path(appConfig).parent_path());
    const std::string asidePrefix = fs::path(hive).filename().string() + ".corrupt-";
    auto asides = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(fs::path(hive).parent_path()))
            if (entry.path().filename().string().rfind(asidePrefix, 0) == 0) found.push_back(entry.path().string());
        return found;
    };
    for (const std::string& old : asides()) fs::remove(old);  // left by an earlier run
    std::ofstream(hive, std::ios::trunc) << "VELKREG1\nK \"Software\\\\Mor";  // cut short
    std::ofstream(appConfig, std::ios::trunc) << "[PLAZA]\nHOME=http://planted.example/\n";
    chmod(appConfig.c_str(), 0666);
    fs::remove(CQiyanPlazaApp::InstanceServerPath());

    const std::string log = HomeDir() + "/settings-check.log";
    fs::remove(log);
    g_LogFile.SetFileName(log.c_str());
    MessageRecorder messages;
    ASSERT_TRUE(theApp.InitInstance(program, HomeDir()));
    CQiyanFrame* frame = theApp.GetMainWnd();
    ASSERT_NE(frame, nullptr);

    // The corrupt hive lies whole under a dated name; the fresh one remembers again.
    const std::vector<std::string> found = asides();
    ASSERT_EQ(found.size(), 1u);
    const std::string aside = found[0];
    EXPECT_EQ(ReadBytes(aside), "VELKREG1\nK \"Software\\\\Mor");
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient", "Probe", "1"));

    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find(aside), std::string::npos) << messages.shown[0].text;
    EXPECT_NE(messages.shown[1].text.find(appConfig), std::string::npos) << messages.shown[1].text;
    EXPECT_NE(messages.shown[1].text.find("其他用户可以修改该文件"), std::string::npos);
    EXPECT_EQ(messages.shown[1].caption, "提示信息");
    // The log names both files, and the reason.
    const std::string lines = ReadBytes(log);
    EXPECT_NE(lines.find(aside), std::string::npos) << lines;
    EXPECT_NE(lines.find(appConfig + "（其他用户可以修改该文件）"), std::string::npos) << lines;
    // Nothing of the refused file is used.
    EXPECT_TRUE(ReadIniString(appConfig, SECTION_PLAZA, KEY_PLAZA_HOME).empty());

    if (CDlgLoginRedo* login = frame->m_PlazaViewItem.GetLoginDialog()) login->OnCancel();
    ProcessEvents(50);
    theApp.ExitInstance();
    g_LogFile.SetFileName("velk.log");
    fs::current_path(cwd);
    fs::remove(aside);
    fs::remove(appConfig);
    ClearHallProfile();
}

}  // namespace
