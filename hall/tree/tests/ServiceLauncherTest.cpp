/*
 * Opens service nodes through CServiceLauncher and checks the boxes shown, the programs started
 * and the web views requested. Nodes are built as in the running hall, from registry values and
 * list records passed through CServiceListLoader. The application is a copy of a probe program
 * whose output file proves that it ran and tells its argument count and working directory. Boxes
 * from the host and from the hall callback land in one vector, marked by origin. A start is
 * asynchronous, so tests poll for the output file, or wait a short while before claiming that
 * nothing started.
 */
#include "hall/tree/ServiceLauncher.h"
#include "hall/tree/ServerListManager.h"
#include "hall/tree/ServiceListLoader.h"
#include "hall/tree/tests/TreeTestSupport.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/SkinTypes.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using ::testing::ElementsAre;

namespace {

// One recorded box. Text and caption are copied into strings, so the record does not depend on the
// caller's buffers after the call.
struct Shown {
    std::string box;  // "bar" (the control bar's box) or "hall"
    std::string text;
    std::string caption;
    UINT style;
    int one;
    int two;
};

struct FakeHost : IServiceLauncherHost {
    // Not owned. It must be set before the first box, because ShowMessageBox uses it unchecked;
    // SetUp points it at the fixture's vector.
    std::vector<Shown>* shown = nullptr;
    std::vector<std::string> calls;
    std::vector<std::pair<WORD, WORD>> rooms;  // open rooms by (kind, server)
    bool createFails = false;
    // Runs while the box counts as open, before ShowMessageBox returns, so a test can look at the
    // state at that moment. It may be empty.
    std::function<void()> onBox;

    int ShowMessageBox(const char* text, const char* caption, UINT style, int one, int two) override {
        shown->push_back({"bar", text, caption, style, one, two});
        if (onBox) onBox();
        return IDOK;
    }
    // Returns the position of the first open room with this kind and server, or -1 if there is
    // none.
    int FindViewItem(WORD kind, WORD server) override {
        for (size_t i = 0; i < rooms.size(); ++i)
            if (rooms[i] == std::make_pair(kind, server)) return int(i);
        return -1;
    }
    void ReopenViewItem(int index, const char* url) override {
        calls.push_back("reopen " + std::to_string(index) + " " + url);
    }
    bool CreateViewItem(CListServer* item, const char* url) override {
        // The attempt is logged before the failure switch is read, so a failed creation shows in
        // calls but adds no room.
        calls.push_back(std::string("create ") + item->m_ListServerInfo.szServerName + " " + url);
        if (createFails) return false;
        // A new room goes to the front and shifts the others by one, so an index from FindViewItem
        // holds only until the next creation.
        rooms.insert(rooms.begin(), {item->m_ListServerInfo.wKindID, item->m_ListServerInfo.wServerID});
        return true;
    }
};

class ServiceLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\LaunchTest");
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient\\PlayedRecord");
        m_Host.shown = &m_Shown;
        m_Manager.SetServerListSink(&m_Sink);
        // The application lies in a folder whose name has a blank and Chinese characters.
        m_Dir = QDir::homePath() + QString::fromUtf16(u"/应用 目录");
        QDir().mkpath(m_Dir);
        m_Exe = m_Dir + QString::fromUtf16(u"/设计 程序");
        // QFile::copy does not overwrite an existing file. Removing the old one also gives each
        // test a fresh copy, which matters because some tests delete it or change its permissions.
        QFile::remove(m_Exe);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TREE_PROBE_PATH), m_Exe));
        // One output per test: a start that a test does not wait for must not land in the next.
        m_Out = QDir::homePath().toStdString() + "/probe-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
        std::remove(m_Out.c_str());
        // A started program inherits the environment, which is how the probe learns where to write
        // without being given arguments.
        setenv("TREE_PROBE_OUT", m_Out.c_str(), 1);
        setenv("TREE_PROBE_TMP", (m_Out + ".tmp").c_str(), 1);
    }

    // An application service (id 200 under kind 10) with its registry key.
    CListServer* Application(const std::string& installed, const std::string& offered, const std::string& lowest,
                             const std::string& notes = {}, const std::string& location = {}) {
        const std::string key = "Software\\LaunchTest\\App";
        // The path is stored as GBK bytes, the encoding the launcher's texts use here, not as
        // UTF-8. An empty location argument stands for the probe.
        RegWriteString(HKEY_LOCAL_MACHINE, key, "location",
                       location.empty() ? QStringToGbk(m_Exe).toStdString() : location);
        RegWriteString(HKEY_LOCAL_MACHINE, key, "version", installed);
        tagServiceInfo app = ServiceEntry(3, 200, 10, "梁计算", key);
        app.Version = offered;
        CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(1, 1, 0, "设计软件"), ServiceEntry(2, 10, 1, "结构"), app});
        // With both strings empty no version record is applied at all, which differs from applying
        // one with the bound "0".
        if (!lowest.empty() || !notes.empty()) {
            tagAppVersion version;
            version.ServiceID = "200";
            version.LowestVersion = lowest;
            version.VersionInfo = notes;
            CServiceListLoader::ApplyAppVersions(m_Manager, {version});
        }
        return m_Manager.SearchServerItem(200);
    }

    // The host receives the "bar" boxes and the callback the "hall" boxes. The launcher refers to
    // the fixture's manager and host, so it must not outlive the test. An empty account means that
    // nobody is logged in.
    CServiceLauncher Launcher(const std::string& account = "engineer") {
        return CServiceLauncher(
            m_Manager, &m_Host,
            [this](const char* text, const char* caption, UINT style, int one, int two) {
                m_Shown.push_back({"hall", text, caption, style, one, two});
                return IDOK;
            },
            [account] { return account; });
    }

    bool Started() const { return std::ifstream(m_Out).good(); }
    // Polls up to 1000 times at 10 ms, about ten seconds. If the file does not appear, the result
    // is an empty string, so a missing start fails the comparison instead of hanging the test.
    std::string WaitForStart() const {
        for (int i = 0; i < 1000 && !Started(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(m_Out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CServerListManager m_Manager;
    RecordingSink m_Sink;
    FakeHost m_Host;
    std::vector<Shown> m_Shown;
    QString m_Dir;
    QString m_Exe;
    std::string m_Out;
};

std::string Site() { return CServiceLauncher::m_strMakerSite; }

TEST_F(ServiceLauncherTest, StartsTheInstalledFileWithoutArguments) {
    CListServer* app = Application("1.0", "1.0", "0");
    CServiceLauncher launcher = Launcher();
    EXPECT_EQ(launcher.OpenServerItem(app), 0);
    EXPECT_TRUE(m_Shown.empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // argc=1 is the program name alone. The working directory is the one of the test process, not
    // the application's folder.
    EXPECT_EQ(WaitForStart(), std::string("argc=1 cwd=") + cwd);
}

TEST_F(ServiceLauncherTest, VersionBoundsCompareAsDottedNumbers) {
    // Two comparisons decide a case. An installed version below the lowest one shows the box and
    // blocks the start; otherwise a newer offered version shows the box and the start follows.
    // Byte order would place "10.0" before "2.0" and "1.10" before "1.9", so rows two, three, five
    // and six fail if versions are compared as plain text. In the last row 1.0b lies below 1.0c by
    // byte order and is blocked, although the offered 1.0a is older.
    const struct {
        const char* installed;
        const char* offered;
        const char* lowest;
        const char* caption;  // the box shown, or null
        bool starts;
    } cases[] = {
        {"0.9", "1.0", "0", "应用程序版本更新", true},     // newer offered, no lower bound
        {"10.0", "10.0", "2.0", nullptr, true},              // 10.0 is above the bound 2.0
        {"2.0", "10.0", "10.0", "应用程序版本更新", false},  // 2.0 is below the bound 10.0
        {"1.9", "1.9", "", nullptr, true},                   // no versions for this service
        {"1.9", "1.10", "0", "应用程序版本更新", true},      // 1.10 is newer than 1.9
        {"1.10", "1.9", "0", nullptr, true},                 // and 1.9 older than 1.10
        {"2.0", "2.0", "2.0", nullptr, true},                // at the bound, nothing newer
        {"2.0", "2.0.0", "2", nullptr, true},                // a missing part counts as 0
        {"", "1.0", "0.5", "应用程序版本更新", false},      // nothing recorded is below any bound
        {"1.0b", "1.0a", "1.0c", "应用程序版本更新", false}, // not dotted numbers: byte order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " / " + c.offered + " / " + c.lowest);
        // The first record for an id wins, so a shared manager would keep the versions of the
        // first case. A new one per case makes the new registry values and the offered version
        // count.
        CServerListManager manager;
        m_Shown.clear();
        // Output left by the previous case would make Started() true at once.
        std::remove(m_Out.c_str());
        RecordingSink sink;
        manager.SetServerListSink(&sink);
        const std::string key = "Software\\LaunchTest\\App";
        RegWriteString(HKEY_LOCAL_MACHINE, key, "location", QStringToGbk(m_Exe).toStdString());
        RegWriteString(HKEY_LOCAL_MACHINE, key, "version", c.installed);
        tagServiceInfo entry = ServiceEntry(3, 200, 10, "梁计算", key);
        entry.Version = c.offered;
        CServiceListLoader::AddServiceList(manager, {ServiceEntry(1, 1, 0, "t"), ServiceEntry(2, 10, 1, "k"), entry});
        tagAppVersion version;
        version.ServiceID = "200";
        version.LowestVersion = c.lowest;
        CServiceListLoader::ApplyAppVersions(manager, {version});

        bool startedBeforeBox = false;
        // Samples the output file while the box is open, which would catch a start made before the
        // user has answered.
        m_Host.onBox = [&] { startedBeforeBox = Started(); };
        // No hall callback is needed: the executable exists and can run, so the boxes expected
        // here go through the host.
        CServiceLauncher launcher(manager, &m_Host, nullptr, [] { return std::string("engineer"); });
        launcher.OpenServerItem(manager.SearchServerItem(200));
        if (c.caption == nullptr) {
            EXPECT_TRUE(m_Shown.empty());
        } else {
            ASSERT_EQ(m_Shown.size(), 1u);
            EXPECT_EQ(m_Shown[0].caption, c.caption);
            EXPECT_FALSE(startedBeforeBox);  // the application starts only after the box closed
        }
        if (c.starts) {
            EXPECT_NE(WaitForStart(), "");
        } else {
            // An absent start can be checked only after some time; the pause gives a wrongly
            // started probe the chance to write its file.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(Started());
        }
    }
}

TEST_F(ServiceLauncherTest, UpdateMessages) {
    // The texts are compared byte for byte, blanks included. The versions without and with notes
    // differ in the blanks around the version numbers, so one cannot be derived from the other by
    // appending the notes.
    const std::string mustUpdate = "梁计算：\n当前版本：1.0  最新版本： 3.0  \n该应用程序必须升级到最新版本才可以使用，请前往芮朴软件官网（" +
                                   Site() + "）下载最新版本。\n\n";
    const std::string mustUpdateNotes = "梁计算：\n当前版本：1.0 最新版本：3.0  \n该应用程序必须升级到最新版本才可以使用，请前往芮朴软件官网（" +
                                        Site() + "）下载最新版本。\n\n版本更新内容：\n新算法\n\n";
    const std::string updated = "【梁计算】已经更新为 3.0 版本，如需使用新版本软件，请前往芮朴软件官网（" + Site() + "）下载。\n";
    const std::string updatedNotes = "【梁计算】已经更新为 3.0 版本，如需使用新版本软件，请前往芮朴软件官网（" + Site() +
                                     "）下载。\n\n版本更新内容：\n新算法\n\n";
    const struct {
        const char* lowest;
        const char* notes;
        const std::string* text;
    } cases[] = {{"2.0", "", &mustUpdate}, {"2.0", "新算法", &mustUpdateNotes}, {"0", "", &updated}, {"0", "新算法", &updatedNotes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.text);
        // The manager lives through the loop, so from the second case on this returns the existing
        // node with just its lower bound replaced. That is enough, since installed 1.0 and offered
        // 3.0 are the same in all cases.
        CListServer* app = Application("1.0", "3.0", c.lowest);
        // Set directly on the node, which also clears the notes of the previous case when this one
        // has none.
        app->m_ListServerInfo.strUpdateInfo = c.notes;
        m_Shown.clear();
        Launcher().OpenServerItem(app);
        ASSERT_EQ(m_Shown.size(), 1u);
        EXPECT_EQ(m_Shown[0].box, "bar");
        EXPECT_EQ(m_Shown[0].text, *c.text);
        EXPECT_EQ(m_Shown[0].style, MB_ICONINFORMATION);
        EXPECT_EQ(m_Shown[0].one, 0);
        EXPECT_EQ(m_Shown[0].two, 0);
    }
}

TEST_F(ServiceLauncherTest, LongUpdateNotesAreCutBetweenCharacters) {
    CListServer* app = Application("1.0", "3.0", "2.0");
    std::string notes = "x";  // puts byte 511 inside a character
    // 300 characters of two bytes each are more than the 511 bytes the text may have, so the notes
    // must be cut.
    for (int i = 0; i < 300; ++i) notes += "中";
    app->m_ListServerInfo.strUpdateInfo = notes;
    Launcher().OpenServerItem(app);
    ASSERT_EQ(m_Shown.size(), 1u);
    const std::string& text = m_Shown[0].text;
    EXPECT_LE(text.size(), 511u);
    // The lower limit rules out a result that drops the notes altogether instead of cutting them.
    EXPECT_GT(text.size(), 500u);
    // Half a character would not survive the conversion to QString and back unchanged.
    EXPECT_EQ(QStringToGbk(GbkToQString(text)).toStdString(), text);  // no half character at the end
}

TEST_F(ServiceLauncherTest, MissingExecutableMarksTheNodeNotInstalled) {
    CListServer* app = Application("1.0", "1.0", "0");
    ASSERT_EQ(app->m_bInstalled, 1);
    // The node was loaded while the file existed, so its flag still says installed. The launcher
    // has to look at the file itself when the service is opened.
    QFile::remove(m_Exe);
    m_Sink.calls.clear();
    Launcher().OpenServerItem(app);
    EXPECT_EQ(app->m_bInstalled, 0);
    // The changed flag is reported to the sink once, so that a view can redraw the node.
    EXPECT_THAT(m_Sink.calls, ElementsAre("refresh 梁计算"));
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].box, "hall");
    EXPECT_EQ(m_Shown[0].text, "本机尚未安装【梁计算】，请前往芮朴软件官网（" + Site() + "）进行软件下载。");
    EXPECT_EQ(m_Shown[0].caption, "应用程序下载");
    EXPECT_EQ(m_Shown[0].style, MB_ICONINFORMATION);
    EXPECT_EQ(m_Shown[0].one + m_Shown[0].two, 0);
    EXPECT_FALSE(Started());
}

TEST_F(ServiceLauncherTest, FileThatCannotRunGivesTheRepairMessage) {
    CListServer* app = Application("1.0", "1.0", "0");
    // The file is still there, so this is a failed start and not a missing installation: the text
    // asks for a repair and the installed flag stays 1.
    ASSERT_EQ(::chmod(QFile::encodeName(m_Exe).constData(), 0644), 0);  // readable, not executable
    Launcher().OpenServerItem(app);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].text, "运行【梁计算】失败，请修复安装后再次尝试！");
    EXPECT_EQ(m_Shown[0].caption, "提示信息");
    EXPECT_EQ(m_Shown[0].one, 1);
    EXPECT_EQ(m_Shown[0].two, 5);
    EXPECT_EQ(app->m_bInstalled, 1);
}

TEST_F(ServiceLauncherTest, LocationIsRunAsOneFileNeverParsed) {
    // A location that a shell would split and run twice; no such file exists.
    const std::string marker = QDir::homePath().toStdString() + "/injected";
    // A shell would start the probe and then create the marker. Taken as one path, the whole
    // string names no file, so the download message is expected and neither output may exist.
    CListServer* app = Application("1.0", "1.0", "0", {}, QStringToGbk(m_Exe).toStdString() + "; touch " + marker);
    Launcher().OpenServerItem(app);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].caption, "应用程序下载");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(Started());
    EXPECT_FALSE(std::ifstream(marker).good());
}

TEST_F(ServiceLauncherTest, WebServiceOpensOneRoomAndReusesIt) {
    CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(1, 1, 0, "t"), ServiceEntry(2, 11, 1, "网页"),
                                                   ServiceEntry(3, 300, 11, "在线", "", "http://127.0.0.1/room")});
    CListServer* web = m_Manager.SearchServerItem(300);
    web->m_bInstalled = 0;  // not consulted for a web service
    CServiceLauncher launcher = Launcher();
    launcher.OpenServerItem(web);
    // The first call found no room and created one. Now the lookup by kind 11 and server 300 gives
    // index 0, and the address is loaded there again.
    launcher.OpenServerItem(web);
    EXPECT_THAT(m_Host.calls, ElementsAre("create 在线 http://127.0.0.1/room", "reopen 0 http://127.0.0.1/room"));
    EXPECT_TRUE(m_Shown.empty());

    // Without this the lookup would find the room again and creation, which is to fail now, would
    // not be tried.
    m_Host.rooms.clear();
    m_Host.createFails = true;
    launcher.OpenServerItem(web);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].text, "应用房间创建失败");
    EXPECT_EQ(m_Shown[0].style, MB_ICONERROR);
    EXPECT_EQ(m_Shown[0].one, 1);
    EXPECT_EQ(m_Shown[0].two, 3);
}

TEST_F(ServiceLauncherTest, NobodyLoggedInAndServiceWithoutTarget) {
    CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(1, 1, 0, "t"), ServiceEntry(2, 11, 1, "k"),
                                                   ServiceEntry(3, 300, 11, "在线", "", "http://127.0.0.1/room"),
                                                   ServiceEntry(3, 301, 11, "空")});
    // The service has a usable address, so the missing account alone stops it, before the host is
    // asked for a view.
    Launcher("").OpenServerItem(m_Manager.SearchServerItem(300));
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].box, "bar");
    EXPECT_EQ(m_Shown[0].text, "你还没有登录，请先登录栖岩大厅！");
    EXPECT_EQ(m_Shown[0].caption, "提示信息");
    EXPECT_EQ(m_Shown[0].one, 1);
    EXPECT_EQ(m_Shown[0].two, 3);
    EXPECT_TRUE(m_Host.calls.empty());

    m_Shown.clear();
    // Service 301 has neither a registry key nor an address. Opening it does nothing and shows no
    // box.
    Launcher().OpenServerItem(m_Manager.SearchServerItem(301));
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_TRUE(m_Host.calls.empty());
}

TEST_F(ServiceLauncherTest, RecentCopyKeepsItsOriginalsLowerBound) {
    // Written before Application loads the list, because the recent copy is made when kind 10 is
    // first added.
    RegWriteDword(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(0), "bAddGame", 1);
    RegWriteDword(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(0), "GameKindID", 10);
    CListServer* app = Application("1.0", "1.0", "5.0");
    CListServer* copy = static_cast<CListServer*>(m_Manager.EnumRecentKindItem(0)->GetChildItem(0));
    // Installed 1.0 is below the bound 5.0 for both nodes. A copy without the bound would start
    // the program that its original refuses to start.
    for (CListServer* node : {app, copy}) {
        m_Shown.clear();
        Launcher().OpenServerItem(node);
        ASSERT_EQ(m_Shown.size(), 1u);
        EXPECT_EQ(m_Shown[0].caption, "应用程序版本更新");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Started());
}

}  // namespace
